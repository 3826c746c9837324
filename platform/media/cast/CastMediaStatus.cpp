/*
 * Looks up entries of the reported queue by position or by item id.
 */
#include "platform/media/cast/CastMediaStatus.h"

namespace pf {

CastQueueItemPtr CastMediaStatus::queueItemAtIndex(long index) const {
    if (index < 0 || index >= queueItemCount()) return nullptr;
    return queueItems[static_cast<std::size_t>(index)];
}

CastQueueItemPtr CastMediaStatus::queueItemWithItemID(long itemID) const {
    // An unknown id becomes index -1, which queueItemAtIndex turns into null.
    return queueItemAtIndex(queueIndexForItemID(itemID));
}

long CastMediaStatus::queueIndexForItemID(long itemID) const {
    // The first match wins if an id occurs twice; null entries are skipped.
    for (std::size_t i = 0; i < queueItems.size(); ++i)
        if (queueItems[i] && queueItems[i]->itemID() == itemID) return static_cast<long>(i);
    return -1;
}

}  // namespace pf
