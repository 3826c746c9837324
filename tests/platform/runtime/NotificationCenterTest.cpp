/*
 * Checks how a notification center matches posts to observers by name and sender, and how it
 * behaves when observers are removed, added or destroyed, even in the middle of a delivery. Most
 * tests build a private center, register Listener objects or blocks, post, and read call counts or
 * a shared log that shows order across listeners. The test of the default center removes its
 * observer at the end because that center outlives the test. The last test posts from three
 * threads while a fourth registers and removes observers.
 */
#include "platform/foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/runtime/RuntimeTestSupport.h"

namespace {

using pf::Notification;
using pf::NotificationCenter;

// Carries no state, because only its identity matters to the sender filter.
struct Sender : pf::Object {};

/// An observer with a selector-style handler.
class Listener : public pf::Object {
public:
    // Listeners given the same log write into one sequence, which makes the order between them
    // visible. Without a log only the public fields record calls.
    explicit Listener(std::string tag = {}, std::shared_ptr<pftest::Log<std::string>> log = nullptr)
        : tag_(std::move(tag)), log_(std::move(log)) {}

    // Keeps the latest notification, the count and the calling thread, and adds "tag:name" to the
    // log if there is one. The plain fields are unguarded, so tests read them after joining a
    // posting thread.
    void handle(const Notification& n) {
        last = n;
        ++calls;
        thread = std::this_thread::get_id();
        if (log_) log_->push(tag_ + ":" + n.name());
    }

    Notification last{""};
    int calls = 0;
    std::thread::id thread;

private:
    std::string tag_;
    std::shared_ptr<pftest::Log<std::string>> log_;
};

TEST(NotificationCenterTest, DeliversInRegistrationOrderToMatchingNames) {
    NotificationCenter center;
    auto log = std::make_shared<pftest::Log<std::string>>();
    auto a = std::make_shared<Listener>("a", log);
    auto b = std::make_shared<Listener>("b", log);
    auto c = std::make_shared<Listener>("c", log);
    center.addObserver(a, &Listener::handle, "X");
    center.addObserver(b, &Listener::handle);  // every name
    center.addObserver(c, &Listener::handle, "X");

    center.postNotificationName("X");
    center.postNotificationName("Y");
    // The post of "X" reaches all three in the order they were added, with b in the middle
    // although it has no name filter. "Y" reaches b alone.
    EXPECT_EQ(log->items(), (std::vector<std::string>{"a:X", "b:X", "c:X", "b:Y"}));
}

TEST(NotificationCenterTest, HandlerReceivesNameSenderAndUserInfo) {
    NotificationCenter center;
    auto listener = std::make_shared<Listener>();
    auto sender = std::make_shared<Sender>();
    center.addObserver(listener, &Listener::handle, "N");
    center.postNotificationName("N", sender, pf::Dictionary{{"key", "RA"}});
    ASSERT_EQ(listener->calls, 1);
    EXPECT_EQ(listener->last.name(), "N");
    EXPECT_EQ(listener->last.object(), sender);
    EXPECT_EQ(listener->last.userInfo()["key"], pf::Value("RA"));
}

TEST(NotificationCenterTest, SenderFilterMatchesOnlyThatSender) {
    auto s1 = std::make_shared<Sender>();
    auto s2 = std::make_shared<Sender>();
    struct Case {
        pf::ObjectPtr filter;
        pf::ObjectPtr posted;
        bool delivered;
    };
    // A null filter accepts a post with or without a sender. A filter of s1 rejects both another
    // sender and a post that names none.
    const Case cases[] = {
        {nullptr, nullptr, true}, {nullptr, s1, true}, {s1, s1, true}, {s1, s2, false}, {s1, nullptr, false},
    };
    for (const auto& c : cases) {
        // A fresh center for each case keeps the registrations of earlier cases out of the count.
        NotificationCenter center;
        auto listener = std::make_shared<Listener>();
        center.addObserver(listener, &Listener::handle, "N", c.filter);
        center.postNotificationName("N", c.posted);
        EXPECT_EQ(listener->calls == 1, c.delivered) << "filter " << (c.filter == s1 ? "s1" : "none") << " posted "
                                                     << (c.posted == s1   ? "s1"
                                                         : c.posted == s2 ? "s2"
                                                                          : "none");
    }
}

TEST(NotificationCenterTest, SenderFilterOfAGoneSenderMatchesNothing) {
    NotificationCenter center;
    auto listener = std::make_shared<Listener>();
    auto sender = std::make_shared<Sender>();
    center.addObserver(listener, &Listener::handle, "N", sender);
    // Drops the test's last reference to the sender. The registration must then match nothing,
    // rather than turn into one without a filter that would hear both posts below.
    sender.reset();
    center.postNotificationName("N");
    center.postNotificationName("N", std::make_shared<Sender>());
    EXPECT_EQ(listener->calls, 0);
}

TEST(NotificationCenterTest, RemovesAllOrByNameAndSender) {
    NotificationCenter center;
    auto s1 = std::make_shared<Sender>();
    auto s2 = std::make_shared<Sender>();
    auto log = std::make_shared<pftest::Log<std::string>>();
    auto l = std::make_shared<Listener>("l", log);
    auto other = std::make_shared<Listener>("o", log);
    center.addObserver(l, &Listener::handle, "A");
    center.addObserver(l, &Listener::handle, "B", s1);
    center.addObserver(l, &Listener::handle, "B", s2);
    center.addObserver(other, &Listener::handle, "A");

    // Takes away one of the two "B" registrations, so the post from s1 is silent and the one from
    // s2 logs "l:B". After "A" is removed for l, the post of "A" logs only "o:A".
    center.removeObserver(l, "B", s1.get());
    center.postNotificationName("B", s1);
    center.postNotificationName("B", s2);
    center.removeObserver(l, "A");
    center.postNotificationName("A");
    // Without a name this drops whatever l still has, here the "B" registration for s2, so the
    // next post adds nothing to the log.
    center.removeObserver(l);
    center.postNotificationName("B", s2);
    EXPECT_EQ(log->items(), (std::vector<std::string>{"l:B", "o:A"}));

    // Removing what is not registered does nothing.
    center.removeObserver(l);
    // The cast gives the null pointer an observer type to be passed as.
    center.removeObserver(static_cast<const Listener*>(nullptr));
    center.postNotificationName("A");
    // One call from the "A" posted before the log was checked and one from the post just above, so
    // the removals that matched nothing left this observer alone.
    EXPECT_EQ(other->calls, 2);
}

TEST(NotificationCenterTest, RemovalThroughAnyBasePointerNamesTheSameObserver) {
    NotificationCenter center;
    auto listener = std::make_shared<Listener>();
    center.addObserver(listener, &Listener::handle, "N");
    // The observer was registered as a Listener and is removed here as its base class, so the
    // center has to compare the object and not the pointer type.
    const pf::Object* asBase = listener.get();
    center.removeObserver(asBase);
    center.postNotificationName("N");
    EXPECT_EQ(listener->calls, 0);
}

TEST(NotificationCenterTest, ObserverRemovedDuringDeliveryIsNotCalled) {
    NotificationCenter center;
    auto victim = std::make_shared<Listener>();
    auto remover = std::make_shared<Listener>();
    // Registered first, so on the first post it runs before the victim and removes it while that
    // delivery is still under way. On the second post the removal finds nothing.
    center.addObserver(
        remover, [&](const Notification&) { center.removeObserver(victim); }, "N");
    center.addObserver(victim, &Listener::handle, "N");
    center.postNotificationName("N");
    center.postNotificationName("N");
    EXPECT_EQ(victim->calls, 0);
}

TEST(NotificationCenterTest, ObserverAddedDuringDeliveryWaitsForTheNextPost) {
    NotificationCenter center;
    auto late = std::make_shared<Listener>();
    auto adder = std::make_shared<Listener>();
    bool added = false;
    center.addObserver(
        adder,
        [&](const Notification&) {
            // exchange returns the previous flag, so the observer is added on the first delivery
            // alone. Without it the second post would register it again.
            if (!std::exchange(added, true)) center.addObserver(late, &Listener::handle, "N");
        },
        "N");
    center.postNotificationName("N");
    EXPECT_EQ(late->calls, 0);
    center.postNotificationName("N");
    EXPECT_EQ(late->calls, 1);
}

TEST(NotificationCenterTest, DeliversOnThePostingThread) {
    // The default center is shared, so two calls must give the same one.
    auto center = NotificationCenter::defaultCenter();
    EXPECT_EQ(center, NotificationCenter::defaultCenter());
    auto listener = std::make_shared<Listener>();
    center->addObserver(listener, &Listener::handle, "N");
    std::thread::id poster;
    std::thread worker([&] {
        poster = std::this_thread::get_id();
        center->postNotificationName("N");
    });
    // The join makes the worker's writes to poster and to the listener's fields visible here.
    worker.join();
    ASSERT_EQ(listener->calls, 1);
    EXPECT_EQ(listener->thread, poster);
    // Leaves nothing behind in the shared center for other tests that post "N".
    center->removeObserver(listener);
}

TEST(NotificationCenterTest, DestroyedObserversAreSkipped) {
    NotificationCenter center;
    // The blocks hold the counter by shared pointer, so it can be read after the observers are
    // gone.
    auto calls = std::make_shared<int>(0);
    auto target = std::make_shared<Listener>();
    center.addObserver(
        target, [calls](const Notification&) { ++*calls; }, "N");
    auto token = center.addObserverForName("N", nullptr, [calls](const Notification&) { ++*calls; });
    center.postNotificationName("N");
    EXPECT_EQ(*calls, 2);

    // Neither observer is removed explicitly. Letting go of the target and of the token has to be
    // enough to end both registrations, so the count stays at 2.
    target.reset();
    token.reset();
    center.postNotificationName("N");
    EXPECT_EQ(*calls, 2);
}

TEST(NotificationCenterTest, BlockObserverCanBeRemovedByItsToken) {
    NotificationCenter center;
    int calls = 0;
    auto token = center.addObserverForName("", nullptr, [&](const Notification&) { ++calls; });
    center.postNotificationName("any");
    // The token is still held here, so it is the explicit removal, not its destruction, that ends
    // the delivery.
    center.removeObserver(token);
    center.postNotificationName("any");
    EXPECT_EQ(calls, 1);
    // A null block is refused and gives back an empty token.
    EXPECT_FALSE(center.addObserverForName("N", nullptr, nullptr));
}

TEST(NotificationCenterTest, PostingAndRegisteringFromManyThreads) {
    NotificationCenter center;
    // Atomic because each post delivers on its own thread, so three threads may add at once.
    auto steady = std::make_shared<std::atomic<int>>(0);
    auto anchor = std::make_shared<Listener>();
    center.addObserver(
        anchor, [steady](const Notification&) { steady->fetch_add(1); }, "N");

    constexpr int kPosts = 1000;
    std::atomic<bool> done{false};
    std::thread churner([&] {
        while (!done.load()) {
            // Each round ends one registration by removal and the other by destruction of its
            // token, while posts are being delivered.
            auto passing = std::make_shared<Listener>();
            center.addObserver(
                passing, [](const Notification&) {}, "N");
            auto token = center.addObserverForName("N", nullptr, [](const Notification&) {});
            center.removeObserver(passing);
        }
    });
    std::vector<std::thread> posters;
    for (int i = 0; i < 3; ++i) {
        posters.emplace_back([&] {
            for (int n = 0; n < kPosts; ++n) center.postNotificationName("N");
        });
    }
    for (auto& t : posters) t.join();
    // Set only after the posters are done, so registrations churn for the whole run. It must come
    // before the join below, since the churner loops until it sees the flag.
    done.store(true);
    churner.join();
    // The steady observer must miss no post and hear none twice: 3 threads times 1000 posts make
    // 3000.
    EXPECT_EQ(steady->load(), 3 * kPosts);
}

}  // namespace
