#pragma once

// PNXFileProvider as its own process under the platform's extension host,
// after a picker-like setup in the test's process: the device history, the
// user names in the app-group defaults and the passwords in the shared
// keychain file, which the extension reads afresh on each call.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/foundation/KeychainItemWrapper.h"
#include "app/foundation/NSUserDefaults+AppGroup.h"
#include "app/foundation/VLConstants.h"
#include "app/webservice/VLWebServiceConstants.h"
#include "extensions/fileprovider/VLEFileProvider.h"
#include "extensions/shared/NSUserDefaults+ZRVDevicePersistence.h"
#include "extensions/shared/NSUserDefaults+ZRVFilePersistence.h"
#include "extensions/shared/VLEConstants.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/ExtensionChannel.h"
#include "platform/system/ExtensionHost.h"
#include "platform/system/Keychain.h"
#include "support/NetworkNamespaces.h"
#include "support/Peers.h"
#include "support/TestSupport.h"

namespace fptest {

std::string fileProviderExecutable();
std::string fileProviderBundle();
/// The program that writes what the application and the picker leave for the provider.
std::string fileProviderSetupProgram();

inline constexpr char kAppGroup[] = "group.com.halvorn.pelloran";
inline constexpr char kKeychainKey[] = "0123456789abcdef0123456789abcdef";

/// The hosted service's fake over TLS as the pass-through service: the
/// device's requests under /vorrel/passthrough/<serial>/ go on to a device
/// once they carry the account's credentials.
class FpPassThroughService {
public:
    FpPassThroughService() : certificate_(dir_, "passthrough") {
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
    const std::string& certificatePath() const { return certificate_.certificatePath; }
    /// Where the device history says the serial's device is.
    std::string addressFor(const std::string& serial) const {
        return "https://localhost:" + std::to_string(port_) + "/vorrel/passthrough/" + serial;
    }
    void forward(const std::string& serial, const std::string& deviceBaseURL, const std::string& user,
                 const std::string& password) const {
        const pf::Dictionary routes{{"/vorrel/passthrough/" + serial + "/*",
                                     pf::Dictionary{{"proxy", deviceBaseURL}, {"basic", user + ":" + password}}}};
        pftest::writeFile(dir_.file("routes.json"), *pf::JSON::stringWithJSONObject(pf::Value(routes)));
    }
    /// The extension's own settings name this server as the service (its
    /// standard domain, the suite of its bundle identifier).
    void useAsServiceOfTheExtension() const {
        auto defaults = pf::UserDefaults::create(std::string("com.halvorn.pelloran.fileprovider"));
        defaults->setObject(pf::Value("https://localhost:" + std::to_string(port_) + "/"),
                            kUserDefaultsTalmetProductionBaseURL);
        defaults->synchronize();
    }
    /// The paths of the requests it had, in order.
    std::vector<std::string> requestPaths() const {
        std::vector<std::string> out;
        std::istringstream in(pftest::readFile(dir_.file("requests.log")));
        for (std::string line; std::getline(in, line);)
            out.push_back(pf::JSON::JSONObjectWithString(line)["path"].stringValue());
        return out;
    }

private:
    pftest::TempDir dir_;
    pftest::SelfSignedCertificate certificate_;
    std::unique_ptr<pftest::ChildProcess> process_;
    int port_ = 0;
};

/// The test's home, its keychain file, and the host of the extension.
class FileProviderProcess {
public:
    explicit FileProviderProcess(const std::map<std::string, std::string>& environment = {}) {
        keychainFile_ = pf::Home::root() + "-Keychain/keychain";
        EXPECT_TRUE(pf::Keychain::useEncryptedFile(keychainFile_, kKeychainKey));
        analyticsFile_ = pf::Home::root() + "/analytics-hits";
        pf::ExtensionHost::Configuration c;
        c.executable = fileProviderExecutable();
        c.bundlePath = fileProviderBundle();
        c.keychainFile = keychainFile_;
        c.keychainKey = kKeychainKey;
        c.environment = environment;
        c.environment["PELLORAN_ANALYTICS_FILE"] = analyticsFile_;
        host_ = std::make_unique<pf::ExtensionHost>(c);
    }
    ~FileProviderProcess() {
        host_.reset();
        pf::Keychain::useInMemoryStorage();
    }

    pf::ExtensionHost& host() { return *host_; }
    static std::string storage() { return pf::Home::appGroupContainer(kAppGroup) + "/File Provider Storage"; }
    /// DEVICES/<serial>/<device path> in the storage.
    static std::string item(const std::string& serial, const std::string& devicePath) {
        return storage() + "/DEVICES/" + serial + "/" + devicePath;
    }
    pf::ExtensionHost::Reply open(const std::string& path) {
        return host_->call("startProvidingItem", {{"url", path}});
    }
    pf::ExtensionHost::Reply change(const std::string& path, bool onMain = false) {
        return host_->call("itemChanged", {{"url", path}, {"main", onMain}});
    }
    pf::ExtensionHost::Reply evict(const std::string& path) {
        return host_->call("stopProvidingItem", {{"url", path}});
    }

    // ---- what the other processes leave, written by a process of its own
    static void recordDevice(const std::string& serial, const std::optional<std::string>& address,
                             const std::optional<std::string>& vorrelUser = std::nullopt,
                             const std::optional<std::string>& vorrelAddress = std::nullopt, bool remote = false) {
        setUp({"device", serial, address.value_or("-"), vorrelUser.value_or("-"), vorrelAddress.value_or("-"),
               remote ? "1" : "0"});
    }
    static void storeVorrelAccount(const std::string& user, const std::optional<std::string>& password) {
        std::vector<std::string> arguments{"passthrough-account", user};
        if (password) arguments.push_back(*password);
        setUp(arguments);
    }
    static void forgetVorrelAccount() { setUp({"passthrough-account", "-"}); }
    static void storeRelayAccount(const std::string& user, const std::string& password) {
        setUp({"relay-account", user, password});
    }
    static void setChangeWaitLimit(double seconds) { setUp({"change-wait-limit", std::to_string(seconds)}); }
    static void setOpenWaitLimit(double seconds) { setUp({"open-wait-limit", std::to_string(seconds)}); }

    /// Runs the setup program in the test's home and keychain, until it has written.
    static void setUp(const std::vector<std::string>& arguments) {
        std::vector<std::string> argv{"/usr/bin/env", "PELLORAN_HOME=" + pf::Home::root(),
                                      "PELLORAN_KEYCHAIN_FILE=" + pf::Home::root() + "-Keychain/keychain",
                                      std::string("PELLORAN_KEYCHAIN_KEY=") + kKeychainKey, fileProviderSetupProgram()};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::string errors;
        EXPECT_EQ(pftest::runCommand(argv, &errors), 0) << arguments.front() << ": " << errors;
    }

    /// The analytics hits the extension sent, one line each.
    std::vector<std::string> analyticsHits() const {
        std::vector<std::string> lines;
        std::ifstream in(analyticsFile_);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    /// The regular files under the storage, placeholders apart.
    static std::vector<std::string> storedFiles() {
        std::vector<std::string> out;
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(storage(), ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            const std::string name = it->path().filename().string();
            if (it->is_regular_file() && name.find(".placeholder") == std::string::npos)
                out.push_back(it->path().string());
        }
        return out;
    }
    static std::string placeholderOf(const std::string& path) {
        const std::filesystem::path p(path);
        return (p.parent_path() / ("." + p.filename().string() + ".placeholder")).string();
    }

private:
    std::string keychainFile_;
    std::string analyticsFile_;
    std::unique_ptr<pf::ExtensionHost> host_;
};

/// The error's "stat", or "" without one.
inline std::string statOf(const pf::ExtensionHost::Reply& reply) {
    return reply.error ? reply.error->userInfo()[kVLWSStat].stringValue() : "";
}

}  // namespace fptest
