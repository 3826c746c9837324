#include "extensions/share/VLEUploadOperation.h"

#include <algorithm>
#include <utility>

#include "extensions/shared/VLEConstants.h"
#include "extensions/shared/VLEDeviceManager.h"
#include "extensions/shared/VLEFileOperationUtils.h"
#include "platform/foundation/BlockOperation.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/PathUtilities.h"
#include "platform/foundation/Strings.h"

namespace {

std::mutex uploadDiskspaceMutex;
VLEUploadOperation::DiskspaceSource uploadDiskspaceSource;

// The share of one phase: the body's writing is the first 30, its sending the rest.
double uploadPhaseProgress(std::int64_t done, std::int64_t expected, bool building) {
    const double start = building ? 0 : 30;
    const double span = building ? 30 : 70;
    // No byte expected: the phase has only begun (a division would give no number).
    if (expected <= 0) return start;
    return start + span * static_cast<double>(done) / static_cast<double>(expected);
}

std::int64_t uploadContentLength(const std::optional<pf::Dictionary>& fields) {
    if (!fields) return 0;
    for (const auto& [name, value] : *fields) {
        if (pf::lowercaseString(name) != "content-length") continue;
        if (value.isString()) {
            try {
                return std::stoll(*value.string());
            } catch (...) {
                return 0;
            }
        }
        return value.integerValue();
    }
    return 0;
}

}  // namespace

std::shared_ptr<VLEUploadOperation> VLEUploadOperation::create() {
    return std::make_shared<VLEUploadOperation>();
}

VLEUploadOperation::VLEUploadOperation() : operationPerformer_(VLEZRVOperationPerformer::create()) {
    auto utility = VLEFileOperationUtils::create(std::nullopt);
    utility->setStorageURL(pf::URL::fileURLWithPath(pf::Home::temporaryDirectory(), true));
    operationPerformer_->fileOperationUtility = std::move(utility);
}

VLEUploadOperation::~VLEUploadOperation() = default;

std::shared_ptr<VLEFileItem> VLEUploadOperation::fileItem() const {
    std::lock_guard lock(mutex_);
    return fileItem_;
}

void VLEUploadOperation::setFileItem(std::shared_ptr<VLEFileItem> item) {
    std::lock_guard lock(mutex_);
    fileItem_ = std::move(item);
}

std::shared_ptr<VLEUploadOperation> VLEUploadOperation::self() {
    return std::static_pointer_cast<VLEUploadOperation>(shared_from_this());
}

pf::Value VLEUploadOperation::valueForKey(const std::string& key) const {
    if (key == kVLEUploadOperationStateKey) return pf::Value(static_cast<long long>(uploadState()));
    if (key == kVLEUploadOperationProgressKey) return pf::Value(progress());
    return pf::Operation::valueForKey(key);
}

void VLEUploadOperation::setUploadState(std::int64_t state) {
    willChangeValueForKey(kVLEUploadOperationStateKey);
    state_.store(state);
    didChangeValueForKey(kVLEUploadOperationStateKey);
}

void VLEUploadOperation::setProgress(double progress) {
    willChangeValueForKey(kVLEUploadOperationProgressKey);
    progress_.store(progress);
    didChangeValueForKey(kVLEUploadOperationProgressKey);
}

void VLEUploadOperation::finishWithState(std::int64_t state) {
    if (ended_.exchange(true)) return;
    setUploadState(state);
    setExecuting(false);
    setFinished(true);
}

std::int64_t VLEUploadOperation::availableDiskspace() const {
    {
        std::lock_guard lock(uploadDiskspaceMutex);
        if (uploadDiskspaceSource) return uploadDiskspaceSource();
    }
    const std::optional<pf::Dictionary> attributes =
        pf::FileManager::defaultManager()->attributesOfFileSystemForPath(pf::Home::root());
    const pf::Value* free = attributes ? attributes->find(pf::kFileSystemFreeSize) : nullptr;
    return free ? static_cast<std::int64_t>(free->integerValue()) : 0;
}

void VLEUploadOperation::setDiskspaceSourceForTesting(DiskspaceSource source) {
    std::lock_guard lock(uploadDiskspaceMutex);
    uploadDiskspaceSource = std::move(source);
}

void VLEUploadOperation::start() {
    if (isCancelled()) {
        finishWithState(VLEUploadStateCancelled);
        return;
    }
    setUploadState(VLEUploadStateWaiting);
    setExecuting(true);
    setUploadState(VLEUploadStateChecking);

    const auto manager = VLEDeviceManager::sharedManager();
    const auto destination = manager->uploadDestination();
    const auto item = fileItem();
    if (!item || !item->url || !destination || !destination->url || destination->url->empty()) {
        // Nowhere to put it, or nothing to put: no request could name the place.
        pf::DispatchQueue::main().async([weak = std::weak_ptr(self())] {
            if (const auto operation = weak.lock()) operation->finishWithState(VLEUploadStateFailed);
        });
        return;
    }
    const auto device = manager->currentDevice();
    const std::string path = pf::format("%@/%@", *destination->url, pf::lastPathComponent(*item->url));
    operationPerformer_->performHEADProbeForItem(
        path, device ? device->zrvAuthenticationInfo() : nullptr,
        [weak = std::weak_ptr(self())](const std::string&, long status, const std::optional<pf::Dictionary>& fields,
                                       const pf::ErrorPtr&) {
            if (const auto operation = weak.lock()) operation->probeAnswered(status, fields);
        });
}

void VLEUploadOperation::probeAnswered(long statusCode, const std::optional<pf::Dictionary>& headerFields) {
    if (ended_.load()) return;
    const auto item = fileItem();
    // Only the file's own answer tells it is there: a failed probe or an
    // error page of that length would report an upload that never happened.
    const bool found =
        statusCode >= 200 && statusCode < 300 && headerFields && uploadContentLength(headerFields) == item->size;
    if (found) {
        finishWithState(VLEUploadStateUploaded);
        return;
    }
    if (isCancelled()) {
        finishWithState(VLEUploadStateCancelled);
        return;
    }
    if (item->size >= availableDiskspace()) {
        pf::NotificationCenter::defaultCenter()->postNotificationName(
            kVLShareExtensionMultipartUploadInsufficientSpaceNotification);
        finishWithState(VLEUploadStateNoSpace);
        return;
    }
    const auto manager = VLEDeviceManager::sharedManager();
    const auto device = manager->currentDevice();
    const auto destination = manager->uploadDestination();
    const auto authentication = device ? device->zrvAuthenticationInfo() : nullptr;
    auto info = std::make_shared<VLEZRVUploadInfo>();
    info->setFileURL(pf::URL::fileURLWithPath(*item->url));
    info->setDeviceID(device ? device->zrvDeviceSerial() : std::nullopt);
    info->setZrvFolder(destination ? destination->url : std::nullopt);
    info->setForceWrite(false);
    if (authentication) {
        info->setUser(authentication->user());
        info->setPassword(authentication->password());
    }
    // Where the performer's builder puts this body, to remove it on a cancel
    // during the build (its reports name the shared file then).
    if (info->deviceID() && info->zrvFolder()) {
        if (const pf::URLPtr folder = operationPerformer_->fileOperationUtility->tempFolderForUUID(
                *info->deviceID(), VLEZRVOperationPerformer::uploadFolderInRequestForm(*info->zrvFolder()))) {
            std::lock_guard lock(mutex_);
            bodyPath_ = folder->URLByAppendingPathComponent(pf::lastPathComponent(*item->url), false)->path();
        }
    }
    operationPerformer_->uploadItemWithInfo(info, self());
}

void VLEUploadOperation::multipartUploadToPathDidUploadData(const std::string& path, std::int64_t, std::int64_t total,
                                                            std::int64_t expected, bool building) {
    if (!building) {
        applyProgress(path, total, expected, building);
        return;
    }
    // A row shows no finer step than a thousandth of the build: reports in
    // between stay off the main thread, which each would wake. A cancel is
    // acted on at the next report, whatever its step.
    const std::int64_t step = expected > 0 ? total / std::max<std::int64_t>(expected / 1000, 1) : 0;
    if (lastBuildStep_.exchange(step) == step && total != expected && !isCancelled()) return;
    pf::DispatchQueue::main().async([weak = std::weak_ptr(self()), path, total, expected] {
        if (const auto operation = weak.lock()) operation->applyProgress(path, total, expected, true);
    });
}

void VLEUploadOperation::applyProgress(const std::string& path, std::int64_t total, std::int64_t expected,
                                       bool building) {
    if (ended_.load()) return;
    const double progress = uploadPhaseProgress(total, expected, building);
    if (!isCancelled()) {
        setUploadState(VLEUploadStateUploading);
        setProgress(progress);
        return;
    }
    operationPerformer_->cancelTransfers();
    if (building) {
        // The reported path is the shared file: the body is ours to remove,
        // once the stopped build has let go of it (the utility's queue runs
        // one operation at a time).
        const auto utility = operationPerformer_->fileOperationUtility;
        utility->cancelFileOperations();
        std::string body;
        {
            std::lock_guard lock(mutex_);
            body = bodyPath_;
        }
        const auto item = fileItem();
        const std::string source = item && item->url ? *item->url : std::string();
        if (!body.empty() && body != source)
            utility->fileOperationsQueue()->addOperationWithBlock(
                [utility, body] { utility->deleteFileAtURL(*pf::URL::fileURLWithPath(body)); });
    } else {
        deleteBody(path);
    }
    finishWithState(VLEUploadStateCancelled);
}

void VLEUploadOperation::deleteBody(const std::string& path) {
    const auto item = fileItem();
    if (path.empty() || (item && item->url && *item->url == path)) return;
    operationPerformer_->fileOperationUtility->deleteFileAtURL(*pf::URL::fileURLWithPath(path));
}

void VLEUploadOperation::multipartUploadToPathDidFinishUploadingFromURL(const std::string&, const pf::URLPtr& url) {
    if (url) deleteBody(url->path());
    finishWithState(VLEUploadStateUploaded);
}

void VLEUploadOperation::multipartUploadToPathDidFailUploadingFromURL(const std::optional<std::string>&,
                                                                      const pf::URLPtr& url, const pf::ErrorPtr&) {
    if (url) deleteBody(url->path());
    finishWithState(VLEUploadStateFailed);
}
