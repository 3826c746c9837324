#include "app/actionbar/VLActionBarButton.h"

#include "app/foundation/VLActionBarServices.h"
#include "app/toolkit/VLNotificationsButton.h"
#include "platform/ui/Image.h"

void VLActionBarButton::setupDefaults() {
    setClipsToBounds(false);
}

void VLActionBarButton::updateButtonImagesForType(long type) {
    auto imageFor = [type](unsigned long state) -> pf::ImagePtr {
        const std::string name = imageNameForActionBarButtonType(type, state);
        return name.empty() ? nullptr : pf::Image::imageNamed(name);
    };
    if (auto normal = imageFor(pf::kControlStateNormal)) setImage(normal, pf::kControlStateNormal);
    if (auto selected = imageFor(pf::kControlStateSelected)) {
        setImage(selected, pf::kControlStateSelected);
        setImage(selected, pf::kControlStateHighlighted);
    }
    if (auto disabled = imageFor(pf::kControlStateDisabled)) setImage(disabled, pf::kControlStateDisabled);
}

std::string imageNameForActionBarButtonType(long type, unsigned long state) {
    auto services = VLActionBarServicesProvider::current();
    return services ? services->imageNameForActionBarButtonType(type, state) : std::string();
}

std::string titleForActionBarButtonType(long type) {
    auto services = VLActionBarServicesProvider::current();
    return services ? services->titleForActionBarButtonType(type) : std::string();
}

std::shared_ptr<VLActionBarButton> actionBarButtonForType(long type) {
    std::shared_ptr<VLActionBarButton> button;
    if (type == kVLActionBarButtonTypeNotifications) {
        button = VLNotificationsButton::notificationsButton();
    } else {
        button = VLActionBarButton::create();
        button->setActionBarButtonType(type);
        button->updateButtonImagesForType(type);
    }
    button->setTag(type);
    return button;
}
