// Cookies: the "Cookie" header from the shared storage and the request's own
// cookies, response cookies into the storage, and the process-wide list of
// the cookies this session put there.

#include <algorithm>
#include <mutex>

#include "app/http/RQEHTTPRequest.h"

namespace {

struct Session {
    std::recursive_mutex lock;  // sessionCookiesLock
    std::vector<pf::HTTPCookiePtr> cookies;
};

// Kept for the life of the process, like the network thread that reads it.
Session& session() {
    static auto* s = new Session;
    return *s;
}

}  // namespace

std::vector<pf::HTTPCookiePtr> RQEHTTPRequest::requestCookies() const {
    std::lock_guard lock(cancelledLock_);
    return requestCookies_;
}

void RQEHTTPRequest::setRequestCookies(std::vector<pf::HTTPCookiePtr> cookies) {
    std::lock_guard lock(cancelledLock_);
    requestCookies_ = std::move(cookies);
}

void RQEHTTPRequest::applyCookieHeader() {
    std::lock_guard lock(cancelledLock_);
    if (useCookiePersistence_ && url_) {
        // A URL without a base is its own absolute URL: not parsed again.
        auto stored = pf::HTTPCookieStorage::sharedHTTPCookieStorage().cookiesForURL(
            url_->baseURL() ? *url_->absoluteURL() : *url_);
        requestCookies_.insert(requestCookies_.end(), stored.begin(), stored.end());
    }
    auto main = mainRequest();
    const auto cookies = main ? main->requestCookies() : requestCookies_;
    if (cookies.empty()) return;
    // The plain join: names and values go as they are (the transport refuses
    // line breaks in header values).
    std::string header;
    for (const auto& cookie : cookies) {
        if (!header.empty()) header += "; ";
        header += cookie->name() + "=" + cookie->value();
    }
    addRequestHeader("Cookie", header);
}

void RQEHTTPRequest::storeResponseCookies(const pf::HTTPMessage& response) {
    if (!url_) return;
    responseCookies_ = pf::HTTPCookie::cookiesWithResponseHeaderFields(response.headerFields(), *url_);
    if (!useCookiePersistence_ || responseCookies_.empty()) return;
    pf::HTTPCookieStorage::sharedHTTPCookieStorage().setCookies(responseCookies_, *url_);
    for (const auto& cookie : responseCookies_) addSessionCookie(cookie);
}

std::vector<pf::HTTPCookiePtr> RQEHTTPRequest::sessionCookies() {
    std::lock_guard lock(session().lock);
    return session().cookies;
}

void RQEHTTPRequest::setSessionCookies(std::vector<pf::HTTPCookiePtr> cookies) {
    auto& s = session();
    std::lock_guard lock(s.lock);
    auto& storage = pf::HTTPCookieStorage::sharedHTTPCookieStorage();
    for (const auto& cookie : s.cookies) storage.deleteCookie(*cookie);
    s.cookies = std::move(cookies);
}

void RQEHTTPRequest::addSessionCookie(const pf::HTTPCookiePtr& cookie) {
    if (!cookie) return;
    auto& s = session();
    std::lock_guard lock(s.lock);
    auto same = std::find_if(s.cookies.begin(), s.cookies.end(), [&](const pf::HTTPCookiePtr& c) {
        return c->domain() == cookie->domain() && c->path() == cookie->path() && c->name() == cookie->name();
    });
    if (same != s.cookies.end()) s.cookies.erase(same);
    s.cookies.push_back(cookie);
}
