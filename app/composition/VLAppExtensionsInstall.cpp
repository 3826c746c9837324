#include "app/composition/VLAppExtensionsInstall.h"

#include "platform/ui/InstalledExtensions.h"

#ifndef PELLORAN_PICKER_BUNDLE
#error "the build names where the extensions' bundles and programs are"
#endif

void VLInstallAppExtensions() {
    (void)pf::InstalledExtensions::install({{PELLORAN_PICKER_BUNDLE, PELLORAN_PICKER_PROGRAM},
                                            {PELLORAN_SHARE_BUNDLE, PELLORAN_SHARE_PROGRAM},
                                            {PELLORAN_FILE_PROVIDER_BUNDLE, PELLORAN_FILE_PROVIDER_PROGRAM}});
}
