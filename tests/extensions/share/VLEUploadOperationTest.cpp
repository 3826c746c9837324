// One shared file's upload against the simulated device: the probe, the
// space check, the body's build and send, and cancels at each point.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "app/connection/VLPelloranNetworkItem.h"
#include "extensions/share/VLEUploadOperation.h"
#include "extensions/shared/VLEConstants.h"
#include "extensions/shared/VLEDeviceManager.h"
#include "extensions/shared/VLEFolderItem.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/KeyValueObservation.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/testing/MainLoop.h"
#include "support/Peers.h"
#include "support/SimDevice.h"
#include "support/TestSupport.h"

namespace {

// Runs upload operations against a simulated device and judges them by the states and progress
// they announce, the requests the device received, and the files left on both sides. The fixture
// makes the simulated device the current one and "/static/Data/Photos" the destination, which is
// the Photos folder under library_. A test writes a shared file, wraps it in an operation with an
// UploadTrace attached, and then queues it, in that order, so that the first state is caught too.
// Some tests skip the queue and feed progress reports straight to the operation.
std::string uploadPattern(std::size_t size) {
    std::string bytes(size, '\0');
    // Since 131 is odd, i * 131 passes through all 256 byte values before repeating, and i / 977
    // shifts the run by one after each 977 bytes. A lost or repeated block therefore shows in a
    // comparison. The first bytes are 0, 131 and 6, the last from 262 & 0xff.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 977) & 0xff);
    return bytes;
}

/// The states and progress values an operation announced, in order.
struct UploadTrace {
    // Guards states and progress, since announcements may come from other threads than the one
    // that runs the test.
    std::mutex mutex;
    std::vector<std::int64_t> states;
    std::vector<double> progress;
    // Keeps the observations in place for as long as the trace exists.
    std::vector<std::shared_ptr<pf::KeyValueObservation>> tokens;
    // Optional hook that lets a test act in the middle of a transfer, for example to cancel it.
    std::function<void(VLEUploadOperation&)> onProgress;

    void watch(const std::shared_ptr<VLEUploadOperation>& operation) {
        // A raw pointer, so the observers do not keep the operation alive. They use it only while
        // the operation itself is announcing a change. One trace can watch several operations, and
        // their values then share the same lists.
        VLEUploadOperation* raw = operation.get();
        tokens.push_back(
            operation->observe(kVLEUploadOperationStateKey, 0, [this, raw](pf::Observable*, const pf::Dictionary&) {
                std::lock_guard lock(mutex);
                // Takes the state from the operation at the moment of the call; the change
                // dictionary is ignored.
                states.push_back(raw->uploadState());
            }));
        tokens.push_back(
            operation->observe(kVLEUploadOperationProgressKey, 0, [this, raw](pf::Observable*, const pf::Dictionary&) {
                {
                    std::lock_guard lock(mutex);
                    progress.push_back(raw->progress());
                }
                // Called after the inner block has released the mutex. The hook may cancel the
                // operation, which announces a state and locks the same mutex; std::mutex is not
                // recursive, so holding it here could deadlock.
                if (onProgress) onProgress(*raw);
            }));
    }
    std::vector<std::int64_t> statesSeen() {
        // Returns a copy made under the lock, so the caller can go through it while more states
        // arrive.
        std::lock_guard lock(mutex);
        return states;
    }
};

class UploadOperationTest : public pftest::HomeTest {
protected:
    void SetUp() override {
        // Does nothing, and is installed before the device is set, so that setting it neither
        // loads a top level nor disturbs the destination chosen below.
        VLEDeviceManager::sharedManager()->setCurrentDeviceReaction(
            [](VLEDeviceManager&, const VLEZRVDevicePtr&, const VLEZRVDevicePtr&) {});
        ASSERT_TRUE(device_.running());
        auto drive = VLPelloranNetworkItem::create();
        drive->ipAddress = device_.address();
        drive->serial = "SER-1";
        VLEDeviceManager::sharedManager()->setCurrentDevice(drive);
        VLEDeviceManager::sharedManager()->setUploadDestination(
            VLEFolderItem::create({{"url", "/static/Data/Photos"}, {"name", "Photos"}}));
        // The local folder behind "/static/Data". A file at library_ + "/Photos/x" is what the
        // device serves as "/static/Data/Photos/x".
        library_ = device_.library()["folder"].stringValue() + "/Data";
        std::filesystem::create_directories(library_ + "/Photos");
        queue_->setMaxConcurrentOperationCount(1);
        // Counts the notices about missing space; the token is kept in the fixture so that the
        // counting lasts for the whole test.
        spaceToken_ = pf::NotificationCenter::defaultCenter()->addObserverForName(
            kVLShareExtensionMultipartUploadInsufficientSpaceNotification, nullptr,
            [this](const pf::Notification&) { ++spaceNotices_; });
    }
    void TearDown() override {
        // The source of the free space is shared by all operations, so one test's figure must not
        // reach the next.
        VLEUploadOperation::setDiskspaceSourceForTesting(nullptr);
        // Comes before the destination and the device are cleared, so that operations are told to
        // stop before these are taken from them.
        queue_->cancelAllOperations();
        VLEDeviceManager::sharedManager()->setUploadDestination(nullptr);
        VLEDeviceManager::sharedManager()->setCurrentDevice(nullptr);
        VLEDeviceManager::sharedManager()->setCurrentDeviceReaction(nullptr);
    }
    std::string sharedFile(const std::string& name, const std::string& bytes) {
        // Kept in a folder of its own, outside the device's library and the temporary folder, so
        // that bodiesLeft() does not count the shared files themselves.
        const std::string path = pf::Home::root() + "/host/" + name;
        std::filesystem::create_directories(pf::Home::root() + "/host");
        pftest::writeFile(path, bytes);
        return path;
    }
    std::shared_ptr<VLEUploadOperation> operationFor(const std::string& path, UploadTrace& trace) {
        // The size is read from the disk, so the file has to be written first. It is the figure
        // the tests expect to be held against the probe's answer and the free space.
        auto item =
            VLEFileItem::create({{"url", path}, {"size", static_cast<long long>(std::filesystem::file_size(path))}});
        auto operation = VLEUploadOperation::create();
        operation->setFileItem(item);
        trace.watch(operation);
        return operation;
    }
    void run(const std::shared_ptr<VLEUploadOperation>& operation) {
        queue_->addOperation(operation);
        ASSERT_TRUE(pf::test::runUntilWoken([&] { return operation->isFinished(); }, 60));
        // The operation can be finished while announcements still wait in the main loop. Draining
        // it makes the traces and notice counts complete before they are checked.
        pf::test::runUntilIdle();
    }
    std::vector<pftest::SimDeviceRequest> requestsOf(const std::string& method) {
        std::vector<pftest::SimDeviceRequest> out;
        for (auto& request : device_.requests())
            if (request.method == method) out.push_back(request);
        return out;
    }
    /// Upload bodies left under the temporary folder.
    std::vector<std::string> bodiesLeft() {
        std::vector<std::string> out;
        const std::string temp = pf::Home::temporaryDirectory() + "TEMP";
        // No folder means no body was built, or none remains. The directory iterator would throw
        // on a missing path.
        if (!std::filesystem::exists(temp)) return out;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(temp))
            if (entry.is_regular_file()) out.push_back(entry.path().string());
        return out;
    }

    pftest::SimDevice device_;
    std::string library_;
    // Declared after the device, so it is destroyed before it.
    std::shared_ptr<pf::OperationQueue> queue_ = pf::OperationQueue::create();
    std::shared_ptr<pf::NotificationToken> spaceToken_;
    int spaceNotices_ = 0;
};

TEST_F(UploadOperationTest, AnOperationCancelledInTheQueueEndsWithoutAProbe) {
    UploadTrace trace;
    const auto operation = operationFor(sharedFile("queued.jpg", "queued"), trace);
    // With the queue suspended the operation cannot start, so the cancel is certain to come first.
    // The one state announced is Cancelled, without Waiting before it.
    queue_->setSuspended(true);
    queue_->addOperation(operation);
    operation->cancel();
    queue_->setSuspended(false);
    ASSERT_TRUE(pf::test::runUntilWoken([&] { return operation->isFinished(); }, 30));
    EXPECT_EQ(trace.statesSeen(), (std::vector<std::int64_t>{VLEUploadStateCancelled}));
    EXPECT_FALSE(operation->isExecuting());
    EXPECT_TRUE(device_.requests().empty());
}

TEST_F(UploadOperationTest, TheSameNameAndSizeOnTheDeviceIsUploadedWithOnlyTheProbe) {
    // Both texts are 12 bytes long but differ, so the probe sees the same name and size. The
    // unchanged content at the end shows that nothing was written.
    pftest::writeFile(library_ + "/Photos/same photo.jpg", "twelve bytes");
    UploadTrace trace;
    const auto operation = operationFor(sharedFile("same photo.jpg", "other twelve"), trace);
    run(operation);
    EXPECT_EQ(trace.statesSeen(),
              (std::vector<std::int64_t>{VLEUploadStateWaiting, VLEUploadStateChecking, VLEUploadStateUploaded}));
    const auto requests = device_.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "HEAD");
    // The space in the name reaches the device as %20.
    EXPECT_EQ(requests[0].target, "/static/Data/Photos/same%20photo.jpg");
    EXPECT_EQ(pftest::readFile(library_ + "/Photos/same photo.jpg"), "twelve bytes");
}

TEST_F(UploadOperationTest, AnotherSizeIsUploadedWithoutForceAndTheDevicesPolicyDecides) {
    struct Case {
        const char* policy;
        std::int64_t state;
        const char* onDevice;
    } cases[] = {
        {"refuse", VLEUploadStateFailed, "old"},
        {"overwrite", VLEUploadStateUploaded, "the new, longer bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.policy);
        // The requests of the previous case are dropped, so the single POST expected below belongs
        // to this one.
        device_.clearRequests();
        device_.familyControl("uploads", {{"existing", c.policy}});
        // Written again for each case, as an upload may have replaced it. Its 3 bytes differ from
        // the 21 of the new file, so the probe does not end the upload and a POST follows.
        pftest::writeFile(library_ + "/Photos/photo.jpg", "old");
        UploadTrace trace;
        const std::string source = sharedFile("photo.jpg", "the new, longer bytes");
        const auto operation = operationFor(source, trace);
        run(operation);
        EXPECT_EQ(operation->uploadState(), c.state);
        EXPECT_EQ(pftest::readFile(library_ + "/Photos/photo.jpg"), c.onDevice);
        const auto posts = requestsOf("POST");
        ASSERT_EQ(posts.size(), 1u);
        ASSERT_NE(posts[0].param("force_flag"), nullptr);
        EXPECT_EQ(posts[0].param("force_flag")->value, "false");
        EXPECT_EQ(pftest::readFile(source), "the new, longer bytes");
        // The temporary body is gone after a refused upload as well as after an accepted one.
        EXPECT_TRUE(bodiesLeft().empty());
    }
    device_.familyControl("uploads", {{"existing", "refuse"}});
}

TEST_F(UploadOperationTest, TooLittleFreeSpaceEndsBeforeAnythingIsSent) {
    const std::string source = sharedFile("big.mov", std::string(5000, 'm'));
    struct Case {
        std::int64_t free;
        std::int64_t state;
        int notices;
    } cases[] = {{5000, VLEUploadStateNoSpace, 1}, {4999, VLEUploadStateNoSpace, 1}, {5001, VLEUploadStateUploaded, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.free);
        device_.clearRequests();
        // A big.mov of the same size left on the device would end the operation at the probe as
        // Uploaded, with no POST, whatever the free space.
        std::filesystem::remove(library_ + "/Photos/big.mov");
        spaceNotices_ = 0;
        VLEUploadOperation::setDiskspaceSourceForTesting([free = c.free] { return free; });
        UploadTrace trace;
        const auto operation = operationFor(source, trace);
        run(operation);
        EXPECT_EQ(operation->uploadState(), c.state);
        EXPECT_EQ(spaceNotices_, c.notices);
        // Counts POST requests, so a probe that went out before the space check does not matter
        // here.
        EXPECT_EQ(requestsOf("POST").size(), c.notices ? 0u : 1u);
    }
}

TEST_F(UploadOperationTest, AProbeThatIsNoFilesAnswerDoesNotCountAsUploaded) {
    struct Case {
        const char* what;
        std::string bytes;
        std::function<void(pftest::SimDevice&, const std::string& name, std::size_t size)> script;
    } cases[] = {
        {"a failed probe of an empty file", "",
         [](pftest::SimDevice& device, const std::string& name, std::size_t) { device.closeConnection(name); }},
        {"an error page as long as the file", "exactly this long",
         [](pftest::SimDevice& device, const std::string& name, std::size_t size) {
             // The body has the file's 17 bytes, so length alone would match. The 404 status has
             // to be looked at too.
             device.answerRaw(name, std::string(size, 'e'), 404);
         }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        device_.clearRequests();
        // A name of its own for each case, probe1.txt and then probe2.txt, keeps one case's script
        // and uploaded file away from the other.
        const std::string name = "probe" + std::to_string(++n) + ".txt";
        c.script(device_, name, c.bytes.size());
        UploadTrace trace;
        const auto operation = operationFor(sharedFile(name, c.bytes), trace);
        run(operation);
        EXPECT_EQ(operation->uploadState(), VLEUploadStateUploaded);
        // One probe and no second try: an unusable answer leads straight to the upload.
        EXPECT_EQ(requestsOf("HEAD").size(), 1u);
        EXPECT_EQ(requestsOf("POST").size(), 1u);
        EXPECT_EQ(pftest::readFile(library_ + "/Photos/" + name), c.bytes);
    }
}

TEST_F(UploadOperationTest, ProgressRisesThroughTheBuildThenTheSend) {
    // 3 MiB, enough for the build and the send to report values between their ends.
    const std::string bytes = uploadPattern(3u << 20);
    UploadTrace trace;
    const auto operation = operationFor(sharedFile("clip.mov", bytes), trace);
    run(operation);
    EXPECT_EQ(operation->uploadState(), VLEUploadStateUploaded);
    EXPECT_EQ(pftest::readFile(library_ + "/Photos/clip.mov"), bytes);
    const std::vector<double> seen = trace.progress;
    ASSERT_GE(seen.size(), 3u);
    bool building = false, sending = false;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_FALSE(std::isnan(seen[i]));
        if (i > 0) {
            EXPECT_GE(seen[i], seen[i - 1]) << i;
        }
        // The build fills 0 to 30 and the send 30 to 100. Exactly 30 counts for neither phase, as
        // it ends one and starts the other, so each must show a value of its own.
        building = building || (seen[i] > 0 && seen[i] < 30);
        EXPECT_LE(seen[i], 100);
        sending = sending || seen[i] > 30;
    }
    EXPECT_TRUE(building);
    EXPECT_TRUE(sending);
    // The last value announced has to be 100, so a row does not stop just short of the end.
    EXPECT_DOUBLE_EQ(seen.back(), 100);
    EXPECT_TRUE(bodiesLeft().empty());
}

TEST_F(UploadOperationTest, AReportWithNothingExpectedGivesThePhasesStart) {
    UploadTrace trace;
    const auto operation = operationFor(sharedFile("empty.txt", ""), trace);
    // The last argument is false for the send and true for the build. With 0 of 0 bytes there is
    // no ratio to work out, so the progress is the start of the phase: 30 here, 0 below.
    operation->multipartUploadToPathDidUploadData("/nowhere", 0, 0, 0, false);
    EXPECT_DOUBLE_EQ(operation->progress(), 30);
    operation->multipartUploadToPathDidUploadData("/nowhere", 0, 0, 0, true);
    pf::test::runUntilIdle();
    EXPECT_DOUBLE_EQ(operation->progress(), 0);
    EXPECT_EQ(operation->uploadState(), VLEUploadStateUploading);
}

TEST_F(UploadOperationTest, BuildReportsReachTheRowsAThousandthOfTheBuildApartAndACancelAtOnce) {
    UploadTrace trace;
    const auto operation = operationFor(sharedFile("large.mov", "x"), trace);
    constexpr std::int64_t expected = 1'000'000'000;
    // 5,000 reports of a kilobyte: five thousandths of the build and its start.
    for (std::int64_t total = 1000; total <= 5'000'000; total += 1000)
        operation->multipartUploadToPathDidUploadData("/host/large.mov", 1000, total, expected, true);
    pf::test::runUntilIdle();
    // The first report plus those at 1, 2, 3, 4 and 5 million bytes make 6 announcements out of
    // 5000 reports.
    ASSERT_EQ(trace.progress.size(), 6u);
    // 30 * 5,000,000 / 1,000,000,000 gives 0.15.
    EXPECT_DOUBLE_EQ(trace.progress.back(), 30.0 * 5'000'000 / expected);
    operation->multipartUploadToPathDidUploadData("/host/large.mov", 1000, expected, expected, true);
    pf::test::runUntilIdle();
    EXPECT_DOUBLE_EQ(trace.progress.back(), 30) << "the build's end always shows";

    // Cancelled: the next report, in the same thousandth, stops the build.
    const auto cancelled = operationFor(sharedFile("other.mov", "y"), trace);
    cancelled->multipartUploadToPathDidUploadData("/host/other.mov", 1000, 1000, expected, true);
    pf::test::runUntilIdle();
    cancelled->cancel();
    // Totals of 1000 and 2000 bytes lie in the same thousandth, so this report would not be
    // announced as progress. The cancel must be noticed all the same, which means it cannot wait
    // for the next announcement.
    cancelled->multipartUploadToPathDidUploadData("/host/other.mov", 1000, 2000, expected, true);
    pf::test::runUntilIdle();
    EXPECT_EQ(cancelled->uploadState(), VLEUploadStateCancelled);
    EXPECT_EQ(pftest::readFile(pf::Home::root() + "/host/other.mov"), "y");
}

TEST_F(UploadOperationTest, ACancelWhileSendingRemovesTheBodyAndEndsCancelled) {
    // Far more than the socket buffers hold while the device holds the body: reports follow the release.
    const std::string bytes = uploadPattern(24u << 20);
    const std::string source = sharedFile("long.mov", bytes);
    // The device stops after 1 MiB of the 24 MiB, which leaves the operation in the middle of its
    // send for as long as the test needs.
    device_.familyControl("uploads", {{"stallAfter", static_cast<long long>(1u << 20)}});
    UploadTrace trace;
    const auto operation = operationFor(source, trace);
    queue_->addOperation(operation);
    // The send has begun (the probe and the build run through the main loop), then the device holds it.
    ASSERT_TRUE(pf::test::runUntilWoken([&] { return operation->progress() > 30; }, 60));
    ASSERT_GE(device_.waitStalled(1), 1);
    // The body exists at this point, so the empty list at the end shows that it was removed.
    ASSERT_EQ(bodiesLeft().size(), 1u);
    operation->cancel();
    // Switched off before the release, so the upload is not held a second time. The cancel has
    // already been made, and the reports that follow the release let the operation notice it.
    device_.familyControl("uploads", {{"stallAfter", false}});
    device_.releaseStalled();
    ASSERT_TRUE(pf::test::runUntilWoken([&] { return operation->isFinished(); }, 60));
    pf::test::runUntilIdle();
    EXPECT_EQ(operation->uploadState(), VLEUploadStateCancelled);
    const auto states = trace.statesSeen();
    // The whole trace is searched and not just the last state, since a Failed announced on the way
    // to Cancelled would show in the row for a moment.
    EXPECT_EQ(std::count(states.begin(), states.end(), VLEUploadStateFailed), 0);
    EXPECT_TRUE(bodiesLeft().empty());
    EXPECT_EQ(pftest::readFile(source), bytes);
}

TEST_F(UploadOperationTest, ACancelWhileBuildingLeavesTheSharedFileAndSendsNothing) {
    const std::string bytes = uploadPattern(8u << 20);
    const std::string source = sharedFile("host document.pdf", bytes);
    UploadTrace trace;
    const auto operation = operationFor(source, trace);
    // Cancelled at the first report of the build; the next report ends it.
    trace.onProgress = [](VLEUploadOperation& op) {
        // Below 30 the operation is still building, so the cancel lands before anything is sent.
        // It runs inside the progress observer, with the trace's mutex free.
        if (op.progress() < 30) op.cancel();
    };
    run(operation);
    // The operation can finish while the file utility's own queue still works on the body. Waiting
    // for it, then draining the main loop, keeps the check for leftover bodies from running too
    // early.
    operation->operationPerformer()->fileOperationUtility->fileOperationsQueue()->waitUntilAllOperationsAreFinished();
    pf::test::runUntilIdle();
    EXPECT_EQ(operation->uploadState(), VLEUploadStateCancelled);
    EXPECT_EQ(pftest::readFile(source), bytes);
    EXPECT_TRUE(bodiesLeft().empty());
    EXPECT_TRUE(requestsOf("POST").empty());
}

}  // namespace
