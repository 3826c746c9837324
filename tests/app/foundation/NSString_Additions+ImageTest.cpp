#include "app/foundation/NSString_Additions+Image.h"

#include <gtest/gtest.h>

#include "platform/ui/Screen.h"

namespace {

class TextImageTest : public ::testing::Test {
protected:
    void TearDown() override { pf::Screen::resetMainScreen(); }

    std::shared_ptr<pf::Font> font_ = pf::Font::systemFontOfSize(10);
    std::shared_ptr<pf::Color> colour_ = pf::Color::colorWithWhite(0, 1);
    double advance_ = font_->pointSize() * pf::Font::kAdvance;
    double line_ = font_->lineHeight();
};

TEST_F(TextImageTest, SizedByTheWidestLineAndTheLineCount) {
    const struct {
        const char* text;
        pf::Point origin;
        double characters;  // of the widest line
        double lines;
    } cases[] = {
        {"abc", {0, 0}, 3, 1},
        {"ab\nabcd\nx", {0, 0}, 4, 3},
        {"wide line\n\n", {0, 0}, 9, 3},  // empty lines count
        {"ab\nabcd", {4, 7}, 4, 2},       // origin y adds to the height, x does not widen
    };
    for (const auto& c : cases) {
        auto image = imageFromStringWithFont(c.text, *font_, *colour_, c.origin);
        ASSERT_TRUE(image) << c.text;
        EXPECT_DOUBLE_EQ(image->size().width, c.characters * advance_) << c.text;
        EXPECT_DOUBLE_EQ(image->size().height, c.origin.y + c.lines * line_ + 5 * (c.lines - 1)) << c.text;
    }
}

TEST_F(TextImageTest, AtTheScreensScaleFromTheOriginByDefault) {
    pf::Screen::mainScreen()->setScale(3);
    auto image = imageFromStringWithFont("two\nlines", *font_, *colour_);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->scale(), 3);
    EXPECT_DOUBLE_EQ(image->size().height, 2 * line_ + 5);
}

TEST_F(TextImageTest, NothingToDrawGivesNoImage) {
    EXPECT_EQ(imageFromStringWithFont("", *font_, *colour_), nullptr);
    EXPECT_EQ(imageFromStringWithFont("\n\n", *font_, *colour_), nullptr);
}

}  // namespace
