// The stored records and their restore: batches of 5 at least 5 s apart on
// the manual clock, startable records only, the service-down deferral,
// hosted-service statuses, lookups by connection, and archives that cannot
// be read.

#include "app/transfers/TransfersTestSupport.h"

#include "app/connection/VLFirmwareItem.h"
#include "app/foundation/VLConstants.h"
#include "app/viewer/VLVorrelDownloadServices.h"
#include "app/viewer/VLVorrelVideoDownloadViewController.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/NotificationCenter.h"

namespace {

using namespace transferstest;

// The two-digit padding makes alphabetical order equal to numeric order up to b99: b02 sorts
// before b10, where b2 would sort after it. The sorted list from requested() can therefore be
// compared directly with names().
std::string recordName(int i) {
    char name[16];
    std::snprintf(name, sizeof name, "b%02d.mp4", i);
    return name;
}

// The helpers store records without starting any download, as if an earlier run had left them, and
// the tests then call restoreDownload. Time moves only through advance(), so batch timers fire
// exactly when a test says so.
class DownloadRecordsTest : public TransfersTest {
protected:
    /// Records for the device files b00.mp4 ... (each a little older than the next).
    std::vector<std::shared_ptr<VLVideoItem>> storeRecords(int count, int first = 0) {
        std::vector<std::shared_ptr<VLVideoItem>> items;
        for (int i = first; i < first + count; ++i) {
            // Each file has its own length, 4000 bytes plus its index.
            files.add(recordName(i), pftest::patternBytes(4000 + i));
            auto item = video(recordName(i), 4000 + i);
            // Set by hand because the item does not go through downloadItem here, and before the
            // item is stored, since later look-ups find the record by this path.
            item->setDownloadTempURL(temporaryOf(recordName(i)));
            net->addToDatabaseItem(item, i == first + count - 1);
            items.push_back(item);
            // Gives every record its own creation time, which the oldest-first restore needs for a
            // fixed order. Twelve records take up 0.12 s, far below the 5 s between batches.
            advance(0.01);
        }
        return items;
    }
    /// The names of the files the device was asked for, sorted.
    std::vector<std::string> requested() {
        std::vector<std::string> out;
        // A path without a slash is kept whole: npos + 1 wraps to 0. Repeated requests stay in the
        // list, so equality with names() also proves that no file was fetched twice.
        for (const auto& r : device->requests()) out.push_back(r.path.substr(r.path.rfind('/') + 1));
        std::sort(out.begin(), out.end());
        return out;
    }
    // The range is half open: names(0, 5) gives b00.mp4 to b04.mp4.
    static std::vector<std::string> names(int from, int to) {
        std::vector<std::string> out;
        for (int i = from; i < to; ++i) out.push_back(recordName(i));
        return out;
    }
    /// The URLs of the queued requests, in queue order.
    std::vector<std::string> queuedURLs() {
        // Not sorted, unlike requested(), because the order in the queue is part of what is
        // tested.
        std::vector<std::string> out;
        for (const auto& r : itemRequests())
            out.push_back((*r->userInfo().dictionary())[kVLRequestUserInfoKeyUrl].stringValue());
        return out;
    }
    /// A device record whose archive is these bytes.
    void storeBrokenRecord(const std::string& url, pf::Data archive) {
        // Writes the object directly instead of going through addToDatabaseItem, which would
        // archive a proper item. The device UID has to be the current one, or the restore would
        // not look at the record.
        vltransfer::inContext([&](const vltransfer::Context& c) {
            auto record = c->insertNewObject<VLDownloadItem>(kVLDownloadItemEntity);
            record->setDeviceUID(env->uid);
            record->setItemURL(url);
            record->setValueForKey(pf::Value(std::move(archive)), "downloadingItem");
            record->setCreationDate(pf::Date::now());
            // A failed ASSERT leaves only the lambda; the look-up below then fails in the helper
            // itself.
            ASSERT_TRUE(c->save());
        });
        advance(0.01);
        ASSERT_TRUE(net->getDownloadingItemWithURL(url)) << url;
    }
};

TEST_F(DownloadRecordsTest, TwelveRecordsStartFiveFiveAndTwoFiveSecondsApart) {
    storeRecords(12);
    long resumed = 0;
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForName(
        kVLDownloadResumedNotification, nullptr, [&](const pf::Notification&) { ++resumed; });

    net->restoreDownload();
    // Seven of the twelve are left, so the timer for the next batch is armed before
    // restoreDownload returns.
    EXPECT_TRUE(net->waitingForScheduledDownloadBatch);
    EXPECT_FALSE(net->downloadBatchRestoreInProgress);
    ASSERT_TRUE(itemQueueDrained());
    EXPECT_EQ(requested(), names(0, 5)) << "the five oldest";
    EXPECT_EQ(resumed, 1);

    advance(4.9);
    // Drained before counting, so a batch started too early would have reached the device and
    // shown up.
    ASSERT_TRUE(itemQueueDrained());
    EXPECT_EQ(requested().size(), 5u) << "not before five seconds";
    // Completes the 5 s: 4.9 alone started nothing, and the last 0.1 brings b05 to b09.
    advance(0.1);
    ASSERT_TRUE(itemQueueDrained());
    EXPECT_EQ(requested(), names(0, 10));
    EXPECT_TRUE(net->waitingForScheduledDownloadBatch);

    advance(5);
    ASSERT_TRUE(itemQueueDrained());
    EXPECT_EQ(requested(), names(0, 12));
    EXPECT_FALSE(net->waitingForScheduledDownloadBatch) << "nothing left: no timer";
    EXPECT_FALSE(net->shouldRestoreDownload);
    EXPECT_EQ(deviceRecords(), 0);
    // One notification per batch and not per file: 5, 5 and 2 records make three.
    EXPECT_EQ(resumed, 3);
}

TEST_F(DownloadRecordsTest, ExactlyFiveRecordsStartTogetherAndArmNoTimer) {
    // The boundary case: one full batch takes every record, so a timer would have nothing to
    // start. Both flags are read before the drain because restoreDownload decides this itself.
    storeRecords(5);
    net->restoreDownload();
    EXPECT_FALSE(net->waitingForScheduledDownloadBatch);
    EXPECT_FALSE(net->shouldRestoreDownload);
    ASSERT_TRUE(itemQueueDrained());
    EXPECT_EQ(requested(), names(0, 5));
}

TEST_F(DownloadRecordsTest, ABusyQueueOrADownServiceStartsNothing) {
    // One batch of five and two left over, so there is always something still waiting while the
    // flags are checked.
    storeRecords(7);
    env->service = false;
    net->restoreDownload();
    EXPECT_TRUE(itemRequests().empty());
    EXPECT_TRUE(net->shouldRestoreDownload) << "remembered for the next successful ping";
    // No timer either: while the service is down, only another call to restoreDownload goes on.
    EXPECT_FALSE(net->waitingForScheduledDownloadBatch);

    env->service = true;
    // b00 stops after 100 of its 4000 bytes and keeps the queue busy when the timer fires.
    device->impairFile(recordName(0), pftest::SimDevice::FileImpairment::stalling(100));
    // Held until counted: a small file could be whole before the count.
    if (!net->itemQueue) net->resetItemQueue();
    net->itemQueue->setSuspended(true);
    net->restoreDownload();
    ASSERT_EQ(itemRequests().size(), 5u);
    EXPECT_TRUE(net->shouldRestoreDownload);
    EXPECT_TRUE(net->waitingForScheduledDownloadBatch);
    net->itemQueue->setSuspended(false);
    // The timer finds the queue busy: nothing starts, the next trigger will.
    ASSERT_TRUE(wstest::runMainUntil([&] { return net->itemQueue->operationCount() == 1; }, 20));
    advance(5);
    // Only the stalled b00. The two leftover records were not started beside it.
    EXPECT_EQ(itemRequests().size(), 1u);
    EXPECT_TRUE(net->shouldRestoreDownload);
    // The timer does not arm itself again on a busy queue; the remembered flag alone carries the
    // two records to the next restoreDownload below.
    EXPECT_FALSE(net->waitingForScheduledDownloadBatch);
    device->releaseStalled();
    ASSERT_TRUE(itemQueueDrained());
    net->restoreDownload();
    ASSERT_TRUE(itemQueueDrained());
    EXPECT_EQ(requested(), names(0, 7));
}

TEST_F(DownloadRecordsTest, PausedAndPostponedRecordsDoNotFillTheBatch) {
    env->agent = "agent-1";
    remote->agent = conntest::remoteDevice("serial-1", "agent-1");
    // Together with the agent set above this makes every stored record a hosted one, the kind that
    // has a status.
    device->setSilent(true);
    const auto items = storeRecords(8);
    // The five oldest are paused by the user or postponed.
    for (int i = 0; i < 5; ++i) net->setStateForItemWithURL(i % 2 ? 2 : 1, DeviceFiles::url(recordName(i)));
    ASSERT_EQ(hostedRecords(), 8);

    // The agent's address resolves nowhere: a started request would fail at once and leave the queue.
    if (!net->itemQueue) net->resetItemQueue();
    net->itemQueue->setSuspended(true);
    net->restoreDownload();
    std::vector<std::string> expected;
    // b05 to b07. A batch filled from the five oldest records before looking at their status would
    // have come out empty.
    for (int i = 5; i < 8; ++i) expected.push_back(DeviceFiles::url(recordName(i)));
    EXPECT_EQ(queuedURLs(), expected) << "only the startable ones, and all of them";
    EXPECT_FALSE(net->waitingForScheduledDownloadBatch) << "no startable record is left: no timer";
    // Cancelled before the queue is let go, so the requests do not start at all.
    net->itemQueue->cancelAllOperations();
    net->itemQueue->setSuspended(false);
    itemQueueDrained();

    // A change of all statuses to 0 leaves the user's pauses alone.
    net->setStateForAllDownloads(0);
    // b01 and b03 go from 2 to 0, while b00, b02 and b04 keep the 1 that stands for the user's
    // pause.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(net->getVorrelVideoDownloadingItemWithURL(DeviceFiles::url(recordName(i)))->downloadStatus(),
                  i % 2 ? 0 : 1)
            << i;
    // Another agent sees none of them.
    env->agent = "agent-2";
    EXPECT_FALSE(net->isAnyVorrelVideoDownloadingItem());
    EXPECT_TRUE(net->fetchAllDatabaseDownloads().empty());
    env->agent = "agent-1";
    // b00 is the oldest record and still has status 1, so a pause does not exclude a record from
    // this look-up.
    EXPECT_EQ(net->firstItemToResumeURLString().value_or(""), DeviceFiles::url(recordName(0)));
    net->removeAllItemsForCurrentTalmetDevice();
    EXPECT_EQ(hostedRecords(), 0);
    device->setSilent(false);
}

TEST_F(DownloadRecordsTest, ArchivesThatAreNoItemDictionaryAreDeletedAndTheRestRestore) {
    // A readable record is stored before and after the four broken ones, which shows that the
    // restore neither stops at a broken record nor loses those behind it.
    storeRecords(1, 0);
    // A sound archive whose root is an array instead of a dictionary.
    storeBrokenRecord("/static/Data/Videos/array.mp4",
                      *pf::KeyedArchiver::archivedDataWithRootObject(pf::Value(pf::Array{pf::Value("a")})));
    pf::Data valid = *pf::KeyedArchiver::archivedDataWithRootObject(pf::Value(pf::Dictionary{{"url", "/x"}}));
    // Half of a valid archive: it begins correctly and then breaks off.
    valid.resize(valid.size() / 2);
    storeBrokenRecord("/static/Data/Videos/truncated.mp4", valid);
    const auto foreign = pf::KeyedArchiver::archivedDataWithRootObject(pf::Value(VLFirmwareItem::create()));
    ASSERT_TRUE(foreign) << "an archive of an object of another class";
    storeBrokenRecord("/static/Data/Videos/foreign.mp4", *foreign);
    storeBrokenRecord("/static/Data/Videos/garbage.mp4", pf::Data{'n', 'o', 't', ' ', 'a', 'n'});
    storeRecords(1, 1);
    ASSERT_EQ(deviceRecords(), 6);

    net->restoreDownload();
    ASSERT_TRUE(itemQueueDrained());
    // b01 is the sixth record and the clock was not advanced, so the four unreadable records took
    // up no places in the batch of five.
    EXPECT_EQ(requested(), names(0, 2)) << "the readable records start";
    EXPECT_EQ(deviceRecords(), 0) << "the unreadable ones were deleted, the others finished";
}

TEST_F(DownloadRecordsTest, LookupsFollowTheConnection) {
    const auto items = storeRecords(2);
    net->addToDatabaseItem(items[0], true);
    EXPECT_EQ(deviceRecords(), 2) << "asked for twice: one record";
    EXPECT_TRUE(net->isDownloadingItemWithURL(DeviceFiles::url(recordName(0))));
    EXPECT_TRUE(net->isAnyDownloadingItem());
    EXPECT_TRUE(net->isItemInDownloadQueue(DeviceFiles::url(recordName(0))));
    // A NAS without an agent looks among the hosted records only.
    env->nas = true;
    // The record is still stored and was found a moment ago; only the kind of record being
    // searched has changed.
    EXPECT_FALSE(net->isItemInDownloadQueue(DeviceFiles::url(recordName(0))));
    EXPECT_FALSE(net->isAnyItemInDownloadQueue());
    env->nas = false;
    // Another device's records are not the current one's.
    env->uid = "UID-2";
    EXPECT_FALSE(net->isDownloadingItemWithURL(DeviceFiles::url(recordName(0))));
    EXPECT_TRUE(net->fetchAllDatabaseDownloads().empty());
    EXPECT_EQ(net->fetchAllDatabaseDownloadsIgnoreDevice().size(), 2u);
    EXPECT_TRUE(net->getDownloadingItemFromAllDevicesForTemporaryItemWithURL(temporaryOf(recordName(1))));
    // The dictionary's url holds the temporary path and not the device's URL, and the record still
    // matches although UID-2 is current.
    net->removeFromDatabaseIgnoreDeviceItem(pf::Value(pf::Dictionary{{"url", temporaryOf(recordName(1))}}));
    EXPECT_EQ(net->fetchAllDatabaseDownloadsIgnoreDevice().size(), 1u) << "matched by its temporary path";
    // Back to the device the records belong to, because the removal that follows goes by the
    // current one.
    env->uid = "UID-1";
    net->removeFromDatabaseItem(pf::Value(std::static_pointer_cast<VLBaseItem>(items[0])));
    EXPECT_EQ(deviceRecords(), 0);
}

TEST_F(DownloadRecordsTest, TheDownloadScreenReadsAndChangesTheStoredRecordsThroughItsServices) {
    // The provider has no services until they are installed, and it is shared state, so the test
    // uninstalls them at its end.
    VLInstallVorrelDownloadServices();
    const auto downloads = VLVorrelDownloadNeighboursProvider::current();
    ASSERT_TRUE(downloads);
    env->agent = "agent-1";
    remote->agent = conntest::remoteDevice("serial-1", "agent-1");
    device->setSilent(true);
    const auto items = storeRecords(2);
    const std::string url = DeviceFiles::url(recordName(0));

    const auto record = downloads->getVorrelVideoDownloadingItemWithURL(url);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->talmetUID, "agent-1");
    EXPECT_EQ(record->videoItemURL, url);
    EXPECT_EQ(record->tempItemURL, temporaryOf(recordName(0)));
    EXPECT_EQ(record->downloadStatus, 0);
    ASSERT_TRUE(downloads->getDownloadingItemForTemporaryItemWithURL(temporaryOf(recordName(1))));
    EXPECT_EQ(downloads->getDownloadingItemForTemporaryItemWithURL(temporaryOf(recordName(1)))->videoItemURL,
              DeviceFiles::url(recordName(1)));

    // The user's pause, as the screen stores it.
    downloads->setStateForItemWithURL(1, url);
    EXPECT_EQ(net->getVorrelVideoDownloadingItemWithURL(url)->downloadStatus(), 1);
    // Fetched again instead of read from the earlier record. The change made through the services
    // is seen by net and by the services alike, so both work on one store.
    EXPECT_EQ(downloads->getVorrelVideoDownloadingItemWithURL(url)->downloadStatus, 1);

    // Another agent's screen sees none of them, but the look-up over every device still finds the record.
    env->agent = "agent-2";
    EXPECT_FALSE(downloads->getVorrelVideoDownloadingItemWithURL(url));
    const auto anywhere =
        downloads->getDownloadingItemFromAllDevicesForTemporaryItemWithURL(temporaryOf(recordName(0)));
    ASSERT_TRUE(anywhere);
    EXPECT_EQ(anywhere->talmetUID, "agent-1");
    // Restored before the removal, since the look-ups after it find records of the current agent
    // only.
    env->agent = "agent-1";

    downloads->removeFromDatabaseItem(items[0]);
    EXPECT_FALSE(downloads->getVorrelVideoDownloadingItemWithURL(url));
    // The other record is untouched: removal goes by the item and does not clear the agent's list.
    EXPECT_TRUE(downloads->getVorrelVideoDownloadingItemWithURL(DeviceFiles::url(recordName(1))));

    VLUninstallVorrelDownloadServices();
    EXPECT_FALSE(VLVorrelDownloadNeighboursProvider::current());
}

}  // namespace
