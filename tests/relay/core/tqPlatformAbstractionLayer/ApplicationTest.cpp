#include "relay/core/tqPlatformAbstractionLayer/Application.h"

#include "relay/core/tqPlatformAbstractionLayer/DeleteLaterEvent.h"
#include "relay/core/tqPlatformAbstractionLayer/Event.h"
#include "relay/core/tqPlatformAbstractionLayer/EventLoop.h"
#include "relay/core/tqPlatformAbstractionLayer/IOChannelSource.h"
#include "relay/core/tqPlatformAbstractionLayer/Object.h"
#include "relay/core/tqPlatformAbstractionLayer/Thread.h"
#include "relay/support/KespTestSupport.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using Kesp::Application;
using Kesp::Event;
using Kesp::Object;
using Kesp::Thread;
using kesptest::eventually;

namespace {

constexpr uint32_t kRecordType = 3;

// Records each delivered event (its user data as a number) and the thread it ran on.
class Recorder : public Object {
public:
    explicit Recorder(std::atomic<bool>* deleted = nullptr, Thread** deletedOn = nullptr)
        : deleted_(deleted), deletedOn_(deletedOn) {}
    ~Recorder() override {
        if (deletedOn_ != nullptr) *deletedOn_ = Application::CurrentThread();
        if (deleted_ != nullptr) deleted_->store(true);
    }
    void event(Event* e) override {
        if (e->type() == kRecordType) {
            std::lock_guard<std::mutex> lock(mutex_);
            values_.push_back(reinterpret_cast<intptr_t>(e->userData()));
            threads_.push_back(Application::CurrentThread());
            return;
        }
        Object::event(e);
    }
    std::vector<intptr_t> values() {
        std::lock_guard<std::mutex> lock(mutex_);
        return values_;
    }
    std::vector<Thread*> threads() {
        std::lock_guard<std::mutex> lock(mutex_);
        return threads_;
    }

private:
    std::atomic<bool>* deleted_;
    Thread** deletedOn_;
    std::mutex mutex_;
    std::vector<intptr_t> values_;
    std::vector<Thread*> threads_;
};

Event* record(intptr_t value) {
    return new Event(kRecordType, reinterpret_cast<void*>(value));
}

// A library thread that runs a function on itself before its loop.
class Worker : public Thread {
public:
    explicit Worker(std::function<void()> body = {}) : body_(std::move(body)) { setJoinable(true); }
    void run() override {
        if (body_) body_();
        exec();
    }

private:
    std::function<void()> body_;
};

void finish(Thread* t) {
    t->stop();
    t->join();
    delete t;
}

class ApplicationTest : public ::testing::Test {
protected:
    Application app_{0, nullptr};
};

}  // namespace

TEST_F(ApplicationTest, CrossThreadPostWakesALongPoll) {
    Worker* worker = new Worker();
    ASSERT_TRUE(worker->start());
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // A watched, silent descriptor: the worker's poll has no time limit.
    auto* channel = new Kesp::IOChannelSource(
        fds[0], POLLIN, [](Kesp::IOChannelSource*, uint16_t, void*) { return true; }, nullptr);
    channel->ref();
    worker->eventLoop()->attachEventSource(channel);
    Recorder* r = new Recorder();
    r->moveToThread(worker);
    kesptest::Latch idle;
    // Let the worker settle into its blocking poll before posting.
    ASSERT_TRUE(eventually([&] { return worker->runState() == Thread::RUNNING; }));
    Application::PostEvent(r, record(7));
    ASSERT_TRUE(eventually([&] { return r->values().size() == 1; }));
    EXPECT_EQ(r->threads()[0], worker);
    worker->eventLoop()->detachEventSource(channel);
    channel->deref();
    r->destroy();  // deleted on the worker
    ASSERT_TRUE(eventually([&] { return worker->objectCount() == 0; }));
    finish(worker);
    close(fds[0]);
    close(fds[1]);
}

TEST_F(ApplicationTest, EventsFromTwoProducersArriveOnceEachInPostingOrder) {
    Worker* worker = new Worker();
    ASSERT_TRUE(worker->start());
    Recorder* r = new Recorder();
    r->moveToThread(worker);
    constexpr int kPerProducer = 500;
    auto produce = [&](intptr_t producer) {
        for (intptr_t i = 0; i < kPerProducer; ++i) Application::PostEvent(r, record(producer * 100000 + i));
    };
    std::thread a(produce, 1), b(produce, 2);
    a.join();
    b.join();
    ASSERT_TRUE(eventually([&] { return r->values().size() == 2 * kPerProducer; }));
    intptr_t next[3] = {0, 0, 0};
    for (intptr_t v : r->values()) {
        const intptr_t producer = v / 100000, seq = v % 100000;
        ASSERT_EQ(seq, next[producer]) << "producer " << producer;
        ++next[producer];
    }
    for (Thread* t : r->threads()) ASSERT_EQ(t, worker);
    r->destroy();
    ASSERT_TRUE(eventually([&] { return worker->objectCount() == 0; }));
    finish(worker);
}

TEST_F(ApplicationTest, LastDerefOnAnotherThreadDeletesOnTheOwnerThread) {
    Worker* worker = new Worker();
    ASSERT_TRUE(worker->start());
    std::atomic<bool> deleted{false};
    Thread* deletedOn = nullptr;
    Recorder* r = new Recorder(&deleted, &deletedOn);
    r->ref();
    r->moveToThread(worker);
    std::thread other([&] { EXPECT_TRUE(r->deref()); });  // an unregistered thread drops the last reference
    other.join();
    ASSERT_TRUE(eventually([&] { return deleted.load(); }));
    EXPECT_EQ(deletedOn, worker);
    finish(worker);
}

TEST_F(ApplicationTest, DerefAboveZeroKeepsTheObject) {
    std::atomic<bool> deleted{false};
    Recorder* r = new Recorder(&deleted);
    r->ref();
    r->ref();
    EXPECT_FALSE(r->deref());
    Application::ProcessEvents(false);
    EXPECT_FALSE(deleted.load());
    EXPECT_TRUE(r->deref());
    EXPECT_FALSE(deleted.load());  // deferred to the owner's loop
    Application::ProcessEvents(false);
    EXPECT_TRUE(deleted.load());
}

TEST_F(ApplicationTest, MoveToThreadDeliversQueuedEventsHereFirst) {
    Worker* worker = new Worker();
    ASSERT_TRUE(worker->start());
    Recorder* r = new Recorder();  // bound to the main application thread
    Application::PostEvent(r, record(1));
    Application::PostEvent(r, record(2));
    r->moveToThread(worker);
    EXPECT_EQ(r->values(), (std::vector<intptr_t>{1, 2}));
    EXPECT_EQ(r->thread(), worker);
    Application::PostEvent(r, record(3));
    ASSERT_TRUE(eventually([&] { return r->values().size() == 3; }));
    const auto threads = r->threads();
    EXPECT_EQ(threads[0], Application::MainApplicationThread());
    EXPECT_EQ(threads[1], Application::MainApplicationThread());
    EXPECT_EQ(threads[2], worker);
    r->destroy();
    ASSERT_TRUE(eventually([&] { return worker->objectCount() == 0; }));
    finish(worker);
}

TEST_F(ApplicationTest, ObjectsLeftOnAFinishedThreadMoveToTheMainThreadWithOneWarningEach) {
    kesptest::CapturingHandler log;
    std::vector<Recorder*> made;
    Thread* worker = new Worker([&] {
        made.push_back(new Recorder());
        made.push_back(new Recorder());
        Thread::CurrentThread()->stop();
    });
    ASSERT_TRUE(worker->start());
    worker->join();
    EXPECT_EQ(log.count("Thread deleted with objects still attached to it! : (2) =>"), 2u);
    ASSERT_EQ(made.size(), 2u);
    for (Recorder* r : made) {
        EXPECT_EQ(r->thread(), Application::MainApplicationThread());
        Application::PostEvent(r, record(5));
    }
    Application::ProcessEvents(false);
    for (Recorder* r : made) {
        EXPECT_EQ(r->values(), (std::vector<intptr_t>{5}));
        delete r;
    }
    delete worker;
}

TEST_F(ApplicationTest, AnOrphanWhoseDeletionIsQueuedIsDeletedOnceAndNotMoved) {
    kesptest::CapturingHandler log;
    std::atomic<bool> deleted{false};
    Thread* deletedOn = nullptr;
    Recorder* keeper = nullptr;
    // Its body never runs the loop, so the queued events are the hand-over's.
    struct BodyOnly : Thread {
        explicit BodyOnly(std::function<void()> f) : body(std::move(f)) { setJoinable(true); }
        void run() override { body(); }
        std::function<void()> body;
    };
    Thread* worker = new BodyOnly([&] {
        Recorder* doomed = new Recorder(&deleted, &deletedOn);
        Application::PostEvent(doomed, record(7));
        doomed->destroy();  // queued, never run by this thread's loop
        Application::PostEvent(doomed, record(8));
        keeper = new Recorder();
        Application::PostEvent(keeper, record(9));
    });
    ASSERT_TRUE(worker->start());
    worker->join();
    EXPECT_TRUE(deleted.load());
    EXPECT_EQ(deletedOn, worker);  // deleted while the orphans were handed over
    ASSERT_NE(keeper, nullptr);
    EXPECT_EQ(keeper->values(), (std::vector<intptr_t>{9}));
    EXPECT_EQ(keeper->threads(), (std::vector<Thread*>{worker}));
    EXPECT_EQ(keeper->thread(), Application::MainApplicationThread());
    EXPECT_EQ(Application::MainApplicationThread()->objectCount(), 1u);
    delete keeper;
    delete worker;
}

// A library thread whose body runs no loop: what is queued is left for the hand-over.
struct HandOverOnly : Thread {
    explicit HandOverOnly(std::function<void()> f) : body(std::move(f)) { setJoinable(true); }
    void run() override { body(); }
    std::function<void()> body;
};

// Deletes its child with itself.
class Parent : public Recorder {
public:
    Parent(std::atomic<bool>* deleted, std::atomic<bool>* childDeleted)
        : Recorder(deleted), child_(new Recorder(childDeleted)) {}
    ~Parent() override { delete child_; }

private:
    Recorder* child_;
};

// Makes a new object on its own thread when told to.
class Spawner : public Recorder {
public:
    void event(Event* e) override {
        if (e->type() == kRecordType) spawned = new Recorder();
        Recorder::event(e);
    }
    Recorder* spawned = nullptr;
};

TEST_F(ApplicationTest, AParentWhoseQueuedDeletionDeletesItsOrphanedChildLeavesTheChildAlone) {
    kesptest::CapturingHandler log;
    std::atomic<bool> parentDeleted{false};
    std::atomic<bool> childDeleted{false};
    const size_t mainObjects = Application::MainApplicationThread()->objectCount();
    Thread* worker = new HandOverOnly([&] {
        Parent* parent = new Parent(&parentDeleted, &childDeleted);
        parent->destroy();  // queued: runs while the orphans are handed over
    });
    ASSERT_TRUE(worker->start());
    worker->join();
    EXPECT_TRUE(parentDeleted.load());
    EXPECT_TRUE(childDeleted.load());
    // Only the parent was handed over; the child went with it and was not touched again.
    EXPECT_EQ(log.count("Thread deleted with objects still attached to it! : (2) =>"), 1u);
    EXPECT_EQ(Application::MainApplicationThread()->objectCount(), mainObjects);
    EXPECT_EQ(worker->objectCount(), 0u);
    delete worker;
}

TEST_F(ApplicationTest, AnObjectMadeWhileTheOrphansAreHandedOverIsHandedOverToo) {
    kesptest::CapturingHandler log;
    Spawner* spawner = nullptr;
    Thread* worker = new HandOverOnly([&] {
        spawner = new Spawner();
        Application::PostEvent(spawner, record(4));  // delivered by the hand-over
    });
    ASSERT_TRUE(worker->start());
    worker->join();
    ASSERT_NE(spawner, nullptr);
    ASSERT_NE(spawner->spawned, nullptr);
    Thread* main = Application::MainApplicationThread();
    EXPECT_EQ(spawner->thread(), main);
    EXPECT_EQ(spawner->spawned->thread(), main);
    EXPECT_EQ(worker->objectCount(), 0u);
    // It lives on the main thread like any other object.
    Application::PostEvent(spawner->spawned, record(6));
    Application::ProcessEvents(false);
    EXPECT_EQ(spawner->spawned->values(), (std::vector<intptr_t>{6}));
    delete spawner->spawned;
    delete spawner;
    delete worker;
}

TEST_F(ApplicationTest, ObjectOnAnUnregisteredThreadHasNoThread) {
    kesptest::CapturingHandler log;
    std::thread outsider([&] {
        std::atomic<bool> deleted{false};
        Recorder* r = new Recorder(&deleted);
        EXPECT_EQ(r->thread(), nullptr);
        Application::PostEvent(r, record(1));
        EXPECT_EQ(log.count("Impossible to post event to an object without a thread affinity !"), 1u);
        r->destroy();  // deleted at once
        EXPECT_TRUE(deleted.load());
        Application::ProcessEvents(true);
        EXPECT_EQ(log.count("Trying to process events from an unregistered thread !"), 1u);
    });
    outsider.join();
}

TEST_F(ApplicationTest, ExternalThreadsRegisterAndUnregister) {
    std::thread outsider([&] {
        EXPECT_FALSE(Application::isExternalThreadAlreadyRegistered());
        Application::RegisterExternalThread();
        EXPECT_TRUE(Application::isExternalThreadAlreadyRegistered());
        Thread* me = Application::CurrentThread();
        ASSERT_NE(me, nullptr);
        EXPECT_TRUE(me->isCurrentThread());
        Recorder* r = new Recorder();
        EXPECT_EQ(r->thread(), me);
        Application::PostEvent(r, record(9));
        Application::ProcessEvents(false);  // one non-blocking iteration delivers it
        EXPECT_EQ(r->values(), (std::vector<intptr_t>{9}));
        Application::UnregisterExternalThread();  // r moves to the main thread
        EXPECT_FALSE(Application::isExternalThreadAlreadyRegistered());
        EXPECT_EQ(r->thread(), Application::MainApplicationThread());
        Application::PostEvent(r, new Kesp::DeleteLaterEvent());
    });
    outsider.join();
    Application::ProcessEvents(false);
    EXPECT_EQ(Application::MainApplicationThread()->objectCount(), 0u);
}

TEST_F(ApplicationTest, LibraryThreadsCountAsRegistered) {
    std::atomic<int> seen{-1};
    Thread* worker = new Worker([&] {
        seen = Application::isExternalThreadAlreadyRegistered() ? 1 : 0;
        Thread::CurrentThread()->stop();
    });
    ASSERT_TRUE(worker->start());
    worker->join();
    EXPECT_EQ(seen.load(), 1);
    delete worker;
}

TEST_F(ApplicationTest, StopBeforeTheLoopRunsIsNotLost) {
    Thread* worker = new Worker();
    ASSERT_TRUE(worker->start());
    worker->stop();  // may well come before the worker reaches exec()
    worker->join();
    EXPECT_EQ(worker->runState(), Thread::FINISHED_RUNNING);
    delete worker;
}

TEST_F(ApplicationTest, QuitEndsExecFromAnotherThread) {
    // The quitter waits until exec() is seen running the main loop, then
    // quits; exec() must return then, and not before.
    Recorder* r = new Recorder();
    std::atomic<bool> quitCalled{false};
    std::thread quitter([&] {
        Application::PostEvent(r, record(1));
        ASSERT_TRUE(eventually([&] { return r->values().size() == 1; }, std::chrono::seconds(20)));
        quitCalled = true;
        Application::Quit();
    });
    app_.exec();
    EXPECT_TRUE(quitCalled.load());
    quitter.join();
    EXPECT_EQ(r->threads(), (std::vector<Thread*>{Application::MainApplicationThread()}));
    delete r;
}

TEST_F(ApplicationTest, GarbageThreadsAreReapedAtTheNextCall) {
    struct Tracked : Worker {
        explicit Tracked(std::atomic<int>* d) : dead(d) {}
        ~Tracked() override { ++*dead; }
        std::atomic<int>* dead;
    };
    static std::atomic<int> dead{0};  // the second one is reaped when the fixture's application ends
    auto* first = new Tracked(&dead);
    auto* second = new Tracked(&dead);
    ASSERT_TRUE(first->start());
    ASSERT_TRUE(second->start());
    Application::AddToThreadGarbageCollector(first);
    EXPECT_EQ(dead.load(), 0);
    Application::AddToThreadGarbageCollector(second);
    EXPECT_EQ(dead.load(), 1);
}

TEST(ApplicationLifetime, GarbageIsReapedWhenTheApplicationEnds) {
    std::atomic<bool> deleted{false};
    struct Tracked : Thread {
        explicit Tracked(std::atomic<bool>* d) : dead(d) { setJoinable(true); }
        ~Tracked() override { *dead = true; }
        std::atomic<bool>* dead;
    };
    {
        Application app(2, std::vector<const char*>{"prog", "--flag"}.data());
        EXPECT_EQ(Application::Arguments(), (std::vector<std::string>{"prog", "--flag"}));
        auto* t = new Tracked(&deleted);
        ASSERT_TRUE(t->start());
        Application::AddToThreadGarbageCollector(t);
        EXPECT_FALSE(deleted.load());
    }
    EXPECT_TRUE(deleted.load());
    EXPECT_EQ(Application::CurrentThread(), nullptr);
    kesptest::CapturingHandler log;
    EXPECT_EQ(Application::MainApplicationThread(), nullptr);
    EXPECT_EQ(log.count("The Application was not instantiated !"), 1u);
}

TEST(ApplicationDeathTest, SecondApplicationIsFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto twice = [] {
        kesptest::stdoutToStderr();
        Application first(0, nullptr);
        Application second(0, nullptr);
    };
    EXPECT_EXIT(twice(), kesptest::exitedWithFailure,
                "FATAL ERROR _Instance == R_NULL File: .*Application\\.cpp line [0-9]+");
}

TEST(ApplicationDeathTest, RegisteringAnExternalThreadTwiceIsFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto twice = [] {
        kesptest::stdoutToStderr();
        Application app(0, nullptr);
        std::thread t([] {
            Application::RegisterExternalThread();
            Application::RegisterExternalThread();
        });
        t.join();
    };
    EXPECT_EXIT(twice(), kesptest::exitedWithFailure, "FATAL ERROR CurrentThread\\(\\) == R_NULL File: .*");
}

TEST(ApplicationDeathTest, DeletingAReferencedObjectIsFatal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto bad = [] {
        kesptest::stdoutToStderr();
        Object* o = new Object();
        o->ref();
        delete o;
    };
    EXPECT_EXIT(bad(), kesptest::exitedWithFailure, "FATAL ERROR _refsCount == 0 File: .*Object\\.cpp line [0-9]+");
}
