#pragma once

#include "relay/connect/autoconnect/SyncStartThread.h"
#include "relay/connect/p2p/tqStunnedPair.h"
#include "relay/core/tqPlatformAbstractionLayer/Cond.h"
#include "relay/core/tqPlatformAbstractionLayer/HostAddress.h"
#include "relay/core/tqPlatformAbstractionLayer/IStream.h"
#include "relay/core/tqPlatformAbstractionLayer/Mutex.h"
#include "relay/core/tqPlatformAbstractionLayer/Object.h"
#include "relay/core/tqPlatformAbstractionLayer/Timer.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace Kesp {

class BindingRefreshTimer;
class UdpSocket;
class tqGlobalP2PContext;
class tqStreamWrapper;
class tqStunnedTcp;
struct tqUdpBindingPair;

/// Turns the nominated pair's socket into a reliable stream: a thread of its
/// own waits on the socket, ticks the pseudo-TCP every 50 ms, answers the
/// peer's checks, and keeps the NAT binding alive with a check every 2 s.
/// Lives as long as the ICE connection or any handed-out stream holds it.
class tqStunnedEngine : public SyncStartThread, public Object {
public:
    enum State : int32_t { IDLE = 0, UDP_DONE = 1, TCP_STARTED = 2, CONNECTED = 3, ERROR = 4 };
    static constexpr uint32_t kRefreshEvent = 5;
    static constexpr uint32_t kKickEvent = 6;
    static constexpr uint32_t kTickMs = 50;
    static constexpr uint32_t kRefreshMs = 2000;
    static constexpr int32_t kThreadStartMs = 1000;
    static constexpr int32_t kConnectMs = 2000;
    static constexpr int kReceiveBuffer = 2000;
    static constexpr int kSmallestStun = 20;

    /// What the engine thread did with received datagrams.
    struct Traffic {
        std::atomic<uint64_t> checksAnswered{0};
        std::atomic<uint64_t> repliesDropped{0};
        std::atomic<uint64_t> injected{0};
        std::atomic<int> lastInjectedSize{0};
        std::atomic<uint64_t> refreshes{0};
        /// Refreshes the timer posted; a busy engine may handle two together.
        std::atomic<uint64_t> refreshesPosted{0};
    };

    explicit tqStunnedEngine(bool controlling);
    ~tqStunnedEngine() override;

    bool addLocalBindings(const std::string& localUfrag, const std::string& localPassword,
                          const listOfStunnedPairs& localCandidates);
    bool addRemoteBindings(const std::string& remoteUfrag, const std::string& remotePassword,
                           const listOfStunnedPairs& remoteCandidates);
    bool negotiate();
    bool switchToTcp(tqUdpBindingPair* pair);
    /// A new wrapper (one more holder) when connected; none otherwise.
    tqStreamWrapper* getIStream();
    bool incRef();
    /// The last holder stops the thread (or deletes an engine that has none).
    bool decRef();

    void run() override;
    void event(Event* event) override;
    bool processIncomingData();

    int32_t state() const { return state_.load(); }
    int32_t refCount();
    const Traffic& traffic() const { return traffic_; }
    tqGlobalP2PContext* context() { return context_; }
    static const char* stateName(int32_t state);

private:
    void setState(int32_t state);
    void catchUpClock(int64_t& nextTickMs, const int64_t& startUs);

    tqStunnedTcp* tcp_ = nullptr;
    UdpSocket* socket_ = nullptr;
    int pipe_[2] = {-1, -1};
    HostAddress remoteAddress_;
    int32_t remotePort_ = 0;
    HostAddress localAddress_;
    int32_t localPort_ = 0;
    std::atomic<bool> stop_{false};
    tqGlobalP2PContext* context_;
    tqUdpBindingPair* selectedPair_ = nullptr;
    std::atomic<int32_t> state_{IDLE};
    Mutex mutex_;
    int32_t refCount_ = 0;  // guarded by mutex_
    Cond endCondition_;
    bool running_ = false;  // guarded by endCondition_
    Traffic traffic_;
    friend class BindingRefreshTimer;
    // Stopped after the loop; deleted with the engine, so that a dispatch on
    // the main thread that started just before the stop still finds it.
    std::unique_ptr<BindingRefreshTimer> refresh_;
};

/// The stream handed out by the engine: forwards to the stunned stream and
/// holds one engine reference until it is destroyed (it never closes the stream).
class tqStreamWrapper : public IStream {
public:
    tqStreamWrapper(tqStunnedEngine* engine, tqStunnedTcp* stream);
    ~tqStreamWrapper() override;

    int64_t writeData(const void* data, int64_t length) override;
    void asyncReadData(void* buffer, int64_t size, IStreamReadHandler* handler) override;
    int32_t close() override;
    void moveToThread(Thread* thread) override;
    void detachFromCurrentThread() override;
    void attachToThread(Thread* thread) override;

private:
    tqStunnedEngine* engine_;
    tqStunnedTcp* stream_;
};

/// Posts a binding refresh to the engine on each period.
class BindingRefreshTimer : public Timer {
public:
    explicit BindingRefreshTimer(tqStunnedEngine* engine) : engine_(engine) {}
    void timeout() override;

private:
    tqStunnedEngine* engine_;
};

}  // namespace Kesp
