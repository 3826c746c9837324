#pragma once

// Device-side file operations: the app asks the device to move, copy, delete,
// mark or rename files, delete albums or playlists, or make a folder, and
// then watches the running operation by polling its status every 3 s. One
// long-lived object (the network manager's) has many engine requests in
// flight at once; each carries its batch, and they share one retry counter.
// The device runs one operation at a time, so the engine's file-operation
// queue is held from the moment a request starts until its operation ends.
// Outcomes are recorded as activities and posted as notifications.

#include <memory>
#include <string>
#include <vector>

#include "app/core/VLBatchOperation.h"
#include "app/webservice/VLBaseWebServiceAPI.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

class VLFileOperationAPI;
class VLWebServiceFileItem;

class VLFileOperationAPIDelegate : public virtual VLWebServiceDelegate {
public:
    static constexpr char kDeleteAlbumsFailed[] = "deleteAlbumsFailedWithError:";
    static constexpr char kRenameFinished[] = "renameFileOrFolderAPIFinished";
    static constexpr char kRenameFailed[] = "renameFileOrFolderFailedWithError:";
    static constexpr char kCreateFolderFinished[] = "createFolderAPIFinished";

    virtual void deleteAlbumsFailedWithError(const pf::ErrorPtr& error) { (void)error; }
    virtual void renameFileOrFolderAPIFinished() {}
    virtual void renameFileOrFolderFailedWithError(const pf::ErrorPtr& error) { (void)error; }
    /// After a folder creation, whether it succeeded or not.
    virtual void createFolderAPIFinished() {}
};

/// One engine request of the file-operation object, with the user info it carries.
class VLFileOperationCall : public VLBaseWebServiceAPI {
public:
    enum class Kind { FileOperation, DeleteAlbums, Progress, RenameWithOperationID, Rename, CreateFolder };

    static std::shared_ptr<VLFileOperationCall> create(std::weak_ptr<VLFileOperationAPI> owner, Kind kind,
                                                       pf::Dictionary userInfo);

    Kind kind() const { return kind_; }
    const pf::Dictionary& info() const { return info_; }
    /// The batch under kVLFileOperationBatchOperationKey; none for an older-firmware rename or a folder.
    VLBatchOperationPtr batch() const;

    /// Starts the call; its engine request carries this call's user info.
    void begin(const char* method, VLWebServiceCall call) {
        call.userInfo = info_;
        startCall(method, call);
    }
    /// The owner's retry rule with its shared counter: while retries remain and
    /// neither the object nor the engine request was cancelled, counts one,
    /// logs and starts a copy.
    bool retryShared(long long& counter, long long maximum, const std::string& logFormat, bool withRequest,
                     const pf::ErrorPtr& error);

    void requestStarted() override;
    void requestFinished(const VLWebServiceResponse& response) override;
    void requestFailed(const VLWebServiceResponse& response) override;
    std::string className() const override { return "VLFileOperationAPI"; }

private:
    VLFileOperationCall(std::weak_ptr<VLFileOperationAPI> owner, Kind kind, pf::Dictionary userInfo);

    std::weak_ptr<VLFileOperationAPI> owner_;
    Kind kind_;
    pf::Dictionary info_;
};

class VLFileOperationAPI : public VLBaseWebServiceAPI {
public:
    /// Copies travel in parts below this size.
    static constexpr unsigned long long kCopySplitLimit = 1ULL << 30;
    /// Between a request's acceptance and its first status poll, and between polls.
    static constexpr double kPollInterval = 3;
    /// Before the first request of a series (no batch running).
    static constexpr double kFirstRequestDelay = 3;
    static constexpr long kProgressTag = 12;
    static constexpr long kRenameTag = 11;

    static std::shared_ptr<VLFileOperationAPI> create();

    /// Keeps the screen awake and sends the batch; copies are split below 1 GiB.
    void startBatchOperation(const VLBatchOperationPtr& batch);
    /// One "fileOperation.psp" request for the batch, started after 3 s when
    /// no batch is running, else at once.
    void createAndStartRequestForFileOperationWithBatch(const VLBatchOperationPtr& batch);
    /// "deleteAlbum.psp" for a batch of albums (operation types 5 to 8).
    void deleteAlbumsInBatch(const VLBatchOperationPtr& batch);
    /// One status poll of a batch the device accepted.
    void getFileOperationStatusForBatchOperation(const VLBatchOperationPtr& batch);

    /// Renames a file or folder item; on API revision 1.1 or later the device
    /// runs it as an operation that is polled like the others.
    void renameFileOrFolder(const std::shared_ptr<VLWebServiceFileItem>& item, const std::string& newName);
    /// Makes a folder at a device path; one attempt, no retry.
    void createNewfolderWithPath(const std::string& path);
    /// Whether the integer value of "data"."failed" is 0 (also when missing).
    static bool checkSuccessOrFailureOfCreateFolderOperation(const pf::Value& reply);
    /// Clears the current device's rename marks.
    static void cleanupRenameInProgressData();

    /// Cancels every request in flight and the polls and starts still to come.
    void cancel() override;

    /// The engine requests in flight (started or waiting for their start).
    std::size_t requestsInFlight() const { return calls_.size(); }

    // Not used: every request answers through its own call.
    void requestFinished(const VLWebServiceResponse&) override {}
    void requestFailed(const VLWebServiceResponse&) override {}

private:
    friend class VLFileOperationCall;
    VLFileOperationAPI() = default;

    std::shared_ptr<VLFileOperationCall> makeCall(VLFileOperationCall::Kind kind, pf::Dictionary info);
    void forget(const std::shared_ptr<VLFileOperationCall>& call);
    void sendCopyPart(const VLBatchOperationPtr& whole, const pf::Array& entries);
    void schedulePoll(const VLBatchOperationPtr& batch);

    void callStarted(VLFileOperationCall& call);
    void callFinished(const std::shared_ptr<VLFileOperationCall>& call, const VLWebServiceResponse& response);
    void callFailed(const std::shared_ptr<VLFileOperationCall>& call, const VLWebServiceResponse& response);

    void operationAccepted(const std::shared_ptr<VLFileOperationCall>& call, const VLWebServiceResponse& response);
    void progressFinished(const std::shared_ptr<VLFileOperationCall>& call, const VLWebServiceResponse& response);
    void progressFailed(const std::shared_ptr<VLFileOperationCall>& call, const VLWebServiceResponse& response);
    void fileOperationFailed(const std::shared_ptr<VLFileOperationCall>& call, const VLWebServiceResponse& response);
    void deleteAlbumsFailed(const std::shared_ptr<VLFileOperationCall>& call, const VLWebServiceResponse& response);
    void renameFinished(const std::shared_ptr<VLFileOperationCall>& call, const VLWebServiceResponse& response);
    void renameFailed(const std::shared_ptr<VLFileOperationCall>& call, const VLWebServiceResponse& response);
    void createFolderFinished(const std::shared_ptr<VLFileOperationCall>& call, const VLWebServiceResponse& response);

    std::vector<std::shared_ptr<VLFileOperationCall>> calls_;
};
