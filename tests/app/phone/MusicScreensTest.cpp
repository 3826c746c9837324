// The phone's music screen: which group opens which list, the playlist's
// song-count header and footer, album names over the sections of an artist's
// songs, the playlist pick and save (also when a page fails), the slideshow
// music picker and the status-bar style it puts back, and how a playlist
// operation ends on each list.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/actionbar/VLActionBarProxy.h"
#include "app/actionbar/VLHintBarDisplayHandler.h"
#include "app/actionbar/VLHintBarView.h"
#include "app/content/VLContentHandler.h"
#include "app/content/VLDataManager.h"
#include "app/content/VLOperationServices.h"
#include "app/core/VLMediaCategoryItem.h"
#include "app/core/VLMusicAlbumItem.h"
#include "app/core/VLMusicArtistItem.h"
#include "app/core/VLMusicGenreItem.h"
#include "app/core/VLMusicPlaylistItem.h"
#include "app/core/VLMusicSongItem.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/NSArray_Additions.h"
#include "app/foundation/NSObject+KVOFlavour.h"
#include "app/foundation/NSError_Additions.h"
#include "app/foundation/VLAlertManager.h"
#include "app/foundation/VLConstants.h"
#include "app/phone/VLItemListNeighbours.h"
#include "app/phone/VLItemMusicBaseViewControlleriPhone.h"
#include "app/phone/VLNavigationViewControlleriPhone.h"
#include "app/tablet/VLMusicSongCountTableHeader.h"
#include "app/toolkit/VLGenericHeader.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/UITestDriver.h"
#include "app/netmanager/support/NetManagerTestSupport.h"
#include "app/webservice/VLWebServiceEngineLink.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testing/MainLoop.h"
#include "support/SimDevice.h"
#include "tests/app/content/ContentHandlerTestSupport.h"
#include "tests/app/content/ContentTestSupport.h"
#include "support/app/ScreenSeamDoubles.h"

namespace {

// A content handler that accepts every page request and delivers nothing, so a page arrives only
// when a test calls the screen's completion block or fills the data helper itself.
class MusicStillPages : public VLContentHandler {
public:
    // Goes up only for a request that starts at location 0, so asking for a later page of the same
    // list leaves it unchanged.
    int firstPages = 0;
    bool fetchPageWithRange(pf::Range range, long, long, const std::optional<std::string>&,
                            const std::optional<std::string>&, const std::shared_ptr<VLBaseItem>&, long) override {
        if (range.location == 0) ++firstPages;
        return true;
    }
};

// Takes the place of the player: it notes the titles of the songs it is told to play, in order. A
// song without a title is noted as an empty string, so the number of entries still matches the
// number of songs.
class MusicDispatcher : public VLItemPlayDispatcher {
public:
    std::vector<std::string> played;
    void playMusicSongItems(const std::vector<std::shared_ptr<VLBaseItem>>& songs) override {
        for (const auto& song : songs) played.push_back(song->title().value_or(""));
    }
};

// Hands the screens the same dispatcher on each call, so a test can read afterwards what a screen
// sent to it. Everything else comes from the null neighbours.
class MusicNeighbours : public NullItemListNeighbours {
public:
    std::shared_ptr<MusicDispatcher> dispatcher = std::make_shared<MusicDispatcher>();
    std::shared_ptr<VLItemPlayDispatcher> makePlayDispatcher(const std::shared_ptr<void>&) override {
        return dispatcher;
    }
};

// Keeps the songs of each playlist save instead of sending them. There is one entry per call, so
// the size of `saves` is the number of saves; the playlist argument is not kept.
class MusicSaves : public VLOperationServices {
public:
    std::vector<pf::Array> saves;
    void editCustomPlaylist(const Playlist&, const pf::Array& songs) override { saves.push_back(songs); }
};

// The title also makes the url and the entity ID, so either one identifies the song: "a" gives
// "/m/a.mp3". Two entries with the same title therefore have the same ID.
pf::Dictionary musicEntry(const std::string& title) {
    return pf::Dictionary{{"title", title}, {"url", "/m/" + title + ".mp3"}, {"entityID", title}};
}

// The length is in seconds. The album is set only when one is given, so a song made without it has
// whatever album the dictionary constructor leaves it.
std::shared_ptr<VLMusicSongItem> musicSong(const std::string& title, double seconds = 0,
                                           const std::string& album = "") {
    auto song = VLMusicSongItem::itemWithDictionary(musicEntry(title));
    song->setDuration(seconds);
    if (!album.empty()) song->setAlbum(album);
    return song;
}

/// Counts the table's questions for its rows: one round per reload.
class RowCountingMusic : public VLItemMusicBaseViewControlleriPhone {
public:
    // Only compared before and after a step. The absolute number depends on how often the table
    // asks, so no test relies on it.
    int rowQuestions = 0;
    long numberOfRowsInSection(const std::shared_ptr<pf::TableView>& tableView, long section) override {
        ++rowQuestions;
        return VLItemMusicBaseViewControlleriPhone::numberOfRowsInSection(tableView, section);
    }
};

// Puts doubles in the process-wide providers and builds screens on them. `music()` makes a screen,
// `fill()` gives it rows without any fetch, and the members refer to the screen built last, so a
// loop that calls `music()` again replaces the stack and the handler of the previous round.
class MusicScreensTest : public contenttest::ContentTest {
protected:
    void SetUp() override {
        contenttest::ContentTest::SetUp();
        pf::UITestDriver::reset();
        neighbours = std::make_shared<MusicNeighbours>();
        VLItemListNeighboursProvider::setCurrent(neighbours);
        saves = std::make_shared<MusicSaves>();
        VLOperationServicesProvider::setCurrent(saves);
        // The local playlists live in a shared manager and outlast a test, so they are emptied
        // both here and in TearDown.
        VLDataManager::sharedInstance()->removeAllLocalPlaylists();
    }
    void TearDown() override {
        // The fixture lets go of the screens first, while the doubles they were built with are
        // still installed.
        navigation.reset();
        root.reset();
        VLDataManager::sharedInstance()->removeAllLocalPlaylists();
        VLOperationServicesProvider::setCurrent(nullptr);
        // The neighbours get the app's own implementation back, whereas the operation services
        // above simply go back to null.
        VLItemListNeighboursProvider::setCurrent(std::make_shared<VLItemListAppNeighbours>());
        VLAlertManager::sharedManager()->discardAllAlerts();
        pf::Application::sharedApplication()->setStatusBarStyle(pf::StatusBarStyle::Default);
        // Undoes the idiom that the status-bar test sets; otherwise later tests would run as the
        // pad it ends on.
        pf::Device::resetCurrentDevice();
        // Work still queued by the closed screens runs before the driver is reset, not in the next
        // test.
        pf::UITestDriver::runUntilIdle();
        pf::UITestDriver::reset();
        contenttest::ContentTest::TearDown();
    }
    /// A music screen of `type` at the root of a stack; `modal` presents the stack over another screen.
    std::shared_ptr<VLItemMusicBaseViewControlleriPhone> music(unsigned long type, bool modal = false,
                                                               std::shared_ptr<VLBaseItem> reference = nullptr) {
        auto screen = VLItemBaseViewControlleriPhone::create<VLItemMusicBaseViewControlleriPhone>();
        // Type, list style, reference item and handler are all set before the stack is shown, so
        // the first appearance already works with them and any page it asks for goes to the still
        // handler.
        screen->displayProxy()->setContentType(type);
        // Style 2 is the one in which a playlist shows its song counts; the header test switches
        // to 1 to see them cleared.
        screen->displayProxy()->setListStyle(2);
        screen->setReferenceItem(std::move(reference));
        // A new handler for each screen, so `firstPages` starts at 0 and says nothing about
        // screens made earlier in the test.
        pages = std::make_shared<MusicStillPages>();
        screen->setFetchContentHandler(pages);
        navigation = VLNavigationViewControlleriPhone::initWithRootViewController(screen);
        if (modal) {
            root = std::make_shared<pf::ViewController>();
            pf::UITestDriver::showRoot(root);
            // Presented without animation and then run until idle, so the caller gets a screen
            // that is already modal.
            root->presentViewController(navigation, false, nullptr);
            pf::UITestDriver::runUntilIdle();
        } else {
            pf::UITestDriver::showRoot(navigation);
        }
        return screen;
    }
    // Sets the rows directly and gives the total as the number of entries, so the list counts as
    // complete. A test that wants another total sets it after this call.
    static void fill(const std::shared_ptr<VLItemBaseViewControlleriPhone>& screen,
                     const std::vector<std::shared_ptr<VLBaseItem>>& items) {
        pf::Array entries;
        for (const auto& item : items) entries.push_back(pf::Value(item));
        screen->dataHelper().setDataSource(pf::Value(entries));
        screen->dataHelper().setAllCount(static_cast<long>(entries.size()));
    }
    std::shared_ptr<VLItemMusicBaseViewControlleriPhone> top() const {
        // With one controller on the stack nothing was pushed, and the root is itself a music
        // screen, so without this check it would pass for the opened one. A pushed controller of
        // another class also gives null.
        if (navigation->viewControllers().size() < 2) return nullptr;
        return std::dynamic_pointer_cast<VLItemMusicBaseViewControlleriPhone>(navigation->topViewController());
    }
    // The queue belongs to a shared manager, so tests compare it with an earlier reading instead
    // of expecting a fixed size.
    static std::size_t alerts() { return VLAlertManager::sharedManager()->alertQueue().size(); }

    std::shared_ptr<MusicNeighbours> neighbours;
    std::shared_ptr<MusicSaves> saves;
    // The handler of the screen built last by `music()`.
    std::shared_ptr<MusicStillPages> pages;
    std::shared_ptr<pf::NavigationController> navigation;
    // Set only for a modal screen: the controller underneath it, which can tell whether the stack
    // is still presented.
    std::shared_ptr<pf::ViewController> root;
};

// Taps one item on each screen and checks both the answer and the stack. A matching group opens
// the type one above its own list, for example 16 to 17, with the tapped item as its reference; a
// group of another kind is refused and nothing is pushed.
TEST_F(MusicScreensTest, GroupsOpenTheirSongsOnlyForTheirOwnKind) {
    struct Case {
        const char* name;
        unsigned long screen;
        std::function<std::shared_ptr<VLBaseItem>()> item;
        // 0 means the tap must be refused: the handler returns false and the stack stays at one
        // screen.
        unsigned long opens;
    } cases[] = {
        {"artist", 16, [] { return VLMusicArtistItem::itemWithDictionary(musicEntry("Ann")); }, 17},
        {"album", 18, [] { return VLMusicAlbumItem::itemWithDictionary(musicEntry("Blue")); }, 19},
        {"genre", 20, [] { return VLMusicGenreItem::itemWithDictionary(musicEntry("Jazz")); }, 21},
        {"playlist", 14, [] { return VLMusicPlaylistItem::itemWithDictionary(musicEntry("Mix")); }, 15},
        {"an artist on the albums screen", 18, [] { return VLMusicArtistItem::itemWithDictionary(musicEntry("Ann")); },
         0},
        {"an album on the songs screen", 2, [] { return VLMusicAlbumItem::itemWithDictionary(musicEntry("Blue")); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = music(c.screen);
        screen->disableSearch = true;
        // Kept in a variable because the opened screen must refer to this very object, not to an
        // equal copy.
        auto tapped = c.item();
        EXPECT_EQ(screen->handleItemSelection(tapped, std::nullopt, nullptr), c.opens != 0);
        auto next = top();
        EXPECT_EQ(next != nullptr, c.opens != 0);
        // The refused cases end here, after both expectations have been checked.
        if (!next) continue;
        EXPECT_EQ(next->displayProxy()->contentType(), c.opens);
        EXPECT_EQ(next->referenceItem(), tapped);
        EXPECT_TRUE(next->disableSearch) << "a group row passes the picker's limits on";
    }
}

// Aggregate rows differ from group rows in what they hand on: the new list has no reference item
// and has search enabled even though the first screen disabled it, but the display environment is
// carried over.
TEST_F(MusicScreensTest, AggregateRowsOpenTheListsAndKeepSearchOn) {
    struct Case {
        // By the types used in the group test, 50 opens the albums, 51 the artists, 52 the
        // playlists and 53 the genres.
        unsigned long row, opens;
    } cases[] = {{50, 18}, {51, 16}, {52, 14}, {53, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        auto screen = music(2);
        screen->disableSearch = true;
        screen->setDisplayEnvironment(2);
        auto row = VLMediaCategoryItem::itemWithDictionary(musicEntry("all"));
        // All four rows have the same title and url, so this type alone decides which list opens.
        row->setItemContentType(static_cast<long>(c.row));
        EXPECT_TRUE(screen->handleItemSelection(row, std::nullopt, nullptr));
        ASSERT_TRUE(top());
        EXPECT_EQ(top()->displayProxy()->contentType(), c.opens);
        EXPECT_FALSE(top()->referenceItem());
        EXPECT_FALSE(top()->disableSearch);
        EXPECT_EQ(top()->displayEnvironment(), 2);
    }
}

TEST_F(MusicScreensTest, ThePlaylistHeaderAndFooterCountTheSongsAndTheirMinutes) {
    auto playlist = VLMusicPlaylistItem::itemWithDictionary(musicEntry("Mix"));
    auto screen = music(15, false, playlist);
    // The third entry is an artist, which adds nothing to the text: 90 + 150 seconds are 240,
    // shown as 4:00, for 2 songs.
    fill(screen, {musicSong("a", 90), musicSong("b", 150), VLMusicArtistItem::itemWithDictionary(musicEntry("x"))});
    // `fill` has just set the total to 3, the number of entries; it is brought down to the number
    // of songs.
    screen->dataHelper().setAllCount(2);
    screen->populateHeaderAndFooter();
    ASSERT_TRUE(screen->headerView() && screen->footerView());
    EXPECT_EQ(screen->headerView()->textLabel()->text(), "2 Songs, 4:00");
    EXPECT_EQ(screen->footerView()->textLabel()->text(), "2 Songs, 4:00");
    EXPECT_EQ(screen->viewForHeaderInSection(screen->tableView(), 0), screen->headerView());
    EXPECT_EQ(screen->viewForFooterInSection(screen->tableView(), 0), screen->footerView());
    EXPECT_EQ(screen->heightForHeaderInSection(screen->tableView(), 0), 40.0);
    // The footer view exists and has its text, yet it takes no height, while the header takes 40.
    EXPECT_EQ(screen->heightForFooterInSection(screen->tableView(), 0), 0.0);

    // Thumbnails or editing: the base's headers, and the counts are cleared.
    screen->displayProxy()->setListStyle(1);
    screen->populateHeaderAndFooter();
    EXPECT_EQ(screen->headerView()->textLabel()->text(), "");
    EXPECT_FALSE(screen->viewForFooterInSection(screen->tableView(), 0));
    // The height is an optional, so this accepts both another number and no answer at all.
    EXPECT_NE(screen->heightForHeaderInSection(screen->tableView(), 0), std::optional<double>(40.0));

    // One song reads "Song"; other screens have no header at all.
    screen->displayProxy()->setListStyle(2);
    // This also sets the total to 1, so both the count and the time change: 30 seconds read 0:30.
    fill(screen, {musicSong("only", 30)});
    screen->populateHeaderAndFooter();
    EXPECT_EQ(screen->headerView()->textLabel()->text(), "1 Song, 0:30");
    // Builds a second screen, which takes over `navigation`; the first one lives on only through
    // the local pointer.
    EXPECT_FALSE(music(2)->headerView());
}

// The same song, "Bird" from the album "Blue", is listed under three kinds of reference. For an
// artist or a genre the section takes the album's name; under an album that would repeat itself,
// so the letter of the alphabetical section stays.
TEST_F(MusicScreensTest, AnArtistsSongsAreHeadedByTheirAlbums) {
    struct Case {
        const char* name;
        std::function<std::shared_ptr<VLBaseItem>()> reference;
        unsigned long type;
        std::string heading;
    } cases[] = {
        {"artist", [] { return VLMusicArtistItem::itemWithDictionary(musicEntry("Ann")); }, 17, "Blue"},
        {"genre", [] { return VLMusicGenreItem::itemWithDictionary(musicEntry("Jazz")); }, 21, "Blue"},
        {"album", [] { return VLMusicAlbumItem::itemWithDictionary(musicEntry("Blue")); }, 19, "B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = music(c.type, false, c.reference());
        auto song = musicSong("Bird", 100, "Blue");
        fill(screen, {song});
        // One song makes one section, so index 0 is the only one to ask about. The function may
        // return nothing, hence the assertion before its result is used.
        const auto sections = alphabeticalRepresentationOfItemsWithOrderMode(pf::Array{pf::Value(song)}, 1);
        ASSERT_TRUE(sections);
        screen->dataHelper().setSections(pf::Value(*sections));
        // The sections are set and switched on in two steps; the data helper keeps them apart.
        screen->dataHelper().setIsSectionEnabled(true);
        // The delegate call returns a general view, and the heading can be read only if it is a
        // generic header.
        auto header =
            std::dynamic_pointer_cast<VLGenericHeader>(screen->viewForHeaderInSection(screen->tableView(), 0));
        ASSERT_TRUE(header);
        EXPECT_EQ(header->textLabel()->text(), c.heading);
    }
}

// The picker does not push a new screen. The same screen turns from the playlists (14) into the
// picked playlist's songs (15), asks for their first page, and saves when the page completes the
// list.
TEST_F(MusicScreensTest, PickingAPlaylistSavesItsSongsWithThePickedOnesAtTheEnd) {
    auto screen = music(14, true);
    screen->musicItemsToAdd = {musicSong("new")};
    auto playlist = VLMusicPlaylistItem::itemWithDictionary(musicEntry("Mix"));
    ASSERT_TRUE(screen->isModal());
    // Showing the screen may already have asked for a first page, so only the increase is checked.
    const int asked = pages->firstPages;
    EXPECT_TRUE(screen->handleItemSelection(playlist, std::nullopt, nullptr));
    EXPECT_EQ(screen->displayProxy()->contentType(), 15u);
    EXPECT_EQ(screen->referenceItem(), playlist);
    EXPECT_TRUE(screen->isFetchingForSaving);
    EXPECT_EQ(pages->firstPages, asked + 1) << "the playlist's songs are asked for";

    // The playlist's only page comes: it is saved with the picked song appended.
    auto a = musicSong("a"), b = musicSong("b");
    // The count of 2 equals the number of songs delivered, so no further page is awaited and the
    // save starts inside this call.
    screen->completionBlock()(pf::Value(pf::Array{pf::Value(a), pf::Value(b)}), pf::Value(), pf::Value(), 2, nullptr);
    ASSERT_EQ(saves->saves.size(), 1u);
    std::vector<std::string> urls;
    // The saved entries are dictionaries rather than song items, so they are compared by url. The
    // order matters: the playlist's own songs first, the picked one last.
    for (const auto& song : saves->saves.front()) urls.push_back((*song.dictionary())["url"].stringValue());
    EXPECT_EQ(urls, (std::vector<std::string>{"/m/a.mp3", "/m/b.mp3", "/m/new.mp3"}));
    EXPECT_FALSE(screen->isFetchingForSaving);
}

// A failure ends the save and drops what was collected, so that a page arriving later is treated
// as an ordinary listing.
TEST_F(MusicScreensTest, AFailedPageDuringTheSaveGivesItUpOnce) {
    auto screen = music(14, true);
    auto playlist = VLMusicPlaylistItem::itemWithDictionary(musicEntry("Mix"));
    screen->handleItemSelection(playlist, std::nullopt, nullptr);
    // Stands for a page already collected for the save when the failure comes.
    screen->dataHelper().setEditableDataSource(pf::Value(pf::Array{pf::Value(musicSong("page1"))}));
    const std::size_t queued = alerts();
    auto error = pf::Error::create(kVLQuillonErrorDomain, 97);
    screen->completionBlock()(pf::Value(), pf::Value(), pf::Value(), 0, error);
    // The same failure again, now that the save has been given up: it must not queue a second
    // alert.
    screen->completionBlock()(pf::Value(), pf::Value(), pf::Value(), 0, error);
    EXPECT_EQ(alerts(), queued + 1) << "one alert for the run of failures";
    EXPECT_FALSE(screen->isFetchingForSaving);
    // The collected copy is gone, so no later save can start from half a playlist.
    EXPECT_FALSE(screen->dataHelper().editableDataSource().array());
    EXPECT_FALSE(screen->activityOverlay()->superview());

    // The next page shows; it is never saved on top of the old copy.
    screen->completionBlock()(pf::Value(pf::Array{pf::Value(musicSong("page1"))}),
                              pf::Value(pf::Array{pf::Value(musicSong("page1"))}), pf::Value(), 1, nullptr);
    EXPECT_TRUE(saves->saves.empty());
    // The total is 1 and not 2: the new "page1" has not been added to the "page1" collected before
    // the failure.
    EXPECT_EQ(screen->dataHelper().totalNumberOfDataSourceItems(), 1);
}

/// The text on the screen's hint bar.
std::string listHintText(VLItemBaseViewControlleriPhone& screen) {
    const auto& proxy = screen.sharedOrOwnActionBarProxy();
    auto writer = proxy ? proxy->hintBarWriter() : nullptr;
    // Any missing link in the chain gives an empty text, so a screen without a hint bar fails the
    // comparison instead of crashing the test.
    if (!writer || !writer->hintBarView() || !writer->hintBarView()->hintBarlabel()) return "";
    std::string text;
    // The label holds its text in pieces, so they are joined to compare the whole sentence.
    for (const auto& element : writer->hintBarView()->hintBarlabel()->elements()) text += element->text();
    return text;
}

TEST_F(MusicScreensTest, TheEndOfAPlaylistOperationDependsOnTheListShown) {
    // A permission change (3) names the playlist. Then a playlist's songs (15) and the
    // playlists (14) go back to the list before them; any other list stays.
    struct Case {
        unsigned long shown;
        bool shared;
        const char* hint;
        // Going back is seen by the reference item being cleared, since the screen is the root
        // here and there is nothing to pop.
        bool goesBack;
    } cases[] = {{15, true, "Only you can edit playlist Mix.", true},
                 {15, false, "All users can edit playlist Mix.", true},
                 {14, false, "All users can edit playlist Mix.", true},
                 {2, false, "All users can edit playlist Mix.", false}};
    for (const auto& c : cases) {
        auto screen = music(c.shown);
        // Lets the work queued by showing the screen finish before the operation ends on it.
        pf::UITestDriver::runUntilIdle();
        // The title has an extension, but the hints say only "Mix": the name is shown without
        // ".m3u".
        auto playlist = VLMusicPlaylistItem::itemWithDictionary(musicEntry("Mix.m3u"));
        // True gives the "Only you" wording and false the "All users" one.
        playlist->setIsShared(c.shared);
        screen->setReferenceItem(playlist);
        screen->displayProxy()->setFilteringContentType(c.shown);
        EXPECT_TRUE(screen->handlePlaylistOperationCompletion(3));
        EXPECT_EQ(listHintText(*screen), c.hint) << c.shown;
        EXPECT_EQ(screen->referenceItem() == nullptr, c.goesBack) << c.shown;
    }

    // A failed permission change says so, with the name.
    auto screen = music(15);
    pf::UITestDriver::runUntilIdle();
    screen->setReferenceItem(VLMusicPlaylistItem::itemWithDictionary(musicEntry("Mix.m3u")));
    EXPECT_TRUE(screen->handlePlaylistOperationFailureForError(pf::Error::create(kVLQuillonErrorDomain, 97), 3));
    EXPECT_EQ(listHintText(*screen), "Failed to change edit permissions for playlist Mix.");
}

// In slideshow mode a picked playlist turns into a list to choose from and no save is started.
// Playing a song from it then closes the whole modal stack.
TEST_F(MusicScreensTest, TheSlideshowPickerShowsAPlaylistAndAPlayedSongClosesIt) {
    auto screen = music(14, true);
    // Must be set before the tap, because the tap is where showing and saving part ways.
    screen->setInSlideshowMusicSelection(true);
    auto playlist = VLMusicPlaylistItem::itemWithDictionary(musicEntry("Mix"));
    EXPECT_TRUE(screen->handleItemSelection(playlist, std::nullopt, nullptr));
    EXPECT_FALSE(screen->isFetchingForSaving) << "the picker only shows the songs";
    EXPECT_FALSE(screen->shouldShowNowPlaying());

    auto song = musicSong("tune");
    fill(screen, {song});
    bool announced = false;
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForName(
        kVLMusicContentWillBePlayed, nullptr, [&](const pf::Notification&) { announced = true; });
    // Gives the shared local playlist a song before `onPlay`, which is expected to announce that
    // music will be played.
    VLDataManager::sharedInstance()->addLocalPlaylistItem(song);
    screen->onPlay(nullptr);
    EXPECT_TRUE(announced);
    // The observer writes to a local variable by reference, so its token is let go as soon as the
    // check is done.
    token.reset();

    EXPECT_TRUE(screen->playItem(song, nullptr));
    EXPECT_EQ(neighbours->dispatcher->played, std::vector<std::string>{"tune"});
    // The dismissal runs on the test driver's clock, so time has to move on before the presenter
    // is asked.
    pf::UITestDriver::advance(1);
    EXPECT_FALSE(root->presentedViewController()) << "the picker closed";
}

// Both idioms remember the style found at appearance, but only the phone acts on it: it goes from
// light to default and back to light. On the pad the bar stays as the test sets it.
TEST_F(MusicScreensTest, ThePickerPutsTheStatusBarStyleBackOnAPhoneOnly) {
    for (auto idiom : {pf::UserInterfaceIdiom::Phone, pf::UserInterfaceIdiom::Pad}) {
        SCOPED_TRACE(static_cast<long>(idiom));
        // Set before the screen is built, so everything it asks the device already gets this
        // idiom.
        pf::Device::currentDevice()->setUserInterfaceIdiom(idiom);
        auto screen = music(14, true);
        auto application = pf::Application::sharedApplication();
        // Must come before `viewWillAppear`, which is where the screen reads the style to
        // remember.
        application->setStatusBarStyle(pf::StatusBarStyle::LightContent);
        screen->setInSlideshowMusicSelection(true);
        screen->viewWillAppear(false);
        EXPECT_EQ(application->statusBarStyle(), idiom == pf::UserInterfaceIdiom::Phone
                                                     ? pf::StatusBarStyle::Default
                                                     : pf::StatusBarStyle::LightContent);
        // No change on the phone, which is already at the default. On the pad it moves the bar
        // away from the remembered style, so a wrongful restore at disappearance would be noticed.
        application->setStatusBarStyle(pf::StatusBarStyle::Default);
        EXPECT_EQ(screen->styleToRestore, 1) << "the style found when the picker showed";
        screen->viewWillDisappear(false);
        EXPECT_EQ(application->statusBarStyle(), idiom == pf::UserInterfaceIdiom::Phone
                                                     ? pf::StatusBarStyle::LightContent
                                                     : pf::StatusBarStyle::Default);
    }
}

// The screen observes the app delegate's media item. Each new song must reload the rows, and the
// observers must be gone once the screen is.
TEST_F(MusicScreensTest, AMusicScreenFollowsThePlayersSongAndLeavesNoObserverBehind) {
    auto delegate = VLAppDelegateProvider::current();
    ASSERT_TRUE(delegate);
    // Starts without a song, so the first one set below is a real change.
    delegate->setMediaItem(std::nullopt);
    auto observers = [&] {
        // There may be no observer list yet, which counts as 0.
        auto list = vl_getPrivateObserversArray(delegate);
        return list ? list->count() : 0u;
    };
    // Others may be observing the delegate too, so the end is compared with this number rather
    // than with 0.
    const std::size_t before = observers();
    {
        // Built by hand because `music()` creates the plain class, which does not count row
        // questions.
        auto screen = VLItemBaseViewControlleriPhone::create<RowCountingMusic>();
        screen->displayProxy()->setListStyle(2);
        screen->setFetchContentHandler(std::make_shared<MusicStillPages>());
        navigation = VLNavigationViewControlleriPhone::initWithRootViewController(screen);
        pf::UITestDriver::showRoot(navigation);
        fill(screen, {musicSong("a"), musicSong("b")});
        // The questions of the first display are asked before the counter is read, so they cannot
        // pass for a reload.
        pf::UITestDriver::runUntilIdle();
        EXPECT_GT(observers(), before);

        int asked = screen->rowQuestions;
        delegate->setMediaItem(musicEntry("a"));
        EXPECT_GT(screen->rowQuestions, asked) << "a song loaded in the player reloads the rows";
        asked = screen->rowQuestions;
        delegate->setMediaItem(musicEntry("b"));
        EXPECT_GT(screen->rowQuestions, asked) << "and so does the next one";
        asked = screen->rowQuestions;
        delegate->setMediaItem(std::nullopt);
        EXPECT_EQ(screen->rowQuestions, asked) << "no song: only the bar is brought up to date";
    }
    // The block above released only the local pointer. The stack and the driver still hold the
    // screen, so both must let go before the observers are counted.
    navigation.reset();
    pf::UITestDriver::reset();
    EXPECT_EQ(observers(), before);
    // Two more changes with the screen gone: an observer left behind would be called here on a
    // dead object.
    delegate->setMediaItem(musicEntry("c"));
    delegate->setMediaItem(std::nullopt);
}

// ---- Against the simulated device's music

struct MusicDeviceManagers : conntest::ConnectionTest {
    using ConnectionTest::manager;
    using ConnectionTest::net;
    using ConnectionTest::SetUp;
    using ConnectionTest::TearDown;
    // The connection fixture is used as a plain member, not run as a test. The test base class
    // leaves this method pure virtual, so it needs a body before an object can be made, and the
    // using lines open the protected members to the owner.
    void TestBody() override {}
};

// Runs the screens on their real content handlers and web service links against the simulated
// device. SetUp brings the connection to the ready state by hand, so each test can start listing
// at once.
class MusicDeviceTest : public contenttest::ContentHandlerTest {
protected:
    void SetUp() override {
        contenttest::ContentHandlerTest::SetUp();
        pf::UITestDriver::reset();
        device = std::make_unique<pftest::SimDevice>();
        ASSERT_TRUE(device->running());
        managers.SetUp();
        // The link factory and both managers' services are in place before the device's address is
        // given.
        VLWebServiceLinkFactoryProvider::setCurrent(std::make_shared<VLWebServiceEngineLinkFactory>());
        managers.manager->installServices();
        managers.net->installServices();
        managers.manager->updateIP(device->address());
        // A prepared good answer is handed in, so the connection becomes ready without waiting for
        // a real ping.
        managers.manager->startPingRequestFinishedWithResult(nettest::goodPing("2.1.7"));
        // Pings the managers may have started themselves are cancelled, so the state rests on the
        // answer given above.
        managers.net->cancelPing();
        managers.net->cancelWakeUpPing();
        ASSERT_EQ(managers.manager->serviceOK(), 1);
    }
    void TearDown() override {
        // The screens go before the managers and links that serve their requests.
        navigation.reset();
        VLAlertManager::sharedManager()->discardAllAlerts();
        // Empty when SetUp stopped before making the device; then there are no managers to take
        // down either.
        if (device) {
            device->reset();
            managers.net->cancelAllButPing();
            managers.net->cancelWakeUpPing();
            // Lets the cancelled requests finish while the link factory is still installed.
            pf::test::runUntilIdle();
            VLWebServiceLinkFactoryProvider::setCurrent(nullptr);
            managers.TearDown();
        }
        pf::UITestDriver::reset();
        contenttest::ContentHandlerTest::TearDown();
    }
    /// Runs the main loop in real time until `done`: the device answers from another process.
    static bool musicWaitUntil(const std::function<bool()>& done) { return pf::test::runUntilWoken(done, 30); }
    /// The titles the screen lists, sections flattened.
    static std::vector<std::string> titles(const pf::Value& value) {
        std::vector<std::string> out;
        if (const pf::Array* entries = value.array()) {
            for (const auto& entry : *entries) {
                if (auto item = entry.objectAs<VLBaseItem>()) {
                    out.push_back(item->title().value_or(""));
                } else {
                    // An entry that is not an item is read as a section and searched in turn: [[A,
                    // B], [C]] gives A, B, C. A value that is no array adds nothing.
                    for (auto& inner : titles(entry)) out.push_back(std::move(inner));
                }
            }
        }
        return out;
    }
    static std::vector<std::string> listed(const std::shared_ptr<VLItemBaseViewControlleriPhone>& screen) {
        return titles(screen->dataHelper().dataSource());
    }
    /// The screen listed once its first page is in from the device; `appear`: it is shown by hand.
    bool appearAndList(const std::shared_ptr<VLItemBaseViewControlleriPhone>& screen, bool appear) {
        if (appear) {
            screen->viewWillAppear(false);
            screen->viewDidAppear(false);
        }
        // An empty list is taken to mean that the page has not come yet, so a group without songs
        // would wait until the limit and give false.
        const bool got = musicWaitUntil([&] { return !listed(screen).empty(); });
        contenttest::settle(threaded());
        return got;
    }

    std::unique_ptr<pftest::SimDevice> device;
    MusicDeviceManagers managers;
    std::shared_ptr<pf::NavigationController> navigation;
};

// Goes the whole way for each kind of group: list the groups from the device, find one by title,
// tap it, wait for the pushed screen's own fetch, and compare the songs.
TEST_F(MusicDeviceTest, AnAlbumPlaylistArtistOrGenreOfTheDeviceOpensItsOwnSongs) {
    struct Case {
        unsigned long type;
        const char* group;
        unsigned long opens;
        std::vector<std::string> songs;
    } cases[] = {
        {18, "Night Ferry", 19, {"Across the Bay", "Blue Lanterns", "Coastline"}},
        {18, "Quiet Rooms", 19, {"Glass River", "Hollow Hill"}},
        {14, "Road Trip", 15, {"Dust and Gold", "Coastline", "Far Signal"}},
        // An artist's and a genre's albums come with their songs.
        {16, "Mira Vale", 17, {"Dust and Gold", "Engine Song", "Far Signal"}},
        {20, "Jazz", 21, {"Glass River", "Hollow Hill"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.group);
        auto screen = VLItemBaseViewControlleriPhone::create<VLItemMusicBaseViewControlleriPhone>();
        screen->displayProxy()->setContentType(c.type);
        screen->displayProxy()->setListStyle(2);
        navigation = VLNavigationViewControlleriPhone::initWithRootViewController(screen);
        pf::UITestDriver::showRoot(navigation);
        ASSERT_TRUE(appearAndList(screen, true));
        std::shared_ptr<VLBaseItem> group;
        if (const pf::Array* entries = screen->dataHelper().dataSource().array()) {
            for (const auto& entry : *entries) {
                auto item = entry.objectAs<VLBaseItem>();
                // Looked up by title because the device decides the order. The object found is
                // also what the opened screen must refer to.
                if (item && item->title().value_or("") == c.group) group = item;
            }
        }
        // On failure the titles that did arrive are printed.
        ASSERT_TRUE(group) << ::testing::PrintToString(listed(screen));
        ASSERT_TRUE(screen->handleItemSelection(group, std::nullopt, nullptr));
        // The push slides in on the kit's clock; the new screen asks for its page once it is in.
        pf::UITestDriver::advance(1);
        ASSERT_EQ(navigation->viewControllers().size(), 2u);
        auto songs = std::dynamic_pointer_cast<VLItemMusicBaseViewControlleriPhone>(navigation->topViewController());
        ASSERT_TRUE(songs);
        EXPECT_EQ(songs->displayProxy()->contentType(), c.opens);
        EXPECT_EQ(songs->referenceItem(), group);
        ASSERT_TRUE(appearAndList(songs, false)) << songs->dataHelper().dataSource().description();
        std::vector<std::string> got = listed(songs);
        std::vector<std::string> want = c.songs;
        // "Road Trip" is expected as Dust and Gold, Coastline, Far Signal, which is not
        // alphabetical, so its order is really checked. For the others both sides are sorted and
        // only the set of songs counts.
        if (c.type != 14) {
            // A playlist keeps its own order; the other lists follow the device's sort.
            std::sort(got.begin(), got.end());
            std::sort(want.begin(), want.end());
        }
        EXPECT_EQ(got, want);
        // Each case starts from an empty window and a new stack, so the check for two controllers
        // holds every time.
        navigation.reset();
        pf::UITestDriver::reset();
    }
}

}  // namespace
