/*
 * Sends a Binding Request over a real UDP socket to a local STUN server and checks what comes
 * back. The fixture holds the server and the socket for one test. Both tests go through exchange,
 * which builds, sends, receives and parses, and then look up attributes by type in the list it
 * filled.
 */
#include "relay/connect/p2p/tqStunnedClientBindingWrite.h"
#include "relay/connect/p2p/tqStunnedMessageRead.h"
#include "relay/connect/p2p/tqStunnedUtils.h"
#include "relay/core/buffer/tqDynaByteBuffer.h"
#include "relay/core/tqPlatformAbstractionLayer/HostAddress.h"
#include "relay/core/tqPlatformAbstractionLayer/UdpSocket.h"
#include "relay/testkit/CoturnStunServer.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <cstring>
#include <vector>

using namespace Kesp;

namespace {

const uint8_t kCoturnTxid[12] = {0xA1, 0xB2, 0xC3, 0xD4, 5, 6, 7, 8, 9, 10, 11, 12};

class StunCoturnTest : public ::testing::Test {
protected:
    // Port 0 from the server means it did not start, and a fatal failure here skips the test body.
    // Binding to port 0 lets the system choose a free port, which the first test reads back
    // through localPort.
    void SetUp() override {
        ASSERT_NE(0, server_.port()) << "turnserver could not be started";
        ASSERT_TRUE(socket_.bind(HostAddress(HostAddress::LocalHost), 0));
    }

    // Sends a Binding Request from the writer and walks the answer with the reader.
    void exchange(bool useCandidate, uint16_t* type, listOfStunAttributes* attributes) {
        tqStunnedBindingRequest request;
        // Stays true for both tests, because the writer refuses useCandidate on the controlled
        // side.
        request.controlling = true;
        request.leftUser = "ufrg";
        request.rightUser = "mine";
        request.priority = 838861311;
        request.tiebreaker = 0x1122334455667788ULL;
        request.useCandidate = useCandidate;
        tqStunnedClientBindingWrite writer(kCoturnTxid);
        ASSERT_TRUE(writer.setBindingRequest(request, "a-password"));
        tqDynaByteBuffer message;
        ASSERT_TRUE(writer.getStunMessage(message));

        // The server may still be starting: send again until it answers (bounded).
        std::vector<uint8_t> answer(2048);
        ssize_t n = -1;
        // A silent server costs 100 polls of 100 ms, so about ten seconds before the assertion
        // below fails with the server's log.
        for (int attempt = 0; attempt < 100 && n < 0; ++attempt) {
            ASSERT_EQ(message.size(), socket_.sendto(message.getPointer(), message.size(),
                                                     HostAddress(HostAddress::LocalHost), server_.port()));
            pollfd p{socket_.fd(), POLLIN, 0};
            if (poll(&p, 1, 100) == 1) n = socket_.recvfrom(answer.data(), answer.size(), nullptr, nullptr);
        }
        ASSERT_GT(n, 0) << server_.log();

        // Only the n received bytes go in, not the 2048 of the buffer, because the reader compares
        // the header length with the buffer size.
        tqDynaByteBuffer reply(answer.data(), static_cast<int>(n));
        tqStunnedMessageRead reader;
        uint8_t txid[12];
        ASSERT_TRUE(reader.analyzeMessage(reply, txid, type, *attributes));
        EXPECT_EQ(0, std::memcmp(kCoturnTxid, txid, 12));
    }

    // Returns the first match as a pointer into the caller's list, so it is valid only while that
    // list lives unchanged.
    const tqStunAttribute* find(const listOfStunAttributes& attributes, int type) {
        for (const tqStunAttribute& a : attributes) {
            if (a.type == type) return &a;
        }
        return nullptr;
    }

    kesptest::CoturnStunServer server_;
    UdpSocket socket_{Socket::IPv4};
};

}  // namespace

// A real STUN server parses the request the writer builds and answers with
// the socket's own address.
TEST_F(StunCoturnTest, CoturnAnswersTheBuiltBindingRequestWithTheMappedAddress) {
    uint16_t type = 0;
    listOfStunAttributes attributes;
    // An ASSERT inside exchange leaves only exchange; this wrapper stops the test as well, before
    // it looks at an unfilled list.
    ASSERT_NO_FATAL_FAILURE(exchange(false, &type, &attributes));
    EXPECT_EQ(0x0101, type);
    EXPECT_EQ(nullptr, find(attributes, 0x0009)) << "error answer";
    const tqStunAttribute* mapped = find(attributes, STUN_ATTR_XOR_MAPPED2);
    ASSERT_NE(nullptr, mapped);
    ASSERT_EQ(8, mapped->value.size());
    HostAddress address;
    uint16_t port = 0;
    ASSERT_TRUE(tqBlock_to_HostPort(mapped->value.getPointer(), true, &address, &port));
    EXPECT_EQ("127.0.0.1", address.toString());
    EXPECT_EQ(socket_.localPort(), port);
}

// USE-CANDIDATE is an ICE attribute a plain STUN server does not know: it
// names exactly that one as unknown, so it walked every other attribute.
TEST_F(StunCoturnTest, CoturnNamesUseCandidateAsTheOnlyUnknownAttribute) {
    uint16_t type = 0;
    listOfStunAttributes attributes;
    ASSERT_NO_FATAL_FAILURE(exchange(true, &type, &attributes));
    const tqStunAttribute* error = find(attributes, 0x0009);
    ASSERT_NE(nullptr, error);
    ASSERT_GE(error->value.size(), 4);
    // Byte 2 holds the hundreds and byte 3 the rest: 4 and 20 give 420.
    EXPECT_EQ(420, error->value.getPointer()[2] * 100 + error->value.getPointer()[3]);
    const tqStunAttribute* unknown = find(attributes, 0x000A);
    ASSERT_NE(nullptr, unknown);
    // An attribute type takes two bytes, so a size of 2 means exactly one type is listed.
    ASSERT_EQ(2, unknown->value.size());
    EXPECT_EQ(STUN_USE_CANDIDATE, (unknown->value.getPointer()[0] << 8) | unknown->value.getPointer()[1]);
}
