// The exchange's state machine on the I/O thread, once connected (Connect,
// Tunnels): write the request and its body, read the head and the body into
// the chunks the reader takes, and end or fail.

#include "platform/net/detail/HTTPExchange.h"

// First: it includes Beast's parser in its own way.
#include "platform/net/detail/ExchangeIO.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/http/read.hpp>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/foundation/Clock.h"
#include "platform/net/NetworkErrors.h"
#include "platform/net/SocketStream.h"
#include "platform/net/detail/Transport.h"
#include "platform/net/detail/TransportErrors.h"

namespace pf::detail {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using boost::system::error_code;

namespace {

// Body bytes are handed on once this many wait, or after a short delay: one
// wake-up of the reader per small socket read would cost more than the read.
constexpr std::size_t kNotifyBatch = 64 * 1024;
constexpr std::chrono::microseconds kNotifyDelay{500};

// Bytes the I/O side forwards between two events to the reader: each is a
// wake-up of its thread.
constexpr std::size_t kForwardNotify = 1024 * 1024;

// Request body bytes per read of its stream. Each read is one report of
// bytes sent and so a wake-up of the threads that pass it on.
constexpr std::size_t kBodyChunk = 1024 * 1024;

// Everything a write has left, in one call: Asio's default hands the socket
// 64 KiB a call, with a turn of the reactor after each.
std::size_t writeWhole(const boost::system::error_code& ec, std::size_t) {
    return ec ? 0 : std::numeric_limits<std::size_t>::max();
}

// Room for a response head and a small body behind it.
constexpr std::size_t kHeadRead = 16 * 1024;

}  // namespace

HTTPExchange::HTTPExchange(std::shared_ptr<const HTTPMessage> request, InputStreamPtr body)
    : request_(std::move(request)), body_(std::move(body)), io_(std::make_unique<ExchangeIO>()) {}

HTTPExchange::~HTTPExchange() {
    if (pipeRead_ >= 0) ::close(pipeRead_);
    if (pipeWrite_ >= 0) ::close(pipeWrite_);
}

void HTTPExchange::ioHeadOnlyResponse(std::shared_ptr<const HTTPMessage> response) {
    auto& io = *io_;
    io.finished = true;
    if (io.connection) io.connection->close();
    io.connection.reset();
    std::unique_lock lock(mutex_);
    if (status_ == StreamStatus::Closed) return;
    response_ = std::move(response);
    headerPending_ = true;
    endOfBody_ = true;
    readable_.notify_all();
    notifyAndUnlock(lock);
}

void HTTPExchange::ioWriteRequest() {
    auto& io = *io_;
    // A cancel can come between a connect or handshake ending and its handler running: nothing is left to write to.
    if (io.finished || !io.connection) return;
    const auto& m = *request_;
    io.isHead = m.requestMethod() == "HEAD";
    std::string& head = io.head;
    bool plainProxy;
    {
        std::lock_guard lock(mutex_);
        plainProxy = !proxyHost_.empty() && !proxySOCKS_ && io.target->scheme == "http";
    }
    const std::string requestTarget =
        plainProxy ? "http://" + io.target->hostField + io.target->target : io.target->target;
    head = m.requestMethod() + " " + requestTarget + " " + m.version() + "\r\n";
    bool hasHost = false, hasLength = false, hasConnection = false;
    for (const auto& [name, value] : m.headerFields()) {
        hasHost |= equalsIgnoringCase(name, "Host");
        hasLength |= equalsIgnoringCase(name, "Content-Length");
        hasConnection |= equalsIgnoringCase(name, "Connection");
    }
    if (!hasHost) head += "Host: " + io.target->hostField + "\r\n";
    for (const auto& [name, value] : m.headerFields()) {
        // Proxy credentials are for the proxy that reads this request, and no one else.
        if (!plainProxy && equalsIgnoringCase(name, "Proxy-Authorization")) continue;
        head += name + ": " + value + "\r\n";
    }
    bool persistent;
    {
        std::lock_guard lock(mutex_);
        persistent = persistent_;
    }
    if (!persistent && !hasConnection && m.version() == kHTTPVersion1_1) head += "Connection: close\r\n";
    io.chunked = body_ && !hasLength;
    if (io.chunked) head += "Transfer-Encoding: chunked\r\n";
    head += "\r\n";
    if (body_) body_->open();
    io.bodyDone = !body_;
    ioWriteBodyChunk(true);
}

void HTTPExchange::ioWriteBodyChunk(bool withHead) {
    auto& io = *io_;
    if (io.finished || !io.connection) return;
    auto self = shared_from_this();
    std::size_t bodyBytes = 0;
    std::string frame;
    if (!io.bodyDone) {
        // A paced body (a throttled upload) tells when it has bytes again:
        // until then nothing more is read or sent, and nothing spins.
        std::weak_ptr<HTTPExchange> weak = weak_from_this();
        io.bodyWaiting = body_->notifyWhenReadable([weak] {
            if (auto self = weak.lock()) Transport::shared().post([self] { self->ioBodyReadable(); });
        });
        if (io.bodyWaiting && !withHead) return;
    }
    if (!io.bodyDone && !io.bodyWaiting) {
        io.bodyBuffer.resize(kBodyChunk);
        long n = body_->read(io.bodyBuffer.data(), io.bodyBuffer.size());
        if (n < 0) {
            auto e = body_->streamError();
            return ioFail(e ? e : cfNetworkError(kCFNetworkErrorUnknown, "The request body could not be read."));
        }
        bodyBytes = static_cast<std::size_t>(n);
        io.bodyBuffer.resize(bodyBytes);
        if (n == 0) io.bodyDone = true;
    }
    std::vector<asio::const_buffer> buffers;
    if (withHead) buffers.push_back(asio::buffer(io.head));
    std::string trailer;
    if (io.chunked && (bodyBytes > 0 || io.bodyDone)) {
        char size[32];
        std::snprintf(size, sizeof size, "%zx\r\n", bodyBytes);
        frame = size;
        if (bodyBytes > 0) trailer = "\r\n";
        if (io.bodyDone) trailer += bodyBytes > 0 ? "0\r\n\r\n" : "\r\n";
    }
    auto frameHolder = std::make_shared<std::pair<std::string, std::string>>(std::move(frame), std::move(trailer));
    if (!frameHolder->first.empty()) buffers.push_back(asio::buffer(frameHolder->first));
    if (bodyBytes > 0) buffers.push_back(asio::buffer(io.bodyBuffer));
    if (!frameHolder->second.empty()) buffers.push_back(asio::buffer(frameHolder->second));
    if (buffers.empty()) return ioReadHeader();
    auto connection = io.connection;
    // A request head alone on a plain socket nearly always fits the send
    // buffer: sent here without waiting, the reply is awaited at once and the
    // I/O thread is not woken only to hear that the write ended.
    if (withHead && io.bodyDone && buffers.size() == 1 && !connection->secure()) {
        auto& socket = connection->socket();
        error_code ec;
        std::size_t sent = 0;
        if (!socket.non_blocking()) socket.non_blocking(true, ec);
        if (!ec) sent = socket.write_some(buffers.front(), ec);
        if (ec == asio::error::would_block || ec == asio::error::try_again) ec = {};
        if (ec) return ioFail(mapError(ec));
        if (sent == io.head.size()) {
            {
                std::lock_guard lock(mutex_);
                if (status_ == StreamStatus::Closed) return;
            }
            return ioReadHeader();
        }
        // The rest goes as any write does.
        buffers.front() = asio::buffer(io.head) + sent;
    }
    io.writing = true;
    connection->withStream([&](auto& stream) {
        asio::async_write(stream, buffers, writeWhole,
                          [self, connection, bodyBytes, frameHolder](const error_code& ec, std::size_t) {
                              self->io_->writing = false;
                              if (ec) return self->ioFail(mapError(ec));
                              {
                                  std::unique_lock lock(self->mutex_);
                                  self->bytesWritten_ += bodyBytes;
                                  if (self->status_ == StreamStatus::Closed) return;
                                  if (bodyBytes > 0) {
                                      self->lastBodyWrite_ = Clock::current().now();
                                      self->bodySentPending_ = true;
                                  }
                                  self->notifyAndUnlock(lock);
                              }
                              if (self->io_->bodyDone) return self->ioReadHeader();
                              // The head went alone: the body goes on once it is readable.
                              if (self->io_->bodyWaiting) return;
                              self->ioWriteBodyChunk(false);
                          });
    });
}

void HTTPExchange::ioBodyReadable() {
    auto& io = *io_;
    if (!io.bodyWaiting || io.finished) return;
    io.bodyWaiting = false;
    {
        std::lock_guard lock(mutex_);
        if (status_ == StreamStatus::Closed || status_ == StreamStatus::Error) return;
    }
    // A write under way (the head) goes on with the body itself.
    if (io.writing) return;
    ioWriteBodyChunk(false);
}

void HTTPExchange::ioReadHeader() {
    auto& io = *io_;
    auto self = shared_from_this();
    io.parser = std::make_unique<http::response_parser<http::buffer_body>>();
    io.parser->body_limit(std::numeric_limits<std::uint64_t>::max());
    io.parser->header_limit(kHeaderLimit);
    if (io.isHead) io.parser->skip(true);
    auto connection = io.connection;
    // Beast reads no more than the buffer holds: with room for a small body
    // too, a head and the body behind it (a thumbnail) come in one read.
    if (connection->buffer.capacity() < kHeadRead) connection->buffer.reserve(kHeadRead);
    connection->withStream([&](auto& stream) {
        // The handlers hold the connection: its buffer outlives a close meanwhile.
        http::async_read_header(
            stream, connection->buffer, *io.parser, [self, connection](const error_code& ec, std::size_t) {
                if (ec) return self->ioFail(mapError(ec));
                auto& msg = self->io_->parser->get();
                int status = msg.result_int();
                if (status >= 100 && status < 200 && status != 101) return self->ioReadHeader();
                std::vector<std::pair<std::string, std::string>> fields;
                for (const auto& f : msg) {
                    std::string name(f.name_string());
                    std::string value(f.value());
                    auto same = std::find_if(fields.begin(), fields.end(),
                                             [&](const auto& e) { return equalsIgnoringCase(e.first, name); });
                    if (same != fields.end()) {
                        same->second += ", " + value;
                    } else {
                        fields.emplace_back(std::move(name), std::move(value));
                    }
                }
                std::string version = msg.version() == 10 ? kHTTPVersion1_0 : kHTTPVersion1_1;
                std::string line = version + " " + std::to_string(status);
                if (!msg.reason().empty()) line += " " + std::string(msg.reason());
                auto response = HTTPMessage::createResponse(status, line, version, std::move(fields));
                auto& parser = *self->io_->parser;
                // A body that came with the head is told with it, in one event.
                bool bodyHere = parser.content_length() && !parser.chunked() &&
                                connection->buffer.size() >= *parser.content_length();
                {
                    std::unique_lock lock(self->mutex_);
                    self->response_ = response;
                    self->headerPending_ = true;
                    if (!bodyHere) self->notifyAndUnlock(lock);
                }
                if (!parser.is_done() && parser.content_length() && !parser.chunked()) {
                    self->ioStartDirectBody(*parser.content_length());
                } else {
                    self->ioReadBody();
                }
            });
    });
}

void HTTPExchange::ioReadBody() {
    auto& io = *io_;
    if (io.parser->is_done()) return ioFinish();
    auto& body = io.parser->get().body();
    {
        std::lock_guard lock(mutex_);
        if (status_ == StreamStatus::Closed) return;
        if (buffered_ >= kHighWater) {
            paused_ = true;
            return;
        }
        // The parser writes the body straight into the chunk the reader takes it from.
        if (inbound_.empty() || inbound_.back().capacity - inbound_.back().size < kMinimumRoom) {
            Chunk c;
            c.capacity = kReadChunk;
            c.data = std::make_unique_for_overwrite<std::uint8_t[]>(kReadChunk);
            inbound_.push_back(std::move(c));
        }
        auto& tail = inbound_.back();
        body.data = tail.data.get() + tail.size;
        body.size = tail.capacity - tail.size;
        filling_ = true;
    }
    body.more = true;
    const std::size_t room = body.size;
    // Beast reads no more than the buffer holds: room for a whole chunk.
    if (io.connection->buffer.capacity() < kReadChunk) io.connection->buffer.reserve(kReadChunk);
    auto self = shared_from_this();
    auto connection = io.connection;
    connection->withStream([&](auto& stream) {
        http::async_read_some(stream, connection->buffer, *io.parser,
                              [self, connection, room](error_code ec, std::size_t) {
                                  if (ec == http::error::need_buffer) ec = {};
                                  auto& io = *self->io_;
                                  std::size_t got = room - io.parser->get().body().size;
                                  {
                                      std::unique_lock lock(self->mutex_);
                                      self->filling_ = false;
                                      if (self->status_ != StreamStatus::Closed && !self->inbound_.empty()) {
                                          self->inbound_.back().size += got;
                                          self->buffered_ += got;
                                      }
                                      if (got > 0) {
                                          self->readable_.notify_all();
                                          if (self->buffered_ >= kNotifyBatch || io.parser->is_done() || ec) {
                                              self->notifyAndUnlock(lock);
                                          } else {
                                              lock.unlock();
                                              self->ioNotifySoon();
                                          }
                                      }
                                  }
                                  if (ec) {
                                      // A body that runs to the end of the connection ends with it.
                                      if (io.parser->is_done()) return self->ioFinish();
                                      return self->ioFail(mapError(ec));
                                  }
                                  self->ioReadBody();
                              });
    });
}

void HTTPExchange::ioNotifySoon() {
    auto& io = *io_;
    if (io.notifyArmed) return;
    io.notifyArmed = true;
    if (!io.notifyTimer) io.notifyTimer = std::make_unique<asio::steady_timer>(Transport::shared().io());
    io.notifyTimer->expires_after(kNotifyDelay);
    auto self = shared_from_this();
    io.notifyTimer->async_wait([self](const error_code&) {
        self->io_->notifyArmed = false;
        std::unique_lock lock(self->mutex_);
        self->notifyAndUnlock(lock);
    });
}

// A body of known length is read straight from the connection into the
// chunks the reader takes it from, without the parser's copy.
void HTTPExchange::ioStartDirectBody(std::uint64_t length) {
    auto& io = *io_;
    // Closed by the reader as it heard the head (the notice above runs its handler): no body is read.
    if (!io.connection) return;
    io.direct = true;
    io.remaining = length;
    auto& leftover = io.connection->buffer;
    std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(leftover.size(), length));
    if (n > 0) {
        std::unique_lock lock(mutex_);
        Chunk c;
        // No bigger than the body: a small one (a thumbnail) costs a small
        // buffer, not a whole read chunk.
        c.capacity = std::max(n, static_cast<std::size_t>(std::min<std::uint64_t>(length, kReadChunk)));
        c.data = std::make_unique_for_overwrite<std::uint8_t[]>(c.capacity);
        std::memcpy(c.data.get(), leftover.data().data(), n);
        c.size = n;
        inbound_.push_back(std::move(c));
        buffered_ += n;
        readable_.notify_all();
        // A body that came whole is told once, with its end.
        if (n < length) notifyAndUnlock(lock);
    }
    leftover.consume(n);
    io.remaining -= n;
    if (io.remaining == 0) return ioFinish();
    // The rest of a plain body through a pipe, when the reader wants one.
    std::size_t wanted;
    {
        std::lock_guard lock(mutex_);
        wanted = pipeWanted_;
    }
    error_code ec;
    auto& socket = io.connection->socket();
    if (wanted > 0 && !io.connection->secure() && !socket.non_blocking()) socket.non_blocking(true, ec);
    if (wanted > 0 && !io.connection->secure() && !ec) {
        int ends[2];
        if (::pipe2(ends, O_NONBLOCK | O_CLOEXEC) == 0) {
            // The system may give less than asked for (or more: whole pages).
            ::fcntl(ends[1], F_SETPIPE_SZ, static_cast<int>(std::min<std::size_t>(wanted, 1u << 30)));
            const int capacity = ::fcntl(ends[1], F_GETPIPE_SZ);
            std::lock_guard lock(mutex_);
            pipeRead_ = ends[0];
            pipeWrite_ = ends[1];
            pipeCapacity_ = capacity > 0 ? std::min<std::size_t>(wanted, static_cast<std::size_t>(capacity)) : 4096;
        }
    }
    ioReadDirect();
}

void HTTPExchange::ioSpliceDirect() {
    auto& io = *io_;
    if (!io.connection) return;
    const int socket = io.connection->socket().native_handle();
    for (;;) {
        std::size_t room;
        bool forwarding = false;
        {
            std::lock_guard lock(mutex_);
            if (status_ == StreamStatus::Closed) return;
            if (piped_ >= pipeCapacity_) {
                paused_ = true;
                return;
            }
            room = static_cast<std::size_t>(std::min<std::uint64_t>(pipeCapacity_ - piped_, io.remaining));
        }
        const ssize_t got = ::splice(socket, nullptr, pipeWrite_, nullptr, room, SPLICE_F_MOVE | SPLICE_F_NONBLOCK);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            return ioFail(mapError(error_code(errno, boost::system::system_category())));
        if (got == 0) return ioFail(mapError(asio::error::eof));  // the body is not all there
        if (got < 0) {
            int waiting = 0;
            std::unique_lock lock(mutex_);
            if (status_ == StreamStatus::Closed) return;
            if (piped_ > 0 && ::ioctl(socket, FIONREAD, &waiting) == 0 && waiting > 0) {
                // The pipe has no slot left for what the socket holds: on when the reader takes some.
                paused_ = true;
                return;
            }
            // The device's side ran dry: the reader hears of what went on meanwhile.
            if (forwardedSinceTold_ > 0) {
                forwardedSinceTold_ = 0;
                notifyAndUnlock(lock);
            } else {
                lock.unlock();
            }
            auto self = shared_from_this();
            auto connection = io.connection;
            io.connection->socket().async_wait(tcp::socket::wait_read, [self, connection](const error_code& ec) {
                if (!self->io_->connection) return;
                if (ec) return self->ioFail(mapError(ec));
                self->ioSpliceDirect();
            });
            return;
        }
        io.remaining -= static_cast<std::uint64_t>(got);
        {
            std::unique_lock lock(mutex_);
            if (status_ != StreamStatus::Closed) {
                piped_ += static_cast<std::size_t>(got);
                buffered_ += static_cast<std::size_t>(got);
            }
            readable_.notify_all();
            // As it is now: the reader may have stopped the forwarding meanwhile.
            forwarding = forward_ != nullptr;
            if (forwarding) {
                lock.unlock();
            } else if (buffered_ >= kNotifyBatch || io.remaining == 0) {
                notifyAndUnlock(lock);
            } else {
                lock.unlock();
                ioNotifySoon();
            }
        }
        // Straight on to the player's socket, on this thread.
        if (forwarding) ioForwardSome();
        if (io.remaining == 0) return ioFinish();
    }
}

void HTTPExchange::ioForwardSome() {
    bool tell = false;
    {
        std::lock_guard forwarding(forwardMutex_);
        for (;;) {
            std::shared_ptr<SocketOutputStream> output;
            std::size_t waiting;
            {
                std::lock_guard lock(mutex_);
                if (status_ == StreamStatus::Closed || !inbound_.empty()) break;
                if (!forward_) {
                    // Stopped: the reader takes the pipe's bytes, and is told of them.
                    tell = buffered_ > 0;
                    break;
                }
                output = forward_;
                waiting = piped_;
            }
            if (waiting == 0) break;
            const long n = output->writeFromPipe(pipeRead_, waiting);
            std::lock_guard lock(mutex_);
            if (n < 0) {
                // The output failed: its error event closes it; nothing more goes there.
                forward_.reset();
                break;
            }
            piped_ -= static_cast<std::size_t>(n);
            buffered_ -= static_cast<std::size_t>(n);
            forwarded_ += static_cast<std::size_t>(n);
            forwardedSinceTold_ += static_cast<std::size_t>(n);
            if (forwardedSinceTold_ >= kForwardNotify ||
                (piped_ == 0 && (endOfBody_ || status_ == StreamStatus::Error)))
                tell = true;
            if (static_cast<std::size_t>(n) < waiting) {
                // The player's socket is full: on when it takes more.
                std::weak_ptr<HTTPExchange> weak = weak_from_this();
                output->whenSpaceOnIOThread([weak] {
                    if (auto self = weak.lock()) self->ioForwardAgain();
                });
                if (forwardedSinceTold_ > 0) tell = true;
                break;
            }
        }
    }
    if (tell) {
        std::unique_lock lock(mutex_);
        forwardedSinceTold_ = 0;
        notifyAndUnlock(lock);
    }
}

void HTTPExchange::ioForwardAgain() {
    std::size_t before;
    {
        std::lock_guard lock(mutex_);
        before = piped_;
    }
    ioForwardSome();
    bool resume = false;
    {
        std::unique_lock lock(mutex_);
        if (paused_ && status_ != StreamStatus::Closed && piped_ < before) {
            paused_ = false;
            resume = true;
        } else if (forwardedSinceTold_ > 0) {
            // Not from the splice loop, which tells when the device's side runs dry: this move
            // may be the last for a while.
            forwardedSinceTold_ = 0;
            notifyAndUnlock(lock);
        }
    }
    if (resume) ioSpliceDirect();
}

void HTTPExchange::ioReadDirect() {
    auto& io = *io_;
    if (pipeWrite_ >= 0) return ioSpliceDirect();
    std::uint8_t* into;
    std::size_t room;
    {
        std::lock_guard lock(mutex_);
        if (status_ == StreamStatus::Closed) return;
        if (buffered_ >= kHighWater) {
            paused_ = true;
            return;
        }
        // Chunks no bigger than what is left of the body.
        const auto rest = static_cast<std::size_t>(std::min<std::uint64_t>(io.remaining, kReadChunk));
        if (inbound_.empty() || inbound_.back().capacity - inbound_.back().size < std::min(kMinimumRoom, rest)) {
            Chunk c;
            c.capacity = rest;
            c.data = std::make_unique_for_overwrite<std::uint8_t[]>(rest);
            inbound_.push_back(std::move(c));
        }
        auto& tail = inbound_.back();
        into = tail.data.get() + tail.size;
        room = static_cast<std::size_t>(std::min<std::uint64_t>(tail.capacity - tail.size, io.remaining));
        filling_ = true;
    }
    auto self = shared_from_this();
    auto connection = io.connection;
    connection->withStream([&](auto& stream) {
        stream.async_read_some(asio::buffer(into, room), [self, connection](error_code ec, std::size_t got) {
            auto& io = *self->io_;
            io.remaining -= got;
            {
                std::unique_lock lock(self->mutex_);
                self->filling_ = false;
                if (self->status_ != StreamStatus::Closed && !self->inbound_.empty()) {
                    self->inbound_.back().size += got;
                    self->buffered_ += got;
                }
                if (got > 0) {
                    self->readable_.notify_all();
                    if (self->buffered_ >= kNotifyBatch || io.remaining == 0) {
                        self->notifyAndUnlock(lock);
                    } else {
                        lock.unlock();
                        self->ioNotifySoon();
                    }
                }
            }
            if (io.remaining == 0) return self->ioFinish();
            if (ec) return self->ioFail(mapError(ec));
            self->ioReadDirect();
        });
    });
}

void HTTPExchange::ioFinish() {
    auto& io = *io_;
    if (io.finished) return;
    io.finished = true;
    bool keep = io.parser->keep_alive() && io.connection->buffer.size() == 0;
    {
        std::lock_guard lock(mutex_);
        keep = keep && persistent_ && status_ != StreamStatus::Closed;
    }
    auto connection = std::move(io.connection);
    io.parser.reset();
    // Free before the end is told: the next request may start at once.
    if (keep) {
        connection->lastUser = weak_from_this();
        Transport::shared().putFree(std::move(connection));
    } else {
        connection->close();
    }
    std::unique_lock lock(mutex_);
    if (keep && status_ == StreamStatus::Closed) {
        // Closed meanwhile: the connection goes with the stream.
        lock.unlock();
        Transport::shared().closeFreeOf(this);
        return;
    }
    endOfBody_ = true;
    readable_.notify_all();
    notifyAndUnlock(lock);
}

void HTTPExchange::ioFail(ErrorPtr error) {
    auto& io = *io_;
    io.finished = true;
    if (io.connection) io.connection->close();
    io.connection.reset();
    io.resolver.reset();
    std::unique_lock lock(mutex_);
    if (status_ == StreamStatus::Closed) return;
    failLocked(std::move(error));
    notifyAndUnlock(lock);
}

void HTTPExchange::ioAbort() {
    auto& io = *io_;
    if (io.resolver) io.resolver->cancel();
    if (io.connection && !io.finished) {
        io.connection->close();
        io.connection.reset();
    }
    io.finished = true;
}

void HTTPExchange::ioResume() {
    io_->direct ? ioReadDirect() : ioReadBody();
}

}  // namespace pf::detail
