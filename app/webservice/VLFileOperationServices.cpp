#include "app/webservice/VLFileOperationServices.h"

#include "app/foundation/NSError_Additions.h"
#include "app/foundation/VLConstants.h"
#include "app/http/RQEConstants.h"
#include "app/webservice/VLFileOperationConstants.h"
#include "app/webservice/VLWebServiceServices.h"
#include "platform/foundation/NotificationCenter.h"

namespace vlfileops {

std::shared_ptr<VLFileOperationRecords> records() {
    return VLInstalledOrDefault<VLFileOperationRecords>();
}
std::shared_ptr<VLBatchOperationRegistry> registry() {
    return VLInstalledOrDefault<VLBatchOperationRegistry>();
}
std::shared_ptr<VLDeviceOwnership> ownership() {
    return VLInstalledOrDefault<VLDeviceOwnership>();
}
std::shared_ptr<VLActivityNotifications> activities() {
    return VLInstalledOrDefault<VLActivityNotifications>();
}
std::shared_ptr<VLFileOperationApplication> application() {
    return VLInstalledOrDefault<VLFileOperationApplication>();
}
std::shared_ptr<VLRenameServices> renames() {
    return VLInstalledOrDefault<VLRenameServices>();
}

void post(const std::string& name, const pf::Dictionary& userInfo) {
    pf::NotificationCenter::defaultCenter()->postNotificationName(name, nullptr, userInfo);
}

pf::Dictionary batchInfo(const VLBatchOperationPtr& batch) {
    pf::Dictionary info;
    if (batch) info.set(kVLFileOperationBatchOperationKey, pf::Value(batch));
    return info;
}

void recordActivity(long activityType, long status, const pf::Dictionary& dictionary, const pf::Dictionary& source,
                    const pf::ErrorPtr& error) {
    const std::shared_ptr<VLActivityNotifications> a = activities();
    pf::Dictionary info = a->convertDictionaryForActivityNotification(dictionary);
    if (const pf::Value& created = source[kVLNotificationCreationTimeKey]; created.isDate()) {
        info.set(kVLNotificationCreationTimeKey, created);
    }
    info.set(kVLNotificationCompletionTimeKey, pf::Date::now());
    if (error) info.set(kVLErrorKey, pf::Value(error));
    a->addActivityNotification(activityType, status, info);
}

bool isCancellation(const pf::ErrorPtr& error) {
    return error && error->domain() == kVLRQEHTTPRequestErrorDomain && error->code() == RQEErrorCodeCancelled;
}

}  // namespace vlfileops
