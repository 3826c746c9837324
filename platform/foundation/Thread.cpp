/*
 * Runs a body on a detached system thread and tracks its state, priority and run loop. create
 * makes the loop, start launches the thread, and runBody binds the loop, runs the body and winds
 * everything down in a fixed order. current finds the calling thread's object through a
 * thread-local slot, which runBody fills, or wraps a thread that was started elsewhere. The
 * perform functions hand blocks to the thread's run loop.
 */
#include "platform/foundation/Thread.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <thread>

#include "platform/foundation/Activity.h"
#include "platform/foundation/ProgrammingError.h"
#include "platform/foundation/RunLoop.h"

namespace pf {

// Key for the public constructor, which has to be public for make_shared. It is defined only here,
// so code that sees just the header can't create one and has to go through the factories.
struct Thread::Private {};

// The mutex guards name, priority, tid and started. The three flags are atomic so they can be read
// without it. loop and main are set before the Thread object exists and don't change afterwards.
struct Thread::Impl {
    std::function<void()> body;
    std::shared_ptr<RunLoop> loop;
    bool main = false;

    mutable std::mutex mutex;
    std::string name;
    double priority = 0.5;
    pid_t tid = 0;  // set while executing
    bool started = false;

    std::atomic<bool> cancelled{false};
    std::atomic<bool> executing{false};
    std::atomic<bool> finished{false};
};

namespace {

// The platform's 0..1 scale onto nice values. Only lowering is attempted:
// raising a thread above the normal level needs privileges the app lacks.
int niceFor(double priority) {
    // 0.5 and above stay at nice 0; below that the scale runs down to 19. A priority of 0.25 gives
    // 0.25 * 2 * 19 = 9.5, rounded to 10.
    if (priority >= 0.5) return 0;
    return static_cast<int>(std::lround((0.5 - priority) * 2 * 19));
}

}  // namespace

Thread::Thread(const Private&, std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Thread::~Thread() = default;

// One slot per system thread. It holds a strong reference, so the object lives at least until the
// thread ends or runBody clears the slot.
std::shared_ptr<Thread>& Thread::currentSlot() {
    thread_local std::shared_ptr<Thread> slot;
    return slot;
}

std::shared_ptr<Thread> Thread::create(std::function<void()> body) {
    auto impl = std::make_unique<Impl>();
    impl->body = std::move(body);
    // The loop is made before there is a thread to run it, so work can be queued ahead of start;
    // runBody binds it to the new thread.
    impl->loop = RunLoop::create(false);
    return std::make_shared<Thread>(Private{}, std::move(impl));
}

std::shared_ptr<Thread> Thread::detachNewThread(std::function<void()> body) {
    auto thread = create(std::move(body));
    thread->start();
    return thread;
}

std::shared_ptr<Thread> Thread::mainThread() {
    // Built once, on first use. The shared pointer is allocated and never freed, so it stays valid
    // even while other static objects are destroyed at exit.
    static auto* main = [] {
        auto impl = std::make_unique<Impl>();
        impl->loop = RunLoop::main().shared_from_this();
        impl->main = true;
        impl->name = "main";
        impl->started = true;
        impl->executing = true;
        return new std::shared_ptr<Thread>(std::make_shared<Thread>(Private{}, std::move(impl)));
    }();
    return *main;
}

std::shared_ptr<Thread> Thread::current() {
    if (RunLoop::isMainThread()) return mainThread();
    auto& slot = currentSlot();
    if (!slot) {
        // A thread the runtime did not start.
        auto impl = std::make_unique<Impl>();
        impl->loop = RunLoop::current().shared_from_this();
        impl->started = true;
        impl->executing = true;
        impl->tid = gettid();
        slot = std::make_shared<Thread>(Private{}, std::move(impl));
    }
    return slot;
}

bool Thread::isMainThread() {
    return RunLoop::isMainThread();
}

bool Thread::isMain() const {
    return impl_->main;
}

std::string Thread::name() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->name;
}

void Thread::setName(const std::string& name) {
    std::lock_guard lock(impl_->mutex);
    impl_->name = name;
}

double Thread::threadPriority() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->priority;
}

void Thread::setThreadPriority(double priority) {
    // clamp would let a NaN through, because its comparisons with NaN are false.
    if (std::isnan(priority)) return;
    {
        // This scope must end before applyPriority, which locks the same non-recursive mutex.
        std::lock_guard lock(impl_->mutex);
        impl_->priority = std::clamp(priority, 0.0, 1.0);
    }
    applyPriority();
}

void Thread::applyPriority() {
    pid_t tid;
    double priority;
    {
        std::lock_guard lock(impl_->mutex);
        tid = impl_->tid;
        priority = impl_->priority;
    }
    // With no tid the thread isn't running, and the recorded value waits until runBody calls this
    // again. The main thread's level is never touched.
    if (tid == 0 || impl_->main) return;
    // Best effort: a failure leaves the thread at its current level.
    (void)setpriority(PRIO_PROCESS, static_cast<id_t>(tid), niceFor(priority));
}

void Thread::start() {
    {
        std::lock_guard lock(impl_->mutex);
        // Test and set happen under one lock, so of two simultaneous calls only one finds started
        // false.
        if (impl_->started) programmingError("thread \"" + impl_->name + "\" started twice");
        impl_->started = true;
    }
    // Set before the thread is launched; set later, it could overwrite the false that a short
    // body's runBody has already stored.
    impl_->executing.store(true);
    // The body counts as busy from now until it returns (see Activity).
    Activity::addQueued();
    // The lambda's strong reference keeps the object alive while the detached thread runs, even if
    // the caller drops its own.
    std::thread([self = shared_from_this()] { self->runBody(); }).detach();
}

void Thread::runBody() {
    Activity::adoptQueued();
    currentSlot() = shared_from_this();
    impl_->loop->adoptCurrentThread();
    {
        std::lock_guard lock(impl_->mutex);
        impl_->tid = gettid();
        // The system keeps 15 characters of a thread name.
        if (!impl_->name.empty()) pthread_setname_np(pthread_self(), impl_->name.substr(0, 15).c_str());
    }
    // Applies a priority set before start, which couldn't take effect without a tid.
    applyPriority();
    if (impl_->body) impl_->body();
    // Releases whatever the body captured, on this thread and before isFinished turns true. It
    // also breaks a cycle if the body holds its own Thread.
    impl_->body = nullptr;
    {
        std::lock_guard lock(impl_->mutex);
        // The system may give the id to another thread after this one exits; 0 makes applyPriority
        // leave it alone.
        impl_->tid = 0;
    }
    // Work still queued for this thread can never run now.
    impl_->loop->threadExited();
    // Cleared before finished is set, so no reader sees both flags true. By then the loop has
    // already been told of the exit.
    impl_->executing.store(false);
    impl_->finished.store(true);
    Activity::end();
    currentSlot().reset();
}

// Only raises a flag. The body goes on until it checks isCancelled and returns, and start doesn't
// look at the flag.
void Thread::cancel() {
    impl_->cancelled.store(true);
}

bool Thread::isCancelled() const {
    return impl_->cancelled.load();
}

bool Thread::isExecuting() const {
    return impl_->executing.load();
}

bool Thread::isFinished() const {
    return impl_->finished.load();
}

RunLoop& Thread::runLoop() const {
    return *impl_->loop;
}

void Thread::perform(std::function<void()> block, bool waitUntilDone) {
    perform(std::move(block), waitUntilDone, {RunLoop::kCommonModes});
}

void Thread::perform(std::function<void()> block, bool waitUntilDone, const std::vector<std::string>& modes) {
    if (waitUntilDone) {
        impl_->loop->performAndWait(std::move(block), modes);
    } else {
        impl_->loop->perform(std::move(block), modes);
    }
}

void Thread::performOnMainThread(std::function<void()> block, bool waitUntilDone) {
    mainThread()->perform(std::move(block), waitUntilDone);
}

void Thread::performOnMainThread(std::function<void()> block, bool waitUntilDone,
                                 const std::vector<std::string>& modes) {
    mainThread()->perform(std::move(block), waitUntilDone, modes);
}

std::string Thread::description() const {
    std::string text = Object::description();
    text.pop_back();
    return text + "{name = " + (name().empty() ? "(null)" : name()) + (isMain() ? ", main" : "") + "}";
}

}  // namespace pf
