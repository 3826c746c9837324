#include "app/tablet/VLCollectionViewController.h"

#include "app/connection/VLPelloranConnectionManager.h"
#include "app/content/VLDataManager.h"
#include "app/content/VLDisplayProxy.h"
#include "app/content/VLFavoriteItem.h"
#include "app/content/VLFileOperationProxy.h"
#include "app/content/VLOperationPerformer.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLBaseItem.h"
#include "app/core/VLFolderItem.h"
#include "app/foundation/NSString_Additions+URLEncoding.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLFileLog.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/foundation/VLRedaction.h"
#include "app/phone/VLBrowseTableViewControlleriPhone.h"
#include "app/phone/VLItemDocumentsViewControlleriPhone.h"
#include "app/phone/VLItemFolderBrowseViewControlleriPhone.h"
#include "app/phone/VLItemListNeighbours.h"
#include "app/phone/VLItemMusicBaseViewControlleriPhone.h"
#include "app/phone/VLItemPhotosViewControlleriPhone.h"
#include "app/phone/VLItemVideosViewControlleriPhone.h"
#include "app/playback/VLPlayDisplatcherDelegate.h"
#include "app/playback/VLRatingServices.h"
#include "app/tablet/VLCollectionViewCell.h"
#include "app/tablet/VLCollectionViewFlowLayout.h"
#include "app/tablet/VLDocumentsCategoryViewController.h"
#include "app/tablet/VLFavoritePinItems.h"
#include "app/tablet/VLFolderCategoryViewController.h"
#include "app/tablet/VLMainViewController.h"
#include "app/tablet/VLMoviesCategoryViewController.h"
#include "app/tablet/VLMusicCategoryViewController.h"
#include "app/tablet/VLPhotosCategoryViewController.h"
#include "app/tablet/VLTabletNeighbours.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "app/toolkit/UINavigationBar_Additions.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/store/FetchRequest.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/Device.h"
#include "platform/ui/DocumentInteractionController.h"
#include "platform/ui/Label.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"

namespace {

constexpr pf::Size kCollectionTabletTile{140, 200};
constexpr pf::Size kCollectionPhoneTile{100, 144};
constexpr double kCollectionTabletRowHeight = 70;
constexpr double kCollectionPhoneRowHeight = 60;
// Equals the left and right insets of 1 that insetForSectionAtIndex gives in list layout: in a
// 768-point view a row is 766 wide, and 1 + 766 + 1 fills the width. Change the two together.
constexpr double kCollectionRowWidthLess = 2;
// The bar's theme again when no document menu came up.
constexpr long kCollectionDocumentsNavigationTheme = 100;

// The grouped table's background grey.
pf::ColorPtr kCollectionHeaderBackground() {
    return pf::Color::colorWithRed(0.937, 0.937, 0.957, 1);
}

// Content types of the records' items, and the detail types their screens show.
constexpr unsigned long kOpenOther = 0, kOpenVideo = 1, kOpenSong = 2, kOpenPhoto = 3, kOpenDocument = 4,
                        kOpenFolder = 7;

// What the play dispatcher asks of the screen: one item at a time, from the favourites.
class VLCollectionPlayAnswers : public VLPlayDisplatcherDelegate {
public:
    explicit VLCollectionPlayAnswers(const std::shared_ptr<VLCollectionViewController>& screen) : screen_(screen) {}
    bool isLocalContent() override { return false; }
    bool searchContent() override { return false; }
    unsigned long contentType() override { return 0; }
    unsigned long filteringContentType() override { return 0; }
    // The presenter follows the device idiom: the main controller on a pad, the browse controller
    // on anything else. Either may be null if it doesn't exist at the time.
    std::shared_ptr<pf::ViewController> defaultPresentationController() override {
        if (pf::Device::currentDevice()->userInterfaceIdiom() == pf::UserInterfaceIdiom::Pad)
            return VLMainViewController::current();
        return VLBrowseTableViewControlleriPhone::current();
    }
    std::optional<pf::Dictionary> infoForPhotoItem(const std::shared_ptr<VLBaseItem>&, unsigned long) override {
        return std::nullopt;
    }
    std::vector<std::shared_ptr<VLBaseItem>> retrieveDisplayedPictureItems() override { return {}; }
    void showDocumentViewerWithURL(const std::shared_ptr<pf::URL>&) override {}
    void refreshDataSourceWithNextPage(bool, std::function<void()>) override {}
    std::vector<std::shared_ptr<VLBaseItem>> data() override { return {}; }
    bool shouldShowNowPlaying() override { return true; }
    void presentTalmetVideoDownloadController(const std::shared_ptr<VLVideoItem>&) override {}
    void downloadVideoItem(const std::shared_ptr<VLVideoItem>&) override {}
    void returnToDefaultDisplay() override {}

private:
    // Weak because the screen owns this object through playAnswers_; a strong pointer back would
    // keep both alive for good.
    std::weak_ptr<VLCollectionViewController> screen_;
};

// A missing key and a value that isn't a string both give an empty string, which documentAvailable
// turns into a null URL.
std::string collectionText(const pf::Dictionary& d, const char* key) {
    if (const auto* v = d.find(key))
        if (const auto* s = v->string()) return *s;
    return {};
}

}  // namespace

VLCollectionViewController::VLCollectionViewController() = default;

VLCollectionViewController::~VLCollectionViewController() {
    // Runs while displayContext_ still exists, because the method compares contexts to decide
    // whether a save is due.
    removePlayedItemFormDatabase();
    // The stand-ins of the selection go with the scratch context they live in.
    if (!selectedPinItems_.empty()) clearSelectedPins();
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    // The controller and the collection view may be held elsewhere for a while, so their links
    // back to this object are cut before it goes.
    if (fetchedResultsController_) fetchedResultsController_->setDelegate({});
    if (collectionView_) {
        collectionView_->setDataSource(nullptr);
        collectionView_->setDelegate(nullptr);
    }
}

bool VLCollectionViewController::isPhone() const {
    return pf::Device::currentDevice()->userInterfaceIdiom() != pf::UserInterfaceIdiom::Pad;
}

const pf::ManagedObjectContextPtr& VLCollectionViewController::displayContext() {
    if (!displayContext_) {
        auto delegate = VLAppDelegateProvider::current();
        displayContext_ = VLMakeFavoriteDisplayContext(delegate ? delegate->managedObjectContext() : nullptr);
    }
    return displayContext_;
}

// ---- The fetched-results controller

std::shared_ptr<pf::FetchedResultsController> VLCollectionViewController::fetchedResultsController() {
    // Doubles as getter and builder. The data source methods call it freely, so once a controller
    // is stored it has to return at once.
    if (fetchedResultsController_) return fetchedResultsController_;
    if (activityIndicator_) activityIndicator_->startAnimating();
    // Until all five settings are present there's no controller and callers see null, which the
    // data source reports as zero sections. Nothing is stored, so the next call tries again.
    if (!entityName_ || !managedObjectContext_ || !fetchPredicate_ || !sortDescriptors_ || !sectionNameKeyPath_)
        return nullptr;
    auto request = pf::FetchRequest::fetchRequestWithEntityName(*entityName_);
    request->setSortDescriptors(*sortDescriptors_);
    request->setPredicate(*fetchPredicate_);
    auto controller =
        pf::FetchedResultsController::create(request, managedObjectContext_, *sectionNameKeyPath_, std::string());
    controller->setDelegate(selfAs<pf::FetchedResultsControllerDelegate>());
    // Stored before the fetch, so that a call coming back into this method meanwhile gets this
    // controller instead of building a second one.
    fetchedResultsController_ = controller;
    std::weak_ptr<VLCollectionViewController> weak = selfAs<VLCollectionViewController>();
    // The reload is put off because this method can be running inside a data source call from the
    // collection view, where reloading at once would re-enter it. On the main thread the block
    // runs after the fetch below has returned. The weak pointer lets the screen go away in
    // between.
    pf::DispatchQueue::main().async([weak] {
        auto screen = weak.lock();
        if (!screen) return;
        if (screen->activityIndicator_) screen->activityIndicator_->stopAnimating();
        screen->reloadData();
    });
    (void)controller->performFetch();
    return controller;
}

// Discards the controller so that the next request builds one from the current settings. Queued
// changes go too, since their index paths refer to the old results and would be wrong against the
// new ones.
void VLCollectionViewController::dropFetchedResultsController() {
    if (fetchedResultsController_) fetchedResultsController_->setDelegate({});
    fetchedResultsController_.reset();
    objectChanges_.clear();
    sectionChanges_ = 0;
}

// ---- View life

void VLCollectionViewController::loadView() {
    // The sizes are only a starting point: the mask of 18, flexible width and height, lets the
    // view follow its container.
    auto root = std::make_shared<pf::View>(pf::Rect{0, 0, 768, 960});
    root->setAutoresizingMask(18);
    layout_ = VLCollectionViewFlowLayout::create();
    layout_->setHeaderReferenceSize({768, kHeaderHeight});
    collectionView_ = pf::CollectionView::create(root->bounds(), layout_);
    collectionView_->setAutoresizingMask(18);
    // The factories below are stored in the collection view, which this screen owns, so they
    // capture a weak pointer to avoid a cycle. shared_from_this requires the screen to be owned by
    // a shared_ptr before loadView runs.
    std::weak_ptr<VLCollectionViewController> weak =
        std::dynamic_pointer_cast<VLCollectionViewController>(shared_from_this());
    // One long-press recogniser per cell, when the cell is made: reused cells keep theirs.
    for (bool list : {false, true}) {
        // Tiles and rows are both registered up front under their own identifiers, so switching
        // the layout needs only a reload.
        collectionView_->registerCellFactory(
            [weak, list]() -> std::shared_ptr<pf::CollectionViewCell> {
                auto cell = std::make_shared<VLCollectionViewCell>(list);
                cell->addGestureRecognizer(pf::LongPressGestureRecognizer::create([weak](pf::GestureRecognizer& g) {
                    if (auto screen = weak.lock()) screen->longPress(g);
                }));
                return cell;
            },
            list ? VLCollectionViewCell::kListIdentifier : VLCollectionViewCell::kGridIdentifier);
    }
    collectionView_->registerSupplementaryFactory(
        [] {
            auto header = std::make_shared<pf::CollectionReusableView>();
            header->setFrame({0, 0, 768, kHeaderHeight});
            // The label has to be the header's first subview, because
            // viewForSupplementaryElementOfKind looks for it there.
            header->addSubview(pf::Label::create(pf::Rect{10, 0, 700, kHeaderHeight}));
            return header;
        },
        pf::kCollectionElementKindSectionHeader, kHeaderIdentifier);
    root->addSubview(collectionView_);
    activityIndicator_ = std::make_shared<pf::ActivityIndicatorView>(pf::ActivityIndicatorViewStyle::Gray);
    activityIndicator_->setCenter(root->bounds().center());
    root->addSubview(activityIndicator_);
    setView(root);
}

void VLCollectionViewController::viewDidLoad() {
    VLBackgroundPlaybackViewController::viewDidLoad();
    auto center = pf::NotificationCenter::defaultCenter();
    auto me = selfAs<VLCollectionViewController>();
    // Both handlers capture this as a bare pointer, so they depend on the destructor's
    // removeObserver call to end them before the object is gone.
    center->addObserver(
        me, [this](const pf::Notification& n) { documentAvailable(n); }, kVLDocumentBecameAvailableNotification);
    center->addObserver(
        me, [this](const pf::Notification& n) { documentNotAvailable(n); }, kVLDocumentNotAvailableNotification);
    collectionView_->setAllowsMultipleSelection(true);
    collectionView_->setDataSource(selfAs<pf::CollectionViewDataSource>());
    collectionView_->setDelegate(selfAs<pf::CollectionViewDelegate>());
    objectChanges_.clear();
    sectionChanges_ = 0;
    // Read from the defaults because the display proxy doesn't exist until initialiseDelegates
    // below. Later switches take the style from that proxy, in updateLayoutSpecificLook.
    listLayout_ = storedListLayout();
    selectedCellRect_ = {};
    initialiseDelegates();
}

void VLCollectionViewController::viewDidLayoutSubviews() {
    // Row width is computed from the collection view's bounds, so after a resize or rotation the
    // cached layout has to be thrown away for sizeForItemAtIndexPath to be asked again.
    if (layout_) layout_->invalidateLayout();
}

// Finds the action bar of the surrounding interface and creates the helper objects. The main
// controller wins over the browse controller; with neither, actionBarProxy_ isn't set here, which
// is why its users test it for null.
void VLCollectionViewController::initialiseDelegates() {
    if (auto main = VLMainViewController::current()) {
        actionBarProxy_ = main->actionBarProxy();
    } else if (auto browse = VLBrowseTableViewControlleriPhone::current()) {
        actionBarProxy_ = browse->browseActionBarProxy();
        browse->setActiveControllerType(VLBrowseTableViewControlleriPhone::kActiveFavorites);
        if (actionBarProxy_) actionBarProxy_->setSmallDisplay(true);
    }
    fileOperationProxy_ = VLFileOperationProxy::create();
    operationPerformer_ = VLOperationPerformer::create();
    operationPerformer_->setOperatorPerformerDelegate(selfAs<VLOperationPerformerDelegate>());
    displayProxy_ = VLDisplayProxy::create();
    displayProxy_->setContentType(kFavoritesContentType);
    displayProxy_->setDisplayProxyDelegate(selfAs<VLDataDisplayHandler>());
    // The answers object must exist before the dispatcher, which is made from it on the next line.
    // It's also kept in a member so that it lives as long as the screen.
    playAnswers_ = std::make_shared<VLCollectionPlayAnswers>(selfAs<VLCollectionViewController>());
    playDispatcher_ = tabletNeighbours()->makePlayDispatcher(playAnswers_);
}

// One encoding for the layout: the display proxy's list style under its key.
bool VLCollectionViewController::storedListLayout() {
    const pf::Value stored =
        pf::UserDefaults::standardUserDefaults()->objectForKey(listStyleKeyForContentType(kFavoritesContentType));
    // A missing value, or one that isn't a number, counts as the grid.
    return stored.isNumber() && stored.integerValue() == VLListStyleList;
}

void VLCollectionViewController::persistListLayout(bool list) {
    auto defaults = pf::UserDefaults::standardUserDefaults();
    defaults->setInteger(list ? VLListStyleList : VLListStyleThumbnails,
                         listStyleKeyForContentType(kFavoritesContentType));
    defaults->synchronize();
}

// Takes the style from the display proxy and writes it back to the defaults, so the next
// viewDidLoad starts with the same look. Without a proxy the grid is chosen, and stored. The
// reload goes straight to the view and so isn't counted in fullReloads_.
void VLCollectionViewController::updateLayoutSpecificLook() {
    listLayout_ = displayProxy_ && displayProxy_->listStyle() == VLListStyleList;
    persistListLayout(listLayout_);
    if (layout_) layout_->invalidateLayout();
    if (collectionView_) collectionView_->reloadData();
}

// ---- Answers

void VLCollectionViewController::reloadData() {
    if (!collectionView_) return;
    // Counts only the reloads that reach a view, since the guard above has already returned when
    // there's none.
    ++fullReloads_;
    collectionView_->reloadData();
}

// Reads the member instead of calling fetchedResultsController(), so asking doesn't start a fetch.
// An optional with an empty list still counts as available: the fetch is done and found nothing.
bool VLCollectionViewController::itemsAvailable() const {
    return fetchedResultsController_ && fetchedResultsController_->fetchedObjects().has_value();
}

std::vector<pf::ManagedObjectPtr> VLCollectionViewController::fetchedRecords() const {
    if (!fetchedResultsController_ || !fetchedResultsController_->fetchedObjects()) return {};
    return *fetchedResultsController_->fetchedObjects();
}

pf::Array VLCollectionViewController::dataItems() const {
    pf::Array out;
    for (const auto& record : fetchedRecords()) out.emplace_back(pf::ObjectPtr(record));
    return out;
}

pf::Array VLCollectionViewController::selectedDataItems() const {
    pf::Array out;
    for (const auto& pin : selectedPins_) out.emplace_back(pf::ObjectPtr(pin));
    return out;
}

// Records a pin as selected and puts a matching item in the local playlist. Pins are compared by
// pointer, and one already in the list is ignored, so markDataAsSelected can pass over records
// selected before.
void VLCollectionViewController::addSelectedPin(const std::shared_ptr<VLFavoriteItem>& pin) {
    if (!pin) return;
    for (const auto& p : selectedPins_) {
        if (p == pin) return;
    }
    // The playlist takes base items, so a plain one is made with the pin's URL, identifier and
    // title. It's built in the scratch context, which keeps it out of the store.
    auto standIn = VLBaseItem::baseItem(displayContext());
    standIn->setUrl(pin->url());
    standIn->setUniqueIdentifier(pin->uniqueIdentifier());
    standIn->setTitle(pin->titleForCell());
    // Both vectors grow together: index i of one belongs to index i of the other, and
    // removeSelectedPin depends on it.
    selectedPins_.push_back(pin);
    selectedPinItems_.push_back(standIn);
    VLDataManager::sharedInstance()->addLocalPlaylistItem(standIn);
}

void VLCollectionViewController::removeSelectedPin(const std::shared_ptr<VLFavoriteItem>& pin) {
    for (std::size_t i = 0; i < selectedPins_.size(); ++i) {
        if (selectedPins_[i] != pin) continue;
        VLDataManager::sharedInstance()->removeLocalPlaylistItem(selectedPinItems_[i]);
        // With pins A, B, C, removing B erases index 1 from both vectors and leaves A and C paired
        // as before. The argument may be a reference to this very element, as when
        // controllerDidChangeContent calls, so don't read it after this line.
        selectedPins_.erase(selectedPins_.begin() + static_cast<long>(i));
        selectedPinItems_.erase(selectedPinItems_.begin() + static_cast<long>(i));
        return;
    }
}

void VLCollectionViewController::clearSelectedPins() {
    auto data = VLDataManager::sharedInstance();
    // The playlist is cleaned entry by entry because it's shared; items put there by others stay.
    for (const auto& standIn : selectedPinItems_) data->removeLocalPlaylistItem(standIn);
    selectedPins_.clear();
    selectedPinItems_.clear();
}

std::shared_ptr<VLActionBarProxyInterface> VLCollectionViewController::actionBarProxy() const {
    return actionBarProxy_;
}

std::shared_ptr<VLPresentationProxy> VLCollectionViewController::presentationProxy() const {
    if (auto main = VLMainViewController::current()) return std::dynamic_pointer_cast<VLPresentationProxy>(main);
    return std::static_pointer_cast<VLPresentationProxy>(VLBrowseTableViewControlleriPhone::current());
}

// Chooses the view that goes with the action bar in use: the main view only if this screen took
// its bar from the main controller, otherwise the browse controller's view, or null without one.
std::shared_ptr<pf::View> VLCollectionViewController::displayWindow() const {
    auto main = VLMainViewController::current();
    if (main && actionBarProxy_ && main->actionBarProxy() == actionBarProxy_) return main->view();
    auto browse = VLBrowseTableViewControlleriPhone::current();
    return browse ? browse->view() : nullptr;
}

// The number is that of all fetched records, whether or not they're selected.
long VLCollectionViewController::validSelectedItemsCount() const {
    return static_cast<long>(fetchedRecords().size());
}

bool VLCollectionViewController::deviceConnectionOK() const {
    // Only a status of exactly 1 counts as connected.
    return VLPelloranConnectionManager::sharedInstance()->serviceOK() == 1;
}

bool VLCollectionViewController::deviceScanningComplete() const {
    return !VLPelloranConnectionManager::sharedInstance()->isScanning();
}

// Clears the selection of the collection view and hides the check marks on screen. The list of
// selected pins is separate and is emptied by clearSelectedPins.
void VLCollectionViewController::flushSelectionsAndReturnToDefault() {
    if (!collectionView_) return;
    for (const auto& path : collectionView_->indexPathsForSelectedItems()) {
        collectionView_->deselectItemAtIndexPath(path, false);
        // Cells out of sight give null here. Their mark is set from isSelected when
        // cellForItemAtIndexPath configures them again.
        if (auto cell = visibleCellAt(path)) cell->checkMark()->setHidden(true);
    }
}

void VLCollectionViewController::markDataAsSelected(bool selected) {
    if (!collectionView_) return;
    if (!selected) {
        flushSelectionsAndReturnToDefault();
        return;
    }
    // Walks the sections as the view knows them and selects item by item. The record is looked up
    // for each path, so pins whose cells are off screen join the selection as well.
    const long sections = collectionView_->numberOfSections();
    for (long s = 0; s < sections; ++s) {
        for (long i = 0; i < collectionView_->numberOfItemsInSection(s); ++i) {
            const pf::IndexPath path{s, i};
            collectionView_->selectItemAtIndexPath(path, true, pf::kCollectionViewScrollPositionNone);
            if (auto cell = visibleCellAt(path)) cell->checkMark()->setHidden(false);
            addSelectedPin(favoriteAtIndexPath(path));
        }
    }
}

void VLCollectionViewController::returnToPreviousScreen() {
    auto nav = navigationController();
    // Pops only when there's a screen underneath, because the root of the stack can't be popped.
    if (nav && nav->viewControllers().size() > 1) nav->popViewControllerAnimated(false);
}

// ---- Data source

long VLCollectionViewController::numberOfSectionsInCollectionView(const std::shared_ptr<pf::CollectionView>&) {
    // Asking for the section count is enough to build the controller and start the fetch. While
    // its settings are incomplete the view is told there are no sections.
    auto controller = fetchedResultsController();
    return controller ? static_cast<long>(controller->sections().size()) : 0;
}

long VLCollectionViewController::numberOfItemsInSection(const std::shared_ptr<pf::CollectionView>&, long section) {
    auto controller = fetchedResultsController();
    // The range is checked because the view may ask about a section the current results no longer
    // have. The negative test comes first, since the cast would turn -1 into a huge index.
    if (!controller || section < 0 || static_cast<std::size_t>(section) >= controller->sections().size()) return 0;
    return static_cast<long>(controller->sections()[static_cast<std::size_t>(section)]->numberOfObjects());
}

std::shared_ptr<VLFavoriteItem> VLCollectionViewController::favoriteAtIndexPath(const pf::IndexPath& indexPath) {
    auto controller = fetchedResultsController();
    // A record of another class comes back as null, which updateCellWithItem and addSelectedPin
    // both accept.
    return controller ? std::dynamic_pointer_cast<VLFavoriteItem>(controller->objectAtIndexPath(indexPath)) : nullptr;
}

std::shared_ptr<VLCollectionViewCell> VLCollectionViewController::visibleCellAt(const pf::IndexPath& indexPath) {
    // The collection view returns a cell only for a path on screen, so callers must expect null
    // for anything scrolled away.
    return collectionView_
               ? std::dynamic_pointer_cast<VLCollectionViewCell>(collectionView_->cellForItemAtIndexPath(indexPath))
               : nullptr;
}

std::shared_ptr<pf::CollectionViewCell> VLCollectionViewController::cellForItemAtIndexPath(
    const std::shared_ptr<pf::CollectionView>& cv, const pf::IndexPath& indexPath) {
    // Relies on both registered factories making VLCollectionViewCell, since the result of the
    // cast is used without a test.
    auto cell = std::dynamic_pointer_cast<VLCollectionViewCell>(cv->dequeueReusableCellWithReuseIdentifier(
        listLayout_ ? VLCollectionViewCell::kListIdentifier : VLCollectionViewCell::kGridIdentifier, indexPath));
    cell->updateCellWithItem(favoriteAtIndexPath(indexPath), displayContext());
    // A reused cell still carries the mark and spinner of its previous record, and
    // updateCellWithItem doesn't touch either, so both are set on each pass.
    cell->checkMark()->setHidden(!cell->isSelected());
    // An empty optional compares unequal to any path, so with no fetch running the spinner is
    // turned off.
    cell->setActivityFlag(itemFetchInProgressIndexPath_ == indexPath);
    return cell;
}

std::shared_ptr<pf::CollectionReusableView> VLCollectionViewController::viewForSupplementaryElementOfKind(
    const std::shared_ptr<pf::CollectionView>& cv, const std::string& kind, const pf::IndexPath& indexPath) {
    if (kind != pf::kCollectionElementKindSectionHeader) return nullptr;
    auto header = cv->dequeueReusableSupplementaryViewOfKind(kind, kHeaderIdentifier, indexPath);
    header->setBackgroundColor(kCollectionHeaderBackground());
    std::string name;
    // The section is titled after its first record's content type name, passed through
    // localisation. If there's no such record the name stays empty, which also wipes the text of a
    // reused header.
    if (auto first = favoriteAtIndexPath(pf::IndexPath{indexPath.section, 0}))
        name = VLLocalizedString(first->contentTypeName().value_or(""));
    if (!header->subviews().empty()) {
        if (auto label = std::dynamic_pointer_cast<pf::Label>(header->subviews().front())) label->setText(name);
    }
    return header;
}

std::optional<pf::Size> VLCollectionViewController::sizeForItemAtIndexPath(
    const std::shared_ptr<pf::CollectionView>& cv, const std::shared_ptr<pf::CollectionViewLayout>&,
    const pf::IndexPath&) {
    const bool phone = isPhone();
    // The row width follows the view, for example 768 - 2 = 766, while the height is fixed per
    // device kind. Tiles have a fixed size in both directions.
    if (listLayout_)
        return pf::Size{cv->bounds().size.width - kCollectionRowWidthLess,
                        phone ? kCollectionPhoneRowHeight : kCollectionTabletRowHeight};
    return phone ? kCollectionPhoneTile : kCollectionTabletTile;
}

std::optional<double> VLCollectionViewController::minimumLineSpacingForSectionAtIndex(
    const std::shared_ptr<pf::CollectionView>&, const std::shared_ptr<pf::CollectionViewLayout>&, long) {
    return listLayout_ ? 1.0 : 4.0;
}

std::optional<pf::EdgeInsets> VLCollectionViewController::insetForSectionAtIndex(
    const std::shared_ptr<pf::CollectionView>&, const std::shared_ptr<pf::CollectionViewLayout>&, long) {
    return listLayout_ ? pf::EdgeInsets{0, 1, 1, 1} : pf::EdgeInsets{1, 4, 1, 4};
}

// ---- Changes

void VLCollectionViewController::controllerWillChangeContent(pf::FetchedResultsController&) {}

void VLCollectionViewController::didChangeObject(pf::FetchedResultsController&, const pf::ManagedObjectPtr&,
                                                 const std::optional<pf::IndexPath>& indexPath,
                                                 pf::FetchedResultsChangeType type,
                                                 const std::optional<pf::IndexPath>& newIndexPath) {
    // Only queued here: the view has to receive all changes of one round together, in
    // controllerDidChangeContent, or its counts wouldn't match the results halfway through.
    objectChanges_.push_back({type, indexPath, newIndexPath});
}

void VLCollectionViewController::didChangeSection(pf::FetchedResultsController&,
                                                  const std::shared_ptr<pf::FetchedResultsSectionInfo>&, std::size_t,
                                                  pf::FetchedResultsChangeType) {
    // The details aren't kept, because a round with any section change ends in a full reload.
    ++sectionChanges_;
}

// Looks for the changes that are shown by a full reload instead of a batch: an insert into a
// section with nothing in it, and a delete of a section's only item.
bool VLCollectionViewController::shouldReloadCollectionViewToPreventKnownIssue() {
    bool reload = false;
    const long sections = collectionView_ ? collectionView_->numberOfSections() : 0;
    // Counts what the view holds, not what the results hold. A section the view doesn't have
    // counts as 0, so an insert into it is treated like one into an empty section.
    auto shown = [&](long section) {
        return section >= 0 && section < sections ? collectionView_->numberOfItemsInSection(section) : 0;
    };
    for (const auto& change : objectChanges_) {
        switch (change.type) {
            case pf::FetchedResultsChangeType::Insert:
                reload = change.newPath && shown(change.newPath->section) == 0;
                break;
            case pf::FetchedResultsChangeType::Delete:
                // A delete from a section showing one item would leave it empty and so asks for
                // the reload; with two items showing it doesn't.
                reload = change.path && shown(change.path->section) == 1;
                break;
            default:
                reload = false;
        }
    }
    return reload;
}

// Closes a round of changes. It first drops deleted pins from the selection, then refreshes the
// view by the cheapest way that fits: nothing, a batch, or a full reload.
void VLCollectionViewController::controllerDidChangeContent(pf::FetchedResultsController&) {
    // Pins removed from the store leave the selection.
    for (std::size_t i = selectedPins_.size(); i-- > 0;) {
        // The loop runs from the end because removeSelectedPin erases the element at i; the lower
        // indexes yet to be visited keep their place. Testing i-- > 0 also stops at zero without
        // wrapping the unsigned index. A pin without a context is treated like a deleted one.
        if (selectedPins_[i]->isDeleted() || !selectedPins_[i]->managedObjectContext())
            removeSelectedPin(selectedPins_[i]);
    }
    if (sectionChanges_ > 0) {
        reloadData();
    } else if (!objectChanges_.empty()) {
        // A view that isn't in a window has nothing to animate, so it's reloaded whole.
        const bool offWindow = !collectionView_ || !collectionView_->window();
        if (offWindow || shouldReloadCollectionViewToPreventKnownIssue()) {
            reloadData();
        } else {
            ++batchUpdates_;
            // Works on copies, so the list and the view stay the same for the whole batch even if
            // the members change while it runs.
            auto changes = objectChanges_;
            auto cv = collectionView_;
            try {
                cv->performBatchUpdates([&] {
                    // Deletes and updates name the path before the change, inserts the path after
                    // it, and a move needs both. A change lacking the path it needs is skipped.
                    for (const auto& c : changes) {
                        switch (c.type) {
                            case pf::FetchedResultsChangeType::Insert:
                                if (c.newPath) cv->insertItemsAtIndexPaths({*c.newPath});
                                break;
                            case pf::FetchedResultsChangeType::Delete:
                                if (c.path) cv->deleteItemsAtIndexPaths({*c.path});
                                break;
                            case pf::FetchedResultsChangeType::Move:
                                if (c.path && c.newPath) cv->moveItemAtIndexPath(*c.path, *c.newPath);
                                break;
                            case pf::FetchedResultsChangeType::Update:
                                if (c.path) cv->reloadItemsAtIndexPaths({*c.path});
                                break;
                        }
                    }
                });
            } catch (...) {
                // A batch the view refuses must not take the screen down: show the results whole.
                ++refusedBatches_;
                reloadData();
            }
        }
    }
    // Cleared on every branch above, so that the next round doesn't apply these changes a second
    // time.
    objectChanges_.clear();
    sectionChanges_ = 0;
}

// ---- Opening items

void VLCollectionViewController::playItemDeleteAfter(const std::shared_ptr<VLBaseItem>& item, bool deleteAfter) {
    if (!item) return;
    auto data = VLDataManager::sharedInstance();
    // The local playlist is emptied first, so the opened item is its only entry by the time the
    // player or a screen looks at it.
    data->removeAllLocalPlaylists();
    data->addLocalPlaylistItem(item);
    const unsigned long type = item->contentType();
    switch (type) {
        case kOpenOther:
        case kOpenDocument:
            openDocument(item);
            break;
        case kOpenVideo:
        case kOpenSong:
        case kOpenPhoto:
            if (playDispatcher_) playDispatcher_->playSelectedItemsForContentType(type, type, nullptr, false);
            break;
        case kOpenFolder:
            // If the item isn't a folder object the cast gives null and browseFolder returns
            // without pushing anything.
            browseFolder(std::dynamic_pointer_cast<VLFolderItem>(item));
            break;
        case 14:
        case 16:
        case 18:
        case 20:
            // For these four types the detail screen's content type is one higher: 14 opens 15 and
            // 20 opens 21.
            browseMusic(item, type + 1);
            break;
        case 30:
            browsePhotos(item, 42);
            break;
        case 31:
            browsePhotos(item, 43);
            break;
        case 35:
            browseVideo(item, 41);
            break;
        case 37:
            browseDocumentsAlbum(item, 38);
            break;
        default:
            break;
    }
    // A document is still being fetched at this point, and documentAvailable needs the path to
    // find the cell and place the menu. The other types have been handed on already, so their mark
    // is dropped.
    if (type != kOpenOther && type != kOpenDocument) itemFetchInProgressIndexPath_.reset();
    // Stored only after the switch: openDocument begins by deleting the item remembered earlier,
    // and would delete this one if it were already in place.
    if (deleteAfter) itemToDelete_ = item;
}

void VLCollectionViewController::pushDetail(const std::shared_ptr<pf::ViewController>& screen) {
    if (auto nav = navigationController()) nav->pushViewController(screen, true);
}

namespace {

// Prepares a pad detail screen. The reference item tells it what to show the contents of, the
// content type which kind of contents, and the main controller becomes its delegate. The caller
// does the pushing.
template <class T>
std::shared_ptr<T> collectionDetailScreen(const std::shared_ptr<VLBaseItem>& item, unsigned long content) {
    auto screen = VLCategoryViewController::create<T>();
    screen->setReferenceItem(item);
    screen->displayProxy()->setContentType(content);
    screen->setDelegate(VLMainViewController::current());
    return screen;
}

}  // namespace

// The phone counterpart of collectionDetailScreen. It has no delegate to set, but takes over this
// screen's right bar button so that the button stays in place after the push.
template <class T>
std::shared_ptr<T> VLCollectionViewController::phoneDetailScreen(const std::shared_ptr<VLBaseItem>& item,
                                                                 unsigned long content) {
    auto screen = VLItemBaseViewControlleriPhone::create<T>();
    screen->setReferenceItem(item);
    screen->displayProxy()->setContentType(content);
    screen->navigationItem()->setRightBarButtonItem(navigationItem()->rightBarButtonItem());
    return screen;
}

void VLCollectionViewController::browsePhotos(const std::shared_ptr<VLBaseItem>& item, unsigned long content) {
    if (isPhone()) {
        auto screen = phoneDetailScreen<VLItemPhotosViewControlleriPhone>(item, content);
        // Photo and music screens get this screen as their playlist handler; the video and
        // document ones are pushed without it.
        screen->playlistHandlerDelegate = selfAs<VLPlaylistOperationHandlerDelegate>();
        screen->updateTitle();
        pushDetail(screen);
        return;
    }
    auto screen = collectionDetailScreen<VLPhotosCategoryViewController>(item, content);
    screen->setPlaylistHandlerDelegate(selfAs<VLPlaylistOperationHandlerDelegate>());
    screen->updateTitle();
    pushDetail(screen);
}

void VLCollectionViewController::browseVideo(const std::shared_ptr<VLBaseItem>& item, unsigned long content) {
    if (isPhone()) {
        auto screen = phoneDetailScreen<VLItemVideosViewControlleriPhone>(item, content);
        pushDetail(screen);
        screen->updateTitle();
        return;
    }
    auto screen = collectionDetailScreen<VLMoviesCategoryViewController>(item, content);
    pushDetail(screen);
    screen->updateTitle();
}

void VLCollectionViewController::browseMusic(const std::shared_ptr<VLBaseItem>& item, unsigned long content) {
    if (isPhone()) {
        auto screen = phoneDetailScreen<VLItemMusicBaseViewControlleriPhone>(item, content);
        screen->playlistHandlerDelegate = selfAs<VLPlaylistOperationHandlerDelegate>();
        pushDetail(screen);
        return;
    }
    auto screen = collectionDetailScreen<VLMusicCategoryViewController>(item, content);
    screen->setPlaylistHandlerDelegate(selfAs<VLPlaylistOperationHandlerDelegate>());
    pushDetail(screen);
}

void VLCollectionViewController::browseDocumentsAlbum(const std::shared_ptr<VLBaseItem>& item, unsigned long content) {
    if (isPhone()) {
        pushDetail(phoneDetailScreen<VLItemDocumentsViewControlleriPhone>(item, content));
        return;
    }
    pushDetail(collectionDetailScreen<VLDocumentsCategoryViewController>(item, content));
}

void VLCollectionViewController::browseFolder(const std::shared_ptr<VLFolderItem>& folder) {
    if (!folder) return;
    // The action bar state, filter and file operation are read before the new screen is made, so
    // that an operation under way, such as choosing a folder, carries on inside the opened folder.
    // A missing proxy counts as 0.
    const long state = actionBarProxy_ ? actionBarProxy_->actionBarState() : 0;
    const unsigned long filtering = displayProxy_ ? displayProxy_->filteringContentType() : 0;
    const long operation = fileOperationProxy_ ? fileOperationProxy_->fileOperationType() : 0;
    auto configure = [&](VLFileOperationProxy& proxy) {
        proxy.setFileOperationType(operation);
        // Current, destination and source folder all start as the folder being opened.
        proxy.setCurrentFolder(folder);
        proxy.setDestinationFolder(folder);
        proxy.setSourceFolder(folder);
    };
    if (isPhone()) {
        // Content location 0: the device's folders.
        auto screen = VLItemFolderBrowseViewControlleriPhone::createWithContentType(0);
        screen->displayProxy()->setFilteringContentType(filtering);
        configure(*screen->fileOperationProxy());
        screen->setReferenceItem(folder);
        screen->navigationItem()->setRightBarButtonItem(navigationItem()->rightBarButtonItem());
        // The bar may be absent, hence the test. The phone lays it out before the push, while the
        // pad branch below does so after it.
        if (const auto& bar = screen->sharedOrOwnActionBarProxy()) bar->layoutForState(state);
        pushDetail(screen);
        return;
    }
    auto screen = VLCategoryViewController::create<VLFolderCategoryViewController>();
    screen->displayProxy()->setFilteringContentType(filtering);
    configure(*screen->fileOperationProxy());
    screen->setIsLocalContent(false);
    screen->setDelegate(VLMainViewController::current());
    screen->setReferenceItem(folder);
    pushDetail(screen);
    if (const auto& bar = screen->sharedActionBarProxy()) bar->layoutForState(state);
}

// ---- Documents

void VLCollectionViewController::openDocument(const std::shared_ptr<VLBaseItem>& item) {
    // Deletes the document item remembered from an earlier opening, before a new one is fetched.
    removePlayedItemFormDatabase();
    // The cell's path must have been recorded before this call. Without it there'd be no cell for
    // the spinner and no place for the menu, so no fetch is started.
    if (!itemFetchInProgressIndexPath_) return;
    VLDataManager::sharedInstance()->fetchAndCacheDocument(item);
    // Starts the spinner now; documentAvailable or documentNotAvailable stops it when the fetch
    // ends.
    updateCellAtIndexPathAnimateActivity(*itemFetchInProgressIndexPath_, true);
}

void VLCollectionViewController::documentAvailable(const pf::Notification& notification) {
    const std::string path = collectionText(notification.userInfo(), kVLDocumentPathKey);
    // Both spinners are stopped before the checks below can return, so a cell doesn't go on
    // spinning when no menu is shown.
    if (itemFetchInProgressIndexPath_) updateCellAtIndexPathAnimateActivity(*itemFetchInProgressIndexPath_, false);
    if (lastTappedItemIndexPath_) updateCellAtIndexPathAnimateActivity(*lastTappedItemIndexPath_, false);
    if (!itemFetchInProgressIndexPath_ || !lastTappedItemIndexPath_ || !collectionView_) return;
    bool visible = false;
    // The menu points at a cell, so it's presented only while the last tapped one is on screen.
    for (const auto& p : collectionView_->indexPathsForVisibleItems())
        visible = visible || p == *lastTappedItemIndexPath_;
    if (!visible) return;
    // The rectangle has to be fresh before the next call, which anchors the menu to it.
    updateSelectedCellRectWithIndexPath(*itemFetchInProgressIndexPath_);
    showDocumentViewerWithURL(path.empty() ? nullptr : pf::URL::fileURLWithPath(path));
    // Forgotten last, since the lines above still use the path. From here on a reloaded cell comes
    // up without a spinner.
    itemFetchInProgressIndexPath_.reset();
}

// The fetch failed: both spinners stop and the pending path is dropped, so a later notification
// finds nothing to open.
void VLCollectionViewController::documentNotAvailable(const pf::Notification&) {
    if (itemFetchInProgressIndexPath_) updateCellAtIndexPathAnimateActivity(*itemFetchInProgressIndexPath_, false);
    if (lastTappedItemIndexPath_) updateCellAtIndexPathAnimateActivity(*lastTappedItemIndexPath_, false);
    itemFetchInProgressIndexPath_.reset();
}

void VLCollectionViewController::showDocumentViewerWithURL(const std::shared_ptr<pf::URL>& url) {
    // A menu can only be presented from a view that's in a window, so a screen covered or popped
    // during the fetch does nothing.
    if (!isViewLoaded() || !view()->window()) return;
    // Any bar state other than 0 suppresses the menu.
    if (actionBarProxy_ && actionBarProxy_->actionBarState() != 0) return;
    auto app = VLAppDelegateProvider::current();
    if (!app) return;
    // A controller that still has a delegate is taken to have its menu up. The delegate is removed
    // before the dismissal, so that its callbacks don't reach this or another screen.
    if (const auto& shared = app->documentInteractionController(); shared && shared->delegate()) {
        shared->setDelegate(nullptr);
        shared->dismissMenuAnimated(false);
    }
    if (url) {
        auto interaction = pf::DocumentInteractionController::interactionControllerWithURL(url);
        // The app delegate holds the controller, because the local pointer ends with this method
        // while the menu stays up.
        app->setDocumentInteractionController(interaction);
        interaction->setDelegate(
            std::dynamic_pointer_cast<pf::DocumentInteractionControllerDelegate>(shared_from_this()));
        // The last component is cut off first and decoded afterwards, so "My%20File.pdf" becomes
        // "My File.pdf" and an encoded slash in a name can't be mistaken for a path separator.
        interaction->setName(decodedURLString(pf::lastPathComponent(url->absoluteString())));
        switchToNavigationBarTheme(0);
        VLFileLog(1, 1, "Present Open In Menu for URL: %@", VLRedactedURLString(url->absoluteString()));
        const std::string version = pf::Device::currentDevice()->systemVersion();
        // The system version decides between the two menus. Both calls report whether a menu came
        // up, and the code below depends on that answer.
        const bool shown = VLCategoryViewController::documentMenuPrefersOpenIn(version)
                               ? interaction->presentOpenInMenuFromRect(selectedCellRect_, view(), false)
                               : interaction->presentOptionsMenuFromRect(selectedCellRect_, view(), false);
        auto rating = VLRatingServicesProvider::current();
        if (shown) {
            if (rating) rating->userDidSignificantEvent(0, true);
        } else {
            // No menu came up, so no dismissal callback will clear the delegate; it's done here,
            // together with putting the bar's theme back.
            interaction->setDelegate(nullptr);
            switchToNavigationBarTheme(kCollectionDocumentsNavigationTheme);
            if (rating) rating->resetSignificantEventCount();
            // Which message appears depends on the version: below 8.0 the preview error, from 8.0
            // on the alert about a missing app.
            if (VLCategoryViewController::systemVersionBelow(version, "8.0")) {
                showPreviewDocumentError();
            } else {
                showNoExternalAppAlertView();
            }
        }
    }
    // Posted whenever the checks at the top have passed, also with a null URL or when no menu
    // appeared, so observers can't take it as proof of a visible menu.
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLDocumentPreviewNotification);
}

void VLCollectionViewController::willBeginSendingToApplication(
    const std::shared_ptr<pf::DocumentInteractionController>& controller, const std::string&) {
    // The flag tells the shared handler which end of the transfer this is: false at the start,
    // true once it's over.
    VLCategoryViewController::documentSendingToApplication(controller, false);
}

void VLCollectionViewController::didEndSendingToApplication(
    const std::shared_ptr<pf::DocumentInteractionController>& controller, const std::string&) {
    VLCategoryViewController::documentSendingToApplication(controller, true);
}

void VLCollectionViewController::documentInteractionControllerWillBeginPreview(
    const std::shared_ptr<pf::DocumentInteractionController>&) {
    if (auto root = VLMainViewController::current()) root->dismissAllPopovers(false);
}

std::shared_ptr<pf::ViewController> VLCollectionViewController::documentInteractionControllerViewControllerForPreview(
    const std::shared_ptr<pf::DocumentInteractionController>&) {
    return VLMainViewController::current();
}

std::shared_ptr<pf::View> VLCollectionViewController::documentInteractionControllerViewForPreview(
    const std::shared_ptr<pf::DocumentInteractionController>&) {
    auto root = VLMainViewController::current();
    return root ? root->view() : nullptr;
}

std::optional<pf::Rect> VLCollectionViewController::documentInteractionControllerRectForPreview(
    const std::shared_ptr<pf::DocumentInteractionController>& controller) {
    auto view = documentInteractionControllerViewForPreview(controller);
    // Without a main controller there's no view to measure, and the empty optional leaves the
    // rectangle undecided.
    if (!view) return std::nullopt;
    return view->bounds();
}

void VLCollectionViewController::documentInteractionControllerDidDismissOpenInMenu(
    const std::shared_ptr<pf::DocumentInteractionController>& controller) {
    // Clearing the delegate marks the menu as closed: showDocumentViewerWithURL dismisses a
    // controller only while it still has one.
    if (controller) controller->setDelegate(nullptr);
}

void VLCollectionViewController::documentInteractionControllerDidDismissOptionsMenu(
    const std::shared_ptr<pf::DocumentInteractionController>& controller) {
    if (controller) controller->setDelegate(nullptr);
}

// Deletes the item that playItemDeleteAfter set aside. An item that no longer has a context is
// just forgotten, and the reset at the end makes a second call do nothing.
void VLCollectionViewController::removePlayedItemFormDatabase() {
    if (!itemToDelete_) return;
    if (auto context = itemToDelete_->managedObjectContext()) {
        context->deleteObject(itemToDelete_);
        // Items built in the scratch context were never saved: nothing to write.
        if (context != displayContext_) (void)context->save();
    }
    itemToDelete_.reset();
}

void VLCollectionViewController::updateCellAtIndexPathAnimateActivity(const pf::IndexPath& indexPath, bool animate) {
    // Does nothing for a cell out of sight; cellForItemAtIndexPath sets the flag from the pending
    // path when that cell is configured again.
    if (auto cell = visibleCellAt(indexPath)) cell->setActivityFlag(animate);
}

void VLCollectionViewController::updateSelectedCellRectWithIndexPath(const pf::IndexPath& indexPath) {
    auto cell = visibleCellAt(indexPath);
    // If the cell isn't on screen the previous rectangle is kept.
    if (!cell || !isViewLoaded()) return;
    // The content view's frame is in the cell's coordinates, so the conversion starts from the
    // cell and ends in the screen's view, the one the menus are presented in.
    selectedCellRect_ = cell->convertRectToView(cell->contentView()->frame(), view().get());
}
