#include "platform/net/HTTPMessage.h"

#include <algorithm>
#include <cctype>

#include "platform/foundation/detail/Ascii.h"

namespace pf {

namespace {

// RFC 9110 token characters.
bool isHeaderTokenChar(unsigned char c) {
    if (std::isalnum(c)) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(static_cast<char>(c)) != std::string_view::npos;
}

bool isToken(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return isHeaderTokenChar(c); });
}

bool isFieldValue(std::string_view s) {
    return std::none_of(s.begin(), s.end(), [](char c) { return c == '\r' || c == '\n' || c == '\0'; });
}

}  // namespace

std::shared_ptr<HTTPMessage> HTTPMessage::createRequest(std::string method, std::string url, std::string version) {
    if (!isToken(method) || (version != kHTTPVersion1_0 && version != kHTTPVersion1_1)) return nullptr;
    if (!isFieldValue(url) || url.find(' ') != std::string::npos) return nullptr;
    std::shared_ptr<HTTPMessage> m(new HTTPMessage);
    m->method_ = std::move(method);
    m->url_ = std::move(url);
    m->version_ = std::move(version);
    return m;
}

std::shared_ptr<HTTPMessage> HTTPMessage::createRequest(std::string method, const URLPtr& url, std::string version) {
    if (!url) return nullptr;
    auto m = createRequest(std::move(method), url->absoluteString(), std::move(version));
    // With a base, the absolute string is made from the resolved parts: the
    // transport parses that text, as it would any other.
    if (m && !url->baseURL()) m->parsedURL_ = url;
    return m;
}

std::shared_ptr<HTTPMessage> HTTPMessage::createResponse(long statusCode, std::string statusLine, std::string version,
                                                         std::vector<std::pair<std::string, std::string>> fields) {
    std::shared_ptr<HTTPMessage> m(new HTTPMessage);
    m->isRequest_ = false;
    m->statusCode_ = statusCode;
    m->statusLine_ = std::move(statusLine);
    m->version_ = std::move(version);
    m->fields_ = std::move(fields);
    return m;
}

bool HTTPMessage::setHeaderFieldValue(std::string_view name, std::optional<std::string_view> value) {
    if (!isToken(name) || (value && !isFieldValue(*value))) {
        valid_ = false;
        return false;
    }
    auto it = std::find_if(fields_.begin(), fields_.end(),
                           [&](const auto& f) { return detail::equalsIgnoringAsciiCase(f.first, name); });
    if (!value) {
        if (it != fields_.end()) fields_.erase(it);
    } else if (it != fields_.end()) {
        it->second = std::string(*value);
    } else {
        fields_.emplace_back(std::string(name), std::string(*value));
    }
    return true;
}

std::optional<std::string> HTTPMessage::headerFieldValue(std::string_view name) const {
    for (const auto& f : fields_) {
        if (detail::equalsIgnoringAsciiCase(f.first, name)) return f.second;
    }
    return std::nullopt;
}

Dictionary HTTPMessage::allHeaderFields() const {
    Dictionary d;
    for (const auto& f : fields_) d.set(f.first, f.second);
    return d;
}

std::string HTTPMessage::description() const {
    if (isRequest_) return method_ + " " + url_ + " " + version_;
    return statusLine_;
}

}  // namespace pf
