#include "relay/connect/mux/tqMuxerImp.h"

#include "relay/connect/mux/tqMuxerRx.h"
#include "relay/connect/mux/tqMuxerSlaveThread.h"
#include "relay/core/ids/GenericID.h"
#include "relay/core/ids/tqWhitelist.h"
#include "relay/core/tqPlatformAbstractionLayer/Fatal.h"
#include "relay/core/tqPlatformAbstractionLayer/HostAddress.h"
#include "relay/core/tqPlatformAbstractionLayer/IStream.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"
#include "relay/core/tqPlatformAbstractionLayer/MutexLocker.h"
#include "relay/core/tqPlatformAbstractionLayer/TcpStream.h"
#include "relay/core/tqPlatformAbstractionLayer/TimeSource.h"

#include <algorithm>
#include <cstdio>

namespace Kesp {

using namespace tqMuxerMessage;

namespace {

int64_t nowMs() {
    return TimeSource::current().nowMicroseconds() / 1000;
}

}  // namespace

tqMuxer* tqMuxerCreate(int paddingUnit, int socketBufferSizeLow, int socketBufferSizeHigh) {
    return new tqMuxerImp(paddingUnit, socketBufferSizeLow, socketBufferSizeHigh);
}

tqMuxerImp::tqMuxerImp(int paddingUnit, int low, int high)
    : tqMuxer(low, high),
      pool_(60),
      layout_(paddingUnit),
      whitelistFactory_([] { return tqWhitelist::GetInstance(); }) {
    std::fill(std::begin(pingHistory_), std::end(pingHistory_), kNoPing);
}

tqMuxerImp::~tqMuxerImp() {
    stopThreads();
    conn_.lock();
    for (muxerPacket* p : adminQueue_) delete p;
    adminQueue_.clear();
    conn_.unlock();
    state_.store(kDeleted);
    purgeAll();
    purgeSlaveDeleteLater();
}

void tqMuxerImp::signalChange() {
    changes_.lock();
    changes_.broadcast();
    changes_.unlock();
}

bool tqMuxerImp::startThreads(IStream* link) {
    {
        MutexLocker l(linkMutex_);
        link_ = link;
    }
    link->detachFromCurrentThread();
    rx_ = std::make_unique<tqMuxerRx>(this, link, layout_.unit);
    rx_->setJoinable(true);
    if (!rx_->start()) {
        rx_.reset();
        return false;
    }
    rx_->waitAttached();
    txRunning_.store(true);
    tx_ = std::thread([this] { txRun(); });
    return true;
}

bool tqMuxerImp::waitStarted(int64_t deadline) {
    changes_.lock();
    while (state_.load() == kStarting) {
        const int64_t left = deadline - nowMs();
        if (left <= 0) break;
        changes_.timedWait(static_cast<int32_t>(left));
    }
    changes_.unlock();
    return state_.load() == kStarted;
}

bool tqMuxerImp::startLinkTx(IStream* link) {
    initiator_ = true;
    state_.store(kStarting);
    // The wait counts from before the request goes out: a reply, or the
    // peer's clock, can come before this thread is back from sending.
    const int64_t deadline = nowMs() + kStartWaitMs;
    if (!startThreads(link)) {
        state_.store(kIdle);
        return false;
    }
    if (!sendSTRQ(*this, kStartAppCode, 0)) {
        state_.store(kClosed);
        Logger::Warning("muxer", "Cant send start request\n");
        stopThreads();
        return false;
    }
    if (waitStarted(deadline)) {
        (void)pingPong();
        return true;
    }
    if (state_.load() == kStarting) {
        Logger::Warning("muxer", "No reply to start request\n");
        stopThreads();
        state_.store(kIdle);
    } else {
        stopThreads();
    }
    return false;
}

bool tqMuxerImp::startLinkRx(IStream* link) {
    initiator_ = false;
    state_.store(kStarting);
    const int64_t deadline = nowMs() + kStartWaitMs;
    if (!startThreads(link)) {
        state_.store(kIdle);
        return false;
    }
    if (waitStarted(deadline)) return true;
    if (state_.load() == kStarting) {
        Logger::Warning("muxer", "No start request\n");
        stopThreads();
        state_.store(kIdle);
    } else {
        stopThreads();
    }
    return false;
}

bool tqMuxerImp::stopLink() {
    const uint64_t before = [&] {
        changes_.lock();
        const uint64_t w = written_;
        changes_.unlock();
        return w;
    }();
    if (sendCLSQ(*this) && txRunning_.load()) {
        // Bounded wait for the transmit thread to put it on the wire.
        const int64_t deadline = nowMs() + kStopFlushMs;
        changes_.lock();
        for (;;) {
            conn_.lock();
            const bool queued = !adminQueue_.empty();
            conn_.unlock();
            if (!queued && written_ > before) break;
            const int64_t left = deadline - nowMs();
            if (left <= 0 || !txRunning_.load()) break;
            changes_.timedWait(static_cast<int32_t>(left));
        }
        changes_.unlock();
    }
    conn_.lock();
    linkClosed_ = true;
    conn_.unlock();
    closeOnRxEnd_.store(true);
    stopThreads();
    {
        MutexLocker l(linkMutex_);
        if (link_ != nullptr) {
            link_->close();
            link_ = nullptr;
        }
    }
    purgeAll();
    purgeSlaveDeleteLater();
    state_.store(kIdle);
    signalChange();
    return true;
}

bool tqMuxerImp::rxFinished() {
    if (!closeOnRxEnd_.load()) return false;
    // Let the transmit thread put its last admin frames ("CLSQ") out first.
    const int64_t deadline = nowMs() + kStopFlushMs;
    changes_.lock();
    while (txRunning_.load()) {
        const int64_t left = deadline - nowMs();
        if (left <= 0) break;
        changes_.timedWait(static_cast<int32_t>(left));
    }
    changes_.unlock();
    MutexLocker l(linkMutex_);
    if (link_ != nullptr) {
        link_->close();
        link_ = nullptr;
    }
    return true;
}

void tqMuxerImp::stopThreads() {
    // The transmit thread first: it may still ask the receive part to stop.
    if (tx_.joinable()) {
        const int s = state_.load();
        if (s == kStarting || s == kStarted) state_.store(kStopping);
        conn_.lock();
        conn_.broadcast();
        conn_.unlock();
        pool_.release();
        if (tx_.get_id() != std::this_thread::get_id()) tx_.join();
    }
    if (rx_) {
        Logger::Message("Muxer", "Closing tqMuxerRx thread");
        rx_->requestStop();
        if (!rx_->isCurrentThread()) {
            rx_->join();
            rx_.reset();
        }
    }
    signalChange();
}

bool tqMuxerImp::debugDumpStatus() {
    conn_.lock();
    Kesp::Logger::Console(Kesp::Logger::LogLevel::Debug, "--start of status dump %lx \n",
                          reinterpret_cast<unsigned long>(this));
    Kesp::Logger::Console(Kesp::Logger::LogLevel::Debug, "Admin queue : %d items in queue\n",
                          static_cast<int>(adminQueue_.size()));
    for (tqMuxerSlaveThread* s : slaves_)
        Kesp::Logger::Console(Kesp::Logger::LogLevel::Debug, "Connection %d : %d items in queue\n", s->slot(),
                              static_cast<int>(s->queue.size()));
    Kesp::Logger::Console(Kesp::Logger::LogLevel::Debug, "Element available in pool :%d\n", pool_.available());
    Kesp::Logger::Console(Kesp::Logger::LogLevel::Debug, "Tx waiting =%d\n", txWaiting_ ? 1 : 0);
    Kesp::Logger::Console(Kesp::Logger::LogLevel::Debug, "Sent block #: %d\n", framesSent_.load());
    Kesp::Logger::Console(Kesp::Logger::LogLevel::Debug, "Rxed block #: %d\n", framesReceived_.load());
    Kesp::Logger::Console(Kesp::Logger::LogLevel::Debug, "--end of status dump\n");
    conn_.unlock();
    return true;
}

int tqMuxerImp::getAveragePing() {
    MutexLocker l(pingMutex_);
    int sum = 0;
    for (int v : pingHistory_) sum += v;
    return sum >> 3;
}

bool tqMuxerImp::getRxTxPacketCount(int& received, int& sent) {
    received = framesReceived_.load();
    sent = framesSent_.load();
    return true;
}

bool tqMuxerImp::setPeerId(const std::string& peer) {
    MutexLocker l(peerMutex_);
    KESP_ASSERT(peerId_.empty());
    peerId_ = peer;
    return true;
}

std::string tqMuxerImp::getPeerId() {
    MutexLocker l(peerMutex_);
    return peerId_;
}

bool tqMuxerImp::moveStreamToMuxerDataPump(IStream* stream) {
    if (rx_) stream->moveToThread(rx_.get());
    return true;
}

void tqMuxerImp::kickReceiveThread() {
    if (rx_) rx_->wakeUp();
}

int tqMuxerImp::streamCount() {
    conn_.lock();
    const int n = static_cast<int>(slaves_.size());
    conn_.unlock();
    return n;
}

int tqMuxerImp::queuedPackets() {
    conn_.lock();
    size_t n = adminQueue_.size();
    for (tqMuxerSlaveThread* s : slaves_) n += s->queue.size();
    conn_.unlock();
    return static_cast<int>(n);
}

int tqMuxerImp::lingerCounter() {
    MutexLocker l(activityMutex_);
    return inactivity_;
}

// ---- queues and the transmit thread ----

void tqMuxerImp::appendLocked(std::deque<muxerPacket*>& queue, muxerPacket* packet) {
    queue.push_back(packet);
    conn_.broadcast();
}

bool tqMuxerImp::queueAdmin(uint32_t command, const uint8_t* body, int length, muxerPacket::muxerTag tag,
                            std::deque<muxerPacket*>* queue) {
    muxerPacket* p = pool_.getHiPrio();
    if (p == nullptr) {
        Logger::Warning("muxer", "No packet for admin message %s", TQ_FCC2String(command).c_str());
        return false;
    }
    p->tag = tag;
    p->size = layout_.buildAdminFrame(p->data, command, body, length);
    KESP_ASSERT(p->size > 0 && p->size < MUXER_PACKET_MAX_SIZE + 1);
    // The closed flag lives under the connection lock: one lock, one order.
    conn_.lock();
    if (linkClosed_) {
        conn_.unlock();
        pool_.put(p);
        return false;
    }
    appendLocked(queue != nullptr ? *queue : adminQueue_, p);
    conn_.unlock();
    return true;
}

bool tqMuxerImp::sendAdminPacket(uint32_t command, const uint8_t* body, int length) {
    return queueAdmin(command, body, length, muxerPacket::kOrdinary, nullptr);
}

bool tqMuxerImp::sendPacketToMuxer(tqMuxerSlaveThread* slave, const uint8_t* bytes, int64_t count) {
    while (count > 0) {
        muxerPacket* p = pool_.getLowPrio();
        if (p == nullptr) return false;  // the link is going away
        const int chunk = static_cast<int>(std::min<int64_t>(count, layout_.maxPayload()));
        conn_.lock();
        p->size = layout_.buildStreamFrame(p->data, static_cast<uint8_t>(slave->queueSlot), bytes, chunk);
        appendLocked(slave->queue, p);
        conn_.unlock();
        bytes += chunk;
        count -= chunk;
    }
    return true;
}

bool tqMuxerImp::addPacketToQueue(muxerPacket* packet, int count, tqMuxerSlaveThread* slave) {
    if (slave == nullptr) {
        Logger::Warning("TXMuxer", "No queue!\n");
        return false;
    }
    conn_.lock();
    packet->size = layout_.finishFrame(packet->data, static_cast<uint8_t>(slave->queueSlot), count);
    appendLocked(slave->queue, packet);
    conn_.unlock();
    return true;
}

void tqMuxerImp::sendDisconnectFromSlave(tqMuxerSlaveThread* slave) {
    uint8_t body[16];
    const int n = buildDCNQ(body, sizeof body, static_cast<uint16_t>(slave->slot()));
    if (n < 0 || !queueAdmin(kDCNQ, body, n, muxerPacket::kEndOfConnection, &slave->queue)) {
        Logger::Warning("MuxerTx", "Failed to construct Disconnect message for slot %d\n", slave->slot());
    }
}

void tqMuxerImp::flushSlaveQueue(tqMuxerSlaveThread* slave) {
    conn_.lock();
    for (muxerPacket* p : slave->queue) pool_.put(p);
    slave->queue.clear();
    conn_.unlock();
}

void tqMuxerImp::notifyActivity() {
    MutexLocker l(activityMutex_);
    inactivity_ = 0;
}

bool tqMuxerImp::writePacket(muxerPacket* packet) {
    KESP_ASSERT(layout_.unit == 0 || packet->size % layout_.unit == 0);
    MutexLocker l(linkMutex_);
    if (link_ == nullptr) return false;
    int64_t done = 0;
    int refusals = 0;
    while (done < packet->size) {
        const int64_t n = link_->writeData(packet->data + done, packet->size - done);
        // -1 is the link's "try again", at once; one that never takes the bytes has failed.
        if (n == -1 && ++refusals <= kMaxLinkWriteRefusals) continue;
        if (n <= 0) return false;
        refusals = 0;
        done += n;
    }
    return true;
}

void tqMuxerImp::txRun() {
    size_t turn = 0;
    for (;;) {
        purgeSlaveDeleteLater();
        conn_.lock();
        const int s = state_.load();
        if (s != kStarting && s != kStarted) {
            conn_.unlock();
            break;
        }
        muxerPacket* p = nullptr;
        tqMuxerSlaveThread* from = nullptr;
        if (!adminQueue_.empty()) {
            p = adminQueue_.front();
            adminQueue_.pop_front();
        } else {
            // One frame per stream per turn, so a busy stream cannot starve the rest.
            for (size_t i = 0; i < slaves_.size() && p == nullptr; ++i) {
                tqMuxerSlaveThread* slave = slaves_[(turn + i) % slaves_.size()];
                if (!slave->queue.empty()) {
                    p = slave->queue.front();
                    slave->queue.pop_front();
                    from = slave;
                    turn = (turn + i + 1) % slaves_.size();
                }
            }
        }
        if (p == nullptr) {
            txWaiting_ = true;
            conn_.wait();
            txWaiting_ = false;
            conn_.unlock();
            continue;
        }
        const int endSlot = (from != nullptr && p->tag == muxerPacket::kEndOfConnection) ? from->queueSlot : -1;
        conn_.unlock();
        const bool ok = writePacket(p);
        pool_.put(p);
        if (!ok) {
            // A frame that did not make it leaves a hole in its stream: the link goes.
            Logger::Warning("Muxer", "--------->Muxer Tx fatal error\n");
            closeLink("write");
            break;
        }
        ++framesSent_;
        if (from != nullptr) notifyActivity();
        changes_.lock();
        ++written_;
        changes_.broadcast();
        changes_.unlock();
        if (endSlot >= 0) {
            conn_.lock();
            auto it = std::find(slaves_.begin(), slaves_.end(), from);
            if (it == slaves_.end()) {
                Logger::Warning("MuxerTx", "Processed EndOfConnection, slave already gone (slot=%d)!!\n", endSlot);
                conn_.unlock();
            } else {
                removeSlaveLocked(from);
                conn_.unlock();
                from->deref();
            }
        }
    }
    if (state_.load() == kStarted || state_.load() == kStarting) state_.store(kStopping);
    // What the admin queue still holds (the closing "CLSQ") goes out while the link is there.
    for (;;) {
        conn_.lock();
        muxerPacket* p = nullptr;
        if (!adminQueue_.empty()) {
            p = adminQueue_.front();
            adminQueue_.pop_front();
        }
        conn_.unlock();
        if (p == nullptr) break;
        const bool ok = writePacket(p);
        pool_.put(p);
        if (!ok) break;
        ++framesSent_;
    }
    txRunning_.store(false);
    purgeSlaveDeleteLater();
    signalChange();
}

bool tqMuxerImp::removeSlaveLocked(tqMuxerSlaveThread* slave) {
    auto it = std::find(slaves_.begin(), slaves_.end(), slave);
    if (it == slaves_.end()) return false;
    slaves_.erase(it);
    ++revision_;
    for (muxerPacket* p : slave->queue) pool_.put(p);
    slave->queue.clear();
    return true;
}

void tqMuxerImp::deleteLater(tqMuxerSlaveThread* slave) {
    MutexLocker l(deleteMutex_);
    deleteLater_.push_back(slave);
}

void tqMuxerImp::purgeSlaveDeleteLater() {
    std::vector<tqMuxerSlaveThread*> doomed;
    {
        MutexLocker l(deleteMutex_);
        doomed.swap(deleteLater_);
    }
    for (tqMuxerSlaveThread* s : doomed) {
        s->destroySlave();
        delete s;
    }
}

void tqMuxerImp::purgeAll() {
    std::vector<tqMuxerSlaveThread*> all;
    conn_.lock();
    all.swap(slaves_);
    ++revision_;
    for (tqMuxerSlaveThread* s : all) {
        for (muxerPacket* p : s->queue) pool_.put(p);
        s->queue.clear();
    }
    conn_.unlock();
    for (tqMuxerSlaveThread* s : all) {
        s->linkDown();
        s->deref();
    }
    signalChange();
}

void tqMuxerImp::closeLink(const char* why) {
    Logger::Warning("Muxer", "Something bad happened in muxer %p, link is going down (%s)", static_cast<void*>(this),
                    why);
    (void)sendCLSQ(*this);
    conn_.lock();
    linkClosed_ = true;
    conn_.unlock();
    purgeAll();
    state_.store(kStopping);
    closeOnRxEnd_.store(true);
    conn_.lock();
    conn_.broadcast();
    conn_.unlock();
    if (rx_) rx_->requestStop();
    signalChange();
}

// ---- keep-alive ----

bool tqMuxerImp::pingPong() {
    const uint32_t n = nextPing_.fetch_add(1);
    (void)sendPingOrPong(*this, false, n);
    {
        MutexLocker l(pingMutex_);
        pingWatch_.start();
    }
    const uint32_t last = lastPong_.load();
    const uint32_t outstanding = n - last;
    Logger::Warning("Muxer", "Pingpong=%u", outstanding);
    if (outstanding >= 2 && last == 0) {
        pingEnabled_.store(false);
        Logger::Warning("Muxer", "No reply to ping pong at all, disabling it");
        return true;
    }
    if (outstanding >= static_cast<uint32_t>(kPingFailureGap)) {
        Logger::Warning("Muxer", "Pingpong FAILURE => CLOSING LINK");
        pingEnabled_.store(false);
        closeLink("ping");
        return false;
    }
    return true;
}

void tqMuxerImp::lingerTimer() {
    int previous;
    {
        MutexLocker l(activityMutex_);
        previous = inactivity_;
        inactivity_ = previous + 1;
    }
    if (state_.load() != kStarted) return;
    if (initiator_ && pingEnabled_.load() && !pingPong()) return;
    if (previous >= kInactivityTicks) {
        Logger::Warning("Muxer", "INACTIVITY COUNTER => CLOSING LINK");
        closeLink("inactivity");
        return;
    }
    Kesp::Logger::Console(Kesp::Logger::LogLevel::Debug, "************** LINGER TIMER ************* : %d\n",
                          previous + 1);
}

// ---- receiving ----

void tqMuxerImp::deliverToSlot(uint8_t slot, const iovec* payloads, int count) {
    notifyActivity();
    conn_.lock();
    tqMuxerSlaveThread* s = lookupBySlot(slot);
    if (s == nullptr) {
        conn_.unlock();
        for (int i = 0; i < 3; ++i) Logger::Warning("Muxer", "Cant find slot %d\n", slot);
        return;
    }
    if (s->receivesUnderEngineLock()) {
        s->piecesFromMuxer(payloads, count);
        conn_.unlock();
        return;
    }
    // A local connection may take a while to make room for its bytes: the
    // other streams go on sending meanwhile.
    s->ref();
    conn_.unlock();
    s->piecesFromMuxer(payloads, count);
    s->deref();
}

void tqMuxerImp::dispatchStreamFrames(uint8_t slot, const iovec* payloads, int count) {
    deliverToSlot(slot, payloads, count);
    framesReceived_ += count;  // once handled, as for a single frame
}

void tqMuxerImp::dispatchFrame(uint8_t slot, const uint8_t* payload, int length) {
    // Counted once handled, so a reader of the count finds the frame's bytes delivered.
    struct Counted {
        std::atomic<int>& count;
        ~Counted() { ++count; }
    } counted{framesReceived_};
    if (slot != 0) {
        const iovec piece{const_cast<uint8_t*>(payload), static_cast<size_t>(length)};
        deliverToSlot(slot, &piece, 1);
        return;
    }
    uint32_t command = 0;
    const uint8_t* body = nullptr;
    int bodyLength = 0;
    switch (checkAdminMessage(payload, length, command, body, bodyLength)) {
        case tqMuxerAdminCheck::TooShort:
            Logger::Warning("muxerRx", "Admin message too short (%d)\n", length);
            return;
        case tqMuxerAdminCheck::BadHeader:
            Logger::Warning("muxerRx", "Badly formatted admin message header\n");
            return;
        case tqMuxerAdminCheck::SizeMismatch:
            Logger::Warning("muxerRx", "Admin size mismatch packet is %d, header size it is %d\n", length,
                            (payload[1] | payload[2] << 8) + kMuxerAdminHeaderSize);
            return;
        case tqMuxerAdminCheck::Ok:
            break;
    }
    manageRxCommand(command, body, bodyLength);
}

void tqMuxerImp::manageRxCommand(uint32_t command, const uint8_t* body, int length) {
    const char* letters = TQ_FCC2String(command).c_str();
    (void)letters;
    if (command == kSYNL || command == kSYNM) {
        Logger::Warning("Muxer", "Received sync lost, closing link\n");
        closeLink("sync");
        return;
    }
    if (command == kECPO) {
        if (!initiator_) {
            Logger::Warning("Muxer", "Received pong while we are NOT initiator ???\n");
            return;
        }
        uint32_t counter = 0;
        if (!analyzePingOrPong(length, body, counter)) return;
        lastPong_.store(counter);
        MutexLocker l(pingMutex_);
        const int rtt = static_cast<int>(pingWatch_.elapsed() / 1000);
        Kesp::Logger::Console(Kesp::Logger::LogLevel::Debug,
                              "===================================> PING =%d ms=================\n", rtt);
        if (pingIndex_ == -1) {
            std::fill(std::begin(pingHistory_), std::end(pingHistory_), rtt);
            pingIndex_ = 1;
        } else {
            pingHistory_[pingIndex_] = rtt;
            pingIndex_ = (pingIndex_ + 1) % kPingHistory;
        }
        return;
    }
    if (command == kECPI) {
        if (initiator_) {
            Logger::Warning("muxer", "Received ping while we are initiator ???\n");
            return;
        }
        uint32_t counter = 0;
        if (!analyzePingOrPong(length, body, counter)) {
            Logger::Warning("muxer", "Received a badly formated ping request");
            return;
        }
        (void)sendPingOrPong(*this, true, counter);
        return;
    }
    const TQ_FCC2String name(command);
    switch (state_.load()) {
        case kIdle:
        case kDeleted:
            Logger::Warning("Muxer", "Discarding command, we are in idle or stopped\n");
            return;
        case kStarting:
            if (initiator_ && command == kSTRR) {
                uint32_t magic = 0, version = 0;
                bool accepted = false;
                if (!analyzeSTRR(length, body, magic, version, accepted)) {
                    Logger::Warning("muxer", "Received badly formatted STTR\n");
                    closeLink("start reply");
                } else if (!accepted) {
                    Logger::Warning("muxer", "Recevied Status =KO\n");
                    closeLink("start refused");
                } else {
                    state_.store(kStarted);
                    signalChange();
                }
                return;
            }
            if (!initiator_ && command == kSTRQ) {
                uint32_t app = 0, version = 0;
                if (analyzeSTRQ(length, body, app, version)) {
                    Logger::Message("muxer", "Received connection from app %x v %d", app, version);
                    (void)sendSTRR(*this, true, kServerMagic, 0);
                    state_.store(kStarted);
                    signalChange();
                } else {
                    Logger::Warning("Muxer", "Cannot deserialize STRQ message properly\n");
                    (void)sendSTRR(*this, false, kServerMagic, 0);
                }
                return;
            }
            Logger::Warning("muxer", "[starting] Command no handled %s\n", name.c_str());
            return;
        case kStarted:
            if (command == kCLSQ) {
                state_.store(kClosed);
                Logger::Warning("Muxer", "Closing the link as we got a CLSQ\n");
                purgeAll();
                conn_.lock();
                conn_.broadcast();
                conn_.unlock();
                signalChange();
            } else if (command == kCNTQ) {
                processConnectRequest(body, length);
            } else if (command == kCNTR) {
                processConnectReply(body, length);
            } else if (command == kDCNQ) {
                processDisconnectRequest(body, length);
            } else if (command == kDCNR) {
                processDisconnectReply(body, length);
            } else {
                Logger::Warning("muxer", "[started] Command no handled %s\n", name.c_str());
            }
            return;
        case kStopping:
            Logger::Warning("muxer", "[stopping] Command no handled %s\n", name.c_str());
            return;
        default:
            return;
    }
}

// ---- streams ----

tqMuxerSlaveThread* tqMuxerImp::lookupBySlot(int slot) {
    for (tqMuxerSlaveThread* s : slaves_)
        if (s->slot() == slot) return s;
    return nullptr;
}

tqMuxerSlaveThread* tqMuxerImp::lookupById(uint32_t id) {
    for (tqMuxerSlaveThread* s : slaves_)
        if (s->id() == id) return s;
    return nullptr;
}

bool tqMuxerImp::waitOpened(tqMuxerSlaveThread* slave, int64_t deadline, const char* timeoutLine) {
    changes_.lock();
    for (;;) {
        conn_.lock();
        const bool listed = std::find(slaves_.begin(), slaves_.end(), slave) != slaves_.end();
        // A slave no longer listed may already be deleted by the transmit thread.
        const int st = listed ? slave->slaveState() : tqMuxerSlaveThread::kStopped;
        conn_.unlock();
        if (!listed) {
            changes_.unlock();
            Logger::Warning("Muxer", "The connection being opened dissapeared\n");
            return false;
        }
        if (st != tqMuxerSlaveThread::kWaitingReply) break;
        const int64_t left = deadline - nowMs();
        if (left <= 0) {
            Logger::Warning("Muxer", "%s", timeoutLine);
            break;
        }
        changes_.timedWait(static_cast<int32_t>(left));
    }
    changes_.unlock();
    return true;
}

bool tqMuxerImp::mapLocalSocketToRemotePort(int remotePort, Stream* local, uint32_t appCode) {
    const uint32_t id = nextId_.fetch_add(1);
    if (remotePort <= 0 || remotePort > 0xFFFF) {
        delete local;
        return false;
    }
    local->detachFromCurrentThread();
    auto* slave = new tqMuxerSlaveThread_asSocketPipe(this, local, id);
    const int64_t deadline = nowMs() + kOpenWaitMs;  // counts from before the request goes out
    conn_.lock();
    slaves_.push_back(slave);
    conn_.unlock();
    if (!sendConnectionRequest(*this, static_cast<uint16_t>(remotePort), appCode, id)) {
        // A link that went down meanwhile took the slave off the list and let it go.
        conn_.lock();
        const bool owned = removeSlaveLocked(slave);
        conn_.unlock();
        Logger::Warning("Muxer", "Bad Reply or No reply to connection request\n");
        if (owned) slave->deref();
        return false;
    }
    if (!waitOpened(slave, deadline, "TIMEOUT mapLocalSocketToRemotePort")) return false;
    conn_.lock();
    const bool listed = std::find(slaves_.begin(), slaves_.end(), slave) != slaves_.end();
    if (listed && slave->slaveState() == tqMuxerSlaveThread::kRunning) {
        slave->startSlave();
        conn_.unlock();
        return true;
    }
    if (listed) {
        Logger::Warning("Muxer", "Cleaning slave");
        removeSlaveLocked(slave);
        conn_.unlock();
        slave->deref();
        return false;
    }
    conn_.unlock();
    return false;
}

bool tqMuxerImp::openStream(int remotePort, uint32_t appCode, IStream** out) {
    if (out != nullptr) *out = nullptr;
    const uint32_t id = nextId_.fetch_add(1);
    if (remotePort <= 0 || remotePort > 0xFFFF || out == nullptr) return false;
    auto* slave = new tqMuxerSlaveThread_asIStream(this, id);
    const int64_t deadline = nowMs() + kOpenWaitMs;  // counts from before the request goes out
    conn_.lock();
    slaves_.push_back(slave);
    conn_.unlock();
    if (!sendConnectionRequest(*this, static_cast<uint16_t>(remotePort), appCode, id)) {
        // A link that went down meanwhile took the slave off the list and let it go.
        conn_.lock();
        const bool owned = removeSlaveLocked(slave);
        conn_.unlock();
        Logger::Warning("Muxer", "Cannot send connection request\n");
        if (owned) slave->deref();
        return false;
    }
    if (!waitOpened(slave, deadline, "TIMEOUT openStream")) return false;
    conn_.lock();
    const bool listed = std::find(slaves_.begin(), slaves_.end(), slave) != slaves_.end();
    if (listed && slave->slaveState() == tqMuxerSlaveThread::kRunning) {
        *out = slave->startIStream();
        conn_.unlock();
        return true;
    }
    if (listed && slave->downSent()) {
        conn_.unlock();  // its disconnect request is on its way
        return false;
    }
    if (listed) {
        removeSlaveLocked(slave);
        conn_.unlock();
        Logger::Warning("Muxer", "Bad Reply or No reply to connection request\n");
        slave->deref();
        return false;
    }
    conn_.unlock();
    return false;
}

bool tqMuxerImp::closeStream(IStream* stream) {
    if (stream != nullptr) stream->close();
    return true;
}

void tqMuxerImp::processConnectRequest(const uint8_t* body, int length) {
    uint16_t port = 0;
    uint32_t id = 0, app = 0;
    if (initiator_) {
        // The application side serves no ports to its peer.
        if (analyzeCNTQ(length, body, port, id, app)) {
            Logger::Warning("Muxer", "Cannot open port %d\n", port);
            (void)sendCNTR(*this, kRefused, 0, id);
        }
        return;
    }
    std::unique_ptr<GenericID> peer = GenericID_buildFromString(getPeerId());
    if (!peer) {
        Logger::Warning("Muxer", "Peer ID is invalid, dropping connection");
        return;
    }
    if (!analyzeCNTQ(length, body, port, id, app)) {
        Logger::Warning("Muxer", "Received a badly formated connection request");
        return;
    }
    conn_.lock();
    const bool duplicate = lookupById(id) != nullptr;
    conn_.unlock();
    if (duplicate) {
        (void)sendCNTR(*this, kDuplicateId, 0, id);
        return;
    }
    tqWhitelist* whitelist = whitelistFactory_();
    int localPort = 0;
    const int status = whitelist != nullptr ? whitelist->getMappingPort(*peer, port, localPort) : tqWhitelist::kRefused;
    tqWhitelist::FreeInstance(whitelist);
    if (status != 0) {
        Logger::Warning("Muxer", "Cannot open port %d\n", port);
        (void)sendCNTR(*this, kRefused, 0, id);
        return;
    }
    auto* tcp = new TcpStream(Socket::IPv4);
    tcp->setSendBufferSize(getSocketBufferSizeHigh());
    tcp->setReceiveBufferSize(getSocketBufferSizeLow());
    if (!tcp->connect(HostAddress(std::string("127.0.0.1")), static_cast<uint16_t>(localPort))) {
        delete tcp;
        Logger::Warning("Muxer", "Cannot connect to local socket\n");
        (void)sendCNTR(*this, kRefused, 0, id);
        return;
    }
    tcp->setLowDelay(true);
    for (int tries = 0; tries < 255; ++tries) {
        const int candidate = nextSlot_;
        nextSlot_ = candidate >= 255 ? 1 : candidate + 1;
        conn_.lock();
        if (lookupBySlot(candidate) != nullptr) {
            conn_.unlock();
            continue;
        }
        Logger::Warning("Muxer", "Created using slot =%d to local port=%d\n", candidate, localPort);
        tcp->detachFromCurrentThread();
        auto* slave = new tqMuxerSlaveThread_asSocketPipe(this, tcp, id);
        slave->setSlot(candidate);
        slave->queueSlot = candidate;
        slave->setSlaveState(tqMuxerSlaveThread::kRunning);
        slaves_.push_back(slave);
        slave->startSlave();
        conn_.unlock();
        (void)sendCNTR(*this, kAccepted, static_cast<uint16_t>(candidate), id);
        return;
    }
    Logger::Warning("Muxer", "Cannot find a free slot\n");
    delete tcp;
    (void)sendCNTR(*this, kNoFreeSlot, 0, id);
}

void tqMuxerImp::processConnectReply(const uint8_t* body, int length) {
    uint16_t slot = 0;
    uint32_t status = 0, id = 0;
    if (!analyzeCNTR(length, body, slot, status, id)) {
        Logger::Warning("Muxer", "Incorrect CNTR received !\n");
        return;
    }
    conn_.lock();
    tqMuxerSlaveThread* s = lookupById(id);
    if (s == nullptr) {
        Logger::Warning("Muxer", "Cannot find CNTR with id=%u\n", id);
    } else if (s->slaveState() != tqMuxerSlaveThread::kWaitingReply) {
        Logger::Warning("Muxer", "Second CNTR for id=%u ignored\n", id);
    } else if (status != kAccepted || slot == 0 || slot > 255 || lookupBySlot(slot) != nullptr) {
        Logger::Warning("Muxer", "CTNR: Status **ko** for id=%u\n", id);
        s->setSlaveState(tqMuxerSlaveThread::kStopping);
    } else {
        s->setSlot(slot);
        s->queueSlot = slot;
        s->setSlaveState(tqMuxerSlaveThread::kRunning);
    }
    conn_.unlock();
    signalChange();
}

void tqMuxerImp::processDisconnectRequest(const uint8_t* body, int length) {
    uint16_t slot = 0;
    if (!analyzeDCNQ(length, body, slot)) {
        Logger::Warning("Muxer", "Incorrect DCNQ received !\n");
        return;
    }
    conn_.lock();
    tqMuxerSlaveThread* s = slot != 0 ? lookupBySlot(slot) : nullptr;
    if (s != nullptr) removeSlaveLocked(s);
    conn_.unlock();
    if (s != nullptr) {
        s->linkDown();
        s->deref();
    }
    (void)sendDCNR(*this, s != nullptr, slot);
}

void tqMuxerImp::processDisconnectReply(const uint8_t* body, int length) {
    uint16_t slot = 0;
    uint32_t status = 0;
    if (!analyzeDCNR(length, body, slot, status)) return;
    if (status != 0) Logger::Warning("Muxer", "DCNR status %u for slot %d\n", status, slot);
}

}  // namespace Kesp
