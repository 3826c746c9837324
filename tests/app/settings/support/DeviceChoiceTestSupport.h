#pragma once

// The device-choice tests: the settings tests' connection manager and
// simulated device, with more simulated devices offered through the
// in-memory service registry as discovered devices of the local network,
// the hosted-service manager fresh per test, and the relay bridge fake.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/connection/VLBonjourManager.h"
#include "app/connection/VLRemoteAccessServices.h"
#include "app/connection/VLVorrelConnectionManager.h"
#include "app/settings/support/SettingsTestSupport.h"
#include "platform/net/InMemoryServiceRegistry.h"
#include "platform/net/ServiceDiscovery.h"

namespace choicetest {

/// The link-local answers of the connection tests' model, and settable
/// flags for the internet host (the phone's network status).
struct HostReachabilityModel : pf::NetworkReachabilityModel {
    explicit HostReachabilityModel(std::shared_ptr<conntest::FakeReachabilityModel> l) : local(std::move(l)) {}
    std::optional<std::uint32_t> flagsForTarget(const pf::NetworkReachabilityTarget& target) override {
        if (target.hostName) {
            std::lock_guard lock(mutex);
            return host;
        }
        return local->flagsForTarget(target);
    }
    void setHost(std::optional<std::uint32_t> flags) {
        std::lock_guard lock(mutex);
        host = flags;
    }
    std::shared_ptr<conntest::FakeReachabilityModel> local;
    std::mutex mutex;
    std::optional<std::uint32_t> host = conntest::kWiFiFlags;
};

class DeviceChoiceTest : public settingstest::SettingsTest {
protected:
    void SetUp() override {
        settingstest::SettingsTest::SetUp();
        hostModel = std::make_shared<HostReachabilityModel>(reachability);
        pf::NetworkReachability::setModel(hostModel);
        // The connection manager reads the two remote-access managers themselves.
        VLConnectionRemoteAccessProvider::setCurrent(std::make_shared<VLRemoteAccessServices>());
        registry = pf::InMemoryServiceRegistry::install();
        VLPelloranNetworkItem::setReachabilityProbe([](const auto&, std::function<void(long)> done) { done(1); });
        VLVorrelConnectionManager::resetSharedInstance();
        VLBonjourManager::resetSharedInstance();
        bonjour = VLBonjourManager::sharedInstance();
        bonjour->installServices();
    }
    void TearDown() override {
        bonjour->stopListening();
        pf::test::runUntilIdle();
        bonjour.reset();
        VLBonjourManager::resetSharedInstance();
        VLVorrelConnectionManager::resetSharedInstance();
        pf::setServiceDiscoveryBackend(nullptr);
        VLPelloranNetworkItem::setReachabilityProbe(nullptr);
        VLWebServiceDiscoveryProvider::setCurrent(nullptr);
        settingstest::SettingsTest::TearDown();
    }

    /// Announces a device on the registry; its network is not the phone's, so it is only listed.
    void announce(const std::string& name, long port, const std::string& serial, const std::string& ssid) {
        pf::InMemoryServiceRegistry::Announcement a;
        a.name = name;
        a.hostName = "127.0.0.1";
        a.port = static_cast<int>(port);
        a.withTXT({{"pelloranSSID", ssid}, {"pelloranSerial", serial}, {"pelloranModel", "Skellan"}});
        registry->announce(a);
    }
    /// Browses until the discovery manager lists `count` devices.
    bool discover(std::size_t count) {
        bonjour->startListening();
        return until([&] { return bonjour->pellorans().size() >= count; });
    }

    /// The phone on Wi-Fi (status 1), on cellular data (2) or on no network (0).
    void phoneNetwork(long status) {
        hostModel->setHost(status == 1   ? std::optional(conntest::kWiFiFlags)
                           : status == 2 ? std::optional(conntest::kCellularFlags)
                                         : std::nullopt);
    }

    std::shared_ptr<HostReachabilityModel> hostModel;
    std::shared_ptr<pf::InMemoryServiceRegistry> registry;
    std::shared_ptr<VLBonjourManager> bonjour;
};

}  // namespace choicetest
