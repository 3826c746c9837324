// The upload screen against the simulated device: one operation per file,
// the end of the request once all are there, retries, cancels and the space alert.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/connection/VLPelloranNetworkItem.h"
#include "extensions/share/VLEShareExtensionContext.h"
#include "extensions/share/VLEUploadTableViewCell.h"
#include "extensions/share/VLEUploadViewController.h"
#include "extensions/shared/VLEConstants.h"
#include "extensions/shared/VLEDeviceManager.h"
#include "extensions/shared/VLEFolderItem.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/system/ExtensionContext.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/UITestDriver.h"
#include "support/Peers.h"
#include "support/SimDevice.h"
#include "support/TestSupport.h"

namespace {

// Runs the upload screen in a navigation controller against a simulated device whose library is a
// folder on disk, so the tests can compare what arrived with what was sent. The fixture picks the
// device and the destination folder, push() shows the screen, and the screen's operations advance
// while a test runs the main loop. The device's "uploads" control steers the outcome: stallAfter
// holds a transfer midway, existing decides about a name already taken. A held transfer has to be
// released before a test waits for its end.
std::string screenPattern(std::size_t size) {
    std::string bytes(size, '\0');
    // The second term shifts the pattern by one every 1013 bytes, so it does not simply repeat
    // every 256: byte 1 is 37, byte 1013 is 106 where the first term alone gives 105. A block
    // written at the wrong offset therefore shows in the comparison.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 37 + i / 1013) & 0xff);
    return bytes;
}

class UploadScreenTest : public pftest::HomeTest {
protected:
    void SetUp() override {
        pf::UITestDriver::reset();
        // A reaction that does nothing, installed before useDevice() changes the current device,
        // so that the change sets nothing else going.
        VLEDeviceManager::sharedManager()->setCurrentDeviceReaction(
            [](VLEDeviceManager&, const VLEZRVDevicePtr&, const VLEZRVDevicePtr&) {});
        ASSERT_TRUE(device_.running());
        useDevice();
        library_ = device_.library()["folder"].stringValue() + "/Data";
        // The folder on disk behind the destination "/static/Data/Photos" that useDevice() sets.
        std::filesystem::create_directories(library_ + "/Photos");
        context_ = std::make_shared<pf::ExtensionContext>(std::vector<pf::ExtensionItemPtr>{input_});
        navigation_ = std::make_shared<pf::NavigationController>(shareScreen_);
        pf::UITestDriver::showRoot(navigation_);
    }
    // The order matters: the operations are cancelled first, then stalling is switched off and
    // held transfers are let go, and only then does the wait for an empty queue begin. A transfer
    // still held by the device could keep that wait from ending. screen_ is null when a test never
    // pushed one.
    void TearDown() override {
        if (screen_) screen_->uploadOperationQueue()->cancelAllOperations();
        device_.familyControl("uploads", {{"stallAfter", false}, {"existing", "refuse"}});
        device_.releaseStalled();
        // The operations end through the main loop: it runs while they do.
        if (screen_) {
            EXPECT_TRUE(
                pf::test::runUntilWoken([&] { return screen_->uploadOperationQueue()->operationCount() == 0; }, 60));
        }
        pf::test::runUntilIdle();
        // The disk space source and the device manager are shared by the whole process, so
        // whatever a test set there is undone before the next one.
        VLEUploadOperation::setDiskspaceSourceForTesting(nullptr);
        VLEDeviceManager::sharedManager()->setUploadDestination(nullptr);
        VLEDeviceManager::sharedManager()->setCurrentDevice(nullptr);
        VLEDeviceManager::sharedManager()->setCurrentDeviceReaction(nullptr);
        pf::UITestDriver::reset();
        pf::test::runUntilIdle();
    }
    void useDevice() {
        auto drive = VLPelloranNetworkItem::create();
        drive->ipAddress = device_.address();
        drive->serial = "SER-7";
        VLEDeviceManager::sharedManager()->setCurrentDevice(drive);
        VLEDeviceManager::sharedManager()->setUploadDestination(
            VLEFolderItem::create({{"url", "/static/Data/Photos"}, {"name", "Photos"}}));
    }
    // The size comes from the same bytes that are written, so item and file agree. The name serves
    // as file name and title, and the tests look for the upload under it.
    std::shared_ptr<VLEFileItem> shared(const std::string& name, const std::string& bytes) {
        const std::string path = pf::Home::root() + "/host/" + name;
        std::filesystem::create_directories(pf::Home::root() + "/host");
        pftest::writeFile(path, bytes);
        auto item = VLEFileItem::create({{"url", path}, {"size", static_cast<long long>(bytes.size())}});
        item->title = name;
        return item;
    }
    /// The screen as the share screen's Save pushes it.
    std::shared_ptr<VLEUploadViewController> push(const std::vector<std::shared_ptr<VLEFileItem>>& items) {
        // Each push replaces screen_, and TearDown cancels only the latest one. A test that pushes
        // twice keeps the earlier screen itself and sees its operations to their end.
        screen_ = VLEUploadViewController::create();
        screen_->setExtensionContext(std::make_shared<VLEShareExtensionContext>(context_));
        screen_->setItemsToUpload(items);
        navigation_->pushViewController(screen_, false);
        pf::UITestDriver::runUntilIdle();
        return screen_;
    }
    // Finished does not mean uploaded: failed, cancelled and out-of-space operations count too, so
    // tests check uploadState() afterwards. An empty list counts as finished.
    bool allFinished() const {
        const auto& items = screen_->itemsToUpload();
        return std::all_of(items.begin(), items.end(), [](const auto& op) { return op->isFinished(); });
    }
    void waitAllFinished() {
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(pf::test::runUntilWoken([&] { return allFinished(); }, 60));
        pf::test::runUntilIdle();
    }
    // Null when the table has no cell for the row or the cell is of another class.
    std::shared_ptr<VLEUploadTableViewCell> cellAt(long row) {
        return std::dynamic_pointer_cast<VLEUploadTableViewCell>(
            screen_->uploadTableView->cellForRowAtIndexPath(pf::IndexPath::indexPathForRow(row, 0)));
    }
    /// Taps an alert's button and lets its dismissal run to its end.
    static bool answer(const std::string& title) {
        const bool tapped = pf::UITestDriver::answerAlert(title);
        pf::UITestDriver::advance(1);
        return tapped;
    }
    /// The titles of the more button's sheet.
    std::vector<std::string> sheetTitles() {
        // The sheet stays open afterwards, so a test that goes on answers it first. The result is
        // empty when what is presented is no alert.
        screen_->onMore();
        pf::UITestDriver::advance(1);
        const auto sheet = std::dynamic_pointer_cast<pf::AlertController>(screen_->presentedViewController());
        std::vector<std::string> titles;
        if (sheet)
            for (const auto& action : sheet->actions()) titles.push_back(action->title());
        return titles;
    }

    // Declared first and so destroyed last: the fixture lets go of the screen and the navigation
    // before the device goes.
    pftest::SimDevice device_;
    std::string library_;
    std::shared_ptr<pf::ExtensionItem> input_ = std::make_shared<pf::ExtensionItem>();
    std::shared_ptr<pf::ExtensionContext> context_;
    // A bare controller in the share screen's place; it is the root that a cancelled upload screen
    // pops back to.
    std::shared_ptr<pf::ViewController> shareScreen_ = std::make_shared<pf::ViewController>();
    std::shared_ptr<pf::NavigationController> navigation_;
    std::shared_ptr<VLEUploadViewController> screen_;
};

TEST_F(UploadScreenTest, TwoUploadedFilesCompleteTheRequestOnceAfterTheSecond) {
    const std::string big = screenPattern(2u << 20);
    push({shared("one.jpg", big), shared("two.jpg", "second file")});
    EXPECT_EQ(screen_->uploadOperationQueue()->name(), std::string(VLShareExtensionErrorDomain));
    // One operation at a time, so the second file waits while the first is under way.
    EXPECT_EQ(screen_->uploadOperationQueue()->maxConcurrentOperationCount(), 1);
    ASSERT_TRUE(pf::test::runUntilWoken([&] { return context_->requestEnd().has_value(); }, 60));
    // Gives a second, unwanted end of the request the chance to arrive before the ends are
    // counted.
    pf::test::runUntilIdle();
    EXPECT_EQ(context_->endRequests(), 1);
    EXPECT_TRUE(context_->requestEnd()->completed);
    ASSERT_EQ(context_->requestEnd()->items.size(), 1u);
    // The host gets back the very item it passed in, not a copy.
    EXPECT_EQ(context_->requestEnd()->items[0], input_);
    for (const auto& operation : screen_->itemsToUpload()) EXPECT_EQ(operation->uploadState(), VLEUploadStateUploaded);
    EXPECT_EQ(pftest::readFile(library_ + "/Photos/one.jpg"), big);
    EXPECT_EQ(pftest::readFile(library_ + "/Photos/two.jpg"), "second file");
    // By the end of the request the current device has been let go as well.
    EXPECT_EQ(VLEDeviceManager::sharedManager()->currentDevice(), nullptr);
}

TEST_F(UploadScreenTest, AFailedFileIsOfferedForRetryAndItsNewOperationUploadsIt) {
    // The name is taken by a file of 16 bytes while the upload brings 21, so the device refuses
    // it.
    pftest::writeFile(library_ + "/Photos/taken.jpg", "the device's own");
    push({shared("a.jpg", "first"), shared("taken.jpg", "refused: another size"), shared("c.jpg", "third")});
    waitAllFinished();
    // One failure keeps the request open even though the files before and after it went through.
    EXPECT_FALSE(context_->requestEnd());
    EXPECT_TRUE(screen_->moreButton->isEnabled());
    const auto failed = screen_->itemsToUpload()[1];
    EXPECT_EQ(failed->uploadState(), VLEUploadStateFailed);
    const auto cell = cellAt(1);
    ASSERT_NE(cell, nullptr);
    EXPECT_FALSE(cell->retryButton->isHidden());
    EXPECT_EQ(sheetTitles(), (std::vector<std::string>{"Cancel", "Retry failed (1)"}));

    // Has to precede the retry, or the device would refuse the name again.
    device_.familyControl("uploads", {{"existing", "overwrite"}});
    ASSERT_TRUE(answer("Retry failed (1)"));
    // The retry puts a new operation for the same file item into the same slot. Holding the old
    // one in failed keeps its address from being reused, so the comparison is sound.
    EXPECT_NE(screen_->itemsToUpload()[1], failed);
    EXPECT_EQ(screen_->itemsToUpload()[1]->fileItem(), failed->fileItem());
    ASSERT_TRUE(pf::test::runUntilWoken([&] { return context_->requestEnd().has_value(); }, 60));
    EXPECT_EQ(pftest::readFile(library_ + "/Photos/taken.jpg"), "refused: another size");
    EXPECT_EQ(context_->endRequests(), 1);
}

TEST_F(UploadScreenTest, TheHostResigningActiveCancelsEveryUploadAndTheRowsOfferRetry) {
    // The device holds a transfer after 1 MiB; the first file has 24 MiB, so it cannot complete
    // before the cancel.
    device_.familyControl("uploads", {{"stallAfter", static_cast<long long>(1u << 20)}});
    push({shared("held.mov", screenPattern(24u << 20)), shared("waiting.jpg", "waiting")});
    // Both waits together make sure the first upload is really under way and held, while the
    // second is still queued behind it.
    ASSERT_TRUE(pf::test::runUntilWoken([&] { return screen_->itemsToUpload()[0]->progress() > 30; }, 60));
    ASSERT_GE(device_.waitStalled(1), 1);
    EXPECT_EQ(sheetTitles(), (std::vector<std::string>{"Cancel", "Cancel All"}));
    // Closes the sheet and leaves the screen with its uploads in place.
    ASSERT_TRUE(answer("Cancel"));
    // Posted while the transfer is still held; after the release it might complete before the
    // cancel reached it.
    pf::NotificationCenter::defaultCenter()->postNotificationName(pf::kExtensionHostWillResignActiveNotification);
    device_.familyControl("uploads", {{"stallAfter", false}});
    device_.releaseStalled();
    waitAllFinished();
    for (long row = 0; row < 2; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(screen_->itemsToUpload()[static_cast<std::size_t>(row)]->uploadState(), VLEUploadStateCancelled);
        const auto cell = cellAt(row);
        ASSERT_NE(cell, nullptr);
        EXPECT_FALSE(cell->retryButton->isHidden());
    }
    // Only the waiting file is looked for, since the device had already begun to take in held.mov.
    EXPECT_FALSE(std::filesystem::exists(library_ + "/Photos/waiting.jpg"));
    EXPECT_FALSE(context_->requestEnd());
    // Nothing is queued any more: the sheet offers the retry and no "Cancel All".
    EXPECT_EQ(sheetTitles(), (std::vector<std::string>{"Cancel", "Retry failed (2)"}));
}

TEST_F(UploadScreenTest, CancelPopsToTheShareScreenAndSaveStartsAFreshSet) {
    device_.familyControl("uploads", {{"stallAfter", static_cast<long long>(1u << 20)}});
    const auto items = std::vector<std::shared_ptr<VLEFileItem>>{shared("first.mov", screenPattern(24u << 20)),
                                                                 shared("second.jpg", "second")};
    push(items);
    ASSERT_TRUE(pf::test::runUntilWoken([&] { return screen_->itemsToUpload()[0]->progress() > 30; }, 60));
    ASSERT_GE(device_.waitStalled(1), 1);
    const auto cancelled = screen_;
    // A copy of the list, because the next push replaces screen_ and these operations are still
    // examined after it.
    const auto firstOperations = cancelled->itemsToUpload();
    cancelled->onCancel();
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(navigation_->viewControllers().back(), shareScreen_);
    device_.familyControl("uploads", {{"stallAfter", false}});
    device_.releaseStalled();
    // Waits on the kept operations, as their screen has already been popped.
    ASSERT_TRUE(pf::test::runUntilWoken(
        [&] { return firstOperations[0]->isFinished() && firstOperations[1]->isFinished(); }, 60));
    EXPECT_EQ(firstOperations[1]->uploadState(), VLEUploadStateCancelled);
    EXPECT_FALSE(std::filesystem::exists(library_ + "/Photos/second.jpg"));

    // Whatever the held transfer left would make the device refuse the name on the second run.
    // Removing a file that is not there is no error.
    std::filesystem::remove(library_ + "/Photos/first.mov");
    // The same file items again: the new screen makes operations of its own for them and takes
    // over nothing of the cancelled state.
    push(items);
    EXPECT_NE(screen_->itemsToUpload()[0], firstOperations[0]);
    ASSERT_TRUE(pf::test::runUntilWoken([&] { return context_->requestEnd().has_value(); }, 60));
    EXPECT_EQ(pftest::readFile(library_ + "/Photos/second.jpg"), "second");
}

TEST_F(UploadScreenTest, NoRoomShowsTheAlertOnceAndTheRowOffersRetry) {
    // Three free bytes against a file of 21. The source applies to every operation, so it is reset
    // before the retry below, which would otherwise run out of room again.
    VLEUploadOperation::setDiskspaceSourceForTesting([] { return std::int64_t{3}; });
    push({shared("roomy.jpg", "more than three bytes")});
    waitAllFinished();
    EXPECT_EQ(screen_->itemsToUpload()[0]->uploadState(), VLEUploadStateNoSpace);
    const auto alert = std::dynamic_pointer_cast<pf::AlertController>(screen_->presentedViewController());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), "Mobile device is full");
    EXPECT_EQ(alert->message(),
              "Please free up some space on your mobile device in order to continue upload for some files.");
    ASSERT_TRUE(answer("Dismiss"));
    // Nothing follows the dismissed alert: it is shown once.
    EXPECT_EQ(screen_->presentedViewController(), nullptr);
    EXPECT_FALSE(cellAt(0)->retryButton->isHidden());
    // Not among "Retry failed": only failed and cancelled uploads are.
    EXPECT_EQ(sheetTitles(), (std::vector<std::string>{"Cancel"}));
    ASSERT_TRUE(answer("Cancel"));
    // Its own button retries it.
    VLEUploadOperation::setDiskspaceSourceForTesting(nullptr);
    const auto full = screen_->itemsToUpload()[0];
    cellAt(0)->retryButton->sendActionsForControlEvents(pf::kControlEventTouchUpInside);
    // The tap has already swapped the operation by the time the event returns; no main loop run is
    // needed in between.
    EXPECT_NE(screen_->itemsToUpload()[0], full);
    ASSERT_TRUE(pf::test::runUntilWoken([&] { return context_->requestEnd().has_value(); }, 60));
    EXPECT_EQ(pftest::readFile(library_ + "/Photos/roomy.jpg"), "more than three bytes");
}

}  // namespace
