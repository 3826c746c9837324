#include "relay/core/usercred/UserCredentialsDataImpl.h"

#include <cstring>

#include "relay/core/config/OEMConfiguration.h"
#include "relay/core/crypto/HashFunctions.h"
#include "relay/core/crypto/RSAKeyGenerator.h"
#include "relay/core/ids/GenericID.h"
#include "relay/core/serialize/tqDeserialize.h"
#include "relay/core/serialize/tqSerialize.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"
#include "relay/core/tqPlatformAbstractionLayer/MutexLocker.h"
#include "relay/core/tqPlatformAbstractionLayer/NetworkInterface.h"
#include "relay/core/usercred/DeviceList.h"
#include "relay/core/usercred/UserCipher.h"
#include "relay/core/usercred/tqUCLink.h"
#include "relay/core/usercred/tqUCUpdateCredentials.h"
#include "relay/core/usercred/tqUserCredentialsAnonymous.h"
#include "relay/core/usercred/tqUserCredentialsAuthenticated.h"
#include "relay/core/usercred/tqUserCredentialsError.h"

using Kesp::Logger;
using Kesp::MutexLocker;
using Kesp::tqByteBuffer;
using Kesp::tqDynaByteBuffer;

namespace PemrixSimpleApi {
namespace {

constexpr const char* kUserCredentialsDataImplTag = "UserCredentialsClient";
constexpr uint32_t kShortTimeoutMs = 3000;
constexpr uint32_t kCreateTimeoutMs = 9000;
constexpr int kRsaBits = 2048;
constexpr int kDigestLength = 16;
constexpr int kMinFacadePassword = 4;
constexpr int kMaxFacadePassword = 64;

// Server statuses the facade tells apart.
constexpr uint32_t kUserNotFound = 1000;
constexpr uint32_t kEmailExists = 1015;
constexpr uint32_t kConfirmationFailed = 1045;
constexpr uint32_t kKeysDontMatch = 1055;
constexpr uint32_t kNotConfirmed = 1095;
constexpr uint32_t kInvalidCertificate = 1155;
constexpr uint32_t kInvalidEmail = 1280;
constexpr uint32_t kBlockedDomain = 1282;

constexpr uint32_t kCpke = Kesp::tqTag("CPKE");
constexpr uint32_t kCert = Kesp::tqTag("CERT");
constexpr uint32_t kVers = Kesp::tqTag("VERS");

// The reading of credentials, shared by sign-in and the password check.
int mapReadStatus(uint32_t status, const char* operation) {
    switch (status) {
        case 0:
            return UC_OK;
        case 1:
            Logger::Error(kUserCredentialsDataImplTag,
                          "UserCredentialsDataImpl::%s : Connection error on readCrendials", operation);
            return UC_NO_LINK;
        case 5:
            Logger::Error(kUserCredentialsDataImplTag, "UserCredentialsDataImpl::%s : Bad parameter on readCrendials",
                          operation);
            return UC_BAD_PARAMETER;
        case kUserNotFound:
            Logger::Error(kUserCredentialsDataImplTag, "UserCredentialsDataImpl::%s : User not found", operation);
            return UC_USER_NOT_FOUND;
        case kKeysDontMatch:
            Logger::Error(kUserCredentialsDataImplTag, "UserCredentialsDataImpl::%s : User and password don't match",
                          operation);
            return UC_WRONG_PASSWORD;
        case kNotConfirmed:
            Logger::Error(kUserCredentialsDataImplTag,
                          "UserCredentialsDataImpl::%s : User is created but not confirmed", operation);
            return UC_NOT_CONFIRMED;
        case kInvalidEmail:
            Logger::Error(kUserCredentialsDataImplTag, "UserCredentialsDataImpl::%s : Invalid Email", operation);
            return UC_INVALID_EMAIL;
        default:
            Logger::Error(kUserCredentialsDataImplTag, "UserCredentialsDataImpl::%s : Unknown error on %s %u (%s)",
                          operation, strcmp(operation, "readCredentials") == 0 ? "readCrendials" : operation, status,
                          Kesp::tqUserCredentialsErrorToString(status).c_str());
            return UC_OTHER_ERROR;
    }
}

int mapCreateStatus(uint32_t status, const char* operation) {
    switch (status) {
        case 0:
            return UC_OK;
        case 1:
            Logger::Error(kUserCredentialsDataImplTag, "UserCredentialsDataImpl::%s : Connection error on createUser",
                          operation);
            return UC_NO_LINK;
        case 5:
            Logger::Error(kUserCredentialsDataImplTag, "UserCredentialsDataImpl::%s : Bad parameter on createUser",
                          operation);
            return UC_BAD_PARAMETER;
        case kEmailExists:
            Logger::Error(kUserCredentialsDataImplTag, "UserCredentialsDataImpl::%s : The email is already used.",
                          operation);
            return UC_EMAIL_USED;
        case kInvalidEmail:
            Logger::Error(kUserCredentialsDataImplTag, "UserCredentialsDataImpl::%s : Invalid Email", operation);
            return UC_INVALID_EMAIL;
        case kBlockedDomain:
            Logger::Error(kUserCredentialsDataImplTag, "UserCredentialsDataImpl::%s : the Email domain is blocked",
                          operation);
            return UC_BLOCKED_DOMAIN;
        default:
            Logger::Error(kUserCredentialsDataImplTag,
                          "UserCredentialsDataImpl::%s : Unknown error on createUser %u(%s)", operation, status,
                          Kesp::tqUserCredentialsErrorToString(status).c_str());
            return UC_OTHER_ERROR;
    }
}

int mapConfirmStatus(uint32_t status, const char* operation) {
    switch (status) {
        case 0:
            return UC_OK;
        case 1:
            return UC_NO_LINK;
        case 5:
            return UC_BAD_PARAMETER;
        case kConfirmationFailed:
            return UC_BAD_CONFIRMATION;
        default:
            Logger::Info(kUserCredentialsDataImplTag,
                         "UserCredentialsDataImpl::%s : Unknown error on storeCredential %u(%s)", operation, status,
                         Kesp::tqUserCredentialsErrorToString(status).c_str());
            return UC_OTHER_ERROR;
    }
}

int openResultCode(int opened) {
    return opened == Kesp::kUCOpenInvalidCredentials ? UC_INVALID_CREDENTIALS : UC_NO_LINK;
}

Kesp::tqUserCredentialsAnonymous* openAnonymous(uint32_t timeoutMs) {
    return Kesp::createTqUCAnonymous(timeoutMs, nullptr, 0, nullptr, nullptr);
}

tqDynaByteBuffer secretBuffer() {
    tqDynaByteBuffer b;
    b.setSecret(true);
    return b;
}

void copyBuffer(const tqDynaByteBuffer& from, tqByteBuffer& to) {
    if (to.setSize(from.size()) && from.size() > 0) memcpy(to.getPointer(), from.getPointer(), from.size());
}

bool md5Of(const std::string& a, const std::string& b, tqByteBuffer& out) {
    std::string all = a + b;
    uint8_t digest[kDigestLength];
    uint32_t length = kDigestLength;
    Kesp::MD5(reinterpret_cast<const uint8_t*>(all.data()), all.size(), digest, &length);
    std::fill(all.begin(), all.end(), '\0');
    if (length != static_cast<uint32_t>(kDigestLength) || !out.setSize(kDigestLength)) return false;
    memcpy(out.getPointer(), digest, kDigestLength);
    return true;
}

std::vector<Kesp::tqDeviceItem> toBlobItems(const std::vector<UserCredDeviceItem>& list) {
    std::vector<Kesp::tqDeviceItem> items;
    for (const UserCredDeviceItem& i : list) {
        items.push_back({i.deviceIdAsString, i.deviceFriendlyName, i.deviceCommercialName});
    }
    return items;
}

// Copies the item's differing names into the entry; true when one changed.
bool mergeNames(UserCredDeviceItem& entry, const UserCredDeviceItem& item) {
    bool changed = false;
    if (entry.deviceFriendlyName != item.deviceFriendlyName) {
        entry.deviceFriendlyName = item.deviceFriendlyName;
        changed = true;
    }
    if (entry.deviceCommercialName != item.deviceCommercialName) {
        entry.deviceCommercialName = item.deviceCommercialName;
        changed = true;
    }
    return changed;
}

UserCredDeviceItem* findItem(std::vector<UserCredDeviceItem>& list, const std::string& id) {
    for (UserCredDeviceItem& entry : list) {
        if (entry.deviceIdAsString == id) return &entry;
    }
    return nullptr;
}

}  // namespace

UserCredentialsData* UserCredentialsData::instantiate() {
    return new UserCredentialsDataImpl();
}

UserCredentialsDataImpl::UserCredentialsDataImpl(const tqByteBuffer*)
    : cert(std::make_unique<Kesp::X509Certificate>()),
      pk(std::make_unique<Kesp::RSAKey>()),
      publicKey(std::make_unique<Kesp::RSAKey>()) {
    // The four byte forms hold secrets: each block they let go is wiped.
    akey.setSecret(true);
    ckey.setSecret(true);
    cipheredPk.setSecret(true);
    certBytes.setSecret(true);
}

UserCredentialsDataImpl::~UserCredentialsDataImpl() {
    akey.wipe();
    ckey.wipe();
    cipheredPk.wipe();
    certBytes.wipe();
}

Kesp::X509Certificate* UserCredentialsDataImpl::getCert() {
    return state == USERCRED_STATE_SIGNED_IN ? cert.get() : nullptr;
}

Kesp::RSAKey* UserCredentialsDataImpl::getPK() {
    return state == USERCRED_STATE_SIGNED_IN ? pk.get() : nullptr;
}

const Kesp::X509Certificate* UserCredentialsDataImpl::getCertConst() const {
    return state == USERCRED_STATE_SIGNED_IN ? cert.get() : nullptr;
}

const Kesp::RSAKey* UserCredentialsDataImpl::getPKConst() const {
    return state == USERCRED_STATE_SIGNED_IN ? pk.get() : nullptr;
}

bool UserCredentialsDataImpl::getCertPkeyCopy(Kesp::X509Certificate& certificate, Kesp::RSAKey& key) {
    MutexLocker locker(lock);
    tqDynaByteBuffer der = secretBuffer();
    if (!cert->toByteBuffer(der) || !certificate.fromByteBuffer(der)) return false;
    if (!pk->toByteBuffer(der) || !key.fromByteBuffer(der, true)) return false;
    der.wipe();
    return true;
}

void UserCredentialsDataImpl::clearIdentity() {
    login.clear();
    akey.wipe();
    ckey.wipe();
    cipheredPk.wipe();
    certBytes.wipe();
    credVersion = 0xFFFFFFFF;
}

void UserCredentialsDataImpl::dropIdentity() {
    clearIdentity();
    cert = std::make_unique<Kesp::X509Certificate>();
    pk = std::make_unique<Kesp::RSAKey>();
    state = USERCRED_STATE_EMPTY;
}

int UserCredentialsDataImpl::openAuthenticated(Kesp::tqUserCredentialsAuthenticated*& link, const char* operation) {
    link = nullptr;
    const int opened = Kesp::createTqUCAuthenticated(link, kShortTimeoutMs, cert.get(), pk.get(), nullptr, 0);
    if (opened == Kesp::kUCOpenOk && link != nullptr) return UC_OK;
    delete link;
    link = nullptr;
    if (operation != nullptr) {
        Logger::Info(kUserCredentialsDataImplTag, "UserCredentialsDataImpl::%s : cannot establish link to server",
                     operation);
    }
    return openResultCode(opened);
}

int UserCredentialsDataImpl::openAuthenticatedLink(std::unique_ptr<Kesp::tqUserCredentialsAuthenticated>& link,
                                                   const char* operation) {
    Kesp::tqUserCredentialsAuthenticated* raw = nullptr;
    const int opened = openAuthenticated(raw, nullptr);
    if (opened != UC_OK) {
        Logger::Info(kUserCredentialsDataImplTag, "UserCredentialsDataImpl::%s : %s", operation,
                     opened == UC_INVALID_CREDENTIALS ? "invalid credentials" : "cannot establish link to server");
        return opened;
    }
    link.reset(raw);
    return UC_OK;
}

_UserCredState UserCredentialsDataImpl::getState() {
    MutexLocker locker(lock);
    return state;
}

void UserCredentialsDataImpl::setState(_UserCredState value) {
    state = value;
}

int UserCredentialsDataImpl::readCredentials(const std::string& userLogin, const std::string& password) {
    MutexLocker locker(lock);
    Logger::Info(kUserCredentialsDataImplTag, "UserCredentialsDataImpl::readCredentials : login %s", userLogin.c_str());
    login = userLogin;
    const bool withPassword = !password.empty();
    if (withPassword) {
        if (password.size() < static_cast<size_t>(kMinFacadePassword) ||
            password.size() > static_cast<size_t>(kMaxFacadePassword)) {
            Logger::Error(kUserCredentialsDataImplTag,
                          "UserCredentialsDataImpl::readCredentials : wrong password length.");
            dropIdentity();
            return UC_BAD_PARAMETER;
        }
        if (!Kesp::tqUCGenerateAKey(password.c_str(), akey)) {
            Logger::Error(kUserCredentialsDataImplTag,
                          "UserCredentialsDataImpl::readCredentials : Can't generate A key.");
            dropIdentity();
            return UC_BAD_PARAMETER;
        }
        if (!Kesp::tqUCGenerateCKey(password.c_str(), ckey)) {
            Logger::Error(kUserCredentialsDataImplTag,
                          "UserCredentialsDataImpl::readCredentials : Can't generate C key.");
            dropIdentity();
            return UC_BAD_PARAMETER;
        }
        std::unique_ptr<Kesp::tqUserCredentialsAnonymous> link(openAnonymous(kShortTimeoutMs));
        if (!link) {
            Logger::Error(kUserCredentialsDataImplTag,
                          "UserCredentialsDataImpl::readCredentials : cannot establish link to server");
            dropIdentity();
            return UC_NO_LINK;
        }
        const uint32_t status = link->readCredentials(login, akey, credVersion, certBytes, cipheredPk);
        link.reset();
        if (status != 0) {
            const int code = mapReadStatus(status, "readCredentials");
            dropIdentity();
            return code;
        }
    } else if (cipheredPk.size() == 0 || certBytes.size() == 0) {
        Logger::Error(kUserCredentialsDataImplTag,
                      "UserCredentialsDataImpl::readCredentials : Need password to retreive credential.");
        dropIdentity();
        return UC_NEED_PASSWORD;
    }

    Logger::Info(kUserCredentialsDataImplTag, "UserCredentialsDataImpl::readCredentials : DefaultCKey size: %d",
                 Kesp::OEMConfiguration::getDefaultCKey().size());
    // The built-in key first, then the password's: each only when what it opens reads as a private key.
    auto key = std::make_unique<Kesp::RSAKey>();
    auto opensWith = [&](const Kesp::tqByteBuffer* withKey) {
        tqDynaByteBuffer clearPk = secretBuffer();
        const bool opened = Kesp::tqUcOpenPrivateKey(cipheredPk, clearPk, withKey, *key);
        clearPk.wipe();
        return opened;
    };
    uint8_t mode = 0;
    if (opensWith(nullptr)) {
        Logger::Info(
            kUserCredentialsDataImplTag,
            "UserCredentialsDataImpl::readCredentials : Decipher ciphered private key success - unsecure attempt");
        mode = 1;
    } else {
        Logger::Info(
            kUserCredentialsDataImplTag,
            "UserCredentialsDataImpl::readCredentials : Could not decipher ciphered private key - unsecure attempt");
        if (withPassword && opensWith(&ckey)) {
            Logger::Info(
                kUserCredentialsDataImplTag,
                "UserCredentialsDataImpl::readCredentials : Decipher ciphered private key success - secure attempt");
            mode = 2;
        } else if (withPassword) {
            Logger::Info(
                kUserCredentialsDataImplTag,
                "UserCredentialsDataImpl::readCredentials : Could not decipher ciphered private key - secure attempt");
        }
    }
    if (mode == 0) {
        Logger::Error(kUserCredentialsDataImplTag,
                      "UserCredentialsDataImpl::readCredentials : Can't decipher private key.");
        dropIdentity();
        return UC_OTHER_ERROR;
    }
    auto certificate = std::make_unique<Kesp::X509Certificate>();
    if (!certificate->fromByteBuffer(certBytes)) {
        Logger::Error(kUserCredentialsDataImplTag, "UserCredentialsDataImpl::readCredentials : Can't copy certificate");
        dropIdentity();
        return UC_OTHER_ERROR;
    }
    pk = std::move(key);
    cert = std::move(certificate);

    if (withPassword) {
        secureMode = mode;
        state = USERCRED_STATE_SIGNED_IN;
        return UC_OK;
    }

    // A stored identity must still be the server's current one.
    std::unique_ptr<Kesp::tqUserCredentialsAuthenticated> link;
    if (const int opened = openAuthenticatedLink(link, "readCredentials"); opened != UC_OK) return opened;
    const uint32_t stored = credVersion;
    const uint32_t status = link->getCredentialsVersion(credVersion);
    link.reset();
    if (status != 0) {
        Logger::Info(kUserCredentialsDataImplTag, "UserCredentialsDataImpl::readCredentials : Unknown error ");
        credVersion = stored;
        return UC_OTHER_ERROR;
    }
    if (credVersion > stored) {
        Logger::Info(
            kUserCredentialsDataImplTag,
            "UserCredentialsDataImpl::readCredentials : User credentials version not match with the stored version ");
        return UC_VERSION_MISMATCH;
    }
    secureMode = mode;
    state = USERCRED_STATE_SIGNED_IN;
    return UC_OK;
}

int UserCredentialsDataImpl::verifyPassword(const std::string& password) {
    MutexLocker locker(lock);
    if (login.empty()) {
        Logger::Info(kUserCredentialsDataImplTag, "Login is empty.");
        return UC_NEED_PASSWORD;
    }
    tqDynaByteBuffer key = secretBuffer();
    if (!Kesp::tqUCGenerateAKey(password.c_str(), key)) {
        Logger::Info(kUserCredentialsDataImplTag, "UserCredentialsDataImpl::verifyPassword : Can't generate A key.");
        return UC_BAD_PARAMETER;
    }
    std::unique_ptr<Kesp::tqUserCredentialsAnonymous> link(openAnonymous(kShortTimeoutMs));
    if (!link) {
        Logger::Info(kUserCredentialsDataImplTag,
                     "UserCredentialsDataImpl::verifyPassword : cannot establish link to server");
        return UC_NO_LINK;
    }
    uint32_t version = 0;
    tqDynaByteBuffer certificate, ciphered = secretBuffer();
    const uint32_t status = link->readCredentials(login, key, version, certificate, ciphered);
    link.reset();
    return mapReadStatus(status, "verifyPassword");
}

int UserCredentialsDataImpl::createAccount(const std::string& userLogin, const std::string& password,
                                           const std::string& hint, const std::string& userLocales, bool secure) {
    MutexLocker locker(lock);
    state = USERCRED_STATE_EMPTY;
    login = userLogin;
    Kesp::RSAKeyGenerator generator;
    const int generated = generator.generateKeys(kRsaBits, *publicKey, *pk);
    if (generated != 0) {
        Logger::Error(kUserCredentialsDataImplTag,
                      "UserCredentialsDataImpl::createAccount : Keygenerator failed with error=%d", generated);
        clearIdentity();
        return UC_OTHER_ERROR;
    }
    if (!Kesp::tqUCGenerateAKey(password.c_str(), akey)) {
        Logger::Error(kUserCredentialsDataImplTag, "UserCredentialsDataImpl::createAccount : Can't generate A key.");
        clearIdentity();
        return UC_BAD_PARAMETER;
    }
    std::unique_ptr<Kesp::tqUserCredentialsAnonymous> link(openAnonymous(kCreateTimeoutMs));
    if (!link) {
        Logger::Error(kUserCredentialsDataImplTag,
                      "UserCredentialsDataImpl::createAccount : cannot establish link to server");
        clearIdentity();
        return UC_NO_LINK;
    }
    tqDynaByteBuffer publicDer;
    if (!publicKey->toByteBuffer(publicDer)) {
        clearIdentity();
        return UC_OTHER_ERROR;
    }
    const uint32_t status = link->createUser(login, hint, publicDer, akey, userLocales, certBytes);
    link.reset();
    if (status != 0) {
        const int code = mapCreateStatus(status, "createAccount");
        clearIdentity();
        return code;
    }
    if (!cert->fromByteBuffer(certBytes)) {
        Logger::Error(kUserCredentialsDataImplTag, "UserCredentialsDataImpl::createAccount : Can't copy certificate");
        clearIdentity();
        return UC_OTHER_ERROR;
    }
    tqDynaByteBuffer clearPk = secretBuffer();
    bool ciphered = pk->toByteBuffer(clearPk);
    if (ciphered && secure) {
        tqDynaByteBuffer key = secretBuffer();
        if (!Kesp::tqUCGenerateCKey(password.c_str(), key)) {
            clearPk.wipe();
            clearIdentity();
            return UC_BAD_PARAMETER;
        }
        ciphered = Kesp::tqUcBlockCipher(clearPk, cipheredPk, &key);
    } else if (ciphered) {
        ciphered = Kesp::tqUcBlockCipher(clearPk, cipheredPk, nullptr);
    }
    clearPk.wipe();
    if (!ciphered) {
        Logger::Error(kUserCredentialsDataImplTag,
                      "UserCredentialsDataImpl::createAccount : Can't cipher ciphered private key");
        clearIdentity();
        return UC_OTHER_ERROR;
    }
    secureMode = secure ? 2 : 1;
    state = USERCRED_STATE_CREATED;
    credVersion = 0;
    return UC_OK;
}

int UserCredentialsDataImpl::createAccountCombined(const std::string& userLogin, const std::string& password,
                                                   const std::string& hint, const std::string& userLocales,
                                                   bool secure) {
    MutexLocker locker(lock);
    state = USERCRED_STATE_EMPTY;
    login = userLogin;
    Kesp::RSAKeyGenerator generator;
    const int generated = generator.generateKeys(kRsaBits, *publicKey, *pk);
    if (generated != 0) {
        Logger::Error(kUserCredentialsDataImplTag,
                      "UserCredentialsDataImpl::createAccountCombined : Keygenerator failed with error=%d", generated);
        clearIdentity();
        return UC_OTHER_ERROR;
    }
    if (!Kesp::tqUCGenerateAKey(password.c_str(), akey)) {
        Logger::Error(kUserCredentialsDataImplTag,
                      "UserCredentialsDataImpl::createAccountCombined : Can't generate A key.");
        clearIdentity();
        return UC_BAD_PARAMETER;
    }
    std::unique_ptr<Kesp::tqUserCredentialsAnonymous> link(openAnonymous(kCreateTimeoutMs));
    if (!link) {
        Logger::Error(kUserCredentialsDataImplTag,
                      "UserCredentialsDataImpl::createAccountCombined : cannot establish link to server");
        clearIdentity();
        return UC_NO_LINK;
    }
    tqDynaByteBuffer clearPk = secretBuffer();
    bool ciphered = pk->toByteBuffer(clearPk);
    if (ciphered && secure) {
        tqDynaByteBuffer key = secretBuffer();
        if (!Kesp::tqUCGenerateCKey(password.c_str(), key)) {
            Logger::Error(kUserCredentialsDataImplTag,
                          "UserCredentialsDataImpl::createAccountCombined : Can't generate C key.");
            clearPk.wipe();
            clearIdentity();
            return UC_BAD_PARAMETER;
        }
        ciphered = Kesp::tqUcBlockCipher(clearPk, cipheredPk, &key);
    } else if (ciphered) {
        ciphered = Kesp::tqUcBlockCipher(clearPk, cipheredPk, nullptr);
    }
    clearPk.wipe();
    tqDynaByteBuffer publicDer;
    if (!publicKey->toByteBuffer(publicDer)) {
        clearIdentity();
        return UC_OTHER_ERROR;
    }
    const uint32_t status = link->createUserCombined(login, publicDer, cipheredPk, akey, hint, userLocales, certBytes);
    link.reset();
    if (status != 0) {
        const int code = mapCreateStatus(status, "createAccountCombined");
        clearIdentity();
        return code;
    }
    if (!cert->fromByteBuffer(certBytes)) {
        Logger::Error(kUserCredentialsDataImplTag,
                      "UserCredentialsDataImpl::createAccountCombined : Can't copy certificate");
        clearIdentity();
        return UC_OTHER_ERROR;
    }
    if (!ciphered) {
        Logger::Error(kUserCredentialsDataImplTag,
                      "UserCredentialsDataImpl::createAccountCombined : Can't cipher ciphered private key");
        clearIdentity();
        return UC_OTHER_ERROR;
    }
    secureMode = secure ? 2 : 1;
    state = USERCRED_STATE_CREATED;
    credVersion = 0;
    return UC_OK;
}

int UserCredentialsDataImpl::confirmAccount(const std::string& code) {
    MutexLocker locker(lock);
    if (state != USERCRED_STATE_CREATED) return UC_NOT_ALLOWED;
    std::unique_ptr<Kesp::GenericID> id;
    std::string userId;
    if (!cert->isValid() || cert->getID(id) != 0 || !id || !id->toString(userId)) {
        Logger::Info(kUserCredentialsDataImplTag,
                     "UserCredentialsDataImpl::confirmAccount : certificate corrupted or empty");
        return UC_NEED_PASSWORD;
    }
    std::unique_ptr<Kesp::tqUserCredentialsAnonymous> link(openAnonymous(kShortTimeoutMs));
    if (!link) {
        Logger::Info(kUserCredentialsDataImplTag,
                     "UserCredentialsDataImpl::confirmAccount : cannot establish link to server");
        return UC_NO_LINK;
    }
    Logger::Error(kUserCredentialsDataImplTag, "UserCredentialsDataImpl::confirmAccount : user %s", userId.c_str());
    credVersion = 0;
    const uint32_t status = link->storeCredentials(userId, code, cipheredPk, akey, credVersion);
    link.reset();
    return mapConfirmStatus(status, "confirmAccount");
}

int UserCredentialsDataImpl::confirmAccountCombined(const std::string& userLogin, const std::string& password,
                                                    const std::string& code) {
    MutexLocker locker(lock);
    if (state != USERCRED_STATE_CREATED) return UC_NOT_ALLOWED;
    login = userLogin;
    if (!Kesp::tqUCGenerateAKey(password.c_str(), akey)) {
        clearIdentity();
        return UC_BAD_PARAMETER;
    }
    std::unique_ptr<Kesp::tqUserCredentialsAnonymous> link(openAnonymous(kShortTimeoutMs));
    if (!link) {
        Logger::Info(kUserCredentialsDataImplTag,
                     "UserCredentialsDataImpl::confirmAccountCombined : cannot establish link to server");
        return UC_NO_LINK;
    }
    Logger::Info(kUserCredentialsDataImplTag, "UserCredentialsDataImpl::confirmAccountCombined : login %s",
                 login.c_str());
    credVersion = 0;
    const uint32_t status = link->confirmUserCombined(login, akey, code);
    link.reset();
    return mapConfirmStatus(status, "confirmAccountCombined");
}

int UserCredentialsDataImpl::getLocale(std::string& out, _UserCredAccessType access) {
    MutexLocker locker(lock);
    if (state != USERCRED_STATE_SIGNED_IN) return UC_NOT_ALLOWED;
    if (access == USERCRED_ACCESS_SERVER || locales.empty()) {
        std::unique_ptr<Kesp::tqUserCredentialsAuthenticated> link;
        if (const int opened = openAuthenticatedLink(link, "getLocale"); opened != UC_OK) return opened;
        if (link->getUserLocales(login, locales) != 0) {
            Logger::Info(kUserCredentialsDataImplTag,
                         "UserCredentialsDataImpl::getLocale : Unknown error on read User Locale");
            return UC_OTHER_ERROR;
        }
    }
    out = locales;
    return UC_OK;
}

int UserCredentialsDataImpl::getServerVersion(uint32_t& version, uint32_t& uMin, uint32_t& uMax, uint32_t& dMin,
                                              uint32_t& dMax, _UserCredAccessType access) {
    MutexLocker locker(lock);
    if (access == USERCRED_ACCESS_SERVER) {
        std::unique_ptr<Kesp::tqUserCredentialsAnonymous> link(openAnonymous(kShortTimeoutMs));
        if (!link) {
            Logger::Info(kUserCredentialsDataImplTag,
                         "UserCredentialsDataImpl::getServerVersion : cannot establish link to server");
            return UC_NO_LINK;
        }
        if (link->getServerVersion(serverVersion) != 0) {
            Logger::Info(kUserCredentialsDataImplTag,
                         "UserCredentialsDataImpl::getServerVersion : Unknown error on read Server version");
            return UC_OTHER_ERROR;
        }
        if (link->getServerAPIVersion2(userMin, userMax, deviceMin, deviceMax) != 0) {
            Logger::Info(kUserCredentialsDataImplTag,
                         "UserCredentialsDataImpl::getServerVersion : Unknown error on read Server version 2");
            return UC_OTHER_ERROR;
        }
    }
    version = serverVersion;
    uMin = userMin;
    uMax = userMax;
    dMin = deviceMin;
    dMax = deviceMax;
    return UC_OK;
}

int UserCredentialsDataImpl::userCredVersion(uint32_t& version, _UserCredAccessType access) {
    MutexLocker locker(lock);
    if (access == USERCRED_ACCESS_SERVER) {
        std::unique_ptr<Kesp::tqUserCredentialsAuthenticated> link;
        if (const int opened = openAuthenticatedLink(link, "userCredVersion"); opened != UC_OK) return opened;
        if (link->getCredentialsVersion(credVersion) != 0) {
            Logger::Info(kUserCredentialsDataImplTag, "UserCredentialsDataImpl::userCredVersion : Unknown error ");
            return UC_OTHER_ERROR;
        }
    }
    version = credVersion;
    return UC_OK;
}

int UserCredentialsDataImpl::deviceListVersion(uint32_t& version, _UserCredAccessType access) {
    MutexLocker locker(lock);
    if (access == USERCRED_ACCESS_SERVER) {
        std::unique_ptr<Kesp::tqUserCredentialsAuthenticated> link;
        if (const int opened = openAuthenticatedLink(link, "deviceListVersion"); opened != UC_OK) return opened;
        if (link->getDeviceListVersion(listVersion) != 0) {
            Logger::Info(kUserCredentialsDataImplTag, "UserCredentialsDataImpl::deviceListVersion : Unknown error ");
            return UC_OTHER_ERROR;
        }
    }
    version = listVersion;
    return UC_OK;
}

int UserCredentialsDataImpl::changePassword(const std::string& userLogin, const std::string& oldPassword,
                                            const std::string& newPassword, const std::string& userLocales,
                                            const std::string& hint) {
    MutexLocker locker(lock);
    const uint32_t result =
        Kesp::tqUCUpdateCredentials(kShortTimeoutMs, userLogin, oldPassword, newPassword, &userLocales, hint);
    switch (result) {
        case 0:
            Logger::Info(kUserCredentialsDataImplTag,
                         "UserCredentialsDataImpl::changePassword : Sucessfully changed password");
            return UC_OK;
        case 1:
            Logger::Info(kUserCredentialsDataImplTag,
                         "UserCredentialsDataImpl::changePassword : Connection error on changePassword");
            return UC_NO_LINK;
        case kUserNotFound:
            Logger::Info(kUserCredentialsDataImplTag, "UserCredentialsDataImpl::changePassword : User not found");
            return UC_USER_NOT_FOUND;
        case kInvalidCertificate:
            return UC_INVALID_CREDENTIALS;
        case kInvalidEmail:
            Logger::Info(kUserCredentialsDataImplTag, "UserCredentialsDataImpl::changePassword : Invalid Email");
            return UC_INVALID_EMAIL;
        default:
            Logger::Info(kUserCredentialsDataImplTag,
                         "UserCredentialsDataImpl::changePassword : Unknown error on changed password");
            return UC_OTHER_ERROR;
    }
}

int UserCredentialsDataImpl::changePasswordOfCurrentUser(const std::string& oldPassword, const std::string& newPassword,
                                                         const std::string& userLocales, const std::string& hint) {
    MutexLocker locker(lock);
    const std::string current = login;
    return changePassword(current, oldPassword, newPassword, userLocales, hint);
}

void UserCredentialsDataImpl::accessKey(tqByteBuffer& out) {
    MutexLocker locker(lock);
    copyBuffer(akey, out);
}

void UserCredentialsDataImpl::cipherKey(tqByteBuffer& out) {
    MutexLocker locker(lock);
    copyBuffer(ckey, out);
}

void UserCredentialsDataImpl::cipheredPkey(tqByteBuffer& out) {
    MutexLocker locker(lock);
    copyBuffer(cipheredPk, out);
}

void UserCredentialsDataImpl::certificateBuffer(tqByteBuffer& out) {
    MutexLocker locker(lock);
    copyBuffer(certBytes, out);
}

bool UserCredentialsDataImpl::fillBufferWithPrivateKey(tqByteBuffer& out) {
    MutexLocker locker(lock);
    return pk->isValid() && pk->toByteBuffer(out);
}

int UserCredentialsDataImpl::getDeviceList(std::vector<UserCredDeviceItem>& list) {
    return getDeviceList(list, nullptr);
}

int UserCredentialsDataImpl::setDeviceList(const std::vector<UserCredDeviceItem>& list) {
    return setDeviceList(list, nullptr);
}

int UserCredentialsDataImpl::getDeviceList(std::vector<UserCredDeviceItem>& list,
                                           Kesp::tqUserCredentialsAuthenticated* link) {
    MutexLocker locker(lock);
    std::unique_ptr<Kesp::tqUserCredentialsAuthenticated> own;
    if (link == nullptr) {
        if (state != USERCRED_STATE_SIGNED_IN) return UC_NOT_ALLOWED;
        Kesp::tqUserCredentialsAuthenticated* raw = nullptr;
        const int opened = openAuthenticated(raw, "getDeviceList");
        if (opened != UC_OK) return opened;
        own.reset(raw);
        link = raw;
    }
    tqDynaByteBuffer blob;
    const uint32_t status = link->getDeviceList(listVersion, blob);
    own.reset();
    if (status == 1) {
        Logger::Info(kUserCredentialsDataImplTag,
                     "UserCredentialsDataImpl::getDeviceList : Connection error on get DeviceList");
        return UC_NO_LINK;
    }
    if (status != 0) {
        Logger::Info(kUserCredentialsDataImplTag,
                     "UserCredentialsDataImpl::getDeviceList : Unknown error on get DeviceList");
        return UC_OTHER_ERROR;
    }
    Logger::Info(kUserCredentialsDataImplTag,
                 "UserCredentialsDataImpl::getDeviceList : Sucessfully got device list blob");
    // Stored lists may still be under the default key: that one is tried first.
    std::vector<Kesp::tqDeviceItem> items;
    secureMode = 1;
    if (!Kesp::DeviceList::loadFromBinary(items, blob, nullptr)) {
        secureMode = 2;
        if (!Kesp::DeviceList::loadFromBinary(items, blob, &ckey)) {
            secureMode = 0;
            Logger::Info(kUserCredentialsDataImplTag,
                         "UserCredentialsDataImpl::getDeviceList : failed to decipher device list from binary ");
            return UC_CANNOT_DECIPHER;
        }
    }
    for (const Kesp::tqDeviceItem& i : items) {
        list.emplace_back(i.deviceIdAsString, i.deviceFriendlyName, i.deviceCommercialName);
    }
    return UC_OK;
}

int UserCredentialsDataImpl::setDeviceList(const std::vector<UserCredDeviceItem>& list,
                                           Kesp::tqUserCredentialsAuthenticated* link) {
    MutexLocker locker(lock);
    std::unique_ptr<Kesp::tqUserCredentialsAuthenticated> own;
    if (link == nullptr) {
        if (state != USERCRED_STATE_SIGNED_IN) return UC_NOT_ALLOWED;
        Kesp::tqUserCredentialsAuthenticated* raw = nullptr;
        const int opened = openAuthenticated(raw, "setDeviceList");
        if (opened != UC_OK) return opened;
        own.reset(raw);
        link = raw;
    }
    uint32_t current = 0;
    const uint32_t status = link->getDeviceListVersion(current);
    if (status == 1) {
        Logger::Info(kUserCredentialsDataImplTag,
                     "UserCredentialsDataImpl::setDeviceList : Connection error on get DeviceList");
        return UC_NO_LINK;
    }
    if (status != 0) {
        Logger::Info(kUserCredentialsDataImplTag,
                     "UserCredentialsDataImpl::setDeviceList : Unknown error on get DeviceList");
        return UC_OTHER_ERROR;
    }
    Logger::Info(kUserCredentialsDataImplTag,
                 "UserCredentialsDataImpl::setDeviceList : Sucessfully got device list blob");
    if (current != listVersion) {
        Logger::Info(kUserCredentialsDataImplTag,
                     "UserCredentialsDataImpl::setDeviceList : the device list is out of date");
        return UC_VERSION_MISMATCH;
    }
    const std::vector<Kesp::tqDeviceItem> items = toBlobItems(list);
    tqDynaByteBuffer blob;
    if (secureMode != 1 && secureMode != 2) {
        Logger::Info(kUserCredentialsDataImplTag, "UserCredentialsDataImpl::setDeviceList : unknown secure mode");
        return UC_CANNOT_CIPHER;
    }
    // The password's key whenever it is known: the default key is in every client.
    if (ckey.size() == Kesp::kUserKeyLength || secureMode == 2) {
        if (!Kesp::DeviceList::saveToBinary(items, blob, &ckey)) {
            Logger::Info(kUserCredentialsDataImplTag,
                         "UserCredentialsDataImpl::setDeviceList : can't cipher DeviceList blob with ckey");
            return UC_CANNOT_CIPHER;
        }
    } else if (!Kesp::DeviceList::saveToBinary(items, blob, nullptr)) {
        Logger::Info(kUserCredentialsDataImplTag,
                     "UserCredentialsDataImpl::setDeviceList : can't cipher DeviceList blob with default ckey");
        return UC_CANNOT_CIPHER;
    }
    if (link->setDeviceList(current, blob) != 0) {
        Logger::Info(kUserCredentialsDataImplTag,
                     "UserCredentialsDataImpl::setDeviceList : can't push devicelist to the server ");
        return UC_OTHER_ERROR;
    }
    ++listVersion;
    return UC_OK;
}

int UserCredentialsDataImpl::addDeviceToTheDeviceList(const UserCredDeviceItem& item, bool updateOnly) {
    MutexLocker locker(lock);
    if (state != USERCRED_STATE_SIGNED_IN) return UC_NOT_ALLOWED;
    Kesp::tqUserCredentialsAuthenticated* raw = nullptr;
    const int opened = openAuthenticated(raw, nullptr);
    if (opened != UC_OK) {
        Logger::Error(kUserCredentialsDataImplTag,
                      "UserCredentialsDataImpl::addDeviceToTheDeviceList : cannot establish link to server");
        return opened;
    }
    std::unique_ptr<Kesp::tqUserCredentialsAuthenticated> link(raw);
    std::vector<UserCredDeviceItem> current;
    int r = getDeviceList(current, link.get());
    if (r != UC_OK) {
        Logger::Error(kUserCredentialsDataImplTag, "Can't get device list cause to the error %d", r);
        return r;
    }
    bool changed = false;
    if (UserCredDeviceItem* entry = findItem(current, item.deviceIdAsString)) {
        changed = mergeNames(*entry, item);
    } else if (!updateOnly) {
        current.push_back(item);
        changed = true;
    }
    if (!changed) {
        Logger::Info(kUserCredentialsDataImplTag, "Nothing change in the devices list so don't update.");
        return UC_OK;
    }
    r = setDeviceList(current, link.get());
    if (r != UC_OK) {
        Logger::Error(kUserCredentialsDataImplTag, "Can't set device list cause to the error %d", r);
        return r;
    }
    return UC_OK;
}

int UserCredentialsDataImpl::addDevicesToTheDeviceList(const std::vector<UserCredDeviceItem>& items, bool updateOnly) {
    MutexLocker locker(lock);
    if (state != USERCRED_STATE_SIGNED_IN) return UC_NOT_ALLOWED;
    Kesp::tqUserCredentialsAuthenticated* raw = nullptr;
    const int opened = openAuthenticated(raw, nullptr);
    if (opened != UC_OK) return opened;
    std::unique_ptr<Kesp::tqUserCredentialsAuthenticated> link(raw);
    std::vector<UserCredDeviceItem> current;
    int r = getDeviceList(current, link.get());
    if (r != UC_OK) {
        Logger::Error(kUserCredentialsDataImplTag, "Can't get device list cause to the error %d", r);
        return r;
    }
    // Every item's names are merged: a rename later in the batch counts as much as the first.
    bool changed = false;
    for (const UserCredDeviceItem& item : items) {
        if (UserCredDeviceItem* entry = findItem(current, item.deviceIdAsString)) {
            changed = mergeNames(*entry, item) || changed;
        } else if (!updateOnly) {
            current.push_back(item);
            changed = true;
        }
    }
    if (!changed) {
        Logger::Info(kUserCredentialsDataImplTag, "Nothing change in the devices list so don't update.");
        return UC_OK;
    }
    r = setDeviceList(current, link.get());
    if (r != UC_OK) {
        Logger::Error(kUserCredentialsDataImplTag, "Can't set device list cause to the error %d", r);
        return r;
    }
    return UC_OK;
}

bool UserCredentialsDataImpl::getCipherKeyFromMacAddress(const std::string& userLogin, tqByteBuffer& key,
                                                         tqByteBuffer& tag) {
    std::vector<Kesp::NetworkInterfaceInfo> interfaces;
    if (!Kesp::NetworkInterface::getAllPhysicalInterfaces(&interfaces) || interfaces.empty()) return false;
    const Kesp::NetworkInterfaceInfo* chosen = nullptr;
    for (const Kesp::NetworkInterfaceInfo& i : interfaces) {
        tqDynaByteBuffer digest;
        if (!md5Of(i.name, std::string(), digest)) return false;
        if (tag.size() == 0) {
            if (!tag.setSize(kDigestLength)) return false;
            memcpy(tag.getPointer(), digest.getPointer(), kDigestLength);
            chosen = &i;
            break;
        }
        if (tag.size() >= kDigestLength && memcmp(tag.getPointer(), digest.getPointer(), kDigestLength) == 0) {
            chosen = &i;
            break;
        }
    }
    if (chosen == nullptr) return false;
    // This layer reports a missing hardware address as zeros; all ones is the other form of none.
    static const uint8_t kOnes[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    static const uint8_t kZeros[6] = {0, 0, 0, 0, 0, 0};
    if (memcmp(chosen->hardwareAddress, kOnes, 6) == 0 || memcmp(chosen->hardwareAddress, kZeros, 6) == 0) {
        return false;
    }
    return md5Of(userLogin, std::string(reinterpret_cast<const char*>(chosen->hardwareAddress), 6), key);
}

int UserCredentialsDataImpl::cipherUserCredentials(const tqByteBuffer& key, const tqByteBuffer& tag,
                                                   tqByteBuffer& out) {
    MutexLocker locker(lock);
    if (tag.size() < kDigestLength) return UC_CANNOT_CIPHER;
    tqDynaByteBuffer plain = secretBuffer();
    const int room = cipheredPk.size() + certBytes.size() + 2 * (4 + 4) + 9;
    if (!plain.setSize(room)) return UC_CANNOT_CIPHER;
    Kesp::tqSerialize writer(plain.getPointer(), static_cast<uint32_t>(room));
    writer.writeAsByteBuffer(kCpke, cipheredPk);
    writer.writeAsByteBuffer(kCert, certBytes);
    writer.writeAsUint32_t(kVers, credVersion);
    if (!writer.isValid() || !plain.setSize(writer.used())) return UC_CANNOT_CIPHER;
    tqDynaByteBuffer block;
    if (!Kesp::tqUcBlockCipher(plain, block, &key)) return UC_CANNOT_CIPHER;
    if (!out.setSize(kDigestLength + block.size())) return UC_CANNOT_CIPHER;
    memcpy(out.getPointer(), tag.getPointer(), kDigestLength);
    memcpy(out.getPointer() + kDigestLength, block.getPointer(), block.size());
    return UC_OK;
}

int UserCredentialsDataImpl::decipherUserCredentials(const tqByteBuffer& key, const tqByteBuffer& tag,
                                                     const tqByteBuffer& blob) {
    MutexLocker locker(lock);
    if (blob.size() < kDigestLength || tag.size() < kDigestLength ||
        memcmp(blob.getPointer(), tag.getPointer(), kDigestLength) != 0) {
        return UC_CANNOT_DECIPHER;
    }
    const tqDynaByteBuffer block(blob.getPointer() + kDigestLength, blob.size() - kDigestLength);
    tqDynaByteBuffer plain = secretBuffer();
    if (!Kesp::tqUcBlockDecipher(block, plain, &key)) return UC_CANNOT_DECIPHER;
    Kesp::TQ_PARAM_DESC table[] = {
        Kesp::TQ_PARAM_DESC::byteBuffer(kCpke, &cipheredPk),
        Kesp::TQ_PARAM_DESC::byteBuffer(kCert, &certBytes),
        Kesp::TQ_PARAM_DESC::u32(kVers, &credVersion),
    };
    Kesp::tqDeserialize reader(plain.getPointer(), static_cast<uint32_t>(plain.size()));
    return reader.multiRead(table) ? UC_OK : UC_CANNOT_DECIPHER;
}

int UserCredentialsDataImpl::getUserCrendentialsData(tqByteBuffer& out) {
    MutexLocker locker(lock);
    if (state != USERCRED_STATE_SIGNED_IN) return UC_NOT_ALLOWED;
    tqDynaByteBuffer key = secretBuffer();
    tqDynaByteBuffer tag;
    tag.setSize(0);
    if (!getCipherKeyFromMacAddress(login, key, tag)) return UC_NEED_PASSWORD;
    return cipherUserCredentials(key, tag, out);
}

int UserCredentialsDataImpl::setUserCrendentialsData(const tqByteBuffer& blob, const std::string& userLogin) {
    {
        MutexLocker locker(lock);
        login = userLogin;
    }
    MutexLocker locker(lock);
    state = USERCRED_STATE_EMPTY;
    // Too short to carry its tag: nothing to look an interface up with.
    if (blob.size() < kDigestLength) return UC_CANNOT_DECIPHER;
    tqDynaByteBuffer tag(blob.getPointer(), kDigestLength);
    tqDynaByteBuffer key = secretBuffer();
    if (!getCipherKeyFromMacAddress(login, key, tag)) return UC_NEED_PASSWORD;
    const int r = decipherUserCredentials(key, tag, blob);
    if (r == UC_OK) state = USERCRED_STATE_LOCAL;
    return r;
}

int UserCredentialsDataImpl::getUserCrendentialsDataWithExtUID(const std::string& externalId, tqByteBuffer& out) {
    std::string user;
    {
        MutexLocker locker(lock);
        if (state != USERCRED_STATE_SIGNED_IN) return UC_NOT_ALLOWED;
        user = login;
    }
    tqDynaByteBuffer key = secretBuffer(), tag;
    if (!md5Of(user, externalId, key) || !md5Of(externalId, std::string(), tag)) return UC_OTHER_ERROR;
    return cipherUserCredentials(key, tag, out);
}

int UserCredentialsDataImpl::setUserCrendentialsDataWithExtUID(const tqByteBuffer& blob, const std::string& userLogin,
                                                               const std::string& externalId) {
    {
        MutexLocker locker(lock);
        login = userLogin;
    }
    MutexLocker locker(lock);
    state = USERCRED_STATE_EMPTY;
    tqDynaByteBuffer key = secretBuffer(), tag;
    if (!md5Of(login, externalId, key) || !md5Of(externalId, std::string(), tag)) return UC_OTHER_ERROR;
    return decipherUserCredentials(key, tag, blob);
}

}  // namespace PemrixSimpleApi
