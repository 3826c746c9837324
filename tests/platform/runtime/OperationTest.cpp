/*
 * Drives single operations without a queue and checks their states, dependencies, cancellation and
 * completion blocks. start() does its work on the calling thread, so tests that call it directly
 * can read plain variables right afterwards; the one test with a second thread uses an atomic and
 * a wait. Observers record the state changes, which are then compared as text to check both their
 * order and their number.
 */
#include "platform/foundation/Operation.h"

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

using pftest::CountingOperation;
using pftest::FlagOperation;
using pftest::RecordingObserver;

// Gives one "key=value" string per change, in the order recorded; booleans read as 1 or 0, as in
// "isExecuting=1". It reads the new value, so the observer must be registered with the New option.
std::vector<std::string> stateLog(const RecordingObserver& observer) {
    std::vector<std::string> out;
    for (auto& c : observer.changes()) {
        out.push_back(c.keyPath + "=" + c.change[pf::kKeyValueChangeNewKey].stringValue());
    }
    return out;
}

TEST(OperationTest, StartRunsMainOnTheCallingThreadAndAnnouncesEachState) {
    auto op = std::make_shared<CountingOperation>();
    auto observer = std::make_shared<RecordingObserver>();
    // One observer takes both keys, so its log also shows their order relative to each other.
    for (const char* key : {pf::kOperationIsExecutingKey, pf::kOperationIsFinishedKey}) {
        op->addObserver(observer, key, pf::KeyValueObservingOptionNew);
    }
    std::thread::id completionThread;
    bool finishedBeforeCompletion = false;
    op->setCompletionBlock([&] {
        completionThread = std::this_thread::get_id();
        finishedBeforeCompletion = op->isFinished();
    });
    EXPECT_TRUE(op->isReady());

    op->start();
    EXPECT_EQ(op->runs, 1);
    EXPECT_EQ(op->thread.load(), std::this_thread::get_id());
    EXPECT_EQ(completionThread, std::this_thread::get_id());
    EXPECT_TRUE(finishedBeforeCompletion);
    EXPECT_TRUE(op->isFinished());
    EXPECT_FALSE(op->isExecuting());
    EXPECT_FALSE(op->completionBlock());  // cleared once it has run
    // Executing ends before finished is announced, so an observer does not see both states true at
    // once.
    EXPECT_EQ(stateLog(*observer), (std::vector<std::string>{"isExecuting=1", "isExecuting=0", "isFinished=1"}));

    op->start();  // a second start does nothing
    EXPECT_EQ(op->runs, 1);
}

TEST(OperationTest, CancelledOperationSkipsMainButFinishesAndCompletesOnce) {
    auto op = std::make_shared<CountingOperation>();
    int completions = 0;
    op->setCompletionBlock([&] { ++completions; });
    auto observer = std::make_shared<RecordingObserver>();
    op->addObserver(observer, pf::kOperationIsCancelledKey, pf::KeyValueObservingOptionNew);

    op->cancel();
    // The second cancel changes nothing and is not announced, which leaves a single isCancelled
    // entry in the log.
    op->cancel();
    // Starting is still needed after cancelling: it takes the operation to finished and runs the
    // completion block, leaving out main. The next start finds it finished and does nothing.
    op->start();
    op->start();
    EXPECT_TRUE(op->isCancelled());
    EXPECT_TRUE(op->isFinished());
    EXPECT_EQ(op->runs, 0);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(stateLog(*observer), (std::vector<std::string>{"isCancelled=1"}));
}

TEST(OperationTest, ReadyOnlyOnceEveryDependencyHasFinished) {
    auto first = std::make_shared<CountingOperation>();
    auto second = std::make_shared<CountingOperation>();
    auto dependent = std::make_shared<CountingOperation>();
    dependent->addDependency(first);
    dependent->addDependency(second);
    dependent->addDependency(first);  // twice counts once
    // An operation cannot depend on itself, as it would then never become ready. Of the four calls
    // two count, first and second.
    dependent->addDependency(dependent);
    EXPECT_EQ(dependent->dependencies().size(), 2u);

    auto observer = std::make_shared<RecordingObserver>();
    dependent->addObserver(observer, pf::kOperationIsReadyKey,
                           pf::KeyValueObservingOptionNew | pf::KeyValueObservingOptionOld);
    EXPECT_FALSE(dependent->isReady());
    dependent->start();  // not ready: refused
    EXPECT_EQ(dependent->runs, 0);
    EXPECT_FALSE(dependent->isFinished());

    first->start();
    EXPECT_FALSE(dependent->isReady());
    second->cancel();  // cancelled, but not finished yet
    EXPECT_FALSE(dependent->isReady());
    // Starting the cancelled dependency finishes it without running its main, and that is enough
    // to release the dependent operation.
    second->start();
    EXPECT_TRUE(dependent->isReady());

    // The last finish is announced as a readiness change from false to true.
    auto changes = observer->changes();
    // Stops the test here if nothing was recorded, since back() on an empty vector is undefined.
    ASSERT_FALSE(changes.empty());
    EXPECT_FALSE(changes.back().change[pf::kKeyValueChangeOldKey].boolValue());
    EXPECT_TRUE(changes.back().change[pf::kKeyValueChangeNewKey].boolValue());

    dependent->start();
    EXPECT_EQ(dependent->runs, 1);
}

TEST(OperationTest, CancelMakesAWaitingOperationReady) {
    auto blocker = std::make_shared<CountingOperation>();
    auto op = std::make_shared<CountingOperation>();
    op->addDependency(blocker);
    EXPECT_FALSE(op->isReady());
    // Cancelling overrides the unfinished dependency, though it stays in the list until removed.
    // This is what lets a queue get rid of a cancelled operation whose dependency never finishes.
    op->cancel();
    EXPECT_TRUE(op->isReady());
    op->removeDependency(blocker);
    EXPECT_TRUE(op->dependencies().empty());
}

TEST(OperationTest, WaitUntilFinishedReturnsAfterTheCompletionBlock) {
    pftest::Gate release;
    std::atomic<bool> completed{false};
    auto op = pf::BlockOperation::blockOperationWithBlock([&] { release.wait(); });
    op->setCompletionBlock([&] { completed.store(true); });
    std::thread runner([&] { op->start(); });
    release.open();
    // This may be reached before the runner has even called start, so the wait must also hold for
    // an operation that has not begun. It must last through the completion block too, or the flag
    // could still be false.
    op->waitUntilFinished();
    EXPECT_TRUE(completed.load());
    // The runner uses the locals by reference and a joinable std::thread must not be destroyed, so
    // it is joined before the test ends.
    runner.join();
    op->waitUntilFinished();  // already finished: returns at once
}

TEST(OperationTest, CompletionBlockMayWaitForItsOwnOperation) {
    auto op = std::make_shared<CountingOperation>();
    bool returned = false;
    op->setCompletionBlock([&] {
        // The block runs inside start() on this same thread. Other waiters are held until the
        // block is over, but here that would be a wait for itself, so the call has to return.
        op->waitUntilFinished();
        returned = true;
    });
    op->start();
    EXPECT_TRUE(returned);
}

TEST(OperationTest, BlockOperationRunsEveryBlockInOrder) {
    std::vector<int> order;
    auto op = pf::BlockOperation::blockOperationWithBlock([&] { order.push_back(1); });
    op->addExecutionBlock([&] { order.push_back(2); });
    op->addExecutionBlock(nullptr);
    op->addExecutionBlock([&] { order.push_back(3); });
    // The null block was dropped, so the four blocks passed in leave three.
    EXPECT_EQ(op->executionBlocks().size(), 3u);
    op->start();
    op->addExecutionBlock([&] { order.push_back(4); });  // too late
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(OperationTest, ConcurrentOperationFinishesAfterStartReturns) {
    auto op = std::make_shared<FlagOperation>();
    int completions = 0;
    op->setCompletionBlock([&] { ++completions; });
    // For this operation start() returns with the work still open. Finished state and completion
    // block come with finish(), not with the return from start().
    op->start();
    EXPECT_TRUE(op->isExecuting());
    EXPECT_FALSE(op->isFinished());
    EXPECT_EQ(completions, 0);
    op->finish();
    EXPECT_TRUE(op->isFinished());
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(op->valueForKey(pf::kOperationIsFinishedKey).boolValue());
}

TEST(OperationTest, QueuePriorityIsObservable) {
    auto op = std::make_shared<CountingOperation>();
    auto observer = std::make_shared<RecordingObserver>();
    op->addObserver(observer, pf::kOperationQueuePriorityKey, pf::KeyValueObservingOptionNew);
    EXPECT_EQ(op->queuePriority(), pf::OperationQueuePriorityNormal);
    op->setQueuePriority(pf::OperationQueuePriorityVeryHigh);
    // Setting the value it already has announces nothing, so three calls leave two log entries, 8
    // and 10.
    op->setQueuePriority(pf::OperationQueuePriorityVeryHigh);
    op->setQueuePriority(10);  // any value is kept as it is
    EXPECT_EQ(stateLog(*observer), (std::vector<std::string>{"queuePriority=8", "queuePriority=10"}));
}

}  // namespace
