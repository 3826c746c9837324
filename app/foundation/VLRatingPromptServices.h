#pragma once

// What the application delegate asks of the rating prompt: the launch count,
// the reset after a crash, and the answers of the feedback mail. The rating
// prompt installs itself at launch; until then nothing is counted.

#include "app/foundation/VLServiceProvider.h"

class VLRatingPromptServices {
public:
    virtual ~VLRatingPromptServices() = default;
    /// Counts a launch; with `canPromptForRating` the prompt may show.
    virtual void appLaunched(bool canPromptForRating) = 0;
    virtual void resetSignificantEventCount() = 0;
    /// The feedback mail went out: this version counts as rated.
    virtual void postponeRateApp() = 0;
    /// The feedback mail did not go out: ask again in a few days.
    virtual void shouldRemindUserToRate() = 0;
};

using VLRatingPromptServicesProvider = VLServiceProvider<VLRatingPromptServices>;
