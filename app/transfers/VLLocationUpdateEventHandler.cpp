#include "app/transfers/VLLocationUpdateEventHandler.h"

#include "app/connection/VLPelloranConnectionManager.h"
#include "app/foundation/NSJSONSerialization+Additions.h"
#include "app/foundation/NSString_Additions+SettingsKeys.h"
#include "app/foundation/NSURL_Additions.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLFileLog.h"
#include "app/foundation/VLRedaction.h"
#include "app/netmanager/VLNetManager.h"
#include "app/webservice/VLWebServiceConstants.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/URLResponse.h"
#include "platform/net/URLSession.h"

namespace {

/// "host:port" of a base URL, as the connection manager takes its address.
std::optional<std::string> locationAddressOf(const pf::URL& url) {
    const std::optional<std::string> host = url.host();
    if (!host || host->empty()) return std::nullopt;
    const std::optional<long> port = url.port();
    return port ? *host + ":" + std::to_string(*port) : *host;
}

bool sameDeviceAddress(const pf::URLPtr& a, const pf::URLPtr& b) {
    if (!a || !b) return false;
    return locationAddressOf(*a) == locationAddressOf(*b) &&
           pf::lowercaseString(a->scheme().value_or("")) == pf::lowercaseString(b->scheme().value_or(""));
}

}  // namespace

std::shared_ptr<VLLocationUpdateEventHandler> VLLocationUpdateEventHandler::create() {
    auto handler = std::shared_ptr<VLLocationUpdateEventHandler>(new VLLocationUpdateEventHandler);
    if (auto stored =
            pf::UserDefaults::standardUserDefaults()->stringForKey(kUserDefaultsLastConnectedDeviceAddressKey))
        handler->lastConnectedDeviceAddress = pf::URL::URLWithString(*stored);
    return handler;
}

void VLLocationUpdateEventHandler::checkIfConnectionIsAvailableForDeviceWithAddress(
    const pf::URLPtr& address, std::function<void(bool shouldUpload)> completion) {
    const auto answer = [completion](bool shouldUpload) {
        pf::DispatchQueue::global(pf::DispatchQueue::Priority::High).async([completion, shouldUpload] {
            if (completion) completion(shouldUpload);
        });
    };
    const pf::URLPtr url = address ? address->URLByAppendingPathComponent("serviceStatus.psp") : nullptr;
    if (!url) {
        answer(false);
        return;
    }
    auto self = shared_from_this();
    auto session = pf::URLSession::sessionWithConfiguration(pf::URLSessionConfiguration::defaultSessionConfiguration());
    auto task = session->dataTaskWithRequest(
        pf::URLRequest::requestWithURL(url),
        [self, answer](const pf::Data& body, const pf::HTTPURLResponsePtr&, const pf::ErrorPtr& error) {
            bool shouldUpload = false;
            const pf::Value reply = error ? pf::Value() : JSONObjectWithDataProtected(&body, pf::JSONReadingOptions{});
            const pf::Dictionary* d = reply.dictionary();
            const std::string* stat = d ? (*d)[kVLWSStat].string() : nullptr;
            if (stat && pf::lowercaseString(*stat) == "ok") {
                const pf::Value& info = (*d)["data"]["info"];
                const std::string* reported = info["UID"].string();
                auto defaults = pf::UserDefaults::standardUserDefaults();
                const std::optional<std::string> stored =
                    defaults->stringForKey(kUserDefaultsLastConnectedDeviceUIDKey);
                const std::optional<std::string> uid = reported ? std::optional<std::string>(*reported) : std::nullopt;
                // Another device that answers at the old address is not the one the user set up.
                if (uid == stored) {
                    if (uid) {
                        self->lastConnectedDeviceUID = uid;
                        defaults->setObject(pf::Value(*uid), kUserDefaultsLastConnectedDeviceUIDKey);
                    } else {
                        defaults->removeObjectForKey(kUserDefaultsLastConnectedDeviceUIDKey);
                    }
                    defaults->synchronize();
                    shouldUpload = defaults->boolForKey(userDefaultsAutoUploadEnabledKeyForUID(uid));
                } else {
                    VLFileLog(VLLogLevelDebug, VLLogContextSys,
                              "Another device answers at the last device's address: no automatic upload");
                }
            }
            answer(shouldUpload);
        });
    task->resume();
    session->finishTasksAndInvalidate();
}

void VLLocationUpdateEventHandler::startUploadsFromBackgroundNotificaiton(std::function<void()> endTask) {
    auto self = shared_from_this();
    const pf::URLPtr address = lastConnectedDeviceAddress;
    checkIfConnectionIsAvailableForDeviceWithAddress(address, [self, address, endTask](bool shouldUpload) {
        if (!shouldUpload) {
            if (endTask) endTask();
            return;
        }
        pf::RunLoop::main().perform([address, endTask] {
            // The upload goes where the check was answered, nowhere else.
            if (!sameDeviceAddress(quillonBaseURL(), address)) {
                const std::optional<std::string> hostAndPort = address ? locationAddressOf(*address) : std::nullopt;
                if (!hostAndPort) {
                    if (endTask) endTask();
                    return;
                }
                VLPelloranConnectionManager::sharedInstance()->updateIP(*hostAndPort);
                if (!sameDeviceAddress(quillonBaseURL(), address)) {
                    VLFileLog(VLLogLevelDebug, VLLogContextSys, "The checked address %@ cannot be used",
                              pf::Value(VLRedactedURLString(address->absoluteString())));
                    if (endTask) endTask();
                    return;
                }
            }
            VLNetManager::sharedInstance()->autoUploadAllAssetsFromCameraRoll();
        });
    });
}
