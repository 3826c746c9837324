// Device kinds, connection types, network position and version gates, all
// derived from the firmware revision and how the device is reached; and the
// blocking service-status probe of an address.

#include <atomic>

#include "app/connection/VLConnectionNeighbours.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/foundation/NSString_Additions.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLVersionComparator.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/DispatchSemaphore.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/URLRequest.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/URLSession.h"

namespace {

// Turns the firmware revision and the way the device is reached into kind flags, numbered types,
// display names and version checks. updateSortAvailable() caches the flags from pelloranRevision_,
// so it has to run again whenever that revision changes. The type and name methods then read those
// flags together with serviceOK_, while the network methods compare the stored addresses by their
// leading parts. The probe at the end stands apart: it stores nothing on the manager and reports
// on the address it is given.
std::shared_ptr<VLConnectionRemoteAccess> remote() {
    return VLNeighbour<VLConnectionRemoteAccess>();
}

/// At least `version`; a missing or empty revision is below every version.
bool atLeast(const std::optional<std::string>& revision, const char* version) {
    // With "2.3" stored, the gate "2.0" passes and "3.0" does not; an equal version passes too.
    if (!revision || revision->empty()) return false;
    return VLVersionComparator::defaultComparator()->compareVersion(*revision, version) !=
           pf::ComparisonResult::OrderedAscending;
}

bool startsWith(const std::optional<std::string>& s, const char* prefix) {
    return s && pf::hasPrefix(*s, prefix);
}

/// The text before its last "." (whole when it has none).
std::string networkPart(const std::string& address) {
    const std::size_t dot = address.rfind('.');
    return dot == std::string::npos ? address : address.substr(0, dot);
}

}  // namespace

// Clears every kind flag first, then tests from the highest version down and stops at the first
// match, so at most one kind is set. Revision "4.2" on a device that is not a NAS fails "5.0",
// passes "4.0" and ends as Tessaly; in ascending order it would have stopped at "2.0".
void VLPelloranConnectionManager::updateSortAvailable() {
    const std::optional<std::string>& v = pelloranRevision_;
    isBrisolaDevice_ = isMarrowind2Device_ = isTessalyDevice_ = isMarrowindDevice_ = isQuillonDevice_ = false;
    const bool nas = isConnectedToNASDevice();
    isSortAvailable_ = atLeast(v, "1.1");
    isDocumentSortAvailable_ = isAlbumSortAvailable_ = isVideoSortAvailable_ = atLeast(v, "1.2");
    isEnhanceBatteryAvailable_ = atLeast(v, "1.2") && !nas;
    // An exact text match that ignores the NAS test. The sort flags are assigned above it because
    // this return skips everything below.
    if ((isBrisolaDevice_ = v == std::string("6.0.0.0"))) return;
    if ((isMarrowind2Device_ = atLeast(v, "5.0") && !nas)) return;
    if ((isTessalyDevice_ = atLeast(v, "4.0") && !nas)) return;
    if ((isMarrowindDevice_ = atLeast(v, "3.0") && !nas)) return;
    isQuillonDevice_ = atLeast(v, "2.0") && !nas;
}

// Brisola is asked before NAS because its flag can be set on a NAS as well. The NAS test is made
// afresh and outranks the cached kinds below it. With no flag set, as for revision "1.4", a
// running service gives 1 and anything else 0.
long VLPelloranConnectionManager::connectedZRVType() const {
    if (isBrisolaDevice_) return 7;
    if (isConnectedToNASDevice()) return 3;
    if (isTessalyDevice_) return 6;
    if (isMarrowindDevice_) return 4;
    if (isMarrowind2Device_) return 5;
    if (isQuillonDevice_) return 2;
    return serviceOK_ == 1 ? 1 : 0;
}

std::string VLPelloranConnectionManager::connectedZRVModelName() const {
    // Types 2 and 6 share a name, so a name cannot be turned back into a type.
    switch (connectedZRVType()) {
        case 1:
            return "Durnix Pelloran";
        case 2:
            return "Skellan";
        case 3:
            return "Halvorn Ostrel";
        case 4:
            return "Bremt Ardent";
        case 5:
            return "Halvorn Lumen";
        case 6:
            return "Skellan";
        case 7:
            return "Halvorn Fenwold";
        default:
            return "Unknown Device";
    }
}

std::string VLPelloranConnectionManager::connectedZRVModelNameForGoogleAnalitycs() const {
    // The service is tested here because connectedZRVType() can return a kind from the flags
    // before it looks at serviceOK_.
    return serviceOK_ == 1 ? connectedZRVModelName() : "NC";
}

// Gives 1 for a remote NAS, 2 for a local device behind a router, 3 for one reached directly, and
// 0 for the rest or without service. manageRAAutologin() depends on the 3.
long VLPelloranConnectionManager::connectionType() const {
    if (serviceOK_ != 1) return 0;
    if (remote()->isCommunicatingWithRemoteNAS()) return 1;
    if (currentDevice_ && currentDevice_->deviceNetworkType() == 1) return isConnectedThroughRouter() ? 2 : 3;
    return 0;
}

std::string VLPelloranConnectionManager::getCurrentConnectionType() const {
    if (serviceOK_ != 1) return "NC";
    // A local NAS is settled before the remote selections are looked at, so it reads as LAN even
    // while one of them is set.
    if (currentDevice_ && currentDevice_->deviceNetworkType() == 2)
        return isBrisolaDevice_ ? "Connected To Brisola(LAN)" : "Connected To Talmet(LAN)";
    const std::shared_ptr<VLConnectionRemoteAccess> r = remote();
    if (r->selectedDevice()) return "Connected To Brisola(WAN)";
    if (r->selectedAgent()) return "Connected To Talmet(WAN)";
    return isAPMode_ ? "Access Point Connection" : "Concurrent Connection";
}

bool VLPelloranConnectionManager::isConnectedToNASDevice() const {
    if (remote()->isCommunicatingWithRemoteNAS()) return true;
    // The cast is there because currentDeviceItem() is called from a const method; a missing item
    // counts as no NAS.
    const std::shared_ptr<VLPelloranNetworkItem> device =
        const_cast<VLPelloranConnectionManager*>(this)->currentDeviceItem();
    return device && device->deviceNetworkType() == 2;
}

// A gateway in 172.25.0. means no router. If only the device address lies there, the configured
// address decides: a missing one, or one outside that range, gives true.
bool VLPelloranConnectionManager::isConnectedToRouter() const {
    if (pf::hasPrefix(gatewayAddress(), "172.25.0.")) return false;
    if (startsWith(pelloranIPAddress_, "172.25.0.")) return !startsWith(configuredIP_, "172.25.0.");
    return true;
}

bool VLPelloranConnectionManager::isConnectedThroughRouter() const {
    if (isNilOrEmpty(configuredIP_)) {
        if (!pelloranIPAddress_) return true;
        return *pelloranIPAddress_ != kPrefferedPelloranIPAddress && *pelloranIPAddress_ != kPelloranIPAddress;
    }
    if (!pelloranIPAddress_) return true;
    return networkPart(*pelloranIPAddress_) != networkPart(*configuredIP_);
}

bool VLPelloranConnectionManager::isPelloranInAccessPointMode() const {
    return isNilOrEmpty(connectedNetwork_) && !isConnectedToNASDevice();
}

// Revision "2.3" with pic version "17" gives "2.3-17". Only a missing revision reads "NC"; an
// empty one is passed on as it is.
std::string VLPelloranConnectionManager::revisionVersionWithPicVersion() const {
    if (!pelloranRevision_) return "NC";
    if (isNilOrEmpty(pelloranPicVersion_)) return *pelloranRevision_;
    return *pelloranRevision_ + "-" + *pelloranPicVersion_;
}

bool VLPelloranConnectionManager::firmwareIsEqualOrGreaterThanQiullon() const {
    return atLeast(pelloranRevision_, "2.0");
}

bool VLPelloranConnectionManager::firmwareIsEqualToEnhancedQiullon() const {
    return atLeast(pelloranRevision_, "2.3");
}

bool VLPelloranConnectionManager::firmwareIsEqualToQiullon() const {
    // Covers 2.0 up to but not including 3.0, so "2.3" passes; unlike the two checks above it also
    // rules out a NAS.
    return atLeast(pelloranRevision_, "2.0") && !atLeast(pelloranRevision_, "3.0") && !isConnectedToNASDevice();
}

bool VLPelloranConnectionManager::appVersionIsEqualOrGreaterThanAppVersion2_15() const {
    const pf::Value version = pf::Bundle::mainBundle()->objectForInfoDictionaryKey(kBundleVersion);
    // A bundle version that is absent or not text becomes no value, which atLeast() answers with
    // false.
    return atLeast(version.isString() ? std::optional(version.stringValue()) : std::nullopt, "2.15");
}

bool VLPelloranConnectionManager::streamAndDownloadStatusForEcoMode() {
    return pf::UserDefaults::standardUserDefaults()->boolForKey(kVLExtendPelloranBatteryLifeKey) &&
           sharedInstance()->isAPMode();
}

// Blocks the calling thread for up to kProbeWaitSeconds, so keep it off threads that must stay
// responsive. A malformed address, a timeout, a transport error or a "stat" other than "ok" all
// give false.
bool VLPelloranConnectionManager::isZRVDeviceReachableAtAddress(const std::string& baseURL) {
    pf::URLPtr base = pf::URL::URLWithString(baseURL);
    pf::URLPtr url = base ? base->URLByAppendingPathComponent("serviceStatus.psp") : nullptr;
    if (!url) return false;
    auto request = pf::URLRequest::requestWithURL(url);
    const std::shared_ptr<VLConnectionRemoteAccess> r = remote();
    // The credentials are attached only over https and only to a Vorrel address, so a probe of
    // some other host does not carry them.
    if (pf::lowercaseString(url->scheme().value_or("")) == "https" && r->isVorrelURL(url->absoluteString())) {
        // UTF-8, so a password outside ASCII still makes a valid header.
        const std::string credentials = r->vorrelUsername().value_or("") + ":" + r->vorrelPassword().value_or("");
        request->setValueForHTTPHeaderField("Basic " + pf::Base64::encode(std::string_view(credentials)),
                                            "Authorization");
    }
    struct Outcome {
        std::atomic<bool> reachable{false};
    };
    // The handler may still run after a timeout has ended this call, so it shares ownership of the
    // outcome and semaphore instead of referring to locals. The flag is atomic because handler and
    // caller can be on different threads.
    auto outcome = std::make_shared<Outcome>();
    auto semaphore = pf::DispatchSemaphore::create(0);
    auto session = pf::URLSession::sessionWithConfiguration(pf::URLSessionConfiguration::defaultSessionConfiguration());
    auto task = session->dataTaskWithRequest(
        request, [outcome, semaphore](const pf::Data& data, const pf::HTTPURLResponsePtr&, const pf::ErrorPtr& error) {
            if (!error) {
                const pf::Value reply = pf::JSON::JSONObjectWithData(data);
                const pf::Value& stat = reply["stat"];
                outcome->reachable = stat.isString() && pf::lowercaseString(stat.stringValue()) == "ok";
            }
            // Signalled on the error path as well, otherwise a failed request would hold the
            // caller for the full wait.
            semaphore->signal();
        });
    task->resume();
    const bool finished = semaphore->waitFor(kProbeWaitSeconds);
    // Ends the request after a timeout; a reply that still slips in is ignored because finished is
    // already false.
    task->cancel();
    return finished && outcome->reachable;
}
