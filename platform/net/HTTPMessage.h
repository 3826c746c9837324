#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"

namespace pf {

inline constexpr const char* kHTTPVersion1_0 = "HTTP/1.0";
inline constexpr const char* kHTTPVersion1_1 = "HTTP/1.1";
/// The most header bytes an empty message takes before it refuses the rest.
inline constexpr std::size_t kHTTPMessageHeaderLimit = 64 * 1024;

/// An HTTP request or response head: method and URL or status line, version
/// and header fields (names keep their case and order; lookups ignore case).
class HTTPMessage : public Object {
public:
    /// A request. The URL is absolute (its fragment is never sent); the version
    /// is kHTTPVersion1_0 or kHTTPVersion1_1. None for an empty method or an
    /// unknown version.
    static std::shared_ptr<HTTPMessage> createRequest(std::string method, std::string url, std::string version);
    /// A request to the URL's absolute string, which keeps the parsed URL
    /// too when the URL has no base, so that sending it parses nothing again.
    static std::shared_ptr<HTTPMessage> createRequest(std::string method, const URLPtr& url, std::string version);
    /// A complete response head, as the transport builds it.
    static std::shared_ptr<HTTPMessage> createResponse(long statusCode, std::string statusLine, std::string version,
                                                       std::vector<std::pair<std::string, std::string>> fields);

    /// An empty request or response that takes its bytes as they come
    /// (appendBytes); its header is complete once its empty line came.
    static std::shared_ptr<HTTPMessage> createEmpty(bool isRequest);

    /// Adds received bytes: first to the header, then, once it is complete,
    /// to the body. False when the header is malformed or longer than
    /// kHTTPMessageHeaderLimit; the message then takes nothing more.
    bool appendBytes(const std::uint8_t* bytes, std::size_t length);
    /// The bytes the header took, its empty line included (0 until complete).
    std::size_t headerLength() const { return headerLength_; }
    /// The message on the wire: start line, the fields as they are, the
    /// empty line and the body.
    Data serializedMessage() const;

    bool isRequest() const { return isRequest_; }

    /// Sets a field (replacing one of the same name) or, with none, removes it.
    /// A name that is not an HTTP token, or a value with CR, LF or NUL, is
    /// refused: the call answers false and the message can no longer be sent.
    bool setHeaderFieldValue(std::string_view name, std::optional<std::string_view> value);
    std::optional<std::string> headerFieldValue(std::string_view name) const;
    /// Name to value, in the order the fields came.
    Dictionary allHeaderFields() const;
    const std::vector<std::pair<std::string, std::string>>& headerFields() const { return fields_; }
    /// Whether every field set so far was acceptable.
    bool isValid() const { return valid_; }

    /// The body the message carries; none when it has none.
    const std::optional<Data>& body() const { return body_; }
    void setBody(std::optional<Data> body) { body_ = std::move(body); }

    const std::string& requestMethod() const { return method_; }
    const std::string& requestURL() const { return url_; }
    /// The parsed request URL, when the message was made from one; its
    /// absolute string is requestURL().
    const URLPtr& parsedRequestURL() const { return parsedURL_; }
    const std::string& version() const { return version_; }

    bool isHeaderComplete() const { return headerComplete_; }
    long responseStatusCode() const { return statusCode_; }
    /// The whole status line, "HTTP/1.1 200 OK".
    const std::string& responseStatusLine() const { return statusLine_; }

    std::string description() const override;

private:
    struct Parse;
    HTTPMessage() = default;
    bool parseHeader();

    bool isRequest_ = true;
    bool valid_ = true;
    std::string method_;
    std::string url_;
    URLPtr parsedURL_;
    std::string version_;
    long statusCode_ = 0;
    std::string statusLine_;
    std::vector<std::pair<std::string, std::string>> fields_;
    std::optional<Data> body_;
    bool headerComplete_ = true;
    std::size_t headerLength_ = 0;
    std::shared_ptr<Parse> parse_;  // an empty message until its header is complete
};

using HTTPMessagePtr = std::shared_ptr<HTTPMessage>;

}  // namespace pf
