// The tablet's videos, photos, documents and recently viewed screens: the
// deeper level each row or aggregate row opens, the photo viewer's answers
// (next batch, shown photos, a tile's place), the play-a-video lesson, the
// refresh after uploads, and the recents' paging and refresh rules, also
// after a memory warning.

#include <gtest/gtest.h>

#include "app/content/VLDataManager.h"
#include "app/content/VLDisplayProxy.h"
#include "app/core/VLMediaCategoryItem.h"
#include "app/core/VLPhotoItem.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/NSString_Additions.h"
#include "app/netmanager/VLNetManager.h"
#include "app/tablet/VLDocumentsCategoryViewController.h"
#include "app/tablet/VLMoviesCategoryViewController.h"
#include "app/tablet/VLPhotosCategoryViewController.h"
#include "app/tablet/VLRecentlyViewedCategoryViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "tests/app/tablet/TabletTestSupport.h"

namespace {

class VLMediaCategoriesTest : public tablettest::TabletTest {
protected:
    /// A kind's first screen, shown in a container, past its appearance.
    template <class T>
    std::shared_ptr<T> showKind(long style = VLListStyleList) {
        // The style is set before the screen gets a window, so its first layout and first request
        // already see it.
        auto screen = T::create();
        screen->displayProxy()->setListStyle(style);
        auto nav = pf::NavigationController::create(screen);
        windows.push_back(pf::UITestDriver::showRoot(nav));
        pf::UITestDriver::runUntilIdle();
        pf::UITestDriver::advance(1);
        return screen;
    }
    static std::shared_ptr<VLMediaCategoryItem> category(const std::string& title, long type) {
        // The title also makes the address, so "Drama" becomes "/c/Drama". The type is set
        // afterwards through the setter, because the dictionary carries none.
        auto item = VLMediaCategoryItem::itemWithDictionary(pf::Dictionary{{"title", title}, {"url", "/c/" + title}});
        item->setItemContentType(type);
        return item;
    }
    /// Photos as the device lists them.
    static pf::Array devicePhotos(long first, long count) {
        // The number is both the photo's name and its file, so pages from different starts do not
        // overlap: devicePhotos(28, 28) gives Photo 1028 to Photo 1055. Starting at 1000 keeps the
        // digits equal in length, so sorting by name and by number agree.
        pf::Array out;
        for (long i = first; i < first + count; ++i) {
            out.emplace_back(pf::Dictionary{{"title", "Photo " + std::to_string(1000 + i)},
                                            {"url", "/static/Data/Photos/" + std::to_string(1000 + i) + ".jpg"},
                                            {"size", 1000 + i},
                                            {"contentType", 3}});
        }
        return out;
    }
    static void hold(VLCategoryViewController& screen, const std::shared_ptr<VLBaseItem>& item) {
        // The row goes straight into the data source, without a request or an answer, so the
        // tapped item is one the screen really holds.
        screen.dataHelper().setDataSource(pf::Value(pf::Array{pf::Value(pf::ObjectPtr(item))}));
    }
    static std::shared_ptr<VLCategoryViewController> top(VLCategoryViewController& screen) {
        // The loop runs first so that a push started by the tap has landed. The result is null
        // when the topmost controller is not a category screen.
        pf::UITestDriver::runUntilIdle();
        return std::dynamic_pointer_cast<VLCategoryViewController>(screen.navigationController()->topViewController());
    }
};

TEST_F(VLMediaCategoriesTest, RowsOpenTheirKindsDeeperLevels) {
    // screenType is the level the screen shows before the tap, rowType the type of the tapped row,
    // and opened the level expected on the new screen.
    struct Case {
        const char* name;
        long kind;  // 1 videos, 3 photos, 4 documents
        unsigned long screenType;
        long rowType;
        unsigned long opened;
    };
    // Mostly a row has the type of the list it stands in: a videos screen at 33 with a row of type
    // 33 opens 40. The document media row differs, since it is of type 29 in list 4, yet it opens
    // 38 just as the album row in list 37 does.
    const Case cases[] = {
        {"video genre", 1, 33, 33, 40},   {"video year", 1, 34, 34, 39},     {"video album", 1, 35, 35, 41},
        {"slideshow", 3, 30, 30, 42},     {"photo album", 3, 31, 31, 43},    {"day taken", 3, 32, 32, 44},
        {"document media", 4, 4, 29, 38}, {"document album", 4, 37, 37, 38},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::shared_ptr<VLCategoryViewController> screen;
        if (c.kind == 1) screen = showKind<VLMoviesCategoryViewController>();
        if (c.kind == 3) screen = showKind<VLPhotosCategoryViewController>();
        if (c.kind == 4) screen = showKind<VLDocumentsCategoryViewController>();
        // The level is set on the screen already shown instead of being reached by taps, so the
        // one saved step counted below belongs to the tap under test.
        screen->displayProxy()->setContentType(c.screenType);
        auto row = category("Row", c.rowType);
        hold(*screen, row);
        EXPECT_TRUE(screen->handleItemSelection(row, std::nullopt, nullptr));
        auto next = top(*screen);
        ASSERT_TRUE(next && next != screen);
        // typeid gives the dynamic type only for an object of a polymorphic class. Applied to the
        // two shared pointers it would compare the pointer types, which are the same for each
        // kind, so references to the screens are taken first.
        const VLCategoryViewController& opened = *next;
        const VLCategoryViewController& from = *screen;
        EXPECT_EQ(typeid(opened), typeid(from)) << "the same kind of screen";
        EXPECT_EQ(next->displayProxy()->contentType(), c.opened);
        EXPECT_EQ(next->referenceItem(), row);
        // The cast converts the screen to the delegate's base class before the comparison, as a
        // base subobject may have another address than the whole object.
        EXPECT_EQ(next->forwardingDelegate().get(), static_cast<VLScreenHandlingForwardingDelegate*>(screen.get()));
        ASSERT_EQ(device->retrieveAllNavigationItemsFromTheStack().size(), 1u) << "the step is saved";
        // The device outlasts the case, so its saved step is taken off again; otherwise the next
        // case would count two.
        device->removeLastNavigationItemFromTheStack();
        windows.clear();
    }
}

TEST_F(VLMediaCategoriesTest, AggregateRowsOpenTheirListsAndOthersAreLeftAlone) {
    struct Case {
        long kind;
        long rowType;
        unsigned long opened;  // 0: not handled
    };
    // The same row type can mean something to one kind and nothing to another: 46 opens 34 from
    // videos but nothing from documents, and 54 opens 31 from photos but nothing from videos.
    const Case cases[] = {{1, 46, 34}, {1, 47, 33}, {1, 48, 35}, {1, 49, 36}, {3, 54, 31}, {3, 55, 30},
                          {3, 56, 32}, {4, 45, 37}, {4, 46, 0},  {1, 54, 0},  {3, 45, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " / " + std::to_string(c.rowType));
        std::shared_ptr<VLCategoryViewController> screen;
        if (c.kind == 1) screen = showKind<VLMoviesCategoryViewController>();
        if (c.kind == 3) screen = showKind<VLPhotosCategoryViewController>();
        if (c.kind == 4) screen = showKind<VLDocumentsCategoryViewController>();
        auto row = category("Group", c.rowType);
        hold(*screen, row);
        // A tap on an aggregate row is always taken; what it opens is the kind's.
        EXPECT_TRUE(screen->handleItemSelection(row, std::nullopt, nullptr));
        auto next = top(*screen);
        // The tap reports true even when nothing opens, so its result cannot tell the cases apart.
        // The unchanged top screen and the false from handleAggregateItemSelection do.
        if (c.opened == 0) {
            EXPECT_EQ(next, screen);
            EXPECT_FALSE(screen->handleAggregateItemSelection(row));
        } else {
            ASSERT_NE(next, screen);
            EXPECT_EQ(next->displayProxy()->contentType(), c.opened);
            // This is the difference from the rows of the deeper levels, where the tapped row
            // becomes the new screen's reference item.
            EXPECT_FALSE(next->referenceItem()) << "an aggregate row is no reference";
        }
        windows.clear();
        // The whole stack is emptied rather than one step taken off, so this line does not depend
        // on whether the case opened a screen.
        device->removeAllNavigationItemsFromTheStack();
    }
}

TEST_F(VLMediaCategoriesTest, APhotoTapWhileEditingDoesNothingAndAVideoRowOutsideTheDefaultStateIsLeft) {
    auto photos = showKind<VLPhotosCategoryViewController>();
    photos->displayProxy()->setContentType(30);
    auto slideshow = category("Trip", 30);
    hold(*photos, slideshow);
    photos->setEditing(true, false);
    // While editing, the tap is reported as taken although no level opens. The result alone would
    // look like a success, so the top screen is checked as well.
    EXPECT_TRUE(photos->handleItemSelection(slideshow, std::nullopt, nullptr));
    EXPECT_EQ(top(*photos), photos);
    photos->setEditing(false, false);
    // The photos screen leaves its window before the videos screen is shown, so the second half
    // starts with one screen up.
    windows.clear();

    auto videos = showKind<VLMoviesCategoryViewController>();
    videos->displayProxy()->setContentType(33);
    auto genre = category("Drama", 33);
    hold(*videos, genre);
    // The row and the level are the ones that open 40 in the default state, so the action bar's
    // state 2 is what makes the difference. Unlike the photos screen while editing, the videos
    // screen answers false.
    videos->sharedActionBarProxy()->layoutForState(2);
    EXPECT_FALSE(videos->handleItemSelection(genre, std::nullopt, nullptr));
    EXPECT_EQ(top(*videos), videos);
}

TEST_F(VLMediaCategoriesTest, AutomaticNavigationHandsTheWalkOnInsteadOfSavingTheStep) {
    auto photos = showKind<VLPhotosCategoryViewController>();
    photos->displayProxy()->setContentType(31);
    auto album = category("Summer", 31);
    hold(*photos, album);
    // With this flag the tap still opens the album's level, but the new screen receives the flag
    // too, the first is marked to refresh its data, and no step goes on the device's stack, where
    // an ordinary tap leaves one.
    photos->setShouldAutoNavigate(true);
    EXPECT_TRUE(photos->handleItemSelection(album, std::nullopt, nullptr));
    auto next = top(*photos);
    ASSERT_NE(next, photos);
    EXPECT_TRUE(next->shouldAutoNavigate());
    EXPECT_TRUE(photos->datasourceShouldRefresh());
    EXPECT_TRUE(device->retrieveAllNavigationItemsFromTheStack().empty());
    EXPECT_EQ(next->playlistHandlerDelegate().get(), static_cast<VLPlaylistOperationHandlerDelegate*>(photos.get()));
}

TEST_F(VLMediaCategoriesTest, ThePhotosScreenAnswersTheViewersBatchesAndTileQuestions) {
    auto photos = showKind<VLPhotosCategoryViewController>(VLListStyleThumbnails);
    // The screen's own first request has to be out before deliver supplies the page that answers
    // it.
    ASSERT_FALSE(network->calls.empty());
    pf::Array page;
    for (int i = 0; i < 210; ++i) {
        auto p = VLPhotoItem::itemWithDictionary(
            pf::Dictionary{{"title", "P" + std::to_string(i)}, {"url", "/p/" + std::to_string(i) + ".jpg"}});
        page.emplace_back(pf::ObjectPtr(p));
    }
    deliver(*photos, page, 420);
    // The device reports 420 photos, but this count covers the loaded ones, 210. The pictures for
    // the viewer are likewise the loaded ones.
    ASSERT_EQ(photos->dataHelper().totalNumberOfDataSourceItems(), 210);
    EXPECT_EQ(photos->retrieveDisplayedPictureItems().size(), 210u);
    // A tile on screen answers with its place in the window; one far below answers nothing.
    auto shownPhoto = page[3].objectAs<VLBaseItem>();
    auto info = photos->infoForPhotoItem(shownPhoto, 3);
    ASSERT_TRUE(info);
    EXPECT_EQ((*info)["photoItem"].objectAs<VLBaseItem>(), shownPhoto);
    EXPECT_TRUE(info->find("frameValue"));
    EXPECT_FALSE(photos->infoForPhotoItem(page[200].objectAs<VLBaseItem>(), 200));
    // One photos screen at a time: both would take the same answers into the same stored pages.
    windows.clear();
    // The window and this pointer both hold the screen, so both let go. The loop then runs, so
    // that work left over is done before the recorded calls are cleared for the second screen.
    photos.reset();
    pf::UITestDriver::runUntilIdle();
    network->calls.clear();
    // The viewer's next batch is the next page, its completion called once the page is in.
    auto paging = showKind<VLPhotosCategoryViewController>(VLListStyleThumbnails);
    ASSERT_FALSE(network->calls.empty());
    // Every page the screen asks for by itself is answered first.
    long loaded = 0;
    // The limit of ten rounds ends the loop even if the screen kept asking. Each answer begins
    // where the request did, so a request at 28 gets photos 1028 to 1055, and fewer than 28 remain
    // unanswered only past the device's total.
    for (int round = 0; round < 10 && paging->fetchContentHandler()->fetchingContent(); ++round) {
        const long at = static_cast<long>(network->last().range.location);
        network->answer(pf::Value(devicePhotos(at, 28)), 420, 3);
        ASSERT_TRUE(pump([&] { return !paging->fetchContentHandler()->fetchingContent(); }));
        loaded = paging->dataHelper().totalNumberOfDataSourceItems();
    }
    // The loop is skipped when no fetch is running, so this proves that at least one page of 28
    // was really taken in before the next one is asked for.
    ASSERT_GE(loaded, 28);
    ASSERT_FALSE(paging->fetchContentHandler()->fetchingContent());
    network->calls.clear();
    // A counter rather than a flag, so that a completion called twice would show.
    int completions = 0;
    paging->refreshDataSourceWithNextPage(true, [&] { ++completions; });
    ASSERT_EQ(network->calls.size(), 1u);
    EXPECT_EQ(network->last().name, "fetchPicturesInRange");
    // Only a start past the first page is required, since how many pages the screen loaded by
    // itself above is left open.
    EXPECT_GT(network->last().range.location, 0u) << "the page after the loaded ones";
    // The request is out but not answered. A completion here would tell the viewer that the photos
    // are ready before they have arrived.
    EXPECT_EQ(completions, 0);
    network->answer(pf::Value(devicePhotos(static_cast<long>(network->last().range.location), 28)), 420, 3);
    ASSERT_TRUE(pump([&] { return completions > 0; }));
    // The wait ends as soon as the completion has run; this then checks that it ran once and not
    // several times.
    EXPECT_EQ(completions, 1);
    EXPECT_GT(paging->dataHelper().totalNumberOfDataSourceItems(), loaded);
}

TEST_F(VLMediaCategoriesTest, ThePlayAVideoLessonRunsOncePerRequest) {
    struct Case {
        const char* url;
        std::vector<std::string> calls;
    };
    // Three outcomes: the lesson's own video in the list presents the lesson, a list with just
    // another video marks it complete and redirects, and an empty list does neither.
    const Case cases[] = {
        {"/static/Sample/Demo.mp4", {"presentPlayAVideoLesson"}},
        {"/static/Videos/Mine.mp4", {"markPlayAVideoLessonComplete", "redirectForNotificationAction 23"}},
        {nullptr, {}},
    };
    // The name is shared beyond this test, so it is put back at the end. The checks in the loop
    // are EXPECTs, which do not leave the function, so a failed one still lets the last line
    // restore it.
    const std::string savedName = mossvaleVideoName();
    setMossvaleVideoName("Demo.mp4");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url ? c.url : "no videos");
        auto videos = showKind<VLMoviesCategoryViewController>();
        videos->setShouldShowPlayAVideoLesson(true);
        // Cleared after the screen is shown, so what is recorded from here on follows from
        // delivering the list.
        neighbours->calls.clear();
        pf::Array items;
        if (c.url) {
            items.emplace_back(
                pf::ObjectPtr(VLVideoItem::itemWithDictionary(pf::Dictionary{{"title", "V"}, {"url", c.url}})));
        }
        deliver(*videos, items, static_cast<long>(items.size()));
        std::vector<std::string> lesson;
        for (const auto& call : neighbours->calls) {
            // Calls that have nothing to do with the lesson are dropped and the order of the rest
            // is kept, because marking the lesson complete is expected before the redirect.
            if (call.find("Lesson") != std::string::npos || call.find("redirect") == 0) lesson.push_back(call);
        }
        EXPECT_EQ(lesson, c.calls);
        // The request is used up in each case, also by the empty list, so a later delivery does
        // not start the lesson again.
        EXPECT_FALSE(videos->shouldShowPlayAVideoLesson());
        windows.clear();
    }
    setMossvaleVideoName(savedName);
}

TEST_F(VLMediaCategoriesTest, ThePhotosScreenRefreshesAfterUploads) {
    auto net = VLNetManager::sharedInstance();
    auto photos = showKind<VLPhotosCategoryViewController>();
    // The requests of the first appearance are dropped, so the single one counted below is the
    // refresh.
    network->calls.clear();
    net->shouldRefreshViewsAfterSuccesfullUploads = true;
    // Called directly to stand for a return to a screen that is already shown. The flag sits on
    // the shared net manager, and the screen clears it when it takes up the refresh.
    photos->viewDidAppear(false);
    EXPECT_FALSE(net->shouldRefreshViewsAfterSuccesfullUploads);
    ASSERT_EQ(network->calls.size(), 1u);
    EXPECT_EQ(network->last().range.location, 0u) << "the first page again";
    network->calls.clear();
    // With the flag cleared, another appearance asks for nothing. A flag left set would reload the
    // list each time the screen came back.
    photos->viewDidAppear(false);
    EXPECT_TRUE(network->calls.empty()) << "once";
}

TEST_F(VLMediaCategoriesTest, RecentsPageBy28AndDeferTheDocumentsRefresh) {
    auto recents = showKind<VLRecentlyViewedCategoryViewController>();
    recents->prefetchHandler().setIsPrefetchEnabled(true);
    // Prefetching does not enlarge this screen's page: it stays at 28, where the photos screen
    // loads 210 with prefetching on.
    EXPECT_EQ(recents->pageSize(), 28);
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLPrefetchModeChangedMotification);
    EXPECT_TRUE(recents->prefetchHandler().isPrefetchEnabled()) << "the setting never reaches this screen";
    EXPECT_TRUE(recents->disablePreviousPageFetch());
    EXPECT_EQ(recents->displayProxy()->contentType(), 12u);
    // Filter 1 stands for the recent videos and 4, set further down, for the documents. The same
    // notification is posted under both, so the filter decides between refreshing now and later.
    EXPECT_EQ(recents->displayProxy()->filteringContentType(), 1u);
    auto center = pf::NotificationCenter::defaultCenter();
    network->calls.clear();
    center->postNotificationName(kVLMarkAsRecentlyPlayedNotification);
    EXPECT_EQ(network->calls.size(), 1u) << "recent videos refresh at once";
    // The filter as the user picks it: stored, so the screen's next appearance keeps it.
    recents->displayProxy()->setFilteringContentType(4, false);
    network->calls.clear();
    center->postNotificationName(kVLMarkAsRecentlyPlayedNotification);
    EXPECT_TRUE(network->calls.empty()) << "recent documents wait";
    // The waiting refresh is remembered in this flag. The next appearance sends the one request
    // and clears the flag, so the change is neither lost nor fetched twice.
    EXPECT_TRUE(recents->shouldRefreshAfterDocumentView());
    recents->viewDidAppear(false);
    EXPECT_EQ(network->calls.size(), 1u);
    EXPECT_FALSE(recents->shouldRefreshAfterDocumentView());
}

TEST_F(VLMediaCategoriesTest, AfterAMemoryWarningARecentsChangeStillRefreshes) {
    auto recents = showKind<VLRecentlyViewedCategoryViewController>();
    auto nav = recents->navigationController();
    // Covered by a deeper screen, the recents screen lets its view go.
    nav->pushViewController(pf::ViewController::create(), false);
    pf::UITestDriver::runUntilIdle();
    // A precondition of the warning below: with the screen still visible, its view would not be
    // expected to go, and the test would prove nothing about a reloaded view.
    ASSERT_FALSE(recents->isVisible());
    recents->didReceiveMemoryWarning();
    ASSERT_FALSE(recents->isViewLoaded());
    // Coming back loads the view anew. The loop and the clock then move past that appearance
    // before the calls are cleared, so the request counted at the end answers the notification and
    // not the return.
    nav->popViewControllerAnimated(false);
    pf::UITestDriver::runUntilIdle();
    pf::UITestDriver::advance(1);
    ASSERT_TRUE(recents->isViewLoaded());
    network->calls.clear();
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLMarkAsRecentlyPlayedNotification);
    EXPECT_EQ(network->calls.size(), 1u) << "the observer came back with the view";
}

}  // namespace
