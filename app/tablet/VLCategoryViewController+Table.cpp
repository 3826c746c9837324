// The category screen's table: rows of items or lines of tiles, section
// headers, refresh strips, the look per list style, count and title, the
// A-to-Z strip and letter jumps, the scroll state that feeds paging and
// keeps the user's place, and editing.

#include <cmath>
#include <cstdlib>

#include "app/actionbar/VLActionBarController.h"
#include "app/actionbar/VLHintBarView.h"
#include "app/content/VLContentTypeTables.h"
#include "app/content/VLDisplayProxy.h"
#include "app/core/VLBaseItem.h"
#include "app/foundation/NSArray_Additions.h"
#include "app/foundation/NSString+Formatter.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLInterfaceTexts.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/phone/VLListStyleTableViewCell.h"
#include "app/phone/VLThumbnailCell.h"
#include "app/tablet/VLCategoryViewController.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UITableView_Additions.h"
#include "app/toolkit/UIViewController_Additions.h"
#include "app/toolkit/VLActivityIOverlayView.h"
#include "app/toolkit/VLActivityView.h"
#include "app/toolkit/VLGenericHeader.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Color.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"

namespace {

// Each identifier is used both to create a cell and to dequeue it. If the two uses differed, no
// cell would be found for reuse.
constexpr char kCategoryListCellIdentifier[] = "VLListStyleTableViewCell";
constexpr char kCategoryThumbCellIdentifier[] = "CategoryThumbCell";
/// The action bar's count button.
constexpr long kCategoryCountButtonType = 49;

// Gives null when there are no sections, the number is out of range or the key is not a string.
// The pointer leads into the array itself, so it is good only while that array is unchanged.
const std::string* categorySectionKey(const pf::Array* keys, long section) {
    if (!keys || section < 0 || static_cast<std::size_t>(section) >= keys->size()) return nullptr;
    return (*keys)[static_cast<std::size_t>(section)].string();
}

// An empty text counts as blank too.
bool categoryIsBlank(const std::string& text) {
    for (char c : text) {
        if (c != ' ' && c != '\t' && c != '\n') return false;
    }
    return true;
}

// An index out of range gives an empty letter instead of reading past the list.
std::string categoryLetterAt(const std::vector<std::string>& letters, long index) {
    if (index < 0 || static_cast<std::size_t>(index) >= letters.size()) return {};
    return letters[static_cast<std::size_t>(index)];
}

}  // namespace

// Used to convert between items and rows everywhere in the table, so each style other than
// thumbnails must give 1, not 0.
long VLCategoryViewController::rowCellCount() const {
    return displayProxy_->listStyle() == VLListStyleThumbnails ? kThumbnailsPerRow : 1;
}

long VLCategoryViewController::numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>&) {
    return dataHelper_.currentDataSourceNumberOfSections();
}

long VLCategoryViewController::numberOfRowsInSection(const std::shared_ptr<pf::TableView>&, long section) {
    const long items = dataHelper_.currentDataSourceNumberOfRowsInSection(section);
    const long perRow = rowCellCount();
    // Division rounded up. With 4 tiles per row, 9 items give (9 + 3) / 4 = 3 rows, the last
    // holding one tile. No items give 0, which is raised to 1 to leave a row for the "No contents
    // available" text.
    const long rows = (items + perRow - 1) / perRow;
    return rows < 1 ? 1 : rows;
}

// A style that is neither list nor thumbnails gets height 0, matching cellForRowAtIndexPath, which
// has no cell for it.
double VLCategoryViewController::rowHeight() const {
    const long style = displayProxy_->listStyle();
    if (style == VLListStyleList) return kListRowHeight;
    if (style != VLListStyleThumbnails) return 0;
    // Orientations other than the two landscape ones, an unknown one included, get the portrait
    // height.
    const auto orientation = pf::Application::sharedApplication()->statusBarOrientation();
    const bool landscape = orientation == pf::InterfaceOrientation::LandscapeLeft ||
                           orientation == pf::InterfaceOrientation::LandscapeRight;
    return landscape ? kThumbnailRowHeightLandscape : kThumbnailRowHeightPortrait;
}

std::optional<double> VLCategoryViewController::heightForRowAtIndexPath(const std::shared_ptr<pf::TableView>&,
                                                                        const pf::IndexPath& indexPath) {
    // Asked for every row on each reload. A section has ⌈n/k⌉ rows, at least
    // one: only its first row can be without items (the "No contents
    // available" row), so only that row looks at the listing.
    const long perRow = rowCellCount();
    if (perRow <= 0) return kListRowHeight;
    if (indexPath.row == 0 && !dataHelper_.currentDataSourceItemForSection(indexPath.section, 0).hasValue())
        return kListRowHeight;
    return rowHeight();
}

std::optional<double> VLCategoryViewController::heightForHeaderInSection(const std::shared_ptr<pf::TableView>&, long) {
    // Must agree with viewForHeaderInSection, which gives no header under the same condition;
    // otherwise an empty band would be left above the rows.
    return dataHelper_.isSectionEnabled() ? kSectionHeaderHeight : 0;
}

std::optional<double> VLCategoryViewController::heightForFooterInSection(const std::shared_ptr<pf::TableView>&, long) {
    return 0.0;
}

std::shared_ptr<pf::TableViewCell> VLCategoryViewController::cellForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>& table, const pf::IndexPath& indexPath) {
    if (table != tableView_) return nullptr;
    const long perRow = rowCellCount();
    // The row number is turned into an item range: with 4 tiles per row, row 2 starts at item 8.
    // The last row of a section may get fewer items than asked for.
    const auto items = dataHelper_.currentDataSourceItemsWithRange(
        {static_cast<std::size_t>(indexPath.row * perRow), static_cast<std::size_t>(perRow)}, indexPath.section);
    // The row that numberOfRowsInSection adds for an empty section ends here. Its cell is made
    // anew instead of being dequeued, so its grey text cannot turn up in an item's cell.
    if (!items || items->empty()) {
        auto cell = std::make_shared<pf::TableViewCell>(pf::TableViewCellStyle::Default, "");
        cell->textLabel()->setText(VLLocalizedString("No contents available"));
        cell->textLabel()->setTextColor(pf::Color::darkGrayColor());
        cell->setSelectionStyle(pf::TableViewCellSelectionStyle::None);
        return cell;
    }
    std::shared_ptr<pf::TableViewCell> out;
    const long style = displayProxy_->listStyle();
    if (style == VLListStyleList) {
        table->setSeparatorStyle(pf::TableViewCellSeparatorStyle::SingleLine);
        auto item = items->front().objectAs<VLBaseItem>();
        auto cell = std::dynamic_pointer_cast<VLListStyleTableViewCell>(
            table->dequeueReusableCellWithIdentifier(kCategoryListCellIdentifier));
        // The delegate is set only at creation because a reused list cell keeps it. What depends
        // on the item or the mode is set below this block for new and reused cells alike, or a
        // reused cell would show the state of its earlier row.
        if (!cell) {
            cell = VLListStyleTableViewCell::create(pf::TableViewCellStyle::Value1, kCategoryListCellIdentifier,
                                                    item.get(), false);
            cell->setDelegate(std::dynamic_pointer_cast<VLCellItemDelegate>(strongSelf()));
        }
        cell->setAccessoryType(isGroupItem(item.get()) ? pf::TableViewCellAccessoryType::DisclosureIndicator
                                                       : pf::TableViewCellAccessoryType::None);
        cell->setIsHomeVideosScreen(displayProxy_->contentType() == 36);
        cell->setRepresentedItem(item);
        cell->activityIndicatorIsOn(false);
        cell->setIsTableViewEditingMode(table->isEditing());
        cell->setIsLocalFolderItem(isLocalContent_);
        out = cell;
    } else if (style == VLListStyleThumbnails) {
        auto cell = std::dynamic_pointer_cast<VLThumbnailCell>(
            table->dequeueReusableCellWithIdentifier(kCategoryThumbCellIdentifier));
        if (!cell) cell = VLThumbnailCell::create(pf::TableViewCellStyle::Default, kCategoryThumbCellIdentifier, 0);
        cell->setContentType(displayProxy_->filteringContentType());
        cell->setIsLocalContentFolder(fileOperationProxy_->currentFolder() && isLocalContent_);
        cell->setNumberOfThumbnailsPerRow(static_cast<unsigned long>(perRow));
        // Keeps the tiles clear of the letter strip while it is displayed; a hidden strip takes no
        // room.
        cell->setTrailingInset(indexView_ && !indexView_->isHidden() ? indexView_->frame().width() : 0);
        cell->updateWithItems(*items);
        cell->setThumbanilCellDelegate(std::dynamic_pointer_cast<VLCellItemDelegate>(strongSelf()));
        out = cell;
    } else {
        return nullptr;
    }
    out->contentView()->setBackgroundColor(defaultCellBackgroundColor());
    return out;
}

std::shared_ptr<pf::View> VLCategoryViewController::viewForHeaderInSection(const std::shared_ptr<pf::TableView>&,
                                                                           long section) {
    if (!dataHelper_.isSectionEnabled()) return nullptr;
    auto header = VLGenericHeader::initWithStyle(pf::TableViewCellStyle::Default, kVLGenericHeaderIdentifier);
    const std::string* key = categorySectionKey(dataHelper_.sectionKeys(), section);
    std::string title = key ? *key : std::string();
    // After a letter jump the section may come without a usable title; the letter the user chose
    // then stands in for it.
    if (categoryIsBlank(title) && isTableIndexEnabled() && lastSelectedIndexCharacter_) {
        title = *lastSelectedIndexCharacter_;
    }
    header->textLabel()->setText(title);
    return header;
}

void VLCategoryViewController::didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& table,
                                                       const pf::IndexPath& indexPath) {
    const long style = displayProxy_->listStyle();
    // A row of tiles holds several items, so the row alone does not say which one was tapped. Taps
    // on tiles come through the cell's delegate instead.
    if (style == VLListStyleThumbnails) return;
    table->deselectRowAtIndexPath(indexPath, true);
    if (style != VLListStyleList) return;
    if (auto cell = std::dynamic_pointer_cast<VLListStyleTableViewCell>(table->cellForRowAtIndexPath(indexPath))) {
        handleItemSelection(cell->representedItem(), indexPath, cell);
    }
}

// ---- Reload, look, strips

void VLCategoryViewController::reloadData() {
    // The index cache depends on how many items share a row, so it is rebuilt on each reload,
    // before setStatusCount reads ranges from it. It is kept up even while there is no table.
    dataHelper_.setNrOfItemsPerGroupUsedInIndexCache(rowCellCount());
    dataHelper_.recalculateIndexes();
    if (!tableView_) return;
    const pf::Rect strip{0, 0, tableView_->bounds().size.width, kRefreshStripHeight};
    // A strip exists only while there is a further page in its direction. It is created once,
    // reused by later reloads, and removed and released when the last page is reached.
    if (nextPageAvailable()) {
        if (!footerRefreshView_) {
            footerRefreshView_ =
                VLActivityView::create(strip, pf::Color::whiteColor(), pf::ActivityIndicatorViewStyle::Gray);
            tableView_->addSubview(footerRefreshView_);
        }
    } else if (footerRefreshView_) {
        footerRefreshView_->removeFromSuperview();
        footerRefreshView_.reset();
    }
    if (previousPageAvailable()) {
        if (!headerRefreshView_) {
            headerRefreshView_ =
                VLActivityView::create(strip, pf::Color::whiteColor(), pf::ActivityIndicatorViewStyle::Gray);
            tableView_->addSubview(headerRefreshView_);
        }
    } else if (headerRefreshView_) {
        headerRefreshView_->removeFromSuperview();
        headerRefreshView_.reset();
    }
    if (indexView_) indexView_->setHidden(!isTableIndexEnabled());
    resetDocumentStateAtReload();
    tableView_->reloadData();
    // The strips are placed after the table has reloaded, because their position and width come
    // from its new content size.
    layoutHeaderView();
    layoutFooterView();
    setStatusCount();
    updateTitle();
    if (prefetchHandler_->firstPageInPrefetch()) actionBarProxy_->updateActionBarState();
    // A refresh that was put off until the next reload is carried out here, once the table shows
    // the current data.
    if (shouldRefreshView_) {
        refreshView();
        shouldRefreshView_ = false;
    }
}

void VLCategoryViewController::updateLayoutSpecificLook() {
    const long style = displayProxy_->listStyle();
    auto color = style == VLListStyleThumbnails ? defaultScreenBackgroundColor() : tableScreenBackgroundColor();
    // The strips, the view and the table share one colour, so no edge shows when the table is
    // pulled past its ends. A strip that does not exist at the moment is skipped.
    for (const auto& strip : {footerRefreshView_, headerRefreshView_}) {
        if (strip) strip->setBackgroundColor(color);
    }
    if (auto v = viewIfLoaded()) v->setBackgroundColor(color);
    if (tableView_) {
        tableView_->setBackgroundColor(color);
        tableView_->setSeparatorStyle(style == VLListStyleList ? pf::TableViewCellSeparatorStyle::SingleLine
                                                               : pf::TableViewCellSeparatorStyle::None);
    }
    if (activityOverlay_) activityOverlay_->setStyle(4);
}

void VLCategoryViewController::layoutFooterView() {
    if (!tableView_ || !footerRefreshView_) return;
    const pf::Size content = tableView_->contentSize();
    // The strip goes below the rows, or below the visible area if the rows do not fill it: content
    // 300 high in a table 900 high puts it at 900, out of sight until the table is pulled.
    const double y = std::max(content.height, tableView_->bounds().size.height);
    footerRefreshView_->setFrame({0, y, content.width, kRefreshStripHeight});
}

void VLCategoryViewController::layoutHeaderView() {
    if (!tableView_ || !headerRefreshView_) return;
    // The negative position hides the strip above the first row until the table is pulled down.
    headerRefreshView_->setFrame({0, -kRefreshStripHeight, tableView_->contentSize().width, kRefreshStripHeight});
}

// Turns the first and last visible rows into item numbers through the index cache and stores the
// text for the action bar. It runs on every scroll step, which also makes it the place where
// firstRowIndex_ is kept current.
void VLCategoryViewController::setStatusCount() {
    std::string text;
    const auto visible = tableView_ ? tableView_->indexPathsForVisibleRows() : std::vector<pf::IndexPath>{};
    VLDataHelper::ItemNumbers numbers;
    if (!visible.empty()) {
        numbers = dataHelper_.cachedIndexRangeFromSection(visible.front().section, visible.front().row,
                                                          visible.back().section, visible.back().row);
    }
    // Taken before the aggregate tiles are subtracted, because scrollViewDidScroll uses it as an
    // index into the whole data source. With nothing visible the earlier value is kept.
    if (!visible.empty() && numbers.last >= 1) firstRowIndex_ = numbers.first;
    // The items of the listing are counted, not the aggregate tiles before them (the menu's count holds none).
    long total = std::max(dataHelper_.allCount(), dataHelper_.totalNumberOfDataSourceItems());
    // Adjusts the visible range and the total together, so that both leave out the same tiles.
    numbers = dataHelper_.withoutAggregateItems(numbers, &total);
    // Also reached when only aggregate tiles are visible; the text is then all zeros whatever the
    // total is.
    if (visible.empty() || numbers.last < 1) {
        text = localizedStringWithFormat("%d - %d of %d", {pf::Value(0), pf::Value(0), pf::Value(0)});
    } else {
        text = localizedStringWithFormat("%ld - %ld of %ld", {pf::Value(static_cast<long long>(numbers.first)),
                                                              pf::Value(static_cast<long long>(numbers.last)),
                                                              pf::Value(static_cast<long long>(total))});
    }
    // Stored before the button is told to update, so that it can pick up the new text.
    displayProxy_->setDisplayCount(text);
    actionBarProxy_->actionBarController()->updateActionBarButtonForType(kCategoryCountButtonType);
}

void VLCategoryViewController::updateTitle() {
    const auto title = screenTitleForContent(displayProxy_->contentType(), displayProxy_->filteringContentType(),
                                             firstInNavigation(), referenceItem_, searchKeyword_)
                           .value_or("");
    // The same title goes to the navigation item and the display proxy. A missing title becomes an
    // empty one, which clears whatever the previous content left there.
    navigationItem()->setTitle(title);
    displayProxy_->setDisplayTitle(title);
    displayProxy_->setPreviousDisplayTitle(previousScreenTitle(strongSelf()).value_or(""));
    actionBarProxy_->actionBarController()->updateActionBarButtonForType(kCategoryCountButtonType);
}

// ---- Placement

void VLCategoryViewController::tableViewScrollIfPossibleAtRow(long row, long section,
                                                              pf::TableViewScrollPosition position, bool animated) {
    if (!tableView_ || row < 0 || section < 0) return;
    // The row is checked against the table's own counts, since a place computed from the data may
    // not exist in the table. Such a request is dropped, because scrolling to a missing row is an
    // error for the table.
    if (section >= tableView_->numberOfSections() || row >= tableView_->numberOfRowsInSection(section)) return;
    tableView_->scrollToRowAtIndexPath(pf::IndexPath::indexPathForRow(row, section), position, animated);
}

void VLCategoryViewController::scrollToTopIfNeeded() {
    if (!tableView_) return;
    // A pull to refresh comes first and leaves isTheFirstPageFetch_ as it is, so the first-page
    // handling can still take place later.
    if (wasPullToRefreshPerformed_) {
        tableView_->setContentOffset({0, 0}, false);
        wasPullToRefreshPerformed_ = false;
        return;
    }
    if (!isTheFirstPageFetch_) return;
    if (shouldAddFiltersHeader_) {
        // The filters bar becomes the table's header, and the scroll to the top brings it into
        // view.
        if (filtersHintBar_) tableView_->setTableHeaderView(filtersHintBar_);
        tableView_->setContentOffset({0, 0}, true);
    } else {
        const auto visible = tableView_->indexPathsForVisibleRows();
        // Goes to the top only if the first visible index is at most 4; someone who has already
        // scrolled further keeps their place.
        if (!visible.empty() && visible.front().item() <= 4) tableView_->setContentOffset({0, 0}, false);
    }
    isTheFirstPageFetch_ = false;
}

// An absent letter is never a key, so callers can pass the optional without testing it.
bool VLCategoryViewController::isSectionKey(const std::optional<std::string>& letter) const {
    if (!letter) return false;
    if (const pf::Array* keys = dataHelper_.sectionKeys()) {
        for (const auto& key : *keys) {
            if (key.string() && *key.string() == *letter) return true;
        }
    }
    return false;
}

pf::ObjectPtr VLCategoryViewController::firstItemOfSection(const std::string& key) const {
    const pf::Array* keys = dataHelper_.sectionKeys();
    if (!keys) return nullptr;
    for (std::size_t i = 0; i < keys->size(); ++i) {
        if ((*keys)[i].string() && *(*keys)[i].string() == key) {
            const pf::Array* items = dataHelper_.sectionItems(static_cast<long>(i));
            // An empty section does not end the search: a later section with the same key can
            // still supply the item.
            if (items && !items->empty()) return items->front().object();
        }
    }
    return nullptr;
}

void VLCategoryViewController::scrollToLastRow() {
    if (!tableView_) return;
    long section = tableView_->numberOfSections() - 1;
    if (section < 0) return;
    // If the last section has no rows, the one before it is used; the search goes back one section
    // and no further.
    if (tableView_->numberOfRowsInSection(section) == 0 && section > 0) --section;
    const long rows = tableView_->numberOfRowsInSection(section);
    if (rows > 0) tableViewScrollIfPossibleAtRow(rows - 1, section, pf::TableViewScrollPosition::Top, false);
}

void VLCategoryViewController::resolveScrollFocusingAfterPageFetch() {
    // Finds the item to return to after a page arrives. The remembered item comes first, then the
    // first item of the chosen letter's section, then an end of the loaded data. The choice is
    // stored, so the next page starts from the same item.
    pf::ObjectPtr reference = referenceVisibleItem_;
    if (!reference && lastSelectedIndexCharacter_ && isSectionKey(lastSelectedIndexCharacter_)) {
        reference = firstItemOfSection(*lastSelectedIndexCharacter_);
        referenceVisibleItem_ = reference;
    }
    if (!reference) {
        // A page reached by scrolling up is entered from its end, so its last item is the closest
        // to where the user was; in other cases it is the first.
        reference = (scrollDirection_ == kScrollUp ? dataHelper_.lastItemFromCurrentSource()
                                                   : dataHelper_.firstItemFromCurrentSource())
                        .object();
        referenceVisibleItem_ = reference;
    }
    const auto path =
        reference ? currentIndexPathOfItem(tableView_, reference, dataHelper_.currentDataSource(), rowCellCount())
                  : std::nullopt;
    // Without sections nothing is scrolled here, although the reference item has been set by now.
    if (!dataHelper_.sectionKeys()) return;
    if (path) {
        tableViewScrollIfPossibleAtRow(path->row, path->section, pf::TableViewScrollPosition::Top, false);
        return;
    }
    const bool letterIsKey = isSectionKey(lastSelectedIndexCharacter_);
    // Reached only if the reference item has no row. A chosen letter without a section leads to
    // the last row when there was no scrolling, and one with a section leads to that section's
    // first row. Without a section for the letter, the scroll direction picks the end of the list.
    if (scrollDirection_ == kScrollNone && lastSelectedIndexCharacter_ && !letterIsKey) {
        scrollToLastRow();
    } else if (letterIsKey) {
        const pf::Array* keys = dataHelper_.sectionKeys();
        for (std::size_t i = 0; i < keys->size(); ++i) {
            if ((*keys)[i].string() && *(*keys)[i].string() == *lastSelectedIndexCharacter_) {
                tableViewScrollIfPossibleAtRow(0, static_cast<long>(i), pf::TableViewScrollPosition::Top, false);
            }
        }
    } else if (scrollDirection_ == kScrollUp) {
        scrollToLastRow();
    } else if (scrollDirection_ == kScrollDown) {
        tableViewScrollIfPossibleAtRow(0, 0, pf::TableViewScrollPosition::Top, false);
    }
}

// ---- Index strip

bool VLCategoryViewController::isTableIndexEnabled() {
    return isTableIndexEnabledTakingPageSizeIntoAccount(false);
}

bool VLCategoryViewController::isTableIndexEnabledTakingPageSizeIntoAccount(bool takePageSizeIntoAccount) {
    // The strip is worth showing only for long listings. The count of the whole listing is
    // compared, not just the loaded part, with either one page or the fixed threshold.
    const long threshold = takePageSizeIntoAccount ? pageSize() : kIndexThreshold;
    return isIndexingEnabledFor(displayProxy_->contentType(), displayProxy_->filteringContentType(),
                                displayProxy_->contentOrderCriteria(), dataHelper_.allCount(), threshold);
}

void VLCategoryViewController::updateIndexing() {
    if (!indexView_) return;
    if (!isTableIndexEnabled()) {
        indexView_->setHidden(true);
        return;
    }
    indexView_->setHidden(false);
    // The letters must be built with the same order mode as in indexViewDidSelectIndex, which gets
    // only a position and looks the letter up again.
    indexView_->setupTitles(arrayWithLettersOfTheAlphabetReversed(displayProxy_->contentOrderMode() == 2), 17);
    indexView_->show(!indexView_->isVisible() && isVisible_);
}

// A touched letter leads to one of three places: a section already loaded, a new fetch starting at
// the letter, or the top of the list for the reference letter of the current order. A letter that
// fits none of these moves nothing.
void VLCategoryViewController::indexViewDidSelectIndex(VLTableIndexView&, unsigned long index) {
    // Keeps the scrolling done by code from changing the reference item or starting a prefetch.
    // Branches that finish at once clear it again.
    shouldSkipScrollBasedActions_ = true;
    const auto letters = arrayWithLettersOfTheAlphabetReversed(displayProxy_->contentOrderMode() == 2);
    const std::string letter = categoryLetterAt(letters, static_cast<long>(index));
    const bool isKey = isSectionKey(letter);
    if ((nextPageAvailable() || previousPageAvailable()) && !isKey) {
        std::optional<std::string> fetchLetter = letter;
        // For this sorting type the fetch starts from the letter before the touched one: position
        // 3 fetches with the letter at position 2. Position 0 has no letter before it, so the
        // fetch goes out without one.
        if (displayProxy_->sortingType() == 2) {
            if (index == 0) {
                fetchLetter.reset();
            } else {
                fetchLetter = categoryLetterAt(letters, static_cast<long>(index) - 1);
            }
        }
        didSelectLetter(fetchLetter);
        // didSelectLetter leaves the flag set, so it is cleared only after that call.
        shouldSkipScrollBasedActions_ = false;
        return;
    }
    // The section is already loaded, so no request is needed even if more pages exist. The first
    // section with the key is used.
    if (isKey) {
        const pf::Array* keys = dataHelper_.sectionKeys();
        for (std::size_t i = 0; i < keys->size(); ++i) {
            if ((*keys)[i].string() && *(*keys)[i].string() == letter) {
                tableViewScrollIfPossibleAtRow(0, static_cast<long>(i), pf::TableViewScrollPosition::Top, false);
                break;
            }
        }
        shouldSkipScrollBasedActions_ = false;
        return;
    }
    if (letter == referenceLetterForOrderMode(displayProxy_->contentOrderMode()).value_or("")) {
        // Stays set until the next drag or deceleration ends.
        tableViewScrollIfPossibleAtRow(0, 0, pf::TableViewScrollPosition::Top, false);
        return;
    }
    shouldSkipScrollBasedActions_ = false;
}

// Throws away what is loaded and starts again from the chosen letter. The scroll state, reference
// item, data and cache are all reset before the fetch, so nothing from the old position can steer
// the new page.
void VLCategoryViewController::didSelectLetter(const std::optional<std::string>& letter) {
    if (activityOverlay_ && view()) view()->addSubview(activityOverlay_);
    prefetchHandler_->prepareStateForContentSkip();
    resetScrollStateFlags();
    // Must follow resetScrollStateFlags, which clears this flag. While it is set, the jump to the
    // top below is not taken for scrolling by the user.
    shouldSkipScrollBasedActions_ = true;
    // With the old reference gone, resolveScrollFocusingAfterPageFetch falls through to the chosen
    // letter.
    referenceVisibleItem_.reset();
    lastSelectedIndexCharacter_ = letter;
    dataHelper_.setDataSource(pf::Value());
    dataHelper_.setSections(pf::Value());
    tableViewScrollIfPossibleAtRow(0, 0, pf::TableViewScrollPosition::Top, false);
    actionBarProxy_->hideHintBarAndReturnToDefaultState();
    // Both directions are opened again, because a page end reached at the old position means
    // nothing at the new one.
    disableNextPageFecth_ = false;
    disablePreviousPageFetch_ = false;
    // Asks for jumpToLetterForData once the sections arrive; that method clears the flag again.
    shouldLetterJump_ = true;
    flushCache();
    if (tableView_) tableView_->reloadData();
    fetchFirstPage();
}

// When the listing has no section for the requested letter, scrolls to the section whose title
// starts closest to it. Without section titles it returns with the jump still pending.
void VLCategoryViewController::jumpToLetterForData(const pf::Value& sections) {
    const pf::Array* titles = sections[VLAlphaSortSectionsKey].array();
    if (!titles) return;
    const auto& fetchLetter = fetchContentHandler_->fetchLetter();
    if (!fetchLetter || fetchLetter->empty()) {
        shouldLetterJump_ = false;
        return;
    }
    for (const auto& t : *titles) {
        // The letter has a section of its own, so no nearest one is needed.
        if (t.string() && *t.string() == *fetchLetter) {
            shouldLetterJump_ = false;
            return;
        }
    }
    // Only the first byte is compared. The unsigned cast keeps bytes above 127 from turning
    // negative, which would distort the distances.
    const int target = static_cast<unsigned char>((*fetchLetter)[0]);
    long chosen = -1;
    int best = 0;
    // From last to first, replacing only on a strictly smaller distance: a tie keeps the later title.
    for (long i = static_cast<long>(titles->size()) - 1; i >= 0; --i) {
        const std::string* title = (*titles)[static_cast<std::size_t>(i)].string();
        if (!title || title->empty()) continue;
        // For the letter M (77) and the titles A, K, O, the scan starts at O with distance 2. K is
        // also 2 away and does not replace it, A is 12 away, so the table goes to O.
        const int distance = std::abs(static_cast<unsigned char>((*title)[0]) - target);
        if (chosen < 0 || distance < best) {
            chosen = i;
            best = distance;
        }
    }
    // If every title was empty or not a string, nothing was chosen and the table stays where it
    // is.
    if (chosen >= 0) tableViewScrollIfPossibleAtRow(0, chosen, pf::TableViewScrollPosition::Top, false);
    shouldLetterJump_ = false;
}

// ---- Scroll state

void VLCategoryViewController::resetScrollStateFlags() {
    scrollDirection_ = kScrollNone;
    shouldSkipScrollBasedActions_ = false;
    // The next scroll step is measured from zero, so any positive offset then counts as scrolling
    // down.
    lastScrollOffset_ = {};
}

void VLCategoryViewController::scrollViewDidScroll(const std::shared_ptr<pf::ScrollView>& scrollView) {
    pf::RunLoop::main().cancelPreviousPerformRequests(this);
    if (indexView_ && !indexView_->isHidden()) indexView_->show(!indexView_->isVisible());
    // Must come before the block below, which reads the firstRowIndex_ it updates.
    setStatusCount();
    if (!shouldSkipScrollBasedActions_) {
        const pf::Array* loaded = dataHelper_.currentDataSource().array();
        const long count = dataHelper_.totalNumberOfDataSourceItems();
        // The index can be left over from a longer listing, so it is checked against the current
        // number of items.
        if (firstRowIndex_ < count) {
            pf::Value item = dataHelper_.itemForIndex(firstRowIndex_);
            // Remembers the item at the top for resolveScrollFocusingAfterPageFetch. A position
            // without an object keeps the previous one.
            if (item.object()) referenceVisibleItem_ = item.object();
        }
        (void)loaded;
    }
    const pf::Point offset = scrollView->contentOffset();
    long direction = kScrollNone;
    if (offset.y > lastScrollOffset_.y) direction = kScrollDown;
    if (offset.y < lastScrollOffset_.y) direction = kScrollUp;
    const double step = std::fabs(offset.y - lastScrollOffset_.y);
    // A reversal no larger than kIgnoredFlip is ignored, and the last offset is left alone. Small
    // steps therefore add up: after scrolling down to 500, positions 497 and 494 are both measured
    // from 500, until the distance is large enough to count as a change of direction. Offsets
    // outside the content, as in a bounce, are not filtered.
    if (offset.y >= 0 && offset.y <= scrollView->contentSize().height && direction != scrollDirection_ &&
        scrollDirection_ != kScrollNone && step <= kIgnoredFlip) {
        return;  // a small flip of direction
    }
    // While code is scrolling, the offset and direction are not recorded either, so the next
    // movement by the user is compared with the last one of their own.
    if (shouldSkipScrollBasedActions_) return;
    lastScrollOffset_ = offset;
    scrollDirection_ = direction;
    prefetchHandler_->determinePrefetchRequirementForScrollState();
}

void VLCategoryViewController::scrollViewDidEndDragging(const std::shared_ptr<pf::ScrollView>&, bool willDecelerate) {
    // If the table is still gliding, the flag stays set until scrollViewDidEndDecelerating clears
    // it.
    if (!willDecelerate) shouldSkipScrollBasedActions_ = false;
    auto controller = actionBarProxy_->actionBarController();
    // The hint goes away only in bar state 0, so the hint with the number of selected items
    // survives scrolling in selection mode.
    if (controller && controller->hintBarView() && !controller->hintBarView()->hintBarHidden() &&
        actionBarProxy_->actionBarState() == 0) {
        controller->hintBarView()->hideHintBarWithAnimation(true);
    }
}

void VLCategoryViewController::scrollViewDidEndDecelerating(const std::shared_ptr<pf::ScrollView>&) {
    shouldSkipScrollBasedActions_ = false;
}

// ---- Editing

void VLCategoryViewController::setEditing(bool editing, bool animated) {
    // Editing works on a copy of the data source. Moves and deletions change only that copy, so
    // the real listing stays intact until the changes are handled at the end. A source that is not
    // an array gives an empty copy.
    if (editing) {
        const pf::Array* source = dataHelper_.dataSource().array();
        // Leaving the mode hands the changes over only if there were some. This happens before the
        // helper's editing flag is switched off, so the handler still finds the editing state in
        // place.
        dataHelper_.setEditableDataSource(pf::Value(source ? *source : pf::Array{}));
    } else if (changesPerformedWhileEditingData_) {
        showSpinner();
        changesPerformedWhileEditingData_ = false;
        handleDataEditingWithChanges();
    }
    dataHelper_.setIsEditing(editing);
    if (tableView_) {
        tableView_->setEditing(editing, animated);
        // Cells take the editing mode from the table when they are filled, so the reload has to
        // follow setEditing.
        tableView_->reloadData();
    }
    if (!tableView_ || !tableView_->isEditing()) actionBarProxy_->hideHintBarAndReturnToDefaultState();
    // A spinner that is showing is brought back above whatever the steps above have put in the
    // view.
    if (activityOverlay_ && activityOverlay_->superview())
        activityOverlay_->superview()->bringSubviewToFront(activityOverlay_);
}

bool VLCategoryViewController::isEditing() const {
    // Answered by the data helper, not the table, so it is also right before the view is loaded.
    return dataHelper_.isEditing();
}

void VLCategoryViewController::dropEditingMode() {
    // Makes the next end of editing discard the edited copy: without this mark setEditing does not
    // hand it over.
    changesPerformedWhileEditingData_ = false;
}

std::optional<pf::TableViewCellEditingStyle> VLCategoryViewController::editingStyleForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>&, const pf::IndexPath&) {
    const pf::Array* editable = dataHelper_.editableDataSource().array();
    // The delete control needs editing mode and at least one entry in the edited copy.
    if (dataHelper_.isEditing() && editable && !editable->empty()) return pf::TableViewCellEditingStyle::Delete;
    return pf::TableViewCellEditingStyle::None;
}

std::optional<std::string> VLCategoryViewController::titleForDeleteConfirmationButtonForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>&, const pf::IndexPath&) {
    return VLLocalizedString("Remove");
}

std::optional<bool> VLCategoryViewController::canMoveRowAtIndexPath(const std::shared_ptr<pf::TableView>&,
                                                                    const pf::IndexPath&) {
    const pf::Array* editable = dataHelper_.editableDataSource().array();
    // A single row has nowhere to go, so moving needs at least two.
    return dataHelper_.isEditing() && editable && editable->size() > 1;
}

void VLCategoryViewController::moveRowAtIndexPath(const std::shared_ptr<pf::TableView>&, const pf::IndexPath& from,
                                                  const pf::IndexPath& to) {
    const pf::Array* editable = dataHelper_.editableDataSource().array();
    if (!editable) return;
    pf::Array list = *editable;
    // Only the row numbers are used, so the edited copy is treated as one section. A position
    // outside it leaves the order unchanged.
    if (from.row < 0 || to.row < 0 || static_cast<std::size_t>(from.row) >= list.size() ||
        static_cast<std::size_t>(to.row) >= list.size()) {
        return;
    }
    pf::Value moved = list[static_cast<std::size_t>(from.row)];
    // The target counts positions after the removal. Moving row 0 to 2 in A B C D first leaves B C
    // D, then inserts A at 2, giving B C A D. The highest permitted target equals the shortened
    // length, which appends.
    list.erase(list.begin() + from.row);
    list.insert(list.begin() + to.row, moved);
    dataHelper_.setEditableDataSource(pf::Value(std::move(list)));
    changesPerformedWhileEditingData_ = true;
}

void VLCategoryViewController::commitEditingStyle(const std::shared_ptr<pf::TableView>& table,
                                                  pf::TableViewCellEditingStyle style, const pf::IndexPath& indexPath) {
    if (style != pf::TableViewCellEditingStyle::Delete) return;
    const pf::Array* editable = dataHelper_.editableDataSource().array();
    // A row that is not in the edited copy is ignored, and so leaves no change mark behind.
    if (!editable || indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= editable->size()) return;
    pf::Array list = *editable;
    list.erase(list.begin() + indexPath.row);
    dataHelper_.setEditableDataSource(pf::Value(std::move(list)));
    changesPerformedWhileEditingData_ = true;
    // The table still shows the removed row, so it is reloaded; after a move the table has already
    // placed the row itself.
    table->reloadData();
}

// ---- Spinner

void VLCategoryViewController::showSpinner() {
    // Checked first because asking for view() on a screen that is not loaded would load it.
    if (activityOverlay_ && isViewLoaded()) activityOverlay_->showActivityOverlayInView(view(), "");
}

void VLCategoryViewController::hideSpinner() {
    // Does nothing if the overlay is not shown, so different outcomes of one request can call this
    // without tracking who showed it. Since the overlay leaves the view here, didSelectLetter has
    // to add it again.
    if (activityOverlay_ && activityOverlay_->superview()) {
        activityOverlay_->hideActivityOverlay();
        activityOverlay_->removeFromSuperview();
    }
}
