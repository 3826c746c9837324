#pragma once

#include <functional>
#include <string>

namespace pf {

/// Groups layer changes. The completion block of a transaction runs once
/// every animation added while it was open has stopped (on the next turn of
/// the run loop when none was added).
class Transaction {
public:
    static void begin();
    static void commit();
    /// Nothing is batched here, so there is nothing to flush.
    static void flush() {}

    static double animationDuration();
    static void setAnimationDuration(double duration);
    static bool disableActions();
    static void setDisableActions(bool disable);
    static const std::string& animationTimingFunction();
    static void setAnimationTimingFunction(std::string name);
    static void setCompletionBlock(std::function<void()> block);
};

}  // namespace pf
