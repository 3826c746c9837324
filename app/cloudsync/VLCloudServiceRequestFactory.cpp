/*
 * Wraps a cloud web service API object in a request that is driven by a selector string and an
 * argument array. The factory looks up the class name and builds the API object; start then
 * registers the request as the API's delegate, and perform casts the object to its concrete class
 * and matches the selector against that class's calls. Whichever finish method the API raises, the
 * result passes through report, which hands it to the stored callback and forgets that callback.
 * The request owns the API object, while the API is given only a weak reference back.
 */
#include "app/cloudsync/VLCloudServiceRequestFactory.h"

#include <functional>
#include <map>

#include "app/cloudsync/VLCloudAuthAPI.h"
#include "app/cloudsync/VLCloudDisableAPI.h"
#include "app/cloudsync/VLCloudGetRootFoldersAPI.h"
#include "app/cloudsync/VLCloudGetSyncFoldersAPI.h"
#include "app/cloudsync/VLCloudSetSyncFoldersAPI.h"
#include "app/cloudsync/VLCloudStatusAPI.h"
#include "app/cloudsync/VLCloudSyncStartStopAPI.h"
#include "app/cloudsync/VLCloudSyncStatusAPI.h"
#include "app/foundation/VLFileLog.h"

namespace {

/// One request object as the network manager holds it.
class VLCloudServiceRequest final : public VLCloudRequest,
                                    public VLCloudServiceAPIDelegate,
                                    public std::enable_shared_from_this<VLCloudServiceRequest> {
public:
    explicit VLCloudServiceRequest(std::shared_ptr<VLCloudServiceAPI> api) : api_(std::move(api)) {}
    ~VLCloudServiceRequest() override {
        // The weak delegate reference has already expired when a destructor runs, so nothing the
        // API does on cancel can reach this object through it.
        if (api_) api_->cancel();
    }

    void start(const std::string& method, const pf::Array& arguments, Callback callback) override {
        callback_ = std::move(callback);
        // shared_from_this needs an owning shared_ptr, which does not exist yet in the
        // constructor; that is why the delegate is set here. Passing it as a weak_ptr avoids an
        // ownership cycle with api_.
        api_->setDelegate(std::weak_ptr<VLWebServiceDelegate>(shared_from_this()));
        // A selector the class does not know is answered before start returns, so a caller must be
        // ready for its callback to run inside start. It then gets nullopt, whereas an API result
        // arrives as a dictionary.
        if (!perform(method, arguments)) {
            VLFileLog(VLLogLevelError, VLLogContextWebS, "Cloud request - %@ is not a call of %@", method,
                      api_->className());
            report(std::nullopt);
        }
    }
    void cancel() override {
        // Dropped before the API is cancelled, so a finish call raised during the cancel finds no
        // callback and goes nowhere.
        callback_ = nullptr;
        api_->cancel();
    }

    // The finish methods all end in report, because perform starts one call per start and the
    // caller already knows which one it asked for.
    void getCloudStatusFinished(const pf::Dictionary& r) override { report(r); }
    void cloudAuthFinished(const pf::Dictionary& r) override { report(r); }
    void cloudAuthorizeFinished(const pf::Dictionary& r) override { report(r); }
    void disableCloudFinished(const pf::Dictionary& r) override { report(r); }
    void getCloudFoldersFinished(const pf::Dictionary& r) override { report(r); }
    void getCloudSyncFoldersFinished(const pf::Dictionary& r) override { report(r); }
    void setCloudSyncFoldersFinished(const pf::Dictionary& r) override { report(r); }
    void startCloudSyncFinished(const pf::Dictionary& r) override { report(r); }
    void stopCloudSyncFinished(const pf::Dictionary& r) override { report(r); }
    void getCloudSyncStatusFinished(const pf::Dictionary& r) override { report(r); }
    void getCloudRootFoldersFinished(const pf::Dictionary& r) override { report(r); }

private:
    // A missing argument gives 0 instead of reading past the end, so a short argument array still
    // leads to a call.
    static long typeAt(const pf::Array& a, std::size_t i) {
        return i < a.size() ? static_cast<long>(a[i].integerValue()) : 0;
    }
    static std::string textAt(const pf::Array& a, std::size_t i) { return i < a.size() ? a[i].stringValue() : ""; }

    // Tries the concrete API classes in turn; the first cast that succeeds decides the outcome.
    // Returns true once a call was handed to the API, and false when the selector does not belong
    // to that class, in which case nothing was started.
    bool perform(const std::string& method, const pf::Array& a) {
        if (auto status = std::dynamic_pointer_cast<VLCloudStatusAPI>(api_)) {
            if (method != "getCloudStatus") return false;
            status->getCloudStatus();
            return true;
        }
        if (auto auth = std::dynamic_pointer_cast<VLCloudAuthAPI>(api_)) {
            if (method == "getCloudAuthUrlForCloudType:") {
                auth->getCloudAuthUrlForCloudType(typeAt(a, 0));
            } else if (method == "getCloudAuthorizedWithURL:cloudType:") {
                // Arguments are taken in selector order: here index 0 is the URL and index 1 the
                // cloud type, while the other calls with a cloud type may have it at index 0.
                auth->getCloudAuthorizedWithURL(textAt(a, 0), typeAt(a, 1));
            } else if (method == "setAuthorizedCloudService:refreshToken:andExpiryDate:") {
                auth->setAuthorizedCloudService(textAt(a, 0), textAt(a, 1), textAt(a, 2));
            } else {
                return false;
            }
            return true;
        }
        if (auto disable = std::dynamic_pointer_cast<VLCloudDisableAPI>(api_)) {
            if (method != "disableCloudType:deleteFiles:") return false;
            // With only one argument the delete flag is false, so files are deleted only on an
            // explicit request.
            disable->disableCloudType(typeAt(a, 0), a.size() > 1 && a[1].boolValue());
            return true;
        }
        if (auto folders = std::dynamic_pointer_cast<VLCloudGetSyncFoldersAPI>(api_)) {
            if (method == "getCloudFoldersForParentFolder:cloudType:") {
                // A first argument that is absent or not a string becomes nullopt, which keeps "no
                // parent given" apart from a parent that is an empty string.
                const std::optional<std::string> parent =
                    !a.empty() && a[0].isString() ? std::optional<std::string>(*a[0].string()) : std::nullopt;
                folders->getCloudFoldersForParentFolder(parent, typeAt(a, 1));
            } else if (method == "getCloudSyncFoldersForCloudType:") {
                folders->getCloudSyncFoldersForCloudType(typeAt(a, 0));
            } else {
                return false;
            }
            return true;
        }
        if (auto set = std::dynamic_pointer_cast<VLCloudSetSyncFoldersAPI>(api_)) {
            if (method != "setCloudSyncFolders:cloudType:") return false;
            std::vector<std::string> paths;
            // A first argument that is not an array leaves the list empty, and the call is still
            // made with it.
            if (const pf::Array* listed = !a.empty() ? a[0].array() : nullptr)
                for (const pf::Value& path : *listed) paths.push_back(path.stringValue());
            set->setCloudSyncFolders(paths, typeAt(a, 1));
            return true;
        }
        if (auto sync = std::dynamic_pointer_cast<VLCloudSyncStartStopAPI>(api_)) {
            if (method == "startSyncForCloudType:") {
                sync->startSyncForCloudType(typeAt(a, 0));
            } else if (method == "stopSyncForCloudType:") {
                sync->stopSyncForCloudType(typeAt(a, 0));
            } else {
                return false;
            }
            return true;
        }
        if (auto status = std::dynamic_pointer_cast<VLCloudSyncStatusAPI>(api_)) {
            if (method != "getSyncStatus") return false;
            status->getSyncStatus();
            return true;
        }
        if (auto roots = std::dynamic_pointer_cast<VLCloudGetRootFoldersAPI>(api_)) {
            if (method != "getCloudRootFolders") return false;
            roots->getCloudRootFolders();
            return true;
        }
        return false;
    }

    void report(const std::optional<pf::Dictionary>& result) {
        // One callback per request object; the network manager may drop this object meanwhile.
        const std::shared_ptr<VLCloudServiceRequest> keep = shared_from_this();
        // The callback is taken out of the member before it runs. A second finish call then finds
        // nothing to call, and a callback that starts this request again does not have its new
        // callback wiped afterwards.
        Callback callback = std::move(callback_);
        callback_ = nullptr;
        if (callback) callback(result);
    }

    std::shared_ptr<VLCloudServiceAPI> api_;
    Callback callback_;
};

}  // namespace

std::shared_ptr<VLCloudRequest> VLCloudServiceRequestFactory::makeRequest(const std::string& className) {
    // Built once, on the first call. The map holds creators and not objects, so each request gets
    // its own API object and cancelling one leaves the others alone.
    static const std::map<std::string, std::function<std::shared_ptr<VLCloudServiceAPI>()>> kClasses = {
        {"VLCloudStatusAPI", [] { return VLCloudStatusAPI::create(); }},
        {"VLCloudAuthAPI", [] { return VLCloudAuthAPI::create(); }},
        {"VLCloudDisableAPI", [] { return VLCloudDisableAPI::create(); }},
        {"VLCloudGetSyncFoldersAPI", [] { return VLCloudGetSyncFoldersAPI::create(); }},
        {"VLCloudSetSyncFoldersAPI", [] { return VLCloudSetSyncFoldersAPI::create(); }},
        {"VLCloudSyncStartStopAPI", [] { return VLCloudSyncStartStopAPI::create(); }},
        {"VLCloudSyncStatusAPI", [] { return VLCloudSyncStatusAPI::create(); }},
        {"VLCloudGetRootFoldersAPI", [] { return VLCloudGetRootFoldersAPI::create(); }},
    };
    const auto it = kClasses.find(className);
    if (it == kClasses.end()) return nullptr;
    return std::make_shared<VLCloudServiceRequest>(it->second());
}
