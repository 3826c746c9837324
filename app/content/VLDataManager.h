#pragma once

// The application-wide holder of what many screens share about the
// connected device: its partitions with the selected one, and the DLNA
// server, Samba and eco-mode states as last read. Used on the main thread.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/VLFolderItem.h"
#include "app/webservice/VLServiceSettingsAPI.h"
#include "platform/foundation/Observable.h"

class VLDataManager : public pf::Observable {
public:
    /// The one instance, made on first use.
    static std::shared_ptr<VLDataManager> sharedInstance();

    // Partitions, observable under "partitions".
    std::vector<VLFolderItemPtr> partitions() const { return partitions_; }
    void addPartitionsFromArray(const std::vector<VLFolderItemPtr>& partitions);
    void removeAllPartitions();
    /// As `removeAllPartitions`; the selected index stays.
    void flushPartitions();
    unsigned long long selectedPartitionIndex() const { return selectedPartitionIndex_; }
    /// Ignores an index out of range or equal to the current one; otherwise
    /// stores it, forgets the operation states and posts
    /// VLPartitionChangedNotification.
    void setSelectedPartitionIndex(unsigned long long index);
    /// The selected partition (the first when the index is out of range,
    /// which then becomes the index); none without partitions.
    VLFolderItemPtr partitionItem();
    /// The selected partition's relative URL; "" without partitions.
    std::string selectedPartition();
    /// The selected partition's free space (gigabytes) is below 10.
    bool isAvailableSpaceOnDiskLessThanTenGB();

    // Operation states.
    const std::optional<VLEcoModeOperationStatusItem>& miniDLNAOperationStatusItem() const { return miniDLNA_; }
    void setMiniDLNAOperationStatusItem(std::optional<VLEcoModeOperationStatusItem> item) {
        miniDLNA_ = std::move(item);
    }
    const std::optional<VLEcoModeOperationStatusItem>& sambaOperationStatusItem() const { return samba_; }
    void setSambaOperationStatusItem(std::optional<VLEcoModeOperationStatusItem> item) { samba_ = std::move(item); }
    const std::optional<VLAllEcoModeOperationStatusItem>& econoModeOperationStatusItem() const { return econoMode_; }
    void setEconoModeOperationStatusItem(std::optional<VLAllEcoModeOperationStatusItem> item) {
        econoMode_ = std::move(item);
    }
    void flushAll();

    pf::Value valueForKey(const std::string& key) const override;
    std::string className() const override { return "VLDataManager"; }

    VLDataManager() = default;

private:
    std::vector<VLFolderItemPtr> partitions_;
    unsigned long long selectedPartitionIndex_ = 0;
    std::optional<VLEcoModeOperationStatusItem> miniDLNA_;
    std::optional<VLEcoModeOperationStatusItem> samba_;
    std::optional<VLAllEcoModeOperationStatusItem> econoMode_;
};
