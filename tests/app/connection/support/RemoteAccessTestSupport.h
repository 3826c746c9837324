/*
 * Lets a test run the real connection managers while it plays the app, the relay and the network
 * around them. Calls into the fakes are kept as strings, and the state the managers ask for comes
 * from plain fields that the test sets. Completions given to FakeBridge wait until the test runs
 * them, so it decides when and how a login, connection or status check ends. HostedService stands
 * apart: a test that needs HTTPS creates one, and it changes process-wide settings while it lives.
 * RemoteAccessTest installs the fakes before the test body and removes them after pending
 * main-loop work has run.
 */
#pragma once

// Recording fakes around the two remote-access managers (the app they
// talk to, the relay bridge), the hosted service's HTTPS fake, and the
// fixture that installs them in a fresh home on a manual clock.

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/connection/VLRemoteAccessBridge.h"
#include "app/connection/VLRemoteAccessConnectionManager.h"
#include "app/connection/VLRemoteAccessDevice.h"
#include "app/connection/VLRemoteAccessEnvironment.h"
#include "app/connection/VLVorrelConnectionManager.h"
#include "app/connection/support/DeviceStatusTestSupport.h"
#include "app/foundation/VLConstants.h"
#include "app/netmanager/VLRequestBuilder.h"
#include "app/remoteaccess/VLRADevice.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/net/ProxySettings.h"
#include "relay/core/crypto/RSAKey.h"
#include "support/Fixtures.h"
#include "support/Peers.h"
#include "support/TestSupport.h"

namespace ratest {

/// Every call as its name, in order (guarded: the analytics event comes from a global queue).
struct Recorder {
    // Mutable so that the const snapshot() can lock it.
    mutable std::mutex mutex;
    // The environment and the bridge each have their own list, so the order of calls is known
    // within one fake but not between the two.
    std::vector<std::string> calls;
    void record(const std::string& call) {
        std::lock_guard lock(mutex);
        calls.push_back(call);
    }
    std::vector<std::string> snapshot() const {
        std::lock_guard lock(mutex);
        return calls;
    }
    int count(const std::string& call) const {
        const auto all = snapshot();
        return static_cast<int>(std::count(all.begin(), all.end(), call));
    }
    // Empties the call strings only. What the fakes collect beside them, such as addresses,
    // credentials and waiting completions, stays, so indexes into those keep counting from the
    // start of the test.
    void clear() {
        std::lock_guard lock(mutex);
        calls.clear();
    }
};

// Getters answer from the fields below and are not recorded, so the call list holds only what the
// managers did, not what they asked.
struct FakeEnvironment : VLRemoteAccessEnvironment, Recorder {
    bool wifi = true, dataPlan = false, dataPlanAllowed = false, tablet = false;
    long service = 0, networkStatus = 1;
    std::vector<std::shared_ptr<VLPelloranNetworkItem>> local;
    std::shared_ptr<pf::Observable> discovery;
    std::vector<std::string> addresses;
    std::vector<std::string> events;

    bool wifiUP() const override { return wifi; }
    bool dataPlanUP() const override { return dataPlan; }
    long serviceOK() const override { return service; }
    // Stores the value as well as recording it, so a later serviceOK() returns what the manager
    // set. The number follows without a space: 2 gives "serviceOK2".
    void setServiceOK(long value) override {
        service = value;
        record("serviceOK" + std::to_string(value));
    }
    long getNetworkStatus() const override { return networkStatus; }
    // The device must not be null. One without a serial is recorded as "current " with the
    // trailing space.
    void makeCurrentDevice(const std::shared_ptr<VLPelloranNetworkItem>& device) override {
        record("current " + device->serial.value_or(""));
    }
    void useDeviceAddress(const std::string& address) override {
        addresses.push_back(address);
        record("address " + address);
    }
    void clearAllForNewPelloranCommunication() override { record("clearAll"); }
    void clearFailedToConnectNetwork() override { record("clearFailed"); }
    void validateAvailabilityOfIPAddress() override { record("validate"); }
    // The flag is dropped, so true and false leave the same entry; wakeUpPingAsync does likewise.
    void selectedAgentChanged(bool) override { record("agentChanged"); }
    void wakeUpPingAsync(bool) override { record("wakeUp"); }
    std::vector<std::shared_ptr<VLPelloranNetworkItem>> filteredZRVDevices() const override { return local; }
    std::shared_ptr<pf::Observable> discoveryManager() const override { return discovery; }
    bool allowsCommunicationOverDataPlan() const override { return dataPlanAllowed; }
    bool isTablet() const override { return tablet; }
    void showVorrelLoginScreen() override { record("loginScreen"); }
    void openOnDeviceContent() override { record("onDevice"); }
    void letUserPickDevice() override { record("pick"); }
    void handleDeviceChangeEvent() override { record("deviceChange"); }
    // Category "a", action "b", label "c" and value 3 give "event a/b/c/3".
    void sendEvent(const std::string& category, const std::string& action, const std::string& label,
                   long value) override {
        record("event " + category + "/" + action + "/" + label + "/" + std::to_string(value));
    }
    void disconnectFromCastingDevice() override { record("castingOff"); }
};

/// The relay bridge: records every call and keeps completions until the test answers them.
struct FakeBridge : VLRemoteAccessBridge, Recorder {
    Devices list;
    // Completions are appended in call order and are neither run nor removed here: logins[1]
    // belongs to the second login even after logins[0] was answered. The same holds for
    // connections and statuses.
    std::vector<LoginCompletion> logins;
    // Runs parallel to logins: credentials[i] came with logins[i]. An absent value is kept as
    // "(none)", which tells it apart from an empty string.
    std::vector<std::pair<std::string, std::string>> credentials;
    std::vector<std::function<void(bool)>> connections;
    std::vector<std::function<void(long)>> statuses;
    std::shared_ptr<Kesp::RSAKey> key;

    void startRemoteAccessService() override { record("start"); }
    void stopRemoteAccessService() override { record("stop"); }
    void loginWithUserName(const std::optional<std::string>& user, const std::optional<std::string>& password,
                           LoginCompletion completion) override {
        record("login");
        credentials.emplace_back(user.value_or("(none)"), password.value_or("(none)"));
        logins.push_back(std::move(completion));
    }
    void logout() override { record("logout"); }
    // The filter shows only in the recorded string; the list is neither filtered nor reloaded, and
    // its full size is returned either way.
    std::size_t getDeviceListShouldFilterOut(bool filter) override {
        record(filter ? "list filtered" : "list");
        return list.size();
    }
    Devices currentRemoteDeviceList() const override { return list; }
    void solveDeviceStatus(const std::shared_ptr<VLRADevice>& device, std::function<void(long)> completion) override {
        record("status " + device->ID());
        statuses.push_back(std::move(completion));
    }
    // Unlike solveDeviceStatus, this accepts a null device and records "connect (none)".
    void connectToDevice(const std::shared_ptr<VLRADevice>& device, std::function<void(bool)> completion) override {
        record("connect " + (device ? device->ID() : std::string("(none)")));
        connections.push_back(std::move(completion));
    }
    void disconnect() override { record("disconnect"); }
    void applicationLostForeground() override { record("lostForeground"); }
    std::shared_ptr<const Kesp::RSAKey> userPrivateKey() const override { return key; }
    std::optional<std::string> oemConfigurationName() const override { return "test-oem"; }

    /// Replaces the list and announces it, as the bridge does from its queue.
    void setList(Devices devices) {
        // The assignment has to stay between the two calls, so that whoever reads the list on the
        // did-change announcement gets the new devices.
        willChangeValueForKey(kCurrentRemoteDeviceListKey);
        list = std::move(devices);
        didChangeValueForKey(kCurrentRemoteDeviceListKey);
    }
};

// Id "7" gives the device name "Relay 7" and the name "Own 7"; they differ, so a test can tell
// which field a shown name came from. An empty argument counts as omitted.
inline std::shared_ptr<VLRADevice> relayDevice(const std::string& id, const std::string& serial, long port = 57000,
                                               const std::string& deviceName = "", const std::string& name = "") {
    auto device =
        VLRADevice::createWithDictionary(pf::Dictionary{{"AgentId", id},
                                                        {"DeviceName", deviceName.empty() ? "Relay " + id : deviceName},
                                                        {"DeviceSerialNumber", serial},
                                                        {"Name", name.empty() ? "Own " + id : name},
                                                        {"RemoteAccessType", 1LL}});
    // The port is not part of the dictionary, so it is set on the finished device.
    device->setNewPort(pf::Value(static_cast<long long>(port)));
    return device;
}

inline std::shared_ptr<VLPelloranNetworkItem> localDevice(const std::string& serial, const std::string& address) {
    auto item = VLPelloranNetworkItem::create();
    item->serial = serial;
    item->ipAddress = address;
    return item;
}

// The default base URL uses a host listed in HostedService::kNames; a different https host has to
// be listed there too before the hosted fake's certificate covers it.
inline VLRemoteAccessDevicePtr agent(const std::string& id, const std::string& serial,
                                     const std::string& base = "https://relay1.vorrel.test/") {
    return VLRemoteAccessDevice::createWithDictionary(pf::Dictionary{
        {"AgentId", id}, {"Name", "Agent " + id}, {"DeviceSerialNumber", serial}, {"CloudServerBaseUrl", base}});
}

/// Counts the notifications of one name and keeps their user info.
struct Heard {
    // Takes several names as well: infos[i] is the user info of the notification named order[i],
    // in order of arrival across all the names.
    std::vector<pf::Dictionary> infos;
    std::vector<std::string> order;
    std::vector<std::shared_ptr<pf::NotificationToken>> tokens;
    explicit Heard(const std::vector<std::string>& names) {
        for (const auto& name : names) {
            // The callback writes through this, so the object has to stay where it was constructed
            // while it listens; a copy would not be filled.
            tokens.push_back(pf::NotificationCenter::defaultCenter()->addObserverForName(
                name, nullptr, [this, name](const pf::Notification& n) {
                    order.push_back(name);
                    infos.push_back(n.userInfo());
                }));
        }
    }
};

// The log capture and the main-loop wait of the device-status tests.
using dstest::CapturedLog;
using wstest::runMainUntil;

/// tests/fixtures/hosted/hosted_service.py behind the client's proxy settings,
/// with a certificate for the test's host names trusted through SSL_CERT_FILE.
class HostedService {
public:
    // An https host that a test calls through the fake must appear here, or its certificate does
    // not match. The name evilvorrel.test ends in "vorrel.test" without being a subdomain, so it
    // tells a check for the bare suffix from one that includes the dot.
    static constexpr const char* kNames =
        "DNS:service.vorrel.test,DNS:dev.vorrel.test,DNS:relay1.vorrel.test,DNS:other.test,DNS:evilvorrel.test";

    HostedService() : certificate_(dir_, "hosted", kNames) {
        // Both files exist before the child starts, so requests() on a fresh service reads an
        // empty log and returns an empty list.
        pftest::writeFile(routesPath(), "{}");
        pftest::writeFile(logPath(), "");
        process_ = std::make_unique<pftest::ChildProcess>(
            std::vector<std::string>{"/usr/bin/python3", pftest::fixturePath("hosted/hosted_service.py"),
                                     certificate_.certificatePath, certificate_.keyPath, routesPath(), logPath()},
            true);
        // The first line the child prints is taken as its port, so the script must print nothing
        // before it.
        const std::string line = process_->readLine();
        // Throwing here skips the destructor, which is fine because the environment variable and
        // the proxy settings have not been touched yet.
        if (line.empty()) throw std::runtime_error("the hosted service fake did not start");
        port_ = static_cast<std::uint16_t>(std::stoi(line));
        ::setenv("SSL_CERT_FILE", certificate_.certificatePath.c_str(), 1);
        const auto port = static_cast<long long>(port_);
        // HTTP and HTTPS both go to the one port. The client hands host names to the proxy, so the
        // .test names need no DNS entry.
        pf::ProxySettings::setSystemProxySettings(
            pf::Dictionary{{pf::kProxySettingsHTTPEnable, 1LL},
                           {pf::kProxySettingsHTTPProxy, std::string("127.0.0.1")},
                           {pf::kProxySettingsHTTPPort, port},
                           {pf::kProxySettingsHTTPSEnable, 1LL},
                           {pf::kProxySettingsHTTPSProxy, std::string("127.0.0.1")},
                           {pf::kProxySettingsHTTPSPort, port}});
    }
    // Clears both settings instead of restoring earlier values, so keep only one HostedService
    // alive at a time. The body runs before the members are destroyed, so the proxy is unset
    // before the child process object goes.
    ~HostedService() {
        pf::ProxySettings::setSystemProxySettings(std::nullopt);
        ::unsetenv("SSL_CERT_FILE");
    }

    /// Where the proxy listens, on 127.0.0.1.
    std::uint16_t port() const { return port_; }
    /// Routes as JSON: {"/agents": {"status": 200, "body": "[]", "auth": true}}.
    void setRoutes(const std::string& json) { pftest::writeFile(routesPath(), json); }

    struct Request {
        std::string scheme, host, path;
        std::optional<std::string> authorization;
    };
    // Reads the log from the start on each call, so the result covers all requests since
    // construction, not just those since the last call.
    std::vector<Request> requests() const {
        std::vector<Request> out;
        const std::string log = pftest::readFile(logPath());
        std::size_t start = 0;
        while (start < log.size()) {
            std::size_t end = log.find('\n', start);
            // A last line without a newline still counts: for "a\nb" the second search finds
            // nothing, end becomes 3 and "b" is taken.
            if (end == std::string::npos) end = log.size();
            const std::string line = log.substr(start, end - start);
            start = end + 1;
            if (line.empty()) continue;
            const pf::Value v = pf::JSON::JSONObjectWithString(line);
            Request r{v["scheme"].stringValue(), v["host"].stringValue(), v["path"].stringValue(), std::nullopt};
            // A missing or null entry leaves authorization unset, while an empty string is kept as
            // a value.
            if (v["authorization"].isString()) r.authorization = v["authorization"].stringValue();
            out.push_back(r);
        }
        return out;
    }

private:
    std::string routesPath() const { return dir_.file("routes.json"); }
    std::string logPath() const { return dir_.file("requests.log"); }

    // Declaration order matters: the certificate is written into dir_, so dir_ must be constructed
    // first. Destruction runs in reverse, ending the process object before its files' directory.
    pftest::TempDir dir_;
    pftest::SelfSignedCertificate certificate_;
    std::unique_ptr<pftest::ChildProcess> process_;
    std::uint16_t port_ = 0;
};

/// The builder's credential seam as the connection manager answers it, over the hosted manager's rule.
struct HostedCredentials : VLRequestBuilderServices {
    std::optional<Credentials> hostedServiceCredentialsForURL(const pf::URL& url) const override {
        // Looks the manager up on each call, so it follows resetSharedInstance() instead of
        // holding on to a replaced manager.
        const auto c = VLVorrelConnectionManager::sharedInstance()->credentialsForURL(url);
        if (!c) return std::nullopt;
        return Credentials{c->username, c->password};
    }
};

/// Fresh managers over the fakes, in a home of their own, on a manual clock.
class RemoteAccessTest : public pftest::HomeTest {
protected:
    void SetUp() override {
        VLRemoteAccessEnvironmentProvider::setCurrent(environment);
        VLRequestBuilderServicesProvider::setCurrent(std::make_shared<HostedCredentials>());
        // Reads the member when called, so the manager drives the same bridge object that the test
        // inspects.
        VLRemoteAccessConnectionManager::resetSharedInstance([this] { return bridge; });
        VLVorrelConnectionManager::resetSharedInstance();
        // With a HostedService alive these URLs reach the fake. Without one they lead nowhere,
        // since .test is a reserved domain.
        defaults()->setObject(std::string("https://service.vorrel.test/"), kUserDefaultsTalmetProductionBaseURL);
        defaults()->setObject(std::string("https://dev.vorrel.test/"), kUserDefaultsTalmetDevelopmentBaseURL);
    }
    void TearDown() override {
        // Work still queued on the main loop runs while the managers and fakes are in place; after
        // the lines below it would meet cleared providers.
        pf::test::runUntilIdle();
        // The managers go before the providers they were set up with, the reverse of SetUp.
        VLVorrelConnectionManager::resetSharedInstance();
        VLRemoteAccessConnectionManager::resetSharedInstance();
        // SetUp installs no status source; this drops one that a test body set, so it cannot reach
        // the next test.
        VLRemoteAccessDevice::setStatusSource(nullptr);
        VLRequestBuilderServicesProvider::setCurrent(nullptr);
        VLRemoteAccessEnvironmentProvider::setCurrent(nullptr);
    }
    static std::shared_ptr<pf::UserDefaults> defaults() { return pf::UserDefaults::standardUserDefaults(); }
    std::shared_ptr<VLRemoteAccessConnectionManager> relay() {
        return VLRemoteAccessConnectionManager::sharedInstance();
    }
    std::shared_ptr<VLVorrelConnectionManager> hosted() { return VLVorrelConnectionManager::sharedInstance(); }

    // Declared first, so time is already manual when the fakes are constructed and SetUp runs, and
    // stays so until they are released by the fixture.
    pf::test::ManualClockScope clock;
    // GoogleTest builds a new fixture object for each test, so both fakes start with empty records
    // and default answers.
    std::shared_ptr<FakeEnvironment> environment = std::make_shared<FakeEnvironment>();
    std::shared_ptr<FakeBridge> bridge = std::make_shared<FakeBridge>();
};

}  // namespace ratest
