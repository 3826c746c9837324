// The values the screens' tables take that the engine and the receivers
// never report in the screen tests: a null MIME value, values of the wrong
// kind, repeat modes outside the cycles.

#include <gtest/gtest.h>

#include "app/playback/VLPlaybackScreens.h"

namespace {

TEST(PlaybackScreenStatesTest, MimeValuesOfEveryKindGiveTheMediaType) {
    const struct {
        pf::Value mime;
        std::optional<unsigned long> type;
    } cases[] = {
        {pf::Value(), 2},  // not set at all counts as audio
        {pf::Value::null(), 0},
        {pf::Value("audio/mp4"), 2},
        {pf::Value("video/x-matroska"), 1},
        {pf::Value("application/audio-video"), 2},
        {pf::Value("image/png"), std::nullopt},
        {pf::Value(42L), std::nullopt},
        {pf::Value(""), std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(VLCastRemoteMediaType(c.mime), c.type) << c.mime.description();
}

TEST(PlaybackScreenStatesTest, RepeatModesOutsideTheCyclesChangeNothingOrStartAgain) {
    EXPECT_EQ(VLNowPlayingNextRepeatMode(-1), 0);
    EXPECT_EQ(VLNowPlayingNextRepeatMode(9), 0);
    EXPECT_FALSE(VLCastRemoteRepeat(0));
    EXPECT_FALSE(VLCastRemoteRepeat(5));
    EXPECT_FALSE(VLCastRemoteRepeatTap(0));
    EXPECT_EQ(VLCastRemoteShuffleTap(0), 4u);
    // A receiver that reports a current index beyond its queue offers neither direction.
    const auto d = VLCastRemotePlayState(2, true, 7, 3);
    EXPECT_FALSE(d.nextEnabled);
    EXPECT_TRUE(d.previousEnabled);
    EXPECT_FALSE(VLCastRemotePlayState(2, true, 0, 0).nextEnabled);
    EXPECT_FALSE(VLCastRemotePlayState(3, false, 1, 3).previousEnabled);
}

}  // namespace
