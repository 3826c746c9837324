#include "app/content/VLDataManager.h"

#include <mutex>

#include "app/content/VLContentConstants.h"
#include "platform/foundation/NotificationCenter.h"

namespace {

constexpr char kPartitionsKey[] = "partitions";
constexpr double kLowSpaceGigabytes = 10;

}  // namespace

std::shared_ptr<VLDataManager> VLDataManager::sharedInstance() {
    static std::once_flag once;
    static std::shared_ptr<VLDataManager> instance;
    std::call_once(once, [] { instance = std::make_shared<VLDataManager>(); });
    return instance;
}

void VLDataManager::addPartitionsFromArray(const std::vector<VLFolderItemPtr>& partitions) {
    willChangeValueForKey(kPartitionsKey);
    partitions_.insert(partitions_.end(), partitions.begin(), partitions.end());
    didChangeValueForKey(kPartitionsKey);
}

void VLDataManager::removeAllPartitions() {
    willChangeValueForKey(kPartitionsKey);
    partitions_.clear();
    didChangeValueForKey(kPartitionsKey);
}

void VLDataManager::flushPartitions() {
    removeAllPartitions();
}

void VLDataManager::setSelectedPartitionIndex(unsigned long long index) {
    if (index >= partitions_.size() || index == selectedPartitionIndex_) return;
    selectedPartitionIndex_ = index;
    flushAll();
    pf::NotificationCenter::defaultCenter()->postNotificationName(VLPartitionChangedNotification);
}

VLFolderItemPtr VLDataManager::partitionItem() {
    if (partitions_.empty()) return nullptr;
    if (selectedPartitionIndex_ >= partitions_.size()) selectedPartitionIndex_ = 0;
    return partitions_[static_cast<std::size_t>(selectedPartitionIndex_)];
}

std::string VLDataManager::selectedPartition() {
    VLFolderItemPtr partition = partitionItem();
    if (!partition) return "";
    return partition->folderRelUrl().value_or("");
}

bool VLDataManager::isAvailableSpaceOnDiskLessThanTenGB() {
    VLFolderItemPtr partition = partitionItem();
    return partition && partition->freeSpace() < kLowSpaceGigabytes;
}

void VLDataManager::flushAll() {
    miniDLNA_.reset();
    samba_.reset();
    econoMode_.reset();
}

pf::Value VLDataManager::valueForKey(const std::string& key) const {
    if (key == kPartitionsKey) {
        pf::Array list;
        for (auto& p : partitions_) list.push_back(pf::Value(pf::ObjectPtr(p)));
        return list;
    }
    return pf::Observable::valueForKey(key);
}
