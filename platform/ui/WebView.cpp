/*
 * Simulates page loads without fetching anything. Page loads, reloads, history moves and the
 * page's own requests all go through start, which asks the delegate, records the request and
 * schedules began. Then began tells the delegate and passes the scripted outcome to settle, which
 * finishes, fails, follows a redirect or leaves the load pending for finishLoad or failLoad. The
 * script and the recorded requests are shared by all web views, while history, loading flags and
 * the generation number belong to each view.
 */
#include "platform/ui/WebView.h"

#include "platform/ui/ScrollView.h"
#include "platform/ui/UIRuntime.h"

namespace pf {

namespace {

struct WebViewTestState {
    WebView::LoadScript script;
    std::vector<std::shared_ptr<URLRequest>> requests;
};

WebViewTestState& testState() {
    static WebViewTestState state;
    return state;
}

ErrorPtr cancelledError(const std::shared_ptr<URLRequest>& request) {
    Dictionary info{{kLocalizedDescriptionKey, "cancelled"}};
    if (request && request->URL()) info.set(kURLErrorKey, request->URL()->absoluteString());
    return Error::create(kURLErrorDomain, kURLErrorCancelled, std::move(info));
}

}  // namespace

WebView::WebView() : WebView(Rect()) {}

WebView::WebView(const Rect& frame)
    : View(frame), scrollView_(ScrollView::create(Rect(0, 0, frame.width(), frame.height()))) {
    scrollView_->setAutoresizingMask(kAutoresizingFlexibleWidth | kAutoresizingFlexibleHeight);
}

WebView::~WebView() {
    UIRuntime::cancel(this);
}

std::shared_ptr<WebView> WebView::me() {
    return self<WebView>();
}

// Puts the scroll view at index 0, beneath the other subviews. Repeated calls change nothing while
// it is still in place, and a later layout puts it back if it was taken out.
void WebView::ensureParts() {
    if (scrollView_->superview().get() != this) insertSubviewAtIndex(scrollView_, 0);
}

void WebView::didMoveToSuperview() {
    View::didMoveToSuperview();
    ensureParts();
}

void WebView::layoutSubviews() {
    ensureParts();
    scrollView_->setFrame(bounds());
}

void WebView::setLoadScript(LoadScript script) {
    testState().script = std::move(script);
}

const std::vector<std::shared_ptr<URLRequest>>& WebView::recordedRequests() {
    return testState().requests;
}

void WebView::resetForTesting() {
    testState() = WebViewTestState();
}

void WebView::loadRequest(const std::shared_ptr<URLRequest>& request) {
    if (!request) return;
    html_.clear();
    start(request, WebViewNavigationType::Other, -1);
}

void WebView::loadHTMLString(const std::string& html, const URLPtr& baseURL) {
    auto url = baseURL ? baseURL : URL::URLWithString("about:blank");
    // The markup is kept only when the delegate accepts the load, so a refusal leaves the earlier
    // string.
    if (start(URLRequest::requestWithURL(url), WebViewNavigationType::Other, -1)) html_ = html;
}

void WebView::reload() {
    // Reloading keeps the history position. If no load has finished yet, index_ is -1 and the
    // reload is added as a new entry.
    if (request_) start(request_, WebViewNavigationType::Reload, index_);
}

// index_ stays put until settle finishes the load, so a refused, failed or cancelled move leaves
// the position unchanged.
void WebView::goBack() {
    if (canGoBack())
        start(history_[static_cast<std::size_t>(index_ - 1)], WebViewNavigationType::BackForward, index_ - 1);
}

void WebView::goForward() {
    if (canGoForward())
        start(history_[static_cast<std::size_t>(index_ + 1)], WebViewNavigationType::BackForward, index_ + 1);
}

// Relative URLs resolve against the current request. True means only that the load was accepted;
// its outcome comes later.
bool WebView::pageRequestsURL(const std::string& url, WebViewNavigationType type) {
    auto u = URL::URLWithString(url, request_ ? request_->URL() : nullptr);
    if (!u) return false;
    return start(URLRequest::requestWithURL(u), type, -1);
}

void WebView::cancelRunning() {
    if (!loading_) return;
    // Cleared before the delegate is told, so a stopLoading from its callback returns at once. The
    // new generation makes an already scheduled began do nothing.
    loading_ = false;
    ++generation_;
    UIRuntime::cancel(this);
    if (auto d = delegate())
        if (auto wv = me()) d->didFailLoadWithError(wv, cancelledError(request_));
}

void WebView::stopLoading() {
    cancelRunning();
}

bool WebView::start(const std::shared_ptr<URLRequest>& request, WebViewNavigationType type, long historyTarget) {
    auto wv = me();
    auto d = delegate();
    // A refusal returns before anything changes, so a load already running carries on.
    if (d && wv && !d->shouldStartLoadWithRequest(wv, request, type)) return false;
    // Must come before request_ is replaced, because the cancelled error carries the old request's
    // URL.
    cancelRunning();
    testState().requests.push_back(request);
    request_ = request;
    loading_ = true;
    started_ = false;
    redirects_ = 0;
    historyTarget_ = historyTarget;
    long generation = ++generation_;
    std::weak_ptr<WebView> weak = wv;
    UIRuntime::after(0, this, [weak, generation] {
        if (auto w = weak.lock()) w->began(generation);
    });
    return true;
}

void WebView::began(long generation) {
    if (generation != generation_ || !loading_) return;
    started_ = true;
    if (auto d = delegate())
        if (auto wv = me()) d->webViewDidStartLoad(wv);
    // The delegate may have stopped this load or started another in webViewDidStartLoad, so the
    // check is repeated before the script runs.
    if (generation != generation_ || !loading_) return;
    auto& script = testState().script;
    settle(script ? script(*request_) : WebViewLoadOutcome::finish());
}

void WebView::settle(WebViewLoadOutcome outcome) {
    auto wv = me();
    auto d = delegate();
    switch (outcome.kind) {
        case WebViewLoadOutcome::Kind::Pending:
            return;
        case WebViewLoadOutcome::Kind::Finish:
            // Cleared before the callback, so a load the delegate starts there does not cancel
            // this finished one.
            loading_ = false;
            if (historyTarget_ >= 0) {
                index_ = historyTarget_;
            } else {
                // A new page drops the forward entries: with 4 entries and index_ 1, the history
                // shrinks to 2, then grows to 3 with index_ 2.
                if (index_ + 1 < static_cast<long>(history_.size()))
                    history_.resize(static_cast<std::size_t>(index_ + 1));
                history_.push_back(request_);
                index_ = static_cast<long>(history_.size()) - 1;
            }
            if (d && wv) d->webViewDidFinishLoad(wv);
            return;
        case WebViewLoadOutcome::Kind::Fail:
            loading_ = false;
            if (d && wv) d->didFailLoadWithError(wv, outcome.error);
            return;
        case WebViewLoadOutcome::Kind::Redirect: {
            auto url = URL::URLWithString(outcome.redirectURL, request_ ? request_->URL() : nullptr);
            auto next = url ? URLRequest::requestWithURL(url) : nullptr;
            // The 20th redirect is followed and the 21st fails. A URL that cannot be resolved ends
            // with the same error.
            if (!next || ++redirects_ > kMaximumRedirects) {
                loading_ = false;
                if (d && wv)
                    d->didFailLoadWithError(wv, Error::withDescription(kURLErrorDomain, kURLErrorHTTPTooManyRedirects,
                                                                       "too many HTTP redirects"));
                return;
            }
            if (d && wv && !d->shouldStartLoadWithRequest(wv, next, WebViewNavigationType::Other)) {
                loading_ = false;
                if (d && wv)
                    d->didFailLoadWithError(wv,
                                            Error::withDescription(kWebKitErrorDomain, kWebKitErrorFrameLoadInterrupted,
                                                                   "Frame load interrupted"));
                return;
            }
            testState().requests.push_back(next);
            request_ = next;
            auto& script = testState().script;
            // Settles the next hop within the same load: historyTarget_ is kept, so a redirected
            // back move still lands on its entry.
            settle(script ? script(*request_) : WebViewLoadOutcome::finish());
            return;
        }
    }
}

bool WebView::finishLoad() {
    // A load accepted by start but not yet begun cannot be ended here.
    if (!loading_ || !started_) return false;
    settle(WebViewLoadOutcome::finish());
    return true;
}

bool WebView::failLoad(const ErrorPtr& error) {
    if (!loading_ || !started_) return false;
    settle(WebViewLoadOutcome::fail(error));
    return true;
}

std::string WebView::screenText() const {
    std::string url = request_ && request_->URL() ? request_->URL()->absoluteString() : "";
    return "web \"" + url + "\"" + (loading_ ? " (loading)" : "");
}

}  // namespace pf
