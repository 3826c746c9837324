#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Kesp {

class Invitation;
class tqByteBuffer;
class tqUserCredentialsAuthenticated_private;

/// The credentials-server session of a signed-in user (the user's own
/// certificate and key). Results as for the anonymous session.
class tqUserCredentialsAuthenticated {
public:
    explicit tqUserCredentialsAuthenticated(tqUserCredentialsAuthenticated_private* d);
    virtual ~tqUserCredentialsAuthenticated();
    tqUserCredentialsAuthenticated(const tqUserCredentialsAuthenticated&) = delete;
    tqUserCredentialsAuthenticated& operator=(const tqUserCredentialsAuthenticated&) = delete;

    uint32_t updateCredentials(uint32_t version, const tqByteBuffer& accessKey, const tqByteBuffer& privateKey,
                               const std::string& locales, const std::string& hint);
    uint32_t getDeviceList(uint32_t& version, tqByteBuffer& deviceList);
    uint32_t setDeviceList(uint32_t version, const tqByteBuffer& deviceList);
    uint32_t getDeviceListVersion(uint32_t& version);
    uint32_t getCredentialsVersion(uint32_t& version);
    uint32_t getCertFromEmail(const std::string& email, tqByteBuffer& certificate);
    uint32_t getUserLocales(const std::string& email, std::string& locales);
    uint32_t eraseInvite(uint32_t inviteId);
    uint32_t deleteAnonymousInvite(const std::string& inviteId, const tqByteBuffer& accessKey);
    uint32_t getInviteList(std::vector<Invitation>& invitations);

protected:
    /// Stops and joins the link's thread (before what it reads from goes).
    void closeLink();

private:
    std::unique_ptr<tqUserCredentialsAuthenticated_private> d_;
};

}  // namespace Kesp
