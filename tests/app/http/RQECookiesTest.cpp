/*
 * Checks which cookies a request sends and which are kept after it, in two places that outlive a
 * request: the shared cookie storage and the session list of RQEHTTPRequest. The fixture empties
 * both before and after each test, since a cookie left in either would change the next result.
 * setCookies has the server answer with chosen cookies, and cookieHeaderSent reads what was sent
 * from the reply, whose body repeats the Cookie header.
 */
#include <gtest/gtest.h>

#include "app/http/RQEHTTPRequest.h"
#include "tests/app/http/EngineTestSupport.h"
#include "tests/app/http/ProgressTestSupport.h"

namespace {

using namespace enginetest;
using namespace pftest;

pf::HTTPCookiePtr cookie(const std::string& name, const std::string& value, const std::string& domain = "127.0.0.1") {
    pf::HTTPCookie::Properties p;
    p.name = name;
    p.value = value;
    p.domain = domain;
    return std::make_shared<pf::HTTPCookie>(p);
}

// Escapes everything but letters and digits, so that "=", ";" and spaces stay inside one query
// value: "s=1" becomes "s%3D1". The characters are unsigned because isalnum is undefined for
// negative values, and the buffer holds "%", two digits and the closing zero.
std::string percent(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        char buffer[4];
        std::snprintf(buffer, sizeof buffer, "%%%02X", c);
        out += std::isalnum(c) ? std::string(1, static_cast<char>(c)) : std::string(buffer);
    }
    return out;
}

class RQECookies : public ::testing::Test {
protected:
    UploadSink sink_;
    pf::HTTPCookieStorage& storage_ = pf::HTTPCookieStorage::sharedHTTPCookieStorage();

    void SetUp() override {
        RQEHTTPRequest::setSessionCookies({});
        storage_.removeAllCookies();
    }
    void TearDown() override { SetUp(); }

    // Each header becomes one "c" parameter of a single request, so two headers arrive in the same
    // response.
    std::shared_ptr<RQEHTTPRequest> setCookies(const std::vector<std::string>& headers, bool persist = true) {
        std::string query;
        for (const auto& h : headers) query += (query.empty() ? "?c=" : "&c=") + percent(h);
        auto request = RQEHTTPRequest::requestWithURL(url(sink_.url("/set-cookie" + query)));
        request->setUseCookiePersistence(persist);
        runToEnd(request);
        return request;
    }
    std::string cookieHeaderSent(const std::shared_ptr<RQEHTTPRequest>& request) {
        runToEnd(request);
        auto body = request->responseData();
        // A missing body gives an empty string, so a failed request shows up as a mismatch in the
        // caller's comparison.
        return body ? std::string(body->begin(), body->end()) : std::string();
    }
    std::vector<std::string> sessionNames() {
        std::vector<std::string> out;
        for (const auto& c : RQEHTTPRequest::sessionCookies()) out.push_back(c->name() + "=" + c->value());
        return out;
    }
};

TEST_F(RQECookies, ResponseCookiesGoToTheStorageAndComeBackJoined) {
    auto first = setCookies({"s=1", "t=two words"});
    EXPECT_EQ(first->responseCookies().size(), 2u);
    auto request = RQEHTTPRequest::requestWithURL(url(sink_.url("/cookie")));
    // The value goes out as given, with no quoting or escaping, even though its semicolon looks
    // like the separator between cookies.
    request->setRequestCookies({cookie("hand", "a b; c")});
    // The plain join, the request's own cookies first.
    EXPECT_EQ(cookieHeaderSent(request), "hand=a b; c; s=1; t=two words");
}

TEST_F(RQECookies, TheSessionListKeepsTheLaterOfTwoSameCookiesAtTheEnd) {
    setCookies({"s=1"});
    setCookies({"t=1"});
    setCookies({"s=2"});
    // The second "s" drops the first and is appended, which puts it after "t". The storage also
    // holds one cookie for each name, hence two.
    EXPECT_EQ(sessionNames(), (std::vector<std::string>{"t=1", "s=2"}));
    EXPECT_EQ(storage_.cookies().size(), 2u);
}

TEST_F(RQECookies, WithoutPersistenceOnlyHandCookiesGoAndNothingIsKept) {
    // Placed in the storage directly, so its absence from the header below shows that the request
    // did not read the storage.
    storage_.setCookies({cookie("stored", "1")}, *url(sink_.url("/")));
    auto request = RQEHTTPRequest::requestWithURL(url(sink_.url("/cookie")));
    request->setUseCookiePersistence(false);
    request->setRequestCookies({cookie("hand", "1")});
    EXPECT_EQ(cookieHeaderSent(request), "hand=1");

    auto setter = setCookies({"s=1"}, false);
    EXPECT_EQ(setter->responseCookies().size(), 1u);  // parsed, not kept
    // The one cookie left is "stored" from above; "s" was not added.
    EXPECT_EQ(storage_.cookies().size(), 1u);
    EXPECT_TRUE(sessionNames().empty());
}

TEST_F(RQECookies, ClearingTheSessionRemovesOnlyItsOwnCookies) {
    // This cookie does not come from a response, so it is not in the session list and clearSession
    // leaves it alone.
    storage_.setCookies({cookie("other", "code")}, *url(sink_.url("/")));
    setCookies({"s=1", "t=1"});
    ASSERT_EQ(storage_.cookies().size(), 3u);
    RQEHTTPRequest::clearSession();
    auto left = storage_.cookies();
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]->name(), "other");
    EXPECT_TRUE(sessionNames().empty());
}

TEST_F(RQECookies, HandCookiesDoNotFollowARedirect) {
    MisbehavingServer server;
    setCookies({"s=1"});
    // The first server only redirects, so the body checked is the header of the second hop. It has
    // the stored "s" but not the cookie set by hand.
    auto request = RQEHTTPRequest::requestWithURL(url(server.url("/redirect-to/302?" + sink_.url("/cookie"))));
    request->setRequestCookies({cookie("hand", "1")});
    EXPECT_EQ(cookieHeaderSent(request), "s=1");
}

TEST_F(RQECookies, ALineBreakInACookieValueFailsTheRequest) {
    auto request = RQEHTTPRequest::requestWithURL(url(sink_.url("/cookie")));
    // Sent as it is, the line break would end the Cookie header and start another one, so the
    // request fails while it is being built.
    request->setRequestCookies({cookie("hand", "1\r\nX-Injected: yes")});
    auto delegate = runToEnd(request);
    EXPECT_EQ(delegate->count(kRQERequestFailedSelector), 1u);
    EXPECT_EQ(request->error()->code(), RQEErrorCodeBuildingRequest);
}

}  // namespace
