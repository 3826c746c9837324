#include "relay/core/rpc/RpcMessageReader.h"

namespace msgpack {
namespace myrpc {

namespace {
// Raw bytes stay in the read buffer, which their zone then keeps alive.
bool referenceRaw(msgpack::type::object_type type, std::size_t, void*) {
    return type == msgpack::type::STR || type == msgpack::type::BIN || type == msgpack::type::EXT;
}
}  // namespace

RpcMessageReader::RpcMessageReader()
    : unpacker_(&referenceRaw, nullptr, kInitialBufferBytes,
                unpack_limit(kMaxContainerElements, kMaxContainerElements, kMaxBufferedBytes, kMaxBufferedBytes,
                             kMaxBufferedBytes, kMaxDepth)) {}

bool RpcMessageReader::reserve() {
    if (failed_) return false;
    if (unpacker_.buffer_capacity() >= kReadChunkBytes) return true;
    if (pending_ >= kMaxBufferedBytes) {
        failed_ = true;
        error_ = "message larger than the reader keeps";
        return false;
    }
    try {
        unpacker_.reserve_buffer(kReadChunkBytes);
    } catch (const std::bad_alloc&) {
        failed_ = true;
        error_ = "out of memory";
        return false;
    }
    return true;
}

RpcMessageReader::Status RpcMessageReader::next(msgpack::object& message, std::shared_ptr<msgpack::zone>& zone) {
    if (failed_) return Status::ProtocolError;
    msgpack::object_handle handle;
    try {
        if (!unpacker_.next(handle)) {
            if (pending_ > kMaxBufferedBytes) {
                failed_ = true;
                error_ = "message larger than the reader keeps";
                return Status::ProtocolError;
            }
            return Status::NeedMore;
        }
    } catch (const std::exception& e) {
        // Not msgpack, or past a limit: the decoder cannot find the next message.
        failed_ = true;
        error_ = e.what();
        return Status::ProtocolError;
    }
    // What follows the message is the start of the next one.
    pending_ = unpacker_.nonparsed_size();
    message = handle.get();
    zone = std::shared_ptr<msgpack::zone>(handle.zone().release());
    return Status::Message;
}

}  // namespace myrpc
}  // namespace msgpack
