#pragma once

// The base of the two photo-library screens (album list and album contents):
// it owns the caching image manager and keeps it preheated for a window
// three screen-heights tall around the visible area, sizes the grid and list
// cells per device, keeps each screen's list style and sort choice in the
// user defaults under the screen's own keys, borrows the root screen's action
// bar and answers the content-screen questions every screen answers
// (content type 10 marks the photo library). Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/actionbar/VLActionBarProxy.h"
#include "app/content/VLDataDisplayHandler.h"
#include "app/content/VLOperationPerformer.h"
#include "platform/media/AssetCollection.h"
#include "platform/media/ImageManager.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/ViewController.h"

class VLBaseItem;
class VLDisplayProxy;
namespace pf {
class URL;
}  // namespace pf

/// The photo library's content types: the album list and an album's contents.
inline constexpr unsigned long kVLMediaLibraryAlbumsContentType = 10;
inline constexpr unsigned long kVLMediaLibraryAlbumContentContentType = 11;
/// The browse screen's active controller type while the photo library shows.
inline constexpr long kVLMediaLibraryActiveControllerType = 7;
/// Thumbnails are asked for at these sizes in points, never scaled by the screen.
inline constexpr double kVLMediaLibraryGridThumbnailSide = 100;
inline constexpr double kVLMediaLibraryListThumbnailSide = 50;

inline constexpr char kVLMediaLibraryThumbCellIdentifier[] = "MediaLibraryThumbCell";
inline constexpr char kVLMediaLibraryListCellIdentifier[] = "MediaLibraryListCell";
inline constexpr char kVLMediaLibrarySectionHeaderIdentifier[] = "MediaLibrarySectionHeader";

/// The root screen's action bar as these screens use it (its states: 0 default, 1 selecting).
class VLMediaLibraryActionBar {
public:
    virtual ~VLMediaLibraryActionBar() = default;
    virtual void setProxyDelegate(const std::shared_ptr<VLDataDisplayHandler>& delegate) = 0;
    virtual void updateActionBarState() = 0;
    virtual void refreshActionItems() = 0;
    virtual void layoutForState(long state) = 0;
    virtual long actionBarState() const = 0;
    virtual void setSmallDisplay(bool small) = 0;
    virtual void showSelectedItemsNumberInHintBar(long count, bool animated) = 0;
    /// The bar as the operation performer reaches it; none when it has no such face.
    virtual std::shared_ptr<VLActionBarProxyInterface> proxyInterface() const { return nullptr; }
};

/// The root screens that lend their action bar: the tablet's main screen, the phone's browse screen.
class VLMediaLibraryRootScreens {
public:
    virtual ~VLMediaLibraryRootScreens() = default;
    /// None when there is no such screen or it has no bar.
    virtual std::shared_ptr<VLMediaLibraryActionBar> mainScreenActionBar() = 0;
    virtual std::shared_ptr<VLMediaLibraryActionBar> browseScreenActionBar() = 0;
    virtual void setBrowseActiveControllerType(long type) = 0;
    /// The root screen that presents the global screens: the main screen, else the browse screen.
    virtual std::shared_ptr<VLPresentationProxy> presentationProxy() { return nullptr; }
    /// The view the bar's menus show in: the main screen's when its bar is the one lent, else the browse screen's.
    virtual std::shared_ptr<pf::View> displayWindow(bool mainScreensBar) {
        (void)mainScreensBar;
        return nullptr;
    }
    /// What playing presents on: the main screen on a tablet, the browse screen on a phone.
    virtual std::shared_ptr<pf::ViewController> defaultPresentationController() { return nullptr; }
    /// The now-playing button: the main screen's.
    virtual void showNowPlaying(const pf::ObjectPtr& sender) { (void)sender; }
};

/// Where the screens find the root screens (none: no action bar).
void VLMediaLibrarySetRootScreens(std::shared_ptr<VLMediaLibraryRootScreens> roots);
std::shared_ptr<VLMediaLibraryRootScreens> VLMediaLibraryRootScreensNow();

/// What changes between an old and a new preheat area: the bands to add and to remove.
struct VLMediaLibraryRectDifference {
    std::vector<pf::Rect> added;
    std::vector<pf::Rect> removed;
};
VLMediaLibraryRectDifference VLMediaLibraryDifferenceOfRects(const pf::Rect& oldRect, const pf::Rect& newRect);

class VLMediaLibraryBase : public pf::ViewController,
                           public pf::CollectionViewDataSource,
                           public pf::CollectionViewDelegateFlowLayout,
                           public VLActionBarProxyDelegate {
public:
    VLMediaLibraryBase();
    ~VLMediaLibraryBase() override;

    // ---- Life cycle
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void didReceiveMemoryWarning() override;
    void scrollViewDidScroll(const std::shared_ptr<pf::ScrollView>& scrollView) override;

    // ---- Settings, read on every access
    bool listLayout() const;
    void setListLayout(bool list);
    unsigned long sortingType() const;
    void setSortingType(unsigned long type);
    bool sortingOrder() const;
    void setSortingOrder(bool ascending);
    const std::string& userDefaultsLayoutKey() const { return layoutKey_; }
    const std::string& userDefaultsSortingKey() const { return sortingKey_; }
    const std::string& userDefaultsSortingOrderKey() const { return sortingOrderKey_; }
    /// YES while the action bar is selecting (state 1).
    bool editMode() const;

    // ---- Preheating
    void resetCachedAssets();
    void updateCachedAssets();
    const pf::Rect& previousPreheatRect() const { return previousPreheatRect_; }
    /// The assets at the index paths' items; none at all when there are more paths than assets.
    std::vector<pf::AssetPtr> assetsAtIndexPaths(const std::vector<pf::IndexPath>& indexPaths) const;

    const pf::CachingImageManagerPtr& imageManager() const { return imageManager_; }
    const std::shared_ptr<pf::CollectionView>& collectionView() const { return collectionView_; }
    const std::shared_ptr<pf::CollectionViewFlowLayout>& collectionViewLayout() const { return layout_; }
    const pf::AssetFetchResultPtr& assetsFetchResults() const { return assetsFetchResults_; }
    void setAssetsFetchResults(pf::AssetFetchResultPtr results) { assetsFetchResults_ = std::move(results); }
    const std::shared_ptr<VLMediaLibraryActionBar>& borrowedActionBar() const { return actionBar_; }

    // ---- Flow layout
    std::optional<pf::Size> sizeForItemAtIndexPath(const std::shared_ptr<pf::CollectionView>& collectionView,
                                                   const std::shared_ptr<pf::CollectionViewLayout>& layout,
                                                   const pf::IndexPath& indexPath) override;
    std::optional<pf::EdgeInsets> insetForSectionAtIndex(const std::shared_ptr<pf::CollectionView>& collectionView,
                                                         const std::shared_ptr<pf::CollectionViewLayout>& layout,
                                                         long section) override;
    std::optional<double> minimumLineSpacingForSectionAtIndex(const std::shared_ptr<pf::CollectionView>& collectionView,
                                                              const std::shared_ptr<pf::CollectionViewLayout>& layout,
                                                              long section) override;

    // ---- Data source defaults (the subclasses give the content)
    long numberOfItemsInSection(const std::shared_ptr<pf::CollectionView>& collectionView, long section) override;
    std::shared_ptr<pf::CollectionViewCell> cellForItemAtIndexPath(
        const std::shared_ptr<pf::CollectionView>& collectionView, const pf::IndexPath& indexPath) override;
    /// The section header ("MediaLibrarySectionHeader").
    std::shared_ptr<pf::CollectionReusableView> viewForSupplementaryElementOfKind(
        const std::shared_ptr<pf::CollectionView>& collectionView, const std::string& kind,
        const pf::IndexPath& indexPath) override;

    // ---- Content-screen answers
    std::shared_ptr<VLDisplayProxy> displayProxy() const override { return displayProxy_; }
    std::shared_ptr<VLOperationPerformer> operationPerformer() const override { return operationPerformer_; }
    // The operation performer's own questions.
    void presentViewController(const std::shared_ptr<pf::ViewController>& controller, bool animated,
                               std::function<void()> completion) override {
        pf::ViewController::presentViewController(controller, animated, std::move(completion));
    }
    VLPlaylistOperationCompletionBlock playlistOperationCompletionBlock() override { return nullptr; }
    bool isLocalContent() const override { return true; }
    bool isDuringSearch() const override { return false; }
    bool inSlideshowMusicSelection() const override { return false; }
    bool inAddingItemsToExistingPlaylist() const override { return false; }
    bool itemsAvailable() const override { return false; }
    bool canProceedWithSelectedAction() const override { return true; }
    virtual bool shouldShowNowPlaying() const { return true; }
    virtual unsigned long contentType() const { return kVLMediaLibraryAlbumsContentType; }
    virtual unsigned long filteringContentType() const { return contentType(); }
    long validSelectedItemsCount() const override;
    bool deviceConnectionOK() const override;
    bool deviceScanningComplete() const override;
    void reloadData() override;
    void reloadDisplayData() override;
    void onPlay(const pf::ObjectPtr& sender) override;
    void removeOverlay(bool animated) override;
    void flushSelectionsAndReturnToDefault() override;
    void updateLayoutSpecificLook() override;
    void updateTitle() override;
    void markAllCellsSelected(bool selected) override;
    void returnToPreviousScreen() override;
    // The bar's own questions.
    std::shared_ptr<VLActionBarProxyInterface> actionBarProxy() const override;
    std::shared_ptr<VLPresentationProxy> presentationProxy() const override;
    std::shared_ptr<pf::View> displayWindow() const override;
    void showNowPlaying(const pf::ObjectPtr& sender) override;
    // What playing and the playlist handler ask (the play handlers, through the screen's playback).
    std::optional<pf::ObjectPtr> defaultPresentationController() override;
    /// The photos the viewer pages through; none here.
    virtual std::vector<std::shared_ptr<VLBaseItem>> retrieveDisplayedPictureItems() const { return {}; }
    /// The open-in menu of a file; nothing here.
    virtual void showDocumentViewerWithURL(const std::shared_ptr<pf::URL>& url) { (void)url; }

protected:
    /// Each subclass names its keys when it is made.
    void setUserDefaultsKeys(std::string layout, std::string sorting, std::string order);
    /// Deselects every selected cell, not animated.
    void deselectAllCells();
    std::shared_ptr<VLMediaLibraryBase> sharedBase();

private:
    void setupDelegates();

    std::string layoutKey_;
    std::string sortingKey_;
    std::string sortingOrderKey_;
    pf::CachingImageManagerPtr imageManager_;
    pf::Rect previousPreheatRect_;
    std::shared_ptr<pf::CollectionView> collectionView_;
    std::shared_ptr<pf::CollectionViewFlowLayout> layout_;
    pf::AssetFetchResultPtr assetsFetchResults_;
    std::shared_ptr<VLDisplayProxy> displayProxy_;
    std::shared_ptr<VLOperationPerformer> operationPerformer_;
    std::shared_ptr<VLMediaLibraryActionBar> actionBar_;
    /// The bar lent is the tablet main screen's (else the phone browse screen's).
    bool mainScreensBar_ = false;
};
