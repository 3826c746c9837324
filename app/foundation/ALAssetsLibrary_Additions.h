#pragma once

// The photo library as the application uses it: saving a picture into the
// saved-photos album and then into the application's own album while the
// saving part waits on a semaphore (one save at a time); finding an asset
// by its URL with a hint of its index in the saved-photos album; and, for a
// representation, its file name, its bytes written to a file, a temporary
// path named after it, and an order by size.
//
// Library handlers run on the library's delivery thread; so do the result
// and failure handlers of `fetchAssetWithURL` (callers move view work to the
// main thread themselves).

#include <functional>
#include <memory>
#include <string>

#include "platform/foundation/DispatchSemaphore.h"
#include "platform/media/AssetsLibrary.h"

/// Adding an asset to the album is tried once and retried this many times.
inline constexpr long kVLAlbumAddMaxRetries = 5;
/// `writeToPath` copies the asset's bytes in pieces of this size (1 MiB).
inline constexpr std::size_t kVLAssetCopyChunkSize = 1048576;

/// The application's album name ("Halvorn Media Application" for the first
/// brand, "Bremt Media Application" for the second), read anew on each save;
/// the application's flavour sets the source at launch.
std::string VLMediaApplicationAlbumName();
void VLSetMediaApplicationAlbumNameSource(std::function<std::string()> source);

// ---- Saving (ALAssetsLibrary_Additions)

/// Writes the image with its orientation into the saved-photos album, then
/// adds the new asset to every album of the application's name, retrying a
/// failed add up to 5 times. Signals the semaphore exactly once, when the
/// save has its final outcome (written and added, given up, no album, or
/// failed), so a waiter that waits once per save saves one at a time.
void saveImage(const pf::AssetsLibraryPtr& library, const pf::ImagePtr& image,
               const std::shared_ptr<pf::DispatchSemaphore>& semaphore);
/// One attempt to add the asset to the application's album(s).
void addAssetURLToGroup(const pf::AssetsLibraryPtr& library, const pf::URLPtr& assetURL,
                        const std::shared_ptr<pf::DispatchSemaphore>& semaphore);
/// Adds the asset to that album (a failed add retries through a new attempt).
void addAssetWithURLToGroup(const pf::AssetsLibraryPtr& library, const pf::URLPtr& assetURL,
                            const pf::AssetsGroupPtr& group, const std::shared_ptr<pf::DispatchSemaphore>& semaphore);
/// The retry count of the save in progress (touched on the delivery thread only).
long VLSaveAttemptsCounter();

// ---- Lookup

/// Calls `result` with the asset of the URL, or `failure` (when given) with
/// an error: none for no URL, the library's on a failed enumeration, a
/// not-found error when no asset has the URL (also for an index hint outside
/// the album). Never both, each at most once. The index is the asset's
/// probable position in the saved-photos album, tried before a whole-album scan.
void fetchAssetWithURL(const pf::AssetsLibraryPtr& library, const pf::URLPtr& url, long probableIndex,
                       std::function<void(const pf::AssetPtr&)> result,
                       std::function<void(const pf::ErrorPtr&)> failure);

// ---- Representations (ALAssetRepresentation_Additions)

/// The platform's file name, else the URL's query with "id=" made "IMG_"
/// and "&ext=" made "." (id=1234-AB&ext=JPG gives IMG_1234-AB.JPG).
std::string fileName(const pf::AssetRepresentation& representation);
/// Replaces the file at the path with the asset's bytes, copied 1 MiB at a
/// time. False, with no file left behind, when it cannot be created, a read
/// fails before the end or a write fails.
bool writeToPath(pf::AssetRepresentation& representation, const std::string& path);
/// The temporary directory followed by the file name, made safe for the
/// file system (VLLocalFileNameForURLText).
std::string temporaryFilePath(const pf::AssetRepresentation& representation);
/// -1, 0 or 1 as the receiver's size is below, equal to or above the other's.
long sizeCompare(const pf::AssetRepresentation& representation, const pf::AssetRepresentation& other);
