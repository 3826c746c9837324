/*
 * Turns a numeric type into a pinned root view with a title and an identifier. Titles are
 * localized when the view is built and then stored, so a later language change does not reach an
 * existing view.
 */
#include "app/tablet/VLRootView.h"

#include "app/content/VLContentServices.h"
#include "app/foundation/VLConnectionServices.h"
#include "app/foundation/VLLanguageSettings.h"
#include "platform/foundation/Format.h"
#include "platform/ui/Device.h"

std::shared_ptr<VLRootView> VLRootView::viewWithType(long type) {
    auto view = std::make_shared<VLRootView>();
    // Stored before the switch, so even an unknown type can be read back from the view.
    view->type_ = type;
    auto set = [&](const char* title, const char* identifier) {
        view->title_ = VLLocalizedString(title);
        view->identifier_ = identifier;
    };
    switch (type) {
        case 0:
            set("Videos", kVLFavoritesRootViewVideosIdentifier);
            break;
        case 1:
            set("Photos", kVLFavoritesRootViewPhotosIdentifier);
            break;
        case 2:
            set("Music", kVLFavoritesRootViewMusicIdentifier);
            break;
        case 3:
            set("Documents", kVLFavoritesRootViewDocumentsIdentifier);
            break;
        case 4:
            set("Recent", kVLFavoritesRootViewRecentIdentifier);
            break;
        case 5:
            set("Moments", kVLFavoritesRootViewMomentsIdentifier);
            break;
        case 6: {
            auto connection = contentConnectionServices();
            std::optional<VLCurrentDevice> device = connection ? connection->currentDevice() : std::nullopt;
            // Three things may be absent here: the connection services, the current device and its
            // ssid. In each case an empty name fills the format, so the view still has a title.
            view->title_ = pf::format(VLLocalizedString("On %@"), device && device->ssid ? *device->ssid : "");
            view->identifier_ = kVLFavoritesRootViewOnZRVIdentifier;
            break;
        }
        case 7:
            view->title_ = pf::format(VLLocalizedString("On %@"), pf::Device::currentDevice()->name());
            view->identifier_ = kVLFavoritesRootViewOnDeviceIdentifier;
            break;
        // Title and identifier stay unset, which callers must check before reading them.
        default:
            break;
    }
    return view;
}
