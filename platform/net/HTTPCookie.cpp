#include "platform/net/HTTPCookie.h"

#include <arpa/inet.h>
#include <libpsl.h>

#include <algorithm>
#include <cctype>
#include <ctime>

#include "platform/foundation/detail/Ascii.h"

namespace pf {

namespace {

std::string trimmedValue(const std::string& s) {
    auto begin = s.find_first_not_of(" \t");
    if (begin == std::string::npos) return {};
    auto end = s.find_last_not_of(" \t");
    return s.substr(begin, end - begin + 1);
}

bool isIPAddress(const std::string& host) {
    unsigned char buffer[16];
    const bool bracketed = host.size() > 2 && host.front() == '[' && host.back() == ']';
    const std::string bare = bracketed ? std::string(host.begin() + 1, host.end() - 1) : host;
    return inet_pton(AF_INET, bare.c_str(), buffer) == 1 || inet_pton(AF_INET6, bare.c_str(), buffer) == 1;
}

// RFC 6265 5.1.3.
bool domainMatches(const std::string& host, const std::string& domain) {
    if (host == domain) return true;
    if (isIPAddress(host) || host.size() <= domain.size()) return false;
    return host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
           host[host.size() - domain.size() - 1] == '.';
}

// A domain under which unrelated parties register names ("co.uk",
// "github.io"): a cookie for it would reach all of them. The list is the one
// built into the library; an unknown single label counts as one too.
bool isPublicSuffix(const std::string& domain) {
    static const psl_ctx_t* const list = psl_builtin();
    if (list) return psl_is_public_suffix(list, domain.c_str()) != 0;
    return domain.find('.') == std::string::npos;
}

// RFC 6265 5.1.4.
std::string defaultPath(const URL& url) {
    std::string path = url.path();
    if (path.empty() || path[0] != '/') return "/";
    auto slash = path.rfind('/');
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool pathMatches(const std::string& requestPath, const std::string& cookiePath) {
    if (requestPath == cookiePath) return true;
    if (requestPath.compare(0, cookiePath.size(), cookiePath) != 0) return false;
    return cookiePath.back() == '/' || requestPath[cookiePath.size()] == '/';
}

std::string hostOf(const URL& url) {
    return detail::asciiLowercase(url.host().value_or(""));
}

bool isDelimiter(unsigned char c) {
    return c == 0x09 || (c >= 0x20 && c <= 0x2F) || (c >= 0x3B && c <= 0x40) || (c >= 0x5B && c <= 0x60) ||
           (c >= 0x7B && c <= 0x7E);
}

// Up to `most` leading digits (at least `least`) of a token; none otherwise.
// (Trailing non-digits are allowed by the grammar.)
std::optional<int> leadingDigits(const std::string& token, std::size_t least, std::size_t most) {
    std::size_t n = 0;
    while (n < token.size() && std::isdigit(static_cast<unsigned char>(token[n]))) ++n;
    if (n < least || n > most) return std::nullopt;
    return std::stoi(token.substr(0, n));
}

}  // namespace

HTTPCookie::HTTPCookie(Properties properties) : p_(std::move(properties)) {}

std::optional<Date> HTTPCookie::parseCookieDate(const std::string& text) {
    std::vector<std::string> tokens;
    std::string current;
    for (char ch : text) {
        if (isDelimiter(static_cast<unsigned char>(ch))) {
            if (!current.empty()) tokens.push_back(current);
            current.clear();
        } else {
            current += ch;
        }
    }
    if (!current.empty()) tokens.push_back(current);

    static const char* kMonths[] = {"jan", "feb", "mar", "apr", "may", "jun", "jul", "aug", "sep", "oct", "nov", "dec"};
    std::optional<int> hour, minute, second, day, month, year;
    for (const auto& token : tokens) {
        if (!hour) {
            // hms-time: 1*2DIGIT ":" 1*2DIGIT ":" 1*2DIGIT ( non-digit *OCTET )
            int h = 0, m = 0, s = 0;
            std::size_t a = token.find(':');
            std::size_t b = a == std::string::npos ? a : token.find(':', a + 1);
            if (b != std::string::npos && a >= 1 && a <= 2 && b - a - 1 >= 1 && b - a - 1 <= 2) {
                auto digits = [&](std::size_t from, std::size_t to) {
                    for (std::size_t i = from; i < to; ++i) {
                        if (!std::isdigit(static_cast<unsigned char>(token[i]))) return false;
                    }
                    return true;
                };
                std::size_t c = b + 1;
                while (c < token.size() && std::isdigit(static_cast<unsigned char>(token[c]))) ++c;
                if (digits(0, a) && digits(a + 1, b) && c - b - 1 >= 1 && c - b - 1 <= 2) {
                    h = std::stoi(token.substr(0, a));
                    m = std::stoi(token.substr(a + 1, b - a - 1));
                    s = std::stoi(token.substr(b + 1, c - b - 1));
                    hour = h;
                    minute = m;
                    second = s;
                    continue;
                }
            }
        }
        if (!day) {
            if (auto d = leadingDigits(token, 1, 2)) {
                day = d;
                continue;
            }
        }
        if (!month && token.size() >= 3) {
            std::string prefix = detail::asciiLowercase(token.substr(0, 3));
            bool found = false;
            for (int i = 0; i < 12; ++i) {
                if (prefix == kMonths[i]) {
                    month = i + 1;
                    found = true;
                }
            }
            if (found) continue;
        }
        if (!year) {
            if (auto y = leadingDigits(token, 2, 4)) {
                year = y;
                continue;
            }
        }
    }
    if (!hour || !day || !month || !year) return std::nullopt;
    int y = *year;
    if (y >= 70 && y <= 99) y += 1900;
    if (y >= 0 && y <= 69) y += 2000;
    if (*day < 1 || *day > 31 || y < 1601 || *hour > 23 || *minute > 59 || *second > 59) return std::nullopt;
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = *month - 1;
    tm.tm_mday = *day;
    tm.tm_hour = *hour;
    tm.tm_min = *minute;
    tm.tm_sec = *second;
    std::tm check = tm;
    time_t t = timegm(&tm);
    // A day the month does not have ("Feb 31") is not a date.
    if (tm.tm_mday != check.tm_mday || tm.tm_mon != check.tm_mon) return std::nullopt;
    return Date::dateWithTimeIntervalSince1970(static_cast<double>(t));
}

HTTPCookiePtr HTTPCookie::cookieWithSetCookieString(const std::string& text, const URL& url) {
    const std::string host = hostOf(url);
    if (host.empty()) return nullptr;
    auto semicolon = text.find(';');
    std::string pair = text.substr(0, semicolon);
    auto equals = pair.find('=');
    if (equals == std::string::npos) return nullptr;
    Properties p;
    p.name = trimmedValue(pair.substr(0, equals));
    p.value = trimmedValue(pair.substr(equals + 1));
    if (p.name.empty()) return nullptr;

    std::optional<Date> expires;
    std::optional<Date> maxAge;
    std::optional<std::string> domainAttribute;
    std::optional<std::string> pathAttribute;
    std::size_t at = semicolon;
    while (at != std::string::npos) {
        auto next = text.find(';', at + 1);
        std::string attribute = text.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1);
        at = next;
        auto eq = attribute.find('=');
        std::string name = detail::asciiLowercase(trimmedValue(attribute.substr(0, eq)));
        std::string value = eq == std::string::npos ? std::string() : trimmedValue(attribute.substr(eq + 1));
        if (name == "expires") {
            if (auto d = parseCookieDate(value)) expires = d;
        } else if (name == "max-age") {
            bool negative = !value.empty() && value[0] == '-';
            std::string digits = negative ? value.substr(1) : value;
            if (digits.empty() || !std::all_of(digits.begin(), digits.end(),
                                               [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
                continue;
            }
            double seconds = digits.size() > 12 ? 1e12 : std::stod(digits);
            maxAge = negative || seconds <= 0 ? Date::distantPast() : Date::now().dateByAddingTimeInterval(seconds);
        } else if (name == "domain") {
            std::string d = detail::asciiLowercase(value);
            if (!d.empty() && d[0] == '.') d.erase(0, 1);
            if (!d.empty()) domainAttribute = d;
        } else if (name == "path") {
            if (!value.empty() && value[0] == '/') pathAttribute = value;
        } else if (name == "secure") {
            p.secure = true;
        } else if (name == "httponly") {
            p.httpOnly = true;
        }
    }
    if (maxAge) {
        p.expiresDate = maxAge;
    } else if (expires) {
        p.expiresDate = expires;
    }
    if (domainAttribute && *domainAttribute != host) {
        // Only the response's own host or a parent domain of it that is no public suffix.
        if (!domainMatches(host, *domainAttribute) || isPublicSuffix(*domainAttribute)) return nullptr;
        p.domain = *domainAttribute;
        p.hostOnly = false;
    } else {
        p.domain = host;
        p.hostOnly = !domainAttribute;
        // A host that is itself a public suffix keeps the cookie to itself.
        if (domainAttribute && (isIPAddress(host) || isPublicSuffix(host))) p.hostOnly = true;
    }
    p.path = pathAttribute.value_or(defaultPath(url));
    return std::make_shared<HTTPCookie>(std::move(p));
}

namespace {

// Repeated "Set-Cookie" fields arrive joined with ", ". A comma starts the
// next cookie only when a name and "=" follow it; the comma of an Expires
// date ("Wed, 21 Oct 2015 ...") is followed by a space within the text.
std::vector<std::string> splitJoinedSetCookie(const std::string& value) {
    std::vector<std::string> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] != ',') continue;
        std::size_t j = i + 1;
        while (j < value.size() && value[j] == ' ') ++j;
        std::size_t k = j;
        while (k < value.size() && value[k] != '=' && value[k] != ';' && value[k] != ',' && value[k] != ' ' &&
               value[k] != '\t') {
            ++k;
        }
        if (k < value.size() && k > j && value[k] == '=') {
            out.push_back(value.substr(start, i - start));
            start = j;
        }
    }
    out.push_back(value.substr(start));
    return out;
}

}  // namespace

std::vector<HTTPCookiePtr> HTTPCookie::cookiesWithResponseHeaderFields(
    const std::vector<std::pair<std::string, std::string>>& fields, const URL& url) {
    std::vector<HTTPCookiePtr> cookies;
    for (const auto& [name, value] : fields) {
        if (detail::asciiLowercase(name) != "set-cookie") continue;
        for (const auto& one : splitJoinedSetCookie(value)) {
            if (auto cookie = cookieWithSetCookieString(one, url)) cookies.push_back(std::move(cookie));
        }
    }
    return cookies;
}

bool HTTPCookie::mayBeSetFrom(const URL& url) const {
    std::string host = hostOf(url);
    if (host.empty()) return false;
    if (p_.hostOnly) return host == p_.domain;
    // A domain cookie made by hand for a public suffix is refused like one parsed.
    return domainMatches(host, p_.domain) && (host == p_.domain || !isPublicSuffix(p_.domain));
}

bool HTTPCookie::matchesURL(const URL& url, Date now) const {
    if (isExpired(now) || !mayBeSetFrom(url)) return false;
    std::string urlPath = url.path();
    const std::string path = urlPath.empty() ? std::string(1, '/') : std::move(urlPath);
    if (!pathMatches(path, p_.path)) return false;
    if (p_.secure && detail::asciiLowercase(url.scheme().value_or("")) != "https") return false;
    return true;
}

bool HTTPCookie::isSameSlotAs(const HTTPCookie& o) const {
    return p_.name == o.p_.name && p_.domain == o.p_.domain && p_.hostOnly == o.p_.hostOnly && p_.path == o.p_.path;
}

std::string HTTPCookie::description() const {
    // Values may be secrets: the name and where it goes only.
    return "<HTTPCookie " + p_.name + " for " + p_.domain + p_.path + ">";
}

// ---- Storage ----

HTTPCookieStorage& HTTPCookieStorage::sharedHTTPCookieStorage() {
    static HTTPCookieStorage storage;
    return storage;
}

std::vector<HTTPCookiePtr> HTTPCookieStorage::cookies() const {
    std::lock_guard lock(mutex_);
    return cookies_;
}

std::vector<HTTPCookiePtr> HTTPCookieStorage::cookiesForURL(const URL& url) const {
    std::vector<HTTPCookiePtr> matching;
    auto now = Date::now();
    {
        std::lock_guard lock(mutex_);
        for (const auto& c : cookies_) {
            if (c->matchesURL(url, now)) matching.push_back(c);
        }
    }
    std::stable_sort(matching.begin(), matching.end(), [](const HTTPCookiePtr& a, const HTTPCookiePtr& b) {
        return a->path().size() > b->path().size();
    });
    return matching;
}

HTTPCookieAcceptPolicy HTTPCookieStorage::cookieAcceptPolicy() const {
    std::lock_guard lock(mutex_);
    return policy_;
}

void HTTPCookieStorage::setCookieAcceptPolicy(HTTPCookieAcceptPolicy policy) {
    std::lock_guard lock(mutex_);
    policy_ = policy;
}

void HTTPCookieStorage::setCookies(const std::vector<HTTPCookiePtr>& cookies, const URL& url,
                                   const URL* mainDocumentURL) {
    auto now = Date::now();
    std::lock_guard lock(mutex_);
    if (policy_ == HTTPCookieAcceptPolicy::Never) return;
    if (policy_ == HTTPCookieAcceptPolicy::OnlyFromMainDocumentDomain && mainDocumentURL) {
        const std::string host = hostOf(url), mainHost = hostOf(*mainDocumentURL);
        if (host.empty() || mainHost.empty() || !domainMatches(host, mainHost)) return;
    }
    for (const auto& cookie : cookies) {
        if (!cookie || !cookie->mayBeSetFrom(url)) continue;
        auto old = std::find_if(cookies_.begin(), cookies_.end(),
                                [&](const HTTPCookiePtr& c) { return c->isSameSlotAs(*cookie); });
        if (cookie->isExpired(now)) {
            if (old != cookies_.end()) cookies_.erase(old);
            continue;
        }
        if (old != cookies_.end()) {
            *old = cookie;  // keeps its place (its creation time)
        } else {
            cookies_.push_back(cookie);
        }
    }
}

void HTTPCookieStorage::deleteCookie(const HTTPCookie& cookie) {
    std::lock_guard lock(mutex_);
    cookies_.erase(std::remove_if(cookies_.begin(), cookies_.end(),
                                  [&](const HTTPCookiePtr& c) { return c->isSameSlotAs(cookie); }),
                   cookies_.end());
}

void HTTPCookieStorage::removeAllCookies() {
    std::lock_guard lock(mutex_);
    cookies_.clear();
}

}  // namespace pf
