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
    if (buffer == nullptr && size == 0) {
        delivery_.lock();
        handler_ = nullptr;
        const bool open = open_.load();
        ++cancelling_;  // a completion's own next read is not asked for meanwhile
        waitDeliveredLocked();
        --cancelling_;
        delivery_.unlock();
        if (open) inner_->asyncReadData(nullptr, 0, this);
        return;
    }
    // Checked and recorded together: a close in between would leave a
    // reader behind that its owner is about to delete.
    delivery_.lock();
    if (!open_ || cancelling_ > 0) {
        delivery_.unlock();
        return;
    }
    KESP_ASSERT(handler_ == NULL || handler == NULL);
    handler_ = handler;
    delivery_.unlock();
    inner_->asyncReadData(buffer, size, this);
}

int32_t RemoteAccessClientStream::close() {
    delivery_.lock();
    const bool wasOpen = open_.exchange(false);
    handler_ = nullptr;
    waitDeliveredLocked();
    delivery_.unlock();
    if (wasOpen && !quiet_.load()) owner_->notifyConnectionError(0);
    return 0;
}

void RemoteAccessClientStream::waitDeliveredLocked() {
    // On the delivering thread itself the completion is this call's caller.
    while (delivering_ > 0 && deliverer_ != std::this_thread::get_id()) delivery_.wait();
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
    delivery_.lock();
    IStreamReadHandler* handler = handler_;
    handler_ = nullptr;
    const bool lost = (data == nullptr || length < 1) && open_.exchange(false);
    if (handler != nullptr) {
        ++delivering_;
        deliverer_ = std::this_thread::get_id();
    }
    delivery_.unlock();
    if (lost && !quiet_.load()) owner_->notifyConnectionError(static_cast<int32_t>(-length));
    if (handler == nullptr) return;
    handler->readData(data, length);
    delivery_.lock();
    if (--delivering_ == 0) {
        deliverer_ = std::thread::id();
        delivery_.broadcast();
    }
    delivery_.unlock();
}

}  // namespace Kesp
