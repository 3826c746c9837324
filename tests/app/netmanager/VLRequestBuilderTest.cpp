#include "app/netmanager/VLRequestBuilder.h"

#include <gtest/gtest.h>

#include "app/http/RQEHTTPRequest.h"

namespace {

struct FakeServices : VLRequestBuilderServices {
    bool nas = false;
    std::string hostedHost = "agents.example.test";
    std::vector<std::string> asked;

    bool isConnectedToNASDevice() const override { return nas; }
    std::optional<Credentials> hostedServiceCredentialsForURL(const pf::URL& url) const override {
        const_cast<FakeServices*>(this)->asked.push_back(url.absoluteString());
        if (url.host() != hostedHost) return std::nullopt;
        return Credentials{"anna", "s3cret"};
    }
};

class VLRequestBuilderTest : public ::testing::Test {
protected:
    void SetUp() override { VLRequestBuilderServicesProvider::setCurrent(services); }
    void TearDown() override { VLRequestBuilderServicesProvider::setCurrent(nullptr); }
    std::shared_ptr<FakeServices> services = std::make_shared<FakeServices>();
};

TEST_F(VLRequestBuilderTest, AFormPostCarriesItsParametersInTheBody) {
    VLRequestBuilder builder(pf::URL::URLWithString("http://192.168.0.1/getFilteredItems.psp"));
    builder.setUserInfo(pf::Dictionary{{"page", 2}});
    builder.updateRequestWithPostBody({"offset=0", "count=60", "name=a%20b"});
    const auto request = builder.makeRQEHTTPRequest();

    EXPECT_EQ(request->requestMethod(), "POST");
    ASSERT_NE(request->postBody(), nullptr);
    EXPECT_EQ(std::string(request->postBody()->begin(), request->postBody()->end()), "offset=0&count=60&name=a%20b");
    ASSERT_TRUE(request->requestHeaders());
    EXPECT_EQ((*request->requestHeaders())["Content-Type"].stringValue(), "application/x-www-form-urlencoded");
    EXPECT_EQ((*request->requestHeaders())["Content-Length"].stringValue(), "28");
    EXPECT_EQ(request->userInfo()["page"].integerValue(), 2);
    EXPECT_FALSE(request->shouldAttemptPersistentConnection());

    // The request has its own copy of the body.
    builder.updateRequestWithPostBody({"other=1"});
    EXPECT_EQ(request->postBody()->size(), 28u);
}

TEST_F(VLRequestBuilderTest, ANASGetsTheLongerTimeOut) {
    VLRequestBuilder builder(pf::URL::URLWithString("http://10.0.0.2/getVideo.psp?start=0"));
    EXPECT_EQ(builder.makeRQEHTTPRequest()->timeOutSeconds(), RQEHTTPRequest::defaultTimeOutSeconds());
    services->nas = true;
    const auto request = builder.makeRQEHTTPRequest();
    EXPECT_EQ(request->timeOutSeconds(), VLRequestBuilder::kNASTimeOutSeconds);
    EXPECT_EQ(request->requestMethod(), "GET");
    EXPECT_EQ(request->postBody(), nullptr);
}

TEST_F(VLRequestBuilderTest, HostedCredentialsGoOnlyToTheServicesOwnHTTPSURLs) {
    const struct {
        const char* url;
        bool credentials;
    } cases[] = {
        {"https://agents.example.test/agent7/getVideo.psp", true},
        {"HTTPS://agents.example.test/agent7/getVideo.psp", true},
        {"http://agents.example.test/agent7/getVideo.psp", false},
        {"https://elsewhere.example.test/getVideo.psp", false},
    };
    for (const auto& c : cases) {
        const auto request = VLRequestBuilder(pf::URL::URLWithString(c.url)).makeRQEHTTPRequest();
        EXPECT_EQ(request->username().has_value(), c.credentials) << c.url;
        EXPECT_EQ(request->password().has_value(), c.credentials) << c.url;
        if (c.credentials) {
            EXPECT_EQ(request->username(), "anna");
            EXPECT_EQ(request->password(), "s3cret");
        }
    }
    // A plain-HTTP URL is never offered to the service.
    for (const std::string& asked : services->asked) EXPECT_EQ(asked.rfind("http:", 0), std::string::npos) << asked;
}

TEST_F(VLRequestBuilderTest, FormBodiesJoinWithAmpersandsAndCountBytes) {
    const struct {
        std::vector<std::string> parameters;
        std::string body;
        const char* length;
    } cases[] = {
        {{}, "", "0"},
        {{"a=1"}, "a=1", "3"},
        {{"a=1", "b=2", "c=3"}, "a=1&b=2&c=3", "11"},
        {{"name=\xc3\xa9"}, "name=\xc3\xa9", "7"},  // five ASCII characters and one two-byte character
    };
    for (const auto& c : cases) {
        VLRequestBuilder builder(pf::URL::URLWithString("http://10.0.0.2/x.psp"));
        builder.updateRequestWithPostBody(c.parameters);
        const auto request = builder.makeRQEHTTPRequest();
        ASSERT_NE(request->postBody(), nullptr);
        EXPECT_EQ(std::string(request->postBody()->begin(), request->postBody()->end()), c.body);
        EXPECT_EQ((*request->requestHeaders())["Content-Length"].stringValue(), c.length) << c.body;
    }
    VLRequestBuilder twice(pf::URL::URLWithString("http://10.0.0.2/x.psp"));
    twice.addRequestHeader("X-Mode", "first");
    twice.addRequestHeader("X-Mode", "second");
    twice.addRequestHeader("x-mode", "other case");
    const auto request = twice.makeRQEHTTPRequest();
    EXPECT_EQ((*request->requestHeaders())["X-Mode"].stringValue(), "second");
    EXPECT_EQ(request->requestMethod(), "GET");
}

TEST(VLRequestBuilderWithoutServices, BuildsAPlainRequest) {
    const auto request =
        VLRequestBuilder(pf::URL::URLWithString("https://agents.example.test/x.psp")).makeRQEHTTPRequest();
    EXPECT_FALSE(request->username());
    EXPECT_FALSE(request->shouldAttemptPersistentConnection());
    EXPECT_EQ(VLRequestBuilder(nullptr).makeRQEHTTPRequest()->url(), nullptr);
}

}  // namespace
