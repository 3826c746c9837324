#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

namespace Kesp {

class IPseudoTcp;

/// What the pseudo-TCP asks of its owner: carrying segments and hearing of
/// state changes. Called from inside the owner's calls into the protocol.
class IPseudoTcpNotify {
public:
    enum WriteResult { WR_SUCCESS = 0, WR_TOO_LARGE = 1, WR_FAIL = 2 };

    virtual ~IPseudoTcpNotify() = default;
    virtual void OnTcpOpen(IPseudoTcp* tcp) = 0;
    virtual void OnTcpReadable(IPseudoTcp* tcp) = 0;
    virtual void OnTcpWriteable(IPseudoTcp* tcp) = 0;
    /// `error` is an errno value (ECONNABORTED, ECONNRESET).
    virtual void OnTcpClosed(IPseudoTcp* tcp, uint32_t error) = 0;
    virtual WriteResult TcpWritePacket(IPseudoTcp* tcp, const char* buffer, size_t length) = 0;
    /// Level 1 send path, 2 state summary, 3 state lines and oddities, 4 dropped segments.
    virtual void Log(int level, const char* format, va_list args) = 0;
};

/// A reliable byte stream over datagrams the owner carries. Not thread-safe:
/// the owner serialises every call.
class IPseudoTcp {
public:
    enum Option { OPT_NODELAY = 0, OPT_ACKDELAY = 1, OPT_RCVBUF = 2, OPT_SNDBUF = 3 };
    enum TcpState { TCP_LISTEN = 0, TCP_SYN_SENT = 1, TCP_SYN_RECEIVED = 2, TCP_ESTABLISHED = 3, TCP_CLOSED = 4 };

    virtual ~IPseudoTcp() = default;
    /// 0, or -1 with EINVAL when not listening.
    virtual int Connect() = 0;
    /// Bytes read, or -1 with ENOTCONN / EWOULDBLOCK.
    virtual int Recv(char* buffer, size_t length) = 0;
    /// Bytes taken (maybe fewer), or -1 with ENOTCONN / EWOULDBLOCK.
    virtual int Send(const char* buffer, size_t length) = 0;
    virtual void Close(bool force) = 0;
    virtual int GetError() = 0;
    virtual TcpState State() const = 0;
    virtual void NotifyMTU(uint16_t mtu) = 0;
    /// Runs the timers; the time is read from the protocol's own clock.
    virtual void NotifyClock(uint32_t now) = 0;
    /// One received datagram; true when it was processed.
    virtual bool NotifyPacket(const char* buffer, size_t length) = 0;
    virtual bool NotifyWriteAvailable() = 0;
    /// Whether the clock is needed, and in how many milliseconds.
    virtual bool GetNextClock(uint32_t now, long& timeout) = 0;
    virtual void GetOption(Option option, int* value) = 0;
    virtual void SetOption(Option option, int value) = 0;
};

/// A pseudo-TCP with conversation number 0, reporting to `notify`.
IPseudoTcp* instantiatePseudoTcp(IPseudoTcpNotify* notify);

}  // namespace Kesp
