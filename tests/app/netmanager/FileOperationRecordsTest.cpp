// The stored file-operation records on the object store: one record per
// batch whatever it is sent again, the progress id, records that survive a
// reopen of Model.sqlite (read back with the sqlite3 tool), the restore
// dispatch per stored kind, and records of other devices left alone.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <memory>

#include "app/connection/VLAPIVersionsManager.h"
#include "app/connection/VLLandedConnectionDeviceWork.h"
#include "app/core/ItemTestSupport.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLFileOperation.h"
#include "app/core/VLItemInProgress.h"
#include "app/core/VLOperationConstants.h"
#include "app/netmanager/VLNetManager.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/store/FetchRequest.h"
#include "support/NetManagerTestSupport.h"

namespace {

struct RecordsRegistry : VLBatchOperationRegistry {
    std::vector<VLBatchOperationPtr> list;
    std::vector<VLBatchOperationPtr> batchOperations() const override { return list; }
    bool hasBatchOperations() const override { return !list.empty(); }
    void addBatchOperation(const VLBatchOperationPtr& b) override { list.push_back(b); }
    void removeAllBatchOperation() override { list.clear(); }
};

VLBatchOperationPtr recordsBatchOf(long type, std::vector<std::string> ids, const std::string& to = "/static/Data/To") {
    auto batch = VLBatchOperation::create();
    batch->setOperationType(type);
    batch->setSourceFolderURL("/static/Data/From");
    batch->setDestinationFolderURL(to);
    for (const auto& id : ids) {
        batch->items().push_back(
            pf::Dictionary{{"uniqueIdentifier", id}, {"url", id}, {"title", "T " + id}, {"type", 1}});
    }
    return batch;
}

/// The sqlite3 tool's answer to one query on the store file.
std::string sqlite(const std::string& query) {
    const std::string command = "sqlite3 -batch -noheader '" + itemtest::storePath() + "' \"" + query + "\" 2>&1";
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, p)) out += buffer;
        pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

class FileOperationRecordsTest : public nettest::NetManagerTest {
protected:
    void SetUp() override {
        nettest::NetManagerTest::SetUp();
        services = itemtest::RecordingServices::install();
        open();
        VLBatchOperationRegistryProvider::setCurrent(registry);
        net->installServices();
        serviceUp(true);
    }
    void TearDown() override {
        VLFileOperationRecordsProvider::setCurrent(nullptr);
        VLBatchOperationRegistryProvider::setCurrent(nullptr);
        VLAppDelegateProvider::setCurrent(nullptr);
        app.reset();
        VLItemServicesProvider::setCurrent(nullptr);
        VLAPIVersionsManager::resetSharedInstance();
        VLAdministrationGatesProvider::setCurrent(nullptr);
        nettest::NetManagerTest::TearDown();
    }
    /// Opens (or reopens) the store file.
    void open() {
        VLAppDelegateProvider::setCurrent(nullptr);
        app.reset();
        app = std::make_shared<VLPelloranAppDelegate>(itemtest::itemModel);
        VLAppDelegateProvider::setCurrent(app);
        ASSERT_TRUE(app->persistentStoreCoordinator());
    }
    std::vector<std::shared_ptr<VLFileOperation>> operations() {
        std::vector<std::shared_ptr<VLFileOperation>> out;
        const auto found = app->managedObjectContext()->executeFetchRequest(pf::FetchRequest(kVLFileOperationEntity));
        if (found) {
            for (const auto& o : *found) out.push_back(std::dynamic_pointer_cast<VLFileOperation>(o));
        }
        return out;
    }
    std::size_t itemRecords() {
        const auto found = app->managedObjectContext()->executeFetchRequest(pf::FetchRequest(kVLItemInProgressEntity));
        return found ? found->size() : 0;
    }
    /// Which request the n-th fake link started.
    std::vector<std::string> endpointsStarted(std::size_t from) {
        std::vector<std::string> out;
        for (std::size_t i = from; i < links->links.size(); ++i) {
            if (!links->links[i]->starts.empty()) out.push_back(links->links[i]->starts.front().endpoint);
        }
        return out;
    }

    std::shared_ptr<itemtest::RecordingServices> services;
    std::shared_ptr<VLPelloranAppDelegate> app;
    std::shared_ptr<RecordsRegistry> registry = std::make_shared<RecordsRegistry>();
};

TEST_F(FileOperationRecordsTest, ABatchIsStoredOnceAndItsProgressIdSurvivesAReopen) {
    auto copy = recordsBatchOf(2, {"/a.mp4", "/b.mp4"});
    net->addDatabaseEntryForBatchOepration(copy, true);
    net->addDatabaseEntryForBatchOepration(copy, true);  // sent again: nothing new
    // Another batch that starts with the same item (a move after the copy) is a batch of its own.
    auto move = recordsBatchOf(1, {"/a.mp4"});
    net->addDatabaseEntryForBatchOepration(move, true);
    ASSERT_EQ(operations().size(), 2u);
    EXPECT_EQ(itemRecords(), 3u);
    EXPECT_EQ(net->searchDBEntryForBatchOperation(copy), "UID-1");
    EXPECT_EQ(net->searchDBEntryForBatchOperation(recordsBatchOf(3, {"/zzz"})), std::nullopt);

    net->updateBatchOperation(copy, 4711);
    open();
    // The file itself holds the two batches and three items, read by another program.
    const std::string operationTable = sqlite(
        "SELECT name FROM sqlite_master WHERE type='table' AND name LIKE '%FileOperation%' "
        "AND name NOT LIKE '%Item%' AND name NOT LIKE '%Transfer%' LIMIT 1;");
    const std::string itemTable =
        sqlite("SELECT name FROM sqlite_master WHERE type='table' AND name LIKE '%ItemInProgress%' LIMIT 1;");
    ASSERT_FALSE(operationTable.empty());
    ASSERT_FALSE(itemTable.empty());
    EXPECT_EQ(sqlite("SELECT COUNT(*) FROM " + operationTable + ";"), "2");
    EXPECT_EQ(sqlite("SELECT COUNT(*) FROM " + itemTable + ";"), "3");
    const auto stored = operations();
    ASSERT_EQ(stored.size(), 2u);
    int withProgress = 0;
    for (const auto& o : stored) {
        if (o->progressID().hasValue()) {
            ++withProgress;
            EXPECT_EQ(o->progressID().integerValue(), 4711);
            EXPECT_EQ(o->operationType().integerValue(), 2);
            EXPECT_EQ(o->itemsInProgress().size(), 2u);
        }
    }
    EXPECT_EQ(withProgress, 1);

    // Removing the copy leaves the move's records.
    net->removeDBEntryForBatchOperation(copy);
    EXPECT_EQ(operations().size(), 1u);
    EXPECT_EQ(itemRecords(), 1u);
    EXPECT_EQ(operations().front()->operationType().integerValue(), 1);
}

TEST_F(FileOperationRecordsTest, RestoreDispatchesEachStoredKindForTheCurrentDeviceOnly) {
    auto apis = VLAPIVersionsManager::sharedInstance();
    const struct {
        const char* name;
        long type;
        bool progress;
        bool fileOperation3;
        std::vector<std::string> sent;
    } cases[] = {
        {"copy with progress id", 2, true, false, {"getOperationStatus.psp"}},
        {"delete without progress id", 3, false, false, {"fileOperation.psp"}},
        {"album deletion", 6, false, false, {"deleteAlbum.psp"}},
        {"photo playlists, fileOperation 3", 10, false, true, {"fileOperation.psp"}},
        {"photo playlists, older", 10, false, false, {"deletePhotoPlaylist.psp"}},
        {"favourite", 4, false, false, {}},
    };
    for (const auto& c : cases) {
        net->removeAllFileOperationsFromDB();
        registry->list.clear();
        net->cancelFileOperationsAndProgressWithoutRemovingDBEntry();
        apis->setAvailableAPIs(nullptr);
        if (c.fileOperation3) {
            auto list = std::make_shared<VLAPIVersionsManager::APIList>();
            list->push_back(
                VLAPIItem::itemWithDictionary(pf::Dictionary{{"name", "fileOperation"}, {"revisionAPI", "3"}}));
            apis->setAvailableAPIs(list);
        }
        auto batch = recordsBatchOf(c.type, {"/r1", "/r2"});
        net->addDatabaseEntryForBatchOepration(batch, true);
        if (c.progress) net->updateBatchOperation(batch, 99);
        // A record of another device.
        manager->startPingRequestFinishedWithResult(nettest::goodPing("2.1", 0, "UID-OTHER"));
        net->addDatabaseEntryForBatchOepration(recordsBatchOf(2, {"/other"}), true);
        serviceUp(true);  // back to UID-1
        open();

        const std::size_t from = links->links.size();
        net->restoreFileOperations();
        // The first request of a series goes out after a short wait.
        pf::test::advance(VLFileOperationAPI::kFirstRequestDelay + 1);
        std::vector<std::string> sent = endpointsStarted(from);
        std::erase(sent, std::string("serviceStatus.psp"));
        EXPECT_EQ(sent, c.sent) << c.name;
        if (c.progress) {
            ASSERT_EQ(registry->list.size(), 1u) << c.name;
            EXPECT_EQ(registry->list.front()->progressID().integerValue(), 99) << c.name;
            EXPECT_TRUE(registry->list.front()->isInProgress()) << c.name;
            EXPECT_EQ(registry->list.front()->items().size(), 2u) << c.name;
        }
        if (c.sent.empty()) {
            EXPECT_TRUE(registry->list.empty()) << c.name;
        }
        // The other device's record is untouched.
        int other = 0;
        for (const auto& o : operations()) other += o->deviceUID() == std::optional<std::string>("UID-OTHER") ? 1 : 0;
        EXPECT_EQ(other, 1) << c.name;
    }
}

TEST_F(FileOperationRecordsTest, RestoreDoesNothingWhileBatchesAreKnownAndDropsRecordsWithoutItems) {
    auto batch = recordsBatchOf(3, {"/k"});
    net->addDatabaseEntryForBatchOepration(batch, true);
    registry->list = {recordsBatchOf(1, {"/known"})};
    const std::size_t from = links->links.size();
    net->restoreFileOperations();
    EXPECT_EQ(endpointsStarted(from).size(), 0u);
    EXPECT_EQ(operations().size(), 1u);

    // Item records cleared (as after an update): the empty batch is deleted, not sent.
    registry->list.clear();
    const auto context = app->managedObjectContext();
    for (const auto& o : operations()) {
        for (const auto& i : o->itemsInProgress()) context->deleteObject(i);
    }
    ASSERT_TRUE(context->save());
    net->restoreFileOperations();
    std::vector<std::string> sent = endpointsStarted(from);
    std::erase(sent, std::string("serviceStatus.psp"));
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(operations().empty());
    open();
    EXPECT_TRUE(operations().empty());
}

TEST_F(FileOperationRecordsTest, AtLaunchTheKeepAlivesDeviceWorkGoesToTheAPIListAndTheFileOperationQueue) {
    VLInstallLandedConnectionDeviceWork();
    auto apis = VLAPIVersionsManager::sharedInstance();
    ASSERT_TRUE(std::dynamic_pointer_cast<VLLandedConnectionDeviceWork>(VLConnectionDeviceWorkProvider::current()));
    EXPECT_EQ(std::dynamic_pointer_cast<VLAPIVersionsManager>(VLWebServiceFeatureGatesProvider::current()), apis);
    EXPECT_EQ(std::dynamic_pointer_cast<VLAPIVersionsManager>(VLAdministrationGatesProvider::current()), apis);
    net->addDatabaseEntryForBatchOepration(recordsBatchOf(3, {"/w1", "/w2"}), true);
    registry->list.clear();
    // Every call started so far (a request object may start several), the keep-alive's pings left out.
    auto started = [&] {
        std::vector<std::string> out;
        for (const auto& l : links->links) {
            for (const auto& call : l->starts) {
                if (call.endpoint != "serviceStatus.psp") out.push_back(call.endpoint);
            }
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    // What one good reply of the device started.
    auto sentOnReply = [&](const std::string& uid) {
        std::vector<std::string> before = started();
        manager->startPingRequestFinishedWithResult(nettest::goodPing("2.1", 0, uid));
        net->cancelPing();
        pf::test::advance(VLFileOperationAPI::kFirstRequestDelay + 1);
        std::vector<std::string> after = started(), added;
        std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(added));
        return added;
    };

    // No list yet: it is asked for, and the stored batch is sent again. The network manager asks
    // for the network's kind on every reply, and for its name when the device is new.
    EXPECT_EQ(sentOnReply("UID-1"), (std::vector<std::string>{"fileOperation.psp", "getAPIVersions.psp",
                                                              "getConnectedNetwork.psp", "isAP.psp"}));
    EXPECT_EQ(net->retrieveNumberOfFileOperationRequests(), 1);

    // Stopping the network work stops the queue and keeps the record.
    net->stopNetworkActivity();
    EXPECT_EQ(net->retrieveNumberOfFileOperationRequests(), 0);
    EXPECT_EQ(operations().size(), 1u);

    // The same device with its list: the list is not asked for again, the batch is restored again.
    auto list = std::make_shared<VLAPIVersionsManager::APIList>();
    list->push_back(VLAPIItem::itemWithDictionary(pf::Dictionary{{"name", "fileOperation.psp"}}));
    apis->setAvailableAPIs(list);
    EXPECT_EQ(sentOnReply("UID-1"), (std::vector<std::string>{"fileOperation.psp", "isAP.psp"}));

    // Another device at the address: its predecessor's list goes and a new one is asked for.
    net->stopNetworkActivity();
    EXPECT_EQ(sentOnReply("UID-2"),
              (std::vector<std::string>{"getAPIVersions.psp", "getConnectedNetwork.psp", "isAP.psp"}));
    EXPECT_FALSE(apis->availableAPIs());
    EXPECT_EQ(operations().size(), 1u);
}

TEST_F(FileOperationRecordsTest, APollAnsweredWithoutJSONLosesNoStoredBatch) {
    // The link of the first request to the endpoint started from the `from`-th link on.
    auto linkFor = [&](const std::string& endpoint, std::size_t from) -> wstest::FakeLinkState* {
        for (std::size_t i = from; i < links->links.size(); ++i) {
            const auto& l = links->links[i];
            if (!l->starts.empty() && l->starts.front().endpoint == endpoint) return l.get();
        }
        return nullptr;
    };
    auto optID = [](const wstest::FakeLinkState& l) {
        for (const auto& p : l.call().parameters) {
            if (p.name == "optID") return p.value;
        }
        return std::string();
    };
    const std::size_t from = links->links.size();
    net->startFileOpeartionOfType(recordsBatchOf(3, {"/p1", "/p2"}));
    pf::test::advance(VLFileOperationAPI::kFirstRequestDelay + 1);
    wstest::FakeLinkState* start = linkFor("fileOperation.psp", from);
    ASSERT_TRUE(start);
    start->finish(wstest::okReply(R"({"optID": 7})"));
    pf::test::advance(VLFileOperationAPI::kFirstRequestDelay + 1);
    wstest::FakeLinkState* poll = linkFor("getOperationStatus.psp", from);
    ASSERT_TRUE(poll);
    EXPECT_EQ(optID(*poll), "7");
    for (int i = 0; i < 4; ++i) poll->finish("<html><body>Service busy</body></html>");
    EXPECT_EQ(poll->retries, 3);

    // The device may still be working on it: the record keeps the batch and its progress id,
    // in the file too, and the next run's restore asks for the same operation again.
    registry->list.clear();
    open();
    const auto stored = operations();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored.front()->progressID().integerValue(), 7);
    EXPECT_EQ(stored.front()->itemsInProgress().size(), 2u);
    const std::size_t again = links->links.size();
    net->restoreFileOperations();
    pf::test::advance(VLFileOperationAPI::kFirstRequestDelay + 1);
    wstest::FakeLinkState* repoll = linkFor("getOperationStatus.psp", again);
    ASSERT_TRUE(repoll);
    EXPECT_EQ(optID(*repoll), "7");
}

}  // namespace
