// Throughput of the tunnel's AES stream over a loopback TCP pair, against the
// rate of the cipher itself (`openssl speed -evp aes-256-cbc`, 16 KiB blocks,
// run between the stream's runs): one chained CBC direction cannot go faster
// than that; target at least 0.7x. Also printed: the same pair carrying the
// bytes unciphered. Writes of 4096 bytes; the receiving side deciphers with
// OpenSSL as a peer would. Rates in megabytes of 10^6 bytes, as `openssl speed`
// counts them. Runs them alternately (A B A B ...) and prints the median of the
// pair ratios.
//   bench_relay_tunnel_bench [pairs=7] [megabytes=64] [write-size=4096]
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

#include "relay/connect/tunnel/AESStream.h"
#include "relay/core/tqPlatformAbstractionLayer/Application.h"
#include "relay/core/tqPlatformAbstractionLayer/HostAddress.h"
#include "relay/core/tqPlatformAbstractionLayer/TcpStream.h"

namespace {

size_t kWrite = 4096;

// A connected loopback TCP pair: the library's stream and the peer's descriptor.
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
    stream = new Kesp::TcpStream(Kesp::Socket::IPv4);
    const bool ok = stream->connect(Kesp::HostAddress(std::string("127.0.0.1")), ntohs(a.sin_port));
    peer = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    ::close(listener);
    return ok && peer >= 0;
}

// Seconds to move `total` bytes; the peer deciphers when given a key.
double run(bool ciphered, size_t total) {
    Kesp::TcpStream* tcp = nullptr;
    int peer = -1;
    if (!makePair(tcp, peer)) {
        std::fprintf(stderr, "no loopback pair\n");
        std::exit(1);
    }
    const std::vector<uint8_t> key(32, 0x5A);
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
    if (ciphered) stream = aes = new Kesp::AESStream(tcp, key.data(), 32);
    const auto start = std::chrono::steady_clock::now();
    for (size_t sent = 0; sent < total; sent += kWrite) {
        size_t done = 0;
        while (done < kWrite) {
            const int64_t n = stream->writeData(block.data() + done, static_cast<int64_t>(kWrite - done));
            if (n <= 0) {
                std::fprintf(stderr, "write failed\n");
                std::exit(1);
            }
            done += static_cast<size_t>(n);
        }
    }
    reader.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (aes != nullptr) {
        delete aes;  // and the TCP stream it owns
    } else {
        delete tcp;
    }
    ::close(peer);
    return seconds;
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
    Kesp::Application app(argc, argv);
    const double totalMB = static_cast<double>(total) / 1e6;
    std::vector<double> toCipher, toUnciphered;
    for (int i = 0; i < pairs; ++i) {
        const double aes = totalMB / run(true, total);
        const double cipher = opensslSpeed();
        const double plain = totalMB / run(false, total);
        if (cipher <= 0) {
            std::fprintf(stderr, "openssl speed gave no figure\n");
            return 2;
        }
        toCipher.push_back(aes / cipher);
        toUnciphered.push_back(aes / plain);
        std::printf("pair %d: AES stream %.1f MB/s, openssl speed %.1f MB/s, ratio %.3f; unciphered %.1f MB/s\n",
                    i + 1, aes, cipher, aes / cipher, plain);
    }
    const Summary c = summarise(toCipher), u = summarise(toUnciphered);
    const bool met = c.median >= 0.7;
    std::printf("AES stream / openssl speed: median %.3f (min %.3f, max %.3f) over %d pairs, target >= 0.7: %s\n",
                c.median, c.min, c.max, pairs, met ? "PASS" : "FAIL");
    std::printf("AES stream / unciphered pair: median %.3f (min %.3f, max %.3f)\n", u.median, u.min, u.max);
    return met ? 0 : 1;
}
