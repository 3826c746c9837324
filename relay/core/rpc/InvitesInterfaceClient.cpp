#include "relay/core/rpc/InvitesInterfaceClient.h"

#include "relay/core/rpc/InterfaceReplies.h"

namespace {

constexpr const char* kValidate = "12:com.bremt.nas_config.invites.v1.validate_invite";
constexpr const char* kStatus = "13:com.bremt.nas_config.invites.v1.inviteStatus";
constexpr const char* kLocal = "14:com.bremt.nas_config.invites.v1.setLocalInfos";
constexpr const char* kRemote = "15:com.bremt.nas_config.invites.v1.setRemoteInfos";

int readStatus(const Kesp::RpcReply& reply, nas_invites::InviteStatus& status) {
    const Kesp::ArrayReader r(reply.result.get());
    nas_invites::InviteStatus read;
    if (!r.isArray() || !r.flag(0, read.hasLocalAccount) || !r.flag(1, read.hasRemoteAccount)) return -1;
    status = read;
    return 0;
}

}  // namespace

InvitesInterfaceClient::InvitesInterfaceClient(int32_t defaultTimeoutSeconds)
    : Kesp::RpcServiceObject(defaultTimeoutSeconds), name_("com.bremt.nas_config.invites.v1") {}

InvitesInterfaceClient::~InvitesInterfaceClient() = default;

int InvitesInterfaceClient::validate_invite(bool accept) {
    return validate_inviteTimeout(defaultTimeout(), accept);
}

int InvitesInterfaceClient::validate_inviteTimeout(int32_t timeoutSeconds, bool accept) {
    Kesp::RpcReply reply;
    return invoke(timeoutSeconds, kValidate, reply, accept);
}

int InvitesInterfaceClient::inviteStatus(nas_invites::InviteStatus& status) {
    return inviteStatusTimeout(defaultTimeout(), status);
}

int InvitesInterfaceClient::inviteStatusTimeout(int32_t timeoutSeconds, nas_invites::InviteStatus& status) {
    Kesp::RpcReply reply;
    const int result = invoke(timeoutSeconds, kStatus, reply);
    return result != 0 ? result : readStatus(reply, status);
}

int InvitesInterfaceClient::setLocalInfos(const std::string& name, const std::string& text,
                                          nas_invites::InviteStatus& status) {
    return setLocalInfosTimeout(defaultTimeout(), name, text, status);
}

int InvitesInterfaceClient::setLocalInfosTimeout(int32_t timeoutSeconds, const std::string& name,
                                                 const std::string& text, nas_invites::InviteStatus& status) {
    Kesp::RpcReply reply;
    const int result = invoke(timeoutSeconds, kLocal, reply, name, text);
    return result != 0 ? result : readStatus(reply, status);
}

int InvitesInterfaceClient::setRemoteInfos(uint32_t inviteId, const std::string& userId, const std::string& login,
                                           nas_invites::InviteStatus& status) {
    return setRemoteInfosTimeout(defaultTimeout(), inviteId, userId, login, status);
}

int InvitesInterfaceClient::setRemoteInfosTimeout(int32_t timeoutSeconds, uint32_t inviteId, const std::string& userId,
                                                  const std::string& login, nas_invites::InviteStatus& status) {
    Kesp::RpcReply reply;
    const int result = invoke(timeoutSeconds, kRemote, reply, inviteId, userId, login);
    return result != 0 ? result : readStatus(reply, status);
}
