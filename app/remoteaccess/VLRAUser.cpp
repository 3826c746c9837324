#include "app/remoteaccess/VLRAUser.h"

#include "app/foundation/VLConstants.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/system/Keychain.h"
#include "platform/system/SystemLog.h"
#include "relay/core/crypto/RSAKey.h"
#include "relay/core/crypto/X509Certificate.h"
#include "relay/core/usercred/tqUCLink.h"
#include "relay/core/usercred/tqUserCredentialsAuthenticated.h"

namespace {

constexpr int kRAUserBufferCapacity = 256;

pf::Data bytesOf(const Kesp::tqByteBuffer& b) {
    return b.size() > 0 ? pf::Data(b.getPointer(), b.getPointer() + b.size()) : pf::Data();
}

pf::Dictionary keychainQuery(const std::string& item, const std::string& user) {
    pf::Dictionary q;
    q.set(pf::kKeychainClass, pf::kKeychainClassGenericPassword);
    q.set(pf::kKeychainAttrService, std::string(VLRAUser::kKeychainService) + "." + item);
    q.set(pf::kKeychainAttrAccount, user);
    return q;
}

void storeSecret(const std::string& item, const std::string& user, const pf::Data& secret) {
    pf::Dictionary query = keychainQuery(item, user);
    pf::Keychain::remove(query);
    if (secret.empty()) return;
    query.set(pf::kKeychainValueData, secret);
    query.set(pf::kKeychainAttrAccessible, pf::kKeychainAccessibleAfterFirstUnlockThisDeviceOnly);
    if (pf::Keychain::add(query) != pf::kKeychainSuccess)
        pf::SystemLog::log("VLRAUser: the keychain refused a remote-access secret");
}

pf::Data readSecret(const std::string& item, const std::string& user) {
    pf::Dictionary query = keychainQuery(item, user);
    query.set(pf::kKeychainReturnData, true);
    query.set(pf::kKeychainMatchLimit, pf::kKeychainMatchLimitOne);
    pf::Value result;
    if (pf::Keychain::copyMatching(query, &result) != pf::kKeychainSuccess || result.data() == nullptr) return {};
    return *result.data();
}

}  // namespace

VLRAUser::VLRAUser()
    : privateKey_(std::make_unique<Kesp::RSAKey>()), userCertificate_(std::make_unique<Kesp::X509Certificate>()) {}

VLRAUser::~VLRAUser() {
    breakLink();
}

std::shared_ptr<VLRAUser> VLRAUser::create(const std::optional<std::string>& userName,
                                           const std::optional<std::string>& password) {
    std::shared_ptr<VLRAUser> user(new VLRAUser());
    user->userIdentifier_ = userName;
    user->password_ = password;
    return user;
}

Kesp::tqDynaByteBuffer VLRAUser::bufferCipherKeyNotSecured() const {
    std::lock_guard<std::mutex> l(mutex_);
    return cipherKeyNotSecured_;
}

void VLRAUser::setBufferCipherKeyNotSecured(const Kesp::tqByteBuffer& key) {
    std::lock_guard<std::mutex> l(mutex_);
    cipherKeyNotSecured_ = Kesp::tqDynaByteBuffer(key.getPointer(), key.size());
}

Kesp::tqDynaByteBuffer VLRAUser::bufferCipherKeySecured() const {
    std::lock_guard<std::mutex> l(mutex_);
    return cipherKeySecured_;
}

void VLRAUser::setBufferCipherKeySecured(const Kesp::tqByteBuffer& key) {
    std::lock_guard<std::mutex> l(mutex_);
    cipherKeySecured_ = Kesp::tqDynaByteBuffer(key.getPointer(), key.size());
}

bool VLRAUser::certificateSerializes(const char* failureLine) {
    Kesp::tqDynaByteBuffer der;
    der.setCapacity(kRAUserBufferCapacity);
    if (!userCertificate_->toByteBuffer(der)) {
        pf::SystemLog::log(failureLine);
        return false;
    }
    return true;
}

bool VLRAUser::validateEverything() {
    if (!certificateSerializes("Failed because of userCertificate")) return false;
    if (!privateKey_->isValid()) {
        pf::SystemLog::log("Failed because of bad key");
        // A user without a usable key cannot open its link: say so here.
        return false;
    }
    return true;
}

bool VLRAUser::link() {
    if (!certificateSerializes("Failed because of userCertificate")) return false;
    if (!privateKey_->isValid()) pf::SystemLog::log("Failed because of bad key");
    std::lock_guard<std::recursive_mutex> l(linkMutex_);
    if (authenticatedLink_ != nullptr) return true;
    Kesp::tqUserCredentialsAuthenticated* opened = nullptr;
    const int r = Kesp::createTqUCAuthenticated(opened, kVLRemoteAccessTimeoutInterval, userCertificate_.get(),
                                                privateKey_.get(), nullptr, 0);
    if (r != 0) {
        delete opened;
        return false;
    }
    authenticatedLink_ = opened;
    return true;
}

void VLRAUser::breakLink() {
    std::lock_guard<std::recursive_mutex> l(linkMutex_);
    if (authenticatedLink_ == nullptr) return;
    delete authenticatedLink_;
    authenticatedLink_ = nullptr;
}

bool VLRAUser::hasLink() {
    std::lock_guard<std::recursive_mutex> l(linkMutex_);
    return authenticatedLink_ != nullptr;
}

bool VLRAUser::withLink(const std::function<void(Kesp::tqUserCredentialsAuthenticated&)>& use) {
    std::lock_guard<std::recursive_mutex> l(linkMutex_);
    if (authenticatedLink_ == nullptr) return false;
    use(*authenticatedLink_);
    return true;
}

void VLRAUser::encodeWithCoder(pf::Dictionary& coder) const {
    const std::string name = userIdentifier_.value_or("");
    coder.set(kUserNameKey, name);
    Kesp::tqDynaByteBuffer der;
    der.setCapacity(kRAUserBufferCapacity);
    coder.set(kCertificateKey, userCertificate_->toByteBuffer(der) ? bytesOf(der) : pf::Data());
    // The secrets never go into the record.
    Kesp::tqDynaByteBuffer key;
    key.setCapacity(kRAUserBufferCapacity);
    storeSecret(kPrivateKeyItem, name,
                privateKey_->isValid() && privateKey_->toByteBuffer(key) ? bytesOf(key) : pf::Data());
    storeSecret(kCipherKeySecuredItem, name, bytesOf(bufferCipherKeySecured()));
    storeSecret(kCipherKeyNotSecuredItem, name, bytesOf(bufferCipherKeyNotSecured()));
}

std::shared_ptr<VLRAUser> VLRAUser::decode(const pf::Dictionary& coder, pf::ErrorPtr* error) {
    const std::string* name = coder[kUserNameKey].string();
    const pf::Data* cert = coder[kCertificateKey].data();
    if (name == nullptr || name->empty() || cert == nullptr) {
        if (error != nullptr) *error = pf::Error::create("NSCocoaErrorDomain", pf::kCoderReadCorruptError);
        return nullptr;
    }
    std::shared_ptr<VLRAUser> user(new VLRAUser());
    user->userIdentifier_ = *name;
    if (!cert->empty()) {
        const Kesp::tqDynaByteBuffer der(cert->data(), static_cast<int>(cert->size()));
        (void)user->userCertificate_->fromByteBuffer(der);
    }
    const pf::Data key = readSecret(kPrivateKeyItem, *name);
    if (!key.empty()) {
        const Kesp::tqDynaByteBuffer der(key.data(), static_cast<int>(key.size()));
        (void)user->privateKey_->fromByteBuffer(der, true);
    }
    const pf::Data secured = readSecret(kCipherKeySecuredItem, *name);
    const pf::Data notSecured = readSecret(kCipherKeyNotSecuredItem, *name);
    user->setBufferCipherKeySecured(Kesp::tqDynaByteBuffer(secured.data(), static_cast<int>(secured.size())));
    user->setBufferCipherKeyNotSecured(Kesp::tqDynaByteBuffer(notSecured.data(), static_cast<int>(notSecured.size())));
    return user;
}

void VLRAUser::registerForArchiving() {
    static std::once_flag once;
    std::call_once(once, [] {
        pf::KeyedUnarchiver::registerClass(kArchiveClassName, [](const pf::Dictionary& coder, pf::ErrorPtr* error) {
            return pf::ObjectPtr(decode(coder, error));
        });
    });
}
