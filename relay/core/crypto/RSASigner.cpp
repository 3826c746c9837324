/*
 * Signs data and checks signatures with an RSA key through libcrypto's digest-sign interface. Both
 * methods first pass the key through usableKey, map the digest code with digestFor, then run init,
 * update and final on a fresh context that is freed at the end. The first step to fail sets the
 * outcome, and its error is logged while the thread's error queue is emptied. Signing and
 * verifying must be given the same digest code to agree.
 */
#include "relay/core/crypto/RSASigner.h"
#include "relay/core/crypto/OpenSSLErrors.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include "relay/core/crypto/RSAKey.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"

namespace Kesp {
namespace {

constexpr const char* kRSASignerTag = "CryptoToolbox-OpenSSL";

// A code other than the MD5 and SHA-256 ones selects SHA-1, so an unknown code is not reported as
// an error.
const EVP_MD* digestFor(int code) {
    switch (code) {
        case kDigestMD5:
            return EVP_md5();
        case kDigestSHA256:
            return EVP_sha256();
        default:
            return EVP_sha1();
    }
}

// Accepts only a valid RSAKey. The pointer returned is the caller's own object, so it must not be
// freed or outlive that key.
const RSAKey* usableKey(const IKey& key, const char* operation) {
    const auto* rsa = dynamic_cast<const RSAKey*>(&key);
    if (!rsa || !rsa->isValid()) {
        Logger::Critical(kRSASignerTag, "%s - couldn't set RSA key (%ul)", operation, 0u);
        return nullptr;
    }
    return rsa;
}

}  // namespace

int RSASigner::sign(const IKey& key, int digest, const uint8_t* data, int length, uint8_t* signature,
                    int* signatureLength) {
    const RSAKey* rsa = usableKey(key, "SignData");
    if (!rsa) return kKeyFailed;
    const int size = rsa->modulusSize();
    // A missing pointer, a short buffer or a negative length all end as a size query. With a
    // 2048-bit key the size is 256, so a buffer of 255 bytes gets 256 back and no signature. Null
    // data counts here even when its length is 0.
    if (!data || !signature || !signatureLength || *signatureLength < size || length < 0) {
        if (signatureLength) *signatureLength = size;
        return kSizeQuery;
    }
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    if (!ctx) {
        Logger::Critical(kRSASignerTag, "SignData - couldn't allocate private key structure (%ul)",
                         static_cast<unsigned>(takeOpenSSLError()));
        return kKeyFailed;
    }
    int status = kDone;
    // Goes in as the room available and comes out as the bytes written; the caller's length
    // changes only on success.
    size_t produced = static_cast<size_t>(*signatureLength);
    if (EVP_DigestSignInit(ctx, nullptr, digestFor(digest), nullptr, rsa->RSAStruct()) != 1) {
        Logger::Critical(kRSASignerTag, "SignData - couldn't init the signing process (%ul)",
                         static_cast<unsigned>(takeOpenSSLError()));
        status = kFailed;
    } else if (EVP_DigestSignUpdate(ctx, data, length) != 1) {
        Logger::Critical(kRSASignerTag, "SignData - couldn't update data to be signed (%ul)",
                         static_cast<unsigned>(takeOpenSSLError()));
        status = kFailed;
    } else if (EVP_DigestSignFinal(ctx, signature, &produced) != 1) {
        Logger::Critical(kRSASignerTag, "SignData - couldn't finalize signature (%ul)",
                         static_cast<unsigned>(takeOpenSSLError()));
        status = kFailed;
    } else {
        *signatureLength = static_cast<int>(produced);
    }
    EVP_MD_CTX_free(ctx);
    return status;
}

int RSASigner::verifySignature(const IKey& key, int digest, const uint8_t* data, int length, const uint8_t* signature,
                               int signatureLength) {
    const RSAKey* rsa = usableKey(key, "VerifySignature");
    if (!rsa) return kKeyFailed;
    // An absent or empty signature is simply not a valid one.
    if (!signature || signatureLength <= 0) return kInvalid;
    // This test follows the signature test, so an absent signature gives kInvalid even when the
    // data is missing too.
    if (!data && length != 0) return kFailed;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    if (!ctx) {
        Logger::Critical(kRSASignerTag, "VerifySignature - couldn't allocate private key structure (%ul)",
                         static_cast<unsigned>(takeOpenSSLError()));
        return kKeyFailed;
    }
    static const uint8_t kEmpty = 0;
    // Starting from kFailed lets the error branches below just log; only a finished check changes
    // it.
    int status = kFailed;
    if (EVP_DigestVerifyInit(ctx, nullptr, digestFor(digest), nullptr, rsa->RSAStruct()) != 1) {
        Logger::Critical(kRSASignerTag, "VerifySignature - couldn't init the verification process (%ul)",
                         static_cast<unsigned>(takeOpenSSLError()));
    } else if (EVP_DigestVerifyUpdate(ctx, data ? data : &kEmpty, length) != 1) {
        Logger::Critical(kRSASignerTag, "VerifySignature - couldn't update data to be verified (%ul)",
                         static_cast<unsigned>(takeOpenSSLError()));
    } else {
        // The final call has three outcomes: 1 for a match, 0 for a mismatch, and a negative value
        // for an error, which must not be taken for either.
        const int r = EVP_DigestVerifyFinal(ctx, signature, static_cast<size_t>(signatureLength));
        if (r == 1) {
            status = kValid;
        } else if (r == 0) {
            // A mismatch can leave entries on the error queue, which would otherwise be blamed on
            // a later call.
            takeOpenSSLError();
            status = kInvalid;
        } else {
            Logger::Critical(kRSASignerTag, "VerifySignature - there was an error verifying the signature (%ul)",
                             static_cast<unsigned>(takeOpenSSLError()));
        }
    }
    EVP_MD_CTX_free(ctx);
    return status;
}

}  // namespace Kesp
