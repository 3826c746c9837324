// Coordinated writes exclude one another per item, let a claim's own thread
// claim the item again, and see one item behind differently spelled paths.
#include "platform/foundation/FileCoordinator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <barrier>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/foundation/URL.h"
#include "support/TestSupport.h"

namespace {

// Items live directly in the test's home directory. The tests use real threads, so a mistake in
// claiming can show up as a hang as well as a failed check.
class FileCoordinatorTest : public pftest::HomeTest {
protected:
    std::string itemPath(const std::string& name) const { return home_.path() + "/" + name; }

    static int readCounter(const std::string& path) {
        std::ifstream in(path);
        // Stays 0 if the file is missing or holds no number.
        int value = 0;
        in >> value;
        return value;
    }
    // The temporary stream is flushed and closed by the end of the statement, so the value is in
    // the file before the claim ends.
    static void writeCounter(const std::string& path, int value) { std::ofstream(path, std::ios::trunc) << value; }
};

TEST_F(FileCoordinatorTest, ClaimsOnOneItemNeverOverlap) {
    const std::string counter = itemPath("counter");
    writeCounter(counter, 0);
    constexpr int kThreads = 6;
    constexpr int kRounds = 150;
    // Counts the threads currently inside a claim; correct exclusion keeps it at 0 or 1.
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    // Releases all threads together, so that they really compete from the first round.
    std::barrier start(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            // Each thread has its own coordinator, so the exclusion must hold between objects and
            // not just within one.
            auto coordinator = pf::FileCoordinator::create();
            start.arrive_and_wait();
            for (int round = 0; round < kRounds; ++round) {
                pf::ErrorPtr error;
                const bool ran = coordinator->coordinateWritingItemAtURL(
                    *pf::URL::fileURLWithPath(counter), pf::kFileCoordinatorWritingForReplacing, &error,
                    [&](const pf::URLPtr& url) {
                        // fetch_add returns the earlier value, so anything but 0 means another
                        // thread is already inside.
                        if (inside.fetch_add(1) != 0) overlapped = true;
                        // Reading, adding and writing back has no protection but the claim. If two
                        // threads both read 41, both write 42 and one round is lost.
                        writeCounter(url->path(), readCounter(url->path()) + 1);
                        inside.fetch_sub(1);
                    });
                EXPECT_TRUE(ran);
                EXPECT_EQ(error, nullptr);
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_FALSE(overlapped);
    // 6 threads times 150 rounds must give 900; a smaller number means lost updates.
    EXPECT_EQ(readCounter(counter), kThreads * kRounds);
}

TEST_F(FileCoordinatorTest, TheClaimingThreadMayClaimTheItemAgain) {
    const std::string item = itemPath("nested");
    auto outer = pf::FileCoordinator::create();
    // A second coordinator on the same thread shows that the claim belongs to the thread, not to
    // the object that took it.
    auto inner = pf::FileCoordinator::create();
    std::vector<std::string> order;
    ASSERT_TRUE(outer->coordinateWritingItemAtURL(
        *pf::URL::fileURLWithPath(item), pf::kFileCoordinatorWritingForMoving, nullptr, [&](const pf::URLPtr&) {
            order.push_back("outer");
            // If this waited for the outer claim, the thread would wait for itself forever.
            inner->coordinateWritingItemAtURL(*pf::URL::fileURLWithPath(item), pf::kFileCoordinatorWritingForDeleting,
                                              nullptr, [&](const pf::URLPtr&) { order.push_back("inner"); });
            order.push_back("outer again");
        }));
    // "outer again" coming last shows that the nested claim runs to its end before the call
    // returns.
    EXPECT_EQ(order, (std::vector<std::string>{"outer", "inner", "outer again"}));
    // The lock file goes with the last claim.
    EXPECT_TRUE(std::filesystem::is_empty(pf::FileCoordinator::lockDirectory()));
}

TEST_F(FileCoordinatorTest, DifferentSpellingsOfOnePathAreOneItem) {
    // Neither "sub" nor the item itself is created, so matching the two spellings can't depend on
    // those paths existing.
    std::filesystem::create_directories(itemPath("dir"));
    const std::string plain = itemPath("dir/item");
    const std::string spelled = home_.path() + "//dir/./sub/../item";
    std::atomic<bool> holding{false};
    std::atomic<bool> secondRanWhileFirstHeld{false};
    // Shared by the first thread, inside its claim, and the main thread, which starts its own
    // claim only after that.
    std::barrier claimed(2);
    std::thread first([&] {
        pf::FileCoordinator::create()->coordinateWritingItemAtURL(*pf::URL::fileURLWithPath(plain), 0, nullptr,
                                                                  [&](const pf::URLPtr&) {
                                                                      // Must be set before the barrier, or the main thread
                                                                      // could enter wrongly and still see false.
                                                                      holding = true;
                                                                      claimed.arrive_and_wait();
                                                                      // Give the other thread every chance to get in
                                                                      // wrongly: it reaches its claim before this one
                                                                      // ends, or is parked on it.
                                                                      for (int i = 0; i < 2000; ++i)
                                                                          std::this_thread::yield();
                                                                      // Cleared while the claim is still held, so a second
                                                                      // claim that waited properly sees false.
                                                                      holding = false;
                                                                  });
    });
    claimed.arrive_and_wait();
    pf::FileCoordinator::create()->coordinateWritingItemAtURL(
        *pf::URL::fileURLWithPath(spelled), 0, nullptr, [&](const pf::URLPtr& url) {
            if (holding) secondRanWhileFirstHeld = true;
            // The block gets the path as the caller spelled it, not the resolved form used for
            // matching.
            EXPECT_EQ(url->path(), pf::URL::fileURLWithPath(spelled)->path());
        });
    // The result is judged after both claims are over.
    first.join();
    EXPECT_FALSE(secondRanWhileFirstHeld);
}

TEST_F(FileCoordinatorTest, OtherItemsDoNotWait) {
    const std::string a = itemPath("a");
    const std::string b = itemPath("b");
    // A plain bool is enough: the other thread writes it, and the join comes before the read.
    bool ranInside = false;
    pf::FileCoordinator::create()->coordinateWritingItemAtURL(
        *pf::URL::fileURLWithPath(a), 0, nullptr, [&](const pf::URLPtr&) {
            // Another thread's claim on another item finishes while this one is held.
            std::thread other([&] {
                pf::FileCoordinator::create()->coordinateWritingItemAtURL(*pf::URL::fileURLWithPath(b), 0, nullptr,
                                                                          [&](const pf::URLPtr&) { ranInside = true; });
            });
            // Joining inside the claim is the actual check. If the claim on b had to wait for a,
            // neither could finish and the test would hang.
            other.join();
        });
    EXPECT_TRUE(ranInside);
}

TEST_F(FileCoordinatorTest, AnUnopenableLockFileRefusesTheClaim) {
    // A plain file where the lock directory belongs: no lock file opens below it.
    const std::string locks = pf::FileCoordinator::lockDirectory();
    // The directory has to go first, since a plain file can't be created under a name a directory
    // holds.
    std::filesystem::remove_all(locks);
    std::ofstream(locks) << "in the way";
    bool ran = false;
    pf::ErrorPtr error;
    EXPECT_FALSE(pf::FileCoordinator::create()->coordinateWritingItemAtURL(
        *pf::URL::fileURLWithPath(itemPath("x")), 0, &error, [&](const pf::URLPtr&) { ran = true; }));
    // A refused claim must not run the block, as it would work on the item without protection.
    EXPECT_FALSE(ran);
    EXPECT_NE(error, nullptr);
    // The refused claim is not left behind.
    std::filesystem::remove(locks);
    // The test doesn't recreate the lock directory, so this success also shows that the
    // coordinator makes it when needed.
    EXPECT_TRUE(pf::FileCoordinator::create()->coordinateWritingItemAtURL(
        *pf::URL::fileURLWithPath(itemPath("x")), 0, nullptr, [&](const pf::URLPtr&) { ran = true; }));
    EXPECT_TRUE(ran);
}

}  // namespace
