// The operation performer's services as the running program installs them:
// a download asked from the action bar is recorded, queued and fetched from
// the simulated device.

#include "app/transfers/TransfersTestSupport.h"

#include <filesystem>

#include "app/content/VLDataManager.h"
#include "app/content/VLOperationPerformer.h"
#include "app/transfers/VLOperationServicesInstall.h"

namespace {

using namespace transferstest;

class OperationServicesTest : public TransfersTest {
protected:
    void SetUp() override {
        TransfersTest::SetUp();
        VLDataManager::sharedInstance()->removeAllLocalPlaylists();
        VLInstallOperationServices();
    }
    void TearDown() override {
        VLUninstallOperationServices();
        VLDataManager::sharedInstance()->removeAllLocalPlaylists();
        TransfersTest::TearDown();
    }
    /// The item stored and picked, as a list's selection holds it.
    void pick(const std::shared_ptr<VLBaseItem>& item) {
        delegate->saveContext();
        item->setSelected(true);
        VLDataManager::sharedInstance()->addLocalPlaylistItem(item);
    }
};

TEST_F(OperationServicesTest, ADownloadAskedOfThePerformerArrivesFromTheDevice) {
    const std::string bytes = pftest::patternBytes(700001);
    files.add("trip.mp4", bytes);
    auto item = video("trip.mp4", bytes.size());
    pick(item);
    auto performer = VLOperationPerformer::create();
    performer->downloadSelectedItems();
    EXPECT_TRUE(item->downloading());
    EXPECT_EQ(VLDataManager::sharedInstance()->localPlaylistsCount(), 0u);
    // Recorded on the threaded context, then queued from the main thread.
    ASSERT_TRUE(wstest::runMainUntil([&] { return std::filesystem::exists(destinationOf("trip.mp4")); }, 60));
    ASSERT_TRUE(itemQueueDrained());
    EXPECT_EQ(sha256Hex(fileBytes(destinationOf("trip.mp4"))), sha256Hex(bytes));
    EXPECT_EQ(fileRequests("trip.mp4").size(), 1u);
    EXPECT_EQ(deviceRecords(), 0) << "the record goes with the finished download";
}

}  // namespace
