// A download-and-play file against real peers: the simulated device (and
// nginx for redirects) behind it, raw loopback players in front.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "DownloadAndPlayTestSupport.h"
#include "support/Peers.h"

namespace {

using dnptest::Client;

// Plays both ends of the proxy: each test puts a document behind a device, starts a file on its
// URL, asks for ranges over loopback sockets and compares every answer with the origin's bytes.
// The device's request log shows which downloads the proxy chose to make, and the copy on disk
// shows where it wrote them. The two range scenarios live in the fixture so that a subclass with
// another send option can run them unchanged. Another subclass swaps the simulated device for a
// misbehaving script.
class DnpFileTest : public dnptest::ProxyFixture {
protected:
    // Two players on small sockets, each reading a little in turn, so that
    // each one's writes find its socket full: both get their ranges whole.
    void twoSlowPlayersGetEveryByteOnce() {
        // Larger than the sockets' send buffers can hold, so that writes stop part way.
        const std::size_t size = 12000000;
        const std::string origin = addDeviceFile("shared.mp4", size);
        auto f = startFile(deviceURL("shared.mp4"));
        ASSERT_TRUE(f);
        // The copy is complete before a player asks, so the players' speed and the send path alone
        // decide how the bytes arrive.
        ASSERT_TRUE(complete(f));
        Client a(port(), 4096), b(port(), 4096);
        a.send(get(f, "Range: bytes=0-\r\n"));
        b.send(get(f, "Range: bytes=100000-\r\n"));
        const std::size_t wantA = size, wantB = size - 100000;
        ASSERT_TRUE(pf::test::runUntil(
            [&] {
                a.pump(30000);
                b.pump(50000);
                auto bodyOf = [](const std::string& r) {
                    // Before the head is complete, find gives npos, and npos + 4 wraps round to 3.
                    // The min keeps the subtraction from going below zero: an empty string gives 0
                    // - min(0, 3) = 0.
                    return r.size() - std::min(r.size(), r.find("\r\n\r\n") + 4);
                };
                // The wait ends on "at least", so a repeated byte doesn't hang it; the exact sizes
                // and hashes below catch both a surplus and a loss.
                return bodyOf(a.received) >= wantA && bodyOf(b.received) >= wantB;
            },
            60));
        const std::string bodyA = a.received.substr(a.received.find("\r\n\r\n") + 4);
        const std::string bodyB = b.received.substr(b.received.find("\r\n\r\n") + 4);
        EXPECT_EQ(bodyA.size(), wantA);
        EXPECT_EQ(bodyB.size(), wantB);
        EXPECT_EQ(dnptest::sha256(bodyA), dnptest::sha256(origin));
        // The second player began at 100,000, so its 11,900,000 bytes must equal the origin from
        // there on.
        EXPECT_EQ(dnptest::sha256(bodyB), dnptest::sha256(origin.substr(100000)));
    }

    // Ranges that start and end off the pages and across 64 KiB and 1 MiB
    // pieces, asked one after another on one connection.
    void rangesArriveByteForByte() {
        // 5,243,213 bytes: the odd 333 leave a short last piece, so the end of the document falls
        // on no round boundary.
        const std::size_t size = 5 * 1024 * 1024 + 333;
        const std::string origin = addDeviceFile("pieces.mp4", size, 3);
        auto f = startFile(deviceURL("pieces.mp4"));
        ASSERT_TRUE(f);
        ASSERT_TRUE(complete(f));
        // Both ends are inclusive. {65535, 65536} is two bytes, one on each side of 64 KiB;
        // {1048575, 1048577} is three around 1 MiB; {size - 1, size - 1} is the single last byte,
        // asked with an explicit end.
        struct Case {
            std::size_t first, last;  // last == size: an open end
        } cases[] = {
            {0, 65535},
            {65535, 65536},
            {1048575, 1048577},
            {4097, 3 * 1048576 + 12345},
            {1048576 - 5, 2 * 1048576 + 5},
            {size - 70000, size},
            {size - 1, size - 1},
        };
        Client client(port());
        std::string all;
        for (const auto& c : cases) {
            // A last equal to size lies one past the final byte, so it can stand for an open end
            // without clashing with a real one: {size - 70000, size} is sent as "bytes=5173213-".
            all += get(f, c.last == size
                              ? "Range: bytes=" + std::to_string(c.first) + "-\r\n"
                              : "Range: bytes=" + std::to_string(c.first) + "-" + std::to_string(c.last) + "\r\n");
        }
        all += get(f, "");
        // All eight requests go out before an answer is read, so each answer must end exactly
        // where its length says or the next one is misread.
        client.send(all);
        for (const auto& c : cases) {
            // An open end is answered with the last real position, size - 1, in Content-Range.
            const std::size_t last = c.last == size ? size - 1 : c.last;
            std::string head, body;
            ASSERT_TRUE(client.takeAnswer(&head, &body, 30)) << c.first;
            EXPECT_NE(head.find("Content-Range: bytes " + std::to_string(c.first) + "-" + std::to_string(last) + "/" +
                                std::to_string(size)),
                      std::string::npos)
                << head;
            EXPECT_EQ(body.size(), last - c.first + 1) << c.first;
            // Compared inside EXPECT_TRUE because EXPECT_EQ would print both bodies, which run to
            // megabytes here.
            EXPECT_TRUE(body == origin.substr(c.first, last - c.first + 1)) << c.first;
        }
        std::string head, body;
        ASSERT_TRUE(client.takeAnswer(&head, &body, 30));
        EXPECT_EQ(head.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << head;
        EXPECT_EQ(dnptest::sha256(body), dnptest::sha256(origin));
        EXPECT_FALSE(client.closed);
    }

    // Runs until the whole document is on disk and returns false on timeout, so callers wrap it in
    // ASSERT_TRUE.
    bool complete(const DownloadAndPlayFilePtr& f, double seconds = 30) {
        return pf::test::runUntil([&] { return f->isCompletelyDownloaded(); }, seconds);
    }
    // Lists the Range headers of the device's requests whose path contains the name, in the log's
    // order. A request without the header shows as "none", so it still counts when a test compares
    // the size of the list.
    std::vector<std::string> deviceRanges(const std::string& name) {
        std::vector<std::string> out;
        for (const auto& r : device.requests()) {
            if (r.path.find(name) == std::string::npos) continue;
            out.push_back(r.header("Range").value_or("none"));
        }
        return out;
    }
    // Waits up to ten seconds for a request with exactly this Range text. Since the end of the
    // range must match too, it also checks where the proxy decided that the download stops.
    bool sawDeviceRange(const std::string& name, const std::string& range) {
        return pf::test::runUntil(
            [&] {
                for (const auto& r : deviceRanges(name)) {
                    if (r == range) return true;
                }
                return false;
            },
            10);
    }
};

// Bodies through the shared send buffer, as where the kernel cannot send from the file.
class DnpFileThroughBufferTest : public DnpFileTest {
protected:
    // The one difference from the parent fixture. With it off, bodies wait in the shared buffer,
    // which the tests tell by httpServerBufferSteals: above 0 here, 0 when sending from the file.
    void customize(ProxyManagerImpl::Options& options) override { options.sendBodiesFromFile = false; }
};

TEST_F(DnpFileTest, TheAnswersCarryTheExactHeadersForEachKindOfRequest) {
    const std::string origin = addDeviceFile("clip.mp4", 300000);
    auto f = startFile(deviceURL("clip.mp4"));
    ASSERT_TRUE(f);
    ASSERT_TRUE(complete(f));
    // Taken from the file and put into the expected heads, so the cases hold for whatever type the
    // device gives.
    const std::string type = f->contentType();
    EXPECT_NE(type, "application/octet-stream") << "the device's own type";
    struct Case {
        std::string request, head, body;
    } cases[] = {
        {get(f, "Range: bytes=0-99\r\n"),
         "HTTP/1.1 206 Partial Content\r\nContent-Length: 100\r\nContent-Type: " + type +
             "\r\nContent-Range: bytes 0-99/300000\r\n\r\n",
         origin.substr(0, 100)},
        {get(f, ""), "HTTP/1.1 200 OK\r\nContent-Length: 300000\r\nContent-Type: " + type + "\r\n\r\n", origin},
        {get(f, "Range: bytes=299000-\r\n"),
         "HTTP/1.1 206 Partial Content\r\nContent-Length: 1000\r\nContent-Type: " + type +
             "\r\nContent-Range: bytes 299000-299999/300000\r\n\r\n",
         origin.substr(299000)},
        {get(f, "Range: bytes=299990-400000\r\n"),
         "HTTP/1.1 206 Partial Content\r\nContent-Length: 10\r\nContent-Type: " + type +
             "\r\nContent-Range: bytes 299990-299999/300000\r\n\r\n",
         origin.substr(299990)},
        {get(f, "Range: bytes=300000-300010\r\n"),
         "HTTP/1.1 416 Requested Range Not Satisfiable\r\nContent-Length: 0\r\nContent-Range: bytes */300000\r\n\r\n",
         ""},
        {get(f, "Range: bytes=50-10\r\n"),
         "HTTP/1.1 416 Requested Range Not Satisfiable\r\nContent-Length: 0\r\nContent-Range: bytes */300000\r\n\r\n",
         ""},
        {get(f, "Range: bytes=10-19\r\n", "HEAD"),
         "HTTP/1.1 206 Partial Content\r\nContent-Length: 10\r\nContent-Type: " + type +
             "\r\nContent-Range: bytes 10-19/300000\r\n\r\n",
         ""},
        // After a HEAD the connection goes on with the next request.
        {get(f, "Range: bytes=20-29\r\n"),
         "HTTP/1.1 206 Partial Content\r\nContent-Length: 10\r\nContent-Type: " + type +
             "\r\nContent-Range: bytes 20-29/300000\r\n\r\n",
         origin.substr(20, 10)},
    };
    // All on one connection, sent at once: answered in order.
    Client client(port());
    std::string all;
    for (const auto& c : cases) all += c.request;
    client.send(all);
    for (const auto& c : cases) {
        std::string head, body;
        // A HEAD answer states Content-Length 10 but sends no body. The last argument says so; a
        // reader going by the length would swallow the first ten bytes of the next answer.
        ASSERT_TRUE(client.takeAnswer(&head, &body, 20, c.request.rfind("HEAD", 0) == 0)) << c.request;
        EXPECT_EQ(head, c.head) << c.request;
        EXPECT_TRUE(body == c.body) << c.request << " " << body.size();
    }
    EXPECT_FALSE(client.closed);

    // A Range of another form is not handled; the path of no file is not found.
    Client odd(port());
    odd.send(get(f, "Range: bytes=-500\r\n"));
    // Twelve characters are enough for "HTTP/1.1 405", the part compared below.
    ASSERT_TRUE(odd.waitFor(12));
    EXPECT_EQ(odd.received.rfind("HTTP/1.1 405", 0), 0u) << odd.received;
    Client lost(port());
    std::string otherPath = localPath(f);
    // Only the file name is swapped and what stands before it stays, so the 404 comes from the
    // unknown name and not from a wrong front part.
    otherPath.replace(otherPath.find("ProxyFile_"), std::string::npos, "ProxyFile_99.mov");
    lost.send("GET " + otherPath + " HTTP/1.1\r\nHost: localhost\r\n\r\n");
    ASSERT_TRUE(lost.waitFor(12));
    EXPECT_EQ(lost.received.rfind("HTTP/1.1 404", 0), 0u) << lost.received;
    // Without the launch's token the file is not found either.
    Client tokenless(port());
    tokenless.send("GET /" + *f->localURLPath + " HTTP/1.1\r\nHost: localhost\r\n\r\n");
    ASSERT_TRUE(tokenless.waitFor(12));
    EXPECT_EQ(tokenless.received.rfind("HTTP/1.1 404", 0), 0u) << tokenless.received;
}

TEST_F(DnpFileTest, TheWholeDownloadPostsTheFinishNotificationOnceAndLeavesTheOriginsBytes) {
    const std::string origin = addDeviceFile("song.wav", 700000);
    int finished = 0;
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForName(
        "VLDownloadAndPlayMovieDownloadFinishNotification", nullptr, [&](const pf::Notification&) { ++finished; });
    auto f = startFile(deviceURL("song.wav"));
    ASSERT_TRUE(f);
    ASSERT_TRUE(complete(f));
    // The condition is never true, so this simply runs on for 0.3 seconds, leaving time for a
    // second notification to arrive and be counted.
    pf::test::runUntil([] { return false; }, 0.3);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(dnptest::sha256(pftest::readFile(f->downloadedPath)), dnptest::sha256(origin));
    // The first download has no end because the length isn't known yet. Comparing the whole list
    // also rules out a second request for the same file.
    EXPECT_EQ(deviceRanges("song.wav"), std::vector<std::string>{"bytes=0-"}) << "one open download from the start";
}

TEST_F(DnpFileTest, ASeekStartsADownloadBoundedByTheNextRangeAndTheFarthestOfThreeIsCancelled) {
    const std::size_t size = 8000000;
    const std::string origin = addDeviceFile("movie.mp4", size);
    // Slow enough that the download from the start can't reach the positions asked for below, so
    // each of them needs a download of its own.
    device.impairFile("movie.mp4", pftest::SimDevice::FileImpairment::throttled(300000), 2);
    auto f = startFile(deviceURL("movie.mp4"));
    ASSERT_TRUE(f);
    ASSERT_EQ(f->activeDownloads().size(), 1u);
    // Kept so that its state can still be asked after the file has dropped it from its active
    // downloads.
    auto first = f->activeDownloads()[0];
    // A player far ahead, reading slowly: its download keeps serving it.
    Client ahead(port(), 16384);
    ahead.send(get(f, "Range: bytes=6000000-\r\n"));
    // Nothing has been fetched beyond 6,000,000, so this download runs to the last byte,
    // 7,999,999, although the player reads slowly.
    ASSERT_TRUE(sawDeviceRange("movie.mp4", "bytes=6000000-7999999"));
    // Makes sure this player is being served before the seek, because that is what must spare its
    // download when one of three has to go.
    ASSERT_TRUE(ahead.waitFor(1000));
    // The seek: the new download stops where the data at 6,000,000 begins.
    Client seek(port());
    seek.send(get(f, "Range: bytes=5000000-5099999\r\n"));
    // The player asked for only 100,000 bytes, but the download goes on to 5,999,999, one byte
    // before the range already under way at 6,000,000. Running further would fetch the same bytes
    // twice.
    ASSERT_TRUE(sawDeviceRange("movie.mp4", "bytes=5000000-5999999"));
    std::string head, body;
    ASSERT_TRUE(seek.takeAnswer(&head, &body));
    EXPECT_NE(head.find("Content-Range: bytes 5000000-5099999/8000000"), std::string::npos) << head;
    EXPECT_TRUE(body == origin.substr(5000000, 100000));
    EXPECT_TRUE(pf::test::runUntil([&] { return !first->isActive(); }, 10))
        << "the download from the start serves no player: it went";
    bool aheadLive = false;
    // Looks through all active downloads for the start 6,000,000, as their order in the list is
    // not part of the check.
    for (const auto& d : f->activeDownloads()) aheadLive |= d->requestedRangeStart == 6000000;
    EXPECT_TRUE(aheadLive) << "the one serving the slow player stays";
    // The copy is sparse: what was never fetched takes no room.
    struct stat st {};
    ASSERT_EQ(::stat(f->downloadedPath.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, static_cast<off_t>(size));
    // st_blocks counts 512-byte units, so this is the room really taken on disk, while st_size
    // above is already the full 8,000,000.
    EXPECT_LT(static_cast<std::size_t>(st.st_blocks) * 512, size);
}

TEST_F(DnpFileTest, TwoWaitingRequestsCloseTogetherOnASlowLinkShareOneDownload) {
    const std::string origin = addDeviceFile("slow.mp4", 3000000);
    device.impairFile("slow.mp4", pftest::SimDevice::FileImpairment::throttled(300000), 2);
    auto f = startFile(deviceURL("slow.mp4"));
    ASSERT_TRUE(f);
    Client one(port()), two(port());
    one.send(get(f, "Range: bytes=1000000-1000099\r\n"));
    // This download runs from 1,000,000 to the end, so the second player's 1000100-1000199 lies
    // 100 bytes ahead of its start. Waiting for that range is cheaper than another request.
    ASSERT_TRUE(sawDeviceRange("slow.mp4", "bytes=1000000-2999999"))
        << ::testing::PrintToString(deviceRanges("slow.mp4"));
    // The second comes while the first one's download is on its way (two connections sent at once may be read
    // in either order).
    two.send(get(f, "Range: bytes=1000100-1000199\r\n"));
    std::string head, body;
    ASSERT_TRUE(one.takeAnswer(&head, &body));
    EXPECT_TRUE(body == origin.substr(1000000, 100));
    ASSERT_TRUE(two.takeAnswer(&head, &body));
    EXPECT_TRUE(body == origin.substr(1000100, 100));
    // A download made for the second player would begin "bytes=10001"; rfind with position 0 is a
    // starts-with test.
    for (const auto& r : deviceRanges("slow.mp4")) EXPECT_NE(r.rfind("bytes=10001", 0), 0u) << r;
    // The two are the opening download and the shared one.
    EXPECT_EQ(deviceRanges("slow.mp4").size(), 2u);
}

TEST_F(DnpFileTest, ADeviceThatIgnoresTheRangeIsWrittenFromItsStart) {
    const std::size_t size = 2000000;
    const std::string origin = addDeviceFile("ignore.mp4", size);
    // The two impairments are used up in turn: the opening download is slowed, and the one made
    // for the seek is answered without regard to its range.
    device.impairFile("ignore.mp4", pftest::SimDevice::FileImpairment::throttled(200000), 1);
    device.impairFile("ignore.mp4", pftest::SimDevice::FileImpairment::ignoringRange(), 1);
    auto f = startFile(deviceURL("ignore.mp4"));
    ASSERT_TRUE(f);
    Client seek(port());
    seek.send(get(f, "Range: bytes=1500000-1599999\r\n"));
    std::string head, body;
    ASSERT_TRUE(seek.takeAnswer(&head, &body));
    // The device's answer begins at byte 0 although 1,500,000 was asked for. Written at the
    // position asked for, it would hand the player the start of the document.
    EXPECT_TRUE(body == origin.substr(1500000, 100000)) << "not the document's first bytes";
    ASSERT_TRUE(complete(f));
    Client whole(port());
    whole.send(get(f, ""));
    ASSERT_TRUE(whole.takeAnswer(&head, &body));
    EXPECT_EQ(dnptest::sha256(body), dnptest::sha256(origin));
}

// Answers every ranged GET from 1,000 bytes before the start asked (when it can).
constexpr const char* kDnpEarlyStartServer = R"PY(
import http.server, re, sys
path = sys.argv[1]
data = open(path, "rb").read()
class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def do_GET(self):
        m = re.match(r"bytes=(\d+)-(\d*)", self.headers.get("Range", ""))
        first = int(m.group(1)) if m else 0
        last = int(m.group(2)) if m and m.group(2) else len(data) - 1
        if first > 0:
            first = max(0, first - 1000)
        body = data[first:last + 1]
        self.send_response(206)
        self.send_header("Content-Type", "video/mp4")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Content-Range", "bytes %d-%d/%d" % (first, last, len(data)))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
)PY";

TEST_F(DnpFileTest, AnAnswerFromAnotherStartIsWrittenWhereItSaysItStarts) {
    const std::size_t size = 1500000;
    const std::string origin = dnptest::pattern(size, 5);
    pftest::writeFile(folder.file("early/file.mp4"), origin);
    pftest::writeFile(folder.file("early/server.py"), kDnpEarlyStartServer);
    pftest::ChildProcess server({"/usr/bin/python3", folder.file("early/server.py"), folder.file("early/file.mp4")},
                                true);
    // The script binds port 0 and prints the port it was given. It does so after the listening
    // socket exists, so once the line is read, connections are accepted.
    const std::string portLine = server.readLine();
    ASSERT_FALSE(portLine.empty());
    auto url = pf::URL::URLWithString("http://127.0.0.1:" + portLine + "/file.mp4");
    auto f = startFile(url);
    ASSERT_TRUE(f);
    Client seek(port());
    seek.send(get(f, "Range: bytes=900000-900999\r\n"));
    std::string head, body;
    ASSERT_TRUE(seek.takeAnswer(&head, &body));
    // Asked for 900,000, this server starts at 899,000 and says so in Content-Range. Placing the
    // bytes by the request instead of by the answer would shift them by 1,000.
    EXPECT_TRUE(body == origin.substr(900000, 1000));
    ASSERT_TRUE(complete(f));
    EXPECT_EQ(dnptest::sha256(pftest::readFile(f->downloadedPath)), dnptest::sha256(origin));
}

TEST_F(DnpFileThroughBufferTest, TwoSlowPlayersShareTheSendBufferWithoutLosingOrRepeatingAByte) {
    twoSlowPlayersGetEveryByteOnce();
    // Both players share one buffer, so a slow one can lose it while it still holds unsent bytes.
    // The count proves that this happened, and the hashes in the scenario prove that those bytes
    // were sent again from the right place.
    EXPECT_GT(manager->httpServerBufferSteals, 0) << "the buffer was taken with bytes in it";
}

TEST_F(DnpFileTest, TwoSlowPlayersGetEveryByteOnceStraightFromTheFile) {
    twoSlowPlayersGetEveryByteOnce();
    EXPECT_EQ(manager->httpServerBufferSteals, 0) << "no body byte waited in the shared buffer";
}

TEST_F(DnpFileTest, RangesAcrossTheSendPiecesArriveByteForByte) {
    rangesArriveByteForByte();
}

TEST_F(DnpFileThroughBufferTest, RangesAcrossTheSendBuffersArriveByteForByte) {
    rangesArriveByteForByte();
}

TEST_F(DnpFileTest, FourRedirectsAreFollowedAndMovedLaterDownloadsAFifthFails) {
    // From /r1 it takes four redirects to reach /file.bin (r2, r3, r4, file.bin); /s1 puts one
    // more in front, which makes five.
    pftest::Nginx nginx(
        "location = /r1 { return 302 /r2; }\nlocation = /r2 { return 302 /r3; }\n"
        "location = /r3 { return 302 /r4; }\nlocation = /r4 { return 302 /file.bin; }\n"
        "location = /s1 { return 302 /r1; }\n");
    const std::string origin = dnptest::pattern(400000, 9);
    pftest::writeFile(nginx.root() + "/file.bin", origin);
    auto f = startFile(pf::URL::URLWithString(nginx.url("/r1")));
    ASSERT_TRUE(f);
    ASSERT_TRUE(complete(f));
    EXPECT_NE(f->remoteURLCurrent->absoluteString().find("/file.bin"), std::string::npos);
    EXPECT_EQ(dnptest::sha256(pftest::readFile(f->downloadedPath)), dnptest::sha256(origin));

    EXPECT_FALSE(f->hadDownloadConnectionFailure());

    // Five in one download fail it; the next one starts from where the redirects got to.
    auto g = startFile(pf::URL::URLWithString(nginx.url("/s1")));
    ASSERT_TRUE(g);
    EXPECT_TRUE(g->hadDownloadConnectionFailure());
    // The failed download still moved the current URL on to /file.bin, so the next attempt meets
    // no redirect and can succeed.
    EXPECT_NE(g->remoteURLCurrent->absoluteString().find("/file.bin"), std::string::npos)
        << g->remoteURLCurrent->absoluteString();
    // The original URL stays as given, whatever the redirects do to the current one.
    EXPECT_EQ(g->remoteURLOriginal->absoluteString(), nginx.url("/s1"));
    ASSERT_TRUE(complete(g));
}

}  // namespace

namespace {

// A device gone wrong, by the path asked: "/garbage" answers no HTTP at all;
// "/shifty" cuts its first answer after 300,000 bytes and gives every later
// one another document length.
constexpr const char* kDnpBadDeviceServer = R"PY(
import http.server, re, socketserver, sys
data = bytes((i * 7 + 3) & 0xff for i in range(1000000))
count = [0]
class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def do_GET(self):
        if self.path.startswith("/garbage"):
            self.wfile.write(b"garbage\r\n\r\nmore garbage")
            self.close_connection = True
            return
        count[0] += 1
        m = re.match(r"bytes=(\d+)-(\d*)", self.headers.get("Range", ""))
        first = int(m.group(1)) if m else 0
        if count[0] == 1:
            body = data[first:]
            self.send_response(206)
            self.send_header("Content-Type", "video/mp4")
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Content-Range", "bytes %d-%d/%d" % (first, len(data) - 1, len(data)))
            self.end_headers()
            self.wfile.write(body[:300000])
            self.wfile.flush()
            self.close_connection = True
            return
        body = b"\xaa" * 1000
        self.send_response(206)
        self.send_header("Content-Type", "video/mp4")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Content-Range", "bytes %d-%d/%d" % (first, first + 999, 2000000))
        self.end_headers()
        self.wfile.write(body)
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
print(server.server_address[1], flush=True)
server.serve_forever()
)PY";

// Runs the misbehaving script as a child process beside the simulated device, so one test can use
// a broken and a working source at once.
class DnpBadDeviceTest : public DnpFileTest {
protected:
    // The base set-up comes first because the script is written into the fixture's folder. If no
    // port is read, the fatal assertion here keeps the test body from running.
    void SetUp() override {
        DnpFileTest::SetUp();
        pftest::writeFile(folder.file("bad/server.py"), kDnpBadDeviceServer);
        server = std::make_unique<pftest::ChildProcess>(
            std::vector<std::string>{"/usr/bin/python3", folder.file("bad/server.py")}, true);
        badPort = server->readLine();
        ASSERT_FALSE(badPort.empty());
    }
    // The path picks the behaviour: one starting with "/garbage" gets bytes that aren't HTTP, and
    // any other goes through the counted answers.
    pf::URLPtr badURL(const std::string& path) { return pf::URL::URLWithString("http://127.0.0.1:" + badPort + path); }
    std::unique_ptr<pftest::ChildProcess> server;
    std::string badPort;
};

TEST_F(DnpBadDeviceTest, GarbageFromTheDeviceFailsItsDownloadsWhileOtherFilesAreServed) {
    // Added through the manager directly and looked up later by its URL, since this file never
    // gets a valid answer.
    manager->addDownloadAndPlayURL(badURL("/garbage.mp4"), false, false, true, false);
    const std::string origin = addDeviceFile("good.mp4", 500000);
    auto good = startFile(deviceURL("good.mp4"), true);
    ASSERT_TRUE(good);
    ASSERT_TRUE(complete(good));
    // Runs the full 2.5 seconds so that repeated failures have time to show in the request count
    // checked below.
    pf::test::runUntil([] { return false; }, 2.5);
    DownloadAndPlayFilePtr bad;
    for (const auto& f : manager->downloadAndPlayFiles()) {
        if (f->remoteURLOriginal->absoluteString().find("garbage") != std::string::npos) bad = f;
    }
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->downloadStatus, kDownloadAndPlayStarting);
    // Still -1, as no answer ever stated a length.
    EXPECT_EQ(bad->receivedDocumentLength, -1);
    EXPECT_TRUE(bad->hadDownloadConnectionFailure());
    EXPECT_LE(bad->downloadRequests.size(), 1u) << "failed downloads do not pile up";
    Client client(port());
    client.send(get(good, "Range: bytes=1000-1999\r\n"));
    std::string head, body;
    ASSERT_TRUE(client.takeAnswer(&head, &body));
    EXPECT_TRUE(body == origin.substr(1000, 1000));
}

TEST_F(DnpBadDeviceTest, ALengthThatChangesBetweenAnswersIsRefusedAndNoByteOfItWritten) {
    auto f = startFile(badURL("/shifty.mp4"), true);
    ASSERT_TRUE(f);
    // The first answer promises 1,000,000 bytes and breaks off after 300,000. Waiting until no
    // download is active makes sure the seek's request gets one of the later answers, with the
    // other length.
    ASSERT_TRUE(
        pf::test::runUntil([&] { return f->contiguousPrefix() == 300000 && f->activeDownloads().empty(); }, 10));
    Client seek(port());
    seek.send(get(f, "Range: bytes=400000-400999\r\n"));
    pf::test::runUntil([] { return false; }, 3);
    seek.pump();
    // Not even a head may have been sent. The later answer claims 400000-400999 of 2,000,000,
    // which contradicts the 1,000,000 already known.
    EXPECT_EQ(seek.received, "") << "nothing from the other document";
    EXPECT_EQ(f->receivedDocumentLength, 1000000);
    EXPECT_TRUE(f->hadDownloadConnectionFailure());
    std::string expected(300000, '\0');
    // The same formula as the script's data: index 0 gives 3, index 1 gives 10, and index 37
    // wraps, 262 & 0xff = 6.
    for (std::size_t i = 0; i < expected.size(); ++i) expected[i] = static_cast<char>((i * 7 + 3) & 0xff);
    const std::string copy = pftest::readFile(f->downloadedPath);
    ASSERT_EQ(copy.size(), 1000000u);
    EXPECT_TRUE(copy.substr(0, 300000) == expected);
    // The copy already has its full size and unwritten parts read as zeros, so any 0xaa byte of
    // the refused answer would show up here.
    EXPECT_EQ(copy.substr(300000).find_first_not_of('\0'), std::string::npos) << "nothing written past the prefix";
}

}  // namespace
