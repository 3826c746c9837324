/*
 * Gives the file-operation code one place to reach its services, post notifications and write
 * activity records. Each accessor looks its service up at the moment of the call. The ownership
 * and rename accessors ask required() and fall back to an object from the unnamed namespace,
 * because those two interfaces are pure virtual and have no default behaviour of their own.
 * recordActivity builds on activities(): it converts the caller's dictionary first and then adds
 * the times and the error.
 */
#include "app/webservice/VLFileOperationServices.h"

#include "app/foundation/NSError_Additions.h"
#include "app/foundation/VLConstants.h"
#include "app/http/RQEConstants.h"
#include "app/webservice/VLFileOperationConstants.h"
#include "app/webservice/VLWebServiceServices.h"
#include "platform/foundation/NotificationCenter.h"

namespace {

/// The answers once a missing ownership service is reported: no owner, no alert.
class UnavailableOwnership final : public VLDeviceOwnership {
public:
    std::string ownerID() const override { return {}; }
    void showUnableToDeleteItems(unsigned long) override {}
};

/// The answers once a missing rename service is reported: no current device, the revision old.
class UnavailableRenames final : public VLRenameServices {
public:
    bool hasCurrentDevice() const override { return false; }
    void setRenameInProgress(const pf::Value&, long) override {}
    pf::Value lastNavigationItem() const override { return {}; }
    long retreiveLastAccsessedMainScreenType() const override { return -1; }
    bool isRevisionOfAPI(const std::string&, const std::string&) const override { return false; }
};

}  // namespace

namespace vlfileops {

std::shared_ptr<VLFileOperationRecords> records() {
    return VLInstalledOrDefault<VLFileOperationRecords>();
}
std::shared_ptr<VLBatchOperationRegistry> registry() {
    return VLInstalledOrDefault<VLBatchOperationRegistry>();
}
std::shared_ptr<VLDeviceOwnership> ownership() {
    if (auto installed = VLDeviceOwnershipProvider::required()) return installed;
    // Built on the first call that finds no service and shared by later ones. required() is still
    // asked each time, so a service installed afterwards takes over at once.
    static const auto unavailable = std::make_shared<UnavailableOwnership>();
    return unavailable;
}
std::shared_ptr<VLActivityNotifications> activities() {
    return VLInstalledOrDefault<VLActivityNotifications>();
}
std::shared_ptr<VLFileOperationApplication> application() {
    return VLInstalledOrDefault<VLFileOperationApplication>();
}
std::shared_ptr<VLRenameServices> renames() {
    if (auto installed = VLRenameServicesProvider::required()) return installed;
    static const auto unavailable = std::make_shared<UnavailableRenames>();
    return unavailable;
}

void post(const std::string& name, const pf::Dictionary& userInfo) {
    pf::NotificationCenter::defaultCenter()->postNotificationName(name, nullptr, userInfo);
}

pf::Dictionary batchInfo(const VLBatchOperationPtr& batch) {
    pf::Dictionary info;
    // A null batch gives an empty dictionary, so receivers must expect the key to be absent.
    if (batch) info.set(kVLFileOperationBatchOperationKey, pf::Value(batch));
    return info;
}

void recordActivity(long activityType, long status, const pf::Dictionary& dictionary, const pf::Dictionary& source,
                    const pf::ErrorPtr& error) {
    const std::shared_ptr<VLActivityNotifications> a = activities();
    pf::Dictionary info = a->convertDictionaryForActivityNotification(dictionary);
    // A missing or non-date creation time adds nothing, which leaves whatever the conversion put
    // under that key.
    if (const pf::Value& created = source[kVLNotificationCreationTimeKey]; created.isDate()) {
        info.set(kVLNotificationCreationTimeKey, created);
    }
    // Set after the conversion, so it replaces a completion time carried over from the caller's
    // dictionary.
    info.set(kVLNotificationCompletionTimeKey, pf::Date::now());
    if (error) info.set(kVLErrorKey, pf::Value(error));
    a->addActivityNotification(activityType, status, info);
}

bool isCancellation(const pf::ErrorPtr& error) {
    // Code and domain must both match, because an error code has a meaning only within its domain.
    // A null error is not a cancellation.
    return error && error->domain() == kVLRQEHTTPRequestErrorDomain && error->code() == RQEErrorCodeCancelled;
}

}  // namespace vlfileops
