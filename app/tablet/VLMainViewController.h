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
#include "app/toolkit/VLBackgroundPlaybackViewController.h"

namespace pf {
class NavigationController;
}

class VLMainViewController : public VLBackgroundPlaybackViewController,
                             public VLPresentationProxy,
                             public VLRootScreen {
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
    void loadVideoCategoryAndAutoNavigate(bool autoNavigate) { loadVideoCategoryForPlayAVideoLesson(false, autoNavigate); }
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
    void loadSearchCategory();
    void performSearchForKey(const std::string& keyword);
    void loadOnFolderDeviceCategory(const std::string& path) override;
    /// Advanced search hands a navigation to the browse menu next.
    void performNavigation() { activeControllerType_ = kActiveAdvancedSearch; }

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
    /// Whether the now-playing pop-over is up (set by the presentations).
    bool isNowPlayingVisible() const { return nowPlayingVisible_; }
    /// The now-playing view (the cast screens ask for it once a queue plays).
    void showNowPlaying(const pf::ObjectPtr& sender) override;
    void setNowPlayingVisible(bool visible) { nowPlayingVisible_ = visible; }

    // ---- Presentations: filled in with the root screen's menus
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
    bool nowPlayingVisible_ = false;
    bool nowPlayingVisibleBeforeRotate_ = false;
};
