// libFuzzer target for the relay's OEM settings file (JSON): the text is read
// as a load reads the file, every setting checked, nothing loaded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "relay/core/config/OEMConfiguration.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Kesp::Logger::SetMinimumLogLevel(0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const bool read = Kesp::OEMConfiguration::checkSettingsText(text, error);
    // Every refusal says why; an accepted file leaves no reason.
    if (read == error.empty()) return 0;
    std::abort();
}
