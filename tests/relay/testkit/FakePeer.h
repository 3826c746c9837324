#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Test peers of the relay library, written from the wire tables with plain
// socket calls: nothing here uses the library's own classes.
namespace kesptest {

using Bytes = std::vector<uint8_t>;

/// Big-endian helpers and a TLV writer/reader of the library's record form
/// (4-letter tag, 1-3 byte base-128 length, value).
void putBE(Bytes& out, uint64_t value, size_t bytes);
uint64_t getBE(const uint8_t* p, size_t bytes);
Bytes tlv(const std::string& tag, const Bytes& value);
Bytes tlvU8(const std::string& tag, uint8_t value);
Bytes tlvU32(const std::string& tag, uint32_t value);
Bytes tlvU64(const std::string& tag, uint64_t value);
Bytes cat(std::initializer_list<Bytes> parts);
/// Records of a TLV sequence, in order; false when it is malformed.
struct Record {
    std::string tag;
    Bytes value;
};
bool parseTlv(const uint8_t* data, size_t length, std::vector<Record>& out);
const Bytes* findRecord(const std::vector<Record>& records, const std::string& tag);

/// One accepted connection, served on a thread of its own. Every wait ends
/// when the peer is stopped, so a silent session never holds up a test.
class Conn {
public:
    Conn(int fd, const std::atomic<bool>& stopping) : fd_(fd), stopping_(stopping) {}
    int fd() const { return fd_; }
    /// Exactly n bytes; false on end, error or stop.
    bool readExact(uint8_t* out, size_t n);
    bool readExact(Bytes& out, size_t n);
    /// What is there (at least one byte); false on end, error or stop.
    bool readSome(Bytes& out, size_t max = 65536);
    bool write(const Bytes& bytes);
    /// One byte per write: the reader sees the message in pieces.
    bool writeByteByByte(const Bytes& bytes);
    /// Reads until the other side closes (or the peer stops); the bytes read.
    Bytes drainUntilClosed();
    /// Waits, reading nothing, until stopped or the other side closes.
    void waitWithoutReading();

private:
    bool waitReadable();
    int fd_;
    const std::atomic<bool>& stopping_;
};

/// A listener on 127.0.0.1 that hands each connection to the session function.
class FakePeer {
public:
    using Session = std::function<void(Conn& conn, int index)>;

    explicit FakePeer(Session session);
    virtual ~FakePeer();
    FakePeer(const FakePeer&) = delete;
    FakePeer& operator=(const FakePeer&) = delete;

    uint16_t port() const { return port_; }
    int connections() const { return accepted_.load(); }
    /// Ends every session and the listener; called by the destructor.
    void stop();

private:
    void acceptLoop();

    Session session_;
    int listenFd_ = -1;
    int wake_[2] = {-1, -1};
    uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> accepted_{0};
    std::thread acceptor_;
    std::mutex mutex_;
    std::vector<std::thread> sessions_;
    std::vector<int> fds_;
};

/// Loopback with a preferred interface for the library's stream factory:
/// a private network with "en0" and a reachability probe. Tests skip
/// where network namespaces are not available.
class KitNetwork {
public:
    KitNetwork();
    ~KitNetwork();
    bool ok() const { return ok_; }
    const std::string& reason() const { return reason_; }

private:
    bool ok_ = false;
    std::string reason_;
    std::unique_ptr<FakePeer> probe_;
};

#define KESP_NEED_KIT_NETWORK(net) \
    kesptest::KitNetwork net;      \
    if (!net.ok()) GTEST_SKIP() << "skipped: " << net.reason()

}  // namespace kesptest
