// Manual uploads killed with the process (SIGKILL) in the middle of a body:
// the next process's restart checks every stored upload by HEAD, skips what
// the device holds and sends the rest, so the device ends with every file
// once and whole, and neither side keeps anything partial.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/transfers/TransferDriverProcess.h"
#include "app/transfers/TransfersTestSupport.h"

namespace {

// Under ThreadSanitizer every byte costs many times more: the video is smaller there.
#if defined(__SANITIZE_THREAD__)
constexpr long kVideoSize = 16L * 1024 * 1024;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr long kVideoSize = 16L * 1024 * 1024;
#else
constexpr long kVideoSize = 200L * 1024 * 1024;
#endif
#else
constexpr long kVideoSize = 200L * 1024 * 1024;
#endif
constexpr int kPhotos = 20;

using namespace transferstest;

// Each test runs several driver processes in turn on the same driverHome. What a killed process
// stored there is all the next one has to go on, so a Driver started with "restartupload" is the
// app's next launch. The device outlives the kills, and its files are checked directly in
// files.folder.
class UploadResumeTest : public pftest::HomeTest {
protected:
    void SetUp() override {
        device = std::make_unique<pftest::SimDevice>(pftest::SimDevice::Options{files.folder.path()});
        ASSERT_TRUE(device->running());
    }
    /// The device folder the driver's uploads go to, made on the device.
    std::string deviceFolder() {
        const std::string path =
            Driver(driverHome.path(), {device->address(), "uploadfolder"}).until("uploads ").value_or("");
        EXPECT_EQ(path.rfind("/static/Data/", 0), 0u) << path;
        // Cuts the 12 characters of "/static/Data" and puts the rest under the served folder:
        // "/static/Data/X" becomes "Data/X" inside files.folder.
        const std::string local = files.folder.path() + "/Data" + path.substr(std::string("/static/Data").size());
        std::filesystem::create_directories(local);
        return local;
    }
    // The endpoint must match in full. A HEAD check is logged under the file's own name, an upload
    // under "upload.psp" whatever file it carries.
    std::vector<pftest::SimDeviceRequest> requestsOf(const std::string& method, const std::string& endpoint) {
        std::vector<pftest::SimDeviceRequest> out;
        for (auto& r : device->requests())
            if (r.method == method && r.endpoint == endpoint) out.push_back(r);
        return out;
    }
    // Looks through all of Data, not only the upload folder, so a partial left elsewhere on the
    // device counts too. ".upload-" must stand at the very start of the name.
    std::size_t partialsOnTheDevice() const {
        std::size_t n = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(files.folder.path() + "/Data"))
            n += entry.path().filename().string().rfind(".upload-", 0) == 0;
        return n;
    }
    std::size_t bodyFilesOnThePhone() const {
        std::size_t n = 0;
        const std::filesystem::path tmp = std::filesystem::path(driverHome.path()) / "tmp";
        // A home without a tmp folder holds no body files; directory_iterator would throw on the
        // missing path.
        if (!std::filesystem::exists(tmp)) return 0;
        for (const auto& entry : std::filesystem::directory_iterator(tmp))
            n += entry.path().filename().string().rfind("RQEBody-", 0) == 0;
        return n;
    }

    DeviceFiles files;
    pftest::TempDir driverHome;
    pftest::TempDir sources;
    // Declared after files, so it is destroyed first, while the folder it serves still exists.
    std::unique_ptr<pftest::SimDevice> device;
};

// Three processes share one home: the first is killed in the video, the second must send only the
// video, the third must find nothing left to do.
TEST_F(UploadResumeTest, KilledInTheMiddleOfABodyTheRestartSendsOnlyWhatTheDeviceLacks) {
    const std::string folder = deviceFolder();
    std::vector<std::string> names, paths;
    std::vector<std::string> digests;
    for (int i = 0; i < kPhotos; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "p%02d.jpg", i);
        // Sizes run from 65,536 bytes for photo 0 to 67,455 for photo 19, all different, so bytes
        // stored under another photo's name would change the digest.
        const std::string bytes = pftest::patternBytes(static_cast<std::size_t>(64 * 1024 + 101 * i));
        names.push_back(name);
        paths.push_back(sources.file(name));
        pftest::writeFile(paths.back(), bytes);
        digests.push_back(sha256Hex(bytes));
    }
    {
        const std::string video = pftest::patternBytes(static_cast<std::size_t>(kVideoSize));
        names.push_back("trip.mov");
        paths.push_back(sources.file("trip.mov"));
        pftest::writeFile(paths.back(), video);
        digests.push_back(sha256Hex(video));
    }
    // The photos go whole; the video's body is held at half, and there the phone dies.
    device->familyControl("uploads", {{"stallAfter", static_cast<long long>(kVideoSize / 2)}});
    {
        std::vector<std::string> args{device->address(), "upload"};
        args.insert(args.end(), paths.begin(), paths.end());
        Driver first(driverHome.path(), args);
        ASSERT_TRUE(first.started());
        ASSERT_TRUE(first.until("queued "));
        // Only the stall proves that the video is in the middle of its body; a kill right after
        // "queued " could fall before any byte was sent.
        ASSERT_EQ(device->waitStalled(1, 300000), 1);
        first.kill();
    }
    // Checked before the restart, since afterwards a photo sent by the second process would look
    // the same.
    for (int i = 0; i < kPhotos; ++i) EXPECT_TRUE(std::filesystem::exists(folder + "/" + names[i])) << names[i];
    EXPECT_FALSE(std::filesystem::exists(folder + "/trip.mov"));
    EXPECT_EQ(bodyFilesOnThePhone(), 1u) << "the killed process left the video's body file";
    // The stall goes off first, or the restarted video would halt at half again. The request log
    // is cleared last, so the counts below hold nothing of the first process.
    device->familyControl("uploads", {{"stallAfter", false}});
    device->releaseStalled();
    device->clearRequests();

    Driver second(driverHome.path(), {device->address(), "restartupload"});
    ASSERT_TRUE(second.started());
    EXPECT_EQ(second.outcome(), "finished");
    EXPECT_EQ(second.wait(), 0);

    const auto posts = requestsOf("POST", "upload.psp");
    ASSERT_EQ(posts.size(), 1u) << "only the video was missing";
    ASSERT_TRUE(posts[0].param("file"));
    // raw is the value as it was sent, with the dot percent-encoded: 2E is its ASCII code in hex.
    EXPECT_EQ(posts[0].param("file")->raw, "trip%2Emov");
    EXPECT_EQ(requestsOf("HEAD", "trip.mov").size(), 1u) << "checked before it went again";
    std::vector<std::string> held;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        held.push_back(entry.path().filename().string());
    // directory_iterator gives no fixed order, so both lists are sorted. It does list hidden
    // names, so a partial left in this folder would break the equality too.
    std::sort(held.begin(), held.end());
    std::vector<std::string> expected = names;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(held, expected) << "every file once, nothing else";
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(sha256Hex(fileBytes(folder + "/" + names[i])), digests[i]) << names[i];
    EXPECT_EQ(partialsOnTheDevice(), 0u);
    EXPECT_EQ(bodyFilesOnThePhone(), 0u);

    // Everything is there: a third start sends nothing.
    device->clearRequests();
    Driver third(driverHome.path(), {device->address(), "restartupload"});
    EXPECT_TRUE(third.until("nothing to upload"));
    EXPECT_EQ(third.wait(), 0);
    EXPECT_TRUE(requestsOf("POST", "upload.psp").empty());
}

}  // namespace

namespace {

/// Starts an upload of `path` (or restarts the stored ones when `path` is empty) and kills the
/// driver once the device holds its body at the stall.
void killAtTheStall(pftest::SimDevice& device, const std::string& home, const std::string& path) {
    std::vector<std::string> args{device.address(), path.empty() ? "restartupload" : "upload"};
    if (!path.empty()) args.push_back(path);
    Driver run(home, args);
    ASSERT_TRUE(run.until("queued "));
    ASSERT_EQ(device.waitStalled(1, 120000), 1);
    run.kill();
    // Released only once the process is dead: earlier, the body could run on to its end. The stall
    // setting itself stays, so the next call stalls again.
    device.releaseStalled();
}

TEST_F(UploadResumeTest, AKillAfterTheDeviceTookTheWholeFileDoesNotSendItAgain) {
    const std::string folder = deviceFolder();
    const std::string bytes = pftest::patternBytes(3 * 1024 * 1024 + 3);
    const std::string path = sources.file("whole.mov");
    pftest::writeFile(path, bytes);
    {
        Driver first(driverHome.path(), {device->address(), "upload", path},
                     {"env", "PELLORAN_DRIVER_KILL_AT=uploaded"});
        // No stall is used here. The variable makes the driver die at its "uploaded" point, so the
        // outcome comes back empty and wait gives -1 instead of an exit status.
        EXPECT_EQ(first.outcome(), "");
        EXPECT_EQ(first.wait(), -1) << "killed at the upload's completion";
    }
    // The premise of the test: unless the device already holds the whole file, the missing POST
    // below would prove nothing.
    ASSERT_EQ(sha256Hex(fileBytes(folder + "/whole.mov")), sha256Hex(bytes));
    device->clearRequests();

    Driver second(driverHome.path(), {device->address(), "restartupload"});
    // "idle" and "nothing to upload" tell the two starts apart: the second process still had a
    // stored record to check, the third finds none.
    EXPECT_TRUE(second.until("idle")) << "the check found it whole";
    EXPECT_EQ(second.wait(), 0);
    EXPECT_EQ(requestsOf("HEAD", "whole.mov").size(), 1u);
    EXPECT_TRUE(requestsOf("POST", "upload.psp").empty()) << "not sent again";
    Driver third(driverHome.path(), {device->address(), "restartupload"});
    EXPECT_TRUE(third.until("nothing to upload")) << "its record went";
}

TEST_F(UploadResumeTest, TenRestartsOfAManualUploadKeepOneItemRow) {
    (void)deviceFolder();
    const std::string path = sources.file("rows.mov");
    // Larger than what the sockets' buffers hold: the device never gets the whole body.
    pftest::writeFile(path, pftest::patternBytes(24 * 1024 * 1024));
    device->familyControl("uploads", {{"stallAfter", 256LL * 1024}});
    killAtTheStall(*device, driverHome.path(), path);
    for (int restart = 0; restart < 10; ++restart) {
        SCOPED_TRACE(restart);
        killAtTheStall(*device, driverHome.path(), "");
    }
    Driver rows(driverHome.path(), {device->address(), "itemrows", path});
    // Eleven processes were started and killed by now, one upload and ten restarts; a row added by
    // each would give 11.
    EXPECT_EQ(rows.until("rows ").value_or(""), "1");
}

TEST_F(UploadResumeTest, ADeviceThatWritesInPlaceGetsTheWholeFileAfterAKillMidBody) {
    const std::string folder = deviceFolder();
    constexpr long kSize = 8L * 1024 * 1024;
    const std::string bytes = pftest::patternBytes(kSize);
    const std::string path = sources.file("inplace.mov");
    pftest::writeFile(path, bytes);
    device->familyControl("uploads", {{"inPlace", true}, {"stallAfter", kSize / 4}});
    killAtTheStall(*device, driverHome.path(), path);
    ASSERT_TRUE(std::filesystem::exists(folder + "/inplace.mov")) << "the device keeps the partial under its name";
    // Strictly smaller than the source, or the restart could take the file as already delivered
    // and nothing would need replacing.
    ASSERT_LT(std::filesystem::file_size(folder + "/inplace.mov"), static_cast<std::uintmax_t>(kSize));
    device->familyControl("uploads", {{"stallAfter", false}});
    device->clearRequests();

    Driver second(driverHome.path(), {device->address(), "restartupload"});
    EXPECT_EQ(second.outcome(), "finished");
    EXPECT_EQ(second.wait(), 0);
    const auto posts = requestsOf("POST", "upload.psp");
    ASSERT_EQ(posts.size(), 1u);
    ASSERT_TRUE(posts[0].param("force_flag"));
    // In this test and the next the name is already taken on the device. What decides between
    // "true" and "false" is whether this upload wrote the file that is there.
    EXPECT_EQ(posts[0].param("force_flag")->raw, "true") << "its own partial is replaced";
    EXPECT_EQ(sha256Hex(fileBytes(folder + "/inplace.mov")), sha256Hex(bytes));
}

TEST_F(UploadResumeTest, AFileOfTheNameTheUploadDidNotWriteIsLeftAloneAndTheUserIsTold) {
    const std::string folder = deviceFolder();
    const std::string theirs = "a file someone else put there";
    pftest::writeFile(folder + "/taken.mov", theirs);
    const std::string path = sources.file("taken.mov");
    pftest::writeFile(path, pftest::patternBytes(2 * 1024 * 1024));
    // Killed while the device still reads the refused upload's body: its record stays.
    device->familyControl("uploads", {{"stallAfter", 512LL * 1024}});
    killAtTheStall(*device, driverHome.path(), path);
    device->familyControl("uploads", {{"stallAfter", false}});
    device->clearRequests();

    Driver second(driverHome.path(), {device->address(), "restartupload"});
    const auto told = second.until("activity 5 ");
    ASSERT_TRUE(told);
    EXPECT_NE(told->find("taken.mov exists"), std::string::npos) << *told;
    EXPECT_EQ(second.outcome(), "failed");
    const auto posts = requestsOf("POST", "upload.psp");
    // One POST only: the refusal must not be followed by a second, forced try.
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].param("force_flag")->raw, "false");
    EXPECT_EQ(pftest::readFile(folder + "/taken.mov"), theirs) << "left alone";
}

}  // namespace
