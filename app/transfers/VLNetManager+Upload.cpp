// Manual uploads: every item first gets an existence check (a HEAD of its
// destination on the device, on the engine's upload queue), and what the
// device does not hold yet goes as one multipart POST to "upload.psp". The
// batch's bytes become progress notifications, its ends activities; a stored
// record (VLNetManager+UploadRecords.cpp) keeps each upload until it ended.

#include <set>

#include "app/connection/VLPelloranNetworkItem.h"
#include "app/content/VLDataManager.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLBaseItem.h"
#include "app/core/VLBaseItemConstants.h"
#include "app/core/VLFolderItem.h"
#include "app/core/VLLocalContentManager.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/core/VLPhotoItem.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/NSJSONSerialization+Additions.h"
#include "app/foundation/NSString_Additions+SettingsKeys.h"
#include "app/foundation/NSString_Additions+URLEncoding.h"
#include "app/foundation/NSURL_Additions.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLFileLog.h"
#include "app/foundation/VLRedaction.h"
#include "app/http/RQEFormDataRequest.h"
#include "app/http/RQEHTTPRequest.h"
#include "app/http/RQEProgressDelegate.h"
#include "app/netmanager/VLAutoUploadYielding.h"
#include "app/netmanager/VLRequestBuilder.h"
#include "app/notifications/VLNotificationConstants.h"
#include "app/notifications/VLNotificationsManager.h"
#include "app/notifications/VLNotificationsManagerNeighbours.h"
#include "app/toolkit/UIDevice_Additions.h"
#include "app/transfers/VLNetManager+AutoUploadPrivate.h"
#include "app/transfers/VLNetManager+DownloadPrivate.h"
#include "app/transfers/VLNetManager+UploadPrivate.h"
#include "app/transfers/VLUploadExistence.h"
#include "app/transfers/VLUploadOperation.h"
#include "app/webservice/VLBrisolaIFTTBackupStatus.h"
#include "app/webservice/VLFileOperationConstants.h"
#include "app/webservice/VLFileOperationServices.h"
#include "app/transfers/VLNetManager+Downloads.h"
#include "app/webservice/VLWebServiceConstants.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/AssetCollection.h"
#include "platform/media/AssetsLibrary.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/store/ManagedObjectContext.h"
#include "platform/ui/Device.h"

// ---- The shared state and helpers

namespace vlupload {

// One state for the whole process, made on first use. waitingLock covers the two waiting lists and
// the assets library; the byte counts, flags, checked destinations and started uploads are reached
// without it.
State& state() {
    static State s;
    return s;
}

void resetState() {
    State& s = state();
    {
        std::lock_guard lock(s.waitingLock);
        s.waitingUploads.clear();
        s.waitingAutoUploads.clear();
    }
    s.canResumeUpload = false;
    s.isCancelingUpload = false;
    s.isEnumeratingAssetsLibrary = false;
    s.manualFileSizes = s.manualBytesSent = s.manualFinishedSize = 0;
    s.startedUploads.clear();
    // The lock was released above, so taking it again cannot block this thread on itself. The next
    // assetsLibrary() call makes a new library; a reference got before this point is no longer
    // valid.
    std::lock_guard lock(s.waitingLock);
    s.assetsLibrary.reset();
}

std::vector<std::shared_ptr<RQEHTTPRequest>> uploadQueueRequests() {
    std::vector<std::shared_ptr<RQEHTTPRequest>> out;
    for (const auto& operation : RQEHTTPRequest::sharedUploadQueue()->operations())
        if (auto request = vltransfer::requestOf(operation)) out.push_back(request);
    return out;
}

// The request whose callback is running can still be on the queue, and so can others that have
// finished; neither counts as work left. With the request and one waiting operation on the queue
// the answer is no.
bool uploadQueueEmptyBut(const std::shared_ptr<RQEHTTPRequest>& request) {
    const auto operations = RQEHTTPRequest::sharedUploadQueue()->operations();
    for (const auto& operation : operations)
        if (operation != request && !operation->isFinished()) return false;
    return true;
}

void cancelUploadQueue() {
    RQEHTTPRequest::sharedUploadQueue()->cancelAllOperations();
}

void postProgress() {
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLUploadProgressNotification);
}

void postProgress(double fraction) {
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLUploadProgressNotification, nullptr,
                                                                  pf::Dictionary{{kProgressKey, fraction}});
}

std::optional<std::string> recordKeyOf(const pf::URLPtr& url) {
    if (!url) return std::nullopt;
    // A local file is known by its plain path, an asset by its whole URL. The end callbacks hold
    // the file as a file URL while startUploadRequest stores it by path, and this line brings the
    // two together.
    return url->isFileURL() ? url->path() : url->absoluteString();
}

pf::AssetsLibrary& assetsLibrary() {
    State& s = state();
    // The album walk asks for it off the main thread.
    std::lock_guard lock(s.waitingLock);
    if (!s.assetsLibrary) s.assetsLibrary = pf::AssetsLibrary::create();
    return *s.assetsLibrary;
}

void resumeAutoUploads() {
    if (auto uploads = VLAutoUploadYieldingProvider::current()) uploads->resumeAllAutoUploadTasks();
}

}  // namespace vlupload

using namespace vlupload;
using vltransfer::stringFor;
using vltransfer::userInfoOf;

namespace {

constexpr char kCheckFinishedSelector[] = "checkHeadersForItemFinished:";
constexpr char kCheckFailedSelector[] = "checkHeadersForItemFailed:";
constexpr char kUploadStartedSelector[] = "uploadRequestStarted:";
constexpr char kUploadMethod[] = "upload.psp";
constexpr double kManualUploadTimeOut = 3600;
constexpr double kRedirectProbeTimeOut = 15;
/// A NAS's upload URL answers after a few redirects; more, or a loop, is a device gone wrong.
constexpr int kMaxRedirectHops = 10;
/// The engine's connection-failure code: the upload is restarted once the connection returns.
constexpr long kConnectionFailureCode = 1;

// Checks for the automatic upload wait on a list of their own, so they do not change
// waitingUploadCount and with it the end of a manual batch. The result is a reference to the
// shared list: hold waitingLock as long as it is used.
std::vector<std::shared_ptr<VLBaseItem>>& waitingListFor(long contentType) {
    State& s = state();
    return contentType == kContentTypeAutoUploadCheck ? s.waitingAutoUploads : s.waitingUploads;
}

/// The waiting item whose `url` is the key, taken off its list; none when it is not there.
std::shared_ptr<VLBaseItem> takeWaitingItem(long contentType, const std::optional<std::string>& key, bool remove) {
    if (!key) return nullptr;
    std::lock_guard lock(state().waitingLock);
    auto& list = waitingListFor(contentType);
    for (auto it = list.begin(); it != list.end(); ++it) {
        if ((*it)->url() != key) continue;
        std::shared_ptr<VLBaseItem> item = *it;
        // Both check callbacks pass false and remove the item later by themselves: while its check
        // is being answered, the item still counts as waiting.
        if (remove) list.erase(it);
        return item;
    }
    return nullptr;
}

void removeWaitingItem(long contentType, const std::shared_ptr<VLBaseItem>& item) {
    std::lock_guard lock(state().waitingLock);
    auto& list = waitingListFor(contentType);
    for (auto it = list.begin(); it != list.end(); ++it)
        if (*it == item) {
            list.erase(it);
            return;
        }
}

std::size_t waitingUploadCount() {
    std::lock_guard lock(state().waitingLock);
    return state().waitingUploads.size();
}

long checkContentType(const RQEHTTPRequest& request) {
    const pf::Dictionary* info = userInfoOf(request);
    return info ? static_cast<long>((*info)[kContentTypeKey].integerValue()) : 0;
}

std::shared_ptr<pf::Asset> assetOf(const VLBaseItem& item) {
    return std::dynamic_pointer_cast<pf::Asset>(item.asset());
}

/// The file name of the item on the device: a photo's name, else its title; "" for the library's placeholder.
std::optional<std::string> uploadFileNameOf(const VLBaseItem& item) {
    // None and "" differ for the caller: checkHeadersForItem gives up on none and goes on with "",
    // which leaves the destination folder alone as the checked URL.
    std::optional<std::string> name = dynamic_cast<const VLPhotoItem*>(&item) ? item.name() : item.title();
    if (name && *name == kAssetsLibraryName) return std::string();
    return name;
}

/// One component of the phone's folder on the device: "/" cannot make two, "." and ".." are refused.
std::optional<std::string> safeComponent(const std::string& component) {
    if (component == "." || component == "..") return std::nullopt;
    // A slash in a name does not open a further level: "Sea/Sun" becomes the one folder "Sea_Sun".
    return pf::stringByReplacingOccurrencesOfString(component, "/", "_");
}

// For items that drop out before a request exists: they get no callback that could end the batch.
// With anything on the queue the batch is left to that request's own end.
void finishBatchIfIdle(VLNetManager& net) {
    if (RQEHTTPRequest::sharedUploadQueue()->operationCount() != 0) return;
    net.isUploading = false;
    postProgress();
}

double batchFraction() {
    const State& s = state();
    // No size known yet means 0, not a division by zero. With 1,050 bytes sent of 1,000 the result
    // below is 1.
    if (s.manualFileSizes <= 0) return 0.0;
    // The bytes sent count the form around each file too: the fraction stops at the whole.
    return std::min(1.0, static_cast<double>(s.manualBytesSent) / static_cast<double>(s.manualFileSizes));
}

void disableIdleTimer() {
    vlfileops::application()->disableIdleTimer();
}

std::shared_ptr<VLNotificationsManager> notices() {
    return VLNotificationsManager::sharedInstance();
}

/// The activity info of an upload at its start (a local file's dictionary holds its item's too).
pf::Dictionary startActivityInfo(pf::Dictionary base, const std::optional<std::string>& sourceFile,
                                 const std::string& destination) {
    // The base is taken by value, so the caller's dictionary stays unchanged. Each upload is an
    // activity of its own, hence the one source item.
    base.set(kVLNotificationActivityTypeKey, vlfileops::activities()->stringFromActivityType(kVLActivityTypeUpload));
    if (sourceFile) base.set(kVLNotificationActivitySourceFilesKey, *sourceFile);
    base.set(kVLNotificationActivityTargetFolderKey, destination);
    base.set(kVLNotificationCreationTimeKey, pf::Date::now());
    base.set(kVLNotificationActivityNrOfSourceItemsKey, 1LL);
    return base;
}

std::string fractionText(double fraction) {
    return pf::format("%.2f", fraction * 100);
}

}  // namespace

// ---- Destination

std::optional<std::string> VLNetManager::uploadDestinationPathForFolder(const std::optional<std::string>& folder) {
    // The path is built from the partition, the phone's folder and an optional subfolder, and ends
    // in a slash so that the caller can append a file name directly. Partition "/Data" and folder
    // "Sea" give "/Data/", the phone's folder and "Sea/" in turn.
    std::string partition = decodedURLString(VLDataManager::sharedInstance()->selectedPartition());
    // With no partition selected, the one stored for the automatic upload is used; with neither,
    // the path starts at the phone's folder.
    if (partition.empty())
        partition = pf::UserDefaults::standardUserDefaults()
                        ->stringForKey(kUserDefaultAutoUploadDefaultPartitionKey)
                        .value_or("");
    const auto device = pf::Device::currentDevice();
    const std::optional<std::string> phone =
        safeComponent(pf::format("%@ (%@)", device ? device->name() : std::string(), getMacAddress().value_or("")));
    const std::optional<std::string> sub = safeComponent(folder.value_or(""));
    // The phone's part has brackets around the MAC address and so cannot be "." or ".."; it is a
    // refused subfolder that leads here.
    if (!phone || !sub) {
        VLFileLog(VLLogLevelDebug, VLLogContextSys, "Upload refused: folder name %@ leaves the phone's folder",
                  pf::Value(folder.value_or("")));
        return std::nullopt;
    }
    std::string suffix = "/" + *phone + "/";
    if (!sub->empty()) suffix += *sub + "/";
    return partition + encodedURLString(suffix);
}

// ---- Selection

void VLNetManager::uploadItems(const std::vector<ItemPtr>& items) {
    // A new batch clears the cancel flag of the last one; left set, uploadRequestFinished and
    // uploadRequestDidSendBytes would ignore the answers and bytes of this batch.
    State& s = state();
    s.canResumeUpload = false;
    s.isCancelingUpload = false;
    bool lastFolderEmpty = false;
    std::vector<ItemPtr> albums;
    for (const ItemPtr& element : items) {
        if (!element) continue;
        const auto folder = std::dynamic_pointer_cast<VLFolderItem>(element);
        if (!folder) {
            checkHeadersForItem(element);
            continue;
        }
        if (folder->isLibraryAsset()) {
            // Albums are gathered and walked together after the loop, since one pass over the
            // assets library serves them all.
            albums.push_back(folder);
            continue;
        }
        // Taken as empty until a file of it goes to a check. Each folder starts the answer anew,
        // so the last one decides: an empty folder followed by a full one posts no progress below.
        lastFolderEmpty = true;
        for (const ItemPtr& file :
             VLLocalContentManager::sharedInstance()->fetchContentOfSandBoxedFolder(folder->folderAbsUrl())) {
            if (!file || VLLocalContentManager::isURLATemporaryFile(file->url().value_or(""))) continue;
            // The folder name must be set before the check, which builds the destination from it.
            file->setContainingFolderName(folder->folderName());
            checkHeadersForItem(file);
            lastFolderEmpty = false;
        }
    }
    if (!albums.empty()) uploadAllItemsFromGroups(albums);
    if (lastFolderEmpty) pf::RunLoop::main().perform([] { postProgress(); });
}

void VLNetManager::uploadAllItemsFromGroups(const std::vector<ItemPtr>& albums) {
    // Albums are found again by name, so two albums of one name are both walked.
    auto wanted = std::make_shared<std::set<std::string>>();
    for (const ItemPtr& album : albums)
        if (const auto folder = std::dynamic_pointer_cast<VLFolderItem>(album))
            if (folder->folderName()) wanted->insert(*folder->folderName());
    // While this is set, batchIsOverBut says no, so a quick upload cannot end the batch before the
    // walk has delivered its items.
    state().isEnumeratingAssetsLibrary = true;
    const std::weak_ptr<VLNetManager> weak = weak_from_this();
    auto collected = std::make_shared<std::vector<ItemPtr>>();
    // Runs on the main thread when the walk ends, is cancelled or fails. It moves the collected
    // items out, so a second run finds an empty list and does no more than clear the flag and post
    // progress.
    const auto handOver = [weak, collected] {
        auto net = weak.lock();
        if (!net) return;
        State& s = state();
        if (s.isCancelingUpload) collected->clear();
        const std::vector<ItemPtr> items = std::move(*collected);
        collected->clear();
        for (std::size_t i = 0; i < items.size(); ++i) {
            // Cleared before the last check, not after it: in the background the check runs to its
            // end inside the call, and its callback must see the walk as over to be able to end
            // the batch.
            if (i + 1 == items.size()) s.isEnumeratingAssetsLibrary = false;
            net->checkHeadersForItem(items[i]);
        }
        s.isEnumeratingAssetsLibrary = false;
        if (items.empty()) postProgress();
    };
    pf::DispatchQueue::global().async([wanted, collected, handOver] {
        assetsLibrary().enumerateGroupsWithTypes(
            pf::AssetsGroupAll,
            [wanted, collected, handOver](const pf::AssetsGroupPtr& group, bool* stop) {
                if (!group) {
                    // Queued behind every item's making: they are all there when it runs.
                    pf::RunLoop::main().perform(handOver);
                    return;
                }
                // A cancel during the walk still hands over: the flag makes handOver drop what was
                // collected and end the walk's hold on the batch.
                if (state().isCancelingUpload) {
                    *stop = true;
                    pf::RunLoop::main().perform(handOver);
                    return;
                }
                if (!wanted->count(group->name())) return;
                const std::string album = group->name();
                group->enumerateAssetsUsingBlock([&](const pf::AssetPtr& asset, std::size_t, bool* stopAssets) {
                    if (!asset) return;
                    if (state().isCancelingUpload) {
                        *stopAssets = true;
                        return;
                    }
                    // The items are made on the main thread, one block per asset. The blocks
                    // capture the asset, the album name and the pointer to the list by value, as
                    // this frame may be gone when they run.
                    pf::RunLoop::main().perform([asset, album, collected] {
                        const auto representation = asset->defaultRepresentation();
                        const bool photo = asset->type() == pf::kAssetTypePhoto;
                        ItemPtr item;
                        if (photo) {
                            auto p = VLPhotoItem::photoItem();
                            if (p && representation) p->setName(representation->filename());
                            item = p;
                        } else {
                            auto v = VLVideoItem::videoItem();
                            if (v && asset->duration()) v->setDuration(*asset->duration());
                            item = v;
                        }
                        if (!item) return;
                        item->setThumbImage(asset->aspectRatioThumbnail());
                        if (representation) {
                            item->setTitle(representation->filename());
                            // A negative size becomes 0; cast as it is, it would turn into a huge
                            // unsigned number and spoil the size comparison of the check.
                            item->setSize(static_cast<unsigned long long>(std::max(0LL, representation->size())));
                            if (representation->url()) item->setUrl(representation->url()->absoluteString());
                        }
                        item->setIsLibraryAsset(true);
                        item->setAsset(asset);
                        item->setContainingFolderName(album);
                        collected->push_back(item);
                    });
                });
            },
            [handOver](const pf::ErrorPtr& error) {
                VLFileLog(VLLogLevelDebug, VLLogContextSys, "Erorr: %@", pf::Value(error));
                pf::RunLoop::main().perform(handOver);
            });
    });
}

// ---- Photo-library collections

namespace {

/// The camera roll's title, for a collection without one (the collection fetch is safe off the main thread).
std::string cameraRollTitle() {
    for (const auto& roll : pf::AssetCollection::fetchAssetCollectionsWithType(
             pf::AssetCollectionType::SmartAlbum, pf::AssetCollectionSubtypeSmartAlbumUserLibrary))
        if (roll && roll->assetCollectionSubtype() == pf::AssetCollectionSubtypeSmartAlbumUserLibrary)
            return roll->localizedTitle();
    return {};
}

}  // namespace

VLNetManager::ItemPtr VLNetManager::mediaItemFromAsset(const pf::AssetPtr& asset,
                                                       const pf::AssetCollectionPtr& collection,
                                                       const std::shared_ptr<pf::ManagedObjectContext>& context) {
    if (!asset || !context) return nullptr;
    std::string folder = collection ? collection->localizedTitle() : std::string();
    if (folder.empty()) folder = cameraRollTitle();
    const std::string localIdentifier = asset->localIdentifier();
    // Keeps the part before the first slash: "ABC/L0/001" gives "ABC", and an identifier without a
    // slash stays whole.
    const std::string identifier = localIdentifier.substr(0, localIdentifier.find('/'));
    const bool photo = asset->mediaType() == pf::AssetMediaType::Image;
    const std::string url = pf::format(
        photo ? "assets-library://asset/asset.JPG?id=%@&ext=JPG" : "assets-library://asset/asset.MOV?id=%@&ext=MOV",
        identifier);
    // The size is stored as 0 because it is not asked for here. No file on the device is shorter
    // than that, so while it stays 0 noteCheckedDestination cannot take a file for a partial copy
    // of this item.
    pf::Dictionary entity{{kVLBaseItemId, identifier},
                          {kVLBaseItemSize, 0LL},
                          {kVLBaseItemIsLibraryAsset, true},
                          {kVLBaseItemContainingFolderName, folder},
                          {photo ? kVLBaseItemSubclassName : kVLBaseItemTitle, std::string(kAssetsLibraryName)},
                          {kVLBaseItemUrl, url}};
    if (const auto modified = asset->modificationDate()) {
        entity.set(kVLBaseItemFileCreationDate, *modified);
        entity.set(kVLBaseItemLastModifiedDate, *modified);
    }
    ItemPtr item;
    if (photo) {
        item = VLPhotoItem::itemWithDictionary(entity, context);
    } else {
        if (const auto duration = asset->duration(); duration && *duration != 0)
            entity.set(kVLBaseItemSubclassDuration, *duration);
        item = VLVideoItem::itemWithDictionary(entity, context);
    }
    if (item) item->setAssetURL(pf::URL::URLWithString(url));
    return item;
}

void VLNetManager::uploadAllPHItemsFromGroup(const pf::AssetCollectionPtr& collection) {
    const pf::AssetFetchResultPtr assets =
        collection ? pf::AssetCollection::fetchAssetsInAssetCollection(collection) : nullptr;
    const auto delegate = vltransfer::app();
    const auto threaded = delegate ? delegate->threadedContext() : nullptr;
    const auto main = delegate ? delegate->managedObjectContext() : nullptr;
    // With nothing to send or no context to work in, the listeners still get their progress
    // notification, or they would wait for a batch that does not start.
    if (!assets || assets->count() == 0 || !threaded || !main) {
        pf::RunLoop::main().perform([] { postProgress(); });
        return;
    }
    // The batch is not over while items are still being made.
    state().isEnumeratingAssetsLibrary = true;
    const std::weak_ptr<VLNetManager> weak = weak_from_this();
    // Items are made and saved on the background context's queue and used on the main thread.
    // Managed objects belong to their context, so just the object ID crosses over and the main
    // context fetches its own copy.
    threaded->performBlock([weak, assets, collection, threaded, main] {
        const auto handOver = [weak, main](const pf::ManagedObjectIDPtr& id, bool last) {
            pf::RunLoop::main().perform([weak, main, id, last] {
                auto net = weak.lock();
                // As with the albums, the flag falls before the last item's check. This happens
                // even when that item could not be made, since a null ID is handed over too.
                if (last) state().isEnumeratingAssetsLibrary = false;
                auto item = net && id ? std::dynamic_pointer_cast<VLBaseItem>(main->existingObjectWithID(id)) : nullptr;
                if (item) {
                    // The asset's address is the item's own, not stored: this context's copy has it from its URL.
                    if (!item->assetURL() && item->url()) item->setAssetURL(pf::URL::URLWithString(*item->url()));
                    net->checkHeadersForItem(item);
                }
                if (last) postProgress();
            });
        };
        // Held for the whole loop, so the manager does not vanish half-way. If it is gone at the
        // start, no items are made, but the blocks still run and clear the flag.
        auto net = weak.lock();
        const std::size_t count = assets->count();
        for (std::size_t i = 0; i < count; ++i) {
            const ItemPtr item =
                net ? net->mediaItemFromAsset(assets->objectAtIndex(i), collection, threaded) : nullptr;
            pf::ErrorPtr error;
            // Saved before the ID is read: the save turns a temporary ID into a permanent one, and
            // the main context can find the object once it is in the store.
            if (item && threaded->hasChanges() && !threaded->save(&error))
                VLFileLog(VLLogLevelDebug, VLLogContextSys, "Updating database failed with error: %@",
                          pf::Value(error));
            handOver(item ? item->objectID() : nullptr, i + 1 == count);
        }
    });
}

// ---- Existence check

void VLNetManager::checkHeadersForItem(const ItemPtr& item) {
    if (!item) return;
    if (!item->url()) {
        finishBatchIfIdle(*this);
        return;
    }
    const std::optional<std::string> name = uploadFileNameOf(*item);
    if (!name) return;
    const std::optional<std::string> destination = uploadDestinationPathForFolder(item->containingFolderName());
    if (!destination) {
        finishBatchIfIdle(*this);
        return;
    }
    const pf::URLPtr absolute = quillonAbsoluteURLForRelativePath(*destination + encodedURLString(*name));
    const long contentType = static_cast<long>(item->contentType());
    {
        // On the list before the request starts: the synchronous start below calls back inside
        // this method, and a callback that does not find its item returns without uploading it.
        std::lock_guard lock(state().waitingLock);
        waitingListFor(contentType).push_back(item);
    }
    VLRequestBuilder builder(absolute);
    builder.setRequestMethod("HEAD");
    // kRelativeURLKey holds the item's own URL and is the key by which takeWaitingItem finds it;
    // the absolute one is the address asked.
    builder.setUserInfo(pf::Dictionary{{kAbsoluteURLKey, absolute ? absolute->absoluteString() : std::string()},
                                       {kRelativeURLKey, *item->url()},
                                       {kContentTypeKey, static_cast<long long>(contentType)}});
    const std::shared_ptr<RQEHTTPRequest> request = builder.makeRQEHTTPRequest();
    request->setIsUploadRequest(true);
    request->setDelegate(uploadRequestDelegate());
    request->setDidFinishSelector(kCheckFinishedSelector);
    request->setDidFailSelector(kCheckFailedSelector);
    if (transferEnvironment()->isApplicationInBackground())
        request->startSynchronous();
    else
        request->startAsynchronous();
}

namespace {

/// The record key of a manual upload's item: its asset's URL, else its file's path.
std::optional<std::string> uploadRecordKeyOf(const VLBaseItem& item) {
    // This must be the same key startUploadRequest builds, the plain path or the asset's URL, or
    // the finding stored by noteCheckedDestination would not be picked up.
    if (!item.isLibraryAsset()) return item.url();
    const auto asset = assetOf(item);
    const auto representation = asset ? asset->defaultRepresentation() : nullptr;
    if (representation && representation->url()) return representation->url()->absoluteString();
    if (item.assetURL()) return item.assetURL()->absoluteString();
    return std::nullopt;
}

/// What the existence check found where the upload goes. A file of another
/// size is replaced only when this application's own record shows it began
/// sending there to a free name and the file is shorter than the source:
/// then it is that upload's partial. Any other file stays, and the device's
/// refusal tells the user.
void noteCheckedDestination(const RQEHTTPRequest& check, const VLBaseItem& item) {
    const std::optional<std::string> key = uploadRecordKeyOf(item);
    if (!key) return;
    State::Destination found;
    const long status = check.responseStatusCode();
    // A 404 alone shows the name to be free. After a server error neither this mark nor the force
    // mark is set.
    found.free = status == 404;
    if (status >= 200 && status <= 299) {
        const std::string length = check.responseHeader("Content-Length").value_or("");
        // Digits only and at most 19 of them: each such number fits an unsigned 64-bit integer, so
        // stoull cannot throw. A missing or odd header means the length is unknown and the file is
        // not replaced.
        const bool counted =
            !length.empty() && length.size() < 20 && length.find_first_not_of("0123456789") == std::string::npos;
        // With a source of 1,000 bytes, 400 on the device is shorter and may be the partial; 1,200
        // is some other file and stays.
        const bool shorter = counted && std::stoull(length) < item.size();
        found.force = shorter && uploadRecordSentToFreeName(*key, item.isLibraryAsset(), item.containingFolderName());
        if (found.force)
            VLFileLog(VLLogLevelDebug, VLLogContextSys, "The device holds this upload's partial copy: replaced");
    }
    state().checkedDestinations[*key] = found;
}

}  // namespace

void VLNetManager::checkHeadersForItemFinished(const std::shared_ptr<RQEHTTPRequest>& request) {
    if (!request) return;
    const pf::Dictionary* info = userInfoOf(*request);
    const std::optional<std::string> relative = info ? stringFor(*info, kRelativeURLKey) : std::nullopt;
    const long contentType = checkContentType(*request);
    // Looked up without removal: moreComming and the test for the batch's end both rely on the
    // item being counted until uploadItem has returned.
    const std::shared_ptr<VLBaseItem> item = takeWaitingItem(contentType, relative, false);
    if (!item) return;
    // The device has the file already, so no upload follows. For a manual item the stored record
    // goes, or a later restart would take it up again.
    if (VLDeviceHoldsFileOfSize(request->responseStatusCode(), request->responseHeader("Content-Length"),
                                item->size())) {
        VLFileLog(VLLogLevelDebug, VLLogContextSys, "File %@ is already on the device", pf::Value(*relative));
        if (contentType != kContentTypeAutoUploadCheck) {
            const auto asset = assetOf(*item);
            const auto representation = asset ? asset->defaultRepresentation() : nullptr;
            removeFromDatabaseItemWithURL(
                item->isLibraryAsset() && representation ? representation->url() : pf::URL::fileURLWithPath(*relative));
        }
        // Worked out before the item leaves the list, so a count of 1 means the item itself and
        // nothing else waiting.
        const bool lastWork =
            uploadQueueEmptyBut(request) && waitingUploadCount() == 1 && !state().isEnumeratingAssetsLibrary;
        removeWaitingItem(contentType, item);
        if (lastWork) {
            isUploading = false;
            postProgress();
        }
        return;
    }
    // The finding must be stored before uploadItem, whose request reads it for the force flag. An
    // automatic check leaves none.
    if (contentType != kContentTypeAutoUploadCheck) noteCheckedDestination(*request, *item);
    uploadItem(item);
    removeWaitingItem(contentType, item);
}

void VLNetManager::checkHeadersForItemFailed(const std::shared_ptr<RQEHTTPRequest>& request) {
    if (!request) return;
    VLFileLog(VLLogLevelDebug, VLLogContextSys, "Check headers failed with error: %@", pf::Value(request->error()));
    const pf::Dictionary* info = userInfoOf(*request);
    const std::optional<std::string> relative = info ? stringFor(*info, kRelativeURLKey) : std::nullopt;
    const long contentType = checkContentType(*request);
    const std::shared_ptr<VLBaseItem> item = takeWaitingItem(contentType, relative, false);
    if (!item) return;
    // The user cancelled it with the rest: nothing to restart.
    if (contentType != kContentTypeAutoUploadCheck && !state().isCancelingUpload) {
        const bool only = waitingUploadCount() == 1;
        const auto asset = assetOf(*item);
        const auto representation = asset ? asset->defaultRepresentation() : nullptr;
        // An asset is recorded under its representation's URL or, failing that, the URL the item
        // holds; with neither there is nothing to restart from and no record is made.
        if (item->isLibraryAsset()) {
            // A failed check keeps the upload for a later restart.
            if (representation && representation->url())
                addToDatabaseItemWithURL(representation->url()->absoluteString(), true, only,
                                         item->containingFolderName(), isItemAutoUploaded(item));
            else if (item->assetURL())
                addToDatabaseItemWithURL(item->assetURL()->absoluteString(), true, only, item->containingFolderName(),
                                         isItemAutoUploaded(item));
        } else {
            addToDatabaseItemWithURL(*relative, false, only, item->containingFolderName(), isItemAutoUploaded(item));
        }
    }
    removeWaitingItem(contentType, item);
    if (uploadQueueEmptyBut(request)) {
        isUploading = false;
        postProgress();
    }
}

// ---- The upload request

void VLNetManager::uploadItem(const ItemPtr& item) {
    if (!item) return;
    // The item is still on the waiting list, so 1 means it is the last. With three waiting, the
    // upload is told that more come.
    const bool moreComming = waitingUploadCount() != 1;
    if (item->isLibraryAsset()) {
        const auto asset = assetOf(*item);
        if (asset && asset->defaultRepresentation()) {
            uploadAssetRepresentation(asset->defaultRepresentation(), item->containingFolderName(),
                                      item->itemContentType(), moreComming);
        } else {
            const std::weak_ptr<VLNetManager> weak = weak_from_this();
            const std::optional<std::string> folder = item->containingFolderName();
            const long contentType = item->itemContentType();
            // An item that carries no asset object is looked up by its URL. The answer comes
            // later, so folder, type and moreComming are taken now, while the item still counts as
            // waiting.
            assetsLibrary().assetForURL(
                item->assetURL(),
                [weak, folder, contentType, moreComming](const pf::AssetPtr& found) {
                    pf::RunLoop::main().perform([weak, folder, contentType, moreComming, found] {
                        auto net = weak.lock();
                        if (net && found && found->defaultRepresentation())
                            net->uploadAssetRepresentation(found->defaultRepresentation(), folder, contentType,
                                                           moreComming);
                    });
                },
                [](const pf::ErrorPtr& error) {
                    VLFileLog(VLLogLevelDebug, VLLogContextSys,
                              "Error while trying to fetch an asset item from the assets library. Reason: %@ ",
                              pf::Value(error));
                });
        }
    } else {
        uploadSandboxedItem(item, moreComming);
    }
    disableIdleTimer();
}

namespace {

// Holds what an upload needs by value, so it can wait in a closure while the upload URL is looked
// up. Either `path` or `representation` is set, and the code below tells the two kinds apart by
// `path`.
struct UploadSource {
    std::optional<std::string> path;                          // a local file
    std::shared_ptr<pf::AssetRepresentation> representation;  // or an asset
    std::string fileName;
    std::string destination;
    long long size = 0;
    pf::Dictionary userInfo;
    bool moreComming = false;
};

}  // namespace

/// Builds and queues the form request once the upload URL is known (none: the request fails at once).
static void startUploadRequest(VLNetManager& net, const UploadSource& source, const pf::URLPtr& url) {
    const std::string recordKey = source.path ? *source.path
                                  : source.representation && source.representation->url()
                                      ? source.representation->url()->absoluteString()
                                      : std::string();
    // The finding serves one upload: it is removed here, so a later upload of the same source
    // depends on a check of its own.
    State::Destination checked;
    if (auto it = state().checkedDestinations.find(recordKey); it != state().checkedDestinations.end()) {
        checked = it->second;
        state().checkedDestinations.erase(it);
    }
    auto request = RQEFormDataRequest::requestWithURL(url);
    VLRequestBuilder(url).applyConnectionSettings(*request);
    request->setPostFormat(RQEPostFormatMultipart);
    // "true" asks the device to overwrite, and is sent for a file recognised as this upload's
    // partial alone.
    request->addPostValue(pf::Value(std::string(checked.force ? "true" : "false")), std::string(kVLWSForceFlag));
    request->addPostValue(pf::Value(encodedURLParameterString(source.fileName)), std::string("file"));
    request->addPostValue(pf::Value(source.destination), std::string("url"));
    request->addPostValue(pf::Value(std::string("multipart/form-data")), std::string("enctype"));
    if (source.path)
        request->addFile(*source.path, source.fileName, std::nullopt, "file");
    else
        request->addData(source.representation, source.fileName, std::nullopt, "file");
    request->setUserInfo(source.userInfo);
    const auto receiver = net.uploadRequestDelegate();
    request->setDelegate(receiver);
    request->setUploadProgressDelegate(receiver);
    request->setIsUploadRequest(true);
    request->setShowAccurateProgress(true);
    request->setShouldContinueWhenAppEntersBackground(true);
    request->setTimeOutSeconds(kManualUploadTimeOut);
    // Local files carry their item in the user info, so uploadRequestStarted has something to mark
    // as uploading; an asset's user info has no item.
    if (source.path) request->setDidStartSelector(kUploadStartedSelector);

    if (source.path) {
        const auto item = vltransfer::baseItemOf(source.userInfo[vltransfer::kItemKey]);
        const std::optional<std::string> folder = item ? item->containingFolderName() : std::nullopt;
        // The record is written before the start, so an upload cut off at any point after it can
        // be found and restarted.
        net.addToDatabaseItemWithURL(*source.path, false, !source.moreComming, folder,
                                     item && net.isItemAutoUploaded(item));
        // Marked for a partial as well as for a free name, so the claim survives restarts. Say the
        // first check gives 404 and the upload breaks at 400 of 1,000 bytes: the next check finds
        // a shorter file and the mark, forces the upload and sets the mark again, and a second
        // break is handled the same way.
        markUploadRecordSentToFreeName(*source.path, false, folder, checked.free || checked.force);
    } else if (source.representation && source.representation->url()) {
        const std::optional<std::string> folder =
            source.userInfo["containingFolderName"].string()
                ? std::optional<std::string>(*source.userInfo["containingFolderName"].string())
                : std::nullopt;
        net.addToDatabaseItemWithURL(recordKey, true, !source.moreComming, folder, false);
        markUploadRecordSentToFreeName(recordKey, true, folder, checked.free || checked.force);
    }
    VLFileLog(VLLogLevelDebug, VLLogContextSys, "UPLOAD request URL added to the upload queue: %@",
              pf::Value(url ? VLRedactedURLString(url->absoluteString()) : std::string()));
    if (source.path) {
        // The body itself never goes to the log: its length only, and the headers redacted. Read
        // before the start: from then on the engine's thread builds them.
        VLFileLog(VLLogLevelDebug, VLLogContextSys, "UPLOAD Body Data: %@",
                  pf::Value(pf::format("%lld bytes", source.size)));
        VLFileLog(VLLogLevelDebug, VLLogContextSys, "UPLOAD Request Headers: %@",
                  pf::Value(VLRedactedHeaders(request->requestHeaders().value_or(pf::Dictionary{}))));
    }
    // Listed before the start, so batchIsOverBut sees this upload from the first moment. The entry
    // comes off in uploadEnded.
    state().startedUploads.push_back(request);
    request->startAsynchronous();
}

/// The upload URL: on a NAS without an agent, where "upload.psp" redirects to, found off the main thread.
static void withUploadURL(VLNetManager& net, std::function<void(const pf::URLPtr&)> then) {
    const pf::URLPtr url = URLForAPIMethod(kUploadMethod, std::vector<std::string>{"format=json"});
    const auto env = transferEnvironment();
    // On this branch the callback runs before the function returns; on the other it runs later on
    // the main thread. Callers must not count on either.
    if (!env->isConnectedToNASDevice() || env->selectedAgentID()) {
        then(url);
        return;
    }
    const std::weak_ptr<VLNetManager> weak = net.weak_from_this();
    // The probes wait for their answers, up to 15 seconds each, which would freeze the main
    // thread.
    pf::DispatchQueue::global().async([weak, url, then = std::move(then)] {
        auto strong = weak.lock();
        // A null URL is passed on too, so that the request is made, fails and ends through the
        // usual callback instead of leaving the batch open.
        const pf::URLPtr last = strong ? strong->lastRedirectionForURL(url) : nullptr;
        pf::RunLoop::main().perform([then, last] { then(last); });
    });
}

void VLNetManager::uploadSandboxedItem(const ItemPtr& item, bool moreComming) {
    if (!item || !item->url()) return;
    const long long size = static_cast<long long>(item->size());
    // The free space must be at least the file's size. If not, the user is told and the item is
    // dropped without a request.
    if (VLUploadOperation::freeDiskSpace() < static_cast<std::uint64_t>(size)) {
        (void)notices()->addMobileDeviceLowDiskSpaceNotification();
        // Nothing else of the batch may be left to end it.
        finishBatchIfIdle(*this);
        return;
    }
    const std::optional<std::string> destination = uploadDestinationPathForFolder(item->containingFolderName());
    if (!destination) {
        finishBatchIfIdle(*this);
        return;
    }
    // The automatic upload stands back while a manual one runs; endBatch lets it go on.
    vltransfer::suspendAutoUploads();
    // The total grows as uploads join, so the fraction can step back: 100 of 200 bytes is 0.5, and
    // after another 200-byte file 100 of 400 is 0.25.
    state().manualFileSizes += size;

    UploadSource source;
    source.path = item->url();
    source.fileName = item->title().value_or(*item->url());
    source.destination = *destination;
    source.size = size;
    source.moreComming = moreComming;
    // The end callbacks work from this dictionary: the URL leads to the stored record, the item
    // gets its uploading mark cleared, and the nested dictionary becomes the activity.
    source.userInfo = pf::Dictionary{
        {kURLKey, pf::URL::fileURLWithPath(*item->url())->absoluteString()},
        {kItemSizeKey, size},
        {vltransfer::kItemKey, pf::Value(std::static_pointer_cast<pf::Object>(item))},
        {kVLDictionaryRepresentingVLBaseItemKey,
         startActivityInfo(item->convertToDictionary(), item->title() ? item->title() : item->url(), *destination)},
    };
    const std::weak_ptr<VLNetManager> weak = weak_from_this();
    // The closure has its own copy of the source and a weak hold on the manager; if the manager is
    // gone when the URL arrives, no request is made.
    withUploadURL(*this, [weak, source](const pf::URLPtr& url) {
        if (auto net = weak.lock()) startUploadRequest(*net, source, url);
    });
}

void VLNetManager::uploadAssetRepresentation(const std::shared_ptr<pf::AssetRepresentation>& representation,
                                             const std::optional<std::string>& destFolderName, long itemContentType,
                                             bool moreComming) {
    if (!representation) return;
    const long long size = representation->size();
    if (VLUploadOperation::freeDiskSpace() < static_cast<std::uint64_t>(std::max(0LL, size))) {
        pf::RunLoop::main().perform([] { (void)notices()->addMobileDeviceLowDiskSpaceNotification(); });
        finishBatchIfIdle(*this);
        return;
    }
    const std::optional<std::string> destination = uploadDestinationPathForFolder(destFolderName);
    if (!destination) {
        finishBatchIfIdle(*this);
        return;
    }
    vltransfer::suspendAutoUploads();
    state().manualFileSizes += size;

    // No item goes along, so the folder name and the content type are stored as plain values. By
    // that content type uploadRequestFinished tells an asset from the large-files list.
    UploadSource source;
    source.representation = representation;
    source.fileName = representation->filename().value_or("");
    source.destination = *destination;
    source.size = size;
    source.moreComming = moreComming;
    source.userInfo = pf::Dictionary{
        {kURLKey, representation->url() ? representation->url()->absoluteString() : std::string()},
        {kVLDictionaryRepresentingVLBaseItemKey,
         startActivityInfo(pf::Dictionary{}, representation->filename(), *destination)},
        {kContentTypeKey, static_cast<long long>(itemContentType)},
        {"containingFolderName", destFolderName ? pf::Value(*destFolderName) : pf::Value()},
    };
    const std::weak_ptr<VLNetManager> weak = weak_from_this();
    withUploadURL(*this, [weak, source](const pf::URLPtr& url) {
        if (auto net = weak.lock()) startUploadRequest(*net, source, url);
    });
}

// Blocks the calling thread, as each hop is a synchronous request. The result is the first URL
// that answers without a redirect, whatever its status, or null on a loop, an unanswered probe or
// too many hops.
pf::URLPtr VLNetManager::lastRedirectionForURL(const pf::URLPtr& url) {
    pf::URLPtr current = url;
    std::set<std::string> seen;
    // Hop 0 is the given URL itself, so up to 11 probes are made for 10 redirects.
    for (int hop = 0; current && hop <= kMaxRedirectHops; ++hop) {
        // insert reports whether the URL is new. For A to B and back to A, the second visit to A
        // is not, and the search stops.
        if (!seen.insert(current->absoluteString()).second) {
            VLFileLog(VLLogLevelDebug, VLLogContextSys, "Upload URL redirects in a loop at %@",
                      pf::Value(VLRedactedURLString(current->absoluteString())));
            return nullptr;
        }
        VLRequestBuilder builder(current);
        const std::shared_ptr<RQEHTTPRequest> probe = builder.makeRQEHTTPRequest();
        // The engine must not follow the redirect by itself, or the answer with its Location would
        // not be seen here.
        probe->setShouldRedirect(false);
        probe->setTimeOutSeconds(kRedirectProbeTimeOut);
        probe->startSynchronous();
        if (probe->error() || probe->responseStatusCode() == 0) return nullptr;
        const long status = probe->responseStatusCode();
        const std::optional<std::string> location = probe->responseHeader("Location");
        if (status < 300 || status > 399 || !location) return current;
        current = pf::URL::URLWithString(*location, current);
    }
    VLFileLog(VLLogLevelDebug, VLLogContextSys, "Upload URL redirects more than %@ times",
              pf::Value(static_cast<long long>(kMaxRedirectHops)));
    return nullptr;
}

// ---- The engine's callbacks

std::shared_ptr<RQEHTTPRequestDelegate> VLNetManager::uploadRequestDelegate() {
    // One receiver serves the checks and the uploads and is kept by the manager. Its handlers hold
    // the manager weakly, since a strong hold would tie the two together for good.
    if (uploadRequestDelegate_) return uploadRequestDelegate_;
    auto receiver = std::make_shared<RQEHTTPRequestDelegate>();
    const std::weak_ptr<VLNetManager> weak = weak_from_this();
    // Each name must be the one the requests were given as selector. The bytes handler is set
    // apart because it needs the value, which the bound methods do not take.
    const auto bind = [&](const char* selector, void (VLNetManager::*method)(const std::shared_ptr<RQEHTTPRequest>&)) {
        receiver->setHandler(selector,
                             [weak, method](const std::shared_ptr<RQEHTTPRequest>& request, const pf::Value&) {
                                 if (auto net = weak.lock()) ((*net).*method)(request);
                             });
    };
    bind(kCheckFinishedSelector, &VLNetManager::checkHeadersForItemFinished);
    bind(kCheckFailedSelector, &VLNetManager::checkHeadersForItemFailed);
    bind(kUploadStartedSelector, &VLNetManager::uploadRequestStarted);
    bind(kRQERequestFinishedSelector, &VLNetManager::uploadRequestFinished);
    bind(kRQERequestFailedSelector, &VLNetManager::uploadRequestFailed);
    receiver->setHandler(kRQEDidSendBytesSelector,
                         [weak](const std::shared_ptr<RQEHTTPRequest>& request, const pf::Value& amount) {
                             if (auto net = weak.lock()) net->uploadRequestDidSendBytes(request, amount.integerValue());
                         });
    uploadRequestDelegate_ = receiver;
    return receiver;
}

void VLNetManager::uploadRequestStarted(const std::shared_ptr<RQEHTTPRequest>& request) {
    if (!request) return;
    const pf::Dictionary* info = userInfoOf(*request);
    if (auto item = info ? vltransfer::baseItemOf((*info)[vltransfer::kItemKey]) : nullptr) item->setUploading(true);
}

void VLNetManager::uploadRequestDidSendBytes(const std::shared_ptr<RQEHTTPRequest>& request, long long bytes) {
    (void)request;
    State& s = state();
    if (s.isCancelingUpload) return;
    // A report of zero or less is logged and dropped, which keeps the count from running backwards
    // here.
    if (bytes <= 0) {
        VLFileLog(VLLogLevelDebug, VLLogContextSys, "Negative value!!!!! [%lld]", bytes);
        return;
    }
    s.manualBytesSent += bytes;
    const double fraction = batchFraction();
    VLFileLog(VLLogLevelDebug, VLLogContextSys, "Bytes sent: %@ -- %lld / %lld", pf::Value(bytes), s.manualBytesSent,
              s.manualFileSizes);
    VLFileLog(VLLogLevelDebug, VLLogContextSys, "Progress %@ %%", pf::Value(fractionText(fraction)));
    postProgress(fraction);
}

namespace {

/// "stat" of the answer reads OK, in any letter case.
bool answeredOK(const pf::Value& reply) {
    // A reply that is no dictionary, or has no "stat" text, is not OK; an empty or non-JSON answer
    // therefore counts as a failed upload.
    const pf::Dictionary* d = reply.dictionary();
    const std::string* stat = d ? (*d)[kVLWSStat].string() : nullptr;
    return stat && pf::lowercaseString(*stat) == "ok";
}

pf::Value parsedReply(const RQEHTTPRequest& request) {
    const std::optional<pf::Data> body = request.responseData();
    return JSONObjectWithDataProtected(body ? &*body : nullptr, pf::JSONReadingOptions{});
}

// The size the form gives for its asset. A negative size, or a request that is no form, counts as
// 0.
long long requestSize(const RQEHTTPRequest& request) {
    const auto* form = dynamic_cast<const RQEFormDataRequest*>(&request);
    return form ? std::max(0LL, form->getAssetSize()) : 0;
}

/// The request's activity info at its end, in the activity list's form.
pf::Dictionary endActivity(const RQEHTTPRequest& request) {
    const pf::Dictionary itemDictionary = vltransfer::itemDictionaryOf(request).value_or(pf::Dictionary{});
    pf::Dictionary info = vlfileops::activities()->convertDictionaryForActivityNotification(itemDictionary);
    info.set(kVLNotificationCompletionTimeKey, pf::Date::now());
    return info;
}

/// Nothing else of the batch is queued, nor an existence check about to queue an upload (its
/// answer can reach the main thread after an upload queued behind it has ended).
bool batchIsOverBut(const std::shared_ptr<RQEHTTPRequest>& request) {
    // The list holds weak references: a request already freed counts as ended. One that has left
    // the engine's queue but whose callback has not been handled yet still counts as running,
    // which the queue test below would miss.
    for (const auto& weak : state().startedUploads)
        if (auto started = weak.lock(); started && started != request) return false;
    return uploadQueueEmptyBut(request) && waitingUploadCount() == 0 && !state().isEnumeratingAssetsLibrary;
}

/// The upload has ended: it no longer keeps its batch going.
void uploadEnded(const std::shared_ptr<RQEHTTPRequest>& request) {
    auto& started = state().startedUploads;
    // Takes off freed requests along with this one, so the list does not grow over many batches.
    std::erase_if(started, [&](const std::weak_ptr<RQEHTTPRequest>& weak) {
        auto r = weak.lock();
        return !r || r == request;
    });
}

/// An upload the large-files list handed to the user went: the asset is the camera roll's to clear once
/// the device holds it, when the user allows that.
void rememberCameraRollAssetToDelete(VLNetManager& net, const std::string& url) {
    const pf::URLPtr assetURL = pf::URL::URLWithString(url);
    if (!assetURL || url.empty() || assetURL->isFileURL()) return;
    const auto found = pf::PhotoLibrary::fetchAssetsWithALAssetURLs({assetURL});
    const pf::AssetPtr asset = found ? found->firstObject() : nullptr;
    const std::string identifier = asset ? asset->localIdentifier() : std::string();
    if (identifier.empty() || !net.isCameraRollDeletionAllowedByUser()) return;
    vlautoupload::appendAssetToDelete(identifier);
}

/// The entry of the large-files list the upload came from is done with.
void forgetLargeFile(const std::string& url) {
    auto defaults = pf::UserDefaults::standardUserDefaults();
    const std::string key = userDefaultsAutoUploadLargeFilesURLArrayKey();
    std::optional<pf::Array> list = defaults->arrayForKey(key);
    if (!list) return;
    const auto before = list->size();
    std::erase_if(*list, [&](const pf::Value& v) { return v.isString() && v.stringValue() == url; });
    if (list->size() == before) return;
    defaults->setObject(pf::Value(*list), key);
    defaults->synchronize();
}

/// The backup report of a batch that ended with nothing of the automatic upload pending.
std::shared_ptr<VLBrisolaIFTTBackupStatus> manualBackupReport() {
    auto report = VLBrisolaIFTTBackupStatus::initWithStatus(true);
    long long sent;
    {
        std::lock_guard lock(vlautoupload::autoUploadState().lock);
        sent = vlautoupload::autoUploadState().bytesSent;
    }
    report->setSize(sent);
    report->setItemCount(pf::UserDefaults::standardUserDefaults()->integerForKey(vlautoupload::kTotalItemCountKey));
    return report;
}

// The counts go back to 0 so the next batch starts its fraction from nothing; without that its
// first file would be measured against the old total.
void endBatch(VLNetManager& net) {
    State& s = state();
    net.isUploading = false;
    s.manualBytesSent = s.manualFileSizes = s.manualFinishedSize = 0;
    resumeAutoUploads();
    pf::RunLoop::main().perform([] { (void)notices()->removeMobileDeviceLowDiskSpaceNotification(); });
}

}  // namespace

void VLNetManager::uploadRequestFinished(const std::shared_ptr<RQEHTTPRequest>& request) {
    if (!request) return;
    State& s = state();
    // After a cancel the answer is not evaluated: no activity, no record change. The request still
    // has to leave the started list, or it could hold the next batch open.
    if (s.isCancelingUpload) {
        uploadEnded(request);
        return;
    }
    const pf::Value reply = parsedReply(*request);
    VLFileLog(VLLogLevelDebug, VLLogContextSys, "Upload request finished: %@", reply);
    postProgress(batchFraction());
    // Status and body must both agree: an answer of 200 whose "stat" is not OK is a refusal all
    // the same and takes the failure path.
    if (!answeredOK(reply) || request->responseStatusCode() < 200 || request->responseStatusCode() > 299) {
        uploadRequestFailed(request);
        return;
    }
    // The engine's count holds the form's bytes as well. At each end it is set back to the sum of
    // the file sizes: 1,050 sent for a 1,000-byte file becomes 1,000, so the excess does not add
    // up over the batch.
    s.manualFinishedSize += requestSize(*request);
    s.manualBytesSent = s.manualFinishedSize;
    VLFileLog(VLLogLevelDebug, VLLogContextSys, "Request finished - size: [%lld] [%lld]/[%lld]", requestSize(*request),
              s.manualBytesSent, s.manualFileSizes);

    pf::Dictionary info = endActivity(*request);
    info.set(kVLNotificationActivityProgressKey, 1.0);
    info.set(kVLNotificationActivityNrOfCompleteItemsKey, 1LL);
    vlfileops::activities()->addActivityNotification(kVLActivityTypeUpload, kVLActivityStatusTypeComplete, info);

    const pf::Dictionary* userInfo = userInfoOf(*request);
    // Done before the batch's end below, so that the last asset is noted too when the noted ones
    // are deleted.
    if (userInfo && checkContentType(*request) == kContentTypeAutoUploadAsset)
        if (const std::string* url = (*userInfo)[kURLKey].string()) rememberCameraRollAssetToDelete(*this, *url);

    // Asked once and kept, because uploadEnded changes the list it is worked out from. The request
    // itself does not count, though it is still on that list.
    const bool batchEnded = batchIsOverBut(request);
    if (batchEnded) {
        // The backup report and the clearing of the camera roll wait until the automatic upload
        // has nothing pending either.
        if (totalNumberOfAutouploads() == 0) {
            pf::NotificationCenter::defaultCenter()->postNotificationName(kVLFinishedUploadingNotification,
                                                                          manualBackupReport());
            deleteTheAssetsFromCameraRollStoredInTheDeleteArray();
        }
        endBatch(*this);
        postProgress();
        shouldRefreshViewsAfterSuccesfullUploads = true;
    }
    // Done for each finished upload, not just the last: the mark is cleared, and the large-files
    // entry and the stored record are removed. A record left behind would let a restart take the
    // file up again.
    if (userInfo) {
        if (auto item = vltransfer::baseItemOf((*userInfo)[vltransfer::kItemKey])) item->setUploading(false);
        if (const std::string* url = (*userInfo)[kURLKey].string()) {
            forgetLargeFile(*url);
            removeFromDatabaseItemWithURL(pf::URL::URLWithString(*url));
        }
    }
    uploadEnded(request);
    // Posted last, when records, marks and lists are settled, so a listener that starts a new
    // batch meets no remains of this one.
    if (batchEnded) pf::NotificationCenter::defaultCenter()->postNotificationName(kVLUploadFinishedNotification);
}

// Comes from the engine when a request fails there, and from uploadRequestFinished for a refusal.
// A refusal has a reply from the device to read; a transport failure has the request's own error.
void VLNetManager::uploadRequestFailed(const std::shared_ptr<RQEHTTPRequest>& request) {
    if (!request) return;
    State& s = state();
    const pf::Value reply = parsedReply(*request);
    VLFileLog(VLLogLevelDebug, VLLogContextSys, "Upload request failed with response: %@ and error: %@",
              pf::Value(reply.isNull() ? pf::Value(request->responseString().value_or("")) : reply),
              pf::Value(request->error()));
    const long long size = requestSize(*request);
    // A failed file counts with its size as well, or the fraction could not reach 1: three files
    // of 100 bytes with one failed still end at 300 of 300.
    s.manualFinishedSize += size;
    s.manualBytesSent = s.manualFinishedSize;

    pf::Dictionary info = endActivity(*request);
    const long long itemSize = info[kVLBaseItemSize].integerValue();
    // A library asset's info holds no size: its share is not known.
    info.set(kVLNotificationActivityProgressKey,
             itemSize > 0 ? static_cast<double>(size) / static_cast<double>(itemSize) : 0.0);
    info.set(kVLNotificationActivityNrOfCompleteItemsKey, 0LL);
    info.set(kVLNotificationActivityNrOfSourceItemsKey, 1LL);
    pf::ErrorPtr error = request->error();
    // The device's own reason ("NAME exists") is what the user reads.
    if (const pf::Dictionary* refusal = error ? nullptr : reply.dictionary()) {
        if (const std::string* message = (*refusal)[kVLWSMessage].string())
            error = pf::Error::create(kVLNetManagerDomain, (*refusal)[kVLWSCode].integerValue(),
                                      pf::Dictionary{{pf::kLocalizedDescriptionKey, *message}});
    }
    if (error) info.set(kVLErrorKey, pf::Value(error));
    if (error && error->code() == kConnectionFailureCode) manualUploadFailedDueToNetworkUnreachable = true;
    vlfileops::activities()->addActivityNotification(
        kVLActivityTypeUpload, request->isCancelled() ? kVLActivityStatusTypeCancelled : kVLActivityStatusTypeFailed,
        info);

    // The device refused it: no restart would do better. A transport failure keeps it for one.
    if (reply.dictionary()) {
        const pf::Dictionary* userInfo = userInfoOf(*request);
        if (const std::string* url = userInfo ? (*userInfo)[kURLKey].string() : nullptr)
            removeFromDatabaseItemWithURL(pf::URL::URLWithString(*url));
    }
    // With the service not OK the batch ends here even though other uploads may still be queued.
    if (batchIsOverBut(request) || !transferEnvironment()->serviceOK()) {
        endBatch(*this);
        postProgress();
        pf::NotificationCenter::defaultCenter()->postNotificationName(kVLUploadFailedNotification);
    }
    if (const pf::Dictionary* userInfo = userInfoOf(*request))
        if (auto item = vltransfer::baseItemOf((*userInfo)[vltransfer::kItemKey])) item->setUploading(false);
    uploadEnded(request);
}
