#pragma once

#include <memory>

namespace Kesp {

class RSAKey;
class X509Certificate;

/// The client identity made when a user has none: a new key pair and a
/// certificate for it signed with the configured self-certificate key.
class tqSelfCertificate {
public:
    tqSelfCertificate();
    ~tqSelfCertificate();
    bool createCertificate(std::unique_ptr<X509Certificate>& certificate, RSAKey& privateKey, RSAKey& publicKey);
};

}  // namespace Kesp
