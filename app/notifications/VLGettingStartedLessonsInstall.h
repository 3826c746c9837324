#pragma once

// Installs the controller queries the lesson presentation reads: the root
// screen, the two lesson overlays and their keeping in the getting-started
// page screen. Leaves an implementation already installed alone.
void VLInstallGettingStartedLessons();
