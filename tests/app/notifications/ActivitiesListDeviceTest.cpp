// The panel's file operations against the simulated device through the real
// network manager and notification centre: a running move is listed with its
// progress following the device's status polls, and once it ends the panel
// lists its stored activity; "Cancel All" cancels every queued operation
// (nothing of theirs reaches the device) and the list is empty 1.5 s later.

#include <filesystem>
#include <fstream>

#include "app/connection/support/ConnectionTestSupport.h"
#include "app/content/VLDataManager.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLBatchOperation.h"
#include "app/core/VLDocumentItem.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/http/RQEHTTPRequest.h"
#include "app/netmanager/VLNetManager.h"
#include "app/netmanager/support/NetManagerTestSupport.h"
#include "app/notifications/VLActivitiesViewController.h"
#include "app/notifications/VLActivityNotification.h"
#include "app/notifications/VLDummyActivityItem.h"
#include "app/notifications/VLDummyNotificationItem.h"
#include "app/notifications/VLNotificationConstants.h"
#include "app/notifications/VLNotificationsManager.h"
#include "app/notifications/VLNotificationsViewController.h"
#include "app/webservice/VLFileOperationAPI.h"
#include "app/webservice/VLFileOperationServices.h"
#include "app/webservice/VLWebServiceEngineLink.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/UITestDriver.h"
#include "support/Peers.h"
#include "support/SimDevice.h"

void VLInstallNotificationCentre();
void VLUninstallNotificationCentre();

namespace activities_device_test {

namespace fs = std::filesystem;
using pf::UITestDriver;

/// The data manager keeps the batches the network manager runs, as the application has it.
struct DataManagerBatches : VLBatchOperationRegistry {
    bool hasBatchOperations() const override { return !VLDataManager::sharedInstance()->batchOperations().empty(); }
    std::vector<VLBatchOperationPtr> batchOperations() const override {
        return VLDataManager::sharedInstance()->batchOperations();
    }
    void addBatchOperation(const VLBatchOperationPtr& b) override {
        VLDataManager::sharedInstance()->addBatchOperation(b);
    }
    void removeBatchOperation(const VLBatchOperationPtr& b) override {
        VLDataManager::sharedInstance()->removeBatchOperation(b);
    }
    void removeAllBatchOperation() override { VLDataManager::sharedInstance()->removeAllBatchOperation(); }
};

class ActivitiesListDeviceTest : public conntest::ConnectionTest {
protected:
    void SetUp() override {
        conntest::ConnectionTest::SetUp();
        fs::create_directories(library.path() + "/Data/Docs");
        fs::create_directories(library.path() + "/Data/Archive");
        for (int i = 1; i <= 4; ++i) std::ofstream(library.path() + "/Data/Docs/m" + std::to_string(i) + ".txt") << i;
        device = std::make_unique<pftest::SimDevice>(pftest::SimDevice::Options{library.path()});
        ASSERT_TRUE(device->running());
        VLInstallNotificationCentre();
        VLWebServiceLinkFactoryProvider::setCurrent(std::make_shared<VLWebServiceEngineLinkFactory>());
        manager->installServices();
        net->installServices();
        manager->updateIP(device->address());
        manager->startPingRequestFinishedWithResult(nettest::goodPing("2.1.7"));
        net->cancelPing();
        net->cancelWakeUpPing();
        ASSERT_EQ(manager->serviceOK(), 1);
        VLBatchOperationRegistryProvider::setCurrent(batches);
        VLDataManager::sharedInstance()->removeAllBatchOperation();

        UITestDriver::reset();
        delegate = std::make_shared<VLPelloranAppDelegate>();
        VLAppDelegateProvider::setCurrent(delegate);
        ASSERT_TRUE(delegate->managedObjectContext());
        VLNotificationsManager::sharedInstance();
        pf::test::runUntilIdle();
        for (const char* name : {kVLFileOperationStartedNotification, kVLFileOperationGetProgressNotification,
                                 kVLFileOperationsFinishedNotification, kVLFileOperationsFailedNotification}) {
            tokens.push_back(pf::NotificationCenter::defaultCenter()->addObserverForName(
                name, nullptr, [this, name](const pf::Notification&) { posted.push_back(name); }));
        }
        device->clearRequests();
    }
    void TearDown() override {
        tokens.clear();
        nav.reset();
        list.reset();
        UITestDriver::reset();
        VLDataManager::sharedInstance()->removeAllBatchOperation();
        VLBatchOperationRegistryProvider::setCurrent(nullptr);
        if (device) device->reset();
        RQEHTTPRequest::sharedFileOperationQueue()->cancelAllOperations();
        RQEHTTPRequest::sharedFileOperationQueue()->setSuspended(false);
        pf::test::runUntil([] { return RQEHTTPRequest::sharedFileOperationQueue()->operations().empty(); }, 10);
        net->cancelAllButPing();
        net->cancelWakeUpPing();
        pf::test::runUntilIdle();
        VLNotificationsManager::resetSharedInstance();
        pf::test::runUntilIdle();
        VLAppDelegateProvider::setCurrent(nullptr);
        delegate.reset();
        VLWebServiceLinkFactoryProvider::setCurrent(nullptr);
        VLUninstallNotificationCentre();
        device.reset();
        conntest::ConnectionTest::TearDown();
    }

    static std::shared_ptr<VLDocumentItem> file(const std::string& name) {
        return VLDocumentItem::itemWithDictionary(
            pf::Dictionary{{"title", name}, {"url", "/static/Data/Docs/" + name}, {"entityID", name}});
    }
    static VLBatchOperationPtr move(const std::vector<std::string>& names) {
        auto batch = VLBatchOperation::create();
        batch->setOperationType(1);
        batch->setSourceFolderURL("/static/Data/Docs");
        batch->setDestinationFolderURL("/static/Data/Archive");
        for (const auto& name : names) batch->items().push_back(pf::Value(file(name)));
        return batch;
    }
    /// The list of a content type as the only screen of a navigation stack on screen.
    void show(std::int64_t type) {
        list = type == kVLNotificationsContentTypeFileOperations ? VLActivitiesViewController::create()
                                                                 : VLNotificationsViewController::create();
        list->setContentType(type);
        nav = std::make_shared<pf::NavigationController>(list);
        UITestDriver::showRoot(nav);
        UITestDriver::runUntilIdle();
    }
    std::size_t count(const std::string& name) const { return std::count(posted.begin(), posted.end(), name); }
    std::shared_ptr<VLDummyActivityItem> row(std::size_t index = 0) const {
        const auto& rows = list->dataSourceArray();
        return index < rows.size() ? std::dynamic_pointer_cast<VLDummyActivityItem>(rows[index]) : nullptr;
    }
    /// Waits in real time for what the device's answer brings to the main thread.
    static bool waitFor(const std::function<bool()>& done) { return pf::test::runUntilWoken(done, 30); }
    /// One status poll: the clock moved to it, its answer waited for.
    bool poll() {
        const std::size_t before = posted.size();
        UITestDriver::advance(VLFileOperationAPI::kPollInterval);
        return waitFor([&] { return posted.size() > before; });
    }

    pftest::TempDir library;
    std::unique_ptr<pftest::SimDevice> device;
    std::shared_ptr<DataManagerBatches> batches = std::make_shared<DataManagerBatches>();
    std::shared_ptr<VLPelloranAppDelegate> delegate;
    std::vector<std::shared_ptr<pf::NotificationToken>> tokens;
    std::vector<std::string> posted;
    std::shared_ptr<VLNotificationsViewController> list;
    std::shared_ptr<pf::NavigationController> nav;
};

TEST_F(ActivitiesListDeviceTest, ARunningMoveIsListedWithLiveProgressAndItsStoredActivityOnceItEnds) {
    net->startFileOpeartionOfType(move({"m1.txt", "m2.txt", "m3.txt", "m4.txt"}));
    UITestDriver::advance(VLFileOperationAPI::kFirstRequestDelay);
    ASSERT_TRUE(waitFor([&] { return count(kVLFileOperationStartedNotification) > 0; }));

    show(kVLNotificationsContentTypeFileOperations);
    ASSERT_EQ(list->dataSourceArray().size(), 1u);
    auto running = row();
    ASSERT_TRUE(running);
    EXPECT_EQ(running->activityType(), kVLActivityTypeMove);

    // The row follows the device's counts, poll by poll, and never goes back.
    std::vector<double> seen{running->progress()};
    for (int i = 0; i < 10 && count(kVLFileOperationsFinishedNotification) == 0; ++i) {
        ASSERT_TRUE(poll());
        UITestDriver::runUntilIdle();
        if (auto shown = row()) seen.push_back(shown->progress());
    }
    ASSERT_EQ(count(kVLFileOperationsFinishedNotification), 1u);
    ASSERT_GE(seen.size(), 3u);
    for (std::size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]);
    bool between = false;
    for (double p : seen) between = between || (p > 0 && p < 1);
    EXPECT_TRUE(between) << "a part of the move was shown done while it ran";
    UITestDriver::advance(1);
    EXPECT_TRUE(list->dataSourceArray().empty()) << "the ended move is no running row any more";

    // The main list offers the finished activities; their list holds the move's.
    show(kVLNotificationsContentTypeMain);
    bool offered = false;
    for (const auto& entry : list->dataSourceArray())
        if (auto item = std::dynamic_pointer_cast<VLDummyNotificationItem>(entry))
            offered = offered || item->dummyNotificationType() == kVLDummyNotificationItemTypeCompleteActivities;
    EXPECT_TRUE(offered);
    show(kVLNotificationsContentTypeCompleteActivities);
    ASSERT_EQ(list->dataSourceArray().size(), 1u);
    auto stored = std::dynamic_pointer_cast<VLActivityNotification>(list->dataSourceArray().front());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->activityType(), kVLActivityTypeMove);
}

TEST_F(ActivitiesListDeviceTest, CancelAllCancelsEveryQueuedOperationAndEmptiesTheListAfterOneAndAHalfSeconds) {
    // The queue holds its requests: every batch waits, as behind a long one.
    RQEHTTPRequest::sharedFileOperationQueue()->setSuspended(true);
    for (const char* name : {"m1.txt", "m2.txt", "m3.txt"}) net->startFileOpeartionOfType(move({name}));
    UITestDriver::advance(VLFileOperationAPI::kFirstRequestDelay);
    UITestDriver::runUntilIdle();
    std::vector<std::shared_ptr<RQEHTTPRequest>> queued;
    for (const auto& operation : RQEHTTPRequest::sharedFileOperationQueue()->operations())
        if (auto request = std::dynamic_pointer_cast<RQEHTTPRequest>(operation)) queued.push_back(request);
    ASSERT_EQ(queued.size(), 3u);
    for (const auto& request : queued) ASSERT_FALSE(request->isExecuting() || request->isFinished()) << "all wait";

    show(kVLNotificationsContentTypeFileOperations);
    auto activities = std::static_pointer_cast<VLActivitiesViewController>(list);
    ASSERT_EQ(list->dataSourceArray().size(), 3u);
    ASSERT_TRUE(activities->cancelAllButton());
    EXPECT_FALSE(activities->cancelAllButton()->isHidden());
    activities->cancelAllButton()->sendActionsForControlEvents(pf::kControlEventTouchUpInside);
    // The requests are cancelled on their own thread.
    pf::test::runUntilIdle();

    for (const auto& request : queued) EXPECT_TRUE(request->isCancelled());
    EXPECT_TRUE(VLDataManager::sharedInstance()->batchOperations().empty());
    EXPECT_EQ(list->dataSourceArray().size(), 3u) << "the list waits before it asks again";
    UITestDriver::advance(1.4);
    EXPECT_EQ(list->dataSourceArray().size(), 3u);
    UITestDriver::advance(0.2);
    UITestDriver::runUntilIdle();
    EXPECT_TRUE(list->dataSourceArray().empty());
    EXPECT_FALSE(list->statusTitleLabel()->isHidden()) << "the empty state";
    EXPECT_TRUE(activities->cancelAllButton()->isHidden());

    RQEHTTPRequest::sharedFileOperationQueue()->setSuspended(false);
    pf::test::runUntil([] { return RQEHTTPRequest::sharedFileOperationQueue()->operations().empty(); }, 10);
    for (const auto& request : device->requests()) EXPECT_NE(request.endpoint, "fileOperation.psp");
}

}  // namespace activities_device_test
