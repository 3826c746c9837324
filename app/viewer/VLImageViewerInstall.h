#pragma once

// Puts the photo viewer behind the seam the image play handler makes its
// viewer through.

/// At launch.
void VLInstallImageViewer();
/// Takes it away again (tests).
void VLUninstallImageViewer();
