/*
 * Checks fetches that return dictionaries instead of objects: sums, counts per group and plain
 * chosen properties. Each test works in a fresh stack and compares whole rows or single values,
 * including what becomes of nil. The results come from saved rows, so the second test asks for the
 * same sum before and after its save.
 */
#include <gtest/gtest.h>

#include "tests/platform/store/StoreTestSupport.h"

using namespace pf;
using namespace storetest;

namespace {

class DictionaryFetchTest : public StoreTest {};

// Has no predicate and asks for Item, so Video rows are added in as well; callers narrow the
// returned request themselves.
std::shared_ptr<FetchRequest> sumRequest() {
    auto r = request("Item");
    r->setPropertiesToFetch({ExpressionDescription("sumSize", Expression::sum("size"), AttributeType::Double)});
    return r;
}

TEST_F(DictionaryFetchTest, SumOverNothingIsZero) {
    Stack s;
    s.run([&] {
        auto rows = s.context->executeFetchRequestForDictionaries(*sumRequest()).value();
        ASSERT_EQ(rows.size(), 1u);
        // An aggregate over no rows still yields one row, holding 0.0 rather than no value.
        EXPECT_EQ(rows[0]["sumSize"], Value(0.0));
    });
}

TEST_F(DictionaryFetchTest, SumAndGroupedCountsReadSavedRows) {
    Stack s;
    s.run([&] {
        // Row i has size 1000 * (i + 1), so the sizes run from 1000 to 5000. The third row has no
        // title, to form a nil group.
        const char* groups[] = {"a", "b", nullptr, "a", "a"};
        for (int i = 0; i < 5; ++i) {
            auto item = s.context->insertNewObjectForEntityForName(i % 2 ? "Video" : "Item");
            item->setValueForKey(1000 * (i + 1), "size");
            item->setValueForKey(groups[i] ? Value(groups[i]) : Value(), "title");
        }
        // Like the platform's, dictionary results read what is saved.
        EXPECT_EQ(s.context->executeFetchRequestForDictionaries(*sumRequest()).value()[0]["sumSize"], Value(0.0));
        ASSERT_TRUE(s.context->save());

        auto sum = sumRequest();
        EXPECT_EQ(s.context->executeFetchRequestForDictionaries(*sum).value()[0]["sumSize"], Value(15000.0));
        sum->setPredicate(key("title") == "a");
        // Title "a" is on rows 0, 3 and 4: 1000 + 4000 + 5000 = 10000.
        EXPECT_EQ(s.context->executeFetchRequestForDictionaries(*sum).value()[0]["sumSize"], Value(10000.0));

        auto grouped = request("Item");
        grouped->setPropertiesToFetch({std::string("title"), ExpressionDescription("count", Expression::count("size"),
                                                                                   AttributeType::Integer32)});
        grouped->setPropertiesToGroupBy({"title"});
        auto rows = s.context->executeFetchRequestForDictionaries(*grouped).value();
        // No sort is set, yet the order is checked: the nil group first, then "a", then "b".
        ASSERT_EQ(rows.size(), 3u);
        EXPECT_FALSE(rows[0].contains("title")) << "the nil group has no key";
        EXPECT_EQ(rows[0]["count"], Value(1));
        EXPECT_EQ(rows[1], (Dictionary{{"title", "a"}, {"count", 3}}));
        EXPECT_EQ(rows[2], (Dictionary{{"title", "b"}, {"count", 1}}));

        auto plain = request("Video");
        plain->setPropertiesToFetch({std::string("size"), std::string("folder")});
        plain->setSortDescriptors({SortDescriptor("size", false)});
        rows = s.context->executeFetchRequestForDictionaries(*plain).value();
        ASSERT_EQ(rows.size(), 2u);
        // Videos are rows 1 and 3, of sizes 2000 and 4000, and the descending sort puts 4000
        // first. The folder was asked for but never set, so its key is absent.
        EXPECT_EQ(rows[0], (Dictionary{{"size", 4000}}));
    });
}

}  // namespace
