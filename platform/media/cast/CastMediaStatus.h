#pragma once

#include <memory>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "platform/media/cast/CastConstants.h"
#include "platform/media/cast/CastMediaInformation.h"
#include "platform/media/cast/CastQueueItem.h"

namespace pf {

/// A receiver's report on its media session: the player's state, the media,
/// the position when it reported, and its queue.
class CastMediaStatus : public Object {
public:
    long mediaSessionID = 0;
    long playerState = kCastMediaPlayerStateUnknown;
    long idleReason = kCastMediaPlayerIdleReasonNone;
    double playbackRate = 1;
    /// Seconds into the media when the receiver reported.
    double streamPosition = 0;
    /// May be null (an idle player has none).
    CastMediaInformationPtr mediaInformation;
    double volume = 1;
    bool isMuted = false;
    long currentItemID = kCastMediaQueueInvalidItemID;
    long repeatMode = kCastMediaRepeatModeUnchanged;
    std::vector<CastQueueItemPtr> queueItems;
    Value customData;

    long queueItemCount() const { return static_cast<long>(queueItems.size()); }
    /// Null for an index outside the queue.
    CastQueueItemPtr queueItemAtIndex(long index) const;
    CastQueueItemPtr queueItemWithItemID(long itemID) const;
    /// -1 when no entry has the id.
    long queueIndexForItemID(long itemID) const;
};
using CastMediaStatusPtr = std::shared_ptr<CastMediaStatus>;

}  // namespace pf
