#pragma once

#include "app/remoteaccess/KespApplication.h"
#include "app/remoteaccess/VLRAAuthentication.h"
#include "app/remoteaccess/VLRAUser.h"
#include "platform/foundation/OperationQueue.h"
#include "relay/connect/autoconnect/AutoConnectTestSupport.h"
#include "relay/core/buffer/tqDynaByteBuffer.h"
#include "relay/core/usercred/DeviceList.h"
#include "relay/core/usercred/UserCipher.h"
#include "relay/support/KespTestSupport.h"
#include "relay/testkit/FakeCredentialsServer.h"
#include "relay/testkit/StaticHttpServer.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

namespace bridgetest {

using kesptest::Bytes;

inline Bytes bytesOf(const Kesp::tqByteBuffer& b) {
    return Bytes(b.getPointer(), b.getPointer() + b.size());
}

inline const std::string kUserCN = "KTM-0000002a-0001-0002-0003-00000000abcd";

/// Waits (bounded, real time) for a value another thread hands over.
template <class T>
class Handover {
public:
    void put(T value) {
        std::lock_guard<std::mutex> l(mutex_);
        values_.push_back(std::move(value));
        cv_.notify_all();
    }
    bool wait(size_t count = 1, std::chrono::milliseconds bound = std::chrono::milliseconds(60000)) {
        std::unique_lock<std::mutex> l(mutex_);
        return cv_.wait_for(l, bound, [&] { return values_.size() >= count; });
    }
    std::vector<T> values() {
        std::lock_guard<std::mutex> l(mutex_);
        return values_;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    std::vector<T> values_;
};

using HttpServer = kesptest::StaticHttpServer;

/// The kit's deployment on loopback in a private network: credentials
/// server, device server, the library started through the bridge's thread.
class BridgeFixture : public pftest::HomeTest {
protected:
    /// With `withStun`, coturn in the kit's network is the configured STUN server.
    explicit BridgeFixture(bool withStun = false) {
        if (!net_.ok()) return;
        tunnel_.keyPem = kesptest::keyFixture("other.pem");
        tunnel_.certificate =
            kesptest::makeCertificate(tunnel_.keyPem, "TST-000001", kesptest::keyFixture("issuer.pem"));
        credentials_ = std::make_unique<kesptest::FakeCredentialsServer>(tunnel_);
        devices_ = std::make_unique<kesptest::FakeDeviceServer>(
            [this, script = autotest::scriptFor(facts_)](const kesptest::FakeDeviceServer::Request& r) {
                if (auto reply = overriddenReply(r)) return *reply;
                return script(r);
            });
        auto settings = kesptest::testOemSettings();
        settings["#credentialsPort"] = std::to_string(credentials_->port());
        settings["#devicePort"] = std::to_string(devices_->port());
        if (withStun) {
            stun_ = std::make_unique<kesptest::CoturnStunServer>();
            settings["stunHost"] = "127.0.0.1";
            settings["#stunPort"] = std::to_string(stun_->port());
        }
        kesptest::installOemConfiguration(dir_, settings);
        loaded_ = Kesp::OEMConfiguration::load();
        queue_->setMaxConcurrentOperationCount(1);
    }
    ~BridgeFixture() override {
        queue_->cancelAllOperations();
        queue_->waitUntilAllOperationsAreFinished();
        if (library_) library_->stop();
    }
    void SetUp() override {
        if (!net_.ok()) GTEST_SKIP() << "skipped: " << net_.reason();
        ASSERT_TRUE(loaded_) << Kesp::OEMConfiguration::lastError();
        if (stun_) {
            ASSERT_TRUE(stun_->waitAnswering()) << stun_->log();
        }
    }
    void startLibrary() {
        library_ = KespApplication::create();
        library_->start();
    }
    /// An account whose private key is under the default key, or under the password's.
    void addAccount(const std::string& email, const std::string& password, bool passwordKey,
                    const std::vector<Kesp::tqDeviceItem>& devices = {}, bool listUnderPasswordKey = false,
                    const Bytes& privateKeyDer = {}) {
        Kesp::tqDynaByteBuffer akey, ckey, blob, list;
        Kesp::tqUCGenerateAKey(password.c_str(), akey);
        Kesp::tqUCGenerateCKey(password.c_str(), ckey);
        const Bytes der = privateKeyDer.empty() ? kesptest::readFile(kesptest::keyFixture("user.der")) : privateKeyDer;
        const Kesp::tqDynaByteBuffer clear(der.data(), static_cast<int>(der.size()));
        const Kesp::tqByteBuffer& defaultKey = Kesp::OEMConfiguration::getDefaultCKey();
        Kesp::tqUcBlockCipher(clear, blob, passwordKey ? &ckey : &defaultKey);
        kesptest::FakeCredentialsServer::Account account;
        account.accessKey = bytesOf(akey);
        account.certificate =
            kesptest::makeCertificate(kesptest::keyFixture("user.pem"), kUserCN, kesptest::keyFixture("issuer.pem"));
        account.privateKeyBlob = bytesOf(blob);
        account.confirmed = true;
        if (!devices.empty()) {
            Kesp::DeviceList::saveToBinary(devices, list, listUnderPasswordKey ? &ckey : &defaultKey);
            account.deviceList = bytesOf(list);
        }
        credentials_->addAccount(email, account);
    }

    /// A relay whose session runs the tunnel, then a multiplexing device in
    /// front of the backend; the device server names it.
    void startRelay(uint16_t backendPort) {
        muxDevice_ = std::make_unique<kesptest::FakeMuxDevice>(backendPort);
        kesptest::TunnelScript s = tunnel_;
        kesptest::FakeMuxDevice* device = muxDevice_.get();
        s.afterHandshake = [device](kesptest::TunnelChannel& c) { device->serve(c); };
        kesptest::FakeRelay::Script r;
        r.answer = kesptest::FakeRelay::answerFor(0);
        r.session = [s](kesptest::Conn& conn) { kesptest::FakeTunnelServer::serve(conn, s); };
        relay_ = std::make_unique<kesptest::FakeRelay>(r);
        facts_->relayPort = relay_->port();
    }
    /// A password sign-in on the queue; the signed-in user.
    std::shared_ptr<VLRAUser> signIn(const std::string& email, const std::string& password) {
        auto auth = VLRAAuthentication::create();
        auto user = VLRAUser::create(email, password);
        Handover<bool> got;
        queue_->addOperation(
            auth->createLoginOperationWithRAUser(user, [&](bool ok, std::shared_ptr<pf::Error>) { got.put(ok); }));
        EXPECT_TRUE(got.wait());
        queue_->waitUntilAllOperationsAreFinished();
        EXPECT_TRUE(!got.values().empty() && got.values()[0]);
        return user;
    }
    using DeviceServerOverride =
        std::function<std::optional<kesptest::FakeDeviceServer::Reply>(const kesptest::FakeDeviceServer::Request&)>;
    /// Answers the device server's requests before the facts do (none: the facts alone).
    void overrideDeviceServer(DeviceServerOverride over) {
        std::lock_guard<std::mutex> l(overrideMutex_);
        override_ = std::move(over);
    }
    std::optional<kesptest::FakeDeviceServer::Reply> overriddenReply(const kesptest::FakeDeviceServer::Request& r) {
        DeviceServerOverride over;
        {
            std::lock_guard<std::mutex> l(overrideMutex_);
            over = override_;
        }
        return over ? over(r) : std::nullopt;
    }
    std::vector<uint8_t> requestTypes() {
        std::vector<uint8_t> types;
        for (const auto& r : devices_->requests()) types.push_back(r.type);
        return types;
    }

    kesptest::KitNetwork net_;
    kesptest::TempDir dir_;
    kesptest::TunnelScript tunnel_;
    std::mutex overrideMutex_;
    DeviceServerOverride override_;  // before the server, which calls it until it goes
    std::shared_ptr<autotest::DeviceFacts> facts_ = std::make_shared<autotest::DeviceFacts>();
    std::unique_ptr<kesptest::FakeCredentialsServer> credentials_;
    std::unique_ptr<kesptest::FakeDeviceServer> devices_;
    std::unique_ptr<kesptest::CoturnStunServer> stun_;
    bool loaded_ = false;
    std::shared_ptr<KespApplication> library_;
    std::unique_ptr<kesptest::FakeMuxDevice> muxDevice_;
    std::unique_ptr<kesptest::FakeRelay> relay_;
    std::shared_ptr<pf::OperationQueue> queue_ = pf::OperationQueue::create();
};

}  // namespace bridgetest
