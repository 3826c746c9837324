/*
 * Hands out the installed services, or one shared do-nothing instance, so never null.
 */
#include "app/core/VLPhotoFeedServices.h"

std::shared_ptr<VLPhotoFeedServices> photoFeedServices() {
    static const auto nothing = std::make_shared<VLPhotoFeedServices>();
    auto installed = VLPhotoFeedServicesProvider::current();
    return installed ? installed : nothing;
}
