#pragma once

#include <cstdint>
#include <string>

#include "relay/core/buffer/tqDynaByteBuffer.h"
#include "relay/core/ids/DeviceID.h"

namespace Kesp {
class Invitation;
class RSAKey;
class X509Certificate;
class tqByteBuffer;
class tqUserCredentialsAuthenticated;
}  // namespace Kesp

namespace PemrixSimpleApi {

/// One invitation to a storage device, as the facade hands it out.
class PemrixInvite {
public:
    /// The inviter's signature verified; no signature but the inviter data
    /// equal the invitation; not verified.
    static constexpr uint32_t kInviterVerified = 0;
    static constexpr uint32_t kInviterSameAsInvite = 1;
    static constexpr uint32_t kInviterNotVerified = 2;
    static constexpr uint32_t kNoInvite = 0xFFFFFFFF;

    /// From the server's invitation: copies its number and names, then verifyInvite.
    int fillInvite(const Kesp::X509Certificate& certificate, const Kesp::RSAKey& privateKey, const std::string& login,
                   const Kesp::Invitation* invitation, Kesp::tqUserCredentialsAuthenticated* link);
    /// Fetches the inviter's certificate, deciphers the invitation and checks the inviter.
    int verifyInvite(const Kesp::X509Certificate& certificate, const Kesp::RSAKey& privateKey, const std::string& login,
                     const Kesp::tqByteBuffer& invite, const Kesp::tqByteBuffer& inviterData,
                     Kesp::tqUserCredentialsAuthenticated* link);
    /// True when the inviter signed the login with the device text.
    bool verifyInviter(const std::string& deviceText, const std::string& login,
                       const Kesp::X509Certificate& inviterCertificate, const Kesp::tqByteBuffer& signature);
    /// True after a failed check emptied the invitation.
    bool isCleared() const { return cleared_; }

    std::string userIdText;
    std::string inviteDevice;
    uint32_t inviteId = kNoInvite;
    std::string inviterName;
    std::string deviceFriendlyName;
    Kesp::DeviceID deviceId;
    Kesp::tqDynaByteBuffer anonAccessKey;
    // Not verified until fillInvite says otherwise: an invitation never
    // checked cannot be accepted.
    uint32_t inviterCheck = kInviterNotVerified;

private:
    void clear();
    bool cleared_ = false;
};

}  // namespace PemrixSimpleApi
