// The peer-to-peer path against the test kit in a private network (nothing
// leaves loopback). First the negotiation: two ICE connections, one per role,
// from the first check to a usable stream, against the 3 s limit of the
// negotiation (target: median of the rounds <= 0.33x). Then a download of a
// file through the mapped port of a connection made by ICE (coturn as the
// STUN server, the device server carrying the offers, the kit's device in the
// controlled role) beside the same download through the relay, A B A B; the
// ratio is ICE's time over the relay's.
//   bench_relay_ice_bench [rounds=10] [megabytes=20]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Pairs.h"
#include "relay/connect/autoconnect/AutoConnectTestSupport.h"
#include "relay/connect/client/RemoteAccessClient.h"
#include "relay/connect/p2p/tqIceConnection.h"
#include "relay/core/tqPlatformAbstractionLayer/Application.h"
#include "relay/core/tqPlatformAbstractionLayer/IStream.h"
#include "relay/core/tqPlatformAbstractionLayer/Thread.h"
#include "relay/testkit/CoturnStunServer.h"
#include "relay/testkit/FakeIceDevice.h"
#include "relay/testkit/FakeMuxDevice.h"
#include "relay/testkit/FakePeer.h"
#include "relay/testkit/FakeRelay.h"
#include "relay/testkit/RelayTestSupport.h"
#include "relay/testkit/StaticHttpServer.h"

namespace {

using Clock = std::chrono::steady_clock;
using kesptest::Bytes;

Kesp::tqStunnedPair loopback(uint16_t port) {
    Kesp::tqStunnedPair c;
    c.localAddress = c.publicAddress = Kesp::HostAddress(Kesp::HostAddress::LocalHost);
    c.localPort = c.publicPort = port;
    return c;
}

// Seconds from the start of both negotiations to a stream on the controlling side; 0 on failure.
double negotiation() {
    const uint16_t a = kesptest::freeLoopbackUdpPort(), b = kesptest::freeLoopbackUdpPort();
    Kesp::tqIceConnection controlling(true);
    if (!controlling.addLocalBindings("aaaa", "pass-a", {loopback(a)}) ||
        !controlling.addRemoteBindings("bbbb", "pass-b", {loopback(b)}))
        return 0;
    std::unique_ptr<Kesp::IStream> other;
    std::unique_ptr<Kesp::tqIceConnection> controlled;
    const auto start = Clock::now();
    std::thread peer([&] {
        Kesp::Application::RegisterExternalThread();
        controlled = std::make_unique<Kesp::tqIceConnection>(false);
        if (controlled->addLocalBindings("bbbb", "pass-b", {loopback(b)}) &&
            controlled->addRemoteBindings("aaaa", "pass-a", {loopback(a)}) && controlled->negotiate())
            other.reset(controlled->getIStream());
        Kesp::Application::UnregisterExternalThread();
    });
    std::unique_ptr<Kesp::IStream> stream;
    if (controlling.negotiate()) stream.reset(controlling.getIStream());
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    peer.join();
    const bool ok = stream != nullptr && other != nullptr;
    other.reset();
    controlled.reset();
    return ok ? took : 0;
}

// Seconds the download through the mapped port takes; 0 on failure.
double download(uint16_t port, const std::string& into) {
    const auto start = Clock::now();
    const kesptest::CommandResult got = autotest::runWhileServing(
        {"curl", "-s", "--max-time", "300", "-o", into, "http://127.0.0.1:" + std::to_string(port) + "/file.bin"});
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    return got.status == 0 ? took : 0;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(5, std::atoi(argv[1])) : 10;
    const int megabytes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 20;
    kesptest::KitNetwork net;
    if (!net.ok()) {
        std::fprintf(stderr, "relay_ice_bench: %s\n", net.reason().c_str());
        return 1;
    }
    Kesp::Logger::SetMinimumLogLevel(0);
    auto facts = std::make_shared<autotest::DeviceFacts>();
    kesptest::FakeDeviceServer server(autotest::scriptFor(facts));
    kesptest::CoturnStunServer stun;
    kesptest::TempDir dir;
    auto settings = kesptest::testOemSettings();
    settings["#devicePort"] = std::to_string(server.port());
    settings["stunHost"] = "127.0.0.1";
    settings["#stunPort"] = std::to_string(stun.port());
    kesptest::installOemConfiguration(dir, settings);
    if (!Kesp::OEMConfiguration::load() || !stun.waitAnswering()) {
        std::fprintf(stderr, "relay_ice_bench: the kit did not come up\n");
        return 1;
    }
    Kesp::Application app(0, nullptr);

    bench::Ratios limit;
    for (int i = 0; i < rounds; ++i) {
        const double took = negotiation();
        if (took <= 0) {
            std::fprintf(stderr, "relay_ice_bench: a negotiation failed\n");
            return 1;
        }
        limit.ratios.push_back(took / 3.0);
        limit.a += took;
    }
    const bool limitMet = bench::report("negotiation to a usable stream / the 3 s limit", limit, 0.33, true);
    std::printf("  median %.0f ms over %d rounds\n", limit.median() * 3000, rounds);

    // One deployment for both paths: the relay and the ICE device share the multiplexing device.
    kesptest::TempDir root;
    const Bytes file = autotest::patternBytes(static_cast<size_t>(megabytes) << 20, 1);
    root.put("file.bin", file);
    kesptest::StaticHttpServer http(root.path());
    kesptest::FakeMuxDevice mux(http.port());
    const kesptest::TunnelScript tunnel = autotest::deviceTunnel(&mux);
    kesptest::FakeRelay::Script r;
    r.answer = kesptest::FakeRelay::answerFor(0);
    r.session = [tunnel](kesptest::Conn& conn) { kesptest::FakeTunnelServer::serve(conn, tunnel); };
    kesptest::FakeRelay relay(r);
    Kesp::X509Certificate cert;
    Kesp::RSAKey key;
    if (!autotest::loadClientIdentity(cert, key)) return 1;
    const Kesp::DeviceID device(0x11, 0x22, 0x33);

    bool ok = true;
    auto throughIce = [&] {
        kesptest::FakeIceDevice ice(tunnel, "10.1.0.1");
        facts->iceOffer = [&](const Bytes& offer) { return ice.answerOffer(offer); };
        Kesp::RemoteAccessClient client(&cert, nullptr, 51200);
        double took = 0;
        if (client.connectICE(device, &key, 10000) == 0) {
            const uint16_t port = client.mapRemotePortToLocalPort(80, 0);
            if (port != 0) took = download(port, dir.file("ice.bin"));
        }
        client.disconnect();
        facts->iceOffer = nullptr;
        ok = ok && took > 0 && kesptest::readFile(dir.file("ice.bin")) == file;
        return took;
    };
    auto throughRelay = [&] {
        Kesp::RemoteAccessClient client(&cert, nullptr, 51200);
        double took = 0;
        if (client.connectRelayed("127.0.0.1", relay.port(), 77, 10000, &key) == 0) {
            const uint16_t port = client.mapRemotePortToLocalPort(80, 0);
            if (port != 0) took = download(port, dir.file("relay.bin"));
        }
        client.disconnect();
        ok = ok && took > 0 && kesptest::readFile(dir.file("relay.bin")) == file;
        return took;
    };
    const bench::Ratios paths = bench::alternate(bench::pairs(), throughIce, throughRelay);
    if (!ok) {
        std::fprintf(stderr, "relay_ice_bench: a download failed or differed\n");
        return 1;
    }
    const double n = static_cast<double>(paths.ratios.size());
    std::printf("%-56s median %.2fx (min %.2f, max %.2f) over %zu pairs\n",
                "download time through ICE / through the relay", paths.median(), paths.min(), paths.max(),
                paths.ratios.size());
    std::printf("  %d MiB: ICE %.1f MiB/s, relay %.1f MiB/s (means)\n", megabytes, megabytes * n / paths.a,
                megabytes * n / paths.b);
    return limitMet ? 0 : 2;
}
