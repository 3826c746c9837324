#pragma once

#include "relay/connect/autoconnect/tqRemoteAutoConnect.h"
#include "relay/core/ids/DeviceID.h"
#include "relay/core/tqPlatformAbstractionLayer/HostAddress.h"

#include "relay/core/config/OEMConfiguration.h"
#include "relay/core/crypto/RSAKey.h"
#include "relay/core/crypto/X509Certificate.h"
#include "relay/core/tqPlatformAbstractionLayer/Application.h"
#include "relay/core/tqPlatformAbstractionLayer/Thread.h"
#include "relay/testkit/RelayTestSupport.h"

#include <gtest/gtest.h>
#include "relay/testkit/CoturnStunServer.h"
#include "relay/testkit/FakeDeviceServer.h"
#include "relay/testkit/FakeMuxDevice.h"
#include "relay/testkit/FakeRelay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace autotest {

using kesptest::Bytes;
using kesptest::FakeDeviceServer;

/// What the fake device server says about the one device.
struct DeviceFacts {
    uint8_t status = 0;     // 0 online
    uint32_t word = 0;      // capability word: bit 0 ICE
    bool direct = false;    // answers the direct-address request
    bool internal = false;  // ... with an internal address
    Bytes directAddress{10, 1, 0, 9};
    uint16_t directPort = 4433;
    uint16_t relayPort = 0;  // 0: the relay request gets an error reply
    Bytes relayAddress{127, 0, 0, 1};
    bool dropOnRelay = false;  // the server closes the connection on the relay request
    /// The device's answer to the app's ICE offer (request 66); unset: an error reply.
    std::function<Bytes(const Bytes& appOffer)> iceOffer = nullptr;
};

inline FakeDeviceServer::Reply send(Bytes bytes) {
    FakeDeviceServer::Reply r;
    r.bytes = std::move(bytes);
    return r;
}

/// Answers requests 68, 10, 12 and 14 from the facts.
inline FakeDeviceServer::Script scriptFor(std::shared_ptr<DeviceFacts> facts) {
    return [facts](const FakeDeviceServer::Request& r) {
        using namespace kesptest;
        switch (r.type) {
            case 68:
                return send(FakeDeviceServer::reply(69, r.sequence,
                                                    cat({tlvU8("STAT", facts->status), tlvU32("CAPA", facts->word)})));
            case 10:
                if (!facts->direct) return send(FakeDeviceServer::reply(247, r.sequence, {}));
                return send(FakeDeviceServer::reply(
                    11, r.sequence,
                    cat({tlvU8("INTE", facts->internal ? 1 : 0),
                         tlv("ADDR", FakeDeviceServer::addressBlock(1, facts->directAddress, facts->directPort))})));
            case 12:
                if (facts->dropOnRelay) {
                    FakeDeviceServer::Reply close;
                    close.kind = FakeDeviceServer::Reply::Close;
                    return close;
                }
                if (facts->relayPort == 0) return send(FakeDeviceServer::reply(247, r.sequence, {}));
                return send(FakeDeviceServer::reply(
                    13, r.sequence,
                    cat({tlvU64("SESS", 77),
                         tlv("ADDR", FakeDeviceServer::addressBlock(1, facts->relayAddress, facts->relayPort))})));
            case 66: {
                const Bytes* offer = findRecord(r.records, "OFFR");
                if (!facts->iceOffer || offer == nullptr) return send(FakeDeviceServer::reply(247, r.sequence, {}));
                return send(FakeDeviceServer::reply(67, r.sequence,
                                                    cat({tlvU64("SESS", 5), tlv("OFFR", facts->iceOffer(*offer))})));
            }
            case 14:
                return send(FakeDeviceServer::reply(15, r.sequence, tlv("STAT", {facts->status})));
            default:
                return send(FakeDeviceServer::reply(247, r.sequence, {}));
        }
    };
}

/// The test user's certificate (issued by the test issuer) and private key.
inline bool loadClientIdentity(Kesp::X509Certificate& certificate, Kesp::RSAKey& key) {
    const Bytes cert =
        kesptest::makeCertificate(kesptest::keyFixture("user.pem"), "KTM-0000002a-0001-0002-0003-00000000abcd",
                                  kesptest::keyFixture("issuer.pem"));
    const Bytes der = kesptest::readFile(kesptest::keyFixture("user.der"));
    return certificate.readFromBuffer(cert.data(), static_cast<int>(cert.size())) &&
           key.readFromBuffer(der.data(), static_cast<int>(der.size()), true) == 0;
}

/// The device's side of the secure tunnel, then the multiplexing device (none: the handshake only).
inline kesptest::TunnelScript deviceTunnel(kesptest::FakeMuxDevice* mux) {
    kesptest::TunnelScript s;
    s.keyPem = kesptest::keyFixture("other.pem");
    s.certificate = kesptest::makeCertificate(s.keyPem, "TST-000001", kesptest::keyFixture("issuer.pem"));
    if (mux != nullptr) s.afterHandshake = [mux](kesptest::TunnelChannel& c) { mux->serve(c); };
    return s;
}

/// Runs a program (curl) on a thread while this thread runs the library's events.
inline kesptest::CommandResult runWhileServing(const std::vector<std::string>& argv) {
    std::atomic<bool> done{false};
    kesptest::CommandResult got;
    std::thread program([&] {
        got = kesptest::run(argv);
        done = true;
        Kesp::Application::MainApplicationThread()->wakeUp();
    });
    while (!done) Kesp::Application::ProcessEvents(true);
    program.join();
    return got;
}

/// `size` bytes of a fixed pseudo-random pattern (a file to download).
inline Bytes patternBytes(size_t size, uint32_t seed) {
    Bytes out(size);
    for (auto& b : out) {
        seed = seed * 1103515245u + 12345u;
        b = static_cast<uint8_t>(seed >> 16);
    }
    return out;
}

/// A TCP listener on a given address and port (the LAN probe's 18811).
struct Listener {
    int fd = -1;
    Listener(const char* address, uint16_t port) {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        ::inet_pton(AF_INET, address, &a.sin_addr);
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 8) != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ~Listener() {
        if (fd >= 0) ::close(fd);
    }
};

/// The kit's network, the device server pointed at by the configuration,
/// and a relay joined to a multiplexing device in front of a backend.
class AutoConnectFixture : public ::testing::Test {
protected:
    /// With `withStun`, coturn in the kit's network is the configured STUN server.
    explicit AutoConnectFixture(bool withStun = false) {
        if (!net_.ok()) return;
        // The configuration is read once per process: the servers come first.
        server_ = std::make_unique<FakeDeviceServer>(scriptFor(facts_));
        auto settings = kesptest::testOemSettings();
        settings["#devicePort"] = std::to_string(server_->port());
        if (withStun) {
            stun_ = std::make_unique<kesptest::CoturnStunServer>();
            settings["stunHost"] = "127.0.0.1";
            settings["#stunPort"] = std::to_string(stun_->port());
        }
        kesptest::installOemConfiguration(dir_, settings);
        loaded_ = Kesp::OEMConfiguration::load();
        EXPECT_TRUE(loadClientIdentity(clientCert_, clientKey_));
    }
    void SetUp() override {
        if (!net_.ok()) GTEST_SKIP() << "skipped: " << net_.reason();
        ASSERT_TRUE(loaded_) << Kesp::OEMConfiguration::lastError();
        if (stun_) {
            ASSERT_TRUE(stun_->waitAnswering()) << stun_->log();
        }
    }
    /// A relay whose session runs the tunnel, then the device.
    void startRelay(uint16_t backendPort) {
        device_ = std::make_unique<kesptest::FakeMuxDevice>(backendPort);
        const kesptest::TunnelScript s = deviceTunnel(device_.get());
        kesptest::FakeRelay::Script r;
        r.answer = kesptest::FakeRelay::answerFor(0);
        r.session = [s](kesptest::Conn& conn) { kesptest::FakeTunnelServer::serve(conn, s); };
        relay_ = std::make_unique<kesptest::FakeRelay>(r);
        facts_->relayPort = relay_->port();
    }
    std::vector<uint8_t> requestTypes() {
        std::vector<uint8_t> types;
        for (const auto& r : server_->requests()) types.push_back(r.type);
        return types;
    }

    kesptest::KitNetwork net_;
    kesptest::TempDir dir_;
    std::shared_ptr<DeviceFacts> facts_ = std::make_shared<DeviceFacts>();
    std::unique_ptr<FakeDeviceServer> server_;
    std::unique_ptr<kesptest::CoturnStunServer> stun_;
    bool loaded_ = false;
    Kesp::Application app_{0, nullptr};
    Kesp::X509Certificate clientCert_;
    Kesp::RSAKey clientKey_;
    std::unique_ptr<kesptest::FakeMuxDevice> device_;
    std::unique_ptr<kesptest::FakeRelay> relay_;
    const Kesp::DeviceID device{0x11, 0x22, 0x33};
};

}  // namespace autotest
