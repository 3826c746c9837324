#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Object.h"

namespace pf {

class RunLoop;

/// A thread with a name, a priority and its own run loop. Threads the runtime
/// did not start (the main thread, pool threads) get a Thread object the first
/// time they ask for theirs.
class Thread : public Object, public std::enable_shared_from_this<Thread> {
public:
    /// A thread that will run `body` once started.
    static std::shared_ptr<Thread> create(std::function<void()> body);
    /// Creates and starts a thread.
    static std::shared_ptr<Thread> detachNewThread(std::function<void()> body);
    static std::shared_ptr<Thread> current();
    static std::shared_ptr<Thread> mainThread();
    static bool isMainThread();

    ~Thread() override;

    bool isMain() const;
    std::string name() const;
    void setName(const std::string& name);
    /// 0.0 (lowest) to 1.0 (highest), 0.5 by default. Recorded exactly and
    /// applied to the system thread as far as the system lets it.
    double threadPriority() const;
    void setThreadPriority(double priority);

    /// Starts the thread; a second start is a programming error.
    void start();
    /// Asks the thread to finish: sets isCancelled for the body to check.
    void cancel();
    bool isCancelled() const;
    bool isExecuting() const;
    bool isFinished() const;

    /// The thread's run loop (usable before the thread starts; its work waits for it).
    RunLoop& runLoop() const;

    /// Performs `block` on this thread's run loop in the common modes (or the
    /// given ones). Waiting from the thread itself runs the block at once.
    void perform(std::function<void()> block, bool waitUntilDone);
    void perform(std::function<void()> block, bool waitUntilDone, const std::vector<std::string>& modes);
    /// The same for the main thread.
    static void performOnMainThread(std::function<void()> block, bool waitUntilDone);
    static void performOnMainThread(std::function<void()> block, bool waitUntilDone,
                                    const std::vector<std::string>& modes);

    std::string description() const override;

    struct Private;
    struct Impl;
    Thread(const Private&, std::unique_ptr<Impl> impl);

private:
    static std::shared_ptr<Thread>& currentSlot();
    void runBody();
    void applyPriority();

    std::unique_ptr<Impl> impl_;
};

}  // namespace pf
