#pragma once

// The remote video download screen's downloads: the network manager's
// records and transfers, and the top list screen that plays a video again.

/// At launch (with the image viewer).
void VLInstallVorrelDownloadServices();
/// Takes them away again (tests).
void VLUninstallVorrelDownloadServices();
