// Downloads through a port mapped by the remote-access client: a relayed
// tunnel (the kit's relay, tunnel server and multiplexing device) to a
// python3 http.server on loopback. Three figures, each from runs taken
// alternately (A B A B ...), printed as the median of the pair ratios with
// min and max:
//   1. one download through the mapped port against the same download
//      straight from the server (target >= 0.3x);
//   2. four parallel mapped downloads of a quarter each against one mapped
//      download of the whole (target >= 1x);
//   3. time to the first byte on a new mapped connection (target p50 <= 20 ms),
//      beside the same on a new direct connection.
//   bench_relay_mux_bench [pairs=5] [megabytes=200]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Pairs.h"  // a benchmark that logs an error fails
#include "relay/connect/client/RemoteAccessClient.h"
#include "relay/core/config/OEMConfiguration.h"
#include "relay/core/crypto/RSAKey.h"
#include "relay/core/crypto/X509Certificate.h"
#include "relay/core/tqPlatformAbstractionLayer/Application.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"
#include "relay/core/tqPlatformAbstractionLayer/Thread.h"
#include "relay/testkit/FakeMuxDevice.h"
#include "relay/testkit/FakeRelay.h"
#include "relay/testkit/FakeTunnelServer.h"
#include "relay/testkit/RelayTestSupport.h"
#include "relay/testkit/StaticHttpServer.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kLatencyConnections = 20;
// The figures; the library prints its own lines to standard output, which goes to /dev/null.
FILE* out = stdout;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

using HttpServer = kesptest::StaticHttpServer;

struct Download {
    double seconds = 0;
    double firstByte = 0;  // from the start of the connect
    size_t bytes = 0;      // the whole response
};

/// One HTTP/1.0 GET over a plain socket, read to the end.
Download get(uint16_t port, const std::string& path) {
    Download d;
    const auto start = Clock::now();
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) fail("connect failed");
    const std::string request = "GET /" + path + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
    if (::send(fd, request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size())) fail("send failed");
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
        if (n <= 0) break;
        if (d.bytes == 0) d.firstByte = std::chrono::duration<double>(Clock::now() - start).count();
        d.bytes += static_cast<size_t>(n);
    }
    ::close(fd);
    d.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return d;
}

/// Runs the downloads on threads of their own while this thread's loop
/// serves the mapped port's accepts; the slowest download's time.
double together(const std::vector<std::function<Download()>>& jobs, size_t expectEach) {
    std::atomic<int> finished{0};
    std::vector<Download> results(jobs.size());
    std::vector<std::thread> threads;
    const auto start = Clock::now();
    for (size_t i = 0; i < jobs.size(); ++i) {
        threads.emplace_back([&, i] {
            results[i] = jobs[i]();
            ++finished;
            Kesp::Application::MainApplicationThread()->wakeUp();
        });
    }
    while (finished.load() < static_cast<int>(jobs.size())) Kesp::Application::ProcessEvents(true);
    for (auto& t : threads) t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    for (const Download& d : results)
        if (d.bytes < expectEach) fail("a download came back short");
    return seconds;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

/// Prints the figure beside its target; `met` is empty for a figure kept for reference.
bool report(const char* what, const std::vector<double>& ratios, const char* target,
            const std::function<bool(double)>& met = {}) {
    std::vector<double> sorted = ratios;
    std::sort(sorted.begin(), sorted.end());
    const double m = sorted[sorted.size() / 2];
    const bool ok = !met || met(m);
    std::fprintf(out, "%s: median %.3f (min %.3f, max %.3f) over %zu pairs, target %s%s\n", what, m, sorted.front(),
                 sorted.back(), sorted.size(), target, met ? (ok ? " PASS" : " FAIL") : "");
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    const int pairs = argc > 1 ? std::max(5, std::atoi(argv[1])) : 5;
    const size_t megabytes = argc > 2 ? static_cast<size_t>(std::max(4, std::atoi(argv[2]))) : 200;
    const size_t total = megabytes << 20;
    ::signal(SIGPIPE, SIG_IGN);
    std::fflush(stdout);
    out = ::fdopen(::dup(1), "w");
    std::setvbuf(out, nullptr, _IOLBF, 0);
    if (std::freopen("/dev/null", "w", stdout) == nullptr) fail("no /dev/null");

    kesptest::TempDir dir;
    kesptest::installOemConfiguration(dir, kesptest::testOemSettings());
    if (!Kesp::OEMConfiguration::load()) fail("no test configuration");
    Kesp::Application app(0, nullptr);
    Kesp::Logger::SetMinimumLogLevel(0);  // the library's log lines would swamp the figures

    // Files: the whole, a quarter, and a small one for the first-byte runs.
    kesptest::TempDir root;
    kesptest::Bytes big(total);
    uint32_t x = 12345;
    for (auto& b : big) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 16);
    }
    root.put("whole.bin", big);
    root.put("quarter.bin", kesptest::Bytes(big.begin(), big.begin() + total / 4));
    root.put("small.bin", kesptest::Bytes(1024, 0x61));
    big.clear();
    big.shrink_to_fit();
    HttpServer http(root.path());
    if (http.port() == 0) fail("the HTTP server did not start");

    // The relayed tunnel to the device that joins streams to the server.
    kesptest::FakeMuxDevice device(http.port());
    kesptest::TunnelScript tunnel;
    tunnel.keyPem = kesptest::keyFixture("other.pem");
    tunnel.certificate = kesptest::makeCertificate(tunnel.keyPem, "TST-000001", kesptest::keyFixture("issuer.pem"));
    tunnel.afterHandshake = [&device](kesptest::TunnelChannel& c) { device.serve(c); };
    kesptest::FakeRelay::Script relayScript;
    relayScript.answer = kesptest::FakeRelay::answerFor(0);
    relayScript.session = [tunnel](kesptest::Conn& conn) { kesptest::FakeTunnelServer::serve(conn, tunnel); };
    kesptest::FakeRelay relay(relayScript);

    Kesp::X509Certificate cert;
    const kesptest::Bytes certBytes =
        kesptest::makeCertificate(kesptest::keyFixture("user.pem"), "KTM-0000002a-0001-0002-0003-00000000abcd",
                                  kesptest::keyFixture("issuer.pem"));
    if (!cert.readFromBuffer(certBytes.data(), static_cast<int>(certBytes.size()))) fail("no client certificate");
    Kesp::RSAKey key;
    const kesptest::Bytes keyBytes = kesptest::readFile(kesptest::keyFixture("user.der"));
    if (key.readFromBuffer(keyBytes.data(), static_cast<int>(keyBytes.size()), true) != 0) fail("no client key");
    Kesp::RemoteAccessClient client(&cert, nullptr, 51200);
    if (client.connectRelayed("127.0.0.1", relay.port(), 77, 10000, &key) != 0) fail("no relayed connection");
    const uint16_t mapped = client.mapRemotePortToLocalPort(80, 0);
    if (mapped == 0) fail("no mapped port");
    const uint16_t direct = http.port();
    const double mb = static_cast<double>(megabytes);

    // 1. One download, mapped against straight.
    std::vector<double> ratios;
    for (int i = 0; i < pairs; ++i) {
        const double straight = together({[&] { return get(direct, "whole.bin"); }}, total);
        const double through = together({[&] { return get(mapped, "whole.bin"); }}, total);
        ratios.push_back(straight / through);
        std::fprintf(out, "pair %d: straight %.0f MB/s, mapped %.0f MB/s, ratio %.3f\n", i + 1, mb / straight,
                     mb / through, straight / through);
    }
    bool allMet = report("mapped / straight throughput", ratios, ">= 0.3", [](double m) { return m >= 0.3; });

    // 2. Four parallel mapped streams against one.
    ratios.clear();
    for (int i = 0; i < pairs; ++i) {
        const double one = together({[&] { return get(mapped, "whole.bin"); }}, total);
        std::vector<std::function<Download()>> four(4, [&] { return get(mapped, "quarter.bin"); });
        const double parallel = together(four, total / 4);
        ratios.push_back(one / parallel);
        std::fprintf(out, "pair %d: one stream %.0f MB/s, four streams %.0f MB/s together, ratio %.3f\n", i + 1,
                     mb / one, mb / parallel, one / parallel);
    }
    allMet = report("four streams / one stream throughput", ratios, ">= 1", [](double m) { return m >= 1; }) && allMet;

    // 3. First byte on a new connection, mapped beside direct.
    std::vector<double> mappedP50, ratioP50;
    for (int i = 0; i < pairs; ++i) {
        std::vector<double> straight, through;
        for (int k = 0; k < kLatencyConnections; ++k) {
            Download d;
            together({[&] { return d = get(direct, "small.bin"); }}, 1024);
            straight.push_back(d.firstByte * 1000);
            together({[&] { return d = get(mapped, "small.bin"); }}, 1024);
            through.push_back(d.firstByte * 1000);
        }
        const double s = median(straight), t = median(through);
        mappedP50.push_back(t);
        ratioP50.push_back(t / s);
        std::fprintf(out, "pair %d: first byte p50 direct %.2f ms, mapped %.2f ms\n", i + 1, s, t);
    }
    allMet =
        report("first byte on a new mapped connection, p50 ms", mappedP50, "<= 20", [](double m) { return m <= 20; }) &&
        allMet;
    report("first byte p50, mapped / direct", ratioP50, "(for reference)");

    client.disconnect();
    return allMet ? 0 : 1;
}
