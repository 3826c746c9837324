#pragma once

// The photo library's screens in the running program: they borrow the
// action bar of the tablet's main screen or of the phone's browse screen,
// present on that screen, and play what is tapped through a play dispatcher
// of their own, asking casting whether a receiver is connected.

/// At launch, with the other screens' installs.
void VLInstallMediaLibraryServices();
/// Takes them away again (tests).
void VLUninstallMediaLibraryServices();
