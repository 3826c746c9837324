#pragma once

#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Operation.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace Kesp {
class tqByteBuffer;
}
class VLRAUser;

/// Signs a user in with name and password: the access key from the password,
/// the user's certificate and enciphered private key from the credentials
/// server, the key deciphered with the default or the password's cipher key.
class VLRAAuthentication : public pf::Object, public std::enable_shared_from_this<VLRAAuthentication> {
public:
    using Completion = std::function<void(bool success, std::shared_ptr<pf::Error> error)>;

    // Error domains of the sign-in (code 0 unless said).
    static constexpr const char* kNoNameDomain = "Bad parameters, cannot login with name = nil";
    static constexpr const char* kNoPasswordDomain = "Bad parameters, cannot login with password = nil";
    static constexpr const char* kNoServerDomain = "Could not connect to server";
    /// Code: the credentials server's result.
    static constexpr const char* kServerFailureDomain = "Failed with error:";
    /// Neither the default nor the password's key opens the private key.
    static constexpr const char* kBadKeyDomain = "Could not decipher private key";

    static std::shared_ptr<VLRAAuthentication> create();

    /// None without a user.
    std::shared_ptr<pf::Operation> createLoginOperationWithRAUser(const std::shared_ptr<VLRAUser>& user,
                                                                  Completion completion);
    std::shared_ptr<pf::Operation> createLoginOperationWithPersistedRAUser(const std::shared_ptr<VLRAUser>& user,
                                                                           Completion completion);
    /// The sign-in, on the calling (queue) thread; the completion is called once.
    void logInWithCompletion(Completion completion);
    void logout();

    bool loadPrivateKeyFromCipheredBuffer(const Kesp::tqByteBuffer& ciphered, const Kesp::tqByteBuffer& key);
    bool loadCertificateFromBuffer(const Kesp::tqByteBuffer& certificate);

    std::shared_ptr<VLRAUser> user() const;
    bool secureMode() const { return secureMode_.load(); }
    bool isPersistedUser() const { return isPersistedUser_.load(); }

private:
    VLRAAuthentication() = default;
    void signInPersisted(const std::shared_ptr<VLRAUser>& user, const Completion& completion);

    mutable std::mutex mutex_;
    std::shared_ptr<VLRAUser> user_;
    std::atomic<bool> secureMode_{false};
    std::atomic<bool> isPersistedUser_{false};
};
