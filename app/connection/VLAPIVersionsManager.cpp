/*
 * Fetches the list of calls that the connected device offers, then answers from it, or from the
 * device's firmware and model, whether a feature or a sort order can be used. A request started by
 * getAPIVersions ends in requestFinished, which publishes a new list and then starts the follow-up
 * calls, or in requestFailed, which clears the list once retries are used up. Feature gates read
 * the list through listed, isSupportedAPI and isRevisionOfAPI; while there is no list, listed
 * turns to a rule on the connection manager. The sort rules combine these gates with firmware
 * tests. The list is replaced as a whole under listMutex_, while the shared instance has a mutex
 * of its own.
 */
#include "app/connection/VLAPIVersionsManager.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>
#include <vector>

#include "app/connection/VLConnectionNeighbours.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/foundation/VLJSONUtils.h"
#include "app/foundation/VLVersionComparator.h"
#include "app/webservice/VLDeviceReply.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Strings.h"

namespace {

// A function-local static is built on first use, so the mutex is ready even if another file's
// static initialiser asks for the instance early.
std::mutex& instanceMutex() {
    static std::mutex m;
    return m;
}
// Hands out a bare reference, so callers must hold instanceMutex() for as long as they read or
// change the slot.
std::shared_ptr<VLAPIVersionsManager>& instanceSlot() {
    static std::shared_ptr<VLAPIVersionsManager> s;
    return s;
}

// Asked for anew at each use, so no pointer to the connection manager is kept here between calls.
std::shared_ptr<VLPelloranConnectionManager> connectionManager() {
    return VLPelloranConnectionManager::sharedInstance();
}

// Keeps "no usable text" apart from an empty string: whatever sanitiseString does not turn into a
// string becomes nullopt, and the tests on names and revisions rely on that.
std::optional<std::string> textOf(const pf::Value& value) {
    const pf::Value text = VLJSONUtils::sanitiseString(value);
    return text.isString() ? std::optional<std::string>(text.stringValue()) : std::nullopt;
}

/// The call name cut at its first ".psp".
std::string_view callName(std::string_view call) {
    // "createPlaylist.psp" becomes "createPlaylist". Only the asked-for call is cut, not the names
    // in the device's list, so an entry matches only if it carries no suffix. The result is a view
    // into the argument and must not outlive it.
    const std::size_t suffix = call.find(".psp");
    return suffix == std::string_view::npos ? call : call.substr(0, suffix);
}

// Empty text is refused explicitly because all_of is true for an empty range; that is what rejects
// "1..2" and "2." as dotted numbers. The unsigned char parameter matters because isdigit is
// undefined for negative char values.
bool allDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// The last digit always stays, so "000" becomes "0" and not an empty view. Without leading zeros,
// the longer of two digit runs is the larger number, which revisionSatisfies builds on.
std::string_view withoutLeadingZeros(std::string_view s) {
    while (s.size() > 1 && s.front() == '0') s.remove_prefix(1);
    return s;
}

/// The parts of "12", "2.10" or "1.0.3"; none unless every part is digits.
std::optional<std::vector<std::string_view>> dottedNumberParts(std::string_view s) {
    std::vector<std::string_view> parts;
    while (true) {
        // With no dot left, find gives npos and substr then takes the whole rest, so the last part
        // needs no special case. "2.10" gives "2" and "10". The parts point into the caller's
        // text, which must stay alive while they are used.
        const std::size_t dot = s.find('.');
        const std::string_view part = s.substr(0, dot);
        if (!allDigits(part)) return std::nullopt;
        parts.push_back(part);
        if (dot == std::string_view::npos) return parts;
        // Steps over the dot as well. After a trailing dot the rest is empty, and the next round
        // rejects it instead of accepting a missing part.
        s.remove_prefix(dot + 1);
    }
}

/// A revision asked for by one of the sort rules or gates.
constexpr char kRevision1[] = "1";
constexpr char kRevision2[] = "2";
// The firmware thresholds below are tested against the device's own firmware revision, while
// kRevision1 and kRevision2 are tested against the revision of a single call in the list.
constexpr char kQuillonEnhancedFirmware[] = "2.3.0.0";
constexpr char kQuillonSortFirmware[] = "2.1.0.000";
// The "-F" ending is the mark that apiVersionGreaterOrEqualTo looks for, in lower case, to tell a
// Talmet revision from the others.
constexpr char kTalmetSortFirmware[] = "2013.0321.0163-F";
constexpr char kMusicGroupsFirmware[] = "1.3.0.000";
constexpr char kMusicGroupsTalmetFirmware[] = "0.0.0.000";

}  // namespace

// Entries.

std::shared_ptr<VLAPIItem> VLAPIItem::apiItem() {
    return std::make_shared<VLAPIItem>();
}

std::shared_ptr<VLAPIItem> VLAPIItem::itemWithDictionary(const pf::Value& dictionary) {
    std::shared_ptr<VLAPIItem> item = apiItem();
    item->setupWithDictionary(dictionary);
    return item;
}

// Assigns all three fields, so filling an item a second time leaves nothing behind from the first
// dictionary. No field is required: an item without a name is kept in the list but matches no
// call.
void VLAPIItem::setupWithDictionary(const pf::Value& dictionary) {
    name = textOf(dictionary["name"]);
    compatibleRevision = textOf(dictionary["compatibleRevision"]);
    revisionAPI = textOf(dictionary["revisionAPI"]);
}

std::string VLAPIItem::description() const {
    return pf::format("API item with name: %@ Compatible revision: %@ Revision API: %@", name.value_or("(null)"),
                      compatibleRevision.value_or("(null)"), revisionAPI.value_or("(null)"));
}

// Follow-up calls that land on the connection manager's device work.

// The instance and its list.

std::shared_ptr<VLAPIVersionsManager> VLAPIVersionsManager::sharedInstance() {
    // The test and the creation share one lock, so two threads asking first at the same moment get
    // the same instance.
    std::lock_guard lock(instanceMutex());
    if (!instanceSlot()) instanceSlot() = std::shared_ptr<VLAPIVersionsManager>(new VLAPIVersionsManager);
    return instanceSlot();
}

void VLAPIVersionsManager::resetSharedInstance() {
    // The request is cancelled before the slot lets go, because other holders of the pointer may
    // keep the object alive. The lock is held during cancel(), and std::mutex is not recursive, so
    // nothing that cancel() runs on this thread may call sharedInstance().
    std::lock_guard lock(instanceMutex());
    if (instanceSlot()) instanceSlot()->cancel();
    instanceSlot().reset();
}

// Registers this one object as the provider of both gate interfaces. It must already be owned by a
// shared_ptr, since shared_from_this throws otherwise; calling this from a constructor would fail.
// The inner cast goes down to this class, the outer one to the interface.
void VLAPIVersionsManager::installServices() {
    VLWebServiceFeatureGatesProvider::setCurrent(std::static_pointer_cast<VLWebServiceFeatureGates>(
        std::static_pointer_cast<VLAPIVersionsManager>(shared_from_this())));
    VLAdministrationGatesProvider::setCurrent(std::static_pointer_cast<VLAdministrationGates>(
        std::static_pointer_cast<VLAPIVersionsManager>(shared_from_this())));
}

// Returns a copy of the pointer, so a caller can walk its list without the lock even if a new one
// is published meanwhile. Null means that no list is known, which differs from an empty list: with
// null the gates may fall back on firmware rules, with an empty list they refuse.
std::shared_ptr<const VLAPIVersionsManager::APIList> VLAPIVersionsManager::availableAPIs() const {
    std::lock_guard lock(listMutex_);
    return availableAPIs_;
}

// Passing null is allowed and takes the gates back to their fallback rules.
void VLAPIVersionsManager::setAvailableAPIs(std::shared_ptr<const APIList> list) {
    std::lock_guard lock(listMutex_);
    availableAPIs_ = std::move(list);
}

// Does not itself clear the published list, so the gates can go on answering from the earlier one
// until the reply is handled.
void VLAPIVersionsManager::getAPIVersions() {
    // A fresh request: the replaced one is dropped and its retries start anew.
    dropRunningRequest();
    retryCount_ = 0;
    VLWebServiceCall call;
    call.endpoint = kEndpoint;
    // requestFailed compares this tag to decide whether a final failure may clear the list.
    call.tag = kAPIVersionsTag;
    call.requestLogFormat = "API versions request %@";
    startCall("getAPIVersions", call);
}

void VLAPIVersionsManager::requestFinished(const VLWebServiceResponse& response) {
    const VLDeviceReply reply = VLDeviceReply::parse(response.body);
    // A reply that arrives but reports an error takes the same path as a failed transfer, so it is
    // retried too and leaves the current list alone for now.
    if (!reply.isOK()) {
        requestFailed(response);
        return;
    }
    // The list is filled privately and published only when complete, so no reader sees half of it.
    auto list = std::make_shared<APIList>();
    const pf::Value& items = reply.data()["items"];
    // If "items" is missing or not an array, an empty list is still published. The gates built on
    // listed then refuse their calls instead of falling back on the firmware.
    if (const pf::Array* entries = items.array()) {
        for (const pf::Value& entry : *entries) list->push_back(VLAPIItem::itemWithDictionary(entry));
    }
    // Must come before the follow-ups: the hostname and connected-network gates below read the
    // list just published, and would otherwise judge by the earlier one or by none.
    setAvailableAPIs(std::move(list));

    const std::shared_ptr<VLAPIVersionsFollowUps> next = VLAPIVersionsFollowUpsProvider::required();
    // Without a follow-up provider the new list still stands; only the calls that come after it
    // are left out.
    if (!next) return;
    next->handleClientDeviceRegistration();
    if (isGetHostnameAPIAvailable()) next->getHostname();
    next->setDeviceTime();
    next->econoModeStatus();
    if (VLNeighbour<VLConnectionRemoteAccess>()->selectedAgent()) next->getTelemetry();
    next->performCloudCalls();
    next->setupTasks();
    next->setDebugStatus(0);
    if (isGetConnectedNetworkSupported()) next->getConnectedNetwork();
}

void VLAPIVersionsManager::requestFailed(const VLWebServiceResponse& response) {
    // A response without a tag is logged as 0.
    log("requestFailed",
        pf::format("%d request failed:%@", static_cast<int>(response.tag.value_or(0)), bodyText(response.body)));
    // While this returns true the method stops here, so the earlier list stays in use between
    // attempts.
    if (retryAfterFailure("requestFailed", "API Versions Manager - retry %ld")) return;
    // Only the list request's final failure forgets the list.
    if (!response.tag || *response.tag == kAPIVersionsTag) setAvailableAPIs(nullptr);
}

// Basic tests.

bool VLAPIVersionsManager::isSupportedAPI(std::string_view call) const {
    // One snapshot serves the whole search. Without a list the answer is a plain false; the
    // firmware fallback belongs to listed, so gates that call this directly do not get it.
    const std::shared_ptr<const APIList> list = availableAPIs();
    if (!list) return false;
    const std::string_view name = callName(call);
    // The match is exact, including upper and lower case. An item whose name is nullopt compares
    // unequal to any text, so it needs no check of its own.
    return std::any_of(list->begin(), list->end(), [&](const auto& item) { return item->name == name; });
}

// Tells whether revision is at least minimum. Comparing parts as numbers puts "2.10" above "2.9":
// the first parts are equal, then "10" has more digits than "9". Plain text order would put it
// below, since '1' sorts before '9'.
bool VLAPIVersionsManager::revisionSatisfies(std::string_view revision, std::string_view minimum) {
    const std::optional<std::vector<std::string_view>> r = dottedNumberParts(revision), m = dottedNumberParts(minimum);
    if (r && m) {
        // Part by part as whole numbers; a missing part counts as 0 ("2" = "2.0").
        for (std::size_t i = 0; i < std::max(r->size(), m->size()); ++i) {
            // The digits are compared as text and never converted, so a very long part cannot
            // overflow. "007" against "10" becomes "7" against "10", and the shorter one is
            // smaller. With equal lengths, text order and numeric order agree.
            const std::string_view a = withoutLeadingZeros(i < r->size() ? (*r)[i] : "0");
            const std::string_view b = withoutLeadingZeros(i < m->size() ? (*m)[i] : "0");
            if (a.size() != b.size()) return a.size() > b.size();
            if (a != b) return a > b;
        }
        // Reached only when all parts are equal, which satisfies the minimum.
        return true;
    }
    // If either side is not purely dotted digits, both are compared as plain text. "2b" satisfies
    // "2", but "10b" does not, because '1' sorts before '2'.
    return minimum <= revision;
}

// Tells whether the call is listed with at least the given revision. The first entry with the name
// decides, so a later duplicate is not looked at. No list, an unlisted call and an entry without
// revisionAPI all give false, with no firmware fallback.
bool VLAPIVersionsManager::isRevisionOfAPI(std::string_view call, std::string_view minimum) const {
    const std::shared_ptr<const APIList> list = availableAPIs();
    if (!list) return false;
    const std::string_view name = callName(call);
    for (const auto& item : *list) {
        if (item->name != name) continue;
        return item->revisionAPI && revisionSatisfies(*item->revisionAPI, minimum);
    }
    return false;
}

// checkTalmet names the family the threshold belongs to. A device of the other family gets false
// before any version is compared, so "2013.0321.0163-F" with checkTalmet false fails although 2013
// is a large number. To cover both families, call this once for each and join the results with
// "or", as isMusicGroupsSupported does.
bool VLAPIVersionsManager::apiVersionGreaterOrEqualTo(const std::string& version, bool checkTalmet) const {
    const std::optional<std::string> revision = connectionManager()->pelloranRevision();
    if (!revision) return false;
    const bool talmet = pf::lowercaseString(*revision).find("-f") != std::string::npos;
    if (talmet != checkTalmet) return false;
    // Anything but "ascending" means that the device's revision is equal to or newer than the
    // threshold.
    return VLVersionComparator::defaultComparator()->compareVersion(*revision, version) !=
           pf::ComparisonResult::OrderedAscending;
}

// Once a list exists it alone decides and the rule is ignored, however new the firmware is. All
// the given calls must be in it, so a feature that needs two calls is refused when one is missing.
bool VLAPIVersionsManager::listed(std::initializer_list<std::string_view> calls, Fallback rule) const {
    if (!availableAPIs()) return fallback(rule);
    return std::all_of(calls.begin(), calls.end(), [&](std::string_view c) { return isSupportedAPI(c); });
}

// Judges by firmware or model while no list is known. A new rule needs a case here, or it ends at
// the false below the switch.
bool VLAPIVersionsManager::fallback(Fallback rule) const {
    const auto c = connectionManager();
    switch (rule) {
        case Fallback::qiullon:
            return c->firmwareIsEqualOrGreaterThanQiullon();
        case Fallback::marrowinds:
            return c->isMarrowindDevice() || c->isMarrowind2Device();
        case Fallback::marrowind:
            return c->isMarrowindDevice();
        case Fallback::videoAlbums:
            return c->isMarrowindDevice() || c->firmwareIsEqualToEnhancedQiullon();
        case Fallback::restoreFactory:
            // Goes by the connected device's type alone; firmware plays no part.
            return c->connectedZRVType() == 1;
        case Fallback::notNAS:
            return !c->isConnectedToNASDevice();
        case Fallback::listOnly:
            // For features that neither firmware nor model vouches for: they stay off until a list
            // arrives that names them.
            return false;
    }
    // Reached only for a value outside the cases above; it keeps the function from ending without
    // a result.
    return false;
}

// Feature gates.

bool VLAPIVersionsManager::isUploadSupported() const {
    // This and the other gates with the qiullon rule accept a new enough firmware only while no
    // list is known. If the list has arrived without "upload.psp", the answer is false on the same
    // device.
    return listed({"upload.psp"}, Fallback::qiullon);
}
bool VLAPIVersionsManager::isCustomMusicPlaylistSupported() const {
    return listed({"createPlaylist.psp"}, Fallback::qiullon);
}
bool VLAPIVersionsManager::isCopyMoveOperationSupported() const {
    return listed({"fileOperation.psp"}, Fallback::qiullon);
}
bool VLAPIVersionsManager::isDeleteAlbumsSupported() const {
    return listed({"deleteAlbum.psp"}, Fallback::qiullon);
}
bool VLAPIVersionsManager::isRenameFileOrFolderSupported() const {
    return listed({"renameFileOrFolder.psp"}, Fallback::qiullon);
}
bool VLAPIVersionsManager::isCustomPhotoPlaylistSupported() const {
    return listed({"createPhotoPlaylist.psp"}, Fallback::qiullon);
}
bool VLAPIVersionsManager::isHDDStatisticsSupported() const {
    return listed({"getHDDStat.psp"}, Fallback::qiullon);
}
bool VLAPIVersionsManager::isScannerStatusSupported() const {
    return listed({"scannerStatus.psp"}, Fallback::qiullon);
}
bool VLAPIVersionsManager::isBaterryStatusSupported() const {
    return listed({"batteryStatus.psp"}, Fallback::qiullon);
}
bool VLAPIVersionsManager::isVideoGenresSupported() const {
    return listed({"getVideoGenreList.psp"}, Fallback::qiullon);
}
// Asks for the same call as isVideoGenresSupported, so both give the same answer for the same
// list. The two year gates below are paired in the same way.
bool VLAPIVersionsManager::isGetVideoGenreSupported() const {
    return listed({"getVideoGenreList.psp"}, Fallback::qiullon);
}
bool VLAPIVersionsManager::isVideoYearsSupported() const {
    return listed({"getVideoYearList.psp"}, Fallback::qiullon);
}
bool VLAPIVersionsManager::isGetVideoYearSupported() const {
    return listed({"getVideoYearList.psp"}, Fallback::qiullon);
}
bool VLAPIVersionsManager::isRecentlyViewedItemsSupported() const {
    return listed({"getRecentItems.psp"}, Fallback::qiullon);
}
bool VLAPIVersionsManager::isAddToRecentlyViewedItemsSupported() const {
    return listed({"addToRecentList.psp"}, Fallback::qiullon);
}
bool VLAPIVersionsManager::isNetworkSecurityStatusSupported() const {
    return listed({"networkSecurityStatus.psp"}, Fallback::qiullon);
}
bool VLAPIVersionsManager::isChangeNetworkSecuritySupported() const {
    return listed({"changeNetworkSecurity.psp"}, Fallback::qiullon);
}
bool VLAPIVersionsManager::isGetCategoryCountSupported() const {
    return listed({"getCategoryCount.psp"}, Fallback::qiullon);
}
bool VLAPIVersionsManager::isSetDeviceTimeSupported() const {
    return listed({"setTime.psp"}, Fallback::qiullon);
}
bool VLAPIVersionsManager::isGetDeviceTimeSupported() const {
    return listed({"getTime.psp"}, Fallback::qiullon);
}
bool VLAPIVersionsManager::isGetQuillonPhotosSupported() const {
    return listed({"getPhoto.psp"}, Fallback::qiullon);
}
bool VLAPIVersionsManager::isGetQuillonVideosSupported() const {
    return listed({"getVideo.psp"}, Fallback::qiullon);
}
bool VLAPIVersionsManager::isGetPhotoPlaylistSupported() const {
    return listed({"getPhotoPlaylist.psp"}, Fallback::qiullon);
}
bool VLAPIVersionsManager::isGetPhotoAlbumsSupported() const {
    return listed({"getPhotoAlbums.psp"}, Fallback::qiullon);
}
bool VLAPIVersionsManager::isGetPhotoDatesSupported() const {
    return listed({"getPhotoDatesQuery.psp"}, Fallback::qiullon);
}
bool VLAPIVersionsManager::isGetTelemetrySupported() const {
    return listed({"getTelemetry.psp"}, Fallback::qiullon);
}
bool VLAPIVersionsManager::isSetTelemetrySupported() const {
    return listed({"setTelemetry.psp"}, Fallback::qiullon);
}
// Does not use listed, because a name in the list is not enough: each of the four calls must also
// have revision 2 or later.
bool VLAPIVersionsManager::isMomentsSupported() const {
    // Needed before the loop, since isRevisionOfAPI gives false without a list and the firmware
    // fallback would never be reached.
    if (!availableAPIs()) return fallback(Fallback::qiullon);
    for (const char* call :
         {"getMomentsSummary.psp", "getMomentsSummaryDetails.psp", "getMomentDetails.psp", "getMomentsChecksum.psp"}) {
        if (!isRevisionOfAPI(call, kRevision2)) return false;
    }
    return true;
}
// Without a list, this and the next three gates accept both Marrowind models, while the econo and
// concurrent mode gates after them accept only isMarrowindDevice().
bool VLAPIVersionsManager::isSetMiniDLNAStatusSupported() const {
    return listed({"setMiniDlnaStatus.psp"}, Fallback::marrowinds);
}
bool VLAPIVersionsManager::isGetMiniDLNAStatusSupported() const {
    return listed({"getMiniDlnaStatus.psp"}, Fallback::marrowinds);
}
bool VLAPIVersionsManager::isSetSambaStatusSupported() const {
    return listed({"setSambaStatus.psp"}, Fallback::marrowinds);
}
bool VLAPIVersionsManager::isGetSambaStatusSupported() const {
    return listed({"getSambaStatus.psp"}, Fallback::marrowinds);
}
bool VLAPIVersionsManager::isEconoModeStatusSupported() const {
    return listed({"econoModeStatus.psp"}, Fallback::marrowind);
}
bool VLAPIVersionsManager::isSetConcurrentModeSupported() const {
    return listed({"setConcurrentMode.psp"}, Fallback::marrowind);
}
bool VLAPIVersionsManager::isVideoAlbumsSupported() const {
    return listed({"getVideoAlbums.psp"}, Fallback::videoAlbums);
}
bool VLAPIVersionsManager::isRestoreToFactorySettingsSupported() const {
    return listed({"restoreFactory.psp"}, Fallback::restoreFactory);
}
// The NAS test counts only while there is no list; a NAS device that lists "getSSID.psp" passes.
bool VLAPIVersionsManager::isGetSSIDAvailable() const {
    return listed({"getSSID.psp"}, Fallback::notNAS);
}
// Stricter than the notNAS rule: a NAS device is refused even if it lists the call, so that test
// comes first. Other devices pass without a list, and with one only if it names the call.
bool VLAPIVersionsManager::isGetConnectedNetworkSupported() const {
    if (connectionManager()->isConnectedToNASDevice()) return false;
    return !availableAPIs() || isSupportedAPI("getConnectedNetwork.psp");
}
// Reading and changing the details count as one feature, so a device that lists only
// "getNetworkDetails.psp" gets false.
bool VLAPIVersionsManager::isNetworkDetailsSupported() const {
    return listed({"getNetworkDetails.psp", "setNetworkDetails.psp"}, Fallback::listOnly);
}
bool VLAPIVersionsManager::isGetPreferredNetworkSupported() const {
    return listed({"isPreferred.psp"}, Fallback::listOnly);
}
// Adding and forgetting a network must both be listed.
bool VLAPIVersionsManager::isSetPreferredNetworkSupported() const {
    return listed({"add-preferred.psp", "forget-preferred.psp"}, Fallback::listOnly);
}
bool VLAPIVersionsManager::isGetNetworkSecureSupported() const {
    return listed({"getSecure.psp"}, Fallback::listOnly);
}
bool VLAPIVersionsManager::isSetNetworkSecureSupported() const {
    return listed({"setSecure.psp"}, Fallback::listOnly);
}
bool VLAPIVersionsManager::isGetNetworkInformationSupported() const {
    return listed({"getNetworkInformation.psp"}, Fallback::listOnly);
}
bool VLAPIVersionsManager::isRegisterClientNameSupported() const {
    return listed({"registerClient.psp"}, Fallback::listOnly);
}
bool VLAPIVersionsManager::isGetConnectedClientsSupported() const {
    return listed({"getConnectedClients.psp"}, Fallback::listOnly);
}
bool VLAPIVersionsManager::isGetDataRatesSupported() const {
    return listed({"getDataRates.psp"}, Fallback::listOnly);
}
bool VLAPIVersionsManager::isGetWiFiChannelSupported() const {
    return listed({"getChannel.psp"}, Fallback::listOnly);
}
bool VLAPIVersionsManager::isGetHostnameAPIAvailable() const {
    return listed({"getHostName.psp"}, Fallback::listOnly);
}
bool VLAPIVersionsManager::isGetDropboxStatusSupported() const {
    return listed({"getDropboxStatus.psp"}, Fallback::listOnly);
}
bool VLAPIVersionsManager::isGetDropboxAuthUrlSupported() const {
    return listed({"getDropboxAuthUrl.psp"}, Fallback::listOnly);
}
bool VLAPIVersionsManager::isDisableDropboxSupported() const {
    return listed({"disableDropbox.psp"}, Fallback::listOnly);
}
bool VLAPIVersionsManager::isGetDropboxFoldersSupported() const {
    return listed({"getDropboxFolders.psp"}, Fallback::listOnly);
}
bool VLAPIVersionsManager::isSetDropboxSyncFolderSupported() const {
    return listed({"setDropboxSyncFolder.psp"}, Fallback::listOnly);
}
bool VLAPIVersionsManager::isGetDropboxSyncFoldersSupported() const {
    return listed({"getDropboxSyncFolders.psp"}, Fallback::listOnly);
}
bool VLAPIVersionsManager::isDropboxStartSyncSupported() const {
    return listed({"dropboxStartSync.psp"}, Fallback::listOnly);
}
bool VLAPIVersionsManager::isCancelDropboxSyncSupported() const {
    return listed({"dropboxStopSync.psp"}, Fallback::listOnly);
}
// Asks for "getCloudSyncStatus.psp", the same call as isGetCloudSyncStatusSupported, so the two
// gates agree for the same list.
bool VLAPIVersionsManager::isGetDropboxSyncStatusSupported() const {
    return listed({"getCloudSyncStatus.psp"}, Fallback::listOnly);
}
bool VLAPIVersionsManager::isAuthorizeCloudServiceSupported() const {
    return listed({"authorizeCloudService.psp"}, Fallback::listOnly);
}
bool VLAPIVersionsManager::isGetCloudStatusSupported() const {
    return listed({"getCloudsStatus.psp"}, Fallback::listOnly);
}
bool VLAPIVersionsManager::isGetCloudAuthUrlSupported() const {
    return listed({"getCloudAuthUrl.psp"}, Fallback::listOnly);
}
bool VLAPIVersionsManager::isDisableCloudSupported() const {
    return listed({"disableCloud.psp"}, Fallback::listOnly);
}
bool VLAPIVersionsManager::isGetCloudFoldersSupported() const {
    return listed({"getCloudFolders.psp"}, Fallback::listOnly);
}
bool VLAPIVersionsManager::isSetCloudSyncFolderSupported() const {
    return listed({"setCloudSyncFolder.psp"}, Fallback::listOnly);
}
// This call, "getCloudsSyncStatus.psp", differs by one "s" from the "getCloudSyncStatus.psp" of
// isGetCloudSyncStatusSupported. They are separate list entries and one may be there without the
// other.
bool VLAPIVersionsManager::isGetCloudsSyncStatusSupported() const {
    return listed({"getCloudsSyncStatus.psp"}, Fallback::listOnly);
}
bool VLAPIVersionsManager::isCancelCloudSyncSupported() const {
    return listed({"cloudStopSync.psp"}, Fallback::listOnly);
}
bool VLAPIVersionsManager::isGetCloudSyncStatusSupported() const {
    return listed({"getCloudSyncStatus.psp"}, Fallback::listOnly);
}
bool VLAPIVersionsManager::isGetCloudRootFoldersSupported() const {
    return listed({"getCloudServicesRootFolder.psp"}, Fallback::listOnly);
}
bool VLAPIVersionsManager::isGetDocumentsSupported() const {
    return listed({"getDoc.psp"}, Fallback::listOnly);
}
bool VLAPIVersionsManager::isSongListingSupported() const {
    return listed({"getSong.psp"}, Fallback::listOnly);
}
bool VLAPIVersionsManager::isVideoAlbumsDetailsSupported() const {
    return listed({"getVideoAlbumDetails.psp"}, Fallback::listOnly);
}
bool VLAPIVersionsManager::isDocumentAlbumsSupported() const {
    return listed({"getDocAlbums.psp"}, Fallback::listOnly);
}
bool VLAPIVersionsManager::isDocumentAlbumsDetailsSupported() const {
    return listed({"getDocAlbumDetails.psp"}, Fallback::listOnly);
}
bool VLAPIVersionsManager::isCreateFolderSupported() const {
    return listed({"createFolder.psp"}, Fallback::listOnly);
}
bool VLAPIVersionsManager::isFirmwareLoggingGetDebugStatusSupported() const {
    return listed({"getDebugStatus.psp"}, Fallback::listOnly);
}
bool VLAPIVersionsManager::isFirmwareLoggingSetDebugStatusSupported() const {
    return listed({"setDebugStatus.psp"}, Fallback::listOnly);
}
bool VLAPIVersionsManager::isFirmwareLoggingGetLogsSupported() const {
    return listed({"getLogs.psp"}, Fallback::listOnly);
}
bool VLAPIVersionsManager::isRebuildDatabaseSupported() const {
    return listed({"rebuildDatabase.psp"}, Fallback::listOnly);
}
bool VLAPIVersionsManager::isGetRebuildDatabaseHistorySupported() const {
    return listed({"getDatabaseRebuildHistory.psp"}, Fallback::listOnly);
}
bool VLAPIVersionsManager::isGetRebuildDatabaseEstimateSupported() const {
    return listed({"getDatabaseRebuildEstimate.psp"}, Fallback::listOnly);
}
bool VLAPIVersionsManager::isAdvancedSearchSupported() const {
    return listed({"advancedSearch.psp"}, Fallback::listOnly);
}
// Depends on the revision of the call and not just on its presence: a device that lists it with
// revision "1" gets false, as does one whose list is not yet known. Criterion 6 in
// isGroupDetailSortingSupported rests on this.
bool VLAPIVersionsManager::isHomeVideosSupported() const {
    return isRevisionOfAPI("getVideoGenreDetail.psp", kRevision2);
}
bool VLAPIVersionsManager::isMetadataFilteringSupported() const {
    return isSupportedAPI("getFilteredItems.psp") && isRevisionOfAPI("getFilteredItems.psp", kRevision2);
}
// Both parts fall back on the firmware, so without a list this follows the qiullon rule; with one,
// both calls must be in it.
bool VLAPIVersionsManager::isFileControlOperationSupported() const {
    return isCopyMoveOperationSupported() && isDeleteAlbumsSupported();
}
// Reads only the firmware revision, never the list. The two tests exclude each other through the
// "-f" mark, so at most one can hold; if the revision is unknown, both fail. The music group sort
// rules further down use this as their first condition.
bool VLAPIVersionsManager::isMusicGroupsSupported() const {
    return apiVersionGreaterOrEqualTo(kMusicGroupsFirmware, false) ||
           apiVersionGreaterOrEqualTo(kMusicGroupsTalmetFirmware, true);
}
bool VLAPIVersionsManager::isNameArgumentSupportedForPhotoDayTakenAPIForTalmet() const {
    return connectionManager()->isConnectedToNASDevice() && apiVersionGreaterOrEqualTo(kTalmetSortFirmware, true);
}

// Sort rules.

bool VLAPIVersionsManager::talmetSort() const {
    return firmwareAtLeast(kTalmetSortFirmware, true);
}

// Order mode 1 passes on any firmware; the other modes need one of the two firmware thresholds.
bool VLAPIVersionsManager::isGroupSortingSupported(long orderMode) const {
    return orderMode == 1 || firmwareAtLeast(kQuillonEnhancedFirmware, false) || talmetSort();
}

// The criterion is looked at first. For 2 to 4 the order mode has no effect, so even mode 1 needs
// the firmware, whereas for criterion 1 mode 1 is enough. Criterion 5 ends in the default and
// gives false, so callers that allow it must handle it before coming here. Unlike
// isGroupSortingSupported, this does not consult talmetSort().
bool VLAPIVersionsManager::isGroupDetailSortingSupported(long orderMode, long criterion) const {
    switch (criterion) {
        case 2:
        case 3:
        case 4:
            return firmwareAtLeast(kQuillonEnhancedFirmware, false);
        case 6:
            return isHomeVideosSupported();
        case 1:
            return orderMode == 1 || firmwareAtLeast(kQuillonEnhancedFirmware, false);
        default:
            return false;
    }
}

bool VLAPIVersionsManager::isNonGroupSortingSupported(long orderMode, long criterion) const {
    const bool sortable = firmwareAtLeast(kQuillonSortFirmware, false) || talmetSort();
    switch (criterion) {
        case 2:
        case 3:
        case 4:
            return sortable;
        case 1:
            return orderMode == 1 || sortable;
        default:
            return false;
    }
}

bool VLAPIVersionsManager::isMusicGroupSortingSupported(long orderMode) const {
    return orderMode == 1 || firmwareAtLeast(kQuillonSortFirmware, false) || talmetSort();
}

// Refuses criterion 5 and accepts any other number, even one that no rule here knows. The order
// mode is left unnamed because it has no effect.
bool VLAPIVersionsManager::isVideoSortingSupported(long, long criterion) const {
    return criterion != 5;
}
// Criterion 1 needs no firmware test. The others ask the connection manager directly and do not
// look at the list.
bool VLAPIVersionsManager::isMusicSongsSortingSupported(long, long criterion) const {
    return criterion != 5 && (criterion == 1 || connectionManager()->firmwareIsEqualOrGreaterThanQiullon());
}
// Order modes 1 and 2 always pass this part. For another mode, such as 3, only a firmware equal to
// Qiullon is refused, not one that is newer.
bool VLAPIVersionsManager::isPhotoSortingSupported(long orderMode, long criterion) const {
    return criterion != 5 && (orderMode == 1 || orderMode == 2 || !connectionManager()->firmwareIsEqualToQiullon());
}
bool VLAPIVersionsManager::isDocumentsSortingSupported(long, long criterion) const {
    return criterion != 5;
}
// Criterion 1 is settled here for all order modes. Passing it on to isNonGroupSortingSupported
// would refuse it for modes other than 1 on older firmware.
bool VLAPIVersionsManager::isFoldersSortingSupported(long orderMode, long criterion) const {
    if (criterion == 1) return true;
    if (criterion >= 2 && criterion <= 4) return isNonGroupSortingSupported(orderMode, criterion);
    return false;
}
// The music group rules in this run first require isMusicGroupsSupported, so even order mode 1
// fails when the firmware is too old or unknown.
bool VLAPIVersionsManager::isMusicPlaylistsSortingSupported(long orderMode) const {
    return isMusicGroupsSupported() && isGroupSortingSupported(orderMode);
}
bool VLAPIVersionsManager::isMusicPlaylistDetailsSortingSupported(long orderMode, long criterion) const {
    return isMusicGroupsSupported() && isGroupDetailSortingSupported(orderMode, criterion);
}
bool VLAPIVersionsManager::isMusicArtistsSortingSupported(long orderMode) const {
    return isMusicGroupsSupported() && isGroupSortingSupported(orderMode);
}
bool VLAPIVersionsManager::isMusicArtistDetailsSortingSupported(long orderMode, long criterion) const {
    if (!isMusicGroupsSupported()) return false;
    // Criterion 5 has to be settled before the shared rule, which refuses it. A Brisola device
    // passes whatever revision it lists; others need revision 2 of the detail call.
    if (criterion == 5)
        return isRevisionOfAPI("getArtistDetail.psp", kRevision2) || connectionManager()->isBrisolaDevice();
    return isGroupDetailSortingSupported(orderMode, criterion);
}
bool VLAPIVersionsManager::isMusicAlbumsSortingSupported(long orderMode) const {
    return isMusicGroupsSupported() && isGroupSortingSupported(orderMode);
}
bool VLAPIVersionsManager::isMusicAlbumDetailsSortingSupported(long orderMode, long criterion) const {
    if (!isMusicGroupsSupported()) return false;
    if (criterion == 5)
        return isRevisionOfAPI("getAlbumDetail.psp", kRevision2) || connectionManager()->isBrisolaDevice();
    return isGroupDetailSortingSupported(orderMode, criterion);
}
bool VLAPIVersionsManager::isMusicGenreSortingSupported(long orderMode) const {
    return isMusicGroupsSupported() && isGroupSortingSupported(orderMode);
}
bool VLAPIVersionsManager::isMusicGenreDetailsSortingSupported(long orderMode, long criterion) const {
    if (!isMusicGroupsSupported()) return false;
    // Works like the artist and album rules, but revision 1 of the call is already enough here.
    if (criterion == 5)
        return isRevisionOfAPI("getGenreDetail.psp", kRevision1) || connectionManager()->isBrisolaDevice();
    return isGroupDetailSortingSupported(orderMode, criterion);
}
bool VLAPIVersionsManager::isPhotoPlaylistsSortingSupported(long orderMode) const {
    return isGetPhotoPlaylistSupported() && isGroupSortingSupported(orderMode);
}
bool VLAPIVersionsManager::isPhotoAlbumsSortingSupported(long orderMode) const {
    return isGetPhotoAlbumsSupported() && isGroupSortingSupported(orderMode);
}
bool VLAPIVersionsManager::isPhotoDayTakenSortingSupported(long orderMode) const {
    return isGetPhotoDatesSupported() && isGroupSortingSupported(orderMode);
}
bool VLAPIVersionsManager::isVideoGenresSortingSupported(long orderMode) const {
    if (!isVideoGenresSupported()) return false;
    const auto c = connectionManager();
    // NAS devices do not reach the shared group rule: order modes other than 1 are open to Brisola
    // models only, whatever the firmware threshold says.
    if (c->isConnectedToNASDevice()) return orderMode == 1 || c->isBrisolaDevice();
    return isGroupSortingSupported(orderMode);
}
// Follows the same NAS exception as the genre rule above; a change to one probably belongs in
// both.
bool VLAPIVersionsManager::isVideoYearsSortingSupported(long orderMode) const {
    if (!isVideoYearsSupported()) return false;
    const auto c = connectionManager();
    if (c->isConnectedToNASDevice()) return orderMode == 1 || c->isBrisolaDevice();
    return isGroupSortingSupported(orderMode);
}
bool VLAPIVersionsManager::isVideoAlbumsSortingSupported(long) const {
    return isVideoAlbumsSupported();
}
// Needs only the genre list call, while isVideoGenreDetailsSortingSupported needs
// isHomeVideosSupported. Criterion 6 comes down to home video support in both, through the shared
// rule.
bool VLAPIVersionsManager::isVideoGenreHomeVideosDetailsSortingSupported(long orderMode, long criterion) const {
    return isVideoGenresSupported() && isGroupDetailSortingSupported(orderMode, criterion);
}
bool VLAPIVersionsManager::isDocumentAlbumsDetailsSortingSupported(long, long criterion) const {
    return isDocumentAlbumsDetailsSupported() && criterion != 5;
}
bool VLAPIVersionsManager::isVideoYearDetailsSortingSupported(long orderMode, long criterion) const {
    return isVideoYearsSupported() && isGroupDetailSortingSupported(orderMode, criterion);
}
bool VLAPIVersionsManager::isVideoGenreDetailsSortingSupported(long orderMode, long criterion) const {
    return isHomeVideosSupported() && isGroupDetailSortingSupported(orderMode, criterion);
}
// Like the document album details, this takes the details call plus any criterion but 5; order
// mode and firmware have no effect.
bool VLAPIVersionsManager::isVideoAlbumsDetailsSortingSupported(long, long criterion) const {
    return isVideoAlbumsDetailsSupported() && criterion != 5;
}
bool VLAPIVersionsManager::isPhotoPlaylistDetailsSortingSupported(long orderMode, long criterion) const {
    return isGetPhotoPlaylistSupported() && isGroupDetailSortingSupported(orderMode, criterion);
}
bool VLAPIVersionsManager::isPhotoAlbumDetailsSortingSupported(long orderMode, long criterion) const {
    return isGetPhotoAlbumsSupported() && isGroupDetailSortingSupported(orderMode, criterion);
}
bool VLAPIVersionsManager::isPhotoDayTakenDetailsSortingSupported(long orderMode, long criterion) const {
    return isGetPhotoDatesSupported() && isGroupDetailSortingSupported(orderMode, criterion);
}
bool VLAPIVersionsManager::isDocumentAlbumsSortingSupported(long) const {
    return isDocumentAlbumsSupported();
}

// Chooses a rule by the number of the content type. A number without a case, such as 25, goes to
// the default and depends on talmetSort() alone, so a new type that needs another rule must get
// its own case.
bool VLAPIVersionsManager::isAllSortingAvailableForContentType(unsigned long contentType) const {
    const auto c = connectionManager();
    switch (contentType) {
        case 1:
        case 3:
        case 4:
        case 7:
        case 8:
        case 10:
        case 11:
        case 14:
        case 16:
        case 18:
        case 20:
        case 30:
        case 31:
        case 32:
            return true;
        case 2:
            return c->firmwareIsEqualOrGreaterThanQiullon() || talmetSort();
        case 15:
        case 17:
        case 19:
        case 21:
        case 36:
        case 39:
        case 40:
        case 42:
        case 43:
        case 44:
            return firmwareAtLeast(kQuillonEnhancedFirmware, false);
        case 12:
            // Spelled out because the default would accept type 12 on a device that passes
            // talmetSort().
            return false;
        case 33:
            // The negated pair means "not a NAS device, or a Brisola one". A NAS device of another
            // model is refused here before the genre gate is asked.
            return !(c->isConnectedToNASDevice() && !c->isBrisolaDevice()) && isVideoGenresSupported();
        case 34:
            return !(c->isConnectedToNASDevice() && !c->isBrisolaDevice()) && isVideoYearsSupported();
        case 35:
            return isVideoAlbumsSupported();
        case 37:
            return isDocumentAlbumsSupported();
        case 38:
            return isDocumentAlbumsDetailsSupported();
        case 41:
            return isVideoAlbumsDetailsSupported();
        default:
            return talmetSort();
    }
}

// Uses the same content type numbers as isAllSortingAvailableForContentType but groups them
// differently, so the two switches must be kept separately. Type 3, for example, always passes
// there but depends on the device here, and type 12 has no case here and falls to the default.
bool VLAPIVersionsManager::isAllOrderingSupportedForContentType(unsigned long contentType) const {
    const auto c = connectionManager();
    switch (contentType) {
        case 1:
        case 2:
        case 4:
        case 7:
        case 8:
        case 10:
        case 11:
            return true;
        case 3:
        case 30:
        case 31:
        case 32:
            // Devices that are not Quillon pass at once; a Quillon device needs talmetSort().
            return !c->isQuillonDevice() || talmetSort();
        case 14:
        case 17:
        case 19:
        case 20:
        case 21:
        case 33:
        case 34:
        case 36:
        case 39:
        case 40:
        case 43:
        case 44:
            // Types 33 and 34 depend on firmware alone here, without the NAS and Brisola test or
            // the genre and year gates used for sorting.
            return firmwareAtLeast(kQuillonEnhancedFirmware, false);
        case 16:
        case 18:
        case 25:
            return firmwareAtLeast(kQuillonEnhancedFirmware, false) || talmetSort();
        case 15:
        case 42:
            // Types 15 and 42 can pass the sorting switch on new enough firmware but never this
            // one. Without these cases the default would let talmetSort() decide.
            return false;
        case 35:
            return isVideoAlbumsSupported();
        case 37:
            return isDocumentAlbumsSupported();
        case 38:
            return isDocumentAlbumsDetailsSupported();
        case 41:
            return isVideoAlbumsDetailsSupported();
        default:
            return talmetSort();
    }
}
