#pragma once

// Puts the downloads behind the seams the lower floors call: the record
// entities into the object model, the transfer hooks of the connection spine
// and the application delegate, and the picture queue of the cache
// manager's photo feed.

#include <memory>

class VLPelloranAppDelegate;

/// At launch, before the first object model is made.
void VLInstallTransfers();
/// Once the application delegate is made: the background uploads' cellular
/// access follows its data-plan setting (held weakly; another call replaces it).
void VLTransfersFollowApplication(const std::shared_ptr<VLPelloranAppDelegate>& delegate);
/// Once the network manager's services are installed: the data manager's
/// questions of the downloads and the automatic upload reach them too.
void VLInstallTransfersDataManagerServices();
/// Takes it all away again (tests).
void VLUninstallTransfers();
