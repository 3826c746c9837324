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

#include "app/foundation/NSFileManager_Additions.h"
#include "app/foundation/VLDeviceHardwareUtils.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/URL.h"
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
    for (const auto& c : cases) {
        EXPECT_EQ(VLUtils::nameForContentType(c.type), c.name) << c.type;
        EXPECT_EQ(VLUtils::favoritesSortingPriorityForContentType(c.type), c.priority) << c.type;
    }
    EXPECT_EQ(VLUtils::nameForContentType(8), "NOT CATEGORIZED VLContentFolderLocal");
    EXPECT_EQ(VLUtils::favoritesSortingPriorityForContentType(8), std::numeric_limits<long long>::max());
    EXPECT_EQ(VLUtils::nameForContentType(5), "NOT CATEGORIZED ") << "a code without an identifier";
}

class VLUtilsFiles : public pftest::HomeTest {};

TEST_F(VLUtilsFiles, SkipBackupAttribute) {
    std::string path = pf::Home::documents() + "/clip.mp4";
    std::ofstream(path) << "x";
    EXPECT_TRUE(VLUtils::addSkipBackupAttributeToItemAtURL(*pf::URL::fileURLWithPath(path)));
    EXPECT_EQ(pf::FileManager::defaultManager()->isExcludedFromBackup(path), true);
    EXPECT_FALSE(VLUtils::addSkipBackupAttributeToItemAtURL(*pf::URL::fileURLWithPath(path + ".missing")));
}

TEST_F(VLUtilsFiles, PathExistsAndCreateIfNeeded) {
    auto manager = pf::FileManager::defaultManager();
    std::string folder = pf::Home::library() + "/index";
    pf::ErrorPtr error = pf::Error::create("stale", 1);
    EXPECT_TRUE(pathExistsAndCreateIfNeeded(*manager, folder, &error));
    EXPECT_EQ(error, nullptr);
    EXPECT_TRUE(fs::is_directory(folder));
    std::ofstream(folder + "/keep") << "kept";
    EXPECT_TRUE(pathExistsAndCreateIfNeeded(*manager, folder, &error));
    EXPECT_TRUE(fs::exists(folder + "/keep")) << "an existing folder is left as it is";

    // A plain file is replaced by an empty folder.
    std::string file = pf::Home::library() + "/plain";
    std::ofstream(file) << "file";
    EXPECT_TRUE(pathExistsAndCreateIfNeeded(*manager, file));
    EXPECT_TRUE(fs::is_directory(file));
    EXPECT_TRUE(fs::is_empty(file));

    // Parents are not made.
    std::string deep = pf::Home::library() + "/missing/child";
    EXPECT_FALSE(pathExistsAndCreateIfNeeded(*manager, deep, &error));
    ASSERT_NE(error, nullptr);
    EXPECT_FALSE(fs::exists(deep));
}

TEST_F(VLUtilsFiles, AMissingFileNeverLacksSpace) {
    EXPECT_TRUE(VLDeviceHardwareUtils::hasEnoughDiskSpaceToCopyFileAtPath(pf::Home::documents() + "/absent"));
    EXPECT_GT(VLUtils::getFreeDiskSpace(), 0u);
}

// The free space of a file system of its own: a small tmpfs over Documents,
// in a mount namespace of this test's process.
TEST_F(VLUtilsFiles, AFileExactlyAsLargeAsTheFreeSpaceDoesNotFit) {
    if (::unshare(CLONE_NEWNS) != 0) GTEST_SKIP() << "mount namespaces unavailable: " << std::strerror(errno);
    if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", pf::Home::documents().c_str(), "tmpfs", 0, "size=4m") != 0) {
        GTEST_SKIP() << "cannot mount a tmpfs: " << std::strerror(errno);
    }
    std::uint64_t free = VLUtils::getFreeDiskSpace();
    ASSERT_GT(free, 0u);
    ASSERT_LE(free, 4u * 1024 * 1024);

    // Sparse sources elsewhere: their size counts, not their blocks.
    std::string source = pf::Home::temporaryDirectory() + "source.bin";
    auto sized = [&](std::uint64_t size) {
        fs::resize_file(source, size);
        return VLDeviceHardwareUtils::hasEnoughDiskSpaceToCopyFileAtPath(source);
    };
    std::ofstream(source).close();
    EXPECT_TRUE(sized(free - 1));
    EXPECT_FALSE(sized(free));
    EXPECT_FALSE(sized(free + 1));
    ::umount(pf::Home::documents().c_str());
}

}  // namespace
