/*
 * Runs a VLTCPServer between simulated players and a simulated device, and checks what each side
 * sees when the device answers, drops, stalls or disappears. Players block on threads of their
 * own, while the test's thread runs the main loop that the proxy needs to move bytes. Fake
 * services, installed before the server starts, supply the device's address and play the relay
 * that can bring it back at another one. The device records the requests it gets, so resumed
 * ranges can be compared with what the player received. Tests about timeouts replace the clock and
 * wait for socket events in real time.
 */
#include "app/transfers/streamingproxy/VLTCPServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "app/foundation/VLAlertManager.h"
#include "app/foundation/VLConnectionServices.h"
#include "app/transfers/streamingproxy/VLStreamingProxyServices.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/media/MoviePlayerViewController.h"
#include "support/Peers.h"
#include "support/SimDevice.h"
#include "support/app/ScreenSeamDoubles.h"

namespace {

using namespace std::chrono_literals;

// ---- peers and fakes ----

class ProxyFakeConnection : public VLConnectionServices {
public:
    // Tests change this while the server runs, to name a port where nobody listens or a second
    // device. The proxy sees the change the next time it asks.
    std::optional<std::string> address;
    std::optional<std::string> pelloranIPAddress() const override { return address; }
    std::optional<VLCurrentDevice> currentDevice() const override { return std::nullopt; }
    std::optional<std::string> UID() const override { return std::nullopt; }
    long connectedZRVType() const override { return 0; }
    std::optional<std::string> pelloranRevision() const override { return std::nullopt; }
    std::optional<std::string> hostname() const override { return std::nullopt; }
    std::optional<VLHostedAgent> selectedAgent() const override { return std::nullopt; }
    bool isGetCloudRootFoldersSupported() const override { return false; }
};

// Stands for the relay and the player screen. It counts reconnects and either finishes them itself
// or leaves the completion for the test to call at a chosen moment.
class ProxyFakeNeighbours : public NullStreamingProxyNeighbours {
public:
    bool relaySelected = false;
    int reconnects = 0;
    std::function<void(bool)> pendingCompletion;
    /// What a reconnect does; empty: the completion waits in pendingCompletion.
    std::function<bool()> onReconnect;
    std::vector<std::shared_ptr<pf::MoviePlayerViewController>> stopped;

    bool hasSelectedRelayDevice() const override { return relaySelected; }
    void reconnectWithCompletionHandler(std::function<void(bool)> completion) override {
        ++reconnects;
        if (!onReconnect) {
            pendingCompletion = std::move(completion);
            return;
        }
        // The hook runs on the caller's thread, so a new address is in place before the completion
        // is called from the other thread.
        const bool ok = onReconnect();
        // As the relay does: from its own queue.
        std::thread([completion = std::move(completion), ok] { completion(ok); }).detach();
    }
    std::string connectedZRVModelName() const override { return "Drive"; }
    // This name and the model name above appear in the text of the connection alert, which a test
    // compares word for word.
    std::string currentDeviceSSID() const override { return "HomeNet"; }
    void stopMoviePlayer(const std::shared_ptr<pf::MoviePlayerViewController>& c) override { stopped.push_back(c); }
};

// Bytes whose period is longer than any block, so that a shifted resume shows.
std::string proxyPattern(std::size_t n) {
    std::string s(n, '\0');
    // Without the i / 251 term the bytes would repeat every 256. With it, index 0 gives 0 and
    // index 256 gives 1, so data resumed 256 bytes off does not compare equal.
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 31 + i / 251) & 0xff);
    return s;
}

// Returns a blocking socket that the caller closes, or -1 when nobody listens. A read that gets
// nothing for 20 seconds fails, which bounds how long a player thread can hang.
int proxyConnect(std::uint16_t port, int receiveBuffer = 0) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    timeval bound{20, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    // Set before connect so that it shapes the window offered to the proxy. Tests use it to make
    // the player the slow side.
    if (receiveBuffer > 0) ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

struct ProxyResponse {
    std::string head;  // up to and with the empty line
    std::string body;
    bool complete = false;
    // In "HTTP/1.1 206 ..." the code takes positions 9 to 11. A head too short to hold one gives
    // 0.
    long status() const { return head.size() > 12 ? std::stol(head.substr(9, 3)) : 0; }
    // The search starts at a line break, so a name cannot match inside another field or in the
    // status line. The skip of 4 covers that break and the colon with its space. The match is case
    // sensitive, and a missing field gives an empty string.
    std::string field(const std::string& name) const {
        const auto at = head.find("\r\n" + name + ": ");
        if (at == std::string::npos) return {};
        const auto from = at + name.size() + 4;
        return head.substr(from, head.find("\r\n", from) - from);
    }
};

// A movie player on a thread of its own: it sends its bytes and reads the
// answers (their header, then Content-Length body bytes), `answers` of them
// or, with -1, as many as come until the end.
class ProxyPlayer {
public:
    // The lambda copies the arguments, so the thread does not depend on the caller's temporaries.
    ProxyPlayer(std::uint16_t port, std::string request, int answers = 1, bool isHead = false,
                std::function<void(std::size_t)> pace = {}, int receiveBuffer = 0)
        : thread_([=, this] { run(port, request, answers, isHead, pace, receiveBuffer); }) {}
    ~ProxyPlayer() {
        // A test that leaves early at a failed assertion still joins here, as destroying a running
        // std::thread would end the process.
        if (thread_.joinable()) thread_.join();
    }
    // Runs the main loop while waiting, since the proxy could not answer otherwise. The results
    // may be read only after it returned true, because the join is what hands them over from the
    // player's thread. A second call is harmless.
    bool finish(double seconds = 30) {
        const bool ok = pf::test::runUntil([&] { return done_.load(); }, seconds);
        if (ok && thread_.joinable()) thread_.join();
        return ok;
    }
    bool done() const { return done_.load(); }
    std::vector<ProxyResponse> responses;
    std::string rest;  // bytes after the last whole answer, up to the end
    bool closedByProxy = false;

private:
    void run(std::uint16_t port, const std::string& request, int answers, bool isHead,
             const std::function<void(std::size_t)>& pace, int receiveBuffer) {
        const int fd = proxyConnect(port, receiveBuffer);
        if (fd >= 0) {
            ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
            std::string in;
            char buf[16384];
            std::size_t total = 0;
            // Buffered bytes are parsed before more are read, because one recv can bring several
            // pipelined answers. Otherwise the loop could block for data it already has.
            for (int i = 0; answers < 0 || i < answers;) {
                const auto end = in.find("\r\n\r\n");
                if (end != std::string::npos) {
                    ProxyResponse r;
                    r.head = in.substr(0, end + 4);
                    const std::string length = r.field("Content-Length");
                    // An answer to HEAD announces a length but carries no body, so waiting for
                    // that many bytes would never end.
                    const std::size_t want = isHead || length.empty() ? 0 : std::stoul(length);
                    if (in.size() >= end + 4 + want) {
                        r.body = in.substr(end + 4, want);
                        r.complete = true;
                        // Only whole answers are taken out of the buffer. A truncated one stays
                        // there and ends up in rest, where tests look at what did arrive.
                        in.erase(0, end + 4 + want);
                        responses.push_back(std::move(r));
                        ++i;
                        continue;
                    }
                }
                const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                if (n <= 0) {
                    // True only for an orderly close. A timeout or a reset gives a negative result
                    // and leaves it false.
                    closedByProxy = n == 0;
                    break;
                }
                in.append(buf, static_cast<std::size_t>(n));
                total += static_cast<std::size_t>(n);
                // Runs on the player's thread, so a sleep in it slows the reading without holding
                // up the proxy.
                if (pace) pace(total);
            }
            rest = in;
            ::close(fd);
        }
        done_ = true;
        // The main loop may be asleep with nothing else to wake it, so it is woken after the flag
        // is set and then sees the change.
        pf::RunLoop::main().wakeUp();
    }
    std::atomic<bool> done_{false};
    // Declared last so that the other members are constructed before the thread starts to use
    // them.
    std::thread thread_;
};

// Under a manual clock: runs the main loop as socket events come, without
// moving time, until the predicate holds or `seconds` of real time passed.
bool proxyRunRealUntil(const std::function<bool()>& predicate, double seconds) {
    std::mutex m;
    std::condition_variable cv;
    bool finished = false;
    std::atomic<bool> expired{false};
    // Real time is kept by a thread on a condition variable, because timers of the main loop stand
    // still with the manual clock. The predicate is evaluated several times, so it must bear
    // repetition.
    std::thread watchdog([&] {
        std::unique_lock lock(m);
        if (!cv.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return finished; })) {
            expired = true;
            // The flag is set first, then an empty block wakes the loop from its open-ended wait
            // so that it notices.
            pf::RunLoop::main().perform([] {});
        }
    });
    while (!predicate() && !expired) {
        pf::test::runUntilIdle();
        // Checked again because the work just run may have met the predicate. Going to sleep then
        // could mean waiting for an event that does not come.
        if (predicate() || expired) break;
        pf::RunLoop::main().runMode(pf::RunLoop::kDefaultMode, pf::Date::distantFuture());
    }
    {
        std::lock_guard lock(m);
        // Set under the mutex, so the watchdog cannot miss it between its check and its wait.
        finished = true;
    }
    cv.notify_all();
    watchdog.join();
    return predicate();
}

class StreamingProxyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(device.running());
        connection->address = device.address();
        // The providers are in place before the server starts, so the first request already finds
        // the fakes.
        VLConnectionServicesProvider::setCurrent(connection);
        VLStreamingProxyServicesProvider::setCurrent(neighbours);
        server = VLTCPServer::create("Proxy HTTP Server", 0);
        ASSERT_TRUE(server->start());
        ASSERT_NE(server->port(), 0);
    }
    void TearDown() override {
        // The server stops while the fakes are still installed, and only then are they withdrawn.
        // The alert manager is shared by the process, so an alert left behind would show up in the
        // next test.
        server->stop();
        VLAlertManager::sharedManager()->discardAllAlerts();
        VLStreamingProxyServicesProvider::setCurrent(nullptr);
        VLConnectionServicesProvider::setCurrent(nullptr);
    }
    // The file lies under Data/ in the library and is asked for as /static/Data/ plus its name.
    // The returned bytes are what a player must receive.
    std::string addFile(const std::string& name, std::size_t size) {
        std::string bytes = proxyPattern(size);
        pftest::writeFile(library.file("Data/" + name), bytes);
        return bytes;
    }
    // The extra text must consist of whole header lines, each with its own line end, because the
    // last line break added here closes the header.
    std::string get(const std::string& path, const std::string& extra = {}) {
        return "GET /" + VLTCPServer::pathToken() + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + extra + "\r\n";
    }
    bool alertShown() { return VLAlertManager::sharedManager()->isQueuingAlertWithTag(1056); }
    /// Answers of the file are held after `n` bytes and cut when let go, `times` times; each is
    /// let go once the proxy has the bytes (of connection `index`), so the cut loses none.
    void cutAfterDelivery(const std::string& file, long n, int times, std::size_t index) {
        pftest::SimDevice::FileImpairment cut;
        // Both limits are equal: the device holds the answer at that byte, and once let go it cuts
        // there without sending more.
        cut.stallAfter = n;
        cut.dropAfter = n;
        device.impairFile(file, cut, times);
        pendingCuts = {n, times, index};
    }
    // Each round waits for the total delivered so far. With 200000 bytes and two cuts it waits for
    // 200000, then for 400000, and lets the device go only after that, which makes the Range of
    // the next attempt exact. Call it after the player has started, as it runs the loop until the
    // bytes came.
    void letCutsGo() {
        const long n = std::get<0>(pendingCuts);
        const int times = std::get<1>(pendingCuts);
        const std::size_t index = std::get<2>(pendingCuts);
        for (std::uint64_t attempt = 1; attempt <= static_cast<std::uint64_t>(times); ++attempt) {
            ASSERT_TRUE(pf::test::runUntil(
                [&] {
                    const auto& c = server->connections();
                    // The connection or its request may not exist yet on the first passes, so both
                    // are checked before the count is read.
                    return c.size() > index && !c[index]->httpRequests().empty() &&
                           c[index]->httpRequests().front()->deliveredBodyBytes() >=
                               attempt * static_cast<std::uint64_t>(n);
                },
                20));
            ASSERT_EQ(device.waitStalled(1), 1);
            device.releaseStalled();
        }
    }
    // Bytes per cut, number of cuts and index of the connection, as cutAfterDelivery left them for
    // letCutsGo.
    std::tuple<long, int, std::size_t> pendingCuts{0, 0, 0};

    pftest::TempDir library;
    // Declared after the library, whose path it is built with, so it is also destroyed before that
    // directory.
    pftest::SimDevice device{pftest::SimDevice::Options{library.path()}};
    std::shared_ptr<ProxyFakeConnection> connection = std::make_shared<ProxyFakeConnection>();
    std::shared_ptr<ProxyFakeNeighbours> neighbours = std::make_shared<ProxyFakeNeighbours>();
    VLTCPServerPtr server;
};

// ---- listening ----

TEST_F(StreamingProxyTest, ListensOnOnePortForBothLoopbacksAndTheSamePortAfterStop) {
    const std::uint16_t port = server->port();
    EXPECT_TRUE(server->start());  // listening already: nothing new
    EXPECT_EQ(server->port(), port);
    const int c = proxyConnect(port);
    ASSERT_GE(c, 0);
    // Waits for the accept, so that the close afterwards is seen as the end of a known connection.
    ASSERT_TRUE(pf::test::runUntil([&] { return server->connections().size() == 1; }, 10));
    ::close(c);
    ASSERT_TRUE(pf::test::runUntil([&] { return server->connections().empty(); }, 10));
    server->stop();
    EXPECT_FALSE(server->isListening());
    EXPECT_EQ(proxyConnect(port), -1);
    server->stop();  // harmless when stopped
    EXPECT_FALSE(server->connectionFailed());
    ASSERT_TRUE(server->start());
    // The server was created with port 0, yet it returns to the port it first got. Local URLs made
    // before the stop therefore keep naming the right port.
    EXPECT_EQ(server->port(), port);
    EXPECT_EQ(server->localURLForPath("/static/Data/a.mp4?x=1"),
              "http://127.0.0.1:" + std::to_string(port) + "/" + VLTCPServer::pathToken() + "/static/Data/a.mp4?x=1");
    EXPECT_EQ(VLTCPServer::pathToken().size(), 32u);
}

// ---- forwarding ----

TEST_F(StreamingProxyTest, RangeHeadersAndQueryReachTheDeviceAndThe206ReachesThePlayerUnchanged) {
    const std::string bytes = addFile("clip.mp4", 300000);
    ProxyPlayer player(server->port(),
                       get("/static/Data/clip.mp4?alt=1&fmt=mp4", "Range: bytes=1000-1999\r\nX-Player: 7\r\n"));
    ASSERT_TRUE(player.finish());
    ASSERT_EQ(player.responses.size(), 1u);
    const ProxyResponse& r = player.responses[0];
    EXPECT_EQ(r.status(), 206);
    EXPECT_EQ(r.field("Content-Range"), "bytes 1000-1999/300000");
    // Both ends of a byte range are included, so 1000-1999 is exactly 1000 bytes.
    EXPECT_EQ(r.body, bytes.substr(1000, 1000));
    auto seen = device.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].target, "/static/Data/clip.mp4?alt=1&fmt=mp4");  // the query kept
    EXPECT_EQ(seen[0].header("Range"), "bytes=1000-1999");
    EXPECT_EQ(seen[0].header("X-Player"), "7");
    EXPECT_EQ(seen[0].header("Host"), device.address());
}

TEST_F(StreamingProxyTest, APathWithSpacesAndAmpersandsReachesTheDeviceEncoded) {
    const std::string bytes = addFile("my clip & more.mp4", 5000);
    ProxyPlayer player(server->port(), get("/static/Data/my%20clip%20&%20more.mp4"));
    ASSERT_TRUE(player.finish());
    ASSERT_EQ(player.responses.size(), 1u);
    EXPECT_EQ(player.responses[0].status(), 200);
    EXPECT_EQ(player.responses[0].body, bytes);
    ASSERT_EQ(device.requests().size(), 1u);
    // The bare ampersand gets encoded while %20 stays as it is, so the path is not encoded a
    // second time.
    EXPECT_EQ(device.requests()[0].target, "/static/Data/my%20clip%20%26%20more.mp4");
}

TEST_F(StreamingProxyTest, PipelinedRequestsAreAnsweredInOrderAndHeadHasNoBody) {
    const std::string bytes = addFile("clip.mp4", 70000);
    const std::string head = "HEAD /" + VLTCPServer::pathToken() + "/static/Data/clip.mp4 HTTP/1.1\r\nHost: x\r\n\r\n";
    // Both requests leave in one send. The open range from 60000 of a 70000 byte file covers the
    // last 10000 bytes.
    ProxyPlayer player(
        server->port(),
        get("/static/Data/clip.mp4", "Range: bytes=0-9\r\n") + get("/static/Data/clip.mp4", "Range: bytes=60000-\r\n"),
        2);
    ASSERT_TRUE(player.finish());
    ASSERT_EQ(player.responses.size(), 2u);
    EXPECT_EQ(player.responses[0].body, bytes.substr(0, 10));
    EXPECT_EQ(player.responses[1].body, bytes.substr(60000));
    ProxyPlayer headPlayer(server->port(), head, 1, true);
    ASSERT_TRUE(headPlayer.finish());
    ASSERT_EQ(headPlayer.responses.size(), 1u);
    EXPECT_EQ(headPlayer.responses[0].status(), 200);
    EXPECT_EQ(headPlayer.responses[0].field("Content-Length"), "70000");
    // Body bytes that arrived along with the header would be left over here, since a HEAD answer
    // is taken without a body.
    EXPECT_EQ(headPlayer.rest, "");
}

TEST_F(StreamingProxyTest, OnlyTokenPathsAndGetOrHeadAreServed) {
    addFile("clip.mp4", 100);
    struct Case {
        const char* what;
        std::string request;
        long status;
    } cases[] = {
        {"no token", "GET /static/Data/clip.mp4 HTTP/1.1\r\nHost: x\r\n\r\n", 404},
        {"another token", "GET /" + std::string(32, 'a') + "/static/Data/clip.mp4 HTTP/1.1\r\n\r\n", 404},
        {"the token as a prefix", "GET /" + VLTCPServer::pathToken() + "x/static/Data/clip.mp4 HTTP/1.1\r\n\r\n", 404},
        {"POST", "POST /" + VLTCPServer::pathToken() + "/static/Data/clip.mp4 HTTP/1.1\r\nContent-Length: 2\r\n\r\nab",
         405},
        {"binary garbage", std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\r\n\r\n", 14), 400},
        {"a request line of 70 KiB", "GET /" + std::string(70 * 1024, 'a') + " HTTP/1.1\r\n\r\n", 400},
        {"a header that never ends", "GET / HTTP/1.1\r\nX: " + std::string(70 * 1024, 'h'), 400},
    };
    for (const Case& c : cases) {
        // With -1 the player reads until the connection ends, which shows both that there is
        // exactly one answer and that the proxy closes after it.
        ProxyPlayer player(server->port(), c.request, -1);
        ASSERT_TRUE(player.finish()) << c.what;
        ASSERT_EQ(player.responses.size(), 1u) << c.what;
        EXPECT_EQ(player.responses[0].status(), c.status) << c.what;
        EXPECT_TRUE(player.closedByProxy) << c.what;
    }
    // Every refusal must come from the proxy itself, before anything is asked of the device.
    EXPECT_TRUE(device.requests().empty());
    EXPECT_TRUE(pf::test::runUntil([&] { return server->connections().empty(); }, 10));
}

TEST_F(StreamingProxyTest, ASilentClientAndOneThatVanishesMidAnswerLeaveOthersServed) {
    const std::string bytes = addFile("big.mp4", 4 * 1024 * 1024);
    const int silent = proxyConnect(server->port());
    ASSERT_GE(silent, 0);
    {
        // The small receive buffer against a 4 MiB file makes sure that most of the answer is
        // still to come when this client goes away.
        const int vanishing = proxyConnect(server->port(), 4096);
        const std::string request = get("/static/Data/big.mp4");
        ::send(vanishing, request.data(), request.size(), 0);
        ASSERT_TRUE(pf::test::runUntil([&] { return device.requests().size() == 1; }, 10));
        char some[1000];
        ASSERT_TRUE(pf::test::runUntil([&] { return ::recv(vanishing, some, sizeof some, MSG_DONTWAIT) > 0; }, 10));
        // A linger time of zero makes close send a reset instead of an orderly end, as when a
        // client vanishes.
        linger hard{1, 0};
        ::setsockopt(vanishing, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        ::close(vanishing);
    }
    ASSERT_TRUE(pf::test::runUntil([&] { return server->connections().size() == 1; }, 10));  // the silent one
    ProxyPlayer player(server->port(), get("/static/Data/big.mp4", "Range: bytes=5-9\r\n"));
    ASSERT_TRUE(player.finish());
    ASSERT_EQ(player.responses.size(), 1u);
    EXPECT_EQ(player.responses[0].body, bytes.substr(5, 5));
    ::close(silent);
    EXPECT_TRUE(pf::test::runUntil([&] { return server->connections().empty(); }, 10));
}

// ---- answers the player must not see, retries and the server's failure handling ----

TEST_F(StreamingProxyTest, ADevicesErrorAnswerReachesThePlayerAndTheProxyServesTheNextGoodRange) {
    const std::string bytes = addFile("clip.mp4", 300000);
    struct Case {
        const char* what;
        std::string request;
        long status;
    };
    // The file ends at byte 299999, so a range from 300000 on already has nothing to give. A range
    // the device cannot use, or a list of them, is answered with the whole file and 200, which the
    // proxy passes on.
    const std::vector<Case> cases = {
        {"a missing file", get("/static/Data/missing.mp4"), 404},
        {"a range at the end", get("/static/Data/clip.mp4", "Range: bytes=300000-\r\n"), 416},
        {"a range past the end", get("/static/Data/clip.mp4", "Range: bytes=400000-400010\r\n"), 416},
        {"a suffix range", get("/static/Data/clip.mp4", "Range: bytes=-500\r\n"), 206},
        {"several ranges", get("/static/Data/clip.mp4", "Range: bytes=0-9,20-29\r\n"), 200},
        {"a malformed range", get("/static/Data/clip.mp4", "Range: bytes=ab-\r\n"), 200},
        {"a malformed request", "GET\r\n\r\n", 400},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so the count below belongs to this request alone.
        device.clearRequests();
        ProxyPlayer refused(server->port(), c.request);
        ASSERT_TRUE(refused.finish());
        ASSERT_EQ(refused.responses.size(), 1u);
        EXPECT_EQ(refused.responses[0].status(), c.status);
        // The count may be 0, because the malformed request is answered without asking the device.
        EXPECT_LE(device.requests().size(), 1u) << "an answer is no failure: not asked again";
        EXPECT_TRUE(server->isListening());
        EXPECT_FALSE(server->connectionFailed());

        ProxyPlayer next(server->port(), get("/static/Data/clip.mp4", "Range: bytes=1000-1999\r\n"));
        ASSERT_TRUE(next.finish());
        ASSERT_EQ(next.responses.size(), 1u);
        EXPECT_EQ(next.responses[0].status(), 206);
        EXPECT_TRUE(next.responses[0].body == bytes.substr(1000, 1000));
    }
    EXPECT_FALSE(alertShown());
    EXPECT_EQ(neighbours->reconnects, 0);
}

TEST_F(StreamingProxyTest, ALostDeviceWithNoRelayStopsTheServerWithTheAlertWhoseCloseButtonStopsThePlayer) {
    auto controller = pf::MoviePlayerViewController::create();
    server->setMoviePlayerViewController(controller);
    // A port where nobody listens makes each attempt to reach the device fail at once.
    connection->address = "127.0.0.1:" + std::to_string(pftest::freeLoopbackPort());
    ProxyPlayer player(server->port(), get("/static/Data/clip.mp4"), -1);
    ASSERT_TRUE(player.finish());
    EXPECT_TRUE(player.responses.empty());
    EXPECT_EQ(player.rest, "") << "no headerless bytes on the wire";
    EXPECT_TRUE(player.closedByProxy);
    EXPECT_FALSE(server->isListening());
    // With no relay device chosen there is nothing to reconnect through, so the server goes
    // straight to stopping and the alert.
    EXPECT_EQ(neighbours->reconnects, 0);  // no relay device
    ASSERT_TRUE(alertShown());
    auto alerts = VLAlertManager::sharedManager()->retrieveAllAlertsWithSpecificTag(true, 1056, false, nullptr);
    ASSERT_EQ(alerts.size(), 1u);
    auto alert = std::dynamic_pointer_cast<pf::AlertView>(alerts[0]);
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Connection failed.");
    EXPECT_EQ(
        alert->message(),
        "Confirm that your Drive device is powered on. Also, make sure that the mobile device is connected to the "
        "HomeNet device's Wi-Fi or, that they are both connected to the same Wi-Fi.");
    server->clickedButtonAtIndex(alert, 0);  // Continue
    EXPECT_TRUE(neighbours->stopped.empty());
    server->clickedButtonAtIndex(alert, 1);  // Close Player
    ASSERT_EQ(neighbours->stopped.size(), 1u);
    EXPECT_EQ(neighbours->stopped[0], controller);
    // This list holds a strong reference too, so it must be emptied along with the local pointer
    // for the controller to be really gone.
    neighbours->stopped.clear();
    controller.reset();
    server->clickedButtonAtIndex(alert, 1);  // the player has gone: nothing
    EXPECT_TRUE(neighbours->stopped.empty());
}

TEST_F(StreamingProxyTest, ADropAfterBytesReachedThePlayerContinuesWithTheRightRange) {
    const std::string bytes = addFile("clip.mp4", 2 * 1024 * 1024);
    device.impairFile("clip.mp4", pftest::SimDevice::FileImpairment::dropping(700001));
    ProxyPlayer player(server->port(), get("/static/Data/clip.mp4", "Range: bytes=100-\r\n"));
    ASSERT_TRUE(player.finish());
    ASSERT_EQ(player.responses.size(), 1u);
    EXPECT_EQ(player.responses[0].status(), 206);
    // The player must see the header of the first device answer only. The continuation brings a
    // header of its own, which may not show up in the stream.
    EXPECT_EQ(player.responses[0].field("Content-Range"), "bytes 100-2097151/2097152");
    EXPECT_TRUE(player.responses[0].body == bytes.substr(100)) << "byte-exact across the drop";
    // The cut loses what was on its way: the continuation starts after what the player got.
    auto seen = device.requests();
    // One request before the drop and one after it: a single cut is mended without involving the
    // relay or the user.
    ASSERT_EQ(seen.size(), 2u);
    const std::string range = seen[1].header("Range").value_or("");
    ASSERT_EQ(range.substr(0, 6), "bytes=");
    ASSERT_EQ(range.back(), '-');
    const long next = std::stol(range.substr(6));
    EXPECT_GE(next, 100);
    // The exact start depends on how many of the 700001 bytes got through before the cut, so only
    // its limits are checked: from 100, when none did, to 700101, when all did.
    EXPECT_LE(next, 100 + 700001);
    EXPECT_FALSE(alertShown());
}

TEST_F(StreamingProxyTest, ADropWhenTheDeviceThenIgnoresTheRangeClosesThePlayersConnection) {
    const std::string bytes = addFile("clip.mp4", 1024 * 1024);
    // Every answer starts at byte 0 whatever the Range, and is cut after 300000 bytes.
    pftest::SimDevice::FileImpairment impairment = pftest::SimDevice::FileImpairment::ignoringRange();
    // Combined with the ignored Range, the retry gets the file from byte 0 again. Appending that
    // to what the player already has would corrupt the movie, so the proxy has to give up the
    // connection.
    impairment.dropAfter = 300000;
    device.impairFile("clip.mp4", impairment, 3);
    ProxyPlayer player(server->port(), get("/static/Data/clip.mp4"));
    ASSERT_TRUE(player.finish());
    // No answer can be whole, as the announced length is 1 MiB and the proxy stops after the first
    // part. What did arrive is in rest.
    ASSERT_TRUE(player.responses.empty());
    // The cut may take the header with it (what was on its way is lost): then nothing reaches the player.
    const auto headEnd = player.rest.find("\r\n\r\n");
    if (headEnd == std::string::npos) {
        EXPECT_EQ(player.rest, "") << "no headerless bytes";
        return;
    }
    EXPECT_EQ(player.rest.substr(0, 15), "HTTP/1.1 200 OK");
    const std::string body = player.rest.substr(headEnd + 4);
    EXPECT_LE(body.size(), 300000u);
    EXPECT_TRUE(body == bytes.substr(0, body.size())) << "the first answer's part, nothing of the second";
    EXPECT_EQ(device.requests().size(), 2u);
    EXPECT_TRUE(player.closedByProxy);
}

TEST_F(StreamingProxyTest, ASlowReaderGetsEveryByteWhileTheQueueStaysBounded) {
    const std::string bytes = addFile("big.mp4", 8 * 1024 * 1024);
    std::size_t most = 0;
    ProxyPlayer player(
        server->port(), get("/static/Data/big.mp4"), 1, false,
        [](std::size_t total) {
            // One millisecond after each read over the first 4 MiB lets data pile up in the proxy.
            // Full speed afterwards keeps the test short.
            if (total < 4 * 1024 * 1024) std::this_thread::sleep_for(1ms);
        },
        16384);
    ASSERT_TRUE(pf::test::runUntil(
        [&] {
            // The predicate runs on the main loop again and again, which makes it a handy place to
            // sample the largest amount waiting.
            for (const auto& c : server->connections()) most = std::max(most, c->pendingOutputBytes());
            return player.done();
        },
        60));
    ASSERT_TRUE(player.finish());
    ASSERT_EQ(player.responses.size(), 1u);
    EXPECT_TRUE(player.responses[0].body == bytes);
    // Without this lower bound the check of the upper one could pass merely because nothing ever
    // had to wait.
    EXPECT_GT(most, 64u * 1024) << "the player was the slow side";
    // What waits for the player: the connection's queue, and the device stream's pipe (the body is
    // plain and of known length).
    EXPECT_LE(most, kVLTCPConnectionPendingLimit + kVLHTTPRequestBodyPipe);
}

// ---- the relay: reconnect, re-target, resume ----

TEST_F(StreamingProxyTest, AfterTwoFailuresTheRelayReconnectsAndTheRequestContinuesAtTheNewAddress) {
    pftest::TempDir otherLibrary;
    pftest::SimDevice moved{pftest::SimDevice::Options{otherLibrary.path()}};
    ASSERT_TRUE(moved.running());
    const std::string bytes = addFile("clip.mp4", 1024 * 1024);
    pftest::writeFile(otherLibrary.file("Data/clip.mp4"), bytes);
    neighbours->relaySelected = true;
    // The address changes before success is reported, so the continuation already goes to the
    // second device.
    neighbours->onReconnect = [&] {
        connection->address = moved.address();  // the tunnel came back on another port
        return true;
    };
    cutAfterDelivery("clip.mp4", 200000, 2, 0);
    ProxyPlayer player(server->port(), get("/static/Data/clip.mp4?v=2"));
    // Has to come before finish: the device holds its answer at each cut and the player could not
    // complete until it is let go.
    letCutsGo();
    ASSERT_TRUE(player.finish());
    ASSERT_EQ(player.responses.size(), 1u);
    EXPECT_TRUE(player.responses[0].body == bytes);
    EXPECT_EQ(neighbours->reconnects, 1);
    auto first = device.requests();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_FALSE(first[0].header("Range"));
    EXPECT_EQ(first[1].header("Range"), "bytes=200000-");
    auto second = moved.requests();
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].target, "/static/Data/clip.mp4?v=2");
    // The first attempt delivered 200000 bytes and the retry from there another 200000, so the new
    // device is asked from 400000 on. The player sees one unbroken body.
    EXPECT_EQ(second[0].header("Range"), "bytes=400000-");
    EXPECT_EQ(second[0].header("Host"), moved.address());
    EXPECT_FALSE(server->connectionFailed());
    EXPECT_TRUE(server->isListening());
    EXPECT_FALSE(alertShown());
}

TEST_F(StreamingProxyTest, AfterAReconnectOnlyConnectionsThatHadBytesGoOnAndThePausedRestClose) {
    const std::string bytes = addFile("clip.mp4", 1024 * 1024);
    addFile("held.mp4", 1000);
    neighbours->relaySelected = true;
    // One player waits for an answer that does not come; the other gets bytes, then loses its device twice.
    device.holdUnanswered("held.mp4");
    ProxyPlayer waiting(server->port(), get("/static/Data/held.mp4"));
    // Waiting for this request makes sure the held player is connection 0, so that index 1 in the
    // cuts means the other one.
    ASSERT_TRUE(pf::test::runUntil([&] { return device.requests().size() == 1; }, 10));
    cutAfterDelivery("clip.mp4", 200000, 2, 1);
    ProxyPlayer fed(server->port(), get("/static/Data/clip.mp4"));
    letCutsGo();
    // No reconnect hook is set, so the fake keeps the completion. That leaves time to look at the
    // paused state before the relay answers.
    ASSERT_TRUE(pf::test::runUntil([&] { return server->connectionFailed() && neighbours->pendingCompletion; }, 20));
    ASSERT_EQ(server->connections().size(), 2u);
    for (const auto& c : server->connections()) EXPECT_TRUE(c->isPaused());
    auto completion = std::move(neighbours->pendingCompletion);
    // Called from another thread, as the relay would, and joined at once. The main loop stands
    // still during the join, so the completion must return without waiting for it.
    std::thread([completion] { completion(true); }).join();
    ASSERT_TRUE(fed.finish());
    ASSERT_TRUE(waiting.finish());
    ASSERT_EQ(fed.responses.size(), 1u);
    EXPECT_TRUE(fed.responses[0].body == bytes);
    EXPECT_TRUE(waiting.responses.empty());
    EXPECT_TRUE(waiting.closedByProxy) << "closed, so that the player asks again";
    EXPECT_EQ(neighbours->reconnects, 1);
    // One connection could be resumed, which is enough to keep the server running.
    EXPECT_TRUE(server->isListening());
    EXPECT_FALSE(alertShown());
    device.reset();
}

TEST_F(StreamingProxyTest, FailuresBeforeTheReconnectCompletesAskForOneReconnect) {
    connection->address = "127.0.0.1:" + std::to_string(pftest::freeLoopbackPort());  // the tunnel is down
    neighbours->relaySelected = true;
    ProxyPlayer a(server->port(), get("/static/Data/a.mp4"));
    ProxyPlayer b(server->port(), get("/static/Data/b.mp4"));
    ASSERT_TRUE(pf::test::runUntil(
        [&] {
            std::size_t paused = 0;
            // The flag counts as 0 or 1. Both connections must be paused before the reconnect
            // count means anything, since the second failure could otherwise still be on its way.
            for (const auto& c : server->connections()) paused += c->isPaused();
            return paused == 2;
        },
        10));
    EXPECT_EQ(neighbours->reconnects, 1);
    EXPECT_TRUE(server->connectionFailed());
    // Back, but neither had received a byte: nothing to resume.
    auto completion = std::move(neighbours->pendingCompletion);
    std::thread([completion] { completion(true); }).join();
    ASSERT_TRUE(a.finish());
    ASSERT_TRUE(b.finish());
    EXPECT_TRUE(a.closedByProxy && b.closedByProxy);
    // A successful reconnect is not enough: with no connection to resume, the server stops and
    // shows the alert.
    EXPECT_FALSE(server->isListening());
    EXPECT_TRUE(server->connections().empty());
    EXPECT_TRUE(alertShown());
}

TEST_F(StreamingProxyTest, AFailedReconnectStopsTheServerWithTheAlert) {
    connection->address = "127.0.0.1:" + std::to_string(pftest::freeLoopbackPort());
    neighbours->relaySelected = true;
    // The relay reports failure, so the new attempt is not made and the server ends as it does
    // without a relay.
    neighbours->onReconnect = [] { return false; };
    ProxyPlayer player(server->port(), get("/static/Data/a.mp4"));
    ASSERT_TRUE(player.finish());
    EXPECT_EQ(neighbours->reconnects, 1);
    EXPECT_FALSE(server->isListening());
    EXPECT_TRUE(alertShown());
}

// ---- time ----

TEST_F(StreamingProxyTest, TenSilentSecondsFailAnAttemptOnceRetriedThenTheServerGivesUp) {
    // Created before the player, so the time limits of the proxy are measured on the manual clock
    // from the start.
    pf::test::ManualClockScope clock;
    addFile("clip.mp4", 1000);
    device.setSilent(true);
    ProxyPlayer player(server->port(), get("/static/Data/clip.mp4"));
    ASSERT_TRUE(proxyRunRealUntil([&] { return device.requests().size() == 1; }, 10));
    // At 9.9 seconds the attempt must still be alive. The 0.2 added below brings it to 10.1 and
    // past the limit of ten.
    clock.advance(9.9);
    pf::test::runUntilIdle();
    EXPECT_EQ(device.requests().size(), 1u);
    clock.advance(0.2);  // the first attempt times out and is retried
    ASSERT_TRUE(proxyRunRealUntil([&] { return device.requests().size() == 2; }, 10));
    EXPECT_FALSE(alertShown());
    clock.advance(10.1);
    ASSERT_TRUE(proxyRunRealUntil([&] { return alertShown(); }, 10));
    EXPECT_FALSE(server->isListening());
    // The time limit of finish would not run out on a clock that stands still, so it is asked with
    // 0 and the outer helper does the waiting.
    ASSERT_TRUE(proxyRunRealUntil([&] { return player.finish(0); }, 10));
    EXPECT_TRUE(player.responses.empty());
    device.setSilent(false);
}

TEST_F(StreamingProxyTest, ADeviceStalledMidBodyFailsTheAttemptAfterTenSilentSecondsAndTheRetryGoesOnFromThere) {
    pf::test::ManualClockScope clock;
    const std::string bytes = addFile("clip.mp4", 3 * 1024 * 1024);
    // Past a MiB, so that the body is well under way when the device goes quiet.
    constexpr long kStall = 1500001;
    pftest::SimDevice::FileImpairment cut;
    cut.stallAfter = kStall;
    cut.dropAfter = kStall;
    device.impairFile("clip.mp4", cut, 1);
    ProxyPlayer player(server->port(), get("/static/Data/clip.mp4"));
    // Gives 0 until the connection and its request exist, so it can be polled from the very
    // beginning.
    const auto delivered = [&]() -> std::uint64_t {
        const auto& c = server->connections();
        if (c.empty() || c[0]->httpRequests().empty()) return 0;
        return c[0]->httpRequests().front()->deliveredBodyBytes();
    };
    // The device holds its answer at this byte, so the count comes to rest exactly there and the
    // Range of the retry can be foretold.
    ASSERT_TRUE(proxyRunRealUntil([&] { return delivered() == static_cast<std::uint64_t>(kStall); }, 20));
    ASSERT_EQ(device.waitStalled(1), 1);
    clock.advance(9.9);
    pf::test::runUntilIdle();
    EXPECT_EQ(device.requests().size(), 1u) << "bytes came less than ten seconds ago";
    clock.advance(0.2);
    ASSERT_TRUE(proxyRunRealUntil([&] { return device.requests().size() == 2; }, 10));
    EXPECT_EQ(device.requests()[1].header("Range"), "bytes=" + std::to_string(kStall) + "-");
    // The impairment was set for one answer only, so the second request is served in full. Letting
    // the first go merely ends the connection that was given up.
    device.releaseStalled();
    ASSERT_TRUE(proxyRunRealUntil([&] { return player.finish(0); }, 20));
    ASSERT_EQ(player.responses.size(), 1u);
    EXPECT_TRUE(player.responses[0].body == bytes);
    EXPECT_FALSE(alertShown());
}

}  // namespace

namespace {

// A command's standard output, run on a thread of its own while the main loop serves.
std::string proxyRunCommand(const std::string& command) {
    std::string out;
    std::atomic<bool> done{false};
    // The command blocks until its output ends, and a proxied one needs the main loop to get any
    // data, so it cannot run on the main thread.
    std::thread runner([&] {
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            char buf[4096];
            std::size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0) out.append(buf, n);
            ::pclose(pipe);
        }
        done = true;
        pf::RunLoop::main().wakeUp();
    });
    pf::test::runUntil([&] { return done.load(); }, 60);
    runner.join();
    return out;
}

TEST_F(StreamingProxyTest, AMediaReaderSeesTheSameStreamsAndDurationThroughTheProxy) {
    // The space in the name makes the reader ask for an encoded path, which has to survive the
    // proxy as well.
    const std::string movie = library.file("Data/movie one.mp4");
    const int made = std::system(("ffmpeg -v error -y -f lavfi -i testsrc=duration=3:size=160x120:rate=10 -f lavfi "
                                  "-i sine=duration=3 -c:v mpeg4 -c:a aac -shortest -movflags +faststart '" +
                                  movie + "' </dev/null")
                                     .c_str());
    ASSERT_EQ(made, 0) << "ffmpeg could not make the movie";
    const std::string probe =
        "ffprobe -v error -show_entries format=duration:stream=codec_type,codec_name,nb_frames "
        "-of compact '";
    const std::string direct = proxyRunCommand(probe + device.baseURL() + "/static/Data/movie%20one.mp4'");
    const std::string proxied = proxyRunCommand(probe + server->localURLForPath("/static/Data/movie%20one.mp4") + "'");
    // The direct output is checked first, because two empty or failed runs would also be equal to
    // each other.
    EXPECT_NE(direct.find("codec_type=video"), std::string::npos) << direct;
    EXPECT_NE(direct.find("codec_type=audio"), std::string::npos) << direct;
    EXPECT_NE(direct.find("duration=3.0"), std::string::npos) << direct;
    EXPECT_EQ(proxied, direct);
    // A reader that seeks: the frames from the middle on, decoded through the proxy.
    const std::string seekDirect = proxyRunCommand("ffmpeg -v error -ss 1.5 -i '" + device.baseURL() +
                                                   "/static/Data/movie%20one.mp4' -f framemd5 - </dev/null");
    // Seeking makes the reader ask for ranges in the middle of the file. The checksums of the
    // decoded frames show whether the proxy brought back the same bytes for them.
    const std::string seekProxied =
        proxyRunCommand("ffmpeg -v error -ss 1.5 -i '" + server->localURLForPath("/static/Data/movie%20one.mp4") +
                        "' -f framemd5 - </dev/null");
    EXPECT_GT(seekDirect.size(), 100u);
    EXPECT_EQ(seekProxied, seekDirect);
}

}  // namespace
