#include "extensions/picker/VLEPickerStoryboard.h"

#include "extensions/picker/VLECustomNavigationSegue.h"
#include "extensions/picker/VLEDeviceViewController.h"
#include "extensions/picker/VLEFolderContentViewController.h"
#include "extensions/picker/VLENoWirelessViewController.h"
#include "extensions/picker/VLERemoteAccessStoryboard.h"
#include "extensions/shared/VLEConstants.h"
#include "platform/ui/NavigationController.h"

void addPickerDeviceScenes(pf::Storyboard::Definition& d) {
    using pf::SegueKind;
    d.scenes.emplace_back(kVLEDeviceSceneIdentifier, [] { return std::make_shared<VLEDeviceViewController>(); });
    d.scenes.emplace_back(kVLENoWirelessSceneIdentifier,
                          [] { return std::make_shared<VLENoWirelessViewController>(); });
    d.scenes.emplace_back(kVLENoZRVSceneIdentifier, [] { return std::make_shared<VLENoZRVViewController>(); });
    // The stand-in screens come and go in the navigation stack with a cross-dissolve.
    d.segues.push_back({kVLEDeviceSceneIdentifier, kVLShareExtensionSegueIdentifierNoDevices, kVLENoZRVSceneIdentifier,
                        SegueKind::Custom, VLECustomNavigationSegue::perform});
    d.segues.push_back({kVLEDeviceSceneIdentifier,
                        kVLShareExtensionSegueIdentifierGoToLoginFlow,
                        kVLERemoteAccessOptionsSceneIdentifier,
                        SegueKind::Show,
                        {}});
    d.segues.push_back({kVLENoZRVSceneIdentifier, kVLEUnwindFromNoDevicesSegue, kVLEUnwindFromNoDevicesAction,
                        SegueKind::Unwind, VLECustomUnwindNavigationSegue::perform});
    d.segues.push_back({kVLENoWirelessSceneIdentifier, kVLEUnwindFromNoWiFiSegue, kVLEUnwindFromNoWiFiAction,
                        SegueKind::Unwind, VLECustomUnwindNavigationSegue::perform});
    addRemoteAccessScenes(d);
}

std::shared_ptr<pf::Storyboard> VLEPickerStoryboard() {
    using pf::SegueKind;
    pf::Storyboard::Definition d;
    d.initialScene = kVLENavigationControllerIdentifier;
    d.scenes.emplace_back(kVLENavigationControllerIdentifier, []() -> std::shared_ptr<pf::ViewController> {
        auto storyboard = pf::Storyboard::storyboardWithName(kVLEPickerStoryboardName);
        auto root = storyboard ? storyboard->instantiateViewControllerWithIdentifier(kVLEFolderContentSceneIdentifier)
                               : nullptr;
        if (!root) return nullptr;
        return pf::NavigationController::create(root);
    });
    d.scenes.emplace_back(kVLEFolderContentSceneIdentifier,
                          [] { return std::make_shared<VLEFolderContentViewController>(); });
    d.segues.push_back({kVLEFolderContentSceneIdentifier,
                        kVLShareExtensionSegueIdentifierSelectDevice,
                        kVLEDeviceSceneIdentifier,
                        SegueKind::Show,
                        {}});
    d.segues.push_back({kVLEFolderContentSceneIdentifier, kVLENoWifiSegueIdentifier, kVLENoWirelessSceneIdentifier,
                        SegueKind::Custom, VLECustomNavigationSegue::perform});
    addPickerDeviceScenes(d);
    pf::Storyboard::registerStoryboard(kVLEPickerStoryboardName, std::move(d));
    return pf::Storyboard::storyboardWithName(kVLEPickerStoryboardName);
}
