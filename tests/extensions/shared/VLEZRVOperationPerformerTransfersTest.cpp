// The extensions' downloads and multipart uploads, against the simulated device.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/connection/VLPelloranNetworkItem.h"
#include "app/foundation/VLConstants.h"
#include "app/webservice/VLWebServiceConstants.h"
#include "extensions/shared/VLEConstants.h"
#include "extensions/shared/VLEDeviceManager.h"
#include "extensions/shared/VLEFileOperationUtils.h"
#include "extensions/shared/VLEZRVOperationPerformer.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/net/URLErrors.h"
#include "support/Peers.h"
#include "support/SimDevice.h"
#include "support/TestSupport.h"

namespace {

/// Everything a delegate download was told, in order.
class TransferDownloadEvents final : public VLEZRVOperationDownloadDelegate {
public:
    void downloadFromPathDidFinishDownloadingToURL(const std::string& path, const pf::URLPtr& url) override {
        std::lock_guard lock(mutex);
        offMain = offMain || !pf::RunLoop::isMainThread();
        ++ends;
        finishedPath = path;
        placed = url;
    }
    void downloadFromPathDidFailWithError(const std::string& path, const pf::ErrorPtr& error) override {
        std::lock_guard lock(mutex);
        offMain = offMain || !pf::RunLoop::isMainThread();
        ++ends;
        failedPath = path;
        failure = error;
    }
    void downloadFromPathDidDownloadData(const std::string& path, std::int64_t written, std::int64_t total,
                                         std::int64_t expected) override {
        std::lock_guard lock(mutex);
        offMain = offMain || !pf::RunLoop::isMainThread();
        progressPath = path;
        writtenSum += written;
        lastTotal = total;
        lastExpected = expected;
        ++progress;
    }
    bool ended() {
        std::lock_guard lock(mutex);
        return ends > 0;
    }

    std::mutex mutex;
    int ends = 0;
    int progress = 0;
    bool offMain = false;
    std::string finishedPath, failedPath, progressPath;
    pf::URLPtr placed;
    pf::ErrorPtr failure;
    std::int64_t writtenSum = 0, lastTotal = 0, lastExpected = 0;
};

/// Everything a delegate upload was told, in order.
class TransferUploadEvents final : public VLEZRVOperationUploadDelegate {
public:
    void multipartUploadToPathDidFinishUploadingFromURL(const std::string& path, const pf::URLPtr& url) override {
        std::lock_guard lock(mutex);
        offMain = offMain || !pf::RunLoop::isMainThread();
        ++ends;
        order.push_back("finish");
        folder = path;
        body = url;
    }
    void multipartUploadToPathDidFailUploadingFromURL(const std::optional<std::string>& path, const pf::URLPtr& url,
                                                      const pf::ErrorPtr& error) override {
        std::lock_guard lock(mutex);
        ++ends;
        order.push_back("fail");
        failedFolder = path;
        body = url;
        failure = error;
        failedOnMain = pf::RunLoop::isMainThread();
    }
    void multipartUploadToPathDidUploadData(const std::string& path, std::int64_t, std::int64_t total,
                                            std::int64_t expected, bool building) override {
        std::lock_guard lock(mutex);
        order.push_back(building ? "build" : "send");
        (building ? buildPath : sendPath) = path;
        if (!building) {
            lastSent = total;
            sendExpected = expected;
            offMain = offMain || !pf::RunLoop::isMainThread();
        }
    }
    bool ended() {
        std::lock_guard lock(mutex);
        return ends > 0;
    }
    bool sentWhole() {
        std::lock_guard lock(mutex);
        return sendExpected > 0 && lastSent == sendExpected;
    }

    std::mutex mutex;
    int ends = 0;
    bool offMain = false;
    bool failedOnMain = false;
    std::vector<std::string> order;
    std::string folder, buildPath, sendPath;
    std::optional<std::string> failedFolder;
    pf::URLPtr body;
    pf::ErrorPtr failure;
    std::int64_t lastSent = 0, sendExpected = 0;
};

/// What a completion download handed over; it runs on its session's queue, so it is waited for without the main loop.
struct TransferCompletionOutcome {
    std::mutex mutex;
    std::condition_variable arrived;
    int calls = 0;
    bool onMain = true;
    std::string location, bytesInside;
    pf::URLPtr handed;
    pf::ErrorPtr failure;

    VLEZRVOperationPerformer::DownloadCompletion completion() {
        return [this](const pf::URLPtr& file, const pf::ErrorPtr& error) {
            std::lock_guard lock(mutex);
            ++calls;
            onMain = pf::RunLoop::isMainThread();
            failure = error;
            handed = file;
            if (file) {
                location = file->path();
                bytesInside = pftest::readFile(location);
            }
            arrived.notify_all();
        };
    }
    bool wait() {
        std::unique_lock lock(mutex);
        return arrived.wait_for(lock, std::chrono::seconds(30), [this] { return calls > 0; });
    }
};

std::string transfersPattern(std::size_t size) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 977) & 0xff);
    return bytes;
}

class PerformerTransfersTest : public pftest::HomeTest {
protected:
    void SetUp() override {
        // These cases use the device alone, not the manager's reaction to it (its listing and API read).
        VLEDeviceManager::sharedManager()->setCurrentDeviceReaction(
            [](VLEDeviceManager&, const VLEZRVDevicePtr&, const VLEZRVDevicePtr&) {});
        ASSERT_TRUE(device_.running());
        useDevice("CUR-1");
        storage_ = pf::Home::root() + "/storage";
        auto utility = VLEFileOperationUtils::create(std::nullopt);
        utility->setStorageURL(pf::URL::fileURLWithPath(storage_, true));
        utility->createStorageFolder();
        performer_->fileOperationUtility = utility;
        library_ = device_.library()["folder"].stringValue() + "/Data";
    }
    void TearDown() override {
        performer_->cancelTransfers();
        VLEDeviceManager::sharedManager()->setCurrentDevice(nullptr);
        VLEDeviceManager::sharedManager()->setCurrentDeviceReaction(nullptr);
        pf::UserDefaults::standardUserDefaults()->removeObjectForKey(kUserDefaultsTalmetProductionBaseURL);
    }
    void useDevice(const std::string& serial) {
        auto drive = VLPelloranNetworkItem::create();
        drive->ipAddress = device_.address();
        drive->serial = serial;
        VLEDeviceManager::sharedManager()->setCurrentDevice(drive);
    }
    /// A file of the device's library, with its device path.
    std::string put(const std::string& relative, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(library_ + "/" + relative).parent_path());
        pftest::writeFile(library_ + "/" + relative, bytes);
        return "/static/Data/" + relative;
    }
    std::shared_ptr<VLEZRVDownloadInfo> downloadInfo(const std::string& path, std::optional<std::string> id) {
        auto info = std::make_shared<VLEZRVDownloadInfo>();
        info->setFilePath(path);
        info->setDeviceID(std::move(id));
        return info;
    }
    std::shared_ptr<TransferDownloadEvents> download(const std::shared_ptr<VLEZRVDownloadInfo>& info) {
        auto events = std::make_shared<TransferDownloadEvents>();
        performer_->downloadItemWithInfo(info, events);
        EXPECT_TRUE(pf::test::runUntilWoken([&] { return events->ended(); }, 30));
        pf::test::runUntilIdle();
        return events;
    }
    std::string placedUnder(const std::string& id, const std::string& devicePath) const {
        return storage_ + "/DEVICES/" + id + devicePath;
    }
    /// A local file to upload.
    pf::URLPtr localFile(const std::string& name, const std::string& bytes) {
        const std::string path = pf::Home::root() + "/outbox/" + name;
        std::filesystem::create_directories(pf::Home::root() + "/outbox");
        pftest::writeFile(path, bytes);
        return pf::URL::fileURLWithPath(path);
    }
    template <class Info = VLEZRVUploadInfo>
    std::shared_ptr<Info> uploadInfo(const pf::URLPtr& file, const std::string& folder) {
        auto info = std::make_shared<Info>();
        info->setFileURL(file);
        info->setZrvFolder(folder);
        info->setDeviceID("CUR-1");
        return info;
    }
    std::shared_ptr<TransferUploadEvents> upload(const std::shared_ptr<VLEZRVUploadInfo>& info) {
        auto events = std::make_shared<TransferUploadEvents>();
        performer_->uploadItemWithInfo(info, events);
        EXPECT_TRUE(pf::test::runUntilWoken([&] { return events->ended(); }, 30));
        pf::test::runUntilIdle();
        return events;
    }
    std::vector<pftest::SimDeviceRequest> uploads() {
        std::vector<pftest::SimDeviceRequest> out;
        for (auto& request : device_.requests())
            if (request.endpoint == "upload.psp") out.push_back(request);
        return out;
    }
    static bool exists(const std::string& path) { return std::filesystem::exists(path); }

    pftest::SimDevice device_;
    std::shared_ptr<VLEZRVOperationPerformer> performer_ = VLEZRVOperationPerformer::create();
    std::string storage_;
    std::string library_;
};

TEST_F(PerformerTransfersTest, ADelegateDownloadReportsProgressAndLandsUnderTheDeviceItStartedFor) {
    const std::string bytes = transfersPattern(700 * 1024);
    const std::string path = put("Photos/big file.bin", bytes);
    struct Case {
        const char* what;
        std::optional<std::string> recordID;
        const char* landsUnder;
    } cases[] = {
        {"the record's device", "REC-1", "REC-1"},
        {"no device in the record: the current one at start", std::nullopt, "CUR-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        useDevice("CUR-1");
        device_.clearRequests();
        // Held half way, while another device becomes the current one.
        device_.impairFile("big file.bin", pftest::SimDevice::FileImpairment::stalling(300 * 1024));
        auto events = std::make_shared<TransferDownloadEvents>();
        performer_->downloadItemWithInfo(downloadInfo(path, c.recordID), events);
        ASSERT_EQ(device_.waitStalled(1), 1);
        useDevice("CUR-2");
        device_.releaseStalled();
        ASSERT_TRUE(pf::test::runUntilWoken([&] { return events->ended(); }, 30));
        pf::test::runUntilIdle();

        EXPECT_EQ(events->ends, 1);
        EXPECT_FALSE(events->offMain);
        EXPECT_EQ(events->failure, nullptr);
        EXPECT_EQ(events->finishedPath, "/static/Data/Photos/big file.bin");
        const std::string target = placedUnder(c.landsUnder, "/static/Data/Photos/big file.bin");
        ASSERT_NE(events->placed, nullptr);
        EXPECT_EQ(events->placed->path(), target);
        EXPECT_EQ(pftest::readFile(target), bytes);
        EXPECT_FALSE(exists(placedUnder("CUR-2", "")));
        // Progress names the request and adds up to the file.
        EXPECT_GE(events->progress, 1);
        EXPECT_EQ(events->progressPath, device_.baseURL() + "/static/Data/Photos/big%20file.bin");
        EXPECT_EQ(events->writtenSum, static_cast<std::int64_t>(bytes.size()));
        EXPECT_EQ(events->lastTotal, static_cast<std::int64_t>(bytes.size()));
        EXPECT_EQ(events->lastExpected, static_cast<std::int64_t>(bytes.size()));
        EXPECT_EQ(performer_->currentDownloadTask(), nullptr);
        const auto requests = device_.requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].method, "GET");
        EXPECT_EQ(requests[0].target, "/static/Data/Photos/big%20file.bin");
        std::filesystem::remove_all(storage_ + "/DEVICES");
    }
}

TEST_F(PerformerTransfersTest, APassThroughDownloadIsFiledUnderThePathAfterTheServiceMarker) {
    const std::string path = put("Documents/Q3 report.txt", "quarter three");
    // The device's own address is the service's: its requests take the service's download form.
    pf::UserDefaults::standardUserDefaults()->setObject(pf::Value(device_.baseURL()),
                                                        kUserDefaultsTalmetProductionBaseURL);
    const auto events = download(downloadInfo(path, "REC-9"));
    EXPECT_EQ(events->failure, nullptr);
    EXPECT_EQ(events->finishedPath, "/static/Data/Documents/Q3 report.txt");
    EXPECT_EQ(pftest::readFile(placedUnder("REC-9", "/static/Data/Documents/Q3 report.txt")), "quarter three");
    const auto requests = device_.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, "/download.psp?url=/static/Data/Documents/Q3%20report.txt");
}

TEST_F(PerformerTransfersTest, ARefusedDownloadFailsAndPlacesNothing) {
    const std::string path = put("Photos/private.bin", "secret bytes");
    struct Case {
        const char* what;
        std::string path;
        bool askCredentials;
        long code;
    } cases[] = {
        {"no such file", "/static/Data/Photos/missing.bin", false, 404},
        {"credentials asked for and not given", path, true, 401},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        device_.requireBasicAuth(c.askCredentials ? std::optional(std::pair<std::string, std::string>("u", "p"))
                                                  : std::nullopt);
        const auto events = download(downloadInfo(c.path, "REC-1"));
        EXPECT_EQ(events->ends, 1);
        EXPECT_EQ(events->placed, nullptr);
        ASSERT_NE(events->failure, nullptr);
        EXPECT_EQ(events->failure->domain(), VLEDownloadErrorDomain);
        EXPECT_EQ(events->failure->code(), c.code);
        EXPECT_EQ(events->failedPath, c.path);
        EXPECT_FALSE(exists(storage_ + "/DEVICES/REC-1"));
        EXPECT_EQ(performer_->currentDownloadDelegate(), nullptr);
    }
}

TEST_F(PerformerTransfersTest, ADownloadThatCannotBePlacedIsAFailure) {
    const std::string path = put("Photos/beach.bin", "sand");
    // A file where the device's folders must go: no copy can be made there, even by a privileged user.
    std::filesystem::create_directories(storage_ + "/DEVICES/REC-1");
    pftest::writeFile(storage_ + "/DEVICES/REC-1/static", "in the way");
    const auto events = download(downloadInfo(path, "REC-1"));
    EXPECT_EQ(events->ends, 1);
    EXPECT_EQ(events->placed, nullptr);
    ASSERT_NE(events->failure, nullptr);
    EXPECT_EQ(events->failedPath, "/static/Data/Photos/beach.bin");
    EXPECT_EQ(pftest::readFile(storage_ + "/DEVICES/REC-1/static"), "in the way");
}

TEST_F(PerformerTransfersTest, ACompletionDownloadHandsOverAFileThatLivesOnlyDuringTheCall) {
    const std::string path = put("Music/song.bin", transfersPattern(90 * 1024));
    auto info = std::make_shared<VLEZRVAdvancedDownloadInfo>();
    info->setFilePath(path);
    info->setDeviceID("REC-1");
    info->setDeviceAddress(device_.baseURL());
    // Another device is current: the record's address is the one asked.
    VLEDeviceManager::sharedManager()->setCurrentDevice(nullptr);

    TransferCompletionOutcome outcome;
    performer_->downloadItemWithInfo(info, outcome.completion());
    ASSERT_TRUE(outcome.wait());
    pf::test::runUntilIdle();
    std::lock_guard lock(outcome.mutex);
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_FALSE(outcome.onMain);
    EXPECT_EQ(outcome.failure, nullptr);
    EXPECT_EQ(outcome.bytesInside, transfersPattern(90 * 1024));
    const std::string location = outcome.location;
    ASSERT_FALSE(location.empty());
    EXPECT_FALSE(exists(location));
}

TEST_F(PerformerTransfersTest, ACompletionDownloadRefusesAnInvalidRecordAndAnErrorPage) {
    auto invalid = std::make_shared<VLEZRVAdvancedDownloadInfo>();
    invalid->setFilePath("/static/Data/x.bin");
    invalid->setDeviceID("REC-1");  // no address
    int calls = 0;
    pf::ErrorPtr failure;
    performer_->downloadItemWithInfo(invalid, [&](const pf::URLPtr& file, const pf::ErrorPtr& error) {
        ++calls;
        EXPECT_EQ(file, nullptr);
        failure = error;
    });
    EXPECT_EQ(calls, 1);  // at once
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->domain(), VLShareExtensionErrorDomain);
    EXPECT_EQ(failure->code(), 0);
    EXPECT_EQ(pf::Value(failure->userInfo())[kVLWSStat].stringValue(), "Invalid operation info");
    EXPECT_TRUE(device_.requests().empty());

    auto missing = std::make_shared<VLEZRVAdvancedDownloadInfo>();
    missing->setFilePath("/static/Data/x.bin");
    missing->setDeviceID("REC-1");
    missing->setDeviceAddress(device_.baseURL());
    TransferCompletionOutcome outcome;
    performer_->downloadItemWithInfo(missing, outcome.completion());
    ASSERT_TRUE(outcome.wait());
    std::lock_guard lock(outcome.mutex);
    EXPECT_EQ(outcome.handed, nullptr);
    failure = outcome.failure;
    ASSERT_NE(failure, nullptr);
    EXPECT_EQ(failure->domain(), VLEDownloadErrorDomain);
    EXPECT_EQ(failure->code(), 404);
}

TEST_F(PerformerTransfersTest, AnUploadSendsTheFieldsInOrderAndTheDeviceHoldsTheSameBytes) {
    const std::string bytes = transfersPattern(600 * 1024);
    auto info = uploadInfo(localFile("my photo.jpg", bytes), "Photos");
    const auto events = upload(info);

    ASSERT_EQ(events->ends, 1);
    EXPECT_EQ(events->failure, nullptr);
    EXPECT_FALSE(events->offMain);
    EXPECT_EQ(events->folder, "Photos");
    ASSERT_NE(events->body, nullptr);
    EXPECT_EQ(pftest::readFile(library_ + "/Photos/my photo.jpg"), bytes);

    const auto sent = uploads();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].target, "/upload.psp?format=json");
    // The name is encoded as every URL parameter of the project is, its "." too; the device decodes it.
    EXPECT_EQ(sent[0].rawParams(), (std::vector<std::string>{"force_flag=false", "file=my%20photo%2Ejpg",
                                                             "url=/Photos/", "enctype=multipart/form-data"}));
    const auto bodySize = std::filesystem::file_size(events->body->path());
    int lengths = 0;
    for (const auto& [name, value] : sent[0].headers) {
        if (pf::lowercaseString(name) != "content-length") continue;
        ++lengths;
        EXPECT_EQ(value, std::to_string(bodySize));
    }
    EXPECT_EQ(lengths, 1);
    const auto type = sent[0].header("Content-Type");
    ASSERT_TRUE(type);
    EXPECT_EQ(type->rfind("multipart/form-data; charset=utf-8; boundary=", 0), 0u) << *type;
    EXPECT_EQ(sent[0].header("Accept-Encoding"), "gzip");
    EXPECT_FALSE(sent[0].header("Authorization"));

    // Building first (the source's chunks), then sending (the body's), then the end.
    std::vector<std::string> phases;
    for (const auto& step : events->order)
        if (phases.empty() || phases.back() != step) phases.push_back(step);
    EXPECT_EQ(phases, (std::vector<std::string>{"build", "send", "finish"}));
    EXPECT_EQ(events->buildPath, info->fileURL()->path());
    EXPECT_EQ(events->sendPath, events->body->path());
    EXPECT_EQ(events->lastSent, static_cast<std::int64_t>(bodySize));
    EXPECT_EQ(performer_->currentUploadTask(), nullptr);
}

TEST_F(PerformerTransfersTest, OnlyALowerCaseOkIsASuccessfulUpload) {
    struct Case {
        const char* what;
        std::optional<std::string> stat;
        bool succeeds;
        pf::Value reported;
    } cases[] = {
        {"ok", "ok", true, pf::Value()},
        {"upper case", "OK", false, pf::Value("OK")},
        {"another value", "FAIL", false, pf::Value("FAIL")},
        {"no stat", std::nullopt, false, pf::Value(0)},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        device_.replyWithStat("upload.psp", c.stat);
        const auto events = upload(uploadInfo(localFile("file" + std::to_string(++n) + ".txt", "x"), "Documents"));
        EXPECT_EQ(events->ends, 1);
        if (c.succeeds) {
            EXPECT_EQ(events->order.back(), "finish");
            EXPECT_EQ(events->failure, nullptr);
            continue;
        }
        EXPECT_EQ(events->order.back(), "fail");
        ASSERT_NE(events->failure, nullptr);
        EXPECT_EQ(events->failure->domain(), VLShareExtensionErrorDomain);
        EXPECT_EQ(events->failure->code(), 0);
        EXPECT_EQ(pf::Value(events->failure->userInfo())[kVLWSStat], c.reported);
        EXPECT_EQ(events->failedFolder, "Documents");
        EXPECT_NE(events->body, nullptr);
    }
}

TEST_F(PerformerTransfersTest, AnInvalidUploadRecordFailsAtOnceOnTheCallingThread) {
    auto info = uploadInfo(localFile("a.txt", "a"), "Photos");
    info->setDeviceID(std::nullopt);
    auto events = std::make_shared<TransferUploadEvents>();
    performer_->uploadItemWithInfo(info, events);
    ASSERT_EQ(events->ends, 1);  // before the call returned
    EXPECT_TRUE(events->failedOnMain);
    EXPECT_EQ(events->failedFolder, std::nullopt);
    EXPECT_EQ(events->body, nullptr);
    ASSERT_NE(events->failure, nullptr);
    EXPECT_EQ(pf::Value(events->failure->userInfo())[kVLWSStat].stringValue(), "Invalid upload info");
    EXPECT_EQ(performer_->currentUploadDelegate(), nullptr);
    pf::test::runUntilIdle();
    EXPECT_EQ(events->ends, 1);
    EXPECT_TRUE(device_.requests().empty());
}

TEST_F(PerformerTransfersTest, ACancelDuringTheSendReportsNothing) {
    device_.holdUnanswered("upload.psp");
    auto events = std::make_shared<TransferUploadEvents>();
    performer_->uploadItemWithInfo(uploadInfo(localFile("held.txt", "held"), "Photos"), events);
    ASSERT_TRUE(pf::test::runUntilWoken([&] { return performer_->currentUploadTask() != nullptr; }, 30));
    device_.waitForRequests(1);
    const auto task = performer_->currentUploadTask();
    performer_->cancelTransfers();
    EXPECT_EQ(performer_->currentUploadTask(), nullptr);
    ASSERT_TRUE(pf::test::runUntilWoken([&] { return task->state() == pf::URLSessionTask::State::Completed; }, 30));
    pf::test::runUntilIdle();
    std::lock_guard lock(events->mutex);
    EXPECT_EQ(events->ends, 0);
    EXPECT_EQ(std::count(events->order.begin(), events->order.end(), "fail"), 0);
}

TEST_F(PerformerTransfersTest, AStalledDeviceTimesTheUploadOutAfterTheIdleLimit) {
    pf::test::ManualClockScope clock;
    device_.holdUnanswered("upload.psp");
    performer_->uploadIdleTimeout = 5;
    auto events = std::make_shared<TransferUploadEvents>();
    performer_->uploadItemWithInfo(uploadInfo(localFile("slow.txt", "slow"), "Photos"), events);
    // The idle time runs from the last body bytes out, not from the device's
    // sight of the head (it records a streamed upload before its body): the
    // clock moves only once the whole body went.
    ASSERT_TRUE(pf::test::runUntilWoken([&] { return events->sentWhole(); }, 30));
    device_.waitForRequests(1);
    pf::test::advance(4.5);
    pf::test::runUntilIdle();
    EXPECT_FALSE(events->ended());
    pf::test::advance(1);
    ASSERT_TRUE(pf::test::runUntilWoken([&] { return events->ended(); }, 30));
    ASSERT_NE(events->failure, nullptr);
    EXPECT_EQ(events->failure->domain(), pf::kURLErrorDomain);
    EXPECT_EQ(events->failure->code(), pf::kURLErrorTimedOut);
    EXPECT_EQ(events->failedFolder, "Photos");
}

TEST_F(PerformerTransfersTest, TheWaitedForUploadGoesToTheRecordsAddressWithItsCredentials) {
    device_.requireBasicAuth(std::pair<std::string, std::string>("admin", "pa:ss wörd"));
    VLEDeviceManager::sharedManager()->setCurrentDevice(nullptr);
    struct Case {
        const char* what;
        std::optional<std::string> stat;
        std::optional<std::string> password;
        bool succeeds;
    } cases[] = {
        {"accepted", std::nullopt, "pa:ss wörd", true},
        {"upper-case OK", "OK", "pa:ss wörd", false},
        {"refused credentials", std::nullopt, "wrong", false},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.stat) device_.replyWithStat("upload.psp", c.stat);
        auto info = uploadInfo<VLEZRVAdvancedUploadInfo>(localFile("w" + std::to_string(++n) + ".txt", "waited"),
                                                         "Documents/My Files");
        std::filesystem::create_directories(library_ + "/Documents/My Files");
        info->setDeviceAddress(device_.baseURL());
        info->setUser("admin");
        info->setPassword(c.password);
        std::optional<bool> result;
        pf::ErrorPtr failure;
        bool onMain = false;
        // The file provider waits off the main thread.
        std::thread caller([&] {
            performer_->synchrounousUploadItemWithInfo(info, [&](bool success, const pf::ErrorPtr& error) {
                onMain = pf::RunLoop::isMainThread();
                failure = error;
                result = success;
            });
        });
        caller.join();
        ASSERT_TRUE(pf::test::runUntilWoken([&] { return result.has_value(); }, 30));
        EXPECT_TRUE(onMain);
        EXPECT_EQ(*result, c.succeeds);
        EXPECT_EQ(failure, nullptr);
        const auto sent = uploads();
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back().target, "/upload.psp?format=json");
        const bool admitted = c.password == "pa:ss wörd";
        EXPECT_EQ(exists(library_ + "/Documents/My Files/w" + std::to_string(n) + ".txt"), admitted);
        if (admitted) {
            ASSERT_NE(sent.back().param("url"), nullptr);
            EXPECT_EQ(sent.back().param("url")->raw, "/Documents/My%20Files/");
        }
    }

    auto invalid = uploadInfo<VLEZRVAdvancedUploadInfo>(localFile("v.txt", "v"), "Documents");
    int calls = 0;
    performer_->synchrounousUploadItemWithInfo(invalid, [&](bool success, const pf::ErrorPtr& error) {
        ++calls;
        EXPECT_FALSE(success);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(pf::Value(error->userInfo())[kVLWSStat].stringValue(), "Invalid upload info");
    });
    EXPECT_EQ(calls, 1);
}

TEST_F(PerformerTransfersTest, TheUploadFolderIsWrittenInRequestForm) {
    struct Case {
        const char* folder;
        const char* form;
    } cases[] = {
        {"Photos", "/Photos/"},       {"Photos/2016", "/Photos/2016/"}, {"/Photos/", "/Photos/"},
        {"My Files", "/My%20Files/"}, {"My%20Files", "/My%20Files/"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VLEZRVOperationPerformer::uploadFolderInRequestForm(c.folder), c.form) << c.folder;
}

}  // namespace
