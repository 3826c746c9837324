#pragma once

// The browse menu: the phone's root screen, listing the connected device's
// media categories and its folders beside the phone's own. Below its action
// bar an inner navigation container holds the content screen of the category
// opened; while that container is hidden and empty the menu shows. The screen
// follows the connection, device, language and cast changes (+Reactions.cpp)
// and answers the action bar while the menu is up (+Services.cpp). On a tablet
// the main screen shows it as its menu and is asked first for every category.
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/actionbar/VLActionBarProxy.h"
#include "app/core/VLAppDelegateNeighbours.h"
#include "app/foundation/VLServiceProvider.h"
#include "app/moments/VLDocumentPickerUploaderViewControllerDelegate.h"
#include "app/search/VLAdvancedSearchDelegate.h"
#include "app/toolkit/VLBackgroundPlaybackViewController.h"
#include "platform/foundation/KeyValueObserver.h"
#include "platform/ui/DocumentMenuViewController.h"
#include "platform/ui/DocumentPickerViewController.h"
#include "platform/ui/TableView.h"

class VLItemBaseViewControlleriPhone;
class VLNavigationViewControlleriPhone;
class VLViewControllerMenuOverlay;
namespace pf {
class Button;
class Notification;
class URL;
}  // namespace pf

/// The diagram of phone, device and network at the top of the menu, as the
/// menu uses it (the view itself comes with the settings screens).
class VLConnectivityViewSlot {
public:
    virtual ~VLConnectivityViewSlot() = default;
    virtual void updateConnectivityState() {}
    virtual void updateImages() {}
    virtual void setThemeStyle(long style) { (void)style; }
};

/// The tablet main screen, as the menu asks it first. A loader that returns
/// false does not answer, and the phone path runs.
class VLBrowseMenuDelegate {
public:
    virtual ~VLBrowseMenuDelegate() = default;
    virtual bool loadVideoCategoryAndAutoNavigate(bool autoNavigate) {
        (void)autoNavigate;
        return false;
    }
    virtual bool loadPhotosCategoryAndAutoNavigate(bool autoNavigate) {
        (void)autoNavigate;
        return false;
    }
    virtual bool loadMusicCategoryAndAutoNavigate(bool autoNavigate) {
        (void)autoNavigate;
        return false;
    }
    virtual bool loadDocumentsCategoryAndAutoNavigate(bool autoNavigate) {
        (void)autoNavigate;
        return false;
    }
    virtual bool loadRecentlyViewedCategory() { return false; }
    virtual bool loadMomentsScreenAndAutoNavigate(bool autoNavigate) {
        (void)autoNavigate;
        return false;
    }
    virtual bool loadOnHalvornWirelessCategoryAndAutoNavigate(bool autoNavigate) {
        (void)autoNavigate;
        return false;
    }
    virtual bool loadOnDeviceCategoryAndAutoNavigate(bool autoNavigate) {
        (void)autoNavigate;
        return false;
    }
    virtual bool loadPinsCategory() { return false; }
    virtual bool didPerformConnectivityViewGesture(const pf::ObjectPtr& gesture) {
        (void)gesture;
        return false;
    }
    /// The main screen's search content type; none: not answered.
    virtual std::optional<unsigned long> searchContentType() const { return std::nullopt; }
    virtual void clearSearchKeyword() {}
};

/// What the menu asks of the subsystems around it: search, moments, the
/// import screen and its toast, the notifications panel and manager, now
/// playing, the music player, the settings screens. The application installs
/// VLBrowseMenuAppNeighbours (a required service).
class VLBrowseMenuNeighbours {
public:
    virtual ~VLBrowseMenuNeighbours() = default;
    static std::shared_ptr<VLBrowseMenuNeighbours> current();

    // ---- Search
    /// The advanced search screen, opened for the content type and folder path.
    virtual void presentAdvancedSearch(unsigned long contentType, const std::optional<std::string>& itemPath) = 0;
    /// The simple search field, shown in the menu's pop-over; none: nothing shown.
    virtual std::shared_ptr<pf::ViewController> simpleSearchScreen() = 0;
    /// The filter type of a screen type (0: no filters).
    virtual long filterTypeForContent(long activeControllerType) const = 0;
    virtual void displayMetadataFilters(long filterType) = 0;
    // ---- Moments
    /// Opens the moments module over the browse screen (a new timeline each time).
    virtual void presentMoments(bool autoNavigate) = 0;
    /// The moments modals were on screen and are dismissed now.
    virtual bool dismissMomentsModals() = 0;
    // ---- Importing a picked document
    /// The import screen, given the picked file's URL; none: not shown.
    virtual std::shared_ptr<pf::ViewController> makeImportScreen(const std::string& sourceFileURL) = 0;
    virtual void showImportToast(const std::shared_ptr<pf::View>& host) = 0;
    // ---- Notifications
    /// The notifications screen (made once and reused by the menu).
    virtual std::shared_ptr<pf::ViewController> makeNotificationsScreen() = 0;
    virtual void markNotificationsOfTypeComplete(long type) = 0;
    virtual void removeNotificationsOfType(long type) = 0;
    virtual void addUnsecuredWirelessNetworkNotification() = 0;
    virtual void addFerrowynGSCardNotification() = 0;
    virtual void addSharedFoldersGSCardNotification() = 0;
    virtual void showConnectionLostWhileDownloadingNotice() = 0;
    /// The device's wireless network is secured.
    virtual bool deviceWirelessNetworkSecured() const = 0;
    // ---- Playback
    virtual std::shared_ptr<pf::ViewController> makeNowPlayingScreen() = 0;
    virtual bool musicPlaying() const = 0;
    virtual bool musicPaused() const = 0;
    /// The URL of the song loaded in the player.
    virtual std::optional<std::string> mediaItemURL() const = 0;
    virtual void stopMusic(bool resumeLater) = 0;
    /// The image viewer is presented.
    virtual bool imageViewerPresented() const = 0;
    /// A movie player is presented (a refresh waits for nothing then).
    virtual bool moviePlayerPresented() const = 0;
    // ---- Settings and the device
    virtual void presentWiFiConnections() = 0;
    virtual void presentDeviceSelection() = 0;
    virtual void presentSettings() = 0;
    virtual void presentBatteryStatus() = 0;
    virtual void presentStreamingDeviceList() = 0;
    virtual void presentSortOptions(const pf::ObjectPtr& sender) = 0;
    /// The device's web file manager in the app's web page.
    virtual void openWebFileManager(const std::string& link) = 0;
    virtual void cancelAllAutoUploads() = 0;
    /// The phone offers its getting-started pages over the menu.
    virtual bool gettingStartedScreensAvailable() const = 0;
    virtual void sendEvent(const std::string& category, const std::string& action, const std::string& label) = 0;
};
using VLBrowseMenuNeighboursProvider = VLServiceProvider<VLBrowseMenuNeighbours>;

class VLBrowseTableViewControlleriPhone : public VLBackgroundPlaybackViewController,
                                          public VLRootScreen,
                                          public VLActionBarProxyDelegate,
                                          public VLPresentationProxy,
                                          public pf::TableViewDataSource,
                                          public pf::TableViewDelegate,
                                          public pf::KeyValueObserver,
                                          public pf::DocumentMenuDelegate,
                                          public pf::DocumentPickerDelegate,
                                          public VLDocumentPickerUploaderViewControllerDelegate,
                                          public VLAdvancedSearchDelegate {
public:
    static constexpr char kNibName[] = "VLBrowseTableViewController";
    static constexpr double kActionBarHeight = 50;
    static constexpr double kHeaderHeight = 40;
    static constexpr double kBrowseMenuDelegateResetDelay = 0.5;
    /// The reconnection alert's tag.
    static constexpr long kReestablishAlertTag = 1060;

    enum MenuTag : long {
        kTagVideos = 0,
        kTagPhotos = 1,
        kTagMusic = 2,
        kTagDocuments = 3,
        kTagRecent = 4,
        kTagMoments = 5,
        kTagDeviceFolders = 6,
        kTagLocalContent = 7,
    };
    enum ActiveType : long {
        kActiveVideos = 1,
        kActiveMusic = 2,
        kActivePhotos = 3,
        kActiveDocuments = 4,
        kActiveDeviceFolders = 5,
        kActiveLocalFolders = 6,
        kActivePhotoLibrary = 7,
        kActiveRecentlyViewed = 8,
        kActiveFavorites = 9,
        kActiveMoments = 10,
        kActiveMenu = 11,
    };

    /// `initWithNibName:bundle:` with its layout.
    static std::shared_ptr<VLBrowseTableViewControlleriPhone> create();
    /// The phone's browse screen: the application delegate's, else the one whose view loaded last.
    static std::shared_ptr<VLBrowseTableViewControlleriPhone> current();
    VLBrowseTableViewControlleriPhone();
    ~VLBrowseTableViewControlleriPhone() override;

    // ---- Outlets (the layout sets them)
    void setOutlets(std::shared_ptr<pf::View> connectivitySlot, std::shared_ptr<pf::TableView> table,
                    std::shared_ptr<pf::View> connectView, std::shared_ptr<pf::Button> connectButton);
    std::shared_ptr<VLConnectivityViewSlot> connectivityView() const { return connectivityView_; }
    void setConnectivityView(const std::shared_ptr<VLConnectivityViewSlot>& view) { connectivityView_ = view; }
    std::shared_ptr<pf::TableView> rootTableView() const { return rootTableView_.lock(); }
    const std::shared_ptr<pf::View>& connectView() const { return connectView_; }
    const std::shared_ptr<pf::Button>& connectButton() const { return connectButton_; }

    // ---- Properties
    long activeControllerType() const override { return activeControllerType_; }
    void setActiveControllerType(long type) { activeControllerType_ = type; }
    unsigned long searchContentType() const { return searchContentType_; }
    void setSearchContentType(unsigned long type) { searchContentType_ = type; }
    const std::shared_ptr<VLActionBarProxy>& browseActionBarProxy() const { return actionBarProxy_; }
    std::shared_ptr<pf::NavigationController> navigationControllerForScreens() const override;
    std::shared_ptr<VLBrowseMenuDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<VLBrowseMenuDelegate>& delegate) { delegate_ = delegate; }
    const std::vector<long>& orderedMenuItems() const { return orderedMenuItems_; }
    bool isTabletMenu() const;

    // ---- Life cycle
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    unsigned long supportedInterfaceOrientations() const override;
    bool shouldAutorotate() const override { return true; }

    // ---- The menu (10.101)
    void createMenuItemsArray();
    /// The tag of a row; -1 for none.
    long tagForRowAtIndexPath(const pf::IndexPath& indexPath) const;
    long numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>& tableView) override;
    long numberOfRowsInSection(const std::shared_ptr<pf::TableView>& tableView, long section) override;
    std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                             const pf::IndexPath& indexPath) override;
    std::optional<double> heightForHeaderInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                   long section) override;
    std::shared_ptr<pf::View> viewForHeaderInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                     long section) override;
    void didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                 const pf::IndexPath& indexPath) override;
    void handleSelectionWithTag(long tag, bool autoNavigate) override;
    void loadVideoScreenAndAutoNavigate(bool autoNavigate);
    void loadVideoScreenForPlayAVideoLesson(bool lesson, bool autoNavigate);
    void loadOnDeviceScreenAndAutoNavigate(bool autoNavigate);
    void loadMomentsScreenAndAutoNavigate(bool autoNavigate);
    void loadPinsScreen();
    void resetNavigationlayout();
    void updateNavigationLayout();
    void resetMenuState();
    void presentBrowseMenu(const pf::ObjectPtr& sender) override;
    void hideMenus();
    void hideModalsAndMenues(bool force) override;
    bool shouldDismissPresentingViewController() const;
    void refresh(const pf::ObjectPtr& sender);
    void forcePersistentItemsToBeRemoved();
    void prepareForDatabaseRebuild() override;
    void dropSelectionsAndCurrentActions() override;
    void updateNavigationBarButtons();
    std::optional<bool> isDuringVideoPlayingFlow() const override;
    void prepareForBackground() override;
    void updateConnectivityState() override;
    void presentWiFiConnections(bool animated) override;
    /// A file handed over by another app: its local folder as the inner container's only screen.
    void showLocalContentSubfolder(const std::string& path) override;

    // ---- Answers while the menu is up (10.121)
    std::shared_ptr<VLPresentationProxy> presentationProxy() const override;
    std::shared_ptr<pf::View> displayWindow() const override;
    bool deviceConnectionOK() const override;
    bool deviceScanningComplete() const override;
    bool isLocalContent() const override;
    void reloadData() override;
    void reloadDisplayData() override;
    void refreshView() override;
    void presentViewController(const std::shared_ptr<pf::ViewController>& controller, bool animated,
                               std::function<void()> completion) override;
    VLPlaylistOperationCompletionBlock playlistOperationCompletionBlock() override { return nullptr; }
    void showNowPlaying(const pf::ObjectPtr& sender) override;
    void presentNotifications(const pf::ObjectPtr& sender) override;
    void presentSearch(const pf::ObjectPtr& sender) override;
    void presentOpenFile(const pf::ObjectPtr& sender) override;
    void presentSortOptions(const pf::ObjectPtr& sender) override;
    void presentMetadataFiltersOptions(const pf::ObjectPtr& sender) override;
    void presentSettings(const pf::ObjectPtr& sender) override;
    void presentBatteryStatus(const pf::ObjectPtr& sender) override;
    void presentStreamingDeviceList(const pf::ObjectPtr& sender) override;
    void presentWiFiConnections(const pf::ObjectPtr& sender) override;
    void performSearchForKey(const std::optional<std::string>& key);
    // The advanced search's navigation, also as the moments module passes it on.
    void prepareForSearchDismiss(const pf::Value& toRootMenu) override;
    void navigateToAggregateItem(const pf::Dictionary& item, const pf::Value& searchContentType) override;
    void didSelectItem(const pf::Dictionary& item, const pf::Value& forContent) override;
    void performNavigation(const pf::Value& searchContentType) override;
    void displayFauxPopoverWithViewController(const std::shared_ptr<pf::ViewController>& screen,
                                              const pf::ObjectPtr& sender, pf::Size size);
    void displayNotificationsPanel(const pf::ObjectPtr& sender);
    void doneButtonWasPressed() override;
    void didPerformConnectivityViewGesture(const pf::ObjectPtr& gesture);
    void connectToSomething(const pf::ObjectPtr& sender);
    void handleRefresh(const pf::ObjectPtr& sender);
    void presentFerrowyn();
    /// Opens a device-supplied web file-manager link only when it is http or https.
    void presentFerrowynLink(const std::optional<std::string>& link);
    void reestablishAlertClicked(long tag, long buttonIndex);
    void didPickDocumentPicker(const std::shared_ptr<pf::DocumentMenuViewController>& menu,
                               const std::shared_ptr<pf::DocumentPickerViewController>& picker) override;
    void didPickDocumentAtURL(const std::shared_ptr<pf::DocumentPickerViewController>& picker,
                              const std::shared_ptr<pf::URL>& url) override;
    void didChooseAFolder() override;
    void didFinishActivity() override;
    void didEncounterSpaceProblemWithAlert(const std::shared_ptr<pf::AlertController>& alert) override;
    const std::shared_ptr<VLViewControllerMenuOverlay>& fauxPopover() const { return fauxPopover_; }
    const std::shared_ptr<pf::ViewController>& notificationsVC() const { return notificationsVC_; }
    const std::shared_ptr<VLNavigationViewControlleriPhone>& panelNavigation() const { return panelNavigation_; }
    const std::shared_ptr<pf::ViewController>& nowPlayingViewController() const { return nowPlayingViewController_; }

    // ---- Reactions (10.122)
    void addInitialObservers();
    void removeInitialObservers();
    void observeValueForKeyPath(const std::string& keyPath, pf::Observable* object, const pf::Dictionary& change,
                                void* context) override;
    void languageChanged(const pf::Notification& notification);
    void connectedPelloranChangedNotification(const pf::Notification& notification);
    void reestablishConnectionFailedNotification(const pf::Notification& notification);
    void showNowPlayingNotification(const pf::Notification& notification);
    void chromecastDeviceConnectionChangedNotification(const pf::Notification& notification);
    void chromecastDeviceListChangedNotification(const pf::Notification& notification);

private:
    std::shared_ptr<VLBrowseTableViewControlleriPhone> browseSelf() const;
    double statusBarOffset() const;
    pf::Rect containerFrame() const;
    void setConnectPanelShown(bool shown);
    /// The container over the menu, or the menu.
    void setContainerShown(bool shown);
    /// Frames the screen to the container, shows the container and pushes it.
    void pushIntoContainer(const std::shared_ptr<pf::ViewController>& screen);
    std::shared_ptr<VLItemBaseViewControlleriPhone> visibleItemScreen() const;
    void createFauxPopover();
    void addAppFlowStep(const std::string& step) const;
    void observeSources(bool add);

    std::shared_ptr<VLConnectivityViewSlot> connectivityView_;
    std::shared_ptr<pf::View> connectivitySlot_;
    std::weak_ptr<pf::TableView> rootTableView_;
    std::shared_ptr<pf::View> connectView_;
    std::shared_ptr<pf::Button> connectButton_;
    std::shared_ptr<VLActionBarProxy> actionBarProxy_;
    std::shared_ptr<pf::View> actionBarView_;
    std::shared_ptr<VLNavigationViewControlleriPhone> navigationControllerForScreens_;
    std::weak_ptr<VLBrowseMenuDelegate> delegate_;
    std::vector<long> orderedMenuItems_;
    long activeControllerType_ = kActiveMenu;
    unsigned long searchContentType_ = 0;
    bool startUp_ = false;
    bool advancedSearchOnScreen_ = false;
    bool connectPanelShown_ = false;
    bool observersAdded_ = false;
    std::shared_ptr<VLViewControllerMenuOverlay> fauxPopover_;
    std::shared_ptr<pf::ViewController> searchController_;
    std::shared_ptr<pf::ViewController> notificationsVC_;
    std::shared_ptr<VLNavigationViewControlleriPhone> panelNavigation_;
    std::shared_ptr<pf::ViewController> nowPlayingViewController_;
    std::shared_ptr<pf::DocumentMenuViewController> documentMenu_;
    /// The sources observed (removal needs the ones observed).
    std::vector<std::pair<std::shared_ptr<pf::Observable>, std::string>> observed_;
};

/// Installs the phone's root screen (the browse menu) beside the factory
/// already installed, and the item lists' neighbours that reach it.
void installPhoneBrowseScreens();
