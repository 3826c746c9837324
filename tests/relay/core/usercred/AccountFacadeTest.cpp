#include "relay/core/usercred/UserCredentialsDataImpl.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <optional>

#include "relay/core/config/OEMConfiguration.h"
#include "relay/core/tqPlatformAbstractionLayer/Application.h"
#include "relay/core/usercred/DeviceList.h"
#include "relay/core/usercred/UserCipher.h"
#include "relay/core/usercred/tqUCUpdateCredentials.h"
#include "relay/testkit/FakeCredentialsServer.h"
#include "relay/testkit/FakePeer.h"
#include "relay/testkit/RelayTestSupport.h"

using namespace PemrixSimpleApi;
using Kesp::tqDynaByteBuffer;
using kesptest::Bytes;
using kesptest::FakeCredentialsServer;

namespace {

const std::string kFacadeAnn = "ann@example.test";
const std::string kPassword = "correct horse";
const std::string kNewPassword = "battery staple";
const char* kUserId = "KTM-0000002a-0001-0002-0003-00000000abcd";

Bytes bytesOf(const Kesp::tqByteBuffer& b) {
    return Bytes(b.getPointer(), b.getPointer() + b.size());
}

tqDynaByteBuffer bufferOf(const Bytes& b) {
    return tqDynaByteBuffer(b.data(), static_cast<int>(b.size()));
}

// The user block and the key derivations written out in Python: PBKDF2 and
// EVP_BytesToKey (SHA-1, 5 rounds) from hashlib, AES-256-CBC with PKCS#7.
const char* kPythonCrypto = R"(
import sys, hashlib
mode = sys.argv[1]
if mode == 'pbkdf2':
    sys.stdout.write(hashlib.pbkdf2_hmac('sha1', sys.argv[2].encode(), bytes.fromhex(sys.argv[3]), 4096, 16).hex())
    sys.exit(0)
from cryptography.hazmat.primitives.ciphers import Cipher, algorithms, modes
from cryptography.hazmat.primitives import padding
key = bytes.fromhex(sys.argv[2])
data = sys.stdin.buffer.read()
m, d = b'', b''
while len(m) < 48:
    d = hashlib.sha1(d + key).digest()
    for _ in range(4):
        d = hashlib.sha1(d).digest()
    m += d
try:
    dec = Cipher(algorithms.AES(m[:32]), modes.CBC(m[32:48])).decryptor()
    p = dec.update(data) + dec.finalize()
    u = padding.PKCS7(128).unpadder()
    p = u.update(p) + u.finalize()
except ValueError:
    sys.exit(3)
sys.stdout.write(p.hex())
)";

kesptest::CommandResult python(const std::vector<std::string>& args, const Bytes& input = {}) {
    std::vector<std::string> argv = {"/usr/bin/python3", "-c", kPythonCrypto};
    argv.insert(argv.end(), args.begin(), args.end());
    return kesptest::run(argv, input);
}

Bytes pythonKey(const std::string& password, const Kesp::tqByteBuffer& salt) {
    const auto r = python({"pbkdf2", password, kesptest::hexOf(bytesOf(salt))});
    EXPECT_EQ(r.status, 0) << r.err;
    return kesptest::fromHex(r.out);
}

// The clear bytes, or none when the key does not open the block.
std::optional<Bytes> pythonDecipher(const Bytes& key, const Bytes& block) {
    const auto r = python({"decipher", kesptest::hexOf(key)}, block);
    if (r.status == 3) return std::nullopt;
    EXPECT_EQ(r.status, 0) << r.err;
    return kesptest::fromHex(r.out);
}

bool contains(const Bytes& haystack, const std::string& needle) {
    return kesptest::textOf(haystack).find(needle) != std::string::npos;
}

// A look at the facade's own fields.
class Facade : public UserCredentialsDataImpl {
public:
    const tqDynaByteBuffer& accessKeyField() const { return akey; }
    const tqDynaByteBuffer& cipherKeyField() const { return ckey; }
    const tqDynaByteBuffer& cipheredPkField() const { return cipheredPk; }
    uint32_t listVersionField() const { return listVersion; }
    uint32_t credVersionField() const { return credVersion; }
    uint8_t mode() const { return secureMode; }
};

bool blockIsZero(const tqDynaByteBuffer& b, int length) {
    for (int i = 0; i < length; ++i) {
        if (b.getPointer()[i] != 0) return false;
    }
    return true;
}

std::vector<Kesp::tqDeviceItem> twoDevices() {
    return {{"KRP-device-one", "Living room", "Cloud One"}, {"KRP-device-two", "Office", "Cloud Two"}};
}

class AccountFacadeTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!net_.ok()) GTEST_SKIP() << "skipped: " << net_.reason();
        kesptest::TunnelScript script;
        script.keyPem = kesptest::keyFixture("other.pem");
        script.certificate = kesptest::makeCertificate(script.keyPem, "TST-000001", kesptest::keyFixture("issuer.pem"));
        server_ = std::make_unique<FakeCredentialsServer>(std::move(script));
        server_->setIssuer([](const Bytes& publicKey, const std::string&, std::string& userId) {
            userId = "KTM-00000063-0001-0002-0003-00000000beef";
            return kesptest::issueCertificate(publicKey, userId, kesptest::keyFixture("issuer.pem"));
        });
        auto settings = kesptest::testOemSettings();
        settings["#credentialsPort"] = std::to_string(server_->port());
        kesptest::installOemConfiguration(dir_, settings);
        ASSERT_TRUE(Kesp::OEMConfiguration::load()) << Kesp::OEMConfiguration::lastError();
        facade_ = std::make_unique<Facade>();
    }
    void TearDown() override {
        facade_.reset();
        server_.reset();
    }

    FakeCredentialsServer::Account account(bool secure, const std::string& password = kPassword,
                                           const std::vector<Kesp::tqDeviceItem>& devices = twoDevices()) {
        tqDynaByteBuffer akey, ckey;
        EXPECT_TRUE(Kesp::tqUCGenerateAKey(password.c_str(), akey));
        EXPECT_TRUE(Kesp::tqUCGenerateCKey(password.c_str(), ckey));
        FakeCredentialsServer::Account a;
        a.accessKey = bytesOf(akey);
        a.certificate =
            kesptest::makeCertificate(kesptest::keyFixture("user.pem"), kUserId, kesptest::keyFixture("issuer.pem"));
        const tqDynaByteBuffer clear = bufferOf(kesptest::readFile(kesptest::keyFixture("user.der")));
        tqDynaByteBuffer blob, list;
        EXPECT_TRUE(Kesp::tqUcBlockCipher(clear, blob, secure ? &ckey : nullptr));
        EXPECT_TRUE(Kesp::DeviceList::saveToBinary(devices, list, secure ? &ckey : nullptr));
        a.privateKeyBlob = bytesOf(blob);
        a.deviceList = bytesOf(list);
        a.version = 4;
        a.deviceListVersion = 3;
        a.confirmed = true;
        return a;
    }
    size_t count(const std::string& code) {
        size_t n = 0;
        for (const auto& f : server_->requests()) n += f.code == code ? 1 : 0;
        return n;
    }
    std::vector<FakeCredentialsServer::Frame> frames(const std::string& code) {
        std::vector<FakeCredentialsServer::Frame> out;
        for (const auto& f : server_->requests()) {
            if (f.code == code) out.push_back(f);
        }
        return out;
    }
    // Answers requests with `code` with a bare status.
    void answerWithStatus(const std::string& code, uint32_t status) {
        server_->setOverride([code, status](const FakeCredentialsServer::Frame& q) {
            if (q.code != code) return Bytes{};
            return FakeCredentialsServer::frame(code.substr(0, 3) + "R", kesptest::tlvU32("STAT", status));
        });
    }

    kesptest::KitNetwork net_;  // first: every thread below lives in its network
    kesptest::TempDir dir_;
    Kesp::Application app_{0, nullptr};
    std::unique_ptr<FakeCredentialsServer> server_;
    std::unique_ptr<Facade> facade_;
};

}  // namespace

TEST(AccountFacade, EachInstanceIsItsOwnObject) {
    std::unique_ptr<UserCredentialsData> a(UserCredentialsData::instantiate());
    std::unique_ptr<UserCredentialsData> b(UserCredentialsData::instantiate());
    ASSERT_NE(a.get(), b.get());
    a->setUserCrendentialsDataWithExtUID(tqDynaByteBuffer("0123456789abcdef0", 17), "x@example.test", "id");
    EXPECT_EQ(a->getState(), USERCRED_STATE_EMPTY);
    EXPECT_EQ(b->getCert(), nullptr);
    EXPECT_FALSE(b->isSecure());
}

TEST_F(AccountFacadeTest, PasswordLengthBoundsAreCheckedBeforeAnyRequest) {
    server_->addAccount(kFacadeAnn, account(true));
    struct Case {
        size_t length;
        int result;
        size_t requests;
    } cases[] = {{3, 2, 0}, {65, 2, 0}, {4, 8, 1}, {64, 8, 1}};
    answerWithStatus("GCRQ", 1055);
    for (const Case& c : cases) {
        Facade f;
        const size_t before = server_->requests().size();
        EXPECT_EQ(f.readCredentials(kFacadeAnn, std::string(c.length, 'p')), c.result) << c.length;
        EXPECT_EQ(server_->requests().size() - before, c.requests) << c.length;
        EXPECT_EQ(f.getState(), USERCRED_STATE_EMPTY);
    }
}

TEST_F(AccountFacadeTest, AnEmptyPasswordOnAFreshObjectNeedsAPassword) {
    EXPECT_EQ(facade_->readCredentials(kFacadeAnn, ""), 5);
    EXPECT_EQ(facade_->getState(), USERCRED_STATE_EMPTY);
    EXPECT_TRUE(server_->requests().empty());
}

TEST_F(AccountFacadeTest, SignInWithThePasswordForBothKindsOfAccount) {
    for (bool secure : {false, true}) {
        server_->addAccount(kFacadeAnn, account(secure));
        Facade f;
        ASSERT_EQ(f.readCredentials(kFacadeAnn, kPassword), 0) << secure;
        EXPECT_EQ(f.getState(), USERCRED_STATE_SIGNED_IN);
        EXPECT_EQ(f.isSecure(), secure);
        EXPECT_EQ(f.mode(), secure ? 2 : 1);
        ASSERT_NE(f.getCert(), nullptr);
        ASSERT_NE(f.getPKConst(), nullptr);
        Kesp::X509Certificate c;
        Kesp::RSAKey k;
        EXPECT_TRUE(f.getCertPkeyCopy(c, k));
        tqDynaByteBuffer der;
        ASSERT_TRUE(f.fillBufferWithPrivateKey(der));
        EXPECT_EQ(bytesOf(der), kesptest::readFile(kesptest::keyFixture("user.der")));
        tqDynaByteBuffer a;
        f.accessKey(a);
        EXPECT_EQ(bytesOf(a), pythonKey(kPassword, Kesp::OEMConfiguration::getSaltA()));
        uint32_t v = 0;
        EXPECT_EQ(f.userCredVersion(v, USERCRED_ACCESS_CACHED), 0);
        EXPECT_EQ(v, 4u);
    }
}

TEST_F(AccountFacadeTest, SignInStatusesMapOntoResultCodes) {
    server_->addAccount(kFacadeAnn, account(true));
    const std::pair<uint32_t, int> cases[] = {{1, 1},     {5, 2},    {1000, 7},  {1055, 8},
                                              {1095, 13}, {1280, 6}, {1085, -1}, {1282, -1}};
    for (const auto& [status, result] : cases) {
        answerWithStatus("GCRQ", status);
        Facade f;
        EXPECT_EQ(f.readCredentials(kFacadeAnn, kPassword), result) << status;
        EXPECT_EQ(f.getState(), USERCRED_STATE_EMPTY);
        EXPECT_EQ(f.verifyPassword(kPassword), 5) << "the login went with the identity";
    }
    // The password check maps the same way, without touching the facade.
    server_->setOverride({});
    ASSERT_EQ(facade_->readCredentials(kFacadeAnn, kPassword), 0);
    for (const auto& [status, result] : cases) {
        answerWithStatus("GCRQ", status);
        EXPECT_EQ(facade_->verifyPassword(kPassword), result) << status;
    }
    server_->setOverride({});
    EXPECT_EQ(facade_->verifyPassword(kPassword), 0);
    EXPECT_EQ(facade_->getState(), USERCRED_STATE_SIGNED_IN);
}

TEST_F(AccountFacadeTest, AFailedSignInLeavesNoUsableIdentity) {
    server_->addAccount(kFacadeAnn, account(true));
    ASSERT_EQ(facade_->readCredentials(kFacadeAnn, kPassword), 0);
    ASSERT_NE(facade_->getCert(), nullptr);
    EXPECT_EQ(facade_->readCredentials(kFacadeAnn, "not the password"), -1);  // the fake's access-key refusal
    EXPECT_EQ(facade_->getState(), USERCRED_STATE_EMPTY);
    EXPECT_EQ(facade_->getCert(), nullptr);
    EXPECT_EQ(facade_->getPK(), nullptr);
    Kesp::X509Certificate c;
    Kesp::RSAKey k;
    EXPECT_FALSE(facade_->getCertPkeyCopy(c, k));
    tqDynaByteBuffer der;
    EXPECT_FALSE(facade_->fillBufferWithPrivateKey(der));
    // The secrets are overwritten in place, not only forgotten.
    EXPECT_EQ(facade_->accessKeyField().size(), 0);
    EXPECT_TRUE(blockIsZero(facade_->accessKeyField(), 16));
    EXPECT_TRUE(blockIsZero(facade_->cipherKeyField(), 16));
    EXPECT_TRUE(blockIsZero(facade_->cipheredPkField(), facade_->cipheredPkField().capacity()));
    EXPECT_EQ(facade_->credVersionField(), 0xFFFFFFFFu);
    std::vector<UserCredDeviceItem> list;
    const size_t before = server_->requests().size();
    EXPECT_EQ(facade_->getDeviceList(list), 24);
    EXPECT_EQ(server_->requests().size(), before);
}

TEST_F(AccountFacadeTest, CreateConfirmAndSignIn) {
    EXPECT_EQ(facade_->confirmAccount("123456"), 24);
    EXPECT_EQ(facade_->confirmAccountCombined(kFacadeAnn, kPassword, "123456"), 24);
    EXPECT_TRUE(server_->requests().empty());

    ASSERT_EQ(facade_->createAccount(kFacadeAnn, kPassword, "a hint", "fr_FR", true), 0);
    EXPECT_EQ(facade_->getState(), USERCRED_STATE_CREATED);
    EXPECT_TRUE(facade_->isSecure());
    EXPECT_EQ(facade_->getCert(), nullptr);  // not signed in yet
    EXPECT_EQ(facade_->confirmAccount("000000"), 4);
    EXPECT_EQ(facade_->getState(), USERCRED_STATE_CREATED);
    ASSERT_EQ(facade_->confirmAccount("123456"), 0);
    EXPECT_EQ(facade_->getState(), USERCRED_STATE_CREATED);
    const auto stored = frames("STCQ");
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(kesptest::textOf(*kesptest::findRecord(stored[1].fields, "USEI")),
              "KTM-00000063-0001-0002-0003-00000000beef");
    EXPECT_EQ(stored[1].fields.size(), 4u);  // the code travels, it is never logged

    // The stored key opens with the password's key (derived in Python), not with the default one.
    const Bytes blob = server_->account(kFacadeAnn).privateKeyBlob;
    const Bytes ckey = pythonKey(kPassword, Kesp::OEMConfiguration::getSaltC());
    const auto clear = pythonDecipher(ckey, blob);
    ASSERT_TRUE(clear.has_value());
    tqDynaByteBuffer der;
    ASSERT_TRUE(facade_->fillBufferWithPrivateKey(der));
    EXPECT_EQ(*clear, bytesOf(der));
    // (A block of a fresh key deciphers under the default key now and then, its padding by chance valid: what
    // matters is that it does not give the key.)
    const auto underDefault = pythonDecipher(bytesOf(Kesp::OEMConfiguration::getDefaultCKey()), blob);
    EXPECT_TRUE(!underDefault || *underDefault != *clear);

    // A secure account does not sign in without its password.
    EXPECT_EQ(facade_->readCredentials(kFacadeAnn, ""), -1);
    EXPECT_EQ(facade_->getState(), USERCRED_STATE_EMPTY);
    ASSERT_EQ(facade_->readCredentials(kFacadeAnn, kPassword), 0);
    EXPECT_EQ(facade_->getState(), USERCRED_STATE_SIGNED_IN);
    EXPECT_EQ(facade_->confirmAccount("123456"), 24);
    // Creating it again: the address is taken.
    Facade other;
    EXPECT_EQ(other.createAccount(kFacadeAnn, kPassword, "", "", false), 3);
    EXPECT_EQ(other.getState(), USERCRED_STATE_EMPTY);
}

TEST_F(AccountFacadeTest, CombinedCreationAndConfirmation) {
    ASSERT_EQ(facade_->createAccountCombined(kFacadeAnn, kPassword, "hint", "en_US", false), 0);
    EXPECT_EQ(facade_->getState(), USERCRED_STATE_CREATED);
    EXPECT_FALSE(facade_->isSecure());
    EXPECT_EQ(facade_->readCredentials(kFacadeAnn, kPassword), 13);  // created, not confirmed
    ASSERT_EQ(facade_->createAccountCombined("bob@example.test", kPassword, "hint", "en_US", false), 0);
    EXPECT_EQ(facade_->confirmAccountCombined("bob@example.test", kPassword, "999999"), 4);
    EXPECT_EQ(facade_->confirmAccountCombined("bob@example.test", kPassword, "123456"), 0);
    EXPECT_EQ(facade_->getState(), USERCRED_STATE_CREATED);
    // The key went to the server under the default key: the account asked for no secure mode.
    const Bytes blob = server_->account("bob@example.test").privateKeyBlob;
    EXPECT_TRUE(pythonDecipher(bytesOf(Kesp::OEMConfiguration::getDefaultCKey()), blob).has_value());
    ASSERT_EQ(facade_->readCredentials("bob@example.test", kPassword), 0);
    EXPECT_FALSE(facade_->isSecure());
}

TEST_F(AccountFacadeTest, CreationStatusesMapOntoResultCodes) {
    const std::pair<uint32_t, int> cases[] = {{1015, 3}, {1280, 6}, {1282, 22}, {5, 2}, {1, 1}, {1000, -1}};
    for (const auto& [status, result] : cases) {
        for (const char* code : {"CRUQ", "CRCQ"}) {
            answerWithStatus(code, status);
            Facade f;
            const int r = std::string(code) == "CRUQ" ? f.createAccount(kFacadeAnn, kPassword, "", "", true)
                                                      : f.createAccountCombined(kFacadeAnn, kPassword, "", "", true);
            EXPECT_EQ(r, result) << code << " " << status;
            EXPECT_EQ(f.getState(), USERCRED_STATE_EMPTY);
        }
    }
    server_->setOverride({});
    ASSERT_EQ(facade_->createAccount(kFacadeAnn, kPassword, "", "", true), 0);
    const std::pair<uint32_t, int> confirmations[] = {{1, 1}, {5, 2}, {1045, 4}, {7777, -1}};
    for (const auto& [status, result] : confirmations) {
        answerWithStatus("STCQ", status);
        EXPECT_EQ(facade_->confirmAccount("123456"), result) << status;
        answerWithStatus("SUCQ", status);
        EXPECT_EQ(facade_->confirmAccountCombined(kFacadeAnn, kPassword, "123456"), result) << status;
        EXPECT_EQ(facade_->getState(), USERCRED_STATE_CREATED);
    }
}

TEST_F(AccountFacadeTest, CachedQueries) {
    uint32_t v = 1, a = 1, b = 1, c = 1, d = 1;
    EXPECT_EQ(facade_->getServerVersion(v, a, b, c, d, USERCRED_ACCESS_CACHED), 0);
    EXPECT_EQ((std::vector<uint32_t>{v, a, b, c, d}), (std::vector<uint32_t>(5, 0)));
    uint32_t version = 0;
    EXPECT_EQ(facade_->userCredVersion(version, USERCRED_ACCESS_CACHED), 0);
    EXPECT_EQ(version, 0xFFFFFFFFu);
    EXPECT_EQ(facade_->deviceListVersion(version, USERCRED_ACCESS_CACHED), 0);
    EXPECT_EQ(version, 0xFFFFFFFFu);
    std::string locales;
    EXPECT_EQ(facade_->getLocale(locales, USERCRED_ACCESS_CACHED), 24);
    EXPECT_TRUE(server_->requests().empty());

    EXPECT_EQ(facade_->getServerVersion(v, a, b, c, d, USERCRED_ACCESS_SERVER), 0);
    EXPECT_EQ((std::vector<uint32_t>{v, a, b, c, d}), (std::vector<uint32_t>{7, 1, 3, 2, 4}));
    const size_t asked = server_->requests().size();
    v = a = b = c = d = 0;
    EXPECT_EQ(facade_->getServerVersion(v, a, b, c, d, USERCRED_ACCESS_CACHED), 0);
    EXPECT_EQ((std::vector<uint32_t>{v, a, b, c, d}), (std::vector<uint32_t>{7, 1, 3, 2, 4}));
    EXPECT_EQ(server_->requests().size(), asked);

    server_->addAccount(kFacadeAnn, account(true));
    ASSERT_EQ(facade_->readCredentials(kFacadeAnn, kPassword), 0);
    EXPECT_EQ(facade_->getLocale(locales, USERCRED_ACCESS_CACHED), 0);  // nothing cached: asks
    EXPECT_EQ(locales, "en_US");
    EXPECT_EQ(count("GULQ"), 1u);
    EXPECT_EQ(facade_->getLocale(locales, USERCRED_ACCESS_CACHED), 0);
    EXPECT_EQ(count("GULQ"), 1u);
    EXPECT_EQ(facade_->deviceListVersion(version, USERCRED_ACCESS_SERVER), 0);
    EXPECT_EQ(version, 3u);
    answerWithStatus("GCVQ", 1030);
    EXPECT_EQ(facade_->userCredVersion(version, USERCRED_ACCESS_SERVER), -1);
}

TEST_F(AccountFacadeTest, DeviceListOperationsNeedASignedInFacade) {
    std::vector<UserCredDeviceItem> list;
    EXPECT_EQ(facade_->getDeviceList(list), 24);
    EXPECT_EQ(facade_->setDeviceList(list), 24);
    EXPECT_EQ(facade_->addDeviceToTheDeviceList({"KRP-x", "x", "y"}, false), 24);
    EXPECT_EQ(facade_->addDevicesToTheDeviceList({{"KRP-x", "x", "y"}}, false), 24);
    tqDynaByteBuffer out("untouched", 9);
    EXPECT_EQ(facade_->getUserCrendentialsData(out), 24);
    EXPECT_EQ(out.toString(), "untouched");
    EXPECT_EQ(facade_->getUserCrendentialsDataWithExtUID("app-id", out), 24);
    EXPECT_TRUE(server_->requests().empty());
}

TEST_F(AccountFacadeTest, ReadingAppendsAndWritingChecksTheVersion) {
    server_->addAccount(kFacadeAnn, account(true));
    ASSERT_EQ(facade_->readCredentials(kFacadeAnn, kPassword), 0);
    std::vector<UserCredDeviceItem> list;
    // Nothing read yet: the version is unknown, so the write is refused.
    EXPECT_EQ(facade_->setDeviceList(list), 9);
    EXPECT_EQ(count("SDLQ"), 0u);
    ASSERT_EQ(facade_->getDeviceList(list), 0);
    ASSERT_EQ(facade_->getDeviceList(list), 0);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0], UserCredDeviceItem("KRP-device-one", "Living room", "Cloud One"));
    EXPECT_EQ(list[3], list[1]);
    EXPECT_EQ(facade_->listVersionField(), 3u);
    EXPECT_EQ(facade_->mode(), 2);

    // Someone else writes in between: ours is stale.
    auto a = server_->account(kFacadeAnn);
    ++a.deviceListVersion;
    server_->addAccount(kFacadeAnn, a);
    EXPECT_EQ(facade_->setDeviceList(list), 9);
    list.clear();
    ASSERT_EQ(facade_->getDeviceList(list), 0);
    list.emplace_back("KRP-device-three", "Kitchen", "Cloud Three");
    ASSERT_EQ(facade_->setDeviceList(list), 0);
    EXPECT_EQ(facade_->listVersionField(), 5u);
    const Bytes stored = server_->account(kFacadeAnn).deviceList;
    const auto clear = pythonDecipher(pythonKey(kPassword, Kesp::OEMConfiguration::getSaltC()), stored);
    ASSERT_TRUE(clear.has_value());
    EXPECT_TRUE(contains(*clear, "KRP-device-three") && contains(*clear, "Kitchen"));
}

TEST_F(AccountFacadeTest, AnEmptyListReadsAsNoDevices) {
    server_->addAccount(kFacadeAnn, account(false, kPassword, {}));
    ASSERT_EQ(facade_->readCredentials(kFacadeAnn, kPassword), 0);
    std::vector<UserCredDeviceItem> list;
    EXPECT_EQ(facade_->getDeviceList(list), 0);
    EXPECT_TRUE(list.empty());
}

TEST_F(AccountFacadeTest, MergingOneDevice) {
    server_->addAccount(kFacadeAnn, account(true));
    ASSERT_EQ(facade_->readCredentials(kFacadeAnn, kPassword), 0);
    EXPECT_EQ(facade_->addDeviceToTheDeviceList({"KRP-device-one", "Living room", "Cloud One"}, false), 0);
    EXPECT_EQ(facade_->addDeviceToTheDeviceList({"KRP-device-new", "Attic", "Cloud Four"}, true), 0);
    EXPECT_EQ(count("SDLQ"), 0u);
    EXPECT_EQ(facade_->addDeviceToTheDeviceList({"KRP-device-one", "Lounge", "Cloud One"}, false), 0);
    EXPECT_EQ(count("SDLQ"), 1u);
    EXPECT_EQ(facade_->listVersionField(), 4u);
    EXPECT_EQ(facade_->addDeviceToTheDeviceList({"KRP-device-new", "Attic", "Cloud Four"}, false), 0);
    std::vector<UserCredDeviceItem> list;
    ASSERT_EQ(facade_->getDeviceList(list), 0);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].deviceFriendlyName, "Lounge");
    EXPECT_EQ(list[2], UserCredDeviceItem("KRP-device-new", "Attic", "Cloud Four"));
}

TEST_F(AccountFacadeTest, MergingABatchKeepsEveryRename) {
    server_->addAccount(kFacadeAnn, account(true));
    ASSERT_EQ(facade_->readCredentials(kFacadeAnn, kPassword), 0);
    EXPECT_EQ(facade_->addDevicesToTheDeviceList({}, false), 0);
    EXPECT_EQ(count("SDLQ"), 0u);
    ASSERT_EQ(facade_->addDevicesToTheDeviceList({{"KRP-device-new", "Attic", "Cloud Four"},
                                                  {"KRP-device-one", "Lounge", "Cloud One"},
                                                  {"KRP-device-two", "Study", "Cloud Two"},
                                                  {"KRP-device-gone", "Shed", "Cloud Five"}},
                                                 false),
              0);
    EXPECT_EQ(count("SDLQ"), 1u);
    std::vector<UserCredDeviceItem> list;
    ASSERT_EQ(facade_->getDeviceList(list), 0);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].deviceFriendlyName, "Lounge");
    EXPECT_EQ(list[1].deviceFriendlyName, "Study");
    EXPECT_EQ(list[2].deviceIdAsString, "KRP-device-new");
    // Update only: known devices renamed, unknown ones skipped.
    ASSERT_EQ(facade_->addDevicesToTheDeviceList(
                  {{"KRP-device-other", "Hall", "Cloud Six"}, {"KRP-device-two", "Den", "Cloud Two"}}, true),
              0);
    list.clear();
    ASSERT_EQ(facade_->getDeviceList(list), 0);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[1].deviceFriendlyName, "Den");
}

TEST_F(AccountFacadeTest, AListNoKnownKeyOpensCannotBeWritten) {
    tqDynaByteBuffer stranger("0123456789abcdef", 16), list;
    ASSERT_TRUE(Kesp::DeviceList::saveToBinary(twoDevices(), list, &stranger));
    auto a = account(true);
    a.deviceList = bytesOf(list);
    server_->addAccount(kFacadeAnn, a);
    ASSERT_EQ(facade_->readCredentials(kFacadeAnn, kPassword), 0);
    std::vector<UserCredDeviceItem> items;
    EXPECT_EQ(facade_->getDeviceList(items), 11);
    EXPECT_EQ(facade_->mode(), 0);
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(facade_->setDeviceList(items), 12);
    EXPECT_EQ(count("SDLQ"), 0u);
}

TEST_F(AccountFacadeTest, ADefaultKeyListIsRewrittenUnderThePasswordKey) {
    server_->addAccount(kFacadeAnn, account(false));
    ASSERT_EQ(facade_->readCredentials(kFacadeAnn, kPassword), 0);
    ASSERT_EQ(facade_->addDeviceToTheDeviceList({"KRP-device-one", "Lounge", "Cloud One"}, false), 0);
    const Bytes stored = server_->account(kFacadeAnn).deviceList;
    EXPECT_FALSE(pythonDecipher(bytesOf(Kesp::OEMConfiguration::getDefaultCKey()), stored).has_value());
    EXPECT_TRUE(pythonDecipher(pythonKey(kPassword, Kesp::OEMConfiguration::getSaltC()), stored).has_value());
    std::vector<UserCredDeviceItem> list;
    ASSERT_EQ(facade_->getDeviceList(list), 0);
    EXPECT_EQ(list[0].deviceFriendlyName, "Lounge");
}

namespace {

// What the server keeps after a password change, checked in Python.
void expectChangedTo(FakeCredentialsServer& server, const std::string& password, bool secure) {
    const auto a = server.account(kFacadeAnn);
    EXPECT_EQ(a.accessKey, pythonKey(password, Kesp::OEMConfiguration::getSaltA()));
    const Bytes key = secure ? pythonKey(password, Kesp::OEMConfiguration::getSaltC())
                             : bytesOf(Kesp::OEMConfiguration::getDefaultCKey());
    const auto pk = pythonDecipher(key, a.privateKeyBlob);
    ASSERT_TRUE(pk.has_value());
    EXPECT_EQ(*pk, kesptest::readFile(kesptest::keyFixture("user.der")));
    const auto list = pythonDecipher(key, a.deviceList);
    ASSERT_TRUE(list.has_value());
    EXPECT_TRUE(contains(*list, "KRP-device-two") && contains(*list, "Office"));
}

}  // namespace

TEST_F(AccountFacadeTest, PasswordChangeOfAUserKeyAccountWritesTheListTwice) {
    server_->addAccount(kFacadeAnn, account(true));
    ASSERT_EQ(facade_->readCredentials(kFacadeAnn, kPassword), 0);
    ASSERT_EQ(facade_->changePasswordOfCurrentUser(kPassword, kNewPassword, "de_DE", "new hint"), 0);
    const auto writes = frames("SDLQ");
    ASSERT_EQ(writes.size(), 2u);
    const Bytes defaultKey = bytesOf(Kesp::OEMConfiguration::getDefaultCKey());
    for (size_t i = 0; i < writes.size(); ++i) {
        EXPECT_EQ(kesptest::getBE(kesptest::findRecord(writes[i].fields, "VERS")->data(), 4), 3u + i);
        // Never a copy the built-in key opens.
        EXPECT_FALSE(pythonDecipher(defaultKey, *kesptest::findRecord(writes[i].fields, "BLOB")).has_value());
    }
    expectChangedTo(*server_, kNewPassword, true);
    EXPECT_EQ(server_->account(kFacadeAnn).locales, "de_DE");
    EXPECT_EQ(server_->account(kFacadeAnn).hint, "new hint");
    // The facade's own keys stay as they were.
    EXPECT_EQ(bytesOf(facade_->accessKeyField()), pythonKey(kPassword, Kesp::OEMConfiguration::getSaltA()));
    Facade again;
    EXPECT_EQ(again.readCredentials(kFacadeAnn, kNewPassword), 0);
    EXPECT_TRUE(again.isSecure());
}

// About one private key block in 256 also deciphers under the built-in key (what
// comes out happens to end in valid padding) without being the key: such an
// account signs in with its password and changes it all the same.
TEST_F(AccountFacadeTest, AKeyBlockThatAlsoDeciphersUnderTheBuiltInKeyStillOpensWithItsPassword) {
    const tqDynaByteBuffer clear = bufferOf(kesptest::readFile(kesptest::keyFixture("user.der")));
    std::string unlucky;
    for (int i = 0; i < 20000 && unlucky.empty(); ++i) {
        const std::string candidate = "unlucky password " + std::to_string(i);
        tqDynaByteBuffer ckey, blob, opened;
        ASSERT_TRUE(Kesp::tqUCGenerateCKey(candidate.c_str(), ckey));
        ASSERT_TRUE(Kesp::tqUcBlockCipher(clear, blob, &ckey));
        if (Kesp::tqUcBlockDecipher(blob, opened, nullptr)) unlucky = candidate;
    }
    ASSERT_FALSE(unlucky.empty());
    server_->addAccount(kFacadeAnn, account(true, unlucky));
    ASSERT_EQ(facade_->readCredentials(kFacadeAnn, unlucky), 0);
    EXPECT_EQ(facade_->getState(), USERCRED_STATE_SIGNED_IN);
    EXPECT_EQ(facade_->mode(), 2);
    tqDynaByteBuffer der;
    ASSERT_TRUE(facade_->fillBufferWithPrivateKey(der));
    EXPECT_EQ(bytesOf(der), bytesOf(clear));

    ASSERT_EQ(Kesp::tqUCUpdateCredentials(3000, kFacadeAnn, unlucky, kNewPassword, nullptr, ""), 0u);
    expectChangedTo(*server_, kNewPassword, true);
}

TEST_F(AccountFacadeTest, PasswordChangeOfADefaultKeyAccountWritesTheListOnce) {
    server_->addAccount(kFacadeAnn, account(false));
    ASSERT_EQ(facade_->changePassword(kFacadeAnn, kPassword, kNewPassword, "en_GB", ""), 0);
    const auto writes = frames("SDLQ");
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(kesptest::getBE(kesptest::findRecord(writes[0].fields, "VERS")->data(), 4), 3u);
    expectChangedTo(*server_, kNewPassword, false);
}

TEST_F(AccountFacadeTest, EveryInterruptedPasswordChangeIsFinishedByARerun) {
    // Where the server drops the link: the first list write, the credentials, the second list write.
    const std::pair<std::string, int> cuts[] = {{"SDLQ", 0}, {"UCRQ", 0}, {"SDLQ", 1}};
    for (const auto& cut : cuts) {
        const std::string code = cut.first;
        const int nth = cut.second;
        server_->addAccount(kFacadeAnn, account(true));
        auto seen = std::make_shared<std::atomic<int>>(0);
        server_->setDropper(
            [code, nth, seen](const FakeCredentialsServer::Frame& q) { return q.code == code && (*seen)++ == nth; });
        Facade f;
        EXPECT_NE(f.changePassword(kFacadeAnn, kPassword, kNewPassword, "en_US", ""), 0) << code << nth;
        server_->setDropper({});
        EXPECT_EQ(f.changePassword(kFacadeAnn, kPassword, kNewPassword, "en_US", ""), 0) << code << nth;
        expectChangedTo(*server_, kNewPassword, true);
        Facade signedIn;
        ASSERT_EQ(signedIn.readCredentials(kFacadeAnn, kNewPassword), 0);
        std::vector<UserCredDeviceItem> list;
        EXPECT_EQ(signedIn.getDeviceList(list), 0);
        EXPECT_EQ(list.size(), 2u);
    }
    const Bytes defaultKey = bytesOf(Kesp::OEMConfiguration::getDefaultCKey());
    for (const auto& w : frames("SDLQ")) {
        EXPECT_FALSE(pythonDecipher(defaultKey, *kesptest::findRecord(w.fields, "BLOB")).has_value());
    }
}

TEST_F(AccountFacadeTest, PasswordChangeFailures) {
    auto a = account(false);
    server_->addAccount(kFacadeAnn, a);
    // A stored key that deciphers but is no key: our own failure, not a time-out.
    tqDynaByteBuffer junk("not a private key", 17), blob;
    ASSERT_TRUE(Kesp::tqUcBlockCipher(junk, blob, nullptr));
    a.privateKeyBlob = bytesOf(blob);
    server_->addAccount(kFacadeAnn, a);
    EXPECT_EQ(Kesp::tqUCUpdateCredentials(3000, kFacadeAnn, kPassword, kNewPassword, nullptr, ""), 0x7FFFFFFFu);
    EXPECT_EQ(facade_->changePassword(kFacadeAnn, kPassword, kNewPassword, "", ""), -1);
    EXPECT_EQ(count("SDLQ"), 0u);
    EXPECT_EQ(facade_->changePassword("nobody@example.test", kPassword, kNewPassword, "", ""), 7);
    // Passwords no key comes from: refused before any connection.
    const size_t before = server_->requests().size();
    EXPECT_EQ(Kesp::tqUCUpdateCredentials(3000, kFacadeAnn, "x", kNewPassword, nullptr, ""), 0x7FFFFFFFu);
    EXPECT_EQ(Kesp::tqUCUpdateCredentials(3000, kFacadeAnn, kPassword, std::string(65, 'n'), nullptr, ""), 0x7FFFFFFFu);
    EXPECT_EQ(server_->requests().size(), before);
}

class BlobTest : public AccountFacadeTest {
protected:
    void SetUp() override {
        AccountFacadeTest::SetUp();
        if (IsSkipped()) return;
        // Two more physical interfaces with fixed addresses; en0 comes from the kit network.
        ASSERT_TRUE(ip("link set en0 address 02:00:00:00:00:a1"));
        ASSERT_TRUE(ip("link add en1 type veth peer name pen1"));
        ASSERT_TRUE(ip("link set en1 address 02:00:00:00:00:b2"));
        server_->addAccount(kFacadeAnn, account(false));
        ASSERT_EQ(facade_->readCredentials(kFacadeAnn, kPassword), 0);
    }
    static bool ip(const std::string& args) { return std::system(("ip " + args + " >/dev/null 2>&1").c_str()) == 0; }
};

TEST_F(BlobTest, RoundTripAndVersionCheck) {
    tqDynaByteBuffer blob, second;
    ASSERT_EQ(facade_->getUserCrendentialsData(blob), 0);
    ASSERT_EQ(facade_->getUserCrendentialsData(second), 0);
    EXPECT_EQ(bytesOf(blob), bytesOf(second));
    ASSERT_GE(blob.size(), 32);

    // The format, read in Python: MD5("en0") tag, then the record under MD5(login ‖ MAC).
    const auto md5 = [](const Bytes& in) {
        const auto r =
            kesptest::run({"/usr/bin/python3", "-c",
                           "import sys,hashlib;sys.stdout.write(hashlib.md5(sys.stdin.buffer.read()).hexdigest())"},
                          in);
        return kesptest::fromHex(r.out);
    };
    const Bytes all = bytesOf(blob);
    EXPECT_EQ(Bytes(all.begin(), all.begin() + 16), md5(kesptest::bytesOf("en0")));
    Bytes material = kesptest::bytesOf(kFacadeAnn);
    for (uint8_t b : {0x02, 0x00, 0x00, 0x00, 0x00, 0xa1}) material.push_back(b);
    const auto record = pythonDecipher(md5(material), Bytes(all.begin() + 16, all.end()));
    ASSERT_TRUE(record.has_value());
    EXPECT_TRUE(contains(*record, "CPKE") && contains(*record, "CERT") && contains(*record, "VERS"));

    Facade restored;
    ASSERT_EQ(restored.setUserCrendentialsData(blob, kFacadeAnn), 0);
    EXPECT_EQ(restored.getState(), USERCRED_STATE_LOCAL);
    EXPECT_EQ(restored.credVersionField(), 4u);
    ASSERT_EQ(restored.readCredentials(kFacadeAnn, ""), 0);
    EXPECT_EQ(restored.getState(), USERCRED_STATE_SIGNED_IN);
    EXPECT_NE(restored.getCert(), nullptr);

    // The server moved on: the stored identity is out of date.
    auto a = server_->account(kFacadeAnn);
    a.version = 9;
    server_->addAccount(kFacadeAnn, a);
    Facade stale;
    ASSERT_EQ(stale.setUserCrendentialsData(blob, kFacadeAnn), 0);
    EXPECT_EQ(stale.readCredentials(kFacadeAnn, ""), 9);
    EXPECT_EQ(stale.getState(), USERCRED_STATE_LOCAL);
}

TEST_F(BlobTest, ABlobOpensOnlyForItsLoginAndHandset) {
    tqDynaByteBuffer blob;
    ASSERT_EQ(facade_->getUserCrendentialsData(blob), 0);
    Facade f;
    EXPECT_EQ(f.setUserCrendentialsData(blob, "eve@example.test"), 11);
    EXPECT_EQ(f.getState(), USERCRED_STATE_EMPTY);
    EXPECT_EQ(f.setUserCrendentialsData(tqDynaByteBuffer(blob.getPointer(), 15), kFacadeAnn), 11);
    EXPECT_EQ(f.setUserCrendentialsData(tqDynaByteBuffer(), kFacadeAnn), 11);
    // Another hardware address on the same interface name.
    ASSERT_TRUE(ip("link set en0 address 02:00:00:00:00:c3"));
    EXPECT_EQ(f.setUserCrendentialsData(blob, kFacadeAnn), 11);
    // No interface of that name any more.
    ASSERT_TRUE(ip("link set en0 down") && ip("link set en0 name en7"));
    EXPECT_EQ(f.setUserCrendentialsData(blob, kFacadeAnn), 5);
    ASSERT_TRUE(ip("link set en7 name en0") && ip("link set en0 address 02:00:00:00:00:a1"));
    EXPECT_EQ(f.setUserCrendentialsData(blob, kFacadeAnn), 0);
}

TEST_F(BlobTest, TheExternalIdentifierForm) {
    tqDynaByteBuffer blob;
    ASSERT_EQ(facade_->getUserCrendentialsDataWithExtUID("app-install-1", blob), 0);
    Facade f;
    EXPECT_EQ(f.setUserCrendentialsDataWithExtUID(blob, kFacadeAnn, "app-install-2"), 11);
    ASSERT_EQ(f.setUserCrendentialsDataWithExtUID(blob, kFacadeAnn, "app-install-1"), 0);
    EXPECT_EQ(f.getState(), USERCRED_STATE_EMPTY);
    EXPECT_EQ(f.readCredentials(kFacadeAnn, ""), 0);
    EXPECT_EQ(f.getState(), USERCRED_STATE_SIGNED_IN);
}
