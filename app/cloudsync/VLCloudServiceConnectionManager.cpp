/*
 * Routes cloud operations by type to one of two records, one shared by both Dropbox types and one
 * for Google Drive, and keeps the records in step with the device. Requests leave through the
 * records or the network manager; answers return as notifications that three handlers turn into
 * record updates, and the two status handlers then ask for the root folders. Records are made only
 * once their type is found available, so every lookup copes with a missing one. Linking Google
 * Drive runs over its own session, and a generation number ties a token answer to the device it
 * was requested for.
 */
#include "app/cloudsync/VLCloudServiceConnectionManager.h"

#include <mutex>

#include "app/cloudsync/VLCloudSyncNeighbours.h"
#include "app/cloudsync/VLCloudSyncSettings.h"
#include "app/cloudsync/VLCloudTypes.h"
#include "app/connection/VLAPIVersionsManager.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/foundation/NSError_Additions.h"
#include "app/foundation/NSString_Additions+URLEncoding.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLFileLog.h"
#include "app/netmanager/VLNetManager.h"
#include "platform/foundation/DateFormatter.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/Locale.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/TimeZone.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLRequest.h"
#include "platform/net/URLResponse.h"
#include "platform/net/URLSession.h"

namespace {

constexpr char kManagerLogPrefix[] = "Cloud Services : ";
// The number under this key in a reply entry is used directly as a cloud type, so the device's
// service numbering and the kVLCloudType constants must agree.
constexpr char kServiceIDKey[] = "serviceID";
constexpr long kHTTPStatusOK = 200;

std::mutex& cloudManagerMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<VLCloudServiceConnectionManager>& cloudManagerSlot() {
    static std::shared_ptr<VLCloudServiceConnectionManager> slot;
    return slot;
}

std::shared_ptr<VLAPIVersionsManager> managerGates() {
    return VLAPIVersionsManager::sharedInstance();
}

// Callers pass fixed texts only. Keep it so: the server code, the client secret and the tokens
// pass through this class and must not reach the log.
void cloudManagerLog(const std::string& text) {
    VLFileLog(VLLogLevelDebug, VLLogContextWebS, "%@%@", kManagerLogPrefix, text);
}

// Turns a missing or non-text reply field into nullopt. The answer handlers store that result as
// it is, so a reply without "email", for example, clears the address kept before.
std::optional<std::string> textOf(const pf::Value& value) {
    if (const std::string* text = value.string()) return *text;
    return std::nullopt;
}

/// "key=value" pairs joined with "&", each value form-encoded.
std::string formBody(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string body;
    for (const auto& [name, value] : fields) {
        if (!body.empty()) body += "&";
        // Only the value is encoded. The name goes in as written, so field names must be plain
        // literals without "&", "=" or spaces. The pairs a/1 and b/2 give "a=1&b=2".
        body += name + "=" + encodedURLParameterString(value);
    }
    return body;
}

}  // namespace

// MARK: - The one manager

std::shared_ptr<VLCloudServiceConnectionManager> VLCloudServiceConnectionManager::sharedInstance() {
    std::lock_guard lock(cloudManagerMutex());
    std::shared_ptr<VLCloudServiceConnectionManager>& slot = cloudManagerSlot();
    if (!slot) {
        slot = std::make_shared<VLCloudServiceConnectionManager>();
        // Registration needs weak_from_this(), which is empty until a shared_ptr owns the object.
        // It therefore follows make_shared and cannot move into the constructor.
        slot->addObservers();
    }
    return slot;
}

void VLCloudServiceConnectionManager::resetSharedInstance() {
    // Declared outside the locked block so that the last reference is dropped after the mutex is
    // released. The mutex is not recursive: teardown code that reached sharedInstance() with the
    // lock held would deadlock.
    std::shared_ptr<VLCloudServiceConnectionManager> gone;
    {
        std::lock_guard lock(cloudManagerMutex());
        gone = std::move(cloudManagerSlot());
    }
    if (gone) gone->stopGetCloudSyncStatusTimer();
}

VLCloudServiceConnectionManager::VLCloudServiceConnectionManager() = default;

// Cancels a token exchange still running, unlike the start of a new exchange, which lets the old
// one finish. Its answer would find no manager to go to anyway, because the callbacks hold weak
// references.
VLCloudServiceConnectionManager::~VLCloudServiceConnectionManager() {
    if (getCloudSyncStatusTimer_) getCloudSyncStatusTimer_->invalidate();
    if (tokenSession_) tokenSession_->invalidateAndCancel();
}

// Subscribes one member function to each of the three answer notifications. The blocks hold the
// manager weakly, so a subscription does not keep it alive, and a notification that arrives after
// its end is ignored. The returned tokens are kept in observers_ for the manager's lifetime.
void VLCloudServiceConnectionManager::addObservers() {
    const auto center = pf::NotificationCenter::defaultCenter();
    std::weak_ptr<VLCloudServiceConnectionManager> weak = weak_from_this();
    auto observe = [&](const char* name, void (VLCloudServiceConnectionManager::*handler)(const pf::Dictionary&)) {
        observers_.push_back(center->addObserverForName(name, nullptr, [weak, handler](const pf::Notification& n) {
            if (auto self = weak.lock()) ((*self).*handler)(n.userInfo());
        }));
    };
    observe(kVLGetCloudStatusFinishedNotification, &VLCloudServiceConnectionManager::getCloudStatusRequestFinished);
    observe(kVLGetDropboxSyncStatusFinishedNotification,
            &VLCloudServiceConnectionManager::getCloudSyncStatusRequestFinished);
    observe(kVLGetCloudRootFoldersFinishedNotification,
            &VLCloudServiceConnectionManager::getCloudRootFoldersRequestFinished);
}

// MARK: - Aggregates

bool VLCloudServiceConnectionManager::newSyncActivity() const {
    return (dropboxService_ && dropboxService_->newSyncActivity()) ||
           (googleDriveService_ && googleDriveService_->newSyncActivity());
}

bool VLCloudServiceConnectionManager::syncInProgress() const {
    return (dropboxService_ && dropboxService_->syncInProgress()) ||
           (googleDriveService_ && googleDriveService_->syncInProgress());
}

// Gives key-based readers the computed aggregates and the records by name. A record not made yet
// reads as an empty value instead of an object wrapping a null pointer. Names not handled here go
// to the base class.
pf::Value VLCloudServiceConnectionManager::valueForKey(const std::string& key) const {
    if (key == "newSyncActivity") return newSyncActivity();
    if (key == "syncInProgress") return syncInProgress();
    if (key == "dropboxService") return dropboxService_ ? pf::Value(pf::ObjectPtr(dropboxService_)) : pf::Value();
    if (key == "googleDriveService")
        return googleDriveService_ ? pf::Value(pf::ObjectPtr(googleDriveService_)) : pf::Value();
    return pf::Observable::valueForKey(key);
}

// Names the record properties that each aggregate is computed from: "syncInProgress" depends on
// "dropboxService.syncInProgress" and "googleDriveService.syncInProgress". A new record type has
// to be added here as well as in the two getters, or its changes would go unannounced.
std::vector<std::string> VLCloudServiceConnectionManager::keyPathsForValuesAffectingValueForKey(
    const std::string& key) const {
    if (key == "newSyncActivity" || key == "syncInProgress")
        return {"dropboxService." + key, "googleDriveService." + key};
    return pf::Observable::keyPathsForValuesAffectingValueForKey(key);
}

// MARK: - Clients

std::string VLCloudServiceConnectionManager::getTessalyClientID() {
    return VLGoogleOAuthClientForDeviceKind(kVLTessalyDeviceKind).clientID;
}

std::string VLCloudServiceConnectionManager::getObrantClientID() {
    return VLGoogleOAuthClientForDeviceKind(0).clientID;
}

// Every kind other than kVLTessalyDeviceKind, including whatever is reported with no device
// connected, gets the client of kind 0.
std::string VLCloudServiceConnectionManager::serverClientIDForConnectedDevice() {
    const long kind = VLPelloranConnectionManager::sharedInstance()->connectedZRVType();
    return kind == kVLTessalyDeviceKind ? getTessalyClientID() : getObrantClientID();
}

// MARK: - Availability and questions

bool VLCloudServiceConnectionManager::isDropboxAvailable() const {
    return managerGates()->isGetCloudStatusSupported();
}

bool VLCloudServiceConnectionManager::isGoogleDriveAvailable() const {
    return managerGates()->isGetCloudStatusSupported();
}

bool VLCloudServiceConnectionManager::isMarrowindDropboxAvailable() const {
    return managerGates()->isGetDropboxStatusSupported();
}

// More than a question: the answer handlers call it just for its side effect, to have the record
// in place before they look it up. An existing record is kept, even when the type is no longer
// available, and an unknown type gives false and makes nothing.
bool VLCloudServiceConnectionManager::isCloudServiceSupported(long cloudType) {
    switch (cloudType) {
        case kVLCloudTypeDropbox:
        case kVLCloudTypeMarrowindDropbox: {
            const bool available =
                cloudType == kVLCloudTypeDropbox ? isDropboxAvailable() : isMarrowindDropboxAvailable();
            // Both Dropbox types fill the same slot, so whichever is found available first makes
            // the record and the other reuses it. It is stored through setValue under its key, not
            // by plain assignment, because the aggregates are observed through key paths that
            // begin with that key.
            if (available && !dropboxService_) setValue("dropboxService", dropboxService_, VLDropboxService::create());
            return available;
        }
        case kVLCloudTypeGoogleDrive: {
            const bool available = isGoogleDriveAvailable();
            if (available && !googleDriveService_)
                setValue("googleDriveService", googleDriveService_, VLGoogleDriveService::create());
            return available;
        }
        default:
            return false;
    }
}

// A pure lookup that makes nothing. The result is null for an unknown type and also for a known
// type whose record has not been made yet, so each caller checks it.
VLCloudServicePtr VLCloudServiceConnectionManager::recordForType(long cloudType) const {
    switch (cloudType) {
        case kVLCloudTypeDropbox:
        case kVLCloudTypeMarrowindDropbox:
            return dropboxService_;
        case kVLCloudTypeGoogleDrive:
            return googleDriveService_;
        default:
            return nullptr;
    }
}

// Needs the type to be available now as well as a linked record. The two Dropbox types share a
// record but have separate availability checks, so one can answer true while the other answers
// false. isDropboxLoggedIn and isGoogleDriveLoggedIn look at the record alone.
bool VLCloudServiceConnectionManager::isLoggedIn(long cloudType) const {
    bool available = false;
    switch (cloudType) {
        case kVLCloudTypeDropbox:
            available = isDropboxAvailable();
            break;
        case kVLCloudTypeGoogleDrive:
            available = isGoogleDriveAvailable();
            break;
        case kVLCloudTypeMarrowindDropbox:
            available = isMarrowindDropboxAvailable();
            break;
        default:
            return false;
    }
    const VLCloudServicePtr record = recordForType(cloudType);
    return available && record && record->isLoggedIn();
}

// New activity counts as syncing too, so this is true whenever either aggregate, newSyncActivity
// or syncInProgress, is true.
bool VLCloudServiceConnectionManager::duringSync() const {
    auto busy = [](const VLCloudServicePtr& r) { return r && (r->syncInProgress() || r->newSyncActivity()); };
    return busy(dropboxService_) || busy(googleDriveService_);
}

// The "all" type belongs to no single record and is answered from both. Any other type sees its
// own record only: while just Google Drive syncs, a Dropbox type gives false.
bool VLCloudServiceConnectionManager::duringSyncForCloudType(long cloudType) const {
    if (cloudType == kVLCloudTypeAll) return duringSync();
    const VLCloudServicePtr record = recordForType(cloudType);
    return record && (record->syncInProgress() || record->newSyncActivity());
}

std::string VLCloudServiceConnectionManager::emailForCloudType(long cloudType) const {
    const VLCloudServicePtr record = recordForType(cloudType);
    return record ? record->email().value_or("") : "";
}

// Distinguishes two kinds of "nothing". A known type without a record gives nullopt, as does a
// record without an address, while an unknown type gives an empty string. Callers that test only
// has_value() would take the unknown type for an answer.
std::optional<std::string> VLCloudServiceConnectionManager::cloudRootFolderUrlForType(long cloudType) const {
    const VLCloudServicePtr record = recordForType(cloudType);
    if (!record)
        return cloudType == kVLCloudTypeGoogleDrive || cloudType == kVLCloudTypeDropbox ||
                       cloudType == kVLCloudTypeMarrowindDropbox
                   ? std::nullopt
                   : std::optional<std::string>("");
    return record->cloudRootFolderUrl();
}

std::string VLCloudServiceConnectionManager::cloudRootFolderNameForType(long cloudType) const {
    const VLCloudServicePtr record = recordForType(cloudType);
    return record ? record->cloudRootFolder().value_or("") : "";
}

// The outer nullopt covers a missing record as well as a record that has no folder list, so it
// must not be read as "no folders".
std::optional<pf::Array> VLCloudServiceConnectionManager::currentCloudFoldersForCloudType(long cloudType) const {
    const VLCloudServicePtr record = recordForType(cloudType);
    return record ? record->cloudFolders() : std::nullopt;
}

std::optional<pf::Array> VLCloudServiceConnectionManager::currentCloudSyncFoldersForCloudType(long cloudType) const {
    const VLCloudServicePtr record = recordForType(cloudType);
    return record ? record->cloudSyncFoldersArray() : std::nullopt;
}

bool VLCloudServiceConnectionManager::isDropboxLoggedIn() const {
    return dropboxService_ && dropboxService_->isLoggedIn();
}

bool VLCloudServiceConnectionManager::isGoogleDriveLoggedIn() const {
    return googleDriveService_ && googleDriveService_->isLoggedIn();
}

// MARK: - Device calls

bool VLCloudServiceConnectionManager::postponed() const {
    return VLPelloranConnectionManager::sharedInstance()->shouldPostponeDeviceCalls();
}

// A postponed call is dropped, not queued. Nothing here sends it later; the caller has to ask
// again.
void VLCloudServiceConnectionManager::getCloudStatus() {
    if (postponed()) return;
    VLNetManager::sharedInstance()->getCloudStatus();
}

void VLCloudServiceConnectionManager::getCloudRootFolders() {
    if (postponed()) return;
    VLNetManager::sharedInstance()->getCloudRootFolders();
}

void VLCloudServiceConnectionManager::getCloudSyncStatus() {
    if (postponed()) return;
    VLNetManager::sharedInstance()->getSyncStatus();
}

// Only the Dropbox types link through an authorization address. For Google Drive this does
// nothing, as its link goes through requestGoogleAccessTokenForZRVForUser. Without a Dropbox
// record the call is dropped and no answer follows.
void VLCloudServiceConnectionManager::getCloudAuthUrlForCloudType(long cloudType) {
    if (cloudType != kVLCloudTypeDropbox && cloudType != kVLCloudTypeMarrowindDropbox) return;
    if (dropboxService_) dropboxService_->getCloudAuthUrl();
}

void VLCloudServiceConnectionManager::getCloudAuthorizedWithURL(const std::string& url, long cloudType) {
    if (cloudType != kVLCloudTypeDropbox && cloudType != kVLCloudTypeMarrowindDropbox) return;
    if (dropboxService_) dropboxService_->getCloudAuthorizedWithURL(url);
}

void VLCloudServiceConnectionManager::disableCloudWithDeleteFiles(bool deleteFiles, long cloudType) {
    if (const VLCloudServicePtr record = recordForType(cloudType)) record->disableCloudWithDeleteFiles(deleteFiles);
}

void VLCloudServiceConnectionManager::getCloudFoldersForCloudType(long cloudType) {
    if (postponed()) return;
    if (const VLCloudServicePtr record = recordForType(cloudType)) record->getCloudFolders();
}

void VLCloudServiceConnectionManager::getCloudFoldersForParentFolder(const std::string& parentFolder, long cloudType) {
    if (postponed()) return;
    if (const VLCloudServicePtr record = recordForType(cloudType)) record->getCloudFoldersForParentFolder(parentFolder);
}

void VLCloudServiceConnectionManager::setCloudSyncFolders(const std::vector<std::string>& folders, long cloudType) {
    if (const VLCloudServicePtr record = recordForType(cloudType)) record->setCloudSyncFolders(folders);
}

void VLCloudServiceConnectionManager::getCloudSyncFoldersForCloudType(long cloudType) {
    if (const VLCloudServicePtr record = recordForType(cloudType)) record->getCloudSyncFolders();
}

void VLCloudServiceConnectionManager::cancelGetCloudFoldersRequestForCloudType(long cloudType) {
    if (const VLCloudServicePtr record = recordForType(cloudType)) record->cancelGetCloudFoldersRequest();
}

// Starting and stopping by hand exists for the Marrowind type only. The plain Dropbox type is
// ignored although it shares the same record, so the check must stay on the type and not on the
// record.
void VLCloudServiceConnectionManager::startSyncForCloudType(long cloudType) {
    if (cloudType == kVLCloudTypeMarrowindDropbox && dropboxService_) dropboxService_->startCloudSync();
}

void VLCloudServiceConnectionManager::cancelSyncForCloudType(long cloudType) {
    if (cloudType == kVLCloudTypeMarrowindDropbox && dropboxService_) dropboxService_->stopCloudSync();
}

void VLCloudServiceConnectionManager::setGoogleAccessTokenOnDevice(const std::string& accessToken,
                                                                   const std::string& refreshToken,
                                                                   const std::string& expiryDate) {
    VLNetManager::sharedInstance()->setGoogleDriveAccessToken(accessToken, refreshToken, pf::Value(expiryDate));
}

// MARK: - Answers

void VLCloudServiceConnectionManager::getCloudStatusRequestFinished(const pf::Dictionary& info) {
    if (!info[kVLSuccessKey].boolValue()) return;
    if (const pf::Array* services = info["services"].array()) {
        for (const pf::Value& entry : *services) {
            const pf::Dictionary* service = entry.dictionary();
            if (!service) continue;
            const long serviceID = static_cast<long>((*service)[kServiceIDKey].integerValue());
            const pf::Value& linkedValue = (*service)["isLinked"];
            const bool linked = linkedValue.hasValue() && linkedValue.boolValue();
            // Called for the record it may create; the result is not needed. For an unavailable
            // type without a record, the null check below skips the entry.
            isCloudServiceSupported(serviceID);
            long task = 0;
            VLCloudServicePtr record;
            if (serviceID == kVLCloudTypeDropbox || serviceID == kVLCloudTypeMarrowindDropbox) {
                record = dropboxService_;
                task = kVLDropboxSetUpTaskIdentifier;
            } else if (serviceID == kVLCloudTypeGoogleDrive) {
                record = googleDriveService_;
                task = kVLGoogleDriveSetUpTaskIdentifier;
            }
            if (!record) continue;
            record->setIsLoggedIn(linked);
            // Overwrites the address every time, so an entry without an "email" text empties it.
            record->setEmail(textOf((*service)["email"]));
            // A linked account completes the set-up reminder for its service. An unlinked one does
            // not bring the reminder back.
            if (linked) cloudSyncNeighbours()->markNotificationAsCompleteForIdentifier(task);
        }
    }
    getCloudRootFolders();
}

void VLCloudServiceConnectionManager::getCloudSyncStatusRequestFinished(const pf::Dictionary& info) {
    const pf::Array* items = info["items"].array();
    // A failed poll changes nothing; the poll runs on.
    if (!items) return;
    if (info[kVLSuccessKey].boolValue()) {
        for (const pf::Value& entry : *items) {
            const pf::Dictionary* item = entry.dictionary();
            if (!item) continue;
            const long serviceID = static_cast<long>((*item)[kServiceIDKey].integerValue());
            // As in the status handler, this makes the record on demand, so a sync status that
            // arrives before the first cloud status is not lost.
            isCloudServiceSupported(serviceID);
            const VLCloudServicePtr record = recordForType(serviceID);
            if (!record) continue;
            record->setNewSyncActivity((*item)["newSyncActivity"].boolValue());
            record->setSyncInProgress((*item)["syncInProgress"].boolValue());
        }
    }
    cloudSyncNeighbours()->reloadDataForCurrentController(false);
    // Each handled poll answer thus refreshes the root folders too. The chain ends there, since
    // the root folder handler sends no further request.
    getCloudRootFolders();
}

// The last step of the chain: it stores name and address and asks for nothing more. Records not
// mentioned in the items keep their values, while a mentioned one loses a name or address that its
// entry lacks.
void VLCloudServiceConnectionManager::getCloudRootFoldersRequestFinished(const pf::Dictionary& info) {
    const pf::Array* items = info["items"].array();
    if (!items || !info[kVLSuccessKey].boolValue()) return;
    for (const pf::Value& entry : *items) {
        const pf::Dictionary* item = entry.dictionary();
        if (!item) continue;
        const long serviceID = static_cast<long>((*item)[kServiceIDKey].integerValue());
        isCloudServiceSupported(serviceID);
        const VLCloudServicePtr record = recordForType(serviceID);
        if (!record) continue;
        record->setCloudRootFolder(textOf((*item)["name"]));
        record->setCloudRootFolderUrl(textOf((*item)["url"]));
    }
}

// MARK: - The poll

void VLCloudServiceConnectionManager::startGetCloudSyncStatusTimer() {
    // A second start keeps the running timer, so repeated calls neither double the poll nor send
    // an extra first request.
    if (getCloudSyncStatusTimer_) return;
    std::weak_ptr<VLCloudServiceConnectionManager> weak = weak_from_this();
    // The weak reference keeps the timer from holding the manager alive. A tick during a
    // postponement sends nothing, and the poll simply tries again at the next tick, 90 seconds
    // later.
    getCloudSyncStatusTimer_ = pf::Timer::scheduledTimer(kSyncStatusPollInterval, true, [weak](pf::Timer&) {
        if (auto self = weak.lock()) self->getCloudSyncStatus();
    });
    // The first request goes out at once.
    getCloudSyncStatusTimer_->fire();
}

void VLCloudServiceConnectionManager::stopGetCloudSyncStatusTimer() {
    if (getCloudSyncStatusTimer_ && getCloudSyncStatusTimer_->isValid()) getCloudSyncStatusTimer_->invalidate();
    // The pointer has to be cleared as well as the timer invalidated, because
    // startGetCloudSyncStatusTimer returns early while it is set and the poll could not start
    // again.
    getCloudSyncStatusTimer_.reset();
}

void VLCloudServiceConnectionManager::clearForNewPelloranCommunication() {
    stopGetCloudSyncStatusTimer();
    // Makes a token exchange still under way stale. The request itself is not cancelled; its
    // answer is refused in tokensReceived.
    ++exchangeGeneration_;
    if (dropboxService_) dropboxService_->clearData();
    if (googleDriveService_) googleDriveService_->clearData();
}

// MARK: - Google Drive tokens

std::string VLCloudServiceConnectionManager::expiryTextForDate(pf::Date date) {
    // Fixed locale, calendar and zone: the device parses this text.
    pf::DateFormatter formatter;
    formatter.setLocale(pf::Locale::posix());
    formatter.setTimeZone(pf::TimeZone::gmt());
    formatter.setDateFormat("yyyy-MM-dd'T'HH:mm:ss'Z'");
    return formatter.stringFromDate(date);
}

// Posts under the token notification's name, so exchanges that end before the device is asked
// reach the same listeners as the device's own answer. The error is present on failure only.
void VLCloudServiceConnectionManager::postGoogleTokenResult(bool success) {
    pf::Dictionary info{{kVLSuccessKey, success}, {"cloudType", static_cast<unsigned long>(kVLCloudTypeGoogleDrive)}};
    if (!success) info.set(kVLErrorKey, pf::Value(defaultCloudAPIError()));
    pf::NotificationCenter::defaultCenter()->postNotificationName(kVLCloudServiceSetGoogleTokenFinishedNotification,
                                                                  nullptr, info);
}

void VLCloudServiceConnectionManager::requestGoogleAccessTokenForZRVForUser(const pf::GoogleSignInUserPtr& user) {
    // Each early exit below posts a result first. A new exit must do the same, or the screen
    // waiting for the notification would hear nothing.
    if (!user || user->serverAuthCode.empty()) {
        cloudManagerLog("no server code to exchange");
        postGoogleTokenResult(false);
        return;
    }
    // The connected device holds a token already: nothing to exchange. Decided per
    // device, so that linking another device still exchanges.
    if (googleDriveService_ && googleDriveService_->isLoggedIn()) {
        cloudManagerLog("Google Drive is linked on this device");
        postGoogleTokenResult(true);
        return;
    }
    const std::string endpoint = VLGoogleTokenEndpoint();
    const pf::URLPtr url = pf::URL::URLWithString(endpoint);
    // The scheme is compared in lower case because schemes ignore case, so "HTTPS" passes too. The
    // host is checked separately, as an address can parse without one.
    if (!url || pf::lowercaseString(url->scheme().value_or("")) != "https" || !url->host()) {
        // The code and the client secret go to an HTTPS endpoint only.
        cloudManagerLog("the token endpoint is not an HTTPS address");
        postGoogleTokenResult(false);
        return;
    }
    const VLGoogleOAuthClient client =
        VLGoogleOAuthClientForDeviceKind(VLPelloranConnectionManager::sharedInstance()->connectedZRVType());
    const std::string body = formBody({{"grant_type", "authorization_code"},
                                       {"client_id", client.clientID},
                                       {"client_secret", client.clientSecret},
                                       {"redirect_uri", ""},
                                       {"access_type", "offline"},
                                       {"code", user->serverAuthCode}});
    auto request = pf::URLRequest::requestWithURL(url);
    request->setHTTPMethod("POST");
    request->setValueForHTTPHeaderField(std::string("application/x-www-form-urlencoded"), "Content-Type");
    request->setHTTPBody(pf::Data(body.begin(), body.end()));
    cloudManagerLog("token exchange started");

    // Invalidation lets an exchange already running finish and report, then releases the old
    // session. Two quick calls for the same device can therefore both deliver an answer.
    if (tokenSession_) tokenSession_->finishTasksAndInvalidate();
    tokenSession_ =
        pf::URLSession::sessionWithConfiguration(pf::URLSessionConfiguration::defaultSessionConfiguration());
    std::weak_ptr<VLCloudServiceConnectionManager> weak = weak_from_this();
    // Captured when the request starts and compared when it is answered. If the exchange starts at
    // generation 3 and a new device raises the field to 4, the answer still carries 3 and is
    // refused.
    const long generation = exchangeGeneration_;
    auto task = tokenSession_->dataTaskWithRequest(
        request,
        [weak, generation](const pf::Data& data, const pf::HTTPURLResponsePtr& response, const pf::ErrorPtr& error) {
            // Stays empty for a transport error, a status other than 200 or an incomplete reply,
            // so tokensReceived has one failure case to handle. When set, it holds exactly three
            // texts in a fixed order: access token, refresh token, expiry.
            std::optional<std::vector<std::string>> tokens;
            if (!error && response && response->statusCode() == kHTTPStatusOK) {
                const pf::Value reply = pf::JSON::JSONObjectWithData(data);
                const std::string* access = reply["access_token"].string();
                const std::string* refresh = reply["refresh_token"].string();
                const pf::Value& expiresIn = reply["expires_in"];
                // All three fields are required. The boolean check keeps a JSON true from passing
                // as a lifetime in seconds.
                if (access && refresh && expiresIn.isNumber() && !expiresIn.isBool()) {
                    // The reply gives a lifetime, not a date, so the expiry counts from the moment
                    // of reading: 3600 read at 10:00:00 UTC gives a text ending in "T11:00:00Z".
                    const pf::Date expiry = pf::Date::now().dateByAddingTimeInterval(expiresIn.doubleValue());
                    tokens = std::vector<std::string>{*access, *refresh, expiryTextForDate(expiry)};
                }
            }
            // The generation and the records belong to the main thread, so the answer is judged
            // there. The block holds the manager weakly again, as it may go away during the hop.
            pf::RunLoop::main().perform([weak, generation, tokens = std::move(tokens)] {
                if (auto self = weak.lock()) self->tokensReceived(tokens, generation);
            });
        });
    task->resume();
}

void VLCloudServiceConnectionManager::tokensReceived(const std::optional<std::vector<std::string>>& tokens,
                                                     long generation) {
    if (!tokens) {
        cloudManagerLog("token exchange failed");
        postGoogleTokenResult(false);
        return;
    }
    if (generation != exchangeGeneration_) {
        // Another device came meanwhile: these tokens were not asked for it.
        cloudManagerLog("token exchange answered for another device");
        postGoogleTokenResult(false);
        return;
    }
    // The device may have been linked while the exchange ran, for example through a cloud status
    // answer. The new tokens are then dropped and success is reported.
    if (googleDriveService_ && googleDriveService_->isLoggedIn()) {
        postGoogleTokenResult(true);
        return;
    }
    cloudManagerLog("token exchange finished");
    // Posts no result here: success is known only once the device has taken the tokens, so the
    // notification is left to the network manager's call. The indexes follow the order in which
    // the reply block filled the list.
    setGoogleAccessTokenOnDevice((*tokens)[0], (*tokens)[1], (*tokens)[2]);
}
