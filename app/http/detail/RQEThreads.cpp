#include "app/http/detail/RQEThreads.h"

#include <mutex>
#include <thread>

#include "platform/foundation/Clock.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/RunLoopSource.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/Timer.h"

namespace rqe::detail {

namespace {

// The network thread runs below the default priority.
constexpr double kNetworkThreadPriority = 0.2;

class TimerHandle final : public RepeatingTimer {
public:
    explicit TimerHandle(std::shared_ptr<pf::Timer> timer) : timer_(std::move(timer)) {}
    ~TimerHandle() override { timer_->invalidate(); }
    void invalidate() override { timer_->invalidate(); }

private:
    std::shared_ptr<pf::Timer> timer_;
};

class LoopView final : public RequestLoop {
public:
    LoopView(pf::RunLoop& loop, std::string mode, bool keepAlive) : loop_(loop), mode_(std::move(mode)) {
        // A private mode with nothing scheduled would return at once; a port keeps it waiting.
        if (keepAlive) {
            port_ = pf::RunLoopSource::port();
            loop_.addSource(port_, mode_);
        }
    }
    ~LoopView() override {
        if (port_) port_->invalidate();
    }

    void perform(std::function<void()> task) override { loop_.perform(std::move(task), {mode_}); }
    pf::HTTPReadStream::EventTarget eventTarget() override {
        return [loop = &loop_, mode = mode_](std::function<void()> task) { loop->perform(std::move(task), {mode}); };
    }
    std::shared_ptr<RepeatingTimer> addRepeatingTimer(double interval, std::function<void()> fire) override {
        auto timer = pf::Timer::create(interval, true, [fire = std::move(fire)](pf::Timer&) { fire(); });
        loop_.addTimer(timer, mode_);
        return std::make_shared<TimerHandle>(timer);
    }
    void runOnce() override { loop_.runMode(mode_, pf::Date::distantFuture()); }
    bool isCurrent() const override { return loop_.isCurrent(); }

private:
    pf::RunLoop& loop_;
    std::string mode_;
    std::shared_ptr<pf::RunLoopSource> port_;
};

// Tells the delayed performs of the indicator apart from others on the main loop.
const char kIndicatorTarget = 0;

}  // namespace

bool isMainThread() {
    return pf::RunLoop::isMainThread();
}

void performOnMain(std::function<void()> task) {
    if (isMainThread()) {
        task();
        return;
    }
    pf::RunLoop::main().perform(std::move(task));
}

void performOnMainAfter(double delay, std::function<void()> task) {
    pf::RunLoop::main().after(delay, &kIndicatorTarget, std::move(task));
}

bool runMainLoopOnce(double limit) {
    auto& main = pf::RunLoop::main();
    if (pf::Clock::currentShared() == pf::Clock::real()) {
        return main.runMode(pf::RunLoop::kDefaultMode, pf::Date::now().dateByAddingTimeInterval(limit)) ==
               pf::RunLoop::RunResult::HandledSource;
    }
    // A manual clock's limit date would never come: look, and give other threads a moment.
    if (main.runReadyWork()) return true;
    std::this_thread::sleep_for(std::chrono::duration<double>(std::min(limit, 0.001)));
    return main.runReadyWork();
}

std::shared_ptr<RequestLoop> RequestLoop::network() {
    static std::once_flag once;
    static std::shared_ptr<RequestLoop> network;
    std::call_once(once, [] {
        auto thread = pf::Thread::create([] {
            auto& loop = pf::RunLoop::current();
            // Never runs dry, so it never returns early.
            loop.addSource(pf::RunLoopSource::port(), pf::RunLoop::kDefaultMode);
            for (;;) loop.runMode(pf::RunLoop::kDefaultMode, pf::Date::distantFuture());
        });
        thread->setName("RQEHTTPRequest network thread");
        thread->setThreadPriority(kNetworkThreadPriority);
        network = std::make_shared<LoopView>(thread->runLoop(), pf::RunLoop::kDefaultMode, false);
        thread->start();
        // Kept for the life of the process.
        static std::shared_ptr<pf::Thread> keep = thread;
    });
    return network;
}

std::shared_ptr<RequestLoop> RequestLoop::current(const std::string& mode) {
    return std::make_shared<LoopView>(pf::RunLoop::current(), mode, mode != pf::RunLoop::kDefaultMode);
}

}  // namespace rqe::detail
