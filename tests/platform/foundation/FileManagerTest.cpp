/*
 * Exercises the file manager against real files in a home folder supplied by the fixture's base
 * class, and checks results through independent routes such as raw system calls and Python's os
 * module. Test files are mostly set up and inspected through the fixture's default manager, while
 * tests that simulate a weaker file system build a manager of their own and put the limits on that
 * one. Failures are judged on three things: the platform error code, the POSIX error beneath it,
 * and the state of the files afterwards. Loops over simulated limits reuse the same names, so each
 * round has to delete what it made before the next begins.
 */
#include "platform/foundation/FileManager.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <latch>
#include <thread>

#include "PythonOracle.h"
#include "platform/foundation/DataFile.h"
#include "platform/foundation/DirectoryEnumerator.h"
#include "platform/foundation/FileError.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/URL.h"
#include "support/TestSupport.h"

using pf::Data;
using pf::ErrorPtr;
using pf::FileManager;
using pf::FileSystemLimits;

namespace {

// The iterator pair copies byte for byte, so the length comes from the string and an embedded NUL
// would not cut it short.
Data managerBytes(const std::string& s) {
    return Data(s.begin(), s.end());
}

// A failed read becomes the text "<missing>", so a comparison fails with a readable message
// instead of dereferencing an empty result. No test may therefore use that text as real content.
std::string read(const std::string& path) {
    auto data = pf::dataWithContentsOfFile(path);
    return data ? std::string(data->begin(), data->end()) : "<missing>";
}

// A fatal assertion leaves only this helper, not the test that called it. After a failed write the
// test runs on, and its later checks fail as well.
void writeText(const std::string& path, const std::string& text) {
    ASSERT_TRUE(pf::writeToFile(managerBytes(text), path, false));
}

// Checks both layers of an error: the Cocoa code on the outside and the errno value on the
// underlying error. The two ASSERT_TRUE lines come before the dereferences they guard, since a
// null error would otherwise crash the run.
void expectFileError(const ErrorPtr& error, long code, int errnum) {
    ASSERT_TRUE(error);
    EXPECT_EQ(error->domain(), pf::kCocoaErrorDomain);
    EXPECT_EQ(error->code(), code) << error->description();
    ASSERT_TRUE(error->underlyingError());
    EXPECT_EQ(error->underlyingError()->domain(), pf::kPOSIXErrorDomain);
    EXPECT_EQ(error->underlyingError()->code(), errnum);
}

// Pairs a set of simulated limits with the name that SCOPED_TRACE prints, so a failure inside a
// loop shows which case it belongs to.
struct LimitsCase {
    const char* name;
    FileSystemLimits limits;
};

// Fields left out of an initializer keep their defaults, so the first case runs with no limit set.
// The third case rules out both renameat2 and hard links, which leaves a move to manage without
// either.
const LimitsCase kLimits[] = {
    {"renameat2", {}},
    {"link and unlink", {.noRenameat2 = true}},
    {"reservation", {.noRenameat2 = true, .noHardLinks = true}},
    {"copy across file systems", {.crossDevice = true}},
};

// Paths are built when asked for and not stored, so they follow whatever documents folder is
// current while the test runs.
class FileManagerTest : public pftest::HomeTest {
protected:
    std::string dir() const { return pf::Home::documents(); }
    std::string at(const std::string& name) const { return dir() + "/" + name; }
    // This is the shared default instance. Limits are set only on managers local to a test,
    // because setting them here could carry over into other tests.
    std::shared_ptr<FileManager> fm = FileManager::defaultManager();
};

}  // namespace

TEST_F(FileManagerTest, AttributesOfAKnownFile) {
    std::string path = at("known.bin");
    writeText(path, std::string(12345, 'x'));
    // The mode of a new file depends on the process umask, so it is set outright before being
    // compared.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    // The quarter second is exact in binary and shows that the fraction of a second survives the
    // trip to the file system and back. A whole-second store would return 1500000000 and miss the
    // 1e-6 tolerance below.
    auto mtime = pf::Date::dateWithTimeIntervalSince1970(1500000000.25);
    ASSERT_TRUE(fm->setAttributes({{pf::kFileModificationDate, mtime}}, path));

    ErrorPtr error;
    auto attributes = fm->attributesOfItemAtPath(path, &error);
    ASSERT_TRUE(attributes) << error->description();
    // The type is checked as well as the number, since the size has to arrive as an unsigned value
    // and not as a signed one.
    EXPECT_EQ((*attributes)[pf::kFileSize].type(), pf::Value::Type::Unsigned);
    EXPECT_EQ((*attributes)[pf::kFileSize].unsignedLongLongValue(), 12345u);
    EXPECT_EQ((*attributes)[pf::kFileType].stringValue(), pf::kFileTypeRegular);
    EXPECT_EQ((*attributes)[pf::kFilePosixPermissions].integerValue(), 0640);
    ASSERT_TRUE((*attributes)[pf::kFileModificationDate].isDate());
    EXPECT_NEAR((*attributes)[pf::kFileModificationDate].date()->timeIntervalSince1970(), 1500000000.25, 1e-6);
    // The birth time where the file system keeps one, else the modification date.
    ASSERT_TRUE((*attributes)[pf::kFileCreationDate].isDate());
    // The interval is negative for a past moment, hence the absolute value. A real birth time lies
    // within 600 seconds of now, whereas the modification date set above is in 2017, so the two
    // outcomes cannot be confused.
    double created = (*attributes)[pf::kFileCreationDate].date()->timeIntervalSinceNow();
    bool birth = std::abs(created) < 600;
    bool fallback = *(*attributes)[pf::kFileCreationDate].date() == mtime;
    EXPECT_TRUE(birth || fallback);

    // Python's lstat supplies the inode number from outside the library. It is compared as text,
    // so no digits are lost in a conversion.
    auto python = pftest::pythonMap("import os", "str(os.lstat(s).st_ino)", {path});
    EXPECT_EQ(std::to_string((*attributes)[pf::kFileSystemFileNumber].unsignedLongLongValue()), python[0]);

    // The target is relative and exists, so an implementation that followed links would report a
    // regular file here. The expected type is the link itself.
    ASSERT_EQ(::symlink("known.bin", at("link").c_str()), 0);
    EXPECT_EQ((*fm->attributesOfItemAtPath(at("link")))[pf::kFileType].stringValue(), pf::kFileTypeSymbolicLink);
    EXPECT_EQ((*fm->attributesOfItemAtPath(dir()))[pf::kFileType].stringValue(), pf::kFileTypeDirectory);
}

TEST_F(FileManagerTest, FileSystemAttributes) {
    auto attributes = fm->attributesOfFileSystemForPath(dir());
    ASSERT_TRUE(attributes);
    auto total = (*attributes)[pf::kFileSystemSize].unsignedLongLongValue();
    auto free = (*attributes)[pf::kFileSystemFreeSize].unsignedLongLongValue();
    EXPECT_GT(free, 0u);
    // Free space is bounded by the total and not compared with an exact figure, because other
    // processes can change it between two calls.
    EXPECT_LE(free, total);
    // The block count is in units of f_frsize, so the product is the size in bytes. Unlike free
    // space, the total is stable enough to compare exactly.
    auto python = pftest::pythonMap("import os", "str(os.statvfs(s).f_blocks * os.statvfs(s).f_frsize)", {dir()});
    EXPECT_EQ(std::to_string(total), python[0]);
    ErrorPtr error;
    EXPECT_FALSE(fm->attributesOfFileSystemForPath(at("missing"), &error));
    expectFileError(error, pf::kFileReadNoSuchFileError, ENOENT);
}

// The same ENOENT maps to different platform codes. Listing, reading and querying attributes give
// kFileReadNoSuchFileError, while removing, moving and creating give kFileNoSuchFileError.
TEST_F(FileManagerTest, ErrorsCarryThePlatformCodes) {
    ErrorPtr error;
    EXPECT_FALSE(fm->attributesOfItemAtPath(at("missing"), &error));
    expectFileError(error, pf::kFileReadNoSuchFileError, ENOENT);
    // The error also carries the full path that was asked for, which callers can read from the
    // user info.
    EXPECT_EQ(error->userInfo()[pf::kFilePathErrorKey].stringValue(), at("missing"));

    EXPECT_FALSE(fm->contentsOfDirectoryAtPath(at("missing"), &error));
    expectFileError(error, pf::kFileReadNoSuchFileError, ENOENT);
    EXPECT_FALSE(pf::dataWithContentsOfFile(at("missing"), &error));
    expectFileError(error, pf::kFileReadNoSuchFileError, ENOENT);
    EXPECT_FALSE(fm->removeItemAtPath(at("missing"), &error));
    expectFileError(error, pf::kFileNoSuchFileError, ENOENT);
    EXPECT_FALSE(fm->moveItemAtPath(at("missing"), at("x"), &error));
    expectFileError(error, pf::kFileNoSuchFileError, ENOENT);
    // The second argument says whether missing parents are created. With false, the absent folder
    // "no" makes the call fail instead of being made on the way.
    EXPECT_FALSE(fm->createDirectoryAtPath(at("no/parent"), false, {}, &error));
    expectFileError(error, pf::kFileNoSuchFileError, ENOENT);

    ASSERT_TRUE(fm->createDirectoryAtPath(at("d"), false));
    EXPECT_FALSE(fm->createDirectoryAtPath(at("d"), false, {}, &error));
    expectFileError(error, pf::kFileWriteFileExistsError, EEXIST);
    // With true, an existing folder counts as success, so the call can be repeated. With false,
    // the same folder was an EEXIST error just above.
    EXPECT_TRUE(fm->createDirectoryAtPath(at("d"), true));

    // A full disk.
    EXPECT_FALSE(pf::writeToFile(managerBytes("x"), "/dev/full", 0, &error));
    expectFileError(error, pf::kFileWriteOutOfSpaceError, ENOSPC);
    // A folder can be opened for reading, but read then fails with EISDIR. That errno has no code
    // of its own here and falls to the unknown read error.
    EXPECT_FALSE(pf::dataWithContentsOfFile(dir(), &error));
    expectFileError(error, pf::kFileReadUnknownError, EISDIR);
    // The message names the last path component in curly quotes, so the user sees “Documents” and
    // not a bare path.
    EXPECT_NE(error->localizedDescription().find("\u201CDocuments\u201D"), std::string::npos);
}

TEST_F(FileManagerTest, MoveNeverOverwrites) {
    for (const auto& c : kLimits) {
        SCOPED_TRACE(c.name);
        // Only the moves under test go through this limited manager. Set-up, checks and clean-up
        // use the default one, so a simulated limit cannot disturb them.
        FileManager manager;
        manager.setFileSystemLimitsForTesting(c.limits);
        ASSERT_TRUE(fm->createDirectoryAtPath(at("case"), false));
        writeText(at("case/a"), "A");
        writeText(at("case/b"), "B");
        ASSERT_TRUE(fm->createDirectoryAtPath(at("case/dir/sub"), true));
        writeText(at("case/dir/sub/f"), "F");
        ASSERT_TRUE(fm->createDirectoryAtPath(at("case/otherdir"), false));

        ErrorPtr error;
        EXPECT_FALSE(manager.moveItemAtPath(at("case/a"), at("case/b"), &error));
        expectFileError(error, pf::kFileWriteFileExistsError, EEXIST);
        // Both files are read back after the refusal: a move that failed only after truncating the
        // target or dropping the source would show up here.
        EXPECT_EQ(read(at("case/a")), "A");
        EXPECT_EQ(read(at("case/b")), "B");
        // Not onto an empty folder either, nor a folder onto a file.
        EXPECT_FALSE(manager.moveItemAtPath(at("case/dir"), at("case/otherdir"), &error));
        EXPECT_EQ(error->code(), pf::kFileWriteFileExistsError);
        EXPECT_FALSE(manager.moveItemAtPath(at("case/dir"), at("case/b"), &error));
        EXPECT_EQ(error->code(), pf::kFileWriteFileExistsError);
        EXPECT_EQ(read(at("case/dir/sub/f")), "F");

        EXPECT_TRUE(manager.moveItemAtPath(at("case/a"), at("case/c"), &error));
        EXPECT_FALSE(fm->fileExistsAtPath(at("case/a")));
        EXPECT_EQ(read(at("case/c")), "A");
        // Linux does not allow hard links to folders, so the link-and-unlink case needs another
        // way to move this tree. The nested file shows that the contents came along.
        EXPECT_TRUE(manager.moveItemAtPath(at("case/dir"), at("case/moved"), &error));
        EXPECT_EQ(read(at("case/moved/sub/f")), "F");
        EXPECT_FALSE(fm->fileExistsAtPath(at("case/dir")));
        // The parent of the destination is absent, so the move fails with the no-such-file code,
        // and the source must still be whole.
        EXPECT_FALSE(manager.moveItemAtPath(at("case/c"), at("case/nowhere/c"), &error));
        EXPECT_EQ(error->code(), pf::kFileNoSuchFileError);
        EXPECT_EQ(read(at("case/c")), "A");
        // The next case creates the same folder with intermediates off, which fails if anything is
        // left over.
        ASSERT_TRUE(fm->removeItemAtPath(at("case")));
    }
}

TEST_F(FileManagerTest, ReplaceSwapsInTheNewItemOrLeavesBoth) {
    write(at("old"), "previous");
    write(at("new"), "next");
    ErrorPtr error;
    ASSERT_TRUE(fm->replaceItemAtPath(at("old"), at("new"), &error));
    EXPECT_EQ(read(at("old")), "next");
    EXPECT_FALSE(fm->fileExistsAtPath(at("new")));
    // A missing original is simply taken.
    write(at("new"), "first");
    ASSERT_TRUE(fm->replaceItemAtPath(at("fresh"), at("new"), &error));
    EXPECT_EQ(read(at("fresh")), "first");
    // Without a new item, or into a missing folder, nothing changes.
    EXPECT_FALSE(fm->replaceItemAtPath(at("old"), at("absent"), &error));
    EXPECT_EQ(error->code(), pf::kFileNoSuchFileError);
    write(at("new"), "stray");
    // The destination's parent folder does not exist. The new item has to stay where it is, since
    // it may be the only copy of its content.
    EXPECT_FALSE(fm->replaceItemAtPath(at("nowhere/old"), at("new"), &error));
    EXPECT_EQ(read(at("old")), "next");
    EXPECT_EQ(read(at("new")), "stray");
}

// Two threads move different files to one name at the same moment, under each simulated limit. A
// check for the target followed by a separate rename would let both succeed and lose one file, so
// the test demands exactly one winner and an untouched loser.
TEST_F(FileManagerTest, RacingMoversToOneDestinationLoseNothing) {
    for (const auto& c : kLimits) {
        SCOPED_TRACE(c.name);
        FileManager manager;
        manager.setFileSystemLimitsForTesting(c.limits);
        for (int round = 0; round < 25; ++round) {
            // Letter and length both differ, 4096 times 'a' against 8192 times 'b', so a truncated
            // or mixed target matches neither expected string.
            std::string a = at("a"), b = at("b"), target = at("target");
            writeText(a, std::string(4096, 'a'));
            writeText(b, std::string(8192, 'b'));
            // Each thread writes only its own flag and error, and the main thread reads them after
            // both joins, so no lock is needed.
            bool movedA = false, movedB = false;
            ErrorPtr errorA, errorB;
            // The latch holds whichever thread starts first until the other arrives. Without it
            // one move could finish before the second thread exists, and there would be no race to
            // test.
            std::latch start(2);
            std::thread ta([&] {
                start.arrive_and_wait();
                movedA = manager.moveItemAtPath(a, target, &errorA);
            });
            std::thread tb([&] {
                start.arrive_and_wait();
                movedB = manager.moveItemAtPath(b, target, &errorB);
            });
            ta.join();
            tb.join();
            // Different flags mean one success and one failure. Two successes would mean an
            // overwrite, and two failures would mean that neither mover got the free name.
            ASSERT_NE(movedA, movedB) << "round " << round;
            const std::string& loser = movedA ? b : a;
            const ErrorPtr& loserError = movedA ? errorB : errorA;
            ASSERT_TRUE(loserError);
            EXPECT_EQ(loserError->code(), pf::kFileWriteFileExistsError);
            EXPECT_EQ(read(target), movedA ? std::string(4096, 'a') : std::string(8192, 'b'));
            EXPECT_EQ(read(loser), movedA ? std::string(8192, 'b') : std::string(4096, 'a'));
            // The winner's old name must be gone, or the move would have left a duplicate behind.
            EXPECT_FALSE(fm->fileExistsAtPath(movedA ? a : b));
            // The target and the losing source are the only files left, and both names are used
            // again in the next round.
            ASSERT_TRUE(fm->removeItemAtPath(target));
            ASSERT_TRUE(fm->removeItemAtPath(loser));
        }
    }
}

TEST_F(FileManagerTest, MovesAcrossRealFileSystems) {
    struct stat home, shm;
    // Equal device numbers mean that both paths are on one file system, where a plain rename would
    // do and the copying route would not be reached. The test is then skipped.
    if (::stat("/dev/shm", &shm) != 0 || ::stat(dir().c_str(), &home) != 0 || shm.st_dev == home.st_dev)
        GTEST_SKIP() << "no second file system";
    // The process id keeps test runs going on at the same time from sharing a folder in /dev/shm.
    std::string away = "/dev/shm/pf-move-" + std::to_string(::getpid());
    ASSERT_TRUE(fm->createDirectoryAtPath(at("tree/inner"), true));
    writeText(at("tree/inner/f"), "content");
    ASSERT_EQ(::symlink("inner/f", at("tree/link").c_str()), 0);
    ErrorPtr error;
    // Here rename fails with EXDEV for real, so the tree has to be copied over and the source
    // removed afterwards.
    ASSERT_TRUE(fm->moveItemAtPath(at("tree"), away, &error)) << error->description();
    EXPECT_FALSE(fm->fileExistsAtPath(at("tree")));
    // The link holds the relative target inner/f, so reading through it also proves that the
    // nested file arrived in the same layout.
    EXPECT_EQ(read(away + "/link"), "content");
    // A plain file now holds the old name, so the way back is blocked. The move must refuse it
    // across file systems too, before the name is freed and the return succeeds.
    writeText(at("tree"), "in the way");
    EXPECT_FALSE(fm->moveItemAtPath(away, at("tree"), &error));
    EXPECT_EQ(error->code(), pf::kFileWriteFileExistsError);
    EXPECT_EQ(read(at("tree")), "in the way");
    ASSERT_TRUE(fm->removeItemAtPath(at("tree")));
    // Besides testing the opposite direction, this clears the folder out of /dev/shm, which lies
    // outside the test's home.
    ASSERT_TRUE(fm->moveItemAtPath(away, at("tree"), &error));
    EXPECT_EQ(read(at("tree/inner/f")), "content");
    EXPECT_FALSE(fm->fileExistsAtPath(away));
}

TEST_F(FileManagerTest, CopyNeverOverwritesAndCopiesTrees) {
    ASSERT_TRUE(fm->createDirectoryAtPath(at("src/sub"), true));
    writeText(at("src/sub/f"), "F");
    writeText(at("src/g"), "G");
    // Mode 0600 differs from what a usual umask gives a new file, so finding it on the copy shows
    // that permissions are carried over.
    ASSERT_EQ(::chmod(at("src/g").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("g", at("src/link").c_str()), 0);

    ErrorPtr error;
    ASSERT_TRUE(fm->copyItemAtPath(at("src"), at("dst"), &error));
    EXPECT_TRUE(fm->contentsEqualAtPath(at("src"), at("dst")));
    EXPECT_EQ((*fm->attributesOfItemAtPath(at("dst/g")))[pf::kFilePosixPermissions].integerValue(), 0600);
    // The link is copied as a link. A copy that followed it would have produced a regular file
    // with the content of g.
    EXPECT_EQ((*fm->attributesOfItemAtPath(at("dst/link")))[pf::kFileType].stringValue(), pf::kFileTypeSymbolicLink);

    // This proves that the comparison can fail at all, and it puts text in dst/g that the refused
    // copies below must leave alone.
    writeText(at("dst/g"), "changed");
    EXPECT_FALSE(fm->contentsEqualAtPath(at("src"), at("dst")));
    EXPECT_FALSE(fm->copyItemAtPath(at("src/sub/f"), at("dst/g"), &error));
    expectFileError(error, pf::kFileWriteFileExistsError, EEXIST);
    EXPECT_EQ(read(at("dst/g")), "changed");
    EXPECT_FALSE(fm->copyItemAtPath(at("src"), at("dst"), &error));
    EXPECT_EQ(error->code(), pf::kFileWriteFileExistsError);

    // An unreadable file inside: no partial copy stays behind.
    if (::geteuid() != 0) {
        // Root ignores permission bits and could still read the file, so this part runs only for
        // other users. With mode 0 the copy fails inside the tree, and the half-built destination
        // must be gone afterwards.
        ASSERT_EQ(::chmod(at("src/sub/f").c_str(), 0), 0);
        EXPECT_FALSE(fm->copyItemAtPath(at("src"), at("partial"), &error));
        EXPECT_FALSE(fm->fileExistsAtPath(at("partial")));
    }
    // Deleting a file needs write access to its folder and not to the file, so the tree can be
    // removed even with the unreadable f in it.
    ASSERT_TRUE(fm->removeItemAtPath(at("src")));
    EXPECT_FALSE(fm->fileExistsAtPath(at("src")));
}

TEST_F(FileManagerTest, ListingAndEnumeration) {
    ASSERT_TRUE(fm->createDirectoryAtPath(at("t/b/deep"), true));
    writeText(at("t/c"), "");
    writeText(at("t/a"), "");
    writeText(at("t/.hidden"), "");
    writeText(at("t/b/deep/x"), "");
    writeText(at("t/b/y"), "");

    // Names come back sorted and include the hidden one; "." sorts before the letters. The files
    // were created in another order, so creation order would not pass.
    EXPECT_EQ(*fm->contentsOfDirectoryAtPath(at("t")), (std::vector<std::string>{".hidden", "a", "b", "c"}));
    // The walk is depth first: a folder comes just before its own contents, so b/deep/x precedes
    // b/y.
    EXPECT_EQ(*fm->subpathsOfDirectoryAtPath(at("t")),
              (std::vector<std::string>{".hidden", "a", "b", "b/deep", "b/deep/x", "b/y", "c"}));

    auto enumerator = fm->enumeratorAtPath(at("t"));
    ASSERT_TRUE(enumerator);
    std::vector<std::string> seen;
    while (auto next = enumerator->nextObject()) {
        seen.push_back(*next);
        if (*next == "b/deep") {
            // The level counts path components below the starting folder, which makes b/deep level
            // 2.
            EXPECT_EQ(enumerator->level(), 2u);
            EXPECT_EQ((*enumerator->fileAttributes())[pf::kFileType].stringValue(), pf::kFileTypeDirectory);
            // Skipping affects the folder just returned: b/deep/x is left out, while its sibling
            // b/y still follows.
            enumerator->skipDescendants();
        }
    }
    EXPECT_EQ(seen, (std::vector<std::string>{".hidden", "a", "b", "b/deep", "b/y", "c"}));

    // The two options together drop .hidden and keep the walk out of b, though b itself is still
    // listed.
    auto byURL = fm->enumeratorAtURL(
        *pf::URL::fileURLWithPath(at("t"), true),
        pf::kDirectoryEnumerationSkipsHiddenFiles | pf::kDirectoryEnumerationSkipsSubdirectoryDescendants);
    std::vector<std::string> urls;
    while (auto url = byURL->nextURL()) urls.push_back(url->lastPathComponent() + (url->hasDirectoryPath() ? "/" : ""));
    // The slash is added by the loop above from hasDirectoryPath, so "b/" shows that the URL knows
    // it names a folder.
    EXPECT_EQ(urls, (std::vector<std::string>{"a", "b/", "c"}));
    EXPECT_FALSE(fm->enumeratorAtPath(at("missing")));
}

TEST_F(FileManagerTest, CreateFileReplacesAndSetsAttributes) {
    EXPECT_TRUE(fm->createFileAtPath(at("f"), managerBytes("one"), {}));
    // The second call writes over an existing file, unlike moves and copies, and applies the
    // permissions in the same step.
    EXPECT_TRUE(fm->createFileAtPath(at("f"), managerBytes("two"), {{pf::kFilePosixPermissions, 0600}}));
    EXPECT_EQ(read(at("f")), "two");
    EXPECT_EQ((*fm->attributesOfItemAtPath(at("f")))[pf::kFilePosixPermissions].integerValue(), 0600);
    // Without any data the call still creates the file, and reading it gives empty data and not a
    // failed read.
    EXPECT_TRUE(fm->createFileAtPath(at("empty"), std::nullopt));
    EXPECT_EQ(fm->contentsAtPath(at("empty")), Data{});
    EXPECT_FALSE(fm->createFileAtPath(at("no/such/dir/f"), managerBytes("x")));
    // Starting from true means that the false expected below must have been written by the call.
    bool isDirectory = true;
    EXPECT_TRUE(fm->fileExistsAtPath(at("f"), &isDirectory));
    EXPECT_FALSE(isDirectory);
    EXPECT_TRUE(fm->fileExistsAtPath(dir(), &isDirectory));
    EXPECT_TRUE(isDirectory);
}

// Runs the same steps with the flag held in an extended attribute and, where those are ruled out,
// in a companion file. Callers must see no difference, including after a move or a copy.
TEST_F(FileManagerTest, BackupExclusionFlag) {
    for (bool xattrs : {true, false}) {
        SCOPED_TRACE(xattrs ? "extended attribute" : "companion file");
        FileManager manager;
        manager.setFileSystemLimitsForTesting({.noXattrs = !xattrs});
        ASSERT_TRUE(fm->createDirectoryAtPath(at("bk"), false));
        writeText(at("bk/file"), "x");
        EXPECT_EQ(manager.isExcludedFromBackup(at("bk/file")), false);
        ASSERT_TRUE(manager.setExcludedFromBackup(at("bk/file"), true));
        EXPECT_EQ(manager.isExcludedFromBackup(at("bk/file")), true);
        // The flag's companion never shows in listings.
        EXPECT_EQ(*fm->contentsOfDirectoryAtPath(at("bk")), std::vector<std::string>{"file"});
        // It travels with moves and copies.
        ASSERT_TRUE(manager.moveItemAtPath(at("bk/file"), at("bk/moved")));
        EXPECT_EQ(manager.isExcludedFromBackup(at("bk/moved")), true);
        ASSERT_TRUE(manager.copyItemAtPath(at("bk/moved"), at("bk/copy")));
        EXPECT_EQ(manager.isExcludedFromBackup(at("bk/copy")), true);
        // Clearing has to work on a flag that arrived with a copy as well as on one set directly.
        ASSERT_TRUE(manager.setExcludedFromBackup(at("bk/copy"), false));
        EXPECT_EQ(manager.isExcludedFromBackup(at("bk/copy")), false);
        EXPECT_EQ(*fm->contentsOfDirectoryAtPath(at("bk")), (std::vector<std::string>{"copy", "moved"}));
        ErrorPtr error;
        // Setting the flag on a missing file has to fail, and must not leave a flag behind for a
        // file that does not exist.
        EXPECT_FALSE(manager.setExcludedFromBackup(at("bk/missing"), true, &error));
        EXPECT_EQ(error->code(), pf::kFileNoSuchFileError);
        ASSERT_TRUE(fm->removeItemAtPath(at("bk")));
    }

    // Through the URL's resource value, as the Parts set it.
    writeText(at("viaurl"), "x");
    auto url = pf::URL::fileURLWithPath(at("viaurl"), false);
    ASSERT_TRUE(url->setResourceValue(true, pf::kURLIsExcludedFromBackupKey));
    EXPECT_EQ(url->resourceValueForKey(pf::kURLIsExcludedFromBackupKey), pf::Value(true));
    // Reading the attribute from Python fixes its stored name and value. The library's own getter
    // would not notice if both of its sides changed together.
    auto python =
        pftest::pythonMap("import os", "os.getxattr(s, 'user.pelloran.excluded-from-backup')", {at("viaurl")});
    EXPECT_EQ(python[0], "1");
    EXPECT_EQ(url->resourceValueForKey(pf::kURLFileSizeKey).unsignedLongLongValue(), 1u);
    EXPECT_EQ(url->resourceValueForKey(pf::kURLIsDirectoryKey), pf::Value(false));
}

TEST_F(FileManagerTest, StandardFolders) {
    auto documents = fm->URLsForDirectory(pf::SearchPathDirectory::Document, pf::SearchPathDomainMask::User);
    ASSERT_EQ(documents.size(), 1u);
    EXPECT_EQ(documents[0]->path(), home_.path() + "/Documents");
    EXPECT_TRUE(documents[0]->hasDirectoryPath());
    EXPECT_EQ(fm->URLsForDirectory(pf::SearchPathDirectory::Caches, pf::SearchPathDomainMask::User)[0]->path(),
              home_.path() + "/Library/Caches");
    EXPECT_EQ(fm->URLsForDirectory(pf::SearchPathDirectory::Library, pf::SearchPathDomainMask::User)[0]->path(),
              home_.path() + "/Library");
    EXPECT_EQ(fm->temporaryDirectory()->path(), home_.path() + "/tmp");
    auto group = fm->containerURLForSecurityApplicationGroupIdentifier("group.test");
    // The container folder has to exist by the time its URL is returned, so callers need not
    // create it.
    ASSERT_TRUE(group);
    EXPECT_TRUE(fm->fileExistsAtPath(group->path()));
    // Used as a path component, ".." would lead out of the folder that holds the containers, so
    // the identifier is refused with an empty result.
    EXPECT_FALSE(fm->containerURLForSecurityApplicationGroupIdentifier("../escape"));
}
