#include "platform/media/cast/CastQueueItem.h"

namespace pf {

CastQueueItem::CastQueueItem(CastMediaInformationPtr mediaInformation, bool autoplay, double startTime,
                             double preloadTime, std::vector<long> activeTrackIDs, Value customData, long itemID)
    : mediaInformation_(std::move(mediaInformation)),
      autoplay_(autoplay),
      startTime_(startTime),
      preloadTime_(preloadTime),
      activeTrackIDs_(std::move(activeTrackIDs)),
      customData_(std::move(customData)),
      itemID_(itemID) {}

}  // namespace pf
