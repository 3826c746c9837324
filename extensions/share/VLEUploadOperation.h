#pragma once

// Uploads one shared file into the current device's upload destination: it
// asks the device first whether a file of that name and size is there, then
// whether the phone has room for the upload body, and then sends the file as
// a multipart form through a performer of its own. "uploadState" and
// "progress" are observable; after `start` has returned they change on the
// main thread only.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "extensions/shared/VLEFileItem.h"
#include "extensions/shared/VLEZRVOperationPerformer.h"
#include "platform/foundation/Operation.h"

enum VLEUploadState : std::int64_t {
    VLEUploadStateWaiting = 0,
    VLEUploadStateChecking = 1,
    VLEUploadStateUploading = 2,
    VLEUploadStateUploaded = 3,
    VLEUploadStateFailed = 4,
    VLEUploadStateCancelled = 5,
    VLEUploadStateNoSpace = 6,
};

inline constexpr char kVLEUploadOperationStateKey[] = "uploadState";
inline constexpr char kVLEUploadOperationProgressKey[] = "progress";

class VLEUploadOperation : public pf::Operation, public VLEZRVOperationUploadDelegate {
public:
    /// The free bytes the operation sees (tests give a fixed answer); none: the file system's.
    using DiskspaceSource = std::function<std::int64_t()>;

    static std::shared_ptr<VLEUploadOperation> create();
    VLEUploadOperation();
    ~VLEUploadOperation() override;

    std::shared_ptr<VLEFileItem> fileItem() const;
    void setFileItem(std::shared_ptr<VLEFileItem> item);
    std::int64_t uploadState() const { return state_.load(); }
    double progress() const { return progress_.load(); }
    const std::shared_ptr<VLEZRVOperationPerformer>& operationPerformer() const { return operationPerformer_; }

    void start() override;
    bool isConcurrent() const override { return true; }
    bool isAsynchronous() const override { return true; }

    /// Free bytes of the file system that holds the home folder; 0 when unknown.
    std::int64_t availableDiskspace() const;
    static void setDiskspaceSourceForTesting(DiskspaceSource source);

    pf::Value valueForKey(const std::string& key) const override;
    std::string className() const override { return "VLEUploadOperation"; }

    void multipartUploadToPathDidFinishUploadingFromURL(const std::string& path, const pf::URLPtr& url) override;
    void multipartUploadToPathDidFailUploadingFromURL(const std::optional<std::string>& path, const pf::URLPtr& url,
                                                      const pf::ErrorPtr& error) override;
    void multipartUploadToPathDidUploadData(const std::string& path, std::int64_t chunk, std::int64_t total,
                                            std::int64_t expected, bool building) override;

private:
    void probeAnswered(long statusCode, const std::optional<pf::Dictionary>& headerFields);
    void applyProgress(const std::string& path, std::int64_t total, std::int64_t expected, bool building);
    void setUploadState(std::int64_t state);
    void setProgress(double progress);
    /// The end: the state, then executing off and finished on.
    void finishWithState(std::int64_t state);
    /// Removes an upload body, never the shared file itself.
    void deleteBody(const std::string& path);
    std::shared_ptr<VLEUploadOperation> self();

    std::shared_ptr<VLEZRVOperationPerformer> operationPerformer_;
    std::atomic<std::int64_t> state_{VLEUploadStateWaiting};
    std::atomic<double> progress_{0};
    std::atomic<bool> ended_{false};
    std::atomic<std::int64_t> lastBuildStep_{-1};  // the last build report carried to the main thread
    mutable std::mutex mutex_;                     // guards what follows
    std::shared_ptr<VLEFileItem> fileItem_;
    std::string bodyPath_;  // where this upload's body is built
};
