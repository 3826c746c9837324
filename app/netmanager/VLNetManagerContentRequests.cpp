/*
 * Passes content requests (search, videos, photos, documents, music, home contents, folders) on to
 * a VLNetManager that this class does not keep alive. A request method locks manager_ first and
 * forwards its arguments only if the lock succeeds; otherwise it returns without doing or
 * reporting anything. App items are wrapped on the way in small view objects that implement the
 * VLWebService item interfaces, so the manager gets those interfaces and not the app classes.
 * Views that have setters write back into the caller's item. The two capability queries do not use
 * the manager and answer from shared services.
 */
#include "app/netmanager/VLNetManagerContentRequests.h"

#include "app/connection/VLAPIVersionsManager.h"
#include "app/core/VLFolderItem.h"
#include "app/core/VLMediaCategoryItem.h"
#include "app/core/VLMusicAlbumItem.h"
#include "app/core/VLMusicArtistItem.h"
#include "app/core/VLMusicGenreItem.h"
#include "app/core/VLMusicPlaylistItem.h"
#include "app/foundation/VLCastingServices.h"
#include "app/netmanager/VLNetManager.h"

namespace {

// The views keep their item alive while the request object holds them.

class TitledView : public virtual VLWebServiceTitledItem {
public:
    // The pointer is stored unchecked and title() dereferences it, so a view must never be built
    // around null. The callers below test the item first and pass a null view instead.
    explicit TitledView(std::shared_ptr<VLBaseItem> item) : item_(std::move(item)) {}
    // Read from the item at each call, not copied at construction, so a title changed after the
    // request was made is the one returned. An item without a title yields an empty string,
    // because the interface has no way to say "none".
    std::string title() const override { return item_->title().value_or(""); }

private:
    std::shared_ptr<VLBaseItem> item_;
};

// TitledView has VLWebServiceTitledItem as a virtual base. A class that also reaches that
// interface through another virtual path then holds one copy of it, and the title() of TitledView
// serves both paths. Dropping the virtual there could make the title ambiguous or leave it
// unimplemented here.
class AlbumView : public TitledView, public VLWebServiceSongCountItem {
public:
    // The base is initialized before album_, so it has to take a copy of the pointer and only the
    // member may move from it. Moving in the base initializer would leave album_ null.
    explicit AlbumView(std::shared_ptr<VLMusicAlbumItem> item) : TitledView(item), album_(std::move(item)) {}
    // The count goes straight into the shared item, so everyone holding that item sees it. The
    // cast makes the change from the interface's long long to the item's long explicit.
    void setSongsCount(long long count) override { album_->setSongsCount(static_cast<long>(count)); }

private:
    // Points to the same object as the private item_ of TitledView, but with the concrete type,
    // since that one is only known as a VLBaseItem. The two pointers share ownership.
    std::shared_ptr<VLMusicAlbumItem> album_;
};

/// An artist or a genre: both learn their numbers of songs and albums.
template <class Item>
class GroupView : public TitledView, public VLWebServiceAlbumCountItem {
public:
    // Same rule as in AlbumView: copy for the base, move for the member. Item must convert to
    // VLBaseItem and offer setSongsCount and setAlbumCount, or the template does not compile.
    explicit GroupView(std::shared_ptr<Item> item) : TitledView(item), group_(std::move(item)) {}
    void setSongsCount(long long count) override { group_->setSongsCount(static_cast<long>(count)); }
    void setAlbumCount(long long count) override { group_->setAlbumCount(static_cast<long>(count)); }

private:
    std::shared_ptr<Item> group_;
};

// Stands apart from TitledView: a playlist is presented by its url, version, owner and shared
// flag, and no title is handed out here.
class PlaylistView : public VLWebServicePlaylistItem {
public:
    explicit PlaylistView(std::shared_ptr<VLMusicPlaylistItem> item) : item_(std::move(item)) {}
    // A playlist without a url gives an empty string, while ownerId() below keeps a missing owner
    // distinct from an empty one.
    std::string url() const override { return item_->itemUrl().value_or(""); }
    long versionNumber() const override { return item_->versionNumber(); }
    std::optional<std::string> ownerId() const override { return item_->ownerId(); }
    bool isShared() const override { return item_->isShared(); }
    // The one call in this view that changes the playlist: the operation code is stored in the
    // caller's item unchanged, not in the view, so it outlives the request.
    void setCurrentExecutingFileOperation(long operation) override {
        item_->setCurrentExecutingFileOperation(operation);
    }

private:
    std::shared_ptr<VLMusicPlaylistItem> item_;
};

class FolderView : public VLWebServiceFolderItem {
public:
    explicit FolderView(std::shared_ptr<VLFolderItem> item) : item_(std::move(item)) {}
    // Passed through as an optional, so the receiver can tell a folder without a url from one
    // whose url is empty. entityID() cannot make that distinction: a missing dirId becomes an
    // empty string.
    std::optional<std::string> folderAbsUrl() const override { return item_->folderAbsUrl(); }
    std::string entityID() const override { return item_->dirId().value_or(""); }

private:
    std::shared_ptr<VLFolderItem> item_;
};

// No item: the view is none too, and the request object sends what it sends without one.
VLNetManager::TitledItem titled(const std::shared_ptr<VLMediaCategoryItem>& item) {
    // The test must come before the wrapping, because a TitledView around null would be a non-null
    // pointer that fails as soon as title() is called.
    return item ? std::make_shared<TitledView>(item) : nullptr;
}
template <class Item>
VLNetManager::GroupItem group(const std::shared_ptr<Item>& item) {
    // Item is deduced from the argument, so an artist gives a GroupView<VLMusicArtistItem> and a
    // genre a GroupView<VLMusicGenreItem>. Both convert to the one GroupItem type that the manager
    // takes.
    return item ? std::make_shared<GroupView<Item>>(item) : nullptr;
}

// Turns the app side's "empty means not given" into a real absence: "" becomes nullopt, while
// "abc" stays "abc". Only a string of length zero counts as empty; a single space is passed on as
// text.
std::optional<std::string> noneWhenEmpty(const std::string& text) {
    return text.empty() ? std::nullopt : std::optional<std::string>(text);
}

}  // namespace

// Takes a shared pointer but keeps only a reference that has to be locked before use. The owner of
// the manager decides its lifetime, and this object may outlive it.
VLNetManagerContentRequests::VLNetManagerContentRequests(const std::shared_ptr<VLNetManager>& manager)
    : manager_(manager) {}

bool VLNetManagerContentRequests::isStreamingConnected() const {
    // The provider may have no current casting service, and that counts as not connected. The
    // result is a snapshot, so ask again rather than storing it.
    auto casting = VLCastingServicesProvider::current();
    return casting && casting->isConnected();
}

bool VLNetManagerContentRequests::isRecentlyViewedItemsSupported() const {
    // Answered by the shared API version manager, so the result does not depend on whether the
    // VLNetManager still exists. getRecentlyViewedItemsForContentType() does not make this check
    // itself; a caller who needs it must ask first.
    return VLAPIVersionsManager::sharedInstance()->isRecentlyViewedItemsSupported();
}

// Search.

void VLNetManagerContentRequests::searchFor(const std::string& text, unsigned long type, const std::string& folder,
                                            pf::Range range, long ordered, long criteria, const UserInfo& userInfo) {
    // The locked pointer m keeps the manager alive until the call returns, even if its last other
    // owner lets go meanwhile. Only the folder is turned into none when empty; an empty text is
    // forwarded as it is.
    if (auto m = manager_.lock()) m->searchFor(text, type, noneWhenEmpty(folder), range, ordered, criteria, userInfo);
}
void VLNetManagerContentRequests::cancelSearchAPI() {
    if (auto m = manager_.lock()) m->cancelSearchAPI();
}

// Videos.

void VLNetManagerContentRequests::fetchVideosInRange(pf::Range range, const std::string& letter, long ordered,
                                                     long criteria, const UserInfo& userInfo) {
    // An empty letter is forwarded as an empty string, unlike the folder in searchFor(). ordered
    // and criteria are both long, so swapping them would compile without a warning; keep the order
    // of the manager's signature.
    if (auto m = manager_.lock()) m->fetchVideosInRange(range, letter, ordered, criteria, userInfo);
}
void VLNetManagerContentRequests::getVideoGenresInRange(pf::Range range, long ordered, const UserInfo& userInfo) {
    if (auto m = manager_.lock()) m->getVideoGenresInRange(range, ordered, userInfo);
}
void VLNetManagerContentRequests::getVideoYearsInRange(pf::Range range, long ordered, const UserInfo& userInfo) {
    if (auto m = manager_.lock()) m->getVideoYearsInRange(range, ordered, userInfo);
}
void VLNetManagerContentRequests::getVideoAlbumsInRange(pf::Range range, long ordered, const std::string& startWith,
                                                        const std::string& searchKey, const UserInfo& userInfo) {
    // ordered comes before the two strings here, but after them in getDocumentAlbumsInRange().
    // Check the order when copying one call to the other.
    if (auto m = manager_.lock()) m->getVideoAlbumsInRange(range, ordered, startWith, searchKey, userInfo);
}
void VLNetManagerContentRequests::initializeDetailsForHomeVideoGenre(pf::Range range, long ordered, long criteria,
                                                                     const UserInfo& userInfo) {
    if (auto m = manager_.lock()) m->initializeDetailsForHomeVideoGenre(range, ordered, criteria, userInfo);
}
void VLNetManagerContentRequests::getDetailsForVideoYear(const Category& year, pf::Range range, long ordered,
                                                         long criteria, const UserInfo& userInfo) {
    // The category travels as a titled view, so the year is identified to the manager by its title
    // and not by the item object. Video genres and albums, photo albums and dates, and document
    // albums work the same way. The view is created only once the manager has been locked.
    if (auto m = manager_.lock()) m->getDetailsForVideoYear(titled(year), range, ordered, criteria, userInfo);
}
void VLNetManagerContentRequests::getDetailsForVideoGenre(const Category& genre, pf::Range range, long ordered,
                                                          long criteria, const UserInfo& userInfo) {
    if (auto m = manager_.lock()) m->getDetailsForVideoGenre(titled(genre), range, ordered, criteria, userInfo);
}
void VLNetManagerContentRequests::getDetailsForVideoAlbum(const Category& album, pf::Range range, long ordered,
                                                          long criteria, const UserInfo& userInfo) {
    if (auto m = manager_.lock()) m->getDetailsForVideoAlbum(titled(album), range, ordered, criteria, userInfo);
}
void VLNetManagerContentRequests::cancelVideoRequestForContentType(unsigned long contentType) {
    // One method serves the different video lists, told apart by contentType, which is forwarded
    // unchecked. Photos and documents follow the same pattern, whereas music has a separate cancel
    // method for each kind of list.
    if (auto m = manager_.lock()) m->cancelVideoRequestForContentType(contentType);
}

// Photos.

void VLNetManagerContentRequests::fetchPicturesInRange(pf::Range range, long ordered, long criteria,
                                                       const UserInfo& userInfo) {
    if (auto m = manager_.lock()) m->fetchPicturesInRange(range, ordered, criteria, userInfo);
}
void VLNetManagerContentRequests::fetchPhotoPlaylistsInRange(pf::Range range, long ordered, const UserInfo& userInfo) {
    if (auto m = manager_.lock()) m->fetchPhotoPlaylistsInRange(range, ordered, userInfo);
}
void VLNetManagerContentRequests::fetchPhotoAlbumsInRange(pf::Range range, long ordered, const UserInfo& userInfo) {
    if (auto m = manager_.lock()) m->fetchPhotoAlbumsInRange(range, ordered, userInfo);
}
void VLNetManagerContentRequests::getPhotoDatesInRange(pf::Range range, long ordered, const UserInfo& userInfo) {
    if (auto m = manager_.lock()) m->getPhotoDatesInRange(range, ordered, userInfo);
}
void VLNetManagerContentRequests::fetchPhotoPlaylistsPhotosDetailsForUrl(const std::string& url, pf::Range range,
                                                                         long ordered, long criteria,
                                                                         const UserInfo& userInfo) {
    // Takes the url itself instead of a category item, so no view is needed and an empty url is
    // passed on unchanged.
    if (auto m = manager_.lock()) m->fetchPhotoPlaylistsPhotosDetailsForUrl(url, range, ordered, criteria, userInfo);
}
void VLNetManagerContentRequests::fetchPhotoAlbumDetailsForAlbum(const Category& album, pf::Range range, long ordered,
                                                                 long criteria, const UserInfo& userInfo) {
    if (auto m = manager_.lock()) m->fetchPhotoAlbumDetailsForAlbum(titled(album), range, ordered, criteria, userInfo);
}
void VLNetManagerContentRequests::getDetailsForPhotoDate(const Category& date, pf::Range range, long ordered,
                                                         long criteria, const UserInfo& userInfo) {
    if (auto m = manager_.lock()) m->getDetailsForPhotoDate(titled(date), range, ordered, criteria, userInfo);
}
void VLNetManagerContentRequests::cancelPhotoRequestForContentType(unsigned long contentType) {
    if (auto m = manager_.lock()) m->cancelPhotoRequestForContentType(contentType);
}

// Documents.

void VLNetManagerContentRequests::fetchDocumentsInRange(pf::Range range, const std::string& letter, long ordered,
                                                        long criteria, const UserInfo& userInfo) {
    if (auto m = manager_.lock()) m->fetchDocumentsInRange(range, letter, ordered, criteria, userInfo);
}
void VLNetManagerContentRequests::getDocumentAlbumsInRange(pf::Range range, const std::string& startWith,
                                                           const std::string& searchKey, long ordered,
                                                           const UserInfo& userInfo) {
    if (auto m = manager_.lock()) m->getDocumentAlbumsInRange(range, startWith, searchKey, ordered, userInfo);
}
void VLNetManagerContentRequests::getDetailsForDocumentAlbum(const Category& album, pf::Range range, long ordered,
                                                             long criteria, const UserInfo& userInfo) {
    if (auto m = manager_.lock()) m->getDetailsForDocumentAlbum(titled(album), range, ordered, criteria, userInfo);
}
void VLNetManagerContentRequests::cancelDocumentForContentType(unsigned long contentType) {
    if (auto m = manager_.lock()) m->cancelDocumentForContentType(contentType);
}

// Music.

void VLNetManagerContentRequests::fetchMusicWithSortInRange(pf::Range range, const std::string& searchKey,
                                                            const std::string& letter, long ordered, long criteria,
                                                            const UserInfo& userInfo) {
    // searchKey comes before letter, as in fetchArtistsInRange(), but fetchAlbumsInRange() has
    // letter first. Both are strings, so the compiler does not notice an exchange.
    if (auto m = manager_.lock()) m->fetchMusicWithSortInRange(range, searchKey, letter, ordered, criteria, userInfo);
}
void VLNetManagerContentRequests::fetchMusicInRange(pf::Range range, long ordered, long criteria,
                                                    const UserInfo& userInfo) {
    if (auto m = manager_.lock()) m->fetchMusicInRange(range, ordered, criteria, userInfo);
}
void VLNetManagerContentRequests::fetchPlaylistsInRange(pf::Range range, const std::string& searchKey, long ordered,
                                                        const UserInfo& userInfo) {
    if (auto m = manager_.lock()) m->fetchPlaylistsInRange(range, searchKey, ordered, userInfo);
}
void VLNetManagerContentRequests::fetchPlaylistsDetailsOfItem(const std::shared_ptr<VLMusicPlaylistItem>& playlist,
                                                              pf::Range range, long ordered, long criteria,
                                                              const UserInfo& userInfo) {
    // The null test is written out here because titled() and group() build other kinds of view.
    // The same playlist object stays reachable through the view, so an operation code set during
    // the request shows up in the caller's item.
    if (auto m = manager_.lock())
        m->fetchPlaylistsDetailsOfItem(playlist ? std::make_shared<PlaylistView>(playlist) : nullptr, range, ordered,
                                       criteria, userInfo);
}
void VLNetManagerContentRequests::fetchArtistsInRange(pf::Range range, const std::string& searchKey,
                                                      const std::string& letter, long ordered,
                                                      const UserInfo& userInfo) {
    if (auto m = manager_.lock()) m->fetchArtistsInRange(range, searchKey, letter, ordered, userInfo);
}
void VLNetManagerContentRequests::fetchDetailsOfArtist(const std::shared_ptr<VLMusicArtistItem>& artist,
                                                       pf::Range range, long ordered, long criteria,
                                                       const UserInfo& userInfo) {
    // The group view lets the receiver store song and album counts in this artist while it handles
    // the details, so the caller's item can change after this method has returned.
    if (auto m = manager_.lock()) m->fetchDetailsOfArtist(group(artist), range, ordered, criteria, userInfo);
}
void VLNetManagerContentRequests::fetchAlbumsInRange(pf::Range range, const std::string& letter,
                                                     const std::string& searchKey, long ordered,
                                                     const UserInfo& userInfo) {
    // Here letter precedes searchKey, the reverse of the artist and music lists above.
    if (auto m = manager_.lock()) m->fetchAlbumsInRange(range, letter, searchKey, ordered, userInfo);
}
void VLNetManagerContentRequests::fetchDetailsOfAlbum(const std::shared_ptr<VLMusicAlbumItem>& album, pf::Range range,
                                                      long ordered, long criteria, const UserInfo& userInfo) {
    // An album gets an AlbumView and not a group view, since it has a number of songs to receive
    // but no number of albums.
    if (auto m = manager_.lock())
        m->fetchDetailsOfAlbum(album ? std::make_shared<AlbumView>(album) : nullptr, range, ordered, criteria,
                               userInfo);
}
void VLNetManagerContentRequests::fetchGenreInRange(pf::Range range, const std::string& searchKey, long ordered,
                                                    const UserInfo& userInfo) {
    if (auto m = manager_.lock()) m->fetchGenreInRange(range, searchKey, ordered, userInfo);
}
void VLNetManagerContentRequests::fetchDetailsOfGenre(const std::shared_ptr<VLMusicGenreItem>& genre, pf::Range range,
                                                      long ordered, long criteria, const UserInfo& userInfo) {
    if (auto m = manager_.lock()) m->fetchDetailsOfGenre(group(genre), range, ordered, criteria, userInfo);
}
void VLNetManagerContentRequests::fetchDetailsOfAlbumForPlayback(const std::shared_ptr<VLMusicAlbumItem>& album,
                                                                 long ordered, long criteria,
                                                                 const UserInfo& userInfo) {
    // Takes no range, unlike the artist, genre and playlist variants for playback, so the caller
    // cannot ask for just a part of the album here.
    if (auto m = manager_.lock())
        m->fetchDetailsOfAlbumForPlayback(album ? std::make_shared<AlbumView>(album) : nullptr, ordered, criteria,
                                          userInfo);
}
void VLNetManagerContentRequests::fetchDetailsOfArtistForPlayback(const std::shared_ptr<VLMusicArtistItem>& artist,
                                                                  pf::Range range, long ordered, long criteria,
                                                                  const UserInfo& userInfo) {
    if (auto m = manager_.lock()) m->fetchDetailsOfArtistForPlayback(group(artist), range, ordered, criteria, userInfo);
}
void VLNetManagerContentRequests::fetchDetailsOfGenreForPlayback(const std::shared_ptr<VLMusicGenreItem>& genre,
                                                                 pf::Range range, long ordered, long criteria,
                                                                 const UserInfo& userInfo) {
    if (auto m = manager_.lock()) m->fetchDetailsOfGenreForPlayback(group(genre), range, ordered, criteria, userInfo);
}
void VLNetManagerContentRequests::fetchPlaylistForPlayback(const std::shared_ptr<VLMusicPlaylistItem>& playlist,
                                                           pf::Range range, const UserInfo& userInfo) {
    // Takes a range but neither ordered nor criteria, so a caller cannot choose a sort order for
    // playlist playback through this method.
    if (auto m = manager_.lock())
        m->fetchPlaylistForPlayback(playlist ? std::make_shared<PlaylistView>(playlist) : nullptr, range, userInfo);
}
void VLNetManagerContentRequests::cancelGetSongs() {
    // Like the cancel methods that follow, this does nothing once the manager is gone, so it may
    // be called during teardown without checking first.
    if (auto m = manager_.lock()) m->cancelGetSongs();
}
void VLNetManagerContentRequests::cancelGetPlaylists() {
    if (auto m = manager_.lock()) m->cancelGetPlaylists();
}
void VLNetManagerContentRequests::cancelGetDetailedPlaylists() {
    if (auto m = manager_.lock()) m->cancelGetDetailedPlaylists();
}
void VLNetManagerContentRequests::cancelGetArtist() {
    if (auto m = manager_.lock()) m->cancelGetArtist();
}
void VLNetManagerContentRequests::cancelGetDetailedArtist() {
    if (auto m = manager_.lock()) m->cancelGetDetailedArtist();
}
void VLNetManagerContentRequests::cancelGetAlbums() {
    if (auto m = manager_.lock()) m->cancelGetAlbums();
}
void VLNetManagerContentRequests::cancelGetDetailedAlbum() {
    if (auto m = manager_.lock()) m->cancelGetDetailedAlbum();
}
void VLNetManagerContentRequests::cancelGetGenre() {
    if (auto m = manager_.lock()) m->cancelGetGenre();
}
void VLNetManagerContentRequests::cancelGetDetailedGenre() {
    if (auto m = manager_.lock()) m->cancelGetDetailedGenre();
}

// Home contents.

void VLNetManagerContentRequests::getRecentlyViewedItemsForContentType(unsigned long contentType,
                                                                       const UserInfo& userInfo) {
    if (auto m = manager_.lock()) m->getRecentlyViewedItemsForContentType(contentType, userInfo);
}
void VLNetManagerContentRequests::fetchMainSummaryOrdered(long ordered, long criteria, const UserInfo& userInfo) {
    if (auto m = manager_.lock()) m->fetchMainSummaryOrdered(ordered, criteria, userInfo);
}
void VLNetManagerContentRequests::cancelGetPelloranContentsAPI() {
    if (auto m = manager_.lock()) m->cancelGetPelloranContentsAPI();
}

// Folders and partitions.

void VLNetManagerContentRequests::fetchContentsOfFolderItem(const std::shared_ptr<VLFolderItem>& folder,
                                                            const std::string& searchKeyword, pf::Range range,
                                                            long ordered, long criteria, long type, bool withFolderOnly,
                                                            const UserInfo& userInfo) {
    // An empty keyword becomes none, as with the folder in searchFor(), so the manager sees a
    // plain listing and not a search for "". A null folder is allowed and arrives as a null view.
    if (auto m = manager_.lock())
        m->fetchContentsOfFolderItem(folder ? std::make_shared<FolderView>(folder) : nullptr,
                                     noneWhenEmpty(searchKeyword), range, ordered, criteria, type, withFolderOnly,
                                     userInfo);
}
void VLNetManagerContentRequests::cancelFolderContentsForFolder(const std::optional<std::string>& folder) {
    // Names the folder by an optional string, not by an item, and forwards it untouched. An empty
    // string is not turned into none here, so nullopt and "" reach the manager as different
    // values.
    if (auto m = manager_.lock()) m->cancelFolderContentsForFolder(folder);
}
void VLNetManagerContentRequests::fetchPartitionsForUserInfo(const UserInfo& userInfo) {
    if (auto m = manager_.lock()) m->fetchPartitionsForUserInfo(userInfo);
}
