// The stored records of manual uploads, the restart of those of the current
// device when the connection returns or another device becomes current, the
// user's cancellation of all or of selected uploads, and the running uploads
// as the activity list sees them.

#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLBaseItem.h"
#include "app/core/VLBaseItemConstants.h"
#include "app/core/VLContentTypes.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/NSString_Additions+URLEncoding.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLFileLog.h"
#include "app/http/RQEHTTPRequest.h"
#include "app/notifications/VLDummyActivityItem.h"
#include "app/notifications/VLNotificationConstants.h"
#include "app/notifications/VLNotificationsManager.h"
#include "app/transfers/VLAssetItem.h"
#include "app/transfers/VLNetManager+DownloadPrivate.h"
#include "app/transfers/VLNetManager+UploadPrivate.h"
#include "app/transfers/VLUploadOperation.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/AssetsLibrary.h"
#include "platform/store/FetchRequest.h"
#include "platform/store/Predicate.h"

using namespace vlupload;
using vltransfer::Context;
using vltransfer::stringFor;
using vltransfer::userInfoOf;

namespace {

constexpr char kUploadRecordsUpdateFailed[] = "Updating database failed with error: %@";

pf::Value uploadRecordText(const std::optional<std::string>& s) {
    return s ? pf::Value(*s) : pf::Value();
}

std::optional<std::string> currentUID() {
    return transferEnvironment()->currentDeviceUID();
}

std::optional<std::vector<VLNetManager::UploadRecordPtr>> fetchUploadRecords(const Context& context,
                                                                             const pf::Predicate& predicate) {
    pf::FetchRequest request(kVLAssetItemEntity);
    request.setPredicate(predicate);
    pf::ErrorPtr error;
    auto found = context->executeFetchRequest(request, &error);
    if (!found) {
        VLFileLog(VLLogLevelDebug, VLLogContextSys, "Fetching database entries failed with error: %@",
                  pf::Value(error));
        return std::nullopt;
    }
    std::vector<VLNetManager::UploadRecordPtr> records;
    for (const auto& object : *found)
        if (auto record = std::dynamic_pointer_cast<VLAssetItem>(object)) records.push_back(record);
    return records;
}

/// Deletes the records the predicate finds, in the context of the calling thread, and saves.
void deleteUploadRecords(const pf::Predicate& predicate) {
    vltransfer::inContext([&](const Context& context) {
        const auto found = fetchUploadRecords(context, predicate);
        if (!found) return;
        for (const auto& record : *found) context->deleteObject(record);
        (void)vltransfer::saveRecords(context, kUploadRecordsUpdateFailed);
    });
}

/// The URL an upload request stands for: its "url", else (an existence check) its "relativURL"; decoded.
std::optional<std::string> requestKeyURL(const RQEHTTPRequest& request) {
    const pf::Dictionary* info = userInfoOf(request);
    if (!info) return std::nullopt;
    if (auto url = stringFor(*info, kURLKey)) return decodedURLString(*url);
    if (auto relative = stringFor(*info, kRelativeURLKey)) return decodedURLString(*relative);
    return std::nullopt;
}

bool endsWith(const std::string& text, const std::string& tail) {
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

long uploadRowStatus(const RQEHTTPRequest& request) {
    if (request.isCancelled()) return kVLActivityStatusTypeCancelled;
    if (request.isFinished()) return kVLActivityStatusTypeComplete;
    if (request.isExecuting() || request.inProgress()) return kVLActivityStatusTypeInProgress;
    return kVLActivityStatusTypeWaiting;
}

/// The item row an earlier run made for the same source: a restart sends
/// it again rather than adding a row each time. None when there is none.
std::shared_ptr<VLBaseItem> uploadItemRowOf(const std::string& key, bool library) {
    std::shared_ptr<VLBaseItem> row;
    vltransfer::inContext([&](const Context& context) {
        pf::FetchRequest request("VLBaseItem");
        // A local file's row is the one made for its upload, not a row of the phone's own content.
        pf::Predicate match =
            pf::Key(kVLBaseItemUrl) == pf::Value(key) && pf::Key(kVLBaseItemIsLibraryAsset) == pf::Value(library);
        if (!library)
            match = std::move(match) &&
                    pf::Key("itemContentType") == pf::Value(static_cast<long long>(VLContentFolderLocal));
        request.setPredicate(std::move(match));
        request.setFetchLimit(1);
        const auto found = context->executeFetchRequest(request);
        if (found && !found->empty()) row = std::dynamic_pointer_cast<VLBaseItem>(found->front());
    });
    return row;
}

/// An upload, not its existence check.
bool isUploadRequest(const RQEHTTPRequest& request) {
    return request.requestMethod() != "HEAD";
}

}  // namespace

// ---- Records

namespace vlupload {

namespace {

std::optional<VLNetManager::UploadRecordPtr> uploadRecordOf(const Context& context, const std::string& key,
                                                            bool library, const std::optional<std::string>& folder) {
    const auto found = fetchUploadRecords(context, pf::Key("assetURL") == pf::Value(key) &&
                                                       pf::Key("pelloranUID") == uploadRecordText(currentUID()) &&
                                                       pf::Key("isLibraryAsset") == pf::Value(library) &&
                                                       pf::Key("containingFolderName") == uploadRecordText(folder));
    if (!found || found->empty()) return std::nullopt;
    return found->front();
}

}  // namespace

bool uploadRecordSentToFreeName(const std::string& key, bool library, const std::optional<std::string>& folder) {
    bool sent = false;
    vltransfer::inContext([&](const Context& context) {
        if (auto record = uploadRecordOf(context, key, library, folder)) sent = (*record)->sentToFreeName();
    });
    return sent;
}

void markUploadRecordSentToFreeName(const std::string& key, bool library, const std::optional<std::string>& folder,
                                    bool value) {
    vltransfer::inContext([&](const Context& context) {
        const auto record = uploadRecordOf(context, key, library, folder);
        if (!record || (*record)->sentToFreeName() == value) return;
        (*record)->setSentToFreeName(value);
        (void)vltransfer::saveRecords(context, kUploadRecordsUpdateFailed);
    });
}

}  // namespace vlupload

void VLNetManager::addToDatabaseItemWithURL(const std::string& key, bool assetLibrary, bool saveToDisk,
                                            const std::optional<std::string>& folder, bool autoUploaded) {
    if (autoUploaded) return;
    const std::optional<std::string> uid = currentUID();
    // In the caller's context, as the removals are: an upload that ends at once finds its record
    // to remove (inserted later on another context it would stay behind).
    vltransfer::inContext([&](const Context& context) {
        const pf::Predicate match = pf::Key("assetURL") == pf::Value(key) &&
                                    pf::Key("pelloranUID") == uploadRecordText(uid) &&
                                    pf::Key("isLibraryAsset") == pf::Value(assetLibrary) &&
                                    pf::Key("containingFolderName") == uploadRecordText(folder);
        const auto found = fetchUploadRecords(context, match);
        if (!found) return;
        if (found->empty()) {
            auto record = context->insertNewObject<VLAssetItem>(kVLAssetItemEntity);
            if (!record) return;
            record->setAssetURL(key);
            record->setUrl(key);
            record->setPelloranUID(uid);
            record->setIsLibraryAsset(assetLibrary);
            record->setContainingFolderName(folder);
            record->setIsAutoUploaded(false);
        }
        if (saveToDisk) (void)vltransfer::saveRecords(context, kUploadRecordsUpdateFailed);
    });
}

void VLNetManager::removeFromDatabaseItemWithURL(const pf::URLPtr& url) {
    const std::optional<std::string> key = recordKeyOf(url);
    if (!key) return;
    deleteUploadRecords(pf::Key("assetURL") == pf::Value(*key) &&
                        pf::Key("pelloranUID") == uploadRecordText(currentUID()));
}

void VLNetManager::removeFromDatabaseIgnoreDeviceItemWithURL(const pf::URLPtr& url) {
    const std::optional<std::string> key = recordKeyOf(url);
    if (!key) return;
    deleteUploadRecords(pf::Key("assetURL") == pf::Value(*key));
}

void VLNetManager::removeAllItemsFromDatabase() {
    deleteUploadRecords(pf::Key("pelloranUID") == uploadRecordText(currentUID()));
}

std::optional<std::vector<VLNetManager::UploadRecordPtr>> VLNetManager::fetchAllDatabaseEntries() {
    std::optional<std::vector<UploadRecordPtr>> out;
    vltransfer::inContext([&](const Context& context) {
        out = fetchUploadRecords(context, pf::Key("pelloranUID") == uploadRecordText(currentUID()));
    });
    return out;
}

std::vector<VLNetManager::UploadRecordPtr> VLNetManager::fetchAllDatabaseAutoUploadEntries() {
    std::optional<std::vector<UploadRecordPtr>> out;
    vltransfer::inContext([&](const Context& context) {
        out = fetchUploadRecords(context, pf::Key("pelloranUID") == uploadRecordText(currentUID()) &&
                                              pf::Key("isAutoUploaded") == pf::Value(true));
    });
    return out.value_or(std::vector<UploadRecordPtr>{});
}

bool VLNetManager::isAssetUrlInDatabase(const std::string& key) {
    bool found = false;
    vltransfer::inContext([&](const Context& context) {
        const auto records = fetchUploadRecords(
            context, pf::Key("pelloranUID") == uploadRecordText(currentUID()) && pf::Key("assetURL") == pf::Value(key));
        found = records && !records->empty();
    });
    return found;
}

bool VLNetManager::isItemAutoUploaded(const ItemPtr& item) {
    if (!item || !item->assetURL()) return false;
    bool only = false;
    const std::string key = item->assetURL()->absoluteString();
    vltransfer::inContext([&](const Context& context) {
        const auto records = fetchUploadRecords(
            context, pf::Key("assetURL") == pf::Value(key) && pf::Key("isAutoUploaded") == pf::Value(true));
        only = records && records->size() == 1;
    });
    return only;
}

// ---- Restart and connection changes

void VLNetManager::restartUpload() {
    State& s = state();
    if (!s.canResumeUpload && !manualUploadFailedDueToNetworkUnreachable) return;
    autoUploadCanceledByLowDiskSpace = false;
    if (VLUploadOperation::freeDiskSpace() < kVLOneGigaByte) {
        autoUploadCanceledByLowDiskSpace = true;
        pf::RunLoop::main().perform([] {
            (void)VLNotificationsManager::sharedInstance()->addMobileDeviceLowDiskSpaceNotificationForAutoUpload();
        });
    }
    cancelUploadQueue();
    s.isCancelingUpload = false;
    const std::vector<UploadRecordPtr> records = fetchAllDatabaseEntries().value_or(std::vector<UploadRecordPtr>{});
    for (const UploadRecordPtr& record : records) {
        const std::optional<std::string> key = record->assetURL();
        const std::optional<std::string> folder = record->containingFolderName();
        if (!key) continue;
        if (record->isLibraryAsset()) {
            const std::weak_ptr<VLNetManager> weak = weak_from_this();
            const pf::URLPtr assetURL = pf::URL::URLWithString(*key);
            assetsLibrary().assetForURL(
                assetURL,
                [weak, folder, assetURL](const pf::AssetPtr& asset) {
                    // The library answers on its own thread; items live on the main one.
                    pf::RunLoop::main().perform([weak, folder, asset, assetURL] {
                        auto net = weak.lock();
                        if (!net) return;
                        const std::string row = assetURL ? assetURL->absoluteString() : std::string();
                        auto item = uploadItemRowOf(row, true);
                        if (!item) item = VLBaseItem::baseItem();
                        if (!item) return;
                        if (asset) {
                            if (const auto representation = asset->defaultRepresentation()) {
                                item->setSize(static_cast<unsigned long long>(std::max(0LL, representation->size())));
                                if (representation->url()) item->setUrl(representation->url()->absoluteString());
                                item->setTitle(representation->filename());
                            }
                            item->setAsset(asset);
                            item->setLastModifiedDate(asset->date());
                        }
                        item->setIsLibraryAsset(true);
                        item->setContainingFolderName(folder);
                        net->checkHeadersForItem(item);
                    });
                },
                [weak, assetURL](const pf::ErrorPtr& error) {
                    VLFileLog(VLLogLevelDebug, VLLogContextSys,
                              "Retrieving asset from Camera Roll failed with error: %@", pf::Value(error));
                    pf::RunLoop::main().perform([weak, assetURL] {
                        if (auto net = weak.lock()) net->removeFromDatabaseItemWithURL(assetURL);
                    });
                });
            continue;
        }
        const auto attributes = pf::FileManager::defaultManager()->attributesOfItemAtPath(*key, nullptr);
        ItemPtr item = attributes ? uploadItemRowOf(*key, false) : nullptr;
        if (item)
            item->setSize((*attributes)[pf::kFileSize].unsignedLongLongValue());
        else
            item = VLBaseItem::localItemWithURL(*key);
        if (!item) {
            removeFromDatabaseItemWithURL(pf::URL::fileURLWithPath(*key));
            continue;
        }
        // It goes to the folder it was meant for the first time.
        item->setContainingFolderName(folder);
        checkHeadersForItem(item);
    }
    // The connection came back (or another device is current): the camera roll goes on too.
    if (s.canResumeUpload && isAutoUploadSupported()) autoUploadAllAssetsFromCameraRoll();
    manualUploadFailedDueToNetworkUnreachable = false;
}

void VLNetManager::partitionFetched(const pf::Notification&) {
    restartUpload();
    state().canResumeUpload = false;
}

void VLNetManager::uploadConnectionChanged(const std::string& keyPath, const pf::Value& oldValue,
                                           const pf::Value& newValue) {
    State& s = state();
    if (keyPath == "serviceOK") {
        const long long now = newValue.integerValue();
        if (now == 1 && oldValue.integerValue() != 1) s.canResumeUpload = true;
        if (now == 0 && (oldValue.isNull() || oldValue.integerValue() != 0)) cancelUploadQueue();
        if (!transferEnvironment()->serviceOK()) postProgress();
    } else if (keyPath == "UID") {
        if (!(newValue == oldValue) && transferEnvironment()->serviceOK()) {
            s.canResumeUpload = true;
            cancelUploadQueue();
            postProgress();
        }
    } else if (keyPath == kVLAllowsCommunicationOverDataPlan) {
        // The delegate announces only a change; its value as it stands now (a later change may have come first).
        const auto delegate = vltransfer::app();
        configuration.allowsCellularAccess =
            delegate ? delegate->allowsCommunicationOverDataPlan() : newValue.boolValue();
    }
}

// ---- Cancellation

void VLNetManager::cancelAllUploads() {
    VLFileLog(VLLogLevelDebug, VLLogContextSys, "User canceled all the upload.");
    State& s = state();
    s.isCancelingUpload = true;
    pf::Array urls;
    for (const auto& request : uploadQueueRequests()) {
        const pf::Dictionary* info = userInfoOf(*request);
        urls.emplace_back(pf::Value(info ? stringFor(*info, kURLKey).value_or("") : std::string()));
    }
    postProgress();
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLUploadCanceledNotification, nullptr,
                                                                  pf::Dictionary{{kURLKey, pf::Value(urls)}});
    cancelUploadQueue();
    s.manualBytesSent = s.manualFileSizes = s.manualFinishedSize = 0;
    removeAllItemsFromDatabase();
    resumeAutoUploads();
    if (auto delegate = vltransfer::app()) delegate->refreshCurrentController();
}

void VLNetManager::cancelUploadForItems(const std::vector<ItemPtr>& items) {
    VLFileLog(VLLogLevelDebug, VLLogContextSys, "User canceled upload for selected items.");
    for (const ItemPtr& item : items) {
        if (!item) continue;
        const std::optional<std::string> key =
            item->assetURL() ? std::optional(item->assetURL()->absoluteString()) : item->url();
        if (!key || key->empty()) continue;
        bool matched = false;
        for (const auto& request : uploadQueueRequests()) {
            const std::optional<std::string> url = requestKeyURL(*request);
            if (!url || !endsWith(*url, *key)) continue;
            const pf::Dictionary* info = userInfoOf(*request);
            const std::optional<std::string> raw =
                info ? (stringFor(*info, kURLKey) ? stringFor(*info, kURLKey) : stringFor(*info, kRelativeURLKey))
                     : std::nullopt;
            const pf::URLPtr requestURL = raw && raw->rfind('/', 0) == 0 ? pf::URL::fileURLWithPath(*raw)
                                                                         : pf::URL::URLWithString(raw.value_or(""));
            removeFromDatabaseItemWithURL(requestURL);
            pf::Dictionary copy = info ? *info : pf::Dictionary{};
            copy.set(kWasCanceledKey, true);
            request->setUserInfo(pf::Value(copy));
            request->cancel();
            matched = true;
            break;
        }
        if (!matched)
            removeFromDatabaseIgnoreDeviceItemWithURL(key->rfind('/', 0) == 0 ? pf::URL::fileURLWithPath(*key)
                                                                              : pf::URL::URLWithString(*key));
    }
    bool allCanceled = true;
    for (const auto& request : uploadQueueRequests()) {
        const pf::Dictionary* info = userInfoOf(*request);
        if (!info || !(*info)[kWasCanceledKey].boolValue()) allCanceled = false;
    }
    if (allCanceled) {
        isUploading = false;
        postProgress();
    }
}

// ---- The activity list's view

pf::Array VLNetManager::retrieveUploadRequestsConvertInDummyItems(bool convert, bool setAsProgressDelegates) {
    pf::Array out, automatic;
    for (const auto& request : uploadQueueRequests()) {
        if (!isUploadRequest(*request)) continue;
        const pf::Dictionary itemDictionary = vltransfer::itemDictionaryOf(*request).value_or(pf::Dictionary{});
        if (!convert) {
            out.emplace_back(itemDictionary);
            continue;
        }
        auto row = VLDummyActivityItem::dummyActivityItemWithType(kVLActivityTypeUpload, uploadRowStatus(*request), 0,
                                                                  itemDictionary);
        if (request->tag() == 1) row->setIsAutoUpload(true);
        if (setAsProgressDelegates) request->setSecondUploadProgressDelegate(row);
        (request->tag() == 1 ? automatic : out).emplace_back(pf::Value(row));
    }
    for (auto& row : automatic) out.push_back(std::move(row));
    return out;
}

long VLNetManager::retrieveNumberOfUploadRequests() {
    long count = 0;
    for (const auto& request : uploadQueueRequests()) count += isUploadRequest(*request) ? 1 : 0;
    return count;
}

bool VLNetManager::isUploadQueueEmpty() {
    return retrieveNumberOfUploadRequests() == 0;
}

void VLNetManager::removeUploadProgressDelegatesForItems(const std::vector<pf::ObjectPtr>& items) {
    const std::vector<pf::ObjectPtr> copy = items;
    for (const auto& item : copy) removeUploadProgressDelegateItem(item);
}

void VLNetManager::removeUploadProgressDelegateItem(const pf::ObjectPtr& item) {
    if (const auto row = std::dynamic_pointer_cast<VLDummyActivityItem>(item)) detachUploadRow(*row);
}

void vlupload::detachUploadRow(const VLDummyActivityItem& row) {
    if (!row.shouldRemoveTransferDelegates()) return;
    const pf::Dictionary info = row.activityUserInfo();
    for (const auto& request : uploadQueueRequests()) {
        const auto itemDictionary = vltransfer::itemDictionaryOf(*request);
        if (itemDictionary && *itemDictionary == info) request->setSecondUploadProgressDelegate(nullptr);
    }
}
