// Full-size photos, one at a time on the pictures queue. The photo the user
// looks at goes first; one wanted in the photo library is tagged 1050 so that
// trimming keeps it. Requests are found by their image item's URL: the
// request's own URL is absolute with a hosted agent and would never match.

#include "app/core/VLBaseItem.h"
#include "app/core/VLCacheManager.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/core/VLPhotoItem.h"
#include "app/foundation/NSURL_Additions.h"
#include "app/foundation/VLFileLog.h"
#include "app/http/RQEProgressDelegate.h"
#include "app/netmanager/VLNetManagerImageDownloadDelegate.h"
#include "app/netmanager/VLRequestBuilder.h"
#include "app/notifications/VLNotificationConstants.h"
#include "app/transfers/VLNetManager+DownloadPrivate.h"
#include "app/transfers/VLNetManager+Downloads.h"
#include "app/webservice/VLFileOperationConstants.h"
#include "app/webservice/VLFileOperationServices.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/store/ManagedObjectID.h"

using namespace vltransfer;

namespace {

constexpr char kImageFinishedSelector[] = "pictureItemDownloadFinished:";
constexpr char kImageFailedSelector[] = "pictureItemDownloadFailed:";
constexpr char kInvalidPhotoName[] = "InvalidPhotoName";

// The result is a list of its own that keeps the requests alive, so callers can cancel requests or
// queue new ones while they walk it. Without a queue it is empty and the callers' loops do
// nothing.
std::vector<std::shared_ptr<RQEHTTPRequest>> pictureRequests(const VLNetManager& net) {
    std::vector<std::shared_ptr<RQEHTTPRequest>> out;
    if (!net.picturesQueue) return out;
    for (const auto& operation : net.picturesQueue->operations())
        if (auto request = requestOf(operation)) out.push_back(request);
    return out;
}

std::shared_ptr<VLBaseItem> imageItemOf(const RQEHTTPRequest& request) {
    const pf::Dictionary* info = userInfoOf(request);
    return info ? baseItemOf((*info)[kVLNetManImageInfoImageItemKey]) : nullptr;
}

std::optional<std::string> imageDownloadPath(const RQEHTTPRequest& request) {
    const pf::Dictionary* info = userInfoOf(request);
    return info ? stringFor(*info, kVLNetManImageInfoDownloadPathKey) : std::nullopt;
}

bool isImageRequestFor(const RQEHTTPRequest& request, const std::optional<std::string>& url) {
    // Two empty optionals compare equal, so without this test a missing URL would match the first
    // request whose item has no URL either.
    if (!url) return false;
    const auto item = imageItemOf(request);
    return item && item->url() == url;
}

/// Its object is gone from the store (deleted, or no longer to be found).
bool isGoneFromTheStore(const VLBaseItem& item) {
    if (item.isDeleted()) return true;
    const auto context = item.managedObjectContext();
    if (!context) return true;
    const pf::ManagedObjectIDPtr identity = item.objectID();
    // An object not yet saved has a temporary ID, by which the store cannot find it; it counts as
    // present rather than deleted.
    if (!identity || identity->isTemporaryID()) return false;
    bool exists = false;
    // The lookup runs on the context's own queue. The call waits for the block, which is why the
    // block may write to a local by reference.
    context->performBlockAndWait([&] { exists = context->existingObjectWithID(identity) != nullptr; });
    return !exists;
}

std::string photoName(const std::shared_ptr<VLBaseItem>& item) {
    if (auto photo = std::dynamic_pointer_cast<VLPhotoItem>(item))
        if (auto name = photo->name(); name && !name->empty()) return *name;
    return kInvalidPhotoName;
}

/// The image's outcome to the receiver, on a secondary thread.
void tellImageOutcome(const VLNetManager& net, const RQEHTTPRequest& request, bool success) {
    // The manager holds its receiver weakly. The strong reference taken here goes into the block,
    // so the receiver lives until it has been told; when it is already gone, nothing is sent.
    const auto receiver = net.imageDwnloadDelegate.lock();
    if (!receiver) return;
    pf::Dictionary outcome = userInfoOf(request) ? *userInfoOf(request) : pf::Dictionary{};
    outcome.set(kVLNetManImageInfoSuccessKey, success);
    auto delegate = app();
    auto queue = delegate ? delegate->sharedOperationQueue() : nullptr;
    auto run = [receiver, outcome] { receiver->imageDownloadFinished(outcome); };
    if (queue)
        queue->addOperationWithBlock(run);
    else
        pf::DispatchQueue::global().async(run);
}

pf::Dictionary imageActivityInfo(const RQEHTTPRequest& request, const std::shared_ptr<VLBaseItem>& item,
                                 long complete) {
    pf::Dictionary info = vlfileops::activities()->convertDictionaryForActivityNotification(
        userInfoOf(request) ? *userInfoOf(request) : pf::Dictionary{});
    info.set(kVLNotificationCompletionTimeKey, pf::Date::now());
    info.set(kVLNotificationActivityNrOfCompleteItemsKey, static_cast<long long>(complete));
    info.set(kVLNotificationActivitySourceFilesKey, photoName(item));
    return info;
}

}  // namespace

void VLNetManager::downloadImageItem(const ItemPtr& item, const std::string& downloadPath,
                                     bool isDownloadingForCameraRoll) {
    if (!item || item->isLibraryAsset()) return;
    downloadImageItem(item, downloadPath, pf::OperationQueuePriorityNormal, isDownloadingForCameraRoll);
}

void VLNetManager::downloadImageItem(const ItemPtr& item, const std::string& downloadPath, long priority,
                                     bool isDownloadingForCameraRoll) {
    if (!item || !picturesQueue) return;
    // The same picture is not queued twice. A cancelled request does not count, since it can stay
    // on the queue for a while and must not keep a new download of the picture out.
    for (const auto& request : pictureRequests(*this))
        if (!request->isCancelled() && isImageRequestFor(*request, item->url())) return;
    const pf::URLPtr url = quillonAbsoluteURLForRelativePath(item->itemUrl().value_or(""));
    if (!url) return;
    VLRequestBuilder builder(url);
    // The user info is the way back from a request to its picture: matching, file removal and both
    // end callbacks read the item, the path or the camera flag from here.
    builder.setUserInfo(pf::Dictionary{{kVLNetManImageInfoImageItemKey, pf::Value(item)},
                                       {kVLNetManImageInfoDownloadPathKey, downloadPath},
                                       {kVLNetManImageInfoSaveToCameraKey, isDownloadingForCameraRoll}});
    const std::shared_ptr<RQEHTTPRequest> request = builder.makeRQEHTTPRequest();
    request->setDownloadDestinationPath(downloadPath);
    request->setAllowResumeForFileDownloads(true);
    request->setDelegate(transferRequestDelegate());
    request->setDownloadProgressDelegate(std::dynamic_pointer_cast<RQEProgressDelegate>(item));
    request->setTag(isDownloadingForCameraRoll ? kCameraRollImageTag : kOtherImageTag);
    request->setQueuePriority(priority);
    request->setShowAccurateProgress(true);
    request->setDidFinishSelector(kImageFinishedSelector);
    request->setDidFailSelector(kImageFailedSelector);
    // Marked before the request is queued. A request that ends at once clears the mark in its
    // callback; marking afterwards could leave the item downloading for good.
    item->setDownloading(true);
    picturesQueue->addOperation(request);
    suspendAutoUploads();
}

// Works in two passes. Say A runs, B waits, and C is wanted and waiting: the first pass puts C at
// very high and A and B at normal; the second copies A, cancels it and queues the copy at normal.
// The running slot is then free and C is next to take it.
void VLNetManager::switchToDownloadingImageItem(const ItemPtr& item) {
    if (!item || !picturesQueue) return;
    const std::optional<std::string> wanted = item->itemUrl();
    bool matched = false;
    for (const auto& request : pictureRequests(*this)) {
        const bool match = isImageRequestFor(*request, wanted);
        matched = matched || match;
        request->setQueuePriority(match ? pf::OperationQueuePriorityVeryHigh : pf::OperationQueuePriorityNormal);
    }
    if (!matched)
        downloadImageItem(item, VLCacheManager::sharedInstance()->downloadPathForImageAtUrl(wanted.value_or("")),
                          pf::OperationQueuePriorityVeryHigh, false);
    // What runs now makes way: it goes again behind the wanted image, as a copy.
    for (const auto& request : pictureRequests(*this)) {
        if (!request->isExecuting() || request->isCancelled() || isImageRequestFor(*request, wanted)) continue;
        // An operation runs once and cannot be queued again after a cancel, hence the copy. The
        // partial file is left in place, and requests from downloadImageItem allow a resume.
        const std::shared_ptr<RQEHTTPRequest> again = request->copy();
        again->setDownloadProgressDelegate(request->downloadProgressDelegate());
        again->setSecondDownloadProgressDelegate(request->secondDownloadProgressDelegate());
        again->setQueuePriority(pf::OperationQueuePriorityNormal);
        request->cancel();
        picturesQueue->addOperation(again);
    }
}

// High lies below the very high of switchToDownloadingImageItem, so a picture moves ahead of the
// normal ones without overtaking the one being looked at. An item that is not queued changes
// nothing.
void VLNetManager::increasePriorityOfImageItem(const ItemPtr& item) {
    if (!item) return;
    for (const auto& request : pictureRequests(*this)) {
        if (!isImageRequestFor(*request, item->itemUrl())) continue;
        request->setQueuePriority(pf::OperationQueuePriorityHigh);
        return;
    }
}

// Unlike downloadImageItem, these requests report through blocks: the outcome goes to the image
// receiver with the caller's own dictionary, and neither the activity list nor the item's
// downloading mark is touched. An entry that is no dictionary, or whose item is missing or gives
// no URL, is skipped.
void VLNetManager::downloadImagesWithInfos(const pf::Array& infos) {
    if (!picturesQueue) return;
    for (const pf::Value& entry : infos) {
        const pf::Dictionary* info = entry.dictionary();
        if (!info) continue;
        const auto item = baseItemOf((*info)[kVLNetManImageInfoImageItemKey]);
        const pf::URLPtr url = item ? quillonAbsoluteURLForRelativePath(item->itemUrl().value_or("")) : nullptr;
        if (!url) continue;
        VLRequestBuilder builder(url);
        builder.setUserInfo(*info);
        const std::shared_ptr<RQEHTTPRequest> request = builder.makeRQEHTTPRequest();
        request->setDownloadDestinationPath(stringFor(*info, kVLNetManImageInfoDownloadPathKey));
        request->setAllowResumeForFileDownloads(true);
        // The request keeps the blocks, so a strong reference to it inside them would be a cycle
        // and it would not be freed. If the manager or the request is gone by then, no one is
        // told.
        const std::weak_ptr<VLNetManager> weak = weak_from_this();
        const std::weak_ptr<RQEHTTPRequest> weakRequest = request;
        const auto tell = [weak, weakRequest](bool success) {
            auto net = weak.lock();
            auto done = weakRequest.lock();
            if (net && done) tellImageOutcome(*net, *done, success);
        };
        request->setCompletionBlock([tell] { tell(true); });
        request->setFailedBlock([tell] { tell(false); });
        picturesQueue->addOperation(request);
    }
}

// With `suspend` the partly loaded file stays for a later resume; without it the file goes too.
// Stops at the first match.
void VLNetManager::cancelImageItem(const ItemPtr& item, bool suspend) {
    if (!item) return;
    for (const auto& request : pictureRequests(*this)) {
        if (!isImageRequestFor(*request, item->itemUrl())) continue;
        request->cancel();
        if (!suspend) removeFile(imageDownloadPath(*request));
        return;
    }
}

void VLNetManager::cancelAllImageExcludingSaveToCameraRollItemsAndSuspend(bool suspend) {
    for (const auto& request : pictureRequests(*this)) {
        // Requests tagged for the camera roll keep running and keep their file, whatever `suspend`
        // says.
        if (request->tag() == kCameraRollImageTag) continue;
        request->cancel();
        if (!suspend) removeFile(imageDownloadPath(*request));
    }
}

void VLNetManager::cancelAllImageItemsAndSuspend(bool suspend) {
    for (const auto& request : pictureRequests(*this)) {
        request->cancel();
        if (!suspend) removeFile(imageDownloadPath(*request));
    }
}

std::vector<VLNetManager::ItemPtr> VLNetManager::imageItemsInQueue() const {
    std::vector<ItemPtr> items;
    for (const auto& request : pictureRequests(*this)) {
        if (request->tag() == kCameraRollImageTag) continue;
        if (auto item = imageItemOf(*request)) items.push_back(item);
    }
    return items;
}

// For a picture now held by another item object with the same URL: the queued request reports to
// that object from here on. Without a matching request the item is not marked.
void VLNetManager::updateImageProgressDelegateWithItem(const ItemPtr& item) {
    if (!item) return;
    for (const auto& request : pictureRequests(*this)) {
        if (!isImageRequestFor(*request, item->itemUrl())) continue;
        request->setDownloadProgressDelegate(std::dynamic_pointer_cast<RQEProgressDelegate>(item));
        item->setDownloading(true);
        return;
    }
}

void VLNetManager::pictureItemDownloadFinished(const std::shared_ptr<RQEHTTPRequest>& request) {
    if (!request) return;
    // A refusal's body is no picture.
    const long status = request->responseStatusCode();
    // The engine calls an answer finished whatever its status. A 404 has its body removed from the
    // destination and goes to the failed callback, which books a failed activity and tells the
    // receiver false; 206, the answer to a resumed download, passes.
    if (status < 200 || status > 299) {
        removeFile(request->downloadDestinationPath());
        pictureItemDownloadFailed(request);
        return;
    }
    const auto item = imageItemOf(*request);
    // When the item was deleted while its picture loaded, the callback ends here: no mark, no
    // activity, no word to the receiver.
    if (!item || isGoneFromTheStore(*item)) return;
    item->setDownloading(false);
    const pf::Dictionary* info = userInfoOf(*request);
    // A finished picture makes an activity just when it was for the photo library; the receiver
    // below hears of both kinds.
    if (info && (*info)[kVLNetManImageInfoSaveToCameraKey].boolValue()) {
        pf::Dictionary activity = imageActivityInfo(*request, item, 1);
        activity.set(kVLNotificationActivityProgressKey, 1.0);
        vlfileops::activities()->addActivityNotification(kVLActivityTypeDownload, kVLActivityStatusTypeComplete,
                                                         activity);
    }
    tellImageOutcome(*this, *request, true);
}

// Reached from the engine, and from the finished callback for a refused download. A failure is
// booked as an activity for either kind of picture, unlike a success.
void VLNetManager::pictureItemDownloadFailed(const std::shared_ptr<RQEHTTPRequest>& request) {
    if (!request) return;
    const auto item = imageItemOf(*request);
    if (!item || isGoneFromTheStore(*item)) return;
    item->setDownloading(false);
    vlfileops::activities()->addActivityNotification(
        kVLActivityTypeDownload, request->isCancelled() ? kVLActivityStatusTypeCancelled : kVLActivityStatusTypeFailed,
        imageActivityInfo(*request, item, 0));
    if (!request->isCancelled()) tellImageOutcome(*this, *request, false);
}
