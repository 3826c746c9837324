#include <gtest/gtest.h>

#include "UITestFixture.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"

using namespace pf;
using Lines = std::vector<std::string>;

namespace {

// Lets everything through but the "blocked" host, which the screen opens elsewhere.
class Navigation : public WebViewDelegate {
public:
    pftest::Log log;

    bool shouldStartLoadWithRequest(const std::shared_ptr<WebView>&, const std::shared_ptr<URLRequest>& request,
                                    WebViewNavigationType type) override {
        auto host = request->URL()->host().value_or("");
        log("should start " + request->URL()->absoluteString() + " (" + std::to_string(static_cast<long>(type)) + ")");
        return host != "blocked.example";
    }
    void webViewDidStartLoad(const std::shared_ptr<WebView>&) override { log("started"); }
    void webViewDidFinishLoad(const std::shared_ptr<WebView>& wv) override {
        log("finished " + wv->request()->URL()->absoluteString());
    }
    void didFailLoadWithError(const std::shared_ptr<WebView>&, const ErrorPtr& error) override {
        log("failed " + error->domain() + " " + std::to_string(error->code()));
    }
};

class WebViewTest : public pftest::UITest {
protected:
    void SetUp() override {
        pftest::UITest::SetUp();
        screen = ViewController::create();
        UITestDriver::showRoot(screen);
        web = WebView::create(Rect(0, 0, 320, 400));
        web->setDelegate(navigation);
        screen->view()->addSubview(web);
    }
    void load(const std::string& url) { web->loadRequest(URLRequest::requestWithURL(URL::URLWithString(url))); }
    std::shared_ptr<ViewController> screen;
    std::shared_ptr<WebView> web;
    std::shared_ptr<Navigation> navigation = std::make_shared<Navigation>();
};

}  // namespace

TEST_F(WebViewTest, LoadsAskTheDelegateAreRecordedAndStartOnTheNextTurn) {
    load("http://127.0.0.1/help/index.html");
    EXPECT_TRUE(web->isLoading());
    EXPECT_EQ(navigation->log.lines, (Lines{"should start http://127.0.0.1/help/index.html (5)"}));
    EXPECT_EQ(web->screenText(), "web \"http://127.0.0.1/help/index.html\" (loading)");
    UITestDriver::runUntilIdle();
    EXPECT_EQ(navigation->log.lines, (Lines{"should start http://127.0.0.1/help/index.html (5)", "started",
                                            "finished http://127.0.0.1/help/index.html"}));
    EXPECT_FALSE(web->isLoading());
    // A link on the page to a host the delegate refuses goes nowhere.
    navigation->log.clear();
    EXPECT_FALSE(web->pageRequestsURL("http://blocked.example/x"));
    EXPECT_TRUE(web->pageRequestsURL("faq.html"));
    UITestDriver::runUntilIdle();
    EXPECT_EQ(navigation->log.lines,
              (Lines{"should start http://blocked.example/x (0)", "should start http://127.0.0.1/help/faq.html (0)",
                     "started", "finished http://127.0.0.1/help/faq.html"}));
    ASSERT_EQ(WebView::recordedRequests().size(), 2u);
    EXPECT_EQ(WebView::recordedRequests()[1]->URL()->absoluteString(), "http://127.0.0.1/help/faq.html");
    // Back and forward walk the finished pages.
    EXPECT_TRUE(web->canGoBack());
    web->goBack();
    UITestDriver::runUntilIdle();
    EXPECT_EQ(web->request()->URL()->absoluteString(), "http://127.0.0.1/help/index.html");
    EXPECT_FALSE(web->canGoBack());
    EXPECT_TRUE(web->canGoForward());
}

TEST_F(WebViewTest, ScriptedOutcomesFailRedirectOrWait) {
    WebView::setLoadScript([](const URLRequest& r) {
        auto path = r.URL()->path();
        if (path == "/down") return WebViewLoadOutcome::fail(Error::create(kURLErrorDomain, -1004));
        if (path == "/moved") return WebViewLoadOutcome::redirect("http://blocked.example/new");
        if (path == "/slow") return WebViewLoadOutcome::pending();
        return WebViewLoadOutcome::finish();
    });
    load("http://127.0.0.1/down");
    UITestDriver::runUntilIdle();
    EXPECT_EQ(navigation->log.lines.back(), "failed NSURLErrorDomain -1004");
    // A redirect the delegate refuses interrupts the load.
    load("http://127.0.0.1/moved");
    UITestDriver::runUntilIdle();
    EXPECT_EQ(navigation->log.lines.back(), "failed WebKitErrorDomain 102");
    // A pending load waits for the test; a new load cancels it first.
    navigation->log.clear();
    load("http://127.0.0.1/slow");
    UITestDriver::runUntilIdle();
    EXPECT_TRUE(web->isLoading());
    load("http://127.0.0.1/fast");
    EXPECT_EQ(navigation->log.lines, (Lines{"should start http://127.0.0.1/slow (5)", "started",
                                            "should start http://127.0.0.1/fast (5)", "failed NSURLErrorDomain -999"}));
    UITestDriver::runUntilIdle();
    load("http://127.0.0.1/slow");
    UITestDriver::runUntilIdle();
    EXPECT_TRUE(web->finishLoad());
    EXPECT_FALSE(web->finishLoad());
    EXPECT_EQ(navigation->log.lines.back(), "finished http://127.0.0.1/slow");
    // Stopping a load fails it as cancelled.
    load("http://127.0.0.1/slow");
    web->stopLoading();
    UITestDriver::runUntilIdle();
    EXPECT_EQ(navigation->log.lines.back(), "failed NSURLErrorDomain -999");
    EXPECT_FALSE(web->isLoading());
}
