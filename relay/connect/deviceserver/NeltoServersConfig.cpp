#include "relay/connect/deviceserver/NeltoServersConfig.h"

#include "relay/core/config/OEMConfiguration.h"
#include "relay/core/tqPlatformAbstractionLayer/Application.h"
#include "relay/core/tqPlatformAbstractionLayer/HostAddress.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace Kesp {
namespace {

constexpr const char* kNeltoServersConfigTag = "NeltoServersConfig";
constexpr const char* kHostOption = "--device-server-host";
constexpr const char* kPortOption = "--device-server-port";

std::string optionValue(const std::vector<std::string>& arguments, const std::string& option) {
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (arguments[i] == option) return i + 1 < arguments.size() ? arguments[i + 1] : std::string();
    }
    return {};
}

// Leading decimal digits, 0 when none; the low 16 bits are the port.
uint16_t decimalPort(const std::string& text) {
    uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = (value * 10 + static_cast<uint64_t>(c - '0')) & 0xFFFFFFFFu;
    }
    return static_cast<uint16_t>(value & 0xFFFF);
}

}  // namespace

struct NeltoServersConfig::Private {
    std::vector<std::string> arguments;
    HostAddress address;
    uint16_t port = 0;
};

NeltoServersConfig::NeltoServersConfig() : d_(std::make_unique<Private>()) {
    if (Application::instance() != nullptr) d_->arguments = Application::Arguments();
    std::srand(static_cast<unsigned>(std::time(nullptr)));
}

NeltoServersConfig::~NeltoServersConfig() = default;

void NeltoServersConfig::deviceServerHostAndPort(HostAddress& address, uint16_t& port) {
    d_->address = HostAddress();
    const std::string host = optionValue(d_->arguments, kHostOption);
    if (!host.empty()) {
        // A numeric address needs no lookup.
        HostAddress given(host);
        if (!given.isValid()) given = HostAddress::FromHostName(host, HostAddress::None);
        if (given.isValid()) {
            d_->address = given;
            Logger::Message(kNeltoServersConfigTag, "Using command-line Device server: %s", given.toString().c_str());
        }
    }
    if (!d_->address.isValid()) {
        const std::vector<std::string> servers = OEMConfiguration::getListOfDeviceServers();
        if (!servers.empty()) {
            const std::string& name = servers[static_cast<size_t>(std::rand()) % servers.size()];
            const std::vector<HostAddress> found = HostAddress::ResolveHostName(name, HostAddress::None);
            if (!found.empty()) d_->address = found[static_cast<size_t>(std::rand()) % found.size()];
        }
    }
    if (d_->port == 0) {
        const uint16_t given = decimalPort(optionValue(d_->arguments, kPortOption));
        if (given != 0) {
            d_->port = given;
            Logger::Message(kNeltoServersConfigTag, "Using command-line Device port: %d", given);
        } else {
            const std::vector<int> ports = OEMConfiguration::getListOfDevicePorts();
            if (!ports.empty())
                d_->port = static_cast<uint16_t>(ports[static_cast<size_t>(std::rand()) % ports.size()]);
        }
    }
    address = d_->address;
    port = d_->port;
}

}  // namespace Kesp
