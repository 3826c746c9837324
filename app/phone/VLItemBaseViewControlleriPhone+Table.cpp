// The item list's table: title, look, item count, sections and rows, the
// cell per list style, and the filters header answers.

#include <cmath>

#include "app/actionbar/VLActionBarController.h"
#include "app/content/VLContentTypeTables.h"
#include "app/content/VLDataManager.h"
#include "app/content/VLItemTitles.h"
#include "app/actionbar/VLHintBarDisplayHandler.h"
#include "app/core/VLBaseItem.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/phone/VLItemBaseViewControlleriPhone.h"
#include "app/toolkit/VLGenericHeader.h"
#include "app/phone/VLListStyleTableViewCell.h"
#include "app/phone/VLThumbnailCell.h"
#include "app/search/VLFiltersUtilities.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UIViewController_Additions.h"
#include "platform/foundation/Format.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableViewCell.h"

namespace {

// Passed to updateActionBarButtonForType by both updateTitle and setStatusCount, so either a new
// title or a new visible range refreshes the same button.
constexpr long kCountButtonType = 49;
constexpr long kListStyleThumbnails = 1;
constexpr long kListStyleRows = 2;
// Takes three long values in the order first, last, total. A localized string has to keep the same
// conversions in the same order, because the arguments are passed by position.
constexpr char kItemListCountFormat[] = "%ld - %ld of %ld";
// Takes int arguments, unlike the format above, because its one caller passes literal zeros.
// Mixing up the two formats would mismatch the conversions and the argument types.
constexpr char kItemListEmptyCountFormat[] = "%d - %d of %d";

}  // namespace

// Computed afresh on each call from the content types, the navigation position, the reference item
// and the search text. When no title applies the result is an empty string, so callers need no
// optional handling.
std::string VLItemBaseViewControlleriPhone::title() const {
    return screenTitleForContent(displayProxy_->contentType(), displayProxy_->filteringContentType(),
                                 firstInNavigation(), referenceItem(), searchText_)
        .value_or(std::string());
}

// Hands one computed text to both the navigation item and the display proxy, so the two can't
// differ. Call it again after a change to anything title() reads, since nothing here watches for
// such changes.
void VLItemBaseViewControlleriPhone::updateTitle() {
    const std::string text = title();
    navigationItem()->setTitle(text);
    displayProxy_->setDisplayTitle(text);
    displayProxy_->setPreviousDisplayTitle(
        previousScreenTitle(std::static_pointer_cast<pf::ViewController>(self())).value_or(std::string()));
    // The action bar proxy may be absent, and so may the controller it holds, so both are tested
    // before the button is refreshed.
    if (actionBarProxy_)
        if (const auto& controller = actionBarProxy_->actionBarController())
            controller->updateActionBarButtonForType(kCountButtonType);
}

// Can run at any stage of the screen's life: each view is tested before use, and the root view is
// touched only once it is loaded. The thumbnail style gets the default screen background and every
// other style the table one.
void VLItemBaseViewControlleriPhone::updateLayoutSpecificLook() {
    const long style = displayProxy_->listStyle();
    auto colour = style == kListStyleThumbnails ? defaultScreenBackgroundColor() : tableScreenBackgroundColor();
    if (footerRefreshView_) footerRefreshView_->setBackgroundColor(colour);
    if (headerRefreshView_) headerRefreshView_->setBackgroundColor(colour);
    if (isViewLoaded()) view()->setBackgroundColor(colour);
    if (tableView_) {
        tableView_->setBackgroundColor(colour);
        // Separators are drawn only for the row style. A style that is neither rows nor thumbnails
        // gets the table background but no separators.
        tableView_->setSeparatorStyle(style == kListStyleRows ? pf::TableViewCellSeparatorStyle::SingleLine
                                                              : pf::TableViewCellSeparatorStyle::None);
        tableView_->setSeparatorColor(cellSeparatorColor());
    }
    if (activityOverlay_) activityOverlay_->setStyle(4);
    if (footerRefreshView_) footerRefreshView_->changeSpinnerForListView();
    if (headerRefreshView_) headerRefreshView_->changeSpinnerForListView();
}

// Number of items one table row holds: one in the row style, three in any other.
// numberOfRowsInSection divides by it and cellForRowAtIndexPath multiplies by it, so both must use
// this method or items would be skipped or repeated. It must never return zero.
long VLItemBaseViewControlleriPhone::rowCellCount() const {
    return displayProxy_->listStyle() == kListStyleRows ? 1 : 3;
}

// Builds the "first - last of total" text from the rows now on screen and publishes it through the
// display proxy. With no table or no visible rows, the range keeps its default value and
// firstRowIndex_ keeps its earlier one.
void VLItemBaseViewControlleriPhone::setStatusCount() {
    VLDataHelper::ItemNumbers numbers;
    if (tableView_) {
        const auto visible = tableView_->indexPathsForVisibleRows();
        if (!visible.empty()) {
            // The first and last visible index paths are turned into item positions by the data
            // helper, as a thumbnail row stands for up to three items and row numbers alone would
            // give the wrong range.
            numbers = dataHelper_.cachedIndexRangeFromSection(visible.front().section, visible.front().row,
                                                              visible.back().section, visible.back().row);
            // Stored before the aggregate tiles are taken out below, so this index still counts
            // them, while the displayed text does not.
            firstRowIndex_ = numbers.first;
        }
    }
    // The items of the listing are counted, not the aggregate tiles before them (the menu's count holds none).
    long total = std::max(dataHelper_.allCount(), dataHelper_.totalNumberOfDataSourceItems());
    // The total goes in by pointer so that the helper can adjust it together with the range. Read
    // it only after this call.
    numbers = dataHelper_.withoutAggregateItems(numbers, &total);
    const long first = numbers.first, last = numbers.last;
    // A last position below 1 means there is no item to count, and the text then shows three zeros
    // whatever the total is. With first 4, last 12 and total 40 the unlocalized text is "4 - 12 of
    // 40".
    const std::string text = last >= 1 ? pf::format(VLLocalizedString(kItemListCountFormat), first, last, total)
                                       : pf::format(VLLocalizedString(kItemListEmptyCountFormat), 0, 0, 0);
    displayProxy_->setDisplayCount(text);
    if (actionBarProxy_)
        if (const auto& controller = actionBarProxy_->actionBarController())
            controller->updateActionBarButtonForType(kCountButtonType);
}

void VLItemBaseViewControlleriPhone::refreshUIControlsState() {
    updateLayoutSpecificLook();
    updateTitle();
    // The look and title are updated even without an action bar; only the steps below need the
    // proxy.
    if (!actionBarProxy_) return;
    actionBarProxy_->setDisableFileActions(disableFileActions);
    actionBarProxy_->refreshActionItems();
    actionBarProxy_->updateActionBarState();
}

// The local playlist is emptied even when the screen is not visible. Leaving edit mode, resetting
// the bar and clearing the selection marks happen only on a visible screen.
void VLItemBaseViewControlleriPhone::flushSelectionsAndReturnToDefault() {
    VLDataManager::sharedInstance()->flushPlaylistLocal();
    if (!isVisible_) return;
    if (isEditing()) {
        // Dropped, not handed on.
        changesPerformedWhileEditingData_ = false;
        // The change flag has to be cleared before this call, because setEditing(false) passes
        // pending changes to handleDataEditingWithChanges whenever the flag is still set.
        setEditing(false, false);
    }
    if (actionBarProxy_) actionBarProxy_->layoutForState(0);
    markDataAsSelected(false);
    markAllCellsSelected(false);
}

void VLItemBaseViewControlleriPhone::setShouldReloadView() {
    shouldRefreshView = displayProxy_->contentType() == 8;
}

// ---- Editing

void VLItemBaseViewControlleriPhone::setEditing(bool editing, bool animated) {
    (void)animated;
    // Entering edit mode gives the helper a separate editable list, which the move and delete
    // handlers rewrite. A data source that is not an array is replaced by an empty one, so
    // editableCount() starts at 0 and no row can be moved or deleted.
    if (editing) {
        dataHelper_.setEditableDataSource(dataHelper_.dataSource().array() ? dataHelper_.dataSource()
                                                                           : pf::Value(pf::Array{}));
    } else if (changesPerformedWhileEditingData_) {
        // Reached only when leaving edit mode with at least one move or delete made. The flag is
        // reset before the changes are handled, so a second setEditing(false) does not submit them
        // again.
        showSpinner();
        changesPerformedWhileEditingData_ = false;
        handleDataEditingWithChanges();
    }
    // Switched after the changes are handled, so handleDataEditingWithChanges starts while
    // isEditing() still gives the old state.
    dataHelper_.setIsEditing(editing);
    if (tableView_) {
        tableView_->setEditing(editing);
        // The reload follows the mode switch, so the table asks again for move permission and
        // editing styles, which both depend on the helper's editing state.
        tableView_->reloadData();
    }
    // A missing table counts as not editing, so the action bar still returns to its default state.
    if ((!tableView_ || !tableView_->isEditing()) && actionBarProxy_)
        actionBarProxy_->hideHintBarAndReturnToDefaultState();
    if (activityOverlay_ && activityOverlay_->superview() && isViewLoaded())
        view()->bringSubviewToFront(activityOverlay_);
}

bool VLItemBaseViewControlleriPhone::isEditing() const {
    return dataHelper_.isEditing();
}

// Yields 0 when the editable value holds no array, which lets callers compare counts without a
// null check.
std::size_t VLItemBaseViewControlleriPhone::editableCount() const {
    const pf::Array* list = dataHelper_.editableDataSource().array();
    return list ? list->size() : 0;
}

std::optional<bool> VLItemBaseViewControlleriPhone::canMoveRowAtIndexPath(const std::shared_ptr<pf::TableView>& table,
                                                                          const pf::IndexPath& indexPath) {
    (void)table;
    (void)indexPath;
    // Moving needs at least two entries. With a single entry, editingStyleForRowAtIndexPath still
    // offers deletion.
    return dataHelper_.isEditing() && editableCount() > 1;
}

void VLItemBaseViewControlleriPhone::moveRowAtIndexPath(const std::shared_ptr<pf::TableView>& table,
                                                        const pf::IndexPath& from, const pf::IndexPath& to) {
    (void)table;
    pf::Array list = dataHelper_.editableDataSource().array() ? *dataHelper_.editableDataSource().array() : pf::Array{};
    // Both rows are checked against the list size before the removal. Only row numbers are used,
    // so the editable list is treated as one flat sequence and sections play no part.
    if (from.row < 0 || to.row < 0 || static_cast<std::size_t>(from.row) >= list.size() ||
        static_cast<std::size_t>(to.row) >= list.size())
        return;
    pf::Value moved = list[static_cast<std::size_t>(from.row)];
    list.erase(list.begin() + from.row);
    // The target row is a position in the list after the removal. Moving row 0 to row 2 in A, B,
    // C, D first leaves B, C, D and then gives B, C, A, D. The highest allowed target, 3, equals
    // the shortened list's end, which is still a valid place to insert.
    list.insert(list.begin() + to.row, std::move(moved));
    dataHelper_.setEditableDataSource(pf::Value(std::move(list)));
    changesPerformedWhileEditingData_ = true;
}

std::optional<pf::TableViewCellEditingStyle> VLItemBaseViewControlleriPhone::editingStyleForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>& table, const pf::IndexPath& indexPath) {
    (void)table;
    (void)indexPath;
    return dataHelper_.isEditing() && editableCount() > 0 ? pf::TableViewCellEditingStyle::Delete
                                                          : pf::TableViewCellEditingStyle::None;
}

void VLItemBaseViewControlleriPhone::commitEditingStyle(const std::shared_ptr<pf::TableView>& table,
                                                        pf::TableViewCellEditingStyle style,
                                                        const pf::IndexPath& indexPath) {
    (void)table;
    // Works on the editable copy only and sets the change flag; the removal is handed on when
    // setEditing(false) runs, or dropped by flushSelectionsAndReturnToDefault.
    if (style != pf::TableViewCellEditingStyle::Delete) return;
    pf::Array list = dataHelper_.editableDataSource().array() ? *dataHelper_.editableDataSource().array() : pf::Array{};
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= list.size()) return;
    list.erase(list.begin() + indexPath.row);
    dataHelper_.setEditableDataSource(pf::Value(std::move(list)));
    changesPerformedWhileEditingData_ = true;
    if (tableView_) tableView_->reloadData();
}

std::optional<std::string> VLItemBaseViewControlleriPhone::titleForDeleteConfirmationButtonForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>& table, const pf::IndexPath& indexPath) {
    (void)table;
    (void)indexPath;
    return VLLocalizedString(kVLActionBarConfirmRemoveMessage);
}

// ---- Heights and selection

std::optional<double> VLItemBaseViewControlleriPhone::heightForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>& table, const pf::IndexPath& indexPath) {
    (void)table;
    (void)indexPath;
    // An empty listing still shows a placeholder row, so this test comes before the style tests
    // and gives it the plain row height even in the thumbnail style.
    if (dataHelper_.totalNumberOfDataSourceItems() == 0) return 60.0;
    const long style = displayProxy_->listStyle();
    if (style == kListStyleRows) return 60.0;
    // The taller row applies only when the screen is modal and the device is a Pad; either
    // condition alone gives 148.
    if (style == kListStyleThumbnails)
        return isModal() && pf::Device::currentDevice()->userInterfaceIdiom() == pf::UserInterfaceIdiom::Pad ? 204.0
                                                                                                             : 148.0;
    return 0.0;
}

std::shared_ptr<pf::View> VLItemBaseViewControlleriPhone::viewForHeaderInSection(
    const std::shared_ptr<pf::TableView>& table, long section) {
    (void)table;
    // Must agree with heightForHeaderInSection, which gives a zero height under the same
    // condition.
    if (!dataHelper_.isSectionEnabled()) return nullptr;
    // The header is a styled cell, which the table's header pool never holds: a new one each time.
    auto header = VLGenericHeader::initWithStyle(pf::TableViewCellStyle::Default, kVLGenericHeaderIdentifier);
    header->setupStyle();
    std::string text;
    const pf::Array* keys = dataHelper_.sectionKeys();
    // Keys may be missing or fewer than the sections, so the index is checked first. The text then
    // stays empty and, if the table index is enabled, falls back to the last chosen index
    // character.
    if (keys && section >= 0 && static_cast<std::size_t>(section) < keys->size())
        text = (*keys)[static_cast<std::size_t>(section)].stringValue();
    if (text.empty() && isTableIndexEnabled()) text = lastSelectedIndexCharacter_.value_or("");
    header->textLabel()->setText(text);
    if (header->detailTextLabel()) header->detailTextLabel()->setText("");
    return header;
}

std::optional<double> VLItemBaseViewControlleriPhone::heightForHeaderInSection(
    const std::shared_ptr<pf::TableView>& table, long section) {
    (void)table;
    (void)section;
    return dataHelper_.isSectionEnabled() ? 25.0 : 0.0;
}

void VLItemBaseViewControlleriPhone::didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& table,
                                                             const pf::IndexPath& indexPath) {
    table->deselectRowAtIndexPath(indexPath, true);
    // Thumbnail rows: the tiles report their own taps.
    if (displayProxy_->listStyle() == kListStyleThumbnails) return;
    auto row = std::dynamic_pointer_cast<VLListStyleTableViewCell>(table->cellForRowAtIndexPath(indexPath));
    // The placeholder cell is not a list style cell, so the cast gives null and a tap on it does
    // nothing more than deselect the row.
    if (!row) return;
    if (auto item = row->representedItem()) handleItemSelection(item, indexPath, row);
}

void VLItemBaseViewControlleriPhone::showSpinner() {
    if (activityOverlay_ && isViewLoaded()) activityOverlay_->showActivityOverlayInView(view(), std::string());
}

void VLItemBaseViewControlleriPhone::hideSpinner() {
    if (activityOverlay_ && activityOverlay_->superview()) {
        activityOverlay_->hideActivityOverlay();
        activityOverlay_->removeFromSuperview();
    }
}

void VLItemBaseViewControlleriPhone::setShouldAddFiltersHeader(bool on) {
    // This flag is also what isMetadataFilterApplied() reports. Change it through this setter, or
    // the fetch handler would keep the old filter state.
    shouldAddFiltersHeader_ = on;
    fetchContentHandler_->setContentFilterApplied(on);
}

void VLItemBaseViewControlleriPhone::didPressClearFilters() {
    if (filterProxy_) filterProxy_->clearAllFilters();
    if (tableView_ && tableView_->tableHeaderView()) tableView_->setTableHeaderView(nullptr);
    setShouldAddFiltersHeader(false);
    // The header flag and both refresh flags are set before refreshView(), so that the refresh
    // runs with the cleared filter state.
    dataPurgeRequired_ = true;
    datasourceShouldRefresh_ = true;
    refreshView();
}

void VLItemBaseViewControlleriPhone::didPressOpenFilters() {
    VLItemListNeighbours::current()->displayMetadataFilters(filtersHintBar_ ? filtersHintBar_->currentFilterType : 0);
}

bool VLItemBaseViewControlleriPhone::isMetadataFilterApplied() {
    return shouldAddFiltersHeader_;
}

void VLItemBaseViewControlleriPhone::indexViewWillShow() {
    if (filtersHintBar_) filtersHintBar_->moveCloseButtonToOffset(0);
}

void VLItemBaseViewControlleriPhone::indexViewWillHide() {
    if (filtersHintBar_) filtersHintBar_->moveCloseButtonToOffset(0);
}

// Decides by action bar state: 0 opens the item, 1 toggles its selection. The result is true for
// taps absorbed here, including one without an item, and false for states not handled. In state 0
// the last step passes on playItem's own result. A missing action bar counts as state 0.
bool VLItemBaseViewControlleriPhone::handleItemSelection(const std::shared_ptr<VLBaseItem>& item,
                                                         const std::optional<pf::IndexPath>& path,
                                                         const std::shared_ptr<pf::View>& view) {
    if (!item) return true;
    const long state = actionBarProxy_ ? actionBarProxy_->actionBarState() : 0;
    // A tap while a delete is being set up, or on an item being operated on, is absorbed.
    if (state == 2 && fileOperationProxy_->fileOperationType() == VLFileOperationProxyDelete) return true;
    if (item->currentExecutingFileOperation() != 0) return true;
    if (state == 0) {
        // Aggregate items are sorted out first, so they never reach the export, download or play
        // steps below.
        if (isAggregateItem(item.get())) {
            handleAggregateItemSelection(item);
            return true;
        }
        if (item->isExportingToThirdPartyApp()) return true;
        if (actionBarProxy_) actionBarProxy_->hideHintBarAnimated(true);
        // An item still downloading gets its options shown in place of being played.
        if (VLItemListNeighbours::current()->isDownloadingItemWithURL(item->itemUrl())) {
            showOptionsForDownloadingItem(item, path, view);
            return true;
        }
        return playItem(item, view);
    }
    if (state == 1) {
        auto hints = actionBarProxy_ ? actionBarProxy_->hintBarWriter() : nullptr;
        if (itemSelectionNotPermitted(item.get())) {
            if (hints) hints->showCannotSelectFolderMessageInHintBar();
            return true;
        }
        // The mark is flipped first and the new value then decides whether the item joins or
        // leaves the local playlist, which keeps the two in step.
        item->setSelected(!item->selected());
        auto data = VLDataManager::sharedInstance();
        if (item->selected()) {
            data->addLocalPlaylistItem(item);
        } else {
            data->removeLocalPlaylistItem(item);
        }
        // The count is read after the playlist update, so the hint includes the tap just made.
        if (hints) hints->showSelectedItemsNumberInHintBar(static_cast<long>(data->localPlaylists().size()), true);
        // No null test is needed: without a proxy the state is 0, so state 1 can only have come
        // from an existing one.
        actionBarProxy_->layoutForState(1);
        return true;
    }
    return false;
}

long VLItemBaseViewControlleriPhone::numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>& table) {
    (void)table;
    return dataHelper_.currentDataSourceNumberOfSections();
}

long VLItemBaseViewControlleriPhone::numberOfRowsInSection(const std::shared_ptr<pf::TableView>& table, long section) {
    (void)table;
    // Single precision, as the count text's row cache does; an empty section keeps one row.
    const float items = static_cast<float>(dataHelper_.currentDataSourceNumberOfRowsInSection(section));
    // Rounds up so that a partly filled last row is kept: 7 items at three per row give 2.33 and
    // so 3 rows, where integer division would lose the seventh item.
    const long rows = static_cast<long>(std::ceil(items / static_cast<float>(rowCellCount())));
    // The extra row for an empty section is the one cellForRowAtIndexPath fills with the "No
    // contents available" text.
    return std::max(1L, rows);
}

std::shared_ptr<pf::TableViewCell> VLItemBaseViewControlleriPhone::cellForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>& table, const pf::IndexPath& indexPath) {
    const long perRow = rowCellCount();
    std::optional<pf::Array> items;
    // Items are fetched only for this screen's own table; for any other, the list stays unset and
    // a blank cell results. At three per row, row 2 asks for the range starting at 6 with length
    // 3, items 6 to 8.
    if (table == tableView_)
        items =
            dataHelper_.currentDataSourceItemsWithRange(pf::Range(indexPath.row * perRow, perRow), indexPath.section);
    std::shared_ptr<pf::TableViewCell> cell;
    const long style = displayProxy_->listStyle();
    // Filters out every case without items or with an unknown style, so the branches below can
    // read the list and its first element without further tests.
    if (table != tableView_ || !items || items->empty() || (style != kListStyleRows && style != kListStyleThumbnails)) {
        cell = table->dequeueReusableCellWithIdentifier("DefaultCellIdentifier");
        if (!cell) cell = pf::TableViewCell::create(pf::TableViewCellStyle::Default, "DefaultCellIdentifier");
        // The label is written in both cases, since a reused cell may still carry the placeholder
        // text.
        if (table == tableView_ && (!items || items->empty()) && cell->textLabel())
            cell->textLabel()->setText(VLLocalizedString("No contents available"));
        else if (cell->textLabel())
            cell->textLabel()->setText(std::string());
    } else if (style == kListStyleRows) {
        auto first = std::dynamic_pointer_cast<VLBaseItem>(items->front().object());
        auto row = std::dynamic_pointer_cast<VLListStyleTableViewCell>(
            table->dequeueReusableCellWithIdentifier("VLListStyleTableViewCell"));
        if (!row) {
            row = VLListStyleTableViewCell::create(pf::TableViewCellStyle::Value1, "VLListStyleTableViewCell",
                                                   first.get(), true);
            // Set once at creation and kept through reuse, whereas the represented item below is
            // replaced every time the row is handed out.
            row->setDelegate(self());
        }
        row->setRepresentedItem(first);
        cell = row;
    } else {
        auto tiles =
            std::dynamic_pointer_cast<VLThumbnailCell>(table->dequeueReusableCellWithIdentifier("CategoryThumbCell"));
        if (!tiles) tiles = VLThumbnailCell::create(pf::TableViewCellStyle::Default, "CategoryThumbCell", 0);
        // Everything from here on is set for reused cells too, because the content type, index
        // view and items may have changed since the cell was last shown.
        tiles->setContentType(displayProxy_->filteringContentType());
        tiles->setNumberOfThumbnailsPerRow(static_cast<unsigned long>(perRow));
        // Leaves room for the index view on the trailing side while it is visible; hidden or
        // absent, it takes no width.
        tiles->setTrailingInset(indexView_ && !indexView_->isHidden() ? indexView_->frame().width() : 0);
        tiles->updateWithItems(*items);
        tiles->setThumbanilCellDelegate(self());
        cell = tiles;
    }
    if (auto content = cell->contentView()) content->setBackgroundColor(defaultCellBackgroundColor());
    return cell;
}
