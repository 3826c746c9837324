// The web page screen: revealing the first page, the help titles, what the
// navigation rules do through the screen (the system browser, the cloud
// hand-off through a recording fake), the end of an authorisation, the
// tablet's user agent and closing on the drive's name announced again.

#include "app/content/VLContentTypeTables.h"
#include "app/settings/VLWebStaticContentViewControlleriPhone.h"
#include "app/settings/support/AdminTestSupport.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"

namespace {

/// Records each hand-off.
struct WebPageRecordingHandOff : VLCloudAuthorizationHandOff {
    // Only notes the call, so no authorisation starts and the end of one has to be posted by the
    // test itself.
    void getCloudAuthorizedWithURL(const std::string& url, long cloudType) override {
        calls.emplace_back(url, cloudType);
    }
    // Address and cloud type in the order of the calls; the tests read the size to prove that a
    // later request added nothing.
    std::vector<std::pair<std::string, long>> calls;
};

// Opens the page in a navigation controller of its own or in the shared one, and swaps the
// application's cloud hand-off for the recording one while a test runs. The page is kept in a
// member so that teardown can release it at a chosen moment.
class WebPageScreenTest : public admintest::AdminTest {
protected:
    void SetUp() override {
        admintest::AdminTest::SetUp();
        VLCloudAuthorizationHandOffProvider::setCurrent(handOff);
    }
    // The order matters. The page goes first and the loop is drained, so that whatever its end
    // still sets off runs while the recording hand-off is installed. The user agent is cleared
    // next, because defaults outlive a single test, and the base fixture is torn down last.
    void TearDown() override {
        page.reset();
        pf::UITestDriver::runUntilIdle();
        VLCloudAuthorizationHandOffProvider::setCurrent(nullptr);
        auto defaults = pf::UserDefaults::standardUserDefaults();
        // The registration domain cannot forget a key: an empty agent is none.
        defaults->registerDefaults(
            pf::Dictionary{{VLWebStaticContentViewControlleriPhone::kUserAgentKey, std::string()}});
        defaults->removeObjectForKey(VLWebStaticContentViewControlleriPhone::kUserAgentKey);
        admintest::AdminTest::TearDown();
    }
    // The title, address and modal flag are set before the page is shown, since its view is built
    // from them. A modal page gets its own navigation controller, presented over the root; any
    // other page is pushed above the root. The loop then runs idle, so the first request has been
    // made when the page is returned.
    std::shared_ptr<VLWebStaticContentViewControlleriPhone> openPage(const std::string& url, bool modal = false) {
        page = std::make_shared<VLWebStaticContentViewControlleriPhone>();
        page->titleString = "Start";
        page->urlString = url;
        page->isModal = modal;
        root = VLTableViewControlleriPhone::initWithStyle(pf::TableViewStyle::Plain);
        navigation = show(root);
        if (modal) {
            pageNavigation = pf::NavigationController::create(page);
            root->presentViewController(pageNavigation, false, nullptr);
        } else {
            navigation->pushViewController(page, false);
        }
        pf::UITestDriver::runUntilIdle();
        return page;
    }
    // Help pages are named by paths relative to the bundle, such as en/Browsing_Your_Media.html.
    // They are resolved against the bundle's folder to get the absolute address the web view
    // reports. An index without a page resolves an empty path and does not fail here.
    static std::string helpPageURL(long index) {
        const pf::URLPtr bundle = pf::URL::fileURLWithPath(pf::Bundle::mainBundle()->bundlePath(), true);
        return pf::URL::URLWithString(pathFilenameForHelpIndex(index).value_or(""), bundle)->absoluteString();
    }
    std::string topTitle() { return page->navigationController()->topViewController()->title(); }

    // Shared with the provider; the fixture keeps its own reference so that a test can read the
    // calls.
    std::shared_ptr<WebPageRecordingHandOff> handOff = std::make_shared<WebPageRecordingHandOff>();
    std::shared_ptr<VLWebStaticContentViewControlleriPhone> page;
    std::shared_ptr<pf::NavigationController> pageNavigation;
};

TEST_F(WebPageScreenTest, TheFirstPageIsRevealedAFifthOfASecondAfterItLoaded) {
    // The load stays open until finishLoad is called, which lets the test look at the page before
    // and after that moment.
    pf::WebView::setLoadScript([](const pf::URLRequest&) { return pf::WebViewLoadOutcome::pending(); });
    openPage("en/Browsing_Your_Media.html");
    ASSERT_TRUE(page->webView());
    EXPECT_EQ(page->webView()->request()->URL()->absoluteString(), helpPageURL(2).empty() ? "" : helpPageURL(2));
    EXPECT_EQ(page->webView()->alpha(), 0);
    EXPECT_DOUBLE_EQ(page->coverView()->alpha(), 0.7);
    // One second is well past the fifth of a second of the reveal, so a delay counted from opening
    // the page instead of from the end of the load would show up here.
    pf::UITestDriver::advance(1);
    EXPECT_TRUE(page->firstWebViewLoad()) << "a page not loaded keeps the cover";
    EXPECT_EQ(page->webView()->alpha(), 0);
    ASSERT_TRUE(page->webView()->finishLoad());
    EXPECT_FALSE(page->firstWebViewLoad());
    // The two steps lie on either side of the delay: 0.1 s after the load the page is still
    // hidden, and at 0.1 + 0.15 = 0.25 s it is shown and the cover is gone.
    pf::UITestDriver::advance(0.1);
    EXPECT_EQ(page->webView()->alpha(), 0);
    pf::UITestDriver::advance(0.15);
    EXPECT_EQ(page->webView()->alpha(), 1);
    EXPECT_EQ(page->coverView()->alpha(), 0);
    EXPECT_EQ(page->googleAnalyticsScreenName(), "Popover Start");
    EXPECT_EQ(page->backButton()->frame().size, (pf::Size{110, 30}));
}

// The indexes alternate between pages that leave the title alone and pages that set it, so a title
// that lingers from an earlier page would be caught. A row without a title expects the old one to
// remain.
TEST_F(WebPageScreenTest, OnlyHelpPagesOneAndTenRenameTheScreen) {
    openPage("en/Browsing_Your_Media.html");
    const struct {
        long help;
        std::optional<std::string> title;
    } cases[] = {{2, std::nullopt}, {1, titleForHelpIndex(1)}, {3, std::nullopt}, {10, titleForHelpIndex(10)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.help);
        // Put back before each request; otherwise the title set by help page 1 would still stand
        // when page 3 is checked.
        page->navigationController()->topViewController()->setTitle("Before");
        ASSERT_TRUE(page->webView()->pageRequestsURL(helpPageURL(c.help)));
        pf::UITestDriver::runUntilIdle();
        EXPECT_EQ(topTitle(), c.title.value_or("Before"));
    }
}

TEST_F(WebPageScreenTest, RulesActThroughTheScreen) {
    use(settingstest::Kind::drive);
    // The page is opened from the simulated drive's own address, so the rules judge the later
    // requests against a real device address.
    openPage("http://" + device.address() + "/cloud.html");
    auto app = pf::Application::sharedApplication();
    app->registerURLScheme("http");
    // Taken before the request, so that the check counts only what this request opens.
    const std::size_t opened = app->openedURLs().size();
    EXPECT_FALSE(page->webView()->pageRequestsURL("http://news.example/today"));
    ASSERT_EQ(app->openedURLs().size(), opened + 1);
    EXPECT_EQ(app->openedURLs().back(), "http://news.example/today");

    // serviceID=1 gives cloud type 1, and the address must arrive whole, with its code. The web
    // view itself is refused the page, because the hand-off takes over.
    const std::string answer = "http://" + device.address() + "/cloudServiceAuthorized.psp?serviceID=1&code=c";
    EXPECT_FALSE(page->webView()->pageRequestsURL(answer));
    ASSERT_EQ(handOff->calls.size(), 1u);
    EXPECT_EQ(handOff->calls[0], std::make_pair(answer, 1L));
    // The provider's https page loads in the web view and adds no second hand-off.
    EXPECT_TRUE(page->webView()->pageRequestsURL("https://provider.example/login"));
    EXPECT_EQ(handOff->calls.size(), 1u);
}

TEST_F(WebPageScreenTest, TheEndOfAnAuthorisationRemovesThePageAndCode605IsSilent) {
    use(settingstest::Kind::drive);
    auto parent = VLTableViewControlleriPhone::initWithStyle(pf::TableViewStyle::Plain);
    navigation = show(parent);
    page = std::make_shared<VLWebStaticContentViewControlleriPhone>();
    page->urlString = "http://" + device.address() + "/authorize";
    page->isModal = true;
    // The page is added as a child instead of being pushed or presented, so its removal shows in
    // two places: it has no parent controller and its view has no superview.
    parent->addChildViewController(page);
    parent->view()->addSubview(page->view());
    pf::UITestDriver::runUntilIdle();
    // The hand-off comes first because the page has to be waiting for an authorisation when its
    // end is announced. The answer page's name alone gives type 2; there is no serviceID in the
    // query.
    ASSERT_FALSE(page->webView()->pageRequestsURL("http://" + device.address() + "/dropboxAuthorized.psp?code=1"));
    ASSERT_EQ(handOff->calls.size(), 1u);
    EXPECT_EQ(handOff->calls[0].second, 2);
    // The result is a failure, yet code 605 must raise no alert. The page is removed all the same.
    pf::NotificationCenter::defaultCenter()->postNotificationName(
        kVLGetDropboxAuthorizedFinishedNotification, nullptr,
        pf::Dictionary{{"success", false}, {kVLErrorKey, pf::Dictionary{{kErrorCodeKey, 605}}}});
    pf::UITestDriver::runUntilIdle();
    EXPECT_FALSE(page->parentViewController());
    EXPECT_FALSE(page->view()->superview());
    EXPECT_TRUE(admintest::queuedAlerts().empty());
}

TEST_F(WebPageScreenTest, ThePhoneUserAgentOnlyForTheAnswerPageOnATabletWithAMarrowind) {
    // The last two members concern different layers of the defaults. The first says whether the
    // phone's agent ends up registered as a fallback, the second whether the agent stored
    // beforehand survives. In the second row neither holds: the stored agent is removed and no
    // other takes its place.
    const struct {
        const char* name;
        bool tablet;
        settingstest::Kind kind;
        const char* url;
        bool registered, storedKept;
    } cases[] = {
        {"tablet, marrowind, answer page", true, settingstest::Kind::marrowind, "http://h/dropboxAuthorized.psp", true,
         true},
        {"tablet, marrowind, another page", true, settingstest::Kind::marrowind, "http://h/other.psp", false, false},
        {"phone", false, settingstest::Kind::marrowind, "http://h/dropboxAuthorized.psp", false, true},
        {"another device", true, settingstest::Kind::drive, "http://h/dropboxAuthorized.psp", false, true},
    };
    const char* kAgent = VLWebStaticContentViewControlleriPhone::kUserAgentKey;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        use(c.kind);
        ASSERT_EQ(manager->isMarrowindDevice(), c.kind == settingstest::Kind::marrowind);
        // Set before the page is opened, because the choice of agent is made while it opens.
        pf::Device::currentDevice()->setUserInterfaceIdiom(c.tablet ? pf::UserInterfaceIdiom::Pad
                                                                    : pf::UserInterfaceIdiom::Phone);
        auto defaults = pf::UserDefaults::standardUserDefaults();
        // A registered value stays until it is registered again, so the phone agent of the first
        // row would otherwise be found by the later ones.
        defaults->registerDefaults(pf::Dictionary{{kAgent, std::string()}});
        defaults->setObject(pf::Value("Stored/1.0"), kAgent);
        openPage(c.url);
        EXPECT_EQ(defaults->objectForKey(kAgent).stringValue() == "Stored/1.0", c.storedKept);
        // A stored value hides a registered one. Only after removing it does the lookup show what
        // the page registered.
        defaults->removeObjectForKey(kAgent);
        EXPECT_EQ(
            defaults->objectForKey(kAgent).stringValue() == VLWebStaticContentViewControlleriPhone::kPhoneUserAgent,
            c.registered);
        // Scaling to fit goes together with the phone agent.
        EXPECT_EQ(page->webView()->scalesPageToFit(), c.registered);
        page.reset();
        pf::UITestDriver::reset();
    }
}

// The name goes from MyNAS to OtherNAS and is then set to OtherNAS once more. Only the second
// announcement, which changes nothing, closes the page.
TEST_F(WebPageScreenTest, AModalPageClosesWhenTheDrivesNameIsAnnouncedAgainUnchanged) {
    use(settingstest::Kind::drive);
    manager->setPelloranSSID(std::string("MyNAS"));
    openPage("http://" + device.address() + "/page.html", true);
    ASSERT_TRUE(root->presentedViewController());
    EXPECT_EQ(page->navigationItem()->leftBarButtonItem()->title(), "Cancel");
    manager->setPelloranSSID(std::string("OtherNAS"));
    // The loop is drained between the two announcements, so the first is fully handled before the
    // page is checked and the second cannot be mistaken for it.
    pf::UITestDriver::runUntilIdle();
    EXPECT_TRUE(root->presentedViewController()) << "a real change is ignored";
    manager->setPelloranSSID(std::string("OtherNAS"));
    pf::UITestDriver::runUntilIdle();
    EXPECT_FALSE(root->presentedViewController());
}

}  // namespace
