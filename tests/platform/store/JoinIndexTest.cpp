// Key paths across two to-one relationships, with either of them absent:
// the rows a fetch returns from SQL are the ones evaluation in memory picks,
// and a fetch asked by a related row's indexed value starts from that
// table's index instead of reading every row of the fetched kind.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/store/Predicate.h"
#include "tests/platform/store/StoreTestSupport.h"

using namespace pf;
using namespace storetest;

namespace {

/// Root 1-n Day 1-n Shot; Shot and Clip share Item's table.
std::shared_ptr<ManagedObjectModel> joinIndexModel() {
    // The three indexed attributes, Root.key, Day.date and Shot.uid, are the ones whose indexes
    // the plan tests look for. Item.idx carries none, so a predicate on it gives SQLite no index
    // by value.
    auto model = ManagedObjectModel::create("joins");
    auto& root = model->addEntity("Root");
    root.addAttribute("key", AttributeType::String).setIndexed(true);
    root.addToManyRelationship("days", "Day").setInverse("root");
    auto& day = model->addEntity("Day");
    day.addAttribute("date", AttributeType::String).setIndexed(true);
    day.addToOneRelationship("root", "Root").setInverse("days");
    day.addToManyRelationship("shots", "Shot").setInverse("day");
    auto& item = model->addEntity("Item");
    item.addAttribute("idx", AttributeType::Integer32).setDefaultValue(0);
    model->addEntity("Clip").setParentEntity("Item").addAttribute("length", AttributeType::Double);
    auto& shot = model->addEntity("Shot").setParentEntity("Item");
    shot.addAttribute("uid", AttributeType::String).setIndexed(true);
    shot.addToOneRelationship("day", "Day").setInverse("shots");
    return model;
}

// The name exists only to link shots to days while the rows are built; it is never stored.
struct JoinIndexDay {
    const char* name;
    const char* date;  // nullptr: no date
    const char* root;  // nullptr: no root; "" : the root without a key
};

/// Days under roots "A", "B" and one without a key; a day without a root and
/// one without a date; shot 7 has no day.
void insertJoinIndexRows(ManagedObjectContext& context) {
    std::map<std::string, ManagedObjectPtr> roots, days;
    for (const char* key : {"A", "B", ""}) {
        roots[key] = context.insertNewObjectForEntityForName("Root");
        // The empty string is a usable map key but is not stored: that root keeps a nil key, which
        // differs from having no root at all.
        if (*key) roots[key]->setValueForKey(key, "key");
    }
    // The date 2024-01-01 occurs under A, under B and without a root, so a test by date and a test
    // by root pick different shots.
    const JoinIndexDay dayRows[] = {{"d1", "2024-01-01", "A"},     {"d2", "2024-01-02", "A"}, {"d3", "2024-01-01", "B"},
                                    {"d4", "2024-01-01", nullptr}, {"d5", nullptr, "A"},      {"d6", "2024-01-03", ""}};
    for (const auto& d : dayRows) {
        auto day = context.insertNewObjectForEntityForName("Day");
        if (d.date) day->setValueForKey(d.date, "date");
        // The names must match the map above: operator[] on an unknown one would quietly add a
        // null pointer instead of failing.
        if (d.root) day->setRelatedObject(roots[d.root], "root");
        days[d.name] = day;
    }
    // Each shot stands for one path through the data. Shot 6 reaches root A through a day without
    // a date, 5 stops at a day without a root, 7 has no day, and 8 reaches a root whose key is
    // nil.
    const std::pair<int, const char*> shots[] = {{1, "d1"}, {2, "d1"}, {3, "d2"},    {4, "d3"},
                                                 {5, "d4"}, {6, "d5"}, {7, nullptr}, {8, "d6"}};
    for (const auto& [idx, dayName] : shots) {
        auto shot = context.insertNewObjectForEntityForName("Shot");
        shot->setValueForKey(idx, "idx");
        shot->setValueForKey("s" + std::to_string(idx), "uid");
        if (dayName) shot->setRelatedObject(days[dayName], "day");
    }
    // Rows of another kind in the same table, never returned.
    for (int idx : {1, 2, 3}) context.insertNewObjectForEntityForName("Clip")->setValueForKey(idx, "idx");
}

// A set, because these fetches ask for no sort order. Repeated rows collapse in it, so it tells
// which shots came back, not how often.
std::set<int> joinIndexIdxs(const std::vector<ManagedObjectPtr>& objects) {
    std::set<int> out;
    for (auto& o : objects) out.insert(o->valueForKey("idx").intValue());
    return out;
}

// The expected numbers are the idx values of the shots, as inserted above.
struct JoinIndexCase {
    const char* name;
    Predicate predicate;
    std::set<int> expected;
};

// An absent step anywhere on a key path reads as nil, and nil fails ==, in and beginsWith but
// passes != and a negated comparison. So != "A" gives 4 (key B) together with 5, 7 and 8, which
// have no key to compare.
std::vector<JoinIndexCase> joinIndexCases() {
    using P = Predicate;
    // Picks shots 1 and 2 through d1, 3 through d2 and 6 through d5. Reused in the combined cases,
    // where a second condition narrows or widens this set.
    const Predicate ofA = key("day.root.key") == "A";
    return {
        {"two hops equal", ofA, {1, 2, 3, 6}},
        {"two hops and one hop", ofA && key("day.date") == "2024-01-01", {1, 2}},
        {"one hop equal", key("day.date") == "2024-01-01", {1, 2, 4, 5}},
        {"two hops nil: no day, no root, no key", key("day.root.key").isNil(), {5, 7, 8}},
        {"two hops not nil", key("day.root.key").isNotNil(), {1, 2, 3, 4, 6}},
        {"two hops not equal keeps the absent", key("day.root.key") != "A", {4, 5, 7, 8}},
        {"to-one at the second hop nil", key("day.root").isNil(), {5, 7}},
        {"one hop nil", key("day.date").isNil(), {6, 7}},
        {"two hops equal and one hop nil", ofA && key("day.date").isNil(), {6}},
        {"two hops in", key("day.root.key").in({"A", "B"}), {1, 2, 3, 4, 6}},
        {"one hop ordered", key("day.date") > "2024-01-01", {3, 8}},
        {"two hops beginswith [c]", key("day.root.key").beginsWith("a", P::CaseInsensitive), {1, 2, 3, 6}},
        {"two hops equal [c]", key("day.root.key").equals("b", P::CaseInsensitive), {4}},
        {"two hops equal, nothing", key("day.root.key") == "Z", {}},
        {"or with an absent day", ofA || key("day").isNil(), {1, 2, 3, 6, 7}},
        {"not", !ofA, {4, 5, 7, 8}},
        {"not of a conjunction", !(ofA && key("day.date") == "2024-01-02"), {1, 2, 4, 5, 6, 7, 8}},
        {"equal and an or inside", ofA && (key("day.date").isNil() || key("uid") == "s1"), {1, 6}},
        {"equal and an own indexed value", ofA && key("uid") == "s3", {3}},
        {"own indexed value list and two hops",
         key("uid").in({"s4", "s5", "s7"}) && key("day.root.key").isNil(),
         {5, 7}},
    };
}

class JoinIndexTest : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        // This stack writes the rows that the tests then read through stacks of their own, so a
        // fetch there cannot be answered from objects already in memory here.
        saved_ = std::make_unique<Stack>(joinIndexModel());
        ASSERT_FALSE(saved_->error);
        saved_->run([&] {
            insertJoinIndexRows(*saved_->context);
            ASSERT_TRUE(saved_->context->save());
        });
    }
    void TearDown() override {
        // Released before the base class tears down; as a member it would otherwise live on until
        // the fixture itself is destroyed.
        saved_.reset();
        StoreTest::TearDown();
    }

    /// The fetch's statement and what it found, read from the file by a stack of its own.
    std::pair<std::string, std::set<int>> fetchFromFile(const Predicate& predicate) {
        Stack reader(joinIndexModel());
        auto r = request("Shot");
        r->setPredicate(predicate);
        // The lock lets the observer be called from another thread than the one that waits here.
        std::mutex m;
        std::string statement;
        PersistentStoreCoordinator::setSQLDebugObserver([&](const std::string& sql) {
            std::lock_guard lock(m);
            // Keeps a statement that begins with SELECT and reads the shared table; a later match
            // replaces an earlier one, so the last is returned.
            if (sql.rfind("SELECT", 0) == 0 && sql.find("FROM \"Item\"") != std::string::npos) statement = sql;
        });
        std::set<int> found;
        reader.run([&] {
            // A failed fetch leaves the set empty, which callers see as no rows found.
            if (auto objects = reader.context->executeFetchRequest(*r)) found = joinIndexIdxs(*objects);
        });
        // The observer is static and its lambda refers to locals of this function, so it has to be
        // removed before they go out of scope.
        PersistentStoreCoordinator::setSQLDebugObserver(nullptr);
        return {statement, found};
    }

    std::unique_ptr<Stack> saved_;
};

TEST_F(JoinIndexTest, SqlAndMemoryPickTheSameRowsWhateverRelationshipIsAbsent) {
    // Keeps the context and lets the temporary stack go. It is made before the second home is set
    // up and the unsaved stack after it, so the saved and the unsaved rows stay apart.
    auto reader = Stack(joinIndexModel()).context;
    pftest::TempHome otherHome;
    Stack fresh(joinIndexModel());  // every object unsaved
    fresh.run([&] { insertJoinIndexRows(*fresh.context); });
    for (auto& c : joinIndexCases()) {
        auto r = request("Shot");
        // One request serves both contexts, so a difference in the result can come only from how
        // each of them evaluates it.
        r->setPredicate(c.predicate);
        reader->performBlockAndWait([&] {
            ErrorPtr error;
            auto found = reader->executeFetchRequest(*r, &error);
            ASSERT_TRUE(found) << c.name << ": " << (error ? error->description() : "");
            EXPECT_EQ(joinIndexIdxs(*found), c.expected) << "sql: " << c.name;
            // Counting is a separate call from fetching, so it is held to the same expectation,
            // with the size of the set as the number of rows.
            EXPECT_EQ(reader->countForFetchRequest(*r), c.expected.size()) << "count: " << c.name;
        });
        fresh.run([&] {
            EXPECT_EQ(joinIndexIdxs(*fresh.context->executeFetchRequest(*r)), c.expected) << "memory: " << c.name;
        });
    }
}

TEST_F(JoinIndexTest, AFetchByARelatedRowsIndexedValueStartsFromThatIndex) {
    // Each predicate matches something: the date 2024-01-02 leads to shot 3, with or without root
    // A, and root B leads to shot 4. A plan for a fetch that found nothing would prove little.
    const std::pair<const char*, Predicate> asked[] = {
        {"the day's date", key("day.date") == "2024-01-02"},
        {"the root's key and the day's date", key("day.root.key") == "A" && key("day.date") == "2024-01-02"},
        {"the root's key", key("day.root.key") == "B"},
    };
    for (const auto& [name, predicate] : asked) {
        SCOPED_TRACE(name);
        auto [sql, found] = fetchFromFile(predicate);
        ASSERT_FALSE(sql.empty()) << "no fetch statement seen";
        EXPECT_FALSE(found.empty());
        std::string plan = queryPlan(sql);
        // SQLite runs a join as nested loops and lists the outer loop first, so the first line
        // names the table the read starts from. For a plan of one line find gives npos and substr
        // takes it whole.
        std::string first = plan.substr(0, plan.find('\n'));
        // Either index will do, since with both conditions present the choice is left to SQLite's
        // planner.
        EXPECT_TRUE(first.find("pf_idx_Day_date") != std::string::npos ||
                    first.find("pf_idx_Root_key") != std::string::npos)
            << sql << "\n"
            << plan;
        // Looked for in the whole plan: the entity index at any level would mean walking the rows
        // of a kind.
        EXPECT_EQ(plan.find("pf_idx_Item_ent"), std::string::npos) << plan;
    }
}

TEST_F(JoinIndexTest, AFetchByItsOwnIndexedValueReadsItsOwnIndexFirst) {
    // Shot 3 hangs on d2 under root A, so both halves hold and the related condition cannot empty
    // the result. Its uid names a single row, which makes it the better start.
    auto [sql, found] = fetchFromFile(key("uid") == "s3" && key("day.root.key") == "A");
    EXPECT_EQ(found, std::set<int>{3});
    std::string plan = queryPlan(sql);
    EXPECT_NE(plan.substr(0, plan.find('\n')).find("pf_idx_Item_uid"), std::string::npos) << sql << "\n" << plan;
}

// Shot 7 has no day and passes each of these predicates: by nil, by !=, by its own idx in the or,
// and by the negated date. Finding it shows that the absent row survived the join, and the
// statement text shows by which kind of join.
TEST_F(JoinIndexTest, AKeyPathThatNilCanPassKeepsItsOuterJoin) {
    // Inner joins there would lose the shots without a day or root.
    for (const Predicate& p : {key("day.root.key").isNil(), key("day.root.key") != "A",
                               key("day.root.key") == "A" || key("idx") == 7, !(key("day.date") == "2024-01-01")}) {
        auto [sql, found] = fetchFromFile(p);
        EXPECT_TRUE(found.count(7)) << sql;
        EXPECT_NE(sql.find("LEFT JOIN"), std::string::npos) << sql;
    }
}

}  // namespace
