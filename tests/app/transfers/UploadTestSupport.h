#pragma once

// Uploads under test: a simulated device on loopback with a library of its
// own, local source files in a folder of the test, and a delegate that
// records what an upload operation told it.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/transfers/VLUploadOperation.h"
#include "extensions/shared/VLEFileItem.h"
#include "extensions/shared/VLEZRVAuthenticationInfo.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/Thread.h"
#include "support/MediaFixtures.h"
#include "support/Peers.h"
#include "support/SimDevice.h"
#include "support/TestSupport.h"

namespace uploadtest {

/// What an operation told its delegate, with a bounded wait for the outcome.
class RecordingUploadDelegate : public VLUploadOperationDelegate {
public:
    void uploadOperationDidFinish(VLUploadOperation&) override {
        std::lock_guard lock(mutex_);
        ++finished;
        offMain = offMain && !pf::Thread::isMainThread();
        changed_.notify_all();
    }
    void uploadOperationDidFailWithError(VLUploadOperation&, const pf::ErrorPtr& e) override {
        std::lock_guard lock(mutex_);
        ++failed;
        error = e;
        offMain = offMain && !pf::Thread::isMainThread();
        changed_.notify_all();
    }
    void uploadOperationDidChangeProgress(VLUploadOperation&, double value) override {
        std::lock_guard lock(mutex_);
        progress.push_back(value);
    }
    /// Waits (real time, bounded) until the operation told an outcome.
    bool waitForOutcome(double seconds = 60) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return finished + failed > 0; });
    }
    std::vector<double> progressSeen() {
        std::lock_guard lock(mutex_);
        return progress;
    }

    int finished = 0;
    int failed = 0;
    bool offMain = true;
    pf::ErrorPtr error;
    std::vector<double> progress;

private:
    std::mutex mutex_;
    std::condition_variable changed_;
};

/// The device's library: a Data/Videos folder.
struct UploadDeviceLibrary {
    pftest::TempDir folder;
    UploadDeviceLibrary() {
        pftest::writeSongLibrary(folder.path(), {});
        std::filesystem::create_directories(folder.path() + "/Data/Videos");
    }
    std::string stored(const std::string& name) const { return folder.path() + "/Data/Videos/" + name; }
    bool holds(const std::string& name) const { return std::filesystem::exists(stored(name)); }
    /// Partial uploads the device keeps aside (hidden beside their place) until their body is complete.
    std::size_t partials() const {
        std::size_t n = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.path() + "/Data"))
            n += entry.path().filename().string().rfind(".upload-", 0) == 0;
        return n;
    }
};

inline constexpr char kUploadFolder[] = "/static/Data/Videos/";

class UploadTest : public pftest::HomeTest {
protected:
    void SetUp() override {
        device = std::make_unique<pftest::SimDevice>(pftest::SimDevice::Options{library->folder.path()});
        ASSERT_TRUE(device->running());
        VLUploadOperation::setFreeDiskSpaceReader([] { return std::uint64_t(1) << 40; });
        queue->setMaxConcurrentOperationCount(1);
    }
    void TearDown() override {
        queue->cancelAllOperations();
        queue->waitUntilAllOperationsAreFinished();
        VLUploadOperation::setFreeDiskSpaceReader(nullptr);
        device.reset();
    }

    std::string source(const std::string& name, const std::string& bytes) {
        const std::string path = sources.file(name);
        pftest::writeFile(path, bytes);
        return path;
    }
    static std::shared_ptr<VLEFileItem> fileItem(const std::string& path) {
        auto item = VLEFileItem::create(
            pf::Dictionary{{"url", path}, {"name", std::filesystem::path(path).filename().string()}});
        return item;
    }
    std::shared_ptr<VLUploadOperation> operationFor(const std::string& path, bool check = false) {
        auto operation = VLUploadOperation::create();
        operation->sourceFile = fileItem(path);
        operation->destinationDeviceIP = device->baseURL();
        operation->destinationPath = kUploadFolder;
        operation->checkSimilarSize = check;
        operation->delegate = recorder;
        return operation;
    }
    /// Queues the operation and waits until it is finished and has told its delegate (when it tells).
    void run(const std::shared_ptr<VLUploadOperation>& operation, bool tells = true) {
        queue->addOperation(operation);
        operation->waitUntilFinished();
        if (tells) {
            EXPECT_TRUE(recorder->waitForOutcome());
        }
    }
    /// The upload requests the device received.
    std::vector<pftest::SimDeviceRequest> uploads() {
        std::vector<pftest::SimDeviceRequest> out;
        for (auto& r : device->requests())
            if (r.endpoint == "upload.psp") out.push_back(r);
        return out;
    }
    long heads() {
        long n = 0;
        for (auto& r : device->requests()) n += r.method == "HEAD";
        return n;
    }
    /// Body files of uploads left in the phone's temporary folder.
    static std::size_t bodyFilesLeft() {
        std::size_t n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(pf::Home::temporaryDirectory()))
            n += entry.is_regular_file();
        return n;
    }

    std::unique_ptr<UploadDeviceLibrary> library = std::make_unique<UploadDeviceLibrary>();
    std::unique_ptr<pftest::SimDevice> device;
    pftest::TempDir sources;
    std::shared_ptr<RecordingUploadDelegate> recorder = std::make_shared<RecordingUploadDelegate>();
    std::shared_ptr<pf::OperationQueue> queue = std::make_shared<pf::OperationQueue>();
};

}  // namespace uploadtest
