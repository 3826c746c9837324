/*
 * Exercises listening sockets, socket streams and incremental HTTP messages against real loopback
 * connections. A plain blocking client connects, the listener accepts on the main run loop, and
 * the accepted descriptor is handed to an input and an output stream whose events are recorded in
 * order. The test thread is also the one that runs the main loop, so nothing is accepted or
 * reported until a test waits in runUntil. Much of the checking is about ownership of descriptors,
 * short writes that resume on a later event, and SIGPIPE, which would end the process if it got
 * through. The HTTP tests at the end need no socket and feed bytes straight to a message.
 */
#include "platform/net/Socket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/foundation/RunLoopSource.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/net/HTTPMessage.h"
#include "platform/net/SocketStream.h"
#include "platform/net/detail/QuietPipe.h"

namespace {

using pf::Socket;
using pf::SocketEndpoint;
using Family = pf::SocketEndpoint::Family;

// A blocking client socket connected to a loopback port; -1 when refused.
int sockConnect(Family family, std::uint16_t port) {
    const int fd = ::socket(family == Family::IPv4 ? AF_INET : AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // A receive that gets nothing gives up after 10 seconds, so a lost byte fails the test instead
    // of hanging it.
    timeval bound{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &bound, sizeof bound);
    int rc;
    if (family == Family::IPv4) {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        // Ports and addresses go to the kernel in network byte order, hence htons and htonl.
        a.sin_port = htons(port);
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        rc = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    } else {
        sockaddr_in6 a{};
        a.sin6_family = AF_INET6;
        a.sin6_port = htons(port);
        a.sin6_addr = in6addr_loopback;
        rc = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    }
    if (rc != 0) {
        ::close(fd);
        // The descriptor is closed first, so a caller that gets -1 has nothing to clean up.
        return -1;
    }
    return fd;
}

bool sockHasIPv6Loopback() {
    const int fd = ::socket(AF_INET6, SOCK_STREAM, 0);
    if (fd < 0) return false;
    sockaddr_in6 a{};
    a.sin6_family = AF_INET6;
    a.sin6_addr = in6addr_loopback;
    // Creating an IPv6 socket can succeed on a machine that has no ::1 address, so binding to it
    // is the real test. Port 0 lets the kernel pick a free one.
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    ::close(fd);
    return ok;
}

// A listening socket scheduled on the main loop that keeps what it accepts.
struct SockListener {
    std::shared_ptr<Socket> socket;
    // The listener owns these descriptors and closes them in its destructor. Whoever takes one
    // over has to remove it from the list.
    std::vector<int> accepted;

    SockListener(Family family, std::uint16_t port) {
        // The callback keeps a pointer to this object, so a listener must stay where it was built
        // until its socket is invalidated.
        socket = Socket::createListening(family, [this](Socket&, pf::NativeSocket fd) { accepted.push_back(fd); });
        int one = 1;
        ::setsockopt(socket->nativeHandle(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        // SO_REUSEADDR only helps if set before the bind, which is why it comes first. Without it,
        // connections just closed on a port could keep a new listener from binding there.
        bound = socket->setAddress(SocketEndpoint::loopback(family, port));
        if (bound) pf::RunLoop::main().addSource(socket->createRunLoopSource(), pf::RunLoop::kCommonModes);
    }
    ~SockListener() {
        // Invalidating comes first, so the callback can no longer add to a list that is being
        // closed and destroyed.
        socket->invalidate();
        for (int fd : accepted) ::close(fd);
    }
    bool waitAccepted(std::size_t n) {
        // Accepting happens on the main loop, so the loop has to run here for the list to grow.
        return pf::test::runUntil([&] { return accepted.size() >= n; }, 10);
    }
    // Asks the socket for its address instead of keeping the requested port, which may have been
    // 0.
    std::uint16_t port() const { return socket->copyAddress()->port; }
    bool bound = false;
};

TEST(ListeningSocket, PortZeroGivesOnePortForBothFamiliesAndTheSamePortAgainAfterInvalidate) {
    const bool v6 = sockHasIPv6Loopback();
    std::uint16_t port;
    {
        // The inner block ends this listener and its accepted connections before the same port is
        // bound again below.
        SockListener v4(Family::IPv4, 0);
        ASSERT_TRUE(v4.bound);
        port = v4.port();
        ASSERT_NE(port, 0);
        EXPECT_EQ(v4.socket->copyAddress()->host, "127.0.0.1");
        // The connect returns before anyone accepts, because the kernel completes it in the
        // backlog. That is what lets one thread play both client and server.
        const int c4 = sockConnect(Family::IPv4, port);
        ASSERT_GE(c4, 0);
        ASSERT_TRUE(v4.waitAccepted(1));
        auto peer = Socket::peerAddress(v4.accepted[0]);
        ASSERT_TRUE(peer);
        EXPECT_EQ(peer->host, "127.0.0.1");
        ::close(c4);
        if (v6) {
            SockListener six(Family::IPv6, port);
            ASSERT_TRUE(six.bound);
            EXPECT_EQ(six.port(), port);
            const int c6 = sockConnect(Family::IPv6, port);
            ASSERT_GE(c6, 0);
            ASSERT_TRUE(six.waitAccepted(1));
            EXPECT_EQ(Socket::peerAddress(six.accepted[0])->host, "::1");
            ::close(c6);
        }
        // Accepting goes on after the first connection (the default flags re-enable it).
        const int again = sockConnect(Family::IPv4, port);
        ASSERT_TRUE(v4.waitAccepted(2));
        ::close(again);
        // The destructor invalidates the socket a second time, so doing it twice has to be
        // harmless.
        v4.socket->invalidate();
        EXPECT_EQ(sockConnect(Family::IPv4, port), -1);  // nothing listens once invalidated
    }
    SockListener rebound(Family::IPv4, port);
    EXPECT_TRUE(rebound.bound);
    // The skip comes last, so the IPv4 half has already been checked on a machine without ::1.
    if (!v6) GTEST_SKIP() << "no ::1 on this machine";
}

TEST(ListeningSocket, BindsOnlyLoopbackAddressesOfItsFamily) {
    // Nothing here keeps an accepted descriptor, so the callback closes it at once.
    auto s = Socket::createListening(Family::IPv4, [](Socket&, pf::NativeSocket fd) { ::close(fd); });
    EXPECT_FALSE(s->setAddress(SocketEndpoint::loopback(Family::IPv6, 0)));  // the wrong family
    EXPECT_FALSE(s->setAddress(SocketEndpoint{Family::IPv4, "not an address", 0}));
    // The two refusals above leave the socket usable: the same one still binds to a proper
    // address.
    EXPECT_TRUE(s->setAddress(SocketEndpoint::loopback(Family::IPv4, 0)));
    EXPECT_EQ(s->flags(), pf::kSocketAutomaticallyReenableReadCallBack |
                              pf::kSocketAutomaticallyReenableAcceptCallBack | pf::kSocketCloseOnInvalidate);
    // Setting flags replaces the whole value; the defaults checked above are not merged in.
    s->setFlags(0x81);
    EXPECT_EQ(s->flags(), 0x81u);
}

TEST(ListeningSocket, WithoutReenableFlagsItAcceptsOneConnection) {
    SockListener l(Family::IPv4, 0);
    // Leaves out both re-enable flags, so the callback for accepting is spent after one
    // connection.
    l.socket->setFlags(pf::kSocketCloseOnInvalidate);
    const int first = sockConnect(Family::IPv4, l.port());
    ASSERT_TRUE(l.waitAccepted(1));
    const int second = sockConnect(Family::IPv4, l.port());  // sits in the backlog
    // Waits for something that must not happen, so a passing run uses up the full 0.3 seconds.
    EXPECT_FALSE(pf::test::runUntil([&] { return l.accepted.size() > 1; }, 0.3));
    ::close(first);
    ::close(second);
}

// Records a stream's events in order.
struct SockEvents : pf::StreamDelegate {
    // The pointers are only compared, to tell the input from the output.
    std::vector<std::pair<pf::SocketStream*, pf::StreamEventCode>> seen;
    std::function<void(pf::SocketStream&, pf::StreamEventCode)> also;
    void streamHandleEvent(pf::SocketStream& stream, pf::StreamEventCode event) override {
        seen.emplace_back(&stream, event);
        // The event is recorded before the hook runs, so a hook that counts events already finds
        // the current one.
        if (also) also(stream, event);
    }
    std::size_t count(pf::SocketStream* s, pf::StreamEventCode e) const {
        std::size_t n = 0;
        // The comparison is 0 or 1, so adding it counts the matches.
        for (const auto& [stream, event] : seen) n += stream == s && event == e;
        return n;
    }
};

// One client connection with streams on its accepted side, already opened. If the accept times
// out, the constructor leaves early with both streams null, so a test first asserts that the
// stream it uses is there.
struct SockPair {
    SockListener listener{Family::IPv4, 0};
    int client = -1;
    int fd = -1;  // the accepted side, which the streams own
    pf::SocketStreamPair pair;
    std::shared_ptr<SockEvents> events = std::make_shared<SockEvents>();

    SockPair() {
        client = sockConnect(Family::IPv4, listener.port());
        if (!listener.waitAccepted(1)) return;
        fd = listener.accepted[0];
        pair = pf::streamPairWithSocket(fd);
        // Left in the list, the descriptor would be closed by the listener and by the streams, and
        // the second close could hit an unrelated file that got the same number.
        listener.accepted.clear();  // the streams own it now
        pair.input->setShouldCloseNativeSocket(true);
        // The input and the output have different types, so both are cast to their common base to
        // fit in one list.
        for (pf::SocketStream* s :
             {static_cast<pf::SocketStream*>(pair.input.get()), static_cast<pf::SocketStream*>(pair.output.get())}) {
            // The delegate and the loop are set before open, so that the opening event has
            // somewhere to go.
            s->setDelegate(events);
            s->scheduleInRunLoop(pf::RunLoop::main(), pf::RunLoop::kCommonModes);
            s->open();
        }
    }
    ~SockPair() {
        // A test that closes the client itself sets it to -1, which keeps this from closing it
        // twice.
        if (client >= 0) ::close(client);
    }
    std::string readAll() {
        // Reads until the stream has nothing more. End, error and no bytes for now all stop the
        // loop, so the caller has to tell them apart by the stream's status.
        std::string got;
        std::uint8_t buf[1000];
        long n;
        while ((n = pair.input->read(buf, sizeof buf)) > 0) got.append(reinterpret_cast<char*>(buf), n);
        return got;
    }
};

TEST(SocketStreamPair, TellsOpenBytesAndEndAndReadsWhatArrived) {
    SockPair p;
    ASSERT_TRUE(p.pair.input);
    // Waiting for space on the output also gives the opening events time to arrive, so both counts
    // can be checked right after.
    ASSERT_TRUE(pf::test::runUntil(
        [&] { return p.events->count(p.pair.output.get(), pf::StreamEventCode::HasSpaceAvailable) == 1; }, 10));
    EXPECT_EQ(p.events->count(p.pair.input.get(), pf::StreamEventCode::OpenCompleted), 1u);
    EXPECT_EQ(p.events->count(p.pair.output.get(), pf::StreamEventCode::OpenCompleted), 1u);
    EXPECT_TRUE(p.pair.output->hasSpaceAvailable());

    std::string got;
    p.events->also = [&](pf::SocketStream& s, pf::StreamEventCode e) {
        if (&s == p.pair.input.get() && e == pf::StreamEventCode::HasBytesAvailable) {
            const std::uint8_t* bytes;
            std::size_t length;
            // Looking at the buffer does not take the bytes: readAll still gets them, as the total
            // of 8 below shows.
            ASSERT_TRUE(p.pair.input->getBuffer(&bytes, &length));
            EXPECT_GT(length, 0u);
            got += p.readAll();
            EXPECT_FALSE(p.pair.input->hasBytesAvailable());
        }
    };
    // The request is cut inside the word HTTP, and the second half is sent only once the first has
    // been read. The stream therefore has to report bytes a second time after it was emptied.
    ASSERT_EQ(::send(p.client, "GET / HT", 8, 0), 8);
    ASSERT_TRUE(pf::test::runUntil([&] { return got.size() == 8; }, 10));
    ASSERT_EQ(::send(p.client, "TP/1.1\r\n", 8, 0), 8);
    ASSERT_TRUE(pf::test::runUntil([&] { return got.size() == 16; }, 10));
    EXPECT_EQ(got, "GET / HTTP/1.1\r\n");
    ::shutdown(p.client, SHUT_WR);
    ASSERT_TRUE(pf::test::runUntil(
        [&] { return p.events->count(p.pair.input.get(), pf::StreamEventCode::EndEncountered) == 1; }, 10));
    EXPECT_EQ(p.pair.input->streamStatus(), pf::StreamStatus::AtEnd);
    std::uint8_t b;
    // A read at the end gives 0, where an error would give a negative number.
    EXPECT_EQ(p.pair.input->read(&b, 1), 0);
}

TEST(SocketStreamPair, PartialWritesThenHasSpaceDeliverEveryByteInOrder) {
    SockPair p;
    ASSERT_TRUE(p.pair.output);
    std::string data(8 * 1024 * 1024, '\0');
    // The i * 7 part repeats every 256 bytes, and i / 4096 shifts it by one for each block: byte 0
    // is 0 and byte 4096 is 1. Neighbouring blocks that were lost or swapped would therefore show.
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<char>((i * 7 + i / 4096) & 0xff);
    std::size_t sent = 0;
    long partial = 0;
    auto push = [&] {
        // Writes until the socket takes no more, then leaves. The rest goes out when a later event
        // calls push again, starting at the first byte not yet taken.
        while (sent < data.size() && p.pair.output->hasSpaceAvailable()) {
            const long n =
                p.pair.output->write(reinterpret_cast<const std::uint8_t*>(data.data()) + sent, data.size() - sent);
            ASSERT_GE(n, 0);
            // Compared before sent moves on, while the difference is still what was offered.
            if (static_cast<std::size_t>(n) < data.size() - sent) ++partial;
            sent += static_cast<std::size_t>(n);
        }
    };
    p.events->also = [&](pf::SocketStream& s, pf::StreamEventCode e) {
        // The test does not call push itself: the first space event, delivered while runUntil runs
        // the loop, starts the transfer.
        if (&s == p.pair.output.get() && e == pf::StreamEventCode::HasSpaceAvailable) push();
    };
    std::string received;
    std::atomic<bool> done{false};
    // The client reads on its own thread, because this one has to run the loop that writes.
    std::thread reader([&] {
        char buf[65536];
        while (received.size() < data.size()) {
            const ssize_t n = ::recv(p.client, buf, sizeof buf, 0);
            if (n <= 0) break;
            received.append(buf, static_cast<std::size_t>(n));
            if (received.size() < 1024 * 1024) ::usleep(1000);  // a slow start fills the socket
        }
        // The flag is set before the loop is woken, so the woken loop finds it true. Without the
        // wake-up the loop could sleep on after the last byte.
        done = true;
        pf::RunLoop::main().wakeUp();
    });
    ASSERT_TRUE(pf::test::runUntil([&] { return done.load(); }, 60));
    // Only the reader touches received until it is joined, so the string needs no lock.
    reader.join();
    EXPECT_GT(partial, 0);
    EXPECT_EQ(sent, data.size());
    // Compared inside EXPECT_TRUE, so that a failure does not print 8 MiB twice.
    EXPECT_TRUE(received == data);
}

TEST(SocketStreamPair, AWriteToAResetPeerFailsWithoutSignalAndCloseClosesTheSocket) {
    SockPair p;
    ASSERT_TRUE(p.pair.output);
    ASSERT_TRUE(pf::test::runUntil([&] { return p.pair.output->hasSpaceAvailable(); }, 10));
    // Lingering for 0 seconds makes the close send a reset instead of an orderly end.
    linger hard{1, 0};
    ::setsockopt(p.client, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    ::close(p.client);
    p.client = -1;
    ASSERT_TRUE(pf::test::runUntil(
        [&] {
            // The reset may show up as an error or as an end, so either one will do.
            return p.events->count(p.pair.input.get(), pf::StreamEventCode::ErrorOccurred) +
                       p.events->count(p.pair.input.get(), pf::StreamEventCode::EndEncountered) >
                   0;
        },
        10));
    const std::string bytes(1000, 'x');
    long n = 0;
    // The first write after a reset may still be taken, so up to three are tried, stopping at the
    // first failure.
    for (int i = 0; i < 3 && n >= 0; ++i)
        n = p.pair.output->write(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    EXPECT_EQ(n, -1);  // and the process is still here: no SIGPIPE
    EXPECT_EQ(p.pair.output->streamStatus(), pf::StreamStatus::Error);
    ASSERT_TRUE(p.pair.output->streamError());
    EXPECT_EQ(p.pair.output->streamError()->domain(), pf::kPOSIXErrorDomain);
    // The failed write returned -1 at once, but its event comes through the loop, and comes once.
    ASSERT_TRUE(pf::test::runUntil(
        [&] { return p.events->count(p.pair.output.get(), pf::StreamEventCode::ErrorOccurred) == 1; }, 10));
}

TEST(SocketStreamPair, AWriteFromAPipeMovesItsBytesAndOnAClosedSocketFailsWithoutSignal) {
    SockPair p;
    ASSERT_TRUE(p.pair.output);
    ASSERT_TRUE(pf::test::runUntil([&] { return p.pair.output->hasSpaceAvailable(); }, 10));
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_NONBLOCK | O_CLOEXEC), 0);
    // With Linux's default pipe capacity of 65536 bytes, 60000 fit in a single write. The pipe
    // does not block, so a smaller one would give a short count here instead of a hang.
    std::string bytes(60000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 13 + i / 251) & 0xff);
    ASSERT_EQ(::write(ends[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    EXPECT_EQ(p.pair.output->writeFromPipe(ends[0], 20000), 20000);
    // The second call goes on where the first stopped in the pipe: 20000 + 40000 empties it.
    EXPECT_EQ(p.pair.output->writeFromPipe(ends[0], 40000), 40000);
    std::string got;
    char buf[65536];
    while (got.size() < bytes.size()) {
        const ssize_t n = ::recv(p.client, buf, sizeof buf, 0);
        ASSERT_GT(n, 0);
        got.append(buf, static_cast<std::size_t>(n));
    }
    EXPECT_TRUE(got == bytes);

    // A socket that can send no more: splice raises SIGPIPE there unless it is held back.
    ASSERT_EQ(::shutdown(p.fd, SHUT_WR), 0);
    // The pipe is empty by now, so it needs new bytes for the next call to have something to send.
    // The shutdown went to the descriptor behind the stream's back, so the stream learns of it
    // only from that write.
    ASSERT_EQ(::write(ends[1], bytes.data(), 1000), 1000);
    EXPECT_EQ(p.pair.output->writeFromPipe(ends[0], 1000), -1);  // and the process is still here
    EXPECT_EQ(p.pair.output->streamStatus(), pf::StreamStatus::Error);
    ASSERT_TRUE(p.pair.output->streamError());
    EXPECT_EQ(p.pair.output->streamError()->domain(), pf::kPOSIXErrorDomain);
    EXPECT_EQ(p.pair.output->streamError()->code(), EPIPE);
    sigset_t pending, mask;
    ASSERT_EQ(::sigpending(&pending), 0);
    EXPECT_FALSE(::sigismember(&pending, SIGPIPE)) << "the signal was taken";
    // With a null set this changes nothing and only reads the thread's mask.
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, nullptr, &mask), 0);
    EXPECT_FALSE(::sigismember(&mask, SIGPIPE)) << "the thread's mask is as it was";
    ASSERT_TRUE(pf::test::runUntil(
        [&] { return p.events->count(p.pair.output.get(), pf::StreamEventCode::ErrorOccurred) == 1; }, 10));
    ::close(ends[0]);
    ::close(ends[1]);
}

// splice and sendfile can move some bytes, meet the peer's reset on a later
// send inside the same call, and answer the count: the signal came all the same.
TEST(QuietPipe, ASignalRaisedInsideIsTakenWhateverTheCallAnsweredAndOneFromBeforeStays) {
    sigset_t pipe, pending, mask;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    {
        pf::detail::QuietPipe quiet;
        ASSERT_TRUE(quiet.active());
        // Sent to this very thread, so it is the guard's mask that decides. Delivered, the
        // signal's default action would end the test process.
        ASSERT_EQ(::pthread_kill(::pthread_self(), SIGPIPE), 0);  // held back, not delivered
    }
    // Still here: it was taken before the mask was given back.
    ASSERT_EQ(::sigpending(&pending), 0);
    EXPECT_FALSE(::sigismember(&pending, SIGPIPE));
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, nullptr, &mask), 0);
    EXPECT_FALSE(::sigismember(&mask, SIGPIPE));

    // One pending before is the thread's own business: left pending, its mask untouched.
    sigset_t old;
    // The signal is blocked before it is raised, so that it stays pending instead of ending the
    // process.
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &pipe, &old), 0);
    ASSERT_EQ(::pthread_kill(::pthread_self(), SIGPIPE), 0);
    {
        pf::detail::QuietPipe quiet;
        // With a SIGPIPE already pending, the guard could not tell a new one from the old, and it
        // reports itself inactive.
        EXPECT_FALSE(quiet.active());
    }
    ASSERT_EQ(::sigpending(&pending), 0);
    EXPECT_TRUE(::sigismember(&pending, SIGPIPE));
    const timespec none{};
    // A zero timeout only polls. The signal has to be taken before the old mask returns, as
    // unblocking it while pending would deliver it.
    EXPECT_EQ(::sigtimedwait(&pipe, nullptr, &none), SIGPIPE);
    ASSERT_EQ(::pthread_sigmask(SIG_SETMASK, &old, nullptr), 0);
}

// A writer on the transport's thread waits for room there: its waiter runs
// on that thread, at once when there is room, else once the full socket
// takes bytes again, and only once; a closed stream takes none. (That it
// waits while the socket is full, the forwarded body's slow player shows.)
TEST(SocketStreamPair, AWaiterForRoomRunsOnTheTransportsThreadOnceTheFullSocketTakesBytes) {
    SockPair p;
    ASSERT_TRUE(p.pair.output);
    // Small buffers on both ends make the socket fill after little data.
    const int small = 16384;
    ASSERT_EQ(::setsockopt(p.client, SOL_SOCKET, SO_RCVBUF, &small, sizeof small), 0);
    ASSERT_EQ(::setsockopt(p.fd, SOL_SOCKET, SO_SNDBUF, &small, sizeof small), 0);
    ASSERT_TRUE(pf::test::runUntil([&] { return p.pair.output->hasSpaceAvailable(); }, 10));
    const auto mainThread = std::this_thread::get_id();
    std::atomic<int> ran{0};
    std::atomic<int> elsewhere{0};
    auto waiter = [&] {
        // Counted before ran goes up: the test goes on as soon as it sees ran change and then
        // reads elsewhere, so the other order could miss one.
        elsewhere += std::this_thread::get_id() != mainThread;
        ++ran;
        pf::RunLoop::main().wakeUp();
    };
    ASSERT_TRUE(p.pair.output->whenSpaceOnIOThread(waiter));
    ASSERT_TRUE(pf::test::runUntil([&] { return ran.load() == 1; }, 10)) << "room now: it runs at once";
    const std::string chunk(65536, 'x');
    auto fill = [&] {
        // Ends at the first write that takes less than a whole chunk, whether short or failed.
        while (p.pair.output->write(reinterpret_cast<const std::uint8_t*>(chunk.data()), chunk.size()) ==
               static_cast<long>(chunk.size())) {
        }
    };
    std::size_t drained = 0;
    auto drain = [&] {
        // MSG_DONTWAIT keeps this from blocking the thread that runs the loop. An empty socket
        // gives -1 and ends the reading.
        char buf[65536];
        ssize_t n;
        while ((n = ::recv(p.client, buf, sizeof buf, MSG_DONTWAIT)) > 0) drained += static_cast<std::size_t>(n);
    };
    // (The socket may have room again by the time the waiter is set: it then runs at once.)
    fill();
    ASSERT_TRUE(p.pair.output->whenSpaceOnIOThread(waiter));
    ASSERT_TRUE(pf::test::runUntil(
        [&] {
            // Draining inside the condition makes room while the loop runs, and that room is what
            // the waiter needs.
            drain();
            return ran.load() == 2;
        },
        10));
    EXPECT_EQ(elsewhere.load(), 2);
    // Full again, then room: the has-space event comes, the waiter that ran does not run again.
    const std::size_t spaces = p.events->count(p.pair.output.get(), pf::StreamEventCode::HasSpaceAvailable);
    fill();
    ASSERT_TRUE(pf::test::runUntil(
        [&] {
            drain();
            return p.events->count(p.pair.output.get(), pf::StreamEventCode::HasSpaceAvailable) > spaces;
        },
        10));
    EXPECT_EQ(ran.load(), 2);
    p.pair.output->close();
    // A closed stream refuses the waiter with false, so a caller must not count on being called
    // back.
    EXPECT_FALSE(p.pair.output->whenSpaceOnIOThread(waiter));
    EXPECT_GT(drained, 0u);
}

TEST(SocketStreamPair, AWriteFromAFileSendsItsBytesFromTheOffsetAndOnAClosedSocketFailsWithoutSignal) {
    SockPair p;
    ASSERT_TRUE(p.pair.output);
    // Small socket buffers, read a little at a time: sends stop part way.
    const int small = 16384;
    ASSERT_EQ(::setsockopt(p.client, SOL_SOCKET, SO_RCVBUF, &small, sizeof small), 0);
    ASSERT_EQ(::setsockopt(p.fd, SOL_SOCKET, SO_SNDBUF, &small, sizeof small), 0);
    const char* tmp = std::getenv("TMPDIR");
    // O_TMPFILE makes a file without a name, which is gone once its descriptor is closed.
    const int file = ::open(tmp && *tmp ? tmp : "/tmp", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    ASSERT_GE(file, 0);
    std::string bytes(3 * 1024 * 1024 + 4321, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 29 + i / 4099) & 0xff);
    ASSERT_EQ(::pwrite(file, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    // The transfer starts inside a page, so 3150049 - 777 = 3149272 bytes are due at the client.
    const std::size_t first = 777;  // not on a page
    std::size_t at = first;
    long partial = 0;
    auto push = [&] {
        while (at < bytes.size() && p.pair.output->hasSpaceAvailable()) {
            // Pieces of up to 1 MiB are far larger than the socket's buffers, which is what makes
            // short sends likely.
            const std::size_t piece = std::min<std::size_t>(1024 * 1024, bytes.size() - at);
            const long n = p.pair.output->writeFromFile(file, at, piece);
            ASSERT_GE(n, 0);
            if (static_cast<std::size_t>(n) < piece) ++partial;
            at += static_cast<std::size_t>(n);
        }
    };
    p.events->also = [&](pf::SocketStream& s, pf::StreamEventCode e) {
        if (&s == p.pair.output.get() && e == pf::StreamEventCode::HasSpaceAvailable) push();
    };
    std::string got;
    ASSERT_TRUE(pf::test::runUntil(
        [&] {
            char buf[16384];
            const ssize_t n = ::recv(p.client, buf, sizeof buf, MSG_DONTWAIT);
            if (n > 0) got.append(buf, static_cast<std::size_t>(n));
            return got.size() >= bytes.size() - first;
        },
        60));
    EXPECT_GT(partial, 0) << "the socket was full at times";
    EXPECT_EQ(at, bytes.size());
    EXPECT_TRUE(got == bytes.substr(first)) << got.size();
    // The offset is passed with each call, so the descriptor's own position is neither used nor
    // moved.
    EXPECT_EQ(::lseek(file, 0, SEEK_CUR), 0) << "the file's own offset stays";

    // What the kernel cannot send from is told apart, and the stream goes on.
    const int folder = ::open(tmp && *tmp ? tmp : "/tmp", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    // A folder cannot be sent from, and -2 sets that apart from -1: here the source is at fault
    // and the stream stays open, so a caller can still send the data another way.
    EXPECT_EQ(p.pair.output->writeFromFile(folder, 0, 100), -2);
    ::close(folder);
    EXPECT_EQ(p.pair.output->streamStatus(), pf::StreamStatus::Open);
    EXPECT_EQ(p.pair.output->writeFromFile(file, 10, 5), 5);
    char five[5];
    // MSG_WAITALL gathers the five bytes even if they arrive apart.
    ASSERT_EQ(::recv(p.client, five, sizeof five, MSG_WAITALL), 5);
    EXPECT_EQ(std::string(five, 5), bytes.substr(10, 5));

    // A socket that can send no more: sendfile raises SIGPIPE there unless it is held back.
    ASSERT_EQ(::shutdown(p.fd, SHUT_WR), 0);
    EXPECT_EQ(p.pair.output->writeFromFile(file, 0, 1000), -1);  // and the process is still here
    EXPECT_EQ(p.pair.output->streamStatus(), pf::StreamStatus::Error);
    ASSERT_TRUE(p.pair.output->streamError());
    EXPECT_EQ(p.pair.output->streamError()->code(), EPIPE);
    sigset_t pending;
    ASSERT_EQ(::sigpending(&pending), 0);
    EXPECT_FALSE(::sigismember(&pending, SIGPIPE)) << "the signal was taken";
    ::close(file);
}

TEST(SocketStreamPair, ClosingBothStreamsClosesTheSocketOnlyWhenAsked) {
    for (bool shouldClose : {true, false}) {
        SockPair p;
        ASSERT_TRUE(p.pair.input);
        // Overrides the true that SockPair set. The flag is set on the input and read on the
        // output, so the two streams share it.
        p.pair.input->setShouldCloseNativeSocket(shouldClose);
        EXPECT_EQ(p.pair.output->shouldCloseNativeSocket(), shouldClose);
        p.pair.input->close();
        p.pair.output->close();
        EXPECT_EQ(p.pair.input->streamStatus(), pf::StreamStatus::Closed);
        char c;
        // When the socket is closed, a blocking receive waits for the end to arrive. When it stays
        // open nothing will come, so MSG_DONTWAIT spares the 10 second wait.
        const ssize_t n = ::recv(p.client, &c, 1, shouldClose ? 0 : MSG_DONTWAIT);
        if (shouldClose) {
            EXPECT_EQ(n, 0) << "the client sees the end";
        } else {
            EXPECT_EQ(n, -1) << "the socket stays open";
        }
    }
}

TEST(SocketStreamPair, NoStreamsForAHandleThatIsNoSocket) {
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // The end of a pipe is a valid descriptor but no socket. Both streams come back null and the
    // descriptor stays with the caller, who closes it.
    auto pair = pf::streamPairWithSocket(fds[0]);
    EXPECT_FALSE(pair.input);
    EXPECT_FALSE(pair.output);
    ::close(fds[0]);
    ::close(fds[1]);
}

// ---- HTTP messages that take their bytes as they come ----

bool sockAppend(pf::HTTPMessage& m, const std::string& bytes) {
    return m.appendBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

TEST(EmptyHTTPMessage, AHeaderInPiecesIsCompleteAtItsEmptyLineAndTheRestIsBody) {
    auto m = pf::HTTPMessage::createEmpty(true);
    EXPECT_FALSE(m->isHeaderComplete());
    const std::string text = "GET /a%20b?x=1 HTTP/1.1\r\nHost: h\r\nRange: bytes=5-\r\n\r\nBODY";
    // Feeds the text byte by byte without its last four. The header is 53 of 57 bytes long, so it
    // becomes complete at i = 52, with the last line feed, and not a byte sooner.
    for (std::size_t i = 0; i + 4 < text.size(); ++i) {
        ASSERT_TRUE(sockAppend(*m, text.substr(i, 1)));
        EXPECT_EQ(m->isHeaderComplete(), i + 1 >= text.size() - 4) << i;
    }
    ASSERT_TRUE(sockAppend(*m, "BODY"));
    EXPECT_EQ(m->requestMethod(), "GET");
    // The target stays as sent: %20 is not decoded.
    EXPECT_EQ(m->requestURL(), "/a%20b?x=1");
    EXPECT_EQ(m->version(), pf::kHTTPVersion1_1);
    EXPECT_EQ(m->headerFieldValue("range"), "bytes=5-");
    // The length includes the empty line, so it is also where the body starts in the text.
    EXPECT_EQ(m->headerLength(), text.size() - 4);
    ASSERT_TRUE(m->body());
    EXPECT_EQ(std::string(m->body()->begin(), m->body()->end()), "BODY");
    const pf::Data wire = m->serializedMessage();
    EXPECT_EQ(std::string(wire.begin(), wire.end()), text);
}

TEST(EmptyHTTPMessage, AResponseHeaderParsesAndSerializesAsItCame) {
    auto m = pf::HTTPMessage::createEmpty(false);
    const std::string text = "HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-1/10\r\nContent-Length: 2\r\n\r\n";
    ASSERT_TRUE(sockAppend(*m, text));
    // The header is complete although the two bytes it announces have not come: completeness is
    // about the header alone.
    ASSERT_TRUE(m->isHeaderComplete());
    EXPECT_EQ(m->responseStatusCode(), 206);
    EXPECT_EQ(m->responseStatusLine(), "HTTP/1.1 206 Partial Content");
    const pf::Data wire = m->serializedMessage();
    EXPECT_EQ(std::string(wire.begin(), wire.end()), text);
}

TEST(EmptyHTTPMessage, RefusesMalformedAndOversizedHeaders) {
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"binary garbage", std::string("\x01\x02\xff\xfe\r\n\r\n", 8)},
        {"a request line of 70 KiB", "GET /" + std::string(70 * 1024, 'a') + " HTTP/1.1\r\n\r\n"},
        {"a header that never ends", "GET / HTTP/1.1\r\n" + std::string(70 * 1024, 'h')},
        {"no version", "GET /\r\n\r\n"},
    };
    for (const Case& c : cases) {
        auto m = pf::HTTPMessage::createEmpty(true);
        bool ok = true;
        // Feeds 4096 bytes at a time and stops at the first refusal. The header that never ends
        // has 71696 bytes, 18 pieces, and must be refused for its size, since no empty line ever
        // comes.
        for (std::size_t i = 0; i < c.bytes.size() && ok; i += 4096) ok = sockAppend(*m, c.bytes.substr(i, 4096));
        EXPECT_FALSE(ok) << c.what;
        EXPECT_FALSE(m->isHeaderComplete()) << c.what;
        // A refusal is final: even the empty line that would end a header is not accepted any
        // more.
        EXPECT_FALSE(sockAppend(*m, "\r\n\r\n")) << c.what << ": nothing more is taken";
    }
}

}  // namespace
