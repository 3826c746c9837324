#pragma once

// One file from the phone into a device folder: optionally asks the device
// whether the same file is there already, then sends the multipart body to
// the device's upload call as it reads the source, with no body file (no
// second copy of the file on the phone, no pass over it before the send). Asynchronous: the queue sees it end when
// "isFinished" turns true. "uploadState", "operationProgress",
// "isExecuting" and "isFinished" are announced on the changing thread.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/transfers/VLMultipartBody.h"
#include "platform/foundation/Operation.h"
#include "platform/net/URLSession.h"

class VLEFileItem;
class VLEZRVAuthenticationInfo;
class VLUploadOperation;

inline constexpr char kVLUploadStateKey[] = "uploadState";
inline constexpr char kVLOperationProgressKey[] = "operationProgress";

/// 0 waiting, 1 running (2 and 3 are never entered), then the final states.
enum VLUploadState : long {
    VLUploadStateWaiting = 0,
    VLUploadStateRunning = 1,
    VLUploadStateFinished = 4,
    VLUploadStateFailed = 5,
    VLUploadStateCancelled = 6,
    VLUploadStateNotEnoughSpace = 7,
};

/// Told on the sessions' background queues, never on the main thread.
class VLUploadOperationDelegate {
public:
    virtual ~VLUploadOperationDelegate() = default;
    virtual void uploadOperationDidFinish(VLUploadOperation& /*operation*/) {}
    virtual void uploadOperationDidFailWithError(VLUploadOperation& /*operation*/, const pf::ErrorPtr& /*error*/) {}
    virtual void uploadOperationDidChangeProgress(VLUploadOperation& /*operation*/, double /*progress*/) {}
};

class VLUploadOperation : public pf::Operation, public pf::URLSessionDelegate {
public:
    static std::shared_ptr<VLUploadOperation> create();
    ~VLUploadOperation() override;

    void start() override;
    void cancel() override;
    bool isAsynchronous() const override { return true; }
    bool isConcurrent() const override { return true; }

    long uploadState() const { return uploadState_.load(); }
    double operationProgress() const { return progress_.load(); }

    bool checkSimilarSize = false;
    std::optional<std::string> destinationDeviceIP;
    std::string destinationPath;
    std::shared_ptr<VLEFileItem> sourceFile;
    std::optional<std::string> destinationFileName;
    std::shared_ptr<VLEZRVAuthenticationInfo> authentication;
    std::weak_ptr<VLUploadOperationDelegate> delegate;
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& name() const { return name_; }
    pf::URLSessionUploadTaskPtr uploadTask() const;

    /// Fills in the source's size (from the file system when 0) and its thumbnail.
    void updateSourceInfo();

    void updateUploadState(long state);
    void updateExecuting(bool executing);
    void updateFinished(bool finished);
    double updateProgressForMultipartPercent(double percent);
    double updateProgressForTransferPercent(double percent);
    void resetProgress();
    /// When cancelled: enters state 6 and finishes, runs `exit`, and says yes.
    bool handleCancelWithExitBlock(const std::function<void()>& exit = nullptr);

    pf::Value valueForKey(const std::string& key) const override;

    // Upload session.
    void didSendBodyData(pf::URLSession& session, pf::URLSessionTask& task, std::int64_t sent, std::int64_t totalSent,
                         std::int64_t expectedToSend) override;
    void didReceiveResponse(pf::URLSession& session, pf::URLSessionTask& task,
                            const pf::HTTPURLResponsePtr& response) override;
    void didReceiveData(pf::URLSession& session, pf::URLSessionTask& task, const pf::Data& data) override;
    void didCompleteWithError(pf::URLSession& session, pf::URLSessionTask& task, const pf::ErrorPtr& error) override;

    /// The phone's free space as the operation reads it (tests give their own).
    static void setFreeDiskSpaceReader(std::function<std::uint64_t()> reader);
    static std::uint64_t freeDiskSpace();

private:
    VLUploadOperation() = default;
    void startHEADRequest();
    void startComposingMultipartUploadFile();
    std::string uploadFileName() const;
    /// Enters the final state once: progress reset, executing cleared,
    /// finished set, then the delegate told (when `tell`). A second ending
    /// does nothing.
    void end(long state, bool tell, const pf::ErrorPtr& error = nullptr);
    std::shared_ptr<VLUploadOperation> self();

    std::string name_;
    std::atomic<long> uploadState_{VLUploadStateWaiting};
    std::atomic<double> progress_{0};
    std::atomic<bool> ended_{false};
    mutable std::mutex mutex_;  // guards what follows
    pf::URLSessionUploadTaskPtr uploadTask_;
    std::shared_ptr<pf::URLSession> uploadSession_;
    std::weak_ptr<VLUploadOperationDelegate> uploadDelegate_;
    bool delegateKept_ = false;      // the delegate taken when the upload started
    pf::InputStreamPtr bodyStream_;  // the body of the running send, to tell its read errors
    pf::Data answer_;
    pf::HTTPURLResponsePtr response_;
};
