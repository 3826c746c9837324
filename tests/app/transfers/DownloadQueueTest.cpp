// Item downloads from the simulated device: a whole file booked once, the
// duplicate refused, an empty file, refusals and cut connections failing
// with the record kept, resume from the temporary file's size (also from a
// device that ignores Range), the hosted agent's time-out and record kind,
// and the queue widths.

#include "app/transfers/TransfersTestSupport.h"

#include "app/core/VLLocalStoreServices.h"
#include "app/foundation/VLConstants.h"
#include "app/notifications/VLNotificationConstants.h"
#include "platform/foundation/NotificationCenter.h"

namespace {

using namespace transferstest;

// Downloads end asynchronously, so the tests queue an item through net, drain the item queue and
// only then look at the files, records and activities. Tests that hold the device stalled or
// silent read the queue first, then release and cancel, so that the final drain can come to an
// end.
class DownloadQueueTest : public TransfersTest {
protected:
    /// Downloads the item and waits until the queue is empty.
    bool download(const std::shared_ptr<VLBaseItem>& item) {
        net->downloadItem(item);
        // True says only that the queue emptied. A refused or cut download drains as well, so
        // callers still have to check the file, the record and the activity.
        return itemQueueDrained();
    }
    static bool exists(const std::string& path) { return std::filesystem::exists(path); }
};

TEST_F(DownloadQueueTest, AFileArrivesWholeIsBookedOnceAndItsRecordGoes) {
    // 3145745 bytes: the odd tail of 17 keeps the end off any round block size, so a lost or
    // repeated last piece changes the hash compared below.
    const std::string bytes = pftest::patternBytes(3 * 1024 * 1024 + 17);
    files.add("movie.mp4", bytes);
    auto item = video("movie.mp4", bytes.size());
    long finished = 0;
    // The handler counts through a reference, so finished is declared before token and outlives
    // it.
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForName(
        kVLWANDownloadFinishedNotification, nullptr, [&](const pf::Notification&) { ++finished; });

    net->downloadItem(item);
    // Read before the drain on purpose: the record has to exist while the download is still
    // pending, because a restore has nothing else to start from. The same count is 0 once the file
    // is booked.
    EXPECT_EQ(deviceRecords(), 1) << "the record is written with the request";
    EXPECT_TRUE(item->downloading());
    EXPECT_TRUE(app->isIdleTimerDisabled());
    ASSERT_TRUE(itemQueueDrained());

    ASSERT_TRUE(exists(destinationOf("movie.mp4")));
    EXPECT_EQ(sha256Hex(fileBytes(destinationOf("movie.mp4"))), sha256Hex(bytes));
    EXPECT_FALSE(exists(temporaryOf("movie.mp4"))) << "the temporary file became the destination";
    EXPECT_EQ(deviceRecords(), 0);
    EXPECT_EQ(activities->count(kVLActivityStatusTypeComplete), 1);
    EXPECT_EQ(finished, 1);
    // Counted on the device's side, which would also show a second fetch that left the same local
    // file behind.
    EXPECT_EQ(fileRequests("movie.mp4").size(), 1u);
    // Indexed: the same item is not fetched again.
    EXPECT_FALSE(VLLocalContentManager::sharedInstance()->downloadPathForUrl(DeviceFiles::url("movie.mp4"), 1));
    net->downloadItem(item);
    // Checked without a drain: the second call must not even queue a request.
    EXPECT_TRUE(itemRequests().empty());
}

TEST_F(DownloadQueueTest, TheSameItemAskedForTwiceWhileQueuedIsOneDownload) {
    const std::string bytes = pftest::patternBytes(200000);
    files.add("twice.mp4", bytes);
    // Held before its first byte: no partial file yet, however slowly the checks below run.
    device->impairFile("twice.mp4", pftest::SimDevice::FileImpairment::stalling(0));
    auto item = video("twice.mp4", bytes.size());
    net->downloadItem(item);
    net->downloadItem(item);
    EXPECT_EQ(itemRequests().size(), 1u);
    EXPECT_EQ(deviceRecords(), 1);
    // A queued request without a record does not stop a new one.
    net->removeFromDatabaseItem(pf::Value(std::static_pointer_cast<VLBaseItem>(item)));
    // The duplicate check rests on the stored record and not on the queue. The second call found
    // the record and added nothing; with the record gone, this third call queues a second request
    // although the first is still held.
    net->downloadItem(item);
    EXPECT_EQ(itemRequests().size(), 2u);
    // Clean-up: the held answer is let go and both requests are cancelled, so nothing runs on past
    // the test. How they end does not matter here, hence the unchecked drain.
    device->releaseStalled();
    net->itemQueue->cancelAllOperations();
    itemQueueDrained();
}

TEST_F(DownloadQueueTest, AnEmptyFileIsAskedForAndEndsAsACompleteEmptyLocalFileBookedOnce) {
    files.add("empty.mp4", "");
    auto item = video("empty.mp4", 0);
    ASSERT_TRUE(download(item));
    EXPECT_EQ(fileRequests("empty.mp4").size(), 1u) << "an empty file is requested like any other";
    // An ASSERT, because file_size without an error_code throws when the file is missing.
    ASSERT_TRUE(exists(destinationOf("empty.mp4")));
    EXPECT_EQ(std::filesystem::file_size(destinationOf("empty.mp4")), 0u);
    EXPECT_EQ(activities->count(kVLActivityStatusTypeComplete), 1);
    EXPECT_EQ(activities->count(kVLActivityStatusTypeFailed), 0);
    EXPECT_EQ(deviceRecords(), 0);
}

TEST_F(DownloadQueueTest, AZeroSizeItemTheDeviceDoesNotHaveFailsInsteadOfBookingAnEmptyFile) {
    // The file is deliberately not added to the device. Zero bytes expected and zero bytes stored
    // would match, so comparing sizes cannot tell this case from the real empty file above; the
    // device's refusal has to decide.
    auto item = video("missing.mp4", 0);
    ASSERT_TRUE(download(item));
    EXPECT_FALSE(exists(destinationOf("missing.mp4")));
    EXPECT_EQ(activities->count(kVLActivityStatusTypeComplete), 0);
    EXPECT_EQ(activities->count(kVLActivityStatusTypeFailed), 1);
}

TEST_F(DownloadQueueTest, ARefusalFailsTheDownloadWithNothingBookedAndTheRecordKept) {
    const std::string bytes = pftest::patternBytes(50000);
    files.add("refused.mp4", bytes);
    struct Case {
        const char* name;
        int status;
    };
    for (const Case c : {Case{"404", 404}, Case{"500", 500}}) {
        SCOPED_TRACE(c.name);
        // The counts below are per pass; without the clearing, the 500 pass would also count the
        // failure of the 404 pass.
        activities->added.clear();
        // The refusal carries a body of its own, and that text must not end up as the movie.
        device->answerRaw("refused.mp4", "no such file", c.status);
        auto item = video("refused.mp4", bytes.size());
        ASSERT_TRUE(download(item));
        EXPECT_FALSE(exists(destinationOf("refused.mp4")));
        // Still 1 in the second pass: the record kept after the 404 is for the same URL, so the
        // next attempt reuses it and adds no second one.
        EXPECT_EQ(deviceRecords(), 1) << "kept for a later restore";
        EXPECT_EQ(activities->count(kVLActivityStatusTypeFailed), 1);
        EXPECT_EQ(activities->count(kVLActivityStatusTypeComplete), 0);
        // Mind the sense of the result: a path comes back while the URL still needs downloading,
        // and nothing comes back once it is indexed, as the first test checks after its download.
        EXPECT_TRUE(VLLocalContentManager::sharedInstance()->downloadPathForUrl(DeviceFiles::url("refused.mp4"), 1))
            << "not indexed";
        device->reset();
    }
}

TEST_F(DownloadQueueTest, ACutConnectionFailsKeepsTheRecordAndTheNextRestoreResumesFromTheTemporarySize) {
    const std::string bytes = pftest::patternBytes(2 * 1024 * 1024 + 5);
    files.add("cut.mp4", bytes);
    // Every answer is cut, the engine's own retry on a fresh connection too.
    device->impairFile("cut.mp4", pftest::SimDevice::FileImpairment::dropping(700000), -1);
    auto item = video("cut.mp4", bytes.size());
    ASSERT_TRUE(download(item));
    EXPECT_EQ(activities->count(kVLActivityStatusTypeFailed), 1);
    const auto& failed = activities->added.back();
    EXPECT_EQ(failed.type, kVLActivityTypeDownload);
    EXPECT_TRUE(failed.info[kVLErrorKey].isObject()) << "the error goes with the activity";
    EXPECT_EQ(failed.info[kVLNotificationActivityNrOfCompleteItemsKey].integerValue(), 0);
    EXPECT_EQ(deviceRecords(), 1);
    ASSERT_TRUE(exists(temporaryOf("cut.mp4")));
    // The size is measured and not taken to be 700000, since how much reaches the disk before the
    // cut is not fixed. The checks below ask only for more than nothing and less than the full
    // 2097157 bytes.
    const auto partial = std::filesystem::file_size(temporaryOf("cut.mp4"));
    EXPECT_GT(partial, 0u);
    EXPECT_LT(partial, bytes.size());

    // Lifts the cut and also empties the request log: the single request found below is the one
    // made by the restore.
    device->reset();
    net->restoreDownload();
    ASSERT_TRUE(itemQueueDrained());
    const auto again = fileRequests("cut.mp4");
    ASSERT_EQ(again.size(), 1u);
    // The range is open-ended and starts at the first byte not yet on disk. With 700000 bytes
    // stored it reads "bytes=700000-" and 1397157 bytes are still to come.
    EXPECT_EQ(again[0].header("Range").value_or(""), "bytes=" + std::to_string(partial) + "-");
    ASSERT_TRUE(exists(destinationOf("cut.mp4")));
    EXPECT_EQ(sha256Hex(fileBytes(destinationOf("cut.mp4"))), sha256Hex(bytes));
    EXPECT_EQ(deviceRecords(), 0);
}

TEST_F(DownloadQueueTest, ADeviceIgnoringRangeOnResumeGivesTheWholeFileNeverADoubledOne) {
    const std::string bytes = pftest::patternBytes(1024 * 1024 + 3);
    files.add("whole.mp4", bytes);
    device->impairFile("whole.mp4", pftest::SimDevice::FileImpairment::dropping(300000), -1);
    ASSERT_TRUE(download(video("whole.mp4", bytes.size())));
    ASSERT_TRUE(exists(temporaryOf("whole.mp4")));
    device->reset();
    // Set after the reset, which would otherwise drop it again. The device now answers the resume
    // with the file from byte 0.
    device->impairFile("whole.mp4", pftest::SimDevice::FileImpairment::ignoringRange());
    net->restoreDownload();
    ASSERT_TRUE(itemQueueDrained());
    ASSERT_EQ(fileRequests("whole.mp4").size(), 1u);
    // Proves that the resume path was taken; a plain request from the start would satisfy the size
    // and hash checks too.
    EXPECT_TRUE(fileRequests("whole.mp4")[0].header("Range").has_value());
    ASSERT_TRUE(exists(destinationOf("whole.mp4")));
    // Appending the full answer to a partial file of 300000 bytes would give 1348579 bytes instead
    // of 1048579, so the partial content has to be discarded when the range is not honoured.
    EXPECT_EQ(std::filesystem::file_size(destinationOf("whole.mp4")), bytes.size());
    EXPECT_EQ(sha256Hex(fileBytes(destinationOf("whole.mp4"))), sha256Hex(bytes));
}

TEST_F(DownloadQueueTest, WithAHostedAgentDownloadsWaitAnHourAndVideosGetHostedRecords) {
    env->agent = "agent-1";
    remote->agent = conntest::remoteDevice("serial-1", "agent-1");
    // A silent device keeps both requests in the queue, where their time-out and records can be
    // inspected.
    device->setSilent(true);
    auto movie = video("hosted.mp4", 1000);
    auto other = VLBaseItem::itemWithDictionary(pf::Dictionary{{"url", std::string("/static/Data/Music/song.mp3")},
                                                               {"title", std::string("song")},
                                                               {"size", 1000ULL},
                                                               {"contentType", 2}},
                                                delegate->managedObjectContext());
    net->downloadItem(movie);
    net->downloadItem(other);
    const auto requests = itemRequests();
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& r : requests) EXPECT_DOUBLE_EQ(r->timeOutSeconds(), 3600);
    // The kind of record depends on the item and not on the connection alone: both were queued
    // under the same agent, yet the song is stored as a device record.
    EXPECT_EQ(hostedRecords(), 1) << "the video";
    EXPECT_EQ(deviceRecords(), 1) << "the song";
    EXPECT_TRUE(net->getVorrelVideoDownloadingItemWithURL(DeviceFiles::url("hosted.mp4")));
    EXPECT_EQ(net->itemQueue->maxConcurrentOperationCount(), 1) << "one at a time over remote access";
    EXPECT_EQ(RQEHTTPRequest::sharedQueue()->maxConcurrentOperationCount(), 1);
    // Asked for again: its hosted record is set back to downloadable, not doubled.
    net->setStateForItemWithURL(2, DeviceFiles::url("hosted.mp4"));
    net->addToDatabaseItem(movie, true);
    EXPECT_EQ(hostedRecords(), 1);
    // Status 2 was set just above; adding the item again brings it back to 0 in the same record.
    EXPECT_EQ(net->getVorrelVideoDownloadingItemWithURL(DeviceFiles::url("hosted.mp4"))->downloadStatus(), 0);
    // Cancelled while the device is still silent, so neither request can be answered first.
    net->itemQueue->cancelAllOperations();
    device->setSilent(false);
    itemQueueDrained();
}

TEST_F(DownloadQueueTest, ARunningDownloadIsListedWithItsRecordedSizeAndAFileLeftOverIsNot) {
    const std::string bytes = pftest::patternBytes(300000);
    files.add("listed.mp4", bytes);
    device->impairFile("listed.mp4", pftest::SimDevice::FileImpairment::stalling(100000));
    net->downloadItem(video("listed.mp4", bytes.size()));
    ASSERT_EQ(device->waitStalled(1), 1);
    // The device having stalled does not mean its bytes are written here yet, so the main loop
    // runs until the partial file has exactly 100000 bytes.
    ASSERT_TRUE(wstest::runMainUntil([] {
        std::error_code error;
        // With an error_code a missing file gives the largest uintmax_t instead of an exception,
        // so the condition is simply false until the file appears.
        return std::filesystem::file_size(temporaryOf("listed.mp4"), error) == 100000;
    }));
    // Lies in the same folder but has neither record nor request, so the listing has to skip it.
    pftest::writeFile(temporaryOf("left.mp4"), "no download owns this");

    const auto items = VLLocalContentManager::sharedInstance()->getLocalTemporaryContentInFolder(
        VLLocalContentManager::tempMoviePath());
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->itemUrl(), temporaryOf("listed.mp4"));
    EXPECT_TRUE(items[0]->downloading());
    // 300000, although only 100000 bytes are on disk at this moment.
    EXPECT_EQ(items[0]->size(), bytes.size()) << "the size of the record's item, not of the partial file";
    EXPECT_FALSE(items[0]->downloadStartedOnWAN());
    EXPECT_FALSE(items[0]->downloadStartedOnAnotherDevice());

    device->releaseStalled();
    net->itemQueue->cancelAllOperations();
    itemQueueDrained();
}

TEST_F(DownloadQueueTest, AHostedVideoStartedUnderAnotherAgentIsListedAsStartedElsewhere) {
    env->agent = "agent-1";
    remote->agent = conntest::remoteDevice("serial-1", "agent-1");
    device->setSilent(true);
    net->downloadItem(video("elsewhere.mp4", 5000));
    ASSERT_EQ(hostedRecords(), 1);
    net->itemQueue->cancelAllOperations();
    device->setSilent(false);
    itemQueueDrained();
    // Written by hand, because the silent device sent no bytes and the look-ups below go by the
    // temporary path.
    pftest::writeFile(temporaryOf("elsewhere.mp4"), "part");
    // A lambda, so that each call reads the folder afresh.
    auto listed = [] {
        return VLLocalContentManager::sharedInstance()->getLocalTemporaryContentInFolder(
            VLLocalContentManager::tempMoviePath());
    };
    // No request runs for it, so it is not listed; the record still tells where it was started.
    EXPECT_TRUE(listed().empty());
    auto services = localStoreServices();
    EXPECT_TRUE(services->hasHostedDownloadForTemporaryItemWithURL(temporaryOf("elsewhere.mp4"), false));
    env->agent = "agent-2";
    remote->agent = conntest::remoteDevice("serial-2", "agent-2");
    // The flag matters once the agent differs: for the same path, false finds the record under
    // agent-1 but not under agent-2, while true finds it under agent-2 as well.
    EXPECT_FALSE(services->hasHostedDownloadForTemporaryItemWithURL(temporaryOf("elsewhere.mp4"), false));
    EXPECT_TRUE(services->hasHostedDownloadForTemporaryItemWithURL(temporaryOf("elsewhere.mp4"), true));
    const auto records = services->fetchAllDatabaseDownloadsIgnoreDevice();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_TRUE(records[0].isHostedVideoDownload);
    EXPECT_EQ(records[0].tempItemURL, temporaryOf("elsewhere.mp4"));
    ASSERT_TRUE(records[0].downloadingItem);
}

TEST_F(DownloadQueueTest, ResettingTheQueueCancelsEveryDownloadAndSetsTheWidths) {
    for (int i = 0; i < 3; ++i) files.add("r" + std::to_string(i) + ".mp4", pftest::patternBytes(300000));
    for (int i = 0; i < 3; ++i)
        device->impairFile("r" + std::to_string(i) + ".mp4", pftest::SimDevice::FileImpairment::stalling(1000));
    for (int i = 0; i < 3; ++i) net->downloadItem(video("r" + std::to_string(i) + ".mp4", 300000));
    EXPECT_EQ(net->itemQueue->maxConcurrentOperationCount(), 4);
    // Has to be set before the reset, which picks the width from the connection: the queue goes
    // from 4 to 1.
    env->remoteNAS = true;
    net->resetItemQueue();
    EXPECT_EQ(net->itemQueue->maxConcurrentOperationCount(), 1);
    EXPECT_EQ(RQEHTTPRequest::sharedQueue()->maxConcurrentOperationCount(), 1);
    // Released only after the reset has cancelled the requests, so none of them can complete
    // instead.
    device->releaseStalled();
    ASSERT_TRUE(itemQueueDrained());
    EXPECT_EQ(activities->count(kVLActivityStatusTypeCancelled), 3);
    EXPECT_EQ(deviceRecords(), 3) << "cancelled by the reset, the records stay";
}

}  // namespace
