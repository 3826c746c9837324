#pragma once

#include <atomic>
#include <memory>

#include "relay/core/buffer/tqDynaByteBuffer.h"
#include "relay/core/crypto/RSAKey.h"
#include "relay/core/crypto/X509Certificate.h"
#include "relay/core/usercred/PemrixInvite.h"
#include "relay/core/usercred/UserCredentialsData.h"

namespace Kesp {
class MsgPackRpcTcpClient;
class tqUserCredentialsAuthenticated;
}  // namespace Kesp
namespace system_infos {
struct GeneralInfo;
}
class InvitesInterfaceClient;

namespace PemrixSimpleApi {

/// The account facade. Each operation holds the (recursive) lock for its
/// whole run, network requests included.
class UserCredentialsDataImpl : public UserCredentialsData {
public:
    explicit UserCredentialsDataImpl(const Kesp::tqByteBuffer* unused = nullptr);
    ~UserCredentialsDataImpl() override;
    UserCredentialsDataImpl(const UserCredentialsDataImpl&) = delete;
    UserCredentialsDataImpl& operator=(const UserCredentialsDataImpl&) = delete;

    // SCredentials
    Kesp::X509Certificate* getCert() override;
    Kesp::RSAKey* getPK() override;
    const Kesp::X509Certificate* getCertConst() const override;
    const Kesp::RSAKey* getPKConst() const override;
    bool isSecure() const override { return secureMode == 2; }
    bool getCertPkeyCopy(Kesp::X509Certificate& certificate, Kesp::RSAKey& key) override;

    int setUserCrendentialsData(const Kesp::tqByteBuffer& blob, const std::string& login) override;
    int getUserCrendentialsData(Kesp::tqByteBuffer& blob) override;
    int setUserCrendentialsDataWithExtUID(const Kesp::tqByteBuffer& blob, const std::string& login,
                                          const std::string& externalId) override;
    int getUserCrendentialsDataWithExtUID(const std::string& externalId, Kesp::tqByteBuffer& blob) override;
    _UserCredState getState() override;
    int readCredentials(const std::string& login, const std::string& password) override;
    int verifyPassword(const std::string& password) override;
    int createAccount(const std::string& login, const std::string& password, const std::string& hint,
                      const std::string& locales, bool secure) override;
    int createAccountCombined(const std::string& login, const std::string& password, const std::string& hint,
                              const std::string& locales, bool secure) override;
    int confirmAccount(const std::string& code) override;
    int confirmAccountCombined(const std::string& login, const std::string& password, const std::string& code) override;
    int getLocale(std::string& locales, _UserCredAccessType access) override;
    int getServerVersion(uint32_t& version, uint32_t& userMin, uint32_t& userMax, uint32_t& deviceMin,
                         uint32_t& deviceMax, _UserCredAccessType access) override;
    int changePassword(const std::string& login, const std::string& oldPassword, const std::string& newPassword,
                       const std::string& locales, const std::string& hint) override;
    int changePasswordOfCurrentUser(const std::string& oldPassword, const std::string& newPassword,
                                    const std::string& locales, const std::string& hint) override;
    int getDeviceList(std::vector<UserCredDeviceItem>& list) override;
    int setDeviceList(const std::vector<UserCredDeviceItem>& list) override;
    int addDeviceToTheDeviceList(const UserCredDeviceItem& item, bool updateOnly) override;
    int addDevicesToTheDeviceList(const std::vector<UserCredDeviceItem>& items, bool updateOnly) override;
    void accessKey(Kesp::tqByteBuffer& out) override;
    void cipherKey(Kesp::tqByteBuffer& out) override;
    void cipheredPkey(Kesp::tqByteBuffer& out) override;
    void certificateBuffer(Kesp::tqByteBuffer& out) override;
    bool fillBufferWithPrivateKey(Kesp::tqByteBuffer& out) override;
    int userCredVersion(uint32_t& version, _UserCredAccessType access) override;
    int deviceListVersion(uint32_t& version, _UserCredAccessType access) override;

    virtual void setState(_UserCredState value);
    /// The link forms: `link` null opens (and closes) a link of their own.
    virtual int getDeviceList(std::vector<UserCredDeviceItem>& list, Kesp::tqUserCredentialsAuthenticated* link);
    virtual int setDeviceList(const std::vector<UserCredDeviceItem>& list, Kesp::tqUserCredentialsAuthenticated* link);
    virtual int decipherUserCredentials(const Kesp::tqByteBuffer& key, const Kesp::tqByteBuffer& tag,
                                        const Kesp::tqByteBuffer& blob);
    virtual int cipherUserCredentials(const Kesp::tqByteBuffer& key, const Kesp::tqByteBuffer& tag,
                                      Kesp::tqByteBuffer& blob);

    // Invitations: listed and deleted on the credentials server, accepted or
    // refused on the storage device itself over its RPC service.
    /// Appends one new invitation per kept one (the caller deletes them); 23 when none.
    virtual int getAllInvites(std::vector<PemrixInvite*>& invites);
    virtual int deleteInviteOnServer(const PemrixInvite& invite);
    virtual int deleteAnonInviteOnServer(const PemrixInvite& invite);
    /// With the user's own identity. Accepting needs an invitation whose inviter verified.
    virtual int processInviteOnNAS(bool accept, PemrixInvite& invite, const std::string& host, const std::string& port,
                                   system_infos::GeneralInfo& info, const std::string& localName,
                                   const std::string& localText);
    /// With the identity of an anonymous invitation.
    virtual int processAnonInviteOnNAS(const Kesp::X509Certificate& certificate, const Kesp::RSAKey& key, bool accept,
                                       PemrixInvite& invite, const std::string& host, const std::string& port,
                                       system_infos::GeneralInfo& info, const std::string& localName,
                                       const std::string& localText);
    virtual int processGenericInviteOnNAS(const Kesp::X509Certificate& certificate, const Kesp::RSAKey& key,
                                          bool handOver, bool accept, PemrixInvite& invite, const std::string& host,
                                          const std::string& port, system_infos::GeneralInfo& info,
                                          const std::string& login, const std::string& localName,
                                          const std::string& localText);
    virtual int setAccountOnNas(Kesp::MsgPackRpcTcpClient* client, InvitesInterfaceClient& invites, bool accept,
                                uint32_t inviteId, const std::string& userId, const std::string& login,
                                const std::string& localName, const std::string& localText);
    virtual int getNasInfos(const std::string& host, const std::string& port, system_infos::GeneralInfo& info);

    /// The hardware-bound key: an empty tag picks the first physical
    /// interface and is filled with its name's digest; a given tag finds
    /// that interface again.
    static bool getCipherKeyFromMacAddress(const std::string& login, Kesp::tqByteBuffer& key, Kesp::tqByteBuffer& tag);

protected:
    /// Empties the login, wipes the four byte forms, forgets the version.
    void clearIdentity();
    /// A failed sign-in: nothing of the previous identity stays usable.
    void dropIdentity();
    int openAuthenticated(Kesp::tqUserCredentialsAuthenticated*& link, const char* operation);
    // As openAuthenticated, telling a refusal apart from an unreachable server in the log.
    int openAuthenticatedLink(std::unique_ptr<Kesp::tqUserCredentialsAuthenticated>& link, const char* operation);
    /// The signed-in certificate's identifier as text; false when there is none.
    bool userIdentifierText(std::string& out);

    std::unique_ptr<Kesp::X509Certificate> cert;
    std::unique_ptr<Kesp::RSAKey> pk;
    std::unique_ptr<Kesp::RSAKey> publicKey;
    Kesp::tqDynaByteBuffer akey;
    Kesp::tqDynaByteBuffer ckey;
    Kesp::tqDynaByteBuffer cipheredPk;
    Kesp::tqDynaByteBuffer certBytes;
    uint32_t credVersion = 0xFFFFFFFF;
    uint32_t listVersion = 0xFFFFFFFF;
    uint32_t serverVersion = 0;
    uint32_t userMin = 0;
    uint32_t userMax = 0;
    uint32_t deviceMin = 0;
    uint32_t deviceMax = 0;
    std::string locales;
    std::atomic<_UserCredState> state{USERCRED_STATE_EMPTY};  // read by the accessors without the lock
};

}  // namespace PemrixSimpleApi
