/*
 * Checks the JSON helpers in both directions: bytes and text parsed into pf::Value, values written
 * back as text, and single values coerced to the type a caller asks for. The helpers report
 * unusable input as a none Value or as nullopt, which is distinct from a JSON null kept inside a
 * container. Expected output for the writer comes from Python's json module rather than from
 * hand-written strings. The number test changes the current locale and has to put it back before
 * it ends.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/foundation/NSJSONSerialization+Additions.h"
#include "app/foundation/NSObject+JSON.h"
#include "app/foundation/NSString+JSON.h"
#include "app/foundation/VLJSONUtils.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/PythonOracle.h"

namespace {

using pf::Value;

// Copies only the characters of the view, with no terminator, so the parser gets exactly the bytes
// written in the test.
pf::Data jsonBytes(std::string_view text) {
    return pf::Data(text.begin(), text.end());
}

TEST(JSONHelpersTest, NoBodyIsNotAnErrorButAnUnparsableOneIs) {
    // Starting from a real error object shows that a null body leaves the out-parameter untouched.
    // Starting from nullptr could not tell "not written" from "cleared".
    auto untouched = pf::Error::create("Sentinel", 1);
    pf::ErrorPtr error = untouched;
    EXPECT_TRUE(JSONObjectWithDataProtected(nullptr, pf::kJSONReadingMutableContainers, &error).isNone());
    EXPECT_EQ(error, untouched);

    // Data of zero bytes is a body, just not a parsable one, so it takes the error path that the
    // null pointer above does not.
    const pf::Data empty;
    error = nullptr;
    EXPECT_TRUE(JSONObjectWithDataProtected(&empty, pf::kJSONReadingMutableContainers, &error).isNone());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), pf::kPropertyListReadCorruptError);

    error = nullptr;
    // The closing brace is missing. Only the presence of an error is checked here, not its code.
    const pf::Data truncated = jsonBytes(R"({"stat":"ok")");
    EXPECT_TRUE(JSONObjectWithDataProtected(&truncated, 0, &error).isNone());
    EXPECT_TRUE(error);

    error = nullptr;
    const pf::Data reply = jsonBytes(R"({"stat":"ok","data":[1,"two",null]})");
    Value parsed = JSONObjectWithDataProtected(&reply, pf::kJSONReadingMutableContainers, &error);
    EXPECT_EQ(error, nullptr);
    EXPECT_EQ(parsed, Value(pf::Dictionary{{"stat", "ok"}, {"data", pf::Array{1, "two", Value::null()}}}));
}

TEST(JSONHelpersTest, TextValuesAreContainersOrNone) {
    EXPECT_EQ(JSONValue(R"(["a",{"b":2}])"), Value(pf::Array{"a", pf::Dictionary{{"b", 2}}}));
    // A string or a number is complete JSON by itself, but it still gives none because the result
    // must be an array or a dictionary.
    EXPECT_TRUE(JSONValue(R"("bare string")").isNone());
    EXPECT_TRUE(JSONValue("42").isNone());
    EXPECT_TRUE(JSONValue("").isNone());
    EXPECT_TRUE(JSONValue("{").isNone());
}

TEST(JSONHelpersTest, WritesCompactJSONThatPythonReadsBack) {
    const std::vector<Value> objects = {
        pf::Array{"a", "b"},
        pf::Dictionary{{"name", "Caf\u00e9 \"du\" coin"}, {"count", 3}, {"ratio", 0.5}, {"ok", true}},
        pf::Dictionary{{"data", pf::Dictionary{{"files", pf::Array{"/static/Data/1/a b.mp4"}}, {"count", 1}}},
                       {"none", Value::null()}},
    };
    // The texts are collected first so that one Python call can rewrite them all; rewritten[i]
    // then answers texts[i].
    std::vector<std::string> texts;
    for (const Value& object : objects) {
        std::optional<std::string> text = JSONRepresentation(object);
        ASSERT_TRUE(text);
        texts.push_back(*text);
    }
    // Python re-writes each text compactly with the same key order; the
    // texts must already be in that form (no spaces after "," or ":").
    auto rewritten = pftest::pythonMap("import json",
                                       "json.dumps(json.loads(s.decode('utf-8')), separators=(',', ':'), "
                                       "ensure_ascii=False).replace('/', '\\\\/')",
                                       texts);
    // Python leaves slashes bare, so the replace in the expression above supplies the escaped
    // form: "/static" must appear as "\/static" in the text.
    for (std::size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(texts[i], rewritten[i]);

    // A date has no JSON form, and a bare string or a none value is no container, so each gives
    // nullopt instead of partial text.
    EXPECT_EQ(JSONRepresentation(pf::Dictionary{{"when", pf::Date(0)}}), std::nullopt);
    EXPECT_EQ(JSONRepresentation(Value("bare")), std::nullopt);
    EXPECT_EQ(JSONRepresentation(Value()), std::nullopt);
}

TEST(JSONHelpersTest, SanitisedStrings) {
    EXPECT_EQ(VLJSONUtils::sanitiseString(Value("text")), Value("text"));
    EXPECT_EQ(VLJSONUtils::sanitiseString(Value(42)), Value("42"));
    // Booleans turn into digits, not into the words "true" and "false".
    EXPECT_EQ(VLJSONUtils::sanitiseString(Value(true)), Value("1"));
    EXPECT_EQ(VLJSONUtils::sanitiseString(Value(false)), Value("0"));
    EXPECT_EQ(VLJSONUtils::sanitiseString(Value(2.5)), Value("2.5"));
    EXPECT_TRUE(VLJSONUtils::sanitiseString(Value::null()).isNone());
    EXPECT_TRUE(VLJSONUtils::sanitiseString(Value()).isNone());
    EXPECT_TRUE(VLJSONUtils::sanitiseString(Value(pf::Array{"a"})).isNone());
}

TEST(JSONHelpersTest, SanitisedNumbersReadDeviceTextWhateverTheUsersLocale) {
    // French writes the decimal mark as a comma. A conversion that followed this locale would take
    // "17,5" and refuse "17.5", the reverse of what is expected below.
    pf::Locale::setCurrent(pf::Locale("fr_FR"));
    EXPECT_EQ(VLJSONUtils::sanitiseNumber(Value(7)), Value(7));
    EXPECT_EQ(VLJSONUtils::sanitiseNumber(Value("17")), Value(17));
    EXPECT_EQ(VLJSONUtils::sanitiseNumber(Value("17.5")), Value(17.5));
    EXPECT_EQ(VLJSONUtils::sanitiseNumber(Value("-3")), Value(-3));
    EXPECT_TRUE(VLJSONUtils::sanitiseNumber(Value("17,5")).isNone());
    EXPECT_TRUE(VLJSONUtils::sanitiseNumber(Value("abc")).isNone());
    EXPECT_TRUE(VLJSONUtils::sanitiseNumber(Value("")).isNone());
    EXPECT_TRUE(VLJSONUtils::sanitiseNumber(Value::null()).isNone());
    EXPECT_TRUE(VLJSONUtils::sanitiseNumber(Value(pf::Dictionary{})).isNone());
    // Clears the override so that later tests do not run under the French locale.
    pf::Locale::setCurrent(std::nullopt);
}

TEST(JSONHelpersTest, SanitisedContainers) {
    const Value array = pf::Array{1, 2};
    const Value dictionary = pf::Dictionary{{"a", 1}};
    EXPECT_EQ(VLJSONUtils::sanitiseArray(array), array);
    EXPECT_TRUE(VLJSONUtils::sanitiseArray(dictionary).isNone());
    EXPECT_TRUE(VLJSONUtils::sanitiseArray(Value::null()).isNone());
    EXPECT_EQ(VLJSONUtils::sanitiseDictionary(dictionary), dictionary);
    EXPECT_TRUE(VLJSONUtils::sanitiseDictionary(array).isNone());
    // Text that looks like a dictionary is not parsed on the way; only a value that already is one
    // passes.
    EXPECT_TRUE(VLJSONUtils::sanitiseDictionary(Value("{}")).isNone());
}

}  // namespace
