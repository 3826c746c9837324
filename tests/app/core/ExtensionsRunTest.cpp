// The application's own extensions as a person meets them in the running
// program: its document share sheet offers the share extension, whose screen
// the sheet shows and whose device folder then holds the shared file; the
// "Open File" menu offers the document picker, whose pick reaches the import
// screen. Each extension runs as a process of its own started by the
// program, against the simulated device. An extension that crashes or hangs
// while it is shown gives the program its screen back, with a word, and
// leaves what the person had. The stand-in's own apps on its home screen
// reach them too: Photos shares a photo, Files opens, edits and fetches
// again a device file through the file provider.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/types.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/foundation/Home.h"
#include "platform/foundation/JSON.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageSource.h"
#include "support/ImageFixtures.h"
#include "support/Peers.h"
#include "support/SimDevice.h"
#include "support/TestSupport.h"
#include "tests/app/core/ProgramUnderTest.h"
#include "tests/platform/screen/ScreenClient.h"

#ifndef PELLORAN_APP_BINARY
#error "PELLORAN_APP_BINARY names the application program"
#endif

namespace {

/// Bound for each step, only against a hang (a loaded machine under a sanitizer is slow).
constexpr int kExtensionStepBoundMs = 120000;
/// How soon a hung extension gives the screen back: the host's answer bound (15 s) and the sheet's way out.
constexpr int kHungExtensionBoundMs = 45000;

std::string after(runtest::Program& program, const std::string& command, const std::vector<std::string>& parts,
                  const std::vector<std::string>& absent = {}) {
    return runtest::screenAfter(program, command, parts, kExtensionStepBoundMs, absent);
}

/// A person's pause once a screen has come: a touch while a sheet still slides lands on nothing.
void settle(runtest::Program& program) {
    (void)program.readUntilLine([](const std::string&) { return false; }, 1000);
}

/// A command to the extension's screen, sent again when the screen did not come: one that
/// lands while the extension's screen still slides finds nothing there. The screen, or empty.
std::string afterTrying(runtest::Program& program, const std::string& command, const std::vector<std::string>& parts,
                        const std::vector<std::string>& absent = {}, int tries = 3) {
    for (int i = 0; i < tries; ++i) {
        std::string screen =
            runtest::screenAfter(program, command, parts, i + 1 == tries ? kExtensionStepBoundMs : 20000, absent);
        if (!screen.empty()) return screen;
    }
    return {};
}

std::string shown(runtest::Program& program, const std::vector<std::string>& parts,
                  const std::vector<std::string>& absent = {}, int boundMs = kExtensionStepBoundMs) {
    return runtest::screenWith(program, parts, boundMs, absent);
}

/// The program's child running `name`, or 0.
pid_t childNamed(pid_t parent, const std::string& name) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string pid = entry.path().filename().string();
        if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // pid (comm) state ppid ...
        const auto open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        const std::string comm = line.substr(open + 1, close - open - 1);
        const long ppid = std::strtol(line.c_str() + close + 3, nullptr, 10);
        if (ppid == parent && name.rfind(comm, 0) == 0) return static_cast<pid_t>(std::stol(pid));
    }
    return 0;
}

class ExtensionsRunTest : public pftest::HomeTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(device_.running());
        // The extensions the program starts reach loopback only, and keep multicast DNS off.
        ::setenv("PELLORAN_EXTENSION_CONNECTIONS", "loopback", 1);
        // The phone's saved photos, which its Photos app shows.
        pftest::makeSolidImage("120x80", "orange", roll_.file(kRollPhoto));
        app_ =
            std::make_unique<runtest::Program>(pf::Home::root(),
                                               std::vector<std::string>{"--screen-text", "--device", device_.address(),
                                                                        "--screen", "0", "--camera-roll", roll_.path()},
                                               PELLORAN_APP_BINARY, true);
        ASSERT_TRUE(app_->started());
        ASSERT_TRUE(app_->readUntil("pelloran: serviceOK 1", kExtensionStepBoundMs)) << app_->output;
        const std::string served = "pelloran: screen at http://127.0.0.1:";
        if (const auto at = app_->output.find(served); at != std::string::npos)
            screenPort_ = std::atoi(app_->output.c_str() + at + served.size());
        ASSERT_GT(screenPort_, 0) << app_->output;
        // The new device's stored category opens by itself; back to the menu.
        ASSERT_FALSE(shown(*app_, {"VLItemVideosViewControlleriPhone", "Alpine Crossing"}).empty()) << app_->output;
        ASSERT_FALSE(after(*app_, "back", {"\"Media Libraries\"", "\"On SimDrive\"", "button image:icon-more"}).empty())
            << app_->output;
    }
    void TearDown() override {
        if (app_) {
            EXPECT_EQ(app_->stop(SIGTERM), 0) << app_->output;
        }
        ::unsetenv("PELLORAN_EXTENSION_CONNECTIONS");
    }

    /// A document of the device's opened: its share sheet, offering the share extension.
    void openTheDocumentsShareSheet() {
        ASSERT_FALSE(after(*app_, "tap On SimDrive", {"VLItemFolderBrowseViewControlleriPhone", "Documents"}).empty())
            << app_->output;
        ASSERT_FALSE(afterTrying(*app_, "row Documents", {"Budget 2021.txt", "Guest List.txt"}).empty())
            << app_->output;
        ASSERT_FALSE(after(*app_, "row Budget 2021.txt", {"ActivityViewController", "button \"Pelloran\""}).empty())
            << app_->output;
    }
    /// The share extension's screen in the sheet, its process started by the program.
    void chooseTheShareExtension() {
        ASSERT_FALSE(after(*app_, "tap Pelloran",
                           {"extension \"Pelloran\"", "VLEShareViewController \"Save To\"", "FILES (1 OF 1 SELECTED)",
                            "\"Pelloran Wi-Fi\""})
                         .empty())
            << app_->output;
        extension_ = childNamed(app_->pid(), "PNXShareExtension");
        ASSERT_NE(extension_, 0) << "the share extension runs as the program's child";
    }

    /// A GET of the served screen page.
    std::string page(const std::string& path) const {
        const auto reply = screentest::get(screenPort_, path, "127.0.0.1:" + std::to_string(screenPort_));
        return reply && reply->status == 200 ? reply->body : std::string();
    }

    /// A page's touch (down and up) at the middle of the first view the served page lists whose text holds `text`.
    bool touchShown(const std::string& text) {
        const pf::Value views = pf::JSON::JSONObjectWithString(page("/views.json"));
        for (std::size_t i = 0; i < views["views"].count(); ++i) {
            const pf::Value v = views["views"][i];
            if (v["text"].stringValue().find(text) == std::string::npos) continue;
            const double x = v["frame"]["x"].doubleValue() + v["frame"]["width"].doubleValue() / 2;
            const double y = v["frame"]["y"].doubleValue() + v["frame"]["height"].doubleValue() / 2;
            const std::string at = "\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y);
            return pageEvent(R"({"type":"down",)" + at + "}") && pageEvent(R"({"type":"up",)" + at + "}");
        }
        return false;
    }
    /// One message of the page's to the program, as the page's script sends it.
    bool pageEvent(const std::string& message) {
        if (pageSocket_.fd() < 0) {
            const std::string host = "127.0.0.1:" + std::to_string(screenPort_);
            if (pageSocket_.open(screenPort_, host, "http://" + host) != 101) return false;
        }
        return pageSocket_.sendText(message);
    }
    /// The device's files in the folder whose names hold `name`.
    std::vector<std::string> deviceFilesHolding(const std::string& folder, const std::string& name) const {
        std::vector<std::string> out;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().filename().string().find(name) != std::string::npos) out.push_back(entry.path().string());
        return out;
    }

    static constexpr char kRollPhoto[] = "Sunset.png";
    pftest::TempDir roll_;
    pftest::SimDevice device_;
    screentest::WebSocketClient pageSocket_;
    std::unique_ptr<runtest::Program> app_;
    int screenPort_ = 0;
    pid_t extension_ = 0;
};

TEST_F(ExtensionsRunTest, ADocumentSharedThroughTheShareExtensionLandsInTheChosenDeviceFolder) {
    const std::string data = device_.library()["folder"].stringValue() + "/Data";
    const std::string original = pftest::readFile(data + "/Documents/Budget 2021.txt");
    ASSERT_FALSE(original.empty());
    openTheDocumentsShareSheet();
    chooseTheShareExtension();
    // The device's folders, as the extension lists them in the sheet; Photos chosen.
    ASSERT_FALSE(
        afterTrying(*app_, "row Choose a Different Folder", {"VLENavigationViewController", "\"Photos\""}).empty())
        << app_->output;
    ASSERT_FALSE(afterTrying(*app_, "row Photos", {"VLENavigationViewController \"Photos\"", "Beach.png"}).empty())
        << app_->output;
    settle(*app_);
    ASSERT_FALSE(afterTrying(*app_, "tap Choose", {"VLEShareViewController", "row 1.0 \"Photos\"", "[Save]"}).empty())
        << app_->output;
    settle(*app_);
    // Saved: the request ends, the sheet closes and the program's screen is back.
    ASSERT_FALSE(after(*app_, "tap Save", {"Budget 2021.txt", "VLItemFolderBrowseViewControlleriPhone"},
                       {"extension \"Pelloran\"", "ActivityViewController"})
                     .empty())
        << app_->output;
    std::vector<std::string> landed;
    for (const auto& entry : std::filesystem::directory_iterator(data + "/Photos"))
        if (entry.path().filename().string().find("Budget 2021.txt") != std::string::npos)
            landed.push_back(entry.path().string());
    ASSERT_EQ(landed.size(), 1u);
    EXPECT_EQ(pftest::readFile(landed[0]), original) << "the bytes the device holds are the document's";
}

TEST_F(ExtensionsRunTest, TheOpenFileMenuOffersThePickerWhoseFileReachesTheImportScreen) {
    ASSERT_FALSE(after(*app_, "tap icon-more", {"\"Open File\""}).empty()) << app_->output;
    ASSERT_FALSE(after(*app_, "tap Open File", {"DocumentMenuViewController", "button \"Pelloran\""}).empty())
        << app_->output;
    ASSERT_FALSE(after(*app_, "tap Pelloran",
                       {"extension \"Pelloran\"", "VLEFolderContentViewController", "STORAGE DEVICE", "Documents"})
                     .empty())
        << app_->output;
    EXPECT_NE(childNamed(app_->pid(), "PNXDocumentProvider"), 0) << "the picker runs as the program's child";
    ASSERT_FALSE(afterTrying(*app_, "row Documents", {"extension \"Pelloran\"", "Guest List.txt"}).empty())
        << app_->output;
    settle(*app_);
    ASSERT_FALSE(afterTrying(*app_, "row Guest List.txt",
                             {"VLDocumentPickerUploaderViewController", "Import destination"},
                             {"extension \"Pelloran\""})
                     .empty())
        << app_->output;
    // The file the picker granted, whole, in the storage the app and its extensions share.
    const std::string granted = pf::Home::appGroupContainer("group.com.halvorn.pelloran") + "/File Provider Storage";
    const std::string original =
        pftest::readFile(device_.library()["folder"].stringValue() + "/Data/Documents/Guest List.txt");
    std::vector<std::string> copies;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(granted))
        if (entry.is_regular_file() && entry.path().filename() == "Guest List.txt")
            copies.push_back(entry.path().string());
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(pftest::readFile(copies[0]), original);
}

TEST_F(ExtensionsRunTest, AShareExtensionThatCrashesGivesTheScreenBackWithAWord) {
    openTheDocumentsShareSheet();
    chooseTheShareExtension();
    ASSERT_EQ(::kill(extension_, SIGKILL), 0);
    const std::string back =
        shown(*app_, {"\"Pelloran\" stopped", "Budget 2021.txt"}, {"extension \"Pelloran\""}, kHungExtensionBoundMs);
    ASSERT_FALSE(back.empty()) << app_->output;
    // The list the person had is there, and the program goes on.
    ASSERT_FALSE(after(*app_, "alert OK", {"Budget 2021.txt", "Guest List.txt"}, {"alert "}).empty()) << app_->output;
}

TEST_F(ExtensionsRunTest, AShareExtensionThatHangsIsEndedAndGivesTheScreenBack) {
    openTheDocumentsShareSheet();
    chooseTheShareExtension();
    ASSERT_EQ(::kill(extension_, SIGSTOP), 0);
    ASSERT_TRUE(app_->send("row Choose a Different Folder"));
    const std::string back =
        shown(*app_, {"\"Pelloran\" stopped", "Budget 2021.txt"}, {"extension \"Pelloran\""}, kHungExtensionBoundMs);
    ASSERT_FALSE(back.empty()) << app_->output;
    ASSERT_FALSE(after(*app_, "alert OK", {"Budget 2021.txt", "Guest List.txt"}, {"alert "}).empty()) << app_->output;
}

TEST_F(ExtensionsRunTest, TheSheetDrawsTheExtensionsScreenOnThePage) {
    openTheDocumentsShareSheet();
    chooseTheShareExtension();
    settle(*app_);
    // Where the page shows the extension's window: the whole sheet, over the host.
    const pf::Value views = pf::JSON::JSONObjectWithString(page("/views.json"));
    const double scale = views["screen"]["scale"].doubleValue();
    ASSERT_GT(scale, 0) << page("/views.json");
    std::optional<pf::Rect> shownAt;
    for (std::size_t i = 0; i < views["views"].count(); ++i) {
        const pf::Value v = views["views"][i];
        if (v["text"].stringValue().rfind("extension \"Pelloran\"", 0) != 0) continue;
        shownAt = pf::Rect(v["frame"]["x"].doubleValue(), v["frame"]["y"].doubleValue(),
                           v["frame"]["width"].doubleValue(), v["frame"]["height"].doubleValue());
    }
    ASSERT_TRUE(shownAt) << page("/views.json");
    EXPECT_GE(shownAt->size.width, views["screen"]["width"].doubleValue() / scale - 1);
    // Its pixels are the extension's drawing (a light list under a bar), not the black of an empty sheet.
    const std::string png = page("/frame.png");
    auto source = pf::ImageSource::createWithData(std::vector<std::uint8_t>(png.begin(), png.end()));
    auto image = source ? source->createImageAtIndex(0) : nullptr;
    ASSERT_TRUE(image && image->bitmap());
    const auto& bitmap = *image->bitmap();
    long light = 0, all = 0;
    const long top = static_cast<long>(shownAt->origin.y * scale), bottom = static_cast<long>(shownAt->maxY() * scale);
    for (long y = std::max(0L, top); y < std::min(bitmap.height(), bottom); y += 4) {
        const std::uint32_t* row = reinterpret_cast<const std::uint32_t*>(bitmap.data() + y * bitmap.stride());
        for (long x = 0; x < bitmap.width(); x += 4, ++all) {
            const std::uint32_t p = row[x];
            if (((p >> 16) & 0xff) > 200 && ((p >> 8) & 0xff) > 200 && (p & 0xff) > 200) ++light;
        }
    }
    ASSERT_GT(all, 0);
    EXPECT_GT(static_cast<double>(light) / static_cast<double>(all), 0.3) << light << " of " << all;
}

/// The files of the folder named `name` anywhere under `root`.
std::vector<std::string> filesNamed(const std::string& root, const std::string& name) {
    std::vector<std::string> out;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(root, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        if (it->is_regular_file() && it->path().filename() == name) out.push_back(it->path().string());
    return out;
}

TEST_F(ExtensionsRunTest, TheEditorOnTheHomeScreenGetsBackWhatEachOfThePickersFourModesGives) {
    const std::string data = device_.library()["folder"].stringValue() + "/Data";
    const std::string storage = pf::Home::appGroupContainer("group.com.halvorn.pelloran") + "/File Provider Storage";
    ASSERT_FALSE(
        after(*app_, "home", {"HomeViewController \"Home\"", "button \"Pelloran\"", "button \"Editor\""}).empty())
        << app_->output;
    ASSERT_FALSE(after(*app_, "tap Editor", {"EditorViewController \"Editor\"", "Nothing picked yet"}).empty())
        << app_->output;

    // Open and import: a device file, granted whole in the shared storage.
    for (const std::string mode : {"Open", "Import"}) {
        SCOPED_TRACE(mode);
        settle(*app_);
        ASSERT_FALSE(
            after(*app_, "tap " + mode, {"extension \"Pelloran\"", "VLEFolderContentViewController", "Documents"})
                .empty())
            << app_->output;
        ASSERT_FALSE(afterTrying(*app_, "row Documents", {"extension \"Pelloran\"", "Guest List.txt"}).empty())
            << app_->output;
        settle(*app_);
        const std::string word = mode == "Open" ? "\"Opened:" : "\"Imported:";
        ASSERT_FALSE(afterTrying(*app_, "row Guest List.txt", {word, "bytes"}, {"extension \"Pelloran\""}).empty())
            << app_->output;
        const auto copies = filesNamed(storage, "Guest List.txt");
        ASSERT_EQ(copies.size(), 1u);
        EXPECT_EQ(pftest::readFile(copies[0]), pftest::readFile(data + "/Documents/Guest List.txt"));
    }

    // Export and move: the Editor's note goes to the chosen device folder.
    for (const auto& [mode, folder] :
         std::vector<std::pair<std::string, std::string>>{{"Export", "Documents"}, {"Move", "Music"}}) {
        SCOPED_TRACE(mode);
        settle(*app_);
        ASSERT_FALSE(
            after(*app_, "tap " + mode, {"extension \"Pelloran\"", "VLEFolderContentViewController", folder}).empty())
            << app_->output;
        ASSERT_FALSE(afterTrying(*app_, "row " + folder, {"extension \"Pelloran\"", "\"Up\"", "[Choose]"}).empty())
            << app_->output;
        settle(*app_);
        const std::string word = mode == "Export" ? "\"Exported:" : "\"Moved:";
        ASSERT_FALSE(afterTrying(*app_, "tap Choose", {word}, {"extension \"Pelloran\"", "cancelled"}).empty())
            << app_->output;
        const auto landed = filesNamed(data + "/" + folder, "Editor note.txt");
        ASSERT_EQ(landed.size(), 1u);
        EXPECT_EQ(pftest::readFile(landed[0]), "A note written in the Editor.\n");
    }
    // The application is one tap away again.
    ASSERT_FALSE(after(*app_, "back", {"HomeViewController"}).empty()) << app_->output;
    settle(*app_);
    ASSERT_FALSE(
        after(*app_, "tap Pelloran", {"window (key)\n  NavigationController\n    VLBrowseTableViewControlleriPhone"})
            .empty())
        << app_->output;
}

TEST_F(ExtensionsRunTest, APhotoSharedFromPhotosByTouchesOnTheExtensionsDrawnScreenLandsOnTheDevice) {
    const std::string photos = device_.library()["folder"].stringValue() + "/Data/Photos";
    const std::string original = pftest::readFile(roll_.file(kRollPhoto));
    ASSERT_FALSE(original.empty());
    // The page's Home button, as a person presses it.
    ASSERT_TRUE(pageEvent(R"({"type":"home"})"));
    ASSERT_FALSE(shown(*app_, {"HomeViewController \"Home\"", "button \"Photos\"", "button \"Files\""}).empty())
        << app_->output;
    settle(*app_);
    ASSERT_FALSE(after(*app_, "tap Photos", {"PhotosViewController \"Photos\"", kRollPhoto}).empty()) << app_->output;
    settle(*app_);
    ASSERT_FALSE(after(*app_, std::string("row ") + kRollPhoto, {"PhotoViewController", "Share"}).empty())
        << app_->output;
    settle(*app_);
    ASSERT_FALSE(after(*app_, "tap Share", {"ActivityViewController", "button \"Pelloran\""}).empty()) << app_->output;
    ASSERT_FALSE(after(*app_, "tap Pelloran",
                       {"extension \"Pelloran\"", "VLEShareViewController \"Save To\"", "\"Pelloran Wi-Fi\""})
                     .empty())
        << app_->output;
    EXPECT_NE(childNamed(app_->pid(), "PNXShareExtension"), 0) << "the share extension runs as the program's child";
    settle(*app_);
    // A touch on the row as the extension drew it, where the page lists it: the extension's screen moves on.
    std::string folders;
    for (int i = 0; i < 3 && folders.empty(); ++i) {
        ASSERT_TRUE(touchShown("Choose a Different Folder")) << page("/views.json");
        folders = shown(*app_, {"VLENavigationViewController", "\"Photos\""}, {}, 20000);
    }
    ASSERT_FALSE(folders.empty()) << app_->output;
    ASSERT_FALSE(afterTrying(*app_, "row Photos", {"VLENavigationViewController \"Photos\"", "Beach.png"}).empty())
        << app_->output;
    settle(*app_);
    ASSERT_FALSE(afterTrying(*app_, "tap Choose", {"VLEShareViewController", "row 1.0 \"Photos\"", "[Save]"}).empty())
        << app_->output;
    settle(*app_);
    ASSERT_FALSE(
        after(*app_, "tap Save", {"PhotoViewController"}, {"extension \"Pelloran\"", "ActivityViewController"}).empty())
        << app_->output;
    const auto landed = deviceFilesHolding(photos, "Sunset");
    ASSERT_EQ(landed.size(), 1u);
    EXPECT_EQ(pftest::readFile(landed[0]), original) << "the device holds the photo's bytes";
    // Home again: the home screen itself, Photos left.
    settle(*app_);
    ASSERT_TRUE(pageEvent(R"({"type":"home"})"));
    ASSERT_FALSE(shown(*app_, {"HomeViewController \"Home\"", "button \"Files\""}, {"PhotoViewController"}).empty())
        << app_->output;
}

TEST_F(ExtensionsRunTest, FromFilesADeviceFileOpensItsEditReachesTheDeviceAndARemovedDownloadIsFetchedAgain) {
    const std::string onDevice = device_.library()["folder"].stringValue() + "/Data/Documents/Guest List.txt";
    const std::string original = pftest::readFile(onDevice);
    ASSERT_FALSE(original.empty());
    const std::string storage = pf::Home::appGroupContainer("group.com.halvorn.pelloran") + "/File Provider Storage";
    const std::string firstLine = original.substr(0, original.find('\n'));
    ASSERT_FALSE(after(*app_, "home", {"HomeViewController \"Home\"", "button \"Files\""}).empty()) << app_->output;
    settle(*app_);
    ASSERT_FALSE(after(*app_, "tap Files", {"FilesViewController \"Files\"", "Pelloran"}).empty()) << app_->output;
    settle(*app_);
    ASSERT_FALSE(after(*app_, "row Pelloran", {"FilesViewController \"Pelloran\"", "No files yet"}).empty())
        << app_->output;
    settle(*app_);
    // Browse: the document provider's screens over Files, the device's folders.
    ASSERT_FALSE(
        after(*app_, "tap Browse", {"extension \"Pelloran\"", "VLEFolderContentViewController", "Documents"}).empty())
        << app_->output;
    ASSERT_FALSE(afterTrying(*app_, "row Documents", {"extension \"Pelloran\"", "Guest List.txt"}).empty())
        << app_->output;
    settle(*app_);
    const std::string sized = "Guest List.txt, " + std::to_string(original.size()) + " bytes";
    ASSERT_FALSE(afterTrying(*app_, "row Guest List.txt", {"FileViewController \"Guest List.txt\"", sized, firstLine},
                             {"extension \"Pelloran\""})
                     .empty())
        << app_->output;
    auto copies = filesNamed(storage, "Guest List.txt");
    ASSERT_EQ(copies.size(), 1u);
    const std::string provided = copies[0];
    EXPECT_EQ(pftest::readFile(provided), original);

    // Edit: typed text added and saved; the provider sends it to the device's folder.
    settle(*app_);
    ASSERT_FALSE(after(*app_, "tap Edit", {"alert \"Edit\"", "field \"\" (editing)"}).empty()) << app_->output;
    // Typed on the page's keyboard into the alert's field.
    ASSERT_TRUE(pageEvent(R"({"type":"text","text":"Carol and Dave"})"));
    ASSERT_FALSE(shown(*app_, {"field \"Carol and Dave\""}).empty()) << app_->output;
    ASSERT_FALSE(after(*app_, "alert Save", {"Saved Guest List.txt"}, {"alert "}).empty()) << app_->output;
    const std::string edited = original + "Carol and Dave";
    EXPECT_EQ(pftest::readFile(onDevice), edited) << "the device holds the edited bytes";

    // Its download removed: a placeholder in its place, and opening it fetches it from the device again.
    settle(*app_);
    ASSERT_FALSE(after(*app_, "tap Remove Download", {"Not downloaded"}).empty()) << app_->output;
    EXPECT_FALSE(std::filesystem::exists(provided));
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(provided).parent_path() / ".Guest List.txt.placeholder"));
    ASSERT_FALSE(after(*app_, "back", {"FilesViewController \"Pelloran\""}).empty()) << app_->output;
    // Folder by folder down to it, as the provider's storage has it.
    const std::filesystem::path below = std::filesystem::path(provided).lexically_relative(storage + "/DEVICES");
    for (auto it = below.begin(); std::next(it) != below.end(); ++it) {
        settle(*app_);
        ASSERT_FALSE(after(*app_, "row " + it->string(), {"FilesViewController \"" + it->string() + "\""}).empty())
            << app_->output;
    }
    settle(*app_);
    ASSERT_FALSE(
        after(*app_, "row Guest List.txt",
              {"FileViewController \"Guest List.txt\"", "Guest List.txt, " + std::to_string(edited.size()) + " bytes"})
            .empty())
        << app_->output;
    EXPECT_EQ(pftest::readFile(provided), edited);
}

}  // namespace
