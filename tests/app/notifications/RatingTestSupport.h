/*
 * Puts recording fakes in place of the process-wide services the rating prompt talks to, for the
 * length of one test. The fixture's SetUp saves the current clock and reachability model, resets
 * the UI driver, opens a window, installs the fakes in their providers and only then resets the
 * shared Ratewell. Tests steer the prompt through the fakes' fields and read the outcome from
 * recorded calls, per-version user defaults and the alerts in the window. TearDown drains the main
 * loop before it takes the fakes away.
 */
#pragma once

// Shared pieces of the rating prompt's and the star alert's tests: fake
// neighbours that record what the prompt asks of them, a settable
// reachability model, and a fixture with a fresh home, a fresh UI kit on a
// manual clock, and a window to show the alert in.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/foundation/NSString_Additions+SettingsKeys.h"
#include "app/notifications/Ratewell.h"
#include "app/notifications/VLContentAlertView.h"
#include "app/notifications/VLRatingAlertView.h"
#include "app/notifications/VLRatingView.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/system/Analytics.h"
#include "platform/system/NetworkReachability.h"
#include "platform/ui/Application.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"
#include "support/TestSupport.h"

namespace ratingtest {

// The mutex covers version and calls only. The other fields are read without a lock, so set them
// before code on another thread may ask for them.
class FakeRatewellNeighbours : public VLRatewellAppNeighbours {
public:
    std::string version = "7";
    std::string name = "Pelloran";
    long flavour = 0;
    std::optional<std::string> network = std::string("Home");
    bool remote = false;
    bool nas = false;
    std::shared_ptr<pf::AnalyticsTracker> tracker = pf::Analytics::trackerWithTrackingID("UA-RATEWELL-1");
    // Mutable so that the const readers bundleVersion and count can lock it.
    mutable std::mutex mutex;
    std::vector<std::string> calls;

    std::string bundleVersion() const override {
        std::lock_guard lock(mutex);
        return version;
    }
    std::string bundleName() const override { return name; }
    long applicationFlavour() const override { return flavour; }
    std::optional<std::string> connectedNetwork() const override { return network; }
    bool isCommunicatingWithRemoteNAS() const override { return remote; }
    bool isConnectedToNASDevice() const override { return nas; }
    void reportAProblemAfterNegativeRate() override { note("reportAProblemAfterNegativeRate"); }
    std::shared_ptr<pf::AnalyticsTracker> analyticsTracker() const override { return tracker; }
    void showCantSendEmailError() override { note("showCantSendEmailError"); }
    void addRateAppNotifications() override { note("addRateAppNotifications"); }
    void completeRatingNotification() override { note("completeRatingNotification"); }

    // Changes the version in the middle of a test. The fixture's defaults helpers keep asking for
    // "7", so after setVersion("8") read eventCount("8").
    void setVersion(std::string v) {
        std::lock_guard lock(mutex);
        version = std::move(v);
    }
    void note(const std::string& call) {
        std::lock_guard lock(mutex);
        calls.push_back(call);
    }
    // Matches the whole recorded name. A misspelt name gives 0, which looks the same as a call
    // that was not made.
    long count(const std::string& call) const {
        std::lock_guard lock(mutex);
        return static_cast<long>(std::count(calls.begin(), calls.end(), call));
    }
};

/// Flags answered from a field; none stands for flags that cannot be read.
class FakeReachabilityModel : public pf::NetworkReachabilityModel {
public:
    std::optional<std::uint32_t> flags = pf::kNetworkReachabilityFlagsReachable;
    // Set on each query, even when flags is none, so it shows whether a network check ran. Reset
    // it between cases.
    std::optional<pf::SocketAddress> lastAddress;
    std::optional<std::uint32_t> flagsForTarget(const pf::NetworkReachabilityTarget& target) override {
        lastAddress = target.address;
        return flags;
    }
};

inline constexpr char kReviewScheme[] = "store-review";

class RatingFixture : public pftest::HomeTest {
protected:
    void SetUp() override {
        // Both are read before anything is replaced, since TearDown puts back exactly these two
        // objects.
        previousClock_ = pf::Clock::currentShared();
        previousModel_ = pf::NetworkReachability::model();
        pf::UITestDriver::reset();
        window = pf::Window::create(pf::Rect(0, 0, 320, 568));
        window->makeKeyAndVisible();
        pf::Application::sharedApplication()->registerURLScheme(kReviewScheme);
        pf::NetworkReachability::setModel(reachability);
        VLRatewellNeighboursProvider::setCurrent(neighbours);
        neighbours->tracker->clearSentHits();
        // Comes last, so a shared instance made from here on finds the fakes already installed.
        Ratewell::resetSharedInstanceForTesting();
    }
    void TearDown() override {
        // The first drain lets the test's pending work finish against the fakes; the second, after
        // the reset, does the same for work left by dropping the shared instance.
        pf::test::runUntilIdle();
        Ratewell::resetSharedInstanceForTesting();
        pf::test::runUntilIdle();
        VLRatewellNeighboursProvider::setCurrent(std::make_shared<VLRatewellAppNeighbours>());
        pf::NetworkReachability::setModel(previousModel_);
        pf::UITestDriver::reset();
        // Follows the driver's reset, so the saved clock is the one that stays current.
        pf::Clock::setCurrent(previousClock_);
    }

    std::shared_ptr<pf::UserDefaults> defaults() const { return pf::UserDefaults::standardUserDefaults(); }
    // The keys are built per version; the default "7" matches the fake neighbours' initial
    // version.
    long eventCount(const std::string& version = "7") const {
        return defaults()->integerForKey(significantEventCountDefaultsKey(version));
    }
    bool declined(const std::string& version = "7") const {
        return defaults()->boolForKey(declinedToRateDefaultsKey(version));
    }
    bool rated(const std::string& version = "7") const {
        return defaults()->boolForKey(ratedCurrentVersionDefaultsKey(version));
    }
    double reminderDate(const std::string& version = "7") const {
        return defaults()->doubleForKey(reminderRequestDateDefaultsKey(version));
    }
    static double now() { return pf::Date::now().timeIntervalSince1970(); }
    /// The content alerts in the window, shown or on their way out.
    std::vector<std::shared_ptr<VLContentAlertView>> alertsOnScreen() const {
        std::vector<std::shared_ptr<VLContentAlertView>> found;
        // Looks at the window's direct subviews only, so an alert nested deeper is not found.
        for (const auto& view : window->subviews())
            if (auto alert = std::dynamic_pointer_cast<VLContentAlertView>(view)) found.push_back(alert);
        return found;
    }
    /// A touch that goes down on, moves over and lifts at the given points
    /// of the rating view (in its own coordinates).
    void drag(const std::shared_ptr<VLRatingView>& view, const std::vector<pf::Point>& points) {
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_FALSE(points.empty());
        auto touches = window->beginTouches({view->convertPointToView(points.front(), window.get())});
        // Starts at 1 because the first point was the touch-down. A single point therefore makes a
        // tap without movement.
        for (std::size_t i = 1; i < points.size(); ++i)
            window->moveTouches(touches, {view->convertPointToView(points[i], window.get())});
        window->endTouches(touches);
    }
    // Stars count from 1: star 3 reads index 2. A star whose frame starts at x 40 and is 20 wide
    // gives x 50.
    static pf::Point centreOfStar(const std::shared_ptr<VLRatingView>& view, int star) {
        const pf::Rect frame = view->stars().at(static_cast<std::size_t>(star - 1))->frame();
        return {frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height / 2};
    }

    std::shared_ptr<pf::Window> window;
    std::shared_ptr<FakeRatewellNeighbours> neighbours = std::make_shared<FakeRatewellNeighbours>();
    std::shared_ptr<FakeReachabilityModel> reachability = std::make_shared<FakeReachabilityModel>();

private:
    std::shared_ptr<pf::Clock> previousClock_;
    std::shared_ptr<pf::NetworkReachabilityModel> previousModel_;
};

}  // namespace ratingtest
