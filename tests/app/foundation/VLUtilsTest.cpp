/*
 * Exercises the content type tables, the file helpers, the debug notification and the mail
 * composer through their public calls, and reads the results back from the platform layer. The
 * file tests share one fixture and build their paths from pf::Home. The disk space test needs a
 * known amount of free space, so it measures in a child process and judges the answer in the
 * parent. The tests that use the application, device or default time zone change state shared by
 * the whole process, so they reset it at both ends.
 */
#include "app/foundation/VLUtils.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "FoundationTestSupport.h"
#include "app/foundation/MFMailComposeViewController+Autorotation.h"
#include "app/foundation/NSFileManager_Additions.h"
#include "app/foundation/VLDeviceHardwareUtils.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/TimeZone.h"
#include "platform/foundation/URL.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

TEST(VLUtils, ContentTypeNamesAndFavouritesOrder) {
    const struct {
        unsigned long type;
        const char* name;
        long long priority;
    } cases[] = {
        {24, "Views", 0},
        {1, "Videos", 1},
        {35, "Video Albums", 2},
        {3, "Photos", 3},
        {31, "Photo Albums", 4},
        {30, "Photo Playlists", 5},
        {2, "Music", 6},
        {18, "Music Albums", 7},
        {16, "Music Artists", 8},
        {20, "Music Genres", 9},
        {14, "Music Playlists", 10},
        {4, "Documents", 11},
        {37, "Documents Albums", 12},
        {7, "Folders", 13},
        {0, "Other", 14},
        {10, "Media Library", std::numeric_limits<long long>::max()},
        {11, "Media Library", std::numeric_limits<long long>::max()},
    };
    // The type is streamed into the message because the rows run in one test, and it tells which
    // row failed.
    for (const auto& c : cases) {
        EXPECT_EQ(VLUtils::nameForContentType(c.type), c.name) << c.type;
        EXPECT_EQ(VLUtils::favoritesSortingPriorityForContentType(c.type), c.priority) << c.type;
    }
    // An uncategorised code still yields a name: the prefix plus its identifier if it has one.
    // Code 5 has none, so the prefix stands alone with its trailing space.
    EXPECT_EQ(VLUtils::nameForContentType(8), "NOT CATEGORIZED VLContentFolderLocal");
    // Uncategorised codes tie with the two media library codes at the largest value, so priority
    // alone cannot order them among themselves.
    EXPECT_EQ(VLUtils::favoritesSortingPriorityForContentType(8), std::numeric_limits<long long>::max());
    EXPECT_EQ(VLUtils::nameForContentType(5), "NOT CATEGORIZED ") << "a code without an identifier";
}

// Needs a name other than VLUtils, since GoogleTest refuses a suite that mixes TEST and TEST_F.
class VLUtilsFiles : public pftest::HomeTest {};

TEST_F(VLUtilsFiles, SkipBackupAttribute) {
    std::string path = pf::Home::documents() + "/clip.mp4";
    // The temporary stream closes at the end of the statement, so the file is on disk before the
    // attribute is set.
    std::ofstream(path) << "x";
    EXPECT_TRUE(VLUtils::addSkipBackupAttributeToItemAtURL(*pf::URL::fileURLWithPath(path)));
    EXPECT_EQ(pf::FileManager::defaultManager()->isExcludedFromBackup(path), true);
    EXPECT_FALSE(VLUtils::addSkipBackupAttributeToItemAtURL(*pf::URL::fileURLWithPath(path + ".missing")));
}

TEST_F(VLUtilsFiles, PathExistsAndCreateIfNeeded) {
    auto manager = pf::FileManager::defaultManager();
    std::string folder = pf::Home::library() + "/index";
    // Starts out non-null so that the null check below proves success clears an old error instead
    // of leaving it alone.
    pf::ErrorPtr error = pf::Error::create("stale", 1);
    EXPECT_TRUE(pathExistsAndCreateIfNeeded(*manager, folder, &error));
    EXPECT_EQ(error, nullptr);
    EXPECT_TRUE(fs::is_directory(folder));
    // This marker would vanish if the second call deleted and remade the folder.
    std::ofstream(folder + "/keep") << "kept";
    EXPECT_TRUE(pathExistsAndCreateIfNeeded(*manager, folder, &error));
    EXPECT_TRUE(fs::exists(folder + "/keep")) << "an existing folder is left as it is";

    // A plain file is replaced by an empty folder.
    std::string file = pf::Home::library() + "/plain";
    std::ofstream(file) << "file";
    // The error argument may be left out.
    EXPECT_TRUE(pathExistsAndCreateIfNeeded(*manager, file));
    EXPECT_TRUE(fs::is_directory(file));
    EXPECT_TRUE(fs::is_empty(file));

    // Parents are not made.
    std::string deep = pf::Home::library() + "/missing/child";
    EXPECT_FALSE(pathExistsAndCreateIfNeeded(*manager, deep, &error));
    ASSERT_NE(error, nullptr);
    // Failure must leave nothing behind, not even part of the path.
    EXPECT_FALSE(fs::exists(deep));
}

TEST_F(VLUtilsFiles, AMissingFileNeverLacksSpace) {
    // True here does not mean that the file exists: a missing source counts as fitting, so callers
    // must find out by other means that it is there.
    EXPECT_TRUE(VLDeviceHardwareUtils::hasEnoughDiskSpaceToCopyFileAtPath(pf::Home::documents() + "/absent"));
    EXPECT_GT(VLUtils::getFreeDiskSpace(), 0u);
}

// The free space of a file system of its own: a small tmpfs over Documents,
// in a mount namespace of a child process.
TEST_F(VLUtilsFiles, AFileExactlyAsLargeAsTheFreeSpaceDoesNotFit) {
    // The child only hands back text. A GoogleTest failure recorded in another process would not
    // reach this one's results, so the expectations come after the call.
    std::string text = apptest::runInChild([](std::string& out) {
        // The order matters: a new namespace first, then private propagation for the whole tree,
        // so that the tmpfs does not spread to the parent's mounts. The chain stops at the first
        // failure, so errno belongs to that call.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", pf::Home::documents().c_str(), "tmpfs", 0, "size=4m") != 0) {
            out = std::string("skip: cannot mount a tmpfs in a mount namespace of its own: ") + std::strerror(errno);
            return true;
        }
        // Read after the mount, so it describes the tmpfs and not the disk beneath it.
        std::uint64_t free = VLUtils::getFreeDiskSpace();
        // Sparse sources elsewhere: their size counts, not their blocks.
        std::string source = pf::Home::temporaryDirectory() + "source.bin";
        // The file has to exist first, because resize_file does not create one.
        std::ofstream(source).close();
        auto fits = [&](std::uint64_t size) {
            fs::resize_file(source, size);
            return VLDeviceHardwareUtils::hasEnoughDiskSpaceToCopyFileAtPath(source) ? "yes" : "no";
        };
        // Each call resizes and then asks, so the order in which the operands are evaluated does
        // not matter. With 4194304 bytes free the sizes are 4194303, 4194304 and 4194305, and the
        // text is "4194304 yes no no".
        out = std::to_string(free) + " " + fits(free - 1) + " " + fits(free) + " " + fits(free + 1);
        return true;
    });
    // Matches the prefix at position 0 only, and its six characters are cut from the reason. The
    // skip leaves the test here.
    if (text.rfind("skip: ", 0) == 0) GTEST_SKIP() << text.substr(6);
    std::istringstream in(text);
    std::uint64_t free = 0;
    std::string lessFits, equalFits, moreFits;
    in >> free >> lessFits >> equalFits >> moreFits;
    EXPECT_GT(free, 0u) << text;
    // The upper bound shows that the figure came from the 4 MiB tmpfs and not from a larger disk
    // around it.
    EXPECT_LE(free, 4u * 1024 * 1024) << text;
    EXPECT_EQ(lessFits, "yes");
    // The comparison is strict: a file that would use up the last free byte is refused.
    EXPECT_EQ(equalFits, "no");
    EXPECT_EQ(moreFits, "no");
}

TEST(VLUtils, DebugLocalNotification) {
    pf::UITestDriver::reset();
    // A named zone makes the check below independent of the machine's own setting.
    pf::TimeZone::setDefaultTimeZone(pf::TimeZone::timeZoneWithName("Europe/Paris"));
    const pf::Date at(800000000);
    VLUtils::postLocalNotificationWithMessage("sync done", 3, "ping.caf", at);
    VLUtils::postLocalNotificationWithMessage("no sound", 0, std::nullopt, at);
    const auto& scheduled = pf::Application::sharedApplication()->scheduledLocalNotifications();
    ASSERT_EQ(scheduled.size(), 2u);
    EXPECT_EQ(scheduled[0]->alertBody, "DEBUG: sync done");
    // The caller passes neither this text nor the "DEBUG: " prefix; the helper adds both.
    EXPECT_EQ(scheduled[0]->alertAction, "View Details");
    EXPECT_EQ(scheduled[0]->applicationIconBadgeNumber, 3);
    EXPECT_EQ(scheduled[0]->soundName, "ping.caf");
    EXPECT_EQ(scheduled[0]->fireDate, at);
    ASSERT_TRUE(scheduled[0]->timeZone);
    EXPECT_EQ(scheduled[0]->timeZone->name(), "Europe/Paris");
    EXPECT_EQ(scheduled[1]->soundName, std::nullopt);
    // The default zone belongs to the process and would otherwise carry over into later tests.
    pf::TimeZone::setDefaultTimeZone(std::nullopt);
    pf::UITestDriver::reset();
}

TEST(VLMailComposer, KeepsTheOrientationItWasOpenedIn) {
    pf::UITestDriver::reset();
    auto root = std::make_shared<pf::ViewController>();
    auto window = pf::Window::create();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    auto device = pf::Device::currentDevice();
    auto app = pf::Application::sharedApplication();

    // A control step: without the composer the status bar does turn. Otherwise the portrait check
    // further down could pass simply because nothing ever rotates.
    device->setOrientation(pf::DeviceOrientation::LandscapeLeft);
    ASSERT_NE(app->statusBarOrientation(), pf::InterfaceOrientation::Portrait) << "the screen under it turns";
    device->setOrientation(pf::DeviceOrientation::Portrait);

    auto composer = VLMailComposeViewController::create();
    ASSERT_TRUE(composer);
    root->presentViewController(composer, false);
    // Lets the presentation finish, so that the composer is on screen before the device turns.
    pf::UITestDriver::runUntilIdle();
    device->setOrientation(pf::DeviceOrientation::LandscapeLeft);
    EXPECT_EQ(app->statusBarOrientation(), pf::InterfaceOrientation::Portrait);

    // Creation answers null when mail cannot be sent, so callers must check the result before
    // presenting it.
    pf::MailComposeViewController::setCanSendMail(false);
    EXPECT_EQ(VLMailComposeViewController::create(), nullptr);
    pf::UITestDriver::reset();
}

}  // namespace
