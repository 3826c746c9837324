#pragma once

// The photo library's access state for this application. Asking for access
// does not wait: the answer (the status a test chose) arrives later on the
// main queue. Process-wide, safe from any thread.
//
// Its collections and fetch results are those of AssetCollection.h, over the
// one in-memory library of AssetsLibrary. Change observers hear of assets
// added to an album on the library's delivery thread, with the details for a
// fetch result they kept.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/URL.h"
#include "platform/media/AssetCollection.h"

namespace pf {

enum class PhotoAuthorizationStatus : long { NotDetermined = 0, Restricted = 1, Denied = 2, Authorized = 3 };

struct PhotoFetchResultChangeDetails {
    AssetFetchResultPtr fetchResultAfterChanges;
    std::vector<AssetPtr> insertedObjects;
};

class PhotoLibraryChange {
public:
    /// What changed for a result fetched earlier; none when nothing did (or it is not one).
    std::optional<PhotoFetchResultChangeDetails> changeDetailsForFetchResult(const AssetFetchResultPtr& result) const;
};

class PhotoLibraryChangeObserver {
public:
    virtual ~PhotoLibraryChangeObserver() = default;
    /// On the library's own thread.
    virtual void photoLibraryDidChange(const PhotoLibraryChange& change) = 0;
};

class PhotoLibrary {
public:
    /// The library's assets with these asset-library URLs, in the URLs' order; a URL that names none adds nothing.
    /// The options' predicate filters them; their sort descriptors are not applied.
    static AssetFetchResultPtr fetchAssetsWithALAssetURLs(const std::vector<URLPtr>& urls,
                                                          const AssetFetchOptions& options = {});
    /// The library's assets of these local identifiers, in the library's order, each once.
    static AssetFetchResultPtr fetchAssetsWithLocalIdentifiers(const std::vector<std::string>& identifiers,
                                                               const AssetFetchOptions& options = {});
    /// `performChanges:` with one delete-assets request: the user is asked
    /// (the answer a test chose, yes unless set); on yes the assets leave the
    /// library. The handler (may be empty) runs on the library's delivery thread.
    static void performChangesDeletingAssets(const std::vector<AssetPtr>& assets,
                                             std::function<void(bool success, const ErrorPtr& error)> completion);
    /// Held weakly.
    static void registerChangeObserver(const std::shared_ptr<PhotoLibraryChangeObserver>& observer);
    static void unregisterChangeObserver(const PhotoLibraryChangeObserver* observer);
    /// Tells the observers that an album changed (the assets library calls it).
    static void libraryChanged();

    /// `performChanges:` with one album-creation request for the title: the
    /// album is made on the library's delivery thread, where the handler (may
    /// be empty) then hears whether it was made.
    static void performChangesCreatingAlbumWithTitle(
        const std::string& title, std::function<void(bool success, const ErrorPtr& error)> completion);

    static PhotoAuthorizationStatus authorizationStatus();
    /// Asks the user; the handler (may be empty) gets the answer later, on the
    /// main queue or, when a test says so, on another thread as the platform may.
    static void requestAuthorization(std::function<void(PhotoAuthorizationStatus)> handler);

    // ---- Test controls
    static void setAuthorizationStatus(PhotoAuthorizationStatus status);
    /// What the user answers the next requests (Authorized unless set).
    static void setRequestAnswer(PhotoAuthorizationStatus status);
    static void setAnswersOnAnotherThread(bool elsewhere);
    static long authorizationRequests();
    /// What the user answers the next delete requests (yes unless set).
    static void setDeleteRequestAnswer(bool allow);
    /// How many delete requests were made, and how many assets they named.
    static long deleteRequests();
    static long assetsNamedForDeletion();
    /// Authorised, answer Authorized, no requests counted, the collections
    /// as AssetCollection::reset leaves them, no observers, deletes agreed to.
    static void reset();
};

}  // namespace pf
