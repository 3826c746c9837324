/*
 * Creates and verifies invite signatures, and compares them with the openssl command line in both
 * directions. The user fixtures supply both halves of one key pair, the private one for signing
 * and the public one for verifying, while the other fixture stands for a key that does not match.
 * The second test starts from a signature that verifies and then changes one input at a time.
 */
#include <gtest/gtest.h>

#include "relay/core/buffer/tqDynaByteBuffer.h"
#include "relay/core/crypto/RSAKey.h"
#include "relay/core/usercred/InviteSignature.h"
#include "relay/testkit/RelayTestSupport.h"

using namespace Kesp;
using kesptest::Bytes;
using kesptest::bytesOf;
using kesptest::keyFixture;

namespace {

// isPrivate has to agree with the fixture, since user.der holds the private key and
// user-public.der only the public one.
RSAKey loadSignatureKey(const std::string& fixture, bool isPrivate) {
    const Bytes der = kesptest::readFile(keyFixture(fixture));
    RSAKey key;
    EXPECT_EQ(key.readFromBuffer(der.data(), static_cast<int>(der.size()), isPrivate), 0);
    return key;
}

}  // namespace

// The signature is RSASSA-PKCS1-v1_5 with SHA-256 over text B followed by text A.
TEST(InviteSignature, VerifiesWithOpensslOverBThenA) {
    const std::string token = "token-0123456789";
    const std::string userAndDevice = "someone@example.comDEVICE-UID-42";
    tqDynaByteBuffer signature;
    ASSERT_TRUE(
        tqUCCreateInviteSignature(token.c_str(), userAndDevice.c_str(), loadSignatureKey("user.der", true), signature));
    // The size must be certain before 256 bytes are copied from the pointer below. A signature is
    // as long as the key's modulus, here 2048 bits.
    ASSERT_EQ(signature.size(), 256);

    kesptest::TempDir dir;
    const std::string sig = dir.put("sig", Bytes(signature.getPointer(), signature.getPointer() + 256));
    const std::string message = dir.put("message", bytesOf(userAndDevice + token));
    const auto sha256 = kesptest::run(
        {"openssl", "dgst", "-sha256", "-verify", keyFixture("user-public.pem"), "-signature", sig, message});
    EXPECT_EQ(sha256.status, 0) << sha256.out << sha256.err;
    // The same signature must fail under SHA-1, which ties the result above to the digest and not
    // just to the key.
    const auto sha1 = kesptest::run(
        {"openssl", "dgst", "-sha1", "-verify", keyFixture("user-public.pem"), "-signature", sig, message});
    EXPECT_NE(sha1.status, 0);

    // One made by the command line verifies here.
    const Bytes theirs =
        kesptest::checkedOutput({"openssl", "dgst", "-sha256", "-sign", keyFixture("user.pem"), "-binary", message});
    tqDynaByteBuffer theirSignature(theirs.data(), static_cast<int>(theirs.size()));
    EXPECT_TRUE(tqUCVerifyInviteSignature(token.c_str(), userAndDevice.c_str(),
                                          loadSignatureKey("user-public.der", false), theirSignature));
}

TEST(InviteSignature, RejectsWhatItDidNotSign) {
    const RSAKey priv = loadSignatureKey("user.der", true);
    const RSAKey pub = loadSignatureKey("user-public.der", false);
    tqDynaByteBuffer signature;
    ASSERT_TRUE(tqUCCreateInviteSignature("token", "user", priv, signature));
    // Shows that the unchanged inputs verify, so each refusal below comes from the one thing that
    // was changed.
    EXPECT_TRUE(tqUCVerifyInviteSignature("token", "user", pub, signature));

    kesptest::LogCapture log;
    // The signed message is "usertoken", while the swapped call checks "tokenuser".
    EXPECT_FALSE(tqUCVerifyInviteSignature("user", "token", pub, signature));  // swapped texts
    EXPECT_TRUE(log.containsTagged("InviteSignature", "Cannot verify invite signature"));
    EXPECT_FALSE(tqUCVerifyInviteSignature("token", "user", loadSignatureKey("other-public.der", false), signature));
    tqDynaByteBuffer empty;
    EXPECT_FALSE(tqUCVerifyInviteSignature("token", "user", pub, empty));
    // A copy of an empty buffer must be refused just like the original.
    tqDynaByteBuffer noMemory(empty);
    EXPECT_FALSE(tqUCVerifyInviteSignature("token", "user", pub, noMemory));

    tqDynaByteBuffer fromPublic;
    // Signing needs the private half, so a public key is refused, and so is a key that was never
    // loaded.
    EXPECT_FALSE(tqUCCreateInviteSignature("token", "user", pub, fromPublic));
    EXPECT_FALSE(tqUCCreateInviteSignature("token", "user", RSAKey(), fromPublic));
    EXPECT_TRUE(log.containsTagged("InviteSignature", "Cannot create invite signature"));
}
