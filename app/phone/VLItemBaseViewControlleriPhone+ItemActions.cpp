// What the item list does with the items it shows, short of playing them:
// taps, delete taps and long presses from rows and tiles, selection mode and
// marking, the right swipe back, the favourites limit and the answers its
// action bar asks for.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "app/actionbar/VLActionBarController.h"
#include "app/actionbar/VLActionBarProxy.h"
#include "app/actionbar/VLHintBarDisplayHandler.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/content/VLDataManager.h"
#include "app/content/VLItemTitles.h"
#include "app/core/VLFolderItem.h"
#include "app/core/VLMediaCategoryItem.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/NSArray_Additions.h"
#include "app/foundation/VLConstants.h"
#include "app/netmanager/VLNetManager.h"
#include "app/phone/VLItemBaseViewControlleriPhone.h"
#include "app/phone/VLListStyleTableViewCell.h"
#include "app/phone/VLThumbnailCell.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "platform/store/ManagedObjectContext.h"
#include "platform/ui/NavigationController.h"

namespace {

/// A file-operation entry's running operation (0: none).
constexpr char kVLFileOperationsItemCurrentExecutingFileOperationKey[] = "currentExecutingFileOperation";

bool itemActionsIsMusicPlaylistDetails(unsigned long type) {
    return type == 15 || type == 42;
}

/// The selection's items by address while a listing is marked: one flat
/// table sized once (open addressing, linear probing), so a select all over
/// a long listing allocates nothing per entry, as a node set would.
class ItemActionsMembership {
public:
    // Takes the number of items expected, so that this many can be inserted without growing. Null
    // marks an empty slot and therefore cannot be a member.
    explicit ItemActionsMembership(std::size_t expected) { resize(expected); }
    bool contains(const void* item) const { return slots_[slotOf(item)] != nullptr; }
    void insert(const void* item) {
        std::size_t at = slotOf(item);
        if (slots_[at]) return;
        // At most half of the slots are ever filled, which keeps probe runs short and guarantees
        // the empty slot that ends them. With 16 slots the eighth item still fits and the ninth
        // makes the table grow.
        if (2 * (size_ + 1) > slots_.size()) {
            grow();
            // Growing changes the mask and the places of all entries, so the slot found earlier no
            // longer applies.
            at = slotOf(item);
        }
        slots_[at] = item;
        ++size_;
    }
    void erase(const void* item) {
        // Simply emptying a slot would cut the probe run of entries placed beyond it, so the run
        // is closed up instead of leaving a marker behind.
        std::size_t hole = slotOf(item);
        if (!slots_[hole]) return;
        slots_[hole] = nullptr;
        --size_;
        // Moves back the entries after the hole that would no longer be found past it.
        for (std::size_t next = (hole + 1) & mask_; slots_[next]; next = (next + 1) & mask_) {
            const std::size_t home = homeOf(slots_[next]);
            // An entry stays when its home lies after the hole, up to its own slot, counted around
            // the table's end. With a hole at 3, an entry at 4 whose home is 3 moves back, while
            // one at 5 with home 5 stays. With a hole at 15, an entry at 0 with home 15 moves and
            // one with home 0 stays.
            const bool between = hole <= next ? (hole < home && home <= next) : (hole < home || home <= next);
            if (between) continue;
            slots_[hole] = slots_[next];
            slots_[next] = nullptr;
            hole = next;
        }
    }

private:
    // Addresses of allocated objects share their low bits through alignment, so the product's
    // upper half picks the slot, where the differing bits have been spread.
    std::size_t homeOf(const void* item) const {
        std::uint64_t h = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(item)) * 0x9E3779B97F4A7C15ull;
        return static_cast<std::size_t>(h >> 32) & mask_;
    }
    // Returns either the slot that holds the item or the empty slot where it would go. The loop
    // ends because the table is never full.
    std::size_t slotOf(const void* item) const {
        std::size_t at = homeOf(item);
        while (slots_[at] && slots_[at] != item) at = (at + 1) & mask_;
        return at;
    }
    void resize(std::size_t expected) {
        // The capacity stays a power of two so that masking can replace a division. An expected
        // count of 100 asks for 202 slots and gets 256.
        std::size_t capacity = 16;
        while (capacity < 2 * expected + 2) capacity *= 2;
        slots_.assign(capacity, nullptr);
        mask_ = capacity - 1;
        size_ = 0;
    }
    void grow() {
        std::vector<const void*> old = std::move(slots_);
        // The old slot count is passed as the expected item count, so 16 slots become 64 and the
        // inserts below cannot trigger another growth.
        resize(old.size());
        for (const void* item : old)
            if (item) insert(item);
    }

    std::vector<const void*> slots_;
    std::size_t mask_ = 0;
    std::size_t size_ = 0;
};

}  // namespace

// ---- Taps and long presses

void VLItemBaseViewControlleriPhone::cellItemViewItemTapped(const std::shared_ptr<pf::View>& view,
                                                            const std::shared_ptr<VLBaseItem>& item) {
    handleItemSelection(item, std::nullopt, view);
}

void VLItemBaseViewControlleriPhone::cellItemViewItemTappedForDelete(const std::shared_ptr<pf::View>& view,
                                                                     const std::shared_ptr<VLBaseItem>& item) {
    (void)view;
    // A delete tap only counts while editing, and it changes the editable list alone; the
    // displayed data source is not touched here.
    if (!isEditing() || !item) return;
    const pf::Array* editable = dataHelper_.editableDataSource().array();
    if (!editable) return;
    pf::Array kept;
    bool removed = false;
    for (const auto& entry : *editable) {
        // Only the first occurrence is left out, so an item listed twice keeps its other entry.
        if (!removed && entry.object() == item) {
            removed = true;
            continue;
        }
        kept.push_back(entry);
    }
    // An item that was not in the list leaves both the list and the changed flag as they were.
    if (!removed) return;
    dataHelper_.setEditableDataSource(pf::Value(std::move(kept)));
    changesPerformedWhileEditingData_ = true;
}

bool VLItemBaseViewControlleriPhone::cellItemViewRemoteItemLongPressed(const std::shared_ptr<pf::View>& view,
                                                                       const std::shared_ptr<VLBaseItem>& item) {
    handleLongPressOnItem(view, item);
    // The press is reported as handled even when handleLongPressOnItem decides to ignore it.
    return true;
}

bool VLItemBaseViewControlleriPhone::longPressInViewRemoteItemPressed(const std::shared_ptr<pf::View>& view,
                                                                      const std::shared_ptr<VLBaseItem>& item) {
    handleLongPressOnItem(view, item);
    return true;
}

void VLItemBaseViewControlleriPhone::handleLongPressOnItem(const std::shared_ptr<pf::View>& view,
                                                           const std::shared_ptr<VLBaseItem>& item) {
    if (inSlideshowMusicSelection() || !item || !actionBarProxy_) return;
    // State 1 is the one enterScreenInSelectionModeWithView puts the bar in. Outside it, a long
    // press starts selection, provided the edit button is displayed; inside it, the press toggles
    // the item.
    const long state = actionBarProxy_->actionBarState();
    const auto& controller = actionBarProxy_->actionBarController();
    if (controller && controller->editButtonIsDisplayedInActionBar() && state != 1) {
        enterScreenInSelectionModeWithView(view, item);
    } else if (state == 1) {
        // A single item goes through the same marking path as a whole list, so the same rules on
        // permission and on the shared selection apply.
        markItemsFromArray(pf::Array{pf::Value(item)}, !item->selected());
        showSelectionCountInHintBar();
        refreshUIControlsState();
    }
}

void VLItemBaseViewControlleriPhone::showSelectionCountInHintBar() {
    if (!actionBarProxy_ || !actionBarProxy_->hintBarWriter()) return;
    // The selection lives in the shared data manager's local playlists, not in this screen, so the
    // number shown can include items that are not in this list.
    actionBarProxy_->hintBarWriter()->showSelectedItemsNumberInHintBar(
        static_cast<long>(VLDataManager::sharedInstance()->localPlaylistsCount()), true);
}

// Swaps the item for the main context's object, checks that it may be selected, lays the bar out
// for selection and only then toggles the item.
void VLItemBaseViewControlleriPhone::enterScreenInSelectionModeWithView(const std::shared_ptr<pf::View>& view,
                                                                        std::shared_ptr<VLBaseItem> item) {
    (void)view;
    if (!item) return;
    // The selection list must hold the main context's object, whatever context the row was drawn from.
    if (item->objectID() && item->objectID()->isTemporaryID()) {
        if (auto context = item->managedObjectContext()) context->save();
    }
    if (auto delegate = VLAppDelegateProvider::current()) {
        if (auto main = delegate->managedObjectContext(); main && item->objectID()) {
            std::shared_ptr<VLBaseItem> again;
            // The block writes to a local variable by reference, so the call has to wait for it.
            // If the main context does not know the object, the one passed in is used.
            main->performBlockAndWait(
                [&] { again = std::dynamic_pointer_cast<VLBaseItem>(main->existingObjectWithID(item->objectID())); });
            if (again) item = again;
        }
    }
    if (!actionBarProxy_) return;
    // Refusal comes before the bar changes state, so a long press on such an item shows a hint and
    // leaves the screen out of selection mode.
    if (itemSelectionNotPermitted(item.get())) {
        if (const auto& hint = actionBarProxy_->hintBarWriter()) {
            if (std::dynamic_pointer_cast<VLFolderItem>(item) || std::dynamic_pointer_cast<VLMediaCategoryItem>(item)) {
                hint->showCannotSelectFolderMessageInHintBar();
            } else {
                hint->showCannotSelectFileMessageInHintBar();
            }
        }
        return;
    }
    if (auto owner = actionBarProxy_->proxyDelegate()) {
        if (auto performer = owner->operationPerformer()) performer->prepareScreenForActionSelectionState(nullptr);
    }
    actionBarProxy_->bringToFront();
    actionBarProxy_->layoutForState(1);
    // The item's flag and the shared selection list are changed together; markEntries relies on
    // both when it later adds or removes items.
    item->setSelected(!item->selected());
    if (item->selected()) {
        VLDataManager::sharedInstance()->addLocalPlaylistItem(item);
    } else {
        VLDataManager::sharedInstance()->removeLocalPlaylistItem(item);
    }
    showSelectionCountInHintBar();
    refreshUIControlsState();
}

void VLItemBaseViewControlleriPhone::backButtonClicked(const pf::ObjectPtr& sender) {
    VLViewControlleriPhone::backButtonClicked(sender);
    dismissViewControllerAnimated(true);
}

bool VLItemBaseViewControlleriPhone::isInPartitionSelectionScreen() const {
    auto navigation = navigationController();
    // Judged by the navigation depth: exactly two screens on the stack, and more than one
    // partition to choose from.
    return navigation && navigation->viewControllers().size() == 2 &&
           VLDataManager::sharedInstance()->partitions().size() > 1;
}

// ---- Marking

void VLItemBaseViewControlleriPhone::markAllCellsSelected(bool selected) {
    // Changes only the marks drawn on cells now visible; the items' own flags and the shared
    // selection are the work of markDataAsSelected.
    if (!tableView_) return;
    for (const auto& cell : tableView_->visibleCells()) {
        if (auto row = std::dynamic_pointer_cast<VLListStyleTableViewCell>(cell)) {
            const auto& item = row->representedItem();
            // A row never shows a mark for an item that may not be selected, even when all are
            // being marked. A row without an item simply follows the request.
            row->showMark(selected && !(item && itemSelectionNotPermitted(item.get())));
        } else if (auto tiles = std::dynamic_pointer_cast<VLThumbnailCell>(cell)) {
            tiles->showMark(selected);
        }
    }
}

// State for a single pass of markDataAsSelected. The two walk pointers lead into unmarked_, which
// must therefore not be replaced until every list has been walked.
struct VLItemBaseViewControlleriPhone::UnmarkWalk {
    std::vector<UnmarkedList> lists;  // the new record, list by list
    // The walks of the record that hold: the store changed no value since.
    const UnmarkedWalk* last = nullptr;
    const UnmarkedWalk* earlier = nullptr;
    // Taken over from the earlier record while that still holds; otherwise empty until markEntries
    // meets an entry of a main-queue context.
    pf::ManagedObjectContextPtr context;
};

// Marks or clears all loaded entries, whether they form one list or a list per section. Clearing
// with an empty selection also keeps a record of what it left unmarked, so that the next such pass
// can skip it.
void VLItemBaseViewControlleriPhone::markDataAsSelected(bool selected) {
    const pf::Value& source = dataHelper_.currentDataSource();
    // Every page clears the whole list with nothing selected: the entries the
    // last such walks left unmarked need no second look while the store
    // changed no value since.
    std::optional<UnmarkWalk> walk;
    if (!selected && VLDataManager::sharedInstance()->localPlaylistsCount() == 0) {
        walk.emplace();
        walk->context = unmarked_.context.lock();
        const std::uint64_t now = walk->context ? walk->context->valueChangeCount() : 0;
        // The record is trusted only if its context still exists and its count of value changes is
        // the same as when the record was made. A single change anywhere in that context voids it.
        if (walk->context && unmarked_.last.changes == now) {
            walk->last = &unmarked_.last;
            // The older walk carries its own count and is compared separately; it may have been
            // voided by a change that came before the last walk.
            if (unmarked_.earlier.changes == now) walk->earlier = &unmarked_.earlier;
        } else {
            // Dropped so that this walk can take its context afresh from the entries it meets.
            walk->context.reset();
        }
    }
    UnmarkWalk* w = walk ? &*walk : nullptr;
    if (const pf::Array* list = source.array()) {
        markEntries(*list, selected, w, source);
    } else if (source.isDictionary() && tableView_) {
        for (long section = 0; section < tableView_->numberOfSections(); ++section) {
            const pf::Value& items = dataHelper_.sectionValue(section);
            if (const pf::Array* list = items.array()) markEntries(*list, selected, w, items);
        }
    }
    // Other passes leave the record alone, since the change count compared on the next clearing
    // pass decides whether it still holds.
    if (!w) return;
    // With no main-queue context there is no change count to check a record against later, so none
    // is kept.
    if (!w->context) {
        unmarked_ = {};
        return;
    }
    unmarked_.context = w->context;
    // The last walk is the earlier one now, if it held at all. Its last list
    // is let go: the handler extends the listing it took back at the end, in
    // place while nothing else holds the array.
    unmarked_.earlier = w->last ? std::move(unmarked_.last) : UnmarkedWalk{};
    if (!unmarked_.earlier.lists.empty()) unmarked_.earlier.lists.back() = UnmarkedList{};
    // Read after the walk: its own clearing is in the record.
    unmarked_.last = UnmarkedWalk{w->context->valueChangeCount(), std::move(w->lists)};
}

// Works without a record, so every entry given is looked at.
void VLItemBaseViewControlleriPhone::markItemsFromArray(const pf::Array& entries, bool selected) {
    markEntries(entries, selected, nullptr);
}

void VLItemBaseViewControlleriPhone::markEntries(const pf::Array& entries, bool selected, UnmarkWalk* walk,
                                                 const pf::Value& owner) {
    // The records of this list from the last walks, where they hold.
    const UnmarkedList* before = nullptr;
    if (walk) {
        // Lists are matched between walks by their order: the second list of this walk is compared
        // with the second of the last one.
        const std::size_t at = walk->lists.size();
        auto recorded = [&](const UnmarkedWalk* earlier) {
            return earlier && at < earlier->lists.size() ? &earlier->lists[at] : nullptr;
        };
        auto whole = [&](const UnmarkedList* record) {
            // Only the same array with as many entries as were recorded counts as whole. A list
            // that grew from 40 to 60 entries fails here and takes the entry by entry path, where
            // the first 40 can still be skipped.
            return record && record->list.array() == &entries && record->unmarked == entries.size();
        };
        before = recorded(walk->last);
        // Pushed before any of the early returns, so that an empty or skipped list still takes its
        // place and the lists after it keep their positions.
        walk->lists.push_back(UnmarkedList{owner.array() == &entries ? owner : pf::Value::none(), 0});
        if (whole(before) || whole(recorded(walk->earlier))) {
            // The very array, unmarked whole: nothing in it can have changed.
            walk->lists.back().unmarked = entries.size();
            return;
        }
    }
    if (entries.empty()) return;
    const unsigned long type = displayProxy_->contentType();
    // For these content types a list made up of categories alone is not marked at all, while one
    // entry of another kind makes the whole list subject to marking.
    if (type == 1 || type == 3 || type == 4) {
        bool onlyCategories = true;
        for (const auto& entry : entries) {
            if (!entry.objectAs<VLMediaCategoryItem>()) {
                onlyCategories = false;
                break;
            }
        }
        if (onlyCategories) return;  // not walked: nothing of it in the record
    }
    auto manager = VLDataManager::sharedInstance();
    // Select all over a long listing: membership is asked once per entry, so the list is hashed once.
    const std::vector<VLBaseItemPtr> selection = manager->localPlaylists();
    // Unmarking with nothing selected (every page that arrives) only clears the flags that are set.
    const bool nothingHeld = selection.empty();
    // Sized for all of it at once when marking: growing costs a long listing more per entry.
    ItemActionsMembership held(selection.size() + (selected ? entries.size() : 0));
    for (const auto& item : selection) held.insert(item.get());
    const bool local = isLocalContent();
    // Marks one entry; true when it is left unmarked.
    auto mark = [&](const pf::Value& entry) {
        auto item = entry.objectAs<VLBaseItem>();
        // Entries that are not items carry no flag, so there is nothing to mark and they count as
        // unmarked.
        if (!item) return true;
        if (!selected && nothingHeld && !item->selected()) return true;
        const bool keyed = item->hasEntityID() || item->uniqueIdentifier().has_value();
        // An item with neither kind of identifier is left untouched, except for folders in local
        // content. The result then reports the flag the item already has.
        if (!keyed && !(local && std::dynamic_pointer_cast<VLFolderItem>(item))) return !item->selected();
        const bool isHeld = held.contains(item.get());
        if (selected) {
            const bool permitted = !itemSelectionNotPermitted(item.get());
            // Marking all also clears the flag of an item that may not be selected, and the branch
            // below takes it out of the selection if it was there.
            item->setSelected(permitted);
            if (permitted && !isHeld) {
                manager->addLocalPlaylistItem(item);
                // The set follows every change to the shared selection, so an item that occurs
                // twice in the list is added only once.
                held.insert(item.get());
            } else if (!permitted && isHeld) {
                manager->removeLocalPlaylistItem(item);
                held.erase(item.get());
            }
            return !permitted;
        }
        item->setSelected(false);
        if (isHeld) {
            manager->removeLocalPlaylistItem(item);
            held.erase(item.get());
        }
        return true;
    };
    if (!walk) {
        for (const auto& entry : entries) mark(entry);
        return;
    }
    // Entries the last walk left unmarked, at the same place of the same list.
    const pf::Array* old = before ? before->list.array() : nullptr;
    // Limited by the old array's size so that reading it by index stays in range. Where the old
    // list was let go, old is null and nothing counts as known.
    const std::size_t known = old ? std::min(before->unmarked, old->size()) : 0;
    UnmarkedList& record = walk->lists.back();
    // The record keeps the first entries of the list that are left unmarked, up to the first that is not.
    bool extending = record.list.isArray();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const pf::Value& entry = entries[i];
        const pf::Object* object = entry.objectPointer();
        // The same object at the same place was left unmarked before and no value has changed
        // since, so mark is not called for it.
        bool unmarkedNow = object && i < known && (*old)[i].objectPointer() == object;
        if (!unmarkedNow) {
            // An entry without an object ends the recorded prefix, because it could not be
            // compared by address on the next walk.
            unmarkedNow = mark(entry) && object;
            // Only entries of the one main-queue context the count is read from.
            if (unmarkedNow && extending) {
                if (auto item = dynamic_cast<const VLBaseItem*>(object)) {
                    auto context = item->managedObjectContext();
                    if (!walk->context && context && context->concurrencyType() == pf::ConcurrencyType::MainQueue)
                        walk->context = context;
                    // An item from another context, or from none, ends the prefix too, as its
                    // changes would not show in the count that is checked.
                    unmarkedNow = context && context == walk->context;
                }
            }
        }
        if (extending && unmarkedNow) {
            // The record is a prefix length, not a total. If the third of five entries breaks it,
            // 2 is stored and the next walk looks at entries three to five again, even where they
            // are unmarked.
            record.unmarked = i + 1;
        } else {
            extending = false;
        }
    }
}

// Counts the entries that could be selected, not those that are. A data source divided into
// sections is not a plain list and gives 0.
long VLItemBaseViewControlleriPhone::validSelectedItemsCount() const {
    const pf::Array* list = dataHelper_.dataSource().array();
    if (!list) return 0;
    long count = 0;
    for (const auto& entry : *list) {
        if (const pf::Dictionary* d = entry.dictionary()) {
            const pf::Value* running = d->find(kVLFileOperationsItemCurrentExecutingFileOperationKey);
            // An entry for a file operation counts only if it names its running operation and that
            // is 0; an entry without the key is not counted.
            count += running && running->integerValue() == 0 ? 1 : 0;
        } else if (auto item = entry.objectAs<VLBaseItem>()) {
            count += itemSelectionNotPermitted(item.get()) ? 0 : 1;
        }
    }
    return count;
}

// ---- Swipe and favourites

void VLItemBaseViewControlleriPhone::didPerformSwipe(const pf::ObjectPtr& sender) {
    (void)sender;
    // In selection mode the swipe does nothing, so a stray gesture cannot throw the selection
    // away.
    if (actionBarProxy_ && actionBarProxy_->actionBarState() == 1) return;
    if (firstInNavigation()) return;
    // The selection belongs to a shared manager and would outlast this screen, so it is dropped
    // before the return.
    dropSelectionsAndCurrentActions();
    returnToPreviousScreen();
}

void VLItemBaseViewControlleriPhone::dropSelectionsAndCurrentActions() {
    // Clears the items of this list only; the performer then cancels whatever state it is in.
    markDataAsSelected(false);
    if (operationPerformer_) operationPerformer_->handleStateCancelling(nullptr);
}

void VLItemBaseViewControlleriPhone::prepareScreenForFileOperation(long type) {
    constexpr long kAddToFavorites = 4;
    if (type != kAddToFavorites) return;
    auto manager = VLDataManager::sharedInstance();
    const std::vector<VLBaseItemPtr> selection = manager->localPlaylists();
    // The completion below may run after the screen has gone, so it holds the performer weakly and
    // does nothing if that has gone too.
    std::weak_ptr<VLOperationPerformer> performer = operationPerformer_;
    // What is already stored and what is selected are added up, and reaching the limit exactly is
    // allowed. Were the limit 100 with 98 stored, two more would pass and three would be refused
    // as a whole.
    if (manager->totalNumberOfFavorites() + static_cast<long long>(selection.size()) > kVLFavoritesMaximumItems) {
        showFavoritesViewItemsMaxNumberReachedAlertView();
        if (operationPerformer_) operationPerformer_->handleStateCancelling(nullptr);
        return;
    }
    // Stays 0 when there is no application delegate to ask.
    long root = 0;
    if (auto delegate = VLAppDelegateProvider::current()) root = delegate->rootViewIdentifyer;
    manager->createFavoritesFromItems(selection, static_cast<unsigned long>(root), [performer] {
        if (auto p = performer.lock()) p->handleStateCancelling(nullptr);
    });
}

// ---- Answers to the action bar and the performer

pf::Array VLItemBaseViewControlleriPhone::dataItems() const {
    const pf::Array* list = dataHelper_.dataSource().array();
    // Sectioned or missing data gives an empty array, so callers need no check for null.
    return list ? *list : pf::Array{};
}

pf::Value VLItemBaseViewControlleriPhone::dataItemsValue() const {
    const pf::Value& source = dataHelper_.dataSource();
    // Gives the data source's value as it stands if it is a list, so callers always receive an
    // array value.
    return source.isArray() ? source : pf::Value(pf::Array{});
}

pf::Array VLItemBaseViewControlleriPhone::selectedDataItems() const {
    pf::Array out;
    // Taken from the shared selection and in its order, not from the entries this screen has
    // loaded.
    for (const auto& item : VLDataManager::sharedInstance()->localPlaylists()) out.push_back(pf::Value(item));
    return out;
}

bool VLItemBaseViewControlleriPhone::deviceConnectionOK() const {
    return VLPelloranConnectionManager::sharedInstance()->serviceOK() == 1;
}

bool VLItemBaseViewControlleriPhone::deviceScanningComplete() const {
    return !VLPelloranConnectionManager::sharedInstance()->isScanning();
}

std::optional<bool> VLItemBaseViewControlleriPhone::inMusicPlaylistDetails() const {
    // The optional return is always filled here; false is a real answer, not a missing one.
    return itemActionsIsMusicPlaylistDetails(displayProxy_->contentType());
}

bool VLItemBaseViewControlleriPhone::canProceedWithSelectedAction() const {
    // For the playlist detail types this is true whether or not a valid file operation is set up.
    return fileOperationProxy_->isFileOperationValid() ||
           itemActionsIsMusicPlaylistDetails(displayProxy_->contentType());
}

bool VLItemBaseViewControlleriPhone::itemsAvailable() const {
    return dataHelper_.totalNumberOfDataSourceItems() > 0;
}

void VLItemBaseViewControlleriPhone::dropEditingMode() {
    // Forgets only that changes were made; the editable list itself is not reset here.
    changesPerformedWhileEditingData_ = false;
}

void VLItemBaseViewControlleriPhone::reloadDisplayData() {
    // Progress is attached before the reload, so that the cells drawn by it can already show it.
    attachDownloadProgressToItems(dataHelper_.dataSource());
    reloadData();
}

void VLItemBaseViewControlleriPhone::updateIndexing() {
    if (!indexView_) return;
    const bool enabled = isTableIndexEnabled();
    indexView_->setHidden(!enabled);
    if (!enabled) return;
    // Read before the titles are set and the strip is shown, so that the argument below reflects
    // how things stood before this call.
    const bool wasVisible = indexView_->isVisible();
    // The letters must come from the same call as in indexViewDidSelectIndex, since the strip
    // reports a touch only by its index into them.
    indexView_->setupTitles(arrayWithLettersOfTheAlphabetReversed(displayProxy_->contentOrderMode() == 2), 17);
    // True only for a strip that was not yet visible, on a screen that is.
    indexView_->show(!wasVisible && isVisible_);
}
