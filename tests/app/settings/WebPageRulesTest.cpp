// The web page screen's navigation rules as a pure function of the request
// address and the device's addresses.

#include <gtest/gtest.h>

#include "app/settings/VLWebPageRules.h"

namespace {

// Each case starts from these same addresses and differs only in the requested one. The device's
// base address carries no port, there are two manuals on different hosts, and the agent's address
// is left unset, so a test about the agent has to fill it in itself.
VLWebPageRuleInputs webRulesInputs(const std::string& url) {
    VLWebPageRuleInputs in;
    in.url = url;
    in.deviceBaseURL = "http://192.168.1.1";
    in.productSiteURL = "http://www.maker.example/";
    in.manualURLs = {"http://manual.maker.example/app/", "http://manual.second.example/home/"};
    in.gettingStartedRedirectURL = "http://start.maker.example/go";
    return in;
}

// One row of the table below. The trailing members have defaults, so a row stops at the last value
// that differs from a plain pass or refusal. Rows are filled by position: a new member belongs at
// the end, or the values of existing rows shift into the wrong members.
struct WebRule {
    const char* name;
    const char* url;
    bool allowed;
    bool browser = false;
    bool pops = false;
    bool handsOff = false;
    long cloudType = -1;
    const char* handOffURL = "";
    bool posts = false;
};

TEST(WebPageRulesTest, EachAddressIsAllowedSentOnOrRefusedByItsParsedParts) {
    // Neighbouring rows pin the borders of a rule. Port 80 equals no port on http, but 8080 does
    // not. The path /app/ matches /app/page.html and not /apple. A refusal word counts inside a
    // longer word of the query, as in my_error_page, but not in the path, and the first row passes
    // over https even with error=1. Of several serviceID pairs the first well-formed one decides:
    // 3 then 1 gives 3, while 1=2 is skipped and the following 0 is taken.
    const WebRule cases[] = {
        {"https passes untouched", "https://accounts.provider.example/login?error=1", true},
        {"a local page passes", "file:///app/en/Topic.html", true},
        {"another site's http goes to the browser", "http://news.example/", false, true},
        {"a manual page stays", "http://manual.maker.example/app/page.html", true},
        {"the second manual too", "http://MANUAL.second.example/home/x", true},
        {"a manual's sibling path is not the manual", "http://manual.maker.example/apple", false, true},
        {"a device page stays", "http://192.168.1.1/index.psp", true},
        {"the device's host in upper case", "http://192.168.1.1:80/status", true},
        {"a longer address is not the device", "http://192.168.1.10/index.psp", false, true},
        {"a host that begins like it is not the device", "http://192.168.1.1.evil.example/", false, true},
        {"another port is not the device", "http://192.168.1.1:8080/", false, true},
        {"the product site stays", "http://www.maker.example/support", true},
        {"a refusal in the query pops back", "http://192.168.1.1/cloud.psp?result=ACCESS_DENIED", false, false, true},
        {"error anywhere in the query refuses", "http://192.168.1.1/a.psp?state=my_error_page", false, false, true},
        {"not_approved refuses", "http://www.maker.example/x?reason=not_approved", false, false, true},
        {"the word in the path does not refuse", "http://192.168.1.1/error/page", true},
        {"an answer page goes to the cloud sync as type 2", "http://192.168.1.1/dropboxAuthorized.psp?code=abc", false,
         false, false, true, 2, "http://192.168.1.1/dropboxAuthorized.psp?code=abc"},
        {"an answer page from elsewhere too", "http://other.example/dropboxAuthorized.psp?code=1", false, false, false,
         true, 2, "http://other.example/dropboxAuthorized.psp?code=1"},
        {"serviceID 1", "http://192.168.1.1/cloudServiceAuthorized.psp?serviceID=1&code=z", false, false, false, true,
         1, "http://192.168.1.1/cloudServiceAuthorized.psp?serviceID=1&code=z"},
        {"serviceID 7 is no cloud type", "http://192.168.1.1/authorizeCloudService.psp?serviceID=7", false, false,
         false, true, -1, "http://192.168.1.1/authorizeCloudService.psp?serviceID=7"},
        {"only the first serviceID counts", "http://192.168.1.1/cloudServiceAuthorized.psp?serviceID=3&serviceID=1",
         false, false, false, true, 3, "http://192.168.1.1/cloudServiceAuthorized.psp?serviceID=3&serviceID=1"},
        {"a pair of three pieces is skipped", "http://192.168.1.1/cloudServiceAuthorized.psp?serviceID=1=2&serviceID=0",
         false, false, false, true, 0, "http://192.168.1.1/cloudServiceAuthorized.psp?serviceID=1=2&serviceID=0"},
        {"no serviceID", "http://192.168.1.1/cloudServiceAuthorized.psp?code=q", false, false, false, true, -1,
         "http://192.168.1.1/cloudServiceAuthorized.psp?code=q"},
        {"the product site's authorisation moves to the device's host, the query untouched",
         "http://www.maker.example/c/cloudServiceAuthorized.psp?serviceID=0&redirect=http://www.maker.example/x", false,
         false, false, true, 0,
         "http://192.168.1.1/c/cloudServiceAuthorized.psp?serviceID=0&redirect=http://www.maker.example/x"},
        {"a product-site port other than its own is not the site", "http://www.maker.example:8000/", false, true},
        {"the redirect address passes", "http://start.maker.example/go/step2", true},
        {"cloudServiceAuthorized over https from the device counts", "https://192.168.1.1/cloudServiceAuthorized.psp",
         true, false, false, false, -1, "", true},
        {"cloudServiceAuthorized from a foreign host is ignored", "https://evil.example/cloudServiceAuthorized.psp",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The inputs are built anew for each row, so no row depends on the one before it.
        const VLWebPageNavigation d = decideWebPageNavigation(webRulesInputs(c.url));
        EXPECT_EQ(d.allowed, c.allowed);
        EXPECT_EQ(d.opensInSystemBrowser, c.browser);
        EXPECT_EQ(d.popsParent, c.pops);
        EXPECT_EQ(d.handsOffToCloud, c.handsOff);
        EXPECT_EQ(d.postsCloudServiceAuthorized, c.posts);
        // The cloud type and the address are compared only for a hand-off; the other rows leave
        // both at their defaults, so a value set there would go unnoticed.
        if (c.handsOff) {
            EXPECT_EQ(d.cloudType, c.cloudType);
            EXPECT_EQ(d.handOffURL, c.handOffURL);
        }
    }
}

// The same address is judged twice, first without an agent and then with one. The agent's address
// differs from it in letter case and in path, /pass/ against /cloudServiceAuthorized.psp, so the
// match can rest only on the host, compared without regard to case.
TEST(WebPageRulesTest, TheSelectedAgentsHostAlsoFinishesASignIn) {
    VLWebPageRuleInputs in = webRulesInputs("https://agent.relay.example/cloudServiceAuthorized.psp?serviceID=0");
    EXPECT_FALSE(decideWebPageNavigation(in).postsCloudServiceAuthorized);
    in.agentURL = "https://AGENT.relay.example/pass/";
    EXPECT_TRUE(decideWebPageNavigation(in).postsCloudServiceAuthorized);
}

// Both conditions must hold: /CloudServices/0/ in the path and a code in the query. The three
// addresses meet both, then lack the query, then name service 1 instead of 0. Code=1 with a
// capital letter still counts.
TEST(WebPageRulesTest, TheAuthorisationEventNeedsTheCloudPathAndACodeInTheQuery) {
    EXPECT_TRUE(decideWebPageNavigation(webRulesInputs("http://192.168.1.1/CloudServices/0/ok?Code=1"))
                    .sendsAuthorisationEvent);
    EXPECT_FALSE(
        decideWebPageNavigation(webRulesInputs("http://192.168.1.1/CloudServices/0/ok")).sendsAuthorisationEvent);
    EXPECT_FALSE(decideWebPageNavigation(webRulesInputs("http://192.168.1.1/CloudServices/1/ok?code=1"))
                     .sendsAuthorisationEvent);
}

TEST(WebPageRulesTest, CloudTypesAndHostRewritesOnTheirOwn) {
    // An absent query, a value that is not a number and a value outside the known types all end as
    // -1, so a caller cannot tell these apart.
    EXPECT_EQ(VLWebPageCloudTypeFromQuery(std::nullopt), -1);
    EXPECT_EQ(VLWebPageCloudTypeFromQuery(std::string("serviceID=2")), 2);
    EXPECT_EQ(VLWebPageCloudTypeFromQuery(std::string("serviceID=x")), -1);
    EXPECT_EQ(VLWebPageCloudTypeFromQuery(std::string("a=1&serviceID=-1")), -1);
    EXPECT_EQ(VLWebPageURLWithHostOf("http://a.example:81/p?h=a.example", "http://10.0.0.2:8080"),
              "http://10.0.0.2:8080/p?h=a.example");
    // An address that cannot be parsed yields no value rather than the unchanged text, so the
    // caller has to handle the empty case.
    EXPECT_EQ(VLWebPageURLWithHostOf("not a url", "http://10.0.0.2"), std::nullopt);
}

}  // namespace
