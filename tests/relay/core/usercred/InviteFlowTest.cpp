// Invitations: listed and checked from the credentials server's answers,
// accepted or refused on a storage device (the Python fake) over RPC.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <future>
#include <memory>

#include "relay/core/config/OEMConfiguration.h"
#include "relay/core/rpc/InfosInterfaceClient.h"
#include "relay/core/tqPlatformAbstractionLayer/Application.h"
#include "relay/core/tqPlatformAbstractionLayer/ManualTimeSource.h"
#include "relay/core/usercred/DeviceList.h"
#include "relay/core/usercred/UserCipher.h"
#include "relay/core/usercred/UserCredentialsDataImpl.h"
#include "relay/testkit/FakeCredentialsServer.h"
#include "relay/testkit/FakeNas.h"
#include "relay/testkit/FakePeer.h"
#include "relay/testkit/RelayTestSupport.h"
#include "tests/relay/core/rpc/RpcClientTestSupport.h"

using namespace PemrixSimpleApi;
using Kesp::tqDynaByteBuffer;
using kesptest::Bytes;
using kesptest::FakeCredentialsServer;
using kesptest::FakeNas;

namespace {

const std::string kFlowAnn = "ann@example.test";
const std::string kBob = "bob@example.test";
const std::string kFlowPassword = "correct horse";
// Goes into the user's certificate, and the tests expect this exact text back in userIdText and in
// the setRemoteInfos request.
const char* kFlowUserId = "KTM-0000002a-0001-0002-0003-00000000abcd";
const std::string kDevice = "KRP-00000000000000000000000000000abc-0000000000000001";

Bytes flowBytesOf(const Kesp::tqByteBuffer& b) {
    return Bytes(b.getPointer(), b.getPointer() + b.size());
}

tqDynaByteBuffer flowBufferOf(const Bytes& b) {
    return tqDynaByteBuffer(b.data(), static_cast<int>(b.size()));
}

// The invitation content, RSA-OAEP under the invitee's public key, by the openssl CLI.
Bytes encryptInvite(const std::string& deviceText) {
    return kesptest::checkedOutput({"openssl", "pkeyutl", "-encrypt", "-pubin", "-inkey",
                                    kesptest::keyFixture("user-public.pem"), "-pkeyopt", "rsa_padding_mode:oaep"},
                                   kesptest::bytesOf(deviceText));
}

// The inviter's signature over the device text followed by the invitee's login.
Bytes signInviter(const std::string& deviceText, const std::string& login) {
    // other.pem is also the key behind Bob's certificate in SetUp, so the signature verifies for
    // invitations that name Bob as inviter. Because the login is part of the signed text, a
    // signature made for another login does not verify for Ann.
    return kesptest::checkedOutput({"openssl", "dgst", "-sha256", "-sign", kesptest::keyFixture("other.pem")},
                                   kesptest::bytesOf(deviceText + login));
}

Bytes be32(uint32_t v) {
    return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
            static_cast<uint8_t>(v)};
}

// An item of the invitation list, from the byte tables.
Bytes invitation(uint32_t id, const Bytes& blob, const std::string& inviter, const std::string& friendly,
                 const Bytes& inviterData) {
    using kesptest::tlv;
    // BLLB is what the inviter check looks at. The tests put a signature there, a copy of BLOB, or
    // bytes that mean nothing.
    return tlv("INVS", kesptest::cat({tlv("IVID", be32(id)), tlv("BLOB", blob), tlv("EMAL", kesptest::bytesOf(inviter)),
                                      tlv("FRDN", kesptest::bytesOf(friendly)), tlv("BLLB", inviterData)}));
}

// A byte-buffer list: a 3-byte count, then each item after its 3-byte length.
Bytes listOf(const std::vector<Bytes>& items) {
    // Seven bits per byte, highest first, with the top bit set on the first two bytes and clear on
    // the last. A length of 300 is 2 * 128 + 44 and becomes 80 82 2C. Three bytes hold values up
    // to 2097151, so counts and lengths must stay below 2^21.
    auto field = [](size_t n) {
        return Bytes{static_cast<uint8_t>(0x80 | (n >> 14)), static_cast<uint8_t>(0x80 | ((n >> 7) & 0x7F)),
                     static_cast<uint8_t>(n & 0x7F)};
    };
    Bytes out = field(items.size());
    for (const Bytes& item : items) {
        const Bytes f = field(item.size());
        out.insert(out.end(), f.begin(), f.end());
        out.insert(out.end(), item.begin(), item.end());
    }
    return out;
}

std::string idText(const Kesp::DeviceID& id) {
    std::string s;
    id.toString(s);
    return s;
}

// The facade, signed in against the fake credentials server, in the kit's network.
class InviteListTest : public ::testing::Test {
protected:
    // The order matters: the server must run before its port is known, the port must be in the
    // settings before the configuration is loaded, and the accounts must exist before the facade
    // signs in.
    void SetUp() override {
        // Skipping leaves SetUp at once and the test body does not run. TearDown still does, which
        // is harmless because resetting an empty unique_ptr has no effect.
        if (!net_.ok()) GTEST_SKIP() << "skipped: " << net_.reason();
        kesptest::TunnelScript script;
        script.keyPem = kesptest::keyFixture("other.pem");
        script.certificate = kesptest::makeCertificate(script.keyPem, "TST-000001", kesptest::keyFixture("issuer.pem"));
        server_ = std::make_unique<FakeCredentialsServer>(std::move(script));
        auto settings = kesptest::testOemSettings();
        settings["#credentialsPort"] = std::to_string(server_->port());
        kesptest::installOemConfiguration(dir_, settings);
        ASSERT_TRUE(Kesp::OEMConfiguration::load()) << Kesp::OEMConfiguration::lastError();
        server_->addAccount(kFlowAnn, account());
        FakeCredentialsServer::Account bob;
        bob.certificate =
            kesptest::makeCertificate(kesptest::keyFixture("other.pem"), "KTM-00000063-0001-0002-0003-00000000b0b0",
                                      kesptest::keyFixture("issuer.pem"));
        // Nobody signs in as Bob. He only appears as an inviter, so a certificate is enough and
        // the account has no access key, private key or device list.
        bob.confirmed = true;
        server_->addAccount(kBob, bob);
        FakeCredentialsServer::Account broken;
        // This account exists but its certificate can't be parsed, which is a different case from
        // an inviter with no account at all.
        broken.certificate = kesptest::bytesOf("not a certificate");
        server_->addAccount("mallory@example.test", broken);
        facade_ = std::make_unique<UserCredentialsDataImpl>();
        ASSERT_EQ(facade_->readCredentials(kFlowAnn, kFlowPassword), 0);
    }
    void TearDown() override {
        // The client goes before the server it talks to. The network is a member and so outlives
        // both.
        facade_.reset();
        server_.reset();
    }
    FakeCredentialsServer::Account account() {
        // Both keys are derived from the password. The access key is stored in the account, while
        // the other one enciphers the private key and the device list and is not handed to the
        // server. Changing the password constant therefore changes all three account fields
        // together.
        tqDynaByteBuffer akey, ckey;
        EXPECT_TRUE(Kesp::tqUCGenerateAKey(kFlowPassword.c_str(), akey));
        EXPECT_TRUE(Kesp::tqUCGenerateCKey(kFlowPassword.c_str(), ckey));
        FakeCredentialsServer::Account a;
        a.accessKey = flowBytesOf(akey);
        a.certificate = kesptest::makeCertificate(kesptest::keyFixture("user.pem"), kFlowUserId,
                                                  kesptest::keyFixture("issuer.pem"));
        tqDynaByteBuffer blob, list;
        EXPECT_TRUE(
            Kesp::tqUcBlockCipher(flowBufferOf(kesptest::readFile(kesptest::keyFixture("user.der"))), blob, &ckey));
        // Even an empty device list has to be stored in enciphered form, so it is saved with the
        // same key as the private key blob.
        EXPECT_TRUE(Kesp::DeviceList::saveToBinary({}, list, &ckey));
        a.privateKeyBlob = flowBytesOf(blob);
        a.deviceList = flowBytesOf(list);
        a.confirmed = true;
        return a;
    }
    // The server answers the invitation list with these items.
    void listInvites(const std::vector<Bytes>& items) {
        const Bytes list = listOf(items);
        // The list is captured by value because the handler runs after this function has returned.
        // Empty bytes for other codes leave those requests to the server's usual handling, which
        // the lookup of the inviter's certificate needs.
        server_->setOverride([list](const FakeCredentialsServer::Frame& q) {
            if (q.code != "GILQ") return Bytes{};
            return FakeCredentialsServer::frame(
                "GILR", kesptest::cat({kesptest::tlv("GAIL", list), kesptest::tlvU32("STAT", 0)}));
        });
    }
    // The facade hands over raw pointers that the caller must delete, so they are wrapped at once.
    // A wrong result code is reported without stopping, and the list is still returned for further
    // checks.
    std::vector<std::unique_ptr<PemrixInvite>> invites(int expected) {
        std::vector<PemrixInvite*> raw;
        EXPECT_EQ(facade_->getAllInvites(raw), expected);
        std::vector<std::unique_ptr<PemrixInvite>> out;
        for (PemrixInvite* p : raw) out.emplace_back(p);
        return out;
    }

    kesptest::KitNetwork net_;  // first: every thread below lives in its network
    kesptest::TempDir dir_;
    Kesp::Application app_{0, nullptr};
    std::unique_ptr<FakeCredentialsServer> server_;
    std::unique_ptr<UserCredentialsDataImpl> facade_;
};

}  // namespace

// Status 1110 is reported as 23, nothing pending, while another status such as 1085 is a plain
// failure and gives -1. The list stays empty in both cases.
TEST_F(InviteListTest, NoPendingInvitationIs23) {
    server_->setOverride([](const FakeCredentialsServer::Frame& q) {
        if (q.code != "GILQ") return Bytes{};
        return FakeCredentialsServer::frame("GILR", kesptest::tlvU32("STAT", 1110));
    });
    EXPECT_TRUE(invites(23).empty());
    server_->setOverride([](const FakeCredentialsServer::Frame& q) {
        if (q.code != "GILQ") return Bytes{};
        return FakeCredentialsServer::frame("GILR", kesptest::tlvU32("STAT", 1085));
    });
    EXPECT_TRUE(invites(-1).empty());
}

TEST_F(InviteListTest, InvitationsThatCannotBeDecipheredAreDropped) {
    // 256 bytes is the block size of the user's key, so the first item fails in the deciphering
    // itself, while the second blob of three bytes already has the wrong length. With both
    // dropped, the result is 23, as if nothing had been pending, and not an error.
    const Bytes garbage(256, 0x5A);
    listInvites({invitation(1, garbage, kBob, "Den", garbage), invitation(2, Bytes{1, 2, 3}, kBob, "Attic", {})});
    EXPECT_TRUE(invites(23).empty());
}

TEST_F(InviteListTest, TheDeviceTextMustBeLongerThanSevenBytes) {
    kesptest::LogCapture log;
    // All three carry a proper signature, so only the device text decides. "KRP-1-2" has seven
    // characters and is too short. "KRP-x-yz" has eight and passes the length check, but x, y and
    // z are not hex digits. "KRP-a-bc" has eight as well and parses.
    listInvites({invitation(1, encryptInvite("KRP-1-2"), kBob, "Seven", signInviter("KRP-1-2", kFlowAnn)),
                 invitation(2, encryptInvite("KRP-x-yz"), kBob, "Unparsable", signInviter("KRP-x-yz", kFlowAnn)),
                 invitation(3, encryptInvite("KRP-a-bc"), kBob, "Eight", signInviter("KRP-a-bc", kFlowAnn))});
    const auto kept = invites(0);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0]->inviteId, 3u);
    EXPECT_EQ(kept[0]->inviteDevice, "KRP-a-bc");
    EXPECT_TRUE(log.contains("deviceID too short."));
    EXPECT_TRUE(log.contains("can't create deviceID."));
}

TEST_F(InviteListTest, TheInviterCheckDecidesWhatIsKept) {
    // The five invitations share this blob, so they differ only in the inviter's name and in the
    // inviter's data.
    const Bytes blob = encryptInvite(kDevice);
    listInvites({
        invitation(11, blob, kBob, "Signed", signInviter(kDevice, kFlowAnn)),
        invitation(12, blob, kBob, "Same bytes", blob),
        invitation(13, blob, kBob, "Bad signature", signInviter(kDevice, "someone@else.test")),
        invitation(14, blob, "mallory@example.test", "Broken certificate", signInviter(kDevice, kFlowAnn)),
        invitation(15, blob, "nobody@example.test", "Unknown inviter", signInviter(kDevice, kFlowAnn)),
    });
    // Invitations 14 and 15 are dropped because no usable certificate can be had for their
    // inviter. A signature that fails against a good certificate, as in 13, does not drop the
    // invitation but marks it.
    const auto kept = invites(0);
    ASSERT_EQ(kept.size(), 3u);
    struct Expect {
        uint32_t id;
        // 0 means the signature verified, 1 that the inviter's data is the same as the blob, and 2
        // that the signature did not verify. The kept invitations stay in the order of the
        // server's list.
        uint32_t check;
        const char* friendly;
    } expected[] = {{11, 0, "Signed"}, {12, 1, "Same bytes"}, {13, 2, "Bad signature"}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(kept[i]->inviteId, expected[i].id);
        EXPECT_EQ(kept[i]->inviterCheck, expected[i].check) << expected[i].friendly;
        EXPECT_EQ(kept[i]->deviceFriendlyName, expected[i].friendly);
        EXPECT_EQ(kept[i]->inviterName, kBob);
        EXPECT_EQ(kept[i]->inviteDevice, kDevice);
        // The parsed identifier must print back to the text it was made from.
        EXPECT_EQ(idText(kept[i]->deviceId), kDevice);
    }
}

TEST_F(InviteListTest, DeletingOnTheServer) {
    PemrixInvite invite;
    // No override is set yet, so the fake server answers by itself: it accepts 42 and refuses 43,
    // which the facade turns into 0 and -1.
    invite.inviteId = 42;
    EXPECT_EQ(facade_->deleteInviteOnServer(invite), 0);
    invite.inviteId = 43;
    EXPECT_EQ(facade_->deleteInviteOnServer(invite), -1);
    server_->setOverride([](const FakeCredentialsServer::Frame& q) {
        if (q.code != "DAIQ") return Bytes{};
        const Bytes* id = nullptr;
        const Bytes* key = nullptr;
        for (const auto& r : q.fields) {
            if (r.tag == "AIID") id = &r.value;
            if (r.tag == "AIAK") key = &r.value;
        }
        // The identifier travels as decimal text, "77", and the access key as its raw bytes 9, 8,
        // 7. The later call with 78 fails this comparison, gets status 1135 and ends as -1.
        const bool ok = id && kesptest::textOf(*id) == "77" && key && *key == Bytes{9, 8, 7};
        return FakeCredentialsServer::frame("DAIR", kesptest::tlvU32("STAT", ok ? 0 : 1135));
    });
    PemrixInvite anonymous;
    anonymous.inviteId = 77;
    // The length is passed explicitly, so the buffer holds the three key bytes without the
    // terminating zero of the literal.
    anonymous.anonAccessKey = tqDynaByteBuffer("\x09\x08\x07", 3);
    EXPECT_EQ(facade_->deleteAnonInviteOnServer(anonymous), 0);
    anonymous.inviteId = 78;
    EXPECT_EQ(facade_->deleteAnonInviteOnServer(anonymous), -1);
}

TEST_F(InviteListTest, OnlyAVerifiedInviterCanBeAcceptedOnTheDevice) {
    const Bytes blob = encryptInvite(kDevice);
    // Both are kept by the list, with check values 0 and 1. Being listed is therefore not enough
    // to be accepted on the device.
    listInvites({invitation(21, blob, kBob, "Signed", signInviter(kDevice, kFlowAnn)),
                 invitation(22, blob, kBob, "Same bytes", blob)});
    auto kept = invites(0);
    ASSERT_EQ(kept.size(), 2u);
    // These are the instance numbers the device gives out for each interface. The 9 returns as the
    // first argument of the calls on the invites interface, which the request checks below rely
    // on.
    FakeNas nas(R"({"instances": {"com.bremt.nas_config.invites.v1": 9, "com.bremt.system.infos.v2": 7}})");
    ASSERT_TRUE(nas.ok());
    system_infos::GeneralInfo info;
    // Not verified: refused before any connection to the device.
    EXPECT_EQ(facade_->processInviteOnNAS(true, *kept[1], "127.0.0.1", nas.service(), info, "ann", "Ann"), 5);
    // Must be checked before the next call, which does connect.
    EXPECT_TRUE(nas.events("CONNECTED").empty());
    // Verified: the whole flow, with the signed-in user's identifier.
    ASSERT_EQ(facade_->processInviteOnNAS(true, *kept[0], "127.0.0.1", nas.service(), info, "ann", "Ann"), 0);
    EXPECT_EQ(kept[0]->userIdText, kFlowUserId);
    EXPECT_EQ(info.name, "Living room NAS");
    EXPECT_EQ(nas.waitFor("VERIFY")->json, "true");
    // The device's events come through a pipe: its last request may still be on its way when the flow returns.
    bool sawRemote = false;
    // Waits for the first request, then the second, and so on, until setRemoteInfos turns up or no
    // further request arrives. Reading the events once could miss a request that is still in the
    // pipe.
    for (size_t n = 1; !sawRemote; ++n) {
        const auto e = nas.waitFor("REQ", n);
        if (!e) break;
        if (e->json.find("setRemoteInfos") == std::string::npos) continue;
        sawRemote = true;
        // The arguments are the instance number, the invitation's identifier, the user identifier
        // from the certificate and the login.
        EXPECT_NE(e->json.find(std::string("[9, 21, \"") + kFlowUserId + "\", \"" + kFlowAnn + "\"]"),
                  std::string::npos)
            << e->json;
    }
    EXPECT_TRUE(sawRemote);
    // Refusing an unverified invitation is always allowed.
    EXPECT_EQ(facade_->processInviteOnNAS(false, *kept[1], "127.0.0.1", nas.service(), info, "ann", "Ann"), 0);
}

namespace {

// Binding to port 0 lets the system pick a free port, and getsockname tells which one. The socket
// never listens and is closed again, so a connection to that port is refused.
uint16_t flowClosedPort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    close(fd);
    return ntohs(a.sin_port);
}

// The device flow with a given identity, against the fake device only.
class NasInviteFlowTest : public ::testing::Test {
protected:
    // There is no credentials server and no sign-in here: the identity is handed to the flow
    // directly. The certificate and the private key must come from the same pair, because the
    // device checks the login signature.
    void SetUp() override {
        kesptest::installOemConfiguration(dir_, kesptest::testOemSettings());
        ASSERT_TRUE(Kesp::OEMConfiguration::load()) << Kesp::OEMConfiguration::lastError();
        const Bytes der = kesptest::makeCertificate(kesptest::keyFixture("user.pem"), kFlowUserId,
                                                    kesptest::keyFixture("issuer.pem"));
        ASSERT_TRUE(cert_.readFromBuffer(der.data(), static_cast<int>(der.size())));
        ASSERT_TRUE(key_.fromByteBuffer(flowBufferOf(kesptest::readFile(kesptest::keyFixture("user.der"))), true));
        invite_.inviteId = 31;
        invite_.inviteDevice = kDevice;
        invite_.userIdText = kFlowUserId;
        invite_.inviterCheck = 0;
    }
    // Runs the flow against a device with these method actions.
    int run(FakeNas& nas, bool accept) {
        // info_ is shared by the runs within one test, so after several runs it can still hold
        // values from an earlier one.
        return facade_.processGenericInviteOnNAS(cert_, key_, false, accept, invite_, "127.0.0.1", nas.service(), info_,
                                                 kFlowAnn, "ann", "Ann");
    }
    static std::string scenario(const std::string& methods) {
        // The argument is pasted in as JSON members, so it must be a valid fragment. An empty
        // string gives an empty object, which leaves the device to its normal answers.
        return R"({"instances": {"com.bremt.system.infos.v2": 7, "com.bremt.nas_config.invites.v1": 9}, "methods": {)" +
               methods + "}}";
    }
    // After the flow returned: the device told of every connection's end,
    // and so of every request before it.
    static void settle(FakeNas& nas) {
        // The first wait makes sure that at least one connection has been reported, since counting
        // CONNECTED too early could give zero. The second then waits for as many ends as there
        // were connections. A failed ASSERT leaves only this helper, and the calling test goes on.
        ASSERT_TRUE(nas.waitFor("CLOSED"));
        ASSERT_TRUE(nas.waitFor("CLOSED", nas.events("CONNECTED").size()));
    }
    // The methods the device was asked for, in order, without their number.
    static std::vector<std::string> asked(FakeNas& nas) {
        std::vector<std::string> out;
        for (const auto& e : nas.events("REQ")) {
            // The name lies between the first colon and the next quote, and anything up to its
            // last dot is cut off. "13:com.bremt.nas_config.invites.v1.inviteStatus" gives
            // inviteStatus, while "5:verifySignature" has no dot and gives verifySignature.
            const auto colon = e.json.find(':');
            const auto end = e.json.find('"', colon);
            std::string name = e.json.substr(colon + 1, end - colon - 1);
            const auto dot = name.rfind('.');
            if (dot != std::string::npos) name = name.substr(dot + 1);
            out.push_back(name);
        }
        return out;
    }

    kesptest::TempDir dir_;
    UserCredentialsDataImpl facade_;
    Kesp::X509Certificate cert_;
    Kesp::RSAKey key_;
    PemrixInvite invite_;
    system_infos::GeneralInfo info_;
};

// This helper and the next four build one JSON member for scenario(): the method's number and full
// name as key, and the device's action as value. The key must match the request exactly, number
// included, for the action to apply.
std::string status(const char* reply) {
    return std::string(R"("13:com.bremt.nas_config.invites.v1.inviteStatus": )") + reply;
}
std::string remote(const char* reply) {
    return std::string(R"("15:com.bremt.nas_config.invites.v1.setRemoteInfos": )") + reply;
}
std::string local(const char* reply) {
    return std::string(R"("14:com.bremt.nas_config.invites.v1.setLocalInfos": )") + reply;
}
std::string validate(const char* reply) {
    return std::string(R"("12:com.bremt.nas_config.invites.v1.validate_invite": )") + reply;
}
std::string infos(const char* reply) {
    return std::string(R"("11:com.bremt.system.infos.v2.get_infos": )") + reply;
}

}  // namespace

TEST_F(NasInviteFlowTest, AcceptingRegistersBothAccountsThenValidates) {
    FakeNas nas(scenario(""));
    ASSERT_TRUE(nas.ok());
    ASSERT_EQ(run(nas, true), 0);
    EXPECT_EQ(info_.name, "Living room NAS");
    EXPECT_EQ(info_.productName, "CloudBox 2");
    settle(nas);
    // The invites instance is opened first and released last, while the second instantiate and the
    // first free belong to the infos interface. Reading the infos before validate_invite means
    // that a device with unusable infos is found out before the invitation is confirmed.
    EXPECT_EQ(asked(nas), (std::vector<std::string>{"getToken", "verifySignature", "instantiate", "inviteStatus",
                                                    "setRemoteInfos", "setLocalInfos", "instantiate", "get_infos",
                                                    "free", "validate_invite", "free"}));
    EXPECT_EQ(nas.waitFor("VERIFY")->json, "true");
    // Requests are counted from 1 in the order above: the tenth is validate_invite and the sixth
    // is setLocalInfos.
    EXPECT_NE(nas.request(10).find("[9, true]"), std::string::npos);
    EXPECT_NE(nas.request(6).find(R"([9, "ann", "Ann"])"), std::string::npos);
    EXPECT_TRUE(nas.events("NONRAW").empty());
}

TEST_F(NasInviteFlowTest, OutcomesOfTheDeviceFlow) {
    // The same device error can lead to different results depending on the step and the direction.
    // Error 6008 at inviteStatus gives 9 when accepting but 0 when refusing, as nothing is left to
    // refuse. At validate_invite it gives 18 when accepting and again 0 when refusing.
    struct Case {
        const char* name;
        std::string methods;
        bool accept;
        int result;
        // Shows how far the flow got. Once the invites instance is open, failures still end with
        // its release, "free". A refused login or instantiate has nothing to release, and after a
        // lost connection no release can be sent.
        const char* lastAsked;
    } cases[] = {
        {"login refused, invitation gone", R"("5:verifySignature": {"error": 100})", true, 9, "verifySignature"},
        {"login refused", R"("5:verifySignature": {"result": false})", true, 10, "verifySignature"},
        {"interface refused", R"("1:instantiate": {"result": -1})", true, 15, "instantiate"},
        {"refusing a vanished invitation", status(R"({"error": 6008})"), false, 0, "free"},
        {"accepting a vanished invitation", status(R"({"error": 6008})"), true, 9, "free"},
        {"status unreadable", status(R"({"error": 77})"), true, 15, "free"},
        {"already registered", remote(R"({"error": 3005})"), true, 0, "free"},
        {"non-anonymous invitation", remote(R"({"error": 6009})"), true, 20, "free"},
        {"other remote error", remote(R"({"error": 4})"), true, 16, "free"},
        {"local name exists", local(R"({"error": 2001})"), true, 2, "free"},
        {"local accounts full", local(R"({"error": 2006})"), true, 21, "free"},
        {"local account error", local(R"({"error": 12})"), true, 16, "free"},
        {"device lost", local(R"({"close": true})"), true, 17, "setLocalInfos"},
        {"no name", infos(R"({"result": ["s", "", "Box", 1, 2, "f", "g"]})"), true, 14, "free"},
        {"no product name", infos(R"({"result": ["s", "NAS", "", 1, 2, "f", "g"]})"), true, 14, "free"},
        {"infos unreadable", infos(R"({"error": 9})"), true, 15, "free"},
        {"validation refused", validate(R"({"error": 7})"), true, 18, "free"},
        {"missing at validation", validate(R"({"error": 6008})"), true, 18, "free"},
        {"missing at refusal", validate(R"({"error": 6008})"), false, 0, "free"},
    };
    for (const Case& c : cases) {
        // A new device for each case keeps the recorded requests of one case out of the next.
        FakeNas nas(scenario(c.methods));
        ASSERT_TRUE(nas.ok());
        EXPECT_EQ(run(nas, c.accept), c.result) << c.name;
        settle(nas);
        const auto names = asked(nas);
        ASSERT_FALSE(names.empty()) << c.name;
        EXPECT_EQ(names.back(), c.lastAsked) << c.name;
        const bool validated = std::find(names.begin(), names.end(), "validate_invite") != names.end();
        // The prefix picks the two cases without a name or product name. The space after "no"
        // matters, since "non-anonymous invitation" would match without it. Rename cases with
        // care: the check depends on the text.
        if (std::string(c.name).find("no ") == 0) {
            EXPECT_FALSE(validated) << c.name;
        }
    }
}

// Error 3005 from setRemoteInfos counts as success for the caller, yet the flow then sends
// validate_invite with false instead of true, so the pending invitation is turned down.
TEST_F(NasInviteFlowTest, AnAlreadyRegisteredUserRefusesTheInvitation) {
    FakeNas nas(scenario(remote(R"({"error": 3005})")));
    ASSERT_TRUE(nas.ok());
    EXPECT_EQ(run(nas, true), 0);
    settle(nas);
    // Stays false if validate_invite is never asked for, so a missing call fails the test just as
    // a wrong argument does.
    bool refused = false;
    for (const auto& e : nas.events("REQ")) {
        if (e.json.find("validate_invite") != std::string::npos)
            refused = e.json.find("[9, false]") != std::string::npos;
    }
    EXPECT_TRUE(refused);
}

TEST_F(NasInviteFlowTest, AnUnreachableDeviceIs1) {
    FakeNas nas;
    ASSERT_TRUE(nas.ok());
    // Both entry points report a refused connection as 1, whether an invitation is handled or only
    // the device's infos are read.
    EXPECT_EQ(facade_.processGenericInviteOnNAS(cert_, key_, false, true, invite_, "127.0.0.1",
                                                std::to_string(flowClosedPort()), info_, kFlowAnn, "ann", "Ann"),
              1);
    EXPECT_EQ(facade_.getNasInfos("127.0.0.1", std::to_string(flowClosedPort()), info_), 1);
}

TEST_F(NasInviteFlowTest, ASilentDeviceNeverHangsTheCaller) {
    // The clock is declared before its installation and so outlives it. The log waiter must exist
    // before the flow starts, or the line it waits for could go by unseen.
    Kesp::ManualTimeSource clock;
    rpctest::ClockInstall install(clock);
    rpctest::LogWaiter waiting("Waiting up to 20000 ms for the reply to call 3");
    FakeNas nas(scenario(status(R"({"silent": true})")));
    ASSERT_TRUE(nas.ok());
    // The flow blocks while it waits for the reply, so it runs on its own thread and leaves this
    // one free to move the clock.
    auto result = std::async(std::launch::async, [&] { return run(nas, true); });
    ASSERT_TRUE(waiting.wait());
    // The log line shows that the wait has begun, so time moved from here on counts against it.
    // After 19999 ms the flow must still be waiting, which the 200 ms of real time give it a
    // chance to disprove. One more millisecond reaches the limit of 20000, and the result is 17,
    // the same as for a lost connection.
    clock.advanceMilliseconds(19999);
    EXPECT_EQ(result.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    clock.advanceMilliseconds(1);
    EXPECT_EQ(result.get(), 17);
}
