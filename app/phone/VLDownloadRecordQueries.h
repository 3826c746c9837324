#pragma once

// The download records and queries of the transfers the rows and tiles read:
// whether an item is being downloaded, its download state, the stored record
// of a hosted-service video download, and cancelling an image download.
// Installed through VLServiceProvider; until the transfers install theirs,
// `current()` knows no downloads.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/foundation/VLServiceProvider.h"
#include "platform/foundation/Value.h"

class VLBaseItem;

/// A stored hosted-service video download, as the rows read it.
struct VLVorrelVideoDownloadRecord {
    /// 1 and 2 are shown as paused, every other status as waiting.
    long downloadStatus = 0;
    /// Keyed-archive data of the item being downloaded: a dictionary whose
    /// "size" is the expected byte count, or an item with size and progress.
    pf::Data downloadingItem;
};

class VLDownloadRecordQueries {
public:
    virtual ~VLDownloadRecordQueries() = default;
    static std::shared_ptr<VLDownloadRecordQueries> current();

    /// Download states: 0 none, 1 waiting, 2 paused, 3 downloading, 4 finished.
    using StateCompletion = std::function<void(long state, double progress)>;

    virtual std::optional<VLVorrelVideoDownloadRecord> checkIfItemIsBeingDownloaded(const VLBaseItem& item,
                                                                                    bool localContent);
    /// Answers on the main thread.
    virtual void retrieveDownloadingState(const std::shared_ptr<VLBaseItem>& item, bool localContent,
                                          StateCompletion completion);
    virtual std::optional<VLVorrelVideoDownloadRecord> getVorrelVideoDownloadingItemWithURL(
        const std::optional<std::string>& url);
    virtual std::optional<VLVorrelVideoDownloadRecord> getDownloadingItemForTemporaryItemWithURL(
        const std::optional<std::string>& url);
    virtual void cancelImageItem(const std::shared_ptr<VLBaseItem>& item, bool suspend);
    /// Decodes a record's `downloadingItem`; may throw on data it cannot read.
    virtual pf::Value unarchiveDownloadingItem(const pf::Data& data);
};

using VLDownloadRecordQueriesProvider = VLServiceProvider<VLDownloadRecordQueries>;
