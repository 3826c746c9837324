#pragma once

// What the notifications manager asks of the services around it: the
// connection manager it observes ("UID" and "serviceOK"), the device facts
// and feature gates, the cloud sign-in, the getting-started screens and the
// rating prompt; the network manager's file-operation queue; and the
// transfers (downloads, uploads, automatic uploads, imports), which are not
// built yet and are reached through VLNotificationTransfers. The default
// implementations read the landed services; tests install fakes.

#include <memory>
#include <optional>
#include <string>

#include "app/foundation/VLServiceProvider.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

namespace pf {
class Image;
class Observable;
}  // namespace pf
class VLDummyActivityItem;
class VLImportOperationFields;

class VLNotificationsManagerNeighbours {
public:
    virtual ~VLNotificationsManagerNeighbours() = default;

    // The connection manager.
    /// The object whose "UID" and "serviceOK" the manager observes.
    virtual std::shared_ptr<pf::Observable> connectionManager() const;
    virtual std::optional<std::string> UID() const;
    virtual long serviceOK() const;
    virtual bool wifiUP() const;
    virtual bool isConnectedToNASDevice() const;
    /// The wireless drive generation that has no cloud set-up.
    virtual bool isQuillonDevice() const;
    /// The current device's network name; empty without one.
    virtual std::string currentDeviceName() const;
    virtual std::string connectedZRVModelName() const;

    // Feature gates of the connected device.
    virtual bool isUploadSupported() const;
    virtual bool isGetCloudAuthUrlSupported() const;
    virtual bool isGetCloudStatusSupported() const;
    virtual bool isGetDropboxStatusSupported() const;

    /// Cloud type 0 Dropbox, 1 Google Drive, 2 Dropbox of the older device interface.
    virtual bool isLoggedIn(long cloudType) const;
    /// The getting-started screens report that their flow is running.
    virtual bool isDuringGettingStartedFlow() const;
    /// The rating prompt's conditions.
    virtual bool ratingConditionsHaveBeenMet() const;

    // The network manager's device file operations (main thread only).
    virtual long retrieveNumberOfFileOperationRequests() const;
    /// Rows (VLDummyActivityItem) with `convert`, else the batch dictionaries.
    virtual pf::Array retrieveFileOperationRequestsConvertInDummyItems(bool convert) const;
    /// Every queued and running file operation is cancelled (and, with `alsoTransfers`, the transfers too).
    virtual void cancelAllFileOperationsAndCancelOtherRunningOperations(bool alsoTransfers);

    /// The remote web-access offer applies to the current device.
    virtual bool shouldDisplayFerrowynOption() const;
};

/// The transfers as the notification centre sees them. Main thread only.
class VLNotificationTransfers {
public:
    virtual ~VLNotificationTransfers() = default;
    /// Queued download requests plus stored waiting downloads.
    virtual long retrieveNumberOfDownloadRequests() const { return 0; }
    virtual long retrieveNumberOfUploadRequests() const { return 0; }
    /// Imports for the current device.
    virtual long retrieveNumberOfImportRequests() const { return 0; }
    /// Waiting automatic uploads, running file creations and automatic-upload tasks.
    virtual long totalNumberOfAutouploads() const { return 0; }
    virtual bool isAutoUploadSupported() const { return false; }
    /// One row (VLDummyActivityItem) per download with `convert`; with
    /// `setAsProgressDelegates` each row becomes its request's progress receiver.
    virtual pf::Array retrieveDownloadRequestsConvertInDummyItems(bool convert, bool setAsProgressDelegates) {
        (void)convert, (void)setAsProgressDelegates;
        return {};
    }
    virtual pf::Array retrieveUploadRequestsConvertInDummyItems(bool convert, bool setAsProgressDelegates) {
        (void)convert, (void)setAsProgressDelegates;
        return {};
    }
    /// One row (VLDummyImportItem) per import with `convert`.
    virtual pf::Array retrieveImportRequestsAndConvertInDummyItems(bool convert) {
        (void)convert;
        return {};
    }
    /// Detaches the row from the download (upload) request whose information equals the row's.
    virtual void removeDownloadProgressDelegateItem(const VLDummyActivityItem& item) { (void)item; }
    virtual void removeUploadProgressDelegateItem(const VLDummyActivityItem& item) { (void)item; }
    /// Cancel every request of the family (downloads: without suspending the queue when `suspend` is NO).
    virtual void cancelAllItemsAndSuspend(bool suspend) { (void)suspend; }
    virtual void cancelAllUploads() {}
    virtual void cancelAllImportOperations() {}
    /// Imports a failed import's file again; nothing for another operation.
    virtual void retryImportOperation(const std::shared_ptr<VLImportOperationFields>& operation) { (void)operation; }
};

/// What an import row shows of its upload operation and the source file.
/// The operation is the object of the import notifications.
class VLImportOperationFields : public pf::Object {
public:
    /// 0 waiting, 1-3 running, 4 finished, 5 failed, 6 cancelled, 7 failed to start.
    virtual long uploadState() const = 0;
    virtual std::optional<std::string> destinationFileName() const = 0;
    virtual std::optional<std::string> sourceFileTitle() const = 0;
    virtual std::shared_ptr<pf::Image> sourceFileThumbImage() const = 0;
    virtual double operationProgress() const = 0;
    virtual bool isFinished() const = 0;
    virtual bool isExecuting() const = 0;
    virtual bool isCancelled() const = 0;
};

// The import operations' notices (object: the operation).
inline constexpr char kVLImportOperationProgressNotification[] = "kVLImportOperationProgressNotification";
inline constexpr char kVLImportOperationFinishedNotification[] = "kVLImportOperationFinishedNotification";
inline constexpr char kVLImportOperationFailedNotification[] = "kVLImportOperationFailedNotification";
inline constexpr char kVLImportOperationProgressKey[] = "kVLImportOperationProgressKey";
inline constexpr char kVLImportOperationErrorKey[] = "kVLImportOperationErrorKey";

using VLNotificationsManagerNeighboursProvider = VLServiceProvider<VLNotificationsManagerNeighbours>;
using VLNotificationTransfersProvider = VLServiceProvider<VLNotificationTransfers>;

/// The installed neighbours, or the landed services.
std::shared_ptr<VLNotificationsManagerNeighbours> VLNotificationsNeighbours();
/// The installed transfers, or ones that have none.
std::shared_ptr<VLNotificationTransfers> VLNotificationsTransfers();
