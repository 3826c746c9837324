/*
 * Fills a storyboard definition with controller factories and with segues that join the scenes by
 * identifier, then registers the definition under a name and looks the storyboard up by that name.
 */
#include "extensions/picker/VLERemoteAccessStoryboard.h"

#include "app/foundation/VLLanguageSettings.h"
#include "extensions/picker/VLERemoteAccessLoginController.h"
#include "extensions/picker/VLERemoteAccessOptionsController.h"

void addRemoteAccessScenes(pf::Storyboard::Definition& d) {
    using pf::SegueKind;
    d.scenes.emplace_back(kVLERemoteAccessOptionsSceneIdentifier,
                          [] { return std::make_shared<VLERemoteAccessOptionsController>(); });
    d.scenes.emplace_back(kVLERemoteAccessLoginSceneIdentifier, [] {
        auto login = std::make_shared<VLERemoteAccessLoginController>();
        // The title is looked up when the factory runs, not when the definition is filled.
        login->setTitle(VLLocalizedString(kVLERemoteAccessLoginTitle));
        return login;
    });
    d.segues.push_back({kVLERemoteAccessOptionsSceneIdentifier,
                        kVLEBrisolaSegueIdentifier,
                        kVLERemoteAccessLoginSceneIdentifier,
                        SegueKind::Show,
                        {}});
    d.segues.push_back({kVLERemoteAccessOptionsSceneIdentifier,
                        kVLETalmetSegueIdentifier,
                        kVLERemoteAccessLoginSceneIdentifier,
                        SegueKind::Show,
                        {}});
    // For an unwind, the third field holds the name of an action and not a scene identifier.
    d.segues.push_back({kVLERemoteAccessLoginSceneIdentifier,
                        kVLEUnwindRemoteLoginSegueIdentifier,
                        kVLEUnwindFromRemoteAccessLoginAction,
                        SegueKind::Unwind,
                        {}});
}

std::shared_ptr<pf::Storyboard> VLERemoteAccessStoryboard() {
    pf::Storyboard::Definition d;
    // Set here because addRemoteAccessScenes leaves the choice of the first scene to its caller.
    d.initialScene = kVLERemoteAccessOptionsSceneIdentifier;
    addRemoteAccessScenes(d);
    // Registration has to come before the lookup by name below. It moves d away, so d must not be
    // read afterwards.
    pf::Storyboard::registerStoryboard(kVLERemoteAccessStoryboardName, std::move(d));
    return pf::Storyboard::storyboardWithName(kVLERemoteAccessStoryboardName);
}
