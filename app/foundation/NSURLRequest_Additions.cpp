#include "app/foundation/NSURLRequest_Additions.h"

#include <optional>
#include <string>

#include "platform/foundation/URIReference.h"

namespace {

/// "host" or "host:port" as written in the URL (an IP literal keeps its
/// brackets); the user info never goes into a header.
std::optional<std::string> hostHeaderValue(const pf::URL& url) {
    const auto& authority = url.components().authority;
    if (!authority) return std::nullopt;
    auto parts = pf::URIReference::splitAuthority(*authority);
    if (!parts || parts->host.empty()) return std::nullopt;
    std::string value = parts->host;
    if (parts->port && !parts->port->empty()) value += ":" + *parts->port;
    return value;
}

}  // namespace

pf::HTTPMessagePtr createRequestByChangingURLTo(const pf::URL& url, const pf::HTTPMessage& request) {
    if (!request.isRequest()) return nullptr;
    auto host = hostHeaderValue(url);
    if (!host) return nullptr;
    auto copy = pf::HTTPMessage::createRequest(request.requestMethod(), url.absoluteString(), pf::kHTTPVersion1_1);
    if (!copy) return nullptr;
    if (request.body()) copy->setBody(request.body());
    for (const auto& [name, value] : request.headerFields()) copy->setHeaderFieldValue(name, value);
    copy->setHeaderFieldValue("Host", *host);
    return copy;
}

pf::URLRequestPtr urlRequestFromCFHTTPMessage(const pf::HTTPMessage& message) {
    if (!message.isRequest()) return nullptr;
    auto url = pf::URL::URLWithString(message.requestURL());
    if (!url) return nullptr;
    auto request = pf::URLRequest::requestWithURL(url);
    for (const auto& [name, value] : message.headerFields()) request->setValueForHTTPHeaderField(value, name);
    request->setHTTPMethod(message.requestMethod());
    if (message.body()) request->setHTTPBody(*message.body());
    return request;
}
