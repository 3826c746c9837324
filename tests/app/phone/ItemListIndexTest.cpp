// The phone's item list screen where it places the table: the letter strip's
// jumps to a loaded section or to the nearest one, a refetch from a letter
// when the letter lies in pages not loaded, the scroll position after a page
// (the item the user was looking at, the end when paging up, the top when
// paging down), the first page's top with the filters header, and the search
// key's changes.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/connection/VLPelloranConnectionManager.h"
#include "app/content/VLContentHandler.h"
#include "app/content/VLContentTypeTables.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/NSArray_Additions.h"
#include "app/foundation/VLAlertManager.h"
#include "app/foundation/VLConstants.h"
#include "app/phone/VLItemBaseViewControlleriPhone.h"
#include "app/phone/VLItemListNeighbours.h"
#include "app/toolkit/UITableView_Additions.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/UITestDriver.h"
#include "tests/app/core/ItemTestSupport.h"
#include "support/app/ScreenSeamDoubles.h"

namespace {

/// Records each fetch's letter and search key; a test hands the page over.
class LetterPages : public VLContentHandler {
public:
    // What one fetch asked for. An absent letter or search key is kept as absent, so tests can
    // tell it from an empty string.
    struct Asked {
        std::optional<std::string> letter, search;
        long direction;
    };
    // Grows by one entry per fetch. Tests note the size before an action and compare afterwards,
    // and back() is then the fetch that action caused.
    std::vector<Asked> asked;
    bool fetchPageWithRange(pf::Range, long, long, const std::optional<std::string>& letter,
                            const std::optional<std::string>& search, const std::shared_ptr<VLBaseItem>&,
                            long direction) override {
        asked.push_back({letter, search, direction});
        // Stays set until hand() delivers the page, so the handler looks busy in between, as
        // during a real fetch.
        fetchingContent_ = true;
        return true;
    }
    /// Hands over `sections` holding `items`; `more`: a later page exists.
    void hand(const pf::Array& items, const pf::Value& sections, bool more) {
        // The counts are written before the block runs, since the screen may consult them while
        // taking the page. With 40 items and more set they read 40 given of 140; without it, 40 of
        // 40, which leaves no next page.
        auto& down = fetchStateForDirection(0);
        down.totalNumberOfDataItemsGivenToRequester = static_cast<long long>(items.size());
        down.totalNumberOfDataItems = static_cast<long long>(items.size()) + (more ? 100 : 0);
        // A copy is called, so the block stays alive even if running it replaces the handler's
        // own.
        auto block = completionBlock_;
        // Cleared before the call and not after it: a fetch started from inside the block sets the
        // flag again, and that must not be wiped out.
        fetchingContent_ = false;
        if (block) block(pf::Value(items), pf::Value(items), sections, items.size() + (more ? 100 : 0), nullptr);
    }
};

// Each test calls open() and then hand(): the first makes a screen whose fetches are recorded, the
// second answers with a page and lets the table settle. Touches and scroll checks rely on that
// settled table.
class ItemListIndexTest : public itemtest::ItemStoreTest {
protected:
    void SetUp() override {
        itemtest::ItemStoreTest::SetUp();
        pf::UITestDriver::reset();
        VLItemListNeighboursProvider::setCurrent(std::make_shared<NullItemListNeighbours>());
    }
    void TearDown() override {
        // Released before the shared neighbours, alerts and connection manager are reset, so the
        // screen does not outlive what it was using.
        screen.reset();
        VLItemListNeighboursProvider::setCurrent(std::make_shared<VLItemListAppNeighbours>());
        VLAlertManager::sharedManager()->discardAllAlerts();
        pf::UITestDriver::runUntilIdle();
        VLPelloranConnectionManager::resetSharedInstance();
        pf::UITestDriver::reset();
        itemtest::ItemStoreTest::TearDown();
    }
    /// A video list of rows, shown, its first page asked for.
    void open(long sortingType = 1) {
        // A second open() within a test replaces both the screen and the handler, so the list of
        // recorded fetches starts again from empty. The stored items in madeItems are kept.
        screen = VLItemBaseViewControlleriPhone::create();
        screen->displayProxy()->setContentType(1);
        screen->displayProxy()->setListStyle(2);
        screen->displayProxy()->setSortingType(sortingType);
        pages = std::make_shared<LetterPages>();
        // Attached before the view loads, so the first fetch is recorded too; counts in the tests
        // include it.
        screen->setFetchContentHandler(pages);
        screen->loadViewIfNeeded();
        screen->view()->setFrame(pf::Rect(0, 0, 320, 480));
        // A fixed height of 430 shows only part of a page of 20 rows or more, which is what makes
        // a jump visible in the first row on screen.
        screen->tableView()->setFrame(pf::Rect(0, 50, 320, 430));
        screen->viewWillAppear(false);
        screen->viewDidAppear(false);
    }
    /// Ten videos under each key, as the sectioned data of a page.
    void hand(const std::vector<std::string>& keys, bool more = false) {
        // Refilled in section order, so an index splits into section and row: items[25] is row 5
        // of the third key.
        items = pf::Array{};
        pf::Dictionary sections;
        pf::Array keyList;
        for (std::size_t k = 0; k < keys.size(); ++k) {
            pf::Array inSection;
            for (int i = 0; i < 10; ++i) {
                // The same titles come back as the same stored items, as from the store.
                const std::string title = keys[k] + std::to_string(i);
                // A reference into the map: an unknown title yields an empty value that is filled
                // in place, and a known one gives back the same item. The return to a remembered
                // item after a page depends on this.
                auto& made = madeItems[title];
                if (made.isNone())
                    made = pf::Value(
                        VLVideoItem::itemWithDictionary(itemtest::json("{\"title\":\"" + title + "\"}"), main()));
                inSection.push_back(made);
                items.push_back(made);
            }
            keyList.push_back(keys[k]);
            // Rows are filed under the section's position, while the titles travel in keyList.
            // Both must follow the same order, or headers and rows would drift apart.
            sections.set(VLSectionKey(k), inSection);
        }
        sections.set(VLAlphaSortSectionsKey, keyList);
        pages->hand(items, pf::Value(sections), more);
        settleTable();
    }
    void settleTable() {
        // Queued work runs before the layout, because it may still change the rows or the offset
        // that the layout is to settle.
        pf::UITestDriver::runUntilIdle();
        screen->tableView()->layoutIfNeeded();
    }
    std::optional<pf::IndexPath> firstVisible() {
        settleTable();
        // Settles first, so callers can ask right after an action. The result is empty when no row
        // is visible.
        return indexPathOfFirstVisibleRow(*screen->tableView());
    }
    bool lastRowVisible() {
        settleTable();
        auto& table = *screen->tableView();
        // Needs a table with at least one section and a row in the last one; with no sections the
        // index would be -1.
        const long section = table.numberOfSections() - 1;
        const pf::IndexPath last{section, table.numberOfRowsInSection(section) - 1};
        for (const auto& p : table.indexPathsForVisibleRows())
            if (p == last) return true;
        return false;
    }
    /// Touches `letter` on the strip.
    void touch(const std::string& letter) {
        // The strip reports a position, not a letter, so the lookup must use the order the strip
        // is in: reversed when the content order mode is 2.
        const auto letters = arrayWithLettersOfTheAlphabetReversed(screen->displayProxy()->contentOrderMode() == 2);
        for (std::size_t i = 0; i < letters.size(); ++i) {
            if (letters[i] == letter) {
                screen->indexViewDidSelectIndex(*screen->indexView(), i);
                return;
            }
        }
        // Records a failure without stopping the test, so a misspelt letter does not pass as a
        // touch that did nothing.
        ADD_FAILURE() << "no letter " << letter;
    }

    std::shared_ptr<VLItemBaseViewControlleriPhone> screen;
    std::shared_ptr<LetterPages> pages;
    pf::Array items;
    // Keyed by title and kept for the whole test, across several pages and several screens.
    std::map<std::string, pf::Value> madeItems;
};

TEST_F(ItemListIndexTest, TheStripJumpsToTheLetterOrTheNearestLoadedSection) {
    open();
    hand({"A", "C", "F", "K"});
    ASSERT_EQ(screen->tableView()->numberOfSections(), 4);
    struct Case {
        const char* letter;
        std::optional<long> section;  // the first visible row's section; none: the table stays where it was
        bool staysSuspended;
    };
    // With A, C, F and K loaded, a missing letter goes to the next section after it: D lands on F,
    // section 2, and B on C, section 1. Z has nothing after it and leaves the table alone, while #
    // goes to the top and keeps scroll-based actions suspended.
    for (const Case& c : {Case{"C", 1, false}, Case{"D", 2, false}, Case{"B", 1, false}, Case{"K", 3, false},
                          Case{"#", 0, true}, Case{"Z", std::nullopt, false}}) {
        SCOPED_TRACE(c.letter);
        // Every case starts from the same scrolled position, so one letter's jump does not carry
        // over into the next case.
        screen->tableView()->setContentOffset(pf::Point{0, 130});
        const auto before = firstVisible();
        touch(c.letter);
        const auto after = firstVisible();
        ASSERT_TRUE(after);
        if (c.section) {
            EXPECT_EQ(after->section, *c.section);
            EXPECT_EQ(after->row, 0);
        } else {
            EXPECT_EQ(after, before);
        }
        EXPECT_EQ(screen->shouldSkipScrollBasedActions, c.staysSuspended);
        // Reports the end of the scroll by hand. The case after # expects the suspension to be
        // gone, although # itself leaves it set.
        screen->scrollViewDidEndDecelerating(screen->tableView());
    }
    EXPECT_EQ(pages->asked.size(), 1u) << "everything was loaded: no refetch";
}

TEST_F(ItemListIndexTest, ALetterOutsideTheLoadedPagesRefetchesFromIt) {
    struct Case {
        long sortingType;
        std::vector<std::string> keys;
        const char* touched;
        std::optional<std::string> fetchedFrom;
    };
    // In ascending order M is fetched from M itself. In descending order the fetch starts from N,
    // the letter just ahead of M, and Z has no letter ahead of it, so its fetch carries none.
    for (const Case& c :
         {Case{1, {"A", "B"}, "M", "M"}, Case{2, {"B", "A"}, "M", "N"}, Case{2, {"B", "A"}, "Z", std::nullopt}}) {
        SCOPED_TRACE(std::string(c.touched) + " sorting " + std::to_string(c.sortingType));
        open(c.sortingType);
        // A later page has to exist. When everything is loaded, a missing letter leads to the
        // nearest section and not to a fetch.
        hand(c.keys, true);
        ASSERT_TRUE(screen->nextPageAvailable());
        const std::size_t asked = pages->asked.size();
        touch(c.touched);
        ASSERT_EQ(pages->asked.size(), asked + 1);
        EXPECT_EQ(pages->asked.back().letter, c.fetchedFrom);
        EXPECT_EQ(pages->asked.back().direction, 0);
        // Remembers the letter that was fetched from, which in descending order is N and not the M
        // that was touched.
        EXPECT_EQ(screen->lastSelectedIndexCharacter(), c.fetchedFrom);
        EXPECT_EQ(screen->dataHelper().totalNumberOfDataSourceItems(), 0) << "the list empties for the letter";
        // The remembered item belonged to the emptied list; if it were kept, it could compete with
        // the chosen letter once the new page arrives.
        EXPECT_FALSE(screen->referenceVisibleItem);
        EXPECT_FALSE(screen->shouldSkipScrollBasedActions);
    }
    // A letter that is loaded is jumped to even with more pages.
    open();
    hand({"A", "B", "C"}, true);
    const std::size_t asked = pages->asked.size();
    touch("B");
    EXPECT_EQ(pages->asked.size(), asked);
    EXPECT_EQ(firstVisible()->section, 1);
}

TEST_F(ItemListIndexTest, AfterAPageTheTableReturnsToTheItemOrGoesToAnEnd) {
    open();
    // Each page here claims a later one, because getNextPage() has to succeed again for every step
    // below.
    hand({"A", "C", "F", "K"}, true);
    EXPECT_EQ(firstVisible(), (pf::IndexPath{0, 0}));

    // The item the user was looking at comes back to the top.
    screen->referenceVisibleItem = items[25].object();
    ASSERT_TRUE(screen->getNextPage());
    hand({"A", "C", "F", "K"}, true);
    EXPECT_EQ(firstVisible(), (pf::IndexPath{2, 5}));

    // Paging up with nothing to return to: the end.
    screen->referenceVisibleItem = nullptr;
    // Without a remembered item the direction decides: 3 ends at the last row, and 4 further down
    // ends at the top.
    screen->setScrollDirection(3);
    ASSERT_TRUE(screen->getNextPage());
    hand({"A", "C", "F", "K"}, true);
    EXPECT_TRUE(lastRowVisible());

    // Paging down with an item that is no longer there: the top.
    screen->referenceVisibleItem =
        pf::Value(VLVideoItem::itemWithDictionary(itemtest::json("{\"title\":\"gone\"}"), main())).object();
    // The remembered item is in no page handed over, so the search for it fails and the direction
    // takes over.
    screen->setScrollDirection(4);
    ASSERT_TRUE(screen->getNextPage());
    hand({"A", "C", "F", "K"}, true);
    EXPECT_EQ(firstVisible(), (pf::IndexPath{0, 0}));

    // Entered at a letter: its section.
    screen->didSelectLetter(std::string("F"));
    hand({"C", "F", "K"}, true);
    EXPECT_EQ(firstVisible(), (pf::IndexPath{1, 0}));
}

TEST_F(ItemListIndexTest, TheFirstPagePutsTheFiltersHeaderInAndAPullReturnsToTheTop) {
    open();
    // Asked for before any page arrives. The bar exists at once, but it is checked as the table's
    // header only after the first page.
    screen->setShouldAddFiltersHeader(true);
    ASSERT_TRUE(screen->filtersHintBar());
    hand({"A", "B"});
    EXPECT_EQ(screen->tableView()->tableHeaderView(), screen->filtersHintBar()->view());
    EXPECT_FALSE(screen->isTheFirstPageFetch);

    screen->tableView()->setContentOffset(pf::Point{0, 300});
    // The request is good for one call: scrollToTopIfNeeded() clears it, which is why the second
    // call below leaves the offset at 300.
    screen->wasPullToRefreshPerformed = true;
    screen->scrollToTopIfNeeded();
    EXPECT_EQ(screen->tableView()->contentOffset().y, 0);
    EXPECT_FALSE(screen->wasPullToRefreshPerformed);

    // A later page leaves the table where the focusing put it.
    screen->tableView()->setContentOffset(pf::Point{0, 300});
    screen->scrollToTopIfNeeded();
    EXPECT_EQ(screen->tableView()->contentOffset().y, 300);
}

TEST_F(ItemListIndexTest, ASearchKeyRefetchesOnlyWhenItChanges) {
    struct Case {
        std::optional<std::string> before, key, after;
        bool fetched;
    };
    // An empty key and an absent one both mean no search. Going from none to an empty key is
    // therefore no change, while going from cat to an empty key drops the search and fetches
    // again.
    for (const Case& c : {Case{"cat", "cat", "cat", false}, Case{std::nullopt, "", std::nullopt, false},
                          Case{std::nullopt, std::nullopt, std::nullopt, false}, Case{"cat", "", std::nullopt, true},
                          Case{"cat", std::nullopt, std::nullopt, true}, Case{std::nullopt, "dog", "dog", true},
                          Case{"cat", "dog", "dog", true}}) {
        SCOPED_TRACE(c.before.value_or("-") + " -> " + c.key.value_or("-"));
        open();
        // Sets the starting key directly, before the first page, and the count is taken after that
        // page, so only the fetch made by performSearchWithKey() is measured.
        screen->setSearchText(c.before);
        hand({"A"});
        const std::size_t asked = pages->asked.size();
        screen->performSearchWithKey(c.key);
        EXPECT_EQ(screen->searchText(), c.after);
        EXPECT_EQ(pages->asked.size(), asked + (c.fetched ? 1 : 0));
        if (c.fetched) {
            EXPECT_EQ(pages->asked.back().search, c.after);
            EXPECT_EQ(screen->dataHelper().totalNumberOfDataSourceItems(), 0) << "emptied for the new key";
        }
    }
}

TEST_F(ItemListIndexTest, SectionHeadersShowTheirKeysAndNothingWithoutSections) {
    open();
    hand({"A", "C"});
    ASSERT_TRUE(screen->dataHelper().isSectionEnabled());
    auto textOf = [&](long section) {
        auto header =
            std::dynamic_pointer_cast<pf::TableViewCell>(screen->viewForHeaderInSection(screen->tableView(), section));
        // The marker keeps a missing header apart from one with empty text; a section past the
        // last key must give the latter.
        return header && header->textLabel() ? header->textLabel()->text() : std::string("(none)");
    };
    EXPECT_EQ(textOf(0), "A");
    EXPECT_EQ(textOf(1), "C");
    EXPECT_EQ(textOf(2), "") << "beyond the keys";
    EXPECT_EQ(screen->heightForHeaderInSection(screen->tableView(), 0), 25.0);
    // Switches sections off over the same data, so the vanished header and its zero height come
    // from the setting and not from an empty list.
    screen->dataHelper().setIsSectionEnabled(false);
    EXPECT_FALSE(screen->viewForHeaderInSection(screen->tableView(), 0));
    EXPECT_EQ(screen->heightForHeaderInSection(screen->tableView(), 0), 0.0);
}

TEST_F(ItemListIndexTest, ThePhotoViewersNextBatchComesThroughTheScreenThenTheCaller) {
    open();
    hand({"A", "B"}, true);
    int called = 0;
    const std::size_t asked = pages->asked.size();
    // False asks for the batch before the loaded one. There is none, so neither a fetch nor the
    // callback follows.
    screen->refreshDataSourceWithNextPage(false, [&] { ++called; });
    EXPECT_EQ(pages->asked.size(), asked) << "no earlier page: nothing asked";
    screen->refreshDataSourceWithNextPage(true, [&] { ++called; });
    ASSERT_EQ(pages->asked.size(), asked + 1);
    EXPECT_EQ(pages->asked.back().direction, 0);
    // Answers the pending fetch and declares it the last page, which sets up the final request
    // with nothing left to load.
    hand({"A", "B", "C"}, false);
    EXPECT_EQ(called, 1);
    EXPECT_EQ(screen->dataHelper().totalNumberOfDataSourceItems(), 30) << "the screen took the page first";
    screen->refreshDataSourceWithNextPage(true, [&] { ++called; });
    // The count stays at 1 from the page that did arrive; a caller waiting for this callback must
    // not expect it at the end of the list.
    EXPECT_EQ(called, 1) << "no later page: the caller is not called";
}

}  // namespace
