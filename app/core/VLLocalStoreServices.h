#pragma once

// What the phone-side storage (local content store, cache database, cache
// manager) asks of later subsystems: the music player's playing list and the
// folder screen of the application delegate, the hand-over to other apps,
// the image loader's caches and download queue, and the network manager's
// download records and queue. The application installs an implementation
// through VLLocalStoreServicesProvider at launch; tests install fakes. A
// missing one is reported, and then nothing is playing, shown or handed over.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/foundation/VLServiceProvider.h"
#include "platform/foundation/Value.h"

/// One download record of the network manager, as the listings read it.
struct VLDownloadRecordInfo {
    /// Where the unfinished file is kept.
    std::optional<std::string> tempItemURL;
    /// The download runs through the hosted remote-access service.
    bool isHostedVideoDownload = false;
    /// The downloading item's dictionary, decoded from its archive; none when
    /// the archive could not be read or held no dictionary.
    std::optional<pf::Dictionary> downloadingItem;
};

class VLLocalStoreServices {
public:
    virtual ~VLLocalStoreServices() = default;

    // Application delegate.
    /// Drops the song at the path (or, for none, nothing) from the music player's playing list.
    virtual void removeFromPlaylistSongWithPath(const std::optional<std::string>& path) = 0;
    /// Shows the local content folder that holds a file received from another app (main queue).
    virtual void showLocalContentSubfolderWithFileURLFrom3rdPartyApps(const std::string& fileURL) = 0;
    /// The dictionary of URLs handed between apps ("localurl", "url").
    virtual pf::Dictionary URLsTransferedBetweenApps() const = 0;

    // Image loader and its download queue.
    virtual void clearImageLoaderMemoryCache() = 0;
    virtual void clearImageLoaderDiskCache() = 0;
    virtual void cancelAllImageItemsAndSuspend(bool suspend) = 0;

    // Network manager's downloads.
    virtual std::vector<VLDownloadRecordInfo> fetchAllDatabaseDownloadsIgnoreDevice() const = 0;
    /// The URLs of the request-engine requests in the download queue, in queue order.
    virtual std::vector<std::optional<std::string>> downloadQueueRequestURLs() const = 0;
    /// Whether a hosted video download record exists for the temporary path,
    /// under the selected agent or, with `allDevices`, under any agent.
    virtual bool hasHostedDownloadForTemporaryItemWithURL(const std::string& url, bool allDevices) const = 0;
};

/// The network manager's downloads as the installed download listings give
/// them (none installed: nothing is downloading); the rest is the delegate's.
class VLListingsLocalStoreServices : public VLLocalStoreServices {
public:
    std::vector<VLDownloadRecordInfo> fetchAllDatabaseDownloadsIgnoreDevice() const override;
    std::vector<std::optional<std::string>> downloadQueueRequestURLs() const override;
    bool hasHostedDownloadForTemporaryItemWithURL(const std::string& url, bool allDevices) const override;
};

using VLLocalStoreServicesProvider = VLServiceProvider<VLLocalStoreServices>;

/// The network manager's download records and queue, which the transfers
/// install; with none installed nothing is downloading.
class VLDownloadListings {
public:
    virtual ~VLDownloadListings() = default;
    virtual std::vector<VLDownloadRecordInfo> fetchAllDatabaseDownloadsIgnoreDevice() const = 0;
    virtual std::vector<std::optional<std::string>> downloadQueueRequestURLs() const = 0;
    virtual bool hasHostedDownloadForTemporaryItemWithURL(const std::string& url, bool allDevices) const = 0;
};

using VLDownloadListingsProvider = VLServiceProvider<VLDownloadListings>;

/// The installed services; a missing one is reported, then knows nothing.
std::shared_ptr<VLLocalStoreServices> localStoreServices();
