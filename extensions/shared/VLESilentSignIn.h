#pragma once

// The extensions' sign-ins without a screen, from what the application left
// in the group settings and the shared keychain: the relay service's account
// and the pass-through service's. Each does nothing when its connection is
// there already or no user with a non-empty password is stored. Also the
// rule both extensions apply at the end of a discovery.

class VLEDeviceManager;

/// Signs the relay in with the stored remote-access account.
void VLESignInToRemoteAccessIfPossible(VLEDeviceManager& manager);
/// Gives the manager a pass-through lister for the stored account, its list asked for at once.
void VLESignInToVorrelIfPossible(VLEDeviceManager& manager);
/// At the end of a discovery: a relay or pass-through current device stays
/// (discovery only knows the local network), a local one still found stays,
/// else the first device found (or none) becomes current. Whether it changed.
bool VLEChooseCurrentDeviceAfterDiscovery(VLEDeviceManager& manager);
