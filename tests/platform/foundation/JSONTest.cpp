/*
 * Covers a strict JSON reader and writer built on a variant value type. Reading is tested for what
 * it accepts, the errors it reports and the types it picks for numbers; writing is tested for
 * exact output under each set of options and for refusing trees that JSON cannot hold. An empty
 * value signals a failed read and must come with an error, while a parsed null is a value of its
 * own. A final test sends one tree through the writer and back through the reader to show that the
 * two agree.
 */
#include "platform/foundation/JSON.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

using pf::Array;
using pf::Data;
using pf::Date;
using pf::Dictionary;
using pf::JSON;
using pf::Value;

// The contract is that a caller gets either a value or an error, never both and never neither. The
// parsed fragment "null" is the delicate case: its result must count as a value and not as a
// failure.
TEST(JSON, NoneComesWithAnErrorAndAValueWithout) {
    struct Case {
        std::string text;
        pf::JSONReadingOptions options;
        bool parses;
    };
    // Many rows sit just beside a valid form. 1e400 overflows and fails while 1e-400 underflows
    // and passes; a raw tab inside a string fails. The byte rows cover a broken sequence, an
    // overlong form, an encoded surrogate and code points above U+10FFFF. A leading byte order
    // mark is skipped, and whitespace alone fails even when fragments are allowed.
    const Case cases[] = {
        {"", 0, false},
        {"  ", 0, false},
        {"  ", pf::kJSONReadingFragmentsAllowed, false},
        {"[1,", 0, false},
        {"{\"a\":", 0, false},
        {"{\"a\" 1}", 0, false},
        {"[1] x", 0, false},
        {"nul", 0, false},
        {"nul", pf::kJSONReadingFragmentsAllowed, false},
        {"null", 0, false},
        {"null", pf::kJSONReadingFragmentsAllowed, true},
        {"\"text\"", 0, false},
        {"\"text\"", pf::kJSONReadingFragmentsAllowed, true},
        {"42", 0, false},
        {"42", pf::kJSONReadingFragmentsAllowed, true},
        {"[01]", 0, false},
        {"[1e400]", 0, false},
        {"[\"\xC3\x28\"]", 0, false},
        {"[\"a\tb\"]", 0, false},
        {"{'a':1}", 0, false},
        {"[-]", 0, false},
        {"[1.]", 0, false},
        {"[1e]", 0, false},
        {"[.5]", 0, false},
        {"[+1]", 0, false},
        {"[-0, 1e-400, 0.5E+2]", 0, true},
        {"[tru]", 0, false},
        {"[nulls]", 0, false},
        {"[\"\\x\"]", 0, false},
        {"[\"\\ud800\"]", 0, false},
        {"[\"\\udc00\\ud800\"]", 0, false},
        {"[\"\\ud800\\u0041\"]", 0, false},
        {"[\"\\u12\"]", 0, false},
        {"[\"\xC0\x80\"]", 0, false},
        {"[\"\xED\xA0\x80\"]", 0, false},
        {"[\"\xF4\x90\x80\x80\"]", 0, false},
        {"[\"\xF5\x80\x80\x80\"]", 0, false},
        {"[\"\xE2\x82\"]", 0, false},
        {"[\"unterminated]", 0, false},
        {"{\"a\":1,}", 0, false},
        {"[1,]", 0, false},
        {"{\"a\" : 1 , \"b\" : [ ] }", 0, true},
        {"[]", 0, true},
        {" \n{\"a\": [1, {}]}\n", pf::kJSONReadingMutableContainers, true},
        {"\xEF\xBB\xBF[1]", 0, true},
    };
    for (const Case& c : cases) {
        // The pointer is new for each case, so an error left from an earlier row cannot satisfy
        // the check for this one.
        pf::ErrorPtr error;
        Value v = JSON::JSONObjectWithString(c.text, c.options, &error);
        EXPECT_EQ(!v.isNone(), c.parses) << "'" << c.text << "'";
        // This is the other half of the contract: a successful parse must leave the error null.
        EXPECT_EQ(error != nullptr, !c.parses) << "'" << c.text << "'";
        if (error) {
            EXPECT_EQ(error->domain(), pf::kCocoaErrorDomain);
            EXPECT_EQ(error->code(), pf::kPropertyListReadCorruptError);
            EXPECT_FALSE(error->userInfo()["NSDebugDescription"].stringValue().empty());
            EXPECT_FALSE(error->localizedDescription().empty());
        }
    }
    // A complete fragment refused for lack of the option has its own message, distinct from the
    // one for empty input below.
    pf::ErrorPtr error;
    JSON::JSONObjectWithString("\"x\"", 0, &error);
    EXPECT_EQ(error->userInfo()["NSDebugDescription"],
              Value("JSON text did not start with array or object and option to allow fragments not set."));
    JSON::JSONObjectWithData(Data{}, 0, &error);
    EXPECT_EQ(error->userInfo()["NSDebugDescription"], Value("Unable to parse empty data."));
}

TEST(JSON, TooDeepNestingIsAnErrorNotACrash) {
    // With 100000 levels, a parser that recursed without a limit could use up the stack. The
    // brackets are balanced, so depth is the only reason to refuse the text.
    std::string deep(100000, '[');
    pf::ErrorPtr error;
    EXPECT_TRUE(JSON::JSONObjectWithString(deep + std::string(100000, ']'), 0, &error).isNone());
    EXPECT_TRUE(error);
}

TEST(JSON, NestingUpToTheLimitIsRead) {
    // Pins the limit from both sides: 512 nested arrays are read, and one more pair of brackets
    // makes 513 and fails.
    const std::string deepest = std::string(512, '[') + std::string(512, ']');
    EXPECT_TRUE(JSON::JSONObjectWithString(deepest).isArray());
    pf::ErrorPtr error;
    EXPECT_TRUE(JSON::JSONObjectWithString("[" + deepest + "]", 0, &error).isNone());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->userInfo()["NSDebugDescription"], Value("Too many nested arrays or dictionaries."));
}

TEST(JSON, TheErrorSaysWhereTheTextWentWrong) {
    // Input that stops too early, even inside a literal as in "tr", is reported as an unexpected
    // end. A wrong character gives its offset counted from zero: in "[1, x]" the x is at 4.
    struct Case {
        const char* text;
        const char* description;
    } cases[] = {{"[1, 2", "Unexpected end of file during JSON parse."},
                 {"{\"a\": tr", "Unexpected end of file during JSON parse."},
                 {"[1, x]", "Invalid value around character 4."},
                 {"[1e999]", "Number 1e999 is out of range."}};
    for (const auto& c : cases) {
        pf::ErrorPtr error;
        EXPECT_TRUE(JSON::JSONObjectWithString(c.text, 0, &error).isNone()) << c.text;
        ASSERT_TRUE(error) << c.text;
        EXPECT_EQ(error->userInfo()["NSDebugDescription"], Value(c.description)) << c.text;
    }
}

// Booleans must not collapse into 1 and 0, or a tree read and written again would turn true into
// 1. The integer 1 and the real 1.0 differ in type but still compare equal.
TEST(JSON, BooleansStayDistinctFromNumbers) {
    Value v = JSON::JSONObjectWithString("[true, 1, 1.0, false, 0, null, \"true\"]");
    ASSERT_TRUE(v.isArray());
    EXPECT_EQ(v[0].type(), Value::Type::Bool);
    EXPECT_EQ(v[1].type(), Value::Type::Integer);
    EXPECT_EQ(v[2].type(), Value::Type::Real);
    EXPECT_EQ(v[3].type(), Value::Type::Bool);
    EXPECT_EQ(v[4].type(), Value::Type::Integer);
    EXPECT_TRUE(v[5].isNull());
    EXPECT_NE(v[0], v[1]);
    EXPECT_NE(v[0], v[6]);
    EXPECT_EQ(v[1], v[2]);
}

// The reader picks the first type that holds the number exactly: signed, then unsigned, then real.
// The inputs lie on both sides of each boundary.
TEST(JSON, LargeIntegersBecomeUnsignedThenReal) {
    Value v = JSON::JSONObjectWithString(
        "[9223372036854775807, -9223372036854775808, 9223372036854775808, 18446744073709551615, "
        "18446744073709551616, 1.5e300, -0.25]");
    ASSERT_TRUE(v.isArray());
    EXPECT_EQ(v[0].type(), Value::Type::Integer);
    EXPECT_EQ(v[0].integerValue(), LLONG_MAX);
    EXPECT_EQ(v[1].type(), Value::Type::Integer);
    EXPECT_EQ(v[1].integerValue(), LLONG_MIN);
    EXPECT_EQ(v[2].type(), Value::Type::Unsigned);
    // The cast comes before the addition, because LLONG_MAX + 1 in signed arithmetic would
    // overflow.
    EXPECT_EQ(v[2].unsignedLongLongValue(), static_cast<unsigned long long>(LLONG_MAX) + 1);
    EXPECT_EQ(v[3].type(), Value::Type::Unsigned);
    EXPECT_EQ(v[3].unsignedLongLongValue(), ULLONG_MAX);
    EXPECT_EQ(v[4].type(), Value::Type::Real);
    // 18446744073709551616 is 2 to the power 64, which a double holds exactly, so nothing is lost
    // in this fallback to a real.
    EXPECT_DOUBLE_EQ(v[4].doubleValue(), 18446744073709551616.0);
    EXPECT_EQ(v[5].doubleValue(), 1.5e300);
    EXPECT_EQ(v[6].doubleValue(), -0.25);
}

TEST(JSON, DuplicateKeysKeepTheLastValueInTheFirstPlace) {
    Value v = JSON::JSONObjectWithString("{\"a\":1,\"b\":2,\"a\":3,\"\":\"empty\"}");
    ASSERT_TRUE(v.isDictionary());
    // The repeated "a" takes the new value 3 but keeps its first position, ahead of "b". An empty
    // key is allowed like any other.
    EXPECT_EQ(v.dictionary()->keys(), (std::vector<std::string>{"a", "b", ""}));
    EXPECT_EQ(v["a"], Value(3));
    EXPECT_EQ(v[""], Value("empty"));
}

TEST(JSON, StringsDecodeEscapesAndSurrogatePairs) {
    // The raw literal passes the backslashes to the parser untouched. It stops inside the last
    // string so that an ordinary literal can add the two raw UTF-8 bytes of é, which a raw literal
    // would not build from \x escapes.
    Value v = JSON::JSONObjectWithString(R"(["\"\\\/\b\f\n\r\t", "\u00e9\ud83d\ude00", "caf)"
                                         "\xC3\xA9\"]");
    ASSERT_TRUE(v.isArray());
    EXPECT_EQ(v[0], Value("\"\\/\b\f\n\r\t"));
    // The pair d83d de00 joins into one code point: 0x10000 + 0x3D * 0x400 + 0x200 = 0x1F600.
    EXPECT_EQ(v[1], Value("\u00e9\U0001F600"));
    EXPECT_EQ(v[2], Value("caf\u00e9"));
    Value nul = JSON::JSONObjectWithString(R"(["a\u0000b", "\u20AC\u00FF"])");
    ASSERT_TRUE(nul.isArray());
    // The length is given explicitly, since a string built from the bare literal would stop at the
    // NUL after "a".
    EXPECT_EQ(nul[0], Value(std::string("a\0b", 3)));
    EXPECT_EQ(nul[1], Value("\u20AC\u00FF"));
}

TEST(JSON, WritesCompactPrettyAndSorted) {
    // The keys are deliberately out of order at both levels, so the sorted and unsorted outputs
    // differ in the outer dictionary and in the inner one.
    Value tree(Dictionary{{"b", Array{1, true, Value::null(), "x/y", 2.5}},
                          {"a", Dictionary{{"z", Dictionary{}}, {"e", Array{}}}},
                          {"c", ULLONG_MAX}});
    // By default keys keep the order of insertion, and a slash is written with a backslash in
    // front.
    EXPECT_EQ(JSON::stringWithJSONObject(tree),
              "{\"b\":[1,true,null,\"x\\/y\",2.5],\"a\":{\"z\":{},\"e\":[]},\"c\":18446744073709551615}");
    // Sorting reaches nested dictionaries, so "e" comes before "z". Array elements stay in place.
    EXPECT_EQ(JSON::stringWithJSONObject(tree, pf::kJSONWritingSortedKeys | pf::kJSONWritingWithoutEscapingSlashes),
              "{\"a\":{\"e\":[],\"z\":{}},\"b\":[1,true,null,\"x/y\",2.5],\"c\":18446744073709551615}");
    // Pretty output indents by two spaces and puts a space on both sides of the colon. Empty
    // containers stay on one line.
    EXPECT_EQ(JSON::stringWithJSONObject(tree, pf::kJSONWritingPrettyPrinted | pf::kJSONWritingSortedKeys),
              "{\n"
              "  \"a\" : {\n"
              "    \"e\" : [],\n"
              "    \"z\" : {}\n"
              "  },\n"
              "  \"b\" : [\n"
              "    1,\n"
              "    true,\n"
              "    null,\n"
              "    \"x\\/y\",\n"
              "    2.5\n"
              "  ],\n"
              "  \"c\" : 18446744073709551615\n"
              "}");
    EXPECT_EQ(JSON::stringWithJSONObject(Value(Array{"\"\\\n\t\x01\u00e9", -0.5, 1e21, 3.0})),
              "[\"\\\"\\\\\\n\\t\\u0001\u00e9\",-0.5,1e+21,3]");
}

TEST(JSON, WritingAnInvalidTreeIsAnErrorNotOutput) {
    // An object that JSON has no form for. It must be refused, not written as its description.
    struct Opaque : pf::Object {};
    // Apart from the last two, the culprit sits inside a container, so the check has to walk the
    // whole tree. JSON has no way to write NaN or infinity, and an empty Value is refused although
    // an explicit null is fine.
    const Value cases[] = {
        Value(Array{Date(0)}),
        Value(Array{Data{1}}),
        Value(Array{Value(std::make_shared<Opaque>())}),
        Value(Array{std::nan("")}),
        Value(Dictionary{{"inf", std::numeric_limits<double>::infinity()}}),
        Value(Array{Value()}),
        Value(Array{"\xC3\x28"}),
        Value("fragment"),
        Value(),
    };
    for (const Value& v : cases) {
        pf::ErrorPtr error;
        EXPECT_FALSE(JSON::dataWithJSONObject(v, 0, &error)) << v.description();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), pf::kCocoaErrorDomain);
        EXPECT_EQ(error->code(), pf::kPropertyListWriteInvalidError);
        // The validity check must agree with the writer, so callers can ask first and rely on the
        // answer.
        EXPECT_FALSE(JSON::isValidJSONObject(v));
    }
    // The same fragment that was refused above is accepted once the option is set.
    EXPECT_EQ(JSON::stringWithJSONObject(Value("fragment"), pf::kJSONWritingFragmentsAllowed), "\"fragment\"");
    EXPECT_EQ(JSON::stringWithJSONObject(Value::null(), pf::kJSONWritingFragmentsAllowed), "null");
    EXPECT_TRUE(JSON::isValidJSONObject(Value(Dictionary{{"a", Array{Value::null(), false, 1.5}}})));
}

TEST(JSON, RoundTripsAWrittenTree) {
    // The tree gathers the awkward cases: text that needs escapes and a surrogate pair, an empty
    // array, a null, and an integer beyond the signed range. -12.125 is exact in binary, so
    // equality is a fair test.
    Value tree(Dictionary{{"name", "Caf\u00e9 \U0001F600 \"q\" / \\"},
                          {"items", Array{Dictionary{{"id", 7}, {"ok", false}}, Array{}, -12.125}},
                          {"nothing", Value::null()},
                          {"big", ULLONG_MAX}});
    for (pf::JSONWritingOptions options : {0ul, pf::kJSONWritingPrettyPrinted}) {
        auto data = JSON::dataWithJSONObject(tree, options);
        ASSERT_TRUE(data);
        Value back = JSON::JSONObjectWithData(*data, pf::kJSONReadingMutableContainers);
        EXPECT_EQ(back, tree);
        // Numbers of different types can compare equal, as 1 and 1.0 do, so the types are checked
        // separately from the equality above.
        EXPECT_EQ(back["items"][0]["ok"].type(), Value::Type::Bool);
        EXPECT_EQ(back["big"].type(), Value::Type::Unsigned);
    }
}
