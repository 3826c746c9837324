#include "platform/net/HTTPReadStream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/foundation/Date.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/RunLoopSource.h"
#include "platform/foundation/Thread.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/net/NetworkErrors.h"
#include "platform/net/SocketStream.h"
#include "support/Peers.h"

namespace {

using pf::HTTPMessage;
using pf::HTTPReadStream;
using pf::StreamEvent;
using namespace pftest;

// A thread that runs the tasks handed to it, as a run loop would.
class EventThread {
public:
    EventThread() : thread_([this] { loop(); }) {}
    ~EventThread() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    HTTPReadStream::EventTarget target() {
        return [this](std::function<void()> task) {
            {
                std::lock_guard lock(mutex_);
                tasks_.push_back(std::move(task));
            }
            cv_.notify_all();
        };
    }

private:
    void loop() {
        std::unique_lock lock(mutex_);
        for (;;) {
            cv_.wait(lock, [&] { return done_ || !tasks_.empty(); });
            if (tasks_.empty()) return;
            auto task = std::move(tasks_.front());
            tasks_.pop_front();
            lock.unlock();
            task();
            lock.lock();
        }
    }
    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> tasks_;
    bool done_ = false;
    std::thread thread_;
};

struct Outcome {
    std::shared_ptr<const HTTPMessage> head;
    std::string body;
    pf::ErrorPtr error;
    bool ended = false;
    std::vector<StreamEvent> events;
};

// Runs one stream to its end, reading `chunk` bytes per event.
Outcome run(EventThread& events, const std::shared_ptr<HTTPReadStream>& stream, std::size_t chunk = 16384) {
    std::promise<void> done;
    Outcome out;
    std::vector<std::uint8_t> buffer(chunk);
    int mask = static_cast<int>(StreamEvent::HasBytesAvailable) | static_cast<int>(StreamEvent::ErrorOccurred) |
               static_cast<int>(StreamEvent::EndEncountered);
    stream->setClient(mask, [&](HTTPReadStream& s, StreamEvent e) {
        out.events.push_back(e);
        if (!out.head) out.head = s.responseHeader();
        if (e == StreamEvent::HasBytesAvailable) {
            if (!s.hasBytesAvailable()) return;
            long n = s.read(buffer.data(), buffer.size());
            if (n > 0) out.body.append(reinterpret_cast<char*>(buffer.data()), static_cast<std::size_t>(n));
            return;
        }
        if (e == StreamEvent::ErrorOccurred) out.error = s.copyError();
        if (e == StreamEvent::EndEncountered) out.ended = true;
        s.setClient(0, nullptr);
        done.set_value();
    });
    stream->scheduleWithTarget(events.target());
    if (!stream->open()) {
        out.error = stream->copyError();
        return out;
    }
    done.get_future().wait();
    return out;
}

std::shared_ptr<HTTPReadStream> get(const std::string& url, bool persistent = false, long id = 0,
                                    const std::string& method = "GET") {
    auto message = HTTPMessage::createRequest(method, url, pf::kHTTPVersion1_1);
    auto stream = HTTPReadStream::createForHTTPRequest(message);
    stream->setShouldAttemptPersistentConnection(persistent);
    if (id) stream->setProperty("TestStreamID", id);
    return stream;
}

std::string header(const Outcome& o, const std::string& name) {
    return o.head->headerFieldValue(name).value_or("");
}

TEST(HTTPReadStream, ReadsAFileFromNginxWithHeadersFirst) {
    Nginx nginx;
    writeFile(nginx.root() + "/data.bin", patternBytes(300000));
    EventThread events;
    auto out = run(events, get(nginx.url("/data.bin")));
    ASSERT_EQ(out.error, nullptr);
    ASSERT_TRUE(out.ended);
    EXPECT_EQ(out.head->responseStatusCode(), 200);
    EXPECT_EQ(out.head->responseStatusLine(), "HTTP/1.1 200 OK");
    EXPECT_EQ(header(out, "content-length"), "300000");
    EXPECT_EQ(out.body, patternBytes(300000));
    EXPECT_EQ(out.events.front(), StreamEvent::HasBytesAvailable);
    EXPECT_EQ(out.events.back(), StreamEvent::EndEncountered);
}

TEST(HTTPReadStream, SharesConnectionsOnlyBetweenStreamsWithEqualProperties) {
    MisbehavingServer server;
    EventThread events;
    struct Step {
        bool persistent;
        long id;
        const char* connection;  // the server's connection number
        bool reused;
    };
    // The free connection of a stream is kept while that stream lives.
    std::vector<std::shared_ptr<HTTPReadStream>> keep;
    for (const Step& step : {Step{true, 1, "1", false}, Step{true, 1, "1", true}, Step{true, 2, "2", false},
                             Step{true, 1, "1", true}, Step{false, 1, "3", false}}) {
        auto stream = get(server.url("/echo"), step.persistent, step.id);
        auto out = run(events, stream);
        ASSERT_EQ(out.error, nullptr);
        EXPECT_EQ(header(out, "X-Connection"), step.connection) << "id " << step.id;
        EXPECT_EQ(stream->reusedConnection(), step.reused);
        keep.push_back(stream);
    }
}

TEST(HTTPReadStream, BodiesOfEverySizeArriveWholeOverOneKeptConnection) {
    Nginx nginx;
    // Around the transport's chunk edges: a body that comes with the head,
    // ones about a chunk's least room, about a whole chunk, and beyond.
    const std::size_t sizes[] = {1,          7000,           16 * 1024 - 1, 16 * 1024 + 1, 256 * 1024 - 1,
                                 256 * 1024, 256 * 1024 + 1, 600 * 1024 + 3};
    EventThread events;
    std::vector<std::shared_ptr<HTTPReadStream>> keep;
    for (std::size_t size : sizes) {
        const std::string name = "/body" + std::to_string(size);
        writeFile(nginx.root() + name, patternBytes(size));
        auto stream = get(nginx.url(name), true, 1);
        auto out = run(events, stream, 5000);
        ASSERT_EQ(out.error, nullptr) << size;
        ASSERT_TRUE(out.ended) << size;
        EXPECT_EQ(out.body.size(), size);
        EXPECT_TRUE(out.body == patternBytes(size)) << size;
        // Every request after the first goes out on the connection of the one before.
        EXPECT_EQ(stream->reusedConnection(), size != sizes[0]) << size;
        keep.push_back(stream);
    }
}

TEST(HTTPReadStream, ClosingTheLastStreamOfAFreeConnectionClosesIt) {
    MisbehavingServer server;
    EventThread events;
    auto first = get(server.url("/echo"), true, 1);
    ASSERT_EQ(run(events, first).error, nullptr);
    first->close();
    auto second = get(server.url("/echo"), true, 1);
    auto out = run(events, second);
    EXPECT_EQ(header(out, "X-Connection"), "2");
    EXPECT_FALSE(second->reusedConnection());
}

TEST(HTTPReadStream, DecodesChunkedBodiesButNotContentEncodingAndFollowsNoRedirect) {
    Nginx nginx;
    writeFile(nginx.root() + "/gzip/text.txt", std::string(5000, 'a'));
    MisbehavingServer server;
    EventThread events;

    auto chunked = run(events, get(server.url("/chunked/5500")));
    EXPECT_EQ(chunked.body, patternBytes(5500));

    auto message = HTTPMessage::createRequest("GET", nginx.url("/gzip/text.txt"), pf::kHTTPVersion1_1);
    message->setHeaderFieldValue("Accept-Encoding", "gzip");
    auto gz = run(events, HTTPReadStream::createForHTTPRequest(message));
    EXPECT_EQ(header(gz, "Content-Encoding"), "gzip");
    ASSERT_GE(gz.body.size(), 2u);
    EXPECT_EQ(static_cast<unsigned char>(gz.body[0]), 0x1f);
    EXPECT_LT(gz.body.size(), 5000u);

    auto redirect = run(events, get(nginx.url("/r302")));
    EXPECT_EQ(redirect.head->responseStatusCode(), 302);
    EXPECT_NE(header(redirect, "Location").find("/target.txt"), std::string::npos);
}

TEST(HTTPReadStream, HeadAndEmptyResponsesEndWithoutBody) {
    Nginx nginx;
    writeFile(nginx.root() + "/file.txt", "twelve bytes");
    MisbehavingServer server;
    EventThread events;
    auto head = run(events, get(nginx.url("/file.txt"), false, 0, "HEAD"));
    EXPECT_TRUE(head.ended);
    EXPECT_EQ(header(head, "Content-Length"), "12");
    EXPECT_EQ(head.body, "");
    auto noContent = run(events, get(server.url("/status/204")));
    EXPECT_TRUE(noContent.ended);
    EXPECT_EQ(noContent.head->responseStatusCode(), 204);
}

TEST(HTTPReadStream, SlowReaderGetsEveryByteOfALargeBody) {
    Nginx nginx;
    const std::size_t size = 12 * 1024 * 1024 + 17;
    writeFile(nginx.root() + "/big.bin", patternBytes(size));
    EventThread events;
    auto stream = get(nginx.url("/big.bin"));
    auto out = run(events, stream, 4096);
    ASSERT_TRUE(out.ended);
    EXPECT_EQ(out.body.size(), size);
    EXPECT_TRUE(out.body == patternBytes(size));
}

// Bytes without a short period: a piece taken at the wrong offset shows.
std::string unevenBytes(std::size_t n) {
    std::string s(n, '\0');
    std::uint32_t x = 88172645u;
    for (char& c : s) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x >> 3);
    }
    return s;
}

// Takes the body with getBuffer (and, when `alternate`, every other time with
// read), keeping each lent piece until the next event: it must still hold its
// bytes then, while the transport has gone on filling behind it.
Outcome runLending(EventThread& events, const std::shared_ptr<HTTPReadStream>& stream, std::size_t most,
                   bool alternate) {
    std::promise<void> done;
    Outcome out;
    const std::uint8_t* lent = nullptr;
    long lentLength = 0;
    bool useRead = false;
    std::vector<std::uint8_t> buffer(most);
    int mask = static_cast<int>(StreamEvent::HasBytesAvailable) | static_cast<int>(StreamEvent::ErrorOccurred) |
               static_cast<int>(StreamEvent::EndEncountered);
    stream->setClient(mask, [&](HTTPReadStream& s, StreamEvent e) {
        if (!out.head) out.head = s.responseHeader();
        if (lent) out.body.append(reinterpret_cast<const char*>(lent), static_cast<std::size_t>(lentLength));
        lent = nullptr;
        if (e == StreamEvent::HasBytesAvailable) {
            if (alternate && (useRead = !useRead)) {
                const long n = s.read(buffer.data(), buffer.size());
                if (n > 0) out.body.append(reinterpret_cast<char*>(buffer.data()), static_cast<std::size_t>(n));
                return;
            }
            long n = -2;
            lent = s.getBuffer(most, &n);
            EXPECT_GE(n, 0);
            EXPECT_LE(n, static_cast<long>(most));
            EXPECT_EQ(lent != nullptr, n > 0);
            lentLength = n;
            return;
        }
        if (e == StreamEvent::ErrorOccurred) out.error = s.copyError();
        if (e == StreamEvent::EndEncountered) {
            out.ended = true;
            long n = -2;
            EXPECT_EQ(s.getBuffer(most, &n), nullptr);
            EXPECT_EQ(n, 0) << "nothing more at the end";
        }
        s.setClient(0, nullptr);
        done.set_value();
    });
    stream->scheduleWithTarget(events.target());
    if (!stream->open()) {
        out.error = stream->copyError();
        return out;
    }
    done.get_future().wait();
    return out;
}

TEST(HTTPReadStream, GetBufferLendsTheArrivedBytesUncopiedUntilTheNextCall) {
    Nginx nginx;
    const std::string big = unevenBytes(5 * 1024 * 1024 + 4099);
    writeFile(nginx.root() + "/big.bin", big);
    MisbehavingServer server;
    EventThread events;
    struct Case {
        const char* name;
        std::string url;
        std::size_t most;
        bool alternate;
        std::string expected;
        std::size_t pipe = 0;
    } cases[] = {
        {"a body of known length, whole chunks", nginx.url("/big.bin"), 1 << 20, false, big},
        {"a body of known length, small pieces mixed with reads", nginx.url("/big.bin"), 10000, true, big},
        {"a chunked body", server.url("/chunked/300000"), 65536, true, patternBytes(300000)},
        {"a body of known length out of a pipe", nginx.url("/big.bin"), 1 << 20, false, big, 65536},
        {"a body out of a pipe, small pieces mixed with reads", nginx.url("/big.bin"), 10000, true, big, 65536},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto stream = get(c.url);
        stream->setBodyPipeCapacity(c.pipe);
        auto out = runLending(events, stream, c.most, c.alternate);
        ASSERT_TRUE(out.ended);
        EXPECT_EQ(out.error, nullptr);
        EXPECT_EQ(out.body.size(), c.expected.size());
        EXPECT_TRUE(out.body == c.expected);
    }
}

TEST(HTTPReadStream, GetBufferGivesWhatCameBeforeAFailureThenTheFailure) {
    MisbehavingServer server;
    EventThread events;
    for (std::size_t pipe : {std::size_t{0}, std::size_t{65536}}) {
        SCOPED_TRACE(pipe ? "through a pipe" : "the stream's buffers");
        auto stream = get(server.url("/close-mid-body"));
        stream->setBodyPipeCapacity(pipe);
        std::promise<void> failed;
        std::string body;
        long afterBody = 0;
        stream->setClient(static_cast<int>(StreamEvent::ErrorOccurred), [&](HTTPReadStream& s, StreamEvent) {
            long n = 0;
            while (const std::uint8_t* bytes = s.getBuffer(30, &n))
                body.append(reinterpret_cast<const char*>(bytes), n);
            afterBody = n;
            s.setClient(0, nullptr);
            failed.set_value();
        });
        stream->scheduleWithTarget(events.target());
        ASSERT_TRUE(stream->open());
        failed.get_future().wait();
        EXPECT_EQ(body.size(), 100u);
        EXPECT_EQ(afterBody, -1);
        stream->close();
        long n = 0;
        EXPECT_EQ(stream->getBuffer(10, &n), nullptr);
        EXPECT_EQ(n, -1) << "closed";
    }
}

// The player's end of a loopback TCP connection, read on a thread of its
// own (slowly at first when `slow`); the proxy's end as a socket output
// stream on the main loop.
class PipePlayer : public pf::StreamDelegate {
public:
    explicit PipePlayer(bool slow) {
        const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        if (::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(listener, 1) != 0 ||
            ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &length) != 0)
            return;
        client_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // A small window: a slow player fills the socket soon.
        const int small = 65536;
        ::setsockopt(client_, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        if (::connect(client_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return;
        const int accepted = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        ::close(listener);
        pair_ = pf::streamPairWithSocket(accepted);
        if (!pair_.output) return;
        pair_.output->setShouldCloseNativeSocket(true);
        thread_ = std::thread([this, slow] {
            char buf[16384];
            for (;;) {
                const ssize_t n = ::recv(client_, buf, sizeof buf, 0);
                if (n <= 0) break;
                received.append(buf, static_cast<std::size_t>(n));
                if (slow && received.size() < 2 * 1024 * 1024)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            done_ = true;
            pf::RunLoop::main().perform([] {});  // the main loop's wait ends
        });
    }
    ~PipePlayer() override {
        // A case that stopped half-way leaves the thread waiting for bytes.
        if (client_ >= 0) ::shutdown(client_, SHUT_RDWR);
        if (thread_.joinable()) thread_.join();
        if (client_ >= 0) ::close(client_);
    }
    void start(std::weak_ptr<pf::StreamDelegate> self) {
        pair_.output->setDelegate(std::move(self));
        pair_.output->scheduleInRunLoop(pf::RunLoop::main(), pf::RunLoop::kCommonModes);
        pair_.output->open();
    }
    pf::SocketOutputStream* output() { return pair_.output.get(); }
    // The end of the answer: the player sees its socket close.
    void close() {
        pair_.output->close();
        pair_.input->close();
    }
    bool done() const { return done_.load(); }
    void streamHandleEvent(pf::SocketStream&, pf::StreamEventCode event) override {
        if (event == pf::StreamEventCode::HasSpaceAvailable && onSpace) onSpace();
    }
    std::function<void()> onSpace;
    std::string received;  // the thread's until done

private:
    int client_ = -1;
    pf::SocketStreamPair pair_;
    std::atomic<bool> done_{false};
    std::thread thread_;
};

TEST(HTTPReadStream, WriteBodyToGivesAPlayersSocketTheBodyThroughThePipeOrTheStreamsBuffers) {
    Nginx nginx;
    const std::string big = unevenBytes(6 * 1024 * 1024 + 4099);
    writeFile(nginx.root() + "/big.bin", big);
    MisbehavingServer server;
    struct Case {
        const char* name;
        std::string url;
        std::size_t pipe;
        bool slow;
        int otherEvery;  // every so many turns the bytes are read or lent instead, then written
        std::string expected;
    } cases[] = {
        {"known length through a 1 MiB pipe", nginx.url("/big.bin"), 1 << 20, false, 0, big},
        {"known length through a 64 KiB pipe to a slow player", nginx.url("/big.bin"), 65536, true, 0, big},
        {"the pipe's bytes read and lent in between", nginx.url("/big.bin"), 65536, true, 3, big},
        {"a chunked body from the stream's buffers", server.url("/chunked/300000"), 1 << 20, false, 0,
         patternBytes(300000)},
        {"no pipe asked for", nginx.url("/big.bin"), 0, true, 2, big},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto player = std::make_shared<PipePlayer>(c.slow);
        ASSERT_NE(player->output(), nullptr);
        auto stream = get(c.url);
        stream->setBodyPipeCapacity(c.pipe);
        std::string queued;  // read or lent, waiting for the player's socket
        std::size_t most = 0;
        int turn = 0;
        pf::ErrorPtr error;
        auto pump = [&] {
            pf::SocketOutputStream& out = *player->output();
            for (;;) {
                most = std::max(most, stream->availableByteCount());
                while (!queued.empty()) {
                    const long n = out.write(reinterpret_cast<const std::uint8_t*>(queued.data()), queued.size());
                    ASSERT_GE(n, 0);
                    if (n == 0) return;
                    queued.erase(0, static_cast<std::size_t>(n));
                }
                if (!stream->hasBytesAvailable()) return;
                if (c.otherEvery && ++turn % c.otherEvery == 0) {
                    std::uint8_t buffer[10000];
                    long n = 0;
                    if (turn % (2 * c.otherEvery) == 0) {
                        n = stream->read(buffer, sizeof buffer);
                        if (n > 0) queued.append(reinterpret_cast<char*>(buffer), static_cast<std::size_t>(n));
                    } else if (const std::uint8_t* lent = stream->getBuffer(sizeof buffer, &n)) {
                        queued.append(reinterpret_cast<const char*>(lent), static_cast<std::size_t>(n));
                    }
                    ASSERT_GT(n, 0);
                    continue;
                }
                const long n = stream->writeBodyTo(out, 1 << 18);
                ASSERT_GE(n, 0);
                if (n == 0) return;  // the player's has-space brings the rest
            }
        };
        player->onSpace = pump;
        player->start(player);
        const int mask =
            static_cast<int>(StreamEvent::HasBytesAvailable) | static_cast<int>(StreamEvent::ErrorOccurred);
        stream->setClient(mask, [&](HTTPReadStream& s, StreamEvent e) {
            if (e == StreamEvent::HasBytesAvailable) pump();
            if (e == StreamEvent::ErrorOccurred) error = s.copyError();
        });
        stream->scheduleWithTarget([](std::function<void()> task) { pf::RunLoop::main().perform(std::move(task)); });
        ASSERT_TRUE(stream->open());
        // The last bytes may go out at a has-space: the end is in the status then, told by no event.
        // (The clock is the real one: the loop is turned in slices, which the socket's events need not end.)
        ASSERT_TRUE(pf::test::runUntil(
            [&] { return error || (queued.empty() && stream->streamStatus() == pf::StreamStatus::AtEnd); }, 60));
        EXPECT_EQ(error, nullptr);
        EXPECT_EQ(stream->writeBodyTo(*player->output(), 100), 0) << "nothing more at the end";
        stream->close();
        EXPECT_EQ(stream->writeBodyTo(*player->output(), 100), -1) << "closed";
        player->close();
        ASSERT_TRUE(pf::test::runUntil([&] { return player->done(); }, 60));
        player->onSpace = nullptr;
        EXPECT_EQ(player->received.size(), c.expected.size());
        EXPECT_TRUE(player->received == c.expected);
        // A pipe holds what waits for the player (and what came with the head); the buffers hold more.
        if (c.pipe > 0 && c.expected.size() == big.size()) {
            EXPECT_LE(most, c.pipe + 16384);
        }
    }
}

// The transport's thread moves a forwarded body itself: every byte reaches
// the player once, in order, and writeBodyTo counts each once, whether
// forwarding starts before the head or after the bytes that came with it,
// with a slow player, or stops half-way (the reader then writes the rest).
TEST(HTTPReadStream, AForwardedBodyReachesThePlayerOnceAndIsCountedOnce) {
    Nginx nginx;
    const std::string big = unevenBytes(6 * 1024 * 1024 + 4099);
    writeFile(nginx.root() + "/big.bin", big);
    MisbehavingServer server;
    struct Case {
        const char* name;
        std::string url;
        std::size_t pipe;
        bool slow;
        bool fromOpen;       // forwarding asked before the head came, else at the first bytes
        std::size_t stopAt;  // counted bytes after which forwarding stops; 0: never
        std::string expected;
    } cases[] = {
        {"asked at open, 1 MiB pipe", nginx.url("/big.bin"), 1 << 20, false, true, 0, big},
        {"asked at the first bytes", nginx.url("/big.bin"), 1 << 20, false, false, 0, big},
        {"a 64 KiB pipe to a slow player", nginx.url("/big.bin"), 65536, true, true, 0, big},
        {"stopped half-way", nginx.url("/big.bin"), 1 << 20, false, true, 3 * 1024 * 1024, big},
        {"stopped half-way to a slow player", nginx.url("/big.bin"), 65536, true, false, 1024 * 1024, big},
        {"a chunked body has no pipe to forward", server.url("/chunked/300000"), 1 << 20, false, true, 0,
         patternBytes(300000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto player = std::make_shared<PipePlayer>(c.slow);
        ASSERT_NE(player->output(), nullptr);
        std::shared_ptr<pf::SocketOutputStream> output(player, player->output());
        auto stream = get(c.url);
        stream->setBodyPipeCapacity(c.pipe);
        std::uint64_t counted = 0;
        bool forwarding = false;
        bool stopped = false;
        pf::ErrorPtr error;
        auto pump = [&] {
            if (!forwarding && !stopped) {
                stream->forwardBodyTo(output);
                forwarding = true;
            }
            while (stream->hasBytesAvailable()) {
                const long n = stream->writeBodyTo(*output, 1 << 18);
                ASSERT_GE(n, 0);
                if (n == 0) return;  // the player's has-space, or the next event, brings the rest
                counted += static_cast<std::uint64_t>(n);
                if (c.stopAt && !stopped && counted >= c.stopAt) {
                    counted += stream->stopForwarding();
                    stopped = true;
                    forwarding = false;
                }
            }
        };
        player->onSpace = [&] {
            if (forwarding || stopped) pump();
        };
        player->start(player);
        if (c.fromOpen) {
            stream->forwardBodyTo(output);
            forwarding = true;
        }
        const int mask =
            static_cast<int>(StreamEvent::HasBytesAvailable) | static_cast<int>(StreamEvent::ErrorOccurred);
        stream->setClient(mask, [&](HTTPReadStream& s, StreamEvent e) {
            if (e == StreamEvent::HasBytesAvailable) pump();
            if (e == StreamEvent::ErrorOccurred) error = s.copyError();
        });
        stream->scheduleWithTarget([](std::function<void()> task) { pf::RunLoop::main().perform(std::move(task)); });
        ASSERT_TRUE(stream->open());
        ASSERT_TRUE(pf::test::runUntil([&] { return error || stream->streamStatus() == pf::StreamStatus::AtEnd; }, 60));
        EXPECT_EQ(error, nullptr);
        EXPECT_EQ(counted, c.expected.size());
        EXPECT_EQ(stream->writeBodyTo(*output, 100), 0) << "nothing more at the end";
        EXPECT_EQ(c.stopAt > 0, stopped);
        stream->close();
        player->close();
        ASSERT_TRUE(pf::test::runUntil([&] { return player->done(); }, 60));
        player->onSpace = nullptr;
        EXPECT_EQ(player->received.size(), c.expected.size());
        EXPECT_TRUE(player->received == c.expected);
    }
}

TEST(HTTPReadStream, SendsStreamedBodiesWithLengthOrChunked) {
    MisbehavingServer server;
    EventThread events;
    std::string payload = patternBytes(600000);
    for (bool withLength : {true, false}) {
        auto message = HTTPMessage::createRequest("POST", server.url("/echo"), pf::kHTTPVersion1_1);
        if (withLength) message->setHeaderFieldValue("Content-Length", std::to_string(payload.size()));
        auto stream = HTTPReadStream::createForStreamedHTTPRequest(
            message, pf::InputStream::inputStreamWithData(pf::Data(payload.begin(), payload.end())));
        auto out = run(events, stream);
        ASSERT_EQ(out.error, nullptr);
        EXPECT_NE(out.body.find(withLength ? "\"Content-Length\": \"600000\"" : "\"Transfer-Encoding\": \"chunked\""),
                  std::string::npos);
        EXPECT_EQ(stream->requestBytesWrittenCount(), payload.size());
        EXPECT_GT(out.body.size(), payload.size());
    }
}

// A streamed body goes out a megabyte a read, each written whole: around
// those edges, with a length or chunked, the peer gets every byte in order.
TEST(HTTPReadStream, StreamedBodiesArriveWholeAroundTheWriteSize) {
    MisbehavingServer server;
    EventThread events;
    constexpr std::size_t mib = 1 << 20;
    std::string all(2 * mib + 5, '\0');
    std::uint64_t x = 0x2545f4914f6cdd1dull;  // no period: a piece sent twice or out of place shows
    for (char& c : all) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        c = static_cast<char>(x >> 24);
    }
    for (const std::size_t size : {mib - 1, mib, mib + 1, all.size()}) {
        for (const bool withLength : {true, false}) {
            SCOPED_TRACE(std::to_string(size) + (withLength ? " bytes with a length" : " bytes chunked"));
            const std::string payload = all.substr(0, size);
            auto message = HTTPMessage::createRequest("POST", server.url("/echo"), pf::kHTTPVersion1_1);
            if (withLength) message->setHeaderFieldValue("Content-Length", std::to_string(size));
            auto stream = HTTPReadStream::createForStreamedHTTPRequest(
                message, pf::InputStream::inputStreamWithData(pf::Data(payload.begin(), payload.end())));
            auto out = run(events, stream, 1 << 16);
            ASSERT_EQ(out.error, nullptr);
            EXPECT_NE(out.body.find("\"md5\": \"" + pf::Digest::hex(pf::DigestAlgorithm::MD5, payload) + "\""),
                      std::string::npos);
            EXPECT_EQ(stream->requestBytesWrittenCount(), size);
        }
    }
}

TEST(HTTPReadStream, RefusesHeaderFieldsWithLineBreaks) {
    auto message = HTTPMessage::createRequest("GET", "http://127.0.0.1:9/x", pf::kHTTPVersion1_1);
    EXPECT_TRUE(message->setHeaderFieldValue("X-Fine", "value"));
    EXPECT_FALSE(message->setHeaderFieldValue("X-Evil", "a\r\nInjected: yes"));
    EXPECT_FALSE(message->isValid());
    EXPECT_EQ(HTTPReadStream::createForHTTPRequest(message), nullptr);
    auto named = HTTPMessage::createRequest("GET", "http://127.0.0.1:9/x", pf::kHTTPVersion1_1);
    EXPECT_FALSE(named->setHeaderFieldValue("X-Evil\r\nInjected", "v"));
    EXPECT_EQ(HTTPReadStream::createForHTTPRequest(named), nullptr);
}

struct ErrorCase {
    const char* path;
    bool reuseFirst;  // run "/close-after" on the same connection first
    const char* domain;
    long code;
};

TEST(HTTPReadStream, MapsConnectionFailuresToThePlatformNumbers) {
    MisbehavingServer server;
    EventThread events;
    for (const ErrorCase& c : {ErrorCase{"/close-mid-body", false, pf::kCFNetworkErrorDomain, -1005},
                               ErrorCase{"/reset-mid-body", false, pf::kCFNetworkErrorDomain, -1005},
                               ErrorCase{"/echo", true, pf::kCFNetworkErrorDomain, -1005}}) {
        std::shared_ptr<HTTPReadStream> first;
        if (c.reuseFirst) {
            first = get(server.url("/close-after"), true, 7);
            ASSERT_EQ(run(events, first).error, nullptr);
        }
        auto stream = get(server.url(c.path), true, 7);
        auto out = run(events, stream);
        ASSERT_NE(out.error, nullptr) << c.path;
        EXPECT_EQ(stream->reusedConnection(), c.reuseFirst);
        // A write into the closed socket may get there first: broken pipe.
        bool brokenPipe = out.error->domain() == pf::kPOSIXErrorDomain && out.error->code() == 32;
        if (!(c.reuseFirst && brokenPipe)) {
            EXPECT_EQ(out.error->domain(), c.domain) << c.path;
            EXPECT_EQ(out.error->code(), c.code) << c.path;
        }
    }
    auto refused = run(events, get("http://127.0.0.1:" + std::to_string(freeLoopbackPort()) + "/"));
    ASSERT_NE(refused.error, nullptr);
    EXPECT_EQ(refused.error->domain(), pf::kPOSIXErrorDomain);
    EXPECT_EQ(refused.error->code(), pf::kPOSIXErrorECONNREFUSED);
}

TEST(HTTPReadStream, BytesThatCameBeforeTheConnectionWasLostAreReadBeforeTheFailure) {
    MisbehavingServer server;
    EventThread events;
    // A reader that looks only once the connection is gone, as a slow one does.
    auto stream = get(server.url("/close-mid-body"));
    std::promise<void> failed;
    std::string body;
    long afterBody = 0;
    pf::ErrorPtr error;
    stream->setClient(static_cast<int>(StreamEvent::ErrorOccurred), [&](HTTPReadStream& s, StreamEvent) {
        std::uint8_t buffer[4096];
        long n;
        while ((n = s.read(buffer, sizeof buffer)) > 0) body.append(reinterpret_cast<char*>(buffer), n);
        afterBody = n;
        error = s.copyError();
        s.setClient(0, nullptr);
        failed.set_value();
    });
    stream->scheduleWithTarget(events.target());
    ASSERT_TRUE(stream->open());
    failed.get_future().wait();
    EXPECT_EQ(body.size(), 100u) << "the part of the body that arrived";
    EXPECT_EQ(afterBody, -1) << "then the failure";
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code(), -1005);
}

TEST(HTTPReadStream, ClosingMidTransferEndsTheExchangeQuietly) {
    MisbehavingServer server;
    EventThread events;
    auto stream = get(server.url("/stall-body/1000"));
    std::promise<void> gotBytes;
    bool once = false;
    stream->setClient(static_cast<int>(StreamEvent::HasBytesAvailable), [&](HTTPReadStream& s, StreamEvent) {
        std::uint8_t b[2000];
        if (s.hasBytesAvailable() && s.read(b, sizeof b) > 0 && !once) {
            once = true;
            gotBytes.set_value();
        }
    });
    stream->scheduleWithTarget(events.target());
    ASSERT_TRUE(stream->open());
    gotBytes.get_future().wait();
    stream->close();
    EXPECT_EQ(stream->streamStatus(), pf::StreamStatus::Closed);
    std::uint8_t b[10];
    EXPECT_EQ(stream->read(b, sizeof b), -1);
}

// A thread whose run loop does the transport's socket work. The transport
// needs it for as long as the process runs, so it is never destroyed; it
// parks before the process exits.
class HostingThread {
public:
    static HostingThread& start() { return *new HostingThread; }
    bool hosted() const { return hosted_; }
    std::thread::id id() const { return id_; }
    HTTPReadStream::EventTarget target() {
        return [loop = &thread_->runLoop()](std::function<void()> task) { loop->perform(std::move(task)); };
    }

private:
    HostingThread() {
        std::promise<void> ready;
        thread_ = pf::Thread::create([this, &ready] {
            auto& loop = pf::RunLoop::current();
            hosted_ = HTTPReadStream::runTransportOnCurrentRunLoop();
            id_ = std::this_thread::get_id();
            loop.addSource(pf::RunLoopSource::port(), pf::RunLoop::kDefaultMode);
            ready.set_value();
            while (!stopping_) loop.runMode(pf::RunLoop::kDefaultMode, pf::Date::distantFuture());
            parked_.set_value();
            for (;;) ::pause();
        });
        thread_->start();
        ready.get_future().wait();
        static HostingThread* self = this;
        std::atexit([] {
            self->stopping_ = true;
            self->thread_->runLoop().perform([] {});
            // A bound that only ends a hang: a loaded machine may take seconds to get there.
            (void)self->parked_.get_future().wait_for(std::chrono::seconds(30));
        });
    }
    std::shared_ptr<pf::Thread> thread_;
    bool hosted_ = false;
    std::thread::id id_;
    std::atomic<bool> stopping_{false};
    std::promise<void> parked_;
};

// The scenario of the test below; it needs a transport that no stream has
// started yet, so it runs in a process of its own.
void hostedTransportScenario() {
    MisbehavingServer server;
    auto& host = HostingThread::start();
    ASSERT_TRUE(host.hosted());
    bool again = true;
    std::thread([&] { again = HTTPReadStream::runTransportOnCurrentRunLoop(); }).join();
    EXPECT_FALSE(again) << "one thread does the socket work";

    // Blocking reads on the hosting thread do the socket work themselves.
    struct Blocking {
        std::string body;
        long last = 0;
        std::thread::id thread;
        std::string connection;
        bool reused = false;
        pf::ErrorPtr error;
    };
    // Kept: a free connection waits for the next stream while the one that used it last lives.
    std::vector<std::shared_ptr<HTTPReadStream>> streams;
    auto readAll = [&](const std::string& path) {
        auto stream = get(server.url(path), true, 7);
        streams.push_back(stream);
        Blocking out;
        std::promise<void> done;
        const int mask = static_cast<int>(StreamEvent::HasBytesAvailable) |
                         static_cast<int>(StreamEvent::ErrorOccurred) | static_cast<int>(StreamEvent::EndEncountered);
        // The first event reads to the end; the client then goes, so nothing
        // touches this call's locals once it has returned.
        stream->setClient(mask, [&](HTTPReadStream& s, StreamEvent) {
            out.thread = std::this_thread::get_id();
            std::uint8_t buffer[4096];
            while ((out.last = s.read(buffer, sizeof buffer)) > 0) {
                out.body.append(reinterpret_cast<char*>(buffer), static_cast<std::size_t>(out.last));
            }
            if (auto head = s.responseHeader()) out.connection = head->headerFieldValue("X-Connection").value_or("");
            out.reused = s.reusedConnection();
            out.error = s.copyError();
            s.setClient(0, nullptr);
            done.set_value();
        });
        stream->scheduleWithTarget(host.target());
        EXPECT_TRUE(stream->open());
        done.get_future().wait();
        return out;
    };
    auto first = readAll("/bytes/300000");
    EXPECT_EQ(first.last, 0);
    EXPECT_EQ(first.body, patternBytes(300000));
    EXPECT_EQ(first.thread, host.id());
    auto second = readAll("/bytes/1000");
    EXPECT_EQ(second.body, patternBytes(1000));
    EXPECT_TRUE(second.reused);
    EXPECT_EQ(second.connection, first.connection);
    // Cut short: the bytes that came, then the loss.
    auto cut = readAll("/close-mid-body");
    EXPECT_EQ(cut.body, patternBytes(100).substr(0, cut.body.size()));
    EXPECT_EQ(cut.last, -1);
    ASSERT_NE(cut.error, nullptr);
    EXPECT_EQ(cut.error->code(), pf::kCFNetworkErrorNetworkConnectionLost);

    // Streams whose events go to another thread are served as well.
    EventThread events;
    auto elsewhere = run(events, get(server.url("/chunked/5000")));
    ASSERT_EQ(elsewhere.error, nullptr);
    EXPECT_TRUE(elsewhere.ended);
    EXPECT_EQ(elsewhere.body, patternBytes(5000));
}

TEST(HTTPReadStreamHosted, ARunLoopThatHostsTheTransportDoesTheSocketWorkOfEveryStream) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            hostedTransportScenario();
            std::exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

class TLS : public ::testing::Test {
protected:
    TempDir dir_;
};

TEST_F(TLS, UntrustedCertificateFailsInTheSSLRange) {
    SelfSignedCertificate certificate(dir_);
    TLSServer server(certificate);
    EventThread events;
    auto out = run(events, get(server.url("/")));
    ASSERT_NE(out.error, nullptr);
    EXPECT_EQ(out.error->domain(), pf::kOSStatusErrorDomain);
    EXPECT_EQ(out.error->code(), pf::kSSLErrorXCertChainInvalid);
}

TEST_F(TLS, TrustedCertificateWithTheRightNameConnects) {
    SelfSignedCertificate certificate(dir_);
    // The trust store of this process is the test's certificate alone.
    ::setenv("SSL_CERT_FILE", certificate.certificatePath.c_str(), 1);
    TLSServer server(certificate);
    EventThread events;
    for (const char* host : {"127.0.0.1", "localhost"}) {
        auto out = run(events, get("https://" + std::string(host) + ":" + std::to_string(server.port()) + "/"));
        ASSERT_EQ(out.error, nullptr) << host << " " << out.error->description();
        EXPECT_EQ(out.head->responseStatusCode(), 200);
    }
}

TEST_F(TLS, NamingAnotherTrustStoreTakesEffectForNewConnections) {
    TempDir otherDir;
    SelfSignedCertificate first(dir_), second(otherDir);
    TLSServer firstServer(first), secondServer(second);
    EventThread events;
    ::setenv("SSL_CERT_FILE", first.certificatePath.c_str(), 1);
    auto trusted = run(events, get(firstServer.url("/")));
    EXPECT_EQ(trusted.error, nullptr);
    auto untrusted = run(events, get(secondServer.url("/")));
    ASSERT_NE(untrusted.error, nullptr);
    EXPECT_EQ(untrusted.error->code(), pf::kSSLErrorXCertChainInvalid);
    ::setenv("SSL_CERT_FILE", second.certificatePath.c_str(), 1);
    auto now = run(events, get(secondServer.url("/")));
    EXPECT_EQ(now.error, nullptr) << now.error->description();
    ::unsetenv("SSL_CERT_FILE");
}

TEST_F(TLS, NameMismatchFails) {
    SelfSignedCertificate certificate(dir_, "other", "DNS:other.invalid");
    ::setenv("SSL_CERT_FILE", certificate.certificatePath.c_str(), 1);
    TLSServer server(certificate);
    EventThread events;
    auto out = run(events, get(server.url("/")));
    ASSERT_NE(out.error, nullptr);
    EXPECT_GE(out.error->code(), pf::kSSLErrorFirst);
    EXPECT_LE(out.error->code(), pf::kSSLErrorLast);
}

TEST_F(TLS, ClientCertificateIsPresentedWhenGiven) {
    SelfSignedCertificate certificate(dir_);
    SelfSignedCertificate client(dir_, "client");
    ::setenv("SSL_CERT_FILE", certificate.certificatePath.c_str(), 1);
    TLSServer server(certificate, client.certificatePath);
    EventThread events;
    auto without = run(events, get(server.url("/")));
    EXPECT_NE(without.error, nullptr);
    auto stream = get(server.url("/"));
    stream->setTLSClientIdentity(pf::TLSClientIdentity{client.certificatePEM(), client.keyPEM(), {}});
    auto with = run(events, stream);
    ASSERT_EQ(with.error, nullptr) << with.error->description();
    EXPECT_EQ(with.head->responseStatusCode(), 200);
}

}  // namespace
