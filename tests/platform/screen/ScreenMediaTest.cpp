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
#include "ServedScreenTest.h"
#include "tests/platform/ui/MovingPictureView.h"
#include "ScreenTestSupport.h"
#include "platform/media/AudioOutput.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Color.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageSource.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScreenInput.h"
#include "platform/ui/ScreenRenderer.h"
#include "platform/ui/ScreenServer.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace {

using screentest::WebSocketClient;

/// A part message's place and picture.
struct ScreenPart {
    std::uint32_t left = 0, top = 0;
    std::shared_ptr<const pf::Bitmap> picture;
};
// The message is laid out as the mark RGN1, left at byte 4, top at byte 8 and an encoded picture
// from byte 12. Both numbers are copied as they lie in memory, so they are read in this machine's
// byte order. The 14-byte minimum keeps the copies inside the message and leaves something to
// decode. A whole frame lacks the mark and gives nothing, which is how the tests tell the two
// apart.
std::optional<ScreenPart> screenPartOf(const std::string& message) {
    if (message.size() < 14 || message.compare(0, 4, "RGN1") != 0) return std::nullopt;
    ScreenPart part;
    std::memcpy(&part.left, message.data() + 4, 4);
    std::memcpy(&part.top, message.data() + 8, 4);
    auto source = pf::ImageSource::createWithData(std::vector<std::uint8_t>(message.begin() + 12, message.end()));
    auto image = source ? source->createImageAtIndex(0) : nullptr;
    if (!image || !image->bitmap()) return std::nullopt;
    part.picture = image->bitmap();
    return part;
}
/// The red and blue of a premultiplied ARGB word.
int redOf(std::uint32_t argb) {
    // Red sits in bits 16 to 23 and blue in the lowest eight: 0xFFFF0000 gives red 255 and blue 0.
    return static_cast<int>((argb >> 16) & 0xFF);
}
int blueOf(std::uint32_t argb) {
    return static_cast<int>(argb & 0xFF);
}
/// A whole frame's pixels, decoded.
std::shared_ptr<const pf::Bitmap> wholeFrameOf(const std::string& message) {
    auto source = pf::ImageSource::createWithData(std::vector<std::uint8_t>(message.begin(), message.end()));
    auto image = source ? source->createImageAtIndex(0) : nullptr;
    return image ? image->bitmap() : nullptr;
}

class ScreenMediaTest : public screentest::ServedScreenTest {
protected:
    void SetUp() override {
        pf::UITestDriver::reset();
        serveScreen();
    }
    void TearDown() override {
        // Runs even when an assertion ended the test early, so a movie left playing cannot turn
        // the next test's first PNG into a JPEG.
        pf::ScreenRenderer::setMovingPictures(this, false);
        stopServing();
        pf::UITestDriver::reset();
    }

    /// The next binary message, text ones passed over; none on time-out.
    static std::optional<std::string> nextBinary(WebSocketClient& page, int ms = screentest::kWaitMs) {
        // Each message passed over starts the wait anew, so `ms` bounds the silence between
        // messages and not the whole call. A close frame is passed over too, and the read after it
        // finds the end of the stream.
        for (;;) {
            auto m = page.read(ms);
            if (!m) return std::nullopt;
            if (m->opcode == 2) return m->payload;
        }
    }
    /// A change the screen draws, a frame's time later.
    void changeScreen(int i) {
        // The grey repeats after ten steps (3 and 13 are both 0.3), so calls that follow one
        // another need numbers with different last digits, or nothing changes and no frame is
        // drawn.
        root_->view()->setBackgroundColor(pf::Color::colorWithWhite((i % 10) / 10.0, 1));
        pf::UITestDriver::advance(1 / pf::ScreenRenderer::kMaxFramesPerSecond);
    }
    /// Every message a page sent before this was taken by the server: a tap
    /// after them reached the main loop.
    void pageHeard(WebSocketClient& page) {
        // Counted before the send, since a count taken afterwards might already include this event
        // and the wait would never end.
        const long before = server_->eventsDelivered();
        ASSERT_TRUE(page.sendText(R"({"type":"cancel"})"));
        screentest::runMainUntil([&] { return server_->eventsDelivered() > before; });
        // A failed assertion here leaves only this helper; the calling test goes on.
        ASSERT_GT(server_->eventsDelivered(), before);
    }
};

bool isJPEG(const std::string& bytes) {
    // The casts matter where char is signed: the byte 0xFF would otherwise compare as -1 and never
    // match.
    return bytes.size() > 3 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xD8;
}
bool isPNG(const std::string& bytes) {
    return bytes.compare(0, 8, "\x89PNG\r\n\x1a\n") == 0;
}

TEST_F(ScreenMediaTest, AMoviesFramesGoAsJPEGAndOnlyAsFastAsThePageTakesThem) {
    WebSocketClient page;
    // The query makes the page one that acknowledges its frames: after each one the server holds
    // the next back until the page sends "taken".
    ASSERT_EQ(page.open(port_, host(), origin(), 0, "/events?taken"), 101);
    auto first = nextBinary(page);
    ASSERT_TRUE(first);
    EXPECT_TRUE(isPNG(*first)) << "the screen without a movie is PNG";

    pf::ScreenRenderer::setMovingPictures(this, true);
    for (int i = 0; i < 10; ++i) changeScreen(i);
    // Nothing is expected, so the wait is short; the default would spend a whole minute here.
    EXPECT_FALSE(nextBinary(page, 300)) << "no frame while the page has not taken the last";
    ASSERT_TRUE(page.sendText(R"({"type":"taken"})"));
    auto moving = nextBinary(page);
    ASSERT_TRUE(moving);
    EXPECT_TRUE(isJPEG(*moving));
    EXPECT_GE(server_->motionFramesEncoded(), 1);
    // The ten changes made while the page was busy came as one frame. The skipped ones are not
    // queued behind it.
    EXPECT_FALSE(nextBinary(page, 300)) << "again one at a time";

    // Taken frame by frame, every change goes out, and the movie's end is PNG again.
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(page.sendText(R"({"type":"taken"})"));
        // Greys 0.3, 0.4 and 0.5 follow the 0.9 the first loop ended on, so each step is a real
        // change.
        changeScreen(i + 3);
        auto next = nextBinary(page);
        ASSERT_TRUE(next) << i;
        EXPECT_TRUE(isJPEG(*next)) << i;
    }
    // Ended before the last JPEG is acknowledged, so whichever frame goes out next is already
    // encoded as a still one.
    pf::ScreenRenderer::setMovingPictures(this, false);
    ASSERT_TRUE(page.sendText(R"({"type":"taken"})"));
    changeScreen(7);
    auto still = nextBinary(page);
    ASSERT_TRUE(still);
    EXPECT_TRUE(isPNG(*still));
}

// The JPEG of a flat colour comes back within this of each channel.
constexpr int kJPEGTolerance = 12;

TEST_F(ScreenMediaTest, ANewPictureSendsOnlyItsPartAndAPageThatMissedAPartGetsTheWholeFrame) {
    auto picture = std::make_shared<pftest::MovingPictureView>(pf::Rect(10, 30, 100, 60));
    root_->view()->addSubview(picture);
    // Draws the new view before the pages connect, so that it is already in their first frames and
    // later only its picture changes.
    pf::UITestDriver::advance(1 / pf::ScreenRenderer::kMaxFramesPerSecond);
    WebSocketClient page, late;
    ASSERT_EQ(page.open(port_, host(), origin(), 0, "/events?taken"), 101);
    ASSERT_EQ(late.open(port_, host(), origin(), 0, "/events?taken"), 101);
    ASSERT_TRUE(nextBinary(page));
    ASSERT_TRUE(nextBinary(late));
    pf::ScreenRenderer::setMovingPictures(this, true);
    // Views are placed in points and frames are measured in pixels: at a scale of 2, the view at
    // 10, 30 sized 100 by 60 becomes a part at 20, 60 sized 200 by 120.
    const double scale = pf::Screen::mainScreen()->scale();

    // Two new pictures, each taken by the first page: each comes as its part alone, at the view's place.
    for (const double red : {1.0, 0.0}) {
        // Red comes first and blue last, so blue is what the late page must find in its whole
        // frame.
        ASSERT_TRUE(page.sendText(R"({"type":"taken"})"));
        picture->showRed(red);
        pf::UITestDriver::advance(1 / pf::ScreenRenderer::kMaxFramesPerSecond);
        auto message = nextBinary(page);
        ASSERT_TRUE(message);
        auto part = screenPartOf(*message);
        ASSERT_TRUE(part) << "a part, not a whole frame of " << message->size() << " bytes";
        EXPECT_EQ(part->left, static_cast<std::uint32_t>(10 * scale));
        EXPECT_EQ(part->top, static_cast<std::uint32_t>(30 * scale));
        ASSERT_EQ(part->picture->width(), static_cast<long>(100 * scale));
        ASSERT_EQ(part->picture->height(), static_cast<long>(60 * scale));
        // The middle is far from the edges, where JPEG may blend neighbouring colours.
        const std::uint32_t middle = part->picture->pixel(part->picture->width() / 2, part->picture->height() / 2);
        EXPECT_NEAR(redOf(middle), red * 255, kJPEGTolerance) << red;
        EXPECT_NEAR(blueOf(middle), (1 - red) * 255, kJPEGTolerance) << red;
    }
    EXPECT_FALSE(nextBinary(late, 300)) << "the page that took nothing got nothing more";

    // The other page drew only the frame before both parts: it gets the whole frame, blue at the view's place.
    ASSERT_TRUE(late.sendText(R"({"type":"taken"})"));
    auto whole = nextBinary(late);
    ASSERT_TRUE(whole);
    ASSERT_TRUE(isJPEG(*whole)) << "the whole frame of a playing movie";
    auto frame = wholeFrameOf(*whole);
    ASSERT_TRUE(frame);
    // The point 60, 60 is the centre of the view, which spans 10 to 110 across and 30 to 90 down;
    // 200, 200 lies outside it.
    const std::uint32_t inside = frame->pixel(static_cast<long>(60 * scale), static_cast<long>(60 * scale));
    EXPECT_NEAR(blueOf(inside), 255, kJPEGTolerance);
    EXPECT_NEAR(redOf(inside), 0, kJPEGTolerance);
    const std::uint32_t outside = frame->pixel(static_cast<long>(200 * scale), static_cast<long>(200 * scale));
    // Red is the telling channel: white and the view's blue both have full blue, but only white
    // has red.
    EXPECT_NEAR(redOf(outside), 255, kJPEGTolerance) << "the white around it";

    // Anything else that changes sends the whole frame again.
    ASSERT_TRUE(page.sendText(R"({"type":"taken"})"));
    changeScreen(4);
    auto again = nextBinary(page);
    ASSERT_TRUE(again);
    // A part starts with RGN1, so passing as a JPEG also shows that the whole frame was sent.
    EXPECT_TRUE(isJPEG(*again));
}

TEST_F(ScreenMediaTest, APageThatDoesNotSayWhatItTookGetsItsFramesAsBefore) {
    WebSocketClient page;
    // Opened without the query, so the second frame must arrive though the page never acknowledged
    // the first.
    ASSERT_EQ(page.open(port_, host(), origin()), 101);
    ASSERT_TRUE(nextBinary(page));
    pf::ScreenRenderer::setMovingPictures(this, true);
    changeScreen(1);
    auto next = nextBinary(page);
    ASSERT_TRUE(next);
    EXPECT_TRUE(isJPEG(*next));
}

TEST_F(ScreenMediaTest, TheSoundGoesOnlyToAPageThatPlaysItWithItsFlushesInOrder) {
    // The output is shared by the whole process, so this first check also relies on earlier tests
    // having left it inactive.
    auto& output = pf::AudioOutput::shared();
    ASSERT_FALSE(output.active()) << "nobody listens before a page plays the sound";
    WebSocketClient page;
    ASSERT_EQ(page.open(port_, host(), origin(), 0, "/events?taken"), 101);
    ASSERT_TRUE(nextBinary(page));
    // Waits until the server has handled this page's messages; checked sooner, an inactive output
    // would prove nothing.
    pageHeard(page);
    EXPECT_FALSE(output.active()) << "a page that has not started its sound";

    ASSERT_TRUE(page.sendText(R"({"type":"sound","on":true})"));
    pageHeard(page);
    ASSERT_TRUE(output.active());
    const long stream = output.openStream();
    std::vector<std::int16_t> samples(2 * 300);
    // The values climb from -9000 to 13163, within 16 bits and none repeated, so a shifted or
    // swapped sample fails the comparison below.
    for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>(i * 37 - 9000);
    output.write(stream, samples.data(), 300, 1.5);
    output.flush(stream);
    // Counts are in frames of two samples: 200 frames from sample 200 take 400 values and end
    // exactly at the buffer's 600.
    output.write(stream, samples.data() + 200, 200, 4.25);
    output.close(stream);

    // Plain reads keep text and binary messages in their order of arrival. The page never
    // acknowledged its first picture, so no other picture can come between them.
    auto sound = page.read();
    ASSERT_TRUE(sound && sound->opcode == 2);
    // A 16-byte head (mark, 32-bit stream number, time as a double at byte 8), then four bytes a
    // frame: 1216 in all.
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
    // Switched on again so that the last check starts from an active output.
    ASSERT_TRUE(page.sendText(R"({"type":"sound","on":true})"));
    pageHeard(page);
    EXPECT_TRUE(output.active());
    page.close();
    server_->stop();
    EXPECT_FALSE(output.active()) << "a stopped server listens no more";
}

TEST_F(ScreenMediaTest, ThePageLoadsItsSoundScripts) {
    // The request blocks its thread until the server ends the connection, so it runs beside the
    // main loop and not on it.
    const auto media = screentest::besideMainLoop([&] { return screentest::get(port_, "/media.js", host()); });
    ASSERT_TRUE(media && media->status == 200);
    EXPECT_NE(media->body.find("audioWorklet.addModule('/sound-worklet.js')"), std::string::npos);
    const auto worklet =
        screentest::besideMainLoop([&] { return screentest::get(port_, "/sound-worklet.js", host()); });
    ASSERT_TRUE(worklet && worklet->status == 200);
    EXPECT_NE(worklet->body.find("registerProcessor('pelloran-sound'"), std::string::npos);
    const auto page = screentest::besideMainLoop([&] { return screentest::get(port_, "/", host()); });
    ASSERT_TRUE(page && page->status == 200);
    // The three checks follow one chain: the page loads media.js, which adds the worklet, which
    // registers the processor. Renaming a script means changing its loader too.
    EXPECT_NE(page->body.find("<script src=\"/media.js\">"), std::string::npos);
}

}  // namespace
