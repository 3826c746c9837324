/*
 * Holds the parts of a URL separately in percent-encoded form and converts at the edges: plain
 * setters encode, plain getters decode, and the percent-encoded setters check their text and store
 * it unchanged. Parsing fills the parts through URIReference. string joins them again and parses
 * the outcome as a last check, and URL and URLRelativeToURL build on that text. An absent part and
 * an empty one are kept apart throughout, since they give different URLs.
 */
#include "platform/foundation/URLComponents.h"

#include <arpa/inet.h>

#include "platform/foundation/PercentEncoding.h"
#include "platform/foundation/URIReference.h"
#include "platform/foundation/URL.h"

namespace pf {

namespace {

// An absent part stays absent, and text that can't be decoded comes back as stored, so the result
// is empty only for absent input.
std::optional<std::string> decoded(const std::optional<std::string>& text) {
    if (!text) return std::nullopt;
    auto out = stringByRemovingPercentEncoding(*text);
    return out ? out : text;
}

std::optional<std::string> encoded(const std::optional<std::string>& text, const URLCharacterSet& allowed) {
    if (!text) return std::nullopt;
    return stringByAddingPercentEncoding(*text, allowed);
}

// Text made only of characters of the set and well-formed escapes.
bool isEncodedWith(std::string_view text, const URLCharacterSet& allowed) {
    // Checking the escapes first lets the loop pass over "%"; the hex digits after it are letters
    // and digits that the URL sets contain.
    if (!hasValidPercentEscapes(text)) return false;
    for (unsigned char c : text)
        if (c != '%' && !allowed.contains(c)) return false;
    return true;
}

bool isValidScheme(std::string_view s) {
    auto alpha = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    // The first character must be a letter, so "h2" is valid and "2h" is not.
    if (s.empty() || !alpha(s[0])) return false;
    for (char c : s)
        if (!alpha(c) && !(c >= '0' && c <= '9') && c != '+' && c != '-' && c != '.') return false;
    return true;
}

// inet_pton takes the bare address, so "::1" passes and "[::1]" does not.
bool isIPv6(const std::string& text) {
    in6_addr address;
    return inet_pton(AF_INET6, text.c_str(), &address) == 1;
}

const URLCharacterSet& queryItemAllowed() {
    // "&" and "=" separate items, and "+" is read as a space by form decoders, so a plain value
    // "a+b" is written as "a%2Bb".
    static const URLCharacterSet set = URLCharacterSet::URLQueryAllowed().removing("&=+#");
    return set;
}

}  // namespace

std::optional<URLComponents> URLComponents::componentsWithString(std::string_view string) {
    auto reference = URIReference::parse(string);
    if (!reference) return std::nullopt;
    URLComponents out;
    out.scheme_ = reference->scheme;
    if (reference->authority) {
        auto parts = URIReference::splitAuthority(*reference->authority);
        if (!parts) return std::nullopt;
        if (parts->userinfo) {
            auto colon = parts->userinfo->find(':');
            // Without a colon, substr takes the whole user info and the password stays absent.
            out.user_ = parts->userinfo->substr(0, colon);
            if (colon != std::string::npos) out.password_ = parts->userinfo->substr(colon + 1);
        }
        out.host_ = parts->host;
        // The colon of "host:" isn't kept: an empty port is stored as absent.
        if (parts->port && !parts->port->empty()) out.port_ = std::stol(*parts->port);
    }
    out.path_ = reference->path;
    out.query_ = reference->query;
    out.fragment_ = reference->fragment;
    return out;
}

std::optional<URLComponents> URLComponents::componentsWithURL(const pf::URL& url, bool resolvingAgainstBaseURL) {
    // Both choices are parsed again from text; the relative text lacks whatever the URL takes from
    // its base.
    return componentsWithString(resolvingAgainstBaseURL ? url.absoluteString() : url.relativeString());
}

bool URLComponents::setScheme(std::optional<std::string> scheme) {
    // A refused scheme leaves the old one in place; none clears it.
    if (scheme && !isValidScheme(*scheme)) return false;
    scheme_ = std::move(scheme);
    return true;
}

std::optional<std::string> URLComponents::user() const {
    return decoded(user_);
}
// Takes plain text, so a percent sign is escaped as well: "50%" is stored as "50%25". Text that is
// already encoded belongs in setPercentEncodedUser, or it would be escaped twice.
void URLComponents::setUser(const std::optional<std::string>& user) {
    user_ = encoded(user, URLCharacterSet::URLUserAllowed());
}
std::optional<std::string> URLComponents::password() const {
    return decoded(password_);
}
void URLComponents::setPassword(const std::optional<std::string>& password) {
    password_ = encoded(password, URLCharacterSet::URLPasswordAllowed());
}

std::optional<std::string> URLComponents::host() const {
    // Undoes the brackets setHost puts around an IPv6 address, so "::1" comes back as it was set.
    if (host_ && host_->size() >= 2 && host_->front() == '[') return host_->substr(1, host_->size() - 2);
    return decoded(host_);
}

void URLComponents::setHost(const std::optional<std::string>& host) {
    if (host && isIPv6(*host)) {
        host_ = "[" + *host + "]";
        return;
    }
    // A bare colon would read as the start of a port and brackets as an IP literal, so a name such
    // as "a:b" is stored as "a%3Ab".
    host_ = encoded(host, URLCharacterSet::URLHostAllowed().removing("[]:"));
}

bool URLComponents::setPort(std::optional<long> port) {
    if (port && (*port < 0 || *port > 65535)) return false;
    port_ = port;
    return true;
}

std::string URLComponents::path() const {
    // The dereference relies on decoded returning a value whenever it is given one; path_ is never
    // absent.
    return *decoded(path_);
}
void URLComponents::setPath(std::string_view path) {
    // The path set lacks ";", so a plain semicolon is stored as "%3B".
    path_ = stringByAddingPercentEncoding(path, URLCharacterSet::URLPathAllowed());
}
std::optional<std::string> URLComponents::query() const {
    return decoded(query_);
}
void URLComponents::setQuery(const std::optional<std::string>& query) {
    query_ = encoded(query, URLCharacterSet::URLQueryAllowed());
}
std::optional<std::string> URLComponents::fragment() const {
    return decoded(fragment_);
}
void URLComponents::setFragment(const std::optional<std::string>& fragment) {
    fragment_ = encoded(fragment, URLCharacterSet::URLFragmentAllowed());
}

bool URLComponents::setPercentEncodedUser(const std::optional<std::string>& user) {
    // The check comes before the assignment, so a refused text leaves the stored user as it was.
    if (user && !isEncodedWith(*user, URLCharacterSet::URLUserAllowed())) return false;
    user_ = user;
    return true;
}

bool URLComponents::setPercentEncodedPassword(const std::optional<std::string>& password) {
    if (password && !isEncodedWith(*password, URLCharacterSet::URLPasswordAllowed())) return false;
    password_ = password;
    return true;
}

bool URLComponents::setPercentEncodedHost(const std::optional<std::string>& host) {
    if (host) {
        bool literal = host->size() >= 2 && host->front() == '[' && host->back() == ']';
        // A bracketed host is checked by parsing it as an authority, since its brackets and colons
        // would fail the set test used for names.
        if (literal ? !URIReference::splitAuthority(*host)
                    : !isEncodedWith(*host, URLCharacterSet::URLHostAllowed().removing("[]:")))
            return false;
    }
    host_ = host;
    return true;
}

bool URLComponents::setPercentEncodedPath(std::string_view path) {
    // ";" is legal in a path and parsing can store it bare, so it is accepted here although
    // setPath escapes it.
    if (!isEncodedWith(path, URLCharacterSet::URLPathAllowed().adding(";"))) return false;
    path_ = std::string(path);
    return true;
}

bool URLComponents::setPercentEncodedQuery(const std::optional<std::string>& query) {
    if (query && !isEncodedWith(*query, URLCharacterSet::URLQueryAllowed())) return false;
    query_ = query;
    return true;
}

bool URLComponents::setPercentEncodedFragment(const std::optional<std::string>& fragment) {
    if (fragment && !isEncodedWith(*fragment, URLCharacterSet::URLFragmentAllowed())) return false;
    fragment_ = fragment;
    return true;
}

std::optional<std::vector<URLQueryItem>> URLComponents::percentEncodedQueryItems() const {
    if (!query_) return std::nullopt;
    std::vector<URLQueryItem> items;
    // An empty query has no items; the loop below would give one with an empty name.
    if (query_->empty()) return items;
    std::string_view rest = *query_;
    while (true) {
        auto amp = rest.find('&');
        // After the last "&", amp is npos and substr takes the rest. "a=1&b&c=" gives a with "1",
        // b without a value and c with an empty one.
        std::string_view item = rest.substr(0, amp);
        auto eq = item.find('=');
        URLQueryItem q{std::string(item.substr(0, eq)), std::nullopt};
        // Only the first "=" separates, so "k=a=b" gives the value "a=b".
        if (eq != std::string_view::npos) q.value = std::string(item.substr(eq + 1));
        items.push_back(std::move(q));
        if (amp == std::string_view::npos) break;
        rest.remove_prefix(amp + 1);
    }
    return items;
}

std::optional<std::vector<URLQueryItem>> URLComponents::queryItems() const {
    // Splitting comes before decoding, so an escaped separator stays in its value: "a=1%262" is
    // one item with the value "1&2".
    auto items = percentEncodedQueryItems();
    if (!items) return items;
    for (auto& item : *items) {
        item.name = *decoded(item.name);
        item.value = decoded(item.value);
    }
    return items;
}

// None removes the query, while an empty list leaves an empty one, which string() writes as a lone
// "?".
void URLComponents::setQueryItems(const std::optional<std::vector<URLQueryItem>>& items) {
    if (!items) {
        query_.reset();
        return;
    }
    std::string query;
    for (std::size_t i = 0; i < items->size(); ++i) {
        const auto& item = (*items)[i];
        if (i) query += '&';
        query += stringByAddingPercentEncoding(item.name, queryItemAllowed());
        // An item without a value gets no "=", so that percentEncodedQueryItems reads it back as
        // absent, not empty.
        if (item.value) query += "=" + stringByAddingPercentEncoding(*item.value, queryItemAllowed());
    }
    query_ = std::move(query);
}

bool URLComponents::setPercentEncodedQueryItems(const std::optional<std::vector<URLQueryItem>>& items) {
    if (!items) {
        query_.reset();
        return true;
    }
    static const URLCharacterSet kNameAllowed = URLCharacterSet::URLQueryAllowed().removing("&=#");
    // "=" is allowed in a value but not in a name, because the first "=" of an item ends the name.
    static const URLCharacterSet kValueAllowed = URLCharacterSet::URLQueryAllowed().removing("&#");
    // The text is collected in a local, so a bad item halfway through leaves the old query
    // untouched.
    std::string query;
    for (std::size_t i = 0; i < items->size(); ++i) {
        const auto& item = (*items)[i];
        if (!isEncodedWith(item.name, kNameAllowed)) return false;
        if (item.value && !isEncodedWith(*item.value, kValueAllowed)) return false;
        if (i) query += '&';
        query += item.name;
        if (item.value) query += "=" + *item.value;
    }
    query_ = std::move(query);
    return true;
}

std::optional<std::string> URLComponents::string() const {
    std::string out;
    if (scheme_) {
        if (!isValidScheme(*scheme_)) return std::nullopt;
        out += *scheme_ + ":";
    }
    // Presence counts, not content: an empty host or port 0 still makes an authority.
    bool hasAuthority = user_ || password_ || host_ || port_;
    if (hasAuthority) {
        out += "//";
        if (user_ || password_) {
            out += user_.value_or("");
            if (password_) out += ":" + *password_;
            out += "@";
        }
        out += host_.value_or("");
        if (port_) out += ":" + std::to_string(*port_);
        // Without the slash, host "a" and path "b" would run together as the host "ab".
        if (!path_.empty() && path_[0] != '/') return std::nullopt;
    } else {
        // After no authority, a path such as "//x" would be read as one with the host "x".
        if (path_.starts_with("//")) return std::nullopt;
        // Without a scheme, a colon in the first segment would read as one.
        if (!scheme_ && path_.substr(0, path_.find('/')).find(':') != std::string::npos) return std::nullopt;
    }
    out += path_;
    if (query_) out += "?" + *query_;
    if (fragment_) out += "#" + *fragment_;
    // Catches combinations the tests above don't cover, so the text returned is always one that
    // URIReference accepts.
    if (!URIReference::parse(out)) return std::nullopt;
    return out;
}

std::shared_ptr<pf::URL> URLComponents::URL() const {
    auto text = string();
    // With all parts absent or empty the text can be empty, which URLWithString refuses without a
    // base, so the result is null.
    return text ? pf::URL::URLWithString(*text) : nullptr;
}

std::shared_ptr<pf::URL> URLComponents::URLRelativeToURL(const std::shared_ptr<pf::URL>& base) const {
    auto text = string();
    // Here an empty text is accepted if base is set, and it refers to the base itself.
    return text ? pf::URL::URLWithString(*text, base) : nullptr;
}

}  // namespace pf
