#include "app/remoteaccess/VLRAAuthentication.h"

#include "app/foundation/VLConstants.h"
#include "app/remoteaccess/VLRAThreadRegistration.h"
#include "app/remoteaccess/VLRAUser.h"
#include "platform/foundation/BlockOperation.h"
#include "relay/core/buffer/tqDynaByteBuffer.h"
#include "relay/core/config/OEMConfiguration.h"
#include "relay/core/crypto/RSAKey.h"
#include "relay/core/crypto/X509Certificate.h"
#include "relay/core/usercred/UserCipher.h"
#include "relay/core/usercred/tqUCLink.h"
#include "relay/core/usercred/tqUserCredentialsAnonymous.h"

#include <algorithm>

namespace {

constexpr int kBufferCapacity = 256;
constexpr int kCipherKeyLength = 16;

std::shared_ptr<pf::Error> error(const char* domain, long code = 0) {
    return pf::Error::create(domain, code);
}

Kesp::tqDynaByteBuffer buffer() {
    Kesp::tqDynaByteBuffer b;
    b.setCapacity(kBufferCapacity);
    return b;
}

}  // namespace

std::shared_ptr<VLRAAuthentication> VLRAAuthentication::create() {
    return std::shared_ptr<VLRAAuthentication>(new VLRAAuthentication());
}

std::shared_ptr<VLRAUser> VLRAAuthentication::user() const {
    std::lock_guard<std::mutex> l(mutex_);
    return user_;
}

std::shared_ptr<pf::Operation> VLRAAuthentication::createLoginOperationWithRAUser(const std::shared_ptr<VLRAUser>& user,
                                                                                  Completion completion) {
    if (!user) return nullptr;
    {
        std::lock_guard<std::mutex> l(mutex_);
        user_ = user;
    }
    std::weak_ptr<VLRAAuthentication> weak = shared_from_this();
    return pf::BlockOperation::blockOperationWithBlock([weak, completion = std::move(completion)] {
        if (auto self = weak.lock()) self->logInWithCompletion(completion);
    });
}

std::shared_ptr<pf::Operation> VLRAAuthentication::createLoginOperationWithPersistedRAUser(
    const std::shared_ptr<VLRAUser>& user, Completion completion) {
    isPersistedUser_ = true;
    return createLoginOperationWithRAUser(user, std::move(completion));
}

void VLRAAuthentication::logout() {
    std::lock_guard<std::mutex> l(mutex_);
    user_.reset();
}

void VLRAAuthentication::signInPersisted(const std::shared_ptr<VLRAUser>& user, const Completion& completion) {
    // A restored record has no password, but its certificate and key came
    // back from the record and the keychain: those are the sign-in.
    if (user->validateEverything()) {
        completion(true, nullptr);
    } else {
        completion(false, error(kNoPasswordDomain));
    }
}

void VLRAAuthentication::logInWithCompletion(Completion completion) {
    if (!completion) completion = [](bool, std::shared_ptr<pf::Error>) {};
    const std::shared_ptr<VLRAUser> user = this->user();
    if (!user || !user->userIdentifier() || user->userIdentifier()->empty()) {
        completion(false, error(kNoNameDomain));
        return;
    }
    if (isPersistedUser_ && !user->password()) {
        signInPersisted(user, completion);
        return;
    }
    if (!user->password() || user->password()->empty()) {
        completion(false, error(kNoPasswordDomain));
        return;
    }
    VLRAThreadRegistration registration;
    std::unique_ptr<Kesp::tqUserCredentialsAnonymous> link(
        Kesp::createTqUCAnonymous(kVLRemoteAccessTimeoutInterval, nullptr, 0, nullptr, nullptr));
    if (!link) {
        registration.release();
        completion(false, error(kNoServerDomain));
        return;
    }
    Kesp::tqDynaByteBuffer accessKey = buffer();
    Kesp::tqUCGenerateAKey(user->password()->c_str(), accessKey);
    uint32_t version = 0;
    Kesp::tqDynaByteBuffer certificate = buffer(), cipheredKey = buffer();
    const uint32_t r = link->readCredentials(*user->userIdentifier(), accessKey, version, certificate, cipheredKey);
    if (r != 0) {
        link.reset();
        registration.release();
        completion(false, error(kServerFailureDomain, static_cast<long>(r)));
        return;
    }
    const Kesp::tqByteBuffer& defaultKey = Kesp::OEMConfiguration::getDefaultCKey();
    const Kesp::tqDynaByteBuffer notSecured(defaultKey.getPointer(), std::min(defaultKey.size(), kCipherKeyLength));
    user->setBufferCipherKeyNotSecured(notSecured);
    bool loaded = loadPrivateKeyFromCipheredBuffer(cipheredKey, notSecured);
    secureMode_ = false;
    if (!loaded) {
        Kesp::tqDynaByteBuffer secured = buffer();
        Kesp::tqUCGenerateCKey(user->password()->c_str(), secured);
        user->setBufferCipherKeySecured(secured);
        loaded = loadPrivateKeyFromCipheredBuffer(cipheredKey, secured);
        secureMode_ = loaded;
    }
    if (loaded) loaded = loadCertificateFromBuffer(certificate);
    link.reset();
    registration.release();
    // A user whose key nobody can open has no identity: that is no sign-in.
    if (!loaded) {
        completion(false, error(kBadKeyDomain));
        return;
    }
    completion(true, nullptr);
}

bool VLRAAuthentication::loadPrivateKeyFromCipheredBuffer(const Kesp::tqByteBuffer& ciphered,
                                                          const Kesp::tqByteBuffer& key) {
    Kesp::tqDynaByteBuffer clear = buffer();
    const std::shared_ptr<VLRAUser> user = this->user();
    if (!Kesp::tqUcBlockDecipher(ciphered, clear, &key) || clear.size() == 0 || !user) return false;
    return user->privateKey().fromByteBuffer(clear, true);
}

bool VLRAAuthentication::loadCertificateFromBuffer(const Kesp::tqByteBuffer& certificate) {
    const std::shared_ptr<VLRAUser> user = this->user();
    return user && user->userCertificate().fromByteBuffer(certificate);
}
