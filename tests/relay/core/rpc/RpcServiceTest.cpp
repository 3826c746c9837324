#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "relay/core/rpc/InfosInterfaceClient.h"
#include "relay/core/rpc/InvitesInterfaceClient.h"
#include "relay/core/rpc/MsgPackRpcTcpClient.h"
#include "relay/core/rpc/session.h"
#include "relay/core/tqPlatformAbstractionLayer/ManualTimeSource.h"
#include "relay/testkit/FakeNas.h"
#include "tests/relay/core/rpc/RpcClientTestSupport.h"

using Kesp::MsgPackRpcTcpClient;
using kesptest::FakeNas;
using rpctest::LogWaiter;

namespace {

const char* kInfos = "com.bremt.system.infos.v2";
const char* kInvites = "com.bremt.nas_config.invites.v1";

std::string scenario(const std::string& methods) {
    return R"({"instances": {"com.bremt.system.infos.v2": 7, "com.bremt.nas_config.invites.v1": 9}, "methods": )" +
           methods + "}";
}

// REQ events naming `method`.
size_t requestsFor(FakeNas& nas, const std::string& method) {
    size_t n = 0;
    for (const auto& e : nas.events("REQ")) n += e.json.find("\"" + method + "\"") != std::string::npos ? 1 : 0;
    return n;
}

void pendingIsEmpty(MsgPackRpcTcpClient& client) {
    std::size_t records = 9, ids = 9;
    client.msgpackClient()->get_session()->pendingCall(records, ids);
    EXPECT_EQ(records, 0u);
    EXPECT_EQ(ids, 0u);
}

}  // namespace

TEST(RpcServiceObject, ARefusedObjectIsNeverFreed) {
    FakeNas nas(R"({"instances": {"com.bremt.system.infos.v2": -1}})");
    ASSERT_TRUE(nas.ok());
    MsgPackRpcTcpClient client("127.0.0.1", nas.service());
    ASSERT_TRUE(client.open());
    {
        InfosInterfaceClient infos(0);
        EXPECT_FALSE(infos.instantiate(client));
        EXPECT_EQ(infos.getRef(), -1);
        system_infos::GeneralInfo info;
        EXPECT_EQ(infos.get_infos(info), -1);
    }
    client.handleCapabilities();  // answered after anything the destruction sent
    EXPECT_EQ(nas.request(1), R"([0, "1:instantiate", ["com.bremt.system.infos.v2"]])");
    EXPECT_EQ(requestsFor(nas, "2:free"), 0u);
}

TEST(RpcServiceObject, AnInstantiatedObjectIsFreedWhenItGoes) {
    FakeNas nas(scenario("{}"));
    ASSERT_TRUE(nas.ok());
    MsgPackRpcTcpClient client("127.0.0.1", nas.service());
    ASSERT_TRUE(client.open());
    {
        InvitesInterfaceClient invites(0);
        ASSERT_TRUE(invites.instantiate(client));
        EXPECT_EQ(invites.getRef(), 9);
        EXPECT_EQ(invites.getName(), kInvites);
    }
    EXPECT_EQ(nas.request(2), R"([1, "2:free", [9]])");
}

TEST(RpcServiceObject, AFreeNotAnsweredWithin100msIsAbandoned) {
    Kesp::ManualTimeSource clock;
    rpctest::ClockInstall install(clock);
    FakeNas nas(scenario(R"({"2:free": [{"hold": true}, {"result": true}]})"));
    ASSERT_TRUE(nas.ok());
    MsgPackRpcTcpClient client("127.0.0.1", nas.service());
    ASSERT_TRUE(client.open(0));
    {
        InfosInterfaceClient infos(0);
        ASSERT_TRUE(infos.instantiate(client));
        LogWaiter waiting("Waiting up to 100 ms for the reply to call 1");
        auto freed = std::async(std::launch::async, [&] { infos.free(); });
        ASSERT_TRUE(waiting.wait());
        clock.advanceMilliseconds(99);
        EXPECT_EQ(freed.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
        clock.advanceMilliseconds(1);
        freed.get();
        EXPECT_EQ(infos.getRef(), 7);
        ASSERT_TRUE(nas.waitFor("REQ", 2));  // the device holds the free
        nas.command("release 1");
        client.handleCapabilities();  // the late reply came before this answer
        pendingIsEmpty(client);
    }
    // The destruction tried once more, and that free was answered.
    ASSERT_TRUE(nas.waitFor("REQ", 4));
    EXPECT_EQ(requestsFor(nas, "2:free"), 2u);
}

TEST(RpcServiceObject, AMethodNotAnsweredInTimeGives5002AndItsLateReplyIsDropped) {
    Kesp::ManualTimeSource clock;
    rpctest::ClockInstall install(clock);
    const std::string status = std::string("13:") + kInvites + ".inviteStatus";
    FakeNas nas(
        scenario(R"({")" + status + R"(": [{"hold": true, "result": [true, true]}, {"result": [true, false]}]})"));
    ASSERT_TRUE(nas.ok());
    MsgPackRpcTcpClient client("127.0.0.1", nas.service());
    ASSERT_TRUE(client.open(0));
    InvitesInterfaceClient invites(2);
    ASSERT_TRUE(invites.instantiate(client));
    LogWaiter waiting("Waiting up to 2000 ms for the reply to call 1");
    nas_invites::InviteStatus s;
    auto result = std::async(std::launch::async, [&] { return invites.inviteStatus(s); });
    ASSERT_TRUE(waiting.wait());
    clock.advanceMilliseconds(2000);
    EXPECT_EQ(result.get(), 5002);
    ASSERT_TRUE(nas.waitFor("REQ", 2));  // the device holds the call
    nas.command("release 1");
    // The next call gets its own answer, not the late one.
    EXPECT_EQ(invites.inviteStatus(s), 0);
    EXPECT_TRUE(s.hasLocalAccount);
    EXPECT_FALSE(s.hasRemoteAccount);
    pendingIsEmpty(client);
}

TEST(RpcServiceObject, ErrorRepliesAndTransportFailures) {
    const std::string local = std::string("14:") + kInvites + ".setLocalInfos";
    struct Case {
        const char* action;
        int result;
    } cases[] = {{R"({"error": 2001})", 2001},  {R"({"error": 6008})", 6008}, {R"({"error": 1})", -1},
                 {R"({"error": 2})", -1},       {R"({"error": "x"})", -1},    {R"({"result": 5})", -1},
                 {R"({"result": [1, 2]})", -1}, {R"({"close": true})", 5003}};
    for (const Case& c : cases) {
        FakeNas nas(scenario(R"({")" + local + R"(": )" + c.action + "}"));
        ASSERT_TRUE(nas.ok());
        MsgPackRpcTcpClient client("127.0.0.1", nas.service());
        ASSERT_TRUE(client.open());
        InvitesInterfaceClient invites(0);
        ASSERT_TRUE(invites.instantiate(client));
        nas_invites::InviteStatus s;
        EXPECT_EQ(invites.setLocalInfos("guest", "Guest", s), c.result) << c.action;
    }
}

TEST(RpcServiceObject, ValidateIgnoresWhatTheReplySays) {
    const std::string validate = std::string("12:") + kInvites + ".validate_invite";
    for (const char* result : {"true", "false", "null", "\"done\"", "[1, 2]"}) {
        FakeNas nas(scenario(R"({")" + validate + R"(": {"result": )" + result + "}}"));
        ASSERT_TRUE(nas.ok());
        MsgPackRpcTcpClient client("127.0.0.1", nas.service());
        ASSERT_TRUE(client.open());
        InvitesInterfaceClient invites(0);
        ASSERT_TRUE(invites.instantiate(client));
        EXPECT_EQ(invites.validate_invite(true), 0) << result;
        EXPECT_EQ(nas.request(2), "[1, \"" + validate + "\", [9, true]]");
    }
}

TEST(RpcServiceObject, GeneralInformationReplies) {
    const std::string get = std::string("11:") + kInfos + ".get_infos";
    struct Case {
        const char* reply;
        int result;
        const char* name;
        const char* last;
    } cases[] = {{R"(["s", "NAS", "Box", 1, 2, "f", "g"])", 0, "NAS", "g"},
                 {R"(["s", "NAS", "Box", 1, 2, "f"])", 0, "NAS", ""},
                 {R"(["s", "NAS", "Box", 1, 2, "f", "g", "extra"])", 0, "NAS", "g"},
                 {R"(["s"])", 0, "", ""},
                 {R"("not an array")", -1, "", ""},
                 {R"([1, "NAS", "Box", 1, 2, "f", "g"])", -1, "", ""},
                 {R"(["s", "NAS", "Box", "one", 2, "f", "g"])", -1, "", ""}};
    for (const Case& c : cases) {
        FakeNas nas(scenario(R"({")" + get + R"(": {"result": )" + c.reply + "}}"));
        ASSERT_TRUE(nas.ok());
        MsgPackRpcTcpClient client("127.0.0.1", nas.service());
        ASSERT_TRUE(client.open());
        InfosInterfaceClient infos(0);
        ASSERT_TRUE(infos.instantiate(client));
        system_infos::GeneralInfo info;
        EXPECT_EQ(infos.get_infos(info), c.result) << c.reply;
        EXPECT_EQ(info.name, c.name) << c.reply;
        EXPECT_EQ(info.text3, c.last) << c.reply;
        if (c.result == 0 && std::string(c.name) == "NAS") {
            EXPECT_EQ(info.productName, "Box");
            EXPECT_EQ(info.number2, 2);
        }
    }
}

TEST(RpcServiceObject, InvitationMethodsOnTheWire) {
    FakeNas nas(scenario("{}"));
    ASSERT_TRUE(nas.ok());
    MsgPackRpcTcpClient client("127.0.0.1", nas.service());
    ASSERT_TRUE(client.open());
    InvitesInterfaceClient invites(0);
    ASSERT_TRUE(invites.instantiate(client));
    nas_invites::InviteStatus s;
    EXPECT_EQ(invites.inviteStatus(s), 0);
    EXPECT_EQ(invites.setRemoteInfos(0xFFFFFFF0u, "KTM-0000002a-0001-0002-0003-00000000abcd", "ann@example.test", s),
              0);
    EXPECT_TRUE(s.hasRemoteAccount);
    EXPECT_FALSE(s.hasLocalAccount);
    EXPECT_EQ(invites.setLocalInfos("guest", "Guest room", s), 0);
    EXPECT_TRUE(s.hasLocalAccount);
    EXPECT_EQ(nas.request(2), std::string("[1, \"13:") + kInvites + ".inviteStatus\", [9]]");
    EXPECT_EQ(nas.request(3), std::string("[2, \"15:") + kInvites +
                                  ".setRemoteInfos\", [9, 4294967280, \"KTM-0000002a-0001-0002-0003-00000000abcd\", "
                                  "\"ann@example.test\"]]");
    EXPECT_EQ(nas.request(4),
              std::string("[3, \"14:") + kInvites + ".setLocalInfos\", [9, \"guest\", \"Guest room\"]]");
    EXPECT_TRUE(nas.events("NONRAW").empty());
}
