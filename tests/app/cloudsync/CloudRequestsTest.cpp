// The cloud request classes against the simulated device: what each sends
// (endpoint, parameters in order, tag, time-out), how each reads "stat" and
// the device's codes, the retries, and what never reaches a log line or a
// foreign host.

#include <gtest/gtest.h>

#include <functional>

#include "app/cloudsync/VLCloudAuthAPI.h"
#include "app/cloudsync/VLCloudDisableAPI.h"
#include "app/cloudsync/VLCloudGetRootFoldersAPI.h"
#include "app/cloudsync/VLCloudGetSyncFoldersAPI.h"
#include "app/cloudsync/VLCloudSetSyncFoldersAPI.h"
#include "app/cloudsync/VLCloudStatusAPI.h"
#include "app/cloudsync/VLCloudSyncStartStopAPI.h"
#include "app/cloudsync/VLCloudSyncStatusAPI.h"
#include "app/cloudsync/support/CloudTestSupport.h"
#include "app/connection/VLCloudServiceFolderItem.h"
#include "app/foundation/NSError_Additions.h"
#include "app/foundation/VLLanguageSettings.h"
#include "platform/foundation/URL.h"

namespace {

using cloudtest::CloudCallback;
using cloudtest::CloudTest;
using cloudtest::RecordingCloudDelegate;

class CloudRequestsTest : public CloudTest {
protected:
    void SetUp() override {
        CloudTest::SetUp();
        useGenericCloudAPI();
    }
    void TearDown() override {
        alive.clear();
        if (currentVLLanguage() > 0) setVLLanguage(0);
        CloudTest::TearDown();
    }
    template <class T>
    std::shared_ptr<T> made() {
        auto api = T::create();
        api->setDelegate(delegate);
        alive.push_back(api);
        return api;
    }
    /// The one callback, once it came.
    CloudCallback answer() {
        EXPECT_TRUE(until([&] { return !delegate->calls.empty(); }));
        return delegate->calls.empty() ? CloudCallback{} : delegate->calls.front();
    }
    static long errorCode(const CloudCallback& c) {
        auto error = c.result[kVLErrorKey].objectAs<pf::Error>();
        return error ? error->code() : 0;
    }

    std::shared_ptr<RecordingCloudDelegate> delegate = std::make_shared<RecordingCloudDelegate>();
    std::vector<std::shared_ptr<VLBaseWebServiceAPI>> alive;
};

struct RequestCase {
    const char* name;
    std::function<void(CloudRequestsTest&)> start;
    const char* endpoint;
    std::vector<std::string> params;
    std::optional<long> tag;
    std::optional<double> timeOut;
    const char* selector;
};

class CloudRequestCaseTest : public CloudRequestsTest, public ::testing::WithParamInterface<RequestCase> {
public:
    template <class T>
    std::shared_ptr<T> make() {
        return made<T>();
    }
};

TEST_P(CloudRequestCaseTest, SendsItsCallWithItsTagAndTimeOut) {
    const RequestCase& c = GetParam();
    linkOnDevice(0);
    linkOnDevice(1);
    c.start(*this);
    const CloudCallback got = answer();
    EXPECT_EQ(got.selector, c.selector);
    EXPECT_TRUE(got.result[kVLSuccessKey].boolValue()) << c.name;
    const auto sent = requestsOf(c.endpoint);
    ASSERT_EQ(sent.size(), 1u) << c.name;
    EXPECT_EQ(sent[0].rawParams(), c.params) << c.name;
    const auto started = startedFor(c.endpoint);
    ASSERT_EQ(started.size(), 1u);
    ASSERT_TRUE(started[0].request);
    EXPECT_EQ(started[0].request->tag(), c.tag.value_or(0)) << c.name;
    EXPECT_DOUBLE_EQ(started[0].request->timeOutSeconds(), c.timeOut.value_or(RQEHTTPRequest::defaultTimeOutSeconds()))
        << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    EveryMember, CloudRequestCaseTest,
    ::testing::Values(
        RequestCase{"status",
                    [](CloudRequestsTest& t) {
                        static_cast<CloudRequestCaseTest&>(t).make<VLCloudStatusAPI>()->getCloudStatus();
                    },
                    "getCloudsStatus.psp",
                    {},
                    1026,
                    std::nullopt,
                    "getCloudStatusFinished:"},
        RequestCase{"auth url",
                    [](CloudRequestsTest& t) {
                        static_cast<CloudRequestCaseTest&>(t).make<VLCloudAuthAPI>()->getCloudAuthUrlForCloudType(0);
                    },
                    "getCloudAuthUrl.psp",
                    {"serviceID=0"},
                    1027,
                    30,
                    "cloudAuthFinished:"},
        RequestCase{"disable",
                    [](CloudRequestsTest& t) {
                        static_cast<CloudRequestCaseTest&>(t).make<VLCloudDisableAPI>()->disableCloudType(1, true);
                    },
                    "disableCloud.psp",
                    {"serviceID=1", "deleteFiles=1"},
                    1028,
                    std::nullopt,
                    "disableCloudFinished:"},
        RequestCase{
            "folders",
            [](CloudRequestsTest& t) {
                static_cast<CloudRequestCaseTest&>(t).make<VLCloudGetSyncFoldersAPI>()->getCloudFoldersForParentFolder(
                    std::string("/"), 1);
            },
            "getCloudFolders.psp",
            {"serviceID=1"},
            1029,
            30,
            "getCloudFoldersFinished:"},
        RequestCase{
            "sync folders",
            [](CloudRequestsTest& t) {
                static_cast<CloudRequestCaseTest&>(t).make<VLCloudGetSyncFoldersAPI>()->getCloudSyncFoldersForCloudType(
                    1);
            },
            "getDropboxSyncFolders.psp",
            {},
            1028,
            30,
            "getCloudSyncFoldersFinished:"},
        RequestCase{"start",
                    [](CloudRequestsTest& t) {
                        static_cast<CloudRequestCaseTest&>(t).make<VLCloudSyncStartStopAPI>()->startSyncForCloudType(1);
                    },
                    "dropboxStartSync.psp",
                    {},
                    1032,
                    std::nullopt,
                    "startCloudSyncFinished:"},
        RequestCase{"stop",
                    [](CloudRequestsTest& t) {
                        static_cast<CloudRequestCaseTest&>(t).make<VLCloudSyncStartStopAPI>()->stopSyncForCloudType(0);
                    },
                    "cloudStopSync.psp",
                    {"serviceID=0"},
                    1033,
                    std::nullopt,
                    "stopCloudSyncFinished:"},
        RequestCase{"sync status",
                    [](CloudRequestsTest& t) {
                        static_cast<CloudRequestCaseTest&>(t).make<VLCloudSyncStatusAPI>()->getSyncStatus();
                    },
                    "getCloudsSyncStatus.psp",
                    {},
                    std::nullopt,
                    std::nullopt,
                    "getCloudSyncStatusFinished:"},
        RequestCase{"root folders",
                    [](CloudRequestsTest& t) {
                        static_cast<CloudRequestCaseTest&>(t).make<VLCloudGetRootFoldersAPI>()->getCloudRootFolders();
                    },
                    "getCloudServicesRootFolder.psp",
                    {},
                    std::nullopt,
                    std::nullopt,
                    "getCloudRootFoldersFinished:"}),
    [](const ::testing::TestParamInfo<RequestCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

TEST_F(CloudRequestsTest, AnUpperCaseOKIsRetriedThreeTimesThenTheDefaultError) {
    device.replyWithStat("getCloudsStatus.psp", std::string("OK"), -1);
    made<VLCloudStatusAPI>()->getCloudStatus();
    const CloudCallback got = answer();
    EXPECT_EQ(requestsOf("getCloudsStatus.psp").size(), 4u);
    EXPECT_FALSE(got.result[kVLSuccessKey].boolValue());
    EXPECT_EQ(errorCode(got), VLErrorCodeDefaultCloudAPI);
    // The status result carries no type.
    EXPECT_FALSE(got.result.find(kVLCloudResultCloudTypeKey));
}

TEST_F(CloudRequestsTest, TheFolderListingTakesOKInAnyCase) {
    linkOnDevice(0);
    device.replyWithStat("getCloudFolders.psp", std::string("OK"));
    made<VLCloudGetSyncFoldersAPI>()->getCloudFoldersForCloudType(0);
    const CloudCallback got = answer();
    EXPECT_TRUE(got.result[kVLSuccessKey].boolValue());
    EXPECT_EQ(requestsOf("getCloudFolders.psp").size(), 1u);
    ASSERT_TRUE(got.result[kVLCloudResultFoldersKey].array());
    EXPECT_EQ(got.result[kVLCloudResultFoldersKey].array()->size(), 3u);
}

TEST_F(CloudRequestsTest, ARefusalIsRetriedAndThenReportedAsTheDevicesError) {
    device.refuse("disableCloud.psp", 77, std::string("Busy"), -1);
    made<VLCloudDisableAPI>()->disableCloudType(0, false);
    const CloudCallback got = answer();
    EXPECT_EQ(requestsOf("disableCloud.psp").size(), 4u);
    EXPECT_EQ(errorCode(got), 77);
    EXPECT_EQ(got.result[kVLCloudResultCloudTypeKey].integerValue(), 0);
}

TEST_F(CloudRequestsTest, SyncFolderCodesSayAllOrNothingOrFail) {
    linkOnDevice(0);
    cloudFamily(pf::Dictionary{{"accounts", pf::Dictionary{{"0", pf::Dictionary{{"sync", pf::Array{"/"}}}}}}});
    made<VLCloudGetSyncFoldersAPI>()->getCloudSyncFoldersForCloudType(0);
    CloudCallback got = answer();
    EXPECT_TRUE(got.result[kVLSuccessKey].boolValue());
    EXPECT_TRUE(got.result[kVLCloudResultAllFoldersUnderSyncKey].boolValue());
    EXPECT_EQ(got.result[kVLCloudResultFoldersKey].array()->size(), 0u);

    delegate->calls.clear();
    cloudFamily(pf::Dictionary{{"accounts", pf::Dictionary{{"0", pf::Dictionary{{"sync", pf::Array()}}}}}});
    made<VLCloudGetSyncFoldersAPI>()->getCloudSyncFoldersForCloudType(0);
    got = answer();
    EXPECT_TRUE(got.result[kVLSuccessKey].boolValue());
    EXPECT_FALSE(got.result[kVLCloudResultAllFoldersUnderSyncKey].boolValue());

    delegate->calls.clear();
    device.clearRequests();
    device.script(pf::Dictionary{{"endpoint", "getDropboxSyncFolders.psp"},
                                 {"times", -1},
                                 {"action", "raw"},
                                 {"body", R"({"code": 607, "message": "Other"})"},
                                 {"contentType", "application/json"}});
    made<VLCloudGetSyncFoldersAPI>()->getCloudSyncFoldersForCloudType(0);
    got = answer();
    EXPECT_FALSE(got.result[kVLSuccessKey].boolValue());
    EXPECT_EQ(requestsOf("getDropboxSyncFolders.psp").size(), 4u);
}

TEST_F(CloudRequestsTest, TheListedSyncFoldersAreChosenAndSelected) {
    linkOnDevice(1);
    cloudFamily(pf::Dictionary{{"accounts", pf::Dictionary{{"1", pf::Dictionary{{"sync", pf::Array{"/Work"}}}}}}});
    linkOnDevice(0, false);
    made<VLCloudGetSyncFoldersAPI>()->getCloudSyncFoldersForCloudType(1);
    const CloudCallback got = answer();
    ASSERT_TRUE(got.result[kVLCloudResultFoldersKey].array());
    ASSERT_EQ(got.result[kVLCloudResultFoldersKey].array()->size(), 1u);
    auto folder = (*got.result[kVLCloudResultFoldersKey].array())[0].objectAs<VLGoogleDriveFolderItem>();
    ASSERT_TRUE(folder);
    EXPECT_TRUE(folder->sync && folder->selected);
    EXPECT_EQ(folder->cloudFolderURL(), std::optional<std::string>("/Work"));
}

TEST_F(CloudRequestsTest, StoppingANotRunningSyncIsAnswered610AndThatIsSuccess) {
    linkOnDevice(0);
    made<VLCloudSyncStartStopAPI>()->stopSyncForCloudType(0);
    const CloudCallback got = answer();
    EXPECT_TRUE(got.result[kVLSuccessKey].boolValue());
    EXPECT_EQ(requestsOf("cloudStopSync.psp").size(), 1u);
}

TEST_F(CloudRequestsTest, TheDropboxPageGetsTheLanguagesLocaleAndGoogleDriveNone) {
    const std::vector<std::pair<long, std::string>> table{
        {0, "en"}, {1, "fr"}, {2, "es"}, {3, "de"},     {4, "pt_BR"},  {5, "it"}, {6, "ja"},
        {7, "ko"}, {8, "en"}, {9, "ru"}, {10, "zh_CN"}, {11, "zh_TW"}, {12, "en"}};
    for (const auto& [index, locale] : table) EXPECT_EQ(VLCloudAuthAPI::dropboxLocaleForLanguage(index), locale);

    setVLLanguage(3);
    made<VLCloudAuthAPI>()->getCloudAuthUrlForCloudType(0);
    const CloudCallback got = answer();
    ASSERT_TRUE(got.result[kVLCloudResultAuthURLKey].string());
    const std::string url = *got.result[kVLCloudResultAuthURLKey].string();
    EXPECT_NE(url.find("&locale=de"), std::string::npos) << url;
    EXPECT_EQ(url.rfind("http://" + device.address() + "/__cloud/authorize?", 0), 0u) << url;

    delegate->calls.clear();
    device.script(pf::Dictionary{{"endpoint", "getCloudAuthUrl.psp"},
                                 {"action", "reply"},
                                 {"stat", "ok"},
                                 {"data", pf::Dictionary{{"auth_url", "https://accounts.example/o?x=1"}}}});
    made<VLCloudAuthAPI>()->getCloudAuthUrlForCloudType(1);
    const CloudCallback google = answer();
    EXPECT_EQ(google.result[kVLCloudResultAuthURLKey].stringValue(), "https://accounts.example/o?x=1");
    EXPECT_EQ(google.result[kVLCloudResultCloudTypeKey].integerValue(), 1);
}

TEST_F(CloudRequestsTest, DropboxCookiesAreDroppedBeforeItsPageAndOthersKept) {
    pf::HTTPCookieStorage& jar = pf::HTTPCookieStorage::sharedHTTPCookieStorage();
    auto cookie = [](const std::string& site) {
        const pf::URLPtr url = pf::URL::URLWithString("https://" + site + "/");
        return std::vector<pf::HTTPCookiePtr>{pf::HTTPCookie::cookieWithSetCookieString("s=1; Path=/", *url)};
    };
    jar.setCookies(cookie("www.dropbox.com"), *pf::URL::URLWithString("https://www.dropbox.com/"));
    jar.setCookies(cookie("www.example.org"), *pf::URL::URLWithString("https://www.example.org/"));
    ASSERT_EQ(jar.cookies().size(), 2u);
    made<VLCloudAuthAPI>()->getCloudAuthUrlForCloudType(0);
    answer();
    std::vector<std::string> domains;
    for (const auto& c : jar.cookies()) domains.push_back(c->domain());
    EXPECT_EQ(domains, std::vector<std::string>{"www.example.org"});
    jar.removeAllCookies();
}

TEST_F(CloudRequestsTest, OlderDevicesAnswerForOneDropboxAccount) {
    useDropboxOnlyAPI();
    made<VLCloudStatusAPI>()->getCloudStatus();
    CloudCallback got = answer();
    EXPECT_EQ(requestsOf("getDropboxStatus.psp").size(), 1u);
    ASSERT_TRUE(got.result[kVLCloudResultServicesKey].array());
    const pf::Array services = *got.result[kVLCloudResultServicesKey].array();
    ASSERT_EQ(services.size(), 1u);
    EXPECT_EQ(services[0]["serviceID"].integerValue(), 2);
    EXPECT_FALSE(services[0]["isLinked"].boolValue());
    EXPECT_TRUE(services[0]["isLinked"].isBool() || services[0]["isLinked"].isNumber());

    // The older root folder says nothing of its service: it is the older Dropbox's.
    delegate->calls.clear();
    made<VLCloudGetRootFoldersAPI>()->getCloudRootFolders();
    got = answer();
    const pf::Array* items = got.result[kVLCloudResultItemsKey].array();
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 1u);
    EXPECT_EQ((*items)[0]["serviceID"].integerValue(), 2);
    EXPECT_EQ((*items)[0]["name"].stringValue(), "Dropbox");
}

TEST_F(CloudRequestsTest, ANewerDevicesRootFoldersPassAsTheyAre) {
    device.familyControl("apiversions", pf::Dictionary{{"revision", "cloud"}});
    made<VLCloudGetRootFoldersAPI>()->getCloudRootFolders();
    const CloudCallback got = answer();
    const pf::Array* items = got.result[kVLCloudResultItemsKey].array();
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 2u);
    EXPECT_EQ((*items)[0]["serviceID"].integerValue(), 0);
    EXPECT_EQ((*items)[1]["serviceID"].integerValue(), 1);
}

TEST_F(CloudRequestsTest, OnlyTheOlderFolderListingSendsTheParentEncoded) {
    linkOnDevice(0);
    made<VLCloudGetSyncFoldersAPI>()->getCloudFoldersForParentFolder(std::string("/A B&C"), 0);
    answer();
    EXPECT_EQ(requestsOf("getCloudFolders.psp")[0].rawParams(), std::vector<std::string>{"serviceID=0"});

    useDropboxOnlyAPI();
    delegate->calls.clear();
    made<VLCloudGetSyncFoldersAPI>()->getCloudFoldersForParentFolder(std::string("/A B&C"), 2);
    answer();
    const auto sent = requestsOf("getDropboxFolders.psp");
    ASSERT_EQ(sent.size(), 4u);  // the device has no such folder: refused, and retried
    EXPECT_EQ(sent[0].rawParams(), std::vector<std::string>{"parent=%2FA%20B%26C"});
}

TEST_F(CloudRequestsTest, TheSyncListGoesAsAnEncodedJSONForm) {
    linkOnDevice(0);
    made<VLCloudSetSyncFoldersAPI>()->setCloudSyncFolders({"/Music", "/Camera Uploads"}, 0);
    const CloudCallback got = answer();
    EXPECT_TRUE(got.result[kVLSuccessKey].boolValue());
    const auto sent = requestsOf("setCloudSyncFolder.psp");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].query, "");
    EXPECT_EQ(sent[0].header("Content-Type"), std::optional<std::string>("application/x-www-form-urlencoded"));
    // {"data":{"count":2,"serviceID":0,"folders":["\/Music","\/Camera Uploads"]}}, slashes escaped as the
    // app's JSON writer does.
    EXPECT_EQ(
        sent[0].body,
        "folders=%7B%22data%22%3A%7B%22count%22%3A2%2C%22serviceID%22%3A0%2C%22folders%22%3A%5B%22%5C%2FMusic%22%2C"
        "%22%5C%2FCamera%20Uploads%22%5D%7D%7D&serviceID=0");
    EXPECT_EQ(sent[0].header("Content-Length"), std::optional<std::string>(std::to_string(sent[0].body.size())));
    EXPECT_EQ(startedFor("setCloudSyncFolder.psp")[0].request->tag(), 1030);

    // The older device: no service anywhere.
    useDropboxOnlyAPI();
    delegate->calls.clear();
    made<VLCloudSetSyncFoldersAPI>()->setCloudSyncFolders({""}, 2);
    answer();
    const auto older = requestsOf("setDropboxSyncFolder.psp");
    ASSERT_EQ(older.size(), 1u);
    EXPECT_EQ(older[0].body, "folders=%7B%22data%22%3A%7B%22count%22%3A1%2C%22folders%22%3A%5B%22%22%5D%7D%7D");
}

TEST_F(CloudRequestsTest, TokensReachTheDeviceIntactAndNoLogLineHoldsThem) {
    dstest::CapturedLog log;
    const std::string access = "ya29.a&b+c#d/e=f";
    const std::string refresh = "1//r&e+f#r?sh";
    const std::string expiry = "2030-01-02T03:04:05Z";
    made<VLCloudAuthAPI>()->setAuthorizedCloudService(access, refresh, expiry);
    const CloudCallback got = answer();
    EXPECT_EQ(got.selector, "cloudAuthorizeFinished:");
    EXPECT_TRUE(got.result[kVLSuccessKey].boolValue());
    EXPECT_TRUE(pf::UserDefaults::standardUserDefaults()->boolForKey(kVLSetGoogleTokenKey));
    const auto sent = requestsOf("authorizeCloudService.psp");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].paramNames(),
              (std::vector<std::string>{"serviceID", "token", "refresh_token", "token_expiry", "pnx_auth"}));
    EXPECT_EQ(sent[0].param("serviceID")->value, "1");
    EXPECT_EQ(sent[0].param("token")->value, access);
    EXPECT_EQ(sent[0].param("refresh_token")->value, refresh);
    EXPECT_EQ(sent[0].param("token_expiry")->value, expiry);
    EXPECT_EQ(sent[0].param("pnx_auth")->value, "1");

    // Refused four times: the failure path logs too.
    delegate->calls.clear();
    device.refuse("authorizeCloudService.psp", 500, std::string("No"), -1);
    made<VLCloudAuthAPI>()->setAuthorizedCloudService(access, refresh, expiry);
    const CloudCallback refused = answer();
    EXPECT_FALSE(refused.result[kVLSuccessKey].boolValue());
    EXPECT_EQ(requestsOf("authorizeCloudService.psp").size(), 5u);
    ASSERT_FALSE(log.lines().empty());
    for (const std::string& line : log.lines()) {
        for (const std::string& secret : {std::string("ya29"), std::string("1//r"), std::string("a%26b"),
                                          std::string("authorizeCloudService.psp?")})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
}

TEST_F(CloudRequestsTest, OnlyAnAnswerPageOfTheDevicesOriginIsRequested) {
    linkOnDevice(0, false);
    const std::string own = "http://" + device.address() + "/cloudServiceAuthorized.psp?serviceID=0&code=abc";
    made<VLCloudAuthAPI>()->getCloudAuthorizedWithURL(own, 0);
    const CloudCallback got = answer();
    EXPECT_TRUE(got.result[kVLSuccessKey].boolValue());
    const auto sent = requestsOf("cloudServiceAuthorized.psp");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].target, "/cloudServiceAuthorized.psp?serviceID=0&code=abc");
    EXPECT_FALSE(startedFor("cloudServiceAuthorized.psp")[0].request->tag());

    for (const std::string& foreign :
         {std::string("http://evil.example/cloudServiceAuthorized.psp?serviceID=0&code=abc"),
          "https://" + device.address() + "/cloudServiceAuthorized.psp?code=abc",
          "http://" + device.address() + "x/cloudServiceAuthorized.psp", std::string("not a url")}) {
        delegate->calls.clear();
        links->clear();
        made<VLCloudAuthAPI>()->getCloudAuthorizedWithURL(foreign, 0);
        const CloudCallback refused = answer();
        EXPECT_FALSE(refused.result[kVLSuccessKey].boolValue()) << foreign;
        EXPECT_EQ(errorCode(refused), VLErrorCodeDefaultCloudAPI) << foreign;
        EXPECT_TRUE(links->started().empty()) << foreign;
    }
    EXPECT_EQ(requestsOf("cloudServiceAuthorized.psp").size(), 1u);
}

TEST_F(CloudRequestsTest, ACancelledRequestCallsNothingBack) {
    device.holdUnanswered("getCloudsStatus.psp");
    auto api = made<VLCloudStatusAPI>();
    api->getCloudStatus();
    ASSERT_FALSE(device.waitForRequests(1).empty());
    api->cancel();
    pf::test::runUntilIdle();
    EXPECT_TRUE(delegate->calls.empty());
}

TEST_F(CloudRequestsTest, TheOlderSyncStatusBecomesOneDropboxEntry) {
    useDropboxOnlyAPI();
    made<VLCloudSyncStatusAPI>()->getSyncStatus();
    const CloudCallback got = answer();
    EXPECT_EQ(requestsOf("getCloudSyncStatus.psp").size(), 1u);
    const pf::Array* items = got.result[kVLCloudResultItemsKey].array();
    ASSERT_TRUE(items);
    ASSERT_EQ(items->size(), 1u);
    EXPECT_EQ((*items)[0]["serviceID"].integerValue(), 2);
    EXPECT_EQ(got.result[kVLCloudResultCloudTypeKey].integerValue(), 0);
}

}  // namespace
