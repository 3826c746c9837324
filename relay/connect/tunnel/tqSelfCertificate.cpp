#include "relay/connect/tunnel/tqSelfCertificate.h"

#include "relay/core/config/OEMConfiguration.h"
#include "relay/core/config/iOSkeygen.h"
#include "relay/core/crypto/RSAKey.h"
#include "relay/core/crypto/X509Certificate.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"

#include <cstdio>

namespace Kesp {

tqSelfCertificate::tqSelfCertificate() {
    Kesp::Logger::Console(Kesp::Logger::LogLevel::Debug, "-Ctor  :selfCertificate\n");
}

tqSelfCertificate::~tqSelfCertificate() {
    Kesp::Logger::Console(Kesp::Logger::LogLevel::Debug, "-Dtor  :selfCertificate\n");
}

bool tqSelfCertificate::createCertificate(std::unique_ptr<X509Certificate>& certificate, RSAKey& privateKey,
                                          RSAKey& publicKey) {
    certificate.reset();
    const RSAKey& signingKey = OEMConfiguration::getSelfCertSigningKey();
    const std::string id = OEMConfiguration::getSelfCertID();
    if (!signingKey.isValid()) {
        Logger::Warning("createSelfCertificate", "Cannot generate cert\n");
        return false;
    }
    iOSkeygen keys;
    RSAKey pub, priv;
    const tqDynaByteBuffer pubDer = keys.getPublicKey();
    const tqDynaByteBuffer privDer = keys.getPrivateKey();
    if (pubDer.size() <= 0 || pub.readFromBuffer(pubDer.getPointer(), pubDer.size(), false) != 0) {
        Kesp::Logger::Console(Kesp::Logger::LogLevel::Error, "An error occured while reading buffer for public Key\n");
        return false;
    }
    if (privDer.size() <= 0 || priv.readFromBuffer(privDer.getPointer(), privDer.size(), true) != 0) {
        Kesp::Logger::Console(Kesp::Logger::LogLevel::Error, "An error occured while reading buffer for private Key\n");
        return false;
    }
    std::unique_ptr<X509Certificate> made = X509Certificate::generate(id, pub, signingKey);
    if (!made) {
        Logger::Warning("createSelfCertificate", "Cannot generate cert\n");
        return false;
    }
    privateKey = priv;
    publicKey = pub;
    certificate = std::move(made);
    return true;
}

}  // namespace Kesp
