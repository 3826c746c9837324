#include "app/moments/VLMediaLibraryAlbumDetails.h"

#include <algorithm>
#include <mutex>

#include "app/content/VLDataManager.h"
#include "app/content/VLDisplayProxy.h"
#include "app/content/VLOperationPerformer.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/core/VLPhotoItem.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/NSString_Additions+URLEncoding.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/moments/VLMediaLibraryAssetItems.h"
#include "app/moments/VLMediaLibraryThumbCell.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "app/toolkit/UIColor_Additions.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/PathUtilities.h"
#include "platform/foundation/URL.h"
#include "platform/ui/LongPressGestureRecognizer.h"

namespace {

std::mutex& albumPlaybackMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<VLMediaLibraryPlaybackMaker>& albumPlaybackMaker() {
    static std::shared_ptr<VLMediaLibraryPlaybackMaker> maker;
    return maker;
}

/// Every screen gets the same playback.
class AlbumSharedPlayback final : public VLMediaLibraryPlaybackMaker {
public:
    explicit AlbumSharedPlayback(std::shared_ptr<VLMediaLibraryPlayback> playback) : playback_(std::move(playback)) {}
    std::shared_ptr<VLMediaLibraryPlayback> makePlayback(const std::shared_ptr<VLMediaLibraryBase>&) override {
        return playback_;
    }

private:
    std::shared_ptr<VLMediaLibraryPlayback> playback_;
};

pf::ManagedObjectContextPtr albumMainContext() {
    auto appDelegate = VLAppDelegateProvider::current();
    return appDelegate ? appDelegate->managedObjectContext() : nullptr;
}

}  // namespace

void VLMediaLibrarySetPlaybackMaker(std::shared_ptr<VLMediaLibraryPlaybackMaker> maker) {
    std::lock_guard lock(albumPlaybackMutex());
    albumPlaybackMaker() = std::move(maker);
}

std::shared_ptr<VLMediaLibraryPlaybackMaker> VLMediaLibraryPlaybackMakerNow() {
    std::lock_guard lock(albumPlaybackMutex());
    return albumPlaybackMaker();
}

void VLMediaLibrarySetPlayback(std::shared_ptr<VLMediaLibraryPlayback> playback) {
    VLMediaLibrarySetPlaybackMaker(playback ? std::make_shared<AlbumSharedPlayback>(std::move(playback)) : nullptr);
}

std::shared_ptr<VLMediaLibraryPlayback> VLMediaLibraryAlbumDetails::playback() {
    if (!playback_)
        if (auto maker = VLMediaLibraryPlaybackMakerNow()) playback_ = maker->makePlayback(sharedBase());
    return playback_;
}

VLMediaLibraryAlbumDetails::VLMediaLibraryAlbumDetails() {
    setUserDefaultsKeys(kVLMediaLibraryLayoutAlbumContentKey, kVLMediaLibrarySortingAlbumContentKey,
                        kVLMediaLibrarySortingOrderAlbumContentKey);
}

VLMediaLibraryAlbumDetails::~VLMediaLibraryAlbumDetails() {
    if (observing_) pf::PhotoLibrary::unregisterChangeObserver(this);
    deleteItems();
}

void VLMediaLibraryAlbumDetails::deleteItems() {
    auto context = albumMainContext();
    if (!context || itemsForProxyDelegates.empty()) return;
    for (const auto& item : itemsForProxyDelegates)
        if (item) context->deleteObject(item);
    itemsForProxyDelegates.clear();
    context->save();
}

void VLMediaLibraryAlbumDetails::deleteDroppedItems(const std::vector<std::shared_ptr<VLBaseItem>>& dropped) {
    // Items of an earlier list that the new one does not hold would stay in the store for good.
    auto context = albumMainContext();
    if (!context) return;
    for (const auto& item : dropped)
        if (item && std::find(itemsForProxyDelegates.begin(), itemsForProxyDelegates.end(), item) ==
                        itemsForProxyDelegates.end()) {
            VLDataManager::sharedInstance()->removeLocalPlaylistItem(item);
            context->deleteObject(item);
        }
}

void VLMediaLibraryAlbumDetails::awakeFromNib() {
    VLMediaLibraryBase::awakeFromNib();
    if (observing_) return;
    observing_ = true;
    pf::PhotoLibrary::registerChangeObserver(std::dynamic_pointer_cast<VLMediaLibraryAlbumDetails>(shared_from_this()));
}

void VLMediaLibraryAlbumDetails::viewDidLoad() {
    VLMediaLibraryBase::viewDidLoad();
    collectionView()->setAllowsMultipleSelection(true);
    collectionView()->setAlwaysBounceVertical(true);
    activityIndicator = std::make_shared<pf::ActivityIndicatorView>();
    labelNoContents = std::make_shared<pf::Label>();
    labelNoContents->setText("    " + VLLocalizedString("No contents available"));
    labelNoContents->setHidden(true);
    view()->addSubview(activityIndicator);
    view()->addSubview(labelNoContents);
    displayProxy()->setContentType(kVLMediaLibraryAlbumContentContentType, false);
    displayProxy()->setFilteringContentType(kVLMediaLibraryAlbumContentContentType);
    displayProxy()->setContentOrderCriteria(VLOrderCriteriaDate);
}

void VLMediaLibraryAlbumDetails::viewWillAppear(bool animated) {
    VLMediaLibraryBase::viewWillAppear(animated);
    updateTitle();
}

void VLMediaLibraryAlbumDetails::viewDidAppear(bool animated) {
    fetchDataForAlbum(assetCollection, sortingOrder());
    VLMediaLibraryBase::viewDidAppear(animated);
}

std::string VLMediaLibraryAlbumDetails::folderName() const {
    return assetCollection ? assetCollection->localizedTitle() : VLLocalizedString(kVLMediaLibraryAllMediaName);
}

void VLMediaLibraryAlbumDetails::fetchDataForAlbum(const pf::AssetCollectionPtr& album, bool ascending) {
    if (activityIndicator) activityIndicator->startAnimating();
    setSortingOrder(ascending);
    pf::AssetFetchOptions options;
    options.sortDescriptors = {{"modificationDate", ascending}};
    auto results = album ? pf::AssetCollection::fetchAssetsInAssetCollection(album, options)
                         : pf::AssetCollection::fetchAssetsWithOptions(options);
    if (labelNoContents) labelNoContents->setHidden(results->count() != 0);
    setAssetsFetchResults(results);
    if (results->count() != itemsForProxyDelegates.size()) {
        auto dropped = std::move(itemsForProxyDelegates);
        itemsForProxyDelegates.clear();
        auto context = albumMainContext();
        const std::string folder = folderName();
        for (const auto& asset : results->assets()) {
            const pf::Dictionary d = VLMediaLibraryItemDictionaryForAsset(*asset, folder);
            std::shared_ptr<VLBaseItem> item;
            if (asset->mediaType() == pf::AssetMediaType::Image) {
                auto photo = VLPhotoItem::itemWithDictionary(d, context);
                if (photo) referenceItem_ = photo;
                item = photo;
            } else {
                item = VLVideoItem::itemWithDictionary(d, context);
            }
            if (!item) continue;
            const std::string url = d["url"].stringValue();
            item->setEntityID(url);
            item->setAssetURL(pf::URL::URLWithString(url));
            itemsForProxyDelegates.push_back(item);
        }
        deleteDroppedItems(dropped);
        if (context) context->save();
    }
    if (activityIndicator) activityIndicator->stopAnimating();
}

void VLMediaLibraryAlbumDetails::photoLibraryDidChange(const pf::PhotoLibraryChange& change) {
    std::weak_ptr<VLMediaLibraryAlbumDetails> weak =
        std::dynamic_pointer_cast<VLMediaLibraryAlbumDetails>(shared_from_this());
    pf::DispatchQueue::main().async([weak, change] {
        auto self = weak.lock();
        if (!self || !change.changeDetailsForFetchResult(self->assetsFetchResults())) return;
        self->resetCachedAssets();
        self->fetchDataForAlbum(self->assetCollection, self->sortingOrder());
        self->reloadData();
    });
}

// ---- Collection view

long VLMediaLibraryAlbumDetails::numberOfItemsInSection(const std::shared_ptr<pf::CollectionView>&, long) {
    return assetsFetchResults() ? static_cast<long>(assetsFetchResults()->count()) : 0;
}

std::shared_ptr<VLBaseItem> VLMediaLibraryAlbumDetails::itemAt(long index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= itemsForProxyDelegates.size()) return nullptr;
    return itemsForProxyDelegates[static_cast<std::size_t>(index)];
}

std::shared_ptr<pf::CollectionViewCell> VLMediaLibraryAlbumDetails::cellForItemAtIndexPath(
    const std::shared_ptr<pf::CollectionView>& collectionView, const pf::IndexPath& indexPath) {
    auto cell = VLMediaLibraryBase::cellForItemAtIndexPath(collectionView, indexPath);
    auto thumb = std::dynamic_pointer_cast<VLMediaLibraryThumbCell>(cell);
    if (!thumb) return cell;
    for (auto recognizer : std::vector(thumb->gestureRecognizers())) thumb->removeGestureRecognizer(recognizer);
    std::weak_ptr<VLMediaLibraryAlbumDetails> weak =
        std::dynamic_pointer_cast<VLMediaLibraryAlbumDetails>(shared_from_this());
    std::weak_ptr<pf::CollectionViewCell> weakCell = cell;
    thumb->addGestureRecognizer(pf::LongPressGestureRecognizer::create([weak, weakCell](pf::GestureRecognizer& r) {
        auto self = weak.lock();
        auto c = weakCell.lock();
        if (!self || !c || r.state() != pf::GestureRecognizer::State::Began) return;
        if (auto path = self->collectionView()->indexPathForCell(c)) self->longPressOnItemAtIndexPath(*path);
    }));
    const long tag = thumb->tag() + 1;
    thumb->setTag(tag);
    auto asset = assetsFetchResults()->objectAtIndex(static_cast<std::size_t>(indexPath.item()));
    const bool list = listLayout();
    std::string title;
    if (list && asset && asset->modificationDate()) {
        auto formatter = pf::DateFormatter::create();
        formatter->setDateStyle(pf::DateFormatterStyle::Medium);
        formatter->setTimeStyle(pf::DateFormatterStyle::Medium);
        title = formatter->stringFromDate(*asset->modificationDate());
    }
    thumb->cellTitleLabel()->setText(title);
    if (list) thumb->cellTitleLabel()->setTextColor(halvornBlueColor());
    const double side = list ? kVLMediaLibraryListThumbnailSide : kVLMediaLibraryGridThumbnailSide;
    std::weak_ptr<VLMediaLibraryThumbCell> weakThumb = thumb;
    imageManager()->requestImageForAsset(asset, {side, side}, pf::ImageContentMode::AspectFill, {},
                                         [weakThumb, tag](const pf::ImagePtr& image, const pf::Dictionary&) {
                                             // A cell reused for another index meanwhile keeps its new image.
                                             auto c = weakThumb.lock();
                                             if (c && c->tag() == tag) c->imageView()->setImage(image);
                                         });
    return cell;
}

void VLMediaLibraryAlbumDetails::selectionChanged() {
    if (auto bar = borrowedActionBar()) {
        bar->showSelectedItemsNumberInHintBar(static_cast<long>(VLDataManager::sharedInstance()->localPlaylistsCount()),
                                              true);
        bar->layoutForState(1);
    }
}

void VLMediaLibraryAlbumDetails::didSelectItemAtIndexPath(const std::shared_ptr<pf::CollectionView>& collectionView,
                                                          const pf::IndexPath& indexPath) {
    auto item = itemAt(indexPath.item());
    auto data = VLDataManager::sharedInstance();
    if (editMode()) {
        if (!item) return;
        item->setSelected(true);
        data->addLocalPlaylistItem(item);
        selectionChanged();
        return;
    }
    collectionView->deselectItemAtIndexPath(indexPath, true);
    auto photo = std::dynamic_pointer_cast<VLPhotoItem>(item);
    auto video = std::dynamic_pointer_cast<VLVideoItem>(item);
    auto playback = this->playback();
    if ((!photo && !video) || !playback) return;
    if (playback->isConnected()) {
        showStreamOnlyRemoteFilesPlayLocallyAlertViewWithDelegate(playback->playHandlerForItem(item));
        data->addLocalPlaylistItem(item);
        return;
    }
    if (photo)
        playback->presentPictureItem(photo, false);
    else
        playback->presentVideoItem(video, true);
}

void VLMediaLibraryAlbumDetails::didDeselectItemAtIndexPath(const std::shared_ptr<pf::CollectionView>&,
                                                            const pf::IndexPath& indexPath) {
    auto item = itemAt(indexPath.item());
    if (!editMode() || !item) return;
    item->setSelected(false);
    VLDataManager::sharedInstance()->removeLocalPlaylistItem(item);
    selectionChanged();
}

void VLMediaLibraryAlbumDetails::longPressOnItemAtIndexPath(const pf::IndexPath& indexPath) {
    auto item = itemAt(indexPath.item());
    if (editMode() || !item) return;
    if (auto performer = operationPerformer()) performer->prepareScreenForActionSelectionState(nullptr);
    collectionView()->selectItemAtIndexPath(indexPath, true, 0);
    item->setSelected(true);
    VLDataManager::sharedInstance()->addLocalPlaylistItem(item);
    selectionChanged();
}

pf::Array VLMediaLibraryAlbumDetails::dataItems() const {
    pf::Array out;
    out.reserve(itemsForProxyDelegates.size());
    for (const auto& item : itemsForProxyDelegates) out.push_back(pf::Value(item));
    return out;
}

pf::Array VLMediaLibraryAlbumDetails::selectedDataItems() const {
    pf::Array out;
    for (const auto& item : VLDataManager::sharedInstance()->localPlaylists()) out.push_back(pf::Value(item));
    return out;
}

void VLMediaLibraryAlbumDetails::markDataAsSelected(bool selected) {
    auto data = VLDataManager::sharedInstance();
    auto cv = collectionView();
    if (selected) {
        for (long section = 0; cv && section < cv->numberOfSections(); ++section)
            for (long i = 0; i < cv->numberOfItemsInSection(section); ++i)
                cv->selectItemAtIndexPath(pf::IndexPath::indexPathForItem(i, section), true, 0);
        for (const auto& item : itemsForProxyDelegates) {
            item->setSelected(true);
            data->addLocalPlaylistItem(item);
        }
        return;
    }
    deselectAllCells();
    for (const auto& item : itemsForProxyDelegates) {
        item->setSelected(false);
        data->removeLocalPlaylistItem(item);
    }
}

void VLMediaLibraryAlbumDetails::updateTitle() {
    if (displayProxy()) displayProxy()->setDisplayTitle(folderName());
}

void VLMediaLibraryAlbumDetails::showDocumentViewerWithURL(const std::shared_ptr<pf::URL>& url) {
    auto appDelegate = VLAppDelegateProvider::current();
    if (!appDelegate) return;
    if (auto shown = appDelegate->documentInteractionController(); shown && shown->delegate()) {
        shown->setDelegate(nullptr);
        shown->dismissMenuAnimated(false);
    }
    if (url) {
        auto controller = pf::DocumentInteractionController::interactionControllerWithURL(url);
        controller->setDelegate(std::dynamic_pointer_cast<VLMediaLibraryAlbumDetails>(shared_from_this()));
        controller->setName(decodedURLString(pf::lastPathComponent(url->path())));
        appDelegate->setDocumentInteractionController(controller);
        controller->presentOptionsMenuFromRect(pf::kRectZero, view(), true);
    }
    appDelegate->setCurrentItemForSharing(nullptr);
}

void VLMediaLibraryAlbumDetails::refreshView() {
    auto dropped = std::move(itemsForProxyDelegates);
    itemsForProxyDelegates.clear();
    fetchDataForAlbum(assetCollection, displayProxy() && displayProxy()->contentOrderMode() == 1);
    deleteDroppedItems(dropped);
    if (auto context = albumMainContext()) context->save();
    reloadData();
}
