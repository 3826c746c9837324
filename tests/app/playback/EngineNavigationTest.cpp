// Next, previous and the end of a song over real songs from the simulated
// device: the song list under repeat, shuffle and the forward button, the
// stops at the end, one-song lists, and the group plays with their fetches.

#include <gtest/gtest.h>

#include "app/playback/PlaybackTestSupport.h"

namespace {

using namespace playbacktest;

class EngineNavigationTest : public EngineTest {
protected:
    /// A song list of `n` songs started at `index`, its first song playing.
    void startList(int n, long index = 0) {
        if (index != 0) delegate->updateCurrentItemIndex(index);
        delegate->playMusicPlaylist(songList(n));
        ASSERT_TRUE(settle());
        ASSERT_EQ(playing(), songFile(static_cast<int>(index)));
    }
    static std::shared_ptr<VLMusicPlaylistItem> playlistOf(long songs) {
        auto item = VLMusicPlaylistItem::itemWithDictionary(pf::Dictionary{{"title", "Mix"}, {"url", "/mix.m3u"}});
        item->setSongsCount(songs);
        return item;
    }
    static std::shared_ptr<VLMusicAlbumItem> albumOf(long songs) {
        auto item = VLMusicAlbumItem::itemWithDictionary(pf::Dictionary{{"title", "Record"}});
        item->setSongsCount(songs);
        return item;
    }
    /// A group play in `mode` whose fetched songs are `fetched` (cached by
    /// group as given), its song at `index` playing.
    void startGroups(long mode, std::vector<std::shared_ptr<VLBaseItem>> groups, const std::vector<int>& perGroup,
                     long index) {
        delegate->setPlayMode(mode);
        delegate->currentPlaybackItems = std::move(groups);
        pf::Array all;
        int next = 0;
        for (std::size_t g = 0; g < perGroup.size(); ++g) {
            pf::Array songs = songList(perGroup[g], next);
            next += perGroup[g];
            (*delegate->cachedMusicItems)[static_cast<long>(g)] = songs;
            for (const auto& s : songs) all.push_back(s);
        }
        delegate->currentMusicItemsFromPlaybackItem = all;
        delegate->currentMusicItemFromPlaybackItemIndex = index;
        delegate->shouldResumeMusic = true;
        if (!all.empty()) {
            delegate->playMusicItemWithDictionaryRepresentationInternally(all[static_cast<std::size_t>(index)]);
            ASSERT_TRUE(settle());
        }
    }

    wstest::NotificationRecorder stops{{kVLAppDelegateMusicStoppedNotification}};
};

TEST_F(EngineNavigationTest, TheSongListUnderRepeatAndTheForwardButton) {
    struct Case {
        const char* what;
        int n;
        long index;
        long repeat;
        bool buttons;
        bool next;
        long expectIndex;
        long expectMode;
        bool stops;
    };
    const Case cases[] = {
        {"next", 3, 0, 0, false, true, 1, 1, false},
        {"next on the last, repeat off", 3, 2, 0, false, true, 2, 1, true},
        {"next on the last of two, repeat off", 2, 1, 0, false, true, 1, 1, true},
        {"next on the last, repeat all", 3, 2, 1, false, true, 0, 1, false},
        {"repeat one replays", 3, 1, 2, false, true, 1, 1, false},
        {"repeat one, forward button", 3, 1, 2, true, true, 2, 1, false},
        {"repeat one, forward button wraps", 3, 2, 2, true, true, 0, 1, false},
        {"one song, repeat all", 1, 0, 1, false, true, 0, 0, false},
        {"one song, repeat off", 1, 0, 0, false, true, 0, 1, true},
        {"previous", 3, 2, 0, false, false, 1, 1, false},
        {"previous on the first, repeat off", 3, 0, 0, false, false, 0, 1, false},
        {"previous on the first, repeat all", 3, 0, 1, false, false, 2, 1, false},
        {"previous, one song, repeat one", 1, 0, 2, false, false, 0, 0, false},
        {"previous, one song, repeat off", 1, 0, 0, false, false, 0, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        stops.posted.clear();
        startList(c.n, c.index);
        delegate->setRepeatMode(c.repeat);
        if (c.buttons) delegate->setButtonsPressed(true);
        if (c.next)
            delegate->playNext();
        else
            delegate->playPrev();
        ASSERT_TRUE(settle());
        EXPECT_EQ(delegate->currentItemIndex, c.expectIndex);
        EXPECT_EQ(playing(), songFile(static_cast<int>(c.expectIndex)));
        EXPECT_EQ(itemSong(), songFile(static_cast<int>(c.expectIndex)));
        EXPECT_EQ(delegate->playMode(), c.expectMode);
        EXPECT_FALSE(delegate->buttonsPressed);
        EXPECT_EQ(stops.posted.size(), c.stops ? 1u : 0u);
        if (c.stops) {
            EXPECT_FALSE(delegate->isPlaying());
            if (c.next) {
                EXPECT_FALSE(delegate->shouldResumeMusic);
            }
        } else {
            EXPECT_TRUE(delegate->isPlaying());
        }
        delegate->stop();
        delegate->setRepeatMode(0);
        pf::test::runUntilIdle();
    }
}

TEST_F(EngineNavigationTest, TheEndOfASongFollowsRepeat) {
    // Repeat one: the automatic end replays the song, from its start.
    startList(3, 1);
    delegate->setRepeatMode(2);
    auto firstItem = delegate->playerItem;
    advance(3.5);
    ASSERT_TRUE(settle());
    EXPECT_EQ(delegate->currentItemIndex, 1);
    EXPECT_EQ(itemSong(), songFile(1));
    EXPECT_NE(delegate->playerItem, firstItem) << "a new item, from the start";
    EXPECT_LT(delegate->mediaPlayer()->currentTime().seconds(), 1.0);

    // Repeat off: the end goes on to the next song, and the last one's end stops once.
    delegate->setRepeatMode(0);
    advance(3.5);
    ASSERT_TRUE(settle());
    EXPECT_EQ(delegate->currentItemIndex, 2);
    EXPECT_EQ(itemSong(), songFile(2));
    advance(3.5);
    ASSERT_TRUE(settle());
    EXPECT_EQ(delegate->currentItemIndex, 2);
    EXPECT_EQ(stops.posted.size(), 1u);
    EXPECT_FALSE(delegate->shouldResumeMusic);

    // One song, repeat all: replayed as one song at its end.
    delegate->stop();
    delegate->shouldResumeMusic = true;
    delegate->playMusicItem(pf::Value(songNamed(songFile(4))));
    ASSERT_TRUE(settle());
    delegate->setRepeatMode(1);
    auto single = delegate->playerItem;
    advance(3.5);
    ASSERT_TRUE(settle());
    EXPECT_EQ(delegate->playMode(), 0);
    EXPECT_EQ(itemSong(), songFile(4));
    EXPECT_NE(delegate->playerItem, single);
}

TEST_F(EngineNavigationTest, ShuffleWalksTheShuffledOrderAndStopsAtItsEnd) {
    startList(5, 2);
    delegate->setShuffleMode(true);
    ASSERT_TRUE(delegate->shuffledPlaylist);
    const pf::Array order = *delegate->shuffledPlaylist;
    ASSERT_EQ(order.size(), 5u);
    const auto position = [&](const pf::Value& song) {
        return static_cast<long>(std::find(delegate->playlist->begin(), delegate->playlist->end(), song) -
                                 delegate->playlist->begin());
    };
    long k =
        static_cast<long>(std::find(order.begin(), order.end(), pf::Value(*delegate->mediaItem())) - order.begin());
    ASSERT_LT(k, 5);
    // Previous at the start of the order with repeat off replays the song.
    if (k == 0) {
        delegate->playPrev();
        ASSERT_TRUE(settle());
        EXPECT_EQ(pf::Value(*delegate->mediaItem()), order[0]);
    }
    while (k < 4) {
        delegate->playNext();
        ASSERT_TRUE(settle());
        ++k;
        EXPECT_EQ(pf::Value(*delegate->mediaItem()), order[static_cast<std::size_t>(k)]) << k;
        EXPECT_EQ(delegate->currentItemIndex, position(order[static_cast<std::size_t>(k)]));
    }
    // The last of the order with repeat off: next stops, whatever was never played.
    delegate->playNext();
    ASSERT_TRUE(settle());
    EXPECT_EQ(stops.posted.size(), 1u);
    EXPECT_EQ(pf::Value(*delegate->mediaItem()), order[4]);
    // Repeat all wraps to the order's first song; previous from there goes to the last.
    delegate->setRepeatMode(1);
    delegate->playNext();
    ASSERT_TRUE(settle());
    EXPECT_EQ(pf::Value(*delegate->mediaItem()), order[0]);
    delegate->playPrev();
    ASSERT_TRUE(settle());
    EXPECT_EQ(pf::Value(*delegate->mediaItem()), order[4]);
}

TEST_F(EngineNavigationTest, AStaleManualIndexStartsAtTheFirstSongAndRemovalsKeepTheIndex) {
    delegate->updateCurrentItemIndex(7);
    delegate->playMusicPlaylist(songList(3));
    ASSERT_TRUE(settle());
    EXPECT_EQ(delegate->currentItemIndex, 0);
    EXPECT_EQ(playing(), songFile(0));

    delegate->jumpToItemAtIndex(2);
    ASSERT_TRUE(settle());
    delegate->removeFromPlaylistSongWithPath(pftest::musicPath(songFile(0)));
    delegate->removeFromPlaylistSongWithPath(pftest::musicPath(songFile(1)));
    EXPECT_EQ(delegate->playlist->size(), 1u);
    EXPECT_EQ(delegate->currentItemIndex, 2) << "the index is not adjusted";
    // Next past the shortened list with repeat on asks for a song that is not there.
    delegate->setRepeatMode(1);
    delegate->playNext();
    ASSERT_TRUE(settle());
    EXPECT_EQ(alertsTagged(kVLAlertTagInvalidMediaUrl), 1);
    EXPECT_EQ(delegate->localPlaylistItems().size(), 1u);
    // An empty list plays nothing: the preview alert.
    delegate->playMusicPlaylist({});
    EXPECT_EQ(delegate->playMode(), 1);
}

TEST_F(EngineNavigationTest, GroupsPlayOnIntoTheNextGroupWhenItArrives) {
    // Two playlists of three songs, the first one fetched, its last song playing.
    startGroups(2, {playlistOf(3), playlistOf(3)}, {3}, 2);
    EXPECT_EQ(delegate->totalNumberOfItemsToBePlayed(), 6);
    delegate->playNext();
    ASSERT_TRUE(settle());
    EXPECT_EQ(delegate->currentMusicItemFromPlaybackItemIndex, 2);
    EXPECT_TRUE(delegate->playFirstSongItemAfterFetch) << "waits for the next playlist";
    EXPECT_TRUE(stops.posted.empty());
    // The group prefetch asked for the second playlist, with the page size.
    ASSERT_EQ(network->playback.size(), 1u);
    EXPECT_EQ(network->playback[0].name, "playlist");
    EXPECT_EQ(network->playback[0].group, delegate->currentPlaybackItems[1]);
    ASSERT_TRUE(network->playback[0].range);
    EXPECT_EQ(network->playback[0].range->length, 210u);

    ASSERT_TRUE(answerGroup(songList(3, 3), 3));
    ASSERT_TRUE(delegate->currentMusicItemsFromPlaybackItem);
    EXPECT_EQ(delegate->currentMusicItemsFromPlaybackItem->size(), 6u);
    EXPECT_EQ(delegate->currentMusicItemFromPlaybackItemIndex, 3);
    EXPECT_EQ(playing(), songFile(3));
    EXPECT_EQ(itemSong(), songFile(3));
    EXPECT_FALSE(delegate->isGroupItemsPrefetching);
    EXPECT_EQ(delegate->cachedMusicItems->size(), 2u);
}

TEST_F(EngineNavigationTest, AlbumsStopAfterTheFetchedSongsAndEveryFetchedGroupWraps) {
    // Albums count no expected songs: past the fetched ones the engine stops.
    startGroups(3, {albumOf(3), albumOf(3)}, {3}, 2);
    EXPECT_EQ(delegate->totalNumberOfItemsToBePlayed(), 0);
    delegate->setRepeatMode(1);
    network->playback.clear();
    delegate->playNext();
    ASSERT_TRUE(settle());
    EXPECT_EQ(stops.posted.size(), 1u);
    EXPECT_EQ(delegate->currentMusicItemFromPlaybackItemIndex, 2);

    // Both albums fetched: next goes on into the second, and repeat all wraps at the end.
    startGroups(3, {albumOf(3), albumOf(2)}, {3, 2}, 2);
    delegate->setRepeatMode(1);
    delegate->playNext();
    ASSERT_TRUE(settle());
    EXPECT_EQ(playing(), songFile(3));
    delegate->currentMusicItemFromPlaybackItemIndex = 4;
    delegate->playMusicItemWithDictionaryRepresentationInternally(pf::Value(songNamed(songFile(4))));
    ASSERT_TRUE(settle());
    delegate->playNext();
    ASSERT_TRUE(settle());
    EXPECT_EQ(delegate->currentMusicItemFromPlaybackItemIndex, 0);
    EXPECT_EQ(playing(), songFile(0));
    // Previous on the first with repeat on and every group fetched: the last song.
    delegate->playPrev();
    ASSERT_TRUE(settle());
    EXPECT_EQ(delegate->currentMusicItemFromPlaybackItemIndex, 4);
    EXPECT_EQ(playing(), songFile(4));
}

TEST_F(EngineNavigationTest, AWrapWithNoPlayableSongStopsAtTheEnd) {
    // Every group fetched, none with a song the player takes.
    startGroups(2, {playlistOf(2)}, {}, 0);
    (*delegate->cachedMusicItems)[0] = pf::Array{pf::Dictionary{{"url", "/static/Data/Music/a.flac"}}};
    delegate->setRepeatMode(1);
    delegate->playNext();
    pf::test::runUntilIdle();
    EXPECT_EQ(stops.posted.size(), 1u);
    EXPECT_FALSE(delegate->shouldResumeMusic);
    EXPECT_FALSE(delegate->playFirstSongItemAfterFetch);
}

TEST_F(EngineNavigationTest, PreviousOnTheFirstSongFetchesTheLastMissingGroup) {
    startGroups(2, {playlistOf(2), playlistOf(3)}, {2}, 0);
    delegate->setRepeatMode(1);
    network->playback.clear();
    delegate->playPrev();
    ASSERT_EQ(network->playback.size(), 1u);
    EXPECT_EQ(network->playback[0].group, delegate->currentPlaybackItems[1]);
    EXPECT_TRUE(delegate->playPreviouseSongAfterFetch);
    EXPECT_EQ(delegate->lastFetchedPlaybackItemIndex, 1);
    ASSERT_TRUE(answerGroup(songList(3, 2), 3));
    EXPECT_FALSE(delegate->playPreviouseSongAfterFetch);
    EXPECT_EQ(delegate->currentMusicItemFromPlaybackItemIndex, 4);
    EXPECT_EQ(playing(), songFile(4));
    // Repeat off: previous on the first song replays it.
    delegate->currentMusicItemFromPlaybackItemIndex = 0;
    delegate->setRepeatMode(0);
    delegate->playPrev();
    ASSERT_TRUE(settle());
    EXPECT_EQ(playing(), songFile(0));
}

TEST_F(EngineNavigationTest, AGroupPlayStartsWithTheFirstGroupsSongsOrTheUnsupportedAlert) {
    // An album comes in one request without a range, and its first song plays.
    auto album = albumOf(3);
    delegate->playAlbumItems({album});
    ASSERT_EQ(network->playback.size(), 1u);
    EXPECT_EQ(network->playback[0].name, "album");
    EXPECT_FALSE(network->playback[0].range);
    EXPECT_EQ(network->playback[0].ordered, 1);
    EXPECT_EQ(network->playback[0].criteria, 1);
    pf::Array answer = songList(3);
    answer.insert(answer.begin(), pf::Dictionary{{"url", "/static/Data/Music/cover.jpg"}, {"title", "cover"}});
    ASSERT_TRUE(answerGroup(answer, 4));
    EXPECT_EQ(delegate->playMode(), 3);
    ASSERT_TRUE(delegate->currentMusicItemsFromPlaybackItem);
    EXPECT_EQ(delegate->currentMusicItemsFromPlaybackItem->size(), 3u) << "only playable songs";
    EXPECT_EQ((*delegate->cachedMusicItems)[0].size(), 4u) << "the group's items unfiltered";
    EXPECT_EQ(playing(), songFile(0));

    // A single playlist without a playable song: nothing plays, the unsupported alert.
    bool result = true;
    bool told = false;
    delegate->playMusicPlaylistItems({playlistOf(1)}, [&](bool r) {
        result = r;
        told = true;
    });
    answerGroup(pf::Array{pf::Dictionary{{"url", "/static/Data/Music/x.ogg"}, {"title", "x"}}}, 1);
    ASSERT_TRUE(told);
    EXPECT_FALSE(result);
    EXPECT_EQ(alertsTagged(kVLAlertTagUnsupportedMedia), 1);
    EXPECT_FALSE(delegate->mediaItem());
}

}  // namespace
