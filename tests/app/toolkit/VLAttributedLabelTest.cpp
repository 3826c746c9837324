/*
 * Checks how a label breaks and truncates text, sizes itself, finds the link under a touch, and
 * reuses image layers and rendered pixels. Most tests render first: a helper draws the label into
 * an image context, and the state left by that draw, such as visible lines or image layers, is
 * then inspected. Caching is observed through the operations the context records, where text
 * operations mean a fresh draw and a backing store operation means kept pixels were composited.
 * Expected positions are worked out from the fixed metrics of the 10 point system font.
 */
#include "app/toolkit/VLAttributedLabel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/ui/Bitmap.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/UIRuntime.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"

namespace {

using pf::Rect;
using pf::UITestDriver;

// At 10 points a character is 5.5 wide and a line 12 high (ascent 9.5, descent 2.5).
constexpr double kChar = 5.5;

// Receives link callbacks. A test holds it through a shared pointer, so it can end the target's
// life while the link element still exists.
class LinkTargetScreen : public pf::Object {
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
    // Renders before reading, because the lines returned are those left by the draw. Callers that
    // ignore the result want this side effect: up-to-date line origins or image layers.
    static std::vector<std::string> drawnLines(VLAttributedLabel& l) {
        auto context = pf::GraphicsContext::createImageContext(l.bounds().size, false, 1);
        pf::renderView(l, *context);
        std::vector<std::string> out;
        for (const auto& line : l.visibleLines()) out.push_back(line.line->text());
        return out;
    }
    std::shared_ptr<pf::Window> window;
};

/// A render of a label over white into a new context.
struct Drawn {
    std::vector<std::uint32_t> pixels;
    std::vector<std::string> operations;
    long inked = 0;
    // Searching backwards from position 0 can match at the very start alone, so this is a prefix
    // test. The trailing space in a prefix such as "text " keeps longer operation names from
    // matching.
    long count(const std::string& prefix) const {
        return std::count_if(operations.begin(), operations.end(),
                             [&](const std::string& op) { return op.rfind(prefix, 0) == 0; });
    }
};

// The context grows by the offset rounded up, so a shifted label still fits: 0.5 on a label 120
// wide gives 121.
Drawn drawOverWhite(VLAttributedLabel& l, double scale = 1, pf::Point offset = {}) {
    auto context = pf::GraphicsContext::createImageContext(
        {l.bounds().width() + std::ceil(offset.x), l.bounds().height() + std::ceil(offset.y)}, true, scale);
    context->setFillColor(1, 1, 1, 1);
    context->fillRect(Rect(0, 0, context->size().width, context->size().height));
    context->translateCTM(offset.x, offset.y);
    // Forgets the white fill and the translation, so the recorded list holds just what rendering
    // the label adds. The tests compare that list entry by entry.
    context->clearOperations();
    pf::renderView(l, *context);
    Drawn d;
    d.operations = context->operations();
    const auto bitmap = context->bitmap();
    for (long y = 0; y < bitmap->height(); ++y) {
        for (long x = 0; x < bitmap->width(); ++x) {
            d.pixels.push_back(bitmap->pixel(x, y));
            // Opaque white has 0xff in all four bytes, so the channel order does not matter.
            // Partly covered glyph edges count as inked too.
            d.inked += bitmap->pixel(x, y) != 0xffffffffu;
        }
    }
    return d;
}

std::shared_ptr<VLAttributedLabel> consentLabel(const std::shared_ptr<pf::Object>& target) {
    auto l = VLAttributedLabel::create(Rect(0, 0, 120, 60));
    l->setFont(pf::Font::systemFontOfSize(10));
    l->setElements(
        {VLAttributedElement::textElementWithText("Usage data is sent to improve the service. "),
         VLAttributedElement::linkElementWithText("Privacy", target, [](pf::Object&, VLAttributedElement&) {}),
         VLAttributedElement::textElementWithText(" applies.")});
    return l;
}

TEST_F(VLAttributedLabelTest, TruncatesTheLastAllowedLine) {
    struct Case {
        int mode;
        std::string second;
    };
    // Five characters fit a line, so 24 cannot fit in two. Mode 0 leaves the second line as
    // wrapped, trailing space included; 1, 2 and 3 put the ellipsis at the start, end and middle,
    // and 7 gives the same result as 2.
    const Case cases[] = {{0, "bbbb "}, {1, "\u2026eeee"}, {2, "bbbb\u2026"}, {3, "bb\u2026ee"}, {7, "bbbb\u2026"}};
    for (const Case& c : cases) {
        auto l = label("aaaa bbbb cccc dddd eeee", Rect(0, 0, 5 * kChar, 200));
        l->setNumberOfLines(2);
        l->setOverflowLineBreakMode(c.mode);
        EXPECT_EQ(drawnLines(*l), (std::vector<std::string>{"aaaa ", c.second})) << c.mode;
    }
    // Nine characters use up both lines with nothing left over, so reaching the line limit must
    // not by itself cause an ellipsis.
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
    // The width is read after truncation, and the origin must be based on it. All 14 characters
    // would be 77 wide, which in a label of 55 would put the origin at -11.
    const double w = l->visibleLines()[0].line->typographicBounds().width;
    EXPECT_DOUBLE_EQ(l->visibleLines()[0].origin.x, (10 * kChar - w) / 2);

    auto bottom = label("abc", Rect(0, 0, 100, 100));
    bottom->setVerticalTextAlignment(2);
    drawnLines(*bottom);
    // The origin is the baseline, so a line resting on the bottom has it at 97.5.
    EXPECT_DOUBLE_EQ(bottom->visibleLines()[0].origin.y + 2.5, 100) << "the descent touches the bottom";
    bottom->setVerticalTextAlignment(1);
    drawnLines(*bottom);
    // Centred, 44 points lie above the 12 high line and the ascent adds 9.5, which gives 53.5.
    EXPECT_DOUBLE_EQ(bottom->visibleLines()[0].origin.y, 9.5 + (100 - 12) / 2);
}

TEST_F(VLAttributedLabelTest, SizeThatFitsUsesTheInsets) {
    auto l = label(std::string(40, 'x'), Rect(0, 0, 10, 10));
    l->setContentInsets({6, 5, 0, 0});
    // The insets take 6 at the top and 5 at the left. The height of 10 passed in does not limit
    // the answer, which is 31 high.
    const pf::Size s = l->sizeThatFits({200, 10});
    // 195 wide: 35 characters a line, two lines.
    EXPECT_EQ(s.width, std::ceil(35 * kChar) + 5);
    EXPECT_EQ(s.height, 24 + 1 + 6);
    l->setNumberOfLines(1);
    EXPECT_EQ(l->sizeThatFits({200, 10}).height, 12 + 1 + 6);
    auto empty = VLAttributedLabel::create(Rect(0, 0, 100, 20));
    // With no text the width is 0, but the extra point of height seen in the sums above remains.
    EXPECT_EQ(empty->sizeThatFits({100, 0}), (pf::Size{0, 1}));
}

TEST_F(VLAttributedLabelTest, LinksFireOnTapsNotOnDragsAway) {
    auto screen = std::make_shared<LinkTargetScreen>();
    auto link =
        VLAttributedElement::linkElementWithText("terms", screen, [](pf::Object& target, VLAttributedElement& e) {
            static_cast<LinkTargetScreen&>(target).opened.push_back(e.text());
        });
    auto l = VLAttributedLabel::create(Rect(0, 100, 300, 50));
    l->setFont(pf::Font::systemFontOfSize(10));
    l->setElements({VLAttributedElement::textElementWithText("Read the "), link,
                    VLAttributedElement::textElementWithText(" now.")});
    window->addSubview(l);
    drawnLines(*l);
    // Nine characters come first, so the link spans x 49.5 to 77 and 59.5 is inside it. The label
    // starts at y 100, so 106 is halfway down its first line.
    const pf::Point onLink{9 * kChar + 10, 106};
    EXPECT_TRUE(UITestDriver::tapAt(onLink, window));
    EXPECT_EQ(screen->opened, std::vector<std::string>{"terms"});

    auto touches = window->beginTouches({onLink});
    EXPECT_EQ(l->touchedElement(), link) << "highlighted while touched";
    // Thirty points down is y 36 in the label, below the line but still within its height of 50.
    // Leaving the link is enough to cancel the tap.
    window->moveTouches(touches, {{onLink.x, onLink.y + 30}});
    window->endTouches(touches);
    EXPECT_EQ(screen->opened.size(), 1u) << "a drag away fires nothing";
    EXPECT_EQ(l->touchedElement(), nullptr);

    // Points here are in the label's own coordinates, hence 6 and not 106.
    EXPECT_EQ(l->elementWhichHandlesTapsAroundPoint({2, 6}), nullptr) << "plain text is not claimed";
    // This was the last owner, so the target is destroyed while the link lives on.
    screen.reset();
    EXPECT_FALSE(link->canHandleTaps());
    EXPECT_EQ(l->elementWhichHandlesTapsAroundPoint({9 * kChar + 10, 6}), nullptr) << "a gone target is not claimed";
}

TEST_F(VLAttributedLabelTest, AOneCharacterLinkIsHitDirectly) {
    auto screen = std::make_shared<LinkTargetScreen>();
    auto link = VLAttributedElement::linkElementWithText("c", screen, [](pf::Object& t, VLAttributedElement&) {
        static_cast<LinkTargetScreen&>(t).opened.push_back("c");
    });
    auto l = VLAttributedLabel::create(Rect(0, 0, 300, 50));
    l->setFont(pf::Font::systemFontOfSize(10));
    l->setElements({VLAttributedElement::textElementWithText("abababab"), link,
                    VLAttributedElement::textElementWithText("dededede")});
    drawnLines(*l);
    // Eight characters put the link at 44 to 49.5, and 46.75 is its middle. The plain letters on
    // both sides must not win the hit.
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
    // A copy, so the first five layers can still be compared after the next render has changed the
    // label's own list.
    auto kept = l->layersToHoldImages();
    l->setElements({five[0], five[1], five[2]});
    drawnLines(*l);
    ASSERT_EQ(l->layersToHoldImages().size(), 3u);
    // Counted on the layer tree as well as in the label's list, since a layer dropped from the
    // list alone would go on showing its image.
    EXPECT_EQ(l->layer()->sublayers().size(), 3u) << "two layers removed";
    for (const auto& layer : l->layersToHoldImages())
        EXPECT_NE(std::find(kept.begin(), kept.end(), layer), kept.end()) << "reused, not new";

    // Taken after the earlier renders, which have already rebuilt, so the comparison below covers
    // just the two renders that follow.
    const long rebuilds = l->rebuildCount();
    drawnLines(*l);
    l->setNumberOfLines(0);  // unchanged
    drawnLines(*l);
    EXPECT_EQ(l->rebuildCount(), rebuilds);
    pf::Image::removeAllNamed();
}

TEST_F(VLAttributedLabelTest, ACleanLabelCompositesItsKeptPixels) {
    auto target = std::make_shared<LinkTargetScreen>();
    auto l = consentLabel(target);
    const Drawn fresh = drawOverWhite(*l);
    EXPECT_GT(fresh.inked, 100) << "the text and the link's underline are drawn";
    EXPECT_GE(fresh.count("text "), 3);
    EXPECT_EQ(fresh.count("stroke line "), 1) << "the link's underline";
    // Guards the index from the end used in the next check.
    ASSERT_GE(fresh.operations.size(), 4u);
    EXPECT_EQ(fresh.operations[fresh.operations.size() - 2], "backing store 0 0 120 60")
        << "the draw into the store is recorded, then the store composited";

    const long rebuilds = l->rebuildCount();
    const Drawn clean = drawOverWhite(*l);
    EXPECT_EQ(clean.pixels, fresh.pixels);
    EXPECT_EQ(clean.operations,
              (std::vector<std::string>{"save", "clip 0 0 120 60", "backing store 0 0 120 60", "restore"}))
        << "nothing laid out or drawn again";
    EXPECT_EQ(l->rebuildCount(), rebuilds);

    EXPECT_EQ(drawOverWhite(*consentLabel(target)).pixels, fresh.pixels) << "a new label draws the same pixels";
    auto direct = consentLabel(target);
    direct->setKeepsBackingStore(false);
    const Drawn drawnDirectly = drawOverWhite(*direct);
    EXPECT_EQ(drawnDirectly.count("backing store"), 0);
    // The loop indexes both vectors by one counter, so the sizes must match before it runs.
    ASSERT_EQ(drawnDirectly.pixels.size(), fresh.pixels.size());
    int most = 0;
    for (std::size_t i = 0; i < fresh.pixels.size(); ++i) {
        // Compares one 8-bit channel at a time as signed integers. Subtracting whole pixels would
        // mix the channels, and unsigned values would wrap.
        for (int shift = 0; shift < 32; shift += 8) {
            const int a = static_cast<int>(fresh.pixels[i] >> shift & 0xff);
            const int b = static_cast<int>(drawnDirectly.pixels[i] >> shift & 0xff);
            most = std::max(most, std::abs(a - b));
        }
    }
    EXPECT_LE(most, 1) << "as drawn straight into the context, but for the rounding of the composite";
    EXPECT_EQ(drawOverWhite(*direct).count("text "), fresh.count("text ")) << "without a store every render draws";
}

TEST_F(VLAttributedLabelTest, AChangeDrawsTheKeptPixelsAgain) {
    auto target = std::make_shared<LinkTargetScreen>();
    struct Case {
        const char* what;
        std::function<void(VLAttributedLabel&)> change;
        bool looksDifferent;
    };
    const Case cases[] = {
        {"other text",
         [](VLAttributedLabel& l) { l.setElements({VLAttributedElement::textElementWithText("Nothing is sent.")}); },
         true},
        {"the text colour", [](VLAttributedLabel& l) { l.setTextColor(pf::Color::redColor()); }, true},
        {"the font", [](VLAttributedLabel& l) { l.setFont(pf::Font::systemFontOfSize(12)); }, true},
        {"highlighted", [](VLAttributedLabel& l) { l.setHighlighted(true); }, true},
        {"centred", [](VLAttributedLabel& l) { l.setHorizontalTextAlignment(2); }, true},
        {"narrower", [](VLAttributedLabel& l) { l.setFrame(Rect(0, 0, 80, 60)); }, true},
        {"asked to redraw", [](VLAttributedLabel& l) { l.setNeedsDisplay(); }, false},
    };
    for (const Case& c : cases) {
        auto l = consentLabel(target);
        const Drawn before = drawOverWhite(*l);
        // Shows the kept pixels were in use just before the change, so text drawn afterwards must
        // come from the change itself.
        ASSERT_EQ(drawOverWhite(*l).count("text "), 0) << c.what << ": clean before the change";
        c.change(*l);
        const Drawn after = drawOverWhite(*l);
        EXPECT_GT(after.count("text "), 0) << c.what << ": drawn again";
        // The narrower label differs by size alone: 80 by 60 is 4800 pixels against 7200. A plain
        // redraw request must leave the picture the same, so there the count of text operations is
        // the evidence.
        EXPECT_EQ(after.pixels != before.pixels, c.looksDifferent) << c.what;
        // The twin is changed before its first draw and so has no earlier pixels. Equality shows
        // that nothing of the old picture is left in the redrawn one.
        auto twin = consentLabel(target);
        c.change(*twin);
        EXPECT_EQ(drawOverWhite(*twin).pixels, after.pixels) << c.what << ": as a fresh draw";
        EXPECT_EQ(drawOverWhite(*l).count("text "), 0) << c.what << ": clean again";
    }

    // Another scale draws again; so does a place between device pixels, straight into the context.
    auto l = consentLabel(target);
    // The order of these renders matters, because each one starts from the pixels the last one
    // kept: first at scale 1, then at 2.
    drawOverWhite(*l);
    const Drawn sharp = drawOverWhite(*l, 2);
    EXPECT_GT(sharp.count("text "), 0);
    EXPECT_EQ(sharp.pixels, drawOverWhite(*consentLabel(target), 2).pixels);
    EXPECT_EQ(drawOverWhite(*l, 2).count("text "), 0);
    const Drawn between = drawOverWhite(*l, 1, {0.5, 0});
    EXPECT_GT(between.count("text "), 0);
    EXPECT_EQ(between.count("backing store"), 0);
    // This also fills the store again at scale 1, which the next check, shifted by whole points,
    // depends on.
    EXPECT_GT(drawOverWhite(*l).count("text "), 0) << "back at one pixel a point";
    EXPECT_EQ(drawOverWhite(*l, 1, {3, 2}).count("text "), 0) << "whole points away, the kept pixels serve";
}

}  // namespace
