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
#include "app/foundation/NSArray_Additions.h"
#include "app/foundation/VLAlertManager.h"
#include "app/foundation/VLConstants.h"
#include "app/phone/VLItemBaseViewControlleriPhone.h"
#include "app/phone/VLItemListNeighbours.h"
#include "app/phone/VLNavigationViewControlleriPhone.h"
#include "app/toolkit/UITableView_Additions.h"
#include "platform/ui/UITestDriver.h"
#include "tests/app/content/ContentTestSupport.h"
#include "support/app/ScreenSeamDoubles.h"

namespace {

/// Never fetches: the tests put the items in themselves.
class StillPages : public VLContentHandler {
public:
    // Returns true without touching the range or handing back any entries, so a screen's listing
    // changes only when a test sets a data source or calls the screen's completionBlock itself.
    bool fetchPageWithRange(pf::Range, long, long, const std::optional<std::string>&, const std::optional<std::string>&,
                            const std::shared_ptr<VLBaseItem>&, long) override {
        return true;
    }
};

/// Counts the screen's going back.
class BackCountingList : public VLItemBaseViewControlleriPhone {
public:
    int wentBack = 0;
    // Takes the place of the real return, so the navigation stack stays as it is and a test can
    // swipe repeatedly and compare the count.
    void returnToPreviousScreen() override { ++wentBack; }
};

// Hands a screen a listing in sections page by page as the store's handler
// does: two listings by turns, each extended in place, a section that does
// not grow handed again as the very array.
struct SectionedPages {
    // The listed items must cover the largest count later given to arrive, which indexes them
    // unchecked, and sectionSize must not be zero because arrive divides by it.
    SectionedPages(std::shared_ptr<VLItemBaseViewControlleriPhone> shownOn,
                   std::vector<std::shared_ptr<VLVideoItem>> listed, std::size_t sectionSize)
        : screen(std::move(shownOn)), items(std::move(listed)), perSection(sectionSize) {}
    std::shared_ptr<VLItemBaseViewControlleriPhone> screen;
    std::vector<std::shared_ptr<VLVideoItem>> items;
    std::size_t perSection;
    std::vector<pf::Value> listings[2];
    // Its parity picks the listing. An even number of arrivals brings next() back to the same
    // listing, which the tests rely on when they change one and then show both.
    std::size_t turn = 0;
    // The count of the latest arrival. It marks where the next page starts, and tests pass it back
    // to arrive to repeat a page without growth.
    std::size_t served = 0;

    /// The listing the next page extends: the one not shown now.
    std::vector<pf::Value>& next() { return listings[turn % 2]; }
    // Brings the listing up to count entries and hands it to the screen. With 30 per section,
    // arrive(45) makes two sections, the first filled up to entry 30 and the second up to 45.
    // Repeating arrive(45) does the same to the other listing and hands an empty page with the
    // full 45.
    void arrive(std::size_t count) {
        // The increment comes after the choice, so this is the listing next() returned just before
        // the call, including anything a test changed in it. Afterwards next() gives the other
        // one.
        auto& sections = listings[turn++ % 2];
        // Rounds up, so a partly filled last section gets its own slot: 50 entries at 30 per
        // section give (50 + 29) / 30 = 2.
        sections.resize((count + perSection - 1) / perSection);
        for (std::size_t s = 0; s < sections.size(); ++s) {
            const std::size_t end = std::min(count, (s + 1) * perSection);
            // Slots added by the resize hold no array yet. Existing ones must be left alone, or an
            // array handed earlier would be replaced.
            if (!sections[s].isArray()) sections[s] = pf::Value(pf::Array{});
            // Only a section that grows is touched.
            if (s * perSection + sections[s].count() >= end) continue;
            // Asked for mutable access only after the check above, so a section that is already
            // full keeps the array it had.
            pf::Array* list = sections[s].mutableArray();
            // Continues from the section's present length. An entry a test has added counts
            // towards that length: a section of 20 with one extra holds 21, passes the check above
            // and gets nothing appended.
            for (std::size_t i = s * perSection + list->size(); i < end; ++i) list->push_back(pf::Value(items[i]));
        }
        pf::Dictionary handed;
        pf::Array titles, all;
        for (std::size_t s = 0; s < sections.size(); ++s) {
            handed.set(VLSectionKey(s), sections[s]);
            titles.emplace_back(std::string(1, static_cast<char>('A' + s)));
            // Flattens in section order, so the whole listing handed below matches the sections
            // entry for entry, including duplicates and replacements made by a test.
            for (const auto& entry : *sections[s].array()) all.push_back(entry);
        }
        handed.set(VLAlphaSortSectionsKey, titles);
        // The page is whatever follows the entries served before: from 45 to 50 it holds the last
        // five. The min keeps the start within the listing should a smaller count be asked for.
        const pf::Array page(all.begin() + static_cast<long>(std::min(served, count)), all.end());
        served = count;
        // The total is that of all the items, not of those served so far, so the screen is told of
        // more entries than it has received until the last page.
        screen->completionBlock()(pf::Value(page), pf::Value(all), pf::Value(std::move(handed)), items.size(), nullptr);
    }
};

// Gives each test a fresh screen over shared singletons. The selection, the neighbours provider,
// the alerts and the connection manager outlive a single test, so they are set up before it and
// put back after it.
class ItemListActionsTest : public contenttest::ContentTest {
protected:
    // The base fixture goes first, since the steps after it build on its environment. The
    // selection is emptied here as well as in TearDown, so counts start from zero even if
    // something else left entries behind.
    void SetUp() override {
        contenttest::ContentTest::SetUp();
        pf::UITestDriver::reset();
        VLItemListNeighboursProvider::setCurrent(std::make_shared<NullItemListNeighbours>());
        VLDataManager::sharedInstance()->removeAllLocalPlaylists();
    }
    // Undoes SetUp in roughly the reverse order. Alerts are discarded before the pending work is
    // run, and that work is run before the connection manager and the driver are reset, so it does
    // not meet state that has already been torn down. The base fixture closes last.
    void TearDown() override {
        VLDataManager::sharedInstance()->removeAllLocalPlaylists();
        VLItemListNeighboursProvider::setCurrent(std::make_shared<VLItemListAppNeighbours>());
        VLAlertManager::sharedManager()->discardAllAlerts();
        pf::UITestDriver::runUntilIdle();
        VLPelloranConnectionManager::resetSharedInstance();
        pf::UITestDriver::reset();
        contenttest::ContentTest::TearDown();
    }
    // Content type, list style and the still handler are all set before the view loads, so
    // whatever loading asks for already goes to StillPages. The type decides whether editing is
    // offered: the tests see an edit button with 13 and none with 7.
    std::shared_ptr<BackCountingList> list(unsigned long type = 7) {
        auto screen = VLItemBaseViewControlleriPhone::create<BackCountingList>();
        screen->displayProxy()->setContentType(type);
        screen->displayProxy()->setListStyle(2);
        screen->setFetchContentHandler(std::make_shared<StillPages>());
        screen->loadViewIfNeeded();
        return screen;
    }
    // The title also serves as url and entityID, so different titles give items with different
    // identities. It is pasted into the JSON unescaped and must not contain quotes or backslashes.
    std::shared_ptr<VLVideoItem> video(const std::string& title) {
        return VLVideoItem::itemWithDictionary(
            itemtest::json("{\"title\":\"" + title + "\",\"url\":\"/v/" + title + "\",\"entityID\":\"" + title + "\"}"),
            main());
    }
    /// The whole model: the favourite records are in it.
    VLPelloranAppDelegate::ModelFactory modelFactory() const override { return VLCreateObjectModel; }
    static std::size_t selectionCount() { return VLDataManager::sharedInstance()->localPlaylistsCount(); }
    // Compares pointers, so another object with the same title or entityID does not count as held.
    static bool inSelection(const std::shared_ptr<VLBaseItem>& item) {
        for (const auto& held : VLDataManager::sharedInstance()->localPlaylists())
            if (held == item) return true;
        return false;
    }
    // The tests use 0 for the ordinary bar and 1 for selection mode.
    static long barState(const std::shared_ptr<VLItemBaseViewControlleriPhone>& screen) {
        return screen->sharedOrOwnActionBarProxy()->actionBarState();
    }
};

TEST_F(ItemListActionsTest, ALongPressEntersSelectionModeThenTogglesOneItem) {
    // Type 13 is needed here: without an edit button a long press has no effect, as the next test
    // shows.
    auto screen = list(13);
    auto first = video("first");
    auto second = video("second");
    screen->dataHelper().setDataSource(pf::Value(pf::Array{pf::Value(first), pf::Value(second)}));
    const auto& proxy = screen->sharedOrOwnActionBarProxy();
    ASSERT_TRUE(proxy && proxy->actionBarController());
    ASSERT_TRUE(proxy->actionBarController()->editButtonIsDisplayedInActionBar()) << "search results offer editing";
    ASSERT_EQ(barState(screen), 0);

    // One press does two things: it switches the bar to selection mode and selects the item
    // pressed, so no second tap is needed.
    screen->cellItemViewRemoteItemLongPressed(nullptr, first);
    EXPECT_EQ(barState(screen), 1);
    EXPECT_TRUE(first->selected());
    EXPECT_TRUE(inSelection(first));

    // In selection mode a long press toggles the item it lands on.
    screen->longPressInViewRemoteItemPressed(nullptr, second);
    EXPECT_TRUE(second->selected());
    EXPECT_EQ(selectionCount(), 2u);
    // The two long press callbacks are used by turns, and both must toggle. Here the item selected
    // on entry is released again, leaving one of two.
    screen->cellItemViewRemoteItemLongPressed(nullptr, first);
    EXPECT_FALSE(first->selected());
    EXPECT_FALSE(inSelection(first));
    EXPECT_EQ(selectionCount(), 1u);
    // Deselecting an item does not leave selection mode.
    EXPECT_EQ(barState(screen), 1);
}

TEST_F(ItemListActionsTest, ALongPressDoesNothingWhilePickingMusicOrWithoutAnEditButton) {
    // Covers both bar states, since a press in state 0 would enter selection and one in state 1
    // would toggle. Neither may happen, and the state must stay as it was set.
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
    // Guards the premise: if this type offered editing, the press below would rightly select the
    // item and the test would prove nothing.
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
    // Called directly because a long press on a screen of type 7 stops at the missing edit button.
    // This way the refusal comes from the folder, and the bar must not be left in selection mode
    // with nothing selected.
    screen->enterScreenInSelectionModeWithView(nullptr, folder);
    EXPECT_EQ(barState(screen), 0);
    EXPECT_FALSE(folder->selected());
    EXPECT_EQ(selectionCount(), 0u);
}

TEST_F(ItemListActionsTest, MarkingSkipsMediaCategoriesOnTheirKindsAndNeverDoublesALongSelection) {
    auto categories = pf::Array{pf::Value(VLMediaCategoryItem::itemWithDictionary(
        itemtest::json("{\"title\":\"Genres\",\"uniqueIdentifier\":\"g\"}"), main()))};
    for (unsigned long type : {1UL, 3UL, 4UL}) {
        // The screen is a temporary that lives for this statement. What is checked is the shared
        // selection, which outlasts it.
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
    // markItemsFromArray works on the array it is given, while markDataAsSelected goes through the
    // screen's own data, so the listing has to be installed before deselecting.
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
    // Selected from outside the screen and never listed on it. It must survive marking, and it
    // accounts for the one extra in the counts below.
    auto outside = video("outside");
    outside->setSelected(true);
    data->addLocalPlaylistItem(outside);
    std::vector<std::shared_ptr<VLVideoItem>> items;
    pf::Array listing;
    for (int i = 0; i < 200; ++i) {
        items.push_back(video("r" + std::to_string(i)));
        listing.push_back(pf::Value(items.back()));
    }
    // Lists every tenth item a second time: 20 repeats, so 220 entries stand for 200 distinct
    // items.
    for (int i = 0; i < 200; i += 10) listing.push_back(pf::Value(items[static_cast<std::size_t>(i)]));
    // Counts occurrences rather than testing membership, because a duplicate and a missing item
    // could cancel out in the total.
    auto timesHeld = [&](const std::shared_ptr<VLBaseItem>& item) {
        std::size_t n = 0;
        for (const auto& held : data->localPlaylists()) n += held == item ? 1 : 0;
        return n;
    };

    screen->markItemsFromArray(listing, true);
    // The 200 distinct items plus the one from outside; the 20 repeats add nothing.
    EXPECT_EQ(selectionCount(), 201u);
    for (const auto& item : items) EXPECT_EQ(timesHeld(item), 1u);

    // Every third item becomes busy: marking again drops each of them and keeps the rest once.
    std::size_t busy = 0;
    // Takes items 0, 3, 6 and so on up to 198, which makes busy 67 and the expected selection 201
    // - 67 = 134.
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
    // Empties the selection so that unmarking cannot find the flagged items through it and has to
    // go through the listing.
    data->flushPlaylistLocal();
    // The two ends of the distinct items are flagged; the first of them is also among the repeats.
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
    // Saved so that later cases can find an item by object ID in the threaded context and can read
    // a stored flag back.
    ASSERT_TRUE(main()->save());
    // The pages so far handed as the listing, as the store's handler does.
    std::size_t served = 0;
    // Hands a flat listing, copied afresh from listing on each call so that a replaced entry shows
    // up. After arrive(10), arrive(20) gives entries 10 to 19 as the page and 0 to 19 as the
    // whole; arrive(served) gives an empty page with the same whole.
    auto arrive = [&](std::size_t count) {
        const pf::Array all(listing.begin(), listing.begin() + static_cast<long>(count));
        const pf::Array page(all.begin() + static_cast<long>(std::min(served, count)), all.end());
        served = count;
        // The empty value in the third place means no sections are handed, unlike in the sectioned
        // tests.
        screen->completionBlock()(pf::Value(page), pf::Value(all), pf::Value(), listing.size(), nullptr);
    };
    arrive(10);
    struct Case {
        const char* what;
        std::function<void()> flag;  // sets a flag on a loaded item, or puts a flagged one in the listing
    };
    // Each case flags something among the first ten entries, which were loaded before its page, so
    // clearing just the new page would not pass. The first ten and five cases of ten more use up
    // all 60 items; another case needs a longer listing.
    const std::vector<Case> cases = {
        {"set on the item", [&] { items[3]->setSelected(true); }},
        {"saved by the threaded context",
         [&] {
             // The flag is set on the threaded context's own object, so no setter runs on the main
             // context's item. A failed ASSERT in here leaves just the lambda, not the test.
             inThreaded([&] {
                 auto mine =
                     std::dynamic_pointer_cast<VLBaseItem>(threaded()->existingObjectWithID(items[5]->objectID()));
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
             // A page without new entries clears the flag in memory but does not save, so the
             // store still holds it as set. The refresh below depends on that difference.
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
             // The replacement stays for the remaining cases, which is why the final check reads
             // the entries of listing and not items.
             listing[2] = pf::Value(other);
         }},
        {"a selection held",
         [&] {
             items[1]->setSelected(true);
             // Besides the flag, the item sits in the shared selection, so the page has to empty
             // that too for the count below to be zero.
             VLDataManager::sharedInstance()->addLocalPlaylistItem(items[1]);
         }},
    };
    for (const auto& c : cases) {
        c.flag();
        arrive(served + 10);
        EXPECT_EQ(selectionCount(), 0u) << c.what;
        // Goes over everything served so far, not just the ten entries that arrived last.
        for (std::size_t i = 0; i < served; ++i)
            EXPECT_FALSE(listing[i].objectAs<VLBaseItem>()->selected()) << c.what << ", entry " << i;
    }
}

// A listing long enough for its index comes in sections; as the store's
// handler does, sections that did not change are handed again as the very
// arrays, and two listings take turns. An array handed before and changed
// afterwards, a section rebuilt with a flagged object in an item's place and
// a flag set on an item of an unchanged section are all cleared.
TEST_F(ItemListActionsTest, EveryPageLeavesAListInSectionsUnmarkedWhateverBecameOfItsArrays) {
    auto screen = list(7);
    screen->viewWillAppear(false);
    screen->viewDidAppear(false);
    pf::UITestDriver::runUntilIdle();
    constexpr std::size_t kSections = 4;
    constexpr std::size_t kPerSection = 30;
    std::vector<std::shared_ptr<VLVideoItem>> items;
    for (std::size_t i = 0; i < kSections * kPerSection; ++i) items.push_back(video("s" + std::to_string(i)));
    ASSERT_TRUE(main()->save());
    SectionedPages pages(screen, items, kPerSection);
    auto arrive = [&](std::size_t count) { pages.arrive(count); };
    // Reads what the screen itself holds, in section order, rather than the listings in pages. A
    // section that is absent adds nothing, and without a dictionary the result is empty.
    auto shown = [&] {
        std::vector<VLBaseItem*> out;
        const pf::Dictionary* sections = screen->dataHelper().sections().dictionary();
        for (std::size_t s = 0; sections && s < kSections; ++s)
            if (const pf::Array* list = (*sections)[VLSectionKey(s)].array())
                for (const auto& entry : *list) out.push_back(entry.objectAs<VLBaseItem>().get());
        return out;
    };
    // Two arrivals fill both listings, so next() has sections to change from the first case on.
    // The second one shows 30 + 20 entries.
    arrive(45);
    arrive(50);
    ASSERT_TRUE(screen->dataHelper().isSectionEnabled());
    ASSERT_EQ(shown().size(), 50u);
    struct Case {
        const char* what;
        std::function<void()> flag;
    };
    // Flagged before the pages that follow, so only its place tells it apart.
    std::vector<std::shared_ptr<VLVideoItem>> planted;
    // Flags an object that is not listed yet, then lets both listings pass once without growth.
    // The flag is therefore older than the latest page, and next() is again the listing it was
    // before.
    auto flaggedEarlier = [&](const std::string& title) {
        auto other = video(title);
        other->setSelected(true);
        planted.push_back(other);
        arrive(pages.served);
        arrive(pages.served);
        return other;
    };
    const std::vector<Case> cases = {
        {"set on an item of an unchanged section", [&] { items[4]->setSelected(true); }},
        {"an array handed before, changed afterwards",
         [&] {
             // In the listing that comes next, the one not shown now.
             auto other = flaggedEarlier("in the first section");
             (*pages.next()[0].mutableArray())[2] = pf::Value(other);
         }},
        {"a section rebuilt with another object in an item's place",
         [&] {
             auto other = flaggedEarlier("in the second section");
             // Copies the section into a new array, so the slot receives a different array of
             // equal length with one entry exchanged.
             pf::Array rebuilt = *pages.next()[1].array();
             rebuilt[7] = pf::Value(other);
             pages.next()[1] = pf::Value(rebuilt);
         }},
    };
    for (const auto& c : cases) {
        c.flag();
        // The first page shows the listing the case changed, the second shows its counterpart.
        // Both must come out clear, and each adds five entries.
        arrive(pages.served + 5);
        arrive(pages.served + 5);
        EXPECT_EQ(selectionCount(), 0u) << c.what;
        const auto entries = shown();
        EXPECT_EQ(entries.size(), pages.served) << c.what;
        for (std::size_t i = 0; i < entries.size(); ++i)
            EXPECT_FALSE(entries[i]->selected()) << c.what << ", entry " << i;
        for (const auto& other : planted) EXPECT_FALSE(other->selected()) << c.what << ", " << *other->title();
    }
}

// The scroll focusing after a page finds its item where the table category
// does, through pages of shared and rebuilt sections, arrays changed after
// they were handed and items listed twice; asked again and again, as the
// positions it keeps are built on a second look.
TEST_F(ItemListActionsTest, TheItemToFocusIsFoundWhereTheTableCategoryFindsItThroughEveryPage) {
    for (const long state : {0L, 1L}) {
        SCOPED_TRACE(state ? "selecting" : "clearing the marks");
        auto screen = list(7);
        screen->viewWillAppear(false);
        screen->viewDidAppear(false);
        pf::UITestDriver::runUntilIdle();
        screen->sharedOrOwnActionBarProxy()->layoutForState(state);
        constexpr std::size_t kPerSection = 20;
        std::vector<std::shared_ptr<VLVideoItem>> items;
        for (std::size_t i = 0; i < 5 * kPerSection; ++i) items.push_back(video("f" + std::to_string(i)));
        // Asked for along with the listed items, so the lookup must also agree with the table
        // category that an item is absent.
        auto outside = video("not listed");
        SectionedPages pages(screen, items, kPerSection);
        // Takes the table category's answer as the reference and compares presence first, then
        // section and row. For an item listed twice, this pins down which of its places is
        // returned.
        auto expectAsTheCategory = [&](const char* what) {
            ASSERT_TRUE(screen->dataHelper().currentDataSource().isDictionary()) << what;
            std::vector<pf::ObjectPtr> asked(items.begin(), items.end());
            asked.push_back(outside);
            for (int round = 0; round < 3; ++round) {
                for (const auto& item : asked) {
                    const auto expected = currentIndexPathOfItem(
                        screen->tableView(), item, screen->dataHelper().currentDataSource(), screen->rowCellCount());
                    const auto path = screen->indexPathOfItemInSections(item);
                    ASSERT_EQ(path.has_value(), expected.has_value()) << what << ", round " << round;
                    if (path) {
                        EXPECT_EQ(path->section, expected->section) << what;
                        EXPECT_EQ(path->row, expected->row) << what;
                    }
                }
            }
        };
        struct Step {
            const char* what;
            std::function<void()> change;  // done to the listings before the next page
        };
        const std::vector<Step> steps = {
            {"a first page", [] {}},
            {"a page filling the second section", [] {}},
            {"a page over three sections", [] {}},
            {"an item listed again at the start of a handed array, changed afterwards",
             [&] {
                 pf::Array* section = pages.next()[1].mutableArray();
                 // Item 30 now stands at row 0 of the second section as well as at its own place,
                 // moved from row 10 to 11. The section holds 21 entries, so the next page appends
                 // nothing to it.
                 section->insert(section->begin(), pf::Value(items[30]));
             }},
            {"a section rebuilt with an item moved to its front",
             [&] {
                 pf::Array rebuilt = *pages.next()[0].array();
                 // Moves the sixth entry to the front and shifts the first five back by one: 5, 0,
                 // 1, 2, 3, 4, 6 and so on.
                 std::rotate(rebuilt.begin(), rebuilt.begin() + 5, rebuilt.begin() + 6);
                 pages.next()[0] = pf::Value(rebuilt);
             }},
            {"an item of a later section listed in an earlier one",
             [&] { pages.next()[0].mutableArray()->push_back(pf::Value(items[75])); }},
            {"the rest", [] {}},
        };
        // Matched to steps by index, so both need the same length, and the counts must not fall.
        // With 20 per section, 15 stays within one section, 30 reaches the second and 50 the
        // third.
        const std::size_t counts[] = {15, 30, 50, 60, 70, 80, 100};
        for (std::size_t i = 0; i < steps.size(); ++i) {
            steps[i].change();
            pages.arrive(counts[i]);
            expectAsTheCategory(steps[i].what);
            // The same count again shows the other listing, which lacks the step's change, so
            // positions kept from the page before would be wrong here.
            pages.arrive(counts[i]);
            expectAsTheCategory(steps[i].what);
        }
    }
}

TEST_F(ItemListActionsTest, RunningFileOperationsAndAggregatesDoNotCountAsSelectable) {
    auto screen = list();
    pf::Array entries{pf::Value(pf::Dictionary{{"currentExecutingFileOperation", 0}}),
                      pf::Value(pf::Dictionary{{"currentExecutingFileOperation", 2}}), pf::Value(video("a")),
                      pf::Value(video("b")), pf::Value("text")};
    screen->dataHelper().setDataSource(pf::Value(entries));
    // The dictionary with operation 0 and the two videos count; the one with operation 2 and the
    // plain string do not.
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
    // Set again after editing starts, so the taps begin from two known entries whatever setEditing
    // did with the list.
    screen->dataHelper().setEditableDataSource(pf::Value(pf::Array{pf::Value(a), pf::Value(b)}));
    screen->cellItemViewItemTappedForDelete(nullptr, a);
    ASSERT_EQ(screen->dataHelper().editableDataSource().count(), 1u);
    EXPECT_EQ((*screen->dataHelper().editableDataSource().array())[0].object(), b);
    // A second tap on an item already removed must change nothing, and in particular must not take
    // the remaining entry.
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
    // The pushed screen would go back on a swipe, so selection mode alone accounts for the count
    // staying at 0. The state is set to 0 again before the swipe that counts.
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
    // 175 stored favourites leave room for exactly five, so the selection below can be tried at
    // the limit and one past it.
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
    // 175 stored plus 5 selected makes 180, which still passes: the limit itself is allowed.
    screen->prepareScreenForFileOperation(kAddToFavorites);
    EXPECT_FALSE(VLAlertManager::sharedManager()->isDisplayingAlert()) << "180 in all is allowed";
    VLDataManager::sharedInstance()->addLocalPlaylistItem(video("sixth"));
    screen->prepareScreenForFileOperation(kAddToFavorites);
    // Accepts an alert that is already showing or one still waiting in the queue, since either
    // means the limit was noticed.
    EXPECT_TRUE(VLAlertManager::sharedManager()->isDisplayingAlert() ||
                !VLAlertManager::sharedManager()->alertQueue().empty())
        << "181: the limit alert";
    // Clears the limit alert first, or the empty queue expected below would not show that the next
    // call raised nothing. The six items are still selected, so the operation alone differs.
    VLAlertManager::sharedManager()->discardAllAlerts();
    screen->prepareScreenForFileOperation(1);
    EXPECT_TRUE(VLAlertManager::sharedManager()->alertQueue().empty()) << "other operations are not checked";
}

}  // namespace
