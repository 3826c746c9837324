/*
 * Puts operations into queues and checks which thread runs them, in what order, and what the queue
 * reports meanwhile. To read a queue at a known moment, the tests hold work back with gates,
 * suspension, a width of one, dependencies, or a FlagOperation that stays executing until finish()
 * is called. Blocks write to logs, counters and atomics that belong to the test, and the test
 * reads them after waiting for the operation or its queue. Main queue tests either step tasks by
 * hand through a recording executor or let the main run loop run them.
 */
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testing/MainLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/BlockOperation.h"
#include "platform/runtime/RuntimeTestSupport.h"
#include "platform/runtime/TestOperations.h"

namespace {

using pf::BlockOperation;
using pf::Operation;
using pf::OperationQueue;
using pftest::Counter;
using pftest::FlagOperation;
using pftest::Gate;
using pftest::Log;
using pftest::RecordingObserver;

// The tag is copied into the block but the log is captured by reference, so the log has to outlive
// the operation's run.
std::shared_ptr<BlockOperation> logging(Log<std::string>& log, std::string tag, long priority = 0) {
    auto op = BlockOperation::blockOperationWithBlock([&log, tag] { log.push(tag); });
    op->setQueuePriority(priority);
    return op;
}

// Records the main queue's tasks so a test runs them one step at a time.
class RecordingMainExecutor {
public:
    // The installed lambda keeps a raw this, so the object has to stay in place while installed.
    // The task list has no lock either: adding to the main queue, finishing its operations and
    // draining belong on one thread, as in the tests below.
    RecordingMainExecutor() {
        OperationQueue::setMainExecutor([this](std::function<void()> task) { tasks_.push_back(std::move(task)); });
    }
    // Uninstalls the lambda before tasks_ is destroyed, because the destructor body runs ahead of
    // the members' destruction. Otherwise a later addition to the main queue would push into a
    // dead vector. Tasks not drained by then are dropped with it.
    ~RecordingMainExecutor() { OperationQueue::setMainExecutor(nullptr); }
    std::size_t size() const { return tasks_.size(); }
    // Runs tasks in the order they were recorded, including those that a running task adds, and
    // returns how many ran. A result of 0 therefore means that the queue had handed over nothing.
    std::size_t drain() {
        std::size_t ran = 0;
        while (!tasks_.empty()) {
            // The task is moved out and erased before it is called, since running it can schedule
            // another operation and push into the same vector, which may reallocate.
            auto task = std::move(tasks_.front());
            tasks_.erase(tasks_.begin());
            task();
            ++ran;
        }
        return ran;
    }

private:
    std::vector<std::function<void()>> tasks_;
};

TEST(OperationQueueTest, ConcurrentOperationHoldsItsMainQueueSlotUntilFinished) {
    RecordingMainExecutor executor;
    auto main = OperationQueue::mainQueue();
    EXPECT_EQ(main->maxConcurrentOperationCount(), 1);
    auto concurrent = std::make_shared<FlagOperation>();
    bool nextRan = false;
    main->addOperation(concurrent);
    // The slot is already taken by the first operation, so this one waits inside the queue and no
    // second task is recorded. That is why the first drain returns 1 and not 2.
    main->addOperationWithBlock([&] { nextRan = true; });

    EXPECT_EQ(executor.drain(), 1u);  // the concurrent operation's start
    EXPECT_TRUE(concurrent->isExecuting());
    EXPECT_EQ(concurrent->startThread(), std::this_thread::get_id());
    EXPECT_EQ(executor.drain(), 0u);  // start returned, the slot stays taken
    EXPECT_FALSE(nextRan);
    // The count covers the executing operation as well as the waiting one, hence 2.
    EXPECT_EQ(main->operationCount(), 2u);

    // Finishing drops the count from 2 to 1 and frees the slot at once. The block's task is
    // recorded during this call, so the next drain finds exactly one.
    concurrent->finish();
    EXPECT_EQ(main->operationCount(), 1u);
    EXPECT_EQ(executor.drain(), 1u);
    EXPECT_TRUE(nextRan);
    EXPECT_EQ(main->operationCount(), 0u);
}

TEST(OperationQueueTest, ConcurrentOperationHoldsItsWorkerSlotUntilFinished) {
    auto queue = OperationQueue::create();
    queue->setMaxConcurrentOperationCount(1);
    auto concurrent = std::make_shared<FlagOperation>();
    std::atomic<bool> sawFinished{false};
    // Records from inside the second operation whether the first was already finished, which
    // proves the order without relying on timing.
    auto next = BlockOperation::blockOperationWithBlock([&] { sawFinished.store(concurrent->isFinished()); });
    queue->addOperation(concurrent);
    queue->addOperation(next);

    // The start happens on a worker thread, so its thread id and state may be read only after this
    // wait.
    ASSERT_TRUE(concurrent->started.wait());
    EXPECT_NE(concurrent->startThread(), std::this_thread::get_id());
    EXPECT_FALSE(next->isFinished());
    concurrent->finish();
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(next->isFinished());
    EXPECT_TRUE(sawFinished.load());
}

// An operation whose start only hands its work on is started by the thread
// that schedules it (here the adding one, then the one finishing the first),
// and still holds its slot until it finishes.
TEST(OperationQueueTest, AnOperationThatHandsItsWorkOnStartsOnTheSchedulingThread) {
    struct HandingOn : FlagOperation {
        bool startsOnSchedulingThread() const override { return true; }
    };
    auto queue = OperationQueue::create();
    queue->setMaxConcurrentOperationCount(1);
    auto first = std::make_shared<HandingOn>();
    auto second = std::make_shared<HandingOn>();
    queue->addOperation(first);
    queue->addOperation(second);
    // No wait is needed here: start has already run inside addOperation on this thread. The second
    // operation is held back by the width of one, not by a thread that has yet to get going.
    EXPECT_TRUE(first->isExecuting());
    EXPECT_EQ(first->startThread(), std::this_thread::get_id());
    EXPECT_FALSE(second->isExecuting());
    // A separate thread finishes the first operation, so the second is started there. Calling
    // finish() from the test thread would start it on this thread and the inequality below would
    // fail.
    std::thread([&] { first->finish(); }).join();
    ASSERT_TRUE(second->started.wait());
    EXPECT_NE(second->startThread(), std::this_thread::get_id());
    second->finish();
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(queue->operationCount(), 0u);
}

TEST(OperationQueueTest, WidthChangeOfARunningQueueTakesEffect) {
    auto queue = OperationQueue::create();
    queue->setMaxConcurrentOperationCount(1);
    Counter running;
    Gate release;
    std::vector<std::shared_ptr<Operation>> ops;
    for (int i = 0; i < 4; ++i) {
        // Each block reports in and then stays at the gate, so the counter shows how many
        // operations have got a slot, and none gives it back before the gate opens.
        ops.push_back(BlockOperation::blockOperationWithBlock([&] {
            running.add();
            release.wait();
        }));
        queue->addOperation(ops.back());
    }
    ASSERT_TRUE(running.waitFor(1));

    queue->setMaxConcurrentOperationCount(3);
    EXPECT_EQ(queue->maxConcurrentOperationCount(), 3);
    ASSERT_TRUE(running.waitFor(3));  // two more started beside the first, while it still runs
    EXPECT_EQ(queue->operationCount(), 4u);

    // The width has to drop to 0 before the gate opens, or the first slot to come free would let
    // the fourth operation start.
    queue->setMaxConcurrentOperationCount(0);  // the running ones go on, the fourth waits
    release.open();
    // With equal priorities the operations start in the order they were added, so the three
    // running ones are ops[0] to ops[2]. The count of 1 read right after these waits also requires
    // that an operation has left its queue by the time waitUntilFinished returns.
    for (int i = 0; i < 3; ++i) ops[i]->waitUntilFinished();
    EXPECT_FALSE(ops[3]->isExecuting() || ops[3]->isFinished());
    EXPECT_EQ(queue->operationCount(), 1u);

    // Restoring the default width lets the fourth operation go. While the width is 0, the wait on
    // the next line would not return.
    queue->setMaxConcurrentOperationCount(pf::kOperationQueueDefaultMaxConcurrentOperationCount);
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(running.value(), 4);
}

TEST(OperationQueueTest, PrioritiesOrderTheReadyOperations) {
    auto queue = OperationQueue::create();
    queue->setMaxConcurrentOperationCount(1);
    // Suspended while it is filled, so that the queue chooses among all the operations at once. If
    // it were running, "low" could start before the others had been added.
    queue->setSuspended(true);
    EXPECT_TRUE(queue->isSuspended());
    Log<std::string> log;
    queue->addOperation(logging(log, "low", pf::OperationQueuePriorityLow));
    queue->addOperation(logging(log, "normal1"));
    queue->addOperation(logging(log, "veryHigh", pf::OperationQueuePriorityVeryHigh));
    queue->addOperation(logging(log, "veryLow", pf::OperationQueuePriorityVeryLow));
    queue->addOperation(logging(log, "normal2"));
    // Priorities are not limited to the named constants: 10 ranks above VeryHigh, so this one goes
    // first although it was added sixth.
    queue->addOperation(logging(log, "head", 10));
    auto raised = logging(log, "raised");
    queue->addOperation(raised);
    // A change made after the operation was added still counts: "raised" moves from behind normal2
    // to between veryHigh and normal1.
    raised->setQueuePriority(pf::OperationQueuePriorityHigh);  // while waiting
    // The highest priority of all, but not ready: the others go first.
    auto blocker = std::make_shared<pftest::CountingOperation>();
    auto blocked = logging(log, "blocked", 100);
    blocked->addDependency(blocker);
    queue->addOperation(blocked);

    queue->setSuspended(false);
    // Seven of the eight entries must be in the log before the blocker runs. Started earlier, it
    // would make "blocked" ready, and with priority 100 that one would overtake whatever was still
    // waiting.
    ASSERT_TRUE(log.waitForSize(7));
    // The blocker is in no queue, so the test starts it by hand. Its finish alone makes the queue
    // pick up "blocked".
    blocker->start();
    queue->waitUntilAllOperationsAreFinished();
    // Equal priorities keep the order of adding, which puts normal1 before normal2.
    EXPECT_EQ(log.items(), (std::vector<std::string>{"head", "veryHigh", "raised", "normal1", "normal2", "low",
                                                     "veryLow", "blocked"}));
}

TEST(OperationQueueTest, DependencyOnAnotherQueueHoldsTheOperationBack) {
    auto first = OperationQueue::create();
    auto second = OperationQueue::create();
    // Keeps the prerequisite from running until the test has seen that the dependent operation
    // stays behind.
    second->setSuspended(true);
    Log<std::string> log;
    std::atomic<bool> dependencyWasFinished{false};
    auto prerequisite = logging(log, "prerequisite");
    auto dependent = BlockOperation::blockOperationWithBlock([&] {
        dependencyWasFinished.store(prerequisite->isFinished());
        log.push("dependent");
    });
    dependent->addDependency(prerequisite);
    first->addOperation(dependent);
    second->addOperation(prerequisite);
    auto independent = logging(log, "independent");
    // Added after the dependent operation, yet it runs first: an operation that is not ready does
    // not block those behind it.
    first->addOperation(independent);

    // The independent one may run, the dependent one may not.
    independent->waitUntilFinished();
    EXPECT_EQ(log.items(), (std::vector<std::string>{"independent"}));
    EXPECT_EQ(first->operationCount(), 1u);

    // Once the prerequisite finishes in the second queue, the first queue has to notice and start
    // its dependent operation. Waiting on the first queue is enough, as its last operation comes
    // after the prerequisite.
    second->setSuspended(false);
    first->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(log.items(), (std::vector<std::string>{"independent", "prerequisite", "dependent"}));
    EXPECT_TRUE(dependencyWasFinished.load());
}

TEST(OperationQueueTest, CancelAllSkipsWaitingWorkButFinishesEveryOperation) {
    auto queue = OperationQueue::create();
    queue->setMaxConcurrentOperationCount(1);
    Gate started, release;
    std::atomic<int> mains{0};
    std::atomic<int> completions{0};
    std::atomic<bool> runningSawCancel{false};

    auto running = std::make_shared<BlockOperation>();
    // The block is stored in the operation it asks about. Capturing a shared pointer would make
    // the operation own itself for as long as it keeps the block.
    std::weak_ptr<BlockOperation> weakRunning = running;
    running->addExecutionBlock([&, weakRunning] {
        started.open();
        release.wait();
        runningSawCancel.store(weakRunning.lock()->isCancelled());
        ++mains;
    });
    std::vector<std::shared_ptr<Operation>> ops{running};
    for (int i = 0; i < 3; ++i) ops.push_back(BlockOperation::blockOperationWithBlock([&] { ++mains; }));
    // A waiting operation whose dependency never finishes still leaves once cancelled.
    ops.back()->addDependency(std::make_shared<pftest::CountingOperation>());
    for (auto& op : ops) {
        op->setCompletionBlock([&] { ++completions; });
        queue->addOperation(op);
    }
    // Cancelling before the first block has begun could skip that one too, and the expected single
    // main would become zero.
    ASSERT_TRUE(started.wait());

    // Cancelling does not interrupt the running block. It only sees isCancelled turn true, which
    // it reads after the gate opens, so the gate must stay shut until this call is over.
    queue->cancelAllOperations();
    release.open();
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(runningSawCancel.load());
    EXPECT_EQ(mains.load(), 1);  // only the one that had started
    // All four complete: the one that ran, two skipped while waiting for the slot, and one whose
    // dependency never finishes.
    EXPECT_EQ(completions.load(), 4);
    for (auto& op : ops) EXPECT_TRUE(op->isFinished() && op->isCancelled());
    EXPECT_EQ(queue->operationCount(), 0u);
}

TEST(OperationQueueTest, CancelledOperationsOfASuspendedQueueFinishWhenItResumes) {
    auto queue = OperationQueue::create();
    queue->setSuspended(true);
    std::atomic<int> mains{0};
    Counter completions;
    for (int i = 0; i < 3; ++i) {
        auto op = BlockOperation::blockOperationWithBlock([&] { ++mains; });
        op->setCompletionBlock([&] { completions.add(); });
        queue->addOperation(op);
    }
    queue->cancelAllOperations();
    // Cancelled operations still need the queue to finish them, and a suspended queue does not, so
    // all three remain counted.
    EXPECT_EQ(queue->operationCount(), 3u);
    queue->setSuspended(false);
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(mains.load(), 0);
    EXPECT_EQ(completions.value(), 3);
}

TEST(OperationQueueTest, OperationCountIsObservedOnTheChangingThreads) {
    auto queue = OperationQueue::create();
    queue->setMaxConcurrentOperationCount(1);  // one removal after the other
    // Both additions must come before any removal. In a running queue the first operation could
    // leave before the second arrived, giving 1, 0, 1, 0 instead of 1, 2, 1, 0.
    queue->setSuspended(true);
    auto observer = std::make_shared<RecordingObserver>();
    queue->addObserver(observer, pf::kOperationQueueOperationCountKey, pf::KeyValueObservingOptionNew);
    auto operationsObserver = std::make_shared<RecordingObserver>();
    queue->addObserver(operationsObserver, pf::kOperationQueueOperationsKey, pf::KeyValueObservingOptionNew);

    auto a = std::make_shared<pftest::CountingOperation>();
    auto b = std::make_shared<pftest::CountingOperation>();
    queue->addOperation(a);
    queue->addOperation(b);
    queue->setSuspended(false);
    queue->waitUntilAllOperationsAreFinished();

    auto changes = observer->changes();
    ASSERT_EQ(changes.size(), 4u);
    std::vector<long long> counts;
    for (auto& c : changes) counts.push_back(c.change[pf::kKeyValueChangeNewKey].integerValue());
    EXPECT_EQ(counts, (std::vector<long long>{1, 2, 1, 0}));
    EXPECT_EQ(changes[0].thread, std::this_thread::get_id());  // adding happened here
    // Removal is announced by the thread that finished the operation.
    EXPECT_EQ(changes[2].thread, a->thread.load());
    EXPECT_EQ(changes[3].thread, b->thread.load());
    EXPECT_NE(changes[3].thread, std::this_thread::get_id());

    ASSERT_EQ(operationsObserver->count(), 4u);
    // For this key the new value is the list of operations; change 1 follows the second addition,
    // so it holds two.
    EXPECT_EQ(operationsObserver->changes()[1].change[pf::kKeyValueChangeNewKey].count(), 2u);
}

TEST(OperationQueueTest, FinishIsObservedOnTheFinishingThread) {
    auto queue = OperationQueue::create();
    auto op = std::make_shared<pftest::CountingOperation>();
    auto observer = std::make_shared<RecordingObserver>();
    op->addObserver(observer, pf::kOperationIsFinishedKey, pf::KeyValueObservingOptionNew);
    queue->addOperation(op);
    op->waitUntilFinished();
    // The wait returns after the change has been announced, so the observer can be read without
    // further synchronisation.
    ASSERT_EQ(observer->count(), 1u);
    EXPECT_EQ(observer->changes()[0].thread, op->thread.load());
    EXPECT_NE(op->thread.load(), std::this_thread::get_id());
}

TEST(OperationQueueTest, AddOperationsCanWaitForThem) {
    auto queue = OperationQueue::create();
    std::atomic<int> completions{0};
    std::vector<std::shared_ptr<Operation>> ops;
    for (int i = 0; i < 5; ++i) {
        ops.push_back(std::make_shared<pftest::CountingOperation>());
        ops.back()->setCompletionBlock([&] { ++completions; });
    }
    // With true the call returns once all five have finished and their completion blocks have run,
    // so both can be checked at once.
    queue->addOperations(ops, true);
    EXPECT_EQ(completions.load(), 5);
    for (auto& op : ops) EXPECT_TRUE(op->isFinished());
}

TEST(OperationQueueTest, AnOperationIsAddedOnlyOnce) {
    auto queue = OperationQueue::create();
    auto other = OperationQueue::create();
    queue->setSuspended(true);
    auto op = std::make_shared<pftest::CountingOperation>();
    queue->addOperation(op);
    // Of the five additions, one counts. The same operation is refused again here and in the other
    // queue, a finished one is not taken, and null is ignored.
    queue->addOperation(op);
    other->addOperation(op);
    auto done = std::make_shared<pftest::CountingOperation>();
    done->start();
    queue->addOperation(done);
    queue->addOperation(nullptr);
    EXPECT_EQ(queue->operationCount(), 1u);
    EXPECT_EQ(other->operationCount(), 0u);
    queue->setSuspended(false);
    queue->waitUntilAllOperationsAreFinished();
    EXPECT_EQ(op->runs, 1);
}

TEST(OperationQueueTest, CurrentQueueIsTheRunningOperationsQueue) {
    auto queue = OperationQueue::create();
    queue->setName("Image indexer");
    EXPECT_EQ(queue->name(), "Image indexer");
    std::shared_ptr<OperationQueue> seen;
    auto op = BlockOperation::blockOperationWithBlock([&] { seen = OperationQueue::currentQueue(); });
    queue->addOperation(op);
    op->waitUntilFinished();
    EXPECT_EQ(seen, queue);
    // The test thread is not running an operation, so it has no current queue.
    EXPECT_EQ(OperationQueue::currentQueue(), nullptr);
}

TEST(OperationQueueTest, MainQueueRunsOnTheMainRunLoop) {
    // Makes this thread the main thread before anything is added. No executor is installed here,
    // so the block has to wait for the run loop.
    pf::RunLoop::designateMainThread();
    auto main = OperationQueue::mainQueue();
    std::shared_ptr<OperationQueue> seen;
    bool onMain = false;
    main->addOperationWithBlock([&] {
        seen = OperationQueue::currentQueue();
        onMain = pf::RunLoop::isMainThread();
    });
    EXPECT_EQ(seen, nullptr);  // nothing runs until the main loop does
    pf::test::runUntilIdle();
    EXPECT_EQ(seen, main);
    EXPECT_TRUE(onMain);
    EXPECT_EQ(main->operationCount(), 0u);
}

TEST(OperationQueueTest, MainQueueRunsThroughAnInstalledExecutor) {
    auto main = OperationQueue::mainQueue();
    {
        RecordingMainExecutor executor;
        main->addOperationWithBlock([] {});
        EXPECT_EQ(executor.size(), 1u);
        EXPECT_EQ(executor.drain(), 1u);
        EXPECT_EQ(main->operationCount(), 0u);
    }
    // The setter has no effect on the main queue: after asking for 4 the width still reads 1.
    main->setMaxConcurrentOperationCount(4);  // the main queue stays serial
    EXPECT_EQ(main->maxConcurrentOperationCount(), 1);
}

TEST(OperationQueueTest, DroppedQueueStillRunsWhatItHolds) {
    Gate release;
    auto first = BlockOperation::blockOperationWithBlock([&] { release.wait(); });
    auto second = std::make_shared<pftest::CountingOperation>();
    {
        auto queue = OperationQueue::create();
        queue->setMaxConcurrentOperationCount(1);
        queue->addOperation(first);
        queue->addOperation(second);
    }
    // The gate opens after the test has given up its queue pointer, so the second operation was
    // still waiting at that moment. Dropping the pointer must neither discard it nor block until
    // the queue is empty, which would hang before this line.
    release.open();
    second->waitUntilFinished();
    EXPECT_EQ(second->runs, 1);
}

TEST(OperationQueueTest, ManyOperationsAcrossQueuesAndWidthChanges) {
    auto a = OperationQueue::create();
    auto b = OperationQueue::create();
    a->setMaxConcurrentOperationCount(2);
    b->setMaxConcurrentOperationCount(3);
    constexpr int kOps = 300;
    std::vector<std::shared_ptr<Operation>> ops;
    std::atomic<int> order{0};
    // Holds each operation's place in the overall run order, from 1 up; 0 means that its main
    // never ran.
    std::vector<std::atomic<int>> finishedAt(kOps);
    for (int i = 0; i < kOps; ++i) {
        auto op = BlockOperation::blockOperationWithBlock([&, i] { finishedAt[i].store(++order); });
        // Forms three chains, such as 0, 3, 6. Since i and i - 3 differ in parity, each link
        // crosses queues: 5 in a waits for 2 in b.
        if (i >= 3) op->addDependency(ops[i - 3]);
        if (i % 7 == 0) op->setQueuePriority(pf::OperationQueuePriorityHigh);
        ops.push_back(op);
    }
    for (int i = 0; i < kOps; ++i) {
        (i % 2 ? a : b)->addOperation(ops[i]);
        // Changes the width while operations are running: for i = 0, 50, 100, 150, 200, 250 it
        // becomes 1, 2, 3, 4, 1, 2.
        if (i % 50 == 0) a->setMaxConcurrentOperationCount(1 + (i / 50) % 4);
        // Cancels 0, 90, 180 and 270 just after adding them. Each may or may not have begun, so
        // the order check below accepts both outcomes. A cancelled one still finishes, so the rest
        // of its chain goes on.
        if (i % 90 == 0) ops[i]->cancel();
    }
    a->waitUntilAllOperationsAreFinished();
    b->waitUntilAllOperationsAreFinished();
    for (int i = 3; i < kOps; ++i) {
        if (finishedAt[i].load() == 0 || finishedAt[i - 3].load() == 0) continue;  // cancelled: no main
        EXPECT_GT(finishedAt[i].load(), finishedAt[i - 3].load()) << i;
    }
    for (auto& op : ops) EXPECT_TRUE(op->isFinished());
}

}  // namespace
