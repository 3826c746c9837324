#include "relay/core/tqPlatformAbstractionLayer/NetworkSettings.h"

#include <mutex>

namespace Kesp {

namespace {

std::vector<NetworkSettings::InterfaceClass> defaultClasses() {
    return {{"en", NetworkSettings::kKindWifiOrEthernet}, {"eth", NetworkSettings::kKindWifiOrEthernet},
            {"wl", NetworkSettings::kKindWifiOrEthernet}, {"pdp", NetworkSettings::kKindCellular},
            {"ppp", NetworkSettings::kKindCellular},      {"wwan", NetworkSettings::kKindCellular}};
}

struct State {
    std::mutex mutex;
    std::string reachabilityHost;
    uint16_t reachabilityPort = 80;
    std::string nat64ProbeName;
    NetworkSettings::DnsServer dns;
    std::vector<NetworkSettings::InterfaceClass> classes = defaultClasses();
};

State& state() {
    static State s;
    return s;
}

}  // namespace

std::string NetworkSettings::reachabilityHost() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().reachabilityHost;
}

uint16_t NetworkSettings::reachabilityPort() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().reachabilityPort;
}

void NetworkSettings::setReachabilityHost(const std::string& host, uint16_t port) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().reachabilityHost = host;
    state().reachabilityPort = port;
}

std::string NetworkSettings::nat64ProbeName() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().nat64ProbeName;
}

void NetworkSettings::setNat64ProbeName(const std::string& name) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().nat64ProbeName = name;
}

NetworkSettings::DnsServer NetworkSettings::dnsServer() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().dns;
}

void NetworkSettings::setDnsServer(const HostAddress& address, uint16_t port) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().dns = DnsServer{address, port};
}

std::vector<NetworkSettings::InterfaceClass> NetworkSettings::interfaceClasses() {
    std::lock_guard<std::mutex> lock(state().mutex);
    return state().classes;
}

void NetworkSettings::setInterfaceClasses(const std::vector<InterfaceClass>& classes) {
    std::lock_guard<std::mutex> lock(state().mutex);
    state().classes = classes;
}

uint32_t NetworkSettings::kindOf(const std::string& interfaceName) {
    std::lock_guard<std::mutex> lock(state().mutex);
    for (const InterfaceClass& c : state().classes) {
        if (!c.prefix.empty() && interfaceName.compare(0, c.prefix.size(), c.prefix) == 0) return c.kind;
    }
    return kKindOther;
}

void NetworkSettings::reset() {
    std::lock_guard<std::mutex> lock(state().mutex);
    State& s = state();
    s.reachabilityHost.clear();
    s.reachabilityPort = 80;
    s.nat64ProbeName.clear();
    s.dns = DnsServer{};
    s.classes = defaultClasses();
}

}  // namespace Kesp
