// What the running program plays, heard as a person without a browser hears
// it: `--audio-out FILE` writes the music engine's song as WAV, which is
// compared with ffmpeg's own decode of the same file.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/foundation/Home.h"
#include "support/MediaFixtures.h"
#include "support/Peers.h"
#include "support/SimDevice.h"
#include "support/TestSupport.h"
#include "tests/app/core/ProgramUnderTest.h"

#ifndef PELLORAN_APP_BINARY
#error "PELLORAN_APP_BINARY names the application program"
#endif

namespace {

/// Bound for each step, only against a hang.
constexpr int kSoundStepBoundMs = 120000;
/// The song's samples as the program played them against ffmpeg's: within this many frames in count (the
/// resampler's delay and its last block), and this alike over the frames both have.
constexpr long kSoundFrameSlack = 64;
constexpr double kSoundMinCorrelation = 0.999;

std::vector<std::int16_t> samplesOf(const std::string& bytes, std::size_t offset) {
    std::vector<std::int16_t> out((bytes.size() - offset) / 2);
    std::memcpy(out.data(), bytes.data() + offset, out.size() * 2);
    return out;
}

double correlation(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b) {
    const std::size_t n = std::min(a.size(), b.size());
    double ab = 0, aa = 0, bb = 0;
    for (std::size_t i = 0; i < n; ++i) {
        ab += double(a[i]) * b[i];
        aa += double(a[i]) * a[i];
        bb += double(b[i]) * b[i];
    }
    return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

class SoundRunTest : public pftest::HomeTest {};

TEST_F(SoundRunTest, ASongTappedInMusicIsWrittenByAudioOutAsFFmpegDecodesIt) {
    pftest::TempDir library;
    pftest::writeSongLibrary(library.path(), {{"Long Tone", "tone.mp3", "Tone Maker", "Tones", "Folk", 1, 3}});
    const std::string song = pftest::musicFile(library.path(), "tone.mp3");
    pftest::makeMP3Song(song, 3);
    pftest::SimDevice device(pftest::SimDevice::Options{library.path()});
    ASSERT_TRUE(device.running());
    pftest::TempDir out;
    const std::string wav = out.path() + "/played.wav";
    runtest::Program app(pf::Home::root(), {"--screen-text", "--device", device.address(), "--audio-out", wav},
                         PELLORAN_APP_BINARY, true);
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.readUntil("pelloran: audio out " + wav, kSoundStepBoundMs)) << app.output;
    ASSERT_TRUE(app.readUntil("pelloran: serviceOK 1", kSoundStepBoundMs)) << app.output;
    ASSERT_FALSE(runtest::menuAfterLaunch(app, {"\"Media Libraries\"", "\"Music\""}, kSoundStepBoundMs).empty())
        << app.output;
    ASSERT_FALSE(runtest::screenAfter(app, "tap Music", {"VLItemMusicBaseViewControlleriPhone", "\"Long Tone\""},
                                      kSoundStepBoundMs)
                     .empty())
        << app.output;
    ASSERT_TRUE(app.send("tap Long Tone"));
    ASSERT_TRUE(app.readUntilLine(
        [](const std::string& line) { return line.rfind("pelloran: audio out ended a stream", 0) == 0; },
        kSoundStepBoundMs))
        << app.output;
    EXPECT_EQ(app.stop(SIGTERM), 0);

    const std::string played = pftest::readFile(wav);
    ASSERT_GT(played.size(), 44u);
    EXPECT_EQ(played.compare(0, 4, "RIFF"), 0);
    std::uint32_t dataBytes = 0;
    std::memcpy(&dataBytes, played.data() + 40, 4);
    EXPECT_EQ(dataBytes, played.size() - 44) << "the header counts what the file holds";
    const std::string reference = out.path() + "/reference.raw";
    pftest::runFFmpeg({"-i", song, "-ar", "44100", "-ac", "2", "-f", "s16le", reference});
    const auto ours = samplesOf(played, 44);
    const auto theirs = samplesOf(pftest::readFile(reference), 0);
    ASSERT_FALSE(theirs.empty());
    EXPECT_LE(std::labs(static_cast<long>(ours.size() / 2) - static_cast<long>(theirs.size() / 2)), kSoundFrameSlack)
        << ours.size() / 2 << " frames played, ffmpeg decodes " << theirs.size() / 2;
    EXPECT_GE(correlation(ours, theirs), kSoundMinCorrelation);
}

}  // namespace
