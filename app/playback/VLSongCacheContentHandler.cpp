/*
 * Fetches a song into the music cache when neither the cache nor local content has it, and tracks
 * the URLs being downloaded. Public calls queue their work on one serial queue, which is what
 * guards the list without a lock. A request checks both stores, lists its URL and starts the
 * download; the download's callback queues the removal, has the result indexed and then reports.
 * Cancelling takes URLs from the front of the list, where the oldest are.
 */
#include "app/playback/VLSongCacheContentHandler.h"

#include <algorithm>

#include "app/core/VLCacheManager.h"
#include "app/core/VLLocalContentManager.h"
#include "app/foundation/VLFileLog.h"
#include "app/netmanager/VLNetManager.h"
#include "app/transfers/VLNetManager+Downloads.h"
#include "platform/foundation/DispatchQueue.h"

namespace {

constexpr unsigned long kSongCacheContentType = 2;

pf::ErrorPtr songCacheError(long code, const char* text) {
    return pf::Error::create(kVLCacheContentHandlerDomain, code,
                             pf::Dictionary{{kVLRequestErrorUserInfoKey, std::string(text)}});
}

}  // namespace

std::shared_ptr<VLSongCacheContentHandler> VLSongCacheContentHandler::create() {
    // The constructor is private, so std::make_shared cannot reach it. The object must be held by
    // a shared_ptr, because the methods take weak pointers to themselves.
    return std::shared_ptr<VLSongCacheContentHandler>(new VLSongCacheContentHandler());
}

VLSongCacheContentHandler::VLSongCacheContentHandler()
    : queue_(pf::DispatchQueue::create(kVLHandlerQueueId, pf::DispatchQueue::Kind::Serial)) {}

VLSongCacheContentHandler::~VLSongCacheContentHandler() = default;

void VLSongCacheContentHandler::retrieveAndCacheMusicSongItemIfNotExisting(const std::optional<pf::Dictionary>& song,
                                                                           Completion completion) {
    VLFileLog(VLLogLevelDebug, VLLogContextShowC, "%s", __func__);
    // Weak, so queued work does not keep the handler alive. If it is gone when the block runs, the
    // completion still gets the invalid-object error.
    const std::weak_ptr<VLSongCacheContentHandler> weak = weak_from_this();
    queue_->async([weak, song, completion] {
        auto self = weak.lock();
        auto tell = [&completion](const pf::ErrorPtr& error) {
            if (completion) completion(error);
        };
        if (!self || !song)
            return tell(songCacheError(kVLCacheContentHandlerErrorCodeInvalidObjectCode,
                                       kVLCacheContentHandlerErrorCodeInvalidObject));
        const std::string* url = (*song)["url"].string();
        auto cache = VLCacheManager::sharedInstance();
        if (url && cache->pathForCachedMusicAtUrl(*url)) return tell(nullptr);
        const auto local = VLLocalContentManager::sharedInstance()->pathOfItemWithDictionaryRepresentation(
            *song, kSongCacheContentType);
        if (local && !local->empty()) return tell(nullptr);
        // The URL is judged only after the local lookup, so a song without one still succeeds when
        // local content holds it.
        const std::string path = url ? cache->downloadPathForMusicAtUrl(*url) : std::string();
        if (!url || url->empty() || path.empty())
            return tell(songCacheError(kVLCacheContentHandlerErrorCodeInvalidObjectURLCode,
                                       kVLCacheContentHandlerErrorCodeInvalidObjectURL));
        VLFileLog(VLLogLevelDebug, VLLogContextShowC, "%s - Perform download for cache of item for url %@",
                  "retrieveAndCacheMusicSongItemIfNotExisting", *url);
        // Listed before the download starts. The removal is queued behind this block, so it finds
        // the entry however early the callback comes.
        self->ongoingRequestIDs_.push_back(*url);
        // The callback can run after this block and its captured song are gone, so it needs its
        // own copy.
        const std::string songURL = *url;
        VLNetManager::sharedInstance()->cacheDownloadForUrl(
            songURL, path, kSongCacheContentType, [weak, songURL, path, completion](const pf::ErrorPtr& error) {
                // With the handler gone just the list update is skipped; indexing and the
                // completion still take place.
                if (auto handler = weak.lock()) handler->removeFromOngoingRequestItemWithID(songURL);
                // A failed download is indexed with no path. The completion waits for the indexing
                // and then receives the download's own error, if there was one.
                VLCacheManager::sharedInstance()->indexDownloadedMusic(
                    songURL, error ? std::nullopt : std::optional<std::string>(path), [completion, error] {
                        if (completion) completion(error);
                    });
            });
    });
}

// Has to run on the handler's queue, since it changes the list directly. The count is clamped so
// that the iterators stay in range, and the URLs are copied out before the erase destroys them.
void VLSongCacheContentHandler::cancelOldest(std::size_t count) {
    count = std::min(count, ongoingRequestIDs_.size());
    const std::vector<std::string> chosen(ongoingRequestIDs_.begin(), ongoingRequestIDs_.begin() + count);
    ongoingRequestIDs_.erase(ongoingRequestIDs_.begin(), ongoingRequestIDs_.begin() + count);
    auto net = VLNetManager::sharedInstance();
    for (const auto& url : chosen) net->cancelCacheDownloadForUrl(url);
}

void VLSongCacheContentHandler::cancelMusicSongItemRetrievals() {
    const std::weak_ptr<VLSongCacheContentHandler> weak = weak_from_this();
    queue_->async([weak] {
        if (auto self = weak.lock()) self->cancelOldest(self->ongoingRequestIDs_.size());
    });
}

void VLSongCacheContentHandler::cancelMusicSongItemRetrievalsIfMoreThanCount(long long count) {
    const std::weak_ptr<VLSongCacheContentHandler> weak = weak_from_this();
    queue_->async([weak, count] {
        auto self = weak.lock();
        if (!self) return;
        const long long running = static_cast<long long>(self->ongoingRequestIDs_.size());
        const long long keep = std::max(0LL, count);
        // With five running and a count of 2, the three oldest are cancelled. A negative count is
        // treated as 0 and cancels the whole list.
        if (running > keep) self->cancelOldest(static_cast<std::size_t>(running - keep));
    });
}

void VLSongCacheContentHandler::removeFromOngoingRequestItemWithID(const std::string& url) {
    const std::weak_ptr<VLSongCacheContentHandler> weak = weak_from_this();
    queue_->async([weak, url] {
        auto self = weak.lock();
        if (!self) return;
        auto& ids = self->ongoingRequestIDs_;
        // Erases one entry, the oldest match, so a URL listed twice stays listed for its other
        // request. A URL already taken out by a cancel is ignored.
        if (auto it = std::find(ids.begin(), ids.end(), url); it != ids.end()) ids.erase(it);
    });
}

void VLSongCacheContentHandler::removeFromOngoingRequestsWithIds(const std::vector<std::string>& urls) {
    // Each URL is queued as a separate block, so other queued work may run between two removals.
    for (const auto& url : urls) removeFromOngoingRequestItemWithID(url);
}

// Adds to the list without starting a download, and does not check for duplicates.
void VLSongCacheContentHandler::addOngoingRequestItemWithID(const std::string& url) {
    const std::weak_ptr<VLSongCacheContentHandler> weak = weak_from_this();
    queue_->async([weak, url] {
        if (auto self = weak.lock()) self->ongoingRequestIDs_.push_back(url);
    });
}

std::vector<std::string> VLSongCacheContentHandler::ongoingRequestIDs() const {
    std::vector<std::string> copy;
    // Waits for the work queued earlier, so the copy includes its changes. Don't call this on the
    // handler's queue, for instance from an immediate completion, as a serial queue would then
    // wait for itself.
    queue_->sync([&] { copy = ongoingRequestIDs_; });
    return copy;
}
