/*
 * Signs and verifies the pair of texts that ties an invitation to its inviter. Both functions
 * build the signed bytes with the same helper and use the same digest constant, and a signature
 * verifies only while the two sides agree on both.
 */
#include "relay/core/usercred/InviteSignature.h"

#include <string>

#include "relay/core/buffer/tqByteBuffer.h"
#include "relay/core/crypto/RSAKey.h"
#include "relay/core/crypto/RSASigner.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"

namespace Kesp {
namespace {

constexpr const char* kInviteSignatureTag = "InviteSignature";

// Text B comes first: A "bob" and B "D-42" give "D-42bob". A null text counts as an empty one.
// Changing the order would invalidate signatures made earlier.
std::string message(const char* textA, const char* textB) {
    std::string m(textB ? textB : "");
    m += textA ? textA : "";
    return m;
}

}  // namespace

bool tqUCCreateInviteSignature(const char* textA, const char* textB, const RSAKey& privateKey,
                               tqByteBuffer& signature) {
    const std::string m = message(textA, textB);
    // Goes in as the room available and comes back as the real length. With a 2048-bit RSA key the
    // buffer shrinks from 4096 to 256 bytes. The && chain makes sure that the buffer is sized
    // before its pointer is taken.
    int length = kInviteSignatureCapacity;
    RSASigner signer;
    const bool ok = signature.setSize(kInviteSignatureCapacity) &&
                    signer.sign(privateKey, kInviteSignatureDigest, reinterpret_cast<const uint8_t*>(m.data()),
                                static_cast<int>(m.size()), signature.getPointer(), &length) == RSASigner::kDone &&
                    signature.setSize(length);
    // Emptying the buffer keeps a caller who ignores the result from sending 4096 bytes that are
    // no signature.
    if (!ok) {
        (void)signature.setSize(0);
        Logger::Warning(kInviteSignatureTag, "Cannot create invite signature");
        return false;
    }
    return true;
}

bool tqUCVerifyInviteSignature(const char* textA, const char* textB, const RSAKey& publicKey,
                               const tqByteBuffer& signature) {
    const std::string m = message(textA, textB);
    RSASigner signer;
    // Anything but kValid counts as a failure, so the caller cannot tell a mismatch from an error
    // in the check itself.
    const bool ok = signature.getPointer() && signature.size() > 0 &&
                    signer.verifySignature(publicKey, kInviteSignatureDigest,
                                           reinterpret_cast<const uint8_t*>(m.data()), static_cast<int>(m.size()),
                                           signature.getPointer(), signature.size()) == RSASigner::kValid;
    if (!ok) Logger::Warning(kInviteSignatureTag, "Cannot verify invite signature");
    return ok;
}

}  // namespace Kesp
