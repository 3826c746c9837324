/*
 * Pins down how a dynamically typed Value compares, converts, prints and is looked up, and how
 * Dictionary stores such values. Expected results are written out as literals, except in the
 * growth test, which runs a long pseudo-random sequence against a simple model. The tests build
 * their values locally and share no state, so their order does not matter. Two rules recur: an
 * absent value differs from a stored null, and reading with the wrong type gives a neutral answer
 * instead of failing.
 */
#include "platform/foundation/Value.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>

using pf::Array;
using pf::Dictionary;
using pf::Value;

TEST(Value, NullIsDistinctFromAbsent) {
    Dictionary d{{"present", Value::null()}};
    EXPECT_TRUE(d["present"].isNull());
    EXPECT_FALSE(d["present"].isNone());
    EXPECT_TRUE(d["missing"].isNone());
    EXPECT_FALSE(d["missing"].isNull());
    EXPECT_TRUE(d.contains("present"));
    // hasValue() is false for null too, although the key is there; code that must tell the two
    // apart needs contains() or isNone().
    EXPECT_FALSE(Value(d)["present"].hasValue());
}

TEST(Value, SettingAbsentRemovesKey) {
    Dictionary d{{"a", 1}, {"b", 2}};
    // A default Value is absent, so storing it erases the entry. Storing Value::null() would keep
    // the key.
    d.set("a", Value());
    EXPECT_FALSE(d.contains("a"));
    EXPECT_EQ(d.size(), 1u);
    EXPECT_EQ(d["b"].integerValue(), 2);
}

TEST(Value, StringCoercionsFollowThePlatform) {
    struct Case {
        const char* text;
        long long integer;
        bool boolean;
        double real;
    };
    // Integer reading skips leading blanks, stops at the first character that does not fit and
    // clamps to the long long range. So " 2.5e2x" is 2 as an integer, stopping at the dot, but 250
    // as a double, which also reads the exponent. Truth comes from a leading Y or T in either
    // case, or from a nonzero digit after any zeros: "0009" is true, "000" is false.
    const Case cases[] = {
        {"42", 42, true, 42},
        {"  -17abc", -17, true, -17},
        {"007", 7, true, 7},
        {"abc", 0, false, 0},
        {"", 0, false, 0},
        {"Y", 0, true, 0},
        {"yes", 0, true, 0},
        {"true", 0, true, 0},
        {"T", 0, true, 0},
        {"false", 0, false, 0},
        {"NO", 0, false, 0},
        {"0", 0, false, 0},
        {"000", 0, false, 0},
        {"0009", 9, true, 9},
        {"+5", 5, true, 5},
        {"1.5", 1, true, 1.5},
        {" 2.5e2x", 2, true, 250},
        {"99999999999999999999", LLONG_MAX, true, 1e20},
        {"-99999999999999999999", LLONG_MIN, true, -1e20},
    };
    for (const auto& c : cases) {
        Value v(c.text);
        EXPECT_EQ(v.integerValue(), c.integer) << c.text;
        EXPECT_EQ(v.boolValue(), c.boolean) << c.text;
        EXPECT_DOUBLE_EQ(v.doubleValue(), c.real) << c.text;
    }
}

TEST(Value, BooleanStaysDistinctFromOneAndFromText) {
    Value yes(true);
    EXPECT_TRUE(yes.isBool());
    EXPECT_NE(yes, Value(1));
    EXPECT_NE(yes, Value("true"));
    EXPECT_EQ(yes.integerValue(), 1);
    EXPECT_EQ(yes.description(), "1");
    EXPECT_NE(Value(101), Value("101"));
    EXPECT_EQ(Value(101), Value(101.0));
    EXPECT_EQ(Value(101), Value(101ull));
    // Both operands have the same 64 bits, so equality has to take signedness into account: -1
    // against 18446744073709551615.
    EXPECT_NE(Value(-1), Value(static_cast<unsigned long long>(-1)));
    // Values that compare equal must hash equal, or 3 and 3.0 would become separate keys in a
    // hashed container.
    EXPECT_EQ(Value(3).hash(), Value(3.0).hash());
}

TEST(Value, DescriptionAsPercentAtPrintsIt) {
    EXPECT_EQ(Value("text").description(), "text");
    EXPECT_EQ(Value(12).description(), "12");
    EXPECT_EQ(Value(0.5).description(), "0.5");
    EXPECT_EQ(Value(2.0).description(), "2");
    EXPECT_EQ(Value::null().description(), "<null>");
    EXPECT_EQ(Value().description(), "(null)");
    // Bytes print in groups of four, so the fifth starts a new group.
    EXPECT_EQ(Value(pf::Data{0xde, 0xad, 0xbe, 0xef, 0x01}).description(), "<deadbeef 01>");
    EXPECT_EQ(Value(pf::Date(0)).description(), "2001-01-01 00:00:00 +0000");
    // Dates read from outside may lie beyond any calendar: shown at its ends.
    EXPECT_EQ(Value(pf::Date(1e300)).description(), "9999-12-31 23:59:59 +0000");
    EXPECT_EQ(Value(pf::Date(-1e300)).description(), "1-01-01 00:00:00 +0000");
    // NaN compares false with both limits, so clamping alone would not catch it. It prints as the
    // Unix epoch, not as the 2001 date that Date(0) stands for.
    EXPECT_EQ(Value(pf::Date(std::nan(""))).description(), "1970-01-01 00:00:00 +0000");
    // Text containing a blank is quoted, while plain words such as k and v below stay bare.
    EXPECT_EQ(Value(Array{1, "a b"}).description(), "(\n    1,\n    \"a b\"\n)");
    EXPECT_EQ(Value(Dictionary{{"k", "v"}, {"n", Array{}}}).description(), "{\n    k = v;\n    n = (\n    );\n}");
}

TEST(Value, ContainersCopyOnWrite) {
    Value a(Dictionary{{"message", "old"}});
    Value b = a;
    // The write through a must detach it from b first; otherwise b would see "new" as well.
    a.mutableDictionary()->set("message", "new");
    EXPECT_EQ(a["message"].stringValue(), "new");
    EXPECT_EQ(b["message"].stringValue(), "old");
}

TEST(Value, DictionaryKeepsInsertionOrderAcrossRemovals) {
    Dictionary d;
    for (const char* k : {"z", "a", "m", "b"}) d.set(k, k);
    d.remove("a");
    // Replacing a value keeps the key's place, so z stays first, while the new key c goes to the
    // end.
    d.set("z", "again");
    d.set("c", 1);
    EXPECT_EQ(d.keys(), (std::vector<std::string>{"z", "m", "b", "c"}));
    EXPECT_EQ(d["b"].stringValue(), "b");
    EXPECT_EQ(d["z"].stringValue(), "again");
    Dictionary reordered{{"c", 1}, {"b", "b"}, {"m", "m"}, {"z", "again"}};
    // Equality ignores order: the same pairs in another sequence still match.
    EXPECT_EQ(d, reordered);
}

TEST(Value, DictionaryLookUpsHoldWhileItGrowsPastItsIndexAndShrinksBack) {
    // Small dictionaries walk their entries, large ones hash: sets, replacements
    // and removals across that size, checked against a plain list of pairs.
    Dictionary d;
    std::vector<std::pair<std::string, long>> model;
    auto key = [](unsigned n) { return n % 3 == 0 ? "k" + std::to_string(n) : "a longer key " + std::to_string(n); };
    // The fixed seed replays the same steps on every run, so a step number printed by a failure
    // can be reproduced. Unsigned arithmetic wraps by definition here.
    unsigned seed = 7;
    auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
    for (int step = 0; step < 3000; ++step) {
        // Grow to some 40 keys, then shrink to a few, twice over.
        const bool growing = (step / 750) % 2 == 0;
        const unsigned k = next() % 48;
        auto at = std::find_if(model.begin(), model.end(), [&](const auto& e) { return e.first == key(k); });
        // While growing, every step sets a key and the second random number is not drawn. While
        // shrinking, about three steps in four remove.
        if (growing || next() % 4 == 0) {
            d.set(key(k), static_cast<long long>(step));
            if (at != model.end())
                at->second = step;
            else
                model.emplace_back(key(k), step);
        } else {
            // remove() reports whether the key was there. It is compared before the model erases
            // its own entry, which invalidates the iterator.
            EXPECT_EQ(d.remove(key(k)), at != model.end()) << step;
            if (at != model.end()) model.erase(at);
        }
        ASSERT_EQ(d.size(), model.size()) << step;
        for (const auto& [name, value] : model) {
            const Value* found = d.find(name);
            ASSERT_TRUE(found) << step << " " << name;
            ASSERT_EQ(found->integerValue(), value) << step << " " << name;
        }
        // Keys in use are numbered 0 to 47, so 48 + k was never inserted and must not be found,
        // however full the index is.
        ASSERT_FALSE(d.contains(key(48 + k))) << step;
    }
    std::vector<std::string> order;
    for (const auto& entry : model) order.push_back(entry.first);
    EXPECT_EQ(d.keys(), order);
}

TEST(Value, ObjectsCompareByIsEqual) {
    struct Box : pf::Object {
        explicit Box(int v) : v(v) {}
        int v;
        bool isEqual(const pf::Object& o) const override {
            // Any Object may arrive here; the cast gives null for another type, which then counts
            // as unequal.
            auto b = dynamic_cast<const Box*>(&o);
            return b && b->v == v;
        }
    };
    Value a(std::make_shared<Box>(1)), b(std::make_shared<Box>(1)), c(std::make_shared<Box>(2));
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(a.objectAs<Box>()->v, 1);
    EXPECT_EQ(Value(1).objectAs<Box>(), nullptr);
}

TEST(Value, LookupsOnTheWrongTypeGiveAbsent) {
    Value s("x");
    EXPECT_TRUE(s["key"].isNone());
    EXPECT_TRUE(s[3].isNone());
    // Index 1 is one past the end of a one-element array and reads as absent, not as an error.
    EXPECT_TRUE(Value(Array{1})[1].isNone());
    EXPECT_EQ(s.count(), 0u);
}
