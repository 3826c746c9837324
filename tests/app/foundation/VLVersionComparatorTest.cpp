#include "app/foundation/VLVersionComparator.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using pf::ComparisonResult;
constexpr ComparisonResult kOlder = ComparisonResult::OrderedAscending;
constexpr ComparisonResult kSame = ComparisonResult::OrderedSame;
constexpr ComparisonResult kNewer = ComparisonResult::OrderedDescending;

struct Case {
    const char* a;
    const char* b;
    ComparisonResult expected;
};

class VersionOrder : public ::testing::TestWithParam<Case> {};

TEST_P(VersionOrder, ComparesBothWays) {
    const Case& c = GetParam();
    auto comparator = VLVersionComparator::defaultComparator();
    EXPECT_EQ(comparator->compareVersion(c.a, c.b), c.expected) << c.a << " vs " << c.b;
    // The ordering is antisymmetric: swapping the sides flips the answer.
    const ComparisonResult flipped = c.expected == kOlder ? kNewer : c.expected == kNewer ? kOlder : kSame;
    EXPECT_EQ(comparator->compareVersion(c.b, c.a), flipped) << c.b << " vs " << c.a;
}

INSTANTIATE_TEST_SUITE_P(Cases, VersionOrder,
                         ::testing::Values(
                             // Numbers compare by value, not as text.
                             Case{"2.15", "2.3", kNewer}, Case{"1.0", "1.0", kSame}, Case{"1.0", "1.0.1", kOlder},
                             Case{"3.0.0.101", "3.0.0.102", kOlder}, Case{"3.0.0.102", "3.0.0.102", kSame},
                             Case{"3.0.1", "3.0.0.102", kNewer}, Case{"010", "10", kSame},
                             // A trailing text part is a pre-release of the shorter version.
                             Case{"1.0", "1.0b", kNewer}, Case{"1.0a", "1.0b", kOlder},
                             // Upper case sorts before lower case.
                             Case{"1.0B", "1.0a", kOlder},
                             // The longer list wins when it goes on with a separator or number.
                             Case{"1.0", "1.0.0", kOlder}, Case{"2", "2.0", kOlder},
                             // Text against a separator: the text side is older.
                             Case{"1a", "1.1", kOlder},
                             // A number against a separator: the number side is newer.
                             Case{"1..2", "1.2", kOlder}, Case{"", "1", kOlder}, Case{"", "", kSame},
                             // Digit runs too long for any integer type still compare by value.
                             Case{"1.99999999999999999999999", "1.100000000000000000000000", kOlder}));

TEST(VLVersionComparatorTest, SplitsIntoRunsAndSingleSeparators) {
    auto comparator = VLVersionComparator::defaultComparator();
    using Parts = std::vector<std::string>;
    EXPECT_EQ(comparator->splitVersionString("1.10b3"), (Parts{"1", ".", "10", "b", "3"}));
    EXPECT_EQ(comparator->splitVersionString("1..2"), (Parts{"1", ".", ".", "2"}));
    EXPECT_EQ(comparator->splitVersionString("rc-2"), (Parts{"rc-", "2"}));
    EXPECT_EQ(comparator->splitVersionString(""), Parts{});
}

TEST(VLVersionComparatorTest, CharacterKinds) {
    auto comparator = VLVersionComparator::defaultComparator();
    EXPECT_EQ(comparator->typeOfCharacter("."), VLVersionComparator::VLVersionCharacterTypeSeparator);
    EXPECT_EQ(comparator->typeOfCharacter("7"), VLVersionComparator::VLVersionCharacterTypeNumber);
    // Any script's decimal digits are numbers (ARABIC-INDIC DIGIT THREE).
    EXPECT_EQ(comparator->typeOfCharacter("\u0663"), VLVersionComparator::VLVersionCharacterTypeNumber);
    EXPECT_EQ(comparator->typeOfCharacter("b"), VLVersionComparator::VLVersionCharacterTypeText);
    EXPECT_EQ(comparator->typeOfCharacter(".."), VLVersionComparator::VLVersionCharacterTypeText);
}

TEST(VLVersionComparatorTest, OneSharedInstance) {
    EXPECT_EQ(VLVersionComparator::defaultComparator(), VLVersionComparator::defaultComparator());
}

}  // namespace
