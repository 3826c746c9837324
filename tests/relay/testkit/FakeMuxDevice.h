#pragma once

#include "relay/testkit/FakeTunnelServer.h"
#include "relay/testkit/MuxFrameCodec.h"

#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace kesptest {

/// The device side of the multiplexer behind the fake tunnel server, from
/// the wire tables: answers the start request and pings, and joins every
/// accepted stream to a TCP connection to the backend port on loopback.
class FakeMuxDevice {
public:
    explicit FakeMuxDevice(uint16_t backendPort) : backendPort_(backendPort) {}
    ~FakeMuxDevice();

    /// Serves the link until it ends (the tunnel server's afterHandshake).
    void serve(TunnelChannel& channel);
    /// Drops the tunnel connection at once, as a device that vanished.
    void vanish();
    int streamsOpened() const { return opened_.load(); }
    bool started() const { return started_.load(); }
    /// The admin commands received, in order.
    std::vector<std::string> commands();

private:
    struct Stream {
        int fd = -1;         // closed with the device: the pump may still be reading it
        bool ended = false;  // shut down; no more bytes either way
        std::thread pump;
    };
    /// Whole frames, built by the caller; enciphered where they are.
    bool sendFrames(Bytes& frames);
    bool sendAdmin(const std::string& command, const Bytes& body);
    void handleAdmin(const MuxAdmin& admin);
    void endStream(uint8_t slot, bool sendDcnq);

    uint16_t backendPort_;
    TunnelChannel* channel_ = nullptr;
    std::mutex sendMutex_;
    std::mutex mutex_;
    std::map<uint8_t, Stream> streams_;
    std::vector<std::string> commands_;
    uint8_t nextSlot_ = 1;
    std::atomic<int> opened_{0};
    std::atomic<bool> started_{false};
    std::atomic<int> fd_{-1};
};

}  // namespace kesptest
