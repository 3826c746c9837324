// The phone's item list screen acting on its items: long presses into and
// within selection mode, items that may not be selected, marking (media
// categories on the kinds that keep them, a select-all over a long listing),
// what can be selected, delete taps while editing, the
// right swipe back and the favourites limit.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/actionbar/VLActionBarController.h"
#include "app/actionbar/VLActionBarProxy.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/content/VLContentHandler.h"
#include "app/content/VLDataManager.h"
#include "app/content/VLFavoriteItem.h"
#include "app/core/VLFolderItem.h"
#include "app/core/VLMediaCategoryItem.h"
#include "app/core/VLObjectModel.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/VLAlertManager.h"
#include "app/phone/VLItemBaseViewControlleriPhone.h"
#include "app/phone/VLItemListNeighbours.h"
#include "app/phone/VLNavigationViewControlleriPhone.h"
#include "platform/ui/UITestDriver.h"
#include "tests/app/content/ContentTestSupport.h"

namespace {

/// Never fetches: the tests put the items in themselves.
class StillPages : public VLContentHandler {
public:
    bool fetchPageWithRange(pf::Range, long, long, const std::optional<std::string>&,
                            const std::optional<std::string>&, const std::shared_ptr<VLBaseItem>&, long) override {
        return true;
    }
};

/// Counts the screen's going back.
class BackCountingList : public VLItemBaseViewControlleriPhone {
public:
    int wentBack = 0;
    void returnToPreviousScreen() override { ++wentBack; }
};

class ItemListActionsTest : public contenttest::ContentTest {
protected:
    void SetUp() override {
        contenttest::ContentTest::SetUp();
        pf::UITestDriver::reset();
        VLItemListNeighboursProvider::setCurrent(std::make_shared<VLItemListNeighbours>());
        VLDataManager::sharedInstance()->removeAllLocalPlaylists();
    }
    void TearDown() override {
        VLDataManager::sharedInstance()->removeAllLocalPlaylists();
        VLItemListNeighboursProvider::setCurrent(nullptr);
        VLAlertManager::sharedManager()->discardAllAlerts();
        pf::UITestDriver::runUntilIdle();
        VLPelloranConnectionManager::resetSharedInstance();
        pf::UITestDriver::reset();
        contenttest::ContentTest::TearDown();
    }
    std::shared_ptr<BackCountingList> list(unsigned long type = 7) {
        auto screen = VLItemBaseViewControlleriPhone::create<BackCountingList>();
        screen->displayProxy()->setContentType(type);
        screen->displayProxy()->setListStyle(2);
        screen->setFetchContentHandler(std::make_shared<StillPages>());
        screen->loadViewIfNeeded();
        return screen;
    }
    std::shared_ptr<VLVideoItem> video(const std::string& title) {
        return VLVideoItem::itemWithDictionary(
            itemtest::json("{\"title\":\"" + title + "\",\"url\":\"/v/" + title + "\",\"entityID\":\"" + title + "\"}"),
            main());
    }
    /// The whole model: the favourite records are in it.
    VLPelloranAppDelegate::ModelFactory modelFactory() const override { return VLCreateObjectModel; }
    static std::size_t selectionCount() { return VLDataManager::sharedInstance()->localPlaylistsCount(); }
    static bool inSelection(const std::shared_ptr<VLBaseItem>& item) {
        for (const auto& held : VLDataManager::sharedInstance()->localPlaylists())
            if (held == item) return true;
        return false;
    }
    static long barState(const std::shared_ptr<VLItemBaseViewControlleriPhone>& screen) {
        return screen->sharedOrOwnActionBarProxy()->actionBarState();
    }
};

TEST_F(ItemListActionsTest, ALongPressEntersSelectionModeThenTogglesOneItem) {
    auto screen = list(13);
    auto first = video("first");
    auto second = video("second");
    screen->dataHelper().setDataSource(pf::Value(pf::Array{pf::Value(first), pf::Value(second)}));
    const auto& proxy = screen->sharedOrOwnActionBarProxy();
    ASSERT_TRUE(proxy && proxy->actionBarController());
    ASSERT_TRUE(proxy->actionBarController()->editButtonIsDisplayedInActionBar()) << "search results offer editing";
    ASSERT_EQ(barState(screen), 0);

    screen->cellItemViewRemoteItemLongPressed(nullptr, first);
    EXPECT_EQ(barState(screen), 1);
    EXPECT_TRUE(first->selected());
    EXPECT_TRUE(inSelection(first));

    // In selection mode a long press toggles the item it lands on.
    screen->longPressInViewRemoteItemPressed(nullptr, second);
    EXPECT_TRUE(second->selected());
    EXPECT_EQ(selectionCount(), 2u);
    screen->cellItemViewRemoteItemLongPressed(nullptr, first);
    EXPECT_FALSE(first->selected());
    EXPECT_FALSE(inSelection(first));
    EXPECT_EQ(selectionCount(), 1u);
    EXPECT_EQ(barState(screen), 1);
}

TEST_F(ItemListActionsTest, ALongPressDoesNothingWhilePickingMusicOrWithoutAnEditButton) {
    for (long state : {0L, 1L}) {
        auto screen = list();
        auto item = video("song");
        screen->setInSlideshowMusicSelection(true);
        screen->sharedOrOwnActionBarProxy()->layoutForState(state);
        screen->cellItemViewRemoteItemLongPressed(nullptr, item);
        EXPECT_FALSE(item->selected()) << "state " << state;
        EXPECT_EQ(selectionCount(), 0u);
        EXPECT_EQ(barState(screen), state);
    }
    // Device folders without file control offer no editing.
    auto screen = list(7);
    ASSERT_FALSE(screen->sharedOrOwnActionBarProxy()->actionBarController()->editButtonIsDisplayedInActionBar());
    auto item = video("found");
    screen->cellItemViewRemoteItemLongPressed(nullptr, item);
    EXPECT_FALSE(item->selected());
    EXPECT_EQ(barState(screen), 0);
}

TEST_F(ItemListActionsTest, AFolderThatMayNotBeSelectedLeavesTheBarAsItWas) {
    auto screen = list();
    ASSERT_FALSE(gates->isFileControlOperationSupported()) << "folders of the device may not be selected";
    auto folder = VLFolderItem::itemWithDictionary(itemtest::json("{\"title\":\"Films\",\"url\":\"/f\"}"), main());
    ASSERT_TRUE(folder);
    screen->enterScreenInSelectionModeWithView(nullptr, folder);
    EXPECT_EQ(barState(screen), 0);
    EXPECT_FALSE(folder->selected());
    EXPECT_EQ(selectionCount(), 0u);
}

TEST_F(ItemListActionsTest, MarkingSkipsMediaCategoriesOnTheirKindsAndNeverDoublesALongSelection) {
    auto categories = pf::Array{pf::Value(VLMediaCategoryItem::itemWithDictionary(
        itemtest::json("{\"title\":\"Genres\",\"uniqueIdentifier\":\"g\"}"), main()))};
    for (unsigned long type : {1UL, 3UL, 4UL}) {
        list(type)->markItemsFromArray(categories, true);
        EXPECT_EQ(selectionCount(), 0u) << "type " << type;
    }

    // Select all over a long listing, twice (nothing doubles), then deselect all.
    auto screen = list(7);
    pf::Array many;
    for (int i = 0; i < 3000; ++i) many.push_back(pf::Value(video("v" + std::to_string(i))));
    screen->markItemsFromArray(many, true);
    EXPECT_EQ(selectionCount(), 3000u);
    screen->markItemsFromArray(many, true);
    EXPECT_EQ(selectionCount(), 3000u);
    screen->dataHelper().setDataSource(pf::Value(many));
    screen->markDataAsSelected(false);
    EXPECT_EQ(selectionCount(), 0u);
    EXPECT_FALSE(many[10].objectAs<VLBaseItem>()->selected());
}

// The selection's membership table through what a long listing brings:
// entries listed twice, items selected before, items that become busy (each
// dropped from the middle of the table) and flags set by another screen.
TEST_F(ItemListActionsTest, MarkingKeepsTheSelectionExactThroughRepeatsBusyItemsAndFlagsSetElsewhere) {
    auto screen = list(7);
    auto data = VLDataManager::sharedInstance();
    auto outside = video("outside");
    outside->setSelected(true);
    data->addLocalPlaylistItem(outside);
    std::vector<std::shared_ptr<VLVideoItem>> items;
    pf::Array listing;
    for (int i = 0; i < 200; ++i) {
        items.push_back(video("r" + std::to_string(i)));
        listing.push_back(pf::Value(items.back()));
    }
    for (int i = 0; i < 200; i += 10) listing.push_back(pf::Value(items[static_cast<std::size_t>(i)]));
    auto timesHeld = [&](const std::shared_ptr<VLBaseItem>& item) {
        std::size_t n = 0;
        for (const auto& held : data->localPlaylists()) n += held == item ? 1 : 0;
        return n;
    };

    screen->markItemsFromArray(listing, true);
    EXPECT_EQ(selectionCount(), 201u);
    for (const auto& item : items) EXPECT_EQ(timesHeld(item), 1u);

    // Every third item becomes busy: marking again drops each of them and keeps the rest once.
    std::size_t busy = 0;
    for (std::size_t i = 0; i < items.size(); i += 3, ++busy) items[i]->setCurrentExecutingFileOperation(2);
    screen->markItemsFromArray(listing, true);
    EXPECT_EQ(selectionCount(), 201u - busy);
    EXPECT_EQ(timesHeld(outside), 1u);
    for (std::size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(timesHeld(items[i]), i % 3 ? 1u : 0u) << i;
        EXPECT_EQ(items[i]->selected(), i % 3 != 0) << i;
    }

    // With the list emptied, unmarking still clears flags another screen set.
    for (auto& item : items) item->setCurrentExecutingFileOperation(0);
    data->flushPlaylistLocal();
    items[0]->setSelected(true);
    items[199]->setSelected(true);
    screen->dataHelper().setDataSource(pf::Value(listing));
    screen->markDataAsSelected(false);
    EXPECT_EQ(selectionCount(), 0u);
    for (std::size_t i = 0; i < items.size(); ++i) EXPECT_FALSE(items[i]->selected()) << i;
    EXPECT_TRUE(outside->selected()) << "not in this listing";
}

TEST_F(ItemListActionsTest, EveryPageLeavesTheWholeListUnmarkedHoweverAFlagWasSetSinceThePageBefore) {
    auto screen = list(7);
    screen->viewWillAppear(false);
    screen->viewDidAppear(false);
    pf::UITestDriver::runUntilIdle();
    std::vector<std::shared_ptr<VLVideoItem>> items;
    pf::Array listing;
    for (int i = 0; i < 60; ++i) {
        items.push_back(video("m" + std::to_string(i)));
        listing.push_back(pf::Value(items.back()));
    }
    ASSERT_TRUE(main()->save());
    // The pages so far handed as the listing, as the store's handler does.
    std::size_t served = 0;
    auto arrive = [&](std::size_t count) {
        const pf::Array all(listing.begin(), listing.begin() + static_cast<long>(count));
        const pf::Array page(all.begin() + static_cast<long>(std::min(served, count)), all.end());
        served = count;
        screen->completionBlock()(pf::Value(page), pf::Value(all), pf::Value(), listing.size(), nullptr);
    };
    arrive(10);
    struct Case {
        const char* what;
        std::function<void()> flag;  // sets a flag on a loaded item, or puts a flagged one in the listing
    };
    const std::vector<Case> cases = {
        {"set on the item", [&] { items[3]->setSelected(true); }},
        {"saved by the threaded context",
         [&] {
             inThreaded([&] {
                 auto mine = std::dynamic_pointer_cast<VLBaseItem>(threaded()->existingObjectWithID(items[5]->objectID()));
                 ASSERT_TRUE(mine);
                 mine->setSelected(true);
                 ASSERT_TRUE(threaded()->save());
             });
         }},
        {"read again from the store",
         [&] {
             // Stored as selected, cleared in memory by the last page; dropping the unsaved change brings it back.
             items[7]->setSelected(true);
             ASSERT_TRUE(main()->save());
             arrive(served);
             ASSERT_FALSE(items[7]->selected());
             main()->refreshObject(items[7], false);
             ASSERT_TRUE(items[7]->selected());
         }},
        {"another object in an item's place",
         [&] {
             // Flagged before the last page, so only its place tells it apart.
             auto other = video("in place of m2");
             other->setSelected(true);
             arrive(served);
             listing[2] = pf::Value(other);
         }},
        {"a selection held",
         [&] {
             items[1]->setSelected(true);
             VLDataManager::sharedInstance()->addLocalPlaylistItem(items[1]);
         }},
    };
    for (const auto& c : cases) {
        c.flag();
        arrive(served + 10);
        EXPECT_EQ(selectionCount(), 0u) << c.what;
        for (std::size_t i = 0; i < served; ++i)
            EXPECT_FALSE(listing[i].objectAs<VLBaseItem>()->selected()) << c.what << ", entry " << i;
    }
}

TEST_F(ItemListActionsTest, RunningFileOperationsAndAggregatesDoNotCountAsSelectable) {
    auto screen = list();
    pf::Array entries{pf::Value(pf::Dictionary{{"currentExecutingFileOperation", 0}}),
                      pf::Value(pf::Dictionary{{"currentExecutingFileOperation", 2}}), pf::Value(video("a")),
                      pf::Value(video("b")), pf::Value("text")};
    screen->dataHelper().setDataSource(pf::Value(entries));
    EXPECT_EQ(screen->validSelectedItemsCount(), 3);
    EXPECT_TRUE(screen->itemsAvailable());
}

TEST_F(ItemListActionsTest, ADeleteTapRemovesTheItemOnlyWhileEditing) {
    auto screen = list();
    auto a = video("a");
    auto b = video("b");
    screen->dataHelper().setDataSource(pf::Value(pf::Array{pf::Value(a), pf::Value(b)}));
    screen->dataHelper().setEditableDataSource(pf::Value(pf::Array{pf::Value(a), pf::Value(b)}));
    screen->cellItemViewItemTappedForDelete(nullptr, a);
    EXPECT_EQ(screen->dataHelper().editableDataSource().count(), 2u) << "not editing";

    screen->setEditing(true, false);
    screen->dataHelper().setEditableDataSource(pf::Value(pf::Array{pf::Value(a), pf::Value(b)}));
    screen->cellItemViewItemTappedForDelete(nullptr, a);
    ASSERT_EQ(screen->dataHelper().editableDataSource().count(), 1u);
    EXPECT_EQ((*screen->dataHelper().editableDataSource().array())[0].object(), b);
    screen->cellItemViewItemTappedForDelete(nullptr, a);
    EXPECT_EQ(screen->dataHelper().editableDataSource().count(), 1u) << "no longer there";
}

TEST_F(ItemListActionsTest, TheSwipeGoesBackOnlyOutsideSelectionFromAPushedScreen) {
    auto root = list();
    auto pushed = list();
    auto navigation = VLNavigationViewControlleriPhone::initWithRootViewController(root);
    navigation->pushViewController(pushed, false);
    pf::UITestDriver::runUntilIdle();
    ASSERT_FALSE(pushed->firstInNavigation());
    ASSERT_TRUE(root->firstInNavigation());

    root->didPerformSwipe(nullptr);
    EXPECT_EQ(root->wentBack, 0) << "first in its stack";
    pushed->sharedOrOwnActionBarProxy()->layoutForState(1);
    pushed->didPerformSwipe(nullptr);
    EXPECT_EQ(pushed->wentBack, 0) << "selection mode";
    pushed->sharedOrOwnActionBarProxy()->layoutForState(0);
    auto held = video("held");
    held->setSelected(true);
    pushed->dataHelper().setDataSource(pf::Value(pf::Array{pf::Value(held)}));
    pushed->didPerformSwipe(nullptr);
    EXPECT_EQ(pushed->wentBack, 1);
    EXPECT_FALSE(held->selected()) << "selections dropped first";
}

TEST_F(ItemListActionsTest, FavouritesStopAtOneHundredAndEighty) {
    for (int i = 0; i < 175; ++i) {
        auto record = main()->insertNewObject<VLFavoriteItem>(kVLFavoriteItemEntity);
        record->setUrl("/pinned/" + std::to_string(i));
        record->setDeviceUID("UID-1");
    }
    ASSERT_TRUE(main()->save());
    ASSERT_EQ(VLDataManager::sharedInstance()->totalNumberOfFavorites(), 175);
    auto screen = list(1);
    constexpr long kAddToFavorites = 4;
    for (int i = 0; i < 5; ++i) VLDataManager::sharedInstance()->addLocalPlaylistItem(video("f" + std::to_string(i)));
    screen->prepareScreenForFileOperation(kAddToFavorites);
    EXPECT_FALSE(VLAlertManager::sharedManager()->isDisplayingAlert()) << "180 in all is allowed";
    VLDataManager::sharedInstance()->addLocalPlaylistItem(video("sixth"));
    screen->prepareScreenForFileOperation(kAddToFavorites);
    EXPECT_TRUE(VLAlertManager::sharedManager()->isDisplayingAlert() ||
                !VLAlertManager::sharedManager()->alertQueue().empty())
        << "181: the limit alert";
    VLAlertManager::sharedManager()->discardAllAlerts();
    screen->prepareScreenForFileOperation(1);
    EXPECT_TRUE(VLAlertManager::sharedManager()->alertQueue().empty()) << "other operations are not checked";
}

}  // namespace
