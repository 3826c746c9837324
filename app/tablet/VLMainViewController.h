#pragma once

// The tablet's one root screen: the action bar across the top (y 20, 50
// high) and below it the category container, a navigation controller that
// shows exactly one category screen at a time with what the user opens from
// it pushed on top. Loaders replace the category screen, or pop to it and
// refresh it when it is already shown. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/actionbar/VLActionBarProxy.h"
#include "app/core/VLAppDelegateNeighbours.h"
#include "app/moments/VLDocumentPickerUploaderViewControllerDelegate.h"
#include "app/search/VLAdvancedSearchDelegate.h"
#include "app/settings/VLBatteryGaugeViewController.h"
#include "app/toolkit/VLBackgroundPlaybackViewController.h"
#include "platform/foundation/KeyValueObserver.h"
#include "platform/ui/DocumentMenuViewController.h"
#include "platform/ui/DocumentPickerViewController.h"
#include "platform/ui/PopoverController.h"

namespace pf {
class AlertController;
class NavigationController;
class Notification;
}  // namespace pf
class VLAdvSearchMainVC;
class VLAdvSearchProxy;
class VLBrowseMenuDelegate;
class VLCloudServiceConnectionManager;
class VLViewControllerMenuOverlay;

class VLMainViewController : public VLBackgroundPlaybackViewController,
                             public VLPresentationProxy,
                             public VLRootScreen,
                             public pf::PopoverControllerDelegate,
                             public pf::DocumentMenuDelegate,
                             public pf::DocumentPickerDelegate,
                             public pf::KeyValueObserver,
                             public VLDocumentPickerUploaderViewControllerDelegate,
                             public VLAdvancedSearchDelegate,
                             public VLBatteryGaugeViewControllerDelegate,
                             public VLBatteryGaugeMainScreen {
public:
    /// Codes of the screen shown in the container.
    enum ActiveType : long {
        kActiveNone = 0,
        kActiveVideos = 1,
        kActiveMusic = 2,
        kActivePhotos = 3,
        kActiveDocuments = 4,
        kActiveDeviceFolders = 5,
        kActiveLocalContent = 6,
        kActiveMediaLibrary = 7,
        kActiveRecentlyViewed = 8,
        kActiveFavorites = 9,
        kActiveMoments = 10,
        kActiveAdvancedSearch = 11,
    };
    static constexpr double kActionBarHeight = 50;

    static std::shared_ptr<VLMainViewController> create() { return std::make_shared<VLMainViewController>(); }
    /// The application delegate's main screen; before the delegate holds
    /// one, the root screen whose view loaded last.
    static std::shared_ptr<VLMainViewController> current();
    VLMainViewController() = default;
    ~VLMainViewController() override;

    long activeControllerType() const override { return activeControllerType_; }
    void setActiveControllerType(long type) { activeControllerType_ = type; }
    long lastActiveControllerBeforeSearchType() const { return lastActiveControllerBeforeSearchType_; }
    unsigned long searchContentType() const { return searchContentType_; }
    void setSearchContentType(unsigned long type) { searchContentType_ = type; }
    const std::optional<std::string>& searchKeyword() const { return searchKeyword_; }
    std::shared_ptr<pf::NavigationController> navigationControllerForScreens() const override { return container_; }
    const std::shared_ptr<VLActionBarProxy>& actionBarProxy() const { return actionBarProxy_; }
    /// The height of the status-bar band above the action bar.
    double dy() const { return 20; }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    // ---- Loaders
    void loadVideoCategoryForPlayAVideoLesson(bool lesson, bool autoNavigate);
    void loadVideoCategoryAndAutoNavigate(bool autoNavigate) {
        loadVideoCategoryForPlayAVideoLesson(false, autoNavigate);
    }
    void loadMusicCategoryAndAutoNavigate(bool autoNavigate);
    void loadPhotosCategoryAndAutoNavigate(bool autoNavigate);
    void loadDocumentsCategoryAndAutoNavigate(bool autoNavigate);
    void loadOnHalvornWirelessCategoryAndAutoNavigate(bool autoNavigate);
    void loadOnDeviceCategory(bool hideMenus, bool autoNavigate);
    void loadOnDeviceCategoryAndAutoNavigate(bool autoNavigate) override { loadOnDeviceCategory(true, autoNavigate); }
    void openMediaLibraryBrowser();
    void loadRecentlyViewedCategory();
    void loadPinsCategory();
    void loadMomentsScreenAndAutoNavigate(bool autoNavigate);
    /// The moments timeline kept between openings (none before the first).
    std::shared_ptr<pf::ViewController>& momentsTimelineSlot() { return momentsTimeline_; }
    void loadSearchCategory();
    void performSearchForKey(const std::string& keyword);
    void loadOnFolderDeviceCategory(const std::string& path) override;

    // ---- Shell
    void hideModalsAndMenues(bool force) override;
    bool shouldDismissPresentingViewController() const;
    void dropSelectionsAndCurrentActions() override;
    void updateUI();
    std::optional<bool> isDuringVideoPlayingFlow() const override;
    void enableInteractivePopGesture(bool enable);
    void updateNavigationForScreensLayout();
    /// A hook every switch path calls; nothing to flush here.
    void flushItems() {}
    void setAdvancedSearchOnScreen(bool onScreen) { advancedSearchOnScreen_ = onScreen; }

    // ---- Rotation: landscape only, now playing shown again after a turn
    unsigned long supportedInterfaceOrientations() const override;
    bool shouldAutorotate() const override { return true; }
    bool shouldAutorotateToInterfaceOrientation(pf::InterfaceOrientation orientation) const override;
    pf::InterfaceOrientation preferredInterfaceOrientationForPresentation() const override;
    void willRotateToInterfaceOrientation(pf::InterfaceOrientation orientation, double duration) override;
    void didRotateFromInterfaceOrientation(pf::InterfaceOrientation from) override;
    /// Whether the now-playing pop-over is up.
    bool isNowPlayingVisible() const { return isAnyPopoverVisible(); }
    /// The now-playing view (the cast screens ask for it once a queue plays).
    void showNowPlaying(const pf::ObjectPtr& sender) override;

    // ---- The action bar's presentations (VLMainViewController+Presentation.cpp)
    void presentBrowseMenu(const pf::ObjectPtr& sender) override;
    void presentNotifications(const pf::ObjectPtr& sender) override;
    void presentSearch(const pf::ObjectPtr& sender) override;
    void presentOpenFile(const pf::ObjectPtr& sender) override;
    void presentSortOptions(const pf::ObjectPtr& sender) override;
    void presentMetadataFiltersOptions(const pf::ObjectPtr& sender) override;
    void presentSettings(const pf::ObjectPtr& sender) override;
    void presentBatteryStatus(const pf::ObjectPtr& sender) override;
    void presentStreamingDeviceList(const pf::ObjectPtr& sender) override;
    void presentWiFiConnections(const pf::ObjectPtr& sender) override;
    using VLRootScreen::presentWiFiConnections;

    // ---- Menus and pop-overs (VLMainViewController+Presentation.cpp)
    static constexpr double kFauxPopoverWidth = 320;
    static constexpr double kSimpleSearchHeight = 60;
    static constexpr double kNowPlayingWidth = 490;
    static constexpr double kNowPlayingHeight = 390;
    void onBrowse(const pf::ObjectPtr& sender);
    void showBrowseMenu(const pf::ObjectPtr& sender);
    void handleRefresh(const pf::ObjectPtr& sender) { onRefresh(sender); }
    void createFauxPopoverWIthReferenceView(const std::shared_ptr<pf::View>& view);
    void displayFauxPopoverWithViewController(const std::shared_ptr<pf::ViewController>& controller,
                                              const pf::ObjectPtr& sender, pf::Size size);
    /// Where a faux pop-over from the sender is anchored and how large it is (a size of 0 × 0: the default).
    std::pair<pf::Point, pf::Size> fauxPopoverPlacement(const pf::ObjectPtr& sender, pf::Size size);
    const std::shared_ptr<VLViewControllerMenuOverlay>& fauxPopover() const { return fauxPopover_; }
    const std::shared_ptr<pf::ViewController>& browseMenu() const { return browseMenu_; }
    /// The browse menu, made on first need with the root screen's loaders as its delegate.
    const std::shared_ptr<pf::ViewController>& browseMenuCreatingIfNeeded();
    /// The device's last-visited category asked by auto-navigation: the browse menu runs its loader.
    void handleSelectionWithTag(long tag, bool autoNavigate) override;
    void clearSearchKeyword() { searchKeyword_.reset(); }
    void createNotificationsPanel();
    void showNotificationsPanel(const pf::ObjectPtr& sender);
    void removeNotificationPanel();
    bool isDisplayingNotifications() const;
    void showNowPlayingControllerInPopover(const std::shared_ptr<pf::ViewController>& controller,
                                           const pf::ObjectPtr& sender);
    void dismissAllPopovers(bool ignored) override;
    void dismissNowPlayingPopover(bool animated) override { (void)animated, dismissAllPopovers(false); }
    bool isAnyPopoverVisible() const;
    bool isVorrelVideoDownloadViewDisplayed() const;
    const std::shared_ptr<pf::PopoverController>& nowPlayingPopoverController() const { return nowPlayingPopover_; }
    void popoverControllerDidDismissPopover(const std::shared_ptr<pf::PopoverController>& popover) override;
    void didPerformConnectivityViewGesture(const pf::ObjectPtr& sender);
    // Document import from another app.
    void didPickDocumentPicker(const std::shared_ptr<pf::DocumentMenuViewController>& menu,
                               const std::shared_ptr<pf::DocumentPickerViewController>& picker) override;
    void didPickDocumentAtURL(const std::shared_ptr<pf::DocumentPickerViewController>& picker,
                              const pf::URLPtr& url) override;
    void didChooseAFolder() override;
    void didFinishActivity() override;
    void didEncounterSpaceProblemWithAlert(const std::shared_ptr<pf::AlertController>& alert) override;
    // The advanced search, and its answers.
    void instantiateAndPresentAdvancedSearch();
    bool advancedSearchOnScreen() const { return advancedSearchOnScreen_; }
    const std::shared_ptr<VLAdvSearchProxy>& searchProxy() const { return searchProxy_; }
    const std::shared_ptr<VLAdvSearchMainVC>& advancedSearchScreen() const { return advancedSearchScreen_; }
    void prepareForSearchDismiss(const pf::Value& toRootMenu) override;
    void navigateToAggregateItem(const pf::Dictionary& item, const pf::Value& searchContentType) override;
    void didSelectItem(const pf::Dictionary& item, const pf::Value& forContent) override;
    void performNavigation(const pf::Value& searchContentType) override;
    // The battery gauge's answer: the power section of the settings.
    void openSettingsViewWithPowerViewSelected() override;

    // ---- Connection, device and application events (VLMainViewController+Events.cpp)
    static constexpr double kScanEndRefreshDelay = 2.0;
    void addEventObservers();
    void removeEventObservers();
    void onRefresh(const pf::ObjectPtr& sender);
    void showNowPlayingViewNotification(const pf::Notification& notification);
    void prepareForBackground() override;
    void partitionChangedNotification(const pf::Notification& notification);
    void reestablishConnectionFailedNotification(const pf::Notification& notification);
    void chromecastDeviceConnectionChangedNotification(const pf::Notification& notification);
    void chromecastDeviceListChangedNotification(const pf::Notification& notification);
    void alertViewClickedButtonAtIndex(long tag, long buttonIndex, long cancelButtonIndex);
    void prepareForDatabaseRebuild() override;
    void forcePersistentItemsToBeRemoved();
    void observeValueForKeyPath(const std::string& keyPath, pf::Observable* object, const pf::Dictionary& change,
                                void* context) override;
    /// The scan-end refresh is waiting.
    bool isScanRefreshPending() const { return scanRefreshPending_; }

private:
    /// Switch path or already-showing path of a category loader.
    void showCategory(long type, unsigned long contentType, bool autoNavigate, bool refreshWhenShown,
                      const std::function<void(pf::ViewController&)>& setup);
    void hideMenusAndMoments(bool force);
    pf::Rect containerFrame() const;

    long activeControllerType_ = kActiveNone;
    long lastActiveControllerBeforeSearchType_ = kActiveNone;
    unsigned long searchContentType_ = 0;
    std::optional<std::string> searchKeyword_;
    std::shared_ptr<pf::NavigationController> container_;
    std::shared_ptr<VLActionBarProxy> actionBarProxy_;
    std::shared_ptr<pf::View> actionBarView_;
    bool advancedSearchOnScreen_ = false;
    bool nowPlayingVisibleBeforeRotate_ = false;
    // Menus and pop-overs.
    std::shared_ptr<VLViewControllerMenuOverlay> fauxPopover_;
    std::shared_ptr<pf::ViewController> momentsTimeline_;
    std::shared_ptr<pf::ViewController> browseMenu_;
    std::shared_ptr<VLBrowseMenuDelegate> browseMenuAnswers_;
    std::shared_ptr<pf::ViewController> notificationsPanel_;
    std::shared_ptr<pf::NavigationController> panelNavigation_;
    std::shared_ptr<pf::PopoverController> nowPlayingPopover_;
    std::shared_ptr<pf::ViewController> normalNowPlayingController_;
    std::shared_ptr<pf::ViewController> chromecastNowPlayingController_;
    std::shared_ptr<pf::ViewController> simpleSearchScreen_;
    std::shared_ptr<pf::DocumentMenuViewController> documentMenu_;
    std::shared_ptr<VLAdvSearchProxy> searchProxy_;
    std::shared_ptr<VLAdvSearchMainVC> advancedSearchScreen_;
    // Events.
    bool eventObserversAdded_ = false;
    /// The cloud-sync manager observed (the one to stop observing).
    std::weak_ptr<VLCloudServiceConnectionManager> observedCloudManager_;
    bool scanRefreshPending_ = false;
};
