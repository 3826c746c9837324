#include "relay/core/usercred/tqUCLink.h"

#include "relay/connect/tunnel/tqAccessToServer.h"
#include "relay/connect/tunnel/tqSelfCertificate.h"
#include "relay/core/config/OEMConfiguration.h"
#include "relay/core/crypto/RSAKey.h"
#include "relay/core/crypto/X509Certificate.h"
#include "relay/core/tqPlatformAbstractionLayer/HostAddress.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"
#include "relay/core/usercred/tqUserCredentialsAnonymous.h"
#include "relay/core/usercred/tqUserCredentialsAuthenticated.h"
#include "relay/core/usercred/tqUserCredentialsPrivate.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

namespace Kesp {
namespace {

// The connection object goes after the link, whose thread reads from it.
class tqUserCredentialsAnonymous_wrapper : public tqUserCredentialsAnonymous {
public:
    tqUserCredentialsAnonymous_wrapper(tqUserCredentialsAnonymous_private* d, tqAccessToServer* access,
                                       std::unique_ptr<RSAKey> key, std::unique_ptr<X509Certificate> cert)
        : tqUserCredentialsAnonymous(d), access_(access), key_(std::move(key)), cert_(std::move(cert)) {}
    ~tqUserCredentialsAnonymous_wrapper() override {
        closeLink();
        delete access_;
    }

private:
    tqAccessToServer* access_;
    std::unique_ptr<RSAKey> key_;
    std::unique_ptr<X509Certificate> cert_;
};

class tqUserCredentialsAuthenticated_wrapper : public tqUserCredentialsAuthenticated {
public:
    tqUserCredentialsAuthenticated_wrapper(tqUserCredentialsAuthenticated_private* d, tqAccessToServer* access)
        : tqUserCredentialsAuthenticated(d), access_(access) {}
    ~tqUserCredentialsAuthenticated_wrapper() override {
        closeLink();
        delete access_;
    }

private:
    tqAccessToServer* access_;
};

template <typename T>
T pick(const std::vector<T>& list) {
    if (list.size() < 2) return list.front();
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    const double v = std::rand();
    size_t index = static_cast<size_t>(v * static_cast<double>(list.size()) / 2147483647.0);
    if (index >= list.size()) index = list.size() - 1;
    return list[index];
}

// Host and port of the server; false when none is configured.
bool chooseServer(const HostAddress* server, uint16_t port, std::string& host, uint16_t& chosenPort) {
    if (server != nullptr && server->isValid() && port != 0) {
        host = server->toString();
        chosenPort = port;
    } else {
        const std::vector<int> ports = OEMConfiguration::getListOfUserCredPorts();
        const std::vector<std::string> hosts = OEMConfiguration::getListOfUserCredServers();
        if (ports.empty() || hosts.empty()) return false;
        chosenPort = static_cast<uint16_t>(pick(ports));
        host = pick(hosts);
    }
    Kesp::Logger::Console(Kesp::Logger::LogLevel::Debug, "Connecting to server  %s, port %d\n", host.c_str(),
                          chosenPort);
    return true;
}

// The secured connection; 0 with the access object and its stream, or 15.
int open(const X509Certificate& cert, const RSAKey& key, const HostAddress* server, uint16_t port, uint32_t timeoutMs,
         std::unique_ptr<tqAccessToServer>& access) {
    std::string host;
    uint16_t chosenPort = 0;
    if (!chooseServer(server, port, host, chosenPort)) return kUCOpenConnectionFailed;
    access = std::make_unique<tqAccessToServer>(&cert, nullptr);
    const int result = access->connect(host, chosenPort, timeoutMs, &key);
    if (result != 0) {
        Kesp::Logger::Console(Kesp::Logger::LogLevel::Debug, "Connection error : %d\n", result);
        access.reset();
        return kUCOpenConnectionFailed;
    }
    if (access->getStream() == nullptr) {
        Kesp::Logger::Console(Kesp::Logger::LogLevel::Debug, "Cannot get stream from ssl connection \n");
        access.reset();
        return kUCOpenConnectionFailed;
    }
    Kesp::Logger::Console(Kesp::Logger::LogLevel::Debug, "Connection established\n");
    return kUCOpenOk;
}

}  // namespace

std::string tqUCOpenResultToString(int result) {
    switch (result) {
        case kUCOpenOk:
            return "";
        case kUCOpenUnknownError:
            return "unknownError";
        case kUCOpenNoValidServer:
            return "noValidServer";
        case kUCOpenCannotGenerateCert:
            return "cannotGenerateCert";
        case kUCOpenConnectionFailed:
            return "connectionFailed";
        case kUCOpenInvalidCredentials:
            return "invalidCredentials";
        case kUCOpenEncryptionIssue:
            return "encryptionIssue";
        default:
            return "Undefined error(should not happen)";
    }
}

int createTqUCAnonymous(tqUserCredentialsAnonymous*& link, uint32_t timeoutMs, const HostAddress* server, uint16_t port,
                        const X509Certificate* certificate, const RSAKey* privateKey) {
    link = nullptr;
    std::unique_ptr<X509Certificate> selfCert;
    auto key = std::make_unique<RSAKey>();
    if (certificate == nullptr) {
        tqSelfCertificate maker;
        RSAKey publicKey;
        if (!maker.createCertificate(selfCert, *key, publicKey)) {
            Kesp::Logger::Console(Kesp::Logger::LogLevel::Debug, "Cannot generate selfsigned certificate\n");
            return kUCOpenCannotGenerateCert;
        }
        Kesp::Logger::Console(Kesp::Logger::LogLevel::Debug, "Generating self certificate\n");
        if (!key->isValid() || !key->isPrivate()) {
            Kesp::Logger::Console(Kesp::Logger::LogLevel::Debug, key->isValid() ? "oops, myPublicKey is not private \n"
                                                                                : "oops, privateKey invalid\n");
            return kUCOpenCannotGenerateCert;
        }
        if (!publicKey.isValid()) {
            Kesp::Logger::Console(Kesp::Logger::LogLevel::Debug, "oops, myPublicKey invalid\n");
            return kUCOpenCannotGenerateCert;
        }
        if (!selfCert) {
            Kesp::Logger::Console(Kesp::Logger::LogLevel::Debug, "No valid certificate \n");
            return kUCOpenCannotGenerateCert;
        }
        certificate = selfCert.get();
    } else if (privateKey == nullptr || !privateKey->isValid()) {
        Kesp::Logger::Console(Kesp::Logger::LogLevel::Debug, "Cannot get a valid private key\n");
        return kUCOpenCannotGenerateCert;
    } else {
        *key = *privateKey;
    }
    std::unique_ptr<tqAccessToServer> access;
    const int result = open(*certificate, *key, server, port, timeoutMs, access);
    if (result != kUCOpenOk) return result;
    auto* d = new tqUserCredentialsAnonymous_private(access->getStream(), timeoutMs);
    d->begin();
    link = new tqUserCredentialsAnonymous_wrapper(d, access.release(), std::move(key), std::move(selfCert));
    return kUCOpenOk;
}

tqUserCredentialsAnonymous* createTqUCAnonymous(uint32_t timeoutMs, const HostAddress* server, uint16_t port,
                                                const X509Certificate* certificate, const RSAKey* privateKey) {
    tqUserCredentialsAnonymous* link = nullptr;
    const int result = createTqUCAnonymous(link, timeoutMs, server, port, certificate, privateKey);
    if (result != kUCOpenOk) Logger::Info("UCLink", "Anonymous failed:%s", tqUCOpenResultToString(result).c_str());
    return link;
}

int createTqUCAuthenticated(tqUserCredentialsAuthenticated*& link, uint32_t timeoutMs,
                            const X509Certificate* certificate, const RSAKey* privateKey, const HostAddress* server,
                            uint16_t port) {
    link = nullptr;
    if (certificate == nullptr || !certificate->isValid()) {
        Kesp::Logger::Console(Kesp::Logger::LogLevel::Debug, "No certificate provided\u00a0\n");
        return kUCOpenInvalidCredentials;
    }
    if (privateKey == nullptr || !privateKey->isValid()) {
        Kesp::Logger::Console(Kesp::Logger::LogLevel::Debug, "No private key provided\u00a0\n");
        return kUCOpenInvalidCredentials;
    }
    std::unique_ptr<tqAccessToServer> access;
    const int result = open(*certificate, *privateKey, server, port, timeoutMs, access);
    if (result != kUCOpenOk) return result;
    auto* d = new tqUserCredentialsAuthenticated_private(access->getStream(), timeoutMs);
    d->begin();
    link = new tqUserCredentialsAuthenticated_wrapper(d, access.release());
    return kUCOpenOk;
}

}  // namespace Kesp
