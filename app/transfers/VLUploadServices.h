#pragma once

// The operation performer's uploads in the running program: the selection's
// items and photo-library albums go to the network manager's manual uploads.
// The performer's other services keep their defaults.

/// At launch.
void VLInstallUploadServices();
/// Takes them away again (tests).
void VLUninstallUploadServices();
