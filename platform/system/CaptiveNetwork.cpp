#include "platform/system/CaptiveNetwork.h"

#include <mutex>

namespace pf {

namespace {

struct Model {
    std::mutex mutex;
    std::vector<CaptiveNetwork::Interface> interfaces;
};

Model& model() {
    static Model m;
    return m;
}

}  // namespace

std::optional<std::vector<std::string>> CaptiveNetwork::copySupportedInterfaces() {
    std::lock_guard lock(model().mutex);
    if (model().interfaces.empty()) return std::nullopt;
    std::vector<std::string> names;
    for (const Interface& i : model().interfaces) names.push_back(i.name);
    return names;
}

std::optional<Dictionary> CaptiveNetwork::copyCurrentNetworkInfo(const std::string& interfaceName) {
    std::lock_guard lock(model().mutex);
    for (const Interface& i : model().interfaces) {
        if (i.name != interfaceName) continue;
        if (!i.ssid) return std::nullopt;
        return Dictionary{{kCNNetworkInfoKeySSID, *i.ssid}};
    }
    return std::nullopt;
}

std::optional<std::string> CaptiveNetwork::currentSSID() {
    const std::optional<std::vector<std::string>> names = copySupportedInterfaces();
    if (!names) return std::nullopt;
    for (const std::string& name : *names) {
        const std::optional<Dictionary> info = copyCurrentNetworkInfo(name);
        if (!info) continue;
        const Value& ssid = (*info)[kCNNetworkInfoKeySSID];
        if (ssid.isString() && !ssid.stringValue().empty()) return ssid.stringValue();
    }
    return std::nullopt;
}

void CaptiveNetwork::setInterfaces(std::vector<Interface> interfaces) {
    std::lock_guard lock(model().mutex);
    model().interfaces = std::move(interfaces);
}

void CaptiveNetwork::setCurrentSSID(std::optional<std::string> ssid) {
    setInterfaces({{"en0", std::move(ssid)}});
}

}  // namespace pf
