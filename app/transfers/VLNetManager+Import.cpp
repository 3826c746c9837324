/*
 * Imports a file by sending it to a device as an upload operation and reporting its course.
 * uploadFile hands a description of the job to the performer and names this object as the
 * delegate; the operation's callbacks become notifications, and a finish or a cancel is booked as
 * an activity. One mutex covers the failed operations and the temporary source paths; it is
 * released before files are removed, notifications posted or another upload started. A temporary
 * path has to be in the set before its upload starts, since the callbacks look there to decide
 * whether to delete the file.
 */
#include "app/transfers/VLNetManager+Import.h"

#include <algorithm>
#include <map>

#include "app/foundation/VLConnectionServices.h"
#include "app/notifications/VLDummyImportItem.h"
#include "app/notifications/VLNotificationConstants.h"
#include "app/notifications/VLNotificationsManagerNeighbours.h"
#include "app/transfers/VLUploadFileInfo.h"
#include "app/transfers/VLZRVOperationsPerformer.h"
#include "app/webservice/VLFileOperationServices.h"
#include "extensions/shared/VLEFileItem.h"
#include "extensions/shared/VLEZRVAuthenticationInfo.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PathUtilities.h"
#include "platform/foundation/StringSearch.h"
#include "platform/foundation/URL.h"

namespace {

constexpr long kVLImportActivityCancelled = 4;
constexpr long kVLImportActivityComplete = 6;

// Function-local statics are made on first use, so neither the mutex nor the pointer depends on
// the order in which files are initialised.
std::mutex& vlImportSharedMutex() {
    static std::mutex mutex;
    return mutex;
}
std::shared_ptr<VLNetManagerImport>& vlImportShared() {
    static std::shared_ptr<VLNetManagerImport> imports;
    return imports;
}

/// An upload operation as the activity rows read it.
class VLUploadImportFields final : public VLImportOperationFields {
public:
    explicit VLUploadImportFields(std::shared_ptr<VLUploadOperation> operation) : operation_(std::move(operation)) {}
    // With no operation the row reads as ended: cancelled here, finished and not executing below.
    long uploadState() const override {
        const auto& o = operation_;
        return o ? o->uploadState() : VLUploadStateCancelled;
    }
    std::optional<std::string> destinationFileName() const override {
        const auto& o = operation_;
        return o ? o->destinationFileName : std::nullopt;
    }
    std::optional<std::string> sourceFileTitle() const override {
        const auto& o = operation_;
        if (!o || !o->sourceFile) return std::nullopt;
        return o->sourceFile->title;
    }
    std::shared_ptr<pf::Image> sourceFileThumbImage() const override {
        const auto& o = operation_;
        return o && o->sourceFile ? o->sourceFile->thumbImage : nullptr;
    }
    double operationProgress() const override {
        const auto& o = operation_;
        return o ? o->operationProgress() : 0;
    }
    bool isFinished() const override {
        const auto& o = operation_;
        return !o || o->isFinished();
    }
    bool isExecuting() const override {
        const auto& o = operation_;
        return o && o->isExecuting();
    }
    bool isCancelled() const override {
        const auto& o = operation_;
        return o && o->isCancelled();
    }
    std::string className() const override { return "VLUploadImportFields"; }

private:
    // A row outlives the queue's hold on its operation.
    std::shared_ptr<VLUploadOperation> operation_;
};

/// Host (lower case) and port of an address, with the scheme's port when it names none.
std::optional<std::pair<std::string, long>> vlImportEndpoint(const std::string& address) {
    // The URL parser needs a scheme to find the host. "NAS:8080" is given the http scheme and
    // yields nas and 8080; "NAS" alone yields nas and 80, or 443 when it comes with https.
    const std::string text = address.find("://") == std::string::npos ? "http://" + address : address;
    const pf::URLPtr url = pf::URL::URLWithString(text);
    if (!url || !url->host() || url->host()->empty()) return std::nullopt;
    std::string host = *url->host();
    // The cast to unsigned char matters: tolower is undefined for negative values, which a plain
    // char can hold.
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
    const long port = url->port().value_or(pf::isEqualIgnoringCase(url->scheme().value_or("http"), "https") ? 443 : 80);
    return std::make_pair(host, port);
}

}  // namespace

std::shared_ptr<VLNetManagerImport> VLNetManagerImport::sharedInstance() {
    std::lock_guard lock(vlImportSharedMutex());
    if (!vlImportShared()) vlImportShared() = create();
    return vlImportShared();
}

// Callers that already hold the old object keep it; a null pointer makes the next sharedInstance
// create a new one.
void VLNetManagerImport::setSharedInstance(std::shared_ptr<VLNetManagerImport> imports) {
    std::lock_guard lock(vlImportSharedMutex());
    vlImportShared() = std::move(imports);
}

std::shared_ptr<VLNetManagerImport> VLNetManagerImport::create() {
    // The constructor is private, so make_shared cannot reach it. The object must live in a
    // shared_ptr because uploadFile passes weak_from_this to the performer.
    return std::shared_ptr<VLNetManagerImport>(new VLNetManagerImport);
}

VLNetManagerImport::VLNetManagerImport() : performer_(VLZRVOperationsPerformer::create()) {}

std::shared_ptr<VLImportOperationFields> VLNetManagerImport::importFieldsOf(VLUploadOperation& operation) {
    // One object per operation while anything holds it. The fields hold their
    // operation, so a live entry's address cannot be taken by another one.
    static std::mutex mutex;
    static std::map<const VLUploadOperation*, std::weak_ptr<VLImportOperationFields>> known;
    std::lock_guard lock(mutex);
    // The lookup adds an empty entry for an unknown operation; the sweep below removes it with the
    // other expired ones before the new entry is set.
    if (auto fields = known[&operation].lock()) return fields;
    std::erase_if(known, [](const auto& entry) { return entry.second.expired(); });
    auto fields = std::make_shared<VLUploadImportFields>(
        std::static_pointer_cast<VLUploadOperation>(operation.shared_from_this()));
    known[&operation] = fields;
    return fields;
}

bool VLNetManagerImport::isSameDevice(const std::optional<std::string>& destinationDeviceIP,
                                      const std::string& address) {
    // An address that cannot be parsed matches nothing, not even the same text. "NAS" and "nas:80"
    // are one device, "nas" and "nas:8080" are two.
    if (!destinationDeviceIP) return false;
    const auto a = vlImportEndpoint(*destinationDeviceIP);
    const auto b = vlImportEndpoint(address);
    return a && b && *a == *b;
}

std::optional<std::string> VLNetManagerImport::currentDeviceAddress() {
    auto connection = VLConnectionServicesProvider::current();
    if (!connection) return std::nullopt;
    std::optional<std::string> address = connection->pelloranIPAddress();
    if (address && address->empty()) return std::nullopt;
    return address;
}

void VLNetManagerImport::uploadFile(const std::string& path, const std::string& fileName,
                                    const std::string& deviceAddress,
                                    const std::shared_ptr<VLEZRVAuthenticationInfo>& authentication,
                                    const std::string& destinationPath) {
    VLUploadFileInfo info;
    info.sourceFilePath = path;
    info.destinationFilePath = pf::stringByAppendingPathComponent(destinationPath, fileName);
    info.deviceAddress = deviceAddress;
    if (authentication) {
        info.setUser(authentication->user());
        info.setPassword(authentication->password());
    }
    // Passed as a weak reference: this object owns the performer, and a strong one back could keep
    // both alive for good.
    performer_->uploadFileWithInfo(info, weak_from_this());
}

void VLNetManagerImport::uploadTemporaryFile(const std::string& path, const std::string& fileName,
                                             const std::string& deviceAddress,
                                             const std::shared_ptr<VLEZRVAuthenticationInfo>& authentication,
                                             const std::string& destinationPath) {
    {
        // Recorded before the upload starts, as an upload that ends at once must already find its
        // path here. The lock ends with the block, before uploadFile runs.
        std::lock_guard lock(mutex_);
        temporarySources_.insert(path);
    }
    uploadFile(path, fileName, deviceAddress, authentication, destinationPath);
}

bool VLNetManagerImport::isTemporarySource(const std::string& path) const {
    std::lock_guard lock(mutex_);
    return temporarySources_.count(path) != 0;
}

void VLNetManagerImport::releaseTemporarySource(const VLUploadOperation& operation) {
    if (!operation.sourceFile || !operation.sourceFile->url) return;
    const std::string& path = *operation.sourceFile->url;
    {
        std::lock_guard lock(mutex_);
        // Erasing the path claims the file: of several calls for one operation the first removes
        // it, while later ones, and those for a file that is not such a copy, stop here.
        if (temporarySources_.erase(path) == 0) return;
    }
    pf::FileManager::defaultManager()->removeItemAtPath(path);
}

std::vector<std::shared_ptr<VLUploadOperation>> VLNetManagerImport::retrieveImportRequests() const {
    std::vector<std::shared_ptr<VLUploadOperation>> out;
    const std::optional<std::string> address = currentDeviceAddress();
    if (!address) return out;
    for (const auto& operation : performer_->uploadOperations())
        if (isSameDevice(operation->destinationDeviceIP, *address)) out.push_back(operation);
    std::lock_guard lock(mutex_);
    for (const auto& operation : failed_)
        if (isSameDevice(operation->destinationDeviceIP, *address)) out.push_back(operation);
    return out;
}

pf::Array VLNetManagerImport::retrieveImportRequestsAndConvertInDummyItems(bool convert) const {
    pf::Array out;
    for (const auto& operation : retrieveImportRequests()) {
        if (convert)
            out.push_back(pf::Value(VLDummyImportItem::dummyImportItemWithOperation(importFieldsOf(*operation))));
        else
            out.push_back(pf::Value(pf::ObjectPtr(operation)));
    }
    return out;
}

long VLNetManagerImport::retrieveNumberOfImportRequests() const {
    return static_cast<long>(retrieveImportRequests().size());
}

void VLNetManagerImport::cancelAllImportOperations() {
    for (const auto& operation : retrieveImportRequests()) {
        addActivityNotificationForOperation(*operation, kVLImportActivityCancelled);
        operation->cancel();
        // A cancel before the operation started tells its delegate nothing.
        releaseTemporarySource(*operation);
    }
    std::vector<std::shared_ptr<VLUploadOperation>> forgotten;
    {
        // Swapped out under the lock and released after it: releaseTemporarySource takes the same
        // mutex, which one thread cannot lock twice. Failed imports of the current device were
        // released above already, and for them the second call does nothing.
        std::lock_guard lock(mutex_);
        forgotten.swap(failed_);
    }
    for (const auto& operation : forgotten) releaseTemporarySource(*operation);
}

void VLNetManagerImport::retryImportOperation(const std::shared_ptr<VLUploadOperation>& operation) {
    {
        std::lock_guard lock(mutex_);
        // Taking the operation off the list is the claim to retry it; a second retry of the same
        // one finds nothing and returns.
        auto at = std::find(failed_.begin(), failed_.end(), operation);
        if (at == failed_.end()) return;
        failed_.erase(at);
    }
    const std::string path = operation->sourceFile ? operation->sourceFile->url.value_or("") : std::string();
    const std::string name = operation->destinationFileName.value_or(pf::lastPathComponent(path));
    // The new operation has the same source path. A temporary copy is still in the set, so plain
    // uploadFile is enough for it to be removed at the end.
    uploadFile(path, name, operation->destinationDeviceIP.value_or(""), operation->authentication,
               operation->destinationPath);
}

std::vector<std::shared_ptr<VLUploadOperation>> VLNetManagerImport::failedImports() const {
    std::lock_guard lock(mutex_);
    return failed_;
}

void VLNetManagerImport::addActivityNotificationForOperation(VLUploadOperation& operation, long status) {
    // The name at the destination comes first, then the source's title; with neither the title
    // stays empty.
    std::string title;
    if (operation.destinationFileName)
        title = *operation.destinationFileName;
    else if (operation.sourceFile)
        title = operation.sourceFile->title;
    auto activities = VLActivityNotificationsProvider::current();
    if (!activities) return;
    pf::Dictionary info = activities->convertDictionaryForActivityNotification(pf::Dictionary{{"title", title}});
    info.set("activityProgress", 1.0);
    info.set("nrOfCompleteItems", 1);
    info.set("completionTime", pf::Date::now());
    activities->addActivityNotification(kVLActivityTypeImport, status, info);
}

void VLNetManagerImport::uploadOperationDidFinish(VLUploadOperation& operation) {
    // Gone before anyone hears of the end.
    releaseTemporarySource(operation);
    // The notification's object is the one importFieldsOf gives for the operation, the same object
    // a row made earlier still holds, so a listener can match them by identity.
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLImportOperationFinishedNotification,
                                                                  importFieldsOf(operation));
    addActivityNotificationForOperation(operation, kVLImportActivityComplete);
}

void VLNetManagerImport::uploadOperationDidFailWithError(VLUploadOperation& operation, const pf::ErrorPtr& error) {
    // Kept before the notification goes out, so a listener that retries at once finds the
    // operation in the list. The lock is gone by then, as retryImportOperation takes it itself. A
    // cancelled operation is not kept, and its temporary file is removed.
    if (!operation.isCancelled()) {
        std::lock_guard lock(mutex_);
        failed_.push_back(std::static_pointer_cast<VLUploadOperation>(operation.shared_from_this()));
    } else {
        releaseTemporarySource(operation);
    }
    // Listeners find an error under the key even when the operation gave none.
    const pf::ErrorPtr reported = error ? error : pf::Error::create("", 0);
    pf::NotificationCenter::defaultCenter()->postNotificationName(
        kVLImportOperationFailedNotification, importFieldsOf(operation),
        pf::Dictionary{{kVLImportOperationErrorKey, pf::Value(pf::ObjectPtr(reported))}});
}

void VLNetManagerImport::uploadOperationDidChangeProgress(VLUploadOperation& operation, double progress) {
    pf::NotificationCenter::defaultCenter()->postNotificationName(
        kVLImportOperationProgressNotification, importFieldsOf(operation),
        pf::Dictionary{{kVLImportOperationProgressKey, progress}});
}
