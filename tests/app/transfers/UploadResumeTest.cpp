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
        const std::string local = files.folder.path() + "/Data" + path.substr(std::string("/static/Data").size());
        std::filesystem::create_directories(local);
        return local;
    }
    std::vector<pftest::SimDeviceRequest> requestsOf(const std::string& method, const std::string& endpoint) {
        std::vector<pftest::SimDeviceRequest> out;
        for (auto& r : device->requests())
            if (r.method == method && r.endpoint == endpoint) out.push_back(r);
        return out;
    }
    std::size_t partialsOnTheDevice() const {
        std::size_t n = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(files.folder.path() + "/Data"))
            n += entry.path().filename().string().rfind(".upload-", 0) == 0;
        return n;
    }
    std::size_t bodyFilesOnThePhone() const {
        std::size_t n = 0;
        const std::filesystem::path tmp = std::filesystem::path(driverHome.path()) / "tmp";
        if (!std::filesystem::exists(tmp)) return 0;
        for (const auto& entry : std::filesystem::directory_iterator(tmp))
            n += entry.path().filename().string().rfind("RQEBody-", 0) == 0;
        return n;
    }

    DeviceFiles files;
    pftest::TempDir driverHome;
    pftest::TempDir sources;
    std::unique_ptr<pftest::SimDevice> device;
};

TEST_F(UploadResumeTest, KilledInTheMiddleOfABodyTheRestartSendsOnlyWhatTheDeviceLacks) {
    const std::string folder = deviceFolder();
    std::vector<std::string> names, paths;
    std::vector<std::string> digests;
    for (int i = 0; i < kPhotos; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "p%02d.jpg", i);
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
        ASSERT_EQ(device->waitStalled(1, 300000), 1);
        first.kill();
    }
    for (int i = 0; i < kPhotos; ++i) EXPECT_TRUE(std::filesystem::exists(folder + "/" + names[i])) << names[i];
    EXPECT_FALSE(std::filesystem::exists(folder + "/trip.mov"));
    EXPECT_EQ(bodyFilesOnThePhone(), 1u) << "the killed process left the video's body file";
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
    EXPECT_EQ(posts[0].param("file")->raw, "trip%2Emov");
    EXPECT_EQ(requestsOf("HEAD", "trip.mov").size(), 1u) << "checked before it went again";
    std::vector<std::string> held;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        held.push_back(entry.path().filename().string());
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
