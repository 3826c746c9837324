#pragma once

// The network manager's result tests: fresh managers over recording links or
// the simulated device, the exact key sets of the result forms, and helpers
// to read posted results.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/connection/support/ConnectionTestSupport.h"
#include "app/foundation/VLConstants.h"
#include "app/webservice/VLPingAPI.h"
#include "app/webservice/VLWebServiceEngineLink.h"
#include "app/webservice/support/WebServiceTestSupport.h"
#include "platform/foundation/testing/MainLoop.h"
#include "support/SimDevice.h"

namespace nettest {

inline std::set<std::string> keysOf(const pf::Dictionary& d) {
    const std::vector<std::string> k = d.keys();
    return {k.begin(), k.end()};
}

inline const std::set<std::string> kPageKeys = {kVLFetchContentTypeKey, kVLFetchContentSuccessKey, kVLFetchItems,
                                                kVLFetchItemsAllCount, kVLFetchContentUserInfoKey};
inline const std::set<std::string> kFailureWithErrorKeys = {kVLFetchContentTypeKey, kVLFetchContentSuccessKey,
                                                            kVLFetchContentErrorKey, kVLFetchContentUserInfoKey};
inline const std::set<std::string> kFailureKeys = {kVLFetchContentTypeKey, kVLFetchContentSuccessKey,
                                                   kVLFetchContentUserInfoKey};

inline pf::ErrorPtr errorIn(const pf::Dictionary& info) {
    return info[kVLFetchContentErrorKey].objectAs<pf::Error>();
}

/// A good ping reply: the service comes up with this firmware revision.
inline pf::Dictionary goodPing(const std::string& revision, long id3 = 0, const std::string& uid = "UID-1") {
    return pf::Dictionary{{kVLPingAPIResultKey, kAPI_PING_OK},
                          {kVLPingAPIUIDKey, uid},
                          {kVLPingAPIRevisionKey, revision},
                          {kVLPingAPIId3Status, id3}};
}

/// Managers whose request objects run on recording links, Wi-Fi up.
class NetManagerTest : public conntest::ConnectionTest {
protected:
    void SetUp() override {
        conntest::ConnectionTest::SetUp();
        VLWebServiceLinkFactoryProvider::setCurrent(links);
        VLWebServiceFeatureGatesProvider::setCurrent(gates);
        manager->setWifiUP(true);
    }
    void TearDown() override {
        net->cancelWakeUpPing();
        VLWebServiceFeatureGatesProvider::setCurrent(nullptr);
        VLWebServiceLinkFactoryProvider::setCurrent(nullptr);
        conntest::ConnectionTest::TearDown();
    }
    /// The service up (a good ping answered), or down.
    void serviceUp(bool up, long id3 = 0, const std::string& revision = "2.1") {
        if (up) {
            manager->startPingRequestFinishedWithResult(goodPing(revision, id3));
        } else {
            manager->setServiceOK(0);
        }
        net->cancelPing();
        net->cancelWakeUpPing();
    }
    /// Wake-up pings started so far (each is one keep-alive request).
    int wakeUps() const {
        int n = 0;
        for (const auto& l : links->links) {
            n += !l->starts.empty() && l->starts.front().endpoint == "serviceStatus.psp" ? 1 : 0;
        }
        return n;
    }
    /// The link of the request object now in the family's slot.
    wstest::FakeLinkState* linkOf(VLNetManager::Family family) {
        const auto live = net->api(family);
        for (const auto& l : links->links) {
            if (live && l->owner.lock() == live) return l.get();
        }
        return nullptr;
    }

    std::shared_ptr<wstest::FakeLinkFactory> links = std::make_shared<wstest::FakeLinkFactory>();
    std::shared_ptr<wstest::FakeGates> gates = std::make_shared<wstest::FakeGates>();
};

/// Managers that reach the simulated device on loopback through the request
/// engine, its service up (a good ping answered, firmware 2.1.7).
class DeviceRoadTest : public conntest::ConnectionTest {
protected:
    void SetUp() override {
        conntest::ConnectionTest::SetUp();
        ASSERT_TRUE(device.running());
        VLWebServiceLinkFactoryProvider::setCurrent(std::make_shared<VLWebServiceEngineLinkFactory>());
        VLWebServiceFeatureGatesProvider::setCurrent(gates);
        manager->installServices();
        manager->updateIP(device.address());
        manager->startPingRequestFinishedWithResult(goodPing("2.1.7"));
        net->cancelPing();
        net->cancelWakeUpPing();
        ASSERT_EQ(manager->serviceOK(), 1);
    }
    void TearDown() override {
        // Held requests are let go first, so that nothing is left running.
        device.reset();
        net->cancelAllButPing();
        net->cancelWakeUpPing();
        pf::test::runUntilIdle();
        VLWebServiceFeatureGatesProvider::setCurrent(nullptr);
        VLWebServiceLinkFactoryProvider::setCurrent(nullptr);
        conntest::ConnectionTest::TearDown();
    }

    pftest::SimDevice device;
    std::shared_ptr<wstest::FakeGates> gates = std::make_shared<wstest::FakeGates>();
};

}  // namespace nettest
