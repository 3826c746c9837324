#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

#include "relay/core/buffer/tqDynaByteBuffer.h"
#include "relay/core/buffer/tqMappedByteBuffer.h"
#include "relay/core/serialize/tqDeserialize.h"
#include "relay/core/serialize/tqSerialize.h"
#include "relay/testkit/RelayTestSupport.h"

using namespace Kesp;
using kesptest::Bytes;
using kesptest::fromHex;

namespace {

// The input in a heap block of exactly its size, so that AddressSanitizer
// catches any read past its end.
class Exact {
public:
    explicit Exact(const Bytes& bytes) : size_(bytes.size()), data_(new uint8_t[bytes.size() ? bytes.size() : 1]) {
        if (size_) memcpy(data_.get(), bytes.data(), size_);
    }
    explicit Exact(const std::string& hex) : Exact(fromHex(hex)) {}
    const uint8_t* data() const { return data_.get(); }
    uint32_t size() const { return static_cast<uint32_t>(size_); }
    tqDeserialize reader() const { return tqDeserialize(data(), size()); }

private:
    size_t size_;
    std::unique_ptr<uint8_t[]> data_;
};

}  // namespace

TEST(TlvReader, CheckAcceptsOnlySequencesEndingAtTheEnd) {
    struct Case {
        const char* hex;
        bool ok;
    } cases[] = {
        {"41414141 01 07", true},
        {"41414141 01 07 42424242 00", true},
        {"41414141 8001 07", true},  // leading 0x80 groups of 0 are accepted
        {"41414141 808001 07", true},
        {"41414141 01 07 00", false},   // a byte after the last element
        {"41414141 02 07", false},      // value runs past the end
        {"414141", false},              // ends inside the tag
        {"41414141", false},            // no length byte
        {"41414141 81", false},         // ends inside the length
        {"41414141 808080 00", false},  // three continuation bytes
        {"", false},
    };
    for (const Case& c : cases) {
        Exact in{std::string(c.hex)};
        auto r = in.reader();
        EXPECT_EQ(r.check(), c.ok) << c.hex;
    }
}

TEST(TlvReader, HeaderErrorsAreLogged) {
    {
        kesptest::LogCapture log;
        Exact in{std::string("41414141 808080 00")};
        EXPECT_FALSE(in.reader().check());
        EXPECT_TRUE(log.containsTagged("Serialize", "tag=41414141 size coded on too much bytes\n")) << log.all();
    }
    {
        kesptest::LogCapture log;
        Exact in{std::string("41414141 05 0102")};
        EXPECT_FALSE(in.reader().check());
        EXPECT_TRUE(log.contains("tag=41414141 payload does not fit in tlv (size=5,available 2)\n")) << log.all();
    }
    {
        kesptest::LogCapture log;
        Exact in{std::string("414141")};
        EXPECT_FALSE(in.reader().check());
        EXPECT_TRUE(log.contains("Next is trying to go out of bound\n"));
    }
}

TEST(TlvReader, SplitAndLookup) {
    Exact in{std::string("41414141 01 07  42424242 00  41414141 02 0809")};
    auto r = in.reader();
    std::vector<TQ_CHUNK> chunks(1);
    ASSERT_TRUE(r.split(chunks));
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].tag, tqTag("AAAA"));
    EXPECT_EQ(chunks[0].length, 1u);
    EXPECT_EQ(chunks[0].value, in.data() + 5);
    EXPECT_EQ(chunks[1].length, 0u);
    EXPECT_EQ(chunks[2].value[1], 0x09);

    EXPECT_EQ(r.lookupTlv(tqTag("BBBB")), in.data() + 6);
    EXPECT_EQ(r.lookupTlv(tqTag("AAAA")), in.data());
    EXPECT_EQ(r.lookupTlv(tqTag("CCCC")), nullptr);

    // A malformed element before the tag hides it; one after does not.
    Exact bad{std::string("41414141 01 07  42424242 7f")};
    auto b = bad.reader();
    EXPECT_FALSE(b.split(chunks));
    EXPECT_TRUE(chunks.empty());
    EXPECT_EQ(b.lookupTlv(tqTag("AAAA")), bad.data());
    EXPECT_EQ(b.lookupTlv(tqTag("BBBB")), nullptr);
}

TEST(TlvReader, MultiReadFillsEveryType) {
    // Written by the writer, read back through a table of every type.
    std::vector<uint8_t> buffer(256);
    tqSerialize w(buffer.data(), 256);
    ASSERT_TRUE(w.writeAsUint8_t(tqTag("U8__"), 0xFE));
    ASSERT_TRUE(w.writeAsUint16_t(tqTag("U16_"), 0xBEEF));
    ASSERT_TRUE(w.writeAsUint32_t(tqTag("U32_"), 0xDEADBEEF));
    ASSERT_TRUE(w.writeAsInt64_t(tqTag("U64_"), 0x0102030405060708LL));
    const Bytes big = fromHex("1112131415161718 191a1b1c1d1e1f20");
    ASSERT_TRUE(w.rawWrite(tqTag("U128"), big.data(), 16));
    ASSERT_TRUE(w.writeAsString(tqTag("BYTE"), "bytes"));
    ASSERT_TRUE(w.writeAsString(tqTag("PTR_"), "pointer"));
    ASSERT_TRUE(w.writeAsString(tqTag("STR_"), "text"));
    ASSERT_TRUE(w.writeAsString(tqTag("BUF_"), "buffer"));
    const Bytes list = fromHex("808002 808002 4142 808001 43");
    ASSERT_TRUE(w.rawWrite(tqTag("LST_"), list.data(), static_cast<int32_t>(list.size())));
    Exact in(Bytes(buffer.begin(), buffer.begin() + w.used()));

    uint8_t u8 = 0;
    uint16_t u16 = 0;
    uint32_t u32 = 0;
    uint64_t u64 = 0;
    uint128_t u128;
    uint8_t bytes[8];
    uint32_t bytesSize = sizeof bytes;
    const uint8_t* pointer = nullptr;
    uint32_t pointerSize = 0;
    std::string text;
    tqDynaByteBuffer buf;
    std::vector<tqDynaByteBuffer> items;
    TQ_PARAM_DESC table[] = {
        TQ_PARAM_DESC::u8(tqTag("U8__"), &u8),
        TQ_PARAM_DESC::u16(tqTag("U16_"), &u16),
        TQ_PARAM_DESC::u32(tqTag("U32_"), &u32),
        TQ_PARAM_DESC::u64(tqTag("U64_"), &u64),
        TQ_PARAM_DESC::u128(tqTag("U128"), &u128),
        TQ_PARAM_DESC::bytes(tqTag("BYTE"), bytes, &bytesSize),
        TQ_PARAM_DESC::pointer(tqTag("PTR_"), &pointer, &pointerSize),
        TQ_PARAM_DESC::string(tqTag("STR_"), &text),
        TQ_PARAM_DESC::byteBuffer(tqTag("BUF_"), &buf),
        TQ_PARAM_DESC::bufferList(tqTag("LST_"), &items),
        {},  // the end of the table
    };
    auto r = in.reader();
    ASSERT_TRUE(r.multiRead(table));
    EXPECT_EQ(u8, 0xFE);
    EXPECT_EQ(u16, 0xBEEF);
    EXPECT_EQ(u32, 0xDEADBEEFu);
    EXPECT_EQ(u64, 0x0102030405060708ULL);
    EXPECT_EQ(u128.high, 0x1112131415161718ULL);
    EXPECT_EQ(u128.low, 0x191A1B1C1D1E1F20ULL);
    EXPECT_EQ(bytesSize, 5u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 5), "bytes");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(pointer), pointerSize), "pointer");
    EXPECT_GT(pointer, in.data());
    EXPECT_LT(pointer, in.data() + in.size());
    EXPECT_EQ(text, "text");
    EXPECT_EQ(buf.toString(), "buffer");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].toString(), "AB");
    EXPECT_EQ(items[1].toString(), "C");
    for (const TQ_PARAM_DESC& d : table) {
        if (d.destination) {
            EXPECT_TRUE(d.found);
        }
    }
}

TEST(TlvReader, MultiReadRules) {
    uint8_t a = 0, b = 0;
    std::vector<TQ_CHUNK> chunks;
    auto table = [&] {
        return std::vector<TQ_PARAM_DESC>{TQ_PARAM_DESC::u8(tqTag("AAAA"), &a), TQ_PARAM_DESC::u8(tqTag("BBBB"), &b)};
    };
    struct Case {
        const char* hex;
        bool ok;
        const char* why;
    } cases[] = {
        {"41414141 01 01 42424242 01 02", true, "both entries"},
        {"42424242 01 02 41414141 01 01", true, "any order"},
        {"41414141 01 01", false, "an entry missing"},
        {"41414141 01 01 42424242 01 02 43434343 01 03", false, "a tag the table does not describe"},
        {"41414141 01 01 41414141 01 01 42424242 01 02", false, "a second occurrence"},
        {"41414141 04 00000001 42424242 01 02", false, "size mismatch"},
        {"", false, "nothing to read"},
    };
    for (const Case& c : cases) {
        Exact in{std::string(c.hex)};
        auto t = table();
        EXPECT_EQ(in.reader().multiRead(t), c.ok) << c.why;
    }

    // The same tag in two entries reads two occurrences.
    uint8_t first = 0, second = 0;
    std::vector<TQ_PARAM_DESC> twice = {TQ_PARAM_DESC::u8(tqTag("AAAA"), &first),
                                        TQ_PARAM_DESC::u8(tqTag("AAAA"), &second)};
    Exact two{std::string("41414141 01 01 41414141 01 02")};
    ASSERT_TRUE(two.reader().multiRead(twice));
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);

    // A type-18 entry takes every occurrence and counts as one entry.
    std::vector<TQ_PARAM_DESC> repeated = {TQ_PARAM_DESC::chunks(tqTag("CHNK"), &chunks),
                                           TQ_PARAM_DESC::u8(tqTag("AAAA"), &a)};
    Exact three{std::string("43484e4b 01 01 41414141 01 09 43484e4b 00 43484e4b 02 0303")};
    chunks.resize(5);  // emptied by the read
    ASSERT_TRUE(three.reader().multiRead(repeated));
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].length, 1u);
    EXPECT_EQ(chunks[1].length, 0u);
    EXPECT_EQ(chunks[2].length, 2u);
    int read = 0;
    ASSERT_TRUE(three.reader().multiReadOptional(repeated, read));
    EXPECT_EQ(read, 2);
}

TEST(TlvReader, MultiReadErrorsAndTheirWarnings) {
    {
        kesptest::LogCapture log;
        uint8_t v = 0;
        TQ_PARAM_DESC t[] = {{tqTag("AAAA"), 3, &v, false, nullptr}};
        Exact in{std::string("41414141 04 00000001")};
        EXPECT_FALSE(in.reader().multiRead(t));
        EXPECT_TRUE(log.containsTagged("TLV", "Mismatch type vs size (tag=41414141)\n"));
    }
    {
        uint8_t memory[8];
        uint32_t capacity = 8;
        TQ_PARAM_DESC t[] = {TQ_PARAM_DESC::bytes(tqTag("AAAA"), memory, &capacity)};
        Exact nine{std::string("41414141 09 010203040506070809")};
        kesptest::LogCapture log;
        EXPECT_FALSE(nine.reader().multiRead(t));
        EXPECT_TRUE(log.containsTagged("Serialize", "Buffer too short (8) to contain tlv (size=9)\n"));
        Exact eight{std::string("41414141 08 0102030405060708")};
        EXPECT_TRUE(eight.reader().multiRead(t));
        EXPECT_EQ(capacity, 8u);
        EXPECT_EQ(memory[7], 8);
    }
    {
        kesptest::LogCapture log;
        uint8_t v = 0;
        TQ_PARAM_DESC t[] = {{tqTag("AAAA"), 13, &v, false, nullptr}};
        Exact in{std::string("41414141 01 01")};
        EXPECT_FALSE(in.reader().multiRead(t));
        EXPECT_TRUE(log.containsTagged("Serialize", "Type 13 unknown\n"));
    }
    {
        // A mapped buffer that cannot hold the value fails the read.
        uint8_t memory[2];
        tqMappedByteBuffer small(memory, 2);
        TQ_PARAM_DESC t[] = {TQ_PARAM_DESC::byteBuffer(tqTag("AAAA"), &small)};
        Exact in{std::string("41414141 03 010203")};
        EXPECT_FALSE(in.reader().multiRead(t));
        Exact fits{std::string("41414141 02 0102")};
        EXPECT_TRUE(fits.reader().multiRead(t));
        EXPECT_EQ(small.size(), 2);
    }
    {
        // Destinations filled before the error keep their values; optional reads report 0.
        uint8_t a = 0, b = 0;
        TQ_PARAM_DESC t[] = {TQ_PARAM_DESC::u8(tqTag("AAAA"), &a), TQ_PARAM_DESC::u8(tqTag("BBBB"), &b)};
        Exact in{std::string("41414141 01 05 42424242 02 0102")};
        int read = 7;
        EXPECT_FALSE(in.reader().multiReadOptional(t, read));
        EXPECT_EQ(read, 0);
        EXPECT_EQ(a, 5);
        Exact one{std::string("42424242 01 06")};
        EXPECT_TRUE(one.reader().multiReadOptional(t, read));
        EXPECT_EQ(read, 1);
        EXPECT_FALSE(t[0].found);
        EXPECT_TRUE(t[1].found);
    }
}

// Byte-buffer list values: every count and length field lies inside the value.
TEST(TlvReader, ByteBufferListValues) {
    struct Case {
        const char* value;
        bool ok;
        std::vector<std::string> items;
    } cases[] = {
        {"000000", true, {}},
        {"808000", true, {}},
        {"808001 808002 4142", true, {"AB"}},
        {"01 0000 02 0000 4142", true, {"AB"}},  // a short field still occupies 3 bytes
        {"808002 808001 41 808000", true, {"A", ""}},
        {"808001 808001 41 ffff", true, {"A"}},  // bytes after the last item are ignored
        {"808001 808003 4142", false, {}},       // item runs past the value
        {"808002 808001 41", false, {}},         // count larger than the items
        {"808002 808001 41 80", false, {}},      // a length field cut short at the end
        {"808002 808001 41 8080", false, {}},
        {"808080", false, {}},            // three continuation bytes in the count
        {"808001 808080 41", false, {}},  // and in a length
        {"8080", false, {}},              // no room for the count
        {"ffff7f", false, {}},            // 2 097 151 items announced, none there
        {"848001", false, {}},            // 65 537 items: more than a list may hold
    };
    for (const Case& c : cases) {
        const Bytes value = fromHex(c.value);
        Bytes element = fromHex("4c495354");
        element.push_back(static_cast<uint8_t>(value.size()));
        element.insert(element.end(), value.begin(), value.end());
        Exact in(element);
        std::vector<tqDynaByteBuffer> items;
        TQ_PARAM_DESC t[] = {TQ_PARAM_DESC::bufferList(tqTag("LIST"), &items)};
        ASSERT_EQ(in.reader().multiRead(t), c.ok) << c.value;
        if (!c.ok) continue;
        ASSERT_EQ(items.size(), c.items.size()) << c.value;
        for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i].toString(), c.items[i]);
    }
}

// A list of the most items allowed reads; one more is refused, even with every item present.
TEST(TlvReader, ByteBufferListItemCap) {
    for (uint32_t count : {kTlvMaxBufferListItems, kTlvMaxBufferListItems + 1}) {
        Bytes value = {static_cast<uint8_t>(0x80 | count >> 14), static_cast<uint8_t>(0x80 | ((count >> 7) & 0x7F)),
                       static_cast<uint8_t>(count & 0x7F)};
        for (uint32_t i = 0; i < count; ++i) value.insert(value.end(), {0x80, 0x80, 0x00});
        std::vector<uint8_t> buffer(value.size() + 16);
        tqSerialize w(buffer.data(), static_cast<uint32_t>(buffer.size()));
        ASSERT_TRUE(w.rawWrite(tqTag("LIST"), value.data(), static_cast<int32_t>(value.size())));
        Exact in(Bytes(buffer.begin(), buffer.begin() + w.used()));
        std::vector<tqDynaByteBuffer> items;
        TQ_PARAM_DESC t[] = {TQ_PARAM_DESC::bufferList(tqTag("LIST"), &items)};
        EXPECT_EQ(in.reader().multiRead(t), count == kTlvMaxBufferListItems) << count;
        if (count == kTlvMaxBufferListItems) {
            EXPECT_EQ(items.size(), count);
        }
    }
}

// Every cut of a valid sequence, and random bytes, are refused or read
// without touching memory outside the input (run under AddressSanitizer).
TEST(TlvReader, TruncatedAndHostileInputs) {
    std::vector<uint8_t> buffer(512);
    tqSerialize w(buffer.data(), 512);
    ASSERT_TRUE(w.writeAsUint32_t(tqTag("U32_"), 1));
    ASSERT_TRUE(w.writeAsString(tqTag("STR_"), std::string(200, 'x')));
    const Bytes list = fromHex("808002 808002 4142 808001 43");
    ASSERT_TRUE(w.rawWrite(tqTag("LST_"), list.data(), static_cast<int32_t>(list.size())));
    const Bytes whole(buffer.begin(), buffer.begin() + w.used());

    auto readAll = [](const Exact& in) {
        uint32_t u32 = 0;
        std::string text;
        std::vector<tqDynaByteBuffer> items;
        std::vector<TQ_CHUNK> chunks;
        uint8_t bytes[4];
        uint32_t capacity = sizeof bytes;
        TQ_PARAM_DESC t[] = {TQ_PARAM_DESC::u32(tqTag("U32_"), &u32), TQ_PARAM_DESC::string(tqTag("STR_"), &text),
                             TQ_PARAM_DESC::bufferList(tqTag("LST_"), &items),
                             TQ_PARAM_DESC::bytes(tqTag("BYT_"), bytes, &capacity)};
        auto r = in.reader();
        int read = 0;
        (void)r.check();
        (void)r.split(chunks);
        (void)r.lookupTlv(tqTag("LST_"));
        (void)r.multiReadOptional(t, read);
        return r.multiRead(std::span(t, 3));
    };
    EXPECT_TRUE(readAll(Exact(whole)));
    kesptest::LogCapture quiet;
    for (size_t cut = 0; cut < whole.size(); ++cut) {
        EXPECT_FALSE(readAll(Exact(Bytes(whole.begin(), whole.begin() + cut)))) << cut;
    }
    std::mt19937 random(20240611);
    for (int round = 0; round < 2000; ++round) {
        Bytes noise(random() % 64);
        for (uint8_t& b : noise) b = static_cast<uint8_t>(random());
        // Plant a known tag now and then so that values get decoded too.
        if (noise.size() > 8 && round % 2) memcpy(noise.data(), "LST_", 4);
        (void)readAll(Exact(noise));
    }
}
