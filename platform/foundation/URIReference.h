#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace pf {

/// A URI reference split into its RFC 3986 components, each kept as written
/// (percent escapes not decoded). Absent and empty components differ:
/// "http://a/?" has an empty query, "http://a/" none.
class URIReference {
public:
    std::optional<std::string> scheme;
    std::optional<std::string> authority;
    std::string path;
    std::optional<std::string> query;
    std::optional<std::string> fragment;

    /// The parts of an authority.
    struct Authority {
        std::optional<std::string> userinfo;
        /// As written; an IP literal keeps its brackets.
        std::string host;
        /// The digits after ":", empty for "host:"; none without ":".
        std::optional<std::string> port;
    };

    /// Parses text by the RFC 3986 grammar. None for text that is not a URI
    /// reference: characters outside the grammar (space, quote, angle and
    /// curly brackets, backslash, "^", "`", "|", controls, non-ASCII), square
    /// brackets outside an IP literal host, a second "#", a malformed escape, a
    /// malformed scheme, host or port (a port above 65535 included).
    static std::optional<URIReference> parse(std::string_view text);
    static std::optional<Authority> splitAuthority(std::string_view authority);

    /// The target of this reference against a base (RFC 3986 section 5.2,
    /// strict: a reference with a scheme is taken as it is).
    URIReference resolvedAgainst(const URIReference& base) const;
    static std::string removeDotSegments(std::string_view path);

    /// The text of the reference (RFC 3986 section 5.3).
    std::string toString() const;

    bool operator==(const URIReference&) const = default;
};

}  // namespace pf
