/*
 * Cuts an asynchronous byte stream into messages, using one buffer with a read and a write cursor.
 * arm() starts a message, requestRead() asks the stream for bytes, and readData() passes what
 * arrives to the header or body handler according to the state. A handler sets wanted_ when it
 * needs more; a finished message goes to messageComplete(), and a bad one to disconnect(). Surplus
 * bytes wait in the buffer until arm() is called again.
 */
#include "relay/core/usercred/UC_readMessage.h"

#include "relay/core/tqPlatformAbstractionLayer/IStream.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"

#include <algorithm>
#include <cstring>

namespace Kesp {
namespace {
constexpr const char* kUCReadMessageTag = "xx";
// 1 and 16 both give 16, and 17 gives 32.
uint32_t roundUp16(uint32_t n) {
    return (n + 15) / 16 * 16;
}
}  // namespace

UC_readMessage::UC_readMessage(IStream* stream) : stream_(stream), buffer_(kBufferSize, 0) {}

// The stream fills buffer_ directly, so the vector must not be resized while a read is pending.
// The request is capped at the space left behind write_.
void UC_readMessage::requestRead(uint32_t count) {
    const uint32_t n = std::min<uint32_t>(roundUp16(count), static_cast<uint32_t>(kBufferSize) - write_);
    stream_->asyncReadData(buffer_.data() + write_, n, this);
}

// Overwrites the previous message, so its bytes must no longer be needed. If a 28-byte message
// came in 32 bytes, the 4 left over move to the front and write_ becomes 4.
void UC_readMessage::arm() {
    state_ = kHeader;
    received_ = 0;
    const uint32_t left = write_ - read_;
    if (left > 0 && read_ > 0) std::memmove(buffer_.data(), buffer_.data() + read_, left);
    read_ = 0;
    write_ = left;
    messageStart_ = 0;
    wanted_ = kHeaderSize;
    // With leftovers no read is issued yet. They may already hold a whole message, in which case
    // messageComplete() runs before arm() returns.
    if (left == 0)
        requestRead(16);
    else
        readData(nullptr, -1000);  // what is buffered starts the message
}

void UC_readMessage::readData(void* data, int64_t length) {
    // This pair of values is arm()'s own call and must be recognized first, because a null pointer
    // or a length of zero or less otherwise means that the stream has ended.
    const bool internal = data == nullptr && length == -1000;
    if (!internal) {
        if (data == nullptr || length <= 0) {
            disconnect();
            return;
        }
        write_ += static_cast<uint32_t>(length);
    }
    while (wanted_ > 0 && write_ > read_) {
        const uint32_t k = std::min(write_ - read_, wanted_);
        const uint32_t at = read_;
        read_ += k;
        // Reset before the handler runs, so that the loop stops unless the handler, or an arm()
        // called from it, asks for more.
        wanted_ = 0;
        switch (state_) {
            case kHeader:
                if (received_ == 0) messageStart_ = at;
                handHeader(k);
                break;
            case kBody:
                handBody(k);
                break;
            case kIdle:
                Logger::Warning(kUCReadMessageTag, "Unwanted data, ignored\n");
                break;
            case kComplete:
                Logger::Warning(kUCReadMessageTag, "extra data received, ignored\n");
                break;
        }
    }
}

void UC_readMessage::handHeader(uint32_t k) {
    if (k > kHeaderSize - received_) {
        Logger::Warning(kUCReadMessageTag, "Too much incoming data in header (%d vs %d, index=%d) xx \n",
                        static_cast<int>(k), static_cast<int>(kHeaderSize - received_), static_cast<int>(received_));
        return disconnect();
    }
    received_ += k;
    if (received_ < kHeaderSize) {
        wanted_ = static_cast<uint32_t>(kHeaderSize) - received_;
        if (write_ == read_) requestRead(wanted_);
        return;
    }
    const uint8_t* h = buffer_.data() + messageStart_;
    if (h[0] != 0x47) {
        Logger::Warning(kUCReadMessageTag, "Bad header\n");
        return disconnect();
    }
    // The length is big-endian: bytes 00 01 2C give 300.
    bodyLength_ = static_cast<uint32_t>(h[1]) << 16 | static_cast<uint32_t>(h[2]) << 8 | h[3];
    // The largest message is 65528 + 8 = 65536 bytes, half of the buffer.
    if (bodyLength_ > kMaxBodyLength) {
        Logger::Warning(kUCReadMessageTag, "Message too long\n");
        return disconnect();
    }
    received_ = 0;
    // An empty body has to complete here, since with nothing wanted the loop would not reach the
    // body handler.
    if (bodyLength_ == 0) {
        state_ = kComplete;
        return messageComplete();
    }
    state_ = kBody;
    wanted_ = bodyLength_;
    if (write_ == read_) requestRead(bodyLength_);
}

void UC_readMessage::handBody(uint32_t k) {
    received_ += k;
    if (received_ > bodyLength_) {
        Logger::Warning(kUCReadMessageTag, "Too much incoming data in body (got %d, expected %d)\n",
                        static_cast<int>(received_), static_cast<int>(bodyLength_));
        return disconnect();
    }
    if (received_ < bodyLength_) {
        wanted_ = bodyLength_ - received_;
        if (write_ == read_) requestRead(wanted_);
        return;
    }
    // Set before the callback, because an arm() inside it moves the state on to kHeader and a
    // later assignment would undo that.
    state_ = kComplete;
    messageComplete();
}

}  // namespace Kesp
