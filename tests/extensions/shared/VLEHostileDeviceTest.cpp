// The extensions' device calls against a device gone wrong: a reply far
// larger than any listing, one without end, one that trickles, one that is
// garbage. Each call keeps at most the application's limit in memory, ends
// within the application's overall limit of a call, and reports a clear error.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "app/connection/VLPelloranNetworkItem.h"
#include "app/http/RQEConstants.h"
#include "app/webservice/VLWebServiceEngineLink.h"
#include "extensions/shared/VLEDeviceManager.h"
#include "extensions/shared/VLEFileOperationUtils.h"
#include "extensions/shared/VLEZRVOperationPerformer.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/net/URLErrors.h"
#include "support/Peers.h"
#include "support/ResidentMemory.h"
#include "support/SimDevice.h"
#include "support/TestSupport.h"

namespace {

/// A call's one report, from whichever thread it comes.
struct HostileOutcome {
    std::mutex mutex;
    std::condition_variable came;
    bool done = false;
    bool success = false;
    pf::ErrorPtr error;

    // Notifies while still holding the lock, so a waiter can't return and destroy this object,
    // which lives on a test's stack, before notify_all() is done.
    void put(bool ok, const pf::ErrorPtr& e) {
        std::lock_guard lock(mutex);
        done = true;
        success = ok;
        error = e;
        came.notify_all();
    }
    // Once this has returned true, the caller may read success and error without locking, provided
    // that put() comes only once per outcome.
    bool ended() {
        std::lock_guard lock(mutex);
        return done;
    }
};

// Points the shared device manager at a simulated device and gives the performer its own storage,
// so both listing and upload reach device_. The manager and the defaults outlive a test, so
// TearDown has to put them back.
class HostileDeviceTest : public pftest::HomeTest {
protected:
    void SetUp() override {
        // An empty reaction is set before the device, so that choosing the simulated one sets off
        // nothing else.
        VLEDeviceManager::sharedManager()->setCurrentDeviceReaction(
            [](VLEDeviceManager&, const VLEZRVDevicePtr&, const VLEZRVDevicePtr&) {});
        ASSERT_TRUE(device_.running());
        auto drive = VLPelloranNetworkItem::create();
        drive->ipAddress = device_.address();
        drive->serial = "HOSTILE-1";
        VLEDeviceManager::sharedManager()->setCurrentDevice(drive);
        auto utility = VLEFileOperationUtils::create(std::nullopt);
        utility->setStorageURL(pf::URL::fileURLWithPath(pf::Home::root() + "/storage", true));
        utility->createStorageFolder();
        performer_->fileOperationUtility = utility;
    }
    void TearDown() override {
        // Transfers are cancelled before the device is reset. The current device is then cleared
        // while the empty reaction is still in place, and only afterwards is the reaction removed.
        performer_->cancelTransfers();
        pf::UserDefaults::standardUserDefaults()->removeObjectForKey(kVLWebServiceAttemptTimeLimitKey);
        VLEDeviceManager::sharedManager()->setCurrentDevice(nullptr);
        VLEDeviceManager::sharedManager()->setCurrentDeviceReaction(nullptr);
        device_.reset();
    }

    // Success here means that a list came back, even an empty one. The outcome is captured by
    // reference and must outlive the call.
    void listRoot(HostileOutcome& out) {
        performer_->fetchFolderHierarchyForItem(
            nullptr, nullptr,
            [&out](const std::string&, const std::optional<VLEZRVOperationPerformer::Items>& items,
                   const pf::ErrorPtr& error) { out.put(items.has_value(), error); });
    }
    /// The file provider's upload, from a thread of its own; its report comes on the main queue.
    void sendWaitedUpload(HostileOutcome& out) {
        const std::string path = pf::Home::root() + "/outbox/edit.txt";
        std::filesystem::create_directories(pf::Home::root() + "/outbox");
        pftest::writeFile(path, "the user's edit");
        auto info = std::make_shared<VLEZRVAdvancedUploadInfo>();
        info->setFileURL(pf::URL::fileURLWithPath(path));
        info->setZrvFolder("Documents");
        info->setDeviceID("HOSTILE-1");
        info->setDeviceAddress(device_.baseURL());
        // The upload is started off the main thread and joined at once, which is why the lambda
        // may capture by reference. The join doesn't stand for the report: the caller still has to
        // run the main loop with waitOnMain().
        std::thread([&] {
            performer_->synchrounousUploadItemWithInfo(info,
                                                       [&out](bool ok, const pf::ErrorPtr& e) { out.put(ok, e); });
        }).join();
    }
    // Runs the main loop while it waits, since a report sent to the main queue couldn't arrive if
    // this thread just blocked on the condition.
    static bool waitOnMain(HostileOutcome& out, double seconds = 60) {
        return pf::test::runUntilWoken([&] { return out.ended(); }, seconds);
    }

    pftest::SimDevice device_;
    std::shared_ptr<VLEZRVOperationPerformer> performer_ = VLEZRVOperationPerformer::create();
};

// The case without a byte count never ends by itself, so the call can finish only by giving up at
// the size limit. Listing and upload must both report that as the same error.
TEST_F(HostileDeviceTest, AHugeOrEndlessReplyFailsTheListingAndTheUploadAsTooLargeWithMemoryBounded) {
    const struct {
        const char* name;
        const char* endpoint;
        std::optional<long long> bytes;
    } cases[] = {{"listing, 512 MiB", "folderViewAllFiles.psp", 512LL << 20},
                 {"listing, endless chunked", "folderViewAllFiles.psp", std::nullopt},
                 {"upload reply, 512 MiB", "upload.psp", 512LL << 20},
                 {"upload reply, endless chunked", "upload.psp", std::nullopt}};
    // Shifting right by 20 turns bytes into MiB, the unit of the memory check below. The 512LL <<
    // 20 in the table goes the other way, to 536870912 bytes.
    const long limitMiB = static_cast<long>(kVLWebServiceResponseSizeLimit >> 20);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        device_.reset();
        device_.flood(c.endpoint, c.bytes, -1);
        // Begun anew for each case, so an earlier peak doesn't count against this one.
        const pftest::PeakResidentSinceNow peak;
        const auto started = std::chrono::steady_clock::now();
        HostileOutcome out;
        if (std::string(c.endpoint) == "upload.psp")
            sendWaitedUpload(out);
        else
            listRoot(out);
        ASSERT_TRUE(waitOnMain(out));
        EXPECT_FALSE(out.success);
        ASSERT_NE(out.error, nullptr);
        EXPECT_EQ(out.error->domain(), RQEHTTPRequestErrorDomain);
        EXPECT_EQ(out.error->code(), RQEErrorCodeResponseTooLarge);
        EXPECT_LT(peak.riseMiB(), pftest::allowedRiseMiB(limitMiB));
        // Measured in real time, as this test doesn't replace the clock.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
    }
}

TEST_F(HostileDeviceTest, ATricklingOrSilentDeviceEndsTheCallAtTheOverallLimit) {
    pf::test::ManualClockScope clock;
    // An attempt's limit of 3 s makes a whole call's 6 s.
    pf::UserDefaults::standardUserDefaults()->setDouble(3, kVLWebServiceAttemptTimeLimitKey);
    // The steps of 5.5 and 1 below rest on this value, so the test stops here if the limit is no
    // longer twice the attempt's.
    ASSERT_DOUBLE_EQ(VLEZRVOperationPerformer::deviceCallTimeLimit(), 6);
    const struct {
        const char* name;
        bool silent;
        bool upload;
    } cases[] = {{"listing, a byte now and then", false, false},
                 {"upload, its reply a byte now and then", false, true},
                 {"listing, held unanswered", true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        device_.reset();
        const char* endpoint = c.upload ? "upload.psp" : "folderViewAllFiles.psp";
        if (c.silent)
            device_.holdUnanswered(endpoint, -1);
        else
            device_.drip(endpoint, 0.5, -1);
        HostileOutcome out;
        if (c.upload)
            sendWaitedUpload(out);
        else
            listRoot(out);
        // The request must have reached the device before the clock moves; otherwise time would
        // pass before the call had begun.
        ASSERT_EQ(device_.waitForRequests(1).size(), 1u);
        pf::test::runUntilIdle();
        // At 5.5 seconds the 3-second attempt limit is past but the overall 6 is not, so the call
        // must still be open. The next step brings it to 6.5 and ends it.
        pf::test::advance(5.5);
        pf::test::runUntilIdle();
        EXPECT_FALSE(out.ended()) << "ended before its limit";
        pf::test::advance(1);
        ASSERT_TRUE(waitOnMain(out, 30));
        EXPECT_FALSE(out.success);
        ASSERT_NE(out.error, nullptr);
        EXPECT_EQ(out.error->domain(), pf::kURLErrorDomain);
        EXPECT_EQ(out.error->code(), pf::kURLErrorTimedOut);
        EXPECT_FALSE(out.error->localizedDescription().empty());
    }
}

TEST_F(HostileDeviceTest, AGarbageOrWronglyTypedReplyIsAListingErrorAndAFailedUpload) {
    const struct {
        const char* name;
        std::function<void(pftest::SimDevice&, const char*)> script;
    } cases[] = {
        {"not JSON", [](pftest::SimDevice& d, const char* e) { d.answerNonJSON(e, -1); }},
        {"JSON cut short",
         [](pftest::SimDevice& d, const char* e) { d.answerRaw(e, R"({"stat": "ok", "data": {"items": [)", 200, -1); }},
        {"stat of another type",
         [](pftest::SimDevice& d, const char* e) { d.answerRaw(e, R"({"stat": 1, "data": []})", 200, -1); }},
        {"data of another type",
         [](pftest::SimDevice& d, const char* e) { d.answerRaw(e, R"({"stat": "ok", "data": "x"})", 200, -1); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        device_.reset();
        // Both endpoints get the same reply, so one case covers how the listing and the upload
        // each read it.
        c.script(device_, "folderViewAllFiles.psp");
        c.script(device_, "upload.psp");
        HostileOutcome listed;
        listRoot(listed);
        ASSERT_TRUE(waitOnMain(listed));
        // A reply that says "ok" but holds no lists lists nothing, and its upload counts as sent.
        const bool saysOK = std::string(c.name) == "data of another type";
        if (saysOK) {
            EXPECT_TRUE(listed.success);
            EXPECT_EQ(listed.error, nullptr);
        } else {
            EXPECT_FALSE(listed.success);
            ASSERT_NE(listed.error, nullptr);
            EXPECT_EQ(listed.error->domain(), VLEListingErrorDomain);
        }
        HostileOutcome sent;
        sendWaitedUpload(sent);
        ASSERT_TRUE(waitOnMain(sent));
        // The upload goes by the reply's "stat" alone: the string "ok" counts as sent even when
        // "data" is unusable, and the number 1 doesn't.
        EXPECT_EQ(sent.success, saysOK);
    }
}

TEST_F(HostileDeviceTest, ACompletionDownloadPastItsLimitStopsWithATimeOut) {
    pf::test::ManualClockScope clock;
    // The device path's "/static" stands for the library folder, so this is where
    // "/static/Data/Photos/slow.jpg" is read from.
    const std::string folder = device_.library()["folder"].stringValue() + "/Data/Photos";
    std::filesystem::create_directories(folder);
    pftest::writeFile(folder + "/slow.jpg", std::string(4096, 'j'));
    device_.drip("slow.jpg", 0.5, -1);
    // This download has a limit of its own, apart from the overall limit that the test above sets
    // through the defaults.
    performer_->completionDownloadTimeLimit = 20;
    auto info = std::make_shared<VLEZRVAdvancedDownloadInfo>();
    info->setFilePath("/static/Data/Photos/slow.jpg");
    info->setDeviceID("HOSTILE-1");
    info->setDeviceAddress(device_.baseURL());
    HostileOutcome out;
    performer_->downloadItemWithInfo(
        info, [&out](const pf::URLPtr& file, const pf::ErrorPtr& e) { out.put(file != nullptr, e); });
    ASSERT_EQ(device_.waitForRequests(1).size(), 1u);
    // Stops half a second short of the limit of 20; the later step of 1 brings the total to 20.5,
    // just past it.
    pf::test::advance(19.5);
    pf::test::runUntilIdle();
    EXPECT_FALSE(out.ended());
    pf::test::advance(1);
    std::unique_lock lock(out.mutex);
    // Blocks the main thread, unlike waitOnMain(), so the report must come without the main
    // queue's help. A report that came earlier is found through done, and the lock stays held
    // while the fields are read.
    ASSERT_TRUE(out.came.wait_for(lock, std::chrono::seconds(30), [&] { return out.done; }));
    EXPECT_FALSE(out.success);
    ASSERT_NE(out.error, nullptr);
    EXPECT_EQ(out.error->code(), pf::kURLErrorTimedOut);
    EXPECT_EQ(out.error->localizedDescription(), "The device did not send the file in time.");
}

}  // namespace
