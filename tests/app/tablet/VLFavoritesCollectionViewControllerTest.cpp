/*
 * Drives the tablet's favourites screen and its "Add View" chooser through their public methods,
 * with fake connection services, a clock the test moves by hand and, where a pin's target is asked
 * for, a simulated device. A screen test stores its pins, sets the address if it needs one and
 * then calls show(), which lists the pins of the connected uid. Taps go straight to the selection
 * method, and the outcome is read from the navigation stack, the alert queue, the device's request
 * log or the shared data manager's local playlists.
 */
#include "app/tablet/VLFavoritesCollectionViewController.h"

#include <gtest/gtest.h>

#include "FavoritesTestSupport.h"
#include "app/content/VLDataManager.h"
#include "app/content/VLDisplayProxy.h"
#include "app/content/VLFileOperationProxy.h"
#include "app/content/VLOperationPerformer.h"
#include "app/core/VLDocumentItem.h"
#include "app/core/VLFolderItem.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/VLConstants.h"
#include "app/tablet/VLCollectionViewCell.h"
#include "app/tablet/VLFolderCategoryViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PathUtilities.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Label.h"
#include "support/SimDevice.h"

namespace {

constexpr char kFavNotes[] = "/static/Data/Documents/Notes.txt";
constexpr char kFavGone[] = "/static/Data/Documents/Gone.txt";

// The content fakes' connection, with the simulated device's address.
class FavoritesDeviceConnection : public contenttest::FakeConnectionServices {
public:
    // Starts as an empty string, so a test that opens a pin with a link sets it from
    // device.address() before show().
    std::string address;
    std::optional<std::string> pelloranIPAddress() const override { return address; }
};

// Holds one favourites screen inside its navigation controller and the connection whose uid
// decides what it lists. The helpers find pins again by title, so titles within a test must
// differ.
class VLFavoritesCollectionViewControllerTest : public favtest::FavoritesTest {
protected:
    void SetUp() override {
        FavoritesTest::SetUp();
        deviceConnection = std::make_shared<FavoritesDeviceConnection>();
        VLConnectionServicesProvider::setCurrent(deviceConnection);
    }
    void TearDown() override {
        screen.reset();
        nav.reset();
        // The playlists sit in a shared instance and several tests assert a count of 0 or 1, so a
        // leftover entry would fail a later test.
        VLDataManager::sharedInstance()->removeAllLocalPlaylists();
        FavoritesTest::TearDown();
    }

    void show() {
        screen = VLFavoritesCollectionViewController::create();
        nav = pf::NavigationController::create(screen);
        windows.push_back(pf::UITestDriver::showRoot(nav));
        pf::UITestDriver::runUntilIdle();
    }
    std::shared_ptr<VLBaseItem> document(const std::string& url) {
        auto d = VLDocumentItem::documentItem(main());
        d->setTitle(pf::lastPathComponent(url));
        d->setUrl(url);
        return d;
    }
    // A pin of the item stored for the device.
    void store(const std::shared_ptr<VLBaseItem>& item, const std::string& uid,
               const std::function<void(VLFavoriteItem&)>& adjust = {}) {
        auto pin = favtest::pinItem(item, main(), uid);
        if (adjust) adjust(*pin);
        // The source item goes in the same save, after any adjustment to the pin, which leaves the
        // pin to work from its own copy. A failed assertion below ends this helper but not the
        // test that called it.
        main()->deleteObject(item);
        ASSERT_TRUE(main()->save());
        pf::UITestDriver::runUntilIdle();
    }
    std::vector<std::string> listedTitles() {
        std::vector<std::string> out;
        // Keeps the screen's own record order, so comparisons check sorting as well as membership.
        // A pin without a title still counts, as an empty string.
        for (const auto& record : screen->fetchedRecords()) {
            if (auto pin = std::dynamic_pointer_cast<VLFavoriteItem>(record))
                out.push_back(pin->titleForCell().value_or(""));
        }
        return out;
    }
    // The first match wins. A title that is not listed records a failure and yields a default
    // index path, so the test carries on to its next line.
    pf::IndexPath pathOf(const std::string& title) {
        auto frc = screen->fetchedResultsController();
        for (const auto& record : screen->fetchedRecords()) {
            auto pin = std::dynamic_pointer_cast<VLFavoriteItem>(record);
            if (pin && pin->titleForCell() == std::optional<std::string>(title))
                return *frc->indexPathForObject(record);
        }
        ADD_FAILURE() << "no pin " << title;
        return {};
    }
    void tap(const std::string& title) {
        // Calls the selection method without a touch and does not run the main loop, so a test can
        // look at the state right after the tap, before an answer is processed.
        screen->didSelectItemAtIndexPath(screen->collectionViewOutlet(), pathOf(title));
    }
    static std::shared_ptr<pf::AlertView> frontAlert() {
        auto queue = VLAlertManager::sharedManager()->alertQueue();
        return queue.empty() ? nullptr : std::dynamic_pointer_cast<pf::AlertView>(queue.front());
    }

    std::shared_ptr<FavoritesDeviceConnection> deviceConnection;
    std::shared_ptr<VLFavoritesCollectionViewController> screen;
    std::shared_ptr<pf::NavigationController> nav;
};

// Covers two ways of following a change of device: the posted notification, then a plain
// reappearance. No uid is set before show(), so the first listing relies on the fake connection
// starting out as UID-1.
TEST_F(VLFavoritesCollectionViewControllerTest, OnlyTheConnectedDevicesPinsAlsoAfterASwitch) {
    store(document("/a/One.pdf"), "UID-1");
    store(document("/a/Two.pdf"), "UID-2");
    store(document("/a/Three.pdf"), "UID-2");
    show();
    EXPECT_EQ(listedTitles(), (std::vector<std::string>{"One.pdf"}));
    deviceConnection->uid = "UID-2";
    pf::NotificationCenter::defaultCenter()->postNotificationName(kConnectedToADifferentPelloranNotification);
    pf::UITestDriver::runUntilIdle();
    // Two.pdf was stored before Three.pdf yet is listed after it, so the screen does not list in
    // storing order.
    EXPECT_EQ(listedTitles(), (std::vector<std::string>{"Three.pdf", "Two.pdf"}));
    EXPECT_EQ(screen->collectionViewOutlet()->numberOfItemsInSection(0), 2);
    // A pin made now for the old device stays out; one for the new device comes in.
    store(document("/a/Four.pdf"), "UID-1");
    store(document("/a/Five.pdf"), "UID-2");
    EXPECT_EQ(listedTitles(), (std::vector<std::string>{"Five.pdf", "Three.pdf", "Two.pdf"}));
    // Appearing again on the first device lists its pins.
    deviceConnection->uid = "UID-1";
    // Nothing is posted this time, so the listing can follow the changed uid only through this
    // call.
    screen->viewDidAppear(false);
    EXPECT_EQ(listedTitles(), (std::vector<std::string>{"Four.pdf", "One.pdf"}));
    EXPECT_EQ(screen->collectionViewOutlet()->numberOfItemsInSection(0), 2);
}

// The pins are stored folder, document, video. Storing order would give Box, Doc.pdf, Clip and
// order by title Box, Clip, Doc.pdf; the expected list matches neither, so it shows the order of
// the kinds.
TEST_F(VLFavoritesCollectionViewControllerTest, SectionsFollowThePriorityOrder) {
    auto video = VLVideoItem::videoItem(main());
    video->setTitle("Clip");
    video->setUrl("/v/clip.mp4");
    auto folder = VLFolderItem::folderItem(main());
    folder->setTitle("Box");
    folder->setUrl("/f/Box");
    store(folder, "UID-1");
    store(document("/a/Doc.pdf"), "UID-1");
    store(video, "UID-1");
    show();
    EXPECT_EQ(listedTitles(), (std::vector<std::string>{"Clip", "Doc.pdf", "Box"}));
    auto cv = screen->collectionViewOutlet();
    ASSERT_EQ(cv->numberOfSections(), 3);
    auto header = cv->supplementaryViewForElementKind(pf::kCollectionElementKindSectionHeader, {0, 0});
    ASSERT_TRUE(header);
    auto label = std::dynamic_pointer_cast<pf::Label>(header->subviews().front());
    ASSERT_TRUE(label);
    EXPECT_FALSE(label->text().empty());
}

// The device has to run here, so that a HEAD request, were one sent, would be logged. Other
// requests are allowed, since the opened folder screen may ask for its contents.
TEST_F(VLFavoritesCollectionViewControllerTest, FolderPinOpensWithoutAnAvailabilityCheck) {
    pftest::SimDevice device;
    ASSERT_TRUE(device.running());
    deviceConnection->address = device.address();
    auto folder = VLFolderItem::folderItem(main());
    folder->setTitle("Box");
    folder->setUrl("/static/Data/Box");
    store(folder, "UID-1");
    show();
    device.clearRequests();
    tap("Box");
    pf::UITestDriver::runUntilIdle();
    EXPECT_TRUE(std::dynamic_pointer_cast<VLFolderCategoryViewController>(nav->topViewController()));
    for (const auto& r : device.requests()) EXPECT_NE(r.method, "HEAD");
}

TEST_F(VLFavoritesCollectionViewControllerTest, GoneTargetOffersToRemoveThePin) {
    pftest::SimDevice device;
    ASSERT_TRUE(device.running());
    deviceConnection->address = device.address();
    store(document(kFavGone), "UID-1");
    store(document(kFavNotes), "UID-1");
    show();
    tap("Gone.txt");
    ASSERT_TRUE(pf::test::runUntilWoken([] { return alertCount() > 0; }, 60));
    auto alert = frontAlert();
    ASSERT_TRUE(alert);
    // The tag tells this alert from others; the device test looks for the same number to make sure
    // that no pin reads as gone.
    EXPECT_EQ(alert->tag(), 1068);
    EXPECT_EQ(alert->message(), "This item has been moved or deleted. Remove this shortcut?");
    // "Cancel" keeps the pin.
    screen->clickedButtonAtIndex(alert, alert->cancelButtonIndex());
    // The button method is called directly, so the same alert object can be answered again below
    // with the other button's index: 1 if Cancel sits at 0, otherwise 0.
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(listedTitles().size(), 2u);
    // "Ok" removes it.
    screen->clickedButtonAtIndex(alert, alert->cancelButtonIndex() == 0 ? 1 : 0);
    ASSERT_TRUE(pump([&] { return listedTitles().size() == 1; }));
    EXPECT_EQ(listedTitles(), (std::vector<std::string>{"Notes.txt"}));
}

TEST_F(VLFavoritesCollectionViewControllerTest, AvailableTargetOpensTheItem) {
    pftest::SimDevice device;
    ASSERT_TRUE(device.running());
    deviceConnection->address = device.address();
    store(document(kFavNotes), "UID-1");
    show();
    tap("Notes.txt");
    auto data = VLDataManager::sharedInstance();
    ASSERT_TRUE(pf::test::runUntilWoken([&] { return data->localPlaylistsCount() == 1; }, 60));
    EXPECT_EQ(data->localPlaylists().front()->url(), std::optional<std::string>(kFavNotes));
    EXPECT_EQ(alertCount(), 0u);
    bool headSeen = false;
    for (const auto& r : device.requests()) headSeen = headSeen || r.method == "HEAD";
    EXPECT_TRUE(headSeen);
}

// The order of steps matters: the answer is held before the first tap, the request reaches the
// device before the second, and the answer is let go only after the check has been cancelled.
TEST_F(VLFavoritesCollectionViewControllerTest, SecondTapCancelsAHeldCheck) {
    pftest::SimDevice device;
    ASSERT_TRUE(device.running());
    deviceConnection->address = device.address();
    store(document(kFavNotes), "UID-1");
    show();
    device.holdUnanswered("Notes.txt");
    device.clearRequests();
    tap("Notes.txt");
    EXPECT_EQ(screen->itemFetchInProgressIndexPath(), pathOf("Notes.txt"));
    // Waits until the device has the request. Without this the second tap might cancel a check
    // that had not been sent, and no late answer would arrive to be dropped.
    ASSERT_FALSE(device.waitForRequests(1).empty());
    tap("Notes.txt");
    EXPECT_FALSE(screen->itemFetchInProgressIndexPath());
    // The held answer, once it comes, opens nothing and alerts nothing.
    device.reset();
    // Waiting for the drop to be counted proves that the late answer did arrive; the two zeros
    // below could otherwise hold simply because nothing had come yet.
    ASSERT_TRUE(pf::test::runUntilWoken([&] { return screen->droppedAvailabilityAnswers() == 1; }, 90));
    EXPECT_EQ(alertCount(), 0u);
    EXPECT_EQ(VLDataManager::sharedInstance()->localPlaylistsCount(), 0u);
}

// Both pins lose their link, so a tap has only the archived item to go on: one archive is bytes
// that cannot be read back, the other names a class that is not an item. The pins' own titles are
// kept, which is why they are still listed and found.
TEST_F(VLFavoritesCollectionViewControllerTest, DamagedOrForeignArchiveOpensNothing) {
    store(document("/a/Bad.pdf"), "UID-1", [](VLFavoriteItem& pin) {
        pin.setUrl(std::nullopt);
        pin.setItem(pf::Data{1, 2, 3});
    });
    store(document("/a/Odd.pdf"), "UID-1", [](VLFavoriteItem& pin) {
        pin.setUrl(std::nullopt);
        pin.setItemClass(std::string("VLPelloranAppDelegate"));
    });
    show();
    ASSERT_EQ(listedTitles().size(), 2u);
    for (const char* title : {"Bad.pdf", "Odd.pdf"}) {
        auto cell = std::dynamic_pointer_cast<VLCollectionViewCell>(
            screen->collectionViewOutlet()->cellForItemAtIndexPath(pathOf(title)));
        ASSERT_TRUE(cell);
        // The cell stays in place but blank: a pin whose item cannot be rebuilt keeps its row, and
        // its stored title is not shown in the item's stead.
        EXPECT_FALSE(cell->representedItem());
        EXPECT_EQ(cell->titleLabel()->text(), "");
        tap(title);
        pf::UITestDriver::runUntilIdle();
        EXPECT_EQ(VLDataManager::sharedInstance()->localPlaylistsCount(), 0u);
        EXPECT_EQ(nav->topViewController(), screen);
    }
}

// The clock steps are cumulative: 0.9 is still short of the second, 0.2 more makes 1.1 and starts
// the fade, and 0.4 more, 1.5 in all, lets it finish. The idle runs in between let a timer that
// has come due start its animation before time moves on.
TEST_F(VLFavoritesCollectionViewControllerTest, EmptyStateFadesInAfterASecond) {
    show();
    EXPECT_DOUBLE_EQ(screen->outletImgStar()->alpha(), 0);
    pf::test::advance(0.9);
    pf::UITestDriver::runUntilIdle();
    EXPECT_DOUBLE_EQ(screen->outletTopLabelStar()->alpha(), 0);
    pf::test::advance(0.2);
    pf::UITestDriver::runUntilIdle();
    pf::test::advance(0.4);
    pf::UITestDriver::runUntilIdle();
    EXPECT_DOUBLE_EQ(screen->outletImgStar()->alpha(), 1);
    EXPECT_DOUBLE_EQ(screen->outletBottomLabelStar()->alpha(), 1);
    // With a pin it fades out again at the next title update.
    store(document("/a/One.pdf"), "UID-1");
    screen->updateTitle();
    pf::test::advance(1.5);
    pf::UITestDriver::runUntilIdle();
    EXPECT_DOUBLE_EQ(screen->outletImgStar()->alpha(), 0);
}

// A long press both enters edit mode and selects the pressed cell; from then on a tap adds to the
// selection instead of opening the pin.
TEST_F(VLFavoritesCollectionViewControllerTest, LongPressStartsSelectingOnce) {
    store(document("/a/One.pdf"), "UID-1");
    store(document("/a/Two.pdf"), "UID-1");
    show();
    // One recogniser per cell, however often it is filled.
    for (int reload = 0; reload < 3; ++reload) {
        screen->reloadData();
        pf::UITestDriver::runUntilIdle();
    }
    for (const auto& shown : screen->collectionViewOutlet()->visibleCells())
        EXPECT_EQ(shown->gestureRecognizers().size(), 1u);
    auto cell = screen->collectionViewOutlet()->cellForItemAtIndexPath(pathOf("One.pdf"));
    ASSERT_TRUE(cell);
    pf::UITestDriver::longPress(cell);
    pf::UITestDriver::runUntilIdle();
    EXPECT_TRUE(screen->editMode());
    ASSERT_EQ(screen->selectedPins().size(), 1u);
    EXPECT_EQ(screen->selectedPins().front()->titleForCell(), std::optional<std::string>("One.pdf"));
    tap("Two.pdf");
    EXPECT_EQ(screen->selectedPins().size(), 2u);
    screen->didDeselectItemAtIndexPath(screen->collectionViewOutlet(), pathOf("One.pdf"));
    EXPECT_EQ(screen->selectedPins().size(), 1u);
}

TEST_F(VLFavoritesCollectionViewControllerTest, RemoveUnpinsTheSelectionAndTheToggleSwitchesTheLayout) {
    // The layout choice lives in user defaults and outlasts the screen. It is cleared here so that
    // the screen starts outside the list layout even if an earlier run stopped halfway, and again
    // at the end so that later tests do not inherit it.
    pf::UserDefaults::standardUserDefaults()->removeObjectForKey(listStyleKeyForContentType(9));
    store(document("/a/One.pdf"), "UID-1");
    store(document("/a/Two.pdf"), "UID-1");
    store(document("/a/Three.pdf"), "UID-1");
    show();
    auto cell = screen->collectionViewOutlet()->cellForItemAtIndexPath(pathOf("One.pdf"));
    ASSERT_TRUE(cell);
    pf::UITestDriver::longPress(cell);
    pf::UITestDriver::runUntilIdle();
    tap("Two.pdf");
    auto data = VLDataManager::sharedInstance();
    ASSERT_EQ(screen->selectedPins().size(), 2u);
    // The selection is kept in the shared local playlists, one entry per selected pin, so this
    // count must be back at 0 once the pins are removed.
    EXPECT_EQ(data->localPlaylistsCount(), 2u) << "the selection list holds the pins";
    // "Remove", then its confirmation.
    auto performer = screen->operationPerformer();
    ASSERT_TRUE(performer);
    performer->handleSelectedFileOperation(VLFileOperationProxyDelete);
    performer->handleStateConfirmation(nullptr);
    ASSERT_TRUE(pump([&] { return listedTitles().size() == 1; }));
    EXPECT_EQ(listedTitles(), (std::vector<std::string>{"Three.pdf"}));
    EXPECT_TRUE(screen->selectedPins().empty()) << "removed pins leave the selection";
    EXPECT_EQ(data->localPlaylistsCount(), 0u);
    EXPECT_EQ(screen->collectionViewOutlet()->numberOfItemsInSection(0), 1);
    // The action bar's layout toggle reaches the screen and is kept.
    ASSERT_FALSE(screen->listLayout());
    performer->updateForListStyle(VLListStyleList, nullptr);
    // The change is checked in three places: the screen's own flag, the stored setting and, below,
    // a cell, which must come up in the list style without the test calling for a reload.
    EXPECT_TRUE(screen->listLayout());
    EXPECT_TRUE(VLCollectionViewController::storedListLayout());
    auto shown = std::dynamic_pointer_cast<VLCollectionViewCell>(
        screen->collectionViewOutlet()->cellForItemAtIndexPath(pathOf("Three.pdf")));
    ASSERT_TRUE(shown);
    EXPECT_TRUE(shown->isListCell());
    pf::UserDefaults::standardUserDefaults()->removeObjectForKey(listStyleKeyForContentType(9));
}

}  // namespace

#include "app/tablet/VLFavoritesRootViewsTableViewController.h"
#include "app/tablet/VLRootView.h"
#include "platform/store/FetchRequest.h"
#include "platform/ui/TableViewCell.h"

namespace {

class VLFavoritesRootViewsTest : public favtest::FavoritesTest {};

TEST_F(VLFavoritesRootViewsTest, RootViewsOfEveryType) {
    // Indexed by type, so the order is part of the check: 0 is the videos view, 5 the moments view
    // and 7 the on-device view.
    const char* identifiers[] = {kVLFavoritesRootViewVideosIdentifier, kVLFavoritesRootViewPhotosIdentifier,
                                 kVLFavoritesRootViewMusicIdentifier,  kVLFavoritesRootViewDocumentsIdentifier,
                                 kVLFavoritesRootViewRecentIdentifier, kVLFavoritesRootViewMomentsIdentifier,
                                 kVLFavoritesRootViewOnZRVIdentifier,  kVLFavoritesRootViewOnDeviceIdentifier};
    for (long type = 0; type < 8; ++type) {
        auto view = VLRootView::viewWithType(type);
        EXPECT_EQ(view->type(), type);
        EXPECT_EQ(view->identifier(), std::optional<std::string>(identifiers[type]));
        ASSERT_TRUE(view->title());
    }
    EXPECT_EQ(*VLRootView::viewWithType(6)->title(), "On Pelloran-1234");
    EXPECT_EQ(*VLRootView::viewWithType(7)->title(), "On " + pf::Device::currentDevice()->name());
    // A type outside 0 to 7 still gives a view object, but 8 has no title and -1 no identifier, so
    // callers have to test those fields.
    EXPECT_FALSE(VLRootView::viewWithType(8)->title());
    EXPECT_FALSE(VLRootView::viewWithType(-1)->identifier());
}

TEST_F(VLFavoritesRootViewsTest, ChooserGreysPinnedViewsAndCommitsOnDisappear) {
    // Music is pinned already.
    auto music = VLRootView::viewWithType(2);
    auto pinned = VLBaseItem::baseItem(main());
    // A root view is pinned in the form of a plain item: it has content type 24, the identifier
    // says which view it is, and idx is set to the view's type, here 2.
    pinned->setItemContentType(24);
    pinned->setUniqueIdentifier(*music->identifier());
    pinned->setTitle(*music->title());
    pinned->setIdx(2);
    VLDataManager::sharedInstance()->createFavoritesFromItems({pinned}, 0);
    ASSERT_TRUE(pump([] { return VLDataManager::sharedInstance()->totalNumberOfFavorites() == 1; }));

    auto chooser = VLTableViewControlleriPhone::initWithStyle<VLFavoritesRootViewsTableViewController>(
        pf::TableViewStyle::Grouped);
    auto presenter = pf::ViewController::create();
    windows.push_back(pf::UITestDriver::showRoot(presenter));
    auto nav = pf::NavigationController::create(chooser);
    // Presented modally because the choice is committed when the chooser disappears, and
    // dismissing the presentation further down brings that about.
    presenter->presentViewController(nav, false);
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(chooser->title(), "Add View");
    auto table = chooser->tableView();
    // Seven rows stand for eight types: type 5 has no row, so rows 5 and 6 are types 6 and 7,
    // while rows 0 to 4 match their types.
    ASSERT_EQ(table->numberOfRowsInSection(0), 7);
    std::vector<long> types;
    for (const auto& v : chooser->rootViewsArray()) types.push_back(v->type());
    EXPECT_EQ(types, (std::vector<long>{0, 1, 2, 3, 4, 6, 7}));
    for (long row = 0; row < 7; ++row) {
        auto cell = table->cellForRowAtIndexPath({0, row});
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->isUserInteractionEnabled(), row != 2) << row;
    }
    // Photos chosen, Recent chosen and unchosen again.
    chooser->didSelectRowAtIndexPath(table, {0, 1});
    chooser->didSelectRowAtIndexPath(table, {0, 4});
    chooser->didSelectRowAtIndexPath(table, {0, 4});
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 1})->accessoryType(), pf::TableViewCellAccessoryType::Checkmark);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 4})->accessoryType(), pf::TableViewCellAccessoryType::None);
    ASSERT_EQ(chooser->selectedViewsForAdding().size(), 1u);
    // Still only Music: a checkmark by itself writes nothing to the store.
    EXPECT_EQ(VLDataManager::sharedInstance()->totalNumberOfFavorites(), 1);
    presenter->dismissViewControllerAnimated(false);
    ASSERT_TRUE(pump([] { return VLDataManager::sharedInstance()->totalNumberOfFavorites() == 2; }));
    EXPECT_TRUE(VLFavoritesRootViewsTableViewController::isRootViewPinned(*VLRootView::viewWithType(1)));
    EXPECT_FALSE(VLFavoritesRootViewsTableViewController::isRootViewPinned(*VLRootView::viewWithType(4)));
    // The pin opens its root view through the browse menu's tag.
    std::shared_ptr<VLFavoriteItem> photosPin;
    auto request = pf::FetchRequest::fetchRequestWithEntityName(kVLFavoriteItemEntity);
    auto records = main()->executeFetchRequest(*request);
    ASSERT_TRUE(records);
    for (const auto& record : *records) {
        auto pin = std::dynamic_pointer_cast<VLFavoriteItem>(record);
        if (pin && pin->uniqueIdentifier() == std::optional<std::string>(kVLFavoritesRootViewPhotosIdentifier))
            photosPin = pin;
    }
    ASSERT_TRUE(photosPin);
    // The two numbers differ in meaning: rootContentType is the type of the view, 1 for photos,
    // while pinItemContentType ranks the kind of pin among the sections, 0 for root views.
    EXPECT_EQ(photosPin->rootContentType(), std::optional<long long>(1));
    EXPECT_EQ(photosPin->pinItemContentType(), std::optional<long long>(0));
}

}  // namespace

#include "app/phone/VLNavigationViewControlleriPhone.h"

namespace {

// The tablet's browse menu, recording the tags it is asked to open.
class RecordingBrowseMenu : public pf::ViewController, public VLRootScreen {
public:
    void handleSelectionWithTag(long tag, bool autoNavigate) override { selections.emplace_back(tag, autoNavigate); }
    std::vector<std::pair<long, bool>> selections;
};

// Hands out one menu made in advance, so the test can compare it with the menu the root screen
// holds and read the recorded tags afterwards.
class BrowseMenuNeighbours : public tablettest::RecordingTabletNeighbours {
public:
    std::shared_ptr<pf::ViewController> makeBrowseMenu() override { return menu; }
    std::shared_ptr<RecordingBrowseMenu> menu = std::make_shared<RecordingBrowseMenu>();
};

class VLFavoritesRootViewPinTest : public favtest::FavoritesTest {};

TEST_F(VLFavoritesRootViewPinTest, RootViewPinOpensThroughTheBrowseMenu) {
    auto recording = std::make_shared<BrowseMenuNeighbours>();
    // Set before the root screen is created, so that its browse menu comes from this object.
    VLTabletNeighboursProvider::setCurrent(recording);
    auto root = VLMainViewController::create();
    windows.push_back(pf::UITestDriver::showRoot(VLNavigationViewControlleriPhone::initWithRootViewController(root)));
    pf::UITestDriver::runUntilIdle();
    root->showBrowseMenu(nullptr);
    pf::UITestDriver::runUntilIdle();
    ASSERT_EQ(root->browseMenu(), recording->menu);

    auto view = VLRootView::viewWithType(3);
    auto plain = VLBaseItem::baseItem(main());
    plain->setItemContentType(24);
    plain->setUniqueIdentifier(*view->identifier());
    plain->setTitle(*view->title());
    plain->setIdx(3);
    VLDataManager::sharedInstance()->createFavoritesFromItems({plain}, 0);
    ASSERT_TRUE(pump([] { return VLDataManager::sharedInstance()->totalNumberOfFavorites() == 1; }));
    // With the source item deleted, the screen has to rebuild it from what the pin archived.
    main()->deleteObject(plain);

    auto screen = VLFavoritesCollectionViewController::create();
    auto nav = pf::NavigationController::create(screen);
    windows.push_back(pf::UITestDriver::showRoot(nav));
    pf::UITestDriver::runUntilIdle();
    ASSERT_EQ(screen->fetchedRecords().size(), 1u);
    screen->didSelectItemAtIndexPath(screen->collectionViewOutlet(), {0, 0});
    pf::UITestDriver::runUntilIdle();
    ASSERT_EQ(recording->menu->selections.size(), 1u);
    EXPECT_EQ(recording->menu->selections.front(), std::make_pair(3L, false));
    // The rebuilt item is temporary: it goes when the next item opens.
    ASSERT_TRUE(screen->itemToDelete());
    EXPECT_EQ(screen->itemToDelete()->itemContentType(), 24);
    // Called here in place of opening a second item. The temporary item must go without leaving an
    // unsaved change in the main context.
    screen->removePlayedItemFormDatabase();
    EXPECT_FALSE(screen->itemToDelete());
    EXPECT_FALSE(main()->hasChanges());
}

}  // namespace
