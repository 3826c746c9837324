/*
 * Presents a menu as a table, and adds a variant whose sections come from a cast-aware delegate.
 * The base handler stores the entries to display; the table then asks this code for sections, rows
 * and cells, and the panel height is fitted to the resulting content. The settings menu may be
 * split into three sections, rebuilt from the displayed entries whenever the section count is
 * asked for. A tapped row is turned back into a position in the flat entry list, which either
 * opens sub-items in the same panel or reports a type to the delegate.
 */
#include "app/actionbar/VLTableMenuOverlayHandler.h"

#include <algorithm>
#include <cmath>

#include "app/actionbar/VLActionBarButtonCatalogue.h"
#include "app/actionbar/VLMenuCatalogue.h"
#include "app/actionbar/VLMenuOverlayItemConstants.h"
#include "app/toolkit/UIFont_Additions.h"
#include "app/toolkit/VLGenericHeader.h"
#include "app/toolkit/VLMenuOverlayTableCell.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TextMetrics.h"

namespace {

constexpr long kSettingsMenu = 8;
constexpr double kMenuRowHeight = 50;
constexpr double kLaterSectionHeaderHeight = 2;
constexpr double kMinimumFooterHeight = 40;
// Used both to fetch a recycled cell and to create one; the two must agree or cells are never
// reused.
constexpr char kMenuCellIdentifier[] = "VLMenuOverlayTableCellIdentifier";

// Null covers both a missing key and a value that is not an array. Callers that must tell these
// apart test hasSubitems first.
const pf::Array* subitemsOf(const pf::Value& entry) {
    const pf::Dictionary* dictionary = entry.dictionary();
    if (!dictionary) return nullptr;
    const pf::Value* items = dictionary->find(kVLActionBarMenuItemSubitemsKey);
    return items ? items->array() : nullptr;
}

// Tests only that the key is present. An entry with an empty sub-item list therefore still counts
// as a submenu.
bool hasSubitems(const pf::Value& entry) {
    const pf::Dictionary* dictionary = entry.dictionary();
    return dictionary && dictionary->contains(kVLActionBarMenuItemSubitemsKey);
}

}  // namespace

// ---- Sections

void VLMenuOverlaySectionHandler::createTableElementsFromArray(const pf::Array& entries) {
    // Cleared first because the sections are rebuilt many times from the same handler; otherwise
    // the types would pile up.
    menuItems.clear();
    for (const pf::Value& entry : entries) menuItems.push_back(VLOverlayHandler::entryType(entry));
}

// Types 20 to 22 go to the second section, 23 and 24 to the third, and the rest to the first, each
// keeping the order of the entries. Types 5, 20, 23, 1 give first {5, 1}, second {20} and third
// {23}.
void VLMenuOverlaySectionHandler::createSectionsFromArrayWithElements(const pf::Array& entries) {
    createTableElementsFromArray(entries);
    firstSection.clear();
    secondSection.clear();
    thirdSection.clear();
    for (unsigned long type : menuItems) {
        if (type >= 20 && type <= 22)
            secondSection.push_back(type);
        else if (type == 23 || type == 24)
            thirdSection.push_back(type);
        else
            firstSection.push_back(type);
    }
}

bool VLMenuOverlaySectionHandler::areSectionsEmpty() const {
    // True as soon as one of the three sections is empty, not only when all are.
    return firstSection.empty() || secondSection.empty() || thirdSection.empty();
}

long VLMenuOverlaySectionHandler::sectionNumber() const {
    // The split is all or nothing. Types 5 and 20 alone leave the third section empty, so the menu
    // stays one flat section.
    return areSectionsEmpty() ? 1 : 3;
}

std::optional<unsigned long> VLMenuOverlaySectionHandler::getElementForIndexPath(const pf::IndexPath& path) const {
    const std::vector<unsigned long>* section = nullptr;
    if (path.section == 0) section = &firstSection;
    if (path.section == 1) section = &secondSection;
    if (path.section == 2) section = &thirdSection;
    // The negative test comes before the cast to an unsigned index. A section other than 0, 1 or 2
    // leaves the pointer null and also answers none.
    if (!section || path.row < 0 || path.row >= static_cast<long>(section->size())) return std::nullopt;
    return (*section)[static_cast<std::size_t>(path.row)];
}

// ---- Table menu

void VLTableMenuOverlayHandler::setupDefaults() {
    VLOverlayHandler::setupDefaults();
    // Must follow the base call, which sets the grid's default of 3.
    itemsPerRow_ = 1;
    setOverlayFrame(centeredWindowFrameForSize(kDefaultOverlayViewSize));
}

void VLTableMenuOverlayHandler::createObjects() {
    // A panel of another kind is replaced, since the table is reached only through
    // VLTableMenuOverlay; a table panel already in place is kept.
    if (!std::dynamic_pointer_cast<VLTableMenuOverlay>(overlay_))
        overlay_ = VLMenuOverlay::initWithFrame<VLTableMenuOverlay>(overlayFrame_);
    auto table = tableView();
    // Needs the handler to be owned by a shared pointer already, as create arranges. Calling this
    // from a constructor would fail, because shared_from_this has no owner to share yet.
    auto me = std::static_pointer_cast<VLTableMenuOverlayHandler>(self());
    table->setDataSource(me);
    table->setDelegate(me);
    overlay_->setLayoutType(layoutType_);
}

std::shared_ptr<pf::TableView> VLTableMenuOverlayHandler::tableView() const {
    auto panel = std::dynamic_pointer_cast<VLTableMenuOverlay>(overlay_);
    return panel ? panel->tableView() : nullptr;
}

void VLTableMenuOverlayHandler::show() {
    // On a first show nothing is displayed yet, so this is skipped and the sections are built when
    // the table asks for their number. The base show then populates the entries and reloads the
    // table again.
    if (overlayType_ == kSettingsMenu && currentlyDisplayedItems_)
        sectionHandler_->createSectionsFromArrayWithElements(*currentlyDisplayedItems_);
    if (auto table = tableView()) table->reloadData();
    VLOverlayHandler::show();
}

void VLTableMenuOverlayHandler::handleOverlayPopulationWithItems(const pf::Array& items) {
    // The base stores the entries first, because the resize reloads the table and the reload reads
    // them.
    VLOverlayHandler::handleOverlayPopulationWithItems(items);
    handleDisplayResize();
}

void VLTableMenuOverlayHandler::handleOverlayItemsEnabling() {
    // Enabled and selected states are asked for while cells are built, so a reload is enough to
    // refresh them.
    if (auto table = tableView()) table->reloadData();
}

void VLTableMenuOverlayHandler::handleDisplayResize() {
    auto table = tableView();
    if (!table) return;
    // The content height is only current after the reload and layout, so both must come before it
    // is read.
    table->reloadData();
    table->layoutIfNeeded();
    // Keeps the part of the panel outside the table and swaps the table's height for its
    // content's, less 1. A 480 panel with a 460 table and 301 of content becomes 480 + (301 - 1 -
    // 460) = 320. This relies on the table having been laid out for the height in overlayFrame_.
    double height = std::floor(overlayFrame_.height() + (table->contentSize().height - 1 - table->frame().height()));
    // Content taller than the display allows is capped here. The capped height is stored in
    // overlayFrame_, so later sizing starts from it.
    height = std::min(height, overlay_->maximumMenuHeightToFitDisplay());
    overlayFrame_.size.height = height;
    overlay_->setMenuSize(pf::Size{overlay_->frame().width(), height});
}

std::optional<pf::Value> VLTableMenuOverlayHandler::itemForTableView(const std::shared_ptr<pf::TableView>& tableView,
                                                                     const pf::IndexPath& indexPath) {
    // Asking for the section count also rebuilds the sections, so the lookup below reads current
    // ones. In a split settings menu the result is a bare type number, without the entry's
    // dictionary.
    if (overlayType_ == kSettingsMenu && numberOfSectionsInTableView(tableView) > 1) {
        auto type = sectionHandler_->getElementForIndexPath(indexPath);
        if (!type) return std::nullopt;
        return pf::Value(static_cast<unsigned long long>(*type));
    }
    // Outside the split settings menu only the row matters and the section is ignored, so callers
    // pass a flat position as the row.
    if (!currentlyDisplayedItems_ || indexPath.row < 0 ||
        indexPath.row >= static_cast<long>(currentlyDisplayedItems_->size()))
        return std::nullopt;
    return (*currentlyDisplayedItems_)[static_cast<std::size_t>(indexPath.row)];
}

// After a drill-down the displayed entries may belong to a submenu. If the first entry is a
// dictionary with a numeric menu type, that type selects the heading; otherwise the menu's own
// type does.
long VLTableMenuOverlayHandler::currentMenuOrSubmenuTypeForSection(long section) {
    auto first = itemForTableView(tableView(), pf::IndexPath{section, 0});
    if (first) {
        if (const pf::Dictionary* dictionary = first->dictionary()) {
            const pf::Value* menu = dictionary->find(kVLActionBarMenuTypeKey);
            if (menu && menu->isNumber()) return static_cast<long>(menu->integerValue());
        }
    }
    return overlayType_;
}

bool VLTableMenuOverlayHandler::shouldShowHeadingsForSection(long section) {
    auto delegate = overlayDelegate();
    if (!delegate) return false;
    // A delegate that does not answer counts as no, so headings appear only on an explicit yes.
    return delegate->shouldShowMenuHeadingForType(currentMenuOrSubmenuTypeForSection(section)).value_or(false);
}

std::optional<std::string> VLTableMenuOverlayHandler::headingTitleForSection(long section) {
    auto delegate = overlayDelegate();
    if (!delegate) return std::nullopt;
    return delegate->menuHeadingForType(currentMenuOrSubmenuTypeForSection(section));
}

long VLTableMenuOverlayHandler::numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>&) {
    if (overlayType_ != kSettingsMenu) return 1;
    // Rebuilding on each call keeps the sections in step with the displayed entries after a
    // drill-down. With nothing displayed, all sections are empty and the answer is 1.
    sectionHandler_->createSectionsFromArrayWithElements(currentlyDisplayedItems_ ? *currentlyDisplayedItems_
                                                                                  : pf::Array());
    return sectionHandler_->sectionNumber();
}

long VLTableMenuOverlayHandler::numberOfRowsInSection(const std::shared_ptr<pf::TableView>& tableView, long section) {
    const long all = currentlyDisplayedItems_ ? static_cast<long>(currentlyDisplayedItems_->size()) : 0;
    // The count is asked for before the sections are read because that call fills them. Any other
    // menu, or a settings menu that is not split, reports all entries whatever the section.
    if (overlayType_ == kSettingsMenu && numberOfSectionsInTableView(tableView) == 3) {
        switch (section) {
            case 0:
                return static_cast<long>(sectionHandler_->firstSection.size());
            case 1:
                return static_cast<long>(sectionHandler_->secondSection.size());
            case 2:
                return static_cast<long>(sectionHandler_->thirdSection.size());
            default:
                return all;
        }
    }
    return all;
}

std::shared_ptr<pf::TableViewCell> VLTableMenuOverlayHandler::cellForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>& tableView, const pf::IndexPath& indexPath) {
    return cellForEntryAtIndexPath(tableView, indexPath);
}

std::shared_ptr<pf::TableViewCell> VLTableMenuOverlayHandler::cellForEntryAtIndexPath(
    const std::shared_ptr<pf::TableView>& tableView, const pf::IndexPath& indexPath) {
    // A recycled cell still carries its last row's state, so the label, image, flags and accessory
    // are set again below for every row.
    auto cell = std::dynamic_pointer_cast<VLMenuOverlayTableCell>(
        tableView->dequeueReusableCellWithIdentifier(kMenuCellIdentifier));
    if (!cell) cell = VLMenuOverlayTableCell::initWithStyle(pf::TableViewCellStyle::Default, kMenuCellIdentifier);
    const std::optional<pf::Value> entry = itemForTableView(tableView, indexPath);
    // A path without an entry gives type 0, and a cell is still returned, because the table needs
    // one for each row it asks about.
    const unsigned long type = entry ? entryType(*entry) : 0;
    const bool subitems = entry && hasSubitems(*entry);
    cell->setReferenceType(static_cast<long>(type));
    if (cell->imageView()) cell->imageView()->setImage(nullptr);
    cell->textLabel()->setText(titleForActionBarButtonType(static_cast<long>(type)));
    auto delegate = overlayDelegate();
    if (delegate) {
        const std::optional<unsigned long> reflected = delegate->updateTypeForActionBarButtonType(type);
        // No answer and 0 both mean the entry shows its own type. Type 22 passes the other type to
        // a different cell method from the rest.
        if (reflected && *reflected != 0) {
            if (type == 22)
                cell->updateCellForReflectionType(static_cast<long>(*reflected));
            else
                cell->setReflectedType(static_cast<long>(*reflected));
        }
    }
    // Without a delegate the row is disabled and unselected. The same flag switches touches off
    // further down, so a disabled row cannot be tapped.
    const bool enabled = delegate && delegate->enableMenuItemForType(type, overlayType_);
    cell->setEnabled(enabled);
    cell->setSelectedState(delegate && delegate->selectMenuItemForType(type, overlayType_));
    cell->setDisplayActionButton(type == 1 || type == 2 || overlayType_ == kSettingsMenu);
    cell->setDisplayIconAsAccessory(false);
    // Follows the presence of the key, as the tap handling does, so a row with the indicator is a
    // row that drills down.
    cell->setAccessoryType(subitems ? pf::TableViewCellAccessoryType::DisclosureIndicator
                                    : pf::TableViewCellAccessoryType::None);
    cell->setUserInteractionEnabled(enabled);
    cell->setClipsToBounds(true);
    return cell;
}

std::optional<double> VLTableMenuOverlayHandler::heightForRowAtIndexPath(const std::shared_ptr<pf::TableView>&,
                                                                         const pf::IndexPath&) {
    return kMenuRowHeight;
}

std::optional<double> VLTableMenuOverlayHandler::heightForHeaderInSection(const std::shared_ptr<pf::TableView>&,
                                                                          long section) {
    return section == 0 ? 0 : kLaterSectionHeaderHeight;
}

std::optional<double> VLTableMenuOverlayHandler::heightForFooterInSection(
    const std::shared_ptr<pf::TableView>& tableView, long section) {
    // Headings are shown as footers. Zero height here goes with the null view below: both methods
    // use the same test and should change together.
    if (!shouldShowHeadingsForSection(section)) return 0;
    const std::string heading = headingTitleForSection(section).value_or("");
    const pf::Rect needed = pf::boundingRectWithSize(
        heading, pf::Size{tableView->frame().width(), 999},
        pf::kStringDrawingUsesLineFragmentOrigin | pf::kStringDrawingUsesFontLeading, *defaultSubheadTextFont());
    // Text that needs 17 points still gets 40; text that needs 55 gets 55. The measurement wraps
    // at the table's width and allows up to 999 of height.
    return std::max(needed.height(), kMinimumFooterHeight);
}

std::shared_ptr<pf::View> VLTableMenuOverlayHandler::viewForFooterInSection(const std::shared_ptr<pf::TableView>&,
                                                                            long section) {
    if (!shouldShowHeadingsForSection(section)) return nullptr;
    // Header cells cannot be dequeued from a table's header-footer pool.
    auto footer = VLGenericHeader::initWithStyle(pf::TableViewCellStyle::Default, kVLGenericHeaderIdentifier);
    footer->textLabel()->setFont(defaultCaptionTextFont());
    footer->textLabel()->setText(headingTitleForSection(section).value_or(""));
    return footer;
}

void VLTableMenuOverlayHandler::didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                        const pf::IndexPath& indexPath) {
    // Adds the rows of all earlier sections. With sections of 4, 3 and 2 rows, row 1 of section 2
    // is position 1 + 4 + 3 = 8. For a split settings menu this needs entries listed in section
    // order: first section, then 20 to 22, then 23 and 24.
    long position = indexPath.row;
    for (long section = 0; section < indexPath.section; ++section)
        position += tableView->numberOfRowsInSection(section);
    chooseEntryAtPosition(position);
}

void VLTableMenuOverlayHandler::chooseEntryAtPosition(long position) {
    // A position outside the displayed entries, or a tap when nothing is displayed, does nothing.
    if (!currentlyDisplayedItems_ || position < 0 || position >= static_cast<long>(currentlyDisplayedItems_->size()))
        return;
    // Held as a local value, not a reference, because the reset below destroys the array it came
    // from while the sub-item pointer still leads into this entry.
    const pf::Value entry = (*currentlyDisplayedItems_)[static_cast<std::size_t>(position)];
    if (hasSubitems(entry)) {
        // A drill-down shows the sub-items in the same panel and reports nothing.
        const pf::Array* items = subitemsOf(entry);
        currentlyDisplayedItems_.reset();
        // Replaces only the displayed entries and fits the panel to them; the cached top-level
        // entries are untouched. A sub-item value that is not an array shows an empty menu.
        handleOverlayPopulationWithItems(items ? *items : pf::Array());
        return;
    }
    const unsigned long type = entryType(entry);
    // The same upper limit as for grid entries. Unlike the grid's didPerformAction, this path does
    // not hide the panel itself.
    if (type > 80) return;
    if (auto delegate = overlayDelegate()) delegate->didPerformActionForMenuType(type, overlayType_);
}

// ---- Cast-aware actions menu

std::shared_ptr<VLChromecastStreamingOverlayHandlerDelegate> VLChromecastStreamingMenuOverlayHandler::castDelegate()
    const {
    // Null both when there is no delegate and when it is of the plain kind; the callers then fall
    // back to the ordinary table behaviour.
    return std::dynamic_pointer_cast<VLChromecastStreamingOverlayHandlerDelegate>(overlayDelegate());
}

long VLChromecastStreamingMenuOverlayHandler::numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>& t) {
    if (auto delegate = castDelegate()) return delegate->numberOfSectionsInOverlayHandler(*this);
    return VLTableMenuOverlayHandler::numberOfSectionsInTableView(t);
}

long VLChromecastStreamingMenuOverlayHandler::numberOfRowsInSection(const std::shared_ptr<pf::TableView>& t,
                                                                    long section) {
    // The delegate's counts are used as given. They should add up to the number of displayed
    // entries, since the flat positions are worked out from them.
    if (auto delegate = castDelegate()) return delegate->numberOfItemsInSection(section, *this);
    return VLTableMenuOverlayHandler::numberOfRowsInSection(t, section);
}

long VLChromecastStreamingMenuOverlayHandler::flatIndexForIndexPath(const std::shared_ptr<pf::TableView>& t,
                                                                    const pf::IndexPath& indexPath) {
    long position = indexPath.row;
    // Uses this class's own row counts, and so the delegate's. With sections of 2 and 3 rows, row
    // 1 of section 1 becomes position 1 + 2 = 3.
    for (long section = 0; section < indexPath.section; ++section) position += numberOfRowsInSection(t, section);
    return position;
}

std::shared_ptr<pf::TableViewCell> VLChromecastStreamingMenuOverlayHandler::cellForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>& tableView, const pf::IndexPath& indexPath) {
    // The entry lookup ignores sections for most menus, so the path is flattened to section 0
    // first. Passing the original path would repeat the first entries in every section.
    return cellForEntryAtIndexPath(tableView, pf::IndexPath{0, flatIndexForIndexPath(tableView, indexPath)});
}

void VLChromecastStreamingMenuOverlayHandler::didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                                      const pf::IndexPath& indexPath) {
    // Uses the same flattening as the cells, so the entry chosen is the one the row shows, and
    // drill-down and range checks still apply.
    chooseEntryAtPosition(flatIndexForIndexPath(tableView, indexPath));
}

std::optional<double> VLChromecastStreamingMenuOverlayHandler::heightForHeaderInSection(
    const std::shared_ptr<pf::TableView>&, long section) {
    // Section 0 gets no gap and later ones get 20, where the plain table menu gives them 2.
    return section == 0 ? kVLDefaultTopSectionSeparatorHeight : kVLDefaultSectionSeparatorHeight;
}
