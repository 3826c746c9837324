/*
 * Drives the login dialog through the UI kit's test driver: requests meet a server's or proxy's
 * challenge, the test fills in the fields and taps a bar button, and the requests' outcome is
 * checked. The dialog is shared state, one at a time, with further challenged requests waiting in
 * a list, so tests must wait for one dialog to go before expecting the next. Some dialogs are
 * built for requests that are not sent, to check their texts alone.
 */
#include <gtest/gtest.h>

#include "app/http/RQEAuthenticationDialog.h"
#include "app/http/RQEHTTPRequest.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/UIRuntime.h"
#include "platform/ui/UITestDriver.h"
#include "tests/app/http/AuthProxyPeers.h"
#include "tests/app/http/EngineTestSupport.h"

namespace {

using namespace enginetest;
using namespace pftest;

class RQEAuthenticationDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        pf::UITestDriver::reset();
        // Without animation time, presenting and dismissing a dialog finish as soon as the kit
        // runs.
        pf::UIRuntime::setAnimationTiming(pf::UIRuntime::AnimationTiming::Immediate);
        // The dialog needs a controller on screen to be presented from.
        pf::UITestDriver::showRoot(pf::ViewController::create());
    }
    void TearDown() override {
        RQEAuthenticationDialog::dismiss();
        // Dismissing takes effect only as the kit runs. The shared dialog outlives the fixture, so
        // leaving early would hand it to the next test.
        pump([] { return !RQEAuthenticationDialog::sharedDialog(); });
    }

    // The main thread's work and the kit's, until `done`.
    static bool pump(const std::function<bool()>& done) {
        // The kit's work is run inside the condition, so it gets a turn at each check, even when
        // the condition holds the first time.
        return runMainUntil([&] {
            pf::UITestDriver::runUntilIdle();
            return done();
        });
    }

    static std::shared_ptr<RQEHTTPRequest> challenged(const std::string& u) {
        auto r = RQEHTTPRequest::requestWithURL(url(u));
        r->setShouldPresentAuthenticationDialog(true);
        // With session persistence off, credentials kept from an earlier login cannot answer the
        // challenge in the dialog's place.
        r->setUseSessionPersistence(false);
        return r;
    }

    // A dialog for a request that was never sent: its texts only.
    static std::shared_ptr<RQEAuthenticationDialog> dialogFor(const std::string& u, const char* scheme,
                                                              std::optional<std::string> realm = std::nullopt) {
        // Clears the way first: the function returns whatever dialog is shared at the end, which
        // must not be the previous case's.
        RQEAuthenticationDialog::dismiss();
        pump([] { return !RQEAuthenticationDialog::sharedDialog(); });
        auto r = RQEHTTPRequest::requestWithURL(url(u));
        // Scheme and realm are set by hand because no server answers this request; they are what
        // the dialog's texts depend on.
        r->setAuthenticationScheme(std::string(scheme));
        r->setAuthenticationRealm(std::move(realm));
        RQEAuthenticationDialog::presentAuthenticationDialogForRequest(r);
        return RQEAuthenticationDialog::sharedDialog();
    }
};

TEST_F(RQEAuthenticationDialogTest, OneDialogForTheSameChallengeAndOneLoginRetriesAll) {
    AuthServer server;
    AuthServer otherHost;
    std::vector<std::shared_ptr<RQEHTTPRequest>> same;
    std::vector<std::shared_ptr<RecordingDelegate>> delegates;
    auto start = [&](const std::shared_ptr<RQEHTTPRequest>& r) {
        auto d = std::make_shared<RecordingDelegate>();
        r->setDelegate(d);
        // Keeps the delegates alive for the whole test, in starting order: indexes 0 to 2 belong
        // to the requests for the first server, the last one to the other server.
        delegates.push_back(d);
        r->startAsynchronous();
    };
    for (int i = 0; i < 3; ++i) {
        same.push_back(challenged(server.url("/sha256/" + std::to_string(i))));
        start(same.back());
    }
    // Of three challenged requests one is shown in the dialog and is not in the waiting list,
    // which leaves two.
    ASSERT_TRUE(pump([] {
        return RQEAuthenticationDialog::sharedDialog() &&
               RQEAuthenticationDialog::requestsNeedingAuthentication().size() == 2;
    }));
    auto other = challenged(otherHost.url("/sha256/x"));
    start(other);
    // The other server's request joins the two already waiting instead of opening a second dialog.
    ASSERT_TRUE(pump([] { return RQEAuthenticationDialog::requestsNeedingAuthentication().size() == 3; }));

    auto dialog = RQEAuthenticationDialog::sharedDialog();
    EXPECT_EQ(dialog->navigationBar()->topItem()->title(), "127.0.0.1");
    EXPECT_EQ(dialog->navigationBar()->topItem()->prompt(), "Login to this secure server.");
    EXPECT_EQ(dialog->titleForHeaderInSection(dialog->tableView(), 0), "sha-realm");
    dialog->usernameField()->setText("alice");
    dialog->passwordField()->setText("secret");
    ASSERT_TRUE(pf::UITestDriver::tapBarItem("Login"));
    // The name and password were entered once, so three ended requests show that the login was
    // passed on to the two waiting ones.
    ASSERT_TRUE(pump([&] {
        for (int i = 0; i < 3; ++i)
            if (!delegates[static_cast<std::size_t>(i)]->ended()) return false;
        return true;
    }));
    for (const auto& r : same) EXPECT_EQ(r->error(), nullptr);
    // The other host's request gets its own dialog next; cancelling it fails that request.
    ASSERT_TRUE(pump([&] {
        auto next = RQEAuthenticationDialog::sharedDialog();
        // The old dialog is still held by the local pointer, so a new one cannot have the same
        // address and the comparison is reliable.
        return next && next != dialog;
    }));
    EXPECT_EQ(RQEAuthenticationDialog::sharedDialog()->request(), other);
    // The request being shown has left the list, as in the first round, and nothing else waits.
    EXPECT_TRUE(RQEAuthenticationDialog::requestsNeedingAuthentication().empty());
    ASSERT_TRUE(pf::UITestDriver::tapBarItem("Cancel"));
    ASSERT_TRUE(pump([&] { return delegates.back()->ended(); }));
    EXPECT_EQ(other->error()->code(), RQEErrorCodeAuthentication);
    ASSERT_TRUE(pump([] { return !RQEAuthenticationDialog::sharedDialog(); }));
}

TEST_F(RQEAuthenticationDialogTest, FooterSectionsAndPrompt) {
    struct Case {
        const char* url;
        const char* scheme;
        long sections;
        const char* footer;
    };
    // The footer depends on scheme and transport together: Basic is in the clear over http but not
    // over https, while Digest and NTLM count as secure even over http. NTLM has a second section,
    // for the domain.
    for (const Case& c : {Case{"http://h.test/", "Basic", 1, "Password will be sent in the clear."},
                          Case{"https://h.test/", "Basic", 1, "Password will be sent securely."},
                          Case{"http://h.test/", "Digest", 1, "Password will be sent securely."},
                          Case{"http://h.test/", "NTLM", 2, "Password will be sent securely."}}) {
        auto dialog = dialogFor(c.url, c.scheme, "realm");
        ASSERT_TRUE(dialog);
        auto table = dialog->tableView();
        EXPECT_EQ(dialog->numberOfSectionsInTableView(table), c.sections) << c.scheme;
        // The footer belongs to the last section: index 0 for one section, index 1 for NTLM, whose
        // first section must then have none.
        EXPECT_EQ(dialog->titleForFooterInSection(table, c.sections - 1), c.footer) << c.url << c.scheme;
        if (c.sections == 2) {
            EXPECT_FALSE(dialog->titleForFooterInSection(table, 0));
            ASSERT_TRUE(dialog->domainField());
            EXPECT_EQ(dialog->domainField()->placeholder(), "Domain");
        } else {
            EXPECT_FALSE(dialog->domainField());
        }
        EXPECT_EQ(dialog->usernameField()->placeholder(), "User");
        EXPECT_TRUE(dialog->passwordField()->isSecureTextEntry());
        EXPECT_EQ(dialog->titleForHeaderInSection(table, 0), "realm");
        EXPECT_EQ(dialog->heightForHeaderInSection(table, 0), 30.0);
    }
    // Landscape on a phone: no prompt line.
    pf::Device::currentDevice()->setOrientation(pf::DeviceOrientation::LandscapeLeft);
    auto dialog = dialogFor("http://h.test/", "Basic");
    EXPECT_EQ(dialog->navigationBar()->topItem()->prompt(), "");
    pf::Device::currentDevice()->setOrientation(pf::DeviceOrientation::Portrait);
    // The condition holds at once, but evaluating it runs the kit, which delivers the orientation
    // change to the dialog.
    pump([] { return true; });
    EXPECT_EQ(dialog->navigationBar()->topItem()->prompt(), "Login to this secure server.");
}

TEST_F(RQEAuthenticationDialogTest, TheProxyDialogAnswersAProxyChallenge) {
    Tinyproxy proxy;
    MisbehavingServer server;
    auto r = RQEHTTPRequest::requestWithURL(url(server.url("/echo")));
    // Only the proxy's address is set. Unlike the server requests above, this one does not ask for
    // a dialog, so it is shown by default for a proxy challenge.
    r->setProxyHost(std::string("127.0.0.1"));
    r->setProxyPort(proxy.port());
    auto d = std::make_shared<RecordingDelegate>();
    r->setDelegate(d);
    r->startAsynchronous();
    ASSERT_TRUE(pump([] { return RQEAuthenticationDialog::sharedDialog() != nullptr; }));
    auto dialog = RQEAuthenticationDialog::sharedDialog();
    EXPECT_EQ(dialog->type(), RQEAuthenticationDialog::ProxyChallenge);
    EXPECT_EQ(dialog->navigationBar()->topItem()->title(), "127.0.0.1");
    EXPECT_EQ(dialog->navigationBar()->topItem()->prompt(), "Login to this secure proxy server.");
    dialog->usernameField()->setText("alice");
    dialog->passwordField()->setText("secret");
    ASSERT_TRUE(pf::UITestDriver::tapBarItem("Login"));
    ASSERT_TRUE(pump([&] { return d->ended(); }));
    ASSERT_EQ(r->error(), nullptr);
    // The name typed into the dialog ends up on the request as its proxy user, apart from any
    // login for the server itself.
    EXPECT_EQ(r->proxyUsername(), "alice");
}

}  // namespace
