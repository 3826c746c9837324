#pragma once

#include "relay/connect/autoconnect/SyncStartThread.h"
#include "relay/connect/client/RemoteAccessClient.h"

namespace Kesp {

/// The remote-access client of the automatic connection, bound to its
/// dispatch thread, with an optional error callback.
class tqAutoRemoteClient : public RemoteAccessClient {
public:
    static constexpr int32_t kSocketBufferSize = 51200;
    using ErrorCallback = void (*)(void* first, void* second);

    tqAutoRemoteClient(const X509Certificate* certificate, Thread* dispatchThread,
                       int32_t socketBufferSize = kSocketBufferSize);

    void setErrorCallback(ErrorCallback callback, void* first, void* second);
    void connectionError(int32_t code) override;

private:
    ErrorCallback callback_ = nullptr;
    void* first_ = nullptr;
    void* second_ = nullptr;
};

/// The client's dispatch thread: runs its loop until it is destroyed.
class mySyncStartThread : public SyncStartThread {
public:
    mySyncStartThread() { setJoinable(true); }
    ~mySyncStartThread() override;
    /// Stops the loop and joins the thread (once).
    void halt();
};

}  // namespace Kesp
