#include "BridgeTestSupport.h"

#include "app/remoteaccess/VLRAAuthentication.h"
#include "app/remoteaccess/VLRAThreadRegistration.h"
#include "app/remoteaccess/VLRAUser.h"
#include "platform/foundation/KeyedArchiver.h"
#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/system/Keychain.h"
#include "relay/core/crypto/RSAKey.h"
#include "relay/core/crypto/X509Certificate.h"

using namespace bridgetest;

namespace {

struct Outcome {
    bool success = false;
    std::string domain;
    long code = -1;
};

class VLRAAuthenticationTest : public BridgeFixture {
protected:
    /// Runs one sign-in on the queue; its one outcome.
    Outcome signIn(const std::optional<std::string>& name, const std::optional<std::string>& password) {
        auth_ = VLRAAuthentication::create();
        user_ = VLRAUser::create(name, password);
        Handover<Outcome> got;
        queue_->addOperation(auth_->createLoginOperationWithRAUser(user_, [&](bool ok, std::shared_ptr<pf::Error> e) {
            got.put({ok, e ? e->domain() : "", e ? e->code() : -1});
        }));
        EXPECT_TRUE(got.wait());
        queue_->waitUntilAllOperationsAreFinished();
        EXPECT_EQ(got.values().size(), 1u);
        return got.values().empty() ? Outcome{} : got.values()[0];
    }
    std::shared_ptr<VLRAAuthentication> auth_;
    std::shared_ptr<VLRAUser> user_;
};

}  // namespace

TEST_F(VLRAAuthenticationTest, EachWayOutGivesOneOutcome) {
    startLibrary();
    addAccount("default@example.test", "pass-one", false);
    const struct {
        const char* why;
        std::optional<std::string> name, password;
        bool success;
        std::string domain;
        long code;
    } cases[] = {
        {"no name", std::nullopt, "x", false, VLRAAuthentication::kNoNameDomain, 0},
        {"no password", "default@example.test", std::nullopt, false, VLRAAuthentication::kNoPasswordDomain, 0},
        {"unknown account", "nobody@example.test", "x", false, VLRAAuthentication::kServerFailureDomain, 1000},
        {"wrong password", "default@example.test", "wrong", false, VLRAAuthentication::kServerFailureDomain, 1085},
        {"default-key account", "default@example.test", "pass-one", true, "", -1},
    };
    for (const auto& c : cases) {
        const Outcome o = signIn(c.name, c.password);
        EXPECT_EQ(o.success, c.success) << c.why;
        EXPECT_EQ(o.domain, c.domain) << c.why;
        EXPECT_EQ(o.code, c.code) << c.why;
    }
    // The last one: the default key opened it.
    EXPECT_FALSE(auth_->secureMode());
    EXPECT_EQ(user_->bufferCipherKeySecured().size(), 0);
    EXPECT_EQ(user_->bufferCipherKeyNotSecured().size(), 16);
    EXPECT_TRUE(user_->privateKey().isValid());
    EXPECT_TRUE(user_->userCertificate().isValid());
    EXPECT_TRUE(user_->validateEverything());
}

TEST_F(VLRAAuthenticationTest, APasswordKeyAccountFillsBothKeysAndIsSecure) {
    startLibrary();
    addAccount("secure@example.test", "pass-two", true);
    const Outcome o = signIn("secure@example.test", "pass-two");
    EXPECT_TRUE(o.success);
    EXPECT_TRUE(auth_->secureMode());
    EXPECT_EQ(user_->bufferCipherKeySecured().size(), 16);
    EXPECT_EQ(user_->bufferCipherKeyNotSecured().size(), 16);
    EXPECT_TRUE(user_->validateEverything());
}

TEST_F(VLRAAuthenticationTest, AKeyNeitherCipherKeyOpensIsAFailedSignIn) {
    startLibrary();
    addAccount("broken@example.test", "pass-three", false, {}, false, Bytes(64, 0x30));  // not a key
    const Outcome o = signIn("broken@example.test", "pass-three");
    EXPECT_FALSE(o.success);
    EXPECT_EQ(o.domain, VLRAAuthentication::kBadKeyDomain);
    EXPECT_FALSE(user_->validateEverything());
    EXPECT_FALSE(user_->link());
    EXPECT_FALSE(user_->hasLink());
}

TEST_F(VLRAAuthenticationTest, NoServerWithinTheTimeOutCannotConnect) {
    startLibrary();
    credentials_.reset();  // the port refuses now
    const Outcome o = signIn("default@example.test", "pass-one");
    EXPECT_FALSE(o.success);
    EXPECT_EQ(o.domain, VLRAAuthentication::kNoServerDomain);
}

TEST_F(VLRAAuthenticationTest, TheUserRecordKeepsSecretsInTheKeychainOnly) {
    startLibrary();
    addAccount("secure@example.test", "pass-two", true);
    ASSERT_TRUE(signIn("secure@example.test", "pass-two").success);
    VLRAThreadRegistration mainThread;  // as the bridge's start does for the main thread
    ASSERT_TRUE(user_->link());
    EXPECT_TRUE(user_->hasLink());
    VLRAUser::registerForArchiving();
    const auto archive = pf::KeyedArchiver::archivedDataWithRootObject(pf::Value(user_));
    ASSERT_TRUE(archive.has_value());
    // The record holds no key bytes.
    Kesp::tqDynaByteBuffer der;
    der.setCapacity(2048);
    ASSERT_TRUE(user_->privateKey().toByteBuffer(der));
    const Bytes key = bytesOf(der), secured = bytesOf(user_->bufferCipherKeySecured());
    EXPECT_EQ(std::search(archive->begin(), archive->end(), key.begin(), key.end()), archive->end());
    EXPECT_EQ(std::search(archive->begin(), archive->end(), secured.begin(), secured.end()), archive->end());
    const pf::Value back = pf::KeyedUnarchiver::unarchivedObjectOfClasses({VLRAUser::kArchiveClassName}, *archive);
    auto restored = back.objectAs<VLRAUser>();
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->userIdentifier(), "secure@example.test");
    EXPECT_FALSE(restored->password().has_value());
    EXPECT_FALSE(restored->hasLink());
    EXPECT_TRUE(restored->privateKey().isValid());
    EXPECT_TRUE(restored->validateEverything());
    EXPECT_EQ(bytesOf(restored->bufferCipherKeySecured()), secured);
    EXPECT_EQ(bytesOf(restored->bufferCipherKeyNotSecured()), bytesOf(user_->bufferCipherKeyNotSecured()));
    Kesp::tqDynaByteBuffer c1, c2;
    c1.setCapacity(2048);
    c2.setCapacity(2048);
    ASSERT_TRUE(restored->userCertificate().toByteBuffer(c1) && user_->userCertificate().toByteBuffer(c2));
    EXPECT_EQ(bytesOf(c1), bytesOf(c2));
    user_->breakLink();
    EXPECT_FALSE(user_->hasLink());
    user_->breakLink();  // nothing to break
}
