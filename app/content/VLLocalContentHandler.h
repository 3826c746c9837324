#pragma once

// Lists what lies on the phone itself: the files downloaded into the local
// content store and the photos and videos of the phone's photo library. At
// the root it lists the local files followed by one folder item, "Media
// Library"; inside a local folder that folder's files; inside a library
// album the album's assets. Every listing is complete at once and arrives as
// one first page whose count is the total; it never asks a device and runs
// on the main context and the main queue. Albums are read on the asset queue.

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "app/content/VLContentHandler.h"

namespace pf {
class AssetCollection;
class DispatchQueue;
class ViewController;
}  // namespace pf

class VLFolderItem;

class VLLocalContentHandler : public VLContentHandler {
public:
    static std::shared_ptr<VLLocalContentHandler> create();

    /// The first screen of the photo-library module.
    static std::shared_ptr<pf::ViewController> mediaLibraryModuleRootViewController();
    /// Authorised; an undecided state asks the user (not waited for) and reads as NO.
    static bool isCameraRollAccesAllowed();

    bool fetchPageWithRange(pf::Range range, long orderMode, long orderCriteria,
                            const std::optional<std::string>& fetchLetter, const std::optional<std::string>& searchKey,
                            const std::shared_ptr<VLBaseItem>& referenceItem, long direction) override;
    void pagesFetched(const pf::Notification& notification) override;
    std::vector<std::shared_ptr<VLBaseItem>> convertFetchedItemsToPersistentModels(
        const pf::Value& fetchedItems, unsigned long fetchedContent, pf::Range range, VLContentConversion& conversion,
        const pf::ManagedObjectContextPtr& context) override;

    void fetchLibraryGroupAssets();
    void fetchAssetsElementsFromAssetsGroupLibrary(const std::shared_ptr<VLBaseItem>& referenceFolder);
    void assetsElementsFromAssetsGroupLibraryReady(const pf::Array& list);
    void handleTotalItemsFetched(const pf::Array& list);

    /// A photo-library enumeration is running.
    bool isEnumerating() const { return enumerating_; }
    /// A list is being collected; clearing it makes a running enumeration stop collecting.
    bool collectingTemporaryItems() const;
    void clearTemporaryItems();

    /// The asset dictionary of one library asset in an album.
    static pf::Dictionary dictionaryForAsset(const pf::ObjectPtr& asset, const std::string& albumName);

    /// Folder dictionaries of the camera roll, then of the user albums; empty albums left out.
    static pf::Array getCameraRollAndUserAlbums();
    /// The album's folder dictionary with its first asset's thumbnail when the
    /// image manager gave it before returning; none for an empty album.
    static std::optional<pf::Dictionary> dictionaryDataForCollection(
        const std::shared_ptr<pf::AssetCollection>& collection);
    /// A library folder item that stands for the whole album in the selection
    /// list (the album is its asset), ticked.
    static std::shared_ptr<VLFolderItem> selectableItemForCollection(
        const std::shared_ptr<pf::AssetCollection>& collection, const pf::ManagedObjectContextPtr& context);

    VLLocalContentHandler() = default;

protected:
    /// Observes nothing: the handler feeds its own results.
    void addInitialObservers() override {}

private:
    void deliver(const pf::Array& items, const pf::ErrorPtr& error);
    static std::shared_ptr<pf::DispatchQueue> assetQueue();

    bool enumerating_ = false;
    mutable std::mutex temporaryMutex_;
    std::shared_ptr<pf::Array> temporaryItems_;
};
