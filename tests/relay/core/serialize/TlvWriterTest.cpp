#include <gtest/gtest.h>

#include <cstring>

#include "relay/core/buffer/tqDynaByteBuffer.h"
#include "relay/core/serialize/tqDeserialize.h"
#include "relay/core/serialize/tqSerialize.h"
#include "relay/testkit/RelayTestSupport.h"

using namespace Kesp;
using kesptest::Bytes;
using kesptest::fromHex;
using kesptest::hexOf;

namespace {

Bytes written(const std::vector<uint8_t>& buffer, const tqSerialize& w) {
    return Bytes(buffer.begin(), buffer.begin() + w.used());
}

}  // namespace

// The shortest base-128 length form, most significant group first.
TEST(TlvWriter, LengthTable) {
    struct Case {
        uint32_t length;
        const char* header;  // length bytes, hex
    } cases[] = {
        {0, "00"}, {1, "01"}, {127, "7f"}, {128, "8100"}, {16383, "ff7f"}, {16384, "818000"}, {2097151, "ffff7f"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> buffer(c.length + 16);
        std::vector<uint8_t> value(c.length, 0x5A);
        tqSerialize w(buffer.data(), static_cast<uint32_t>(buffer.size()));
        ASSERT_TRUE(w.rawWrite(tqTag("DATA"), value.data(), static_cast<int32_t>(c.length))) << c.length;
        const Bytes header = fromHex(c.header);
        ASSERT_EQ(w.used(), static_cast<int>(4 + header.size() + c.length));
        EXPECT_EQ(hexOf(Bytes(buffer.begin(), buffer.begin() + 4)), "44415441");
        EXPECT_EQ(hexOf(Bytes(buffer.begin() + 4, buffer.begin() + 4 + header.size())), c.header) << c.length;
        if (c.length > 0) {
            EXPECT_EQ(buffer[4 + header.size()], 0x5A);
        }
    }
}

TEST(TlvWriter, RefusesValuesPastThreeLengthBytes) {
    std::vector<uint8_t> buffer(2097152 + 16);
    std::vector<uint8_t> value(2097152);
    kesptest::LogCapture log;
    tqSerialize w(buffer.data(), static_cast<uint32_t>(buffer.size()));
    EXPECT_FALSE(w.rawWrite(tqTag("DATA"), value.data(), 2097152));
    EXPECT_TRUE(log.containsTagged("TLV", "Size does not fit on 3 bytes\n"));
    EXPECT_FALSE(w.isValid());
    EXPECT_EQ(w.used(), -1);
}

TEST(TlvWriter, IntegersAreBigEndian) {
    std::vector<uint8_t> buffer(64);
    tqSerialize w(buffer.data(), 64);
    ASSERT_TRUE(w.writeAsUint16_t(tqTag("VERS"), 258));
    EXPECT_EQ(hexOf(written(buffer, w)), "56455253020102");

    tqSerialize all(buffer.data(), 64);
    ASSERT_TRUE(all.writeAsUint8_t(tqTag("AAAA"), 0xFE));
    ASSERT_TRUE(all.writeAsUint32_t(tqTag("BBBB"), 0x01020304));
    ASSERT_TRUE(all.writeAsInt64_t(tqTag("CCCC"), -2));
    ASSERT_TRUE(all.writeAsString(tqTag("DDDD"), "hi"));
    EXPECT_EQ(hexOf(written(buffer, all)),
              "4141414101fe"
              "424242420401020304"
              "4343434308fffffffffffffffe"
              "44444444026869");
}

// A buffer that leaves exactly 4 + k + n bytes accepts the element; one byte less does not.
TEST(TlvWriter, ExactFitAndOneByteShort) {
    const uint8_t value[200] = {};
    for (uint32_t n : {0u, 5u, 127u, 128u, 200u}) {
        const uint32_t k = n < 128 ? 1 : 2;
        std::vector<uint8_t> exact(4 + k + n);
        tqSerialize fits(exact.data(), static_cast<uint32_t>(exact.size()));
        EXPECT_TRUE(fits.rawWrite(tqTag("FITS"), value, static_cast<int32_t>(n))) << n;
        EXPECT_EQ(fits.used(), static_cast<int>(exact.size()));

        kesptest::LogCapture log;
        std::vector<uint8_t> shorter(4 + k + n - 1);
        tqSerialize tight(shorter.data(), static_cast<uint32_t>(shorter.size()));
        EXPECT_FALSE(tight.rawWrite(0x46495453, value, static_cast<int32_t>(n))) << n;
        EXPECT_TRUE(log.containsTagged("TLV", "Trying to exceed buffer for tag=46495453\n")) << log.all();
        EXPECT_FALSE(tight.isValid());
    }
}

TEST(TlvWriter, StaysInvalidAfterTheFirstFailure) {
    std::vector<uint8_t> buffer(8);
    tqSerialize w(buffer.data(), 8);
    ASSERT_TRUE(w.writeAsUint8_t(tqTag("ONE_"), 1));
    EXPECT_FALSE(w.writeAsUint32_t(tqTag("TWO_"), 2));
    // Even a write that would fit is refused now.
    EXPECT_FALSE(w.rawWrite(tqTag("X___"), nullptr, 0));
    EXPECT_EQ(w.used(), -1);
}

TEST(TlvWriter, ByteBufferWithoutMemoryLeavesTheWriterValid) {
    std::vector<uint8_t> buffer(32);
    tqSerialize w(buffer.data(), 32);
    tqDynaByteBuffer empty;
    tqDynaByteBuffer noMemory(empty);  // a copy of an empty buffer has no memory
    EXPECT_FALSE(w.writeAsByteBuffer(tqTag("BUFF"), noMemory));
    EXPECT_TRUE(w.isValid());
    tqDynaByteBuffer two(reinterpret_cast<const uint8_t*>("ab"), 2);
    EXPECT_TRUE(w.writeAsByteBuffer(tqTag("BUFF"), two));
    EXPECT_EQ(hexOf(written(buffer, w)), "42554646026162");
}

TEST(TlvWriter, ListsCarryAFixedThreeByteLength) {
    std::vector<uint8_t> buffer(64);
    tqSerialize empty(buffer.data(), 64);
    tqSerialize* none[] = {nullptr};
    ASSERT_TRUE(empty.writeAsListOfItems(tqTag("LIST"), tqTag("ITEM"), none));
    EXPECT_EQ(hexOf(written(buffer, empty)), "4c495354808000");

    // Its value is empty: split yields no chunk and check() is false.
    tqDeserialize value(buffer.data() + 7, 0);
    std::vector<TQ_CHUNK> chunks;
    EXPECT_FALSE(value.check());
    EXPECT_FALSE(value.split(chunks));
    EXPECT_TRUE(chunks.empty());

    std::vector<uint8_t> a(16), b(16), out(64);
    tqSerialize itemA(a.data(), 16), itemB(b.data(), 16);
    ASSERT_TRUE(itemA.writeAsUint8_t(tqTag("NUMB"), 7));
    ASSERT_TRUE(itemB.writeAsString(tqTag("NAME"), "x"));
    tqSerialize* items[] = {&itemA, &itemB, nullptr};
    tqSerialize list(out.data(), 64);
    ASSERT_TRUE(list.writeAsListOfItems(tqTag("LIST"), tqTag("ITEM"), items));
    ASSERT_TRUE(list.isValid());
    EXPECT_EQ(hexOf(written(out, list)),
              "4c495354"
              "808016"
              "4954454d"
              "06"
              "4e554d420107"
              "4954454d"
              "06"
              "4e414d450178");
}

TEST(TlvWriter, ListItemThatDoesNotFitInvalidatesTheWriter) {
    std::vector<uint8_t> a(32), out(20);
    tqSerialize item(a.data(), 32);
    ASSERT_TRUE(item.writeAsString(tqTag("NAME"), "0123456789"));
    tqSerialize* items[] = {&item, nullptr};
    kesptest::LogCapture log;
    tqSerialize list(out.data(), static_cast<uint32_t>(out.size()));
    EXPECT_TRUE(list.writeAsListOfItems(tqTag("LIST"), tqTag("ITEM"), items));  // the header fitted
    EXPECT_FALSE(list.isValid());
    EXPECT_TRUE(log.contains("Trying to exceed buffer for tag=4c495354\n"));

    tqSerialize tooSmall(out.data(), 6);
    EXPECT_FALSE(tooSmall.writeAsListOfItems(tqTag("LIST"), tqTag("ITEM"), items));
}
