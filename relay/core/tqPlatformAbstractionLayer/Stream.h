#pragma once

#include "relay/core/tqPlatformAbstractionLayer/IStream.h"

#include <atomic>
#include <cstdint>

struct iovec;

namespace Kesp {

class IOChannelSource;
class IStreamReadHandler;
class Thread;

/// An IStream over a descriptor watched by an IOChannelSource on the loop of
/// its thread. No buffering: reads land in the caller's buffer, writes go
/// straight to the descriptor. Reads, close and thread moves run on the
/// stream's thread; writeData on any thread.
class Stream : public IStream {
public:
    Stream() = default;
    ~Stream() override;

    int64_t writeData(const void* data, int64_t length) override;
    /// writeData for several pieces in one call: bytes written (possibly part
    /// of them), or the same failures.
    int64_t writeVector(const iovec* pieces, int count);
    void asyncReadData(void* buffer, int64_t size, IStreamReadHandler* handler) override;
    int32_t close() override;
    void detachFromCurrentThread() override;
    void attachToThread(Thread* thread) override;

    bool isAttached() const { return _attached.load(); }
    bool isClosed() const { return closed_.load(); }
    Thread* thread() const { return thread_; }

protected:
    /// Watches fd on the calling thread's loop (a registered thread).
    void createChannel(int fd);
    void releaseChannel();

private:
    static bool channelCallback(IOChannelSource* source, uint16_t condition, void* userData);
    bool channelInLoop() const;
    void attachChannel(Thread* thread);
    void detachChannel();

    IStreamReadHandler* handler_ = nullptr;
    void* buffer_ = nullptr;
    int64_t size_ = 0;
    IOChannelSource* _channelSource = nullptr;
    std::atomic<int> fd_{-1};
    std::atomic<bool> _attached{false};
    std::atomic<bool> closed_{false};
    Thread* thread_ = nullptr;
};

}  // namespace Kesp
