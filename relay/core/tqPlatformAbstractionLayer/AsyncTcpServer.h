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

    struct AsyncTcpServerImpl {
        Mutex mutex;
        bool armed = false;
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
