// The main queue, until the run loop lands: tasks queue up and run when the
// main thread drains them.
#include <sys/syscall.h>
#include <unistd.h>

#include <condition_variable>
#include <deque>
#include <mutex>

#include "platform/store/internal/Executor.h"

namespace pf::store_internal {

namespace {

bool onMainThread() {
    return syscall(SYS_gettid) == getpid();
}

class MainExecutor final : public Executor {
public:
    void async(std::function<void()> task) override {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    void sync(const std::function<void()>& task) override { task(); }
    bool isCurrent() const override { return onMainThread(); }

private:
    std::mutex mutex_;
    std::deque<std::function<void()>> tasks_;
};

}  // namespace

std::shared_ptr<Executor> mainExecutor() {
    static auto executor = std::make_shared<MainExecutor>();
    return executor;
}

}  // namespace pf::store_internal
