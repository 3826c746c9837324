#include "app/foundation/NSMutableArray_Additions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>

namespace {

pf::Array mutableLetters(const std::string& s) {
    pf::Array a;
    for (char c : s) a.emplace_back(std::string(1, c));
    return a;
}

std::string mutableJoined(const pf::Array& a) {
    std::string s;
    for (const auto& v : a) s += v.stringValue();
    return s;
}

VLRandomSource seeded(unsigned seed) {
    auto generator = std::make_shared<std::mt19937>(seed);
    return [generator] { return static_cast<std::uint32_t>((*generator)()); };
}

// A source that replays fixed draws.
VLRandomSource replay(std::vector<std::uint32_t> draws) {
    auto state = std::make_shared<std::pair<std::vector<std::uint32_t>, std::size_t>>(std::move(draws), 0);
    return [state] { return state->first.at(state->second++); };
}

bool isPermutationOf(const std::string& shuffled, const std::string& original) {
    return std::is_permutation(shuffled.begin(), shuffled.end(), original.begin(), original.end());
}

TEST(RemoveDuplicates, KeepsFirstOccurrences) {
    auto a = mutableLetters("abacb");
    removeDuplicates(a);
    EXPECT_EQ(mutableJoined(a), "abc");
    pf::Array numbers{1, 1.0, 2, true};
    removeDuplicates(numbers);
    // The boolean stays apart from the number 1.
    EXPECT_EQ(numbers.size(), 3u);
}

TEST(MoveObject, MovesAndAppendsPastTheEnd) {
    struct Case {
        std::size_t from, to;
        const char* expected;
    };
    for (const auto& c : std::vector<Case>{{0, 2, "bca"}, {2, 0, "cab"}, {1, 1, "abc"}, {0, 9, "bca"}, {3, 0, "abc"}}) {
        auto a = mutableLetters("abc");
        moveObjectFromIndex(a, c.from, c.to);
        EXPECT_EQ(mutableJoined(a), c.expected) << c.from << "->" << c.to;
    }
}

TEST(Shuffle, GivesPermutationsAndEveryOrderUnderASeed) {
    std::set<std::string> seen;
    auto random = seeded(7);
    for (int i = 0; i < 600; ++i) {
        auto a = mutableLetters("abcd");
        shuffle(a, random);
        ASSERT_TRUE(isPermutationOf(mutableJoined(a), "abcd")) << mutableJoined(a);
        seen.insert(mutableJoined(a));
    }
    EXPECT_EQ(seen.size(), 24u);
    // The same seed gives the same order.
    auto x = mutableLetters("abcdefgh"), y = mutableLetters("abcdefgh");
    shuffle(x, seeded(42));
    shuffle(y, seeded(42));
    EXPECT_EQ(mutableJoined(x), mutableJoined(y));
    auto one = mutableLetters("a");
    shuffle(one, replay({}));
    EXPECT_EQ(mutableJoined(one), "a");
}

TEST(Shuffle, IsFisherYatesOverTheDraws) {
    // i=3: 5 % 4 = 1 -> adcb; i=2: 7 % 3 = 1 -> acdb; i=1: 4 % 2 = 0 -> cadb.
    auto a = mutableLetters("abcd");
    shuffle(a, replay({5, 7, 4}));
    EXPECT_EQ(mutableJoined(a), "cadb");
}

TEST(ShuffleWithPreservedIndex, PutsThatEntryFirst) {
    auto random = seeded(3);
    for (std::size_t index = 0; index < 5; ++index) {
        auto a = mutableLetters("abcde");
        shuffleWithPreservedIndex(a, index, random);
        auto s = mutableJoined(a);
        EXPECT_EQ(s[0], "abcde"[index]);
        EXPECT_TRUE(isPermutationOf(s, "abcde")) << s;
    }
    auto a = mutableLetters("abc");
    shuffleWithPreservedIndex(a, 3, random);
    EXPECT_EQ(mutableJoined(a), "abc");
}

TEST(ShuffleWithCurrentItem, FollowsItsDrawsAndEndsWithTheExchange) {
    // 4 entries, current 2. i=3: 9 % 4 = 1 swaps d,b -> adcb; i=2 skipped
    // (its draw is still taken); i=1: 3 % 2 = 1 swaps d with itself;
    // finally positions 0 and 2 swap -> cdab.
    auto a = mutableLetters("abcd");
    shuffleWithCurrentItem(a, 2, replay({9, 100, 3}));
    EXPECT_EQ(mutableJoined(a), "cdab");
    // A draw of 0 exchanges nothing.
    auto b = mutableLetters("abc");
    shuffleWithCurrentItem(b, 0, replay({3, 2}));
    EXPECT_EQ(mutableJoined(b), "abc");
}

TEST(ShuffleWithCurrentItem, GivesPermutationsAndIgnoresPositionsOutside) {
    auto random = seeded(11);
    for (long current = 0; current < 6; ++current) {
        auto a = mutableLetters("abcdef");
        shuffleWithCurrentItem(a, current, random);
        EXPECT_TRUE(isPermutationOf(mutableJoined(a), "abcdef")) << mutableJoined(a);
    }
    for (long current : {-1L, 6L}) {
        auto a = mutableLetters("abcdef");
        shuffleWithCurrentItem(a, current, random);
        EXPECT_EQ(mutableJoined(a), "abcdef");
    }
    pf::Array empty;
    shuffleWithCurrentItem(empty, 0, random);
    EXPECT_TRUE(empty.empty());
}

}  // namespace
