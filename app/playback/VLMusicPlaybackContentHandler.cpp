/*
 * Pages through the songs of one reference item for the music player. The constructor fixes the
 * order and the page size, setReferenceItem derives the filtering type from the item, and
 * fetchPlaybackDetailsForItem chooses between a next page and a first page. fetchPageWithRange
 * then sends the request that fits the item's class. Results come back as notifications, which
 * addInitialObservers leads to pagesFetched.
 */
#include "app/playback/VLMusicPlaybackContentHandler.h"

#include "app/content/VLContentRequests.h"
#include "app/core/VLMusicAlbumItem.h"
#include "app/core/VLMusicArtistItem.h"
#include "app/core/VLMusicGenreItem.h"
#include "app/core/VLMusicPlaylistItem.h"
#include "app/foundation/VLConstants.h"
#include "platform/foundation/NotificationCenter.h"

namespace {

constexpr unsigned long kMusicPlaybackContentType = 57;

}  // namespace

std::shared_ptr<VLMusicPlaybackContentHandler> VLMusicPlaybackContentHandler::create() {
    return made(std::make_shared<VLMusicPlaybackContentHandler>());
}

// Writes the fields directly, because the matching public setters are overridden to do nothing.
// The filtering type 2 holds until setReferenceItem replaces it.
VLMusicPlaybackContentHandler::VLMusicPlaybackContentHandler() {
    contentType_ = kMusicPlaybackContentType;
    fileringContentType_ = 2;
    orderMode_ = 1;
    orderCriteria_ = 1;
    pageSize_ = 210;
    setupFirstFetchDefaults();
}

// Needs an object already owned by a shared_ptr, since shared_from_this is used; it cannot run
// from the constructor.
void VLMusicPlaybackContentHandler::addInitialObservers() {
    auto center = pf::NotificationCenter::defaultCenter();
    auto self = std::static_pointer_cast<VLContentHandler>(shared_from_this());
    for (const char* name : {kVLPlaylistFetchFinishedNotification, kVLAlbumsFetchFinishedNotification,
                             kVLArtistsFetchFinishedNotification, kVLGenreFetchFinishedNotification})
        center->addObserver(self, &VLContentHandler::pagesFetched, name);
}

// A null item fails all four casts and gives 0.
unsigned long VLMusicPlaybackContentHandler::contentTypeForItem(const std::shared_ptr<VLBaseItem>& item) {
    if (std::dynamic_pointer_cast<VLMusicArtistItem>(item)) return 17;
    if (std::dynamic_pointer_cast<VLMusicAlbumItem>(item)) return 19;
    if (std::dynamic_pointer_cast<VLMusicPlaylistItem>(item)) return 15;
    if (std::dynamic_pointer_cast<VLMusicGenreItem>(item)) return 21;
    return 0;
}

// The type is read before the item is moved on; the other way round the cast would see an empty
// pointer and give 0.
void VLMusicPlaybackContentHandler::setReferenceItem(std::shared_ptr<VLBaseItem> value) {
    fileringContentType_ = contentTypeForItem(value);
    VLMusicContentHandler::setReferenceItem(std::move(value));
}

bool VLMusicPlaybackContentHandler::fetchPlaybackDetailsForItem(const std::shared_ptr<VLBaseItem>& item,
                                                                VLContentFetchCompletionBlock block) {
    // Compared by pointer: another object for the same group counts as a new group and starts from
    // its first page.
    if (item && item == referenceItem()) {
        if (isNextPageAvailable()) return getNextPageWithCompletionBlock(std::move(block));
        return fetchFirstPageWithCompletionBlock(std::move(block));
    }
    setReferenceItem(item);
    return fetchFirstPageWithCompletionBlock(std::move(block));
}

// The order arguments passed in are ignored in favour of the handler's own. True from the base
// class means the page needs no request here.
bool VLMusicPlaybackContentHandler::fetchPageWithRange(pf::Range r, long, long, const std::optional<std::string>& l,
                                                       const std::optional<std::string>& k,
                                                       const std::shared_ptr<VLBaseItem>& ref, long d) {
    if (VLContentHandler::fetchPageWithRange(r, orderMode_, orderCriteria_, l, k, ref, d)) return true;
    fetchingContent_ = true;
    const pf::Dictionary u = userInfoForFetchDirection(d, r);
    auto net = contentRequests();
    if (auto genre = std::dynamic_pointer_cast<VLMusicGenreItem>(ref)) {
        net->fetchDetailsOfGenreForPlayback(genre, r, orderMode_, orderCriteria_, u);
    } else if (auto album = std::dynamic_pointer_cast<VLMusicAlbumItem>(ref)) {
        // All songs of an album come in one answer.
        net->fetchDetailsOfAlbumForPlayback(album, orderMode_, orderCriteria_, u);
    } else if (auto artist = std::dynamic_pointer_cast<VLMusicArtistItem>(ref)) {
        net->fetchDetailsOfArtistForPlayback(artist, r, orderMode_, orderCriteria_, u);
    } else if (auto playlist = std::dynamic_pointer_cast<VLMusicPlaylistItem>(ref)) {
        net->fetchPlaylistForPlayback(playlist, r, u);
    } else {
        // An item of another class, or none, sends no request, so the flag is lowered again and
        // the caller gets false.
        fetchingContent_ = false;
    }
    return fetchingContent_;
}

// The filtering type fills both type places, so an album's key starts from 19 and 19 rather than
// from 57.
std::string VLMusicPlaybackContentHandler::currentFetchKeyForDirection(long direction) const {
    return fetchKeyForContentType(fileringContentType_, fileringContentType_, static_cast<unsigned long>(orderMode_),
                                  static_cast<unsigned long>(fetchStateForDirection(direction).fetchOrderMode),
                                  orderCriteria_, fetchLetter_, searchKey_, referenceItem_);
}
