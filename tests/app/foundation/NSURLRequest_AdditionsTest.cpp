#include "app/foundation/NSURLRequest_Additions.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Fields = std::vector<std::pair<std::string, std::string>>;

pf::HTTPMessagePtr playerRequest(const char* version = pf::kHTTPVersion1_1) {
    auto m = pf::HTTPMessage::createRequest("GET", "http://127.0.0.1:52100/media/clip.mp4", version);
    m->setHeaderFieldValue("Host", "127.0.0.1:52100");
    m->setHeaderFieldValue("Range", "bytes=100-");
    m->setHeaderFieldValue("User-Agent", "Player/1.0");
    return m;
}

pf::URLPtr url(const char* text) {
    auto u = pf::URL::URLWithString(text);
    EXPECT_TRUE(u) << text;
    return u;
}

TEST(RequestCopy, ForwardsToTheNewURLWithItsAuthorityAsHost) {
    auto source = playerRequest(pf::kHTTPVersion1_0);
    auto copy = createRequestByChangingURLTo(*url("http://192.168.0.5:8080/media/clip.mp4?x=1"), *source);
    ASSERT_TRUE(copy);
    EXPECT_TRUE(copy->isRequest());
    EXPECT_EQ(copy->requestMethod(), "GET");
    EXPECT_EQ(copy->requestURL(), "http://192.168.0.5:8080/media/clip.mp4?x=1");
    EXPECT_EQ(copy->version(), pf::kHTTPVersion1_1);
    // Every other field as it was, in its place.
    EXPECT_EQ(copy->headerFields(),
              (Fields{{"Host", "192.168.0.5:8080"}, {"Range", "bytes=100-"}, {"User-Agent", "Player/1.0"}}));
    EXPECT_FALSE(copy->body()) << "no body given, none made";
    EXPECT_EQ(source->headerFieldValue("Host"), "127.0.0.1:52100") << "the given message is left alone";
}

TEST(RequestCopy, HostIsTheAuthorityWithoutUserInfo) {
    const struct {
        const char* url;
        const char* host;
    } cases[] = {
        {"http://nas.local/a", "nas.local"},
        {"http://user:secret@nas.local:81/a", "nas.local:81"},
        {"http://[fe80::1]:8080/a", "[fe80::1]:8080"},
        {"http://nas.local:/a", "nas.local"},
    };
    for (const auto& c : cases) {
        auto copy = createRequestByChangingURLTo(*url(c.url), *playerRequest());
        ASSERT_TRUE(copy) << c.url;
        EXPECT_EQ(copy->headerFieldValue("Host"), c.host) << c.url;
    }
}

TEST(RequestCopy, AMessageWithoutHostGetsOne) {
    auto source = pf::HTTPMessage::createRequest("POST", "http://127.0.0.1:1/upload", pf::kHTTPVersion1_1);
    source->setHeaderFieldValue("Content-Length", "3");
    source->setBody(pf::Data{'a', 'b', 'c'});
    auto copy = createRequestByChangingURLTo(*url("http://10.0.1.2/upload"), *source);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->requestMethod(), "POST");
    EXPECT_EQ(copy->headerFields(), (Fields{{"Content-Length", "3"}, {"Host", "10.0.1.2"}}));
    EXPECT_EQ(copy->body(), (pf::Data{'a', 'b', 'c'}));
}

TEST(RequestCopy, NothingToForwardTo) {
    EXPECT_EQ(createRequestByChangingURLTo(*url("file:///tmp/clip.mp4"), *playerRequest()), nullptr);
    EXPECT_EQ(createRequestByChangingURLTo(*url("clip.mp4"), *playerRequest()), nullptr);
    auto response = pf::HTTPMessage::createResponse(200, "HTTP/1.1 200 OK", pf::kHTTPVersion1_1, {});
    EXPECT_EQ(createRequestByChangingURLTo(*url("http://10.0.1.2/"), *response), nullptr);
}

TEST(URLRequestFromMessage, CopiesURLMethodFieldsAndBody) {
    auto source = playerRequest();
    source->setBody(pf::Data{1, 2});
    auto request = urlRequestFromCFHTTPMessage(*source);
    ASSERT_TRUE(request);
    ASSERT_TRUE(request->URL());
    EXPECT_EQ(request->URL()->absoluteString(), "http://127.0.0.1:52100/media/clip.mp4");
    EXPECT_EQ(request->HTTPMethod(), "GET");
    EXPECT_EQ(request->allHTTPHeaderFields(), source->headerFields());
    EXPECT_EQ(request->HTTPBody(), (pf::Data{1, 2}));

    auto head = pf::HTTPMessage::createRequest("HEAD", "http://10.0.1.2/a", pf::kHTTPVersion1_1);
    auto headRequest = urlRequestFromCFHTTPMessage(*head);
    ASSERT_TRUE(headRequest);
    EXPECT_EQ(headRequest->HTTPMethod(), "HEAD");
    EXPECT_TRUE(headRequest->HTTPBody().empty());
}

TEST(URLRequestFromMessage, NoneForAResponseOrAURLThatDoesNotParse) {
    auto response = pf::HTTPMessage::createResponse(200, "HTTP/1.1 200 OK", pf::kHTTPVersion1_1, {});
    EXPECT_EQ(urlRequestFromCFHTTPMessage(*response), nullptr);
    auto badPort = pf::HTTPMessage::createRequest("GET", "http://10.0.1.2:99999/a", pf::kHTTPVersion1_1);
    ASSERT_TRUE(badPort);
    EXPECT_EQ(urlRequestFromCFHTTPMessage(*badPort), nullptr);
}

}  // namespace
