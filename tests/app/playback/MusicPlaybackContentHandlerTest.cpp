// The playback details handler: its fixed values, the filtering type from the
// group, the playback fetch per kind (an album without a range), paging past
// 210 songs, and the four result notifications it listens to.

#include "app/playback/VLMusicPlaybackContentHandler.h"

#include <gtest/gtest.h>

#include "app/content/ContentHandlerTestSupport.h"
#include "app/playback/PlaybackTestSupport.h"

namespace {

using playbacktest::PlaybackNetwork;

// Runs the music playback content handler against a recording network and checks what it asks for
// and what it hands back. Each playback fetch is logged in playback->playback and stays open until
// a test answers it. The answer reaches the handler as a notification, and the result lands in
// done, which tests wait on before reading. The handler keeps the songs it has received, so asking
// again for the same group either fetches the next page or is served from what it holds.
class MusicPlaybackContentHandlerTest : public contenttest::ContentHandlerTest {
protected:
    void SetUp() override {
        ContentHandlerTest::SetUp();
        // Set before the handler is created, so that it meets this network however early it looks
        // the provider up.
        VLContentRequestsProvider::setCurrent(playback);
        handler = VLMusicPlaybackContentHandler::create();
    }
    void TearDown() override {
        // The handler goes first, while everything the base fixture set up is still in place.
        handler.reset();
        ContentHandlerTest::TearDown();
    }
    /// Songs "Song NNNN" at device paths, as a playlist's listing gives them.
    static pf::Array songsFrom(long first, long count) {
        pf::Array out;
        // The numbers run on from first, so pages join without overlap: songsFrom(210, 1) gives
        // just "Song 0210" with size 1210.
        for (long i = first; i < first + count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "Song %04ld", i);
            out.emplace_back(pf::Dictionary{{"title", std::string(name)},
                                            {"url", "/static/Data/Music/" + std::string(name) + ".mp3"},
                                            {"contentType", 2},
                                            {"size", 1000 + i}});
        }
        return out;
    }

    std::shared_ptr<PlaybackNetwork> playback = std::make_shared<PlaybackNetwork>();
    std::shared_ptr<VLMusicPlaybackContentHandler> handler;
    contenttest::Completions done;
};

TEST_F(MusicPlaybackContentHandlerTest, ItsValuesAreFixedAndTheFilterFollowsTheGroup) {
    EXPECT_EQ(handler->contentType(), 57u);
    EXPECT_EQ(handler->fileringContentType(), 2u);
    EXPECT_EQ(handler->orderMode(), 1);
    EXPECT_EQ(handler->orderCriteria(), 1);
    EXPECT_EQ(handler->pageSize(), 210u);
    handler->setContentType(3);
    handler->setFileringContentType(9);
    handler->setOrderMode(0);
    handler->setOrderCriteria(4);
    // The setters above can be called but change nothing: all four values read as they did before.
    EXPECT_EQ(handler->contentType(), 57u);
    EXPECT_EQ(handler->fileringContentType(), 2u);
    EXPECT_EQ(handler->orderMode(), 1);
    EXPECT_EQ(handler->orderCriteria(), 1);

    // The four kinds of group each have their own type. A song is no group and gives 0.
    const struct {
        std::shared_ptr<VLBaseItem> group;
        unsigned long type;
    } kinds[] = {
        {VLMusicPlaylistItem::itemWithDictionary(pf::Dictionary{{"title", "P"}}), 15},
        {VLMusicArtistItem::itemWithDictionary(pf::Dictionary{{"title", "A"}}), 17},
        {VLMusicAlbumItem::itemWithDictionary(pf::Dictionary{{"title", "R"}}), 19},
        {VLMusicGenreItem::itemWithDictionary(pf::Dictionary{{"title", "G"}}), 21},
        {VLMusicSongItem::itemWithDictionary(pf::Dictionary{{"title", "S"}}), 0},
    };
    for (const auto& k : kinds) {
        EXPECT_EQ(VLMusicPlaybackContentHandler::contentTypeForItem(k.group), k.type);
        // The filtering type can be changed this way, though not by its own setter. A song as the
        // reference makes it 0 and does not bring back the initial 2.
        handler->setReferenceItem(k.group);
        EXPECT_EQ(handler->fileringContentType(), k.type);
    }
    // Anything but a group starts no request.
    EXPECT_FALSE(handler->fetchPlaybackDetailsForItem(kinds[4].group, done.block()));
    EXPECT_TRUE(playback->playback.empty());
}

TEST_F(MusicPlaybackContentHandlerTest, EachKindAsksItsPlaybackFetchAndAnAlbumComesWhole) {
    auto artist = VLMusicArtistItem::itemWithDictionary(pf::Dictionary{{"title", "A"}});
    auto genre = VLMusicGenreItem::itemWithDictionary(pf::Dictionary{{"title", "G"}});
    auto album = VLMusicAlbumItem::itemWithDictionary(pf::Dictionary{{"title", "R"}});
    auto playlist = VLMusicPlaylistItem::itemWithDictionary(pf::Dictionary{{"title", "P"}});
    ASSERT_TRUE(handler->fetchPlaybackDetailsForItem(artist, done.block()));
    ASSERT_TRUE(handler->fetchPlaybackDetailsForItem(genre, done.block()));
    ASSERT_TRUE(handler->fetchPlaybackDetailsForItem(album, done.block()));
    ASSERT_TRUE(handler->fetchPlaybackDetailsForItem(playlist, done.block()));
    // None of the four requests has been answered yet, so an open request does not block the next.
    // The log keeps the order of the calls, which the indexes below rely on.
    ASSERT_EQ(playback->playback.size(), 4u);
    const char* names[] = {"artist", "genre", "album", "playlist"};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(playback->playback[i].name, names[i]);
    EXPECT_EQ(playback->playback[0].group, artist);
    ASSERT_TRUE(playback->playback[0].range);
    EXPECT_EQ(playback->playback[0].range->location, 0u);
    // The first page starts at 0 and is one full page long, the 210 of pageSize().
    EXPECT_EQ(playback->playback[0].range->length, 210u);
    EXPECT_EQ(playback->playback[0].ordered, 1);
    EXPECT_EQ(playback->playback[0].criteria, 1);
    EXPECT_FALSE(playback->playback[2].range) << "an album is asked without a range";
    EXPECT_TRUE(playback->playback[3].range);
    EXPECT_TRUE(playback->calls.empty()) << "no browse fetch";
}

TEST_F(MusicPlaybackContentHandlerTest, ASecondAskForALongPlaylistFetchesItsSecondPage) {
    auto playlist = VLMusicPlaylistItem::itemWithDictionary(pf::Dictionary{{"title", "Long"}, {"url", "/long.m3u"}});
    // One song more than a page holds, the smallest count that needs a second page.
    playlist->setSongsCount(211);
    ASSERT_TRUE(handler->fetchPlaybackDetailsForItem(playlist, done.block()));
    ASSERT_EQ(playback->playback.size(), 1u);
    playback->answerPlayback(songsFrom(0, 210), 211);
    ASSERT_TRUE(done.waitFor(1));
    EXPECT_EQ(done.last().all.count(), 210u);
    // On the first page the songs so far and the songs of this page are the same 210; they differ
    // from the second page on.
    EXPECT_EQ(done.last().page.count(), 210u);
    EXPECT_EQ(done.last().total, 211u);

    // The call is the same as the first one. The handler goes on from what it already holds for
    // this playlist instead of starting over.
    ASSERT_TRUE(handler->fetchPlaybackDetailsForItem(playlist, done.block()));
    ASSERT_EQ(playback->playback.size(), 2u);
    ASSERT_TRUE(playback->playback[1].range);
    // The second page starts where the first ended: songs 0 to 209 are held, so the next is 210.
    EXPECT_EQ(playback->playback[1].range->location, 210u);
    playback->answerPlayback(songsFrom(210, 1), 211);
    ASSERT_TRUE(done.waitFor(2));
    EXPECT_EQ(done.last().page.count(), 1u);
    // The completion gets the whole list along with the page: 210 + 1 = 211.
    EXPECT_EQ(done.last().all.count(), 211u);
}

TEST_F(MusicPlaybackContentHandlerTest, AnAlbumAskedTwiceGetsItsSinglePageAgainAndOnlyItsAnswersCount) {
    auto album = VLMusicAlbumItem::itemWithDictionary(pf::Dictionary{{"title", "Record"}});
    ASSERT_TRUE(handler->fetchPlaybackDetailsForItem(album, done.block()));
    // The browse listing's notification is not among the four it listens to.
    contenttest::RecordingNetwork::post(kVLFetchPagesCompleteNotification, 19, true, pf::Value(songsFrom(0, 4)), 4,
                                        playback->playback[0].userInfo);
    // Gives the posted notification time to be delivered. Without this the check below could pass
    // simply because nothing had arrived yet.
    contenttest::settle(threaded());
    EXPECT_TRUE(done.got.empty());
    // Four songs out of a total of 4 make the album complete, so no further page is left to ask
    // for.
    playback->answerPlayback(songsFrom(0, 4), 4);
    ASSERT_TRUE(done.waitFor(1));
    EXPECT_EQ(done.last().all.count(), 4u);
    // The whole album is one page: the second ask is its first page again.
    ASSERT_TRUE(handler->fetchPlaybackDetailsForItem(album, done.block()));
    // The second completion arrives without another answer from the network.
    ASSERT_TRUE(done.waitFor(2));
    EXPECT_EQ(done.last().all.count(), 4u);
    EXPECT_EQ(playback->playback.size(), 1u) << "served from the store";
}

}  // namespace
