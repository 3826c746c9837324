#pragma once

#include "relay/connect/p2p/FifoBuffer.h"
#include "relay/connect/p2p/IPseudoTcp.h"

#include <cstdint>
#include <list>
#include <vector>

namespace Kesp {
namespace cricket {

/// The pseudo-TCP: 24-byte segment header, simultaneous or passive open,
/// sliding window with window scaling, RTT-based retransmission, fast
/// retransmit and recovery, packet-size levels. No I/O of its own.
class PseudoTcp : public IPseudoTcp {
public:
    enum SendFlags { sfNone = 0, sfDelayedAck = 1, sfImmediateAck = 2 };

    static constexpr size_t kHeaderSize = 24;
    static constexpr uint32_t kPacketOverhead = 116;
    static constexpr uint32_t kMinPacket = 296;
    static constexpr uint32_t kDefaultBufferSize = 87040;
    static constexpr uint8_t kFlagControl = 0x02;
    static constexpr uint8_t kFlagReset = 0x04;
    static constexpr uint8_t kControlConnect = 0;

    PseudoTcp(IPseudoTcpNotify* notify, uint32_t conversation);
    ~PseudoTcp() override;

    int Connect() override;
    int Recv(char* buffer, size_t length) override;
    int Send(const char* buffer, size_t length) override;
    void Close(bool force) override;
    int GetError() override { return error_; }
    TcpState State() const override { return static_cast<TcpState>(state_); }
    void NotifyMTU(uint16_t mtu) override;
    void NotifyClock(uint32_t now) override;
    bool NotifyPacket(const char* buffer, size_t length) override;
    bool NotifyWriteAvailable() override;
    bool GetNextClock(uint32_t now, long& timeout) override;
    void GetOption(Option option, int* value) override;
    void SetOption(Option option, int value) override;

    // Read-only views for diagnostics and tests.
    uint8_t receiveWindowScale() const { return rwndScale_; }
    uint8_t sendWindowScale() const { return swndScale_; }
    uint32_t receiveBufferSize() const { return rbufLen_; }
    uint32_t retransmitTimeout() const { return rxRto_; }
    uint32_t congestionWindow() const { return cwnd_; }
    uint32_t segmentSize() const { return mss_; }
    size_t sendBuffered() const { return sbuf_.GetBuffered(); }

    static const char* stateName(int state);

private:
    struct Segment {
        uint32_t conv, seq, ack;
        uint8_t flags;
        uint16_t wnd;
        uint32_t tsval, tsecr;
        const char* data;
        uint32_t len;
    };
    struct SSegment {
        uint32_t seq, len;
        uint8_t xmit;
        bool bCtrl;
    };
    struct RSegment {
        uint32_t seq, len;
    };
    using SList = std::list<SSegment>;

    void log(int level, const char* format, ...) __attribute__((format(printf, 3, 4)));
    void setState(int state);
    uint32_t queue(const char* data, uint32_t length, bool control);
    void queueConnectMessage();
    IPseudoTcpNotify::WriteResult packet(uint32_t seq, uint8_t flags, uint32_t offset, uint32_t length);
    bool parse(const uint8_t* buffer, uint32_t size);
    bool process(Segment& seg);
    bool transmit(const SList::iterator& seg, uint32_t now);
    bool attemptSend(SendFlags flags = sfNone);
    void closedown(uint32_t error);
    void adjustSegmentSize();
    void adjustMTU();
    void parseOptions(const char* data, uint32_t length);
    void applyOption(uint8_t kind, const char* data, uint32_t length);
    void resizeSendBuffer(uint32_t size);
    void resizeReceiveBuffer(uint32_t size);
    void checkWriteable();

    IPseudoTcpNotify* notify_;
    int shutdown_ = 0;  // 0 none, 1 graceful, 2 forceful
    int error_ = 0;

    int state_ = TCP_LISTEN;
    uint32_t conv_;
    bool readEnable_ = true;
    bool writeEnable_ = false;
    bool outgoing_ = false;
    uint32_t lastTraffic_;

    std::list<RSegment> rlist_;
    uint32_t rbufLen_ = kDefaultBufferSize;
    uint32_t rcvNxt_ = 0;
    uint32_t rcvWnd_ = kDefaultBufferSize;
    uint32_t lastRecv_;
    uint8_t rwndScale_ = 0;
    talk_base::FifoBuffer rbuf_;

    SList slist_;
    uint32_t sbufLen_ = kDefaultBufferSize;
    uint32_t sndNxt_ = 0;
    uint32_t sndWnd_ = 1;
    uint32_t lastSend_;
    uint32_t sndUna_ = 0;
    uint8_t swndScale_ = 0;
    talk_base::FifoBuffer sbuf_;

    uint32_t mss_;
    uint32_t msslevel_ = 0;
    uint32_t mtuAdvise_ = 65535;

    uint32_t rtoBase_ = 0;
    uint32_t tsRecent_ = 0;
    uint32_t tsLastack_ = 0;
    uint32_t rxRttvar_ = 0;
    uint32_t rxSrtt_ = 0;
    uint32_t rxRto_;

    uint32_t ssthresh_;
    uint32_t cwnd_;

    uint8_t dupAcks_ = 0;
    uint32_t recover_ = 0;
    uint32_t tAck_ = 0;

    bool nagling_ = true;
    uint32_t ackDelay_ = 0;
    bool supportWndScale_ = true;
    uint32_t lastConnectAttempt_ = 0;

    std::vector<char> scratch_;  // one outgoing segment
};

}  // namespace cricket
}  // namespace Kesp
