#include "relay/connect/deviceserver/DeviceClient.h"

#include "relay/core/buffer/tqDynaByteBuffer.h"
#include "relay/core/config/OEMConfiguration.h"
#include "relay/core/ids/DeviceID.h"
#include "relay/core/tqPlatformAbstractionLayer/Application.h"
#include "relay/core/tqPlatformAbstractionLayer/Event.h"
#include "relay/core/tqPlatformAbstractionLayer/HostAddress.h"
#include "relay/core/tqPlatformAbstractionLayer/ManualTimeSource.h"
#include "relay/core/tqPlatformAbstractionLayer/Object.h"
#include "relay/core/tqPlatformAbstractionLayer/Thread.h"
#include "relay/core/tqPlatformAbstractionLayer/TimeSource.h"
#include "relay/support/KespTestSupport.h"
#include "relay/testkit/ClockHand.h"
#include "relay/testkit/FakeDeviceServer.h"
#include "relay/testkit/RelayTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using Kesp::DeviceClient;
using Kesp::DeviceID;
using Kesp::HostAddress;
using kesptest::Bytes;
using kesptest::FakeDeviceServer;
using Reply = kesptest::FakeDeviceServer::Reply;

namespace {

const DeviceID kDevice(0x11, 0x22, 0x33);

Bytes deviceBlock(const DeviceID& d) {
    Bytes b{1};
    kesptest::putBE(b, d.word1(), 8);
    kesptest::putBE(b, d.word2(), 8);
    kesptest::putBE(b, d.word3(), 8);
    return b;
}

Reply sendReply(Bytes bytes) {
    Reply r;
    r.bytes = std::move(bytes);
    return r;
}

class DeviceClientTest : public ::testing::Test {
protected:
    DeviceClientTest() {
        Kesp::TimeSource::install(&clock_);
        kesptest::installOemConfiguration(dir_, kesptest::testOemSettings());
    }
    ~DeviceClientTest() override {
        app_.reset();
        Kesp::TimeSource::install(nullptr);
    }
    void SetUp() override {
        if (!net_.ok()) GTEST_SKIP() << "skipped: " << net_.reason();
        ASSERT_TRUE(Kesp::OEMConfiguration::load()) << Kesp::OEMConfiguration::lastError();
    }
    // The library application, pointed at the fake by its command line.
    void start(FakeDeviceServer::Script script) {
        server_ = std::make_unique<FakeDeviceServer>(std::move(script));
        startFor(server_->port());
    }
    void startFor(uint16_t port) {
        args_ = {"kesp", "--device-server-host", "127.0.0.1", "--device-server-port", std::to_string(port)};
        std::vector<const char*> argv;
        for (const std::string& a : args_) argv.push_back(a.c_str());
        app_ = std::make_unique<Kesp::Application>(static_cast<int>(argv.size()), argv.data());
    }

    kesptest::KitNetwork net_;
    kesptest::TempDir dir_;
    Kesp::ManualTimeSource clock_;
    std::vector<std::string> args_;
    std::unique_ptr<FakeDeviceServer> server_;
    std::unique_ptr<Kesp::Application> app_;
};

}  // namespace

TEST_F(DeviceClientTest, StatusRequestsCarryTheirSequenceAndTheStatusesInOrder) {
    start([](const FakeDeviceServer::Request& r) {
        const uint16_t seq = r.sequence == 2 ? 1 : r.sequence;  // the second is answered with the first's number
        return sendReply(FakeDeviceServer::reply(15, seq, kesptest::tlv("STAT", {0, 2, 1})));
    });
    DeviceClient client;
    const std::vector<DeviceID> devices{kDevice, DeviceID(4, 5, 6), DeviceID(7, 8, 9)};
    std::vector<DeviceClient::DeviceStatus> statuses;
    ASSERT_EQ(client.getStatus(devices, statuses), 0);
    EXPECT_EQ(statuses, (std::vector<DeviceClient::DeviceStatus>{0, 2, 1}));
    EXPECT_EQ(client.getStatus(devices, statuses), DeviceClient::kBadSequence);

    const auto requests = server_->requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].sequence, 1);
    EXPECT_EQ(requests[1].sequence, 2);
    for (const auto& r : requests) {
        EXPECT_TRUE(r.checksOk);
        EXPECT_EQ(r.flags, 0x58);
        EXPECT_EQ(r.service, 59);
        EXPECT_EQ(r.type, 14);
        ASSERT_EQ(r.records.size(), 1u);
        EXPECT_EQ(r.records[0].tag, "DEVI");
        EXPECT_EQ(r.records[0].value,
                  kesptest::cat({deviceBlock(devices[0]), deviceBlock(devices[1]), deviceBlock(devices[2])}));
    }
    EXPECT_EQ(server_->connections(), 1);  // a mismatch leaves the connection open
}

TEST_F(DeviceClientTest, DamagedAndUnexpectedRepliesTable) {
    struct Case {
        const char* why;
        std::function<Bytes(uint16_t seq)> reply;
        int expected;
    } cases[] = {
        {"error type 247", [](uint16_t s) { return FakeDeviceServer::reply(247, s, {}); }, 7},
        {"error type 249", [](uint16_t s) { return FakeDeviceServer::reply(249, s, {}); }, 7},
        {"another reply type", [](uint16_t s) { return FakeDeviceServer::reply(13, s, {}); }, 7},
        {"payload type differs",
         [](uint16_t s) {
             return FakeDeviceServer::frame(11, s, kesptest::cat({Bytes{12, 0, 0}, kesptest::tlvU8("INTE", 1)}));
         },
         8},
        {"header check",
         [](uint16_t s) {
             Bytes f = FakeDeviceServer::reply(11, s, kesptest::tlvU8("INTE", 1));
             f[16] ^= 1;
             return f;
         },
         4},
        {"payload checksum",
         [](uint16_t s) {
             Bytes f = FakeDeviceServer::reply(11, s, kesptest::tlvU8("INTE", 1));
             f.back() ^= 1;
             return f;
         },
         5},
        {"no INTE", [](uint16_t s) { return FakeDeviceServer::reply(11, s, kesptest::tlvU8("XXXX", 1)); }, 10},
        {"records cut short",
         [](uint16_t s) {
             return FakeDeviceServer::reply(11, s, Bytes{'I', 'N', 'T', 'E', 5, 1});
         },
         10},
        {"address block of 8 bytes",
         [](uint16_t s) {
             return FakeDeviceServer::reply(
                 11, s, kesptest::cat({kesptest::tlvU8("INTE", 0), kesptest::tlv("ADDR", Bytes(8, 1))}));
         },
         10},
    };
    std::atomic<size_t> next{0};  // the fake's thread reads it
    start([&](const FakeDeviceServer::Request& r) { return sendReply(cases[next.load()].reply(r.sequence)); });
    DeviceClient client;
    for (; next < std::size(cases); ++next) {
        HostAddress address;
        uint16_t port = 0;
        bool internal = false;
        EXPECT_EQ(client.getDirectAddress(kDevice, address, port, internal), cases[next].expected) << cases[next].why;
    }
    EXPECT_EQ(server_->connections(), 1);
}

TEST_F(DeviceClientTest, DirectAndRelayAddresses) {
    start([](const FakeDeviceServer::Request& r) {
        switch (r.sequence) {
            case 1:  // INTE 0, no address
                return sendReply(FakeDeviceServer::reply(11, 1, kesptest::tlvU8("INTE", 0)));
            case 2:
                return sendReply(FakeDeviceServer::reply(
                    11, 2,
                    kesptest::cat(
                        {kesptest::tlvU8("INTE", 1),
                         kesptest::tlv("ADDR", FakeDeviceServer::addressBlock(1, {192, 168, 1, 20}, 8080))})));
            case 3:  // relay without SESS
                return sendReply(FakeDeviceServer::reply(
                    13, 3, kesptest::tlv("ADDR", FakeDeviceServer::addressBlock(1, {10, 0, 0, 7}, 443))));
            default:
                return sendReply(FakeDeviceServer::reply(
                    13, r.sequence,
                    kesptest::cat({kesptest::tlvU64("SESS", 0x0102030405060708ULL),
                                   kesptest::tlv("ADDR", FakeDeviceServer::addressBlock(1, {10, 0, 0, 7}, 443))})));
        }
    });
    DeviceClient client;
    HostAddress address(std::string("1.1.1.1"));
    uint16_t port = 5;
    bool internal = true;
    ASSERT_EQ(client.getDirectAddress(kDevice, address, port, internal), 0);
    EXPECT_FALSE(address.isValid());
    EXPECT_EQ(port, 0);
    EXPECT_FALSE(internal);
    ASSERT_EQ(client.getDirectAddress(kDevice, address, port, internal), 0);
    EXPECT_EQ(address.toString(), "192.168.1.20");
    EXPECT_EQ(port, 8080);
    EXPECT_TRUE(internal);
    uint64_t session = 0;
    EXPECT_EQ(client.getRelayAddress(kDevice, address, port, session), DeviceClient::kBadRecords);
    ASSERT_EQ(client.getRelayAddress(kDevice, address, port, session), 0);
    EXPECT_EQ(session, 0x0102030405060708ULL);
    EXPECT_EQ(address.toString(), "10.0.0.7");
    EXPECT_EQ(port, 443);
    const auto requests = server_->requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[0].type, 10);
    EXPECT_EQ(requests[0].frame.size(), 48u);
    EXPECT_EQ(requests[3].type, 12);
    EXPECT_EQ(requests[3].records[0].value, deviceBlock(kDevice));
}

TEST_F(DeviceClientTest, ExtendedStatusAndItsFallback) {
    start([](const FakeDeviceServer::Request& r) {
        if (r.sequence == 1) {
            return sendReply(FakeDeviceServer::reply(
                69, 1, kesptest::cat({kesptest::tlvU8("STAT", 2), kesptest::tlvU32("CAPA", 1)})));
        }
        if (r.type == 68) return sendReply(FakeDeviceServer::reply(247, r.sequence, {}));  // an older server
        return sendReply(FakeDeviceServer::reply(15, r.sequence, kesptest::tlv("STAT", {0})));
    });
    DeviceClient client;
    DeviceClient::DeviceStatus status = 9;
    uint32_t caps = 9;
    ASSERT_EQ(client.getExtendedStatus(kDevice, status, caps), 0);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(caps, DeviceClient::kCapabilityIce);
    ASSERT_EQ(client.getExtendedStatus(kDevice, status, caps), 0);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(caps, 0u);
    const auto requests = server_->requests();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[1].type, 68);
    EXPECT_EQ(requests[2].type, 14);
}

TEST_F(DeviceClientTest, IceOfferExchange) {
    start([](const FakeDeviceServer::Request& r) {
        const Bytes* offer = kesptest::findRecord(r.records, "OFFR");
        Bytes answer = offer != nullptr ? *offer : Bytes{};
        answer.push_back('!');
        return sendReply(FakeDeviceServer::reply(
            67, r.sequence, kesptest::cat({kesptest::tlvU64("SESS", 77), kesptest::tlv("OFFR", answer)})));
    });
    DeviceClient client;
    const std::string text(300, 'o');
    Kesp::tqDynaByteBuffer local(text.data(), static_cast<int>(text.size()));
    Kesp::tqDynaByteBuffer remote;
    uint64_t session = 0;
    ASSERT_EQ(client.getIcedOffer(kDevice, local, session, remote), 0);
    EXPECT_EQ(session, 77u);
    EXPECT_EQ(remote.toString(), text + "!");
}

TEST_F(DeviceClientTest, ARepliesArrivingByteByByteAndStrayBytesAfterIt) {
    start([](const FakeDeviceServer::Request& r) {
        Reply reply = sendReply(
            kesptest::cat({FakeDeviceServer::reply(15, r.sequence, kesptest::tlv("STAT", {2})), Bytes{0x99, 0x98}}));
        reply.byteByByte = true;
        return reply;
    });
    kesptest::CapturingHandler log;
    DeviceClient client;
    std::vector<DeviceClient::DeviceStatus> statuses;
    ASSERT_EQ(client.getStatus({kDevice}, statuses), 0);
    EXPECT_EQ(statuses, std::vector<DeviceClient::DeviceStatus>{2});
    // The stray byte is dropped while idle; the next exchange is unharmed.
    // The stray bytes are dropped one at a time while no request waits.
    while (log.count("OOops ! out of band data, This should not happen") < 2) Kesp::Application::ProcessEvents(true);
    ASSERT_EQ(client.getStatus({kDevice}, statuses), 0);
}

TEST_F(DeviceClientTest, ASilentServerTimesOutAndTheNextRequestReconnects) {
    std::atomic<kesptest::ClockHand*> hand{nullptr};
    start([&](const FakeDeviceServer::Request& r) {
        if (r.sequence == 1) {
            hand.load()->advanceLater(DeviceClient::kTimeoutMs);
            return Reply{Reply::Silence, {}, false};
        }
        return sendReply(FakeDeviceServer::reply(15, r.sequence, kesptest::tlv("STAT", {0})));
    });
    hand = new kesptest::ClockHand(clock_);  // bound to the library's main thread, now there is one
    DeviceClient client;
    std::vector<DeviceClient::DeviceStatus> statuses;
    EXPECT_EQ(client.getStatus({kDevice}, statuses), DeviceClient::kTimeout);
    ASSERT_EQ(client.getStatus({kDevice}, statuses), 0);
    EXPECT_EQ(server_->connections(), 2);
    EXPECT_EQ(server_->requests()[1].sequence, 2);  // the counter survives a reconnection
    server_.reset();
    delete hand.load();
}

TEST_F(DeviceClientTest, NothingIsDecidedJustBeforeTheTimeOut) {
    // Opens a latch when the client's thread runs its event.
    struct Opener : Kesp::Object {
        kesptest::Latch latch;
        void event(Kesp::Event* e) override {
            if (e->type() == 77) {
                latch.open();
                return;
            }
            Object::event(e);
        }
    };
    std::atomic<kesptest::ClockHand*> hand{nullptr};
    std::atomic<Opener*> opener{nullptr};
    start([&](const FakeDeviceServer::Request& r) {
        // In order on the client's thread: the clock moves to 1 ms short, then the reply is let go.
        hand.load()->advanceLater(DeviceClient::kTimeoutMs - 1);
        Kesp::Application::PostEvent(opener.load(), new Kesp::Event(77));
        opener.load()->latch.wait(std::chrono::seconds(20));
        return sendReply(FakeDeviceServer::reply(15, r.sequence, kesptest::tlv("STAT", {1})));
    });
    hand = new kesptest::ClockHand(clock_);
    opener = new Opener();
    DeviceClient client;
    std::vector<DeviceClient::DeviceStatus> statuses;
    EXPECT_EQ(client.getStatus({kDevice}, statuses), 0);
    EXPECT_EQ(statuses, std::vector<DeviceClient::DeviceStatus>{1});
    server_.reset();
    delete opener.load();
    delete hand.load();
}

TEST_F(DeviceClientTest, NobodyListeningGivesNoConnection) {
    uint16_t port;
    {
        kesptest::FakePeer gone([](kesptest::Conn&, int) {});
        port = gone.port();
    }
    startFor(port);
    kesptest::CapturingHandler log;
    DeviceClient client;
    std::vector<DeviceClient::DeviceStatus> statuses;
    EXPECT_EQ(client.getStatus({kDevice}, statuses), DeviceClient::kNoConnection);
    EXPECT_EQ(log.count(":" + std::to_string(port) + " ... NOPE"), 1u);
    EXPECT_EQ(client.getStatus({}, statuses), DeviceClient::kBadRecords);  // nothing to ask
}

TEST_F(DeviceClientTest, ARequestFromInsideAWaitIsBusy) {
    start([](const FakeDeviceServer::Request& r) {
        return sendReply(FakeDeviceServer::reply(15, r.sequence, kesptest::tlv("STAT", {0})));
    });
    DeviceClient client;
    struct Intruder : Kesp::Object {
        DeviceClient* client = nullptr;
        int result = -1;
        void event(Kesp::Event* e) override {
            if (e->type() != 7) return Object::event(e);
            std::vector<DeviceClient::DeviceStatus> s;
            result = client->getStatus({kDevice}, s);
        }
    };
    auto* intruder = new Intruder();
    intruder->client = &client;
    Kesp::Application::PostEvent(intruder, new Kesp::Event(7));
    std::vector<DeviceClient::DeviceStatus> statuses;
    ASSERT_EQ(client.getStatus({kDevice}, statuses), 0);
    EXPECT_EQ(intruder->result, DeviceClient::kBusy);
    EXPECT_EQ(server_->requests().size(), 1u);
    delete intruder;
}

TEST_F(DeviceClientTest, OversizedOrGarbageRepliesAreReportedFailures) {
    start([](const FakeDeviceServer::Request& r) {
        if (r.sequence == 1) {
            Bytes f = FakeDeviceServer::reply(15, 1, {});
            f[8] = 0x7F;  // announces about 2 GiB
            return sendReply(f);
        }
        if (r.sequence == 2) {  // garbage where a frame belongs
            return sendReply(kesptest::cat({Bytes(8, 'z'), Bytes{0, 0, 0, 3}, Bytes(5, 'z'), Bytes{'a', 'b', 'c'}}));
        }
        return Reply{Reply::Close, {}, false};
    });
    kesptest::CapturingHandler log;
    DeviceClient client;
    std::vector<DeviceClient::DeviceStatus> statuses;
    EXPECT_EQ(client.getStatus({kDevice}, statuses), DeviceClient::kNoConnection);  // the connection is dropped
    EXPECT_EQ(client.getStatus({kDevice}, statuses), DeviceClient::kBadHeader);
    EXPECT_EQ(log.count("Refusing a message of 2130706435 bytes"), 1u);
    EXPECT_EQ(client.getStatus({kDevice}, statuses), DeviceClient::kNoConnection);  // closed while waiting
    EXPECT_EQ(server_->connections(), 2);
}
