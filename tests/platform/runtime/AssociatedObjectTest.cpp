/*
 * Checks how an Observable holds objects attached to it under string keys. The first test follows
 * a value through replacement, detachment and the owner's end, with weak pointers showing when the
 * last reference goes. The second races first attachments to a new owner from several threads. The
 * last has an attached object call back into its owner from its own destructor and expects to be
 * refused.
 */
#include <gtest/gtest.h>

#include <latch>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/KeyValueObservation.h"
#include "platform/foundation/Observable.h"

namespace {

class Thing : public pf::Observable {};

TEST(AssociatedObject, IsHeldUntilReplacedDetachedOrTheOwnerGoes) {
    auto owner = std::make_shared<Thing>();
    auto first = std::make_shared<pf::Object>();
    std::weak_ptr<pf::Object> watch = first;
    owner->setAssociatedObject("list", first);
    // With the local reference dropped, the owner is the one strong holder left, so watch expires
    // as soon as the owner lets go.
    first.reset();
    EXPECT_EQ(owner->associatedObject("list"), watch.lock());
    EXPECT_EQ(owner->associatedObject("other"), nullptr);

    auto second = std::make_shared<pf::Object>();
    owner->setAssociatedObject("list", second);
    EXPECT_TRUE(watch.expired()) << "a replaced value is released";
    EXPECT_EQ(owner->associatedObject("list"), second);

    owner->setAssociatedObject("list", nullptr);
    EXPECT_EQ(owner->associatedObject("list"), nullptr);

    std::weak_ptr<pf::Object> kept = second;
    owner->setAssociatedObject("again", second);
    // Dropped before the owner, so that the expiry below can come only from the owner's end.
    second.reset();
    owner.reset();
    EXPECT_TRUE(kept.expired()) << "released with the owner";
}

TEST(AssociatedObject, FirstAttachmentsFromSeveralThreadsAtOnceAllStay) {
    constexpr int kThreads = 4;
    // An owner has its first attachment only once, so each round makes a new owner to race on.
    for (int round = 0; round < 40; ++round) {
        auto owner = std::make_shared<Thing>();
        std::vector<pf::ObjectPtr> values;
        for (int i = 0; i < kThreads; ++i) values.push_back(std::make_shared<pf::Object>());
        // Holds each thread back until all four have arrived, so that the calls overlap.
        std::latch start(kThreads);
        std::vector<std::thread> threads;
        for (int i = 0; i < kThreads; ++i) {
            threads.emplace_back([&, i] {
                start.arrive_and_wait();
                owner->setAssociatedObject("k" + std::to_string(i), values[static_cast<std::size_t>(i)]);
            });
        }
        for (auto& t : threads) t.join();
        for (int i = 0; i < kThreads; ++i)
            EXPECT_EQ(owner->associatedObject("k" + std::to_string(i)), values[static_cast<std::size_t>(i)]);
    }
}

// An associated object that, as its owner goes, tries to observe the owner
// is refused, whether or not the owner had been observed before; nothing is
// left registered (LeakSanitizer checks that nothing is left allocated).
TEST(AssociatedObject, ObservingTheOwnerAsItGoesIsRefused) {
    struct Quiet : pf::KeyValueObserver {
        void observeValueForKeyPath(const std::string&, pf::Observable*, const pf::Dictionary&, void*) override {}
    };
    struct Watcher : pf::Object {
        // A raw pointer, since a shared one would form a cycle with the association and the owner
        // would never be destroyed.
        pf::Observable* owner = nullptr;
        std::shared_ptr<Quiet> observer = std::make_shared<Quiet>();
        bool* added = nullptr;
        bool* tokenMade = nullptr;
        // Runs while the owner is being torn down. The results go out through pointers because the
        // watcher is gone when the test checks them.
        ~Watcher() override {
            *added = owner->addObserver(observer, "name");
            *tokenMade = owner->observe("name", 0, [](pf::Observable*, const pf::Dictionary&) {}) != nullptr;
        }
    };
    for (const bool observedBefore : {false, true}) {
        SCOPED_TRACE(observedBefore);
        // Starts true, so a destructor that never ran would fail the checks below.
        bool added = true;
        bool tokenMade = true;
        auto early = std::make_shared<Quiet>();
        {
            // Declared before watcher, so the local watcher reference goes first and the owner
            // then drops the last one.
            auto owner = std::make_shared<Thing>();
            if (observedBefore) {
                ASSERT_TRUE(owner->addObserver(early, "name"));
            }
            auto watcher = std::make_shared<Watcher>();
            watcher->owner = owner.get();
            watcher->added = &added;
            watcher->tokenMade = &tokenMade;
            owner->setAssociatedObject("watcher", watcher);
        }
        EXPECT_FALSE(added);
        EXPECT_FALSE(tokenMade);
    }
}

}  // namespace
