/*
 * Checks text layout against two metrics backends. With the default fixed metric each expected
 * number follows from plain arithmetic, so results are compared exactly; with the DejaVu metrics
 * the tests compare measurements with each other instead. An AttributedString carries characters
 * and attribute runs, TextLine sets it as one unbroken line, and Framesetter breaks it into the
 * lines of a rectangle. The tests share helpers but no mutable state, so they can run in any
 * order.
 */
#include "platform/ui/TextLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/ui/Color.h"
#include "platform/ui/FreeTypeMetrics.h"
#include "platform/ui/TextShaping.h"

namespace {

using namespace pf;

// At 10 points every character is 5.5 wide and a line 12 high (ascent 9.5, descent 2.5).
StringAttributes tenPoint(LineBreakMode mode = LineBreakMode::WordWrapping) {
    StringAttributes a;
    a.font = Font::systemFontOfSize(10);
    a.paragraphStyle.lineBreakMode = mode;
    return a;
}

// Lays the whole text out in one frame and returns each line's text, including the spaces or
// newline it ends with. The empty range means all of the text, and a height of 0 means no limit.
std::vector<std::string> frameLines(const std::string& text, double width, double height,
                                    LineBreakMode mode = LineBreakMode::WordWrapping) {
    Framesetter setter(std::make_shared<AttributedString>(text, tenPoint(mode)));
    auto frame = setter.createFrame({}, Rect(0, 0, width, height));
    std::vector<std::string> out;
    for (const auto& line : frame->lines()) out.push_back(line->text());
    return out;
}

TEST(AttributedString, AttributesSplitAndMergeRuns) {
    AttributedString s("Hello world", tenPoint());
    // Ranges are start and length in characters, so {6, 5} is "world". Both attributes cover the
    // same range, which leaves two runs: "Hello " and "world".
    s.setColor({6, 5}, Color::redColor());
    s.setCustomAttribute({6, 5}, "link", "https://example.test/");
    ASSERT_EQ(s.runs().size(), 2u);
    TextRange effective;
    // Index 7 lies inside the second run, yet the effective range reports the run from its start
    // at 6.
    EXPECT_EQ(s.attributesAtIndex(7, &effective).custom.at("link"), "https://example.test/");
    EXPECT_EQ(effective, (TextRange{6, 5}));
    EXPECT_TRUE(s.attributesAtIndex(2).custom.empty());
    s.setColor({0, 100}, Color::redColor());  // past the end: cut
    // The runs become equal only here: both are now red and carry the same link value.
    s.setCustomAttribute({0, 6}, "link", "https://example.test/");
    EXPECT_EQ(s.runs().size(), 1u) << "equal neighbours merge";
    EXPECT_EQ(s.substring({6, 99}), "world");
    // Seven bytes make five characters: two accented letters of two bytes each, a "t", a space and
    // the stray byte.
    AttributedString u("\xC3\xA9t\xC3\xA9 \xFF", tenPoint());
    EXPECT_EQ(u.length(), 5u) << "characters, a broken byte counts as one";
    // Asking an empty string for attributes at an index past its end gives defaults rather than
    // failing.
    AttributedString empty;
    EXPECT_EQ(empty.attributesAtIndex(3).kern, 0);
}

TEST(TextLine, BoundsRunsAndHitTesting) {
    AttributedString s("abcd", tenPoint());
    // Kerning widens the advance of "b" from 5.5 to 7.5. The superscript lifts "d" by a third of
    // the font size, so the line's ascent grows while its descent stays.
    s.setKern({1, 1}, 2);
    s.setSuperscript({3, 1}, 1);
    auto line = TextLine::create(s);
    auto b = line->typographicBounds();
    EXPECT_DOUBLE_EQ(b.width, 4 * 5.5 + 2);
    EXPECT_NEAR(b.ascent, 9.5 + 10.0 / 3, 1e-9) << "the superscript raises the line's top";
    EXPECT_DOUBLE_EQ(b.descent, 2.5);
    // "a" and "c" have equal attributes but are not neighbours, so every character has its own
    // run.
    ASSERT_EQ(line->glyphRuns().size(), 4u);
    EXPECT_DOUBLE_EQ(line->glyphRuns()[3].positions[0], 3 * 5.5 + 2);
    EXPECT_NEAR(line->glyphRuns()[3].baselineOffset, 10.0 / 3, 1e-9);
    // A position maps to the nearest character edge. The middle of "a" is at 2.75, so 2 gives
    // index 0 and 3 gives index 1; positions outside the line are clamped to its ends.
    EXPECT_EQ(line->stringIndexForPosition(-3), 0u);
    EXPECT_EQ(line->stringIndexForPosition(2), 0u);
    EXPECT_EQ(line->stringIndexForPosition(3), 1u);
    EXPECT_EQ(line->stringIndexForPosition(1000), 4u);
    EXPECT_EQ(line->stringIndexForPosition(std::numeric_limits<double>::quiet_NaN()), 0u);
    EXPECT_DOUBLE_EQ(line->offsetForStringIndex(2), 5.5 + 7.5);
    EXPECT_DOUBLE_EQ(line->offsetForStringIndex(99), b.width);
}

// Taller and deeper than the ten point font (20 over 9.5, 4 over 2.5), so the line's bounds must
// come from the delegate.
class Placeholder : public RunDelegate {
public:
    double ascent() const override { return 20; }
    double descent() const override { return 4; }
    double width() const override { return 30; }
};

TEST(TextLine, RunDelegatesTakeTheirOwnSpace) {
    // The literal is split because a hex escape takes in every hex digit after it, and "b" is one.
    // The three escaped bytes form a single character, at index 1.
    AttributedString s(
        "a\xEF\xBF\xBC"
        "b",
        tenPoint());
    s.setRunDelegate({1, 1}, std::make_shared<Placeholder>());
    auto b = TextLine::create(s)->typographicBounds();
    EXPECT_DOUBLE_EQ(b.width, 5.5 + 30 + 5.5);
    EXPECT_DOUBLE_EQ(b.ascent, 20);
    EXPECT_DOUBLE_EQ(b.descent, 4);
}

TEST(TextLine, Truncation) {
    struct Case {
        LineTruncation how;
        double width;
        const char* shown;
    };
    // The token uses 5.5 of the width. Six characters' width therefore leaves five from the text,
    // and in the middle case seven leaves six, shared as three on each side.
    const Case cases[] = {
        {LineTruncation::End, 6 * 5.5, "Hello\u2026"},
        {LineTruncation::End, 7 * 5.5, "Hello\u2026"},  // no space before the token
        {LineTruncation::Start, 6 * 5.5, "\u2026world"},
        {LineTruncation::Middle, 7 * 5.5, "Hel\u2026rld"},
        {LineTruncation::End, 11 * 5.5, "Hello world"},  // fits
        {LineTruncation::End, std::numeric_limits<double>::quiet_NaN(), "Hello world"},
    };
    auto line = TextLine::create(AttributedString("Hello world", tenPoint()));
    auto token = TextLine::create(AttributedString(kEllipsis, tenPoint()));
    for (const Case& c : cases) {
        auto cut = line->truncatedLine(c.width, c.how, token);
        ASSERT_TRUE(cut) << c.shown;
        EXPECT_EQ(cut->text(), c.shown) << c.width;
        // Any comparison with NaN is false, so the width check would fail for that case although
        // the full line is the right result.
        if (std::isfinite(c.width)) {
            EXPECT_LE(cut->typographicBounds().width, c.width + 1e-9);
        }
    }
    EXPECT_EQ(line->truncatedLine(3, LineTruncation::End, token), nullptr) << "not even the token fits";
}

TEST(Framesetter, LineBreaks) {
    struct Case {
        const char* text;
        double width;
        double height;
        LineBreakMode mode;
        std::vector<std::string> lines;
    };
    const double w5 = 5 * 5.5;
    // A trailing space may hang over the edge: "aa bb " measures 33 against 27.5 but stays on one
    // line. A word too long for a line is split between characters. In the truncating case "cc dd"
    // would fit exactly, but text remains after it, so "d" gives way to the ellipsis.
    const Case cases[] = {
        {"aa bb cc", w5, 0, LineBreakMode::WordWrapping, {"aa bb ", "cc"}},
        {"abcdefgh", w5, 0, LineBreakMode::WordWrapping, {"abcde", "fgh"}},
        {"aa bbbbbbb", w5, 0, LineBreakMode::CharWrapping, {"aa bb", "bbbbb"}},
        {"one\ntwo", 1000, 0, LineBreakMode::WordWrapping, {"one\n", "two"}},
        {"aa bb cc dd", w5, 24, LineBreakMode::WordWrapping, {"aa bb ", "cc dd"}},
        {"aa bb cc dd ee", w5, 24, LineBreakMode::TruncatingTail, {"aa bb ", "cc d\u2026"}},
        {"one\ntwo\nthree", 1000, 12, LineBreakMode::TruncatingTail, {"one\u2026"}},
        {"", 100, 0, LineBreakMode::WordWrapping, {}},
        {"abc", 100, 5, LineBreakMode::WordWrapping, {}},  // not even one line fits
    };
    for (const Case& c : cases) EXPECT_EQ(frameLines(c.text, c.width, c.height, c.mode), c.lines) << c.text;
}

TEST(Framesetter, OriginsVisibleRangeAndSuggestedSize) {
    AttributedString s("aa bb cc", tenPoint());
    ParagraphStyle centred;
    centred.alignment = TextAlignment::Center;
    centred.lineSpacing = 3;
    s.setParagraphStyle({0, s.length()}, centred);
    Framesetter setter(std::make_shared<AttributedString>(s));
    // A second line would need 12 + 3 + 12 = 27 in height, so 14 holds just one. Its visible part
    // is 27.5 wide in 33, and half of the spare 5.5 is the origin's x. The y is the baseline, one
    // ascent below the top.
    auto frame = setter.createFrame({}, Rect(0, 0, 6 * 5.5, 14));
    ASSERT_EQ(frame->lines().size(), 1u);
    EXPECT_EQ(frame->visibleStringRange(), (TextRange{0, 6}));
    EXPECT_DOUBLE_EQ(frame->lineOrigins()[0].x, 0.5 * 5.5) << "centred without the trailing space";
    EXPECT_DOUBLE_EQ(frame->lineOrigins()[0].y, 9.5);

    TextRange fit;
    // The suggested width is that of the widest line without its trailing space, not the 33
    // offered. Line spacing counts between the two lines, not after the last.
    Size size = setter.suggestFrameSize({}, Size{6 * 5.5, 0}, &fit);
    EXPECT_DOUBLE_EQ(size.width, 5 * 5.5);
    EXPECT_DOUBLE_EQ(size.height, 12 + 3 + 12);
    EXPECT_EQ(fit, (TextRange{0, 8}));

    // A long text neither hangs nor loses characters.
    Framesetter big(std::make_shared<AttributedString>(std::string(10000, 'x'), tenPoint()));
    auto all = big.createFrame({}, Rect(0, 0, 100 * 5.5, 0));
    EXPECT_EQ(all->lines().size(), 100u);
    EXPECT_EQ(all->visibleStringRange().length, 10000u);
    // Even a negative width must advance by one character, or a loop over line breaks would never
    // end.
    EXPECT_EQ(big.typesetter().suggestLineBreak(0, -5), 1u) << "no width: one character a line";
    EXPECT_EQ(big.typesetter().suggestLineBreak(0, std::numeric_limits<double>::quiet_NaN()), 10000u);
}

}  // namespace

// ---- the same layout on the real DejaVu metrics

namespace {

TEST(DejaVuMetrics, RealAdvancesBreaksAndTruncation) {
    const pf::TextMetricsBackend* metrics = pf::dejaVuMetrics();
    // An assertion that ends the test, because the pointer is dereferenced below.
    ASSERT_NE(metrics, nullptr) << "fonts-dejavu-core is a build dependency";
    StringAttributes a;
    a.font = Font::systemFontOfSize(10);
    // Equal character counts, so the fixed metric would give both strings the same width.
    auto narrow = TextLine::create(AttributedString("iiii", a), *metrics);
    auto wide = TextLine::create(AttributedString("WWWW", a), *metrics);
    EXPECT_LT(narrow->typographicBounds().width * 2, wide->typographicBounds().width) << "proportional";
    EXPECT_GT(metrics->ascent(*a.font), 7);
    EXPECT_GT(metrics->descent(*a.font), 1);

    const std::string text = "The quick brown fox jumps over the lazy dog again and again";
    Framesetter setter(std::make_shared<AttributedString>(text, a), *metrics);
    auto frame = setter.createFrame({}, Rect(0, 0, 80, 0));
    ASSERT_GT(frame->lines().size(), 2u);
    std::string joined;
    for (const auto& line : frame->lines()) {
        // The trailing space is subtracted because it may hang past the edge.
        EXPECT_LE(line->typographicBounds().width - line->trailingWhitespaceWidth(), 80 + 1e-9) << line->text();
        const std::string t = line->text();
        // The last line is recognised by its address, which relies on lines() giving the same
        // container at each call.
        if (&line != &frame->lines().back()) {
            EXPECT_EQ(t.back(), ' ') << "broken after a space: " << t;
        }
        joined += t;
    }
    EXPECT_EQ(joined, text) << "nothing lost";

    a.paragraphStyle.lineBreakMode = LineBreakMode::TruncatingTail;
    Framesetter cut(std::make_shared<AttributedString>(text, a), *metrics);
    const double lineHeight = metrics->ascent(*a.font) + metrics->descent(*a.font) + metrics->leading(*a.font);
    // The extra 0.5 absorbs rounding and is far too little for a third line, so the second must be
    // truncated.
    auto two = cut.createFrame({}, Rect(0, 0, 80, lineHeight * 2 + 0.5));
    ASSERT_EQ(two->lines().size(), 2u);
    const std::string last = two->lines().back()->text();
    // The ellipsis is three bytes in UTF-8.
    EXPECT_EQ(last.substr(last.size() - 3), "\u2026");
    EXPECT_LE(two->lines().back()->typographicBounds().width, 80 + 1e-9);
}

}  // namespace

// ---- shaping on the DejaVu faces, and the glyphs drawn

namespace {

// Measures the text as a single line, so spacing between neighbouring letters counts. Adding up
// single letters measured this way leaves it out.
double widthOf(const std::string& text, const pf::TextMetricsBackend& metrics, double size = 20) {
    StringAttributes a;
    a.font = Font::systemFontOfSize(size);
    return TextLine::create(AttributedString(text, a), metrics)->typographicBounds().width;
}

TEST(DejaVuShaping, KerningPairsSitCloserThanTheirLettersAlone) {
    const pf::TextMetricsBackend* metrics = pf::dejaVuMetrics();
    ASSERT_NE(metrics, nullptr);
    for (const char* pair : {"AV", "To", "LT"}) {
        const std::string s(pair);
        const double alone = widthOf(s.substr(0, 1), *metrics) + widthOf(s.substr(1, 1), *metrics);
        // The margin of 0.5 at 20 points keeps a mere rounding difference from passing as kerning.
        EXPECT_LT(widthOf(s, *metrics), alone - 0.5) << pair;
        // The fixed metric knows no pairs.
        EXPECT_DOUBLE_EQ(widthOf(s, TextMetricsBackend::fixed()),
                         widthOf(s.substr(0, 1), TextMetricsBackend::fixed()) * 2);
    }
    // "HH" has no pair: shaping changes nothing there.
    EXPECT_NEAR(widthOf("HH", *metrics), 2 * widthOf("H", *metrics), 1e-9);
}

TEST(DejaVuShaping, AMarkTakesNoRoomAndIndicesStayThoseOfTheCharacters) {
    const pf::TextMetricsBackend* metrics = pf::dejaVuMetrics();
    ASSERT_NE(metrics, nullptr);
    EXPECT_NEAR(widthOf("e\u0301", *metrics), widthOf("e", *metrics), 1e-9) << "the accent sits over the e";
    StringAttributes a;
    a.font = Font::systemFontOfSize(20);
    auto line = TextLine::create(AttributedString("AVA", a), *metrics);
    ASSERT_EQ(line->glyphRuns().size(), 1u);
    EXPECT_EQ(line->glyphRuns()[0].positions.size(), 3u);
    // A tap on the second A's right half lands past it.
    const double end = line->typographicBounds().width;
    EXPECT_EQ(line->stringIndexForPosition(end - 1), 3u);
    // Just past the left edge of "V", so the nearest edge is its own start. The offset already
    // includes the kerning before it.
    EXPECT_EQ(line->stringIndexForPosition(line->offsetForStringIndex(1) + 0.1), 1u);
    const std::vector<ShapedGlyph> glyphs = shapeText(U"AVA", *a.font);
    ASSERT_EQ(glyphs.size(), 3u);
    // The cluster is the index of the character a glyph came from, which ties glyphs back to
    // string indices.
    EXPECT_EQ(glyphs[1].cluster, 1u);
    EXPECT_NE(glyphs[0].glyph, glyphs[1].glyph);
    EXPECT_EQ(glyphs[0].glyph, glyphs[2].glyph);
}

TEST(DejaVuShaping, BreaksFollowTheShapedWidths) {
    const pf::TextMetricsBackend* metrics = pf::dejaVuMetrics();
    ASSERT_NE(metrics, nullptr);
    StringAttributes a;
    a.font = Font::systemFontOfSize(20);
    // "AVAVAV" is narrower shaped than letter by letter: a width between the two keeps it on one line.
    const double shaped = widthOf("AVAVAV", *metrics);
    double loose = 0;
    for (char c : std::string("AVAVAV")) loose += widthOf(std::string(1, c), *metrics);
    // Ensures a gap of more than 1, so the midpoint used below is at least half a point from
    // either width. Breaking by the sum of single letters would overrun it and give a second line.
    ASSERT_LT(shaped + 1, loose);
    Framesetter setter(std::make_shared<AttributedString>("AVAVAV", a), *metrics);
    auto frame = setter.createFrame({}, Rect(0, 0, (shaped + loose) / 2, 0));
    ASSERT_EQ(frame->lines().size(), 1u);
    EXPECT_EQ(frame->lines()[0]->text(), "AVAVAV");
}

}  // namespace
