/*
 * Turns an invitation into a checked one by a fixed chain of steps: fetch the inviter's
 * certificate by name, decipher the device text, check the inviter's signature over it, then parse
 * the device identifier. fillInvite copies the names first because verifyInvite looks the
 * certificate up by inviterName. A step that fails outright empties the invitation and returns its
 * code, while an inviter who merely fails verification leaves the fields filled and is recorded in
 * inviterCheck.
 */
#include "relay/core/usercred/PemrixInvite.h"

#include <cstring>

#include "relay/core/crypto/RSAKey.h"
#include "relay/core/crypto/X509Certificate.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"
#include "relay/core/usercred/Invitation.h"
#include "relay/core/usercred/InviteSignature.h"
#include "relay/core/usercred/tqUserCredentialsAuthenticated.h"

using Kesp::Logger;

namespace PemrixSimpleApi {

namespace {
constexpr const char* kTag = "UserCredentialsClient";
constexpr const char* kFill = "UserCredentialsDataImpl::fillWithTopInviteFromServer : ";
// A device identifier text is longer than this.
constexpr size_t kShortestDeviceText = 7;
}  // namespace

void PemrixInvite::clear() {
    inviteId = kNoInvite;
    inviterName.clear();
    deviceFriendlyName.clear();
    inviteDevice.clear();
    // inviteId equals kNoInvite in a fresh object as well, so this flag is what tells a failed
    // check from an invitation not yet filled.
    cleared_ = true;
}

int PemrixInvite::fillInvite(const Kesp::X509Certificate& certificate, const Kesp::RSAKey& privateKey,
                             const std::string& login, const Kesp::Invitation* invitation,
                             Kesp::tqUserCredentialsAuthenticated* link) {
    // A null invitation returns before any member is touched, so code 1 does not by itself mean
    // that the object was cleared.
    if (invitation == nullptr) return 1;
    inviteId = invitation->getInviteID();
    inviterName = invitation->getInviterName();
    deviceFriendlyName = invitation->getDeviceFriendlyName();
    // Both getters return copies. These temporaries live until verifyInvite returns, so its
    // reference parameters stay valid throughout.
    return verifyInvite(certificate, privateKey, login, invitation->getInvite(), invitation->getInviterBlob(), link);
}

int PemrixInvite::verifyInvite(const Kesp::X509Certificate&, const Kesp::RSAKey& privateKey, const std::string& login,
                               const Kesp::tqByteBuffer& invite, const Kesp::tqByteBuffer& inviterData,
                               Kesp::tqUserCredentialsAuthenticated* link) {
    Kesp::tqDynaByteBuffer certificateBytes;
    // A missing link is treated like a server error with status 1.
    const uint32_t status = link != nullptr ? link->getCertFromEmail(inviterName, certificateBytes) : 1;
    if (status != 0) {
        Logger::Info(kTag, "%stry to get inviter certificate and error with Er=%d\n", kFill, static_cast<int>(status));
        clear();
        return 1;
    }
    Kesp::X509Certificate inviter;
    if (certificateBytes.size() <= 0 || !inviter.fromByteBuffer(certificateBytes)) {
        Logger::Info(kTag, "%sinviter certificate not correct", kFill);
        clear();
        return 5;
    }
    if (invite.size() <= 0 || !Kesp::tqUcDecryptInvite(invite, inviteDevice, privateKey)) {
        Logger::Info(kTag, "%scan't devipher invite.", kFill);
        clear();
        return 6;
    }
    // Seven characters or fewer are refused; eight go on to the signature check.
    if (inviteDevice.size() <= kShortestDeviceText) {
        Logger::Info(kTag, "%sdeviceID too short.", kFill);
        clear();
        return 7;
    }
    // The signature is tried first, and plain equality is a weaker fallback with its own grade.
    // Sizes are compared before memcmp so that it cannot read past the shorter buffer, and two
    // empty buffers cannot match because an empty invite was refused above.
    if (verifyInviter(inviteDevice, login, inviter, inviterData)) {
        inviterCheck = kInviterVerified;
    } else if (invite.size() == inviterData.size() &&
               std::memcmp(invite.getPointer(), inviterData.getPointer(), static_cast<size_t>(invite.size())) == 0) {
        Logger::Info(kTag, "UserCredentialsDataImpl::verifyInviter : inviter is verified !");
        inviterCheck = kInviterSameAsInvite;
    } else {
        Logger::Info(kTag, "UserCredentialsDataImpl::verifyInviter : inviter is not verified !");
        inviterCheck = kInviterNotVerified;
    }
    if (!deviceId.fromString(inviteDevice)) {
        Logger::Info(kTag, "%scan't create deviceID.", kFill);
        clear();
        return 7;
    }
    Logger::Info(kTag, "%sGot invite from %s\n", kFill, inviterName.c_str());
    // Code 5 also stands for an unreadable certificate, but that path clears the invitation. Here
    // the fields stay, so isCleared tells the two apart.
    if (inviterCheck == kInviterVerified) return 0;
    return inviterCheck == kInviterSameAsInvite ? 9 : 5;
}

bool PemrixInvite::verifyInviter(const std::string& deviceText, const std::string& login,
                                 const Kesp::X509Certificate& inviterCertificate, const Kesp::tqByteBuffer& signature) {
    Kesp::RSAKey key;
    // The key is requested only from a valid certificate; otherwise 1 stands in as the logged
    // failure code.
    const int failure = inviterCertificate.isValid() ? inviterCertificate.publicKey(key) : 1;
    if (failure != 0 || !key.isValid()) {
        Logger::Info(kTag, "UserCredentialsDataImpl::verifyInviter : can't get public key from certificate %d",
                     failure);
        return false;
    }
    if (signature.size() <= 0) return false;
    // The login is text A and the device text is text B, so the signed bytes are the device text
    // followed by the login. Swapping the arguments would reject genuine signatures.
    return Kesp::tqUCVerifyInviteSignature(login.c_str(), deviceText.c_str(), key, signature);
}

}  // namespace PemrixSimpleApi
