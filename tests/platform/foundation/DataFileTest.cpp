/*
 * Exercises whole-file reads and writes and the FileHandle calls against real files in the test
 * home's documents directory. Results are checked from outside the API where possible, with stat,
 * a directory listing or a concurrent reader. The handle tests are sequences: each step depends on
 * the file offset and contents left by the one before, so steps can't be reordered freely.
 */
#include "platform/foundation/DataFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <thread>

#include "platform/foundation/FileHandle.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/URL.h"
#include "support/TestSupport.h"

using pf::Data;
using pf::ErrorPtr;

namespace {

// Tests put their files directly in the documents directory, and the first one needs it to start
// out empty because it compares the full listing.
class DataFileTest : public pftest::HomeTest {
protected:
    std::string at(const std::string& name) const { return pf::Home::documents() + "/" + name; }
};

Data bytes(const std::string& s) {
    return Data(s.begin(), s.end());
}

}  // namespace

TEST_F(DataFileTest, AtomicWriteKeepsPermissionsAndLeavesNoTemporaryFile) {
    std::string path = at("secret.plist");
    ASSERT_TRUE(pf::writeToFile(bytes("old"), path, false));
    // The mode is narrowed before the second write, since an atomic write that swaps in a new file
    // has to carry the old mode over.
    ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
    ErrorPtr error;
    ASSERT_TRUE(pf::writeToFile(bytes("new"), path, pf::kDataWritingAtomic, &error));
    EXPECT_EQ(pf::dataWithContentsOfFile(path), bytes("new"));
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // Comparing the full listing proves that no temporary sibling stays behind.
    EXPECT_EQ(*pf::FileManager::defaultManager()->contentsOfDirectoryAtPath(pf::Home::documents()),
              std::vector<std::string>{"secret.plist"});

    EXPECT_FALSE(pf::writeToFile(bytes("x"), at("missing/f"), pf::kDataWritingAtomic, &error));
    EXPECT_EQ(error->code(), pf::kFileNoSuchFileError);
    // Refusing to overwrite wins over atomic replacement when both options are given; the read
    // further down shows the old contents survive.
    EXPECT_FALSE(
        pf::writeToFile(bytes("x"), path, pf::kDataWritingAtomic | pf::kDataWritingWithoutOverwriting, &error));
    EXPECT_EQ(error->code(), pf::kFileWriteFileExistsError);
    EXPECT_FALSE(pf::writeToFile(bytes("x"), path, pf::kDataWritingWithoutOverwriting, &error));
    EXPECT_EQ(error->code(), pf::kFileWriteFileExistsError);
    EXPECT_EQ(pf::dataWithContentsOfFile(path), bytes("new"));
    EXPECT_TRUE(pf::writeToFile(bytes("fresh"), at("fresh"),
                                pf::kDataWritingAtomic | pf::kDataWritingWithoutOverwriting, &error));
}

TEST_F(DataFileTest, ReadersNeverSeeAPartialAtomicWrite) {
    std::string path = at("index.plist");
    // Size and fill both differ, so a mix can't pass for either version: 128 KiB of 'a' has the
    // length of the second but not its bytes.
    const Data first(256 * 1024, 'a'), second(128 * 1024, 'b');
    // The file must exist before the reader starts, because a failed read counts as torn too.
    ASSERT_TRUE(pf::writeToFile(first, path, true));
    std::atomic<bool> done{false};
    std::atomic<int> torn{0};
    std::thread reader([&] {
        while (!done) {
            auto data = pf::dataWithContentsOfFile(path);
            if (!data || (*data != first && *data != second)) ++torn;
        }
    });
    // Even rounds write the second version and odd ones the first, so every write changes the
    // contents.
    for (int i = 0; i < 40; ++i) ASSERT_TRUE(pf::writeToFile(i % 2 ? first : second, path, true));
    done = true;
    reader.join();
    EXPECT_EQ(torn, 0);
}

TEST_F(DataFileTest, FileURLs) {
    // The space in the name checks that the URL turns back into the plain path.
    auto url = pf::URL::fileURLWithPath(at("a b.txt"), false);
    ASSERT_TRUE(pf::writeToURL(bytes("hi"), *url, 0, nullptr));
    EXPECT_EQ(pf::dataWithContentsOfURL(*url), bytes("hi"));
    ErrorPtr error;
    EXPECT_FALSE(pf::dataWithContentsOfURL(*pf::URL::URLWithString("http://a/b"), &error));
    EXPECT_TRUE(error);
}

TEST_F(DataFileTest, FileHandleReadsWritesSeeksAndTruncates) {
    std::string path = at("handle");
    ErrorPtr error;
    EXPECT_FALSE(pf::FileHandle::fileHandleForWritingAtPath(path, &error));  // must exist
    EXPECT_EQ(error->code(), pf::kFileNoSuchFileError);
    EXPECT_FALSE(pf::FileHandle::fileHandleForReadingAtPath(path, &error));
    EXPECT_EQ(error->code(), pf::kFileReadNoSuchFileError);

    // Unlike the two opens above, opening for appending creates the missing file.
    auto appender = pf::FileHandle::fileHandleForAppendingAtPath(path);
    ASSERT_TRUE(appender);
    auto other = pf::FileHandle::fileHandleForAppendingAtPath(path);
    ASSERT_TRUE(appender->writeData(bytes("one,")));
    // Each append lands at the current end of the file. With a private offset still at 0, this
    // write would overwrite "one,".
    ASSERT_TRUE(other->writeData(bytes("two,")));
    ASSERT_TRUE(appender->writeData(bytes("three")));
    ASSERT_TRUE(appender->synchronizeFile());
    EXPECT_EQ(pf::dataWithContentsOfFile(path), bytes("one,two,three"));

    auto update = pf::FileHandle::fileHandleForUpdatingAtPath(path);
    ASSERT_TRUE(update);
    EXPECT_EQ(update->readDataOfLength(3), bytes("one"));
    EXPECT_EQ(update->offsetInFile(), 3u);
    ASSERT_TRUE(update->seekToFileOffset(4));
    // Replaces bytes 4 to 6, just past the comma, and leaves the offset at 7.
    ASSERT_TRUE(update->writeData(bytes("TWO")));
    EXPECT_EQ(update->seekToEndOfFile(), 13u);
    // Reading at the end gives empty data, not a failure.
    EXPECT_EQ(update->readDataOfLength(10), Data{});
    ASSERT_TRUE(update->truncateFileAtOffset(7));
    // Truncating also moves the offset, here from 13 back to the new end at 7.
    EXPECT_EQ(update->offsetInFile(), 7u);
    ASSERT_TRUE(update->seekToFileOffset(0));
    EXPECT_EQ(update->readDataToEndOfFile(), bytes("one,TWO"));
    ASSERT_TRUE(update->closeFile());
    EXPECT_FALSE(update->writeData(bytes("x"), &error));
    // A second close reports failure.
    EXPECT_FALSE(update->closeFile());
}

TEST_F(DataFileTest, FileHandleWritesAndReadsAtOffsetsWithoutMovingAndLeavesHolesUnallocated) {
    std::string path = at("sparse");
    ASSERT_TRUE(pf::FileManager::defaultManager()->createFileAtPath(path, Data{}));
    auto handle = pf::FileHandle::fileHandleForUpdatingAtPath(path);
    ASSERT_TRUE(handle);
    handle->setNoCache(true);
    const std::uint64_t size = 64ull << 20;
    // Truncating past the end grows the file to 64 MiB without writing data, which leaves a hole.
    ASSERT_TRUE(handle->truncateFileAtOffset(size));
    // Offset 10 is a marker: positioned reads and writes must not disturb it.
    ASSERT_TRUE(handle->seekToFileOffset(10));
    const std::string far = "far bytes";
    ASSERT_TRUE(handle->writeBytesAtOffset(reinterpret_cast<const std::uint8_t*>(far.data()), far.size(), size - 100));
    EXPECT_EQ(handle->offsetInFile(), 10u) << "the offset stays";
    std::uint8_t back[16] = {};
    EXPECT_EQ(handle->readBytesAtOffset(back, far.size(), size - 100), static_cast<long>(far.size()));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back), far.size()), far);
    EXPECT_EQ(handle->readBytesAtOffset(back, sizeof back, size - 4), 4) << "short at the end";
    // At the end of the file the count is 0, while a closed handle gives -1.
    EXPECT_EQ(handle->readBytesAtOffset(back, sizeof back, size), 0);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(static_cast<std::uint64_t>(st.st_size), size);
    // st_blocks counts 512-byte units, so the file may occupy less than 4 MiB of its 64.
    EXPECT_LT(static_cast<std::uint64_t>(st.st_blocks) * 512, size / 16) << "the hole takes no room";
    ASSERT_TRUE(handle->closeFile());
    ErrorPtr error;
    EXPECT_FALSE(handle->writeBytesAtOffset(back, 1, 0, &error));
    EXPECT_EQ(handle->readBytesAtOffset(back, 1, 0), -1);
}
