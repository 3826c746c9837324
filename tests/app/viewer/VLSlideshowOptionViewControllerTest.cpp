// The slideshow options and the two pickers pushed from them: what each row
// reads, what a tap does, the one check mark, and the status-bar style.

#include "app/viewer/ViewerTestSupport.h"

#include "app/connection/VLPelloranConnectionManager.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLInterfaceTexts.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/phone/VLItemMusicBaseViewControlleriPhone.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/viewer/VLPhotoSlideshowUtilities.h"
#include "app/viewer/VLSlideshowOptionViewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Color.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TableViewCell.h"

namespace {

using viewertest::ViewerTest;

// Presents the slideshow options in a navigation controller and checks what the rows read and what
// taps on rows, switches and bar buttons do, on a tablet and on a phone. showOptions() builds the
// screen for the current device, so a test sets the device, the connection state and the stored
// choices before calling it. The choices travel through shared settings functions: the pickers and
// switches write them and the option rows read them again. TearDown closes the screen and sets the
// shared connection state back to 0.
class RecordingOptionsDelegate : public VLSlideshowOptionViewControllerDelegate {
public:
    void startSlideshow(VLSlideshowOptionViewController&) override { ++starts; }
    int starts = 0;
};

class VLSlideshowOptionViewControllerTest : public ViewerTest {
protected:
    void TearDown() override {
        // A test that has closed the screen itself resets nav, and the dismissal is then skipped.
        if (nav) {
            root->dismissViewControllerAnimated(false);
            pf::UITestDriver::runUntilIdle();
        }
        options.reset();
        nav.reset();
        // The connection manager is a shared instance that outlives the fixture, so a service
        // state set by one test would otherwise reach the next.
        VLPelloranConnectionManager::sharedInstance()->setServiceOK(0);
        ViewerTest::TearDown();
    }
    /// The options as the viewer presents them: environment 2 on the tablet, 0 on the phone.
    void showOptions(bool streaming = false) {
        options = VLViewControlleriPhone::create<VLSlideshowOptionViewController>();
        const bool pad = pf::Device::currentDevice()->userInterfaceIdiom() == pf::UserInterfaceIdiom::Pad;
        // Environment, casting state and delegate are all set before the screen is presented, so
        // its first layout already works with them.
        options->setDisplayEnvironment(pad ? 2 : 0);
        options->setIsStreamingOnChromecast(streaming);
        options->setDelegate(optionsDelegate);
        nav = std::make_shared<pf::NavigationController>(options);
        root->presentViewController(nav, false);
        pf::UITestDriver::runUntilIdle();
    }
    std::shared_ptr<pf::TableViewCell> row(long r) {
        // Layout runs first so that rows still waiting for a layout pass have their cells before
        // one is looked up.
        options->tableView()->layoutIfNeeded();
        return options->tableView()->cellForRowAtIndexPath(pf::IndexPath::indexPathForRow(r, 0));
    }
    std::string detail(long r) { return row(r)->detailTextLabel()->text(); }
    /// The rows of a picker that carry the check mark.
    static std::vector<long> checked(const VLSlideshowListScreen& picker) {
        std::vector<long> out;
        picker.tableView()->layoutIfNeeded();
        const long rows = picker.tableView()->numberOfRowsInSection(0);
        for (long r = 0; r < rows; ++r) {
            auto cell = picker.tableView()->cellForRowAtIndexPath(pf::IndexPath::indexPathForRow(r, 0));
            // A check mark is an image view in the accessory place, so rows with another
            // accessory, none, or no cell are passed over. The result lists row numbers in rising
            // order; comparing it with {1} proves both that row 1 is marked and that no other row
            // is.
            if (cell && std::dynamic_pointer_cast<pf::ImageView>(cell->accessoryView())) out.push_back(r);
        }
        return out;
    }
    std::shared_ptr<RecordingOptionsDelegate> optionsDelegate = std::make_shared<RecordingOptionsDelegate>();
    std::shared_ptr<VLSlideshowOptionViewController> options;
    std::shared_ptr<pf::NavigationController> nav;
};

TEST_F(VLSlideshowOptionViewControllerTest, OnATabletTheListHasNoCancelAndFillsThePopOverSize) {
    showOptions();
    EXPECT_EQ(options->navigationItem()->leftBarButtonItem(), nullptr);
    EXPECT_EQ(options->tableView()->frame(), pf::Rect(0, 0, 320, 410));
    EXPECT_EQ(options->preferredContentSize(), (pf::Size{320, 410}));
    EXPECT_EQ(options->title(), "Slideshow Options");
    EXPECT_EQ(options->tableView()->numberOfRowsInSection(0), 5);
    EXPECT_EQ(row(0)->frame().height(), 60);
    EXPECT_EQ(row(3)->accessoryView(), options->loopSwitch());
    EXPECT_EQ(row(4)->accessoryView(), options->shuffleSwitch());
    // The button is found by its title, so this also proves that the start button is on the screen
    // under that name.
    ASSERT_TRUE(pf::UITestDriver::tapButton("Start Slideshow"));
    EXPECT_EQ(optionsDelegate->starts, 1);
}

TEST_F(VLSlideshowOptionViewControllerTest, OnAPhoneCancelClosesAndTheStatusBarStyleComesBack) {
    pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Phone);
    auto app = pf::Application::sharedApplication();
    // The style starts as LightContent because the options screen switches to Default. With two
    // different values, both the change and the return to the earlier style can be seen.
    app->setStatusBarStyle(pf::StatusBarStyle::LightContent);
    showOptions();
    EXPECT_EQ(app->statusBarStyle(), pf::StatusBarStyle::Default);
    EXPECT_EQ(options->tableView()->frame(), options->view()->bounds());
    ASSERT_NE(options->navigationItem()->leftBarButtonItem(), nullptr);
    ASSERT_TRUE(pf::UITestDriver::tapBarItem("Cancel"));
    // The clock runs on for a second so that the closing is over before the presented controller
    // and the style are read.
    pf::UITestDriver::advance(1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(app->statusBarStyle(), pf::StatusBarStyle::LightContent);
    nav.reset();
}

TEST_F(VLSlideshowOptionViewControllerTest, WhileCastingMusicIsUnavailableAndTheFirstTimingIsSevenSeconds) {
    // The service is available here, so casting is the only thing left that can make the music row
    // unavailable.
    VLPelloranConnectionManager::sharedInstance()->setServiceOK(1);
    neighbours->cast = true;
    setTimingValueIndex(0);
    showOptions(true);
    EXPECT_EQ(detail(1), "7 seconds");
    EXPECT_EQ(detail(2), VLLocalizedString(kVLUnavailableDuringStreaming));
    EXPECT_TRUE(row(2)->textLabel()->textColor()->isEqual(*disabledTextColor()));
    EXPECT_TRUE(row(2)->detailTextLabel()->textColor()->isEqual(*disabledTextColor()));
    // The row accepts the tap, and the assertion requires that. It is the screen that must then
    // present nothing.
    ASSERT_TRUE(pf::UITestDriver::selectRow(options->tableView(), pf::IndexPath::indexPathForRow(2, 0)));
    pf::UITestDriver::advance(1);
    EXPECT_EQ(nav->presentedViewController(), nullptr);
}

TEST_F(VLSlideshowOptionViewControllerTest, WithoutAServiceMusicIsGreyAndATapDoesNothing) {
    struct Case {
        // Only the value 1 makes the music row usable. The case with 2 catches a test for "not
        // zero", which would wrongly enable the row.
        long serviceOK;
        bool opens;
    } cases[] = {{0, false}, {2, false}, {1, true}};
    for (const auto& c : cases) {
        VLPelloranConnectionManager::sharedInstance()->setServiceOK(c.serviceOK);
        showOptions();
        EXPECT_TRUE(row(2)->textLabel()->textColor()->isEqual(*(c.opens ? defaultTextColor() : disabledTextColor())))
            << c.serviceOK;
        ASSERT_TRUE(pf::UITestDriver::selectRow(options->tableView(), pf::IndexPath::indexPathForRow(2, 0)));
        pf::UITestDriver::advance(1);
        // The music picker arrives in a navigation controller of its own, presented over nav. The
        // transition and timing pickers are pushed onto nav instead and are found there as its top
        // controller.
        auto presented = std::dynamic_pointer_cast<pf::NavigationController>(nav->presentedViewController());
        EXPECT_EQ(presented != nullptr, c.opens) << c.serviceOK;
        if (presented) {
            auto songs = std::dynamic_pointer_cast<VLItemMusicBaseViewControlleriPhone>(presented->topViewController());
            ASSERT_NE(songs, nullptr);
            EXPECT_TRUE(songs->disableSearch);
            EXPECT_TRUE(songs->disableFileActions);
            // Music started from the picker closes it.
            pf::NotificationCenter::defaultCenter()->postNotificationName(kVLMusicContentWillBePlayed, nullptr, {});
            // The notification was posted by hand, without any music playing, so the closing
            // depends on the notice alone.
            pf::UITestDriver::advance(1);
            EXPECT_EQ(nav->presentedViewController(), nullptr);
        }
        // Each pass presents a new options screen from the same root, so the old one has to be
        // gone before the loop goes on.
        root->dismissViewControllerAnimated(false);
        pf::UITestDriver::runUntilIdle();
    }
}

TEST_F(VLSlideshowOptionViewControllerTest, ThePickersStoreTheChoiceWithOneCheckMark) {
    // The stored transition is Wipe, which is row 0 of the picker, so picking row 1 is a real
    // change and the mark has to move.
    setTransition(VLSlideshowTransitionWipe);
    setTimingValueIndex(0);
    showOptions();
    ASSERT_TRUE(pf::UITestDriver::selectRow(options->tableView(), pf::IndexPath::indexPathForRow(0, 0)));
    pf::UITestDriver::advance(1);
    auto transitions = std::dynamic_pointer_cast<VLTransitionSelectorViewController>(nav->topViewController());
    ASSERT_NE(transitions, nullptr);
    // The picker is given the environment of the options screen that pushed it, 2 on a tablet.
    EXPECT_EQ(transitions->displayEnvironment(), 2);
    EXPECT_EQ(checked(*transitions), std::vector<long>{0});
    ASSERT_TRUE(pf::UITestDriver::selectRow(transitions->tableView(), pf::IndexPath::indexPathForRow(1, 0)));
    // This is read before the clock moves on: the mark changes at the tap, while the picker is
    // still on the screen, and the return to the options comes afterwards.
    EXPECT_EQ(checked(*transitions), std::vector<long>{1});
    pf::UITestDriver::advance(1);
    EXPECT_EQ(selectedTransition(), VLSlideshowTransitionCube);
    EXPECT_EQ(nav->topViewController(), options);
    // The options row shows the new name after the return, so it reads the setting again and does
    // not keep the text from its first display.
    EXPECT_EQ(detail(0), nameOfTransition(VLSlideshowTransitionCube));

    int shuffleNotices = 0;
    // The observer is added after the transition was chosen, so the single notice counted below
    // comes from the timing choice.
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForName(
        kVLPhotoShuffleChangedNotification, nullptr, [&](const pf::Notification&) { ++shuffleNotices; });
    ASSERT_TRUE(pf::UITestDriver::selectRow(options->tableView(), pf::IndexPath::indexPathForRow(1, 0)));
    pf::UITestDriver::advance(1);
    auto timing = std::dynamic_pointer_cast<VLSlideshowTimerSelectorViewController>(nav->topViewController());
    ASSERT_NE(timing, nullptr);
    EXPECT_EQ(checked(*timing), std::vector<long>{0});
    // Row 4 is stored as index 4, and the options row then reads "30 seconds" for it.
    ASSERT_TRUE(pf::UITestDriver::selectRow(timing->tableView(), pf::IndexPath::indexPathForRow(4, 0)));
    EXPECT_EQ(checked(*timing), std::vector<long>{4});
    pf::UITestDriver::advance(1);
    EXPECT_EQ(selectedTimingValueIndex(), 4);
    EXPECT_EQ(shuffleNotices, 1);
    EXPECT_EQ(detail(1), "30 seconds");
}

TEST_F(VLSlideshowOptionViewControllerTest, TheSwitchesStoreLoopAndShuffle) {
    // Loop and shuffle start with opposite values and both are flipped later, so a mix-up between
    // the two switches would show at either check.
    setPhotoShouldLoop(true);
    setPhotoShouldShuffle(false);
    showOptions();
    EXPECT_TRUE(options->loopSwitch()->isOn());
    EXPECT_FALSE(options->shuffleSwitch()->isOn());
    options->loopSwitch()->setOn(false);
    // Setting the switch from code does not tell its targets, so the value-changed event is sent
    // by hand. The setting is stored in answer to that event.
    options->loopSwitch()->sendActionsForControlEvents(pf::kControlEventValueChanged);
    options->shuffleSwitch()->setOn(true);
    options->shuffleSwitch()->sendActionsForControlEvents(pf::kControlEventValueChanged);
    EXPECT_FALSE(photoShouldLoop());
    EXPECT_TRUE(photoShouldShuffle());
}

}  // namespace
