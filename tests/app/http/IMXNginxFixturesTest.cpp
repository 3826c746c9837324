/*
 * Runs the image downloader against a local nginx. One test writes files of several formats into
 * the server's root and compares each download with its file in size, frame count and bytes. The
 * other puts a stalling upstream behind nginx and drives the timeout with a manual clock. The
 * answer comes through a block, so both tests wait for it on a future.
 */
#include <gtest/gtest.h>

#include <future>

#include "app/http/IMXWebImageDownloader.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/ManualClock.h"
#include "platform/net/URLErrors.h"
#include "platform/ui/Bitmap.h"
#include "support/ImageFixtures.h"
#include "support/Peers.h"

namespace {

using namespace pftest;

struct Result {
    pf::ImagePtr image;
    std::optional<pf::Data> data;
    pf::ErrorPtr error;
};

// The final answer of one download.
struct Waiter {
    std::promise<Result> promise;
    // Members are initialised in the order they are declared, so the promise has to stand before
    // this line.
    std::shared_future<Result> future = promise.get_future().share();
    IMXWebImageDownloaderCompletedBlock block() {
        // The block holds a bare pointer to this object, which therefore has to outlive the
        // download. A promise takes one value, so a second final call would throw; calls that are
        // not final are passed over.
        return [this](const pf::ImagePtr& i, const std::optional<pf::Data>& d, const pf::ErrorPtr& e, bool finished) {
            if (finished) promise.set_value({i, d, e});
        };
    }
};

TEST(IMXNginxFixturesTest, EveryFormatConvertMakesIsServedAndDecodedAtTheSizeIdentifyReads) {
    Nginx nginx;
    struct Case {
        const char* name;
        std::vector<std::string> args;
        // The length of the image's frame list, which stays empty for a plain image. A GIF of one
        // frame, still.gif, counts as plain and has 0.
        std::size_t frames;
    } cases[] = {
        {"photo.jpg", {"-size", "120x80", "gradient:red-blue"}, 0},
        {"icon.png", {"-size", "33x17", "xc:#00ff0080", "PNG32:"}, 0},
        {"spin.gif", {"-delay", "10", "-size", "24x20", "xc:red", "xc:lime", "xc:blue"}, 3},
        {"still.gif", {"-size", "9x7", "xc:red"}, 0},
        {"cover.webp", {"-size", "64x48", "gradient:white-black", "-quality", "80"}, 0},
    };
    auto downloader = IMXWebImageDownloader::create();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto args = c.args;
        std::string output = nginx.root() + "/" + c.name;
        // Moves a format prefix such as "PNG32:" from the arguments to the front of the output
        // path. The checks below use the path without it.
        if (args.back().back() == ':') {
            output = args.back() + output;
            args.pop_back();
        }
        makeImage(args, output);
        // "[0]": an animation's first frame, whose size is the screen's.
        auto size = identifySize(nginx.root() + "/" + c.name + "[0]");
        ASSERT_TRUE(size);
        Waiter w;
        downloader->downloadImageWithURL(pf::URL::URLWithString(nginx.url(std::string("/") + c.name)), 0, nullptr,
                                         w.block());
        // Blocks until the final call, so w is not destroyed while the downloader may still use
        // its block.
        auto r = w.future.get();
        ASSERT_EQ(r.error, nullptr) << r.error->description();
        ASSERT_NE(r.image, nullptr);
        EXPECT_EQ(r.image->images().size(), c.frames);
        auto pixels = r.image->bitmap();
        ASSERT_NE(pixels, nullptr);
        EXPECT_EQ(pixels->width(), size->first);
        EXPECT_EQ(pixels->height(), size->second);
        ASSERT_TRUE(r.data);
        // The caller gets the bytes as served, next to the decoded image and not encoded again
        // from it.
        EXPECT_EQ(std::string(r.data->begin(), r.data->end()), readFile(nginx.root() + "/" + c.name));
    }
}

TEST(IMXNginxFixturesTest, AnAnswerStalledPastFifteenSecondsTimesOutOnTheClock) {
    auto clock = std::make_shared<pf::ManualClock>();
    pf::Clock::setCurrent(clock);
    {
        // nginx passes on what its upstream sends: headers for 200 bytes, 100 of them, then nothing.
        MisbehavingServer upstream;
        // With buffering off, the 100 bytes pass through at once. The read timeout of an hour
        // keeps nginx from ending the stall itself, so the client's own limit is what fires. A
        // request for /stall/100 reaches the upstream as /stall-body/100.
        Nginx nginx("location /stall/ { proxy_pass http://127.0.0.1:" + std::to_string(upstream.port()) +
                    "/stall-body/; proxy_buffering off; proxy_read_timeout 1h; }");
        auto downloader = IMXWebImageDownloader::create();
        std::promise<void> arrived;
        // Progress may be reported again after 100 bytes, but the promise can be set only once.
        // The exchange lets just the first report through.
        std::atomic<bool> once{false};
        Waiter w;
        const std::string url = nginx.url("/stall/100");
        downloader->downloadImageWithURL(
            pf::URL::URLWithString(url), 0,
            [&](long long received, long long) {
                if (received >= 100 && !once.exchange(true)) arrived.set_value();
            },
            w.block());
        // The clock has to stand still until the bytes are in. Moved earlier, it could pass the 14
        // seconds before the transfer was waiting for more data.
        arrived.get_future().wait();
        clock->advance(14);
        // These 200 milliseconds are real time, which gives a timeout that fires too early the
        // chance to show itself.
        EXPECT_EQ(w.future.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
        // 14 + 1 reaches exactly 15, so the limit itself already counts as timed out.
        clock->advance(1);
        auto r = w.future.get();
        EXPECT_EQ(r.image, nullptr);
        ASSERT_NE(r.error, nullptr);
        EXPECT_EQ(r.error->domain(), pf::kURLErrorDomain);
        EXPECT_EQ(r.error->code(), pf::kURLErrorTimedOut);
        ASSERT_NE(r.error->userInfo()[pf::kURLErrorKey].string(), nullptr);
        EXPECT_EQ(*r.error->userInfo()[pf::kURLErrorKey].string(), url);
    }
    // The inner block has ended, so the downloader and both servers are gone before the clock is
    // changed under them.
    pf::Clock::setCurrent(nullptr);
}

}  // namespace
