// Playlist editing and the playback fetches: what a caller hears while the
// service is down, a photo edit stopping a running photo page, observers of an
// edit finding the slot already empty, and the playback results and counts.

#include <gtest/gtest.h>

#include <functional>

#include "app/foundation/VLConstants.h"
#include "app/netmanager/VLNetManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "support/NetManagerTestSupport.h"

namespace {

using Family = VLNetManager::Family;
using wstest::NotificationRecorder;

struct Playlist : VLWebServicePlaylistItem {
    std::string url() const override { return "/static/Data/Music/road.m3u"; }
    long versionNumber() const override { return 3; }
    std::optional<std::string> ownerId() const override { return std::string("owner"); }
    bool isShared() const override { return false; }
    void setCurrentExecutingFileOperation(long) override {}
};

struct Group : VLWebServiceAlbumCountItem {
    std::string title() const override { return "Night Ferry"; }
    void setSongsCount(long long) override {}
    void setAlbumCount(long long) override {}
};

class EditingAndPlaybackTest : public nettest::NetManagerTest {
protected:
    std::shared_ptr<Playlist> playlist = std::make_shared<Playlist>();
    std::shared_ptr<Group> group = std::make_shared<Group>();
};

TEST_F(EditingAndPlaybackTest, WithTheServiceDownAnEditPostsItsListingFailureAndItsOwnOutcome) {
    serviceUp(false);
    const pf::Array songs{pf::Dictionary{{"url", "/static/Data/Music/a.mp3"}}};
    const struct {
        const char* name;
        std::function<void()> run;
        long code;
        const char* outcome;
    } cases[] = {
        {"create", [&] { net->createCustomPlaylistWithName("Road", songs); }, 14,
         kVLMusicPlaylistCreateFinishedNotification},
        {"rename", [&] { net->renameCustomPlaylist(playlist, "Trip"); }, 14,
         kVLMusicPlaylistRenameFinishedNotification},
        {"edit", [&] { net->editCustomPlaylist(playlist, songs); }, 14, kVLMusicPlaylistEditFinishedNotification},
        {"share", [&] { net->grantShareAccessForPlaylist(true, playlist); }, 14,
         kVLMusicPlaylistGrantAccessFinishedNotification},
        {"photo create", [&] { net->photoPlaylistCreateWithName("Sea", songs); }, 3,
         kVLPhotoPlaylistCreateFinishedNotification},
        {"photo delete", [&] { net->deletePhotoPlaylist(playlist); }, 3, kVLPhotoPlaylistDeleteFinishedNotification},
        {"batch", [&] { net->deleteCustomPlaylistBatch(VLBatchOperation::create()); }, 14,
         kVLFileOperationsFailedNotification},
    };
    for (const auto& c : cases) {
        NotificationRecorder posted;
        const int before = wakeUps();
        c.run();
        ASSERT_EQ(posted.posted.size(), 2u) << c.name;
        EXPECT_EQ(posted.posted[0].name, kVLFetchPagesCompleteNotification) << c.name;
        EXPECT_EQ(posted.posted[0].userInfo[kVLFetchContentTypeKey].integerValue(), c.code) << c.name;
        EXPECT_EQ(nettest::errorIn(posted.posted[0].userInfo)->code(), 1253) << c.name;
        EXPECT_EQ(posted.posted[1].name, c.outcome) << c.name;
        if (std::string(c.outcome) != kVLFileOperationsFailedNotification) {
            ASSERT_TRUE(nettest::errorIn(posted.posted[1].userInfo)) << c.name;
            EXPECT_EQ(nettest::errorIn(posted.posted[1].userInfo)->code(), 1253) << c.name;
        } else {
            EXPECT_TRUE(posted.posted[1].userInfo.contains(kVLFileOperationBatchOperationKey));
        }
        EXPECT_EQ(wakeUps(), before + 1) << c.name;
    }
}

TEST_F(EditingAndPlaybackTest, APhotoEditStopsARunningPhotoPageAndObserversFindTheSlotEmpty) {
    serviceUp(true);
    net->fetchPicturesInRange({0, 18}, 1, 1, pf::Dictionary{{"page", 1}});
    auto page = net->api(Family::getPhotos);
    wstest::FakeLinkState* pageLink = linkOf(Family::getPhotos);
    ASSERT_TRUE(page && pageLink);
    net->renamePhotoPlaylist(playlist, "Summer");
    EXPECT_TRUE(pageLink->cancelled);
    EXPECT_FALSE(page->delegate());
    EXPECT_NE(net->api(Family::getPhotos), page);

    // The editing outcome, success or refusal, reaches observers after the slot is emptied.
    for (const bool refused : {false, true}) {
        net->renameCustomPlaylist(playlist, "Trip");
        wstest::FakeLinkState* link = linkOf(Family::getPlaylists);
        ASSERT_TRUE(link);
        std::vector<bool> slotEmpty;
        auto token = pf::NotificationCenter::defaultCenter()->addObserverForName(
            kVLMusicPlaylistRenameFinishedNotification, nullptr,
            [&](const pf::Notification&) { slotEmpty.push_back(!net->api(Family::getPlaylists)); });
        NotificationRecorder posted({kVLMusicPlaylistRenameFinishedNotification});
        if (refused) {
            for (int i = 0; i < 4 && posted.posted.empty(); ++i) {
                link->finish(R"({"stat": "FAIL", "code": 95, "message": "Playlist exists"})");
            }
        } else {
            link->finish(R"({"stat": "OK", "data": {}})");
        }
        ASSERT_EQ(posted.posted.size(), 1u) << refused;
        EXPECT_EQ(posted.posted[0].userInfo.contains(kVLFetchContentErrorKey), refused);
        EXPECT_EQ(slotEmpty, std::vector<bool>{true}) << refused;
    }
}

TEST_F(EditingAndPlaybackTest, PlaybackResultsCountTheirSongsAndFailuresStartNoWakeUp) {
    serviceUp(true);
    const pf::Array two{pf::Dictionary{{"url", "/a.mp3"}}, pf::Dictionary{{"url", "/b.mp3"}}};
    const struct {
        const char* name;
        std::function<void(const pf::Value&)> start;
        std::function<void()> finish;
        std::function<void()> fail;
        Family family;
        const char* notification;
        long code;
        long long count;
    } cases[] = {
        {"album", [&](const pf::Value& u) { net->fetchDetailsOfAlbumForPlayback(group, 1, 5, u); },
         [&] { net->albumPlaybackFetchFinished(two); }, [&] { net->albumPlaybackFetchFailed(); },
         Family::getDetailedAlbum, kVLAlbumsFetchFinishedNotification, 19, 2},
        {"artist",
         [&](const pf::Value& u) {
             net->fetchDetailsOfArtistForPlayback(group, {0, 50}, 1, 1, u);
         },
         [&] { net->artistPlaybackFetchFinished(two); }, [&] { net->artistPlaybackFetchFailed(); },
         Family::getDetailedArtist, kVLArtistsFetchFinishedNotification, 17, 2},
        {"genre",
         [&](const pf::Value& u) {
             net->fetchDetailsOfGenreForPlayback(group, {0, 50}, 1, 1, u);
         },
         [&] { net->genrePlaybackFetchFinished({}); }, [&] { net->genrePlaybackFetchFailed(); },
         Family::getDetailedGenre, kVLGenreFetchFinishedNotification, 21, 0},
        {"playlist",
         [&](const pf::Value& u) {
             net->fetchPlaylistForPlayback(playlist, {0, 50}, u);
         },
         [&] { net->playlistPlaybackFetchFinished(two, 40); }, [&] { net->playlistPlaybackFetchFailed(); },
         Family::getPlaylistContents, kVLPlaylistFetchFinishedNotification, 15, 40},
    };
    const pf::Dictionary caller{{"play", "now"}};
    for (const auto& c : cases) {
        {
            c.start(caller);
            ASSERT_TRUE(net->api(c.family)) << c.name;
            NotificationRecorder posted;
            c.finish();
            ASSERT_EQ(posted.posted.size(), 1u) << c.name;
            EXPECT_EQ(posted.posted[0].name, c.notification) << c.name;
            const pf::Dictionary& info = posted.posted[0].userInfo;
            EXPECT_EQ(nettest::keysOf(info), nettest::kPageKeys) << c.name;
            EXPECT_EQ(info[kVLFetchContentTypeKey].integerValue(), c.code) << c.name;
            EXPECT_EQ(info[kVLFetchItemsAllCount].integerValue(), c.count) << c.name;
            EXPECT_TRUE(info[kVLFetchContentUserInfoKey].isEqual(caller)) << c.name;
            EXPECT_FALSE(net->api(c.family)) << c.name;
        }
        for (const bool cancelled : {false, true}) {
            c.start(caller);
            if (cancelled) net->api(c.family)->cancel();
            NotificationRecorder posted;
            const int before = wakeUps();
            c.fail();
            EXPECT_EQ(posted.posted.size(), cancelled ? 0u : 1u) << c.name;
            if (!cancelled && !posted.posted.empty()) {
                EXPECT_EQ(nettest::keysOf(posted.posted[0].userInfo), nettest::kFailureWithErrorKeys) << c.name;
                EXPECT_EQ(nettest::errorIn(posted.posted[0].userInfo)->code(), 1253) << c.name;
                EXPECT_TRUE(posted.posted[0].userInfo[kVLFetchContentUserInfoKey].isEqual(caller)) << c.name;
            }
            EXPECT_EQ(wakeUps(), before) << c.name;
        }
    }
    // Service down: the failure at once, with the caller's user info, and no wake-up.
    serviceUp(false);
    NotificationRecorder posted;
    const int before = wakeUps();
    net->fetchPlaylistForPlayback(playlist, {0, 50}, caller);
    ASSERT_EQ(posted.posted.size(), 1u);
    EXPECT_EQ(posted.posted[0].name, kVLPlaylistFetchFinishedNotification);
    EXPECT_FALSE(posted.posted[0].userInfo[kVLFetchContentSuccessKey].boolValue());
    EXPECT_TRUE(posted.posted[0].userInfo[kVLFetchContentUserInfoKey].isEqual(caller));
    EXPECT_EQ(wakeUps(), before);
}

}  // namespace
