// A person's input from the screen page reaching the running program, as the
// page sends it on its WebSocket: text typed into Create Folder's field on
// the phone, Backspace, and the folder made on the simulated device; a
// sideways drag in the photo viewer showing the next photo.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Home.h"
#include "support/SimDevice.h"
#include "support/TestSupport.h"
#include "tests/app/core/ProgramUnderTest.h"
#include "tests/platform/screen/ScreenClient.h"

#ifndef PELLORAN_APP_BINARY
#error "PELLORAN_APP_BINARY names the application program"
#endif

namespace {

/// Bound for each step, only against a hang.
constexpr int kInputStepBoundMs = 40000;

std::optional<int> servedScreenPort(runtest::Program& program) {
    std::optional<int> port;
    const std::string prefix = "pelloran: screen at http://127.0.0.1:";
    program.readUntilLine(
        [&](const std::string& line) {
            if (line.rfind(prefix, 0) != 0) return false;
            port = std::atoi(line.c_str() + prefix.size());
            return true;
        },
        kInputStepBoundMs);
    return port;
}

std::string inputAfter(runtest::Program& program, const std::string& command, const std::vector<std::string>& parts,
                       const std::vector<std::string>& absent = {}) {
    return runtest::screenAfter(program, command, parts, kInputStepBoundMs, absent);
}

std::string inputScreen(runtest::Program& program, const std::vector<std::string>& parts,
                        const std::vector<std::string>& absent = {}) {
    return runtest::screenWith(program, parts, kInputStepBoundMs, absent);
}

/// The screen settles (a list after its page, a menu after its animation) before the next input.
void letSettle(runtest::Program& program, int ms = 800) {
    (void)program.readUntilLine([](const std::string&) { return false; }, ms);
}

std::string point(double x, double y) {
    return "\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y);
}

class ScreenInputRunTest : public pftest::HomeTest {};

TEST_F(ScreenInputRunTest, APersonTypesANewFolderAndPagesPhotosFromThePage) {
    pftest::SimDevice device;
    ASSERT_TRUE(device.running());
    runtest::Program app(pf::Home::root(), {"--screen-text", "--device", device.address(), "--screen", "0"},
                         PELLORAN_APP_BINARY, true);
    ASSERT_TRUE(app.started());
    const auto port = servedScreenPort(app);
    ASSERT_TRUE(port) << app.output;
    screentest::WebSocketClient page;
    const std::string host = "127.0.0.1:" + std::to_string(*port);
    ASSERT_EQ(page.open(*port, host, "http://" + host), 101);

    // 1. Create Folder in the device's Documents, its name typed on the page.
    ASSERT_FALSE(inputScreen(app, {"VLItemVideosViewControlleriPhone", "Alpine Crossing"}).empty()) << app.output;
    ASSERT_FALSE(inputAfter(app, "back", {"\"Media Libraries\"", "\"On SimDrive\""}).empty()) << app.output;
    letSettle(app, 1500);
    ASSERT_FALSE(inputAfter(app, "tap On SimDrive", {"VLItemFolderBrowseViewControlleriPhone", "Documents"}).empty())
        << app.output;
    letSettle(app, 1500);
    ASSERT_FALSE(inputAfter(app, "row Documents", {"Budget 2021.txt"}).empty()) << app.output;
    letSettle(app, 2000);
    ASSERT_FALSE(inputAfter(app, "tap image:icon-more", {"\"Create Folder\""}).empty()) << app.output;
    letSettle(app);
    ASSERT_FALSE(inputAfter(app, "tap Create Folder", {"alert \"Create Folder\"", "field \"\" (editing)"}).empty())
        << app.output;
    ASSERT_TRUE(page.sendText(R"({"type":"text","text":"Trips 2024"})"));
    ASSERT_TRUE(page.sendText(R"({"type":"key","key":"Backspace"})"));
    ASSERT_TRUE(page.sendText(R"({"type":"text","text":"5 \u00e9t\u00e9"})"));
    ASSERT_FALSE(inputScreen(app, {"field \"Trips 2025 \u00e9t\u00e9\" (editing)"}).empty()) << app.output;
    device.clearRequests();
    ASSERT_FALSE(inputAfter(app, "alert Confirm", {"VLItemFolderBrowseViewControlleriPhone"}, {"alert "}).empty())
        << app.output;
    bool made = false;
    for (const auto& request : device.waitForRequests(1)) {
        if (request.endpoint != "createFolder.psp") continue;
        for (const auto& p : request.params)
            if (p.name == "folders")
                made = p.value.find("/static/Data/Documents/Trips 2025 \u00e9t\u00e9") != std::string::npos;
    }
    EXPECT_TRUE(made) << "the device was asked for the typed folder";

    // 2. The photo viewer: a sideways drag shows the next photo; a tap brings its bar back.
    ASSERT_FALSE(inputAfter(app, "back", {"VLItemFolderBrowseViewControlleriPhone", "Photos"}).empty()) << app.output;
    letSettle(app);
    ASSERT_FALSE(inputAfter(app, "row Photos", {"Garden.png"}).empty()) << app.output;
    letSettle(app);
    ASSERT_FALSE(inputAfter(app, "row Garden.png", {"VLImageViewerViewController", "\"3-6\""}).empty()) << app.output;
    letSettle(app);
    ASSERT_TRUE(page.sendText(R"({"type":"down",)" + point(300, 300) + "}"));
    for (int i = 1; i <= 10; ++i) ASSERT_TRUE(page.sendText(R"({"type":"move",)" + point(300 - 26 * i, 300) + "}"));
    ASSERT_TRUE(page.sendText(R"({"type":"up",)" + point(40, 300) + "}"));
    letSettle(app);
    ASSERT_TRUE(page.sendText(R"({"type":"down",)" + point(160, 300) + "}"));
    ASSERT_TRUE(page.sendText(R"({"type":"up",)" + point(160, 300) + "}"));
    ASSERT_FALSE(inputScreen(app, {"VLImageViewerViewController", "\"4-6\""}).empty()) << app.output;

    EXPECT_EQ(app.stop(SIGTERM), 0) << app.output;
}

// The application's own search screen takes Enter from the page as its
// search: an empty keyword is told, a typed one is searched on the device and
// its results listed.
TEST_F(ScreenInputRunTest, EnterOnThePageSearchesFromTheApplicationsSearchScreen) {
    pftest::SimDevice device;
    ASSERT_TRUE(device.running());
    runtest::Program app(pf::Home::root(), {"--screen-text", "--device", device.address(), "--screen", "0"},
                         PELLORAN_APP_BINARY, true);
    ASSERT_TRUE(app.started());
    const auto port = servedScreenPort(app);
    ASSERT_TRUE(port) << app.output;
    screentest::WebSocketClient page;
    const std::string host = "127.0.0.1:" + std::to_string(*port);
    ASSERT_EQ(page.open(*port, host, "http://" + host), 101);
    ASSERT_FALSE(inputScreen(app, {"VLItemVideosViewControlleriPhone", "Alpine Crossing"}).empty()) << app.output;
    letSettle(app, 1500);
    ASSERT_FALSE(inputAfter(app, "tap image:icon-more", {"\"Search\""}).empty()) << app.output;
    letSettle(app);
    ASSERT_FALSE(inputAfter(app, "tap Search", {"VLSearchViewController", "(editing)"}).empty()) << app.output;

    // Enter with nothing typed: the keyword is asked for, nothing is searched.
    device.clearRequests();
    ASSERT_TRUE(page.sendText(R"({"type":"key","key":"Enter"})"));
    ASSERT_FALSE(inputScreen(app, {"alert \"Empty Search Keyword\""}).empty()) << app.output;
    ASSERT_FALSE(inputAfter(app, "alert Ok", {"VLSearchViewController"}, {"alert "}).empty()) << app.output;
    for (const auto& request : device.requests()) EXPECT_NE(request.endpoint, "search.psp");

    // A typed keyword and Enter: the device is searched and its answer listed.
    ASSERT_FALSE(inputAfter(app, "tap field", {"VLSearchViewController", "(editing)"}).empty()) << app.output;
    ASSERT_TRUE(page.sendText(R"({"type":"text","text":"Alpine"})"));
    ASSERT_FALSE(inputScreen(app, {"field \"Alpine\" (editing)"}).empty()) << app.output;
    ASSERT_TRUE(page.sendText(R"({"type":"key","key":"Enter"})"));
    ASSERT_FALSE(inputScreen(app, {"Alpine Crossing"}, {"VLSearchViewController", "(editing)"}).empty()) << app.output;
    // The list behind the search screen may show before the search's answer: the request is waited for.
    bool searched = false;
    std::string asked;
    for (std::size_t count = 1; !searched && count < 400; ++count) {
        const auto requests = device.waitForRequests(count);
        if (requests.size() < count) break;
        const auto& request = requests[count - 1];
        asked += request.endpoint + " ";
        for (const auto& p : request.params) {
            asked += p.name + "=" + p.value + " ";
            searched = searched || p.value.find("Alpine") != std::string::npos;
        }
    }
    EXPECT_TRUE(searched) << "the device was searched for the typed keyword: " << asked;
    EXPECT_EQ(app.stop(SIGTERM), 0) << app.output;
}

}  // namespace
