#pragma once

#include "relay/core/tqPlatformAbstractionLayer/IStream.h"
#include "relay/core/tqPlatformAbstractionLayer/IStreamReadHandler.h"

#include <atomic>

namespace Kesp {

class RemoteAccessBase;

/// The secured stream a client hands out: notices the end of the
/// connection (a failed or ended read, or a close) and reports it once.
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
    RemoteAccessBase* owner_;
    IStream* inner_;
    IStreamReadHandler* handler_ = nullptr;
    std::atomic<bool> open_{true};
    std::atomic<bool> quiet_{false};
};

}  // namespace Kesp
