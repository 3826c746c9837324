/*
 * Checks key derivation from passwords and the block cipher against separately computed results:
 * Python's hashlib for the keys, a test kit AES helper for the blocks. The fixture installs a test
 * configuration before each of its tests, because the salts and the default key come from there.
 * Tests then derive keys, encipher, compare with the expected bytes and decipher again, or check
 * that bad input is refused and logged. The last test does without the fixture and points the
 * configuration at a file that does not exist.
 */
#include <gtest/gtest.h>

#include "relay/core/buffer/tqDynaByteBuffer.h"
#include "relay/core/buffer/tqMappedByteBuffer.h"
#include "relay/core/usercred/UserCipher.h"
#include "relay/testkit/RelayTestSupport.h"

using namespace Kesp;
using kesptest::Bytes;
using kesptest::bytesOf;
using kesptest::fromHex;
using kesptest::hexOf;

namespace {

Bytes cipherBytesOf(const tqByteBuffer& b) {
    return Bytes(b.getPointer(), b.getPointer() + b.size());
}

// Password and salt travel as program arguments, so they need no quoting inside the script. The 16
// derived bytes print as 32 hex digits, and substr drops the newline after them. A function that
// returns a value cannot use ASSERT_EQ, hence EXPECT_EQ.
std::string pythonPbkdf2(const std::string& password, const std::string& salt) {
    const auto r = kesptest::python(
        "import sys, hashlib\n"
        "print(hashlib.pbkdf2_hmac('sha1', sys.argv[1].encode(), sys.argv[2].encode(), 4096, 16).hex())\n",
        {password, salt});
    EXPECT_EQ(r.status, 0) << r.err;
    return r.out.substr(0, 32);
}

class UserCipher : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so no two tests share a directory.
    void SetUp() override { kesptest::installOemConfiguration(dir_, kesptest::testOemSettings()); }
    kesptest::TempDir dir_;
};

}  // namespace

TEST_F(UserCipher, KeysArePbkdf2OfThePasswordWithTheConfiguredSalts) {
    tqDynaByteBuffer akey, ckey;
    ASSERT_TRUE(tqUCGenerateAKey("correct horse", akey));
    ASSERT_TRUE(tqUCGenerateCKey("correct horse", ckey));
    EXPECT_EQ(akey.size(), 16);
    EXPECT_EQ(hexOf(cipherBytesOf(akey)), pythonPbkdf2("correct horse", kesptest::kTestSaltA));
    EXPECT_EQ(hexOf(cipherBytesOf(ckey)), pythonPbkdf2("correct horse", kesptest::kTestSaltC));
    // Same password, different salts: the two keys must not coincide.
    EXPECT_NE(cipherBytesOf(akey), cipherBytesOf(ckey));
    tqDynaByteBuffer again;
    ASSERT_TRUE(tqUCGenerateAKey("correct horse", again));
    EXPECT_EQ(cipherBytesOf(again), cipherBytesOf(akey));
}

TEST_F(UserCipher, PasswordLengthBounds) {
    // The accepted range is 2 to 64 characters inclusive, probed on both sides of each limit.
    struct Case {
        size_t length;
        bool ok;
    } cases[] = {{0, false}, {1, false}, {2, true}, {64, true}, {65, false}};
    for (const Case& c : cases) {
        // Made anew for each length; a capture shared by the loop would still hold the message
        // from length 1 when length 2 is checked.
        kesptest::LogCapture log;
        const std::string password(c.length, 'p');
        tqDynaByteBuffer key;
        EXPECT_EQ(tqUCGenerateAKey(password.c_str(), key), c.ok) << c.length;
        EXPECT_EQ(tqUCGenerateCKey(password.c_str(), key), c.ok) << c.length;
        EXPECT_EQ(log.containsTagged("UCutils", "passphrase has a weird size\n"), !c.ok);
    }
    tqDynaByteBuffer key;
    EXPECT_FALSE(tqUCGenerateAKey(nullptr, key));
}

TEST_F(UserCipher, BlockIsAes256CbcUnderTheKeysDerivation) {
    const Bytes userKey = fromHex("0f0e0d0c0b0a09080706050403020100");
    tqDynaByteBuffer key(userKey.data(), 16);
    // Padding is always added, even to whole blocks: 16 bytes become 32, 13 become 16 and 100
    // become 112. That leaves no room for a stored IV; it has to come from the key.
    for (const Bytes& plain : {Bytes(16, 0x11), bytesOf("a device list"), Bytes(100, 0)}) {
        tqDynaByteBuffer in(plain.data(), static_cast<int>(plain.size())), block, back;
        ASSERT_TRUE(tqUcBlockCipher(in, block, &key));
        EXPECT_EQ(block.size(), static_cast<int>((plain.size() / 16 + 1) * 16));
        const Bytes expected = kesptest::opensslAes(kesptest::pythonKeyAndIV(userKey), plain, false);
        EXPECT_EQ(hexOf(cipherBytesOf(block)), hexOf(expected));
        ASSERT_TRUE(tqUcBlockDecipher(block, back, &key));
        EXPECT_EQ(cipherBytesOf(back), plain);
    }

    // With no key the configured default key applies, and deciphering with no key inverts it.
    const Bytes plain = bytesOf("under the default key");
    tqDynaByteBuffer in(plain.data(), static_cast<int>(plain.size())), block, back;
    ASSERT_TRUE(tqUcBlockCipher(in, block, nullptr));
    EXPECT_EQ(cipherBytesOf(block),
              kesptest::opensslAes(kesptest::pythonKeyAndIV(fromHex(kesptest::kTestDefaultKeyHex)), plain, false));
    ASSERT_TRUE(tqUcBlockDecipher(block, back, nullptr));
    EXPECT_EQ(cipherBytesOf(back), plain);
    // A wrong key can by chance leave valid padding, but key and text are fixed here, so the
    // outcome is the same on each run.
    EXPECT_FALSE(tqUcBlockDecipher(block, back, &key));  // another key fails the padding check
}

TEST_F(UserCipher, Refusals) {
    kesptest::LogCapture log;
    const Bytes fifteen(15, 1);
    // Fifteen bytes serve three times: as a key one byte short, as a valid plaintext, and as a
    // ciphertext that is not whole blocks.
    tqDynaByteBuffer shortKey(fifteen.data(), 15), in(fifteen.data(), 15), out;
    EXPECT_FALSE(tqUcBlockCipher(in, out, &shortKey));
    EXPECT_TRUE(log.containsTagged("UCutils", "wrong key cipher size\n"));

    // An empty block (an empty field from a server) is refused, not enciphered.
    tqDynaByteBuffer empty;
    EXPECT_FALSE(tqUcBlockCipher(empty, out, nullptr));
    EXPECT_FALSE(tqUcBlockDecipher(empty, out, nullptr));
    tqDynaByteBuffer noMemory(empty);
    EXPECT_FALSE(tqUcBlockDecipher(noMemory, out, nullptr));

    // A block that is no multiple of 16 bytes does not decipher.
    EXPECT_FALSE(tqUcBlockDecipher(in, out, nullptr));

    // An output that cannot grow fails cleanly.
    uint8_t memory[8];
    // The 15 bytes of input need a 16-byte block, twice what this fixed memory holds.
    tqMappedByteBuffer small(memory, sizeof memory);
    EXPECT_FALSE(tqUcBlockCipher(in, small, nullptr));
}

TEST_F(UserCipher, InPlace) {
    const Bytes plain = bytesOf("in place, same buffer");
    tqDynaByteBuffer buffer(plain.data(), static_cast<int>(plain.size()));
    // The 21 bytes grow to 32 in the buffer they are read from, so resizing the output must not
    // lose the input.
    ASSERT_TRUE(tqUcBlockCipher(buffer, buffer, nullptr));
    EXPECT_EQ(buffer.size(), 32);
    ASSERT_TRUE(tqUcBlockDecipher(buffer, buffer, nullptr));
    EXPECT_EQ(cipherBytesOf(buffer), plain);
}

// Without a usable configuration there is no default key: a clean failure.
TEST(UserCipherWithoutConfiguration, DefaultKeyMissing) {
    kesptest::TempDir dir;
    setenv("KESP_OEM_CONFIGURATION", dir.file("absent.json").c_str(), 1);
    const Bytes plain = bytesOf("data");
    tqDynaByteBuffer in(plain.data(), 4), out;
    kesptest::LogCapture log;
    EXPECT_FALSE(tqUcBlockCipher(in, out, nullptr));
    // A missing default key is reported with the same message as a key of the wrong size.
    EXPECT_TRUE(log.contains("wrong key cipher size\n"));
    // Deriving a key fails as well, since its salt comes from the configuration.
    EXPECT_FALSE(tqUCGenerateAKey("password", out));
}
