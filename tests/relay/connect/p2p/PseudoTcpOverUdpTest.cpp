/*
 * Sends 20 MB through two PseudoTcp ends, each on its own loopback UDP socket, with a relay
 * between them that loses, reorders and duplicates datagrams. The main loop fills the sender,
 * pumps the relay, reads both sockets and compares what arrives with the source. Real sockets are
 * combined with a manual clock, so the loop moves time only when nothing progressed and no
 * datagram seems to be on its way. The datagram counters of the ends and of the relay make that
 * decision possible.
 */
#include "relay/connect/p2p/PseudoTcp.h"

#include "relay/connect/p2p/PseudoTcpTime.h"
#include "relay/core/tqPlatformAbstractionLayer/ManualTimeSource.h"
#include "relay/testkit/UdpImpairmentRelay.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <random>
#include <vector>

using Kesp::IPseudoTcp;
using Kesp::IPseudoTcpNotify;
using Kesp::cricket::PseudoTcp;

namespace {

// One end of the transfer: the protocol on a UDP socket that talks to the relay.
struct UdpEnd : IPseudoTcpNotify {
    int fd = -1;
    uint16_t port = 0;
    // Must be set before Connect, because every packet the protocol writes goes to this port.
    uint16_t relayPort = 0;
    // Datagrams, not bytes. The transfer loop compares them with the relay's counters to find out
    // whether something is still in transit.
    uint64_t sent = 0, received = 0;
    PseudoTcp tcp{this, 0};
    // Larger than any UDP payload, so recv never cuts a datagram short.
    std::vector<char> buffer = std::vector<char>(65536);

    UdpEnd() {
        // Non-blocking, so that receiveAll can read until the socket is empty and then return.
        fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        // The port stays 0, so the system picks a free one, and getsockname below reads it back.
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        socklen_t len = sizeof a;
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
        // Asks for 8 MiB so that bursts fit into the socket. Losses should come from the relay,
        // though the system may grant less.
        const int size = 8 << 20;
        ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size);
    }
    ~UdpEnd() override { ::close(fd); }

    void OnTcpOpen(IPseudoTcp*) override {}
    void OnTcpReadable(IPseudoTcp*) override {}
    void OnTcpWriteable(IPseudoTcp*) override {}
    void OnTcpClosed(IPseudoTcp*, uint32_t) override {}
    WriteResult TcpWritePacket(IPseudoTcp*, const char* bytes, size_t length) override {
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        to.sin_port = htons(relayPort);
        // Only a datagram sent whole counts as written. A failed send must not raise the counter,
        // or the loop would wait for a datagram that never left.
        if (::sendto(fd, bytes, length, 0, reinterpret_cast<sockaddr*>(&to), sizeof to) !=
            static_cast<ssize_t>(length)) {
            return WR_FAIL;
        }
        ++sent;
        return WR_SUCCESS;
    }
    void Log(int, const char*, va_list) override {}

    bool receiveAll() {
        bool any = false;
        ssize_t n;
        // A length of 0 is a valid datagram and keeps the loop going; only an error, normally an
        // empty socket, ends it. NotifyPacket may send from within this loop.
        while ((n = ::recv(fd, buffer.data(), buffer.size(), 0)) >= 0) {
            ++received;
            tcp.NotifyPacket(buffer.data(), static_cast<size_t>(n));
            any = true;
        }
        return any;
    }
};

struct TransferCase {
    const char* name;
    uint16_t mtu;        // 0: the protocol's default packet size
    bool streamOptions;  // the stunned stream's: no delay, 71680 / 40960 buffers
    // Probabilities as fractions: 0.02 means 2%.
    double loss, reorder, duplicate;
    uint32_t seed;
};

class PseudoTcpOverUdpTest : public ::testing::TestWithParam<TransferCase> {
protected:
    void SetUp() override { Kesp::TimeSource::install(&clock_); }
    void TearDown() override { Kesp::TimeSource::install(nullptr); }
    Kesp::ManualTimeSource clock_;
};

// 20 MB from one end to the other through 2% loss, reordering and a little
// duplication; the protocol's clock only moves when no datagram is on its way.
TEST_P(PseudoTcpOverUdpTest, TwentyMegabytesArriveIntactOverLossAndReordering) {
    kesptest::Impairment impairment;
    impairment.loss = GetParam().loss;
    impairment.reorder = GetParam().reorder;
    impairment.duplicate = GetParam().duplicate;
    impairment.seed = GetParam().seed;
    kesptest::UdpImpairmentRelay relay(impairment);
    ASSERT_TRUE(relay.ok());
    UdpEnd a, b;
    // The ports have to be crossed in two steps: each end learns its side of the relay, then the
    // relay learns where the ends are bound.
    a.relayPort = relay.portA();
    b.relayPort = relay.portB();
    relay.setEnds(a.port, b.port);
    if (GetParam().streamOptions) {
        for (UdpEnd* e : {&a, &b}) {
            // Options are set before Connect because the connect message already announces the
            // window scale, which depends on the receive buffer.
            e->tcp.SetOption(IPseudoTcp::OPT_NODELAY, 1);
            e->tcp.SetOption(IPseudoTcp::OPT_RCVBUF, 71680);
            e->tcp.SetOption(IPseudoTcp::OPT_SNDBUF, 40960);
        }
    }
    if (GetParam().mtu != 0) {
        a.tcp.NotifyMTU(GetParam().mtu);
        b.tcp.NotifyMTU(GetParam().mtu);
    }

    const size_t total = 20u << 20;
    std::vector<char> source(total);
    std::mt19937 random(7);
    // Four bytes per step; 20 MiB is 20971520 bytes, a multiple of 4, so the last copy ends
    // exactly at the buffer's end. The fixed seed gives every run the same data.
    for (size_t i = 0; i < total; i += 4) {
        const uint32_t r = random();
        std::copy_n(reinterpret_cast<const char*>(&r), 4, source.begin() + i);
    }
    size_t sentBytes = 0, receivedBytes = 0;
    bool intact = true;
    std::vector<char> chunk(256 * 1024);

    ASSERT_EQ(0, a.tcp.Connect());
    ASSERT_EQ(0, b.tcp.Connect());
    auto now = [] { return Kesp::talk_base::Time(); };
    int waits = 0;
    // The step limit turns a stalled transfer into a failed byte count instead of an endless loop.
    for (long step = 0; step < 5000000 && receivedBytes < total; ++step) {
        bool progress = false;
        while (sentBytes < total) {
            // Send may take less than offered. A result of 0 or below means it takes nothing now,
            // and the rest is tried again in a later step.
            const int n = a.tcp.Send(source.data() + sentBytes, std::min<size_t>(total - sentBytes, 1 << 16));
            if (n <= 0) break;
            sentBytes += n;
            progress = true;
        }
        // The |= operator does not short-circuit, so the relay and both ends are served in every
        // step, whatever moved first.
        progress |= relay.pump(now()) > 0;
        progress |= a.receiveAll();
        progress |= b.receiveAll();
        int n;
        while ((n = b.tcp.Recv(chunk.data(), chunk.size())) > 0) {
            // receivedBytes is the stream offset of this chunk, so it may only grow after the
            // comparison. One mismatch keeps intact false for good.
            intact = intact && std::equal(chunk.begin(), chunk.begin() + n, source.begin() + receivedBytes);
            receivedBytes += n;
            progress = true;
        }
        if (progress) continue;
        // A datagram still in the kernel: wait for it rather than let time pass.
        const bool inTransit = a.sent > relay.stats().received[0] || b.sent > relay.stats().received[1] ||
                               relay.stats().forwarded[0] > a.received || relay.stats().forwarded[1] > b.received;
        // A datagram the kernel dropped leaves the counters unequal for good. Each fruitless poll
        // costs a real second, so after 100 of them this test is switched off and time may move
        // again.
        if (inTransit && waits < 100) {
            pollfd fds[4] = {{a.fd, POLLIN, 0}, {b.fd, POLLIN, 0}, {relay.fdA(), POLLIN, 0}, {relay.fdB(), POLLIN, 0}};
            if (::poll(fds, 4, 1000) == 0) ++waits;  // given up as lost by the kernel
            continue;
        }
        // Time jumps to the nearest event of either end or the relay, with 4000 ms as the cap. A
        // negative nextDue adds no event, and the minimum of 1 ms guarantees that the clock moves.
        long ta = 4000, tb = 4000;
        a.tcp.GetNextClock(now(), ta);
        b.tcp.GetNextClock(now(), tb);
        long next = std::min(ta, tb);
        const long due = relay.nextDue(now());
        if (due >= 0) next = std::min(next, due);
        clock_.advanceMilliseconds(std::max<long>(next, 1));
        a.tcp.NotifyClock(0);
        b.tcp.NotifyClock(0);
        ASSERT_NE(IPseudoTcp::TCP_CLOSED, a.tcp.State());
    }
    EXPECT_EQ(total, receivedBytes);
    EXPECT_TRUE(intact);
    // Without this a relay that passed everything through would make the test succeed without
    // testing recovery.
    EXPECT_GT(relay.stats().dropped, 0u);
    if (GetParam().reorder > 0) {
        EXPECT_GT(relay.stats().reordered, 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, PseudoTcpOverUdpTest,
                         ::testing::Values(TransferCase{"defaultPacketSize", 0, false, 0.02, 0.03, 0.01, 4242},
                                           TransferCase{"ethernetPath", 1492, false, 0.02, 0.03, 0.01, 4242},
                                           TransferCase{"streamOptionsEthernetPath", 1492, true, 0.01, 0, 0, 1003},
                                           TransferCase{"streamOptionsReordered", 1492, true, 0.02, 0.03, 0.01, 77}),
                         [](const ::testing::TestParamInfo<TransferCase>& info) {
                             // The name becomes part of the test's name, where GoogleTest wants
                             // unique names made of letters and digits.
                             return std::string(info.param.name);
                         });

}  // namespace
