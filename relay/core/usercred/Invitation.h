#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "relay/core/buffer/tqDynaByteBuffer.h"

namespace Kesp {

class RSAKey;

/// A pending invitation to a device, as the credentials server hands it out.
class Invitation {
public:
    Invitation() = default;
    virtual ~Invitation() = default;
    Invitation(const Invitation&) = default;
    Invitation& operator=(const Invitation&) = default;

    uint32_t getInviteID() const { return inviteID_; }
    void setInviteID(uint32_t id) { inviteID_ = id; }
    /// The content, RSA-OAEP enciphered under the invitee's public key.
    tqDynaByteBuffer getInvite() const { return invite_; }
    void setInvite(const tqDynaByteBuffer& invite) { invite_ = invite; }
    std::string getInviterName() const { return inviterName_; }
    void setInviterName(const std::string& name) { inviterName_ = name; }
    std::string getDeviceFriendlyName() const { return deviceFriendlyName_; }
    void setDeviceFriendlyName(const std::string& name) { deviceFriendlyName_ = name; }
    tqDynaByteBuffer getInviterBlob() const { return inviterBlob_; }
    void setInviterBlob(const tqDynaByteBuffer& blob) { inviterBlob_ = blob; }

private:
    uint32_t inviteID_ = 0;
    tqDynaByteBuffer invite_;
    std::string inviterName_;
    std::string deviceFriendlyName_;
    tqDynaByteBuffer inviterBlob_;
};

/// Decodes one list item: exactly one "INVS" whose value holds exactly "IVID"
/// (4 bytes), "BLOB", "EMAL", "FRDN" and "BLLB". The invitation is unchanged on false.
bool loadInvitationFromBuffer(const tqByteBuffer& item, Invitation& invitation);
/// Appends every item that decodes; false when any item did not.
bool loadInvitationListFromByfferList(const std::vector<tqDynaByteBuffer>& items, std::vector<Invitation>& invitations);
/// Deciphers an invitation's content with the invitee's private key; `text` is unchanged on false.
bool tqUcDecryptInvite(const tqByteBuffer& invite, std::string& text, const RSAKey& privateKey);

}  // namespace Kesp
