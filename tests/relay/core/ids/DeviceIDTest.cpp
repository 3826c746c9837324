#include <gtest/gtest.h>

#include "relay/core/ids/DeviceID.h"
#include "relay/core/ids/NeltoID.h"

using namespace Kesp;

TEST(DeviceID, TextFormRoundTrip) {
    const std::string text = "KRP-0123456789abcdef0011223344556677-8899aabbccddeeff";
    DeviceID id;
    ASSERT_TRUE(id.fromString(text));
    EXPECT_EQ(id.word1(), 0x0123456789abcdefULL);
    EXPECT_EQ(id.word2(), 0x0011223344556677ULL);
    EXPECT_EQ(id.word3(), 0x8899aabbccddeeffULL);
    std::string out;
    ASSERT_TRUE(id.toString(out));
    EXPECT_EQ(out, text);
    EXPECT_EQ(out.size(), 53u);
    EXPECT_EQ(id.getType(), "KRP");

    DeviceID upper;
    ASSERT_TRUE(upper.fromString("KRP-0123456789ABCDEF0011223344556677-8899AABBCCDDEEFF"));
    EXPECT_TRUE(upper.is_equal(id));

    std::string zero;
    DeviceID().toString(zero);
    EXPECT_EQ(zero, "KRP-00000000000000000000000000000000-0000000000000000");
}

TEST(DeviceID, ParsingTable) {
    struct Case {
        const char* text;
        bool ok;
        uint64_t w1, w2, w3;
    } cases[] = {
        {"KRP-1f-2", true, 0, 0x1f, 0x2},
        {"KRP-0000000000000001ffffffffffffffff-1", true, 1, ~0ULL, 1},
        {"KRP-123456789-abc", true, 0, 0x123456789, 0xabc},
        {"KRP-abcdef0123456789abcdef0123456789abcdef01-2", false, 0, 0, 0},  // 40 digits do not fit 128 bits
        {"KRP-1-00000000000000001", false, 0, 0, 0},                         // 17 digits do not fit 64 bits
        {"KRP-x-y", false, 0, 0, 0},                                         // no hexadecimal digits
        {"KRP-12g4-1", false, 0, 0, 0},
        {"krp-1-2", false, 0, 0, 0},
        {"KRP-1-2-3", false, 0, 0, 0},
        {"KRP-12", false, 0, 0, 0},
        {"KRP--", false, 0, 0, 0},  // empty groups are no words
        {"KRP-1-", false, 0, 0, 0},
        {"KRP--1", false, 0, 0, 0},
        {"KTM-1-2", false, 0, 0, 0},
        {"", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        DeviceID id(7, 8, 9);
        ASSERT_EQ(id.fromString(c.text), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(id.word1(), c.w1) << c.text;
            EXPECT_EQ(id.word2(), c.w2) << c.text;
            EXPECT_EQ(id.word3(), c.w3) << c.text;
        } else {
            EXPECT_TRUE(id.is_equal(DeviceID(7, 8, 9))) << "left unchanged: " << c.text;
        }
    }
}

TEST(DeviceID, FromGenericIDCopiesOnlyDevices) {
    DeviceID source(1, 2, 3);
    DeviceID target;
    EXPECT_TRUE(target.fromGenericID(source));
    EXPECT_TRUE(target.is_equal(source));
    NeltoID user;
    ASSERT_TRUE(user.fromString("KTM-1-2-3-4-5"));
    EXPECT_FALSE(target.fromGenericID(user));
    EXPECT_TRUE(target.is_equal(source));
}
