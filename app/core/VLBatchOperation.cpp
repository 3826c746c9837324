/*
 * Decides when a batch counts as finished and turns a batch into a plain dictionary, which is also
 * what its description prints. The finished state rests on the mark and the time left by
 * markAsCompleted, and only a rename has to wait on them. The dictionary is built anew on each
 * call, with list entries reduced to a URL, a friendly name or their printed form.
 */
#include "app/core/VLBatchOperation.h"

#include "app/core/VLBaseItem.h"
#include "app/core/VLMediaCategoryItem.h"
#include "app/core/VLMusicPlaylistItem.h"
#include "app/core/VLOperationConstants.h"
#include "platform/foundation/Format.h"

namespace {

// The friendly name of the kinds that have one (playlists and categories).
std::optional<std::string> friendlyNameOf(const VLBaseItem& item) {
    if (auto playlist = dynamic_cast<const VLMusicPlaylistItem*>(&item)) return playlist->friendlyName();
    if (auto category = dynamic_cast<const VLMediaCategoryItem*>(&item)) return category->friendlyName();
    return std::nullopt;
}

// The URL wins over the friendly name. An item with neither, or an entry that is no item, gives
// its printed form, so no entry is dropped and the counts match the lists.
pf::Value describedItem(const pf::Value& entry) {
    if (auto item = entry.objectAs<VLBaseItem>()) {
        if (auto url = item->url()) return *url;
        if (auto name = friendlyNameOf(*item)) return *name;
    }
    return pf::format("%@", entry);
}

}  // namespace

void VLBatchOperation::markAsCompleted() {
    completed_ = true;
    // Moving the time on each call would restart the wait: replies two seconds apart would then
    // keep a rename unfinished for good.
    if (!dateCompleted_) dateCompleted_ = pf::Date::now();
}

bool VLBatchOperation::operationStatusCompleted() const {
    if (operationType_ != VLBatchOperationRename) return true;
    // The bound itself still counts as waiting: a rename marked at second 10 is unfinished at 13.0
    // and finished at 13.1.
    if (dateCompleted_ && pf::Date::now().timeIntervalSinceDate(*dateCompleted_) <= kRenameConfirmationInterval)
        return false;
    // Reached without a date or after the wait; a rename never marked answers false here.
    return completed_;
}

pf::Dictionary VLBatchOperation::toDictionary() const {
    pf::Dictionary d;
    // A field without a value gets no key at all. The folder URLs start as empty texts, so a new
    // batch does write those.
    if (fileOrFolderToBeRenamed_) d.set(kVLFileOrFolderToBeRenamed, *fileOrFolderToBeRenamed_);
    if (finalNameOfFileOrFolder_) d.set(kVLFinalNameOfFileOrFolder, *finalNameOfFileOrFolder_);
    if (progressID_.hasValue()) d.set(kVLOperationProgressID, progressID_);
    d.set(kVLOperationIsInProgress, isInProgress_);
    d.set(kVLOperationIsFolderType, isFolderType_);
    d.set(kVLOperationType, operationType_);
    if (destinationFolderURL_) d.set(kVLOperationDestinationFolderURL, *destinationFolderURL_);
    if (sourceFolderURL_) d.set(kVLOperationSourceFolderURL, *sourceFolderURL_);
    if (completedOperations_.hasValue()) d.set(kVLOperationCompletedOperations, completedOperations_);
    if (failedOperations_.hasValue()) d.set(kVLOperationFailedOperations, failedOperations_);
    if (totalOperations_.hasValue()) d.set(kVLOperationTotalOperations, totalOperations_);

    pf::Array items;
    for (const auto& entry : items_) {
        if (const pf::Dictionary* dictionary = entry.dictionary()) {
            const pf::Value& url = (*dictionary)[kVLFileOperationsItemURLKey];
            const pf::Value& name = (*dictionary)[kVLFileOperationsItemFriendlyNameKey];
            items.push_back(url.hasValue() ? url : name.hasValue() ? name : pf::Value(pf::format("%@", entry)));
        } else {
            items.push_back(describedItem(entry));
        }
    }
    // Counted before the array is moved into the dictionary, as a moved-from array has no
    // dependable size.
    const auto itemCount = static_cast<unsigned long>(items.size());
    d.set(kVLOperationItems, std::move(items));
    d.set(kVLOperationNumberOfItemsInProgress, itemCount);

    if (failedItems_) {
        pf::Array failed;
        for (const auto& entry : *failedItems_) failed.push_back(describedItem(entry));
        const auto failedCount = static_cast<unsigned long>(failed.size());
        d.set(kVLOperationFailedItems, std::move(failed));
        // Takes the place of the device's counter set above: with a reported 5 and two failed
        // entries listed, the dictionary says 2.
        d.set(kVLOperationFailedOperations, failedCount);
    }
    return d;
}

std::string VLBatchOperation::description() const {
    return pf::format("%@", pf::Value(toDictionary()));
}
