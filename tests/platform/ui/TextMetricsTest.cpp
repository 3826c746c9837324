#include <gtest/gtest.h>

#include "UITestFixture.h"
#include "platform/ui/Font.h"
#include "platform/ui/FreeTypeMetrics.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextMetrics.h"

using namespace pf;

namespace {

class TextMetricsTest : public pftest::UITest {};

}  // namespace

TEST_F(TextMetricsTest, TheMetricIsFixedMultiplesOfThePointSize) {
    Font f("System", 10);
    EXPECT_DOUBLE_EQ(textWidth("abcd", f), 4 * 5.5);
    // Characters, not bytes.
    EXPECT_DOUBLE_EQ(textWidth("\u00e9t\u00e9", f), 3 * 5.5);
    EXPECT_EQ(sizeWithFont("ab\nabcd", f), (Size{22, 24}));
    EXPECT_EQ(sizeWithFont("", f), (Size{0, 0}));
}

TEST_F(TextMetricsTest, BoundingRectWrapsAtWordsWithinTheWidthAndHeight) {
    Font f("System", 10);  // 5.5 per character, 12 per line
    const char* text = "one two three four";
    Rect single = boundingRectWithSize(text, {50, 0}, 0, f);
    EXPECT_DOUBLE_EQ(single.width(), 18 * 5.5);  // no wrapping without the line-fragment option
    Rect wrapped = boundingRectWithSize(text, {50, 0}, kStringDrawingUsesLineFragmentOrigin, f);
    // "one two" (7) | "three" (5) | "four" (4): at most 9 characters fit in 50 points.
    EXPECT_DOUBLE_EQ(wrapped.height(), 3 * 12);
    EXPECT_DOUBLE_EQ(wrapped.width(), 7 * 5.5);
    Rect limited = boundingRectWithSize(text, {50, 25}, kStringDrawingUsesLineFragmentOrigin, f);
    EXPECT_DOUBLE_EQ(limited.height(), 2 * 12);
    EXPECT_EQ(layoutLines(text, f, 50, LineBreakMode::WordWrapping, 0),
              (std::vector<std::string>{"one two", "three", "four"}));
    // A word longer than the line is broken where it must be.
    EXPECT_EQ(layoutLines("abcdefghijklmnop", f, 55, LineBreakMode::WordWrapping, 0),
              (std::vector<std::string>{"abcdefghij", "klmnop"}));
}

TEST_F(TextMetricsTest, TruncationPutsTheEllipsisWhereTheModeSays) {
    Font f("System", 10);
    struct Case {
        LineBreakMode mode;
        const char* expected;
    } cases[] = {
        {LineBreakMode::TruncatingTail, "abcdefg\u2026"},
        {LineBreakMode::TruncatingHead, "\u2026tuvwxyz"},
        {LineBreakMode::TruncatingMiddle, "abcd\u2026xyz"},
        {LineBreakMode::Clipping, "abcdefgh"},
    };
    for (auto& c : cases)
        EXPECT_EQ(truncateLine("abcdefghijklmnopqrstuvwxyz", f, 44, c.mode), c.expected) << static_cast<int>(c.mode);
    EXPECT_EQ(truncateLine("short", f, 44, LineBreakMode::TruncatingTail), "short");
    // Two lines at most: the second ends in an ellipsis standing for the rest, after a whole word.
    EXPECT_EQ(layoutLines("one two three four", f, 50, LineBreakMode::TruncatingTail, 2),
              (std::vector<std::string>{"one two", "three\u2026"}));
}

TEST_F(TextMetricsTest, TruncationKeepsWholeWordsAndWrappingBreaksNoWordThatFitsALine) {
    Font f("System", 10);  // 5.5 per character: 55 points hold 10
    const pf::TextMetricsBackend* dejaVu = pf::dejaVuMetrics();
    ASSERT_NE(dejaVu, nullptr) << "the DejaVu fonts are missing (scripts/install-deps)";
    struct Case {
        const char* text;
        LineBreakMode mode;
        long lines;
        double width;  // in characters of the fixed metric
        std::vector<std::string> fixed;
    } cases[] = {
        // The cut goes back to the last whole word, no space before the ellipsis.
        {"Alpine Crossing", LineBreakMode::TruncatingTail, 1, 10, {"Alpine\u2026"}},
        {"Alpine Crossing", LineBreakMode::TruncatingHead, 1, 10, {"\u2026Crossing"}},
        // One word too long for the line is cut inside it.
        {"Documents", LineBreakMode::TruncatingTail, 1, 6, {"Docum\u2026"}},
        // A truncating label of a few lines never carries the rest of a word to the next line; one of as many
        // lines as it needs shows all of the word, broken where it must be.
        {"Documents", LineBreakMode::TruncatingTail, 2, 7, {"Docume\u2026"}},
        {"Documents", LineBreakMode::TruncatingTail, 0, 7, {"Documen", "ts"}},
        {"My Documents", LineBreakMode::TruncatingTail, 2, 7, {"My", "Docume\u2026"}},
        // Words that fit a line move to it whole.
        {"Home Videos", LineBreakMode::TruncatingTail, 2, 7, {"Home", "Videos"}},
        // Plain word wrapping still breaks a word longer than the line where it must.
        {"Documents", LineBreakMode::WordWrapping, 0, 7, {"Documen", "ts"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(layoutLines(c.text, f, c.width * 5.5, c.mode, c.lines), c.fixed) << c.text << " " << c.width;
        // On the drawn face's metric: every line but a cut one holds whole words of the text, and fits.
        const double width = c.width * 5.5 * 1.2;
        const std::vector<std::string> drawn = layoutLines(c.text, f, width, c.mode, c.lines, *dejaVu);
        ASSERT_FALSE(drawn.empty()) << c.text;
        std::string joined;
        for (const std::string& line : drawn) {
            EXPECT_LE(textWidth(line, f, *dejaVu), width + 1e-9) << line;
            joined += (joined.empty() ? "" : " ") + line;
        }
        const bool cut = joined.ends_with("\u2026") || joined.starts_with("\u2026");
        if (!cut && c.mode != LineBreakMode::WordWrapping && c.lines > 0) {
            EXPECT_EQ(joined, c.text);
        }
    }
}

TEST_F(TextMetricsTest, FontsByNameAndTextStyle) {
    EXPECT_EQ(Font::fontWithName("FontAwesome", 17), nullptr);
    Font::registerFontName("FontAwesome");
    ASSERT_NE(Font::fontWithName("FontAwesome", 17), nullptr);
    EXPECT_EQ(Font::fontWithName("HelveticaNeue-Light", 12)->familyName(), "HelveticaNeue");
    EXPECT_DOUBLE_EQ(Font::preferredFontForTextStyle(kFontTextStyleBody)->pointSize(), 17);
    EXPECT_EQ(Font::preferredFontForTextStyle(kFontTextStyleHeadline)->fontName(), Font::kBoldSystemFontName);
    Font::setContentSizeCategory(kContentSizeCategoryExtraLarge);
    EXPECT_DOUBLE_EQ(Font::preferredFontForTextStyle(kFontTextStyleFootnote)->pointSize(), 15);
}

TEST_F(TextMetricsTest, LabelsMeasureAndShowTheirLines) {
    auto label = Label::create();
    label->setFont(Font::systemFontOfSize(10));
    label->setText("one two three four");
    EXPECT_EQ(label->sizeThatFits({50, 0}), (Size{99, 12}));  // one line: as wide as the text
    label->setNumberOfLines(0);
    EXPECT_EQ(label->sizeThatFits({50, 0}), (Size{39, 36}));
    label->setFrame(Rect(0, 0, 50, 24));  // room for two lines
    EXPECT_EQ(label->displayedLines(), (std::vector<std::string>{"one two", "three\u2026"}));
    // A single line shrinks to fit, down to the minimum scale.
    label->setNumberOfLines(1);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(0.5);
    label->setFrame(Rect(0, 0, 40, 24));
    EXPECT_DOUBLE_EQ(label->displayedFont()->pointSize(), 5);
}
