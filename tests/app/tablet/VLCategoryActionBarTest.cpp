// The category screen's filters header and action-bar answers: the hint
// bar only on the four media kinds, applying and clearing a filter purging
// the stored pages and fetching once, marking that refuses items whose
// selection is not permitted, the media-scan guard with its hint, and a
// blank search keyword.

#include <gtest/gtest.h>

#include "app/actionbar/VLHintBarDisplayHandler.h"
#include "app/actionbar/VLHintBarView.h"
#include "app/toolkit/VLAttributedLabel.h"
#include "app/content/VLDataManager.h"
#include "app/content/VLFileOperationProxy.h"
#include "app/core/VLMediaCategoryItem.h"
#include "app/foundation/VLLanguageSettings.h"
#include "tests/app/tablet/TabletTestSupport.h"

namespace {

using tablettest::TabletTest;

/// The text the screen's hint bar shows.
std::string actionBarHintText(VLCategoryViewController& screen) {
    // A missing writer, view or label gives the same empty string as a label without text, so a
    // test that compares hints has to assert first that the view exists.
    auto writer = screen.sharedActionBarProxy()->hintBarWriter();
    if (!writer || !writer->hintBarView() || !writer->hintBarView()->hintBarlabel()) return "";
    std::string text;
    // The label keeps its text in pieces; joining them in order makes the comparison independent
    // of where the text is split.
    for (const auto& element : writer->hintBarView()->hintBarlabel()->elements()) text += element->text();
    return text;
}

class VLCategoryActionBarTest : public TabletTest {
protected:
    void SetUp() override {
        // The base fixture is set up first. The flush is needed because marking writes to a shared
        // playlist, where items left from before would add to this test's counts.
        TabletTest::SetUp();
        VLDataManager::sharedInstance()->flushPlaylistLocal();
    }
    void TearDown() override {
        // The playlist and the scanning flag live in shared instances that outlast the fixture.
        // Resetting them here also covers a test that an ASSERT ended while a scan was switched
        // on.
        VLDataManager::sharedInstance()->flushPlaylistLocal();
        VLPelloranConnectionManager::sharedInstance()->setIsScanning(false);
        TabletTest::TearDown();
    }
    long listings(const std::string& name) const {
        long n = 0;
        // Counts by exact name over the whole record, so a test that wants the calls of one step
        // clears the record before it.
        for (const auto& c : network->calls) n += c.name == name ? 1 : 0;
        return n;
    }
    /// Items stored with identifiers, as listings store them.
    static pf::Array actionBarKeyedItems(long count) {
        pf::Array out = tablettest::tabletNumberedItems(count);
        // Numbering starts at 1: the item at index 0 gets "1" and the one at index 3 gets "4".
        long id = 1;
        for (auto& v : out) v.objectAs<VLBaseItem>()->setEntityID(std::to_string(id++));
        return out;
    }
};

TEST_F(VLCategoryActionBarTest, OnlyTheFourMediaKindsHaveTheFiltersHintBar) {
    for (unsigned long type : {1ul, 2ul, 3ul, 4ul, 7ul, 8ul, 12ul, 13ul}) {
        SCOPED_TRACE(type);
        auto screen = showCategory(type);
        // Checks both directions at once: type 4 must have a bar, and for type 7 both sides are
        // false, so a bar there would fail.
        EXPECT_EQ(screen->filtersHintBar() != nullptr, type <= 4);
        if (screen->filtersHintBar()) {
            EXPECT_DOUBLE_EQ(screen->filtersHintBar()->frame().size.height, 40);
            EXPECT_DOUBLE_EQ(screen->filtersHintBar()->frame().size.width, screen->tableView()->frame().size.width);
        }
        windows.clear();
        pf::UITestDriver::runUntilIdle();
    }
}

TEST_F(VLCategoryActionBarTest, ApplyingAndClearingAFilterPurgeTheStoredPagesAndFetchOnce) {
    auto screen = showCategory(1);
    ASSERT_EQ(listings("fetchVideosInRange"), 1);
    network->answer(contenttest::deviceItems(0, 28), 100, 1);
    ASSERT_TRUE(pump([&] { return screen->dataHelper().totalNumberOfDataSourceItems() == 28; }));
    // The key is read once, before any filter is set, and each later call of stored() looks under
    // this same key.
    const std::string key = screen->fetchContentHandler()->currentFetchKeyForDirection(0);
    auto stored = [&] {
        auto items = contentHandlerItemsForFetchInContext(key, "VLVideoItem", 0, 0, 1000, main());
        return items ? items->size() : std::size_t{0};
    };
    // Without this starting count of 28, the zeros expected below would not show that anything was
    // purged.
    ASSERT_EQ(stored(), 28u);

    struct Step {
        const char* name;
        bool applied;
        std::function<void()> act;
    };
    // The order matters: both steps run on the same screen, and the clear step removes the filter
    // that the apply step put in place.
    const Step steps[] = {
        {"apply", true, [&] { screen->filtersDonePressed(nullptr); }},
        {"clear", false, [&] { screen->didPressClearFilters(); }},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.name);
        // The selection has to be in the store before the done button's handler runs. The clear
        // step stores nothing and works on what is left from the first.
        if (step.applied) tablettest::storeFilterSelection(1, "genre", {"Drama", "Comedy"}, 1);
        // Drops the calls of earlier steps; otherwise the opening fetch would be counted too and
        // the first step would see 2 instead of 1.
        network->calls.clear();
        step.act();
        pf::UITestDriver::runUntilIdle();
        EXPECT_EQ(listings("fetchVideosInRange"), 1) << "fetched again, once";
        // Checked while the new fetch is still unanswered, so the zero comes from the purge and
        // not from what the reply stores.
        EXPECT_EQ(stored(), 0u) << "the stored pages were purged";
        EXPECT_EQ(screen->shouldAddFiltersHeader(), step.applied);
        network->answer(contenttest::deviceItems(0, 28), 100, 1);
        ASSERT_TRUE(pump([&] { return !screen->fetchContentHandler()->fetchingContent(); }));
        // The screen's answer about the header changes as soon as the step has run, but the
        // table's header view is checked after the fetch has ended.
        EXPECT_EQ(screen->tableView()->tableHeaderView() != nullptr, step.applied);
        EXPECT_EQ(screen->tableView()->tableHeaderView(), step.applied ? screen->filtersHintBar() : nullptr);
    }
    // A newly created proxy for type 1 is asked, so the check does not rely on anything the screen
    // holds.
    EXPECT_FALSE(VLFiltersProxy::create(1)->formatedArgumentForSelectedFiltersExcludingCategory(nullptr))
        << "the stored selection was cleared";
}

TEST_F(VLCategoryActionBarTest, MarkingRefusesItemsWhoseSelectionIsNotPermitted) {
    auto screen = showCategory(7);
    pf::Array items = actionBarKeyedItems(4);
    // Two are busy in a file operation: their selection is not permitted.
    items[1].objectAs<VLBaseItem>()->setCurrentExecutingFileOperation(1);
    // The two busy items carry different operation values, 1 and 2, so the refusal is not tied to
    // one of them.
    items[3].objectAs<VLBaseItem>()->setCurrentExecutingFileOperation(2);
    deliver(*screen, items, 4);
    screen->markDataAsSelected(true);
    const auto selection = VLDataManager::sharedInstance()->localPlaylists();
    // Of the indexes 0 to 3, 1 and 3 are refused, which leaves items 0 and 2 in their list order.
    // The size is asserted because the next lines index into the result.
    ASSERT_EQ(selection.size(), 2u);
    EXPECT_EQ(selection[0], items[0].objectAs<VLBaseItem>());
    EXPECT_EQ(selection[1], items[2].objectAs<VLBaseItem>());
    EXPECT_FALSE(items[1].objectAs<VLBaseItem>()->selected());
    // A selection shows in three places that must agree: the shared playlist, the item's own flag
    // and the screen's list.
    EXPECT_EQ(screen->selectedDataItems().size(), 2u);
    screen->markDataAsSelected(false);
    EXPECT_TRUE(VLDataManager::sharedInstance()->localPlaylists().empty());
    EXPECT_FALSE(items[0].objectAs<VLBaseItem>()->selected());
}

TEST_F(VLCategoryActionBarTest, AListOfMediaCategoriesOnlyIsNotMarked) {
    auto screen = showCategory(1);
    auto category = std::make_shared<VLMediaCategoryItem>();
    // The category has an identifier, so a missing one cannot be the reason it stays unmarked.
    category->setEntityID(std::string("9"));
    deliver(*screen, pf::Array{pf::Value(pf::ObjectPtr(category))}, 1);
    screen->markDataAsSelected(true);
    EXPECT_TRUE(VLDataManager::sharedInstance()->localPlaylists().empty());
}

TEST_F(VLCategoryActionBarTest, TheMediaScanRefusesCopyMoveAndDeleteButNotLocalFolders) {
    struct Case {
        const char* name;
        bool scanning;
        long operation;
        unsigned long type;
        bool goesOn;
    };
    // A refusal takes three things together: a running scan, a copy, move or delete, and a type
    // other than 8. The three cases that go on each lack one of them.
    const Case cases[] = {
        {"no scan, a delete", false, VLFileOperationProxyDelete, 7, true},
        {"scan, a copy", true, VLFileOperationProxyCopy, 7, false},
        {"scan, a move", true, VLFileOperationProxyMove, 7, false},
        {"scan, a delete", true, VLFileOperationProxyDelete, 1, false},
        {"scan, no file operation", true, VLFileOperationProxyNone, 7, true},
        {"scan, a move in a local folder", true, VLFileOperationProxyMove, 8, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = showCategory(c.type);
        ASSERT_TRUE(screen->sharedActionBarProxy()->hintBarWriter()->hintBarView());
        // Taken before the guard runs, because an operation that goes on must leave the hint as it
        // was, whatever it was.
        const std::string before = actionBarHintText(*screen);
        VLPelloranConnectionManager::sharedInstance()->setIsScanning(c.scanning);
        screen->fileOperationProxy()->setFileOperationType(c.operation);
        // Read the result against the name: true means the operation may go on, false means it was
        // refused and the hint was shown.
        EXPECT_EQ(screen->isPerformingDataBaseIndexing(), c.goesOn);
        if (c.goesOn) {
            EXPECT_EQ(actionBarHintText(*screen), before);
        } else {
            // The key has the control character \x10 after "Unable", while the label must show an
            // ordinary space in that place.
            EXPECT_EQ(actionBarHintText(*screen),
                      "Unable to perform the requested operation while building the media library")
                << "a plain space on the screen";
        }
        windows.clear();
        pf::UITestDriver::runUntilIdle();
    }
    // The table's key keeps its control character.
    EXPECT_EQ(std::string(VLCategoryViewController::kMediaScanHintKey).substr(0, 7), "Unable\x10");
}

TEST_F(VLCategoryActionBarTest, ABlankSearchKeywordIsNoSearch) {
    auto screen = showCategory(1);
    for (const auto& [keyword, searching] :
         std::vector<std::pair<std::optional<std::string>, bool>>{{std::nullopt, false},
                                                                  {std::string(""), false},
                                                                  {std::string("   "), false},
                                                                  {std::string("cat"), true}}) {
        // The same screen takes the keywords in turn. Three spaces count as no search, so the
        // length of the keyword alone does not decide.
        screen->setSearchKeyword(keyword);
        EXPECT_EQ(screen->isDuringSearch(), searching) << "'" << keyword.value_or("nil") << "'";
    }
}

}  // namespace
