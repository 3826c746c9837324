// A sub-entity's fetch on a shared table: asked by value of an indexed
// column (or through a to-one's inverse), SQLite reads that column's index
// rather than every row of the kind; asked otherwise, the kind's index.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "tests/platform/store/StoreTestSupport.h"

using namespace pf;
using namespace storetest;

namespace {

// Song and Photo both live in Item's table. Of the columns there uid is declared indexed and title
// is not, which gives one fetch by index and one without; the shelf column is the inverse that a
// shelf's photos are found through.
std::shared_ptr<ManagedObjectModel> kindIndexModel() {
    auto model = ManagedObjectModel::create("kinds");
    auto& shelf = model->addEntity("Shelf");
    shelf.addAttribute("name", AttributeType::String);
    shelf.addToManyRelationship("photos", "Photo").setInverse("shelf");
    auto& item = model->addEntity("Item");
    item.addAttribute("title", AttributeType::String);
    model->addEntity("Song").setParentEntity("Item").addAttribute("artist", AttributeType::String);
    auto& photo = model->addEntity("Photo").setParentEntity("Item");
    photo.addAttribute("uid", AttributeType::String).setIndexed(true);
    photo.addToOneRelationship("shelf", "Shelf").setInverse("photos");
    return model;
}

/// The last statement `work` sends that reads the shared table.
std::string kindIndexStatement(const Stack& s, const std::function<void()>& work) {
    // Collects whatever is sent while the work runs and picks afterwards, which keeps the observer
    // short. The lock covers calls from another thread.
    std::mutex m;
    std::vector<std::string> statements;
    PersistentStoreCoordinator::setSQLDebugObserver([&](const std::string& sql) {
        std::lock_guard lock(m);
        statements.push_back(sql);
    });
    s.run(work);
    // Removed before the list is read, so nothing can append to it during the loop and the
    // references to locals do not outlive them.
    PersistentStoreCoordinator::setSQLDebugObserver(nullptr);
    std::string found;
    for (auto& sql : statements)
        if (sql.rfind("SELECT", 0) == 0 && sql.find("FROM \"Item\"") != std::string::npos) found = sql;
    return found;
}

class KindIndexTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        stack_ = std::make_unique<Stack>(kindIndexModel());
        ASSERT_FALSE(stack_->error);
        stack_->run([&] {
            auto shelf = stack_->context->insertNewObjectForEntityForName("Shelf");
            shelf->setValueForKey("first", "name");
            // Every third row is a Song, starting with 0, so 300 rows give 100 songs and 200
            // photos. That leaves enough rows of both kinds in one table for the choice of index
            // to matter.
            for (int i = 0; i < 300; ++i) {
                auto photo = stack_->context->insertNewObjectForEntityForName(i % 3 ? "Photo" : "Song");
                photo->setValueForKey("item " + std::to_string(i), "title");
                if (i % 3) {
                    photo->setValueForKey("U" + std::to_string(i), "uid");
                    // All photos go on one shelf, so reading its relationship must return 200
                    // objects.
                    photo->setRelatedObject(shelf, "shelf");
                }
            }
            ASSERT_TRUE(stack_->context->save());
        });
    }
    void TearDown() override {
        // The stack goes before the base class tears down, not with the fixture's members after
        // it.
        stack_.reset();
        StoreTest::TearDown();
    }

    std::unique_ptr<Stack> stack_;
};

TEST_F(KindIndexTest, AFetchByAnIndexedValueReadsThatIndex) {
    for (bool list : {false, true}) {
        SCOPED_TRACE(list ? "in a list" : "equal");
        auto fetch = request("Photo");
        // The title condition is true for each row and has no index. It is there to show that an
        // extra condition does not draw SQLite away from the uid index.
        fetch->setPredicate(Predicate::andPredicate(
            {list ? Predicate::comparison("uid", Predicate::Operator::In, Value(Array{Value("U1"), Value("U2")}))
                  : Predicate::comparison("uid", Predicate::Operator::Equal, "U1"),
             Predicate::comparison("title", Predicate::Operator::NotEqual, "none")}));
        std::size_t count = 0;
        std::string sql = kindIndexStatement(*stack_, [&] {
            auto found = stack_->context->executeFetchRequest(*fetch);
            count = found ? found->size() : 0;
        });
        // U1 and U2 both exist, as 1 and 2 are not multiples of 3.
        EXPECT_EQ(count, list ? 2u : 1u);
        ASSERT_FALSE(sql.empty()) << "no fetch statement seen";
        std::string plan = queryPlan(sql);
        EXPECT_NE(plan.find("pf_idx_Item_uid"), std::string::npos) << sql << "\n" << plan;
    }
}

TEST_F(KindIndexTest, AFetchWithoutAnIndexedValueKeepsTheKindsIndex) {
    auto fetch = request("Photo");
    // Row 10 is a Photo, since 10 % 3 is 1, so exactly one row matches. With no index on title,
    // narrowing to the kind is the best the database can do.
    fetch->setPredicate(Predicate::comparison("title", Predicate::Operator::Equal, "item 10"));
    std::size_t count = 0;
    std::string sql = kindIndexStatement(*stack_, [&] {
        auto found = stack_->context->executeFetchRequest(*fetch);
        count = found ? found->size() : 0;
    });
    EXPECT_EQ(count, 1u);
    ASSERT_FALSE(sql.empty());
    std::string plan = queryPlan(sql);
    EXPECT_NE(plan.find("pf_idx_Item_ent"), std::string::npos) << sql << "\n" << plan;
}

TEST_F(KindIndexTest, AToManyOfASubEntityReadsItsInversesIndex) {
    // A store of its own, so the relationship is read from the file.
    Stack reader(kindIndexModel());
    ASSERT_FALSE(reader.error);
    ManagedObjectPtr shelf;
    reader.run([&] {
        auto shelves = reader.context->executeFetchRequest(*request("Shelf"));
        // The shelf is fetched before the observer is set, so the statement caught later belongs
        // to the relationship. Any other number of shelves leaves the pointer null and the
        // assertion below stops the test.
        if (shelves && shelves->size() == 1) shelf = shelves->front();
    });
    ASSERT_TRUE(shelf);
    std::size_t count = 0;
    // Asking for the related objects is what sends the read; the count is taken on the context's
    // queue together with it.
    std::string sql = kindIndexStatement(reader, [&] { count = shelf->relatedObjects("photos").size(); });
    EXPECT_EQ(count, 200u);
    ASSERT_FALSE(sql.empty()) << "no fault statement seen";
    std::string plan = queryPlan(sql);
    // The rows are found by their shelf column, the to-one side of the relationship, and not by
    // walking the photos.
    EXPECT_NE(plan.find("pf_idx_Item_shelf"), std::string::npos) << sql << "\n" << plan;
}

}  // namespace
