#include "app/foundation/VLMainTurnBatch.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/testing/MainLoop.h"

namespace {

// Changes handed over from another thread run on the main thread in the order
// they came, all of one turn in one main-queue block: a block posted between
// two of them runs after both.
TEST(VLMainTurnBatchTest, ChangesFromAnotherThreadRunInOrderInOneBlockPerTurn) {
    pf::test::runUntilIdle();
    std::vector<int> ran;
    std::vector<std::size_t> seenByMarker;
    std::thread poster([&] {
        for (int i = 0; i < 500; ++i) VLMainTurnBatch::shared().add([&ran, i] { ran.push_back(i); });
        pf::DispatchQueue::main().async([&] { seenByMarker.push_back(ran.size()); });
        for (int i = 500; i < 1000; ++i) VLMainTurnBatch::shared().add([&ran, i] { ran.push_back(i); });
    });
    poster.join();
    EXPECT_TRUE(ran.empty()) << "nothing runs before the main thread's turn";
    EXPECT_EQ(VLMainTurnBatch::shared().pendingCount(), 1000u);
    pf::test::runUntilIdle();
    ASSERT_EQ(ran.size(), 1000u);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(ran[static_cast<std::size_t>(i)], i) << "out of order";
    // The marker came after the batch's block, which took the later changes too.
    EXPECT_EQ(seenByMarker, std::vector<std::size_t>{1000u});

    // A change added while the batch runs waits for the next block, after the batch.
    ran.clear();
    VLMainTurnBatch::shared().add([&ran] {
        ran.push_back(1);
        VLMainTurnBatch::shared().add([&ran] { ran.push_back(3); });
        ran.push_back(2);
    });
    pf::test::runUntilIdle();
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(VLMainTurnBatch::shared().pendingCount(), 0u);
}

}  // namespace
