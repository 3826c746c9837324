/*
 * Lists a device folder, or the root when there is no reference item, page by page, with
 * sub-folders ahead of files. The device numbers files alone and sends the folders along with each
 * page, so listing positions are turned into device positions on the way out and the folder count
 * is added to the total on the way back. Both conversions rest on two counts that pagesFetched
 * takes from an answer before it hands that answer to the base class. A first page in direction 0
 * must come before later ones or the folder count has to be worked out from stored items. Entries
 * for pending move or copy batches and the entry leading up are added when a page is prepared for
 * display, not when it is converted.
 */
#include "app/content/VLFolderContentHandler.h"

#include <set>

#include "app/content/VLContentConstants.h"
#include "app/content/VLContentRequests.h"
#include "app/content/VLContentTypeTables.h"
#include "app/content/VLDataManager.h"
#include "app/content/VLFetchKeys.h"
#include "app/content/VLObjectStoreUtilities.h"
#include "app/core/VLBaseItemConstants.h"
#include "app/core/VLBatchOperation.h"
#include "app/core/VLDocumentItem.h"
#include "app/core/VLFolderItem.h"
#include "app/core/VLMusicSongItem.h"
#include "app/core/VLOtherItem.h"
#include "app/core/VLPhotoItem.h"
#include "app/core/VLVideoItem.h"
#include "app/core/internal/VLItemSupport.h"
#include "app/foundation/VLConstants.h"
#include "platform/foundation/Notification.h"

// The kept listing was made with the other setting (files, or the entry
// leading up, in it or not): it is read again.
void VLFolderContentHandler::setFetchFoldersOnly(bool value) {
    // Compared before the assignment, so setting the value it already has keeps the listing and
    // its paging state.
    bool changed = value != fetchFoldersOnly_;
    fetchFoldersOnly_ = value;
    if (changed) {
        forgetListing();
        setupFirstFetchDefaults();
    }
}

void VLFolderContentHandler::setAddNavigationFolderToFetchedData(bool value) {
    bool changed = value != addNavigationFolderToFetchedData_;
    addNavigationFolderToFetchedData_ = value;
    if (changed) {
        forgetListing();
        setupFirstFetchDefaults();
    }
}

// Without a reference item this is the root and the answer is no; a reference that is not a folder
// is kept. A folder is kept unless a pending batch with items is aimed at it.
bool VLFolderContentHandler::keepsListing() const {
    auto folder = std::dynamic_pointer_cast<VLFolderItem>(referenceItem_);
    if (!folder) return static_cast<bool>(referenceItem_);
    for (const auto& batch : VLDataManager::sharedInstance()->batchOperations()) {
        // The same test picks the batches in folderItemsUnderMoveOrCopyOperation. The two must
        // agree, or a listing would be kept while that method still adds changing items to it.
        if (batch && !batch->items().empty() && batch->destinationFolderURL() == folder->folderAbsUrl()) return false;
    }
    return true;
}

bool VLFolderContentHandler::fetchPageWithRange(pf::Range r, long m, long c, const std::optional<std::string>& l,
                                                const std::optional<std::string>& k,
                                                const std::shared_ptr<VLBaseItem>& ref, long d) {
    // The base class gets the page first; true from it means the page is taken care of and no
    // device request is made here.
    if (VLContentHandler::fetchPageWithRange(r, m, c, l, k, ref, d)) return true;
    auto folder = std::dynamic_pointer_cast<VLFolderItem>(ref);
    // A null reference passes, since it means the root. A reference that is not a folder is
    // refused, as is a content type other than 7.
    if (contentType_ != 7 || (ref && !folder)) return false;
    // A first page asked of the device starts the listing over.
    if (r.location == 0 && d == 0) {
        forgetListing();
        listingFolders_.reset();
    }
    pf::Range asked = r;
    // Only direction 0 is translated. The user info further down still carries the untranslated
    // range, and pagesFetched relies on that: with 12 folders, a page at 10 is asked of the device
    // at 0 but must not pass for the first page.
    if (d == 0) asked.location = devicePosition(r.location);
    // Fetching until the answer, as the other handlers are: else a page asked
    // meanwhile replaces this one's request and the listing never moves on.
    fetchingContent_ = true;
    contentRequests()->fetchContentsOfFolderItem(folder, k.value_or(""), asked, m, c,
                                                 toolbarStateType(fileringContentType_), fetchFoldersOnly_,
                                                 userInfoForFetchDirection(d, r));
    return true;
}

// Subtracts the leading folders from a listing position. With 12 folders, listing position 50 is
// the device's file position 38. The folder count is worked out at most once per listing and then
// remembered until a first page resets it.
unsigned long VLFolderContentHandler::devicePosition(unsigned long location) {
    if (location == 0) return 0;
    if (!listingFolders_) {
        // Served from the store so far: its folders lead it.
        unsigned long leading = 0;
        auto stored =
            retrieveMatchingPersistentItemsForFetchDirection(0, pf::Range(0, location), callingThreadContext());
        for (const auto& v : stored) {
            // Folders come first in the listing, so the count can stop at the first item that is
            // not one.
            if (!v.objectAs<VLFolderItem>()) break;
            ++leading;
        }
        listingFolders_ = leading;
    }
    // A position that still lies among the folders maps to 0; an unsigned subtraction would wrap
    // round to a huge position.
    return location > *listingFolders_ ? location - *listingFolders_ : 0;
}

void VLFolderContentHandler::pagesFetched(const pf::Notification& notification) {
    // The device's count is of the folder's files; its folders come whole
    // with the page. Without them in the total, the listing would end
    // before its last files (a folder of folders would list nothing).
    const pf::Value& items = notification.userInfo()[kVLFetchItems];
    const pf::Array* folders = items.isDictionary() ? items[kVLFetchContenFolderItemsKey].array() : nullptr;
    // Set before the base class handles the answer and cleared after it, so
    // totalItemCountForUnrevelledData adds folders only while that answer is being taken.
    answerFolders_ = folders ? folders->size() : 0;
    if (const pf::Dictionary* request = notification.userInfo()[kVLFetchContentUserInfoKey].dictionary()) {
        // Only a page at listing position 0 in direction 0 fixes the number of leading folders;
        // later pages leave it alone.
        if (VLRangeFromString((*request)[kVLFetchUserInfoRangeKey].stringValue()).location == 0 &&
            (*request)[kVLFetchUserInfoDirectionKey].integerValue() == 0)
            listingFolders_ = answerFolders_;
    }
    VLContentHandler::pagesFetched(notification);
    answerFolders_ = 0;
}

// An answer with 3 folders and a device count of 20 files gives 23. Outside pagesFetched the
// addend is 0 and the total passes through unchanged.
unsigned long VLFolderContentHandler::totalItemCountForUnrevelledData(unsigned long total) {
    return total + answerFolders_;
}

// After the base class has cancelled, the device request is cancelled by a folder key: the
// absolute URL for a folder, the title for another kind of reference, and no value for the root.
void VLFolderContentHandler::cancelCurrentRequest() {
    VLContentHandler::cancelCurrentRequest();
    std::optional<std::string> folder;
    if (auto f = std::dynamic_pointer_cast<VLFolderItem>(referenceItem_))
        folder = f->folderAbsUrl();
    else if (referenceItem_)
        folder = referenceItem_->title();
    contentRequests()->cancelFolderContentsForFolder(folder);
}

// A bare array is taken as folders with no files. Positions come from the index in the answer, not
// from the number of items made, so an entry that cannot be converted leaves a gap and the items
// after it keep their places.
std::optional<std::vector<std::shared_ptr<VLBaseItem>>> VLFolderContentHandler::convertFolderAnswer(
    const pf::Value& fetched, pf::Range range, const VLContentConversion& conversion,
    const pf::ManagedObjectContextPtr& context, const FileMaker& fileMaker) {
    const pf::Array* folders = nullptr;
    const pf::Array* files = nullptr;
    if (fetched.isDictionary()) {
        folders = fetched[kVLFetchContenFolderItemsKey].array();
        files = fetched[kVLFetchContentFileItemsKey].array();
    } else if (fetched.isArray()) {
        folders = fetched.array();
    } else {
        // No value tells an unusable answer from an empty folder, which gives an empty vector.
        return std::nullopt;
    }
    std::vector<std::shared_ptr<VLBaseItem>> made;
    const long start = static_cast<long>(range.location);
    const long folderCount = folders ? static_cast<long>(folders->size()) : 0;
    for (long i = 0; i < folderCount; ++i) {
        const pf::Value& entry = (*folders)[static_cast<std::size_t>(i)];
        std::shared_ptr<VLBaseItem> item;
        if (const pf::Dictionary* d = entry.dictionary())
            item = VLFolderItem::itemWithDictionary(*d, context);
        else if (entry.isString())
            item = VLFolderItem::folderWithPath(entry, context);
        if (!item) continue;
        stamp(*item, conversion, start + i);
        made.push_back(std::move(item));
    }
    // A missing file list or an empty fileMaker ends the loop before its first step, leaving just
    // the folders.
    for (std::size_t j = 0; files && fileMaker && j < files->size(); ++j) {
        const pf::Dictionary* d = (*files)[j].dictionary();
        if (!d) continue;
        auto item = fileMaker(*d, context);
        if (!item) continue;
        // Files continue after the folders: with start 0 and 2 folders, the first file gets
        // position 2 and the next 3.
        stamp(*item, conversion, start + folderCount + static_cast<long>(j));
        made.push_back(std::move(item));
    }
    return made;
}

std::vector<std::shared_ptr<VLBaseItem>> VLFolderContentHandler::convertFetchedItemsToPersistentModels(
    const pf::Value& fetched, unsigned long, pf::Range range, VLContentConversion& conversion,
    const pf::ManagedObjectContextPtr& context) {
    // A file whose type matches none of the four names becomes a VLOtherItem, so it still shows up
    // in the listing.
    auto byType = [](const pf::Dictionary& d, const pf::ManagedObjectContextPtr& c) -> std::shared_ptr<VLBaseItem> {
        const std::string type = d["type"].stringValue();
        if (type == "PHOTO") return VLPhotoItem::itemWithDictionary(d, c);
        if (type == "MUSIC") return VLMusicSongItem::itemWithDictionary(d, c);
        if (type == "VIDEO") return VLVideoItem::itemWithDictionary(d, c);
        if (type == "DOC") return VLDocumentItem::itemWithDictionary(d, c);
        return VLOtherItem::itemWithDictionary(d, c);
    };
    // The folders come along with every page of files; the first page holds them.
    if (range.location > 0 && fetched.isDictionary() && fetched[kVLFetchContentFileItemsKey].array()) {
        // Works on a copy, as the answer is const. With the folders gone folderCount is 0, so
        // files are numbered from range.location; left in, the folders would appear again and push
        // every file of the page back by their number.
        pf::Dictionary filesOnly = *fetched.dictionary();
        filesOnly.remove(kVLFetchContenFolderItemsKey);
        return convertFolderAnswer(pf::Value(std::move(filesOnly)), range, conversion, context, byType)
            .value_or(std::vector<std::shared_ptr<VLBaseItem>>{});
    }
    return convertFolderAnswer(fetched, range, conversion, context, byType)
        .value_or(std::vector<std::shared_ptr<VLBaseItem>>{});
}

// Looks for an item flagged as the navigation entry and makes one when there is none. Store access
// runs inside performBlockAndWait, so the result is ready when the call returns.
std::shared_ptr<VLFolderItem> VLFolderContentHandler::reusableNavigationFolderItem(
    const pf::ManagedObjectContextPtr& context) {
    if (!context) return nullptr;
    std::shared_ptr<VLFolderItem> found;
    context->performBlockAndWait([&] {
        auto stored = coreDataItemsForPredicateAndSortDescriptors(
            context, kVLFolderItemEntity,
            pf::Predicate::comparison(kVLFolderItemMoveCopyOperationNavigationFolder, pf::Predicate::Operator::Equal,
                                      true));
        if (stored && !stored->empty()) found = std::dynamic_pointer_cast<VLFolderItem>(stored->front());
    });
    if (found) return found;
    // Saved right after it is made, so the lookup above can find it next time instead of making a
    // second one.
    context->performBlockAndWait([&] { found = VLFolderItem::parentNavigationFolderItem(context); });
    (void)saveContentHandlerFetchItemsIntoDB(context);
    return found;
}

std::shared_ptr<VLFolderItem> VLFolderContentHandler::reusableNavigationFolderItem() {
    return reusableNavigationFolderItem(vlitem::mainContext());
}

// The list comes back unchanged when there is no entry or it is already in it, so repeated calls
// do not stack entries. The check is by object identity against the main context's entry.
pf::Array VLFolderContentHandler::addNavigationFolderToCurrentFolderData(const pf::Array& list) const {
    auto navigation = reusableNavigationFolderItem();
    if (!navigation) return list;
    for (const auto& v : list) {
        if (v.object() == navigation) return list;
    }
    pf::Array out{pf::Value(pf::ObjectPtr(navigation))};
    out.insert(out.end(), list.begin(), list.end());
    return out;
}

// Gathers the items of batches headed for this folder, in batch order. It also changes them: each
// gets the running operation and loses its selection. The root, or a reference that is not a
// folder, yields an empty list.
pf::Array VLFolderContentHandler::folderItemsUnderMoveOrCopyOperation() const {
    pf::Array collected;
    auto folder = std::dynamic_pointer_cast<VLFolderItem>(referenceItem_);
    if (!folder) return collected;
    for (const auto& batch : VLDataManager::sharedInstance()->batchOperations()) {
        if (!batch || batch->items().empty() || batch->destinationFolderURL() != folder->folderAbsUrl()) continue;
        // A batch whose progress id has no value marks its items with 13 instead of its own
        // operation type.
        long type = batch->progressID().hasValue() ? batch->operationType() : 13;
        for (const auto& v : batch->items()) {
            std::shared_ptr<VLBaseItem> item = v.objectAs<VLBaseItem>();
            // Batch entries may be items or dictionaries. A dictionary is turned into a new item
            // on each call, so such items do not keep their identity from one call to the next.
            if (!item) {
                if (const pf::Dictionary* d = v.dictionary()) item = VLBaseItem::itemWithDictionary(*d);
            }
            if (!item) continue;
            item->setCurrentExecutingFileOperation(type);
            collected.emplace_back(pf::ObjectPtr(item));
        }
    }
    // The cast result needs no null check, since the loop above puts nothing but base items in.
    for (const auto& v : collected) v.objectAs<VLBaseItem>()->setSelected(false);
    return collected;
}

// Puts the incoming items first and drops the navigation entry from the rest of the list.
pf::Array VLFolderContentHandler::addFolderItemsUnderMoveOrCopyOperation(const pf::Array& list) const {
    pf::Array out = folderItemsUnderMoveOrCopyOperation();
    auto navigation = reusableNavigationFolderItem();
    for (const auto& v : list) {
        if (!navigation || v.object() != navigation) out.push_back(v);
    }
    return out;
}

// Display order is the navigation entry if wanted, then incoming items, then the page itself.
// Anything but an array gives none.
pf::Value VLFolderContentHandler::processDataForRequesterInFriendlyFormat(const pf::Value& items, bool,
                                                                          const pf::ManagedObjectContextPtr& context) {
    const pf::Array* list = items.array();
    if (!list) return pf::Value::none();
    pf::Array out;
    if (addNavigationFolderToFetchedData_) {
        if (auto navigation = reusableNavigationFolderItem(context)) out.emplace_back(pf::ObjectPtr(navigation));
    }
    pf::Array moving = folderItemsUnderMoveOrCopyOperation();
    out.insert(out.end(), moving.begin(), moving.end());
    if (referenceItem_) {
        out.insert(out.end(), list->begin(), list->end());
        return pf::Value(std::move(out));
    }
    // The root lists the partitions, whose stored items are kept through
    // every purge while in use: a refetched root stores them once more,
    // and each partition is shown once.
    std::set<std::string> seen;
    // The first item with a given URL wins and items without a URL are all kept. The set lives for
    // one call, so repeats are found only within the list passed in, which is why keepsListing
    // says no for the root.
    for (const auto& v : *list) {
        auto item = v.objectAs<VLBaseItem>();
        const auto url = item ? item->url() : std::nullopt;
        if (url && !seen.insert(*url).second) continue;
        out.push_back(v);
    }
    return pf::Value(std::move(out));
}

// The kept listing, the stored items and the stored maximum for direction 0 are dropped together,
// so none of them goes on describing a listing that is gone.
void VLFolderContentHandler::removePersistentItemsSpecificForContentHandler() {
    forgetListing();
    (void)deleteAllContentHandlerItemsForFetchKey(
        genericFetchKeyForReferenceItemAndContentType(referenceItem_, contentType_), 1);
    storeMaximumFetchNumberForFetchKey(0, currentFetchKeyForDirection(0));
}
