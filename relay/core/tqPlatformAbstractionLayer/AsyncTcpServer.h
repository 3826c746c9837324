#pragma once

#include "relay/core/tqPlatformAbstractionLayer/EventSourceFuncs.h"
#include "relay/core/tqPlatformAbstractionLayer/Mutex.h"
#include "relay/core/tqPlatformAbstractionLayer/TcpServer.h"

#include <poll.h>

namespace Kesp {

class EventSource;
class Thread;

/// A listening server that accepts on a thread's event loop: one connection
/// per arming (asyncAccept, then reArm for the next).
class AsyncTcpServer : public TcpServer {
public:
    explicit AsyncTcpServer(int family);
    ~AsyncTcpServer() override;

    void asyncAccept(Thread* thread);
    void reArm(Thread* thread);
    bool isArmed();

    /// Each accepted stream, on the loop's thread, with the server's lock
    /// held; the receiver owns it.
    virtual void streamAccepted(TcpStream* stream) = 0;

    /// After a failed accept (descriptor limit) the server stops listening
    /// for this long, doubling per failure up to the maximum.
    static constexpr int32_t kFirstBackoffMs = 10;
    static constexpr int32_t kMaxBackoffMs = 1000;

    /// Failed accepts since the last success (tests).
    int failedAccepts();

    struct AsyncTcpServerImpl {
        Mutex mutex;
        bool armed = false;
        // Back-off after a failed accept: the listening socket stays readable,
        // so without it the loop would retry (and log) as fast as it can.
        int64_t resumeAtUs = 0;
        int32_t backoffMs = 0;
        int failures = 0;
        AsyncTcpServer* parent = nullptr;
        struct pollfd pollfd {
            - 1, 0, 0
        };
    };

private:
    static bool prepare(EventSource* source, int32_t* timeout);
    static bool check(EventSource* source);
    static bool dispatch(EventSource* source, void* userData);
    static void freeData(EventSource* source);
    static const EventSourceFuncs AsyncTcpServerFuncsSet;

    EventSource* _token = nullptr;
    AsyncTcpServerImpl* impl_ = nullptr;
};

}  // namespace Kesp
