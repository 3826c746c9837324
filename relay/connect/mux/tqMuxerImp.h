#pragma once

#include "relay/connect/mux/muxerPacketPool.h"
#include "relay/connect/mux/tqMuxer.h"
#include "relay/connect/mux/tqMuxerFrame.h"
#include "relay/connect/mux/tqMuxerMessage.h"
#include "relay/core/tqPlatformAbstractionLayer/Cond.h"
#include "relay/core/tqPlatformAbstractionLayer/Mutex.h"
#include "relay/core/tqPlatformAbstractionLayer/tqClock.h"

#include <sys/uio.h>

#include <deque>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace Kesp {

class tqMuxerRx;
class tqMuxerSlaveThread;
class tqWhitelist;

/// The engine of both roles: a receive thread reading frames from the link,
/// a transmit thread writing queued frames (admin first, then one frame per
/// stream in turn), and one slave per stream.
class tqMuxerImp : public tqMuxer, public tqMuxerAdminSender {
public:
    /// Bounds of the handshakes and of a stream open.
    static constexpr int32_t kStartWaitMs = 5000;
    static constexpr int32_t kOpenWaitMs = 5000;
    static constexpr int32_t kLingerPeriodMs = 10000;
    static constexpr int kInactivityTicks = 90;
    static constexpr int kPingFailureGap = 7;
    static constexpr int kPingHistory = 8;
    static constexpr int kNoPing = 9999;
    /// A link write that answers -1 (try again) is repeated at once, up to
    /// this many times in a row before it counts as failed.
    static constexpr int kMaxLinkWriteRefusals = 100;
    /// How long stopLink waits for "CLSQ" to be written.
    static constexpr int32_t kStopFlushMs = 500;

    tqMuxerImp(int paddingUnit, int socketBufferSizeLow, int socketBufferSizeHigh);
    ~tqMuxerImp() override;

    bool startLinkTx(IStream* link) override;
    bool startLinkRx(IStream* link) override;
    bool stopLink() override;
    bool debugDumpStatus() override;
    bool openStream(int remotePort, uint32_t appCode, IStream** out) override;
    bool mapLocalSocketToRemotePort(int remotePort, Stream* local, uint32_t appCode) override;
    bool closeStream(IStream* stream) override;
    int getAveragePing() override;
    bool getRxTxPacketCount(int& received, int& sent) override;
    bool setPeerId(const std::string& peer) override;
    std::string getPeerId() override;
    bool moveStreamToMuxerDataPump(IStream* stream) override;

    /// The admin queue (tag 0); false once the link is closed.
    bool sendAdminPacket(uint32_t command, const uint8_t* body, int length) override;

    /// Which whitelist answers connection requests (tests give their own).
    void setWhitelistFactory(std::function<tqWhitelist*()> factory) { whitelistFactory_ = std::move(factory); }
    /// Wakes the receive thread so that its timer looks at a moved clock.
    void kickReceiveThread();
    bool isInitiator() const { return initiator_; }
    int streamCount();
    /// Frames waiting for the transmit thread: the admin queue and every stream queue.
    int queuedPackets();
    int lingerCounter();

    // Used by the receive part and the slaves.
    const tqMuxerFrameLayout& layout() const { return layout_; }
    muxerPacketPool& pool() { return pool_; }
    void dispatchFrame(uint8_t slot, const uint8_t* payload, int length);
    /// Consecutive frames of one stream slot (not 0), in order.
    void dispatchStreamFrames(uint8_t slot, const iovec* payloads, int count);
    void lingerTimer();
    void closeLink(const char* why);
    bool sendPacketToMuxer(tqMuxerSlaveThread* slave, const uint8_t* bytes, int64_t count);
    bool addPacketToQueue(muxerPacket* packet, int count, tqMuxerSlaveThread* slave);
    /// "DCNQ" on the slave's own queue, after its earlier frames.
    void sendDisconnectFromSlave(tqMuxerSlaveThread* slave);
    /// Drops the slave's packets back into the pool.
    void flushSlaveQueue(tqMuxerSlaveThread* slave);
    void deleteLater(tqMuxerSlaveThread* slave);
    void notifyActivity();
    /// The receive thread's last step, on it: closes the link when asked.
    bool rxFinished();

private:
    friend class tqMuxerRx;
    bool startThreads(IStream* link);
    void stopThreads();
    /// Waits for the start handshake until `deadline` (library clock, ms).
    bool waitStarted(int64_t deadline);
    bool queueAdmin(uint32_t command, const uint8_t* body, int length, muxerPacket::muxerTag tag,
                    std::deque<muxerPacket*>* queue);
    void appendLocked(std::deque<muxerPacket*>& queue, muxerPacket* packet);
    void txRun();
    bool writePacket(muxerPacket* packet);
    void purgeSlaveDeleteLater();
    void purgeAll();
    bool pingPong();
    bool waitOpened(tqMuxerSlaveThread* slave, int64_t deadline, const char* timeoutLine);
    void signalChange();

    void manageRxCommand(uint32_t command, const uint8_t* body, int length);
    void processConnectRequest(const uint8_t* body, int length);
    void processConnectReply(const uint8_t* body, int length);
    void processDisconnectRequest(const uint8_t* body, int length);
    void processDisconnectReply(const uint8_t* body, int length);
    void deliverToSlot(uint8_t slot, const iovec* payloads, int count);
    tqMuxerSlaveThread* lookupBySlot(int slot);
    tqMuxerSlaveThread* lookupById(uint32_t id);
    /// True when the slave was listed: the caller then holds the list's reference.
    bool removeSlaveLocked(tqMuxerSlaveThread* slave);

    muxerPacketPool pool_;
    Mutex linkMutex_;
    IStream* link_ = nullptr;
    std::unique_ptr<tqMuxerRx> rx_;
    std::thread tx_;
    std::atomic<bool> txRunning_{false};
    bool initiator_ = false;
    tqMuxerFrameLayout layout_;

    std::atomic<bool> closeOnRxEnd_{false};

    // The connection lock: the slaves, every queue, the transmit thread's sleep.
    Cond conn_;
    std::deque<muxerPacket*> adminQueue_;
    std::vector<tqMuxerSlaveThread*> slaves_;
    uint64_t revision_ = 0;
    bool txWaiting_ = false;
    bool linkClosed_ = false;

    // Waiters for a state change, a connection reply or a written frame.
    Cond changes_;
    uint64_t written_ = 0;

    std::atomic<uint32_t> nextPing_{1};
    std::atomic<uint32_t> lastPong_{0};
    std::atomic<bool> pingEnabled_{true};
    std::atomic<int> framesSent_{0};
    std::atomic<int> framesReceived_{0};
    int nextSlot_ = 1;
    std::atomic<uint32_t> nextId_{0};
    Mutex peerMutex_;
    std::string peerId_;
    Mutex activityMutex_;
    int inactivity_ = 0;
    Mutex pingMutex_;
    tqClock pingWatch_;
    int pingIndex_ = -1;
    int pingHistory_[kPingHistory];
    Mutex deleteMutex_;
    std::vector<tqMuxerSlaveThread*> deleteLater_;
    std::function<tqWhitelist*()> whitelistFactory_;
};

}  // namespace Kesp
