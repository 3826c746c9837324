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
    virtual std::shared_ptr<pf::Observable> connectionManager() const = 0;
    virtual std::optional<std::string> UID() const = 0;
    virtual long serviceOK() const = 0;
    virtual bool wifiUP() const = 0;
    virtual bool isConnectedToNASDevice() const = 0;
    /// The wireless drive generation that has no cloud set-up.
    virtual bool isQuillonDevice() const = 0;
    /// The current device's network name; empty without one.
    virtual std::string currentDeviceName() const = 0;
    virtual std::string connectedZRVModelName() const = 0;

    // Feature gates of the connected device.
    virtual bool isUploadSupported() const = 0;
    virtual bool isGetCloudAuthUrlSupported() const = 0;
    virtual bool isGetCloudStatusSupported() const = 0;
    virtual bool isGetDropboxStatusSupported() const = 0;

    /// Cloud type 0 Dropbox, 1 Google Drive, 2 Dropbox of the older device interface.
    virtual bool isLoggedIn(long cloudType) const = 0;
    /// The getting-started screens report that their flow is running.
    virtual bool isDuringGettingStartedFlow() const = 0;
    /// The rating prompt's conditions.
    virtual bool ratingConditionsHaveBeenMet() const = 0;

    // The network manager's device file operations (main thread only).
    virtual long retrieveNumberOfFileOperationRequests() const = 0;
    /// Rows (VLDummyActivityItem) with `convert`, else the batch dictionaries.
    virtual pf::Array retrieveFileOperationRequestsConvertInDummyItems(bool convert) const = 0;
    /// Every queued and running file operation is cancelled (and, with `alsoTransfers`, the transfers too).
    virtual void cancelAllFileOperationsAndCancelOtherRunningOperations(bool alsoTransfers) = 0;

    /// The remote web-access offer applies to the current device.
    virtual bool shouldDisplayFerrowynOption() const = 0;
};

/// The application's own NotificationsManagerNeighbours, installed by the composition.
class VLNotificationsManagerAppNeighbours : public VLNotificationsManagerNeighbours {
public:
    std::shared_ptr<pf::Observable> connectionManager() const override;
    std::optional<std::string> UID() const override;
    long serviceOK() const override;
    bool wifiUP() const override;
    bool isConnectedToNASDevice() const override;
    bool isQuillonDevice() const override;
    std::string currentDeviceName() const override;
    std::string connectedZRVModelName() const override;
    bool isUploadSupported() const override;
    bool isGetCloudAuthUrlSupported() const override;
    bool isGetCloudStatusSupported() const override;
    bool isGetDropboxStatusSupported() const override;
    bool isLoggedIn(long cloudType) const override;
    bool isDuringGettingStartedFlow() const override;
    bool ratingConditionsHaveBeenMet() const override;
    long retrieveNumberOfFileOperationRequests() const override;
    pf::Array retrieveFileOperationRequestsConvertInDummyItems(bool convert) const override;
    void cancelAllFileOperationsAndCancelOtherRunningOperations(bool alsoTransfers) override;
    bool shouldDisplayFerrowynOption() const override;
};

/// The transfers as the notification centre sees them. Main thread only.
class VLNotificationTransfers {
public:
    virtual ~VLNotificationTransfers() = default;
    /// Queued download requests plus stored waiting downloads.
    virtual long retrieveNumberOfDownloadRequests() const = 0;
    virtual long retrieveNumberOfUploadRequests() const = 0;
    /// Imports for the current device.
    virtual long retrieveNumberOfImportRequests() const = 0;
    /// Waiting automatic uploads, running file creations and automatic-upload tasks.
    virtual long totalNumberOfAutouploads() const = 0;
    virtual bool isAutoUploadSupported() const = 0;
    /// One row (VLDummyActivityItem) per download with `convert`; with
    /// `setAsProgressDelegates` each row becomes its request's progress receiver.
    virtual pf::Array retrieveDownloadRequestsConvertInDummyItems(bool convert, bool setAsProgressDelegates) = 0;
    virtual pf::Array retrieveUploadRequestsConvertInDummyItems(bool convert, bool setAsProgressDelegates) = 0;
    /// One row (VLDummyImportItem) per import with `convert`.
    virtual pf::Array retrieveImportRequestsAndConvertInDummyItems(bool convert) = 0;
    /// Detaches the row from the download (upload) request whose information equals the row's.
    virtual void removeDownloadProgressDelegateItem(const VLDummyActivityItem& item) = 0;
    virtual void removeUploadProgressDelegateItem(const VLDummyActivityItem& item) = 0;
    /// Cancel every request of the family (downloads: without suspending the queue when `suspend` is NO).
    virtual void cancelAllItemsAndSuspend(bool suspend) = 0;
    virtual void cancelAllUploads() = 0;
    virtual void cancelAllImportOperations() = 0;
    /// Imports a failed import's file again; nothing for another operation.
    virtual void retryImportOperation(const std::shared_ptr<VLImportOperationFields>& operation) = 0;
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
