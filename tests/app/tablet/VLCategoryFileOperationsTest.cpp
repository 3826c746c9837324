// The tablet category screen following batch file operations and app
// events: summed counts in the hint bar, busy marks, the close with its 5-s
// spacing and the deferred close at the window's end, moves closed by the
// finishing screen when no folder screen is open, the refresh of affected
// lists, another device, and a language change with a filter applied.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/actionbar/VLActionBarController.h"
#include "app/actionbar/VLHintBarView.h"
#include "app/content/VLDataManager.h"
#include "app/content/VLFileOperationProxy.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLBatchOperation.h"
#include "app/core/VLFolderItem.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/tablet/VLFolderCategoryViewController.h"
#include "app/toolkit/VLAttributedLabel.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/app/tablet/TabletTestSupport.h"

namespace {

using tablettest::TabletTest;

// Joins the texts of the label's elements in order, since the bar may split one sentence into
// several. A missing writer, view or label gives "", so a comparison with an expected text fails
// instead of crashing.
std::string fileOpsHintText(VLCategoryViewController& screen) {
    auto writer = screen.sharedActionBarProxy()->hintBarWriter();
    if (!writer || !writer->hintBarView() || !writer->hintBarView()->hintBarlabel()) return "";
    std::string text;
    for (const auto& element : writer->hintBarView()->hintBarlabel()->elements()) text += element->text();
    return text;
}

// Counts the refreshes and stops there: the base refresh is not called, so the items a test
// delivered stay in the list.
class FileOpsScreen : public VLCategoryViewController {
public:
    int refreshes = 0;
    void refreshView() override { ++refreshes; }
};

// The registered batches and the app delegate's lastDate outlive a single screen, so both are
// cleared before and after each test. A lastDate left behind could put the first finish of the
// next test inside the 5-s spacing, and its close would then be put off.
class VLCategoryFileOperationsTest : public TabletTest {
protected:
    void SetUp() override {
        TabletTest::SetUp();
        VLDataManager::sharedInstance()->batchOperations().clear();
        if (auto app = VLAppDelegateProvider::current()) app->lastDate.reset();
    }
    void TearDown() override {
        VLDataManager::sharedInstance()->batchOperations().clear();
        if (auto app = VLAppDelegateProvider::current()) app->lastDate.reset();
        TabletTest::TearDown();
    }
    // Builds a batch whose counts are simply set; no file operation runs. The total is independent
    // of the items: a batch may hold one item and claim 3 operations with 1 done and 1 failed,
    // which leaves 1 to do.
    static std::shared_ptr<VLBatchOperation> batch(long type, const pf::Array& items, long total, long done,
                                                   long failed) {
        auto b = VLBatchOperation::create();
        b->setOperationType(type);
        b->setItems(items);
        b->setTotalOperations(total);
        b->setCompletedOperations(done);
        b->setFailedOperations(failed);
        return b;
    }
    // The batch travels in the user info under the key and the sender is null, so an observer can
    // learn which batch is meant only from the dictionary.
    static void post(const char* name, const std::shared_ptr<VLBatchOperation>& b) {
        pf::NotificationCenter::defaultCenter()->postNotificationName(
            name, nullptr, pf::Dictionary{{kVLFileOperationBatchOperationKey, pf::Value(pf::ObjectPtr(b))}});
    }
    // Looks for the same object, not for equal counts, so two batches with identical numbers are
    // told apart.
    static bool listed(const std::shared_ptr<VLBatchOperation>& b) {
        const auto& all = VLDataManager::sharedInstance()->batchOperations();
        return std::find(all.begin(), all.end(), b) != all.end();
    }
};

TEST_F(VLCategoryFileOperationsTest, TwoBatchesOfOneTypeSumTheirCountsAndMarkTheirItems) {
    auto screen = showCategory<FileOpsScreen>(1);
    auto items = tablettest::tabletNumberedItems(4, "Clip");
    deliver(*screen, items, 4);
    auto first = batch(3, pf::Array{items[0], items[1]}, 2, 1, 0);
    auto second = batch(3, pf::Array{items[2]}, 3, 1, 1);
    // Both batches are registered before the first notice, because the hint sums what the data
    // manager lists and not just the batch that was posted.
    VLDataManager::sharedInstance()->batchOperations() = {first, second};
    post(kVLFileOperationStartedNotification, first);
    EXPECT_EQ(screen->fileOperationProxy()->fileOperationState(), 2);
    EXPECT_EQ(items[0].objectAs<VLBaseItem>()->currentExecutingFileOperation(), 3);
    EXPECT_EQ(items[1].objectAs<VLBaseItem>()->currentExecutingFileOperation(), 3);
    // The fourth item belongs to neither batch and has to stay unmarked; the marked ones carry the
    // batch's operation type, 3.
    EXPECT_EQ(items[3].objectAs<VLBaseItem>()->currentExecutingFileOperation(), 0);
    post(kVLFileOperationGetProgressNotification, second);
    const std::string text = fileOpsHintText(*screen);
    // 2 + 3 to do, 1 + 1 done and 1 failed: 2 remain.
    EXPECT_EQ(text, "Remaining to delete 2 item(s). failed to delete 1.");
    // With the first batch gone from the data manager the same notice gives 3 - 1 - 1 = 1
    // remaining, which also brings the singular "item".
    VLDataManager::sharedInstance()->batchOperations() = {second};
    post(kVLFileOperationGetProgressNotification, second);
    EXPECT_EQ(fileOpsHintText(*screen), "Remaining to delete 1 item. failed to delete 1.");
}

TEST_F(VLCategoryFileOperationsTest, ABatchEndingInsideTheSpacingWindowIsClosedWhenTheWindowEnds) {
    auto screen = showCategory<FileOpsScreen>(1);
    auto items = tablettest::tabletNumberedItems(2, "Clip");
    deliver(*screen, items, 2);
    auto first = batch(3, pf::Array{items[0]}, 1, 1, 0);
    auto second = batch(3, pf::Array{items[1]}, 1, 1, 0);
    VLDataManager::sharedInstance()->batchOperations() = {first, second};
    // Nothing was closed before this finish, so it is closed at once: the batch leaves the list,
    // the state returns to 0 and the item loses its mark.
    post(kVLFileOperationsFinishedNotification, first);
    EXPECT_FALSE(listed(first));
    EXPECT_EQ(screen->fileOperationProxy()->fileOperationState(), 0);
    EXPECT_EQ(items[0].objectAs<VLBaseItem>()->currentExecutingFileOperation(), 0);
    // The window is measured from the first close, not from the second notice. The second finish
    // comes at 2 s, the check at 4.9 s still finds the batch, and the one at 5.1 s does not;
    // counted from its own notice, the close would come only at 7 s.
    pf::UITestDriver::advance(2);
    post(kVLFileOperationsFinishedNotification, second);
    EXPECT_TRUE(listed(second)) << "inside the 5-s window it stays for now";
    pf::UITestDriver::advance(2.9);
    EXPECT_TRUE(listed(second));
    pf::UITestDriver::advance(0.2);
    EXPECT_FALSE(listed(second)) << "closed when the window ended, with no later notice";
}

TEST_F(VLCategoryFileOperationsTest, MovesAreClosedByTheFinishingScreenOnlyWhenNoFolderScreenIsOpen) {
    auto screen = showCategory<FileOpsScreen>(2);
    auto move = batch(1, tablettest::tabletNumberedItems(12, "Moved"), 12, 12, 0);
    VLDataManager::sharedInstance()->batchOperations() = {move};
    {
        // The folder screen lives only in this block, so that the same finish can be posted once
        // with it and once without it.
        auto folders = VLFolderCategoryViewController::create();
        folders->view();
        folders->viewDidLoad();
        post(kVLFileOperationsFinishedNotification, move);
        // Both heard it; the folder screen closed it.
        EXPECT_FALSE(listed(move));
        // The move is registered again and lastDate cleared for the second finish. Without the
        // reset that finish would fall inside the spacing window, its close would be deferred, and
        // the check right after the post would fail.
        VLDataManager::sharedInstance()->batchOperations() = {move};
        if (auto app = VLAppDelegateProvider::current()) app->lastDate.reset();
        folders->didReceiveMemoryWarning();
        folders->viewDidUnload();
    }
    // Lets work left over from the folder screen run out before the finish is posted again.
    pf::UITestDriver::runUntilIdle();
    post(kVLFileOperationsFinishedNotification, move);
    EXPECT_FALSE(listed(move)) << "no folder screen: the music screen closes the move";
}

TEST_F(VLCategoryFileOperationsTest, ARenameFinishRefreshesANonEmptyListAndAnUnrelatedBatchDoesNot) {
    auto screen = showCategory<FileOpsScreen>(1);
    auto items = tablettest::tabletNumberedItems(2, "Clip");
    deliver(*screen, items, 2);
    // These items are not in the delivered list, so a batch holding them does not touch what is on
    // screen.
    auto other = tablettest::tabletNumberedItems(1, "Elsewhere");
    auto unrelated = batch(3, other, 1, 1, 0);
    VLDataManager::sharedInstance()->batchOperations() = {unrelated};
    const int before = screen->refreshes;
    post(kVLFileOperationsFinishedNotification, unrelated);
    // A refresh comes 3 s after a finish, so 4 s is long enough to show that none was planned.
    pf::UITestDriver::advance(4);
    EXPECT_EQ(screen->refreshes, before);

    // Only 4 s have passed since the previous close. The reset keeps the rename out of the 5-s
    // spacing, so its own 3 s count from the notice.
    if (auto app = VLAppDelegateProvider::current()) app->lastDate.reset();
    // The rename also holds an item that is not listed, yet it does refresh: for this type a
    // non-empty list is enough.
    auto rename = batch(11, other, 1, 1, 0);
    rename->setFileOrFolderToBeRenamed("/Data/Old.mp4");
    // The new name is given without an extension; the hint takes ".mp4" from the old path and
    // shows "New.mp4".
    rename->setFinalNameOfFileOrFolder("New");
    VLDataManager::sharedInstance()->batchOperations() = {rename};
    post(kVLFileOperationsFinishedNotification, rename);
    EXPECT_EQ(fileOpsHintText(*screen), "Renamed Old.mp4 to New.mp4.");
    pf::UITestDriver::advance(2.9);
    EXPECT_EQ(screen->refreshes, before);
    pf::UITestDriver::advance(0.2);
    EXPECT_EQ(screen->refreshes, before + 1);
}

TEST_F(VLCategoryFileOperationsTest, AMoveOrCopyIntoTheEmptyFolderOnScreenRefreshesItAndOneElsewhereDoesNot) {
    auto screen = showCategory<FileOpsScreen>(7);
    auto folder = VLFolderItem::folderItem();
    // The current folder's path is kept with a plain space, while the destinations below come
    // encoded or with a trailing slash. Both forms have to match it.
    folder->setFolderAbsUrl("/static/Data/Share/New Folder");
    screen->fileOperationProxy()->setCurrentFolder(folder);
    // The list is empty, so no item of a batch can be found in it; the destination alone decides
    // on the refresh.
    deliver(*screen, pf::Array{}, 0);
    const struct {
        long type;
        const char* destination;
        bool refreshes;
    } cases[] = {
        {1, "/static/Data/Share/New%20Folder", true},  // as the batch keeps it, encoded
        {2, "/static/Data/Share/New Folder/", true},
        {1, "/static/Data/Share/Other", false},
        {3, "/static/Data/Share/New%20Folder", false},  // a delete moves nothing in
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.destination);
        // Each round moves the clock by just 3.1 s, less than the 5-s spacing. Without this reset
        // the second round's batch would still be listed when it is checked.
        if (auto app = VLAppDelegateProvider::current()) app->lastDate.reset();
        auto b = batch(c.type, tablettest::tabletNumberedItems(2, "Moved"), 2, 2, 0);
        b->setDestinationFolderURL(std::string(c.destination));
        VLDataManager::sharedInstance()->batchOperations() = {b};
        const int before = screen->refreshes;
        post(kVLFileOperationsFinishedNotification, b);
        EXPECT_FALSE(listed(b));
        pf::UITestDriver::advance(3.1);
        EXPECT_EQ(screen->refreshes, before + (c.refreshes ? 1 : 0));
    }
}

TEST_F(VLCategoryFileOperationsTest, ADifferentDevicePopsPushedScreensWithoutAnimation) {
    auto root = showCategory(1);
    auto nav = root->navigationController();
    auto pushed = VLCategoryViewController::create();
    pushed->displayProxy()->setContentType(1);
    nav->pushViewController(pushed, false);
    pf::UITestDriver::runUntilIdle();
    // Makes sure the push took effect; otherwise the count of 1 below would hold even if nothing
    // was popped.
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    pf::NotificationCenter::defaultCenter()->postNotificationName(kConnectedToADifferentPelloranNotification);
    // Read with no loop run after the post, so the pop has to be done by the time the post
    // returns.
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_EQ(nav->topViewController(), root);
}

TEST_F(VLCategoryFileOperationsTest, ALanguageChangeWithAFilterAppliedClearsIt) {
    // Stored before the screen is made, so that the screen starts with the filter applied.
    tablettest::storeFilterSelection(1, "genre", {"Drama", "Comedy"}, 0);
    auto screen = showCategory(1);
    ASSERT_TRUE(screen->shouldAddFiltersHeader());
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLLanguageChangedNotification);
    EXPECT_FALSE(screen->shouldAddFiltersHeader());
    // A new proxy reads the selection afresh, which shows that the store itself was emptied and
    // not just this screen's header.
    EXPECT_FALSE(VLFiltersProxy::create(1)->formatedArgumentForSelectedFiltersExcludingCategory(nullptr))
        << "the stored selection was cleared";
}

}  // namespace
