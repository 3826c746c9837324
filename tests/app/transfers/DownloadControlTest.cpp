// Cancelling and pausing downloads (the item or its activity row, with and
// without suspend, queue empty or not, hosted agent or not), progress
// receivers, the listing of running and stored downloads, and the
// downloading state of a listed item.

#include "app/transfers/TransfersTestSupport.h"

#include "app/moments/VLMomentsNeighbours.h"
#include "app/notifications/VLDummyActivityItem.h"
#include "app/notifications/VLNotificationConstants.h"
#include "app/notifications/VLNotificationsManagerNeighbours.h"

namespace {

using namespace transferstest;

// Builds downloads in a chosen state and checks what cancelling, listing and attaching do to them.
// leavePartial makes the record and the partial file, and runningDownload starts such a download
// against a silent device, so the request can neither finish nor fail while the test looks at it.
// Records live in two stores, one for the device and one for a hosted agent, which is why
// records() adds both counts.
class DownloadControlTest : public TransfersTest {
protected:
    /// A hosted agent whose pass-through is the simulated device itself.
    void selectAgent() {
        env->agent = "agent-1";
        remote->agent =
            VLRemoteDevice{VLRemoteDeviceSummary{"agent-1", "NAS", "Remote", "serial-1"}, device->baseURL() + "/"};
    }
    /// What an earlier run of a download leaves: `bytes` of its file in the
    /// temporary file, and its record naming that file and the validator the
    /// device's answer gave them (so the next run goes on from them).
    void leavePartial(const std::shared_ptr<VLVideoItem>& item, const std::string& name, std::size_t bytes) {
        pftest::writeFile(temporaryOf(name), pftest::patternBytes(bytes));
        // The item gets its temporary URL before it is stored, so that the record made from it
        // names the file.
        item->setDownloadTempURL(temporaryOf(name));
        net->addToDatabaseItem(item, true);
        const std::string url = DeviceFiles::url(name);
        // The selected agent decides which store holds the record, so selectAgent has to run
        // before this helper when a hosted record is wanted.
        auto record = env->agent ? net->getVorrelVideoDownloadingItemWithURL(url) : net->getDownloadingItemWithURL(url);
        ASSERT_TRUE(record);
        // The stored dictionary is read, extended and written back whole, which keeps the entries
        // the record already had.
        pf::Dictionary stored = record->downloadingItemDictionary().value_or(pf::Dictionary{});
        stored.set("downloadValidator", std::string("\"partial\""));
        ASSERT_TRUE(record->setDownloadingItemDictionary(stored));
    }
    /// A download that stays running: the device holds every request; its temporary file has bytes.
    std::shared_ptr<VLVideoItem> runningDownload(const std::string& name) {
        files.add(name, pftest::patternBytes(100000));
        auto item = video(name, 100000);
        leavePartial(item, name, 1000);
        // Silence has to come before the start; a device that answered could finish the download
        // before the test acts on it.
        device->setSilent(true);
        const std::size_t before = itemRequests().size();
        net->downloadItem(item);
        // Compared with the count before the call, so that a test can start several downloads in
        // turn. It is an EXPECT because ASSERT macros cannot be used in a function that returns a
        // value.
        EXPECT_EQ(itemRequests().size(), before + 1);
        return item;
    }
    static bool exists(const std::string& path) { return std::filesystem::exists(path); }
    long records() { return deviceRecords() + hostedRecords(); }
};

// Runs each combination through the same steps: one record and a 1,000-byte temporary file, the
// cancel, then a look at records, file, hosted status and activity reports.
TEST_F(DownloadControlTest, CancelMatrix) {
    struct Case {
        const char* name;
        // row cancels through an activity row instead of the item, and queued means that a request
        // is running when the cancel comes.
        bool row, suspend, queued, agent;
        long recordsAfter;
        bool temporaryStays;
        long hostedStatusAfter;  // -1: no hosted record
    };
    // Suspending a running download without an agent depends on the way in: through the item the
    // record goes (0 left), through the row it stays (1 left), and the partial file survives both.
    // Without suspend neither record nor file remains in any case.
    const Case cases[] = {
        {"item, idle queue, drop", false, false, false, false, 0, false, -1},
        {"item, idle queue, suspend: removed all the same", false, true, false, false, 0, false, -1},
        {"item, running, drop", false, false, true, false, 0, false, -1},
        {"item, running, suspend: the device record goes, the file stays", false, true, true, false, 0, true, -1},
        {"video, running, agent, suspend: paused", false, true, true, true, 1, true, 1},
        {"video, running, agent, drop", false, false, true, true, 0, false, -1},
        {"row, running, drop", true, false, true, false, 0, false, -1},
        {"row, running, suspend", true, true, true, false, 1, true, -1},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own file, c0.mp4 to c7.mp4, so a temporary file that one case rightly
        // leaves behind cannot affect the check of another.
        const std::string name = "c" + std::to_string(n++) + ".mp4";
        // The check further down expects exactly one Cancelled report, so reports from earlier
        // cases must not be counted.
        activities->added.clear();
        if (c.agent) selectAgent();
        std::shared_ptr<VLVideoItem> item;
        if (c.queued) {
            item = runningDownload(name);
        } else {
            // The idle case has the same record and partial file but never calls downloadItem, so
            // the cancel finds no request to stop.
            item = video(name, 100000);
            item->setDownloadTempURL(temporaryOf(name));
            net->addToDatabaseItem(item, true);
            pftest::writeFile(temporaryOf(name), pftest::patternBytes(1000));
        }
        ASSERT_EQ(records(), 1);
        if (c.row) {
            // The row is built from the running request's own item dictionary, so it describes the
            // same download. The queue was drained in earlier cases, which makes the front request
            // this one.
            const auto request = itemRequests().front();
            auto row = VLDummyActivityItem::dummyActivityItemWithType(
                kVLActivityTypeDownload, kVLActivityStatusTypeInProgress, 0, *vltransfer::itemDictionaryOf(*request));
            net->cancelItem(row, c.suspend);
        } else {
            net->cancelItem(item, c.suspend);
        }
        // The outcome is read only once the queue is empty, since a request still winding down
        // could yet change the record or the file.
        ASSERT_TRUE(itemQueueDrained());
        EXPECT_EQ(records(), c.recordsAfter);
        EXPECT_EQ(exists(temporaryOf(name)), c.temporaryStays);
        if (c.hostedStatusAfter >= 0) {
            const auto hosted = net->getVorrelVideoDownloadingItemWithURL(DeviceFiles::url(name));
            ASSERT_TRUE(hosted);
            EXPECT_EQ(hosted->downloadStatus(), c.hostedStatusAfter);
            // Paused by the user: a change of all statuses does not resume it.
            net->setStateForAllDownloads(0);
            EXPECT_EQ(net->getVorrelVideoDownloadingItemWithURL(DeviceFiles::url(name))->downloadStatus(), 1);
        }
        if (c.queued) {
            EXPECT_EQ(activities->count(kVLActivityStatusTypeCancelled), 1) << "reported as Cancelled";
        }
        // Clean slate for the next case.
        device->setSilent(false);
        net->removeAllDownloadsFromDBIgnoreDevice(true);
        // Only the agent cases select an agent, so it is cleared here or the following cases would
        // store hosted records too.
        env->agent.reset();
        remote->agent.reset();
    }
}

// Three downloads run at once, each with a record and a partial file. Suspending must empty the
// queue while leaving all three pairs in place and raising the flag that asks for a restore.
TEST_F(DownloadControlTest, CancellingAllWithSuspendKeepsTheRecordsForTheNextRestore) {
    for (int i = 0; i < 3; ++i) runningDownload("all" + std::to_string(i) + ".mp4");
    ASSERT_EQ(itemRequests().size(), 3u);
    net->cancelAllItemsAndSuspend(true);
    ASSERT_TRUE(itemQueueDrained());
    EXPECT_EQ(deviceRecords(), 3);
    EXPECT_TRUE(net->shouldRestoreDownload);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(exists(temporaryOf("all" + std::to_string(i) + ".mp4")));

    // Without suspend every record of every device goes, and the queue stays empty.
    env->uid = "UID-2";
    net->cancelAllItemsAndSuspend(false);
    EXPECT_EQ(deviceRecords(), 0);
}

// A running download is listed twice, once for its request and once for its record: la and lb give
// two request rows, and la, lb and lc give three waiting ones, five in all.
TEST_F(DownloadControlTest, ActivityRowsAndItemsFollowTheirRequestsAndStoredDownloadsAreListed) {
    auto a = runningDownload("la.mp4");
    auto b = runningDownload("lb.mp4");
    auto extra = video("lc.mp4", 10);
    net->addToDatabaseItem(extra, true);
    const pf::Array rows = net->retrieveDownloadRequestsConvertInDummyItems(true, true);
    ASSERT_EQ(rows.size(), 5u) << "two requests, then three records";
    std::vector<long long> statuses;
    for (const auto& v : rows)
        statuses.push_back(std::dynamic_pointer_cast<VLDummyActivityItem>(v.object())->activityStatus());
    EXPECT_EQ(statuses[2], kVLActivityStatusTypeWaiting);
    EXPECT_EQ(statuses[3], kVLActivityStatusTypeWaiting);
    EXPECT_EQ(statuses[4], kVLActivityStatusTypeWaiting);
    const auto requests = itemRequests();
    // Building the rows also attaches them: each request has two progress receivers, the first for
    // a list item and the second for its activity row. The cast is needed to compare the row as
    // the receiver type.
    EXPECT_EQ(requests[0]->secondDownloadProgressDelegate(),
              std::dynamic_pointer_cast<RQEProgressDelegate>(rows[0].object()));
    EXPECT_EQ(net->retrieveNumberOfDownloadRequests(), 5);

    // A list item attaches by its URL and detaches again.
    requests[1]->setDownloadProgressDelegate(nullptr);
    // Cleared first, so that the true seen below can only come from attaching the item.
    b->setDownloading(false);
    net->updateProgressDelegateWithItem(b);
    EXPECT_EQ(requests[1]->downloadProgressDelegate(), std::dynamic_pointer_cast<RQEProgressDelegate>(b));
    EXPECT_TRUE(b->downloading());
    net->removeDownloadProgressDelegateItem(b);
    EXPECT_FALSE(requests[1]->downloadProgressDelegate());
    auto row = std::dynamic_pointer_cast<VLDummyActivityItem>(rows[0].object());
    // Passing a row empties the second receiver, where passing the list item above emptied the
    // first.
    net->removeDownloadProgressDelegateItem(row);
    EXPECT_FALSE(requests[0]->secondDownloadProgressDelegate());
    device->setSilent(false);
}

// Progress is the partial file's size over the item's size: 1,000 / 100,000 = 0.01 for both
// entries of ma.mp4, and 0 for mb.mp4, which has no temporary file.
TEST_F(DownloadControlTest, TheMomentsScreensSeeEachDownloadWithWhatItsPartialFileHolds) {
    runningDownload("ma.mp4");  // 1,000 of 100,000 bytes in its partial file
    auto stored = video("mb.mp4", 4000);
    net->addToDatabaseItem(stored, true);
    const auto downloads = VLMomentsAppNeighbours().runningDownloads();
    // The request, then the stored records (the running one's too), as the activity rows list them.
    ASSERT_EQ(downloads.size(), 3u);
    const std::string running = DeviceFiles::url("ma.mp4");
    EXPECT_EQ(downloads[0].url, running);
    EXPECT_DOUBLE_EQ(downloads[0].progress, 0.01);
    EXPECT_EQ(downloads[1].url, running);
    EXPECT_DOUBLE_EQ(downloads[1].progress, 0.01);
    EXPECT_EQ(downloads[2].url, DeviceFiles::url("mb.mp4"));
    EXPECT_EQ(downloads[2].progress, 0) << "nothing on the phone yet";
    device->setSilent(false);
}

TEST_F(DownloadControlTest, AListedPageFollowsTheRunningDownloadsOfItsItemsOnly) {
    auto running = runningDownload("pa.mp4");
    ASSERT_TRUE(running->downloadTempURL());
    // The listing's own items for the same files and for another one.
    auto listed = video("pa.mp4", 100000);
    auto other = video("pb.mp4", 10);
    const auto requests = itemRequests();
    ASSERT_EQ(requests.size(), 1u);
    // The receiver set when the download started is removed, so the match below has to come from
    // the page's items.
    requests[0]->setDownloadProgressDelegate(nullptr);
    // The item that matches nothing comes first, so simply taking the first of the page would fail
    // the checks.
    net->updateProgressDelegateWithItems({pf::ObjectPtr(other), pf::ObjectPtr(listed)});
    EXPECT_EQ(requests[0]->downloadProgressDelegate(), std::dynamic_pointer_cast<RQEProgressDelegate>(listed));
    EXPECT_TRUE(listed->downloading());
    EXPECT_FALSE(other->downloading());
    net->setTemporaryDownloadedItemURLSForItems(
        pf::Array{pf::Value(pf::ObjectPtr(other)), pf::Value(pf::ObjectPtr(listed))});
    EXPECT_EQ(listed->downloadTempURL(), running->downloadTempURL());
    EXPECT_FALSE(other->downloadTempURL());

    // With nothing running a page takes nothing.
    net->cancelAllItemsAndSuspend(false);
    ASSERT_TRUE(itemQueueDrained());
    // A fresh item is needed here, because the listed one already carries the downloading flag and
    // temporary URL from the first half.
    auto later = video("pa.mp4", 100000);
    net->updateProgressDelegateWithItems({pf::ObjectPtr(later)});
    net->setTemporaryDownloadedItemURLSForItems(pf::Array{pf::Value(pf::ObjectPtr(later))});
    EXPECT_FALSE(later->downloading());
    EXPECT_FALSE(later->downloadTempURL());
    device->setSilent(false);
}

// The same five rows as a direct call gives, two requests and three records, but reached through
// the interface that the activity list uses.
TEST_F(DownloadControlTest, TheActivityListReachesTheDownloadsThroughTheInstalledTransfers) {
    runningDownload("na.mp4");
    runningDownload("nb.mp4");
    net->addToDatabaseItem(video("nc.mp4", 10), true);
    auto transfers = VLNotificationsTransfers();
    EXPECT_EQ(transfers->retrieveNumberOfDownloadRequests(), net->retrieveNumberOfDownloadRequests());
    EXPECT_EQ(transfers->retrieveNumberOfDownloadRequests(), 5);
    EXPECT_EQ(transfers->retrieveNumberOfUploadRequests(), 0);
    const pf::Array rows = transfers->retrieveDownloadRequestsConvertInDummyItems(true, true);
    ASSERT_EQ(rows.size(), 5u);
    const auto requests = itemRequests();
    ASSERT_EQ(requests.size(), 2u);
    auto first = std::dynamic_pointer_cast<VLDummyActivityItem>(rows[0].object());
    auto second = std::dynamic_pointer_cast<VLDummyActivityItem>(rows[1].object());
    // Both casts are checked before the rows are dereferenced below.
    ASSERT_TRUE(first && second);
    EXPECT_EQ(requests[0]->secondDownloadProgressDelegate(), std::dynamic_pointer_cast<RQEProgressDelegate>(first));
    EXPECT_EQ(requests[1]->secondDownloadProgressDelegate(), std::dynamic_pointer_cast<RQEProgressDelegate>(second));

    // A row the list has replaced keeps off its request; the one it shows lets go of its own alone.
    second->setShouldRemoveTransferDelegates(false);
    // With its flag off, the second row is ignored and its request keeps the receiver. Removing
    // the first row then empties only the first request's slot, which shows that removal goes by
    // row and not by position or for all.
    transfers->removeDownloadProgressDelegateItem(*second);
    EXPECT_TRUE(requests[1]->secondDownloadProgressDelegate());
    transfers->removeDownloadProgressDelegateItem(*first);
    EXPECT_FALSE(requests[0]->secondDownloadProgressDelegate());
    EXPECT_TRUE(requests[1]->secondDownloadProgressDelegate());
    device->setSilent(false);
}

// Expected states are 0 for none, 1 waiting, 2 paused, 3 downloading and 4 downloaded. An agent is
// selected throughout, so the records are hosted ones.
TEST_F(DownloadControlTest, DownloadingStateTable) {
    selectAgent();
    struct Case {
        const char* name;
        long state;
        double progress;
    };
    // All rows are prepared before the first question, so each item is asked about while the other
    // records and the one running request exist, and must not pick up their state.
    std::vector<std::pair<Case, std::shared_ptr<VLBaseItem>>> table;
    // No record.
    table.push_back({{"no record", 0, 0}, video("s0.mp4", 1000)});
    // A record and nothing running: waiting, with the item's own progress.
    {
        auto item = video("s1.mp4", 1000);
        item->setProgress(0.25);
        net->addToDatabaseItem(item, true);
        table.push_back({{"waiting", 1, 0.25}, item});
    }
    // Paused by the user, half of it on the phone.
    {
        auto item = video("s2.mp4", 1000);
        net->addToDatabaseItem(item, true);
        // The record's status and the reported state are different scales: status 1 in the record
        // is answered as state 2. Progress comes from the file, 500 / 1,000 = 0.5.
        net->setStateForItemWithURL(1, DeviceFiles::url("s2.mp4"));
        pftest::writeFile(temporaryOf("s2.mp4"), pftest::patternBytes(500));
        table.push_back({{"paused", 2, 0.5}, item});
    }
    // Running, a fifth on the phone.
    {
        files.add("s3.mp4", pftest::patternBytes(1000));
        auto item = video("s3.mp4", 1000);
        leavePartial(item, "s3.mp4", 200);
        device->setSilent(true);
        net->downloadItem(item);
        // A request that is merely queued is not yet the case wanted, so the set-up waits until it
        // executes. The items before it have records at most, hence exactly one request.
        ASSERT_TRUE(
            wstest::runMainUntil([&] { return itemRequests().size() == 1 && itemRequests()[0]->isExecuting(); }));
        table.push_back({{"downloading", 3, 0.2}, item});
    }
    // Downloaded while an agent is selected.
    {
        // No record is added here: the finished file at the destination, 300 of 300 bytes, is
        // enough for state 4 and progress 1.0.
        auto item = video("s4.mp4", 300);
        std::filesystem::create_directories(VLLocalContentManager::moviePath());
        pftest::writeFile(destinationOf("s4.mp4"), pftest::patternBytes(300));
        table.push_back({{"downloaded", 4, 1.0}, item});
    }
    // A kind above 4 is never downloading.
    {
        auto other = VLBaseItem::itemWithDictionary(
            pf::Dictionary{{"url", std::string("/static/Data/x.bin")}, {"size", 10ULL}, {"contentType", 8}},
            delegate->managedObjectContext());
        table.push_back({{"other kind", 0, 0}, other});
    }
    for (const auto& [c, item] : table) {
        SCOPED_TRACE(c.name);
        std::optional<std::pair<long, double>> answer;
        // The answer may arrive after the call returns, so the main queue is run until the
        // callback has filled it in.
        net->retrieveDownloadingState(item, false, [&](long state, double progress) { answer = {state, progress}; });
        ASSERT_TRUE(wstest::runMainUntil([&] { return answer.has_value(); }));
        EXPECT_EQ(answer->first, c.state);
        // A tolerance is used because ratios such as 200 / 1,000 have no exact binary value.
        EXPECT_NEAR(answer->second, c.progress, 1e-9);
    }
    // A missing temporary file gives no value at all rather than a size of 0, so callers can tell
    // it from an empty one.
    EXPECT_EQ(net->sizeOfDownloadedTempFileForItemURL(temporaryOf("s2.mp4")).value_or(0), 500u);
    EXPECT_FALSE(net->sizeOfDownloadedTempFileForItemURL(temporaryOf("none.mp4")));
    device->setSilent(false);
}

}  // namespace
