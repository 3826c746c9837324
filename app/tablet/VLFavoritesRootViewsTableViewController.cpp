/*
 * Lists a fixed set of root views and turns the ticked ones into favourites once the screen has
 * gone. viewDidLoad builds the rows, cellForRowAtIndexPath draws them from the pin state and the
 * selection, and didSelectRowAtIndexPath edits the selection without storing anything. The write
 * starts in viewDidDisappear, which calls addSelectedViewsToFavorites. Pin lookups and the write
 * share the app delegate's threaded context: a lookup waits for its answer, the write does not.
 */
#include "app/tablet/VLFavoritesRootViewsTableViewController.h"

#include <algorithm>

#include "app/content/VLDataManager.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLBaseItem.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/tablet/VLRootView.h"
#include "app/toolkit/UIColor_Additions.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/ui/Device.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableViewCell.h"

namespace {

// The root views offered, in this order (Moments is not offered).
constexpr long kChooserRootViewTypes[] = {0, 1, 2, 3, 4, 6, 7};

}  // namespace

void VLFavoritesRootViewsTableViewController::viewDidLoad() {
    VLTableViewControlleriPhone::viewDidLoad();
    if (displayEnvironment() == 0) {
        // This screen's own navigation item holds the button, so the action keeps a weak
        // reference; a strong one would form a cycle and the screen would never be freed.
        std::weak_ptr<pf::ViewController> weak = std::dynamic_pointer_cast<pf::ViewController>(shared_from_this());
        navigationItem()->setRightBarButtonItem(
            pf::BarButtonItem::withTitle(VLLocalizedString("Close"), pf::BarButtonItemStyle::Plain, [weak] {
                if (auto screen = weak.lock()) screen->dismissViewControllerAnimated(true);
            }));
    }
    setTitle(VLLocalizedString("Add View"));
    // Rows and selection are reset together because a selected view is recognised by pointer: an
    // entry left from an earlier load might match no row and still be pinned.
    rootViewsArray_.clear();
    // Row and type part ways after the gap in the list: row 4 holds type 4, but row 5 holds type
    // 6.
    for (long type : kChooserRootViewTypes) rootViewsArray_.push_back(VLRootView::viewWithType(type));
    selectedViewsForAdding_.clear();
    setPreferredContentSize({kVLDefaultiPhoneContentSizeInPopover.width, kVLDefaultiPhoneContentSizeInPopover.height});
}

std::string VLFavoritesRootViewsTableViewController::title() const {
    return VLLocalizedString("Add View");
}

// Runs the lookup on the context's queue and blocks the caller until it is done, which is why the
// block may capture pinned by reference. Without a delegate, context or identifier the view counts
// as not pinned.
bool VLFavoritesRootViewsTableViewController::isRootViewPinned(const VLRootView& view) {
    auto delegate = VLAppDelegateProvider::current();
    auto threaded = delegate ? delegate->threadedContext() : nullptr;
    if (!threaded || !view.identifier()) return false;
    bool pinned = false;
    threaded->performBlockAndWait(
        [&] { pinned = VLDataManager::sharedInstance()->isItemWithIdentiferPinned(*view.identifier(), threaded); });
    return pinned;
}

long VLFavoritesRootViewsTableViewController::numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>&) {
    return 1;
}

long VLFavoritesRootViewsTableViewController::numberOfRowsInSection(const std::shared_ptr<pf::TableView>&, long) {
    return static_cast<long>(rootViewsArray_.size());
}

std::shared_ptr<pf::TableViewCell> VLFavoritesRootViewsTableViewController::cellForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>& tableView, const pf::IndexPath& indexPath) {
    auto cell = tableView->dequeueReusableCellWithIdentifier(kCellIdentifier);
    if (!cell) cell = pf::TableViewCell::create(pf::TableViewCellStyle::Default, kCellIdentifier);
    cell->setBackgroundColor(pf::Color::whiteColor());
    const auto& view = rootViewsArray_[static_cast<std::size_t>(indexPath.row)];
    cell->textLabel()->setText(view->title().value_or(""));
    // Cells are reused, so colour, interaction and check mark are set for both outcomes; one left
    // out would carry over from the row the cell showed before.
    const bool pinned = isRootViewPinned(*view);
    cell->textLabel()->setTextColor(pinned ? disabledTextColor() : defaultCellTextColor());
    cell->setUserInteractionEnabled(!pinned);
    const bool chosen = std::find(selectedViewsForAdding_.begin(), selectedViewsForAdding_.end(), view) !=
                        selectedViewsForAdding_.end();
    cell->setAccessoryType(chosen ? pf::TableViewCellAccessoryType::Checkmark : pf::TableViewCellAccessoryType::None);
    return cell;
}

void VLFavoritesRootViewsTableViewController::didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                                      const pf::IndexPath& indexPath) {
    if (indexPath.row < 0 || static_cast<std::size_t>(indexPath.row) >= rootViewsArray_.size()) return;
    const auto& view = rootViewsArray_[static_cast<std::size_t>(indexPath.row)];
    auto found = std::find(selectedViewsForAdding_.begin(), selectedViewsForAdding_.end(), view);
    // A row out of view may have no cell, so the mark is optional while the selection changes
    // either way. The selection keeps tap order: tapping rows 2, 0 and 2 again leaves only the
    // view of row 0.
    auto cell = tableView->cellForRowAtIndexPath(indexPath);
    if (found == selectedViewsForAdding_.end()) {
        if (cell) cell->setAccessoryType(pf::TableViewCellAccessoryType::Checkmark);
        selectedViewsForAdding_.push_back(view);
    } else {
        if (cell) cell->setAccessoryType(pf::TableViewCellAccessoryType::None);
        selectedViewsForAdding_.erase(found);
    }
    tableView->deselectRowAtIndexPath(indexPath, true);
}

void VLFavoritesRootViewsTableViewController::viewDidDisappear(bool animated) {
    VLTableViewControlleriPhone::viewDidDisappear(animated);
    // Whatever makes the screen disappear commits the selection, not just the Close button. The
    // selection is emptied on the way, so a second disappearance does not add the views twice.
    if (!selectedViewsForAdding_.empty()) addSelectedViewsToFavorites();
}

void VLFavoritesRootViewsTableViewController::addSelectedViewsToFavorites() {
    auto delegate = VLAppDelegateProvider::current();
    auto threaded = delegate ? delegate->threadedContext() : nullptr;
    if (!threaded) return;
    struct Chosen {
        std::string identifier;
        std::string title;
        long type;
    };
    // The block runs later on another queue, so it gets copies of the values it needs, not the
    // views. A view without an identifier is passed over.
    std::vector<Chosen> chosen;
    for (const auto& view : selectedViewsForAdding_) {
        if (view->identifier()) chosen.push_back({*view->identifier(), view->title().value_or(""), view->type()});
    }
    selectedViewsForAdding_.clear();
    // The plain items belong to the background context and are made and read on its queue.
    threaded->performBlock([threaded, chosen = std::move(chosen)] {
        std::vector<VLBaseItemPtr> items;
        for (const auto& c : chosen) {
            auto item = VLBaseItem::baseItem(threaded);
            item->setItemContentType(kRootViewContentType);
            item->setUniqueIdentifier(c.identifier);
            item->setTitle(c.title);
            item->setIdx(c.type);
            items.push_back(item);
        }
        VLDataManager::sharedInstance()->createFavoritesFromItems(items, 0);
        // The items only carry values into createFavoritesFromItems; deleting them keeps them from
        // staying in the context.
        for (const auto& item : items) threaded->deleteObject(item);
    });
}

pf::InterfaceOrientation VLFavoritesRootViewsTableViewController::preferredInterfaceOrientationForPresentation() const {
    // As the chooser has always answered: the landscape mask's value on a tablet.
    if (pf::Device::currentDevice()->userInterfaceIdiom() != pf::UserInterfaceIdiom::Phone)
        return static_cast<pf::InterfaceOrientation>(24);
    return pf::InterfaceOrientation::Portrait;
}
