/*
 * Runs scripted TCP sessions on loopback and supplies the byte and record helpers that such
 * scripts build messages with. An accept thread starts one thread per connection, which runs the
 * session function and then shuts the socket down. Reads wait in short poll slices and recheck a
 * shared stop flag, so stop() can join the threads before it closes their descriptors. The last
 * part moves the calling thread into a network namespace of its own and points the library's
 * reachability check at one of these peers.
 */
#include "relay/testkit/FakePeer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "relay/core/tqPlatformAbstractionLayer/NetworkSettings.h"
#include "relay/testkit/RelayTestSupport.h"

namespace kesptest {

void putBE(Bytes& out, uint64_t value, size_t bytes) {
    // The most significant byte goes first: 0x0102 in 2 bytes is shifted by 8, then by 0, and
    // appends 01 02. Bits above the requested width are dropped.
    for (size_t i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * (bytes - 1 - i))));
}

uint64_t getBE(const uint8_t* p, size_t bytes) {
    uint64_t v = 0;
    for (size_t i = 0; i < bytes; ++i) v = v << 8 | p[i];
    return v;
}

Bytes tlv(const std::string& tag, const Bytes& value) {
    Bytes out(tag.begin(), tag.end());
    const size_t n = value.size();
    // The length takes seven bits per byte, high group first, with the top bit set on all but the
    // last byte: 300 is 2 * 128 + 44 and goes out as 82 2C.
    if (n < 128) {
        out.push_back(static_cast<uint8_t>(n));
    } else if (n < 16384) {
        out.push_back(static_cast<uint8_t>(0x80 | n >> 7));
        out.push_back(static_cast<uint8_t>(n & 0x7F));
    } else {
        // Three bytes carry 21 bits, enough for lengths up to 2097151; 20000 becomes 81 9C 20.
        out.push_back(static_cast<uint8_t>(0x80 | n >> 14));
        out.push_back(static_cast<uint8_t>(0x80 | ((n >> 7) & 0x7F)));
        out.push_back(static_cast<uint8_t>(n & 0x7F));
    }
    out.insert(out.end(), value.begin(), value.end());
    return out;
}

Bytes tlvU8(const std::string& tag, uint8_t value) {
    return tlv(tag, Bytes{value});
}

Bytes tlvU32(const std::string& tag, uint32_t value) {
    Bytes v;
    putBE(v, value, 4);
    return tlv(tag, v);
}

Bytes tlvU64(const std::string& tag, uint64_t value) {
    Bytes v;
    putBE(v, value, 8);
    return tlv(tag, v);
}

Bytes cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

bool parseTlv(const uint8_t* data, size_t length, std::vector<Record>& out) {
    size_t i = 0;
    while (i < length) {
        // The smallest record is four tag bytes and one length byte. Empty input skips the loop
        // and counts as a valid sequence of no records.
        if (length - i < 5) return false;
        Record r;
        r.tag.assign(reinterpret_cast<const char*>(data + i), 4);
        i += 4;
        size_t n = 0;
        for (int k = 0;; ++k) {
            // Input that ends inside the length is refused, and so is a fourth length byte.
            if (i >= length || k == 3) return false;
            const uint8_t b = data[i++];
            n = n << 7 | (b & 0x7F);
            if ((b & 0x80) == 0) break;
        }
        // i is at most length here, so the subtraction cannot wrap. Records read before a failure
        // stay in out.
        if (length - i < n) return false;
        r.value.assign(data + i, data + i + n);
        i += n;
        out.push_back(std::move(r));
    }
    return true;
}

// The first match wins when a tag repeats. The result points into records, so it dies when that
// vector is cleared or changed.
const Bytes* findRecord(const std::vector<Record>& records, const std::string& tag) {
    for (const Record& r : records) {
        if (r.tag == tag) return &r.value;
    }
    return nullptr;
}

bool Conn::waitReadable() {
    while (!stopping_.load()) {
        pollfd p{fd_, POLLIN, 0};
        const int n = ::poll(&p, 1, 50);  // a bounded wait, so a stop is noticed
        // An error or hang-up on the socket also makes n positive; the recv that follows then
        // reports it.
        if (n > 0) return true;
        if (n < 0 && errno != EINTR) return false;
    }
    return false;
}

bool Conn::readExact(uint8_t* out, size_t n) {
    size_t got = 0;
    while (got < n) {
        if (!waitReadable()) return false;
        // TCP may deliver a message in pieces, so the loop adds up short reads; a result of 0 is
        // the other side's orderly end.
        const ssize_t r = ::recv(fd_, out + got, n - got, 0);
        if (r <= 0) return false;
        got += static_cast<size_t>(r);
    }
    return true;
}

bool Conn::readExact(Bytes& out, size_t n) {
    out.resize(n);
    return readExact(out.data(), n);
}

bool Conn::readSome(Bytes& out, size_t max) {
    if (!waitReadable()) return false;
    out.resize(max);
    const ssize_t r = ::recv(fd_, out.data(), max, 0);
    if (r <= 0) return false;
    out.resize(static_cast<size_t>(r));
    return true;
}

bool Conn::write(const Bytes& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        // MSG_NOSIGNAL makes a send on a closed connection fail with an error; without it SIGPIPE
        // could end the whole test process.
        const ssize_t w = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
        if (w <= 0) return false;
        done += static_cast<size_t>(w);
    }
    return true;
}

bool Conn::writeByteByByte(const Bytes& bytes) {
    for (uint8_t b : bytes) {
        if (!write(Bytes{b})) return false;
    }
    return true;
}

Bytes Conn::drainUntilClosed() {
    Bytes all, some;
    while (readSome(some)) all.insert(all.end(), some.begin(), some.end());
    return all;
}

void Conn::waitWithoutReading() {
    while (!stopping_.load()) {
        // POLLIN is left out so that unread bytes do not wake the poll; POLLHUP and POLLERR are
        // reported without being asked for.
        pollfd p{fd_, POLLRDHUP, 0};
        const int n = ::poll(&p, 1, 50);
        if (n > 0 && (p.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0) return;
    }
}

FakePeer::FakePeer(Session session) : session_(std::move(session)) {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int one = 1;
    setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listenFd_, 16) != 0) {
        ::close(listenFd_);
        listenFd_ = -1;
        return;
    }
    // The bind used port 0, so the kernel picked a free port, and getsockname tells which. After a
    // failed bind or listen port_ stays 0.
    socklen_t len = sizeof a;
    getsockname(listenFd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    if (::pipe2(wake_, O_CLOEXEC) != 0) return;
    acceptor_ = std::thread([this] {
        markKitThread();
        acceptLoop();
    });
}

FakePeer::~FakePeer() {
    stop();
}

void FakePeer::stop() {
    // Only the first call goes on, so an explicit stop() followed by the destructor does not join
    // or close twice.
    if (stopping_.exchange(true)) return;
    // The accept thread polls without a time limit and would not notice the flag alone; a byte in
    // the pipe wakes it.
    if (wake_[1] >= 0) (void)!::write(wake_[1], "x", 1);
    // The acceptor is joined first: after that no new session can be added to the list taken
    // below.
    if (acceptor_.joinable()) acceptor_.join();
    std::vector<std::thread> sessions;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        sessions.swap(sessions_);
    }
    for (std::thread& t : sessions) t.join();
    // Closing waits until the sessions are joined, as a freed descriptor number could be reused
    // while a session still reads from it.
    for (int fd : fds_) ::close(fd);
    if (listenFd_ >= 0) ::close(listenFd_);
    for (int fd : wake_) {
        if (fd >= 0) ::close(fd);
    }
}

void FakePeer::acceptLoop() {
    while (!stopping_.load()) {
        pollfd p[2] = {{listenFd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (::poll(p, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if ((p[1].revents & POLLIN) != 0) return;
        if ((p[0].revents & POLLIN) == 0) continue;
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) continue;
        const int one = 1;
        // Without this, small writes could be gathered into one segment, which would defeat
        // writeByteByByte().
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        const int index = accepted_.fetch_add(1);
        std::lock_guard<std::mutex> lock(mutex_);
        fds_.push_back(fd);
        sessions_.emplace_back([this, fd, index] {
            markKitThread();
            Conn conn(fd, stopping_);
            session_(conn, index);
            ::shutdown(fd, SHUT_RDWR);  // the session is over: the client sees the end
        });
    }
}

KitNetwork::KitNetwork() {
    // Threads and processes started from this thread later inherit the namespace, so the ip
    // commands and the probe listener below work inside it.
    if (unshare(CLONE_NEWNET) != 0) {
        reason_ = "network namespaces are not available here (unshare: " + std::string(strerror(errno)) + ")";
        return;
    }
    auto ip = [](const std::string& args) { return std::system(("ip " + args + " >/dev/null 2>&1").c_str()) == 0; };
    // Loopback starts down in a new namespace, and a veth end has a carrier only while its partner
    // is up too, so all three links are raised.
    if (!ip("link set lo up") || !ip("link add en0 type veth peer name pen0") || !ip("link set en0 up") ||
        !ip("link set pen0 up") || !ip("addr add 10.1.0.1/24 dev en0")) {
        reason_ = "cannot configure the private network (is iproute2 installed?)";
        return;
    }
    // The probe host: a peer that takes each probe connection and lets it go.
    probe_ = std::make_unique<FakePeer>([](Conn&, int) {});
    if (probe_->port() == 0) {
        reason_ = "cannot listen on the private network";
        return;
    }
    Kesp::NetworkSettings::setReachabilityHost("127.0.0.1", probe_->port());
    ok_ = true;
}

KitNetwork::~KitNetwork() {
    probe_.reset();
    Kesp::NetworkSettings::reset();
}

}  // namespace kesptest
