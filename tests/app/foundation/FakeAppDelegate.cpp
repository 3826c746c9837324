#include "FakeAppDelegate.h"

void VLSetApplicationDelegateUntilUIKit(const std::shared_ptr<VLApplicationDelegateServices>& d);

namespace apptest {

void installAppDelegate(const std::shared_ptr<VLApplicationDelegateServices>& delegate) {
    VLSetApplicationDelegateUntilUIKit(delegate);
}

}  // namespace apptest
