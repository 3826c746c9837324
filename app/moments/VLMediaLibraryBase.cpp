/*
 * Gives a photo-library screen its collection view, borrowed action bar, thumbnail preheating and
 * stored layout and sort settings. viewDidLoad builds the views and the image manager, then takes
 * a bar from the globally registered root screens, so these must be set before the screen loads if
 * it is to have one. Appearing and scrolling lead to updateCachedAssets, which compares the new
 * preheat area with the remembered one and caches only the difference. The size, inset, spacing
 * and cell methods read the layout setting through listLayout on each call, which also passes it
 * to the display proxy.
 */
#include "app/moments/VLMediaLibraryBase.h"

#include <cmath>
#include <mutex>

#include "app/actionbar/VLActionBarEnvironment.h"
#include "app/content/VLDisplayProxy.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/moments/VLMediaLibraryFlowLayout.h"
#include "app/moments/VLMediaLibraryThumbCell.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"

namespace {

std::mutex& mediaLibraryRootsMutex() {
    static std::mutex m;
    return m;
}

// Reach this only with mediaLibraryRootsMutex held, as the two functions below do; the reference
// itself gives no protection.
std::shared_ptr<VLMediaLibraryRootScreens>& mediaLibraryRoots() {
    static std::shared_ptr<VLMediaLibraryRootScreens> roots;
    return roots;
}

bool mediaLibraryOnPad() {
    return pf::Device::currentDevice()->userInterfaceIdiom() == pf::UserInterfaceIdiom::Pad;
}

/// The area thumbnails are kept ready for: the visible bounds and half their height above and below.
pf::Rect mediaLibraryPreheatArea(const pf::Rect& bounds) {
    // A negative inset grows the rectangle: bounds from 0 to 600 give an area from -300 to 900,
    // with the same middle.
    return bounds.insetBy(0, -0.5 * bounds.height());
}

}  // namespace

// A screen that has already loaded keeps the bar it borrowed in setupDelegates. The presentation
// and window answers look the roots up on each call and so follow a change at once.
void VLMediaLibrarySetRootScreens(std::shared_ptr<VLMediaLibraryRootScreens> roots) {
    std::lock_guard lock(mediaLibraryRootsMutex());
    mediaLibraryRoots() = std::move(roots);
}

// Returns a copy of the pointer, so the roots stay alive for the caller after the lock is
// released, even if they are replaced meanwhile.
std::shared_ptr<VLMediaLibraryRootScreens> VLMediaLibraryRootScreensNow() {
    std::lock_guard lock(mediaLibraryRootsMutex());
    return mediaLibraryRoots();
}

// Compares vertical extents only; the bands take their x and width from the new rectangle. An old
// area from 0 to 1200 and a new one from 300 to 1500 give the added band 1200 to 1500 and the
// removed band 0 to 300.
VLMediaLibraryRectDifference VLMediaLibraryDifferenceOfRects(const pf::Rect& oldRect, const pf::Rect& newRect) {
    VLMediaLibraryRectDifference d;
    // An empty area (the zero rectangle after a reset) shares nothing with the new one.
    if (oldRect.isEmpty() || !oldRect.intersects(newRect)) {
        d.added.push_back(newRect);
        d.removed.push_back(oldRect);
        return d;
    }
    const double x = newRect.minX(), w = newRect.width();
    const double oldTop = oldRect.minY(), oldBottom = oldRect.maxY();
    const double newTop = newRect.minY(), newBottom = newRect.maxY();
    // The four tests are independent: an area that grows at both ends gives two added bands, and
    // equal edges give none.
    if (newBottom > oldBottom) d.added.push_back(pf::Rect(x, oldBottom, w, newBottom - oldBottom));
    if (oldTop > newTop) d.added.push_back(pf::Rect(x, newTop, w, oldTop - newTop));
    if (newBottom < oldBottom) d.removed.push_back(pf::Rect(x, newBottom, w, oldBottom - newBottom));
    if (oldTop < newTop) d.removed.push_back(pf::Rect(x, oldTop, w, newTop - oldTop));
    return d;
}

VLMediaLibraryBase::VLMediaLibraryBase() = default;
VLMediaLibraryBase::~VLMediaLibraryBase() = default;

// shared_from_this needs the screen to be owned by a shared_ptr already, so this cannot be called
// from a constructor.
std::shared_ptr<VLMediaLibraryBase> VLMediaLibraryBase::sharedBase() {
    return std::dynamic_pointer_cast<VLMediaLibraryBase>(shared_from_this());
}

// The settings below read and write under these names, so they must be set before the first
// access, and two screens with the same names would share their settings.
void VLMediaLibraryBase::setUserDefaultsKeys(std::string layout, std::string sorting, std::string order) {
    layoutKey_ = std::move(layout);
    sortingKey_ = std::move(sorting);
    sortingOrderKey_ = std::move(order);
}

// ---- Settings

bool VLMediaLibraryBase::listLayout() const {
    // Reading also has an effect: the stored style is handed to the display proxy, which keeps the
    // two in step. viewWillAppear calls this for that effect alone.
    const bool list = pf::UserDefaults::standardUserDefaults()->boolForKey(layoutKey_);
    if (displayProxy_)
        displayProxy_->setListStylePerformPersistListStyle(list ? VLListStyleList : VLListStyleThumbnails, false);
    return list;
}

void VLMediaLibraryBase::setListLayout(bool list) {
    pf::UserDefaults::standardUserDefaults()->setBool(list, layoutKey_);
    if (displayProxy_)
        displayProxy_->setListStylePerformPersistListStyle(list ? VLListStyleList : VLListStyleThumbnails, false);
}

unsigned long VLMediaLibraryBase::sortingType() const {
    const long stored = pf::UserDefaults::standardUserDefaults()->integerForKey(sortingKey_);
    // A negative stored value reads as 0; a plain cast would turn -1 into the largest unsigned
    // long.
    return stored > 0 ? static_cast<unsigned long>(stored) : 0;
}

void VLMediaLibraryBase::setSortingType(unsigned long type) {
    auto defaults = pf::UserDefaults::standardUserDefaults();
    defaults->setInteger(static_cast<long>(type), sortingKey_);
    defaults->synchronize();
}

bool VLMediaLibraryBase::sortingOrder() const {
    return pf::UserDefaults::standardUserDefaults()->boolForKey(sortingOrderKey_);
}

void VLMediaLibraryBase::setSortingOrder(bool ascending) {
    auto defaults = pf::UserDefaults::standardUserDefaults();
    defaults->setBool(ascending, sortingOrderKey_);
    defaults->synchronize();
    // The display proxy takes the order as a mode number: 1 for ascending, 2 for descending.
    if (displayProxy_) displayProxy_->setContentOrderMode(ascending ? 1 : 2);
}

bool VLMediaLibraryBase::editMode() const {
    // Without a borrowed bar the screen is never in edit mode.
    return actionBar_ && actionBar_->actionBarState() == 1;
}

// ---- Life cycle

void VLMediaLibraryBase::viewDidLoad() {
    pf::ViewController::viewDidLoad();
    // The layout comes first because the collection view is created with it, and
    // updateCachedAssets later asks it which items lie in a band.
    layout_ = VLMediaLibraryFlowLayout::create();
    collectionView_ = pf::CollectionView::create(view()->bounds(), layout_);
    collectionView_->setAutoresizingMask(pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleHeight);
    // Grid and list cells share one class but have separate identifiers, so a cell made for one
    // layout is not reused in the other. Both must be registered before cellForItemAtIndexPath
    // dequeues them.
    collectionView_->registerClassForCellWithReuseIdentifier<VLMediaLibraryThumbCell>(
        kVLMediaLibraryThumbCellIdentifier);
    collectionView_->registerClassForCellWithReuseIdentifier<VLMediaLibraryThumbCell>(
        kVLMediaLibraryListCellIdentifier);
    collectionView_->registerClassForSupplementaryViewOfKind<VLMediaLibraryHeaderView>(
        pf::kCollectionElementKindSectionHeader, kVLMediaLibrarySectionHeaderIdentifier);
    view()->addSubview(collectionView_);
    auto self = sharedBase();
    collectionView_->setDataSource(self);
    collectionView_->setDelegate(self);
    imageManager_ = pf::CachingImageManager::create();
    resetCachedAssets();
    setupDelegates();
}

// The main screen's bar wins; the browse screen's is taken only when there is none, and only then
// is the browse screen told its active type. With neither, actionBar_ stays null, which is why its
// uses are guarded. The display proxy and the performer are made in any case.
void VLMediaLibraryBase::setupDelegates() {
    auto self = sharedBase();
    if (auto roots = VLMediaLibraryRootScreensNow()) {
        if (auto main = roots->mainScreenActionBar()) {
            actionBar_ = main;
            mainScreensBar_ = true;
        } else if (auto browse = roots->browseScreenActionBar()) {
            actionBar_ = browse;
            roots->setBrowseActiveControllerType(kVLMediaLibraryActiveControllerType);
            actionBar_->setSmallDisplay(true);
        }
    }
    if (actionBar_) actionBar_->setProxyDelegate(self);
    displayProxy_ = VLDisplayProxy::create();
    displayProxy_->setDisplayProxyDelegate(self);
    operationPerformer_ = VLOperationPerformer::create();
    operationPerformer_->setOperatorPerformerDelegate(self);
}

void VLMediaLibraryBase::viewWillAppear(bool animated) {
    pf::ViewController::viewWillAppear(animated);
    if (actionBar_) {
        // The bar is shared, and another screen may have made itself its delegate since this one
        // loaded. Claiming it back comes first, so that the state and items are refreshed with
        // this screen as delegate.
        actionBar_->setProxyDelegate(sharedBase());
        actionBar_->updateActionBarState();
        actionBar_->refreshActionItems();
    }
    // The delayed block holds only a weak pointer, so it neither keeps a dismissed screen alive
    // nor touches one that is gone.
    std::weak_ptr<VLMediaLibraryBase> weak = sharedBase();
    pf::DispatchQueue::main().after(1, [weak] {
        auto self = weak.lock();
        if (!self) return;
        (void)self->listLayout();
        if (self->actionBar_) self->actionBar_->layoutForState(0);
    });
}

void VLMediaLibraryBase::viewDidAppear(bool animated) {
    pf::ViewController::viewDidAppear(animated);
    // updateCachedAssets does nothing while the view has no window, so the first preheating waits
    // until the screen has appeared.
    updateCachedAssets();
    if (collectionView_) collectionView_->reloadData();
}

void VLMediaLibraryBase::didReceiveMemoryWarning() {
    pf::ViewController::didReceiveMemoryWarning();
    resetCachedAssets();
}

void VLMediaLibraryBase::scrollViewDidScroll(const std::shared_ptr<pf::ScrollView>&) {
    updateCachedAssets();
}

// ---- Preheating

void VLMediaLibraryBase::resetCachedAssets() {
    // The remembered area stands for what is cached, so both are cleared together. If the old area
    // were kept, the next update would skip bands whose thumbnails were just dropped.
    if (imageManager_) imageManager_->stopCachingImagesForAllAssets();
    previousPreheatRect_ = pf::kRectZero;
}

std::vector<pf::AssetPtr> VLMediaLibraryBase::assetsAtIndexPaths(const std::vector<pf::IndexPath>& indexPaths) const {
    std::vector<pf::AssetPtr> assets;
    const std::size_t count = assetsFetchResults_ ? assetsFetchResults_->count() : 0;
    // More paths than assets: the paths are not of these assets (the album list's case).
    if (indexPaths.empty() || indexPaths.size() > count) return assets;
    // Only the item number counts, the section is ignored. Items outside the fetch result are
    // skipped, so the answer can be shorter than the list of paths.
    for (const auto& path : indexPaths) {
        if (path.item() < 0 || static_cast<std::size_t>(path.item()) >= count) continue;
        assets.push_back(assetsFetchResults_->objectAtIndex(static_cast<std::size_t>(path.item())));
    }
    return assets;
}

void VLMediaLibraryBase::updateCachedAssets() {
    if (!isViewLoaded() || !view()->window() || !collectionView_ || !imageManager_) return;
    const pf::Rect bounds = collectionView_->bounds();
    const pf::Rect preheat = mediaLibraryPreheatArea(bounds);
    // The middle must move by more than a third of the visible height: at 600 points, a shift of
    // 200 is ignored and 201 is acted on. After a reset the old middle is 0 and the new one at the
    // top is 300, so the first update goes through.
    const double delta = std::abs(preheat.midY() - previousPreheatRect_.midY());
    if (delta <= bounds.height() / 3) return;

    const auto difference = VLMediaLibraryDifferenceOfRects(previousPreheatRect_, preheat);
    auto pathsIn = [this](const std::vector<pf::Rect>& rects) {
        std::vector<pf::IndexPath> paths;
        for (const auto& rect : rects)
            for (const auto& a : layout_->layoutAttributesForElementsInRect(rect)) paths.push_back(a->indexPath());
        return paths;
    };
    // Starting and stopping use the same size, mode and options, so that the stop refers to the
    // same thumbnails that were started.
    const pf::Size target{kVLMediaLibraryGridThumbnailSide, kVLMediaLibraryGridThumbnailSide};
    imageManager_->startCachingImagesForAssets(assetsAtIndexPaths(pathsIn(difference.added)), target,
                                               pf::ImageContentMode::AspectFill, nullptr);
    imageManager_->stopCachingImagesForAssets(assetsAtIndexPaths(pathsIn(difference.removed)), target,
                                              pf::ImageContentMode::AspectFill, nullptr);
    // Stored only when an update was made, so small scrolls add up: at 600 points, a move of 150
    // is ignored, but a further 100 makes 250 and triggers the update.
    previousPreheatRect_ = preheat;
}

// ---- Flow layout

std::optional<pf::Size> VLMediaLibraryBase::sizeForItemAtIndexPath(
    const std::shared_ptr<pf::CollectionView>& collectionView, const std::shared_ptr<pf::CollectionViewLayout>&,
    const pf::IndexPath&) {
    const bool pad = mediaLibraryOnPad();
    if (listLayout()) {
        // The 2 points are the left and right insets of 1 that insetForSectionAtIndex gives in
        // list layout; change them together. A width of 768 gives rows of 766.
        const double width = collectionView ? collectionView->bounds().width() - 2 : 0;
        return pf::Size{width, pad ? 70.0 : 60.0};
    }
    return pad ? pf::Size{140, 200} : pf::Size{100, 144};
}

std::optional<pf::EdgeInsets> VLMediaLibraryBase::insetForSectionAtIndex(
    const std::shared_ptr<pf::CollectionView>&, const std::shared_ptr<pf::CollectionViewLayout>&, long) {
    return listLayout() ? pf::EdgeInsets{0, 1, 1, 1} : pf::EdgeInsets{1, 4, 1, 4};
}

std::optional<double> VLMediaLibraryBase::minimumLineSpacingForSectionAtIndex(
    const std::shared_ptr<pf::CollectionView>&, const std::shared_ptr<pf::CollectionViewLayout>&, long) {
    return listLayout() ? 1.0 : 4.0;
}

long VLMediaLibraryBase::numberOfItemsInSection(const std::shared_ptr<pf::CollectionView>&, long) {
    return 0;
}

std::shared_ptr<pf::CollectionViewCell> VLMediaLibraryBase::cellForItemAtIndexPath(
    const std::shared_ptr<pf::CollectionView>& collectionView, const pf::IndexPath& indexPath) {
    return collectionView->dequeueReusableCellWithReuseIdentifier(
        listLayout() ? kVLMediaLibraryListCellIdentifier : kVLMediaLibraryThumbCellIdentifier, indexPath);
}

std::shared_ptr<pf::CollectionReusableView> VLMediaLibraryBase::viewForSupplementaryElementOfKind(
    const std::shared_ptr<pf::CollectionView>& collectionView, const std::string& kind,
    const pf::IndexPath& indexPath) {
    return collectionView->dequeueReusableSupplementaryViewOfKind(kind, kVLMediaLibrarySectionHeaderIdentifier,
                                                                  indexPath);
}

// ---- Content-screen answers

long VLMediaLibraryBase::validSelectedItemsCount() const {
    return assetsFetchResults_ ? static_cast<long>(assetsFetchResults_->count()) : 0;
}

bool VLMediaLibraryBase::deviceConnectionOK() const {
    // The two answers differ when there is no environment: the connection then counts as not OK,
    // but scanning counts as complete.
    auto environment = VLActionBarEnvironment::current();
    return environment && environment->serviceOK() == 1;
}

bool VLMediaLibraryBase::deviceScanningComplete() const {
    auto environment = VLActionBarEnvironment::current();
    return !environment || !environment->isScanning();
}

void VLMediaLibraryBase::reloadData() {
    if (collectionView_) collectionView_->reloadData();
}

void VLMediaLibraryBase::reloadDisplayData() {
    reloadData();
}

void VLMediaLibraryBase::onPlay(const pf::ObjectPtr&) {
    reloadData();
    if (actionBar_) actionBar_->refreshActionItems();
}

void VLMediaLibraryBase::deselectAllCells() {
    if (!collectionView_) return;
    for (const auto& path : collectionView_->indexPathsForSelectedItems())
        collectionView_->deselectItemAtIndexPath(path, false);
}

void VLMediaLibraryBase::removeOverlay(bool) {
    deselectAllCells();
}

void VLMediaLibraryBase::flushSelectionsAndReturnToDefault() {
    // While the bar is selecting the selection is kept, and without a bar nothing is deselected
    // either.
    if (actionBar_ && actionBar_->actionBarState() == 0) deselectAllCells();
}

void VLMediaLibraryBase::updateLayoutSpecificLook() {
    if (actionBar_) actionBar_->layoutForState(0);
    // Here the style goes from the display proxy into the user defaults, the reverse of
    // listLayout. It must be stored before the layout is invalidated, since the size methods read
    // the stored value. Without a proxy the grid is stored.
    setListLayout(displayProxy_ && displayProxy_->listStyle() == VLListStyleList);
    if (layout_) layout_->invalidateLayout();
}

void VLMediaLibraryBase::updateTitle() {
    if (displayProxy_) displayProxy_->setDisplayTitle(VLLocalizedString("Media Library"));
}

void VLMediaLibraryBase::markAllCellsSelected(bool selected) {
    markDataAsSelected(selected);
}

std::shared_ptr<VLActionBarProxyInterface> VLMediaLibraryBase::actionBarProxy() const {
    return actionBar_ ? actionBar_->proxyInterface() : nullptr;
}

std::shared_ptr<VLPresentationProxy> VLMediaLibraryBase::presentationProxy() const {
    auto roots = VLMediaLibraryRootScreensNow();
    return roots ? roots->presentationProxy() : nullptr;
}

std::shared_ptr<pf::View> VLMediaLibraryBase::displayWindow() const {
    auto roots = VLMediaLibraryRootScreensNow();
    // The flag set in setupDelegates picks the view, so menus show on the screen whose bar was
    // borrowed.
    return roots ? roots->displayWindow(mainScreensBar_) : nullptr;
}

void VLMediaLibraryBase::showNowPlaying(const pf::ObjectPtr& sender) {
    if (auto roots = VLMediaLibraryRootScreensNow()) roots->showNowPlaying(sender);
}

std::optional<pf::ObjectPtr> VLMediaLibraryBase::defaultPresentationController() {
    auto roots = VLMediaLibraryRootScreensNow();
    auto controller = roots ? roots->defaultPresentationController() : nullptr;
    // The optional is filled even when there is no controller; it then holds a null pointer, so a
    // caller must test the inner value too.
    return pf::ObjectPtr(std::dynamic_pointer_cast<pf::Object>(controller));
}

void VLMediaLibraryBase::returnToPreviousScreen() {
    auto navigation = navigationController();
    // Pops only when another screen lies beneath; as the root of its stack, this screen stays.
    if (navigation && navigation->viewControllers().size() > 1) navigation->popViewControllerAnimated(true);
}
