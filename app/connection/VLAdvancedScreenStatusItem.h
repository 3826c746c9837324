#pragma once

// The facts the advanced status screen shows about the connected device and
// this phone; texts are absent until their answer arrives.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/connection/VLPelloranNetworkItem.h"
#include "platform/foundation/Object.h"

class VLAdvancedScreenStatusItem : public pf::Object {
public:
    static std::shared_ptr<VLAdvancedScreenStatusItem> create() {
        return std::make_shared<VLAdvancedScreenStatusItem>();
    }

    std::optional<std::string> currentlyConnectedServerName;
    std::optional<std::string> currentlyConnectedServerMAC;
    std::optional<std::string> currentlyConnectedServerIP;
    /// Clients connected to the device (`name`, `ipAddress`).
    std::vector<std::shared_ptr<VLPelloranNetworkItem>> connectedClients;
    std::optional<std::string> currentlyConnectedServerSSID;
    std::optional<std::string> currentlyConnectedServerSecurity;
    std::optional<std::string> currentlyConnectedServerChannel;
    std::optional<std::string> currentlyConnectedServerFirewallStatus;
    std::optional<std::string> clientIP;
    std::optional<std::string> clientMAC;
    /// Traffic per client (`ipAddress`, `dataRate`).
    std::vector<std::shared_ptr<VLPelloranNetworkItem>> dataRates;

    std::string description() const override;
};
