// The share extension as the phone runs it: this test is the host app, whose
// share sheet hands two photos (bytes of its providers) and one of its files
// to PNXShareExtension, a process of its own, driven over the extension
// channel's UI calls as a user would. The device is reached through the
// pass-through service's fake, which forwards to the simulated device.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <unistd.h>

#include "app/foundation/KeychainItemWrapper.h"
#include "app/foundation/NSUserDefaults+AppGroup.h"
#include "app/foundation/VLConstants.h"
#include "extensions/shared/PassThroughServiceSupport.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/system/ExtensionContext.h"
#include "platform/system/ExtensionHost.h"
#include "platform/system/ExtensionMain.h"
#include "platform/system/Keychain.h"
#include "platform/ui/ActivityViewController.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/ViewController.h"
#include "support/Peers.h"
#include "support/ListeningSockets.h"
#include "support/SimDevice.h"
#include "support/TestSupport.h"

namespace {

constexpr char kShareProcessActivity[] = "com.halvorn.pelloran.share";
constexpr char kShareProcessTitle[] = "Pelloran";
constexpr char kShareProcessKeychainKey[] = "0123456789abcdef0123456789abcdef";
constexpr char kShareProcessSerial[] = "SERIAL-SHARE-1";
constexpr char kShareProcessUser[] = "ann@example.test";
constexpr char kShareProcessPassword[] = "pass word";
constexpr char kShareProcessDriveName[] = "Attic Drive";
constexpr double kShareProcessBound = 60;

/// The hosted service's fake over TLS: the user's agents, and the device's
/// requests under /vorrel/passthrough/<serial>/ forwarded to the simulated device.
class ShareProcessPassThrough {
public:
    ShareProcessPassThrough() : certificate_(dir_, "sharepass") {
        pftest::writeFile(dir_.file("routes.json"), "{}");
        pftest::writeFile(dir_.file("requests.log"), "");
        process_ = std::make_unique<pftest::ChildProcess>(
            std::vector<std::string>{"/usr/bin/python3", pftest::fixturePath("hosted/hosted_service.py"),
                                     certificate_.certificatePath, certificate_.keyPath, dir_.file("routes.json"),
                                     dir_.file("requests.log"), "--tls"},
            true);
        const std::string line = process_->readLine();
        port_ = line.empty() ? 0 : std::stoi(line);
    }
    bool running() const { return port_ != 0; }
    std::string log() const { return pftest::readFile(dir_.file("requests.log")); }
    const std::string& certificatePath() const { return certificate_.certificatePath; }
    std::string baseURL() const { return "https://localhost:" + std::to_string(port_) + "/"; }
    void serve(const std::string& deviceBaseURL) const {
        const std::string basic = std::string(kShareProcessUser) + ":" + kShareProcessPassword;
        const std::string agent =
            *pf::JSON::stringWithJSONObject(pf::Dictionary{{"AgentId", kShareProcessSerial},
                                                           {"DeviceName", "Drive"},
                                                           {"DeviceSerialNumber", kShareProcessSerial},
                                                           {"Name", kShareProcessDriveName},
                                                           {"CloudServerBaseUrl", baseURL()},
                                                           {"LastMessageTime", passthroughtest::agentTime(5)}});
        const pf::Dictionary routes{
            {kVLEVorrelAgentsPath, pf::Dictionary{{"status", 200LL}, {"body", "[" + agent + "]"}, {"basic", basic}}},
            {std::string("/vorrel/passthrough/") + kShareProcessSerial + "/*",
             pf::Dictionary{{"proxy", deviceBaseURL}, {"basic", basic}}}};
        pftest::writeFile(dir_.file("routes.json"), *pf::JSON::stringWithJSONObject(pf::Value(routes)));
    }

private:
    pftest::TempDir dir_;
    pftest::SelfSignedCertificate certificate_;
    std::unique_ptr<pftest::ChildProcess> process_;
    int port_ = 0;
};

/// What the host's sheet heard when it closed.
struct ShareProcessOutcome {
    bool ended = false;
    bool completed = false;
    pf::Array returned;
    pf::ErrorPtr error;
};

std::vector<std::string> shareProcessFilesUnder(const std::string& folder) {
    std::vector<std::string> out;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        if (it->is_regular_file()) out.push_back(it->path().string());
    std::sort(out.begin(), out.end());
    return out;
}

class ShareExtensionProcessTest : public pftest::HomeTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(device_.running());
        ASSERT_TRUE(service_.running());
        pf::UITestDriver::reset();
        service_.serve(device_.baseURL());
        // The drive's one partition, as a real one has, with an empty folder in it.
        const std::string data = device_.library()["folder"].stringValue() + "/Data";
        data_ = data + "/Volume1";
        std::filesystem::create_directories(data_);
        for (const auto& entry : std::filesystem::directory_iterator(data))
            if (entry.path() != data_)
                std::filesystem::rename(entry.path(), data_ + "/" + entry.path().filename().string());
        std::filesystem::create_directories(data_ + "/Shared");
        std::filesystem::create_directories(data_ + "/Archive");

        // What the application leaves for its extensions: the pass-through
        // account, and the service's address in the extension's own settings.
        keychainFile_ = pf::Home::root() + "-Keychain/keychain";
        ASSERT_TRUE(pf::Keychain::useEncryptedFile(keychainFile_, kShareProcessKeychainKey));
        KeychainItemWrapper::setUsernameAndPasswordForService(kShareProcessUser, kShareProcessPassword,
                                                              kVLKeychainServiceName);
        auto group = sharedUserDefaults();
        setVorrelUsername(*group, std::string(kShareProcessUser));
        ASSERT_TRUE(group->synchronize());
        auto own = pf::UserDefaults::create(std::string("com.halvorn.pelloran.share"));
        own->setObject(pf::Value(service_.baseURL()), kUserDefaultsTalmetProductionBaseURL);
        ASSERT_TRUE(own->synchronize());

        pf::ExtensionHost::Configuration c;
        c.executable = PNX_SHARE_EXTENSION;
        c.bundlePath = PNX_SHARE_EXTENSION_BUNDLE;
        c.keychainFile = keychainFile_;
        c.keychainKey = kShareProcessKeychainKey;
        analyticsFile_ = pf::Home::root() + "/analytics-hits";
        c.environment["PELLORAN_ANALYTICS_FILE"] = analyticsFile_;
        c.environment["SSL_CERT_FILE"] = service_.certificatePath();
        // It reaches the device and the service on loopback only, and keeps multicast DNS off.
        c.environment["PELLORAN_EXTENSION_CONNECTIONS"] = "loopback";
        host_ = std::make_shared<pf::ExtensionHost>(c);
        pf::ActivityViewController::registerShareExtension(kShareProcessActivity, {host_, kShareProcessTitle});

        // The host's own file, and two photos its providers give as bytes.
        hostFile_ = pf::Home::root() + "/Documents/Quarterly report.pdf";
        std::filesystem::create_directories(pf::Home::root() + "/Documents");
        pftest::writeFile(hostFile_, std::string(200 * 1024, 'r') + "end of report");
        photos_ = {std::string("\xFF\xD8\xFF\xE0 first photo ") + std::string(50 * 1024, 'a'),
                   std::string("\xFF\xD8\xFF\xE0 second photo ") + std::string(70 * 1024, 'b')};

        root_ = std::make_shared<pf::ViewController>();
        pf::UITestDriver::showRoot(root_);
        pf::UITestDriver::runUntilIdle();
    }
    void TearDown() override {
        pf::ActivityViewController::unregisterShareExtension(kShareProcessActivity);
        if (host_) host_->kill();
        sheet_.reset();
        root_.reset();
        pf::UITestDriver::reset();
        pf::test::runUntilIdle();
        host_.reset();
        pf::Keychain::useInMemoryStorage();
    }

    /// The host's share sheet with its three items; the user picks the extension.
    void share() {
        pf::Array items;
        for (const std::string& photo : photos_)
            items.push_back(pf::Value(pf::ObjectPtr(pf::ItemProvider::scripted(
                {"public.jpeg"}, pf::ProvidedItem{nullptr, pf::Data(photo.begin(), photo.end()), nullptr}))));
        items.push_back(pf::Value(pf::ObjectPtr(pf::URL::fileURLWithPath(hostFile_))));
        sheet_ = pf::ActivityViewController::create(items);
        auto outcome = outcome_;
        sheet_->setCompletionWithItemsHandler(
            [outcome](const std::string&, bool completed, const pf::Array& returned, const pf::ErrorPtr& error) {
                outcome->ended = true;
                outcome->completed = completed;
                outcome->returned = returned;
                outcome->error = error;
            });
        root_->presentViewController(sheet_, true);
        pf::UITestDriver::advance(1);
        const auto offered = sheet_->offeredActivityTypes();
        ASSERT_NE(std::find(offered.begin(), offered.end(), kShareProcessActivity), offered.end());
        EXPECT_EQ(pf::ActivityViewController::titleForActivityType(kShareProcessActivity), kShareProcessTitle);
        ASSERT_TRUE(sheet_->userPerformActivity(kShareProcessActivity));
    }
    /// One UI command in the extension's process; the reply's screen text.
    std::string ui(const std::string& command) {
        const pf::ExtensionHost::Reply reply = host_->ui(command, kShareProcessBound);
        EXPECT_FALSE(reply.error) << command << ": " << (reply.error ? reply.error->description() : "");
        if (!reply.result) return "";
        EXPECT_TRUE((*reply.result)[pf::kExtensionUIFoundKey].boolValue())
            << command << "\n"
            << (*reply.result)[pf::kExtensionUIScreenKey].stringValue();
        return (*reply.result)[pf::kExtensionUIScreenKey].stringValue();
    }
    /// The extension's answer, then the sheet's dismissal on the kit's clock, which tells the host.
    bool waitForTheSheet() {
        if (!pf::test::runUntilWoken([&] { return outcome_->ended || sheet_->isBeingDismissed(); }, kShareProcessBound))
            return false;
        pf::UITestDriver::advance(1);
        return outcome_->ended;
    }
    /// Device, then folder, as a user picks them on the share screen.
    void chooseTheDriveAndFolder() {
        ui("wait FILES (3 OF 3 SELECTED)");
        ui("row Select Device");
        ui(std::string("wait ") + kShareProcessDriveName);
        ui(std::string("row ") + kShareProcessDriveName);
        ui("gone VLEShExtDeviceViewController");
        // Back on the share screen once the device's partition is the destination.
        ui("wait Volume1");
        ui("row Choose a Different Folder");
        ui("wait Shared");
        ui("row Shared");
        // The level pushed and listed, the partition's level gone from the screen.
        ui("wait No contents available");
        ui("gone Archive");
        ui("tap Choose");
        ui("gone VLENavigationViewController");
        ui("wait Shared");
    }
    /// Until the device has an upload among its requests (each wait bounded).
    bool waitForAnUpload() {
        for (std::size_t seen = 0;;) {
            const auto requests = device_.waitForRequests(seen + 1);
            if (requests.size() <= seen) return false;
            for (const auto& request : requests)
                if (request.path.find("upload.psp") != std::string::npos) return true;
            seen = requests.size();
        }
    }
    std::vector<std::string> analyticsHits() const {
        std::vector<std::string> lines;
        std::ifstream in(analyticsFile_);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

    pftest::SimDevice device_;
    ShareProcessPassThrough service_;
    std::string data_;
    std::string keychainFile_;
    std::string analyticsFile_;
    std::string hostFile_;
    std::vector<std::string> photos_;
    std::shared_ptr<pf::ExtensionHost> host_;
    std::shared_ptr<pf::ViewController> root_;
    std::shared_ptr<pf::ActivityViewController> sheet_;
    std::shared_ptr<ShareProcessOutcome> outcome_ = std::make_shared<ShareProcessOutcome>();
};

TEST_F(ShareExtensionProcessTest, TwoPhotosAndAFileReachTheChosenFolderAndTheHostReadsOneCompletedRequest) {
    const std::string hostBytes = pftest::readFile(hostFile_);
    share();
    chooseTheDriveAndFolder();
    EXPECT_NE(host_->pid(), ::getpid());
    // Its discovery ran, and nothing of it listens beyond loopback (no multicast DNS).
    for (const auto& socket : pftest::listeningSocketsOf(host_->pid()))
        EXPECT_TRUE(socket.onLoopback()) << "a listener beyond loopback: " << socket.text();
    ui("tap Save");
    ASSERT_TRUE(waitForTheSheet()) << ui("screen");

    EXPECT_TRUE(outcome_->completed);
    EXPECT_FALSE(outcome_->error);
    ASSERT_EQ(outcome_->returned.size(), 1u) << "the request's own input item";
    EXPECT_EQ(outcome_->returned[0][pf::kShareExtensionAttachmentsKey].integerValue(), 3);
    EXPECT_EQ(host_->launches(), 1);

    const auto stored = shareProcessFilesUnder(data_ + "/Shared");
    ASSERT_EQ(stored.size(), 3u);
    std::multiset<std::string> contents;
    for (const auto& path : stored) contents.insert(pftest::readFile(path));
    EXPECT_EQ(contents, (std::multiset<std::string>{photos_[0], photos_[1], hostBytes}));
    EXPECT_TRUE(std::filesystem::exists(data_ + "/Shared/Quarterly report.pdf"));
    EXPECT_EQ(pftest::readFile(hostFile_), hostBytes) << "the host's file is used in place, never changed";
    const auto hits = analyticsHits();
    EXPECT_TRUE(std::any_of(hits.begin(), hits.end(), [](const std::string& hit) {
        return hit.find("Share Extension Started") != std::string::npos;
    }));
}

TEST_F(ShareExtensionProcessTest, AKilledExtensionLeavesTheHostsFileAndNoBodyAfterTheNextStart) {
    const std::string hostBytes = pftest::readFile(hostFile_);
    device_.holdUnanswered("upload.psp", -1);
    share();
    chooseTheDriveAndFolder();
    ui("tap Save");
    // The first body went to the device, which holds it unanswered.
    ASSERT_TRUE(waitForAnUpload());
    const std::string bodies = pf::Home::temporaryDirectory() + "TEMP";
    EXPECT_FALSE(shareProcessFilesUnder(bodies).empty()) << "the body of the held upload";
    host_->kill();
    ASSERT_TRUE(waitForTheSheet());
    EXPECT_FALSE(outcome_->completed) << "the process's end is a cancel";
    EXPECT_EQ(pftest::readFile(hostFile_), hostBytes);

    // The next start cleans what the killed process left.
    ASSERT_TRUE(host_->start());
    const pf::ExtensionHost::Reply answered = host_->ui("screen", kShareProcessBound);
    EXPECT_FALSE(answered.error);
    EXPECT_EQ(host_->launches(), 2);
    EXPECT_TRUE(shareProcessFilesUnder(bodies).empty());
    EXPECT_EQ(pftest::readFile(hostFile_), hostBytes);
}

}  // namespace
