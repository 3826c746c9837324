/*
 * Exercises contexts stacked on one another: a child saves into its parent's memory, and only the
 * root context's save writes the file. Each test works through blocks run on the contexts' queues
 * and compares what the child, the parent and plain SQL on the file show at each stage. The
 * conflict tests let two sides change the same object after both have read it, then save the later
 * one. The notice and threading tests collect results from other threads under a mutex, and wait
 * on a condition variable where a block or notice arrives on its own time.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>

#include "tests/platform/store/StoreTestSupport.h"

using namespace pf;
using namespace storetest;

namespace {

class NestedContextTest : public StoreTest {};

// Videos count as well, since the request for Item includes its subentity. Callers run this inside
// a block of the context they pass.
std::size_t countItems(ManagedObjectContext& c) {
    return c.countForFetchRequest(*request("Item")).value();
}

// Follows inserts, then an update and a deletion, through the same two steps, with a SQL count
// before and after the root save to show which step touches the file.
TEST_F(NestedContextTest, ChildSaveReachesTheParentOnlyAndTheRootSaveTheFile) {
    Stack s;
    auto child = s.child();
    child->performBlockAndWait([&] {
        for (int i = 0; i < 5; ++i) child->insertNewObjectForEntityForName("Video")->setValueForKey(i, "idx");
        ASSERT_TRUE(child->save());
        EXPECT_FALSE(child->hasChanges());
    });
    s.run([&] {
        EXPECT_TRUE(s.context->hasChanges());
        auto r = request("Item");
        // The idx values are 0 to 4, so 3 and 4 match. The parent has not saved yet, so the
        // predicate must be applied to objects it holds in memory.
        r->setPredicate(key("idx") >= 3);
        EXPECT_EQ(s.context->executeFetchRequest(*r)->size(), 2u);
        EXPECT_EQ(countItems(*s.context), 5u);
    });
    EXPECT_EQ(countRows("SELECT COUNT(*) FROM Item"), 0) << "nothing in the file before the root saves";
    s.run([&] { ASSERT_TRUE(s.context->save()); });
    EXPECT_EQ(countRows("SELECT COUNT(*) FROM Item"), 5);
    // The subquery takes the entity number of any one row; five matches mean that the rows all
    // carry the same one, as five Videos should.
    EXPECT_EQ(countRows("SELECT COUNT(*) FROM Item WHERE ent = (SELECT ent FROM Item LIMIT 1)"), 5);

    // Changes and deletions travel the same way.
    child->performBlockAndWait([&] {
        auto r = request("Item");
        r->setSortDescriptors({SortDescriptor("idx", true)});
        auto items = child->executeFetchRequest(*r).value();
        ASSERT_EQ(items.size(), 5u);
        items[0]->setValueForKey("first", "title");
        // Sorted by idx, items[4] is the object with idx 4, a different one from the object
        // renamed above.
        child->deleteObject(items[4]);
        ASSERT_TRUE(child->save());
    });
    // The child's save has removed the object from the parent, but the file keeps five rows until
    // the root saves.
    EXPECT_EQ(countRows("SELECT COUNT(*) FROM Item"), 5);
    s.run([&] {
        EXPECT_EQ(countItems(*s.context), 4u);
        auto r = request("Item");
        r->setPredicate(key("title") == "first");
        EXPECT_EQ(s.context->executeFetchRequest(*r)->size(), 1u);
        ASSERT_TRUE(s.context->save());
    });
    EXPECT_EQ(countRows("SELECT COUNT(*) FROM Item"), 4);
    EXPECT_EQ(countRows("SELECT COUNT(*) FROM Item WHERE title = 'first'"), 1);
}

TEST_F(NestedContextTest, ChildSeesItsParentsUnsavedChanges) {
    Stack s;
    ManagedObjectIDPtr id;
    s.run([&] {
        auto item = s.context->insertNewObjectForEntityForName("Item");
        item->setValueForKey("stored", "title");
        ASSERT_TRUE(s.context->save());
        id = item->objectID();
        // From here the file says "stored" while the parent's memory says "changed in parent", and
        // the second item exists only in memory. The child has to see the memory state in both
        // cases.
        item->setValueForKey("changed in parent", "title");
        s.context->insertNewObjectForEntityForName("Item")->setValueForKey("new in parent", "title");
    });
    auto child = s.child();
    child->performBlockAndWait([&] {
        EXPECT_EQ(child->objectWithID(id)->valueForKey("title"), Value("changed in parent"));
        auto r = request("Item");
        r->setPredicate(key("title").beginsWith("new"));
        EXPECT_EQ(child->executeFetchRequest(*r)->size(), 1u);
        // The row in the file would still match this, so a fetch that asked only the file would
        // wrongly return one object.
        r->setPredicate(key("title") == "stored");
        EXPECT_EQ(child->executeFetchRequest(*r)->size(), 0u) << "the parent's value counts, not the file's";
    });
}

// Goes through one conflict in three stages: the save fails under the error policy, succeeds after
// a refresh, and in a second conflict wins under the overwrite policy.
TEST_F(NestedContextTest, ErrorPolicyFailsAConflictingChildSaveAndKeepsItsChanges) {
    Stack s;
    ManagedObjectIDPtr id;
    s.run([&] {
        auto item = s.context->insertNewObjectForEntityForName("Item");
        item->setValueForKey("original", "title");
        ASSERT_TRUE(s.context->save());
        id = item->objectID();
    });
    auto child = s.child();
    EXPECT_EQ(child->mergePolicy(), MergePolicy::Error) << "the platform's default";
    ManagedObjectPtr mine;
    child->performBlockAndWait([&] {
        mine = child->existingObjectWithID(id);
        ASSERT_TRUE(mine);
        // Reading the title makes the child take in "original", the state its later save is
        // compared with.
        ASSERT_EQ(mine->valueForKey("title"), Value("original"));
    });
    // The parent does not save, so the conflict is with its memory and not with the file.
    s.run([&] { s.context->objectWithID(id)->setValueForKey("theirs", "title"); });
    child->performBlockAndWait([&] {
        mine->setValueForKey("mine", "title");
        ErrorPtr error;
        EXPECT_FALSE(child->save(&error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), kManagedObjectMergeError);
        auto conflicts = error->userInfo()[kPersistentStoreSaveConflictsErrorKey].array();
        ASSERT_TRUE(conflicts);
        ASSERT_EQ(conflicts->size(), 1u);
        EXPECT_EQ((*conflicts)[0][kConflictSourceObjectKey].objectAs<ManagedObject>(), mine);
        // The current snapshot shows the value the parent holds now, not the one the child started
        // from.
        EXPECT_EQ((*conflicts)[0][kConflictCurrentSnapshotKey]["title"], Value("theirs"));
        EXPECT_TRUE(child->hasChanges()) << "a failed save keeps the changes";
    });
    s.run([&] { EXPECT_EQ(s.context->objectWithID(id)->valueForKey("title"), Value("theirs")); });
    child->performBlockAndWait([&] {
        // Taking the parent's state in, the save goes through with this change.
        child->refreshObject(mine, true);
        EXPECT_EQ(mine->valueForKey("title"), Value("mine"));
        ErrorPtr error;
        EXPECT_TRUE(child->save(&error)) << error->description();
    });
    s.run([&] { EXPECT_EQ(s.context->objectWithID(id)->valueForKey("title"), Value("mine")); });

    // The overwrite policy lets the later save win.
    s.run([&] { s.context->objectWithID(id)->setValueForKey("parent again", "title"); });
    child->performBlockAndWait([&] {
        mine->setValueForKey("child wins", "title");
        // The policy has to be set before the save, as it decides how that save treats the
        // conflict.
        child->setMergePolicy(MergePolicy::Overwrite);
        EXPECT_TRUE(child->save());
    });
    s.run([&] { EXPECT_EQ(s.context->objectWithID(id)->valueForKey("title"), Value("child wins")); });
}

TEST_F(NestedContextTest, DeletionInTheParentIsAConflictForAChildUpdate) {
    Stack s;
    ManagedObjectIDPtr id;
    s.run([&] {
        auto item = s.context->insertNewObjectForEntityForName("Item");
        ASSERT_TRUE(s.context->save());
        id = item->objectID();
    });
    auto child = s.child();
    ManagedObjectPtr mine;
    // The child must load the object before the parent deletes it, or there would be nothing to
    // update.
    child->performBlockAndWait([&] { mine = child->existingObjectWithID(id); });
    s.run([&] { s.context->deleteObject(s.context->objectWithID(id)); });
    child->performBlockAndWait([&] {
        mine->setValueForKey(3, "idx");
        ErrorPtr error;
        EXPECT_FALSE(child->save(&error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), kManagedObjectMergeError);
    });
}

// Both stacks use the same file but share no context or coordinator, so the second can learn of
// the first one's save only from the file.
TEST_F(NestedContextTest, StoreConflictBetweenTwoCoordinatorsFailsTheLaterSave) {
    Stack first;
    ManagedObjectIDPtr id;
    first.run([&] {
        auto item = first.context->insertNewObjectForEntityForName("Item");
        item->setValueForKey("v1", "title");
        ASSERT_TRUE(first.context->save());
    });
    Stack second;
    ManagedObjectPtr theirs;
    second.run([&] {
        // The second context reads "v1" before the first saves "v2", so its own save of "v3"
        // starts from an outdated state.
        theirs = second.context->executeFetchRequest(*request("Item")).value().at(0);
        EXPECT_EQ(theirs->valueForKey("title"), Value("v1"));
    });
    first.run([&] {
        auto mine = first.context->executeFetchRequest(*request("Item")).value().at(0);
        mine->setValueForKey("v2", "title");
        ASSERT_TRUE(first.context->save());
    });
    second.run([&] {
        theirs->setValueForKey("v3", "title");
        ErrorPtr error;
        EXPECT_FALSE(second.context->save(&error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), kManagedObjectMergeError);
        auto conflicts = error->userInfo()[kPersistentStoreSaveConflictsErrorKey].array();
        ASSERT_TRUE(conflicts && conflicts->size() == 1);
        // The snapshot holds the value found in the file, since no parent context is involved
        // here.
        EXPECT_EQ((*conflicts)[0][kConflictCurrentSnapshotKey]["title"], Value("v2"));
    });
    // The failed save must not have written "v3" over the first stack's row.
    EXPECT_EQ(countRows("SELECT COUNT(*) FROM Item WHERE title = 'v2'"), 1);
}

// Twenty saves in one block must reach the parent's observers as a single notice with twenty
// inserts, sent only when the block has ended.
TEST_F(NestedContextTest, AChildsBlockSavingItemByItemSendsItsParentOneNoticeAsItReturns) {
    Stack s;
    auto child = s.child();
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::size_t> heard;  // inserted objects, notice by notice
    s.context->addObjectsDidChangeObserver([&](const ManagedObjectContext::Changes& c) {
        std::lock_guard lock(m);
        heard.push_back(c.inserted.size());
        cv.notify_all();
    });
    // The check below expects 0, so this start value makes the test fail if the block never gets
    // to store a count.
    std::size_t heardDuringTheBlock = 99;
    child->performBlock([&] {
        for (int i = 0; i < 20; ++i) {
            child->insertNewObjectForEntityForName("Item")->setValueForKey(i, "idx");
            EXPECT_TRUE(child->save());
        }
        // Whatever the saves had posted to the parent's queue has run by now.
        s.context->performBlockAndWait([] {});
        // The mutex is taken only after the wait on the parent's queue; an observer running there
        // needs it too, and holding it while waiting could lock both up.
        std::lock_guard lock(m);
        heardDuringTheBlock = heard.size();
    });
    std::unique_lock lock(m);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return !heard.empty(); }));
    EXPECT_EQ(heardDuringTheBlock, 0u);
    // The braces make a vector with one element of value 20, meaning one notice, not twenty.
    EXPECT_EQ(heard, std::vector<std::size_t>{20});
    // Released before waiting for the context's queue, where the observer may want the same mutex.
    lock.unlock();
    s.run([&] { EXPECT_EQ(countItems(*s.context), 20u); });
}

TEST_F(NestedContextTest, ChangeObserversHearInsertsUpdatesAndDeletesOnTheContextsQueue) {
    Stack s;
    auto child = s.child();
    std::mutex m;
    std::condition_variable cv;
    std::vector<ManagedObjectContext::Changes> heard;
    s.context->addObjectsDidChangeObserver([&](const ManagedObjectContext::Changes& c) {
        std::lock_guard lock(m);
        heard.push_back(c);
        cv.notify_all();
    });
    // The number is a total since the start of the test, not a count of further notices. The
    // result is false if they have not come within ten seconds.
    auto waitFor = [&](std::size_t n) {
        std::unique_lock lock(m);
        return cv.wait_for(lock, std::chrono::seconds(10), [&] { return heard.size() >= n; });
    };
    child->performBlockAndWait([&] {
        child->insertNewObjectForEntityForName("Item");
        ASSERT_TRUE(child->save());
    });
    ASSERT_TRUE(waitFor(1));
    {
        std::lock_guard lock(m);
        EXPECT_EQ(heard[0].inserted.size(), 1u);
    }
    s.run([&] {
        auto item = s.context->executeFetchRequest(*request("Item")).value().at(0);
        item->setValueForKey(9, "idx");
        // Flushing after each step keeps the update and the deletion in separate notices, so they
        // arrive as heard[1] and heard[2] after the insert.
        s.context->processPendingChanges();
        s.context->deleteObject(item);
        s.context->processPendingChanges();
    });
    ASSERT_TRUE(waitFor(3));
    std::lock_guard lock(m);
    EXPECT_EQ(heard[1].updated.size(), 1u);
    EXPECT_EQ(heard[2].deleted.size(), 1u);
}

TEST_F(NestedContextTest, ManyThreadsSavingThroughChildrenLoseNothing) {
    Stack s;
    constexpr int kThreads = 4, kPerThread = 25;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            auto child = s.child();
            for (int i = 0; i < kPerThread; ++i) {
                child->performBlockAndWait([&] {
                    auto item = child->insertNewObjectForEntityForName("Item");
                    // With i below 25 the thread ranges cannot overlap: thread 2 writes 2000 to
                    // 2024. A lost or doubled item therefore shows in the distinct count.
                    item->setValueForKey(t * 1000 + i, "idx");
                    ASSERT_TRUE(child->save());
                });
                // Root saves at i = 0, 10 and 20 fall between the child saves of other threads,
                // which is the mix under test.
                if (i % 10 == 0) s.run([&] { ASSERT_TRUE(s.context->save()); });
            }
        });
    }
    for (auto& th : threads) th.join();
    // Children may have saved after the last root save, so this one, after the joins, writes what
    // is still only in memory.
    s.run([&] { ASSERT_TRUE(s.context->save()); });
    EXPECT_EQ(countRows("SELECT COUNT(DISTINCT idx) FROM Item"), kThreads * kPerThread);
}

TEST_F(NestedContextTest, PerformBlockRunsInOrderOnThePrivateQueue) {
    Stack s;
    std::vector<int> order;
    std::mutex m;
    std::condition_variable cv;
    for (int i = 0; i < 20; ++i) {
        // performBlock does not wait for the block, so i is captured by value; a reference would
        // have changed or expired by the time the block runs.
        s.context->performBlock([&, i] {
            s.context->insertNewObjectForEntityForName("Item")->setValueForKey(i, "idx");
            std::lock_guard lock(m);
            order.push_back(i);
            cv.notify_all();
        });
    }
    std::unique_lock lock(m);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return order.size() == 20; }));
    for (int i = 0; i < 20; ++i) EXPECT_EQ(order[static_cast<std::size_t>(i)], i);
    lock.unlock();
    s.run([&] { EXPECT_EQ(countItems(*s.context), 20u); });
}

}  // namespace
