/*
 * Pins down a printf-style formatter that knows the type of each argument. Standard conversions
 * are compared with the C library's own output across grids of formats and values, while the
 * platform's additions, such as %@ and UTF-16 text, are compared with literal strings. Wrong or
 * missing arguments are expected to yield visible placeholders in the result. The last test covers
 * the entry point that takes its arguments as a list of values built at run time.
 */
#include "platform/foundation/Format.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <memory>

#include "platform/foundation/Error.h"

using pf::format;
using pf::Value;

namespace {

// The longest result in these tests is 1e300 under %f, with 301 digits, a point and six decimals.
// That is 308 characters, so the 512-byte buffer cuts nothing off.
template <class T>
std::string printfOf(const char* fmt, T value) {
    char buffer[512];
    std::snprintf(buffer, sizeof buffer, fmt, value);
    return buffer;
}

// Tries every format with every value. T has to be named by the caller, since it cannot be deduced
// from a braced list, and it must suit the conversion because snprintf reads the argument
// unchecked.
template <class T>
void expectLikePrintf(const std::vector<const char*>& formats, const std::vector<T>& values) {
    for (const char* f : formats)
        for (T v : values) EXPECT_EQ(format(f, v), printfOf(f, v)) << f << " of " << v;
}

// A minimal object with a fixed description, so the tests can tell when %@ has called the
// override.
class Named : public pf::Object {
public:
    std::string description() const override { return "<Named thing>"; }
};

// The explicit value 2 differs from the default of 0, so printing it shows that the enumerator's
// number was used.
enum class Colour { Red = 2 };

}  // namespace

TEST(Format, IntegerConversionsMatchTheCLibrary) {
    // The negative values matter for the unsigned conversions: -7 under %x must give fffffff9. A
    // formatter that widened to 64 bits and forgot the original size would print sixteen digits.
    expectLikePrintf<int>({"%d", "%i", "%5d", "%-5d|", "%05d", "%+d", "% d", "%.3d", "%u", "%x", "%X", "%#x", "%o",
                           "%#o", "%8.4x", "%-+6d|"},
                          {0, 7, -7, 42, INT_MAX, INT_MIN});
    // 123456789012 needs more than 32 bits, so these cases rely on a 64-bit long and fail if the l
    // modifier is dropped.
    expectLikePrintf<long>({"%ld", "%lu", "%lx", "%lX", "%lo", "%20ld"}, {0L, -1L, LONG_MAX, LONG_MIN, 123456789012L});
    expectLikePrintf<long long>({"%lld", "%llu", "%llx", "%016llx", "%-20lld|"}, {0LL, -5LL, LLONG_MAX, LLONG_MIN});
    expectLikePrintf<unsigned long>({"%lu", "%lx", "%lX"}, {0UL, ULONG_MAX, 3000000000UL});
    // The top-bit value 2147483648u under %d must come out as -2147483648, as the C library prints
    // it here.
    expectLikePrintf<unsigned>({"%u", "%x", "%d", "%o"}, {0u, UINT_MAX, 2147483648u});
    // Narrowing modifiers narrow, as in C.
    expectLikePrintf<int>({"%hhu", "%hhd", "%hu", "%hi", "%hx"}, {300, -1, 70000, 40000});
}

TEST(Format, RealConversionsMatchTheCLibrary) {
    // 2.5 with no decimals lies exactly between two integers and must round to the even one,
    // giving "2". The form "%.f" means precision zero, and "#" keeps the point, giving "2.".
    expectLikePrintf<double>({"%f", "%.2f", "%.02f", "%5.2f", "%-8.3f|", "%.0lf", "%.f", "%g", "%e", "%E", "%G",
                              "%10.4e", "%+.1f", "%a", "%F", "%lf", "%08.3f", "%#.0f"},
                             {0.0, 1.5, -2.25, 2.5, 1234567.891, 1e-7, 1e300, 0.1});
}

TEST(Format, TextAndCharacterConversionsMatchTheCLibraryForAscii) {
    expectLikePrintf<const char*>({"%s", "%10s", "%-10s|", "%.3s", "%8.2s|"}, {"", "abc", "hello world"});
    expectLikePrintf<int>({"%c", "%3c", "%-3c|"}, {'A', 'z'});
    int local = 0;
    // The address changes from run to run, so only a comparison within the same process is
    // possible.
    EXPECT_EQ(format("%p", &local), printfOf("%p", static_cast<void*>(&local)));
    EXPECT_EQ(format("100%% of %d%%", 5), "100% of 5%");
}

TEST(Format, PlatformSpecifiers) {
    // The q modifier stands for long long, so the largest 64-bit value has to pass through whole.
    EXPECT_EQ(format("%qi/%qu/%qX", -3LL, 18446744073709551615ULL, 255ULL), "-3/18446744073709551615/FF");
    // The capital forms act as the long versions of d, u and o, and 8 in octal is 10.
    EXPECT_EQ(format("%D %U %O", -4, 4u, 8u), "-4 4 10");
    EXPECT_EQ(format("%zu %jd %td", sizeof(int), static_cast<intmax_t>(-9), static_cast<ptrdiff_t>(3)), "4 -9 3");
    // The byte-count text: whole part, truncated tenth, unit.
    EXPECT_EQ(format("%lu.%.0lf %@", 1UL, 5.0, "kB"), "1.5 kB");
    // The sort-direction glyph is a private-use UTF-16 unit.
    EXPECT_EQ(format("  %C", static_cast<char16_t>(0xF161)), "  \xEF\x85\xA1");
    EXPECT_EQ(format("%C", U'\U0001F600'), "\xF0\x9F\x98\x80");
    EXPECT_EQ(format("%C", 0xD800), "\xEF\xBF\xBD");  // a lone surrogate
    // A byte past 0x7F reads as Latin-1, so the output stays UTF-8.
    EXPECT_EQ(format("%c", 0xE9), "\xC3\xA9");
    EXPECT_EQ(format("%S", u"h\u00E9llo"), "h\xC3\xA9llo");
    // %s accepts UTF-16 text as well and converts it, so the argument's type and not the letter
    // alone decides how it is read.
    EXPECT_EQ(format("%s", std::u16string(u"\u00C9t\u00E9")), "\xC3\x89t\xC3\xA9");
    // The C library may spell a null pointer differently, glibc as "(nil)", so the expected text
    // is written out here.
    EXPECT_EQ(format("%p", nullptr), "0x0");
}

// Covers the two kinds of nothing: absent objects, null pointers and an empty Value print
// "(null)", while an explicit null value prints "<null>".
TEST(Format, ObjectConversionPrintsDescriptions) {
    auto named = std::make_shared<Named>();
    std::shared_ptr<Named> none;
    const char* nullText = nullptr;
    EXPECT_EQ(format("%@", "text"), "text");
    EXPECT_EQ(format("%@", std::string("str")), "str");
    EXPECT_EQ(format("%@ %@ %@", 12, 2.5, true), "12 2.5 1");
    EXPECT_EQ(format("%@", named), "<Named thing>");
    // The object itself and a shared pointer to it must print the same text.
    EXPECT_EQ(format("%@", *named), "<Named thing>");
    EXPECT_EQ(format("%@", none), "(null)");
    EXPECT_EQ(format("%@", nullptr), "(null)");
    EXPECT_EQ(format("%@ %s", nullText, nullText), "(null) (null)");
    EXPECT_EQ(format("%@", Value()), "(null)");
    EXPECT_EQ(format("%@", Value::null()), "<null>");
    EXPECT_EQ(format("%@", pf::Dictionary{{"k", "v"}}), "{\n    k = v;\n}");
    EXPECT_EQ(format("%@", pf::Array{1, 2}), "(\n    1,\n    2\n)");
    // Zero is the reference date, the start of 2001 in UTC, and not the Unix epoch.
    EXPECT_EQ(format("%@", pf::Date(0)), "2001-01-01 00:00:00 +0000");
    auto error = pf::Error::create("Domain", 7);
    EXPECT_EQ(format("%@", error), error->description());
    EXPECT_EQ(format("%d", Colour::Red), "2");
}

TEST(Format, TextWidthsCountUtf16Units) {
    EXPECT_EQ(format("%-4@|", "\xC3\xA9"), "\xC3\xA9   |");               // "é" is one unit
    EXPECT_EQ(format("%4s|", "e\xCC\x81"), "  e\xCC\x81|");               // e + combining accent: two
    EXPECT_EQ(format("%3@|", "\xF0\x9F\x98\x80"), " \xF0\x9F\x98\x80|");  // an emoji is two
    // A precision never splits a character.
    EXPECT_EQ(format("%.1@|", "\xF0\x9F\x98\x80x"), "|");
    EXPECT_EQ(format("%.2@|", "\xF0\x9F\x98\x80x"), "\xF0\x9F\x98\x80|");
    // Two units are kept here, but they take three bytes, so a precision that counted bytes would
    // give the wrong text.
    EXPECT_EQ(format("%.2s", "\xC3\xA9t\xC3\xA9"), "\xC3\xA9t");
}

TEST(Format, StarWidthsAndPrecisions) {
    EXPECT_EQ(format("%*d|", 5, 42), "   42|");
    EXPECT_EQ(format("%-*d|", 4, 7), "7   |");
    // The sign of a star width acts as the "-" flag and the rest as the width, so -4 gives four
    // columns with the digit first.
    EXPECT_EQ(format("%*d|", -4, 7), "7   |");  // a negative width aligns left
    EXPECT_EQ(format("%.*f", 2, 3.14159), "3.14");
    EXPECT_EQ(format("%.*s", 3, "abcdef"), "abc");
}

TEST(Format, PositionalArgumentsReorder) {
    EXPECT_EQ(format("%2$@ %1$@", "world", "hello"), "hello world");
    EXPECT_EQ(format("%1$@-%1$@", "x"), "x-x");
    EXPECT_EQ(format("%2$d of %1$d", 10, 3), "3 of 10");
    // Argument 1 is the value and argument 2 the width, so 7 in three columns gives two spaces and
    // the digit.
    EXPECT_EQ(format("%1$*2$d|", 7, 3), "  7|");
    // Only two arguments exist, so position 3 yields a placeholder and not a read past the end.
    EXPECT_EQ(format("%3$@", "a", "b"), "%!@(missing)");
}

// A placeholder names the conversion and what was found, such as "%!d(string)" for text under %d.
// The rest of the string is still formatted: "%d %d" with one argument gives "1 %!d(missing)".
TEST(Format, MismatchesAndMissingArgumentsArePlaceholders) {
    struct Case {
        std::string got, expected;
    };
    auto named = std::make_shared<Named>();
    int local = 0;
    // Text is never parsed as a number, even inside a Value: "12" under %d is still a mismatch.
    // Reals are not cut down to integers either, though integers do widen to reals.
    const Case cases[] = {
        {format("%d", "text"), "%!d(string)"},      {format("%s", 5), "%!s(integer)"},
        {format("%f", "1.5"), "%!f(string)"},       {format("%d", 1.5), "%!d(real)"},
        {format("%x", named), "%!x(object)"},       {format("%@", &local), "%!@(pointer)"},
        {format("%p", 12), "%!p(integer)"},         {format("%c", "c"), "%!c(string)"},
        {format("%d %d", 1), "1 %!d(missing)"},     {format("%@ and %s"), "%!@(missing) and %!s(missing)"},
        {format("%d", Value("12")), "%!d(string)"}, {format("%s", Value(3)), "%!s(integer)"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
    // Surplus arguments are ignored.
    EXPECT_EQ(format("%d", 1, 2, "three"), "1");
    // Integers widen to reals.
    EXPECT_EQ(format("%.1f", 3), "3.0");
}

TEST(Format, UnknownDirectivesAreCopiedAndNothingIsWritten) {
    int count = 0;
    // %n is copied like any unknown directive, and count stays 0 because nothing is stored through
    // the pointer.
    EXPECT_EQ(format("a%nb", &count), "a%nb");
    EXPECT_EQ(count, 0);
    EXPECT_EQ(format("%y %k", 1), "%y %k");
    EXPECT_EQ(format("50%"), "50%");
    // The text ends before a conversion letter arrives, so the unfinished directive is copied as
    // it stands.
    EXPECT_EQ(format("50%5"), "50%5");
    EXPECT_EQ(format(static_cast<const char*>(nullptr), 1), "");
    // Absurd widths are capped, not allocated.
    EXPECT_LE(format("%999999999d", 1).size(), 70000u);
}

TEST(Format, RuntimeArgumentList) {
    using pf::formatWithArguments;
    // The mixed list holds one argument for each directive, including an unsigned value beyond the
    // signed range and a boolean that %d prints as 1.
    std::vector<Value> args{"a", 3, 2.5, Value::null(), Value(18446744073709551615ULL), true};
    EXPECT_EQ(formatWithArguments("%@ %d %.1f %@ %llu %d", args), "a 3 2.5 <null> 18446744073709551615 1");
    EXPECT_EQ(formatWithArguments("%2$@%1$@", {"b", "a"}), "ab");
    EXPECT_EQ(formatWithArguments("%@ %@", {"only"}), "only %!@(missing)");
    EXPECT_EQ(formatWithArguments("%d", {"12"}), "%!d(string)");
    // An empty Value under %s prints "(null)". At six characters it is longer than the width of 5,
    // and a width never shortens text.
    EXPECT_EQ(formatWithArguments("%s|%5s", {"x", Value()}), "x|(null)");
    // A plain integer is taken as a UTF-16 unit by %C, so a run-time list needs no character type
    // of its own.
    EXPECT_EQ(formatWithArguments("%C", {0xF160}), "\xEF\x85\xA0");
    EXPECT_EQ(formatWithArguments("no directives", {}), "no directives");
}
