/*
 * Runs a menu panel from setup to the reported choice, and lays out entry views as a grid. Each
 * way of showing the panel goes through the same preparation: size the panel, fetch the entries
 * from the delegate if none are cached, hand them to the populating hook, then to the enabling
 * hook. The fetched entries stay cached until returnToDefault, while the displayed entries are
 * dropped at each hide. A grid choice comes back through didPerformAction, which tells the
 * delegate and then hides the panel.
 */
#include "app/actionbar/VLOverlayHandler.h"

#include <algorithm>
#include <cmath>

#include "app/actionbar/VLActionBarEnvironment.h"
#include "app/actionbar/VLMenuCatalogue.h"
#include "app/actionbar/VLMenuOverlayItemConstants.h"
#include "app/core/VLBatchOperation.h"
#include "app/foundation/VLLanguageSettings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace {

constexpr long kSettingsMenuType = 8;
// The highest view tag that didPerformAction accepts as an entry type.
constexpr long kLastEntryType = 80;

/// How much wider the settings menu is in a language while music is loaded.
double settingsMenuLanguageExtra() {
    // With no stored language, or one not listed here, the menu keeps its default width.
    const auto code = pf::UserDefaults::standardUserDefaults()->stringForKey(kUserDefaultsUserLanguageKey);
    if (!code) return 0;
    if (*code == "fr") return 20;
    if (*code == "es" || *code == "it") return 45;
    if (*code == "de") return 25;
    if (*code == "ru") return 50;
    return 0;
}

}  // namespace

// ---- Grid layout

pf::Size VLOverlayMenuItemsLayoutHandler::layoutOverlayMenuItems(const std::vector<std::shared_ptr<pf::View>>& items,
                                                                 long itemsPerRow, double layoutWidth) const {
    if (items.empty()) return {0, 0};
    const long perRow = std::max(1L, itemsPerRow);
    // Fewer items than columns share the full width: two items in a three-column grid get two wide
    // cells. The early return for an empty list keeps this count from being zero, which the
    // division below relies on.
    const long n = std::min(static_cast<long>(items.size()), perRow);
    const double cell = (layoutWidth - 20) / static_cast<double>(n);
    long column = 0, row = 0;
    for (const auto& view : items) {
        if (!view) continue;
        // Columns step by cell + 5 and rows by cell. With a width of 200 and three columns the
        // cell is 60, so the views are 50 by 55 at x 10, 75 and 140, ending at 190, and the second
        // row starts at y 70.
        view->setFrame(pf::Rect((cell + 5) * static_cast<double>(column) + 10, cell * static_cast<double>(row) + 10,
                                cell - 10, cell - 5));
        view->layoutIfNeeded();
        if (++column == n) {
            column = 0;
            ++row;
        }
    }
    // A partly filled last row counts as a row. Four views in three columns leave row at 1 and
    // column at 1, giving 2 rows and, with cells of 60, a height of 140.
    const long rows = row + (column > 0 ? 1 : 0);
    const double width = rows == 1 ? cell * static_cast<double>(items.size()) + 20 : layoutWidth;
    return {width, cell * static_cast<double>(rows) + 20};
}

void VLOverlayMenuItemsLayoutHandler::handleLayoutOfItems(const std::vector<std::shared_ptr<pf::View>>& items,
                                                          long itemsPerRow,
                                                          const std::shared_ptr<pf::ScrollView>& scrollView) const {
    if (!scrollView) return;
    const pf::Size size = layoutOverlayMenuItems(items, itemsPerRow, scrollView->frame().width());
    scrollView->setContentSize(size);
    for (const auto& view : items)
        if (view) scrollView->addSubview(view);
}

// ---- Handler

VLOverlayHandler::~VLOverlayHandler() = default;

// Also run by returnToDefault, so it must work on a handler already in use. The frame is centred
// in the delegate's window, or in the key window while no delegate is set.
void VLOverlayHandler::setupDefaults() {
    itemsPerRow_ = kDefaultOverlayItemsPerRow;
    overlayType_ = 0;
    layoutType_ = 0;
    setOverlayFrame(centeredWindowFrameForSize(kDefaultOverlayViewSize));
}

void VLOverlayHandler::createObjects() {
    // An existing panel is kept, so a second call does not replace it. The frame must be set
    // before this, which is why create runs setupDefaults first.
    if (!overlay_) overlay_ = VLMenuOverlay::initWithFrame(overlayFrame_);
}

void VLOverlayHandler::setOverlayFrame(const pf::Rect& frame) {
    overlayFrame_ = frame;
    defaultOverlayWidth_ = frame.width();
}

std::shared_ptr<pf::View> VLOverlayHandler::window() const {
    if (auto delegate = overlayDelegate())
        if (auto view = delegate->displayWindow()) return view;
    return pf::Application::sharedApplication()->keyWindow();
}

pf::Rect VLOverlayHandler::centeredWindowFrameForSize(pf::Size size) const {
    auto view = window();
    const pf::Rect bounds = view ? view->bounds() : pf::Rect();
    // A zero or negative side takes the window's size. A 200 by 480 menu in a 320 by 568 window
    // lands at (60, 44); flooring keeps the origin on whole points.
    const double w = size.width > 0 ? size.width : bounds.width();
    const double h = size.height > 0 ? size.height : bounds.height();
    return pf::Rect(std::floor((bounds.width() - w) * 0.5), std::floor((bounds.height() - h) * 0.5), w, h);
}

void VLOverlayHandler::handleOverlayPreDisplayLogic() {
    // The settings menu's width follows the language while music is loaded,
    // from its default each time.
    if (overlayType_ == kSettingsMenuType) {
        const bool music = VLActionBarEnvironment::current()->hasLocalPlayback();
        // In German with music loaded, a default of 200 becomes 225 on every show. Adding to the
        // current width instead would give 250 the second time.
        overlayFrame_.size.width = defaultOverlayWidth_ + (music ? settingsMenuLanguageExtra() : 0);
    }
    overlay_->setLayoutType(layoutType_);
    overlay_->setFrame(overlayFrame_);
    overlay_->layoutIfNeeded();
    // The delegate is asked only while nothing is cached. If it answers none, the next show asks
    // again.
    if (!dataSource_) {
        if (auto delegate = overlayDelegate()) dataSource_ = delegate->retrieveMenuItemsForMenuType(overlayType_);
    }
    // Without entries the hook still runs, with an empty array, so a subclass clears what it
    // showed before. Enabling comes after it because it works on the entries just populated.
    handleOverlayPopulationWithItems(dataSource_ ? *dataSource_ : pf::Array());
    handleOverlayItemsEnabling();
}

void VLOverlayHandler::show() {
    overlay_->setReferenceWindow(window());
    handleOverlayPreDisplayLogic();
    overlay_->show();
}

void VLOverlayHandler::showCentered() {
    overlayFrame_ = centeredWindowFrameForSize(overlayFrame_.size);
    overlay_->setMenuSize(overlayFrame_.size);
    overlay_->setFrame(overlayFrame_);
    show();
}

void VLOverlayHandler::showFromPoint(pf::Point point) {
    overlay_->setReferenceWindow(window());
    // This path does not go through the virtual show, so it prepares the panel itself, and resizes
    // once more after the panel has been placed at the point.
    handleOverlayPreDisplayLogic();
    overlay_->showFromPoint(point);
    handleDisplayResize();
}

void VLOverlayHandler::hide() {
    overlay_->hide();
    // The cached entries stay, so the next show starts again from the top-level list even if a
    // table menu had drilled down into sub-items.
    currentlyDisplayedItems_.reset();
}

void VLOverlayHandler::removeFromScreen() {
    overlay_->removeFromScreen();
}

void VLOverlayHandler::setTitle(const std::string& title) {
    overlay_->titleLabel()->setText(VLLocalizedString(title));
    overlay_->setNeedsLayout();
    overlay_->layoutIfNeeded();
}

void VLOverlayHandler::setItemsPerRow(long itemsPerRow) {
    itemsPerRow_ = itemsPerRow < 2 ? 1 : itemsPerRow;
}

void VLOverlayHandler::returnToDefault() {
    // Entries may themselves be views. They must leave the screen before the cache is dropped,
    // since it is what leads to them here.
    if (dataSource_)
        for (const pf::Value& entry : *dataSource_)
            if (auto view = entry.objectAs<pf::View>()) view->removeFromSuperview();
    dataSource_.reset();
    currentlyDisplayedItems_.reset();
    // setupDefaults sets both types to 0, so they are saved before it and put back after. The
    // items per row and the frame do go back to their defaults.
    const long menu = overlayType_, layout = layoutType_;
    setupDefaults();
    overlayType_ = menu;
    layoutType_ = layout;
}

void VLOverlayHandler::didPerformAction(const pf::ObjectPtr& sender) {
    auto view = std::dynamic_pointer_cast<pf::View>(sender);
    // A sender that is not a view, or a tag outside 0 to 80, is ignored and leaves the panel open.
    // For a valid tag the panel hides even when there is no delegate to tell.
    if (!view || view->tag() < 0 || view->tag() > kLastEntryType) return;
    if (auto delegate = overlayDelegate())
        delegate->didPerformActionForMenuType(static_cast<unsigned long>(view->tag()), overlayType_);
    hide();
}

unsigned long VLOverlayHandler::entryType(const pf::Value& entry) {
    if (entry.isNumber()) return static_cast<unsigned long>(entry.unsignedLongLongValue());
    if (const pf::Dictionary* dictionary = entry.dictionary()) {
        const pf::Value* found = dictionary->find(kVLActionBarMenuItemTypeKey);
        if (found && found->isNumber()) return static_cast<unsigned long>(found->unsignedLongLongValue());
    }
    return 0;
}
