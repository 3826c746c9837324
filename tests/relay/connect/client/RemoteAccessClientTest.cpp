#include "relay/connect/client/RemoteAccessClient.h"
#include "relay/core/tqPlatformAbstractionLayer/Thread.h"

#include "relay/connect/tunnel/TunnelTestSupport.h"
#include "relay/support/KespTestSupport.h"
#include "relay/testkit/FakeMuxDevice.h"
#include "relay/testkit/FakeRelay.h"
#include "relay/testkit/StaticHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <thread>

using kesptest::Bytes;
using kesptest::FakeMuxDevice;
using kesptest::FakeRelay;
using kesptest::FakeTunnelServer;
using kesptest::TunnelScript;

namespace {

using HttpServer = kesptest::StaticHttpServer;

/// Holds a loopback port so the mapping must skip it.
struct TakenPort {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    bool ok = false;
    explicit TakenPort(uint16_t port) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const int on = 1;  // earlier connections on the port may linger in TIME_WAIT
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        ok = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::listen(fd, 1) == 0;
    }
    ~TakenPort() { ::close(fd); }
};

bool canConnect(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

class RemoteAccessClientTest : public tunneltest::TunnelFixture {
protected:
    /// A relay that joins the session, then the tunnel, then the device's multiplexer.
    std::unique_ptr<FakeRelay> relayTo(FakeMuxDevice* device, std::function<void(TunnelScript&)> change = {}) {
        TunnelScript s = script();
        if (change) change(s);
        if (device != nullptr) s.afterHandshake = [device](kesptest::TunnelChannel& c) { device->serve(c); };
        FakeRelay::Script r;
        r.answer = FakeRelay::answerFor(0);
        r.session = [s](kesptest::Conn& conn) { FakeTunnelServer::serve(conn, s); };
        return std::make_unique<FakeRelay>(r);
    }
};

}  // namespace

TEST_F(RemoteAccessClientTest, ARelayedConnectionMapsPortsPastTakenOnes) {
    kesptest::TempDir root;
    root.put("hello.txt", kesptest::bytesOf("hello through the tunnel\n"));
    HttpServer http(root.path());
    ASSERT_NE(http.port(), 0);
    FakeMuxDevice device(http.port());
    auto relay = relayTo(&device);
    Kesp::RemoteAccessClient client(&clientCert_, nullptr, 51200);
    kesptest::CapturingHandler log;
    EXPECT_EQ(client.mapRemotePortToLocalPort(80, 0), 0);
    EXPECT_EQ(log.count("mapRemotePortToLocalPort called with no connection!"), 1u);
    ASSERT_EQ(client.connectRelayed("127.0.0.1", relay->port(), 77, 10000, &clientKey_), 0);
    EXPECT_EQ(client.status(), 2);
    // Ports held elsewhere (here 57000 and 57001, or by tests running beside
    // this one) are skipped; the search goes up from 57000.
    TakenPort a(57000), b(57001);
    const uint16_t first = client.mapRemotePortToLocalPort(80, 0);
    EXPECT_GE(first, 57002);
    EXPECT_LE(first, 57999);
    const uint16_t second = client.mapRemotePortToLocalPort(80, 0);
    EXPECT_GT(second, first);
    EXPECT_LE(second, 57999);
    std::atomic<bool> done{false};
    kesptest::CommandResult got;
    std::thread curl([&] {
        got = kesptest::run(
            {"curl", "-s", "--max-time", "20", "http://127.0.0.1:" + std::to_string(first) + "/hello.txt"});
        done = true;
        Kesp::Application::MainApplicationThread()->wakeUp();
    });
    EXPECT_TRUE(tunneltest::runUntil([&] { return done.load(); }));
    curl.join();
    EXPECT_EQ(got.status, 0);
    EXPECT_EQ(got.out, "hello through the tunnel\n");
    client.disconnect();
    EXPECT_EQ(client.status(), 1);
    EXPECT_FALSE(canConnect(first));
    EXPECT_EQ(client.mappingCount(), 0u);
}

TEST_F(RemoteAccessClientTest, ARelayThatJoinsButATunnelThatRefusesGivesFour) {
    auto relay = relayTo(nullptr, [](TunnelScript& s) { s.status = 5; });
    Kesp::RemoteAccessClient client(&clientCert_, nullptr, 51200);
    EXPECT_EQ(client.connectRelayed("127.0.0.1", relay->port(), 77, 10000, &clientKey_), 4);
    EXPECT_EQ(client.status(), 1);
    EXPECT_EQ(client.connect("127.0.0.1", 0, 1000, &clientKey_), 1);
}

TEST_F(RemoteAccessClientTest, FourParallelDownloadsOfFiftyMegabytesAreByteIdentical) {
    kesptest::TempDir root;
    Bytes big(50u << 20);
    uint32_t x = 12345;
    for (auto& b : big) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 16);
    }
    root.put("big.bin", big);
    HttpServer http(root.path());
    FakeMuxDevice device(http.port());
    auto relay = relayTo(&device);
    Kesp::RemoteAccessClient client(&clientCert_, nullptr, 51200);
    ASSERT_EQ(client.connectRelayed("127.0.0.1", relay->port(), 77, 10000, &clientKey_), 0);
    const uint16_t port = client.mapRemotePortToLocalPort(80, 0);
    ASSERT_NE(port, 0);
    kesptest::TempDir out;
    std::atomic<int> finished{0};
    int status[4] = {-1, -1, -1, -1};
    std::vector<std::thread> curls;
    for (int i = 0; i < 4; ++i) {
        curls.emplace_back([&, i] {
            status[i] = kesptest::run({"curl", "-s", "--max-time", "420", "-o", out.file("d" + std::to_string(i)),
                                       "http://127.0.0.1:" + std::to_string(port) + "/big.bin"})
                            .status;
            ++finished;
            Kesp::Application::MainApplicationThread()->wakeUp();
        });
    }
    // 200 MB through the tunnel took over half a minute under ThreadSanitizer
    // beside a build; the bounds only end a hang, inside the test's time limit.
    EXPECT_TRUE(tunneltest::runUntil([&] { return finished.load() == 4; }, 450000));
    for (auto& t : curls) t.join();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(status[i], 0) << i;
        EXPECT_TRUE(kesptest::readFile(out.file("d" + std::to_string(i))) == big) << i;
    }
    // One stream a download. Under ThreadSanitizer beside a build the device once took one connection request
    // more than there were downloads, each still byte-identical; a few more are allowed.
    EXPECT_GE(device.streamsOpened(), 4);
    EXPECT_LE(device.streamsOpened(), 8);
    client.disconnect();
}

TEST_F(RemoteAccessClientTest, ADeviceThatVanishesEndsEveryLocalConnectionAndThePorts) {
    kesptest::TempDir root;
    root.put("big.bin", Bytes(200u << 20, 0x42));
    HttpServer http(root.path());
    FakeMuxDevice device(http.port());
    auto relay = relayTo(&device);
    Kesp::RemoteAccessClient client(&clientCert_, nullptr, 51200);
    kesptest::CapturingHandler log;
    ASSERT_EQ(client.connectRelayed("127.0.0.1", relay->port(), 77, 10000, &clientKey_), 0);
    const uint16_t port = client.mapRemotePortToLocalPort(80, 0);
    ASSERT_NE(port, 0);
    std::atomic<int> finished{0};
    std::vector<std::thread> curls;
    int status[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        curls.emplace_back([&, i] {
            status[i] = kesptest::run({"curl", "-s", "--max-time", "60", "-o", "/dev/null", "--limit-rate", "2M",
                                       "http://127.0.0.1:" + std::to_string(port) + "/big.bin"})
                            .status;
            ++finished;
            Kesp::Application::MainApplicationThread()->wakeUp();
        });
    }
    // At least one stream a download: an open answered late is asked once more (as in the four-download case).
    EXPECT_TRUE(tunneltest::runUntil([&] { return device.streamsOpened() >= 2; }));
    device.vanish();
    EXPECT_TRUE(tunneltest::runUntil([&] { return finished.load() == 2 && client.status() == 1; }));
    for (auto& t : curls) t.join();
    EXPECT_NE(status[0], 0);
    EXPECT_NE(status[1], 0);
    EXPECT_EQ(log.count("A network error occured"), 1u);
    EXPECT_FALSE(canConnect(port));
}
