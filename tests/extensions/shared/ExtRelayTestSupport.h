#pragma once

// The relay test kit's deployment (credentials server, device server, the
// relay and a device behind it) for the extensions' relay client, whose
// library application is the process's one.

#include "app/remoteaccess/BridgeTestSupport.h"
#include "extensions/shared/PNXERemoteConnection.h"
#include "extensions/shared/PNXERemoteConnectionLogin.h"
#include "extensions/shared/PNXERemoteDevice.h"
#include "platform/foundation/testing/MainLoop.h"
#include "relay/core/ids/DeviceID.h"
#include "relay/core/usercred/tqDeviceItem.h"

#include <sys/socket.h>
#include <netinet/in.h>

namespace extrelaytest {

using bridgetest::Handover;

/// A device of the account list, with a valid identifier made of `n`.
inline Kesp::tqDeviceItem accountDevice(uint32_t n, const std::string& name, const std::string& product = "Drive") {
    Kesp::tqDeviceItem item;
    Kesp::DeviceID(0x11, 0x22, n).toString(item.deviceIdAsString);
    item.deviceFriendlyName = name;
    item.deviceCommercialName = product;
    return item;
}

/// Whether something listens on the loopback port.
inline bool loopbackPortOpen(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool open = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return open;
}

struct SignInOutcome {
    bool ok = false;
    std::string domain;  // the error's text, "" without an error
};

class ExtRelayFixture : public bridgetest::BridgeFixture {
protected:
    void TearDown() override {
        pf::test::runUntilIdle();  // fetches and status checks a case started have ended
        PNXERemoteConnection::stopRemoteApplication();
    }

    static pf::Dictionary credentials(const std::string& name, const std::string& password) {
        return {{kPNXERemoteConnectionNameKey, name}, {kPNXERemoteConnectionPasswordKey, password}};
    }
    /// A sign-in through the state machine; its report (bounded wait).
    SignInOutcome signInWith(const std::shared_ptr<PNXERemoteConnectionLogin>& login,
                             const std::optional<pf::Dictionary>& info) {
        Handover<SignInOutcome> got;
        login->loginWithCredentials(info, [&](bool ok, const pf::ErrorPtr& error) {
            got.put({ok, error ? error->domain() : ""});
        });
        EXPECT_TRUE(got.wait());
        const auto values = got.values();
        return values.empty() ? SignInOutcome{} : values.front();
    }
    /// A signed-in login of an account with `devices` (default key unless `passwordKey`).
    std::shared_ptr<PNXERemoteConnectionLogin> signedIn(const std::vector<Kesp::tqDeviceItem>& devices = {},
                                                        bool passwordKey = false) {
        addAccount("user@example.test", "secret pass", passwordKey, devices, passwordKey);
        auto login = PNXERemoteConnectionLogin::create();
        const SignInOutcome outcome = signInWith(login, credentials("user@example.test", "secret pass"));
        EXPECT_TRUE(outcome.ok) << outcome.domain;
        return login;
    }
    /// One refresh of the list; what its block got.
    std::optional<PNXERemoteConnection::Devices> refresh(const std::shared_ptr<PNXERemoteConnection>& connection) {
        Handover<std::optional<PNXERemoteConnection::Devices>> got;
        connection->getDeviceListWithCompletion([&](const auto& devices) { got.put(devices); });
        EXPECT_TRUE(got.wait());
        const auto values = got.values();
        return values.empty() ? std::nullopt : values.front();
    }
    /// The list fetches the credentials server has had.
    size_t listFetches() {
        size_t n = 0;
        for (const auto& frame : credentials_->requests()) n += frame.code == "GDLQ";
        return n;
    }
};

}  // namespace extrelaytest
