#include "relay/connect/autoconnect/tqRemoteAutoConnect.h"

#include "relay/connect/autoconnect/SyncStartThread.h"
#include "relay/connect/autoconnect/tqAutoRemoteClient.h"
#include "relay/connect/deviceserver/DeviceClient.h"
#include "relay/core/ids/DeviceID.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"
#include "relay/core/tqPlatformAbstractionLayer/TcpSocket.h"
#include "relay/core/tqPlatformAbstractionLayer/tqTweaks.h"

#include <cstdio>
#include <functional>

namespace Kesp {

namespace {

constexpr const char* kTag = "AutoConnect";

/// One call's worker on a library thread; the caller waits for its result.
class CallThread : public SyncStartThread {
public:
    explicit CallThread(std::function<int32_t()> work) : work_(std::move(work)) { setJoinable(true); }
    ~CallThread() override {
        if (isJoinable()) join();
    }

    void run() override {
        signalStarted();
        const int32_t result = work_();
        done_.lock();
        result_ = result;
        finished_ = true;
        done_.broadcast();
        done_.unlock();
    }

    int32_t runAndWait() {
        // Locked before the thread starts, so its wake-up cannot come before we wait.
        done_.lock();
        if (!syncStart(tqRemoteAutoConnect::kThreadStartMs) && runState() == NOT_STARTED) {
            // No thread will ever answer: fail now rather than wait for good.
            done_.unlock();
            Logger::Message(kTag, "Cannot start the connection thread");
            return tqRemoteAutoConnect::kFailed;
        }
        while (!finished_) done_.wait();
        const int32_t result = result_;
        done_.unlock();
        return result;
    }

private:
    std::function<int32_t()> work_;
    Cond done_;
    bool finished_ = false;  // guarded by done_
    int32_t result_ = tqRemoteAutoConnect::kFailed;
};

bool lanReachable(const HostAddress& address) {
    TcpSocket probe(Socket::IPv4);
    const bool ok = probe.connect(address, tqRemoteAutoConnect::kLanProbePort, tqRemoteAutoConnect::kLanProbeMs);
    probe.close();
    return ok;
}

}  // namespace

std::string tqRemoteAutoConnect::capabilitiesToString(int32_t mask) {
    if (mask == kFailed) return "NONE";
    std::string text;
    const uint32_t bits = static_cast<uint32_t>(mask);
    if (bits & kDirect) text += " DIRECT";
    if (bits & kRelay) text += " RELAY";
    if (bits & kIce) text += " ICE";
    if (bits & kLan) text += " LAN";
    if ((bits & 0xFF & ~uint32_t(kDirect | kRelay | kIce | kLan)) != 0) text += " WTF??";
    return text;
}

int32_t tqRemoteAutoConnect_getConnectCapabilities(const char* name, const DeviceID& device,
                                                   tqRemoteConnectionCapabilities& caps) {
    caps.capabilities &= tqRemoteAutoConnect::kLan;
    caps.directPort = 0;
    if ((caps.allowedCapabilities & 0xF7) == 0) return 0;
    DeviceClient server;
    DeviceClient::DeviceStatus status = 0;
    uint32_t word = 0;
    if (server.getExtendedStatus(device, status, word) != DeviceClient::kOk) {
        Logger::Message(kTag, "%s : Cannot get status from server", name);
        return tqRemoteAutoConnect::kFailed;
    }
    if (status != 0) {
        Logger::Message(kTag, "%s is offline", name);
        return 0;
    }
    caps.capabilities |= tqRemoteAutoConnect::kRelay;
    if (word & DeviceClient::kCapabilityIce) {
        Logger::Message(kTag, "%s : Can do ICE", name);
        caps.capabilities |= tqRemoteAutoConnect::kIce;
    } else {
        Logger::Message(kTag, "%s : Cannot do ICE", name);
    }
    HostAddress address;
    uint16_t port = 0;
    bool internal = false;
    if (server.getDirectAddress(device, address, port, internal) == DeviceClient::kOk) {
        Kesp::Logger::Console(Kesp::Logger::LogLevel::Debug, "%s : Got direct address (internal=%d)\n", name,
                              internal ? 1 : 0);
        if (!address.isValid()) {
            Kesp::Logger::Console(Kesp::Logger::LogLevel::Debug, "%s :address is not valid => no direct access\n",
                                  name);
        } else if (internal) {
            // A LAN address the caller gave wins.
            if ((caps.capabilities & tqRemoteAutoConnect::kLan) == 0) {
                caps.lanAddress = address;
                caps.capabilities |= tqRemoteAutoConnect::kLan;
            }
        } else if (port != 0) {
            Kesp::Logger::Console(Kesp::Logger::LogLevel::Debug, "%s :  direct address ok\n", name);
            caps.directAddress = address;
            caps.directPort = port;
            caps.capabilities |= tqRemoteAutoConnect::kDirect;
        }
    }
    Logger::Message(kTag, "Capabilities for %s= %s\n ", name,
                    tqRemoteAutoConnect::capabilitiesToString(static_cast<int32_t>(caps.capabilities)).c_str());
    return 0;
}

int32_t tqRemoteAutoConnect_autoConnect(const DeviceID& device, tqRemoteConnectionCapabilities& caps,
                                        tqRemoteConnection& connection, const X509Certificate& certificate,
                                        const RSAKey& key) {
    connection.cleanup();
    auto* thread = new mySyncStartThread();
    if (!thread->syncStart(tqRemoteAutoConnect::kThreadStartMs)) {
        // A dispatch thread that does not come up fails the attempt cleanly.
        Logger::Message(kTag, " dispatch thread did not start");
        delete thread;
        return tqRemoteAutoConnect::kFailed;
    }
    auto* client = new tqAutoRemoteClient(&certificate, thread);
    auto text = [](uint32_t m) { return tqRemoteAutoConnect::capabilitiesToString(static_cast<int32_t>(m)); };
    Logger::Message(kTag, " first capabilities=%x\n", caps.capabilities);
    uint32_t mask = caps.capabilities & caps.allowedCapabilities;
    Logger::Message(kTag, " current capabilities %x %s\n", mask, text(mask).c_str());
    int32_t tweak = 0;
    if (tqTweaks::get(tqRemoteAutoConnect::kTweakName, &tweak)) {
        Logger::Message(kTag, " Overriding connection mask with caps=%x %s\n", static_cast<uint32_t>(tweak),
                        text(static_cast<uint32_t>(tweak)).c_str());
        mask &= static_cast<uint32_t>(tweak);
        Logger::Message(kTag, " Caps is now %x %s\n", mask, text(mask).c_str());
    }
    auto succeed = [&](int32_t type, const std::string& address) {
        connection.connectionType = type;
        connection.client = client;
        connection.dispatchThread = thread;
        connection.debugIpAddress = address;
        return 0;
    };

    if (mask & tqRemoteAutoConnect::kLan) {
        if (caps.lanAddress.isValid()) {
            Logger::Message(kTag, " trying LAN");
            if (lanReachable(caps.lanAddress)) {
                Logger::Message(kTag, "LAN OK\n");
                succeed(tqRemoteAutoConnect::kLan, caps.lanAddress.toString());
                Logger::Message(kTag, " IP Stored = %s\n", connection.debugIpAddress.c_str());
                return 0;
            }
            Logger::Message(kTag, " cannot connect on LAN, wrong IP  or different subnetwork");
        } else {
            Logger::Message(kTag, "INVALID LAN ADR!!!\n");
        }
    }
    if ((mask & tqRemoteAutoConnect::kDirect) && caps.directAddress.isValid() && caps.directPort != 0) {
        Logger::Message(kTag, " trying direct");
        if (client->connect(caps.directAddress.toString(), caps.directPort, tqRemoteAutoConnect::kConnectTimeoutMs,
                            &key) == 0) {
            Logger::Message(kTag, " Direct ok");
            return succeed(tqRemoteAutoConnect::kDirect, caps.directAddress.toString());
        }
        Logger::Message(kTag, "Direct failed\n");
    }
    if (mask & tqRemoteAutoConnect::kIce) {
        Logger::Message(kTag, " trying iced");
        if (client->connectICE(device, &key, tqRemoteAutoConnect::kConnectTimeoutMs) == 0) {
            Logger::Message(kTag, " Ice ok");
            return succeed(tqRemoteAutoConnect::kIce, std::string());
        }
        Logger::Message(kTag, " Ice failed");
    }
    if (mask & tqRemoteAutoConnect::kRelay) {
        Logger::Message(kTag, " trying relay");
        DeviceClient server;
        HostAddress address;
        uint16_t port = 0;
        uint64_t session = 0;
        if (server.getRelayAddress(device, address, port, session) != DeviceClient::kOk) {
            Logger::Message(kTag, " Device  : can't get relay address...");
        } else {
            Logger::Message(kTag, " Relay :got session");
            if (client->connectRelayed(address.toString(), port, session, tqRemoteAutoConnect::kConnectTimeoutMs,
                                       &key) == 0) {
                Logger::Message(kTag, " Relay ok");
                return succeed(tqRemoteAutoConnect::kRelay, std::string());
            }
            Logger::Message(kTag, " Relay failed");
        }
    }
    delete client;
    delete thread;
    Logger::Message(kTag, " nothing worked");
    return tqRemoteAutoConnect::kFailed;
}

int32_t tqRemoteAutoConnect::getConnectCapabilities(const char* name, const DeviceID& device,
                                                    tqRemoteConnectionCapabilities& capabilities) {
    CallThread call([&] { return tqRemoteAutoConnect_getConnectCapabilities(name, device, capabilities); });
    return call.runAndWait();
}

int32_t tqRemoteAutoConnect::autoConnect(const DeviceID& device, tqRemoteConnectionCapabilities& capabilities,
                                         tqRemoteConnection& connection, const X509Certificate& certificate,
                                         const RSAKey& privateKey) {
    CallThread call([&] {
        const int32_t r = tqRemoteAutoConnect_autoConnect(device, capabilities, connection, certificate, privateKey);
        // The client lives on its dispatch thread from here on.
        if (r == 0 && connection.client != nullptr && connection.dispatchThread != nullptr)
            connection.client->moveToThread(connection.dispatchThread);
        return r;
    });
    return call.runAndWait();
}

}  // namespace Kesp
