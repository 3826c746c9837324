// A file the phone holds, uploaded by hand in the running program against the
// simulated device: it goes into the phone's own folder on the device (which
// nothing made beforehand), and the user reads how each upload ended in the
// bell's finished activities; a refused upload is a row there too.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/foundation/Home.h"
#include "support/Peers.h"
#include "support/SimDevice.h"
#include "support/TestSupport.h"
#include "tests/app/core/ProgramUnderTest.h"

#ifndef PELLORAN_APP_BINARY
#error "PELLORAN_APP_BINARY names the application program"
#endif

namespace {

/// Bound for each step, only against a hang.
constexpr int kUploadStepBoundMs = 120000;
const std::string kUploadFile = "Guest List.txt";

std::string uploadAfter(runtest::Program& program, const std::string& command, const std::vector<std::string>& parts,
                        const std::vector<std::string>& absent = {}) {
    // A person's hand: the screen has settled before the next touch.
    (void)program.readUntilLine([](const std::string&) { return false; }, 500);
    return runtest::screenAfter(program, command, parts, kUploadStepBoundMs, absent);
}

/// The copies of the file below the device's data folder, in folders named after a phone.
std::vector<std::filesystem::path> phoneCopies(const std::string& data) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(data))
        if (entry.path().filename() == kUploadFile &&
            entry.path().parent_path().parent_path().filename().string().rfind("Test Phone (", 0) == 0)
            found.push_back(entry.path());
    return found;
}

/// The bell's finished activities, once one row holds `title` for the file; the panel is closed again.
std::string finishedActivity(runtest::Program& app, const std::string& title) {
    std::string panel = uploadAfter(app, "tap icon-notif", {"VLNotificationsViewController"});
    if (panel.empty()) return {};
    if (panel.find("VLNotificationsViewController \"Complete Activities\"") == std::string::npos) {
        // The group's row comes once the first activity is stored, at the list's end.
        std::string group;
        for (int attempt = 0; attempt < 40 && group.empty(); ++attempt)
            group = runtest::screenAfter(app, "scroll bottom", {"row 0.", "\"Complete Activities\""}, 3000);
        if (group.empty()) return {};
        if (uploadAfter(app, "tap Complete Activities", {"VLNotificationsViewController \"Complete Activities\""})
                .empty())
            return {};
    }
    const std::string rows =
        runtest::screenWith(app, {"\"" + title + "\"", "label \"" + kUploadFile + "\""}, kUploadStepBoundMs);
    if (rows.empty()) return {};
    if (uploadAfter(app, "tap icon-notif", {"button image:icon-notif"}, {"VLNotificationsViewController"}).empty())
        return {};
    return rows;
}

/// The selection bar's action `action` on the listed file.
bool fileAction(runtest::Program& app, const std::string& action) {
    (void)app.readUntilLine([](const std::string&) { return false; }, 500);
    if (runtest::longPressUntil(app, kUploadFile, {"Select Items - 1 selected"}, kUploadStepBoundMs).empty())
        return false;
    if (uploadAfter(app, "tap Actions", {"\"" + action + "\""}).empty()) return false;
    return !uploadAfter(app, "tap " + action, {kUploadFile}, {"Select Items"}).empty();
}

class ManualUploadRunTest : public pftest::HomeTest {};

TEST_F(ManualUploadRunTest, AnUploadGoesIntoThePhonesOwnFolderAndEveryOutcomeIsAFinishedActivity) {
    pftest::SimDevice device;
    ASSERT_TRUE(device.running());
    const std::string data = device.library()["folder"].stringValue() + "/Data";
    runtest::Program app(pf::Home::root(), {"--screen-text", "--device", device.address()}, PELLORAN_APP_BINARY, true);
    ASSERT_TRUE(app.started());
    ASSERT_TRUE(app.readUntil("pelloran: serviceOK 1", kUploadStepBoundMs)) << app.output;
    ASSERT_FALSE(runtest::menuAfterLaunch(app, {"\"Media Libraries\"", "\"Documents\""}, kUploadStepBoundMs).empty())
        << app.output;

    // The device's file, downloaded onto the phone.
    ASSERT_FALSE(uploadAfter(app, "tap Documents", {"VLItemDocumentsViewControlleriPhone", kUploadFile}).empty())
        << app.output;
    ASSERT_TRUE(fileAction(app, "Download")) << app.output;
    ASSERT_FALSE(finishedActivity(app, "Download complete").empty()) << app.output;

    // From the phone's own Documents back to the device: into a folder named after the phone.
    ASSERT_FALSE(uploadAfter(app, "back", {"\"Media Libraries\"", "\"On Test Phone\""}).empty()) << app.output;
    ASSERT_FALSE(
        uploadAfter(app, "tap On Test Phone", {"VLItemFolderBrowseViewControlleriPhone", "\"Documents\""}).empty())
        << app.output;
    ASSERT_FALSE(uploadAfter(app, "tap Documents", {"VLItemFolderBrowseViewControlleriPhone", kUploadFile}).empty())
        << app.output;
    ASSERT_TRUE(phoneCopies(data).empty());
    ASSERT_TRUE(fileAction(app, "Upload")) << app.output;
    ASSERT_FALSE(finishedActivity(app, "Upload complete").empty()) << app.output;
    const auto copies = phoneCopies(data);
    ASSERT_EQ(copies.size(), 1u) << "the upload is not in the phone's folder";
    EXPECT_EQ(copies[0].parent_path().filename(), "Documents");
    EXPECT_EQ(pftest::readFile(copies[0].string()), pftest::readFile(data + "/Documents/" + kUploadFile));

    // The device's copy changed meanwhile: the same name with another size is refused, and the user reads it.
    pftest::writeFile(copies[0].string(), "changed on the device since");
    ASSERT_TRUE(fileAction(app, "Upload")) << app.output;
    const std::string failed = finishedActivity(app, "Upload failed");
    EXPECT_FALSE(failed.empty()) << app.output;
    EXPECT_EQ(pftest::readFile(copies[0].string()), "changed on the device since");
    EXPECT_EQ(app.stop(SIGTERM), 0) << app.output;
}

}  // namespace
