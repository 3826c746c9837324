// The adapter that runs Avahi's watches and time-outs on the main run loop:
// every callback on the main thread, descriptors made ready by other threads,
// objects freed from inside their own callbacks.

#include <avahi-common/watch.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/time.h>
#include <unistd.h>

#include <thread>
#include <vector>

#include "platform/foundation/testing/MainLoop.h"
#include "platform/net/detail/AvahiRunLoopPoll.h"

namespace {

// Real events on real descriptors: generous bounds, which only a failure reaches.
constexpr double kBound = 30;

struct Pipe {
    int read = -1, write = -1;
    Pipe() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
            read = fds[0];
            write = fds[1];
        }
    }
    ~Pipe() {
        ::close(read);
        ::close(write);
    }
};

struct Seen {
    const AvahiPoll* api = nullptr;
    std::vector<std::thread::id> threads;
    std::vector<AvahiWatchEvent> events;
    int fired = 0;
    bool freeItself = false;
};

timeval inMilliseconds(int ms) {
    timeval tv;
    ::gettimeofday(&tv, nullptr);
    tv.tv_usec += ms * 1000;
    tv.tv_sec += tv.tv_usec / 1000000;
    tv.tv_usec %= 1000000;
    return tv;
}

void onReadable(AvahiWatch* w, int fd, AvahiWatchEvent event, void* userdata) {
    auto& seen = *static_cast<Seen*>(userdata);
    char byte;
    while (::read(fd, &byte, 1) == 1) {
    }
    seen.threads.push_back(std::this_thread::get_id());
    seen.events.push_back(seen.api->watch_get_events(w));
    EXPECT_EQ(event, seen.api->watch_get_events(w));
    ++seen.fired;
    if (seen.freeItself) seen.api->watch_free(w);
}

void onTimeout(AvahiTimeout* t, void* userdata) {
    auto& seen = *static_cast<Seen*>(userdata);
    seen.threads.push_back(std::this_thread::get_id());
    ++seen.fired;
    if (seen.freeItself) seen.api->timeout_free(t);
}

class AvahiRunLoopPollTest : public ::testing::Test {
protected:
    void SetUp() override {
        pf::ErrorPtr error;
        poll_ = pf::detail::AvahiRunLoopPoll::create(&error);
        ASSERT_TRUE(poll_) << (error ? error->description() : "");
        api_ = poll_->api();
    }
    std::unique_ptr<pf::detail::AvahiRunLoopPoll> poll_;
    const AvahiPoll* api_ = nullptr;
};

TEST_F(AvahiRunLoopPollTest, ADescriptorMadeReadableByAnotherThreadIsHandledOnTheMainThread) {
    Pipe pipe;
    Seen seen;
    seen.api = api_;
    AvahiWatch* w = api_->watch_new(api_, pipe.read, AVAHI_WATCH_IN, onReadable, &seen);
    for (int round = 1; round <= 3; ++round) {
        std::thread([&] { ASSERT_EQ(::write(pipe.write, "x", 1), 1); }).join();
        ASSERT_TRUE(pf::test::runUntil([&] { return seen.fired == round; }, kBound)) << round;
    }
    // Not watched for input: a write goes unnoticed until it is again.
    api_->watch_update(w, static_cast<AvahiWatchEvent>(0));
    ASSERT_EQ(::write(pipe.write, "y", 1), 1);
    pf::test::runUntilIdle();
    EXPECT_EQ(seen.fired, 3);
    api_->watch_update(w, AVAHI_WATCH_IN);
    ASSERT_TRUE(pf::test::runUntil([&] { return seen.fired == 4; }, kBound));

    for (auto id : seen.threads) EXPECT_EQ(id, std::this_thread::get_id());
    for (auto e : seen.events) EXPECT_EQ(e, AVAHI_WATCH_IN);
    api_->watch_free(w);
}

// Readiness the helper saw can be gone by the time the main thread runs the
// callback (the library reads some descriptors itself); a callback told the
// descriptor is readable would then block on it. Two watches on one pipe are
// seen ready by the same poll, and the first drains it.
void onReadableCountingEmpty(AvahiWatch*, int fd, AvahiWatchEvent, void* userdata) {
    auto& seen = *static_cast<Seen*>(userdata);
    char byte;
    if (::read(fd, &byte, 1) != 1) seen.events.push_back(static_cast<AvahiWatchEvent>(0));
    while (::read(fd, &byte, 1) == 1) {
    }
    ++seen.fired;
}

TEST_F(AvahiRunLoopPollTest, ACallbackIsNotToldOfReadinessThatAnEarlierCallbackConsumed) {
    Pipe pipe;
    Seen seen;
    AvahiWatch* first = api_->watch_new(api_, pipe.read, AVAHI_WATCH_IN, onReadableCountingEmpty, &seen);
    AvahiWatch* second = api_->watch_new(api_, pipe.read, AVAHI_WATCH_IN, onReadableCountingEmpty, &seen);
    for (int round = 1; round <= 3; ++round) {
        ASSERT_EQ(::write(pipe.write, "x", 1), 1);
        ASSERT_TRUE(pf::test::runUntil([&] { return seen.fired >= round; }, kBound)) << round;
        pf::test::runUntilIdle();
    }
    EXPECT_EQ(seen.fired, 3);
    EXPECT_TRUE(seen.events.empty()) << seen.events.size() << " callbacks found nothing to read";
    api_->watch_free(first);
    api_->watch_free(second);
}

TEST_F(AvahiRunLoopPollTest, TimeOutsFireOnceOnTheMainThreadAndCanBeMovedOrDisabled) {
    Seen seen;
    AvahiTimeout* later = api_->timeout_new(api_, nullptr, onTimeout, &seen);  // disabled
    const timeval soon = inMilliseconds(20);
    AvahiTimeout* t = api_->timeout_new(api_, &soon, onTimeout, &seen);
    ASSERT_TRUE(pf::test::runUntil([&] { return seen.fired == 1; }, kBound));
    // Fired: disabled until updated.
    pf::test::runUntilIdle();
    EXPECT_EQ(seen.fired, 1);
    const timeval again = inMilliseconds(20);
    api_->timeout_update(later, &again);
    api_->timeout_update(t, nullptr);
    ASSERT_TRUE(pf::test::runUntil([&] { return seen.fired == 2; }, kBound));
    for (auto id : seen.threads) EXPECT_EQ(id, std::this_thread::get_id());
    api_->timeout_free(t);
    api_->timeout_free(later);
}

TEST_F(AvahiRunLoopPollTest, WatchesAndTimeOutsMayFreeThemselvesInTheirCallbacks) {
    Pipe pipe;
    Seen watchSeen, timeoutSeen;
    watchSeen.api = timeoutSeen.api = api_;
    watchSeen.freeItself = timeoutSeen.freeItself = true;
    api_->watch_new(api_, pipe.read, AVAHI_WATCH_IN, onReadable, &watchSeen);
    const timeval now = inMilliseconds(0);
    api_->timeout_new(api_, &now, onTimeout, &timeoutSeen);
    ASSERT_EQ(::write(pipe.write, "x", 1), 1);
    ASSERT_TRUE(pf::test::runUntil([&] { return watchSeen.fired == 1 && timeoutSeen.fired == 1; }, kBound));
    ASSERT_EQ(::write(pipe.write, "x", 1), 1);
    pf::test::runUntilIdle();
    EXPECT_EQ(watchSeen.fired, 1);
    EXPECT_EQ(timeoutSeen.fired, 1);
}

}  // namespace
