#include "relay/connect/p2p/tqStunnedOffer.h"

#include "relay/connect/p2p/tqStunnedMessageWrite.h"
#include "relay/connect/p2p/tqStunnedUtils.h"
#include "relay/core/buffer/tqDynaByteBuffer.h"
#include "relay/core/tqPlatformAbstractionLayer/HostAddress.h"
#include "relay/support/KespTestSupport.h"
#include "relay/support/NetTestSupport.h"
#include "relay/testkit/CoturnStunServer.h"
#include "relay/testkit/FakePeer.h"
#include "relay/testkit/IcePeer.h"
#include "relay/testkit/RelayTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <thread>

using namespace Kesp;

namespace {

tqStunnedPair candidate(const std::string& publicAddress, int publicPort, const std::string& localAddress,
                        int localPort) {
    tqStunnedPair c;
    c.publicAddress = HostAddress(publicAddress);
    c.publicPort = publicPort;
    c.localAddress = HostAddress(localAddress);
    c.localPort = localPort;
    return c;
}

tqDynaByteBuffer offerText(const std::string& text) {
    return tqDynaByteBuffer(text.c_str(), static_cast<int>(text.size()) + 1);
}

const std::string kOffer =
    "LoGi\n"
    "PaSs\n"
    "4,838861311,203.0.113.7,40000,srflx\n"
    "4,838861311,192.168.1.20,50000,srflx\n";

}  // namespace

TEST(IceOfferTest, SerializeWritesPublicThenLocalLinesAndAFinalNul) {
    tqDynaByteBuffer out;
    ASSERT_TRUE(
        tqStunned::serializeOffer("LoGi", "PaSs", {candidate("203.0.113.7", 40000, "192.168.1.20", 50000)}, out, true));
    ASSERT_EQ(static_cast<int>(kOffer.size()) + 1, out.size());
    EXPECT_EQ(kOffer, std::string(reinterpret_cast<const char*>(out.getPointer()), kOffer.size()));
    EXPECT_EQ(0, out.getPointer()[kOffer.size()]);

    tqDynaByteBuffer publicOnly;
    ASSERT_TRUE(tqStunned::serializeOffer("LoGi", "PaSs", {candidate("203.0.113.7", 40000, "192.168.1.20", 50000)},
                                          publicOnly, false));
    EXPECT_EQ("LoGi\nPaSs\n4,838861311,203.0.113.7,40000,srflx\n",
              std::string(reinterpret_cast<const char*>(publicOnly.getPointer())));
}

TEST(IceOfferTest, ReadingSkips192And10AddressesUnlessPrivateOnesAreAccepted) {
    const std::string text = kOffer + "4,838861311,10.0.0.5,1,srflx\n4,838861311,172.16.0.1,2,srflx\n";
    std::string login, password;
    listOfStunnedPairs found;
    ASSERT_TRUE(tqStunned::deserializeOffer(offerText(text), login, password, found, false));
    EXPECT_EQ("LoGi", login);
    EXPECT_EQ("PaSs", password);
    ASSERT_EQ(2u, found.size());
    EXPECT_EQ("203.0.113.7", found[0].publicAddress.toString());
    EXPECT_EQ(40000, found[0].publicPort);
    EXPECT_FALSE(found[0].localAddress.isValid());
    EXPECT_EQ(0, found[0].localPort);
    EXPECT_EQ("172.16.0.1", found[1].publicAddress.toString());

    ASSERT_TRUE(tqStunned::deserializeOffer(offerText(text), login, password, found, true));
    ASSERT_EQ(4u, found.size());
    EXPECT_EQ("192.168.1.20", found[1].publicAddress.toString());
    EXPECT_EQ(50000, found[1].publicPort);
}

TEST(IceOfferTest, BlankLinesAndBytesAfterTheNulChangeNothing) {
    std::string login, password;
    listOfStunnedPairs plain, spaced;
    ASSERT_TRUE(tqStunned::deserializeOffer(offerText(kOffer), login, password, plain, true));
    std::string text =
        "\n\nLoGi\n\nPaSs\n\n\n4,838861311,203.0.113.7,40000,srflx\n\n4,838861311,192.168.1.20,50000,srflx\n\n";
    text += '\0';
    text += "4,838861311,198.51.100.1,1,srflx\n";  // after the NUL: not part of the offer
    ASSERT_TRUE(tqStunned::deserializeOffer(tqDynaByteBuffer(text.data(), static_cast<int>(text.size())), login,
                                            password, spaced, true));
    EXPECT_EQ("LoGi", login);
    EXPECT_EQ("PaSs", password);
    ASSERT_EQ(plain.size(), spaced.size());
    for (size_t i = 0; i < plain.size(); ++i) {
        EXPECT_EQ(plain[i].publicAddress.toString(), spaced[i].publicAddress.toString());
        EXPECT_EQ(plain[i].publicPort, spaced[i].publicPort);
    }
}

TEST(IceOfferTest, OneBadCandidateLineFailsTheWholeOffer) {
    struct Case {
        const char* line;
        const char* warning;
    } cases[] = {
        {"4,838861311,203.0.113.7,40000", "Not 5 parameters"},
        {"4,838861311,203.0.113.7,40000,srflx,extra", "Not 5 parameters"},
        {"4,838861311,203.0.113.x,40000,srflx", "IP address invalid 203.0.113.x"},
        {"4,838861311,203.0.113.7,-1,srflx", "Port invalid <-1>"},
        {"4,838861311,203.0.113.7,65536,srflx", "Port invalid <65536>"},
        {"4,838861311,203.0.113.7,99999999999999999999,srflx", "Port invalid"},
    };
    for (const Case& c : cases) {
        kesptest::CapturingHandler log;
        std::string login, password;
        listOfStunnedPairs found;
        const std::string text = kOffer + c.line + "\n";
        EXPECT_FALSE(tqStunned::deserializeOffer(offerText(text), login, password, found, true)) << c.line;
        EXPECT_TRUE(found.empty()) << c.line;
        EXPECT_EQ(1u, log.count(c.warning)) << c.line;
        EXPECT_EQ(1u, log.count(std::string("Incorrect line : ") + c.line)) << c.line;
    }
    // A port of 0 and an IPv6 address are read; the bindings drop them later.
    std::string login, password;
    listOfStunnedPairs found;
    ASSERT_TRUE(tqStunned::deserializeOffer(
        offerText("a\nb\n4,838861311,203.0.113.7,0,srflx\n4,838861311,2001:db8::1,7,srflx\n"), login, password, found,
        true));
    ASSERT_EQ(2u, found.size());
    EXPECT_EQ(0, found[0].publicPort);
    EXPECT_EQ(HostAddress::IPv6, found[1].publicAddress.type());
}

TEST(IceOfferTest, TooFewLinesOrNoCandidateLeftFail) {
    kesptest::CapturingHandler log;
    std::string login, password;
    listOfStunnedPairs found;
    EXPECT_FALSE(tqStunned::deserializeOffer(offerText("LoGi\nPaSs\n"), login, password, found, true));
    EXPECT_EQ(1u, log.count("Not enough data"));
    EXPECT_FALSE(tqStunned::deserializeOffer(tqDynaByteBuffer(), login, password, found, true));
    EXPECT_EQ(2u, log.count("Not enough data"));
    // Only private candidates, not accepted: nothing left.
    EXPECT_FALSE(
        tqStunned::deserializeOffer(offerText("a\nb\n4,838861311,10.1.1.1,9,srflx\n"), login, password, found, false));
}

TEST(IceOfferTest, OneTimeCredentialsUseTheAlphabetOnly) {
    const std::string alphabet = mapp;
    ASSERT_EQ(32u, alphabet.size());
    std::set<char> seen;
    for (int i = 0; i < 400; ++i) {
        const std::string text = random4Chars();
        ASSERT_EQ(4u, text.size());
        for (char c : text) {
            ASSERT_NE(std::string::npos, alphabet.find(c)) << text;
            seen.insert(c);
        }
    }
    // 1600 draws reach every character.
    EXPECT_EQ(32u, seen.size());
    for (char excluded : {'I', 'O', 'W', '0', '1', 'b'}) EXPECT_EQ(0u, seen.count(excluded));
}

namespace {

const uint8_t kTxid[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};

// A Binding Success Response with the given address attributes (type, address, port).
tqDynaByteBuffer response(const uint8_t* txid,
                          std::initializer_list<std::tuple<uint16_t, const char*, uint16_t>> blocks,
                          uint16_t type = STUN_BINDING_SUCCESS) {
    tqStunnedMessageWrite message(type, txid);
    for (const auto& [kind, address, port] : blocks) {
        uint8_t block[8];
        EXPECT_TRUE(tqHostPort_to_Block(HostAddress(address), port, kind != STUN_MAPPED_ADDRESS, block));
        message.addAttribute(kind, block, 8);
    }
    message.addFingerPrint();
    tqDynaByteBuffer out;
    message.getStunMessage(out);
    return out;
}

}  // namespace

TEST(IceOfferTest, ProbeAnswerTakesThePreStandardXorAddressOverThePlainOne) {
    struct Case {
        const char* what;
        tqDynaByteBuffer message;
        bool accepted;
        const char* address;
        uint16_t port;
    } cases[] = {
        {"plain only", response(kTxid, {{STUN_MAPPED_ADDRESS, "198.51.100.1", 1000}}), true, "198.51.100.1", 1000},
        {"pre-standard XOR only", response(kTxid, {{STUN_ATTR_XOR_MAPPED_OLD, "198.51.100.2", 2000}}), true,
         "198.51.100.2", 2000},
        {"plain then pre-standard",
         response(kTxid,
                  {{STUN_MAPPED_ADDRESS, "198.51.100.1", 1000}, {STUN_ATTR_XOR_MAPPED_OLD, "198.51.100.2", 2000}}),
         true, "198.51.100.2", 2000},
        {"pre-standard then plain",
         response(kTxid,
                  {{STUN_ATTR_XOR_MAPPED_OLD, "198.51.100.2", 2000}, {STUN_MAPPED_ADDRESS, "198.51.100.1", 1000}}),
         true, "198.51.100.2", 2000},
        {"standard XOR only", response(kTxid, {{STUN_ATTR_XOR_MAPPED2, "198.51.100.3", 3000}}), false, "", 0},
        {"no address", response(kTxid, {}), false, "", 0},
        {"a request", response(kTxid, {{STUN_MAPPED_ADDRESS, "198.51.100.1", 1000}}, STUN_BINDING_REQUEST), false, "",
         0},
    };
    for (const Case& c : cases) {
        HostAddress address;
        uint16_t port = 0;
        EXPECT_EQ(c.accepted, tqStunnedTool_impl::readBindingReply(c.message, kTxid, &address, &port)) << c.what;
        if (c.accepted) {
            EXPECT_EQ(c.address, address.toString()) << c.what;
            EXPECT_EQ(c.port, port) << c.what;
        }
    }
    uint8_t other[12];
    std::memcpy(other, kTxid, 12);
    other[11] ^= 1;
    HostAddress address;
    uint16_t port = 0;
    EXPECT_FALSE(tqStunnedTool_impl::readBindingReply(response(kTxid, {{STUN_MAPPED_ADDRESS, "198.51.100.1", 1000}}),
                                                      other, &address, &port));
}

namespace {

// The library's interfaces in a private network (en0 = 10.1.0.1) and a STUN
// server in the test configuration.
class GatherTest : public ::testing::Test {
protected:
    void configure(uint16_t stunPort) {
        auto settings = kesptest::testOemSettings();
        settings["stunHost"] = "127.0.0.1";
        settings["#stunPort"] = std::to_string(stunPort);
        kesptest::installOemConfiguration(dir_, settings);
    }
    kesptest::TempDir dir_;
    kesptest::CapturingHandler log_;
};

}  // namespace

TEST_F(GatherTest, CoturnGivesEachInterfaceAddressItsCandidate) {
    KESP_NEED_KIT_NETWORK(net);
    kesptest::CoturnStunServer server;
    ASSERT_NE(0, server.port());
    configure(server.port());
    ASSERT_TRUE(server.waitAnswering()) << server.log();
    listOfStunnedPairs found;
    // coturn answers plain MAPPED-ADDRESS beside its XOR forms by default.
    ASSERT_TRUE(tqStunned::gatherCandidates(found)) << server.log();
    ASSERT_EQ(1u, found.size());
    EXPECT_EQ("10.1.0.1", found[0].localAddress.toString());
    EXPECT_EQ("10.1.0.1", found[0].publicAddress.toString());
    EXPECT_NE(0, found[0].localPort);
    EXPECT_EQ(found[0].localPort, found[0].publicPort);
    EXPECT_EQ(1u, log_.count("Using server 127.0.0.1:" + std::to_string(server.port())));
}

TEST_F(GatherTest, AServerSendingOnlyTheStandardXorAddressGivesNoCandidate) {
    KESP_NEED_KIT_NETWORK(net);
    kesptest::CoturnStunServer server({"--no-stun-backward-compatibility"});
    ASSERT_NE(0, server.port());
    configure(server.port());
    ASSERT_TRUE(server.waitAnswering()) << server.log();
    listOfStunnedPairs found;
    EXPECT_FALSE(tqStunned::gatherCandidates(found));
    EXPECT_TRUE(found.empty());
    EXPECT_EQ(1u, log_.count("Failed to probe"));
}

TEST_F(GatherTest, ProbeAnswersFromAnotherPortOrTransactionAreIgnored) {
    KESP_NEED_KIT_NETWORK(net);
    kesptest::IcePeer server{"s", "s", "c", "c", 2};
    ASSERT_TRUE(server.ok());
    configure(server.port(0));
    struct Case {
        const char* what;
        const char* options;
        bool candidate;
    } cases[] = {
        {"from the server's other port", "via=1 mapped=0001", false},
        {"another transaction", "txid=000000000000000000000001 mapped=0001", false},
        {"only the standard XOR form", "mapped=0020", false},
        {"the plain address, properly", "mapped=0001", true},
        {"the pre-standard XOR address", "mapped=8020", true},
    };
    for (const Case& c : cases) {
        listOfStunnedPairs found;
        bool ok = false;
        std::thread gather([&] { ok = tqStunned::gatherCandidates(found); });
        kesptest::IcePeer::Answer request = server.receive(0, 3000);
        EXPECT_EQ("1", request["type"]) << c.what;
        EXPECT_EQ("20", request["len"]) << c.what << ": a bare header";
        server.answer(0, c.options);
        gather.join();
        EXPECT_EQ(c.candidate, ok) << c.what;
        if (c.candidate) {
            ASSERT_EQ(1u, found.size());
            EXPECT_EQ(request["src"], found[0].publicAddress.toString() + ":" + std::to_string(found[0].publicPort));
        }
    }
}

TEST_F(GatherTest, MoreThanTwentyAddressesFailBeforeAnythingIsSent) {
    KESP_NEED_KIT_NETWORK(net);
    // en0 and twenty more interfaces, an address each.
    for (int i = 1; i <= 20; ++i) {
        const std::string name = "en" + std::to_string(i);
        char mac[18];
        std::snprintf(mac, sizeof mac, "02:00:00:00:00:%02x", i);
        ASSERT_TRUE(kesptest::PrivateNetwork::addInterface(name, mac));
        ASSERT_TRUE(kesptest::PrivateNetwork::addAddress(name, "10.2." + std::to_string(i) + ".1/24"));
    }
    kesptest::IcePeer server{"s", "s", "c", "c", 1};
    ASSERT_TRUE(server.ok());
    configure(server.port(0));
    listOfStunnedPairs found;
    EXPECT_FALSE(tqStunned::gatherCandidates(found));
    EXPECT_EQ(1u, log_.count("Too many sockets, maximum is 20"));
    EXPECT_TRUE(server.receive(0, 200).empty());
}
