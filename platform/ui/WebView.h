#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLRequest.h"
#include "platform/net/URLErrors.h"
#include "platform/ui/View.h"

namespace pf {

class ScrollView;
class WebView;

enum class WebViewNavigationType : long {
    LinkClicked = 0,
    FormSubmitted = 1,
    BackForward = 2,
    Reload = 3,
    FormResubmitted = 4,
    Other = 5,
};

/// The web engine's domain and its "frame load interrupted" code, given when
/// the delegate refuses a redirect.
inline constexpr const char* kWebKitErrorDomain = "WebKitErrorDomain";
inline constexpr long kWebKitErrorFrameLoadInterrupted = 102;

class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    /// Asked before every load, the page's own requests and redirects included; false stops it.
    virtual bool shouldStartLoadWithRequest(const std::shared_ptr<WebView>& webView,
                                            const std::shared_ptr<URLRequest>& request,
                                            WebViewNavigationType navigationType) {
        (void)webView;
        (void)request;
        (void)navigationType;
        return true;
    }
    virtual void webViewDidStartLoad(const std::shared_ptr<WebView>& webView) { (void)webView; }
    virtual void webViewDidFinishLoad(const std::shared_ptr<WebView>& webView) { (void)webView; }
    virtual void didFailLoadWithError(const std::shared_ptr<WebView>& webView, const ErrorPtr& error) {
        (void)webView;
        (void)error;
    }
};

/// How a load comes out, as a test scripts it.
struct WebViewLoadOutcome {
    enum class Kind { Finish, Fail, Redirect, Pending };
    Kind kind = Kind::Finish;
    ErrorPtr error;
    std::string redirectURL;

    static WebViewLoadOutcome finish() { return {}; }
    static WebViewLoadOutcome fail(ErrorPtr error) { return {Kind::Fail, std::move(error), {}}; }
    static WebViewLoadOutcome redirect(std::string url) { return {Kind::Redirect, nullptr, std::move(url)}; }
    /// Stays loading until the test calls finishLoad or failLoad.
    static WebViewLoadOutcome pending() { return {Kind::Pending, nullptr, {}}; }
};

/// A web page's frame: it loads nothing itself. Every load asks the
/// delegate, is recorded, starts on the next turn of the run loop and comes
/// out as the test's script says (finished, by default). Starting a load
/// while one runs, or stopping one, fails it with the cancelled error.
class WebView : public View {
public:
    static constexpr int kMaximumRedirects = 20;
    using LoadScript = std::function<WebViewLoadOutcome(const URLRequest& request)>;

    WebView();
    explicit WebView(const Rect& frame);
    ~WebView() override;
    static std::shared_ptr<WebView> create(const Rect& frame = {}) { return std::make_shared<WebView>(frame); }

    std::shared_ptr<WebViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<WebViewDelegate>& d) { delegate_ = d; }
    /// The request of the page shown or loading.
    const std::shared_ptr<URLRequest>& request() const { return request_; }
    bool isLoading() const { return loading_; }
    bool canGoBack() const { return index_ > 0; }
    bool canGoForward() const { return index_ + 1 < static_cast<long>(history_.size()); }
    bool scalesPageToFit() const { return scalesPageToFit_; }
    void setScalesPageToFit(bool s) { scalesPageToFit_ = s; }
    bool allowsInlineMediaPlayback() const { return inlineMedia_; }
    void setAllowsInlineMediaPlayback(bool a) { inlineMedia_ = a; }
    bool mediaPlaybackRequiresUserAction() const { return mediaNeedsAction_; }
    void setMediaPlaybackRequiresUserAction(bool m) { mediaNeedsAction_ = m; }
    const std::shared_ptr<ScrollView>& scrollView() const { return scrollView_; }

    void loadRequest(const std::shared_ptr<URLRequest>& request);
    /// Loads the markup as a page of `baseURL` (about:blank without one).
    void loadHTMLString(const std::string& html, const URLPtr& baseURL);
    /// The markup last given to loadHTMLString.
    const std::string& loadedHTMLString() const { return html_; }
    void stopLoading();
    void reload();
    void goBack();
    void goForward();

    // For tests: the script of every web view's loads (reset by UITestDriver::reset) and what they asked for.
    static void setLoadScript(LoadScript script);
    static const std::vector<std::shared_ptr<URLRequest>>& recordedRequests();
    static void resetForTesting();

    // The page's part, for tests.
    /// The page asks for a URL (a link, a form, a script): the delegate decides, as for any load.
    bool pageRequestsURL(const std::string& url, WebViewNavigationType type = WebViewNavigationType::LinkClicked);
    /// Ends a load the script left pending.
    bool finishLoad();
    bool failLoad(const ErrorPtr& error);

    void layoutSubviews() override;
    void didMoveToSuperview() override;
    /// `web "URL" (loading)`.
    std::string screenText() const override;

private:
    std::shared_ptr<WebView> me();
    bool start(const std::shared_ptr<URLRequest>& request, WebViewNavigationType type, long historyTarget);
    void began(long generation);
    void settle(WebViewLoadOutcome outcome);
    void cancelRunning();
    void ensureParts();

    std::weak_ptr<WebViewDelegate> delegate_;
    std::shared_ptr<URLRequest> request_;
    std::shared_ptr<ScrollView> scrollView_;
    bool loading_ = false;
    bool started_ = false;
    long generation_ = 0;
    int redirects_ = 0;
    std::vector<std::shared_ptr<URLRequest>> history_;
    long index_ = -1;
    long historyTarget_ = -1;  // where a back or forward load lands
    std::string html_;
    bool scalesPageToFit_ = false;
    bool inlineMedia_ = false;
    bool mediaNeedsAction_ = true;
};

using WebViewPtr = std::shared_ptr<WebView>;

}  // namespace pf
