/*
 * Decodes invitations received as serialized items and deciphers their content. The list loader
 * passes its items one by one to loadInvitationFromBuffer, which unwraps the outer element and
 * then reads the five fields inside it. The content stays enciphered in the Invitation until
 * tqUcDecryptInvite is called with the private key.
 */
#include "relay/core/usercred/Invitation.h"

#include <openssl/crypto.h>

#include <cstdio>

#include "relay/core/crypto/RSACipher.h"
#include "relay/core/crypto/RSAKey.h"
#include "relay/core/serialize/tqDeserialize.h"

namespace Kesp {

bool loadInvitationFromBuffer(const tqByteBuffer& item, Invitation& invitation) {
    // A negative size must stop here, since the cast to an unsigned length below would turn it
    // into a huge one.
    if (!item.getPointer() || item.size() <= 0) return false;
    const uint8_t* invs = nullptr;
    uint32_t invsLength = 0;
    TQ_PARAM_DESC outer[] = {TQ_PARAM_DESC::pointer(tqTag("INVS"), &invs, &invsLength)};
    tqDeserialize itemReader(item.getPointer(), static_cast<uint32_t>(item.size()));
    if (!itemReader.multiRead(outer)) return false;

    // The fields are decoded into locals and handed to the setters after the whole read has
    // succeeded, so a half-read item cannot leave a mixed invitation behind.
    uint32_t id = 0;
    tqDynaByteBuffer invite;
    std::string inviter;
    std::string deviceName;
    tqDynaByteBuffer inviterBlob;
    TQ_PARAM_DESC fields[] = {
        TQ_PARAM_DESC::u32(tqTag("IVID"), &id),
        TQ_PARAM_DESC::byteBuffer(tqTag("BLOB"), &invite),
        TQ_PARAM_DESC::string(tqTag("EMAL"), &inviter),
        TQ_PARAM_DESC::string(tqTag("FRDN"), &deviceName),
        TQ_PARAM_DESC::byteBuffer(tqTag("BLLB"), &inviterBlob),
    };
    tqDeserialize fieldReader(invs, invsLength);
    if (!fieldReader.multiRead(fields)) return false;

    invitation.setInviteID(id);
    invitation.setInvite(invite);
    invitation.setInviterName(inviter);
    invitation.setDeviceFriendlyName(deviceName);
    invitation.setInviterBlob(inviterBlob);
    return true;
}

// Entries already in invitations are kept. With three items of which the second is bad, two are
// appended and the result is false.
bool loadInvitationListFromByfferList(const std::vector<tqDynaByteBuffer>& items,
                                      std::vector<Invitation>& invitations) {
    bool all = true;
    for (const tqDynaByteBuffer& item : items) {
        Invitation invitation;
        if (loadInvitationFromBuffer(item, invitation)) {
            invitations.push_back(invitation);
        } else {
            all = false;
        }
    }
    return all;
}

bool tqUcDecryptInvite(const tqByteBuffer& invite, std::string& text, const RSAKey& privateKey) {
    // Checked here so that nothing a server sends reaches the cipher's preconditions.
    if (!privateKey.isValid() || !privateKey.isPrivate() || !invite.getPointer() || invite.size() <= 0) {
        printf("Cannot decipher invite\n");
        return false;
    }
    RSACipher cipher;
    // The first call has no output buffer and serves to learn the room needed. Its result is
    // dropped because the second call decides success.
    int length = 0;
    (void)cipher.decrypt(privateKey, invite.getPointer(), invite.size(), nullptr, &length);
    tqDynaByteBuffer plain;
    if (!plain.setSize(length) || cipher.decrypt(privateKey, invite.getPointer(), invite.size(), plain.getPointer(),
                                                 &length) != RSACipher::kDone) {
        printf("Cannot decipher invite\n");
        return false;
    }
    // The second call updates length, so the text takes that many bytes and not the buffer's full
    // size.
    text.assign(reinterpret_cast<const char*>(plain.getPointer()), static_cast<size_t>(length));
    // Wipes the whole capacity, not just the used part. Unlike a plain memset before release,
    // OPENSSL_cleanse is not optimized away.
    OPENSSL_cleanse(plain.getPointer(), plain.capacity());
    return true;
}

}  // namespace Kesp
