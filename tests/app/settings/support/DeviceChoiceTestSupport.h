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
#include "app/connection/VLVorrelConnectionManager.h"
#include "app/settings/support/SettingsTestSupport.h"
#include "platform/net/InMemoryServiceRegistry.h"
#include "platform/net/ServiceDiscovery.h"

namespace choicetest {

class DeviceChoiceTest : public settingstest::SettingsTest {
protected:
    void SetUp() override {
        settingstest::SettingsTest::SetUp();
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

    std::shared_ptr<pf::InMemoryServiceRegistry> registry;
    std::shared_ptr<VLBonjourManager> bonjour;
};

}  // namespace choicetest
