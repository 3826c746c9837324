#pragma once

// A content screen over one entity of the object store: its records in
// sections with a header each, as grid tiles or list rows, kept current by a
// fetched-results controller. Changes gathered between the controller's
// will-change and did-change are applied in one batch, or by a full reload
// where a batch would be refused (any section change, the last change
// filling an empty section or emptying one, the view off its window).
// Opening a record's item goes by its content type: playing, pushing a
// detail screen, or fetching a document. The favourites screen is its one
// concrete kind and supplies the fetch parameters. Main thread.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/actionbar/VLActionBarProxy.h"
#include "app/toolkit/VLBackgroundPlaybackViewController.h"
#include "platform/foundation/IndexPath.h"
#include "platform/store/FetchedResultsController.h"
#include "platform/store/Predicate.h"
#include "platform/store/SortDescriptor.h"
#include "platform/ui/CollectionViewFlowLayout.h"
#include "platform/ui/DocumentInteractionController.h"
#include "platform/ui/Geometry.h"

namespace pf {
class ActivityIndicatorView;
class CollectionView;
class GestureRecognizer;
class Notification;
}  // namespace pf
class VLBaseItem;
class VLCollectionViewCell;
class VLCollectionViewFlowLayout;
class VLActionBarProxy;
class VLDisplayProxy;
class VLFavoriteItem;
class VLFileOperationProxy;
class VLFolderItem;
class VLItemPlayDispatcher;
class VLPlayDisplatcherDelegate;

class VLCollectionViewController : public VLBackgroundPlaybackViewController,
                                   public pf::CollectionViewDataSource,
                                   public pf::CollectionViewDelegateFlowLayout,
                                   public pf::FetchedResultsControllerDelegate,
                                   public pf::DocumentInteractionControllerDelegate,
                                   public VLActionBarProxyDelegate {
public:
    static constexpr unsigned long kFavoritesContentType = 9;
    static constexpr char kHeaderIdentifier[] = "HeaderView";
    static constexpr double kHeaderHeight = 30;

    VLCollectionViewController();
    ~VLCollectionViewController() override;

    // ---- Fetch parameters (set by the concrete screen)
    const pf::ManagedObjectContextPtr& managedObjectContext() const { return managedObjectContext_; }
    void setManagedObjectContext(pf::ManagedObjectContextPtr c) { managedObjectContext_ = std::move(c); }
    const std::optional<std::string>& entityName() const { return entityName_; }
    void setEntityName(std::optional<std::string> n) { entityName_ = std::move(n); }
    const std::optional<pf::Predicate>& fetchPredicate() const { return fetchPredicate_; }
    void setFetchPredicate(std::optional<pf::Predicate> p) { fetchPredicate_ = std::move(p); }
    const std::optional<std::vector<pf::SortDescriptor>>& sortDescriptors() const { return sortDescriptors_; }
    void setSortDescriptors(std::optional<std::vector<pf::SortDescriptor>> s) { sortDescriptors_ = std::move(s); }
    const std::optional<std::string>& sectionNameKeyPath() const { return sectionNameKeyPath_; }
    void setSectionNameKeyPath(std::optional<std::string> k) { sectionNameKeyPath_ = std::move(k); }

    /// Made on first use once every parameter is set; none until then.
    std::shared_ptr<pf::FetchedResultsController> fetchedResultsController();
    /// Forgets the controller, so the next use makes it from the parameters again.
    void dropFetchedResultsController();

    // ---- State
    const std::shared_ptr<pf::CollectionView>& collectionViewOutlet() const { return collectionView_; }
    const std::shared_ptr<pf::ActivityIndicatorView>& activityIndicator() const { return activityIndicator_; }
    bool listLayout() const { return listLayout_; }
    bool editMode() const { return editMode_; }
    void setEditMode(bool on) { editMode_ = on; }
    const std::optional<pf::IndexPath>& itemFetchInProgressIndexPath() const { return itemFetchInProgressIndexPath_; }
    void setItemFetchInProgressIndexPath(std::optional<pf::IndexPath> p) { itemFetchInProgressIndexPath_ = p; }
    const std::optional<pf::IndexPath>& lastTappedItemIndexPath() const { return lastTappedItemIndexPath_; }
    void setLastTappedItemIndexPath(std::optional<pf::IndexPath> p) { lastTappedItemIndexPath_ = p; }
    pf::Rect selectedCellRect() const { return selectedCellRect_; }
    /// The document menu over the screen for a file (none: only the preview notice).
    void showDocumentViewerWithURL(const std::shared_ptr<pf::URL>& url);
    // The interaction controller's delegate.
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
    void setSelectedCellRect(pf::Rect r) { selectedCellRect_ = r; }
    const std::shared_ptr<VLBaseItem>& itemToDelete() const { return itemToDelete_; }
    /// Where cells build the items they show; never saved.
    const pf::ManagedObjectContextPtr& displayContext();
    /// Full reloads and batches applied, for whoever watches the screen's cost.
    long fullReloadCount() const { return fullReloads_; }
    long batchUpdateCount() const { return batchUpdates_; }
    /// Batches the collection view refused (each then reloaded in full).
    long refusedBatchCount() const { return refusedBatches_; }

    // ---- Screen operations
    void playItemDeleteAfter(const std::shared_ptr<VLBaseItem>& item, bool deleteAfter);
    void browsePhotos(const std::shared_ptr<VLBaseItem>& item, unsigned long content);
    void browseVideo(const std::shared_ptr<VLBaseItem>& item, unsigned long content);
    void browseMusic(const std::shared_ptr<VLBaseItem>& item, unsigned long content);
    void browseDocumentsAlbum(const std::shared_ptr<VLBaseItem>& item, unsigned long content);
    void browseFolder(const std::shared_ptr<VLFolderItem>& folder);
    void openDocument(const std::shared_ptr<VLBaseItem>& item);
    void documentAvailable(const pf::Notification& notification);
    void documentNotAvailable(const pf::Notification& notification);
    void removePlayedItemFormDatabase();
    void updateCellAtIndexPathAnimateActivity(const pf::IndexPath& indexPath, bool animate);
    void updateSelectedCellRectWithIndexPath(const pf::IndexPath& indexPath);
    void persistListLayout(bool list);
    void initialiseDelegates();
    bool shouldReloadCollectionViewToPreventKnownIssue();
    /// The layout stored for the favourites: the display proxy's list style (1 grid, 2 list).
    static bool storedListLayout();

    // ---- View life
    void loadView() override;
    void viewDidLoad() override;
    void viewDidLayoutSubviews() override;

    // ---- Answers to the display and action-bar proxies
    void reloadData() override;
    void reloadDisplayData() override { reloadData(); }
    std::shared_ptr<VLDisplayProxy> displayProxy() const override { return displayProxy_; }
    bool itemsAvailable() const override;
    long validSelectedItemsCount() const override;
    bool deviceConnectionOK() const override;
    bool deviceScanningComplete() const override;
    void updateLayoutSpecificLook() override;
    /// The fetched records.
    std::vector<pf::ManagedObjectPtr> fetchedRecords() const;
    pf::Array dataItems() const override;
    /// The pins selected (pins are records, not items, so the screen keeps them itself).
    pf::Array selectedDataItems() const override;
    const std::vector<std::shared_ptr<VLFavoriteItem>>& selectedPins() const { return selectedPins_; }
    std::shared_ptr<VLActionBarProxyInterface> actionBarProxy() const override;
    /// The hosting root screen's action bar: the tablet's main screen's, else the phone browse screen's.
    const std::shared_ptr<VLActionBarProxy>& sharedActionBarProxy() const { return actionBarProxy_; }
    std::shared_ptr<VLFileOperationProxy> fileOperationProxy() const override { return fileOperationProxy_; }
    /// Carries out the action bar's commands ("Remove" unpins the selection, the layout toggle).
    std::shared_ptr<VLOperationPerformer> operationPerformer() const override { return operationPerformer_; }
    std::shared_ptr<VLPresentationProxy> presentationProxy() const override;
    std::shared_ptr<pf::View> displayWindow() const override;
    bool canProceedWithSelectedAction() const override { return true; }
    void presentViewController(const std::shared_ptr<pf::ViewController>& controller, bool animated,
                               std::function<void()> completion) override {
        pf::ViewController::presentViewController(controller, animated, std::move(completion));
    }
    /// None: the screen hands the player one item at a time.
    VLPlaylistOperationCompletionBlock playlistOperationCompletionBlock() override { return {}; }
    void flushSelectionsAndReturnToDefault() override;
    void markDataAsSelected(bool selected) override;
    void returnToPreviousScreen() override;

    // ---- Collection data source and flow layout
    long numberOfSectionsInCollectionView(const std::shared_ptr<pf::CollectionView>& collectionView) override;
    long numberOfItemsInSection(const std::shared_ptr<pf::CollectionView>& collectionView, long section) override;
    std::shared_ptr<pf::CollectionViewCell> cellForItemAtIndexPath(const std::shared_ptr<pf::CollectionView>& cv,
                                                                   const pf::IndexPath& indexPath) override;
    std::shared_ptr<pf::CollectionReusableView> viewForSupplementaryElementOfKind(
        const std::shared_ptr<pf::CollectionView>& cv, const std::string& kind,
        const pf::IndexPath& indexPath) override;
    std::optional<pf::Size> sizeForItemAtIndexPath(const std::shared_ptr<pf::CollectionView>& cv,
                                                   const std::shared_ptr<pf::CollectionViewLayout>& layout,
                                                   const pf::IndexPath& indexPath) override;
    std::optional<double> minimumLineSpacingForSectionAtIndex(const std::shared_ptr<pf::CollectionView>& cv,
                                                              const std::shared_ptr<pf::CollectionViewLayout>& layout,
                                                              long section) override;
    std::optional<pf::EdgeInsets> insetForSectionAtIndex(const std::shared_ptr<pf::CollectionView>& cv,
                                                         const std::shared_ptr<pf::CollectionViewLayout>& layout,
                                                         long section) override;

    // ---- Fetched-results changes
    void controllerWillChangeContent(pf::FetchedResultsController& controller) override;
    void didChangeObject(pf::FetchedResultsController& controller, const pf::ManagedObjectPtr& object,
                         const std::optional<pf::IndexPath>& indexPath, pf::FetchedResultsChangeType type,
                         const std::optional<pf::IndexPath>& newIndexPath) override;
    void didChangeSection(pf::FetchedResultsController& controller,
                          const std::shared_ptr<pf::FetchedResultsSectionInfo>& section, std::size_t sectionIndex,
                          pf::FetchedResultsChangeType type) override;
    void controllerDidChangeContent(pf::FetchedResultsController& controller) override;

    /// The long press on a cell (one recogniser per cell); the favourites screen answers.
    virtual void longPress(pf::GestureRecognizer& recognizer) { (void)recognizer; }

protected:
    void addSelectedPin(const std::shared_ptr<VLFavoriteItem>& pin);
    void removeSelectedPin(const std::shared_ptr<VLFavoriteItem>& pin);
    std::vector<std::shared_ptr<VLFavoriteItem>> selectedPins_;
    /// What stands for each selected pin in the data manager's selection list
    /// (a never-saved item with the pin's URL and identifier, which is how the
    /// data manager finds pins to remove), in the order of `selectedPins_`.
    std::vector<std::shared_ptr<VLBaseItem>> selectedPinItems_;
    void clearSelectedPins();
    template <class T>
    std::shared_ptr<T> selfAs() {
        return std::dynamic_pointer_cast<T>(shared_from_this());
    }
    /// The record at the path, as a pin; none outside the results.
    std::shared_ptr<VLFavoriteItem> favoriteAtIndexPath(const pf::IndexPath& indexPath);
    std::shared_ptr<VLCollectionViewCell> visibleCellAt(const pf::IndexPath& indexPath);
    bool isPhone() const;

private:
    struct ObjectChange {
        pf::FetchedResultsChangeType type;
        std::optional<pf::IndexPath> path;
        std::optional<pf::IndexPath> newPath;
    };
    void pushDetail(const std::shared_ptr<pf::ViewController>& screen);
    /// A phone detail screen of the group item, with this screen's right bar button.
    template <class T>
    std::shared_ptr<T> phoneDetailScreen(const std::shared_ptr<VLBaseItem>& item, unsigned long content);

    pf::ManagedObjectContextPtr managedObjectContext_;
    std::optional<std::string> entityName_;
    std::optional<pf::Predicate> fetchPredicate_;
    std::optional<std::vector<pf::SortDescriptor>> sortDescriptors_;
    std::optional<std::string> sectionNameKeyPath_;
    std::shared_ptr<pf::FetchedResultsController> fetchedResultsController_;
    pf::ManagedObjectContextPtr displayContext_;

    std::shared_ptr<pf::CollectionView> collectionView_;
    std::shared_ptr<VLCollectionViewFlowLayout> layout_;
    std::shared_ptr<pf::ActivityIndicatorView> activityIndicator_;
    bool listLayout_ = false;
    bool editMode_ = false;
    std::shared_ptr<VLDisplayProxy> displayProxy_;
    std::shared_ptr<VLActionBarProxy> actionBarProxy_;
    std::shared_ptr<VLFileOperationProxy> fileOperationProxy_;
    std::shared_ptr<VLOperationPerformer> operationPerformer_;
    std::shared_ptr<VLPlayDisplatcherDelegate> playAnswers_;
    std::shared_ptr<VLItemPlayDispatcher> playDispatcher_;
    std::optional<pf::IndexPath> itemFetchInProgressIndexPath_;
    std::optional<pf::IndexPath> lastTappedItemIndexPath_;
    pf::Rect selectedCellRect_;
    std::shared_ptr<VLBaseItem> itemToDelete_;
    std::vector<ObjectChange> objectChanges_;
    long sectionChanges_ = 0;
    long fullReloads_ = 0;
    long batchUpdates_ = 0;
    long refusedBatches_ = 0;
    std::vector<std::uint64_t> observers_;
};
