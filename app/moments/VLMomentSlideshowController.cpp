/*
 * Runs a paged viewer over one day's items, with timed advance, image prefetching and casting of
 * the current photo. Two lists feed it: managedObjectItems keeps the day's order, and
 * slideshowItemsDataSource is the copy that may be shuffled; currentDataSource picks between them.
 * Scroll callbacks set currentIndexPath and direction, which drive the title, casting and which
 * neighbour is fetched next. Slide timers are keyed to this on the main run loop, so one cancel
 * drops them together, and they end in nextSlide, which advances, waits for an image or stops.
 * Delayed callbacks hold the controller weakly.
 */
#include "app/moments/VLMomentSlideshowController.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "app/core/VLImageProcessQueue.h"
#include "app/foundation/NSMutableArray_Additions.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/foundation/VLMathUtilities.h"
#include "app/http/IMXImageCache.h"
#include "app/http/IMXWebImageManager.h"
#include "app/moments/VLMomentsNeighbours.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PercentEncoding.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Device.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageSource.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ProgressView.h"

namespace {

constexpr double kSlideshowControlsAnimation = 0.5;
constexpr double kSlideshowBarHeight = 64;
constexpr double kSlideshowNotVisibleReloadDelay = 0.1;
constexpr double kSlideshowRequestDelay = 1;
/// A failed full image is asked once more, then passed over.
constexpr int kSlideshowFullImageAttempts = 2;

std::shared_ptr<pf::Button> slideshowButton(const std::string& title, std::function<void()> action) {
    auto b = std::make_shared<pf::Button>(pf::ButtonType::Custom);
    b->setTitle(title);
    b->addTarget(std::move(action), pf::kControlEventTouchUpInside);
    return b;
}

// A null item or one without a type counts as not a video, so callers may pass either.
bool slideshowIsVideo(const VLMomentsDateItemPtr& item) {
    return item && item->type().value_or("") == "VIDEO";
}

}  // namespace

VLMomentSlideshowController::VLMomentSlideshowController() = default;

VLMomentSlideshowController::~VLMomentSlideshowController() {
    // Timers and observers are registered under this pointer, so both are dropped before the
    // address can belong to another object.
    pf::RunLoop::main().cancelPreviousPerformRequests(this);
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

void VLMomentSlideshowController::sortItems(std::vector<VLMomentsDateItemPtr>& items) {
    // Dates are compared as text, later first; within one date the names ascend, so "a.jpg" comes
    // before "b.jpg". Missing dates or names count as empty strings, which puts undated items
    // last. The items themselves must not be null, since both are dereferenced.
    std::stable_sort(items.begin(), items.end(), [](const VLMomentsDateItemPtr& a, const VLMomentsDateItemPtr& b) {
        const std::string da = a->dateString().value_or(""), db = b->dateString().value_or("");
        if (da != db) return da > db;
        return a->name().value_or("") < b->name().value_or("");
    });
}

std::vector<VLMomentsDateItemPtr> VLMomentSlideshowController::currentDataSource() const {
    // Returns a copy, so a caller can keep indexing its list while a fetch or a shuffle replaces
    // the member. Indexes from one call may not fit the next, which is why users of a stored index
    // path check it against the size again.
    if (slideshowAvailable) return slideshowItemsDataSource;
    return managedObjectItems.value_or(std::vector<VLMomentsDateItemPtr>{});
}

void VLMomentSlideshowController::loadView() {
    VLBackgroundPlaybackViewController::loadView();
    auto root = view();
    flowLayout = std::make_shared<pf::CollectionViewFlowLayout>();
    flowLayout->setScrollDirection(pf::CollectionViewScrollDirection::Horizontal);
    flowLayout->setMinimumLineSpacing(0);
    flowLayout->setMinimumInteritemSpacing(0);
    // One item fills the whole view and the spacings are 0, so each paging step lands exactly on
    // one item.
    flowLayout->setItemSize(root->bounds().size);
    collectionView = pf::CollectionView::create(root->bounds(), flowLayout);
    collectionView->setPagingEnabled(true);
    collectionView->registerClassForCellWithReuseIdentifier<VLMomentSlideCell>(kVLMomentSlideCellIdentifier);
    root->addSubview(collectionView);
    downloadProgressView = pf::ProgressView::create();
    titleLabel = pf::Label::create();
    fetchMoreActivityIndicator = pf::ActivityIndicatorView::create();
    slideshowSettingsView = std::make_shared<pf::View>();
    doneButton = slideshowButton("Done", [this] { doneButtonAction(doneButton); });
    playButton = slideshowButton("", [this] { startSlideshowAction(playButton); });
    slideshowCastButton = slideshowButton("", [this] { slideshowCastButtonAction(slideshowCastButton); });
    shuffleButton = slideshowButton("", [this] { shuffleButtonAction(shuffleButton); });
    loopButton = slideshowButton("", [this] { loopButtonAction(loopButton); });
    durationButton = slideshowButton("", [this] { durationButtonAction(durationButton); });
    musicButton = slideshowButton("", [this] { musicAction(musicButton); });
    for (const auto& b : {playButton, shuffleButton, loopButton, durationButton, musicButton})
        slideshowSettingsView->addSubview(b);
    for (const auto& v :
         std::vector<std::shared_ptr<pf::View>>{downloadProgressView, titleLabel, doneButton, slideshowCastButton,
                                                slideshowSettingsView, fetchMoreActivityIndicator})
        root->addSubview(v);
}

void VLMomentSlideshowController::viewDidLoad() {
    VLBackgroundPlaybackViewController::viewDidLoad();
    // Marks that the first layout is still to come. Until viewDidLayoutSubviews clears it,
    // viewWillLayoutSubviews does nothing, so the two never both place the pager.
    freshStart = true;
    std::weak_ptr<VLMomentSlideshowController> weak = strongSelf();
    pf::DispatchQueue::main().async([weak] {
        if (auto me = weak.lock()) me->updateCastButton();
    });
    doneButton->setTitle(VLLocalizedString("Done"));
    setupSettings();
    titleLabel->setText("");
    direction = 1;
    lastContentOffset = 0;
    // A list handed in beforehand wins and keeps its order; only a list taken from currentDate is
    // sorted here. An empty day leaves managedObjectItems unset, which the code reads as an empty
    // list.
    if (currentDate && !managedObjectItems) {
        auto items = currentDate->dateItems();
        if (!items.empty()) {
            sortItems(items);
            managedObjectItems = items;
        }
    }
    // A separate copy, so that shuffling it leaves managedObjectItems to restore the order from.
    slideshowItemsDataSource = managedObjectItems.value_or(std::vector<VLMomentsDateItemPtr>{});
    collectionView->setDataSource(std::static_pointer_cast<pf::CollectionViewDataSource>(strongSelf()));
    collectionView->setDelegate(std::static_pointer_cast<pf::CollectionViewDelegate>(strongSelf()));
    collectionView->setAllowsSelection(true);
    const auto list = managedObjectItems.value_or(std::vector<VLMomentsDateItemPtr>{});
    const bool anyVideo = std::any_of(list.begin(), list.end(), slideshowIsVideo);
    // The settings show only for two or more items with no video among them, and only when
    // slideshowAvailable is set. A single video in the list hides them.
    slideshowSettingsView->setAlpha(!anyVideo && list.size() > 1 && slideshowAvailable ? 1 : 0);
    // Reads currentDataSource, so it has to follow the filling of both lists.
    computeRemoteStreaming();
    setSlideshowOn(false);
}

void VLMomentSlideshowController::setupSettings() {
    auto defaults = pf::UserDefaults::standardUserDefaults();
    // Writes a default only where nothing is stored, so a stored choice of false or a longer
    // interval is kept.
    if (!defaults->objectForKey(kVLLoopStateKey).hasValue()) defaults->setBool(false, kVLLoopStateKey);
    if (!defaults->objectForKey(kVLShuffleStateKey).hasValue()) defaults->setBool(false, kVLShuffleStateKey);
    if (!defaults->objectForKey(kVLDurtionMultiplierKey).hasValue()) defaults->setInteger(1, kVLDurtionMultiplierKey);
    const long multiplier = defaults->integerForKey(kVLDurtionMultiplierKey);
    // The interval is the multiplier times the step: a stored 2 gives two steps, while 0 or a
    // negative number falls back to one. The check comes before the cast to unsigned, which would
    // turn a negative number into a huge one. The cap below then limits large stored values.
    slideshowTimer =
        multiplier > 0 ? static_cast<unsigned long>(multiplier) * kVLSlideshowIntervalStep : kVLSlideshowIntervalStep;
    if (slideshowTimer > kVLSlideshowLongestInterval) slideshowTimer = kVLSlideshowLongestInterval;
    durationButton->setTitle(pf::format("%lu s", slideshowTimer));
    // Both modes start off each time the view loads, whatever the defaults hold, and the two
    // images are set to match.
    shuffle = false;
    loop = false;
    shuffleButton->setImage(pf::Image::imageNamed("timeline_shuffle_off"));
    loopButton->setImage(pf::Image::imageNamed("timeline_loop_off"));
}

void VLMomentSlideshowController::addObservers() {
    auto center = pf::NotificationCenter::defaultCenter();
    // Clears earlier registrations first, so that appearing repeatedly does not deliver each
    // notification several times.
    center->removeObserver(this);
    auto me = strongSelf();
    center->addObserver(me, &VLMomentSlideshowController::chromecastDeviceConnectionChanged,
                        kVLStreamingDeviceConnectionChangedNotification);
    center->addObserver(me, &VLMomentSlideshowController::chromecastDeviceListChanged,
                        kVLAvailableStreamingDeviceListChangedNotification);
}

void VLMomentSlideshowController::removeObservers() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
}

void VLMomentSlideshowController::viewWillAppear(bool animated) {
    VLBackgroundPlaybackViewController::viewWillAppear(animated);
    std::weak_ptr<VLMomentSlideshowController> weak = strongSelf();
    pf::DispatchQueue::main().async([weak] {
        if (auto me = weak.lock()) me->updateCastButton();
    });
    musicButton->setEnabled(!VLMomentsNeighboursCurrent()->isConnected());
    // While this screen is up the image manager asks it for the size cap and the transform of
    // downloads. viewWillDisappear hands the role to VLImageProcessQueue, so the two calls must
    // stay paired.
    IMXWebImageManager::sharedManager()->setDelegate(
        std::static_pointer_cast<IMXWebImageManagerDelegate>(strongSelf()));
    addObservers();
    // Coming back from a video keeps the page and the lists as they were. Without this return the
    // code below would jump to tappedItem again.
    if (backFromVideo) {
        backFromVideo = false;
        return;
    }
    const auto list = currentDataSource();
    if (managedObjectItems || !list.empty()) {
        long index = 0;
        // Items are matched by pointer, not by content. If tappedItem is not in the list the index
        // stays 0 and the first page opens; if it occurs twice the last match wins.
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i] == tappedItem) index = static_cast<long>(i);
        currentIndexPath = pf::IndexPath::indexPathForItem(index, 0);
        // The reload comes before centring because scrollToIndex checks the index against the
        // collection view's own item count and ignores one beyond it.
        collectionView->reloadData();
        centerCurrentPage();
        if (slideshowEnabled && slideshowAvailable) {
            // Cleared before starting, so the automatic start happens once and a later appearance
            // does not repeat it. The null sender tells startSlideshowAction that no button was
            // pressed.
            slideshowEnabled = false;
            startSlideshowAction(nullptr);
        } else if (controlsHidden) {
            showOrHidePlaybackControlsAfterDelay(0);
        }
    }
}

void VLMomentSlideshowController::viewDidAppear(bool animated) {
    VLBackgroundPlaybackViewController::viewDidAppear(animated);
    updateTitle();
    requestFullImageForIndexPath(currentIndexPath, true);
    const long held = static_cast<long>(managedObjectItems ? managedObjectItems->size() : 0);
    // Fetches only when the day reports more items than are held: 20 held of 50 goes on, 50 of 50
    // returns.
    if (!currentDate || !momentsProxy || held >= currentDate->itemsCount()) return;
    countAtAppearance_ = held;
    fetchMoreActivityIndicator->startAnimating();
    std::weak_ptr<VLMomentSlideshowController> weak = strongSelf();
    // Starts at the last held item, so the range overlaps by one: 20 held gives start 19, and none
    // held gives 0 rather than -1. The same item is requested once the fetch finishes.
    const long start = held > 0 ? held - 1 : 0;
    momentsProxy->fetchDateItemsForDateSummary(
        currentDate, pf::Range{static_cast<unsigned long>(start), static_cast<unsigned long>(kVLMomentsDayPage)}, weak,
        [weak](const std::optional<std::vector<VLMomentsDateItemPtr>>& items, bool finished) {
            auto me = weak.lock();
            if (!me || !items || items->empty()) return;
            // Each batch replaces both lists instead of being appended, so a shuffled order is
            // lost here too. The reload must follow at once, since the pager's count comes from
            // these lists.
            me->managedObjectItems = *items;
            me->slideshowItemsDataSource = *items;
            me->collectionView->reloadData();
            me->updateTitle();
            if (finished) {
                me->fetchMoreActivityIndicator->stopAnimating();
                const long at = me->countAtAppearance_ > 0 ? me->countAtAppearance_ - 1 : 0;
                me->requestFullImageForIndexPath(pf::IndexPath::indexPathForItem(at, 0), true);
            }
        });
}

void VLMomentSlideshowController::viewWillDisappear(bool animated) {
    VLBackgroundPlaybackViewController::viewWillDisappear(animated);
    pf::UserDefaults::standardUserDefaults()->synchronize();
    auto n = VLMomentsNeighboursCurrent();
    if (!n->isDuringMailPresentation()) n->rateApp();
    // Later downloads must no longer ask this screen for their cap and transform.
    IMXWebImageManager::sharedManager()->setDelegate(VLImageProcessQueue::sharedInstance());
    removeObservers();
}

// ---- Actions

void VLMomentSlideshowController::doneButtonAction(const pf::ObjectPtr&) {
    // Set first: it makes the end of a running scroll animation return early, where it would
    // otherwise arm another timer, and it stops both layout methods from moving the pager during
    // dismissal.
    donePressed = true;
    setSlideshowOn(false);
    pf::RunLoop::main().cancelPreviousPerformRequests(this);
    dismissViewControllerAnimated(true);
}

void VLMomentSlideshowController::setSlideshowOn(bool on) {
    // Only the flag and the picture change; a pending timer is not cancelled. When it fires,
    // nextSlide refreshes the title, sees the flag and returns without arming another.
    slideshowRunning = on;
    if (playButton) playButton->setImage(pf::Image::imageNamed(on ? "timeline_pause" : "timeline_play"));
}

void VLMomentSlideshowController::startSlideshowAction(const pf::ObjectPtr& sender) {
    // Works as a toggle for the play button, while a cell as sender can only stop. A double tap on
    // a page therefore never starts the slideshow.
    if (slideshowRunning || std::dynamic_pointer_cast<VLMomentSlideCell>(sender)) {
        setSlideshowOn(false);
        return;
    }
    setSlideshowOn(true);
    showOrHidePlaybackControlsAfterDelay(0);
    std::weak_ptr<VLMomentSlideshowController> weak = strongSelf();
    // An automatic start toggles the controls now and again after 3 seconds, ending in the state
    // it began with. This second toggle shares the slide timer's key, so cancelling the timers
    // drops it as well.
    if (!sender) {
        pf::RunLoop::main().after(3, this, [weak] {
            if (auto me = weak.lock()) me->showOrHidePlaybackControlsAfterDelay(0);
        });
    }
    if (shuffle) {
        // The shuffle helper works on pf::Array, so the items are wrapped and unwrapped around it.
        // The leading :: is needed because the member flag of the same name hides the function.
        pf::Array array;
        for (const auto& i : slideshowItemsDataSource) array.push_back(pf::Value(i));
        ::shuffle(array);
        slideshowItemsDataSource.clear();
        for (const auto& v : array)
            slideshowItemsDataSource.push_back(std::dynamic_pointer_cast<VLMomentsDateItem>(v.object()));
    } else {
        slideshowItemsDataSource = managedObjectItems.value_or(std::vector<VLMomentsDateItemPtr>{});
    }
    scrollToIndex(currentIndexPath.item(), true);
    collectionView->reloadData();
    // Arms the first advance. If the scroll above animates, its end callback cancels this timer
    // and arms a new one, so the interval then counts from the moment the page rests.
    pf::RunLoop::main().after(static_cast<double>(slideshowTimer), this, [weak] {
        if (auto me = weak.lock()) me->nextSlide();
    });
}

void VLMomentSlideshowController::nextSlide() {
    updateTitle();
    if (!slideshowRunning) return;
    // The user may have moved the pager since the timer was armed, so the step starts from the
    // page on screen.
    if (auto v = visibleIndexPath()) currentIndexPath = *v;
    const auto list = currentDataSource();
    const long count = static_cast<long>(list.size());
    if (count == 0) return;
    std::weak_ptr<VLMomentSlideshowController> weak = strongSelf();
    long current = currentIndexPath.item();
    // A slide whose full image failed twice is passed over, not waited on.
    for (long step = 0; step < count; ++step) {
        long next = current + 1;
        // At the last page the next index wraps to 0 with loop on; otherwise the slideshow ends
        // there. A one-item list is at its last page from the start.
        if (current >= count - 1) {
            if (!loop) {
                setSlideshowOn(false);
                return;
            }
            next = 0;
        }
        const auto item = list[static_cast<std::size_t>(next)];
        auto url = fullImageURL(item);
        const std::string key = url ? url->absoluteString() : std::string();
        // Three cases leave the waiting path: a video, which needs no full image, an image already
        // in memory, and an image that has used up its attempts. The inner test singles out the
        // last one and moves on without showing it.
        if (slideshowIsVideo(item) || fullImageCached(url, true) ||
            (failedFullImages.count(key) && failedFullImages[key] >= kSlideshowFullImageAttempts)) {
            if (!slideshowIsVideo(item) && !fullImageCached(url, true)) {
                current = next;
                continue;
            }
            scrollToIndex(next, true);
            // Keeps the slideshow going even when the scroll produces no end callback. When one
            // does come, it replaces this timer instead of adding a second.
            pf::RunLoop::main().after(static_cast<double>(slideshowTimer), this, [weak] {
                if (auto me = weak.lock()) me->nextSlide();
            });
            return;
        }
        // The image is not in memory yet, so the current page stays and this method runs again
        // after the retry delay. Repeated asks do not start parallel downloads, because
        // fullImagesInFlight holds the key until completion. After the second failure the loop
        // above skips the page.
        requestFullImageForIndexPath(pf::IndexPath::indexPathForItem(next, 0), true);
        pf::RunLoop::main().after(kVLSlideshowImageRetryDelay, this, [weak] {
            if (auto me = weak.lock()) me->nextSlide();
        });
        return;
    }
    setSlideshowOn(false);
}

void VLMomentSlideshowController::durationButtonAction(const pf::ObjectPtr&) {
    auto defaults = pf::UserDefaults::standardUserDefaults();
    long multiplier = defaults->integerForKey(kVLDurtionMultiplierKey) + 1;
    // Stepping past the longest interval wraps to one step. The lower test covers odd stored
    // values: -3 becomes -2 and then 1, so the cast to unsigned below never sees a negative
    // number.
    if (multiplier * static_cast<long>(kVLSlideshowIntervalStep) > static_cast<long>(kVLSlideshowLongestInterval) ||
        multiplier < 1)
        multiplier = 1;
    defaults->setInteger(multiplier, kVLDurtionMultiplierKey);
    defaults->synchronize();
    // Takes effect when the next timer is armed; one already pending keeps its old delay.
    slideshowTimer = static_cast<unsigned long>(multiplier) * kVLSlideshowIntervalStep;
    durationButton->setTitle(pf::format("%lu s", slideshowTimer));
}

void VLMomentSlideshowController::loopButtonAction(const pf::ObjectPtr&) {
    loop = !loop;
    loopButton->setImage(pf::Image::imageNamed(loop ? "timeline_loop_on" : "timeline_loop_off"));
    auto defaults = pf::UserDefaults::standardUserDefaults();
    defaults->setBool(loop, kVLLoopStateKey);
    defaults->synchronize();
}

void VLMomentSlideshowController::shuffleButtonAction(const pf::ObjectPtr&) {
    shuffle = !shuffle;
    const auto shown = currentDataSource();
    // The shown item is remembered before the list is rebuilt, because its index means nothing in
    // the new order. It stays null when the index is out of range.
    VLMomentsDateItemPtr current;
    if (currentIndexPath.item() >= 0 && currentIndexPath.item() < static_cast<long>(shown.size()))
        current = shown[static_cast<std::size_t>(currentIndexPath.item())];
    // Each toggle starts from the day's order, so switching shuffle off restores it and switching
    // it on never shuffles an already shuffled list.
    slideshowItemsDataSource = managedObjectItems.value_or(std::vector<VLMomentsDateItemPtr>{});
    if (shuffle) {
        pf::Array array;
        std::size_t at = 0;
        for (std::size_t i = 0; i < slideshowItemsDataSource.size(); ++i) {
            if (slideshowItemsDataSource[i] == current) at = i;
            array.push_back(pf::Value(slideshowItemsDataSource[i]));
        }
        // An empty array has no index to preserve, so it is skipped. If the shown item was not
        // found, at is still 0.
        if (!array.empty()) shuffleWithPreservedIndex(array, at);
        slideshowItemsDataSource.clear();
        for (const auto& v : array)
            slideshowItemsDataSource.push_back(std::dynamic_pointer_cast<VLMomentsDateItem>(v.object()));
    }
    // The pager goes to page 0 in both modes, and the index, scroll position and title are brought
    // into line with the rebuilt list.
    currentIndexPath = pf::IndexPath::indexPathForItem(0, 0);
    scrollToIndex(0, false);
    collectionView->reloadData();
    updateTitle();
    shuffleButton->setImage(pf::Image::imageNamed(shuffle ? "timeline_shuffle_on" : "timeline_shuffle_off"));
    auto defaults = pf::UserDefaults::standardUserDefaults();
    defaults->setBool(shuffle, kVLShuffleStateKey);
    defaults->synchronize();
}

void VLMomentSlideshowController::musicAction(const pf::ObjectPtr&) {
    auto n = VLMomentsNeighboursCurrent();
    if (n->serviceOK() != 1 || n->isPlayingMedia()) return;
    presentViewController(n->makeMusicPicker(), true);
}

void VLMomentSlideshowController::slideshowCastButtonAction(const pf::ObjectPtr&) {
    VLMomentsNeighboursCurrent()->showStreamingDeviceList(strongSelf(), false);
}

void VLMomentSlideshowController::didTapCell() {
    showOrHidePlaybackControlsAfterDelay(0);
}

void VLMomentSlideshowController::didTapPlayVideo() {
    auto visible = visibleIndexPath();
    const auto list = currentDataSource();
    // The pager may still show a page that the current list no longer has, so the index is checked
    // before use.
    if (!visible || visible->item() >= static_cast<long>(list.size())) return;
    auto item = list[static_cast<std::size_t>(visible->item())];
    if (!slideshowIsVideo(item)) return;
    pf::Dictionary dictionary = item->convertToDictionary();
    const pf::Value url = dictionary["url"];
    // A url that already contains a percent sign is taken as encoded. Encoding it again would turn
    // "%20" into "%2520", while a plain "a b.mov" becomes "a%20b.mov".
    if (url.isString() && url.stringValue().find('%') == std::string::npos)
        dictionary.set("url",
                       pf::stringByAddingPercentEncoding(url.stringValue(), pf::URLCharacterSet::URLPathAllowed()));
    setSlideshowOn(false);
    // Set before presenting, so that the next viewWillAppear finds it and leaves the page alone.
    backFromVideo = true;
    VLMomentsNeighboursCurrent()->presentVideoItem(dictionary, strongSelf());
}

void VLMomentSlideshowController::showOrHidePlaybackControlsAfterDelay(double delay) {
    // Each call reverses the current state rather than setting a given one. Hidden means the title
    // sits at y -64, just above the top edge, and shown means y 0.
    const bool show = controlsHidden;
    pf::View::animateWithDuration(kSlideshowControlsAnimation, delay, 0.9, 1.0, 0, [this, show] {
        const double y = show ? 0 : -kSlideshowBarHeight;
        pf::Rect f = titleLabel->frame();
        f.origin.y = y;
        titleLabel->setFrame(f);
    });
    // Changed at once, not when the animation ends, so a second tap during the animation turns it
    // round.
    controlsHidden = !show;
}

// ---- Title and casting

void VLMomentSlideshowController::updateTitle() {
    const auto list = currentDataSource();
    std::string extra;
    // The day's total is added only while fewer items are loaded than it reports: the third of 20
    // loaded items in a day of 50 reads "3 - 20 (50)", and with all 50 loaded "3 - 50".
    if (currentDate && static_cast<long>(list.size()) < currentDate->itemsCount())
        extra = pf::format(" (%@)", std::to_string(currentDate->itemsCount()));
    titleLabel->setText(
        pf::format("%ld - %lu%@", currentIndexPath.item() + 1, static_cast<unsigned long>(list.size()), extra));
    // Every title refresh also offers the current photo for casting, so paging, timer steps and
    // list changes need no cast call of their own. Repeats are filtered by shouldStreamPhoto.
    castCurrentItemIfNeeded();
}

void VLMomentSlideshowController::castCurrentItemIfNeeded() {
    auto n = VLMomentsNeighboursCurrent();
    if (!n->isConnected()) return;
    const auto list = slideshowRunning ? slideshowItemsDataSource : currentDataSource();
    const long i = currentIndexPath.item();
    if (i < 0 || i >= static_cast<long>(list.size())) return;
    auto item = list[static_cast<std::size_t>(i)];
    if (!item || item->type().value_or("") != "PHOTO" || !shouldStreamPhoto(item)) return;
    // Remembered before streaming, so that the frequent title refreshes do not send the same photo
    // again.
    lastCastUID = item->uidString();
    n->streamMomentsPhoto(item);
}

void VLMomentSlideshowController::computeRemoteStreaming() {
    auto n = VLMomentsNeighboursCurrent();
    remoteStreaming = false;
    if (!n->isConnected()) return;
    const auto list = currentDataSource();
    // One library or local item turns remote streaming off for the whole list, not just for that
    // item. An empty list while connected leaves it on.
    const bool local = std::any_of(list.begin(), list.end(), [](const VLMomentsDateItemPtr& i) {
        return i && (i->isLibraryAsset() || i->isLocalContentItem());
    });
    remoteStreaming = !local;
}

// The cast photo is compared by its UID: the receiver's media names the full address, the item a relative one.
bool VLMomentSlideshowController::shouldStreamPhoto(const VLMomentsDateItemPtr& item) const {
    if (!remoteStreaming) return false;
    // The photo is skipped only when both UIDs are known and equal. An item without one is
    // streamed on every ask, as it can't be recognised as a repeat.
    return !lastCastUID || !item->uidString() || *lastCastUID != *item->uidString();
}

void VLMomentSlideshowController::chromecastDeviceConnectionChanged(const pf::Notification&) {
    if (presentedViewController()) dismissViewControllerAnimated(false);
    std::weak_ptr<VLMomentSlideshowController> weak = strongSelf();
    pf::DispatchQueue::main().async([weak] {
        if (auto me = weak.lock()) me->updateCastButton();
    });
    // Recomputed before the cast below, which depends on remoteStreaming.
    computeRemoteStreaming();
    // Forgetting the last photo on disconnect lets the same page be cast again after reconnecting.
    if (!VLMomentsNeighboursCurrent()->isConnected()) lastCastUID.reset();
    if (remoteStreaming) castCurrentItemIfNeeded();
}

void VLMomentSlideshowController::chromecastDeviceListChanged(const pf::Notification&) {
    std::weak_ptr<VLMomentSlideshowController> weak = strongSelf();
    pf::DispatchQueue::main().async([weak] {
        if (auto me = weak.lock()) me->updateCastButton();
    });
}

void VLMomentSlideshowController::updateCastButton() {
    auto n = VLMomentsNeighboursCurrent();
    if (n->shoudDisplayStreamingButton()) {
        widthConstraintSlideshowCastButton = 44;
        slideshowCastButton->setImage(pf::Image::imageNamed(n->isConnected() ? "cast_on_white" : "cast_off_white"));
    } else {
        widthConstraintSlideshowCastButton = 0;
        slideshowCastButton->setImage(nullptr);
    }
}

// ---- Images

std::shared_ptr<pf::URL> VLMomentSlideshowController::thumbnailURL(const VLMomentsDateItemPtr& item) const {
    if (!item || !momentsProxy || !item->thumbUrl()) return nullptr;
    return pf::URL::URLWithString(*item->thumbUrl(), pf::URL::URLWithString(momentsProxy->zrvDeviceBaseURL));
}

std::shared_ptr<pf::URL> VLMomentSlideshowController::fullImageURL(const VLMomentsDateItemPtr& item) const {
    if (!item || !momentsProxy || !item->url()) return nullptr;
    auto base = pf::URL::URLWithString(momentsProxy->zrvDeviceBaseURL);
    // The address is tried as it stands and escaped only if it does not parse, which leaves one
    // that is already escaped untouched. The absolute string of the result is the key for the
    // caches, the in-flight map and the failure counts, so these addresses must all be built here.
    if (auto url = pf::URL::URLWithString(*item->url(), base)) return url;
    return pf::URL::URLWithString(
        pf::stringByAddingPercentEncoding(*item->url(), pf::URLCharacterSet::URLPathAllowed()), base);
}

bool VLMomentSlideshowController::fullImageCached(const std::shared_ptr<pf::URL>& url, bool memoryOnly) {
    if (!url) return false;
    auto cache = IMXImageCache::sharedImageCache();
    // With memoryOnly the disk is never consulted. nextSlide uses that mode before showing a page,
    // while requestFullImageForIndexPath accepts a disk copy as reason not to download.
    if (cache->imageFromMemoryCacheForKey(url->absoluteString())) return true;
    return !memoryOnly && cache->imageFromDiskCacheForKey(url->absoluteString());
}

void VLMomentSlideshowController::countView(const VLMomentsDateItemPtr& item) {
    auto n = VLMomentsNeighboursCurrent();
    n->incViewCountOfItem(pf::Value(item));
    n->significantEventWithoutPrompt();
}

std::optional<pf::IndexPath> VLMomentSlideshowController::visibleIndexPath() {
    auto paths = collectionView->indexPathsForVisibleItems();
    if (paths.empty()) return std::nullopt;
    // In the middle of a scroll two pages are visible, and the one being moved towards is chosen:
    // with pages 4 and 5 on screen, forward gives 5 and backward gives 4. At rest there is one
    // page and direction does not matter.
    std::sort(paths.begin(), paths.end());
    return direction == -1 ? paths.front() : paths.back();
}

void VLMomentSlideshowController::requestFullImageForIndexPath(const std::optional<pf::IndexPath>& path,
                                                               bool offScreenAllowed) {
    if (!path) return;
    auto visible = visibleIndexPath();
    // Delayed requests after a scroll pass false, so a page the user has already left is not
    // downloaded. Prefetching passes true.
    if (!offScreenAllowed && (!visible || *visible != *path)) return;
    const auto list = currentDataSource();
    if (path->item() < 0 || path->item() >= static_cast<long>(list.size())) return;
    downloadProgressView->setHidden(true);
    auto item = list[static_cast<std::size_t>(path->item())];
    auto url = fullImageURL(item);
    std::weak_ptr<VLMomentSlideshowController> weak = strongSelf();
    // The neighbour lies in the scroll direction, fixed at the time of this call: page 5 leads to
    // 6 going forward and to 4 going back. The bounds are tested when the lambda runs, since the
    // list may have changed by then.
    const long neighbour = path->item() + direction;
    auto requestNeighbour = [weak, neighbour] {
        auto me = weak.lock();
        if (!me) return;
        if (neighbour >= 0 && neighbour < static_cast<long>(me->currentDataSource().size()))
            me->requestFullImageForIndexPath(pf::IndexPath::indexPathForItem(neighbour, 0), true);
    };
    // With nothing to download here the request passes to the neighbour, which may pass it on in
    // turn, until an image is missing or the list ends. Going through the main queue keeps a long
    // run of cached pages from nesting calls and lets other work in between.
    if (slideshowIsVideo(item) || fullImageCached(url, false)) {
        pf::DispatchQueue::main().async(requestNeighbour);
        return;
    }
    if (!url) return;
    const std::string key = url->absoluteString();
    // One download per image: a page asked again while its image comes waits for that one.
    if (fullImagesInFlight.count(key)) return;
    // Set before the download starts and erased in its completion, so both outcomes free the key
    // for a later attempt.
    fullImagesInFlight[key] = true;
    const pf::IndexPath at = *path;
    IMXWebImageManager::sharedManager()->downloadWithURL(
        url, IMXOptionLowPriority,
        [weak, at, requestNeighbour](long long received, long long expected) {
            pf::DispatchQueue::main().async([weak, at, received, expected, requestNeighbour] {
                auto me = weak.lock();
                // An unknown total length gives no fraction, and the test also prevents a division
                // by zero.
                if (!me || expected <= 0) return;
                const double progress = static_cast<double>(received) / static_cast<double>(expected);
                auto visible = me->visibleIndexPath();
                if (visible && *visible == at) {
                    me->downloadProgressView->setProgress(progress);
                    me->downloadProgressView->setHidden(false);
                }
                if (progress < 1) return;
                // Only the page on screen pulls in its neighbour when its data is complete. A
                // prefetched page does not, so downloads stay about one page ahead.
                if (visible && *visible == at) requestNeighbour();
                const double delay = visible && *visible == at ? 3 : kSlideshowNotVisibleReloadDelay;
                // Waits 3 seconds for the visible page and 0.1 for others before reloading. It is
                // posted without an owner key, so cancelling the slide timers does not remove it.
                pf::DispatchQueue::main().after(delay, [weak, at] {
                    auto again = weak.lock();
                    if (!again) return;
                    again->downloadProgressView->setHidden(true);
                    std::vector<pf::IndexPath> pages{at};
                    if (auto v = again->visibleIndexPath(); v && *v != at) pages.push_back(*v);
                    const long count = again->collectionView->numberOfItemsInSection(0);
                    // The list may have shrunk during the delay, and reloading an index beyond the
                    // pager's count would be invalid.
                    pages.erase(std::remove_if(pages.begin(), pages.end(),
                                               [count](const pf::IndexPath& p) { return p.item() >= count; }),
                                pages.end());
                    again->collectionView->reloadItemsAtIndexPaths(pages);
                });
            });
        },
        [weak, at, key, item](const pf::ImagePtr& image, const pf::ErrorPtr& error, IMXCacheSource, bool finished) {
            // Calls that are neither final nor failed are ignored, so the key stays in flight
            // until the download is settled.
            if (!finished && !error) return;
            pf::DispatchQueue::main().async([weak, at, key, item, image, error] {
                auto me = weak.lock();
                if (!me) return;
                me->fullImagesInFlight.erase(key);
                // A missing image counts as a failure even without an error. The count is kept per
                // address, and nextSlide passes the page over once it reaches 2.
                if (!image || error) ++me->failedFullImages[key];
                me->downloadProgressView->setHidden(true);
                if (at.item() < me->collectionView->numberOfItemsInSection(0))
                    me->collectionView->reloadItemsAtIndexPaths({at});
                auto visible = me->visibleIndexPath();
                if (image && visible && *visible == at) me->countView(item);
            });
        });
}

namespace {

// One switch for all instances, atomic so that it can be read on another thread than the one that
// sets it.
std::atomic<bool> slideshowCapsFullImages{true};

}  // namespace

void VLMomentSlideshowController::setCapsFullImages(bool caps) {
    slideshowCapsFullImages = caps;
}

bool VLMomentSlideshowController::capsFullImages() {
    return slideshowCapsFullImages;
}

double VLMomentSlideshowController::longestKeptSideOfImageForURL(const std::shared_ptr<IMXWebImageManager>&,
                                                                 const pf::URLPtr&) {
    return capsFullImages() ? kVLSlideshowImageCap : 0;
}

pf::ImagePtr VLMomentSlideshowController::transformDownloadedImage(const std::shared_ptr<IMXWebImageManager>&,
                                                                   const pf::ImagePtr& image, const pf::URLPtr&) {
    if (!image || !capsFullImages()) return image;
    const pf::Size size = image->size();
    // Images whose two sides are within the cap are returned untouched, which avoids a needless
    // redraw and never enlarges a small one.
    if (size.width <= kVLSlideshowImageCap && size.height <= kVLSlideshowImageCap) return image;
    // The width is the divisor of the ratio below.
    if (!(size.width > 0)) return image;
    const pf::Rect box{{0, 0}, {kVLSlideshowImageCap, kVLSlideshowImageCap}};
    // Fits the image into a square of the cap's size. One twice the cap wide and exactly the cap
    // high has ratio 0.5, so it becomes the cap wide and half the cap high.
    const pf::Size fitted = aspectFitFrameFromRect(box, size.height / size.width).size;
    auto redrawn =
        pf::redrawImage(*image, fitted, 1, pf::ImageContentMode::ScaleToFill, pf::InterpolationQuality::High);
    // If the redraw fails, the full-size image is kept instead of losing the picture.
    return redrawn ? redrawn : image;
}

// ---- Pager

long VLMomentSlideshowController::numberOfItemsInSection(const std::shared_ptr<pf::CollectionView>&, long) {
    return static_cast<long>(currentDataSource().size());
}

std::shared_ptr<pf::CollectionViewCell> VLMomentSlideshowController::cellForItemAtIndexPath(
    const std::shared_ptr<pf::CollectionView>& cv, const pf::IndexPath& p) {
    auto cell = std::dynamic_pointer_cast<VLMomentSlideCell>(
        cv->dequeueReusableCellWithReuseIdentifier(kVLMomentSlideCellIdentifier, p));
    if (!cell) return nullptr;
    // Makes sure a newly created cell is wired before it is filled; for a reused one the call
    // returns at once.
    cell->awakeFromNib();
    cell->cellDelegate = std::static_pointer_cast<MomentsSlideCellDelegate>(strongSelf());
    const auto list = currentDataSource();
    if (p.item() < 0 || p.item() >= static_cast<long>(list.size())) return cell;
    auto item = list[static_cast<std::size_t>(p.item())];
    const bool video = slideshowIsVideo(item);
    cell->playOverlayImage->setHidden(!video);
    cell->playOverlayButton->setEnabled(video);
    // A photo's page takes the taps itself.
    cell->playOverlayButton->setHidden(!video);
    cell->photoOverlayImage->setHidden(true);
    // A reused cell still carries the previous item's picture, overlays and colour, so these are
    // reset before anything new is known.
    cell->imageViewHolder->setImage(nullptr);
    cell->setBackgroundColor(pf::Color::blackColor());
    auto cache = IMXImageCache::sharedImageCache();
    auto image = [&](const std::shared_ptr<pf::URL>& url) -> pf::ImagePtr {
        if (!url) return nullptr;
        if (auto i = cache->imageFromMemoryCacheForKey(url->absoluteString())) return i;
        return cache->imageFromDiskCacheForKey(url->absoluteString());
    };
    if (auto thumb = image(thumbnailURL(item))) {
        cell->imageViewHolder->setImage(thumb);
    } else if (video) {
        cell->setBackgroundColor(pf::Color::blackColor());
    } else {
        cell->photoOverlayImage->setHidden(false);
        cell->setBackgroundColor(pf::Color::colorWithRed(0.2, 0.2, 0.2, 1));
    }
    if (!video) {
        // A reused cell may still be zoomed in from its last photo. At scale 1, layoutSubviews can
        // also fit the image to the page again.
        cell->scrollView->setZoomScale(1);
        if (auto full = image(fullImageURL(item))) {
            cell->imageViewHolder->setImage(full);
            cell->photoOverlayImage->setHidden(true);
            cell->setBackgroundColor(pf::Color::blackColor());
            countView(item);
        }
    }
    return cell;
}

void VLMomentSlideshowController::scrollToIndex(long index, bool animated) {
    // Checked against the collection view's count, not the list, because the list may have grown
    // before the pager reloaded.
    if (index < 0 || index >= collectionView->numberOfItemsInSection(0)) return;
    collectionView->scrollToItemAtIndexPath(pf::IndexPath::indexPathForItem(index, 0),
                                            pf::kCollectionViewScrollPositionCenteredHorizontally, animated);
}

void VLMomentSlideshowController::centerCurrentPage() {
    flowLayout->setItemSize(view()->bounds().size);
    // Page offsets depend on the item size, so the new layout has to be in place before scrolling.
    collectionView->layoutIfNeeded();
    scrollToIndex(currentIndexPath.item(), false);
}

void VLMomentSlideshowController::scrollViewDidScroll(const std::shared_ptr<pf::ScrollView>& sv) {
    // While the slideshow is off, any movement drops timers left from an earlier run. While it is
    // on they are kept, since its own scrolls come through here too.
    if (!slideshowRunning) pf::RunLoop::main().cancelPreviousPerformRequests(this);
    const double x = sv->contentOffset().x;
    // An unchanged offset keeps the last direction, so a resting pager still knows which way to
    // prefetch.
    if (x < lastContentOffset) direction = -1;
    if (x > lastContentOffset) direction = 1;
    lastContentOffset = x;
}

void VLMomentSlideshowController::scrollViewDidEndScrollingAnimation(const std::shared_ptr<pf::ScrollView>&) {
    if (donePressed) return;
    // Follows a programmatic scroll. The timer armed together with that scroll is replaced by the
    // one below, so a single advance is pending and the interval starts after the animation.
    pf::RunLoop::main().cancelPreviousPerformRequests(this);
    if (auto v = visibleIndexPath()) currentIndexPath = *v;
    updateTitle();
    std::weak_ptr<VLMomentSlideshowController> weak = strongSelf();
    const pf::IndexPath at = currentIndexPath;
    // Waits a second and then asks only if the page is still visible, so pages passed quickly cost
    // no download.
    pf::DispatchQueue::main().after(kSlideshowRequestDelay, [weak, at] {
        if (auto me = weak.lock()) me->requestFullImageForIndexPath(at, false);
    });
    if (!slideshowRunning) return;
    pf::RunLoop::main().after(static_cast<double>(slideshowTimer), this, [weak] {
        if (auto me = weak.lock()) me->nextSlide();
    });
}

void VLMomentSlideshowController::scrollViewDidEndDecelerating(const std::shared_ptr<pf::ScrollView>&) {
    if (auto v = visibleIndexPath()) currentIndexPath = *v;
    updateTitle();
    downloadProgressView->setHidden(true);
    // This callback follows a swipe by the user, which ends the slideshow; a programmatic scroll
    // ends in the method above and keeps it running.
    setSlideshowOn(false);
    std::weak_ptr<VLMomentSlideshowController> weak = strongSelf();
    const pf::IndexPath at = currentIndexPath;
    pf::DispatchQueue::main().after(kSlideshowRequestDelay, [weak, at] {
        if (auto me = weak.lock()) me->requestFullImageForIndexPath(at, false);
    });
}

void VLMomentSlideshowController::viewWillLayoutSubviews() {
    VLBackgroundPlaybackViewController::viewWillLayoutSubviews();
    if (freshStart || donePressed || !collectionView) return;
    // Taken before the size changes, because the same offset then means another page: index 3 at
    // width 320 lies at 960, which is index 2 at width 480.
    displayedIndexPath = visibleIndexPath();
    if (flowLayout->itemSize() != view()->bounds().size) {
        flowLayout->setItemSize(view()->bounds().size);
        collectionView->setFrame(view()->bounds());
        flowLayout->invalidateLayout();
        std::weak_ptr<VLMomentSlideshowController> weak = strongSelf();
        // Posted so that the scroll runs after this layout pass, when the pages have their new
        // width.
        pf::DispatchQueue::main().async([weak] {
            auto me = weak.lock();
            if (me && me->displayedIndexPath) me->scrollToIndex(me->displayedIndexPath->item(), false);
        });
    }
}

void VLMomentSlideshowController::viewDidLayoutSubviews() {
    VLBackgroundPlaybackViewController::viewDidLayoutSubviews();
    // Runs for the first layout only, when the view has its real size and the opening page can be
    // placed. Clearing freshStart hands later size changes to viewWillLayoutSubviews.
    if (!freshStart || donePressed || !collectionView) return;
    collectionView->setFrame(view()->bounds());
    centerCurrentPage();
    freshStart = false;
}
