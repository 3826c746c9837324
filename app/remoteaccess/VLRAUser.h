#pragma once

#include "platform/foundation/Coding.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "relay/core/buffer/tqDynaByteBuffer.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace Kesp {
class RSAKey;
class X509Certificate;
class tqUserCredentialsAuthenticated;
}  // namespace Kesp

/// The signed-in remote-access user: name, certificate and private key, the
/// two cipher keys of the sign-in, and its authenticated link to the
/// credentials server. Archived, it writes only name and certificate; the
/// secrets go to the keychain, bound to the user name.
class VLRAUser : public pf::Object, public pf::Coding {
public:
    static constexpr const char* kArchiveClassName = "VLRAUser";
    static constexpr const char* kKeychainService = "com.halvorn.pelloran.remoteAccessUser";
    // Record and keychain item names.
    static constexpr const char* kUserNameKey = "userName";
    static constexpr const char* kCertificateKey = "certificate";
    static constexpr const char* kPrivateKeyItem = "privateKey";
    static constexpr const char* kCipherKeySecuredItem = "bufferCipherKeySecured";
    static constexpr const char* kCipherKeyNotSecuredItem = "bufferCipherKeyNotSecured";

    /// `initWithUsername:andPassword:`.
    static std::shared_ptr<VLRAUser> create(const std::optional<std::string>& userName,
                                            const std::optional<std::string>& password);
    ~VLRAUser() override;

    const std::optional<std::string>& userIdentifier() const { return userIdentifier_; }
    const std::optional<std::string>& password() const { return password_; }
    Kesp::RSAKey& privateKey() { return *privateKey_; }
    Kesp::X509Certificate& userCertificate() { return *userCertificate_; }
    /// Copies in and out.
    Kesp::tqDynaByteBuffer bufferCipherKeyNotSecured() const;
    void setBufferCipherKeyNotSecured(const Kesp::tqByteBuffer& key);
    Kesp::tqDynaByteBuffer bufferCipherKeySecured() const;
    void setBufferCipherKeySecured(const Kesp::tqByteBuffer& key);

    /// True when the certificate serializes and the private key is valid.
    bool validateEverything();
    /// Opens the authenticated link when there is none; true when one is open.
    bool link();
    void breakLink();
    bool hasLink();
    /// Runs `use` with the link while no breakLink can free it; false without a link.
    bool withLink(const std::function<void(Kesp::tqUserCredentialsAuthenticated&)>& use);

    // Archiving: the record, and the secrets in the keychain.
    std::string classNameForArchiver() const override { return kArchiveClassName; }
    void encodeWithCoder(pf::Dictionary& coder) const override;
    /// `initWithCoder:`; none for a record without name or with an unreadable certificate.
    static std::shared_ptr<VLRAUser> decode(const pf::Dictionary& coder, pf::ErrorPtr* error);
    /// Makes the class decodable (once per process).
    static void registerForArchiving();

private:
    VLRAUser();
    bool certificateSerializes(const char* failureLine);

    std::optional<std::string> userIdentifier_;
    std::optional<std::string> password_;
    std::unique_ptr<Kesp::RSAKey> privateKey_;
    std::unique_ptr<Kesp::X509Certificate> userCertificate_;
    mutable std::mutex mutex_;  // the key buffers and the link
    Kesp::tqDynaByteBuffer cipherKeyNotSecured_;
    Kesp::tqDynaByteBuffer cipherKeySecured_;
    std::recursive_mutex linkMutex_;  // held while the link is used or changed
    Kesp::tqUserCredentialsAuthenticated* authenticatedLink_ = nullptr;
};
