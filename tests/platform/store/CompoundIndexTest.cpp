// Compound indexes: made with the store (and for stores made before they
// were declared), and used by SQLite for a page query under one key.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "tests/platform/store/StoreTestSupport.h"

using namespace pf;
using namespace storetest;

namespace {

// Carries Page, the root entity, even though pageModel declares the index on VideoPage. The tests
// look for this exact name in query plans and in sqlite_master.
constexpr const char* kIndexName = "pf_idx_Page_fetchIdentifier_idx";

// The flag changes nothing but the compound index. A store made with false and opened with true
// therefore differs from its model in that index alone.
std::shared_ptr<ManagedObjectModel> pageModel(bool withIndex) {
    auto model = ManagedObjectModel::create("pages");
    auto& page = model->addEntity("Page");
    // Also marked as indexed by itself, so a plan that merely uses some index proves little; the
    // plan check has to look for the compound index by its full name.
    page.addAttribute("fetchIdentifier", AttributeType::String).setIndexed(true);
    page.addAttribute("idx", AttributeType::Integer32).setDefaultValue(0);
    page.addAttribute("title", AttributeType::String);
    auto& video = model->addEntity("VideoPage").setParentEntity("Page");
    video.addAttribute("duration", AttributeType::Double);
    // Declared on a sub-entity over inherited attributes: it lands on the shared table.
    if (withIndex) video.addCompoundIndex({"fetchIdentifier", "idx"});
    return model;
}

// Saves perKey rows under each of two keys, with idx running from 0 to perKey - 1 under both. Odd
// idx values become VideoPage and even ones Page, so perKey 3 gives 6 rows, 2 of them VideoPage,
// and perKey 4 gives 8 rows, 4 of them VideoPage.
void fill(const Stack& s, int perKey) {
    s.run([&] {
        for (const char* key : {"CT1-FT0-OM1-OC11-FL-SK", "CT1-FT0-OM2-OC11-FL-SK"}) {
            for (int i = 0; i < perKey; ++i) {
                auto page = s.context->insertNewObjectForEntityForName(i % 2 ? "VideoPage" : "Page");
                page->setValueForKey(key, "fetchIdentifier");
                page->setValueForKey(i, "idx");
                page->setValueForKey("item " + std::to_string(i), "title");
            }
        }
        ASSERT_TRUE(s.context->save());
    });
}

class CompoundIndexTest : public StoreTest {};

TEST_F(CompoundIndexTest, PageQueryUnderOneKeyUsesTheIndexForRangeAndOrder) {
    Stack s(pageModel(true));
    ASSERT_FALSE(s.error);
    // Both keys hold the same idx values, 0 to 399, so a query that ignored the key would find
    // twice the rows expected below.
    fill(s, 400);

    struct Case {
        bool ascending;
    };
    // One index has to serve both directions: SQLite can walk it backward for the descending sort.
    for (Case c : {Case{true}, Case{false}}) {
        SCOPED_TRACE(c.ascending ? "ascending" : "descending");
        std::mutex m;
        std::vector<std::string> statements;
        // The lock keeps the list whole if statements are reported from a thread other than the
        // test's.
        PersistentStoreCoordinator::setSQLDebugObserver([&](const std::string& sql) {
            std::lock_guard lock(m);
            statements.push_back(sql);
        });
        auto fetch = request("Page");
        fetch->setPredicate(Predicate::andPredicate({
            Predicate::comparison("fetchIdentifier", Predicate::Operator::Equal, "CT1-FT0-OM1-OC11-FL-SK"),
            Predicate::comparison("idx", Predicate::Operator::GreaterOrEqual, 210),
            Predicate::comparison("idx", Predicate::Operator::Less, 420),
        }));
        fetch->setSortDescriptors({SortDescriptor("idx", c.ascending)});
        std::optional<std::vector<ManagedObjectPtr>> found;
        Value first;
        s.run([&] {
            found = s.context->executeFetchRequest(*fetch);
            if (found && !found->empty()) first = found->front()->valueForKey("idx");
        });
        // Taken off before the assertions, because the observer refers to the mutex and the list
        // of this pass, and a failing ASSERT would leave the function with it still set.
        PersistentStoreCoordinator::setSQLDebugObserver(nullptr);

        ASSERT_TRUE(found);
        // The range asks for 210 up to but not including 420, but idx ends at 399: 399 - 210 + 1 =
        // 190. Pages and VideoPages both count, since the fetch on the parent entity takes in its
        // sub-entity.
        ASSERT_EQ(found->size(), 190u);
        EXPECT_EQ(first, Value(c.ascending ? 210 : 399));
        std::string select;
        // Keeps the last SELECT that names the table. The quotes are part of the search, so a
        // statement naming only "VideoPage" does not match.
        for (auto& sql : statements) {
            if (sql.rfind("SELECT", 0) == 0 && sql.find("\"Page\"") != std::string::npos) select = sql;
        }
        ASSERT_FALSE(select.empty()) << "no fetch statement seen";
        auto plan = queryPlan(select);
        EXPECT_NE(plan.find(kIndexName), std::string::npos) << plan;
        // Rows come in index order; at most ties of one idx are put in key order.
        EXPECT_EQ(plan.find("TEMP B-TREE FOR ORDER BY"), std::string::npos) << plan;
    }
}

TEST_F(CompoundIndexTest, AStoreMadeBeforeTheIndexGetsItWhenOpened) {
    {
        // The inner scope ends this stack before the same file is looked at and opened with the
        // new model.
        Stack old(pageModel(false));
        ASSERT_FALSE(old.error);
        fill(old, 3);
    }
    const std::string lookup =
        std::string("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = '") + kIndexName + "'";
    EXPECT_EQ(countRows(lookup), 0);
    // Opened without migration options: an index alone changes no layout.
    Stack reopened(pageModel(true), storePath(), Dictionary());
    ASSERT_FALSE(reopened.error) << reopened.error->description();
    EXPECT_EQ(countRows(lookup), 1);
    // 3 rows under each of 2 keys: the rows saved before the index was added are still there.
    EXPECT_EQ(countRows("SELECT COUNT(*) FROM Page"), 6);
}

TEST_F(CompoundIndexTest, OnlyATableSharedByEntitiesIndexesTheEntityColumn) {
    auto model = pageModel(false);
    // Note has neither parent nor sub-entity, so its table holds rows of one entity and an index
    // on the entity column would tell nothing apart. Page's table also holds VideoPage rows.
    model->addEntity("Note").addAttribute("text", AttributeType::String);
    Stack s(model);
    ASSERT_FALSE(s.error);
    fill(s, 4);
    struct Case {
        const char* index;
        long long expected;
    };
    for (Case c : {Case{"pf_idx_Page_ent", 1}, Case{"pf_idx_Note_ent", 0}}) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(countRows(std::string("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = '") +
                            c.index + "'"),
                  c.expected);
    }
    // Sub-entity fetches on the shared table still tell the rows apart.
    s.run([&] {
        auto videos = s.context->executeFetchRequest(*FetchRequest::fetchRequestWithEntityName("VideoPage"));
        ASSERT_TRUE(videos);
        // Of idx 0 to 3, the odd ones 1 and 3 are VideoPage, under each of 2 keys: 4 of the 8
        // rows.
        EXPECT_EQ(videos->size(), 4u);
    });
}

TEST_F(CompoundIndexTest, AnIndexOverAnUnknownOrTransientAttributeIsRefused) {
    for (const char* name : {"nosuch", "note"}) {
        SCOPED_TRACE(name);
        auto model = ManagedObjectModel::create("bad");
        auto& e = model->addEntity("Page");
        e.addAttribute("idx", AttributeType::Integer32);
        e.addAttribute("note", AttributeType::String).setTransient(true);
        // Pairs a valid attribute with the bad one, so one good name is not enough. "nosuch" is
        // declared nowhere; "note" is declared but transient. The refusal is expected from
        // finish(), not from this call.
        e.addCompoundIndex({"idx", name});
        ErrorPtr error;
        EXPECT_FALSE(model->finish(&error));
        EXPECT_TRUE(error);
    }
}

}  // namespace
