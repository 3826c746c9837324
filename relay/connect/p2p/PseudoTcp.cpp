#include "relay/connect/p2p/PseudoTcp.h"

#include "relay/connect/p2p/ByteBuffer.h"
#include "relay/connect/p2p/PseudoTcpTime.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <set>

namespace Kesp {

IPseudoTcp* instantiatePseudoTcp(IPseudoTcpNotify* notify) {
    return new cricket::PseudoTcp(notify, 0);
}

namespace cricket {

using talk_base::Time;
using talk_base::TimeDiff;

namespace {

// Packet sizes tried in turn when the path refuses a datagram as too large.
constexpr uint32_t kPacketMaximums[] = {65535, 32000, 17914, 8166, 4352, 2002, 1492, 1006, 508, 296};
constexpr uint32_t kLastLevel = sizeof kPacketMaximums / sizeof kPacketMaximums[0] - 1;

constexpr uint32_t kMaxPacket = 65535;
constexpr uint32_t kMinRto = 250;
constexpr uint32_t kDefaultRto = 3000;
constexpr uint32_t kMaxRto = 60000;
constexpr uint32_t kClosedTimeout = 60000;
constexpr uint32_t kDefaultTimeout = 4000;
// The connect message is queued again this often while opening.
constexpr uint32_t kConnectResend = 100;
// A closed peer window is given up after this long without any segment.
constexpr uint32_t kIdleCloseTimeout = 15000;
constexpr uint8_t kMaxTransmitsEstablished = 15;
constexpr uint8_t kMaxTransmitsOpening = 30;
// Larger shifts are no window scale at all (RFC 7323 caps it at 14).
constexpr uint8_t kMaxWindowScale = 14;

enum OptionKind : uint8_t { kOptEol = 0, kOptNoop = 1, kOptMss = 2, kOptWndScale = 3 };

uint32_t bytesToUint32(const uint8_t* p) {
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
           (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

void uint32ToBytes(uint32_t v, char* p) {
    p[0] = static_cast<char>(v >> 24);
    p[1] = static_cast<char>(v >> 16);
    p[2] = static_cast<char>(v >> 8);
    p[3] = static_cast<char>(v);
}

}  // namespace

const char* PseudoTcp::stateName(int state) {
    switch (state) {
        case TCP_LISTEN:
            return "TCP_LISTEN";
        case TCP_SYN_SENT:
            return "TCP_SYN_SENT";
        case TCP_SYN_RECEIVED:
            return "TCP_SYN_RECEIVED";
        case TCP_ESTABLISHED:
            return "TCP_ESTABLISHED";
        case TCP_CLOSED:
            return "TCP_CLOSED";
        default:
            return "UNKNOWN";
    }
}

PseudoTcp::PseudoTcp(IPseudoTcpNotify* notify, uint32_t conversation)
    : notify_(notify), conv_(conversation), rbuf_(kDefaultBufferSize), sbuf_(kDefaultBufferSize) {
    const uint32_t now = Time();
    lastTraffic_ = lastRecv_ = lastSend_ = now;
    mss_ = kMinPacket - kPacketOverhead;
    rxRto_ = kDefaultRto;
    cwnd_ = 2 * mss_;
    resizeReceiveBuffer(kDefaultBufferSize);
}

PseudoTcp::~PseudoTcp() = default;

void PseudoTcp::log(int level, const char* format, ...) {
    if (notify_ == nullptr) return;
    va_list args;
    va_start(args, format);
    notify_->Log(level, format, args);
    va_end(args);
}

void PseudoTcp::setState(int state) {
    log(3, "pseudotcp : state %s => %s\n", stateName(state_), stateName(state));
    state_ = state;
}

int PseudoTcp::Connect() {
    if (state_ != TCP_LISTEN) {
        error_ = EINVAL;
        return -1;
    }
    setState(TCP_SYN_SENT);
    queueConnectMessage();
    attemptSend();
    lastConnectAttempt_ = Time();
    return 0;
}

void PseudoTcp::NotifyMTU(uint16_t mtu) {
    mtuAdvise_ = mtu;
    if (state_ == TCP_ESTABLISHED) adjustMTU();
}

void PseudoTcp::NotifyClock(uint32_t /*now: the protocol reads its own clock*/) {
    if (state_ == TCP_CLOSED) return;
    const uint32_t now = Time();

    if ((state_ == TCP_SYN_SENT || state_ == TCP_SYN_RECEIVED) &&
        TimeDiff(now, lastConnectAttempt_) > static_cast<int32_t>(kConnectResend)) {
        queueConnectMessage();
        attemptSend();
        lastConnectAttempt_ = now;
    }

    // Retransmission time-out.
    if (rtoBase_ != 0 && TimeDiff(rtoBase_ + rxRto_, now) <= 0) {
        if (slist_.empty()) {
            rtoBase_ = 0;  // nothing left to resend
        } else {
            if (!transmit(slist_.begin(), now)) {
                closedown(ECONNABORTED);
                return;
            }
            const uint32_t inFlight = sndNxt_ - sndUna_;
            ssthresh_ = std::max(inFlight / 2, 2 * mss_);
            cwnd_ = mss_;
            const uint32_t rtoLimit = state_ < TCP_ESTABLISHED ? kDefaultRto : kMaxRto;
            rxRto_ = std::min(rtoLimit, rxRto_ * 2);
            rtoBase_ = now;
        }
    }

    // Probe a closed peer window.
    if (sndWnd_ == 0 && TimeDiff(lastSend_ + rxRto_, now) <= 0) {
        if (TimeDiff(now, lastRecv_) >= static_cast<int32_t>(kIdleCloseTimeout)) {
            closedown(ECONNABORTED);
            return;
        }
        packet(sndNxt_ - 1, 0, 0, 0);
        lastSend_ = now;
        rxRto_ = std::min(kMaxRto, rxRto_ * 2);
    }

    // Delayed acknowledgement.
    if (tAck_ != 0 && TimeDiff(tAck_ + ackDelay_, now) <= 0) packet(sndNxt_, 0, 0, 0);
}

bool PseudoTcp::NotifyPacket(const char* buffer, size_t length) {
    if (length > kMaxPacket) {
        log(3, "packet too large\n");
        return false;
    }
    return parse(reinterpret_cast<const uint8_t*>(buffer), static_cast<uint32_t>(length));
}

bool PseudoTcp::NotifyWriteAvailable() {
    return attemptSend();
}

bool PseudoTcp::GetNextClock(uint32_t now, long& timeout) {
    if (shutdown_ == 2) return false;
    if (shutdown_ == 1 && (state_ != TCP_ESTABLISHED || (sbuf_.GetBuffered() == 0 && tAck_ == 0))) return false;
    if (state_ == TCP_CLOSED) {
        timeout = kClosedTimeout;
        return true;
    }
    long next = kDefaultTimeout;
    if (tAck_ != 0) next = std::min<long>(next, TimeDiff(tAck_ + ackDelay_, now));
    if (rtoBase_ != 0) next = std::min<long>(next, TimeDiff(rtoBase_ + rxRto_, now));
    if (sndWnd_ == 0) next = std::min<long>(next, TimeDiff(lastSend_ + rxRto_, now));
    timeout = std::max<long>(next, 0);
    return true;
}

int PseudoTcp::Recv(char* buffer, size_t length) {
    if (state_ != TCP_ESTABLISHED) {
        error_ = ENOTCONN;
        return -1;
    }
    size_t read = 0;
    if (rbuf_.Read(buffer, length, &read) != talk_base::SR_SUCCESS) {
        readEnable_ = true;
        error_ = EWOULDBLOCK;
        return -1;
    }
    const uint32_t freeSpace = static_cast<uint32_t>(rbuf_.GetWriteRemaining());
    if (freeSpace >= rcvWnd_ && freeSpace - rcvWnd_ >= std::min(rbufLen_ / 2, mss_)) {
        const bool wasClosed = rcvWnd_ == 0;
        rcvWnd_ = freeSpace;
        if (wasClosed) attemptSend(sfImmediateAck);
    }
    return static_cast<int>(read);
}

int PseudoTcp::Send(const char* buffer, size_t length) {
    if (state_ != TCP_ESTABLISHED) {
        error_ = ENOTCONN;
        return -1;
    }
    if (sbuf_.GetWriteRemaining() == 0) {
        writeEnable_ = true;
        error_ = EWOULDBLOCK;
        return -1;
    }
    const uint32_t chunk = static_cast<uint32_t>(std::min<size_t>(length, 0x7fffffff));
    const uint32_t written = queue(buffer, chunk, false);
    attemptSend();
    return static_cast<int>(written);
}

void PseudoTcp::Close(bool force) {
    log(1, force ? "close-forced\n" : "close)\n");
    shutdown_ = force ? 2 : 1;
}

void PseudoTcp::GetOption(Option option, int* value) {
    switch (option) {
        case OPT_NODELAY:
            *value = nagling_ ? 0 : 1;
            break;
        case OPT_ACKDELAY:
            *value = static_cast<int>(ackDelay_);
            break;
        case OPT_SNDBUF:
            *value = static_cast<int>(sbufLen_);
            break;
        case OPT_RCVBUF:
            *value = static_cast<int>(rbufLen_);
            break;
    }
}

void PseudoTcp::SetOption(Option option, int value) {
    switch (option) {
        case OPT_NODELAY:
            nagling_ = value == 0;
            break;
        case OPT_ACKDELAY:
            ackDelay_ = static_cast<uint32_t>(std::max(value, 0));
            break;
        case OPT_SNDBUF:
            if (value > 0) resizeSendBuffer(static_cast<uint32_t>(value));
            break;
        case OPT_RCVBUF:
            // The scale travels in the connect message, so it is fixed from then on.
            if (value > 0 && state_ == TCP_LISTEN) resizeReceiveBuffer(static_cast<uint32_t>(value));
            break;
    }
}

uint32_t PseudoTcp::queue(const char* data, uint32_t length, bool control) {
    const uint32_t room = static_cast<uint32_t>(sbuf_.GetWriteRemaining());
    if (length > room) length = room;
    // Each control message keeps a segment of its own, so none is ever split
    // and every one starts with its code.
    if (!control && !slist_.empty() && !slist_.back().bCtrl && slist_.back().xmit == 0) {
        slist_.back().len += length;
    } else {
        slist_.push_back(SSegment{sndUna_ + static_cast<uint32_t>(sbuf_.GetBuffered()), length, 0, control});
    }
    size_t written = 0;
    sbuf_.Write(data, length, &written);
    return static_cast<uint32_t>(written);
}

void PseudoTcp::queueConnectMessage() {
    talk_base::ByteBuffer buf;
    buf.WriteUInt8(kControlConnect);
    if (supportWndScale_) {
        buf.WriteUInt8(kOptWndScale);
        buf.WriteUInt8(1);
        buf.WriteUInt8(rwndScale_);
    }
    // Lets the message go out before the peer's window is known.
    sndWnd_ = static_cast<uint32_t>(buf.Length());
    queue(reinterpret_cast<const char*>(buf.Data()), static_cast<uint32_t>(buf.Length()), true);
}

IPseudoTcpNotify::WriteResult PseudoTcp::packet(uint32_t seq, uint8_t flags, uint32_t offset, uint32_t length) {
    const uint32_t now = Time();
    if (scratch_.size() < kHeaderSize + length) scratch_.resize(kHeaderSize + length);
    char* p = scratch_.data();
    uint32ToBytes(conv_, p);
    uint32ToBytes(seq, p + 4);
    uint32ToBytes(rcvNxt_, p + 8);
    p[12] = 0;
    p[13] = static_cast<char>(flags);
    const uint32_t wnd = std::min<uint32_t>(rcvWnd_ >> rwndScale_, 0xffff);
    p[14] = static_cast<char>(wnd >> 8);
    p[15] = static_cast<char>(wnd);
    uint32ToBytes(now, p + 16);
    uint32ToBytes(tsRecent_, p + 20);
    tsLastack_ = rcvNxt_;
    if (length > 0) {
        size_t read = 0;
        if (sbuf_.ReadOffset(p + kHeaderSize, length, offset, &read) != talk_base::SR_SUCCESS || read != length) {
            return IPseudoTcpNotify::WR_FAIL;
        }
    }
    const IPseudoTcpNotify::WriteResult wres = notify_->TcpWritePacket(this, p, kHeaderSize + length);
    // A lost acknowledgement is repaired by the next one; only data reports failure.
    if (wres != IPseudoTcpNotify::WR_SUCCESS && length != 0) return wres;
    tAck_ = 0;
    if (length > 0) lastSend_ = now;
    lastTraffic_ = now;
    outgoing_ = true;
    return IPseudoTcpNotify::WR_SUCCESS;
}

bool PseudoTcp::parse(const uint8_t* buffer, uint32_t size) {
    if (size < kHeaderSize) return false;
    Segment seg;
    seg.conv = bytesToUint32(buffer);
    seg.seq = bytesToUint32(buffer + 4);
    seg.ack = bytesToUint32(buffer + 8);
    seg.flags = buffer[13];
    seg.wnd = static_cast<uint16_t>((buffer[14] << 8) | buffer[15]);
    seg.tsval = bytesToUint32(buffer + 16);
    seg.tsecr = bytesToUint32(buffer + 20);
    seg.data = reinterpret_cast<const char*>(buffer) + kHeaderSize;
    seg.len = size - kHeaderSize;
    return process(seg);
}

void PseudoTcp::closedown(uint32_t error) {
    log(2, "State: TCP_CLOSED\n");
    setState(TCP_CLOSED);
    error_ = static_cast<int>(error);
    if (notify_ != nullptr) notify_->OnTcpClosed(this, error);
}

void PseudoTcp::checkWriteable() {
    if (writeEnable_ && sbuf_.GetBuffered() < (static_cast<size_t>(sbufLen_) + rbufLen_) / 2) {
        writeEnable_ = false;
        if (notify_ != nullptr) notify_->OnTcpWriteable(this);
    }
}

bool PseudoTcp::process(Segment& seg) {
    if (seg.conv != conv_) {
        log(4, "wrong conversation\n");
        return false;
    }
    if (state_ == TCP_CLOSED) {
        log(4, "closed\n");
        return false;
    }

    const uint32_t now = Time();
    lastTraffic_ = lastRecv_ = now;
    outgoing_ = false;

    if (seg.flags & kFlagReset) {
        closedown(ECONNRESET);
        return false;
    }

    bool connect = false;
    if (seg.flags & kFlagControl) {
        if (seg.len == 0) {
            log(4, "Missing control code\n");
            return false;
        }
        if (static_cast<uint8_t>(seg.data[0]) != kControlConnect) {
            log(3, "Unknown control code: %d ", static_cast<uint8_t>(seg.data[0]));
            return false;
        }
        connect = true;
        // Options are settled while opening; a late connect message cannot
        // resize a receive buffer that already holds data.
        if (state_ < TCP_ESTABLISHED) parseOptions(seg.data + 1, seg.len - 1);
        if (state_ == TCP_LISTEN) {
            setState(TCP_SYN_RECEIVED);
            queueConnectMessage();
            attemptSend();
            lastConnectAttempt_ = now;
        } else if (state_ == TCP_SYN_SENT) {
            setState(TCP_ESTABLISHED);
            adjustSegmentSize();
            if (notify_ != nullptr) notify_->OnTcpOpen(this);
            if (state_ == TCP_CLOSED) return true;
        }
    }

    // The peer's timestamp is echoed when this segment holds the byte acknowledged last.
    if (seg.seq <= tsLastack_ && tsLastack_ < seg.seq + seg.len) tsRecent_ = seg.tsval;

    if (seg.ack > sndUna_ && seg.ack <= sndNxt_) {
        // A new acknowledgement: round trip, window, freed bytes, congestion window.
        if (seg.tsecr != 0) {
            const int32_t rtt = TimeDiff(now, seg.tsecr);
            if (rtt >= 0) {
                const uint32_t r = static_cast<uint32_t>(rtt);
                if (rxSrtt_ == 0) {
                    rxSrtt_ = r;
                    rxRttvar_ = r / 2;
                } else {
                    const uint32_t diff = r > rxSrtt_ ? r - rxSrtt_ : rxSrtt_ - r;
                    rxRttvar_ = (3 * rxRttvar_ + diff) / 4;
                    rxSrtt_ = (7 * rxSrtt_ + r) / 8;
                }
                rxRto_ = std::clamp<uint32_t>(rxSrtt_ + std::max<uint32_t>(1, 4 * rxRttvar_), kMinRto, kMaxRto);
            }
        }

        sndWnd_ = static_cast<uint32_t>(seg.wnd) << swndScale_;
        const uint32_t acked = seg.ack - sndUna_;
        sndUna_ = seg.ack;
        rtoBase_ = sndUna_ == sndNxt_ ? 0 : now;
        sbuf_.ConsumeReadData(acked);
        for (uint32_t left = acked; left > 0 && !slist_.empty();) {
            SSegment& front = slist_.front();
            if (left < front.len) {
                // Partly acknowledged: the rest starts later.
                front.seq += left;
                front.len -= left;
                left = 0;
            } else {
                left -= front.len;
                slist_.pop_front();
            }
        }

        if (dupAcks_ >= 3) {
            if (TimeDiff(sndUna_, recover_) >= 0) {
                const uint32_t inFlight = sndNxt_ - sndUna_;
                cwnd_ = std::min(ssthresh_, inFlight + mss_);
                dupAcks_ = 0;
            } else {
                if (!transmit(slist_.begin(), now)) {
                    closedown(ECONNABORTED);
                    return false;
                }
                cwnd_ += mss_ - std::min(acked, cwnd_);
            }
        } else {
            dupAcks_ = 0;
            if (cwnd_ < ssthresh_) {
                cwnd_ += mss_;
            } else {
                cwnd_ += std::max<uint32_t>(1, mss_ * mss_ / cwnd_);
            }
        }
    } else if (seg.ack == sndUna_) {
        sndWnd_ = static_cast<uint32_t>(seg.wnd) << swndScale_;
        if (seg.len > 0) {
            // Carries data: says nothing about loss.
        } else if (sndUna_ != sndNxt_) {
            if (dupAcks_ < 255) ++dupAcks_;
            if (dupAcks_ == 3) {
                // Fast retransmit, then recovery up to what is in flight now.
                if (!transmit(slist_.begin(), now)) {
                    closedown(ECONNABORTED);
                    return false;
                }
                recover_ = sndNxt_;
                const uint32_t inFlight = sndNxt_ - sndUna_;
                ssthresh_ = std::max(inFlight / 2, 2 * mss_);
                cwnd_ = ssthresh_ + 3 * mss_;
            } else if (dupAcks_ > 3) {
                cwnd_ += mss_;
            }
        } else {
            dupAcks_ = 0;
        }
    }

    if (state_ == TCP_SYN_RECEIVED && !connect) {
        log(2, "State: TCP_ESTABLISHED\n");
        setState(TCP_ESTABLISHED);
        adjustSegmentSize();
        if (notify_ != nullptr) notify_->OnTcpOpen(this);
        if (state_ == TCP_CLOSED) return true;
    }

    checkWriteable();

    SendFlags sflags = sfNone;
    if (seg.seq != rcvNxt_) {
        sflags = sfImmediateAck;  // out of order: tell the sender at once
    } else if (seg.len != 0) {
        sflags = ackDelay_ == 0 ? sfImmediateAck : sfDelayedAck;
    }

    // Cut what was received before and what does not fit.
    if (seg.seq < rcvNxt_) {
        const uint32_t adjust = rcvNxt_ - seg.seq;
        if (adjust < seg.len) {
            seg.seq += adjust;
            seg.data += adjust;
            seg.len -= adjust;
        } else {
            seg.len = 0;
        }
    }
    const bool ignoreData = (seg.flags & kFlagControl) || shutdown_ != 0;
    // Bytes that are not stored take no room, so only stored data is cut to
    // fit (a cut control segment would come back without its code).
    const uint64_t room = rbuf_.GetWriteRemaining();
    const uint64_t end = static_cast<uint64_t>(seg.seq - rcvNxt_) + seg.len;
    if (!ignoreData && seg.len > 0 && end > room) {
        const uint64_t adjust = end - room;
        seg.len = adjust < seg.len ? seg.len - static_cast<uint32_t>(adjust) : 0;
    }

    bool newData = false;
    if (seg.len > 0) {
        if (ignoreData) {
            if (seg.seq == rcvNxt_) {
                rcvNxt_ += seg.len;
                // Held pieces sit at offsets counted from the old rcv_nxt; they
                // no longer line up, and the sender still has them.
                rlist_.clear();
            }
        } else {
            const uint32_t offset = seg.seq - rcvNxt_;
            size_t written = 0;
            if (rbuf_.WriteOffset(seg.data, seg.len, offset, &written) != talk_base::SR_SUCCESS || written != seg.len) {
                return false;  // cannot happen after the trim above
            }
            if (seg.seq == rcvNxt_) {
                rbuf_.ConsumeWriteBuffer(seg.len);
                rcvNxt_ += seg.len;
                rcvWnd_ -= seg.len;
                newData = true;
                // Out-of-order pieces now reached join the stream.
                auto it = rlist_.begin();
                while (it != rlist_.end() && it->seq <= rcvNxt_) {
                    if (it->seq + it->len > rcvNxt_) {
                        sflags = sfImmediateAck;
                        const uint32_t more = it->seq + it->len - rcvNxt_;
                        rbuf_.ConsumeWriteBuffer(more);
                        rcvNxt_ += more;
                        rcvWnd_ -= more;
                    }
                    it = rlist_.erase(it);
                }
            } else {
                RSegment piece{seg.seq, seg.len};
                auto it = rlist_.begin();
                while (it != rlist_.end() && it->seq < piece.seq) ++it;
                // A resent piece already held is not listed twice.
                if (it == rlist_.end() || it->seq != piece.seq || it->len < piece.len) rlist_.insert(it, piece);
            }
        }
    }

    attemptSend(sflags);

    if (newData && readEnable_) {
        readEnable_ = false;
        if (notify_ != nullptr) notify_->OnTcpReadable(this);
    }
    return true;
}

bool PseudoTcp::transmit(const SList::iterator& seg, uint32_t now) {
    if (seg == slist_.end()) return false;
    if (seg->xmit >= (state_ == TCP_ESTABLISHED ? kMaxTransmitsEstablished : kMaxTransmitsOpening)) {
        log(1, "too many retransmits\n");
        return false;
    }

    uint32_t nTransmit = std::min(seg->len, mss_);
    for (;;) {
        const uint32_t seq = seg->seq;
        const uint8_t flags = seg->bCtrl ? kFlagControl : 0;
        const IPseudoTcpNotify::WriteResult wres = packet(seq, flags, seq - sndUna_, nTransmit);
        if (wres == IPseudoTcpNotify::WR_SUCCESS) break;
        if (wres == IPseudoTcpNotify::WR_FAIL) {
            log(1, "packet failed\n");
            return false;
        }
        // Too large for the path: step down the packet size levels.
        for (;;) {
            if (msslevel_ + 1 > kLastLevel) {
                log(1, "MTU too small\n");
                return false;
            }
            ++msslevel_;
            mss_ = kPacketMaximums[msslevel_] - kPacketOverhead;
            cwnd_ = 2 * mss_;
            if (mss_ < nTransmit) {
                nTransmit = mss_;
                break;
            }
        }
    }

    if (nTransmit < seg->len) {
        log(1, "mss reduced to %d\n", static_cast<int>(nTransmit));
        SSegment tail{seg->seq + nTransmit, seg->len - nTransmit, seg->xmit, seg->bCtrl};
        seg->len = nTransmit;
        slist_.insert(std::next(seg), tail);
    }

    if (seg->xmit == 0) sndNxt_ += seg->len;
    seg->xmit += 1;
    if (rtoBase_ == 0) rtoBase_ = now;
    return true;
}

bool PseudoTcp::attemptSend(SendFlags sflags) {
    const uint32_t now = Time();
    if (TimeDiff(now, lastSend_) > static_cast<int32_t>(rxRto_)) cwnd_ = mss_;  // idle: restart slowly

    bool ok = true;
    for (;;) {
        uint32_t cwnd = cwnd_;
        if (dupAcks_ == 1 || dupAcks_ == 2) cwnd += dupAcks_ * mss_;
        const uint32_t window = std::min(sndWnd_, cwnd);
        const uint32_t inFlight = sndNxt_ - sndUna_;
        const uint32_t useable = inFlight < window ? window - inFlight : 0;
        const uint32_t buffered = static_cast<uint32_t>(sbuf_.GetBuffered());
        uint32_t available = std::min(buffered > inFlight ? buffered - inFlight : 0, mss_);
        if (available > useable) {
            // No silly small windows.
            available = useable * 4 < window ? 0 : useable;
        }

        if (available == 0) {
            if (sflags == sfNone) break;
            if (sflags == sfImmediateAck || tAck_ != 0) {
                packet(sndNxt_, 0, 0, 0);
            } else {
                tAck_ = now;
            }
            break;
        }

        if (nagling_ && sndNxt_ > sndUna_ && available < mss_) break;

        auto it = slist_.begin();
        while (it != slist_.end() && it->xmit > 0) ++it;
        if (it == slist_.end()) break;

        if (it->len > available) {
            // A control segment goes whole: a tail would start without its code.
            if (it->bCtrl) break;
            SSegment tail{it->seq + available, it->len - available, 0, it->bCtrl};
            it->len = available;
            slist_.insert(std::next(it), tail);
        }

        if (!transmit(it, now)) {
            log(1, "transmit failed\n");
            ok = false;
            return ok;
        }
        sflags = sfNone;
    }

    checkWriteable();
    return ok;
}

void PseudoTcp::adjustSegmentSize() {
    for (msslevel_ = 0; msslevel_ < kLastLevel; ++msslevel_) {
        if (kPacketMaximums[msslevel_] <= mtuAdvise_) break;
    }
    mss_ = mtuAdvise_ > kPacketOverhead ? mtuAdvise_ - kPacketOverhead : kMinPacket - kPacketOverhead;
}

void PseudoTcp::adjustMTU() {
    adjustSegmentSize();
    ssthresh_ = std::max(ssthresh_, 2 * mss_);
    cwnd_ = std::max(cwnd_, mss_);
}

void PseudoTcp::parseOptions(const char* data, uint32_t length) {
    std::set<uint8_t> seen;
    talk_base::ByteBuffer buf(data, length);
    while (buf.Length() > 0) {
        uint8_t kind = kOptEol;
        buf.ReadUInt8(&kind);
        if (kind == kOptEol) break;
        if (kind == kOptNoop) continue;
        uint8_t optLength = 0;
        if (!buf.ReadUInt8(&optLength) || optLength > buf.Length()) {
            log(4, "Invalid option length received.\n");
            break;
        }
        seen.insert(kind);
        applyOption(kind, reinterpret_cast<const char*>(buf.Data()), optLength);
        buf.Consume(optLength);
    }

    if (seen.count(kOptWndScale) == 0) {
        log(3, "Peer doesn't support window scaling\n");
        if (rwndScale_ > 0) {
            // The peer reads our window unscaled.
            resizeReceiveBuffer(kDefaultBufferSize);
            swndScale_ = 0;
        }
    }
}

void PseudoTcp::applyOption(uint8_t kind, const char* data, uint32_t length) {
    if (kind == kOptMss) {
        log(3, "Peer specified MSS option which is not supported.\n");
    } else if (kind == kOptWndScale) {
        if (length != 1) {
            log(3, "Invalid window scale option received.\n");
            return;
        }
        swndScale_ = std::min(static_cast<uint8_t>(data[0]), kMaxWindowScale);
    }
}

void PseudoTcp::resizeSendBuffer(uint32_t size) {
    if (sbuf_.SetCapacity(size)) sbufLen_ = size;
}

void PseudoTcp::resizeReceiveBuffer(uint32_t size) {
    uint8_t scale = 0;
    while (size > 0xffff) {
        ++scale;
        size >>= 1;
    }
    size <<= scale;
    if (!rbuf_.SetCapacity(size)) return;
    rwndScale_ = scale;
    ssthresh_ = size;
    rcvWnd_ = static_cast<uint32_t>(rbuf_.GetWriteRemaining());
    rbufLen_ = size;
}

}  // namespace cricket
}  // namespace Kesp
