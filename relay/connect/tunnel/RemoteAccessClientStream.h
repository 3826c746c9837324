#pragma once

#include "relay/core/tqPlatformAbstractionLayer/Cond.h"
#include "relay/core/tqPlatformAbstractionLayer/IStream.h"
#include "relay/core/tqPlatformAbstractionLayer/IStreamReadHandler.h"

#include <atomic>
#include <thread>

namespace Kesp {

class RemoteAccessBase;

/// The secured stream a client hands out: notices the end of the
/// connection (a failed or ended read, or a close) and reports it once.
/// Its inner stream may complete reads on a thread of its own (the ICE
/// engine's): once a close or a read cancel returns, the reader is neither
/// inside a completion on another thread nor called again, so it may go.
class RemoteAccessClientStream : public IStream, public IStreamReadHandler {
public:
    RemoteAccessClientStream(RemoteAccessBase* owner, IStream* inner);
    ~RemoteAccessClientStream() override;

    int64_t writeData(const void* data, int64_t length) override;
    void asyncReadData(void* buffer, int64_t size, IStreamReadHandler* handler) override;
    /// Marks the connection gone; the inner stream is closed when this goes.
    int32_t close() override;
    void moveToThread(Thread* thread) override;
    void detachFromCurrentThread() override;
    void attachToThread(Thread* thread) override;
    void readData(void* data, int64_t length) override;

    bool isOpen() const { return open_.load(); }
    /// Its owner is closing it: the end is not reported.
    void markClosed() { quiet_.store(true); }
    IStream* inner() const { return inner_; }

private:
    /// With delivery_ held: waits out a completion running on another thread.
    void waitDeliveredLocked();

    RemoteAccessBase* owner_;
    IStream* inner_;
    // The pending reader, the open flag's changes and the completion being
    // handed to the reader.
    Cond delivery_;
    IStreamReadHandler* handler_ = nullptr;  // guarded by delivery_
    int delivering_ = 0;                     // guarded by delivery_: nested on one thread
    std::thread::id deliverer_;              // guarded by delivery_
    int cancelling_ = 0;                     // guarded by delivery_
    std::atomic<bool> open_{true};
    std::atomic<bool> quiet_{false};
};

}  // namespace Kesp
