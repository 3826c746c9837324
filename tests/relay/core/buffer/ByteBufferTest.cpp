#include <gtest/gtest.h>

#include <cstring>

#include "relay/core/buffer/Buffer.h"
#include "relay/core/buffer/tqDynaByteBuffer.h"
#include "relay/core/buffer/tqMappedByteBuffer.h"

using namespace Kesp;

TEST(DynaByteBuffer, GrowsKeepingItsBytes) {
    tqDynaByteBuffer b;
    EXPECT_EQ(b.capacity(), 256);
    EXPECT_EQ(b.size(), 0);
    ASSERT_TRUE(b.setSize(3));
    memcpy(b.getPointer(), "abc", 3);
    EXPECT_TRUE(b.setCapacity(100));  // not above the capacity: nothing happens
    EXPECT_EQ(b.capacity(), 256);
    ASSERT_TRUE(b.setCapacity(1000));
    EXPECT_EQ(b.capacity(), 1000);
    EXPECT_EQ(b.toString(), "abc");
    // A size above the capacity first raises the capacity to size + 1.
    ASSERT_TRUE(b.setSize(5000));
    EXPECT_EQ(b.capacity(), 5001);
    EXPECT_EQ(b.size(), 5000);
    EXPECT_EQ(memcmp(b.getPointer(), "abc", 3), 0);
    EXPECT_FALSE(b.setSize(-1));
}

TEST(DynaByteBuffer, CopiesHoldExactlyTheSourceSize) {
    tqDynaByteBuffer source(reinterpret_cast<const uint8_t*>("hello"), 5);
    tqDynaByteBuffer copy(source);
    EXPECT_EQ(copy.size(), 5);
    EXPECT_EQ(copy.capacity(), 5);
    EXPECT_EQ(copy.toString(), "hello");
    EXPECT_NE(copy.getPointer(), source.getPointer());

    tqDynaByteBuffer empty;
    tqDynaByteBuffer emptyCopy(empty);
    EXPECT_EQ(emptyCopy.getPointer(), nullptr);
    EXPECT_EQ(emptyCopy.size(), 0);
    // A copy without memory still grows when asked.
    ASSERT_TRUE(emptyCopy.setSize(2));
    EXPECT_NE(emptyCopy.getPointer(), nullptr);
}

TEST(MappedByteBuffer, RefusesToGrowPastItsMemory) {
    uint8_t memory[8];
    tqMappedByteBuffer b(memory, sizeof memory);
    EXPECT_EQ(b.size(), 0);
    EXPECT_TRUE(b.setSize(8));
    EXPECT_EQ(b.size(), 8);
    EXPECT_FALSE(b.setSize(9));
    EXPECT_EQ(b.size(), 8);
    EXPECT_TRUE(b.setCapacity(8));
    EXPECT_FALSE(b.setCapacity(9));
    EXPECT_EQ(b.capacity(), 8);
    EXPECT_EQ(b.getPointer(), memory);
}

TEST(Buffer, BigEndianAccessors) {
    uint8_t m[32] = {};
    Buffer b(m, sizeof m);
    b.write8(0, 0xAB);
    b.write16(1, 0x0102);
    b.write32(3, 0x03040506);
    b.write64(7, 0x0708090A0B0C0D0EULL);
    b.write128(15, {0x1112131415161718ULL, 0x191A1B1C1D1E1F20ULL});
    const uint8_t expected[] = {0xAB, 1,    2,    3,    4,    5,    6,    7,    8,    9,    10,
                                11,   12,   13,   14,   0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17,
                                0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E, 0x1F, 0x20};
    EXPECT_EQ(memcmp(m, expected, sizeof expected), 0);
    EXPECT_EQ(b.read8(0), 0xAB);
    EXPECT_EQ(b.read16(1), 0x0102);
    EXPECT_EQ(b.read32(3), 0x03040506u);
}
