#pragma once

// Installs the streaming manager behind the narrow casting interfaces the
// landed subsystems read (the media filters and the action bar, the content
// handlers' prefetch switch, the music player, the application delegate's
// discovery at activation), and lets the casting library search the real
// network for renderers.

void VLInstallStreamingManager();
/// Takes the manager out of those interfaces again (tests).
void VLUninstallStreamingManager();
