#include "app/toolkit/VLAttributedLabel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/ui/GraphicsContext.h"
#include "platform/ui/UIRuntime.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"

namespace {

using pf::Rect;
using pf::UITestDriver;

// At 10 points a character is 5.5 wide and a line 12 high (ascent 9.5, descent 2.5).
constexpr double kChar = 5.5;

class Screen : public pf::Object {
public:
    std::vector<std::string> opened;
};

class VLAttributedLabelTest : public ::testing::Test {
protected:
    void SetUp() override {
        UITestDriver::reset();
        window = pf::Window::create(Rect(0, 0, 320, 568));
        window->makeKeyAndVisible();
    }
    void TearDown() override { UITestDriver::reset(); }

    std::shared_ptr<VLAttributedLabel> label(const std::string& text, Rect frame) {
        auto l = VLAttributedLabel::create(frame);
        l->setFont(pf::Font::systemFontOfSize(10));
        l->setElements({VLAttributedElement::textElementWithText(text)});
        return l;
    }
    static std::vector<std::string> drawnLines(VLAttributedLabel& l) {
        auto context = pf::GraphicsContext::createImageContext(l.bounds().size, false, 1);
        pf::renderView(l, *context);
        std::vector<std::string> out;
        for (const auto& line : l.visibleLines()) out.push_back(line.line->text());
        return out;
    }
    std::shared_ptr<pf::Window> window;
};

TEST_F(VLAttributedLabelTest, TruncatesTheLastAllowedLine) {
    struct Case {
        int mode;
        std::string second;
    };
    const Case cases[] = {{0, "bbbb "}, {1, "\u2026eeee"}, {2, "bbbb\u2026"}, {3, "bb\u2026ee"}, {7, "bbbb\u2026"}};
    for (const Case& c : cases) {
        auto l = label("aaaa bbbb cccc dddd eeee", Rect(0, 0, 5 * kChar, 200));
        l->setNumberOfLines(2);
        l->setOverflowLineBreakMode(c.mode);
        EXPECT_EQ(drawnLines(*l), (std::vector<std::string>{"aaaa ", c.second})) << c.mode;
    }
    auto exact = label("aaaa bbbb", Rect(0, 0, 5 * kChar, 200));
    exact->setNumberOfLines(2);
    EXPECT_EQ(drawnLines(*exact), (std::vector<std::string>{"aaaa ", "bbbb"})) << "an exact fit is not truncated";
}

TEST_F(VLAttributedLabelTest, TruncatedCentredLineIsRecentredAndVerticalAlignment) {
    auto l = label("aaaa bbbb cccc", Rect(0, 0, 10 * kChar, 100));
    l->setNumberOfLines(1);
    l->setHorizontalTextAlignment(2);
    drawnLines(*l);
    ASSERT_EQ(l->visibleLines().size(), 1u);
    const double w = l->visibleLines()[0].line->typographicBounds().width;
    EXPECT_DOUBLE_EQ(l->visibleLines()[0].origin.x, (10 * kChar - w) / 2);

    auto bottom = label("abc", Rect(0, 0, 100, 100));
    bottom->setVerticalTextAlignment(2);
    drawnLines(*bottom);
    EXPECT_DOUBLE_EQ(bottom->visibleLines()[0].origin.y + 2.5, 100) << "the descent touches the bottom";
    bottom->setVerticalTextAlignment(1);
    drawnLines(*bottom);
    EXPECT_DOUBLE_EQ(bottom->visibleLines()[0].origin.y, 9.5 + (100 - 12) / 2);
}

TEST_F(VLAttributedLabelTest, SizeThatFitsUsesTheInsets) {
    auto l = label(std::string(40, 'x'), Rect(0, 0, 10, 10));
    l->setContentInsets({6, 5, 0, 0});
    const pf::Size s = l->sizeThatFits({200, 10});
    // 195 wide: 35 characters a line, two lines.
    EXPECT_EQ(s.width, std::ceil(35 * kChar) + 5);
    EXPECT_EQ(s.height, 24 + 1 + 6);
    l->setNumberOfLines(1);
    EXPECT_EQ(l->sizeThatFits({200, 10}).height, 12 + 1 + 6);
    auto empty = VLAttributedLabel::create(Rect(0, 0, 100, 20));
    EXPECT_EQ(empty->sizeThatFits({100, 0}), (pf::Size{0, 1}));
}

TEST_F(VLAttributedLabelTest, LinksFireOnTapsNotOnDragsAway) {
    auto screen = std::make_shared<Screen>();
    auto link = VLAttributedElement::linkElementWithText(
        "terms", screen,
        [](pf::Object& target, VLAttributedElement& e) { static_cast<Screen&>(target).opened.push_back(e.text()); });
    auto l = VLAttributedLabel::create(Rect(0, 100, 300, 50));
    l->setFont(pf::Font::systemFontOfSize(10));
    l->setElements({VLAttributedElement::textElementWithText("Read the "), link,
                    VLAttributedElement::textElementWithText(" now.")});
    window->addSubview(l);
    drawnLines(*l);
    const pf::Point onLink{9 * kChar + 10, 106};
    EXPECT_TRUE(UITestDriver::tapAt(onLink, window));
    EXPECT_EQ(screen->opened, std::vector<std::string>{"terms"});

    auto touches = window->beginTouches({onLink});
    EXPECT_EQ(l->touchedElement(), link) << "highlighted while touched";
    window->moveTouches(touches, {{onLink.x, onLink.y + 30}});
    window->endTouches(touches);
    EXPECT_EQ(screen->opened.size(), 1u) << "a drag away fires nothing";
    EXPECT_EQ(l->touchedElement(), nullptr);

    EXPECT_EQ(l->elementWhichHandlesTapsAroundPoint({2, 6}), nullptr) << "plain text is not claimed";
    screen.reset();
    EXPECT_FALSE(link->canHandleTaps());
    EXPECT_EQ(l->elementWhichHandlesTapsAroundPoint({9 * kChar + 10, 6}), nullptr) << "a gone target is not claimed";
}

TEST_F(VLAttributedLabelTest, AOneCharacterLinkIsHitDirectly) {
    auto screen = std::make_shared<Screen>();
    auto link = VLAttributedElement::linkElementWithText(
        "c", screen, [](pf::Object& t, VLAttributedElement&) { static_cast<Screen&>(t).opened.push_back("c"); });
    auto l = VLAttributedLabel::create(Rect(0, 0, 300, 50));
    l->setFont(pf::Font::systemFontOfSize(10));
    l->setElements({VLAttributedElement::textElementWithText("abababab"), link,
                    VLAttributedElement::textElementWithText("dededede")});
    drawnLines(*l);
    EXPECT_EQ(l->elementWhichHandlesTapsAroundPoint({8 * kChar + 2.75, 6}), link);
}

TEST_F(VLAttributedLabelTest, ImageLayersArePooledAndTheCleanLabelIsNotRebuilt) {
    auto icon = pf::Image::registerNamed("hint-icon", {8, 8});
    auto l = VLAttributedLabel::create(Rect(0, 0, 300, 50));
    std::vector<VLAttributedElementPtr> five;
    for (int i = 0; i < 5; ++i) five.push_back(VLAttributedElement::imageElementWithImage(icon));
    l->setElements(five);
    drawnLines(*l);
    ASSERT_EQ(l->layersToHoldImages().size(), 5u);
    auto kept = l->layersToHoldImages();
    l->setElements({five[0], five[1], five[2]});
    drawnLines(*l);
    ASSERT_EQ(l->layersToHoldImages().size(), 3u);
    EXPECT_EQ(l->layer()->sublayers().size(), 3u) << "two layers removed";
    for (const auto& layer : l->layersToHoldImages())
        EXPECT_NE(std::find(kept.begin(), kept.end(), layer), kept.end()) << "reused, not new";

    const long rebuilds = l->rebuildCount();
    drawnLines(*l);
    l->setNumberOfLines(0);  // unchanged
    drawnLines(*l);
    EXPECT_EQ(l->rebuildCount(), rebuilds);
    pf::Image::removeAllNamed();
}

}  // namespace
