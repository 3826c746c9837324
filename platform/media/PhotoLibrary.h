#pragma once

// The photo library's access state for this application. Asking for access
// does not wait: the answer (the status a test chose) arrives later on the
// main queue. Process-wide, safe from any thread.
//
// Its collections and fetch results view the one in-memory library of
// AssetsLibrary: the user-library smart album is the saved-photos album.
// Change observers hear of assets added there on the library's delivery
// thread, with the details for a fetch result they kept.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"

namespace pf {

class Asset;
class AssetsGroup;

enum class PhotoAuthorizationStatus : long { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

enum class PhotoAssetMediaType : long { Unknown = 0, Image = 1, Video = 2, Audio = 3 };
inline constexpr long kPhotoAssetCollectionTypeSmartAlbum = 2;
inline constexpr long kPhotoAssetCollectionSubtypeSmartAlbumUserLibrary = 209;

class PhotoAsset : public Object {
public:
    explicit PhotoAsset(std::shared_ptr<Asset> asset);
    /// The identifier of the library's asset (its URL's "id").
    std::string localIdentifier() const;
    std::optional<Date> creationDate() const;
    /// When it was last edited (its creation date until then).
    std::optional<Date> modificationDate() const;
    PhotoAssetMediaType mediaType() const;
    /// The picture's size as it is seen (turned by its orientation); 0 when its bytes hold no image header.
    long pixelWidth() const;
    long pixelHeight() const;
    const std::shared_ptr<Asset>& asset() const { return asset_; }

private:
    std::shared_ptr<Asset> asset_;
};
using PhotoAssetPtr = std::shared_ptr<PhotoAsset>;

class PhotoAssetCollection : public Object {
public:
    PhotoAssetCollection(std::shared_ptr<AssetsGroup> group, std::optional<std::string> title);
    /// May be none.
    const std::optional<std::string>& localizedTitle() const { return title_; }
    long assetCollectionType() const { return kPhotoAssetCollectionTypeSmartAlbum; }
    long assetCollectionSubtype() const { return kPhotoAssetCollectionSubtypeSmartAlbumUserLibrary; }
    const std::shared_ptr<AssetsGroup>& group() const { return group_; }

private:
    std::shared_ptr<AssetsGroup> group_;
    std::optional<std::string> title_;
};
using PhotoAssetCollectionPtr = std::shared_ptr<PhotoAssetCollection>;

/// What assets are sorted by: "creationDate", ascending or not; none keeps the library's order.
/// `createdAfter` is the predicate "creationDate > %@": undated assets never match it.
struct PhotoFetchOptions {
    std::string sortKey;
    bool ascending = true;
    std::optional<Date> createdAfter;
};

/// A fixed list of fetched objects.
template <class T>
class PhotoFetchResult : public Object {
public:
    explicit PhotoFetchResult(std::vector<std::shared_ptr<T>> objects) : objects_(std::move(objects)) {}
    std::size_t count() const { return objects_.size(); }
    std::shared_ptr<T> firstObject() const { return objects_.empty() ? nullptr : objects_.front(); }
    std::shared_ptr<T> objectAtIndex(std::size_t i) const { return i < objects_.size() ? objects_[i] : nullptr; }
    const std::vector<std::shared_ptr<T>>& objects() const { return objects_; }

private:
    std::vector<std::shared_ptr<T>> objects_;
};
using PhotoCollectionFetchResult = PhotoFetchResult<PhotoAssetCollection>;
/// Assets of a collection, as fetched with the options.
class PhotoAssetFetchResult : public PhotoFetchResult<PhotoAsset> {
public:
    PhotoAssetFetchResult(std::vector<PhotoAssetPtr> objects, PhotoAssetCollectionPtr collection,
                          std::optional<PhotoFetchOptions> options)
        : PhotoFetchResult<PhotoAsset>(std::move(objects)),
          collection_(std::move(collection)),
          options_(std::move(options)) {}
    const PhotoAssetCollectionPtr& collection() const { return collection_; }
    const std::optional<PhotoFetchOptions>& options() const { return options_; }

private:
    PhotoAssetCollectionPtr collection_;
    std::optional<PhotoFetchOptions> options_;
};
using PhotoAssetFetchResultPtr = std::shared_ptr<const PhotoAssetFetchResult>;

struct PhotoFetchResultChangeDetails {
    PhotoAssetFetchResultPtr fetchResultAfterChanges;
    std::vector<PhotoAssetPtr> insertedObjects;
};

class PhotoLibraryChange {
public:
    /// What changed for a result fetched earlier; none when nothing did (or it is not one).
    std::optional<PhotoFetchResultChangeDetails> changeDetailsForFetchResult(const PhotoAssetFetchResultPtr& result) const;
};

class PhotoLibraryChangeObserver {
public:
    virtual ~PhotoLibraryChangeObserver() = default;
    /// On the library's own thread.
    virtual void photoLibraryDidChange(const PhotoLibraryChange& change) = 0;
};

class PhotoLibrary {
public:
    /// The smart albums of the type and subtype; the user library (2, 209)
    /// is the saved-photos album, unless a test took it away.
    static std::shared_ptr<const PhotoCollectionFetchResult> fetchAssetCollections(long type, long subtype,
                                                                                   const PhotoFetchOptions* options);
    static PhotoAssetFetchResultPtr fetchAssetsInAssetCollection(const PhotoAssetCollectionPtr& collection,
                                                                 const PhotoFetchOptions* options);
    /// The library's assets with these asset-library URLs, in the URLs' order; a URL that names none adds nothing.
    static PhotoAssetFetchResultPtr fetchAssetsWithALAssetURLs(const std::vector<URLPtr>& urls,
                                                               const PhotoFetchOptions* options);
    /// The library's assets of these local identifiers, in the library's order.
    static PhotoAssetFetchResultPtr fetchAssetsWithLocalIdentifiers(const std::vector<std::string>& identifiers,
                                                                    const PhotoFetchOptions* options);
    /// `performChanges:` with one delete-assets request: the user is asked
    /// (the answer a test chose, yes unless set); on yes the assets leave the
    /// library. The handler (may be empty) runs on the library's delivery thread.
    static void performChangesDeletingAssets(const std::vector<PhotoAssetPtr>& assets,
                                             std::function<void(bool success, const ErrorPtr& error)> completion);
    /// Held weakly.
    static void registerChangeObserver(const std::shared_ptr<PhotoLibraryChangeObserver>& observer);
    static void unregisterChangeObserver(const PhotoLibraryChangeObserver* observer);
    /// Tells the observers that the saved-photos album changed (the assets library calls it).
    static void savedPhotosChanged();

    /// `performChanges:` with one album-creation request for the title: the
    /// album is made on the library's delivery thread, where the handler (may
    /// be empty) then hears whether it was made.
    static void performChangesCreatingAlbumWithTitle(const std::string& title,
                                                     std::function<void(bool success, const ErrorPtr& error)> completion);

    // ---- Test controls of the collections
    /// Whether the user-library album exists, and its title (none: no title).
    static void setUserLibraryAlbum(bool present, std::optional<std::string> title = std::string("Camera Roll"));

    static PhotoAuthorizationStatus authorizationStatus();
    /// Asks the user; the handler (may be empty) gets the answer later, on the main queue.
    static void requestAuthorization(std::function<void(PhotoAuthorizationStatus)> handler);

    // ---- Test controls
    static void setAuthorizationStatus(PhotoAuthorizationStatus status);
    /// What the user answers the next requests (Authorized unless set).
    static void setRequestAnswer(PhotoAuthorizationStatus status);
    static long authorizationRequests();
    /// What the user answers the next delete requests (yes unless set).
    static void setDeleteRequestAnswer(bool allow);
    /// How many delete requests were made, and how many assets they named.
    static long deleteRequests();
    static long assetsNamedForDeletion();
    /// Authorised, answer Authorized, no requests counted, the user-library album back, no observers.
    static void reset();
};

}  // namespace pf
