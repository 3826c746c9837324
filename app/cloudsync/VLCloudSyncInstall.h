#pragma once

// The cloud sync behind the seams the services declare: the request classes
// behind the network manager's cloud family, the connection manager as the
// device connection's cloud-sync seam, and the cloud-folder helpers' reads.
// Called once at launch, before the connection starts.

void VLInstallCloudSync();
/// Takes the seams down again (tests).
void VLUninstallCloudSync();
