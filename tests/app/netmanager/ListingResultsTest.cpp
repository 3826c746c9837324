// The listing families' results: the exact forms and substitutions, the
// family codes, failures reported at once while the service is down (with the
// caller's user info and one wake-up ping), the error substitutions, the
// category and playlist dispatch, and the search, summary, folder and
// partition forms.

#include <gtest/gtest.h>

#include <functional>

#include "app/foundation/NSError_Additions.h"
#include "app/netmanager/VLNetManager.h"
#include "support/NetManagerTestSupport.h"

namespace {

using Family = VLNetManager::Family;
using nettest::errorIn;
using nettest::keysOf;
using wstest::NotificationRecorder;

// Bare album-count item with a fixed title. The video album, album, artist and genre detail calls
// take the same object, so what sets them apart in the results is the family and its code, not the
// item.
struct Titled : VLWebServiceAlbumCountItem {
    std::string title() const override { return "Night Ferry"; }
    // Both counts are dropped, as no check in these tests reads them back.
    void setSongsCount(long long) override {}
    void setAlbumCount(long long) override {}
};

// Playlist with a fixed address, no owner and no sharing, passed to the calls for a playlist's
// details and for its songs.
struct ListedPlaylist : VLWebServicePlaylistItem {
    std::string url() const override { return "/static/Data/Music/road.m3u"; }
    long versionNumber() const override { return 1; }
    std::optional<std::string> ownerId() const override { return std::nullopt; }
    bool isShared() const override { return false; }
    void setCurrentExecutingFileOperation(long) override {}
};

// User info that can be told apart by its page name. Each case passes its own name and later
// compares the whole dictionary with isEqual, so info left over from another request would not
// match.
pf::Dictionary callerInfo(const std::string& page) {
    return pf::Dictionary{{"page", page}, {"range", 210}};
}

// Each test gets a new fixture object from GoogleTest, so the item and the playlist are not shared
// between tests.
class ListingResultsTest : public nettest::NetManagerTest {
protected:
    std::shared_ptr<Titled> item = std::make_shared<Titled>();
    std::shared_ptr<ListedPlaylist> playlist = std::make_shared<ListedPlaylist>();
};

// Runs every listing call in the table with the service down and checks what is posted while the
// call itself is still running. No reply is simulated here, so whatever arrives comes from the
// call's own early exit.
TEST_F(ListingResultsTest, AServiceDownFailureArrivesBeforeTheCallReturnsWithTheCallersUserInfoThenOneWakeUp) {
    const pf::Range r(0, 210);
    const struct {
        const char* name;
        std::function<void(VLNetManager&, const pf::Value&)> run;
        // Expected content type in the failure. Several calls share one: the music list and the
        // sorted songs both give 2, playlist detail and playlist songs both give 15, folder and
        // directory list both give 7.
        long code;
        // Whether the failure carries an error key. This can't be told from the code: the sorted
        // songs (2) have one and the plain music list (2) has none.
        bool withError;
    } cases[] = {
        {"videos", [&](VLNetManager& n, const pf::Value& u) { n.fetchVideosInRange(r, "", 1, 1, u); }, 1, true},
        {"video years", [&](VLNetManager& n, const pf::Value& u) { n.getVideoYearsInRange(r, 1, u); }, 1, true},
        {"video album details",
         [&](VLNetManager& n, const pf::Value& u) { n.getDetailsForVideoAlbum(item, r, 1, 1, u); }, 1, true},
        {"music list", [&](VLNetManager& n, const pf::Value& u) { n.fetchMusicInRange(r, 1, 1, u); }, 2, false},
        {"songs with sort",
         [&](VLNetManager& n, const pf::Value& u) { n.fetchMusicWithSortInRange(r, "", "", 1, 1, u); }, 2, true},
        {"artists", [&](VLNetManager& n, const pf::Value& u) { n.fetchArtistsInRange(r, "", "", 1, u); }, 16, false},
        {"albums", [&](VLNetManager& n, const pf::Value& u) { n.fetchAlbumsInRange(r, "", "", 1, u); }, 18, false},
        {"album detail", [&](VLNetManager& n, const pf::Value& u) { n.fetchDetailsOfAlbum(item, r, 1, 1, u); }, 19,
         false},
        {"artist detail", [&](VLNetManager& n, const pf::Value& u) { n.fetchDetailsOfArtist(item, r, 1, 1, u); }, 17,
         false},
        {"genres", [&](VLNetManager& n, const pf::Value& u) { n.fetchGenreInRange(r, "", 1, u); }, 20, false},
        {"genre detail", [&](VLNetManager& n, const pf::Value& u) { n.fetchDetailsOfGenre(item, r, 1, 1, u); }, 21,
         false},
        {"playlists", [&](VLNetManager& n, const pf::Value& u) { n.fetchPlaylistsInRange(r, "", 1, u); }, 14, true},
        {"playlist detail",
         [&](VLNetManager& n, const pf::Value& u) { n.fetchPlaylistsDetailsOfItem(playlist, r, 1, 1, u); }, 15, false},
        {"playlist songs", [&](VLNetManager& n, const pf::Value& u) { n.fetchSongsOfPlaylist(playlist, r, 1, 1, u); },
         15, true},
        {"photos", [&](VLNetManager& n, const pf::Value& u) { n.fetchPicturesInRange(r, 1, 1, u); }, 3, true},
        {"photo dates", [&](VLNetManager& n, const pf::Value& u) { n.getPhotoDatesInRange(r, 1, u); }, 3, true},
        {"documents", [&](VLNetManager& n, const pf::Value& u) { n.fetchDocumentsInRange(r, "", 1, 1, u); }, 4, true},
        {"document albums", [&](VLNetManager& n, const pf::Value& u) { n.getDocumentAlbumsInRange(r, "", "", 1, u); },
         4, true},
        {"search", [&](VLNetManager& n, const pf::Value& u) { n.searchFor("x", 1, std::nullopt, r, 1, 1, u); }, 13,
         true},
        {"folder",
         [&](VLNetManager& n, const pf::Value& u) {
             // A null folder item without a path stands for the root here, and the failure still
             // has to carry the folder code 7.
             n.fetchContentsOfFolderItem(nullptr, std::nullopt, r, 1, 1, 1, false, u);
         },
         7, true},
        {"directory list", [&](VLNetManager& n, const pf::Value& u) { n.fetchDirectoryList(nullptr, true, u); }, 7,
         true},
    };
    // Set once for the whole table. The wake-up pings the calls cause are never answered in the
    // loop.
    serviceUp(false);
    for (const auto& c : cases) {
        // The recorder must exist before the call, because the notification is posted inside it. A
        // new one for each case keeps earlier failures out of the count.
        NotificationRecorder posted;
        // Pings add up over the cases, so each case compares against the number just before its
        // own call.
        const int before = wakeUps();
        c.run(*net, callerInfo(c.name));
        // Stops the test here if nothing was posted, since the lines below read element 0.
        // Together with the total count that follows, it also rules out a second notification
        // under another name.
        ASSERT_EQ(posted.named(kVLFetchPagesCompleteNotification).size(), 1u) << c.name;
        EXPECT_EQ(posted.posted.size(), 1u) << c.name;
        const pf::Dictionary& info = posted.posted[0].userInfo;
        // With the service down the sender is the network manager for every call, also for those
        // such as the music list whose normal pages are posted without a sender.
        EXPECT_EQ(posted.posted[0].object, std::static_pointer_cast<pf::Object>(net)) << c.name;
        // The key set is compared as a whole, so an error key appearing where withError is false
        // fails just as a missing one does.
        EXPECT_EQ(keysOf(info), c.withError ? nettest::kFailureWithErrorKeys : nettest::kFailureKeys) << c.name;
        EXPECT_EQ(info[kVLFetchContentTypeKey].integerValue(), c.code) << c.name;
        EXPECT_FALSE(info[kVLFetchContentSuccessKey].boolValue()) << c.name;
        EXPECT_TRUE(info[kVLFetchContentUserInfoKey].isEqual(callerInfo(c.name))) << c.name;
        if (c.withError) {
            ASSERT_TRUE(errorIn(info)) << c.name;
            // The same 1253 that the failure test further down expects when a callback is given no
            // error at all.
            EXPECT_EQ(errorIn(info)->code(), 1253) << c.name;
        }
        EXPECT_EQ(wakeUps(), before + 1) << c.name;
    }
    // Nothing was sent to the device but the wake-up pings.
    for (const auto& l : links->links) {
        // Guards the front() below, which is undefined on an empty list.
        ASSERT_FALSE(l->starts.empty());
        EXPECT_EQ(l->starts.front().endpoint, "serviceStatus.psp");
    }
}

// Starts each family's request, then calls its finish callback by hand with items and a total. The
// reply never passes through a link, so the test covers only how the manager turns an answer into
// a notification.
TEST_F(ListingResultsTest, PagesCarryTheFamilysCodeAndNotificationAndSubstituteMissingParts) {
    serviceUp(true);
    const pf::Range r(0, 210);
    const struct {
        const char* name;
        std::function<void()> start;
        std::function<void(const pf::Array&, const pf::Value&)> answer;
        Family family;
        const char* notification;
        // Whether the notification names the manager as its sender. It does not follow from the
        // notification's name: album detail and artist detail both post
        // kVLFetchPagesCompleteNotification, the first with a sender and the second without.
        bool fromManager;
        long code;
    } cases[] = {
        {"videos", [&] { net->fetchVideosInRange(r, "", 1, 1, callerInfo("videos")); },
         [&](const pf::Array& a, const pf::Value& c) { net->getVideosAPIFinished(a, c); }, Family::getVideos,
         kVLFetchPagesCompleteNotification, true, 1},
        {"music list", [&] { net->fetchMusicInRange(r, 1, 1, callerInfo("music list")); },
         [&](const pf::Array& a, const pf::Value& c) { net->getMusicAPIFinished(a, c); }, Family::getMusic,
         kVLFetchedMediaCategoryItemInRangeNotification, false, 2},
        {"songs", [&] { net->fetchMusicWithSortInRange(r, "", "", 1, 1, callerInfo("songs")); },
         [&](const pf::Array& a, const pf::Value& c) { net->musicListingWithSortAPIFinished(a, c); }, Family::getSongs,
         kVLFetchPagesCompleteNotification, true, 2},
        {"artists", [&] { net->fetchArtistsInRange(r, "", "", 1, callerInfo("artists")); },
         [&](const pf::Array& a, const pf::Value& c) { net->artistListingAPIFinished(a, c); }, Family::getArtists,
         kVLFetchedMediaCategoryItemInRangeNotification, false, 16},
        {"albums", [&] { net->fetchAlbumsInRange(r, "", "", 1, callerInfo("albums")); },
         [&](const pf::Array& a, const pf::Value& c) { net->albumListingAPIFinished(a, c); }, Family::getAlbums,
         kVLFetchedMediaCategoryItemInRangeNotification, false, 18},
        {"album detail", [&] { net->fetchDetailsOfAlbum(item, r, 1, 1, callerInfo("album detail")); },
         [&](const pf::Array& a, const pf::Value& c) { net->albumDetailListingAPIFinished(a, c); },
         Family::getDetailedAlbum, kVLFetchPagesCompleteNotification, true, 19},
        {"artist detail", [&] { net->fetchDetailsOfArtist(item, r, 1, 1, callerInfo("artist detail")); },
         [&](const pf::Array& a, const pf::Value& c) { net->artistDetailListingAPIFinished(a, c); },
         Family::getDetailedArtist, kVLFetchPagesCompleteNotification, false, 17},
        {"genres", [&] { net->fetchGenreInRange(r, "", 1, callerInfo("genres")); },
         [&](const pf::Array& a, const pf::Value& c) { net->genreListingAPIFinished(a, c); }, Family::getGenres,
         kVLFetchedMediaCategoryItemInRangeNotification, false, 20},
        {"genre detail", [&] { net->fetchDetailsOfGenre(item, r, 1, 1, callerInfo("genre detail")); },
         [&](const pf::Array& a, const pf::Value& c) { net->genreDetailListingAPIFinished(a, c); },
         Family::getDetailedGenre, kVLFetchPagesCompleteNotification, false, 21},
        {"playlists", [&] { net->fetchPlaylistsInRange(r, "", 1, callerInfo("playlists")); },
         [&](const pf::Array& a, const pf::Value& c) { net->playlistListingAPIFinished(a, c); }, Family::getPlaylists,
         kVLFetchedMediaCategoryItemInRangeNotification, false, 14},
        {"playlist songs", [&] { net->fetchSongsOfPlaylist(playlist, r, 1, 1, callerInfo("playlist songs")); },
         [&](const pf::Array& a, const pf::Value& c) { net->playlistSongsListingAPIFinished(a, c); },
         Family::getPlaylistContents, kVLFetchPagesCompleteNotification, false, 15},
        {"photos", [&] { net->fetchPicturesInRange(r, 1, 1, callerInfo("photos")); },
         [&](const pf::Array& a, const pf::Value& c) { net->getPhotosAPIFinished(a, c); }, Family::getPhotos,
         kVLFetchPagesCompleteNotification, true, 3},
        {"documents", [&] { net->fetchDocumentsInRange(r, "", 1, 1, callerInfo("documents")); },
         [&](const pf::Array& a, const pf::Value& c) { net->getDocumentsAPIFinished(a, c); }, Family::getDocuments,
         kVLFetchPagesCompleteNotification, true, 4},
    };
    for (const auto& c : cases) {
        // The full page comes first, then the empty one. The second round needs a new start
        // because the first answer has already released the request.
        for (const bool empty : {false, true}) {
            c.start();
            ASSERT_TRUE(net->api(c.family)) << c.name;
            // Created after the start, so that only what the answer posts is recorded.
            NotificationRecorder posted;
            if (empty) {
                // The null count has to come out as 0 and the items as an empty array, so that a
                // receiver finds the same keys on an empty page as on a full one.
                c.answer(pf::Array{}, pf::Value());  // no items, no count
            } else {
                // Two items against a total of 420: the total is the number handed in with the
                // answer, not the size of this page. The checks below expect count() 2 and
                // kVLFetchItemsAllCount 420.
                c.answer(pf::Array{pf::Dictionary{{"name", "a"}}, pf::Dictionary{{"name", "b"}}}, pf::Value(420));
            }
            ASSERT_EQ(posted.posted.size(), 1u) << c.name;
            EXPECT_EQ(posted.posted[0].name, c.notification) << c.name;
            EXPECT_EQ(posted.posted[0].object != nullptr, c.fromManager) << c.name;
            const pf::Dictionary& info = posted.posted[0].userInfo;
            EXPECT_EQ(keysOf(info), nettest::kPageKeys) << c.name;
            EXPECT_EQ(info[kVLFetchContentTypeKey].integerValue(), c.code) << c.name;
            EXPECT_TRUE(info[kVLFetchContentSuccessKey].boolValue()) << c.name;
            EXPECT_EQ(info[kVLFetchItems].count(), empty ? 0u : 2u) << c.name;
            EXPECT_TRUE(info[kVLFetchItems].isArray()) << c.name;
            EXPECT_EQ(info[kVLFetchItemsAllCount].integerValue(), empty ? 0 : 420) << c.name;
            // The callback receives no user info, so the matching dictionary can only come from
            // what the start call left with the manager or its request.
            EXPECT_TRUE(info[kVLFetchContentUserInfoKey].isEqual(callerInfo(c.name))) << c.name;
            // An answered request is given up by the manager. Together with the check right after
            // the start, this shows that the answer removed it.
            EXPECT_FALSE(net->api(c.family)) << c.name;
        }
    }
    // An absolute zero rather than a difference: none of the 26 answers above (13 families, two
    // rounds each) may cause a ping, unlike the failures in the other tests.
    EXPECT_EQ(wakeUps(), 0);
}

// Passes a null user info and expects an empty dictionary back, so receivers can look up keys
// without testing for null first.
TEST_F(ListingResultsTest, AMissingUserInfoComesBackEmpty) {
    serviceUp(true);
    net->fetchVideosInRange({0, 18}, "", 1, 1, pf::Value());
    NotificationRecorder posted;
    net->getVideosAPIFinished({}, 3);
    ASSERT_EQ(posted.posted.size(), 1u);
    const pf::Value& u = posted.posted[0].userInfo[kVLFetchContentUserInfoKey];
    // The type is checked before the count, because an empty array would also count 0.
    ASSERT_TRUE(u.isDictionary());
    EXPECT_EQ(u.count(), 0u);
}

// Hands each failure callback a missing error, a transport error or a device error and checks
// which code reaches the receiver. The substitution differs by family, so the same input appears
// under more than one family.
TEST_F(ListingResultsTest, FailuresSubstituteTheErrorByFamilyAndACancelledRequestOnlyWakesUp) {
    serviceUp(true);
    const pf::ErrorPtr engine = wstest::transportError();
    // A device failure whose code is 0. It separates the families: videos pass the 0 on, photos
    // replace it with 1253.
    const pf::ErrorPtr deviceZero = quillonErrorFromDictionary(pf::Dictionary{{"stat", "FAIL"}, {"code", 0}});
    const pf::ErrorPtr device95 =
        quillonErrorFromDictionary(pf::Dictionary{{"stat", "FAIL"}, {"code", 95}, {"message", "Exists"}});
    const struct {
        const char* name;
        std::function<void()> start;
        std::function<void(const pf::ErrorPtr&)> fail;
        Family family;
        pf::ErrorPtr given;
        long expectedCode;  // 0: no error key
        long contentCode;
    } cases[] = {
        {"videos, missing",
         [&] {
             net->fetchVideosInRange({0, 9}, "", 1, 1, callerInfo("v"));
         },
         [&](const pf::ErrorPtr& e) { net->getVideosAPIFailedWithError(e); }, Family::getVideos, nullptr, 1253, 1},
        {"videos, engine",
         [&] {
             // The transport error is replaced for videos, so the result looks the same as with no
             // error given.
             net->fetchVideosInRange({0, 9}, "", 1, 1, callerInfo("v"));
         },
         [&](const pf::ErrorPtr& e) { net->getVideosAPIFailedWithError(e); }, Family::getVideos, engine, 1253, 1},
        {"videos, device 0",
         [&] {
             // For videos a device error is kept even when its code is 0.
             net->fetchVideosInRange({0, 9}, "", 1, 1, callerInfo("v"));
         },
         [&](const pf::ErrorPtr& e) { net->getVideosAPIFailedWithError(e); }, Family::getVideos, deviceZero, 0, 1},
        {"photos, device 0",
         [&] {
             // The same device error as in the case above, but photos treat code 0 as unusable and
             // report 1253.
             net->fetchPicturesInRange({0, 9}, 1, 1, callerInfo("p"));
         },
         [&](const pf::ErrorPtr& e) { net->pictureListingAPIFailedWithError(e); }, Family::getPhotos, deviceZero, 1253,
         3},
        {"photos, device 95",
         [&] {
             // A device code other than 0 goes through for photos, here 95.
             net->fetchPicturesInRange({0, 9}, 1, 1, callerInfo("p"));
         },
         [&](const pf::ErrorPtr& e) { net->pictureListingAPIFailedWithError(e); }, Family::getPhotos, device95, 95, 3},
        {"playlists, engine",
         [&] {
             // Playlists do not replace the transport error: it arrives with code 2, where videos
             // turned the same object into 1253.
             net->fetchPlaylistsInRange({0, 9}, "", 1, callerInfo("l"));
         },
         [&](const pf::ErrorPtr& e) { net->playlistListingAPIFailedWithError(e); }, Family::getPlaylists, engine, 2,
         14},
        {"playlists, missing",
         [&] {
             // Only the absent error is replaced for playlists.
             net->fetchPlaylistsInRange({0, 9}, "", 1, callerInfo("l"));
         },
         [&](const pf::ErrorPtr& e) { net->playlistListingAPIFailedWithError(e); }, Family::getPlaylists, nullptr, 1253,
         14},
        {"genres",
         [&] {
             // The genre callback takes no error, so the wrapper ignores its argument and the
             // failure has no error key.
             net->fetchGenreInRange({0, 9}, "", 1, callerInfo("g"));
         },
         [&](const pf::ErrorPtr&) { net->genreListingAPIFailed(); }, Family::getGenres, nullptr, -1, 20},
    };
    for (const auto& c : cases) {
        c.start();
        NotificationRecorder posted;
        const int before = wakeUps();
        c.fail(c.given);
        ASSERT_EQ(posted.posted.size(), 1u) << c.name;
        const pf::Dictionary& info = posted.posted[0].userInfo;
        EXPECT_EQ(info[kVLFetchContentTypeKey].integerValue(), c.contentCode) << c.name;
        // A negative expected code marks the failure without an error key, which is the genre case
        // with -1. A 0 takes the other branch and is compared as a real error code.
        if (c.expectedCode < 0) {
            EXPECT_EQ(keysOf(info), nettest::kFailureKeys) << c.name;
        } else {
            ASSERT_TRUE(errorIn(info)) << c.name;
            EXPECT_EQ(errorIn(info)->code(), c.expectedCode) << c.name;
        }
        EXPECT_EQ(wakeUps(), before + 1) << c.name;
        EXPECT_FALSE(net->api(c.family)) << c.name;
    }

    // A cancelled request reports nothing, but the device is still pinged.
    net->fetchDocumentsInRange({0, 9}, "", 1, 1, callerInfo("d"));
    // The cancel goes to the request object itself. The failure callback is then called by hand
    // with a real error, so only the cancelled state can explain why nothing is posted.
    net->api(Family::getDocuments)->cancel();
    NotificationRecorder posted;
    // Read after the start and the cancel, so the one extra ping counted below belongs to the
    // failure callback.
    const int before = wakeUps();
    net->getDocumentsAPIFailedWithError(engine);
    EXPECT_TRUE(posted.posted.empty());
    EXPECT_EQ(wakeUps(), before + 1);
}

// One finish callback serves the video, photo and document category lists, and the type inside the
// result picks the request it belongs to. An unknown type is still posted, but takes no request.
TEST_F(ListingResultsTest, CategoryListsGoToTheirFamilyByType) {
    serviceUp(true);
    const struct {
        long type;
        std::optional<Family> family;
    } cases[] = {{27, Family::getVideos}, {28, Family::getPhotos}, {29, Family::getDocuments}, {31, std::nullopt}};
    for (const auto& c : cases) {
        // All three requests are open at once, each with its own page name. A result sent to the
        // wrong family would therefore release the wrong request and return the wrong page.
        net->getVideoYearsInRange({0, 9}, 1, callerInfo("years"));
        net->fetchPhotoAlbumsInRange({0, 9}, 1, callerInfo("albums"));
        net->getDocumentAlbumsInRange({0, 9}, "", "", 1, callerInfo("docs"));
        NotificationRecorder posted;
        net->getMediaCategoryItemsAPIFinished(
            pf::Dictionary{{"data", pf::Array{pf::Dictionary{{"name", "2019"}}}}, {"count", 12}, {"type", c.type}});
        ASSERT_EQ(posted.posted.size(), 1u) << c.type;
        EXPECT_EQ(posted.posted[0].name, kVLFetchedMediaCategoryItemInRangeNotification);
        EXPECT_EQ(posted.posted[0].object, nullptr);
        const pf::Dictionary& info = posted.posted[0].userInfo;
        EXPECT_EQ(keysOf(info), nettest::kPageKeys);
        // The content type is the category type from the result, such as 27, and not the video
        // listing's own code 1.
        EXPECT_EQ(info[kVLFetchContentTypeKey].integerValue(), c.type);
        EXPECT_EQ(info[kVLFetchItemsAllCount].integerValue(), 12);
        const std::map<Family, std::string> pages = {
            {Family::getVideos, "years"}, {Family::getPhotos, "albums"}, {Family::getDocuments, "docs"}};
        for (const auto& [family, page] : pages) {
            // An empty optional equals no family, so for type 31 taken is false three times and
            // all three requests must remain. For 28 only the photo request goes, and the info
            // returned is that of "albums".
            const bool taken = c.family == family;
            EXPECT_EQ(bool(net->api(family)), !taken) << c.type;
            if (taken) {
                EXPECT_TRUE(info[kVLFetchContentUserInfoKey].isEqual(callerInfo(page)));
            }
        }
        // With no request to take it from, the user info comes back empty instead of being
        // borrowed from one of the open requests.
        if (!c.family) {
            EXPECT_EQ(info[kVLFetchContentUserInfoKey].count(), 0u);
        }
    }
}

TEST_F(ListingResultsTest, TheCustomCriterionTakesTheUnsortedPathAndId3PicksThePlaylistFamily) {
    // Service down: criterion 7 still ends in the unsorted path's failure (photos, code 3).
    serviceUp(false);
    NotificationRecorder down;
    net->fetchPhotoPlaylistsPhotosDetailsForUrl("/p.ppls", {0, 9}, 1, 7, callerInfo("custom"));
    ASSERT_EQ(down.posted.size(), 1u);
    EXPECT_EQ(down.posted[0].userInfo[kVLFetchContentTypeKey].integerValue(), 3);

    serviceUp(true);
    net->fetchPhotoPlaylistsPhotosDetailsForUrl("/p.ppls", {0, 9}, 1, 7, callerInfo("custom"));
    // The link has to be fetched before the next call, which puts another request in the family's
    // place.
    const auto custom = linkOf(Family::getPhotos);
    net->fetchPhotoPlaylistsPhotosDetailsForUrl("/p.ppls", {0, 9}, 1, 2, callerInfo("sorted"));
    const auto sorted = linkOf(Family::getPhotos);
    ASSERT_TRUE(custom && sorted);
    // Makes sure the custom request really has parameters; otherwise the inequality below would
    // also hold for an empty list.
    EXPECT_NE(custom->call().parameters.size(), 0u);
    EXPECT_FALSE(custom->call().parameters == sorted->call().parameters);
    // The replaced request was cancelled before its successor took its place.
    EXPECT_TRUE(custom->cancelled);

    // Playlist details: with the device's id3 stage at "done" (2) the detail family, else the contents family.
    for (const long id3 : {0L, 1L}) {
        serviceUp(true, id3);
        net->fetchPlaylistsDetailsOfItem(playlist, {0, 9}, 2, 7, callerInfo("pl"));
        // The expectation is read from the stage the manager holds after serviceUp, because the
        // loop values 0 and 1 are not themselves the stage 2 it is compared with.
        const bool detail = manager->id3Status() == 2;
        EXPECT_EQ(bool(net->api(Family::getDetailedPlaylist)), detail) << id3;
        EXPECT_EQ(bool(net->api(Family::getPlaylistContents)), !detail) << id3;
        // Both families are cancelled whichever was used, so the next round does not find a
        // request left over from this one.
        net->cancelGetDetailedPlaylists();
        net->cancelGetPlaylistContents();
    }
}

TEST_F(ListingResultsTest, SearchSummaryFolderAndPartitionForms) {
    serviceUp(true);
    // A result with one file and an empty folder list, used for the search answer and for the
    // folder pages below.
    const pf::Dictionary files{{kVLFetchContentFileItemsKey, pf::Array{pf::Dictionary{{"name", "f"}}}},
                               {kVLFetchContenFolderItemsKey, pf::Array{}}};

    // A second search replaces the first: the first is cancelled, the second answered.
    net->searchFor("fer", 1, std::nullopt, {0, 9}, 1, 1, callerInfo("first"));
    // Holding the pointer keeps the replaced request alive, so its cancelled state can still be
    // read and its address can't be reused by the second request.
    auto first = net->api(Family::search);
    net->searchFor("ferry", 1, std::string("/static/Data/Music"), {0, 9}, 1, 1, callerInfo("second"));
    EXPECT_TRUE(first->cancelled());
    EXPECT_NE(net->api(Family::search), first);
    {
        NotificationRecorder posted;
        net->searchAPIFinished(files, 1);
        ASSERT_EQ(posted.posted.size(), 1u);
        const pf::Dictionary& info = posted.posted[0].userInfo;
        // A search page has no content type key, although the failure with the service down does
        // carry one, with code 13.
        EXPECT_EQ(keysOf(info), (std::set<std::string>{kVLFetchContentSuccessKey, kVLFetchItems, kVLFetchItemsAllCount,
                                                       kVLFetchContentUserInfoKey}));
        EXPECT_TRUE(info[kVLFetchContentUserInfoKey].isEqual(callerInfo("second")));
        EXPECT_FALSE(net->api(Family::search));
    }

    // Summary: success, failure and service down (a failure, not an empty success).
    {
        net->fetchMainSummaryOrdered(1, 1, callerInfo("home"));
        NotificationRecorder posted;
        net->mainSummaryRequestFinished(pf::Dictionary{{"1", pf::Array{}}});
        ASSERT_EQ(posted.posted.size(), 1u);
        EXPECT_EQ(posted.posted[0].name, kVLMainSummaryResponseNotification);
        // The summary has a content type but no total count, so this set is written out instead of
        // using the usual page keys.
        EXPECT_EQ(keysOf(posted.posted[0].userInfo),
                  (std::set<std::string>{kVLFetchContentTypeKey, kVLFetchContentSuccessKey, kVLFetchItems,
                                         kVLFetchContentUserInfoKey}));
        EXPECT_EQ(posted.posted[0].userInfo[kVLFetchContentTypeKey].integerValue(), 12);
    }
    // Two ways into the same failure. In the first round the request starts normally and its
    // failure is delivered by hand; in the second the call itself fails because the service is
    // down. Both must give the same keys, code and single ping.
    for (const bool down : {false, true}) {
        serviceUp(!down);
        if (!down) net->getRecentlyViewedItemsForContentType(1, callerInfo("recent"));
        NotificationRecorder posted;
        const int before = wakeUps();
        if (down) {
            net->getRecentlyViewedItemsForContentType(1, callerInfo("recent"));
        } else {
            // Recently viewed items share the summary's callbacks, so this failure has to return
            // the "recent" info given to the other call.
            net->mainSummaryRequestFailedWithError(wstest::transportError());
        }
        ASSERT_EQ(posted.posted.size(), 1u) << down;
        const pf::Dictionary& info = posted.posted[0].userInfo;
        EXPECT_EQ(keysOf(info), (std::set<std::string>{kVLMainSummaryResponseKey, kVLFetchContentSuccessKey,
                                                       kVLFetchContentErrorKey, kVLFetchContentUserInfoKey}));
        EXPECT_EQ(info[kVLMainSummaryResponseKey].stringValue(), "MAIN_SUMMARY_FAILED");
        EXPECT_EQ(errorIn(info)->code(), 1253);
        EXPECT_TRUE(info[kVLFetchContentUserInfoKey].isEqual(callerInfo("recent")));
        EXPECT_EQ(wakeUps(), before + 1);
    }

    // A root folder page names the data root; the folder object stays.
    serviceUp(true);
    net->fetchContentsOfFolderItem(nullptr, std::nullopt, {0, 60}, 1, 1, 1, false, callerInfo("root"));
    // Clears the request's folder, so the path expected below must be filled in by the manager.
    // The cast relies on this family holding a VLGetFolderContentsAPI.
    std::static_pointer_cast<VLGetFolderContentsAPI>(net->api(Family::getFolderContents))->setCurrentFolder({});
    {
        NotificationRecorder posted;
        net->getFolderContentsAPIFinished(files, 1);
        ASSERT_EQ(posted.posted.size(), 1u);
        const pf::Dictionary& info = posted.posted[0].userInfo;
        std::set<std::string> keys = nettest::kPageKeys;
        keys.insert(kVLFetchCurrentFolderKey);
        EXPECT_EQ(keysOf(info), keys);
        EXPECT_EQ(info[kVLFetchCurrentFolderKey].stringValue(), "/static/Data");
        EXPECT_EQ(info[kVLFetchContentTypeKey].integerValue(), 7);
        // The files and folders stay together in one dictionary here, where the plain listings
        // give an array.
        EXPECT_TRUE(info[kVLFetchItems].isDictionary());
        EXPECT_TRUE(net->api(Family::getFolderContents));
    }

    // With document sort (firmware 1.2 on) the partitions come as the root folder's first page.
    {
        NotificationRecorder posted;
        net->fetchPartitionsForUserInfo(callerInfo("partitions"));
        EXPECT_FALSE(net->api(Family::getPartitions));
        // A folder request was already there from the block above, so its presence alone proves
        // little. The "partitions" user info checked at the end shows that it was replaced.
        ASSERT_TRUE(net->api(Family::getFolderContents));
        net->getFolderContentsAPIFinished(files, 1);
        ASSERT_EQ(posted.posted.size(), 1u);
        EXPECT_EQ(posted.posted[0].name, kVLFetchPagesCompleteNotification);
        EXPECT_TRUE(posted.posted[0].userInfo.contains(kVLFetchCurrentFolderKey));
        EXPECT_TRUE(posted.posted[0].userInfo[kVLFetchContentUserInfoKey].isEqual(callerInfo("partitions")));
    }

    // Partitions: a flag without a list is an empty success; the disk statistics follow every answer.
    serviceUp(true, 0, "1.1");
    const struct {
        pf::Dictionary result;
        bool success;
        std::size_t count;
    } partitions[] = {
        {{{kVLPartitionListingAPIResultKey, true}}, true, 0},
        {{{kVLPartitionListingAPIResultKey, true},
          {kVLPartitionListingAPIPartitionKey, pf::Array{pf::Dictionary{{"name", "USB"}}}}},
         true,
         1},
        {{{kVLPartitionListingAPIResultKey, false}}, false, 0},
    };
    for (const auto& p : partitions) {
        // Clears the recorded work, so the one getHDDStatistics call expected below belongs to
        // this round.
        work->clear();
        net->fetchPartitionsForUserInfo(callerInfo("partitions"));
        ASSERT_TRUE(net->api(Family::getPartitions));
        NotificationRecorder posted;
        const int before = wakeUps();
        net->partitionListingFinishedWithResult(p.result);
        ASSERT_EQ(posted.posted.size(), 1u);
        EXPECT_EQ(posted.posted[0].name, kVLNetManPartitionFetchedNotification);
        const pf::Dictionary& info = posted.posted[0].userInfo;
        EXPECT_EQ(keysOf(info), nettest::kPageKeys);
        EXPECT_EQ(info[kVLFetchContentSuccessKey].boolValue(), p.success);
        EXPECT_EQ(info[kVLFetchItems].count(), p.count);
        // No total comes with a partition result, so it has to equal the length of the list: 0
        // without a list, 1 for the single USB entry.
        EXPECT_EQ(info[kVLFetchItemsAllCount].integerValue(), static_cast<long long>(p.count));
        EXPECT_EQ(work->count("getHDDStatistics"), 1);
        // Even the unsuccessful result causes no ping, since the device did answer.
        EXPECT_EQ(wakeUps(), before);
        EXPECT_FALSE(net->api(Family::getPartitions));
    }
    // Service down: an unsuccessful empty list, at once.
    serviceUp(false);
    // Created before the call, because with the service down the list is posted before the call
    // returns.
    NotificationRecorder posted;
    net->fetchPartitionsForUserInfo(callerInfo("partitions"));
    ASSERT_EQ(posted.posted.size(), 1u);
    EXPECT_FALSE(posted.posted[0].userInfo[kVLFetchContentSuccessKey].boolValue());
    EXPECT_EQ(posted.posted[0].userInfo[kVLFetchItemsAllCount].integerValue(), 0);
    EXPECT_TRUE(posted.posted[0].userInfo[kVLFetchContentUserInfoKey].isEqual(callerInfo("partitions")));
}

}  // namespace
