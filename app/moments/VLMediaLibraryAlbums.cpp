/*
 * Lists the photo library's collections in three sections: one cell for the whole library, then
 * the smart albums, then the albums. A fetch fills two parallel lists, collections and section
 * titles, which the collection view methods read by section index, so a fetch has to be followed
 * by a reload once cells are showing. Outside edit mode a tap opens the contents screen through a
 * segue whose sender carries the index path. In edit mode taps add and remove entries in the data
 * manager's local playlists, which hold the selection and feed the action bar's count.
 */
#include "app/moments/VLMediaLibraryAlbums.h"

#include <algorithm>

#include "app/actionbar/VLActionBarEnvironment.h"
#include "app/content/VLDataManager.h"
#include "app/content/VLDisplayProxy.h"
#include "app/content/VLLocalContentHandler.h"
#include "app/content/VLOperationPerformer.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLBaseItem.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/moments/VLMediaLibraryAlbumDetails.h"
#include "app/moments/VLMediaLibraryAssetItems.h"
#include "app/moments/VLMediaLibraryThumbCell.h"
#include "app/toolkit/UIColor_Additions.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Color.h"
#include "platform/ui/LongPressGestureRecognizer.h"
#include "platform/ui/Storyboard.h"
#include "platform/ui/StoryboardSegue.h"

namespace {

/// An index path carried as a segue's sender.
class AlbumsIndexPathSender : public pf::Object {
public:
    explicit AlbumsIndexPathSender(pf::IndexPath p) : path(p) {}
    pf::IndexPath path;
};

// Null while there is no app delegate; addToSelection hands the result on as it is.
pf::ManagedObjectContextPtr albumsMainContext() {
    auto appDelegate = VLAppDelegateProvider::current();
    return appDelegate ? appDelegate->managedObjectContext() : nullptr;
}

}  // namespace

// Later calls return at once when the storyboard name is already registered. The scenes are
// factories, so each run makes a fresh screen, owned by a shared_ptr as shared_from_this needs.
void VLRegisterMediaLibraryStoryboard() {
    if (pf::Storyboard::exists(kVLMediaLibraryStoryboardName)) return;
    pf::Storyboard::Definition d;
    d.initialScene = kVLMediaLibraryAlbumsSceneIdentifier;
    d.scenes = {
        {kVLMediaLibraryAlbumsSceneIdentifier, [] { return std::make_shared<VLMediaLibraryAlbums>(); }},
        {kVLMediaLibraryAlbumDetailsSceneIdentifier, [] { return std::make_shared<VLMediaLibraryAlbumDetails>(); }},
    };
    d.segues = {{kVLMediaLibraryAlbumsSceneIdentifier,
                 kVLMediaLibraryAlbumDetailsSegue,
                 kVLMediaLibraryAlbumDetailsSceneIdentifier,
                 pf::SegueKind::Show,
                 {}}};
    pf::Storyboard::registerStoryboard(kVLMediaLibraryStoryboardName, std::move(d));
}

VLMediaLibraryAlbums::VLMediaLibraryAlbums() {
    // Set in the constructor so that the keys are in place before viewDidLoad reads the sorting
    // order for the first fetch.
    setUserDefaultsKeys(kVLMediaLibraryLayoutAlbumsKey, kVLMediaLibrarySortingAlbumsKey,
                        kVLMediaLibrarySortingOrderAlbumsKey);
}

VLMediaLibraryAlbums::~VLMediaLibraryAlbums() = default;

void VLMediaLibraryAlbums::awakeFromNib() {
    VLMediaLibraryBase::awakeFromNib();
    defaultThumbnail = pf::Image::imageNamed(kVLMediaLibraryDefaultThumbnail);
}

void VLMediaLibraryAlbums::viewDidLoad() {
    VLMediaLibraryBase::viewDidLoad();
    // Covers a screen whose awakeFromNib has not run; otherwise the image is already loaded and is
    // kept.
    if (!defaultThumbnail) defaultThumbnail = pf::Image::imageNamed(kVLMediaLibraryDefaultThumbnail);
    displayProxy()->setContentType(kVLMediaLibraryAlbumsContentType, false);
    displayProxy()->setFilteringContentType(kVLMediaLibraryAlbumsContentType);
    displayProxy()->setContentOrderCriteria(VLOrderCriteriaTitle);
    collectionView()->setAlwaysBounceVertical(true);
    refreshControl = pf::RefreshControl::create();
    // The screen owns the refresh control, which in turn holds the handler. A strong capture would
    // make a cycle and keep the screen alive for good, so both handlers below lock a weak pointer
    // and do nothing once the screen is gone.
    std::weak_ptr<VLMediaLibraryAlbums> weak = std::dynamic_pointer_cast<VLMediaLibraryAlbums>(shared_from_this());
    refreshControl->addTarget(
        [weak] {
            auto self = weak.lock();
            if (!self) return;
            self->fetchAlbumsAscending(self->sortingOrder());
            self->reloadData();
            self->refreshControl->endRefreshing();
        },
        pf::kControlEventValueChanged);
    collectionView()->setRefreshControl(refreshControl);
    languageObserver_ = pf::NotificationCenter::defaultCenter()->addObserverForName(
        kVLLanguageChangedNotification, nullptr, [weak](const pf::Notification&) {
            if (auto self = weak.lock()) self->languageChanged();
        });
    fetchAlbumsAscending(sortingOrder());
}

void VLMediaLibraryAlbums::viewWillAppear(bool animated) {
    VLMediaLibraryBase::viewWillAppear(animated);
    updateTitle();
}

// The section titles are localized when they are fetched, not when they are drawn, so a reload
// alone would show the old language.
void VLMediaLibraryAlbums::languageChanged() {
    fetchAlbumsAscending(sortingOrder());
    reloadData();
}

// Stores the order as the screen's sorting order, then replaces both lists together. It does not
// touch the collection view: callers reload it afterwards, except for the first fetch in
// viewDidLoad.
void VLMediaLibraryAlbums::fetchAlbumsAscending(bool ascending) {
    setSortingOrder(ascending);
    pf::AssetFetchOptions options;
    // By count, the direction applies to the count alone and ties always go by title from A to Z.
    // Descending, albums B (40), C (12) and A (12) come out as B, A, C. With sorting type 0 the
    // title itself follows the direction.
    if (sortingType() != 0)
        options.sortDescriptors = {{"estimatedAssetCount", ascending}, {"localizedTitle", true}};
    else
        options.sortDescriptors = {{"localizedTitle", ascending}};
    auto smart = pf::AssetCollection::fetchAssetCollectionsWithType(pf::AssetCollectionType::SmartAlbum,
                                                                    pf::AssetCollectionSubtypeAny, options);
    auto albums = pf::AssetCollection::fetchAssetCollectionsWithType(pf::AssetCollectionType::Album,
                                                                     pf::AssetCollectionSubtypeAny, options);
    auto library = pf::AssetCollection::fetchAssetCollectionsWithType(
        pf::AssetCollectionType::SmartAlbum, pf::AssetCollectionSubtypeSmartAlbumUserLibrary, options);
    // The platform's fetch does not sort smart albums, so they are sorted here.
    std::vector<pf::AssetCollectionPtr> sortedSmartAlbums = smart;
    pf::AssetCollection::sortCollections(sortedSmartAlbums, options.sortDescriptors);
    // The order matters: section 0 must stay the whole library, because albumAtIndexPath,
    // numberOfItemsInSection and albums() all treat it apart. The titles below must keep the same
    // order, as headers look them up by the same index.
    collectionsFetchResults = {library, sortedSmartAlbums, albums};
    collectionsLocalizedTitles = {VLLocalizedString("All Items"), VLLocalizedString("Smart Albums"),
                                  VLLocalizedString("Albums")};
}

// Null for section 0 as well as for paths out of range, so the whole-library cell never counts as
// an album. With three sections, {0, 0} gives null and {1, 0} the first smart album. Callers must
// check the result.
pf::AssetCollectionPtr VLMediaLibraryAlbums::albumAtIndexPath(const pf::IndexPath& indexPath) const {
    if (indexPath.section <= 0 || indexPath.section >= static_cast<long>(collectionsFetchResults.size()))
        return nullptr;
    const auto& section = collectionsFetchResults[static_cast<std::size_t>(indexPath.section)];
    if (indexPath.item() < 0 || static_cast<std::size_t>(indexPath.item()) >= section.size()) return nullptr;
    return section[static_cast<std::size_t>(indexPath.item())];
}

// ---- Collection view

long VLMediaLibraryAlbums::numberOfSectionsInCollectionView(const std::shared_ptr<pf::CollectionView>&) {
    return static_cast<long>(collectionsFetchResults.size());
}

long VLMediaLibraryAlbums::numberOfItemsInSection(const std::shared_ptr<pf::CollectionView>&, long section) {
    // The whole-library cell is there even when the library fetch found nothing, hence the test
    // before the range check.
    if (section == 0) return 1;
    if (section < 0 || section >= static_cast<long>(collectionsFetchResults.size())) return 0;
    return static_cast<long>(collectionsFetchResults[static_cast<std::size_t>(section)].size());
}

std::shared_ptr<pf::CollectionViewCell> VLMediaLibraryAlbums::cellForItemAtIndexPath(
    const std::shared_ptr<pf::CollectionView>& collectionView, const pf::IndexPath& indexPath) {
    auto cell = VLMediaLibraryBase::cellForItemAtIndexPath(collectionView, indexPath);
    auto thumb = std::dynamic_pointer_cast<VLMediaLibraryThumbCell>(cell);
    if (!thumb) return cell;
    // A reused cell may still show another album's picture. The placeholder also stays for the
    // whole-library cell and for albums without assets.
    thumb->imageView()->setImage(defaultThumbnail);
    // Without this a reused cell would gather one more recognizer each time it is shown. The loop
    // walks a copy, so removing does not disturb it.
    for (auto recognizer : std::vector(thumb->gestureRecognizers())) thumb->removeGestureRecognizer(recognizer);
    auto environment = VLActionBarEnvironment::current();
    // One connected model gets no long press at all. With no environment the recognizer is still
    // added, but longPressOnItemAtIndexPath then returns early.
    if (!environment || environment->connectedZRVModelName() != kVLMediaLibraryNoLongPressModel) {
        std::weak_ptr<VLMediaLibraryAlbums> weak = std::dynamic_pointer_cast<VLMediaLibraryAlbums>(shared_from_this());
        std::weak_ptr<pf::CollectionViewCell> weakCell = cell;
        thumb->addGestureRecognizer(pf::LongPressGestureRecognizer::create([weak, weakCell](pf::GestureRecognizer& r) {
            auto self = weak.lock();
            auto c = weakCell.lock();
            // Only the start of the press counts, so one press acts once. The path is looked up at
            // that moment instead of being captured, since the cell may have moved by then.
            if (!self || !c || r.state() != pf::GestureRecognizer::State::Began) return;
            if (auto path = self->collectionView()->indexPathForCell(c)) self->longPressOnItemAtIndexPath(*path);
        }));
    }
    const bool list = listLayout();
    if (list) thumb->cellTitleLabel()->setTextColor(halvornBlueColor());
    if (indexPath.section == 0) {
        thumb->cellTitleLabel()->setText(VLLocalizedString(kVLMediaLibraryAllMediaName));
        return cell;
    }
    auto album = albumAtIndexPath(indexPath);
    if (!album) return cell;
    thumb->cellTitleLabel()->setText(album->localizedTitle());
    // Marks which album the cell was last filled for. If the tag goes from 4 to 5, the request
    // carries 5; reuse for another album makes it 6, and the late answer for 5 is dropped.
    const long tag = thumb->tag() + 1;
    thumb->setTag(tag);
    pf::AssetFetchOptions newestFirst;
    newestFirst.sortDescriptors = {{"creationDate", false}};
    // Each album cell overwrites this shared result, so it holds the assets of the album drawn
    // last. It is read straight away for the newest asset, which becomes the cover.
    setAssetsFetchResults(pf::AssetCollection::fetchAssetsInAssetCollection(album, newestFirst));
    if (auto first = assetsFetchResults()->firstObject()) {
        std::weak_ptr<VLMediaLibraryThumbCell> weakThumb = thumb;
        imageManager()->requestImageForAsset(
            first, {kVLMediaLibraryGridThumbnailSide, kVLMediaLibraryGridThumbnailSide},
            pf::ImageContentMode::AspectFill, {}, [weakThumb, tag](const pf::ImagePtr& image, const pf::Dictionary&) {
                // A cell reused for another album meanwhile keeps its new image.
                auto c = weakThumb.lock();
                if (c && c->tag() == tag) c->imageView()->setImage(image);
            });
    }
    return cell;
}

std::shared_ptr<pf::CollectionReusableView> VLMediaLibraryAlbums::viewForSupplementaryElementOfKind(
    const std::shared_ptr<pf::CollectionView>& collectionView, const std::string& kind,
    const pf::IndexPath& indexPath) {
    auto view = VLMediaLibraryBase::viewForSupplementaryElementOfKind(collectionView, kind, indexPath);
    if (auto header = std::dynamic_pointer_cast<VLMediaLibraryHeaderView>(view)) {
        // A negative section turns into a huge unsigned number, fails the size test and gets an
        // empty title.
        const auto section = static_cast<std::size_t>(indexPath.section);
        header->titleLabel()->setText(section < collectionsLocalizedTitles.size() ? collectionsLocalizedTitles[section]
                                                                                  : std::string());
        header->titleLabel()->setTextColor(pf::Color::darkGrayColor());
    }
    return view;
}

std::optional<pf::Size> VLMediaLibraryAlbums::referenceSizeForHeaderInSection(
    const std::shared_ptr<pf::CollectionView>& collectionView, const std::shared_ptr<pf::CollectionViewLayout>&, long) {
    return pf::Size{collectionView ? collectionView->bounds().width() : 0, 30};
}

// Finds the selection entry for an album, or null. Albums are compared with isEqual and not by
// pointer, so an entry still matches after a refetch has returned different objects for the same
// albums.
std::shared_ptr<VLBaseItem> VLMediaLibraryAlbums::listedEntryFor(const pf::AssetCollectionPtr& album) const {
    if (!album) return nullptr;
    for (const auto& entry : VLDataManager::sharedInstance()->localPlaylists()) {
        auto collection = entry ? std::dynamic_pointer_cast<pf::AssetCollection>(entry->asset()) : nullptr;
        if (collection && collection->isEqual(*album)) return entry;
    }
    return nullptr;
}

// Keeps each album in the list at most once. When no item can be made for the album, nothing is
// added.
void VLMediaLibraryAlbums::addToSelection(const pf::AssetCollectionPtr& album) {
    if (!album || listedEntryFor(album)) return;
    if (auto entry = VLLocalContentHandler::selectableItemForCollection(album, albumsMainContext()))
        VLDataManager::sharedInstance()->addLocalPlaylistItem(entry);
}

// Reads the count from the data manager, so call it after the list has been changed.
void VLMediaLibraryAlbums::selectionChanged() {
    if (auto bar = borrowedActionBar()) {
        bar->showSelectedItemsNumberInHintBar(static_cast<long>(VLDataManager::sharedInstance()->localPlaylistsCount()),
                                              true);
        bar->layoutForState(1);
    }
}

void VLMediaLibraryAlbums::didSelectItemAtIndexPath(const std::shared_ptr<pf::CollectionView>& collectionView,
                                                    const pf::IndexPath& indexPath) {
    if (!editMode()) {
        collectionView->deselectItemAtIndexPath(indexPath, true);
        performSegueWithIdentifier(kVLMediaLibraryAlbumDetailsSegue,
                                   std::make_shared<AlbumsIndexPathSender>(indexPath));
        return;
    }
    // The whole-library cell gives null here and cannot join the selection.
    auto album = albumAtIndexPath(indexPath);
    if (!album) return;
    // The list lives outside the collection view, so an album can be listed while its cell is not
    // selected. Such a tap takes the album off the list and clears the highlight the tap has just
    // made.
    if (auto listed = listedEntryFor(album)) {
        collectionView->deselectItemAtIndexPath(indexPath, false);
        VLDataManager::sharedInstance()->removeLocalPlaylistItem(listed);
    } else {
        addToSelection(album);
    }
    selectionChanged();
}

void VLMediaLibraryAlbums::didDeselectItemAtIndexPath(const std::shared_ptr<pf::CollectionView>&,
                                                      const pf::IndexPath& indexPath) {
    if (auto listed = listedEntryFor(albumAtIndexPath(indexPath))) {
        VLDataManager::sharedInstance()->removeLocalPlaylistItem(listed);
        selectionChanged();
    }
}

// Starts a selection from outside edit mode, with the pressed album as its first pick. The album
// is added here directly; as addToSelection skips listed albums, it cannot end up in the list
// twice.
void VLMediaLibraryAlbums::longPressOnItemAtIndexPath(const pf::IndexPath& indexPath) {
    auto environment = VLActionBarEnvironment::current();
    if (editMode() || !environment || environment->serviceOK() != 1) return;
    auto album = albumAtIndexPath(indexPath);
    if (!album) return;
    if (auto performer = operationPerformer()) performer->prepareScreenForActionSelectionState(nullptr);
    collectionView()->selectItemAtIndexPath(indexPath, true, 0);
    addToSelection(album);
    selectionChanged();
}

void VLMediaLibraryAlbums::prepareForSegue(const std::shared_ptr<pf::StoryboardSegue>& segue,
                                           const pf::ObjectPtr& sender) {
    auto details = std::dynamic_pointer_cast<VLMediaLibraryAlbumDetails>(segue->destinationViewController());
    auto path = std::dynamic_pointer_cast<AlbumsIndexPathSender>(sender);
    if (!details || !path) return;
    // Null tells the contents screen to show the whole library, and it must be set before that
    // screen appears. A path of {2, 3} hands over the fourth entry of the albums section.
    details->assetCollection = path->path.section > 0 ? albumAtIndexPath(path->path) : nullptr;
    // Runs after the collection is set, so the screen wakes with its album in place.
    details->awakeFromNib();
}

std::vector<pf::AssetCollectionPtr> VLMediaLibraryAlbums::albums() const {
    std::vector<pf::AssetCollectionPtr> all;
    for (const auto& section : collectionsFetchResults) {
        // The first section is recognised by address and gives at most one entry. One library,
        // three smart albums and two albums make six. front() is evaluated only inside the loop,
        // so never on an empty list.
        if (&section == &collectionsFetchResults.front()) {
            if (!section.empty()) all.push_back(section.front());
            continue;
        }
        all.insert(all.end(), section.begin(), section.end());
    }
    return all;
}

// Goes by the collection view's selected cells, not by the data manager's list. A selected
// whole-library cell is left out, because it has no album.
std::vector<pf::AssetCollectionPtr> VLMediaLibraryAlbums::selectedAlbums() const {
    std::vector<pf::AssetCollectionPtr> selected;
    if (!collectionView()) return selected;
    for (const auto& path : const_cast<VLMediaLibraryAlbums*>(this)->collectionView()->indexPathsForSelectedItems())
        if (auto album = albumAtIndexPath(path)) selected.push_back(album);
    return selected;
}

pf::Array VLMediaLibraryAlbums::dataItems() const {
    pf::Array out;
    for (const auto& album : albums()) out.push_back(pf::Value(album));
    return out;
}

pf::Array VLMediaLibraryAlbums::selectedDataItems() const {
    pf::Array out;
    for (const auto& album : selectedAlbums()) out.push_back(pf::Value(album));
    return out;
}

void VLMediaLibraryAlbums::refreshView() {
    // Takes the direction from the display proxy: mode 1 is ascending, while another mode or a
    // missing proxy means descending. The fetch stores it, so a later pull to refresh keeps the
    // same order.
    fetchAlbumsAscending(displayProxy() && displayProxy()->contentOrderMode() == 1);
    reloadData();
}
