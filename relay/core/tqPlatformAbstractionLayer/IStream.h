#pragma once

#include <cstdint>

namespace Kesp {

class IStreamReadHandler;
class Thread;

/// A byte stream whose reads complete on its thread's event loop.
class IStream {
public:
    virtual ~IStream() = default;
    /// Bytes written, or negative on failure.
    virtual int64_t writeData(const void* data, int64_t length) = 0;
    /// One read into the caller's buffer, completed later; a null buffer with
    /// size 0 cancels the pending read. Only one read is pending at a time.
    virtual void asyncReadData(void* buffer, int64_t size, IStreamReadHandler* handler) = 0;
    virtual int32_t close() = 0;
    virtual void moveToThread(Thread* thread) {
        detachFromCurrentThread();
        attachToThread(thread);
    }
    virtual void detachFromCurrentThread();
    virtual void attachToThread(Thread* thread);
};

}  // namespace Kesp
