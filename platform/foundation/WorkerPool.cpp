/*
 * Runs submitted tasks on detached threads that are started on demand and never stopped. submit()
 * queues a task by priority, then wakes an idle thread or starts one; each thread loops in
 * State::run, taking the oldest task of the highest non-empty priority. When a task reports
 * through the block hook that it is waiting, it no longer counts towards the target, so another
 * thread may take over. One mutex guards the queues and all counters, and it is released while a
 * task runs.
 */
#include "platform/foundation/WorkerPool.h"

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/foundation/Activity.h"

namespace pf {

namespace {

// Threads beyond the core count start only while others are blocked; the cap
// bounds a pile-up of blocked tasks.
constexpr int kMaxThreads = 64;
constexpr int kPriorities = 4;

thread_local bool tlsWorker = false;

}  // namespace

struct WorkerPool::State {
    std::mutex mutex;
    std::condition_variable cv;
    std::deque<std::function<void()>> queues[kPriorities];
    // Tasks in all queues together; it must change along with them, since run() trusts it to find
    // one.
    std::size_t queued = 0;
    int threads = 0;
    int idle = 0;
    // Threads whose task is inside a wait; they still count in threads.
    int blocked = 0;
    int target = 4;

    void startThreadLocked() {
        ++threads;
        std::thread([this] { run(); }).detach();
    }

    bool needsThreadLocked() const {
        // Idle threads are set against queued tasks because a woken thread counts as idle until it
        // runs. With one idle thread, a second quick submission makes queued 2 and starts another.
        return queued > static_cast<std::size_t>(idle) && threads - blocked < target && threads < kMaxThreads;
    }

    void run() {
        tlsWorker = true;
        pthread_setname_np(pthread_self(), "pf.worker");
        Activity::setThreadBlockHook(&blockHook);
        std::unique_lock lock(mutex);
        for (;;) {
            while (queued == 0) {
                ++idle;
                cv.wait(lock);
                --idle;
            }
            std::function<void()> task;
            for (auto& q : queues) {
                if (!q.empty()) {
                    task = std::move(q.front());
                    q.pop_front();
                    break;
                }
            }
            --queued;
            lock.unlock();
            Activity::adoptQueued();
            task();
            // Destroys the task's captures while the mutex is free, as their destructors may
            // submit work, and before the activity ends.
            task = nullptr;
            Activity::end();
            lock.lock();
        }
    }

    static void blockHook(bool isBlocked);
};

WorkerPool::WorkerPool() : state_(new State) {
    unsigned cores = std::thread::hardware_concurrency();
    // hardware_concurrency() may return 0 when unknown; the minimum of 4 covers that.
    state_->target = std::max(4, static_cast<int>(cores));
}

WorkerPool& WorkerPool::shared() {
    // Never destroyed: its threads run until the process ends.
    static auto* pool = new WorkerPool;
    return *pool;
}

void WorkerPool::State::blockHook(bool isBlocked) {
    State& s = *shared().state_;
    std::lock_guard lock(s.mutex);
    if (isBlocked) {
        ++s.blocked;
        if (s.needsThreadLocked()) s.startThreadLocked();
    } else {
        --s.blocked;
    }
}

void WorkerPool::submit(Priority priority, std::function<void()> task) {
    // Counted before the task becomes visible, so no worker can adopt it first.
    Activity::addQueued();
    State& s = *state_;
    std::unique_lock lock(s.mutex);
    s.queues[std::clamp<int>(priority, 0, kPriorities - 1)].push_back(std::move(task));
    ++s.queued;
    const bool wake = s.idle > 0;
    if (s.needsThreadLocked()) s.startThreadLocked();
    lock.unlock();
    // Woken after the unlock: a thread woken under the lock would only wait for it again.
    if (wake) s.cv.notify_one();
}

bool WorkerPool::isWorkerThread() {
    return tlsWorker;
}

}  // namespace pf
