// pf_extension_host: hosts an extension program as the phone would and makes
// the calls named on the command line, one after another, printing each reply.
//
//   pf_extension_host [--program PATH] [--bundle DIR] fileprovider VERB ITEM [VERB ITEM ...]
//
// VERB is open, change, evict or placeholder; ITEM a file URL or path in the
// provider's storage. PATH and DIR default to PELLORAN_FILE_PROVIDER and
// PELLORAN_FILE_PROVIDER_BUNDLE. The home and keychain are the caller's
// (PELLORAN_HOME, PELLORAN_KEYCHAIN_FILE and PELLORAN_KEYCHAIN_KEY). Each reply
// is printed as "VERB ITEM: ok" or "VERB ITEM: error DOMAIN CODE", then its
// entries as "key: value" lines. The status is 0 when every call succeeded,
// 1 when one failed, 2 for a bad command line. At the end the extension's
// peak resident size goes to standard error ("extension peak: N KiB").
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "platform/system/ExtensionHost.h"

namespace {

int driverUsage() {
    std::fprintf(stderr,
                 "usage: pf_extension_host [--program PATH] [--bundle DIR] fileprovider "
                 "open|change|evict|placeholder ITEM ...\n");
    return 2;
}

std::string driverVariable(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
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
        std::printf("%s: %s\n", key.c_str(), value.stringValue().empty() ? value.description().c_str()
                                                                         : value.stringValue().c_str());
    }
}

}  // namespace

int main(int argc, char** argv) {
    pf::ExtensionHost::Configuration configuration;
    configuration.executable = driverVariable("PELLORAN_FILE_PROVIDER");
    configuration.bundlePath = driverVariable("PELLORAN_FILE_PROVIDER_BUNDLE");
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
    if (i >= argc || std::strcmp(argv[i], "fileprovider") != 0 || configuration.executable.empty()) return driverUsage();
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
