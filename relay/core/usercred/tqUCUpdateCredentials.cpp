#include "relay/core/usercred/tqUCUpdateCredentials.h"

#include <memory>
#include <vector>

#include "relay/core/buffer/tqDynaByteBuffer.h"
#include "relay/core/crypto/RSAKey.h"
#include "relay/core/crypto/X509Certificate.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"
#include "relay/core/usercred/DeviceList.h"
#include "relay/core/usercred/UserCipher.h"
#include "relay/core/usercred/tqUCLink.h"
#include "relay/core/usercred/tqUserCredentialsAnonymous.h"
#include "relay/core/usercred/tqUserCredentialsAuthenticated.h"

namespace Kesp {
namespace {

constexpr const char* kUCUpdateCredentialsTag = "UCutils";

uint32_t fail(const char* text, uint32_t result) {
    Logger::Warning(kUCUpdateCredentialsTag, "%s", text);
    return result;
}

tqDynaByteBuffer updateSecretBuffer() {
    tqDynaByteBuffer b;
    b.setSecret(true);
    return b;
}

}  // namespace

uint32_t tqUCUpdateCredentials(uint32_t timeoutMs, const std::string& email, const std::string& oldPassword,
                               const std::string& newPassword, const std::string* locales, const std::string& hint) {
    // Passwords no key can come from need no connection.
    for (const std::string* p : {&oldPassword, &newPassword}) {
        if (p->size() < static_cast<size_t>(kMinPasswordLength) ||
            p->size() > static_cast<size_t>(kMaxPasswordLength)) {
            return fail(p == &oldPassword ? "Failed to generate AccessKey" : "Failed to generate new AccessKey",
                        kUCUpdateOwnFailure);
        }
    }
    std::unique_ptr<tqUserCredentialsAnonymous> anonymous(createTqUCAnonymous(timeoutMs, nullptr, 0, nullptr, nullptr));
    if (!anonymous) return fail("Failed to instantiate the Anonymous link", kUCUpdateOwnFailure);

    tqDynaByteBuffer oldAKey = updateSecretBuffer(), newAKey = updateSecretBuffer();
    if (!tqUCGenerateAKey(oldPassword.c_str(), oldAKey))
        return fail("Failed to generate AccessKey", kUCUpdateOwnFailure);
    if (!tqUCGenerateAKey(newPassword.c_str(), newAKey)) {
        return fail("Failed to generate new AccessKey", kUCUpdateOwnFailure);
    }

    // A run that stopped after the credentials were updated finds them under the new key.
    uint32_t version = 0;
    tqDynaByteBuffer certBytes, cipheredPk;
    uint32_t result = anonymous->readCredentials(email, oldAKey, version, certBytes, cipheredPk);
    if (result != 0) result = anonymous->readCredentials(email, newAKey, version, certBytes, cipheredPk);
    if (result != 0) return fail("Failed to read credentials", result);

    tqDynaByteBuffer oldCKey = updateSecretBuffer(), newCKey = updateSecretBuffer();
    if (!tqUCGenerateCKey(oldPassword.c_str(), oldCKey))
        return fail("Failed to generate CipherKey", kUCUpdateOwnFailure);
    if (!tqUCGenerateCKey(newPassword.c_str(), newCKey)) {
        return fail("Failed to generate new CipherKey", kUCUpdateOwnFailure);
    }

    // Each key only when what it opens reads as a private key (tqUcOpenPrivateKey).
    tqDynaByteBuffer clearPk = updateSecretBuffer();
    RSAKey key;
    bool deciphered = false;
    auto opensWith = [&](const tqByteBuffer* withKey) {
        bool padded = false;
        const bool opened = tqUcOpenPrivateKey(cipheredPk, clearPk, withKey, key, &padded);
        deciphered = deciphered || padded;
        return opened;
    };
    const tqByteBuffer* target = nullptr;  // null: the default key
    if (opensWith(nullptr)) {
        target = nullptr;
    } else if (opensWith(&oldCKey) || opensWith(&newCKey)) {
        target = &newCKey;
    } else if (!deciphered) {
        return fail("Failed to decipher private Key", kUCUpdateOwnFailure);
    } else {
        // Our own failure, not a link time-out.
        return fail("Failed to read the private key", kUCUpdateOwnFailure);
    }

    X509Certificate certificate;
    if (!certificate.fromByteBuffer(certBytes)) return fail("Failed to read the certificate", kUCUpdateOwnFailure);

    tqUserCredentialsAuthenticated* rawLink = nullptr;
    if (createTqUCAuthenticated(rawLink, 0, &certificate, &key, nullptr, 0) != 0 || rawLink == nullptr) {
        delete rawLink;
        return fail("Failed to instantiate the Authenticated link", kUCUpdateOwnFailure);
    }
    std::unique_ptr<tqUserCredentialsAuthenticated> link(rawLink);

    std::string userLocales;
    if (locales != nullptr) {
        userLocales = *locales;
    } else if ((result = link->getUserLocales(email, userLocales)) != 0) {
        return fail("Failed to get locales for user", result);
    }

    uint32_t listVersion = 0;
    tqDynaByteBuffer listBlob;
    if ((result = link->getDeviceList(listVersion, listBlob)) != 0) return fail("Failed to get device list", result);
    std::vector<tqDeviceItem> devices;
    if (!DeviceList::loadFromBinary(devices, listBlob, nullptr) &&
        !DeviceList::loadFromBinary(devices, listBlob, &oldCKey) &&
        !DeviceList::loadFromBinary(devices, listBlob, &newCKey)) {
        return fail("Failed to load device list", kUCUpdateOwnFailure);
    }

    // The list goes straight under the key it ends up with: never a copy
    // under the default key, which every client carries. A rerun still
    // finds it (the list is tried under all three keys).
    tqDynaByteBuffer newList;
    if (!DeviceList::saveToBinary(devices, newList, target)) {
        return fail("Failed to store device list unciphered", kUCUpdateOwnFailure);
    }
    if ((result = link->setDeviceList(listVersion, newList)) != 0) {
        return fail("Failed to save device list unciphered", result);
    }

    tqDynaByteBuffer newCipheredPk;
    if (!tqUcBlockCipher(clearPk, newCipheredPk, target)) {
        return fail("Failed to cipher private key with new CipherKey", kUCUpdateOwnFailure);
    }
    clearPk.wipe();
    if ((result = link->updateCredentials(version, newAKey, newCipheredPk, userLocales, hint)) != 0) {
        return fail("Failed to update credentials", result);
    }

    if (target != nullptr) {
        if (!DeviceList::saveToBinary(devices, newList, target)) {
            return fail("Failed to store device list ciphered", kUCUpdateOwnFailure);
        }
        if ((result = link->setDeviceList(listVersion + 1, newList)) != 0) {
            return fail("Failed to save device list ciphered with new Key", result);
        }
    }
    return 0;
}

}  // namespace Kesp
