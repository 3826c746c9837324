/*
 * Lists the pins of the connected device, grouped by content type, and reacts to taps, long
 * presses and alerts on them. Appearing or switching device sets the fetch parameters, and a
 * changed device UID also rebuilds the results. A tap outside edit mode checks that the pinned
 * file is available, then plays its stored item or one rebuilt from the archive; in edit mode taps
 * change the selection. A generation counter ties an availability answer to the tap that asked for
 * it, so late answers are dropped.
 */
#include "app/tablet/VLFavoritesCollectionViewController.h"

#include "app/content/VLContentServices.h"
#include "app/content/VLDataManager.h"
#include "app/content/VLDisplayProxy.h"
#include "app/content/VLFavoriteItem.h"
#include "app/core/VLAppDelegateNeighbours.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLBaseItem.h"
#include "app/foundation/NSURL_Additions.h"
#include "app/foundation/VLConnectionServices.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/phone/VLBrowseTableViewControlleriPhone.h"
#include "app/tablet/VLCollectionViewCell.h"
#include "app/tablet/VLFavoritePinItems.h"
#include "app/tablet/VLMainViewController.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Device.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

namespace {

// Pins of this content type skip the availability check when tapped.
constexpr long kFavoritesFolderPriority = 13;
// Compared with the content type of the rebuilt item, not of the pin; a match selects an entry in
// the root menu.
constexpr long kFavoritesRootViewContentType = 24;
// The action bar state that stands for selecting; updateTitle() also reads it back to decide
// whether the screen is in edit mode.
constexpr long kFavoritesSelectingState = 1;

// Empty both when there is no connection and when the connection has no UID.
std::optional<std::string> favoritesDeviceUID() {
    auto connection = contentConnectionServices();
    return connection ? connection->UID() : std::nullopt;
}

}  // namespace

VLFavoritesCollectionViewController::VLFavoritesCollectionViewController() = default;

VLFavoritesCollectionViewController::~VLFavoritesCollectionViewController() {
    // The delayed blocks are registered under this object as their target, so those still pending
    // are withdrawn with it.
    pf::RunLoop::main().cancelPreviousPerformRequests(this);
}

void VLFavoritesCollectionViewController::loadView() {
    VLCollectionViewController::loadView();
    auto root = view();
    outletImgStar_ = std::make_shared<pf::ImageView>(pf::Rect{334, 300, 100, 100});
    outletImgStar_->setImage(pf::Image::imageNamed("favorites-empty-star"));
    outletTopLabelStar_ = pf::Label::create(pf::Rect{84, 410, 600, 30});
    outletTopLabelStar_->setText(VLLocalizedString("No Favorites yet"));
    outletBottomLabelStar_ = pf::Label::create(pf::Rect{84, 440, 600, 40});
    outletBottomLabelStar_->setText(VLLocalizedString("Select items and tap \"Add to Favorites\" to pin them here."));
    for (const std::shared_ptr<pf::View>& v :
         {std::shared_ptr<pf::View>(outletImgStar_), std::shared_ptr<pf::View>(outletTopLabelStar_),
          std::shared_ptr<pf::View>(outletBottomLabelStar_)}) {
        // The empty-state views start transparent, so nothing flashes up before the delayed check
        // has seen whether there are pins.
        v->setAlpha(0);
        root->addSubview(v);
    }
}

void VLFavoritesCollectionViewController::viewDidLoad() {
    VLCollectionViewController::viewDidLoad();
    auto me = selfAs<VLFavoritesCollectionViewController>();
    // Another device's pins must not stay listed after a switch.
    pf::NotificationCenter::defaultCenter()->addObserver(
        me, [this](const pf::Notification&) { setupFetchedResultControllerParameters(); },
        kConnectedToADifferentPelloranNotification);
}

void VLFavoritesCollectionViewController::viewWillAppear(bool animated) {
    VLCollectionViewController::viewWillAppear(animated);
    if (auto main = VLMainViewController::current()) main->setActiveControllerType(kFavoritesContentType);
}

void VLFavoritesCollectionViewController::viewDidAppear(bool animated) {
    VLCollectionViewController::viewDidAppear(animated);
    // The bar belongs to the hosting root screen, so this screen makes itself the delegate on each
    // appearance. Its state is refreshed before updateTitle() below copies that state into edit
    // mode.
    if (const auto& bar = sharedActionBarProxy()) {
        bar->setProxyDelegate(selfAs<VLActionBarProxyDelegate>());
        bar->updateActionBarState();
        bar->refreshActionItems();
    }
    // The block holds the screen weakly and reads the layout when it fires, so a layout change
    // made during the delay is respected.
    std::weak_ptr<VLFavoritesCollectionViewController> weak = selfAs<VLFavoritesCollectionViewController>();
    pf::RunLoop::main().after(kEmptyStateDelay, this, [weak] {
        auto screen = weak.lock();
        if (!screen || !screen->displayProxy()) return;
        screen->displayProxy()->setListStyle(screen->listLayout() ? 2 : 1);
    });
    setupFetchedResultControllerParameters();
    updateTitle();
}

// Runs on each appearance and on a device switch, so it must be cheap to repeat: while the UID
// stays the same, an existing controller is kept along with the selection and the tap state.
void VLFavoritesCollectionViewController::setupFetchedResultControllerParameters() {
    auto delegate = VLAppDelegateProvider::current();
    if (!delegate) return;
    // A managed object context is bound to its thread or queue, so a call off the main thread
    // takes the threaded one.
    setManagedObjectContext(pf::Thread::isMainThread() ? delegate->managedObjectContext()
                                                       : delegate->threadedContext());
    // Without a UID the predicate compares with null, so it matches pins that have no device UID
    // rather than the pins of all devices.
    const std::optional<std::string> uid = favoritesDeviceUID();
    // Bound as a value, never spliced into the query.
    setFetchPredicate(pf::Key("deviceUID") == (uid ? pf::Value(*uid) : pf::Value::null()));
    // The first sort key must be the same as the section key path set below, because a
    // fetched-results controller forms sections from runs of neighbouring records. The title
    // orders the pins within a section.
    setSortDescriptors(std::vector<pf::SortDescriptor>{pf::SortDescriptor("pinItemContentType", true),
                                                       pf::SortDescriptor("titleForCell", true)});
    setEntityName(std::string(kVLFavoriteItemEntity));
    setSectionNameKeyPath(std::string("pinItemContentType"));
    // Index paths and selected pins refer to the old results, so they are cleared together with
    // the controller. Whether a reload is due is worked out before the UID is overwritten: going
    // from device A to B reloads, while the first UID on a screen without items just creates the
    // controller.
    if (listedDeviceUID_ != uid) {
        // A controller made for another device keeps that device's pins: make it again.
        const bool hadController = static_cast<bool>(listedDeviceUID_) || itemsAvailable();
        listedDeviceUID_ = uid;
        dropFetchedResultsController();
        setItemFetchInProgressIndexPath(std::nullopt);
        setLastTappedItemIndexPath(std::nullopt);
        clearSelectedPins();
        (void)fetchedResultsController();
        if (hadController) reloadData();
    } else {
        (void)fetchedResultsController();
    }
}

// ---- Taps

void VLFavoritesCollectionViewController::didSelectItemAtIndexPath(const std::shared_ptr<pf::CollectionView>& cv,
                                                                   const pf::IndexPath& indexPath) {
    // In edit mode a tap adds the pin to the selection and stops there. Otherwise it starts,
    // replaces or cancels the wait for an availability answer. A path outside the results is
    // ignored.
    auto favorite = favoriteAtIndexPath(indexPath);
    if (!favorite) return;
    auto cell = visibleCellAt(indexPath);
    if (editMode()) {
        if (cell) cell->checkMark()->setHidden(false);
        addSelectedPin(favorite);
        showSelectionCount();
        return;
    }
    if (cell) cell->checkMark()->setHidden(true);
    // The cell must not stay selected outside edit mode, so that a second tap on it arrives here
    // as a selection again and can cancel the wait.
    cv->deselectItemAtIndexPath(indexPath, false);
    if (auto attributes = cv->layoutAttributesForItemAtIndexPath(indexPath)) setSelectedCellRect(attributes->frame());

    if (itemFetchInProgressIndexPath() == indexPath) {
        // A second tap on the waiting pin cancels the wait.
        updateCellAtIndexPathAnimateActivity(indexPath, false);
        setItemFetchInProgressIndexPath(std::nullopt);
        // Advancing the counter makes the answer still under way stale, as the request itself is
        // not withdrawn.
        ++tapGeneration_;
        return;
    }
    // One pin waits at a time: a tap on another pin stops the activity shown on the earlier one
    // and takes over both stored paths.
    if (const auto& waiting = itemFetchInProgressIndexPath()) updateCellAtIndexPathAnimateActivity(*waiting, false);
    setItemFetchInProgressIndexPath(indexPath);
    setLastTappedItemIndexPath(indexPath);
    // Example: pin A is tapped and gets 1, then pin B gets 2. When A's answer arrives, 1 no longer
    // equals 2, so it is counted as dropped and plays nothing; B's answer is acted on.
    const std::uint64_t generation = ++tapGeneration_;

    const std::optional<std::string> url = favorite->url();
    // With no URL there is nothing to check, and folder-priority pins are opened without asking,
    // so both go straight to play.
    if (!url || favorite->pinItemContentType() == kFavoritesFolderPriority) {
        handlePlayForItem(favorite);
        return;
    }
    pf::URLPtr absolute = quillonAbsoluteURLForRelativePath(*url);
    std::weak_ptr<VLFavoritesCollectionViewController> weak = selfAs<VLFavoritesCollectionViewController>();
    VLDataManager::isItemAvailableAtPath(absolute ? absolute->absoluteString() : std::string(),
                                         [weak, favorite, generation](bool available) {
                                             // The answer is moved to the main queue before the
                                             // screen and its counter are touched, since both are
                                             // main-thread state. The screen is captured weakly so
                                             // a pending answer does not keep it alive, while the
                                             // pin is held strongly until then.
                                             pf::DispatchQueue::main().async([weak, favorite, generation, available] {
                                                 auto screen = weak.lock();
                                                 // A later tap (or a second tap on it) ended this one's wait.
                                                 if (!screen) return;
                                                 if (screen->tapGeneration_ != generation) {
                                                     ++screen->droppedAnswers_;
                                                     return;
                                                 }
                                                 if (available) {
                                                     screen->handlePlayForItem(favorite);
                                                 } else {
                                                     // The screen is the alert's delegate, so the user's
                                                     // choice comes back through clickedButtonAtIndex().
                                                     showFavoritesViewItemNoLongerAvailableAlertViewWithDelegate(
                                                         screen->selfAs<pf::AlertViewDelegate>());
                                                 }
                                             });
                                         });
}

// The item left from an earlier play is removed first, even when no pin is given. An item already
// in the store is played and kept; one rebuilt from the archive exists just for this play, so it
// is passed on with deletion requested.
void VLFavoritesCollectionViewController::handlePlayForItem(const std::shared_ptr<VLFavoriteItem>& favorite) {
    removePlayedItemFormDatabase();
    if (!favorite) return;
    if (auto stored = VLDataManager::sharedInstance()->findBaseItemByFavoriteItem(favorite, managedObjectContext())) {
        playItemDeleteAfter(stored, false);
        return;
    }
    // Built in the screen's own context rather than the display scratch context, since this item
    // is going to be played. A damaged archive or unknown class yields null and ends the tap
    // quietly.
    auto item = VLItemFromFavoriteArchive(*favorite, managedObjectContext());
    if (!item) return;
    // Such a pin also selects an entry in the root menu, found through the main screen when there
    // is one and through the phone browse screen otherwise. A pin without a root content type uses
    // tag 0.
    if (item->itemContentType() == kFavoritesRootViewContentType) {
        const long tag = static_cast<long>(favorite->rootContentType().value_or(0));
        std::shared_ptr<VLRootScreen> menu;
        if (auto main = VLMainViewController::current()) {
            menu = std::dynamic_pointer_cast<VLRootScreen>(main->browseMenu());
        } else {
            menu = VLBrowseTableViewControlleriPhone::current();
        }
        if (menu) menu->handleSelectionWithTag(tag, false);
    }
    playItemDeleteAfter(item, true);
}

// ---- Selection

void VLFavoritesCollectionViewController::showSelectionCount() {
    if (const auto& bar = sharedActionBarProxy()) bar->layoutForState(kFavoritesSelectingState);
}

// The recogniser reports several states during one press; acting on Began alone enters edit mode
// once. A press while already editing is ignored, leaving selection to ordinary taps.
void VLFavoritesCollectionViewController::longPress(pf::GestureRecognizer& recognizer) {
    if (recognizer.state() != pf::GestureRecognizer::State::Began || editMode()) return;
    auto cell = std::dynamic_pointer_cast<pf::CollectionViewCell>(recognizer.view());
    auto cv = collectionViewOutlet();
    if (!cell || !cv) return;
    // The path is looked up from the cell at the time of the press, because cells are reused and
    // may have moved. No path means the cell is no longer shown.
    std::optional<pf::IndexPath> path = cv->indexPathForCell(cell);
    if (!path) return;
    setEditMode(true);
    // The selection is made in code, so the check mark, the pin and the bar are updated here in
    // the same way as for a tap in edit mode.
    cv->selectItemAtIndexPath(*path, true, pf::kCollectionViewScrollPositionNone);
    if (auto shown = std::dynamic_pointer_cast<VLCollectionViewCell>(cell)) shown->checkMark()->setHidden(false);
    addSelectedPin(favoriteAtIndexPath(*path));
    showSelectionCount();
}

// Undoes an edit-mode tap: hides the mark if the cell is visible, drops the pin and refreshes the
// bar. Outside edit mode there is no selection to maintain.
void VLFavoritesCollectionViewController::didDeselectItemAtIndexPath(const std::shared_ptr<pf::CollectionView>&,
                                                                     const pf::IndexPath& indexPath) {
    if (!editMode()) return;
    if (auto cell = visibleCellAt(indexPath)) cell->checkMark()->setHidden(true);
    removeSelectedPin(favoriteAtIndexPath(indexPath));
    showSelectionCount();
}

void VLFavoritesCollectionViewController::clickedButtonAtIndex(const std::shared_ptr<pf::AlertView>& alertView,
                                                               long buttonIndex) {
    // The tag separates the item-not-available alert from others that may report to this delegate.
    // Any button but cancel unpins the last tapped record, looked up again by path, so nothing is
    // deleted if that path has left the results.
    if (!alertView || alertView->tag() != kItemNoLongerAvailableAlertTag) return;
    if (buttonIndex == alertView->cancelButtonIndex()) return;
    const std::optional<pf::IndexPath> last = lastTappedItemIndexPath();
    if (!last) return;
    if (auto favorite = favoriteAtIndexPath(*last))
        VLDataManager::sharedInstance()->deleteFavoriteItems({pf::ObjectPtr(favorite)});
}

// ---- Title and empty state

void VLFavoritesCollectionViewController::updateTitle() {
    setTitle(VLLocalizedString("Favorites"));
    // Edit mode follows the shared bar, so the two agree when the screen comes back; without a bar
    // it keeps its value.
    if (const auto& bar = sharedActionBarProxy()) setEditMode(bar->actionBarState() == kFavoritesSelectingState);
    std::weak_ptr<VLFavoritesCollectionViewController> weak = selfAs<VLFavoritesCollectionViewController>();
    pf::RunLoop::main().after(kEmptyStateDelay, this, [weak] {
        auto screen = weak.lock();
        if (!screen) return;
        // The records are counted when the delay ends, not when it starts, which gives the fetch
        // time to fill in.
        screen->setEmptyScreenElementsHidden(!screen->fetchedRecords().empty());
    });
}

// Does nothing until loadView() has made the views. Running fades are removed first so that an
// earlier show or hide does not compete with this one.
void VLFavoritesCollectionViewController::setEmptyScreenElementsHidden(bool hidden) {
    if (!outletImgStar_) return;
    for (const std::shared_ptr<pf::View>& v :
         {std::shared_ptr<pf::View>(outletImgStar_), std::shared_ptr<pf::View>(outletTopLabelStar_),
          std::shared_ptr<pf::View>(outletBottomLabelStar_)}) {
        v->layer()->removeAllAnimations();
    }
    if (activityIndicator()) activityIndicator()->stopAnimating();
    // Local copies let the animation block hold the three views without capturing the screen.
    auto img = outletImgStar_;
    auto top = outletTopLabelStar_;
    auto bottom = outletBottomLabelStar_;
    const double alpha = hidden ? 0 : 1;
    pf::View::animateWithDuration(kEmptyStateFade, [img, top, bottom, alpha] {
        img->setAlpha(alpha);
        top->setAlpha(alpha);
        bottom->setAlpha(alpha);
    });
}

void VLFavoritesCollectionViewController::willDisplayCell(const std::shared_ptr<pf::CollectionView>&,
                                                          const std::shared_ptr<pf::CollectionViewCell>&,
                                                          const pf::IndexPath& indexPath) {
    // Showing the very first cell proves there is a pin, so the empty state is hidden at once,
    // without a fade or the delayed check. Other cells add no news and are skipped.
    if (indexPath != pf::IndexPath{0, 0}) return;
    if (const auto& bar = sharedActionBarProxy()) bar->layoutForState(0);
    for (const std::shared_ptr<pf::View>& v :
         {std::shared_ptr<pf::View>(outletImgStar_), std::shared_ptr<pf::View>(outletTopLabelStar_),
          std::shared_ptr<pf::View>(outletBottomLabelStar_)}) {
        if (v) v->setAlpha(0);
    }
}
