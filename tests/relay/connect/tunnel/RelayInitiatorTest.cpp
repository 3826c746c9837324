#include "relay/connect/tunnel/RelayInitiator.h"

#include "relay/connect/tunnel/TunnelTestSupport.h"
#include "relay/core/tqPlatformAbstractionLayer/IStreamReadHandler.h"
#include "relay/support/KespTestSupport.h"
#include "relay/testkit/FakeRelay.h"

using kesptest::Bytes;
using kesptest::FakeRelay;
using tunneltest::Client;

namespace {

struct Collector : Kesp::IStreamReadHandler {
    Bytes got;
    bool done = false;
    void readData(void* data, int64_t length) override {
        if (data != nullptr && length > 0)
            got.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + length);
        done = true;
    }
};

class RelayInitiatorTest : public tunneltest::TunnelFixture {
protected:
    // Runs the relay handshake against the fake; returns the client's report.
    void run(FakeRelay& relay, uint64_t session = 0x1122334455667788ULL) {
        delete tcp_;
        tcp_ = tunneltest::connectTo(relay.port());
        client_ = std::make_unique<Client>();
        client_->make = [session] { return new Kesp::RelayInitiator(Kesp::DeviceID(), session); };
        client_->handleStream(tcp_);
        ASSERT_TRUE(tunneltest::runUntil([&] { return client_->reports > 0; }));
        EXPECT_EQ(client_->reports, 1);
    }
    ~RelayInitiatorTest() override { delete tcp_; }
    Kesp::TcpStream* tcp_ = nullptr;
    std::unique_ptr<Client> client_;
};

}  // namespace

TEST_F(RelayInitiatorTest, AnAnswerByteByByteIsAcceptedAndWhatFollowsStaysInTheStream) {
    FakeRelay relay({FakeRelay::answerFor(0), true, kesptest::bytesOf("TAIL"), {}});
    kesptest::CapturingHandler log;
    run(relay);
    EXPECT_EQ(client_->accepted, tcp_);
    EXPECT_EQ(log.count("Accepting relay session #1234605616436508552"), 1u);
    // The request: version 1, length, code 31, SEND (byte 1, 24 zeros), SESS.
    Bytes sess;
    kesptest::putBE(sess, 0x1122334455667788ULL, 8);
    Bytes send(25, 0);
    send[0] = 1;
    EXPECT_EQ(relay.request(),
              FakeRelay::message(31, kesptest::cat({kesptest::tlv("SEND", send), kesptest::tlv("SESS", sess)})));
    EXPECT_EQ(relay.request().size(), 47u);
    // The bytes after the answer are the next reader's.
    Collector next;
    uint8_t buffer[16];
    tcp_->asyncReadData(buffer, 4, &next);
    ASSERT_TRUE(tunneltest::runUntil([&] { return next.done; }));
    EXPECT_EQ(next.got, kesptest::bytesOf("TAIL"));
}

TEST_F(RelayInitiatorTest, RefusalsTable) {
    struct Case {
        const char* why;
        Bytes answer;
        const char* logged;  // null: nothing but the rejection
    } cases[] = {
        {"time-out", FakeRelay::answerFor(2), "There was a timeout for session #"},
        {"general", FakeRelay::answerFor(1), "There was a general error for session #"},
        {"other value", FakeRelay::answerFor(7), nullptr},
        {"version 2", Bytes{2, 0, 4, 32, 'E', 'R', 'R', 'O'}, "Unknown protocol for session #"},
        {"code 33", FakeRelay::message(33, kesptest::tlvU8("ERRO", 0)), "Unknown protocol for session #"},
        {"no ERRO", FakeRelay::message(32, kesptest::tlvU8("XXXX", 0)), "Relay server answer is wrongly formatted"},
        {"too long", kesptest::cat({Bytes{1, 0x04, 0x00, 32}, Bytes(1020, 0)}), "Relay server answer is too long"},
        {"closed early", Bytes{1, 0}, "There was a connection error: 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        FakeRelay::Script s{c.answer, false, {}, {}};
        if (std::string(c.why) == "closed early") s.session = [](kesptest::Conn&) {};
        FakeRelay relay(s);
        kesptest::CapturingHandler log("RelayInitiator");
        run(relay);
        EXPECT_EQ(client_->rejected, tcp_);
        EXPECT_EQ(client_->accepted, nullptr);
        if (c.logged != nullptr) {
            EXPECT_EQ(log.count(c.logged), 1u);
        } else {
            EXPECT_TRUE(log.lines().empty());
        }
    }
}
