// Music and photo playlists: file names, what each change sends, the
// ownership filter of batch deletions, batch counts and activities, the
// songs of a playlist, and the notifications of refused changes.

#include <gtest/gtest.h>

#include <functional>

#include "app/core/VLContentTypes.h"
#include "app/foundation/NSString_Additions+URLEncoding.h"
#include "app/webservice/VLFileOperationConstants.h"
#include "app/webservice/VLGetPhotosAPI.h"
#include "app/webservice/VLGetPlaylistsAPI.h"
#include "support/FileOperationFakes.h"

namespace {

using namespace wstest;

// The pf::Object base lets a fake travel inside a pf::Value, and the other base is what the APIs
// read. The default version 4 reaches the wire as "versionNo=4" in the photo rename test; tests
// that pass their own version use another number, so that a hard-coded value would show.
struct FakePlaylist : pf::Object, VLWebServicePlaylistItem {
    FakePlaylist(std::string u, std::optional<std::string> o, bool s = false, long v = 4)
        : path(std::move(u)), owner(std::move(o)), shared(s), version(v) {}
    std::string url() const override { return path; }
    long versionNumber() const override { return version; }
    std::optional<std::string> ownerId() const override { return owner; }
    bool isShared() const override { return shared; }
    void setCurrentExecutingFileOperation(long op) override { operation = op; }

    std::string path;
    std::optional<std::string> owner;
    bool shared;
    long version;
    // Starts at a nonzero value so that a reset can be seen: the batch filter is expected to write
    // 0 into refused playlists and to leave 3 in those it sends.
    long operation = 3;
};

// One object takes the callbacks of all three interfaces and writes each into `calls` under its
// own name. Tests compare the whole vector, so an extra callback, a missing one or one on the
// wrong interface fails them just as a wrong order does.
struct PlaylistDelegate : VLGetPlaylistsAPIDelegate, VLGetPlaylistContentsAPIDelegate, VLGetPhotosAPIDelegate {
    std::vector<std::string> calls;
    pf::Array songs;
    pf::Value total;
    // Holds the latest failure; a second failing request in the same test overwrites the first.
    pf::ErrorPtr error;
    // The total is dropped here, so `total` changes only through playlistSongsListingAPIFinished;
    // `songs` is shared by both callbacks.
    void playlistListingAPIFinished(const pf::Array& items, const pf::Value&) override {
        calls.push_back("listingFinished");
        songs = items;
    }
    void playlistListingAPIFailedWithError(const pf::ErrorPtr& e) override {
        calls.push_back("listingFailed");
        error = e;
    }
    void editMusicPlaylistListingAPIFinished() override { calls.push_back("editFinished"); }
    void editMusicPlaylistListingAPIFailedWithError(const pf::ErrorPtr& e) override {
        calls.push_back("editFailed");
        error = e;
    }
    void playlistSongsListingAPIFinished(const pf::Array& s, const pf::Value& t) override {
        calls.push_back("songsFinished");
        songs = s;
        total = t;
    }
    void playlistSongsListingAPIFailedWithError(const pf::ErrorPtr& e) override {
        calls.push_back("songsFailed");
        error = e;
    }
    void photoPlaylistOperationFinished() override { calls.push_back("photoOperationFinished"); }
    void photoPlaylistOperationFailedWithError(const pf::ErrorPtr& e) override {
        calls.push_back("photoOperationFailed");
        error = e;
    }
    void pictureListingAPIFailedWithError(const pf::ErrorPtr& e) override {
        calls.push_back("pictureListingFailed");
        error = e;
    }
};

// The names that `changes` listens for. The started, finished and failed notifications of batches
// are not among them; tests read those from `notifications` instead, so the two recorders can be
// checked apart.
const std::vector<std::string>& playlistNotifications() {
    static const std::vector<std::string> names = {
        kVLMusicPlaylistCreateFinishedNotification,      kVLMusicPlaylistEditFinishedNotification,
        kVLMusicPlaylistDeleteFinishedNotification,      kVLMusicPlaylistRenameFinishedNotification,
        kVLMusicPlaylistGrantAccessFinishedNotification, kVLPhotoPlaylistCreateFinishedNotification,
        kVLPhotoPlaylistRenameFinishedNotification,      kVLPhotoPlaylistDeleteFinishedNotification,
        kVLPhotoPlaylistEditFinishedNotification,        kVLPhotoPlaylistGrantAccessFinishedNotification,
    };
    return names;
}

// Builds one playlist entry. Without `deleted` the "isDeleted" key is absent, which is a different
// input from a key holding 0; the song filter test feeds both and expects both to be kept.
pf::Dictionary song(const std::string& url, std::optional<int> deleted = std::nullopt) {
    pf::Dictionary d;
    d.set("url", url);
    if (deleted) d.set("isDeleted", *deleted);
    return d;
}

class PlaylistsTest : public WithDelegate<FileOperationTest, PlaylistDelegate> {
protected:
    /// The playlists a batch deletion works on: the selection and the batch items.
    VLBatchOperationPtr select(long type, const std::vector<std::shared_ptr<FakePlaylist>>& playlists) {
        // Several tests call this in a loop on one fixture, so the selection of the previous round
        // has to go first or it would add to the next batch.
        registry->selection.clear();
        auto b = VLBatchOperation::create();
        b->setOperationType(type);
        for (const auto& p : playlists) {
            // The selection and the batch share the same objects as the caller's vector, so a
            // change made to a playlist through either one is visible to the test afterwards. The
            // cast picks the pf::Object base, which is the form a pf::Value is built from here.
            registry->selection.push_back(pf::Value(std::static_pointer_cast<pf::Object>(p)));
            b->items().push_back(pf::Value(std::static_pointer_cast<pf::Object>(p)));
        }
        return b;
    }

    // A member of the fixture, so every test starts with an empty recorder; tests that loop over
    // cases must clear `posted` themselves.
    NotificationRecorder changes{playlistNotifications()};
};

// Adding an extension is skipped when the name already ends in it, while removing one repeats
// until none is left at the end: "Road.m3u.m3u" stays as it is for a file name but becomes "Road"
// for a rename. An extension in the middle is part of the name, so "a.m3u.b" gains a second one
// and loses nothing.
TEST_F(PlaylistsTest, PlaylistFileNamesGainAndLoseTheirExtension) {
    const struct {
        const char* name;
        const char* file;
        const char* renamed;
    } music[] = {
        {"Road", "Road.m3u", "Road"},
        {"Road.m3u", "Road.m3u", "Road"},
        {"Road.m3u.m3u", "Road.m3u.m3u", "Road"},
        {"a.m3u.b", "a.m3u.b.m3u", "a.m3u.b"},
        {"a.m3u.b.m3u", "a.m3u.b.m3u", "a.m3u.b"},
    };
    for (const auto& c : music) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VLGetPlaylistsAPI::playlistFileName(c.name), c.file);
        EXPECT_EQ(VLGetPlaylistsAPI::nameWithoutExtension(c.name), c.renamed);
    }
    // The same rules with ".ppls"; the row with the extension in the middle guards against cutting
    // at its first occurrence.
    const struct {
        const char* name;
        const char* file;
        const char* renamed;
    } photo[] = {
        {"Show", "Show.ppls", "Show"}, {"Show.ppls", "Show.ppls", "Show"}, {"a.ppls.b", "a.ppls.b.ppls", "a.ppls.b"}};
    for (const auto& c : photo) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(VLGetPhotosAPI::photoPlaylistFileName(c.name), c.file);
        EXPECT_EQ(VLGetPhotosAPI::photoPlaylistNameWithoutExtension(c.name), c.renamed);
    }
}

TEST_F(PlaylistsTest, EachMusicChangeSendsItsParametersInOrder) {
    // The owner "me" differs from the device's own name on purpose: the ownerId expected in the
    // rows is "Kitchen phone (c1)", so it comes from the device and not from the playlist. The
    // stored path is already percent-encoded, which matters for the url values below.
    auto p = std::make_shared<FakePlaylist>("/static/Data/Lists/Road%20Trip.m3u", "me", false, 7);
    const pf::Array songs{pf::Value(song("/static/Data/a.wav")), pf::Value(song("/static/Data/b c.wav"))};
    // The song list travels as one JSON text, encoded as a whole. The raw string keeps the
    // backslash before each slash, so the escaped form is part of what is compared, as are the key
    // order and the count, which must equal the number of urls.
    const std::string songsDoc = encodedURLParameterString(
        R"({"data":{"count":2,"songs":["\/static\/Data\/a.wav","\/static\/Data\/b c.wav"]}})");
    // Each row holds a call and the request it must produce. The lambdas capture `p` and `songs`
    // by reference, which is fine because they run before the test returns. An empty `timeOut`
    // means that the call carries no time limit of its own; in this table the two form posts set
    // 30 seconds.
    const struct {
        const char* name;
        std::function<void()> run;
        const char* endpoint;
        bool post;
        long tag;
        std::vector<std::string> wire;
        std::optional<double> timeOut;
    } cases[] = {
        {"page with a search key",
         [&] {
             // The range is a start and a length: {5, 20} gives "start=5" and "count=20", not an
             // end of 20. The ampersand of the search key must arrive as %26, or it would split
             // the key into two parameters. Order 2 is sent as DESC and 1, in the row for the own
             // page, as ASC.
             made<VLGetPlaylistsAPI>()->fetchPlaylistsInRange({5, 20}, "rock & roll", 2);
         },
         "getPlaylist.psp",
         false,
         1042,
         {"start=5", "count=20", "order=DESC", "name=rock%20%26%20roll"},
         std::nullopt},
        {"first page",
         [&] { made<VLGetPlaylistsAPI>()->fetchPlaylistListing(); },
         "getPlaylist.psp",
         false,
         1042,
         {"start=0", "count=60", "order=ASC"},
         std::nullopt},
        {"own page",
         [&] {
             // Uses the endpoint of the plain listing; "isCustom=1" and the separate tag 1043 tell
             // the two apart, the tag when the reply comes back.
             made<VLGetPlaylistsAPI>()->fetchCustomPlaylistsInRange({0, 10}, 1);
         },
         "getPlaylist.psp",
         false,
         1043,
         {"start=0", "count=10", "isCustom=1", "order=ASC"},
         std::nullopt},
        {"create",
         [&] { made<VLGetPlaylistsAPI>()->createCustomPlaylistWithName("Road Trip", songs); },
         "createPlaylist.psp",
         true,
         1044,
         {"ownerId=Kitchen%20phone%20%28c1%29", "url=Road%20Trip%2Em3u", "force=false", "songs=" + songsDoc},
         30.0},
        {"edit",
         [&] { made<VLGetPlaylistsAPI>()->editCustomPlaylist(p, songs); },
         "editPlaylist.psp",
         true,
         1045,
         {"ownerId=Kitchen%20phone%20%28c1%29", "url=/static/Data/Lists/Road%20Trip.m3u", "songs=" + songsDoc,
          "versionNo=7"},
         30.0},
        {"delete",
         [&] { made<VLGetPlaylistsAPI>()->deleteCustomPlaylist(p); },
         "deletePlaylist.psp",
         false,
         1047,
         {"ownerId=Kitchen%20phone%20%28c1%29", "url=%2Fstatic%2FData%2FLists%2FRoad%20Trip%2Em3u", "versionNo=7"},
         std::nullopt},
        {"rename",
         [&] { made<VLGetPlaylistsAPI>()->renameCustomPlaylist(p, "Long Road.m3u"); },
         "renamePlaylist.psp",
         false,
         1048,
         {"ownerId=Kitchen%20phone%20%28c1%29", "url=%2Fstatic%2FData%2FLists%2FRoad%20Trip%2Em3u",
          "newName=Long%20Road", "versionNo=7"},
         std::nullopt},
        {"share",
         [&] { made<VLGetPlaylistsAPI>()->grantShareAccess(1, p); },
         "enableEditPlaylist.psp",
         false,
         1049,
         {"share=1", "url=%2Fstatic%2FData%2FLists%2FRoad%20Trip%2Em3u", "ownerId=Kitchen%20phone%20%28c1%29"},
         std::nullopt},
    };
    // The rows show two treatments of the stored path. Edit sends it untouched, as
    // "Road%20Trip.m3u". Delete, rename and share decode it and encode it again in full, giving
    // "Road%20Trip%2Em3u"; encoding without decoding first would turn %20 into %2520. Share is
    // also the one change to an existing playlist that sends no version.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves the row's own request as the single link, which the size check relies on.
        links().clear();
        c.run();
        // An assertion that stops the test, because link() has nothing valid to return when no
        // request was made.
        ASSERT_EQ(links().size(), 1u);
        const VLWebServiceCall& call = link().call();
        EXPECT_EQ(call.endpoint, c.endpoint);
        EXPECT_EQ(call.postForm, c.post);
        EXPECT_EQ(call.tag, c.tag);
        EXPECT_EQ(call.wireParameters(), c.wire);
        EXPECT_EQ(call.timeOutSeconds, c.timeOut);
    }
}

TEST_F(PlaylistsTest, EachPhotoPlaylistRequestSendsItsParametersInOrder) {
    auto p = std::make_shared<FakePlaylist>("/static/Data/Photos/Playlists/Sea%20Side.ppls", "me", false, 2);
    const pf::Array photos{pf::Value(song("/static/Data/Photos/a.png"))};
    const std::string photosDoc =
        encodedURLParameterString(R"({"data":{"count":1,"Photos":["\/static\/Data\/Photos\/a.png"]}})");
    // The url shared by the rows that decode the stored path before encoding it: "Sea%20Side.ppls"
    // becomes "Sea Side.ppls" and then "Sea%20Side%2Eppls", with the slashes encoded too. The edit
    // row deliberately does not use it.
    const std::string decodedThenEncoded = "url=%2Fstatic%2FData%2FPhotos%2FPlaylists%2FSea%20Side%2Eppls";
    const struct {
        const char* name;
        std::function<void()> run;
        const char* endpoint;
        bool post;
        long tag;
        std::vector<std::string> wire;
        std::optional<double> timeOut;
        // Compared with the API object rather than the request; 0 is expected for the rows whose
        // call sets no content type.
        unsigned long long contentType;
    } cases[] = {
        {"playlists",
         [&] {
             made<VLGetPhotosAPI>()->fetchPhotoPlaylistsInRange({0, 20}, 2);
         },
         "getPhotoPlaylist.psp",
         false,
         1015,
         {"start=0", "count=20", "order=DESC"},
         30.0,
         VLContentTypePhotoPlaylist},
        {"photos of one",
         [&] {
             // Takes the path itself, not the playlist, so neither an owner nor a version can be
             // sent.
             made<VLGetPhotosAPI>()->fetchPhotoPlaylistsPhotosForUrl(p->path, {0, 5});
         },
         "getPhotoPlaylistPhotos.psp",
         false,
         1016,
         {"start=0", "count=5", decodedThenEncoded},
         30.0,
         0},
        {"photo details, ordered",
         [&] {
             // The two numbers after the range are the order and the sort field: 1 becomes
             // "order=ASC" and 2 becomes "orderby=DATE". The row above passes neither, and both
             // parameters are then absent instead of being sent with a default.
             made<VLGetPhotosAPI>()->fetchPhotoPlaylistsPhotosDetailsForUrl(p->path, {0, 5}, 1, 2);
         },
         "getPhotoPlaylistPhotosDetails.psp",
         false,
         1016,
         {"start=0", "count=5", decodedThenEncoded, "order=ASC", "orderby=DATE"},
         30.0,
         VLContentTypeDetailedPhotoPlaylist},
        {"create",
         [&] { made<VLGetPhotosAPI>()->photoPlaylistCreateWithName("Sea Side", photos); },
         "createPhotoPlaylist.psp",
         true,
         1017,
         {"ownerId=Kitchen%20phone%20%28c1%29", "url=Sea%20Side%2Eppls", "force_flag=false", "Photos=" + photosDoc},
         30.0,
         0},
        {"delete",
         [&] { made<VLGetPhotosAPI>()->deletePhotoPlaylist(p); },
         "deletePhotoPlaylist.psp",
         false,
         1022,
         {"ownerId=Kitchen%20phone%20%28c1%29", decodedThenEncoded, "versionNo=2"},
         std::nullopt,
         0},
        {"share",
         [&] { made<VLGetPhotosAPI>()->grantShareAccess(0, p); },
         "enableEditPhotoPlaylist.psp",
         false,
         1024,
         {"share=0", decodedThenEncoded, "ownerId=Kitchen%20phone%20%28c1%29"},
         std::nullopt,
         0},
        {"edit keeps the stored path",
         [&] { made<VLGetPhotosAPI>()->editPhotoPlaylist(p, photos); },
         "editPhotoPlaylist.psp",
         true,
         1025,
         {"ownerId=Kitchen%20phone%20%28c1%29", "url=/static/Data/Photos/Playlists/Sea%20Side.ppls",
          "Photos=" + photosDoc, "versionNo=2"},
         30.0,
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        links().clear();
        alive.clear();
        c.run();
        ASSERT_EQ(links().size(), 1u);
        const VLWebServiceCall& call = link().call();
        EXPECT_EQ(call.endpoint, c.endpoint);
        EXPECT_EQ(call.postForm, c.post);
        EXPECT_EQ(call.tag, c.tag);
        EXPECT_EQ(call.wireParameters(), c.wire);
        EXPECT_EQ(call.timeOutSeconds, c.timeOut);
        // The row's lambda keeps no pointer to the API it made, so the test reaches it through the
        // fixture's list, where the latest is last.
        EXPECT_EQ(alive.back()->contentType(), c.contentType);
    }
}

// A playlist is refused when it is unshared and its owner is not this device. Sharing outweighs
// ownership, and a playlist without an owner counts as foreign. The other playlists of the batch
// are still deleted.
TEST_F(PlaylistsTest, BatchDeletionsLeaveOutOtherOwnersUnsharedPlaylists) {
    const struct {
        const char* name;
        std::vector<std::pair<std::optional<std::string>, bool>> playlists;  // owner, shared
        // One alert per batch at most: 1 where one playlist of three is refused, 2 where both of
        // two are, and none where all may be deleted.
        std::vector<unsigned long> alerts;
        std::vector<std::string> sent;
    } cases[] = {
        {"one foreign unshared",
         {{"Kitchen phone (c1)", false}, {"Other (c2)", false}, {"Kitchen phone (c1)", true}},
         {1},
         {"/p0", "/p2"}},
        {"a shared foreign one is deleted", {{"Other (c2)", true}, {"Kitchen phone (c1)", false}}, {}, {"/p0", "/p1"}},
        {"all foreign", {{"Other (c2)", false}, {std::nullopt, false}}, {2}, {}},
    };
    for (bool photo : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(photo ? "photo: " : "music: ") + c.name);
            // Six rounds, three cases for music and three for photos, run on one fixture, so each
            // recorder checked below has to be emptied, the running batches included.
            links().clear();
            notifications.posted.clear();
            ownership->alerts.clear();
            registry->running.clear();
            std::vector<std::shared_ptr<FakePlaylist>> playlists;
            for (std::size_t i = 0; i < c.playlists.size(); ++i) {
                // The index goes into the path, so the list of sent paths shows which playlists
                // were left out: "/p0" and "/p2" mean that the middle one was refused.
                playlists.push_back(std::make_shared<FakePlaylist>("/p" + std::to_string(i), c.playlists[i].first,
                                                                   c.playlists[i].second));
            }
            auto b =
                select(photo ? VLBatchOperationDeletePhotoPlaylists : VLBatchOperationDeleteMusicPlaylists, playlists);
            if (photo) {
                made<VLGetPhotosAPI>()->deleteCustomPlaylistsForBatch(b);
            } else {
                made<VLGetPlaylistsAPI>()->deleteCustomPlaylistsForBatch(b);
            }
            EXPECT_EQ(ownership->alerts, c.alerts);
            for (const auto& p : playlists) {
                // Restates the rule from the playlist's own data, so the expected marks need no
                // column in the table. An absent owner compares unequal to the device's name and
                // is therefore refused unless shared.
                const bool refused = !p->shared && p->owner != ownership->owner;
                EXPECT_EQ(p->operation, refused ? 0 : 3);
            }
            // With nothing left to delete the batch must not start at all: no request, no started
            // notification and no entry among the running batches, since no reply would ever come
            // to take it out again. The checks below need a link, hence the continue.
            if (c.sent.empty()) {
                EXPECT_TRUE(links().empty());
                EXPECT_TRUE(notifications.posted.empty());
                EXPECT_TRUE(registry->running.empty());
                continue;
            }
            ASSERT_EQ(links().size(), 1u);
            const VLWebServiceCall& call = link().call();
            EXPECT_EQ(call.endpoint, photo ? "deletePhotoPlaylist.psp" : "deletePlaylist.psp");
            // Single and batch deletions share an endpoint but differ in tag and method: the batch
            // is a form post, while the single deletion in the tables above is not.
            EXPECT_EQ(call.tag, photo ? VLGetPhotosAPI::kPlaylistDeleteBatchTag : VLGetPlaylistsAPI::kDeleteBatchTag);
            EXPECT_TRUE(call.postForm);
            // Both kinds send their list under the name "playlist". Only the names are compared
            // here; the document itself is parsed below.
            EXPECT_EQ(call.parameterNames(), (std::vector<std::string>{"ownerId", "playlist"}));
            const pf::Value doc = jsonParameter(call, "playlist");
            // The count covers what is sent, not what was selected: 2 for the first case, where
            // three playlists were chosen.
            EXPECT_EQ(doc["data"]["count"].integerValue(), static_cast<long long>(c.sent.size()));
            std::vector<std::string> sent;
            for (const pf::Value& v : *doc["data"]["items"].array()) sent.push_back(v.stringValue());
            EXPECT_EQ(sent, c.sent);
            EXPECT_EQ(notifications.names(), (std::vector<std::string>{kVLFileOperationStartedNotification}));
            // The batch stays registered while its request is under way; the tests of finished and
            // failed batches expect the list to be empty again.
            EXPECT_EQ(registry->running, (std::vector<VLBatchOperationPtr>{b}));
        }
    }
}

TEST_F(PlaylistsTest, ABatchDeletionCountsCompletedAsTotalMinusFailed) {
    for (bool photo : {false, true}) {
        SCOPED_TRACE(photo ? "photo" : "music");
        links().clear();
        notifications.posted.clear();
        activities->added.clear();
        delegate->calls.clear();
        auto b = select(photo ? VLBatchOperationDeletePhotoPlaylists : VLBatchOperationDeleteMusicPlaylists,
                        {std::make_shared<FakePlaylist>("/p", "Kitchen phone (c1)")});
        if (photo) {
            made<VLGetPhotosAPI>()->deleteCustomPlaylistsForBatch(b);
        } else {
            made<VLGetPlaylistsAPI>()->deleteCustomPlaylistsForBatch(b);
        }
        // The batch holds a single playlist, yet the reply speaks of five. The counts must
        // therefore come from the reply: total 5, failed 2, and completed 5 - 2 = 3, which the
        // device does not send.
        link().finish(okReply(R"({"total": 5, "failed": 2, "failedItems": ["/x", "/y"]})"));
        EXPECT_EQ(b->totalOperations().integerValue(), 5);
        EXPECT_EQ(b->failedOperations().integerValue(), 2);
        EXPECT_EQ(b->completedOperations().integerValue(), 3);
        ASSERT_EQ(activities->added.size(), 1u);
        // Partial failure still counts as a completed activity, although two of the five deletions
        // failed.
        EXPECT_EQ(activities->added[0].status, VLActivityStatusComplete);
        // The activity type is derived from the batch's operation type by adding 100, so music and
        // photo deletions give different types without a separate table.
        EXPECT_EQ(activities->added[0].type, 100 + b->operationType());
        EXPECT_TRUE(activities->added[0].info[kVLNotificationCreationTimeKey].isDate());
        // Only the last name is compared because the started notification comes before it.
        EXPECT_EQ(notifications.names().back(), kVLFileOperationsFinishedNotification);
        EXPECT_EQ(batchOf(notifications.posted.back()), b);
        EXPECT_TRUE(registry->running.empty());
        EXPECT_EQ(delegate->calls, (std::vector<std::string>{photo ? "photoOperationFinished" : "editFinished"}));
    }
}

TEST_F(PlaylistsTest, AFailedBatchDeletionRecordsAFailedOrCancelledActivity) {
    const struct {
        const char* name;
        bool cancelled;
        long status;
    } cases[] = {{"refused", false, VLActivityStatusFailed}, {"cancelled", true, VLActivityStatusCancelled}};
    for (bool photo : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(photo ? "photo " : "music ") + c.name);
            links().clear();
            notifications.posted.clear();
            activities->added.clear();
            delegate->calls.clear();
            auto b = select(photo ? VLBatchOperationDeletePhotoPlaylists : VLBatchOperationDeleteMusicPlaylists,
                            {std::make_shared<FakePlaylist>("/p", "Kitchen phone (c1)")});
            if (photo) {
                made<VLGetPhotosAPI>()->deleteCustomPlaylistsForBatch(b);
            } else {
                made<VLGetPlaylistsAPI>()->deleteCustomPlaylistsForBatch(b);
            }
            // A cancelled request is over after one failure, so a single fail() must be enough to
            // reach the activity. A refusal is retried, and the same link has to be answered four
            // times before the error is reported.
            if (c.cancelled) {
                link().fail(pf::Error::withDescription("RQEHTTPRequestErrorDomain", 4, "cancelled"));
            } else {
                for (int i = 0; i < 4; ++i) link().finish(R"({"stat": "FAIL", "code": 96})");
            }
            // Exactly one activity, so the three earlier refusals must not leave records of their
            // own.
            ASSERT_EQ(activities->added.size(), 1u);
            EXPECT_EQ(activities->added[0].status, c.status);
            EXPECT_EQ(notifications.names().back(), kVLFileOperationsFailedNotification);
            EXPECT_EQ(batchOf(notifications.posted.back()), b);
            EXPECT_TRUE(registry->running.empty());
            // Failed batches come back through the listing callbacks, although successful ones use
            // the edit and photo operation callbacks. A delegate that handles just the latter
            // would miss the failure.
            EXPECT_EQ(delegate->calls, (std::vector<std::string>{photo ? "pictureListingFailed" : "listingFailed"}));
        }
    }
}

// Listeners get the error in the user info under kVLFetchContentErrorKey. A request that got no
// reply is reported in the same domain as a refusal, with code 0 and no message, so a listener can
// handle both alike.
TEST_F(PlaylistsTest, RefusedChangesPostTheirNotificationWithTheDeviceError) {
    const struct {
        const char* name;
        bool withBody;
        long code;
        std::optional<std::string> message;
    } cases[] = {{"refused", true, 1071, "Playlist exists"}, {"no reply", false, 0, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        links().clear();
        changes.posted.clear();
        delegate->calls.clear();
        made<VLGetPlaylistsAPI>()->createCustomPlaylistWithName("Road", {});
        // Both kinds of failure are retried; the fourth attempt is the last, and one notification
        // and one callback are expected for all four together.
        for (int i = 0; i < 4; ++i) {
            if (c.withBody) {
                link().finish(R"({"stat": "FAIL", "code": 1071, "message": "Playlist exists"})");
            } else {
                link().fail(transportError());
            }
        }
        ASSERT_EQ(changes.names(), (std::vector<std::string>{kVLMusicPlaylistCreateFinishedNotification}));
        const auto error = changes.posted[0].userInfo[kVLFetchContentErrorKey].objectAs<pf::Error>();
        ASSERT_TRUE(error);
        EXPECT_EQ(error->domain(), "QuillonError");
        EXPECT_EQ(error->code(), c.code);
        // A missing message has to stay distinguishable from an empty one, so the looked-up string
        // is turned into an optional before it is compared.
        EXPECT_EQ(error->userInfo()["message"].string()
                      ? std::optional<std::string>(*error->userInfo()["message"].string())
                      : std::nullopt,
                  c.message);
        EXPECT_EQ(delegate->calls, (std::vector<std::string>{"editFailed"}));
    }
}

// Success is recognised by the absence of an error: the notification has the same name as for a
// refused change, but its user info is empty. The delegate is told as well.
TEST_F(PlaylistsTest, ChangesThatSucceedPostWithoutUserInfo) {
    auto p = std::make_shared<FakePlaylist>("/static/Data/s.ppls", "Kitchen phone (c1)");
    const struct {
        const char* name;
        std::function<void()> run;
        const char* notification;
        const char* callback;
    } cases[] = {
        {"music rename", [&] { made<VLGetPlaylistsAPI>()->renameCustomPlaylist(p, "x"); },
         kVLMusicPlaylistRenameFinishedNotification, "editFinished"},
        {"photo create", [&] { made<VLGetPhotosAPI>()->photoPlaylistCreateWithName("x", {}); },
         kVLPhotoPlaylistCreateFinishedNotification, "photoOperationFinished"},
        {"photo share", [&] { made<VLGetPhotosAPI>()->grantShareAccess(1, p); },
         kVLPhotoPlaylistGrantAccessFinishedNotification, "photoOperationFinished"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        links().clear();
        changes.posted.clear();
        delegate->calls.clear();
        c.run();
        link().finish(okReply("{}"));
        ASSERT_EQ(changes.names(), (std::vector<std::string>{c.notification}));
        EXPECT_TRUE(changes.posted[0].userInfo.empty());
        EXPECT_EQ(delegate->calls, (std::vector<std::string>{c.callback}));
    }
}

TEST_F(PlaylistsTest, ARefusedPhotoPlaylistChangeSaysPhotoPlaylist) {
    auto p = std::make_shared<FakePlaylist>("/static/Data/s.ppls", "Kitchen phone (c1)");
    // The extension typed by the user is removed, so "New.ppls" is sent as "newName=New". The
    // stored path here has no encoded characters; its slashes and its dot are still encoded.
    made<VLGetPhotosAPI>()->renamePhotoPlaylist(p, "New.ppls");
    EXPECT_EQ(link().call().wireParameters(),
              (std::vector<std::string>{"ownerId=Kitchen%20phone%20%28c1%29", "url=%2Fstatic%2FData%2Fs%2Eppls",
                                        "newName=New", "versionNo=4"}));
    // The device's text speaks of a "Playlist", and the expected error says "PhotoPlaylist"
    // instead. The music test above expects its message unchanged, so the rewording belongs to the
    // photo side.
    for (int i = 0; i < 4; ++i) link().finish(R"({"stat": "FAIL", "code": 95, "message": "Playlist not found"})");
    ASSERT_EQ(changes.names(), (std::vector<std::string>{kVLPhotoPlaylistRenameFinishedNotification}));
    const auto error = changes.posted[0].userInfo[kVLFetchContentErrorKey].objectAs<pf::Error>();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->userInfo()["message"], pf::Value("PhotoPlaylist not found"));
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"photoOperationFailed"}));
}

// The reply is valid and holds an item, so the silence is not due to an empty page or an error.
// Neither recorder nor the delegate may see anything of it.
TEST_F(PlaylistsTest, TheOwnPageIsNeitherReportedNorPosted) {
    made<VLGetPlaylistsAPI>()->fetchCustomPlaylistsInRange({0, 10}, 1);
    link().finish(okReply(R"({"items": [{"title": "x"}], "count": 1})"));
    EXPECT_TRUE(delegate->calls.empty());
    EXPECT_TRUE(changes.posted.empty());
    EXPECT_TRUE(notifications.posted.empty());
}

// The device counts deleted songs too, so the total is lowered by those found in the page: 60
// entries with 3 deleted leave 57 songs, and 100 - 3 = 97. In the second case 2 - 3 would be
// negative, which an unsigned total would turn into a huge number; it has to stop at 0.
TEST_F(PlaylistsTest, PlaylistSongsLeaveOutDeletedOnesAndTheTotalFollows) {
    const struct {
        const char* name;
        int entries;
        int deleted;
        long long count;
        long long songs;
        unsigned long long total;
    } cases[] = {
        {"60 entries, 3 deleted, count 100", 60, 3, 100, 57, 97},
        {"more deleted than counted", 3, 3, 2, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        links().clear();
        delegate->calls.clear();
        auto api = made<VLGetPlaylistContentsAPI>();
        api->fetchSongsOfPlaylist(std::make_shared<FakePlaylist>("/static/Data/L%20ist.m3u", "x"), {0, 60});
        // The path goes out as stored, without being decoded and encoded again, and no order
        // parameters appear because none were given.
        EXPECT_EQ(link().call().wireParameters(),
                  (std::vector<std::string>{"start=0", "count=60", "url=/static/Data/L%20ist.m3u"}));
        EXPECT_EQ(api->contentType(), static_cast<unsigned long long>(VLContentDetailedPlaylist));
        pf::Array items;
        for (int i = 0; i < c.entries; ++i) {
            // Mixes the three forms an entry can take: the first `deleted` entries are marked 1,
            // and of the rest the odd ones carry an explicit 0 while the even ones have no key.
            // Just the first form may be dropped.
            items.push_back(pf::Value(
                song("/s" + std::to_string(i),
                     i < c.deleted ? std::optional<int>(1) : (i % 2 ? std::optional<int>(0) : std::nullopt))));
        }
        pf::Dictionary data;
        data.set("items", items);
        data.set("count", c.count);
        pf::Dictionary reply;
        reply.set("stat", "ok");
        reply.set("data", pf::Value(data));
        link().finish(*pf::JSON::stringWithJSONObject(pf::Value(reply)));
        ASSERT_EQ(delegate->calls, (std::vector<std::string>{"songsFinished"}));
        EXPECT_EQ(static_cast<long long>(delegate->songs.size()), c.songs);
        EXPECT_EQ(delegate->total.unsignedLongLongValue(), c.total);
    }
}

// The reply is valid JSON with the wrong type under "items". It must be treated as unreadable and
// retried like other failures, not taken for an empty list.
TEST_F(PlaylistsTest, PlaylistListingsWhoseItemsAreNotAListAreMalformed) {
    const std::string malformed = R"({"stat": "OK", "data": {"items": "not a list", "count": 2}})";
    made<VLGetPlaylistsAPI>()->fetchPlaylistListing();
    for (int i = 0; i < 4; ++i) link().finish(malformed);
    made<VLGetPlaylistContentsAPI>()->fetchSongsOfPlaylist(std::make_shared<FakePlaylist>("/static/Data/L.m3u", "x"),
                                                           {0, 60});
    // The links are not cleared between the two requests, so the second one is reached by its
    // index.
    for (int i = 0; i < 4; ++i) link(1).finish(malformed);
    EXPECT_EQ(link(0).attempts(), 4);
    EXPECT_EQ(link(1).attempts(), 4);
    ASSERT_EQ(delegate->calls, (std::vector<std::string>{"listingFailed", "songsFailed"}));
    // Both requests failed into the same field, so the error checked here is the one from the
    // songs request.
    ASSERT_NE(delegate->error, nullptr);
    EXPECT_EQ(delegate->error->domain(), pf::kCocoaErrorDomain);
    EXPECT_EQ(delegate->error->code(), pf::kPropertyListReadCorruptError);
}

// Once set, the caller's callbacks replace the delegate, for success and failure alike; the
// delegate must receive nothing at all.
TEST_F(PlaylistsTest, PlaylistSongsGoToTheCallersCallbacksWhenSet) {
    auto api = made<VLGetPlaylistContentsAPI>();
    int finished = 0, failed = 0;
    api->setFinishedSelector([&](const pf::Array&, const pf::Value&) { ++finished; });
    api->setFailedSelector([&] { ++failed; });
    api->fetchSongsOfPlaylist(std::make_shared<FakePlaylist>("/l.m3u", "x"), {0, 5}, 2, 5);
    // With an order and a sort field given, both parameters follow the url; the call without them
    // in the test above sends three parameters.
    EXPECT_EQ(link().call().parameterNames(), (std::vector<std::string>{"start", "count", "url", "order", "orderby"}));
    link().finish(okReply(R"({"items": [], "count": 0})"));
    EXPECT_EQ(finished, 1);
    // Drives the same link on after its success. Four failures add up to one failed callback, as
    // the first three merely lead to another attempt.
    for (int i = 0; i < 4; ++i) link().fail(transportError());
    EXPECT_EQ(failed, 1);
    EXPECT_TRUE(delegate->calls.empty());
}

}  // namespace
