// Documents made available (log file, cache, local copy, download from the
// simulated device), the booking of finished downloads, and file
// reachability with HEAD against the simulated device's files.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>

#include "app/content/DataManagerTestSupport.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLFileLog.h"
#include "platform/foundation/Thread.h"
#include "platform/ui/UITestDriver.h"
#include "support/Peers.h"
#include "support/SimDevice.h"

namespace {

using datamanagertest::DataManagerTest;
using datamanagertest::Posts;

// Serves both as the key for the cache and the local copies and, put after the device's base URL,
// as the address of a real file on the simulated device.
constexpr char kNotes[] = "/static/Data/Documents/Notes.txt";

// Reads in binary mode, so the bytes are compared as they are. A file that can't be opened reads
// as an empty string.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces any earlier content. The stream closes on return, so the bytes are written out before
// the next call looks at the file.
void writeFile(const std::string& path, const std::string& body) {
    std::ofstream out(path, std::ios::binary);
    out << body;
}

// Every document request ends in one of two notifications, and the two members collect the info of
// each post. A test therefore checks which list grew and by how much.
class DocumentsTest : public DataManagerTest {
protected:
    Posts available{kVLDocumentBecameAvailableNotification};
    Posts missing{kVLDocumentNotAvailableNotification};
    // True after either outcome, so a wait on it ends as soon as a download fails instead of
    // running into its time limit.
    bool answered() const { return available.infos.size() + missing.infos.size() > 0; }
};

// There is no wait between the request and the check: the notification must be posted before the
// call returns, and no download may be asked for.
TEST_F(DocumentsTest, TheLogFileIsAvailableAtOnce) {
    VLDataManager::sharedInstance()->fetchAndCacheDocument(item("log", LogFileName()));
    ASSERT_EQ(available.infos.size(), 1u);
    EXPECT_EQ(available.infos[0][kVLDocumentPathKey].stringValue(), LogFileName());
    EXPECT_TRUE(recorder->documentRequests.empty());
}

TEST_F(DocumentsTest, ACachedCopyComesBeforeTheLocalCopyAndTheDevice) {
    auto cache = VLCacheManager::sharedInstance();
    std::string path = cache->downloadPathForDocumentAtUrl(kNotes);
    writeFile(path, "cached");
    // The cache knows a document through its index, so the file just written has to be entered
    // under its url as well.
    cache->indexDownloadedDocument(path, std::string(kNotes));
    VLDataManager::sharedInstance()->fetchAndCacheDocumentDictionary({{"url", kNotes}, {"title", "Notes.txt"}});
    ASSERT_EQ(available.infos.size(), 1u);
    EXPECT_EQ(available.infos[0][kVLDocumentPathKey].stringValue(), path);
    // The url key is absent for a copy that was already there; the download test below expects it
    // for a document fetched from the device.
    EXPECT_FALSE(available.infos[0].contains(kVLDocumentUrlKey));
    EXPECT_TRUE(recorder->documentRequests.empty());
}

TEST_F(DocumentsTest, ALocalCopyIsUsedWhenNothingIsCached) {
    auto local = VLLocalContentManager::sharedInstance();
    auto doc = item("Notes.txt", kNotes);
    // Six bytes, the length of the text written below, so the item's size and its file agree.
    doc->setSize(6);
    // The path, the index entry and the lookup are all asked for with the same 4, so that they
    // refer to the same copy.
    std::optional<std::string> path = local->downloadPathForUrl(std::string(kNotes), 4);
    ASSERT_TRUE(path);
    writeFile(*path, "local!");
    local->indexDownloadedUrl(std::string(kNotes), 4, path);
    // Checks the preparation first: if the local manager did not know the copy, the request below
    // would fail for another reason than the one tested.
    ASSERT_TRUE(local->pathOfItem(*doc, 4));
    VLDataManager::sharedInstance()->fetchAndCacheDocument(doc);
    ASSERT_EQ(available.infos.size(), 1u);
    EXPECT_EQ(available.infos[0][kVLDocumentPathKey].stringValue(), *local->pathOfItem(*doc, 4));
    EXPECT_TRUE(recorder->documentRequests.empty());
}

TEST_F(DocumentsTest, WhileNotConnectedTheDocumentIsReportedNotAvailable) {
    recorder->connected = false;
    VLDataManager::sharedInstance()->fetchAndCacheDocument(item("Notes.txt", kNotes));
    ASSERT_EQ(missing.infos.size(), 1u);
    // The notice carries the path the cached copy would have had, so a receiver can tell which
    // document it is about.
    EXPECT_EQ(missing.infos[0][kVLDocumentPathKey].stringValue(),
              VLCacheManager::sharedInstance()->downloadPathForDocumentAtUrl(kNotes));
    EXPECT_TRUE(available.infos.empty());
}

// Four inputs without a usable url: a dictionary lacking the key, one with a number in its place,
// an item with no url and a null item. Each must be answered with its own notice, and none may
// reach the downloads.
TEST_F(DocumentsTest, AnObjectWithoutUrlIsNotAvailable) {
    auto dm = VLDataManager::sharedInstance();
    dm->fetchAndCacheDocumentDictionary({{"title", "Notes.txt"}});
    dm->fetchAndCacheDocumentDictionary({{"url", 17}});
    dm->fetchAndCacheDocument(item("Nameless", std::nullopt));
    dm->fetchAndCacheDocument(nullptr);
    EXPECT_EQ(missing.infos.size(), 4u);
    EXPECT_TRUE(recorder->documentRequests.empty());
}

TEST_F(DocumentsTest, ADownloadFromTheDeviceIsIndexedAndAFailureClearsTheEntry) {
    pftest::SimDevice device;
    ASSERT_TRUE(device.running());
    // From here on requests really go to the simulated device, so the answers come later and have
    // to be waited for.
    recorder->downloads = std::make_shared<datamanagertest::URLSessionDownloads>(device.baseURL());
    auto dm = VLDataManager::sharedInstance();
    auto cache = VLCacheManager::sharedInstance();

    // The document is opened from a list screen's row.
    auto screen = datamanagertest::SelectionScreen::create({item("Budget", "/b.txt"), item("Notes.txt", kNotes)});
    show(screen);
    // Row 1 is Notes.txt. With Budget in row 0, picking the wrong row would request another url.
    ASSERT_TRUE(pf::UITestDriver::selectRow(screen->table, pf::IndexPath{0, 1}));
    // The row selected on the screen comes back through localPlaylists, and that item is the one
    // requested.
    ASSERT_EQ(dm->localPlaylists().size(), 1u);
    dm->fetchAndCacheDocument(dm->localPlaylists().front());
    // Ends on either notification, so the next check is the one that tells success from failure.
    ASSERT_TRUE(pf::test::runUntil([&] { return answered(); }, 30));
    ASSERT_EQ(available.infos.size(), 1u);
    std::string path = available.infos[0][kVLDocumentPathKey].stringValue();
    EXPECT_EQ(available.infos[0][kVLDocumentUrlKey].stringValue(), kNotes);
    EXPECT_EQ(path, cache->downloadPathForDocumentAtUrl(kNotes));
    EXPECT_EQ(readFile(path), "Remember the keys.\n");
    // The finished download was entered in the index, so the cache now finds it by its url.
    EXPECT_EQ(cache->pathForCachedDocumentAtUrl(kNotes), path);

    // The copy goes, so the next request downloads again, and the device fails it.
    std::remove(path.c_str());
    // Passing no path drops the index entry; removing the file alone would leave the entry behind.
    cache->indexDownloadedDocument(std::nullopt, std::string(kNotes));
    // Without this the first download's post would still count as an answer, and the wait below
    // would end before the second download had finished.
    available.infos.clear();
    device.closeConnection("Notes.txt");
    dm->fetchAndCacheDocument(item("Notes.txt", kNotes));
    ASSERT_TRUE(pf::test::runUntil([&] { return answered(); }, 30));
    ASSERT_EQ(missing.infos.size(), 1u);
    // A failed download names the same path a successful one does.
    EXPECT_EQ(missing.infos[0][kVLDocumentPathKey].stringValue(), path);
    EXPECT_TRUE(available.infos.empty());
    EXPECT_EQ(cache->pathForCachedDocumentAtUrl(kNotes), std::nullopt);
}

class DownloadBookingTest : public DataManagerTest {};

TEST_F(DownloadBookingTest, OnlyTheLastDownloadResumesTheUploads) {
    auto dm = VLDataManager::sharedInstance();
    // The count of downloads still queued goes 2, 1, 0. The downloading flag is cleared each time,
    // but the uploads resume only at 0.
    for (std::size_t left : {2u, 1u, 0u}) {
        recorder->queued = left;
        auto song = item("s", "/static/Data/Music/s" + std::to_string(left) + ".wav");
        song->setDownloading(true);
        dm->downloadFinishedForItem(song);
        EXPECT_FALSE(song->downloading());
        EXPECT_EQ(recorder->resumes, left == 0 ? 1 : 0) << left << " still queued";
    }
    // A pending restore holds the uploads back even though the queue is still at 0, so the count
    // of resumes stays at 1.
    recorder->restorePending = true;
    dm->downloadFinishedForItem(item("t", "/t"));
    EXPECT_EQ(recorder->resumes, 1);
    // A null item is accepted; the call only has to return.
    dm->downloadFinishedForItem(nullptr);
}

TEST_F(DownloadBookingTest, ATemporaryFileIsBookedUnderItsRealUrl) {
    auto dm = VLDataManager::sharedInstance();
    struct Case {
        bool hosted;
        std::string expected;
    };
    // The record offers two urls and its flag picks one: false books under the first, true under
    // the second.
    for (const Case& c : {Case{false, "/static/Data/Videos/Harbour.mp4"}, Case{true, "/agent/Harbour.mp4"}}) {
        // The stored item carries the url expected to be picked, so its flag is cleared only if
        // the booking chose the right one.
        auto stored = item("Harbour", c.expected);
        stored->setDownloading(true);
        ASSERT_TRUE(main()->save());
        std::string temp = VLLocalContentManager::tempMoviePath() + "/Harbour.mp4";
        recorder->record = VLDownloadRecordURLs{c.hosted, "/static/Data/Videos/Harbour.mp4", "/agent/Harbour.mp4"};
        auto local = item("Harbour", temp);
        local->setDownloadTempURL(temp);
        local->setIsLocalContentItem(true);
        local->setDownloading(true);
        dm->downloadFinishedForItem(local);
        // The record is looked up by the temporary path, the only url the local item has.
        EXPECT_EQ(recorder->recordLookups.back(), temp);
        EXPECT_FALSE(local->downloading());
        // The booking reaches both objects: the local item passed in and the stored one found
        // under the real url.
        EXPECT_FALSE(stored->downloading()) << c.expected;
        main()->deleteObject(stored);
        ASSERT_TRUE(main()->save());
    }
    // Neither its temporary file nor a real URL: nothing is booked.
    recorder->record.reset();
    auto unknown = item("Lost", VLLocalContentManager::tempMoviePath() + "/Lost.mp4");
    unknown->setDownloading(true);
    dm->downloadFinishedForItem(unknown);
    // Still marked as downloading: without a record there is no url to book under, and the item is
    // left as it was.
    EXPECT_TRUE(unknown->downloading());
}

TEST_F(DownloadBookingTest, ANasVideoProgressIsOneForACompleteFileAndZeroForAPartOne) {
    auto dm = VLDataManager::sharedInstance();
    recorder->nas = true;
    std::string temp = pf::Home::temporaryDirectory() + "/part.mp4";
    auto video = VLVideoItem::videoItem(main());
    video->setUrl("/static/Data/Videos/A.mp4");
    video->setDownloadTempURL(temp);
    // The size is what the temporary file's length is measured against. Ten bytes of 10 give 1.0,
    // while five give 0 and not 0.5.
    video->setSize(10);
    writeFile(temp, "0123456789");
    dm->downloadFinishedForItem(video);
    EXPECT_DOUBLE_EQ(video->progress(), 1.0);
    writeFile(temp, "01234");
    dm->downloadFinishedForItem(video);
    EXPECT_DOUBLE_EQ(video->progress(), 0.0);
    // No file: the progress stays.
    video->setProgress(0.5);
    std::remove(temp.c_str());
    dm->downloadFinishedForItem(video);
    EXPECT_DOUBLE_EQ(video->progress(), 0.5);
    // Not on a NAS device: 0.
    recorder->nas = false;
    dm->downloadFinishedForItem(video);
    EXPECT_DOUBLE_EQ(video->progress(), 0.0);
}

TEST_F(DownloadBookingTest, CancellingAsksTheTransfersThenBooks) {
    auto dm = VLDataManager::sharedInstance();
    auto song = item("s", "/s");
    song->setDownloading(true);
    // The third argument is left out here and is recorded as true.
    dm->cancelItemDownload(song, true);
    dm->cancelItemDownload(song, false, false);
    ASSERT_EQ(recorder->cancels.size(), 2u);
    EXPECT_EQ(recorder->cancels[0], std::make_pair(true, true));
    EXPECT_EQ(recorder->cancels[1], std::make_pair(false, false));
    // Cancelling also clears the downloading flag, as a finished download does.
    EXPECT_FALSE(song->downloading());
}

// ---- Reachability

/// The answer of one HEAD check, with where it came.
struct Availability {
    bool available = false;
    bool onMainThread = true;
};

// Turns the callback into a return value by blocking the calling thread. The callback writes to
// locals of this function, so it has to come before the wait gives up. With no answer in time the
// result is empty, which callers tell apart from "not available".
std::optional<Availability> checkAvailability(const std::string& url) {
    std::mutex mutex;
    std::condition_variable answered;
    std::optional<Availability> answer;
    VLDataManager::isItemAvailableAtPath(url, [&](bool available) {
        std::lock_guard lock(mutex);
        answer = Availability{available, pf::Thread::isMainThread()};
        // Notifies with the lock held, so the waiting thread can't return and destroy the
        // condition variable while it is still in use here.
        answered.notify_all();
    });
    // The wait tests the answer itself, so one that arrived before this point is not missed and a
    // wake-up without an answer does not end the wait.
    std::unique_lock lock(mutex);
    // Longer than the request's own time-out: the answer must come by then.
    answered.wait_for(lock, std::chrono::seconds(90), [&] { return answer.has_value(); });
    return answer;
}

TEST(FileReachabilityTest, OnlyA200AnswerMeansAvailable) {
    pftest::SimDevice device;
    ASSERT_TRUE(device.running());
    struct Case {
        const char* name;
        // Run inside the loop after the device's reset, and returns the url to check. Scripting
        // the device while the table is built would be undone by that reset.
        std::function<std::string()> arrange;
        bool expected;
    };
    std::string notes = device.baseURL() + kNotes;
    const Case cases[] = {
        {"existing file", [&] { return notes; }, true},
        {"missing file", [&] { return device.baseURL() + "/static/Data/Documents/Gone.txt"; }, false},
        {"scripted 206",
         [&] {
             device.answerRaw("Notes.txt", "", 206);
             return notes;
         },
         false},
        {"refusing device",
         [&] {
             device.setRefusing(true);
             return notes;
         },
         false},
        {"closed port", [&] { return "http://127.0.0.1:" + std::to_string(pftest::freeLoopbackPort()) + kNotes; },
         false},
        {"not a URL", [] { return std::string(); }, false},
    };
    for (const Case& c : cases) {
        // Takes back the scripted status or the refusal of the case before.
        device.reset();
        std::optional<Availability> answer = checkAvailability(c.arrange());
        ASSERT_TRUE(answer) << c.name;
        EXPECT_EQ(answer->available, c.expected) << c.name;
        // The answer arrives off the main thread in every case, even for the empty url, so a
        // caller that updates the screen has to switch threads itself.
        EXPECT_FALSE(answer->onMainThread) << c.name;
    }
    // The reset empties the list of requests too, so the one check that follows must show up as a
    // single HEAD, with no download of the file's contents.
    device.reset();
    ASSERT_TRUE(checkAvailability(notes));
    std::vector<pftest::SimDeviceRequest> seen = device.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "HEAD");
    EXPECT_EQ(seen[0].path, kNotes);
}

}  // namespace
