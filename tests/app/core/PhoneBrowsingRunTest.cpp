// A person browsing the simulated device's sample library from the running
// program, as the console takes it: commands written to its standard input,
// the screen text it prints read back. The menu once the device answers, the
// videos list paged to its end, its genres with their counts, an artist's albums, the device's folders and
// a folder's files, a long press that selects a file, a refused listing told
// once with no spinner left waiting while the program keeps running, SIGTERM; a second
// run with the same home opening the category the first one stored.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/foundation/Home.h"
#include "support/SimDevice.h"
#include "support/TestSupport.h"
#include "tests/app/core/ProgramUnderTest.h"

#ifndef PELLORAN_APP_BINARY
#error "PELLORAN_APP_BINARY names the application program"
#endif

namespace {

/// Bound for each step, only against a hang (a loaded machine under a sanitizer is slow).
constexpr int kBrowsingStepBoundMs = 120000;

bool browsingHolds(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

std::string browsingScreen(runtest::Program& program, const std::vector<std::string>& parts,
                           int boundMs = kBrowsingStepBoundMs, const std::vector<std::string>& absent = {}) {
    return runtest::screenWith(program, parts, boundMs, absent);
}

std::string after(runtest::Program& program, const std::string& command, const std::vector<std::string>& parts,
                  const std::vector<std::string>& absent = {}) {
    return runtest::screenAfter(program, command, parts, kBrowsingStepBoundMs, absent);
}

class PhoneBrowsingRunTest : public pftest::HomeTest {};

TEST_F(PhoneBrowsingRunTest, APersonBrowsesTheDeviceFromTheRunningProgram) {
    pftest::SimDevice device;
    ASSERT_TRUE(device.running());
    const std::string home = pf::Home::root();
    {
        runtest::Program app(home, {"--device", device.address()}, PELLORAN_APP_BINARY, true);
        ASSERT_TRUE(app.started());
        ASSERT_TRUE(app.readUntil("pelloran: serviceOK 1", kBrowsingStepBoundMs)) << app.output;
        // 1. The menu with the device's categories and its folders beside the phone's.
        const std::string menu =
            browsingScreen(app, {"Media Libraries", "\"Videos\"", "\"Photos\"", "\"Music\"", "\"Documents\"",
                                 "\"Folders\"", "row 1.0 \"On ", "\"On Test Phone\""});
        ASSERT_FALSE(menu.empty()) << app.output;

        // 2. A new device's stored category is Videos, which the connection opens by
        // itself; back to the menu, then Videos by hand.
        ASSERT_FALSE(browsingScreen(app, {"VLItemVideosViewControlleriPhone", "Alpine Crossing"}).empty())
            << app.output;
        // The menu again, now with the device's SSID on its folders row and the counts.
        ASSERT_FALSE(after(app, "back",
                           {"\"Media Libraries\"", "\"On SimDrive\"", "\"Videos\" \"7\"", "\"Music\" \"8\"",
                            "button image:arrow-back"})
                         .empty())
            << app.output;
        std::string videos = after(app, "tap Videos", {"VLItemVideosViewControlleriPhone", "Alpine Crossing"});
        ASSERT_FALSE(videos.empty()) << app.output;
        EXPECT_LT(videos.find("Alpine Crossing"), videos.find("Birthday Party")) << videos;
        EXPECT_LT(videos.find("Birthday Party"), videos.find("Canal Boats")) << videos;
        ASSERT_FALSE(after(app, "scroll bottom", {"Glacier Walk"}).empty()) << app.output;
        // The genres with the number of videos each holds, as the device counts them.
        ASSERT_FALSE(after(app, "scroll top", {"\"Genres\""}).empty()) << app.output;
        ASSERT_FALSE(after(app, "tap Genres",
                           {"\"Documentary\\n(2 Items)\"", "\"Home Videos\\n(3 Items)\"", "\"Nature\\n(2 Items)\""})
                         .empty())
            << app.output;
        ASSERT_FALSE(after(app, "back", {"VLItemVideosViewControlleriPhone", "\"Genres\""}).empty()) << app.output;
        ASSERT_FALSE(after(app, "back", {"\"Media Libraries\"", "\"On SimDrive\""}).empty()) << app.output;

        // 3. Music, its artists, then an artist: that artist's albums.
        ASSERT_FALSE(after(app, "tap Music", {"VLItemMusicBaseViewControlleriPhone", "\"Artists\""}).empty())
            << app.output;
        ASSERT_FALSE(after(app, "tap Artists", {"Mira Vale", "Orrin Pell"}).empty()) << app.output;
        const std::string albums = after(app, "tap Mira Vale", {"Desert Roads", "Static Hearts"});
        ASSERT_FALSE(albums.empty()) << app.output;
        EXPECT_FALSE(browsingHolds(albums, "Night Ferry")) << "another artist's album: " << albums;
        ASSERT_FALSE(after(app, "back", {"Mira Vale", "Orrin Pell"}).empty()) << app.output;
        ASSERT_FALSE(after(app, "back", {"\"Artists\"", "\"Playlists\""}).empty()) << app.output;
        ASSERT_FALSE(after(app, "back", {"\"Media Libraries\"", "button image:arrow-back"}).empty()) << app.output;

        // 4. The device's folders under Data/, then a folder's files.
        const std::string folders =
            after(app, "tap On SimDrive", {"VLItemFolderBrowseViewControlleriPhone", "Documents", "Photos"});
        ASSERT_FALSE(folders.empty()) << app.output;
        const std::string files = after(app, "row Documents", {"Budget 2021.txt", "Guest List.txt"});
        ASSERT_FALSE(files.empty()) << app.output;

        // 5. A long press on a file: the bar in its selection state, with that file counted; Cancel leaves it.
        // The finger comes once the list has settled after its page, as a person's would: the screen is
        // printed as soon as the rows are in, and a press while the list still moves is no long press.
        (void)app.readUntilLine([](const std::string&) { return false; }, 500);
        ASSERT_FALSE(runtest::longPressUntil(app, "Budget 2021.txt", {"\"Select Items - 1 selected\"", "\"Actions\""},
                                             kBrowsingStepBoundMs)
                         .empty())
            << app.output;
        ASSERT_FALSE(after(app, "tap Cancel", {"Budget 2021.txt", "button image:icon-more"}, {"Select Items"}).empty())
            << app.output;

        ASSERT_FALSE(after(app, "back", {"VLItemFolderBrowseViewControlleriPhone", "Photos"}).empty()) << app.output;

        // 6. A listing the device refuses (it is checking its disk): the device's alert, once, over the
        // empty list without a spinner left waiting, and the program goes on.
        device.refuse("folderViewAllFiles.psp", 81, std::nullopt, 40);
        device.refuse("folderbrowse.psp", 81, std::nullopt, 40);
        // The device's model name comes from the connection manager.
        constexpr const char* kHealthCheckAlert =
            "alert \"An error has occurred scanning the content.\" \"Your Skellan device is performing a system "
            "health check\" [Ok]";
        const std::string refused = after(app, "row Photos", {"\"Photos\" (disabled)", kHealthCheckAlert});
        ASSERT_FALSE(refused.empty()) << app.output;
        ASSERT_FALSE(after(app, "alert Ok", {"No contents available"}, {"alert ", "spinner", "\"Documents\""}).empty())
            << app.output;
        app.send("screen");
        EXPECT_FALSE(browsingScreen(app, {"No contents available"}, kBrowsingStepBoundMs, {"alert "}).empty())
            << "the program still answers, with no second alert: " << app.output;

        // 7. SIGTERM ends it with 0.
        EXPECT_EQ(app.stop(SIGTERM), 0) << app.output;
    }
    // The second run with the same home opens the category the first one stored.
    device.reset();
    {
        runtest::Program again(home, {"--device", device.address()}, PELLORAN_APP_BINARY, true);
        ASSERT_TRUE(again.started());
        ASSERT_TRUE(again.readUntil("pelloran: serviceOK 1", kBrowsingStepBoundMs)) << again.output;
        const std::string opened = browsingScreen(again, {"VLItemFolderBrowseViewControlleriPhone"});
        EXPECT_FALSE(opened.empty()) << again.output;
        EXPECT_EQ(again.stop(SIGINT), 0) << again.output;
    }
}

}  // namespace
