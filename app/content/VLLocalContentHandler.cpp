/*
 * Lists content held on the phone: files in local folders, the photo library as one entry at the
 * root, and the assets of a library album. A local folder and the root are answered within the
 * fetch call, while an album is enumerated on the asset queue and handed back on the main queue.
 * Either way handleTotalItemsFetched wraps the result as an answer holding the whole listing, and
 * pagesFetched converts it and calls the completion block. One flag keeps a second enumeration
 * from starting. The shared temporary array doubles as the sign that the running one is still
 * wanted, so clearing it stops the collecting.
 */
#include "app/content/VLLocalContentHandler.h"

#include <algorithm>

#include "app/content/VLContentConstants.h"
#include "app/content/VLContentTypeTables.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLFolderItem.h"
#include "app/core/VLItemServices.h"
#include "app/core/VLLocalContentManager.h"
#include "app/core/VLPhotoItem.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLFileLog.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/toolkit/UIAlertView_Additions.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/media/AssetCollection.h"
#include "platform/media/AssetsLibrary.h"
#include "platform/media/ImageManager.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Storyboard.h"

namespace {

constexpr char kMediaLibraryName[] = "Media Library";

// Null when there is no app delegate; the item factories are then called with a null context.
pf::ManagedObjectContextPtr handlerMainContext() {
    auto appDelegate = VLAppDelegateProvider::current();
    return appDelegate ? appDelegate->managedObjectContext() : nullptr;
}

}  // namespace

std::shared_ptr<VLLocalContentHandler> VLLocalContentHandler::create() {
    return made(std::make_shared<VLLocalContentHandler>());
}

std::shared_ptr<pf::ViewController> VLLocalContentHandler::mediaLibraryModuleRootViewController() {
    auto storyboard = pf::Storyboard::storyboardWithName("MediaLibrary");
    return storyboard ? storyboard->instantiateViewControllerWithIdentifier("VLMediaLibraryAlbumsID") : nullptr;
}

// Never waits for the user. While the choice is open it triggers the system prompt and returns
// false, so consent shows only in a later call.
bool VLLocalContentHandler::isCameraRollAccesAllowed() {
    switch (pf::PhotoLibrary::authorizationStatus()) {
        case pf::PhotoAuthorizationStatus::Authorized:
            return true;
        case pf::PhotoAuthorizationStatus::NotDetermined:
            pf::PhotoLibrary::requestAuthorization(nullptr);
            return false;
        default:
            return false;
    }
}

// Album items are appended to an unlocked array on this queue, so it has to run its blocks one at
// a time and in order. The fallback queue is made once and shared by all handlers.
std::shared_ptr<pf::DispatchQueue> VLLocalContentHandler::assetQueue() {
    if (auto appDelegate = VLAppDelegateProvider::current()) {
        if (auto queue = appDelegate->assetLoadingQueue()) return queue;
    }
    static const auto own = pf::DispatchQueue::create("AssetLoadingQueue");
    return own;
}

bool VLLocalContentHandler::collectingTemporaryItems() const {
    std::lock_guard lock(temporaryMutex_);
    return temporaryItems_ != nullptr;
}

// Also works as a cancel: an enumeration under way finds its array is no longer the current one
// and stops collecting.
void VLLocalContentHandler::clearTemporaryItems() {
    std::lock_guard lock(temporaryMutex_);
    temporaryItems_.reset();
}

// Range and direction are ignored, since the listing is always delivered whole. False means that
// an enumeration is still running or that the reference is not a folder.
bool VLLocalContentHandler::fetchPageWithRange(pf::Range, long orderMode, long orderCriteria,
                                               const std::optional<std::string>&, const std::optional<std::string>&,
                                               const std::shared_ptr<VLBaseItem>& referenceItem, long) {
    // Nothing local is stored as pages, so every listing is made anew.
    if (enumerating_) return false;
    clearTemporaryItems();
    if (!referenceItem) {
        // Has to be set before the fetch, because the root's answer arrives inside the call and
        // pagesFetched clears the flag; set afterwards it would stay on. The folder branch below
        // has the same order for the same reason.
        fetchingContent_ = true;
        fetchLibraryGroupAssets();
        return true;
    }
    auto folder = std::dynamic_pointer_cast<VLFolderItem>(referenceItem);
    if (!folder) return false;
    fetchingContent_ = true;
    // A library album is answered later from the asset queue; a plain folder is read and reported
    // before this call returns.
    if (folder->isLibraryAsset()) {
        fetchAssetsElementsFromAssetsGroupLibrary(folder);
    } else {
        pf::Array list;
        for (const auto& item : VLLocalContentManager::sharedInstance()->fetchLocalContentInFolder(
                 folder->folderAbsUrl(), orderMode, orderCriteria))
            list.push_back(pf::Value(item));
        handleTotalItemsFetched(list);
    }
    return true;
}

// Adds a single entry for the whole library without looking into its albums. That entry is listed
// even when access is denied; the denial just brings up the alert.
void VLLocalContentHandler::fetchLibraryGroupAssets() {
    if (!isCameraRollAccesAllowed()) showAccessToAssetsLibraryDeniedAlertViewWithShowOnlyOnce(true);
    if (enumerating_) return;
    enumerating_ = true;
    auto library =
        VLFolderItem::folderWithName(VLLocalizedString(kMediaLibraryName), std::string(), handlerMainContext());
    library->setIsLibraryAsset(true);
    pf::Array list{pf::Value(library)};
    {
        std::lock_guard lock(temporaryMutex_);
        // Holds a copy of the list, so collectingTemporaryItems reports true until
        // assetsElementsFromAssetsGroupLibraryReady clears it.
        temporaryItems_ = std::make_shared<pf::Array>(list);
    }
    assetsElementsFromAssetsGroupLibraryReady(list);
}

// Describes an asset under the keys that the item factories are given. An object that is not an
// asset gives an empty dictionary, which has no "entity" and is therefore skipped in the
// conversion.
pf::Dictionary VLLocalContentHandler::dictionaryForAsset(const pf::ObjectPtr& object, const std::string& albumName) {
    pf::Dictionary d;
    auto asset = std::dynamic_pointer_cast<pf::Asset>(object);
    if (!asset) return d;
    // Whatever is not a photo is treated as a video, here and in the keys below.
    const bool photo = asset->type() == pf::kAssetTypePhoto;
    auto representation = asset->defaultRepresentation();
    d.set("entity", photo ? "VLPhotoItem" : "VLVideoItem");
    d.set("size", static_cast<long long>(representation ? representation->size() : 0));
    d.set("isLibraryAsset", true);
    d.set("asset", object);
    d.set("containingFolderName", albumName);
    // The file name goes under "name" for a photo but under "title" for a video.
    if (auto name = representation ? representation->filename() : std::nullopt) d.set(photo ? "name" : "title", *name);
    if (!photo && asset->aspectRatioThumbnail()) d.set("thumbImage", pf::ObjectPtr(asset->aspectRatioThumbnail()));
    if (auto url = representation ? representation->url() : nullptr) d.set("url", url->absoluteString());
    // The asset offers one date, which serves as both creation and modification date; without it
    // neither key is set.
    if (asset->date()) {
        d.set("fileCreationDate", *asset->date());
        d.set("lastModifiedDate", *asset->date());
    }
    if (!photo && asset->duration()) d.set("duration", *asset->duration());
    return d;
}

// Smart albums come before the user's own. Albums without a first asset yield no dictionary and
// are left out.
pf::Array VLLocalContentHandler::getCameraRollAndUserAlbums() {
    pf::Array albums;
    for (auto type : {pf::AssetCollectionType::SmartAlbum, pf::AssetCollectionType::Album}) {
        for (const auto& collection : pf::AssetCollection::fetchAssetCollectionsWithType(
                 type, pf::AssetCollectionSubtypeSmartAlbumUserLibrary)) {
            if (auto album = dictionaryDataForCollection(collection)) albums.push_back(std::move(*album));
        }
    }
    return albums;
}

// The first asset supplies the cover and also shows that the album is not empty; an empty or null
// collection gives no value.
std::optional<pf::Dictionary> VLLocalContentHandler::dictionaryDataForCollection(
    const std::shared_ptr<pf::AssetCollection>& collection) {
    if (!collection) return std::nullopt;
    auto first = pf::AssetCollection::fetchAssetsInAssetCollection(collection)->firstObject();
    if (!first) return std::nullopt;
    // A thumbnail delivered later may arrive on another thread than the copy below.
    struct Album {
        std::mutex mutex;
        pf::Dictionary dictionary;
    };
    // Shared with the image callback, which may run after this method has returned and still needs
    // a mutex and dictionary to write to.
    auto album = std::make_shared<Album>();
    album->dictionary.set("entity", "VLFolderItem");
    album->dictionary.set("folderName", collection->localizedTitle());
    album->dictionary.set("isLibraryAsset", true);
    // The side is 78 points turned into pixels: at a screen scale of 2 the image asked for is 156
    // by 156.
    const double side = 78 * pf::Screen::mainScreen()->scale();
    pf::ImageRequestOptions options;
    options.resizeMode = pf::ImageRequestResizeMode::Exact;
    pf::ImageManager::defaultManager()->requestImageForAsset(
        first, pf::Size{side, side}, pf::ImageContentMode::AspectFill, options,
        [album](const pf::ImagePtr& image, const pf::Dictionary&) {
            if (!image) return;
            std::lock_guard lock(album->mutex);
            album->dictionary.set("thumbImage", pf::ObjectPtr(image));
        });
    // The returned copy holds a thumbnail only if the callback has already run; a later one goes
    // into the shared dictionary and does not reach the caller.
    std::lock_guard lock(album->mutex);
    return album->dictionary;
}

// The item keeps the collection itself as its asset and starts out selected.
std::shared_ptr<VLFolderItem> VLLocalContentHandler::selectableItemForCollection(
    const std::shared_ptr<pf::AssetCollection>& collection, const pf::ManagedObjectContextPtr& context) {
    if (!collection) return nullptr;
    auto item = VLFolderItem::folderWithName(collection->localizedTitle(), std::string(), context);
    item->setIsLibraryAsset(true);
    item->setAsset(collection);
    item->setSelected(true);
    return item;
}

// Collects the assets of the album named by the reference, sorts them and hands them back on the
// main queue. Both the normal end and the error path finish in
// assetsElementsFromAssetsGroupLibraryReady, which is what clears the flag set here.
void VLLocalContentHandler::fetchAssetsElementsFromAssetsGroupLibrary(const std::shared_ptr<VLBaseItem>& reference) {
    if (enumerating_) return;
    enumerating_ = true;
    auto collected = std::make_shared<pf::Array>();
    {
        std::lock_guard lock(temporaryMutex_);
        // The handler and the queue blocks share this one array, so comparing pointers is enough
        // to tell whether this run is still current.
        temporaryItems_ = collected;
    }
    auto folder = std::dynamic_pointer_cast<VLFolderItem>(reference);
    // Groups are matched by name alone, so two groups of the same name would both add their
    // assets.
    const std::string album = folder ? folder->folderName().value_or("") : std::string();
    // Taken now, so a change of order while the enumeration runs does not affect this result.
    const pf::SortDescriptor sort = sortDescriptorForOrderMode(orderMode_, orderCriteria_);
    auto queue = assetQueue();
    // Held weakly, so a running enumeration does not keep the handler alive; if the handler goes
    // away, the collecting stops and the result is dropped.
    std::weak_ptr<VLLocalContentHandler> weak = std::static_pointer_cast<VLLocalContentHandler>(shared_from_this());
    // Whether the enumeration is still wanted; read on the asset queue.
    auto wanted = [weak, collected] {
        auto self = weak.lock();
        if (!self) return false;
        std::lock_guard lock(self->temporaryMutex_);
        // False once the array was cleared or replaced by that of another fetch.
        return self->temporaryItems_ == collected;
    };
    auto handBack = [weak](pf::Array list) {
        // The handler's flags and completion block are used on the main queue, so the list travels
        // there by value and shares nothing with the asset queue.
        pf::DispatchQueue::main().async([weak, list = std::move(list)] {
            if (auto self = weak.lock()) self->assetsElementsFromAssetsGroupLibraryReady(list);
        });
    };
    auto library = pf::AssetsLibrary::create();
    library->enumerateGroupsWithTypes(
        pf::AssetsGroupAll,
        [queue, wanted, collected, album, sort, handBack](const pf::AssetsGroupPtr& group, bool*) {
            queue->async([group, wanted, collected, album, sort, handBack] {
                // A null group marks the end of the enumeration. Its block is queued after those
                // of the real groups, so the array is complete when it is sorted.
                if (!group) {
                    // Stable, so assets with equal sort values keep the order in which the library
                    // gave them.
                    std::stable_sort(collected->begin(), collected->end(), [&](const pf::Value& a, const pf::Value& b) {
                        return sort.compareValues(a[sort.key()], b[sort.key()]) < 0;
                    });
                    // Handed back without asking whether it is still wanted: a cancelled run must
                    // also report in, or enumerating_ would stay set and block later fetches.
                    handBack(*collected);
                    return;
                }
                if (!wanted() || group->name() != album) return;
                group->enumerateAssetsUsingBlock([&](const pf::AssetPtr& asset, std::size_t, bool* stop) {
                    if (!asset) return;
                    // Checked again for each asset, so a cancel takes effect in the middle of a
                    // large album and not just between groups.
                    if (!wanted()) {
                        *stop = true;
                        return;
                    }
                    collected->push_back(dictionaryForAsset(asset, group->name()));
                });
            });
        },
        [queue, collected, handBack](const pf::ErrorPtr& error) {
            VLFileLogFrom("VLLocalContentHandler", "fetchAssetsElementsFromAssetsGroupLibrary", VLLogLevelDebug,
                          VLLogContextShowC, "Erorr: %@", error ? error->localizedDescription() : std::string());
            // A failed enumeration still ends: what was collected goes out and the flag clears.
            queue->async([collected, handBack] { handBack(*collected); });
        });
}

// Ends an enumeration. The flag and the temporary array are cleared before the result is reported,
// because the completion block may start a new fetch at once: a flag still set would refuse it,
// and a later clearing would cancel it.
void VLLocalContentHandler::assetsElementsFromAssetsGroupLibraryReady(const pf::Array& list) {
    enumerating_ = false;
    pf::Array result;
    if (referenceItem_) {
        // The reference may have changed while the album was read. If it is no longer a library
        // album, the collected assets are dropped and an empty listing is reported.
        if (referenceItem_->isLibraryAsset()) result = list;
    } else {
        // The root shows the local files and folders first and the library entry after them.
        for (const auto& item : VLLocalContentManager::sharedInstance()->fetchLocalContentInFolder(
                 std::string(), orderMode_, orderCriteria_))
            result.push_back(pf::Value(item));
        result.insert(result.end(), list.begin(), list.end());
    }
    clearTemporaryItems();
    handleTotalItemsFetched(result);
}

// Builds the same kind of answer that a device fetch produces, so that pagesFetched can read it.
// The total equals the list size, which marks the listing as complete.
void VLLocalContentHandler::handleTotalItemsFetched(const pf::Array& list) {
    pf::Dictionary info;
    info.set(kVLFetchContentTypeKey, static_cast<long long>(contentType_));
    info.set(kVLFetchContentSuccessKey, true);
    info.set(kVLFetchItems, list);
    info.set(kVLFetchItemsAllCount, static_cast<long long>(list.size()));
    // Names a first page in direction 0. The page size does not cut the list, since the conversion
    // uses just the range's location.
    info.set(kVLFetchContentUserInfoKey, userInfoForFetchDirection(0, pf::Range(0, pageSize_)));
    pagesFetched(pf::Notification("", nullptr, info));
}

// Replaces the base class's handling, as there is no stored page to merge with. An answer without
// request info is dropped, because direction and range are read from it.
void VLLocalContentHandler::pagesFetched(const pf::Notification& notification) {
    if (ignoresResponses()) return;
    const pf::Dictionary& info = notification.userInfo();
    const pf::Dictionary* request = info[kVLFetchContentUserInfoKey].dictionary();
    if (!request) return;
    fetchingContent_ = false;
    const long direction = static_cast<long>((*request)[kVLFetchUserInfoDirectionKey].integerValue());
    const pf::Range range = VLRangeFromString((*request)[kVLFetchUserInfoRangeKey].stringValue());
    const unsigned long total = static_cast<unsigned long>(info[kVLFetchItemsAllCount].unsignedLongLongValue());
    setTotalItemCount(total);
    VLContentConversion conversion = conversionForDirection(direction);
    auto converted = convertFetchedItemsToPersistentModels(info[kVLFetchItems], contentType_, range, conversion,
                                                           handlerMainContext());
    // The whole listing counts as given in the answer's direction and nothing in the opposite one,
    // which removes figures left from an earlier listing. This happens even when there is no
    // completion block.
    fetchStateForDirection(direction).totalNumberOfDataItemsGivenToRequester = static_cast<long long>(converted.size());
    fetchStateForDirection(direction == 0 ? 1 : 0).totalNumberOfDataItemsGivenToRequester = 0;
    if (!completionBlock_) return;
    pf::Array items;
    items.reserve(converted.size());
    for (const auto& item : converted) items.push_back(pf::Value(item));
    // Calling through a copy keeps the block alive if the caller replaces or clears it while it
    // runs.
    auto block = completionBlock_;
    block(pf::Value(items), pf::Value(items), pf::Value::none(), totalItemCountReceived(total),
          info[kVLFetchContentErrorKey].objectAs<pf::Error>());
}

// Accepts finished items and dictionaries side by side; the first are used as they are, the second
// go to the factory named by "entity". Null elements of the result are never produced.
std::vector<std::shared_ptr<VLBaseItem>> VLLocalContentHandler::convertFetchedItemsToPersistentModels(
    const pf::Value& fetchedItems, unsigned long, pf::Range range, VLContentConversion& conversion,
    const pf::ManagedObjectContextPtr& context) {
    std::vector<std::shared_ptr<VLBaseItem>> out;
    const pf::Array* list = fetchedItems.array();
    if (!list) return out;
    long position = static_cast<long>(range.location);
    for (const pf::Value& element : *list) {
        std::shared_ptr<VLBaseItem> item = element.objectAs<VLBaseItem>();
        if (!item) {
            const pf::Dictionary* d = element.dictionary();
            if (!d || !(*d)["entity"].isString()) continue;  // takes no position
            const std::string entity = (*d)["entity"].stringValue();
            if (entity == "VLPhotoItem") {
                item = VLPhotoItem::itemWithDictionary(*d, context);
            } else if (entity == "VLVideoItem") {
                item = VLVideoItem::itemWithDictionary(*d, context);
            } else if (entity == "VLFolderItem") {
                item = VLFolderItem::itemWithDictionary(*d, context);
            }
        }
        if (item) {
            // An entity of unknown name makes no item but still uses up a position. From 0, a
            // photo, an empty dictionary, an unknown entity and a video give the photo 0 and the
            // video 2.
            item->setIdx(position);
            item->setFetchIdentifier(conversion.fetchKey);
            out.push_back(item);
        }
        ++position;
    }
    return out;
}
