/*
 * Decides from addresses alone what a web view may load and which side effects the caller has to
 * carry out. The decision function parses the request, sorts it by scheme, place and last path
 * component, and returns a record of flags without acting on them. The order of its tests matters,
 * since the first that fits mostly settles the result. The helpers compare parsed parts, and an
 * address that does not parse matches nothing.
 */
#include "app/settings/VLWebPageRules.h"

#include <algorithm>
#include <charconv>

#include "platform/foundation/Strings.h"
#include "platform/foundation/URLComponents.h"

namespace {

constexpr char kWebRulesHTTP[] = "http";
constexpr char kWebRulesCloudAuthorizedPage[] = "cloudServiceAuthorized.psp";
constexpr char kWebRulesAuthorizePage[] = "authorizeCloudService.psp";
constexpr char kWebRulesAnswerPage[] = "dropboxAuthorized.psp";
constexpr char kWebRulesServiceID[] = "serviceID";
constexpr char kWebRulesCloudServicesMark[] = "CloudServices/0";
// Looked for anywhere in the query, in names as well as values, so "error=1" and
// "reason=access_denied" both count as a refusal.
constexpr const char* kWebRulesRefusalWords[] = {"not_approved", "access_denied", "error"};

// Demands a scheme and a host, which is why the other functions dereference scheme() without a
// check. Relative addresses and ones such as "about:blank" give none.
std::optional<pf::URLComponents> webRulesParse(const std::string& text) {
    auto parts = pf::URLComponents::componentsWithString(text);
    if (!parts || !parts->scheme() || !parts->host()) return std::nullopt;
    return parts;
}

// Fills in the default port, so an http address without a port equals one with port 80. Other
// schemes without a port give -1, and two of those compare equal; the caller has compared the
// schemes before.
long webRulesPortOf(const pf::URLComponents& parts) {
    if (parts.port()) return *parts.port();
    const std::string scheme = pf::lowercaseString(*parts.scheme());
    if (scheme == "http") return 80;
    if (scheme == "https") return 443;
    return -1;
}

bool webRulesSameHost(const pf::URLComponents& a, const pf::URLComponents& b) {
    return pf::lowercaseString(a.host().value_or("")) == pf::lowercaseString(b.host().value_or(""));
}

bool webRulesContainsIgnoringCase(const std::string& text, const std::string& word) {
    return pf::lowercaseString(text).find(pf::lowercaseString(word)) != std::string::npos;
}

// Trailing slashes are dropped first: "/a/b/" gives "b", while "/" and an empty path give an empty
// string. The result stays percent-encoded and keeps its case.
std::string webRulesLastPathComponent(const pf::URLComponents& parts) {
    std::string path = parts.percentEncodedPath();
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Compares hosts alone, not scheme, port or path. A base that does not parse, such as an empty
// one, is passed over.
bool webRulesHostIsOneOf(const pf::URLComponents& url, const std::vector<std::string>& bases) {
    for (const std::string& base : bases) {
        const auto parsed = webRulesParse(base);
        if (parsed && webRulesSameHost(url, *parsed)) return true;
    }
    return false;
}

}  // namespace

bool VLWebPageURLIsUnder(const std::string& url, const std::string& base) {
    const auto u = webRulesParse(url);
    const auto b = webRulesParse(base);
    if (!u || !b) return false;
    if (pf::lowercaseString(*u->scheme()) != pf::lowercaseString(*b->scheme())) return false;
    if (!webRulesSameHost(*u, *b) || webRulesPortOf(*u) != webRulesPortOf(*b)) return false;
    std::string prefix = b->percentEncodedPath();
    // A base without a path covers the whole host.
    if (prefix.empty() || prefix == "/") return true;
    const std::string& path = u->percentEncodedPath();
    if (prefix.back() != '/') {
        // "/manual" holds "/manual" and "/manual/...", not "/manualx".
        if (path == prefix) return true;
        prefix += '/';
    }
    // The prefix ends in a slash here, so the match stops at a path segment. A base of "/manual/"
    // does not cover "/manual" itself, and a path shorter than the prefix compares unequal.
    return path.compare(0, prefix.size(), prefix) == 0;
}

long VLWebPageCloudTypeFromQuery(const std::optional<std::string>& query) {
    if (!query) return -1;
    std::size_t start = 0;
    // An end of text counts as a separator: find() gives npos there and min() turns it into the
    // size, so start then becomes size + 1 and the loop ends.
    while (start <= query->size()) {
        const std::size_t end = std::min(query->find('&', start), query->size());
        const std::string part = query->substr(start, end - start);
        const std::size_t eq = part.find('=');
        // Exactly one equals sign makes a pair; "serviceID=1=2" is skipped and the search goes on.
        const bool pair = eq != std::string::npos && part.find('=', eq + 1) == std::string::npos;
        if (pair && part.compare(0, eq, kWebRulesServiceID) == 0) {
            const std::string value = part.substr(eq + 1);
            long type = -1;
            const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), type);
            // The whole value has to be a number, so "2x" and an empty value give -1. The search
            // stops at this pair even when it is bad: "serviceID=9&serviceID=1" gives -1, not 1.
            if (ec != std::errc() || ptr != value.data() + value.size()) return -1;
            return type >= 0 && type <= 3 ? type : -1;
        }
        start = end + 1;
    }
    return -1;
}

// The scheme, path and query of `url` stay. When the base has no port, setting its empty port
// removes the one `url` had.
std::optional<std::string> VLWebPageURLWithHostOf(const std::string& url, const std::string& base) {
    auto u = webRulesParse(url);
    const auto b = webRulesParse(base);
    if (!u || !b) return std::nullopt;
    if (!u->setPercentEncodedHost(b->percentEncodedHost())) return std::nullopt;
    if (!u->setPort(b->port())) return std::nullopt;
    return u->string();
}

// Starts from a result that allows the load. Plain http pages outside the manuals are switched to
// refused further down and have to earn the permission back.
VLWebPageNavigation decideWebPageNavigation(const VLWebPageRuleInputs& in) {
    VLWebPageNavigation out;
    const auto parsed = webRulesParse(in.url);
    const bool http = parsed && pf::lowercaseString(*parsed->scheme()) == kWebRulesHTTP;
    const bool redirect =
        !in.gettingStartedRedirectURL.empty() && VLWebPageURLIsUnder(in.url, in.gettingStartedRedirectURL);
    // Every other scheme, https included, and addresses that do not parse leave here with the load
    // allowed, as do pages under the getting-started redirect. The code below can therefore rely
    // on `parsed` being set.
    if (!http || redirect) {
        // Only the device itself (or its agent) finishes a cloud sign-in.
        std::vector<std::string> trusted{in.deviceBaseURL};
        if (in.agentURL) trusted.push_back(*in.agentURL);
        if (parsed && webRulesLastPathComponent(*parsed) == kWebRulesCloudAuthorizedPage &&
            webRulesHostIsOneOf(*parsed, trusted))
            out.postsCloudServiceAuthorized = true;
        return out;
    }

    const std::string last = webRulesLastPathComponent(*parsed);
    const std::optional<std::string> query = parsed->percentEncodedQuery();
    const bool device = VLWebPageURLIsUnder(in.url, in.deviceBaseURL);
    const bool product = !in.productSiteURL.empty() && VLWebPageURLIsUnder(in.url, in.productSiteURL);
    const bool answer = last == kWebRulesAnswerPage;
    const bool manual = std::any_of(in.manualURLs.begin(), in.manualURLs.end(),
                                    [&](const std::string& m) { return !m.empty() && VLWebPageURLIsUnder(in.url, m); });
    const bool refused = query && std::any_of(std::begin(kWebRulesRefusalWords), std::end(kWebRulesRefusalWords),
                                              [&](const char* w) { return webRulesContainsIgnoringCase(*query, w); });

    // Set ahead of the returns below, so the event can go with any outcome for an http page. The
    // mark is searched in the raw address, case included, and "code" in the query in any case.
    if (in.url.find(kWebRulesCloudServicesMark) != std::string::npos && query &&
        webRulesContainsIgnoringCase(*query, "code"))
        out.sendsAuthorisationEvent = true;
    // Manuals come before the refusal test, so a query containing "error" does not stop them.
    if (manual) return out;
    out.allowed = false;
    if (!device && !product && !answer) {
        out.opensInSystemBrowser = true;
        return out;
    }
    // Has to precede the hand-off: the answer page with "error=access_denied" goes back instead of
    // being passed to the cloud sync as a success.
    if (refused) {
        out.popsParent = true;
        return out;
    }
    // The answer page takes a fixed cloud type; its query is not searched for one, and its address
    // is handed on unchanged.
    if (answer) {
        out.handsOffToCloud = true;
        out.handOffURL = in.url;
        out.cloudType = 2;
        return out;
    }
    if (last == kWebRulesCloudAuthorizedPage || last == kWebRulesAuthorizePage) {
        // A page on the device keeps its address; one on the product site keeps its path and query
        // but is moved to the device's host and port.
        const std::optional<std::string> sent =
            device ? std::optional<std::string>(in.url) : VLWebPageURLWithHostOf(in.url, in.deviceBaseURL);
        // An address that cannot be moved to the device's host goes nowhere.
        if (!sent) return out;
        out.handsOffToCloud = true;
        out.cloudType = VLWebPageCloudTypeFromQuery(query);
        out.handOffURL = *sent;
        return out;
    }
    // What remains is an ordinary page of the device or the product site.
    out.allowed = true;
    return out;
}
