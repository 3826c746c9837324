/*
 * Keeps the data manager's lists in memory: partitions with the selected one, local playlist
 * items, batch operations and the items being moved or copied. Choosing another partition clears
 * the settings cached for the old one and then tells observers. The playlist and its counters per
 * kind describe the same items, so they are changed together. Changes to the partition list and
 * the playlist flush are bracketed by key-value notices, and valueForKey hands out those two lists
 * under the same keys. An adapter offers the batches and the playlist to the file operations once
 * it is installed in their registry.
 */
#include "app/content/VLDataManager.h"

#include <mutex>

#include <algorithm>
#include <typeinfo>

#include "app/content/VLContentConstants.h"
#include "app/content/VLDataManagerServices.h"
#include "app/core/VLMusicSongItem.h"
#include "app/core/VLPhotoItem.h"
#include "app/core/VLVideoItem.h"
#include "app/webservice/VLFileOperationServices.h"
#include "platform/foundation/NotificationCenter.h"

namespace {

constexpr char kPartitionsKey[] = "partitions";
constexpr char kLocalPlaylistsKey[] = "localPlaylists";
constexpr char kUniqueIdentifierKey[] = "uniqueIdentifier";

// The "uniqueIdentifier" of an item object or an item dictionary, as text.
std::optional<std::string> uniqueIdentifierOf(const pf::Value& entry) {
    if (auto item = entry.objectAs<VLBaseItem>()) return item->uniqueIdentifier();
    if (const pf::Dictionary* d = entry.dictionary()) {
        const pf::Value& v = (*d)[kUniqueIdentifierKey];
        if (v.hasValue()) return v.stringValue();
        return std::nullopt;
    }
    if (auto object = entry.objectAs<pf::Observable>()) {
        pf::Value v = object->valueForKey(kUniqueIdentifierKey);
        if (v.hasValue()) return v.stringValue();
    }
    return std::nullopt;
}
constexpr double kLowSpaceGigabytes = 10;

}  // namespace

std::shared_ptr<VLDataManager> VLDataManager::sharedInstance() {
    static std::once_flag once;
    static std::shared_ptr<VLDataManager> instance;
    // call_once makes concurrent first callers wait for a single construction. The instance has to
    // be held by a shared_ptr, since the document download takes weak_from_this of it.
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

// With three partitions 0 to 2 are valid; a larger index or the present one is ignored. The flush
// comes before the notification, so that observers do not read values cached for the previous
// partition.
void VLDataManager::setSelectedPartitionIndex(unsigned long long index) {
    if (index >= partitions_.size() || index == selectedPartitionIndex_) return;
    selectedPartitionIndex_ = index;
    flushAll();
    pf::NotificationCenter::defaultCenter()->postNotificationName(VLPartitionChangedNotification);
}

// The list can shrink after a selection was made, so an index of 2 with one partition left falls
// back to 0. This getter may thereby change the stored index.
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
    // Without a partition the answer is false, and so it is at exactly 10; 9.9 gives true.
    return partition && partition->freeSpace() < kLowSpaceGigabytes;
}

void VLDataManager::flushAll() {
    miniDLNA_.reset();
    samba_.reset();
    econoMode_.reset();
}

namespace {

enum class DataManagerKind { None, Folder, Video, Song, Photo };

DataManagerKind dataManagerKindOf(const VLBaseItem* item) {
    if (dynamic_cast<const VLFolderItem*>(item)) return DataManagerKind::Folder;
    if (dynamic_cast<const VLVideoItem*>(item)) return DataManagerKind::Video;
    if (dynamic_cast<const VLMusicSongItem*>(item)) return DataManagerKind::Song;
    if (dynamic_cast<const VLPhotoItem*>(item)) return DataManagerKind::Photo;
    return DataManagerKind::None;
}

// Returns the counter itself, so that callers can raise or lower it, and null for an item of no
// counted kind.
std::size_t* kindCountOf(VLItemKindCounts& counts, const VLBaseItem* item) {
    if (!item) return nullptr;
    // The kind follows from the dynamic type alone: a select all over a
    // listing of one kind casts for its first item only.
    thread_local const std::type_info* lastType = nullptr;
    // Each thread remembers its own last type, so no lock is needed. Comparing addresses is
    // enough: one type seen at two addresses would only cost another round of casts.
    thread_local DataManagerKind lastKind = DataManagerKind::None;
    const std::type_info* type = &typeid(*item);
    if (type != lastType) {
        lastKind = dataManagerKindOf(item);
        lastType = type;
    }
    switch (lastKind) {
        case DataManagerKind::Folder:
            return &counts.folders;
        case DataManagerKind::Video:
            return &counts.videos;
        case DataManagerKind::Song:
            return &counts.songs;
        case DataManagerKind::Photo:
            return &counts.photos;
        case DataManagerKind::None:
            break;
    }
    return nullptr;
}

}  // namespace

void VLDataManager::addLocalPlaylistItem(const VLBaseItemPtr& item) {
    if (!item) return;
    localPlaylists_.push_back(item);
    // An item of no counted kind stays in the list but changes no counter.
    if (std::size_t* count = kindCountOf(localPlaylistsKinds_, item.get())) ++*count;
}

// Erases each entry that points to this same object, so an item listed twice lowers its counter by
// 2. A null item stops before the kind look-up.
void VLDataManager::removeLocalPlaylistItem(const VLBaseItemPtr& item) {
    const std::size_t removed = std::erase(localPlaylists_, item);
    if (!removed || !item) return;
    if (std::size_t* count = kindCountOf(localPlaylistsKinds_, item.get())) *count -= removed;
}

void VLDataManager::addLocalPlaylistsFromArray(const std::vector<VLBaseItemPtr>& items) {
    for (auto& item : items) addLocalPlaylistItem(item);
}

// Unlike flushPlaylistLocal, this leaves the progress delegates registered and announces no
// change.
void VLDataManager::removeAllLocalPlaylists() {
    localPlaylists_.clear();
    localPlaylistsKinds_ = {};
}

void VLDataManager::flushPlaylistLocal() {
    if (auto services = VLDataManagerServicesProvider::required()) {
        // The delegates go first, while the list still holds the items that know the addresses.
        for (auto& item : localPlaylists_) {
            if (std::optional<std::string> url = item->itemUrl()) services->removeDownloadProgressDelegateForUrl(*url);
        }
    }
    willChangeValueForKey(kLocalPlaylistsKey);
    localPlaylists_.clear();
    localPlaylistsKinds_ = {};
    didChangeValueForKey(kLocalPlaylistsKey);
}

void VLDataManager::addBatchOperation(const std::shared_ptr<VLBatchOperation>& batch) {
    if (batch) batchOperations_.push_back(batch);
}

// Batches are matched by the identifier of their first item, not by pointer, so another batch
// object that starts with the same item is removed too. A listed batch without items never
// matches.
void VLDataManager::removeBatchOperation(const std::shared_ptr<VLBatchOperation>& batch) {
    if (!batch || batch->items().empty()) return;
    std::optional<std::string> identifier = uniqueIdentifierOf(batch->items().front());
    std::erase_if(batchOperations_, [&](const std::shared_ptr<VLBatchOperation>& listed) {
        return !listed->items().empty() && uniqueIdentifierOf(listed->items().front()) == identifier;
    });
}

void VLDataManager::removeAllBatchOperation() {
    batchOperations_.clear();
}

void VLDataManager::addToMoveOrCopyListItem(const pf::Value& item) {
    if (auto baseItem = item.objectAs<VLBaseItem>()) {
        // A base item is stored as its dictionary. Only this single-item method converts;
        // addToMoveOrCopyListItemsFromArray keeps its entries as they are.
        itemsInProgressOfMoveOrCopy_.push_back(pf::Value(baseItem->convertToDictionary()));
        return;
    }
    if (item.hasValue()) itemsInProgressOfMoveOrCopy_.push_back(item);
}

void VLDataManager::addToMoveOrCopyListItemsFromArray(const pf::Array& items) {
    for (auto& item : items) {
        if (item.hasValue()) itemsInProgressOfMoveOrCopy_.push_back(item);
    }
}

// The comparison is with the stored form of an entry, and each entry that isEqual accepts is
// removed.
void VLDataManager::removeFromMoveOrCopyListItem(const pf::Value& item) {
    std::erase_if(itemsInProgressOfMoveOrCopy_, [&](const pf::Value& entry) { return entry.isEqual(item); });
}

void VLDataManager::removeAllFromMoveOrCopyList() {
    itemsInProgressOfMoveOrCopy_.clear();
}

// Both lists are copied into a new array on each call, so changing the result leaves the manager's
// list alone. Other keys go to the base class.
pf::Value VLDataManager::valueForKey(const std::string& key) const {
    if (key == kPartitionsKey) {
        pf::Array list;
        for (auto& p : partitions_) list.push_back(pf::Value(pf::ObjectPtr(p)));
        return list;
    }
    if (key == kLocalPlaylistsKey) {
        pf::Array list;
        for (auto& item : localPlaylists_) list.push_back(pf::Value(pf::ObjectPtr(item)));
        return list;
    }
    return pf::Observable::valueForKey(key);
}

namespace {

/// The file operations' batches and selection, as the data manager lists them.
class DataManagerBatches final : public VLBatchOperationRegistry {
public:
    bool hasBatchOperations() const override { return !VLDataManager::sharedInstance()->batchOperations().empty(); }
    std::vector<VLBatchOperationPtr> batchOperations() const override {
        return VLDataManager::sharedInstance()->batchOperations();
    }
    void addBatchOperation(const VLBatchOperationPtr& batch) override {
        VLDataManager::sharedInstance()->addBatchOperation(batch);
    }
    void removeBatchOperation(const VLBatchOperationPtr& batch) override {
        VLDataManager::sharedInstance()->removeBatchOperation(batch);
    }
    void removeAllBatchOperation() override { VLDataManager::sharedInstance()->removeAllBatchOperation(); }
    pf::Array localPlaylists() const override {
        pf::Array list;
        for (const auto& item : VLDataManager::sharedInstance()->localPlaylists())
            list.push_back(pf::Value(pf::ObjectPtr(item)));
        return list;
    }
};

}  // namespace

// Uninstalling clears the registry only while this adapter is the one installed, so a registry set
// by other code stays in place.
void VLInstallDataManagerBatches(bool install) {
    if (install) {
        VLBatchOperationRegistryProvider::setCurrent(std::make_shared<DataManagerBatches>());
    } else if (std::dynamic_pointer_cast<DataManagerBatches>(VLBatchOperationRegistryProvider::current())) {
        VLBatchOperationRegistryProvider::setCurrent(nullptr);
    }
}
