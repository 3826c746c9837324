#pragma once

// What the data manager asks of the network manager, the connection manager
// and the transfers: the document download, the download queue, the
// download records and the automatic uploads. Installed through
// VLServiceProvider<VLDataManagerServices>; a missing one is reported, and
// then nothing is downloaded.

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/foundation/VLServiceProvider.h"
#include "platform/foundation/Value.h"

class VLBaseItem;

/// The URLs of a download record found by its temporary file.
struct VLDownloadRecordURLs {
    /// The record is a video download over the hosted remote-access service,
    /// whose real URL is `videoItemURL`.
    bool hostedVideoDownload = false;
    std::optional<std::string> itemURL;
    std::optional<std::string> videoItemURL;
};

class VLDataManagerServices {
public:
    using DocumentAction = std::function<void(const pf::Dictionary& result)>;

    virtual ~VLDataManagerServices() = default;

    /// Downloads the document at `url` to `downloadPath`, then calls `action`
    /// on the main thread with "success", "DownloadPath" and "Url". False,
    /// and no call, when no device is connected.
    virtual bool fetchDocumentForUrl(const std::string& url, const std::string& downloadPath,
                                     DocumentAction action) = 0;
    /// Detaches the per-item download-progress view of the URL.
    virtual void removeDownloadProgressDelegateForUrl(const std::string& url) = 0;
    /// The download record of a temporary download file, on any device.
    virtual std::optional<VLDownloadRecordURLs> getDownloadingItemFromAllDevicesForTemporaryItemWithURL(
        const std::string& url) = 0;
    /// Cancels (or, with `suspend`, suspends) the item's download.
    virtual void cancelItem(const std::shared_ptr<VLBaseItem>& item, bool suspend, bool refresh) = 0;
    /// Operations in the network manager's download queue.
    virtual std::size_t downloadQueueOperationCount() const = 0;
    /// A restore of interrupted downloads is pending.
    virtual bool shouldRestoreDownload() const = 0;
    virtual void resumeAllAutoUploadTasks() = 0;
    /// The connected device is of the NAS kind.
    virtual bool isConnectedToNASDevice() const = 0;
};

using VLDataManagerServicesProvider = VLServiceProvider<VLDataManagerServices>;
