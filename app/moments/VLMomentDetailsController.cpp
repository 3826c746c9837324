/*
 * Shows one day's items in a grid, filled first from the cache and then from the device. The list
 * in managedObjectItems feeds the data source methods, so each change to it is followed by
 * reloadData(). Device answers are moved to the main queue and reach the controller through a weak
 * pointer, so one that arrives after the screen has closed is dropped. The day and the device
 * proxy must be set before the view appears, or nothing is loaded.
 */
#include "app/moments/VLMomentDetailsController.h"

#include <algorithm>

#include "app/foundation/NSString_Additions+Formatting.h"
#include "app/foundation/VLConstants.h"
#include "app/http/IMXImageCache.h"
#include "app/http/UIImageView+WebCache.h"
#include "app/moments/VLMomentSlideshowController.h"
#include "app/moments/VLMomentsCell.h"
#include "app/moments/VLMomentsNeighbours.h"
#include "app/moments/VLMomentsPersistencer.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URL.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/RefreshControl.h"

VLMomentDetailsController::VLMomentDetailsController() {
    // Called by hand so that a controller made in code gets the same settings as one from a nib.
    // Inside a constructor the call runs this class's version, even if a subclass overrides it.
    awakeFromNib();
}

VLMomentDetailsController::~VLMomentDetailsController() {
    removeInitialObservers();
}

std::shared_ptr<VLMomentDetailsController> VLMomentDetailsController::strongDetails() {
    return std::static_pointer_cast<VLMomentDetailsController>(strongSelf());
}

void VLMomentDetailsController::awakeFromNib() {
    defaultHeaderHeight = 0;
    isDetailScreen = true;
}

void VLMomentDetailsController::loadView() {
    // The base goes first: the view and the collection view used below must exist by then.
    VLMomentsPlayerController::loadView();
    titleLabel = pf::Label::create();
    loadingMoreIndicator = pf::ActivityIndicatorView::create();
    moreMenuDetailButton = std::make_shared<pf::Button>(pf::ButtonType::Custom);
    moreMenuDetailButton->setTitle("More");
    moreMenuDetailButton->addTarget([this] { moreMenuDetailAction(moreMenuDetailButton); },
                                    pf::kControlEventTouchUpInside);
    for (const auto& v : std::vector<std::shared_ptr<pf::View>>{titleLabel, loadingMoreIndicator, moreMenuDetailButton})
        view()->addSubview(v);
    // Must be registered under the same identifier that cellForItemAtIndexPath dequeues with.
    collectionView->registerClassForCellWithReuseIdentifier<VLMomentsCell>(kVLTimelineCellIdentifier);
}

void VLMomentDetailsController::viewDidLoad() {
    VLMomentsPlayerController::viewDidLoad();
    titleLabel->setText(momentDetailsTitle());
    updateChromcastBarButtonImage();
    // Runs until viewDidAppear finds the day complete or a device answer is final or failed.
    loadingMoreIndicator->startAnimating();
    // Weak because the controller holds the collection view, which holds the refresh control and
    // its handler; a strong pointer would close the ring and keep the controller alive.
    std::weak_ptr<VLMomentDetailsController> weak = strongDetails();
    auto refresh = pf::RefreshControl::create();
    refresh->addTarget(
        [weak] {
            if (auto s = weak.lock()) s->collectionViewRefresh(nullptr);
        },
        pf::kControlEventValueChanged);
    collectionView->setRefreshControl(refresh);
    pf::NotificationCenter::defaultCenter()->addObserver(
        strongDetails(), &VLMomentDetailsController::showNowPlayingNotif, kVLShowNowPlayingViewNotification);
}

void VLMomentDetailsController::viewWillAppear(bool animated) {
    VLMomentsPlayerController::viewWillAppear(animated);
    updateChromcastBarButtonImage();
}

// A missing summary, date or proxy and a failed lookup all give an empty list, so callers cannot
// tell these from a day with nothing cached. The lookup is tied to the proxy's current device, so
// the same date on another device gives other items.
std::vector<VLMomentsDateItemPtr> VLMomentDetailsController::cachedItems() const {
    if (!dateSummary || !dateSummary->dateString() || !momentsProxy) return {};
    auto items = VLMomentsPersistencer::sortedDateItemsForDate(*dateSummary->dateString(),
                                                               momentsProxy->currentUniqueDeviceID());
    return items.value_or(std::vector<VLMomentsDateItemPtr>{});
}

// Runs at each appearance, also on coming back from another screen, so the grid picks up cache
// changes made meanwhile.
void VLMomentDetailsController::viewDidAppear(bool animated) {
    VLMomentsPlayerController::viewDidAppear(animated);
    if (!dateSummary || !momentsProxy) return;
    if (!dateSummary->dateItems().empty()) {
        managedObjectItems = cachedItems();
        reloadData();
    }
    // A list that was never set counts as 0. If the summary also counts 0 items, the test below
    // holds and no fetch is made.
    const long shown = static_cast<long>(managedObjectItems ? managedObjectItems->size() : 0);
    if (shown >= dateSummary->itemsCount()) {
        loadingMoreIndicator->stopAnimating();
        return;
    }
    std::weak_ptr<VLMomentDetailsController> weak = strongDetails();
    // Starts at the last item already held, so the answer overlaps the grid by one: with 40 shown
    // it starts at 39. With none shown it must stay 0, as 0 - 1 would wrap to a huge unsigned
    // value.
    const unsigned long start = shown > 0 ? static_cast<unsigned long>(shown - 1) : 0;
    momentsProxy->fetchDateItemsForDateSummary(
        dateSummary, pf::Range{start, static_cast<unsigned long>(kVLMomentsDayPage)}, weak,
        [weak](const std::optional<std::vector<VLMomentsDateItemPtr>>& items, bool finished) {
            // The items are copied into the block because the callback's reference may be dead by
            // the time the main queue runs it. The weak pointer is locked only there, as the
            // screen can close in between.
            pf::DispatchQueue::main().async([weak, items, finished] {
                auto me = weak.lock();
                if (!me) return;
                // A failed page keeps what the cache holds rather than emptying the grid.
                if (items && !items->empty()) {
                    me->managedObjectItems = *items;
                } else {
                    me->managedObjectItems = me->cachedItems();
                }
                me->reloadData();
                // An empty answer that is not the final one leaves the indicator running, while a
                // missing list counts as failure and stops it.
                if (finished || !items) me->loadingMoreIndicator->stopAnimating();
            });
        });
}

void VLMomentDetailsController::viewWillDisappear(bool animated) {
    VLMomentsPlayerController::viewWillDisappear(animated);
}

std::string VLMomentDetailsController::momentDetailsTitle() const {
    return dateSummary ? dateSummary->dateString().value_or("") : std::string();
}

void VLMomentDetailsController::languageChanged(const pf::Notification&) {
    titleLabel->setText(momentDetailsTitle());
}

void VLMomentDetailsController::chromecastDeviceListChangedNotification(const pf::Notification&) {
    updateChromcastBarButtonImage();
}

void VLMomentDetailsController::layoutTopBar() {
    // The base lays out its bar first, so the frame copied below is its current one.
    VLMomentsPlayerController::layoutTopBar();
    // The grid's own more button takes the bar's more place; the one the base makes stays out of sight.
    if (!moreMenuDetailButton || !moreMenuButton) return;
    moreMenuDetailButton->setFrame(moreMenuButton->frame());
    moreMenuButton->setHidden(true);
}

void VLMomentDetailsController::moreMenuDetailAction(const pf::ObjectPtr&) {
    // The menu is anchored to this screen's own button, because the base's is hidden by
    // layoutTopBar.
    VLMomentsNeighboursCurrent()->displayMoreMenu(actionBarProxy_, moreMenuDetailButton);
}

void VLMomentDetailsController::collectionViewRefresh(const pf::ObjectPtr&) {
    if (!dateSummary || !momentsProxy) {
        // No fetch will be made, so no callback would end the refresh; without this the control
        // would keep spinning.
        if (auto r = collectionView->refreshControl()) r->endRefreshing();
        return;
    }
    std::weak_ptr<VLMomentDetailsController> weak = strongDetails();
    momentsProxy->fetchDateItemsForDateSummary(dateSummary, pf::Range{0, static_cast<unsigned long>(kVLMomentsDayPage)},
                                               weak,
                                               [weak](const std::optional<std::vector<VLMomentsDateItemPtr>>&, bool) {
                                                   // The outcome is not looked at, so the control stops
                                                   // after a failed fetch as well as a good one.
                                                   pf::DispatchQueue::main().async([weak] {
                                                       auto me = weak.lock();
                                                       if (!me) return;
                                                       if (auto r = me->collectionView->refreshControl())
                                                           r->endRefreshing();
                                                   });
                                               });
}

// Shows what the cache still holds at once, then lets the device's answer decide whether the
// screen stays. The answer is tried first, then the cache, and only when both are empty is the
// screen popped.
void VLMomentDetailsController::refetchDataAfterDelete() {
    managedObjectItems = cachedItems();
    reloadData();
    if (!dateSummary || !momentsProxy) return;
    std::weak_ptr<VLMomentDetailsController> weak = strongDetails();
    auto day = dateSummary;
    momentsProxy->fetchDateItemsForDateSummary(
        dateSummary, pf::Range{0, static_cast<unsigned long>(kVLMomentsDayPage)}, weak,
        [weak](const std::optional<std::vector<VLMomentsDateItemPtr>>& items, bool) {
            pf::DispatchQueue::main().async([weak, items] {
                auto me = weak.lock();
                if (!me) return;
                auto nav = me->navigationController();
                if (nav && !nav->viewControllers().empty()) {
                    auto first = std::dynamic_pointer_cast<VLMomentsPlayerController>(nav->viewControllers().front());
                    // The stack's first screen refetches too, since it may still show the deleted
                    // items. The pointer test matters when this controller is itself first: it
                    // would otherwise call itself again after every answer, without end.
                    if (first && first.get() != me.get() && first->answersRefetchDataAfterDelete())
                        first->refetchDataAfterDelete();
                }
                if (items && !items->empty()) {
                    me->managedObjectItems = *items;
                    me->reloadData();
                    return;
                }
                // The day is gone only when the cache holds nothing for it either.
                const auto cached = me->cachedItems();
                // For example, an empty or failed answer with 3 items still cached keeps the
                // screen open with those 3.
                if (!cached.empty()) {
                    me->managedObjectItems = cached;
                    me->reloadData();
                    return;
                }
                if (nav) nav->popViewControllerAnimated(true);
            });
        });
}

// The section is ignored: the whole day is one flat list, and a list not yet set counts as no
// items.
long VLMomentDetailsController::numberOfItemsInSection(const std::shared_ptr<pf::CollectionView>&, long) {
    return static_cast<long>(managedObjectItems ? managedObjectItems->size() : 0);
}

std::shared_ptr<pf::CollectionViewCell> VLMomentDetailsController::cellForItemAtIndexPath(
    const std::shared_ptr<pf::CollectionView>& cv, const pf::IndexPath& p) {
    auto cell = std::dynamic_pointer_cast<VLMomentsCell>(
        cv->dequeueReusableCellWithReuseIdentifier(kVLTimelineCellIdentifier, p));
    if (!cell) return nullptr;
    // Cells are reused, so traces of the previous item are cleared before the early return below
    // can be taken.
    cell->videoDurationLabel->setText("");
    cell->activityIndicator->stopAnimating();
    cell->fileOperationImageView->setHidden(true);
    attachLongPress(cell);
    auto item = itemForIndexPath(p);
    // No item for this position yet: the cell shows a stock picture and a spinner, which the reset
    // above stops when the cell is reused.
    if (!item) {
        cell->debugLabel->setText("");
        cell->imageViewHolder->setImage(pf::Image::imageNamed("timeline_photo"));
        cell->activityIndicator->startAnimating();
        return cell;
    }
    // Selection is kept by index path in the controller, so a reused cell must be told its state
    // again.
    cell->setSelected(selectedIndexesArrayContainsIndexPath(p));
    cell->prepareDownloadProgressObserver(item);
    const double progress = item->progress();
    // The bar shows only while a transfer is under way: 0.4 shows it, while 0 and 1 hide it.
    cell->downloadProgressView->setHidden(!(progress > 0 && progress < 1));
    if (item->type().value_or("") == "VIDEO")
        cell->videoDurationLabel->setText(displayFileDuration(item->duration().value_or(0), 1));
    if (item->thumbUrl() && momentsProxy) {
        // A thumbnail address may be relative, so it is resolved against the device's base
        // address; the resulting absolute string is also the cache key.
        auto url = pf::URL::URLWithString(*item->thumbUrl(), pf::URL::URLWithString(momentsProxy->zrvDeviceBaseURL));
        if (url) {
            auto cache = IMXImageCache::sharedImageCache();
            pf::ImagePtr cached = cache->imageFromMemoryCacheForKey(url->absoluteString());
            // Disk is tried only after a miss in memory, and the network only after both miss.
            if (!cached) cached = cache->imageFromDiskCacheForKey(url->absoluteString());
            const auto name = defaultImageNameForMomentsItem(item);
            if (cached) {
                cell->imageViewHolder->setImage(cached);
            } else {
                // An item without a default image name loads with no placeholder.
                setImageWithURL(cell->imageViewHolder, url, name ? pf::Image::imageNamed(*name) : nullptr, 0);
            }
        }
    }
    if (auto url = item->url()) {
        // Keeps what follows the last slash: "a/b/c.jpg" has it at 3, so the label reads "c.jpg".
        // Without a slash the whole string is shown.
        const auto slash = url->find_last_of('/');
        cell->debugLabel->setText(slash == std::string::npos ? *url : url->substr(slash + 1));
    }
    // Comes after the reset above that hides this view, so only items being deleted show it.
    if (item->deleting()) cell->fileOperationImageView->setHidden(false);
    return cell;
}
