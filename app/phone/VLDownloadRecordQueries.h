#pragma once

// The download records and queries of the transfers the rows and tiles read:
// whether an item is being downloaded, its download state, the stored record
// of a hosted-service video download, and cancelling an image download.
// The composition installs the application's (the network manager's records).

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

    virtual std::optional<VLVorrelVideoDownloadRecord> checkIfItemIsBeingDownloaded(
        const std::shared_ptr<VLBaseItem>& item, bool localContent) = 0;
    /// Answers on the main thread.
    virtual void retrieveDownloadingState(const std::shared_ptr<VLBaseItem>& item, bool localContent,
                                          StateCompletion completion) = 0;
    virtual std::optional<VLVorrelVideoDownloadRecord> getVorrelVideoDownloadingItemWithURL(
        const std::optional<std::string>& url) = 0;
    virtual std::optional<VLVorrelVideoDownloadRecord> getDownloadingItemForTemporaryItemWithURL(
        const std::optional<std::string>& url) = 0;
    virtual void cancelImageItem(const std::shared_ptr<VLBaseItem>& item, bool suspend) = 0;
    /// Decodes a record's `downloadingItem`; may throw on data it cannot read.
    virtual pf::Value unarchiveDownloadingItem(const pf::Data& data) = 0;
};

/// The network manager's download records and queues.
class VLDownloadRecordAppQueries : public VLDownloadRecordQueries {
public:
    std::optional<VLVorrelVideoDownloadRecord> checkIfItemIsBeingDownloaded(const std::shared_ptr<VLBaseItem>& item,
                                                                            bool localContent) override;
    void retrieveDownloadingState(const std::shared_ptr<VLBaseItem>& item, bool localContent,
                                  StateCompletion completion) override;
    std::optional<VLVorrelVideoDownloadRecord> getVorrelVideoDownloadingItemWithURL(
        const std::optional<std::string>& url) override;
    std::optional<VLVorrelVideoDownloadRecord> getDownloadingItemForTemporaryItemWithURL(
        const std::optional<std::string>& url) override;
    void cancelImageItem(const std::shared_ptr<VLBaseItem>& item, bool suspend) override;
    pf::Value unarchiveDownloadingItem(const pf::Data& data) override;
};

using VLDownloadRecordQueriesProvider = VLServiceProvider<VLDownloadRecordQueries>;
