// Transfer timing: records per URL and type, the analytics event and its
// label when a transfer ends, the user's opt-out, and the item model's flags
// reaching the manager through the item services.
#include "app/content/VLOperationsManager.h"

#include <gtest/gtest.h>

#include <thread>

#include "app/content/ContentTestSupport.h"
#include "app/content/VLContentItemServices.h"
#include "app/core/VLVideoItem.h"
#include "app/toolkit/UIDevice_Additions.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/system/Analytics.h"
#include "platform/system/Keychain.h"

namespace {

// Starts transfers on the operations manager, moves a manual clock and ends them, then reads the
// analytics hits and the records still open. A record is found by URL and type together, and
// removing it sends one event with the size and the time since its start, unless the user opted
// out. The tracker is shared by the whole process, so it is reset around each test, while the
// manager is new for each one. The last test uses the shared manager instead and reaches it
// through an item's flag.
class OperationsManagerTest : public contenttest::ContentTest {
protected:
    // The base fixture is set up first and torn down last, so the reset and the manager sit inside
    // its lifetime.
    void SetUp() override {
        contenttest::ContentTest::SetUp();
        pf::Analytics::reset();
        manager_ = std::make_shared<VLOperationsManager>();
    }
    void TearDown() override {
        pf::Analytics::reset();
        contenttest::ContentTest::TearDown();
    }
    static std::vector<pf::AnalyticsHit> events() { return pf::Analytics::defaultTracker()->sentHits(); }

    // Time moves only through advance(), which makes the durations in the labels exact. Declared
    // before the manager, so it is destroyed after it.
    pf::test::ManualClockScope clock_;
    std::shared_ptr<VLOperationsManager> manager_;
};

TEST_F(OperationsManagerTest, AnEndReportsSizeAndDuration) {
    manager_->addItemWithURL("http://d/a.mp4", 2, 2048);
    clock_.advance(1.0);
    // Adding the same URL and type again must not restart the timing: 1.0 + 1.5 gives 2.50, while
    // a restart would give 1.50.
    manager_->addItemWithURL("http://d/a.mp4", 2, 9999);  // keeps the first start
    clock_.advance(1.5);
    manager_->removeFromArrayItemWithURL("http://d/a.mp4", 2);
    auto hits = events();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].category, "Activity");
    EXPECT_EQ(hits[0].action, "Operation Type: Upload");
    EXPECT_EQ(hits[0].label.substr(hits[0].label.size() - 4), "2.50");
    EXPECT_EQ(hits[0].label.rfind("File size: ", 0), 0u);
    // Size and duration travel in the label only; the numeric value of the hit stays unset.
    EXPECT_FALSE(hits[0].value);
    EXPECT_TRUE(manager_->itemsInAnOperation().empty());
}

TEST_F(OperationsManagerTest, RecordsArePerUrlAndType) {
    // Ending a transfer that was never started is harmless and sends nothing.
    manager_->removeFromArrayItemWithURL("http://d/never", 0);
    EXPECT_TRUE(events().empty());
    manager_->addItemWithURL("http://d/v.mp4", 0, 10);
    manager_->addItemWithURL("http://d/v.mp4", 3, 10);
    EXPECT_EQ(manager_->itemsInAnOperation().size(), 2u);
    ASSERT_TRUE(manager_->getFileTransferOperationItemForURL("http://d/v.mp4", 3));
    EXPECT_FALSE(manager_->getFileTransferOperationItemForURL("http://d/v.mp4", 1));
    // Ends only the stream; the download of the same URL stays open, as the lookup for type 0
    // below shows.
    manager_->removeFromArrayItemWithURL("http://d/v.mp4", 3);
    ASSERT_EQ(events().size(), 1u);
    EXPECT_EQ(events()[0].action, "Operation Type Video Stream");
    EXPECT_TRUE(manager_->getFileTransferOperationItemForURL("http://d/v.mp4", 0));
    struct Case {
        long type;
        const char* title;
    };
    // The titles are compared exactly, including the colon that types 0 to 2 have and the others
    // lack. An unknown type such as -1 gets the same title as 4.
    for (Case c : {Case{0, "Operation Type: Download LAN"}, Case{1, "Operation Type: Download WAN"},
                   Case{2, "Operation Type: Upload"}, Case{3, "Operation Type Video Stream"},
                   Case{4, "Operation Type None"}, Case{-1, "Operation Type None"}})
        EXPECT_EQ(VLOperationsManager::titleForOperationType(c.type), c.title);
}

TEST_F(OperationsManagerTest, NoEventWhileTheUserOptedOut) {
    pf::Analytics::setOptOut(true);
    manager_->addItemWithURL("http://d/a.mp4", 0, 1);
    manager_->removeFromArrayItemWithURL("http://d/a.mp4", 0);
    // Zero refusals mean that the manager checks the opt-out itself and does not hand the hit to
    // the tracker. The record is removed all the same.
    EXPECT_EQ(pf::Analytics::defaultTracker()->hitsRefusedByOptOut(), 0u);
    EXPECT_TRUE(events().empty());
    EXPECT_TRUE(manager_->itemsInAnOperation().empty());
}

// Each thread starts 50 URLs of its own and ends the 25 with an odd index. Of 200 records 100 stay
// open, and the shared URL, added 200 times, counts once: 101 open and 100 events.
TEST_F(OperationsManagerTest, StartsAndEndsFromSeveralThreads) {
    constexpr int kThreads = 4, kEach = 50;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        // The thread number is captured by value, as the loop changes t while the threads are
        // running.
        threads.emplace_back([&, t] {
            for (int i = 0; i < kEach; ++i) {
                std::string url = "http://d/" + std::to_string(t) + "/" + std::to_string(i);
                manager_->addItemWithURL(url, 2, 1);
                manager_->addItemWithURL("http://d/shared", 2, 1);
                if (i % 2) manager_->removeFromArrayItemWithURL(url, 2);
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(manager_->itemsInAnOperation().size(), static_cast<std::size_t>(kThreads * kEach / 2 + 1));
    EXPECT_EQ(events().size(), static_cast<std::size_t>(kThreads * kEach / 2));
}

TEST_F(OperationsManagerTest, ItemFlagsReachTheSharedManagerAndTheClientIdentifier) {
    // Must come before the services are asked for the identifier, so that the test stays away from
    // the real keychain.
    pf::Keychain::useInMemoryStorage();
    VLItemServicesProvider::setCurrent(std::make_shared<VLContentItemServices>());
    auto shared = VLOperationsManager::sharedInstance();
    main()->performBlockAndWait([&] {
        auto video = VLVideoItem::videoItem(main());
        video->setUrl("http://d/stream.mp4");
        video->setSize(4096);
        // URL and size are set first because the record is made from them when the flag goes up;
        // lowering the flag ends it.
        video->setVideoStreaming(true);
        ASSERT_TRUE(shared->getFileTransferOperationItemForURL("http://d/stream.mp4", 3));
        EXPECT_EQ(shared->getFileTransferOperationItemForURL("http://d/stream.mp4", 3)->size(), 4096u);
        clock_.advance(3);
        video->setVideoStreaming(false);
        EXPECT_FALSE(shared->getFileTransferOperationItemForURL("http://d/stream.mp4", 3));
    });
    ASSERT_EQ(events().size(), 1u);
    // 4096 bytes read as 4.0 kB, so a kB here is 1024 bytes; with 1000 it would be 4.1.
    EXPECT_EQ(events()[0].label, "File size: 4.0 kB, Operation Duration: 3.00");
    EXPECT_EQ(itemServices()->clientIdentifier(), getMacAddress().value_or("none"));
    // Twelve characters are six address bytes in hexadecimal without separators. The check also
    // rules out the fallback "none".
    EXPECT_EQ(itemServices()->clientIdentifier().size(), 12u);
    // Puts the fixture's services back, since the provider is global.
    VLItemServicesProvider::setCurrent(services_);
}

}  // namespace
