#pragma once

// The platform's proxy configuration: the system settings (injected, or
// seeded from the environment's proxy variables), the proxies for a URL, and
// proxy auto-configuration scripts.
//
// A PAC script is outside input: it runs in an embedded JavaScript engine in
// a child process, with only the standard PAC functions and no file system,
// network or name service (dnsResolve answers literal addresses and
// "localhost" only), under a time and memory limit. Any failure means no
// answer (the caller then uses no proxy).

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"

namespace pf {

// Keys and values of a proxy entry.
inline constexpr const char* kProxyTypeKey = "kCFProxyTypeKey";
inline constexpr const char* kProxyHostNameKey = "kCFProxyHostNameKey";
inline constexpr const char* kProxyPortNumberKey = "kCFProxyPortNumberKey";
inline constexpr const char* kProxyAutoConfigurationURLKey = "kCFProxyAutoConfigurationURLKey";
inline constexpr const char* kProxyTypeNone = "kCFProxyTypeNone";
inline constexpr const char* kProxyTypeHTTP = "kCFProxyTypeHTTP";
inline constexpr const char* kProxyTypeHTTPS = "kCFProxyTypeHTTPS";
inline constexpr const char* kProxyTypeSOCKS = "kCFProxyTypeSOCKS";
inline constexpr const char* kProxyTypeAutoConfigurationURL = "kCFProxyTypeAutoConfigurationURL";

// Keys of the system settings.
inline constexpr const char* kProxySettingsHTTPEnable = "HTTPEnable";
inline constexpr const char* kProxySettingsHTTPProxy = "HTTPProxy";
inline constexpr const char* kProxySettingsHTTPPort = "HTTPPort";
inline constexpr const char* kProxySettingsHTTPSEnable = "HTTPSEnable";
inline constexpr const char* kProxySettingsHTTPSProxy = "HTTPSProxy";
inline constexpr const char* kProxySettingsHTTPSPort = "HTTPSPort";
inline constexpr const char* kProxySettingsSOCKSEnable = "SOCKSEnable";
inline constexpr const char* kProxySettingsSOCKSProxy = "SOCKSProxy";
inline constexpr const char* kProxySettingsSOCKSPort = "SOCKSPort";
inline constexpr const char* kProxySettingsProxyAutoConfigEnable = "ProxyAutoConfigEnable";
inline constexpr const char* kProxySettingsProxyAutoConfigURLString = "ProxyAutoConfigURLString";
/// Host names (or "*.suffix", ".suffix") that go direct.
inline constexpr const char* kProxySettingsExceptionsList = "ExceptionsList";

class ProxySettings {
public:
    /// The system settings: the injected ones, else those of the environment.
    static std::optional<Dictionary> copySystemProxySettings();
    /// Replaces the system settings (none: back to the environment's).
    static void setSystemProxySettings(std::optional<Dictionary> settings);
    /// Settings from http_proxy, https_proxy, all_proxy (socks5://) and
    /// no_proxy (either case). Loopback names always go direct with them.
    static Dictionary settingsFromEnvironment();

    /// The proxies to try for a URL, in order: a list of entries (an entry of
    /// type None for a direct connection, AutoConfigurationURL when a script
    /// decides). None when the URL cannot be carried (no host).
    static std::optional<std::vector<Dictionary>> copyProxiesForURL(const URL& url, const Dictionary& settings);

    /// Runs the script's FindProxyForURL(url, host) and turns its answer
    /// ("PROXY h:p; SOCKS h:p; DIRECT") into entries. None, with `error`, when
    /// the script cannot be run, fails, runs too long or answers nothing usable.
    static std::optional<std::vector<Dictionary>> copyProxiesForAutoConfigurationScript(const std::string& script,
                                                                                        const URL& url,
                                                                                        ErrorPtr* error = nullptr);
    /// The limits of one script run (defaults: 2 s, 32 MiB).
    static void setPACScriptLimits(double seconds, std::size_t memoryBytes);
    /// Entries from a FindProxyForURL answer.
    static std::vector<Dictionary> parsePACAnswer(const std::string& answer);
};

}  // namespace pf
