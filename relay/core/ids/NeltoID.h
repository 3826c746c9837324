#pragma once

#include <cstdint>

#include "relay/core/ids/GenericID.h"

namespace Kesp {

/// A user ("KTM"), file-system ("KWN") or invitee identifier. Text forms:
/// "KTM-%08x-%04x-%04x-%04x-%04x%04x%04x" (group 5 split into bits 32 and up,
/// 16-31 and 0-15), or, for an invitee, group 1 in decimal.
class NeltoID : public GenericID {
public:
    static constexpr const char* kUserType = "KTM";
    static constexpr const char* kFileSystemType = "KWN";

    NeltoID() = default;

    bool toString(std::string& output) const override;
    bool fromString(const std::string& input) override;
    std::string getType() const override { return fileSystem_ ? kFileSystemType : kUserType; }
    virtual bool isInvitee() const { return invitee_; }

    uint32_t group1() const { return group1_; }
    uint16_t group2() const { return group2_; }
    uint16_t group3() const { return group3_; }
    uint16_t group4() const { return group4_; }
    uint64_t group5() const { return group5_; }
    bool isFileSystem() const { return fileSystem_; }
    void setGroups(uint32_t g1, uint16_t g2, uint16_t g3, uint16_t g4, uint64_t g5);
    void setInvitee(bool invitee) { invitee_ = invitee; }
    void setFileSystem(bool fileSystem) { fileSystem_ = fileSystem; }

private:
    uint32_t group1_ = 0;
    uint16_t group2_ = 0;
    uint16_t group3_ = 0;
    uint16_t group4_ = 0;
    uint64_t group5_ = 0;
    bool invitee_ = false;
    bool fileSystem_ = false;
};

}  // namespace Kesp
