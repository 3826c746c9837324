/*
 * Generates RSA key pairs and checks their sizes, that RSAKey can read both halves, and that
 * openssl finds the same modulus in each.
 */
#include <gtest/gtest.h>

#include "relay/core/config/iOSkeygen.h"
#include "relay/core/crypto/RSAKey.h"
#include "relay/testkit/RelayTestSupport.h"

using namespace Kesp;

TEST(iOSkeygen, MakesAnRsa2048PairInTheLibrarysDerForms) {
    iOSkeygen keys;
    const tqDynaByteBuffer pub = keys.getPublicKey();
    const tqDynaByteBuffer priv = keys.getPrivateKey();
    // 294 bytes is the DER length the settings loader also demands of an issuer's public key.
    EXPECT_EQ(keys.getPublicKeySize(), 294);
    EXPECT_EQ(pub.size(), keys.getPublicKeySize());
    EXPECT_EQ(priv.size(), keys.getPrivateKeySize());

    RSAKey publicKey, privateKey;
    ASSERT_TRUE(publicKey.fromByteBuffer(pub, false));
    ASSERT_TRUE(privateKey.fromByteBuffer(priv, true));
    // 2048 bits are 2048 / 8 = 256 bytes.
    EXPECT_EQ(publicKey.modulusSize(), 256);

    kesptest::TempDir dir;
    const auto pubText = kesptest::run(
        {"openssl", "rsa", "-pubin", "-inform", "DER", "-in",
         dir.put("pub", kesptest::Bytes(pub.getPointer(), pub.getPointer() + pub.size())), "-noout", "-modulus"});
    const auto privText = kesptest::run(
        {"openssl", "rsa", "-inform", "DER", "-in",
         dir.put("priv", kesptest::Bytes(priv.getPointer(), priv.getPointer() + priv.size())), "-noout", "-modulus"});
    ASSERT_EQ(pubText.status, 0) << pubText.err;
    // Both halves of an RSA pair carry the same modulus, so equal output means they belong
    // together. The status check above keeps a failed command from counting as a match.
    EXPECT_EQ(pubText.out, privText.out);

    // A second generator makes another pair.
    iOSkeygen again;
    EXPECT_NE(again.getPublicKey().toString(), pub.toString());
}
