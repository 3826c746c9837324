#include "relay/core/crypto/RSASigner.h"

#include <openssl/err.h>
#include <openssl/evp.h>

#include "relay/core/crypto/RSAKey.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"

namespace Kesp {
namespace {

constexpr const char* kTag = "CryptoToolbox-OpenSSL";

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

unsigned long takeError() {
    const unsigned long e = ERR_get_error();
    ERR_clear_error();
    return e;
}

const RSAKey* usableKey(const IKey& key, const char* operation) {
    const auto* rsa = dynamic_cast<const RSAKey*>(&key);
    if (!rsa || !rsa->isValid()) {
        Logger::Critical(kTag, "%s - couldn't set RSA key (%ul)", operation, 0u);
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
    if (!data || !signature || !signatureLength || *signatureLength < size || length < 0) {
        if (signatureLength) *signatureLength = size;
        return kSizeQuery;
    }
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    if (!ctx) {
        Logger::Critical(kTag, "SignData - couldn't allocate private key structure (%ul)",
                 static_cast<unsigned>(takeError()));
        return kKeyFailed;
    }
    int status = kDone;
    size_t produced = static_cast<size_t>(*signatureLength);
    if (EVP_DigestSignInit(ctx, nullptr, digestFor(digest), nullptr, rsa->RSAStruct()) != 1) {
        Logger::Critical(kTag, "SignData - couldn't init the signing process (%ul)",
                 static_cast<unsigned>(takeError()));
        status = kFailed;
    } else if (EVP_DigestSignUpdate(ctx, data, length) != 1) {
        Logger::Critical(kTag, "SignData - couldn't update data to be signed (%ul)",
                 static_cast<unsigned>(takeError()));
        status = kFailed;
    } else if (EVP_DigestSignFinal(ctx, signature, &produced) != 1) {
        Logger::Critical(kTag, "SignData - couldn't finalize signature (%ul)",
                 static_cast<unsigned>(takeError()));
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
    if (!data && length != 0) return kFailed;
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    if (!ctx) {
        Logger::Critical(kTag, "VerifySignature - couldn't allocate private key structure (%ul)",
                 static_cast<unsigned>(takeError()));
        return kKeyFailed;
    }
    static const uint8_t kEmpty = 0;
    int status = kFailed;
    if (EVP_DigestVerifyInit(ctx, nullptr, digestFor(digest), nullptr, rsa->RSAStruct()) != 1) {
        Logger::Critical(kTag, "VerifySignature - couldn't init the verification process (%ul)",
                 static_cast<unsigned>(takeError()));
    } else if (EVP_DigestVerifyUpdate(ctx, data ? data : &kEmpty, length) != 1) {
        Logger::Critical(kTag, "VerifySignature - couldn't update data to be verified (%ul)",
                 static_cast<unsigned>(takeError()));
    } else {
        const int r = EVP_DigestVerifyFinal(ctx, signature, static_cast<size_t>(signatureLength));
        if (r == 1) {
            status = kValid;
        } else if (r == 0) {
            takeError();
            status = kInvalid;
        } else {
            Logger::Critical(kTag, "VerifySignature - there was an error verifying the signature (%ul)",
                     static_cast<unsigned>(takeError()));
        }
    }
    EVP_MD_CTX_free(ctx);
    return status;
}

}  // namespace Kesp
