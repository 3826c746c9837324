// Throughput of the tunnel's AES stream over a loopback TCP pair, against the
// rate of the cipher itself (`openssl speed -evp aes-256-cbc`, 16 KiB blocks,
// run between the stream's runs): one chained CBC direction cannot go faster
// than that; target at least 0.7x. Also printed: the same pair carrying the
// bytes unciphered, and where a write's time goes: the same two steps the
// stream takes (encipher, then send on the writer's thread) timed apart, and
// the ceiling those sends leave a writer whose cipher ran at openssl's rate.
// Writes of 4096 bytes (the multiplexer's frames); the receiving side
// deciphers with OpenSSL as a peer would. The stream's socket is opened as
// the client opens a relayed connection (the system's buffer sizes, low
// delay), or with `socket-buffer` bytes each way as a direct connection is.
// Rates in megabytes of 10^6 bytes, as `openssl speed` counts them. Runs them
// alternately (A B A B ...) and prints the median of the pair ratios.
//   bench_relay_tunnel_bench [pairs=7] [megabytes=64] [write-size=4096] [socket-buffer=0]
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/evp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "Pairs.h"  // a benchmark that logs an error fails
#include "relay/connect/tunnel/AESStream.h"
#include "relay/core/crypto/AESStreamCipher.h"
#include "relay/core/tqPlatformAbstractionLayer/Application.h"
#include "relay/core/tqPlatformAbstractionLayer/HostAddress.h"
#include "relay/core/tqPlatformAbstractionLayer/TcpStream.h"
#include "relay/core/tqPlatformAbstractionLayer/TcpStreamFactory.h"

namespace {

size_t kWrite = 4096;
int32_t kSocketBuffer = 0;

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A connected loopback TCP pair: the library's stream, configured as the
// client configures its connections, and the peer's descriptor.
bool makePair(Kesp::TcpStream*& stream, int& peer) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener, 1) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        return false;
    }
    Kesp::TcpStreamFactory::StreamConfiguration config;
    config.sendBufferSize = kSocketBuffer;
    config.receiveBufferSize = kSocketBuffer;
    stream = Kesp::TcpStreamFactory::getInstanceAndConnectTimeout(Kesp::HostAddress(std::string("127.0.0.1")),
                                                                  ntohs(a.sin_port), 5000,
                                                                  &Kesp::TcpStreamFactory::basicConfiguration, &config);
    peer = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    ::close(listener);
    return stream != nullptr && peer >= 0;
}

enum class Mode { Stream, Unciphered, Split };

struct Run {
    double seconds = 0;
    double cipherSeconds = 0;  // Split: the two steps' sums
    double sendSeconds = 0;
};

// Moves `total` bytes through the stream (Stream), the bare TCP stream
// (Unciphered), or the stream's two steps timed apart (Split); the peer
// deciphers what comes ciphered.
Run run(Mode mode, size_t total) {
    Kesp::TcpStream* tcp = nullptr;
    int peer = -1;
    if (!makePair(tcp, peer)) {
        std::fprintf(stderr, "no loopback pair\n");
        std::exit(1);
    }
    const std::vector<uint8_t> key(32, 0x5A);
    const bool ciphered = mode != Mode::Unciphered;
    std::thread reader([&] {
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        uint8_t k[32], iv[16];
        EVP_BytesToKey(EVP_aes_256_cbc(), EVP_sha1(), nullptr, key.data(), 32, 5, k, iv);
        EVP_DecryptInit_ex(ctx, EVP_aes_256_cbc(), nullptr, k, iv);
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        std::vector<uint8_t> in(65536), out(65536 + 16);
        size_t got = 0;
        while (got < total) {
            const ssize_t n = ::recv(peer, in.data(), in.size(), 0);
            if (n <= 0) break;
            got += static_cast<size_t>(n);
            if (ciphered) {
                int produced = 0;
                EVP_DecryptUpdate(ctx, out.data(), &produced, in.data(), static_cast<int>(n));
            }
        }
        EVP_CIPHER_CTX_free(ctx);
    });
    std::vector<uint8_t> block(kWrite);
    for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(i * 7);
    Kesp::IStream* stream = tcp;
    Kesp::AESStream* aes = nullptr;
    if (mode == Mode::Stream) stream = aes = new Kesp::AESStream(tcp, key.data(), 32);
    // Split: the stream's cipher and transmit buffer, the TCP stream's own write.
    Kesp::AESStreamCipher cipher;
    std::vector<uint8_t> ciphertext;
    if (mode == Mode::Split) {
        cipher.init(key.data(), 32, nullptr, 0);
        ciphertext.resize(kWrite + 15);
    }
    const uint8_t* out = mode == Mode::Split ? ciphertext.data() : block.data();
    Run r;
    const double start = now();
    for (size_t sent = 0; sent < total; sent += kWrite) {
        if (mode == Mode::Split) {
            const double t0 = now();
            int produced = static_cast<int>(ciphertext.size());
            if (cipher.encrypt(block.data(), static_cast<int>(kWrite), ciphertext.data(), &produced) !=
                static_cast<int>(kWrite)) {
                std::fprintf(stderr, "encrypt failed\n");
                std::exit(1);
            }
            r.cipherSeconds += now() - t0;
        }
        const double t1 = mode == Mode::Split ? now() : 0;
        size_t done = 0;
        while (done < kWrite) {
            const int64_t n = stream->writeData(out + done, static_cast<int64_t>(kWrite - done));
            if (n <= 0) {
                std::fprintf(stderr, "write failed\n");
                std::exit(1);
            }
            done += static_cast<size_t>(n);
        }
        if (mode == Mode::Split) r.sendSeconds += now() - t1;
    }
    reader.join();
    r.seconds = now() - start;
    if (aes != nullptr) {
        delete aes;  // and the TCP stream it owns
    } else {
        delete tcp;
    }
    ::close(peer);
    return r;
}

// Megabytes a second `openssl speed` ciphers on one core; 0 when it cannot be run.
double opensslSpeed() {
    FILE* out = ::popen("openssl speed -evp aes-256-cbc -bytes 16384 -seconds 3 2>/dev/null", "r");
    if (out == nullptr) return 0;
    std::array<char, 512> line{};
    double kilobytes = 0;
    while (std::fgets(line.data(), static_cast<int>(line.size()), out) != nullptr) {
        double k = 0;
        if (std::sscanf(line.data(), "AES-256-CBC %lfk", &k) == 1) kilobytes = k;  // 1000 bytes a second
    }
    ::pclose(out);
    return kilobytes / 1000;
}

struct Summary {
    double median, min, max;
};

Summary summarise(std::vector<double> ratios) {
    std::sort(ratios.begin(), ratios.end());
    return {ratios[ratios.size() / 2], ratios.front(), ratios.back()};
}

}  // namespace

int main(int argc, char** argv) {
    const int pairs = argc > 1 ? std::max(5, std::atoi(argv[1])) : 7;
    const size_t megabytes = argc > 2 ? static_cast<size_t>(std::max(1, std::atoi(argv[2]))) : 64;
    const size_t total = megabytes << 20;
    if (argc > 3) kWrite = static_cast<size_t>(std::max(16, std::atoi(argv[3]))) / 16 * 16;
    if (argc > 4) kSocketBuffer = std::max(0, std::atoi(argv[4]));
    Kesp::Application app(argc, argv);
    const double totalMB = static_cast<double>(total) / 1e6;
    const double writes = static_cast<double>(total / kWrite);
    std::printf("writes of %zu bytes, %s\n", kWrite,
                kSocketBuffer > 0 ? "socket buffers set as a direct connection's" : "the system's socket buffers");
    std::vector<double> toCipher, toUnciphered, cipherUs, sendUs, inProcess, ceiling;
    for (int i = 0; i < pairs; ++i) {
        const double aes = totalMB / run(Mode::Stream, total).seconds;
        const double cipher = opensslSpeed();
        const double plain = totalMB / run(Mode::Unciphered, total).seconds;
        const Run split = run(Mode::Split, total);
        if (cipher <= 0) {
            std::fprintf(stderr, "openssl speed gave no figure\n");
            return 2;
        }
        // A write ciphered at openssl's rate, then sent as these sends went.
        const double atOpenssl = static_cast<double>(kWrite) / (cipher * 1e6);
        const double send = split.sendSeconds / writes;
        toCipher.push_back(aes / cipher);
        toUnciphered.push_back(aes / plain);
        cipherUs.push_back(split.cipherSeconds / writes * 1e6);
        sendUs.push_back(send * 1e6);
        inProcess.push_back(totalMB / split.cipherSeconds / cipher);
        ceiling.push_back(atOpenssl / (atOpenssl + send));
        std::printf(
            "pair %d: AES stream %.1f MB/s, openssl speed %.1f MB/s, ratio %.3f; unciphered %.1f MB/s; "
            "a write: cipher %.2f us, send %.2f us; ceiling %.3f\n",
            i + 1, aes, cipher, aes / cipher, plain, cipherUs.back(), sendUs.back(), ceiling.back());
    }
    const Summary c = summarise(toCipher), u = summarise(toUnciphered);
    const bool met = c.median >= 0.7;
    std::printf("AES stream / openssl speed: median %.3f (min %.3f, max %.3f) over %d pairs, target >= 0.7: %s\n",
                c.median, c.min, c.max, pairs, met ? "PASS" : "FAIL");
    std::printf("AES stream / unciphered pair: median %.3f (min %.3f, max %.3f)\n", u.median, u.min, u.max);
    const Summary cu = summarise(cipherUs), su = summarise(sendUs), ip = summarise(inProcess), ce = summarise(ceiling);
    std::printf(
        "a write of %zu bytes: cipher %.2f us (min %.2f, max %.2f), in-process cipher / openssl speed %.3f "
        "(min %.3f, max %.3f)\n",
        kWrite, cu.median, cu.min, cu.max, ip.median, ip.min, ip.max);
    std::printf("a write of %zu bytes: send %.2f us (min %.2f, max %.2f) on the writer's thread\n", kWrite, su.median,
                su.min, su.max);
    std::printf("ceiling of cipher-then-send at openssl's rate / openssl speed: median %.3f (min %.3f, max %.3f)\n",
                ce.median, ce.min, ce.max);
    return met ? 0 : 1;
}
