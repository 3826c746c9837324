#include "app/moments/VLImportPresentation.h"

#include "app/foundation/VLInterfaceTexts.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/moments/VLDocumentPickerConstants.h"
#include "app/moments/VLMainInterfaceStoryboard.h"
#include "app/toolkit/VLToastNotificationView.h"
#include "app/transfers/PNXOperationsPerformer.h"
#include "extensions/shared/VLEDeviceManager.h"
#include "platform/ui/Image.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/View.h"

std::shared_ptr<pf::ViewController> VLMakeImportController(
    const pf::URLPtr& url, const std::weak_ptr<VLDocumentPickerUploaderViewControllerDelegate>& delegate) {
    // The application answers the device manager's new devices itself (the top folder, the partition).
    VLInstallPNXOperationsPerformer(*VLEDeviceManager::sharedManager());
    auto storyboard = VLMainInterfaceStoryboard();
    auto controller =
        storyboard
            ? storyboard->instantiateViewControllerWithIdentifier(kVLDocumentPickerNavigationControllerIdentifier)
            : nullptr;
    auto navigation = std::dynamic_pointer_cast<pf::NavigationController>(controller);
    if (!navigation) return nullptr;
    VLSetImportSourceFileURL(navigation, url);
    VLSetImportDelegate(navigation, delegate);
    return navigation;
}

namespace {

std::shared_ptr<VLDocumentPickerUploaderViewController> importScreenOf(
    const std::shared_ptr<pf::ViewController>& controller) {
    auto navigation = std::dynamic_pointer_cast<pf::NavigationController>(controller);
    return std::dynamic_pointer_cast<VLDocumentPickerUploaderViewController>(
        navigation ? navigation->visibleViewController() : controller);
}

}  // namespace

void VLSetImportSourceFileURL(const std::shared_ptr<pf::ViewController>& controller, const pf::URLPtr& url) {
    if (auto screen = importScreenOf(controller)) screen->setSourceFileURL(url);
}

void VLSetImportDelegate(const std::shared_ptr<pf::ViewController>& controller,
                         const std::weak_ptr<VLDocumentPickerUploaderViewControllerDelegate>& delegate) {
    if (auto screen = importScreenOf(controller)) screen->setDelegate(delegate);
}

void VLShowImportToast(const std::shared_ptr<pf::View>& host) {
    VLShowImportToast(host, VLLocalizedString(kVLImportToastNotificationTitle),
                      VLLocalizedString(kVLImportToastNotificationMessage));
}

void VLShowImportToast(const std::shared_ptr<pf::View>& host, const std::string& title, const std::string& message) {
    if (!host) return;
    auto toast = VLToastNotificationView::loadFromNib();
    if (!toast) return;
    toast->setToastTitle(title);
    toast->setToastMessage(message);
    toast->setToastImage(pf::Image::imageNamed("icon-notification-toast"));
    toast->setFrame(host->bounds());
    host->addSubview(toast);
}
