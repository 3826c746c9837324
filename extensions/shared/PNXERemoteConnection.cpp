#include "extensions/shared/PNXERemoteConnection.h"

#include <openssl/crypto.h>

#include <algorithm>

#include "app/foundation/VLConstants.h"
#include "app/remoteaccess/KespApplication.h"
#include "app/remoteaccess/VLRAThreadRegistration.h"
#include "extensions/shared/NSUserDefaults+ZRVDevicePersistence.h"
#include "extensions/shared/PNXERemoteDevice.h"
#include "platform/foundation/DispatchQueue.h"
#include "relay/core/config/OEMConfiguration.h"
#include "relay/core/crypto/RSAKey.h"
#include "relay/core/crypto/X509Certificate.h"
#include "relay/core/usercred/DeviceList.h"
#include "relay/core/usercred/UserCipher.h"
#include "relay/core/usercred/tqDeviceItem.h"
#include "relay/core/usercred/tqUCLink.h"
#include "relay/core/usercred/tqUserCredentialsAnonymous.h"
#include "relay/core/usercred/tqUserCredentialsAuthenticated.h"

namespace {

constexpr int kRemoteConnectionBufferCapacity = 256;
constexpr int kRemoteConnectionCipherKeyLength = 16;

std::mutex& remoteApplicationMutex() {
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<KespApplication>& remoteApplication() {
    static auto* application = new std::shared_ptr<KespApplication>();
    return *application;
}

/// A buffer of the sign-in's size that wipes what it lets go when it holds a secret.
Kesp::tqDynaByteBuffer remoteConnectionBuffer(bool secret = false) {
    Kesp::tqDynaByteBuffer buffer;
    buffer.setSecret(secret);
    buffer.setCapacity(kRemoteConnectionBufferCapacity);
    return buffer;
}

pf::ErrorPtr remoteConnectionError(const char* text) {
    return pf::Error::create(text, 0);
}

std::optional<std::string> credentialText(const std::optional<pf::Dictionary>& info, const char* key) {
    if (!info) return std::nullopt;
    if (const std::string* text = (*info)[key].string()) return *text;
    return std::nullopt;
}

/// Clears a copy of the password before it goes.
struct CleansedText {
    std::string text;
    ~CleansedText() {
        if (!text.empty()) OPENSSL_cleanse(text.data(), text.size());
    }
};

}  // namespace

std::shared_ptr<KespApplication> PNXERemoteConnection::startRemoteApplication() {
    std::lock_guard lock(remoteApplicationMutex());
    auto& application = remoteApplication();
    if (!application) {
        application = KespApplication::create();
        application->start();
    }
    return application;
}

void PNXERemoteConnection::stopRemoteApplication() {
    std::shared_ptr<KespApplication> application;
    {
        std::lock_guard lock(remoteApplicationMutex());
        application = std::move(remoteApplication());
    }
    if (application) application->stop();
}

struct PNXERemoteConnection::UserIdentity {
    Kesp::X509Certificate certificate;
    Kesp::RSAKey key;
};

PNXERemoteConnection::PNXERemoteConnection() : identity_(std::make_shared<UserIdentity>()) {
    bufferCipherKeyNotSecured_.setSecret(true);
    bufferCipherKeySecured_.setSecret(true);
}

std::shared_ptr<PNXERemoteConnection> PNXERemoteConnection::create() {
    std::shared_ptr<PNXERemoteConnection> connection(new PNXERemoteConnection());
    connection->remoteApp_ = startRemoteApplication();
    if (Kesp::Application::instance() != nullptr && !Kesp::Application::isExternalThreadAlreadyRegistered())
        Kesp::Application::RegisterExternalThread();
    return connection;
}

PNXERemoteConnection::~PNXERemoteConnection() {
    disconnect();
}

void PNXERemoteConnection::disconnect() {
    clearSecrets();
}

void PNXERemoteConnection::clearSecrets() {
    std::lock_guard lock(identityMutex_);
    bufferCipherKeyNotSecured_.wipe();
    bufferCipherKeyNotSecured_.setSize(0);
    bufferCipherKeySecured_.wipe();
    bufferCipherKeySecured_.setSize(0);
    identity_ = std::make_shared<UserIdentity>();
}

void PNXERemoteConnection::logInWithUserInfo(const std::optional<pf::Dictionary>& userInfo,
                                             LoginCompletion completion) {
    auto self = shared_from_this();
    pf::DispatchQueue::global().async([self, userInfo, completion = std::move(completion)] {
        VLRAThreadRegistration registration;
        pf::ErrorPtr error;
        const bool ok = self->logInWithUserInfo(userInfo, &error);
        registration.release();
        if (completion) completion(ok, error);
    });
}

bool PNXERemoteConnection::logInWithUserInfo(const std::optional<pf::Dictionary>& userInfo, pf::ErrorPtr* error) {
    auto fail = [error](const char* text) {
        if (error != nullptr) *error = text != nullptr ? remoteConnectionError(text) : nullptr;
        return false;
    };
    if (!userInfo) return fail(kPNXERemoteConnectionNoParametersError);
    const std::optional<std::string> name = credentialText(userInfo, kPNXERemoteConnectionNameKey);
    if (!name) return fail(kPNXERemoteConnectionNoNameError);
    CleansedText password{credentialText(userInfo, kPNXERemoteConnectionPasswordKey).value_or("")};
    if (!(*userInfo)[kPNXERemoteConnectionPasswordKey].string()) return fail(kPNXERemoteConnectionNoPasswordError);

    VLRAThreadRegistration registration;
    Kesp::tqUserCredentialsAnonymous* opened = nullptr;
    if (Kesp::createTqUCAnonymous(opened, kVLRemoteAccessTimeoutInterval, nullptr, 0, nullptr, nullptr) != 0) {
        delete opened;
        return fail(kPNXERemoteConnectionNoServerError);
    }
    uint32_t version = 0;
    Kesp::tqDynaByteBuffer certificate = remoteConnectionBuffer();
    Kesp::tqDynaByteBuffer cipheredKey = remoteConnectionBuffer(true);
    uint32_t result = 0;
    {
        std::unique_ptr<Kesp::tqUserCredentialsAnonymous> link(opened);
        Kesp::tqDynaByteBuffer accessKey = remoteConnectionBuffer(true);
        Kesp::tqUCGenerateAKey(password.text.c_str(), accessKey);
        result = link->readCredentials(*name, accessKey, version, certificate, cipheredKey);
        accessKey.wipe();
    }
    if (result != 0) return fail(kPNXERemoteConnectionNoServerError);

    const Kesp::tqByteBuffer& defaultKey = Kesp::OEMConfiguration::getDefaultCKey();
    Kesp::tqDynaByteBuffer notSecured(defaultKey.getPointer(),
                                      std::min(defaultKey.size(), kRemoteConnectionCipherKeyLength));
    notSecured.setSecret(true);
    {
        std::lock_guard lock(identityMutex_);
        bufferCipherKeyNotSecured_.assign(notSecured.getPointer(), notSecured.size());
    }
    bool loaded = loadPrivateKeyFromCipheredBuffer(cipheredKey, notSecured);
    secureMode_.store(false);
    if (!loaded) {
        Kesp::tqDynaByteBuffer secured = remoteConnectionBuffer(true);
        Kesp::tqUCGenerateCKey(password.text.c_str(), secured);
        {
            std::lock_guard lock(identityMutex_);
            bufferCipherKeySecured_.assign(secured.getPointer(), secured.size());
        }
        loaded = loadPrivateKeyFromCipheredBuffer(cipheredKey, secured);
        secureMode_.store(loaded);
        secured.wipe();
    }
    notSecured.wipe();
    cipheredKey.wipe();
    if (!loaded || !loadCertificateFromBuffer(certificate)) return fail(nullptr);
    return true;
}

bool PNXERemoteConnection::loadPrivateKeyFromCipheredBuffer(const Kesp::tqByteBuffer& ciphered,
                                                            const Kesp::tqByteBuffer& key) {
    Kesp::tqDynaByteBuffer clear = remoteConnectionBuffer(true);
    const bool deciphered = Kesp::tqUcBlockDecipher(ciphered, clear, &key) && clear.size() > 0;
    bool loaded = false;
    if (deciphered) {
        std::lock_guard lock(identityMutex_);
        loaded = identity_->key.fromByteBuffer(clear, true);
    }
    clear.wipe();
    return loaded;
}

bool PNXERemoteConnection::loadCertificateFromBuffer(const Kesp::tqByteBuffer& certificate) {
    std::lock_guard lock(identityMutex_);
    return identity_->certificate.fromByteBuffer(certificate);
}

bool PNXERemoteConnection::withIdentity(const Identity& use) const {
    std::shared_ptr<UserIdentity> identity;
    {
        std::lock_guard lock(identityMutex_);
        identity = identity_;
    }
    if (!identity->certificate.isValid() || !identity->key.isValid()) return false;
    use(identity->certificate, identity->key);
    return true;
}

std::optional<PNXERemoteConnection::Devices> PNXERemoteConnection::remoteDevicessFromVector(
    const std::vector<Kesp::tqDeviceItem>& items) {
    if (items.empty()) return std::nullopt;
    Devices devices;
    devices.reserve(items.size());
    for (const Kesp::tqDeviceItem& item : items) devices.push_back(PNXERemoteDevice::createWithRemoteDevice(item));
    return devices;
}

void PNXERemoteConnection::getDeviceListWithCompletion(ListCompletion completion) {
    if (fetching_.exchange(true)) {
        if (completion) {
            std::unique_lock lock(listMutex_);
            const Devices current = currentRemoteDeviceList_;
            lock.unlock();
            completion(current);
        }
        return;
    }
    auto self = shared_from_this();
    pf::DispatchQueue::global().async([self, completion = std::move(completion)] {
        VLRAThreadRegistration registration;
        std::optional<Devices> fetched = self->fetchDeviceList();
        // will, replace, did: and the flag stays up until after did, so an
        // observer that reads the list starts no new fetch.
        self->willChangeValueForKey(kPNXERemoteConnectionDeviceListKey);
        {
            std::lock_guard lock(self->listMutex_);
            self->currentRemoteDeviceList_ = fetched.value_or(Devices{});
        }
        self->didChangeValueForKey(kPNXERemoteConnectionDeviceListKey);
        if (completion) completion(fetched);
        registration.release();
        self->fetching_.store(false);
    });
}

PNXERemoteConnection::Devices PNXERemoteConnection::deviceList() {
    getDeviceListWithCompletion(nullptr);
    std::lock_guard lock(listMutex_);
    return currentRemoteDeviceList_;
}

std::optional<PNXERemoteConnection::Devices> PNXERemoteConnection::fetchDeviceList() {
    VLRAThreadRegistration registration;
    Kesp::tqDynaByteBuffer blob = remoteConnectionBuffer();
    {
        Kesp::tqUserCredentialsAuthenticated* opened = nullptr;
        int result = 1;
        // No identity (signed out meanwhile) opens no link.
        withIdentity([&](const Kesp::X509Certificate& certificate, const Kesp::RSAKey& key) {
            result =
                Kesp::createTqUCAuthenticated(opened, kVLRemoteAccessTimeoutInterval, &certificate, &key, nullptr, 0);
        });
        std::unique_ptr<Kesp::tqUserCredentialsAuthenticated> link(opened);
        if (result != 0 || !link) return std::nullopt;
        uint32_t version = 0;
        if (link->getDeviceList(version, blob) != 0) return std::nullopt;
    }
    Kesp::tqDynaByteBuffer key;
    key.setSecret(true);
    {
        std::lock_guard lock(identityMutex_);
        const Kesp::tqDynaByteBuffer& chosen =
            secureMode_.load() ? bufferCipherKeySecured_ : bufferCipherKeyNotSecured_;
        key.assign(chosen.getPointer(), chosen.size());
    }
    std::vector<Kesp::tqDeviceItem> items;
    const bool loaded = Kesp::DeviceList::loadFromBinary(items, blob, &key);
    key.wipe();
    if (!loaded) return std::nullopt;
    std::optional<Devices> devices = remoteDevicessFromVector(items);
    if (devices) {
        for (const auto& device : *devices)
            saveAvailableDeviceInfoForDeviceId(device->zrvDeviceSerial(), std::nullopt, std::nullopt, std::nullopt,
                                               true);
    }
    return devices;
}

std::optional<std::vector<VLEZRVDevicePtr>> PNXERemoteConnection::getDeviceListShouldFilterOut(
    bool filter, const std::vector<std::shared_ptr<VLPelloranNetworkItem>>& lanDevices) {
    const std::optional<Devices> devices = fetchDeviceList();
    if (!devices) return std::nullopt;
    if (filter) return filterWANDevices(*devices, lanDevices);
    return std::vector<VLEZRVDevicePtr>(devices->begin(), devices->end());
}

std::vector<VLEZRVDevicePtr> PNXERemoteConnection::filterWANDevices(
    const Devices& remote, const std::vector<std::shared_ptr<VLPelloranNetworkItem>>& lanDevices) {
    std::vector<VLEZRVDevicePtr> result(lanDevices.begin(), lanDevices.end());
    for (const auto& device : remote) {
        const std::string serial = device->serialNumber();
        const bool twin = std::any_of(lanDevices.begin(), lanDevices.end(),
                                      [&](const auto& lan) { return lan && lan->serial == serial; });
        if (!twin) result.push_back(device);
    }
    return result;
}

pf::Value PNXERemoteConnection::valueForKey(const std::string& key) const {
    if (key == kPNXERemoteConnectionDeviceListKey) {
        pf::Array list;
        for (const auto& device : const_cast<PNXERemoteConnection*>(this)->deviceList())
            list.push_back(pf::Value(pf::ObjectPtr(device)));
        return list;
    }
    return pf::Observable::valueForKey(key);
}

std::string PNXERemoteConnection::description() const {
    std::lock_guard lock(listMutex_);
    return "Remote Access connection: " + std::to_string(currentRemoteDeviceList_.size()) + " devices, secure mode " +
           (secureMode_.load() ? "YES" : "NO");
}
