// What the document picker's screens stand on: the base screens' bar look,
// back titles and extension end, the top-guide correction, the two
// cross-dissolve segues, the transfer overlay (as drawn) and the item row.
#include <gtest/gtest.h>

#include "app/toolkit/UIColor_Additions.h"
#include "extensions/picker/UIColor+VLEAdditions.h"
#include "extensions/picker/VLEBaseViewController.h"
#include "extensions/picker/VLECustomLayoutViewController.h"
#include "extensions/picker/VLECustomNavigationSegue.h"
#include "extensions/picker/VLEItemTableViewCell.h"
#include "extensions/picker/VLEProgressOverlayView.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/ui/Animation.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Device.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Layer.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/UITestDriver.h"
#include "support/TestSupport.h"

namespace {

// Runs each test between two resets of the shared UI driver, so that roots, device settings and
// pending work do not pass from one case to the next. Most cases show a screen as the root, let
// the driver run until idle, then read the resulting state straight from the views. Work posted to
// the main queue is drained explicitly, since neither appearance callbacks nor progress updates
// can be relied on before that.
class PlumbingTest : public pftest::HomeTest {
protected:
    void SetUp() override { pf::UITestDriver::reset(); }
    void TearDown() override {
        pf::UITestDriver::reset();
        // Drained after the reset, so that blocks still queued by the test body or by the reset
        // itself run here and not inside the next test.
        pf::test::runUntilIdle();
    }
};

/// A picker screen that records the offsets it is asked to apply.
class OffsetRecordingScreen : public VLECustomLayoutViewController {
public:
    std::optional<double> guide;  // none: the kit's own length
    std::vector<double> offsets;
    // Records without calling the base, so the vector holds one entry per call, zero offsets
    // included.
    void adjustLayoutWithTopLayoutGuideOffset(double offset) override { offsets.push_back(offset); }
    double topLayoutGuideLength() const override {
        return guide ? *guide : VLECustomLayoutViewController::topLayoutGuideLength();
    }
};

// Compares by value, as separately made colours are different objects. A null on either side
// counts as different, even when both are null, so a missing colour fails the check.
bool sameColor(const pf::ColorPtr& a, const pf::ColorPtr& b) {
    return a && b && a->isEqual(*b);
}

}  // namespace

TEST_F(PlumbingTest, TheTopGuideIsCorrectedByTwelvePointsOnlyOnAPhone) {
    // Guide plus offset lands on 32 or 64 for the four corrected lengths: 20 + 12 and 44 - 12 give
    // 32, 52 + 12 and 76 - 12 give 64. The other rows, among them 32 and 64 themselves and the
    // near miss 63, must give 0, so the match is on exact lengths and not on ranges.
    const struct {
        double guide;
        double offset;
    } cases[] = {{20, 12}, {44, -12}, {76, -12}, {52, 12}, {0, 0}, {32, 0}, {64, 0}, {63, 0}, {100, 0}, {8, 0}};
    auto screen = std::make_shared<OffsetRecordingScreen>();
    for (const auto& c : cases) {
        screen->guide = c.guide;
        screen->offsets.clear();
        screen->adjustLayout();
        // Comparing with a one-element vector also fixes the number of calls: the hook runs once
        // per adjustment, even when the offset is 0.
        EXPECT_EQ(screen->offsets, std::vector<double>{c.offset}) << c.guide;
        EXPECT_EQ(VLECustomLayoutViewController::topLayoutGuideOffset(c.guide), c.offset) << c.guide;
    }
    // Switched only after the loop, whose expectations hold for the phone idiom.
    pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Pad);
    screen->guide = 20;
    screen->offsets.clear();
    screen->adjustLayout();
    // Empty differs from a single 0: on a tablet the hook is not called at all, though the same
    // guide of 20 gives 12 on a phone.
    EXPECT_TRUE(screen->offsets.empty()) << "nothing on a tablet";
}

TEST_F(PlumbingTest, AppearingUnderTheKitsBarsAdjustsTheLayoutTwice) {
    // Under a navigation bar the guide is 64: no correction.
    auto screen = std::make_shared<OffsetRecordingScreen>();
    // The screen's guide stays unset here, so the length comes from the real layout under the bar.
    auto navigation = pf::NavigationController::create(screen);
    pf::UITestDriver::showRoot(navigation);
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(screen->topLayoutGuideLength(), 64);
    EXPECT_EQ(screen->offsets, (std::vector<double>{0, 0})) << "will appear and did appear";

    // The status bar alone is 20 long: moved by 12.
    auto bare = std::make_shared<OffsetRecordingScreen>();
    pf::UITestDriver::showRoot(bare);
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(bare->topLayoutGuideLength(), 20);
    // The second call passes 12 again, not 0 or 24. The offset is worked out from the guide each
    // time, so an override must treat it as an absolute value; one that added it to the current
    // position would move by 24.
    EXPECT_EQ(bare->offsets, (std::vector<double>{12, 12}));
}

TEST_F(PlumbingTest, TheBaseScreenStylesItsBarGivesEmptyBackTitlesAndEndsTheRequestWithItsItems) {
    auto screen = std::make_shared<VLEBaseViewController>();
    auto navigation = pf::NavigationController::create(screen);
    pf::UITestDriver::showRoot(navigation);
    pf::UITestDriver::runUntilIdle();
    const auto& bar = navigation->navigationBar();
    EXPECT_TRUE(sameColor(bar->tintColor(), shareExtensionNavigationBarTintColor()));
    EXPECT_TRUE(sameColor(navigation->view()->backgroundColor(), pf::Color::whiteColor()));
    // The image has to exist and yet be empty: by UIKit's convention a null shadow image asks for
    // the default hairline, while an empty one removes it.
    ASSERT_TRUE(bar->shadowImage());
    EXPECT_EQ(bar->shadowImage()->size(), (pf::Size{0, 0}));
    auto background = bar->backgroundImageForBarMetrics(pf::BarMetrics::Default);
    ASSERT_TRUE(background && background->bitmap());
    EXPECT_EQ(background->capInsets(), pf::EdgeInsets{});
    // One pixel is enough for a flat colour, because the bar stretches it and there are no caps to
    // keep.
    EXPECT_EQ(background->size(), (pf::Size{1, 1}));
    EXPECT_EQ(background->bitmap()->pixel(0, 0), 0xffefefefu) << "239 grey, opaque";

    auto destination = pf::ViewController::create();
    auto segue = std::make_shared<pf::StoryboardSegue>("Next", screen, destination);
    // Called directly, so only the preparation runs and no transition takes place. The back item
    // is checked on the source screen, because a navigation bar takes the back title from the
    // screen being left.
    screen->prepareForSegue(segue, nullptr);
    ASSERT_TRUE(screen->navigationItem()->backBarButtonItem());
    EXPECT_EQ(screen->navigationItem()->backBarButtonItem()->title(), "");

    // Stands in for the host: it hands out two fixed items and keeps each completion, so both the
    // number of calls and the returned objects can be checked.
    struct Context : VLEExtensionContext {
        std::vector<pf::ObjectPtr> items{std::make_shared<pf::Object>(), std::make_shared<pf::Object>()};
        std::vector<std::vector<pf::ObjectPtr>> completed;
        std::vector<pf::ObjectPtr> inputItems() const override { return items; }
        void completeRequestReturningItems(const std::vector<pf::ObjectPtr>& returned) override {
            completed.push_back(returned);
        }
    };
    auto context = std::make_shared<Context>();
    screen->dismissExtensionModal();  // no context: nothing to end
    screen->setExtensionContext(context);
    screen->dismissExtensionModal();
    ASSERT_EQ(context->completed.size(), 1u);
    // The elements are pointers, so this demands the very same input objects in the same order,
    // not copies.
    EXPECT_EQ(context->completed[0], context->items);

    // The picker's screens end only through the picker.
    auto pickerScreen = std::make_shared<VLECustomLayoutViewController>();
    // Uses the context that already holds one completion; the count staying at 1 shows that the
    // subclass does not pass the request on.
    pickerScreen->setExtensionContext(context);
    pickerScreen->dismissExtensionModal();
    EXPECT_EQ(context->completed.size(), 1u);

    // The content flag is observable.
    std::vector<bool> seen;
    // Only new values are asked for, so the flag's initial state is not reported. The handle is
    // kept in a local declared after the vector, and is therefore destroyed before the vector its
    // callback writes to.
    auto observation = screen->observe(kVLEBaseViewControllerIsContentLoadedKey, pf::KeyValueObservingOptionNew,
                                       [&](pf::Observable*, const pf::Dictionary& change) {
                                           seen.push_back(change[pf::kKeyValueChangeNewKey].boolValue());
                                       });
    screen->setIsContentLoaded(true);
    screen->setIsContentLoaded(false);
    EXPECT_EQ(seen, (std::vector<bool>{true, false}));
}

namespace {

class UnwindTarget : public pf::ViewController {
public:
    int unwinds = 0;
    // Accepts a single action name, the one the "Back" segue carries, which lets the unwind find
    // this screen as its target.
    bool canPerformUnwindSegueAction(const std::string& action, const std::shared_ptr<pf::ViewController>&,
                                     const pf::ObjectPtr&) override {
        return action == "backToStart:";
    }
    void performUnwindSegueAction(const std::string&, const std::shared_ptr<pf::StoryboardSegue>&) override {
        ++unwinds;
    }
};

/// The transition animations on the navigation controller's view.
std::vector<double> transitionDurations(const std::shared_ptr<pf::NavigationController>& navigation) {
    std::vector<double> out;
    // Keeps only keys that begin with "transition": rfind with position 0 can match nowhere but at
    // the start. Other animations on the layer would otherwise spoil the exact comparisons below.
    for (const auto& key : navigation->view()->layer()->animationKeys())
        if (key.rfind("transition", 0) == 0)
            out.push_back(navigation->view()->layer()->animationForKey(key)->duration());
    return out;
}

}  // namespace

TEST_F(PlumbingTest, TheSeguesCrossDissolveForFourTenthsAroundOneUnanimatedPushOrPop) {
    pf::Storyboard::Definition d;
    d.initialScene = "Start";
    d.scenes = {{"Start", [] { return std::make_shared<UnwindTarget>(); }},
                {"Next", [] { return std::make_shared<VLEBaseViewController>(); }}};
    // For the custom segue the third field names the destination scene; for the unwind segue it is
    // the action that the target must accept.
    d.segues = {{"Start", "Forward", "Next", pf::SegueKind::Custom, VLECustomNavigationSegue::perform},
                {"Next", "Back", "backToStart:", pf::SegueKind::Unwind, VLECustomUnwindNavigationSegue::perform}};
    pf::Storyboard::registerStoryboard("Plumbing", std::move(d));
    auto storyboard = pf::Storyboard::storyboardWithName("Plumbing");
    auto start = std::dynamic_pointer_cast<UnwindTarget>(storyboard->instantiateInitialViewController());
    ASSERT_TRUE(start);
    auto navigation = pf::NavigationController::create(start);
    pf::UITestDriver::showRoot(navigation);
    pf::UITestDriver::runUntilIdle();

    start->performSegueWithIdentifier("Forward", nullptr);
    ASSERT_EQ(navigation->viewControllers().size(), 2u) << "one push";
    auto next = navigation->topViewController();
    // Read without running the loop first: an animated push would still be in progress here. The
    // visible fade comes from the layer transition alone.
    EXPECT_EQ(next->appearanceState(), pf::ViewController::AppearanceState::Appeared) << "pushed without animation";
    EXPECT_EQ(transitionDurations(navigation), std::vector<double>{0.4});
    // Half a second passes the 0.4 second fade, so the list is empty again and the transition
    // found after the unwind must be a new one.
    pf::UITestDriver::advance(0.5);
    EXPECT_TRUE(transitionDurations(navigation).empty());

    next->performSegueWithIdentifier("Back", nullptr);
    EXPECT_EQ(start->unwinds, 1);
    ASSERT_EQ(navigation->viewControllers().size(), 1u) << "one pop";
    EXPECT_EQ(navigation->topViewController(), start);
    EXPECT_EQ(start->appearanceState(), pf::ViewController::AppearanceState::Appeared);
    EXPECT_EQ(transitionDurations(navigation), std::vector<double>{0.4});
    // The storyboard was registered under a global name, so it is taken out again once the test is
    // done with it.
    pf::Storyboard::unregisterStoryboard("Plumbing");
}

namespace {

struct OverlayRecorder : VLEProgressOverlayDelegate {
    int dismissals = 0;
    void didDissmissOverlay() override { ++dismissals; }
};

}  // namespace

TEST_F(PlumbingTest, TheOverlayClampsAndFloorsItsBarOnTheMainQueueAndItsCancelTellsTheDelegate) {
    auto overlay = VLEProgressOverlayView::overlayWithFrame(pf::Rect(0, 0, 320, 568));
    ASSERT_TRUE(overlay->overlayContentView);
    EXPECT_EQ(overlay->overlayContentView->layer()->cornerRadius(), 10);
    EXPECT_TRUE(overlay->overlayContentView->layer()->masksToBounds());
    EXPECT_EQ(overlay->overlayButtonText(), "Cancel");
    EXPECT_EQ(overlay->overlayCancelButton->titleForState(pf::kControlStateNormal), "Cancel");
    overlay->setOverlayMessage("Downloading report.pdf");
    EXPECT_EQ(overlay->overlayLabel->text(), "Downloading report.pdf");

    const double track = overlay->progressBackgroundView->frame().width();
    // Asserted because the widths in the table below are worked out from a 220-point track.
    ASSERT_EQ(track, 220);
    const struct {
        double value;
        double width;
    } cases[] = {{150, 220}, {-5, 0}, {50, 110}, {33.3, 73}, {100, 220}, {0, 0}};
    // The value is a percentage, clamped to 0 to 100 and then floored in points: 150 counts as 100
    // and fills all 220, -5 gives 0, and 33.3 gives 73.26, so 73.
    for (const auto& c : cases) {
        overlay->setProgressValue(c.value);
        // The property keeps the number as given, 150 or -5 included; clamping affects only the
        // bar.
        EXPECT_EQ(overlay->progressValue(), c.value);
        pf::test::runUntilIdle();
        EXPECT_EQ(overlay->progressWidthConstraint->constant(), c.width) << c.value;
    }
    // 50 % of a 301-point bar: 150.5, floored.
    pf::Rect wide = overlay->progressBackgroundView->frame();
    wide.size.width = 301;
    overlay->progressBackgroundView->setFrame(wide);
    overlay->setProgressValue(50);
    // The 0 is left over from the last row of the table, which makes a premature update visible.
    EXPECT_EQ(overlay->progressWidthConstraint->constant(), 0) << "not before the main queue runs";
    pf::test::runUntilIdle();
    EXPECT_EQ(overlay->progressWidthConstraint->constant(), 150);

    // As drawn: the fill covers its share of the track.
    overlay->layoutIfNeeded();
    EXPECT_EQ(overlay->progressDisplayView->frame().width(), 150);
    // Scale 1 makes one point one pixel, so view coordinates can index the bitmap directly.
    auto drawn = pf::snapshotView(*overlay, 1);
    ASSERT_TRUE(drawn && drawn->bitmap());
    const pf::Rect trackInOverlay =
        overlay->progressBackgroundView->convertRectToView(overlay->progressBackgroundView->bounds(), overlay.get());
    const long y = static_cast<long>(trackInOverlay.midY());
    const long x0 = static_cast<long>(trackInOverlay.minX());
    // With a fill of 150, an x of 10 lies inside it and 200 lies beyond it but still on the track.
    EXPECT_EQ(drawn->bitmap()->pixel(x0 + 10, y), 0xff00a1ddu) << "the light blue fill";
    EXPECT_EQ(drawn->bitmap()->pixel(x0 + 200, y), 0xffb0b0b0u) << "the grey track beyond it";

    auto recorder = std::make_shared<OverlayRecorder>();
    overlay->delegate = recorder;
    overlay->cancelAction();
    EXPECT_EQ(recorder->dismissals, 1);
    EXPECT_TRUE(overlay->isHidden());
    // Shown again first, or the final check would pass on the state left by the first cancel.
    overlay->setHidden(false);
    recorder.reset();
    overlay->cancelAction();
    EXPECT_TRUE(overlay->isHidden()) << "hidden also without a delegate";
}

TEST_F(PlumbingTest, TheItemRowTakesItsDictionaryAndAnEmptyOneGivesTheUnselectableLook) {
    VLEItemTableViewCell cell;
    EXPECT_EQ(VLEItemTableViewCell::reusableIdentifier(), "VLEItemTableViewCell");
    // Pins the literal key strings, so that changing a constant's text is noticed here.
    EXPECT_STREQ(kVLEItemCellTitleKey, "kVLEItemCellTitleKey");
    EXPECT_STREQ(kVLEItemCellAccessoryKey, "kVLEItemCellAccessoryKey");
    auto image = pf::Image::create({40, 40});
    cell.customizeWithInfo(pf::Dictionary{{kVLEItemCellTitleKey, "Report.pdf"},
                                          {kVLEItemCellTypeKey, "PDF"},
                                          {kVLEItemCellSizeKey, "2.1 MB"},
                                          {kVLEItemCellImageKey, pf::Value(image)},
                                          {kVLEItemCellSelectKey, true},
                                          {kVLEItemCellAccessoryKey, true}});
    EXPECT_EQ(cell.cellTitleLabel->text(), "Report.pdf");
    EXPECT_EQ(cell.cellTypeLabel->text(), "PDF");
    EXPECT_EQ(cell.cellSizeLabel->text(), "2.1 MB");
    EXPECT_EQ(cell.cellImageView->image(), image);
    EXPECT_EQ(cell.selectionStyle(), pf::TableViewCellSelectionStyle::Default);
    EXPECT_EQ(cell.accessoryType(), pf::TableViewCellAccessoryType::DisclosureIndicator);
    EXPECT_TRUE(cell.selectableLayout());
    EXPECT_TRUE(sameColor(cell.cellTitleLabel->textColor(), pf::Color::colorWithRed(0, 161 / 255.0, 221 / 255.0, 1)));
    EXPECT_TRUE(sameColor(cell.cellSizeLabel->textColor(), pf::Color::colorWithRed(0.4, 0.4, 0.4, 1)));
    EXPECT_TRUE(sameColor(cell.cellTypeLabel->textColor(), pf::Color::colorWithRed(0.4, 0.4, 0.4, 1)));

    // The same cell is filled a second time, as happens when a table reuses rows. Each field
    // missing from the dictionary must be cleared, or the previous item's text, image or accessory
    // would remain.
    cell.customizeWithInfo({});
    // A missing title stays distinguishable from an empty one: the property is nullopt while the
    // label shows "".
    EXPECT_EQ(cell.itemTitle(), std::nullopt);
    EXPECT_EQ(cell.cellTitleLabel->text(), "");
    EXPECT_EQ(cell.cellTypeLabel->text(), "");
    EXPECT_EQ(cell.cellSizeLabel->text(), "");
    EXPECT_EQ(cell.cellImageView->image(), nullptr);
    EXPECT_EQ(cell.selectionStyle(), pf::TableViewCellSelectionStyle::None);
    EXPECT_EQ(cell.accessoryType(), pf::TableViewCellAccessoryType::None);
    EXPECT_FALSE(cell.selectableLayout());
    const auto grey = pf::Color::colorWithRed(176 / 255.0, 176 / 255.0, 176 / 255.0, 1);
    for (const auto& label : {cell.cellTitleLabel, cell.cellSizeLabel, cell.cellTypeLabel})
        EXPECT_TRUE(sameColor(label->textColor(), grey)) << "the picker's grey, not the palette's";
    // Two functions share this name, one in vle and one global, and return different greys; an
    // unqualified call could pick up the wrong one.
    EXPECT_FALSE(sameColor(vle::halvornLightGrayColor(), ::halvornLightGrayColor()));
    // Compares the pointers and not the colour values, so both calls must return the same object.
    EXPECT_EQ(vle::halvornLightGrayColor(), vle::halvornLightGrayColor()) << "made once";
}
