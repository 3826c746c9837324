// The phone's navigation containers and base screens: back-button titles,
// the blocking spinner and activity window (idempotent, the spinner's close
// button after 20 s), orientation answers on phone and tablet, the screen
// view sent at every appearance, queued alerts of a released screen, and the
// playing-item observation ending with the screen.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/core/VLAppDelegateProvider.h"
#include "app/foundation/VLAlertManager.h"
#include "app/phone/VLNavigationViewControlleriPhone.h"
#include "app/phone/VLTableViewControlleriPhone.h"
#include "app/phone/VLViewControlleriPhone.h"
#include "app/toolkit/VLControllerQueryServices.h"
#include "platform/system/Analytics.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"
#include "tests/app/core/ItemTestSupport.h"
#include "support/app/ServiceSeamDoubles.h"

namespace {

// Test screen whose title comes from a plain field, so a test can change it at will. Its observer
// override does not call the base class, so a change is only written down here.
class TitledScreen : public VLViewControlleriPhone {
public:
    std::string name;
    std::string title() const override { return name; }
    void observeValueForKeyPath(const std::string& keyPath, pf::Observable*, const pf::Dictionary&, void*) override {
        changes.push_back(keyPath);
    }
    // Key paths in order of arrival. One test compares the whole list, so a duplicate or
    // unexpected notification would fail it.
    std::vector<std::string> changes;
};

/// Builds its back button as its view loads.
class EagerScreen : public VLViewControlleriPhone {
public:
    // The base class loads first, then backButton() is called only for its side effect: the button
    // is created now, with whatever title the stack gives at this moment.
    void viewDidLoad() override {
        VLViewControlleriPhone::viewDidLoad();
        backButton();
    }
};

// Also an alert delegate, so that it can be handed to AlertView::create as the owner of a queued
// alert.
class NamedTable : public VLTableViewControlleriPhone, public pf::AlertViewDelegate {
public:
    using VLTableViewControlleriPhone::VLTableViewControlleriPhone;
    // The name feeds the title and tracked feeds the analytics name. The two are independent, and
    // the table() helper leaves tracked empty.
    std::string name, tracked;
    std::string title() const override { return name; }
    std::string trackedScreenName() const override { return tracked; }
};

/// Wants landscape: a container on a phone still prefers portrait.
class LandscapeScreen : public pf::ViewController {
public:
    unsigned long supportedInterfaceOrientations() const override { return pf::kInterfaceOrientationMaskLandscape; }
    pf::InterfaceOrientation preferredInterfaceOrientationForPresentation() const override {
        return pf::InterfaceOrientation::LandscapeLeft;
    }
    // The opposite of what the navigation container answers, which shows that the container does
    // not forward this call.
    bool shouldAutorotate() const override { return false; }
};

// Hands out one tracker that the test can read back afterwards. It takes effect only once
// installed through VLControllerQueryServicesProvider.
class TrackingQueries : public NullControllerQueryServices {
public:
    std::shared_ptr<pf::AnalyticsTracker> tracker = std::make_shared<pf::AnalyticsTracker>("UA-test");
    std::shared_ptr<pf::AnalyticsTracker> googleDataFormatTracker() const override { return tracker; }
};

class PhoneBaseScreensTest : public itemtest::ItemStoreTest {
protected:
    void SetUp() override {
        itemtest::ItemStoreTest::SetUp();
        pf::UITestDriver::reset();
    }
    // Undoes process-wide state before the base fixture goes: the query services, the shared alert
    // queue and the UI driver. The alert test ends with one alert still queued, which would
    // otherwise be counted by a later test.
    void TearDown() override {
        VLControllerQueryServicesProvider::setCurrent(nullptr);
        VLAlertManager::sharedManager()->discardAllAlerts();
        pf::UITestDriver::reset();
        itemtest::ItemStoreTest::TearDown();
    }
    // The name is set after creation, so code running during create() sees an empty title. The
    // navigation item is left without a title of its own.
    static std::shared_ptr<TitledScreen> titled(const std::string& name) {
        auto screen = VLViewControlleriPhone::create<TitledScreen>();
        screen->name = name;
        return screen;
    }
    static std::shared_ptr<NamedTable> table(const std::string& name) {
        auto screen = VLTableViewControlleriPhone::initWithStyle<NamedTable>(pf::TableViewStyle::Plain);
        screen->name = name;
        return screen;
    }
    // Called in the middle of a test, so that controllers built as on a phone are asked again
    // under the tablet idiom.
    static void onTablet() { pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Pad); }
};

// The title is looked up on the screen below: its back item first, then its title, then "Back".
// The stack grows from Music to Albums to the eager screen, and the checks follow that order.
TEST_F(PhoneBaseScreensTest, ItemScreensNameTheScreenBelowOnTheirBackButton) {
    auto alone = titled("Alone");
    EXPECT_EQ(alone->backButtonTitle(), "Back") << "no container";

    auto root = titled("Music");
    auto navigation = VLNavigationViewControlleriPhone::initWithRootViewController(root);
    EXPECT_EQ(root->backButtonTitle(), "Back") << "the root";

    // Built before it is pushed: the top screen lends its title.
    auto next = titled("Albums");
    navigation->pushViewController(next, false);
    EXPECT_EQ(next->backButtonTitle(), "Music");

    // One that builds its button as it loads, while being pushed.
    auto unpushed = VLViewControlleriPhone::create<EagerScreen>();
    // Asking for the title does not create the button, so "Back" is not yet fixed on it.
    EXPECT_EQ(unpushed->backButtonTitle(), "Back") << "no container yet";
    navigation->pushViewController(unpushed, false);
    // Makes sure the view is loaded, and the button therefore built, before its title is read. By
    // now Albums is the screen below.
    unpushed->loadViewIfNeeded();
    EXPECT_EQ(unpushed->backButton()->currentTitle(), "Albums");
    EXPECT_EQ(unpushed->backButtonTitle(), "Albums");
    EXPECT_EQ(unpushed->backButton()->frame(), pf::Rect(0, 0, 90, 30));
    // The bar item wraps the same button instance, so backButton() must return one kept object and
    // not a new one per call.
    EXPECT_EQ(unpushed->backButtonItem()->customView(), unpushed->backButton());

    // The back item's title first; nothing at all gives "Back".
    next->navigationItem()->setBackBarButtonItem(
        std::make_shared<pf::BarButtonItem>("Up", pf::BarButtonItemStyle::Plain, nullptr));
    EXPECT_EQ(unpushed->backButtonTitle(), "Up");
    EXPECT_EQ(unpushed->backButton()->currentTitle(), "Albums") << "fixed when first built";
    auto untitled = pf::ViewController::create();
    auto after = titled("After");
    auto plain = VLNavigationViewControlleriPhone::initWithRootViewController(untitled);
    plain->pushViewController(after, false);
    EXPECT_EQ(after->backButtonTitle(), "Back");

    // The back button goes back.
    pf::UITestDriver::showRoot(navigation);
    pf::UITestDriver::advance(1);
    // A null sender is accepted. Time is advanced before and after, so that showing the stack and
    // the pop can finish before the top screen is checked.
    unpushed->backButtonClicked(nullptr);
    pf::UITestDriver::advance(1);
    EXPECT_EQ(navigation->topViewController(), next);
}

// Unlike the item screens, a table screen answers with an empty string when it is the root or has
// no container. "Back" appears only when there is a screen below that has no name to lend.
TEST_F(PhoneBaseScreensTest, TableScreensLendTheirItemTitleOrTheirTitle) {
    auto first = table("Settings");
    auto navigation = VLNavigationViewControlleriPhone::initWithRootViewController(first);
    EXPECT_EQ(first->backButtonTitle(), "") << "the first gets none";
    auto second = table("Language");
    navigation->pushViewController(second, false);
    EXPECT_EQ(second->backButtonTitle(), "Settings") << "a title, and an empty item title";
    // The item title wins over the screen's own title. The same second screen then gives a new
    // answer, so the title is worked out at each call.
    first->navigationItem()->setTitle("Preferences");
    EXPECT_EQ(second->backButtonTitle(), "Preferences");
    auto third = table("Other");
    auto nameless = table("");
    auto stack = VLNavigationViewControlleriPhone::initWithRootViewController(nameless);
    stack->pushViewController(third, false);
    EXPECT_EQ(third->backButtonTitle(), "Back");
    EXPECT_EQ(third->backButton()->frame(), pf::Rect(0, 0, 110, 30));
    EXPECT_EQ(table("Loose")->backButtonTitle(), "");
}

TEST_F(PhoneBaseScreensTest, BlockingAndEnablingDoNotNest) {
    auto screen = titled("Videos");
    auto navigation = VLNavigationViewControlleriPhone::initWithRootViewController(screen);
    pf::UITestDriver::showRoot(navigation);
    screen->enableUserInteractionByShowingActivity();  // not blocked: nothing
    EXPECT_FALSE(screen->spinnerActivityView());

    screen->blockUserInteractionByShowingActivity();
    // Held here so that the same spinner can still be compared and inspected after the screen has
    // let go of it.
    auto spinner = screen->spinnerActivityView();
    ASSERT_TRUE(spinner);
    // The spinner goes into the container's view, not into the screen's own.
    EXPECT_EQ(spinner->superview(), navigation->view());
    screen->blockUserInteractionByShowingActivity();
    EXPECT_EQ(screen->spinnerActivityView(), spinner) << "no second spinner";
    // Counting the subviews catches a second spinner that was added without being stored in the
    // screen, which the pointer comparison alone would miss.
    long spinners = 0;
    for (const auto& view : navigation->view()->subviews())
        if (std::dynamic_pointer_cast<VLActivityView>(view)) ++spinners;
    EXPECT_EQ(spinners, 1);

    // One call undoes the two blocking calls above: there is no counter to balance. A further call
    // does nothing.
    screen->enableUserInteractionByShowingActivity();
    EXPECT_FALSE(screen->spinnerActivityView());
    EXPECT_EQ(spinner->superview(), nullptr);
    screen->enableUserInteractionByShowingActivity();

    // The table screens' activity window.
    auto list = table("Devices");
    // No container is needed here, since a table screen blocks with a key window of its own.
    // Enabling must hide that window as well as drop the pointer, and the local reference lets
    // both be checked.
    list->blockUserInteractionByShowingActivity();
    auto activity = list->activityWindow();
    ASSERT_TRUE(activity);
    EXPECT_TRUE(activity->isKeyWindow());
    list->blockUserInteractionByShowingActivity();
    EXPECT_EQ(list->activityWindow(), activity);
    list->enableUserInteractionByShowingActivity();
    EXPECT_FALSE(list->activityWindow());
    EXPECT_TRUE(activity->isHidden());
    list->enableUserInteractionByShowingActivity();
}

TEST_F(PhoneBaseScreensTest, TheSpinnerOffersItsCloseButtonAfterTwentySeconds) {
    auto screen = titled("Documents");
    auto navigation = VLNavigationViewControlleriPhone::initWithRootViewController(screen);
    pf::UITestDriver::showRoot(navigation);
    screen->blockUserInteractionByShowingActivity();
    auto spinner = screen->spinnerActivityView();
    ASSERT_TRUE(spinner);
    // The button exists from the start; only its presence on screen depends on the delay. The two
    // advances bracket the limit: 19.5 s is too early, 20.5 s is late enough.
    const auto& close = spinner->closeSpinnerViewButton();
    ASSERT_TRUE(close);
    pf::UITestDriver::advance(19.5);
    EXPECT_FALSE(pf::UITestDriver::isOnScreen(close));
    pf::UITestDriver::advance(1);
    ASSERT_TRUE(pf::UITestDriver::isOnScreen(close));
    ASSERT_TRUE(pf::UITestDriver::tap(close));
    EXPECT_EQ(spinner->superview(), nullptr);

    // Closed by the user: blocking shows nothing until interaction is enabled again.
    screen->blockUserInteractionByShowingActivity();
    // The tap takes the spinner out of the view but leaves the screen's pointer set. Blocking
    // looks at that pointer, so it still counts as blocked and adds nothing.
    EXPECT_EQ(screen->spinnerActivityView(), spinner);
    EXPECT_EQ(spinner->superview(), nullptr);
    screen->enableUserInteractionByShowingActivity();
    screen->blockUserInteractionByShowingActivity();
    ASSERT_TRUE(screen->spinnerActivityView());
    // The old spinner is still held by the test, so a new one cannot reuse its address and the
    // comparison is reliable.
    EXPECT_NE(screen->spinnerActivityView(), spinner);
    EXPECT_EQ(screen->spinnerActivityView()->superview(), navigation->view());
}

TEST_F(PhoneBaseScreensTest, OrientationAnswersOnPhoneAndTablet) {
    auto list = table("Devices");
    EXPECT_EQ(list->supportedInterfaceOrientations(),
              static_cast<unsigned long>(pf::kInterfaceOrientationMaskPortrait));
    // The raw value is pinned beside the named constant: portrait is the single bit 2. The tablet
    // answer further down is 24, the two landscape bits 8 + 16.
    EXPECT_EQ(list->supportedInterfaceOrientations(), 2u);
    EXPECT_FALSE(list->shouldAutorotate());
    EXPECT_TRUE(list->shouldAutorotateToInterfaceOrientation(pf::InterfaceOrientation::Portrait));
    EXPECT_FALSE(list->shouldAutorotateToInterfaceOrientation(pf::InterfaceOrientation::PortraitUpsideDown));
    EXPECT_FALSE(list->shouldAutorotateToInterfaceOrientation(pf::InterfaceOrientation::LandscapeLeft));

    auto wide = std::make_shared<LandscapeScreen>();
    auto navigation = VLNavigationViewControlleriPhone::initWithRootViewController(wide);
    EXPECT_TRUE(navigation->shouldAutorotate());
    // The mask comes from the top screen, but the preferred orientation does not: on a phone the
    // container answers portrait even though this screen asks for landscape left.
    EXPECT_EQ(navigation->supportedInterfaceOrientations(),
              static_cast<unsigned long>(pf::kInterfaceOrientationMaskLandscape));
    EXPECT_EQ(navigation->preferredInterfaceOrientationForPresentation(), pf::InterfaceOrientation::Portrait);
    EXPECT_FALSE(navigation->disablesAutomaticKeyboardDismissal());
    navigation->loadViewIfNeeded();
    EXPECT_EQ(navigation->edgesForExtendedLayout(), static_cast<unsigned long>(pf::kRectEdgeNone));

    // The same landscape screen as root, yet this container ignores it and answers portrait to
    // both questions.
    auto portrait = std::make_shared<VLPortraitNavigationController>(wide);
    EXPECT_EQ(portrait->supportedInterfaceOrientations(), 2u);
    EXPECT_EQ(portrait->preferredInterfaceOrientationForPresentation(), pf::InterfaceOrientation::Portrait);

    auto tabs = std::make_shared<VLTabBarControlleriPhone>();
    tabs->setViewControllers({list, std::make_shared<LandscapeScreen>()});
    // The tab bar answers for the selected tab. Here that is the landscape screen; index 0, the
    // table screen, is selected at the end.
    tabs->setSelectedIndex(1);
    EXPECT_FALSE(tabs->shouldAutorotate());
    EXPECT_EQ(tabs->supportedInterfaceOrientations(),
              static_cast<unsigned long>(pf::kInterfaceOrientationMaskLandscape));

    // Nothing is rebuilt after the switch, so the answers must depend on the idiom at the time of
    // the call, not at construction.
    onTablet();
    EXPECT_EQ(list->supportedInterfaceOrientations(), 24u);
    EXPECT_TRUE(list->shouldAutorotate());
    EXPECT_FALSE(list->shouldAutorotateToInterfaceOrientation(pf::InterfaceOrientation::Portrait));
    EXPECT_FALSE(list->shouldAutorotateToInterfaceOrientation(pf::InterfaceOrientation::PortraitUpsideDown));
    EXPECT_TRUE(list->shouldAutorotateToInterfaceOrientation(pf::InterfaceOrientation::LandscapeRight));
    EXPECT_EQ(navigation->preferredInterfaceOrientationForPresentation(), pf::InterfaceOrientation::LandscapeLeft)
        << "the top screen's on a tablet";
    tabs->setSelectedIndex(0);
    EXPECT_TRUE(tabs->shouldAutorotate());
    EXPECT_EQ(tabs->supportedInterfaceOrientations(), 24u);
}

// Three appearances are expected: the first showing, the pushed screen, and the first screen again
// after the pop. The clock is advanced after each step so that each appearance takes place.
TEST_F(PhoneBaseScreensTest, EveryAppearanceSendsThePopoverScreenView) {
    auto queries = std::make_shared<TrackingQueries>();
    VLControllerQueryServicesProvider::setCurrent(queries);
    auto devices = table("Devices");
    devices->tracked = "Device List";
    EXPECT_EQ(devices->googleAnalyticsScreenName(), "Popover Device List");
    auto navigation = VLNavigationViewControlleriPhone::initWithRootViewController(devices);
    pf::UITestDriver::showRoot(navigation);
    pf::UITestDriver::advance(1);
    navigation->pushViewController(table("Details"), false);
    pf::UITestDriver::advance(1);
    navigation->popViewControllerAnimated(false);
    pf::UITestDriver::advance(1);
    std::vector<std::string> names;
    for (const auto& hit : queries->tracker->sentHits()) {
        EXPECT_EQ(hit.type, pf::AnalyticsHit::Type::ScreenView);
        // A hit without a screen name becomes "?", which fails the comparison below instead of
        // throwing.
        names.push_back(hit.field(pf::kAnalyticsScreenName).value_or("?"));
    }
    // The middle screen has no tracked name, so only the prefix with its trailing space is sent.
    // Its title "Details" is not used.
    EXPECT_EQ((std::vector<std::string>{"Popover Device List", "Popover ", "Popover Device List"}), names);
    EXPECT_EQ(table("x")->googleAnalyticsScreenName(), "Popover ");
}

TEST_F(PhoneBaseScreensTest, AReleasedTableScreensQueuedAlertsAreDiscarded) {
    auto manager = VLAlertManager::sharedManager();
    auto screen = table("Network");
    auto other = table("Other");
    auto mine = pf::AlertView::create("Mine", "", screen, "OK", {});
    auto theirs = pf::AlertView::create("Theirs", "", other, "OK", {});
    manager->addAlertToQueue(mine);
    manager->addAlertToQueue(theirs);
    ASSERT_EQ(manager->alertQueue().size(), 2u);
    // Once the table exists, a strong reference from it back to the screen would keep the screen
    // alive after the reset, and both alerts would stay queued.
    screen->tableView();  // with its view loaded
    // Drops the test's own hold on the alert first, so that the screen's release is tested with
    // only the queue's hold left from this test.
    mine.reset();
    screen.reset();
    ASSERT_EQ(manager->alertQueue().size(), 1u);
    EXPECT_EQ(manager->alertQueue().front(), std::static_pointer_cast<pf::QueuedAlert>(theirs));
}

// The base class's default answers: no sections and no rows, yet a direct request for a cell or a
// header still returns a usable object and not null.
TEST_F(PhoneBaseScreensTest, TheTableScreensViewIsItsTable) {
    auto screen = table("Plain");
    auto tableView = screen->tableView();
    ASSERT_TRUE(tableView);
    EXPECT_EQ(screen->view(), tableView);
    EXPECT_EQ(screen->numberOfSectionsInTableView(tableView), 0);
    EXPECT_EQ(screen->numberOfRowsInSection(tableView, 0), 0);
    auto cell = screen->cellForRowAtIndexPath(tableView, pf::IndexPath{0, 0});
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->reuseIdentifier(), "Cell");
    auto header = std::dynamic_pointer_cast<VLGenericHeader>(screen->viewForHeaderInSection(tableView, 0));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->textLabel()->text(), "");
    EXPECT_EQ(screen->displayEnvironment(), 0);
}

TEST_F(PhoneBaseScreensTest, ThePlayingItemIsObservedUntilTheScreenGoes) {
    // Counted relative to the start, since the fixture's delegate may already have observers. The
    // count must return to exactly this value once the screen is gone.
    auto before = delegate_->observationCount();
    auto screen = titled("Now");
    EXPECT_GT(delegate_->observationCount(), before);
    EXPECT_EQ(screen->displayEnvironment(), 0);
    delegate_->setMediaItem(pf::Dictionary{{"title", pf::Value("Song")}});
    EXPECT_EQ((std::vector<std::string>{"mediaItem"}), screen->changes);
    screen.reset();
    EXPECT_EQ(delegate_->observationCount(), before);
    // A registration left behind would be notified here, after its screen was destroyed.
    delegate_->setMediaItem(std::nullopt);  // nobody left to hear it

    // The help page is a plain instance.
    auto help = VLViewControlleriPhone::create();
    EXPECT_EQ(help->title(), "");
    help->loadViewIfNeeded();
    EXPECT_EQ(help->edgesForExtendedLayout(), static_cast<unsigned long>(pf::kRectEdgeNone));
}

}  // namespace
