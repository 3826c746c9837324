/*
 * Holds the status and header fields of one HTTP response and answers questions about them. The
 * fields keep their given order, and lookups ignore ASCII case.
 */
#include "platform/net/URLResponse.h"

#include <algorithm>
#include <cctype>

#include "platform/foundation/Format.h"
#include "platform/foundation/detail/Ascii.h"

namespace pf {

HTTPURLResponse::HTTPURLResponse(URLPtr url, long statusCode,
                                 std::vector<std::pair<std::string, std::string>> headerFields)
    : url_(std::move(url)), statusCode_(statusCode), fields_(std::move(headerFields)) {
    if (auto length = valueForHTTPHeaderField("Content-Length")) {
        const std::string& s = *length;
        // At most 18 digits pass, which always fit a long long, so stoll cannot throw. Values such
        // as "+5" or an empty one leave the length at -1.
        if (!s.empty() && s.size() < 19 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; }))
            expectedContentLength_ = std::stoll(s);
    }
}

// " Text/HTML ; charset=utf-8" becomes "text/html". A value of blanks alone ends up empty, since
// npos + 1 wraps to 0 and the first erase clears it all.
std::string HTTPURLResponse::MIMEType() const {
    auto type = valueForHTTPHeaderField("Content-Type");
    if (!type) return {};
    std::string t = type->substr(0, type->find(';'));
    t.erase(t.find_last_not_of(" \t") + 1);
    t.erase(0, t.find_first_not_of(" \t"));
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return t;
}

Dictionary HTTPURLResponse::allHeaderFields() const {
    Dictionary d;
    for (const auto& [name, value] : fields_) d.set(name, value);
    return d;
}

// When a field occurs more than once, the first one wins.
std::optional<std::string> HTTPURLResponse::valueForHTTPHeaderField(std::string_view name) const {
    for (const auto& [n, v] : fields_)
        if (detail::equalsIgnoringAsciiCase(n, name)) return v;
    return std::nullopt;
}

std::string HTTPURLResponse::description() const {
    return format("<HTTPURLResponse %@ %ld>", url_ ? url_->absoluteString() : std::string(), statusCode_);
}

}  // namespace pf
