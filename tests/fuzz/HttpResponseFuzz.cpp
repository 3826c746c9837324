// libFuzzer target for HTTP responses as the transport reads them: a loopback
// server answers each request with the input's bytes and closes, and a read
// stream takes the head and the body (chunked, sized or to the end).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "platform/net/HTTPMessage.h"
#include "platform/net/HTTPReadStream.h"

namespace {

// One detached thread serves one connection at a time. The fuzz thread shares only reply_ with it
// while it runs, and mutex_ guards that string.
class LoopbackServer {
public:
    LoopbackServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // Port 0 in the zeroed address lets the kernel pick a free port; getsockname then
        // overwrites address with the port actually bound.
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::listen(listener_, 8) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            std::abort();
        port_ = ntohs(address.sin_port);
        // Started last, because serve() reads listener_ without a lock.
        std::thread([this] { serve(); }).detach();
    }

    std::uint16_t port() const { return port_; }
    // Call before opening the stream: serve() copies reply_ once the request head has arrived, so
    // a later change misses that connection.
    void setReply(std::string reply) {
        std::lock_guard lock(mutex_);
        reply_ = std::move(reply);
    }

private:
    void serve() {
        for (;;) {
            int c = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (c < 0) continue;
            // Each recv waits at most two seconds, so a silent client cannot block the only
            // serving thread for good.
            timeval limit{2, 0};
            ::setsockopt(c, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
            // The request head, then the reply, then the end of the connection.
            std::string head;
            char buffer[2048];
            // The blank line may be split across two reads, so the whole head is searched, not
            // just the latest piece.
            while (head.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = ::recv(c, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                head.append(buffer, static_cast<std::size_t>(n));
            }
            std::string reply;
            {
                std::lock_guard lock(mutex_);
                reply = reply_;
            }
            // send may take only part of the reply. MSG_NOSIGNAL makes a client that has already
            // closed an error here instead of a SIGPIPE that ends the process.
            for (std::size_t sent = 0; sent < reply.size();) {
                ssize_t n = ::send(c, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<std::size_t>(n);
            }
            ::shutdown(c, SHUT_WR);
            // Read until the client closes or the timeout passes; closing with unread bytes can
            // reset the connection and lose reply data still in flight.
            while (::recv(c, buffer, sizeof buffer, 0) > 0) {
            }
            ::close(c);
        }
    }

    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::mutex mutex_;
    std::string reply_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Never deleted, since the detached thread uses its members until the process exits.
    static LoopbackServer* server = new LoopbackServer;
    server->setReply(std::string(reinterpret_cast<const char*>(data), size));
    auto request = pf::HTTPMessage::createRequest("GET", "http://127.0.0.1:" + std::to_string(server->port()) + "/fuzz",
                                                  pf::kHTTPVersion1_1);
    auto stream = pf::HTTPReadStream::createForHTTPRequest(request);
    if (!stream) std::abort();
    stream->setShouldAttemptPersistentConnection(false);
    if (stream->open()) {
        std::uint8_t buffer[1024];
        long total = 0;
        for (;;) {
            long n = stream->read(buffer, sizeof buffer);
            if (n <= 0) break;
            total += n;
            // For a 40-byte input, a total of 40 passes and 41 aborts.
            if (static_cast<std::size_t>(total) > size) std::abort();  // more body than the server sent
        }
        if (auto head = stream->responseHeader()) {
            (void)head->responseStatusCode();
            (void)head->allHeaderFields();
            (void)head->description();
        }
        (void)stream->copyError();
    }
    stream->close();
    return 0;
}
