#pragma once

// A page's side of the screen server, written out by hand on plain sockets
// so that tests can also send what no browser would: HTTP requests with any
// Host and Origin, and WebSocket frames that are garbage, too long or cut off.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace screentest {

/// Every wait is bounded only to turn a hang into a failure.
inline constexpr int kWaitMs = 60000;

inline int connectTo(const std::string& address, int port, int receiveBuffer = 0) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    if (receiveBuffer > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::inet_pton(AF_INET, address.c_str(), &to.sin_addr) != 1 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

inline bool sendAll(int fd, const std::string& bytes) {
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

/// Up to `max` bytes, waiting at most `ms`; empty at the end of the stream or on time-out.
inline std::string receiveSome(int fd, std::size_t max = 65536, int ms = kWaitMs) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0) return {};
    std::string buffer(max, '\0');
    const ssize_t n = ::recv(fd, buffer.data(), max, 0);
    if (n <= 0) return {};
    buffer.resize(static_cast<std::size_t>(n));
    return buffer;
}

/// Whether the peer ended the connection (rather than sending or staying quiet).
inline bool peerClosed(int fd, int ms = kWaitMs) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0) return false;
    char c;
    for (;;) {
        const ssize_t n = ::recv(fd, &c, 1, 0);
        if (n <= 0) return true;
        // Bytes still on their way (a close frame) come first.
        if (::poll(&p, 1, ms) <= 0) return false;
    }
}

struct HttpReply {
    int status = 0;
    std::string head;
    std::string body;
    std::string header(const std::string& name) const {
        const std::string key = "\r\n" + name + ": ";
        const auto at = head.find(key);
        if (at == std::string::npos) return {};
        const auto end = head.find("\r\n", at + key.size());
        return head.substr(at + key.size(), end - at - key.size());
    }
};

inline std::optional<HttpReply> parseHead(const std::string& bytes, std::size_t* used) {
    const auto end = bytes.find("\r\n\r\n");
    if (end == std::string::npos || bytes.compare(0, 9, "HTTP/1.1 ") != 0) return std::nullopt;
    HttpReply reply;
    reply.status = std::atoi(bytes.c_str() + 9);
    reply.head = bytes.substr(0, end + 2);
    *used = end + 4;
    return reply;
}

/// One GET on a connection of its own, with the Host (and Origin) given.
inline std::optional<HttpReply> get(int port, const std::string& path, const std::string& host,
                                    const std::string& extraHeaders = {}) {
    const int fd = connectTo("127.0.0.1", port);
    if (fd < 0) return std::nullopt;
    sendAll(fd, "GET " + path + " HTTP/1.1\r\nHost: " + host + "\r\n" + extraHeaders + "Connection: close\r\n\r\n");
    std::string bytes;
    for (std::string more; !(more = receiveSome(fd)).empty();) bytes += more;
    ::close(fd);
    std::size_t used = 0;
    auto reply = parseHead(bytes, &used);
    if (reply) reply->body = bytes.substr(used);
    return reply;
}

inline std::string localHost(int port) {
    return "127.0.0.1:" + std::to_string(port);
}

/// A WebSocket client, unmasked frames in, masked frames out.
class WebSocketClient {
public:
    ~WebSocketClient() { close(); }

    /// The upgrade's status (101 when it was accepted); the connection stays open only then.
    int open(int port, const std::string& host, const std::optional<std::string>& origin, int receiveBuffer = 0,
             const std::string& path = "/events") {
        fd_ = connectTo("127.0.0.1", port, receiveBuffer);
        if (fd_ < 0) return -1;
        std::string request = "GET " + path + " HTTP/1.1\r\nHost: " + host +
                              "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                              "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n";
        if (origin) request += "Origin: " + *origin + "\r\n";
        sendAll(fd_, request + "\r\n");
        std::size_t used = 0;
        std::optional<HttpReply> reply;
        while (!(reply = parseHead(pending_, &used))) {
            const std::string more = receiveSome(fd_);
            if (more.empty()) return 0;
            pending_ += more;
        }
        pending_.erase(0, used);
        if (reply->status != 101) close();
        return reply->status;
    }
    int fd() const { return fd_; }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

    /// A frame as it goes on the wire: FIN, the opcode, the mask and the payload.
    static std::string frame(int opcode, const std::string& payload, bool fin = true) {
        std::string out;
        out += static_cast<char>((fin ? 0x80 : 0) | opcode);
        const std::size_t n = payload.size();
        if (n < 126) {
            out += static_cast<char>(0x80 | n);
        } else if (n < 65536) {
            out += static_cast<char>(0x80 | 126);
            out += static_cast<char>(n >> 8);
            out += static_cast<char>(n & 0xFF);
        } else {
            out += static_cast<char>(0x80 | 127);
            for (int shift = 56; shift >= 0; shift -= 8) out += static_cast<char>((n >> shift) & 0xFF);
        }
        const unsigned char mask[4] = {0x12, 0x34, 0x56, 0x78};
        out.append(reinterpret_cast<const char*>(mask), 4);
        for (std::size_t i = 0; i < n; ++i) out += static_cast<char>(payload[i] ^ mask[i % 4]);
        return out;
    }
    bool sendText(const std::string& text) { return sendAll(fd_, frame(1, text)); }
    bool sendRaw(const std::string& bytes) { return sendAll(fd_, bytes); }

    struct Message {
        int opcode = 0;
        std::string payload;
    };
    /// The next whole message (continuations joined, pings answered); none at the end or on time-out.
    std::optional<Message> read(int ms = kWaitMs) {
        Message message;
        for (;;) {
            std::string head;
            if (!take(2, &head, ms)) return std::nullopt;
            const int opcode = head[0] & 0x0F;
            const bool fin = (head[0] & 0x80) != 0;
            std::uint64_t length = static_cast<unsigned char>(head[1]) & 0x7F;
            std::string extended;
            if (length == 126) {
                if (!take(2, &extended, ms)) return std::nullopt;
                length = (std::uint64_t{static_cast<unsigned char>(extended[0])} << 8) |
                         static_cast<unsigned char>(extended[1]);
            } else if (length == 127) {
                if (!take(8, &extended, ms)) return std::nullopt;
                length = 0;
                for (char c : extended) length = (length << 8) | static_cast<unsigned char>(c);
            }
            std::string payload;
            if (!take(static_cast<std::size_t>(length), &payload, ms)) return std::nullopt;
            if (opcode == 9) {
                sendAll(fd_, frame(10, payload));
                continue;
            }
            if (opcode == 8) return Message{8, payload};
            if (opcode != 0) message.opcode = opcode;
            message.payload += payload;
            if (fin) return message;
        }
    }

private:
    bool take(std::size_t n, std::string* out, int ms) {
        while (pending_.size() < n) {
            const std::string more = receiveSome(fd_, 1 << 20, ms);
            if (more.empty()) return false;
            pending_ += more;
        }
        *out = pending_.substr(0, n);
        pending_.erase(0, n);
        return true;
    }

    int fd_ = -1;
    std::string pending_;
};

}  // namespace screentest
