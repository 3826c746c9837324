// A movie or a song the players cannot decode, tapped in the running
// program: the person is told and can go on, never left on a black screen.

#include <gtest/gtest.h>

#include <string>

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
constexpr int kUnplayableStepBoundMs = 120000;

// Both tests run the application as a program of its own, next to a simulated device, and judge it
// by the screen text it prints.
class UnplayableMediaRunTest : public pftest::HomeTest {
protected:
    // Adds the common time bound, which sits before the optional list of texts that must be gone.
    // The tests take an empty answer as a failed step and otherwise use the returned screen text.
    std::string after(runtest::Program& app, const std::string& command, const std::vector<std::string>& parts,
                      const std::vector<std::string>& absent = {}) {
        return runtest::screenAfter(app, command, parts, kUnplayableStepBoundMs, absent);
    }
};

// The steps depend on each other, so nearly all are fatal assertions: a tap makes sense only on
// the screen that the step before it reached.
TEST_F(UnplayableMediaRunTest, AMovieThatCannotBeDecodedSaysSoAndTheListComesBack) {
    // The sample library's videos are not movies at all, only their first bytes look like one.
    pftest::SimDevice device;
    ASSERT_TRUE(device.running());
    runtest::Program app(pf::Home::root(), {"--screen-text", "--device", device.address()}, PELLORAN_APP_BINARY, true);
    ASSERT_TRUE(app.started());
    // The device connection has to be reported before the menu is asked for; the program's whole
    // output goes into the failure message.
    ASSERT_TRUE(app.readUntil("pelloran: serviceOK 1", kUnplayableStepBoundMs)) << app.output;
    ASSERT_FALSE(runtest::menuAfterLaunch(app, {"\"Media Libraries\"", "\"Videos\""}, kUnplayableStepBoundMs).empty())
        << app.output;
    ASSERT_FALSE(after(app, "tap Videos", {"VLItemVideosViewControlleriPhone", "Alpine Crossing"}).empty())
        << app.output;
    // The screen text is kept, because the next check searches it for signs of a player.
    const std::string told = after(app, "tap Alpine Crossing",
                                   {"label \"Unsupported media\"", "This video format is not", "button \"Cancel\""});
    ASSERT_FALSE(told.empty()) << app.output;
    // Not fatal, so Cancel and the orderly stop are still tried when this fails.
    EXPECT_EQ(told.find("movie playing"), std::string::npos) << told;
    // The texts awaited here are those of the list before the tap, so they alone would not prove
    // the message closed; the absent ones do.
    ASSERT_FALSE(after(app, "tap Cancel", {"VLItemVideosViewControlleriPhone", "Alpine Crossing"},
                       {"Unsupported media", "movie "})
                     .empty())
        << app.output;
    // The program has to end on SIGTERM with status 0, not merely disappear.
    EXPECT_EQ(app.stop(SIGTERM), 0);
}

TEST_F(UnplayableMediaRunTest, ASongThatCannotBeDecodedSaysSoAndTheSongsComeBack) {
    // Declared before the device and the program, so it is destroyed after both and the folder
    // object outlives its users.
    pftest::TempDir library;
    pftest::writeSongLibrary(library.path(), {{"Broken Tone", "broken.mp3", "Tone Maker", "Tones", "Folk", 1, 3}});
    // The library lists the song, but its file is 4096 times the byte 0x5a. An MPEG audio frame
    // header starts with 0xff, so there is no frame to find.
    pftest::writeFile(pftest::musicFile(library.path(), "broken.mp3"), std::string(4096, '\x5a'));
    pftest::SimDevice device(pftest::SimDevice::Options{library.path()});
    ASSERT_TRUE(device.running());
    runtest::Program app(pf::Home::root(), {"--screen-text", "--device", device.address()}, PELLORAN_APP_BINARY, true);
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.readUntil("pelloran: serviceOK 1", kUnplayableStepBoundMs)) << app.output;
    ASSERT_FALSE(runtest::menuAfterLaunch(app, {"\"Media Libraries\"", "\"Music\""}, kUnplayableStepBoundMs).empty())
        << app.output;
    ASSERT_FALSE(after(app, "tap Music", {"VLItemMusicBaseViewControlleriPhone", "\"Broken Tone\""}).empty())
        << app.output;
    // Unlike the movie's message, this one is an alert whose button reads Ok.
    ASSERT_FALSE(after(app, "tap Broken Tone",
                       {"alert \"Unsupported media\" \"This file is not supported by native player", "[Ok]"})
                     .empty())
        << app.output;
    // Told, the person is back on the song's Now Playing, which its Done leaves.
    ASSERT_FALSE(after(app, "tap Ok", {"\"Now Playing\"", "[Done]"}, {"Unsupported media"}).empty()) << app.output;
    // Now Playing has to be absent as well, which proves that Done closed the player and did not
    // just leave the song list's texts in view.
    ASSERT_FALSE(
        after(app, "tap Done", {"VLItemMusicBaseViewControlleriPhone", "\"Broken Tone\""}, {"Now Playing"}).empty())
        << app.output;
    EXPECT_EQ(app.stop(SIGTERM), 0);
}

}  // namespace
