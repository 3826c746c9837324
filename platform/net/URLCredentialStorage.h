#pragma once

// The platform's URL credential storage: default credentials per protection
// space, kept in the keychain (generic-password items), so that they are
// never written in the clear and outlive the process when the keychain does.

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace pf {

inline constexpr const char* kURLAuthenticationMethodDefault = "NSURLAuthenticationMethodDefault";
inline constexpr const char* kURLProtectionSpaceHTTPProxy = "HTTPProxy";

/// Where a credential may go: a server (host, port, protocol, realm) or an
/// HTTP proxy (host, port, proxy type, realm).
struct URLProtectionSpace {
    std::string host;
    long port = 0;
    std::string protocol;   // the URL scheme, lower case; empty for a proxy
    std::string proxyType;  // empty for a server
    std::string realm;
    std::string authenticationMethod = kURLAuthenticationMethodDefault;

    static URLProtectionSpace server(std::string host, long port, std::string protocol, std::string realm);
    static URLProtectionSpace proxy(std::string host, long port, std::string proxyType, std::string realm);
    bool isProxy() const { return !proxyType.empty(); }
    /// The text that names the space in the keychain.
    std::string key() const;
    bool operator==(const URLProtectionSpace&) const = default;
};

enum class URLCredentialPersistence { None, ForSession, Permanent };

struct URLCredential {
    std::string user;
    std::string password;
    URLCredentialPersistence persistence = URLCredentialPersistence::Permanent;
};

class URLCredentialStorage {
public:
    static URLCredentialStorage& sharedCredentialStorage();

    std::optional<URLCredential> defaultCredentialForProtectionSpace(const URLProtectionSpace& space) const;
    /// Stores the credential and makes it the space's default.
    void setDefaultCredential(const URLCredential& credential, const URLProtectionSpace& space);
    void removeCredential(const URLCredential& credential, const URLProtectionSpace& space);
    std::vector<URLCredential> credentialsForProtectionSpace(const URLProtectionSpace& space) const;
};

}  // namespace pf
