/*
 * Builds and controls the play queue of a connected Google Cast receiver; a device of the casting
 * library gets no queue here. Items from the app are turned into Cast descriptions, those that
 * cannot be described are dropped, and the rest goes to the Chromecast controller as a new queue
 * or as an addition to the running one. Commands and queries go straight to that controller, after
 * a connection check in nearly every case. Results come back through optional callbacks, and
 * without a connection these run before the method returns.
 */
#include <algorithm>

#include "app/casting/CastMediaInformation+VLAdditions.h"
#include "app/casting/VLStreamingManager.h"
#include "app/core/VLBaseItem.h"
#include "app/core/VLBaseItemConstants.h"
#include "app/core/VLMusicSongItem.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/NSString_Additions.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/URL.h"
#include "platform/media/cast/CastMediaInformation.h"
#include "platform/media/cast/CastMediaMetadata.h"

namespace {

constexpr char kQueueVideoSubtitle[] = "Movie";

// A missing key and a value of another type both end as nullopt, so callers handle one kind of
// absence and never convert a number or null to text.
std::optional<std::string> queueItemText(const pf::Dictionary& item, const char* key) {
    const auto& v = item[key];
    if (!v.isString()) return std::nullopt;
    return v.stringValue();
}

/// "Artist - Album", or the one present, or none (as a cast song has it).
std::string queueSongSubtitle(const pf::Dictionary& item) {
    const auto artist = queueItemText(item, kVLMusicItemArtist);
    const auto album = queueItemText(item, kVLMusicItemAlbum);
    const bool hasArtist = !isNilOrEmpty(artist), hasAlbum = !isNilOrEmpty(album);
    if (hasArtist && hasAlbum) return pf::format("%@ - %@", *artist, *album);
    if (hasArtist) return *artist;
    if (hasAlbum) return *album;
    return {};
}

// The error passed on is null because the controller reports only a bool. A failure callback has
// to cope with a null error on these paths.
void callQueueFailure(const VLStreamingManager::QueueFailure& failure) {
    if (failure) failure(nullptr);
}

void callCompletion(const VLStreamingManager::Completion& completion, bool success) {
    if (completion) completion(success);
}

}  // namespace

// Asks only about Google Cast: with just lgDevice_ connected, isConnected() is true while this
// stays false.
bool VLStreamingManager::hasQueueCapabilities() const {
    return chromecast_->isConnected();
}

bool VLStreamingManager::hasQueueInfoCapabilities() const {
    return chromecast_->isConnected();
}

pf::CastMediaInformationPtr VLStreamingManager::castMediaInformationForItem(
    const std::shared_ptr<VLBaseItem>& item) const {
    // The song test comes first and excludes the video test, so an item is described as exactly
    // one kind. Anything else, a null pointer included, leaves before item is dereferenced.
    const bool song = std::dynamic_pointer_cast<VLMusicSongItem>(item) != nullptr;
    const bool video = !song && std::dynamic_pointer_cast<VLVideoItem>(item) != nullptr;
    if (!song && !video) return nullptr;
    const pf::Dictionary d = item->convertToDictionary();
    auto url = URLForCastingMedia(queueItemText(d, kVLBaseItemUrl).value_or(""));
    if (!url) return nullptr;
    const auto title = queueItemText(d, kVLBaseItemTitle).value_or("");
    const auto thumbPath = queueItemText(d, kVLBaseItemThumbUrl);
    // A thumbnail is optional: without a path the description is still built, with a null image.
    // The media address above is required, and its absence drops the item.
    auto thumbnail = isNilOrEmpty(thumbPath) ? nullptr : URLForCastingMedia(*thumbPath);
    // The type is worked out from the full casting address, not from the item's own path.
    const auto mime = mimeTypeFor(url->absoluteString());
    if (song) return mediaInfoWithSongURL(url, thumbnail, title, queueSongSubtitle(d), mime);
    return mediaInfoWithVideoURL(url, thumbnail, title, kQueueVideoSubtitle, mime);
}

// Order is kept but positions can shift, since null and undescribable items leave no gap. For a
// song, a photo and a video the result has two entries, and the video moves from index 2 to index
// 1.
std::vector<pf::CastMediaInformationPtr> VLStreamingManager::castMediaInformationsForItems(const Items& items) const {
    std::vector<pf::CastMediaInformationPtr> out;
    for (const auto& item : items)
        if (item)
            if (auto media = castMediaInformationForItem(item)) out.push_back(std::move(media));
    return out;
}

void VLStreamingManager::playItems(const Items& items, unsigned long long currentIndex, QueueSuccess success,
                                   QueueFailure failure) {
    if (!chromecast_->isConnected()) {
        callQueueFailure(failure);
        return;
    }
    startQueue(items, currentIndex, std::move(success), std::move(failure));
}

// Does not check the connection itself; playItems and enqueueItems do so before calling. Replaces
// what the receiver plays with the described items and reports once the controller answers.
void VLStreamingManager::startQueue(const Items& items, unsigned long long currentIndex, QueueSuccess success,
                                    QueueFailure failure) {
    // The start index counts in the list without the items the receiver cannot have.
    auto media = castMediaInformationsForItems(items);
    // A longer list than the receiver is handed at once keeps the part around the start.
    if (media.size() > maxQueueLength_) {
        const unsigned long long size = media.size();
        const unsigned long long half = maxQueueLength_ / 2;
        // The window starts half a queue before the current item but never so late that it would
        // run past the end. With a limit of 100 and 250 entries, index 120 gives begin 70 and
        // becomes 50; index 230 gives min(180, 150) = 150 and becomes 80; index 10 gives begin 0
        // and stays 10.
        const unsigned long long begin =
            std::min(currentIndex > half ? currentIndex - half : 0, size - maxQueueLength_);
        // The tail goes first because begin counts from the untrimmed front. Erasing the front
        // first would shift the entries and make this offset wrong.
        media.erase(media.begin() + static_cast<long>(begin + maxQueueLength_), media.end());
        media.erase(media.begin(), media.begin() + static_cast<long>(begin));
        currentIndex = currentIndex >= begin ? currentIndex - begin : 0;
    }
    std::shared_ptr<VLBaseItem> first = items.empty() ? nullptr : items.front();
    // The reply may come after the manager is gone, so the callback must not keep it alive or use
    // a bare this.
    std::weak_ptr<VLStreamingManager> weak = weak_from_this();
    chromecast_->playMediaItems(
        media, static_cast<long>(currentIndex),
        [weak, first, success = std::move(success), failure = std::move(failure)](bool done) {
            if (!done) {
                callQueueFailure(failure);
                return;
            }
            // Views are counted only after the receiver accepted the queue. If the manager no
            // longer exists the count is skipped, but success is still called.
            if (auto self = weak.lock(); self && first) {
                // The item is rebuilt from its dictionary as a base item; if that yields nothing,
                // the original object is passed on.
                auto plain = VLBaseItem::itemWithDictionary(first->convertToDictionary());
                self->neighbours_->incViewCountOfItem(plain ? pf::Value(plain) : pf::Value(first));
            }
            if (success) success();
        });
}

void VLStreamingManager::enqueueItems(const Items& items, QueueSuccess success, QueueFailure failure) {
    if (!chromecast_->isConnected()) {
        callQueueFailure(failure);
        return;
    }
    const long state = chromecast_->playerState();
    // Playing, paused and buffering are the consecutive states 2 to 4, so one range check finds a
    // running queue. Unknown, idle and finished have nothing to append to and start a new queue at
    // index 0. Renumbering the enum would break this test.
    if (state < VLStreamingPlayStatePlaying || state > VLStreamingPlayStateBuffering) {
        startQueue(items, 0, std::move(success), std::move(failure));
        return;
    }
    auto media = castMediaInformationsForItems(items);
    // Keeps the front of the list, unlike startQueue, because an addition has no start index to
    // centre on.
    if (media.size() > maxQueueLength_) media.resize(maxQueueLength_);
    chromecast_->enqueueMediaItems(media, [success = std::move(success), failure = std::move(failure)](bool done) {
        if (!done)
            callQueueFailure(failure);
        else if (success)
            success();
    });
}

// Offline, the completion gets false at once; otherwise it is moved to the controller, which then
// owns the answer. The other single commands follow the same pattern.
void VLStreamingManager::playNextQueueItemWithCompletion(Completion completion) {
    if (!chromecast_->isConnected()) return callCompletion(completion, false);
    chromecast_->playNextQueueItemWithCompletion(std::move(completion));
}

void VLStreamingManager::playPreviousQueueItemWithCompletion(Completion completion) {
    if (!chromecast_->isConnected()) return callCompletion(completion, false);
    chromecast_->playPreviousQueueItemWithCompletion(std::move(completion));
}

void VLStreamingManager::playQueueItemAtIndex(std::int64_t index, Completion completion) {
    if (!chromecast_->isConnected()) return callCompletion(completion, false);
    chromecast_->jumpToQueueItemAtIndex(static_cast<long>(index), std::move(completion));
}

// Both indexes are positions in the receiver's queue and are passed on without a range check here.
void VLStreamingManager::queueMoveItemFromIndex(std::int64_t fromIndex, std::int64_t toIndex, Completion completion) {
    if (!chromecast_->isConnected()) return callCompletion(completion, false);
    chromecast_->moveItemFromIndex(static_cast<long>(fromIndex), static_cast<long>(toIndex), std::move(completion));
}

void VLStreamingManager::queueRemoveItemAtIndex(std::int64_t index, Completion completion) {
    if (!chromecast_->isConnected()) return callCompletion(completion, false);
    chromecast_->removeQueueItemWithAtIndex(static_cast<long>(index), std::move(completion));
}

// With no receiver there is no queue left to empty, so this reports success where the other
// commands report failure.
void VLStreamingManager::queueRemoveItemsWithSuccess(QueueSuccess success, QueueFailure failure) {
    if (!chromecast_->isConnected()) {
        if (success) success();
        return;
    }
    chromecast_->removeQueueItemsWithCompletion(
        [success = std::move(success), failure = std::move(failure)](bool done) {
            if (!done)
                callQueueFailure(failure);
            else if (success)
                success();
        });
}

void VLStreamingManager::setRepeatMode(unsigned long long mode, Completion completion) {
    if (!chromecast_->isConnected()) return callCompletion(completion, false);
    chromecast_->setRepeatMode(static_cast<long>(mode), std::move(completion));
}

unsigned long long VLStreamingManager::repeatMode() const {
    return static_cast<unsigned long long>(chromecast_->repeatMode());
}

std::int64_t VLStreamingManager::currentItemIdx() const {
    // The marker is the largest 64-bit value, not -1, so callers must compare against it before
    // using the result as an index.
    if (!chromecast_->isConnected()) return kVLStreamingNoQueueIndex;
    return chromecast_->currentItemIdx();
}

unsigned long long VLStreamingManager::queueItemsCount() const {
    if (!chromecast_->isConnected()) return 0;
    const long n = chromecast_->numberOfQueueItems();
    // A negative count becomes 0; cast directly to unsigned, -1 would turn into an enormous queue
    // length.
    return n > 0 ? static_cast<unsigned long long>(n) : 0;
}

// Nullopt means no connection or no such item. An item that exists but carries no details gives an
// empty dictionary instead, so callers should test for the two separately.
std::optional<pf::Dictionary> VLStreamingManager::queueItemInfoForIndex(std::int64_t index) const {
    if (!chromecast_->isConnected()) return std::nullopt;
    auto media = chromecast_->mediaInformationForItemAtIndex(static_cast<long>(index));
    if (!media) return std::nullopt;
    pf::Dictionary info;
    if (const auto& metadata = media->metadata()) {
        auto title = metadata->stringForKey(pf::kCastMetadataKeyTitle);
        auto subtitle = metadata->stringForKey(pf::kCastMetadataKeySubtitle);
        if (title && !title->empty()) info.set(kVLQueueItemInfoTitle, *title);
        if (subtitle && !subtitle->empty()) info.set(kVLQueueItemInfoSubtitle, *subtitle);
        // Only the first image is used, and the thumbnail is stored as a URL object while the
        // other entries are strings. An address that does not parse leaves the key out.
        if (!metadata->images().empty())
            if (auto url = pf::URL::URLWithString(metadata->images().front().url))
                info.set(kVLQueueItemInfoThumbnail, pf::Value(pf::ObjectPtr(url)));
    }
    if (!media->contentType().empty()) info.set(kVLQueueItemInfoType, media->contentType());
    return info;
}
