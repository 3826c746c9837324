#pragma once

// Which loads the web page screen lets its web view make, as a pure function
// of the request address and the device's addresses: the device's own pages,
// the maker's manuals and product site stay in the view, other plain-http
// pages go to the system browser, and the cloud provider's return to the
// device is handed to the cloud sync. Pages are matched on parsed URLs
// (scheme, host ignoring case, port, then a path prefix), never on text, so
// that "http://192.168.1.10" is not a page of "http://192.168.1.1".

#include <optional>
#include <string>
#include <vector>

/// The addresses a decision is made against.
struct VLWebPageRuleInputs {
    /// The request address.
    std::string url;
    /// The device base address: the selected agent's pass-through address or "http://" and the device's IP.
    std::string deviceBaseURL;
    /// The selected agent's address, when one is selected.
    std::optional<std::string> agentURL;
    std::string productSiteURL;
    std::vector<std::string> manualURLs;
    std::string gettingStartedRedirectURL;
};

/// What the screen does with one load.
struct VLWebPageNavigation {
    bool allowed = true;
    bool postsCloudServiceAuthorized = false;
    bool opensInSystemBrowser = false;
    /// The provider refused: the embedding screen's navigation goes back.
    bool popsParent = false;
    /// The "User Authorised Drobox Sync" analytics event.
    bool sendsAuthorisationEvent = false;
    bool handsOffToCloud = false;
    /// The address handed to the cloud sync (its host possibly the device's).
    std::string handOffURL;
    long cloudType = -1;

    bool operator==(const VLWebPageNavigation&) const = default;
};

VLWebPageNavigation decideWebPageNavigation(const VLWebPageRuleInputs& inputs);

/// `url` lies under `base`: same scheme, host (ignoring case) and port (an
/// absent port is the scheme's own), and a path under the base's path.
bool VLWebPageURLIsUnder(const std::string& url, const std::string& base);
/// The first "serviceID=N" pair of the query decides: N when 0 to 3, else -1; -1 without one.
long VLWebPageCloudTypeFromQuery(const std::optional<std::string>& query);
/// `url` with only its host and port replaced by those of `base`; none when either does not parse.
std::optional<std::string> VLWebPageURLWithHostOf(const std::string& url, const std::string& base);
