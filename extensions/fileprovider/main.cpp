// PNXFileProvider: the file provider as the phone hosts it, a process of its
// own that answers its host over the extension channel until the host lets go.
#include <cstdio>
#include <cstdlib>

#include "extensions/fileprovider/VLEFileProvider.h"
#include "extensions/shared/VLEDeviceManager+Relay.h"
#include "platform/system/ExtensionMain.h"

int main(int argc, char** argv) {
    if (auto answered = pf::ExtensionCommonOptions(argc, argv, "PNXFileProvider", "the file provider extension"))
        return *answered;
    startExtensionRelay();
    const int status =
        pf::ExtensionMain([]() -> std::shared_ptr<pf::ExtensionPrincipal> { return VLEFileProvider::create(); });
    endExtensionRelay();
    std::fflush(nullptr);
    // Operations the host gave up on may still run on their threads: the
    // process ends here without waiting for them, as the phone ends it.
    std::_Exit(status);
}
