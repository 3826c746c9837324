/*
 * Splits a URI reference into its parts, resolves a relative one against a base and joins the
 * parts again. parse first checks the characters and escapes of the whole text, then cuts scheme,
 * authority, path, query and fragment off the front in that order. It decodes and normalises
 * nothing: escapes and letter case stay as written. A part that is absent stays distinct from one
 * that is empty, which both resolvedAgainst and toString rely on.
 */
#include "platform/foundation/URIReference.h"

#include <arpa/inet.h>

#include <cstring>

namespace pf {

namespace {

bool isAlpha(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}
bool isHex(char c) {
    return isAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
bool isUnreserved(char c) {
    return isAlpha(c) || isAsciiDigit(c) || c == '-' || c == '.' || c == '_' || c == '~';
}
bool isSubDelim(char c) {
    // strchr also finds the terminating zero, so a zero byte has to be ruled out explicitly.
    return std::strchr("!$&'()*+,;=", c) != nullptr && c != '\0';
}
bool isGenDelim(char c) {
    return std::strchr(":/?#[]@", c) != nullptr && c != '\0';
}

// Every character of the text belongs to the URI grammar and every "%"
// starts a well-formed escape.
bool hasOnlyURICharacters(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '%') {
            // Both digits must lie within the text: "%4" fails because 0 + 2 reaches its size of
            // 2.
            if (i + 2 >= text.size() || !isHex(text[i + 1]) || !isHex(text[i + 2])) return false;
            i += 2;
        } else if (!isUnreserved(c) && !isSubDelim(c) && !isGenDelim(c)) {
            return false;
        }
    }
    return true;
}

// pchar plus the extra characters a component allows; escapes are checked already.
bool allPChar(std::string_view text, std::string_view extra) {
    for (char c : text) {
        if (c == '%' || isUnreserved(c) || isSubDelim(c) || c == ':' || c == '@') continue;
        if (extra.find(c) != std::string_view::npos) continue;
        return false;
    }
    return true;
}

// Refuses an empty scheme too, so parse rejects ":a".
bool validScheme(std::string_view s) {
    if (s.empty() || !isAlpha(s[0])) return false;
    for (char c : s)
        if (!isAlpha(c) && !isAsciiDigit(c) && c != '+' && c != '-' && c != '.') return false;
    return true;
}

bool validIPLiteral(std::string_view inside) {
    if (inside.empty()) return false;
    if (inside[0] == 'v' || inside[0] == 'V') {
        // IPvFuture: "v" 1*HEXDIG "." 1*( unreserved / sub-delims / ":" )
        std::size_t i = 1;
        while (i < inside.size() && isHex(inside[i])) ++i;
        // Needs a hex digit, the dot and something after it: "v1.a" passes, "v.a" and "v1." do
        // not.
        if (i == 1 || i >= inside.size() || inside[i] != '.' || i + 1 == inside.size()) return false;
        for (++i; i < inside.size(); ++i)
            if (!isUnreserved(inside[i]) && !isSubDelim(inside[i]) && inside[i] != ':') return false;
        return true;
    }
    // inet_pton needs a zero-terminated string, which a view does not promise.
    std::string text(inside);
    in6_addr address;
    return inet_pton(AF_INET6, text.c_str(), &address) == 1;
}

// Replaces what follows the last slash of the base path: "/b/c/d" and "g" give "/b/c/g". A base
// with an authority but no path contributes a slash, so that host and path do not run together.
std::string merged(const URIReference& base, std::string_view relativePath) {
    std::string out;
    if (base.authority && base.path.empty()) {
        out.push_back('/');
    } else if (auto slash = base.path.rfind('/'); slash != std::string::npos) {
        out.append(base.path, 0, slash + 1);
    }
    out.append(relativePath);
    return out;
}

}  // namespace

std::optional<URIReference::Authority> URIReference::splitAuthority(std::string_view authority) {
    Authority out;
    std::string_view hostPort = authority;
    // Splitting at the last "@" leaves any earlier one in the userinfo, where the check refuses
    // it.
    if (auto at = authority.rfind('@'); at != std::string_view::npos) {
        std::string_view userinfo = authority.substr(0, at);
        for (char c : userinfo)
            if (!(c == '%' || isUnreserved(c) || isSubDelim(c) || c == ':')) return std::nullopt;
        out.userinfo = std::string(userinfo);
        hostPort = authority.substr(at + 1);
    }
    std::string_view rest;
    if (!hostPort.empty() && hostPort[0] == '[') {
        auto close = hostPort.find(']');
        if (close == std::string_view::npos || !validIPLiteral(hostPort.substr(1, close - 1))) return std::nullopt;
        // The host keeps its brackets: "[::1]:80" gives the host "[::1]" and leaves ":80".
        out.host = std::string(hostPort.substr(0, close + 1));
        rest = hostPort.substr(close + 1);
        if (!rest.empty() && rest[0] != ':') return std::nullopt;
    } else {
        auto colon = hostPort.find(':');
        std::string_view host = hostPort.substr(0, colon);
        for (char c : host)
            if (!(c == '%' || isUnreserved(c) || isSubDelim(c))) return std::nullopt;
        out.host = std::string(host);
        if (colon != std::string_view::npos) rest = hostPort.substr(colon);
    }
    if (!rest.empty()) {
        // rest starts with the colon here. A colon without digits, as in "host:", is accepted and
        // sets an empty port.
        std::string_view digits = rest.substr(1);
        unsigned long value = 0;
        for (char c : digits) {
            if (!isAsciiDigit(c)) return std::nullopt;
            value = value * 10 + static_cast<unsigned long>(c - '0');
            // Checked after each digit, so a long run of digits cannot overflow value. Leading
            // zeros stay in the stored text.
            if (value > 65535) return std::nullopt;
        }
        out.port = std::string(digits);
    }
    return out;
}

std::optional<URIReference> URIReference::parse(std::string_view text) {
    if (!hasOnlyURICharacters(text)) return std::nullopt;
    URIReference ref;
    std::string_view rest = text;

    auto firstDelimiter = rest.find_first_of(":/?#");
    if (firstDelimiter != std::string_view::npos && rest[firstDelimiter] == ':') {
        // A colon before any "/", "?" or "#" ends a scheme; a relative
        // reference may not have one in its first segment.
        std::string_view scheme = rest.substr(0, firstDelimiter);
        if (!validScheme(scheme)) return std::nullopt;
        ref.scheme = std::string(scheme);
        rest.remove_prefix(firstDelimiter + 1);
    }

    if (rest.starts_with("//")) {
        rest.remove_prefix(2);
        auto end = rest.find_first_of("/?#");
        std::string_view authority = rest.substr(0, end);
        // The split serves as a check here; the authority is stored whole.
        if (!splitAuthority(authority)) return std::nullopt;
        ref.authority = std::string(authority);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
    }

    auto pathEnd = rest.find_first_of("?#");
    std::string_view path = rest.substr(0, pathEnd);
    if (!allPChar(path, "/")) return std::nullopt;
    ref.path = std::string(path);
    rest.remove_prefix(pathEnd == std::string_view::npos ? rest.size() : pathEnd);

    if (!rest.empty() && rest[0] == '?') {
        auto end = rest.find('#');
        // end counts from the "?", so "?q=1#f" has end 4 and a query of 3 characters.
        std::string_view query = rest.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1);
        if (!allPChar(query, "/?")) return std::nullopt;
        ref.query = std::string(query);
        rest.remove_prefix(end == std::string_view::npos ? rest.size() : end);
    }
    if (!rest.empty() && rest[0] == '#') {
        std::string_view fragment = rest.substr(1);
        // A second "#" is refused here, as it is neither a pchar nor among the extras.
        if (!allPChar(fragment, "/?")) return std::nullopt;
        ref.fragment = std::string(fragment);
    }
    return ref;
}

// Moves segments from s to out, and each pass shortens s, so the loop ends. For "/a/b/../c", out
// grows to "/a/b", then "/../c" becomes "/c" and takes "/b" off again, and the result is "/a/c".
std::string URIReference::removeDotSegments(std::string_view input) {
    std::string out;
    std::string in(input);
    std::string_view s = in;
    while (!s.empty()) {
        if (s.starts_with("../")) {
            s.remove_prefix(3);
        } else if (s.starts_with("./")) {
            s.remove_prefix(2);
        } else if (s.starts_with("/./")) {
            // Leaves the second slash in place to start the next segment.
            s.remove_prefix(2);
        } else if (s == "/.") {
            s = "/";
        } else if (s.starts_with("/../") || s == "/..") {
            if (s == "/..")
                s = "/";
            else
                s.remove_prefix(3);
            auto slash = out.rfind('/');
            // With no segment left to drop, out stays empty, so "/../g" ends as "/g".
            out.erase(slash == std::string::npos ? 0 : slash);
        } else if (s == "." || s == "..") {
            s = {};
        } else {
            // Searching from 1 passes over the segment's own leading slash.
            auto next = s.find('/', 1);
            auto segment = s.substr(0, next);
            out += segment;
            s.remove_prefix(segment.size());
        }
    }
    return out;
}

URIReference URIReference::resolvedAgainst(const URIReference& base) const {
    URIReference target;
    if (scheme) {
        target = *this;
        target.path = removeDotSegments(path);
        return target;
    }
    if (authority) {
        target.authority = authority;
        target.path = removeDotSegments(path);
        target.query = query;
    } else {
        if (path.empty()) {
            target.path = base.path;
            target.query = query ? query : base.query;
        } else {
            if (path[0] == '/') {
                target.path = removeDotSegments(path);
            } else {
                target.path = removeDotSegments(merged(base, path));
            }
            target.query = query;
        }
        target.authority = base.authority;
    }
    target.scheme = base.scheme;
    // The base's fragment is never inherited, even when the reference has none.
    target.fragment = fragment;
    return target;
}

std::string URIReference::toString() const {
    std::string out;
    if (scheme) out += *scheme + ":";
    if (authority) out += "//" + *authority;
    out += path;
    // Tests presence, not content: "a?" has an empty query and keeps its question mark.
    if (query) out += "?" + *query;
    if (fragment) out += "#" + *fragment;
    return out;
}

}  // namespace pf
