// What the listing families make of the device's replies: category results,
// deleted photos, the photo-playlist message rule, when saved filters are
// forgotten, music list and detail replies and their counts.

#include <gtest/gtest.h>

#include <functional>

#include "app/foundation/VLConstants.h"
#include "platform/foundation/Format.h"
#include "support/RecordingDelegate.h"
#include "support/WebServiceTestSupport.h"

namespace {

using wstest::FakeItem;
using wstest::okReply;
using wstest::RecordingDelegate;
using wstest::transportError;

class ReplyTest : public wstest::WithDelegate<wstest::WebServiceTest, RecordingDelegate> {
protected:
    void refuseAll(const std::string& body = R"({"stat": "FAIL"})", int times = 4) {
        for (int i = 0; i < times; ++i) link().finish(body);
    }
};

TEST_F(ReplyTest, CategoryListingsAnswerWithTheFamilysType) {
    const std::string reply = okReply(R"({"items": [{"title": "Drama"}, {"title": "Nature"}], "count": 5})");
    const struct {
        std::function<void(RecordingDelegate&)> run;
        unsigned long type;
    } runs[] = {
        {[&](RecordingDelegate&) {
             made<VLGetVideosAPI>()->getVideoGenresInRange({0, 60}, 1);
         },
         27},
        {[&](RecordingDelegate&) {
             made<VLGetPhotosAPI>()->fetchPhotoAlbumsInRange({0, 60}, 1);
         },
         28},
        {[&](RecordingDelegate&) {
             made<VLGetDocumentsAPI>()->getDocumentAlbumsInRange({0, 60}, "", "", 1);
         },
         29},
    };
    for (const auto& r : runs) {
        links().clear();
        delegate->calls.clear();
        r.run(*delegate);
        link().finish(reply);
        const wstest::Callback& c = delegate->only();
        EXPECT_EQ(c.selector, "getMediaCategoryItemsAPIFinished:");
        EXPECT_EQ(c.entries["data"].count(), 2u);
        EXPECT_EQ(c.entries["count"].integerValue(), 5);
        EXPECT_EQ(c.entries["type"].integerValue(), static_cast<long long>(r.type));
    }
}

TEST_F(ReplyTest, AMissingCountIsLeftOutForVideosAndZeroForPhotosAndDocuments) {
    made<VLGetVideosAPI>()->getVideoYearsInRange({0, 60}, 1);
    link(0).finish(okReply(R"({"items": [], "count": null})"));
    made<VLGetDocumentsAPI>()->getDocumentAlbumsInRange({0, 60}, "", "", 1);
    link(1).finish(okReply(R"({"items": []})"));
    made<VLGetPhotosAPI>()->getPhotoDatesInRange({0, 60}, 1);
    link(2).finish(okReply(R"({})"));

    ASSERT_EQ(delegate->calls.size(), 3u);
    EXPECT_FALSE(delegate->calls[0].entries.dictionary()->contains("count"));
    EXPECT_EQ(delegate->calls[1].entries["count"], pf::Value(0));
    EXPECT_EQ(delegate->calls[2].entries["count"], pf::Value(0));
    EXPECT_TRUE(delegate->calls[2].entries["data"].isArray());
}

// A listing whose items are not a list is malformed: retried like a refusal,
// then failed with the reader's format error, never a finished page of 0 entries.
TEST_F(ReplyTest, ItemsThatAreNotAListMakeAMalformedListing) {
    const struct {
        const char* name;
        std::function<void()> run;
        const char* failed;
    } cases[] = {
        {"videos", [&] { made<VLGetVideosAPI>()->getVideosAPIRequest(); }, "getVideosAPIFailedWithError:"},
        {"video genres",
         [&] {
             made<VLGetVideosAPI>()->getVideoGenresInRange({0, 60}, 1);
         },
         "getVideosAPIFailedWithError:"},
        {"documents", [&] { made<VLGetDocumentsAPI>()->fecthDocumentsListing(); }, "getDocumentsAPIFailedWithError:"},
        {"photos", [&] { made<VLGetPhotosAPI>()->fetchPicturesListing(); }, "pictureListingAPIFailedWithError:"},
        {"songs", [&] { made<VLGetSongsAPI>()->fecthMusicListing(); }, "musicListingWithSortAPIFailedWithError:"},
    };
    for (const std::string items : {R"("not a list")", "{}", "7"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " items " + items);
            links().clear();
            delegate->calls.clear();
            c.run();
            const std::string reply = okReply(R"({"items": )" + items + R"(, "count": 3})");
            for (int i = 0; i < 4; ++i) link().finish(reply);
            EXPECT_EQ(link().attempts(), 4);
            ASSERT_EQ(delegate->calls.size(), 1u);
            EXPECT_EQ(delegate->calls[0].selector, c.failed);
            ASSERT_NE(delegate->calls[0].error, nullptr);
            EXPECT_EQ(delegate->calls[0].error->domain(), pf::kCocoaErrorDomain);
            EXPECT_EQ(delegate->calls[0].error->code(), pf::kPropertyListReadCorruptError);
        }
    }
    // One malformed reply, then a good one: the listing finishes.
    links().clear();
    delegate->calls.clear();
    made<VLGetVideosAPI>()->getVideosAPIRequest();
    link().finish(okReply(R"({"items": "not a list", "count": 3})"));
    link().finish(okReply(R"({"items": [{"title": "a"}], "count": 1})"));
    EXPECT_EQ(delegate->only().selector, "getVideosAPIFinished:allMoviesCount:");
    EXPECT_EQ(delegate->only().entries.count(), 1u);
}

TEST_F(ReplyTest, DeletedPhotosAreDroppedAndTheCountStays) {
    made<VLGetPhotosAPI>()->fetchPicturesListing();
    link().finish(okReply(
        R"({"items": [{"title": "a", "isDeleted": 1}, {"title": "b", "isDeleted": 0}, {"title": "c"}], "count": 3})"));
    const wstest::Callback& c = delegate->only();
    EXPECT_EQ(c.selector, "getPhotosAPIFinished:allPictureCount:");
    ASSERT_EQ(c.entries.count(), 2u);
    EXPECT_EQ(c.entries[0]["title"].stringValue(), "b");
    EXPECT_EQ(c.entries[1]["title"].stringValue(), "c");
    EXPECT_EQ(c.count.integerValue(), 3);
}

TEST_F(ReplyTest, PhotoPlaylistRefusalsSpeakOfPhotoPlaylists) {
    const struct {
        const char* code;
        const char* message;
        const char* reported;  // null: no message
    } cases[] = {
        {"95", "\"Playlist Summer exists; Playlist names are unique\"",
         "PhotoPlaylist Summer exists; PhotoPlaylist names are unique"},
        {"\"95\"", "\"Playlist full\"", "PhotoPlaylist full"},
        {"96", "\"Playlist Summer exists\"", "Playlist Summer exists"},
        {"95", "\"The Playlist exists\"", "The Playlist exists"},
        {"95", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        links().clear();
        delegate->calls.clear();
        made<VLGetPhotosAPI>()->fetchPicturesListing();
        std::string body = std::string(R"({"stat": "FAIL", "code": )") + c.code;
        if (c.message) body += std::string(R"(, "message": )") + c.message;
        refuseAll(body + "}");

        const wstest::Callback& failed = delegate->only();
        ASSERT_EQ(failed.selector, "pictureListingAPIFailedWithError:");
        EXPECT_EQ(failed.error->domain(), "QuillonError");
        if (c.reported) {
            EXPECT_EQ(failed.error->userInfo()["message"].stringValue(), c.reported) << body;
        } else {
            EXPECT_FALSE(failed.error->userInfo().contains("message"));
        }
    }
}

TEST_F(ReplyTest, APhotoTransportFailureEndsInADeviceErrorOfCodeZero) {
    auto api = made<VLGetPhotosAPI>();
    api->fetchPicturesListing();
    for (int i = 0; i < 4; ++i) link().fail(transportError());
    const wstest::Callback& failed = delegate->only();
    EXPECT_EQ(failed.error->domain(), "QuillonError");
    EXPECT_EQ(failed.error->code(), 0);
    EXPECT_EQ(api->errorInfo()[kVLFetchContentErrorKey].objectAs<pf::Error>(), failed.error);
    EXPECT_TRUE(filters->cleared.empty());
}

TEST_F(ReplyTest, PhotosForgetTheirFiltersAtEveryRefusal) {
    made<VLGetPhotosAPI>()->fetchPicturesListing();
    link().finish(R"({"stat": "FAIL"})");
    EXPECT_EQ(filters->cleared, std::vector<long>{3});
    EXPECT_EQ(link().retries, 1);
    link().fail(transportError());
    EXPECT_EQ(filters->cleared, std::vector<long>{3});
    refuseAll(R"({"stat": "FAIL"})", 2);
    EXPECT_EQ(filters->cleared, (std::vector<long>{3, 3, 3}));
    EXPECT_EQ(delegate->only().selector, "pictureListingAPIFailedWithError:");
}

TEST_F(ReplyTest, OtherFamiliesForgetTheirFiltersOnlyWhenAFinalRefusalIsReported) {
    const struct {
        std::function<void()> run;
        long type;
        const char* failed;
    } runs[] = {
        {[&] { made<VLGetVideosAPI>()->getVideosAPIRequest(); }, 1, VLGetVideosAPIDelegate::kFailed},
        {[&] { made<VLGetDocumentsAPI>()->fecthDocumentsListing(); }, 4, VLGetDocumentsAPIDelegate::kFailed},
        {[&] { made<VLGetSongsAPI>()->fecthMusicListing(); }, 2, VLGetSongsAPIDelegate::kFailed},
    };
    for (const auto& r : runs) {
        SCOPED_TRACE(r.type);
        // Refused to the end: forgotten once, as the refusal is reported.
        links().clear();
        filters->cleared.clear();
        r.run();
        refuseAll(R"({"stat": "FAIL"})", 3);
        EXPECT_TRUE(filters->cleared.empty());
        link().finish(R"({"stat": "FAIL"})");
        EXPECT_EQ(filters->cleared, std::vector<long>{r.type});

        // A transport failure keeps them.
        links().clear();
        filters->cleared.clear();
        r.run();
        for (int i = 0; i < 4; ++i) link().fail(transportError());
        EXPECT_TRUE(filters->cleared.empty());

        // So does a refusal nobody takes.
        links().clear();
        delegate->declined = {r.failed};
        r.run();
        refuseAll();
        EXPECT_TRUE(filters->cleared.empty());
        delegate->declined.clear();
    }
}

TEST_F(ReplyTest, MusicListsHandOnItemsAndAnIntegerCount) {
    made<VLGetSongsAPI>()->fecthMusicListing();
    link(0).finish(okReply(R"({"items": [{"title": "x"}], "count": "12"})"));
    made<VLGetArtistsAPI>()->fetchArtistListing();
    link(1).finish(R"({"stat": "ok"})");

    ASSERT_EQ(delegate->calls.size(), 2u);
    EXPECT_EQ(delegate->calls[0].selector, "musicListingWithSortAPIFinished:allMusicCount:");
    EXPECT_EQ(delegate->calls[0].count, pf::Value(12));
    EXPECT_EQ(delegate->calls[1].selector, "artistListingAPIFinished:allCount:");
    EXPECT_EQ(delegate->calls[1].entries.count(), 0u);
    EXPECT_EQ(delegate->calls[1].count, pf::Value(0));
}

TEST_F(ReplyTest, MusicListFailuresUseTheirFamilysMessagesAndCallbacks) {
    made<VLGetAlbumsAPI>()->fetchAlbumListing();
    link().finish(R"({"stat": "FAIL"})");
    link().fail(transportError());
    link().fail(transportError());
    link().fail(transportError());
    EXPECT_EQ(logsEndingWith("Album listing - retry 1"), 1);
    EXPECT_EQ(logsEndingWith("Playlist listing - retry 2"), 1);
    EXPECT_EQ(logsEndingWith("Playlist listing - retry 3"), 1);
    EXPECT_EQ(delegate->only().selector, "albumListingAPIFailed");

    links().clear();
    delegate->calls.clear();
    made<VLGetSongsAPI>()->fecthMusicListing();
    refuseAll(R"({"stat": "FAIL", "code": 3, "message": "busy"})");
    EXPECT_EQ(logsEndingWith("Music with listing - failed with message busy"), 1);
    EXPECT_EQ(delegate->only().error->code(), 3);
}

TEST_F(ReplyTest, AlbumDetailsNeedTheirListAndCount) {
    const struct {
        const char* data;
        bool accepted;
    } cases[] = {
        {R"({"song_list": [{}, {}], "count": 14})", true},
        {R"({"song_list": [], "count": "14"})", true},
        {R"({"song_list": [{}]})", false},
        {R"({"song_list": {}, "count": 1})", false},
        {R"({"count": 1})", false},
        {R"([1])", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data);
        links().clear();
        delegate->calls.clear();
        auto album = std::make_shared<FakeItem>("Night Ferry");
        made<VLGetDetailedAlbumAPI>()->fetchDetailsOfAlbum(album, 1, 5);
        for (int i = 0; i < 4 && delegate->calls.empty(); ++i) link().finish(okReply(c.data));
        const wstest::Callback& result = delegate->only();
        if (c.accepted) {
            EXPECT_EQ(result.selector, "albumDetailListingAPIFinished:totalSongCount:");
            EXPECT_EQ(result.count, pf::Value(14));
            EXPECT_EQ(album->songs, 14);
            EXPECT_EQ(link().attempts(), 1);
        } else {
            EXPECT_EQ(result.selector, "albumDetailListingAPIFailed");
            EXPECT_EQ(link().attempts(), 4);
            EXPECT_FALSE(album->songs);
        }
    }
}

TEST_F(ReplyTest, ArtistsCountTheirListButGenresTrustTheDevice) {
    std::string list = "[";
    for (int i = 0; i < 10; ++i) list += i ? ",{}" : "{}";
    const std::string reply = okReply(R"({"album_list": )" + list + R"(], "count": 40, "album_count": 12})");

    auto artist = std::make_shared<FakeItem>("Mira");
    made<VLGetDetailedArtistAPI>()->fetchDetailsOfArtist(artist, 1, 1);
    link(0).finish(reply);
    auto genre = std::make_shared<FakeItem>("Rock");
    made<VLGetDetailedGenreAPI>()->fetchGenres(genre, 1, 1);
    link(1).finish(reply);

    ASSERT_EQ(delegate->calls.size(), 2u);
    EXPECT_EQ(delegate->calls[0].count, pf::Value(10));
    EXPECT_EQ(artist->albums, 10);
    EXPECT_EQ(artist->songs, 40);
    EXPECT_EQ(delegate->calls[1].count, pf::Value(12));
    EXPECT_EQ(genre->albums, 12);
    EXPECT_EQ(genre->songs, 40);
}

TEST_F(ReplyTest, CountsStayInTheItemsOnANASOrAnotherWirelessDevice) {
    for (long kind : {3L, 1L, 7L}) {
        SCOPED_TRACE(kind);
        connection->kind = kind;
        links().clear();
        delegate->calls.clear();
        auto artist = std::make_shared<FakeItem>("Mira");
        made<VLGetDetailedArtistAPI>()->fetchDetailsOfArtist(artist, 1, 1);
        link().finish(okReply(R"({"album_list": [{}], "count": "x", "album_count": 1})"));
        EXPECT_EQ(delegate->only().count, pf::Value(1));
        EXPECT_EQ(artist->albums.has_value(), kind == 7);
        if (kind == 7) {
            EXPECT_EQ(artist->songs, 0);  // a count that is not a number counts 0
        }
    }
}

TEST_F(ReplyTest, CallerChosenCallbacksReplaceTheDefaults) {
    std::vector<std::string> heard;
    auto artist = made<VLGetDetailedArtistAPI>();
    artist->setFinishedSelector([&](const pf::Array& albums, const pf::Value& count) {
        heard.push_back(pf::format("%lu/%@", albums.size(), count));
    });
    artist->setFailedSelector([&] { heard.push_back("failed"); });
    artist->fetchAllDetailsOfArtist(std::make_shared<FakeItem>("Mira"), 1, 1);
    link(0).finish(okReply(R"({"album_list": [{}, {}], "album_count": 2})"));

    auto album = made<VLGetDetailedAlbumAPI>();
    album->setFinishedSelector([&](const pf::Array& songs) { heard.push_back(pf::format("%lu songs", songs.size())); });
    album->setFailedSelector([&] { heard.push_back("album failed"); });
    album->fetchAllDetailsOfAlbum(std::make_shared<FakeItem>("Night Ferry"), 1, 5);
    for (int i = 0; i < 4; ++i) link(1).fail(transportError());

    EXPECT_EQ(heard, (std::vector<std::string>{"2/2", "album failed"}));
    EXPECT_TRUE(delegate->calls.empty());
    EXPECT_EQ(logsEndingWith("Album details listing - failed with message " + transportError()->description() + "\n"),
              1);
}

TEST_F(ReplyTest, PlaylistSongRefusalsLogTheReplysName) {
    made<VLGetDetailedPlaylistAPI>()->fetchPlaylistsDetailsOfItem(std::make_shared<FakeItem>("Trip", "/a.m3u"),
                                                                  {0, 60});
    refuseAll(R"({"stat": "FAIL", "name": "Trip", "message": "gone"})");
    EXPECT_EQ(logsEndingWith("Playlist songs listing - failed with message Trip"), 1);
    EXPECT_EQ(delegate->only().selector, "detailedPlaylistListingAPIFailed");
}

}  // namespace
