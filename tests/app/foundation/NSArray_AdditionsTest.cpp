#include "app/foundation/NSArray_Additions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

pf::Array letters(const std::string& s) {
    pf::Array a;
    for (char c : s) a.emplace_back(std::string(1, c));
    return a;
}

std::string joined(const pf::Array& a) {
    std::string s;
    for (const auto& v : a) s += v.stringValue();
    return s;
}

TEST(LetterList, HashThenAToZAndReversed) {
    auto list = arrayWithLettersOfTheAlphabet();
    ASSERT_EQ(list.size(), 27u);
    EXPECT_EQ(list.front(), "#");
    EXPECT_EQ(list[1], "A");
    EXPECT_EQ(list.back(), "Z");
    auto reversed = arrayWithLettersOfTheAlphabetReversed(true);
    EXPECT_EQ(reversed.front(), "Z");
    EXPECT_EQ(reversed.back(), "#");
    EXPECT_EQ(arrayWithLettersOfTheAlphabetReversed(false), list);
}

struct WindowCase {
    const char* array;
    std::size_t location, length;
    const char* forward;
    const char* backward;
};

TEST(Windows, WrapAroundBothWays) {
    const std::vector<WindowCase> cases = {
        {"abcde", 3, 4, "deab", "dcba"},
        {"abcde", 3, 9, "deabc", "dcbae"},
        {"abcde", 1, 3, "bcd", "bae"},
        {"abcde", 0, 5, "abcde", "aedcb"},
        {"abcde", 4, 1, "e", "e"},
        {"abcde", 2, 0, "", ""},
        {"a", 0, 3, "a", "a"},
        {"", 0, 3, "", ""},
        // A location past the end gives nothing rather than reading outside.
        {"abcde", 5, 2, "", ""},
        {"abcde", 99, 2, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.array) + " " + std::to_string(c.location) + "," + std::to_string(c.length));
        EXPECT_EQ(joined(repeatingSubArrayWithRange(letters(c.array), {c.location, c.length})), c.forward);
        EXPECT_EQ(joined(reverseRepeatingArrayWithRange(letters(c.array), {c.location, c.length})), c.backward);
    }
}

TEST(Batches, TakeFromTheIndexClippedAtTheEnd) {
    auto a = letters("abcdef");
    EXPECT_EQ(joined(getABatchOfItems(2, a, 1)), "bc");
    EXPECT_EQ(joined(getABatchOfItems(3, a, 3)), "def");
    EXPECT_EQ(joined(getABatchOfItems(4, a, 3)), "def");
    EXPECT_EQ(joined(getABatchOfItems(10, a, 2)), "cdef");
    EXPECT_EQ(joined(getABatchOfItems(2, a, 6)), "");
    EXPECT_EQ(joined(getABatchOfItems(2, a, 7)), "");
    EXPECT_EQ(joined(getABatchOfItems(2, a, -1)), "");
    EXPECT_EQ(joined(getABatchOfItems(-2, a, 0)), "");
}

TEST(SetDifference, KeepsOrderAndDuplicates) {
    EXPECT_EQ(joined(objectsNotInArray(letters("abacd"), letters("c"))), "abad");
    EXPECT_EQ(joined(objectsNotInArray(letters("ab"), {})), "ab");
    // Numbers compare by value across kinds.
    pf::Array numbers{1, 2.0, 3u};
    EXPECT_EQ(objectsNotInArray(numbers, pf::Array{2, 3.0}).size(), 1u);
}

TEST(ArrayEquality, ComparesEntriesWithTheirCounts) {
    EXPECT_TRUE(isCurrentArrayEqualToArray(letters("abc"), letters("cab")));
    EXPECT_TRUE(isCurrentArrayEqualToArray(letters("aab"), letters("aba")));
    EXPECT_FALSE(isCurrentArrayEqualToArray(letters("aab"), letters("abb")));
    EXPECT_FALSE(isCurrentArrayEqualToArray(letters("ab"), letters("abc")));
    EXPECT_TRUE(isCurrentArrayEqualToArray({}, {}));
}

TEST(Reverse, ReversesOrder) {
    EXPECT_EQ(joined(reverse(letters("abc"))), "cba");
}

}  // namespace
