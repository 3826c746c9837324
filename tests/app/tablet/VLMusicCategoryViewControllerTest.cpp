// The tablet's music screen: the level each row and aggregate row opens, a
// playlist's song-count header and footer, the album header and song rows of
// the detail levels, album titles as section titles in thumbnail style, and
// saving an edited playlist whole, or nothing when a page fails.

#include <gtest/gtest.h>

#include "app/content/VLDataManager.h"
#include "app/content/VLDisplayProxy.h"
#include "app/content/VLOperationServices.h"
#include "app/core/VLMediaCategoryItem.h"
#include "app/core/VLMusicAlbumItem.h"
#include "app/core/VLMusicArtistItem.h"
#include "app/core/VLMusicGenreItem.h"
#include "app/core/VLMusicPlaylistItem.h"
#include "app/core/VLMusicSongItem.h"
#include "app/foundation/NSError_Additions.h"
#include "app/tablet/VLAlbumHeaderCell.h"
#include "app/tablet/VLAlbumSongCustomCell.h"
#include "app/tablet/VLMusicCategoryViewController.h"
#include "app/tablet/VLMusicSongCountTableHeader.h"
#include "app/toolkit/VLActivityIOverlayView.h"
#include "app/toolkit/VLGenericHeader.h"
#include "platform/ui/Label.h"
#include "tests/app/tablet/TabletTestSupport.h"

namespace {

/// Records the details listings too.
class MusicNetwork : public contenttest::RecordingNetwork {
public:
    // The overrides pass the range, mode and user info on under the method's own name. The item
    // and the last number are dropped, so tests tell these requests apart by name and range.
    void fetchPlaylistsDetailsOfItem(const std::shared_ptr<VLMusicPlaylistItem>&, pf::Range r, long m, long,
                                     const UserInfo& u) override {
        record("fetchPlaylistsDetailsOfItem", r, m, u);
    }
    void fetchDetailsOfAlbum(const std::shared_ptr<VLMusicAlbumItem>&, pf::Range r, long m, long,
                             const UserInfo& u) override {
        record("fetchDetailsOfAlbum", r, m, u);
    }
};

/// Records the edits instead of sending them.
class RecordingSongSaves : public VLOperationServices {
public:
    std::vector<pf::Array> songSaves;
    // One entry per edit, holding the songs as they were handed over, so the size of songSaves is
    // the number of edits and an empty list means none was made.
    void editCustomPlaylist(const Playlist&, const pf::Array& songs) override { songSaves.push_back(songs); }
};

class VLMusicCategoryViewControllerTest : public tablettest::TabletTest {
protected:
    void SetUp() override {
        TabletTest::SetUp();
        music = std::make_shared<MusicNetwork>();
        // The base's pointer and music name the same object, so the shared helpers that answer
        // through network reach the recorder that received the request. This comes after the
        // base's set-up, so that these recorders are the current ones.
        network = music;
        VLContentRequestsProvider::setCurrent(music);
        saves = std::make_shared<RecordingSongSaves>();
        VLOperationServicesProvider::setCurrent(saves);
    }
    void TearDown() override {
        // Selected songs live in the shared data manager, which outlasts the test; left there,
        // they would be counted by a later one.
        VLDataManager::sharedInstance()->flushPlaylistLocal();
        VLOperationServicesProvider::setCurrent(nullptr);
        TabletTest::TearDown();
    }
    /// A music screen of the level, past its appearance.
    std::shared_ptr<VLMusicCategoryViewController> showMusic(unsigned long type,
                                                             const std::shared_ptr<VLBaseItem>& reference = nullptr,
                                                             long style = VLListStyleList) {
        auto screen = VLMusicCategoryViewController::create();
        // The level, style and reference are set before the screen gets a window, because showing
        // it already sends the request for that level.
        screen->displayProxy()->setContentType(type);
        screen->displayProxy()->setListStyle(style);
        screen->setReferenceItem(reference);
        auto nav = pf::NavigationController::create(screen);
        windows.push_back(pf::UITestDriver::showRoot(nav));
        pf::UITestDriver::runUntilIdle();
        pf::UITestDriver::advance(1);
        return screen;
    }
    static std::shared_ptr<VLMusicSongItem> song(const std::string& title, const std::string& album = "",
                                                 const std::string& extension = "mp3") {
        // The title is also the file name and the entity ID, so songs that must be told apart need
        // different titles. The extension matters to the compatibility mark of the song rows.
        auto s = VLMusicSongItem::itemWithDictionary(
            pf::Dictionary{{"title", title}, {"url", "/m/" + title + "." + extension}, {"entityID", title}});
        s->setAlbum(album);
        // The fixed duration keeps the sums easy to follow: five songs give 300 seconds, shown as
        // 5:00.
        s->setDuration(60);
        return s;
    }
    static pf::Array entries(const std::vector<std::shared_ptr<VLMusicSongItem>>& songs) {
        pf::Array out;
        for (const auto& s : songs) out.emplace_back(pf::ObjectPtr(s));
        return out;
    }
    static pf::Array deviceSongs(long first, long count) {
        pf::Array out;
        for (long i = first; i < first + count; ++i) {
            // Numbered by position in the whole playlist, so pages do not overlap: deviceSongs(28,
            // 28) gives Song 128 to Song 155. A page fetched twice or left out would therefore
            // change the number of songs saved.
            out.emplace_back(pf::Dictionary{{"title", "Song " + std::to_string(100 + i)},
                                            {"url", "/static/Music/" + std::to_string(100 + i) + ".mp3"},
                                            {"contentType", 2}});
        }
        return out;
    }
    static std::shared_ptr<VLMusicPlaylistItem> playlist(const std::string& title) {
        return VLMusicPlaylistItem::itemWithDictionary(pf::Dictionary{{"title", title}, {"url", "/pl/" + title}});
    }
    static std::shared_ptr<VLCategoryViewController> top(VLCategoryViewController& screen) {
        // Lets a push started by the tap land before the top of the stack is read; null if that is
        // not a category screen.
        pf::UITestDriver::runUntilIdle();
        return std::dynamic_pointer_cast<VLCategoryViewController>(screen.navigationController()->topViewController());
    }

    std::shared_ptr<MusicNetwork> music;
    std::shared_ptr<RecordingSongSaves> saves;
};

TEST_F(VLMusicCategoryViewControllerTest, EachListOpensItsDetailLevelWithTheTappedItem) {
    struct Case {
        unsigned long list;
        std::shared_ptr<VLBaseItem> row;
        unsigned long opened;  // 0: not opened
    };
    auto pl = playlist("Mix");
    auto artist = VLMusicArtistItem::itemWithDictionary(pf::Dictionary{{"title", "Joni"}, {"url", "/r/1"}});
    auto album = VLMusicAlbumItem::itemWithDictionary(pf::Dictionary{{"title", "Blue"}, {"url", "/a/1"}});
    auto genre = VLMusicGenreItem::itemWithDictionary(pf::Dictionary{{"title", "Folk"}, {"url", "/g/1"}});
    // For the first four, the level opened is the list's number plus one, such as 14 to 15 for a
    // playlist. The last two put a row of another kind into a list, an album among artists and a
    // genre among playlists, and nothing may open.
    const Case cases[] = {{14, pl, 15},    {16, artist, 17}, {18, album, 19},
                          {20, genre, 21}, {16, album, 0},   {14, genre, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.list) + " -> " + std::to_string(c.opened));
        auto screen = showMusic(c.list);
        screen->dataHelper().setDataSource(pf::Value(pf::Array{pf::Value(pf::ObjectPtr(c.row))}));
        // One check for both outcomes: true where a level opens, false where the row does not
        // belong to the list.
        EXPECT_EQ(screen->handleItemSelection(c.row, std::nullopt, nullptr), c.opened != 0);
        auto next = top(*screen);
        if (c.opened == 0) {
            EXPECT_EQ(next, screen);
        } else {
            ASSERT_TRUE(std::dynamic_pointer_cast<VLMusicCategoryViewController>(next));
            EXPECT_EQ(next->displayProxy()->contentType(), c.opened);
            EXPECT_EQ(next->referenceItem(), c.row);
            // The opening screen handles playlist operations for the opened one. It is cast to the
            // delegate's base first, so that the two addresses are comparable.
            EXPECT_EQ(next->playlistHandlerDelegate().get(),
                      static_cast<VLPlaylistOperationHandlerDelegate*>(screen.get()));
        }
        windows.clear();
        device->removeAllNavigationItemsFromTheStack();
    }
}

TEST_F(VLMusicCategoryViewControllerTest, AggregateRowsOpenTheMusicListsAndOthersAreNotTaken) {
    // Types 50 to 53 each lead to a music list. 54 is an aggregate type too, but one the photos
    // screen opens, so here it must be refused.
    for (const auto& [rowType, opened] :
         std::vector<std::pair<long, unsigned long>>{{50, 18}, {51, 16}, {52, 14}, {53, 20}, {54, 0}}) {
        SCOPED_TRACE(rowType);
        auto screen = showMusic(2);
        auto row = VLMediaCategoryItem::itemWithDictionary(pf::Dictionary{{"title", "G"}, {"url", "/c/G"}});
        row->setItemContentType(rowType);
        // Asked directly and not through a tap, so the result says whether this screen has a list
        // for the row.
        EXPECT_EQ(screen->handleAggregateItemSelection(row), opened != 0);
        auto next = top(*screen);
        if (opened != 0) {
            ASSERT_NE(next, screen);
            EXPECT_EQ(next->displayProxy()->contentType(), opened);
        } else {
            EXPECT_EQ(next, screen);
        }
        windows.clear();
    }
}

TEST_F(VLMusicCategoryViewControllerTest, ATapWhileThePlaylistIsEditedSelectsAndOpensNothing) {
    auto pl = playlist("Mix");
    auto screen = showMusic(15, pl);
    auto s = song("A");
    deliver(*screen, entries({s}), 1);
    screen->dataHelper().setIsEditing(true);
    // True means the tap was taken, which keeps it from doing anything else. The song stays
    // unselected and no level opens, so a stray tap does not disturb the edit.
    EXPECT_TRUE(screen->handleItemSelection(s, std::nullopt, nullptr));
    EXPECT_FALSE(s->selected());
    EXPECT_EQ(top(*screen), screen);
}

TEST_F(VLMusicCategoryViewControllerTest, APlaylistOf12With5LoadedCounts12AndTheDurationOfThe5) {
    auto pl = playlist("Mix");
    auto screen = showMusic(15, pl);
    std::vector<std::shared_ptr<VLMusicSongItem>> loaded;
    for (int i = 0; i < 5; ++i) loaded.push_back(song("S" + std::to_string(i)));
    // Five songs arrive while the device reports 12. The header takes its count from the reported
    // total, but the duration can only be summed over what is loaded: 5 x 60 seconds = 5:00.
    deliver(*screen, entries(loaded), 12);
    auto table = screen->tableView();
    ASSERT_TRUE(screen->shouldDisplayPlaylistHeaderAndFooter());
    auto header = std::dynamic_pointer_cast<VLMusicSongCountTableHeader>(screen->viewForHeaderInSection(table, 0));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->textLabel()->text(), "12 Songs, 5:00");
    auto footer = std::dynamic_pointer_cast<VLMusicSongCountTableHeader>(screen->viewForFooterInSection(table, 0));
    ASSERT_TRUE(footer);
    EXPECT_EQ(footer->textLabel()->text(), "12 Songs, 5:00");
    EXPECT_EQ(screen->heightForHeaderInSection(table, 0), 40);
    // The checks above call the table's delegate methods directly; this one proves that the text
    // also reaches the screen.
    EXPECT_NE(pf::UITestDriver::screenText().find("12 Songs, 5:00"), std::string::npos) << "as the user reads it";
    // In thumbnail style, or while editing, there is no song count.
    screen->dataHelper().setIsEditing(true);
    EXPECT_FALSE(screen->shouldDisplayPlaylistHeaderAndFooter());
    // The header obtained earlier is refilled in place: its text goes empty without a new header
    // being asked for, so a view already on screen does not keep an old count.
    screen->populateHeaderAndFooter();
    EXPECT_EQ(header->textLabel()->text(), "");
    screen->dataHelper().setIsEditing(false);
    screen->displayProxy()->setListStyle(VLListStyleThumbnails);
    EXPECT_FALSE(screen->shouldDisplayPlaylistHeaderAndFooter());
    EXPECT_FALSE(screen->viewForFooterInSection(table, 0));
}

TEST_F(VLMusicCategoryViewControllerTest, AnAlbumDetailHasSongRowsUnderAHeaderOf90OrNoneWhenEmpty) {
    auto album = VLMusicAlbumItem::itemWithDictionary(pf::Dictionary{{"title", "Blue"}, {"url", "/a/1"}});
    auto screen = showMusic(19, album);
    auto table = screen->tableView();
    // The empty answer comes first, so the same screen shows both heights: 0 without songs, so
    // that no bare header stands over an empty list, and 90 once there are some.
    deliver(*screen, pf::Array{}, 0);
    EXPECT_EQ(screen->heightForHeaderInSection(table, 0), 0);
    // The upper-case extension is deliberate: a comparison that minded case would put the mark on
    // a song that plays.
    auto mp3 = song("Loud", "Blue", "MP3");
    auto flac = song("Lossless", "Blue", "flac");
    deliver(*screen, entries({mp3, flac}), 2);
    EXPECT_EQ(screen->heightForHeaderInSection(table, 0), 90);
    auto header = std::dynamic_pointer_cast<VLAlbumHeaderCell>(screen->viewForHeaderInSection(table, 0));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->representedItem(), album) << "an album's detail is headed by the album";
    // The pair is section, then row, so {0, 1} is the second song of the single section. Both
    // cells also have to know their row number, counted from 0.
    auto first = std::dynamic_pointer_cast<VLAlbumSongCustomCell>(screen->cellForRowAtIndexPath(table, {0, 0}));
    auto second = std::dynamic_pointer_cast<VLAlbumSongCustomCell>(screen->cellForRowAtIndexPath(table, {0, 1}));
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->representedItem(), mp3);
    EXPECT_TRUE(first->compatibilityIndicatorView()->isHidden()) << "an upper-case MP3 plays";
    EXPECT_FALSE(second->compatibilityIndicatorView()->isHidden()) << "FLAC gets the mark";
    EXPECT_EQ(first->row(), 0u);
    EXPECT_EQ(second->row(), 1u);
}

TEST_F(VLMusicCategoryViewControllerTest, ALongPressOnASongRowSelectsTheSongOnTheScreen) {
    // Emptied at the start, because the sizes checked below, 1 and then 2, count from nothing.
    VLDataManager::sharedInstance()->flushPlaylistLocal();
    auto album = VLMusicAlbumItem::itemWithDictionary(pf::Dictionary{{"title", "Blue"}, {"url", "/a/1"}});
    auto screen = showMusic(19, album);
    auto first = song("First", "Blue");
    auto second = song("Second", "Blue");
    deliver(*screen, entries({first, second}), 2);
    auto proxy = screen->sharedActionBarProxy();
    ASSERT_TRUE(proxy->actionBarController()->editButtonIsDisplayedInActionBar());
    // Asks the table for its cell and not the screen's data source method, which could supply a
    // cell that is in no window and cannot be pressed. It is looked up anew for each row, since a
    // reload may have changed which cell shows which song.
    auto rowOf = [&](long index) {
        return std::dynamic_pointer_cast<VLAlbumSongCustomCell>(
            screen->tableView()->cellForRowAtIndexPath(pf::IndexPath::indexPathForRow(index, 0)));
    };
    auto row = rowOf(0);
    ASSERT_TRUE(row && row->window()) << "a row on screen";
    ASSERT_EQ(row->representedItem(), first);
    pf::UITestDriver::longPress(row, 0.5);
    pf::UITestDriver::runUntilIdle();
    // The first press does two things: it switches the action bar to selection, state 1, and
    // selects the pressed song, which also enters the local playlist.
    EXPECT_EQ(proxy->actionBarState(), 1) << "the press entered selection mode";
    EXPECT_TRUE(first->selected());
    ASSERT_EQ(VLDataManager::sharedInstance()->localPlaylists().size(), 1u);
    // While selecting, a press on another row adds it; within the row's 1-s lock a second press
    // does nothing (it would take the song out again).
    auto other = rowOf(1);
    ASSERT_TRUE(other);
    // The reload may hand the pressed row to another song: its lock runs out first.
    pf::UITestDriver::advance(1.1);
    pf::UITestDriver::longPress(other, 0.5);
    pf::UITestDriver::runUntilIdle();
    EXPECT_TRUE(second->selected());
    // Nothing advances the clock between the two presses, so this one falls inside the lock left
    // by the press before it. Without the lock it would turn the selection off, and the playlist
    // would be back at one song.
    pf::UITestDriver::longPress(other, 0.5);
    pf::UITestDriver::runUntilIdle();
    EXPECT_TRUE(second->selected());
    EXPECT_EQ(VLDataManager::sharedInstance()->localPlaylists().size(), 2u);
}

TEST_F(VLMusicCategoryViewControllerTest, AnArtistsSectionsAreHeadedByTheirAlbums) {
    auto artist = VLMusicArtistItem::itemWithDictionary(pf::Dictionary{{"title", "Joni"}, {"url", "/r/1"}});
    // Two sections, Blue with two songs and Court with one. The flat list delivered below has the
    // same order, so section 1 begins at its third song.
    const auto sections = tablettest::tabletSections(
        {{"Blue", entries({song("A", "Blue"), song("B", "Blue")})}, {"Court", entries({song("C", "Court")})}});
    // Thumbnails: the base's headers with the album names.
    auto tiles = showMusic(17, artist, VLListStyleThumbnails);
    deliver(*tiles, entries({song("A", "Blue"), song("B", "Blue"), song("C", "Court")}), 3, sections);
    tiles->reloadData();
    // The titles checked next depend on sections being in use; a flat list would have no section 1
    // to ask about.
    ASSERT_TRUE(tiles->dataHelper().isSectionEnabled());
    auto generic = std::dynamic_pointer_cast<VLGenericHeader>(tiles->viewForHeaderInSection(tiles->tableView(), 1));
    ASSERT_TRUE(generic);
    EXPECT_EQ(generic->textLabel()->text(), "Court");
    // The cast gives null for another cell class, which is the expected outcome: the song rows
    // belong to the list style.
    EXPECT_FALSE(
        std::dynamic_pointer_cast<VLAlbumSongCustomCell>(tiles->cellForRowAtIndexPath(tiles->tableView(), {0, 0})))
        << "base rows in thumbnail style";
    // The thumbnail screen goes before the list screen of the same artist is shown, so the second
    // delivery meets one screen.
    windows.clear();
    // List style: album headers showing each section's first song.
    auto rows = showMusic(17, artist);
    deliver(*rows, entries({song("A", "Blue"), song("B", "Blue"), song("C", "Court")}), 3, sections);
    auto header = std::dynamic_pointer_cast<VLAlbumHeaderCell>(rows->viewForHeaderInSection(rows->tableView(), 1));
    ASSERT_TRUE(header);
    // The artist's level has no single album to show, so the title comes from the section's own
    // song. On an album's level the header shows the album itself.
    EXPECT_EQ(header->albumTitle()->text(), "Court");
}

TEST_F(VLMusicCategoryViewControllerTest, SavingAnEditedPlaylistFetchesEveryPageBeforeOneEdit) {
    auto pl = playlist("Mix");
    auto screen = showMusic(15, pl);
    ASSERT_FALSE(music->calls.empty());
    ASSERT_EQ(music->last().name, "fetchPlaylistsDetailsOfItem");
    // 28 of 70 songs, so two pages are still to come when the edit is saved: 28 songs from 28 and
    // 14 from 56.
    music->answer(pf::Value(deviceSongs(0, 28)), 70, 15);
    ASSERT_TRUE(pump([&] { return screen->dataHelper().totalNumberOfDataSourceItems() == 28; }));
    // The user removed the first song of the loaded part.
    pf::Array edited = *screen->dataHelper().dataSource().array();
    edited.erase(edited.begin());
    screen->dataHelper().setEditableDataSource(pf::Value(edited));
    music->calls.clear();
    // The edit replaces the playlist's songs as a whole, so saving just the 27 edited songs would
    // lose the 42 not yet loaded. The screen therefore fetches the rest first, and
    // isFetchingForSaving marks that stretch.
    screen->handleDataEditingWithChanges();
    EXPECT_TRUE(screen->isFetchingForSaving());
    std::vector<long> asked;
    // Bounded at five rounds, so a save that never comes ends in a failed check and not in an
    // endless loop. Each round answers the page just asked for and waits for the save or the next
    // request.
    for (int round = 0; round < 5 && saves->songSaves.empty(); ++round) {
        ASSERT_FALSE(music->calls.empty());
        const long at = static_cast<long>(music->last().range.location);
        asked.push_back(at);
        // Counted before the answer, because the answer may bring on the next request at once and
        // the wait below would then miss it.
        const std::size_t before = music->calls.size();
        // The last page is short: at 56 just 70 - 56 = 14 songs are left.
        music->answer(pf::Value(deviceSongs(at, std::min(28L, 70 - at))), 70, 15);
        ASSERT_TRUE(pump([&] { return !saves->songSaves.empty() || music->calls.size() > before; }));
    }
    // The first page asked for starts at 28, the number loaded, and not at 27, the number left
    // after the removal. Starting at 27 would bring Song 127 in a second time.
    EXPECT_EQ(asked, (std::vector<long>{28, 56})) << "the pages not yet loaded, each once";
    ASSERT_TRUE(pump([&] { return !saves->songSaves.empty(); }));
    ASSERT_EQ(saves->songSaves.size(), 1u);
    // 27 edited songs, 28 from the second page and 14 from the third make 69, which is 70 less the
    // removed one.
    ASSERT_EQ(saves->songSaves.front().size(), 69u) << "every song once, the removed one not";
    EXPECT_FALSE(screen->isFetchingForSaving());
}

TEST_F(VLMusicCategoryViewControllerTest, AFailedPageWhileSavingSendsNoEditAndLeavesTheScreenUsable) {
    auto pl = playlist("Mix");
    auto screen = showMusic(15, pl);
    music->answer(pf::Value(deviceSongs(0, 28)), 70, 15);
    ASSERT_TRUE(pump([&] { return screen->dataHelper().totalNumberOfDataSourceItems() == 28; }));
    // The loaded list unchanged: the failure under test does not depend on what was edited, only
    // on pages still missing, 42 of 70.
    screen->dataHelper().setEditableDataSource(screen->dataHelper().dataSource());
    // Taken before the save, so that the check below sees the one alert the failure adds, whatever
    // was up already.
    const std::size_t alerts = alertCount();
    music->calls.clear();
    screen->handleDataEditingWithChanges();
    ASSERT_EQ(music->calls.size(), 1u);
    music->fail(pf::Error::create(kVLQuillonErrorDomain, 601), 15);
    // The flag must go off on failure as well. Left on, the next page to arrive would be taken for
    // part of the save and not shown.
    ASSERT_TRUE(pump([&] { return !screen->isFetchingForSaving(); }));
    pf::UITestDriver::runUntilIdle();
    EXPECT_TRUE(saves->songSaves.empty()) << "a partial playlist is never written";
    EXPECT_EQ(alertCount(), alerts + 1);
    EXPECT_FALSE(screen->activityOverlay()->superview()) << "no spinner left up";
    // The next pages show again instead of feeding the save.
    music->calls.clear();
    screen->refreshView();
    ASSERT_FALSE(music->calls.empty());
    music->answer(pf::Value(deviceSongs(0, 28)), 70, 15);
    // The first page again gives 28 songs and not 56: the refresh replaced the list. Since the
    // save was given up, this page does not bring on an edit either.
    ASSERT_TRUE(pump([&] { return screen->dataHelper().totalNumberOfDataSourceItems() == 28; }));
    EXPECT_TRUE(saves->songSaves.empty());
}

}  // namespace
