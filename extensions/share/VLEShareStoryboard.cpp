/*
 * Describes the share extension's screens as a storyboard: scenes with the factories that make
 * them, and segues that join them by identifier. The definition is filled first, then registered
 * under its name, and the registered storyboard is looked up and returned. The share screen leads
 * to the device choice, the folder browser, the upload and the no-Wi-Fi screen; the device choice
 * leads to the no-devices screen and the sign-in. The screens test these same segue identifiers in
 * prepareForSegue, so both sides have to change together.
 */
#include "extensions/share/VLEShareStoryboard.h"

#include "extensions/picker/VLERemoteAccessStoryboard.h"
#include "extensions/share/VLENavigationViewController.h"
#include "extensions/share/VLENoDevicesViewController.h"
#include "extensions/share/VLENoWifiViewController.h"
#include "extensions/share/VLEShExtDeviceViewController.h"
#include "extensions/share/VLEShareViewController.h"
#include "extensions/share/VLEUploadViewController.h"
#include "extensions/shared/VLEConstants.h"
#include "platform/ui/NavigationController.h"

std::shared_ptr<pf::Storyboard> VLEShareStoryboard() {
    using pf::SegueKind;
    pf::Storyboard::Definition d;
    d.initialScene = kVLEShareNavigationSceneIdentifier;
    // The return type is spelled out because the two returns, a null and a navigation controller,
    // have different types.
    d.scenes.emplace_back(kVLEShareNavigationSceneIdentifier, []() -> std::shared_ptr<pf::ViewController> {
        // The storyboard is looked up when the scene is made, not now, as it is not registered
        // until the end of this function. Making the root through it, and not directly, goes by
        // the scene's own definition.
        auto storyboard = pf::Storyboard::storyboardWithName(kVLEShareStoryboardName);
        auto root =
            storyboard ? storyboard->instantiateViewControllerWithIdentifier(kVLEShareSceneIdentifier) : nullptr;
        if (!root) return nullptr;
        return pf::NavigationController::create(root);
    });
    d.scenes.emplace_back(kVLEShareSceneIdentifier, [] { return VLEShareViewController::create(); });
    d.scenes.emplace_back(kVLEShExtDeviceSceneIdentifier,
                          [] { return std::make_shared<VLEShExtDeviceViewController>(); });
    d.scenes.emplace_back(kVLEUploadSceneIdentifier, [] { return VLEUploadViewController::create(); });
    // The browser gets a navigation container of its own, in which deeper folders are pushed as
    // further levels, apart from the share screen's stack.
    d.scenes.emplace_back(kVLEFolderBrowserSceneIdentifier, []() -> std::shared_ptr<pf::ViewController> {
        auto navigation = pf::NavigationController::create(VLENavigationViewController::create());
        // Each level's New Folder and Choose are in the container's toolbar.
        navigation->setToolbarHidden(false);
        return navigation;
    });
    // create() also subscribes to the reachability news; with make_shared alone the screen would
    // stay until its button is tapped.
    d.scenes.emplace_back(kVLEShareNoWifiSceneIdentifier, [] { return VLENoWifiViewController::create(); });
    d.scenes.emplace_back(kVLEShareNoDevicesSceneIdentifier,
                          [] { return std::make_shared<VLENoDevicesViewController>(); });
    d.segues.push_back({kVLEShareSceneIdentifier,
                        kVLShareExtensionSegueIdentifierSelectDevice,
                        kVLEShExtDeviceSceneIdentifier,
                        SegueKind::Show,
                        {}});
    d.segues.push_back({kVLEShareSceneIdentifier,
                        kVLShareExtensionSegueIdentifierChooseFolder,
                        kVLEFolderBrowserSceneIdentifier,
                        SegueKind::Present,
                        {}});
    // The same browser scene as in the segue above, shown as a popover on an iPad.
    d.segues.push_back({kVLEShareSceneIdentifier,
                        kVLShareExtensionSegueIdentifierChooseFolderiPad,
                        kVLEFolderBrowserSceneIdentifier,
                        SegueKind::Popover,
                        {}});
    d.segues.push_back({kVLEShareSceneIdentifier,
                        kVLShareExtensionSegueIdentifierUploadItems,
                        kVLEUploadSceneIdentifier,
                        SegueKind::Show,
                        {}});
    d.segues.push_back({kVLEShareSceneIdentifier,
                        kVLShareExtensionSegueIdentifierNoWifi,
                        kVLEShareNoWifiSceneIdentifier,
                        SegueKind::Present,
                        {}});
    d.segues.push_back({kVLEShExtDeviceSceneIdentifier,
                        kVLShareExtensionSegueIdentifierNoDevices,
                        kVLEShareNoDevicesSceneIdentifier,
                        SegueKind::Present,
                        {}});
    d.segues.push_back({kVLEShExtDeviceSceneIdentifier,
                        kVLShareExtensionSegueIdentifierGoToLoginFlow,
                        kVLERemoteAccessOptionsSceneIdentifier,
                        SegueKind::Show,
                        {}});
    // Has to come before the registration, which moves the definition away; scenes added to it
    // later would be lost.
    addRemoteAccessScenes(d);
    pf::Storyboard::registerStoryboard(kVLEShareStoryboardName, std::move(d));
    return pf::Storyboard::storyboardWithName(kVLEShareStoryboardName);
}
