#pragma once

// The stored mirror of one file-operation batch sent to the device, so the
// operation survives a lost connection or a restart: the device's UID, the
// operation code, the device's progress identifier once it answered, the
// folders, and one VLItemInProgress per item. Deleting the record deletes its
// item records.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/store/ManagedObject.h"

class VLItemInProgress;

class VLFileOperation : public pf::ManagedObject {
public:
    std::optional<std::string> deviceUID() const;
    void setDeviceUID(const std::optional<std::string>& value);
    /// The batch's operation code.
    pf::Value operationType() const;
    void setOperationType(const pf::Value& value);
    /// The device's identifier of the running operation; none until it answered.
    pf::Value progressID() const;
    void setProgressID(const pf::Value& value);
    std::optional<std::string> sourceFolderURL() const;
    void setSourceFolderURL(const std::optional<std::string>& value);
    std::optional<std::string> destinationFolderURL() const;
    void setDestinationFolderURL(const std::optional<std::string>& value);

    std::vector<std::shared_ptr<VLItemInProgress>> itemsInProgress() const;
    void addItemsInProgressObject(const std::shared_ptr<VLItemInProgress>& item);
    void removeItemsInProgressObject(const std::shared_ptr<VLItemInProgress>& item);

    /// The fields that are set, the item records themselves and their count.
    pf::Dictionary toDictionary() const;

    std::string className() const override { return "VLFileOperation"; }
};

using VLFileOperationPtr = std::shared_ptr<VLFileOperation>;
