// The category screen's filters header and its answers to the action bar,
// the operation performer and the display proxy: the items shown, the
// selection (the data manager's app-wide list), the device's state, the
// marking of items and cells, and the guard of file operations during the
// device's media scan.

#include <algorithm>
#include <unordered_set>

#include "app/actionbar/VLHintBarDisplayHandler.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/content/VLDataManager.h"
#include "app/content/VLDisplayProxy.h"
#include "app/content/VLItemTitles.h"
#include "app/content/VLOperationPerformer.h"
#include "app/core/VLFolderItem.h"
#include "app/core/VLMediaCategoryItem.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/phone/VLListStyleTableViewCell.h"
#include "app/phone/VLThumbnailCell.h"
#include "app/tablet/VLCategoryViewController.h"
#include "app/tablet/VLMainViewController.h"
#include "app/tablet/VLTabletNeighbours.h"

// The key as the string table has always had it, control character included.
const char* const VLCategoryViewController::kMediaScanHintKey =
    "Unable\x10 to perform the requested operation while building the media library";

namespace {

constexpr unsigned long kActionBarLocalFolderType = 8;

}  // namespace

// ---- Filters header

void VLCategoryViewController::didPressClearFilters() {
    // The proxy may not exist yet when the button is pressed, so one is made before it is used.
    if (!filterProxy_) renewFilterProxy();
    filterProxy_->clearAllFilters();
    if (filtersHintBarController_) filtersHintBarController_->updateFilterTitle();
    if (tableView_) tableView_->setTableHeaderView(nullptr);
    setShouldAddFiltersHeader(false);
    // Both flags must be set before refreshView, so that the refresh already finds the old listing
    // marked for purge and reload.
    dataPurgeRequired_ = true;
    datasourceShouldRefresh_ = true;
    refreshView();
}

void VLCategoryViewController::didPressOpenFilters() {
    auto root = VLMainViewController::current();
    if (!root) return;
    tabletNeighbours()->displayMetadataFilters(root, currentFilterType(), filterProxy_);
}

void VLCategoryViewController::filtersDonePressed(const pf::ObjectPtr&) {
    // The header is switched off first and comes back below only if the new proxy yields a filter
    // argument. Otherwise the table's own header view is taken away as well.
    setShouldAddFiltersHeader(false);
    auto root = delegate();
    // Without a root screen (a screen shown alone) its own type stands for the root's.
    filterProxy_ = VLFiltersProxy::create(root ? tabletNeighbours()->filterTypeForContent(root->activeControllerType())
                                               : currentFilterType());
    filterProxy_->filtersDelegate = std::dynamic_pointer_cast<VLFiltersProxyDelegate>(strongSelf());
    if (filtersHintBarController_) filtersHintBarController_->updateFilterTitle();
    if (filterProxy_->formatedArgumentForSelectedFiltersExcludingCategory(nullptr)) {
        setShouldAddFiltersHeader(true);
    } else if (tableView_) {
        tableView_->setTableHeaderView(nullptr);
    }
    // Set ahead of the two calls below, which purge and then refresh the listing under the new
    // filters.
    dataPurgeRequired_ = true;
    datasourceShouldRefresh_ = true;
    clearPersistentDataIfNecessary();
    handleRefreshAtViewAppear();
}

// ---- Answers

pf::Array VLCategoryViewController::dataItemsArray() const {
    // Returns a copy of the listing, and an empty array when the source is not an array;
    // dataItemsValue avoids that copy.
    if (const pf::Array* list = dataHelper_.dataSource().array()) return *list;
    return {};
}

pf::Value VLCategoryViewController::dataItemsValue() const {
    // The listing itself, shared: the bar reads it on every update.
    const pf::Value& source = dataHelper_.dataSource();
    return source.isArray() ? source : pf::Value();
}

pf::Array VLCategoryViewController::selectedDataItems() const {
    pf::Array out;
    // The list is shared by the whole app, so the result can include items that are not in this
    // screen's listing.
    for (const auto& item : VLDataManager::sharedInstance()->localPlaylists()) out.emplace_back(pf::ObjectPtr(item));
    return out;
}

std::shared_ptr<pf::View> VLCategoryViewController::displayWindow() const {
    // A screen with its own action bar answers with its own view, otherwise the root's view is
    // used. The result can be null, since viewIfLoaded does not load a view.
    if (ownActionBar_) return viewIfLoaded();
    auto root = VLMainViewController::current();
    return root ? root->viewIfLoaded() : nullptr;
}

bool VLCategoryViewController::deviceConnectionOK() const {
    return VLPelloranConnectionManager::sharedInstance()->serviceOK() == 1;
}

bool VLCategoryViewController::deviceScanningComplete() const {
    return !VLPelloranConnectionManager::sharedInstance()->isScanning();
}

std::optional<bool> VLCategoryViewController::inMusicPlaylistDetails() const {
    const unsigned long type = displayProxy_->contentType();
    // The optional always holds a value here, true for the content types 15 and 42.
    return type == 15 || type == 42;
}

unsigned long VLCategoryViewController::contentType() const {
    return displayProxy_->contentType();
}
unsigned long VLCategoryViewController::filteringContentType() const {
    return displayProxy_->filteringContentType();
}

// ---- Marking

unsigned long VLCategoryViewController::marksSet_ = 0;

void VLCategoryViewController::markSet() {
    // The counter is static, so a mark set by one category screen also tells the others that their
    // record of cleared entries is out of date.
    ++marksSet_;
}

void VLCategoryViewController::markItemsFromArray(const pf::Array& entries, bool selected) {
    if (entries.empty()) return;
    const unsigned long type = displayProxy_->contentType();
    // In these three types an array made up solely of category items is left unmarked. One other
    // kind of entry among them is enough for the whole array to be marked.
    if (type == 1 || type == 3 || type == 4) {
        const bool onlyCategories = std::all_of(entries.begin(), entries.end(), [](const pf::Value& v) {
            return static_cast<bool>(v.objectAs<VLMediaCategoryItem>());
        });
        if (onlyCategories) return;
    }
    markEntries(entries, 0, selected);
}

// Sets or clears the marks from index `first` on and keeps the app-wide list in step with them.
// The caller vouches for the entries before `first`.
void VLCategoryViewController::markEntries(const pf::Array& entries, std::size_t first, bool selected) {
    // Counted before any item changes, so the next clearing does not rely on entries it cleared
    // earlier.
    if (selected) markSet();
    auto manager = VLDataManager::sharedInstance();
    // Select all over a long listing asks membership once per entry: the list is hashed once.
    std::unordered_set<const VLBaseItem*> held;
    for (const auto& item : manager->localPlaylists()) held.insert(item.get());
    for (std::size_t i = first; i < entries.size(); ++i) {
        auto item = entries[i].objectAs<VLBaseItem>();
        if (!item) continue;
        // Clearing leaves an unselected item outside the list as it is: every
        // page of a long listing clears all of it, and its identity is dearer to read.
        if (!selected && !held.count(item.get()) && !item->selected()) continue;
        const bool identified = item->hasEntityID() || item->uniqueIdentifier().has_value();
        // An item without any identity is passed over, except a folder in local content.
        if (!identified && !(isLocalContent_ && std::dynamic_pointer_cast<VLFolderItem>(item))) continue;
        const bool isHeld = held.count(item.get()) != 0;
        if (selected) {
            // Selecting an item that is not permitted works as a deselection: its mark is cleared
            // and it leaves the list if it was there.
            const bool permitted = !itemSelectionNotPermitted(item.get());
            item->setSelected(permitted);
            if (permitted && !isHeld) {
                manager->addLocalPlaylistItem(item);
                // The hash follows each change to the list, so an item that occurs twice in the
                // entries is added or removed once.
                held.insert(item.get());
            } else if (!permitted && isHeld) {
                manager->removeLocalPlaylistItem(item);
                held.erase(item.get());
            }
        } else {
            item->setSelected(false);
            if (isHeld) {
                manager->removeLocalPlaylistItem(item);
                held.erase(item.get());
            }
        }
    }
}

// Clears the marks of a listing given as one or more segments, reading only what was not cleared
// before. After 100 entries have been cleared, a listing grown to 150 matches the first 100 by
// address, clears from index 100 and appends the last 50 to the record.
void VLCategoryViewController::clearMarksOfListing(const std::vector<const pf::Array*>& segments) {
    const unsigned long type = displayProxy_->contentType();
    const bool categoriesKept = type == 1 || type == 3 || type == 4;
    // A listing grows page by page: the entries cleared last time are clear
    // still, unless a mark was set since (the selection is empty then, so no
    // entry is held). Only the new ones are read.
    bool matching = clearedAtMark_ == marksSet_ && VLDataManager::sharedInstance()->localPlaylistsCount() == 0;
    std::size_t position = 0;
    std::size_t matched = 0;
    for (const pf::Array* segment : segments) {
        if (!segment || segment->empty()) continue;
        std::size_t same = 0;
        // Segments are compared as one run: `position` is where this segment starts in the whole
        // listing and `same` how far it agrees with the record.
        while (matching && same < segment->size() && position + same < clearedListing_.size() &&
               (*segment)[same].objectPointer() == clearedListing_[position + same].get())
            ++same;
        const bool onlyCategories =
            categoriesKept && std::all_of(segment->begin(), segment->end(), [](const pf::Value& v) {
                return static_cast<bool>(v.objectAs<VLMediaCategoryItem>());
            });
        // Segments of categories alone keep their marks but still count in the positions and in
        // the record, so the offsets stay aligned.
        if (!onlyCategories) markEntries(*segment, same, false);
        if (matching) matched = position + same;
        // After the first difference later entries may have shifted, so the segments that follow
        // are read in full.
        if (same < segment->size()) matching = false;
        position += segment->size();
    }
    // The listing departed from the record before the record's end. If 60 of 100 recorded entries
    // match, the record is dropped and rebuilt from the start, so no stale tail remains.
    if (matched < clearedListing_.size()) {
        clearedListing_.clear();
        matched = 0;
    }
    clearedListing_.reserve(position);
    std::size_t at = 0;
    for (const pf::Array* segment : segments) {
        if (!segment) continue;
        // Skips what the record already holds. With 100 matched and segments of 60 and 90, the
        // first starts at 60 and adds nothing, the second starts at 40 and adds 50.
        const std::size_t from = matched > at ? std::min(matched - at, segment->size()) : 0;
        for (std::size_t i = from; i < segment->size(); ++i) clearedListing_.push_back((*segment)[i].object());
        at += segment->size();
    }
    // Clearing does not raise the counter, so this value stays valid until something is selected
    // again.
    clearedAtMark_ = marksSet_;
}

void VLCategoryViewController::markDataAsSelected(bool selected) {
    const pf::Value& source = dataHelper_.currentDataSource();
    std::vector<const pf::Array*> segments;
    if (const pf::Array* list = source.array()) {
        // A plain array is one segment. A dictionary is a sectioned listing, whose section count
        // comes from the table view; without a table there is nothing to walk.
        segments.push_back(list);
    } else if (source.isDictionary() && tableView_) {
        for (long section = 0; section < tableView_->numberOfSections(); ++section)
            segments.push_back(dataHelper_.sectionItems(section));
    }
    if (selected) {
        for (const pf::Array* segment : segments) {
            if (segment) markItemsFromArray(*segment, true);
        }
        return;
    }
    clearMarksOfListing(segments);
}

void VLCategoryViewController::markAllCellsSelected(bool selected) {
    if (!tableView_) return;
    // Only the visible cells are touched, so this complements markDataAsSelected, which marks the
    // items themselves. A list row holding an item that may not be selected stays unmarked even
    // when all are being selected.
    for (const auto& cell : tableView_->visibleCells()) {
        if (auto row = std::dynamic_pointer_cast<VLListStyleTableViewCell>(cell)) {
            const auto& item = row->representedItem();
            row->showMark(selected && !(item && itemSelectionNotPermitted(item.get())));
        } else if (auto tiles = std::dynamic_pointer_cast<VLThumbnailCell>(cell)) {
            tiles->showMark(selected);
        }
    }
}

void VLCategoryViewController::flushSelectionsAndReturnToDefault() {
    // The list is emptied even for a hidden screen. It also has to come before the clearing below,
    // which can reuse its record only while the list is empty.
    VLDataManager::sharedInstance()->flushPlaylistLocal();
    if (!isVisible_) return;
    if (isEditing()) {
        // Reset before editing ends, so the flag is already down when setEditing runs.
        changesPerformedWhileEditingData_ = false;
        setEditing(false, false);
    }
    actionBarProxy_->layoutForState(0);
    markDataAsSelected(false);
    markAllCellsSelected(false);
}

void VLCategoryViewController::dropSelectionsAndCurrentActions() {
    markDataAsSelected(false);
    // State 0 is the one flushSelectionsAndReturnToDefault restores, so in that state there is no
    // action to cancel.
    if (actionBarProxy_->actionBarState() != 0) operationPerformer_->handleStateCancelling(nullptr);
}

// ---- The media scan guard

bool VLCategoryViewController::isPerformingDataBaseIndexing() {
    // The result reads as "may go ahead": true lets the operation run, false means it was held
    // back. With no scan running nothing is held back.
    if (!VLPelloranConnectionManager::sharedInstance()->isScanning()) return true;
    const auto& proxy = *fileOperationProxy_;
    // During a scan copy, move and delete alone are held back, and not in the local folder type.
    if (!(proxy.isCopyFileOperation() || proxy.isMoveFileOperation() || proxy.isDeleteFileOperation())) return true;
    if (displayProxy_->contentType() == kActionBarLocalFolderType) return true;
    // Whatever table the text comes from, no control character reaches the screen.
    std::string text = VLLocalizedString(kMediaScanHintKey);
    text.erase(std::remove(text.begin(), text.end(), '\x10'), text.end());
    // The hint is shown only if the bar has a writer; the operation is refused either way.
    if (auto hint = actionBarProxy_->hintBarWriter()) hint->showHintBarText(text, false);
    return false;
}
