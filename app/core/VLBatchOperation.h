#pragma once

// One file operation the application asks the device to carry out on a set
// of items: a move, copy or deletion of files and folders, a deletion of
// albums or playlists, or a rename. Created, changed and finished on the main
// thread.

#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/Date.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

/// Operation codes of a batch.
enum VLBatchOperationType : long {
    VLBatchOperationMove = 1,
    VLBatchOperationCopy = 2,
    VLBatchOperationDelete = 3,
    VLBatchOperationDeleteDocumentAlbums = 5,
    VLBatchOperationDeletePhotoAlbums = 6,
    VLBatchOperationDeleteMusicAlbums = 7,
    VLBatchOperationDeleteVideoAlbums = 8,
    VLBatchOperationDeleteMusicPlaylists = 9,
    VLBatchOperationDeletePhotoPlaylists = 10,
    VLBatchOperationRename = 11,
};

class VLBatchOperation : public pf::Object {
public:
    /// A rename counts as finished only by a status reply that comes more
    /// than this long after the first one that said so.
    static constexpr pf::TimeInterval kRenameConfirmationInterval = 3.0;

    static std::shared_ptr<VLBatchOperation> create() { return std::make_shared<VLBatchOperation>(); }

    const std::optional<std::string>& fileOrFolderToBeRenamed() const { return fileOrFolderToBeRenamed_; }
    void setFileOrFolderToBeRenamed(std::optional<std::string> v) { fileOrFolderToBeRenamed_ = std::move(v); }
    const std::optional<std::string>& finalNameOfFileOrFolder() const { return finalNameOfFileOrFolder_; }
    void setFinalNameOfFileOrFolder(std::optional<std::string> v) { finalNameOfFileOrFolder_ = std::move(v); }
    /// Items (object values) or item dictionaries, in selection order.
    pf::Array& items() { return items_; }
    const pf::Array& items() const { return items_; }
    void setItems(pf::Array items) { items_ = std::move(items); }
    /// The raw failed entries of a reply; none until one reported them.
    const std::optional<pf::Array>& failedItems() const { return failedItems_; }
    void setFailedItems(std::optional<pf::Array> v) { failedItems_ = std::move(v); }
    long operationType() const { return operationType_; }
    void setOperationType(long v) { operationType_ = v; }
    bool isInProgress() const { return isInProgress_; }
    void setIsInProgress(bool v) { isInProgress_ = v; }
    bool isFolderType() const { return isFolderType_; }
    void setIsFolderType(bool v) { isFolderType_ = v; }
    /// The device's identifier of the operation (a number); none until it answered.
    const pf::Value& progressID() const { return progressID_; }
    void setProgressID(pf::Value v) { progressID_ = std::move(v); }
    const std::optional<std::string>& destinationFolderURL() const { return destinationFolderURL_; }
    void setDestinationFolderURL(std::optional<std::string> v) { destinationFolderURL_ = std::move(v); }
    const std::optional<std::string>& sourceFolderURL() const { return sourceFolderURL_; }
    void setSourceFolderURL(std::optional<std::string> v) { sourceFolderURL_ = std::move(v); }
    bool overwriteFlag() const { return overwriteFlag_; }
    void setOverwriteFlag(bool v) { overwriteFlag_ = v; }
    // Counters as the device reports them (numbers; none when cleared).
    const pf::Value& completedOperations() const { return completedOperations_; }
    void setCompletedOperations(pf::Value v) { completedOperations_ = std::move(v); }
    const pf::Value& failedOperations() const { return failedOperations_; }
    void setFailedOperations(pf::Value v) { failedOperations_ = std::move(v); }
    const pf::Value& totalOperations() const { return totalOperations_; }
    void setTotalOperations(pf::Value v) { totalOperations_ = std::move(v); }
    const std::optional<pf::Date>& dateCompleted() const { return dateCompleted_; }
    void setDateCompleted(std::optional<pf::Date> v) { dateCompleted_ = v; }

    /// Marks the operation finished; the first call's time is kept.
    void markAsCompleted();
    /// YES at once for every operation but a rename; a rename once marked and
    /// more than three seconds have passed since.
    bool operationStatusCompleted() const;

    pf::Dictionary toDictionary() const;
    std::string description() const override;
    std::string className() const override { return "VLBatchOperation"; }

private:
    std::optional<std::string> fileOrFolderToBeRenamed_;
    std::optional<std::string> finalNameOfFileOrFolder_;
    pf::Array items_;
    std::optional<pf::Array> failedItems_;
    long operationType_ = 0;
    bool isInProgress_ = false;
    bool isFolderType_ = false;
    pf::Value progressID_;
    std::optional<std::string> destinationFolderURL_ = std::string();
    std::optional<std::string> sourceFolderURL_ = std::string();
    bool overwriteFlag_ = false;
    pf::Value completedOperations_ = 0;
    pf::Value failedOperations_ = 0;
    pf::Value totalOperations_ = 0;
    bool completed_ = false;
    std::optional<pf::Date> dateCompleted_;
};

using VLBatchOperationPtr = std::shared_ptr<VLBatchOperation>;
