#pragma once

// The base of the two moments screens, the timeline and the day grid: it owns
// the collection view (each subclass is its data source), looks items up,
// runs the selection mode with its edit overlay, plays, downloads, shares and
// deletes the selection, follows running downloads, updates the moments
// cache after a delete and opens the slideshow. Its answers to the action
// bar, its panels, the cast button, the filters and the search are in
// VLMomentsPlayerController+Presenter.cpp. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/actionbar/VLActionBarProxy.h"
#include "app/content/VLDataDisplayHandler.h"
#include "app/core/VLMomentsDateItem.h"
#include "app/core/VLMomentsDateSummary.h"
#include "app/core/VLMomentsRoot.h"
#include "app/http/IMXWebImageManagerDelegate.h"
#include "app/moments/VLMomentsProxy.h"
#include "app/search/VLAdvancedSearchDelegate.h"
#include "app/search/VLFiltersHintBarViewController.h"
#include "app/search/VLFiltersProxy.h"
#include "app/toolkit/VLBackgroundPlaybackViewController.h"
#include "platform/foundation/IndexPath.h"
#include "platform/foundation/Timer.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/Button.h"

namespace pf {
class ManagedObjectContext;
class ActivityIndicatorView;
class Button;
class Label;
class Notification;
class PopoverController;
class RefreshControl;
class GestureRecognizer;
}  // namespace pf
class VLAdvSearchMainVC;
class VLAdvSearchProxy;
class VLDisplayProxy;
class VLOperationPerformer;
class VLMomentSlideshowController;
class VLViewControllerMenuOverlay;

inline constexpr char kVLMomentsPlayDateItemsSegue[] = "PlayDateItemsSegue";
inline constexpr char kVLMomentDetailsSegue[] = "MomentDetailsSegue";
inline constexpr char kVLTimelineCellIdentifier[] = "VLTimelineCell";
inline constexpr char kVLSectionHeaderIdentifier[] = "VLSectionHeaderView";
/// The delete confirmation's tag.
inline constexpr long kVLMomentsDeleteAlertTag = 1062;
/// The edit overlay's top distance while hidden (its height).
inline constexpr double kVLMomentsEditOverlayHidden = -68;
/// Extra height of the first header while a filters string is set: the hint bar.
inline constexpr double kVLMomentsFiltersHintBarHeight = 40;
/// The post-delete update follows the device's notification by this much.
inline constexpr double kVLMomentsDeleteUpdateDelay = 5;
/// The download watcher's period.
inline constexpr double kVLMomentsDownloadWatcherInterval = 0.5;
/// The notifications panel's lesson.
inline constexpr long kVLOpenNotificationsLesson = 10;
/// The tablet's now-playing popover.
inline constexpr double kVLMomentsNowPlayingPopoverWidth = 490;
inline constexpr double kVLMomentsNowPlayingPopoverHeight = 390;
/// Moments content and filters.
inline constexpr long kVLMomentsContentType = 5;

/// An index path carried as a segue's sender.
class VLMomentsIndexPathSender : public pf::Object {
public:
    explicit VLMomentsIndexPathSender(pf::IndexPath p) : path(p) {}
    pf::IndexPath path;
};

class VLMomentsPlayerController : public VLBackgroundPlaybackViewController,
                                  public pf::CollectionViewDataSource,
                                  public pf::CollectionViewDelegateFlowLayout,
                                  public VLActionBarProxyDelegate,
                                  public VLPresentationProxy,
                                  public VLAdvancedSearchDelegate,
                                  public VLFiltersHintBarDelegate,
                                  public VLFiltersProxyDelegate,
                                  public IMXWebImageManagerDelegate {
public:
    VLMomentsPlayerController();
    ~VLMomentsPlayerController() override;

    // ---- Properties (19.106)
    std::shared_ptr<pf::CollectionView> collectionView;
    std::shared_ptr<pf::CollectionViewFlowLayout> flowLayout;
    VLMomentsProxyPtr momentsProxy;
    VLMomentsRootPtr managedObjectDataSource;
    std::vector<VLMomentsDateSummaryPtr> managedObjectDates;
    std::optional<std::vector<VLMomentsDateItemPtr>> managedObjectItems;
    VLMomentsDateSummaryPtr dateSummary;
    std::vector<pf::IndexPath> selectedIndexes;
    bool allSelected = false;
    bool isDetailScreen = false;
    long defaultHeaderHeight = 0;
    std::shared_ptr<pf::ActivityIndicatorView> activityIndicator;
    std::shared_ptr<VLOperationPerformer> momentsOperationPerformer;
    std::vector<VLMomentsDateItemPtr> itemsToDelete;
    std::shared_ptr<pf::Timer> downloadWatcherTimer;
    long lastDownloadsCount = 0;
    pf::Rect selectedCellRect;
    std::shared_ptr<pf::Button> playButton, downloadButton, shareButton, deleteButton, selectDeselectButton;
    std::shared_ptr<pf::Label> selectedItemsCounterLabel;
    /// 0 shows the edit overlay, −68 hides it.
    double editOverlayDistanceToTop = kVLMomentsEditOverlayHidden;
    double editWidth = 44, editTrailing = 8, searchWidth = 44, searchTrailing = 8;
    std::shared_ptr<pf::View> editOverlay;

    // ---- Properties (19.108)
    std::shared_ptr<VLDisplayProxy> displayProxy_;
    std::shared_ptr<VLActionBarProxy> actionBarProxy_;
    /// Made once (layout type 2) on the first panel shown.
    std::shared_ptr<VLViewControllerMenuOverlay> fauxPopover;
    /// Made on the first search, kept for the screen's life.
    std::shared_ptr<VLAdvSearchProxy> searchProxy;
    std::shared_ptr<VLAdvSearchMainVC> advancedSearchScreen;
    std::weak_ptr<pf::ViewController> presenterController;
    std::shared_ptr<VLFiltersProxy> filterProxy;
    std::shared_ptr<VLFiltersHintBarViewController> filtersHintBar;
    std::shared_ptr<pf::ViewController> notificationsVC;
    std::shared_ptr<pf::ViewController> nowPlayingViewController;
    std::shared_ptr<pf::ViewController> chromecastNowPlayingController;
    std::shared_ptr<pf::PopoverController> nowPlayingPopoverController;
    std::shared_ptr<pf::Button> moreMenuButton, castButton, searchButton, notificationsButton;
    double castWidthConstraint = 44;

    // ---- View life
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidLayoutSubviews() override;
    /// Frames the top bar's buttons, right-aligned above the collection view.
    virtual void layoutTopBar();

    // ---- Subclass answers
    virtual void chromecastDeviceListChangedNotification(const pf::Notification& n) { (void)n; }
    virtual void collectionViewRefresh(const pf::ObjectPtr& sender) { (void)sender; }
    virtual void languageChanged(const pf::Notification& n) { (void)n; }
    /// Whether the screen answers `refetchDataAfterDelete`, and the call.
    virtual bool answersRefetchDataAfterDelete() const { return false; }
    virtual void refetchDataAfterDelete() {}
    virtual bool answersUpdateScreenContent() const { return false; }
    virtual void updateScreenContent() {}
    /// Makes the destination of a segue (the day grid, the slideshow).
    virtual std::shared_ptr<pf::ViewController> destinationForSegue(const std::string& identifier);
    /// The segue: a destination made, prepared, then shown (pushed or presented).
    void performMomentsSegue(const std::string& identifier, const pf::ObjectPtr& sender);
    virtual void prepareMomentsSegue(const std::string& identifier, const std::shared_ptr<pf::ViewController>& dest,
                                     const pf::ObjectPtr& sender);
    void addInitialObservers();
    virtual void removeInitialObservers();

    // ---- Collection view delegate
    bool shouldSelectItemAtIndexPath(const std::shared_ptr<pf::CollectionView>& cv, const pf::IndexPath& p) override;
    void didSelectItemAtIndexPath(const std::shared_ptr<pf::CollectionView>& cv, const pf::IndexPath& p) override;
    void didDeselectItemAtIndexPath(const std::shared_ptr<pf::CollectionView>& cv, const pf::IndexPath& p) override;
    std::optional<pf::Size> referenceSizeForHeaderInSection(const std::shared_ptr<pf::CollectionView>& cv,
                                                            const std::shared_ptr<pf::CollectionViewLayout>& layout,
                                                            long section) override;

    // ---- Edit overlay
    void editButtonAction() override;
    void cancelEditAction();
    void selectDeselectAll();
    void playSelectedItemsAction(const pf::ObjectPtr& sender);
    void downloadSelectedItemsAction(const pf::ObjectPtr& sender);
    void shareSelectedItemAction(const pf::ObjectPtr& sender);
    void deleteSelectedItemsAction();
    void longPress(pf::GestureRecognizer& recognizer);
    bool isInSelectionMode() const { return editOverlayDistanceToTop == 0; }

    // ---- Services for the subclasses
    VLMomentsDateItemPtr itemForIndexPath(const pf::IndexPath& p);
    std::vector<VLMomentsDateItemPtr> itemsForSelectedIndexes();
    static std::optional<std::string> defaultImageNameForMomentsItem(const VLMomentsDateItemPtr& item);
    void selectedIndexesArrayAddIndexPath(const pf::IndexPath& p);
    void selectedIndexesArrayRemoveIndexPath(const pf::IndexPath& p);
    bool selectedIndexesArrayContainsIndexPath(const pf::IndexPath& p) const;
    void selectAllItems();
    void deselectAllItems();
    void discardEditModeAnimated(bool animated);
    void updateHintBarStateForSelectedItemsCount(unsigned long count);
    void setAllButtonsEnabled(bool enabled);
    /// Resets a cell for its path: no gestures but one long press to the base's handler.
    void attachLongPress(const std::shared_ptr<pf::CollectionViewCell>& cell);

    // ---- Item actions
    void deleteItems(const std::vector<VLMomentsDateItemPtr>& items);
    void prepareItemsForDeletion();
    void downloadItems(const std::vector<VLMomentsDateItemPtr>& items);
    void observeDownloads(const pf::ObjectPtr& sender);
    void startDownloadWatcherIfNeeded();
    void updateUIProgressDownlaodingURL(double progress, const std::optional<std::string>& url);
    void shareItem(const pf::Dictionary& item);
    void openDocument(const pf::Dictionary& item);
    void showDocumentViewerWithURL(const std::string& path);
    void fileOperationsFinished(const pf::Notification& n);
    void fileOperationsFailed(const pf::Notification& n);
    void updateContentAfterDeleteForIdentifier(const std::string& identifier);
    void clickedButtonAtIndex(const std::shared_ptr<pf::AlertView>& alertView, long buttonIndex) override;
    void momentDocumentAvailable(const pf::Notification& n);
    void momentDocumentNotAvailable(const pf::Notification& n) { (void)n; }

    // ---- Image manager
    pf::ImagePtr transformDownloadedImage(const std::shared_ptr<IMXWebImageManager>& m, const pf::ImagePtr& image,
                                          const pf::URLPtr& url) override;

    // ---- Content-screen interface (19.108)
    std::shared_ptr<VLDisplayProxy> displayProxy() const override { return displayProxy_; }
    std::shared_ptr<VLOperationPerformer> operationPerformer() const override { return nullptr; }
    std::shared_ptr<VLActionBarProxyInterface> actionBarProxy() const override { return actionBarProxy_; }
    std::shared_ptr<VLPresentationProxy> presentationProxy() const override;
    std::shared_ptr<pf::View> displayWindow() const override;
    void presentViewController(const std::shared_ptr<pf::ViewController>& controller, bool animated,
                               std::function<void()> completion = nullptr) override {
        pf::ViewController::presentViewController(controller, animated, std::move(completion));
    }
    VLPlaylistOperationCompletionBlock playlistOperationCompletionBlock() override { return nullptr; }
    bool deviceConnectionOK() const override;
    bool deviceScanningComplete() const override;
    void reloadData() override;
    void reloadDisplayData() override { reloadData(); }
    bool isEditing() const override { return pf::ViewController::isEditing(); }
    void setEditing(bool editing, bool animated) override { pf::ViewController::setEditing(editing, animated); }

    // ---- Presentation interface
    void presentSettings(const pf::ObjectPtr& sender) override;
    void presentBatteryStatus(const pf::ObjectPtr& sender) override;
    void presentSearch(const pf::ObjectPtr& sender) override;
    void presentMetadataFiltersOptions(const pf::ObjectPtr& sender) override;
    void presentBrowseMenu(const pf::ObjectPtr&) override {}
    void presentHelp(const pf::ObjectPtr&) {}
    void presentNotifications(const pf::ObjectPtr&) override {}
    void handleRefresh(const pf::ObjectPtr&) {}
    /// The search of content type 5 over this screen: its model and screen made once.
    void instantiateAndPresentAdvancedSearch();

    // ---- Top bar and panels
    void moreMenuAction(const pf::ObjectPtr& sender);
    void castButtonAction(const pf::ObjectPtr& sender);
    void searchButtonAction(const pf::ObjectPtr& sender) { presentSearch(sender); }
    void notificationsButtonAction(const pf::ObjectPtr& sender);
    void updateChromcastBarButtonImage();
    void chromecastDeviceConnectionChangedNotification(const pf::Notification& n);
    void showNowPlayingNotif(const pf::Notification& n);
    void showNowPlaying(const pf::ObjectPtr& sender) override;
    void hidePopoversModalsAndMenues(bool hide);
    void dismissAllPopovers(const pf::ObjectPtr& sender);
    /// Shows `hosted` in the faux popover anchored at `sender`; `size` replaces the computed one when positive.
    void showInFauxPopover(const std::shared_ptr<pf::ViewController>& hosted, const std::shared_ptr<pf::View>& sender,
                           pf::Size size);
    void removeFauxPopover();
    /// The view the now-playing popover hangs from (the grid's own more-menu button).
    virtual std::shared_ptr<pf::View> nowPlayingAnchor() const;

    // ---- Search delegate, forwarded to the presenter (the browse screen that opened the module)
    void prepareForSearchDismiss(const pf::Value& toRootMenu) override;
    void didSelectItem(const pf::Dictionary& item, const pf::Value& forContent) override;
    void navigateToAggregateItem(const pf::Dictionary& item, const pf::Value& searchContentType) override;
    void performNavigation(const pf::Value& searchContentType) override;

    // ---- Filters
    void prepareFiltersHintBar();
    void updateFiltersHintBarStateWithCompletion(std::function<void()> completion);
    void didPressOpenFilters() override;
    void didPressClearFilters() override;
    void didPressClearFiltersNotification(const pf::Notification&) { didPressClearFilters(); }
    void willDismissFilters() override;
    void refreshFiltersString();

    std::shared_ptr<VLMomentsPlayerController> strongSelf() { return self<VLMomentsPlayerController>(); }

protected:
    /// The day's items as the timeline shows them, sorted once per day until
    /// the store or the collection view changes.
    const std::vector<VLMomentsDateItemPtr>& sortedItemsOfDay(const VLMomentsDateSummaryPtr& day);
    void forgetSortedDays();
    void initialiseDelegates();
    void animateLayout(bool animated);
    std::shared_ptr<pf::CollectionViewCell> visibleCellAt(const pf::IndexPath& p);
    std::string cacheKey() const;
    bool observersAdded_ = false;
    int observerRegistrations_ = 0;
    std::unordered_map<std::string, std::vector<VLMomentsDateItemPtr>> sortedDays_;
    std::string sortedDaysKey_;
    std::weak_ptr<pf::ManagedObjectContext> watchedContext_;
    std::uint64_t contextWatch_ = 0;

public:
    /// How often the observers were registered (one set stays while the screen is covered).
    int observerRegistrations() const { return observerRegistrations_; }
    /// How often the download watcher was started.
    int watcherStarts = 0;
};
