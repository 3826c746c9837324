#pragma once

// The base of the phone's item list screens: one listing of the device (or
// of the phone's own content) as a table of list rows or of thumbnail rows,
// with an index strip, a filters header, pull to refresh and an action bar.
// Made with `create`, which builds its helpers in their order and registers
// its observations once; they end with the screen. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/actionbar/VLActionBarProxy.h"
#include "app/content/VLContentHandler.h"
#include "app/content/VLDataHelper.h"
#include "app/content/VLDisplayProxy.h"
#include "app/content/VLFileOperationProxy.h"
#include "app/content/VLOperationPerformer.h"
#include "app/content/VLPrefetchHandler.h"
#include "app/phone/VLCellItemDelegate.h"
#include "app/phone/VLItemListContentScreen.h"
#include "app/phone/VLItemListNeighbours.h"
#include "app/phone/VLViewControlleriPhone.h"
#include "app/search/VLFiltersHintBarViewController.h"
#include "app/search/VLFiltersProxy.h"
#include "app/toolkit/UIAlertController_TextFieldAlerts.h"
#include "app/toolkit/VLActivityIOverlayView.h"
#include "app/toolkit/VLActivityView.h"
#include "app/toolkit/VLTableIndexView.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/DocumentInteractionController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"

class VLBaseItem;
class VLBatchOperation;
class VLDocumentItem;
class VLOverlayHandlerDelegate;
class VLThumbnailMenuOverlayHandler;
class VLVideoItem;
namespace pf {
class DocumentInteractionController;
class URL;
class ManagedObjectContext;
}  // namespace pf

/// The cloud manager's observable flags.
inline constexpr char kVLCloudNewSyncActivity[] = "newSyncActivity";
inline constexpr char kVLCloudSyncInProgress[] = "syncInProgress";

class VLItemBaseViewControlleriPhone : public VLViewControlleriPhone,
                                       public VLActionBarProxyDelegate,
                                       public VLFileOperationProxyDelegate,
                                       public VLPrefetchHandlerDelegate,
                                       public VLFiltersHintBarDelegate,
                                       public VLTableIndexViewDelegate,
                                       public VLCellItemDelegate,
                                       public VLEventHandlingProtocol,
                                       public VLTextFieldAlertScreen,
                                       public pf::DocumentInteractionControllerDelegate,
                                       public pf::TableViewDataSource,
                                       public pf::TableViewDelegate,
                                       public VLContentScreenSource {
public:
    static constexpr double kOwnActionBarHeight = 50;
    static constexpr double kIndexStripWidth = 30;
    static constexpr double kIndexFlagSize = 30;
    static constexpr double kIndexFontSize = 12;
    static constexpr double kFiltersHeaderHeight = 40;
    static constexpr double kRefreshSpinnerHeight = 30;
    static constexpr double kScanEndRefreshDelay = 2;
    /// The selector the scan end's refresh is posted under (scrolling cancels it).
    static constexpr char kScanEndRefreshSelector[] = "refreshView";

    template <class T = VLItemBaseViewControlleriPhone>
    static std::shared_ptr<T> create() {
        return VLViewControlleriPhone::create<T>();
    }
    VLItemBaseViewControlleriPhone() = default;
    ~VLItemBaseViewControlleriPhone() override;

    // ---- Lifecycle
    void initWithNibName() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void didReceiveMemoryWarning() override;
    void viewDidUnload() override;
    virtual void removeUIElements();
    bool shouldAutorotateToInterfaceOrientation(pf::InterfaceOrientation orientation) const override;
    unsigned long supportedInterfaceOrientations() const override;

    // ---- Observers
    virtual void addInitialObservers();
    virtual void removeInitialObservers();
    void observeValueForKeyPath(const std::string& keyPath, pf::Observable* object, const pf::Dictionary& change,
                                void* context) override;
    virtual void applicationBecameActive(const pf::Notification& notification);
    virtual void languageChanged(const pf::Notification& notification);
    virtual void prefetchModeChanged(const pf::Notification& notification);
    virtual void connectedPelloranChangedNotification(const pf::Notification& notification);
    /// The notifications of the documents and file-operation part.
    virtual void documentNotification(const std::string& name, const pf::Notification& notification);
    void prepareForPersistentDelete();
    void returnToPreviousScreen() override;
    void dismiss();
    void attemptToAutoNavigate();

    // ---- Helpers and views
    std::shared_ptr<VLDisplayProxy> displayProxy() const override { return displayProxy_; }
    std::shared_ptr<VLFileOperationProxy> fileOperationProxy() const override { return fileOperationProxy_; }
    std::shared_ptr<VLOperationPerformer> operationPerformer() const override { return operationPerformer_; }
    std::shared_ptr<VLActionBarProxyInterface> actionBarProxy() const override { return actionBarProxy_; }
    /// The browse screen.
    std::shared_ptr<VLPresentationProxy> presentationProxy() const override {
        return VLItemListNeighbours::current()->browsePresentationProxy();
    }
    /// The browse screen's view while its bar is the one shown, else the screen's own.
    std::shared_ptr<pf::View> displayWindow() const override;
    const std::shared_ptr<VLActionBarProxy>& sharedOrOwnActionBarProxy() const { return actionBarProxy_; }
    bool ownsActionBarProxy() const { return ownsActionBarProxy_; }
    VLDataHelper& dataHelper() { return dataHelper_; }
    const VLDataHelper& dataHelper() const { return dataHelper_; }
    const std::shared_ptr<VLPrefetchHandler>& prefetchHandler() const { return prefetchHandler_; }
    const std::shared_ptr<VLItemPlayDispatcher>& playDispatcher() const { return playDispatcher_; }
    const std::shared_ptr<VLContentHandler>& fetchContentHandler() const { return fetchContentHandler_; }
    /// Subclasses put the handler of their content in.
    void setFetchContentHandler(std::shared_ptr<VLContentHandler> handler) {
        fetchContentHandler_ = std::move(handler);
    }
    const std::shared_ptr<VLFiltersHintBarViewController>& filtersHintBar() const { return filtersHintBar_; }
    const std::shared_ptr<VLFiltersProxy>& filterProxy() const { return filterProxy_; }

    const std::shared_ptr<pf::TableView>& tableView() const { return tableView_; }
    const std::shared_ptr<VLTableIndexView>& indexView() const { return indexView_; }
    const std::shared_ptr<VLActivityView>& headerRefreshView() const { return headerRefreshView_; }
    const std::shared_ptr<VLActivityView>& footerRefreshView() const { return footerRefreshView_; }
    const std::shared_ptr<VLActivityIOverlayView>& activityOverlay() const { return activityOverlay_; }
    const std::shared_ptr<VLThumbnailMenuOverlayHandler>& fileOperationOverlayController() const {
        return fileOperationOverlayController_;
    }

    // ---- Properties
    std::shared_ptr<VLBaseItem> referenceItem() const override { return referenceItem_; }
    void setReferenceItem(std::shared_ptr<VLBaseItem> item) { referenceItem_ = std::move(item); }
    long contentLocation() const { return contentLocation_; }
    void setContentLocation(long location) { contentLocation_ = location; }
    const std::optional<std::string>& searchText() const { return searchText_; }
    void setSearchText(std::optional<std::string> text) { searchText_ = std::move(text); }
    const std::optional<std::string>& lastSelectedIndexCharacter() const { return lastSelectedIndexCharacter_; }
    void setLastSelectedIndexCharacter(std::optional<std::string> c) { lastSelectedIndexCharacter_ = std::move(c); }
    bool disableSearch = false;
    bool disableFileActions = false;
    bool forcePersistenceClearWhenModal = false;
    bool inSlideshowMusicSelection() const override { return inSlideshowMusicSelection_; }
    void setInSlideshowMusicSelection(bool on) { inSlideshowMusicSelection_ = on; }
    bool inAddingItemsToExistingPlaylist() const override { return inAddingItemsToExistingPlaylist_; }
    void setInAddingItemsToExistingPlaylist(bool on) { inAddingItemsToExistingPlaylist_ = on; }
    bool shouldAutoNavigate = false;
    bool backFromAdvancedSearch = false;
    bool isTheFirstPageFetch = false;
    bool wasPullToRefreshPerformed = false;
    bool shouldSkipScrollBasedActions = false;
    long scrollDirection() override { return scrollDirection_; }
    void setScrollDirection(long direction) { scrollDirection_ = direction; }
    pf::Point lastScrollOffset;
    pf::ObjectPtr referenceVisibleItem;
    /// Where the item first is in what the table shows, as the table category's
    /// `currentIndexPathOfItem` finds it (the scroll focusing after a page asks).
    std::optional<pf::IndexPath> indexPathOfItemInSections(const pf::ObjectPtr& item);
    bool shouldRefreshView = false;
    /// A listing that is never paged (the recently viewed items) turns these off.
    bool nextPageFetchingEnabled = true;
    bool previousPageFetchingEnabled = true;
    long tableViewStyle = 0;
    bool isVisible() const { return isVisible_; }
    std::weak_ptr<VLPlaylistOperationHandlerDelegate> playlistHandlerDelegate;
    std::weak_ptr<VLItemBaseViewControlleriPhone> forwardingDelegate;
    bool datasourceShouldRefresh() const { return datasourceShouldRefresh_; }
    bool dataPurgeRequired() const { return dataPurgeRequired_; }

    /// How the application delegate asks this screen.
    VLContentScreen* contentScreen() override { return &contentScreen_; }

    // ---- Answers of this screen (the action bar, the bar's performer)
    bool isModal() const override;
    bool isDisplayedInPopover() const override;
    bool firstInNavigation() const override;
    /// The folder browser on the phone's own content answers YES.
    bool isLocalContent() const override { return false; }
    bool isDuringSearch() const override;
    void presentViewController(const std::shared_ptr<pf::ViewController>& controller, bool animated,
                               std::function<void()> completion) override;

    // ---- Table, selection and editing
    std::string title() const override;
    void updateTitle() override;
    void updateLayoutSpecificLook() override;
    virtual void refreshUIControlsState();
    void markDataAsSelected(bool selected) override;
    void showSpinner() override;
    void hideSpinner();
    long rowCellCount() const;
    void setStatusCount();
    virtual void setShouldAddFiltersHeader(bool on);
    bool shouldAddFiltersHeader() const { return shouldAddFiltersHeader_; }
    void didPressClearFilters() override;
    void didPressOpenFilters() override;
    bool isMetadataFilterApplied() override;
    void indexViewWillShow() override;
    void indexViewWillHide() override;
    void flushSelectionsAndReturnToDefault() override;
    void setShouldReloadView();
    void setEditing(bool editing, bool animated) override;
    bool isEditing() const override;
    /// Subclasses that allow editing save the result here.
    virtual void handleDataEditingWithChanges() {}
    /// A playlist-like screen's fetch of the rest of its list for saving, with the page
    /// `items` just arrived; the save goes out once the last page is in.
    virtual void handleDataFetchForEditingPlaylistWithLastFetchedItems(const pf::Value& items) { (void)items; }
    /// The whole list is being fetched for saving.
    bool isFetchingForSaving = false;
    std::optional<bool> canMoveRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                              const pf::IndexPath& indexPath) override;
    bool respondsToMoveRowAtIndexPath() const override { return true; }
    void moveRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView, const pf::IndexPath& from,
                            const pf::IndexPath& to) override;
    std::optional<pf::TableViewCellEditingStyle> editingStyleForRowAtIndexPath(
        const std::shared_ptr<pf::TableView>& tableView, const pf::IndexPath& indexPath) override;
    bool respondsToCommitEditingStyle() const override { return true; }
    void commitEditingStyle(const std::shared_ptr<pf::TableView>& tableView, pf::TableViewCellEditingStyle style,
                            const pf::IndexPath& indexPath) override;
    std::optional<std::string> titleForDeleteConfirmationButtonForRowAtIndexPath(
        const std::shared_ptr<pf::TableView>& tableView, const pf::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                  const pf::IndexPath& indexPath) override;
    std::shared_ptr<pf::View> viewForHeaderInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                     long section) override;
    std::optional<double> heightForHeaderInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                   long section) override;
    void didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                 const pf::IndexPath& indexPath) override;
    /// Whether the selection was dealt with.
    virtual bool handleItemSelection(const std::shared_ptr<VLBaseItem>& item, const std::optional<pf::IndexPath>& path,
                                     const std::shared_ptr<pf::View>& view);
    /// Whether an aggregate row's tap was dealt with; the base deals with none.
    virtual bool handleAggregateItemSelection(const std::shared_ptr<VLBaseItem>& item) {
        (void)item;
        return false;
    }

    // ---- Playing and casting (+Playing.cpp)
    virtual void showOptionsForDownloadingItem(const std::shared_ptr<VLBaseItem>& item,
                                               const std::optional<pf::IndexPath>& path,
                                               const std::shared_ptr<pf::View>& view);
    /// Whether the item was handled.
    virtual bool playItem(const std::shared_ptr<VLBaseItem>& item, const std::shared_ptr<pf::View>& view);
    /// An absent callback does nothing.
    void showAddToQueueMessageWithPlayAction(std::function<void()> play, std::function<void()> enqueue);
    void onPlay(const pf::ObjectPtr& sender) override;
    bool playSelectedFilesToStreamingDevice() override;
    bool enqueueSelectedFilesToStreamingDevice() override;
    void showNowPlaying(const pf::ObjectPtr& sender) override;
    void nowPlayingButtonClicked(const pf::ObjectPtr& sender);
    /// Only a video has a download screen.
    bool presentTalmetVideoDownloadController(const std::shared_ptr<VLBaseItem>& item) override;
    void prepareForBackground() override;
    void blockUserInteractionByShowingActivity() override;
    // What the play dispatcher asks.
    bool searchContent() const { return false; }
    void returnToDefaultDisplay() { flushSelectionsAndReturnToDefault(); }
    std::vector<std::shared_ptr<VLBaseItem>> retrieveDisplayedPictureItems() const;
    std::optional<pf::Dictionary> infoForPhotoItem(const std::shared_ptr<VLBaseItem>& photo, unsigned long index);
    void downloadVideoItem(const std::shared_ptr<VLVideoItem>& video);
    bool shouldShowNowPlaying() const { return !inSlideshowMusicSelection(); }
    bool isDuringVideoPlayingFlow() const;
    /// The browse screen; the screen itself without one.
    std::optional<pf::ObjectPtr> defaultPresentationController() override;

    // ---- Documents and file operations (+Documents.cpp)
    void showDocumentItem(const std::shared_ptr<VLBaseItem>& item);
    void fetchDocument(const std::shared_ptr<VLBaseItem>& item);
    void documentAvailable(const pf::Notification& notification);
    void documentNotAvailable(const pf::Notification& notification);
    virtual void showDocumentViewerWithURL(const std::shared_ptr<pf::URL>& url);
    void showDocumentViewerWithURLforLongPress(const std::shared_ptr<pf::URL>& url);
    void showActivityviewControllerWithURL(const std::shared_ptr<pf::URL>& url);
    const std::shared_ptr<VLBaseItem>& currentTappedDocument() const { return currentTappedDocument_; }
    void downloadedForSharingFinishedNotification(const pf::Notification& notification);
    void textFieldDidBeginEditing(const std::shared_ptr<pf::TextField>& textField) override;
    /// The alerts' fields take any edit: their tag names the alert, not a length.
    bool shouldChangeCharactersInRange(const std::shared_ptr<pf::TextField>& textField, pf::Range range,
                                       const std::string& replacementString) override;
    void alertTextFieldDidChange(const std::shared_ptr<pf::TextField>& textField) override;
    bool renameFolderOrFile(const std::string& newName) override;
    void renameFileOrFolderFinishedNotification(const pf::Notification& notification);
    bool createFolderWithName(const std::string& name, const std::string& path) override;
    void createNewFolderFinishedNotification(const pf::Notification& notification);
    VLPlaylistOperationCompletionBlock playlistOperationCompletionBlock() override;
    /// The outcome hooks of the playlist handler; YES: answered.
    bool handlePlaylistOperationCompletion(long type) override;
    bool handlePlaylistOperationFailureForError(const pf::ErrorPtr& error, long type) override;
    void handlePlaylistOperationCompletionReturn();
    void receivedFileOperationProgress(const pf::Notification& notification);
    virtual void fileOperationsStarted(const pf::Notification& notification);
    /// `endedInFailure`: the batch's failed notification; its unreported items count as failed.
    void updateHintViewWithCorrectStatusOfFileOperation(const std::shared_ptr<VLBatchOperation>& batch,
                                                        bool endedInFailure = false);
    void fileOperationsFinished(const pf::Notification& notification);
    void restoreDefaultStateAfterFileOperation(const pf::Notification& notification);
    bool cancelFileOperation(const std::shared_ptr<VLBaseItem>& item) override;
    void didPerformCancelIndividualItemsAction(const pf::ObjectPtr& sender);
    void didPerformCancelAllItemsAction(const pf::ObjectPtr& sender);
    void didPerformCancelOperationAction(const pf::ObjectPtr& sender);
    void handleDataRefreshWhenPossible();
    // The cancel menu's questions.
    std::optional<pf::Array> retrieveMenuItemsForMenuType(long menuType);
    bool enableMenuItemForType(unsigned long itemType, long menuType) const;
    bool selectMenuItemForType(unsigned long itemType, long menuType) const;
    void didPerformActionForMenuType(unsigned long itemType, long menuType);
    // The document interaction controller's delegate.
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
    void documentInteractionControllerDidEndPreview(
        const std::shared_ptr<pf::DocumentInteractionController>& controller) override;
    void documentInteractionControllerDidDismissOptionsMenu(
        const std::shared_ptr<pf::DocumentInteractionController>& controller) override;
    /// The folder browser answers YES.
    virtual bool isFolderBrowseScreen() const { return false; }
    long numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>& tableView) override;
    long numberOfRowsInSection(const std::shared_ptr<pf::TableView>& tableView, long section) override;
    std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                             const pf::IndexPath& indexPath) override;

    // ---- Paging, scrolling and the index
    virtual void setupFetchContentHandlerForFetch();
    virtual void fetchFirstPage();
    /// The page-arrival callback; it holds the screen weakly.
    virtual VLContentFetchCompletionBlock completionBlock();
    void setupAtSuccessfulFetch();
    virtual void handleDataAfterSucessfulFetch();
    void flushCache();
    /// The rename guard: a listing whose folder is being renamed is not refetched.
    bool avoidFtechItemsIfRenameInProgress();
    void clearPersistentDataShowingActivity(bool showing);
    void clearPersistentDataIfNecessary();
    virtual void handleRefreshAtViewAppear();
    virtual void cancelRequests();
    void prepareScreenForDataChange() override;
    void refreshView() override;
    void reloadData() override;
    virtual void layoutPullView();
    virtual void pullToRefresh(const pf::ObjectPtr& sender);
    virtual void resetScrollStateFlags();
    virtual bool isTableIndexEnabled();
    virtual void didPerformSwipe(const pf::ObjectPtr& sender);
    // ---- Item actions: rows' and tiles' callbacks, selection mode, marking
    void cellItemViewItemTapped(const std::shared_ptr<pf::View>& view,
                                const std::shared_ptr<VLBaseItem>& item) override;
    void cellItemViewItemTappedForDelete(const std::shared_ptr<pf::View>& view,
                                         const std::shared_ptr<VLBaseItem>& item) override;
    bool cellItemViewRemoteItemLongPressed(const std::shared_ptr<pf::View>& view,
                                           const std::shared_ptr<VLBaseItem>& item) override;
    /// A list row's long press: the same rule as a tile's.
    bool longPressInViewRemoteItemPressed(const std::shared_ptr<pf::View>& view,
                                          const std::shared_ptr<VLBaseItem>& item) override;
    virtual void enterScreenInSelectionModeWithView(const std::shared_ptr<pf::View>& view,
                                                    std::shared_ptr<VLBaseItem> item);
    void backButtonClicked(const pf::ObjectPtr& sender) override;
    /// The folder browser's choice of partition: two screens deep with more than one partition.
    virtual bool isInPartitionSelectionScreen() const;
    void markAllCellsSelected(bool selected) override;
    void markItemsFromArray(const pf::Array& entries, bool selected);
    long validSelectedItemsCount() const override;
    virtual void dropSelectionsAndCurrentActions();
    void prepareScreenForFileOperation(long type) override;
    pf::Array dataItems() const override;
    /// The listing shared, not copied: the bar reads it on every pass, after every page.
    pf::Value dataItemsValue() const override;
    pf::Array selectedDataItems() const override;
    bool deviceConnectionOK() const override;
    bool deviceScanningComplete() const override;
    std::optional<bool> inMusicPlaylistDetails() const override;
    bool canProceedWithSelectedAction() const override;
    bool itemsAvailable() const override;
    void dropEditingMode() override;
    void reloadDisplayData() override;
    void updateIndexing() override;

    /// Scrolls only to a row the table has.
    void tableViewScrollIfPossibleAtRow(long row, long section, pf::TableViewScrollPosition position, bool animated);
    /// After every page: back to the item the user was looking at, or to the chosen letter.
    virtual void resolveScrollFocusingAfterPageFetch();
    virtual void scrollToTopIfNeeded();
    void indexViewDidSelectIndex(VLTableIndexView& indexView, unsigned long index) override;
    /// Refetches the listing from `letter` (none: from the start).
    virtual void didSelectLetter(const std::optional<std::string>& letter);
    /// The photo viewer's next (YES) or previous batch; `completion` runs after the page, never without one.
    void refreshDataSourceWithNextPage(bool next, std::function<void()> completion);
    /// A new search key (empty or none ends the search).
    virtual void performSearchWithKey(const std::optional<std::string>& key);

    void scrollViewDidScroll(const std::shared_ptr<pf::ScrollView>& scrollView) override;
    void scrollViewDidEndDragging(const std::shared_ptr<pf::ScrollView>& scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(const std::shared_ptr<pf::ScrollView>& scrollView) override;

    // VLPrefetchHandlerDelegate
    bool getNextPage() override;
    bool getPreviousPage() override;
    bool prefetchPreviousPage() override;
    bool nextPageAvailable() override;
    bool previousPageAvailable() override;
    bool allItemsFetched() override;
    bool reachedTopOfView() override;
    bool reachedBottomOfView() override;
    long pageSize() override;
    long numberOfFetchedItems() override;
    bool isTableIndexEnabledTakingPageSizeIntoAccount(bool takePageSizeIntoAccount) override;
    double positionInPage() override;

protected:
    /// Opens `next` (its content type and reference item already set) for the tapped item:
    /// it takes this screen's right bar button and auto-navigation, and the device's
    /// navigation stack records the item.
    void pushDrillDownScreen(const std::shared_ptr<VLItemBaseViewControlleriPhone>& next,
                             const std::shared_ptr<VLBaseItem>& tapped);
    /// A successful page as the base shows it, from `setupAtSuccessfulFetch` on.
    void showSuccessfulPage(const pf::Value& pageItems, const pf::Value& allItems, const pf::Value& sections,
                            unsigned long total);
    /// The error of a page: the alert once per run of failures.
    void showPageErrorOnce(const pf::ErrorPtr& error);
    /// A page that arrived while the whole list is fetched for saving: the
    /// listing's entries not taken yet (a page served from the store comes as
    /// the whole listing), so that none is saved twice.
    pf::Value entriesNotTakenForSaving(const pf::Value& pageItems, const pf::Value& allItems);
    /// A successful page while the list may be edited: it joins the editable
    /// copy, the rows' downloads are brought up to date, and it is shown.
    void showPageKeepingTheEditableCopy(const pf::Value& pageItems, const pf::Value& allItems,
                                        const pf::Value& sections, unsigned long total);
    /// How many entries of the listing the saving fetch has taken: the content handler hands on
    /// the whole listing so far with each page, and a page served from the store comes
    /// as the page and the listing at once.
    std::size_t savingListingCount_ = 0;
    /// Saves the edited list of a playlist-like screen: the pages not loaded yet
    /// are fetched into the edited copy first.
    void startSavingTheEditedList();
    /// The network manager's running downloads report to these items (restoring the stored ones first
    /// when none runs).
    void attachDownloadProgressToItems(const pf::Value& items);
    /// `format` (localised) with `name`, on the action bar's hint bar.
    void showListHint(const std::string& format, const std::string& name);
    /// A playlist-like screen once an operation on its list ended: the screen of one
    /// list's entries (`entriesType`) goes back, the screen of the lists
    /// (`listsType`) refreshes, any other returns to its defaults.
    bool endListOperation(long type, unsigned long entriesType, unsigned long listsType);
    /// A change of who may edit the list that failed: the hint names the list.
    bool endFailedEditPermissionChange(const std::optional<std::string>& listName);
    void markDataSourceForRefresh() { datasourceShouldRefresh_ = true; }
    std::shared_ptr<VLItemBaseViewControlleriPhone> self() {
        return std::static_pointer_cast<VLItemBaseViewControlleriPhone>(
            std::dynamic_pointer_cast<VLViewControlleriPhone>(shared_from_this()));
    }
    /// The screen's observations of the connection and cloud managers.
    void observeManagers(bool add);
    /// Top inset of the table below a screen-owned bar.
    double topInset_ = 0;
    bool datasourceShouldRefresh_ = false;
    bool dataPurgeRequired_ = false;
    bool changesPerformedWhileEditingData_ = false;
    long firstRowIndex_ = 0;
    bool isVisible_ = false;

private:
    void pageArrived(const pf::Value& pageItems, const pf::Value& allItems, const pf::Value& sections,
                     unsigned long total, const pf::ErrorPtr& error);
    void applyNavigationBarRule();
    std::size_t editableCount() const;
    void clearHelperDelegates();
    void handleLongPressOnItem(const std::shared_ptr<pf::View>& view, const std::shared_ptr<VLBaseItem>& item);
    void showSelectionCountInHintBar();
    /// An unmarking walk with nothing selected, against the record of the last one.
    struct UnmarkWalk;
    /// `owner`: the value holding `entries` when it is a list of the data
    /// source, kept in the record; none for a list of its own.
    void markEntries(const pf::Array& entries, bool selected, UnmarkWalk* walk,
                     const pf::Value& owner = pf::Value::none());

    /// What the last two unmarkings with nothing selected left unmarked
    /// (every page clears the whole list): per list walked, in order, the
    /// list and how many of its first entries it left unmarked, and the
    /// store's change count after it. While the count stays, the next such
    /// walk passes over the same entries without reading them again, and over
    /// a list that is the same array whole: an array held here is never
    /// changed in place (a change copies a shared one first). Two walks, as
    /// the content handler hands out two listings by turns, each extended in
    /// place. Held, as the listing holds them, so that an address is never
    /// another's; dropped with the listing.
    struct UnmarkedList {
        pf::Value list;
        std::size_t unmarked = 0;
    };
    struct UnmarkedWalk {
        std::uint64_t changes = 0;
        std::vector<UnmarkedList> lists;
    };
    struct UnmarkedRecord {
        std::weak_ptr<pf::ManagedObjectContext> context;
        UnmarkedWalk last;
        UnmarkedWalk earlier;
    };
    UnmarkedRecord unmarked_;

    /// Where an item first is in the listing's sections, for the scroll
    /// focusing after each page: the index path the table category gives,
    /// without walking every section before the item's. The section arrays
    /// of the last two listings searched are held (so they do not change, as
    /// the unmarking record's), each with its items sorted by address once it
    /// is looked at a second time; the last section, which a page extends, is
    /// walked and not held. The listing is told by its address alone: a new
    /// one at an old address only keeps more held.
    struct SectionPositions {
        pf::Value list;
        std::vector<std::pair<const pf::Object*, std::size_t>> sorted;
    };
    using SectionPositionsByArray = std::unordered_map<const pf::Array*, SectionPositions>;
    SectionPositionsByArray sectionPositions_;
    SectionPositionsByArray sectionPositionsBefore_;
    const pf::Dictionary* positionsListing_ = nullptr;

    std::shared_ptr<VLActionBarProxy> actionBarProxy_;
    bool ownsActionBarProxy_ = false;
    std::shared_ptr<VLDisplayProxy> displayProxy_;
    std::shared_ptr<VLFileOperationProxy> fileOperationProxy_;
    std::shared_ptr<VLOperationPerformer> operationPerformer_;
    VLDataHelper dataHelper_;
    std::shared_ptr<VLPrefetchHandler> prefetchHandler_;
    std::shared_ptr<VLItemPlayDispatcher> playDispatcher_;
    std::shared_ptr<VLContentHandler> fetchContentHandler_;
    std::shared_ptr<VLFiltersHintBarViewController> filtersHintBar_;
    std::shared_ptr<VLFiltersProxy> filterProxy_;

    std::shared_ptr<pf::TableView> tableView_;
    /// The table whose content size is observed (removal needs the one observed).
    std::shared_ptr<pf::TableView> observedTable_;
    std::shared_ptr<VLTableIndexView> indexView_;
    std::shared_ptr<VLActivityView> headerRefreshView_;
    std::shared_ptr<VLActivityView> footerRefreshView_;
    std::shared_ptr<VLActivityIOverlayView> activityOverlay_;
    std::shared_ptr<VLThumbnailMenuOverlayHandler> fileOperationOverlayController_;

    std::shared_ptr<VLBaseItem> referenceItem_;
    long contentLocation_ = 0;
    std::optional<std::string> searchText_;
    std::optional<std::string> lastSelectedIndexCharacter_;
    bool inSlideshowMusicSelection_ = false;
    bool inAddingItemsToExistingPlaylist_ = false;
    long scrollDirection_ = 0;
    bool shouldAddFiltersHeader_ = false;
    /// The managers observed at creation (removal needs the ones observed).
    std::shared_ptr<pf::Observable> observedConnection_;
    std::shared_ptr<pf::Observable> observedCloud_;
    bool notificationsRegistered_ = false;
    std::shared_ptr<VLBaseItem> currentTappedDocument_;
    /// The screen's observation of a device rename or folder creation while one runs.
    bool observesRenameFinish_ = false;
    bool observesCreateFolderFinish_ = false;
    /// Answers the cancel menu for the screen.
    std::shared_ptr<VLOverlayHandlerDelegate> cancelMenuAnswers_;
    VLItemListContentScreen contentScreen_{*this};
};
