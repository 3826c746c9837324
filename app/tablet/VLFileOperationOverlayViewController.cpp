/*
 * Puts two captioned buttons on the overlay and turns their taps into cancel requests to
 * VLNetManager. Each handler sends its request first and then closes through dismissViewAnimated,
 * which branches on the device: a tablet posts a notification, other devices ask the presenter to
 * dismiss the overlay. The batch to cancel is set from outside and read only at the tap, so it may
 * be set before or after the view loads.
 */
#include "app/tablet/VLFileOperationOverlayViewController.h"

#include "app/actionbar/VLActionBarConstants.h"
#include "app/core/VLBatchOperation.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/netmanager/VLNetManager.h"
#include "app/toolkit/UILabel_Additions.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"

namespace {

constexpr char kOverlayCancelImage[] = "ico_content_overlay_cancel_opaque";
constexpr char kOverlayCancelImageDown[] = "ico_content_overlay_cancel_opaque_down";

/// A caption sits under its button, a little wider than it.
pf::Rect overlayCaptionFrame(const pf::Rect& button) {
    // Centres the caption on its button: for the button at x 150, y 135 it starts at 105, 185 and
    // ends at x 255, with its middle at 180 like the button's. The caption of the button at x 300
    // starts at 255, so the two just meet; buttons set closer together would make them overlap.
    return {button.origin.x - 45, button.origin.y + 50, 150, 40};
}

}  // namespace

std::shared_ptr<pf::Button> VLFileOperationOverlayViewController::makeCancelButton(double x) {
    auto button = pf::Button::buttonWithType(pf::ButtonType::Custom);
    button->setFrame({x, kButtonY, kButtonSize, kButtonSize});
    button->setBackgroundImage(pf::Image::imageNamed(kOverlayCancelImage), pf::kControlStateNormal);
    button->setBackgroundImage(pf::Image::imageNamed(kOverlayCancelImageDown), pf::kControlStateHighlighted);
    return button;
}

void VLFileOperationOverlayViewController::viewDidLoad() {
    VLBackgroundPlaybackViewController::viewDidLoad();
    auto container = view();
    std::weak_ptr<VLFileOperationOverlayViewController> weak = self<VLFileOperationOverlayViewController>();

    cancelCurrentOperationButton_ = makeCancelButton(kCancelButtonX);
    cancelCurrentOperationButton_->addTarget(
        [weak] {
            // The overlay holds the button, so the action holds the overlay weakly. The lock keeps
            // it alive until the handler returns, even if closing drops the last other reference.
            if (auto overlay = weak.lock()) overlay->cancelFileOperation(nullptr);
        },
        pf::kControlEventTouchUpInside);
    container->addSubview(cancelCurrentOperationButton_);
    // The caption's place is read from the button, whose frame must therefore be set first.
    cancelCurrentOperationLabel_ =
        fileOperationCancelOverlayStyleLabelWithFrame(overlayCaptionFrame(cancelCurrentOperationButton_->frame()));
    cancelCurrentOperationLabel_->setText(VLLocalizedString(kVLActionBarButtonTypeCancelIndividualItemsButtonTitle));
    container->addSubview(cancelCurrentOperationLabel_);

    cancelAllOperationButton_ = makeCancelButton(kCancelAllButtonX);
    cancelAllOperationButton_->addTarget(
        [weak] {
            if (auto overlay = weak.lock()) overlay->onCancelAllFileOperation(nullptr);
        },
        pf::kControlEventTouchUpInside);
    container->addSubview(cancelAllOperationButton_);
    cancelAllOperationLabel_ =
        fileOperationCancelOverlayStyleLabelWithFrame(overlayCaptionFrame(cancelAllOperationButton_->frame()));
    cancelAllOperationLabel_->setText(VLLocalizedString(kVLActionBarButtonTypeCancelAllItemsButtonTitle));
    container->addSubview(cancelAllOperationLabel_);
}

void VLFileOperationOverlayViewController::cancelFileOperation(const pf::ObjectPtr&) {
    // An item no longer queued has no batch: the button only closes.
    if (currentBatchOperation_) VLNetManager::sharedInstance()->cancelFileOperation(currentBatchOperation_);
    dismissViewAnimated(true);
}

void VLFileOperationOverlayViewController::onCancelAllFileOperation(const pf::ObjectPtr&) {
    VLNetManager::sharedInstance()->onCancelAllFileOperation();
    dismissViewAnimated(true);
}

void VLFileOperationOverlayViewController::dismissViewAnimated(bool animated) {
    if (pf::Device::currentDevice()->userInterfaceIdiom() == pf::UserInterfaceIdiom::Pad) {
        // The screen showing the overlay has to observe this notification, or the overlay stays
        // up. The animated argument has no effect on this path.
        pf::NotificationCenter::defaultCenter()->postNotificationName(kDismissTalmetVideoDownloadControllerNotification,
                                                                      nullptr, {});
        return;
    }
    if (auto presenter = presentingViewController()) presenter->dismissViewControllerAnimated(animated);
}
