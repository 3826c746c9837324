// PNXFileProvider through its host against the simulated device on the local
// network: opening, changes, eviction, placeholders, refusals, pending
// changes across a restart, and calls on the main thread.
#include "FileProviderProcessSupport.h"

#include <sys/wait.h>

#include <thread>

#include "app/webservice/VLWebServiceEngineLink.h"
#include "extensions/shared/VLEFileOperationUtils.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/Hex.h"
#include "platform/net/URLErrors.h"
#include "support/ResidentMemory.h"
#include "support/SimDevice.h"

using fptest::FileProviderProcess;
using fptest::statOf;

namespace {

// SetUp records the simulated device's address under this serial. An item made with another serial
// belongs to a device with no recorded address.
constexpr char kSerial[] = "SERIAL-LOCAL-1";

// Joins the three sides of a test: the simulated device, its data folder on disk, and the
// extension process behind its host. Tests change files on either side, make a call, then compare
// the device's request log with the files and the pending list.
class FileProviderLocalTest : public pftest::HomeTest {
protected:
    // The address is recorded before a test makes its first call. A fatal failure here makes
    // GoogleTest skip the test's body.
    void SetUp() override {
        ASSERT_TRUE(device_.running());
        data_ = device_.library()["folder"].stringValue() + "/Data";
        FileProviderProcess::recordDevice(kSerial, device_.baseURL());
    }
    /// A file of the device; its item in the storage.
    std::string put(const std::string& relative, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(data_ + "/" + relative).parent_path());
        pftest::writeFile(data_ + "/" + relative, bytes);
        // The device's data folder appears as static/Data in an item's path: put("A/same.txt",
        // ...) writes Data/A/same.txt on the device and returns the item for
        // static/Data/A/same.txt. The item itself is not created in the storage, so opening it
        // needs a download.
        return FileProviderProcess::item(kSerial, "static/Data/" + relative);
    }
    // For a file download the endpoint is the file's name, as in "notes.txt"; for a service call
    // it is the script, as in "upload.psp". The result holds copies, so clearing the device's log
    // later leaves it intact.
    std::vector<pftest::SimDeviceRequest> requestsTo(const std::string& endpoint) {
        std::vector<pftest::SimDeviceRequest> out;
        for (auto& r : device_.requests())
            if (r.endpoint == endpoint) out.push_back(r);
        return out;
    }
    // A missing parameter and an empty one both come back as an empty string.
    static std::string param(const pftest::SimDeviceRequest& r, const std::string& name) {
        const auto* p = r.param(name);
        return p ? p->value : "";
    }

    // Members are destroyed in reverse order, so fp_ goes first, while device_ still exists.
    pftest::SimDevice device_;
    std::string data_;
    FileProviderProcess fp_;
};

TEST_F(FileProviderLocalTest, APresentItemCompletesAtOnceWithoutAskingTheDevice) {
    const std::string item = FileProviderProcess::item(kSerial, "static/Data/Photos/here.jpg");
    std::filesystem::create_directories(std::filesystem::path(item).parent_path());
    pftest::writeFile(item, "already here");
    // With the device refusing, the opening can succeed only from the file already in the storage.
    device_.setRefusing(true);
    const auto reply = fp_.open(item);
    // GoogleTest evaluates the streamed text only when the expectation fails, which is when there
    // is an error to describe.
    EXPECT_FALSE(reply.error) << reply.error->description();
    EXPECT_TRUE(device_.requests().empty());
    EXPECT_EQ(pftest::readFile(item), "already here");
}

TEST_F(FileProviderLocalTest, AFolderFileIsDownloadedFromItsPathAndItsChangeGoesBackIntoItsFolder) {
    const std::string item = put("Photos/beach day.jpg", "the device's bytes");
    const auto opened = fp_.open(item);
    ASSERT_FALSE(opened.error) << opened.error->description();
    EXPECT_EQ(pftest::readFile(item), "the device's bytes");
    const auto gets = requestsTo("beach day.jpg");
    ASSERT_EQ(gets.size(), 1u);
    EXPECT_EQ(gets[0].path, "/static/Data/Photos/beach day.jpg");
    EXPECT_TRUE(persistedZRVFilesList().value_or(std::vector<std::string>{}).size() >= 1);

    // The download's requests are dropped here, so the counts below belong to the change alone.
    device_.clearRequests();
    pftest::writeFile(item, "changed on the phone");
    const auto changed = fp_.change(item);
    ASSERT_TRUE(changed.result);
    // Read straight after the call returns: a change waits for its upload when that ends within
    // the limit.
    EXPECT_EQ(pftest::readFile(data_ + "/Photos/beach day.jpg"), "changed on the phone");
    const auto uploads = requestsTo("upload.psp");
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(param(uploads[0], "force_flag"), "true");
    // The upload names the folder, with a slash at its end, and not the file:
    // static/Data/Photos/beach day.jpg gives /static/Data/Photos/.
    EXPECT_EQ(param(uploads[0], "url"), "/static/Data/Photos/");
    EXPECT_TRUE(pendingUploadPaths().empty());
    // The change is reported to analytics, whatever follows.
    const auto hits = fp_.analyticsHits();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0], "event\tActivity\tFile Provider handle file change\t");
}

TEST_F(FileProviderLocalTest, AnIdentifierThatDoesNotParseFailsTheOpeningAndAChangeSendsOnlyItsEvent) {
    // The first item has a serial but no folder between the device and the file; the second lies
    // outside the layout that item() builds.
    const std::vector<std::string> items{
        FileProviderProcess::item(kSerial, "directly-under-the-device.txt"),
        FileProviderProcess::storage() + "/elsewhere/file.txt",
    };
    for (const std::string& item : items) {
        SCOPED_TRACE(item);
        device_.clearRequests();
        const auto opened = fp_.open(item);
        ASSERT_TRUE(opened.error);
        EXPECT_EQ(opened.error->domain(), VLShareExtensionErrorDomain);
        EXPECT_EQ(opened.error->code(), 0);
        EXPECT_EQ(statOf(opened), "Invalid operation info");
        EXPECT_FALSE(std::filesystem::exists(item));

        // The failed opening left nothing behind, so the test makes the folder and the file itself
        // before reporting a change.
        std::filesystem::create_directories(std::filesystem::path(item).parent_path());
        pftest::writeFile(item, "changed");
        ASSERT_TRUE(fp_.change(item).result);
        EXPECT_TRUE(requestsTo("upload.psp").empty());
        EXPECT_TRUE(requestsTo("serviceStatus.psp").empty());
        // A change whose target cannot be worked out is not queued either, since a later retry
        // would have no more to go on.
        EXPECT_FALSE(isPendingUploadPath(item));
    }
    // One event for each of the two changes; the failed openings add none.
    EXPECT_EQ(fp_.analyticsHits().size(), items.size());
}

TEST_F(FileProviderLocalTest, ADownloadTheDeviceRefusesIsAnErrorAndLeavesNoFile) {
    // The path comes from item() and not put(), so the device has no such file. The error's code
    // is then the HTTP status, 404.
    const std::string item = FileProviderProcess::item(kSerial, "static/Data/Photos/missing.jpg");
    const auto opened = fp_.open(item);
    ASSERT_TRUE(opened.error);
    EXPECT_EQ(opened.error->domain(), VLEDownloadErrorDomain);
    EXPECT_EQ(opened.error->code(), 404);
    EXPECT_FALSE(std::filesystem::exists(item));
    // Looks at the whole storage, so a partial download or a saved error page under another name
    // would show too.
    EXPECT_TRUE(FileProviderProcess::storedFiles().empty());
}

TEST_F(FileProviderLocalTest, AChangeOfAnUnreachableDeviceReturnsAfterTheRefusalWritesItsPlaceholderAndStaysPending) {
    const std::string item = FileProviderProcess::item("SERIAL-UNKNOWN", "static/Data/Photos/x.jpg");
    std::filesystem::create_directories(std::filesystem::path(item).parent_path());
    pftest::writeFile(item, "edited");
    // The call gives a result even though nothing was sent; the failure shows in the pending list,
    // not in the reply.
    ASSERT_TRUE(fp_.change(item).result);
    EXPECT_TRUE(std::filesystem::exists(FileProviderProcess::placeholderOf(item)));
    EXPECT_TRUE(isPendingUploadPath(item));
    EXPECT_TRUE(device_.requests().empty());
    EXPECT_EQ(pftest::readFile(item), "edited");
}

TEST_F(FileProviderLocalTest, EvictionDeletesAndLeavesAPlaceholderAndTheNextOpenDownloadsAgain) {
    const std::string item = put("Documents/notes.txt", "twelve bytes");
    ASSERT_FALSE(fp_.open(item).error);
    ASSERT_TRUE(fp_.evict(item).result);
    EXPECT_FALSE(std::filesystem::exists(item));
    // The placeholder is a property list that holds the item's name and its full path in the
    // storage.
    const pf::Value placeholder =
        pf::PropertyList::propertyListWithContentsOfFile(FileProviderProcess::placeholderOf(item));
    EXPECT_EQ(placeholder[pf::kURLNameKey].stringValue(), "notes.txt");
    EXPECT_EQ(placeholder[pf::kURLPathKey].stringValue(), item);

    device_.clearRequests();
    ASSERT_FALSE(fp_.open(item).error);
    EXPECT_EQ(pftest::readFile(item), "twelve bytes");
    // One request for the file proves that the bytes came from the device again and not from a
    // copy kept aside.
    EXPECT_EQ(requestsTo("notes.txt").size(), 1u);
}

// The two items differ only in their folder, so a placeholder stored by file name alone would be
// overwritten by the second call, and the first path check would fail.
TEST_F(FileProviderLocalTest, SameNamedItemsInTwoFoldersGetAPlaceholderEach) {
    const std::string first = put("A/same.txt", "first, 14 b.");
    const std::string second = put("B/same.txt", "second");
    ASSERT_FALSE(fp_.open(first).error);
    ASSERT_FALSE(fp_.open(second).error);
    ASSERT_TRUE(fp_.host().call("providePlaceholder", {{"url", first}}).result);
    ASSERT_TRUE(fp_.host().call("providePlaceholder", {{"url", second}}).result);
    const pf::Value a = pf::PropertyList::propertyListWithContentsOfFile(FileProviderProcess::placeholderOf(first));
    const pf::Value b = pf::PropertyList::propertyListWithContentsOfFile(FileProviderProcess::placeholderOf(second));
    EXPECT_EQ(a[pf::kURLPathKey].stringValue(), first);
    EXPECT_EQ(b[pf::kURLPathKey].stringValue(), second);
    // The sizes are the byte lengths of the two bodies, 12 and 6; the number written inside the
    // first text plays no part.
    EXPECT_EQ(a[pf::kURLFileSizeKey].integerValue(), 12);
    EXPECT_EQ(b[pf::kURLFileSizeKey].integerValue(), 6);
}

TEST_F(FileProviderLocalTest, AFailedUploadStaysPendingThroughEvictionCleaningAndARestartAndTheNextStartSendsIt) {
    const std::string item = put("Photos/kept.jpg", "old");
    ASSERT_FALSE(fp_.open(item).error);
    pftest::writeFile(item, "the user's edit");
    // The change's own thread tries the pending uploads again as soon as its upload failed: that
    // retry fails too, and the test goes on once it reached the device (else it could send the edit).
    device_.closeConnection("upload.psp", 2);
    ASSERT_TRUE(fp_.change(item).result);
    // Other requests, such as status checks, also raise the count, so the loop waits for one more
    // request at a time until the second upload shows. If a wait brings nothing new it gives up,
    // and the assertion below reports the shortfall.
    for (std::size_t seen = device_.requests().size(); requestsTo("upload.psp").size() < 2;) {
        const std::size_t got = device_.waitForRequests(seen + 1).size();
        if (got <= seen) break;
        seen = got;
    }
    ASSERT_EQ(requestsTo("upload.psp").size(), 2u);
    EXPECT_EQ(pftest::readFile(data_ + "/Photos/kept.jpg"), "old");
    // The list is read in the test's process although the extension's process wrote it, so it has
    // to be kept outside the memory of either.
    EXPECT_TRUE(isPendingUploadPath(item));

    // Neither an eviction nor the cleaning pass takes the only copy of the edit.
    device_.setRefusing(true);
    // Evicting a pending item still gives a result; that the file was kept shows only on disk.
    ASSERT_TRUE(fp_.evict(item).result);
    EXPECT_EQ(pftest::readFile(item), "the user's edit");
    // The cleaner runs in the test's own process on the same storage, and has to respect the
    // pending entry that the extension recorded.
    auto cleaner = VLEFileOperationUtils::create(std::nullopt);
    cleaner->setStorageURL(pf::URL::fileURLWithPath(FileProviderProcess::storage(), true));
    cleaner->cleanPersistenceFiles(true);
    EXPECT_EQ(pftest::readFile(item), "the user's edit");

    // The kill comes before the device accepts connections again; in the other order the old
    // process could send the edit, and the restart would prove nothing.
    fp_.host().kill();
    device_.setRefusing(false);
    device_.clearRequests();
    // The next start (any call) sends the pending change.
    ASSERT_FALSE(fp_.open(item).error);
    EXPECT_EQ(fp_.host().launches(), 2);
    // A stop lets the retry end before the process does.
    const auto status = fp_.host().stop(60);
    ASSERT_TRUE(status);
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
    // The log was cleared after the kill, so this one upload is the new process's retry.
    EXPECT_EQ(requestsTo("upload.psp").size(), 1u);
    EXPECT_FALSE(isPendingUploadPath(item));
    EXPECT_EQ(pftest::readFile(data_ + "/Photos/kept.jpg"), "the user's edit");
}

TEST_F(FileProviderLocalTest, TwoOpensAtOnceOnOneDeviceBothSucceed) {
    const std::string a = put("Music/a.mp3", std::string(300000, 'a'));
    const std::string b = put("Music/b.mp3", std::string(300000, 'b'));
    // Each thread writes its own reply, and both are read only after the joins, so no lock is
    // needed.
    pf::ExtensionHost::Reply ra, rb;
    std::thread ta([&] { ra = fp_.open(a); });
    std::thread tb([&] { rb = fp_.open(b); });
    ta.join();
    tb.join();
    EXPECT_FALSE(ra.error) << ra.error->description();
    EXPECT_FALSE(rb.error) << rb.error->description();
    // Comparing inside EXPECT_TRUE keeps a failure from printing 300000 characters.
    EXPECT_TRUE(pftest::readFile(a) == std::string(300000, 'a'));
    EXPECT_TRUE(pftest::readFile(b) == std::string(300000, 'b'));
}

TEST_F(FileProviderLocalTest, AChangeOnTheMainThreadNeedsNoMainQueueAndItsWaitIsBounded) {
    const std::string item = put("Photos/main.jpg", "old");
    ASSERT_FALSE(fp_.open(item).error);
    pftest::writeFile(item, "from main");
    // The second argument makes the host run the call on the extension's main thread. Were the
    // upload to need the main queue, it would wait for the very thread that is waiting for it.
    const auto quick = fp_.change(item, true);
    ASSERT_TRUE(quick.result);
    EXPECT_EQ(pftest::readFile(data_ + "/Photos/main.jpg"), "from main");

    // An upload the device holds: the change returns at its bound, the upload goes on.
    FileProviderProcess::setChangeWaitLimit(2);
    // The hold sets in after 10 bytes, and the body written next has 30, so this upload cannot
    // finish before it is released.
    device_.familyControl("uploads", {{"stallAfter", 10LL}});
    pftest::writeFile(item, "a held upload of a longer body");
    const auto bounded = fp_.change(item, true);
    ASSERT_TRUE(bounded.result);
    // At least the two seconds of the limit have passed, so the call ended by its bound and not by
    // an early failure.
    EXPECT_GE((*bounded.result)["seconds"].doubleValue(), 2);
    EXPECT_TRUE(isPendingUploadPath(item));
    ASSERT_GE(device_.waitStalled(1), 1);
    // Holding is switched off before the release, so that an upload begun afterwards is not caught
    // as well.
    device_.familyControl("uploads", {{"stallAfter", false}});
    device_.releaseStalled();
    // The main thread is free again: another call there is answered.
    ASSERT_TRUE(fp_.host().call("providePlaceholder", {{"url", item}, {"main", true}}).result);
}

}  // namespace

namespace {

// The device says "OK" (some firmware "ok"): either reaches it on the local
// network; any other word, or none, is no answer of it.
TEST_F(FileProviderLocalTest, TheDevicesOwnStatusReachesItLocallyAndAnyOtherIsNoAnswer) {
    // The accepted word is compared without regard to case but otherwise exactly: "ok" passes,
    // while "OK " with its trailing space does not.
    const struct {
        const char* name;
        std::optional<std::string> stat;  // none: the device's own reply
        bool reached;
    } cases[] = {{"the device's own", std::nullopt, true},
                 {"lower case", std::string("ok"), true},
                 {"a refusal", std::string("FAIL"), false},
                 {"OK with a space", std::string("OK "), false}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        device_.reset();
        if (c.stat) device_.replyWithStat("serviceStatus.psp", c.stat);
        // Each case needs a new name: a file opened by an earlier case is still in the storage and
        // would complete without the device being asked.
        const std::string name = "case" + std::to_string(++n) + ".jpg";
        const std::string item = put("Photos/" + name, "bytes");
        const auto opened = fp_.open(item);
        EXPECT_EQ(requestsTo("serviceStatus.psp").size(), 1u);
        if (c.reached) {
            EXPECT_FALSE(opened.error) << opened.error->description();
            EXPECT_EQ(pftest::readFile(item), "bytes");
        } else {
            ASSERT_TRUE(opened.error);
            EXPECT_EQ(statOf(opened), "Invalid operation info");
            // Without an accepted status the file itself is not requested, though the device has
            // it.
            EXPECT_TRUE(requestsTo(name).empty());
        }
    }
}

// Two changes of one file whose uploads overlap, the newer one failing: the
// older one's success leaves the newer change pending, and it is sent after
// it; the cleaning pass never takes it meanwhile.
TEST_F(FileProviderLocalTest, AnOlderUploadsSuccessLeavesTheNewerChangePendingUntilItIsSent) {
    const std::string item = put("Documents/notes.txt", "v0");
    ASSERT_FALSE(fp_.open(item).error);
    FileProviderProcess::setChangeWaitLimit(2);
    // The first upload's body is held on its way.
    device_.familyControl("uploads", {{"stallAfter", 10LL}});
    pftest::writeFile(item, "the first edit, held on its way");
    // Returns at the two second limit while the first upload is still held, which lets the second
    // change overlap it.
    ASSERT_TRUE(fp_.change(item).result);
    ASSERT_GE(device_.waitStalled(1), 1);
    device_.familyControl("uploads", {{"stallAfter", false}});
    // The second one fails; the retry its thread makes leaves the file to the upload still running.
    device_.closeConnection("upload.psp", 1);
    pftest::writeFile(item, "the second edit");
    ASSERT_TRUE(fp_.change(item).result);
    // The held upload and the dropped one make two. A third here would mean that the retry had
    // sent the file beside the upload still running.
    EXPECT_EQ(requestsTo("upload.psp").size(), 2u);
    EXPECT_TRUE(isPendingUploadPath(item));
    auto cleaner = VLEFileOperationUtils::create(std::nullopt);
    cleaner->setStorageURL(pf::URL::fileURLWithPath(FileProviderProcess::storage(), true));
    cleaner->cleanPersistenceFiles(true);
    // The device has neither edit yet, so removing the file now would lose the newer one.
    EXPECT_EQ(pftest::readFile(item), "the second edit");

    // The first goes through now; a stop lets the work end before the process does.
    device_.releaseStalled();
    // The held upload has to finish and the newer change has to follow before the process exits;
    // the checks below rely on both having ended.
    ASSERT_TRUE(fp_.host().stop(60));
    EXPECT_EQ(requestsTo("upload.psp").size(), 3u) << "the newer change was sent after the older one";
    EXPECT_FALSE(isPendingUploadPath(item));
    // The order matters as much as the count: had the older body arrived last, the device would
    // end with the first edit.
    EXPECT_EQ(pftest::readFile(data_ + "/Documents/notes.txt"), "the second edit");
    EXPECT_EQ(pftest::readFile(item), "the second edit");
}

// A device gone wrong: an opening ends within its limit with a clear error,
// and a change's upload whose reply is far too large stays pending; the
// process keeps within a stated bound of memory.
TEST_F(FileProviderLocalTest, AHostileDeviceFailsTheOpeningInTimeAndKeepsTheChangePending) {
    FileProviderProcess::setOpenWaitLimit(3);
    const std::string slow = put("Photos/slow.jpg", std::string(4096, 's'));
    device_.drip("slow.jpg", 0.5, -1);
    // A steady clock is not moved by changes of the system time, so the measured span can be
    // trusted against the limits.
    const auto started = std::chrono::steady_clock::now();
    const auto opened = fp_.open(slow);
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    ASSERT_TRUE(opened.error);
    EXPECT_EQ(opened.error->code(), pf::kURLErrorTimedOut);
    EXPECT_EQ(opened.error->localizedDescription(), "The device did not send the file in time.");
    // The lower bound shows that the three second limit ended the opening and not an earlier
    // failure; the upper one leaves room for a slow machine.
    EXPECT_GE(took, 3);
    EXPECT_LT(took, 30);
    EXPECT_FALSE(std::filesystem::exists(slow));

    // Ends the slow sending, since the next opening has to succeed under the same three second
    // limit.
    device_.reset();
    const std::string item = put("Photos/kept.jpg", "old");
    ASSERT_FALSE(fp_.open(item).error);
    pftest::writeFile(item, "the user's edit");
    device_.flood("upload.psp", std::nullopt, -1);
    // The opening above has already started the process, so there is a pid to measure. The
    // measurement begins before the change, so that the oversized reply falls inside it.
    const pftest::PeakResidentSinceNow peak(fp_.host().pid());
    ASSERT_TRUE(fp_.change(item).result);
    // The shift by 20 turns the reply's size limit from bytes into MiB, the unit of the allowed
    // rise.
    EXPECT_LT(peak.riseMiB(), pftest::allowedRiseMiB(static_cast<long>(kVLWebServiceResponseSizeLimit >> 20)));
    EXPECT_TRUE(isPendingUploadPath(item));
    EXPECT_EQ(pftest::readFile(item), "the user's edit");
    device_.reset();
}

TEST_F(FileProviderLocalTest, AProcessKilledMidDownloadLeavesNothingAndTheNextOneDownloadsTheWhole) {
    constexpr std::size_t kBig = 64u << 20;
    std::string bytes(kBig, '\0');
    // The bytes vary with their position instead of repeating one filler: index 0 gives 0 and
    // index 1 gives 187. A missing or shifted stretch therefore changes the digest.
    for (std::size_t i = 0; i < kBig; ++i) bytes[i] = static_cast<char>((i * 2654435761u) >> 13);
    const std::string item = put("Videos/big.bin", bytes);
    const std::string digest = pf::Digest::hex(pf::DigestAlgorithm::MD5, bytes);
    bytes.clear();
    // The device stops after 16 of the 64 MiB, so the kill below falls in the middle of the
    // download.
    device_.impairFile("big.bin", pftest::SimDevice::FileImpairment::stalling(16L << 20));

    pf::ExtensionHost::Reply cut;
    // The opening blocks until it is answered, so it runs on its own thread while this one waits
    // for the stall and kills the process.
    std::thread opener([&] { cut = fp_.open(item); });
    ASSERT_EQ(device_.waitStalled(1, 60000), 1);
    fp_.host().kill();
    // The join comes before cut is read, as the other thread writes it.
    opener.join();
    ASSERT_TRUE(cut.error);
    // The killed process cannot answer, so the waiting call is ended with the error for a process
    // that has gone.
    EXPECT_EQ(cut.error->domain(), pf::kExtensionErrorDomain);
    EXPECT_EQ(cut.error->code(), pf::kExtensionErrorEnded);
    EXPECT_FALSE(std::filesystem::exists(item));
    EXPECT_TRUE(FileProviderProcess::storedFiles().empty());
    device_.releaseStalled();

    const auto opened = fp_.open(item);
    ASSERT_FALSE(opened.error) << opened.error->description();
    EXPECT_EQ(fp_.host().launches(), 2);
    const auto placed = pf::Digest::ofFile(pf::DigestAlgorithm::MD5, item);
    ASSERT_TRUE(placed);
    // Comparing digests checks the whole 64 MiB without loading the file beside a second copy, and
    // it fails if the first attempt's bytes were joined on wrongly.
    EXPECT_EQ(pf::Hex::encode(*placed), digest);
}

}  // namespace
