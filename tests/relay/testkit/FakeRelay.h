#pragma once

#include "relay/testkit/FakePeer.h"

#include <functional>
#include <memory>
#include <mutex>

namespace kesptest {

/// A relay from the message table: reads the session request (31), answers
/// (32) with the scripted ERRO value, then the session's bytes follow.
class FakeRelay {
public:
    struct Script {
        Bytes answer;  // the whole answer; see answerFor
        bool byteByByte = false;
        Bytes after;  // bytes sent right after the answer
        /// Then, on the same connection (for example a tunnel handshake).
        std::function<void(Conn& conn)> session;
    };
    explicit FakeRelay(Script script);
    uint16_t port() const { return peer_->port(); }
    /// The request as received (all of it).
    Bytes request();

    /// A well-formed answer with this ERRO value.
    static Bytes answerFor(uint8_t erro);
    static Bytes message(uint8_t code, const Bytes& records);

private:
    Script script_;
    std::mutex mutex_;
    Bytes request_;
    std::unique_ptr<FakePeer> peer_;
};

}  // namespace kesptest
