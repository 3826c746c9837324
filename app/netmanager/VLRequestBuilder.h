#pragma once

// Turns a device or hosted-service URL into a request-engine request with
// the settings every web-service call shares: no persistent connection, a
// longer time-out while the app talks to a NAS, and the hosted service's
// credentials for its own HTTPS URLs.

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/foundation/VLServiceProvider.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"

class RQEHTTPRequest;

/// What the builder asks of the connection managers.
class VLRequestBuilderServices {
public:
    struct Credentials {
        std::string username;
        std::string password;
    };

    virtual ~VLRequestBuilderServices() = default;
    virtual bool isConnectedToNASDevice() const { return false; }
    /// The hosted remote-access service's stored user name and password, when
    /// it recognises the URL as one of its own.
    virtual std::optional<Credentials> hostedServiceCredentialsForURL(const pf::URL& url) const {
        (void)url;
        return std::nullopt;
    }
};

using VLRequestBuilderServicesProvider = VLServiceProvider<VLRequestBuilderServices>;

class VLRequestBuilder {
public:
    /// A NAS answers within this time rather than the engine's default.
    static constexpr double kNASTimeOutSeconds = 30;

    /// A builder for a GET request to the URL.
    explicit VLRequestBuilder(pf::URLPtr url);

    const pf::URLPtr& url() const { return url_; }
    const std::string& requestMethod() const { return requestMethod_; }
    void setRequestMethod(std::string method) { requestMethod_ = std::move(method); }
    void setPostBody(pf::Data body) { postBody_ = std::move(body); }
    void addRequestHeader(const std::string& name, const std::string& value);
    void setUserInfo(pf::Value userInfo) { userInfo_ = std::move(userInfo); }

    /// A form POST: method "POST", the parameters joined with "&" as the
    /// UTF-8 body, "Content-Type" "application/x-www-form-urlencoded" and
    /// "Content-Length" the body's length.
    void updateRequestWithPostBody(const std::vector<std::string>& parameters);

    /// A new, unstarted engine request for the builder's URL with its method,
    /// a copy of its body, its headers and user info.
    std::shared_ptr<RQEHTTPRequest> makeRQEHTTPRequest() const;
    /// The connection, time-out and credential settings alone, on a request
    /// made elsewhere (a form request for the builder's URL).
    void applyConnectionSettings(RQEHTTPRequest& request) const;

private:
    pf::URLPtr url_;
    std::string requestMethod_ = "GET";
    std::optional<pf::Data> postBody_;
    std::vector<std::pair<std::string, std::string>> headers_;
    pf::Value userInfo_;
};
