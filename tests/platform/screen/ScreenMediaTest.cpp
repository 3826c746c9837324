// The screen server's moving pictures and sound, against a page's side on
// plain sockets: a playing movie's frames as JPEG, one at a time to a page
// that says what it took; the players' samples only to a page that plays
// them, in order with their flushes.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "ScreenClient.h"
#include "ScreenTestSupport.h"
#include "platform/media/AudioOutput.h"
#include "platform/ui/Color.h"
#include "platform/ui/ScreenInput.h"
#include "platform/ui/ScreenRenderer.h"
#include "platform/ui/ScreenServer.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace {

using screentest::WebSocketClient;

class ScreenMediaTest : public ::testing::Test {
protected:
    void SetUp() override {
        pf::UITestDriver::reset();
        root_ = pf::ViewController::create();
        root_->view()->setBackgroundColor(pf::Color::whiteColor());
        pf::UITestDriver::showRoot(root_);
        renderer_ = std::make_unique<pf::ScreenRenderer>();
        input_ = std::make_unique<pf::ScreenInput>();
        std::string error;
        server_ = pf::ScreenServer::start("127.0.0.1", 0, *renderer_, *input_, &error);
        ASSERT_TRUE(server_) << error;
        port_ = server_->port();
        pf::UITestDriver::runUntilIdle();
    }
    void TearDown() override {
        pf::ScreenRenderer::setMovingPictures(this, false);
        server_.reset();
        input_.reset();
        renderer_.reset();
        pf::UITestDriver::reset();
    }
    std::string host() const { return screentest::localHost(port_); }
    std::string origin() const { return "http://" + host(); }

    /// The next binary message, text ones passed over; none on time-out.
    static std::optional<std::string> nextBinary(WebSocketClient& page, int ms = screentest::kWaitMs) {
        for (;;) {
            auto m = page.read(ms);
            if (!m) return std::nullopt;
            if (m->opcode == 2) return m->payload;
        }
    }
    /// A change the screen draws, a frame's time later.
    void changeScreen(int i) {
        root_->view()->setBackgroundColor(pf::Color::colorWithWhite((i % 10) / 10.0, 1));
        pf::UITestDriver::advance(1 / pf::ScreenRenderer::kMaxFramesPerSecond);
    }
    /// Every message a page sent before this was taken by the server: a tap
    /// after them reached the main loop.
    void pageHeard(WebSocketClient& page) {
        const long before = server_->eventsDelivered();
        ASSERT_TRUE(page.sendText(R"({"type":"cancel"})"));
        screentest::runMainUntil([&] { return server_->eventsDelivered() > before; });
        ASSERT_GT(server_->eventsDelivered(), before);
    }

    std::shared_ptr<pf::ViewController> root_;
    std::unique_ptr<pf::ScreenRenderer> renderer_;
    std::unique_ptr<pf::ScreenInput> input_;
    std::unique_ptr<pf::ScreenServer> server_;
    int port_ = 0;
};

bool isJPEG(const std::string& bytes) {
    return bytes.size() > 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xD8;
}
bool isPNG(const std::string& bytes) {
    return bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0;
}

TEST_F(ScreenMediaTest, AMoviesFramesGoAsJPEGAndOnlyAsFastAsThePageTakesThem) {
    WebSocketClient page;
    ASSERT_EQ(page.open(port_, host(), origin(), 0, "/events?taken"), 101);
    auto first = nextBinary(page);
    ASSERT_TRUE(first);
    EXPECT_TRUE(isPNG(*first)) << "the screen without a movie is PNG";

    pf::ScreenRenderer::setMovingPictures(this, true);
    for (int i = 0; i < 10; ++i) changeScreen(i);
    EXPECT_FALSE(nextBinary(page, 300)) << "no frame while the page has not taken the last";
    ASSERT_TRUE(page.sendText(R"({"type":"taken"})"));
    auto moving = nextBinary(page);
    ASSERT_TRUE(moving);
    EXPECT_TRUE(isJPEG(*moving));
    EXPECT_GE(server_->motionFramesEncoded(), 1);
    EXPECT_FALSE(nextBinary(page, 300)) << "again one at a time";

    // Taken frame by frame, every change goes out, and the movie's end is PNG again.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(page.sendText(R"({"type":"taken"})"));
        changeScreen(i + 3);
        auto next = nextBinary(page);
        ASSERT_TRUE(next) << i;
        EXPECT_TRUE(isJPEG(*next)) << i;
    }
    pf::ScreenRenderer::setMovingPictures(this, false);
    ASSERT_TRUE(page.sendText(R"({"type":"taken"})"));
    changeScreen(7);
    auto still = nextBinary(page);
    ASSERT_TRUE(still);
    EXPECT_TRUE(isPNG(*still));
}

TEST_F(ScreenMediaTest, APageThatDoesNotSayWhatItTookGetsItsFramesAsBefore) {
    WebSocketClient page;
    ASSERT_EQ(page.open(port_, host(), origin()), 101);
    ASSERT_TRUE(nextBinary(page));
    pf::ScreenRenderer::setMovingPictures(this, true);
    changeScreen(1);
    auto next = nextBinary(page);
    ASSERT_TRUE(next);
    EXPECT_TRUE(isJPEG(*next));
}

TEST_F(ScreenMediaTest, TheSoundGoesOnlyToAPageThatPlaysItWithItsFlushesInOrder) {
    auto& output = pf::AudioOutput::shared();
    ASSERT_FALSE(output.active()) << "nobody listens before a page plays the sound";
    WebSocketClient page;
    ASSERT_EQ(page.open(port_, host(), origin(), 0, "/events?taken"), 101);
    ASSERT_TRUE(nextBinary(page));
    pageHeard(page);
    EXPECT_FALSE(output.active()) << "a page that has not started its sound";

    ASSERT_TRUE(page.sendText(R"({"type":"sound","on":true})"));
    pageHeard(page);
    ASSERT_TRUE(output.active());
    const long stream = output.openStream();
    std::vector<std::int16_t> samples(2 * 300);
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>(i * 37 - 9000);
    output.write(stream, samples.data(), 300, 1.5);
    output.flush(stream);
    output.write(stream, samples.data() + 200, 200, 4.25);
    output.close(stream);

    auto sound = page.read();
    ASSERT_TRUE(sound && sound->opcode == 2);
    ASSERT_EQ(sound->payload.size(), 16u + 300 * 4);
    EXPECT_EQ(sound->payload.substr(0, 4), "PCM1");
    std::uint32_t id = 0;
    double at = 0;
    std::memcpy(&id, sound->payload.data() + 4, 4);
    std::memcpy(&at, sound->payload.data() + 8, 8);
    EXPECT_EQ(id, static_cast<std::uint32_t>(stream));
    EXPECT_EQ(at, 1.5);
    EXPECT_EQ(std::memcmp(sound->payload.data() + 16, samples.data(), 300 * 4), 0);
    auto flush = page.read();
    ASSERT_TRUE(flush && flush->opcode == 1);
    EXPECT_EQ(flush->payload, R"({"event":"flush","stream":)" + std::to_string(stream) + R"(,"type":"sound"})");
    auto more = page.read();
    ASSERT_TRUE(more && more->opcode == 2);
    EXPECT_EQ(more->payload.size(), 16u + 200 * 4);
    auto end = page.read();
    ASSERT_TRUE(end && end->opcode == 1);
    EXPECT_NE(end->payload.find(R"("event":"end")"), std::string::npos);

    ASSERT_TRUE(page.sendText(R"({"type":"sound","on":false})"));
    pageHeard(page);
    EXPECT_FALSE(output.active()) << "the players keep no samples once no page plays them";
    ASSERT_TRUE(page.sendText(R"({"type":"sound","on":true})"));
    pageHeard(page);
    EXPECT_TRUE(output.active());
    page.close();
    server_->stop();
    EXPECT_FALSE(output.active()) << "a stopped server listens no more";
}

TEST_F(ScreenMediaTest, ThePageLoadsItsSoundScripts) {
    const auto media = screentest::besideMainLoop([&] { return screentest::get(port_, "/media.js", host()); });
    ASSERT_TRUE(media && media->status == 200);
    EXPECT_NE(media->body.find("audioWorklet.addModule('/sound-worklet.js')"), std::string::npos);
    const auto worklet =
        screentest::besideMainLoop([&] { return screentest::get(port_, "/sound-worklet.js", host()); });
    ASSERT_TRUE(worklet && worklet->status == 200);
    EXPECT_NE(worklet->body.find("registerProcessor('pelloran-sound'"), std::string::npos);
    const auto page = screentest::besideMainLoop([&] { return screentest::get(port_, "/", host()); });
    ASSERT_TRUE(page && page->status == 200);
    EXPECT_NE(page->body.find("<script src=\"/media.js\">"), std::string::npos);
}

}  // namespace
