#include "platform/foundation/URLRequest.h"

#include <strings.h>

#include <algorithm>

namespace pf {

namespace {

bool sameField(const std::string& a, const std::string& b) {
    return a.size() == b.size() && ::strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

}  // namespace

URLRequest::URLRequest(URLPtr url, URLRequestCachePolicy cachePolicy, double timeoutInterval)
    : url_(std::move(url)), cachePolicy_(cachePolicy), timeout_(timeoutInterval) {}

std::shared_ptr<URLRequest> URLRequest::requestWithURL(URLPtr url) {
    return std::make_shared<URLRequest>(std::move(url));
}

std::shared_ptr<URLRequest> URLRequest::requestWithURL(URLPtr url, URLRequestCachePolicy cachePolicy,
                                                       double timeoutInterval) {
    return std::make_shared<URLRequest>(std::move(url), cachePolicy, timeoutInterval);
}

std::optional<std::string> URLRequest::valueForHTTPHeaderField(const std::string& field) const {
    for (auto& [name, value] : headers_)
        if (sameField(name, field)) return value;
    return std::nullopt;
}

void URLRequest::setValueForHTTPHeaderField(const std::optional<std::string>& value, const std::string& field) {
    auto it = std::find_if(headers_.begin(), headers_.end(), [&](auto& h) { return sameField(h.first, field); });
    if (!value) {
        if (it != headers_.end()) headers_.erase(it);
    } else if (it != headers_.end()) {
        it->second = *value;
    } else {
        headers_.emplace_back(field, *value);
    }
}

void URLRequest::addValueForHTTPHeaderField(const std::string& value, const std::string& field) {
    auto old = valueForHTTPHeaderField(field);
    setValueForHTTPHeaderField(old ? *old + "," + value : value, field);
}

std::string URLRequest::description() const {
    return "<URLRequest: " + (url_ ? url_->absoluteString() : std::string("(null)")) + ">";
}

bool URLRequest::isEqual(const Object& other) const {
    auto* o = dynamic_cast<const URLRequest*>(&other);
    if (!o) return false;
    bool sameURL = (!url_ && !o->url_) || (url_ && o->url_ && url_->isEqual(*o->url_));
    return sameURL && method_ == o->method_ && headers_ == o->headers_ && body_ == o->body_ &&
           cachePolicy_ == o->cachePolicy_ && timeout_ == o->timeout_;
}

}  // namespace pf
