#pragma once

// HTTP authentication as the platform's network stack offers it: an object
// made from a 401 or 407 response that knows the challenge (scheme, realm,
// parameters) and writes the answer into a request message.
//
// - Basic (RFC 7617): user and password, UTF-8, Base64.
// - Digest (RFC 7616): MD5, MD5-sess, SHA-256 and SHA-256-sess, qop "auth"
//   (or none, RFC 2069), a client nonce per answer and a nonce count per
//   server nonce. A "stale=true" challenge keeps the object valid.
// - NTLM: the three-leg exchange (negotiate, then NTLMv2 answer to the
//   server's challenge); both legs must run on one connection.
// Of several challenges the strongest known one is taken (NTLM, Digest
// SHA-256, Digest MD5, Basic). Negotiate is recognised but cannot be answered.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "platform/net/HTTPMessage.h"

namespace pf {

inline constexpr const char* kHTTPAuthenticationSchemeBasic = "Basic";
inline constexpr const char* kHTTPAuthenticationSchemeDigest = "Digest";
inline constexpr const char* kHTTPAuthenticationSchemeNTLM = "NTLM";
inline constexpr const char* kHTTPAuthenticationSchemeNegotiate = "Negotiate";

// Keys of a credential dictionary.
inline constexpr const char* kHTTPAuthenticationUsername = "kCFHTTPAuthenticationUsername";
inline constexpr const char* kHTTPAuthenticationPassword = "kCFHTTPAuthenticationPassword";
inline constexpr const char* kHTTPAuthenticationAccountDomain = "kCFHTTPAuthenticationAccountDomain";

// Stream errors (kCFStreamErrorDomainHTTP) that tell why an object is no longer valid.
inline constexpr const char* kStreamErrorDomainHTTP = "kCFStreamErrorDomainHTTP";
inline constexpr long kStreamErrorHTTPAuthenticationTypeUnsupported = -1000;
inline constexpr long kStreamErrorHTTPAuthenticationBadUserName = -1001;
inline constexpr long kStreamErrorHTTPAuthenticationBadPassword = -1002;

/// One challenge of a WWW-Authenticate or Proxy-Authenticate field.
struct HTTPChallenge {
    std::string scheme;                         // as written
    std::map<std::string, std::string> params;  // lower-case names, unquoted values
    std::string token;                          // token68 form (NTLM, Negotiate)
};

/// Parses the challenges of a header value (RFC 9110 section 11.6.1).
std::vector<HTTPChallenge> parseHTTPChallenges(const std::string& value);

class HTTPAuthentication : public Object {
public:
    /// From a 401 (WWW-Authenticate) or 407 (Proxy-Authenticate) response;
    /// none for another status or when no challenge can be read.
    static std::shared_ptr<HTTPAuthentication> createFromResponse(const HTTPMessage& response);

    /// A later challenge on the same exchange: after credentials were applied,
    /// a new plain challenge means they were refused (the object becomes
    /// invalid with the bad-password reason); a stale Digest nonce or the NTLM
    /// server challenge keeps it valid and is taken in.
    void updateFromResponse(const HTTPMessage& response);
    /// Whether answers can still be made; otherwise `error` gets the reason.
    bool isValid(ErrorPtr* error = nullptr) const;
    bool requiresUserNameAndPassword() const;
    bool requiresAccountDomain() const;
    /// The scheme as the kHTTPAuthenticationScheme* constants name it.
    std::string method() const;
    std::optional<std::string> realm() const;
    bool isProxy() const { return proxy_; }

    /// Sets "Authorization" (or "Proxy-Authorization") on `request` from a
    /// credential dictionary; false when it cannot be answered.
    bool applyCredentials(HTTPMessage& request, const Dictionary& credentials);

    /// For tests: the client nonce (Digest) or client challenge and time (NTLM) of the next answer.
    void setClientNonceForTesting(std::string nonce);
    void setNTLMClientChallengeForTesting(std::string challenge8, std::uint64_t timestamp);

private:
    HTTPAuthentication() = default;
    std::string digestAnswer(const HTTPMessage& request, const std::string& user, const std::string& password);
    bool ntlmAnswer(std::string* header, const std::string& user, const std::string& password,
                    const std::string& domain);

    mutable std::mutex mutex_;
    bool proxy_ = false;
    std::string method_;
    HTTPChallenge challenge_;
    bool valid_ = true;
    long invalidReason_ = 0;
    bool applied_ = false;
    // Digest.
    std::string nonce_;
    unsigned nonceCount_ = 0;
    std::string testNonce_;
    // NTLM.
    int ntlmLeg_ = 0;  // 0 nothing sent, 1 negotiate sent, 2 answer sent
    std::string ntlmServerChallenge_;
    std::string ntlmTargetInfo_;
    std::string testClientChallenge_;
    std::optional<std::uint64_t> testTimestamp_;
};

using HTTPAuthenticationPtr = std::shared_ptr<HTTPAuthentication>;

namespace ntlm {
/// MD4 (RFC 1320): NTLM's password hash needs it and OpenSSL 3 keeps it in its legacy provider.
std::string md4(const std::string& bytes);
/// NTOWFv2 (MS-NLMP 3.3.2): HMAC-MD5 of upper-case user and domain under MD4 of the password.
std::string ntowfv2(const std::string& user, const std::string& password, const std::string& domain);
/// The server challenge and target information of a challenge (type 2)
/// message; false when it is not one or a field points outside it.
bool parseChallengeMessage(const std::string& message, std::string* serverChallenge, std::string* targetInfo);
/// UTF-16LE of UTF-8 text.
std::string utf16le(const std::string& utf8);
}  // namespace ntlm

}  // namespace pf
