/*
 * These tests drive the collection screen from the store to the view: pins are created or deleted
 * through the shared data manager, the fetched results controller reports the changes, and the
 * screen answers with a batch update or a full reload. Counters on the screen tell which of the
 * two happened. Other tests cover cell sizes, the stored layout choice, and the screens pushed
 * when an item is opened on a tablet or a phone. User defaults, the device idiom and the data
 * manager's playlists are shared state, so tests that change them put them back.
 */
#include "app/tablet/VLCollectionViewController.h"

#include <gtest/gtest.h>

#include "FavoritesTestSupport.h"
#include "app/content/VLDataManager.h"
#include "app/content/VLDisplayProxy.h"
#include "app/core/VLDocumentItem.h"
#include "app/core/VLFolderItem.h"
#include "app/core/VLMediaCategoryItem.h"
#include "app/core/VLMusicArtistItem.h"
#include "app/core/VLMusicPlaylistItem.h"
#include "app/core/VLPhotoItem.h"
#include "app/core/VLVideoItem.h"
#include "app/phone/VLBrowseTableViewControlleriPhone.h"
#include "app/phone/VLItemDocumentsViewControlleriPhone.h"
#include "app/phone/VLItemFolderBrowseViewControlleriPhone.h"
#include "app/phone/VLItemMusicBaseViewControlleriPhone.h"
#include "app/phone/VLItemPhotosViewControlleriPhone.h"
#include "app/phone/VLItemVideosViewControlleriPhone.h"
#include "app/tablet/VLCollectionViewCell.h"
#include "app/tablet/VLFolderCategoryViewController.h"
#include "app/tablet/VLMusicCategoryViewController.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/NavigationItem.h"

namespace {

// Most tests call show() first, and then pin() or unpin(), which wait until the screen's own
// records reach the expected number. A test can therefore look at the view right after these
// calls.
class VLCollectionViewControllerTest : public favtest::FavoritesTest {
protected:
    void SetUp() override {
        FavoritesTest::SetUp();
        // The layout choice is kept in user defaults, which outlive a test. It is cleared before
        // and after, so a list layout stored by one test does not change the sizes or cells
        // another one expects.
        pf::UserDefaults::standardUserDefaults()->removeObjectForKey(listStyleKeyForContentType(9));
    }
    void TearDown() override {
        pf::UserDefaults::standardUserDefaults()->removeObjectForKey(listStyleKeyForContentType(9));
        // The screen and its navigation controller are let go before the base fixture is torn
        // down, since the screen works on that fixture's context.
        screen.reset();
        nav.reset();
        FavoritesTest::TearDown();
    }

    // The base screen over the device's pins, shown in a navigation controller on the window.
    void show() {
        // Calling this again replaces the screen with a new one over the same store, which the
        // relaunch test relies on.
        screen = std::make_shared<VLCollectionViewController>();
        screen->setManagedObjectContext(main());
        screen->setEntityName(std::string(kVLFavoriteItemEntity));
        screen->setFetchPredicate(pf::Key("deviceUID") == pf::Value(std::string("UID-1")));
        // The first sort key is also the section key, so pins of one kind stand together and form
        // one section; the title then orders them inside it.
        screen->setSortDescriptors(std::vector<pf::SortDescriptor>{pf::SortDescriptor("pinItemContentType", true),
                                                                   pf::SortDescriptor("titleForCell", true)});
        screen->setSectionNameKeyPath(std::string("pinItemContentType"));
        nav = pf::NavigationController::create(screen);
        windows.push_back(pf::UITestDriver::showRoot(nav));
        pf::UITestDriver::runUntilIdle();
        // Asking for the controller creates it if all fetch settings are present. The second idle
        // run lets the fetch finish and the view fill before the test goes on.
        ASSERT_TRUE(screen->fetchedResultsController());
        pf::UITestDriver::runUntilIdle();
    }

    std::shared_ptr<VLBaseItem> video(const std::string& title) {
        auto v = VLVideoItem::videoItem(main());
        v->setTitle(title);
        v->setUrl("/Videos/" + title + ".mp4");
        return v;
    }
    std::shared_ptr<VLBaseItem> photo(const std::string& title) {
        auto p = VLPhotoItem::photoItem(main());
        p->setTitle(title);
        p->setUrl("/Photos/" + title + ".jpg");
        return p;
    }

    // Pins through the data manager (the background context), until the screen holds `expected` pins.
    void pin(const std::vector<std::shared_ptr<VLBaseItem>>& items, std::size_t expected) {
        VLDataManager::sharedInstance()->createFavoritesFromItems(items, 0);
        // The expected number is the total on the screen, not the number of items added: pinning
        // one video on top of two needs 3. A failed ASSERT here leaves only this helper, not the
        // calling test.
        ASSERT_TRUE(pump([&] { return screen->fetchedRecords().size() == expected; }));
    }
    void unpin(const std::vector<std::shared_ptr<VLBaseItem>>& items, std::size_t expected) {
        // Deleting takes the original items, not their favorite records. They are copied into a
        // list of general object pointers because that is the type the data manager accepts.
        std::vector<pf::ObjectPtr> objects(items.begin(), items.end());
        VLDataManager::sharedInstance()->deleteFavoriteItems(objects);
        ASSERT_TRUE(pump([&] { return screen->fetchedRecords().size() == expected; }));
    }

    // The collection shows what the controller holds, section by section.
    void expectShowsResults() {
        auto cv = screen->collectionViewOutlet();
        auto frc = screen->fetchedResultsController();
        // The section counts must agree before the loop, which asks the view for its sections by
        // the controller's indexes.
        ASSERT_EQ(cv->numberOfSections(), static_cast<long>(frc->sections().size()));
        for (std::size_t s = 0; s < frc->sections().size(); ++s)
            EXPECT_EQ(cv->numberOfItemsInSection(static_cast<long>(s)),
                      static_cast<long>(frc->sections()[s]->numberOfObjects()));
        // This is the total since the screen was made, so one refused batch makes every later
        // check on the same screen fail as well.
        EXPECT_EQ(screen->refusedBatchCount(), 0);
    }

    std::shared_ptr<VLCollectionViewController> screen;
    std::shared_ptr<pf::NavigationController> nav;
};

TEST_F(VLCollectionViewControllerTest, MissingFetchParametersShowNothing) {
    // The bare screen first has none of its five fetch settings and then all but the section key.
    // Both times there is no controller, and the view reports zero sections.
    auto bare = std::make_shared<VLCollectionViewController>();
    bare->loadViewIfNeeded();
    EXPECT_FALSE(bare->fetchedResultsController());
    EXPECT_EQ(bare->collectionViewOutlet()->numberOfSections(), 0);
    EXPECT_TRUE(bare->activityIndicator()->isAnimating());
    bare->setManagedObjectContext(main());
    bare->setEntityName(std::string(kVLFavoriteItemEntity));
    bare->setFetchPredicate(pf::Key("deviceUID") == pf::Value(std::string("UID-1")));
    bare->setSortDescriptors(std::vector<pf::SortDescriptor>{pf::SortDescriptor("pinItemContentType", true)});
    EXPECT_FALSE(bare->fetchedResultsController());
    bare->setSectionNameKeyPath(std::string("pinItemContentType"));
    // No separate start call is needed: with the last setting in place, asking for the controller
    // creates it. The spinner stops only once the pending work has run.
    EXPECT_TRUE(bare->fetchedResultsController());
    pf::UITestDriver::runUntilIdle();
    EXPECT_FALSE(bare->activityIndicator()->isAnimating());
}

TEST_F(VLCollectionViewControllerTest, StoreChangesApplyAsBatchesOrFullReloadsByTheRule) {
    show();
    pin({video("A"), video("B")}, 2);  // a new section
    expectShowsResults();
    struct Step {
        const char* what;
        std::function<void()> change;
        long reloads, batches;
    };
    auto c = video("C");
    auto p = photo("P");
    // The steps build on each other, with totals going 3, 2, 3, 2. Video C joins and leaves a
    // section that keeps other videos, so a batch is enough. Photo P is the only one of its kind,
    // so adding it creates a section and removing it empties one, and both need a full reload.
    const Step steps[] = {
        {"insert into a shown section", [&] { pin({c}, 3); }, 0, 1},
        {"delete one of three", [&] { unpin({c}, 2); }, 0, 1},
        {"insert making a section", [&] { pin({p}, 3); }, 1, 0},
        {"delete emptying a section", [&] { unpin({p}, 2); }, 1, 0},
    };
    for (const auto& step : steps) {
        // The counters keep growing over the life of the screen, so each step is measured as the
        // difference from the values read here.
        const long reloads = screen->fullReloadCount();
        const long batches = screen->batchUpdateCount();
        step.change();
        EXPECT_EQ(screen->fullReloadCount() - reloads, step.reloads) << step.what;
        EXPECT_EQ(screen->batchUpdateCount() - batches, step.batches) << step.what;
        expectShowsResults();
    }
}

// The changes are handed straight to the screen's change callback, without touching the store, so
// that only the decision between batch and reload is tested.
TEST_F(VLCollectionViewControllerTest, LastChangeDecidesTheReload) {
    show();
    pin({video("A"), video("B"), photo("P")}, 3);  // section 0 shows 2 items, section 1 shows 1
    auto frc = screen->fetchedResultsController();
    using T = pf::FetchedResultsChangeType;
    struct Change {
        T type;
        pf::IndexPath path;
    };
    struct Case {
        std::vector<Change> changes;
        bool reload;
    };
    // With 2 items in section 0 and 1 in section 1, deleting {1, 0} alone asks for a reload, but
    // the same delete followed by an update of {0, 0} does not. In the last row the insert at {2,
    // 0} would need a reload, yet the delete of {0, 1} after it leaves an item in section 0 and
    // decides against one.
    const Case cases[] = {
        {{{T::Insert, {0, 2}}}, false},
        {{{T::Insert, {2, 0}}}, true},  // a section showing no item
        {{{T::Delete, {1, 0}}}, true},  // the last item shown there
        {{{T::Delete, {0, 0}}}, false},
        {{{T::Delete, {1, 0}}, {T::Update, {0, 0}}}, false},  // a final update decides
        {{{T::Delete, {1, 0}}, {T::Move, {0, 0}}}, false},
        {{{T::Update, {0, 0}}, {T::Insert, {2, 0}}}, true},
        {{{T::Insert, {2, 0}}, {T::Delete, {0, 1}}}, false},
    };
    for (const auto& c : cases) {
        for (const auto& change : c.changes) {
            // The callback takes an old and a new path: an insert has only the new one, a delete
            // or update only the old one, and a move both. A move here uses the same path twice,
            // as only its type matters to the case.
            const bool inserts = change.type == T::Insert;
            screen->didChangeObject(
                *frc, nullptr, inserts ? std::nullopt : std::optional<pf::IndexPath>(change.path), change.type,
                inserts || change.type == T::Move ? std::optional<pf::IndexPath>(change.path) : std::nullopt);
        }
        EXPECT_EQ(screen->shouldReloadCollectionViewToPreventKnownIssue(), c.reload);
        // Drop the synthetic changes.
        screen->dropFetchedResultsController();
        // The old controller has been dropped, so the local pointer must be renewed before the
        // next case passes it on. The new one fetches the same three pins, which brings the counts
        // back to 2 and 1.
        frc = screen->fetchedResultsController();
        pf::UITestDriver::runUntilIdle();
    }
}

TEST_F(VLCollectionViewControllerTest, ChangesOffTheWindowReloadOnReturn) {
    show();
    pin({video("A"), video("B")}, 2);
    // From here on the view is outside the window while its screen still follows the store. Adding
    // C to a section already shown would be a batch on the window, but here it has to be one full
    // reload.
    screen->view()->removeFromSuperview();
    const long reloads = screen->fullReloadCount();
    const long batches = screen->batchUpdateCount();
    pin({video("C")}, 3);
    EXPECT_EQ(screen->fullReloadCount() - reloads, 1);
    EXPECT_EQ(screen->batchUpdateCount() - batches, 0);
    expectShowsResults();
}

TEST_F(VLCollectionViewControllerTest, SectionChangeWithObjectChangesReloadsOnce) {
    show();
    pin({video("A")}, 1);
    const long reloads = screen->fullReloadCount();
    const long batches = screen->batchUpdateCount();
    // One call mixes both kinds of change: B joins the section already shown, while P and Q make a
    // new one. The whole set must lead to a single reload, with no batch for B and no second
    // reload for Q.
    pin({video("B"), photo("P"), photo("Q")}, 4);
    EXPECT_EQ(screen->fullReloadCount() - reloads, 1);
    EXPECT_EQ(screen->batchUpdateCount() - batches, 0);
    expectShowsResults();
}

TEST_F(VLCollectionViewControllerTest, SizesByIdiomAndLayout) {
    show();
    pin({video("A")}, 1);
    auto cv = screen->collectionViewOutlet();
    auto layout = cv->collectionViewLayout();
    // The sizes follow idiom and layout together. Thumbnails are 140 by 200 on a tablet and 100 by
    // 144 on a phone. List rows take the view's width less 2 and are 70 or 60 high, with line
    // spacing going from 4 to 1.
    EXPECT_EQ(*screen->sizeForItemAtIndexPath(cv, layout, {0, 0}), (pf::Size{140, 200}));
    EXPECT_DOUBLE_EQ(*screen->minimumLineSpacingForSectionAtIndex(cv, layout, 0), 4);
    screen->displayProxy()->setListStyle(VLListStyleList);
    // Changing the style on the proxy is followed by this call, which makes the screen take it
    // over; the sizes are asked for only afterwards.
    screen->updateLayoutSpecificLook();
    ASSERT_TRUE(screen->listLayout());
    EXPECT_EQ(*screen->sizeForItemAtIndexPath(cv, layout, {0, 0}), (pf::Size{cv->bounds().size.width - 2, 70}));
    EXPECT_DOUBLE_EQ(*screen->minimumLineSpacingForSectionAtIndex(cv, layout, 0), 1);
    // The idiom is changed under a live screen, and the row height follows without another layout
    // update, so it is read each time a size is asked for.
    pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Phone);
    EXPECT_EQ(*screen->sizeForItemAtIndexPath(cv, layout, {0, 0}), (pf::Size{cv->bounds().size.width - 2, 60}));
    screen->displayProxy()->setListStyle(VLListStyleThumbnails);
    screen->updateLayoutSpecificLook();
    EXPECT_EQ(*screen->sizeForItemAtIndexPath(cv, layout, {0, 0}), (pf::Size{100, 144}));
    // The idiom belongs to the one shared device object, so it is set back for the tests that
    // follow.
    pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Pad);
}

TEST_F(VLCollectionViewControllerTest, LayoutSurvivesARelaunchInOneEncoding) {
    int launch = 0;
    // The order list, thumbnails, list tests a switch in both directions, so a screen that ignored
    // the stored value and always took one layout would fail.
    for (long style : {VLListStyleList, VLListStyleThumbnails, VLListStyleList}) {
        ++launch;
        show();
        screen->displayProxy()->setListStyle(style);
        screen->updateLayoutSpecificLook();
        // What the display proxy reads back is what the screen stored.
        EXPECT_EQ(currentListStyleFOrContentType(9), style);
        // A new screen, as after a relaunch, takes the stored layout.
        show();
        EXPECT_EQ(screen->listLayout(), style == VLListStyleList) << style;
        // Pins from earlier rounds stay in the store, so the expected total is one more than what
        // the new screen already holds: 1, 2 and then 3. The round number in the title keeps the
        // videos distinct.
        pin({video("Z" + std::to_string(launch))}, screen->fetchedRecords().size() + 1);
        auto cell = std::dynamic_pointer_cast<VLCollectionViewCell>(
            screen->collectionViewOutlet()->cellForItemAtIndexPath({0, 0}));
        ASSERT_TRUE(cell);
        // The stored choice has to reach the cells as well as the screen's own flag.
        EXPECT_EQ(cell->isListCell(), style == VLListStyleList);
    }
}

TEST_F(VLCollectionViewControllerTest, OpeningByKindPushesTheDetailScreenOrReplacesTheSelection) {
    show();
    auto folder = VLFolderItem::folderItem(main());
    folder->setTitle("F");
    folder->setUrl("/F");
    screen->playItemDeleteAfter(folder, false);
    pf::UITestDriver::runUntilIdle();
    auto pushed = std::dynamic_pointer_cast<VLFolderCategoryViewController>(nav->topViewController());
    ASSERT_TRUE(pushed);
    // The pushed screen must work on the very folder object that was opened, not on another one
    // with the same path.
    EXPECT_EQ(pushed->fileOperationProxy()->currentFolder(), folder);
    // Each pushed screen is popped again, so the next look at the top controller cannot find the
    // previous one.
    nav->popViewControllerAnimated(false);
    pf::UITestDriver::runUntilIdle();

    auto playlist = VLMusicPlaylistItem::itemWithDictionary(pf::Dictionary{}, main());
    playlist->setTitle("List");
    // Passing true makes the screen remember the playlist as an item to remove later; the folder
    // above was opened with false.
    screen->playItemDeleteAfter(playlist, true);
    pf::UITestDriver::runUntilIdle();
    auto music = std::dynamic_pointer_cast<VLMusicCategoryViewController>(nav->topViewController());
    ASSERT_TRUE(music);
    EXPECT_EQ(music->displayProxy()->contentType(), 15u);
    EXPECT_EQ(screen->itemToDelete(), playlist);
    nav->popViewControllerAnimated(false);
    pf::UITestDriver::runUntilIdle();

    // A kind outside the table only replaces the selection list.
    auto odd = VLBaseItem::baseItem(main());
    odd->setItemContentType(24);
    screen->playItemDeleteAfter(odd, false);
    // Nothing may be pushed for this kind, so the screen itself is still on top.
    EXPECT_EQ(nav->topViewController(), screen);
    // The count is asserted first because reading the front of an empty list is undefined.
    ASSERT_EQ(VLDataManager::sharedInstance()->localPlaylistsCount(), 1u);
    EXPECT_EQ(VLDataManager::sharedInstance()->localPlaylists().front(), odd);
    // The temporary item goes when asked.
    screen->removePlayedItemFormDatabase();
    // The playlist is still the item to remove, although another item has been opened since with
    // false. Removing it also clears the screen's reference to it.
    EXPECT_FALSE(screen->itemToDelete());
    // Both outcomes count as removed: the object may still be marked as deleted in its context, or
    // may already have left it.
    EXPECT_TRUE(playlist->isDeleted() || !playlist->managedObjectContext());
    // The data manager is shared between tests, so the selection list is emptied here.
    VLDataManager::sharedInstance()->removeAllLocalPlaylists();
}

TEST_F(VLCollectionViewControllerTest, OnAPhoneGroupsOpenThePhonesOwnScreens) {
    pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Phone);
    // The browse screen must exist and be the current one before show(), because the collection
    // screen takes its action bar and display window from it.
    auto browse = VLBrowseTableViewControlleriPhone::create();
    windows.push_back(pf::UITestDriver::showRoot(browse));
    pf::UITestDriver::runUntilIdle();
    ASSERT_EQ(VLBrowseTableViewControlleriPhone::current(), browse);
    show();
    // The browse screen's action bar is the screen's, small, and favourites are its active kind.
    EXPECT_EQ(screen->sharedActionBarProxy(), browse->browseActionBarProxy());
    EXPECT_TRUE(browse->browseActionBarProxy()->smallDisplay());
    EXPECT_EQ(browse->activeControllerType(), VLBrowseTableViewControlleriPhone::kActiveFavorites);
    EXPECT_EQ(screen->displayWindow(), browse->view());
    // A recognisable button is put on this screen so that the pushed screens can be checked for
    // carrying over the same object.
    auto closeButton = pf::BarButtonItem::withTitle("Close", pf::BarButtonItemStyle::Plain, {});
    screen->navigationItem()->setRightBarButtonItem(closeButton);

    // An artist, type 16, gets its content type from its own class, while the other groups are
    // media category items whose type is set by hand. The loop asserts the resulting type before
    // it opens the item.
    auto group = [&](unsigned long type) -> std::shared_ptr<VLBaseItem> {
        std::shared_ptr<VLBaseItem> item;
        if (type == 16) {
            item = VLMusicArtistItem::itemWithDictionary(pf::Dictionary{}, main());
        } else {
            item = VLMediaCategoryItem::mediaCategoryItem(main());
            item->setItemContentType(static_cast<long long>(type));
        }
        item->setTitle("Group " + std::to_string(type));
        item->setUrl("/groups/" + std::to_string(type));
        return item;
    };
    struct Case {
        unsigned long type;
        unsigned long detail;
        std::function<bool(const std::shared_ptr<pf::ViewController>&)> isScreen;
        bool tellsThisScreenOfPlaylists;
    };
    // The argument only carries a type: a null pointer of the wanted class goes in, is never
    // followed, and a predicate comes out that tests a controller for that class with a dynamic
    // cast.
    auto is = [](auto* typed) {
        using T = std::remove_pointer_t<decltype(typed)>;
        return [](const std::shared_ptr<pf::ViewController>& c) {
            return static_cast<bool>(std::dynamic_pointer_cast<T>(c));
        };
    };
    // A group kind leads to a screen with a different content type: opening type 31 must push a
    // photo screen showing type 43. The last column tells whether that screen reports playlist
    // operations back to this one, which the video and document screens do not.
    const Case cases[] = {
        {31, 43, is(static_cast<VLItemPhotosViewControlleriPhone*>(nullptr)), true},
        {30, 42, is(static_cast<VLItemPhotosViewControlleriPhone*>(nullptr)), true},
        {35, 41, is(static_cast<VLItemVideosViewControlleriPhone*>(nullptr)), false},
        {16, 17, is(static_cast<VLItemMusicBaseViewControlleriPhone*>(nullptr)), true},
        {37, 38, is(static_cast<VLItemDocumentsViewControlleriPhone*>(nullptr)), false},
    };
    for (const auto& c : cases) {
        // The type is added to any failure message inside this pass, since the expectations are
        // the same for all rows.
        SCOPED_TRACE(c.type);
        auto item = group(c.type);
        ASSERT_EQ(item->contentType(), c.type);
        screen->playItemDeleteAfter(item, false);
        pf::UITestDriver::runUntilIdle();
        auto pushed = std::dynamic_pointer_cast<VLItemBaseViewControlleriPhone>(nav->topViewController());
        ASSERT_TRUE(pushed);
        EXPECT_TRUE(c.isScreen(pushed));
        EXPECT_EQ(pushed->referenceItem(), item);
        EXPECT_EQ(pushed->displayProxy()->contentType(), c.detail);
        EXPECT_EQ(pushed->navigationItem()->rightBarButtonItem(), closeButton);
        // The delegate is a weak reference, so it is locked before comparing. The cast turns the
        // screen into the delegate's interface type, so that two pointers of the same type are
        // compared.
        const bool tells = pushed->playlistHandlerDelegate.lock() ==
                           std::static_pointer_cast<VLPlaylistOperationHandlerDelegate>(screen);
        EXPECT_EQ(tells, c.tellsThisScreenOfPlaylists);
        nav->popViewControllerAnimated(false);
        pf::UITestDriver::runUntilIdle();
    }

    // A folder opens the device's folder browser at it.
    auto folder = VLFolderItem::folderItem(main());
    folder->setTitle("F");
    folder->setUrl("/static/Data/F");
    screen->playItemDeleteAfter(folder, false);
    pf::UITestDriver::runUntilIdle();
    auto folders = std::dynamic_pointer_cast<VLItemFolderBrowseViewControlleriPhone>(nav->topViewController());
    ASSERT_TRUE(folders);
    EXPECT_EQ(folders->contentLocation(), 0);
    EXPECT_FALSE(folders->isLocalContent());
    // The current, destination and source folders all start at the folder that was opened.
    EXPECT_EQ(folders->fileOperationProxy()->currentFolder(), folder);
    EXPECT_EQ(folders->fileOperationProxy()->destinationFolder(), folder);
    EXPECT_EQ(folders->fileOperationProxy()->sourceFolder(), folder);
    EXPECT_EQ(folders->navigationItem()->rightBarButtonItem(), closeButton);
    nav->popViewControllerAnimated(false);
    pf::UITestDriver::runUntilIdle();
    // The shared selection list and the device idiom are put back for the tests that follow.
    VLDataManager::sharedInstance()->removeAllLocalPlaylists();
    pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Pad);
}

}  // namespace
