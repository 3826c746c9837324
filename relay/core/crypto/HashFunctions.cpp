#include "relay/core/crypto/HashFunctions.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <zlib.h>

#include <cstring>

#include "relay/core/tqPlatformAbstractionLayer/Fatal.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"

namespace Kesp {
namespace {

void digest(const EVP_MD* md, uint32_t digestLength, const uint8_t* data, size_t length, uint8_t* output,
            uint32_t* outputLength) {
    KESP_ASSERT(output != nullptr && outputLength != nullptr);
    KESP_ASSERT(data != nullptr || length == 0);
    if (*outputLength < digestLength) {
        memset(output, 0, *outputLength);
        *outputLength = 0;
        return;
    }
    unsigned int produced = 0;
    static const uint8_t kEmpty = 0;
    if (EVP_Digest(data ? data : &kEmpty, length, output, &produced, md, nullptr) != 1 || produced != digestLength) {
        memset(output, 0, digestLength);
        *outputLength = 0;
        return;
    }
    *outputLength = digestLength;
}

}  // namespace

uint32_t adler32(const uint8_t* data, size_t length) {
    uLong sum = ::adler32(0L, Z_NULL, 0);
    while (length > 0) {
        const uInt chunk = length > (1u << 30) ? (1u << 30) : static_cast<uInt>(length);
        sum = ::adler32(sum, data, chunk);
        data += chunk;
        length -= chunk;
    }
    return static_cast<uint32_t>(sum);
}

void sha1ToHex(const uint8_t* digest, char* output) {
    KESP_ASSERT(digest != nullptr && output != nullptr);
    static const char kDigits[] = "0123456789abcdef";
    for (size_t i = 0; i < 20; ++i) {
        output[2 * i] = kDigits[digest[i] >> 4];
        output[2 * i + 1] = kDigits[digest[i] & 0x0F];
    }
    output[40] = '\0';
}

void SHA1(const uint8_t* data, size_t length, uint8_t* output, uint32_t* outputLength) {
    digest(EVP_sha1(), 20, data, length, output, outputLength);
}

void MD5(const uint8_t* data, size_t length, uint8_t* output, uint32_t* outputLength) {
    digest(EVP_md5(), 16, data, length, output, outputLength);
}

bool pkcs5(const char* passPhrase, int passPhraseLength, const uint8_t* salt, int saltLength, int iterations,
           int keyLength, uint8_t* output) {
    KESP_ASSERT(passPhrase != nullptr && salt != nullptr && output != nullptr);
    KESP_ASSERT(passPhraseLength > 0 && saltLength > 0 && iterations > 0 && keyLength > 0);
    return PKCS5_PBKDF2_HMAC_SHA1(passPhrase, passPhraseLength, salt, saltLength, iterations, keyLength, output) == 1;
}

bool HmacSha1(const uint8_t* data, size_t dataLength, const uint8_t* key, size_t keyLength, uint8_t* output) {
    KESP_ASSERT(data != nullptr && key != nullptr && output != nullptr);
    unsigned int produced = 0;
    if (!HMAC(EVP_sha1(), key, static_cast<int>(keyLength), data, dataLength, output, &produced)) return false;
    if (produced != 20) {
        // A short digest is no HMAC-SHA1: report it as the failure it is.
        Logger::Warning("CrytoToolBox", "Wrong digest size %d", static_cast<int>(produced));
        return false;
    }
    return true;
}

}  // namespace Kesp
