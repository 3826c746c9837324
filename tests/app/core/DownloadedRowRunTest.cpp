// A file downloaded from a folder of the device in the running program: once
// it is on the phone (the bell's finished activities say so) its row shows its
// size again in place of the progress bar, in the screen's text and in the
// drawn frame.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Home.h"
#include "platform/foundation/JSON.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageSource.h"
#include "support/Peers.h"
#include "support/SimDevice.h"
#include "support/TestSupport.h"
#include "tests/app/core/ProgramUnderTest.h"
#include "tests/platform/screen/ScreenClient.h"

#ifndef PELLORAN_APP_BINARY
#error "PELLORAN_APP_BINARY names the application program"
#endif

namespace {

/// Bound for each step, only against a hang.
constexpr int kRowStepBoundMs = 120000;
// The finished-activities check in the test spells the start of this name out as a literal, so the
// two must change together.
const std::string kRowFile = "Birthday Party.mp4";
// Compared as exact text, unit and spacing included: in the row before and after the download, and
// to find the label whose pixels are counted.
const std::string kRowSize = "2.5 kB";

// Spends half a second reading output with a condition that no line meets, so that lines still
// arriving from the previous step are consumed before the command goes out. The result is empty
// when the wanted screen did not come, which callers assert on.
std::string rowAfter(runtest::Program& program, const std::string& command, const std::vector<std::string>& parts,
                     const std::vector<std::string>& absent = {}) {
    (void)program.readUntilLine([](const std::string&) { return false; }, 500);
    return runtest::screenAfter(program, command, parts, kRowStepBoundMs, absent);
}

/// The lines of the row that holds the file's title, up to the next row.
std::string rowOf(const std::string& screen) {
    // The quotes are part of the search, so a longer title that merely contains this name does not
    // match.
    const std::size_t title = screen.find("label \"" + kRowFile + "\"");
    if (title == std::string::npos) return {};
    // Searching backwards from the title gives the nearest row start before it, not the first row
    // on the screen.
    const std::size_t start = screen.rfind("row ", title);
    const std::size_t end = screen.find("row ", title);
    // With this row starting at 40 and the next at 130, 90 characters are returned; the last row
    // has no successor and runs to the end of the text.
    return screen.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// Stays empty if the announcing line does not come within the bound.
std::optional<int> rowScreenPort(runtest::Program& program) {
    std::optional<int> port;
    const std::string prefix = "pelloran: screen at http://127.0.0.1:";
    program.readUntilLine(
        [&](const std::string& line) {
            // A search limited to position 0 tests for a prefix, so the same words later in a line
            // do not count.
            if (line.rfind(prefix, 0) != 0) return false;
            // atoi stops at the first character that is not a digit, so anything printed after the
            // port does no harm.
            port = std::atoi(line.c_str() + prefix.size());
            return true;
        },
        kRowStepBoundMs);
    return port;
}

/// The shares of the progress bar's blue and of dark text in the drawn frame of
/// the size label; none when the page gave no frame or no such label.
std::optional<std::pair<double, double>> sizeLabelPixels(int port) {
    const std::string host = "127.0.0.1:" + std::to_string(port);
    // Views and frame come from two separate requests, so the screen can change between them; the
    // caller repeats the read for that reason.
    auto views = screentest::get(port, "/views.json", host);
    auto png = screentest::get(port, "/frame.png", host);
    if (!views || views->status != 200 || !png || png->status != 200) return std::nullopt;
    const pf::Value all = pf::JSON::JSONObjectWithString(views->body);
    auto source = pf::ImageSource::createWithData(std::vector<std::uint8_t>(png->body.begin(), png->body.end()));
    // A failed decode passes down as null through these steps to the single check below.
    auto image = source ? source->createImageAtIndex(0) : nullptr;
    auto frame = image ? image->bitmap() : nullptr;
    if (!frame) return std::nullopt;
    const double scale = all["screen"]["scale"].doubleValue();
    for (std::size_t i = 0; i < all["views"].count(); ++i) {
        const pf::Value v = all["views"][i];
        if (v["text"].stringValue() != "label \"" + kRowSize + "\"") continue;
        // Views are measured in points and the frame in pixels: at scale 2, x 20 and width 50
        // cover pixel columns 40 up to, not including, 140.
        const long left = std::lround(v["frame"]["x"].doubleValue() * scale);
        const long top = std::lround(v["frame"]["y"].doubleValue() * scale);
        const long right = std::min(frame->width(), left + std::lround(v["frame"]["width"].doubleValue() * scale));
        const long bottom = std::min(frame->height(), top + std::lround(v["frame"]["height"].doubleValue() * scale));
        long count = 0, blue = 0, dark = 0;
        for (long y = std::max(0L, top); y < bottom; ++y)
            for (long x = std::max(0L, left); x < right; ++x) {
                const std::uint32_t p = frame->pixel(x, y);
                const int r = pf::redOf(p), g = pf::greenOf(p), b = pf::blueOf(p);
                ++count;
                // The colour (20, 140, 220) counts as blue, while (70, 120, 160) does not, as its
                // blue leads its red by just 90. No pixel can be both blue and dark, since dark
                // needs a blue channel below 130.
                if (b > 150 && r < 90 && b - r > 100) ++blue;
                if (r < 130 && g < 130 && b < 130) ++dark;
            }
        // A label wholly outside the frame leaves no pixels; returning here also avoids dividing
        // by zero.
        if (count == 0) return std::nullopt;
        return std::make_pair(static_cast<double>(blue) / count, static_cast<double>(dark) / count);
    }
    return std::nullopt;
}

class DownloadedRowRunTest : public pftest::HomeTest {};

TEST_F(DownloadedRowRunTest, AFolderRowShowsItsSizeAgainOnceItsDownloadIsWhole) {
    pftest::SimDevice device;
    ASSERT_TRUE(device.running());
    runtest::Program app(pf::Home::root(), {"--screen-text", "--device", device.address(), "--screen", "0"},
                         PELLORAN_APP_BINARY, true);
    ASSERT_TRUE(app.started());
    // The port is taken from what the program prints rather than assumed by the test.
    const auto port = rowScreenPort(app);
    ASSERT_TRUE(port) << app.output;
    ASSERT_TRUE(app.readUntil("pelloran: serviceOK 1", kRowStepBoundMs)) << app.output;
    ASSERT_FALSE(runtest::menuAfterLaunch(app, {"\"Media Libraries\"", "\"On SimDrive\""}, kRowStepBoundMs).empty())
        << app.output;
    ASSERT_FALSE(
        rowAfter(app, "tap On SimDrive", {"VLItemFolderBrowseViewControlleriPhone", "label \"Videos\""}).empty())
        << app.output;
    const std::string listed = rowAfter(app, "row Videos", {"VLItemFolderBrowseViewControlleriPhone", kRowFile});
    ASSERT_FALSE(listed.empty()) << app.output;
    // The size must be there before the download, or finding it afterwards would not show that it
    // came back.
    ASSERT_NE(rowOf(listed).find("label \"" + kRowSize + "\""), std::string::npos) << listed;

    (void)app.readUntilLine([](const std::string&) { return false; }, 500);
    ASSERT_FALSE(runtest::longPressUntil(app, kRowFile, {"Select Items - 1 selected"}, kRowStepBoundMs).empty())
        << app.output;
    ASSERT_FALSE(rowAfter(app, "tap Actions", {"\"Download\""}).empty()) << app.output;
    // Waiting for the selection title to go makes sure the list has left selection mode before the
    // bell is tapped.
    ASSERT_FALSE(rowAfter(app, "tap Download", {kRowFile}, {"Select Items"}).empty()) << app.output;

    // The bell's finished activities tell the download is whole; the row is read once the panel is closed.
    ASSERT_FALSE(rowAfter(app, "tap icon-notif", {"VLNotificationsViewController"}).empty()) << app.output;
    std::string group;
    // Forty tries of 3 seconds add up to the same 120 seconds as the step bound. The scroll is
    // repeated because the group may appear, or move, while the download is still running.
    for (int attempt = 0; attempt < 40 && group.empty(); ++attempt)
        group = runtest::screenAfter(app, "scroll bottom", {"\"Complete Activities\""}, 3000);
    ASSERT_FALSE(group.empty()) << app.output;
    ASSERT_FALSE(rowAfter(app, "tap Complete Activities", {"\"Download complete\"", "label \"Birthday Party"}).empty())
        << app.output;
    // The second tap on the bell closes its panel; requiring the panel's controller to be absent
    // keeps its own label for the file from being taken for the row.
    const std::string done = rowAfter(app, "tap icon-notif", {"VLItemFolderBrowseViewControlleriPhone", kRowFile},
                                      {"VLNotificationsViewController"});
    ASSERT_FALSE(done.empty()) << app.output;
    const std::string row = rowOf(done);
    EXPECT_NE(row.find("label \"" + kRowSize + "\""), std::string::npos) << row;
    EXPECT_EQ(row.find("img_progressBar_active"), std::string::npos) << "the row kept its progress bar:\n" << row;
    EXPECT_EQ(row.find("download_background"), std::string::npos) << row;

    // Drawn: the size's place holds its dark text, none of the bar's blue.
    std::optional<std::pair<double, double>> pixels;
    // The frame may lag behind the text, so it is read up to 20 times with half a second between.
    // For a label of 2000 pixels, success means fewer than 40 blue and more than 40 dark. If that
    // never happens, the last reading goes to the checks below and its values show in the failure.
    for (int attempt = 0; attempt < 20; ++attempt) {
        pixels = sizeLabelPixels(*port);
        if (pixels && pixels->first < 0.02 && pixels->second > 0.02) break;
        (void)app.readUntilLine([](const std::string&) { return false; }, 500);
    }
    ASSERT_TRUE(pixels) << "no size label on the page";
    EXPECT_LT(pixels->first, 0.02) << "the bar's blue over the size";
    EXPECT_GT(pixels->second, 0.02) << "no text where the size is";
    EXPECT_EQ(app.stop(SIGTERM), 0) << app.output;
}

}  // namespace
