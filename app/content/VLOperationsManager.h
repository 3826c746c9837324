#pragma once

// Measures how long each file transfer takes and reports the finished ones
// to analytics with their size and duration. One per process; callable from
// any thread (uploads record from a background queue).

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/core/VLFileTransferOperationItem.h"

class VLOperationsManager {
public:
    static std::shared_ptr<VLOperationsManager> sharedInstance();

    /// Records a start, unless one is recorded for the URL and type.
    void addItemWithURL(const std::string& url, long operationType, unsigned long long fileSize);
    /// Records the end of a recorded transfer: the analytics event (unless
    /// the user opted out), two log lines, and the record goes.
    void removeFromArrayItemWithURL(const std::string& url, long fileTransferType);
    std::shared_ptr<VLFileTransferOperationItem> getFileTransferOperationItemForURL(const std::string& url,
                                                                                    long type) const;
    /// The analytics title of a transfer type.
    static std::string titleForOperationType(long type);
    /// A copy of the records.
    std::vector<std::shared_ptr<VLFileTransferOperationItem>> itemsInAnOperation() const;

    VLOperationsManager() = default;

private:
    std::shared_ptr<VLFileTransferOperationItem> findLocked(const std::string& url, long type) const;

    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<VLFileTransferOperationItem>> items_;
};
