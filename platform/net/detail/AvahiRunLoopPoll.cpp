#include "platform/net/detail/AvahiRunLoopPoll.h"

#include <avahi-common/watch.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/RunLoopSource.h"

struct AvahiWatch {
    pf::detail::AvahiRunLoopPoll::State* owner;
    std::uint64_t id;
    int fd;
    AvahiWatchEvent events;
    AvahiWatchCallback callback;
    void* userdata;
    // What poll(2) reported, waiting for the main thread (guarded by the owner's mutex).
    int ready = 0;
    // What the callback under way was told (main thread).
    AvahiWatchEvent happened = static_cast<AvahiWatchEvent>(0);
    bool dead = false;
};

struct AvahiTimeout {
    pf::detail::AvahiRunLoopPoll::State* owner;
    std::uint64_t id;
    bool enabled;
    timeval when;
    AvahiTimeoutCallback callback;
    void* userdata;
    bool dead = false;
};

namespace pf::detail {

namespace {

std::int64_t nowMicroseconds() {
    timeval tv;
    ::gettimeofday(&tv, nullptr);
    return static_cast<std::int64_t>(tv.tv_sec) * 1000000 + tv.tv_usec;
}

std::int64_t microseconds(const timeval& tv) {
    return static_cast<std::int64_t>(tv.tv_sec) * 1000000 + tv.tv_usec;
}

}  // namespace

struct AvahiRunLoopPoll::State {
    AvahiPoll api{};
    int wakeFd = -1;
    std::shared_ptr<RunLoopSource> source;
    std::thread thread;

    std::mutex mutex;
    std::condition_variable dispatched;
    bool quit = false;
    bool dispatchPending = false;  // the main thread has callbacks to run; the helper waits
    std::uint64_t nextId = 1;
    std::map<std::uint64_t, AvahiWatch*> watches;
    std::map<std::uint64_t, AvahiTimeout*> timeouts;

    // Main thread only.
    bool dispatching = false;
    std::vector<AvahiWatch*> deadWatches;
    std::vector<AvahiTimeout*> deadTimeouts;

    void wakeHelper() {
        const std::uint64_t one = 1;
        while (::write(wakeFd, &one, sizeof one) < 0 && errno == EINTR) {
        }
    }

    void run();
    void dispatch();
    void reap();
};

void AvahiRunLoopPoll::State::run() {
    std::vector<pollfd> fds;
    std::vector<std::uint64_t> ids;
    std::unique_lock lock(mutex);
    while (!quit) {
        if (dispatchPending) {
            dispatched.wait(lock, [this] { return !dispatchPending || quit; });
            continue;
        }
        fds.assign(1, pollfd{wakeFd, POLLIN, 0});
        ids.assign(1, 0);
        for (const auto& [id, w] : watches) {
            if (w->events == 0) continue;
            fds.push_back(pollfd{w->fd, static_cast<short>(w->events), 0});
            ids.push_back(id);
        }
        std::int64_t earliest = -1;
        for (const auto& [id, t] : timeouts)
            if (t->enabled && (earliest < 0 || microseconds(t->when) < earliest)) earliest = microseconds(t->when);
        int waitMs = -1;
        if (earliest >= 0) {
            const std::int64_t left = earliest - nowMicroseconds();
            waitMs = left <= 0 ? 0 : static_cast<int>(std::min<std::int64_t>((left + 999) / 1000, 60 * 60 * 1000));
        }
        lock.unlock();
        const int n = ::poll(fds.data(), fds.size(), waitMs);
        lock.lock();
        if (n < 0 && errno != EINTR) break;  // cannot happen with valid arguments
        if (fds[0].revents & POLLIN) {
            std::uint64_t count;
            (void)!::read(wakeFd, &count, sizeof count);
        }
        bool due = false;
        for (std::size_t i = 1; i < fds.size(); ++i) {
            if (fds[i].revents == 0) continue;
            auto it = watches.find(ids[i]);
            if (it == watches.end()) continue;  // freed meanwhile
            it->second->ready |= fds[i].revents;
            due = true;
        }
        const std::int64_t now = nowMicroseconds();
        for (const auto& [id, t] : timeouts) due = due || (t->enabled && microseconds(t->when) <= now);
        if (due) {
            dispatchPending = true;
            lock.unlock();
            source->signal();
            lock.lock();
        }
    }
}

// On the main thread: the callbacks of the descriptors that are ready and of
// the time-outs that are due, then the helper may poll again.
void AvahiRunLoopPoll::State::dispatch() {
    std::vector<std::pair<AvahiWatch*, int>> ready;
    std::vector<std::uint64_t> expired;
    {
        std::lock_guard lock(mutex);
        for (const auto& [id, w] : watches) {
            if (w->ready == 0) continue;
            ready.emplace_back(w, w->ready);
            w->ready = 0;
        }
        const std::int64_t now = nowMicroseconds();
        for (const auto& [id, t] : timeouts)
            if (t->enabled && microseconds(t->when) <= now) expired.push_back(id);
    }
    dispatching = true;
    for (auto [w, events] : ready) {
        if (w->dead) continue;
        // What the helper saw may be stale: the library can read a descriptor
        // itself meanwhile (it drains its netlink socket synchronously at
        // start), and its callbacks then block on an empty socket. Ask again.
        pollfd now{w->fd, static_cast<short>(w->events), 0};
        if (::poll(&now, 1, 0) <= 0 || now.revents == 0) continue;
        events = now.revents;
        w->happened = static_cast<AvahiWatchEvent>(events);
        w->callback(w, w->fd, w->happened, w->userdata);
        if (!w->dead) w->happened = static_cast<AvahiWatchEvent>(0);
    }
    for (std::uint64_t id : expired) {
        AvahiTimeout* t = nullptr;
        {
            std::lock_guard lock(mutex);
            auto it = timeouts.find(id);
            // Freed, disabled or moved by an earlier callback of this pass.
            if (it == timeouts.end() || !it->second->enabled || microseconds(it->second->when) > nowMicroseconds())
                continue;
            t = it->second;
            t->enabled = false;
        }
        t->callback(t, t->userdata);
    }
    dispatching = false;
    reap();
    {
        std::lock_guard lock(mutex);
        dispatchPending = false;
    }
    dispatched.notify_all();
}

void AvahiRunLoopPoll::State::reap() {
    for (auto* w : deadWatches) delete w;
    deadWatches.clear();
    for (auto* t : deadTimeouts) delete t;
    deadTimeouts.clear();
}

namespace {

using State = AvahiRunLoopPoll::State;

State* stateOf(const AvahiPoll* api) {
    return static_cast<State*>(api->userdata);
}

AvahiWatch* watchNew(const AvahiPoll* api, int fd, AvahiWatchEvent event, AvahiWatchCallback callback, void* userdata) {
    State* s = stateOf(api);
    auto* w = new AvahiWatch{s, 0, fd, event, callback, userdata};
    {
        std::lock_guard lock(s->mutex);
        w->id = s->nextId++;
        s->watches[w->id] = w;
    }
    s->wakeHelper();
    return w;
}

void watchUpdate(AvahiWatch* w, AvahiWatchEvent event) {
    {
        std::lock_guard lock(w->owner->mutex);
        w->events = event;
    }
    w->owner->wakeHelper();
}

AvahiWatchEvent watchGetEvents(AvahiWatch* w) {
    return w->happened;
}

void watchFree(AvahiWatch* w) {
    State* s = w->owner;
    {
        std::lock_guard lock(s->mutex);
        s->watches.erase(w->id);
    }
    w->dead = true;
    s->wakeHelper();
    if (s->dispatching) {
        s->deadWatches.push_back(w);
    } else {
        delete w;
    }
}

AvahiTimeout* timeoutNew(const AvahiPoll* api, const timeval* tv, AvahiTimeoutCallback callback, void* userdata) {
    State* s = stateOf(api);
    auto* t = new AvahiTimeout{s, 0, tv != nullptr, tv ? *tv : timeval{}, callback, userdata};
    {
        std::lock_guard lock(s->mutex);
        t->id = s->nextId++;
        s->timeouts[t->id] = t;
    }
    s->wakeHelper();
    return t;
}

void timeoutUpdate(AvahiTimeout* t, const timeval* tv) {
    {
        std::lock_guard lock(t->owner->mutex);
        t->enabled = tv != nullptr;
        if (tv) t->when = *tv;
    }
    t->owner->wakeHelper();
}

void timeoutFree(AvahiTimeout* t) {
    State* s = t->owner;
    {
        std::lock_guard lock(s->mutex);
        s->timeouts.erase(t->id);
    }
    t->dead = true;
    if (s->dispatching) {
        s->deadTimeouts.push_back(t);
    } else {
        delete t;
    }
}

}  // namespace

std::unique_ptr<AvahiRunLoopPoll> AvahiRunLoopPoll::create(ErrorPtr* error) {
    auto state = std::make_unique<State>();
    state->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (state->wakeFd < 0) {
        if (error) *error = Error::posix(errno);
        return nullptr;
    }
    state->api.userdata = state.get();
    state->api.watch_new = watchNew;
    state->api.watch_update = watchUpdate;
    state->api.watch_get_events = watchGetEvents;
    state->api.watch_free = watchFree;
    state->api.timeout_new = timeoutNew;
    state->api.timeout_update = timeoutUpdate;
    state->api.timeout_free = timeoutFree;
    State* raw = state.get();
    state->source = RunLoopSource::create([raw] { raw->dispatch(); });
    RunLoop::main().addSource(state->source, RunLoop::kCommonModes);
    state->thread = std::thread([raw] { raw->run(); });
    return std::make_unique<AvahiRunLoopPoll>(std::move(state));
}

AvahiRunLoopPoll::AvahiRunLoopPoll(std::unique_ptr<State> state) : state_(std::move(state)) {}

AvahiRunLoopPoll::~AvahiRunLoopPoll() {
    {
        std::lock_guard lock(state_->mutex);
        state_->quit = true;
    }
    state_->dispatched.notify_all();
    state_->wakeHelper();
    state_->thread.join();
    state_->source->invalidate();
    state_->reap();
    for (auto& [id, w] : state_->watches) delete w;
    for (auto& [id, t] : state_->timeouts) delete t;
    ::close(state_->wakeFd);
}

const AvahiPoll* AvahiRunLoopPoll::api() const {
    return &state_->api;
}

}  // namespace pf::detail
