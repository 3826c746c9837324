// The document picker as the phone runs it: this test is the host app,
// which presents the picker on the provider's name; PNXDocumentProvider runs
// the picker in a process of its own and is driven over the extension
// channel's UI calls as a user would. The whole file path goes through the
// three processes: the picker reaches the simulated device through the
// hosted pass-through service (its fake forwarding to the device), with the
// account the host app stored, and PNXFileProvider then evicts the granted
// file and opens it again from its URL. On the local network, the picker's
// process in a network namespace of its own finds the simulated device
// announcing itself from another (python3-zeroconf), browses it by its
// ".local" host name and picks a photo, which the file provider, in the same
// namespace, opens again from the recorded address.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include <unistd.h>

#include "app/foundation/KeychainItemWrapper.h"
#include "app/foundation/NSUserDefaults+AppGroup.h"
#include "app/foundation/VLConstants.h"
#include "extensions/shared/NSUserDefaults+ZRVDevicePersistence.h"
#include "extensions/shared/PassThroughServiceSupport.h"
#include "extensions/shared/VLEConstants.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/system/ExtensionHost.h"
#include "platform/system/ExtensionMain.h"
#include "platform/system/Keychain.h"
#include "platform/ui/DocumentPickerViewController.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/ViewController.h"
#include "support/NetworkNamespaces.h"
#include "support/SimDevice.h"
#include "support/TestSupport.h"

namespace {

constexpr char kPickerProcessProvider[] = "Pelloran";
constexpr char kPickerProcessIdentifier[] = "com.halvorn.pelloran.picker";
// Only against a hang: a sanitizer build on a loaded machine once took over 30 s to list the service's device.
constexpr double kPickerProcessBound = 90;
constexpr char kPickerProcessConnections[] = "PELLORAN_EXTENSION_CONNECTIONS";

/// The host app's delegate: the granted file or the cancel.
class PickerProcessHostDelegate final : public pf::DocumentPickerDelegate {
public:
    void didPickDocumentAtURL(const std::shared_ptr<pf::DocumentPickerViewController>&,
                              const pf::URLPtr& url) override {
        picked = url;
        ended = true;
    }
    void documentPickerWasCancelled(const std::shared_ptr<pf::DocumentPickerViewController>&) override {
        cancelled = true;
        ended = true;
    }
    pf::URLPtr picked;
    bool cancelled = false;
    bool ended = false;
};

class DocumentPickerProcessTest : public pftest::HomeTest {
protected:
    void SetUp() override {
        pf::UITestDriver::reset();
        storage_ = pf::Home::appGroupContainer("group.com.halvorn.pelloran") + "/File Provider Storage";
        pf::ExtensionHost::Configuration c;
        c.executable = PNX_DOCUMENT_PROVIDER;
        c.bundlePath = PNX_DOCUMENT_PROVIDER_BUNDLE;
        // Its discovery stays off the machine's network: no multicast, no question to a real gateway.
        c.environment[kPickerProcessConnections] = "loopback";
        configure(c);
        host_ = std::make_shared<pf::ExtensionHost>(c);
        pf::DocumentPickerViewController::registerDocumentProvider(kPickerProcessProvider,
                                                                   {host_, storage_, kPickerProcessIdentifier});
        root_ = std::make_shared<pf::ViewController>();
        pf::UITestDriver::showRoot(root_);
        pf::UITestDriver::runUntilIdle();
    }
    void TearDown() override {
        pf::DocumentPickerViewController::unregisterDocumentProvider(kPickerProcessProvider);
        if (host_) host_->kill();
        picker_.reset();
        root_.reset();
        pf::UITestDriver::reset();
        pf::test::runUntilIdle();
        host_.reset();
    }
    /// More of the picker process's settings, before it is started.
    virtual void configure(pf::ExtensionHost::Configuration&) {}
    void present(std::shared_ptr<pf::DocumentPickerViewController> picker) {
        picker_ = std::move(picker);
        picker_->setProviderName(kPickerProcessProvider);
        picker_->setDelegate(delegate_);
        root_->presentViewController(picker_, true);
        pf::UITestDriver::advance(1);
    }
    /// One UI command in the picker's process; the reply's screen text, or "" when the target was not found.
    std::string ui(const std::string& command) {
        const pf::ExtensionHost::Reply reply = host_->ui(command, kPickerProcessBound);
        EXPECT_FALSE(reply.error) << command << ": " << (reply.error ? reply.error->description() : "");
        if (!reply.result) return "";
        EXPECT_TRUE((*reply.result)[pf::kExtensionUIFoundKey].boolValue())
            << command << "\n"
            << (*reply.result)[pf::kExtensionUIScreenKey].stringValue();
        return (*reply.result)[pf::kExtensionUIScreenKey].stringValue();
    }
    /// The provider's answer, then the picker's dismissal on the kit's clock, which tells the delegate.
    bool waitForTheHost() {
        if (!pf::test::runUntilWoken([&] { return delegate_->ended || picker_->isBeingDismissed(); },
                                     kPickerProcessBound))
            return false;
        pf::UITestDriver::advance(1);
        return delegate_->ended;
    }

    std::string storage_;
    std::shared_ptr<pf::ExtensionHost> host_;
    std::shared_ptr<pf::ViewController> root_;
    std::shared_ptr<pf::DocumentPickerViewController> picker_;
    std::shared_ptr<PickerProcessHostDelegate> delegate_ = std::make_shared<PickerProcessHostDelegate>();
};

TEST_F(DocumentPickerProcessTest, ThePickerRunsInAProcessOfItsOwnAndIsDrivenOverTheChannel) {
    present(std::make_shared<pf::DocumentPickerViewController>(std::vector<std::string>{"public.image"},
                                                               pf::DocumentPickerMode::Open));
    const std::string first = ui("wait STORAGE DEVICE");
    EXPECT_NE(first.find("VLEFolderContentViewController"), std::string::npos) << first;
    EXPECT_TRUE(host_->isRunning());
    EXPECT_EQ(host_->launches(), 1);
    EXPECT_NE(host_->pid(), ::getpid());
    // The device row opens the device choice, as a touch would.
    ui("row Select Device");
    const std::string choice = ui("wait Rescan network");
    EXPECT_NE(choice.find("VLEDeviceViewController"), std::string::npos) << choice;
    // Beside its icon the row's title is cut at the last word that fits the row.
    EXPECT_NE(choice.find("\"Login using your Remote\u2026\""), std::string::npos) << choice;
    EXPECT_NE(choice.find("image:icon-remote-access-gray"), std::string::npos) << choice;
    // A command whose target is not on screen says so and changes nothing.
    const pf::ExtensionHost::Reply missing = host_->ui("tap No Such Button", kPickerProcessBound);
    ASSERT_TRUE(missing.result);
    EXPECT_FALSE((*missing.result)[pf::kExtensionUIFoundKey].boolValue());
    EXPECT_FALSE(delegate_->ended);
}

TEST_F(DocumentPickerProcessTest, AKilledPickerProcessIsACancelNeverAFile) {
    present(std::make_shared<pf::DocumentPickerViewController>(std::vector<std::string>{"public.image"},
                                                               pf::DocumentPickerMode::Import));
    ui("wait STORAGE DEVICE");
    host_->kill();
    ASSERT_TRUE(waitForTheHost());
    EXPECT_TRUE(delegate_->cancelled);
    EXPECT_FALSE(delegate_->picked);
}

// ---- The file path through the three processes

constexpr char kFilePathSerial[] = "SIM-PASS-7";
constexpr char kFilePathAgent[] = "AG-7";
constexpr char kFilePathDeviceName[] = "Picker Drive";
constexpr char kFilePathUser[] = "ann@example.test";
constexpr char kFilePathPassword[] = "pass word";
constexpr char kFilePathKeychainKey[] = "0123456789abcdef0123456789abcdef";

std::string filePathBytes(std::size_t size, unsigned salt) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 977 + salt) & 0xff);
    return bytes;
}

class DocumentPickerFilePathTest : public DocumentPickerProcessTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(service_.running());
        ASSERT_TRUE(device_.running());
        data_ = library_.path() + "/Data";
        // The service lists the account's device, seen a moment ago, and forwards its
        // requests to the simulated device once they carry the account's credentials.
        const std::string base = "https://localhost:" + std::to_string(service_.port()) + "/";
        const std::string agents = *pf::JSON::stringWithJSONObject(
            pf::Array{pf::Dictionary{{"AgentId", kFilePathAgent},
                                     {"DeviceName", "Drive " + std::string(kFilePathAgent)},
                                     {"DeviceSerialNumber", kFilePathSerial},
                                     {"Name", kFilePathDeviceName},
                                     {"CloudServerBaseUrl", base},
                                     {"LastMessageTime", passthroughtest::agentTime(5)}}});
        const std::string basic = std::string(kFilePathUser) + ":" + kFilePathPassword;
        service_.replaceRoutes(pf::Dictionary{
            {kVLEVorrelAgentsPath, pf::Dictionary{{"status", 200LL}, {"body", agents}, {"basic", basic}}},
            {"/vorrel/passthrough/" + std::string(kFilePathAgent) + "/*",
             pf::Dictionary{{"proxy", device_.baseURL()}, {"basic", basic}}}});
        // Each extension's own settings name the fake as the service.
        for (const char* suite : {"com.halvorn.pelloran.picker", "com.halvorn.pelloran.fileprovider"}) {
            auto defaults = pf::UserDefaults::create(std::string(suite));
            defaults->setObject(pf::Value(base), kUserDefaultsTalmetProductionBaseURL);
            ASSERT_TRUE(defaults->synchronize());
        }
        // The host app signed in to the service: the name in the group's settings, the password in the shared keychain.
        keychainFile_ = pf::Home::root() + "-Keychain/keychain";
        ASSERT_TRUE(pf::Keychain::useEncryptedFile(keychainFile_, kFilePathKeychainKey));
        auto shared = sharedUserDefaults();
        setVorrelUsername(*shared, std::string(kFilePathUser));
        ASSERT_TRUE(shared->synchronize());
        KeychainItemWrapper::setUsernameAndPasswordForService(kFilePathUser, std::string(kFilePathPassword),
                                                              kVLKeychainServiceName);
        DocumentPickerProcessTest::SetUp();
        pf::ExtensionHost::Configuration provider;
        provider.environment[kPickerProcessConnections] = "loopback";
        configure(provider);
        provider.executable = PNX_FILE_PROVIDER;
        provider.bundlePath = PNX_FILE_PROVIDER_BUNDLE;
        fileProvider_ = std::make_unique<pf::ExtensionHost>(provider);
    }
    void TearDown() override {
        if (fileProvider_) fileProvider_->kill();
        fileProvider_.reset();
        DocumentPickerProcessTest::TearDown();
        pf::Keychain::useInMemoryStorage();
    }
    void configure(pf::ExtensionHost::Configuration& c) override {
        c.keychainFile = keychainFile_;
        c.keychainKey = kFilePathKeychainKey;
        c.environment["SSL_CERT_FILE"] = service_.certificatePath();
    }
    /// A file of the device; its device path.
    std::string put(const std::string& relative, const std::string& bytes) {
        std::filesystem::create_directories(std::filesystem::path(data_ + "/" + relative).parent_path());
        pftest::writeFile(data_ + "/" + relative, bytes);
        return "/static/Data/" + relative;
    }
    /// The device choice, then the service's device, and back on the folder screen its partitions.
    void chooseThePassThroughDevice() {
        ui("wait STORAGE DEVICE");
        ui("row 1");  // the device row, whatever it names
        // The service's device is listed once its agents have answered; when it is not there after a while
        // a person rescans, and so does the test (the list once stayed without it: not understood yet).
        const auto listed = [this] {
            const pf::ExtensionHost::Reply reply = host_->ui(std::string("wait ") + kFilePathDeviceName, 30);
            return !reply.error && reply.result && (*reply.result)[pf::kExtensionUIFoundKey].boolValue();
        };
        if (!listed()) ui("row Rescan network");
        if (!listed()) {
            std::string seen;
            for (const std::string& path : service_.requestPaths()) seen += "\n  " + path;
            ADD_FAILURE() << "the service's device never showed; the service was asked:" << seen;
        }
        const std::string chosen = ui(std::string("row ") + kFilePathDeviceName);
        // The device choice slides away above the folder screen: rows are taken from the front table.
        ui("gone VLEDeviceViewController");
        ui("wait Holiday 2019");
        const std::string folder = ui("screen");
        EXPECT_NE(folder.find("VLEFolderContentViewController"), std::string::npos) << chosen << folder;
        EXPECT_NE(folder.find(kFilePathDeviceName), std::string::npos) << "the device row names it\n" << folder;
    }
    std::size_t serviceRequestsTo(const std::string& endpoint) const {
        const std::vector<std::string> paths = service_.requestPaths();
        return static_cast<std::size_t>(std::count(
            paths.begin(), paths.end(), "/vorrel/passthrough/" + std::string(kFilePathAgent) + "/" + endpoint));
    }

    passthroughtest::PassThroughService service_{"picker-pass"};
    pftest::TempDir library_;
    pftest::SimDevice device_{[this] {
        pftest::writeFile(library_.file("library.json"),
                          R"({"videos": [], "photos": [], "documents": [], "songs": [], "playlists": []})");
        return pftest::SimDevice::Options{library_.path()};
    }()};
    std::string data_, keychainFile_;
    std::unique_ptr<pf::ExtensionHost> fileProvider_;
};

TEST_F(DocumentPickerFilePathTest, AnOpenedPhotoIsGrantedUnderDevicesAndTheFileProviderOpensItAgainAfterAnEviction) {
    const std::string bytes = filePathBytes(300 * 1024, 1);
    const std::string devicePath = put("Holiday 2019/beach.jpg", bytes);
    put("Holiday 2019/notes.txt", "not asked for");
    put("Work/plan.txt", "another partition");
    present(std::make_shared<pf::DocumentPickerViewController>(std::vector<std::string>{"public.image"},
                                                               pf::DocumentPickerMode::Open));
    chooseThePassThroughDevice();
    ui("row Holiday 2019");
    const std::string folder = ui("wait beach.jpg");
    EXPECT_NE(folder.find("notes.txt"), std::string::npos) << folder;
    ui("row beach.jpg");
    ASSERT_TRUE(waitForTheHost());
    ASSERT_TRUE(delegate_->picked) << "cancelled: " << delegate_->cancelled;
    const std::string granted = delegate_->picked->path();
    EXPECT_EQ(granted, storage_ + "/DEVICES/" + kFilePathSerial + devicePath);
    EXPECT_EQ(pftest::readFile(granted), bytes) << "the device's file, whole";
    EXPECT_EQ(serviceRequestsTo("download.psp"), 1u) << "fetched through the service";

    // The file provider, a process of its own, finds the device in the history the picker left.
    const pf::ExtensionHost::Reply evicted = fileProvider_->call("stopProvidingItem", {{"url", granted}});
    ASSERT_TRUE(evicted.result) << (evicted.error ? evicted.error->description() : "");
    EXPECT_FALSE(std::filesystem::exists(granted));
    const pf::ExtensionHost::Reply opened = fileProvider_->call("startProvidingItem", {{"url", granted}});
    ASSERT_FALSE(opened.error) << opened.error->description();
    EXPECT_EQ(pftest::readFile(granted), bytes);
    EXPECT_EQ(serviceRequestsTo("download.psp"), 2u);
}

TEST_F(DocumentPickerFilePathTest, AnExportedOrMovedHostFileLandsInTheChosenFolderAndItsDevicesCopyIsGranted) {
    put("Holiday 2019/beach.jpg", filePathBytes(1024, 2));
    put("Work/plan.txt", "another partition");
    struct Case {
        pf::DocumentPickerMode mode;
        const char* name;
    } cases[] = {{pf::DocumentPickerMode::ExportToService, "trip report.pdf"},
                 {pf::DocumentPickerMode::MoveToService, "moved scan.pdf"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each presentation in a picker process of its own, as the phone starts one.
        host_->kill();
        service_.clearLog();
        delegate_ = std::make_shared<PickerProcessHostDelegate>();
        const std::string bytes = filePathBytes(90 * 1024, static_cast<unsigned>(c.mode));
        std::filesystem::create_directories(pf::Home::root() + "/host");
        const std::string source = pf::Home::root() + "/host/" + c.name;
        pftest::writeFile(source, bytes);
        present(std::make_shared<pf::DocumentPickerViewController>(pf::URL::fileURLWithPath(source), c.mode));
        chooseThePassThroughDevice();
        ui("row Holiday 2019");
        ui("wait beach.jpg");
        ui("tap Choose");
        ASSERT_TRUE(waitForTheHost());
        ASSERT_TRUE(delegate_->picked) << "cancelled: " << delegate_->cancelled;
        EXPECT_EQ(pftest::readFile(data_ + "/Holiday 2019/" + c.name), bytes) << "the file is on the device";
        const std::string granted = delegate_->picked->path();
        EXPECT_EQ(granted.rfind(storage_ + "/DEVICES/" + kFilePathSerial + "/", 0), 0u) << granted;
        EXPECT_EQ(pftest::readFile(granted), bytes) << "the document itself, not the form body";
        EXPECT_EQ(pftest::readFile(source), bytes) << "the host's file is left as it was";
        EXPECT_EQ(serviceRequestsTo("upload.psp"), 1u);
    }
}

TEST_F(DocumentPickerFilePathTest, APickerKilledWhileItDownloadsIsACancelAndLeavesNoFileUnderDevices) {
    const std::string devicePath = put("Holiday 2019/beach.jpg", filePathBytes(400 * 1024, 4));
    put("Work/plan.txt", "another partition");
    present(std::make_shared<pf::DocumentPickerViewController>(std::vector<std::string>{"public.image"},
                                                               pf::DocumentPickerMode::Import));
    chooseThePassThroughDevice();
    ui("row Holiday 2019");
    ui("wait beach.jpg");
    // The photo held part-way: the picker has some of it when it is killed. Through the
    // service the device sends it as the answer to its download call.
    device_.impairFile("download.psp", pftest::SimDevice::FileImpairment::stalling(64 * 1024));
    ui("row beach.jpg");
    ASSERT_EQ(device_.waitStalled(1), 1);
    host_->kill();
    device_.releaseStalled();
    ASSERT_TRUE(waitForTheHost());
    EXPECT_TRUE(delegate_->cancelled);
    EXPECT_FALSE(delegate_->picked);
    EXPECT_FALSE(std::filesystem::exists(storage_ + "/DEVICES/" + kFilePathSerial + devicePath));
}

// ---- The local network, in network namespaces

class DocumentPickerLocalNetworkTest : public DocumentPickerProcessTest {
protected:
    void SetUp() override {
        std::string whyNot;
        namespaces_ = pftest::NamespacePair::make(&whyNot);
        if (!namespaces_) GTEST_SKIP() << whyNot;
        DocumentPickerProcessTest::SetUp();
        // Started from the phone namespace, the picker's process lives there: its
        // multicast DNS reaches the device namespace and nothing else.
        ASSERT_TRUE(namespaces_->enterPhone());
        const bool started = host_->start();
        namespaces_->leave();
        ASSERT_TRUE(started);
    }
    void TearDown() override {
        if (!namespaces_) return;
        if (fileProvider_) fileProvider_->kill();
        fileProvider_.reset();
        DocumentPickerProcessTest::TearDown();
        announcer_.reset();
        namespaces_.reset();
    }
    // The namespaces are its whole network: multicast and the device's address.
    void configure(pf::ExtensionHost::Configuration& c) override { c.environment.erase(kPickerProcessConnections); }
    /// The simulated device announcing itself as "Lan Drive" from the device
    /// namespace, serving `library` when given.
    void announce(const std::string& library = {}) {
        std::vector<std::string> extra{"--txt",  "pelloranSerial=SIM-LAN-3",
                                       "--txt",  "pelloranSSID=Den Drive",
                                       "--host", pftest::NamespacePair::kDeviceAddress};
        // The picker reaches a local device on port 80, as the real ones serve: the
        // device namespace is the simulated device's own.
        if (!library.empty()) extra.insert(extra.end(), {"--library", library, "--port", "80"});
        announcer_ = std::make_unique<pftest::AnnouncingSimDevice>(*namespaces_, "Lan Drive", extra, "simdevice-lan");
        ASSERT_TRUE(announcer_->running()) << "the device did not start or announce";
    }
    /// PNXFileProvider in the phone namespace too.
    bool startFileProvider() {
        pf::ExtensionHost::Configuration provider;
        provider.executable = PNX_FILE_PROVIDER;
        provider.bundlePath = PNX_FILE_PROVIDER_BUNDLE;
        fileProvider_ = std::make_unique<pf::ExtensionHost>(provider);
        if (!namespaces_->enterPhone()) return false;
        const bool started = fileProvider_->start();
        namespaces_->leave();
        return started;
    }

    std::unique_ptr<pftest::NamespacePair> namespaces_;
    std::unique_ptr<pftest::AnnouncingSimDevice> announcer_;
    std::unique_ptr<pf::ExtensionHost> fileProvider_;
};

TEST_F(DocumentPickerLocalNetworkTest, TheAnnouncedDeviceBecomesCurrentAndIsRecordedForTheFileProvider) {
    announce();
    present(std::make_shared<pf::DocumentPickerViewController>(std::vector<std::string>{"public.image"},
                                                               pf::DocumentPickerMode::Import));
    // With no device chosen, the end of discovery makes the found one current.
    const std::string folder = ui("wait Den Drive");
    EXPECT_NE(folder.find("STORAGE DEVICE"), std::string::npos) << folder;
    const auto record = deviceInfoForDeviceId(std::string("SIM-LAN-3"));
    ASSERT_TRUE(record) << "the picker records every resolved device";
    EXPECT_EQ((*record)[kVLEDeviceInfoDictionaryAddressKey].stringValue().rfind("http://simdevice-lan.local", 0), 0u)
        << (*record)[kVLEDeviceInfoDictionaryAddressKey].stringValue();
    EXPECT_FALSE((*record)[kVLEDeviceInfoDictionaryRemote].boolValue());
}

TEST_F(DocumentPickerLocalNetworkTest,
       ThePickerBrowsesTheDeviceByItsHostNameAndTheFileProviderOpensThePickedPhotoAgain) {
    pftest::TempDir library;
    pftest::writeFile(library.file("library.json"),
                      R"({"videos": [], "photos": [], "documents": [], "songs": [], "playlists": []})");
    const std::string bytes = filePathBytes(200 * 1024, 9);
    std::filesystem::create_directories(library.path() + "/Data/Holiday 2019");
    std::filesystem::create_directories(library.path() + "/Data/Work");
    pftest::writeFile(library.path() + "/Data/Holiday 2019/beach.jpg", bytes);
    pftest::writeFile(library.path() + "/Data/Work/plan.txt", "another partition");
    announce(library.path());
    // The file provider asks the device's status first and takes an exact "ok".
    const std::string rule = R"({"endpoint": "serviceStatus.psp", "action": "reply", "times": -1, "stat": "ok"})";
    ASSERT_EQ(pftest::runCommand(namespaces_->inDevice(
                  {"/usr/bin/python3", "-c",
                   "import sys, urllib.request; urllib.request.urlopen(urllib.request.Request(sys.argv[1], "
                   "data=sys.argv[2].encode(), headers={'Content-Type': 'application/json'}), timeout=30)",
                   std::string("http://") + pftest::NamespacePair::kDeviceAddress + "/__control/script", rule})),
              0);
    present(std::make_shared<pf::DocumentPickerViewController>(std::vector<std::string>{"public.image"},
                                                               pf::DocumentPickerMode::Open));
    // Found, made current and listed through its ".local" name, which only multicast DNS answers.
    ui("wait Den Drive");
    ui("wait Holiday 2019");
    ui("row Holiday 2019");
    ui("wait beach.jpg");
    ui("row beach.jpg");
    ASSERT_TRUE(waitForTheHost());
    ASSERT_TRUE(delegate_->picked) << "cancelled: " << delegate_->cancelled;
    const std::string granted = delegate_->picked->path();
    EXPECT_EQ(granted, storage_ + "/DEVICES/SIM-LAN-3/static/Data/Holiday 2019/beach.jpg");
    EXPECT_EQ(pftest::readFile(granted), bytes) << "the device's file, whole";
    const auto record = deviceInfoForDeviceId(std::string("SIM-LAN-3"));
    ASSERT_TRUE(record);
    EXPECT_EQ((*record)[kVLEDeviceInfoDictionaryAddressKey].stringValue().rfind("http://simdevice-lan.local", 0), 0u)
        << (*record)[kVLEDeviceInfoDictionaryAddressKey].stringValue();

    // The file provider, a third process on the same network, reaches the device from the recorded address.
    ASSERT_TRUE(startFileProvider());
    const pf::ExtensionHost::Reply evicted = fileProvider_->call("stopProvidingItem", {{"url", granted}});
    ASSERT_TRUE(evicted.result) << (evicted.error ? evicted.error->description() : "");
    EXPECT_FALSE(std::filesystem::exists(granted));
    const pf::ExtensionHost::Reply opened = fileProvider_->call("startProvidingItem", {{"url", granted}});
    ASSERT_FALSE(opened.error) << opened.error->description();
    EXPECT_EQ(pftest::readFile(granted), bytes);
}

}  // namespace
