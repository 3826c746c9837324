// Goodput of the stunned TCP stream (pseudo-TCP over UDP) moving 20 MB
// through the user-space impairment relay at 0%, 1% and 5% loss, run in
// pairs with a plain loopback TCP copy of the same bytes (A B A B, 5 pairs
// per loss rate). Prints the medians with min and max, the median of the pair
// ratios, and whether 1% loss keeps at least half of the 0% goodput. Beside
// them, the bare pseudo-TCP with the stream's options but told a 1492-byte
// packet size: the stream never is, so its segments stay one per send buffer
// and every loss waits for a retransmission time-out.
//   bench_relay_pseudotcp_bench [megabytes [delay-ms-each-way]]

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "Pairs.h"
#include "relay/connect/p2p/IPseudoTcp.h"
#include "relay/connect/p2p/tqStunnedTcp.h"
#include "relay/core/tqPlatformAbstractionLayer/Application.h"
#include "relay/core/tqPlatformAbstractionLayer/Event.h"
#include "relay/core/tqPlatformAbstractionLayer/HostAddress.h"
#include "relay/core/tqPlatformAbstractionLayer/IStreamReadHandler.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"
#include "relay/core/tqPlatformAbstractionLayer/Object.h"
#include "relay/core/tqPlatformAbstractionLayer/Time.h"
#include "relay/core/tqPlatformAbstractionLayer/UdpSocket.h"
#include "relay/testkit/UdpImpairmentRelay.h"

using namespace Kesp;
using Clock = std::chrono::steady_clock;

namespace {

// An odd count lets median() return a true middle sample; with an even one it would return the
// upper of the two middle ones.
constexpr int kPairs = 5;
// The ICE engine's clock period.
constexpr int kTickMs = 50;

// Owner object handed to a stream: a kick event delivered to it becomes a readable notification
// followed by endInjectData, so the stream is serviced outside the datagram loop too.
struct EngineObject : Object {
    tqStunnedTcp* stream = nullptr;
    void event(Event* event) override {
        // The stream needs its owner at construction, so the pointer is filled in afterwards;
        // until then a kick falls through to the base class.
        if (event->type() == tqStunnedTcp::kKickEventType && stream != nullptr) {
            stream->OnTcpReadable(nullptr);
            stream->endInjectData();
            return;
        }
        Object::event(event);
    }
};

// Sink for the receiving stream. It keeps one read outstanding: each completion checks the bytes
// against the source and then asks for the next read.
struct Counter : IStreamReadHandler {
    IStream* stream = nullptr;
    std::vector<char> buffer = std::vector<char>(64 * 1024);
    const std::vector<char>* expected = nullptr;
    size_t received = 0;
    bool intact = true;
    void arm() { stream->asyncReadData(buffer.data(), static_cast<int64_t>(buffer.size()), this); }
    void readData(void* bytes, int64_t length) override {
        // Zero or a negative length ends the chain of reads. Nothing is armed again, so received
        // stays short and streamRun gives up at its deadline.
        if (length <= 0) return;
        // The check must come before received advances, because received is the offset of this
        // chunk: with 65536 bytes already in, the chunk is compared from expected[65536]. One
        // mismatch keeps intact false for the rest of the run.
        intact = intact && std::memcmp(bytes, expected->data() + received, length) == 0;
        received += static_cast<size_t>(length);
        // The next read reuses the same buffer, so it is requested only once these bytes have been
        // compared.
        arm();
    }
};

// The 32-bit value wraps after about 49.7 days, so times are compared through a signed difference:
// a now of 5 against a tick at 4294967290 gives 11, meaning 11 ms past, where a plain comparison
// would say not yet.
uint32_t nowMs() {
    return static_cast<uint32_t>(monotonicMicroseconds() / 1000);
}

// Seconds for the stream to carry `data` through the relay; < 0 on failure.
double streamRun(const std::vector<char>& data, double loss, uint32_t seed, uint32_t delayMs) {
    UdpSocket sockets[2] = {UdpSocket(Socket::IPv4), UdpSocket(Socket::IPv4)};
    for (UdpSocket& s : sockets) {
        // Port 0 lets the system pick a free port; the relay is told the result through
        // localPort(), so binding has to come first.
        s.bind(HostAddress(HostAddress::LocalHost), 0);
        // The drain loop in inject ends only when recvfrom returns a negative value, which a
        // blocking socket would not do on an empty queue.
        s.setSocketNonBlocking(true);
    }
    kesptest::Impairment impairment;
    impairment.loss = loss;
    impairment.seed = seed;
    impairment.delayMs = delayMs;
    kesptest::UdpImpairmentRelay relay(impairment);
    relay.setEnds(sockets[0].localPort(), sockets[1].localPort());
    EngineObject owners[2];
    // Each stream's remote port is the relay's, not the other socket's, so traffic in both
    // directions passes through the impairment.
    tqStunnedTcp a(&sockets[0], HostAddress(HostAddress::LocalHost), relay.portA(), &owners[0]);
    tqStunnedTcp b(&sockets[1], HostAddress(HostAddress::LocalHost), relay.portB(), &owners[1]);
    tqStunnedTcp* streams[2] = {&a, &b};
    owners[0].stream = &a;
    owners[1].stream = &b;
    Counter counter;
    counter.stream = &b;
    counter.expected = &data;

    // Larger than the biggest UDP payload over IPv4 (65507 bytes), so no datagram is cut short.
    std::vector<char> datagram(65536);
    // Hands over everything queued on one socket as a single batch between startInjectData and
    // endInjectData, which are called even when nothing is waiting.
    auto inject = [&](int i) {
        streams[i]->startInjectData();
        ssize_t n;
        while ((n = sockets[i].recvfrom(datagram.data(), datagram.size(), nullptr, nullptr)) >= 0) {
            streams[i]->injectData(reinterpret_cast<uint8_t*>(datagram.data()), static_cast<int>(n));
        }
        streams[i]->endInjectData();
    };
    // The relay's descriptors are watched too, since it runs on this same thread. The poll serves
    // only as a sleep: revents is not read, and each turn tries every socket.
    pollfd fds[4] = {
        {sockets[0].fd(), POLLIN, 0}, {sockets[1].fd(), POLLIN, 0}, {relay.fdA(), POLLIN, 0}, {relay.fdB(), POLLIN, 0}};
    uint32_t nextTick = nowMs() + kTickMs;
    // One turn of the single-threaded engine: move datagrams through the relay, feed both streams,
    // tick their clocks if due, then sleep until traffic arrives or the nearest deadline.
    auto engineTurn = [&] {
        relay.pump(nowMs());
        inject(0);
        inject(1);
        const uint32_t now = nowMs();
        if (static_cast<int32_t>(now - nextTick) >= 0) {
            a.clockTick();
            b.clockTick();
            // Counted from now rather than from the missed tick, so a late turn leads to one tick
            // and not a burst of them.
            nextTick = now + kTickMs;
        }
        // May be negative when the tick is already overdue; the clamp to 0 in the poll call
        // matters because a negative timeout would wait without limit. With the tick 30 ms away
        // and a relayed datagram due in 4, the sleep is 4 ms.
        long wait = static_cast<int32_t>(nextTick - nowMs());
        const long due = relay.nextDue(nowMs());
        if (due >= 0) wait = std::min(wait, due);
        ::poll(fds, 4, static_cast<int>(std::max<long>(wait, 0)));
    };

    // The handshake is driven before the clock starts, so its round trips are not in the result.
    const auto openDeadline = Clock::now() + std::chrono::seconds(10);
    while ((a.state() != tqStunnedTcp::Connected || b.state() != tqStunnedTcp::Connected) &&
           Clock::now() < openDeadline) {
        engineTurn();
    }
    if (b.state() != tqStunnedTcp::Connected) return -1;
    counter.arm();

    const auto start = Clock::now();
    std::atomic<int64_t> written{0};
    // The whole buffer goes in one call on its own thread, while this thread keeps turning the
    // engine that carries data and acknowledgements.
    std::thread writer([&] { written = a.writeData(data.data(), static_cast<int64_t>(data.size())); });
    const auto deadline = start + std::chrono::seconds(300);
    while (counter.received < data.size() && Clock::now() < deadline) engineTurn();
    // Taken when the last byte has reached the counter, before the join, so thread teardown is not
    // measured.
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // The join below waits for writeData to return, so a run that missed its deadline closes the
    // sending stream first.
    if (counter.received < data.size()) a.close();
    writer.join();
    return counter.received == data.size() && counter.intact ? seconds : -1;
}

// The bare pseudo-TCP with the stream's options, told a packet size of
// `mtu` (the stream itself never is), on one thread: what an Ethernet-sized
// path would give. Seconds, or < 0 on failure.
struct BareEnd : IPseudoTcpNotify {
    int fd = -1;
    uint16_t port = 0, relayPort = 0;
    // Owned by this object. It is created before the constructor body runs, and its packets leave
    // through TcpWritePacket, which needs fd and relayPort set by then.
    IPseudoTcp* tcp = instantiatePseudoTcp(this);
    BareEnd() {
        // Non-blocking, so receiveAll stops at an empty queue instead of hanging the only thread.
        fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        tcp->SetOption(IPseudoTcp::OPT_NODELAY, 1);
        tcp->SetOption(IPseudoTcp::OPT_ACKDELAY, 0);
        tcp->SetOption(IPseudoTcp::OPT_RCVBUF, tqStunnedTcp::kReceiveBuffer);
        tcp->SetOption(IPseudoTcp::OPT_SNDBUF, tqStunnedTcp::kSendBuffer);
    }
    ~BareEnd() override {
        // The pseudo-TCP goes first, while the descriptor its packet callback uses is still open.
        delete tcp;
        ::close(fd);
    }
    // The notifications are ignored because bareRun tries Send and Recv on every turn instead of
    // waiting to be told.
    void OnTcpOpen(IPseudoTcp*) override {}
    void OnTcpReadable(IPseudoTcp*) override {}
    void OnTcpWriteable(IPseudoTcp*) override {}
    void OnTcpClosed(IPseudoTcp*, uint32_t) override {}
    // Only a datagram accepted whole counts as success; an error or a short count is reported as
    // WR_FAIL.
    WriteResult TcpWritePacket(IPseudoTcp*, const char* bytes, size_t length) override {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(relayPort);
        return ::sendto(fd, bytes, length, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) ==
                       static_cast<ssize_t>(length)
                   ? WR_SUCCESS
                   : WR_FAIL;
    }
    void Log(int, const char*, va_list) override {}
    void receiveAll(std::vector<char>& buffer) {
        ssize_t n;
        while ((n = ::recv(fd, buffer.data(), buffer.size(), 0)) >= 0) tcp->NotifyPacket(buffer.data(), n);
    }
};

double bareRun(const std::vector<char>& data, double loss, uint32_t seed, uint32_t delayMs, uint16_t mtu) {
    kesptest::Impairment impairment;
    impairment.loss = loss;
    impairment.seed = seed;
    impairment.delayMs = delayMs;
    kesptest::UdpImpairmentRelay relay(impairment);
    BareEnd a, b;
    // Must be set before Connect, since TcpWritePacket reads it for each datagram.
    a.relayPort = relay.portA();
    b.relayPort = relay.portB();
    relay.setEnds(a.port, b.port);
    a.tcp->NotifyMTU(mtu);
    b.tcp->NotifyMTU(mtu);
    a.tcp->Connect();
    b.tcp->Connect();
    std::vector<char> buffer(65536), chunk(256 * 1024);
    pollfd fds[4] = {{a.fd, POLLIN, 0}, {b.fd, POLLIN, 0}, {relay.fdA(), POLLIN, 0}, {relay.fdB(), POLLIN, 0}};
    size_t sent = 0, received = 0;
    bool intact = true;
    uint32_t nextTick = nowMs() + kTickMs;
    // Unlike streamRun, the handshake falls inside the timed loop, so an added delay lengthens
    // this figure by the opening round trips as well.
    const auto start = Clock::now();
    const auto deadline = start + std::chrono::seconds(300);
    while (received < data.size() && Clock::now() < deadline) {
        int n;
        // A Send returning zero or less leaves sent unchanged, so the next turn offers the same
        // bytes again. Each offer is capped at 65536 bytes: 100000 bytes go as 65536, then 34464
        // if the first was taken whole.
        while (sent < data.size() &&
               (n = a.tcp->Send(data.data() + sent, std::min<size_t>(data.size() - sent, 1 << 16))) > 0) {
            sent += static_cast<size_t>(n);
        }
        relay.pump(nowMs());
        a.receiveAll(buffer);
        b.receiveAll(buffer);
        // Runs right after the datagrams are fed in, so bytes that have become readable leave the
        // receive buffer in the same turn and make room for more.
        while ((n = b.tcp->Recv(chunk.data(), chunk.size())) > 0) {
            intact = intact && std::memcmp(chunk.data(), data.data() + received, n) == 0;
            received += static_cast<size_t>(n);
        }
        const uint32_t now = nowMs();
        // The same fixed 50 ms tick as streamRun, so both pseudo-TCP figures share one timer
        // granularity.
        if (static_cast<int32_t>(now - nextTick) >= 0) {
            long timeout;
            for (BareEnd* e : {&a, &b}) {
                if (e->tcp->GetNextClock(now, timeout)) {
                    e->tcp->NotifyWriteAvailable();
                    e->tcp->NotifyClock(now);
                }
            }
            nextTick = now + kTickMs;
        }
        long wait = static_cast<int32_t>(nextTick - nowMs());
        const long due = relay.nextDue(nowMs());
        if (due >= 0) wait = std::min(wait, due);
        ::poll(fds, 4, static_cast<int>(std::max<long>(wait, 0)));
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return received == data.size() && intact ? seconds : -1;
}

// Seconds for a plain loopback TCP connection to carry the same bytes.
double tcpRun(const std::vector<char>& data) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(listener, 1);
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Connecting before accept on one thread works because the kernel completes the handshake from
    // the listen backlog.
    if (::connect(client, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return -1;
    const int server = ::accept(listener, nullptr, nullptr);
    ::close(listener);

    const auto start = Clock::now();
    // Sending needs its own thread: these sockets block, and one thread doing both would stall
    // once the socket buffers filled.
    std::thread writer([&] {
        size_t sent = 0;
        while (sent < data.size()) {
            // A send may take only part of the data, hence the running offset. MSG_NOSIGNAL turns
            // a broken connection into an error return instead of a signal that kills the process.
            const ssize_t n = ::send(client, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
        ::shutdown(client, SHUT_WR);
    });
    std::vector<char> buffer(256 * 1024);
    size_t received = 0;
    bool intact = true;
    ssize_t n;
    // Ends when the writer's shutdown is seen, or on an error; the byte count is checked
    // afterwards, so a short transfer is reported as failed.
    while ((n = ::recv(server, buffer.data(), buffer.size(), 0)) > 0) {
        intact = intact && std::memcmp(buffer.data(), data.data() + received, n) == 0;
        received += static_cast<size_t>(n);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    writer.join();
    ::close(client);
    ::close(server);
    return received == data.size() && intact ? seconds : -1;
}

// Takes a copy, so the caller's order survives the sort, and needs at least one value. For 3, 1,
// 2, 5, 4 it returns index 2 of the sorted list, which is 3.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    const size_t megabytes = argc > 1 ? static_cast<size_t>(std::atoi(argv[1])) : 20;
    // Megabytes here are units of 2^20 bytes: 20 gives 20971520.
    const size_t total = megabytes << 20;
    const uint32_t delayMs = argc > 2 ? static_cast<uint32_t>(std::atoi(argv[2])) : 0;
    Application app(0, nullptr);
    Logger::SetMinimumLogLevel(0);

    std::vector<char> data(total);
    // The fixed seed gives every run the same bytes, and random content makes misplaced or
    // repeated chunks show up in the comparisons.
    std::mt19937 random(1);
    for (char& c : data) c = static_cast<char>(random());

    const double mb = static_cast<double>(total) / (1 << 20);
    double zeroLoss = 0;
    double oneLoss = 0;
    std::printf("%zu MB per run, %u ms added each way, %d pairs (stream, then loopback TCP) per loss rate\n", megabytes,
                delayMs, kPairs);
    for (double loss : {0.0, 0.01, 0.05}) {
        std::vector<double> stream, tcp, ratio, bare;
        for (int pair = 0; pair < kPairs; ++pair) {
            // The stream and the bare pseudo-TCP get the same relay seed within a pair, and seeds
            // 1000 to 1004 recur at each loss rate.
            const double s = streamRun(data, loss, 1000 + pair, delayMs);
            const double t = tcpRun(data);
            const double e = bareRun(data, loss, 1000 + pair, delayMs, 1492);
            // One failed run ends the whole benchmark, and the test for zero also protects the
            // divisions below.
            if (s <= 0 || t <= 0 || e <= 0) {
                std::printf("loss %.0f%%: run %d failed (stream %.3f s, TCP %.3f s, bare %.3f s)\n", loss * 100, pair,
                            s, t, e);
                return 1;
            }
            stream.push_back(mb / s);
            tcp.push_back(mb / t);
            bare.push_back(mb / e);
            // The megabytes cancel out of (mb / s) / (mb / t): 0.5 s for the stream against 0.02 s
            // for TCP gives 0.04.
            ratio.push_back(t / s);  // stream goodput over TCP goodput
        }
        const double m = median(stream);
        std::printf(
            "loss %2.0f%%: stream %8.1f MB/s (min %.1f, max %.1f); TCP %8.1f MB/s; ratio median %.4f (min %.4f, max "
            "%.4f)\n",
            loss * 100, m, *std::min_element(stream.begin(), stream.end()),
            *std::max_element(stream.begin(), stream.end()), median(tcp), median(ratio),
            *std::min_element(ratio.begin(), ratio.end()), *std::max_element(ratio.begin(), ratio.end()));
        std::printf("          pseudo-TCP told a 1492-byte path: %8.1f MB/s (min %.1f, max %.1f)\n", median(bare),
                    *std::min_element(bare.begin(), bare.end()), *std::max_element(bare.begin(), bare.end()));
        // Exact comparison works because loss holds the very literals listed in the loop.
        if (loss == 0.0) zeroLoss = m;
        if (loss == 0.01) oneLoss = m;
    }
    // Compares medians across loss rates, not pairs: 30 MB/s at 1% against 40 at 0% gives 0.75,
    // which meets the target.
    std::printf("1%% loss keeps %.2fx of the 0%% goodput (target >= 0.5x): %s\n", oneLoss / zeroLoss,
                bench::verdict(oneLoss / zeroLoss >= 0.5));
    return bench::anyMissed() ? 1 : 0;
}
