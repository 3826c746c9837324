/*
 * Checks how numbers are written and read under different styles and locales. Each formatter gets
 * its style and locale first, and the digit limits and grouping set later adjust what the style
 * chose. Writing rounds to the allowed digits, while parsing either accepts the whole text or
 * gives no value.
 */
#include "platform/foundation/NumberFormatter.h"

#include <gtest/gtest.h>

using namespace pf;

TEST(NumberFormatter, PlainStyleWritesWholeNumbersWithoutGrouping) {
    NumberFormatter f;
    f.setLocale(Locale("en_US"));
    EXPECT_EQ(f.numberStyle(), NumberFormatterStyle::None);
    EXPECT_EQ(f.stringFromNumber(1234567LL), "1234567");
    EXPECT_EQ(f.stringFromNumber(-42LL), "-42");
    // Both inputs are exact ties in binary, so the results show the rounding rule itself: 17.5
    // goes up to 18 and 16.5 down to 16, the even neighbour each time.
    EXPECT_EQ(f.stringFromNumber(17.5), "18");  // half-even
    EXPECT_EQ(f.stringFromNumber(16.5), "16");
    EXPECT_EQ(f.stringFromNumber(Value(true)), "1");
    // Text is not converted, even when it looks like a number.
    EXPECT_EQ(f.stringFromNumber(Value("12")), std::nullopt);
}

TEST(NumberFormatter, DecimalStyleGroupsAndKeepsThreeFractionDigits) {
    NumberFormatter f;
    f.setNumberStyle(NumberFormatterStyle::Decimal);
    f.setLocale(Locale("en_US"));
    EXPECT_TRUE(f.usesGroupingSeparator());
    EXPECT_EQ(f.maximumFractionDigits(), 3);
    EXPECT_EQ(f.stringFromNumber(1234567.891), "1,234,567.891");
    EXPECT_EQ(f.stringFromNumber(0.12345), "0.123");
    // The largest unsigned 64-bit value has more digits than a double can hold, so it must be
    // formatted as an integer to come out exact.
    EXPECT_EQ(f.stringFromNumber(Value(18446744073709551615ULL)), "18,446,744,073,709,551,615");
    f.setLocale(Locale("de_DE"));
    EXPECT_EQ(f.stringFromNumber(1234567.891), "1.234.567,891");
    f.setLocale(Locale("fr_FR"));
    // The separator is taken from the locale because the space used for French grouping differs
    // between releases of the locale data.
    EXPECT_EQ(f.stringFromNumber(1234.5), "1" + Locale("fr_FR").groupingSeparator() + "234,5");
    f.setLocale(Locale("en_US"));
    f.setUsesGroupingSeparator(false);
    f.setMinimumFractionDigits(2);
    EXPECT_EQ(f.stringFromNumber(3LL), "3.00");
    EXPECT_EQ(f.stringFromNumber(1234.5678), "1234.568");
    // Lowering the maximum below the minimum of 2 pulls the minimum down with it, so the two never
    // cross. 2.25 is then a tie at one digit and rounds to the even 2.2.
    f.setMaximumFractionDigits(1);
    EXPECT_EQ(f.minimumFractionDigits(), 1);
    EXPECT_EQ(f.stringFromNumber(2.25), "2.2");
}

TEST(NumberFormatter, ParsingIsStrictAndWhole) {
    struct Case {
        const char* locale;
        NumberFormatterStyle style;
        const char* text;
        Value expected;  // none: does not parse
    };
    using S = NumberFormatterStyle;
    // The plain style reads fractions although it writes none, but it refuses grouping marks.
    // Trailing text fails the whole parse instead of yielding the leading number.
    const Case cases[] = {
        {"en_US", S::None, "17", Value(17)},
        {"en_US", S::None, "17.5", Value(17.5)},
        {"en_US", S::None, "-3", Value(-3)},
        {"en_US", S::None, "abc", Value()},
        {"en_US", S::None, "", Value()},
        {"en_US", S::None, "12abc", Value()},
        {"en_US", S::None, "1,234", Value()},
        {"en_US", S::Decimal, "1,234.5", Value(1234.5)},
        {"fr_FR", S::None, "17,5", Value(17.5)},
        {"fr_FR", S::None, "17.5", Value()},  // a device text read in a French locale
        {"en_US_POSIX", S::None, "17.5", Value(17.5)},
    };
    for (const auto& c : cases) {
        NumberFormatter f;
        f.setNumberStyle(c.style);
        f.setLocale(Locale(c.locale));
        Value got = f.numberFromString(c.text);
        EXPECT_EQ(got, c.expected) << c.locale << " " << c.text;
        EXPECT_EQ(got.isNone(), c.expected.isNone()) << c.text;
    }
    NumberFormatter f;
    f.setLocale(Locale::posix());
    // The type follows the text: no fraction gives an integer, a fraction gives a real.
    EXPECT_EQ(f.numberFromString("42").type(), Value::Type::Integer);
    EXPECT_EQ(f.numberFromString("4.5").type(), Value::Type::Real);
}
