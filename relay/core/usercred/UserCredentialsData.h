/*
 * Declares the interface to a cloud account: signing in, creating and confirming an account,
 * changing its password, keeping its device list and reading out its keys. UserCredentialsData
 * extends SCredentials, so code that needs just the certificate and private key can take the
 * smaller type. Callers get an object from instantiate(), work through virtual methods, and
 * receive data in reference parameters beside an int result. The protected members are state
 * shared by the implementing class.
 */
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "relay/core/tqPlatformAbstractionLayer/Mutex.h"

namespace Kesp {
// These types appear here only as pointers and references, so declarations are enough. Code that
// uses the objects includes their headers itself.
class Invitation;
class RSAKey;
class X509Certificate;
class tqByteBuffer;
class tqDynaByteBuffer;
}  // namespace Kesp

namespace PemrixSimpleApi {

// The fixed underlying type and written-out numbers keep size and values stable when entries are
// added or reordered.
enum _UserCredState : int32_t {
    USERCRED_STATE_EMPTY = 0,
    USERCRED_STATE_CREATED = 1,
    USERCRED_STATE_LOCAL = 2,
    USERCRED_STATE_SIGNED_IN = 3,
};

// getLocale, getServerVersion, userCredVersion and deviceListVersion take this choice; the other
// getters do not offer it.
enum _UserCredAccessType : int32_t {
    USERCRED_ACCESS_SERVER = 0,
    USERCRED_ACCESS_CACHED = 1,
};

/// Result codes of the account operations.
enum UserCredResult : int {
    // Success is zero, so a result used as a condition reads true on failure. Compare with UC_OK
    // and do not test for values above zero, as UC_OTHER_ERROR is negative.
    UC_OK = 0,
    UC_NO_LINK = 1,
    UC_BAD_PARAMETER = 2,
    UC_EMAIL_USED = 3,
    UC_BAD_CONFIRMATION = 4,
    UC_NEED_PASSWORD = 5,
    UC_INVALID_EMAIL = 6,
    UC_USER_NOT_FOUND = 7,
    UC_WRONG_PASSWORD = 8,
    UC_VERSION_MISMATCH = 9,
    UC_INVALID_CREDENTIALS = 10,
    UC_CANNOT_DECIPHER = 11,
    UC_CANNOT_CIPHER = 12,
    UC_NOT_CONFIRMED = 13,
    UC_BLOCKED_DOMAIN = 22,
    UC_NO_PENDING_INVITE = 23,
    UC_NOT_ALLOWED = 24,
    UC_OTHER_ERROR = -1,
};

/// One device of the account's device list.
struct UserCredDeviceItem {
    UserCredDeviceItem() = default;
    UserCredDeviceItem(const std::string& id, const std::string& friendlyName, const std::string& commercialName)
        : deviceIdAsString(id), deviceFriendlyName(friendlyName), deviceCommercialName(commercialName) {}
    // Compares all three texts, so a renamed device differs from its old entry. To find a device
    // by identity, compare deviceIdAsString alone.
    bool operator==(const UserCredDeviceItem&) const = default;

    std::string deviceIdAsString;
    std::string deviceFriendlyName;
    std::string deviceCommercialName;
};

/// The signed-in identity.
class SCredentials {
public:
    virtual Kesp::X509Certificate* getCert() = 0;
    virtual Kesp::RSAKey* getPK() = 0;
    virtual const Kesp::X509Certificate* getCertConst() const = 0;
    virtual const Kesp::RSAKey* getPKConst() const = 0;
    virtual bool isSecure() const = 0;
    // Hands out both halves in one call, into objects the caller owns. getCert followed by getPK
    // would be two calls, with room for a change in between.
    virtual bool getCertPkeyCopy(Kesp::X509Certificate& certificate, Kesp::RSAKey& key) = 0;

protected:
    // Protected and not virtual, so deleting through an SCredentials pointer does not compile.
    // Such a pointer lends access and carries no ownership.
    ~SCredentials() = default;
};

/// An account of the cloud account service. Every server operation opens
/// its own link and runs on the caller's thread (a library thread).
class UserCredentialsData : public SCredentials {
public:
    // Virtual because the caller of instantiate() deletes the concrete object through this base
    // type.
    virtual ~UserCredentialsData() = default;
    /// A new facade; the caller owns it.
    static UserCredentialsData* instantiate();

    virtual int setUserCrendentialsData(const Kesp::tqByteBuffer& blob, const std::string& login) = 0;
    virtual int getUserCrendentialsData(Kesp::tqByteBuffer& blob) = 0;
    virtual int setUserCrendentialsDataWithExtUID(const Kesp::tqByteBuffer& blob, const std::string& login,
                                                  const std::string& externalId) = 0;
    virtual int getUserCrendentialsDataWithExtUID(const std::string& externalId, Kesp::tqByteBuffer& blob) = 0;
    virtual _UserCredState getState() = 0;
    virtual int readCredentials(const std::string& login, const std::string& password) = 0;
    virtual int verifyPassword(const std::string& password) = 0;
    virtual int createAccount(const std::string& login, const std::string& password, const std::string& hint,
                              const std::string& locales, bool secure) = 0;
    virtual int createAccountCombined(const std::string& login, const std::string& password, const std::string& hint,
                                      const std::string& locales, bool secure) = 0;
    // Takes no login or password and so depends on what the object already holds, whereas the
    // combined form receives all it needs in one call.
    virtual int confirmAccount(const std::string& code) = 0;
    virtual int confirmAccountCombined(const std::string& login, const std::string& password,
                                       const std::string& code) = 0;
    virtual int getLocale(std::string& locales, _UserCredAccessType access) = 0;
    // The four bounds share one type, so swapped arguments compile without complaint. The order is
    // user minimum and maximum, then device minimum and maximum.
    virtual int getServerVersion(uint32_t& version, uint32_t& userMin, uint32_t& userMax, uint32_t& deviceMin,
                                 uint32_t& deviceMax, _UserCredAccessType access) = 0;
    // Here locales comes before hint, while createAccount takes hint first. Both are strings, so
    // the compiler will not catch a mix-up.
    virtual int changePassword(const std::string& login, const std::string& oldPassword, const std::string& newPassword,
                               const std::string& locales, const std::string& hint) = 0;
    virtual int changePasswordOfCurrentUser(const std::string& oldPassword, const std::string& newPassword,
                                            const std::string& locales, const std::string& hint) = 0;
    virtual int getDeviceList(std::vector<UserCredDeviceItem>& list) = 0;
    virtual int setDeviceList(const std::vector<UserCredDeviceItem>& list) = 0;
    virtual int addDeviceToTheDeviceList(const UserCredDeviceItem& item, bool updateOnly) = 0;
    virtual int addDevicesToTheDeviceList(const std::vector<UserCredDeviceItem>& items, bool updateOnly) = 0;
    // This and the next three return nothing, so unlike fillBufferWithPrivateKey they cannot
    // report failure through a result.
    virtual void accessKey(Kesp::tqByteBuffer& out) = 0;
    virtual void cipherKey(Kesp::tqByteBuffer& out) = 0;
    virtual void cipheredPkey(Kesp::tqByteBuffer& out) = 0;
    virtual void certificateBuffer(Kesp::tqByteBuffer& out) = 0;
    virtual bool fillBufferWithPrivateKey(Kesp::tqByteBuffer& out) = 0;
    virtual int userCredVersion(uint32_t& version, _UserCredAccessType access) = 0;
    virtual int deviceListVersion(uint32_t& version, _UserCredAccessType access) = 0;

protected:
    // Several methods take a parameter of this name, which hides the member inside their bodies;
    // reach it there through this->login.
    std::string login;
    uint8_t secureMode = 0;  // 0 unknown, 1 default cipher key, 2 password's key
    Kesp::Mutex lock;
};

}  // namespace PemrixSimpleApi
