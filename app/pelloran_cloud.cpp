// The device's cloud sync without the user interface: connects to the
// device, asks its cloud status and runs one command through the cloud
// connection manager, as the cloud screens do. Google Drive is linked with
// the scripted sign-in library: its user and server code are given on the
// command line, and the token endpoint exchanges the code.
//
//   pelloran_cloud --device HOST:PORT [--token-endpoint URL] COMMAND [ARGS]
//
//   status                      the services, their accounts and root folders
//   auth-url 0|2 [--follow]     the Dropbox authorisation page; --follow signs
//                               in on it and hands the device's answer back
//   link-google EMAIL CODE      signs in and hands the tokens to the device
//   folders 0|1|2               the account's folders (and, for 2, the synced ones)
//   set-sync 0|1|2 PATH...      the folders to sync ("/" all, "" none)
//   unlink 0|1|2                signs the account out (the synced files stay)
//   poll SECONDS                the sync status poll for that long (and its first answer)
//
// Results go to standard output, one "key: value" line each. Exit status 0
// on success, 1 when the device or the endpoint refused, 2 for bad usage.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "app/cloudsync/VLCloudServiceAPI.h"
#include "app/cloudsync/VLCloudServiceConnectionManager.h"
#include "app/cloudsync/VLCloudSyncInstall.h"
#include "app/cloudsync/VLCloudSyncSettings.h"
#include "app/cloudsync/VLCloudTypes.h"
#include "app/connection/VLAPIVersionsManager.h"
#include "app/connection/VLCloudServiceFolderItem.h"
#include "app/connection/VLLandedConnectionDeviceWork.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/foundation/VLConstants.h"
#include "app/netmanager/VLNetManager.h"
#include "app/webservice/VLWebServiceEngineLink.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLRequest.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/URLResponse.h"
#include "platform/net/URLSession.h"
#include "platform/system/GoogleSignIn.h"
#include "platform/system/ProgramOptions.h"

namespace {

constexpr double kConnectSeconds = 30;
// Every device call ends within its retries; this only bounds a broken peer.
constexpr double kStepSeconds = 150;

const pf::ProgramHelp& help() {
    static const pf::ProgramHelp text{"pelloran_cloud",
                                      "the storage device's cloud sync from the command line",
                                      "[OPTION]... --device HOST:PORT [--token-endpoint URL] COMMAND [ARGS]",
                                      "Connects to the device, asks its cloud status and runs one command, as the\n"
                                      "cloud screens do. TYPE is 0 (Dropbox), 1 (Google Drive) or 2 (Dropbox on an\n"
                                      "older device).\n"
                                      "Results go to standard output, one \"key: value\" line each.\n"
                                      "\n"
                                      "Commands:\n"
                                      "  status                  the services, their accounts and root folders\n"
                                      "  auth-url 0|2 [--follow] the authorisation page; --follow signs in on it\n"
                                      "  link-google EMAIL CODE  signs in and hands the tokens to the device\n"
                                      "  folders TYPE            the account's folders (and, for 2, the synced ones)\n"
                                      "  set-sync TYPE PATH...   the folders to sync (\"/\" all, \"\" none)\n"
                                      "  unlink TYPE             signs the account out (the synced files stay)\n"
                                      "  poll SECONDS            the sync status poll for that long",
                                      {{"--device HOST:PORT", "the device's address"},
                                       {"--token-endpoint URL", "where a Google sign-in code is exchanged for tokens"}},
                                      {{"PELLORAN_HOME", "the folder holding the application's home"},
                                       {"PELLORAN_KEYCHAIN_KEY", "the key that encrypts the keychain file"},
                                       {"PELLORAN_KEYCHAIN_FILE", "a file holding that key"}},
                                      "0 on success, 1 when the device or the endpoint refused, 2 for a usage error."};
    return text;
}

int usage() {
    return pf::usageError(help());
}

void line(const std::string& key, const std::string& value) {
    std::printf("%s: %s\n", key.c_str(), value.c_str());
    std::fflush(stdout);
}

const char* yesNo(bool on) {
    return on ? "yes" : "no";
}

/// Runs the main loop until `done` or the time is up.
bool runUntil(const std::function<bool()>& done, double seconds) {
    const pf::Date limit = pf::Date::now().dateByAddingTimeInterval(seconds);
    while (!done()) {
        if (pf::Date::now().timeIntervalSinceDate(limit) >= 0) return false;
        pf::RunLoop::main().runMode(pf::RunLoop::kDefaultMode, pf::Date::now().dateByAddingTimeInterval(0.1));
    }
    return true;
}

/// The user info of the next notification of the name, within the step time.
std::optional<pf::Dictionary> awaitNotification(const std::string& name, const std::function<void()>& start) {
    std::optional<pf::Dictionary> got;
    auto token =
        pf::NotificationCenter::defaultCenter()->addObserverForName(name, nullptr, [&got](const pf::Notification& n) {
            if (!got) got = n.userInfo();
        });
    start();
    runUntil([&got] { return got.has_value(); }, kStepSeconds);
    return got;
}

std::string errorText(const pf::Dictionary& info) {
    const auto error = info[kVLErrorKey].objectAs<pf::Error>();
    if (!error) return "none";
    return std::to_string(error->code()) + " " + error->localizedDescription();
}

bool succeeded(const std::optional<pf::Dictionary>& info, const std::string& what) {
    if (!info) {
        line(what, "no answer");
        return false;
    }
    const bool ok = (*info)[kVLSuccessKey].boolValue();
    line(what, ok ? "ok" : "failed");
    if (!ok) line("error", errorText(*info));
    return ok;
}

std::optional<long> cloudTypeArgument(const char* text) {
    if (!text) return std::nullopt;
    if (std::strcmp(text, "0") == 0) return kVLCloudTypeDropbox;
    if (std::strcmp(text, "1") == 0) return kVLCloudTypeGoogleDrive;
    if (std::strcmp(text, "2") == 0) return kVLCloudTypeMarrowindDropbox;
    return std::nullopt;
}

/// The sign-in library's roles for a tool: nothing to show, the result to the manager.
class ToolSignIn final : public pf::GoogleSignInDelegate, public pf::GoogleSignInUIDelegate {
public:
    void presentSignInViewController(pf::GoogleSignIn&, const std::shared_ptr<pf::ViewController>&) override {}
    void dismissSignInViewController(pf::GoogleSignIn&, const std::shared_ptr<pf::ViewController>&) override {}
    void didSignInForUser(pf::GoogleSignIn&, const pf::GoogleSignInUserPtr& user, const pf::ErrorPtr& error) override {
        if (error || !user) {
            line("sign-in", "failed");
            failed = true;
            return;
        }
        line("sign-in", user->profile.email);
        VLCloudServiceConnectionManager::sharedInstance()->requestGoogleAccessTokenForZRVForUser(user);
    }
    bool failed = false;
};

class Tool {
public:
    explicit Tool(std::string address) : address_(std::move(address)) {}

    bool connect() {
        VLWebServiceLinkFactoryProvider::setCurrent(std::make_shared<VLWebServiceEngineLinkFactory>());
        VLAPIVersionsManager::sharedInstance()->installServices();
        auto connection = VLPelloranConnectionManager::sharedInstance();
        connection->installServices();
        VLNetManager::sharedInstance()->installServices();
        VLInstallLandedConnectionDeviceWork();
        VLInstallCloudSync();
        connection->setWifiUP(true);
        connection->updateIP(address_);
        const bool up = runUntil(
            [&connection] {
                return connection->serviceOK() == 1 && VLAPIVersionsManager::sharedInstance()->availableAPIs();
            },
            kConnectSeconds);
        line("device", up ? "connected" : "not reachable");
        return up;
    }

    bool status() {
        const auto manager = VLCloudServiceConnectionManager::sharedInstance();
        const auto gates = VLAPIVersionsManager::sharedInstance();
        std::vector<long> types;
        if (gates->isGetCloudAuthUrlSupported()) {
            types = {kVLCloudTypeDropbox, kVLCloudTypeGoogleDrive};
        } else if (gates->isGetDropboxStatusSupported()) {
            types = {kVLCloudTypeMarrowindDropbox};
        }
        line("api", gates->isGetCloudAuthUrlSupported()    ? "cloud"
                    : gates->isGetDropboxStatusSupported() ? "dropbox"
                                                           : "none");
        for (long type : types) manager->isCloudServiceSupported(type);
        const auto info =
            awaitNotification(kVLGetCloudStatusFinishedNotification, [&manager] { manager->getCloudStatus(); });
        if (!succeeded(info, "status")) return false;
        awaitNotification(kVLGetCloudRootFoldersFinishedNotification, [&manager] { manager->getCloudRootFolders(); });
        for (long type : types) {
            const std::string prefix = "service " + std::to_string(type);
            line(prefix, cloudNameFromType(type, false));
            line(prefix + " linked", yesNo(manager->isLoggedIn(type)));
            if (manager->isLoggedIn(type)) line(prefix + " email", manager->emailForCloudType(type));
            if (const auto root = manager->cloudRootFolderUrlForType(type))
                line(prefix + " root", manager->cloudRootFolderNameForType(type) + " " + *root);
        }
        return true;
    }

    bool authURL(long type, bool follow) {
        const auto manager = VLCloudServiceConnectionManager::sharedInstance();
        const auto info = awaitNotification(kVLGetDropboxAuthUrlFinishedNotification,
                                            [&] { manager->getCloudAuthUrlForCloudType(type); });
        const std::string* url = info ? (*info)["auth_url"].string() : nullptr;
        if (!url) {
            line("auth_url", "none");
            if (info) line("error", errorText(*info));
            return false;
        }
        line("auth_url", *url);
        if (!follow) return true;
        // The user's part on the page: its "Allow" link leads to the device's answer page.
        const std::optional<std::string> answer = allowLinkOf(*url);
        if (!answer) {
            line("authorized", "no answer page");
            return false;
        }
        line("answer", *answer);
        std::optional<pf::Dictionary> got;
        auto center = pf::NotificationCenter::defaultCenter();
        auto first = center->addObserverForName(kVLCloudServiceAuthorizedNotification, nullptr,
                                                [&got](const pf::Notification& n) { got = n.userInfo(); });
        auto second = center->addObserverForName(kVLGetDropboxAuthorizedFinishedNotification, nullptr,
                                                 [&got](const pf::Notification& n) { got = n.userInfo(); });
        manager->getCloudAuthorizedWithURL(*answer, type);
        runUntil([&got] { return got.has_value(); }, kStepSeconds);
        return succeeded(got, "authorized") && status();
    }

    bool linkGoogle(const std::string& email, const std::string& code) {
        pf::GoogleSignIn& signIn = pf::GoogleSignIn::sharedInstance();
        auto roles = std::make_shared<ToolSignIn>();
        signIn.setDelegate(roles);
        signIn.setUIDelegate(roles);
        signIn.setServerClientID(VLCloudServiceConnectionManager::serverClientIDForConnectedDevice());
        signIn.scriptNextSignIn(pf::GoogleSignIn::Outcome::user(email, code));
        std::optional<pf::Dictionary> got;
        auto token = pf::NotificationCenter::defaultCenter()->addObserverForName(
            kVLCloudServiceSetGoogleTokenFinishedNotification, nullptr,
            [&got](const pf::Notification& n) { got = n.userInfo(); });
        signIn.signIn();
        runUntil([&] { return got.has_value() || roles->failed; }, kStepSeconds);
        if (roles->failed) return false;
        if (!succeeded(got, "linked")) return false;
        return status();
    }

    bool folders(long type) {
        const auto manager = VLCloudServiceConnectionManager::sharedInstance();
        const auto info = awaitNotification(kVLGetDropboxFoldersFinishedNotification,
                                            [&] { manager->getCloudFoldersForParentFolder("/", type); });
        if (!succeeded(info, "folders")) return false;
        if (type == kVLCloudTypeMarrowindDropbox) {
            const auto synced = awaitNotification(kVLGetDropboxSyncFoldersFinishedNotification,
                                                  [&] { manager->getCloudSyncFoldersForCloudType(type); });
            if (synced && (*synced)[kVLCloudResultAllFoldersUnderSyncKey].boolValue()) line("sync", "all");
        }
        printFolders(manager->currentCloudFoldersForCloudType(type), "folder");
        printFolders(manager->currentCloudSyncFoldersForCloudType(type), "synced");
        return true;
    }

    bool setSync(long type, const std::vector<std::string>& paths) {
        const auto manager = VLCloudServiceConnectionManager::sharedInstance();
        const auto info = awaitNotification(kVLSetDropboxSyncFolderFinishedNotification,
                                            [&] { manager->setCloudSyncFolders(paths, type); });
        return succeeded(info, "set-sync");
    }

    bool unlink(long type) {
        const auto manager = VLCloudServiceConnectionManager::sharedInstance();
        const auto info = awaitNotification(kVLDisableDropboxFinishedNotification,
                                            [&] { manager->disableCloudWithDeleteFiles(false, type); });
        manager->stopGetCloudSyncStatusTimer();
        return succeeded(info, "unlink") && status();
    }

    bool poll(double seconds) {
        const auto manager = VLCloudServiceConnectionManager::sharedInstance();
        long ticks = 0;
        auto token = pf::NotificationCenter::defaultCenter()->addObserverForName(
            kVLGetDropboxSyncStatusFinishedNotification, nullptr, [&ticks, manager](const pf::Notification& n) {
                ++ticks;
                line("tick", std::to_string(ticks) + (n.userInfo()[kVLSuccessKey].boolValue() ? " ok" : " failed"));
                line("syncing", yesNo(manager->syncInProgress()));
                line("new activity", yesNo(manager->newSyncActivity()));
            });
        manager->startGetCloudSyncStatusTimer();
        runUntil([] { return false; }, seconds);
        // The first tick goes out at once; a slow device still gets to answer it.
        runUntil([&ticks] { return ticks > 0; }, kStepSeconds);
        manager->stopGetCloudSyncStatusTimer();
        line("ticks", std::to_string(ticks));
        return ticks > 0;
    }

private:
    static void printFolders(const std::optional<pf::Array>& list, const std::string& key) {
        if (!list) return;
        for (const pf::Value& entry : *list) {
            if (auto folder = entry.objectAs<VLCloudServiceFolderItem>())
                line(key, folder->cloudFolderURL().value_or("") + " " + folder->cloudFolderName.value_or("") +
                              (folder->sync ? " sync" : ""));
            else if (const std::string* path = entry.string())
                line(key, *path);
        }
    }

    /// The address of the page's "Allow" link, read as the user's browser would.
    static std::optional<std::string> allowLinkOf(const std::string& page) {
        const pf::URLPtr url = pf::URL::URLWithString(page);
        if (!url) return std::nullopt;
        std::optional<std::string> body;
        bool done = false;
        auto session =
            pf::URLSession::sessionWithConfiguration(pf::URLSessionConfiguration::defaultSessionConfiguration());
        auto task = session->dataTaskWithRequest(
            pf::URLRequest::requestWithURL(url),
            [&](const pf::Data& data, const pf::HTTPURLResponsePtr& response, const pf::ErrorPtr& error) {
                std::string text(data.begin(), data.end());
                pf::RunLoop::main().perform([&, text, good = !error && response && response->statusCode() == 200] {
                    if (good) body = text;
                    done = true;
                });
            });
        task->resume();
        runUntil([&done] { return done; }, kStepSeconds);
        session->finishTasksAndInvalidate();
        if (!body) return std::nullopt;
        std::smatch found;
        static const std::regex allow("id=\"allow\" href=\"([^\"]+)\"");
        if (!std::regex_search(*body, found, allow)) return std::nullopt;
        std::string link = found[1].str();
        // The page's markup escapes the ampersands of its link.
        for (std::size_t at; (at = link.find("&amp;")) != std::string::npos;) link.replace(at, 5, "&");
        return link;
    }

    std::string address_;
};

}  // namespace

int main(int argc, char* argv[]) {
    std::optional<std::string> device;
    std::optional<std::string> tokenEndpoint;
    if (auto answered = pf::takeCommonOptions(argc, argv, help())) return *answered;
    int i = 1;
    for (; i < argc; ++i) {
        if (std::strcmp(argv[i], "--device") == 0 && i + 1 < argc)
            device = argv[++i];
        else if (std::strcmp(argv[i], "--token-endpoint") == 0 && i + 1 < argc)
            tokenEndpoint = argv[++i];
        else
            break;
    }
    if (!device || i >= argc) return usage();
    const std::string command = argv[i++];
    std::vector<std::string> args(argv + i, argv + argc);

    pf::RunLoop::designateMainThread();
    // Settings of this run only: nothing is written to the user's defaults.
    if (tokenEndpoint)
        pf::UserDefaults::standardUserDefaults()->registerDefaults(
            pf::Dictionary{{kVLGoogleTokenEndpointKey, *tokenEndpoint}});

    Tool tool(*device);
    if (!tool.connect()) return 1;
    if (command != "status" && !tool.status()) return 1;
    bool ok = false;
    if (command == "status") {
        ok = tool.status();
    } else if (command == "auth-url") {
        const auto type = cloudTypeArgument(args.empty() ? nullptr : args[0].c_str());
        if (!type || *type == kVLCloudTypeGoogleDrive) return usage();
        ok = tool.authURL(*type, args.size() > 1 && args[1] == "--follow");
    } else if (command == "link-google") {
        if (args.size() != 2) return usage();
        ok = tool.linkGoogle(args[0], args[1]);
    } else if (command == "folders" || command == "unlink") {
        const auto type = cloudTypeArgument(args.empty() ? nullptr : args[0].c_str());
        if (!type || args.size() != 1) return usage();
        ok = command == "folders" ? tool.folders(*type) : tool.unlink(*type);
    } else if (command == "set-sync") {
        const auto type = cloudTypeArgument(args.empty() ? nullptr : args[0].c_str());
        if (!type || args.size() < 2) return usage();
        ok = tool.setSync(*type, std::vector<std::string>(args.begin() + 1, args.end()));
    } else if (command == "poll") {
        char* end = nullptr;
        const double seconds = args.size() == 1 ? std::strtod(args[0].c_str(), &end) : 0;
        if (!end || *end || seconds <= 0) return usage();
        ok = tool.poll(seconds);
    } else {
        return usage();
    }
    // The shared manager lets its session go while the run loop still turns:
    // nothing it hands on is left behind at exit.
    VLCloudServiceConnectionManager::resetSharedInstance();
    runUntil([] { return false; }, 0.2);
    return ok ? 0 : 1;
}
