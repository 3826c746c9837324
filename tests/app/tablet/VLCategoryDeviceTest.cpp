// The category screen over the real network manager, web-service client and
// paging engine against the simulated device on loopback: 1,200 videos paged
// both ways from the letter M with the halves joining, and bad answers of the
// device giving one alert, no spinner left up and the stored pages untouched.

#include <gtest/gtest.h>

#include "app/connection/support/ConnectionTestSupport.h"
#include "app/netmanager/VLNetManager.h"
#include "app/netmanager/support/NetManagerTestSupport.h"
#include "app/toolkit/VLActivityIOverlayView.h"
#include "app/toolkit/VLAlertCatalogueServices.h"
#include "app/webservice/VLWebServiceEngineLink.h"
#include "platform/foundation/testing/MainLoop.h"
#include "support/SimDevice.h"
#include "tests/app/tablet/TabletTestSupport.h"
#include "support/app/ServiceSeamDoubles.h"

namespace {

/// The connection and network managers of the connection tests, driven from this fixture.
struct TabletDeviceManagers : conntest::ConnectionTest {
    using ConnectionTest::manager;
    using ConnectionTest::net;
    using ConnectionTest::SetUp;
    using ConnectionTest::TearDown;
    void TestBody() override {}
};

/// Counts the notices the error alerts leave in the in-app notifications.
class TabletCountingNotices : public NullAlertNotifications {
public:
    void addNotification(const std::string&, const std::string& message, const std::vector<std::string>&,
                         const std::vector<std::string>&, long, long) override {
        messages.push_back(message);
    }
    std::vector<std::string> messages;
};

/// Runs the main loop until `done` holds, woken by what the device's answers
/// post; the manual clock stays put and the bound (real time) only guards against a hang.
bool tabletWaitUntil(const std::function<bool()>& done, double boundSeconds = 60) {
    return pf::test::runUntilWoken(done, boundSeconds);
}

/// The same for answers that also wait on the clock (retries, time-outs):
/// between real waits the manual clock moves on by steps.
bool tabletWaitWithClock(const std::function<bool()>& done) {
    for (int step = 0; step < 200; ++step) {
        if (pf::test::runUntilWoken(done, 0.5)) return true;
        pf::test::advance(5);
    }
    return done();
}

std::vector<std::string> tabletShownTitles(const VLCategoryViewController& screen) {
    std::vector<std::string> out;
    if (const pf::Array* rows = screen.dataHelper().dataSource().array()) {
        for (const auto& v : *rows) {
            auto item = v.objectAs<VLBaseItem>();
            out.push_back(item ? item->title().value_or("") : "?");
        }
    }
    return out;
}

class VLCategoryDeviceTest : public tablettest::TabletTest {
protected:
    void start(std::vector<std::string> generate) {
        simDevice = std::make_unique<pftest::SimDevice>(pftest::SimDevice::Options{}, std::move(generate));
        ASSERT_TRUE(simDevice->running());
        managers.SetUp();
        VLWebServiceLinkFactoryProvider::setCurrent(std::make_shared<VLWebServiceEngineLinkFactory>());
        managers.manager->installServices();
        managers.net->installServices();
        managers.manager->updateIP(simDevice->address());
        managers.manager->startPingRequestFinishedWithResult(nettest::goodPing("2.1.7"));
        managers.net->cancelPing();
        managers.net->cancelWakeUpPing();
        ASSERT_EQ(managers.manager->serviceOK(), 1);
        managers.manager->setCurrentDevice(device);
        simDevice->clearRequests();
    }
    void TearDown() override {
        for (const auto& window : pf::Application::sharedApplication()->windows())
            window->setRootViewController(nullptr);
        windows.clear();
        if (simDevice) {
            managers.net->cancelAllButPing();
            managers.net->cancelWakeUpPing();
            pf::test::runUntilIdle();
            VLWebServiceLinkFactoryProvider::setCurrent(nullptr);
            managers.TearDown();
        }
        TabletTest::TearDown();
    }
    /// Waits until the screen's content handler has no request out.
    bool idle(VLCategoryViewController& screen) {
        const bool done = tabletWaitUntil([&] { return !screen.fetchContentHandler()->fetchingContent(); });
        contenttest::settle(threaded());
        pf::UITestDriver::runUntilIdle();
        return done;
    }
    pf::Array deviceTitles() {
        pf::Array out;
        const pf::Value listed = simDevice->get("/getList.psp?type=VIDEO&order=ASC&orderby=ALPHA").json();
        if (const pf::Array* items = listed["data"]["items"].array()) {
            for (const auto& v : *items) out.emplace_back(v["title"].stringValue());
        }
        return out;
    }

    std::unique_ptr<pftest::SimDevice> simDevice;
    TabletDeviceManagers managers;
};

TEST_F(VLCategoryDeviceTest, TwelveHundredVideosPageBothWaysFromTheLetterMAndJoin) {
    start({"videos=1200"});
    auto screen = showCategory(1);
    ASSERT_TRUE(idle(*screen));
    ASSERT_GT(screen->dataHelper().totalNumberOfDataSourceItems(), 0);
    ASSERT_EQ(screen->dataHelper().allCount(), 1200);
    ASSERT_TRUE(screen->isTableIndexEnabled());
    screen->didSelectLetter(std::string("M"));
    ASSERT_TRUE(idle(*screen));
    const auto fromM = tabletShownTitles(*screen);
    ASSERT_FALSE(fromM.empty());
    EXPECT_EQ(fromM.front().substr(0, 1), "M");
    for (int i = 0; i < 100; ++i) {
        ASSERT_TRUE(idle(*screen));
        if (screen->previousPageAvailable()) {
            ASSERT_TRUE(screen->getPreviousPage());
        } else if (screen->nextPageAvailable()) {
            ASSERT_TRUE(screen->getNextPage());
        } else {
            break;
        }
    }
    ASSERT_TRUE(idle(*screen));
    EXPECT_FALSE(screen->previousPageAvailable());
    EXPECT_FALSE(screen->nextPageAvailable());
    std::vector<std::string> expected;
    for (const auto& t : deviceTitles()) expected.push_back(t.stringValue());
    EXPECT_EQ(tabletShownTitles(*screen), expected) << "the pages join with no gap or overlap";
    EXPECT_FALSE(screen->activityOverlay()->superview());
    EXPECT_EQ(alertCount(), 0u);
}

TEST_F(VLCategoryDeviceTest, ABadAnswerGivesOneAlertAndLeavesNoSpinnerOrStoredPagesBehind) {
    start({"videos=1200"});
    auto notices = std::make_shared<TabletCountingNotices>();
    VLAlertNotificationsProvider::setCurrent(notices);
    const std::string listing = "getList.psp";
    struct Case {
        const char* name;
        std::function<void(pftest::SimDevice&)> script;
        bool clockMoves;      // retries and time-outs wait on the clock
        std::size_t reports;  // what the error catalogue shows for the failure, once per run
    };
    const Case cases[] = {
        {"connection closed", [&](pftest::SimDevice& d) { d.closeConnection(listing, -1); }, false, 1},
        // The catalogue shows nothing for a reply that is not JSON; the screen still reports it once.
        {"not JSON", [&](pftest::SimDevice& d) { d.answerNonJSON(listing, -1); }, false, 0},
        {"silence until the time-out", [&](pftest::SimDevice& d) { d.holdUnanswered(listing, -1); }, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        (void)deleteAllContentHandlerItems();
        simDevice->reset();
        VLAlertManager::sharedManager()->discardAllAlerts();
        auto screen = showCategory(1);
        ASSERT_TRUE(idle(*screen));
        const auto firstPage = tabletShownTitles(*screen);
        ASSERT_FALSE(firstPage.empty());
        const std::string key = screen->fetchContentHandler()->currentFetchKeyForDirection(0);
        const auto storedBefore = contentHandlerItemsForFetchInContext(key, "VLVideoItem", 0, 0, 100000, main());
        ASSERT_TRUE(storedBefore);
        c.script(*simDevice);
        for (int attempt = 0; attempt < 2; ++attempt) {
            ASSERT_TRUE(screen->getNextPage());
            auto settled = [&] { return !screen->fetchContentHandler()->fetchingContent(); };
            const bool answered = c.clockMoves ? tabletWaitWithClock(settled) : tabletWaitUntil(settled);
            ASSERT_TRUE(answered);
            contenttest::settle(threaded());
            pf::UITestDriver::runUntilIdle();
        }
        EXPECT_EQ(alertCount() + notices->messages.size(), c.reports) << "two failures of a run report once";
        EXPECT_EQ(screen->activityOverlay()->tag(), 1);
        notices->messages.clear();
        EXPECT_EQ(tabletShownTitles(*screen), firstPage);
        const auto storedAfter = contentHandlerItemsForFetchInContext(key, "VLVideoItem", 0, 0, 100000, main());
        ASSERT_TRUE(storedAfter);
        EXPECT_EQ(storedAfter->size(), storedBefore->size());
        // The next success takes the spinner down.
        simDevice->reset();
        ASSERT_TRUE(screen->getNextPage());
        ASSERT_TRUE(idle(*screen));
        EXPECT_FALSE(screen->activityOverlay()->superview()) << "no spinner left up";
        EXPECT_GT(tabletShownTitles(*screen).size(), firstPage.size());
        for (const auto& window : pf::Application::sharedApplication()->windows())
            window->setRootViewController(nullptr);
        windows.clear();
        pf::UITestDriver::runUntilIdle();
    }
    VLAlertNotificationsProvider::setCurrent(nullptr);
}

}  // namespace
