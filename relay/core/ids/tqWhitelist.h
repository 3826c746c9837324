#pragma once

namespace Kesp {

class GenericID;

/// Which peers may open a port on this side, and which local port serves them.
/// Status 0 means success.
class tqWhitelist {
public:
    static constexpr int kOk = 0;
    static constexpr int kRefused = 3;

    virtual ~tqWhitelist() = default;
    virtual int isInList(const GenericID& peer, bool& inList) = 0;
    virtual int getMappingPort(const GenericID& peer, int port, int& localPort) = 0;

    /// A new whitelist owned by the caller.
    static tqWhitelist* GetInstance();
    /// Deletes it; none is ignored.
    static void FreeInstance(tqWhitelist* whitelist);
};

}  // namespace Kesp
