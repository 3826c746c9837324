/*
 * Draws the rows of a cast queue straight from the streaming manager and keeps no copy of it. A
 * tap, drag, deletion or menu choice becomes a request to the manager, whose completion unlocks
 * the table or closes the screens. Separately, key-value observation, live from viewWillAppear to
 * viewWillDisappear, reloads the section when the current item or its description changes. One
 * flag, isEditing_, decides both the delete controls and which menu is offered. The controller has
 * to be owned by a shared_ptr before its view loads, since its handlers and observers are built
 * from that ownership.
 */
#include "app/playback/VLChromecastPlaylistViewController.h"

#include "app/actionbar/VLActionBarConstants.h"
#include "app/actionbar/VLMenuCatalogue.h"
#include "app/actionbar/VLTableMenuOverlayHandler.h"
#include "app/casting/VLStreamingManager.h"
#include "app/foundation/NSObject+KVOFlavour.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/playback/VLChromecastPlayingTableViewCell.h"
#include "app/playback/VLPlaybackScreens.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace {

// The menu number handed to menuItems: 13 in normal mode, 12 while isEditing_ is set.
constexpr long kCastQueueMenu = 13;
constexpr long kCastQueueDeleteMenu = 12;
// Entry numbers that didPerformActionForMenuType compares with the tapped entry. Edit and Done are
// two entries for one action, the toggle of isEditing_.
constexpr unsigned long kCastQueueClearEntry = 3;
constexpr unsigned long kCastQueueEditEntry = 4;
constexpr unsigned long kCastQueueDoneEntry = 5;
constexpr double kCastQueueBarHeight = 64;
constexpr double kCastQueueRowHeight = 60;
const char kCastQueueBack[] = "Back";

// Old and New feed castQueueValueChanged. Initial makes each registration report the current value
// at once, so a screen that reappears catches up with what changed while it was not observing.
constexpr unsigned kCastQueueObservation =
    pf::KeyValueObservingOptionNew | pf::KeyValueObservingOptionOld | pf::KeyValueObservingOptionInitial;
// The first key moves the playing mark between rows, the others describe the current stream. Each
// is registered on its own, so one track change can call updateInfo several times.
const char* const kCastQueueObservedKeys[] = {"currentItemIdx", "mediaStreamTitle", "mediaStreamSubtitle",
                                              "mediaStreamThumbnailURL", "mediaStreamMimeType"};

// Filters out notifications that set a property to the value it already had, which would otherwise
// reload and animate the table for nothing. An index going from 2 to 2 gives false, from 2 to 3
// gives true.
bool castQueueValueChanged(const pf::Dictionary& change) {
    const pf::Value& old = change[pf::kKeyValueChangeOldKey];
    const pf::Value& now = change[pf::kKeyValueChangeNewKey];
    // Also covers a change with no old value when the new one is present: the types differ, so it
    // counts as a change.
    if (old.type() != now.type()) return true;
    if (old.object() || now.object()) {
        auto a = old.object();
        auto b = now.object();
        // At least one side is non-null here, so a missing one means a change, and isEqual below
        // never gets a null.
        if (!a || !b) return a != b;
        return !a->isEqual(*b);
    }
    // Reached only when neither side holds an object, so plain values are compared directly.
    return !(old == now);
}

}  // namespace

VLChromecastPlaylistViewController::VLChromecastPlaylistViewController(std::shared_ptr<VLStreamingManager> manager)
    : manager_(std::move(manager)) {}

std::shared_ptr<VLChromecastPlaylistViewController> VLChromecastPlaylistViewController::create() {
    return std::make_shared<VLChromecastPlaylistViewController>(VLPlaybackStreamingManager());
}

// Covers a controller destroyed without viewWillDisappear. The raw pointer is needed because
// shared_from_this no longer works once destruction has begun.
VLChromecastPlaylistViewController::~VLChromecastPlaylistViewController() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    if (manager_) vl_removeObserver(manager_, this);
}

// Throws if no shared_ptr owns the controller, so it can't be used in the constructor or
// destructor.
std::shared_ptr<VLChromecastPlaylistViewController> VLChromecastPlaylistViewController::self() {
    return std::static_pointer_cast<VLChromecastPlaylistViewController>(shared_from_this());
}

void VLChromecastPlaylistViewController::loadView() {
    const pf::Rect bounds = pf::Screen::mainScreen()->bounds();
    auto root = pf::View::create(bounds);
    root->setBackgroundColor(pf::Color::blackColor());
    navBarBackgroundImageView = std::make_shared<pf::ImageView>(pf::Rect(0, 0, bounds.size.width, kCastQueueBarHeight));
    root->addSubview(navBarBackgroundImageView);
    // The buttons are members of the controller and keep their handlers, so a strong capture would
    // form a cycle and the screen would never be freed.
    std::weak_ptr<VLChromecastPlaylistViewController> weak =
        std::static_pointer_cast<VLChromecastPlaylistViewController>(weak_from_this().lock());
    backButton = std::make_shared<pf::Button>(pf::Rect(8, 24, 80, 32));
    backButton->addTarget(
        [weak] {
            if (auto s = weak.lock()) s->didTapDoneButton();
        },
        pf::kControlEventTouchUpInside);
    moreButton = std::make_shared<pf::Button>(pf::Rect(bounds.size.width - 48, 24, 40, 32));
    moreButton->setImage(pf::Image::imageNamed("more"));
    moreButton->addTarget(
        [weak] {
            if (auto s = weak.lock()) s->didTapMoreButton();
        },
        pf::kControlEventTouchUpInside);
    root->addSubview(backButton);
    root->addSubview(moreButton);
    // The table takes what the bar leaves: on a screen 568 points high it starts at 64 and is 504
    // high.
    tableView = pf::TableView::create(
        pf::Rect(0, kCastQueueBarHeight, bounds.size.width, bounds.size.height - kCastQueueBarHeight));
    tableView->setRowHeight(kCastQueueRowHeight);
    tableView->registerClassForCellReuseIdentifier<VLChromecastPlayingTableViewCell>(
        kVLChromecastPlayingCellIdentifier);
    // Always editing: rows must still be selectable.
    tableView->setAllowsSelectionDuringEditing(true);
    root->addSubview(tableView);
    setView(root);
}

void VLChromecastPlaylistViewController::viewDidLoad() {
    pf::ViewController::viewDidLoad();
    auto me = self();
    tableView->setDataSource(me);
    tableView->setDelegate(me);
    if (auto bar = pf::Image::imageNamed("iOS7StyleNavigation")) {
        // The bottom cap keeps all but the top point of the image unstretched. For an image 64
        // points high the cap is 63, and only the one-point strip above it grows.
        const double bottom = bar->size().height - 1;
        navBarBackgroundImageView->setImage(
            bar->resizableImageWithCapInsets(pf::EdgeInsets{0, 0, bottom, 0}, pf::Image::ResizingMode::Stretch));
    }
    tableView->reloadData();
    tableView->setEditing(true, false);
    backButton->setTitle(VLLocalizedString(kCastQueueBack));
    auto center = pf::NotificationCenter::defaultCenter();
    // Registered for the controller's lifetime, not just while visible, so a lost connection
    // closes the flow even when another screen covers this one.
    center->addObserver(me, &VLChromecastPlaylistViewController::connectionChanged,
                        kVLStreamingDeviceConnectionChangedNotification);
    center->addObserver(me, &VLChromecastPlaylistViewController::languageChanged, kVLLanguageChangedNotification);
}

void VLChromecastPlaylistViewController::viewWillAppear(bool animated) {
    pf::ViewController::viewWillAppear(animated);
    if (!manager_) return;
    auto me = self();
    for (const char* key : kCastQueueObservedKeys)
        vl_addObserver(manager_, me, key, kCastQueueObservation, &VLChromecastPlaylistViewController::updateInfo);
}

void VLChromecastPlaylistViewController::viewWillDisappear(bool animated) {
    pf::ViewController::viewWillDisappear(animated);
    // Pairs with the registrations in viewWillAppear; without it every return to the screen would
    // add another set.
    if (manager_) vl_removeObserver(manager_, this);
}

void VLChromecastPlaylistViewController::languageChanged(const pf::Notification&) {
    // The title is stored in the button as finished text, so a new language needs it set again.
    if (backButton) backButton->setTitle(VLLocalizedString(kCastQueueBack));
}

void VLChromecastPlaylistViewController::updateInfo(const pf::Dictionary& change) {
    if (!isViewLoaded() || !castQueueValueChanged(change)) return;
    // The whole section is reloaded because a new current index affects two rows, the one losing
    // the playing mark and the one gaining it.
    tableView->reloadSections({0}, pf::TableViewRowAnimation::Automatic);
}

void VLChromecastPlaylistViewController::didTapDoneButton() {
    // Goes back one screen, unlike dismissNavigation, which closes the whole presented flow.
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void VLChromecastPlaylistViewController::didTapMoreButton() {
    // A fresh handler for each tap, held in the member while the menu is up and released in
    // didPerformActionForMenuType.
    overlayHandler_ = VLTableMenuOverlayHandler::tableMenu();
    overlayHandler_->setOverlayDelegate(self());
    const pf::Rect frame = moreButton->frame();
    // Bottom centre of the button. On a view 320 points wide its frame is (272, 24, 40, 32), which
    // gives (292, 56).
    const pf::Point inView{frame.origin.x + frame.size.width / 2, frame.origin.y + frame.size.height};
    // The button sits directly in the root view, so its frame is in that view's coordinates; a
    // null target converts to the window's.
    const pf::Point inWindow = view()->convertPointToView(inView, nullptr);
    overlayHandler_->showFromPoint(inWindow);
}

void VLChromecastPlaylistViewController::didTapEditAction() {
    isEditing_ = !isEditing_;
    // The reload makes the table ask again for editing style and indentation, which both read the
    // flag just flipped.
    tableView->reloadSections({0}, pf::TableViewRowAnimation::Automatic);
}

void VLChromecastPlaylistViewController::dismissNavigation(bool animated) {
    auto nav = navigationController();
    // Dismissing the navigation controller takes its whole stack away; without one the controller
    // dismisses itself.
    auto presented = nav ? std::static_pointer_cast<pf::ViewController>(nav)
                         : std::static_pointer_cast<pf::ViewController>(shared_from_this());
    presented->dismissViewControllerAnimated(animated);
}

void VLChromecastPlaylistViewController::dismissChromecastFlow() {
    dismissNavigation(true);
}

void VLChromecastPlaylistViewController::connectionChanged(const pf::Notification&) {
    // Being connected is not enough: a receiver that can't handle queues closes the flow too, as
    // does a null manager.
    if (manager_ && manager_->isConnected() && manager_->hasQueueCapabilities()) return;
    dismissChromecastFlow();
}

// ---- Table

long VLChromecastPlaylistViewController::numberOfRowsInSection(const std::shared_ptr<pf::TableView>&, long) {
    return manager_ ? static_cast<long>(manager_->queueItemsCount()) : 0;
}

std::shared_ptr<pf::TableViewCell> VLChromecastPlaylistViewController::cellForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>& table, const pf::IndexPath& indexPath) {
    auto cell = std::dynamic_pointer_cast<VLChromecastPlayingTableViewCell>(
        table->dequeueReusableCellWithIdentifier(kVLChromecastPlayingCellIdentifier, indexPath));
    if (!cell) return pf::TableViewCell::create();
    // An entry the manager does not describe shows empty labels and the placeholder.
    cell->setPlayingMediaItem(manager_ ? manager_->queueItemInfoForIndex(indexPath.row).value_or(pf::Dictionary())
                                       : pf::Dictionary());
    cell->setShowsReorderControl(true);
    cell->setEditing(true);
    // Worked out only when the cell is built, which is why a change of currentItemIdx has to
    // reload the rows.
    cell->setIsPlaying(manager_ && manager_->currentItemIdx() == indexPath.row);
    return cell;
}

std::optional<bool> VLChromecastPlaylistViewController::canMoveRowAtIndexPath(const std::shared_ptr<pf::TableView>&,
                                                                              const pf::IndexPath&) {
    return true;
}

std::optional<pf::TableViewCellEditingStyle> VLChromecastPlaylistViewController::editingStyleForRowAtIndexPath(
    const std::shared_ptr<pf::TableView>&, const pf::IndexPath&) {
    // None hides the delete control while the table itself stays in editing mode, so the reorder
    // control remains.
    return isEditing_ ? pf::TableViewCellEditingStyle::Delete : pf::TableViewCellEditingStyle::None;
}

bool VLChromecastPlaylistViewController::shouldIndentWhileEditingRowAtIndexPath(const std::shared_ptr<pf::TableView>&,
                                                                                const pf::IndexPath&) {
    return isEditing_;
}

void VLChromecastPlaylistViewController::didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& table,
                                                                 const pf::IndexPath& indexPath) {
    // Must come before touches are turned off: with no manager no completion would run to turn
    // them on again.
    if (!manager_) return;
    table->setUserInteractionEnabled(false);
    // The request can outlast the screen, so the completion doesn't keep the table alive.
    std::weak_ptr<pf::TableView> weakTable = table;
    manager_->playQueueItemAtIndex(indexPath.row, [weakTable](bool) {
        if (auto t = weakTable.lock()) t->setUserInteractionEnabled(true);
    });
}

void VLChromecastPlaylistViewController::moveRowAtIndexPath(const std::shared_ptr<pf::TableView>& table,
                                                            const pf::IndexPath& from, const pf::IndexPath& to) {
    if (!manager_) return;
    table->setUserInteractionEnabled(false);
    std::weak_ptr<pf::TableView> weakTable = table;
    // The table has already put the dragged row in its new place, so only the manager has to be
    // told.
    manager_->queueMoveItemFromIndex(from.row, to.row, [weakTable](bool) {
        if (auto t = weakTable.lock()) t->setUserInteractionEnabled(true);
    });
}

void VLChromecastPlaylistViewController::commitEditingStyle(const std::shared_ptr<pf::TableView>& table,
                                                            pf::TableViewCellEditingStyle style,
                                                            const pf::IndexPath& indexPath) {
    if (style != pf::TableViewCellEditingStyle::Delete || !manager_) return;
    table->setUserInteractionEnabled(false);
    std::weak_ptr<VLChromecastPlaylistViewController> weak = self();
    // The row stays until the answer comes; indexPath is copied because the completion runs after
    // this call has returned.
    manager_->queueRemoveItemAtIndex(indexPath.row, [weak, indexPath](bool) {
        auto s = weak.lock();
        if (!s) return;
        s->tableView->setUserInteractionEnabled(true);
        // The manager's count, not the bool, decides what follows. With 5 rows shown and 4 items
        // left, the row is deleted with animation. If an observed change has already reloaded the
        // table to 4 rows, the counts match and the section is just reloaded. At 0 the flow
        // closes.
        const auto count = static_cast<long>(s->manager_->queueItemsCount());
        if (count <= 0) {
            s->dismissNavigation(true);
        } else if (count < s->tableView->numberOfRowsInSection(0) &&
                   indexPath.row < s->tableView->numberOfRowsInSection(0)) {
            s->tableView->deleteRowsAtIndexPaths({indexPath}, pf::TableViewRowAnimation::Automatic);
        } else {
            // The receiver kept the item: the rows stay as the manager counts them.
            s->tableView->reloadSections({0}, pf::TableViewRowAnimation::Automatic);
        }
    });
}

// ---- Menu

std::optional<pf::Array> VLChromecastPlaylistViewController::retrieveMenuItemsForMenuType(long) {
    // The requested menu type is ignored; the current mode alone picks the menu.
    return menuItems(isEditing_ ? kCastQueueDeleteMenu : kCastQueueMenu, 0, 0, false, false, false, false, nullptr);
}

bool VLChromecastPlaylistViewController::enableMenuItemForType(unsigned long, long) {
    return true;
}

bool VLChromecastPlaylistViewController::selectMenuItemForType(unsigned long, long) {
    return true;
}

void VLChromecastPlaylistViewController::didPerformActionForMenuType(unsigned long itemType, long) {
    // Hidden before the reset, since the reset gives up this controller's reference to the
    // handler.
    if (overlayHandler_) overlayHandler_->hide();
    overlayHandler_.reset();
    if (itemType == kCastQueueClearEntry) {
        if (!manager_) return;
        std::weak_ptr<VLChromecastPlaylistViewController> weak = self();
        // The flow closes only once the queue has been cleared; on an error the screen stays as it
        // is.
        manager_->queueRemoveItemsWithSuccess(
            [weak] {
                if (auto s = weak.lock()) s->dismissNavigation(true);
            },
            [](const pf::ErrorPtr&) {});
    } else if (itemType == kCastQueueEditEntry || itemType == kCastQueueDoneEntry) {
        didTapEditAction();
    }
}

std::shared_ptr<pf::View> VLChromecastPlaylistViewController::displayWindow() {
    // Checked first because asking for view() would load it. The result is null until the view is
    // in a window.
    auto v = isViewLoaded() ? view() : nullptr;
    return v ? std::static_pointer_cast<pf::View>(v->window()) : nullptr;
}
