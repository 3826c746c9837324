#include "relay/connect/tunnel/RemoteAccessClientStream.h"

#include "relay/connect/tunnel/RemoteAccessBase.h"
#include "relay/core/tqPlatformAbstractionLayer/Fatal.h"

namespace Kesp {

RemoteAccessClientStream::RemoteAccessClientStream(RemoteAccessBase* owner, IStream* inner)
    : owner_(owner), inner_(inner) {}

RemoteAccessClientStream::~RemoteAccessClientStream() {
    inner_->close();
    delete inner_;
}

int64_t RemoteAccessClientStream::writeData(const void* data, int64_t length) {
    return open_ ? inner_->writeData(data, length) : -1;
}

void RemoteAccessClientStream::asyncReadData(void* buffer, int64_t size, IStreamReadHandler* handler) {
    if (!open_) return;
    if (buffer == nullptr && size == 0) {
        handler_ = nullptr;
        inner_->asyncReadData(nullptr, 0, this);
        return;
    }
    KESP_ASSERT(handler_ == NULL || handler == NULL);
    handler_ = handler;
    inner_->asyncReadData(buffer, size, this);
}

int32_t RemoteAccessClientStream::close() {
    if (open_.exchange(false)) {
        handler_ = nullptr;
        if (!quiet_.load()) owner_->notifyConnectionError(0);
    }
    return 0;
}

void RemoteAccessClientStream::moveToThread(Thread* thread) {
    inner_->moveToThread(thread);
}

void RemoteAccessClientStream::detachFromCurrentThread() {
    inner_->detachFromCurrentThread();
}

void RemoteAccessClientStream::attachToThread(Thread* thread) {
    inner_->attachToThread(thread);
}

void RemoteAccessClientStream::readData(void* data, int64_t length) {
    IStreamReadHandler* handler = handler_;
    handler_ = nullptr;
    if ((data == nullptr || length < 1) && open_.exchange(false) && !quiet_.load()) {
        owner_->notifyConnectionError(static_cast<int32_t>(-length));
    }
    if (handler != nullptr) handler->readData(data, length);
}

}  // namespace Kesp
