// libFuzzer target for the RPC session's message reader: the bytes a storage
// device sends, in pieces whose size the first input byte picks, read by a
// session with four calls waiting and the dispatcher answering into memory.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include <boost/asio/error.hpp>
#include <boost/system/system_error.hpp>

#include "relay/core/rpc/session.h"

namespace {

class MemoryStream : public msgpack::myrpc::io_stream_object {
public:
    std::size_t write(const void*, std::size_t length) override {
        if (closed) throw boost::system::system_error(boost::asio::error::bad_descriptor, "write");
        return length;
    }
    void async_read_some(void* b, std::size_t c, std::shared_ptr<msgpack::myrpc::read_handler_type> h) override {
        buffer = static_cast<uint8_t*>(b);
        capacity = c;
        handler = std::move(h);
    }
    void close(boost::system::error_code& error) override {
        error.clear();
        closed = true;
    }
    bool closed = false;
    uint8_t* buffer = nullptr;
    std::size_t capacity = 0;
    std::shared_ptr<msgpack::myrpc::read_handler_type> handler;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const size_t piece = 1 + data[0] % 64;
    msgpack::myrpc::msgPackDefaultCallback records[4];
    auto stream = std::make_shared<MemoryStream>();
    auto session = std::make_shared<msgpack::myrpc::session>(
        stream, std::make_shared<msgpack::myrpc::dummy_dispatcher_type>(), nullptr);
    session->start();
    for (auto& r : records) (void)session->call("1:m", &r, std::string("x"), 1);
    (void)session->abortCall(3);
    size_t done = 1;
    while (done < size && stream->handler) {
        const size_t n = std::min({piece, size - done, stream->capacity});
        std::memcpy(stream->buffer, data + done, n);
        done += n;
        auto h = std::move(stream->handler);
        stream->handler.reset();
        h->handle_read(boost::system::error_code(), n);
    }
    for (auto& r : records) {
        if (!r.future->ready()) continue;
        try {
            const msgpack::myrpc::msgpack_object_holder holder = r.future->get();
            const msgpack::object& o = holder.get();
            std::vector<std::string> texts;
            if (o.type == msgpack::type::ARRAY) (void)o.convert_if_not_nil(texts);
        } catch (const std::exception&) {
        }
    }
    // A read failure at the end tells every call still waiting.
    if (stream->handler) {
        auto h = std::move(stream->handler);
        stream->handler.reset();
        h->handle_read(boost::asio::error::connection_reset, 0);
    }
    return 0;
}
