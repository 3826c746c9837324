// Playback fetches: every song of an album, an artist, a genre or a playlist
// for the music player, on the families' request objects but reported on
// notifications of their own. And the document preview download: one device
// file to a local path, reported to the caller's target.

#include "app/connection/VLConnectionNeighbours.h"
#include "app/foundation/NSError_Additions.h"
#include "app/foundation/NSURL_Additions.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLFileLog.h"
#include "app/http/RQEHTTPRequest.h"
#include "app/netmanager/VLNetManager.h"
#include "app/netmanager/VLRequestBuilder.h"
#include "app/webservice/VLAdministrationConstants.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"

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

// Document preview download.

namespace {

constexpr char kDocumentFinishedSelector[] = "documentPreviewFinished:";
constexpr char kDocumentFailedSelector[] = "documentPreviewFailed:";

void logDocument(const char* method, const std::string& message) {
    VLFileLogFrom("VLNetManager", method, VLLogLevelInfo, VLLogContextWebS, "%@", message);
}

std::string urlText(const pf::URLPtr& url) {
    return url ? url->absoluteString() : std::string("(null)");
}

}  // namespace

std::shared_ptr<RQEHTTPRequestDelegate> VLNetManager::documentReceiver() {
    if (documentReceiver_) return documentReceiver_;
    documentReceiver_ = std::make_shared<RQEHTTPRequestDelegate>();
    const std::weak_ptr<VLNetManager> weak = weak_from_this();
    documentReceiver_->setHandler(kDocumentFinishedSelector,
                                  [weak](const std::shared_ptr<RQEHTTPRequest>& request, const pf::Value&) {
                                      if (auto self = weak.lock()) self->documentPreviewFinished(request);
                                  });
    documentReceiver_->setHandler(kDocumentFailedSelector,
                                  [weak](const std::shared_ptr<RQEHTTPRequest>& request, const pf::Value&) {
                                      if (auto self = weak.lock()) self->documentPreviewFailed(request);
                                  });
    documentReceiver_->setHandler(kRQERequestWillRedirectToURLSelector,
                                  [weak](const std::shared_ptr<RQEHTTPRequest>& request, const pf::Value& newURL) {
                                      if (auto self = weak.lock())
                                          self->requestWillRedirectToURL(request, newURL.objectAs<pf::URL>());
                                  });
    return documentReceiver_;
}

void VLNetManager::fetchDocumentForUrl(const std::string& url, const std::string& downloadPath,
                                       const std::shared_ptr<VLDocumentDownloadTarget>& target,
                                       const std::string& action) {
    pf::Dictionary record{
        {kVLWSAction, action}, {kVLDocumentDownloadUrlKey, url}, {kVLDocumentDownloadPathKey, downloadPath}};
    if (target) record.set(kVLWSTarget, pf::Value(std::static_pointer_cast<pf::Object>(target)));
    // The caller waits for its answer even when nothing can be fetched.
    if (!serviceUp()) {
        logDocument(__func__, "service down, document not fetched: " + url);
        return reportDocumentDownload(record, false);
    }
    logDocument(__func__, "Net Manager - getting document for viewing: " + url);
    const pf::URLPtr deviceURL = quillonAbsoluteURLForRelativePath(url);
    if (!deviceURL) {
        logDocument(__func__, "no device URL for document: " + url);
        return reportDocumentDownload(record, false);
    }
    VLRequestBuilder builder(deviceURL);
    builder.setUserInfo(record);
    const std::shared_ptr<RQEHTTPRequest> request = builder.makeRQEHTTPRequest();
    request->setDelegate(documentReceiver());
    request->setDidFailSelector(kDocumentFailedSelector);
    request->setDidFinishSelector(kDocumentFinishedSelector);
    request->setDownloadDestinationPath(downloadPath);
    request->startAsynchronous();
}

void VLNetManager::cancelDocumentDownloadForUrl(const std::string& url) {
    for (const auto& operation : RQEHTTPRequest::sharedQueue()->operations()) {
        const auto request = std::dynamic_pointer_cast<RQEHTTPRequest>(operation);
        if (!request) continue;
        const pf::URLPtr requestURL = request->url();
        // Through a hosted agent the request's URL is absolute; its record still names the device path.
        const bool samePath = requestURL && requestURL->relativeString() == url;
        const std::string* recorded = request->userInfo()[kVLDocumentDownloadUrlKey].string();
        if (samePath || (recorded && *recorded == url)) request->cancel();
    }
}

void VLNetManager::documentPreviewFinished(const std::shared_ptr<RQEHTTPRequest>& request) {
    if (!request) return;
    const long status = request->responseStatusCode();
    // A refusal's body (a missing file, a busy device) is no document: it must not be shown or cached as one.
    if (status < 200 || status > 299) {
        logDocument(__func__,
                    "document not fetched, status " + std::to_string(status) + ": " + urlText(request->url()));
        if (const std::string* path = request->userInfo()[kVLDocumentDownloadPathKey].string())
            (void)pf::FileManager::defaultManager()->removeItemAtPath(*path, nullptr);
        return reportDocumentDownload(request->userInfo(), false);
    }
    logDocument(__func__, "document fetched: " + urlText(request->url()));
    reportDocumentDownload(request->userInfo(), true);
}

void VLNetManager::documentPreviewFailed(const std::shared_ptr<RQEHTTPRequest>& request) {
    logDocument(__func__, "document not fetched: " + urlText(request ? request->url() : nullptr));
    reportDocumentDownload(request ? request->userInfo() : pf::Value(), false);
}

void VLNetManager::reportDocumentDownload(const pf::Value& record, bool success) {
    pf::Dictionary result = record.isDictionary() ? *record.dictionary() : pf::Dictionary{};
    result.set(kVLWSSuccess, success);
    const auto target = result[kVLWSTarget].objectAs<VLDocumentDownloadTarget>();
    if (!target) return;
    const std::string action = result[kVLWSAction].string() ? *result[kVLWSAction].string() : std::string();
    // Never inside the engine's callback: on a later turn of the main loop.
    pf::RunLoop::main().after(0, target.get(), action, pf::Value(result),
                              [target, action, result] { target->performDocumentAction(action, result); });
}

void VLNetManager::requestWillRedirectToURL(const std::shared_ptr<RQEHTTPRequest>& request, const pf::URLPtr& newURL) {
    if (!request) return;
    logDocument(__func__, "redirect from " + urlText(request->url()) + " to " + urlText(newURL));
    request->redirectToURL(newURL);
    VLNeighbour<VLConnectionRemoteAccess>()->getAgents();
}
