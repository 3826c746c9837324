// Where the program and its bundle are: on this file's command line only,
// so the compiler cache serves the other units to any checkout.
#include <string>

namespace fptest {

std::string fileProviderExecutable() {
    return PNX_FILE_PROVIDER;
}
std::string fileProviderBundle() {
    return PNX_FILE_PROVIDER_BUNDLE;
}
std::string fileProviderSetupProgram() {
    return PNX_FILE_PROVIDER_SETUP;
}

}  // namespace fptest
