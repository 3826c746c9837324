#pragma once

// Work that other threads hand to the main thread, gathered per run-loop
// turn: the first piece of a turn posts one main-queue block, which runs
// every piece gathered by then in the order they came. Many item changes
// from a background thread thus cost one hop, not one each.

#include <functional>
#include <mutex>
#include <vector>

class VLMainTurnBatch {
public:
    static VLMainTurnBatch& shared();

    /// From any thread: runs `work` on the main thread, after what was added before it.
    void add(std::function<void()> work);
    /// Pieces waiting for their block.
    std::size_t pendingCount() const;

private:
    void run();

    mutable std::mutex mutex_;
    std::vector<std::function<void()>> pending_;
    std::vector<std::function<void()>> running_;
    bool posted_ = false;
};
