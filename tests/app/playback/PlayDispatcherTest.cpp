// The dispatcher's routing of the selection list: casting from a local
// folder, the phone's own folders, and the filtering-type table with its
// flush rules, down to the engine and the handlers.

#include "app/playback/PlayHandlerTestSupport.h"

#include <algorithm>

#include "app/core/VLLocalContentManager.h"
#include "app/core/VLMusicPlaylistItem.h"
#include "app/foundation/VLAlertManager.h"
#include "app/toolkit/VLAlertConstants.h"
#include "platform/foundation/FileManager.h"

namespace {

using playhandlertest::PlayHandlerTest;

// Works on the process-wide selection list, which the base fixture empties before and after each
// test. A test that runs several cases clears or flushes the list in between, or the items of one
// case would count in the next.
class PlayDispatcherTest : public PlayHandlerTest {
protected:
    static std::shared_ptr<VLFolderItem> folderAt(const std::string& url, bool library = false) {
        return VLFolderItem::itemWithDictionary(
            pf::Dictionary{{"title", "F"}, {"folderAbsUrl", url}, {"isLibraryAsset", library}});
    }
    /// Puts a complete local copy of the song where the local content lives.
    static void downloadCopyOf(const std::shared_ptr<VLMusicSongItem>& s) {
        // The copy takes the last part of the song's URL as its file name, so "/m/s00.wav" gives
        // "s00.wav". It holds exactly size() filler bytes, because a copy counts as complete by
        // its size and not by its content. The song must have a URL, as it is dereferenced
        // unchecked.
        const std::string folder = VLLocalContentManager::musicPath();
        pf::FileManager::defaultManager()->createDirectoryAtPath(folder, true);
        const std::string name = s->url()->substr(s->url()->rfind('/') + 1);
        pftest::writeFile(folder + "/" + name, std::string(s->size(), 'x'));
    }
    static bool alertUp(long tag) { return VLAlertManager::sharedManager()->isQueuingAlertWithTag(tag); }
    // An engine without a playlist counts as 0. The cast to a signed type lets the checks compare
    // with plain integer literals.
    long enginePlaylistSize() const { return delegate->playlist ? static_cast<long>(delegate->playlist->size()) : 0; }
    // Reads the playlist without a null or range check, so check enginePlaylistSize() first.
    std::string engineSong(std::size_t i) const { return (*delegate->playlist)[i]["url"].stringValue(); }
};

TEST_F(PlayDispatcherTest, EmptySelectionPlaysNothing) {
    // The same number goes in as both type arguments, here and in most tests below. With an empty
    // list each type has to answer false before it reaches the engine or the receiver.
    for (unsigned long f : {1UL, 2UL, 3UL, 14UL})
        EXPECT_FALSE(dispatcher->playSelectedItemsForContentType(f, f, nullptr, false));
    EXPECT_FALSE(dispatcher->playSelectedItemsForContentType(8, 2, folderAt("/x/Content/Music"), true));
    EXPECT_EQ(enginePlaylistSize(), 0);
    EXPECT_TRUE(cast->videoCalls.empty());
}

TEST_F(PlayDispatcherTest, CastingFromALocalFolderAsksFirst) {
    cast->connected = true;
    auto v = video("movie.mp4");
    select({v, video("other.mp4")});
    // True means the request was dealt with, not that something plays: the question is up and the
    // video handler still has no current item.
    EXPECT_TRUE(dispatcher->playSelectedItemsForContentType(8, 1, folderAt("/x/Content/Videos"), true));
    EXPECT_TRUE(alertUp(kVLAlertTagStreamOnlyRemoteFilesPlayLocally));
    auto list = VLDataManager::sharedInstance()->localPlaylists();
    // Two selected videos plus the first one again make three.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list.back(), v);  // the first video once more, for the answer
    EXPECT_EQ(videos()->currentVideoItem, nullptr);

    // Songs: the whole copy again, then the alert; earlier kept songs are dropped.
    VLAlertManager::sharedManager()->discardAllAlerts();
    // The three items of the video half would otherwise add to the song count below, just as its
    // alert would satisfy the alert check at the end.
    VLDataManager::sharedInstance()->removeAllLocalPlaylists();
    auto local = VLMusicSongItem::itemWithDictionary([] {
        auto d = playbacktest::songNamed("s03.wav");
        d.set("isLocalContentItem", true);
        return d;
    }());
    // With the receiver connected, a song marked as local content is not played but kept by the
    // music handler until the question is answered. This puts an earlier kept song in place, so
    // the dispatcher call below has something to drop.
    dispatcher->musicPlayHandler()->playMusicSongItems({local});
    ASSERT_TRUE(dispatcher->musicPlayHandler()->temporaryMusicSongItems().has_value());
    VLAlertManager::sharedManager()->discardAllAlerts();
    select({song("s00.wav"), song("s01.wav")});
    EXPECT_TRUE(dispatcher->playSelectedItemsForContentType(8, 2, folderAt("/x/Content/Music"), true));
    // Two selected songs plus a copy of both make four, where the video case adds just its first
    // item.
    EXPECT_EQ(selectionCount(), 4u);
    EXPECT_FALSE(dispatcher->musicPlayHandler()->temporaryMusicSongItems().has_value());
    EXPECT_TRUE(alertUp(kVLAlertTagStreamOnlyRemoteFilesPlayLocally));
}

TEST_F(PlayDispatcherTest, CastingFromALocalFolderWithAPhotoFirstGoesOn) {
    cast->connected = true;
    select({VLPhotoItem::itemWithDictionary(pf::Dictionary{{"url", "/p/a.jpg"}, {"title", "a"}})});
    // Device content, photos: the photo handler, which flushes (no viewer here).
    EXPECT_FALSE(dispatcher->playSelectedItemsForContentType(8, 3, nullptr, false));
    // A photo raises no question even with the receiver connected, and the list is emptied instead
    // of growing by a copy.
    EXPECT_FALSE(alertUp(kVLAlertTagStreamOnlyRemoteFilesPlayLocally));
    EXPECT_EQ(selectionCount(), 0u);
}

TEST_F(PlayDispatcherTest, LocalFolders) {
    select({song("s00.wav")});
    // The local flag without a folder is refused, and the selected song stays in the list.
    EXPECT_FALSE(dispatcher->playSelectedItemsForContentType(2, 2, nullptr, true));
    EXPECT_EQ(selectionCount(), 1u);
    // A folder that is neither the music nor the videos one is refused as well.
    EXPECT_FALSE(dispatcher->playSelectedItemsForContentType(2, 2, folderAt("/x/Content/Documents"), true));

    // Music: only complete local copies play; a URL naming both folders is music.
    VLDataManager::sharedInstance()->removeAllLocalPlaylists();
    auto kept = song("s00.wav");
    downloadCopyOf(kept);
    // One of three songs has a copy on disk. The other two are dropped from the selection itself,
    // so both the list and the engine end with one entry, and the list is not flushed afterwards.
    select({kept, song("s01.wav"), song("s02.wav")});
    screen->showNowPlaying = false;
    EXPECT_TRUE(dispatcher->playSelectedItemsForContentType(2, 2, folderAt("/x/Content/Music/Content/Videos"), true));
    EXPECT_EQ(selectionCount(), 1u);
    EXPECT_EQ(enginePlaylistSize(), 1);
    // The URL is compared with the song's path on the test device, not with the folder the copy
    // was written to.
    EXPECT_EQ(engineSong(0), pftest::musicPath("s00.wav"));
}

TEST_F(PlayDispatcherTest, FilteringTypeTable) {
    screen->showNowPlaying = false;
    // One row of the table: f is passed as both type arguments, expected is the return value, and
    // flushed tells whether the selection is empty afterwards. The two results are independent: 14
    // finds no group among the songs and answers false, yet still flushes, while 4 answers false
    // and leaves both songs.
    struct Case {
        unsigned long f;
        bool expected;
        bool flushed;
    };
    // Songs of the supported pattern for the song types; groups without songs.
    const Case cases[] = {
        {2, true, true},    {15, true, true},   {17, true, true},   {19, true, true},
        {21, true, true},   {14, false, true},  {4, false, false},  {0, false, false},
        {22, false, false}, {37, false, false}, {45, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.f);
        // Rows that don't flush leave their two songs behind, which would make four in the next
        // row.
        VLDataManager::sharedInstance()->removeAllLocalPlaylists();
        select({song("s00.wav"), song("s01.wav")});
        EXPECT_EQ(dispatcher->playSelectedItemsForContentType(c.f, c.f, nullptr, false), c.expected);
        EXPECT_EQ(selectionCount(), c.flushed ? 0u : 2u);
    }
}

TEST_F(PlayDispatcherTest, PlayableSongsFollowTheAudioPattern) {
    screen->showNowPlaying = false;
    auto photo = VLPhotoItem::itemWithDictionary(pf::Dictionary{{"url", "/p/a.jpg"}, {"title", "a"}});
    auto odd = VLMusicSongItem::itemWithDictionary(pf::Dictionary{{"url", "/m/tune.OGG"}, {"title", "t"}});
    auto upper = VLMusicSongItem::itemWithDictionary(pf::Dictionary{{"url", "/m/TUNE.MP3"}, {"title", "u"}});
    // An index left from an earlier, longer list lies past the end of the one-song list that the
    // engine is about to get.
    delegate->currentItemIndex = 3;
    select({photo, odd, upper});
    EXPECT_TRUE(dispatcher->playSelectedItemsForContentType(2, 2, nullptr, false));
    ASSERT_EQ(enginePlaylistSize(), 1);
    // Of the three items the photo is no song and the .OGG falls outside the pattern. The .MP3
    // passes, so the match ignores case.
    EXPECT_EQ(engineSong(0), "/m/TUNE.MP3");
    EXPECT_EQ(selectionCount(), 0u);

    // Nothing playable: the first item is reported to the engine, and the list flushed.
    select({odd});
    // Cleared so that the single "reset" counted below belongs to this call and not to the song
    // played above.
    rating->calls.clear();
    EXPECT_FALSE(dispatcher->playSelectedItemsForContentType(2, 2, nullptr, false));
    EXPECT_EQ(std::count(rating->calls.begin(), rating->calls.end(), "reset"), 1);
    EXPECT_EQ(selectionCount(), 0u);

    // With a receiver connected (no queue) the same song plays on the phone.
    cast->connected = true;
    select({odd});
    EXPECT_TRUE(dispatcher->playSelectedItemsForContentType(2, 2, nullptr, false));
    ASSERT_EQ(enginePlaylistSize(), 1);
    // The engine already held one song from the first part, so the URL and not the size shows that
    // the list was replaced.
    EXPECT_EQ(engineSong(0), "/m/tune.OGG");
}

TEST_F(PlayDispatcherTest, GroupsReachTheEngine) {
    screen->showNowPlaying = false;
    auto empty = VLMusicPlaylistItem::itemWithDictionary(pf::Dictionary{{"title", "E"}, {"songsCount", 0}});
    auto full =
        VLMusicPlaylistItem::itemWithDictionary(pf::Dictionary{{"title", "M"}, {"url", "/mix.m3u"}, {"songsCount", 3}});
    select({empty});
    EXPECT_FALSE(dispatcher->playSelectedItemsForContentType(14, 14, nullptr, false));
    EXPECT_EQ(selectionCount(), 0u);
    // The group with a songsCount of 0 is passed over although it comes first, and the request
    // goes out for the one with 3 songs.
    select({empty, full});
    EXPECT_TRUE(dispatcher->playSelectedItemsForContentType(14, 14, nullptr, false));
    EXPECT_EQ(selectionCount(), 0u);
    ASSERT_FALSE(network->playback.empty());
    EXPECT_EQ(network->playback.back().name, "playlist");
    EXPECT_EQ(network->playback.back().group, full);
}

TEST_F(PlayDispatcherTest, VideoAndPhotoSelectionsAreNotFlushedByTheDispatcher) {
    cast->connected = true;
    cast->queue = true;
    select({video("movie.mp4"), song("s00.wav")});
    EXPECT_TRUE(dispatcher->playSelectedItemsForContentType(1, 1, nullptr, false));
    // The video handler dropped the song and queued the video on the receiver.
    EXPECT_EQ(selectionCount(), 1u);
    ASSERT_EQ(cast->videoCalls.size(), 1u);
    // One video starting at index 0. It stays in the selection, unlike the songs and groups that
    // the dispatcher flushes after playing.
    EXPECT_EQ(cast->videoCalls[0], "playItems 1 at 0");
}

TEST_F(PlayDispatcherTest, StreamOnlyAnswerUsesKeptSongsOnce) {
    cast->connected = true;
    auto local = VLMusicSongItem::itemWithDictionary([] {
        auto d = playbacktest::songNamed("s05.wav");
        d.set("isLocalContentItem", true);
        return d;
    }());
    auto handler = dispatcher->musicPlayHandler();
    ASSERT_TRUE(handler->playMusicSongItems({local}));
    // Built by hand and never shown, as the handler is called directly. Index 0 is "Play Locally"
    // and index 1 is "Ok", and the tag set next tells the handler which question is being
    // answered.
    auto alert = pf::AlertView::create("", kVLStreamOnlyRemoteFiles, nullptr, "Play Locally", {"Ok"});
    alert->setTag(kVLAlertTagStreamOnlyRemoteFilesPlayLocally);
    handler->clickedButtonAtIndex(alert, 1);  // "Ok": nothing plays, the kept songs go
    EXPECT_EQ(enginePlaylistSize(), 0);
    EXPECT_FALSE(handler->temporaryMusicSongItems().has_value());
    // A later answer plays the selection, disconnecting the receiver first.
    select({song("s01.wav")});
    screen->showNowPlaying = false;
    // The kept songs went with the first answer, so this one falls back to the selection.
    handler->clickedButtonAtIndex(alert, 0);
    ASSERT_EQ(enginePlaylistSize(), 1);
    EXPECT_EQ(engineSong(0), pftest::musicPath("s01.wav"));
    // The order matters: the receiver is let go first, then the toast reports it.
    EXPECT_EQ(cast->videoCalls, (std::vector<std::string>{"disconnect", "toast"}));
}

}  // namespace
