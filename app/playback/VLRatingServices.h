#pragma once

// What the music player asks of the rating prompt. The in-app notifications
// and rating install it when they land; until then nothing is counted.

#include "app/foundation/VLServiceProvider.h"

class VLRatingServices {
public:
    virtual ~VLRatingServices() = default;
    /// Counts a significant event of that weight; the prompt may show when allowed.
    virtual void userDidSignificantEvent(long weight, bool showRating) = 0;
    /// Zeroes the significant-event count of the current version.
    virtual void resetSignificantEventCount() = 0;
};

using VLRatingServicesProvider = VLServiceProvider<VLRatingServices>;
