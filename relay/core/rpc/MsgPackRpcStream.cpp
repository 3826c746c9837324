#include "relay/core/rpc/MsgPackRpcStream.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/system/system_error.hpp>

#include <mutex>

#include "relay/core/rpc/LibraryTimer.h"
#include "relay/core/rpc/stream_tcp_socket.h"
#include "relay/core/tqPlatformAbstractionLayer/Fatal.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"

namespace Kesp {

namespace {
constexpr const char* kMsgPackRpcStreamTag = "MsgPackRpcStream";
}

/// One read at a time, with its time-out.
class MsgPackRpcStreamReadHandler : public msgpack::myrpc::read_handler_type,
                                    public std::enable_shared_from_this<MsgPackRpcStreamReadHandler> {
public:
    MsgPackRpcStreamReadHandler(std::shared_ptr<msgpack::myrpc::stream_tcp_socket> stream, uint32_t timeoutMs)
        : stream_(std::move(stream)), timer_(*stream_->io_service()), timeoutMs_(timeoutMs) {}

    void registerRead(IStreamReadHandler* handler, void* buffer) {
        std::lock_guard<std::mutex> l(lock_);
        KESP_ASSERT(waiting_ == nullptr);
        waiting_ = handler;
        buffer_ = buffer;
        if (timeoutMs_ == 0) return;
        armed_ = true;
        timer_.expires_after(std::chrono::milliseconds(timeoutMs_));
        Logger::Message(kMsgPackRpcStreamTag, "Activating timeout on stream: %u", timeoutMs_);
        timer_.async_wait(
            [self = shared_from_this()](const boost::system::error_code& error) { self->expired(error); });
    }

    void handle_read(const boost::system::error_code& error, std::size_t bytes) override {
        if (error == boost::asio::error::operation_aborted) return;  // the time-out cancelled it
        IStreamReadHandler* handler;
        void* buffer;
        {
            std::lock_guard<std::mutex> l(lock_);
            handler = waiting_;
            buffer = buffer_;
            waiting_ = nullptr;
            if (handler == nullptr) return;  // the time-out has told it already
            if (armed_) {
                armed_ = false;
                timer_.cancel();
            }
        }
        if (error) {
            handler->readData(nullptr, error.value() > 0 ? -static_cast<int64_t>(error.value()) : -1);
        } else {
            handler->readData(buffer, static_cast<int64_t>(bytes));
        }
    }

private:
    void expired(const boost::system::error_code& error) {
        IStreamReadHandler* handler;
        {
            std::lock_guard<std::mutex> l(lock_);
            if (error == boost::asio::error::operation_aborted || !armed_ || waiting_ == nullptr) return;
            armed_ = false;
            handler = waiting_;
            waiting_ = nullptr;
        }
        Logger::Message(kMsgPackRpcStreamTag, "Stream timed out!");
        stream_->cancel();
        handler->readData(nullptr, 0);
    }

    std::shared_ptr<msgpack::myrpc::stream_tcp_socket> stream_;
    LibraryTimer timer_;
    const uint32_t timeoutMs_;
    std::mutex lock_;
    IStreamReadHandler* waiting_ = nullptr;
    void* buffer_ = nullptr;
    bool armed_ = false;
};

MsgPackRpcStream::MsgPackRpcStream(std::shared_ptr<msgpack::myrpc::stream_tcp_socket> stream, uint32_t readTimeoutMs)
    : stream_(std::move(stream)), readHandler_(std::make_shared<MsgPackRpcStreamReadHandler>(stream_, readTimeoutMs)) {
    boost::system::error_code error;
    if (!stream_->socket().is_open()) {
        error = boost::asio::error::bad_descriptor;
    } else {
        stream_->socket().set_option(boost::asio::ip::tcp::no_delay(true), error);
    }
    if (error) throw boost::system::system_error(error, "set_option");
}

MsgPackRpcStream::~MsgPackRpcStream() {
    Logger::Message(kMsgPackRpcStreamTag, "Destroying stream !");
}

int64_t MsgPackRpcStream::writeData(const void* data, int64_t length) {
    try {
        return static_cast<int64_t>(stream_->write(data, static_cast<std::size_t>(length)));
    } catch (const std::exception&) {
        return -1;
    }
}

void MsgPackRpcStream::asyncReadData(void* buffer, int64_t size, IStreamReadHandler* handler) {
    readHandler_->registerRead(handler, buffer);
    stream_->async_read_some(buffer, static_cast<std::size_t>(size), readHandler_);
}

int32_t MsgPackRpcStream::close() {
    boost::system::error_code ignored;
    stream_->close(ignored);
    return 0;
}

}  // namespace Kesp
