// Content listings: one page of a listing through the family's request
// object, turned into a notification in the one result format every content
// handler reads.

#include "app/connection/VLPelloranConnectionManager.h"
#include "app/foundation/NSError_Additions.h"
#include "app/foundation/VLConstants.h"
#include "app/netmanager/VLNetManager.h"
#include "platform/foundation/NotificationCenter.h"

namespace {

// Type codes sent under kVLFetchContentTypeKey in pages and failures alike. Handlers depend on the
// numbers, so a code must stay the same on both paths of a listing.
constexpr long kVideoCode = 1, kSongCode = 2, kPhotoCode = 3, kDocumentCode = 4;
// Playlist songs report 15 whichever of the two request families fetched them.
constexpr long kPlaylistsCode = 14, kPlaylistSongsCode = 15, kArtistsCode = 16, kArtistDetailCode = 17;
constexpr long kAlbumsCode = 18, kAlbumDetailCode = 19, kGenresCode = 20, kGenreDetailCode = 21;
// Compared with the "type" number of a category answer to find the family whose user info belongs
// to it.
constexpr long kVideoCategoryCode = 27, kPhotoCategoryCode = 28, kDocumentCategoryCode = 29;
// The criterion that means "the playlist's own order".
constexpr long long kCustomCriterion = 7;

/// A music playlist as the playlist-detail request sends it: by its device path.
class LocatedPlaylist : public VLWebServiceLocatedItem {
public:
    // Shares ownership of the playlist, so it lives as long as the request holds this wrapper.
    explicit LocatedPlaylist(std::shared_ptr<VLWebServicePlaylistItem> item) : item_(std::move(item)) {}
    // A null playlist gives an empty path instead of a null dereference.
    std::string url() const override { return item_ ? item_->url() : std::string(); }

private:
    std::shared_ptr<VLWebServicePlaylistItem> item_;
};

}  // namespace

// Only the value 1 counts as up; any other status makes the fetch methods answer with a failure at
// once.
bool VLNetManager::serviceUp() {
    return VLPelloranConnectionManager::sharedInstance()->serviceOK() == 1;
}

// Weak, so that request objects do not keep the manager alive. The manager must itself be owned by
// a shared_ptr, or shared_from_this() throws.
std::weak_ptr<VLWebServiceDelegate> VLNetManager::asDelegate() {
    return std::static_pointer_cast<VLWebServiceDelegate>(shared_from_this());
}

// Copies the user info out before the request is dropped, because the request holds it. With no
// request or no user info the result is an empty dictionary, so callers can put it into a
// notification as it is. Passing false leaves the request registered.
pf::Value VLNetManager::takeUserInfo(Family family, bool drop) {
    pf::Value userInfo;
    if (const auto& live = api(family)) userInfo = live->userInfo();
    if (drop) detachAndDrop(family);
    return userInfo.hasValue() ? userInfo : pf::Value(pf::Dictionary{});
}

// Builds the success form shared by the listings. A missing code leaves the type entry out, and
// fromManager decides whether the sender is the manager or null, which matters to observers that
// filter by sender.
void VLNetManager::postPage(const char* name, bool fromManager, std::optional<long> code, pf::Value items,
                            const pf::Value& count, const pf::Value& userInfo, const pf::Dictionary& extra) {
    pf::Dictionary info;
    if (code) info.set(kVLFetchContentTypeKey, *code);
    info.set(kVLFetchContentSuccessKey, true);
    // Added before the items, the count and the user info, so an extra entry cannot replace any of
    // those three.
    info.addEntries(extra);
    info.set(kVLFetchItems, std::move(items));
    // A total that came as a number or a string is converted; anything else, such as a missing
    // value, is reported as 0.
    info.set(kVLFetchItemsAllCount, count.isNumber() || count.isString() ? count.integerValue() : 0LL);
    info.set(kVLFetchContentUserInfoKey, userInfo.hasValue() ? userInfo : pf::Value(pf::Dictionary{}));
    pf::NotificationCenter::defaultCenter()->postNotificationName(
        name, fromManager ? std::static_pointer_cast<pf::Object>(shared_from_this()) : nullptr, info);
}

namespace {

// Chooses the error a failed listing reports. With an engine error, rule 0 reports none, rules 1
// and 2 report the default files error, and rule 3 passes it on unchanged.
pf::ErrorPtr substituted(const pf::ErrorPtr& error, int rule) {
    // rule: 0 none, 1 engine, 2 engine and device code 0, 3 missing only.
    if (rule == 0) return nullptr;
    // Comes before the tests below because they dereference the error.
    if (!error) return defaultFilesAPIError();
    if (rule == 3) return error;
    if (isRQEHTTPRequestError(*error)) return defaultFilesAPIError();
    // Only rule 2 treats a device error with code 0 as carrying no information. Under rule 1 the
    // same error reaches the handler unchanged.
    if (rule == 2 && isQuillonError(*error) && error->code() == 0) return defaultFilesAPIError();
    return error;
}

// The error entry is left out when there is none, so a handler must allow for a failure without
// kVLFetchContentErrorKey, as ErrorRule::none produces it.
pf::Dictionary failureForm(long code, const pf::ErrorPtr& error, const pf::Value& userInfo) {
    pf::Dictionary info{{kVLFetchContentTypeKey, code}, {kVLFetchContentSuccessKey, false}};
    if (error) info.set(kVLFetchContentErrorKey, pf::Value(std::static_pointer_cast<pf::Object>(error)));
    info.set(kVLFetchContentUserInfoKey, userInfo.hasValue() ? userInfo : pf::Value(pf::Dictionary{}));
    return info;
}

}  // namespace

// Common end of a failed listing. It posts kVLFetchPagesCompleteNotification even for listings
// whose pages go out under the media category name, so their handlers have to observe both.
void VLNetManager::listingFailed(Family family, long code, ErrorRule rule, const pf::ErrorPtr& error, bool drop) {
    // The cast ties the enumerators of ErrorRule to the numbers 0 to 3 in substituted; reordering
    // them would change which error is reported.
    const pf::ErrorPtr reported = substituted(error, static_cast<int>(rule));
    const auto live = api(family);
    // The flag is read before takeUserInfo, which may drop the request from the family.
    const bool cancelled = live && live->cancelled();
    const pf::Value userInfo = takeUserInfo(family, drop);
    // A cancelled request stays silent: its caller has moved on, often to a newer request of the
    // same family. The ping below still runs.
    if (!cancelled) {
        pf::NotificationCenter::defaultCenter()->postNotificationName(
            kVLFetchPagesCompleteNotification, std::static_pointer_cast<pf::Object>(shared_from_this()),
            failureForm(code, reported, userInfo));
    }
    // A device that went away is noticed at once.
    wakeUpPing();
}

// Used before any request exists, so the user info comes from the caller and not from the family,
// and no cancelled flag is consulted.
void VLNetManager::listingFailedAtOnce(Family family, long code, ErrorRule rule, const pf::Value& userInfo) {
    // The caller's own user info comes back, so that its handler recognises the failure.
    cancelFamily(family);
    // The null error makes the rule decide alone: none leaves the error entry out, the other rules
    // give the default files error.
    pf::NotificationCenter::defaultCenter()->postNotificationName(
        kVLFetchPagesCompleteNotification, std::static_pointer_cast<pf::Object>(shared_from_this()),
        failureForm(code, substituted(nullptr, static_cast<int>(rule)), userInfo));
    wakeUpPing();
}

// Videos.

void VLNetManager::fetchVideosInRange(pf::Range range, const std::string& startWithLetter, long long ordered,
                                      long long byCriteria, const pf::Value& userInfo) {
    // The video fetches follow one pattern: refuse at once when the service is down, otherwise
    // start a request in the getVideos family. They share that family and code 1, so handlers tell
    // years, genres and albums apart by the user info.
    if (!serviceUp()) return listingFailedAtOnce(Family::getVideos, kVideoCode, ErrorRule::engine, userInfo);
    startFamily<VLGetVideosAPI>(Family::getVideos, userInfo)
        ->getVideosAPIRequestInRange(range, startWithLetter, ordered, byCriteria);
}

// Lists the years themselves; getDetailsForVideoYear then lists the videos of one of them.
void VLNetManager::getVideoYearsInRange(pf::Range range, long long ordered, const pf::Value& userInfo) {
    if (!serviceUp()) return listingFailedAtOnce(Family::getVideos, kVideoCode, ErrorRule::engine, userInfo);
    startFamily<VLGetVideosAPI>(Family::getVideos, userInfo)->getVideoYearsInRange(range, ordered);
}

// The year is passed on as the item an earlier listing gave, together with the page and the order
// wanted.
void VLNetManager::getDetailsForVideoYear(const TitledItem& year, pf::Range range, long long ordered,
                                          long long byCriteria, const pf::Value& userInfo) {
    if (!serviceUp()) return listingFailedAtOnce(Family::getVideos, kVideoCode, ErrorRule::engine, userInfo);
    startFamily<VLGetVideosAPI>(Family::getVideos, userInfo)->getDetailsForVideoYear(year, range, ordered, byCriteria);
}

// Takes no criterion, just a direction, as the entries are genres and not videos.
void VLNetManager::getVideoGenresInRange(pf::Range range, long long ordered, const pf::Value& userInfo) {
    if (!serviceUp()) return listingFailedAtOnce(Family::getVideos, kVideoCode, ErrorRule::engine, userInfo);
    startFamily<VLGetVideosAPI>(Family::getVideos, userInfo)->getVideoGenresInRange(range, ordered);
}

// Reports its page like a plain video page, under code 1 and through getVideosAPIFinished.
void VLNetManager::getDetailsForVideoGenre(const TitledItem& genre, pf::Range range, long long ordered,
                                           long long byCriteria, const pf::Value& userInfo) {
    if (!serviceUp()) return listingFailedAtOnce(Family::getVideos, kVideoCode, ErrorRule::engine, userInfo);
    startFamily<VLGetVideosAPI>(Family::getVideos, userInfo)
        ->getDetailsForVideoGenre(genre, range, ordered, byCriteria);
}

// Written out instead of using startFamily because this request is made by its own factory, which
// needs the range and the order when it is created.
void VLNetManager::initializeDetailsForHomeVideoGenre(pf::Range range, long long ordered, long long byCriteria,
                                                      const pf::Value& userInfo) {
    if (!serviceUp()) return listingFailedAtOnce(Family::getVideos, kVideoCode, ErrorRule::engine, userInfo);
    // Done before the new object is made and registered, so that the older request is the one
    // cancelled.
    cancelFamily(Family::getVideos);
    std::shared_ptr<VLGetVideosAPI> made = VLGetVideosAPI::initForHomeVideosWithRange(range, ordered, byCriteria);
    made->setDelegate(asDelegate());
    made->setUserInfo(userInfo);
    // The delegate, the user info and the registration must be in place before the request is
    // sent, since the callbacks look the user info up in the family.
    setAPI(Family::getVideos, made);
    // The range is not repeated here; the object received it from its factory.
    made->requestForHomeVideoGenre(ordered, byCriteria);
}

// The order of arguments differs from the request's: ordered comes second here and last there.
// startWith and searchKey are both strings, so swapping them would compile without complaint.
void VLNetManager::getVideoAlbumsInRange(pf::Range range, long long ordered, const std::string& startWith,
                                         const std::string& searchKey, const pf::Value& userInfo) {
    if (!serviceUp()) return listingFailedAtOnce(Family::getVideos, kVideoCode, ErrorRule::engine, userInfo);
    startFamily<VLGetVideosAPI>(Family::getVideos, userInfo)
        ->getVideoAlbumsInRange(range, startWith, searchKey, ordered);
}

// Opens one album of the list from getVideoAlbumsInRange, again within the getVideos family.
void VLNetManager::getDetailsForVideoAlbum(const TitledItem& album, pf::Range range, long long ordered,
                                           long long byCriteria, const pf::Value& userInfo) {
    if (!serviceUp()) return listingFailedAtOnce(Family::getVideos, kVideoCode, ErrorRule::engine, userInfo);
    startFamily<VLGetVideosAPI>(Family::getVideos, userInfo)
        ->getDetailsForVideoAlbum(album, range, ordered, byCriteria);
}

// The userInfo is taken from the family, which ties the page to the fetch that was started last.
void VLNetManager::getVideosAPIFinished(const pf::Array& entries, const pf::Value& count) {
    postPage(kVLFetchPagesCompleteNotification, true, kVideoCode, entries, count, takeUserInfo(Family::getVideos));
}

// Engine errors are replaced by the default files error; device errors reach the handler as they
// are.
void VLNetManager::getVideosAPIFailedWithError(const pf::ErrorPtr& error) {
    listingFailed(Family::getVideos, kVideoCode, ErrorRule::engine, error);
}

// Serves three families at once. The type in the answer selects the one whose user info is taken:
// 27 videos, 28 photos, 29 documents.
void VLNetManager::getMediaCategoryItemsAPIFinished(const pf::Dictionary& result) {
    const pf::Value& data = result["data"];
    const long type = static_cast<long>(result["type"].integerValue());
    // Kept for a type other than these three; the page is then posted with an empty dictionary and
    // no family is touched.
    pf::Value userInfo = pf::Dictionary{};
    if (type == kVideoCategoryCode) userInfo = takeUserInfo(Family::getVideos);
    if (type == kPhotoCategoryCode) userInfo = takeUserInfo(Family::getPhotos);
    if (type == kDocumentCategoryCode) userInfo = takeUserInfo(Family::getDocuments);
    // The type from the answer serves as the code. Data that is not an array is replaced by an
    // empty one, so handlers can rely on getting a list.
    postPage(kVLFetchedMediaCategoryItemInRangeNotification, false, type,
             data.isArray() ? data : pf::Value(pf::Array{}), result["count"], userInfo);
}

// Music.

void VLNetManager::fetchMusicInRange(pf::Range range, long long ordered, long long byCriteria,
                                     const pf::Value& userInfo) {
    // Rule none: the failure tells the handler that the songs did not come, without an error to
    // show.
    if (!serviceUp()) return listingFailedAtOnce(Family::getMusic, kSongCode, ErrorRule::none, userInfo);
    startFamily<VLGetMusicAPI>(Family::getMusic, userInfo)->fetchMusicInRange(range, ordered, byCriteria);
}

// Reports the same code 2 as fetchMusicInRange but uses the getSongs family, so the two do not
// cancel each other. Its pages go out under the pages-complete name, and its failures carry an
// error.
void VLNetManager::fetchMusicWithSortInRange(pf::Range range, const std::string& searchKey,
                                             const std::string& startWithLetter, long long ordered,
                                             long long orderCriteria, const pf::Value& userInfo) {
    if (!serviceUp()) return listingFailedAtOnce(Family::getSongs, kSongCode, ErrorRule::engine, userInfo);
    startFamily<VLGetSongsAPI>(Family::getSongs, userInfo)
        ->fetchMusicInRange(range, searchKey, startWithLetter, ordered, orderCriteria);
}

// Here the search key comes before the start letter, while fetchAlbumsInRange has them the other
// way round. Both are strings, so check the order when copying a call.
void VLNetManager::fetchArtistsInRange(pf::Range range, const std::string& searchKey,
                                       const std::string& startWithLetter, long long ordered,
                                       const pf::Value& userInfo) {
    if (!serviceUp()) return listingFailedAtOnce(Family::getArtists, kArtistsCode, ErrorRule::none, userInfo);
    startFamily<VLGetArtistsAPI>(Family::getArtists, userInfo)
        ->fetchArtistsInRange(range, searchKey, startWithLetter, ordered);
}

// The start letter comes first, then the search key, and the request takes them in the same order.
void VLNetManager::fetchAlbumsInRange(pf::Range range, const std::string& startWithLetter, const std::string& searchkey,
                                      long long ordered, const pf::Value& userInfo) {
    if (!serviceUp()) return listingFailedAtOnce(Family::getAlbums, kAlbumsCode, ErrorRule::none, userInfo);
    startFamily<VLGetAlbumsAPI>(Family::getAlbums, userInfo)
        ->fetchAlbumsInRange(range, startWithLetter, searchkey, ordered);
}

// Has a family of its own, so opening an album leaves a running album list alone.
void VLNetManager::fetchDetailsOfAlbum(const AlbumItem& album, pf::Range range, long long ordered,
                                       long long orderCriteria, const pf::Value& userInfo) {
    if (!serviceUp()) return listingFailedAtOnce(Family::getDetailedAlbum, kAlbumDetailCode, ErrorRule::none, userInfo);
    startFamily<VLGetDetailedAlbumAPI>(Family::getDetailedAlbum, userInfo)
        ->fetchDetailsOfAlbum(album, range, ordered, orderCriteria);
}

// The page that comes back holds the artist's albums, not songs, see
// artistDetailListingAPIFinished.
void VLNetManager::fetchDetailsOfArtist(const GroupItem& artist, pf::Range range, long long ordered,
                                        long long orderCriteria, const pf::Value& userInfo) {
    if (!serviceUp())
        return listingFailedAtOnce(Family::getDetailedArtist, kArtistDetailCode, ErrorRule::none, userInfo);
    startFamily<VLGetDetailedArtistAPI>(Family::getDetailedArtist, userInfo)
        ->fetchDetailsOfArtist(artist, range, ordered, orderCriteria);
}

// Genres can be searched but have no start letter, unlike artists and albums.
void VLNetManager::fetchGenreInRange(pf::Range range, const std::string& searchKey, long long ordered,
                                     const pf::Value& userInfo) {
    if (!serviceUp()) return listingFailedAtOnce(Family::getGenres, kGenresCode, ErrorRule::none, userInfo);
    startFamily<VLGetGenresAPI>(Family::getGenres, userInfo)->fetchGenreInRange(range, searchKey, ordered);
}

// Like the artist detail, this yields albums; the songs follow from fetchDetailsOfAlbum.
void VLNetManager::fetchDetailsOfGenre(const GroupItem& genre, pf::Range range, long long ordered,
                                       long long orderCriteria, const pf::Value& userInfo) {
    if (!serviceUp()) return listingFailedAtOnce(Family::getDetailedGenre, kGenreDetailCode, ErrorRule::none, userInfo);
    startFamily<VLGetDetailedGenreAPI>(Family::getDetailedGenre, userInfo)
        ->fetchGenres(genre, range, ordered, orderCriteria);
}

void VLNetManager::fetchPlaylistsInRange(pf::Range range, const std::string& searchKey, long long ordered,
                                         const pf::Value& userInfo) {
    // Rule missingOnly: here, with no error at hand, the default files error is reported. A later
    // engine error would be passed on unchanged.
    if (!serviceUp())
        return listingFailedAtOnce(Family::getPlaylists, kPlaylistsCode, ErrorRule::missingOnly, userInfo);
    startFamily<VLGetPlaylistsAPI>(Family::getPlaylists, userInfo)->fetchPlaylistsInRange(range, searchKey, ordered);
}

// Shares the getPlaylists family and code 14 with the full playlist list. There is no user info to
// give, so handlers receive an empty dictionary.
void VLNetManager::fetchCustomPlaylistsInRange(pf::Range range, long long ordered) {
    if (!serviceUp())
        return listingFailedAtOnce(Family::getPlaylists, kPlaylistsCode, ErrorRule::missingOnly, pf::Dictionary{});
    startFamily<VLGetPlaylistsAPI>(Family::getPlaylists, pf::Value())->fetchCustomPlaylistsInRange(range, ordered);
}

// Lists the songs in the playlist's own order, so neither a direction nor a criterion is sent.
void VLNetManager::fetchPlaylistsDetailsOfItem(const PlaylistItem& playlist, pf::Range range,
                                               const pf::Value& userInfo) {
    if (!serviceUp())
        return listingFailedAtOnce(Family::getDetailedPlaylist, kPlaylistSongsCode, ErrorRule::none, userInfo);
    // Status 2 selects the request that finds the playlist by its device path, hence the wrapper.
    // Otherwise the playlist item itself goes to the contents request. The two use different
    // families but report the same code 15.
    if (VLPelloranConnectionManager::sharedInstance()->id3Status() == 2) {
        startFamily<VLGetDetailedPlaylistAPI>(Family::getDetailedPlaylist, userInfo)
            ->fetchPlaylistsDetailsOfItem(std::make_shared<LocatedPlaylist>(playlist), range);
    } else {
        startFamily<VLGetPlaylistContentsAPI>(Family::getPlaylistContents, userInfo)
            ->fetchSongsOfPlaylist(playlist, range);
    }
}

void VLNetManager::fetchPlaylistsDetailsOfItem(const PlaylistItem& playlist, pf::Range range, long long ordered,
                                               long long orderCriteria, const pf::Value& userInfo) {
    // Criterion 7 goes to the shorter overload and the direction is dropped, as the playlist's own
    // order has none. The service check is made there, so it is not needed before this line.
    if (orderCriteria == kCustomCriterion) return fetchPlaylistsDetailsOfItem(playlist, range, userInfo);
    if (!serviceUp())
        return listingFailedAtOnce(Family::getDetailedPlaylist, kPlaylistSongsCode, ErrorRule::none, userInfo);
    // The same choice between the two requests as in the overload without an order, with direction
    // and criterion added.
    if (VLPelloranConnectionManager::sharedInstance()->id3Status() == 2) {
        startFamily<VLGetDetailedPlaylistAPI>(Family::getDetailedPlaylist, userInfo)
            ->fetchPlaylistsDetailsOfItem(std::make_shared<LocatedPlaylist>(playlist), range, ordered, orderCriteria);
    } else {
        startFamily<VLGetPlaylistContentsAPI>(Family::getPlaylistContents, userInfo)
            ->fetchSongsOfPlaylist(playlist, range, ordered, orderCriteria);
    }
}

// Goes straight to the contents request whatever the id3 status is. As this family reports engine
// failures with an error, the refusal does so too.
void VLNetManager::fetchSongsOfPlaylist(const PlaylistItem& playlist, pf::Range range, long long ordered,
                                        long long orderCriteria, const pf::Value& userInfo) {
    if (!serviceUp())
        return listingFailedAtOnce(Family::getPlaylistContents, kPlaylistSongsCode, ErrorRule::engine, userInfo);
    startFamily<VLGetPlaylistContentsAPI>(Family::getPlaylistContents, userInfo)
        ->fetchSongsOfPlaylist(playlist, range, ordered, orderCriteria);
}

// A page is posted under the media category name with a null sender, whereas a failure comes under
// the pages-complete name with the manager as sender.
void VLNetManager::getMusicAPIFinished(const pf::Array& files, const pf::Value& count) {
    postPage(kVLFetchedMediaCategoryItemInRangeNotification, false, kSongCode, files, count,
             takeUserInfo(Family::getMusic));
}
// The callback brings no error, and rule none adds none, so the notification has just the code,
// the success flag and the user info.
void VLNetManager::getMusicAPIFailed() {
    listingFailed(Family::getMusic, kSongCode, ErrorRule::none, nullptr);
}
// Unlike getMusicAPIFinished, this posts under the pages-complete name with the manager as sender,
// though the code is 2 in both.
void VLNetManager::musicListingWithSortAPIFinished(const pf::Array& songs, const pf::Value& count) {
    postPage(kVLFetchPagesCompleteNotification, true, kSongCode, songs, count, takeUserInfo(Family::getSongs));
}
// Takes the engine rule, matching the refusal in fetchMusicWithSortInRange.
void VLNetManager::musicListingWithSortAPIFailedWithError(const pf::ErrorPtr& error) {
    listingFailed(Family::getSongs, kSongCode, ErrorRule::engine, error);
}
// Lists of artists, albums, genres and playlists go out under the media category name; the details
// of one of them use the pages-complete name.
void VLNetManager::artistListingAPIFinished(const pf::Array& artists, const pf::Value& count) {
    postPage(kVLFetchedMediaCategoryItemInRangeNotification, false, kArtistsCode, artists, count,
             takeUserInfo(Family::getArtists));
}
// The failure carries code 16 without an error, the same form fetchArtistsInRange gives when the
// service is down.
void VLNetManager::artistListingAPIFailed() {
    listingFailed(Family::getArtists, kArtistsCode, ErrorRule::none, nullptr);
}
void VLNetManager::albumListingAPIFinished(const pf::Array& albums, const pf::Value& count) {
    postPage(kVLFetchedMediaCategoryItemInRangeNotification, false, kAlbumsCode, albums, count,
             takeUserInfo(Family::getAlbums));
}
void VLNetManager::albumListingAPIFailed() {
    listingFailed(Family::getAlbums, kAlbumsCode, ErrorRule::none, nullptr);
}
// The manager is the sender here, but not in the artist, genre and playlist details, so an
// observer that filters by sender would miss those.
void VLNetManager::albumDetailListingAPIFinished(const pf::Array& songs, const pf::Value& totalSongCount) {
    postPage(kVLFetchPagesCompleteNotification, true, kAlbumDetailCode, songs, totalSongCount,
             takeUserInfo(Family::getDetailedAlbum));
}
void VLNetManager::albumDetailListingAPIFailed() {
    listingFailed(Family::getDetailedAlbum, kAlbumDetailCode, ErrorRule::none, nullptr);
}
// The total counts albums, matching the items in the page, and not songs.
void VLNetManager::artistDetailListingAPIFinished(const pf::Array& albums, const pf::Value& albumCount) {
    postPage(kVLFetchPagesCompleteNotification, false, kArtistDetailCode, albums, albumCount,
             takeUserInfo(Family::getDetailedArtist));
}
void VLNetManager::artistDetailListingAPIFailed() {
    listingFailed(Family::getDetailedArtist, kArtistDetailCode, ErrorRule::none, nullptr);
}
void VLNetManager::genreListingAPIFinished(const pf::Array& genres, const pf::Value& count) {
    postPage(kVLFetchedMediaCategoryItemInRangeNotification, false, kGenresCode, genres, count,
             takeUserInfo(Family::getGenres));
}
void VLNetManager::genreListingAPIFailed() {
    listingFailed(Family::getGenres, kGenresCode, ErrorRule::none, nullptr);
}
// Posted like the artist detail, with albums as items and a null sender; code 21 tells the two
// apart.
void VLNetManager::genreDetailListingAPIFinished(const pf::Array& albums, const pf::Value& albumCount) {
    postPage(kVLFetchPagesCompleteNotification, false, kGenreDetailCode, albums, albumCount,
             takeUserInfo(Family::getDetailedGenre));
}
void VLNetManager::genreDetailsListingAPIFailed() {
    listingFailed(Family::getDetailedGenre, kGenreDetailCode, ErrorRule::none, nullptr);
}
void VLNetManager::playlistListingAPIFinished(const pf::Array& items, const pf::Value& count) {
    postPage(kVLFetchedMediaCategoryItemInRangeNotification, false, kPlaylistsCode, items, count,
             takeUserInfo(Family::getPlaylists));
}
// An engine error reaches the handler as it is, because missingOnly replaces nothing but a null
// error.
void VLNetManager::playlistListingAPIFailedWithError(const pf::ErrorPtr& error) {
    listingFailed(Family::getPlaylists, kPlaylistsCode, ErrorRule::missingOnly, error);
}
// Belongs to the request chosen at id3 status 2. It must read its own family, since the user info
// of the contents request is kept elsewhere.
void VLNetManager::detailedPlaylistListingAPIFinished(const pf::Array& songs, const pf::Value& count) {
    postPage(kVLFetchPagesCompleteNotification, false, kPlaylistSongsCode, songs, count,
             takeUserInfo(Family::getDetailedPlaylist));
}
void VLNetManager::detailedPlaylistListingAPIFailed() {
    listingFailed(Family::getDetailedPlaylist, kPlaylistSongsCode, ErrorRule::none, nullptr);
}
// Posts the same form as detailedPlaylistListingAPIFinished, so handlers need not know which
// request fetched the songs.
void VLNetManager::playlistSongsListingAPIFinished(const pf::Array& songs, const pf::Value& total) {
    postPage(kVLFetchPagesCompleteNotification, false, kPlaylistSongsCode, songs, total,
             takeUserInfo(Family::getPlaylistContents));
}
// This path reports an error, while detailedPlaylistListingAPIFailed reports none, so code 15 can
// fail in either form.
void VLNetManager::playlistSongsListingAPIFailedWithError(const pf::ErrorPtr& error) {
    listingFailed(Family::getPlaylistContents, kPlaylistSongsCode, ErrorRule::engine, error);
}

// Photos.

void VLNetManager::fetchPicturesInRange(pf::Range range, long long ordered, long long byCriteria,
                                        const pf::Value& userInfo) {
    // The photo fetches share the getPhotos family, code 3 and this rule. The rule has to agree
    // with pictureListingAPIFailedWithError, so that a refusal and a later failure look alike.
    if (!serviceUp())
        return listingFailedAtOnce(Family::getPhotos, kPhotoCode, ErrorRule::engineAndDeviceZero, userInfo);
    startFamily<VLGetPhotosAPI>(Family::getPhotos, userInfo)->fetchPicturesInRange(range, ordered, byCriteria);
}

// Albums come back through the same callback and code as pictures, so the user info has to say
// which list was asked for.
void VLNetManager::fetchPhotoAlbumsInRange(pf::Range range, long long ordered, const pf::Value& userInfo) {
    if (!serviceUp())
        return listingFailedAtOnce(Family::getPhotos, kPhotoCode, ErrorRule::engineAndDeviceZero, userInfo);
    startFamily<VLGetPhotosAPI>(Family::getPhotos, userInfo)->fetchPhotoAlbumsInRange(range, ordered);
}

// Opens one album; it takes a criterion besides the direction because its entries are photos.
void VLNetManager::fetchPhotoAlbumDetailsForAlbum(const TitledItem& album, pf::Range range, long long ordered,
                                                  long long byCriteria, const pf::Value& userInfo) {
    if (!serviceUp())
        return listingFailedAtOnce(Family::getPhotos, kPhotoCode, ErrorRule::engineAndDeviceZero, userInfo);
    startFamily<VLGetPhotosAPI>(Family::getPhotos, userInfo)
        ->fetchDetailsForPhotoAlbum(album, range, ordered, byCriteria);
}

// Lists the dates; one of them is then passed to getDetailsForPhotoDate.
void VLNetManager::getPhotoDatesInRange(pf::Range range, long long ordered, const pf::Value& userInfo) {
    if (!serviceUp())
        return listingFailedAtOnce(Family::getPhotos, kPhotoCode, ErrorRule::engineAndDeviceZero, userInfo);
    startFamily<VLGetPhotosAPI>(Family::getPhotos, userInfo)->getPhotoDatesInRange(range, ordered);
}

// Works as for an album, with a date as the group to open.
void VLNetManager::getDetailsForPhotoDate(const TitledItem& date, pf::Range range, long long ordered,
                                          long long byCriteria, const pf::Value& userInfo) {
    if (!serviceUp())
        return listingFailedAtOnce(Family::getPhotos, kPhotoCode, ErrorRule::engineAndDeviceZero, userInfo);
    startFamily<VLGetPhotosAPI>(Family::getPhotos, userInfo)->getDetailsForPhotoDate(date, range, ordered, byCriteria);
}

void VLNetManager::fetchPhotoPlaylistsInRange(pf::Range range, long long ordered, const pf::Value& userInfo) {
    if (!serviceUp())
        return listingFailedAtOnce(Family::getPhotos, kPhotoCode, ErrorRule::engineAndDeviceZero, userInfo);
    startFamily<VLGetPhotosAPI>(Family::getPhotos, userInfo)->fetchPhotoPlaylistsInRange(range, ordered);
}

// Photo playlists are addressed by their url, not by an item object as the music playlists are.
void VLNetManager::fetchPhotoPlaylistsPhotosForUrl(const std::string& url, pf::Range range, const pf::Value& userInfo) {
    if (!serviceUp())
        return listingFailedAtOnce(Family::getPhotos, kPhotoCode, ErrorRule::engineAndDeviceZero, userInfo);
    startFamily<VLGetPhotosAPI>(Family::getPhotos, userInfo)->fetchPhotoPlaylistsPhotosForUrl(url, range);
}

// The variant for the playlist's own order, without direction or criterion.
// fetchPhotoPlaylistsPhotosDetailsForUrl comes here for criterion 7.
void VLNetManager::fetchPhotoPlaylistsPhotosDetailsCustomForUrl(const std::string& url, pf::Range range,
                                                                const pf::Value& userInfo) {
    if (!serviceUp())
        return listingFailedAtOnce(Family::getPhotos, kPhotoCode, ErrorRule::engineAndDeviceZero, userInfo);
    startFamily<VLGetPhotosAPI>(Family::getPhotos, userInfo)->fetchPhotoPlaylistsPhotosDetailsCustomForUrl(url, range);
}

void VLNetManager::fetchPhotoPlaylistsPhotosDetailsForUrl(const std::string& url, pf::Range range, long long ordered,
                                                          long long byCriteria, const pf::Value& userInfo) {
    // Tested before the service check because the method called makes that check itself. The
    // direction is dropped: with criterion 7 the request is the same whether ordered is 0 or 1.
    if (byCriteria == kCustomCriterion) return fetchPhotoPlaylistsPhotosDetailsCustomForUrl(url, range, userInfo);
    if (!serviceUp())
        return listingFailedAtOnce(Family::getPhotos, kPhotoCode, ErrorRule::engineAndDeviceZero, userInfo);
    startFamily<VLGetPhotosAPI>(Family::getPhotos, userInfo)
        ->fetchPhotoPlaylistsPhotosDetailsForUrl(url, range, ordered, byCriteria);
}

// Receives pictures, albums, dates and playlists alike and posts them all under code 3.
void VLNetManager::getPhotosAPIFinished(const pf::Array& entries, const pf::Value& count) {
    postPage(kVLFetchPagesCompleteNotification, true, kPhotoCode, entries, count, takeUserInfo(Family::getPhotos));
}

// Besides engine errors, a device error with code 0 becomes the default files error, a case that
// videos and documents pass on unchanged.
void VLNetManager::pictureListingAPIFailedWithError(const pf::ErrorPtr& error) {
    listingFailed(Family::getPhotos, kPhotoCode, ErrorRule::engineAndDeviceZero, error);
}

// Documents.

void VLNetManager::fetchDocumentsInRange(pf::Range range, const std::string& startWithLetter, long long ordered,
                                         long long byCriteria, const pf::Value& userInfo) {
    // Documents follow the video pattern with their own family and code 4, so a document fetch
    // does not disturb a running video or photo listing.
    if (!serviceUp()) return listingFailedAtOnce(Family::getDocuments, kDocumentCode, ErrorRule::engine, userInfo);
    startFamily<VLGetDocumentsAPI>(Family::getDocuments, userInfo)
        ->fetchDocumentsInRange(range, startWithLetter, ordered, byCriteria);
}

// The start text, the search key and the direction go on in the order given; getVideoAlbumsInRange
// takes its direction earlier.
void VLNetManager::getDocumentAlbumsInRange(pf::Range range, const std::string& startWith, const std::string& searchKey,
                                            long long ordered, const pf::Value& userInfo) {
    if (!serviceUp()) return listingFailedAtOnce(Family::getDocuments, kDocumentCode, ErrorRule::engine, userInfo);
    startFamily<VLGetDocumentsAPI>(Family::getDocuments, userInfo)
        ->getDocumentAlbumsInRange(range, startWith, searchKey, ordered);
}

// Shares its family with the album list, so the two hold one user info between them.
void VLNetManager::getDetailsForDocumentAlbum(const TitledItem& album, pf::Range range, long long ordered,
                                              long long byCriteria, const pf::Value& userInfo) {
    if (!serviceUp()) return listingFailedAtOnce(Family::getDocuments, kDocumentCode, ErrorRule::engine, userInfo);
    startFamily<VLGetDocumentsAPI>(Family::getDocuments, userInfo)
        ->getDetailsForDocumentAlbum(album, range, ordered, byCriteria);
}

// Documents and document albums both end here under code 4; the returned user info shows which was
// asked for.
void VLNetManager::getDocumentsAPIFinished(const pf::Array& entries, const pf::Value& count) {
    postPage(kVLFetchPagesCompleteNotification, true, kDocumentCode, entries, count,
             takeUserInfo(Family::getDocuments));
}

// Uses the engine rule, as the refusals of the document fetches do, so handlers see one form of
// failure.
void VLNetManager::getDocumentsAPIFailedWithError(const pf::ErrorPtr& error) {
    listingFailed(Family::getDocuments, kDocumentCode, ErrorRule::engine, error);
}
