/*
 * Cell badge and overlay questions are answered from the item's own sync state, with a null item
 * giving false or null. The image is found through the name lookup, so both agree on when there is
 * no badge.
 */
#include "app/core/VLCellBadges.h"

#include "app/core/VLBaseItem.h"
#include "app/core/VLCellConstants.h"

bool shouldShowCloudBadgeForItem(const VLBaseItem* item) {
    return item && item->isCloudFileOrFolderItemTargettedForSync();
}

bool shouldShowSyncOverlayforItem(const VLBaseItem* item) {
    return item && item->isCloudFileOrFolderItemCurrentlyUndeSync();
}

const char* cloudBadgeImageNameForItem(const VLBaseItem* item) {
    if (!item) return nullptr;
    const std::vector<long> types = item->cloudStoragesItemIsTargettedForSync();
    // Must come before front(), which is undefined on an empty vector.
    if (types.empty()) return nullptr;
    // Only the first counts: an item targeted by both shows Dropbox.
    switch (types.front()) {
        case 0:
        case 2:
            return kVLCloudBadgeDropboxImage;
        case 1:
            return kVLCloudBadgeGoogleDriveImage;
        default:
            return nullptr;
    }
}

pf::ImagePtr cloudBadgeImageForItem(const VLBaseItem* item) {
    const char* name = cloudBadgeImageNameForItem(item);
    // Without a name, imageNamed isn't called.
    return name ? pf::Image::imageNamed(name) : nullptr;
}
