/*
 * Makes an RSA key pair and splits it into two separate keys. The pair from generate is duplicated
 * for the private side, while the public side is encoded and decoded again. The outputs are
 * assigned only once both halves exist, so a failure returns 1 and leaves the caller's keys
 * unchanged.
 */
#include "relay/core/crypto/RSAKeyGenerator.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include "relay/core/crypto/OpenSSLErrors.h"
#include "relay/core/crypto/RSAKey.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"

namespace Kesp {
namespace {

constexpr const char* kRSAKeyGeneratorTag = "RSAKeyGenerator";

EVP_PKEY* generate(int bits) {
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr);
    EVP_PKEY* key = nullptr;
    BIGNUM* exponent = BN_new();
    // The steps depend on their order: keygen init must precede the size and exponent settings,
    // and those must precede generation. The exponent is copied into the context, so it is freed
    // here on success as well.
    const bool ok = ctx && exponent && BN_set_word(exponent, 65537) == 1 && EVP_PKEY_keygen_init(ctx) == 1 &&
                    EVP_PKEY_CTX_set_rsa_keygen_bits(ctx, bits) == 1 &&
                    EVP_PKEY_CTX_set1_rsa_keygen_pubexp(ctx, exponent) == 1 && EVP_PKEY_generate(ctx, &key) == 1;
    BN_free(exponent);
    EVP_PKEY_CTX_free(ctx);
    if (!ok) {
        EVP_PKEY_free(key);
        return nullptr;
    }
    return key;
}

}  // namespace

int RSAKeyGenerator::generateKeys(int bits, IKey& publicKey, IKey& privateKey) {
    auto* publicOut = dynamic_cast<RSAKey*>(&publicKey);
    auto* privateOut = dynamic_cast<RSAKey*>(&privateKey);
    // Outputs of another key type and a bit count of zero or less skip generation and end in the
    // same error path.
    EVP_PKEY* pair = (publicOut && privateOut && bits > 0) ? generate(bits) : nullptr;
    if (!pair) {
        Logger::Critical(kRSAKeyGeneratorTag, "RSAKeyGenerator::generateKeys - Couldn't generate key pair (%ul)",
                         static_cast<unsigned>(takeOpenSSLError()));
        return 1;
    }
    EVP_PKEY* privateCopy = EVP_PKEY_dup(pair);
    if (!privateCopy) {
        Logger::Critical(kRSAKeyGeneratorTag, "RSAKeyGenerator::generateKeys - Couldn't copy the private key (%ul)",
                         static_cast<unsigned>(takeOpenSSLError()));
        EVP_PKEY_free(pair);
        return 1;
    }
    // The public half travels through its DER form so that it holds nothing private.
    unsigned char* der = nullptr;
    const int length = i2d_PUBKEY(pair, &der);
    // d2i_PUBKEY moves the pointer it reads through, so a second one is used and der still marks
    // the start of the block to free.
    const unsigned char* cursor = der;
    EVP_PKEY* publicCopy = length > 0 ? d2i_PUBKEY(nullptr, &cursor, length) : nullptr;
    OPENSSL_free(der);
    EVP_PKEY_free(pair);
    if (!publicCopy) {
        Logger::Critical(kRSAKeyGeneratorTag, "RSAKeyGenerator::generateKeys - Couldn't copy the public key (%ul)",
                         static_cast<unsigned>(takeOpenSSLError()));
        EVP_PKEY_free(privateCopy);
        return 1;
    }
    // Each output takes over its reference, so neither copy is freed here.
    publicOut->setRSAStruct(publicCopy);
    privateOut->setRSAStruct(privateCopy);
    return 0;
}

}  // namespace Kesp
