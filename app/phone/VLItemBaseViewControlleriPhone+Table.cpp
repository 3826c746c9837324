// The item list's table: title, look, item count, sections and rows, the
// cell per list style, and the filters header answers.

#include <cmath>

#include "app/actionbar/VLActionBarController.h"
#include "app/content/VLContentTypeTables.h"
#include "app/core/VLBaseItem.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/phone/VLItemBaseViewControlleriPhone.h"
#include "app/phone/VLListStyleTableViewCell.h"
#include "app/phone/VLThumbnailCell.h"
#include "app/search/VLFiltersUtilities.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UIViewController_Additions.h"
#include "platform/foundation/Format.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableViewCell.h"

namespace {

constexpr long kCountButtonType = 49;
constexpr long kListStyleThumbnails = 1;
constexpr long kListStyleRows = 2;
constexpr char kItemListCountFormat[] = "%ld - %ld of %ld";
constexpr char kItemListEmptyCountFormat[] = "%d - %d of %d";

}  // namespace

std::string VLItemBaseViewControlleriPhone::title() const {
    return screenTitleForContent(displayProxy_->contentType(), displayProxy_->filteringContentType(),
                                 firstInNavigation(), referenceItem(), searchText_)
        .value_or(std::string());
}

void VLItemBaseViewControlleriPhone::updateTitle() {
    const std::string text = title();
    navigationItem()->setTitle(text);
    displayProxy_->setDisplayTitle(text);
    displayProxy_->setPreviousDisplayTitle(previousScreenTitle(std::static_pointer_cast<pf::ViewController>(self())).value_or(std::string()));
    if (actionBarProxy_)
        if (const auto& controller = actionBarProxy_->actionBarController())
            controller->updateActionBarButtonForType(kCountButtonType);
}

void VLItemBaseViewControlleriPhone::updateLayoutSpecificLook() {
    const long style = displayProxy_->listStyle();
    auto colour = style == kListStyleThumbnails ? defaultScreenBackgroundColor() : tableScreenBackgroundColor();
    if (footerRefreshView_) footerRefreshView_->setBackgroundColor(colour);
    if (headerRefreshView_) headerRefreshView_->setBackgroundColor(colour);
    if (isViewLoaded()) view()->setBackgroundColor(colour);
    if (tableView_) {
        tableView_->setBackgroundColor(colour);
        tableView_->setSeparatorStyle(style == kListStyleRows ? pf::TableViewCellSeparatorStyle::SingleLine
                                                              : pf::TableViewCellSeparatorStyle::None);
        tableView_->setSeparatorColor(cellSeparatorColor());
    }
    if (activityOverlay_) activityOverlay_->setStyle(4);
    if (footerRefreshView_) footerRefreshView_->changeSpinnerForListView();
    if (headerRefreshView_) headerRefreshView_->changeSpinnerForListView();
}

long VLItemBaseViewControlleriPhone::rowCellCount() const {
    return displayProxy_->listStyle() == kListStyleRows ? 1 : 3;
}

void VLItemBaseViewControlleriPhone::setStatusCount() {
    long first = 0, last = 0;
    if (tableView_) {
        const auto visible = tableView_->indexPathsForVisibleRows();
        if (!visible.empty()) {
            const auto numbers = dataHelper_.cachedIndexRangeFromSection(visible.front().section, visible.front().row,
                                                                          visible.back().section, visible.back().row);
            first = numbers.first;
            last = numbers.last;
            firstRowIndex_ = first;
        }
    }
    const long total = std::max(dataHelper_.allCount(), dataHelper_.totalNumberOfDataSourceItems());
    const std::string text = last >= 1 ? pf::format(VLLocalizedString(kItemListCountFormat), first, last, total)
                                       : pf::format(VLLocalizedString(kItemListEmptyCountFormat), 0, 0, 0);
    displayProxy_->setDisplayCount(text);
    if (actionBarProxy_)
        if (const auto& controller = actionBarProxy_->actionBarController())
            controller->updateActionBarButtonForType(kCountButtonType);
}

void VLItemBaseViewControlleriPhone::refreshUIControlsState() {
    if (actionBarProxy_) actionBarProxy_->setDisableFileActions(disableFileActions);
}

void VLItemBaseViewControlleriPhone::markDataAsSelected(bool selected) {
    (void)selected;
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
    shouldAddFiltersHeader_ = on;
    fetchContentHandler_->setContentFilterApplied(on);
}

void VLItemBaseViewControlleriPhone::didPressClearFilters() {
    if (filtersHintBar_) VLFiltersUtilities::clearAllFiltersForType(filtersHintBar_->currentFilterType);
    setShouldAddFiltersHeader(false);
    if (tableView_ && tableView_->tableHeaderView()) tableView_->setTableHeaderView(nullptr);
    refreshView();
}

void VLItemBaseViewControlleriPhone::didPressOpenFilters() {}

void VLItemBaseViewControlleriPhone::handleItemSelection(const std::shared_ptr<VLBaseItem>& item,
                                                         const std::optional<pf::IndexPath>& path,
                                                         const std::shared_ptr<pf::View>& view) {
    (void)item;
    (void)path;
    (void)view;
}

void VLItemBaseViewControlleriPhone::didPerformSwipe(const pf::ObjectPtr& sender) {
    (void)sender;
}

long VLItemBaseViewControlleriPhone::numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>& table) {
    (void)table;
    return dataHelper_.currentDataSourceNumberOfSections();
}

long VLItemBaseViewControlleriPhone::numberOfRowsInSection(const std::shared_ptr<pf::TableView>& table, long section) {
    (void)table;
    // Single precision, as the count text's row cache does; an empty section keeps one row.
    const float items = static_cast<float>(dataHelper_.currentDataSourceNumberOfRowsInSection(section));
    const long rows = static_cast<long>(std::ceil(items / static_cast<float>(rowCellCount())));
    return std::max(1L, rows);
}

std::shared_ptr<pf::TableViewCell> VLItemBaseViewControlleriPhone::cellForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>& table, const pf::IndexPath& indexPath) {
    const long perRow = rowCellCount();
    std::optional<pf::Array> items;
    if (table == tableView_)
        items = dataHelper_.currentDataSourceItemsWithRange(pf::Range(indexPath.row * perRow, perRow), indexPath.section);
    std::shared_ptr<pf::TableViewCell> cell;
    const long style = displayProxy_->listStyle();
    if (table != tableView_ || !items || items->empty() || (style != kListStyleRows && style != kListStyleThumbnails)) {
        cell = table->dequeueReusableCellWithIdentifier("DefaultCellIdentifier");
        if (!cell) cell = pf::TableViewCell::create(pf::TableViewCellStyle::Default, "DefaultCellIdentifier");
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
            row->setDelegate(self());
        }
        row->setRepresentedItem(first);
        cell = row;
    } else {
        auto tiles =
            std::dynamic_pointer_cast<VLThumbnailCell>(table->dequeueReusableCellWithIdentifier("CategoryThumbCell"));
        if (!tiles) tiles = VLThumbnailCell::create(pf::TableViewCellStyle::Default, "CategoryThumbCell", 0);
        tiles->setContentType(displayProxy_->filteringContentType());
        tiles->setNumberOfThumbnailsPerRow(static_cast<unsigned long>(perRow));
        tiles->updateWithItems(*items);
        tiles->setThumbanilCellDelegate(self());
        cell = tiles;
    }
    if (auto content = cell->contentView()) content->setBackgroundColor(defaultCellBackgroundColor());
    return cell;
}
