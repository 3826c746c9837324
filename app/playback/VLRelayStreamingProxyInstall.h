#pragma once

// Puts the relay streaming proxy (VLTCPServer) behind the video handler's
// relay route, so that a movie of a relay device plays through it.

void VLInstallRelayStreamingProxy();
/// Takes it away again (tests).
void VLUninstallRelayStreamingProxy();
