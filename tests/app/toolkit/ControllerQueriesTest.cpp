// Controller queries on real navigation, tab and presented controllers of
// the UI kit; the moments dismissal per idiom; the getting-started lessons;
// the screen-view analytics event.

#include "app/toolkit/UIViewController_Additions.h"

#include <gtest/gtest.h>

#include <mutex>

#include "app/foundation/VLConnectionServices.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/toolkit/VLControllerQueryServices.h"
#include "app/webservice/VLWebServiceServices.h"
#include "platform/system/Analytics.h"
#include "platform/system/SystemLog.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/View.h"
#include "support/TestSupport.h"
#include "support/app/ServiceSeamDoubles.h"

namespace {

using pf::NavigationController;
using pf::UITestDriver;
using pf::ViewController;

// Puts the title on the navigation item, which is where the tests expect previousScreenTitle to
// find it.
std::shared_ptr<ViewController> titled(const std::string& title) {
    auto vc = ViewController::create();
    vc->navigationItem()->setTitle(title);
    return vc;
}

// Stand-ins of the moments, search and lesson screens, known by class.
class MomentsNavigation : public NavigationController {
public:
    using NavigationController::NavigationController;
};
// Adds no behaviour; RecordingServices recognises it by its dynamic type, as it does the other
// moments classes.
class MomentsScreen : public ViewController {};
class Slideshow : public ViewController {};
class NotRotatingNavigation : public NavigationController {
public:
    using NavigationController::NavigationController;
};
// A target for the class searches that none of the moments queries recognises.
class Player : public ViewController {};

// Is both a view controller and a lesson, so it can be shown like any screen and still answer with
// its type. It keeps what it was given for the tests to compare.
class Lesson : public ViewController, public VLGettingStartedLessonsViewControllerProtocol {
public:
    Lesson(long type, pf::Rect cutOut) : type(type), cutOut(cutOut) {}
    long representedNotificationType() const override { return type; }
    void setLessonDelegate(const std::shared_ptr<ViewController>& d) override { delegate = d; }
    long type;
    pf::Rect cutOut;
    // Weak, so a lesson does not keep the root controller alive. lock() gives null once the
    // delegate has been cleared.
    std::weak_ptr<ViewController> delegate;
};

// Answers the code under test with fixed values and writes the commands it receives into calls.
// Whatever is not overridden here falls back to the null services.
class RecordingServices : public NullControllerQueryServices {
public:
    // The controller the application is taken to be showing. It stays null until showStack sets
    // it.
    Controller root;
    // Tests compare the whole list, so the order and the exact wording of the entries both count.
    std::vector<std::string> calls;
    // Replaced by each lesson that is made; a test that opens two must take the first before
    // asking for the second.
    std::shared_ptr<Lesson> lastLesson;
    // One tracker for the life of the fixture, so hits sent by the code under test can be read
    // back afterwards.
    std::shared_ptr<pf::AnalyticsTracker> tracker = std::make_shared<pf::AnalyticsTracker>("UA-test");

    Controller currentViewController() const override { return root; }
    long activeControllerType() const override { return 1; }
    void setFirstRunDoneForGettingStartedView(bool done) override {
        calls.push_back(std::string("firstRunDone ") + (done ? "YES" : "NO"));
    }
    // The added prefix lets a test see that the logged text went through this method: "Photo"
    // becomes "screen Photo".
    std::string googleAnalyticsDescriptionForScreen(const std::string& name) const override { return "screen " + name; }
    std::shared_ptr<pf::AnalyticsTracker> googleDataFormatTracker() const override { return tracker; }
    // Reappears in the first custom dimension as "Device Name: Wireless Pro"; the revision below
    // does the same in the second.
    std::string connectedZRVModelName() const override { return "Wireless Pro"; }
    std::string revisionVersionWithPicVersion() const override { return "2.4.1"; }
    Controller makePlayAVideoLessonViewController(const pf::Rect& cutOut) override {
        // Stores the lesson and returns it in one step. Type 9 is what later shows up in
        // "completed 9 YES".
        return lastLesson = std::make_shared<Lesson>(9, cutOut);
    }
    Controller makeOpenNotificationsLessonViewController(const pf::Rect& cutOut) override {
        // Type 10 tells this lesson from the play lesson in the recorded calls.
        return lastLesson = std::make_shared<Lesson>(10, cutOut);
    }
    void setPlayAVideoLessonViewController(const Controller&) override { calls.push_back("keep play lesson"); }
    void setNotificationsLessonViewController(const Controller&) override {
        calls.push_back("keep notifications lesson");
    }
    void markNotificationAsCompleted(long type, bool done) override {
        calls.push_back("completed " + std::to_string(type) + (done ? " YES" : " NO"));
    }
    void markNotificationAsCompleteForIdentifier(long type) override {
        calls.push_back("complete for identifier " + std::to_string(type));
    }
    bool isMomentsNavigationController(const ViewController& vc) const override {
        // The pointer form of dynamic_cast gives null on a mismatch, which reads as false; a
        // subclass would match too.
        return dynamic_cast<const MomentsNavigation*>(&vc);
    }
    bool isNotRotatingNavigationController(const ViewController& vc) const override {
        return dynamic_cast<const NotRotatingNavigation*>(&vc);
    }
    bool isMomentSlideshowController(const ViewController& vc) const override {
        return dynamic_cast<const Slideshow*>(&vc);
    }
    bool isMomentsViewController(const ViewController& vc) const override {
        return dynamic_cast<const MomentsScreen*>(&vc);
    }
};

class Service : public VLWebServiceConnection {
public:
    // Starts at 1, which lets the play lesson open. A test sets 0 to have it refused.
    long ok = 1;
    long serviceOK() const override { return ok; }
};

// Only the selected agent can be varied; the other queries give fixed empty, zero or false
// answers.
class Agent : public VLConnectionServices {
public:
    // Empty by default, meaning no hosted agent is selected. Closing a lesson depends on this.
    std::optional<VLHostedAgent> agent;
    std::optional<std::string> pelloranIPAddress() const override { return std::nullopt; }
    std::optional<VLCurrentDevice> currentDevice() const override { return std::nullopt; }
    std::optional<std::string> UID() const override { return std::nullopt; }
    long connectedZRVType() const override { return 0; }
    std::optional<std::string> pelloranRevision() const override { return std::nullopt; }
    std::optional<std::string> hostname() const override { return std::nullopt; }
    std::optional<VLHostedAgent> selectedAgent() const override { return agent; }
    bool isGetCloudRootFoldersSupported() const override { return false; }
};

// Installs the three doubles through their providers, which is how free functions such as
// dismissMomentsModals reach them without being handed any. The providers are shared by the
// process, so SetUp and TearDown have to stay paired.
class ControllerQueriesTest : public pftest::HomeTest {
protected:
    void SetUp() override {
        UITestDriver::reset();
        pf::Analytics::reset();
        services = std::make_shared<RecordingServices>();
        service = std::make_shared<Service>();
        agent = std::make_shared<Agent>();
        VLControllerQueryServicesProvider::setCurrent(services);
        VLWebServiceConnectionProvider::setCurrent(service);
        VLConnectionServicesProvider::setCurrent(agent);
    }
    void TearDown() override {
        UITestDriver::reset();
        // Undoes the tablet or phone idiom that the moments tests set on the shared device.
        pf::Device::resetCurrentDevice();
        pf::Analytics::reset();
        // Clears the providers so that a later test cannot reach the doubles of this fixture.
        VLControllerQueryServicesProvider::setCurrent(nullptr);
        VLWebServiceConnectionProvider::setCurrent(nullptr);
        VLConnectionServicesProvider::setCurrent(nullptr);
    }
    /// A tab bar root whose first tab is a navigation stack of the screens.
    std::shared_ptr<NavigationController> showStack(std::vector<std::shared_ptr<ViewController>> screens) {
        // The first screen becomes the root and the rest are pushed in order, so the last is on
        // top. The list must not be empty, because front() needs an element.
        auto navigation = NavigationController::create(screens.front());
        for (std::size_t i = 1; i < screens.size(); ++i) navigation->pushViewController(screens[i], false);
        auto tabs = pf::TabBarController::create();
        tabs->setViewControllers({navigation, titled("Settings")});
        UITestDriver::showRoot(tabs);
        UITestDriver::runUntilIdle();
        // Keeps the services' answer in step with what the driver shows; the searches and lessons
        // start from this value.
        services->root = tabs;
        return navigation;
    }

    std::shared_ptr<RecordingServices> services;
    std::shared_ptr<Service> service;
    std::shared_ptr<Agent> agent;
};

TEST_F(ControllerQueriesTest, NavigationStackAnswers) {
    auto first = titled("Videos");
    auto second = titled("Harbour");
    auto navigation = showStack({first, second});
    auto outside = titled("Outside");
    auto single = titled("Single");
    // Holding the navigation in a variable keeps it alive through the checks on its single screen.
    auto alone = NavigationController::create(single);

    EXPECT_EQ(previousScreenTitle(second), "Videos");
    // A screen with nothing beneath it gives no value rather than an empty title. The same goes
    // for one outside any navigation and for the root of a one-screen stack.
    EXPECT_EQ(previousScreenTitle(first), std::nullopt);
    EXPECT_EQ(previousScreenTitle(outside), std::nullopt);
    EXPECT_EQ(previousScreenTitle(single), std::nullopt);
    EXPECT_TRUE(firstInNavigation(first));
    EXPECT_FALSE(firstInNavigation(second));
    // A controller without a navigation counts as first, and below also as first and only.
    EXPECT_TRUE(firstInNavigation(outside));
    // Being at the bottom is not enough: with the second screen above it, the first one is not the
    // only item.
    EXPECT_FALSE(isFirstAndOnlyItemInNavigation(first));
    EXPECT_FALSE(isFirstAndOnlyItemInNavigation(second));
    EXPECT_TRUE(isFirstAndOnlyItemInNavigation(outside));
    EXPECT_TRUE(isFirstAndOnlyItemInNavigation(single));

    returnToPreviousScreen(second);
    UITestDriver::runUntilIdle();
    EXPECT_EQ(navigation->viewControllers(), (std::vector<std::shared_ptr<ViewController>>{first}));
    // The same question was answered false before the pop, so the answer must come from the
    // current stack.
    EXPECT_TRUE(isFirstAndOnlyItemInNavigation(first));
}

TEST_F(ControllerQueriesTest, DisplayedControllersAreFoundThroughStacksAndPresentations) {
    auto list = titled("List");
    showStack({list});
    auto player = std::make_shared<Player>();
    auto presentedStack = NavigationController::create(player);
    list->presentViewController(presentedStack, false);
    UITestDriver::runUntilIdle();
    // Presenting from a screen inside a tab surfaces on the tab root. The searches from the root
    // below depend on it.
    ASSERT_EQ(services->root->presentedViewController(), presentedStack);

    auto isPlayer = controllerClass<Player>();
    // The same player must be found from the root, from the navigation that holds it and from the
    // player itself, so the starting controller is part of the search.
    EXPECT_EQ(selfDisplayedVCOfClass(services->root, isPlayer), player);
    EXPECT_EQ(selfDisplayedVCOfClass(presentedStack, isPlayer), player);
    EXPECT_EQ(selfDisplayedVCOfClass(player, isPlayer), player);
    // Over the player, a second presentation.
    auto slides = std::make_shared<Slideshow>();
    // Adds a further level, so the search from the root has to go on past the first presentation.
    player->presentViewController(slides, false);
    UITestDriver::runUntilIdle();
    EXPECT_EQ(selfDisplayedVCOfClass(services->root, controllerClass<Slideshow>()), slides);

    auto elsewhere = titled("Elsewhere");
    // A controller that is not on screen sees nothing of the player. The application-wide search
    // on the next line starts from the current root, so the controller it is called with does not
    // limit it.
    EXPECT_EQ(selfDisplayedVCOfClass(elsewhere, isPlayer), nullptr);
    EXPECT_EQ(appCurrentlyDisplayedViewControllerOfClass(elsewhere, isPlayer), player);
    EXPECT_EQ(appCurrentlyDisplayedViewControllerOfClass(elsewhere, controllerClass<MomentsScreen>()), nullptr);
    // The root itself can be the match, not just something shown inside or over it.
    EXPECT_EQ(appCurrentlyDisplayedViewControllerOfClass(elsewhere, controllerClass<pf::TabBarController>()),
              services->root);
}

class MomentsDismissalTest : public ControllerQueriesTest {
protected:
    // The browse list presents the moments container; its moments screen
    // presents `over`.
    void showMoments(const std::shared_ptr<ViewController>& over) {
        browse = titled("Browse");
        showStack({browse});
        moments = std::make_shared<MomentsScreen>();
        // The moments screen is the container's root, so whatever is later presented from it lies
        // above the container.
        auto container = std::make_shared<MomentsNavigation>(moments);
        browse->presentViewController(container, false);
        // Lets the container settle before anything is presented from the screen inside it.
        UITestDriver::runUntilIdle();
        // Null leaves the moments screen with nothing over it, the case in which there is nothing
        // to dismiss.
        if (over) {
            moments->presentViewController(over, false);
            UITestDriver::runUntilIdle();
        }
    }
    std::shared_ptr<ViewController> browse;
    std::shared_ptr<MomentsScreen> moments;
};

TEST_F(MomentsDismissalTest, OnATabletTheSlideshowStays) {
    pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Pad);
    auto slides = std::make_shared<Slideshow>();
    showMoments(slides);
    EXPECT_TRUE(isPresentedByMomentsNavigationController(browse));
    // The answer is true although the slideshow remains, so true does not tell a caller that
    // something was closed.
    EXPECT_TRUE(dismissMomentsModals(browse));
    UITestDriver::runUntilIdle();
    EXPECT_EQ(moments->presentedViewController(), slides);
}

TEST_F(MomentsDismissalTest, OnATabletAnotherPresentationIsClosed) {
    pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Pad);
    // A plain titled controller is not a Slideshow, and on a tablet that is what makes the
    // difference: this one goes.
    showMoments(titled("Share"));
    EXPECT_TRUE(dismissMomentsModals(browse));
    UITestDriver::runUntilIdle();
    EXPECT_EQ(moments->presentedViewController(), nullptr);
}

// With the same arrangement as the first tablet test, the idiom alone changes the outcome.
TEST_F(MomentsDismissalTest, OnAPhoneTheSlideshowIsClosed) {
    pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Phone);
    showMoments(std::make_shared<Slideshow>());
    EXPECT_TRUE(dismissMomentsModals(browse));
    UITestDriver::runUntilIdle();
    EXPECT_EQ(moments->presentedViewController(), nullptr);
}

TEST_F(MomentsDismissalTest, NothingOverTheMomentsOrNoMomentsAnswersNo) {
    showMoments(nullptr);
    EXPECT_FALSE(dismissMomentsModals(browse));
    // Never shown and never presenting, so both queries must cope with a controller that has no
    // moments above it.
    auto plain = titled("Plain");
    EXPECT_FALSE(isPresentedByMomentsNavigationController(plain));
    EXPECT_FALSE(dismissMomentsModals(plain));
}

TEST_F(ControllerQueriesTest, ThePlayAVideoLessonIsMarkedOnceWhenShown) {
    auto list = titled("List");
    showStack({list});
    // The refusal must come before any work: no lesson is made and no call is recorded.
    service->ok = 0;
    EXPECT_FALSE(presentPlayAVideoControllerWithFrameOfCutOut(list, pf::Rect(10, 20, 30, 40)));
    EXPECT_TRUE(services->calls.empty());
    EXPECT_FALSE(services->lastLesson);

    service->ok = 1;
    ASSERT_TRUE(presentPlayAVideoControllerWithFrameOfCutOut(list, pf::Rect(10, 20, 30, 40)));
    auto lesson = services->lastLesson;
    ASSERT_TRUE(lesson);
    EXPECT_EQ(lesson->cutOut, pf::Rect(10, 20, 30, 40));
    // The lesson is laid over the whole root as a subview with the same frame.
    EXPECT_EQ(lesson->view()->superview(), services->root->view());
    EXPECT_EQ(lesson->view()->frame(), services->root->view()->frame());
    // The delegate is the root controller, not the list from which the lesson was requested.
    EXPECT_EQ(lesson->delegate.lock(), services->root);
    // The lesson is handed over for keeping first and then marked as completed, once.
    EXPECT_EQ(services->calls, (std::vector<std::string>{"keep play lesson", "completed 9 YES"}));

    // No agent is selected here, so closing adds no record. It still has to take the view out and
    // clear the delegate.
    dismissGettingStartedLessonsController(services->root, lesson);
    EXPECT_EQ(services->calls.size(), 2u) << "closing marks nothing more";
    EXPECT_EQ(lesson->view()->superview(), nullptr);
    EXPECT_EQ(lesson->delegate.lock(), nullptr);
}

TEST_F(ControllerQueriesTest, ClosingALessonWithAHostedAgentRecordsTheFirstRun) {
    auto list = titled("List");
    showStack({list});
    // This is what differs from the test above: with a selected agent, closing lessons leaves
    // records.
    agent->agent = VLHostedAgent{"agent-1", "https://127.0.0.1/"};
    ASSERT_TRUE(presentPlayAVideoControllerWithFrameOfCutOut(list, pf::Rect()));
    // Taken now because opening the next lesson replaces lastLesson.
    auto play = services->lastLesson;
    ASSERT_TRUE(presentOpenNotificationsControllerWithFrameOfCutOut(list, pf::Rect()));
    auto notifications = services->lastLesson;
    // Drops the entries made while opening, so that the final comparison covers the closings
    // alone.
    services->calls.clear();
    dismissGettingStartedLessonsController(list, notifications);
    dismissGettingStartedLessonsController(list, play);
    // A controller that is not a lesson, and null on the next line, must be accepted. The four
    // closings together leave exactly two records, in the order compared below.
    dismissGettingStartedLessonsController(list, titled("Not a lesson"));
    dismissGettingStartedLessonsController(list, nullptr);
    EXPECT_EQ(services->calls, (std::vector<std::string>{"complete for identifier 10", "firstRunDone YES"}));
}

class ScreenAnalyticsTest : public ControllerQueriesTest {
protected:
    void SetUp() override {
        ControllerQueriesTest::SetUp();
        // The sink captures this fixture, so it must not outlive it. The text is copied because a
        // string_view does not own its characters.
        pf::SystemLog::setSink([this](std::string_view line) {
            std::lock_guard lock(mutex);
            lines.emplace_back(line);
        });
    }
    void TearDown() override {
        // Removed before the base class is torn down, so that no later log line reaches a fixture
        // on its way out.
        pf::SystemLog::setSink({});
        ControllerQueriesTest::TearDown();
    }
    // Looks for a part of a line, under the same lock as the sink, since the list could be growing
    // meanwhile.
    bool logged(const std::string& text) {
        std::lock_guard lock(mutex);
        for (auto& l : lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    std::mutex mutex;
    std::vector<std::string> lines;
};

TEST_F(ScreenAnalyticsTest, AScreenViewCarriesTheThreeDimensions) {
    auto screen = titled("Photos");
    // Content type 3 with active type 1 is reported as "Photo". The controller's own title is
    // "Photos", so the name does not come from there.
    sendGoogleAnalitycsInfoForContentTypeAndActiveControllerType(screen, 3, 1);
    auto hits = services->tracker->sentHits();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].type, pf::AnalyticsHit::Type::ScreenView);
    EXPECT_EQ(hits[0].field(pf::kAnalyticsScreenName), "Photo");
    EXPECT_EQ(hits[0].field(pf::analyticsCustomDimensionField(1)), "Device Name: Wireless Pro");
    EXPECT_EQ(hits[0].field(pf::analyticsCustomDimensionField(2)), "FW Version: 2.4.1");
    // Built from the current language instead of a fixed text, so the check holds whichever
    // language is active.
    EXPECT_EQ(hits[0].field(pf::analyticsCustomDimensionField(3)),
              "Application Selected Language " + nameOfVLLanguage(currentVLLanguage()));
    EXPECT_TRUE(logged("Google Analytics Event:\nscreen Photo"));
}

TEST_F(ScreenAnalyticsTest, OptedOutOrWithoutAScreenNameNothingIsSent) {
    auto screen = titled("Photos");
    // Content type 99 yields no screen name, and then neither a hit nor a log line may appear.
    sendGoogleAnalitycsInfoForContentTypeAndActiveControllerType(screen, 99, 1);
    EXPECT_TRUE(services->tracker->sentHits().empty());
    EXPECT_FALSE(logged("Google Analytics Event"));
    pf::Analytics::setOptOut(true);
    sendGoogleAnalitycsInfoForContentTypeAndActiveControllerType(screen, 3, 1);
    EXPECT_TRUE(services->tracker->sentHits().empty());
    // The tracker counts hits it turns away. Zero shows that the opt-out was noticed before the
    // tracker was called.
    EXPECT_EQ(services->tracker->hitsRefusedByOptOut(), 0u) << "nothing was even handed over";
    EXPECT_EQ(googleAnalyticsScreenName(screen), "");
}

}  // namespace
