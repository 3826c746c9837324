#pragma once

// The extensions' requests to a device's media server: folder listings, new
// folders, the service status, header probes, downloads and multipart
// uploads. Each request has a session of its own that ends with it.
// Completions run on the main queue, except the status's and the completion
// download's, which run on their session's queue.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "extensions/shared/VLEBaseItem.h"
#include "extensions/shared/VLEFileOperationUtils.h"
#include "extensions/shared/VLEServiceStatusDelegate.h"
#include "extensions/shared/VLEUTIUtilities.h"
#include "extensions/shared/VLEZRVAdvancedDownloadInfo.h"
#include "extensions/shared/VLEZRVAdvancedUploadInfo.h"
#include "extensions/shared/VLEZRVAuthenticationInfo.h"
#include "extensions/shared/VLEZRVDownloadInfo.h"
#include "extensions/shared/VLEZRVUploadInfo.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"
#include "platform/net/URLSession.h"
#include "platform/net/URLSessionDelegate.h"
#include "platform/net/URLSessionTask.h"

/// A listing whose reply does not parse or does not say OK (code 0).
inline constexpr char VLEListingErrorDomain[] = "VLEListingErrorDomain";
/// The folder a root listing shows.
inline constexpr char kVLEListingRootPath[] = "/static/Data";

/// A download the device answered with a status other than 2xx (the code is the status); nothing was placed.
inline constexpr char VLEDownloadErrorDomain[] = "VLEDownloadErrorDomain";
/// An upload whose body was not built or not found before anything was sent.
inline constexpr char VLEUploadErrorDomain[] = "VLEUploadErrorDomain";
enum VLEUploadErrorCode : long { VLEUploadErrorBodyNotBuilt = 1, VLEUploadErrorNoBodyFile = 2 };

/// What a delegate download reports, on the main queue.
class VLEZRVOperationDownloadDelegate {
public:
    virtual ~VLEZRVOperationDownloadDelegate() = default;
    /// The device path (decoded) and the placed file.
    virtual void downloadFromPathDidFinishDownloadingToURL(const std::string& path, const pf::URLPtr& url) = 0;
    virtual void downloadFromPathDidFailWithError(const std::string& path, const pf::ErrorPtr& error) = 0;
    /// The request URL, the bytes of this chunk, so far, and expected (-1 unknown).
    virtual void downloadFromPathDidDownloadData(const std::string& /*path*/, std::int64_t /*written*/,
                                                 std::int64_t /*totalWritten*/, std::int64_t /*expected*/) {}
};

/// What a delegate upload reports: on the main queue, except the build's
/// progress (the building thread) and the refusal of a record (the caller's).
class VLEZRVOperationUploadDelegate {
public:
    virtual ~VLEZRVOperationUploadDelegate() = default;
    /// The record's folder and the body file.
    virtual void multipartUploadToPathDidFinishUploadingFromURL(const std::string& path, const pf::URLPtr& url) = 0;
    virtual void multipartUploadToPathDidFailUploadingFromURL(const std::optional<std::string>& path,
                                                              const pf::URLPtr& url, const pf::ErrorPtr& error) = 0;
    /// `building` is true while the body is built, false while it is sent.
    virtual void multipartUploadToPathDidUploadData(const std::string& /*path*/, std::int64_t /*chunk*/,
                                                    std::int64_t /*total*/, std::int64_t /*expected*/,
                                                    bool /*building*/) {}
};

class VLEZRVOperationPerformer : public pf::Object,
                                 public VLEServiceStatusDelegate,
                                 public std::enable_shared_from_this<VLEZRVOperationPerformer> {
public:
    using Authentication = std::shared_ptr<const VLEZRVAuthenticationInfo>;
    using Items = std::vector<std::shared_ptr<VLEBaseItem>>;
    using ListingCompletion = std::function<void(const std::string& folderPath, const std::optional<Items>& items,
                                                 const pf::ErrorPtr& error)>;
    using ReplyCompletion =
        std::function<void(const std::string& path, const pf::Value& reply, const pf::ErrorPtr& error)>;
    using StatusCompletion = std::function<void(const pf::Value& reply)>;
    using HeadersCompletion = std::function<void(
        const std::string& path, const std::optional<pf::Dictionary>& headerFields, const pf::ErrorPtr& error)>;
    /// The same with the reply's HTTP status (0 when none came).
    using ProbeCompletion =
        std::function<void(const std::string& path, long statusCode, const std::optional<pf::Dictionary>& headerFields,
                           const pf::ErrorPtr& error)>;

    using DownloadCompletion = std::function<void(const pf::URLPtr& location, const pf::ErrorPtr& error)>;
    using UploadCompletion = std::function<void(bool success, const pf::ErrorPtr& error)>;
    using SendCompletion =
        std::function<void(const pf::Data& body, const pf::HTTPURLResponsePtr& response, const pf::ErrorPtr& error)>;

    static std::shared_ptr<VLEZRVOperationPerformer> create();
    ~VLEZRVOperationPerformer() override;

    /// Given by the owner; a listing without one types its files with a new one.
    std::shared_ptr<VLEUTIUtilities> utiUtility;
    /// Given by the owner, for the transfers.
    std::shared_ptr<VLEFileOperationUtils> fileOperationUtility;

    /// The folder's entries (the root's without an item): folders first,
    /// then files, each by name ignoring case. The completion's path is the
    /// item's url (or the root) as it was.
    void fetchFolderHierarchyForItem(const std::shared_ptr<VLEBaseItem>& item, const Authentication& authentication,
                                     ListingCompletion completion);
    /// Makes the folder; the device's refusal comes back as a
    /// VLECreateFolderErrorDomain error with its fail code.
    void createNewfolderWithPath(const std::string& path, const Authentication& authentication,
                                 ReplyCompletion completion);
    /// The completion with the decoded path, the reply and the device's
    /// failure; a reply that is no dictionary is a failure of code 0.
    static void interpretCreateFolderResponseForPath(const std::string& path, const pf::Value& info,
                                                     const ReplyCompletion& completion);
    /// "serviceStatus.psp" at the address (scheme and host). A running one
    /// is cancelled first and completes with the empty dictionary; no reply
    /// gives the empty dictionary, a reply that is not JSON none.
    void serviceStatusRequestWithIP(const std::string& address, const Authentication& authentication,
                                    StatusCompletion completion) override;

    /// The response header fields of the device file at the path; its body
    /// is never read. The completion gets the path as given.
    void performHEADRequestForItem(const std::string& path, const Authentication& authentication,
                                   HeadersCompletion completion);
    /// The same probe, telling the status too: a refusal's headers are no file's.
    void performHEADProbeForItem(const std::string& path, const Authentication& authentication,
                                 ProbeCompletion completion);
    /// "Basic " and the Base64 of "user:password" in UTF-8.
    static std::string authorizationStringForUser(const std::string& user, const std::string& password);
    /// A new session of the device calls' configuration.
    static std::shared_ptr<pf::URLSession> fetchDataSession();
    /// The default configuration bounded as the application bounds its
    /// device calls: a reply keeps at most the application's limit in memory,
    /// and a whole request, its stalls and the platform's own retries with
    /// it, ends within the application's overall limit of a call.
    static pf::URLSessionConfiguration deviceCallConfiguration();
    /// That overall limit, in seconds (the application's setting of an
    /// attempt's limit counts here too).
    static double deviceCallTimeLimit();
    /// A load's error as the callers see it: a reply past the limit is the
    /// request engine's "response too large"; any other error is unchanged.
    static pf::ErrorPtr deviceCallError(const pf::ErrorPtr& error);
    /// The listing reply's "data" as items, UTIs set from their titles.
    static Items itemsFromListingData(const pf::Value& data, VLEUTIUtilities& utilities);

    // ---- Transfers (one download and one upload at a time)

    /// The idle time-out of an upload's send, in seconds.
    double uploadIdleTimeout = 60;
    /// How long the device may take to answer an upload once its body is all
    /// sent, in seconds (none above 0: the overall limit of a call). Past it
    /// the upload fails with the platform's time-out error.
    std::atomic<double> uploadReplyTimeLimit{0};
    /// The longest a download with a completion may take, in seconds (0: no
    /// limit); past it the download stops and fails with the platform's time-out error.
    std::atomic<double> completionDownloadTimeLimit{0};

    /// From the current device. The file is placed under DEVICES/<the
    /// record's device id, else the current device's at start>/<device path>.
    /// The record is not checked.
    void downloadItemWithInfo(const std::shared_ptr<const VLEZRVDownloadInfo>& info,
                              const std::shared_ptr<VLEZRVOperationDownloadDelegate>& delegate);
    /// From the record's address; the completion runs on the session's queue
    /// and the file exists only during it. An invalid record fails at once.
    void downloadItemWithInfo(const std::shared_ptr<const VLEZRVAdvancedDownloadInfo>& info,
                              DownloadCompletion completion);
    /// Builds the body, then sends it to the current device. An invalid
    /// record fails at once, on the calling thread.
    void uploadItemWithInfo(const std::shared_ptr<const VLEZRVUploadInfo>& info,
                            const std::shared_ptr<VLEZRVOperationUploadDelegate>& delegate);
    /// Where the upload to a record's address reports; the main queue when none.
    std::shared_ptr<pf::DispatchQueue> uploadReportQueue;

    /// Builds the body on the calling thread, then sends it to the record's
    /// address; the completion runs on `uploadReportQueue` (main by default:
    /// do not wait for it there).
    void synchrounousUploadItemWithInfo(const std::shared_ptr<const VLEZRVAdvancedUploadInfo>& info,
                                        UploadCompletion completion);
    /// Sends a built body; the completion runs on the main queue. The
    /// container folder is not used: the body carries it.
    void startMultipartUploadTaskForFile(const pf::URLPtr& bodyFile, const Authentication& authentication,
                                         const std::string& containerFolder, const pf::URLPtr& sourceURL,
                                         const std::string& boundary, SendCompletion completion);
    /// Forgets both delegates and cancels both tasks; they report nothing more.
    void cancelTransfers();
    /// A device folder as the upload's "url" field writes it ("/Photos/2016/").
    static std::string uploadFolderInRequestForm(const std::string& folder);

    std::shared_ptr<VLEZRVOperationDownloadDelegate> currentDownloadDelegate() const;
    std::shared_ptr<VLEZRVOperationUploadDelegate> currentUploadDelegate() const;
    pf::URLSessionDownloadTaskPtr currentDownloadTask() const;
    pf::URLSessionUploadTaskPtr currentUploadTask() const;

    std::shared_ptr<pf::URLSessionDataTask> currentPingTask() const;
    std::string className() const override { return "VLEZRVOperationPerformer"; }

private:
    class TransferEvents;
    struct DownloadState;
    struct Deadline;
    VLEZRVOperationPerformer() = default;
    static void authorize(pf::URLRequest& request, const Authentication& authentication);
    std::shared_ptr<pf::URLSessionDelegate> transferEvents();
    std::shared_ptr<VLECreateUploadFileOperationInfo> uploadBuildInfo(const VLEZRVUploadInfo& info) const;
    void sendMultipartBody(const pf::URLPtr& bodyFile, const Authentication& authentication,
                           const pf::URLPtr& sourceURL, const std::string& boundary, pf::DispatchQueue& reportQueue,
                           SendCompletion completion);

    // The transfer session's events (the performer is no session delegate itself).
    void downloadWroteData(pf::URLSessionDownloadTask& task, std::int64_t written, std::int64_t total,
                           std::int64_t expected);
    void downloadFinished(pf::URLSession& session, pf::URLSessionDownloadTask& task, const pf::URLPtr& location);
    void transferCompleted(pf::URLSession& session, pf::URLSessionTask& task, const pf::ErrorPtr& error);
    void uploadSentData(pf::URLSessionTask& task, std::int64_t sent, std::int64_t total, std::int64_t expected);

    mutable std::mutex pingMutex_;
    std::weak_ptr<pf::URLSessionDataTask> currentPingTask_;

    mutable std::mutex transferMutex_;  // guards what follows
    std::shared_ptr<pf::URLSessionDelegate> transferEvents_;
    std::weak_ptr<VLEZRVOperationDownloadDelegate> currentDownloadDelegate_;
    std::weak_ptr<pf::URLSessionDownloadTask> currentDownloadTask_;
    std::weak_ptr<VLEZRVOperationUploadDelegate> currentUploadDelegate_;
    std::weak_ptr<pf::URLSessionUploadTask> currentUploadTask_;
    // Each running delegate download's start facts and session, by its task.
    std::map<const pf::URLSessionTask*, std::shared_ptr<DownloadState>> downloads_;
    // Each running upload's wait for its reply, armed once its body is all sent.
    std::map<const pf::URLSessionTask*, std::shared_ptr<Deadline>> uploadReplies_;
};
