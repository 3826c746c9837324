/*
 * Draws into off-screen image contexts and checks the result in two ways: by the pixels of the
 * bitmap and by the text list of recorded operations. Colour, line width, transform and blend mode
 * are state that later drawing calls use, so the order of setters and drawing matters. Pixels are
 * compared as 32-bit values with alpha in the top byte, then red, green and blue, and 0 means
 * nothing drawn. View tests go through snapshotView, which makes a context current while drawRect
 * runs.
 */
#include "platform/ui/GraphicsContext.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "UITestFixture.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"

namespace {

using pf::GraphicsContext;
using pf::Rect;
using pf::Size;

class GraphicsContextTest : public pftest::UITest {};

TEST_F(GraphicsContextTest, BadSizesMakeNoContext) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Zero, negative, NaN and infinite sides are refused. So is the last size, whose sides are
    // finite and positive but whose pixel count would be 10 to the power of 18.
    for (Size s : {Size{0, 10}, Size{10, -1}, Size{nan, 10}, Size{10, inf}, Size{1e9, 1e9}}) {
        EXPECT_EQ(GraphicsContext::createImageContext(s, false, 1), nullptr) << s.width << "x" << s.height;
    }
    auto c = GraphicsContext::createImageContext({10, 5}, true, 2);
    ASSERT_TRUE(c);
    // The size is in points and the bitmap in pixels: 10 × 5 at scale 2 makes 20 × 10.
    EXPECT_EQ(c->bitmap()->width(), 20);
    EXPECT_EQ(c->bitmap()->height(), 10);
    EXPECT_EQ(c->bitmap()->pixel(0, 0), 0xff000000u) << "an opaque context starts black";
}

TEST_F(GraphicsContextTest, FillsStrokesAndRecords) {
    auto c = GraphicsContext::createImageContext({10, 10}, false, 1);
    ASSERT_TRUE(c);
    c->setFillColor(1, 0, 0, 1);
    c->fillRect(Rect(0, 0, 5, 10));
    c->setStrokeColor(*pf::Color::blueColor());
    c->setLineWidth(2);
    c->strokeLine({7, 0}, {7, 10});
    auto bitmap = c->bitmap();
    EXPECT_EQ(bitmap->pixel(2, 5), 0xffff0000u);
    // The stroke is centred on x = 7 with width 2, so it covers x from 6 to 8, which is pixel
    // columns 6 and 7. Column 9 stays untouched.
    EXPECT_EQ(bitmap->pixel(7, 5), 0xff0000ffu);
    EXPECT_EQ(bitmap->pixel(9, 5), 0u);
    // Drawing calls are recorded with the colour in force, and the setters add no entries of their
    // own.
    ASSERT_EQ(c->operations().size(), 2u);
    EXPECT_EQ(c->operations()[0], "fill rect 0 0 5 10 color 1 0 0 1");
    EXPECT_EQ(c->operations()[1], "stroke line 7 0 7 10 color 0 0 1 1");
}

TEST_F(GraphicsContextTest, SaveRestoreTransformsAndBlendModes) {
    auto c = GraphicsContext::createImageContext({20, 20}, false, 1);
    c->saveGState();
    c->translateCTM(10, 10);
    c->setFillColor(0, 1, 0, 1);
    // The rectangle starts at the moved origin, so it fills pixels 10 to 19 both ways: (15, 15)
    // turns green and (5, 5) stays empty.
    c->fillRect(Rect(0, 0, 10, 10));
    EXPECT_EQ(c->currentTransform().tx, 10);
    c->restoreGState();
    c->restoreGState();  // unbalanced: ignored
    EXPECT_TRUE(c->currentTransform().isIdentity());
    EXPECT_EQ(c->bitmap()->pixel(15, 15), 0xff00ff00u);
    EXPECT_EQ(c->bitmap()->pixel(5, 5), 0u);
    // Source-in keeps only where something is already drawn.
    c->setBlendMode(pf::BlendMode::SourceIn);
    c->setFillColor(0, 0, 1, 1);
    // The fill covers the whole bitmap, but each pixel is scaled by the alpha already there. The
    // opaque green at (15, 15) becomes blue, and the empty (5, 5) stays 0.
    c->fillRect(Rect(0, 0, 20, 20));
    EXPECT_EQ(c->bitmap()->pixel(15, 15), 0xff0000ffu);
    EXPECT_EQ(c->bitmap()->pixel(5, 5), 0u);
    c->setBlendMode(pf::BlendMode::Normal);
    c->clearRect(Rect(10, 10, 10, 10));
    EXPECT_EQ(c->bitmap()->pixel(15, 15), 0u);
}

TEST_F(GraphicsContextTest, EllipsesGradientsAndImages) {
    auto c = GraphicsContext::createImageContext({20, 20}, false, 1);
    c->setFillColor(1, 1, 1, 1);
    c->fillEllipseInRect(Rect(0, 0, 20, 20));
    EXPECT_EQ(c->bitmap()->pixel(10, 10), 0xffffffffu);
    // The circle has radius 10 about (10, 10). The centre of the corner pixel, (0.5, 0.5), is
    // about 13.4 away.
    EXPECT_EQ(c->bitmap()->pixel(0, 0), 0u) << "the corner is outside the circle";

    auto g = GraphicsContext::createImageContext({10, 1}, false, 1);
    g->drawLinearGradient({{0, 0, 0, 0, 1}, {1, 1, 1, 1, 1}}, {0, 0}, {10, 0});
    // The ramp runs from black to white over 10 pixels. At their centres the first is 5% white,
    // about 13 of 255, and the last 95%, about 242; the limits leave room for rounding.
    EXPECT_LT(pf::redOf(g->bitmap()->pixel(0, 0)), 30);
    EXPECT_GT(pf::redOf(g->bitmap()->pixel(9, 0)), 225);

    auto image = c->makeImage();
    ASSERT_TRUE(image);
    auto d = GraphicsContext::createImageContext({10, 10}, false, 1);
    // The 20 × 20 image is scaled to half size, so pixel (5, 5) shows the middle of the circle.
    d->drawImage(*image, Rect(0, 0, 10, 10));
    EXPECT_EQ(d->bitmap()->pixel(5, 5), 0xffffffffu);
    d->drawImage(pf::Image(std::string("blank"), Size{4, 4}), Rect(0, 0, 4, 4));
    EXPECT_EQ(d->operations().back(), "image blank 0 0 4 4") << "an image without pixels is recorded, not drawn";
}

// Fills the left half of its area red and leaves the right half alone, so a snapshot shows both
// where the view was placed and how wide it was when drawn. Without a current context it draws
// nothing.
class Marker : public pf::View {
public:
    void drawRect(const Rect& rect) override {
        auto* c = pf::GraphicsGetCurrentContext();
        if (!c) return;
        c->setFillColor(1, 0, 0, 1);
        c->fillRect(Rect(0, 0, rect.size.width / 2, rect.size.height));
    }
};

TEST_F(GraphicsContextTest, DrawRectDrawsIntoTheCurrentContext) {
    auto root = pf::View::create(Rect(0, 0, 20, 10));
    root->setBackgroundColor(pf::Color::whiteColor());
    auto marker = std::make_shared<Marker>();
    marker->setFrame(Rect(10, 0, 10, 10));
    root->addSubview(marker);
    auto image = pf::snapshotView(*root, 1);
    ASSERT_TRUE(image && image->bitmap());
    EXPECT_EQ(image->bitmap()->pixel(5, 5), 0xffffffffu);
    // The marker starts at x = 10 and is 10 wide, so its red half covers columns 10 to 14. Column
    // 17 lies in the undrawn half and shows the root's white.
    EXPECT_EQ(image->bitmap()->pixel(12, 5), 0xffff0000u);
    EXPECT_EQ(image->bitmap()->pixel(17, 5), 0xffffffffu);
    EXPECT_EQ(pf::GraphicsGetCurrentContext(), nullptr) << "the stack is balanced again";
}

/// A marker that counts its draws.
class CountingMarker : public Marker {
public:
    // Counts the call before passing it on, so a kept backing store shows up as a snapshot that
    // leaves the count unchanged.
    void drawRect(const Rect& rect) override {
        ++draws;
        Marker::drawRect(rect);
    }
    int draws = 0;
};

TEST_F(GraphicsContextTest, AKeptBackingStoreIsCompositedUntilInvalidated) {
    struct Setup {
        const char* what;
        bool keeps;
    };
    for (const Setup& setup : {Setup{"kept", true}, Setup{"plain", false}}) {
        auto root = pf::View::create(Rect(0, 0, 30, 10));
        root->setBackgroundColor(pf::Color::whiteColor());
        auto marker = std::make_shared<CountingMarker>();
        marker->setFrame(Rect(10, 0, 10, 10));
        marker->setKeepsBackingStore(setup.keeps);
        root->addSubview(marker);
        auto first = pf::snapshotView(*root, 1);
        auto second = pf::snapshotView(*root, 1);
        ASSERT_TRUE(first && second);
        EXPECT_EQ(first->bitmap()->pixel(12, 5), 0xffff0000u) << setup.what;
        EXPECT_EQ(first->bitmap()->pixel(17, 5), 0xffffffffu) << setup.what;
        for (long x = 0; x < 30; ++x) EXPECT_EQ(second->bitmap()->pixel(x, 5), first->bitmap()->pixel(x, 5));
        // The same two snapshots must look alike in both setups. The kept view is drawn once and
        // reused; the plain one is drawn for each snapshot.
        EXPECT_EQ(marker->draws, setup.keeps ? 1 : 2) << setup.what;

        marker->draws = 0;
        marker->setNeedsDisplay();
        pf::snapshotView(*root, 1);
        // Widening to 20 makes the red half 10 wide, columns 10 to 19. Column 18 was white before,
        // so a reused old drawing at its old size would fail the check.
        marker->setFrame(Rect(10, 0, 20, 10));
        auto wider = pf::snapshotView(*root, 1);
        EXPECT_EQ(wider->bitmap()->pixel(22, 5), 0xffffffffu) << setup.what << ": the new bounds drawn";
        EXPECT_EQ(wider->bitmap()->pixel(18, 5), 0xffff0000u) << setup.what;
        pf::snapshotView(*root, 2);
        pf::snapshotView(*root, 2);
        // Of four snapshots, the kept view draws in three: after setNeedsDisplay, after the resize
        // and at the first use of scale 2. The second snapshot at scale 2 reuses the store, while
        // the plain view draws all four times.
        EXPECT_EQ(marker->draws, setup.keeps ? 3 : 4) << setup.what << ": redrawn, resized, at another scale";
    }
}

}  // namespace

namespace {

/// The pixels whose colour differs from the background's, and their bounds.
struct Ink {
    long count = 0;
    // The minimums start above, and the maximums below, any pixel position used here, so the first
    // differing pixel sets all four. With no ink the bounds stay reversed, so check count first.
    long minX = 1 << 30, maxX = -1, minY = 1 << 30, maxY = -1;
};

// Scans the whole bitmap and counts each pixel that is not exactly the background, so faint edge
// pixels count too. The bounds are inclusive.
Ink inkOn(const pf::Bitmap& bitmap, std::uint32_t background) {
    Ink ink;
    for (long y = 0; y < bitmap.height(); ++y) {
        for (long x = 0; x < bitmap.width(); ++x) {
            if (bitmap.pixel(x, y) == background) continue;
            ++ink.count;
            ink.minX = std::min(ink.minX, x);
            ink.maxX = std::max(ink.maxX, x);
            ink.minY = std::min(ink.minY, y);
            ink.maxY = std::max(ink.maxY, y);
        }
    }
    return ink;
}

TEST_F(GraphicsContextTest, TextIsDrawnAsGlyphsInTheFillColour) {
    auto c = GraphicsContext::createImageContext({120, 40}, true, 1);
    ASSERT_TRUE(c);
    c->setFillColor(1, 1, 1, 1);
    c->fillRect(Rect(0, 0, 120, 40));
    // Read back before any text is drawn, so the comparison uses the bitmap's own value for white.
    const std::uint32_t white = c->bitmap()->pixel(0, 0);
    auto font = pf::Font::systemFontOfSize(20);
    c->setFillColor(1, 0, 0, 1);
    c->showText("Hello", {10, 30}, *font);
    EXPECT_EQ(c->operations().back(), "text \"Hello\" 10 30 color 1 0 0 1");
    const Ink ink = inkOn(*c->bitmap(), white);
    ASSERT_GT(ink.count, 50);
    // At scale 1 points equal pixels. The text starts at x = 10 with its baseline at y = 30, so
    // ink lies right of 10 and no higher than one font size, 20, above the baseline.
    EXPECT_GE(ink.minX, 10);
    EXPECT_LE(ink.maxY, 30) << "no descender in \"Hello\": all ink above the baseline";
    EXPECT_GE(ink.minY, 10);
    EXPECT_LT(ink.maxX, 10 + 70);
    // Solid red inside the strokes.
    long red = 0;
    // Counts only full red. Edge pixels that blend with the white do not match, so the count shows
    // that strokes have a solid inside.
    for (long y = 0; y < 40; ++y)
        for (long x = 0; x < 120; ++x) red += c->bitmap()->pixel(x, y) == 0xffff0000u;
    EXPECT_GT(red, 10);

    // Nothing to draw: an empty line, a line break, a point off the page, NaN.
    auto d = GraphicsContext::createImageContext({40, 20}, true, 1);
    d->setFillColor(1, 1, 1, 1);
    d->fillRect(Rect(0, 0, 40, 20));
    d->setFillColor(0, 0, 0, 1);
    d->showText("", {5, 15}, *font);
    d->showText("\n", {5, 15}, *font);
    d->showText("W", {5, std::numeric_limits<double>::quiet_NaN()}, *font);
    d->showText("W", {500, 15}, *font);
    // The corner pixel still holds the white fill, since none of the four calls may leave a mark.
    EXPECT_EQ(inkOn(*d->bitmap(), d->bitmap()->pixel(0, 0)).count, 0);
    EXPECT_EQ(d->operations().size(), 5u) << "the fill, then each text call still recorded";
}

}  // namespace
