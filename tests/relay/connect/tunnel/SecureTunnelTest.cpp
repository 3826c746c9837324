#include "relay/connect/tunnel/SecureTunnelInitiator.h"

#include "relay/connect/tunnel/AESStream.h"
#include "relay/connect/tunnel/TunnelTestSupport.h"
#include "relay/core/tqPlatformAbstractionLayer/IStreamReadHandler.h"
#include "relay/support/KespTestSupport.h"

#include <openssl/evp.h>
#include <sys/socket.h>

#include <atomic>

using kesptest::Bytes;
using kesptest::FakeTunnelServer;
using kesptest::TunnelScript;
using tunneltest::Client;

namespace {

struct TunnelCollector : Kesp::IStreamReadHandler {
    Bytes got;
    int64_t length = 0;
    int calls = 0;
    void readData(void* data, int64_t n) override {
        length = n;
        ++calls;
        if (data != nullptr && n > 0) got.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + n);
    }
};

class SecureTunnelTest : public tunneltest::TunnelFixture {
protected:
    ~SecureTunnelTest() override {
        if (client_ && client_->accepted != nullptr) {
            delete client_->accepted;  // the AES stream owns the TCP stream
        } else {
            delete tcp_;
        }
    }
    void handshake(FakeTunnelServer& server, std::function<void(Kesp::SecureTunnelInitiator*)> setup = {}) {
        tcp_ = tunneltest::connectTo(server.port());
        client_ = std::make_unique<Client>();
        client_->make = [this, setup] {
            auto* i = new Kesp::SecureTunnelInitiator(&clientCert_, &clientKey_);
            if (setup) setup(i);
            return i;
        };
        client_->handleStream(tcp_);
        ASSERT_TRUE(tunneltest::runUntil([&] { return client_->reports > 0; }));
        EXPECT_EQ(client_->reports, 1);
    }
    Kesp::TcpStream* tcp_ = nullptr;
    std::unique_ptr<Client> client_;
};

}  // namespace

TEST_F(SecureTunnelTest, AGoodHandshakeGivesAnAesStreamBothWays) {
    TunnelScript s = script();
    std::atomic<bool> echoed{false};
    s.afterHandshake = [&](kesptest::TunnelChannel& channel) {
        Bytes plain;
        if (!channel.receive(plain, 64)) return;
        for (uint8_t& b : plain) b ^= 0xFF;
        echoed = channel.send(plain);
        channel.conn().waitWithoutReading();
    };
    FakeTunnelServer server(s);
    handshake(server);
    ASSERT_NE(client_->accepted, nullptr);
    EXPECT_NE(client_->accepted, tcp_);
    EXPECT_TRUE(server.waitForProof());
    Bytes data(64);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i);
    EXPECT_EQ(client_->accepted->writeData(data.data(), 64), 64);
    TunnelCollector reader;
    uint8_t buffer[4096];
    Bytes answer;
    while (answer.size() < 64) {
        reader.calls = 0;
        client_->accepted->asyncReadData(buffer, sizeof buffer, &reader);
        ASSERT_TRUE(tunneltest::runUntil([&] { return reader.calls > 0; }));
        ASSERT_GT(reader.length, 0);
        EXPECT_EQ(reader.length % 16, 0);
        answer.insert(answer.end(), reader.got.begin(), reader.got.end());
    }
    for (uint8_t& b : data) b ^= 0xFF;
    EXPECT_EQ(answer, data);
}

TEST_F(SecureTunnelTest, RefusalsTable) {
    struct Case {
        const char* why;
        std::function<void(TunnelScript&)> change;
        const char* logged;
        const char* notLogged;
    } cases[] = {
        {"random echoed wrong", [](TunnelScript& s) { s.flipRandom = true; }, "Random numbers did not match!", nullptr},
        {"foreign issuer, and a bad signature never looked at",
         [&](TunnelScript& s) {
             s.certificate = kesptest::makeCertificate(s.keyPem, "TST-000001", kesptest::keyFixture("signing.pem"));
             s.sign = TunnelScript::OverWrongBytes;
         },
         "Can't authenticate peer certificate!", "Can't authenticate the setup reply!"},
        {"signature over other bytes", [](TunnelScript& s) { s.sign = TunnelScript::OverWrongBytes; },
         "Can't authenticate the setup reply!", nullptr},
        {"empty signature", [](TunnelScript& s) { s.sign = TunnelScript::EmptySign; },
         "Can't authenticate the setup reply!", nullptr},
        {"no signature", [](TunnelScript& s) { s.omitSign = true; }, "Can't parse server answer!", nullptr},
        {"error status", [](TunnelScript& s) { s.status = 5; }, "Server answered error status! (5)", nullptr},
        {"empty session key", [](TunnelScript& s) { s.ckey = TunnelScript::EmptyCkey; },
         "Could not decipher the session key !", nullptr},
        {"short session key record", [](TunnelScript& s) { s.ckey = TunnelScript::ShortCkey; },
         "Could not decipher the session key !", nullptr},
        {"16-byte session key", [](TunnelScript& s) { s.sessionKeyLength = 16; },
         "Could not decipher the session key !", nullptr},
        {"other reply code", [](TunnelScript& s) { s.replyCode = 5; }, "Unexpected server answer code", nullptr},
        {"garbage certificate", [](TunnelScript& s) { s.certificate = Bytes(40, 0x30); },
         "Can't parse peer certificate!", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        TunnelScript s = script();
        c.change(s);
        FakeTunnelServer server(s);
        kesptest::CapturingHandler log;
        delete tcp_;
        handshake(server);
        EXPECT_EQ(client_->rejected, tcp_);
        EXPECT_EQ(client_->accepted, nullptr);
        EXPECT_EQ(log.count(c.logged), 1u);
        if (c.notLogged != nullptr) {
            EXPECT_EQ(log.count(c.notLogged), 0u);
        }
        EXPECT_FALSE(server.proofVerified());
    }
}

TEST_F(SecureTunnelTest, ADeviceTunnelRefusesACertificateOfAnotherDevice) {
    const std::string target = "KRP-00000000000000000000000000000001-0000000000000002";
    const std::string other = "KRP-00000000000000000000000000000001-0000000000000003";
    Kesp::DeviceID device;
    ASSERT_TRUE(device.fromString(target));
    {
        FakeTunnelServer server(script(other));
        kesptest::CapturingHandler log;
        handshake(server, [&](Kesp::SecureTunnelInitiator* i) { i->setExpectedDevice(device); });
        EXPECT_EQ(client_->rejected, tcp_);
        EXPECT_EQ(log.count("Peer certificate names another device!"), 1u);
    }
    delete tcp_;
    FakeTunnelServer server(script(target));
    handshake(server, [&](Kesp::SecureTunnelInitiator* i) { i->setExpectedDevice(device); });
    EXPECT_NE(client_->accepted, nullptr);
}

namespace {

// A cipher of the server's direction, written with OpenSSL here.
struct ServerSide {
    EVP_CIPHER_CTX* enc = EVP_CIPHER_CTX_new();
    explicit ServerSide(const Bytes& key) {
        uint8_t k[32], iv[16];
        EVP_BytesToKey(EVP_aes_256_cbc(), EVP_sha1(), nullptr, key.data(), static_cast<int>(key.size()), 5, k, iv);
        EVP_EncryptInit_ex(enc, EVP_aes_256_cbc(), nullptr, k, iv);
        EVP_CIPHER_CTX_set_padding(enc, 0);
    }
    ~ServerSide() { EVP_CIPHER_CTX_free(enc); }
    Bytes encrypt(const Bytes& plain) {
        Bytes out(plain.size() + 16);
        int n = 0;
        EVP_EncryptUpdate(enc, out.data(), &n, plain.data(), static_cast<int>(plain.size()));
        out.resize(static_cast<size_t>(n));
        return out;
    }
};

}  // namespace

TEST(AESStream, AReadOf4096WhoseCiphertextComesAs20BytesCompletesWith32) {
    Kesp::Application app(0, nullptr);
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    const Bytes key(32, 0x42);
    Kesp::AESStream aes(Kesp::TcpStream::fromConnectedDescriptor(fds[0]), key.data(), 32);
    ServerSide server(key);
    Bytes plain(32);
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(100 + i);
    const Bytes cipher = server.encrypt(plain);
    TunnelCollector reader;
    uint8_t buffer[4096];
    aes.asyncReadData(buffer, sizeof buffer, &reader);
    ASSERT_EQ(::write(fds[1], cipher.data(), 20), 20);
    for (int i = 0; i < 5; ++i) Kesp::Application::ProcessEvents(false);
    EXPECT_EQ(reader.calls, 0);  // the second block is not whole yet
    ASSERT_EQ(::write(fds[1], cipher.data() + 20, 12), 12);
    ASSERT_TRUE(tunneltest::runUntil([&] { return reader.calls > 0; }));
    EXPECT_EQ(reader.length, 32);
    EXPECT_EQ(reader.got, plain);
    // The end of the stream is passed on as it is.
    ::close(fds[1]);
    reader.calls = 0;
    aes.asyncReadData(buffer, sizeof buffer, &reader);
    ASSERT_TRUE(tunneltest::runUntil([&] { return reader.calls > 0; }));
    EXPECT_EQ(reader.length, 0);
}

TEST(AESStreamDeathTest, AWriteOfAPartialBlockIsAnInvariantBreak) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            kesptest::stdoutToStderr();
            Kesp::Application app(0, nullptr);
            int fds[2];
            (void)socketpair(AF_UNIX, SOCK_STREAM, 0, fds);
            const Bytes key(32, 1);
            Kesp::AESStream aes(Kesp::TcpStream::fromConnectedDescriptor(fds[0]), key.data(), 32);
            const Bytes data(100, 0);
            (void)aes.writeData(data.data(), 100);
        },
        kesptest::exitedWithFailure, "FATAL ERROR");
}

TEST(AESStream, AWriteToADetachedStreamGivesUpAfterBoundedRetries) {
    Kesp::Application app(0, nullptr);
    int fds[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    const Bytes key(32, 1);
    Kesp::TcpStream* tcp = Kesp::TcpStream::fromConnectedDescriptor(fds[0]);
    Kesp::AESStream aes(tcp, key.data(), 32);
    tcp->detachFromCurrentThread();  // writes now answer -1
    const Bytes data(32, 0);
    EXPECT_EQ(aes.writeData(data.data(), 32), -1);
    ::close(fds[1]);
}

namespace {

// A lower stream whose cancel waits out the completion already under way, as
// the pseudo-TCP stream's does; here that completion brings part of a block.
struct CancelWaitsOutACompletion : Kesp::IStream {
    Kesp::IStreamReadHandler* pending = nullptr;
    void* buffer = nullptr;
    Bytes inFlight;
    int reads = 0;
    int64_t writeData(const void*, int64_t length) override { return length; }
    void asyncReadData(void* into, int64_t size, Kesp::IStreamReadHandler* handler) override {
        if (into != nullptr && size > 0 && handler != nullptr) {
            pending = handler;
            buffer = into;
            ++reads;
            return;
        }
        Kesp::IStreamReadHandler* completing = pending;
        pending = nullptr;
        if (completing == nullptr) return;
        std::copy(inFlight.begin(), inFlight.end(), static_cast<uint8_t*>(buffer));
        completing->readData(buffer, static_cast<int64_t>(inFlight.size()));
    }
    int32_t close() override { return 0; }
};

}  // namespace

TEST(AESStream, ACancelThatWaitsOutAPartialBlockLeavesNoReadPending) {
    auto* lower = new CancelWaitsOutACompletion;
    lower->inFlight = Bytes(5, 0x33);
    const Bytes key(32, 7);
    Kesp::AESStream aes(lower, key.data(), 32);
    TunnelCollector reader;
    uint8_t buffer[64];
    aes.asyncReadData(buffer, sizeof buffer, &reader);
    ASSERT_EQ(lower->reads, 1);
    aes.asyncReadData(nullptr, 0, nullptr);
    EXPECT_EQ(lower->pending, nullptr) << "the completion asked for the rest of its block after the cancel";
    EXPECT_EQ(lower->reads, 1);
    EXPECT_EQ(reader.calls, 0);
}
