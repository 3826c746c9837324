#pragma once

#include <cstddef>
#include <cstdint>

// Checksums, digests, PBKDF2 and HMAC over libcrypto (and zlib for Adler-32).
namespace Kesp {

/// Adler-32 (RFC 1950); 1 for an empty input.
uint32_t adler32(const uint8_t* data, size_t length);
/// 40 lower-case hexadecimal digits of a 20-byte digest and a terminating zero (41 bytes).
void sha1ToHex(const uint8_t* digest, char* output);
/// The 20-byte SHA-1 digest; an output length below 20 gets that many zeros and length 0.
void SHA1(const uint8_t* data, size_t length, uint8_t* output, uint32_t* outputLength);
/// The 16-byte MD5 digest; an output length below 16 gets that many zeros and length 0.
void MD5(const uint8_t* data, size_t length, uint8_t* output, uint32_t* outputLength);
/// PBKDF2 with HMAC-SHA1 (RFC 8018).
bool pkcs5(const char* passPhrase, int passPhraseLength, const uint8_t* salt, int saltLength, int iterations,
           int keyLength, uint8_t* output);
/// HMAC-SHA1 (RFC 2104) into 20 bytes.
bool HmacSha1(const uint8_t* data, size_t dataLength, const uint8_t* key, size_t keyLength, uint8_t* output);

}  // namespace Kesp
