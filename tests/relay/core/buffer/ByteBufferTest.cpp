/*
 * Exercises the growable buffer, the buffer laid over fixed memory and the big-endian accessors,
 * checking sizes, capacities and raw bytes. The growable buffer is followed through growth,
 * copying and secrecy. A subclass that records blocks as they are released lets one test look at
 * memory the buffer has already given up. Every test builds its own buffers, so none depends on
 * another having run.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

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
    // The source has a capacity of 256 but a size of 0. A copy is made to the size, so it gets no
    // block at all and its pointer is null.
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
    // A refused size must leave the old one standing, so size() is still 8 afterwards.
    EXPECT_FALSE(b.setSize(9));
    EXPECT_EQ(b.size(), 8);
    EXPECT_TRUE(b.setCapacity(8));
    EXPECT_FALSE(b.setCapacity(9));
    EXPECT_EQ(b.capacity(), 8);
    EXPECT_EQ(b.getPointer(), memory);
}

TEST(Buffer, BigEndianAccessors) {
    uint8_t m[32] = {};
    // The writes sit at offsets 0, 1, 3, 7 and 15 with widths 1, 2, 4, 8 and 16. They pack 31
    // bytes without a gap, mostly at unaligned offsets.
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

namespace {

// Looks at each block the buffer gives back before it goes.
class WatchedBuffer : public tqDynaByteBuffer {
public:
    std::vector<std::string> freed;

protected:
    void freeBlock(uint8_t* block, size_t length) override {
        // Copies by pointer and length, since the block holds zero bytes, and does so before the
        // base class gives the block back.
        freed.emplace_back(reinterpret_cast<const char*>(block), length);
        tqDynaByteBuffer::freeBlock(block, length);
    }
};

}  // namespace

TEST(DynaByteBuffer, ASecretBufferWipesTheBlockItOutgrows) {
    for (bool secret : {false, true}) {
        WatchedBuffer b;
        b.setSecret(secret);
        ASSERT_TRUE(b.assign("private key bytes", 17));
        // Raising the capacity from 256 to 4096 moves the text to a new block, which sends the old
        // one through freeBlock().
        ASSERT_TRUE(b.setCapacity(4096));
        EXPECT_EQ(b.toString(), "private key bytes");
        ASSERT_EQ(b.freed.size(), 1u);
        // The block is one byte longer than the capacity: 256 + 1.
        EXPECT_EQ(b.freed[0].size(), 257u);
        const bool clear = b.freed[0] == std::string(257, '\0');
        EXPECT_EQ(clear, secret) << "secret=" << secret;
    }
}

TEST(DynaByteBuffer, SecrecyFollowsCopiesAndWipeClearsTheBlock) {
    tqDynaByteBuffer secret;
    secret.setSecret(true);
    ASSERT_TRUE(secret.assign("k", 1));
    tqDynaByteBuffer copy(secret);
    EXPECT_TRUE(copy.isSecret());
    tqDynaByteBuffer plain;
    plain = secret;
    EXPECT_TRUE(plain.isSecret());
    secret = tqDynaByteBuffer("x", 1);  // a plain value keeps the target secret
    EXPECT_TRUE(secret.isSecret());
    ASSERT_TRUE(copy.assign("abcdef", 6));
    // The size drops to 0 but the block stays, so the six bytes can still be inspected through the
    // pointer.
    copy.wipe();
    EXPECT_EQ(copy.size(), 0);
    EXPECT_EQ(memcmp(copy.getPointer(), "\0\0\0\0\0\0", 6), 0);
}
