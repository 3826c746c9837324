#include "app/foundation/VLMainTurnBatch.h"

#include "platform/foundation/DispatchQueue.h"

VLMainTurnBatch& VLMainTurnBatch::shared() {
    // Never destroyed: a thread may still add while the process ends.
    static auto* batch = new VLMainTurnBatch;
    return *batch;
}

void VLMainTurnBatch::add(std::function<void()> work) {
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(work));
        if (posted_) return;
        posted_ = true;
    }
    pf::DispatchQueue::main().async([this] { run(); });
}

std::size_t VLMainTurnBatch::pendingCount() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
}

void VLMainTurnBatch::run() {
    // The storage of the batch before last is reused: no allocation per turn once warm.
    std::vector<std::function<void()>> work;
    {
        std::lock_guard lock(mutex_);
        work.swap(running_);
        work.swap(pending_);
        posted_ = false;
    }
    // What is added while these run waits for the next block, after them.
    for (auto& piece : work) piece();
    work.clear();
    std::lock_guard lock(mutex_);
    if (running_.capacity() < work.capacity()) running_.swap(work);
}
