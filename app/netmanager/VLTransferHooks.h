#pragma once

// The download and upload categories' calls that the connection spine and the
// application delegate make (their code stands below the transfers): the
// transfers install an implementation at launch; until then the callers do
// what they did before, nothing.

#include <memory>
#include <optional>
#include <string>

#include "app/foundation/VLServiceProvider.h"

class VLTransferHooks {
public:
    virtual ~VLTransferHooks() = default;
    virtual void restoreDownload() = 0;
    /// Stored records of the current connection wait (`fetchAllDatabaseDownloads` is not empty).
    virtual bool hasStoredDownloads() const = 0;
    virtual std::optional<std::string> firstItemToResumeURLString() const = 0;
    virtual void setStateForAllDownloads(long state) = 0;
    virtual void cancelAllItemsAndSuspend(bool suspend) = 0;
    virtual void cancelAllImageItemsAndSuspend(bool suspend) = 0;
    virtual void removeAllItemsForCurrentTalmetDevice() = 0;
    virtual void resetItemQueue() = 0;
    /// Downloads the stored item of the URL, if there is one.
    virtual void downloadItemWithURL(const std::string& url) = 0;
    virtual void cancelAllDownloadsInSharedQueue() = 0;
    /// The device's log archive (the network manager's `downloadFileFromURL`).
    virtual void downloadFileFromURL(const std::string& url) = 0;
    /// Sends the stored manual uploads again (after a wake-up of the device).
    virtual void restartUpload() {}
};

using VLTransferHooksProvider = VLServiceProvider<VLTransferHooks>;
