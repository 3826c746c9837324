// The phone's item list screen paging a listing of the simulated device on
// loopback through the real network manager: the first page on appearing,
// the next one from the bottom, a run of failed pages that shows one alert
// until a page comes in again, and a failure without an error object that
// leaves an empty list.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/content/VLVideoContentHandler.h"
#include "app/foundation/VLAlertManager.h"
#include "app/netmanager/VLNetManager.h"
#include "app/netmanager/support/NetManagerTestSupport.h"
#include "app/phone/VLItemBaseViewControlleriPhone.h"
#include "app/webservice/VLWebServiceEngineLink.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/ui/UITestDriver.h"
#include "support/SimDevice.h"
#include "tests/app/content/ContentHandlerTestSupport.h"

namespace {

/// A device refusal that the error alerts show as an alert.
constexpr long kFilesystemFault = 97;

/// The connection and network managers of the connection tests, driven from this fixture.
struct PagingManagers : conntest::ConnectionTest {
    using ConnectionTest::manager;
    using ConnectionTest::net;
    using ConnectionTest::SetUp;
    using ConnectionTest::TearDown;
    void TestBody() override {}
};

/// Counts the answers the screen is handed, and can turn a failure into "no items, no error".
class CountingList : public VLItemBaseViewControlleriPhone {
public:
    int arrivals = 0;
    bool dropErrors = false;
    VLContentFetchCompletionBlock completionBlock() override {
        std::weak_ptr<CountingList> weak = std::static_pointer_cast<CountingList>(self());
        return [weak, inner = VLItemBaseViewControlleriPhone::completionBlock()](
                   const pf::Value& page, const pf::Value& all, const pf::Value& sections, unsigned long total,
                   const pf::ErrorPtr& error) {
            auto list = weak.lock();
            if (!list) return;
            ++list->arrivals;
            if (error && list->dropErrors) {
                inner(pf::Value(), pf::Value(pf::Array{}), pf::Value(), 0, nullptr);
            } else {
                inner(page, all, sections, total, error);
            }
        };
    }
};

class ItemListPagingTest : public contenttest::ContentHandlerTest {
protected:
    void SetUp() override {
        contenttest::ContentHandlerTest::SetUp();
        pf::UITestDriver::reset();
        device =
            std::make_unique<pftest::SimDevice>(pftest::SimDevice::Options{}, std::vector<std::string>{"videos=40"});
        ASSERT_TRUE(device->running());
        managers.SetUp();
        VLWebServiceLinkFactoryProvider::setCurrent(std::make_shared<VLWebServiceEngineLinkFactory>());
        managers.manager->installServices();
        managers.net->installServices();
        managers.manager->updateIP(device->address());
        managers.manager->startPingRequestFinishedWithResult(nettest::goodPing("2.1.7"));
        managers.net->cancelPing();
        managers.net->cancelWakeUpPing();
        ASSERT_EQ(managers.manager->serviceOK(), 1);
        device->clearRequests();
    }
    void TearDown() override {
        screen.reset();
        VLAlertManager::sharedManager()->discardAllAlerts();
        if (device) {
            device->reset();
            managers.net->cancelAllButPing();
            managers.net->cancelWakeUpPing();
            pf::test::runUntilIdle();
            VLWebServiceLinkFactoryProvider::setCurrent(nullptr);
            managers.TearDown();
        }
        pf::UITestDriver::reset();
        contenttest::ContentHandlerTest::TearDown();
    }

    /// Runs the main loop until `done` holds, waiting for what the network threads post.
    static bool pagingWaitUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            pf::RunLoop::main().runMode(pf::RunLoop::kDefaultMode, pf::Date::now().dateByAddingTimeInterval(0.5));
        }
        return true;
    }
    /// A video list over the device, shown; true once its first answer came.
    bool openVideos() {
        screen = VLItemBaseViewControlleriPhone::create<CountingList>();
        screen->displayProxy()->setContentType(1);
        screen->displayProxy()->setFilteringContentType(1);
        screen->setFetchContentHandler(VLVideoContentHandler::create());
        screen->loadViewIfNeeded();
        screen->viewWillAppear(false);
        screen->viewDidAppear(false);
        return arrived(0);
    }
    /// Waits for the answer after `before` answers, and for the store to settle.
    bool arrived(int before) {
        const bool got = pagingWaitUntil([&] { return screen->arrivals > before; });
        contenttest::settle(threaded());
        return got;
    }
    long shown() const { return screen->dataHelper().totalNumberOfDataSourceItems(); }
    bool spinning() const { return screen->activityOverlay()->superview() != nullptr; }
    static std::size_t alerts() { return VLAlertManager::sharedManager()->alertQueue().size(); }

    std::unique_ptr<pftest::SimDevice> device;
    PagingManagers managers;
    std::shared_ptr<CountingList> screen;
};

TEST_F(ItemListPagingTest, FirstPageOnAppearingThenTheRestFromTheBottom) {
    ASSERT_TRUE(openVideos());
    const long page = screen->pageSize();
    ASSERT_LT(2 * page, 40) << "the listing takes three pages";
    ASSERT_FALSE(device->requests().empty());
    const pftest::SimDeviceRequest asked = device->requests().front();
    ASSERT_TRUE(asked.param("count"));
    EXPECT_EQ(asked.param("count")->value, std::to_string(page));
    EXPECT_EQ(shown(), page);
    EXPECT_EQ(screen->dataHelper().allCount(), 40);
    EXPECT_TRUE(screen->nextPageAvailable());
    EXPECT_TRUE(screen->footerRefreshView()) << "a later page: the bottom spinner";
    EXPECT_FALSE(spinning());

    for (long expected : {2 * page, 40L}) {
        const int answers = screen->arrivals;
        ASSERT_TRUE(screen->getNextPage());
        ASSERT_TRUE(arrived(answers));
        EXPECT_EQ(shown(), expected);
    }
    EXPECT_FALSE(screen->nextPageAvailable());
    EXPECT_TRUE(screen->allItemsFetched());
    EXPECT_FALSE(screen->footerRefreshView()) << "the end: no bottom spinner";
    EXPECT_EQ(alerts(), 0u);
}

TEST_F(ItemListPagingTest, ARunOfFailedPagesShowsOneAlertUntilAPageArrives) {
    ASSERT_TRUE(openVideos());
    const long page = screen->pageSize();
    ASSERT_EQ(shown(), page);
    const std::string listing = device->requests().front().endpoint;
    device->refuse(listing, kFilesystemFault, std::nullopt, -1);

    int answers = screen->arrivals;
    ASSERT_TRUE(screen->getNextPage());
    ASSERT_TRUE(arrived(answers));
    EXPECT_EQ(alerts(), 1u);
    EXPECT_EQ(screen->activityOverlay()->tag(), 1);
    EXPECT_TRUE(spinning()) << "a failed page keeps the spinner up";
    EXPECT_EQ(shown(), page) << "the rows already shown stay";

    // Dismissed, then failing again: no second alert.
    VLAlertManager::sharedManager()->discardAllAlerts();
    answers = screen->arrivals;
    ASSERT_TRUE(screen->getNextPage());
    ASSERT_TRUE(arrived(answers));
    EXPECT_EQ(alerts(), 0u);
    EXPECT_EQ(screen->activityOverlay()->tag(), 1);

    // A page comes in: the tag is cleared, and the next failure is told again.
    device->reset();
    answers = screen->arrivals;
    ASSERT_TRUE(screen->getNextPage());
    ASSERT_TRUE(arrived(answers));
    EXPECT_EQ(shown(), 2 * page);
    EXPECT_EQ(screen->activityOverlay()->tag(), 0);
    EXPECT_FALSE(spinning());

    device->refuse(listing, kFilesystemFault, std::nullopt, -1);
    answers = screen->arrivals;
    ASSERT_TRUE(screen->getNextPage());
    ASSERT_TRUE(arrived(answers));
    EXPECT_EQ(alerts(), 1u);
    EXPECT_EQ(shown(), 2 * page);
}

TEST_F(ItemListPagingTest, AFailureWithoutAnErrorLeavesAnEmptyList) {
    ASSERT_TRUE(openVideos());
    const long page = screen->pageSize();
    ASSERT_EQ(shown(), page);
    screen->dropErrors = true;
    device->refuse(device->requests().front().endpoint, kFilesystemFault, std::nullopt, -1);
    const int answers = screen->arrivals;
    ASSERT_TRUE(screen->getNextPage());
    ASSERT_TRUE(arrived(answers));
    EXPECT_EQ(shown(), 0);
    EXPECT_EQ(screen->dataHelper().allCount(), 0);
    EXPECT_EQ(alerts(), 0u);
    EXPECT_FALSE(spinning());
    EXPECT_EQ(screen->tableView()->numberOfRowsInSection(0), 1) << "the one row saying the list is empty";
}

}  // namespace
