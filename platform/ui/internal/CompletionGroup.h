#pragma once

// Collects the animations of one view-animation block or layer transaction
// and reports once when the last of them has stopped. Not part of the
// platform's interface.

#include <functional>
#include <memory>

namespace pf::internal {

class CompletionGroup : public std::enable_shared_from_this<CompletionGroup> {
public:
    explicit CompletionGroup(std::function<void(bool finished)> done) : done_(std::move(done)) {}

    void add() { ++pending_; }
    /// One member stopped.
    void finish(bool finished);
    /// No more members will come; reports on the next turn when none is pending.
    void seal();

private:
    void report();

    std::function<void(bool)> done_;
    int pending_ = 0;
    bool sealed_ = false;
    bool allFinished_ = true;
    bool reported_ = false;
};

using CompletionGroupPtr = std::shared_ptr<CompletionGroup>;

/// The group of the innermost open layer transaction, if any.
CompletionGroupPtr currentTransactionGroup();

}  // namespace pf::internal
