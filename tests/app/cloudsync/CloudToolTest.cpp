// The cloud tool end to end: each command a run of the program against the
// simulated device (the generic cloud API listed) and the token endpoint fake,
// the device's own record and accounts checked after each.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "app/cloudsync/support/CloudTestSupport.h"
#include "support/ImageFixtures.h"
#include "support/SimDevice.h"
#include "support/TestSupport.h"

#ifndef PELLORAN_CLOUD_TOOL
#error "PELLORAN_CLOUD_TOOL names the cloud tool"
#endif

namespace {

// The result of one finished run of the tool; status stays -1 until a run fills it, so an unfilled
// value cannot pass for exit status 0.
struct ToolRun {
    int status = -1;
    std::string output;  // standard output and error (its log)
    // Anchors the text at the end of a line but not at its start. "folder: /Work Work" is
    // therefore not found in "folder: /Work Work sync", which lets a test tell a marked folder
    // from an unmarked one, while "linked: ok" would also match the tail of a longer line. A last
    // line without a newline is not found.
    bool has(const std::string& line) const { return output.find(line + "\n") != std::string::npos; }
};

class CloudToolTest : public pftest::HomeTest {
protected:
    // Puts the device on the "cloud" revision before any command runs; the first test reads it
    // back as "api: cloud". A device that isn't running ends the set-up here, before the control
    // call.
    void SetUp() override {
        pftest::HomeTest::SetUp();
        ASSERT_TRUE(device.running());
        device.familyControl("apiversions", pf::Dictionary{{"revision", "cloud"}});
    }
    // Starts a new process for each call, with the device and token endpoint options ahead of the
    // command. Nothing is kept in the tool's memory between two calls, so a later command sees an
    // earlier one's effect only through what was stored outside the process.
    ToolRun tool(std::vector<std::string> args) {
        std::vector<std::string> argv{PELLORAN_CLOUD_TOOL, "--device", device.address(), "--token-endpoint",
                                      tokens.url()};
        argv.insert(argv.end(), std::make_move_iterator(args.begin()), std::make_move_iterator(args.end()));
        auto [status, output] = pftest::runProgram(argv, true);
        return {status, std::move(output)};
    }
    // Picks the device's logged requests by exact endpoint name, ".psp" included, keeping their
    // order. The log runs on across tool runs until clearRequests, so a count covers every run
    // since then.
    std::vector<pftest::SimDeviceRequest> deviceGot(const std::string& endpoint) {
        std::vector<pftest::SimDeviceRequest> out;
        for (auto& r : device.requests())
            if (r.endpoint == endpoint) out.push_back(std::move(r));
        return out;
    }
    // Sends empty settings, so the call only reads the device's own record. Accounts are keyed by
    // the service number as text: account(1) looks up "1".
    pf::Value account(long service) {
        return device.familyControl("cloud", pf::Dictionary{})["accounts"][std::to_string(service)];
    }

    // Both fakes are built with the fixture, before SetUp, so the endpoint's URL and certificate
    // are in place before the first tool run.
    pftest::SimDevice device;
    cloudtest::TokenEndpoint tokens;
};

// One long story whose steps build on each other: the folder can only be chosen on a linked
// account, and the relisting, the poll and the unlinking each start from the state the step before
// left on the device.
TEST_F(CloudToolTest, LinksGoogleDriveSetsItsFoldersPollsAndUnlinks) {
    const ToolRun status = tool({"status"});
    ASSERT_EQ(status.status, 0) << status.output;
    EXPECT_TRUE(status.has("device: connected")) << status.output;
    EXPECT_TRUE(status.has("api: cloud")) << status.output;
    EXPECT_TRUE(status.has("service 1 linked: no")) << status.output;
    // The root is printed percent-encoded, so the space in the folder's name shows as %20.
    EXPECT_TRUE(status.has("service 1 root: Google Drive /Sim/Google%20Drive")) << status.output;

    // The code and so the tokens the fake makes of it hold characters a form must escape.
    const std::string code = "4/0A&b+c#d";
    const ToolRun link = tool({"link-google", "drive.user@example.com", code});
    ASSERT_EQ(link.status, 0) << link.output;
    EXPECT_TRUE(link.has("sign-in: drive.user@example.com")) << link.output;
    EXPECT_TRUE(link.has("linked: ok")) << link.output;
    EXPECT_TRUE(link.has("service 1 linked: yes")) << link.output;
    EXPECT_TRUE(link.has("service 1 email: drive.user@example.com")) << link.output;
    const auto exchanged = tokens.requests();
    ASSERT_EQ(exchanged.size(), 1u);
    // The fake leaves fields null when the body isn't strictly form-encoded; stopping here shows
    // the raw body in place of a confusing mismatch on the code below.
    ASSERT_TRUE(exchanged[0]["fields"].dictionary()) << exchanged[0]["body"].stringValue();
    // Sent unescaped, the code would be cut at "&" to "4/0A", and its "+" would be read as a
    // space. Equality shows that it made the round trip whole.
    EXPECT_EQ(exchanged[0]["fields"]["code"].stringValue(), code);
    const auto handed = deviceGot("authorizeCloudService.psp");
    ASSERT_EQ(handed.size(), 1u);
    EXPECT_EQ(handed[0].param("serviceID")->value, "1");
    const pf::Value drive = account(1);
    EXPECT_TRUE(drive["linked"].boolValue());
    // The fake builds its tokens from the code it received, so these values show that the answer
    // of this very exchange reached the device.
    EXPECT_EQ(drive["tokens"]["token"].stringValue(), "access-" + code);
    EXPECT_EQ(drive["tokens"]["refresh_token"].stringValue(), "refresh-" + code);
    // Neither run may print the code or a token. Searching for how each begins also catches one
    // that is printed only in part.
    for (const ToolRun* run : {&status, &link})
        for (const char* secret : {"access-", "refresh-", "4/0A"})
            EXPECT_EQ(run->output.find(secret), std::string::npos) << run->output;

    const ToolRun listed = tool({"folders", "1"});
    ASSERT_EQ(listed.status, 0) << listed.output;
    EXPECT_TRUE(listed.has("folder: /Photos Photos")) << listed.output;
    EXPECT_TRUE(listed.has("folder: /Work Work")) << listed.output;
    EXPECT_EQ(listed.output.find("synced:"), std::string::npos) << listed.output;
    const auto asked = deviceGot("getCloudFolders.psp");
    ASSERT_EQ(asked.size(), 1u);
    // Compares the whole parameter list, so an extra parameter would fail as well as a wrong one.
    EXPECT_EQ(asked[0].rawParams(), std::vector<std::string>{"serviceID=1"});

    const ToolRun chosen = tool({"set-sync", "1", "/Work"});
    ASSERT_EQ(chosen.status, 0) << chosen.output;
    EXPECT_TRUE(chosen.has("set-sync: ok")) << chosen.output;
    const auto set = deviceGot("setCloudSyncFolder.psp");
    ASSERT_EQ(set.size(), 1u);
    EXPECT_EQ(set[0].method, "POST");
    // The "folders" parameter is itself JSON text, here holding data.folders ["/Work"] and
    // data.serviceID 1, so it is parsed before its members are compared.
    const pf::Value sent = pf::JSON::JSONObjectWithString(set[0].param("folders")->value);
    EXPECT_EQ(sent["data"]["folders"], pf::Value(pf::Array{"/Work"}));
    EXPECT_EQ(sent["data"]["serviceID"].integerValue(), 1);
    EXPECT_EQ(account(1)["sync"], pf::Value(pf::Array{"/Work"}));

    const ToolRun relisted = tool({"folders", "1"});
    ASSERT_EQ(relisted.status, 0) << relisted.output;
    EXPECT_TRUE(relisted.has("folder: /Work Work sync")) << relisted.output;
    EXPECT_TRUE(relisted.has("folder: /Photos Photos")) << relisted.output;
    EXPECT_TRUE(relisted.has("synced: /Work Work sync")) << relisted.output;

    // A sync run on the device: the poll's first tick, at once, finds it.
    device.familyControl("cloud", pf::Dictionary{{"accounts", pf::Dictionary{{"1", pf::Dictionary{
                                                                                       {"syncInProgress", true},
                                                                                       {"newSyncActivity", true},
                                                                                   }}}}});
    // The poll is judged below by whether any status request arrived, so requests left from
    // earlier commands have to go first.
    device.clearRequests();
    const ToolRun polled = tool({"poll", "1"});
    ASSERT_EQ(polled.status, 0) << polled.output;
    EXPECT_TRUE(polled.has("tick: 1 ok")) << polled.output;
    EXPECT_TRUE(polled.has("syncing: yes")) << polled.output;
    EXPECT_TRUE(polled.has("new activity: yes")) << polled.output;
    EXPECT_FALSE(deviceGot("getCloudsSyncStatus.psp").empty());

    const ToolRun unlinked = tool({"unlink", "1"});
    ASSERT_EQ(unlinked.status, 0) << unlinked.output;
    EXPECT_TRUE(unlinked.has("unlink: ok")) << unlinked.output;
    EXPECT_TRUE(unlinked.has("service 1 linked: no")) << unlinked.output;
    const auto disabled = deviceGot("disableCloud.psp");
    ASSERT_EQ(disabled.size(), 1u);
    // The list is compared in order and in full, so deleteFiles=0 has to be sent explicitly and
    // not left out.
    EXPECT_EQ(disabled[0].rawParams(), (std::vector<std::string>{"serviceID=1", "deleteFiles=0"}));
    const pf::Value gone = account(1);
    EXPECT_FALSE(gone["linked"].boolValue());
    EXPECT_TRUE(gone["tokens"].isNull());
    // Only the one sign-in exchanged a code.
    EXPECT_EQ(tokens.requests().size(), 1u);
}

// Here the device receives the code itself, through cloudServiceAuthorized.psp, and the token
// endpoint must stay unused. The end of the test checks this against an empty request log.
TEST_F(CloudToolTest, LinksDropboxThroughTheDevicesAuthorisationPage) {
    const ToolRun linked = tool({"auth-url", "0", "--follow"});
    ASSERT_EQ(linked.status, 0) << linked.output;
    EXPECT_TRUE(linked.has("authorized: ok")) << linked.output;
    EXPECT_TRUE(linked.has("service 0 linked: yes")) << linked.output;
    EXPECT_TRUE(linked.has("service 0 email: dropbox.user@example.com")) << linked.output;
    const auto answered = deviceGot("cloudServiceAuthorized.psp");
    ASSERT_EQ(answered.size(), 1u);
    EXPECT_EQ(answered[0].param("code")->value, "simulated-0");
    EXPECT_TRUE(account(0)["linked"].boolValue());
    EXPECT_TRUE(tokens.requests().empty());
}

TEST_F(CloudToolTest, ARefusalEndsWithStatusOneAndTheDevicesError) {
    device.refuse("getCloudFolders.psp", 1254, std::string("Busy"), -1);
    const ToolRun refused = tool({"folders", "0"});
    EXPECT_EQ(refused.status, 1) << refused.output;
    EXPECT_TRUE(refused.has("folders: failed")) << refused.output;
    // Searches with find because the line may go on after the number; has would demand a newline
    // right behind 1254.
    EXPECT_NE(refused.output.find("error: 1254"), std::string::npos) << refused.output;
    // Arguments the tool cannot use, service 5 or a poll of "never", end with 2, which keeps them
    // apart from the 1 of a device's refusal.
    EXPECT_EQ(tool({"set-sync", "5", "/Work"}).status, 2);
    EXPECT_EQ(tool({"poll", "never"}).status, 2);
}

}  // namespace
