/*
 * Writes the status record out as a single line of text, with the two item lists set in
 * parentheses.
 */
#include "app/connection/VLAdvancedScreenStatusItem.h"

#include "platform/foundation/Format.h"

namespace {

// An absent text still prints, as "(null)", so a missing fact can be told from an empty one.
std::string shown(const std::optional<std::string>& text) {
    return text ? *text : std::string("(null)");
}

// An empty list gives "()", two items give "(a, b)", and a null entry prints as "(null)" instead
// of being dereferenced.
std::string listed(const std::vector<std::shared_ptr<VLPelloranNetworkItem>>& items) {
    std::string out = "(";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += ", ";
        out += items[i] ? items[i]->description() : std::string("(null)");
    }
    return out + ")";
}

}  // namespace

std::string VLAdvancedScreenStatusItem::description() const {
    // Arguments match the %@ marks by position, so a new field needs both at the same place.
    return pf::format(
        "Server Name:%@, Server Mac:%@, Server IP:%@, Connected Clients: %@, Server SSID: %@, Server Security:%@, "
        "Server Channel:%@, Server FireWall Status:%@, Client IP: %@, Client MAC: %@, Transfer Rates: %@",
        shown(currentlyConnectedServerName), shown(currentlyConnectedServerMAC), shown(currentlyConnectedServerIP),
        listed(connectedClients), shown(currentlyConnectedServerSSID), shown(currentlyConnectedServerSecurity),
        shown(currentlyConnectedServerChannel), shown(currentlyConnectedServerFirewallStatus), shown(clientIP),
        shown(clientMAC), listed(dataRates));
}
