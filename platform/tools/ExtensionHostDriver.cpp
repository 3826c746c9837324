// pf_extension_host: hosts an extension program as the phone would and makes
// the calls named on the command line, one after another, printing each reply.
//
//   pf_extension_host [--program PATH] [--bundle DIR] fileprovider VERB ITEM [VERB ITEM ...]
//
// VERB is open, change, evict or placeholder; ITEM a file URL or path in the
// provider's storage. PATH and DIR default to PELLORAN_FILE_PROVIDER and
// PELLORAN_FILE_PROVIDER_BUNDLE, else to the installed file provider beside
// this program (PREFIX/libexec/pelloran, PREFIX/share/pelloran). The home and keychain are the caller's
// (PELLORAN_HOME, PELLORAN_KEYCHAIN_FILE and PELLORAN_KEYCHAIN_KEY). Each reply
// is printed as "VERB ITEM: ok" or "VERB ITEM: error DOMAIN CODE", then its
// entries as "key: value" lines. The status is 0 when every call succeeded,
// 1 when one failed, 2 for a bad command line. At the end the extension's
// peak resident size goes to standard error ("extension peak: N KiB").
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/foundation/ProgramData.h"
#include "platform/system/ExtensionHost.h"
#include "platform/system/ProgramOptions.h"

namespace {

const pf::ProgramHelp& help() {
    static const pf::ProgramHelp text{
        "pf_extension_host",
        "hosts an extension program as the phone would and calls it",
        "[OPTION]... [--program PATH] [--bundle DIR] fileprovider VERB ITEM [VERB ITEM]...",
        "Makes the calls named on the command line one after another and prints each\n"
        "reply as \"VERB ITEM: ok\" or \"VERB ITEM: error DOMAIN CODE\", then its entries\n"
        "as \"key: value\" lines. VERB is open, change, evict or placeholder; ITEM a file\n"
        "URL or path in the provider's storage. At the end the extension's peak resident\n"
        "size goes to standard error (\"extension peak: N KiB\").",
        {{"--program PATH", "the extension's program (else the installed file provider)"},
         {"--bundle DIR", "the extension's bundle folder (else the installed one)"}},
        {{"PELLORAN_FILE_PROVIDER", "the extension's program when --program names none"},
         {"PELLORAN_FILE_PROVIDER_BUNDLE", "its bundle folder when --bundle names none"},
         {"PELLORAN_HOME", "the folder holding the application's home, the extension's too"},
         {"PELLORAN_KEYCHAIN_KEY", "the key that encrypts the keychain file"},
         {"PELLORAN_KEYCHAIN_FILE", "a file holding that key"},
         {"PELLORAN_EXTENSION_CONNECTIONS", "\"loopback\": the extension connects to loopback addresses only"}},
        "0 when every call succeeded, 1 when one failed, 2 for a usage error."};
    return text;
}

int driverUsage() {
    return pf::usageError(help());
}

/// The variable, else the installed file's path beside this program when it is there.
std::string driverDefault(const char* name, const std::string& installed) {
    if (const char* value = std::getenv(name)) return value;
    const auto data = pf::programDataFolder();
    if (!data) return "";
    const std::string path = *data + "/../../" + installed;
    return ::access(path.c_str(), F_OK) == 0 ? path : "";
}

// The process's own high-water mark. Not the children's rusage: a child
// spawned with a shared address space starts from the spawner's, so that
// figure is never below this program's own size.
long peakResidentKiB(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

void printEntries(const pf::Dictionary& entries) {
    for (const auto& [key, value] : entries) {
        if (const pf::Dictionary* nested = value.dictionary()) {
            printEntries(*nested);
            continue;
        }
        std::printf("%s: %s\n", key.c_str(),
                    value.stringValue().empty() ? value.description().c_str() : value.stringValue().c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    pf::ExtensionHost::Configuration configuration;
    if (auto answered = pf::takeCommonOptions(argc, argv, help())) return *answered;
    configuration.executable = driverDefault("PELLORAN_FILE_PROVIDER", "libexec/pelloran/PNXFileProvider");
    configuration.bundlePath = driverDefault("PELLORAN_FILE_PROVIDER_BUNDLE", "share/pelloran/extensions/fileprovider");
    int i = 1;
    for (; i + 1 < argc && std::strncmp(argv[i], "--", 2) == 0; i += 2) {
        if (std::strcmp(argv[i], "--program") == 0) {
            configuration.executable = argv[i + 1];
        } else if (std::strcmp(argv[i], "--bundle") == 0) {
            configuration.bundlePath = argv[i + 1];
        } else {
            return driverUsage();
        }
    }
    if (i >= argc || std::strcmp(argv[i], "fileprovider") != 0 || configuration.executable.empty())
        return driverUsage();
    ++i;
    const std::map<std::string, std::string> calls{{"open", "startProvidingItem"},
                                                   {"change", "itemChanged"},
                                                   {"evict", "stopProvidingItem"},
                                                   {"placeholder", "providePlaceholder"}};
    std::vector<std::pair<std::string, std::string>> steps;
    for (; i < argc; i += 2) {
        if (i + 1 >= argc || !calls.count(argv[i])) return driverUsage();
        steps.emplace_back(argv[i], argv[i + 1]);
    }
    if (steps.empty()) return driverUsage();

    pf::ExtensionHost host(configuration);
    int status = 0;
    long peak = 0;
    for (const auto& [verb, item] : steps) {
        const pf::ExtensionHost::Reply reply = host.call(calls.at(verb), {{"url", item}});
        if (const pid_t pid = host.pid()) peak = std::max(peak, peakResidentKiB(pid));
        if (reply.error) {
            std::printf("%s %s: error %s %ld\n", verb.c_str(), item.c_str(), reply.error->domain().c_str(),
                        reply.error->code());
            printEntries(reply.error->userInfo());
            status = 1;
        } else {
            std::printf("%s %s: ok\n", verb.c_str(), item.c_str());
            printEntries(reply.result.value_or(pf::Dictionary()));
        }
        std::fflush(stdout);
    }
    host.stop();
    std::fprintf(stderr, "extension peak: %ld KiB\n", peak);
    return status;
}
