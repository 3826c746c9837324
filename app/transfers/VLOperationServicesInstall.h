#pragma once

// The operation performer's services in the running program: downloads and
// their records, cancels, uploads (the selection's items and photo-library
// albums go to the network manager's manual uploads), saves to the photo
// library, the document viewer and sharing, the root screen's controller
// type and the in-app activities. The feature gates, file operations and
// playlist editing keep their defaults, which reach the landed managers.

/// At launch.
void VLInstallOperationServices();
/// Takes them away again (tests).
void VLUninstallOperationServices();
