// The prefetch window and the song cache, downloading from the simulated
// device into the music cache folder: which songs ahead are fetched and when,
// one device request per step, the group fetched ahead, the cache handler's
// answers and errors, cancels, and clearing the cache.

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>

#include "app/playback/PlaybackTestSupport.h"
#include "app/playback/VLSongCacheContentHandler.h"
#include "app/transfers/VLNetManager+Downloads.h"

namespace {

using namespace playbacktest;

// Checks caching from two sides: through the delegate, whose playback calls decide which songs to
// prefetch, and through a cache handler or the network manager called directly. Results are read
// from three independent places: the cache manager's lookup, the files in the cache folder and the
// device's request log. Downloads end asynchronously, so the helpers pump the main loop until a
// condition holds or a time limit passes. Stalled files hold a download open where a test must act
// while it runs.
class SongCacheTest : public EngineTest {
protected:
    static bool cached(int song) {
        return VLCacheManager::sharedInstance()->pathForCachedMusicAtUrl(pftest::musicPath(songFile(song))).has_value();
    }
    // The result is in ascending order and covers songs 0 to upTo - 1, so expected lists must be
    // ascending too, and a cached song from upTo on goes unnoticed.
    std::vector<int> cachedSongs(int upTo) const {
        std::vector<int> out;
        for (int i = 0; i < upTo; ++i)
            if (cached(i)) out.push_back(i);
        return out;
    }
    /// Waits until the cache handler runs no download and holds `songs`.
    bool cacheHolds(const std::vector<int>& songs, int upTo = SongLibrary::kSongs) {
        // The match is exact: an extra song fails it just as a missing one does. An empty list can
        // match on the first poll, before any download had time to start, so expecting {} needs a
        // second check such as a request count.
        return wstest::runMainUntil(
            [&] {
                pf::test::runUntilIdle();
                // Without the idle condition {1, 2} could match while song 3 is still on its way.
                // No handler at all counts as idle.
                const bool idle =
                    !delegate->songCacheHandler || delegate->songCacheHandler->ongoingRequestIDs().empty();
                return idle && cachedSongs(upTo) == songs;
            },
            20);
    }
    /// The device's requests for library songs other than the ones listed.
    long songRequestsExcept(const std::vector<std::string>& files) {
        long n = 0;
        for (const auto& r : device->requests()) {
            // Requests outside the music folder, such as those to the web service, are not
            // counted. Songs are compared by the last part of the path alone.
            if (r.path.find("/Data/Music/") == std::string::npos) continue;
            const std::string name = r.path.substr(r.path.rfind('/') + 1);
            if (std::find(files.begin(), files.end(), name) == files.end()) ++n;
        }
        return n;
    }
    static long files(const std::string& folder) {
        // Iterating a folder that does not exist would throw, and before the first download there
        // may be none.
        if (!std::filesystem::exists(folder)) return 0;
        long n = 0;
        for (const auto& e : std::filesystem::directory_iterator(folder)) n += e.is_regular_file() ? 1 : 0;
        return n;
    }
    /// One retrieval's answer, with the thread it came on.
    struct Answer {
        // Atomic because the completion may run on another thread while the main loop polls it.
        std::atomic<bool> came{false};
        pf::ErrorPtr error;
    };
    /// Asks the handler for the song; the answer outlives the test's failure.
    static std::shared_ptr<Answer> retrieve(VLSongCacheContentHandler& handler,
                                            const std::optional<pf::Dictionary>& song) {
        auto answer = std::make_shared<Answer>();
        handler.retrieveAndCacheMusicSongItemIfNotExisting(song, [answer](const pf::ErrorPtr& e) {
            // The error is stored before the flag, so whoever sees the flag set can read the error
            // without a lock.
            answer->error = e;
            answer->came = true;
        });
        return answer;
    }
    static bool waitFor(const std::shared_ptr<Answer>& answer) {
        return wstest::runMainUntil([&] { return answer->came.load(); }, 20);
    }
    std::string requestList() {
        std::string out;
        for (const auto& r : device->requests()) out += r.method + " " + r.target + "\n";
        return out;
    }
};

TEST_F(SongCacheTest, StartingAtTheFirstSongFetchesTheNextFiveThenOneSongPerNext) {
    delegate->playMusicPlaylist(songList(12));
    ASSERT_TRUE(settle());
    // Song 0 is playing, so the window is songs 1 to 5; the current song itself is not cached.
    ASSERT_TRUE(cacheHolds({1, 2, 3, 4, 5}));
    for (int i = 1; i <= 5; ++i) EXPECT_EQ(fileRequests(songFile(i)), 1) << i;
    EXPECT_EQ(files(VLCacheManager::musicCachePath()), 5);

    for (int step = 1; step <= 3; ++step) {
        SCOPED_TRACE(step);
        // With the log emptied here, the single request expected below proves two things: the song
        // now playing needed none, and the window grew by one song only.
        device->clearRequests();
        delegate->playNext();
        ASSERT_TRUE(settle());
        EXPECT_EQ(itemSong(), songFile(step)) << "played from the cache";
        std::vector<int> expected;
        // Songs already passed stay cached. At step 2 the current song is 2, the window is 3 to 7,
        // song 7 is new, and the cache holds 1 to 7.
        for (int i = 1; i <= 5 + step; ++i) expected.push_back(i);
        ASSERT_TRUE(cacheHolds(expected));
        EXPECT_EQ(device->requests().size(), 1u) << "exactly one song enters the window\n" << requestList();
        EXPECT_EQ(fileRequests(songFile(5 + step)), 1);
    }
}

TEST_F(SongCacheTest, StartingFurtherOnFetchesNothingUntilTheFirstNext) {
    // The index is set before the list is handed over, so playback begins at song 10 and not at
    // the first.
    delegate->updateCurrentItemIndex(10);
    delegate->playMusicPlaylist(songList(20));
    ASSERT_TRUE(settle());
    ASSERT_EQ(playing(), songFile(10));
    ASSERT_TRUE(cacheHolds({}));
    // The empty cache alone could be a matter of timing; the device's log also shows that no song
    // but the one playing was asked for.
    EXPECT_EQ(songRequestsExcept({songFile(10)}), 0);

    delegate->playNext();
    ASSERT_TRUE(settle());
    EXPECT_EQ(playing(), songFile(11));
    ASSERT_TRUE(cacheHolds({12, 13, 14, 15, 16})) << "restarted after the new position";
}

TEST_F(SongCacheTest, TheWindowWrapsWithRepeatAllAndEndsAtTheLastSongWithout) {
    delegate->playMusicPlaylist(songList(4));
    ASSERT_TRUE(settle());
    ASSERT_TRUE(cacheHolds({1, 2, 3}));
    // The window right after the third song, five wide.
    delegate->currentItemIndex = 2;
    // The window fields are set by hand and itemsForPrefetching is called directly, so the choice
    // of songs is tested without starting downloads.
    delegate->prefetchActualStartOffset = delegate->prefetchDefaultStartOffset;
    delegate->prefetchActualCount = 5;
    const auto urls = [&] {
        std::vector<std::string> out;
        // No window and an empty window both give an empty list here, which is why the disabled
        // case at the end tests the returned optional itself.
        if (auto items = delegate->itemsForPrefetching())
            for (const auto& v : *items) out.push_back((*v.dictionary())["url"].stringValue());
        return out;
    };
    const auto path = [](int i) { return pftest::musicPath(songFile(i)); };
    delegate->setRepeatMode(0);
    // From index 2 of four songs only index 3 is left, so the five places shrink to one.
    EXPECT_EQ(urls(), std::vector<std::string>{path(3)});
    delegate->setRepeatMode(1);
    // The five places after index 2 are 3, 4, 5, 6 and 7, which wrap to 3, 0, 1, 2 and 3. Place 2
    // is the current song and drops out; song 3 stays in twice, because the list is not freed of
    // duplicates.
    EXPECT_EQ(urls(), (std::vector<std::string>{path(3), path(0), path(1), path(3)})) << "never the current song";
    delegate->setRepeatMode(2);
    EXPECT_EQ(urls(), std::vector<std::string>{path(3)}) << "repeat one: one place behind";
    // With the buttons flag set, repeat one yields the same wrapped list as repeat all. The flag
    // is cleared again so that it does not affect the last check.
    delegate->setButtonsPressed(true);
    EXPECT_EQ(urls(), (std::vector<std::string>{path(3), path(0), path(1), path(3)}));
    delegate->setButtonsPressed(false);
    // Disabled while casting: no window at all.
    delegate->prefetchEnabled = false;
    EXPECT_FALSE(delegate->itemsForPrefetching());
}

TEST_F(SongCacheTest, TheNextGroupIsFetchedAheadNearTheEndOfTheFetchedSongs) {
    auto first = VLMusicPlaylistItem::itemWithDictionary(pf::Dictionary{{"title", "One"}, {"url", "/one.m3u"}});
    auto second = VLMusicPlaylistItem::itemWithDictionary(pf::Dictionary{{"title", "Two"}, {"url", "/two.m3u"}});
    // The counts say how many songs each group has in full: the first has all 5 fetched, the
    // second none of its 3.
    first->setSongsCount(5);
    second->setSongsCount(3);
    delegate->setPlayMode(2);
    delegate->currentPlaybackItems = {first, second};
    (*delegate->cachedMusicItems)[0] = songList(5);
    delegate->currentMusicItemsFromPlaybackItem = songList(5);
    const struct {
        const char* what;
        long index;
        long repeat;
        bool enabled;
        bool fetches;
    } cases[] = {
        {"three songs follow", 1, 0, true, false}, {"two songs follow", 2, 0, true, false},
        {"one song follows", 3, 0, true, true},    {"the last song", 4, 0, true, true},
        {"repeat one", 4, 2, true, false},         {"casting", 4, 0, false, false},
    };
    // The cases share one delegate. A case that fetched leaves isGroupItemsPrefetching set, which
    // would hide a fetch in the next one, so the flag and the recorded calls are reset each time.
    // With five songs, index 2 leaves two to follow and fetches nothing; index 3 leaves one and
    // fetches.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        network->playback.clear();
        delegate->isGroupItemsPrefetching = false;
        delegate->setRepeatMode(c.repeat);
        delegate->prefetchEnabled = c.enabled;
        delegate->currentMusicItemFromPlaybackItemIndex = c.index;
        delegate->setMediaItem(songNamed(songFile(static_cast<int>(c.index))));
        delegate->handleGroupItemDetailsPrefetching();
        // This has to be an ASSERT: the lines below read the first recorded call, which must
        // exist.
        ASSERT_EQ(network->playback.size(), c.fetches ? 1u : 0u);
        EXPECT_EQ(delegate->isGroupItemsPrefetching, c.fetches);
        if (c.fetches) {
            EXPECT_EQ(network->playback[0].group, second);
            EXPECT_EQ(delegate->prefetchGroupItemIndex, 1);
        }
    }
    // The answer comes: the group's songs join the fetched ones and a song pass runs.
    delegate->isGroupItemsPrefetching = false;
    // The last case left prefetching disabled, so it is switched on again; the position is still
    // the last of the five songs.
    delegate->setRepeatMode(0);
    delegate->prefetchEnabled = true;
    network->playback.clear();
    delegate->handleGroupItemDetailsPrefetching();
    ASSERT_EQ(network->playback.size(), 1u);
    // Three songs of a total of three complete the second group. They are s05 to s07, so the
    // fetched list grows from 5 to 8, and they are stored under key 1, the group's index.
    ASSERT_TRUE(answerGroup(songList(3, 5), 3));
    EXPECT_FALSE(delegate->isGroupItemsPrefetching);
    EXPECT_EQ(delegate->currentMusicItemsFromPlaybackItem->size(), 8u);
    EXPECT_EQ(delegate->cachedMusicItems->count(1), 1u);
    EXPECT_TRUE(delegate->songCacheHandler) << "the song pass ran";
    // Every later group complete: nothing more to fetch.
    network->playback.clear();
    delegate->handleGroupItemDetailsPrefetching();
    EXPECT_TRUE(network->playback.empty());
}

TEST_F(SongCacheTest, TheCacheHandlerAnswersWithoutDownloadingWhatItNeedNot) {
    auto handler = VLSongCacheContentHandler::create();
    // No song at all and a song without a URL are different errors: 305 for the first, 302 for the
    // second. Both arrive through the completion, so a caller waits in the same way as for a
    // download.
    auto none = retrieve(*handler, std::nullopt);
    auto noURL = retrieve(*handler, pf::Dictionary{{"title", "nameless"}});
    ASSERT_TRUE(waitFor(none));
    ASSERT_TRUE(waitFor(noURL));
    ASSERT_TRUE(none->error);
    EXPECT_EQ(none->error->domain(), kVLCacheContentHandlerDomain);
    EXPECT_EQ(none->error->code(), 305);
    EXPECT_EQ(none->error->userInfo()[kVLRequestErrorUserInfoKey].stringValue(), "ErrorCodeInvalidObject");
    ASSERT_TRUE(noURL->error);
    EXPECT_EQ(noURL->error->code(), 302);
    EXPECT_EQ(songRequestsExcept({}), 0) << "no download starts";

    // Downloaded once, then answered from the cache.
    auto first = retrieve(*handler, songNamed(songFile(3)));
    ASSERT_TRUE(waitFor(first));
    EXPECT_FALSE(first->error);
    ASSERT_TRUE(cached(3));
    // Compared byte for byte with the library's file, so a truncated or altered copy fails even
    // though the lookup finds it.
    EXPECT_EQ(
        pftest::readFile(*VLCacheManager::sharedInstance()->pathForCachedMusicAtUrl(pftest::musicPath(songFile(3)))),
        pftest::readFile(pftest::musicFile(SongLibrary::shared().folder.path(), songFile(3))));
    auto again = retrieve(*handler, songNamed(songFile(3)));
    ASSERT_TRUE(waitFor(again));
    EXPECT_FALSE(again->error);
    // Still one request after two retrievals: the second was answered from the cache.
    EXPECT_EQ(fileRequests(songFile(3)), 1);
    EXPECT_TRUE(handler->ongoingRequestIDs().empty());
}

TEST_F(SongCacheTest, DownloadErrorsComeBackAsTheNetworkManagersCodes) {
    // The order of the cases matters. Each later one changes the connection's state, and the last
    // removes the connection services altogether, so nothing that needs the device can follow it.
    auto handler = VLSongCacheContentHandler::create();
    // The device has no such song: 301, and nothing is kept as the song.
    auto missing = retrieve(*handler, songNamed("missing.wav"));
    ASSERT_TRUE(waitFor(missing));
    ASSERT_TRUE(missing->error);
    EXPECT_EQ(missing->error->domain(), kVLNetManagerDomain);
    EXPECT_EQ(missing->error->code(), 301);
    EXPECT_FALSE(VLCacheManager::sharedInstance()->pathForCachedMusicAtUrl(pftest::musicPath("missing.wav")));
    // The folder is counted as well as the lookup, since a leftover of the failed download could
    // lie there under another name.
    EXPECT_EQ(files(VLCacheManager::musicCachePath()), 0);

    // The same song asked for while its download is queued: 300.
    device->impairFile(songFile(4), pftest::SimDevice::FileImpairment::stalling(1000));
    auto net = VLNetManager::sharedInstance();
    // 0 means still waiting, 1 success and 2 an error, so a single value tells both that the first
    // download ended and how.
    auto firstDone = std::make_shared<std::atomic<int>>(0);
    auto second = std::make_shared<Answer>();
    const std::string path =
        VLCacheManager::sharedInstance()->downloadPathForMusicAtUrl(pftest::musicPath(songFile(4)));
    net->cacheDownloadForUrl(pftest::musicPath(songFile(4)), path, 2,
                             [firstDone](const pf::ErrorPtr& e) { *firstDone = e ? 2 : 1; });
    net->cacheDownloadForUrl(pftest::musicPath(songFile(4)), path, 2, [second](const pf::ErrorPtr& e) {
        second->error = e;
        second->came = true;
    });
    ASSERT_TRUE(waitFor(second));
    ASSERT_TRUE(second->error);
    EXPECT_EQ(second->error->code(), 300);
    EXPECT_EQ(second->error->userInfo()[kVLRequestErrorUserInfoKey].stringValue(),
              kVLNetManagerErrorDownloadAlreadyExisting);
    // The first transfer is held at the device, so the refusal above came while it was unfinished.
    // Once released it must still succeed: refusing the duplicate does not disturb it.
    ASSERT_EQ(device->waitStalled(1), 1);
    device->releaseStalled();
    ASSERT_TRUE(wstest::runMainUntil([&] { return firstDone->load() != 0; }));
    EXPECT_EQ(firstDone->load(), 1);

    // The service down: nothing is asked, 301, and the URL leaves the running list.
    manager->setServiceOK(0);
    device->clearRequests();
    auto down = retrieve(*handler, songNamed(songFile(5)));
    ASSERT_TRUE(waitFor(down));
    ASSERT_TRUE(down->error);
    EXPECT_EQ(down->error->code(), 301);
    // A URL left in the list after a failure would keep cacheHolds from ever seeing the handler
    // idle.
    EXPECT_TRUE(handler->ongoingRequestIDs().empty());
    EXPECT_EQ(fileRequests(songFile(5)), 0);

    // A device without an address: the URL cannot be made, 302.
    manager->startPingRequestFinishedWithResult(nettest::goodPing("2.1.7"));
    // The good ping brings the service back up, so the 302 below cannot be confused with the 301
    // of a service that is down. The follow-up pings are cancelled as in SetUp.
    net->cancelPing();
    net->cancelWakeUpPing();
    VLConnectionServicesProvider::setCurrent(nullptr);
    auto unreachable = retrieve(*handler, songNamed(songFile(6)));
    ASSERT_TRUE(waitFor(unreachable));
    ASSERT_TRUE(unreachable->error);
    EXPECT_EQ(unreachable->error->code(), 302);
}

TEST_F(SongCacheTest, ACancelDropsTheCompletionAndTrimsTheOldestFirst) {
    auto handler = VLSongCacheContentHandler::create();
    // The second is held too: its download may start before the cancel below, and must not end before it.
    device->impairFile(songFile(7), pftest::SimDevice::FileImpairment::stalling(1000));
    device->impairFile(songFile(8), pftest::SimDevice::FileImpairment::stalling(1000));
    auto a = retrieve(*handler, songNamed(songFile(7)));
    auto b = retrieve(*handler, songNamed(songFile(8)));
    auto c = retrieve(*handler, songNamed(songFile(9)));
    // At least one, not exactly one: whether the second download has also reached the device by
    // now depends on timing.
    ASSERT_GE(device->waitStalled(1), 1);
    // The list is in the order of asking and includes songs that are still waiting, not just the
    // one being transferred.
    EXPECT_EQ(handler->ongoingRequestIDs(),
              (std::vector<std::string>{pftest::musicPath(songFile(7)), pftest::musicPath(songFile(8)),
                                        pftest::musicPath(songFile(9))}));
    // Keeping one of three removes songs 7 and 8, the two oldest, and leaves 9, which is not held
    // and can finish.
    handler->cancelMusicSongItemRetrievalsIfMoreThanCount(1);
    EXPECT_EQ(handler->ongoingRequestIDs(), std::vector<std::string>{pftest::musicPath(songFile(9))});
    device->releaseStalled();
    ASSERT_TRUE(waitFor(c));
    EXPECT_FALSE(c->error);
    // Lets any completion already posted run, so that the two flags below would show a late
    // answer.
    pf::test::runUntilIdle();
    EXPECT_FALSE(a->came.load()) << "a cancelled download never answers";
    EXPECT_FALSE(b->came.load());
    EXPECT_FALSE(cached(7));
    EXPECT_FALSE(cached(8));
    EXPECT_TRUE(cached(9));

    // Cancelling all: the running one's completion is dropped too.
    device->impairFile(songFile(10), pftest::SimDevice::FileImpairment::stalling(1000));
    auto d = retrieve(*handler, songNamed(songFile(10)));
    ASSERT_EQ(device->waitStalled(1), 1);
    handler->cancelMusicSongItemRetrievals();
    EXPECT_TRUE(handler->ongoingRequestIDs().empty());
    device->releaseStalled();
    pf::test::runUntilIdle();
    // The result is ignored on purpose, since this wait is expected to run out: it gives a wrongly
    // kept completion a full second to arrive.
    wstest::runMainUntil([&] { return d->came.load(); }, 1);
    EXPECT_FALSE(d->came.load());
    EXPECT_FALSE(cached(10));
}

TEST_F(SongCacheTest, AFailedPrefetchRestartsTheWindow) {
    pf::Array list = songList(3);
    // The missing song is fourth in the list, inside the window of the first song, so songs 1 and
    // 2 are cached and the third fetch fails.
    list.push_back(songNamed("missing.wav"));
    delegate->playMusicPlaylist(list);
    ASSERT_TRUE(settle());
    ASSERT_TRUE(cacheHolds({1, 2}));
    // Polled, because the delegate learns of the failure asynchronously.
    ASSERT_TRUE(wstest::runMainUntil([&] {
        pf::test::runUntilIdle();
        return delegate->resetPrefetchOffset;
    }));
}

TEST_F(SongCacheTest, ClearingEmptiesTheFolderAndTheIndexAndTheWindowStartsAfresh) {
    delegate->playMusicPlaylist(songList(10));
    ASSERT_TRUE(settle());
    // No download is running once this returns, so no late file can upset the counts after the
    // clearing.
    ASSERT_TRUE(cacheHolds({1, 2, 3, 4, 5}));
    delegate->stopMusicCaching();
    delegate->clearMusicCaching();
    // Folder and lookup are checked separately: an index that outlived its files would still
    // report songs as cached.
    EXPECT_EQ(files(VLCacheManager::musicCachePath()), 0);
    EXPECT_TRUE(cachedSongs(10).empty());
    // All three at zero put the window back to its starting state, so the next pass builds it anew
    // from the current song.
    EXPECT_EQ(delegate->prefetchActualCount, 0);
    EXPECT_EQ(delegate->prefetchDefaultStartOffset, 0);
    EXPECT_EQ(delegate->prefetchActualStartOffset, 0);

    delegate->playNext();
    ASSERT_TRUE(settle());
    EXPECT_EQ(playing(), songFile(1));
    // Song 1 is current and was cleared with the rest, yet it is not in the list: playing a song
    // does not put it into the cache.
    ASSERT_TRUE(cacheHolds({2, 3, 4, 5, 6})) << "the songs after the current one";

    // A change of device stops and clears it as well.
    delegate->handleDeviceChangeEvent();
    pf::test::runUntilIdle();
    EXPECT_EQ(files(VLCacheManager::musicCachePath()), 0);
    EXPECT_FALSE(delegate->mediaItem());
}

}  // namespace
