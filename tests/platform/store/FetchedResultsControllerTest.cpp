/*
 * Checks how a fetched results controller sorts objects into sections and what it tells its
 * delegate when they change. The tests change objects in the main context, or in a background
 * context whose parent is the main one, then run the main loop's waiting work by hand. A recorder
 * turns each delegate call into a line of text, so both the content and the order of the calls can
 * be compared.
 */
#include <gtest/gtest.h>

#include "platform/foundation/RunLoop.h"
#include "platform/store/FetchedResultsController.h"
#include "tests/platform/store/StoreTestSupport.h"

using namespace pf;
using namespace storetest;

namespace {

// Writes a move as "move a1 {0, 1} -> {1, 0}"; an insertion has only the arrow part, and a
// deletion only the path before it. Sections are written with + or -, their index and their name.
class Recorder : public FetchedResultsControllerDelegate {
public:
    std::vector<std::string> events;
    void controllerWillChangeContent(FetchedResultsController&) override { events.push_back("will"); }
    void didChangeSection(FetchedResultsController&, const std::shared_ptr<FetchedResultsSectionInfo>& s,
                          std::size_t index, FetchedResultsChangeType type) override {
        events.push_back(std::string(type == FetchedResultsChangeType::Insert ? "+section " : "-section ") +
                         std::to_string(index) + " " + s->name());
    }
    void didChangeObject(FetchedResultsController&, const ManagedObjectPtr& o, const std::optional<IndexPath>& from,
                         FetchedResultsChangeType type, const std::optional<IndexPath>& to) override {
        // Indexed by the numeric value of the change type, which starts at 1 for an insertion; the
        // empty first entry fills place 0. The order must follow the enum.
        static const char* names[] = {"", "insert", "delete", "move", "update"};
        std::string e = std::string(names[static_cast<int>(type)]) + " " + o->valueForKey("title").stringValue();
        if (from) e += " " + from->description();
        if (to) e += " -> " + to->description();
        events.push_back(e);
    }
    void controllerDidChangeContent(FetchedResultsController&) override { events.push_back("did"); }
};

// Goes on until nothing is ready, so work queued by other work is run too. Tests call it on the
// main thread where an application would let its loop turn.
void drainMainQueue() {
    while (RunLoop::main().runReadyWork()) {
    }
}

// The main-queue context over the store, as the application has it.
class ControllerTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        stack = std::make_unique<Stack>();
        main = ManagedObjectContext::create(ConcurrencyType::MainQueue);
        main->setPersistentStoreCoordinator(stack->coordinator);
        background = ManagedObjectContext::create(ConcurrencyType::PrivateQueue);
        // The background context has no coordinator of its own: its saves go up into the main
        // context, which is how they reach a controller there.
        background->setParentContext(main);
    }
    // Runs off what is still queued while the contexts and the recorder exist, so nothing is left
    // for the next test's loop.
    void TearDown() override { drainMainQueue(); }

    // The title joins group and idx, so add("a", 1) is "a1" in the recorded events. The object is
    // unsaved and has no rating set; callers that need a certain section set it.
    ManagedObjectPtr add(const std::string& group, int idx) {
        auto o = main->insertNewObjectForEntityForName("Item");
        o->setValueForKey(group + std::to_string(idx), "title");
        o->setValueForKey(idx, "idx");
        return o;
    }

    std::shared_ptr<FetchedResultsController> controller(std::optional<Predicate> predicate = std::nullopt) {
        auto r = request("Item");
        r->setPredicate(std::move(predicate));
        // The section key has to be the first sort key, so that the objects of one section lie
        // together; idx orders them within it.
        r->setSortDescriptors({SortDescriptor("rating", true), SortDescriptor("idx", true)});
        auto c = FetchedResultsController::create(r, main, "rating");
        // The delegate is set before the first fetch, and the tests still expect no events until
        // something changes.
        c->setDelegate(recorder);
        EXPECT_TRUE(c->performFetch());
        return c;
    }

    std::unique_ptr<Stack> stack;
    std::shared_ptr<ManagedObjectContext> main, background;
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(ControllerTest, SectionsFollowTheSectionKey) {
    for (int i = 0; i < 3; ++i) add("a", i)->setValueForKey(1.0, "rating");
    add("b", 0)->setValueForKey(2.0, "rating");
    ASSERT_TRUE(main->save());
    auto c = controller();
    ASSERT_EQ(c->sections().size(), 2u);
    // The rating is the number 1.0, but the section name is its text without a fraction.
    EXPECT_EQ(c->sections()[0]->name(), "1");
    EXPECT_EQ(c->sections()[0]->numberOfObjects(), 3u);
    EXPECT_EQ(c->sections()[1]->numberOfObjects(), 1u);
    EXPECT_EQ(c->objectAtIndexPath({1, 0})->valueForKey("title"), Value("b0"));
    // A row past the end and a negative section give no object instead of failing.
    EXPECT_FALSE(c->objectAtIndexPath({1, 1}));
    EXPECT_FALSE(c->objectAtIndexPath({-1, 0}));
    EXPECT_EQ(c->indexPathForObject(c->objectAtIndexPath({0, 2})), (IndexPath{0, 2}));
    EXPECT_EQ(c->fetchedObjects()->size(), 4u);
}

TEST_F(ControllerTest, ChangesOnTheMainContextArriveOnTheNextTurnOfTheMainLoop) {
    auto a0 = add("a", 0);
    auto a1 = add("a", 1);
    a0->setValueForKey(1.0, "rating");
    a1->setValueForKey(1.0, "rating");
    ASSERT_TRUE(main->save());
    // Runs off the work queued by the inserts and the save before the controller exists, so the
    // events below come only from the later changes.
    drainMainQueue();
    auto c = controller();

    a1->setValueForKey(5.0, "rating");  // into a section of its own
    EXPECT_TRUE(recorder->events.empty()) << "told on the next turn, not inside the setter";
    drainMainQueue();
    // The path before the arrow counts in the old layout and the one after it in the new, where
    // section 1 has just been added. The section is reported before the object that moves into it.
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"will", "+section 1 5", "move a1 {0, 1} -> {1, 0}", "did"}));
    recorder->events.clear();

    a0->setValueForKey(Data{1}, "payload");  // not a sort key: an update in place
    drainMainQueue();
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"will", "update a0 {0, 0}", "did"}));
    recorder->events.clear();

    main->deleteObject(a0);
    drainMainQueue();
    // a0 was alone in section 0 after a1 had moved away, so its section goes with it, and both are
    // given at their old places.
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"will", "-section 0 1", "delete a0 {0, 0}", "did"}));
    EXPECT_EQ(c->sections().size(), 1u);
}

TEST_F(ControllerTest, ABackgroundSaveReachesTheControllerThroughTheMainQueue) {
    auto c = controller(key("idx") < 10);
    background->performBlockAndWait([&] {
        // Inserted out of order, and with 20 outside the predicate, so the events must follow the
        // sort order and not the order of insertion.
        for (int i : {3, 1, 20}) {
            auto o = background->insertNewObjectForEntityForName("Item");
            o->setValueForKey("n" + std::to_string(i), "title");
            o->setValueForKey(i, "idx");
            o->setValueForKey(1.0, "rating");
        }
        ASSERT_TRUE(background->save());
    });
    // The save has returned, but the controller speaks only once the main loop runs.
    EXPECT_TRUE(recorder->events.empty());
    drainMainQueue();
    EXPECT_EQ(recorder->events,
              (std::vector<std::string>{"will", "+section 0 1", "insert n1 -> {0, 0}", "insert n3 -> {0, 1}", "did"}))
        << "the one outside the predicate stays out";
    EXPECT_EQ(c->fetchedObjects()->size(), 2u);

    // Leaving the predicate is a deletion.
    recorder->events.clear();
    background->performBlockAndWait([&] {
        auto r = request("Item");
        r->setPredicate(key("idx") == 3);
        auto o = background->executeFetchRequest(*r).value().at(0);
        // idx 30 no longer meets idx < 10, so the controller reports a deletion although the
        // object lives on. n1 stays in the section, so no section event comes with it.
        o->setValueForKey(30, "idx");
        ASSERT_TRUE(background->save());
    });
    drainMainQueue();
    EXPECT_EQ(recorder->events, (std::vector<std::string>{"will", "delete n3 {0, 1}", "did"}));
}

TEST_F(ControllerTest, MainContextBlocksRunOnTheMainLoop) {
    bool ran = false;
    main->performBlock([&] { ran = true; });
    EXPECT_FALSE(ran);
    drainMainQueue();
    EXPECT_TRUE(ran);
    // From a private queue, a main-context wait is served by the main loop;
    // from inside a wait of the main thread it runs at once.
    bool nested = false;
    // The main thread is blocked in the outer wait and cannot turn its loop, so the inner wait
    // would never end if it needed a turn of the loop. Nothing was changed in the main context, so
    // nested becomes true once the inner block has run.
    background->performBlockAndWait([&] { main->performBlockAndWait([&] { nested = !main->hasChanges(); }); });
    EXPECT_TRUE(nested);
}

}  // namespace
