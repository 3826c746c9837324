#pragma once

// Shared by the download-and-play tests: a proxy whose worker is the test's
// main thread (so a test drives it with the main loop), files on the
// simulated device, and a raw loopback client that sees the answers byte
// for byte.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/transfers/downloadandplay/DownloadAndPlayFile.h"
#include "app/transfers/downloadandplay/ProxyManagerImpl.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/Hex.h"
#include "platform/foundation/ManualClock.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/testing/MainLoop.h"
#include "support/Fixtures.h"
#include "support/SimDevice.h"

namespace dnptest {

/// Waits on the main loop: under a manual clock without moving it (the
/// peers are real), else in real time.
inline bool waitUntil(const std::function<bool()>& predicate, double seconds) {
    if (dynamic_cast<pf::ManualClock*>(&pf::Clock::current())) return pf::test::runUntilWoken(predicate, seconds);
    return pf::test::runUntil(predicate, seconds);
}

inline std::string pattern(std::size_t n, unsigned seed = 1) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 31 + i / 4093 + seed * 7) & 0xff);
    return s;
}

/// A player on a raw socket: what it sends and everything that comes back.
class Client {
public:
    explicit Client(std::uint16_t port, int receiveBuffer = 0) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (receiveBuffer > 0) ::setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~Client() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool connected() const { return fd_ >= 0; }
    void send(const std::string& bytes) {
        ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
    }
    /// Takes what is there without waiting; at most `limit` bytes.
    std::size_t pump(std::size_t limit = static_cast<std::size_t>(-1)) {
        char buf[65536];
        std::size_t got = 0;
        while (got < limit) {
            const ssize_t n = ::recv(fd_, buf, std::min(sizeof buf, limit - got), MSG_DONTWAIT);
            if (n > 0) {
                received.append(buf, static_cast<std::size_t>(n));
                got += static_cast<std::size_t>(n);
                continue;
            }
            if (n == 0) closed = true;
            break;
        }
        return got;
    }
    /// Runs the main loop until `want` bytes came, the peer closed, or the time is up.
    bool waitFor(std::size_t want, double seconds = 20) {
        return waitUntil(
                   [&] {
                       pump();
                       return closed || received.size() >= want;
                   },
                   seconds) &&
               received.size() >= want;
    }
    /// One whole answer with a Content-Length, taken off what was received.
    bool takeAnswer(std::string* head, std::string* body, double seconds = 20, bool headOnly = false) {
        if (!waitUntil(
                [&] {
                    pump();
                    return received.find("\r\n\r\n") != std::string::npos || closed;
                },
                seconds))
            return false;
        const auto end = received.find("\r\n\r\n");
        if (end == std::string::npos) return false;
        *head = received.substr(0, end + 4);
        std::size_t length = 0;
        const auto at = head->find("Content-Length: ");
        if (at != std::string::npos) length = std::stoull(head->substr(at + 16));
        if (headOnly || head->find("HTTP/1.1 416") == 0) length = 0;
        if (!waitFor(end + 4 + length, seconds)) return false;
        *body = received.substr(end + 4, length);
        received.erase(0, end + 4 + length);
        return true;
    }

    std::string received;
    bool closed = false;

private:
    int fd_ = -1;
};

inline std::string sha256(const std::string& bytes) {
    return pf::Hex::encode(pf::Digest::sha256(bytes));
}

/// A proxy on the main thread, and the simulated device with its files.
class ProxyFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(device.running());
        ProxyManagerImpl::Options options{pf::Thread::current(), folder.path() + "/tmp", {}, {}};
        customize(options);
        manager = ProxyManagerImpl::create(options);
        manager->initPlayerAndThread();
    }
    virtual void customize(ProxyManagerImpl::Options& options) { (void)options; }
    void TearDown() override {
        if (manager) {
            manager->stopDownloadAndPlayURL(nullptr, true);
            waitUntil([&] { return !manager->hasStatusTimer(); }, 5);
        }
        manager.reset();
        pf::test::runUntilIdle();
    }
    std::string addDeviceFile(const std::string& name, std::size_t size, unsigned seed = 1) {
        std::string bytes = pattern(size, seed);
        pftest::writeFile(folder.file("Data/" + name), bytes);
        return bytes;
    }
    pf::URLPtr deviceURL(const std::string& name) {
        return pf::URL::URLWithString(device.baseURL() + "/static/Data/" + name);
    }
    /// Adds the URL and waits for the self-test and the first device answer.
    DownloadAndPlayFilePtr startFile(const pf::URLPtr& url, bool playNow = false, bool vorrel = false) {
        manager->addDownloadAndPlayURL(url, false, vorrel, playNow, false);
        DownloadAndPlayFilePtr file;
        waitUntil(
            [&] {
                for (const auto& f : manager->downloadAndPlayFiles()) {
                    if (f->remoteURLOriginal->absoluteString() == url->absoluteString() &&
                        f->downloadStatus >= kDownloadAndPlayStarted)
                        file = f;
                }
                return file != nullptr;
            },
            20);
        return file;
    }
    std::uint16_t port() const { return manager->httpServer() ? manager->httpServer()->port() : 0; }
    /// The path the player asks for.
    static std::string localPath(const DownloadAndPlayFilePtr& f) {
        return f->localURL ? pf::URL::URLWithString(*f->localURL)->path() : std::string();
    }
    static std::string get(const DownloadAndPlayFilePtr& f, const std::string& extra,
                           const std::string& method = "GET") {
        return method + " " + localPath(f) + " HTTP/1.1\r\nHost: localhost\r\n" + extra + "\r\n";
    }

    pftest::TempDir folder;
    pftest::SimDevice device{pftest::SimDevice::Options{folder.path()}};
    std::shared_ptr<ProxyManagerImpl> manager;
};

}  // namespace dnptest
