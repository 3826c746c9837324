#include <gtest/gtest.h>
#include <sys/wait.h>

#include "relay/core/crypto/RSAKey.h"
#include "relay/core/crypto/X509Certificate.h"
#include "relay/core/identity/IMeMyselfAndI.h"

using namespace Kesp;

TEST(IMeMyselfAndI, TheBlankStoreHoldsNoIdentity) {
    IMeMyselfAndI* me = IMeMyselfAndI::GetInstance();
    ASSERT_NE(me, nullptr);
    EXPECT_EQ(IMeMyselfAndI::GetInstance(), me);
    X509Certificate cert;
    RSAKey key;
    EXPECT_NE(me->myCertificate(cert), 0);
    EXPECT_NE(me->myPrivateKey(key), 0);
    EXPECT_FALSE(cert.isValid());
    EXPECT_FALSE(key.isValid());
    IMM_blob blob;
    EXPECT_EQ(me->setMyID_impl(blob), 1);
    EXPECT_EQ(me->mySerialNumber_impl(blob), 1);
    IMeMyselfAndI::FreeInstance(me);
    IMeMyselfAndI::FreeInstance(me);
    IMeMyselfAndI::FreeInstance(nullptr);
    // The last release destroyed it; the next use makes a new one.
    IMeMyselfAndI* fresh = IMeMyselfAndI::GetInstance();
    ASSERT_NE(fresh, nullptr);
    IMeMyselfAndI::FreeInstance(fresh);
}

TEST(IMeMyselfAndIDeathTest, GivingBackAnotherInstanceIsAnInvariantStop) {
    IMeMyselfAndI* me = IMeMyselfAndI::GetInstance();
    IMeMyselfAndI* stranger = reinterpret_cast<IMeMyselfAndI*>(&me);
    // The stop prints its line on standard output and exits with the source line as status.
    EXPECT_EXIT(
        IMeMyselfAndI::FreeInstance(stranger), [](int status) { return WIFEXITED(status) && WEXITSTATUS(status) != 0; },
        "");
    IMeMyselfAndI::FreeInstance(me);
}
