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

/// The head of an HTTP response as URL loading hands it out.
class HTTPURLResponse : public Object {
public:
    HTTPURLResponse(URLPtr url, long statusCode, std::vector<std::pair<std::string, std::string>> headerFields);

    const URLPtr& URL() const { return url_; }
    long statusCode() const { return statusCode_; }
    /// Content-Length when the server gave a decimal one, else -1.
    long long expectedContentLength() const { return expectedContentLength_; }
    /// The MIME type of Content-Type, lower case, without parameters.
    std::string MIMEType() const;
    const std::vector<std::pair<std::string, std::string>>& headerFields() const { return fields_; }
    Dictionary allHeaderFields() const;
    std::optional<std::string> valueForHTTPHeaderField(std::string_view name) const;

    std::string description() const override;

private:
    URLPtr url_;
    long statusCode_;
    std::vector<std::pair<std::string, std::string>> fields_;
    long long expectedContentLength_ = -1;
};

using HTTPURLResponsePtr = std::shared_ptr<const HTTPURLResponse>;

/// A response with its body, as the URL cache keeps it.
struct CachedURLResponse {
    HTTPURLResponsePtr response;
    Data data;
};

using CachedURLResponsePtr = std::shared_ptr<const CachedURLResponse>;

}  // namespace pf
