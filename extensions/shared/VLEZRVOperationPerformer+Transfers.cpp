#include <utility>

#include "app/foundation/NSJSONSerialization+Additions.h"
#include "app/webservice/VLWebServiceConstants.h"
#include "extensions/shared/NSString+Additions.h"
#include "extensions/shared/NSURL+Additions.h"
#include "extensions/shared/VLEConstants.h"
#include "extensions/shared/VLECopyItemOperationInfo.h"
#include "extensions/shared/VLECreateUploadFileOperationInfo.h"
#include "extensions/shared/VLEDeviceManager.h"
#include "extensions/shared/VLEZRVOperationPerformer.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/URLRequest.h"
#include "platform/net/URLErrors.h"

namespace {

template <class F>
void vleTransfersOnMain(F block) {
    pf::DispatchQueue::main().async(std::move(block));
}

pf::ErrorPtr vleTransfersInvalidRecord(const char* stat) {
    return pf::Error::create(VLShareExtensionErrorDomain, 0, {{kVLWSStat, stat}});
}

/// A reply other than 2xx is the device's refusal, whatever its body holds.
pf::ErrorPtr vleTransfersStatusError(const pf::HTTPURLResponsePtr& response) {
    if (!response) return pf::Error::create(pf::kURLErrorDomain, pf::kURLErrorBadServerResponse);
    const long status = response->statusCode();
    if (status >= 200 && status < 300) return nullptr;
    return pf::Error::create(VLEDownloadErrorDomain, status);
}

std::string vleTransfersRequestPath(const pf::URLSessionTask& task) {
    const auto request = task.originalRequest();
    return request && request->URL() ? request->URL()->relativePath() : std::string();
}

std::string vleTransfersRequestURL(const pf::URLSessionTask& task) {
    const auto request = task.originalRequest();
    return request && request->URL() ? request->URL()->absoluteString() : std::string();
}

/// Drops the last hold on a download's session elsewhere: not inside one of its own events.
void vleTransfersReleaseLater(std::shared_ptr<void> held) {
    if (held) pf::DispatchQueue::global().async([held = std::move(held)] {});
}

pf::Dictionary vleTransfersField(const char* name, std::string value) {
    return {{kVLEHeaderKey, name}, {kVLEHeaderValue, std::move(value)}};
}

}  // namespace

/// The sessions hold their delegate weakly; this one outlives none of them
/// on purpose and only passes the events on to a performer still there.
class VLEZRVOperationPerformer::TransferEvents final : public pf::URLSessionDelegate {
public:
    explicit TransferEvents(std::weak_ptr<VLEZRVOperationPerformer> performer) : performer_(std::move(performer)) {}

    void didWriteData(pf::URLSession&, pf::URLSessionDownloadTask& task, std::int64_t written,
                      std::int64_t totalWritten, std::int64_t expected) override {
        if (auto performer = performer_.lock()) performer->downloadWroteData(task, written, totalWritten, expected);
    }
    void didFinishDownloadingToURL(pf::URLSession& session, pf::URLSessionDownloadTask& task,
                                   const pf::URLPtr& location) override {
        if (auto performer = performer_.lock()) performer->downloadFinished(session, task, location);
    }
    void didCompleteWithError(pf::URLSession& session, pf::URLSessionTask& task, const pf::ErrorPtr& error) override {
        if (auto performer = performer_.lock()) performer->transferCompleted(session, task, error);
    }
    void didSendBodyData(pf::URLSession&, pf::URLSessionTask& task, std::int64_t sent, std::int64_t totalSent,
                         std::int64_t expected) override {
        if (auto performer = performer_.lock()) performer->uploadSentData(task, sent, totalSent, expected);
    }

private:
    std::weak_ptr<VLEZRVOperationPerformer> performer_;
};

struct VLEZRVOperationPerformer::DownloadState {
    std::shared_ptr<pf::URLSession> session;
    std::optional<std::string> deviceID;  // where the file goes, fixed at start
};

/// A transfer's time limit: once armed, the task is cancelled when it passes,
/// and its end reads as a time-out rather than a cancel.
struct VLEZRVOperationPerformer::Deadline {
    std::mutex mutex;
    std::weak_ptr<pf::URLSessionTask> task;
    bool armed = false;
    bool passed = false;

    static void arm(const std::shared_ptr<Deadline>& deadline, double seconds) {
        std::weak_ptr<pf::URLSessionTask> watched;
        {
            std::lock_guard lock(deadline->mutex);
            if (deadline->armed || !(seconds > 0)) return;
            deadline->armed = true;
            watched = deadline->task;
        }
        pf::DispatchQueue::global().after(seconds, [weak = std::weak_ptr<Deadline>(deadline), watched] {
            const auto self = weak.lock();
            const auto running = watched.lock();
            if (!self || !running || running->state() == pf::URLSessionTask::State::Completed) return;
            {
                std::lock_guard lock(self->mutex);
                self->passed = true;
            }
            running->cancel();
        });
    }
    /// The error the transfer ends with: the time-out when the limit passed.
    pf::ErrorPtr outcome(const pf::ErrorPtr& error, const char* what) {
        std::lock_guard lock(mutex);
        if (!passed || !error || error->code() != pf::kURLErrorCancelled) return error;
        return pf::Error::create(pf::kURLErrorDomain, pf::kURLErrorTimedOut,
                                 {{pf::kLocalizedDescriptionKey, std::string(what)}});
    }
};

VLEZRVOperationPerformer::~VLEZRVOperationPerformer() = default;

std::shared_ptr<pf::URLSessionDelegate> VLEZRVOperationPerformer::transferEvents() {
    std::lock_guard lock(transferMutex_);
    if (!transferEvents_) transferEvents_ = std::make_shared<TransferEvents>(weak_from_this());
    return transferEvents_;
}

std::shared_ptr<VLEZRVOperationDownloadDelegate> VLEZRVOperationPerformer::currentDownloadDelegate() const {
    std::lock_guard lock(transferMutex_);
    return currentDownloadDelegate_.lock();
}

std::shared_ptr<VLEZRVOperationUploadDelegate> VLEZRVOperationPerformer::currentUploadDelegate() const {
    std::lock_guard lock(transferMutex_);
    return currentUploadDelegate_.lock();
}

pf::URLSessionDownloadTaskPtr VLEZRVOperationPerformer::currentDownloadTask() const {
    std::lock_guard lock(transferMutex_);
    return currentDownloadTask_.lock();
}

pf::URLSessionUploadTaskPtr VLEZRVOperationPerformer::currentUploadTask() const {
    std::lock_guard lock(transferMutex_);
    return currentUploadTask_.lock();
}

// ---- Downloads

void VLEZRVOperationPerformer::downloadItemWithInfo(const std::shared_ptr<const VLEZRVDownloadInfo>& info,
                                                    const std::shared_ptr<VLEZRVOperationDownloadDelegate>& delegate) {
    {
        std::lock_guard lock(transferMutex_);
        currentDownloadDelegate_ = delegate;
    }
    const std::string filePath = info && info->filePath() ? *info->filePath() : std::string();
    const pf::URLPtr url = vle::extensionQuillonAbsoluteURLForRelativePath(filePath);
    if (!url) {
        {
            std::lock_guard lock(transferMutex_);
            currentDownloadDelegate_.reset();
        }
        vleTransfersOnMain([delegate, filePath] {
            if (delegate)
                delegate->downloadFromPathDidFailWithError(filePath,
                                                           pf::Error::create(pf::kURLErrorDomain, pf::kURLErrorBadURL));
        });
        return;
    }
    auto request = pf::URLRequest::requestWithURL(url);
    request->setHTTPMethod("GET");
    authorize(*request, info);

    auto state = std::make_shared<DownloadState>();
    // The file is filed under the device the download was started for, even
    // when the current device changes before it finishes.
    state->deviceID = info ? info->deviceID() : std::nullopt;
    if (!state->deviceID || state->deviceID->empty()) {
        const VLEZRVDevicePtr device = VLEDeviceManager::sharedManager()->currentDevice();
        state->deviceID = device ? device->zrvDeviceSerial() : std::nullopt;
    }
    state->session = pf::URLSession::sessionWithConfiguration(
        pf::URLSessionConfiguration::defaultSessionConfiguration(), transferEvents(), nullptr);
    const pf::URLSessionDownloadTaskPtr task = state->session->downloadTaskWithRequest(request);
    {
        std::lock_guard lock(transferMutex_);
        downloads_[task.get()] = state;
        currentDownloadTask_ = task;
    }
    task->resume();
}

void VLEZRVOperationPerformer::downloadWroteData(pf::URLSessionDownloadTask& task, std::int64_t written,
                                                 std::int64_t total, std::int64_t expected) {
    if (&task != currentDownloadTask().get()) return;
    vleTransfersOnMain([weak = weak_from_this(), path = vleTransfersRequestURL(task), written, total, expected] {
        const auto self = weak.lock();
        if (const auto delegate = self ? self->currentDownloadDelegate() : nullptr)
            delegate->downloadFromPathDidDownloadData(path, written, total, expected);
    });
}

void VLEZRVOperationPerformer::downloadFinished(pf::URLSession& session, pf::URLSessionDownloadTask& task,
                                                const pf::URLPtr& location) {
    session.finishTasksAndInvalidate();
    std::shared_ptr<DownloadState> state;
    std::shared_ptr<VLEZRVOperationDownloadDelegate> delegate;
    {
        std::lock_guard lock(transferMutex_);
        const auto found = downloads_.find(&task);
        if (found == downloads_.end()) return;
        state = found->second;
        delegate = currentDownloadDelegate_.lock();
    }
    const auto request = task.originalRequest();
    const std::string devicePath =
        decodedURLString(request && request->URL() ? vle::downloadURLSourcePath(*request->URL()) : std::string());

    // An error page is no file: it is never placed, and the completion below reports it.
    if (vleTransfersStatusError(task.response())) return;

    pf::URLPtr placed;
    bool copied = false;
    pf::ErrorPtr copyError;
    if (fileOperationUtility) {
        auto copy = std::make_shared<VLECopyItemOperationInfo>();
        copy->setDeviceID(state->deviceID);
        copy->setZrvFolderPath(devicePath);
        copy->setSourceFileURL(location);
        fileOperationUtility->synchronousCopyItemWithCopyInfo(
            copy, [&](const pf::URLPtr& url, bool success, const pf::ErrorPtr& error) {
                placed = url;
                copied = success;
                copyError = error;
            });
    }
    {
        std::lock_guard lock(transferMutex_);
        downloads_.erase(&task);
        vleTransfersReleaseLater(std::move(state));
        if (currentDownloadTask_.lock().get() == &task) currentDownloadTask_.reset();
        // A copy that failed is the download's failure: the delegate goes with it.
        if (!copied) currentDownloadDelegate_.reset();
    }
    if (!copied && !copyError) copyError = pf::Error::create(pf::kCocoaErrorDomain, pf::kFileWriteUnknownError);
    vleTransfersOnMain([delegate, devicePath, placed, copied, copyError] {
        if (!delegate) return;
        if (copied)
            delegate->downloadFromPathDidFinishDownloadingToURL(devicePath, placed);
        else
            delegate->downloadFromPathDidFailWithError(devicePath, copyError);
    });
}

void VLEZRVOperationPerformer::transferCompleted(pf::URLSession& session, pf::URLSessionTask& task,
                                                 const pf::ErrorPtr& error) {
    session.finishTasksAndInvalidate();
    std::shared_ptr<VLEZRVOperationDownloadDelegate> delegate;
    {
        std::lock_guard lock(transferMutex_);
        if (const auto found = downloads_.find(&task); found != downloads_.end()) {
            vleTransfersReleaseLater(std::move(found->second));
            downloads_.erase(found);
        }
        if (currentUploadTask_.lock().get() == &task) {
            currentUploadTask_.reset();
            currentUploadDelegate_.reset();
            return;
        }
        // A download that finished and was placed is no longer current; one cancelled has no delegate.
        if (currentDownloadTask_.lock().get() != &task) return;
        currentDownloadTask_.reset();
        delegate = currentDownloadDelegate_.lock();
        currentDownloadDelegate_.reset();
    }
    const pf::ErrorPtr failure = error ? error : vleTransfersStatusError(task.response());
    vleTransfersOnMain([delegate, path = vleTransfersRequestPath(task), failure] {
        if (delegate) delegate->downloadFromPathDidFailWithError(path, failure);
    });
}

void VLEZRVOperationPerformer::downloadItemWithInfo(const std::shared_ptr<const VLEZRVAdvancedDownloadInfo>& info,
                                                    DownloadCompletion completion) {
    if (!info || !info->isValid()) {
        if (completion) completion(nullptr, vleTransfersInvalidRecord("Invalid operation info"));
        return;
    }
    const pf::URLPtr url = vle::extensionQuillonAbsoluteURLForRelativePath(*info->filePath(), *info->deviceAddress());
    if (!url) {
        if (completion) completion(nullptr, pf::Error::create(pf::kURLErrorDomain, pf::kURLErrorBadURL));
        return;
    }
    auto request = pf::URLRequest::requestWithURL(url);
    request->setHTTPMethod("GET");
    authorize(*request, info);
    auto session = pf::URLSession::sessionWithConfiguration(pf::URLSessionConfiguration::defaultSessionConfiguration());
    const auto deadline = std::make_shared<Deadline>();
    auto task = session->downloadTaskWithRequest(
        request, [session, deadline, completion = std::move(completion)](
                     const pf::URLPtr& location, const pf::HTTPURLResponsePtr& response, const pf::ErrorPtr& error) {
            session->finishTasksAndInvalidate();
            if (!completion) return;
            if (error) {
                completion(nullptr, deadline->outcome(error, "The device did not send the file in time."));
                return;
            }
            if (const pf::ErrorPtr refused = vleTransfersStatusError(response)) {
                completion(nullptr, refused);
                return;
            }
            completion(location, nullptr);
        });
    {
        std::lock_guard lock(deadline->mutex);
        deadline->task = task;
    }
    task->resume();
    Deadline::arm(deadline, completionDownloadTimeLimit.load());
}

// ---- Uploads

std::string VLEZRVOperationPerformer::uploadFolderInRequestForm(const std::string& folder) {
    std::string form = folder;
    if (!pf::hasSuffix(form, "/")) form += "/";
    form = encodedURLString(decodedURLString(form));
    if (!pf::hasPrefix(form, "/")) form = "/" + form;
    return encodedURLString(decodedURLString(form));
}

std::shared_ptr<VLECreateUploadFileOperationInfo> VLEZRVOperationPerformer::uploadBuildInfo(
    const VLEZRVUploadInfo& info) const {
    const std::string folder = uploadFolderInRequestForm(info.zrvFolder().value_or(""));
    auto build = std::make_shared<VLECreateUploadFileOperationInfo>();
    build->setDeviceID(info.deviceID());
    build->setHeaders(pf::Array{
        vleTransfersField(kVLEUploadForceFlagField, info.forceWrite() ? "true" : "false"),
        vleTransfersField(kVLEUploadFileField, encodedURLParameterString(info.fileURL()->lastPathComponent())),
        vleTransfersField(kVLEUploadURLField, folder),
        vleTransfersField(kVLEUploadEnctypeField, "multipart/form-data"),
    });
    build->setSourceFileURL(info.fileURL());
    build->setZrvUploadFolder(folder);
    return build;
}

void VLEZRVOperationPerformer::uploadItemWithInfo(const std::shared_ptr<const VLEZRVUploadInfo>& info,
                                                  const std::shared_ptr<VLEZRVOperationUploadDelegate>& delegate) {
    if (!info || !info->isValid()) {
        if (delegate)
            delegate->multipartUploadToPathDidFailUploadingFromURL(std::nullopt, nullptr,
                                                                   vleTransfersInvalidRecord("Invalid upload info"));
        return;
    }
    {
        std::lock_guard lock(transferMutex_);
        currentUploadDelegate_ = delegate;
    }
    const std::string folder = *info->zrvFolder();
    const auto utility = fileOperationUtility;
    if (!utility) {
        vleTransfersOnMain([weak = weak_from_this(), folder] {
            const auto self = weak.lock();
            if (const auto current = self ? self->currentUploadDelegate() : nullptr)
                current->multipartUploadToPathDidFailUploadingFromURL(
                    folder, nullptr, pf::Error::create(VLEUploadErrorDomain, VLEUploadErrorBodyNotBuilt));
        });
        return;
    }
    const std::weak_ptr<VLEZRVOperationPerformer> weak = weak_from_this();
    const std::string requestFolder = uploadFolderInRequestForm(folder);
    utility->createUploadFileWithInfo(
        uploadBuildInfo(*info),
        [weak](const pf::URLPtr& source, std::int64_t chunk, std::int64_t copied, std::int64_t size) {
            const auto self = weak.lock();
            if (const auto current = self ? self->currentUploadDelegate() : nullptr)
                current->multipartUploadToPathDidUploadData(source ? source->path() : std::string(), chunk, copied,
                                                            size, true);
        },
        [weak, info, folder, requestFolder](bool success, const pf::URLPtr& body,
                                            const std::optional<std::string>& boundary, pf::StringEncoding) {
            const auto self = weak.lock();
            if (!self) return;
            if (!success || !body || !boundary) {
                if (const auto current = self->currentUploadDelegate())
                    current->multipartUploadToPathDidFailUploadingFromURL(
                        folder, body, pf::Error::create(VLEUploadErrorDomain, VLEUploadErrorBodyNotBuilt));
                return;
            }
            // Cancelled while the body was built (the delegate was forgotten):
            // the body goes, and nothing reaches the device.
            if (!self->currentUploadDelegate()) {
                if (const auto utility = self->fileOperationUtility) utility->deleteFileAtURL(*body);
                return;
            }
            const pf::URLPtr url = vle::URLForAPIMethod("upload.psp", std::vector<std::string>{"format=json"});
            self->startMultipartUploadTaskForFile(
                body, info, requestFolder, url, *boundary,
                [weak, folder, body](const pf::Data& reply, const pf::HTTPURLResponsePtr&, const pf::ErrorPtr& error) {
                    const auto performer = weak.lock();
                    const auto current = performer ? performer->currentUploadDelegate() : nullptr;
                    if (!current) return;
                    if (error) {
                        current->multipartUploadToPathDidFailUploadingFromURL(folder, body, error);
                        return;
                    }
                    const pf::Value parsed = JSONObjectWithDataProtected(&reply, pf::kJSONReadingMutableContainers);
                    const pf::Value& stat = parsed[kVLWSStat];
                    if (stat.isString() && *stat.string() == "ok") {
                        current->multipartUploadToPathDidFinishUploadingFromURL(folder, body);
                        return;
                    }
                    const pf::Value reported = stat.hasValue() ? stat : pf::Value(0);
                    current->multipartUploadToPathDidFailUploadingFromURL(
                        folder, body, pf::Error::create(VLShareExtensionErrorDomain, 0, {{kVLWSStat, reported}}));
                });
        });
}

void VLEZRVOperationPerformer::synchrounousUploadItemWithInfo(
    const std::shared_ptr<const VLEZRVAdvancedUploadInfo>& info, UploadCompletion completion) {
    if (!info || !info->isValid()) {
        if (completion) completion(false, vleTransfersInvalidRecord("Invalid upload info"));
        return;
    }
    if (!fileOperationUtility) {
        if (completion) completion(false, pf::Error::create(VLEUploadErrorDomain, VLEUploadErrorBodyNotBuilt));
        return;
    }
    bool built = false;
    pf::URLPtr body;
    std::optional<std::string> boundary;
    fileOperationUtility->synchronousCreateUploadFileWithInfo(
        uploadBuildInfo(*info), [](const pf::URLPtr&, std::int64_t, std::int64_t, std::int64_t) {},
        [&](bool success, const pf::URLPtr& file, const std::optional<std::string>& mark, pf::StringEncoding) {
            built = success;
            body = file;
            boundary = mark;
        });
    if (!built || !body || !boundary) {
        if (completion) completion(false, pf::Error::create(VLEUploadErrorDomain, VLEUploadErrorBodyNotBuilt));
        return;
    }
    Authentication authentication;
    if (info->user() && info->password()) {
        auto credentials = std::make_shared<VLEZRVAuthenticationInfo>();
        credentials->setUser(info->user());
        credentials->setPassword(info->password());
        authentication = credentials;
    }
    const pf::URLPtr url = vle::URLForAPIMethodQueryParametersAddress(
        "upload.psp", std::vector<std::string>{"format=json"}, *info->deviceAddress());
    // A queue of the caller's, or main; held until the report has run.
    const std::shared_ptr<pf::DispatchQueue> queue = uploadReportQueue;
    sendMultipartBody(body, authentication, url, *boundary, queue ? *queue : pf::DispatchQueue::main(),
                      [queue, completion = std::move(completion)](const pf::Data& reply, const pf::HTTPURLResponsePtr&,
                                                                  const pf::ErrorPtr& error) {
                          (void)queue;  // kept alive for the report
                          if (!completion) return;
                          if (error) {
                              completion(false, error);
                              return;
                          }
                          const pf::Value parsed =
                              JSONObjectWithDataProtected(&reply, pf::kJSONReadingMutableContainers);
                          const pf::Value& stat = parsed[kVLWSStat];
                          completion(stat.isString() && *stat.string() == "ok", nullptr);
                      });
}

void VLEZRVOperationPerformer::startMultipartUploadTaskForFile(const pf::URLPtr& bodyFile,
                                                               const Authentication& authentication,
                                                               const std::string& /*containerFolder*/,
                                                               const pf::URLPtr& sourceURL, const std::string& boundary,
                                                               SendCompletion completion) {
    sendMultipartBody(bodyFile, authentication, sourceURL, boundary, pf::DispatchQueue::main(), std::move(completion));
}

void VLEZRVOperationPerformer::sendMultipartBody(const pf::URLPtr& bodyFile, const Authentication& authentication,
                                                 const pf::URLPtr& sourceURL, const std::string& boundary,
                                                 pf::DispatchQueue& reportQueue, SendCompletion completion) {
    auto shared = std::make_shared<SendCompletion>(std::move(completion));
    const auto manager = pf::FileManager::defaultManager();
    const std::string path = bodyFile ? bodyFile->path() : std::string();
    bool isDirectory = false;
    if (path.empty() || !manager->fileExistsAtPath(path, &isDirectory) || isDirectory) {
        reportQueue.async([shared] {
            if (*shared)
                (*shared)(pf::Data(), nullptr, pf::Error::create(VLEUploadErrorDomain, VLEUploadErrorNoBodyFile));
        });
        return;
    }
    if (!sourceURL) {
        reportQueue.async([shared] {
            if (*shared) (*shared)(pf::Data(), nullptr, pf::Error::create(pf::kURLErrorDomain, pf::kURLErrorBadURL));
        });
        return;
    }
    const std::optional<pf::Dictionary> attributes = manager->attributesOfItemAtPath(path);
    const pf::Value* size = attributes ? attributes->find(pf::kFileSize) : nullptr;
    const unsigned long long length = size ? static_cast<unsigned long long>(size->integerValue()) : 0;

    auto request = pf::URLRequest::requestWithURL(sourceURL);
    request->setHTTPMethod("POST");
    request->setValueForHTTPHeaderField(std::to_string(length), "Content-Length");
    request->setValueForHTTPHeaderField("multipart/form-data; charset=utf-8; boundary=" + boundary, "Content-Type");
    request->setValueForHTTPHeaderField("gzip", "Accept-Encoding");
    authorize(*request, authentication);
    request->setTimeoutInterval(uploadIdleTimeout);

    // The reply is kept only so far; the body goes from its file.
    pf::URLSessionConfiguration configuration = pf::URLSessionConfiguration::defaultSessionConfiguration();
    configuration.responseBodyLimitInMemory = deviceCallConfiguration().responseBodyLimitInMemory;
    auto session = pf::URLSession::sessionWithConfiguration(configuration, transferEvents(), nullptr);
    auto holder = std::make_shared<std::weak_ptr<pf::URLSessionUploadTask>>();
    const auto deadline = std::make_shared<Deadline>();
    const std::weak_ptr<VLEZRVOperationPerformer> weak = weak_from_this();
    auto task = session->uploadTaskWithRequest(
        request, path,
        [session, shared, holder, deadline, weak, &reportQueue](
            const pf::Data& reply, const pf::HTTPURLResponsePtr& response, const pf::ErrorPtr& error) {
            session->finishTasksAndInvalidate();
            if (const auto self = weak.lock()) {
                std::lock_guard lock(self->transferMutex_);
                const auto mine = holder->lock();
                if (mine && self->currentUploadTask_.lock() == mine) self->currentUploadTask_.reset();
                if (mine) self->uploadReplies_.erase(mine.get());
            }
            const pf::ErrorPtr failure =
                deviceCallError(deadline->outcome(error, "The device did not answer the upload in time."));
            reportQueue.async([shared, reply, response, failure] {
                if (*shared) (*shared)(reply, response, failure);
            });
        });
    *holder = task;
    task->setTaskDescription(path);
    {
        std::lock_guard lock(deadline->mutex);
        deadline->task = task;
    }
    {
        std::lock_guard lock(transferMutex_);
        currentUploadTask_ = task;
        uploadReplies_[task.get()] = deadline;
    }
    task->resume();
}

void VLEZRVOperationPerformer::uploadSentData(pf::URLSessionTask& task, std::int64_t sent, std::int64_t total,
                                              std::int64_t expected) {
    if (expected > 0 && total >= expected) {
        // The whole body is out: the device's answer has a limit of its own from here.
        std::shared_ptr<Deadline> reply;
        {
            std::lock_guard lock(transferMutex_);
            if (const auto found = uploadReplies_.find(&task); found != uploadReplies_.end()) reply = found->second;
        }
        if (reply) {
            const double limit = uploadReplyTimeLimit.load();
            Deadline::arm(reply, limit > 0 ? limit : deviceCallTimeLimit());
        }
    }
    if (&task != currentUploadTask().get()) return;
    vleTransfersOnMain([weak = weak_from_this(), path = task.taskDescription(), sent, total, expected] {
        const auto self = weak.lock();
        if (const auto delegate = self ? self->currentUploadDelegate() : nullptr)
            delegate->multipartUploadToPathDidUploadData(path, sent, total, expected, false);
    });
}

void VLEZRVOperationPerformer::cancelTransfers() {
    pf::URLSessionDownloadTaskPtr download;
    pf::URLSessionUploadTaskPtr upload;
    {
        std::lock_guard lock(transferMutex_);
        currentDownloadDelegate_.reset();
        download = currentDownloadTask_.lock();
        currentDownloadTask_.reset();
        currentUploadDelegate_.reset();
        upload = currentUploadTask_.lock();
        currentUploadTask_.reset();
    }
    if (download) download->cancel();
    if (upload) upload->cancel();
}
