/*
 * Checks RSA keys, encryption, signatures and key generation against the openssl command line,
 * then the random generator. Fixture keys are read from DER and passed to the cipher and the
 * signer. What one side encrypts or signs the other side has to open or verify, in both
 * directions. Further tests fix the status codes, which tell a size query, a bad key and an
 * invalid signature apart. Results start out as sized buffers whose length variable is both input
 * and output.
 */
#include <gtest/gtest.h>

#include "relay/core/buffer/tqDynaByteBuffer.h"
#include "relay/core/crypto/RSACipher.h"
#include "relay/core/crypto/RSAKey.h"
#include "relay/core/crypto/RSAKeyGenerator.h"
#include "relay/core/crypto/RSASigner.h"
#include "relay/core/crypto/RandomDataGenerator.h"
#include "relay/testkit/RelayTestSupport.h"

using namespace Kesp;
using kesptest::Bytes;
using kesptest::bytesOf;
using kesptest::keyFixture;
using kesptest::readFile;

namespace {

RSAKey loadKey(const std::string& fixture, bool isPrivate) {
    const Bytes der = readFile(keyFixture(fixture));
    RSAKey key;
    // A failed read marks the test as failed and names the fixture, but the invalid key is still
    // returned and the caller goes on with it.
    EXPECT_EQ(key.readFromBuffer(der.data(), static_cast<int>(der.size()), isPrivate), 0) << fixture;
    return key;
}

Bytes serialized(const RSAKey& key) {
    int length = 0;
    // Without an output the call returns 1 and stores the length needed. The second call returns 0
    // once the bytes are written.
    EXPECT_EQ(key.serialize(nullptr, &length), 1);
    Bytes out(length);
    EXPECT_EQ(key.serialize(out.data(), &length), 0);
    return out;
}

}  // namespace

TEST(RSAKey, ReadsAndWritesTheDerFormsOfTheCommandLine) {
    const RSAKey priv = loadKey("user.der", true);
    const RSAKey pub = loadKey("user-public.der", false);
    ASSERT_TRUE(priv.isValid());
    EXPECT_TRUE(priv.isPrivate());
    EXPECT_FALSE(pub.isPrivate());
    EXPECT_EQ(priv.modulusSize(), 256);
    // Byte for byte what `openssl rsa -traditional -outform DER` and `-pubout -outform DER` wrote.
    EXPECT_EQ(serialized(priv), readFile(keyFixture("user.der")));
    EXPECT_EQ(serialized(pub), readFile(keyFixture("user-public.der")));

    // The buffer starts empty, so toByteBuffer() has to set the size itself: 294 bytes for this
    // public key.
    tqDynaByteBuffer buffer;
    ASSERT_TRUE(pub.toByteBuffer(buffer));
    EXPECT_EQ(buffer.size(), 294);
    RSAKey again;
    EXPECT_TRUE(again.fromByteBuffer(buffer, false));

    // The wrong form for the flag, or garbage, leaves the key invalid.
    kesptest::LogCapture log;
    const Bytes spki = readFile(keyFixture("user-public.der"));
    // Starts from a good key, which shows that a failed read also drops the key held before.
    RSAKey wrong = loadKey("user.der", true);
    EXPECT_EQ(wrong.readFromBuffer(spki.data(), static_cast<int>(spki.size()), true), 1);
    EXPECT_FALSE(wrong.isValid());
    EXPECT_TRUE(log.contains("RSAKey::readFromBuffer - cannot read private key from buffer"));
    const Bytes garbage(100, 0x30);
    EXPECT_EQ(wrong.readFromBuffer(garbage.data(), 100, false), 1);
    EXPECT_TRUE(log.contains("RSAKey::readFromBuffer - cannot read public key from buffer"));
    // An invalid key is refused with a logged reason rather than written as an empty buffer.
    EXPECT_FALSE(wrong.toByteBuffer(buffer));
    EXPECT_TRUE(log.contains("toByteBuffer : Cannot serialize an invalid key"));
}

TEST(RSAKey, AssignmentSharesTheKey) {
    RSAKey a = loadKey("user.der", true);
    RSAKey b;
    b = a;
    // Assignment copies the pointer and not the key material, so both objects point to the same
    // structure.
    EXPECT_EQ(b.RSAStruct(), a.RSAStruct());
    RSAKey& same = b;
    // An assignment that let go of its own key before taking the other one's would lose it here.
    b = same;  // self-assignment keeps the key
    EXPECT_TRUE(b.isValid());
    // Replacing a gives up only its own hold on the shared key.
    a = RSAKey();
    EXPECT_FALSE(a.isValid());
    EXPECT_TRUE(b.isPrivate());  // still held by b
}

TEST(RSACipher, OaepInteroperatesWithOpensslPkeyutl) {
    const RSAKey pub = loadKey("user-public.der", false);
    const RSAKey priv = loadKey("user.der", true);
    RSACipher cipher;
    kesptest::TempDir dir;

    int length = 0;
    // Without an output buffer the call only reports the room needed, which is the modulus size
    // whatever the input length.
    EXPECT_EQ(cipher.encrypt(pub, nullptr, 0, nullptr, &length), RSACipher::kSizeQuery);
    EXPECT_EQ(length, 256);
    // The most that OAEP with SHA-1 can carry under this key: 256 - 2 * 20 - 2 = 214 bytes.
    Bytes plain(214, 0x61);
    Bytes out(256);
    length = 256;
    ASSERT_EQ(cipher.encrypt(pub, plain.data(), 214, out.data(), &length), RSACipher::kDone);
    EXPECT_EQ(length, 256);
    // Padding and digest are spelled out, because both sides must use the same ones or the
    // decryption fails.
    const Bytes decrypted = kesptest::checkedOutput({"openssl", "pkeyutl", "-decrypt", "-inkey", keyFixture("user.pem"),
                                                     "-in", dir.put("c", out), "-pkeyopt", "rsa_padding_mode:oaep",
                                                     "-pkeyopt", "rsa_oaep_md:sha1"});
    EXPECT_EQ(decrypted, plain);
    // One byte over the limit, which has a status of its own.
    Bytes tooLong(215, 0x61);
    EXPECT_EQ(cipher.encrypt(pub, tooLong.data(), 215, out.data(), &length), RSACipher::kInputTooLong);

    const Bytes theirs = kesptest::checkedOutput(
        {"openssl", "pkeyutl", "-encrypt", "-pubin", "-inkey", keyFixture("user-public.pem"), "-in",
         dir.put("p", bytesOf("invitation content")), "-pkeyopt", "rsa_padding_mode:oaep"});
    Bytes clear(256);
    // Goes in as the room available and comes back as the length of the text, 18 here, so only
    // that part of the buffer is compared.
    length = 256;
    ASSERT_EQ(cipher.decrypt(priv, theirs.data(), static_cast<int>(theirs.size()), clear.data(), &length),
              RSACipher::kDone);
    EXPECT_EQ(std::string(clear.begin(), clear.begin() + length), "invitation content");

    const RSAKey other = loadKey("other.der", true);
    kesptest::LogCapture log;
    length = 256;
    // A valid private key from another pair gives a failure status and a log line, not wrong text.
    EXPECT_EQ(cipher.decrypt(other, theirs.data(), static_cast<int>(theirs.size()), clear.data(), &length),
              RSACipher::kDecryptFailed);
    EXPECT_TRUE(log.containsTagged("RSACipher", "decrypt - Error when decrypting buffer"));
}

TEST(RSASigner, SignaturesVerifyWithOpensslDgst) {
    const RSAKey priv = loadKey("user.der", true);
    const RSAKey pub = loadKey("user-public.der", false);
    const Bytes data = bytesOf("token text to sign");
    kesptest::TempDir dir;
    const std::string dataFile = dir.put("data", data);
    RSASigner signer;
    struct Case {
        // The digest code given to the signer, next to the openssl option it has to match. The
        // last case uses the bare number 7 and expects it to act as SHA-1.
        int code;
        const char* digest;
    } cases[] = {{kDigestMD5, "-md5"}, {kDigestSHA1, "-sha1"}, {kDigestSHA256, "-sha256"}, {7, "-sha1"}};
    for (const Case& c : cases) {
        Bytes signature(256);
        int length = 256;
        ASSERT_EQ(signer.sign(priv, c.code, data.data(), static_cast<int>(data.size()), signature.data(), &length),
                  RSASigner::kDone);
        EXPECT_EQ(length, 256);
        // openssl exits with 0 only if the signature fits the data and the public key.
        const auto r = kesptest::run({"openssl", "dgst", c.digest, "-verify", keyFixture("user-public.pem"),
                                      "-signature", dir.put("sig", signature), dataFile});
        EXPECT_EQ(r.status, 0) << c.digest << r.out << r.err;

        // The other direction: openssl signs and verifySignature() has to accept it.
        const Bytes theirs = kesptest::checkedOutput(
            {"openssl", "dgst", c.digest, "-sign", keyFixture("user.pem"), "-binary", dataFile});
        EXPECT_EQ(signer.verifySignature(pub, c.code, data.data(), static_cast<int>(data.size()), theirs.data(),
                                         static_cast<int>(theirs.size())),
                  RSASigner::kValid)
            << c.digest;
    }
}

TEST(RSASigner, StatusCodes) {
    const RSAKey priv = loadKey("user.der", true);
    const RSAKey pub = loadKey("user-public.der", false);
    RSASigner signer;
    Bytes data = bytesOf("message");
    Bytes signature(256);
    // 100 bytes are too few for a 256-byte signature, so the call writes the needed length here
    // and answers as a size query. The next call succeeds because it passes that corrected length.
    int length = 100;
    EXPECT_EQ(signer.sign(priv, kDigestSHA256, data.data(), 7, signature.data(), &length), RSASigner::kSizeQuery);
    EXPECT_EQ(length, 256);
    ASSERT_EQ(signer.sign(priv, kDigestSHA256, data.data(), 7, signature.data(), &length), RSASigner::kDone);

    data[0] ^= 1;  // a tampered message is an invalid signature, not a failure
    EXPECT_EQ(signer.verifySignature(pub, kDigestSHA256, data.data(), 7, signature.data(), 256), RSASigner::kInvalid);
    // Flipping the same bit again restores the message, so each check below fails for its own
    // reason alone.
    data[0] ^= 1;
    EXPECT_EQ(signer.verifySignature(pub, kDigestSHA1, data.data(), 7, signature.data(), 256), RSASigner::kInvalid);
    // A signature that is too short, or missing as in the next check, counts as invalid, just like
    // a wrong one.
    EXPECT_EQ(signer.verifySignature(pub, kDigestSHA256, data.data(), 7, signature.data(), 255), RSASigner::kInvalid);
    EXPECT_EQ(signer.verifySignature(pub, kDigestSHA256, data.data(), 7, nullptr, 0), RSASigner::kInvalid);
    // An empty key has its own status, so a caller can tell a key problem from a forged message.
    EXPECT_EQ(signer.verifySignature(RSAKey(), kDigestSHA256, data.data(), 7, signature.data(), 256),
              RSASigner::kKeyFailed);
    EXPECT_EQ(signer.sign(RSAKey(), kDigestSHA256, data.data(), 7, signature.data(), &length), RSASigner::kKeyFailed);
    // A public key cannot sign.
    kesptest::LogCapture log;
    // Sets the full room again, so that the refusal comes from the key and not from a short
    // buffer.
    length = 256;
    EXPECT_EQ(signer.sign(pub, kDigestSHA256, data.data(), 7, signature.data(), &length), RSASigner::kFailed);
}

TEST(RSAKeyGenerator, MakesAPairTheCommandLineAccepts) {
    RSAKey pub, priv;
    RSAKeyGenerator generator;
    ASSERT_EQ(generator.generateKeys(2048, pub, priv), 0);
    EXPECT_FALSE(pub.isPrivate());
    EXPECT_TRUE(priv.isPrivate());
    // The public key has a structure of its own and does not share the one holding the private
    // parts.
    EXPECT_NE(pub.RSAStruct(), priv.RSAStruct());
    kesptest::TempDir dir;
    const std::string privFile = dir.put("priv.der", serialized(priv));
    const std::string pubFile = dir.put("pub.der", serialized(pub));
    // With -check openssl tests that the parts of the private key fit together, beyond being
    // readable.
    const auto check = kesptest::run({"openssl", "rsa", "-inform", "DER", "-in", privFile, "-check", "-noout"});
    EXPECT_EQ(check.status, 0) << check.err;
    EXPECT_NE(check.out.find("RSA key ok"), std::string::npos);
    const auto text = kesptest::run({"openssl", "rsa", "-inform", "DER", "-in", privFile, "-text", "-noout"});
    EXPECT_NE(text.out.find("publicExponent: 65537"), std::string::npos);
    EXPECT_NE(text.out.find("Private-Key: (2048 bit"), std::string::npos);
    const auto modulusOfPrivate =
        kesptest::run({"openssl", "rsa", "-inform", "DER", "-in", privFile, "-modulus", "-noout"});
    const auto modulusOfPublic =
        kesptest::run({"openssl", "rsa", "-pubin", "-inform", "DER", "-in", pubFile, "-modulus", "-noout"});
    // A shared modulus ties the two files to one pair.
    EXPECT_EQ(modulusOfPrivate.out, modulusOfPublic.out);
    // If both commands had failed, their outputs would be equal because both were empty. This
    // rules that out.
    EXPECT_FALSE(modulusOfPublic.out.empty());
}

TEST(RandomDataGenerator, FillsFromTheStrongGenerator) {
    RandomDataGenerator random;
    EXPECT_EQ(random.initialize(), 0);
    Bytes a(32), b(32);
    EXPECT_EQ(random.randomBytes(a.data(), 32), 0);
    EXPECT_EQ(random.randomBytes(b.data(), 32), 0);
    // Two equal runs of 32 random bytes are out of the question in practice, so a match would mean
    // the generator repeats itself.
    EXPECT_NE(a, b);
    const auto x = random.random32BitsNumber();
    const auto y = random.random32BitsNumber();
    // Each number may come back empty on failure, so both are checked before they are read.
    ASSERT_TRUE(x && y);
    EXPECT_NE(*x, *y);
}
