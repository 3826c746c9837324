// The screen drawn in pixels: whole frames compared with reference images,
// and the checks that need none (a separator's pixel row, a label's ink, a
// hidden view, the frame's size and when frames are drawn).

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "MovingPictureView.h"
#include "ScreenReferences.h"
#include "UITestFixture.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Color.h"
#include "platform/ui/FreeTypeMetrics.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenRenderer.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/UIRuntime.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/internal/AlertBase.h"
#include "platform/ui/internal/ToolbarSlots.h"
#include "support/Fixtures.h"

namespace {

using pf::Color;
using pf::Rect;

/// Rows of one section with a title; a row's style and accessory by its index.
class FruitRows : public pf::TableViewDataSource {
public:
    // Every section has three rows, so the cell method below meets row indices 0, 1 and 2 and no
    // others.
    long numberOfRowsInSection(const std::shared_ptr<pf::TableView>&, long) override { return 3; }
    std::optional<std::string> titleForHeaderInSection(const std::shared_ptr<pf::TableView>&, long) override {
        return std::string("Fruit");
    }
    std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>&,
                                                             const pf::IndexPath& p) override {
        // Row 1 returns early as the only subtitled cell. Rows 0 and 2 share the plain style
        // below, and row 2 alone gets the disclosure mark, so three rows cover three looks. A cell
        // is made anew on each call; none is reused.
        if (p.row == 1) {
            auto cell = pf::TableViewCell::create(pf::TableViewCellStyle::Subtitle);
            cell->textLabel()->setText("Banana");
            cell->detailTextLabel()->setText("ripe");
            return cell;
        }
        auto cell = pf::TableViewCell::create(pf::TableViewCellStyle::Default);
        cell->textLabel()->setText(p.row == 0 ? "Apple" : "Cherry");
        if (p.row == 2) cell->setAccessoryType(pf::TableViewCellAccessoryType::DisclosureIndicator);
        return cell;
    }
};

// Each test gets its own renderer, and its labels are measured with the same font faces that draw
// them. Tests build a screen with showScreen(), add views to the root, then take a bitmap with
// frame(). Positions are given in points and pixels read at twice those numbers, since the scale
// is 2 unless a test changes it.
class KeyWindowRendererTest : public pftest::UITest {
protected:
    // The base class comes first, then the metrics, then the renderer. A failed assertion here
    // leaves the renderer null and keeps the test body from running, but TearDown still runs,
    // which is why it only resets the pointer.
    void SetUp() override {
        UITest::SetUp();
        // The pixel tests measure labels on the faces they draw with.
        ASSERT_NE(pf::dejaVuMetrics(), nullptr) << "the DejaVu fonts are missing (scripts/install-deps)";
        // This setting is static, so it reaches all labels and not just those of one test. A test
        // that wants the fixed metric passes null, and the next SetUp puts these faces back.
        pf::Label::setLayoutMetrics(pf::dejaVuMetrics());
        renderer_ = std::make_unique<pf::ScreenRenderer>();
    }
    void TearDown() override {
        // The renderer goes before the base class takes its own state down, the reverse of the
        // order in SetUp.
        renderer_.reset();
        UITest::TearDown();
    }

    /// A key window as large as a screen of `points` at scale 2, its root view white.
    std::shared_ptr<pf::ViewController> showScreen(pf::Size points, double scale = 2) {
        auto screen = pf::Screen::mainScreen();
        // Size and scale belong to the one shared main screen and are set before the root is
        // shown, so the window comes up at its final size.
        screen->setPortraitSize(points);
        screen->setScale(scale);
        auto root = pf::ViewController::create();
        root->view()->setBackgroundColor(Color::whiteColor());
        pf::UITestDriver::showRoot(root);
        return root;
    }
    std::shared_ptr<const pf::Bitmap> frame() {
        // Pending layout and display work runs first, so the bitmap holds all the changes made
        // before the call. The frame is asked for directly; no frame handler is needed.
        pf::UITestDriver::runUntilIdle();
        return renderer_->renderFrame();
    }
    static std::shared_ptr<pf::Label> label(const Rect& frame, const std::string& text,
                                            pf::TextAlignment alignment = pf::TextAlignment::Left) {
        auto l = pf::Label::create(frame);
        l->setText(text);
        l->setTextAlignment(alignment);
        return l;
    }

    // Lives from SetUp to TearDown, so counts such as framesDrawn() and any handler belong to one
    // test.
    std::unique_ptr<pf::ScreenRenderer> renderer_;
};

TEST_F(KeyWindowRendererTest, Labels) {
    auto root = showScreen({200, 150});
    auto v = root->view();
    // The three short labels have frames of one size and left edge, so only the alignment decides
    // where their text lies.
    v->addSubview(label(Rect(10, 8, 180, 20), "Left"));
    v->addSubview(label(Rect(10, 30, 180, 20), "Centred", pf::TextAlignment::Center));
    v->addSubview(label(Rect(10, 52, 180, 20), "Right", pf::TextAlignment::Right));
    auto two = label(Rect(10, 76, 180, 42), "Two lines of text that wrap at the edge");
    // The line limit of two goes with a frame 42 points high; the labels above have 20 points for
    // a single line.
    two->setNumberOfLines(2);
    v->addSubview(two);
    v->addSubview(label(Rect(10, 122, 120, 20), "A line far too long for its label"));
    auto drawn = frame();
    ASSERT_TRUE(drawn);
    // Read after frame(), when the text has been laid out. The count shows that the text wrapped
    // even where a pixel comparison would allow a small difference.
    EXPECT_EQ(two->displayedLines().size(), 2u);
    screentest::expectMatchesReference(*drawn, "labels");
}

namespace {

/// The leftmost and rightmost pixel columns of `region` (in points) whose pixels differ from `background`.
std::pair<long, long> inkColumns(const pf::Bitmap& frame, double scale, const Rect& region, std::uint32_t background) {
    // Both stay -1 when the region holds no ink, so a caller has to test for that before it
    // subtracts them.
    long first = -1, last = -1;
    // Edges are scaled and rounded, and the far one is left out: points 0 to 44 at scale 2 are
    // columns 0 to 87. There is no clamping, so the region must lie within the frame.
    for (long x = std::lround(region.minX() * scale); x < std::lround(region.maxX() * scale); ++x)
        for (long y = std::lround(region.minY() * scale); y < std::lround(region.maxY() * scale); ++y)
            if (frame.pixel(x, y) != background) {
                // Columns run from left to right, so the first hit fixes the left edge and each
                // later one moves the right edge along.
                if (first < 0) first = x;
                last = x;
                // One inked pixel is enough for a column. The break leaves only the inner loop,
                // and the scan goes on with the next column.
                break;
            }
    return {first, last};
}

}  // namespace

// Two toolbars carry the same titles, one with items sized by their titles and one with items 150
// points wide. A title cut short in the first would have a narrower span of ink than its twin in
// the second, so comparing the spans needs no reference image.
TEST_F(KeyWindowRendererTest, ToolbarTitlesAreDrawnWholeInItemsAsWideAsThey) {
    auto root = showScreen({320, 100});
    auto bar = std::make_shared<pf::Toolbar>(Rect(0, 0, 320, 44));
    // White titles on a black bar let the scan count as ink whatever is not the bar's own colour.
    bar->setBarTintColor(Color::blackColor());
    auto done = pf::BarButtonItem::withTitle("Done", pf::BarButtonItemStyle::Plain, [] {});
    done->setTintColor(Color::whiteColor());
    // A lambda, so that each toolbar gets a flexible item of its own. It takes up the spare width
    // and pushes the last title to the right edge.
    auto flexible = [] { return pf::BarButtonItem::withSystemItem(pf::BarButtonSystemItem::FlexibleSpace, {}); };
    auto all = pf::BarButtonItem::withTitle("Select All", pf::BarButtonItemStyle::Done, [] {});
    all->setTintColor(Color::whiteColor());
    bar->setItems({done, flexible(), all});
    root->view()->addSubview(bar);
    // The same titles with all the room they could want.
    auto roomy = std::make_shared<pf::Toolbar>(Rect(0, 50, 320, 44));
    roomy->setBarTintColor(Color::blackColor());
    auto wideDone = pf::BarButtonItem::withTitle("Done", pf::BarButtonItemStyle::Plain, [] {});
    wideDone->setTintColor(Color::whiteColor());
    // Two items of 150 points leave 20 of the bar's 320 for the flexible space.
    wideDone->setWidth(150);
    auto wideAll = pf::BarButtonItem::withTitle("Select All", pf::BarButtonItemStyle::Done, [] {});
    wideAll->setTintColor(Color::whiteColor());
    wideAll->setWidth(150);
    roomy->setItems({wideDone, flexible(), wideAll});
    root->view()->addSubview(roomy);
    auto drawn = frame();
    ASSERT_TRUE(drawn);
    // Each slot pairs an item with its rectangle in the bar's own coordinates. The flexible space
    // gets no slot, so three items give two.
    const auto slots = pf::internal::toolbarItemSlots(*bar), roomySlots = pf::internal::toolbarItemSlots(*roomy);
    ASSERT_EQ(slots.size(), 2u);
    ASSERT_EQ(roomySlots.size(), 2u);
    // The background is read from the frame, not assumed. At scale 2 this pixel lies half a point
    // from the first bar's left edge and 20 points down, clear of the title's glyphs.
    const std::uint32_t black = drawn->pixel(1, 40);
    for (std::size_t i = 0; i < slots.size(); ++i) {
        SCOPED_TRACE(slots[i].first->title());
        // Its slot fits the title, and the title's ink is as wide as when it has room.
        EXPECT_GT(slots[i].second.width(), 44);
        // Four points are taken off the top and bottom, so that a line drawn along the bar's edge
        // would not pass for ink.
        const auto tight = inkColumns(*drawn, 2, slots[i].second.insetBy(0, 4), black);
        // The second bar starts at y 50 and its slots do not know that, so they are moved down to
        // where the frame shows them.
        const auto loose = inkColumns(*drawn, 2, roomySlots[i].second.offsetBy(0, 50).insetBy(0, 4), black);
        // Without these two checks a pair of undrawn titles would pass: both spans would be -1
        // minus -1, which is 0.
        ASSERT_GE(tight.first, 0);
        ASSERT_GE(loose.first, 0);
        EXPECT_NEAR(tight.second - tight.first, loose.second - loose.first, 1);
    }
    // Done sits at the left edge, Select All at the right one.
    EXPECT_DOUBLE_EQ(slots[0].second.minX(), 0);
    EXPECT_DOUBLE_EQ(slots[1].second.maxX(), 320);
}

TEST_F(KeyWindowRendererTest, APatternColourTilesItsPicture) {
    auto root = showScreen({60, 40});
    // Two rows of one point: red over blue, repeated down the view.
    auto context = pf::GraphicsContext::createImageContext({4, 2}, true, 1);
    ASSERT_TRUE(context);
    // Row 0 of the tile is red and row 1 blue. The tile is made at scale 1, so each row is one
    // pixel there and becomes two in the frame.
    context->setFillColor(*Color::redColor());
    context->fillRect(Rect(0, 0, 4, 1));
    context->setFillColor(*Color::blueColor());
    context->fillRect(Rect(0, 1, 4, 1));
    auto tile = context->makeImage();
    ASSERT_TRUE(tile);
    auto patterned = pf::View::create(Rect(10, 10, 40, 20));
    patterned->setBackgroundColor(Color::colorWithPatternImage(tile));
    root->view()->addSubview(patterned);
    auto drawn = frame();
    ASSERT_TRUE(drawn);
    // Ten of the view's twenty point rows are sampled, ten points in from its left edge. Row 3
    // reads pixel row 20 + 6 + 1 = 27, the lower half of its point row, and expects blue.
    for (long row = 0; row < 10; ++row) {
        // Scale 2: each point row is two pixel rows, from the view's top.
        const std::uint32_t p = drawn->pixel(2 * 20, 2 * 10 + 2 * row + 1);
        const bool red = row % 2 == 0;
        // Smoothed where the picture is scaled up: the row's own colour leads.
        EXPECT_GT(red ? pf::redOf(p) : pf::blueOf(p), 150) << row;
        // Both bounds are needed. An even mix of the two colours, about 128 in each channel, would
        // fail them both.
        EXPECT_LT(red ? pf::blueOf(p) : pf::redOf(p), 100) << row;
    }
    // Outside it the root's white.
    EXPECT_EQ(drawn->pixel(2 * 5, 2 * 5), 0xFFFFFFFFu);
}

TEST_F(KeyWindowRendererTest, TableWithCells) {
    auto root = showScreen({220, 180});
    // The data source is kept in a local until the test ends, so it is there for each layout and
    // drawing whatever hold the table has on it.
    auto rows = std::make_shared<FruitRows>();
    auto table = pf::TableView::create(Rect(0, 0, 220, 180));
    table->setDataSource(rows);
    root->view()->addSubview(table);
    // The table loads its rows here, so that the selection below meets a cell that already exists.
    pf::UITestDriver::runUntilIdle();
    // Selected without animation, so the frame shows the finished highlight and not a step towards
    // it.
    table->selectRowAtIndexPath(pf::IndexPath::indexPathForRow(0, 0), false, pf::TableViewScrollPosition::None);
    auto drawn = frame();
    ASSERT_TRUE(drawn);
    screentest::expectMatchesReference(*drawn, "table");
}

TEST_F(KeyWindowRendererTest, AnAlertWithTwoActions) {
    auto root = showScreen({240, 220});
    // Gives the reference something behind the alert, so it also records how the content
    // underneath looks while the alert is up.
    root->view()->addSubview(label(Rect(10, 10, 200, 20), "Behind the alert"));
    auto alert = pf::AlertController::alertControllerWithTitle("Delete the file?", "It cannot be undone.",
                                                               pf::AlertControllerStyle::Alert);
    alert->addAction(pf::AlertAction::actionWithTitle("Cancel", pf::AlertActionStyle::Cancel));
    alert->addAction(pf::AlertAction::actionWithTitle("Delete", pf::AlertActionStyle::Destructive));
    // Presented without animation: the next frame has the alert in its final place.
    root->presentViewController(alert, false);
    auto drawn = frame();
    ASSERT_TRUE(drawn);
    screentest::expectMatchesReference(*drawn, "alert-two-actions");
}

TEST_F(KeyWindowRendererTest, AnOldStyleAlertWithTypedText) {
    // The returned root is not kept, because this kind of alert is shown by its own show() and
    // needs no presenting controller.
    showScreen({240, 220});
    auto alert = pf::AlertView::create("Name", "Type the device's name", nullptr, "Cancel", {"OK"});
    // The style comes before show() and before the text field is asked for, since it is what gives
    // the alert a field at index 0.
    alert->setAlertViewStyle(pf::AlertViewStyle::PlainTextInput);
    alert->show();
    // The text goes in through the driver, as a user's typing would. A false result would mean
    // that it did not reach the field, and the comparison below would then mislead.
    ASSERT_TRUE(pf::UITestDriver::typeText(alert->textFieldAtIndex(0), "Ada"));
    auto drawn = frame();
    ASSERT_TRUE(drawn);
    screentest::expectMatchesReference(*drawn, "alert-text-field");
}

TEST_F(KeyWindowRendererTest, ImageViewsFitAndFill) {
    auto root = showScreen({200, 100});
    auto image = pf::Image::imageWithContentsOfFile(pftest::fixturePath("screen/wide.png"));
    // Both the image and its decoded pixels are checked, so a missing fixture stops the test here
    // and not as a confusing picture difference.
    ASSERT_TRUE(image && image->bitmap());
    const pf::ContentMode modes[] = {pf::ContentMode::ScaleAspectFit, pf::ContentMode::ScaleAspectFill};
    for (int i = 0; i < 2; ++i) {
        auto view = pf::ImageView::create(image);
        // The views start at x 10 and 105 and are 85 wide, which leaves 10 points before, between
        // and after them.
        view->setFrame(Rect(10 + 95 * i, 10, 85, 80));
        // A light grey, so that the part of the view which the fitted picture leaves bare can be
        // told from the white root.
        view->setBackgroundColor(Color::colorWithWhite(0.8, 1));
        view->setContentMode(modes[i]);
        root->view()->addSubview(view);
    }
    auto drawn = frame();
    ASSERT_TRUE(drawn);
    screentest::expectMatchesReference(*drawn, "image-views");
}

TEST_F(KeyWindowRendererTest, AlphaTransformsClippingAndCorners) {
    auto root = showScreen({240, 200});
    auto v = root->view();
    // Faded as one group: the blue subview hides the red under it.
    auto faded = pf::View::create(Rect(10, 10, 60, 60));
    faded->setBackgroundColor(Color::redColor());
    // Over white, red at half alpha keeps its red at 255 and gets 255 × 0.5, about 128, in green
    // and blue.
    faded->setAlpha(0.5);
    auto inside = pf::View::create(Rect(20, 20, 30, 30));
    inside->setBackgroundColor(Color::blueColor());
    faded->addSubview(inside);
    v->addSubview(faded);
    auto rotated = pf::View::create(Rect(130, 20, 40, 40));
    rotated->setBackgroundColor(Color::greenColor());
    // The square turns about its centre at (150, 40). Half its diagonal is 20 × √2, about 28.3
    // points, so its top corner reaches y 11.7 where the upright top edge was at 20.
    rotated->setTransform(pf::AffineTransform::makeRotation(M_PI / 4));
    v->addSubview(rotated);
    // Two equal boxes, at x 10 and 120, and only the second clips. Each holds a subview that
    // sticks out 20 points to the right and below.
    for (int i = 0; i < 2; ++i) {
        auto box = pf::View::create(Rect(10 + 110 * i, 90, 50, 50));
        box->setBackgroundColor(Color::grayColor());
        box->setClipsToBounds(i == 1);
        auto overhang = pf::View::create(Rect(30, 30, 40, 40));
        overhang->setBackgroundColor(Color::orangeColor());
        box->addSubview(overhang);
        v->addSubview(box);
    }
    // Radius and border are checked by the reference image alone; none of the pixels sampled below
    // falls within this view.
    auto rounded = pf::View::create(Rect(80, 150, 80, 40));
    rounded->setBackgroundColor(Color::yellowColor());
    rounded->layer()->setCornerRadius(12);
    rounded->layer()->setBorderWidth(3);
    rounded->layer()->setBorderColor(Color::blackColor());
    v->addSubview(rounded);
    auto drawn = frame();
    ASSERT_TRUE(drawn);
    screentest::expectMatchesReference(*drawn, "compositing");

    // What the reference shows, in numbers: red at half alpha over white; the blue unblended with the red.
    const std::uint32_t pink = drawn->pixel(2 * 15, 2 * 15);
    // The sample at point (15, 15) is in the faded view but outside its subview, which starts at
    // (30, 30) in the root.
    EXPECT_NEAR(pf::redOf(pink), 255, 2);
    EXPECT_NEAR(pf::greenOf(pink), 128, 3);
    const std::uint32_t lightBlue = drawn->pixel(2 * 40, 2 * 40);
    EXPECT_NEAR(pf::redOf(lightBlue), 128, 3) << "the red under the blue does not show through";
    // This channel tells group fading from fading view by view. Blended one after the other, the
    // blue would be half of 255 plus half of the 128 left by the faded red, about 191.
    EXPECT_NEAR(pf::blueOf(lightBlue), 255, 2);
    // The rotated square reaches up past its unrotated top edge at its middle.
    EXPECT_EQ(drawn->pixel(2 * 150, 2 * 14), 0xff00ff00u);
    // Point (132, 22) lies 18 points from the centre on both axes. Their sum of 36 is more than
    // the 28.3 the turned square reaches, so white shows there.
    EXPECT_NE(drawn->pixel(2 * 132, 2 * 22), 0xff00ff00u) << "its corners are turned away";
    // The overhang shows outside a box that does not clip, not outside one that does.
    const std::uint32_t overhang = drawn->pixel(2 * 75, 2 * 150);
    EXPECT_EQ(pf::redOf(overhang), 255) << "the unclipped overhang";
    EXPECT_NEAR(pf::greenOf(overhang), 128, 2);
    EXPECT_EQ(pf::blueOf(overhang), 0);
    // Point (185, 150) is 15 points past the right edge of the clipping box and 10 below it, the
    // same place that shows orange beside the first box.
    EXPECT_EQ(drawn->pixel(2 * 185, 2 * 150), 0xffffffffu) << "the clipped overhang";
}

TEST_F(KeyWindowRendererTest, ASeparatorIsOnePixelRowAtTheBottomOfEachCell) {
    auto root = showScreen({200, 140});
    // There is no section title, so the first row starts at the table's top and the pixel rows
    // below can be worked out from the row height alone.
    struct Plain : pf::TableViewDataSource {
        long numberOfRowsInSection(const std::shared_ptr<pf::TableView>&, long) override { return 3; }
        std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>&,
                                                                 const pf::IndexPath&) override {
            // Cells without text leave the separator as the only thing drawn over the rows.
            return pf::TableViewCell::create();
        }
    };
    auto rows = std::make_shared<Plain>();
    auto table = pf::TableView::create(Rect(0, 0, 200, 140));
    // Red occurs nowhere else on this screen, so a red pixel can only be a separator.
    table->setSeparatorColor(Color::redColor());
    table->setDataSource(rows);
    root->view()->addSubview(table);
    auto drawn = frame();
    ASSERT_TRUE(drawn);
    const std::uint32_t red = 0xffff0000u;
    for (long row : {1L, 2L}) {
        // Rows are 44 points high and counted from one. Row 1 ends at point 44, pixel 88, so its
        // last pixel row is 87; row 2's is 175.
        const long y = row * 44 * 2 - 1;
        EXPECT_EQ(drawn->pixel(2 * 20, y), red) << "row " << row;
        EXPECT_EQ(drawn->pixel(2 * 199, y), red) << "to the table's right edge";
        EXPECT_NE(drawn->pixel(2 * 5, y), red) << "inset by the separator inset";
        EXPECT_NE(drawn->pixel(2 * 20, y - 1), red) << "one pixel thick";
        // The next pixel row already belongs to the following cell.
        EXPECT_NE(drawn->pixel(2 * 20, y + 1), red);
    }
}

/// The inked pixels' horizontal extent in a band of rows, against a white background.
std::pair<long, long> inkColumns(const pf::Bitmap& b, long top, long bottom) {
    // This overload takes pixel rows, not points, with the bottom row left out. If nothing is
    // inked it returns the bitmap's width and -1, so a last column smaller than the first means an
    // empty band.
    long first = b.width(), last = -1;
    for (long y = top; y < bottom; ++y)
        for (long x = 0; x < b.width(); ++x)
            if (b.pixel(x, y) != 0xffffffffu) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

TEST_F(KeyWindowRendererTest, ALabelsInkStaysInsideItsFrame) {
    auto root = showScreen({200, 100});
    // Wide glyphs: on the fixed metric they take more room than it gives them.
    auto l = label(Rect(20, 20, 100, 24), "WWWWWWWWWWWWWWWWWWWW");
    root->view()->addSubview(l);
    auto drawn = frame();
    ASSERT_TRUE(drawn);
    // The label's rows: points 20 to 44 are pixel rows 40 to 87.
    const auto [first, last] = inkColumns(*drawn, 2 * 20, 2 * 44);
    // An empty band would give 200 × 2 = 400 and -1, which fails here before the edges are judged.
    ASSERT_GE(last, first) << "the label drew";
    EXPECT_GE(first, 2 * 20);
    EXPECT_LT(last, 2 * 120 - 1) << "no glyph is cut at the label's edge: the line was broken for its faces";
    // The line was shortened with an ellipsis, and that is why its ink ends before the frame does.
    EXPECT_NE(l->displayedLines().front().find("\u2026"), std::string::npos) << l->displayedLines().front();

    // The fixed metric, which unit tests keep, runs the same line into the edge.
    pf::Label::setLayoutMetrics(nullptr);
    // The text has not changed, so the label is marked by hand to be drawn again with the other
    // metric.
    l->setNeedsDisplay();
    auto fixed = frame();
    // The label ends at point 120, so pixel 239 is its last column. Ink exactly there means that
    // the text ran on and was cut at the frame, with nothing drawn beyond it.
    EXPECT_EQ(inkColumns(*fixed, 2 * 20, 2 * 44).second, 2 * 120 - 1);
}

TEST_F(KeyWindowRendererTest, HiddenAndFadedOutViewsLeaveNoInk) {
    auto root = showScreen({100, 100});
    auto hidden = pf::View::create(Rect(10, 10, 40, 40));
    hidden->setBackgroundColor(Color::redColor());
    hidden->setHidden(true);
    auto parentHidden = pf::View::create(Rect(50, 50, 40, 40));
    parentHidden->setHidden(true);
    // The child is not hidden itself; it has to stay out of the frame because its parent is.
    auto child = label(Rect(0, 0, 40, 20), "text");
    parentHidden->addSubview(child);
    auto faded = pf::View::create(Rect(50, 10, 40, 40));
    faded->setBackgroundColor(Color::blackColor());
    // Black drawn at this alpha would darken white by 255 × 0.005, a little over one level, and
    // the exact test for white would notice. The view therefore has to be left out, not just drawn
    // faintly.
    faded->setAlpha(0.005);
    for (const auto& v : {hidden, parentHidden, faded}) root->view()->addSubview(v);
    auto drawn = frame();
    ASSERT_TRUE(drawn);
    EXPECT_EQ(inkColumns(*drawn, 0, drawn->height()).second, -1) << "every pixel white";
}

TEST_F(KeyWindowRendererTest, TheFrameHasTheScreensPixels) {
    showScreen({375, 667}, 2);
    auto drawn = frame();
    ASSERT_TRUE(drawn);
    EXPECT_EQ(drawn->width(), 750);
    EXPECT_EQ(drawn->height(), 1334);
    // The scale changes while the window is up. The next frame follows it at once: 375 × 3 = 1125
    // by 667 × 3 = 2001.
    pf::Screen::mainScreen()->setScale(3);
    auto sharper = renderer_->renderFrame();
    EXPECT_EQ(sharper->width(), 1125);
    EXPECT_EQ(sharper->height(), 2001);

    const auto path = std::filesystem::temp_directory_path() / "pelloran-screen-frame.png";
    ASSERT_TRUE(renderer_->writePNG(path.string()));
    auto written = pf::Image::imageWithContentsOfFile(path.string());
    auto pixels = written ? written->bitmap() : nullptr;
    // The file is removed before its contents are judged, so a failure in the checks below leaves
    // nothing behind. The pixels are already in memory by now.
    std::filesystem::remove(path);
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->width(), 1125);
    // The pixels read back from the PNG are compared with the frame drawn before it was written,
    // and not one may stand out.
    EXPECT_EQ(screentest::compareFrames(*pixels, *sharper).outliers, 0) << "the file holds the frame";
}

TEST_F(KeyWindowRendererTest, FramesFollowChangesAtMostThirtyASecond) {
    auto root = showScreen({100, 60});
    auto l = label(Rect(0, 0, 100, 20), "one");
    root->view()->addSubview(l);
    std::vector<std::shared_ptr<const pf::Bitmap>> handed;
    // The frames are kept as well as counted. A frame held here cannot have its address reused, so
    // comparing pointers later really tells two frames apart.
    renderer_->setFrameHandler([&](std::shared_ptr<const pf::Bitmap> f) { handed.push_back(std::move(f)); });
    pf::UITestDriver::advance(1);
    // Later counts are relative to this one, because the number of frames drawn while the screen
    // comes up is not fixed by the test.
    const long before = renderer_->framesDrawn();
    ASSERT_GE(before, 1) << "the screen as it came up";
    handed.clear();

    pf::UITestDriver::advance(1);
    EXPECT_EQ(renderer_->framesDrawn(), before) << "nothing changed, nothing drawn";

    l->setText("two");
    // The quiet second before this leaves no recent frame to wait for, so the change is drawn
    // without moving the clock.
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(renderer_->framesDrawn(), before + 1) << "a pass that changed something draws";
    ASSERT_EQ(handed.size(), 1u);

    // Changes within a thirtieth of a second wait for one frame that has them all.
    l->setText("three");
    pf::UITestDriver::runUntilIdle();
    l->setCenter({60, 30});
    pf::UITestDriver::runUntilIdle();
    // Two passes have run, but the clock has not moved since the last frame, so both changes are
    // still waiting.
    EXPECT_EQ(renderer_->framesDrawn(), before + 1);
    pf::UITestDriver::advance(1 / pf::ScreenRenderer::kMaxFramesPerSecond);
    EXPECT_EQ(renderer_->framesDrawn(), before + 2);
    ASSERT_EQ(handed.size(), 2u);
    EXPECT_NE(handed[0], handed[1]) << "a frame handed over is never drawn into again";

    // A frame asked for meanwhile (the screen's page fetching it) is drawn at once, and the
    // waiting hand-over still gives it to the handler: the page's canvas is not left behind.
    l->setText("four");
    pf::UITestDriver::runUntilIdle();
    const auto asked = renderer_->currentFrame();
    // Asking for the frame draws the waiting change and counts as a drawing, but the handler has
    // not been called yet: its count stays at 2.
    EXPECT_EQ(renderer_->framesDrawn(), before + 3);
    EXPECT_EQ(handed.size(), 2u);
    pf::UITestDriver::advance(1 / pf::ScreenRenderer::kMaxFramesPerSecond);
    EXPECT_EQ(renderer_->framesDrawn(), before + 3) << "nothing changed since: not drawn again";
    ASSERT_EQ(handed.size(), 3u);
    // The handler gets the very bitmap that was returned above, not a second drawing of the same
    // content.
    EXPECT_EQ(handed[2], asked);

    // An alert shown on the stack outside the windows is a change too.
    pf::UITestDriver::advance(1);
    auto alert = pf::AlertView::create("Hello", "", nullptr, "OK", {});
    alert->show();
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(renderer_->framesDrawn(), before + 4);
    const auto text = renderer_->shownTexts();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.front().text, "button \"OK\"") << "the alert's row, on top";
    // Alerts are kept outside the windows, so this one is taken down by hand to leave none for
    // what runs next.
    pf::internal::AlertBase::removeAllVisible();
}

TEST_F(KeyWindowRendererTest, ANewPictureRedrawsOnlyItsPartAndNoHandedFrameChanges) {
    auto root = showScreen({100, 60});
    auto picture = std::make_shared<pftest::MovingPictureView>(Rect(10, 10, 30, 20));
    root->view()->addSubview(picture);
    std::vector<std::shared_ptr<const pf::Bitmap>> handed;
    renderer_->setFrameHandler([&](std::shared_ptr<const pf::Bitmap> f) { handed.push_back(std::move(f)); });
    pf::UITestDriver::advance(1);
    ASSERT_FALSE(handed.empty());
    const std::uint32_t red = 0xFFFF0000, blue = 0xFF0000FF, white = 0xFFFFFFFF;
    // Pixel (40, 30) is point (20, 15), inside the picture, which starts out red.
    EXPECT_EQ(handed.back()->pixel(40, 30), red);

    // Each new picture: a frame that differs from the one before only in the picture's pixels, which are new;
    // the frames handed before, still held or let go, keep or give up their pixels, never change them.
    std::vector<std::pair<std::shared_ptr<const pf::Bitmap>, std::uint32_t>> kept;
    // Even turns show blue and odd ones red, so each turn changes the picture and calls for a new
    // frame.
    for (int i = 0; i < 12; ++i) {
        const bool isRed = i % 2 == 1;
        picture->showRed(isRed ? 1 : 0);
        // One frame interval for each picture; with less, two pictures could end up in the same
        // frame.
        pf::UITestDriver::advance(1 / pf::ScreenRenderer::kMaxFramesPerSecond);
        ASSERT_TRUE(renderer_->frameChangedRect()) << i;
        // The changed part is in pixels: the view's (10, 10, 30, 20) in points, doubled.
        EXPECT_EQ(*renderer_->frameChangedRect(), Rect(20, 20, 60, 40)) << i;
        const auto& frame = handed.back();
        EXPECT_EQ(frame->pixel(40, 30), isRed ? red : blue) << i;
        EXPECT_EQ(frame->pixel(5, 5), white) << i;
        EXPECT_EQ(frame->pixel(150, 100), white) << i;
        // Turns 0, 3, 6 and 9 are held, two blue and two red, and the others let go. Both cases
        // matter, as a released bitmap may be drawn into again and a held one may not.
        if (i % 3 == 0) kept.emplace_back(frame, frame->pixel(40, 30));
        // Cleared last, because the name `frame` above refers to an element of this vector.
        handed.clear();
    }
    for (const auto& [frame, colour] : kept) EXPECT_EQ(frame->pixel(40, 30), colour);

    // Anything else that changes draws all of it again.
    root->view()->setBackgroundColor(Color::blackColor());
    pf::UITestDriver::advance(1 / pf::ScreenRenderer::kMaxFramesPerSecond);
    // No changed part is reported when the whole frame has been drawn again.
    EXPECT_FALSE(renderer_->frameChangedRect());
    EXPECT_EQ(handed.back()->pixel(5, 5), 0xFF000000);
}

}  // namespace
