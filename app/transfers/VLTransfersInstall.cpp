/*
 * Connects the transfer code to the provider interfaces through which other parts of the
 * application reach it. The adapters are thin forwarders that look up their target, chiefly the
 * shared network manager, at the moment of the call. Installing registers them and starts
 * observing the connection, whose changes are passed on to the uploads; uninstalling drops the
 * observations and clears providers. The observations live in one static struct without a lock, so
 * installing, following the application delegate and uninstalling must not run at the same time.
 */
#include "app/transfers/VLTransfersInstall.h"

#include "app/connection/VLPelloranConnectionManager.h"
#include "app/content/VLContentConstants.h"
#include "app/content/VLFetchKeys.h"
#include "app/core/VLBaseItem.h"
#include "app/core/VLLocalStoreServices.h"
#include "app/core/VLObjectModel.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/core/VLPhotoFeedServices.h"
#include "app/foundation/VLConstants.h"
#include "app/http/RQEHTTPRequest.h"
#include "app/netmanager/VLAutoUploadYielding.h"
#include "app/netmanager/VLNetManager.h"
#include "app/netmanager/VLNetManagerDataManagerServices.h"
#include "app/netmanager/VLTransferHooks.h"
#include "app/notifications/VLDummyActivityItem.h"
#include "app/notifications/VLNotificationsManagerNeighbours.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "app/toolkit/UIDevice_Additions.h"
#include "app/transfers/VLDownloadItem.h"
#include "app/transfers/VLNetManager+AutoUploadPrivate.h"
#include "app/transfers/VLNetManager+DownloadPrivate.h"
#include "app/transfers/VLNetManager+Import.h"
#include "app/transfers/VLNetManager+UploadPrivate.h"
#include "platform/foundation/KeyValueObservation.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Device.h"

namespace {

// Looked up afresh on each call, so a forwarding method or an observer block works with the
// manager that is shared at that moment.
std::shared_ptr<VLNetManager> transfersNet() {
    return VLNetManager::sharedInstance();
}

class NetManagerTransferHooks final : public VLTransferHooks {
public:
    void restoreDownload() override { transfersNet()->restoreDownload(); }
    // Fetches the full list of records just to see whether it is empty, so it costs as much as the
    // fetch itself; a caller in a loop does better to keep the answer.
    bool hasStoredDownloads() const override { return !transfersNet()->fetchAllDatabaseDownloads().empty(); }
    std::optional<std::string> firstItemToResumeURLString() const override {
        return transfersNet()->firstItemToResumeURLString();
    }
    void setStateForAllDownloads(long state) override { transfersNet()->setStateForAllDownloads(state); }
    void cancelAllItemsAndSuspend(bool suspend) override { transfersNet()->cancelAllItemsAndSuspend(suspend); }
    void cancelAllImageItemsAndSuspend(bool suspend) override {
        transfersNet()->cancelAllImageItemsAndSuspend(suspend);
    }
    void removeAllItemsForCurrentTalmetDevice() override { transfersNet()->removeAllItemsForCurrentTalmetDevice(); }
    void resetItemQueue() override { transfersNet()->resetItemQueue(); }
    void downloadItemWithURL(const std::string& url) override {
        // The lookup must find an item for the address; for an unknown address nothing is queued
        // and the caller gets no sign of it.
        if (auto item = getFromDBItemWithURL(url)) transfersNet()->downloadItem(item);
    }
    void cancelAllDownloadsInSharedQueue() override { transfersNet()->cancelAllDownloadsInSharedQueue(); }
    // Despite the general name, this goes to the log archive download and not to the item
    // downloads.
    void downloadFileFromURL(const std::string& url) override { transfersNet()->downloadLogArchiveFromURL(url); }
    void restartUpload() override { transfersNet()->restartUpload(); }
};

/// The file-operation queue's cancel-all reaches the uploads.
class NetManagerUploadNeighbours final : public VLNetManagerNeighbours {
public:
    void cancelAllUploads() override { transfersNet()->cancelAllUploads(); }
};

/// The upload part hears the connection: the service's state, another device, the new partition list.
struct UploadObservations {
    // One token for each observed key, serviceOK and UID. An empty list also means that the
    // connection is not observed yet: VLInstallTransfers tests it before observing.
    std::vector<std::shared_ptr<pf::KeyValueObservation>> tokens;
    std::shared_ptr<pf::NotificationToken> partitions;
    // Kept apart from the tokens because it belongs to the application delegate and is replaced
    // when another delegate is followed.
    std::shared_ptr<pf::KeyValueObservation> dataPlan;
};

UploadObservations& uploadObservations() {
    static UploadObservations o;
    return o;
}

// Fills the tokens and the partition observer. It appends without looking, so a second call would
// report each connection change twice; the caller checks first that the token list is empty.
void observeForUploads() {
    auto& o = uploadObservations();
    auto connection = VLPelloranConnectionManager::sharedInstance();
    for (const char* key : {"serviceOK", "UID"}) {
        const std::string keyPath = key;
        o.tokens.push_back(connection->observe(keyPath, pf::KeyValueObservingOptionNew | pf::KeyValueObservingOptionOld,
                                               [keyPath](pf::Observable*, const pf::Dictionary& change) {
                                                   // The block may outlive this callback when it is
                                                   // posted to the main run loop, so it takes the key
                                                   // path and the change by value.
                                                   const auto perform = [keyPath, change] {
                                                       transfersNet()->uploadConnectionChanged(
                                                           keyPath, change[pf::kKeyValueChangeOldKey],
                                                           change[pf::kKeyValueChangeNewKey]);
                                                   };
                                                   // The uploads hear of the change on the main thread
                                                   // either way. A change that is already there is
                                                   // handled at once, before the observer call returns;
                                                   // posting it would let later code on that thread run
                                                   // first.
                                                   if (pf::RunLoop::isMainThread())
                                                       perform();
                                                   else
                                                       pf::RunLoop::main().perform(perform);
                                               }));
    }
    o.partitions = pf::NotificationCenter::defaultCenter()->addObserverForName(
        kVLNetManPartitionFetchedNotification, nullptr,
        [](const pf::Notification& notification) { transfersNet()->partitionFetched(notification); });
}

/// The photo feed's picture queue is the network manager's; its large-photo alert and device type are the
/// toolkit's, its repeat mode the application delegate's.
class NetManagerPhotoFeed final : public VLPhotoFeedServices {
public:
    // The leading :: picks the free function. Without it the name would find this member and the
    // call would recurse without end.
    void showLargeImagePreviewAlertView() override { ::showLargeImagePreviewAlertView(); }
    // The :: is needed here because the member of the same name takes no argument and hides the
    // free function; without it the call would not compile.
    long deviceType() const override { return ::deviceType(*pf::Device::currentDevice()); }
    long repeatMode() const override {
        auto delegate = VLPelloranAppDelegate::sharedInstance();
        return delegate ? delegate->repeatMode() : 0;
    }
    void downloadImageItem(const std::shared_ptr<VLBaseItem>& item, const std::string& downloadPath,
                           bool forCameraRoll) override {
        transfersNet()->downloadImageItem(item, downloadPath, forCameraRoll);
    }
    void updateImageProgressDelegateWithItem(const std::shared_ptr<VLBaseItem>& item) override {
        transfersNet()->updateImageProgressDelegateWithItem(item);
    }
    void switchToDownloadingImageItem(const std::shared_ptr<VLBaseItem>& item) override {
        transfersNet()->switchToDownloadingImageItem(item);
    }
    std::vector<std::shared_ptr<VLBaseItem>> imageItemsInQueue() const override {
        return transfersNet()->imageItemsInQueue();
    }
    void cancelImageItem(const std::shared_ptr<VLBaseItem>& item, bool suspend) override {
        transfersNet()->cancelImageItem(item, suspend);
    }
    long picturesQueueOperationCount() const override {
        // The queue pointer is copied first, so the test and the count see the same queue even if
        // the manager's is replaced between them; no queue counts as 0.
        auto queue = transfersNet()->picturesQueue;
        return queue ? static_cast<long>(queue->operationCount()) : 0;
    }
    void cancelAllImageExcludingSaveToCameraRollItemsAndSuspend(bool suspend) override {
        transfersNet()->cancelAllImageExcludingSaveToCameraRollItemsAndSuspend(suspend);
    }
    void setImageDwnloadDelegate(std::weak_ptr<VLNetManagerImageDownloadDelegate> delegate) override {
        transfersNet()->imageDwnloadDelegate = std::move(delegate);
    }
    void resumeAllAutoUploadTasks() override { transfersNet()->resumeAllAutoUploadTasks(); }
};

/// The data manager's questions of the downloads and the automatic upload, on top of the network manager's.
class TransfersDataManagerServices final : public VLNetManagerDataManagerServices {
public:
    using VLNetManagerDataManagerServices::VLNetManagerDataManagerServices;
    void removeDownloadProgressDelegateForUrl(const std::string& url) override {
        transfersNet()->removeDownloadProgressDelegateForUrl(url);
    }
    std::optional<VLDownloadRecordURLs> getDownloadingItemFromAllDevicesForTemporaryItemWithURL(
        const std::string& url) override {
        const VLNetManager::RecordPtr record =
            transfersNet()->getDownloadingItemFromAllDevicesForTemporaryItemWithURL(url);
        if (!record) return std::nullopt;
        VLDownloadRecordURLs urls;
        urls.hostedVideoDownload = record->isHostedVideoRecord();
        // The two casts tell the kinds of record apart. For a plain download itemURL is filled,
        // for a hosted video videoItemURL; a record of neither class leaves both at their
        // defaults, with only the flag set from it.
        if (auto plain = std::dynamic_pointer_cast<VLDownloadItem>(record)) urls.itemURL = plain->itemURL();
        if (auto hosted = std::dynamic_pointer_cast<VLVorrelVideoDownloadItem>(record))
            urls.videoItemURL = hosted->videoItemURL();
        return urls;
    }
    void cancelItem(const std::shared_ptr<VLBaseItem>& item, bool suspend, bool refresh) override {
        if (item) transfersNet()->cancelItem(item, suspend, refresh);
    }
    void resumeAllAutoUploadTasks() override { transfersNet()->resumeAllAutoUploadTasks(); }
};

/// The automatic upload steps aside for the user's own transfers.
class NetManagerAutoUploadYielding final : public VLAutoUploadYielding {
public:
    void suspendAllAutoUploadTasks() override { transfersNet()->suspendAllAutoUploadTasks(); }
    void resumeAllAutoUploadTasks() override { transfersNet()->resumeAllAutoUploadTasks(); }
};

/// The imports as the activity list counts and shows them.
class NetManagerNotificationTransfers final : public VLNotificationTransfers {
public:
    long totalNumberOfAutouploads() const override { return transfersNet()->totalNumberOfAutouploads(); }
    bool isAutoUploadSupported() const override { return transfersNet()->isAutoUploadSupported(); }
    long retrieveNumberOfImportRequests() const override {
        return VLNetManagerImport::sharedInstance()->retrieveNumberOfImportRequests();
    }
    pf::Array retrieveImportRequestsAndConvertInDummyItems(bool convert) override {
        return VLNetManagerImport::sharedInstance()->retrieveImportRequestsAndConvertInDummyItems(convert);
    }
    long retrieveNumberOfDownloadRequests() const override {
        return transfersNet()->retrieveNumberOfDownloadRequests();
    }
    long retrieveNumberOfUploadRequests() const override { return transfersNet()->retrieveNumberOfUploadRequests(); }
    pf::Array retrieveDownloadRequestsConvertInDummyItems(bool convert, bool setAsProgressDelegates) override {
        return transfersNet()->retrieveDownloadRequestsConvertInDummyItems(convert, setAsProgressDelegates);
    }
    void removeDownloadProgressDelegateItem(const VLDummyActivityItem& item) override {
        vltransfer::detachDownloadRow(*transfersNet(), item);
    }
    void cancelAllItemsAndSuspend(bool suspend) override { transfersNet()->cancelAllItemsAndSuspend(suspend); }
    void cancelAllImportOperations() override { VLNetManagerImport::sharedInstance()->cancelAllImportOperations(); }
    void cancelAllUploads() override { transfersNet()->cancelAllUploads(); }
    pf::Array retrieveUploadRequestsConvertInDummyItems(bool convert, bool setAsProgressDelegates) override {
        return transfersNet()->retrieveUploadRequestsConvertInDummyItems(convert, setAsProgressDelegates);
    }
    void removeUploadProgressDelegateItem(const VLDummyActivityItem& item) override { vlupload::detachUploadRow(item); }
    // The caller knows an import by its fields object, so the failed imports are searched for the
    // one that holds the same object. Equal contents in another object do not match. If none is
    // found, nothing happens.
    void retryImportOperation(const std::shared_ptr<VLImportOperationFields>& fields) override {
        if (!fields) return;
        auto imports = VLNetManagerImport::sharedInstance();
        for (const auto& operation : imports->failedImports())
            if (operation && VLNetManagerImport::importFieldsOf(*operation) == fields) {
                // The return on the next line keeps it to one retry per call and ends the walk
                // over the failed list as soon as an operation has been retried.
                imports->retryImportOperation(operation);
                return;
            }
    }
};

/// The local content listings' view of the download records and the item queue.
class NetManagerDownloadListings final : public VLDownloadListings {
public:
    // Each record is flattened into a plain struct, so the listings need no knowledge of the
    // record classes; null records are left out.
    std::vector<VLDownloadRecordInfo> fetchAllDatabaseDownloadsIgnoreDevice() const override {
        std::vector<VLDownloadRecordInfo> out;
        for (const auto& record : transfersNet()->fetchAllDatabaseDownloadsIgnoreDevice())
            if (record)
                out.push_back(
                    {record->tempItemURL(), record->isHostedVideoRecord(), record->downloadingItemDictionary()});
        return out;
    }
    // A request without an address still gets an entry, an empty one, so the result has as many
    // entries as there are item requests, in the same order.
    std::vector<std::optional<std::string>> downloadQueueRequestURLs() const override {
        std::vector<std::optional<std::string>> out;
        for (const auto& request : vltransfer::itemRequests(*transfersNet())) {
            const pf::URLPtr url = request->url();
            out.push_back(url ? std::optional<std::string>(url->absoluteString()) : std::nullopt);
        }
        return out;
    }
    bool hasHostedDownloadForTemporaryItemWithURL(const std::string& url, bool allDevices) const override {
        auto net = transfersNet();
        const VLNetManager::RecordPtr record = allDevices
                                                   ? net->getDownloadingItemFromAllDevicesForTemporaryItemWithURL(url)
                                                   : net->getDownloadingItemForTemporaryItemWithURL(url);
        // A plain download under the same address answers false, just as no record does.
        return record && record->isHostedVideoRecord();
    }
};

}  // namespace

void VLInstallTransfers() {
    VLAddObjectModelEntityAdder(VLAddTransferModelEntities);
    VLTransferHooksProvider::setCurrent(std::make_shared<NetManagerTransferHooks>());
    VLDownloadListingsProvider::setCurrent(std::make_shared<NetManagerDownloadListings>());
    VLPhotoFeedServicesProvider::setCurrent(std::make_shared<NetManagerPhotoFeed>());
    VLNotificationTransfersProvider::setCurrent(std::make_shared<NetManagerNotificationTransfers>());
    VLNetManagerNeighboursProvider::setCurrent(std::make_shared<NetManagerUploadNeighbours>());
    // The tokens stand for the whole set of connection observations, so a repeated install adds no
    // second set, though it does replace the adapters with fresh ones. VLUninstallTransfers
    // empties them, after which an install observes again.
    if (uploadObservations().tokens.empty()) observeForUploads();
    VLAutoUploadYieldingProvider::setCurrent(std::make_shared<NetManagerAutoUploadYielding>());
    VLInstallAutoUploadEvents();
    // A flag an earlier process left set: its tasks belong to the transfer service now, and the
    // session made in this process takes them up.
    auto defaults = pf::UserDefaults::standardUserDefaults();
    if (defaults->boolForKey(kUserDefaultsAutoUploadInProgress)) {
        defaults->setBool(false, kUserDefaultsAutoUploadInProgress);
        defaults->synchronize();
    }
    // A process killed in mid-upload left its body files: nothing will send them again.
    RQEHTTPRequest::removeAbandonedPostBodyFiles();
}

// The adapter inherits its base's constructor and hands the network manager to it; questions it
// does not override are answered by the base. Its own overrides still look the manager up on each
// call.
void VLInstallTransfersDataManagerServices() {
    VLDataManagerServicesProvider::setCurrent(std::make_shared<TransfersDataManagerServices>(transfersNet()));
}

void VLTransfersFollowApplication(const std::shared_ptr<VLPelloranAppDelegate>& delegate) {
    auto& o = uploadObservations();
    // The old observation goes before the null test, so passing null is the way to stop following
    // a delegate without setting another.
    o.dataPlan.reset();
    if (!delegate) return;
    const std::string keyPath = kVLAllowsCommunicationOverDataPlan;
    o.dataPlan =
        delegate->observe(keyPath, pf::KeyValueObservingOptionNew | pf::KeyValueObservingOptionOld,
                          [keyPath](pf::Observable*, const pf::Dictionary& change) {
                              const auto perform = [keyPath, change] {
                                  transfersNet()->uploadConnectionChanged(keyPath, change[pf::kKeyValueChangeOldKey],
                                                                          change[pf::kKeyValueChangeNewKey]);
                              };
                              if (pf::RunLoop::isMainThread())
                                  perform();
                              else
                                  pf::RunLoop::main().perform(perform);
                          });
}

void VLUninstallTransfers() {
    // Assigning a fresh struct lets go of the tokens, the partition observer and the data-plan
    // observation in one step. It comes first, so that no new change is picked up while the
    // providers are being cleared. The emptied token list also lets a later install observe again.
    uploadObservations() = UploadObservations{};
    VLUninstallAutoUploadEvents();
    // Here and in the three tests below, a provider is cleared only if its current object is still
    // the adapter defined above. Another one set since then stays in place.
    if (std::dynamic_pointer_cast<NetManagerAutoUploadYielding>(VLAutoUploadYieldingProvider::current()))
        VLAutoUploadYieldingProvider::setCurrent(nullptr);
    if (std::dynamic_pointer_cast<NetManagerUploadNeighbours>(VLNetManagerNeighboursProvider::current()))
        VLNetManagerNeighboursProvider::setCurrent(nullptr);
    if (std::dynamic_pointer_cast<NetManagerNotificationTransfers>(VLNotificationTransfersProvider::current()))
        VLNotificationTransfersProvider::setCurrent(nullptr);
    if (std::dynamic_pointer_cast<NetManagerPhotoFeed>(VLPhotoFeedServicesProvider::current()))
        VLPhotoFeedServicesProvider::setCurrent(nullptr);
    // These two are cleared without looking at who set them, so an adapter set by another caller
    // goes as well.
    VLDownloadListingsProvider::setCurrent(nullptr);
    VLTransferHooksProvider::setCurrent(nullptr);
    VLRemoveObjectModelEntityAdder(VLAddTransferModelEntities);
}
