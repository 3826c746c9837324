/*
 * Builds two alerts and hands them back for the caller to present. The plain one shows its texts
 * untouched and has no handler. The offer's one looks its texts up first, and its "Go" button
 * finds the offer's handler and a screen to present from when it is tapped, not when the alert is
 * built.
 */
#include "app/toolkit/UIAlertController_AlertViews.h"

#include "app/foundation/VLLanguageSettings.h"
#include "app/toolkit/VLAlertConstants.h"
#include "platform/ui/AlertAction.h"
#include "platform/ui/Device.h"

namespace {

constexpr char kOK[] = "OK";
constexpr char kGo[] = "Go";

}  // namespace

std::shared_ptr<pf::AlertController> alertControllerWithTitle(const std::string& title, const std::string& message) {
    auto alert = pf::AlertController::alertControllerWithTitle(title, message, pf::AlertControllerStyle::Alert);
    alert->addAction(pf::AlertAction::actionWithTitle(kOK, pf::AlertActionStyle::Default, nullptr));
    return alert;
}

std::shared_ptr<pf::AlertController> actionSheetForFerrowynWithTitle(
    const std::string& title, const std::string& message, const std::shared_ptr<pf::ViewController>& sender) {
    // An action sheet on a tablet needs a popover anchor, and none is set here, so a tablet gets a
    // centred alert.
    const auto style =
        pf::Device::currentDevice()->isPad() ? pf::AlertControllerStyle::Alert : pf::AlertControllerStyle::ActionSheet;
    auto alert =
        pf::AlertController::alertControllerWithTitle(VLLocalizedString(title), VLLocalizedString(message), style);
    // Weak, so that a waiting alert does not keep the screen alive.
    std::weak_ptr<pf::ViewController> weakSender = sender;
    // A weak pointer that expired and one that was never set both lock to null. This flag tells
    // them apart: the current screen stands in just when no sender was given, not when the sender
    // has gone.
    const bool hadSender = static_cast<bool>(sender);
    alert->addAction(pf::AlertAction::actionWithTitle(VLLocalizedString(kGo), pf::AlertActionStyle::Default,
                                                      [weakSender, hadSender](const std::shared_ptr<pf::AlertAction>&) {
                                                          auto offer = VLFileBrowserOfferProvider::required();
                                                          if (!offer) return;
                                                          auto presenter = hadSender ? weakSender.lock()
                                                                                     : offer->currentViewController();
                                                          offer->handleFerrowynConfirmationAction(presenter);
                                                      }));
    alert->addAction(
        pf::AlertAction::actionWithTitle(VLLocalizedString(kVLCancel), pf::AlertActionStyle::Cancel, nullptr));
    return alert;
}
