/*
 * Checks how songs, albums, artists, genres and playlists read their dictionaries, including
 * alternative keys, fallbacks between titles, and durations in different units. Albums build their
 * songs from nested dictionaries and pass shared values down to them, and several tests feed an
 * item's own dictionary back in to see that nothing is lost on the way. Nested song and album
 * lists live only in memory, so they vanish once the owner is refreshed, while saved fields
 * return. Playlist edit rights depend on the client name held by the fixture's services, which has
 * to be set before the question is asked.
 */
#include <gtest/gtest.h>

#include "app/core/ItemTestSupport.h"
#include "app/core/VLBaseItemConstants.h"
#include "app/core/VLMusicAlbumItem.h"
#include "app/core/VLMusicArtistItem.h"
#include "app/core/VLMusicGenreItem.h"
#include "app/core/VLMusicPlaylistItem.h"
#include "app/core/VLMusicSongItem.h"

namespace {

using itemtest::json;

class MusicItemsTest : public itemtest::ItemStoreTest {};

TEST_F(MusicItemsTest, SongDurationTextsAreSeconds) {
    struct Case {
        const char* dictionary;
        double seconds;
    };
    // Clock texts are read from the right: "1:02:03" is 3600 + 120 + 3 = 3723 seconds and "4:05"
    // is 240 + 5 = 245. A plain number is already in seconds, totalDuration serves as a second
    // key, and a missing duration gives 0.
    for (const auto& c : std::vector<Case>{{R"({"duration":"1:02:03"})", 3723},
                                           {R"({"duration":"4:05"})", 245},
                                           {R"({"duration":245})", 245},
                                           {R"({"totalDuration":"0:30"})", 30},
                                           {R"({})", 0}}) {
        auto song = VLMusicSongItem::itemWithDictionary(json(c.dictionary), main());
        EXPECT_DOUBLE_EQ(song->duration(), c.seconds) << c.dictionary;
        // Its own dictionary gives the same length again.
        EXPECT_DOUBLE_EQ(VLMusicSongItem::itemWithDictionary(song->convertToDictionary(), main())->duration(),
                         c.seconds);
    }
    // A given name wins over the genre as file name; the genre is used only when no name is
    // present.
    EXPECT_EQ(VLMusicSongItem::itemWithDictionary(json(R"({"name":"a.mp3","genre":"Pop"})"), main())->fileName(),
              "a.mp3");
    EXPECT_EQ(VLMusicSongItem::itemWithDictionary(json(R"({"genre":"Pop"})"), main())->fileName(), "Pop");
}

TEST_F(MusicItemsTest, AlbumBuildsItsSongsInItsContext) {
    // The work runs through the threaded context's helper because the album and its songs are
    // created in that context, and each song must end up in the same one as its album.
    inThreaded([&] {
        auto album = VLMusicAlbumItem::itemWithDictionary(
            json(R"({"album":"Blue","fetchIdentifier":"albums","thumbUrl":"/blue.jpg","song_list":[
                {"title":"One","url":"/m/one.MP3"},
                {"title":"Two","url":"/m/two.m4a","thumbUrl":"/two.jpg"},
                {"title":"Three","url":"/m/three.mp3","thumbUrl":"  "}]})"),
            threaded());
        EXPECT_EQ(album->title(), "Blue");
        EXPECT_EQ(album->updatedTitle(), "Blue");
        EXPECT_EQ(album->titleOriginal(), "Blue");
        ASSERT_TRUE(album->songs());
        const auto& songs = *album->songs();
        ASSERT_EQ(songs.size(), 3u);
        for (std::size_t i = 0; i < songs.size(); ++i) {
            // The index is the song's position in the list, counted from zero.
            EXPECT_EQ(songs[i]->idx(), static_cast<long>(i));
            EXPECT_EQ(songs[i]->album(), "Blue");
            EXPECT_EQ(songs[i]->fetchIdentifier(), "albums");
            EXPECT_EQ(songs[i]->managedObjectContext(), threaded());
        }
        // The extension keeps the case it has in the URL.
        EXPECT_EQ(songs[0]->extensionName(), "MP3");
        // A song without a thumbnail takes the album's, one with its own keeps it, and a text of
        // blanks only counts as missing.
        EXPECT_EQ(songs[0]->thumbUrl(), "/blue.jpg");
        EXPECT_EQ(songs[1]->thumbUrl(), "/two.jpg");
        EXPECT_EQ(songs[2]->thumbUrl(), "/blue.jpg");

        // The album's dictionary carries its songs; reading it builds new ones.
        auto copy = VLMusicAlbumItem::itemWithDictionary(album->convertToDictionary(), threaded());
        ASSERT_TRUE(copy->songs());
        ASSERT_EQ(copy->songs()->size(), 3u);
        EXPECT_EQ((*copy->songs())[1]->url(), "/m/two.m4a");
        // The pointers must differ: the copy owns newly built songs and does not share those of
        // the first album.
        EXPECT_NE((*copy->songs())[1], songs[1]);
    });
}

TEST_F(MusicItemsTest, AlbumTitleFallsBackToTheNameThenThePlainTitle) {
    // With both keys present, name supplies the title and albumTitle the updated title. Neither of
    // them fills the original title, which stays unset here.
    auto named = VLMusicAlbumItem::itemWithDictionary(json(R"({"name":"Red","albumTitle":"Red Deluxe"})"), main());
    EXPECT_EQ(named->title(), "Red");
    EXPECT_EQ(named->updatedTitle(), "Red Deluxe");
    EXPECT_EQ(named->titleOriginal(), std::nullopt);
    auto plain = VLMusicAlbumItem::itemWithDictionary(json(R"({"title":"Only Title"})"), main());
    EXPECT_EQ(plain->title(), "Only Title");
    EXPECT_EQ(plain->updatedTitle(), "Only Title");
    EXPECT_EQ(plain->titleOriginal(), "Only Title");
    // An album read without songs still holds a list, an empty one. That differs from having no
    // list, which is the state after a refresh.
    ASSERT_TRUE(plain->songs());
    EXPECT_TRUE(plain->songs()->empty());
}

TEST_F(MusicItemsTest, AlbumAndGenreListsAreGoneAfterAFault) {
    auto album = VLMusicAlbumItem::itemWithDictionary(json(R"({"album":"A","songs":[{"title":"s"}]})"), main());
    auto genre = VLMusicGenreItem::itemWithDictionary(json(R"({"genre":"Jazz","albums":[{"album":"A"}]})"), main());
    // Saving first lets the stored fields be read back after the refresh; the lists are still
    // present at this point because saving does not clear them.
    ASSERT_TRUE(main()->save());
    EXPECT_TRUE(album->convertToDictionary().contains(kVLMusicItemSongs));
    EXPECT_TRUE(genre->convertToDictionary().contains(kVLMusicItemAlbums));
    // Turning the objects back into faults discards the lists. The dictionaries must then leave
    // the keys out entirely, so a reader can tell "not loaded" from "empty".
    main()->refreshObject(album, false);
    main()->refreshObject(genre, false);
    EXPECT_FALSE(album->songs());
    EXPECT_FALSE(album->convertToDictionary().contains(kVLMusicItemSongs));
    EXPECT_FALSE(genre->albums());
    EXPECT_FALSE(genre->convertToDictionary().contains(kVLMusicItemAlbums));
    EXPECT_EQ(genre->title(), "Jazz");
}

TEST_F(MusicItemsTest, ArtistsAndGenresTakeTheirNameAsTitle) {
    // The album count is read from noOfAlbum and the song count from count.
    auto artist = VLMusicArtistItem::itemWithDictionary(json(R"({"artist":"Band","noOfAlbum":2,"count":9})"), main());
    EXPECT_EQ(artist->title(), "Band");
    EXPECT_EQ(artist->titleOriginal(), "Band");
    EXPECT_EQ(artist->albumCount(), 2);
    EXPECT_EQ(artist->songsCount(), 9);
    EXPECT_EQ(artist->itemUrl(), std::nullopt);
    auto genre = VLMusicGenreItem::itemWithDictionary(json(R"({"genre":"Jazz"})"), main());
    EXPECT_EQ(genre->title(), "Jazz");
    EXPECT_EQ(genre->titleOriginal(), "Jazz");
    EXPECT_EQ(genre->itemId(), std::nullopt);
    auto named = VLMusicArtistItem::musicArtistItem(main());
    // The last argument is the song count, and the name becomes the title just as it does for a
    // dictionary.
    named->setupWithName("Solo", 1, 3);
    EXPECT_EQ(named->title(), "Solo");
    EXPECT_EQ(named->songsCount(), 3);
}

TEST_F(MusicItemsTest, PlaylistKeepsMinutes) {
    auto playlist = VLMusicPlaylistItem::itemWithDictionary(json(R"({"url":"/p.m3u","duration":125})"), main());
    // The playlist divides the incoming seconds by 60, so 125 becomes 2.0833 minutes, unlike a
    // song, which keeps seconds.
    EXPECT_NEAR(playlist->duration(), 2.0833, 1e-4);
    // Its dictionary gives whole minutes, cut toward zero.
    const struct {
        int seconds;
        int minutes;
    } cases[] = {{0, 0}, {59, 0}, {60, 1}, {125, 2}, {3599, 59}};
    // The written value is cut, not rounded: 59 seconds give 0 and 3599 give 59, although 3599 /
    // 60 is about 59.98.
    for (const auto& c : cases) {
        auto item = VLMusicPlaylistItem::itemWithDictionary(
            json(R"({"url":"/p.m3u","duration":)" + std::to_string(c.seconds) + "}"), main());
        const pf::Value written = item->convertToDictionary()[kVLBaseItemSubclassDuration];
        EXPECT_TRUE(written.isNumber()) << c.seconds;
        EXPECT_EQ(written.integerValue(), c.minutes) << c.seconds;
        // Reading the integer alone would also accept 2.0833 for 2, so the double is compared too,
        // to prove that no fraction was written.
        EXPECT_DOUBLE_EQ(written.doubleValue(), c.minutes) << c.seconds;
    }
    // The alternative key is in seconds as well: 600 / 60 = 10 minutes.
    EXPECT_DOUBLE_EQ(VLMusicPlaylistItem::itemWithDictionary(json(R"({"totalDuration":600})"), main())->duration(), 10);
    EXPECT_EQ(VLMusicPlaylistItem::itemWithDictionary(json(R"({"ownerId":"x"})"), main())->ownerId(), "x");
    EXPECT_EQ(playlist->itemUrl(), "/p.m3u");
    EXPECT_EQ(playlist->itemId(), std::nullopt);
}

TEST_F(MusicItemsTest, PlaylistEditability) {
    services_->client = "AA:BB:CC";
    struct Case {
        const char* dictionary;
        bool mine;
        bool editable;
    };
    // A playlist is mine when its owner text contains the client name. It is editable when it is
    // custom and either mine or shared, so the fourth row is mine and shared yet not editable,
    // because it is not custom. A missing owner is never mine.
    for (const auto& c : std::vector<Case>{
             {R"({"isCustom":true,"ownerID":"client-AA:BB:CC-1"})", true, true},
             {R"({"isCustom":true,"ownerID":"someone"})", false, false},
             {R"({"isCustom":true,"isShared":true,"ownerID":"someone"})", false, true},
             {R"({"isCustom":false,"isShared":true,"ownerID":"AA:BB:CC"})", true, false},
             {R"({"isCustom":true})", false, false},
         }) {
        auto playlist = VLMusicPlaylistItem::itemWithDictionary(json(c.dictionary), main());
        EXPECT_EQ(playlist->isMyCustomPlaylist(), c.mine) << c.dictionary;
        EXPECT_EQ(playlist->isCustomPlaylistEditable(), c.editable) << c.dictionary;
    }
    // Without a client name no owner may match, although a bare substring search would find an
    // empty text in any owner.
    services_->client.clear();
    EXPECT_FALSE(VLMusicPlaylistItem::itemWithDictionary(json(R"({"ownerID":"x"})"), main())->isMyCustomPlaylist());
}

TEST_F(MusicItemsTest, PlaylistDefaultsAndFactory) {
    // The factory takes title, song count and URL in that order. The remaining fields start at
    // their defaults: not custom, version 0.
    auto playlist = VLMusicPlaylistItem::playlistItemWithTitle("Mix", 4, "/mix.m3u", main());
    EXPECT_EQ(playlist->title(), "Mix");
    EXPECT_EQ(playlist->songsCount(), 4);
    EXPECT_FALSE(playlist->isCustom());
    EXPECT_EQ(playlist->versionNumber(), 0);
    EXPECT_EQ(playlist->contentType(), 14u);
}

}  // namespace
