// The small views, the operation overlay and the badge buttons: what each
// places, draws and shows for its inputs, read as a table where one fits.

#include <gtest/gtest.h>

#include <cmath>

#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/toolkit/VLAlertCatalogueServices.h"
#include "app/toolkit/VLBadge.h"
#include "app/toolkit/VLDialogBaseView.h"
#include "app/toolkit/VLGenericHeader.h"
#include "app/toolkit/VLGrayAndWhiteSeparator.h"
#include "app/toolkit/VLGrayOverlayWithCutOutZone.h"
#include "app/toolkit/VLLabel.h"
#include "app/toolkit/VLLabelWithEdgeInsets.h"
#include "app/toolkit/VLLanguageSelectorView.h"
#include "app/toolkit/VLMarrowindOverlayView.h"
#include "app/toolkit/VLMessageSwitchView.h"
#include "app/toolkit/VLNotificationsButton.h"
#include "app/toolkit/VLTemplateDetailView.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UIFont_Additions.h"
#include "app/core/ItemTestSupport.h"
#include "app/core/VLBaseItem.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Font.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"
#include "support/TestSupport.h"
#include "support/app/ScreenSeamDoubles.h"

namespace {

using pf::UITestDriver;

// Shared fixture for the tests below. Each test begins with a reset UI driver, and teardown clears
// the global state a test may have installed, so the tests can run in any order.
class SmallViewsTest : public pftest::HomeTest {
protected:
    void SetUp() override { UITestDriver::reset(); }
    void TearDown() override {
        // Both providers hold one current object for the whole process. Left in place, a stub
        // would leak into later tests: the switch test expects "Connect " with no device name, and
        // the badge test expects a new button to start with a hidden badge.
        VLAlertConnectionFactsProvider::setCurrent(nullptr);
        VLNotificationsStateSourceProvider::setCurrent(nullptr);
        UITestDriver::reset();
    }
    // The colour of one pixel of a drawn view, as 0-255 channels (alpha last).
    static std::array<int, 4> pixel(const std::shared_ptr<pf::Image>& image, long x, long y) {
        auto bitmap = image->bitmap();
        // The bitmap packs a pixel as alpha, red, green, blue from the top byte down, and the
        // result moves alpha to the end. For example 0x80FF0010 becomes {255, 0, 16, 128}.
        const std::uint32_t p = bitmap->pixel(x, y);
        return {static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF),
                static_cast<int>(p >> 24)};
    }
};

// Checks the text rectangle as numbers, without drawing: the vertical alignment picks the top,
// then the insets shift it. The second half covers when the setters ask for a redraw and how the
// other label class shrinks a rectangle.
TEST_F(SmallViewsTest, LabelPlacesItsTextByAlignmentAndInsets) {
    auto label = VLLabel::create(pf::Rect(0, 0, 200, 100));
    label->setText("Twenty points");
    // The qualified name calls the platform label's own measurement instead of VLLabel's, which
    // gives a baseline free of alignment and insets.
    const pf::Rect plain = label->pf::Label::textRectForBounds(label->bounds(), 1);
    // With a height of zero the expected tops would no longer describe a line of text, so the test
    // stops here.
    ASSERT_GT(plain.height(), 0);
    struct Case {
        long alignment;
        double top;
    };
    const double h = plain.height();
    // With a text height of 21 the middle case starts at ceil(39.5) = 40 and the bottom case at
    // 79. Alignment 7 is a value with no placement of its own and must land at the top, as 0 does.
    for (const Case& c :
         {Case{0, plain.origin.y}, Case{1, std::ceil((100 - h) / 2)}, Case{2, 100 - h}, Case{7, plain.origin.y}}) {
        label->setVerticalTextAlignment(c.alignment);
        // The top inset is added after the alignment is worked out, so it moves the bottom case as
        // well. A 20 high text aligned to the bottom starts at 80 + 5 = 85 and ends at 105, beyond
        // the 100 high bounds.
        label->setTextInsets(pf::EdgeInsets{5, 10, 0, 10});
        const pf::Rect r = label->textRectForBounds(label->bounds(), 1);
        EXPECT_DOUBLE_EQ(r.origin.y, c.top + 5) << c.alignment;
        EXPECT_DOUBLE_EQ(r.origin.x, plain.origin.x + 10);
        // The text fits between the insets, so it keeps its own size.
        EXPECT_DOUBLE_EQ(r.size.width, plain.size.width);
        EXPECT_DOUBLE_EQ(r.size.height, h);
    }
    // The same insets again ask for no redraw.
    label->setVerticalTextAlignment(1);
    // The loop ended on alignment 7, so setting 1 just above was a real change. That change has to
    // settle before the repeated setters below can be judged.
    UITestDriver::runUntilIdle();
    auto window = pf::Window::create(pf::Rect(0, 0, 320, 480));
    window->addSubview(label);
    window->makeKeyAndVisible();
    UITestDriver::runUntilIdle();
    // The label must have been drawn by now. If the flag were still set from before, the next
    // check could not tell a quiet setter from one that asks for a redraw.
    ASSERT_FALSE(label->needsDisplay());
    label->setTextInsets(pf::EdgeInsets{5, 10, 0, 10});
    label->setVerticalTextAlignment(1);
    EXPECT_FALSE(label->needsDisplay());
    // The counterpart of the check above: insets that do differ must raise the flag, which shows
    // that the setter has not simply stopped asking.
    label->setTextInsets(pf::EdgeInsets{});
    EXPECT_TRUE(label->needsDisplay());

    auto edge = VLLabelWithEdgeInsets::create(pf::Rect(0, 0, 100, 40));
    edge->setEdgeInsets(pf::EdgeInsets{1, 2, 3, 4});
    // Insets run top, left, bottom, right. So x is 10 + 2 = 12, y is 20 + 1 = 21, the width is 100
    // - 2 - 4 = 94 and the height is 40 - 1 - 3 = 36.
    EXPECT_EQ(edge->insetRect(pf::Rect(10, 20, 100, 40)), pf::Rect(12, 21, 94, 36));
}

// The rows and columns a drawn view puts ink on: {first row, last row, first column, last column}.
std::array<long, 4> inkExtent(const std::shared_ptr<pf::Image>& image) {
    auto bitmap = image->bitmap();
    // -1 means no ink was found. Callers check the first entry for this before they use the rest,
    // because a blank image leaves all four at -1.
    std::array<long, 4> extent{-1, -1, -1, -1};
    for (long y = 0; y < static_cast<long>(bitmap->height()); ++y)
        for (long x = 0; x < static_cast<long>(bitmap->width()); ++x) {
            // Pixels below a quarter of full alpha count as blank, so the faint edges of smoothed
            // glyphs do not widen the extent.
            if ((bitmap->pixel(x, y) >> 24) < 64) continue;
            if (extent[0] < 0) extent[0] = y;
            // Rows are visited from top to bottom, so the latest row with ink is also the last
            // one. Columns start again on each row and therefore need a real minimum and maximum.
            extent[1] = y;
            if (extent[2] < 0 || x < extent[2]) extent[2] = x;
            extent[3] = std::max(extent[3], x);
        }
    return extent;
}

// The drawn counterpart of the rectangle test above: it looks at where the pixels land, so a label
// that measures well but draws elsewhere fails here.
TEST_F(SmallViewsTest, LabelDrawsItsTextAtTheTopMiddleOrBottom) {
    const std::string text = "Twenty points";
    auto plain = pf::Label::create(pf::Rect(0, 0, 200, 100));
    plain->setText(text);
    // The platform label serves as the reference for glyph size and column positions. At scale 1 a
    // pixel is a point, so insets can be added to pixel columns directly.
    const std::array<long, 4> centred = inkExtent(pf::snapshotView(*plain, 1));
    ASSERT_GE(centred[0], 0) << "the platform label draws";
    const double h = plain->textRectForBounds(plain->bounds(), 1).height();
    struct Case {
        long alignment;
        double lineTop;
    };
    // Insets 4, 10, 0, 10: the line box starts 4 below the alignment's top.
    for (const Case& c : {Case{0, 4}, Case{1, std::ceil((100 - h) / 2) + 4}, Case{2, 100 - h + 4}}) {
        SCOPED_TRACE(c.alignment);
        auto label = VLLabel::create(pf::Rect(0, 0, 200, 100));
        label->setText(text);
        label->setTextInsets(pf::EdgeInsets{4, 10, 0, 10});
        label->setVerticalTextAlignment(c.alignment);
        const std::array<long, 4> ink = inkExtent(pf::snapshotView(*label, 1));
        ASSERT_GE(ink[0], 0);
        // Glyphs may start below the top of their line box, so the box gives a lower limit for the
        // first ink row and not an exact value.
        EXPECT_GE(ink[0], static_cast<long>(c.lineTop));
        // For bottom alignment the box ends at 100 - h + 4 + h = 104, so the limit is capped at
        // the height of the view.
        EXPECT_LE(ink[1], static_cast<long>(std::min(100.0, c.lineTop + h)));
        // The same glyphs, moved by the left inset: nothing cut off for the insets.
        EXPECT_EQ(ink[2], centred[2] + 10);
        EXPECT_EQ(ink[3], centred[3] + 10);
        // Bottom alignment with a top inset pushes the line past the bounds, which clip it.
        if (c.lineTop + h <= 100) {
            // One row of slack, since a line at a fractional position can spread its ink
            // differently over the pixel rows than the reference does.
            EXPECT_NEAR(ink[1] - ink[0], centred[1] - centred[0], 1);
        } else {
            // Row 99 is the last row of a 100 high image. The text has letters with tails, "y" and
            // "p", so its ink reaches down to the clipped edge.
            EXPECT_EQ(ink[1], 99);
        }
    }
    // The platform label centres its text.
    EXPECT_GE(centred[0], static_cast<long>(std::floor((100 - h) / 2)));
    // Rounding outward, down for the top and up for the bottom, leaves room for a line box that
    // does not start on a whole pixel.
    EXPECT_LE(centred[1], static_cast<long>(std::ceil((100 + h) / 2)));

    // Edge insets shrink the rectangle the text is laid out and centred in.
    auto edge = VLLabelWithEdgeInsets::create(pf::Rect(0, 0, 200, 100));
    edge->setText(text);
    // These insets leave an area 170 wide and 60 high. Its left edge is at 30 and its vertical
    // middle at 30 instead of 50, hence text 30 further right and 20 higher than the reference.
    edge->setEdgeInsets(pf::EdgeInsets{0, 30, 40, 0});
    const std::array<long, 4> inset = inkExtent(pf::snapshotView(*edge, 1));
    EXPECT_EQ(inset[2], centred[2] + 30);
    EXPECT_NEAR(inset[0], centred[0] - 20, 1);
}

TEST_F(SmallViewsTest, SeparatorIsGrayAboveAndWhiteBelow) {
    // Three rows high on purpose: one gray row followed by two white ones shows that the white
    // part fills the remaining height and is not a single line.
    auto separator = VLGrayAndWhiteSeparator::create(pf::Rect(0, 0, 4, 3));
    auto image = pf::snapshotView(*separator, 1);
    ASSERT_TRUE(image);
    const auto gray = pixel(image, 1, 0);
    // The channels may be off by one because a colour stored as fractions is rounded to bytes when
    // drawn.
    EXPECT_NEAR(gray[0], 159, 1);
    EXPECT_NEAR(gray[1], 161, 1);
    EXPECT_NEAR(gray[2], 160, 1);
    EXPECT_EQ(pixel(image, 1, 1), (std::array<int, 4>{255, 255, 255, 255}));
    EXPECT_EQ(pixel(image, 1, 2), (std::array<int, 4>{255, 255, 255, 255}));
}

// The last argument selects the hole: 0 for none, 1 for a circle, 2 for a rectangle. Each style is
// judged by the alpha of a few sample pixels, since a hole has to be fully clear while the tint
// around it is not.
TEST_F(SmallViewsTest, CutOutOverlayHolesByStyle) {
    const pf::Rect cut(20, 20, 20, 20);
    auto none = VLGrayOverlayWithCutOutZone::initWithFrame(pf::Rect(0, 0, 60, 60), cut, 0);
    // The view must not claim to be opaque, because whatever lies behind it has to show through
    // the tint and the hole.
    EXPECT_FALSE(none->isOpaque());
    auto image = pf::snapshotView(*none, 1);
    ASSERT_TRUE(image);
    EXPECT_GT(pixel(image, 30, 30)[3], 150) << "no hole";

    auto rectangle = VLGrayOverlayWithCutOutZone::initWithFrame(pf::Rect(0, 0, 60, 60), cut, 2);
    image = pf::snapshotView(*rectangle, 1);
    EXPECT_EQ(pixel(image, 30, 30)[3], 0) << "a transparent hole";
    // The cut-out covers columns 20 to 39, so column 19 is the first one outside its left edge.
    // The white frame is therefore found around the hole and not inside it.
    EXPECT_EQ(pixel(image, 19, 30), (std::array<int, 4>{255, 255, 255, 255})) << "its white frame";
    EXPECT_GT(pixel(image, 5, 5)[3], 150);

    auto circle = VLGrayOverlayWithCutOutZone::initWithFrame(pf::Rect(0, 0, 60, 60), cut, 1);
    image = pf::snapshotView(*circle, 1);
    EXPECT_EQ(pixel(image, 32, 28)[3], 0) << "the circle's centre, 4 points up and right of the cut-out's";
    EXPECT_GT(pixel(image, 5, 5)[3], 150);
}

TEST_F(SmallViewsTest, DialogTemplateAndHeaderAreBuiltAsDescribed) {
    auto dialog = VLDialogBaseView::initWithFrame(pf::Rect(0, 0, 400, 300));
    ASSERT_TRUE(dialog->innerView());
    // The inner view keeps a margin of 35 on each side: 400 - 70 = 330 wide and 300 - 70 = 230
    // high.
    EXPECT_EQ(dialog->innerView()->frame(), pf::Rect(35, 35, 330, 230));
    EXPECT_EQ(dialog->innerView()->layer()->cornerRadius(), 10);
    // The toolbar sits inside the inner view, so its frame is in that view's coordinates: it
    // starts at 0, 0 and spans the inner width of 330, not the dialog's 400.
    EXPECT_EQ(dialog->toolBar()->frame(), pf::Rect(0, 0, 330, 44));
    EXPECT_EQ(dialog->toolBar()->barStyle(), pf::BarStyle::Black);
    EXPECT_EQ(dialog->toolBar()->superview(), dialog->innerView());

    auto detail = VLTemplateDetailView::initWithFrame(pf::Rect(0, 0, 500, 300));
    // The view is in no window here, so nothing would run a layout pass for it; the test calls
    // layout itself before reading the bar's frame.
    detail->layoutSubviews();
    EXPECT_EQ(detail->navBar()->frame(), pf::Rect(0, 0, 500, 44));
    // A second item is pushed first so that the restore has something to remove. Afterwards the
    // bar must hold the very same root item object, not an equal copy.
    detail->navBar()->pushNavigationItem(std::make_shared<pf::NavigationItem>("Pushed"));
    detail->restoreRootItem();
    ASSERT_EQ(detail->navBar()->items().size(), 1u);
    EXPECT_EQ(detail->navBar()->items()[0], detail->rootNavItem());

    auto header = VLGenericHeader::initWithStyle(pf::TableViewCellStyle::Subtitle, kVLGenericHeaderIdentifier);
    EXPECT_EQ(header->reuseIdentifier(), "VLGenericHeader");
    EXPECT_EQ(header->selectionStyle(), pf::TableViewCellSelectionStyle::None);
    EXPECT_EQ(header->textLabel()->numberOfLines(), 0);
    // The scale is a ratio to the font size, chosen so that shrunk text stops at 10 points. A 20
    // point font, for instance, would give 0.5.
    EXPECT_DOUBLE_EQ(header->textLabel()->minimumScaleFactor(), 10 / defaultSubheadTextFont()->pointSize());
}

// Connection facts with a settable network name. An empty optional stands for no current device,
// and the remaining facts come from the null base class.
class SsidConnection : public NullAlertConnectionFacts {
public:
    std::optional<std::string> ssid;
    std::optional<std::string> currentDeviceSSID() const override { return ssid; }
};

// Records each reported switch value in order and returns a value, which makes it a delegate that
// answers. The plain base class is used in the tests as one that does not.
class SwitchListener : public VLMessageSwitchViewDelegate {
public:
    std::vector<bool> changes;
    std::optional<bool> didChangeValue(bool on, VLMessageSwitchView&) override {
        changes.push_back(on);
        return true;
    }
};

// Follows the message switch from its fixed texts per type, through the network name and the early
// return for an unchanged type, to the rules for reporting a switch change.
TEST_F(SmallViewsTest, MessageSwitchTextsPerType) {
    auto view = VLMessageSwitchView::loadFromNib();
    ASSERT_TRUE(view);
    ASSERT_TRUE(view->messageLabel());
    ASSERT_TRUE(view->messageLabelLine2());
    ASSERT_TRUE(view->enableSwitch());
    EXPECT_EQ(VLMessageSwitchView::defaultMessageForType(1), "Connect ") << "no current device";
    EXPECT_EQ(VLMessageSwitchView::defaultMessageForType(2), "\nto wireless networks");
    // A type without a message yields an empty string, not an error.
    EXPECT_EQ(VLMessageSwitchView::defaultMessageForType(9), "");

    auto connection = std::make_shared<SsidConnection>();
    connection->ssid = "HomeNet";
    // The connection is installed before the type is set, because the network name is put into the
    // label text at that moment.
    VLAlertConnectionFactsProvider::setCurrent(connection);
    view->setDefaultType(1);
    EXPECT_EQ(view->messageLabel()->text(), "Connect HomeNet");
    EXPECT_EQ(view->messageLabelLine2()->text(), "\nto wireless networks");
    // The marker text reveals whether the label gets rewritten. Setting type 1 again leaves it
    // alone, whereas localizeStrings rebuilds the text although the type has not changed.
    view->messageLabel()->setText("unchanged");
    view->setDefaultType(1);
    EXPECT_EQ(view->messageLabel()->text(), "unchanged") << "the same type changes nothing";
    view->localizeStrings();
    EXPECT_EQ(view->messageLabel()->text(), "Connect HomeNet");

    // Switch changes reach a delegate that answers, from the view's own switch only.
    auto toggle = view->enableSwitch();
    // The switch is on for each report that follows, so a call that wrongly reached the listener
    // would show up as an extra true in its list.
    toggle->setOn(true);
    view->didPerformAction(toggle);  // no delegate: ignored
    auto silent = std::make_shared<VLMessageSwitchViewDelegate>();
    view->setMessageSwitchDelegate(silent);
    view->didPerformAction(toggle);  // a delegate that does not answer: ignored
    auto listener = std::make_shared<SwitchListener>();
    view->setMessageSwitchDelegate(listener);
    // This goes through the control's own event, so it also proves that the loaded switch is wired
    // to the view. The calls above enter the view's handler directly.
    toggle->sendActionsForControlEvents(pf::kControlEventValueChanged);
    // A switch the view does not own is sent as the source. The list must still hold the single
    // entry from the event above.
    view->didPerformAction(std::make_shared<pf::Switch>());
    EXPECT_EQ(listener->changes, std::vector<bool>{true});
}

// A screen's layout can contain a bare message switch with no labels or switch inside. Decoding
// swaps it for the fully built view and must carry over the settings made on the placeholder; a
// view that already has content is left as it is.
TEST_F(SmallViewsTest, AnEmptyMessageSwitchInAScreensLayoutFileBecomesTheFullView) {
    auto connection = std::make_shared<SsidConnection>();
    connection->ssid = "HomeNet";
    VLAlertConnectionFactsProvider::setCurrent(connection);
    auto listener = std::make_shared<SwitchListener>();
    std::shared_ptr<VLMessageSwitchView> outlet;
    std::shared_ptr<VLMessageSwitchView> kept;
    // A screen's layout file: an empty placeholder, and one that has views of its own.
    pf::Nib::registerNib("VLSwitchHostScreen", pf::Size{320, 200}, [&](const pf::ObjectPtr&) {
        auto root = pf::View::create(pf::Rect(0, 0, 320, 200));
        // Constructed directly and not through loadFromNib, so it has no subviews. That emptiness
        // is what marks it as a placeholder.
        auto placeholder = std::make_shared<VLMessageSwitchView>(pf::Rect(10, 20, 300, 50));
        placeholder->setAutoresizingMask(pf::kAutoresizingFlexibleWidth);
        // The settings from here on differ from what a fresh view usually has, so a property that
        // is not carried over shows up in the checks below.
        placeholder->setAlpha(0.5);
        placeholder->setHidden(true);
        placeholder->setExclusiveTouch(true);
        placeholder->setClipsToBounds(true);
        placeholder->setClearsContextBeforeDrawing(false);
        placeholder->setUserInteractionEnabled(false);
        placeholder->setTag(42);
        placeholder->setMessageSwitchDelegate(listener);
        placeholder->setDefaultType(1);
        // Decoding may return a different object, so the result, not the placeholder, has to go
        // both to the outlet and into the view tree. Using the placeholder for either would leave
        // the screen's code holding a view that is not shown.
        outlet = pf::Nib::decoded(placeholder);
        root->addSubview(outlet);
        auto full = std::make_shared<VLMessageSwitchView>(pf::Rect(0, 100, 320, 60));
        // One plain subview is enough for the view to count as having content, and decoding must
        // then hand back the same object.
        full->addSubview(pf::View::create(pf::Rect(0, 0, 10, 10)));
        kept = pf::Nib::decoded(full);
        EXPECT_EQ(kept, full) << "a view with content of its own stays";
        root->addSubview(kept);
        return std::vector<pf::ObjectPtr>{root};
    });
    const auto objects = pf::Nib::loadNibNamed("VLSwitchHostScreen", nullptr);
    // The registered builder captures this test's locals by reference. Removing it as soon as the
    // load is done keeps it from being run after they are gone.
    pf::Nib::unregisterNib("VLSwitchHostScreen");
    ASSERT_EQ(objects.size(), 1u);
    auto root = std::dynamic_pointer_cast<pf::View>(objects[0]);
    ASSERT_TRUE(root);
    ASSERT_EQ(root->subviews().size(), 2u);
    auto shown = std::dynamic_pointer_cast<VLMessageSwitchView>(root->subviews()[0]);
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown, outlet) << "the outlet holds the view that is shown";
    // The placeholder had neither label nor switch, so finding them here proves that the full view
    // took its place.
    ASSERT_TRUE(shown->messageLabel());
    ASSERT_TRUE(shown->enableSwitch());
    EXPECT_EQ(shown->frame(), pf::Rect(10, 20, 300, 50));
    EXPECT_EQ(shown->autoresizingMask(), pf::kAutoresizingFlexibleWidth);
    EXPECT_DOUBLE_EQ(shown->alpha(), 0.5);
    EXPECT_TRUE(shown->isHidden());
    EXPECT_TRUE(shown->isExclusiveTouch());
    EXPECT_TRUE(shown->clipsToBounds());
    EXPECT_FALSE(shown->clearsContextBeforeDrawing());
    EXPECT_FALSE(shown->isUserInteractionEnabled());
    EXPECT_EQ(shown->tag(), 42);
    EXPECT_EQ(shown->defaultType(), 1);
    // The type was set on the placeholder, which had no labels to fill. The text here shows that
    // the type was applied again to the full view and not merely stored.
    EXPECT_EQ(shown->messageLabel()->text(), "Connect HomeNet");
    EXPECT_EQ(shown->messageLabelLine2()->text(), "\nto wireless networks");
    ASSERT_TRUE(shown->enableSwitch()->onTintColor());
    EXPECT_TRUE(shown->enableSwitch()->onTintColor()->isEqual(*highlightColor()));
    EXPECT_EQ(shown->messageSwitchDelegate(), listener);
    shown->enableSwitch()->setOn(true);
    // The view is hidden and takes no touches, so the event is sent to the switch directly. It
    // must reach the delegate that was set on the placeholder.
    shown->enableSwitch()->sendActionsForControlEvents(pf::kControlEventValueChanged);
    EXPECT_EQ(listener->changes, std::vector<bool>{true});
    EXPECT_EQ(root->subviews()[1], kept);
}

// Exactly one row may carry the check mark, and choosing another row must both change the app's
// language and move the mark.
TEST_F(SmallViewsTest, LanguageSelectorMovesTheCheckMark) {
    auto selector = VLLanguageSelectorView::initWithFrame(pf::Rect(0, 0, 320, 700));
    auto window = pf::Window::create(pf::Rect(0, 0, 320, 700));
    window->addSubview(selector);
    window->makeKeyAndVisible();
    // The language is a global setting, so a known start value is set before the table fills its
    // rows. It is put back at the end of the test.
    setVLLanguage(0);
    UITestDriver::runUntilIdle();
    auto table = selector->tableView();
    const auto& codes = selector->languageCodes();
    ASSERT_EQ(table->numberOfRowsInSection(0), static_cast<long>(codes.size()));
    // The row is looked up by its code, so the test does not depend on the order of the list. A
    // missing code would give the size of the list, which the next check rejects.
    const long french = static_cast<long>(std::find(codes.begin(), codes.end(), "fr") - codes.begin());
    ASSERT_LT(french, static_cast<long>(codes.size()));
    // Collects the rows that show an accessory view and checks that their text has the highlight
    // colour too. The table may have no cell for a row, so a null cell is skipped.
    auto checked = [&]() {
        std::vector<long> rows;
        for (long row = 0; row < static_cast<long>(codes.size()); ++row) {
            auto cell = table->cellForRowAtIndexPath(pf::IndexPath::indexPathForRow(row, 0));
            if (cell && cell->accessoryView()) {
                rows.push_back(row);
                EXPECT_TRUE(cell->textLabel()->textColor()->isEqual(*halvornBlueColor()));
            }
        }
        return rows;
    };
    EXPECT_EQ(checked(), std::vector<long>{0});
    // Calls the selection handler directly instead of tapping, so the row does not have to be on
    // screen at that moment.
    selector->didSelectRowAtIndexPath(table, pf::IndexPath::indexPathForRow(french, 0));
    UITestDriver::runUntilIdle();
    EXPECT_EQ(currentVLLanguage(), languageForCode("fr"));
    EXPECT_EQ(checked(), std::vector<long>{french}) << "reused cells lose the old check mark";
    // Without this, later tests would run with French texts.
    setVLLanguage(0);
}

// Keeps the items it was asked to cancel, in order, so a test can check both how often the overlay
// asked and for which item.
class CancelRecorder : public VLMarrowindOverlayViewDelegate {
public:
    std::vector<std::shared_ptr<VLBaseItem>> cancelled;
    bool cancelFileOperation(const std::shared_ptr<VLBaseItem>& item) override {
        cancelled.push_back(item);
        return true;
    }
};

// Covers three things: the icon name for each operation type and state, the icon's size in list
// style and otherwise, and the rule that a tap cancels an operation only while the overlay shows
// it as waiting.
TEST_F(SmallViewsTest, OperationOverlayIconsAndTheWaitingTap) {
    struct Case {
        long type;
        const char* normal;
        const char* highlighted;
    };
    // Types 3, 8 and 10 share the delete icon, and -1 uses one image for both states. Types 4, 11
    // and 12 have no icon, written here as null pointers.
    const std::vector<Case> cases = {
        {1, "_content_thumbnail_overlay_move", "_content_thumbnail_overlay_move_down"},
        {2, "_content_thumbnail_overlay_copy", "_content_thumbnail_overlay_copy_down"},
        {3, "_content_thumbnail_overlay_delete", "_content_thumbnail_overlay_delete_down"},
        {8, "_content_thumbnail_overlay_delete", "_content_thumbnail_overlay_delete_down"},
        {10, "_content_thumbnail_overlay_delete", "_content_thumbnail_overlay_delete_down"},
        {13, "_content_thumbnail_overlay_waiting", "_content_thumbnail_overlay_waiting_down"},
        {-1, "ico_thumbnail_overlay_sync", "ico_thumbnail_overlay_sync"},
        {4, nullptr, nullptr},
        {11, nullptr, nullptr},
        {12, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        auto normal = VLMarrowindOverlayView::imageNameForOverlayType(c.type, 0);
        auto down = VLMarrowindOverlayView::imageNameForOverlayType(c.type, 1);
        // A missing name and a null table entry are both turned into an empty string, so types
        // without an icon can be compared in the same way as the others.
        EXPECT_EQ(normal.value_or(""), c.normal ? c.normal : "") << c.type;
        EXPECT_EQ(down.value_or(""), c.highlighted ? c.highlighted : "") << c.type;
    }

    // Declared before the item because locals are destroyed in reverse order: the store the item
    // was made in outlives this reference to it.
    itemtest::ItemStack stack;
    auto item = VLBaseItem::baseItem(stack.main);
    auto overlay = VLMarrowindOverlayView::initWithFrame(pf::Rect(0, 0, 60, 40), 1);
    EXPECT_EQ(overlay->marrowindOverlayType(), 1);
    // List style is on from the start, so the icon is a square with the side of the view's height,
    // 40 by 40 in a 60 by 40 view. With list style off it fills the whole view.
    overlay->layoutSubviews();
    EXPECT_EQ(overlay->imageView()->frame(), pf::Rect(0, 0, 40, 40)) << "a list row's square icon";
    overlay->setListStyleOverlay(false);
    overlay->layoutSubviews();
    EXPECT_EQ(overlay->imageView()->frame(), pf::Rect(0, 0, 60, 40));
    overlay->setListStyleOverlay(true);

    auto recorder = std::make_shared<CancelRecorder>();
    overlay->setRepresentedItem(item);
    overlay->setDelegate(recorder);
    auto window = pf::Window::create(pf::Rect(0, 0, 320, 480));
    window->addSubview(overlay);
    window->makeKeyAndVisible();
    UITestDriver::runUntilIdle();
    // The tap itself has to succeed. Otherwise the empty list below would only show that the touch
    // missed, not that a move ignores it.
    ASSERT_TRUE(UITestDriver::tap(overlay->imageView()));
    // Moves the driver's clock on before looking, so that handling which runs a little after the
    // touch has had its turn.
    UITestDriver::advance(1);
    EXPECT_TRUE(recorder->cancelled.empty()) << "a tap on a move does nothing";
    // The same overlay switches to the waiting type. The identical tap now cancels, once, and
    // passes on the represented item.
    overlay->setOperationIconForOverlayType(13);
    ASSERT_TRUE(UITestDriver::tap(overlay->imageView()));
    UITestDriver::advance(1);
    ASSERT_EQ(recorder->cancelled.size(), 1u);
    EXPECT_EQ(recorder->cancelled[0], item);
    // The base class takes no part in cancelling, so the tap must pass quietly, and the recorder,
    // no longer the delegate, must stay at one entry.
    overlay->setDelegate(std::make_shared<VLMarrowindOverlayViewDelegate>());
    ASSERT_TRUE(UITestDriver::tap(overlay->imageView()));
    UITestDriver::advance(1);
    EXPECT_EQ(recorder->cancelled.size(), 1u);
}

// Stands in for the stored last state. It reports none until a test fills it in.
class StateSource : public NullNotificationsStateSource {
public:
    std::optional<pf::Dictionary> state;
    std::optional<pf::Dictionary> lastNotificationsState() const override { return state; }
};

// Builds the dictionary a notification carries. A null kind leaves the type key out altogether,
// which is a different input from a kind with an empty name.
pf::Dictionary countState(long count, const char* kind) {
    pf::Dictionary d;
    d.set(kVLNotificationsUpdateCountKey, pf::Value(count));
    if (kind) d.set(kVLNotificationsUpdateTypeKey, pf::Value(std::string(kind)));
    return d;
}

// The count decides whether the badge shows and which icon the button has; the kind decides the
// badge's style and colour once there is something to count.
TEST_F(SmallViewsTest, NotificationsBadgeByCountAndKind) {
    struct Case {
        long count;
        const char* kind;
        bool shown;
        const char* text;
        long badgeStyle;
        pf::ColorPtr inner;
        const char* image;
    };
    // One button goes through the rows in order, so each row must also undo the one before. With a
    // count of 0 the kind is ignored: an alert gets style 1 there but style 2 with a count of 3.
    // Task, activity and no kind share style 1, and 100 is shown in full.
    const std::vector<Case> cases = {
        {0, "kVLNotificationTypeAlert", false, "", 1, pf::Color::darkGrayColor(), "icon-notif-default"},
        {3, "kVLNotificationTypeWarning", true, "3", 3, pf::Color::yellowColor(), "icon-notif"},
        {3, "kVLNotificationTypeAlert", true, "3", 2, halvornRedColor(), "icon-notif"},
        {100, "kVLNotificationTypeTask", true, "100", 1, pf::Color::darkGrayColor(), "icon-notif"},
        {100, "kVLNotificationTypeLesson", true, "100", 5, halvornBlueColor(), "icon-notif"},
        {3, "kVLNotificationTypeActivity", true, "3", 1, pf::Color::darkGrayColor(), "icon-notif"},
        {3, nullptr, true, "3", 1, pf::Color::darkGrayColor(), "icon-notif"},
    };
    // Registered before the button is made, so that the icon names it asks for resolve to images.
    for (const char* name : {"icon-notif", "icon-notif-a", "icon-notif-default", "icon-notif-default-a"})
        pf::Image::registerNamed(name, pf::Size{4, 4});
    auto button = VLNotificationsButton::notificationsButton();
    EXPECT_EQ(button->actionBarButtonType(), 14);
    EXPECT_TRUE(button->badge()->isHidden());
    EXPECT_EQ(button->badge()->defaultSize(), (pf::Size{23, 23}));
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.count) + " " + (c.kind ? c.kind : "no kind"));
        // The state is posted, not passed in, so this also proves that the button listens for the
        // notification. The calls after the loop use the update method directly.
        pf::NotificationCenter::defaultCenter()->postNotificationName(kVLNotificationsUpdateCountNotification, nullptr,
                                                                      countState(c.count, c.kind));
        auto badge = button->badge();
        EXPECT_EQ(!badge->isHidden(), c.shown);
        // The text matters only while the badge is visible; for a hidden badge the table makes no
        // promise about it.
        if (c.shown) {
            EXPECT_EQ(badge->badgeText(), c.text);
        }
        EXPECT_EQ(badge->badgeStyle(), c.badgeStyle);
        EXPECT_TRUE(badge->innerColor()->isEqual(*c.inner));
        EXPECT_EQ(button->imageForState(pf::kControlStateNormal), pf::Image::imageNamed(c.image));
    }
    // A state without a count leaves the button as it was.
    pf::Dictionary noCount;
    // The last row left the text "3" in style 1. Had this alert been taken without its count, the
    // style would have become 2.
    noCount.set(kVLNotificationsUpdateTypeKey, pf::Value(std::string("kVLNotificationTypeAlert")));
    button->updateForNotificationsState(noCount);
    button->updateForNotificationsState(std::nullopt);
    EXPECT_EQ(button->badge()->badgeText(), "3");
    EXPECT_EQ(button->badge()->badgeStyle(), 1);

    // A new button shows the last state at once.
    auto source = std::make_shared<StateSource>();
    source->state = countState(7, "kVLNotificationTypeWarning");
    // The source must be in place before the next button is created, since the button reads the
    // last state then. No notification is posted afterwards, so "7" can come from nowhere else.
    VLNotificationsStateSourceProvider::setCurrent(source);
    auto later = VLNotificationsButton::notificationsButton();
    EXPECT_FALSE(later->badge()->isHidden());
    EXPECT_EQ(later->badge()->badgeText(), "7");
}

// The count is drawn in the style's text colour, centred in the bubble.
TEST_F(SmallViewsTest, TheBadgeDrawsItsCountCentredInTheTextColour) {
    struct Case {
        long style;
        const char* text;
        // A plain function pointer is enough, because the two lambdas below capture nothing and
        // convert to it.
        bool (*isText)(const std::array<int, 4>&);
    };
    auto white = [](const std::array<int, 4>& p) { return p[0] > 200 && p[1] > 200 && p[2] > 200 && p[3] > 200; };
    // The alpha test matters most here: a fully clear pixel has dark channels too and would
    // otherwise count as text.
    auto dark = [](const std::array<int, 4>& p) { return p[0] < 110 && p[1] < 110 && p[2] < 110 && p[3] > 200; };
    for (const Case& c : {Case{5, "12", white}, Case{3, "7", dark}, Case{1, "100", white}, Case{5, "", white}}) {
        SCOPED_TRACE(std::string(c.text) + " in style " + std::to_string(c.style));
        auto badge = VLBadge::customBadgeWithString(c.text);
        badge->setBadgeStyle(c.style);
        // Drawn at scale 2, so the tolerances of 3 and 4 pixels below amount to 1.5 and 2 points.
        const auto image = pf::snapshotView(*badge, 2);
        ASSERT_NE(image, nullptr);
        const long width = static_cast<long>(image->bitmap()->width());
        const long height = static_cast<long>(image->bitmap()->height());
        // The limits start outside the image on the far side, so the first text pixel replaces all
        // four of them.
        long count = 0, left = width, right = -1, top = height, bottom = -1;
        for (long y = 0; y < height; ++y)
            for (long x = 0; x < width; ++x) {
                if (!c.isText(pixel(image, x, y))) continue;
                ++count;
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        if (std::string(c.text).empty()) {
            // With no text there must be no text-coloured pixel at all. This also shows that the
            // style 5 bubble adds no white of its own that could be mistaken for digits.
            EXPECT_EQ(count, 0);
            continue;
        }
        // This guards the centre checks. With no pixel found, left = width and right = -1 would
        // average to almost exactly the middle and pass.
        EXPECT_GT(count, 20) << "no text drawn";
        EXPECT_NEAR((left + right) / 2.0, width / 2.0, 3);
        EXPECT_NEAR((top + bottom) / 2.0, height / 2.0, 4);
    }
}

TEST_F(SmallViewsTest, ABadgeTapIsAButtonTapAndTheBadgeOverhangsTheCorner) {
    auto button = VLNotificationsButton::notificationsButton();
    button->setFrame(pf::Rect(100, 100, 44, 44));
    int taps = 0;
    button->addTarget([&] { ++taps; }, pf::kControlEventTouchUpInside);
    // A count above zero makes the badge visible, and it has to be visible to receive the tap.
    button->updateForNotificationsState(countState(3, "kVLNotificationTypeAlert"));
    auto window = pf::Window::create(pf::Rect(0, 0, 320, 480));
    window->addSubview(button);
    window->makeKeyAndVisible();
    UITestDriver::runUntilIdle();
    const pf::Size size = button->badge()->frame().size;
    // Nine tenths of the badge's width lie inside the button and the rest hangs over the right
    // edge. A 23 by 23 badge lands at floor(44 - 20.7) = 23 and floor(2.3) = 2, so it ends at 46,
    // two points past the button.
    EXPECT_EQ(button->badge()->frame().origin,
              (pf::Point{std::floor(44 - 0.9 * size.width), std::floor(0.1 * size.height)}));
    // The touch lands on the badge, yet the target is attached to the button. It must fire once:
    // neither swallowed by the badge nor counted twice.
    ASSERT_TRUE(UITestDriver::tap(button->badge()));
    UITestDriver::advance(1);
    EXPECT_EQ(taps, 1);
}

// Puts the views of this test together in one window and reads the driver's text listing of the
// screen, so that views which work alone are also seen to work side by side.
TEST_F(SmallViewsTest, WhatTheScreenShowsPerViewOverlayAndBadgeState) {
    struct Case {
        long overlayType;
        long count;
        std::vector<std::string> shown;
        std::vector<std::string> hidden;
    };
    // The entries are searched as substrings. "badge" must be absent when the count is 0, and the
    // common prefix "_content_thumbnail_overlay" rules out all the operation icons at once for
    // type 4, which has none.
    const std::vector<Case> cases = {
        {8, 0, {"image \"_content_thumbnail_overlay_delete\"", "button image:icon-notif-default"}, {"badge"}},
        {13, 3, {"image \"_content_thumbnail_overlay_waiting\"", "button image:icon-notif badge \"3\""}, {}},
        {4, 100, {"button image:icon-notif badge \"100\""}, {"_content_thumbnail_overlay"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.overlayType);
        // SetUp resets once per test, but each row builds a whole screen. Without a reset here the
        // window of the previous row could still appear in the listing.
        UITestDriver::reset();
        for (const char* name : {"_content_thumbnail_overlay_delete", "_content_thumbnail_overlay_delete_down",
                                 "_content_thumbnail_overlay_waiting", "_content_thumbnail_overlay_waiting_down",
                                 "icon-notif", "icon-notif-a", "icon-notif-default", "icon-notif-default-a"})
            pf::Image::registerNamed(name, pf::Size{8, 8});
        auto window = pf::Window::create(pf::Rect(0, 0, 320, 480));
        auto label = VLLabel::create(pf::Rect(0, 0, 200, 40));
        label->setText("Hint");
        window->addSubview(label);
        window->addSubview(VLGrayAndWhiteSeparator::create(pf::Rect(0, 40, 320, 2)));
        auto message = VLMessageSwitchView::loadFromNib();
        message->setFrame(pf::Rect(0, 50, 320, 60));
        message->setDefaultType(2);
        window->addSubview(message);
        window->addSubview(VLMarrowindOverlayView::initWithFrame(pf::Rect(0, 120, 60, 40), c.overlayType));
        auto inset = VLLabelWithEdgeInsets::create(pf::Rect(60, 120, 100, 30));
        inset->setEdgeInsets(pf::EdgeInsets{2, 4, 2, 4});
        inset->setText("Inset");
        window->addSubview(inset);
        auto header = VLGenericHeader::initWithStyle(pf::TableViewCellStyle::Subtitle, kVLGenericHeaderIdentifier);
        header->setFrame(pf::Rect(0, 160, 320, 44));
        header->textLabel()->setText("Songs");
        header->detailTextLabel()->setText("12 songs");
        window->addSubview(header);
        auto detail = VLTemplateDetailView::initWithFrame(pf::Rect(0, 250, 320, 100));
        detail->rootNavItem()->setTitle("Details");
        window->addSubview(detail);
        window->addSubview(VLGrayOverlayWithCutOutZone::initWithFrame(pf::Rect(0, 0, 10, 10), pf::Rect(2, 2, 4, 4), 2));
        window->addSubview(VLDialogBaseView::initWithFrame(pf::Rect(0, 350, 320, 10)));
        window->addSubview(VLLanguageSelectorView::initWithFrame(pf::Rect(0, 360, 320, 120)));
        auto button = VLNotificationsButton::notificationsButton();
        button->setFrame(pf::Rect(200, 200, 44, 44));
        // The kind is the same for each row, so the differences in the button's line come from the
        // count alone.
        button->updateForNotificationsState(countState(c.count, "kVLNotificationTypeAlert"));
        window->addSubview(button);
        window->makeKeyAndVisible();
        // The table rows and the layout must be settled before the screen is read; the language
        // row checked below depends on it.
        UITestDriver::runUntilIdle();
        const std::string text = UITestDriver::screenText();
        // These lines do not depend on the row of the table and must appear each time. On failure
        // the whole listing is printed, so the missing line can be compared with what was shown.
        for (const std::string& line :
             std::vector<std::string>{"label \"Hint\"", "switch off", "label \"Inset\"", "cell \"Songs\" \"12 songs\"",
                                      "navigation bar: \"Details\"", "row 0.0 \"English\""})
            EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
        for (const auto& line : c.shown) EXPECT_NE(text.find(line), std::string::npos) << line << "\n" << text;
        for (const auto& line : c.hidden) EXPECT_EQ(text.find(line), std::string::npos) << line << "\n" << text;
    }
}

}  // namespace
