#pragma once

#include <cstdint>
#include <string>

#include "relay/core/rpc/RpcServiceObject.h"

namespace nas_invites {

/// What the device has of the invitee.
struct InviteStatus {
    bool hasLocalAccount = false;
    bool hasRemoteAccount = false;
};

}  // namespace nas_invites

/// The device's invitations interface.
class InvitesInterfaceClient : public Kesp::RpcServiceObject {
public:
    explicit InvitesInterfaceClient(int32_t defaultTimeoutSeconds);
    ~InvitesInterfaceClient() override;
    std::string getName() const override { return name_; }

    int validate_invite(bool accept);
    int validate_inviteTimeout(int32_t timeoutSeconds, bool accept);
    int inviteStatus(nas_invites::InviteStatus& status);
    int inviteStatusTimeout(int32_t timeoutSeconds, nas_invites::InviteStatus& status);
    int setLocalInfos(const std::string& name, const std::string& text, nas_invites::InviteStatus& status);
    int setLocalInfosTimeout(int32_t timeoutSeconds, const std::string& name, const std::string& text,
                             nas_invites::InviteStatus& status);
    int setRemoteInfos(uint32_t inviteId, const std::string& userId, const std::string& login,
                       nas_invites::InviteStatus& status);
    int setRemoteInfosTimeout(int32_t timeoutSeconds, uint32_t inviteId, const std::string& userId,
                              const std::string& login, nas_invites::InviteStatus& status);

private:
    std::string name_;
};
