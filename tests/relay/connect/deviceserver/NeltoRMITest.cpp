#include "relay/connect/deviceserver/NeltoRMI.h"

#include "relay/connect/deviceserver/NeltoDeviceID.h"
#include "relay/connect/deviceserver/NeltoHostAddress.h"
#include "relay/connect/deviceserver/NeltoServersConfig.h"
#include "relay/core/config/OEMConfiguration.h"
#include "relay/core/ids/DeviceID.h"
#include "relay/core/serialize/TlvTypes.h"
#include "relay/core/serialize/tqSerialize.h"
#include "relay/core/tqPlatformAbstractionLayer/Application.h"
#include "relay/core/tqPlatformAbstractionLayer/HostAddress.h"
#include "relay/support/KespTestSupport.h"
#include "relay/testkit/FakeDeviceServer.h"
#include "relay/testkit/RelayTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using Kesp::DeviceID;
using Kesp::HostAddress;
using Kesp::NeltoDeviceID;
using Kesp::NeltoHostAddress;
using Kesp::NeltoRMI;
using kesptest::Bytes;
using kesptest::FakeDeviceServer;

namespace {

class NeltoTest : public ::testing::Test {
protected:
    NeltoTest() {
        kesptest::installOemConfiguration(dir_, kesptest::testOemSettings());
        EXPECT_TRUE(Kesp::OEMConfiguration::load());
    }
    kesptest::TempDir dir_;
};

// A received frame fed to the object the way the device-server client feeds it.
bool feed(NeltoRMI& rmi, const Bytes& bytes) {
    rmi.beginRead();
    size_t at = 0;
    while (!rmi.isComplete()) {
        const size_t want = rmi.readBufferSz();
        if (at + want > bytes.size()) return false;
        std::memcpy(rmi.readBuffer(), bytes.data() + at, want);
        if (!rmi.receivedData(rmi.readBuffer(), want)) return false;
        at += want;
    }
    return true;
}

}  // namespace

TEST_F(NeltoTest, TheFirstStatusRequestIsTheTableFrame) {
    NeltoRMI rmi(59);
    rmi.reserve(34);
    EXPECT_GE(rmi.messageBufferSz(), 34u);
    rmi.Write8(rmi.messageBuffer(), 10);
    Kesp::tqSerialize writer(rmi.messageBuffer() + 1, static_cast<uint32_t>(rmi.messageBufferSz() - 1));
    const NeltoDeviceID id(DeviceID(1, 2, 3));
    ASSERT_TRUE(writer.rawWrite(Kesp::tqTag("DEVI"), id.rawBytes(), 25));
    ASSERT_EQ(writer.used(), 30);
    rmi.beginWrite(10, 1, 0x58);
    rmi.finishWrite(31);
    EXPECT_EQ(rmi.messageBufferSz(), 31u);
    const Bytes sent(rmi.writeBuffer(), rmi.writeBuffer() + rmi.writeBufferSz());
    ASSERT_EQ(sent.size(), 48u);
    EXPECT_EQ(Bytes(sent.begin(), sent.begin() + 8), (Bytes{0xFE, 0x58, 0x00, 0x01, 59, 0, 0, 10}));
    EXPECT_EQ(kesptest::getBE(sent.data() + 8, 4), 31u);
    // The same frame built independently from the table.
    const Bytes payload = kesptest::cat({Bytes{10}, kesptest::tlv("DEVI", Bytes(id.rawBytes(), id.rawBytes() + 25))});
    EXPECT_EQ(sent, FakeDeviceServer::frame(10, 1, payload));
}

TEST_F(NeltoTest, ChecksCatchEveryChangedHeaderByteAndPayloadByte) {
    const Bytes good = FakeDeviceServer::frame(15, 7, kesptest::cat({Bytes{15, 0, 0}, kesptest::tlv("STAT", {0})}));
    for (size_t i = 0; i < 17; ++i) {
        if (i >= 8 && i < 12) continue;  // the length decides how much is read, not what is checked
        Bytes bad = good;
        bad[i] ^= 0x01;
        NeltoRMI rmi(59);
        ASSERT_TRUE(feed(rmi, bad)) << i;
        EXPECT_FALSE(rmi.checkHeaderIntegrity()) << "byte " << i;
    }
    Bytes badPayload = good;
    badPayload.back() ^= 0x40;
    NeltoRMI rmi(59);
    ASSERT_TRUE(feed(rmi, badPayload));
    EXPECT_TRUE(rmi.checkHeaderIntegrity());
    EXPECT_FALSE(rmi.checkDataIntegrity());
    // With flag 0x20 the payload checksum is not looked at.
    Bytes unchecked = FakeDeviceServer::frame(15, 7, Bytes{15, 0, 0, 1}, 0x58 | 0x20);
    unchecked.back() ^= 0x40;
    ASSERT_TRUE(feed(rmi, unchecked));
    EXPECT_TRUE(rmi.checkHeaderIntegrity());
    EXPECT_TRUE(rmi.checkDataIntegrity());
    ASSERT_TRUE(feed(rmi, good));  // the object stays usable
    EXPECT_TRUE(rmi.checkHeaderIntegrity() && rmi.checkDataIntegrity());
    EXPECT_EQ(rmi.sequenceNumber(), 7);
    EXPECT_EQ(rmi.messageType(), 15);
}

TEST_F(NeltoTest, GrowthEmptyPayloadAndTheCap) {
    NeltoRMI rmi(59);
    EXPECT_EQ(rmi.bufferSize(), 1024u);
    ASSERT_TRUE(feed(rmi, FakeDeviceServer::frame(11, 1, {})));
    EXPECT_TRUE(rmi.isComplete());  // complete after its 17 header bytes

    const Bytes big = FakeDeviceServer::frame(11, 2, Bytes(5000, 0x33));
    rmi.beginRead();
    std::memcpy(rmi.readBuffer(), big.data(), 17);
    ASSERT_TRUE(rmi.receivedData(rmi.readBuffer(), 17));
    EXPECT_EQ(rmi.bufferSize(), 8192u);
    EXPECT_EQ(rmi.readBufferSz(), 5000u);

    // A header announcing more than the cap is refused, not allocated.
    Bytes huge = FakeDeviceServer::frame(11, 3, {});
    huge[8] = 0xFF;
    huge[9] = 0xFF;
    rmi.beginRead();
    std::memcpy(rmi.readBuffer(), huge.data(), 17);
    EXPECT_FALSE(rmi.receivedData(rmi.readBuffer(), 17));
    EXPECT_EQ(rmi.bufferSize(), 8192u);
    const Bytes atCap = FakeDeviceServer::frame(11, 4, Bytes(NeltoRMI::kMaxPayloadLength, 1));
    EXPECT_TRUE(feed(rmi, atCap));
}

TEST_F(NeltoTest, DeviceIdentifierBlock) {
    const NeltoDeviceID id(DeviceID(1, 2, 3));
    Bytes expected{1};
    for (uint8_t w : {1, 2, 3}) {
        expected.insert(expected.end(), 7, 0);
        expected.push_back(w);
    }
    EXPECT_EQ(Bytes(id.rawBytes(), id.rawBytes() + id.rawBytesSz()), expected);
    const NeltoDeviceID none;
    EXPECT_EQ(Bytes(none.rawBytes(), none.rawBytes() + 25), Bytes(25, 0));
}

TEST_F(NeltoTest, AddressBlocks) {
    struct Case {
        Bytes block;
        std::string address;
        uint16_t port;
    } cases[] = {
        {FakeDeviceServer::addressBlock(1, {192, 168, 1, 20}, 8080), "192.168.1.20", 8080},
        {FakeDeviceServer::addressBlock(2, Bytes{0xfd, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5}, 443), "fd00::5",
         443},
        {kesptest::cat({Bytes{3}, Bytes(4, 0), Bytes{0x1f, 0x90}}), "", 0},  // family 3
        {FakeDeviceServer::addressBlock(1, Bytes(16, 0), 1), "", 0},         // IPv4 family, IPv6 length
        {FakeDeviceServer::addressBlock(2, Bytes{1, 2, 3, 4}, 1), "", 0},    // IPv6 family, IPv4 length
    };
    for (const Case& c : cases) {
        HostAddress address(std::string("10.9.9.9"));
        uint16_t port = 99;
        NeltoHostAddress(c.block.data(), c.block.size()).toHostAddressAndPort(address, port);
        EXPECT_EQ(address.toString(), c.address);
        EXPECT_EQ(port, c.port);
    }
    // The port bytes are not masked.
    const Bytes block = FakeDeviceServer::addressBlock(1, {192, 168, 1, 20}, 0x1f90);
    EXPECT_EQ(block[5], 0x1f);
    EXPECT_EQ(block[6], 0x90);
    EXPECT_FALSE(NeltoHostAddress::isValidLength(8));
    EXPECT_FALSE(NeltoHostAddress::isValidLength(0));
}

TEST_F(NeltoTest, ServerChoiceFromTheCommandLine) {
    struct Case {
        std::vector<std::string> args;
        std::string host;
        uint16_t port;
        const char* logged;
    } cases[] = {
        {{"prog", "--device-server-host", "10.2.3.4", "--device-server-port", "70000"},
         "10.2.3.4",
         4464,
         "Using command-line Device server: 10.2.3.4"},
        {{"prog", "--device-server-host", "10.2.3.4", "--device-server-port"},
         "10.2.3.4",
         38088,
         "Using command-line Device server: 10.2.3.4"},
        {{"prog", "--device-server-port", "4000"}, "127.0.0.1", 4000, "Using command-line Device port: 4000"},
        {{"prog", "--device-server-host"}, "127.0.0.1", 38088, nullptr},
        {{"prog", "--device-server-port", "x"}, "127.0.0.1", 38088, nullptr},
    };
    for (const Case& c : cases) {
        std::vector<char*> argv;
        for (const std::string& a : c.args) argv.push_back(const_cast<char*>(a.c_str()));
        Kesp::Application app(static_cast<int>(argv.size()), argv.data());
        kesptest::CapturingHandler log;
        Kesp::NeltoServersConfig config;
        HostAddress address;
        uint16_t port = 0;
        config.deviceServerHostAndPort(address, port);
        EXPECT_EQ(address.toString(), c.host) << c.args.size();
        EXPECT_EQ(port, c.port);
        if (c.logged != nullptr) {
            EXPECT_EQ(log.count(c.logged), 1u);
        }
    }
}
