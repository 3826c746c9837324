#pragma once

#include <memory>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "platform/media/cast/CastConstants.h"
#include "platform/media/cast/CastMediaInformation.h"

namespace pf {

/// An entry of a receiver's play queue. Entries the sender makes have no
/// item id; the receiver gives each one.
class CastQueueItem : public Object {
public:
    CastQueueItem(CastMediaInformationPtr mediaInformation, bool autoplay, double startTime, double preloadTime,
                  std::vector<long> activeTrackIDs, Value customData, long itemID = kCastMediaQueueInvalidItemID);
    static std::shared_ptr<CastQueueItem> create(CastMediaInformationPtr mediaInformation, bool autoplay,
                                                 double startTime, double preloadTime,
                                                 std::vector<long> activeTrackIDs = {}, Value customData = {},
                                                 long itemID = kCastMediaQueueInvalidItemID) {
        return std::make_shared<CastQueueItem>(std::move(mediaInformation), autoplay, startTime, preloadTime,
                                               std::move(activeTrackIDs), std::move(customData), itemID);
    }

    const CastMediaInformationPtr& mediaInformation() const { return mediaInformation_; }
    bool autoplay() const { return autoplay_; }
    double startTime() const { return startTime_; }
    double preloadTime() const { return preloadTime_; }
    const std::vector<long>& activeTrackIDs() const { return activeTrackIDs_; }
    const Value& customData() const { return customData_; }
    long itemID() const { return itemID_; }

private:
    CastMediaInformationPtr mediaInformation_;
    bool autoplay_;
    double startTime_;
    double preloadTime_;
    std::vector<long> activeTrackIDs_;
    Value customData_;
    long itemID_;
};
using CastQueueItemPtr = std::shared_ptr<CastQueueItem>;

}  // namespace pf
