#pragma once

#include "relay/testkit/FakeTunnelServer.h"
#include "relay/testkit/MuxFrameCodec.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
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
    /// One session's sending side. Frames keep their order; they are
    /// enciphered on one thread and written on another, so that a stream's
    /// reads, the cipher and the socket writes overlap as on a device of its own.
    class Outbound {
    public:
        explicit Outbound(TunnelChannel& channel);
        ~Outbound();
        /// Queues whole frames; a bounded caller waits while much is queued.
        /// False once the link failed or the session ended.
        bool send(Bytes frames, bool bounded);
        /// A buffer of `size` bytes, reused from a written one when there is one.
        Bytes buffer(size_t size);
        /// Drops what is queued and ends both threads.
        void close();

    private:
        void cipherRun();
        void writeRun();
        static constexpr size_t kWriteBatch = 16;
        /// Writes the pieces in order, whole; false when the link fails.
        bool writeAll(std::vector<Bytes>& pieces);
        TunnelChannel& channel_;
        std::mutex mutex_;
        // One each, so a stage wakes only the stage that waits for it.
        std::condition_variable plainRoom_, plainReady_, cipheredReady_;
        std::deque<Bytes> plain_, ciphered_;
        size_t plainBytes_ = 0, cipheredBytes_ = 0;
        bool open_ = true;
        // Apart, so that the streams' buffers never hold up the cipher's lock.
        std::mutex spareMutex_;
        std::vector<Bytes> spare_;
        std::thread cipher_, writer_;
    };
    struct Stream {
        int fd = -1;         // closed with the device: the pump may still be reading it
        bool ended = false;  // shut down; no more bytes either way
        std::thread pump;
    };
    bool sendAdmin(const std::string& command, const Bytes& body);
    void handleAdmin(const MuxAdmin& admin);
    void endStream(uint8_t slot, bool sendDcnq);

    uint16_t backendPort_;
    std::mutex sendMutex_;
    std::shared_ptr<Outbound> out_;  // the current session's
    std::mutex mutex_;
    std::map<uint8_t, Stream> streams_;
    std::vector<std::string> commands_;
    uint8_t nextSlot_ = 1;
    std::atomic<int> opened_{0};
    std::atomic<bool> started_{false};
    std::atomic<int> fd_{-1};
};

}  // namespace kesptest
