/*
 * Places the extensions' files below one storage folder and runs copies and deletes on them. Paths
 * and device identifiers are checked, then joined below a DEVICES or a TEMP folder; the two share
 * one layout, so a temporary place maps to its device place. Writes go through a file coordinator.
 * A copy runs either directly on the caller's thread or as a queued operation that reports on the
 * main queue, both through the same body. The storage URL has to be set first, since without it
 * the places are null.
 */
#include "extensions/shared/VLEFileOperationUtils.h"

#include <cerrno>

#include "extensions/shared/NSUserDefaults+ZRVFilePersistence.h"
#include "extensions/shared/VLEConstants.h"
#include "extensions/shared/VLECopyItemOperationInfo.h"
#include "platform/foundation/BlockOperation.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/FileCoordinator.h"
#include "platform/foundation/FileError.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/PosixFile.h"
#include "platform/foundation/RegularExpression.h"
#include "platform/foundation/Strings.h"

namespace {

constexpr char kDevicesFolderName[] = "DEVICES";
constexpr char kTempFolderName[] = "TEMP";

// The components of a path below the storage folder: empty ones (doubled,
// leading or trailing slashes) dropped; none when a component would leave
// the folder it names ("." or "..") or holds a NUL.
std::optional<std::vector<std::string>> storageComponents(std::string_view path) {
    // "/a//b/" gives {"a", "b"}. An empty path gives an empty list rather than nullopt, so a
    // caller that needs a name checks for that itself.
    std::vector<std::string> components;
    for (std::string& component : pf::componentsSeparatedByString(path, "/")) {
        if (component.empty()) continue;
        if (component == "." || component == ".." || component.find('\0') != std::string::npos) return std::nullopt;
        components.push_back(std::move(component));
    }
    return components;
}

// A device identifier names one folder of its own.
bool isStorageDeviceID(std::string_view deviceID) {
    // A "/" would turn the identifier into several folders, and ".." would step out of DEVICES or
    // TEMP.
    return !deviceID.empty() && deviceID != "." && deviceID != ".." && deviceID.find('/') == std::string_view::npos &&
           deviceID.find('\0') == std::string_view::npos;
}

pf::URLPtr storageURLBelow(const pf::URLPtr& root, const std::string& deviceID,
                           const std::vector<std::string>& components, bool isDirectory) {
    // The root is null as long as no storage URL is set.
    if (!root) return nullptr;
    std::string path = pf::PosixFile::childPath(root->path(), deviceID);
    for (const std::string& component : components) path = pf::PosixFile::childPath(path, component);
    return pf::URL::fileURLWithPath(path, isDirectory);
}

pf::ErrorPtr refusedStoragePathError(const std::string& path) {
    // No system call has failed at this point; EINVAL lets a refused path reach the completion in
    // the form of a failed write.
    return pf::FileError::make(pf::FileError::Operation::Write, EINVAL, path);
}

}  // namespace

std::shared_ptr<VLEFileOperationUtils> VLEFileOperationUtils::create(std::optional<std::string> purposeIdentifier) {
    auto utils = std::make_shared<VLEFileOperationUtils>();
    utils->setPurposeIdentifier(std::move(purposeIdentifier));
    return utils;
}

VLEFileOperationUtils::VLEFileOperationUtils() : queue_(pf::OperationQueue::create()) {
    // One operation at a time, so queued work of this object never overlaps. The synchronous calls
    // do not pass through the queue.
    queue_->setMaxConcurrentOperationCount(1);
    queue_->setName("VLEFileOperationUtils.fileOperationsQueue");
}

VLEFileOperationUtils::~VLEFileOperationUtils() = default;

std::optional<std::string> VLEFileOperationUtils::purposeIdentifier() const {
    // The value is copied out under the lock, so the caller holds no reference to a member another
    // thread may replace.
    std::lock_guard lock(mutex_);
    return purposeIdentifier_;
}

void VLEFileOperationUtils::setPurposeIdentifier(std::optional<std::string> identifier) {
    std::lock_guard lock(mutex_);
    purposeIdentifier_ = std::move(identifier);
}

pf::URLPtr VLEFileOperationUtils::storageURL() const {
    std::lock_guard lock(mutex_);
    return storageURL_;
}

void VLEFileOperationUtils::setStorageURL(pf::URLPtr url) {
    std::lock_guard lock(mutex_);
    storageURL_ = std::move(url);
}

pf::URLPtr VLEFileOperationUtils::devicesContentURL() {
    std::lock_guard lock(mutex_);
    // Built on first use and then kept. Nothing is kept while the storage URL is null, so a later
    // call can still build it.
    if (!devicesContentURL_ && storageURL_)
        devicesContentURL_ = storageURL_->URLByAppendingPathComponent(kDevicesFolderName, true);
    return devicesContentURL_;
}

pf::URLPtr VLEFileOperationUtils::tempContentURL() {
    std::lock_guard lock(mutex_);
    if (!tempContentURL_ && storageURL_)
        tempContentURL_ = storageURL_->URLByAppendingPathComponent(kTempFolderName, true);
    return tempContentURL_;
}

std::shared_ptr<pf::FileCoordinator> VLEFileOperationUtils::fileCoordinator() const {
    // A new coordinator for each call picks up the purpose identifier as it stands at that moment.
    auto coordinator = pf::FileCoordinator::create();
    coordinator->setPurposeIdentifier(purposeIdentifier());
    return coordinator;
}

bool VLEFileOperationUtils::coordinateWriting(const pf::URL& url, unsigned options, const std::function<void()>& body,
                                              pf::ErrorPtr* error) const {
    // The URL the coordinator hands over is dropped; the bodies work on the path they captured.
    return fileCoordinator()->coordinateWritingItemAtURL(url, options, error, [&body](const pf::URLPtr&) { body(); });
}

void VLEFileOperationUtils::createStorageFolder() {
    const pf::URLPtr storage = storageURL();
    if (!storage) return;
    coordinateWriting(*storage, 0, [&storage] {
        const auto manager = pf::FileManager::defaultManager();
        bool isDirectory = false;
        // Tested inside the coordinated write, so the answer and the creation belong to one step.
        // A plain file at the path does not count as the folder.
        if (manager->fileExistsAtPath(storage->path(), &isDirectory) && isDirectory) return;
        manager->createDirectoryAtPath(storage->path(), true);
    });
}

// MARK: - Identifiers and places

pf::Dictionary VLEFileOperationUtils::zrvContentInfoForPersistentIdentifier(const std::string& identifier) {
    // Every refusal returns this same dictionary, without device or folder, so callers read the
    // success key first.
    const pf::Dictionary failure{{kVLEContentInfoSuccessKey, false}};
    const std::optional<std::vector<std::string>> components = storageComponents(identifier);
    if (!components) return failure;
    // Joining again leaves single slashes and no trailing one, which the patterns below rely on.
    const std::string path = pf::componentsJoinedByString(*components, "/");

    // The first component after DEVICES that a further "/" follows: the device.
    const auto devicePattern =
        pf::RegularExpression::create(pf::format("(?<=%@/)([^\\/]+)(?=/.*)", std::string(kDevicesFolderName)));
    // "DEVICES/A1/docs/b.txt" gives "A1"; "DEVICES/A1" alone fails, as no "/" follows the device.
    const std::optional<pf::TextCheckingResult> deviceMatch =
        devicePattern ? devicePattern->firstMatch(path) : std::nullopt;
    if (!deviceMatch) return failure;
    const std::string deviceID = pf::substringWithRange(path, deviceMatch->range());
    if (!isStorageDeviceID(deviceID)) return failure;

    // What lies between the device and the last "/" that has a name behind
    // it: the folder. The device comes from the identifier, so it is matched
    // literally.
    const auto folderPattern =
        pf::RegularExpression::create(pf::format("(?<=%@/%@/)(.*)(?=/[\\s\\S]+)", std::string(kDevicesFolderName),
                                                 pf::RegularExpression::escapedPatternForString(deviceID)));
    // The greedy group runs to the last "/": "DEVICES/A1/docs/old/b.txt" gives "docs/old". A file
    // directly below the device, as in "DEVICES/A1/b.txt", has no folder and fails.
    const std::optional<pf::TextCheckingResult> folderMatch =
        folderPattern ? folderPattern->firstMatch(path) : std::nullopt;
    if (!folderMatch) return failure;
    const std::string folderPath = pf::substringWithRange(path, folderMatch->range());
    if (folderPath.empty()) return failure;
    return pf::Dictionary{{kVLEContentInfoSuccessKey, true},
                          {kVLEContentInfoDeviceKey, deviceID},
                          {kVLEContentInfoFolderPathKey, folderPath}};
}

pf::URLPtr VLEFileOperationUtils::originalURLForTempFileURL(const pf::URL& tempFileURL) {
    const pf::URLPtr temp = tempContentURL();
    const pf::URLPtr devices = devicesContentURL();
    if (!temp || !devices) return nullptr;
    std::string tempPath = temp->path();
    while (tempPath.size() > 1 && tempPath.back() == '/') tempPath.pop_back();
    const std::string path = tempFileURL.path();
    // The added "/" keeps a neighbour such as "TEMP2" from passing as a place below "TEMP".
    if (!pf::hasPrefix(path, tempPath + "/")) return nullptr;
    // The remainder starts with a "/", which the split drops. TEMP/A1/docs/b.txt becomes
    // DEVICES/A1/docs/b.txt; the TEMP folder itself has no counterpart.
    const std::optional<std::vector<std::string>> rest = storageComponents(path.substr(tempPath.size()));
    if (!rest || rest->empty()) return nullptr;
    return pf::URL::fileURLWithPath(
        pf::PosixFile::childPath(devices->path(), pf::componentsJoinedByString(*rest, "/")));
}

pf::URLPtr VLEFileOperationUtils::fileURLForUUID(const std::string& deviceID, const std::string& destinationPath) {
    const std::optional<std::vector<std::string>> components = storageComponents(destinationPath);
    // At least one component is required, else the result would be the device's own folder instead
    // of a file in it.
    if (!isStorageDeviceID(deviceID) || !components || components->empty()) return nullptr;
    return storageURLBelow(devicesContentURL(), deviceID, *components, false);
}

pf::URLPtr VLEFileOperationUtils::tempFolderForUUID(const std::string& deviceID, const std::string& folder) {
    const std::optional<std::vector<std::string>> components = storageComponents(folder);
    // An empty folder is accepted here and gives the device's own folder below TEMP.
    if (!isStorageDeviceID(deviceID) || !components) return nullptr;
    return storageURLBelow(tempContentURL(), deviceID, *components, true);
}

// MARK: - Copies into place

void VLEFileOperationUtils::copyItem(const std::shared_ptr<VLECopyItemOperationInfo>& info,
                                     const CancelHandler& cancelled, const CopyCompletion& completion) {
    if (!info || !info->isValid()) {
        if (completion) completion(nullptr, false, nullptr);
        return;
    }
    // The path is used as the whole destination: its last component is the file that gets
    // replaced.
    const pf::URLPtr destination = fileURLForUUID(*info->deviceID(), *info->zrvFolderPath());
    if (!destination) {
        if (completion) completion(nullptr, false, refusedStoragePathError(*info->zrvFolderPath()));
        return;
    }
    pf::ErrorPtr coordinationError;
    const bool coordinated = coordinateWriting(
        *destination, 0,
        [&] {
            const auto manager = pf::FileManager::defaultManager();
            const std::string path = destination->path();
            manager->createDirectoryAtPath(pf::PosixFile::parentDirectory(path), true);
            // A cancel seen here ends the copy with nothing recorded and no completion.
            if (cancelled && cancelled()) return;
            // The copy goes beside the destination and then replaces it, so a
            // failed copy leaves the previous file as it was.
            const std::string sibling = pf::PosixFile::temporarySibling(path);
            pf::ErrorPtr error;
            // The replacement is tried only after a full copy, so `error` comes from the step that
            // failed.
            bool copied = manager->copyItemAtPath(info->sourceFileURL()->path(), sibling, &error) &&
                          manager->replaceItemAtPath(path, sibling, &error);
            if (!copied) manager->removeItemAtPath(sibling);
            // Recorded whether or not the copy worked: the cleaning pass drops what is not there.
            addPersistedZRVFilePath(path);
            // A cancel this late silences the completion only; the copied file stays in place and
            // recorded.
            if (cancelled && cancelled()) return;
            if (completion) completion(destination, copied, error);
        },
        &coordinationError);
    // Covers a failed coordination only; a failed copy is reported from inside the body.
    if (!coordinated && completion) completion(destination, false, coordinationError);
}

void VLEFileOperationUtils::synchronousCopyItemWithCopyInfo(const std::shared_ptr<VLECopyItemOperationInfo>& info,
                                                            const CopyCompletion& completion) {
    // Without a cancel handler the copy cannot be stopped, and the completion is called directly,
    // not through the main queue.
    copyItem(info, nullptr, completion);
}

void VLEFileOperationUtils::copyItemWithCopyInfo(const std::shared_ptr<VLECopyItemOperationInfo>& info,
                                                 CopyCompletion completion) {
    auto operation = std::make_shared<pf::BlockOperation>();
    // The operation owns the block, so a strong pointer inside it would keep both alive for good.
    std::weak_ptr<pf::BlockOperation> weakOperation = operation;
    // Held by its operation until that has run, so queued work is never lost.
    operation->addExecutionBlock([weakOperation, self = shared_from_this(), info, completion = std::move(completion)] {
        const auto op = weakOperation.lock();
        // An operation cancelled before its start ends without calling the completion.
        if (!op || op->isCancelled()) return;
        self->copyItem(
            info, [op] { return op->isCancelled(); },
            [completion](const pf::URLPtr& url, bool success, const pf::ErrorPtr& error) {
                if (!completion) return;
                // The arguments are captured by value, since the references may be gone when the
                // main queue runs this.
                pf::DispatchQueue::main().async([completion, url, success, error] { completion(url, success, error); });
            });
    });
    queue_->addOperation(operation);
}

// MARK: - Deleting and cancelling

void VLEFileOperationUtils::deleteFileAtURL(const pf::URL& url) {
    // The lists of recorded files are not touched here; the cleaning pass can drop an entry whose
    // file is gone.
    coordinateWriting(url, pf::kFileCoordinatorWritingForDeleting,
                      [&url] { pf::FileManager::defaultManager()->removeItemAtPath(url.path()); });
}

void VLEFileOperationUtils::cancelFileOperations() {
    // Reaches queued copies and upload bodies alike. A running copy looks at the flag only before
    // and after copying, so the copying itself is not interrupted.
    queue_->cancelAllOperations();
}
