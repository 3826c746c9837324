#pragma once

// Puts the downloads behind the seams the lower floors call: the record
// entities into the object model, the transfer hooks of the connection spine
// and the application delegate, and the picture queue of the cache
// manager's photo feed.

/// At launch, before the first object model is made.
void VLInstallTransfers();
/// Takes it all away again (tests).
void VLUninstallTransfers();
