// The screen's server against clients on loopback: who may drive the
// application, where it listens, what a slow page gets, what it does with
// messages no page sends, and the program leaving on SIGTERM.

#include "platform/ui/ScreenServer.h"

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ScreenClient.h"
#include "ServedScreenTest.h"
#include "ScreenTestSupport.h"
#include "platform/system/SystemLog.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenInput.h"
#include "platform/ui/ScreenRenderer.h"
#include "platform/ui/TextField.h"
#include "platform/ui/UIRuntime.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/ViewController.h"
#include "support/ListeningSockets.h"
#include "support/SimDevice.h"
#include "support/TestSupport.h"

namespace {

using screentest::WebSocketClient;

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the address sanitizer with a macro of its own, Clang through __has_feature. The
// Clang query sits in a nested #if because a preprocessor that lacks __has_feature could not parse
// it in the same condition.
constexpr bool kUnderAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kUnderAddressSanitizer = true;
#else
constexpr bool kUnderAddressSanitizer = false;
#endif
#else
constexpr bool kUnderAddressSanitizer = false;
#endif

// Reads the second number of /proc/self/statm, the resident page count, and scales it by the page
// size: 5000 pages of 4096 bytes give 20480000. If the file cannot be read, the result is 0.
long residentBytes() {
    long pages = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> pages >> resident;
    return resident * ::sysconf(_SC_PAGESIZE);
}

// Keeps each system log line written while the screen is served, so that a test can check what the
// server reported as well as what it answered.
class ScreenServerTest : public screentest::ServedScreenTest {
protected:
    // The sink goes in before serveScreen(), so lines logged while the server starts are kept too.
    void SetUp() override {
        pf::UITestDriver::reset();
        pf::SystemLog::setSink([this](std::string_view line) {
            // Lines may be appended while the test thread is counting in logged(), so both sides
            // take the lock.
            std::lock_guard lock(logMutex_);
            log_.emplace_back(line);
        });
        serveScreen();
    }
    // The reverse order of SetUp(). The sink holds `this` and writes to log_, so it must be
    // replaced before the fixture is destroyed, and the server stops first so that its last lines
    // still have somewhere to go.
    void TearDown() override {
        stopServing();
        pf::SystemLog::setSink({});
        pf::UITestDriver::reset();
    }
    // Counts lines, not occurrences: each comparison adds 0 or 1, so a line that holds `part`
    // twice still counts once.
    long logged(const std::string& part) {
        std::lock_guard lock(logMutex_);
        long n = 0;
        for (const auto& line : log_) n += line.find(part) != std::string::npos;
        return n;
    }

    // Guards log_, which the sink fills and logged() reads.
    std::mutex logMutex_;
    std::vector<std::string> log_;
};

TEST_F(ScreenServerTest, OnlyThePageItselfMayConnect) {
    struct Upgrade {
        const char* what;
        std::string host;
        std::optional<std::string> origin;
        // The HTTP status of the answer: 101 switches the connection to WebSocket, 403 refuses it.
        int status;
    };
    const std::string port = std::to_string(port_);
    const std::vector<Upgrade> upgrades = {
        {"the page's own origin", "127.0.0.1:" + port, "http://127.0.0.1:" + port, 101},
        {"the page by the name localhost", "localhost:" + port, "http://localhost:" + port, 101},
        {"a page from elsewhere", "127.0.0.1:" + port, std::string("http://evil.example"), 403},
        {"elsewhere on the same port", "127.0.0.1:" + port, "http://evil.example:" + port, 403},
        {"a name rebound to this machine", "evil.example:" + port, "http://evil.example:" + port, 403},
        {"another port", "127.0.0.1:1", std::string("http://127.0.0.1:1"), 403},
        {"an origin over TLS", "127.0.0.1:" + port, "https://127.0.0.1:" + port, 403},
        {"an origin that is not the host's", "127.0.0.1:" + port, "http://localhost:" + port, 403},
        {"no origin at all", "127.0.0.1:" + port, std::nullopt, 403},
    };
    for (const Upgrade& u : upgrades) {
        WebSocketClient client;
        EXPECT_EQ(client.open(port_, u.host, u.origin), u.status) << u.what;
    }
    // Seven cases are refused, but the two with a wrong host (evil.example and port 1) do not
    // produce this log line. That leaves the two foreign origins, the TLS one, the mismatched
    // localhost and the missing origin.
    EXPECT_EQ(logged("refused a WebSocket"), 5) << "those whose host was right";

    // The rest of the server asks for its own host too.
    auto page = screentest::get(port_, "/", host());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_NE(page->body.find("<canvas"), std::string::npos);
    // Looks for the bare letters "http" anywhere in the page, so even a link in a comment of the
    // HTML would fail this.
    EXPECT_EQ(page->body.find("http"), std::string::npos) << "the page loads nothing from elsewhere";
    auto script = screentest::get(port_, "/screen.js", host());
    ASSERT_TRUE(script);
    EXPECT_EQ(script->status, 200);
    EXPECT_NE(script->body.find("WebSocket"), std::string::npos);
    auto rebound = screentest::get(port_, "/", "evil.example:" + port);
    ASSERT_TRUE(rebound);
    EXPECT_EQ(rebound->status, 403);
    auto missing = screentest::get(port_, "/nothing", host());
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);
}

TEST_F(ScreenServerTest, ItListensOnTheLoopbackAddressAlone) {
    for (const char* address : {"0.0.0.0", "::", "::1", "localhost", "127.0.0.2", "192.168.1.10", ""}) {
        std::string error;
        EXPECT_FALSE(pf::ScreenServer::start(address, 0, *renderer_, *input_, &error)) << address;
        EXPECT_NE(error.find("127.0.0.1"), std::string::npos) << error;
    }
    const int fd = screentest::connectTo("127.0.0.1", port_);
    EXPECT_GE(fd, 0) << "127.0.0.1 answers";
    if (fd >= 0) ::close(fd);
    // Every other IPv4 address of the machine, and one more of the loopback network.
    std::vector<std::string> others{"127.0.0.2"};
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) == 0) {
        // The list may hold interfaces without an address, so the null check has to come before
        // the family is read. Each address is copied out as text, which lets the list be freed
        // before the connections are tried.
        for (ifaddrs* i = list; i; i = i->ifa_next) {
            if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
            char text[INET_ADDRSTRLEN] = {};
            ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(i->ifa_addr)->sin_addr, text, sizeof text);
            if (std::string(text) != "127.0.0.1") others.emplace_back(text);
        }
        ::freeifaddrs(list);
    }
    for (const auto& address : others) {
        const int other = screentest::connectTo(address, port_);
        EXPECT_LT(other, 0) << address << " answers on the screen's port";
        if (other >= 0) ::close(other);
    }
}

TEST_F(ScreenServerTest, ServesTheFrameTheViewsAndTakesThePagesTaps) {
    int taps = 0;
    auto button = pf::Button::buttonWithType(pf::ButtonType::System);
    button->setFrame(pf::Rect(20, 100, 120, 44));
    button->setTitle("Press me");
    button->addTarget([&taps] { ++taps; }, pf::kControlEventTouchUpInside);
    root_->view()->addSubview(button);
    pf::UITestDriver::advance(1);

    // The answer needs the main loop, where the server calls into the kit. A plain get() here
    // would block the very thread it waits for, so the request runs on another one.
    const auto frame = screentest::besideMainLoop([&] { return screentest::get(port_, "/frame.png", host()); });
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->status, 200);
    EXPECT_EQ(frame->header("Content-Type"), "image/png");
    const std::string path = ::testing::TempDir() + "screen-frame.png";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the next line loads it.
    std::ofstream(path, std::ios::binary) << frame->body;
    auto image = pf::Image::imageWithContentsOfFile(path);
    // An image that fails to load becomes a null bitmap, so the assertion below reports it instead
    // of the test dereferencing null.
    auto pixels = image ? image->bitmap() : nullptr;
    ASSERT_TRUE(pixels);
    EXPECT_EQ(pixels->width(), 640) << "the screen's 320 x 568 points at scale 2";
    EXPECT_EQ(pixels->height(), 1136);

    const auto views = screentest::besideMainLoop([&] { return screentest::get(port_, "/views.json", host()); });
    ASSERT_TRUE(views);
    EXPECT_EQ(views->status, 200);
    // This is an exact text match, so it also pins the order of the keys, the absence of spaces,
    // the one decimal in the numbers and the escaping of the quotes around the title.
    EXPECT_NE(views->body.find("{\"frame\":{\"height\":44.0,\"width\":120.0,\"x\":20.0,\"y\":100.0},"
                               "\"text\":\"button \\\"Press me\\\"\"}"),
              std::string::npos)
        << views->body;
    EXPECT_NE(views->body.find("\"screen\":{\"height\":568.0,\"scale\":2.0,\"width\":320.0}"), std::string::npos);

    // A tap from the page, at the button's frame as the views give it.
    WebSocketClient page;
    ASSERT_EQ(page.open(port_, host(), origin()), 101);
    // A new page gets two messages in a fixed order: the screen's shape as text (opcode 1), then
    // the current frame as binary (opcode 2).
    auto shape = page.read();
    ASSERT_TRUE(shape);
    EXPECT_EQ(shape->opcode, 1);
    EXPECT_EQ(shape->payload, "{\"height\":568.0,\"scale\":2.0,\"type\":\"screen\",\"width\":320.0}");
    auto first = page.read();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->opcode, 2) << "a frame as one binary message";
    // Byte equality holds only while nothing on screen changes between the two fetches and the
    // same picture encodes to the same bytes.
    EXPECT_EQ(first->payload, frame->body) << "the frame on screen";
    // The centre of the button: 20 + 120 / 2 = 80 and 100 + 44 / 2 = 122.
    ASSERT_TRUE(page.sendText(R"({"type":"down","x":80,"y":122})"));
    ASSERT_TRUE(page.sendText(R"({"type":"up","x":80,"y":122})"));
    // The button's action runs on the main loop, which is this thread, so the plain int needs no
    // lock, but the loop has to be run for the tap to arrive.
    EXPECT_TRUE(screentest::runMainUntil([&] { return taps == 1; }));
    // The press and the release count as one event each.
    EXPECT_EQ(server_->eventsDelivered(), 2);
}

TEST_F(ScreenServerTest, ASlowPageGetsTheNewestFrameAndNoQueue) {
    // A small screen whose every frame is new noise, so that frames do not compress.
    pf::Screen::mainScreen()->setPortraitSize(pf::Size{200, 200});
    pf::Screen::mainScreen()->setScale(1);
    auto noise = pf::ImageView::create();
    noise->setFrame(pf::Rect(0, 0, 200, 200));
    root_->view()->setFrame(pf::Rect(0, 0, 200, 200));
    root_->view()->addSubview(noise);
    std::uint32_t seed = 1;
    // The seed lives outside the lambda and carries on from frame to frame, so each picture
    // differs from the one before it.
    auto nextNoise = [&] {
        auto bitmap = pf::Bitmap::create(200, 200);
        for (long y = 0; y < 200; ++y)
            for (long x = 0; x < 200; ++x) {
                // A linear congruential generator that relies on unsigned wraparound. Its low bits
                // repeat soonest, so the lowest eight are shifted away and the other 24 fill the
                // colour channels under a full alpha.
                seed = seed * 1664525u + 1013904223u;
                bitmap->row(y)[x] = 0xff000000u | (seed >> 8);
            }
        bitmap->setOpaque(true);
        noise->setImage(pf::Image::imageWithBitmap(bitmap));
    };
    nextNoise();
    pf::UITestDriver::advance(1);
    // An RGB PNG of 200 x 200 that does not compress: its pixels, the rows' filter bytes, the chunks.
    const std::size_t oneFrame = 200 * 200 * 3 + 200 + 200 * 200 * 3 / 100 + 1024;

    WebSocketClient slow;
    ASSERT_EQ(slow.open(port_, host(), origin(), 4096), 101);
    std::size_t mostBuffered = 0;
    long residentAtStart = 0;
    // The page reads nothing during this loop, so its socket fills up. Each round offers a new
    // picture and moves the test's time on by one frame interval.
    for (int i = 0; i < 1000; ++i) {
        nextNoise();
        pf::UITestDriver::advance(1 / pf::ScreenRenderer::kMaxFramesPerSecond);
        mostBuffered = std::max(mostBuffered, server_->bufferedFrameBytes());
        // The baseline is taken after the first 100 rounds, so that buffers and caches filled
        // while warming up do not count as growth.
        if (i == 100) residentAtStart = residentBytes();
    }
    // Gives the last picture time to be drawn, so that /frame.png below returns the frame the slow
    // page must end up with.
    pf::UITestDriver::advance(1);
    // The limit works out as 120000 + 200 + 1200 + 1024 = 122424 bytes. Two such frames of noise
    // would exceed it.
    EXPECT_LE(mostBuffered, oneFrame) << "at most the one frame being sent";
    // Without this the limit above could pass for the wrong reason: a peak of 0 would mean that
    // the page never fell behind.
    EXPECT_GT(mostBuffered, 0u) << "the page's socket filled and held a frame";
    const long growth = residentBytes() - residentAtStart;
    // Kept frames would be 900 x 120 KB. The address sanitizer keeps freed memory in quarantine.
    if (!kUnderAddressSanitizer) {
        // 16 MiB is 16777216 bytes, far below the roughly 108 MB that keeping the frames would
        // take.
        EXPECT_LT(growth, 16L << 20) << "resident size grew by " << growth;
    }

    const auto newest = screentest::besideMainLoop([&] { return screentest::get(port_, "/frame.png", host()); });
    ASSERT_TRUE(newest && newest->status == 200);
    // Reading again: what the socket held, then the newest frame, and nothing after it.
    int messages = 0;
    bool gotNewest = false;
    // Older frames are read and counted until one equals the newest byte for byte. The count
    // includes the text message with the screen's shape.
    while (!gotNewest) {
        auto m = slow.read();
        ASSERT_TRUE(m) << "the newest frame never came; " << messages << " messages";
        ++messages;
        gotNewest = m->opcode == 2 && m->payload == newest->body;
    }
    EXPECT_LE(messages, 12) << "no queue of the frames in between";
    EXPECT_LT(server_->framesEncoded(), 1000) << "frames that no page could take were not all encoded";
    EXPECT_FALSE(slow.read(300)) << "nothing after the newest";
}

TEST_F(ScreenServerTest, MalformedAndUnknownMessagesAreDropped) {
    auto field = pf::TextField::create(pf::Rect(10, 10, 200, 30));
    root_->view()->addSubview(field);
    // The field has the focus, so typed text that slipped through from a bad message would show up
    // in it and spoil the exact comparisons below.
    ASSERT_TRUE(field->becomeFirstResponder());
    // The first argument of frame() is the opcode, 1 for text and 2 for binary. The binary entry
    // and the overlong one carry well-formed typing events, so only the opcode and the length
    // speak against them.
    const std::vector<std::pair<const char*, std::string>> garbage = {
        {"not JSON", WebSocketClient::frame(1, "hello")},
        {"JSON cut short", WebSocketClient::frame(1, "{")},
        {"not an object", WebSocketClient::frame(1, "[1,2]")},
        {"no type", WebSocketClient::frame(1, R"({"x":1})")},
        {"an unknown type", WebSocketClient::frame(1, R"({"type":"explode"})")},
        {"a press without its point", WebSocketClient::frame(1, R"({"type":"down"})")},
        {"a point that is a string", WebSocketClient::frame(1, R"({"type":"down","x":"1","y":2})")},
        {"a point far off the screen", WebSocketClient::frame(1, R"({"type":"up","x":1e300,"y":2})")},
        {"a wheel without its distance", WebSocketClient::frame(1, R"({"type":"wheel","x":1,"y":2})")},
        {"a control character typed", WebSocketClient::frame(1, R"({"type":"text","text":"\u0007"})")},
        {"typed text that is no text", WebSocketClient::frame(1, R"({"type":"text","text":5})")},
        {"an unknown key", WebSocketClient::frame(1, R"({"type":"key","key":"Escape"})")},
        {"a binary message", WebSocketClient::frame(2, R"({"type":"text","text":"b"})")},
        {"longer than a page sends",
         WebSocketClient::frame(1, R"({"type":"text","text":")" + std::string(2000, 'a') + "\"}")},
    };
    WebSocketClient page;
    ASSERT_EQ(page.open(port_, host(), origin()), 101);
    for (const auto& [what, bytes] : garbage) ASSERT_TRUE(page.sendRaw(bytes)) << what;
    // Messages on one connection arrive in order, so once "z" is in the field all the garbage
    // before it has been handled and the counters can be compared exactly.
    ASSERT_TRUE(page.sendText(R"({"type":"text","text":"z"})"));
    ASSERT_TRUE(screentest::runMainUntil([&] { return field->text() == "z"; }))
        << "the connection lives on after what it dropped";
    // The 14 entries must each be counted once and, as checked below, logged once.
    EXPECT_EQ(server_->droppedMessages(), static_cast<long>(garbage.size()));
    EXPECT_EQ(server_->eventsDelivered(), 1) << "nothing dropped reached the kit";
    EXPECT_EQ(logged("dropped a page message"), static_cast<long>(garbage.size()));

    // Past what the server reads at all: the message is dropped and the connection closed.
    WebSocketClient flood;
    ASSERT_EQ(flood.open(port_, host(), origin()), 101);
    // The result is not checked, because the server may close the connection while the rest of the
    // message is still being written.
    flood.sendRaw(WebSocketClient::frame(1, std::string(pf::ScreenServer::kMaxReadBytes + 1000, 'a')));
    EXPECT_TRUE(screentest::peerClosed(flood.fd()));
    flood.close();

    // Text that is not UTF-8 breaks the protocol: dropped, and the connection failed.
    WebSocketClient broken;
    ASSERT_EQ(broken.open(port_, host(), origin()), 101);
    // The bytes 0xff and 0xfe never occur in UTF-8, although the JSON around them is well formed.
    broken.sendRaw(WebSocketClient::frame(1, "{\"type\":\"text\",\"text\":\"\xff\xfe\"}"));
    std::optional<WebSocketClient::Message> closing;
    // Skips the shape and any frames sent before the close frame (opcode 8). The loop also ends
    // when read() returns nothing, which the next assertion reports.
    while ((closing = broken.read()) && closing->opcode != 8) {
    }
    ASSERT_TRUE(closing) << "a close frame";
    ASSERT_GE(closing->payload.size(), 2u);
    // A close frame starts with its code in two bytes, high byte first: 0x03 and 0xEF give 768 +
    // 239 = 1007. The casts matter because 0xEF would be negative in a signed char.
    EXPECT_EQ((static_cast<unsigned char>(closing->payload[0]) << 8) | static_cast<unsigned char>(closing->payload[1]),
              1007)
        << "the close code for a payload that is not what its frame says";
    // As a browser would, once the close frame came.
    broken.close();

    // Half a message, then the page stops sending.
    WebSocketClient half;
    ASSERT_EQ(half.open(port_, host(), origin()), 101);
    const std::string whole = WebSocketClient::frame(1, R"({"type":"text","text":"never"})");
    // The frame's header still announces the full length, so the server is left waiting for ten
    // more bytes. Shutting down only the sending side tells it they will not come, while this end
    // can still see the connection close.
    half.sendRaw(whole.substr(0, whole.size() - 10));
    ::shutdown(half.fd(), SHUT_WR);
    EXPECT_TRUE(screentest::peerClosed(half.fd()));

    WebSocketClient after;
    ASSERT_EQ(after.open(port_, host(), origin()), 101) << "the server takes new pages after all that";
    ASSERT_TRUE(after.sendText(R"({"type":"text","text":"y"})"));
    // The field still holds the "z" from the first page, so "zy" also shows that the three
    // connections in between typed nothing.
    ASSERT_TRUE(screentest::runMainUntil([&] { return field->text() == "zy"; }));
    EXPECT_EQ(server_->eventsDelivered(), 2);
    // 14 + 3 = 17 messages dropped in all, against the two delivered.
    EXPECT_EQ(server_->droppedMessages(), static_cast<long>(garbage.size()) + 3) << "the long, the broken, the cut";
    EXPECT_EQ(logged("dropped a page message"), static_cast<long>(garbage.size()) + 3);
}

#ifdef PELLORAN_APP_BINARY

/// The application as scripts/run starts it: the device's address and a screen port, in a home of its own.
class ScreenServerAppRun {
public:
    // Screen port 0 lets the system pick a free one, so runs side by side do not collide. The real
    // port is read from the program's output.
    ScreenServerAppRun()
        : program(PELLORAN_APP_BINARY, {"--screen-text", "--device", device.address(), "--screen", "0"},
                  {{"PELLORAN_HOME", home.path()}}) {}
    /// Started, its screen served: the screen's port, or 0.
    int screenPort() {
        if (!device.running() || !program.started()) return 0;
        const auto url = program.lineStartingWith("pelloran: screen at ");
        if (!url || !program.lineStartingWith("pelloran: end of screen")) return 0;
        return screentest::portOf(*url);
    }
    // The order of these members matters: the program's arguments use the device's address and the
    // home's path, so both must be built first. Destruction runs the other way, so a child still
    // running is killed before its device and home go away.
    pftest::TempHome home;
    pftest::SimDevice device;
    screentest::ChildProgram program;
};

TEST_F(ScreenServerTest, SigtermEndsTheProgramWithZeroAfterClosingThePages) {
    ScreenServerAppRun run;
    auto& program = run.program;
    const int port = run.screenPort();
    ASSERT_GT(port, 0) << program.output;
    // The server is in another process with a main loop of its own, so this thread can simply
    // block on the request.
    auto page = screentest::get(port, "/", screentest::localHost(port));
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    WebSocketClient client;
    ASSERT_EQ(client.open(port, screentest::localHost(port), "http://" + screentest::localHost(port)), 101);
    ASSERT_TRUE(client.read()) << "the screen's shape";
    // stop() returns -1 for a program that the signal itself killed, so 0 shows that it caught
    // SIGTERM and exited normally. It also collects the remaining output, which is why the
    // "stopped by" line is looked for only afterwards.
    EXPECT_EQ(program.stop(SIGTERM), 0) << program.output;
    EXPECT_NE(program.output.find("pelloran: stopped by signal 15"), std::string::npos) << program.output;
    EXPECT_TRUE(screentest::peerClosed(client.fd())) << "the page's connection was closed";
    EXPECT_LT(screentest::connectTo("127.0.0.1", port), 0) << "nothing listens any more";
}

// Two runs wanting the same first port: the one that finds it taken when it
// listens serves on a later one and says which.
TEST_F(ScreenServerTest, AProgramWhoseFirstScreenPortIsTakenServesOnTheNextFreeOne) {
    // SOCK_CLOEXEC keeps the child program from inheriting this socket. Here the test itself plays
    // the run that got the port first.
    const int taken = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(taken, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The address was zeroed, so its port is 0 and the system assigns a free one. getsockname()
    // below tells which.
    ASSERT_EQ(::bind(taken, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(taken, 1), 0);
    socklen_t length = sizeof a;
    ASSERT_EQ(::getsockname(taken, reinterpret_cast<sockaddr*>(&a), &length), 0);
    const int first = ntohs(a.sin_port);
    pftest::TempHome home;
    pftest::SimDevice device;
    ASSERT_TRUE(device.running());
    screentest::ChildProgram program(
        PELLORAN_APP_BINARY, {"--screen-text", "--device", device.address(), "--screen-from", std::to_string(first)},
        {{"PELLORAN_HOME", home.path()}});
    ASSERT_TRUE(program.started());
    const auto url = program.lineStartingWith("pelloran: screen at ");
    ASSERT_TRUE(url) << program.output;
    const int port = screentest::portOf(*url);
    // With 40000 taken, for example, ports 40001 to 40099 are accepted.
    EXPECT_GT(port, first) << *url;
    EXPECT_LT(port, first + 100) << *url;
    auto page = screentest::get(port, "/", screentest::localHost(port));
    ASSERT_TRUE(page) << *url;
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(program.stop(SIGTERM), 0) << program.output;
    ::close(taken);
}

// The application as scripts/run starts it (the device's address, a screen
// port) listens on loopback only: its screen, and nothing of its casting or
// discovery on any other address.
TEST_F(ScreenServerTest, TheApplicationStartedAsTheRunScriptDoesListensOnLoopbackOnly) {
    ScreenServerAppRun run;
    auto& program = run.program;
    const int port = run.screenPort();
    ASSERT_GT(port, 0) << program.output;
    // Launched and drawing: its discovery has started.
    WebSocketClient client;
    ASSERT_EQ(client.open(port, screentest::localHost(port), "http://" + screentest::localHost(port)), 101);
    ASSERT_TRUE(client.read()) << "the screen's shape";
    // Waiting for a frame as well as the shape makes sure the program is past its launch before
    // its sockets are listed.
    ASSERT_TRUE(client.read()) << "a frame";
    // Must be read while the child is still running, since its sockets go when it exits.
    const auto sockets = pftest::listeningSocketsOf(program.pid());
    bool screenFound = false;
    for (const auto& socket : sockets) {
        EXPECT_TRUE(socket.onLoopback()) << "a listener beyond loopback: " << socket.text();
        // A UDP socket may have the same port number, so the protocol is compared as well. The
        // prefix match also takes names that continue after "tcp".
        screenFound |= socket.protocol.rfind("tcp", 0) == 0 && socket.port == port;
    }
    // An empty list would pass the loop above unnoticed. Finding the known listener shows that the
    // sockets really were read.
    EXPECT_TRUE(screenFound) << "the screen's own listener is among those read";
    EXPECT_EQ(program.stop(SIGTERM), 0) << program.output;
}

#endif

}  // namespace
