#pragma once

#include <cstdint>
#include <memory>

#include "relay/core/rpc/RpcStream.h"

namespace msgpack {
namespace myrpc {
class stream_tcp_socket;
}
}  // namespace msgpack

namespace Kesp {

class MsgPackRpcStreamReadHandler;

/// The session's TCP stream as a library stream, with a time-out on reads.
class MsgPackRpcStream : public RpcStream {
public:
    /// Sets TCP_NODELAY; a socket that is not open, or a failed option, is
    /// thrown as boost::system::system_error ("set_option"). 0 ms: no time-out.
    MsgPackRpcStream(std::shared_ptr<msgpack::myrpc::stream_tcp_socket> stream, uint32_t readTimeoutMs);
    ~MsgPackRpcStream() override;

    int64_t writeData(const void* data, int64_t length) override;
    void asyncReadData(void* buffer, int64_t size, IStreamReadHandler* handler) override;
    int32_t close() override;
    const std::shared_ptr<msgpack::myrpc::stream_tcp_socket>& stream() const { return stream_; }

private:
    std::shared_ptr<msgpack::myrpc::stream_tcp_socket> stream_;
    std::shared_ptr<MsgPackRpcStreamReadHandler> readHandler_;
};

}  // namespace Kesp
