#pragma once

// The request engine's process-wide credential stores: what requests keep
// after credentials succeeded, so that later requests to the same server (or
// through the same proxy) present them before being asked.

#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/net/HTTPAuthentication.h"

/// A credential dictionary (user name, password, domain for NTLM). Entries
/// of the stores are found by the identity of this object, not its value.
using RQECredentials = std::shared_ptr<const pf::Dictionary>;

/// One entry of a session store.
struct RQESessionCredentials {
    /// The challenge's authentication object; none for Basic credentials that were sent before any challenge.
    pf::HTTPAuthenticationPtr authentication;
    RQECredentials credentials;
    std::string authenticationScheme;
    // Server entries.
    std::string url;
    std::optional<std::string> authenticationRealm;
    // Proxy entries.
    std::string host;
    long port = 0;
};

using RQESessionCredentialsPtr = std::shared_ptr<RQESessionCredentials>;

namespace rqe::detail {

/// The two stores and the locks of challenge handling.
struct CredentialStores {
    std::recursive_mutex sessionCredentialsLock;
    std::vector<RQESessionCredentialsPtr> server;
    std::vector<RQESessionCredentialsPtr> proxy;
    /// Held by the one request at a time that looks for or asks for credentials.
    std::recursive_mutex delegateAuthenticationLock;
};

CredentialStores& credentialStores();

/// A credential dictionary from its parts (the domain only when given).
RQECredentials makeCredentials(const std::string& user, const std::string& password,
                               const std::optional<std::string>& domain = std::nullopt);

}  // namespace rqe::detail
