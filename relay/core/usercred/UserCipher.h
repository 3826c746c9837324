#pragma once

namespace Kesp {

class tqByteBuffer;
class tqDynaByteBuffer;
class RSAKey;

/// Length of the password-derived keys and of the default cipher key.
inline constexpr int kUserKeyLength = 16;
/// PBKDF2 rounds of both derivations.
inline constexpr int kUserKeyIterations = 4096;
/// Accepted password lengths in bytes.
inline constexpr int kMinPasswordLength = 2;
inline constexpr int kMaxPasswordLength = 64;

/// The access key: PBKDF2-HMAC-SHA1 of the password with the access-key salt.
bool tqUCGenerateAKey(const char* password, tqByteBuffer& key);
/// The cipher key: PBKDF2-HMAC-SHA1 of the password with the cipher-key salt.
bool tqUCGenerateCKey(const char* password, tqByteBuffer& key);

/// The user block: AES-256-CBC with PKCS#7 padding under a 16-byte key (the
/// default cipher key when none is given). An empty input is refused.
bool tqUcBlockCipher(const tqByteBuffer& plaintext, tqByteBuffer& out, const tqByteBuffer* key);
/// The inverse; false when the padding check fails (as a rule: another key).
bool tqUcBlockDecipher(const tqByteBuffer& block, tqByteBuffer& out, const tqByteBuffer* key);
/// A private key's block opened under `key` into `clear` and read into `into`.
/// A block deciphers under a wrong key about once in 256 tries (what comes out
/// happens to end in valid padding): the key counts only when what it gives
/// reads as a private key. `deciphered`, when given, tells that the padding held.
/// On false `clear` is wiped.
bool tqUcOpenPrivateKey(const tqByteBuffer& block, tqDynaByteBuffer& clear, const tqByteBuffer* key, RSAKey& into,
                        bool* deciphered = nullptr);

}  // namespace Kesp
