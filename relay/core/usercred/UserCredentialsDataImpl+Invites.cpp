// The facade's invitation operations: on the credentials server, and on the
// storage device through its RPC service.
#include <memory>

#include "relay/core/crypto/RSAKey.h"
#include "relay/core/crypto/X509Certificate.h"
#include "relay/core/ids/GenericID.h"
#include "relay/core/rpc/InfosInterfaceClient.h"
#include "relay/core/rpc/InvitesInterfaceClient.h"
#include "relay/core/rpc/MsgPackRpcTcpClient.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"
#include "relay/core/tqPlatformAbstractionLayer/MutexLocker.h"
#include "relay/core/usercred/Invitation.h"
#include "relay/core/usercred/UserCredentialsDataImpl.h"
#include "relay/core/usercred/tqUCLink.h"
#include "relay/core/usercred/tqUserCredentialsAuthenticated.h"

using Kesp::Logger;
using Kesp::MutexLocker;

namespace PemrixSimpleApi {

namespace {

constexpr const char* kUserCredentialsDataImplInvitesTag = "UserCredentialsClient";
constexpr uint32_t kInviteListTimeoutMs = 5000;
constexpr uint32_t kInviteDeleteTimeoutMs = 3000;
// Device calls are bounded: a device that stops answering must not hold the
// caller (the open time-out, in seconds).
constexpr int32_t kDeviceCallTimeoutSeconds = Kesp::kDefaultDeviceCallTimeoutMs / 1000;

constexpr uint32_t kNoPendingInvite = 1110;

// Results of this part.
constexpr int kDone = 0;
constexpr int kUnreachable = 1;
constexpr int kLocalNameExists = 2;
constexpr int kAlreadyRegistered = 3;
constexpr int kInviterNotVerified = 5;
constexpr int kInviteGone = 9;
constexpr int kLoginRefused = 10;
constexpr int kInfoIncomplete = 14;
constexpr int kCannotCheck = 15;
constexpr int kDeviceError = 16;
constexpr int kNoAnswer = 17;
constexpr int kNotValidated = 18;
constexpr int kAccountsExist = 19;
constexpr int kNonAnonymousExists = 20;
constexpr int kMaxLocalAccounts = 21;
constexpr int kNoInvites = 23;
constexpr int kNoIdentity = 24;
constexpr int kOther = -1;

// Device error numbers the flows tell apart.
constexpr int kDeviceInviteGone = 100;
constexpr int kDeviceLocalNameExists = 2001;
constexpr int kDeviceMaxLocal = 2006;
constexpr int kDeviceAlreadyRegistered = 3005;
constexpr int kDeviceTimedOut = Kesp::RpcServiceObject::kTimedOut;
constexpr int kDeviceNetworkError = Kesp::RpcServiceObject::kNetworkError;
constexpr int kDeviceInviteMissing = 6008;
constexpr int kDeviceNonAnonymousInvite = 6009;

int openLink(Kesp::tqUserCredentialsAuthenticated*& link, uint32_t timeoutMs, const Kesp::X509Certificate& certificate,
             const Kesp::RSAKey& key) {
    link = nullptr;
    const int opened = Kesp::createTqUCAuthenticated(link, timeoutMs, &certificate, &key, nullptr, 0);
    if (opened == Kesp::kUCOpenOk && link != nullptr) return Kesp::kUCOpenOk;
    delete link;
    link = nullptr;
    return opened == Kesp::kUCOpenOk ? Kesp::kUCOpenUnknownError : opened;
}

}  // namespace

bool UserCredentialsDataImpl::userIdentifierText(std::string& out) {
    MutexLocker locker(lock);
    if (state != USERCRED_STATE_SIGNED_IN || !cert || !cert->isValid()) return false;
    std::unique_ptr<Kesp::GenericID> id;
    if (cert->getID(id) != 0 || !id) return false;
    return id->toString(out);
}

int UserCredentialsDataImpl::getAllInvites(std::vector<PemrixInvite*>& invites) {
    Kesp::X509Certificate certificate;
    Kesp::RSAKey key;
    if (!getCertPkeyCopy(certificate, key)) return kNoIdentity;
    Kesp::tqUserCredentialsAuthenticated* raw = nullptr;
    const int opened = openLink(raw, kInviteListTimeoutMs, certificate, key);
    if (opened != Kesp::kUCOpenOk) {
        Logger::Info(kUserCredentialsDataImplInvitesTag,
                     "UserCredentialsDataImpl::getAllInvites : cannot establish link to server");
        return opened == Kesp::kUCOpenInvalidCredentials ? kLoginRefused : kUnreachable;
    }
    std::unique_ptr<Kesp::tqUserCredentialsAuthenticated> link(raw);
    std::vector<Kesp::Invitation> list;
    const uint32_t status = link->getInviteList(list);
    if (status == kNoPendingInvite) {
        Logger::Info(kUserCredentialsDataImplInvitesTag,
                     "UserCredentialsDataImpl::getAllInvites  : not invite pending");
        return kNoInvites;
    }
    if (status != 0) {
        Logger::Info(kUserCredentialsDataImplInvitesTag,
                     "UserCredentialsDataImpl::getAllInvites : try to get invite and error with Er=%d",
                     static_cast<int>(status));
        return kOther;
    }
    std::string userLogin;
    {
        MutexLocker locker(lock);
        userLogin = login;
    }
    const size_t before = invites.size();
    for (const Kesp::Invitation& invitation : list) {
        auto invite = std::make_unique<PemrixInvite>();
        const int r = invite->fillInvite(certificate, key, userLogin, &invitation, link.get());
        // Unverified inviters are listed, flagged; an emptied invitation is of no use to anybody.
        if ((r == kDone || r == kInviterNotVerified || r == kInviteGone) && !invite->isCleared()) {
            invites.push_back(invite.release());
        }
    }
    return invites.size() == before ? kNoInvites : kDone;
}

int UserCredentialsDataImpl::deleteInviteOnServer(const PemrixInvite& invite) {
    Kesp::X509Certificate certificate;
    Kesp::RSAKey key;
    if (!getCertPkeyCopy(certificate, key)) return kNoIdentity;
    Kesp::tqUserCredentialsAuthenticated* raw = nullptr;
    const int opened = openLink(raw, kInviteDeleteTimeoutMs, certificate, key);
    if (opened == Kesp::kUCOpenInvalidCredentials) {
        Logger::Info(kUserCredentialsDataImplInvitesTag, "processInviteOnServer : invalid credentials");
        return kLoginRefused;
    }
    if (opened != Kesp::kUCOpenOk) {
        Logger::Info(kUserCredentialsDataImplInvitesTag, "processInviteOnServer : cannot establish link to server %d",
                     opened);
        return kUnreachable;
    }
    std::unique_ptr<Kesp::tqUserCredentialsAuthenticated> link(raw);
    const uint32_t status = link->eraseInvite(invite.inviteId);
    link.reset();
    if (status != 0) {
        Logger::Info(kUserCredentialsDataImplInvitesTag, "processInviteOnServer : Unknown error %d",
                     static_cast<int>(status));
        return kOther;
    }
    return kDone;
}

int UserCredentialsDataImpl::deleteAnonInviteOnServer(const PemrixInvite& invite) {
    Kesp::X509Certificate certificate;
    Kesp::RSAKey key;
    if (!getCertPkeyCopy(certificate, key)) return kNoIdentity;
    Kesp::tqUserCredentialsAuthenticated* raw = nullptr;
    const int opened = openLink(raw, kInviteDeleteTimeoutMs, certificate, key);
    if (opened == Kesp::kUCOpenInvalidCredentials) {
        Logger::Info(kUserCredentialsDataImplInvitesTag, "processInviteOnServer : invalid credentials");
        return kLoginRefused;
    }
    if (opened != Kesp::kUCOpenOk) {
        Logger::Info(kUserCredentialsDataImplInvitesTag, "processInviteOnServer : cannot establish link to server %d",
                     opened);
        return kUnreachable;
    }
    std::unique_ptr<Kesp::tqUserCredentialsAuthenticated> link(raw);
    const uint32_t status = link->deleteAnonymousInvite(std::to_string(invite.inviteId), invite.anonAccessKey);
    link.reset();
    if (status != 0) {
        Logger::Info(kUserCredentialsDataImplInvitesTag, "processInviteOnServer : Unknown error %d",
                     static_cast<int>(status));
        return kOther;
    }
    return kDone;
}

int UserCredentialsDataImpl::processInviteOnNAS(bool accept, PemrixInvite& invite, const std::string& host,
                                                const std::string& port, system_infos::GeneralInfo& info,
                                                const std::string& localName, const std::string& localText) {
    std::string userLogin;
    {
        MutexLocker locker(lock);
        userLogin = login;
    }
    Kesp::X509Certificate certificate;
    Kesp::RSAKey key;
    if (!getCertPkeyCopy(certificate, key)) return kNoIdentity;
    if (!userIdentifierText(invite.userIdText)) return kLoginRefused;
    // Nobody may be signed up to a device on an inviter's word that did not verify.
    if (accept && invite.inviterCheck != PemrixInvite::kInviterVerified) {
        Logger::Info(kUserCredentialsDataImplInvitesTag,
                     "UserCredentialsDataImpl::processInviteOnNAS : inviter is not verified, not accepted");
        return kInviterNotVerified;
    }
    return processGenericInviteOnNAS(certificate, key, false, accept, invite, host, port, info, userLogin, localName,
                                     localText);
}

int UserCredentialsDataImpl::processAnonInviteOnNAS(const Kesp::X509Certificate& certificate, const Kesp::RSAKey& key,
                                                    bool accept, PemrixInvite& invite, const std::string& host,
                                                    const std::string& port, system_infos::GeneralInfo& info,
                                                    const std::string& localName, const std::string& localText) {
    if (getState() != USERCRED_STATE_SIGNED_IN) return kNoIdentity;
    std::string userLogin;
    {
        MutexLocker locker(lock);
        userLogin = login;
    }
    if (!userIdentifierText(invite.userIdText)) return kLoginRefused;
    return processGenericInviteOnNAS(certificate, key, true, accept, invite, host, port, info, userLogin, localName,
                                     localText);
}

int UserCredentialsDataImpl::processGenericInviteOnNAS(const Kesp::X509Certificate& certificate,
                                                       const Kesp::RSAKey& key, bool handOver, bool accept,
                                                       PemrixInvite& invite, const std::string& host,
                                                       const std::string& port, system_infos::GeneralInfo& info,
                                                       const std::string& userLogin, const std::string& localName,
                                                       const std::string& localText) {
    Logger::Info(kUserCredentialsDataImplInvitesTag,
                 "UserCredentialsDataImpl::processGenericInviteOnNAS with deviceID and inviteID : %s , %d",
                 invite.inviteDevice.c_str(), static_cast<int>(invite.inviteId));
    Logger::Info(kUserCredentialsDataImplInvitesTag, "*Connecting to %s:%s\n", host.c_str(), port.c_str());
    // Declared first, destroyed last: the interface object is freed over it.
    Kesp::MsgPackRpcTcpClient client(host, port);
    if (!client.open()) {
        Logger::Info(kUserCredentialsDataImplInvitesTag, "Cannot communicate with Device.");
        return kUnreachable;
    }
    const int login = client.authenticate(certificate, key);
    if (login == kDeviceInviteGone) {
        Logger::Info(kUserCredentialsDataImplInvitesTag, "Invite no longer exist.");
        return kInviteGone;
    }
    if (login != 0) {
        Logger::Info(kUserCredentialsDataImplInvitesTag, "Cannot login to Device.");
        return kLoginRefused;
    }
    InvitesInterfaceClient invites(kDeviceCallTimeoutSeconds);
    if (!invites.instantiate(client)) {
        Logger::Info(kUserCredentialsDataImplInvitesTag, "Cannot check invite");
        return kCannotCheck;
    }
    const int r = setAccountOnNas(handOver ? &client : nullptr, invites, accept, invite.inviteId, invite.userIdText,
                                  userLogin, localName, localText);
    if (r != kDone && r != kAlreadyRegistered && r != kAccountsExist) return r;
    const int g = getNasInfos(host, port, info);
    if (g != 0) {
        Logger::Info(kUserCredentialsDataImplInvitesTag, "PemRix::processInvite : Can't get info from NAS. %d", g);
        return kCannotCheck;
    }
    if (info.name.empty() || info.productName.empty()) {
        Logger::Info(kUserCredentialsDataImplInvitesTag,
                     "PemRix::processInvite : get Nas info but NAS name or product name empty");
        return kInfoIncomplete;
    }
    const char* done = accept ? "accepted" : "refused";
    const char* verb = accept ? "validate" : "refuse";
    const int answer = invites.validate_invite(accept && r != kAlreadyRegistered);
    if (answer == 0) {
        Logger::Info(kUserCredentialsDataImplInvitesTag, "*** Invite has been %s on NAS ***", done);
        return kDone;
    }
    if (answer == kDeviceInviteMissing) {
        if (accept) {
            Logger::Info(kUserCredentialsDataImplInvitesTag, "*** Can't delete a missing invite return error *** ");
            return kNotValidated;
        }
        Logger::Info(kUserCredentialsDataImplInvitesTag, "*** Can't delete a missing invite so no refuse succes *** ");
        return kDone;
    }
    if (r == kAccountsExist) {
        Logger::Info(kUserCredentialsDataImplInvitesTag,
                     "*** Invite has been %s on NAS *** There is no more invite on NAS so ok we can't delete it.",
                     done);
        return kDone;
    }
    Logger::Info(kUserCredentialsDataImplInvitesTag, "Cannot %s invite %d", verb, answer);
    return kNotValidated;
}

int UserCredentialsDataImpl::setAccountOnNas(Kesp::MsgPackRpcTcpClient*, InvitesInterfaceClient& invites, bool accept,
                                             uint32_t inviteId, const std::string& userId, const std::string& userLogin,
                                             const std::string& localName, const std::string& localText) {
    nas_invites::InviteStatus status;
    const int s = invites.inviteStatus(status);
    if (s == 0) {
        if (!accept) return kDone;
        if (!status.hasRemoteAccount) {
            const int e = invites.setRemoteInfos(inviteId, userId, userLogin, status);
            if (e == kDeviceAlreadyRegistered) {
                Logger::Info(kUserCredentialsDataImplInvitesTag, "This user has already a pemrix account on this NAS.");
                return kAlreadyRegistered;
            }
            if (e == kDeviceNonAnonymousInvite) {
                Logger::Info(kUserCredentialsDataImplInvitesTag,
                             "User has already an non anonymous invite for this NAS.");
                return kNonAnonymousExists;
            }
            if (e != 0) {
                Logger::Info(kUserCredentialsDataImplInvitesTag, "Cannot user account to this invite : err%d", e);
                return kDeviceError;
            }
        }
        if (status.hasLocalAccount) return kDone;
        const int e = invites.setLocalInfos(localName, localText, status);
        switch (e) {
            case 0:
                return kDone;
            case kDeviceLocalNameExists:
                Logger::Info(kUserCredentialsDataImplInvitesTag, "The local name already exist on this NAS.");
                return kLocalNameExists;
            case kDeviceMaxLocal:
                Logger::Info(kUserCredentialsDataImplInvitesTag, "The maximum of local account si reached.");
                return kMaxLocalAccounts;
            case kDeviceTimedOut:
                Logger::Info(kUserCredentialsDataImplInvitesTag,
                             "Cannot set local account settings on device : timeout");
                return kNoAnswer;
            case kDeviceNetworkError:
                Logger::Info(kUserCredentialsDataImplInvitesTag,
                             "Cannot set local account settings on device : network error");
                return kNoAnswer;
            default:
                Logger::Info(kUserCredentialsDataImplInvitesTag, "Cannot set local account settings on device : err%d",
                             e);
                return kDeviceError;
        }
    }
    if (s == kDeviceTimedOut) {
        Logger::Info(kUserCredentialsDataImplInvitesTag, "Cannot get local status timeout");
        return kNoAnswer;
    }
    if (s == kDeviceNetworkError) {
        Logger::Info(kUserCredentialsDataImplInvitesTag, "Cannot get local status network error");
        return kNoAnswer;
    }
    if (s == kDeviceInviteMissing) {
        if (!accept) {
            Logger::Info(kUserCredentialsDataImplInvitesTag, "This invite is no more valid");
            return kDone;
        }
        if (status.hasLocalAccount && status.hasRemoteAccount) {
            Logger::Info(kUserCredentialsDataImplInvitesTag,
                         "The invitation is no more valid but the user has account pemrix and local account on NAS");
            return kAccountsExist;
        }
        Logger::Info(kUserCredentialsDataImplInvitesTag, "This invite is no more valid");
        return kInviteGone;
    }
    Logger::Info(kUserCredentialsDataImplInvitesTag, "Cannot get local status %d", s);
    return kCannotCheck;
}

int UserCredentialsDataImpl::getNasInfos(const std::string& host, const std::string& port,
                                         system_infos::GeneralInfo& info) {
    Kesp::MsgPackRpcTcpClient client(host, port);
    if (!client.open()) {
        Logger::Info(kUserCredentialsDataImplInvitesTag, "Cannot communicate with Device.");
        return kUnreachable;
    }
    InfosInterfaceClient infos(kDeviceCallTimeoutSeconds);
    if (!infos.instantiate(client)) {
        Logger::Info(kUserCredentialsDataImplInvitesTag, "Can't instantiante InfosInterfaceClient.");
        return kUnreachable;
    }
    const int e = infos.get_infos(info);
    if (e == 0) return kDone;
    infos.free();
    if (e == kDeviceTimedOut) {
        Logger::Info(kUserCredentialsDataImplInvitesTag, "Cannot get general info from NAS : timeout");
        return kNoAnswer;
    }
    if (e == kDeviceNetworkError) {
        Logger::Info(kUserCredentialsDataImplInvitesTag, "Cannot get general info from NAS : network error");
        return kNoAnswer;
    }
    Logger::Info(kUserCredentialsDataImplInvitesTag, "Cannot get general info from NAS : err %d", e);
    return kDeviceError;
}

}  // namespace PemrixSimpleApi
