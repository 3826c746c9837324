#include "app/viewer/VLSlideshowOptionViewController.h"

#include "app/foundation/VLLanguageSettings.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/NavigationItem.h"

std::string VLSlideshowOptionViewController::title() const {
    return VLLocalizedString("Slideshow Options");
}

void VLSlideshowOptionViewController::viewDidLoad() {
    VLViewControlleriPhone::viewDidLoad();
    std::weak_ptr<VLSlideshowOptionViewController> weak =
        std::dynamic_pointer_cast<VLSlideshowOptionViewController>(shared_from_this());
    // Only the modal phone screen closes itself; the pop-over closes by a tap outside.
    if (displayEnvironment() == 0)
        navigationItem()->setLeftBarButtonItem(pf::BarButtonItem::withTitle(
            VLLocalizedString("Cancel"), pf::BarButtonItemStyle::Plain, [weak] {
                if (auto s = weak.lock()) s->dismissViewControllerAnimated(true);
            }));
    auto footer = pf::View::create({0, 0, kWidth, 44});
    startSlideshowButton_ = pf::Button::buttonWithType(pf::ButtonType::Custom);
    startSlideshowButton_->setFrame({10, 0, 300, 44});
    startSlideshowButton_->setAutoresizingMask(pf::kAutoresizingFlexibleWidth);
    startSlideshowButton_->setTitle(VLLocalizedString("Start Slideshow"));
    startSlideshowButton_->setTitleColor(pf::Color::whiteColor());
    startSlideshowButton_->addTarget(
        [weak] {
            if (auto s = weak.lock()) s->startSlideshow();
        },
        pf::kControlEventTouchUpInside);
    footer->addSubview(startSlideshowButton_);
    footer->setFrame({0, view()->bounds().height() - 44, view()->bounds().width(), 44});
    view()->addSubview(footer);
    setPreferredContentSize({kWidth, kHeight});
}

void VLSlideshowOptionViewController::startSlideshow() {
    if (auto d = delegate()) d->startSlideshow(*this);
}
