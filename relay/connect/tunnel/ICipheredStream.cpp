#include "relay/connect/tunnel/ICipheredStream.h"

namespace Kesp {

ICipheredStream::ICipheredStream(IStream* underlying)
    : underlying_(underlying), rx_(kInitialBufferSize, 0), tx_(kInitialBufferSize, 0) {}

void ICipheredStream::detachFromCurrentThread() {
    underlying_->detachFromCurrentThread();
}

void ICipheredStream::attachToThread(Thread* thread) {
    underlying_->attachToThread(thread);
}

void ICipheredStream::resizeRxBuffer(size_t size) {
    size_t n = rx_.size();
    while (n < size) n *= 2;
    if (n != rx_.size()) rx_.resize(n, 0);
}

void ICipheredStream::resizeTxBuffer(size_t size) {
    size_t n = tx_.size();
    while (n < size) n *= 2;
    if (n != tx_.size()) tx_.resize(n, 0);
}

}  // namespace Kesp
