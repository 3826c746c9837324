#include "relay/connect/autoconnect/SyncStartThread.h"
#include "relay/core/tqPlatformAbstractionLayer/Application.h"
#include "relay/core/tqPlatformAbstractionLayer/Event.h"
#include "relay/core/tqPlatformAbstractionLayer/ManualTimeSource.h"
#include "relay/core/tqPlatformAbstractionLayer/Object.h"
#include "relay/core/tqPlatformAbstractionLayer/TimeSource.h"
#include "relay/support/KespTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

struct Running : Kesp::SyncStartThread {
    Running() { setJoinable(true); }
};

/// Signals only when the test lets it.
struct Late : Kesp::SyncStartThread {
    explicit Late(kesptest::Latch& go) : go_(go) { setJoinable(true); }
    void run() override {
        go_.wait();
        signalStarted();
    }
    kesptest::Latch& go_;
};

}  // namespace

TEST(SyncStartThread, StartsAndRunsItsLoop) {
    Kesp::Application app(0, nullptr);
    Running t;
    ASSERT_TRUE(t.syncStart(1000));
    EXPECT_EQ(t.runState(), Kesp::Thread::RUNNING);
    std::atomic<bool> ran{false};
    struct Poke : Kesp::Object {
        std::atomic<bool>* ran;
        void event(Kesp::Event*) override { *ran = true; }
    } poke;
    poke.ran = &ran;
    poke.moveToThread(&t);
    Kesp::Application::PostEvent(&poke, new Kesp::Event(1000, nullptr));
    EXPECT_TRUE(kesptest::eventually([&] { return ran.load(); }));  // its loop serves events
    t.stop();
    t.join();
}

TEST(SyncStartThread, ASignalThatDoesNotComeInTimeGivesFalseAndLeavesTheThread) {
    Kesp::ManualTimeSource clock;
    Kesp::TimeSource::install(&clock);
    {
        Kesp::Application app(0, nullptr);
        kesptest::Latch go;
        Late t(go);
        std::thread hand([&] {
            // The starter waits on the test clock: move it past the bound.
            kesptest::eventually([&] { return t.runState() == Kesp::Thread::RUNNING; });
            clock.advanceMilliseconds(1001);
        });
        EXPECT_FALSE(t.syncStart(1000));
        hand.join();
        EXPECT_EQ(t.runState(), Kesp::Thread::RUNNING);  // not stopped by the starter
        go.open();
        t.join();
    }
    Kesp::TimeSource::install(nullptr);
}
