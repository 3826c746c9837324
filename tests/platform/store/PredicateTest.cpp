// Every predicate is decided three ways: by SQL over the saved rows, in
// memory over unsaved objects, and over plain dictionaries. They must agree.
#include <gtest/gtest.h>

#include <set>

#include "platform/store/Predicate.h"
#include "tests/platform/store/StoreTestSupport.h"

using namespace pf;
using namespace storetest;

namespace {

// One item's values. Title and rating are Values so that they can hold nil as well as text or a
// number. A null folder means the item is in none.
struct Row {
    int idx;
    Value title;
    Value rating;
    bool selected;
    const char* folder;
};

// The idx values must stay unique, since results are compared as sets of idx. A new row changes
// the expectations written with allBut by itself, but each set spelled out in cases() has to be
// checked by hand.
const std::vector<Row>& rows() {
    // Value() is nil and "" is an empty text: rows 8 and 9 keep the two apart. The last title is
    // split into pieces because a hex escape takes in every hex digit that follows it, so "\xAFc"
    // in one literal would be read as a single escape.
    static const std::vector<Row> r = {
        {1, "Alpha", 1.5, true, "F"},
        {2, "alpha", Value(), false, "F"},
        {3, "\xC3\x85lpha", 0.5, false, "G"},  // Ålpha
        {4, "O'Brien \"quoted\"", Value(), false, nullptr},
        {5, "100% pure", 3.0, false, nullptr},
        {6, "back\\slash", Value(), false, nullptr},
        {7, "under_score*star?q", Value(), false, nullptr},
        {8, Value(), Value(), false, nullptr},
        {9, "", Value(), false, nullptr},
        {10,
         "\xC3\x9Cn\xC3\xAF"
         "c\xC3\xB6"
         "d\xC3\xA9",
         Value(), false, nullptr},  // Ünïcödé
    };
    return r;
}

// What a predicate must select, as idx values. The name goes into the failure messages, the only
// sign of which case failed in the loop.
struct Case {
    const char* name;
    Predicate predicate;
    std::set<int> expected;
    bool dictionaries = true;  // constants of another type are coerced only by the store
};

// The complement within rows(): allBut({1, 5}) is {2, 3, 4, 6, 7, 8, 9, 10}, and allBut({}) is all
// ten.
std::set<int> allBut(std::set<int> out) {
    std::set<int> all;
    for (auto& r : rows()) {
        if (!out.count(r.idx)) all.insert(r.idx);
    }
    return all;
}

// The expected sets fix how nil behaves. An ordered comparison with nil is false and its negation
// true, unlike SQL's NULL, which stays unknown under NOT: rating > 1 selects {1, 5} (1.5 and 3.0),
// and its negation selects the other eight, seven of them without a rating.
std::vector<Case> cases() {
    using P = Predicate;
    // With c, "alpha" finds rows 1 and 2; row 3 starts with an accented letter and needs cd.
    // Likewise "ODE" matches the end of row 10 only once both case and accents are ignored.
    const unsigned c = P::CaseInsensitive, cd = P::CaseInsensitive | P::DiacriticInsensitive;
    // Constants are not bent to the attribute's type: idx == 4.7 selects nothing rather than row
    // 4, idx < 4.5 still includes 4, and idx != "4" selects all ten because a text differs from
    // every number.
    return {
        {"equal", key("title") == "Alpha", {1}},
        {"equal [c]", key("title").equals("alpha", c), {1, 2}},
        {"equal [cd]", key("title").equals("alpha", cd), {1, 2, 3}},
        {"quotes", key("title") == "O'Brien \"quoted\"", {4}},
        {"percent", key("title") == "100% pure", {5}},
        {"backslash", key("title") == "back\\slash", {6}},
        {"sql wildcards are text", key("title") == "100_ pure", {}},
        {"beginswith percent", key("title").beginsWith("100%"), {5}},
        {"beginswith underscore is no wildcard", key("title").beginsWith("100_"), {}},
        {"contains percent", key("title").contains("%"), {5}},
        {"contains backslash", key("title").contains("\\"), {6}},
        {"contains underscore", key("title").contains("_"), {7}},
        {"contains quote", key("title").contains("'"), {4}},
        {"contains [c]", key("title").contains("BRIEN", c), {4}},
        {"endswith [cd]", key("title").endsWith("ODE", cd), {10}},
        {"like star", key("title").like("*slash"), {6}},
        {"like escaped", key("title").like("under_score\\*star\\?q"), {7}},
        {"like question", key("title").like("?lpha"), {1, 2, 3}},
        {"like [c]", key("title").like("ALPHA", c), {1, 2}},
        {"matches", key("title").matches("[Aa]lpha"), {1, 2}},
        {"matches [c]", key("title").matches("ALPHA", c), {1, 2}},
        {"matches bad pattern", key("title").matches("(unclosed"), {}},
        {"nil", key("title").isNil(), {8}},
        {"not nil", key("title").isNotNil(), allBut({8})},
        {"not equal keeps nil", key("title") != "Alpha", allBut({1})},
        {"empty string", key("title") == "", {9}},
        {"in", key("title").in({"Alpha", "alpha", "zzz"}), {1, 2}},
        {"in [c]", key("title").in({"ALPHA"}, c), {1, 2}},
        {"in empty", key("title").in({}), {}},
        {"range", key("idx") > 3 && key("idx") <= 5, {4, 5}},
        {"not", !(key("idx") > 3), {1, 2, 3}},
        {"greater skips nil", key("rating") > 1, {1, 5}},
        {"not greater keeps nil", !(key("rating") > 1), allBut({1, 5})},
        {"less than integer constant", key("rating") < 1, {3}},
        {"bool", key("selected") == true, {1}},
        {"bool false", key("selected") == false, allBut({1})},
        {"or", key("idx") == 1 || key("title").isNil(), {1, 8}},
        {"to-one key path", key("folder.name") == "F", {1, 2}},
        {"to-one key path nil", key("folder.name").isNil(), allBut({1, 2, 3})},
        {"to-one nil", key("folder").isNil(), allBut({1, 2, 3})},
        // Without a folder the key path reads nil: only the tests nil can pass keep those items.
        {"to-one key path not equal", key("folder.name") != "F", allBut({1, 2})},
        {"to-one key path in", key("folder.name").in({"F", "G", "H"}), {1, 2, 3}},
        {"to-one key path ordered", key("folder.name") > "F", {3}},
        {"to-one key path beginswith [c]", key("folder.name").beginsWith("g", c), {3}},
        {"to-one key path and an own value", key("folder.name") == "F" && key("idx") > 1, {2}},
        {"to-one key path or", key("folder.name") == "G" || key("idx") == 4, {3, 4}},
        {"to-one key path not", !(key("folder.name") == "F"), allBut({1, 2})},
        {"to-one key path not, and", !(key("folder.name") == "F") && key("idx") < 5, {3, 4}},
        {"to-one key path nil or equal", key("folder.name").isNil() || key("folder.name") == "G", allBut({1, 2})},
        {"to-one key path and its nil", key("folder.name") == "F" && key("folder.name").isNil(), {}},
        {"true", Predicate::truePredicate(), allBut({})},
        {"false", !Predicate::truePredicate(), {}},
        {"text never equals a number", key("idx") == "4", {}},
        {"text never equals a number, not equal", key("idx") != "4", allBut({})},
        {"integer constant for a double", key("rating") == 3, {5}},
        {"real constant for an integer", key("idx") == 4.7, {}},
        {"real bound for an integer", key("idx") < 4.5, {1, 2, 3, 4}},
    };
}

// Must run on the context's queue. It leaves the objects unsaved, so that the caller decides
// whether they are read from the file or from memory.
void insertRows(ManagedObjectContext& context) {
    // Keyed by std::string, so the lookup below goes by the text of a row's folder name and not by
    // its pointer.
    std::map<std::string, ManagedObjectPtr> folders;
    for (const char* name : {"F", "G"}) {
        folders[name] = context.insertNewObjectForEntityForName("Folder");
        folders[name]->setValueForKey(name, "name");
    }
    for (auto& r : rows()) {
        auto item = context.insertNewObjectForEntityForName("Item");
        item->setValueForKey(r.idx, "idx");
        item->setValueForKey(r.title, "title");
        item->setValueForKey(r.rating, "rating");
        item->setValueForKey(r.selected, "selected");
        // The null check is needed because a std::string cannot be built from a null pointer. Rows
        // 4 to 10 stay without a folder, which the nil key path cases count on.
        if (r.folder) item->setRelatedObject(folders[r.folder], "folder");
    }
}

// A set, because the predicate cases ask for no sort order. It would also hide an object returned
// twice, which the separate count check on the saved rows can still show.
std::set<int> idxs(const std::vector<ManagedObjectPtr>& objects) {
    std::set<int> out;
    for (auto& o : objects) out.insert(o->valueForKey("idx").intValue());
    return out;
}

// The base fixture turns on the queue checks, which is why fetches and value reads in these tests
// run inside run or performBlockAndWait.
class PredicateTest : public StoreTest {};

// Two stacks hold the same rows, one saved and one not. Each case is then fetched by a new reader
// of the saved file, by the unsaved stack's own context and by a child of that context, and last
// evaluated on dictionaries.
TEST_F(PredicateTest, SqlMemoryAndDictionariesAgree) {
    Stack saved;
    saved.run([&] {
        insertRows(*saved.context);
        ASSERT_TRUE(saved.context->save());
    });
    // The temporary stack is gone after this line and only its context is kept. It has to be made
    // before the home changes: a Stack works out its store path when it is constructed.
    auto reader = Stack().context;  // reads the rows through SQL only
    pftest::TempHome otherHome;
    Stack fresh;  // every object unsaved
    // There is no save here, so a match in this stack or its child can only come from objects in
    // memory.
    fresh.run([&] { insertRows(*fresh.context); });
    auto child = fresh.child();  // sees its parent's unsaved objects

    for (auto& c : cases()) {
        // One request serves all three contexts, so a difference between them cannot come from how
        // the request was set up.
        auto r = request("Item");
        r->setPredicate(c.predicate);
        reader->performBlockAndWait([&] {
            ErrorPtr error;
            auto found = reader->executeFetchRequest(*r, &error);
            // A failed assertion leaves only this lambda. That protects the dereference below,
            // while the case still goes on to the other ways of deciding it.
            ASSERT_TRUE(found) << c.name << ": " << (error ? error->description() : "");
            EXPECT_EQ(idxs(*found), c.expected) << "sql: " << c.name;
            // The count is asked for by a call of its own, so it is checked apart from the fetched
            // objects.
            EXPECT_EQ(reader->countForFetchRequest(*r), c.expected.size()) << "count: " << c.name;
        });
        fresh.run(
            [&] { EXPECT_EQ(idxs(*fresh.context->executeFetchRequest(*r)), c.expected) << "memory: " << c.name; });
        child->performBlockAndWait(
            [&] { EXPECT_EQ(idxs(*child->executeFetchRequest(*r)), c.expected) << "parent's unsaved: " << c.name; });
        if (!c.dictionaries) continue;
        std::set<int> matched;
        for (auto& row : rows()) {
            // Nil titles and ratings are entered as nil values, whereas a missing folder gets no
            // entry at all. The path folder.name must read nil there too, or "not equal" would
            // lose rows 4 to 10.
            Dictionary d{{"idx", row.idx}, {"title", row.title}, {"rating", row.rating}, {"selected", row.selected}};
            if (row.folder) d.set("folder", Value(Dictionary{{"name", row.folder}}));
            if (c.predicate.evaluateWithObject(Value(d))) matched.insert(row.idx);
        }
        EXPECT_EQ(matched, c.expected) << "dictionaries: " << c.name;
    }
}

// Here the order counts, so the idx values go into vectors. For most orders the test only demands
// that both sides agree; the ends are pinned down for rating and title.
TEST_F(PredicateTest, SortOrderIsTheSameFromSqlAndFromMemory) {
    Stack saved;
    saved.run([&] {
        insertRows(*saved.context);
        ASSERT_TRUE(saved.context->save());
    });
    Stack fresh;  // reads the saved rows
    pftest::TempHome otherHome;
    Stack unsaved;
    unsaved.run([&] { insertRows(*unsaved.context); });
    using C = SortDescriptor::Comparison;
    // Seven rows have no rating, so idx breaks their ties, as it does for items sharing a folder.
    // The order by selected has no second key: nine rows tie there, and the lists match only if
    // both sides leave ties in the same order.
    std::vector<std::vector<SortDescriptor>> orders = {
        {SortDescriptor("title", true)},
        {SortDescriptor("title", false)},
        {SortDescriptor("title", true, C::CaseInsensitiveCompare)},
        {SortDescriptor("title", true, C::LocalizedCaseInsensitiveCompare)},
        {SortDescriptor("title", true, C::LocalizedStandardCompare)},
        {SortDescriptor("rating", false), SortDescriptor("idx", false)},
        {SortDescriptor("folder.name", true), SortDescriptor("idx", true)},
        {SortDescriptor("selected", true)},
    };
    for (auto& order : orders) {
        auto r = request("Item");
        r->setSortDescriptors(order);
        std::vector<int> sql, memory;
        fresh.run([&] {
            auto found = fresh.context->executeFetchRequest(*r);
            for (auto& o : *found) sql.push_back(o->valueForKey("idx").intValue());
        });
        unsaved.run([&] {
            auto found = unsaved.context->executeFetchRequest(*r);
            for (auto& o : *found) memory.push_back(o->valueForKey("idx").intValue());
        });
        EXPECT_EQ(sql, memory) << order[0].key();
        // Two empty lists would also be equal, so the size is checked as well. It has to come
        // before front() is called on the list.
        ASSERT_EQ(sql.size(), rows().size());
        if (order[0].key() == "rating") {
            EXPECT_EQ(sql.front(), 5) << "descending: largest first, nil last";
        }
    }
    // Row 8 has the nil title and must come before row 9, whose title is empty but present.
    auto r = request("Item");
    r->setSortDescriptors({SortDescriptor("title", true)});
    fresh.run([&] {
        auto o = fresh.context->executeFetchRequest(*r).value();
        EXPECT_TRUE(o.front()->valueForKey("title").isNone()) << "nil first when ascending";
    });
}

// Ten saved objects (0 to 9) and three unsaved ones (10 to 12) have to be merged before the offset
// and limit apply. Eleven match idx >= 2; in descending order the offset drops 12, and the limit
// keeps 11, 10 and 9, two from memory and one from the file.
TEST_F(PredicateTest, LimitOffsetAndCountHonourUnsavedObjects) {
    Stack s;
    s.run([&] {
        for (int i = 0; i < 10; ++i) s.context->insertNewObjectForEntityForName("Item")->setValueForKey(i, "idx");
        ASSERT_TRUE(s.context->save());
        for (int i = 10; i < 13; ++i) s.context->insertNewObjectForEntityForName("Item")->setValueForKey(i, "idx");
        auto r = request("Item");
        r->setPredicate(key("idx") >= 2);
        r->setSortDescriptors({SortDescriptor("idx", false)});
        r->setFetchOffset(1);
        r->setFetchLimit(3);
        std::vector<int> got;
        auto found = s.context->executeFetchRequest(*r);
        for (auto& o : *found) got.push_back(o->valueForKey("idx").intValue());
        EXPECT_EQ(got, (std::vector<int>{11, 10, 9}));
        EXPECT_EQ(s.context->countForFetchRequest(*r), 3u);
        // A limit of 0 means no limit, while the offset still applies: 11 matches less 1 gives 10.
        r->setFetchLimit(0);
        EXPECT_EQ(s.context->countForFetchRequest(*r), 10u);
        ASSERT_TRUE(s.context->save());
        // The same number as before the save: objects that move from memory to the file are
        // counted once.
        EXPECT_EQ(s.context->countForFetchRequest(*r), 10u);
        r->setFetchLimit(3);
        got.clear();
        // Fetching IDs must respect the same order, offset and limit, so the objects looked up
        // from them give the earlier list again.
        auto ids = s.context->executeFetchRequestForObjectIDs(*r);
        for (auto& id : *ids) got.push_back(s.context->objectWithID(id)->valueForKey("idx").intValue());
        EXPECT_EQ(got, (std::vector<int>{11, 10, 9}));
    });
}

// A request that cannot be answered has to fail with an error, not come back as an empty result
// that looks like "no matches".
TEST_F(PredicateTest, BadRequestsFailWithAnError) {
    Stack s;
    s.run([&] {
        std::vector<std::pair<std::string, Predicate>> bad = {
            {"Item", key("nosuchkey") == 1},
            {"Item", key("tags.name") == "x"},   // through a to-many
            {"Item", key("title.length") == 1},  // past an attribute
            {"Item", key("note") == "x"},        // transient: not stored
            {"Item", key("info") == "x"},        // archived values do not compare
            {"Item", key("folder") > 1},         // objects only compare for equality
            {"Item", Predicate::isKindOfEntity("Nope")},
            {"Nope", Predicate::truePredicate()},
        };
        for (auto& [entity, p] : bad) {
            auto r = request(entity);
            r->setPredicate(p);
            // Declared inside the loop, so an error left by one bad request cannot pass for the
            // next one's.
            ErrorPtr error;
            EXPECT_FALSE(s.context->executeFetchRequest(*r, &error)) << p.predicateFormat();
            EXPECT_TRUE(error) << p.predicateFormat();
            EXPECT_FALSE(s.context->countForFetchRequest(*r));
        }
    });
}

// The OR nested in the AND keeps its parentheses, and the quote inside the constant is escaped.
// The test model has no url attribute: a format is made without looking at any model.
TEST_F(PredicateTest, FormatQuotesConstants) {
    auto p = key("title").beginsWith("a\"b", Predicate::CaseInsensitive) && (key("idx") >= 2 || key("url").isNil());
    EXPECT_EQ(p.predicateFormat(), "title BEGINSWITH[c] \"a\\\"b\" AND (idx >= 2 OR url == nil)");
}

}  // namespace
