// The base request: order names, the device reply, the retry rule shared by
// refusals and failures, cancel, log lines and the initial address.

#include "app/webservice/VLBaseWebServiceAPI.h"

#include <gtest/gtest.h>

#include "app/foundation/VLFileLog.h"
#include "app/webservice/VLDeviceReply.h"
#include "app/webservice/VLGetVideosAPI.h"
#include "platform/system/CrashReporter.h"
#include "support/RecordingDelegate.h"
#include "support/WebServiceTestSupport.h"

namespace {

using wstest::okReply;
using wstest::RecordingDelegate;
using wstest::transportError;

// Code 2 is the only one in the table that sorts descending. Codes outside the known range, here
// -1 and 7, fall back to ASC and ALPHA instead of giving an empty name.
TEST(VLBaseWebServiceAPI, OrderNames) {
    const struct {
        long long code;
        const char* mode;
        const char* criterion;
    } cases[] = {
        {-1, "ASC", "ALPHA"}, {0, "ASC", "ALPHA"},   {1, "ASC", "ALPHA"},    {2, "DESC", "DATE"}, {3, "ASC", "SIZE"},
        {4, "ASC", "EXT"},    {5, "ASC", "TRACKNO"}, {6, "ASC", "DATETIME"}, {7, "ASC", "ALPHA"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VLBaseWebServiceAPI::nameOfOrderMode(c.code), c.mode) << c.code;
        EXPECT_EQ(VLBaseWebServiceAPI::nameOfOrderCriteria(c.code), c.criterion) << c.code;
    }
}

TEST(VLDeviceReply, StatDecidesSuccess) {
    // Only case is forgiven: "Ok" passes but "OK " with a trailing space does not, and neither
    // does the number 1. The array holds both words yet has no stat key, so it fails like the
    // unreadable bodies.
    const struct {
        const char* body;
        bool ok;
    } cases[] = {
        {R"({"stat": "ok"})", true},           {R"({"stat": "Ok", "data": {}})", true},
        {R"({"stat": "OK"})", true},           {R"({"stat": "OK "})", false},
        {R"({"stat": "success"})", false},     {R"({"stat": 1})", false},
        {R"({"data": {"items": []}})", false}, {R"(["stat", "OK"])", false},
        {"<html>busy</html>", false},          {"", false},
    };
    for (const auto& c : cases) {
        const std::string body = c.body;
        EXPECT_EQ(VLDeviceReply::parse(pf::Data(body.begin(), body.end())).isOK(), c.ok) << body;
    }
}

TEST(VLDeviceReply, DeviceErrorCarriesCodeAndMessage) {
    // The code is sent as text here, and the error must still carry it as the number 1042.
    const std::string body = R"({"stat": "FAIL", "code": "1042", "message": "No such album"})";
    const pf::ErrorPtr e = VLDeviceReply::parse(pf::Data(body.begin(), body.end())).deviceError();
    EXPECT_EQ(e->domain(), "QuillonError");
    EXPECT_EQ(e->code(), 1042);
    EXPECT_EQ(e->userInfo()["message"].stringValue(), "No such album");

    // A reply that was never parsed still yields an error object, with code 0 and no message key,
    // so callers need no null check for this case.
    const pf::ErrorPtr empty = VLDeviceReply().deviceError();
    EXPECT_EQ(empty->code(), 0);
    EXPECT_FALSE(empty->userInfo().contains("message"));
}

class BaseRequestTest : public wstest::WebServiceTest {
protected:
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();

    // The delegate is set before the request starts, because a callback can come before the start
    // returns, as the test without an engine shows. The caller keeps the returned object for as
    // long as it goes on feeding the link.
    std::shared_ptr<VLGetVideosAPI> startVideos() {
        auto api = VLGetVideosAPI::create();
        api->setDelegate(delegate);
        api->getVideosAPIRequest();
        return api;
    }
};

TEST_F(BaseRequestTest, FourRefusalsMakeThreeRetriesThenOneFailure) {
    auto api = startVideos();
    // The body has data but no stat, which counts as a refusal. A retry runs on the same link, so
    // the loop can answer it four times: the first attempt and three retries.
    for (int i = 0; i < 4; ++i) link().finish(R"({"data": {"items": []}})");

    EXPECT_EQ(link().attempts(), 4);
    EXPECT_EQ(api->retryCount(), 3);
    for (const char* n : {"1", "2", "3"}) EXPECT_EQ(logsEndingWith(std::string("Video listing - retry ") + n), 1);
    const wstest::Callback& failed = delegate->only();
    EXPECT_EQ(failed.selector, "getVideosAPIFailedWithError:");
    EXPECT_EQ(failed.error->domain(), "QuillonError");
    // The reply gave no code, so the device error falls back to 0.
    EXPECT_EQ(failed.error->code(), 0);
}

// One refusal and two failures use up the three retries between them, so the fourth answer is
// final. With separate counters that answer would be just the second refusal and would start
// another retry.
TEST_F(BaseRequestTest, RefusalsAndFailuresShareOneCounter) {
    auto api = startVideos();
    link().finish(R"({"stat": "FAIL", "code": 7})");
    link().fail(transportError());
    link().fail(transportError());
    EXPECT_TRUE(delegate->calls.empty());
    link().finish(R"({"stat": "FAIL", "code": 7, "message": "busy"})");

    EXPECT_EQ(link().attempts(), 4);
    const wstest::Callback& failed = delegate->only();
    // The delegate gets the error from the last reply; the transport errors in between are not
    // reported.
    EXPECT_EQ(failed.error->code(), 7);
    EXPECT_EQ(failed.error->userInfo()["message"].stringValue(), "busy");
}

TEST_F(BaseRequestTest, TheFourthTransportFailureReachesTheDelegateAsTheEngineMadeIt) {
    auto api = startVideos();
    for (int i = 0; i < 3; ++i) link().fail(transportError());
    EXPECT_TRUE(delegate->calls.empty());
    const pf::ErrorPtr last = transportError(1);
    link().fail(last, "<html>down</html>");

    // Compared with the very error passed in: a transport failure is not rewrapped as a device
    // error, even though a body came with it. That body goes to the log instead.
    EXPECT_EQ(delegate->only().error, last);
    EXPECT_EQ(logsEndingWith("<html>down</html>"), 1);
}

TEST_F(BaseRequestTest, ASuccessAfterARetryIsReportedOnce) {
    auto api = startVideos();
    link().fail(transportError());
    link().finish(okReply(R"({"items": [{"title": "A"}], "count": 9})"));

    const wstest::Callback& done = delegate->only();
    EXPECT_EQ(done.selector, "getVideosAPIFinished:allMoviesCount:");
    EXPECT_EQ(done.entries.count(), 1u);
    // The total comes from the reply's count field and not from the number of items, which is 1
    // here.
    EXPECT_EQ(done.count.integerValue(), 9);
}

TEST_F(BaseRequestTest, CancelStopsTheRequestAndStartsNoRetry) {
    auto api = startVideos();
    api->cancel();
    EXPECT_TRUE(api->cancelled());
    EXPECT_TRUE(link().cancelled);

    // Even a failure that reached the object after cancel starts no retry.
    api->requestFailed({VLGetVideosAPI::kVideoListTag, {}, transportError(4)});
    EXPECT_EQ(link().retries, 0);
}

TEST_F(BaseRequestTest, ADelegateThatDeclinesTheCallbackGetsNothing) {
    delegate->declined = {VLGetVideosAPIDelegate::kFailed, VLGetVideosAPIDelegate::kFinished};
    auto api = startVideos();
    link().finish(okReply(R"({"items": [], "count": 0})"));
    // Four refusals use up the retries and reach the failure path, so both the finished and the
    // failed callback are shown to be withheld.
    for (int i = 0; i < 4; ++i) link().finish("{}");
    EXPECT_TRUE(delegate->calls.empty());
    EXPECT_TRUE(filters->cleared.empty());
}

TEST_F(BaseRequestTest, LogLinesCarryBuildFirmwareClassAndMethodInTheWebServiceContext) {
    // The revision source is shared state outside the fixture. It is put back right after the
    // request and before the assertions, so an ASSERT that ends the test early cannot leave it set
    // for later tests.
    VLSetLogFirmwareRevisionSource([] { return std::string("2.3-17"); });
    pf::CrashReporter::clearLog();
    auto api = startVideos();
    link().finish("{}");
    VLSetLogFirmwareRevisionSource(nullptr);

    const std::vector<std::string> lines = logs();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].rfind("[App ", 0), 0u) << lines[0];
    // The line carries the full address, including the default range of 60 entries from 0 and the
    // default order. The method named is the one that does the work, not the one the test called.
    EXPECT_NE(lines[0].find(", FW 2.3-17] - VLGetVideosAPI(getVideosAPIRequestInRange) - Video listing - request: "
                            "http://device/getVideo.psp?start=0&count=60&order=ASC&orderby=ALPHA"),
              std::string::npos)
        << lines[0];
    EXPECT_NE(lines[1].find("] - VLGetVideosAPI(requestFinished) - Video listing - retry 1"), std::string::npos);
    const std::vector<std::string> reported = pf::CrashReporter::recentLines();
    ASSERT_EQ(reported.size(), 2u);
    // The crash reporter's copy has the web-service context in front of the same text.
    EXPECT_NE(reported[1].find("$ WebS - [App "), std::string::npos) << reported[1];
}

// An address of spaces and tabs counts as missing, just like an empty or absent one. The object is
// created afresh for each case because the address checked is its initial one.
TEST_F(BaseRequestTest, InitialAddressFallsBackToTheReachabilityAddress) {
    const struct {
        const char* known;
        const char* expected;
    } cases[] = {{"10.0.0.5", "10.0.0.5"}, {"", "192.168.7.1"}, {" \t", "192.168.7.1"}, {nullptr, "192.168.7.1"}};
    for (const auto& c : cases) {
        connection->address = c.known ? std::optional<std::string>(c.known) : std::nullopt;
        EXPECT_EQ(VLGetVideosAPI::create()->ipAddress(), c.expected) << (c.known ? c.known : "none");
    }
}

// This is a plain test with no fixture, so no engine is installed. The three retries are used up
// and the failure is delivered before the start call returns, which is why nothing is waited for
// here.
TEST(VLBaseWebServiceAPIWithoutEngine, AFailureIsReportedInsteadOfAHang) {
    auto delegate = std::make_shared<RecordingDelegate>();
    auto api = VLGetVideosAPI::create();
    api->setDelegate(delegate);
    api->getVideosAPIRequest();
    EXPECT_EQ(delegate->only().selector, "getVideosAPIFailedWithError:");
    EXPECT_EQ(api->retryCount(), 3);
}

}  // namespace
