// The folder screen over the recording network: the partition root or the
// chooser, sub-folder pushes, the move or copy destination across the stack
// (navigation entry, refusal inside a selected folder, cancel and confirm
// heard from another screen), the upload bar that never goes back, remote
// downloads appended only into the folder they landed in, and bad answers.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/content/VLDataManager.h"
#include "app/content/VLFileOperationProxy.h"
#include "app/content/VLFolderContentHandler.h"
#include "app/content/VLLocalContentHandler.h"
#include "app/content/VLOperationPerformer.h"
#include "app/core/VLFolderItem.h"
#include "app/core/VLLocalContentManager.h"
#include "app/foundation/VLServiceProvider.h"
#include "app/netmanager/VLNetManager.h"
#include "app/tablet/VLFolderCategoryViewController.h"
#include "app/toolkit/VLActivityIOverlayView.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/ProgressView.h"
#include "tests/app/tablet/TabletTestSupport.h"

namespace {

using tablettest::TabletTest;

/// Counts the cancel-all requests of the upload bar.
class FolderCountingUploads : public VLNetManagerNeighbours {
public:
    // Only the count matters: nothing is forwarded, so a test reads from `cancels` how often the
    // request arrived.
    void cancelAllUploads() override { ++cancels; }
    int cancels = 0;
};

// The path goes in twice, once to the factory and once as the url, so that the item carries both
// when a screen or a listing compares folders.
std::shared_ptr<VLFolderItem> folderNamed(const std::string& name, const std::string& path) {
    auto folder = VLFolderItem::folderWithName(name, path);
    folder->setUrl(path);
    return folder;
}

// The data manager and the network manager are shared instances that outlive a test, so both ends
// of the fixture reset them. A partition, a playlist item or an upload flag left behind would
// change which screen the next test sees.
class VLFolderCategoryViewControllerTest : public TabletTest {
protected:
    // The base goes first: the local folder is made under `home_`, which belongs to it.
    void SetUp() override {
        TabletTest::SetUp();
        VLDataManager::sharedInstance()->removeAllPartitions();
        VLDataManager::sharedInstance()->flushPlaylistLocal();
        VLNetManager::sharedInstance()->isUploading = false;
        // A real directory on disk, so that a local screen opened on it has something to list. It
        // starts empty.
        local = std::filesystem::path(home_.path()) / "LocalFolder";
        std::filesystem::create_directories(local);
    }
    // The order counts: animations finish, pending work runs, the shared lists let go of their
    // items, and only then does the base take its store down.
    void TearDown() override {
        pf::test::advance(2);  // animated pushes and pops end before the store goes
        pf::UITestDriver::runUntilIdle();
        // The data manager's lists hold items of the store: emptied before the store goes.
        VLDataManager::sharedInstance()->removeAllPartitions();
        VLDataManager::sharedInstance()->flushPlaylistLocal();
        TabletTest::TearDown();
        // Drops the counter that the upload bar test installs, so that later tests do not reach
        // it.
        VLNetManagerNeighboursProvider::setCurrent(nullptr);
        VLNetManager::sharedInstance()->isUploading = false;
    }
    // Puts partitions into the data manager directly, without a network answer. Numbering starts
    // at 1, so `partitions(2)` gives /static/Data/Part1 and /static/Data/Part2, the same paths
    // that `answerPartitions(2)` sends.
    void partitions(long count) {
        std::vector<VLFolderItemPtr> list;
        for (long i = 1; i <= count; ++i) {
            list.push_back(folderNamed("Part" + std::to_string(i), "/static/Data/Part" + std::to_string(i)));
        }
        VLDataManager::sharedInstance()->addPartitionsFromArray(list);
    }
    /// A folder screen as the first of a container on the window.
    std::shared_ptr<VLFolderCategoryViewController> showFolders(bool localContent,
                                                                std::shared_ptr<VLFolderItem> folder = nullptr) {
        auto screen = VLFolderCategoryViewController::create();
        // The kind of content and the folder are set before the window shows the screen, because
        // the first appearance already decides from them what to list.
        screen->setIsLocalContent(localContent);
        if (folder) screen->fileOperationProxy()->setCurrentFolder(folder);
        auto nav = pf::NavigationController::create(screen);
        // The window is kept in `windows`, so the screen stays up after this helper returns; a
        // test that wants it gone clears that list.
        windows.push_back(pf::UITestDriver::showRoot(nav));
        pf::UITestDriver::runUntilIdle();
        return screen;
    }
    /// Pushes a device folder screen for `folder` from `from` and returns it.
    std::shared_ptr<VLFolderCategoryViewController> open(VLFolderCategoryViewController& from,
                                                         const std::shared_ptr<VLFolderItem>& folder) {
        from.browseRemoteFolder(folder);
        // The clock has to move before the queue is drained, or the push would still be under way
        // when the caller looks at the stack.
        pf::test::advance(1);  // the push animation
        pf::UITestDriver::runUntilIdle();
        // The result is whatever is on top afterwards. It is null if that is no folder screen, and
        // it is `from` itself if nothing was pushed, so callers check for both or check the depth
        // of the stack.
        return std::dynamic_pointer_cast<VLFolderCategoryViewController>(
            from.navigationController()->topViewController());
    }
    /// Answers the last partition listing with `count` partitions, as the device lists them.
    void answerPartitions(long count) {
        const contenttest::ListingCall* asked = nullptr;
        // The loop does not stop at the first match, so a later request replaces an earlier one.
        // Its userInfo goes back with the answer, which ties the answer to that request.
        for (const auto& c : network->calls) {
            if (c.name == "fetchPartitionsForUserInfo") asked = &c;
        }
        ASSERT_TRUE(asked);
        pf::Array paths;
        for (long i = 1; i <= count; ++i) paths.emplace_back("/static/Data/Part" + std::to_string(i));
        contenttest::RecordingNetwork::post(kVLNetManPartitionFetchedNotification, 7, true, pf::Value(paths), count,
                                            asked->userInfo);
        // Waits until the data manager holds exactly `count` partitions, since the answer is not
        // stored by the time the post returns.
        ASSERT_TRUE(
            pump([&] { return static_cast<long>(VLDataManager::sharedInstance()->partitions().size()) == count; }));
        // Storing the partitions sets off more work, such as the screen's own refetch. The queue
        // is run until it is empty so that callers can check the result straight away.
        while (pf::RunLoop::main().runReadyWork()) {
        }
        pf::UITestDriver::runUntilIdle();
    }
    // Counts from the last time `network->calls` was cleared, so a test can ask for an exact
    // number of content listings.
    long folderListings() const {
        long n = 0;
        for (const auto& c : network->calls) n += c.name == "fetchContentsOfFolderItem" ? 1 : 0;
        return n;
    }
    long partitionListings() const {
        long n = 0;
        for (const auto& c : network->calls) n += c.name == "fetchPartitionsForUserInfo" ? 1 : 0;
        return n;
    }
    // With a fraction this is a step of an upload. Without one the info lacks the progress key
    // altogether, which the screens take as the end of the upload.
    static pf::Notification progress(std::optional<double> fraction) {
        pf::Dictionary info;
        if (fraction) info.set(kProgressKey, *fraction);
        return pf::Notification(kVLUploadProgressNotification, nullptr, info);
    }
    std::filesystem::path local;
};

TEST_F(VLFolderCategoryViewControllerTest, OnePartitionGivesItsContentsAtTheRootAndSeveralTheChooser) {
    struct Case {
        long partitions;
        bool chooser;
    };
    // Two and three partitions are both tried, so that the chooser is shown to depend on there
    // being more than one and not on an exact count.
    for (const Case c : {Case{1, false}, Case{2, true}, Case{3, true}}) {
        SCOPED_TRACE(c.partitions);
        // Each round starts from an empty list; otherwise the second would hold the partition of
        // the first as well as its own.
        VLDataManager::sharedInstance()->removeAllPartitions();
        partitions(c.partitions);
        // Cleared after the partitions are in and before the screen exists, so the counts below
        // belong to this screen alone.
        network->calls.clear();
        auto screen = showFolders(false);
        // The chooser reads the partitions again; the one partition's contents need not.
        EXPECT_EQ(partitionListings() > 0, c.chooser);
        // The answer names the partitions that are already stored, so the chooser must end with
        // the same rows and no duplicates.
        if (c.chooser) answerPartitions(c.partitions);
        EXPECT_EQ(screen->displayProxy()->contentType(), 7u);
        EXPECT_TRUE(std::dynamic_pointer_cast<VLFolderContentHandler>(screen->fetchContentHandler()));
        EXPECT_EQ(screen->isInPartitionSelectionScreen(), c.chooser);
        if (c.chooser) {
            EXPECT_FALSE(screen->referenceItem());
        } else {
            EXPECT_EQ(screen->referenceItem(), VLDataManager::sharedInstance()->partitionItem());
        }
        // The listing is of that folder: the partition's, or the root's, which lists the partitions
        // (stored as they arrived, so the chooser reads them from the store).
        EXPECT_EQ(screen->fetchContentHandler()->referenceItem(), screen->referenceItem());
        if (c.chooser) {
            ASSERT_TRUE(pump([&] { return !screen->fetchContentHandler()->fetchingContent(); }));
            std::vector<std::string> shown;
            if (const pf::Array* rows = screen->dataHelper().dataSource().array()) {
                for (const auto& v : *rows) {
                    auto folder = v.objectAs<VLFolderItem>();
                    // A row that is not a folder is kept as "?", so it shows up as a mismatch
                    // instead of vanishing from the list.
                    shown.push_back(folder ? folder->folderAbsUrl().value_or("") : "?");
                }
            }
            std::vector<std::string> expected;
            for (long i = 1; i <= c.partitions; ++i) expected.push_back("/static/Data/Part" + std::to_string(i));
            // Compares order and length too: for two partitions the rows must be Part1 then Part2,
            // with nothing before, between or after them.
            EXPECT_EQ(shown, expected);
            EXPECT_FALSE(screen->activityOverlay()->superview());
        } else {
            EXPECT_EQ(folderListings(), 1);
        }
        // A value handed to the setter is not what the getter reads on the chooser.
        screen->setReferenceItem(folderNamed("Other", "/static/Data/Other"));
        EXPECT_EQ(screen->referenceItem() == nullptr, c.chooser);
        // Takes this round's window down and lets the work that follows finish before the next
        // round empties the partitions.
        windows.clear();
        pf::UITestDriver::runUntilIdle();
    }
}

TEST_F(VLFolderCategoryViewControllerTest, WithoutPartitionsTheScreenAsksForThemAndLeavesNoSpinner) {
    auto screen = showFolders(false);
    // At least one, because the screen may ask again while it waits; the number of requests is not
    // fixed here.
    EXPECT_GE(partitionListings(), 1);
    EXPECT_EQ(folderListings(), 0) << "nothing is listed before the partitions";
    EXPECT_FALSE(screen->activityOverlay()->superview()) << "no spinner left up";
    // The flag stays set because nothing has been fetched yet, so the screen still owes itself a
    // listing.
    EXPECT_TRUE(screen->datasourceShouldRefresh());
    // The partitions arrive and the screen lists the one partition's contents.
    answerPartitions(1);
    EXPECT_EQ(folderListings(), 1);
    EXPECT_EQ(screen->referenceItem(), VLDataManager::sharedInstance()->partitionItem());
}

TEST_F(VLFolderCategoryViewControllerTest, ATappedFolderOpensAsTheNextFolderScreenOfTheSameTree) {
    partitions(1);
    auto screen = showFolders(false);
    auto sub = folderNamed("A", "/static/Data/Part1/A");
    auto next = open(*screen, sub);
    ASSERT_TRUE(next);
    // `open` gives back the starting screen when no push took place, so a non-null result alone
    // would prove nothing.
    ASSERT_NE(next, screen);
    EXPECT_EQ(next->fileOperationProxy()->currentFolder(), sub);
    EXPECT_EQ(next->referenceItem(), sub);
    EXPECT_FALSE(next->isLocalContent());
    EXPECT_FALSE(next->isInPartitionSelectionScreen());
    // The new screen forwards to the one it was opened from, which links the folder screens along
    // the stack.
    EXPECT_EQ(next->forwardingDelegate(), std::dynamic_pointer_cast<VLScreenHandlingForwardingDelegate>(screen));
    EXPECT_FALSE(screen->isVisible());
    // A tapped row takes the same road.
    auto deeper = folderNamed("B", "/static/Data/Part1/A/B");
    // The row is put into the data source by hand, so the selection finds its item without a
    // network listing.
    next->dataHelper().setDataSource(pf::Value(pf::Array{pf::Value(pf::ObjectPtr(deeper))}));
    next->handleItemSelection(deeper, std::nullopt, nullptr);
    pf::UITestDriver::runUntilIdle();
    // Three screens: the partition, A and B.
    EXPECT_EQ(next->navigationController()->viewControllers().size(), 3u);
}

TEST_F(VLFolderCategoryViewControllerTest, TheDestinationIsChosenAcrossTheStackAndNeverInsideASelectedFolder) {
    partitions(1);
    auto first = showFolders(false);
    auto a = folderNamed("A", "/static/Data/Part1/A");
    auto b = folderNamed("B", "/static/Data/Part1/A/B");
    // A and B are selected for a move that starts on the first screen.
    for (const auto& f : {a, b}) {
        // A selection is recorded in two places, the flag on the item and the data manager's list,
        // and both are filled here. TearDown empties the list.
        f->setSelected(true);
        VLDataManager::sharedInstance()->addLocalPlaylistItem(f);
    }
    // The mode and the source are set on the proxy directly, in place of the user's choice of a
    // move.
    first->fileOperationProxy()->setFileOperationType(VLFileOperationProxyMove);
    first->fileOperationProxy()->setSourceFolder(VLDataManager::sharedInstance()->partitionItem());
    auto nav = first->navigationController();
    // Into a selected folder: refused, nothing pushed.
    first->browseRemoteFolder(a);
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    EXPECT_TRUE(first->isVisible());
    // The navigation entry on the first screen opens nothing.
    auto up = VLFolderContentHandler::reusableNavigationFolderItem();
    ASSERT_TRUE(up);
    first->browseRemoteFolder(up);
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    // Into another folder: the mode goes along, only folders are listed, the entry leads.
    auto c = folderNamed("C", "/static/Data/Part1/C");
    auto second = open(*first, c);
    // Stops the test if nothing was pushed, before the second screen is used.
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    auto proxy = second->fileOperationProxy();
    EXPECT_TRUE(proxy->isMoveFileOperation());
    EXPECT_EQ(proxy->destinationFolder(), c);
    // The source stays where the move began, while the destination follows the folder that was
    // opened.
    EXPECT_EQ(proxy->sourceFolder(), VLDataManager::sharedInstance()->partitionItem());
    auto handler = std::dynamic_pointer_cast<VLFolderContentHandler>(second->fetchContentHandler());
    ASSERT_TRUE(handler);
    EXPECT_TRUE(handler->fetchFoldersOnly());
    EXPECT_TRUE(handler->addNavigationFolderToFetchedData());
    // Up again through the entry: the screen below becomes the destination.
    second->browseRemoteFolder(up);
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    // The first screen was given no destination above; going back makes its own folder, the
    // partition, the destination.
    EXPECT_EQ(first->fileOperationProxy()->destinationFolder(), VLDataManager::sharedInstance()->partitionItem());
}

TEST_F(VLFolderCategoryViewControllerTest, CancelAndConfirmHeardFromAnotherScreenLeaveTheModeOnEveryScreen) {
    partitions(1);
    auto first = showFolders(false);
    // Only the first screen is given the mode; the push carries it to the second.
    first->fileOperationProxy()->setFileOperationType(VLFileOperationProxyCopy);
    auto second = open(*first, folderNamed("C", "/static/Data/Part1/C"));
    ASSERT_TRUE(second);
    // Both must be in the mode at this point, or the checks after the cancel would pass without
    // anything having been left.
    ASSERT_TRUE(first->fileOperationProxy()->isCopyFileOperation());
    ASSERT_TRUE(second->fileOperationProxy()->isCopyFileOperation());
    // Cancelled on the top screen: the one below leaves the mode too.
    second->operationPerformer()->handleStateCancelling(nullptr);
    pf::UITestDriver::runUntilIdle();
    EXPECT_FALSE(second->fileOperationProxy()->isMoveOrCopyFileOperation());
    EXPECT_FALSE(first->fileOperationProxy()->isMoveOrCopyFileOperation());
    // Confirmed: every device screen drops the mode and refetches when it next shows.
    first->fileOperationProxy()->setFileOperationType(VLFileOperationProxyMove);
    first->fileOperationProxy()->setDestinationFolder(folderNamed("C", "/static/Data/Part1/C"));
    // Lowered first, so that finding it raised below can only come from the notification.
    first->setDatasourceShouldRefresh(false);
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLFileOperationConfirmedNotification);
    // No waiting is needed: the screen has handled the notification by the time the post returns.
    EXPECT_FALSE(first->fileOperationProxy()->isMoveOrCopyFileOperation());
    EXPECT_FALSE(first->fileOperationProxy()->destinationFolder());
    EXPECT_TRUE(first->datasourceShouldRefresh());
}

TEST_F(VLFolderCategoryViewControllerTest, TheUploadBarNeverGoesBackAndClosesWhenTheUploadEnds) {
    auto screen = showFolders(true, folderNamed("LocalFolder", local.string()));
    auto bar = screen->uploadProgressBar();
    ASSERT_TRUE(bar);
    EXPECT_TRUE(bar->isHidden());
    EXPECT_EQ(bar->frame().size.height, 50);
    // The bar sits on the bottom edge: in a view 1024 high its top would be at 974.
    EXPECT_EQ(bar->frame().origin.y, screen->view()->bounds().size.height - 50);
    auto center = pf::NotificationCenter::defaultCenter();
    // Pairs of what is sent and what the bar must show. After 0.5, the lower 0.3 leaves it at 0.5,
    // and 0.7 moves it on.
    const std::pair<double, double> steps[] = {{0.5, 0.5}, {0.3, 0.5}, {0.7, 0.7}};
    for (const auto& [sent, shown] : steps) {
        center->postNotification(progress(sent));
        EXPECT_FALSE(bar->isHidden());
        EXPECT_NEAR(bar->progressView()->progress(), shown, 1e-6) << "after " << sent;
    }
    // Set by hand, so that finding it false below shows that the end of the upload cleared it.
    VLNetManager::sharedInstance()->isUploading = true;
    center->postNotification(progress(std::nullopt));
    EXPECT_TRUE(bar->isHidden());
    // The end is the one case in which the bar drops, so that a following upload starts from zero
    // and not from 0.7.
    EXPECT_DOUBLE_EQ(bar->progressView()->progress(), 0);
    EXPECT_FALSE(VLNetManager::sharedInstance()->isUploading);
    // The bar's cancel button cancels every upload.
    auto uploads = std::make_shared<FolderCountingUploads>();
    VLNetManagerNeighboursProvider::setCurrent(uploads);
    // Raised again because the end of the upload lowered it; the cancel must lower it by itself.
    VLNetManager::sharedInstance()->isUploading = true;
    screen->didPerformProgressCancel();
    EXPECT_EQ(uploads->cancels, 1);
    EXPECT_FALSE(VLNetManager::sharedInstance()->isUploading);
}

TEST_F(VLFolderCategoryViewControllerTest, CancelAllClosesTheBarOnEveryLocalScreen) {
    auto root = showFolders(true);
    // The root stays in the stack beneath the new screen, so two local screens hear the
    // notifications that follow.
    root->browseLocalFolder(folderNamed("LocalFolder", local.string()));
    pf::UITestDriver::runUntilIdle();
    auto inner =
        std::dynamic_pointer_cast<VLFolderCategoryViewController>(root->navigationController()->topViewController());
    ASSERT_TRUE(inner);
    ASSERT_NE(inner, root);
    EXPECT_TRUE(inner->isLocalContent());
    // Local folder screens report content type 8, where device folder screens report 7.
    EXPECT_EQ(inner->displayProxy()->contentType(), 8u);
    auto center = pf::NotificationCenter::defaultCenter();
    center->postNotification(progress(0.4));
    EXPECT_FALSE(inner->uploadProgressBar()->isHidden());
    // The network manager tells the end of the upload before its cancellation.
    VLPelloranConnectionManager::sharedInstance()->setServiceOK(1);
    // Two notifications arrive for one cancelled upload. The second finds the bar already closed
    // and must leave it hidden and at zero.
    center->postNotification(progress(std::nullopt));
    center->postNotificationName(kVLUploadCanceledNotification);
    // The root is covered by the inner screen, yet its bar must close as well.
    for (const auto& screen : {root, inner}) {
        ASSERT_TRUE(screen->uploadProgressBar());
        EXPECT_TRUE(screen->uploadProgressBar()->isHidden());
        EXPECT_DOUBLE_EQ(screen->uploadProgressBar()->progressView()->progress(), 0);
    }
}

TEST_F(VLFolderCategoryViewControllerTest, ADownloadJoinsOnlyTheFolderItLandedInAndOnlyOnceInNineSeconds) {
    auto folder = folderNamed("LocalFolder", local.string());
    auto screen = showFolders(true, folder);
    // The first fetch has to be over before the rows are counted, or rows arriving late would look
    // like an appended download.
    ASSERT_TRUE(pump([&] { return !screen->fetchContentHandler()->fetchingContent(); }));
    const long before = screen->dataHelper().totalNumberOfDataSourceItems();
    // Saves an item as a finished download would leave it in the store; no file is written. A path
    // ending in LocalFolder/first.mp4 gets the title first.mp4.
    auto stored = [&](const std::string& path) {
        auto item = VLBaseItem::baseItem(main());
        item->setTitle(std::filesystem::path(path).filename().string());
        item->setUrl(path);
        EXPECT_TRUE(main()->save());
        return item;
    };
    // Announces a finished download. The info carries just a url, nested in an item dictionary, so
    // the screen has to find the stored item by that url.
    auto landed = [&](const std::string& url) {
        pf::Dictionary info{{"itemDictionary", pf::Dictionary{{"url", url}}}};
        pf::NotificationCenter::defaultCenter()->postNotificationName(kVLWANDownloadFinishedNotification, nullptr,
                                                                      info);
    };
    auto app = VLAppDelegateProvider::current();
    // `lastDate` is what spaces the appends out. It is emptied before each case that must not be
    // held back by an earlier download.
    app->lastDate.reset();
    // Into another folder, or not stored at all: not appended, refetched later.
    stored((std::filesystem::path(home_.path()) / "Elsewhere" / "x.mp4").string());
    landed((std::filesystem::path(home_.path()) / "Elsewhere" / "x.mp4").string());
    EXPECT_EQ(screen->dataHelper().totalNumberOfDataSourceItems(), before);
    EXPECT_TRUE(screen->datasourceShouldRefresh());
    app->lastDate.reset();
    screen->setDatasourceShouldRefresh(false);
    // The folder is the right one this time, but no item with this url was stored, so there is
    // nothing to append.
    landed((local / "missing.mp4").string());
    EXPECT_EQ(screen->dataHelper().totalNumberOfDataSourceItems(), before);
    EXPECT_TRUE(screen->datasourceShouldRefresh());
    // Into the folder shown: appended at once.
    app->lastDate.reset();
    screen->setDatasourceShouldRefresh(false);
    auto first = stored((local / "first.mp4").string());
    landed(*first->url());
    EXPECT_EQ(screen->dataHelper().totalNumberOfDataSourceItems(), before + 1);
    EXPECT_FALSE(screen->datasourceShouldRefresh());
    // A second 5 s later waits for the next appearance.
    pf::test::advance(5);
    auto second = stored((local / "second.mp4").string());
    landed(*second->url());
    // Still one more than at the start and not two: the second item is stored but waits for the
    // refetch.
    EXPECT_EQ(screen->dataHelper().totalNumberOfDataSourceItems(), before + 1);
    EXPECT_TRUE(screen->datasourceShouldRefresh());
}

TEST_F(VLFolderCategoryViewControllerTest, TheLocalRootIgnoresDownloads) {
    auto screen = showFolders(true);
    ASSERT_TRUE(pump([&] { return !screen->fetchContentHandler()->fetchingContent(); }));
    screen->setDatasourceShouldRefresh(false);
    const long before = screen->dataHelper().totalNumberOfDataSourceItems();
    // Emptied so that the last check can tell that the root did not even record a time.
    VLAppDelegateProvider::current()->lastDate.reset();
    pf::Dictionary info{{"itemDictionary", pf::Dictionary{{"url", (local / "a.mp4").string()}}}};
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLWANDownloadFinishedNotification, nullptr, info);
    EXPECT_EQ(screen->dataHelper().totalNumberOfDataSourceItems(), before);
    // A folder screen would mark itself for a refetch after a download that landed elsewhere; the
    // root does not do even that.
    EXPECT_FALSE(screen->datasourceShouldRefresh());
    EXPECT_FALSE(VLAppDelegateProvider::current()->lastDate);
}

TEST_F(VLFolderCategoryViewControllerTest, AFailedFolderListingAlertsOnceAndLeavesNoSpinner) {
    partitions(1);
    auto screen = showFolders(false);
    // There must be exactly one open listing, so that the failure sent next is the answer to it.
    ASSERT_EQ(folderListings(), 1);
    network->fail(std::make_shared<pf::Error>("NSURLErrorDomain", -1001), 7);
    ASSERT_TRUE(pump([&] { return !screen->fetchContentHandler()->fetchingContent(); }));
    EXPECT_FALSE(screen->activityOverlay()->superview()) << "no spinner left up";
    // The overlay's tag is how the test sees the report, since the overlay itself is no longer in
    // a view.
    EXPECT_EQ(screen->activityOverlay()->tag(), 1) << "the failure was reported";
    EXPECT_EQ(screen->dataHelper().totalNumberOfDataSourceItems(), 0);
    EXPECT_EQ(screen->navigationController()->viewControllers().size(), 1u) << "nothing moved";
}

TEST_F(VLFolderCategoryViewControllerTest, PhotoLibraryAccessGatesTheLibraryFolder) {
    auto screen = showFolders(true);
    auto library = folderNamed("Media Library", "");
    // The flag marks this folder as the photo library, which is what brings the access check into
    // play.
    library->setIsLibraryAsset(true);
    // Set before browsing, because access is looked at when the folder is opened.
    pf::PhotoLibrary::setAuthorizationStatus(pf::PhotoAuthorizationStatus::Denied);
    screen->browseLocalFolder(library);
    pf::UITestDriver::runUntilIdle();
    // The depth is still one, so the refusal came before any push and not as a step back after it.
    EXPECT_EQ(screen->navigationController()->viewControllers().size(), 1u) << "nothing pushed";
    EXPECT_GE(alertCount(), 1u);
}

}  // namespace
