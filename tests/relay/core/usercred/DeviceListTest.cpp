#include <gtest/gtest.h>

#include "relay/core/buffer/tqDynaByteBuffer.h"
#include "relay/core/usercred/DeviceList.h"
#include "relay/testkit/RelayTestSupport.h"

using namespace Kesp;
using kesptest::Bytes;
using kesptest::fromHex;
using kesptest::hexOf;

namespace {

Bytes listBytesOf(const tqByteBuffer& b) {
    return b.getPointer() ? Bytes(b.getPointer(), b.getPointer() + b.size()) : Bytes{};
}

const std::vector<tqDeviceItem> kItems = {
    {"KRP-0000000000000000000000000000001f-0000000000000002", "Office", "Drive Pro"},
    {"KRP-00000000000000010000000000000002-0000000000000003", std::string(300, 'n'), ""},
};

// The plaintext of a blob, written in Python from the byte tables.
Bytes pythonPlaintext(const std::string& itemsScript) {
    const auto r = kesptest::python(
        std::string(kesptest::kPythonTlv) +
        "def item(d, f, p): return tlv('ITEM', tlv('DVID', d) + tlv('FRNM', f) + tlv('PRNM', p))\n" + itemsScript);
    EXPECT_EQ(r.status, 0) << r.err;
    return fromHex(r.out);
}

class DeviceListBlob : public ::testing::Test {
protected:
    void SetUp() override { kesptest::installOemConfiguration(dir_, kesptest::testOemSettings()); }
    kesptest::TempDir dir_;
};

}  // namespace

TEST_F(DeviceListBlob, IsTheDefaultKeyBlockOfTheListRecord) {
    tqDynaByteBuffer blob;
    ASSERT_TRUE(DeviceList::saveToBinary(kItems, blob, nullptr));
    const Bytes plain =
        kesptest::opensslAes(kesptest::pythonKeyAndIV(fromHex(kesptest::kTestDefaultKeyHex)), listBytesOf(blob), true);
    const Bytes expected = pythonPlaintext(
        "print(tlist('LIST', item(b'KRP-0000000000000000000000000000001f-0000000000000002', b'Office', b'Drive Pro')"
        " + item(b'KRP-00000000000000010000000000000002-0000000000000003', b'n' * 300, b'')).hex())\n");
    EXPECT_EQ(hexOf(plain), hexOf(expected));

    std::vector<tqDeviceItem> loaded;
    ASSERT_TRUE(DeviceList::loadFromBinary(loaded, blob, nullptr));
    EXPECT_EQ(loaded, kItems);
}

TEST_F(DeviceListBlob, UserKeyRoundTripAndWrongKey) {
    const Bytes userKey = fromHex("a0a1a2a3a4a5a6a7a8a9aaabacadaeaf");
    tqDynaByteBuffer key(userKey.data(), 16);
    tqDynaByteBuffer blob;
    ASSERT_TRUE(DeviceList::saveToBinary(kItems, blob, &key));
    std::vector<tqDeviceItem> loaded;
    ASSERT_TRUE(DeviceList::loadFromBinary(loaded, blob, &key));
    EXPECT_EQ(loaded, kItems);

    kesptest::LogCapture log;
    std::vector<tqDeviceItem> untouched = {{"x", "y", "z"}};
    EXPECT_FALSE(DeviceList::loadFromBinary(untouched, blob, nullptr));
    EXPECT_TRUE(log.containsTagged("DeviceList", "cannot decipher") ||
                log.containsTagged("DeviceList", "cannot deserialize"));
    ASSERT_EQ(untouched.size(), 1u);
    EXPECT_EQ(untouched[0].deviceIdAsString, "x");
}

TEST_F(DeviceListBlob, EmptyListIsAnEmptyBlob) {
    tqDynaByteBuffer blob;
    ASSERT_TRUE(blob.setSize(10));
    ASSERT_TRUE(DeviceList::saveToBinary({}, blob, nullptr));
    EXPECT_EQ(blob.size(), 0);
    std::vector<tqDeviceItem> items = kItems;
    EXPECT_TRUE(DeviceList::loadFromBinary(items, blob, nullptr));
    EXPECT_TRUE(items.empty());
}

TEST_F(DeviceListBlob, AMissingFieldStopsAtThatItem) {
    const auto keyIV = kesptest::pythonKeyAndIV(fromHex(kesptest::kTestDefaultKeyHex));
    const Bytes plain = pythonPlaintext(
        "print(tlist('LIST', item(b'KRP-1-2', b'First', b'P1')"
        " + tlv('ITEM', tlv('DVID', b'KRP-1-3') + tlv('PRNM', b'P2'))"
        " + item(b'KRP-1-4', b'Third', b'P3')).hex())\n");
    const Bytes blobBytes = kesptest::opensslAes(keyIV, plain, false);
    tqDynaByteBuffer blob(blobBytes.data(), static_cast<int>(blobBytes.size()));
    kesptest::LogCapture log;
    std::vector<tqDeviceItem> items;
    EXPECT_FALSE(DeviceList::loadFromBinary(items, blob, nullptr));
    EXPECT_TRUE(log.containsTagged("DeviceList", "One of the fields was not found 1/1")) << log.all();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].deviceFriendlyName, "First");
}

TEST_F(DeviceListBlob, MalformedPlaintexts) {
    const auto keyIV = kesptest::pythonKeyAndIV(fromHex(kesptest::kTestDefaultKeyHex));
    struct Case {
        const char* script;
        const char* warning;
    } cases[] = {
        {"print(tlv('LIST', b'').hex() + tlv('MORE', b'').hex())", "cannot deserialize"},
        {"print(b'not tlv at all'.hex())", "cannot deserialize"},
        {"print(tlist('LIST', b'ITEM\\x05ab').hex())", "cannot split items"},
        {"print(tlist('LIST', tlv('ITEM', tlv('DVID', b'a') + tlv('XTRA', b''))).hex())",
         "Item deserialization failed"},
    };
    for (const Case& c : cases) {
        const Bytes blobBytes = kesptest::opensslAes(keyIV, pythonPlaintext(c.script), false);
        tqDynaByteBuffer blob(blobBytes.data(), static_cast<int>(blobBytes.size()));
        kesptest::LogCapture log;
        std::vector<tqDeviceItem> items = {{"kept", "", ""}};
        EXPECT_FALSE(DeviceList::loadFromBinary(items, blob, nullptr)) << c.script;
        EXPECT_TRUE(log.containsTagged("DeviceList", c.warning)) << c.script << log.all();
        if (std::string(c.warning) != "Item deserialization failed") {
            ASSERT_EQ(items.size(), 1u);
            EXPECT_EQ(items[0].deviceIdAsString, "kept");
        }
    }
}
