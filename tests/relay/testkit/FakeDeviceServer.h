#pragma once

#include "relay/testkit/FakePeer.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

namespace kesptest {

/// A device server (service 59) from the frame table: reads each request
/// frame, records it and answers as the test's script says.
class FakeDeviceServer {
public:
    struct Request {
        Bytes frame;  // header and payload as received
        uint8_t flags = 0;
        uint16_t sequence = 0;
        uint8_t service = 0;
        uint8_t type = 0;
        std::vector<Record> records;  // payload records after the type byte
        bool checksOk = false;        // header check and Adler-32 as the table says
    };
    /// What to send back: bytes (a frame or anything else), or nothing.
    struct Reply {
        enum Kind { Send, Silence, Close } kind = Send;
        Bytes bytes;
        bool byteByByte = false;
    };
    using Script = std::function<Reply(const Request& request)>;

    explicit FakeDeviceServer(Script script);
    uint16_t port() const { return peer_->port(); }
    int connections() const { return peer_->connections(); }
    std::vector<Request> requests();
    /// Waits (bounded) until n requests came in.
    bool waitForRequests(size_t n);

    /// A frame as the table builds it: header check masked with the test
    /// configuration's constant, Adler-32 of the payload.
    static Bytes frame(uint8_t type, uint16_t sequence, const Bytes& payload, uint8_t flags = 0x58,
                       uint8_t service = 59);
    /// A reply frame: payload = type, two bytes, then the records.
    static Bytes reply(uint8_t type, uint16_t sequence, const Bytes& records);
    /// An address block: family 1 (4 bytes) or 2 (16 bytes), masked, port big-endian.
    static Bytes addressBlock(uint8_t family, const Bytes& address, uint16_t port);

private:
    void serve(Conn& conn);

    Script script_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Request> requests_;
    std::unique_ptr<FakePeer> peer_;
};

}  // namespace kesptest
