#pragma once

// What the player manager tells the proxy's timer tick on the main thread
// for the worker thread to read: the player is never touched from there.

#include <memory>

class OnTimerInfo {
public:
    /// The player's position in seconds.
    double playbackTime = 0;
};

using OnTimerInfoPtr = std::shared_ptr<OnTimerInfo>;
