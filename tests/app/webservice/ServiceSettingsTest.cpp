// The service settings requests (DLNA server, SMB sharing, economy and
// concurrent mode) against a fake link.

#include <gtest/gtest.h>

#include <functional>

#include "app/foundation/VLConstants.h"
#include "app/webservice/VLEconoModeStatusAPI.h"
#include "app/webservice/VLGetMiniDLNAStatusAPI.h"
#include "app/webservice/VLGetSambaStatusAPI.h"
#include "app/webservice/VLMiniDLNAStatusAPI.h"
#include "app/webservice/VLSambaStatusAPI.h"
#include "app/webservice/VLSetConcurrentModeAPI.h"
#include "support/AdminTestSupport.h"

namespace {

using wstest::okReply;
using wstest::transportError;

class ServiceSettingsTest : public wstest::AdminTest {
public:
    template <class T>
    std::shared_ptr<T> make() {
        return made<T>();
    }
};

struct SettingsCase {
    const char* name;
    std::function<void(ServiceSettingsTest&)> run;
    const char* endpoint;
    std::vector<std::string> wire;
    const char* finished;
    const char* failed;
    const char* notification;
    bool nasGated;
};

std::vector<SettingsCase> operations() {
    return {
        {"get DLNA",
         [](ServiceSettingsTest& t) { t.make<VLGetMiniDLNAStatusAPI>()->getMiniDLNAStatus(); },
         "getMiniDlnaStatus.psp",
         {},
         "getMiniDLNAStatusAPIFinished:",
         "getMiniDLNAStatusAPIFailedWithError:",
         kVLGetMiniDLNAStatusFinishedNotification,
         true},
        {"set DLNA on",
         [](ServiceSettingsTest& t) { t.make<VLMiniDLNAStatusAPI>()->setMiniDLNAStatus(true); },
         "setMiniDlnaStatus.psp",
         {"status=1"},
         "setMiniDLNAStatusAPIFinished",
         "setMiniDLNAStatusAPIFailedWithError:",
         kVLSetMiniDLNAStatusFinishedNotification,
         true},
        {"set DLNA off",
         [](ServiceSettingsTest& t) { t.make<VLMiniDLNAStatusAPI>()->setMiniDLNAStatus(false); },
         "setMiniDlnaStatus.psp",
         {"status=0"},
         "setMiniDLNAStatusAPIFinished",
         "setMiniDLNAStatusAPIFailedWithError:",
         kVLSetMiniDLNAStatusFinishedNotification,
         true},
        {"get Samba",
         [](ServiceSettingsTest& t) { t.make<VLGetSambaStatusAPI>()->getSambaStatus(); },
         "getSambaStatus.psp",
         {},
         "getSambaStatusAPIFinished:",
         "getSambaStatusAPIFailedWithError:",
         kVLGetSambaStatusFinishedNotification,
         true},
        {"set Samba",
         [](ServiceSettingsTest& t) { t.make<VLSambaStatusAPI>()->setSambaStatus(true); },
         "setSambaStatus.psp",
         {"status=1"},
         "setSambaStatusAPIFinished",
         "setSambaStatusAPIFailedWithError:",
         kVLSetSambaStatusFinishedNotification,
         true},
        {"get eco",
         [](ServiceSettingsTest& t) { t.make<VLEconoModeStatusAPI>()->econoModeStatus(); },
         "econoModeStatus.psp",
         {},
         "econoModeStatusAPIFinished:",
         "econoModeStatusAPIFailedWithError:",
         kVLEconoModeStatusFinishedNotification,
         true},
        {"set eco",
         [](ServiceSettingsTest& t) { t.make<VLEconoModeStatusAPI>()->setEconoModeStatus(false); },
         "setEconoMode.psp",
         {"status=0"},
         "setEconoModeStatusAPIFinished",
         "setEconoModeStatusAPIFailedWithError:",
         kVLSetEconoModeStatusFinishedNotification,
         true},
        {"set concurrent",
         [](ServiceSettingsTest& t) { t.make<VLSetConcurrentModeAPI>()->setConcurrentModeWithStatus(true); },
         "setConcurrentMode.psp",
         {"status=1"},
         "setConcurrentModeStatusAPIFinished",
         "setConcurrentStatusAPIFailedWithError:",
         kVLSetConcurrentModeFinishedNotification,
         false},
    };
}

TEST_F(ServiceSettingsTest, EachOperationSendsItsRequestAndPostsOnSuccessAndOnNASOnlyConcurrentModeGoes) {
    for (const SettingsCase& c : operations()) {
        SCOPED_TRACE(c.name);
        delegate->calls.clear();
        notes.posted.clear();
        connection->nas = false;
        const std::size_t before = links().size();
        c.run(*this);
        ASSERT_EQ(links().size(), before + 1);
        EXPECT_EQ(links().back()->call().endpoint, c.endpoint);
        EXPECT_EQ(links().back()->call().wireParameters(), c.wire);
        EXPECT_EQ(links().back()->call().tag, std::nullopt);
        links().back()->finish(R"({"stat": "Ok", "data": {}})");
        EXPECT_EQ(delegate->calls, std::vector<std::string>{c.finished});
        ASSERT_EQ(notes.posted.size(), 1u);
        EXPECT_EQ(notes.posted[0].name, c.notification);
        EXPECT_TRUE(notes.posted[0].userInfo.empty());

        connection->nas = true;
        c.run(*this);
        EXPECT_EQ(links().size(), before + (c.nasGated ? 1 : 2));
    }
    EXPECT_EQ(notes.posted.size(), 1u) << "nothing is posted for a call left alone";
}

TEST_F(ServiceSettingsTest, StatusReadsParseTheNestedState) {
    made<VLGetSambaStatusAPI>()->getSambaStatus();
    link(0).finish(
        okReply(R"({"status": true, "state": {"state": {"ongoingOperation": "starting", "transition": false}}})"));
    ASSERT_TRUE(delegate->statusItem.has_value());
    EXPECT_EQ(*delegate->statusItem, VLEcoModeOperationStatusItem::initWithStatus(true, "starting", false));

    made<VLGetMiniDLNAStatusAPI>()->getMiniDLNAStatus();
    link(1).finish(okReply(R"({"status": 0, "state": {"ongoingOperation": "flat", "transition": true}})"));
    EXPECT_EQ(*delegate->statusItem, VLEcoModeOperationStatusItem::initWithStatus(false, std::nullopt, false))
        << "the keys live one level deeper";
}

TEST_F(ServiceSettingsTest, TheEconomyModeReadPostsItsServicesAsTheObject) {
    made<VLEconoModeStatusAPI>()->econoModeStatus();
    link(0).finish(okReply(R"({"status": true, "services": {"samba": false, "miniDLNA": true}})"));
    EXPECT_EQ(*delegate->ecoItem, VLAllEcoModeOperationStatusItem::initWithEcoModeStatus(true, false, true));
    const auto posted = notes.named(kVLEconoModeStatusFinishedNotification);
    ASSERT_EQ(posted.size(), 1u);
    const auto object = std::dynamic_pointer_cast<VLValueObject>(posted[0].object);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->value(), pf::Value(pf::Dictionary{{"samba", false}, {"miniDLNA", true}}));
}

TEST_F(ServiceSettingsTest, RefusalsAndConnectionFailuresEndInOneCallbackAndOneNotificationWithTheDeviceError) {
    const struct {
        const char* name;
        std::string body;  // empty: a connection failure
        long code;
        const char* message;
    } cases[] = {
        {"refused four times", R"({"stat": "FAIL", "code": 21, "message": "busy"})", 21, "busy"},
        {"no reply at all", "", 0, nullptr},
    };
    for (const auto& c : cases) {
        for (const SettingsCase& op : operations()) {
            SCOPED_TRACE(std::string(c.name) + ", " + op.name);
            delegate->calls.clear();
            delegate->errors.clear();
            notes.posted.clear();
            op.run(*this);
            wstest::FakeLinkState& l = *links().back();
            for (int i = 0; i < 4; ++i) {
                EXPECT_TRUE(notes.posted.empty());
                if (c.body.empty()) {
                    l.fail(transportError());
                } else {
                    l.finish(c.body);
                }
            }
            EXPECT_EQ(l.attempts(), 4);
            EXPECT_EQ(delegate->calls, std::vector<std::string>{op.failed});
            ASSERT_EQ(delegate->errors.size(), 1u);
            ASSERT_NE(delegate->errors[0], nullptr);
            EXPECT_EQ(delegate->errors[0]->domain(), "QuillonError");
            EXPECT_EQ(delegate->errors[0]->code(), c.code);
            EXPECT_EQ(delegate->errors[0]->userInfo().contains("message"), c.message != nullptr);
            ASSERT_EQ(notes.posted.size(), 1u);
            EXPECT_EQ(notes.posted[0].name, op.notification);
            EXPECT_EQ(notes.posted[0].userInfo[kVLFetchContentErrorKey].objectAs<pf::Error>(), delegate->errors[0]);
        }
    }
}

TEST_F(ServiceSettingsTest, FinalFailuresReportAnalyticsExceptForTheEconomyModeRead) {
    made<VLEconoModeStatusAPI>()->econoModeStatus();
    for (int i = 0; i < 4; ++i) link(0).fail(transportError());
    EXPECT_TRUE(analytics->failures.empty());

    made<VLEconoModeStatusAPI>()->setEconoModeStatus(true);
    for (int i = 0; i < 4; ++i) link(1).fail(transportError());
    ASSERT_EQ(analytics->failures.size(), 1u);
    EXPECT_EQ(analytics->failures[0].rfind("Set Eco Mode (setEconoMode.psp) - failed with message", 0), 0u);

    made<VLSetConcurrentModeAPI>()->setConcurrentModeWithStatus(false);
    for (int i = 0; i < 4; ++i) link(2).fail(transportError());
    ASSERT_EQ(analytics->failures.size(), 2u);
    EXPECT_EQ(analytics->failures[1].rfind("Set Concurent Mode (setConcurrentMode.psp) - failed with message", 0), 0u);
}

TEST_F(ServiceSettingsTest, ACancelledObjectTakesNoRetry) {
    auto api = made<VLGetSambaStatusAPI>();
    api->getSambaStatus();
    api->cancel();
    EXPECT_TRUE(link(0).cancelled);
    api->requestFailed({std::nullopt, {}, transportError()});
    EXPECT_EQ(link(0).retries, 0);
    EXPECT_EQ(notes.named(kVLGetSambaStatusFinishedNotification).size(), 1u);
}

}  // namespace
