#include "platform/store/internal/Checkpointer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "platform/store/internal/SQLite.h"
#include "tests/platform/store/StoreTestSupport.h"

using namespace pf::store_internal;

namespace {

class CheckpointerTest : public storetest::StoreTest {
protected:
    std::string path() const { return pf::Home::documents() + "/log.sqlite"; }

    /// A connection on the file in the store's journal and sync settings, with a table.
    void open(Connection& db) const {
        std::filesystem::create_directories(pf::Home::documents());
        ASSERT_TRUE(db.open(path(), nullptr));
        ASSERT_TRUE(db.exec("PRAGMA journal_mode=WAL", nullptr));
        ASSERT_TRUE(db.exec("PRAGMA synchronous=NORMAL", nullptr));
        ASSERT_TRUE(db.exec("CREATE TABLE t (n INTEGER, payload BLOB)", nullptr));
    }

    /// One transaction of `rows` rows of 2 KiB: about `rows / 2` log pages.
    static void commit(Connection& db, int rows) {
        ASSERT_TRUE(db.exec("BEGIN IMMEDIATE", nullptr));
        for (int i = 0; i < rows; ++i) ASSERT_TRUE(db.exec("INSERT INTO t VALUES (1, zeroblob(2048))", nullptr));
        ASSERT_TRUE(db.exec("COMMIT", nullptr));
    }

    /// Rows the database file holds by itself, without its log: what a copy has reached.
    long long rowsInTheFileAlone() const {
        const std::string copy = pf::Home::documents() + "/alone.sqlite";
        std::filesystem::remove(copy);
        std::filesystem::copy_file(path(), copy);
        return storetest::countRows("SELECT COUNT(*) FROM t", copy);
    }

    std::uintmax_t logBytes() const { return std::filesystem::file_size(path() + "-wal"); }
};

}  // namespace

// Nothing copies the log but the checkpointer: with it idle after each commit,
// the file alone holds what was committed and the log starts again.
TEST_F(CheckpointerTest, TheThreadCopiesTheLogOnceItPassesTheMarkAndTheCommitsDoNot) {
    Connection db;
    ASSERT_NO_FATAL_FAILURE(open(db));
    WALCheckpointer checkpointer(db.handle(), path(), {.handOver = 40, .copyInline = 1'000'000});
    commit(db, 20);
    checkpointer.waitUntilIdle();
    EXPECT_EQ(checkpointer.copiesOnThread(), 0) << "asked below the mark";
    EXPECT_LE(rowsInTheFileAlone(), 0) << "copied below the mark";
    for (int i = 0; i < 30; ++i) {
        commit(db, 100);
        checkpointer.waitUntilIdle();
    }
    EXPECT_EQ(checkpointer.copiesOnThread(), 30);
    EXPECT_EQ(checkpointer.copiesInline(), 0);
    EXPECT_EQ(rowsInTheFileAlone(), 20 + 30 * 100);
    // 3,000 rows of 2 KiB went through a log that never held many more than one commit's.
    EXPECT_LT(logBytes(), 4u * 100 * 2048);
}

// A writer that never gives the thread time still keeps the log bounded: past
// the higher mark each commit copies it as SQLite's own hook would; and a
// thread that cannot open the file leaves the copies to the commits.
TEST_F(CheckpointerTest, CommitsCopyTheLogThemselvesPastTheHigherMarkOrWhenTheThreadCannotOpenTheFile) {
    {
        Connection db;
        ASSERT_NO_FATAL_FAILURE(open(db));
        WALCheckpointer checkpointer(db.handle(), path(), {.handOver = 1'000'000, .copyInline = 40});
        for (int i = 0; i < 30; ++i) commit(db, 100);
        EXPECT_EQ(checkpointer.copiesInline(), 30);
        EXPECT_EQ(checkpointer.copiesOnThread(), 0);
        EXPECT_EQ(rowsInTheFileAlone(), 30 * 100);
        EXPECT_LT(logBytes(), 4u * 100 * 2048);
    }
    std::filesystem::remove(path());
    std::filesystem::remove(path() + "-wal");
    std::filesystem::remove(path() + "-shm");
    Connection db;
    ASSERT_NO_FATAL_FAILURE(open(db));
    WALCheckpointer checkpointer(db.handle(), path(), {.handOver = 40, .copyInline = 1'000'000});
    // Gone from its folder while open: the thread must not make the file again.
    std::filesystem::remove(path());
    commit(db, 100);
    checkpointer.waitUntilIdle();
    EXPECT_FALSE(std::filesystem::exists(path()));
    EXPECT_EQ(checkpointer.copiesOnThread(), 0);
    commit(db, 100);
    EXPECT_EQ(checkpointer.copiesInline(), 1);
}

// The store's own: saves far past the mark, the stack let go while a copy may
// be under way, everything there when the file is opened again.
TEST_F(CheckpointerTest, AStoreWrittenFarPastTheMarkReadsBackWholeAfterItIsOpenedAgain) {
    {
        storetest::Stack s;
        ASSERT_FALSE(s.error);
        for (int batch = 0; batch < 12; ++batch)
            s.run([&] {
                for (int i = 0; i < 250; ++i) {
                    auto item = s.context->insertNewObjectForEntityForName("Item");
                    item->setValueForKey(batch * 250 + i, "idx");
                    item->setValueForKey(pf::Data(2048, static_cast<std::uint8_t>(i)), "payload");
                }
                ASSERT_TRUE(s.context->save());
            });
    }
    EXPECT_EQ(storetest::countRows("SELECT COUNT(*) FROM Item"), 3000);
    storetest::Stack again;
    ASSERT_FALSE(again.error);
    again.run([&] {
        EXPECT_EQ(again.context->countForFetchRequest(*storetest::request("Item")), std::optional<std::size_t>(3000));
    });
}
