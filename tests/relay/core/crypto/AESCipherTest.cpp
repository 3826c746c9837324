/*
 * Compares the block cipher and the stream cipher with openssl, using a key and IV that Python
 * derives separately from the same material. The helpers ask for the output size first and then do
 * the work. AESCipher pads, and each of its messages stands alone. AESStreamCipher adds no padding
 * and carries one chain from call to call, so its tests depend on the order and the length of the
 * pieces fed to it.
 */
#include <gtest/gtest.h>

#include "relay/core/crypto/AESCipher.h"
#include "relay/core/crypto/AESStreamCipher.h"
#include "relay/testkit/RelayTestSupport.h"

using namespace Kesp;
using kesptest::Bytes;
using kesptest::bytesOf;
using kesptest::fromHex;
using kesptest::hexOf;

namespace {

using kesptest::pythonKeyAndIV;

Bytes opensslEnc(const std::pair<std::string, std::string>& keyIV, const Bytes& in, bool decrypt, bool pad) {
    return kesptest::opensslAes(keyIV, in, decrypt, pad);
}

// The first call passes no output and only fills in the size needed. That is an upper bound, so
// the result is cut to the count the second call returns.
Bytes encrypt(ISymmetricCipher& c, const Bytes& in) {
    int size = 0;
    c.encrypt(nullptr, static_cast<int>(in.size()), nullptr, &size);
    Bytes out(size);
    const int n = c.encrypt(in.data(), static_cast<int>(in.size()), out.data(), &size);
    out.resize(n);
    return out;
}

Bytes decrypt(ISymmetricCipher& c, const Bytes& in) {
    int size = 0;
    // The query answers with the input length. Padding makes the real text shorter, hence the
    // resize below.
    c.decrypt(nullptr, static_cast<int>(in.size()), nullptr, &size);
    Bytes out(size);
    const int n = c.decrypt(in.data(), static_cast<int>(in.size()), out.data(), &size);
    out.resize(n);
    return out;
}

}  // namespace

TEST(AESCipher, MatchesOpensslWithTheDerivedKeyAndIV) {
    const Bytes material = fromHex("000102030405060708090a0b0c0d0e0f");
    // Runs once without a salt, passed on as a null pointer, and once with one of 8 bytes.
    for (const Bytes& salt : {Bytes{}, fromHex("0102030405060708")}) {
        const auto keyIV = pythonKeyAndIV(material, salt);
        AESCipher cipher;
        ASSERT_TRUE(
            cipher.init(material.data(), 16, salt.empty() ? nullptr : salt.data(), static_cast<int>(salt.size())));
        // The lengths sit on both sides of the 16-byte block edge, where padding changes.
        for (size_t length : {1u, 15u, 16u, 17u, 100u}) {
            Bytes plain(length);
            for (size_t i = 0; i < length; ++i) plain[i] = static_cast<uint8_t>(i * 13);
            const Bytes mine = encrypt(cipher, plain);
            // Padding adds 1 to 16 bytes: 15 becomes 16, 16 becomes 32 and 100 becomes 112.
            EXPECT_EQ(mine.size(), (length / 16 + 1) * 16);
            EXPECT_EQ(hexOf(mine), hexOf(opensslEnc(keyIV, plain, false, true))) << length;
            // Every message starts from the same IV.
            EXPECT_EQ(encrypt(cipher, plain), mine);
            EXPECT_EQ(decrypt(cipher, mine), plain);
        }
        const Bytes theirs = opensslEnc(keyIV, bytesOf("from the command line"), false, true);
        EXPECT_EQ(kesptest::textOf(decrypt(cipher, theirs)), "from the command line");
    }
}

TEST(AESCipher, SizesAndRefusals) {
    const Bytes key = bytesOf("sixteen byte key");
    AESCipher cipher;
    ASSERT_TRUE(cipher.init(key.data(), 16, nullptr, 0));
    int size = 0;
    // A whole block still needs room for a full block of padding. The size is both returned and
    // stored.
    EXPECT_EQ(cipher.encrypt(nullptr, 16, nullptr, &size), 32);
    EXPECT_EQ(size, 32);
    EXPECT_EQ(cipher.decrypt(nullptr, 32, nullptr, &size), 32);
    EXPECT_EQ(encrypt(cipher, Bytes(16, 1)).size(), 32u);

    kesptest::LogCapture log;
    Bytes out(64);
    int outLength = 64;
    const Bytes notBlocks(20, 0);
    // 20 bytes are not a whole number of 16-byte blocks, so decryption fails and reports 0 bytes.
    EXPECT_EQ(cipher.decrypt(notBlocks.data(), 20, out.data(), &outLength), 0);
    AESCipher other;
    ASSERT_TRUE(other.init(bytesOf("another key.....").data(), 16, nullptr, 0));
    const Bytes block = encrypt(cipher, bytesOf("secret"));
    // Another key fails the padding check (almost always; this pair does).
    EXPECT_EQ(other.decrypt(block.data(), static_cast<int>(block.size()), out.data(), &outLength), 0);
    EXPECT_TRUE(log.containsTagged("AESCipher-OpenSSL", "ERROR in EVP_DecryptFinal_ex"));

    // A salt shorter than the 8 bytes the derivation reads is refused.
    const Bytes shortSalt(4, 1);
    EXPECT_FALSE(other.init(key.data(), 16, shortSalt.data(), 4));
    EXPECT_TRUE(log.contains("Key size is 0 bits - should be 256 bits"));
}

TEST(AESStreamCipher, OneChainAcrossCalls) {
    const Bytes material = bytesOf("stream key material");
    const auto keyIV = pythonKeyAndIV(material, {});
    Bytes plain(48);
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(200 - i);
    // Without padding the three blocks of input give exactly 48 bytes, which the pieces below have
    // to add up to.
    const Bytes expected = opensslEnc(keyIV, plain, false, false);

    AESStreamCipher whole;
    ASSERT_TRUE(whole.init(material.data(), static_cast<int>(material.size()), nullptr, 0));
    EXPECT_EQ(hexOf(encrypt(whole, Bytes(plain.begin(), plain.begin() + 32))),
              hexOf(Bytes(expected.begin(), expected.begin() + 32)));

    // 16 + 16 gives the bytes of one call of 32; 20 gives 16 and keeps 4.
    AESStreamCipher parts;
    ASSERT_TRUE(parts.init(material.data(), static_cast<int>(material.size()), nullptr, 0));
    Bytes chained = encrypt(parts, Bytes(plain.begin(), plain.begin() + 16));
    const Bytes second = encrypt(parts, Bytes(plain.begin() + 16, plain.begin() + 36));
    EXPECT_EQ(second.size(), 16u);
    chained.insert(chained.end(), second.begin(), second.end());
    // The last 12 bytes join the 4 held back and complete the third block: 4 + 12 = 16.
    const Bytes third = encrypt(parts, Bytes(plain.begin() + 36, plain.end()));
    EXPECT_EQ(third.size(), 16u);
    chained.insert(chained.end(), third.begin(), third.end());
    EXPECT_EQ(hexOf(chained), hexOf(expected));

    int size = 0;
    // Up to 15 bytes may be waiting from earlier calls, so the bound for 20 is 20 + 15 = 35.
    EXPECT_EQ(parts.encrypt(nullptr, 20, nullptr, &size), 35);
    // For decryption the answer is just the input length; bytes held back are not counted.
    EXPECT_EQ(parts.decrypt(nullptr, 20, nullptr, &size), 20);

    AESStreamCipher reader;
    ASSERT_TRUE(reader.init(material.data(), static_cast<int>(material.size()), nullptr, 0));
    Bytes back = decrypt(reader, Bytes(expected.begin(), expected.begin() + 20));
    EXPECT_EQ(back.size(), 16u);
    // The 4 bytes held back come out with the next call: 28 in, 32 out.
    Bytes rest(32);
    int length = 32;
    // Called directly, because the decrypt() helper would make room for 28 bytes while 32 are due.
    ASSERT_EQ(reader.decrypt(expected.data() + 20, 28, rest.data(), &length), 32);
    back.insert(back.end(), rest.begin(), rest.end());
    EXPECT_EQ(back, plain);
}

// Bytes held back by the chain never make a call write past the buffer its
// size query asked for: such a call fails and consumes nothing.
TEST(AESStreamCipher, HeldBackBytesNeverOverflowTheOutput) {
    const Bytes material = bytesOf("k");
    const auto keyIV = pythonKeyAndIV(material, {});
    Bytes plain(32, 0x42);
    const Bytes enciphered = opensslEnc(keyIV, plain, false, false);
    AESStreamCipher reader;
    ASSERT_TRUE(reader.init(material.data(), 1, nullptr, 0));
    // Four bytes don't make a block, so nothing comes out and the chain holds them.
    ASSERT_EQ(decrypt(reader, Bytes(enciphered.begin(), enciphered.begin() + 4)).size(), 0u);
    kesptest::LogCapture log;
    // 28 is what a size query would answer for this input, but with the 4 bytes held back 32 are
    // due. The call has to refuse.
    Bytes out(28);
    int length = 28;
    EXPECT_EQ(reader.decrypt(enciphered.data() + 4, 28, out.data(), &length), 0);
    Bytes bigger(32);
    length = 32;
    // Passes the same 28 bytes again. If the refused call had taken any of them, the chain would
    // have moved on and the text would not match.
    ASSERT_EQ(reader.decrypt(enciphered.data() + 4, 28, bigger.data(), &length), 32);
    EXPECT_EQ(bigger, plain);
}
