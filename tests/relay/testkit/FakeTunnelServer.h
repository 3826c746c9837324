#pragma once

#include "relay/testkit/FakePeer.h"

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

namespace kesptest {

/// A certificate made by the openssl CLI for `keyPem`'s public key, with
/// this common name, signed by `signerPem` (the test issuer key, or another).
Bytes makeCertificate(const std::string& keyPem, const std::string& commonName, const std::string& signerPem);
/// The same for a public key given as DER (SubjectPublicKeyInfo).
Bytes issueCertificate(const Bytes& publicKeyDer, const std::string& commonName, const std::string& signerPem);

/// Both directions of the AES stream after the handshake, from the server's
/// side: one AES-256-CBC chain each, no padding.
class TunnelChannel {
public:
    TunnelChannel(Conn& conn, const Bytes& sessionKey);
    ~TunnelChannel();
    /// Enciphers and sends whole blocks.
    bool send(const Bytes& plain);
    /// The same, enciphering the caller's bytes where they are.
    bool sendInPlace(Bytes& plain);
    /// Only the enciphering, in place (whole blocks), for a caller that sends
    /// the bytes itself, in the same order.
    bool encipherInPlace(Bytes& plain);
    /// Reads and deciphers exactly n bytes (a multiple of 16).
    bool receive(Bytes& plain, size_t n);
    Conn& conn() { return conn_; }

private:
    Conn& conn_;
    struct Contexts;
    std::unique_ptr<Contexts> c_;
};

/// The server side of the secure-tunnel handshake, from the message table,
/// with faults a test can ask for.
struct TunnelScript {
    Bytes certificate;   // the server's DER certificate
    std::string keyPem;  // its private key
    uint32_t status = 0;
    bool flipRandom = false;  // echo RNDM with one byte changed
    enum Sign { Good, OverWrongBytes, EmptySign } sign = Good;
    size_t sessionKeyLength = 32;
    enum Ckey { Proper, EmptyCkey, ShortCkey } ckey = Proper;
    bool omitSign = false;
    uint8_t replyCode = 2;
    bool silent = false;            // reads the hello and answers nothing
    std::function<void()> onHello;  // called when the hello is in
    /// Runs after a good handshake, with the ciphered channel.
    std::function<void(TunnelChannel& channel)> afterHandshake;
};

/// Serves one handshake per connection (after an optional relay prefix).
class FakeTunnelServer {
public:
    explicit FakeTunnelServer(TunnelScript script);
    uint16_t port() const { return peer_->port(); }
    int connections() const { return peer_->connections(); }
    /// Whether the client's message 3 proved the session key.
    bool proofVerified() const { return proofVerified_.load(); }
    /// Waits (bounded) until a handshake proved the key or a session ended.
    bool waitForProof();
    /// Serves the handshake on an accepted connection (shared with the fake relay).
    static bool serve(Conn& conn, const TunnelScript& script, bool* proofOk = nullptr);

private:
    TunnelScript script_;
    std::atomic<bool> proofVerified_{false};
    std::mutex mutex_;
    std::condition_variable done_;
    int handshakes_ = 0;
    std::unique_ptr<FakePeer> peer_;
};

}  // namespace kesptest
