/*
 * Shows the moments as a collection view with one section a day, and leaves the fetching to a
 * loader that it owns. Appearing, pull to refresh, a delete and cells without an item all call the
 * loader, which answers through the screen methods such as reloadTimeline. That method copies the
 * loader's root and days into this controller, and sections, cells, headers and the fast scroller
 * work from those copies. The views come from loadView and the loader from viewDidLoad, and later
 * methods use both without checking, so neither step may be skipped.
 */
#include "app/moments/VLMomentsViewController.h"

#include <algorithm>

#include "app/foundation/NSString_Additions+Formatting.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/http/IMXImageCache.h"
#include "app/http/UIImageView+WebCache.h"
#include "app/moments/VLMomentDetailsController.h"
#include "app/moments/VLMomentsCell.h"
#include "app/moments/VLMomentsNeighbours.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/URL.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PanGestureRecognizer.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/RefreshControl.h"

namespace {

constexpr long kTimelineHeaderHeight = 42;
constexpr double kTimelineBackMargin = 8;
constexpr double kTimelineBackWidth = 60;

}  // namespace

VLMomentsViewController::VLMomentsViewController() {
    awakeFromNib();
}

VLMomentsViewController::~VLMomentsViewController() {
    removeInitialObservers();
}

// Blocks that run later take a weak pointer made from this one, so a pending timer or animation
// doesn't keep a closed screen alive.
std::shared_ptr<VLMomentsViewController> VLMomentsViewController::strongTimeline() {
    return std::static_pointer_cast<VLMomentsViewController>(strongSelf());
}

// Called by the constructor, before any view exists, so it may set plain values only. The full
// width is just a start: viewDidLoad narrows the scroller to its knob.
void VLMomentsViewController::awakeFromNib() {
    defaultHeaderHeight = kTimelineHeaderHeight;
    fastScrollerTopConstraint = kVLFastScrollerInitialTop;
    fastScrollerWidthConstraint = kVLFastScrollerWidth;
}

void VLMomentsViewController::loadView() {
    VLMomentsPlayerController::loadView();
    auto root = view();
    titleLabel = pf::Label::create();
    noContentAvailableLabel = pf::Label::create();
    noContentAvailableLabel->setHidden(true);
    browseMenuButton = std::make_shared<pf::Button>(pf::ButtonType::Custom);
    browseMenuButton->setTitle("Back");
    // The button is a member, so a strong pointer captured here would make a cycle of controller
    // and button.
    browseMenuButton->addTarget([this] { backButtonAction(browseMenuButton); }, pf::kControlEventTouchUpInside);
    fastScrollerInfoView = std::make_shared<pf::View>();
    fastScrollLabel = pf::Label::create();
    fastScrollerThumbImage = pf::ImageView::create();
    // Thumb and label sit inside the info view, so moving that one frame moves the whole scroller.
    fastScrollerInfoView->addSubview(fastScrollerThumbImage);
    fastScrollerInfoView->addSubview(fastScrollLabel);
    for (const auto& v : std::vector<std::shared_ptr<pf::View>>{titleLabel, noContentAvailableLabel, browseMenuButton,
                                                                fastScrollerInfoView})
        root->addSubview(v);
    collectionView->registerClassForCellWithReuseIdentifier<VLMomentsCell>(kVLTimelineCellIdentifier);
    collectionView->registerClassForSupplementaryViewOfKind<VLMomentsSectionHeaderView>(
        pf::kCollectionElementKindSectionHeader, kVLSectionHeaderIdentifier);
}

void VLMomentsViewController::viewDidLoad() {
    VLMomentsPlayerController::viewDidLoad();
    auto me = strongTimeline();
    // The controller is passed twice, once for each role the loader needs. The loader keeps both
    // weakly while this controller owns it, so there is no cycle.
    loader = VLMomentsTimelineLoader::create(std::static_pointer_cast<pf::ViewController>(me),
                                             std::static_pointer_cast<VLMomentsTimelineScreen>(me));
    loader->momentsProxy = momentsProxy;
    // Sets the limits for the device; numberOfItemsInSection reads itemsInSection from the loader
    // and would show no items while it is 0.
    loader->viewDidLoad();
    titleLabel->setText(momentsTitle());
    noContentAvailableLabel->setText(VLLocalizedString("No contents available"));
    updateChromcastBarButtonImage();
    std::weak_ptr<VLMomentsViewController> weak = me;
    fastScrollPanGesture = pf::PanGestureRecognizer::create([weak](pf::GestureRecognizer& r) {
        if (auto s = weak.lock()) s->fastScrollerPanGesture(r);
    });
    fastScrollerInfoView->addGestureRecognizer(fastScrollPanGesture);
    setupSimpleFastScrollKnob();
    layoutFastScroller();
    auto refresh = pf::RefreshControl::create();
    refresh->addTarget(
        [weak] {
            if (auto s = weak.lock()) s->collectionViewRefresh(nullptr);
        },
        pf::kControlEventValueChanged);
    collectionView->setRefreshControl(refresh);
    pf::NotificationCenter::defaultCenter()->addObserver(me, &VLMomentsViewController::showNowPlayingNotif,
                                                         kVLShowNowPlayingViewNotification);
}

void VLMomentsViewController::viewWillAppear(bool animated) {
    VLMomentsPlayerController::viewWillAppear(animated);
    // A request to go to the top is used up by one appearance. The reload here draws the days
    // already held, before the loader is asked for newer ones.
    if (shouldScrollToTop) {
        collectionView->setContentOffset({0, 0}, false);
        shouldScrollToTop = false;
        reloadData();
    }
    activityIndicator->startAnimating();
    canHide = true;
    // Handed over again before the update, because momentsProxy may have changed since the view
    // loaded and the loader works with its own copy of the pointer.
    loader->momentsProxy = momentsProxy;
    updateScreenContent();
    updateChromcastBarButtonImage();
}

void VLMomentsViewController::viewDidAppear(bool animated) {
    VLMomentsPlayerController::viewDidAppear(animated);
    // Shows the scroller for a second as a hint, then hides it. This relies on canHide having been
    // set in viewWillAppear; a scroll begun within that second keeps the scroller in.
    updateFastScrollerAfterDelayMoveOffScreen(1, true);
}

// The selection, the observers and a running watcher stay while another screen covers this one.
void VLMomentsViewController::viewWillDisappear(bool animated) {
    VLMomentsPlayerController::viewWillDisappear(animated);
}

void VLMomentsViewController::layoutTopBar() {
    // The base lays out first, since the frames of its buttons are read below.
    VLMomentsPlayerController::layoutTopBar();
    const pf::Rect more = moreMenuButton->frame();
    browseMenuButton->setFrame(pf::Rect{{kTimelineBackMargin, more.origin.y}, {kTimelineBackWidth, more.size.height}});
    // The title takes what is left between Back and the right-hand buttons.
    double right = more.origin.x;
    // A button of zero width counts as absent. With the menu at 330 and visible buttons at 290 and
    // 250, right becomes 250; left is 8 + 60 = 68, so the title gets 182. If the buttons reach
    // past left, the width is 0.
    for (const auto& b : {notificationsButton, searchButton, castButton})
        if (b && b->frame().size.width > 0) right = std::min(right, b->frame().origin.x);
    const double left = kTimelineBackMargin + kTimelineBackWidth;
    titleLabel->setFrame(pf::Rect{{left, more.origin.y}, {std::max(0.0, right - left), more.size.height}});
}

std::string VLMomentsViewController::momentsTitle() const {
    return VLLocalizedString("Moments");
}

void VLMomentsViewController::languageChanged(const pf::Notification&) {
    titleLabel->setText(momentsTitle());
}

void VLMomentsViewController::chromecastDeviceListChangedNotification(const pf::Notification&) {
    updateChromcastBarButtonImage();
}

void VLMomentsViewController::backButtonAction(const pf::ObjectPtr&) {
    auto n = VLMomentsNeighboursCurrent();
    if (pf::Device::currentDevice()->userInterfaceIdiom() == pf::UserInterfaceIdiom::Pad) {
        // On a tablet the timeline stays and a menu opens from the button; the search type is
        // reset only if that menu was shown.
        if (n->showBrowseMenu(browseMenuButton)) n->setSearchContentType(0);
        return;
    }
    auto nav = navigationController();
    // Inside a navigation controller the whole stack is dismissed, otherwise just this screen.
    std::shared_ptr<pf::ViewController> shown = nav ? std::static_pointer_cast<pf::ViewController>(nav) : strongSelf();
    shown->dismissViewControllerAnimated(false);
    n->setSearchContentType(0);
}

void VLMomentsViewController::didTapHeaderWithDateSummary(const VLMomentsDateSummaryPtr& day) {
    // The day travels as the segue's sender, and prepareMomentsSegue picks it out again by its
    // type.
    performMomentsSegue(kVLMomentDetailsSegue, day);
}

std::shared_ptr<pf::ViewController> VLMomentsViewController::destinationForSegue(const std::string& identifier) {
    if (identifier == kVLMomentDetailsSegue) return std::make_shared<VLMomentDetailsController>();
    return VLMomentsPlayerController::destinationForSegue(identifier);
}

void VLMomentsViewController::prepareMomentsSegue(const std::string& identifier,
                                                  const std::shared_ptr<pf::ViewController>& dest,
                                                  const pf::ObjectPtr& sender) {
    VLMomentsPlayerController::prepareMomentsSegue(identifier, dest, sender);
    if (identifier != kVLMomentDetailsSegue) return;
    auto details = std::dynamic_pointer_cast<VLMomentDetailsController>(dest);
    if (!details) return;
    details->presenterController = presenterController;
    // With a sender that is not a day, the details screen gets the presenter but neither day nor
    // proxy from here.
    if (auto day = std::dynamic_pointer_cast<VLMomentsDateSummary>(sender)) {
        details->dateSummary = day;
        details->momentsProxy = momentsProxy;
    }
}

// ---- Data side

void VLMomentsViewController::collectionViewRefresh(const pf::ObjectPtr&) {
    loader->momentsProxy = momentsProxy;
    loader->collectionViewRefresh();
}

void VLMomentsViewController::refetchDataAfterDelete() {
    loader->refetchDataAfterDelete();
}

void VLMomentsViewController::updateScreenContent() {
    loader->updateScreenContent();
}

void VLMomentsViewController::fetchDetailsIfNeededForSection(long section) {
    loader->fetchDetailsIfNeededForSection(section);
}

// Both copies are made before the reload, so the counts and the cells come from the same list.
// Until the next call the screen keeps the days it has drawn, even if the loader already holds
// others.
void VLMomentsViewController::reloadTimeline() {
    managedObjectDataSource = loader->managedObjectDataSource;
    managedObjectDates = loader->managedObjectDates;
    reloadData();
}

void VLMomentsViewController::stopActivityIndicator() {
    activityIndicator->stopAnimating();
}

void VLMomentsViewController::setNoContentLabelHidden(bool hidden) {
    noContentAvailableLabel->setHidden(hidden);
}

void VLMomentsViewController::endRefreshing() {
    if (auto r = collectionView->refreshControl()) r->endRefreshing();
}

// ---- Collection view

long VLMomentsViewController::numberOfSectionsInCollectionView(const std::shared_ptr<pf::CollectionView>&) {
    const long days = static_cast<long>(managedObjectDates.size());
    // The collection view asks for this count on a reload, so the scroller appears or hides as the
    // number of days crosses the minimum.
    updateFastScrollerVisibility(days);
    return days;
}

long VLMomentsViewController::numberOfItemsInSection(const std::shared_ptr<pf::CollectionView>&, long section) {
    if (section < 0 || section >= static_cast<long>(managedObjectDates.size())) return 0;
    // Counts the day's items by its summary, capped for the device: on a phone with a cap of 9, a
    // day of 40 shows 9 and a day of 4 shows 4. The items themselves may not be fetched yet, so a
    // cell can be asked for before its item exists.
    const long count = managedObjectDates[static_cast<std::size_t>(section)]->itemsCount();
    return std::max(0L, std::min(count, static_cast<long>(loader->itemsInSection)));
}

std::shared_ptr<pf::CollectionViewCell> VLMomentsViewController::cellForItemAtIndexPath(
    const std::shared_ptr<pf::CollectionView>& cv, const pf::IndexPath& p) {
    auto cell = std::dynamic_pointer_cast<VLMomentsCell>(
        cv->dequeueReusableCellWithReuseIdentifier(kVLTimelineCellIdentifier, p));
    if (!cell) return nullptr;
    // Cells are reused, so whatever an earlier item left behind is reset before the early return
    // below.
    cell->imageViewHolder->setImage(pf::Image::imageNamed("timeline_photo"));
    cell->activityIndicator->stopAnimating();
    cell->downloadProgressView->setHidden(true);
    cell->fileOperationImageView->setHidden(true);
    cell->videoDurationLabel->setText("");
    attachLongPress(cell);
    auto item = itemForIndexPath(p);
    if (!item) {
        cell->debugLabel->setText("");
        cell->activityIndicator->startAnimating();
        // Days rush past while the knob is dragged, so nothing is fetched for them; the end of a
        // jump and the release of the knob ask instead.
        if (!dragInProgress) fetchDetailsIfNeededForSection(p.section);
        return cell;
    }
    // The controller's own list decides the selection, and both the cell and the collection view
    // are brought in line with it.
    const bool selected = selectedIndexesArrayContainsIndexPath(p);
    cell->setSelected(selected);
    if (selected) {
        cv->selectItemAtIndexPath(p, false, pf::kCollectionViewScrollPositionNone);
    } else {
        cv->deselectItemAtIndexPath(p, false);
    }
    cell->prepareDownloadProgressObserver(item);
    const double progress = item->progress();
    // The bar shows strictly between the ends: 0.4 shows it, 0 and 1 hide it.
    cell->downloadProgressView->setHidden(!(progress > 0 && progress < 1));
    if (item->type().value_or("") == "VIDEO")
        cell->videoDurationLabel->setText(displayFileDuration(item->duration().value_or(0), 1));
    if (auto url = item->url()) {
        const auto slash = url->find_last_of('/');
        cell->debugLabel->setText(slash == std::string::npos ? *url : url->substr(slash + 1));
    }
    cell->activityIndicator->stopAnimating();
    if (item->thumbUrl() && momentsProxy) {
        // A relative thumbnail address is resolved against the device's base address. Without a
        // proxy the stock picture set above stays.
        auto url = pf::URL::URLWithString(*item->thumbUrl(), pf::URL::URLWithString(momentsProxy->zrvDeviceBaseURL));
        if (url) {
            auto cache = IMXImageCache::sharedImageCache();
            pf::ImagePtr cached = cache->imageFromMemoryCacheForKey(url->absoluteString());
            // The disk is read only when memory has no picture, which keeps scrolling quick.
            if (!cached) cached = cache->imageFromDiskCacheForKey(url->absoluteString());
            const auto name = defaultImageNameForMomentsItem(item);
            auto placeholder = name ? pf::Image::imageNamed(*name) : nullptr;
            if (cached) {
                cell->imageViewHolder->setImage(cached);
            } else if (knobFingerMoving()) {
                // No download starts for cells that fly past under the knob, though pictures
                // already cached are still shown.
                cell->imageViewHolder->setImage(placeholder);
            } else {
                setImageWithURL(cell->imageViewHolder, url, placeholder, 0);
            }
        }
    }
    if (item->deleting()) cell->fileOperationImageView->setHidden(false);
    return cell;
}

std::shared_ptr<pf::CollectionReusableView> VLMomentsViewController::viewForSupplementaryElementOfKind(
    const std::shared_ptr<pf::CollectionView>& cv, const std::string& kind, const pf::IndexPath& p) {
    if (kind != pf::kCollectionElementKindSectionHeader) return nullptr;
    auto header = std::dynamic_pointer_cast<VLMomentsSectionHeaderView>(
        cv->dequeueReusableSupplementaryViewOfKind(kind, kVLSectionHeaderIdentifier, p));
    // A section beyond the current days gets its header back without being filled in.
    if (!header || p.section >= static_cast<long>(managedObjectDates.size())) return header;
    header->updateWithDateSummaryMaxItems(managedObjectDates[static_cast<std::size_t>(p.section)],
                                          loader->itemsInSection);
    // Set on each use, because a reused header may have served another section before.
    header->sectionHeaderDelegate = std::static_pointer_cast<MomentsSectionHeaderDelegate>(strongTimeline());
    return header;
}
