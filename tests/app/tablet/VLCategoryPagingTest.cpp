// The category screen's paging: one error alert per failing run, the purge
// of stored pages after more than twenty stored fetches (read back from the
// store file with sqlite3), the letter fetch, the first page that waits for
// a rename, and automatic navigation along the device's saved stack.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>

#include "app/content/VLContentTypeTables.h"
#include "app/content/VLDisplayProxy.h"
#include "app/core/VLFolderItem.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/NSError_Additions.h"
#include "app/toolkit/VLActivityIOverlayView.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/app/tablet/TabletTestSupport.h"

namespace {

using tablettest::TabletTest;

// Runs the query in a separate sqlite3 process, so the tests see what has been committed to the
// store file and not what is merely pending in a context. The query ends up between double quotes
// in a shell command, so it must not contain double quotes itself. Error output is folded into the
// result, which makes a failing command show its message in the comparison.
std::string tabletSqlite(const std::string& query) {
    std::string command = "sqlite3 -readonly '" + itemtest::storePath() + "' \"" + query + "\" 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return "popen failed";
    std::array<char, 256> buffer{};
    // A row longer than the buffer arrives in several pieces, and appending puts them together
    // again. The newline of each row is kept, which is why the callers compare with "7\n" and not
    // "7".
    std::string out;
    while (fgets(buffer.data(), buffer.size(), pipe)) out += buffer.data();
    pclose(pipe);
    return out;
}

/// Records what automatic navigation opens instead of opening it.
class OpeningScreen : public VLCategoryViewController {
public:
    // Answers true without calling the base, so the walk counts the step as opened although no
    // screen is pushed and this screen keeps its automatic navigation flag.
    bool handleItemSelection(const std::shared_ptr<VLBaseItem>& item, const std::optional<pf::IndexPath>&,
                             const std::shared_ptr<pf::View>&) override {
        opened.push_back(item);
        return true;
    }
    std::vector<std::shared_ptr<VLBaseItem>> opened;
};

/// Opens a group the base leaves alone in a screen of its own kind, as the category kinds do.
class GroupOpeningScreen : public VLCategoryViewController {
public:
    // The base decides first. The group branch runs when the base declines the item, and it needs
    // a navigation controller to push on; without one the tap stays unhandled.
    bool handleItemSelection(const std::shared_ptr<VLBaseItem>& item, const std::optional<pf::IndexPath>& path,
                             const std::shared_ptr<pf::View>& view) override {
        if (VLCategoryViewController::handleItemSelection(item, path, view)) return true;
        if (!item || !isGroupItem(item.get()) || !navigationController()) return false;
        auto next = VLCategoryViewController::create<GroupOpeningScreen>();
        // Content type, handler and reference item are set before the push, so they are in place
        // by the time the new screen appears and asks for its first page.
        next->displayProxy()->setContentType(item->contentType());
        next->setFetchContentHandler(makeContentHandlerForContentType(item->contentType()));
        next->setReferenceItem(item);
        // The flag is copied to the next screen before it is cleared here. In the opposite order
        // the next screen would receive false and the walk would end after one step.
        next->setShouldAutoNavigate(shouldAutoNavigate());
        setShouldAutoNavigate(false);
        navigationController()->pushViewController(next, false);
        return true;
    }
};

class VLCategoryPagingTest : public TabletTest {
protected:
    // Stores n videos under one fetch identifier, with indexes 0 to n - 1, and saves them before
    // returning, so that sqlite3 can count the rows straight away. The assertion leaves the
    // lambda, not the calling test.
    void storeVideos(const std::string& key, int n) {
        main()->performBlockAndWait([&] {
            for (int i = 0; i < n; ++i) {
                auto v = VLVideoItem::videoItem(main());
                v->setFetchIdentifier(key);
                v->setIdx(i);
                v->setTitle("stored " + std::to_string(i));
            }
            ASSERT_TRUE(main()->save());
        });
    }
    static pf::ErrorPtr deviceError() { return pf::Error::create(kVLQuillonErrorDomain, 601); }
    // Hands an error straight to the screen's completion block, without going through the network
    // object, and then lets the queued work finish so that alert and spinner are settled when the
    // caller looks.
    static void fail(VLCategoryViewController& screen) {
        screen.completionBlock()(pf::Value(), pf::Value(), pf::Value(), 0, deviceError());
        pf::UITestDriver::runUntilIdle();
    }
    // An overlay that exists but has been taken out of its superview counts as down, so both
    // conditions are needed.
    static bool spinnerUp(const VLCategoryViewController& screen) {
        return screen.activityOverlay() && screen.activityOverlay()->superview();
    }
};

TEST_F(VLCategoryPagingTest, AFailingRunShowsOneAlertUntilAFetchSucceeds) {
    auto screen = showCategory(1);
    deliver(*screen, tablettest::tabletNumberedItems(5), 5);
    fail(*screen);
    EXPECT_EQ(alertCount(), 1u);
    // The spinner stays up after the failure while the five old items remain. The successful
    // delivery further down is what removes it.
    EXPECT_TRUE(spinnerUp(*screen));
    EXPECT_EQ(screen->dataHelper().totalNumberOfDataSourceItems(), 5) << "the data shown stays";
    // Clears the first alert, so that the zero below shows the second failure queued nothing.
    VLAlertManager::sharedManager()->discardAllAlerts();
    fail(*screen);
    EXPECT_EQ(alertCount(), 0u) << "a second failure of the run shows no second alert";
    deliver(*screen, tablettest::tabletNumberedItems(5), 5);
    EXPECT_FALSE(spinnerUp(*screen));
    fail(*screen);
    EXPECT_EQ(alertCount(), 1u) << "a success in between allows the next alert";
}

TEST_F(VLCategoryPagingTest, AnAnswerForAScreenNotShownIsDropped) {
    auto screen = showCategory(1);
    screen->navigationController()->pushViewController(pf::ViewController::create(), false);
    // The push has to run to its end before the screen reports itself as not visible; the
    // assertion below guards that precondition for both answers.
    pf::UITestDriver::runUntilIdle();
    ASSERT_FALSE(screen->isVisible());
    deliver(*screen, tablettest::tabletNumberedItems(5), 5);
    fail(*screen);
    EXPECT_EQ(screen->dataHelper().totalNumberOfDataSourceItems(), 0);
    EXPECT_EQ(alertCount(), 0u);
}

// The two counts sit on either side of the limit: 20 keeps the stored pages, 21 deletes them. The
// rows belong to two different identifiers, which shows that the purge covers more than one list's
// pages.
TEST_F(VLCategoryPagingTest, MoreThanTwentyStoredFetchesMakeTheNextFirstPageDeleteEveryStoredPage) {
    struct Case {
        long count;
        bool deleted;
    };
    for (const Case c : {Case{20, false}, Case{21, true}}) {
        SCOPED_TRACE(c.count);
        storeVideos("CT3-FT0-OM1-OC1-FL-SK", 4);
        storeVideos("CT1-FT0-OM1-OC1-FL-SK", 3);
        ASSERT_EQ(tabletSqlite("SELECT COUNT(*) FROM VLBaseItem"), "7\n");
        // The count must be stored before the screen is shown, because showing it asks for the
        // first page and that is when the limit is checked.
        storeOverallPersistentFetchCount(c.count);
        auto screen = showCategory(1);
        ASSERT_FALSE(network->calls.empty()) << "the first page was asked for";
        EXPECT_EQ(tabletSqlite("SELECT COUNT(*) FROM VLBaseItem"), c.deleted ? "0\n" : "7\n");
        // Starting from 20, the seven rows stay and the limit reads as reached afterwards.
        // Starting from 21, the rows go and the limit is no longer reached.
        EXPECT_EQ(maximumOverallPersistentFetchCountReached(), !c.deleted) << "the count starts again after a purge";
        windows.clear();
        screen.reset();
        pf::UITestDriver::runUntilIdle();
        // The case with 20 leaves its seven rows behind. Without this deletion the next case would
        // count 14 rows at its start instead of 7.
        deleteAllContentHandlerItems();
        network->calls.clear();
    }
}

TEST_F(VLCategoryPagingTest, ADeviceChangeMakesTheFirstLevelScreenDeleteEveryStoredPage) {
    auto screen = showCategory(1);
    // The rows are stored once the screen is already up, so the notification, and not the screen's
    // first request, is what removes them.
    storeVideos("CT2-FT0-OM1-OC1-FL-SK", 3);
    pf::NotificationCenter::defaultCenter()->postNotificationName(kConnectedToADifferentPelloranNotification);
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(tabletSqlite("SELECT COUNT(*) FROM VLBaseItem"), "0\n");
    // One request comes from showing the screen and at least one more from the notification. The
    // location of 0 then tells a fresh first page from a request for a following one.
    ASSERT_GE(network->calls.size(), 2u);
    EXPECT_EQ(network->last().range.location, 0u) << "and fetched its first page again";
}

TEST_F(VLCategoryPagingTest, ALetterThatIsNotLoadedIsFetchedAndALoadedOneScrolls) {
    connection->videoSort = true;
    auto screen = showCategory(1);
    ASSERT_EQ(network->calls.size(), 1u);
    // 28 items of a reported total of 1200 leave further pages open, which is the condition for a
    // letter to be fetched rather than scrolled to. The answer is processed later, hence the pump
    // until the items have arrived.
    network->answer(pf::Value(contenttest::deviceItems(0, 28)), 1200);
    ASSERT_TRUE(pump([&] { return screen->dataHelper().totalNumberOfDataSourceItems() > 0; }));
    ASSERT_TRUE(screen->nextPageAvailable());
    ASSERT_TRUE(screen->isTableIndexEnabled());
    // "M" is entry 13 of "#", "A" ... "Z".
    // (The first page's answer may have asked for the next page already.)
    const std::size_t before = network->calls.size();
    screen->indexViewDidSelectIndex(*screen->indexView(), 13);
    ASSERT_EQ(network->calls.size(), before + 1);
    EXPECT_EQ(network->last().letter, "M");
    // The range starts at 0 again instead of going on after the 28 loaded items; the letter
    // carries the position in the list.
    EXPECT_EQ(network->last().range.location, 0u);
    EXPECT_EQ(screen->lastSelectedIndexCharacter(), "M");
    EXPECT_TRUE(screen->shouldLetterJump());
}

TEST_F(VLCategoryPagingTest, ALoadedLetterScrollsWithoutARequest) {
    connection->videoSort = true;
    auto screen = showCategory(1);
    std::vector<std::pair<std::string, pf::Array>> sections;
    for (const char* letter : {"A", "B", "C"})
        sections.emplace_back(letter, tablettest::tabletNumberedItems(30, letter));
    pf::Array all;
    for (const auto& s : sections) all.insert(all.end(), s.second.begin(), s.second.end());
    // Three sections of 30 items with a total of 90 make the list complete, so no next page is
    // available and a letter can be answered from the loaded data.
    deliver(*screen, all, 90, tablettest::tabletSections(sections));
    ASSERT_TRUE(screen->isTableIndexEnabled());
    ASSERT_FALSE(screen->nextPageAvailable());
    const std::size_t before = network->calls.size();
    screen->indexViewDidSelectIndex(*screen->indexView(), 2);  // "B"
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(network->calls.size(), before);
    const auto visible = screen->tableView()->indexPathsForVisibleRows();
    ASSERT_FALSE(visible.empty());
    // Index entries count from "#", sections from the first loaded letter: entry 2 is "B", which
    // is section 1 of "A", "B", "C". Its first row must be the topmost visible one.
    EXPECT_EQ(visible.front(), pf::IndexPath::indexPathForRow(0, 1));
    // An absent letter of a fully loaded list leaves it where it is.
    screen->indexViewDidSelectIndex(*screen->indexView(), 20);
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(screen->tableView()->indexPathsForVisibleRows().front(), pf::IndexPath::indexPathForRow(0, 1));
    EXPECT_EQ(network->calls.size(), before);
}

// Both passes start alike, with the first page held back behind the spinner. They differ in how
// the wait ends: by the finished notification, which starts the fetch, or by the time limit, which
// gives up without a fetch.
TEST_F(VLCategoryPagingTest, AFirstPageWaitsForARenameAndNeverLeavesTheSpinnerUp) {
    for (bool reports : {true, false}) {
        SCOPED_TRACE(reports ? "the rename reports" : "the rename never reports");
        device->renameInProgressScreen = 0;
        // The url equals that of the folder below. This state has to be set before the screen
        // appears, as the first page is held back at that moment.
        device->renameInProgressItem = pf::Dictionary{{"url", "/Movies"}};
        auto folder = VLFolderItem::folderItem();
        folder->setUrl("/Movies");
        folder->setTitle("Movies");
        // Built by hand, because the reference folder must be in place before the screen is shown
        // and its first fetch is decided.
        auto screen = VLCategoryViewController::create();
        screen->displayProxy()->setContentType(7);
        screen->setFetchContentHandler(makeContentHandlerForContentType(7));
        screen->setReferenceItem(folder);
        windows.push_back(pf::UITestDriver::showRoot(pf::NavigationController::create(screen)));
        pf::UITestDriver::runUntilIdle();
        EXPECT_TRUE(network->calls.empty()) << "no request while the folder is renamed";
        EXPECT_TRUE(screen->isWaitingForRename());
        EXPECT_TRUE(spinnerUp(*screen));
        if (reports) {
            // The device's rename state is cleared before the notification goes out, so a screen
            // that looks at it again finds no rename running.
            device->renameInProgressScreen = -1;
            device->renameInProgressItem.reset();
            pf::NotificationCenter::defaultCenter()->postNotificationName(kVLRenameFileOrFolderFinishedNotification);
            pf::UITestDriver::runUntilIdle();
            EXPECT_EQ(network->calls.size(), 1u) << "the fetch follows the rename";
        } else {
            // One second past the limit. The device still reports the rename here, and the wait
            // ends all the same: no request, no spinner.
            pf::UITestDriver::advance(VLCategoryViewController::kRenameWaitSeconds + 1);
            EXPECT_TRUE(network->calls.empty());
            EXPECT_FALSE(spinnerUp(*screen));
        }
        EXPECT_FALSE(screen->isWaitingForRename());
        windows.clear();
        network->calls.clear();
        // The pass without a report leaves the rename state set on the device, so it is reset here
        // for both.
        device->renameInProgressScreen = -1;
        device->renameInProgressItem.reset();
    }
}

TEST_F(VLCategoryPagingTest, AutoNavigationTakesTheStoredItemOnlyWhenItsContentTypeMatches) {
    // A stored item of the title, of another kind than the saved step.
    auto stored = VLVideoItem::videoItem(main());
    stored->setTitle("Holidays");
    stored->setUrl("/Holidays");
    ASSERT_TRUE(main()->save());
    struct Case {
        long long savedType;
        bool fresh;
    };
    // Type 7 differs from the stored video's type, so a new folder item is built from the saved
    // entry. With the stored item's own type the stored object itself is opened, although the
    // entry still names VLFolderItem as its class.
    for (const Case c : {Case{7, true}, Case{static_cast<long long>(stored->contentType()), false}}) {
        SCOPED_TRACE(c.savedType);
        // Stack and index are both reset, since the first case leaves its entry in the stack and
        // the index at 1.
        device->removeAllNavigationItemsFromTheStack();
        device->navigationStackIndex = 0;
        device->addNavigationItemToTheStack(pf::Dictionary{{kVLNavigationItemsClassTypeKey, "VLFolderItem"},
                                                           {"title", "Holidays"},
                                                           {"url", "/Holidays"},
                                                           {"contentType", c.savedType}});
        auto screen = showCategory<OpeningScreen>(1);
        screen->setShouldAutoNavigate(true);
        // Setting the flag opens nothing yet; the delivered page is what triggers the step.
        deliver(*screen, tablettest::tabletNumberedItems(3), 3);
        ASSERT_EQ(screen->opened.size(), 1u);
        auto opened = screen->opened.front();
        EXPECT_EQ(opened->title(), "Holidays");
        if (c.fresh) {
            EXPECT_NE(opened, stored);
            EXPECT_TRUE(std::dynamic_pointer_cast<VLFolderItem>(opened));
        } else {
            EXPECT_EQ(opened, stored);
        }
        // The index moves to 1, which equals the size of the one-entry stack. The next delivery
        // therefore finds no step, opens nothing and clears the flag.
        EXPECT_EQ(device->navigationStackIndex, 1);
        EXPECT_TRUE(screen->shouldAutoNavigate());
        // Past the end of the stack the walk stops.
        deliver(*screen, tablettest::tabletNumberedItems(3), 3);
        EXPECT_EQ(screen->opened.size(), 1u);
        EXPECT_FALSE(screen->shouldAutoNavigate());
        windows.clear();
    }
}

// Each screen takes one step when its page arrives and passes the flag on: the first pushes
// "Films", that one pushes "Summer", and the index ends at 2 with three screens on the navigation
// stack.
TEST_F(VLCategoryPagingTest, AutoNavigationWalksTheSavedStackScreenByScreen) {
    for (const char* name : {"Films", "Summer"}) {
        device->addNavigationItemToTheStack(pf::Dictionary{{kVLNavigationItemsClassTypeKey, "VLFolderItem"},
                                                           {"title", name},
                                                           {"url", std::string("/") + name},
                                                           {"contentType", 7}});
    }
    auto screen = showCategory<GroupOpeningScreen>(7);
    screen->setShouldAutoNavigate(true);
    // Kept in a variable because the same navigation controller is examined after each push.
    auto nav = screen->navigationController();
    deliver(*screen, tablettest::tabletNumberedItems(2), 2);
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    auto second = std::dynamic_pointer_cast<VLCategoryViewController>(nav->topViewController());
    ASSERT_TRUE(second);
    EXPECT_EQ(second->referenceItem()->title(), "Films");
    EXPECT_FALSE(screen->shouldAutoNavigate()) << "the walk goes on in the next screen";
    deliver(*second, tablettest::tabletNumberedItems(2), 2);
    ASSERT_EQ(nav->viewControllers().size(), 3u);
    auto third = std::dynamic_pointer_cast<VLCategoryViewController>(nav->topViewController());
    EXPECT_EQ(third->referenceItem()->title(), "Summer");
    EXPECT_EQ(device->navigationStackIndex, 2);
    // Back navigation drops the last saved step and pops without animation.
    third->returnToPreviousScreen();
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    // Of the two saved steps "Summer" is removed and "Films" remains, in line with the two screens
    // left on the navigation stack.
    EXPECT_EQ(device->retrieveAllNavigationItemsFromTheStack().size(), 1u);
}

}  // namespace
