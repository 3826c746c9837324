// The three ways to a device: the local network, then the relay account for
// a device last listed there, else the hosted pass-through service.
#include <thread>

#include "app/foundation/KeychainItemWrapper.h"
#include "app/foundation/NSUserDefaults+AppGroup.h"
#include "app/foundation/VLConstants.h"
#include "app/remoteaccess/VLRAThreadRegistration.h"
#include "app/webservice/VLWebServiceConstants.h"
#include "extensions/fileprovider/VLEFileProvider.h"
#include "extensions/shared/PNXERemoteConnection.h"
#include "extensions/shared/PNXERemoteDevice.h"
#include "extensions/shared/PNXERemoteDeviceConnection.h"
#include "extensions/shared/VLEConstants.h"
#include "platform/foundation/DispatchSemaphore.h"
#include "platform/foundation/StringSearch.h"
#include "platform/foundation/UserDefaults.h"

namespace {

std::optional<std::string> fpReachString(const pf::Dictionary& info, const char* key) {
    const pf::Value& value = info[key];
    if (!value.isString() || value.string()->empty()) return std::nullopt;
    return *value.string();
}

/// The stored user of a service and its password, or the empty dictionary.
pf::Dictionary fpReachCredentials(const std::optional<std::string>& user, const char* service, const char* userKey) {
    if (!user || user->empty()) return {};
    const std::optional<std::string> password = KeychainItemWrapper::passwordForService(service, *user);
    if (!password || password->empty()) return {};
    return {{userKey, *user}, {"password", *password}};
}

/// A wait for a report another thread hands over; bounded, so a report
/// that never comes cannot hold the operation for ever.
template <class T>
struct FpReachHandover {
    pf::DispatchSemaphore done{0};
    T value{};
    void put(T v) {
        value = std::move(v);
        done.signal();
    }
    bool wait(double bound) { return done.waitFor(bound); }
};

}  // namespace

pf::Dictionary VLEFileProvider::vorrelAuthenticationData() const {
    return fpReachCredentials(vorrelUsername(*sharedUserDefaults()), kVLKeychainServiceName, "name");
}

pf::Dictionary VLEFileProvider::remoteAuthenticationData() const {
    return fpReachCredentials(remoteAccessUsername(*sharedUserDefaults()), kVLKeychainServiceNameSharedRemoteAccess,
                              "user");
}

bool VLEFileProvider::probeStatus(const std::string& address,
                                  const std::shared_ptr<const VLEZRVAuthenticationInfo>& auth) {
    // A performer of its own: a probe of the shared one would cancel another
    // operation's probe, which would then read as unreachable.
    auto performer = VLEZRVOperationPerformer::create();
    auto got = std::make_shared<FpReachHandover<bool>>();
    performer->serviceStatusRequestWithIP(address, auth, [got](const pf::Value& reply) {
        const pf::Value& stat = reply[kVLWSStat];
        // The device's own word is "OK"; some firmware writes it in lower case.
        got->put(stat.isString() && pf::isEqualIgnoringCase(*stat.string(), kVLWSOkUppercase));
    });
    return got->wait(kProbeWaitLimit) && got->value;
}

void VLEFileProvider::pingWiFiForAddress(const std::optional<std::string>& address, Flag result) {
    const bool yes = address && !address->empty() && probeStatus(*address, nullptr);
    if (result) result(yes);
}

void VLEFileProvider::pingVorrel(const std::optional<std::string>& address, const std::optional<std::string>& user,
                                 const std::optional<std::string>& password, Flag result) {
    bool yes = false;
    if (address && !address->empty() && user && !user->empty() && password && !password->empty()) {
        auto auth = std::make_shared<VLEZRVAuthenticationInfo>();
        auth->setUser(user);
        auth->setPassword(password);
        yes = probeStatus(*address, auth);
    }
    if (result) result(yes);
}

VLEFileProvider::Reach VLEFileProvider::reachDevice(const pf::Dictionary& info,
                                                    std::unique_lock<std::mutex>& relayTurn) {
    const auto local = fpReachString(info, kVLEDeviceInfoDictionaryAddressKey);
    bool reachedLocally = false;
    pingWiFiForAddress(local, [&](bool yes) { reachedLocally = yes; });
    if (reachedLocally) return {local, std::nullopt, std::nullopt};

    if (info[kVLEDeviceInfoDictionaryRemote].boolValue()) {
        // One relay operation at a time, from its attempt to its end.
        if (!relayTurn.owns_lock()) relayTurn.lock();
        const auto serial = fpReachString(info, kVLEContentInfoDeviceKey);
        return {serial ? relayAddressForSerial(*serial) : std::nullopt, std::nullopt, std::nullopt};
    }

    const auto address = fpReachString(info, kVLEDeviceInfoDictionaryVorrelAddressKey);
    const auto user = fpReachString(info, kVLEDeviceInfoDictionaryVorrelUserKey);
    const auto password = fpReachString(info, kVLEDeviceInfoDictionaryVorrelPassword);
    bool reached = false;
    pingVorrel(address, user, password, [&](bool yes) { reached = yes; });
    if (reached) return {address, user, password};
    return {};
}

void VLEFileProvider::availableAlternativeForDeviceWithInfo(const pf::Dictionary& info, ReachCompletion completion) {
    auto provider = self();
    std::thread([provider, info, completion = std::move(completion)] {
        std::unique_lock<std::mutex> relayTurn(provider->relayTurns_, std::defer_lock);
        const Reach reach = provider->reachDevice(info, relayTurn);
        if (completion) completion(reach);
    }).detach();
}

void VLEFileProvider::getRemoteDeviceWithSerial(const std::optional<std::string>& serial,
                                                AddressCompletion completion) {
    auto provider = self();
    std::thread([provider, serial, completion = std::move(completion)] {
        std::lock_guard turn(provider->relayTurns_);
        const auto address = serial ? provider->relayAddressForSerial(*serial) : std::nullopt;
        if (completion) completion(address);
    }).detach();
}

void VLEFileProvider::findRemoteDevice(const std::string& serial, AddressCompletion completion) {
    getRemoteDeviceWithSerial(serial, std::move(completion));
}

std::optional<std::string> VLEFileProvider::relayAddressForSerial(const std::string& serial) {
    const pf::Dictionary credentials = remoteAuthenticationData();
    // Without a stored account there is nobody to sign in.
    if (credentials.empty()) return std::nullopt;
    VLRAThreadRegistration registration;
    auto connection = PNXERemoteConnection::create();
    {
        std::lock_guard lock(mutex_);
        remoteConnection_ = connection;
    }
    const pf::Dictionary signIn{{kPNXERemoteConnectionNameKey, credentials["user"]},
                                {kPNXERemoteConnectionPasswordKey, credentials["password"]}};
    auto signedIn = std::make_shared<FpReachHandover<bool>>();
    connection->logInWithUserInfo(signIn, [signedIn](bool success, const pf::ErrorPtr&) { signedIn->put(success); });
    if (!signedIn->wait(kProbeWaitLimit) || !signedIn->value) return std::nullopt;

    // The list a new connection holds is empty until its first fetch has come.
    auto listed = std::make_shared<FpReachHandover<std::optional<PNXERemoteConnection::Devices>>>();
    connection->getDeviceListWithCompletion(
        [listed](const std::optional<PNXERemoteConnection::Devices>& devices) { listed->put(devices); });
    if (!listed->wait(kProbeWaitLimit) || !listed->value) return std::nullopt;
    std::shared_ptr<PNXERemoteDevice> device;
    for (const auto& candidate : *listed->value) {
        if (candidate && candidate->zrvDeviceSerial() == serial) {
            device = candidate;
            break;
        }
    }
    if (!device) return std::nullopt;
    auto tunnel = std::make_shared<PNXERemoteDeviceConnection>(device);
    {
        std::lock_guard lock(mutex_);
        remoteDeviceConnection_ = tunnel;
    }
    tunnel->connectUsingActiveRemoteConnection(connection);
    if (!tunnel->connectionSuccessful()) return std::nullopt;
    device->setNewPort(pf::Value(static_cast<long>(tunnel->mappedPort())));
    return device->zrvDeviceAddress();
}

void VLEFileProvider::disconnectRemoteConnection() {
    if (auto tunnel = remoteDeviceConnection()) tunnel->disconnect();
    if (auto connection = remoteConnection()) connection->disconnect();
}
