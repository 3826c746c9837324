#pragma once

#include "relay/core/crypto/ISigner.h"

namespace Kesp {

class RSAKey;
class tqByteBuffer;

/// Digest of the invite signature. The storage devices verify it, and the
/// certificate sign-in of the device RPC signs server-chosen tokens with the
/// same key over SHA-1: a different digest keeps one from standing in for the other.
inline constexpr int kInviteSignatureDigest = kDigestSHA256;
/// Room given to a signature before its real length is known.
inline constexpr int kInviteSignatureCapacity = 4096;

/// Signs text B followed directly by text A (RSASSA-PKCS1-v1_5, SHA-256).
bool tqUCCreateInviteSignature(const char* textA, const char* textB, const RSAKey& privateKey, tqByteBuffer& signature);
/// True only when the signature over text B followed by text A verifies.
bool tqUCVerifyInviteSignature(const char* textA, const char* textB, const RSAKey& publicKey,
                               const tqByteBuffer& signature);

}  // namespace Kesp
