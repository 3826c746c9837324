#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Kesp {

class tqByteBuffer;
class tqUserCredentialsAnonymous_private;

/// The credentials-server session before sign-in (a self certificate).
/// Every operation returns 0, a link result (1-6) or the server's status.
class tqUserCredentialsAnonymous {
public:
    explicit tqUserCredentialsAnonymous(tqUserCredentialsAnonymous_private* d);
    virtual ~tqUserCredentialsAnonymous();
    tqUserCredentialsAnonymous(const tqUserCredentialsAnonymous&) = delete;
    tqUserCredentialsAnonymous& operator=(const tqUserCredentialsAnonymous&) = delete;

    uint32_t createUser(const std::string& email, const std::string& hint, const tqByteBuffer& publicKey,
                        const tqByteBuffer& accessKey, const std::string& locales, tqByteBuffer& certificate);
    uint32_t readCredentials(const std::string& email, const tqByteBuffer& accessKey, uint32_t& version,
                             tqByteBuffer& certificate, tqByteBuffer& privateKey);
    uint32_t storeCredentials(const std::string& userId, const std::string& confirmationCode,
                              const tqByteBuffer& privateKey, const tqByteBuffer& accessKey, uint32_t& version);
    uint32_t getServerVersion(uint32_t& version);
    uint32_t getServerAPIVersion2(uint32_t& userMin, uint32_t& userMax, uint32_t& deviceMin, uint32_t& deviceMax);
    uint32_t createUserCombined(const std::string& email, const tqByteBuffer& publicKey, const tqByteBuffer& privateKey,
                                const tqByteBuffer& accessKey, const std::string& hint, const std::string& locales,
                                tqByteBuffer& certificate);
    uint32_t confirmUserCombined(const std::string& email, const tqByteBuffer& accessKey,
                                 const std::string& confirmationCode);

protected:
    /// Stops and joins the link's thread (before what it reads from goes).
    void closeLink();

private:
    std::unique_ptr<tqUserCredentialsAnonymous_private> d_;
};

}  // namespace Kesp
