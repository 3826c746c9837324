// The receiver's play queue: loading a list from a start item, appending,
// jumping, stepping, moving, removing and the repeat mode, each skipping the
// items a Cast receiver cannot play (by the extension of their address).

#include <algorithm>
#include <array>
#include <string_view>

#include "app/casting/ChromecastDeviceController.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/toolkit/UIViewController_Additions+Router.h"
#include "app/toolkit/VLControllerQueryServices.h"
#include "platform/media/cast/CastConstants.h"

namespace {

// These texts are also the keys queueToast looks up in the language table, so rewording one
// changes the key.
constexpr char kQueueNoCompatibleItems[] = "No compatible items in queue.";
constexpr char kQueueItemsSkipped[] = "Incompatible items from queue were skipped.";
constexpr char kQueueItemsNotSupported[] = "Items not supported. Skipping them.";
// Preload of a new queue's entries, seconds; appended entries have none.
constexpr double kQueueNewPreloadTime = 2;
constexpr double kQueueAppendedPreloadTime = 0;
// The count has to follow the list: with a larger count the spare entries would be empty and match
// an address that ends in a dot. Letter case is free, since the comparison folds both sides.
constexpr std::array<std::string_view, 12> kQueueCompatibleExtensions{"AAC", "MP3", "MP4",  "WAV", "WebM", "MKV",
                                                                      "BMP", "GIF", "JPEG", "JPG", "PNG",  "WEBP"};

// Compares whole pieces, folding ASCII letters only: "webm" matches "WebM", while "jpe" matches
// neither "JPEG" nor "JPG".
bool queueExtensionMatches(std::string_view piece, std::string_view extension) {
    if (piece.size() != extension.size()) return false;
    for (std::size_t i = 0; i < piece.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(piece[i]) != lower(extension[i])) return false;
    }
    return true;
}

// One entry per item in the same order, so an index into the caller's list also holds for the
// result; playMediaItems relies on that.
ChromecastDeviceController::QueueItems queueEntries(const ChromecastDeviceController::MediaInformations& items,
                                                    double preloadTime) {
    ChromecastDeviceController::QueueItems entries;
    entries.reserve(items.size());
    for (const auto& information : items)
        entries.push_back(pf::CastQueueItem::create(information, true, 0, preloadTime));
    return entries;
}

void queueToast(ChromecastDeviceController& controller, const char* text) {
    controller.displayToastNotificationWithMessage(VLLocalizedString(text));
}

}  // namespace

// Null without a control channel. A status that is not null therefore proves the channel exists,
// which is why the methods below use the channel unchecked once they have tested the status.
pf::CastMediaStatusPtr ChromecastDeviceController::mediaStatus() const {
    return mediaControlChannel_ ? mediaControlChannel_->mediaStatus() : nullptr;
}

long ChromecastDeviceController::currentItemIdx() const {
    auto status = mediaStatus();
    if (!status) return kVLChromecastNotFoundIndex;
    const long index = status->queueIndexForItemID(status->currentItemID);
    // Any negative answer becomes the one not-found value that callers compare with.
    return index < 0 ? kVLChromecastNotFoundIndex : index;
}

long ChromecastDeviceController::repeatMode() const {
    auto status = mediaStatus();
    return status ? status->repeatMode : 0;
}

void ChromecastDeviceController::setRepeatMode(long repeatMode, Completion completion) {
    const long requestID =
        mediaControlChannel_ ? mediaControlChannel_->queueSetRepeatMode(repeatMode) : pf::kCastInvalidRequestID;
    // Reports at once whether a request was issued, not what the receiver made of it; the methods
    // that use awaitRequest pass the request on instead.
    if (completion) completion(requestID != pf::kCastInvalidRequestID);
}

long ChromecastDeviceController::numberOfQueueItems() const {
    auto status = mediaStatus();
    // Zero without a status, so range checks against this count reject any index.
    return status ? status->queueItemCount() : 0;
}

pf::CastMediaInformationPtr ChromecastDeviceController::mediaInformationForItemAtIndex(long index) const {
    auto status = mediaStatus();
    auto item = status ? status->queueItemAtIndex(index) : nullptr;
    return item ? item->mediaInformation() : nullptr;
}

bool ChromecastDeviceController::isMediaItemCompatibleWithChromecast(const pf::CastQueueItemPtr& item) const {
    // Accepts null, so callers can pass the result of a queue lookup straight in.
    if (!item || !item->mediaInformation()) return false;
    const std::string& contentID = item->mediaInformation()->contentID();
    if (contentID.empty()) return false;
    // The last "."-piece of the whole address: a query or fragment after the extension is part of it.
    const std::size_t dot = contentID.rfind('.');
    // An address ending in "song.MP3" gives "MP3" and passes, "song.mp3?x=1" gives "mp3?x=1" and
    // fails. Without a dot the whole address is compared.
    const std::string_view piece =
        dot == std::string::npos ? std::string_view(contentID) : std::string_view(contentID).substr(dot + 1);
    return std::any_of(kQueueCompatibleExtensions.begin(), kQueueCompatibleExtensions.end(),
                       [piece](std::string_view extension) { return queueExtensionMatches(piece, extension); });
}

// The item at afterIndex itself is tested first, unlike in nextCompatibleItemIndexAfterIndex. For
// a list of txt, mp3, txt, a start of 0 gives 1 and a start of 2 gives not found, as the search
// does not wrap. An empty list fails the range check.
long ChromecastDeviceController::firstCompatibleItemIndexFromArray(const QueueItems& items, long afterIndex) const {
    if (afterIndex < 0 || afterIndex >= static_cast<long>(items.size())) return kVLChromecastNotFoundIndex;
    for (long i = afterIndex; i < static_cast<long>(items.size()); ++i)
        if (isMediaItemCompatibleWithChromecast(items[static_cast<std::size_t>(i)])) return i;
    return kVLChromecastNotFoundIndex;
}

long ChromecastDeviceController::nextCompatibleItemIndexAfterIndex(long index) const {
    auto status = mediaStatus();
    const long count = numberOfQueueItems();
    if (!status || index >= count - 1) return kVLChromecastNotFoundIndex;
    // Starts after the given index, and a negative index starts at the front: -5 gives max(0, -4)
    // = 0.
    for (long i = std::max(0L, index + 1); i < count; ++i)
        if (isMediaItemCompatibleWithChromecast(status->queueItemAtIndex(i))) return i;
    return kVLChromecastNotFoundIndex;
}

long ChromecastDeviceController::previousCompatibleIndexFromQueue() const {
    auto status = mediaStatus();
    const long current = currentItemIdx();
    if (!status || current == kVLChromecastNotFoundIndex) return kVLChromecastNotFoundIndex;
    // Searches from the nearest item back to the front without wrapping; when the first item is
    // current the loop does not run.
    for (long i = current - 1; i >= 0; --i)
        if (isMediaItemCompatibleWithChromecast(status->queueItemAtIndex(i))) return i;
    return kVLChromecastNotFoundIndex;
}

void ChromecastDeviceController::playMediaItems(const MediaInformations& items, long currentIndex,
                                                Completion completion) {
    const QueueItems entries = queueEntries(items, kQueueNewPreloadTime);
    const long start = firstCompatibleItemIndexFromArray(entries, currentIndex);
    if (start == kVLChromecastNotFoundIndex) {
        queueToast(*this, kQueueNoCompatibleItems);
        return;
    }
    // The two differ only when the search passed over the requested item. With mp3, txt, mp4 and a
    // requested index of 1, the start is 2 and the user is told of the skip.
    if (start > 0 && start != currentIndex) queueToast(*this, kQueueItemsSkipped);
    // Every entry goes to the receiver, the incompatible ones too; it starts at the first it can play.
    const long requestID = mediaControlChannel_
                               ? mediaControlChannel_->queueLoadItems(entries, start, pf::kCastMediaRepeatModeUnchanged)
                               : pf::kCastInvalidRequestID;
    if (completion) completion(requestID != pf::kCastInvalidRequestID);
}

void ChromecastDeviceController::enqueueMediaItems(const MediaInformations& items, Completion completion) {
    // Inserting before the invalid item id puts the entries at the end of the queue. They are not
    // filtered here; incompatible ones are stepped over when playback moves through the queue.
    const long requestID = mediaControlChannel_
                               ? mediaControlChannel_->queueInsertItems(queueEntries(items, kQueueAppendedPreloadTime),
                                                                        pf::kCastMediaQueueInvalidItemID)
                               : pf::kCastInvalidRequestID;
    awaitRequest(requestID, completion);
}

void ChromecastDeviceController::jumpToQueueItemAtIndex(long index, Completion completion) {
    auto status = mediaStatus();
    if (!status || index < 0 || index >= numberOfQueueItems()) {
        if (completion) completion(false);
        return;
    }
    pf::CastQueueItemPtr item = status->queueItemAtIndex(index);
    if (!isMediaItemCompatibleWithChromecast(item)) {
        // The replacement is looked for only further down the queue, even when an earlier item
        // could play.
        const long next = nextCompatibleItemIndexAfterIndex(index);
        if (next == kVLChromecastNotFoundIndex) {
            (void)mediaControlChannel_->pause();
            queueToast(*this, kQueueNoCompatibleItems);
            return;
        }
        item = status->queueItemAtIndex(next);
        queueToast(*this, kQueueItemsNotSupported);
    }
    // Covers both the requested item and its replacement: the receiver is addressed by item id, so
    // an entry without a valid one cannot be jumped to.
    if (!item || item->itemID() == pf::kCastMediaQueueInvalidItemID) {
        if (completion) completion(false);
        return;
    }
    awaitRequest(mediaControlChannel_->queueJumpToItemWithID(item->itemID()), completion);
}

void ChromecastDeviceController::playNextQueueItemWithCompletion(Completion completion) {
    const long current = currentItemIdx();
    // An unknown current item is ruled out here because the search has no test for the not-found
    // value and would take it as a position.
    const long next =
        current == kVLChromecastNotFoundIndex ? kVLChromecastNotFoundIndex : nextCompatibleItemIndexAfterIndex(current);
    if (next == kVLChromecastNotFoundIndex) {
        queueToast(*this, kQueueNoCompatibleItems);
        return;
    }
    // A gap means items were passed over: from 2 to 4, item 3 was skipped.
    if (next != current + 1) queueToast(*this, kQueueItemsSkipped);
    jumpToQueueItemAtIndex(next, std::move(completion));
}

void ChromecastDeviceController::playPreviousQueueItemWithCompletion(Completion completion) {
    const long previous = previousCompatibleIndexFromQueue();
    if (previous == kVLChromecastNotFoundIndex) {
        queueToast(*this, kQueueNoCompatibleItems);
        return;
    }
    // The mirror of the forward step: from 3 back to 1, item 2 was skipped and 3 differs from 1 +
    // 1.
    if (currentItemIdx() != previous + 1) queueToast(*this, kQueueItemsSkipped);
    jumpToQueueItemAtIndex(previous, std::move(completion));
}

void ChromecastDeviceController::moveItemFromIndex(long fromIndex, long toIndex, Completion completion) {
    auto status = mediaStatus();
    const long count = numberOfQueueItems();
    if (!status || fromIndex < 0 || fromIndex >= count || toIndex < 0 || toIndex >= count) {
        if (completion) completion(false);
        return;
    }
    const long movedID = status->queueItemAtIndex(fromIndex)->itemID();
    // The request names the item to land in front of, and the invalid id stands for the end of the
    // queue, which is what a move to the last position needs.
    long beforeID = pf::kCastMediaQueueInvalidItemID;
    if (toIndex < count - 1) {
        // Moving down, the item lands before the one after the target (the target itself moves up).
        const long beforeIndex = toIndex > fromIndex ? toIndex + 1 : toIndex;
        // In A B C D E, moving B from 1 to 3 names E at index 4 and gives A C D B E; moving D from
        // 3 to 1 names B and gives A D B C E. The index plus one stays in range because the last
        // position was handled apart.
        beforeID = status->queueItemAtIndex(beforeIndex)->itemID();
    }
    awaitRequest(mediaControlChannel_->queueMoveItemWithID(movedID, beforeID), completion);
}

void ChromecastDeviceController::removeQueueItemWithAtIndex(long index, Completion completion) {
    auto status = mediaStatus();
    if (!status || index < 0 || index >= numberOfQueueItems()) {
        if (completion) completion(false);
        return;
    }
    // The index is turned into an item id from the current status, since removal works by id.
    awaitRequest(mediaControlChannel_->queueRemoveItemsWithIDs({status->queueItemAtIndex(index)->itemID()}),
                 completion);
}

void ChromecastDeviceController::removeQueueItemsWithCompletion(Completion completion) {
    auto status = mediaStatus();
    // An empty queue reports false without sending a request.
    if (!status || status->queueItemCount() == 0) {
        if (completion) completion(false);
        return;
    }
    std::vector<long> ids;
    for (const auto& item : status->queueItems) ids.push_back(item->itemID());
    awaitRequest(mediaControlChannel_->queueRemoveItemsWithIDs(ids), completion);
}

void ChromecastDeviceController::handleIncompatibleItems() {
    auto status = mediaStatus();
    const long count = numberOfQueueItems();
    const long current = currentItemIdx();
    if (status && count > 0 && current != kVLChromecastNotFoundIndex && current < count) {
        // Looks only past the current item, so a current item in last place goes straight on to
        // stopping.
        for (long i = current + 1; i < count; ++i) {
            if (isMediaItemCompatibleWithChromecast(status->queueItemAtIndex(i))) {
                // This item has just passed the compatibility test, so the jump goes to it
                // directly without a search or message of its own.
                jumpToQueueItemAtIndex(i, [](bool) {});
                return;
            }
        }
    }
    // Reached when nothing playable follows, and also without a status, with an empty queue or
    // with no known current item. Casting ends, and open modals are dismissed if there is a
    // current view controller.
    stopCastMedia();
    auto services = VLControllerQueryServicesProvider::required();
    if (auto root = services ? services->currentViewController() : nullptr) dismissModals(root, nullptr, true, [] {});
}
