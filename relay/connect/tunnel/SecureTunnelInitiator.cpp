#include "relay/connect/tunnel/SecureTunnelInitiator.h"

#include "relay/connect/tunnel/AESStream.h"
#include "relay/core/config/OEMConfiguration.h"
#include "relay/core/crypto/AESCipher.h"
#include "relay/core/crypto/ICertificate.h"
#include "relay/core/crypto/RSACipher.h"
#include "relay/core/crypto/RSAKey.h"
#include "relay/core/crypto/RandomDataGenerator.h"
#include "relay/core/crypto/X509Certificate.h"
#include "relay/core/ids/GenericID.h"
#include "relay/core/serialize/TlvTypes.h"
#include "relay/core/serialize/tqDeserialize.h"
#include "relay/core/serialize/tqSerialize.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"

#include <openssl/crypto.h>

#include <cstring>
#include <memory>

namespace Kesp {
namespace {

constexpr const char* kSecureTunnelInitiatorTag = "SecureTunnelStartInitiator";
constexpr uint8_t kHello = 1;
constexpr uint8_t kServerReply = 2;
constexpr uint8_t kStart = 3;
constexpr uint8_t kSecureTunnelInitiatorVersion = 1;

}  // namespace

SecureTunnelInitiator::SecureTunnelInitiator(const ICertificate* certificate, const IKey* privateKey)
    : certificate_(certificate), privateKey_(privateKey) {}

void SecureTunnelInitiator::negotiate() {
    tunnelStream_ = stream_;
    ensureBuffer(kMinimumBuffer);
    RandomDataGenerator random;
    if (random.randomBytes(random_, static_cast<int>(kRandomSize)) != 0) {
        Logger::Warning("SecureTunnelInitiator", "Could not generate the random blob !");
        return rejectAndDelete();
    }
    uint8_t der[kMaxCertificateSize];
    int derLength = kMaxCertificateSize;
    const auto* x509 = dynamic_cast<const X509Certificate*>(certificate_);
    if (x509 == nullptr || !x509->isValid() || !x509->serialize(der, &derLength) || derLength <= 0) {
        Logger::Warning("SecureTunnelInitiator", "Could not serialize the certificate !");
        return rejectAndDelete();
    }
    tqSerialize writer(body(), static_cast<uint32_t>(bodyCapacity()));
    (void)writer.writeAsUint8_t(tqTag("VERS"), kSecureTunnelInitiatorVersion);
    (void)writer.rawWrite(tqTag("RNDM"), random_, static_cast<int32_t>(kRandomSize));
    (void)writer.rawWrite(tqTag("CERT"), der, derLength);
    if (!writer.isValid() || !writeMessage(kHello, static_cast<size_t>(writer.used()))) {
        Logger::Message(kSecureTunnelInitiatorTag, "Can't send data, rejecting...");
        return rejectAndDelete();
    }
    readMessage();
}

bool SecureTunnelInitiator::checkReply(uint8_t code, const uint8_t* body, size_t length, uint8_t* sessionKey) {
    if (code != kServerReply) {
        Logger::Warning(kSecureTunnelInitiatorTag, "Unexpected server answer code");
        return false;
    }
    uint32_t status = 0;
    uint8_t version = 0;
    const uint8_t* rndm = nullptr;
    uint32_t rndmSize = 0;
    const uint8_t* cert = nullptr;
    uint32_t certSize = 0;
    const uint8_t* ckey = nullptr;
    uint32_t ckeySize = 0;
    const uint8_t* sign = nullptr;
    uint32_t signSize = 0;
    TQ_PARAM_DESC table[] = {
        TQ_PARAM_DESC::u32(tqTag("STAT"), &status),
        TQ_PARAM_DESC::u8(tqTag("VERS"), &version),
        TQ_PARAM_DESC::pointer(tqTag("RNDM"), &rndm, &rndmSize),
        TQ_PARAM_DESC::pointer(tqTag("CERT"), &cert, &certSize),
        TQ_PARAM_DESC::pointer(tqTag("CKEY"), &ckey, &ckeySize),
        TQ_PARAM_DESC::pointer(tqTag("SIGN"), &sign, &signSize),
    };
    tqDeserialize reader(body, static_cast<uint32_t>(length));
    if (!reader.multiRead(table)) {
        Logger::Warning(kSecureTunnelInitiatorTag, "Can't parse server answer!");
        return false;
    }
    if (status != 0) {
        Logger::Warning(kSecureTunnelInitiatorTag, "Server answered error status! (%d)", static_cast<int>(status));
        return false;
    }
    if (rndmSize != kRandomSize || CRYPTO_memcmp(rndm, random_, kRandomSize) != 0) {
        Logger::Warning(kSecureTunnelInitiatorTag, "Random numbers did not match!");
        return false;
    }
    X509Certificate peer;
    if (certSize == 0 || !peer.readFromBuffer(cert, static_cast<int>(certSize))) {
        Logger::Warning(kSecureTunnelInitiatorTag, "Can't parse peer certificate!");
        return false;
    }
    if (!peer.isDeliveredBy(OEMConfiguration::getPublicKey())) {
        Logger::Warning(kSecureTunnelInitiatorTag, "Can't authenticate peer certificate!");
        return false;
    }
    if (expectedDevice_) {
        // Any device's certificate is issued under the same key: it must name this one.
        std::unique_ptr<GenericID> id;
        const auto* device = peer.getID(id) == 0 ? dynamic_cast<const DeviceID*>(id.get()) : nullptr;
        if (device == nullptr) {
            Logger::Warning(kSecureTunnelInitiatorTag, "Peer certificate names no device");
        } else if (!device->is_equal(*expectedDevice_)) {
            Logger::Warning(kSecureTunnelInitiatorTag, "Peer certificate names another device!");
            return false;
        }
    }
    const uint8_t* signRecord = reader.lookupTlv(tqTag("SIGN"));
    const size_t signedLength = signRecord != nullptr ? static_cast<size_t>(signRecord - body) : 0;
    if (signedLength == 0 || signSize == 0 ||
        !peer.verifySignature(body, static_cast<int>(signedLength), sign, static_cast<int>(signSize))) {
        Logger::Warning(kSecureTunnelInitiatorTag, "Can't authenticate the setup reply!");
        return false;
    }
    // The key must be the modulus' size before it reaches the cipher, and its clear text exactly 32 bytes.
    const auto* rsa = dynamic_cast<const RSAKey*>(privateKey_);
    uint8_t clear[1024];
    int clearLength = static_cast<int>(sizeof clear);
    if (rsa == nullptr || !rsa->isValid() || ckeySize != static_cast<uint32_t>(rsa->modulusSize()) ||
        ckeySize > sizeof clear ||
        RSACipher().decrypt(*rsa, ckey, static_cast<int>(ckeySize), clear, &clearLength) != RSACipher::kDone ||
        clearLength != static_cast<int>(kSessionKeySize)) {
        OPENSSL_cleanse(clear, sizeof clear);
        Logger::Warning(kSecureTunnelInitiatorTag, "Could not decipher the session key !");
        return false;
    }
    std::memcpy(sessionKey, clear, kSessionKeySize);
    OPENSSL_cleanse(clear, sizeof clear);
    return true;
}

void SecureTunnelInitiator::readMessageComplete(uint8_t code, const uint8_t* body, size_t length) {
    uint8_t key[kSessionKeySize];
    if (!checkReply(code, body, length, key)) return rejectAndDelete();
    AESCipher cipher;
    uint8_t proof[kRandomSize + 16];
    int proofLength = static_cast<int>(sizeof proof);
    bool sent = cipher.init(key, static_cast<int>(kSessionKeySize), nullptr, 0) &&
                cipher.encrypt(random_, static_cast<int>(kRandomSize), proof, &proofLength) != 0;
    if (sent) {
        tqSerialize writer(this->body(), static_cast<uint32_t>(bodyCapacity()));
        (void)writer.rawWrite(tqTag("RNDM"), proof, proofLength);
        sent = writer.isValid() && writeMessage(kStart, static_cast<size_t>(writer.used()));
    }
    if (!sent) {
        OPENSSL_cleanse(key, sizeof key);
        Logger::Warning(kSecureTunnelInitiatorTag, "Can't send encryption start message!");
        return rejectAndDelete();
    }
    AESStream* aes = new AESStream(stream_, key, static_cast<int>(kSessionKeySize));
    OPENSSL_cleanse(key, sizeof key);
    acceptAndDelete(aes);
}

void SecureTunnelInitiator::readMessageFailed(int error) {
    Logger::Warning(kSecureTunnelInitiatorTag, "Could not read from server with error: %d !", error);
    rejectAndDelete();
}

}  // namespace Kesp
