#pragma once

// Files other apps open with this one, imported into a device folder: each
// goes through the network manager's media-server performer as an upload
// operation; failed ones are kept (across devices) for a retry until they
// are retried or cancelled with the rest. Callbacks arrive on background
// queues, and the import notifications are posted there.

#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/transfers/VLUploadOperation.h"
#include "platform/foundation/Value.h"

class VLEZRVAuthenticationInfo;
class VLImportOperationFields;
class VLZRVOperationsPerformer;

class VLNetManagerImport : public VLUploadOperationDelegate, public std::enable_shared_from_this<VLNetManagerImport> {
public:
    /// The network manager's imports (made on first use).
    static std::shared_ptr<VLNetManagerImport> sharedInstance();
    /// Tests start from a fresh one; none drops the current.
    static void setSharedInstance(std::shared_ptr<VLNetManagerImport> imports);
    static std::shared_ptr<VLNetManagerImport> create();

    const std::shared_ptr<VLZRVOperationsPerformer>& operationsPerformer() const { return performer_; }

    void uploadFile(const std::string& path, const std::string& fileName, const std::string& deviceAddress,
                    const std::shared_ptr<VLEZRVAuthenticationInfo>& authentication,
                    const std::string& destinationPath);
    /// The same for a copy made for the upload alone: the file is removed once
    /// its upload has finished or is given up (cancelled, or dropped from the
    /// failed imports); a failed upload keeps it for its retry.
    void uploadTemporaryFile(const std::string& path, const std::string& fileName, const std::string& deviceAddress,
                             const std::shared_ptr<VLEZRVAuthenticationInfo>& authentication,
                             const std::string& destinationPath);
    /// Whether the file at the path is such a copy, not yet removed.
    bool isTemporarySource(const std::string& path) const;
    /// The current device's running imports, then its failed ones.
    std::vector<std::shared_ptr<VLUploadOperation>> retrieveImportRequests() const;
    /// The same, each as an activity row when `convert`.
    pf::Array retrieveImportRequestsAndConvertInDummyItems(bool convert) const;
    long retrieveNumberOfImportRequests() const;
    /// Books a cancelled activity for each of the current device's imports and
    /// cancels it; then forgets every failed import.
    void cancelAllImportOperations();
    /// Imports a failed import's file again, as a new operation; nothing for another operation.
    void retryImportOperation(const std::shared_ptr<VLUploadOperation>& operation);
    void addActivityNotificationForOperation(VLUploadOperation& operation, long status);
    std::vector<std::shared_ptr<VLUploadOperation>> failedImports() const;

    void uploadOperationDidFinish(VLUploadOperation& operation) override;
    void uploadOperationDidFailWithError(VLUploadOperation& operation, const pf::ErrorPtr& error) override;
    void uploadOperationDidChangeProgress(VLUploadOperation& operation, double progress) override;

    /// What the activity rows and the import notifications see of an
    /// operation: one object per operation, the notifications' object.
    static std::shared_ptr<VLImportOperationFields> importFieldsOf(VLUploadOperation& operation);
    /// Whether an import's device address names the device at `address`
    /// ("IP" or "IP:port"): host and port equal, not a text match.
    static bool isSameDevice(const std::optional<std::string>& destinationDeviceIP, const std::string& address);

private:
    VLNetManagerImport();
    static std::optional<std::string> currentDeviceAddress();
    /// Removes the operation's source when it is a copy of the import's own.
    void releaseTemporarySource(const VLUploadOperation& operation);

    std::shared_ptr<VLZRVOperationsPerformer> performer_;
    mutable std::mutex mutex_;  // guards failed_ and temporarySources_
    std::vector<std::shared_ptr<VLUploadOperation>> failed_;
    std::set<std::string> temporarySources_;
};
