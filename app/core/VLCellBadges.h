#pragma once

// What the item cells show of an item's cloud sync: the badge of the cloud
// service the item is targeted by, and whether the sync overlay is up. Main
// thread; none is answered as "nothing to show".

#include "platform/ui/Image.h"

class VLBaseItem;

bool shouldShowCloudBadgeForItem(const VLBaseItem* item);
bool shouldShowSyncOverlayforItem(const VLBaseItem* item);
/// The image of the first cloud type the item is targeted by (0 and 2
/// Dropbox, 1 Google Drive); none for no item, no type or another type.
pf::ImagePtr cloudBadgeImageForItem(const VLBaseItem* item);
/// The image name behind `cloudBadgeImageForItem`; null when there is none.
const char* cloudBadgeImageNameForItem(const VLBaseItem* item);
