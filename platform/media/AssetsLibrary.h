#pragma once

// The phone's photo library, in memory: the saved-photos album and user
// albums (asset groups) holding assets, each with its URL and bytes (the
// landed AssetRepresentation). Library objects are views of the one
// process-wide library, so a new object sees what another saved. Every
// handler runs later on the library's own delivery thread, never on the
// caller's. Tests fill it, inject faults (a failing write, failing adds, an
// enumeration that fails, URLs the library does not resolve) and wait until
// every delivery has run.

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/media/AssetRepresentation.h"
#include "platform/ui/Image.h"

namespace pf {

inline constexpr char kAssetsLibraryErrorDomain[] = "ALAssetsLibraryErrorDomain";
enum AssetsLibraryErrorCode : long {
    AssetsLibraryUnknownError = -1,
    AssetsLibraryWriteFailedError = -3300,
    AssetsLibraryDataUnavailableError = -3310,
};

inline constexpr char kAssetTypePhoto[] = "ALAssetTypePhoto";
inline constexpr char kAssetTypeVideo[] = "ALAssetTypeVideo";
/// Only the photo library's view has sound-only assets.
inline constexpr char kAssetTypeAudio[] = "ALAssetTypeAudio";

/// An asset's kind as the photo library tells it.
enum class AssetMediaType : long { Unknown = 0, Image = 1, Video = 2, Audio = 3 };

/// Group types (a mask).
enum AssetsGroupType : unsigned {
    AssetsGroupLibrary = 1 << 0,
    AssetsGroupAlbum = 1 << 1,
    AssetsGroupEvent = 1 << 2,
    AssetsGroupFaces = 1 << 3,
    AssetsGroupSavedPhotos = 1 << 4,
    AssetsGroupAll = 0xFFFFFFFF,
};

class Asset : public Object {
public:
    Asset(URLPtr url, std::shared_ptr<MemoryAssetRepresentation> representation);
    const URLPtr& assetURL() const { return url_; }
    std::shared_ptr<AssetRepresentation> defaultRepresentation() const { return representation_; }
    std::shared_ptr<MemoryAssetRepresentation> memoryRepresentation() const { return representation_; }
    ImageOrientation orientation() const { return orientation_; }
    void setOrientation(ImageOrientation orientation) { orientation_ = orientation; }
    // The asset's properties; set by a test before the asset is shared.
    /// kAssetTypePhoto or kAssetTypeVideo.
    const std::string& type() const { return type_; }
    void setType(std::string type) { type_ = std::move(type); }
    const std::optional<Date>& date() const { return date_; }
    void setDate(std::optional<Date> date) { date_ = date; }
    /// Seconds, videos only.
    const std::optional<double>& duration() const { return duration_; }
    void setDuration(std::optional<double> duration) { duration_ = duration; }
    const ImagePtr& aspectRatioThumbnail() const { return thumbnail_; }
    void setAspectRatioThumbnail(ImagePtr image) { thumbnail_ = std::move(image); }
    /// The last edit; the creation date unless a test set one.
    std::optional<Date> modificationDate() const;
    void setModificationDate(std::optional<Date> date);
    /// The file the library keeps it in (a seeded asset's own file); none for one made in memory.
    std::optional<std::string> filePath() const;
    void setFilePath(std::optional<std::string> path);
    /// Only in the cloud: the phone holds none of its bytes.
    bool isCloudOnly() const;
    void setCloudOnly(bool cloudOnly);

    // As the photo library tells them.
    /// The URL's "id" followed by "/L0/001", as the platform forms it.
    std::string localIdentifier() const;
    AssetMediaType mediaType() const;
    /// The picture's size as it is seen (turned by its orientation); 0 when its bytes hold no image header.
    long pixelWidth() const;
    long pixelHeight() const;

private:
    URLPtr url_;
    std::shared_ptr<MemoryAssetRepresentation> representation_;
    ImageOrientation orientation_ = ImageOrientation::Up;
    std::string type_ = kAssetTypePhoto;
    std::optional<Date> date_;
    std::optional<double> duration_;
    ImagePtr thumbnail_;
    mutable std::mutex propertiesMutex_;
    std::optional<Date> modificationDate_;
    std::optional<std::string> filePath_;
    bool cloudOnly_ = false;
};

using AssetPtr = std::shared_ptr<Asset>;

class AssetsGroup : public Object {
public:
    using AssetBlock = std::function<void(const AssetPtr& asset, std::size_t index, bool* stop)>;

    AssetsGroup(std::string name, AssetsGroupType type);
    /// The group's name property.
    std::string name() const;
    AssetsGroupType type() const { return type_; }
    std::size_t numberOfAssets() const;
    /// Adds an asset to a user album (true), unless the asset is none, the
    /// group is the saved-photos album, or an injected fault fails it.
    bool addAsset(const AssetPtr& asset);
    /// Calls the block with each asset at the indexes (in reverse order when
    /// asked), then once with none; a stop ends it. Synchronous.
    void enumerateAssetsAtIndexes(const std::vector<std::size_t>& indexes, bool reverse, const AssetBlock& block);
    /// All assets in order, then once with none.
    void enumerateAssetsUsingBlock(const AssetBlock& block);
    std::vector<AssetPtr> assets() const;

private:
    friend class AssetsLibrary;
    mutable std::mutex mutex_;
    std::string name_;
    AssetsGroupType type_;
    std::vector<AssetPtr> assets_;
};

using AssetsGroupPtr = std::shared_ptr<AssetsGroup>;

/// Faults a test sets on the library.
struct AssetsLibraryFaults {
    /// Writing to the saved-photos album fails.
    bool writeFails = false;
    /// The next this many adds to an album fail (negative: all).
    long failingAdds = 0;
    /// Group enumerations fail.
    bool enumerationFails = false;
    /// Lookups by these URLs find no asset (as the platform does for some items).
    std::set<std::string> unresolvedURLs;
    /// Lookups by URL fail with an error.
    bool lookupFails = false;
};

class AssetsLibrary : public Object, public std::enable_shared_from_this<AssetsLibrary> {
public:
    using WriteCompletion = std::function<void(const URLPtr& assetURL, const ErrorPtr& error)>;
    using GroupBlock = std::function<void(const AssetsGroupPtr& group, bool* stop)>;
    using FailureBlock = std::function<void(const ErrorPtr& error)>;
    using AssetResult = std::function<void(const AssetPtr& asset)>;
    using GroupResult = std::function<void(const AssetsGroupPtr& group)>;

    static std::shared_ptr<AssetsLibrary> create();

    /// Encodes the image as JPEG into a new asset of the saved-photos album.
    void writeImageToSavedPhotosAlbum(const ImagePtr& image, ImageOrientation orientation, WriteCompletion completion);
    /// The groups of the types, each to the block, then none once; or the failure.
    void enumerateGroupsWithTypes(unsigned types, GroupBlock block, FailureBlock failure);
    /// The asset of the URL, or none when the library does not resolve it.
    void assetForURL(const URLPtr& url, AssetResult result, FailureBlock failure);
    /// The same look-up on the calling thread: none when the library does not
    /// resolve the URL, with `error` set when the look-up itself fails.
    static AssetPtr assetForURLNow(const URLPtr& url, ErrorPtr* error = nullptr);
    /// A new user album of that name (none when one of that name exists).
    void addAssetsGroupAlbumWithName(const std::string& name, GroupResult result, FailureBlock failure);

    // ---- Test controls of the one library
    /// Empties the library to a bare saved-photos album and clears the faults.
    static void reset();
    static AssetsGroupPtr savedPhotosGroup();
    /// The saved-photos album, then the user albums in the order they were made (synchronously).
    static std::vector<AssetsGroupPtr> groupsNow();
    /// A user album, made now (synchronously).
    static AssetsGroupPtr makeAlbum(const std::string& name);
    /// A new asset of these bytes appended to the saved-photos album; its date
    /// is set before observers of the library can see it.
    static AssetPtr addSavedPhoto(Data bytes, std::optional<std::string> filename = std::nullopt,
                                  std::optional<Date> date = std::nullopt);
    /// Every file of the folder as an asset of the album (the saved-photos
    /// album when none is given), in name order: videos by their extension
    /// (mp4, mov, m4v), photos otherwise; the file's date is the asset's. An
    /// asset's identifier follows from its file's path, the same in every process.
    static std::vector<AssetPtr> seedFromFolder(const std::string& folder, const AssetsGroupPtr& album = nullptr);
    /// Deletes the asset from every group, as the user would in the photos app (false: it was in none).
    static bool removeAsset(const AssetPtr& asset);
    static void setFaults(AssetsLibraryFaults faults);
    static AssetsLibraryFaults faults();
    /// How many adds to albums were tried, failing ones included.
    static long addAttempts();
    /// How many group enumerations were asked for, and how many whole-group asset walks ran.
    static long groupEnumerations();
    static long wholeGroupWalks();
    /// Blocks until no delivery is queued or running.
    static void waitUntilIdle();
    /// Whether the calling thread is the delivery thread.
    static bool isDeliveryThread();
    /// Runs work on the delivery thread, counted as a delivery (the photo library's change calls).
    static void deliverForPhotoLibrary(std::function<void()> work);
    /// Takes the assets out of every group (the photo library's delete request).
    static void removeAssets(const std::vector<AssetPtr>& assets);
};

using AssetsLibraryPtr = std::shared_ptr<AssetsLibrary>;

}  // namespace pf
