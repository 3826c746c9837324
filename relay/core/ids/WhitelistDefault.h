#pragma once

#include "relay/core/ids/tqWhitelist.h"

namespace Kesp {

/// The shipped whitelist: nobody is in it, so no peer can make this side open
/// a connection to one of its local ports.
class WhitelistDefault : public tqWhitelist {
public:
    /// Status 0 with the flag cleared.
    int isInList(const GenericID& peer, bool& inList) override;
    /// Refused (status 3); the local port is left alone.
    int getMappingPort(const GenericID& peer, int port, int& localPort) override;
};

}  // namespace Kesp
