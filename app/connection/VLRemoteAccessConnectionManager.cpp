#include "app/connection/VLRemoteAccessConnectionManager.h"

#include <cmath>
#include <mutex>

#include "app/connection/VLRAIntegrationBridge.h"
#include "app/connection/VLRemoteAccessEnvironment.h"
#include "app/connection/VLVorrelConnectionManager.h"
#include "app/foundation/KeychainItemWrapper.h"
#include "app/foundation/NSString_Additions.h"
#include "app/foundation/NSUserDefaults+AppGroup.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLFileLog.h"
#include "app/remoteaccess/VLRADevice.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/KeyValueObservation.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "relay/core/buffer/tqDynaByteBuffer.h"
#include "relay/core/crypto/RSAKey.h"
#include "relay/core/usercred/InviteSignature.h"

namespace {

std::mutex remoteAccessInstanceMutex;
std::shared_ptr<VLRemoteAccessConnectionManager> instance;
VLRemoteAccessConnectionManager::BridgeFactory bridgeFactory;

void setText(pf::Dictionary& d, const char* key, const std::optional<std::string>& value) {
    if (value) d.set(key, *value);
}

std::optional<std::string> storedPassword(const std::string& username) {
    return KeychainItemWrapper::passwordForService(kVLKeychainServiceNameSharedRemoteAccess, username);
}

}  // namespace

std::shared_ptr<VLRemoteAccessConnectionManager> VLRemoteAccessConnectionManager::sharedInstance() {
    std::lock_guard lock(remoteAccessInstanceMutex);
    if (!instance) {
        std::shared_ptr<VLRemoteAccessBridge> bridge =
            bridgeFactory ? bridgeFactory() : VLRAIntegrationBridge::create();
        instance = std::make_shared<VLRemoteAccessConnectionManager>(std::move(bridge));
        instance->init();
    }
    return instance;
}

void VLRemoteAccessConnectionManager::resetSharedInstance(BridgeFactory factory) {
    std::shared_ptr<VLRemoteAccessConnectionManager> old;
    {
        std::lock_guard lock(remoteAccessInstanceMutex);
        old = std::move(instance);
        instance.reset();
        bridgeFactory = std::move(factory);
    }
}

VLRemoteAccessConnectionManager::VLRemoteAccessConnectionManager(std::shared_ptr<VLRemoteAccessBridge> bridge)
    : remoteIntegration_(std::move(bridge)) {}

VLRemoteAccessConnectionManager::~VLRemoteAccessConnectionManager() = default;

void VLRemoteAccessConnectionManager::init() {
    willChangeValueForKey(kVLWANDevices);
    LANDevices_.clear();
    didChangeValueForKey(kVLWANDevices);
    const std::optional<std::string> stored = remoteAccessUsername(*sharedUserDefaults());
    if (!isNilOrEmpty(stored)) {
        username_ = stored;
        // A missing password fails in the bridge.
        signIn(username_, storedPassword(*username_));
    }
    isRAUsable_ = true;
    std::weak_ptr<VLRemoteAccessConnectionManager> weak = weak_from_this();
    listObservation_ = remoteIntegration_->observe(VLRemoteAccessBridge::kCurrentRemoteDeviceListKey, 0,
                                                   [weak](pf::Observable*, const pf::Dictionary&) {
                                                       if (auto self = weak.lock()) {
                                                           self->willChangeValueForKey(kVLWANDevices);
                                                           self->didChangeValueForKey(kVLWANDevices);
                                                       }
                                                   });
}

// MARK: - Sign-in

void VLRemoteAccessConnectionManager::logInWithUsernameAndPassowrd(const std::optional<std::string>& username,
                                                                   const std::optional<std::string>& password) {
    signIn(username, password);
}

void VLRemoteAccessConnectionManager::signIn(const std::optional<std::string>& username,
                                             const std::optional<std::string>& password) {
    if (!remoteLibStarted_) {
        remoteIntegration_->startRemoteAccessService();
        remoteLibStarted_ = true;
    }
    setState(SigningIn);
    VLFileLog(VLLogLevelInfo, VLLogContextWebS, "Remote access - sign in");
    std::weak_ptr<VLRemoteAccessConnectionManager> weak = weak_from_this();
    remoteIntegration_->loginWithUserName(username, password, [weak](bool success, pf::ErrorPtr error) {
        pf::DispatchQueue::main().async([weak, success, error] {
            const auto self = weak.lock();
            if (!self) return;
            self->loginSuccesfull_ = success;
            if (success) {
                (void)self->remoteIntegration_->getDeviceListShouldFilterOut(false);
                self->setState(SignedIn);
            } else {
                self->setState(SignInFailed);
            }
            pf::Dictionary userInfo;
            if (error) userInfo.set(kVLErrorKey, pf::Value(pf::ObjectPtr(error)));
            pf::NotificationCenter::defaultCenter()->postNotificationName(kVLRemoteAccessSignInNotificationFinished,
                                                                          nullptr, userInfo);
        });
    });
}

void VLRemoteAccessConnectionManager::autoLoginToRemoteAccess() {
    if (state_ == SigningIn || state_ == SignedIn) return;
    const std::optional<std::string> user = remoteAccessUsername(*sharedUserDefaults());
    if (isNilOrEmpty(user)) {
        setState(SignInFailed);
        return;
    }
    const std::optional<std::string> password = storedPassword(*user);
    if (!password || password->empty()) {
        setState(SignInFailed);
        return;
    }
    signIn(user, password);
}

void VLRemoteAccessConnectionManager::logout() {
    tryingToConnectToRADevice_.reset();
    setState(SignedOut);
    loginSuccesfull_ = false;
    connectedDevice_.reset();
    remoteIntegration_->logout();
}

// MARK: - Connection

void VLRemoteAccessConnectionManager::connectToDevice(const VLRemoteAccessDevicePtr& device,
                                                      std::function<void(bool success)> completion) {
    auto fail = [completion] {
        if (completion) pf::DispatchQueue::main().async([completion] { completion(false); });
    };
    if (!isRAUsable_ || !device) return fail();
    if (connectedDevice_ && device->ID && connectedDevice_->ID() == *device->ID) {
        if (completion) completion(true);
        return;
    }
    connectedDevice_ = findNewDeviceForOldDevice(device);
    tryingToConnectToRADevice_ = device;
    // A device the bridge does not list (a hosted agent) gets no tunnel.
    if (!connectedDevice_) return fail();
    std::weak_ptr<VLRemoteAccessConnectionManager> weak = weak_from_this();
    remoteIntegration_->connectToDevice(connectedDevice_, [weak, device, completion](bool success) {
        pf::DispatchQueue::main().async([weak, device, completion, success] {
            const auto self = weak.lock();
            if (completion) completion(success);
            if (!self || !success) return;
            self->tryingToConnectToRADevice_.reset();
            self->startCommunicationWithSelectedDevice(device);
        });
    });
}

void VLRemoteAccessConnectionManager::reconnectWithCompletionHandler(std::function<void(bool success)> completion) {
    remoteIntegration_->connectToDevice(connectedDevice_, [completion](bool success) {
        if (completion) completion(success);
    });
}

void VLRemoteAccessConnectionManager::disconnect() {
    selectedDevice_.reset();
    connectedDevice_.reset();
    tryingToConnectToRADevice_.reset();
    remoteIntegration_->disconnect();
}

void VLRemoteAccessConnectionManager::startCommunicationWithSelectedDevice(const VLRemoteAccessDevicePtr& device) {
    if (!isRAUsable_) return;
    selectedDevice_ = device;
    tryingToConnectToRADevice_.reset();
    const std::shared_ptr<VLRADevice> bridged = findNewDeviceForOldDevice(device);
    if (!bridged) return;
    const auto environment = VLRemoteAccessEnvironmentCurrent();
    environment->useDeviceAddress(bridged->getIpAddressAndPort());
    pf::NotificationCenter::defaultCenter()->postNotificationName(
        kVLRAUpdateIpAndPortNotification, nullptr,
        pf::Dictionary{{kVLRAUpdateIpAndPortAddressKey, bridged->zrvDeviceAddress()}});
    environment->clearFailedToConnectNetwork();
    environment->disconnectFromCastingDevice();
}

bool VLRemoteAccessConnectionManager::getDeviceStatus(const std::string& ID,
                                                      std::function<void(long status)> completion) {
    if (!isRAUsable_) return false;
    for (const auto& device : remoteIntegration_->currentRemoteDeviceList()) {
        if (device && device->ID() == ID) {
            remoteIntegration_->solveDeviceStatus(device, std::move(completion));
            return true;
        }
    }
    return false;
}

// MARK: - Device lists

std::vector<VLRemoteAccessDevicePtr> VLRemoteAccessConnectionManager::filteredWANDevices() const {
    std::vector<VLRemoteAccessDevicePtr> devices;
    if (!isRAUsable_) return devices;
    for (const auto& device : remoteIntegration_->currentRemoteDeviceList()) {
        if (device) devices.push_back(raDeviceTransformFromNew(device));
    }
    for (const auto& agent : VLVorrelConnectionManager::sharedInstance()->agents()) devices.push_back(agent);
    return devices;
}

long VLRemoteAccessConnectionManager::numberOfWANDevices() {
    if (VLRemoteAccessEnvironmentCurrent()->getNetworkStatus() == 0) {
        remoteIntegration_->stopRemoteAccessService();
        return 0;
    }
    return static_cast<long>(remoteIntegration_->getDeviceListShouldFilterOut(true));
}

bool VLRemoteAccessConnectionManager::isCommunicatingWithRemoteNAS() const {
    return selectedDevice_ || VLVorrelConnectionManager::sharedInstance()->selectedAgent();
}

bool VLRemoteAccessConnectionManager::isExternalLibraryAddress(const pf::URL& url) {
    return url.host() == std::optional<std::string>(kVLRemoteAccessAddress);
}

std::optional<std::string> VLRemoteAccessConnectionManager::getUIDForLANRADeviceWithName(
    const std::string& name) const {
    for (const auto& device : remoteIntegration_->currentRemoteDeviceList()) {
        if (device && device->deviceName() == name) return device->ID();
    }
    return std::nullopt;
}

std::optional<std::string> VLRemoteAccessConnectionManager::getDeviceName(const VLRemoteAccessDevicePtr& device,
                                                                          const std::string& ip) const {
    (void)ip;
    const std::shared_ptr<VLRADevice> bridged = raDeviceTransformFromOld(device);
    if (!bridged) return std::nullopt;
    return bridged->deviceName();
}

std::shared_ptr<VLRADevice> VLRemoteAccessConnectionManager::findNewDeviceForOldDevice(
    const VLRemoteAccessDevicePtr& device) const {
    if (!device || !device->ID) return nullptr;
    for (const auto& candidate : remoteIntegration_->currentRemoteDeviceList()) {
        if (candidate && candidate->ID() == *device->ID) return candidate;
    }
    return nullptr;
}

// MARK: - Transforms

VLRemoteAccessDevicePtr VLRemoteAccessConnectionManager::raDeviceTransformFromNew(
    const std::shared_ptr<VLRADevice>& device) {
    if (!device) return nullptr;
    pf::Dictionary d;
    d.set("AgentId", device->ID());
    d.set("DeviceName", device->name());
    d.set("DeviceSerialNumber", device->serialNumber());
    d.set("Name", device->deviceName());
    setText(d, "CloudServerBaseUrl", device->cloudServerBaseUrl());
    if (const std::optional<pf::Date> time = device->lastMessageTime()) {
        d.set("LastMessageTime", VLRemoteAccessDevice::lastMessageTimeString(*time));
    }
    d.set("RemoteAccessType", static_cast<long long>(device->remoteAccessType()));
    d.set("deviceAddress", device->zrvDeviceAddress());
    return VLRemoteAccessDevice::createWithDictionary(d);
}

std::shared_ptr<VLRADevice> VLRemoteAccessConnectionManager::raDeviceTransformFromOld(
    const VLRemoteAccessDevicePtr& device) {
    if (!device) return nullptr;
    pf::Dictionary d;
    setText(d, "AgentId", device->ID);
    setText(d, "DeviceName", device->name);
    setText(d, "DeviceSerialNumber", device->serialNumber);
    setText(d, "Name", device->deviceName);
    setText(d, "CloudServerBaseUrl", device->storedCloudServerBaseUrl());
    if (device->lastMessageTime) {
        d.set("LastMessageTime", VLRemoteAccessDevice::lastMessageTimeString(*device->lastMessageTime));
    }
    d.set("RemoteAccessType", device->remoteAccessType);
    return VLRADevice::createWithDictionary(d);
}

// MARK: - Invite signature

std::string VLRemoteAccessConnectionManager::didGenerateSignatureWithToken(const std::string& token,
                                                                           const std::string& deviceUID) const {
    const std::shared_ptr<const Kesp::RSAKey> key = remoteIntegration_->userPrivateKey();
    if (!key || !key->isValid()) return {};
    const std::string signedText = username_.value_or("") + deviceUID;
    Kesp::tqDynaByteBuffer signature;
    // The signer takes the text that comes last first.
    if (!Kesp::tqUCCreateInviteSignature(token.c_str(), signedText.c_str(), *key, signature) || signature.size() <= 0) {
        return {};
    }
    return pf::Base64::encode(std::string_view(reinterpret_cast<const char*>(signature.getPointer()),
                                               static_cast<std::size_t>(signature.size())));
}

// MARK: - Foreground gate

void VLRemoteAccessConnectionManager::appEntersBackground() {
    remoteIntegration_->applicationLostForeground();
    isRAUsable_ = false;
}

void VLRemoteAccessConnectionManager::appPresented() {
    isRAUsable_ = true;
}

std::optional<std::string> VLRemoteAccessConnectionManager::oemConfigurationName() const {
    return remoteIntegration_->oemConfigurationName();
}
