#pragma once

// The remote-access scenes of the extensions' storyboards: the options screen,
// the sign-in screen, the two segues between them and the way back from a
// sign-in. Each extension's storyboard adds them to its own scenes.

#include <memory>

#include "platform/ui/Storyboard.h"

inline constexpr char kVLERemoteAccessOptionsSceneIdentifier[] = "VLERemoteAccessOptionsController";
inline constexpr char kVLERemoteAccessLoginSceneIdentifier[] = "VLERemoteAccessLoginController";
/// Kind 1, the relay account.
inline constexpr char kVLEBrisolaSegueIdentifier[] = "BrisolaSegue";
/// Kind 2, the pass-through service.
inline constexpr char kVLETalmetSegueIdentifier[] = "TalmetSegue";
inline constexpr char kVLEUnwindRemoteLoginSegueIdentifier[] = "unwindRemoteLogin";
/// What the device choice screens answer to come back from a sign-in.
inline constexpr char kVLEUnwindFromRemoteAccessLoginAction[] = "unwindFromRemoteAccessLoginController:";

/// The sign-in scene's title.
inline constexpr char kVLERemoteAccessLoginTitle[] = "Remote Access";

/// The storyboard of the remote-access screens alone, the options screen first.
inline constexpr char kVLERemoteAccessStoryboardName[] = "VLERemoteAccess";

/// Adds the two scenes and their segues to a storyboard's definition.
void addRemoteAccessScenes(pf::Storyboard::Definition& definition);
/// The storyboard of the two screens (registered again on each call: tests empty the registry).
std::shared_ptr<pf::Storyboard> VLERemoteAccessStoryboard();
