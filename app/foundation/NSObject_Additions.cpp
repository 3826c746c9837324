#include "app/foundation/NSObject_Additions.h"

#include <mutex>

// Until the UI kit's application object lands, the delegate is held here.
namespace {
std::mutex gMutex;
std::weak_ptr<VLApplicationDelegateServices> gDelegate;
}  // namespace

void VLSetApplicationDelegateUntilUIKit(const std::shared_ptr<VLApplicationDelegateServices>& d) {
    std::lock_guard lock(gMutex);
    gDelegate = d;
}

std::shared_ptr<VLApplicationDelegateServices> appDelegate() {
    std::lock_guard lock(gMutex);
    return gDelegate.lock();
}

std::shared_ptr<VLRedirectionHandler> redirectionHandler() {
    auto delegate = appDelegate();
    return delegate ? delegate->redirectionHandler() : nullptr;
}
