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
    if (auto screen =
            std::dynamic_pointer_cast<VLDocumentPickerUploaderViewController>(navigation->visibleViewController())) {
        screen->setSourceFileURL(url);
        screen->setDelegate(delegate);
    }
    return navigation;
}

void VLShowImportToast(const std::shared_ptr<pf::View>& host) {
    if (!host) return;
    auto toast = VLToastNotificationView::loadFromNib();
    if (!toast) return;
    toast->setToastTitle(VLLocalizedString(kVLImportToastNotificationTitle));
    toast->setToastMessage(VLLocalizedString(kVLImportToastNotificationMessage));
    toast->setToastImage(pf::Image::imageNamed("icon-notification-toast"));
    toast->setFrame(host->bounds());
    host->addSubview(toast);
}
