// Playback fetches: every song of an album, an artist, a genre or a playlist
// for the music player, on the families' request objects but reported on
// notifications of their own.

#include "app/foundation/NSError_Additions.h"
#include "app/foundation/VLConstants.h"
#include "app/netmanager/VLNetManager.h"
#include "platform/foundation/NotificationCenter.h"

namespace {

constexpr long kAlbumCode = 19, kArtistCode = 17, kGenreCode = 21, kPlaylistCode = 15;

}  // namespace

void VLNetManager::fetchDetailsOfAlbumForPlayback(const AlbumItem& album, long long ordered, long long orderCriteria,
                                                  const pf::Value& userInfo) {
    if (!serviceUp())
        return playbackFailed(Family::getDetailedAlbum, kVLAlbumsFetchFinishedNotification, kAlbumCode, userInfo,
                              false);
    const std::weak_ptr<VLNetManager> weak = weak_from_this();
    auto made = startFamily<VLGetDetailedAlbumAPI>(Family::getDetailedAlbum, userInfo);
    made->setFailedSelector([weak] {
        if (auto self = weak.lock()) self->albumPlaybackFetchFailed();
    });
    made->setFinishedSelector([weak](const pf::Array& songs) {
        if (auto self = weak.lock()) self->albumPlaybackFetchFinished(songs);
    });
    made->fetchAllDetailsOfAlbum(album, ordered, orderCriteria);
}

void VLNetManager::fetchDetailsOfArtistForPlayback(const GroupItem& artist, pf::Range range, long long ordered,
                                                   long long orderCriteria, const pf::Value& userInfo) {
    if (!serviceUp())
        return playbackFailed(Family::getDetailedArtist, kVLArtistsFetchFinishedNotification, kArtistCode, userInfo,
                              false);
    const std::weak_ptr<VLNetManager> weak = weak_from_this();
    auto made = startFamily<VLGetDetailedArtistAPI>(Family::getDetailedArtist, userInfo);
    made->setFailedSelector([weak] {
        if (auto self = weak.lock()) self->artistPlaybackFetchFailed();
    });
    made->setFinishedSelector([weak](const pf::Array& items, const pf::Value&) {
        if (auto self = weak.lock()) self->artistPlaybackFetchFinished(items);
    });
    made->fetchDetailsOfArtist(artist, range, ordered, orderCriteria);
}

void VLNetManager::fetchDetailsOfGenreForPlayback(const GroupItem& genre, pf::Range range, long long ordered,
                                                  long long orderCriteria, const pf::Value& userInfo) {
    if (!serviceUp())
        return playbackFailed(Family::getDetailedGenre, kVLGenreFetchFinishedNotification, kGenreCode, userInfo, false);
    const std::weak_ptr<VLNetManager> weak = weak_from_this();
    auto made = startFamily<VLGetDetailedGenreAPI>(Family::getDetailedGenre, userInfo);
    made->setFailedSelector([weak] {
        if (auto self = weak.lock()) self->genrePlaybackFetchFailed();
    });
    made->setFinishedSelector([weak](const pf::Array& items, const pf::Value&) {
        if (auto self = weak.lock()) self->genrePlaybackFetchFinished(items);
    });
    made->fetchGenres(genre, range, ordered, orderCriteria);
}

void VLNetManager::fetchPlaylistForPlayback(const PlaylistItem& playlist, pf::Range range, const pf::Value& userInfo) {
    if (!serviceUp())
        return playbackFailed(Family::getPlaylistContents, kVLPlaylistFetchFinishedNotification, kPlaylistCode,
                              userInfo, false);
    const std::weak_ptr<VLNetManager> weak = weak_from_this();
    auto made = startFamily<VLGetPlaylistContentsAPI>(Family::getPlaylistContents, userInfo);
    made->setFailedSelector([weak] {
        if (auto self = weak.lock()) self->playlistPlaybackFetchFailed();
    });
    made->setFinishedSelector([weak](const pf::Array& songs, const pf::Value& count) {
        if (auto self = weak.lock()) self->playlistPlaybackFetchFinished(songs, count);
    });
    made->fetchSongsOfPlaylist(playlist, range);
}

void VLNetManager::playbackFinished(Family family, const char* name, long code, const pf::Array& items,
                                    long long count) {
    pf::Dictionary info{{kVLFetchContentTypeKey, code},
                        {kVLFetchContentSuccessKey, true},
                        {kVLFetchItems, items},
                        {kVLFetchItemsAllCount, count},
                        {kVLFetchContentUserInfoKey, takeUserInfo(family)}};
    pf::NotificationCenter::defaultCenter()->postNotificationName(
        name, std::static_pointer_cast<pf::Object>(shared_from_this()), info);
}

void VLNetManager::playbackFailed(Family family, const char* name, long code, const pf::Value& userInfo,
                                  bool cancelled) {
    // No wake-up ping: playback failures are not taken for a lost device.
    cancelFamily(family);
    if (cancelled) return;
    pf::Dictionary info{{kVLFetchContentTypeKey, code},
                        {kVLFetchContentSuccessKey, false},
                        {kVLFetchContentErrorKey, pf::Value(defaultFilesAPIError())},
                        {kVLFetchContentUserInfoKey, userInfo.hasValue() ? userInfo : pf::Dictionary{}}};
    pf::NotificationCenter::defaultCenter()->postNotificationName(
        name, std::static_pointer_cast<pf::Object>(shared_from_this()), info);
}

void VLNetManager::albumPlaybackFetchFinished(const pf::Array& songs) {
    playbackFinished(Family::getDetailedAlbum, kVLAlbumsFetchFinishedNotification, kAlbumCode, songs,
                     static_cast<long long>(songs.size()));
}

void VLNetManager::artistPlaybackFetchFinished(const pf::Array& items) {
    playbackFinished(Family::getDetailedArtist, kVLArtistsFetchFinishedNotification, kArtistCode, items,
                     static_cast<long long>(items.size()));
}

void VLNetManager::genrePlaybackFetchFinished(const pf::Array& items) {
    playbackFinished(Family::getDetailedGenre, kVLGenreFetchFinishedNotification, kGenreCode, items,
                     static_cast<long long>(items.size()));
}

void VLNetManager::playlistPlaybackFetchFinished(const pf::Array& songs, const pf::Value& count) {
    playbackFinished(Family::getPlaylistContents, kVLPlaylistFetchFinishedNotification, kPlaylistCode, songs,
                     count.isNumber() || count.isString() ? count.integerValue() : 0LL);
}

namespace {

pf::Value liveUserInfo(const std::shared_ptr<VLBaseWebServiceAPI>& live) {
    return live ? live->userInfo() : pf::Value();
}

}  // namespace

void VLNetManager::albumPlaybackFetchFailed() {
    const auto live = api(Family::getDetailedAlbum);
    playbackFailed(Family::getDetailedAlbum, kVLAlbumsFetchFinishedNotification, kAlbumCode, liveUserInfo(live),
                   live && live->cancelled());
}

void VLNetManager::artistPlaybackFetchFailed() {
    const auto live = api(Family::getDetailedArtist);
    playbackFailed(Family::getDetailedArtist, kVLArtistsFetchFinishedNotification, kArtistCode, liveUserInfo(live),
                   live && live->cancelled());
}

void VLNetManager::genrePlaybackFetchFailed() {
    const auto live = api(Family::getDetailedGenre);
    playbackFailed(Family::getDetailedGenre, kVLGenreFetchFinishedNotification, kGenreCode, liveUserInfo(live),
                   live && live->cancelled());
}

void VLNetManager::playlistPlaybackFetchFailed() {
    const auto live = api(Family::getPlaylistContents);
    playbackFailed(Family::getPlaylistContents, kVLPlaylistFetchFinishedNotification, kPlaylistCode, liveUserInfo(live),
                   live && live->cancelled());
}
