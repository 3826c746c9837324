#include "app/foundation/NSObject_Additions.h"

#include "platform/ui/Application.h"

std::shared_ptr<VLApplicationDelegateServices> appDelegate() {
    return std::dynamic_pointer_cast<VLApplicationDelegateServices>(pf::Application::sharedApplication()->delegate());
}

std::shared_ptr<VLRedirectionHandler> redirectionHandler() {
    auto delegate = appDelegate();
    return delegate ? delegate->redirectionHandler() : nullptr;
}
