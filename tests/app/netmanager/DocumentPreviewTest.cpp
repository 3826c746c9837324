// The document preview download against the simulated device on loopback:
// the file lands at the caller's path and the target hears of it on a later
// turn of the main loop, also when the download fails, is cancelled (by its
// device path, through a hosted agent too) or cannot start.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/http/RQEHTTPRequest.h"
#include "app/netmanager/VLNetManager.h"
#include "app/netmanager/VLNetManagerDataManagerServices.h"
#include "support/app/ServiceFloorSeamDoubles.h"
#include "app/webservice/VLAdministrationConstants.h"
#include "app/webservice/VLWebServiceEngineLink.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testing/MainLoop.h"
#include "support/NetManagerTestSupport.h"
#include "support/SimDevice.h"

namespace {

struct RecordingDocumentTarget : VLDocumentDownloadTarget {
    struct Call {
        std::string action;
        pf::Dictionary result;
        bool onMain = false;
    };
    std::vector<Call> calls;
    void performDocumentAction(const std::string& action, const pf::Dictionary& result) override {
        calls.push_back({action, result, pf::RunLoop::isMainThread()});
    }
};

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return "<missing>";
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

const std::set<std::string> kResultKeys = {kVLWSTarget, kVLWSAction, kVLDocumentDownloadUrlKey,
                                           kVLDocumentDownloadPathKey, kVLWSSuccess};
constexpr char kAction[] = "documentFecthedWithresult:";
constexpr char kNotes[] = "/static/Data/Documents/Notes.txt";

class DocumentPreviewTest : public nettest::DeviceRoadTest {
protected:
    // A result holds its target, which holds the result: the cycle is broken here.
    void TearDown() override {
        target->calls.clear();
        nettest::DeviceRoadTest::TearDown();
    }
    std::string pathFor(const std::string& name) const { return home_.path() + "/" + name; }
    /// The one result the target got.
    const RecordingDocumentTarget::Call* waitForResult() {
        EXPECT_TRUE(wstest::runMainUntil([&] { return !target->calls.empty(); }));
        pf::test::runUntilIdle();
        if (target->calls.size() != 1u) {
            ADD_FAILURE() << "results: " << target->calls.size();
            return nullptr;
        }
        return &target->calls.front();
    }
    std::size_t requestsFor(const std::string& endpoint) {
        std::size_t n = 0;
        for (const auto& r : device.requests()) n += r.endpoint == endpoint ? 1 : 0;
        return n;
    }

    std::shared_ptr<RecordingDocumentTarget> target = std::make_shared<RecordingDocumentTarget>();
};

TEST_F(DocumentPreviewTest, TheDocumentLandsAtThePathAndTheTargetGetsTheRecordWithSuccess) {
    const std::string expected = device.get("/static/Data/Documents/Budget%202021.txt").body;
    ASSERT_FALSE(expected.empty());
    const std::string path = pathFor("budget.txt");
    net->fetchDocumentForUrl("/static/Data/Documents/Budget%202021.txt", path, target, kAction);
    EXPECT_TRUE(target->calls.empty());
    const auto* call = waitForResult();
    ASSERT_TRUE(call);
    EXPECT_EQ(call->action, kAction);
    EXPECT_TRUE(call->onMain);
    EXPECT_EQ(nettest::keysOf(call->result), kResultKeys);
    EXPECT_TRUE(call->result[kVLWSSuccess].boolValue());
    EXPECT_EQ(*call->result[kVLDocumentDownloadUrlKey].string(), "/static/Data/Documents/Budget%202021.txt");
    EXPECT_EQ(*call->result[kVLDocumentDownloadPathKey].string(), path);
    EXPECT_EQ(call->result[kVLWSTarget].object(), std::static_pointer_cast<pf::Object>(target));
    EXPECT_EQ(fileText(path), expected);
    const auto seen = device.requests();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back().target, "/static/Data/Documents/Budget%202021.txt");
}

TEST_F(DocumentPreviewTest, ARedirectIsFollowedAndTheHostedAgentsAreFetchedAgain) {
    device.script(pf::Dictionary{{"endpoint", "Moved.txt"},
                                 {"action", "raw"},
                                 {"status", 302},
                                 {"headers", pf::Array{pf::Value(pf::Array{"Location", kNotes})}}});
    const std::string path = pathFor("moved.txt");
    net->fetchDocumentForUrl("/static/Data/Documents/Moved.txt", path, target, kAction);
    const auto* call = waitForResult();
    ASSERT_TRUE(call);
    EXPECT_TRUE(call->result[kVLWSSuccess].boolValue());
    EXPECT_EQ(fileText(path), device.get(kNotes).body);
    EXPECT_EQ(remote->count("getAgents"), 1);
}

TEST_F(DocumentPreviewTest, ARefusalOrALostConnectionReportsNoSuccessAndLeavesNoFile) {
    struct Case {
        const char* name;
        const char* url;
        std::function<void(pftest::SimDevice&)> script;
    };
    const Case cases[] = {
        {"missing file", "/static/Data/Documents/Nothing.txt", [](pftest::SimDevice&) {}},
        {"server error", kNotes, [](pftest::SimDevice& d) { d.answerRaw("Notes.txt", "busy", 500); }},
        {"connection closed", kNotes, [](pftest::SimDevice& d) { d.closeConnection("Notes.txt", -1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        target->calls.clear();
        c.script(device);
        const std::string path = pathFor(std::string("failed-") + c.name);
        net->fetchDocumentForUrl(c.url, path, target, kAction);
        const auto* call = waitForResult();
        ASSERT_TRUE(call);
        EXPECT_EQ(nettest::keysOf(call->result), kResultKeys);
        EXPECT_FALSE(call->result[kVLWSSuccess].boolValue());
        EXPECT_EQ(*call->result[kVLDocumentDownloadUrlKey].string(), c.url);
        EXPECT_EQ(fileText(path), "<missing>");
    }
}

TEST_F(DocumentPreviewTest, ACancelByTheDevicePathEndsTheDownloadWithNoSuccessAlsoThroughAnAgent) {
    for (const bool throughAgent : {false, true}) {
        SCOPED_TRACE(throughAgent ? "hosted agent" : "local network");
        target->calls.clear();
        device.reset();
        if (throughAgent) {
            remote->agent = VLRemoteDevice{VLRemoteDeviceSummary{"agent-7", "NAS", "Remote", "S7"},
                                           device.baseURL() + "/vorrel/passthrough/"};
        }
        const std::string held = throughAgent ? "download.psp" : "Notes.txt";
        device.holdUnanswered(held);
        const std::string path = pathFor(throughAgent ? "agent-notes.txt" : "notes.txt");
        net->fetchDocumentForUrl(kNotes, path, target, kAction);
        const auto seen = device.waitForRequests(1);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen.front().endpoint, held);
        if (throughAgent) {
            EXPECT_EQ(seen.front().path, "/vorrel/passthrough/agent-7/download.psp");
        }

        // Another path cancels nothing.
        net->cancelDocumentDownloadForUrl("/static/Data/Documents/Other.txt");
        pf::test::runUntilIdle();
        EXPECT_TRUE(target->calls.empty());

        net->cancelDocumentDownloadForUrl(kNotes);
        const auto* call = waitForResult();
        ASSERT_TRUE(call);
        EXPECT_FALSE(call->result[kVLWSSuccess].boolValue());
        EXPECT_EQ(*call->result[kVLDocumentDownloadUrlKey].string(), kNotes);
        EXPECT_EQ(fileText(path), "<missing>");
        remote->agent.reset();
    }
}

TEST_F(DocumentPreviewTest, WithTheServiceDownNothingIsRequestedAndTheTargetHearsNoSuccessOnALaterTurn) {
    manager->setServiceOK(0);
    device.clearRequests();
    net->fetchDocumentForUrl(kNotes, pathFor("down.txt"), target, kAction);
    EXPECT_TRUE(target->calls.empty());
    pf::test::runUntilIdle();
    ASSERT_EQ(target->calls.size(), 1u);
    EXPECT_EQ(nettest::keysOf(target->calls.front().result), kResultKeys);
    EXPECT_FALSE(target->calls.front().result[kVLWSSuccess].boolValue());
    EXPECT_EQ(requestsFor("Notes.txt"), 0u);
}

TEST_F(DocumentPreviewTest, TheEnginesFailureCallbackLeavesTheTargetToALaterTurn) {
    auto request = RQEHTTPRequest::requestWithURL(pf::URL::URLWithString(device.baseURL() + kNotes));
    request->setUserInfo(pf::Dictionary{{kVLWSTarget, pf::Value(std::static_pointer_cast<pf::Object>(target))},
                                        {kVLWSAction, kAction},
                                        {kVLDocumentDownloadUrlKey, kNotes},
                                        {kVLDocumentDownloadPathKey, pathFor("x.txt")}});
    net->documentPreviewFailed(request);
    EXPECT_TRUE(target->calls.empty());
    pf::test::runUntilIdle();
    ASSERT_EQ(target->calls.size(), 1u);
    EXPECT_EQ(target->calls.front().action, kAction);
    EXPECT_FALSE(target->calls.front().result[kVLWSSuccess].boolValue());
}

TEST_F(DocumentPreviewTest, TheDataManagersDocumentsComeThroughThePreviewDownload) {
    NetManagerOnlyDataManagerServices services(net);
    std::vector<pf::Dictionary> results;
    const std::string path = pathFor("dm-notes.txt");
    ASSERT_TRUE(services.fetchDocumentForUrl(kNotes, path, [&](const pf::Dictionary& r) { results.push_back(r); }));
    EXPECT_TRUE(results.empty());
    ASSERT_TRUE(wstest::runMainUntil([&] { return !results.empty(); }));
    pf::test::runUntilIdle();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_TRUE(results[0][kVLWSSuccess].boolValue());
    EXPECT_EQ(*results[0][kVLDocumentDownloadPathKey].string(), path);
    EXPECT_EQ(*results[0][kVLDocumentDownloadUrlKey].string(), kNotes);
    EXPECT_EQ(fileText(path), device.get(kNotes).body);

    // No device: no request, no call.
    manager->setServiceOK(0);
    device.clearRequests();
    results.clear();
    EXPECT_FALSE(services.fetchDocumentForUrl(kNotes, pathFor("dm-down.txt"),
                                              [&](const pf::Dictionary& r) { results.push_back(r); }));
    pf::test::runUntilIdle();
    EXPECT_TRUE(results.empty());
    EXPECT_EQ(requestsFor("Notes.txt"), 0u);
}

}  // namespace
