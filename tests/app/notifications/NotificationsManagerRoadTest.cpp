// The notification centre installed as at launch, with the landed connection
// manager, network manager and request engine against the simulated device:
// a delete of two songs is a running row and part of the badge while it
// runs, and one stored activity with its counts once it ends.

#include <gtest/gtest.h>

#include <functional>

#include "NotificationTestSupport.h"
#include "app/content/VLContentRequests.h"
#include "app/core/VLBatchOperation.h"
#include "app/foundation/VLNotificationCentreServices.h"
#include "app/http/RQEHTTPRequest.h"
#include "app/netmanager/support/NetManagerTestSupport.h"
#include "app/toolkit/VLNotificationsButton.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"

namespace {

/// The data manager's list of running batches.
struct NotifRoadBatches : VLBatchOperationRegistry {
    std::vector<VLBatchOperationPtr> list;
    bool hasBatchOperations() const override { return !list.empty(); }
    std::vector<VLBatchOperationPtr> batchOperations() const override { return list; }
    void addBatchOperation(const VLBatchOperationPtr& b) override { list.push_back(b); }
    void removeBatchOperation(const VLBatchOperationPtr& b) override { std::erase(list, b); }
    void removeAllBatchOperation() override { list.clear(); }
};

class NotificationsManagerRoadTest : public nettest::DeviceRoadTest {
protected:
    void SetUp() override {
        nettest::DeviceRoadTest::SetUp();
        VLBatchOperationRegistryProvider::setCurrent(batches);
        VLNotificationTransfersProvider::setCurrent(transfers);
        net->installServices();
        RQEHTTPRequest::sharedFileOperationQueue()->setSuspended(false);
        VLNotificationTemplates::setResourcePathForTesting(std::nullopt);
        // As at launch: the centre installed before the store opens.
        VLInstallNotificationCentre();
        app = std::make_shared<VLPelloranAppDelegate>();
        VLAppDelegateProvider::setCurrent(app);
        VLNotificationCentre()->createNotificationsManager();
        pf::test::runUntilIdle();
        token = pf::NotificationCenter::defaultCenter()->addObserverForName(
            kVLNotificationsUpdateCountNotification, nullptr, [this](const pf::Notification& n) {
                posted.push_back(n.userInfo()[kVLNotificationsUpdateCountKey].integerValue());
            });
    }
    void TearDown() override {
        token.reset();
        device.reset();
        RQEHTTPRequest::sharedFileOperationQueue()->cancelAllOperations();
        wstest::runMainUntil([] { return RQEHTTPRequest::sharedFileOperationQueue()->operations().empty(); }, 10);
        VLNotificationsManager::resetSharedInstance();
        pf::test::runUntilIdle();
        VLUninstallNotificationCentre();
        VLAppDelegateProvider::setCurrent(nullptr);
        app.reset();
        VLWebServiceNetManagerProvider::setCurrent(nullptr);
        VLNetworkManagerStateProvider::setCurrent(nullptr);
        VLFileOperationRecordsProvider::setCurrent(nullptr);
        VLContentRequestsProvider::setCurrent(nullptr);
        VLNotificationTransfersProvider::setCurrent(nullptr);
        VLBatchOperationRegistryProvider::setCurrent(nullptr);
        nettest::DeviceRoadTest::TearDown();
    }
    std::vector<std::string> songURLs() {
        std::vector<std::string> urls;
        const pf::Value all = device.get("/getSong.psp?start=0&count=2&order=ASC&orderby=ALPHA").json();
        if (const pf::Array* list = all["data"]["items"].array())
            for (const auto& s : *list) urls.push_back(s["url"].stringValue());
        return urls;
    }
    /// The device answers in real time while the manual clock stands (so that
    /// no request times out); between answers the clock moves to the next poll,
    /// at most `polls` times.
    bool runDeviceUntil(const std::function<bool()>& done, int polls) {
        // The operation goes on the file operations line, its progress polls on the shared one.
        auto idleLine = [] {
            return RQEHTTPRequest::sharedFileOperationQueue()->operations().empty() &&
                   RQEHTTPRequest::sharedQueue()->operations().empty();
        };
        for (int poll = 0;; ++poll) {
            if (!wstest::runMainUntil([&] { return done() || idleLine(); }, 20)) return false;
            pf::test::runUntilIdle();
            if (done()) return true;
            if (poll == polls) return false;
            pf::test::advance(3);
            pf::test::runUntilIdle();
        }
    }
    long long badge() {
        auto m = VLNotificationsManager::existingInstance();
        posted.clear();
        m->updateNotificationsUI();
        pf::test::runUntilIdle();
        return posted.empty() ? -1 : posted.back();
    }

    std::shared_ptr<NotifRoadBatches> batches = std::make_shared<NotifRoadBatches>();
    std::shared_ptr<notiftest::FakeTransfers> transfers = std::make_shared<notiftest::FakeTransfers>();
    std::shared_ptr<VLPelloranAppDelegate> app;
    std::shared_ptr<pf::NotificationToken> token;
    std::vector<long long> posted;
};

TEST_F(NotificationsManagerRoadTest, ADeviceFileOperationIsARunningRowThenOneStoredActivityWithItsCounts) {
    auto m = VLNotificationsManager::existingInstance();
    ASSERT_TRUE(m);
    ASSERT_EQ(m->currentDeviceID(), "UID-1");
    const auto urls = songURLs();
    ASSERT_EQ(urls.size(), 2u);
    const long long before = badge();
    ASSERT_GE(before, 0);

    auto batch = VLBatchOperation::create();
    batch->setOperationType(3);  // delete
    batch->setSourceFolderURL("/static/Data/Music");
    for (const auto& url : urls) batch->items().push_back(pf::Dictionary{{"url", url}, {"uniqueIdentifier", url}});
    net->startFileOpeartionOfType(batch);
    ASSERT_TRUE(runDeviceUntil([&] { return !batches->list.empty(); }, 0)) << "the device accepted it";

    // Running: one row of the delete, and the badge counts the running work.
    const auto rows = m->fetchRunningActivitiesForType(kVLActivityTypeFileOperations);
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 1u);
    auto row = std::dynamic_pointer_cast<VLDummyActivityItem>(rows->front());
    ASSERT_TRUE(row);
    EXPECT_EQ(row->activityType(), kVLActivityTypeDelete);
    EXPECT_EQ(titleForNotification(row), row->title());
    EXPECT_EQ(badge(), before + 1);
    bool listed = false;
    for (const auto& entry : m->fetchNonActivityNotifications(true)) {
        auto group = std::dynamic_pointer_cast<VLDummyNotificationItem>(entry);
        listed |= group && group->dummyNotificationType() == kVLDummyNotificationItemTypeFileOperationsGroup;
    }
    EXPECT_TRUE(listed) << "the panel lists a file operations row";

    // The device works through it, polled every 3 s; then it is one record.
    ASSERT_TRUE(runDeviceUntil(
        [&] { return batches->list.empty() && !m->fetchCompleteActivityNotifications(false).empty(); }, 20));
    const auto records = m->fetchCompleteActivityNotifications(false);
    ASSERT_EQ(records.size(), 1u);
    auto activity = std::dynamic_pointer_cast<VLActivityNotification>(records.front());
    ASSERT_TRUE(activity);
    EXPECT_EQ(activity->activityType(), kVLActivityTypeDelete);
    EXPECT_EQ(activity->activityStatus(), kVLActivityStatusTypeComplete);
    EXPECT_EQ(activity->notificationIdentifierType(), kVLNotificationIdentifierTypeCompleteActivity);
    EXPECT_TRUE(activity->complete());
    EXPECT_EQ(activity->nrOfSourceItems(), 2);
    EXPECT_EQ(activity->nrOfCompleteItems(), 2);
    EXPECT_EQ(activity->deviceID(), "UID-1");
    EXPECT_TRUE(activity->completionTime());
    EXPECT_EQ(activity->friendlyMessage(), "2 of 2 files deleted");
    // The row heard the batch's notices on its way.
    EXPECT_EQ(row->activityStatus(), kVLActivityStatusTypeComplete);
    EXPECT_DOUBLE_EQ(row->progress(), 1.0);
    // No longer running: the record is the completed-activities row.
    EXPECT_EQ(badge(), before + 1);
    EXPECT_TRUE(m->fetchRunningActivitiesForType(kVLActivityTypeFileOperations)->empty());
    // And it is in the file.
    EXPECT_EQ(notiftest::sqlite("SELECT COUNT(*) FROM VLGenericNotification WHERE nrOfCompleteItems = 2;"), "1");
}

}  // namespace
