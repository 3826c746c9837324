// The file-operation queue: search and the cancels over the engine's real
// file-operation queue (a running request held by the simulated device,
// waiting ones behind it), stop without forgetting, pause and resume, the
// activity rows, and the service-down answers of the entry points.

#include <gtest/gtest.h>

#include <algorithm>

#include "app/foundation/VLConstants.h"
#include "app/http/RQEHTTPRequest.h"
#include "app/netmanager/VLNetManager.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/testing/MainLoop.h"
#include "support/NetManagerTestSupport.h"
#include "support/SimDevice.h"

namespace {

using wstest::NotificationRecorder;

/// The data manager's list of batches, as the data manager keeps it.
struct Registry : VLBatchOperationRegistry {
    std::vector<VLBatchOperationPtr> list;
    bool hasBatchOperations() const override { return !list.empty(); }
    std::vector<VLBatchOperationPtr> batchOperations() const override { return list; }
    void addBatchOperation(const VLBatchOperationPtr& b) override { list.push_back(b); }
    void removeBatchOperation(const VLBatchOperationPtr& b) override {
        const std::string id = VLNetManager::entryIdentifier(b->items().empty() ? pf::Value() : b->items().front());
        if (b->items().empty()) return;
        std::erase_if(list, [&](const VLBatchOperationPtr& l) {
            return !l->items().empty() && VLNetManager::entryIdentifier(l->items().front()) == id;
        });
    }
    void removeAllBatchOperation() override { list.clear(); }
};

struct Neighbours : VLNetManagerNeighbours, conntest::Calls {
    void refreshCurrentController() override { calls.push_back("refresh"); }
    void cancelAllUploads() override { calls.push_back("cancelUploads"); }
};

struct Activities : VLActivityNotifications {
    long activityTypeFromFileOperationType(long type) const override { return type + 100; }
};

VLBatchOperationPtr batchOf(long type, std::vector<std::string> ids, const std::string& to = "/static/Data/To") {
    auto batch = VLBatchOperation::create();
    batch->setOperationType(type);
    batch->setSourceFolderURL("/static/Data/From");
    batch->setDestinationFolderURL(to);
    for (const auto& id : ids) batch->items().push_back(pf::Dictionary{{"uniqueIdentifier", id}, {"url", id}});
    return batch;
}

pf::Value item(const std::string& id) {
    return pf::Dictionary{{"uniqueIdentifier", id}};
}

class FileOperationQueueTest : public nettest::NetManagerTest {
protected:
    void SetUp() override {
        nettest::NetManagerTest::SetUp();
        ASSERT_TRUE(device.running());
        VLBatchOperationRegistryProvider::setCurrent(registry);
        VLNetManagerNeighboursProvider::setCurrent(neighbours);
        VLActivityNotificationsProvider::setCurrent(activities);
        queue()->setSuspended(false);
    }
    void TearDown() override {
        device.reset();  // lets a held request end
        queue()->cancelAllOperations();
        queue()->setSuspended(false);
        RQEHTTPRequest::sharedQueue()->cancelAllOperations();
        wstest::runMainUntil([] { return queue()->operations().empty(); }, 10);
        VLActivityNotificationsProvider::setCurrent(nullptr);
        VLNetManagerNeighboursProvider::setCurrent(nullptr);
        VLBatchOperationRegistryProvider::setCurrent(nullptr);
        nettest::NetManagerTest::TearDown();
    }
    static std::shared_ptr<pf::OperationQueue> queue() { return RQEHTTPRequest::sharedFileOperationQueue(); }
    /// An engine request to the device carrying the batch.
    std::shared_ptr<RQEHTTPRequest> request(const VLBatchOperationPtr& batch, const std::string& endpoint,
                                            long tag = 0) {
        auto r = RQEHTTPRequest::requestWithURL(pf::URL::URLWithString(device.baseURL() + "/" + endpoint));
        if (batch) r->setUserInfo(pf::Dictionary{{kVLFileOperationBatchOperationKey, pf::Value(batch)}});
        r->setTag(tag);
        return r;
    }
    /// One request running (held by the device), the others waiting behind it.
    std::vector<std::shared_ptr<RQEHTTPRequest>> queueUp(const std::vector<VLBatchOperationPtr>& batches) {
        device.holdUnanswered("fileOperation.psp", -1);
        device.clearRequests();
        std::vector<std::shared_ptr<RQEHTTPRequest>> out;
        for (std::size_t i = 0; i < batches.size(); ++i) {
            auto r = request(batches[i], "fileOperation.psp");
            out.push_back(r);
            queue()->addOperation(r);
            if (i == 0) {
                EXPECT_TRUE(wstest::runMainUntil([&] { return r->isExecuting() && !device.requests().empty(); }));
                queue()->setSuspended(true);
            }
        }
        return out;
    }

    pftest::SimDevice device;
    std::shared_ptr<Registry> registry = std::make_shared<Registry>();
    std::shared_ptr<Neighbours> neighbours = std::make_shared<Neighbours>();
    std::shared_ptr<Activities> activities = std::make_shared<Activities>();
};

TEST_F(FileOperationQueueTest, SearchPassesOverTheRunningRequestAndFindsTheFirstWaitingBatch) {
    auto running = batchOf(2, {"x"});
    auto first = batchOf(2, {"y", "x"});
    auto second = batchOf(1, {"x"});
    queueUp({running, first, second});
    EXPECT_EQ(net->searchInFileOperationQueueForItem(item("x")), first);
    EXPECT_EQ(net->searchInFileOperationQueueForItem(item("y")), first);
    EXPECT_EQ(net->searchInFileOperationQueueForItem(item("z")), nullptr);
    // A request without a batch matches nothing.
    queue()->addOperation(request(nullptr, "fileOperation.psp"));
    EXPECT_EQ(net->searchInFileOperationQueueForItem(item("")), nullptr);
}

TEST_F(FileOperationQueueTest, CancelsReachOnlyWaitingRequests) {
    enum Cancel { One, Similar, AllFromActivities, All };
    const struct {
        const char* name;
        Cancel cancel;
        std::vector<bool> cancelled;  // running copy, waiting copy, waiting copy (same first item), waiting move
        std::size_t listedAfter;
        bool transfers;
    } cases[] = {
        {"one", One, {false, true, false, false}, 2, false},
        {"similar", Similar, {false, true, true, false}, 2, false},
        {"all from the activities list", AllFromActivities, {false, true, true, true}, 1, false},
        {"all", All, {false, true, true, true}, 1, true},
    };
    for (const auto& c : cases) {
        registry->list.clear();
        neighbours->clear();
        work->clear();
        auto accepted = batchOf(2, {"a"});
        accepted->setProgressID(4711);
        auto copy = batchOf(2, {"b"});
        auto copyElsewhere = batchOf(2, {"b"}, "/static/Data/Other");
        auto move = batchOf(1, {"m"});
        registry->list = {accepted, copy, move};
        const auto requests = queueUp({accepted, copy, copyElsewhere, move});
        switch (c.cancel) {
            case One:
                net->cancelFileOperation(copy);
                break;
            case Similar:
                net->onCancelAllSimilarFileOperation(copy);
                break;
            case AllFromActivities:
                net->cancelAllFileOperationsAndCancelOtherRunningOperations(false);
                break;
            case All:
                net->onCancelAllFileOperation();
                break;
        }
        // The engine cancels on its own thread: wait for the ones that must go, then look at all.
        EXPECT_TRUE(wstest::runMainUntil(
            [&] {
                for (std::size_t i = 0; i < requests.size(); ++i) {
                    if (c.cancelled[i] && !requests[i]->isCancelled()) return false;
                }
                return true;
            },
            10))
            << c.name;
        for (std::size_t i = 0; i < requests.size(); ++i) {
            EXPECT_EQ(requests[i]->isCancelled(), c.cancelled[i]) << c.name << " request " << i;
        }
        EXPECT_EQ(registry->list.size(), c.listedAfter) << c.name;
        EXPECT_EQ(registry->list.front(), accepted) << c.name;  // the device works on it: it stays
        EXPECT_EQ(work->count("cancelItems"), c.transfers ? 1 : 0) << c.name;
        EXPECT_EQ(neighbours->count("cancelUploads"), c.transfers ? 1 : 0) << c.name;
        device.reset();
        queue()->cancelAllOperations();
        queue()->setSuspended(false);
        ASSERT_TRUE(wstest::runMainUntil([] { return queue()->operations().empty(); }, 10)) << c.name;
    }
}

TEST_F(FileOperationQueueTest, StopWithoutForgettingEmptiesTheListAndTheQueueButSparesOtherTag12Calls) {
    auto batch = batchOf(3, {"d"});
    registry->list = {batch};
    const auto requests = queueUp({batch, batchOf(3, {"e"})});
    // Progress polls and other calls that share their tag, held by the device.
    device.holdUnanswered("getOperationStatus.psp", -1);
    device.holdUnanswered("getCategoryCount.psp", -1);
    auto poll = request(batch, "getOperationStatus.psp", 12);
    auto categoryCount = request(nullptr, "getCategoryCount.psp", 12);
    RQEHTTPRequest::sharedQueue()->addOperation(poll);
    RQEHTTPRequest::sharedQueue()->addOperation(categoryCount);

    net->cancelFileOperationsAndProgressWithoutRemovingDBEntry();
    EXPECT_TRUE(registry->list.empty());
    EXPECT_TRUE(wstest::runMainUntil(
        [&] {
            return poll->isCancelled() &&
                   std::all_of(requests.begin(), requests.end(), [](const auto& r) { return r->isCancelled(); });
        },
        10));
    EXPECT_FALSE(categoryCount->isCancelled());
    // The queue runs again, so restored batches can be sent.
    EXPECT_FALSE(queue()->isSuspended());
    categoryCount->cancel();
}

TEST_F(FileOperationQueueTest, PauseResumeAndActivityRows) {
    net->pauseFileOperations();
    EXPECT_TRUE(queue()->isSuspended());
    net->resumeFileOperations();
    EXPECT_FALSE(queue()->isSuspended());

    EXPECT_TRUE(net->retrieveFileOperationRequestsConvertInDummyItems(true).empty());
    auto waiting = batchOf(1, {"w"});
    auto accepted = batchOf(3, {"a"});
    accepted->setProgressID(9);
    accepted->setIsInProgress(true);
    registry->list = {waiting, accepted};
    EXPECT_EQ(net->retrieveNumberOfFileOperationRequests(), 2);
    const pf::Array rows = net->retrieveFileOperationRequestsConvertInDummyItems(true);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0]["activityType"].integerValue(), 101);
    EXPECT_EQ(rows[0]["statusType"].integerValue(), 1);
    EXPECT_EQ(rows[1]["statusType"].integerValue(), 2);
    EXPECT_EQ(rows[1]["progress"].doubleValue(), 0.0);
    EXPECT_TRUE(rows[1]["activityUserInfo"].isEqual(accepted->toDictionary()));
    const pf::Array plain = net->retrieveFileOperationRequestsConvertInDummyItems(false);
    ASSERT_EQ(plain.size(), 2u);
    EXPECT_TRUE(plain[0].isEqual(waiting->toDictionary()));
}

TEST_F(FileOperationQueueTest, WithTheServiceDownEveryEntryPointAnswersAtOnce) {
    serviceUp(false);
    auto batch = batchOf(2, {"c"});
    const struct {
        const char* name;
        std::function<void()> run;
        const char* notification;
        bool carriesBatch;
    } cases[] = {
        {"start", [&] { net->startFileOpeartionOfType(batch); }, kVLFileOperationsFailedNotification, true},
        {"poll", [&] { net->getFileOperationStatusForBatchOperation(batch); }, kVLFileOperationsFailedNotification,
         true},
        {"albums", [&] { net->deleteAlbums(batch); }, kVLFileOperationsFailedNotification, true},
        {"rename", [&] { net->renameFileOrFolder(nullptr, "new"); }, kVLRenameFileOrFolderFinishedNotification, false},
        {"create folder", [&] { net->createFolder("/static/Data/New"); }, kVLCreateNewFolderFinishedNotification,
         false},
    };
    for (const auto& c : cases) {
        NotificationRecorder posted;
        c.run();
        ASSERT_EQ(posted.posted.size(), 1u) << c.name;
        EXPECT_EQ(posted.posted[0].name, c.notification) << c.name;
        if (c.carriesBatch) {
            EXPECT_EQ(posted.posted[0].userInfo[kVLFileOperationBatchOperationKey].object(), batch) << c.name;
        } else {
            EXPECT_TRUE(nettest::errorIn(posted.posted[0].userInfo)) << c.name;
        }
        EXPECT_FALSE(net->fileOperationAPI()) << c.name;
        EXPECT_TRUE(queue()->operations().empty()) << c.name;
    }
    // A pending batch keeps the object through a refused folder creation.
    serviceUp(true);
    registry->list = {batch};
    net->createFolder("/static/Data/New");
    auto object = net->fileOperationAPI();
    ASSERT_TRUE(object);
    serviceUp(false);
    net->createFolder("/static/Data/Other");
    EXPECT_EQ(net->fileOperationAPI(), object);
}

}  // namespace
