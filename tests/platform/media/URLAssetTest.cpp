/*
 * Makes small clips with ffmpeg and uses them to check the durations, video tracks and still
 * images that the media classes report. SetUp writes four clips for each test: a plain one, a
 * turned copy, a raw stream and one cut short. Tests open clips by name through asset(), and the
 * frame test has ffmpeg decode the same instants to get pictures to compare with. Images arrive
 * through a callback, so a test calls waitUntilDone() before it reads what the callback gathered.
 */
#include "platform/media/URLAsset.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "platform/media/AssetImageGenerator.h"
#include "platform/ui/Bitmap.h"
#include "support/ImageFixtures.h"
#include "support/Peers.h"

namespace {

using namespace pftest;

// The assertion returns from this helper alone, so a failing ffmpeg run fails the test while the
// caller goes on to its next line. The -y flag lets a later run overwrite an output, which
// ffmpegFrame relies on.
void ffmpeg(std::vector<std::string> args) {
    args.insert(args.begin(), {"/usr/bin/ffmpeg", "-y", "-loglevel", "error"});
    auto [status, out] = runProgram(args);
    ASSERT_EQ(status, 0) << out;
}

class MediaTest : public ::testing::Test {
protected:
    void SetUp() override {
        ffmpeg({"-f", "lavfi", "-i", "testsrc=duration=10:size=160x120:rate=30", "-pix_fmt", "yuv420p",
                dir_.file("plain.mp4")});
        // The stream is copied, not encoded again, so the coded pictures stay 160x120 and the turn
        // exists just as metadata.
        ffmpeg({"-i", dir_.file("plain.mp4"), "-c", "copy", "-metadata:s:v:0", "rotate=90", dir_.file("rot.mp4")});
        // A bare H.264 stream has no container around it to state a duration.
        ffmpeg({"-f", "lavfi", "-i", "testsrc=duration=2:size=160x120:rate=30", "-f", "h264", dir_.file("raw.h264")});
        // By default ffmpeg writes an MP4's index after the media data, so the first 200 bytes
        // make a file that exists but cannot be decoded.
        writeFile(dir_.file("corrupt.mp4"), readFile(dir_.file("plain.mp4")).substr(0, 200));
    }
    pf::URLAssetPtr asset(const std::string& name, bool precise = false) {
        return pf::URLAsset::create(pf::URL::fileURLWithPath(dir_.file(name)), precise);
    }
    // What ffmpeg itself makes of the frame at `seconds`, upright, as BGRA.
    std::string ffmpegFrame(const std::string& name, double seconds) {
        std::string out = dir_.file("frame.raw");
        // Raw video has no header: the file is width * height * 4 bytes, row after row without
        // padding.
        ffmpeg({"-ss", std::to_string(seconds), "-i", dir_.file(name), "-frames:v", "1", "-f", "rawvideo", "-pix_fmt",
                "bgra", out});
        return readFile(out);
    }
    TempDir dir_;
};

TEST_F(MediaTest, DurationsAreKnownOrIndefinite) {
    auto plain = asset("plain.mp4");
    EXPECT_EQ(plain->duration().timescale, 600);
    // 10 seconds at 600 units a second is 6000.
    EXPECT_EQ(plain->duration().value, 6000);
    EXPECT_DOUBLE_EQ(pf::MediaTimeGetSeconds(plain->duration()), 10.0);
    // The precise duration may differ slightly from the round figure; 0.05 s is about one and a
    // half frames at 30 a second.
    EXPECT_NEAR(asset("plain.mp4", true)->duration().seconds(), 10.0, 0.05);
    // A damaged or absent file still yields an asset object, and its duration is indefinite
    // instead of zero.
    for (const char* name : {"raw.h264", "corrupt.mp4", "missing.mp4"}) {
        auto a = asset(name);
        EXPECT_TRUE(a->duration().isIndefinite()) << name;
        EXPECT_TRUE(std::isnan(pf::MediaTimeGetSeconds(a->duration()))) << name;
    }
}

TEST_F(MediaTest, FramesComeInRequestOrderAndMatchFFmpegsOwn) {
    for (const char* name : {"plain.mp4", "rot.mp4"}) {
        auto generator = pf::AssetImageGenerator::create(asset(name));
        generator->setAppliesPreferredTrackTransform(true);
        // A 160x120 frame shrinks by 140/160 = 0.875 to 140x105, while a turned one, 120x160,
        // already fits and must not be enlarged.
        generator->setMaximumSize({140, 200});
        std::vector<std::int64_t> order;
        std::vector<pf::ImagePtr> images;
        std::vector<pf::MediaTime> times;
        // These are 3.5, 5.5, 6.5, 5 and 4 seconds, out of order on purpose: delivery sorted by
        // time would fail the order check.
        for (std::int64_t v : {210, 330, 390, 300, 240}) times.push_back(pf::MediaTime::make(v * 10, 600));
        generator->generateCGImagesAsynchronouslyForTimes(
            times, [&](pf::MediaTime requested, const pf::ImagePtr& image, pf::MediaTime,
                       pf::AssetImageGeneratorResult r, const pf::ErrorPtr&) {
                order.push_back(requested.value);
                EXPECT_EQ(r, pf::AssetImageGeneratorResult::Succeeded);
                images.push_back(image);
            });
        generator->waitUntilDone();
        // Order and images grow together in the callback, so this fatal check also ensures five
        // images before they are indexed.
        ASSERT_EQ(order, (std::vector<std::int64_t>{2100, 3300, 3900, 3000, 2400})) << name;
        for (std::size_t i = 0; i < times.size(); ++i) {
            ASSERT_NE(images[i], nullptr);
            auto bitmap = images[i]->bitmap();
            std::string reference = ffmpegFrame(name, times[i].seconds());
            bool rotated = std::string(name) == "rot.mp4";
            // 160x120 upright: 120 wide, 160 high when turned; either fits 140x200 only when turned.
            long w = rotated ? 120 : 140, h = rotated ? 160 : 105;
            ASSERT_EQ(bitmap->width(), w) << name;
            ASSERT_EQ(bitmap->height(), h) << name;
            if (!rotated) continue;  // the plain one is scaled, ffmpeg's is not
            ASSERT_EQ(reference.size(), static_cast<std::size_t>(w * h * 4));
            double difference = 0;
            // Bitmap rows are fetched one by one, whereas the reference is packed, with pixel (x,
            // y) at (y * w + x) * 4. The fourth byte, alpha, is left out.
            for (long y = 0; y < h; ++y)
                for (long x = 0; x < w; ++x)
                    for (int c = 0; c < 3; ++c)
                        difference += std::abs(int(reinterpret_cast<const std::uint8_t*>(bitmap->row(y))[x * 4 + c]) -
                                               int(static_cast<std::uint8_t>(reference[(y * w + x) * 4 + c])));
            // The mean is over 120 * 160 * 3 = 57600 samples, so small differences in colour
            // conversion pass but a wrong frame or turn should not.
            EXPECT_LT(difference / (w * h * 3), 4.0) << name << " at " << times[i].seconds();
        }
    }
}

TEST_F(MediaTest, ACorruptVideoGivesFailedFrames) {
    auto generator = pf::AssetImageGenerator::create(asset("corrupt.mp4"));
    std::vector<pf::AssetImageGeneratorResult> results;
    generator->generateCGImagesAsynchronouslyForTimes({pf::MediaTime::make(60, 600)},
                                                      [&](pf::MediaTime, const pf::ImagePtr& image, pf::MediaTime,
                                                          pf::AssetImageGeneratorResult r, const pf::ErrorPtr& error) {
                                                          EXPECT_EQ(image, nullptr);
                                                          EXPECT_NE(error, nullptr);
                                                          results.push_back(r);
                                                      });
    generator->waitUntilDone();
    // One time was asked for, so one failure must come back; a callback that did not run would
    // leave the list empty and fail here.
    EXPECT_EQ(results, std::vector<pf::AssetImageGeneratorResult>{pf::AssetImageGeneratorResult::Failed});
}

TEST_F(MediaTest, OnlyAMovingPictureCountsAsAVideoTrack) {
    ffmpeg({"-f", "lavfi", "-i", "sine=duration=1", "-c:a", "aac", dir_.file("audio.m4a")});
    makeSolidImage("32x32", "red", dir_.file("cover.png"));
    // The cover is stored as a video stream in the MP3, and its attached_pic mark is what tells it
    // from a moving picture.
    ffmpeg({"-f", "lavfi", "-i", "sine=duration=1", "-i", dir_.file("cover.png"), "-map", "0:a", "-map", "1:v", "-c:a",
            "libmp3lame", "-c:v", "png", "-id3v2_version", "3", "-disposition:v", "attached_pic",
            dir_.file("covered.mp3")});
    EXPECT_TRUE(asset("plain.mp4")->hasVideoTrack());
    EXPECT_TRUE(asset("raw.h264")->hasVideoTrack());
    EXPECT_FALSE(asset("audio.m4a")->hasVideoTrack());
    EXPECT_FALSE(asset("covered.mp3")->hasVideoTrack());
    EXPECT_FALSE(asset("missing.mp4")->hasVideoTrack());
}

}  // namespace
