/*
 * Compares the schema built from the test model with a layout kept in a fixture, as exact text.
 * One test writes the layout, one reads it and writes it again, and one damages it in a single
 * place per case and expects the reader to refuse it. They all depend on the fixture and makeModel
 * describing the same model, so changing one alone breaks them.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/store/internal/Schema.h"
#include "tests/platform/store/StoreTestSupport.h"

using namespace pf::store_internal;

namespace {

// The layout of the test model as stores written by earlier builds hold it.
std::string storedLayout() {
    // A file that cannot be opened gives an empty text, which the callers have to check for.
    // Newlines at the end are cut off because the comparison is byte for byte.
    std::ifstream in(pftest::fixturePath("store/layout.json"));
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// The model is finished before the schema is built from it.
Schema testSchema() {
    auto model = storetest::makeModel();
    EXPECT_TRUE(model->finish());
    return buildSchema(*model);
}

// Replaces the first occurrence only. A pattern that is not found is reported here, since the
// unchanged layout would test nothing.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}

}  // namespace

// The stored text is compared to tell whether the model changed: a store
// written before must not look changed.
TEST(SchemaTest, WritesTheLayoutByteForByteAsStoresHoldIt) {
    auto stored = storedLayout();
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(testSchema().toJSON(), stored);
}

TEST(SchemaTest, ReadsBackWhatItWrote) {
    auto stored = storedLayout();
    auto schema = Schema::fromJSON(stored);
    ASSERT_TRUE(schema);
    EXPECT_EQ(schema->toJSON(), stored);
    auto* video = schema->entityNamed("Video");
    ASSERT_NE(video, nullptr);
    EXPECT_EQ(video->parent, "Item");
    EXPECT_EQ(video->number, 3);
    ASSERT_EQ(schema->joins.size(), 1u);
    EXPECT_EQ(schema->joins[0].table, "pf_join_Item_tags");
    auto* tag = schema->entityNamed("Tag");
    ASSERT_NE(tag, nullptr);
    ASSERT_EQ(tag->relationships.size(), 1u);
    // Item.tags and Tag.items share the one join table, named after the Item side, so Tag uses it
    // in reverse.
    EXPECT_TRUE(tag->relationships[0].joinReversed);
    EXPECT_TRUE(tag->relationships[0].toMany);
}

TEST(SchemaTest, RefusesALayoutItCannotTrust) {
    auto stored = storedLayout();
    // Apart from the first two, every text is the good layout with one edit, so a refusal can be
    // traced to that edit.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"not JSON", "{\"format\":1,"},
        {"not an object", "[1]"},
        {"another format", replaced(stored, "\"format\":1", "\"format\":2")},
        {"no format", replaced(stored, "\"format\":1,", "")},
        {"no tables", replaced(stored, "\"tables\":", "\"tablez\":")},
        {"a flag that is a number", replaced(stored, "\"indexed\":true", "\"indexed\":1")},
        {"a number that is text", replaced(stored, "\"number\":3", "\"number\":\"3\"")},
        {"a name that is a number", replaced(stored, "\"parent\":\"Item\"", "\"parent\":7")},
        {"a missing name",
         replaced(stored, "{\"column\":0,\"name\":\"name\",\"type\":700}", "{\"column\":0,\"type\":700}")},
        {"a table out of range", replaced(stored, "\"table\":3}", "\"table\":4}")},
        {"a column out of range", replaced(stored, "\"column\":12,", "\"column\":14,")},
        {"SQL in a table name", replaced(stored, "\"name\":\"Library\"}", "\"name\":\"Library; DROP TABLE Item\"}")},
    };
    for (const auto& c : cases) EXPECT_FALSE(Schema::fromJSON(c.text)) << c.what;
}
