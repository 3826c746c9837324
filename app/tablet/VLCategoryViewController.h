#pragma once

// The base of the tablet's category screens: one listing of items of the
// device or of the tablet's local content, in a table of item rows (list
// style) or lines of seven tiles (thumbnail style), paged both ways through
// a content handler, with the A-to-Z strip, the "x - y of N" count, refresh
// strips and pull to refresh. The screen owns its helpers (data helper,
// display proxy, performer, file-operation proxy, content handler, prefetch
// handler) and is their weak delegate. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/actionbar/VLActionBarProxy.h"
#include "app/content/VLContentHandler.h"
#include "app/content/VLDataHelper.h"
#include "app/content/VLFileOperationProxy.h"
#include "app/content/VLPrefetchHandler.h"
#include "app/phone/VLCellItemDelegate.h"
#include "app/phone/VLItemListNeighbours.h"
#include "app/search/VLFiltersHintBarViewController.h"
#include "app/search/VLFiltersProxy.h"
#include "app/tablet/VLCategoryContentScreen.h"
#include "app/toolkit/UIAlertController_TextFieldAlerts.h"
#include "app/toolkit/VLBackgroundPlaybackViewController.h"
#include "app/toolkit/VLTableIndexView.h"
#include "platform/foundation/KeyValueObserver.h"
#include "platform/foundation/Value.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/DocumentInteractionController.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"

namespace pf {
class ImageView;
class Notification;
class RefreshControl;
class TapGestureRecognizer;
class URL;
}  // namespace pf
class VLPinchAndZoomImageController;
class VLPinchAndZoomImageControllerDelegate;
class VLPlayDisplatcherDelegate;
class VLVideoItem;
class VLActivityIOverlayView;
class VLActivityView;
class VLBaseItem;
class VLBatchOperation;
class VLDisplayProxy;
class VLOperationPerformer;
class VLMainViewController;

/// A deeper screen tells the one above it about data that changed under it.
class VLScreenHandlingForwardingDelegate {
public:
    virtual ~VLScreenHandlingForwardingDelegate() = default;
    virtual void handleDataRefreshWhenPossible() {}
    virtual void handleDataReloadWhenPossible() {}
};

class VLCategoryViewController : public VLBackgroundPlaybackViewController,
                                 public VLPrefetchHandlerDelegate,
                                 public VLActionBarProxyDelegate,
                                 public VLScreenHandlingForwardingDelegate,
                                 public pf::TableViewDataSource,
                                 public pf::TableViewDelegate,
                                 public VLTableIndexViewDelegate,
                                 public VLCellItemDelegate,
                                 public VLEventHandlingProtocol,
                                 public VLFileOperationProxyDelegate,
                                 public pf::GestureRecognizerDelegate,
                                 public VLTextFieldAlertScreen,
                                 public pf::DocumentInteractionControllerDelegate,
                                 public pf::NavigationControllerDelegate,
                                 public pf::KeyValueObserver,
                                 public VLFiltersHintBarDelegate,
                                 public VLFiltersProxyDelegate,
                                 public VLContentScreenSource {
public:
    // Layout.
    static constexpr long kThumbnailsPerRow = 7;
    static constexpr double kListRowHeight = 50;
    static constexpr double kThumbnailRowHeightPortrait = 153;
    static constexpr double kThumbnailRowHeightLandscape = 204;
    static constexpr double kSectionHeaderHeight = 35;
    static constexpr double kRefreshStripHeight = 30;
    static constexpr double kIndexStripWidth = 30;
    static constexpr long kIndexThreshold = 60;
    static constexpr double kEdgeTolerance = 5;
    static constexpr double kIgnoredFlip = 10;
    static constexpr long kPrefetchPageSize = 210;
    static constexpr long kPageSize = 28;
    /// How long a first page waits for a rename of the screen's folder to report.
    static constexpr double kRenameWaitSeconds = 30;
    static constexpr long kScrollNone = 0;
    static constexpr long kScrollUp = 3;
    static constexpr long kScrollDown = 4;

    /// `initWithNibName:bundle:`: the screen with its helpers (the name given is ignored).
    template <class T = VLCategoryViewController>
    static std::shared_ptr<T> create() {
        auto screen = std::make_shared<T>();
        screen->setupAfterCreation();
        return screen;
    }
    VLCategoryViewController();
    ~VLCategoryViewController() override;

    // ---- Helpers and fields
    std::shared_ptr<VLActionBarProxy> sharedActionBarProxy() const { return actionBarProxy_; }
    std::shared_ptr<VLActionBarProxyInterface> actionBarProxy() const override { return actionBarProxy_; }
    std::shared_ptr<VLDisplayProxy> displayProxy() const override { return displayProxy_; }
    std::shared_ptr<VLFileOperationProxy> fileOperationProxy() const override { return fileOperationProxy_; }
    std::shared_ptr<VLOperationPerformer> operationPerformer() const override { return operationPerformer_; }
    VLDataHelper& dataHelper() { return dataHelper_; }
    const VLDataHelper& dataHelper() const { return dataHelper_; }
    VLPrefetchHandler& prefetchHandler() { return *prefetchHandler_; }
    const std::shared_ptr<VLContentHandler>& fetchContentHandler() const { return fetchContentHandler_; }
    void setFetchContentHandler(std::shared_ptr<VLContentHandler> handler);
    std::shared_ptr<VLBaseItem> referenceItem() const override { return referenceItem_; }
    void setReferenceItem(std::shared_ptr<VLBaseItem> item) { referenceItem_ = std::move(item); }
    bool isLocalContent() const override { return isLocalContent_; }
    void setIsLocalContent(bool local) { isLocalContent_ = local; }
    bool disableNextPageFecth() const { return disableNextPageFecth_; }
    bool disablePreviousPageFetch() const { return disablePreviousPageFetch_; }
    bool shouldAutoNavigate() const { return shouldAutoNavigate_; }
    void setShouldAutoNavigate(bool value) { shouldAutoNavigate_ = value; }
    bool isTheFirstPageFetch() const { return isTheFirstPageFetch_; }
    const std::optional<std::string>& lastSelectedIndexCharacter() const { return lastSelectedIndexCharacter_; }
    std::shared_ptr<pf::TableView> tableView() const { return tableView_; }
    std::shared_ptr<VLTableIndexView> indexView() const { return indexView_; }
    std::shared_ptr<VLActivityIOverlayView> activityOverlay() const { return activityOverlay_; }
    std::shared_ptr<VLActivityView> footerRefreshView() const { return footerRefreshView_; }
    std::shared_ptr<VLActivityView> headerRefreshView() const { return headerRefreshView_; }
    std::shared_ptr<pf::RefreshControl> refreshControl() const { return refreshControl_; }
    bool isVisible() const { return isVisible_; }
    virtual void setIsVisible(bool visible) { isVisible_ = visible; }
    long firstRowIndex() const { return firstRowIndex_; }
    long scrollDirection() override { return scrollDirection_; }
    pf::Point lastScrollOffset() const { return lastScrollOffset_; }
    const pf::ObjectPtr& referenceVisibleItem() const { return referenceVisibleItem_; }
    const std::optional<std::string>& searchKeyword() const { return searchKeyword_; }
    void setSearchKeyword(std::optional<std::string> keyword) { searchKeyword_ = std::move(keyword); }
    std::shared_ptr<VLMainViewController> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<VLMainViewController>& root) { delegate_ = root; }
    std::shared_ptr<VLScreenHandlingForwardingDelegate> forwardingDelegate() const {
        return forwardingDelegate_.lock();
    }
    void setForwardingDelegate(const std::shared_ptr<VLScreenHandlingForwardingDelegate>& d) {
        forwardingDelegate_ = d;
    }
    bool backFromAdvancedSearch() const { return backFromAdvancedSearch_; }
    void setBackFromAdvancedSearch(bool value) { backFromAdvancedSearch_ = value; }
    bool shouldAddFiltersHeader() const { return shouldAddFiltersHeader_; }
    void setShouldAddFiltersHeader(bool value);
    bool shouldRefreshView() const { return shouldRefreshView_; }
    bool datasourceShouldRefresh() const { return datasourceShouldRefresh_; }
    void setDatasourceShouldRefresh(bool value) { datasourceShouldRefresh_ = value; }
    bool dataSHouldReload() const { return dataSHouldReload_; }
    bool dataPurgeRequired() const { return dataPurgeRequired_; }
    void setDataPurgeRequired(bool value) { dataPurgeRequired_ = value; }
    bool shouldSkipScrollBasedActions() const { return shouldSkipScrollBasedActions_; }
    bool shouldLetterJump() const { return shouldLetterJump_; }
    /// The screen's own action bar (none while it shares the root screen's).
    bool hasOwnActionBar() const { return ownActionBar_; }
    /// The fetch that waits for a rename of the screen's folder to report.
    bool isWaitingForRename() const { return waitingForRename_; }

    // ---- Life cycle
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void didReceiveMemoryWarning() override;
    void viewDidUnload() override;
    /// `dismissViewControllerAnimated:completion:`, then visible again.
    void dismissPresentedScreen(bool animated);
    virtual void addInitialObservers();
    virtual void removeInitialObservers();
    virtual void removeUIElements();
    virtual bool searchContent() { return false; }
    /// The "contentSize" observation.
    void observeValueForKeyPath(const std::string& keyPath, pf::Observable* object, const pf::Dictionary& change,
                                void* context) override;

    // ---- Paging (prefetch handler's delegate)
    long pageSize() override;
    virtual bool fetchFirstPage();
    bool getNextPage() override;
    bool getPreviousPage() override;
    bool prefetchPreviousPage() override;
    bool nextPageAvailable() override;
    bool previousPageAvailable() override;
    bool allItemsFetched() override;
    long numberOfFetchedItems() override;
    bool reachedTopOfView() override;
    bool reachedBottomOfView() override;
    double positionInPage() override;
    bool isTableIndexEnabledTakingPageSizeIntoAccount(bool takePageSizeIntoAccount) override;
    /// The photo viewer's batches: the completion runs only when a page is asked for.
    void refreshDataSourceWithNextPage(bool next, std::function<void()> completion);

    virtual void setupFetchContentHandlerForFetch();
    /// A new handler for the content handler; it holds the screen weakly.
    virtual VLContentFetchCompletionBlock completionBlock();
    virtual void handleDataAfterSucessfulFetch();
    void cancelRequests();
    void flushCache();
    void prepareScreenForDataChange() override;
    void clearPersistentDataShowingActivity(bool show);
    void clearPersistentDataIfNecessary();
    void prepareForPersistentDelete();
    void refreshView() override;
    virtual void handleRefreshAtViewAppear();
    void handleDataRefreshWhenPossible() override;
    void handleDataReloadWhenPossible() override;
    void setShouldReloadView();
    void reloadDisplayData() override;
    void refreshUIControlsState();
    bool shouldRefreshScreenAtStyleDefaultsLoad() const;
    void attemptToAutoNavigate();
    bool avoidFtechItemsIfRenameInProgress() const;
    void pullToRefresh();
    void returnToPreviousScreen() override;

    // ---- Table
    void reloadData() override;
    long rowCellCount() const;
    void updateLayoutSpecificLook() override;
    void layoutFooterView();
    void layoutHeaderView();
    void setStatusCount();
    void updateTitle() override;
    /// 0 while the screen shares the root screen's bar, else its own bar's height.
    double dy() const;
    void scrollToTopIfNeeded();
    void tableViewScrollIfPossibleAtRow(long row, long section, pf::TableViewScrollPosition position, bool animated);
    bool isTableIndexEnabled();
    void updateIndexing() override;
    void didSelectLetter(const std::optional<std::string>& letter);
    void jumpToLetterForData(const pf::Value& sections);
    void resolveScrollFocusingAfterPageFetch();
    void resetScrollStateFlags();
    void setEditing(bool editing, bool animated) override;
    bool isEditing() const override;
    void dropEditingMode() override;
    virtual void handleDataEditingWithChanges() {}
    void showSpinner() override;
    void hideSpinner();

    long numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>& tableView) override;
    long numberOfRowsInSection(const std::shared_ptr<pf::TableView>& tableView, long section) override;
    std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                             const pf::IndexPath& indexPath) override;
    std::shared_ptr<pf::View> viewForHeaderInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                     long section) override;
    std::optional<double> heightForHeaderInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                   long section) override;
    std::optional<double> heightForFooterInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                   long section) override;
    std::optional<double> heightForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                  const pf::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                 const pf::IndexPath& indexPath) override;
    std::optional<std::string> titleForDeleteConfirmationButtonForRowAtIndexPath(
        const std::shared_ptr<pf::TableView>& tableView, const pf::IndexPath& indexPath) override;
    std::optional<bool> canMoveRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                              const pf::IndexPath& indexPath) override;
    bool respondsToMoveRowAtIndexPath() const override { return true; }
    void moveRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView, const pf::IndexPath& from,
                            const pf::IndexPath& to) override;
    bool respondsToCommitEditingStyle() const override { return true; }
    void commitEditingStyle(const std::shared_ptr<pf::TableView>& tableView, pf::TableViewCellEditingStyle style,
                            const pf::IndexPath& indexPath) override;
    std::optional<pf::TableViewCellEditingStyle> editingStyleForRowAtIndexPath(
        const std::shared_ptr<pf::TableView>& tableView, const pf::IndexPath& indexPath) override;
    void scrollViewDidScroll(const std::shared_ptr<pf::ScrollView>& scrollView) override;
    void scrollViewDidEndDragging(const std::shared_ptr<pf::ScrollView>& scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(const std::shared_ptr<pf::ScrollView>& scrollView) override;

    // Index strip.
    void indexViewDidSelectIndex(VLTableIndexView& indexView, unsigned long index) override;
    void indexViewWillShow() override {}
    void indexViewWillHide() override {}
    bool isMetadataFilterApplied() override { return shouldAddFiltersHeader_; }

    // Rotation: landscape only.
    bool shouldAutorotateToInterfaceOrientation(pf::InterfaceOrientation orientation) const override;
    void willRotateToInterfaceOrientation(pf::InterfaceOrientation orientation, double duration) override;

    // ---- Display handler answers
    bool firstInNavigation() const override;
    bool isDuringSearch() const override;
    bool isModal() const override;
    bool itemsAvailable() const override { return dataHelper_.totalNumberOfDataSourceItems() > 0; }
    std::shared_ptr<VLPresentationProxy> presentationProxy() const override;

    // Playlist operations: the outcome answers come with the selection screens.
    void presentViewController(const std::shared_ptr<pf::ViewController>& controller, bool animated,
                               std::function<void()> completion) override {
        pf::ViewController::presentViewController(controller, animated, std::move(completion));
    }
    VLPlaylistOperationCompletionBlock playlistOperationCompletionBlock() override;

    // ---- Item selection and play (VLCategoryViewController+Play.cpp)
    /// The two overlays shown inside the screen.
    static constexpr double kOverlayWidth = 500;
    static constexpr double kOverlayHeight = 355;
    static constexpr double kOverlayCornerRadius = 10;
    static constexpr double kOverlayFadeSeconds = 0.2;
    static constexpr double kOverlayFadeAlpha = 0.2;
    /// The pinch that opens a photo from its tile.
    static constexpr double kPinchOpenScaleThreshold = 2.75;
    /// The file operation code for which a tap opens the cancel overlay (queued, waiting).
    static constexpr long kWaitingFileOperation = 13;

    void cellItemViewItemTapped(const std::shared_ptr<pf::View>& view,
                                const std::shared_ptr<VLBaseItem>& item) override;
    void cellItemViewItemTappedForDelete(const std::shared_ptr<pf::View>& view,
                                         const std::shared_ptr<VLBaseItem>& item) override;
    void touchUpEventInView(const std::shared_ptr<pf::View>& view, pf::Dictionary& userInfo) override {
        (void)view, (void)userInfo;
    }
    /// YES when the tap was consumed; NO leaves it to the subclass.
    virtual bool handleItemSelection(const std::shared_ptr<VLBaseItem>& item, const std::optional<pf::IndexPath>& path,
                                     const std::shared_ptr<pf::View>& view);
    virtual bool handleAggregateItemSelection(const std::shared_ptr<VLBaseItem>& item) {
        (void)item;
        return false;
    }
    /// YES when the item's kind was handled.
    virtual bool playItem(const std::shared_ptr<VLBaseItem>& item, const std::shared_ptr<pf::View>& view);
    void showAddToQueueMessageWithPlayAction(std::function<void()> play, std::function<void()> enqueue,
                                             const std::shared_ptr<pf::View>& view);
    void showOptionsForDownloadingItem(const std::shared_ptr<VLBaseItem>& item,
                                       const std::optional<pf::IndexPath>& path, const std::shared_ptr<pf::View>& view);
    /// The tapped view's rectangle in the screen's view.
    const pf::Rect& lastContentRect() const { return lastContentRect_; }
    void setLastContentRect(const pf::Rect& rect) { lastContentRect_ = rect; }

    // ---- Documents and sharing (VLCategoryViewController+Documents.cpp)
    /// Larger documents and photos skip the preview on the systems whose preview failed on them.
    static constexpr unsigned long long kVLMaxDocumentSizeForQuickLook = 20971520;
    static constexpr unsigned long long kVLMaxPhotoSizeForQuickLook = 26214400;
    static constexpr double kDocumentFetchDelaySeconds = 0.2;
    virtual void showDocumentItem(const std::shared_ptr<VLBaseItem>& item, const std::shared_ptr<pf::View>& view);
    void fetchDocument(const std::shared_ptr<VLBaseItem>& document);
    void documentNotAvailable(const pf::Notification& notification);
    void downloadedForSharingFinishedNotification(const pf::Notification& notification);
    virtual void showDocumentViewerWithURL(const std::shared_ptr<pf::URL>& url);
    void showActivityviewControllerWithURL(const std::shared_ptr<pf::URL>& url);
    void blockUserInteractionByShowingActivity();
    void enableUserInteractionByShowingActivity();
    const std::shared_ptr<VLBaseItem>& currentTappedDocument() const { return currentTappedDocument_; }
    void setCurrentTappedDocument(std::shared_ptr<VLBaseItem> document) {
        currentTappedDocument_ = std::move(document);
    }
    const std::shared_ptr<pf::View>& currentCell() const { return currentCell_; }
    bool multipleDocumentTapLock() const { return multipleDocumentTapLock_; }
    const std::shared_ptr<VLActivityView>& spinnerActivityView() const { return spinnerActivityView_; }
    /// The two flags every category screen shares: a menu is up (the table reload keeps
    /// it), and the next menu-dismissed callback leaves that flag alone.
    static bool shouldSkipDocumentInteractionControllerDismissalAtReload();
    static bool skipDocumentControllerDismissalFlagRestoring();
    static void clearDocumentInteractionFlags();
    /// Numeric comparison of system versions ("8.10" is above "8.2").
    static bool systemVersionBelow(const std::string& version, const char* bound);
    /// From 8.0 to below 8.3 a document goes to the open-in menu where the preview would fail.
    static bool documentMenuPrefersOpenIn(const std::string& version);
    /// The document leaves for another app (or has arrived there): noted in the app delegate and posted.
    static void documentSendingToApplication(const std::shared_ptr<pf::DocumentInteractionController>& controller,
                                             bool ended);
    /// What an appearance and a table reload do to the document state.
    void resetDocumentStateAtAppearance();
    void resetDocumentStateAtReload();
    void willBeginSendingToApplication(const std::shared_ptr<pf::DocumentInteractionController>& controller,
                                       const std::string& application) override;
    void didEndSendingToApplication(const std::shared_ptr<pf::DocumentInteractionController>& controller,
                                    const std::string& application) override;
    void documentInteractionControllerWillBeginPreview(
        const std::shared_ptr<pf::DocumentInteractionController>& controller) override;
    std::shared_ptr<pf::ViewController> documentInteractionControllerViewControllerForPreview(
        const std::shared_ptr<pf::DocumentInteractionController>& controller) override;
    std::shared_ptr<pf::View> documentInteractionControllerViewForPreview(
        const std::shared_ptr<pf::DocumentInteractionController>& controller) override;
    std::optional<pf::Rect> documentInteractionControllerRectForPreview(
        const std::shared_ptr<pf::DocumentInteractionController>& controller) override;
    void documentInteractionControllerDidDismissOpenInMenu(
        const std::shared_ptr<pf::DocumentInteractionController>& controller) override;
    void documentInteractionControllerDidDismissOptionsMenu(
        const std::shared_ptr<pf::DocumentInteractionController>& controller) override;

    // ---- Selection mode, names, favourites, playlists (VLCategoryViewController+Selection.cpp)
    /// Whether the path, its links resolved, lies inside the app's local-content or cache folders.
    static bool isPathInsideAppFolders(const std::string& path);
    bool cellItemViewRemoteItemLongPressed(const std::shared_ptr<pf::View>& view,
                                           const std::shared_ptr<VLBaseItem>& item) override;
    bool longPressInViewRemoteItemPressed(const std::shared_ptr<pf::View>& view,
                                          const std::shared_ptr<VLBaseItem>& item) override;
    virtual void enterScreenInSelectionModeWithView(const std::shared_ptr<pf::View>& view,
                                                    std::shared_ptr<VLBaseItem> item);
    /// The items that may be selected, counted no further than two past the
    /// selection: the bar only compares it with the selection and one more.
    long validSelectedItemsCount() const override;
    bool canProceedWithSelectedAction() const override;
    void prepareScreenForFileOperation(long type) override;
    void confirmFileOperation() override {}
    bool renameFolderOrFile(const std::string& newName) override;
    bool createFolderWithName(const std::string& name, const std::string& path) override;
    void alertTextFieldDidChange(const std::shared_ptr<pf::TextField>& textField) override;
    void textFieldDidBeginEditing(const std::shared_ptr<pf::TextField>& textField) override;
    bool shouldChangeCharactersInRange(const std::shared_ptr<pf::TextField>& textField, pf::Range range,
                                       const std::string& replacementString) override;
    std::optional<bool> alertViewShouldEnableFirstOtherButton(const std::shared_ptr<pf::AlertView>& alertView) override;
    void renameFileOrFolderFinishedNotification(const pf::Notification& notification);
    void createNewFolderFinishedNotification(const pf::Notification& notification);
    bool handlePlaylistOperationCompletion(long type) override;
    bool handlePlaylistOperationFailureForError(const pf::ErrorPtr& error, long type) override;

    // ---- File operations and app events (VLCategoryViewController+FileOperations.cpp)
    static constexpr double kFileOperationCloseSpacingSeconds = 5;
    static constexpr double kFileOperationRefreshDelaySeconds = 3;
    void updateHintViewWithCorrectStatusOfFileOperation(const std::shared_ptr<VLBatchOperation>& batch);
    void receivedFileOperationProgress(const pf::Notification& notification);
    void restoreDefaultStateAfterFileOperation(const pf::Notification& notification);
    void hintBarClosedByUser(const pf::Notification& notification);
    void restablishConnectionWithSameDeviceFinishedNotification(const pf::Notification& notification);
    void downloadWillResume(const pf::Notification& notification);
    virtual void cacheCleared(const pf::Notification& notification);
    void languageChanged(const pf::Notification& notification);
    /// Whether this kind of screen closes moves and copies (the folder screens).
    virtual bool closesMovesAndCopies() const { return false; }

    // Overlays: the remote video download screen and the file-operation overlay.
    bool presentTalmetVideoDownloadController(const std::shared_ptr<VLBaseItem>& item) override;
    bool cancelFileOperation(const std::shared_ptr<VLBaseItem>& item) override;
    const std::shared_ptr<pf::ViewController>& talmetVideoDownloadController() const {
        return talmetVideoDownloadController_;
    }
    const std::shared_ptr<pf::ViewController>& fileOperationOverlayController() const {
        return fileOperationOverlayController_;
    }
    const std::shared_ptr<pf::TapGestureRecognizer>& tapGesture() const { return tapGesture_; }
    void setupDefaultOverlayStyleForView(const std::shared_ptr<pf::View>& view,
                                         const std::shared_ptr<pf::View>& referenceView);
    void removeOverlay(bool animated) override;
    bool shouldReceiveTouch(const std::shared_ptr<pf::GestureRecognizer>& recognizer,
                            const std::shared_ptr<pf::Touch>& touch) override;
    void userTap(pf::GestureRecognizer& recognizer);
    void dismissTalmetVideoDownloadControllerNotification(const pf::Notification& notification);

    // The play dispatcher and what it asks of the screen.
    const std::shared_ptr<VLItemPlayDispatcher>& playDispatcher() const { return playDispatcher_; }
    /// What the play dispatcher presents on (its `defaultPresentationController`): the root screen.
    std::shared_ptr<pf::ViewController> playPresentationController() const;
    std::optional<pf::Dictionary> infoForPhotoItem(const std::shared_ptr<VLBaseItem>& photo, unsigned long index);
    std::vector<std::shared_ptr<VLBaseItem>> retrieveDisplayedPictureItems() const;
    void downloadVideoItem(const std::shared_ptr<VLVideoItem>& video);
    bool shouldShowNowPlaying() const;
    void showNowPlaying(const pf::ObjectPtr& sender) override;
    void doneButtonWasPressed();
    bool isDuringVideoPlayingFlow() const;

    // Pinch to open a photo from its tile.
    const std::shared_ptr<VLBaseItem>& photoItem() const { return photoItem_; }
    double pinchAndZoomControllerTargetOrientationAngle(VLPinchAndZoomImageController* controller);
    /// The tile's image view under the point (in the table), or none, which cancels the gesture.
    std::shared_ptr<pf::ImageView> pinchAndZoomControllerDidStart(VLPinchAndZoomImageController* controller,
                                                                  pf::Point location);
    void pinchAndZoomControllerDidFinish(VLPinchAndZoomImageController* controller);
    /// The grid's pinch-to-open controller, from the view's load on.
    const std::shared_ptr<VLPinchAndZoomImageController>& pinchAndZoomImageController() const {
        return pinchAndZoomImageController_;
    }

    /// As the navigation delegate: the controller about to show gets its appearance call with the flag.
    void willShowViewController(const std::shared_ptr<pf::NavigationController>& navigationController,
                                const std::shared_ptr<pf::ViewController>& viewController, bool animated) override;

    // Action-bar play commands.
    void onPlay(const pf::ObjectPtr& sender) override;
    bool playSelectedFilesToStreamingDevice() override;
    bool enqueueSelectedFilesToStreamingDevice() override;

    // ---- Filters header and action-bar answers (VLCategoryViewController+ActionBar.cpp)
    static constexpr double kFiltersHintBarHeight = 40;
    /// The hint shown when a file operation is refused during the device's media scan. The
    /// string-table key keeps its control character; the English table and the display show a space.
    static const char* const kMediaScanHintKey;
    const std::shared_ptr<pf::View>& filtersHintBar() const { return filtersHintBar_; }
    const std::shared_ptr<VLFiltersHintBarViewController>& filtersHintBarController() const {
        return filtersHintBarController_;
    }
    /// The proxy of the screen's filter type, made afresh at each appearance and each change of filters.
    const std::shared_ptr<VLFiltersProxy>& filterProxy() const { return filterProxy_; }
    /// The hint bar's filter type (0 on the screens that filter nothing).
    long currentFilterType() const {
        return filtersHintBarController_ ? filtersHintBarController_->currentFilterType : 0;
    }
    void didPressClearFilters() override;
    void didPressOpenFilters() override;
    void willDismissFilters() override { updateForMetadataFilters(); }
    void updateForMetadataFilters() { filtersDonePressed(nullptr); }
    void filtersDonePressed(const pf::ObjectPtr& sender);
    pf::Array dataItems() const override { return dataItemsArray(); }
    pf::Value dataItemsValue() const override;
    pf::Array data() const { return dataItemsArray(); }
    pf::Array selectedDataItems() const override;
    std::shared_ptr<pf::View> displayWindow() const override;
    bool deviceConnectionOK() const override;
    bool deviceScanningComplete() const override;
    std::optional<bool> inMusicPlaylistDetails() const override;
    unsigned long contentType() const;
    unsigned long filteringContentType() const;
    void markItemsFromArray(const pf::Array& items, bool selected);
    void markDataAsSelected(bool selected) override;
    void markAllCellsSelected(bool selected) override;
    void flushSelectionsAndReturnToDefault() override;
    void returnToDefaultDisplay() { flushSelectionsAndReturnToDefault(); }
    void dropSelectionsAndCurrentActions();
    /// Whether the selected action may go on despite the device's media scan.
    bool isPerformingDataBaseIndexing();

    // Observed events.
    virtual void documentAvailable(const pf::Notification& notification);
    virtual void didConnectToDifferentPelloran(const pf::Notification& notification);
    virtual void fileOperationsFinished(const pf::Notification& notification);
    virtual void fileOperationsStarted(const pf::Notification& notification);
    virtual void prefetchModeChanged(const pf::Notification& notification);
    /// The rename the first page waits for reported.
    void renameFinished(const pf::Notification& notification);

    // ---- The media kinds' shared steps (VLCategoryViewController+MediaLists.cpp)
    std::shared_ptr<VLPlaylistOperationHandlerDelegate> playlistHandlerDelegate() const {
        return playlistHandlerDelegate_.lock();
    }
    void setPlaylistHandlerDelegate(const std::shared_ptr<VLPlaylistOperationHandlerDelegate>& d) {
        playlistHandlerDelegate_ = d;
    }
    /// Pushes a deeper level of this screen's kind, following the saved walk or recording the step.
    void pushCategoryScreen(const std::shared_ptr<VLCategoryViewController>& next,
                            const std::shared_ptr<VLBaseItem>& tapped);
    /// Clears, then goes back to the screen before after 3 s.
    void handlePlaylistOperationCompletionReturn();
    /// The edited playlist or slideshow is being completed page by page before it is saved.
    bool isFetchingForSaving() const { return isFetchingForSaving_; }
    /// One step of saving an edited list whole: the pages not yet loaded first, then one edit request.
    virtual void handleDataFetchForEditingPlaylistWithLastFetchedItems(const pf::Value& items);
    /// The list an edit saves into: the playlist or slideshow shown, or none.
    virtual std::shared_ptr<VLBaseItem> editedListReference() const { return nullptr; }
    /// Hints "Only you / All users can edit ..." after a permission change, or its failure.
    void showEditPermissionHint(const char* onlyYouFormat, const char* allUsersFormat);
    void showEditPermissionFailureHint();

    /// What the application delegate reaches as the screen shown (refresh, reload, the document viewer).
    VLContentScreen* contentScreen() override { return &contentScreen_; }

    /// The interface file's outlets.
    void setOutlets(std::shared_ptr<pf::TableView> table, std::shared_ptr<VLTableIndexView> index,
                    std::shared_ptr<VLActivityIOverlayView> overlay);

protected:
    /// The music and photo kinds' page answers: taken whether or not the screen
    /// is shown, and fed to the save while an edited list is being completed.
    void handleMediaListCompletion(const pf::Value& page, const pf::Value& allItems, const pf::Value& sections,
                                   long total, const pf::ErrorPtr& error, bool overlayOnError);
    /// After a media page is stored, before the table shows it.
    virtual void afterMediaListStored() {}
    /// Begins saving the edited list whole.
    void startSavingEditedList();
    /// The creation steps after the object is owned (helpers, delegates, action bar).
    virtual void setupAfterCreation();
    std::shared_ptr<VLCategoryViewController> strongSelf() const { return self<VLCategoryViewController>(); }
    void setupAtSuccessfulFetch();
    void handleCompletion(const pf::Value& allItems, const pf::Value& sections, long total, const pf::ErrorPtr& error);
    void stopWaitingForRename();

private:
    void buildViewFromNib();
    double rowHeight() const;
    pf::ObjectPtr firstItemOfSection(const std::string& key) const;
    bool isSectionKey(const std::optional<std::string>& letter) const;
    void scrollToLastRow();
    pf::Array dataItemsArray() const;
    /// Marks (or clears) the entries from `first` on, the membership rules of `markItemsFromArray`.
    void markEntries(const pf::Array& entries, std::size_t first, bool selected);
    /// Clears the marks of a listing: only its entries past the ones cleared
    /// last time are read, unless something was marked since.
    void clearMarksOfListing(const std::vector<const pf::Array*>& segments);
    /// A mark was set on some category screen: every screen's cleared listing may hold it.
    static void markSet();

    // The listing as its marks were last cleared, in order (held, so no
    // address in it is reused), and the marks set on any screen by then.
    std::vector<pf::ObjectPtr> clearedListing_;
    unsigned long clearedAtMark_ = 0;
    static unsigned long marksSet_;

    std::shared_ptr<VLActionBarProxy> actionBarProxy_;
    std::shared_ptr<VLDisplayProxy> displayProxy_;
    std::shared_ptr<VLOperationPerformer> operationPerformer_;
    std::shared_ptr<VLFileOperationProxy> fileOperationProxy_;
    VLDataHelper dataHelper_;
    std::shared_ptr<VLPrefetchHandler> prefetchHandler_;
    std::shared_ptr<VLContentHandler> fetchContentHandler_;
    std::shared_ptr<VLBaseItem> referenceItem_;
    bool isLocalContent_ = false;
    bool disableNextPageFecth_ = false;
    bool disablePreviousPageFetch_ = true;
    bool shouldAutoNavigate_ = false;
    bool isTheFirstPageFetch_ = false;
    bool wasPullToRefreshPerformed_ = false;
    std::optional<std::string> lastSelectedIndexCharacter_;
    std::shared_ptr<pf::TableView> tableView_;
    std::shared_ptr<VLTableIndexView> indexView_;
    std::shared_ptr<VLActivityIOverlayView> activityOverlay_;
    std::shared_ptr<VLActivityView> footerRefreshView_;
    std::shared_ptr<VLActivityView> headerRefreshView_;
    std::shared_ptr<pf::RefreshControl> refreshControl_;
    std::shared_ptr<pf::View> actionBarView_;
    bool isVisible_ = false;
    long firstRowIndex_ = 0;
    long scrollDirection_ = kScrollNone;
    pf::Point lastScrollOffset_{};
    pf::ObjectPtr referenceVisibleItem_;
    std::optional<std::string> searchKeyword_;
    std::weak_ptr<VLMainViewController> delegate_;
    std::weak_ptr<VLScreenHandlingForwardingDelegate> forwardingDelegate_;
    bool backFromAdvancedSearch_ = false;
    bool shouldAddFiltersHeader_ = false;
    bool shouldRefreshView_ = false;
    bool datasourceShouldRefresh_ = true;
    bool dataSHouldReload_ = false;
    bool dataPurgeRequired_ = false;
    bool changesPerformedWhileEditingData_ = false;
    bool shouldSkipScrollBasedActions_ = false;
    bool shouldLetterJump_ = false;
    bool ownActionBar_ = false;
    bool observersAdded_ = false;
    bool waitingForRename_ = false;
    std::shared_ptr<pf::View> filtersHintBar_;
    std::shared_ptr<VLFiltersHintBarViewController> filtersHintBarController_;
    std::shared_ptr<VLFiltersProxy> filterProxy_;
    /// A fresh proxy of the hint bar's type with this screen as its delegate; whether a filter is chosen.
    bool renewFilterProxy();
    std::shared_ptr<VLItemPlayDispatcher> playDispatcher_;
    std::shared_ptr<VLPlayDisplatcherDelegate> playAnswers_;
    std::shared_ptr<pf::ViewController> talmetVideoDownloadController_;
    std::shared_ptr<pf::ViewController> fileOperationOverlayController_;
    std::shared_ptr<pf::TapGestureRecognizer> tapGesture_;
    pf::Rect lastContentRect_{};
    std::shared_ptr<VLBaseItem> photoItem_;
    std::shared_ptr<VLPinchAndZoomImageController> pinchAndZoomImageController_;
    std::shared_ptr<VLPinchAndZoomImageControllerDelegate> pinchAnswers_;
    bool overlayObserved_ = false;
    std::weak_ptr<VLPlaylistOperationHandlerDelegate> playlistHandlerDelegate_;
    bool isFetchingForSaving_ = false;
    std::size_t savingListingCount_ = 0;
    std::shared_ptr<VLBaseItem> currentTappedDocument_;
    std::shared_ptr<pf::View> currentCell_;
    bool multipleDocumentTapLock_ = false;
    std::shared_ptr<VLActivityView> spinnerActivityView_;
    bool observesRenameFinish_ = false;
    bool observesCreateFolderFinish_ = false;
    VLCategoryContentScreen contentScreen_{*this};

    bool countedAsFolderScreen_ = false;
    void countFolderScreen(bool observing);
    static bool anyFolderScreenObserving();
    void closeBatchOperation(const std::shared_ptr<VLBatchOperation>& batch);
    void scheduleDeferredBatchClose(const std::shared_ptr<VLBatchOperation>& batch, double after);
    void stopCurrentCellSpinner();
    void renameLocalItem(const std::shared_ptr<VLBaseItem>& item, const std::string& newName);

    void makePlayDispatcher();
    void showOverlay(const std::shared_ptr<pf::ViewController>& overlay);
};
