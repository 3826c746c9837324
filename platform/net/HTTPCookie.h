#pragma once

// Cookies: the parser of "Set-Cookie" header fields (RFC 6265, section 5.2)
// and the process-wide cookie storage with its matching rules (section 5.4).
// Cookies live in memory for the life of the process.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"

namespace pf {

/// One cookie, as a response set it. Immutable.
class HTTPCookie : public Object {
public:
    struct Properties {
        std::string name;
        std::string value;
        /// Lower case, without a leading period.
        std::string domain;
        std::string path = "/";
        /// None for a cookie that ends with the session.
        std::optional<Date> expiresDate;
        bool secure = false;
        bool httpOnly = false;
        /// Sent to `domain` itself only, not to its subdomains.
        bool hostOnly = true;
    };

    explicit HTTPCookie(Properties properties);

    /// The cookies of the "Set-Cookie" fields among `fields`, for a response
    /// from `url`. Fields that are not cookies, and cookies for a domain other
    /// than the URL's host or a parent domain of it, or for a public suffix
    /// ("co.uk"), are left out.
    static std::vector<std::shared_ptr<HTTPCookie>> cookiesWithResponseHeaderFields(
        const std::vector<std::pair<std::string, std::string>>& fields, const URL& url);
    /// One "Set-Cookie" value for a response from `url`; none when it is refused.
    static std::shared_ptr<HTTPCookie> cookieWithSetCookieString(const std::string& text, const URL& url);
    /// RFC 6265 cookie-date; none when the text is not one.
    static std::optional<Date> parseCookieDate(const std::string& text);

    const std::string& name() const { return p_.name; }
    const std::string& value() const { return p_.value; }
    const std::string& domain() const { return p_.domain; }
    const std::string& path() const { return p_.path; }
    const std::optional<Date>& expiresDate() const { return p_.expiresDate; }
    bool isSessionOnly() const { return !p_.expiresDate; }
    bool isSecure() const { return p_.secure; }
    bool isHTTPOnly() const { return p_.httpOnly; }
    bool isHostOnly() const { return p_.hostOnly; }
    bool isExpired(Date now) const { return p_.expiresDate && *p_.expiresDate <= now; }

    /// Whether the cookie goes with a request to `url` (domain, path, secure, expiry).
    bool matchesURL(const URL& url, Date now) const;
    /// Whether this cookie may be set by a response from `url`.
    bool mayBeSetFrom(const URL& url) const;
    /// Same name, domain, host-only flag and path: the later one replaces the earlier.
    bool isSameSlotAs(const HTTPCookie& other) const;

    std::string description() const override;

private:
    Properties p_;
};

using HTTPCookiePtr = std::shared_ptr<HTTPCookie>;

/// Which responses may set cookies.
enum class HTTPCookieAcceptPolicy : long { Always = 0, Never = 1, OnlyFromMainDocumentDomain = 2 };

/// The process's cookie storage. Thread-safe.
class HTTPCookieStorage {
public:
    static HTTPCookieStorage& sharedHTTPCookieStorage();

    /// Only from the main document's domain by default; a request without a
    /// main document counts as its own main document.
    HTTPCookieAcceptPolicy cookieAcceptPolicy() const;
    void setCookieAcceptPolicy(HTTPCookieAcceptPolicy policy);

    /// Every cookie stored, in the order they were stored.
    std::vector<HTTPCookiePtr> cookies() const;
    /// The unexpired cookies for a request to `url`: longer paths first, then
    /// the earlier stored.
    std::vector<HTTPCookiePtr> cookiesForURL(const URL& url) const;
    /// Stores the cookies that a response from `url` may set; each replaces a
    /// stored cookie of the same slot, and an expired one only removes it.
    /// Under the main-document policy, none are stored when the URL's host is
    /// not within the main document's.
    void setCookies(const std::vector<HTTPCookiePtr>& cookies, const URL& url, const URL* mainDocumentURL = nullptr);
    /// Removes the stored cookie of the same slot, if any.
    void deleteCookie(const HTTPCookie& cookie);
    /// Removes every cookie (tests start from nothing).
    void removeAllCookies();

private:
    mutable std::mutex mutex_;
    std::vector<HTTPCookiePtr> cookies_;
    HTTPCookieAcceptPolicy policy_ = HTTPCookieAcceptPolicy::OnlyFromMainDocumentDomain;
};

}  // namespace pf
