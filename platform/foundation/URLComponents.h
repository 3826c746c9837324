#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

class URL;

/// One name=value pair of a query; a pair without "=" has no value.
struct URLQueryItem {
    std::string name;
    std::optional<std::string> value;
    bool operator==(const URLQueryItem&) const = default;
};

/// A URL taken apart, and built from parts. The plain accessors read and
/// write decoded text (the setters escape what the component does not
/// allow); the percentEncoded ones take the text as it stands in the URL and
/// refuse (return false) text the component cannot hold.
class URLComponents {
public:
    URLComponents() = default;
    /// None when the text is not a URL.
    static std::optional<URLComponents> componentsWithString(std::string_view string);
    static std::optional<URLComponents> componentsWithURL(const pf::URL& url, bool resolvingAgainstBaseURL);

    std::optional<std::string> scheme() const { return scheme_; }
    /// False for a scheme outside the grammar (letter, then letters, digits, "+-.").
    bool setScheme(std::optional<std::string> scheme);

    std::optional<std::string> user() const;
    void setUser(const std::optional<std::string>& user);
    std::optional<std::string> password() const;
    void setPassword(const std::optional<std::string>& password);
    /// An IPv6 literal host without its brackets.
    std::optional<std::string> host() const;
    void setHost(const std::optional<std::string>& host);
    std::optional<long> port() const { return port_; }
    /// False for a port outside 0...65535.
    bool setPort(std::optional<long> port);
    std::string path() const;
    void setPath(std::string_view path);
    std::optional<std::string> query() const;
    void setQuery(const std::optional<std::string>& query);
    std::optional<std::string> fragment() const;
    void setFragment(const std::optional<std::string>& fragment);

    const std::optional<std::string>& percentEncodedUser() const { return user_; }
    bool setPercentEncodedUser(const std::optional<std::string>& user);
    const std::optional<std::string>& percentEncodedPassword() const { return password_; }
    bool setPercentEncodedPassword(const std::optional<std::string>& password);
    const std::optional<std::string>& percentEncodedHost() const { return host_; }
    bool setPercentEncodedHost(const std::optional<std::string>& host);
    const std::string& percentEncodedPath() const { return path_; }
    bool setPercentEncodedPath(std::string_view path);
    const std::optional<std::string>& percentEncodedQuery() const { return query_; }
    bool setPercentEncodedQuery(const std::optional<std::string>& query);
    const std::optional<std::string>& percentEncodedFragment() const { return fragment_; }
    bool setPercentEncodedFragment(const std::optional<std::string>& fragment);

    /// The query split at "&" and each item at its first "=", decoded.
    /// None without a query; an empty query has no items.
    std::optional<std::vector<URLQueryItem>> queryItems() const;
    /// Sets the query from items, escaping in names and values also "&",
    /// "=", "+" and "#", so each reads back as it was given.
    void setQueryItems(const std::optional<std::vector<URLQueryItem>>& items);
    std::optional<std::vector<URLQueryItem>> percentEncodedQueryItems() const;
    /// False when a name or value holds "&", "#", an "=" in a name, or text
    /// a query cannot hold.
    bool setPercentEncodedQueryItems(const std::optional<std::vector<URLQueryItem>>& items);

    /// The URL text; none when the parts make no URL (a path that does not
    /// start with "/" after a host, a path starting "//" without one).
    std::optional<std::string> string() const;
    std::shared_ptr<pf::URL> URL() const;
    std::shared_ptr<pf::URL> URLRelativeToURL(const std::shared_ptr<pf::URL>& base) const;

    bool operator==(const URLComponents&) const = default;

private:
    std::optional<std::string> scheme_;
    std::optional<std::string> user_;
    std::optional<std::string> password_;
    std::optional<std::string> host_;
    std::optional<long> port_;
    std::string path_;
    std::optional<std::string> query_;
    std::optional<std::string> fragment_;
};

}  // namespace pf
