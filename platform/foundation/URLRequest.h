#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"

namespace pf {

enum class URLRequestCachePolicy : unsigned long {
    UseProtocolCachePolicy = 0,
    ReloadIgnoringLocalCacheData = 1,
    ReturnCacheDataElseLoad = 2,
    ReturnCacheDataDontLoad = 3,
};

/// What a load asks for: the URL, method, header fields, body, cache policy
/// and time-out. Mutable (it stands for the mutable form as well).
class URLRequest : public Object {
public:
    static constexpr double kDefaultTimeoutInterval = 60;

    explicit URLRequest(URLPtr url, URLRequestCachePolicy cachePolicy = URLRequestCachePolicy::UseProtocolCachePolicy,
                        double timeoutInterval = kDefaultTimeoutInterval);
    static std::shared_ptr<URLRequest> requestWithURL(URLPtr url);
    static std::shared_ptr<URLRequest> requestWithURL(URLPtr url, URLRequestCachePolicy cachePolicy,
                                                      double timeoutInterval);

    const URLPtr& URL() const { return url_; }
    void setURL(URLPtr url) { url_ = std::move(url); }
    URLRequestCachePolicy cachePolicy() const { return cachePolicy_; }
    void setCachePolicy(URLRequestCachePolicy p) { cachePolicy_ = p; }
    double timeoutInterval() const { return timeout_; }
    void setTimeoutInterval(double t) { timeout_ = t; }
    const URLPtr& mainDocumentURL() const { return mainDocumentURL_; }
    void setMainDocumentURL(URLPtr url) { mainDocumentURL_ = std::move(url); }

    /// "GET" unless set.
    const std::string& HTTPMethod() const { return method_; }
    void setHTTPMethod(std::string method) { method_ = std::move(method); }
    /// Header fields in the order first set; names compare without case.
    const std::vector<std::pair<std::string, std::string>>& allHTTPHeaderFields() const { return headers_; }
    std::optional<std::string> valueForHTTPHeaderField(const std::string& field) const;
    /// Replaces the field (none removes it).
    void setValueForHTTPHeaderField(const std::optional<std::string>& value, const std::string& field);
    /// Appends to the field, comma-separated.
    void addValueForHTTPHeaderField(const std::string& value, const std::string& field);
    const Data& HTTPBody() const { return body_; }
    void setHTTPBody(Data body) { body_ = std::move(body); }

    /// Whether the shared cookie storage adds and takes cookies (true unless set).
    bool HTTPShouldHandleCookies() const { return handleCookies_; }
    void setHTTPShouldHandleCookies(bool handle) { handleCookies_ = handle; }

    std::shared_ptr<URLRequest> copy() const { return std::make_shared<URLRequest>(*this); }

    std::string description() const override;
    bool isEqual(const Object& other) const override;

private:
    URLPtr url_;
    URLRequestCachePolicy cachePolicy_;
    double timeout_;
    URLPtr mainDocumentURL_;
    std::string method_ = "GET";
    std::vector<std::pair<std::string, std::string>> headers_;
    Data body_;
    bool handleCookies_ = true;
};

using URLRequestPtr = std::shared_ptr<URLRequest>;

}  // namespace pf
