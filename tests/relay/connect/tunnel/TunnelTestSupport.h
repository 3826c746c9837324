#pragma once

#include "relay/connect/tunnel/IProtocolInitiator.h"
#include "relay/connect/tunnel/IServiceClient.h"
#include "relay/core/config/OEMConfiguration.h"
#include "relay/core/crypto/RSAKey.h"
#include "relay/core/crypto/X509Certificate.h"
#include "relay/core/tqPlatformAbstractionLayer/Application.h"
#include "relay/core/tqPlatformAbstractionLayer/HostAddress.h"
#include "relay/core/tqPlatformAbstractionLayer/TcpStream.h"
#include "relay/core/tqPlatformAbstractionLayer/Timer.h"
#include "relay/testkit/FakeTunnelServer.h"
#include "relay/testkit/RelayTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

namespace tunneltest {

/// Records the one report of a handshake.
struct Client : Kesp::IServiceClient {
    std::function<Kesp::IProtocolInitiator*()> make;
    Kesp::IStream* accepted = nullptr;
    Kesp::IStream* rejected = nullptr;
    int reports = 0;
    void streamAccepted(Kesp::IStream* s) override {
        accepted = s;
        ++reports;
    }
    void streamRejected(Kesp::IStream* s) override {
        rejected = s;
        ++reports;
    }
    Kesp::IProtocolInitiator* createInitiator() override { return make(); }
};

/// Runs this thread's events until the predicate holds; a watchdog only
/// turns a hang into a failure.
inline bool runUntil(const std::function<bool()>& done, uint32_t boundMs = 30000) {
    struct Watchdog : Kesp::Timer {
        bool fired = false;
        void timeout() override {
            fired = true;
            stop();
        }
    } watchdog;
    watchdog.start(boundMs);
    while (!done() && !watchdog.fired) Kesp::Application::ProcessEvents(true);
    return done();
}

inline Kesp::TcpStream* connectTo(uint16_t port) {
    auto* tcp = new Kesp::TcpStream(Kesp::Socket::IPv4);
    EXPECT_TRUE(tcp->connect(Kesp::HostAddress(std::string("127.0.0.1")), port));
    return tcp;
}

/// The test configuration, a client identity and the server's pieces.
class TunnelFixture : public ::testing::Test {
protected:
    TunnelFixture() {
        kesptest::installOemConfiguration(dir_, kesptest::testOemSettings());
        EXPECT_TRUE(Kesp::OEMConfiguration::load()) << Kesp::OEMConfiguration::lastError();
        const kesptest::Bytes cert =
            kesptest::makeCertificate(kesptest::keyFixture("user.pem"), "KTM-0000002a-0001-0002-0003-00000000abcd",
                                      kesptest::keyFixture("issuer.pem"));
        EXPECT_TRUE(clientCert_.readFromBuffer(cert.data(), static_cast<int>(cert.size())));
        const kesptest::Bytes key = kesptest::readFile(kesptest::keyFixture("user.der"));
        EXPECT_EQ(clientKey_.readFromBuffer(key.data(), static_cast<int>(key.size()), true), 0);
    }
    /// A server script with a certificate issued under the test issuer key.
    kesptest::TunnelScript script(const std::string& commonName = "TST-000001",
                                  const std::string& signer = "issuer.pem") {
        kesptest::TunnelScript s;
        s.keyPem = kesptest::keyFixture("other.pem");
        s.certificate = kesptest::makeCertificate(s.keyPem, commonName, kesptest::keyFixture(signer));
        return s;
    }

    kesptest::TempDir dir_;
    Kesp::Application app_{0, nullptr};
    Kesp::X509Certificate clientCert_;
    Kesp::RSAKey clientKey_;
};

}  // namespace tunneltest
