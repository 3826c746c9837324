/*
 * Runs the delegate's store stack against a real SQLite file in the test's documents folder, with
 * a small model passed in as a function. Objects travel from the threaded context to its parent,
 * the main context, and reach the file only when the main context is saved. The tests therefore
 * check both places: fetches on the main context show what was handed up, and a separate SQLite
 * connection counts the rows written. A recording log sink, installed for each test, shows which
 * failures were reported or that none were.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "app/core/VLLogSink.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/RunLoop.h"
#include "platform/store/StoreErrors.h"
#include "support/TestSupport.h"

using namespace pf;

namespace {

class RecordingSink : public VLLogSink {
public:
    void log(int level, int context, const std::string& message) override {
        std::lock_guard lock(mutex);
        // The level and context go in front of the text, so log(1, 8, "x") is kept as "1/8 x".
        lines.push_back(std::to_string(level) + "/" + std::to_string(context) + " " + message);
    }
    std::vector<std::string> taken() {
        std::lock_guard lock(mutex);
        // Hands the lines over and leaves an empty list, so each call returns just what was logged
        // since the one before.
        return std::exchange(lines, {});
    }
    std::mutex mutex;
    std::vector<std::string> lines;
};

std::shared_ptr<ManagedObjectModel> model(bool withRating = false) {
    auto m = ManagedObjectModel::create(withRating ? "2" : "1");
    auto& item = m->addEntity("VLTestItem");
    item.addAttribute("title", AttributeType::String);
    item.addAttribute("idx", AttributeType::Integer32).setDefaultValue(0);
    if (withRating) item.addAttribute("rating", AttributeType::Double).setDefaultValue(3.0);
    m->addEntity("VLTestSubItem").setParentEntity("VLTestItem");
    auto& strict = m->addEntity("VLTestStrict");
    strict.addAttribute("a", AttributeType::String).setOptional(false);
    strict.addAttribute("b", AttributeType::String).setOptional(false);
    return m;
}

// Counts through its own read-only connection, so changes still pending in a context do not show.
// Gives -1 if the file cannot be opened or the table is missing, which differs from 0 for an empty
// table. Objects of a sub-entity are counted in the parent's table.
long long rowsInStoreFile(const std::string& table) {
    std::string path = Home::documents() + "/Model.sqlite";
    sqlite3* db = nullptr;
    long long n = -1;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, ("SELECT COUNT(*) FROM " + table).c_str(), -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
    }
    // Also needed after a failed open, since SQLite usually hands out a handle even then.
    sqlite3_close(db);
    return n;
}

// Repeats until nothing is ready, because a block that runs may queue another.
void drainMainQueue() {
    while (RunLoop::main().runReadyWork()) {
    }
}

class StoreStackTest : public pftest::HomeTest {
protected:
    void SetUp() override {
        ManagedObjectContext::setConcurrencyDebugEnabled(true);
        VLServiceProvider<VLLogSink>::setCurrent(sink);
    }
    void TearDown() override {
        // Comes before the sink is removed, so blocks still waiting log to this test's sink.
        drainMainQueue();
        VLServiceProvider<VLLogSink>::setCurrent(nullptr);
    }

    // Inserts `n` items through the threaded context and saves it.
    bool addThroughThreadedContext(VLPelloranAppDelegate& d, int n, const char* entity = "VLTestItem") {
        auto threaded = d.threadedContext();
        // The inserts run on the context's own private queue, as its concurrency type demands.
        threaded->performBlockAndWait([&] {
            for (int i = 0; i < n; ++i) threaded->insertNewObjectForEntityForName(entity)->setValueForKey(i, "idx");
        });
        return d.saveThreadedContext(threaded);
    }

    std::shared_ptr<RecordingSink> sink = std::make_shared<RecordingSink>();
};

TEST_F(StoreStackTest, StackIsBuiltOnFirstUseWithTheRightConcurrencyAndPolicies) {
    VLPelloranAppDelegate d([] { return model(); });
    // Asked for first on purpose: the threaded context needs the main context as its parent, so
    // this one call has to build the whole stack.
    auto threaded = d.threadedContext();
    ASSERT_TRUE(threaded);
    auto main = d.managedObjectContext();
    EXPECT_EQ(threaded->parentContext(), main);
    EXPECT_EQ(threaded->concurrencyType(), ConcurrencyType::PrivateQueue);
    EXPECT_EQ(threaded->mergePolicy(), MergePolicy::Error);
    EXPECT_EQ(main->concurrencyType(), ConcurrencyType::MainQueue);
    EXPECT_EQ(main->persistentStoreCoordinator(), d.persistentStoreCoordinator());
    EXPECT_EQ(d.persistentStoreCoordinator()->managedObjectModel(), d.managedObjectModel());
    ASSERT_EQ(d.persistentStoreCoordinator()->persistentStores().size(), 1u);
    EXPECT_EQ(d.persistentStoreCoordinator()->persistentStores()[0]->URL(), Home::documents() + "/Model.sqlite");
    EXPECT_EQ(d.applicationDocumentsDirectory()->path(), Home::documents());
    EXPECT_TRUE(sink->taken().empty());

    auto replacement = ManagedObjectContext::create(ConcurrencyType::PrivateQueue);
    d.setThreadedContext(replacement);
    EXPECT_EQ(d.threadedContext(), replacement);
}

TEST_F(StoreStackTest, FirstCreationFromTwoThreadsGivesOneStack) {
    VLPelloranAppDelegate d([] { return model(); });
    std::shared_ptr<ManagedObjectContext> a, b;
    std::thread first([&] { a = d.threadedContext(); });
    std::thread second([&] { b = d.threadedContext(); });
    // The main thread is blocked here, so building the stack must not wait for the main queue or
    // the test would hang. Reading `a` and `b` is sound only after both joins.
    first.join();
    second.join();
    EXPECT_TRUE(a);
    EXPECT_EQ(a, b);
}

TEST_F(StoreStackTest, ThreadedSaveReachesMainFetchesButNotTheFileUntilSaveContext) {
    VLPelloranAppDelegate d([] { return model(); });
    ASSERT_TRUE(addThroughThreadedContext(d, 4));
    auto main = d.managedObjectContext();
    auto request = FetchRequest::fetchRequestWithEntityName("VLTestItem");
    EXPECT_EQ(main->executeFetchRequest(*request)->size(), 4u);
    // 0 and not -1: the file and its table exist by now, but no row has been written.
    EXPECT_EQ(rowsInStoreFile("VLTestItem"), 0);
    d.saveContext();
    EXPECT_EQ(rowsInStoreFile("VLTestItem"), 4);
    EXPECT_FALSE(main->hasChanges());
    EXPECT_TRUE(sink->taken().empty());
}

TEST_F(StoreStackTest, SaveThreadedContextWithoutChangesIsYesAndSavesNothing) {
    VLPelloranAppDelegate d([] { return model(); });
    EXPECT_TRUE(d.saveThreadedContext(d.threadedContext()));
    EXPECT_FALSE(d.managedObjectContext()->hasChanges());
    // A null context counts as having nothing to save, which is a success.
    EXPECT_TRUE(d.saveThreadedContext(nullptr));
    EXPECT_TRUE(sink->taken().empty());
}

TEST_F(StoreStackTest, FailedThreadedSaveLogsEachDetailedError) {
    VLPelloranAppDelegate d([] { return model(); });
    auto threaded = d.threadedContext();
    // Neither `a` nor `b` is set, so the save fails with two errors: one summary line and two
    // details make the three lines expected.
    threaded->performBlockAndWait([&] { threaded->insertNewObjectForEntityForName("VLTestStrict"); });
    EXPECT_FALSE(d.saveThreadedContext(threaded));
    auto lines = sink->taken();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "1/8 Failed to save to data store: Multiple validation errors occurred.");
    // rfind with position 0 tests whether the line starts with the text.
    EXPECT_EQ(lines[1].rfind("1/8    DetailedError: {", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find("a is a required value."), std::string::npos) << lines[1];
    EXPECT_NE(lines[2].find("b is a required value."), std::string::npos) << lines[2];

    // One fault: no detailed list, so the error's own user info.
    threaded->performBlockAndWait([&] {
        // The failed save leaves the object inserted, so it can be picked up again. Filling `a`
        // leaves `b` as the single error.
        auto strict = threaded->insertedObjects().at(0);
        strict->setValueForKey("x", "a");
    });
    EXPECT_FALSE(d.saveThreadedContext(threaded));
    lines = sink->taken();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "1/8 Failed to save to data store: b is a required value.");
    EXPECT_EQ(lines[1].rfind("1/8    {", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find("NSValidationErrorKey = b"), std::string::npos) << lines[1];
}

TEST_F(StoreStackTest, DeleteAllDeletesTheEntityOnlyAndDoesNotSave) {
    VLPelloranAppDelegate d([] { return model(); });
    ASSERT_TRUE(addThroughThreadedContext(d, 3));
    ASSERT_TRUE(addThroughThreadedContext(d, 2, "VLTestSubItem"));
    d.saveContext();
    auto main = d.managedObjectContext();

    d.deleteAllObjectsWithEntityName("VLTestStrict", main);  // has no objects
    EXPECT_FALSE(main->hasChanges());
    d.deleteAllObjectsWithEntityName("NoSuchEntity", main);  // the fetch fails
    EXPECT_FALSE(main->hasChanges());

    d.deleteAllObjectsWithEntityName("VLTestItem", main);
    // Of the 3 items and 2 sub-items only the 3 are marked. The table keeps 3 + 2 = 5 rows until
    // the save and 2 after it.
    EXPECT_EQ(main->deletedObjects().size(), 3u) << "sub-entities are not included";
    EXPECT_EQ(rowsInStoreFile("VLTestItem"), 5) << "nothing saved";
    d.saveContext();
    EXPECT_EQ(rowsInStoreFile("VLTestItem"), 2);
}

TEST_F(StoreStackTest, SaveGivenContextPicksTheWayByThread) {
    VLPelloranAppDelegate d([] { return model(); });
    auto main = d.managedObjectContext();
    main->insertNewObjectForEntityForName("VLTestItem");
    d.saveGivenContext(main);
    EXPECT_FALSE(main->hasChanges());
    EXPECT_EQ(rowsInStoreFile("VLTestItem"), 1);

    auto threaded = d.threadedContext();
    threaded->performBlockAndWait([&] { threaded->insertNewObjectForEntityForName("VLTestItem"); });
    d.saveGivenContext(threaded);
    // One object saved before plus the one just handed up by the threaded context.
    EXPECT_EQ(main->countForFetchRequest(*FetchRequest::fetchRequestWithEntityName("VLTestItem")), 2u);

    // From another thread even the main context goes through its queue.
    main->insertNewObjectForEntityForName("VLTestItem");
    std::thread other([&] { d.saveGivenContext(main); });
    // The save is carried out on the main queue, so this thread has to keep its run loop going
    // before it joins. The limit of 10 seconds stops a save that never comes from hanging the
    // test.
    Date limit = Date::now().dateByAddingTimeInterval(10);
    while (main->hasChanges() && Date::now() < limit) RunLoop::main().runMode(RunLoop::kDefaultMode, limit);
    other.join();
    // One row from the first save, one handed up by the threaded context and one inserted last.
    EXPECT_EQ(rowsInStoreFile("VLTestItem"), 3) << "the main context, with what the threaded save gave it";
}

TEST_F(StoreStackTest, AStoreThatCannotBeAddedIsLoggedSetAsideAndReplaced) {
    {
        // 4096 times 'z' has no SQLite header, so the file cannot be opened as a store. The inner
        // scope closes the stream before the delegate gets to the file.
        std::ofstream garbage(Home::documents() + "/Model.sqlite", std::ios::binary);
        garbage << std::string(4096, 'z');
    }
    VLPelloranAppDelegate d([] { return model(); });
    auto main = d.managedObjectContext();
    ASSERT_TRUE(main);
    EXPECT_FALSE(d.persistentStoreCoordinator()->persistentStores().empty()) << "a fresh store replaces it";
    auto lines = sink->taken();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("1/8 Core Data Error adding the store to the persistance coordinator Error Domain=", 0),
              0u)
        << lines[0];
    EXPECT_NE(lines[0].find("Model.sqlite"), std::string::npos);
    EXPECT_EQ(lines[1].rfind("4/8 The store could not be opened", 0), 0u) << lines[1];
    {
        // The old file must survive byte for byte under its new name.
        std::ifstream kept(Home::documents() + "/Model.sqlite.unopenable", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), std::string(4096, 'z'));
    }

    // Saves reach the new store.
    main->insertNewObjectForEntityForName("VLTestItem");
    d.saveContext();
    EXPECT_TRUE(sink->taken().empty());
    EXPECT_FALSE(main->hasChanges());
}

TEST_F(StoreStackTest, AModelChangeMappedAutomaticallyKeepsTheOldStoresData) {
    {
        // The inner scope ends the first delegate before the second one opens the same file.
        VLPelloranAppDelegate old([] { return model(false); });
        ASSERT_TRUE(addThroughThreadedContext(old, 7));
        old.saveContext();
    }
    VLPelloranAppDelegate d([] { return model(true); });
    auto main = d.managedObjectContext();
    ASSERT_EQ(d.persistentStoreCoordinator()->persistentStores().size(), 1u);
    auto items = main->executeFetchRequest(*FetchRequest::fetchRequestWithEntityName("VLTestItem"));
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 7u);
    // The rows were written without a rating, so the 3.0 comes from the new model's default.
    EXPECT_EQ((*items)[0]->valueForKey("rating"), Value(3.0));
    // An empty log shows that the old store was taken over and not set aside as in the test above.
    EXPECT_TRUE(sink->taken().empty());
}

}  // namespace
