// A process killed between two saves loses nothing that was saved.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "tests/platform/store/StoreTestSupport.h"

using namespace pf;
using namespace storetest;

namespace {

class CrashTest : public StoreTest {};

constexpr int kBatch = 50;

// The child saves batch after batch and reports each finished save on the
// pipe; it never returns.
[[noreturn]] void saveUntilKilled(int reportFd) {
    Stack s;
    if (s.error) _exit(2);
    for (int batch = 0;; ++batch) {
        bool ok = true;
        s.run([&] {
            for (int i = 0; i < kBatch; ++i) {
                auto item = s.context->insertNewObjectForEntityForName("Item");
                item->setValueForKey(batch, "idx");
                item->setValueForKey(std::string(200, 'x'), "title");
            }
            ok = s.context->save();
        });
        if (!ok) _exit(3);
        if (write(reportFd, &batch, sizeof batch) != static_cast<ssize_t>(sizeof batch)) _exit(4);
    }
}

TEST_F(CrashTest, KilledBetweenSavesKeepsEverySavedBatchWhole) {
    // Make the store before forking, so the child only adds to it.
    { Stack s; }
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(fds[0]);
        saveUntilKilled(fds[1]);
    }
    close(fds[1]);
    int reported = -1, batch = 0;
    // Let a few saves finish, then kill it wherever it is.
    while (reported < 5 && read(fds[0], &batch, sizeof batch) == static_cast<ssize_t>(sizeof batch)) reported = batch;
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "child ended by itself with " << WEXITSTATUS(status);
    while (read(fds[0], &batch, sizeof batch) == static_cast<ssize_t>(sizeof batch)) reported = batch;
    close(fds[0]);

    Stack s;
    ASSERT_FALSE(s.error) << s.error->description();
    long long total = countRows("SELECT COUNT(*) FROM Item");
    EXPECT_GE(total, static_cast<long long>(reported + 1) * kBatch) << "every reported save is there";
    EXPECT_EQ(total % kBatch, 0) << "no save is there in part";
    EXPECT_EQ(countRows("SELECT COUNT(*) FROM (SELECT idx FROM Item GROUP BY idx HAVING COUNT(*) != " +
                        std::to_string(kBatch) + ")"),
              0);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(storePath().c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok");
    sqlite3_finalize(st);
    sqlite3_close(db);

    // And the store goes on working.
    s.run([&] {
        s.context->insertNewObjectForEntityForName("Item")->setValueForKey(-1, "idx");
        EXPECT_TRUE(s.context->save());
    });
}

}  // namespace
