#include "app/netmanager/VLRequestBuilder.h"

#include "app/http/RQEHTTPRequest.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Strings.h"

VLRequestBuilder::VLRequestBuilder(pf::URLPtr url) : url_(std::move(url)) {}

void VLRequestBuilder::addRequestHeader(const std::string& name, const std::string& value) {
    for (auto& [key, existing] : headers_) {
        if (key == name) {
            existing = value;
            return;
        }
    }
    headers_.emplace_back(name, value);
}

void VLRequestBuilder::updateRequestWithPostBody(const std::vector<std::string>& parameters) {
    const std::string body = pf::componentsJoinedByString(parameters, "&");
    requestMethod_ = "POST";
    postBody_ = pf::Data(body.begin(), body.end());
    addRequestHeader("Content-Type", "application/x-www-form-urlencoded");
    addRequestHeader("Content-Length", pf::format("%lu", static_cast<unsigned long>(body.size())));
}

std::shared_ptr<RQEHTTPRequest> VLRequestBuilder::makeRQEHTTPRequest() const {
    std::shared_ptr<RQEHTTPRequest> request = RQEHTTPRequest::requestWithURL(url_);
    request->setRequestMethod(requestMethod_);
    if (postBody_) request->setPostBody(std::make_shared<pf::Data>(*postBody_));
    for (const auto& [name, value] : headers_) request->addRequestHeader(name, value);
    request->setUserInfo(userInfo_);
    applyConnectionSettings(*request);
    return request;
}

void VLRequestBuilder::applyConnectionSettings(RQEHTTPRequest& request) const {
    request.setShouldAttemptPersistentConnection(false);
    const std::shared_ptr<VLRequestBuilderServices> services = VLRequestBuilderServicesProvider::current();
    if (!services) return;
    if (services->isConnectedToNASDevice()) request.setTimeOutSeconds(kNASTimeOutSeconds);
    // Only over HTTPS, and only to the service's own URLs: the credentials
    // answer its challenge and go before it on later requests there.
    if (url_ && pf::lowercaseString(url_->scheme().value_or("")) == "https") {
        if (std::optional<VLRequestBuilderServices::Credentials> c = services->hostedServiceCredentialsForURL(*url_)) {
            request.setUsername(c->username);
            request.setPassword(c->password);
        }
    }
}
