// The connection manager's smaller decisions: whether the phone registers
// its name with the device, whether a device list is offered, whether the
// phone is on the drive's own Wi-Fi, dropping the connection after a change
// of Wi-Fi network, the daily device-information analytics and the debug text.

#include "app/connection/VLAPIVersionsManager.h"
#include "app/connection/VLConnectionNeighbours.h"
#include "app/connection/VLDeviceStatusNeighbours.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/content/VLDataManager.h"
#include "app/foundation/NSString_Additions+Formatting.h"
#include "app/foundation/NSString_Additions.h"
#include "app/foundation/Reachability.h"
#include "app/foundation/VLAnalyticsConstants.h"
#include "app/foundation/VLConstants.h"
#include "app/netmanager/VLNetManager.h"
#include "app/toolkit/UIDevice_Additions.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Calendar.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/HardwareModel.h"
#include "platform/ui/Device.h"

namespace {

// The connection rules store no result: they combine the manager's flags with what the application
// and remote-access neighbours report at the time of the call. Registration compares a remembered
// pair, phone name and device serial number, with the live pair; separate methods record the pair
// and wipe it. The Wi-Fi check keeps its last network name in user defaults, so a change is
// noticed across launches too, and then takes the service down and logs out. Both analytics
// senders return without a tracker, and neither stores the date that the daily check reads.
std::shared_ptr<VLConnectionApplication> app() {
    return VLNeighbour<VLConnectionApplication>();
}
std::shared_ptr<VLConnectionRemoteAccess> remote() {
    return VLNeighbour<VLConnectionRemoteAccess>();
}

// An unset value prints as "(null)" while an empty string stays empty, so the debug text can tell
// the two apart.
std::string textOrNull(const std::optional<std::string>& s) {
    return s ? *s : std::string("(null)");
}

// One agent or one WAN device is enough. deviceSelectionMode() spells out the same test inline, so
// a change to this rule has to be made in both places.
bool hasRemoteDeviceList(const std::shared_ptr<VLConnectionRemoteAccess>& r) {
    return r->hasAgents() || r->numberOfWANDevices() > 0;
}

}  // namespace

// MARK: - Registration

bool VLPelloranConnectionManager::shouldRegsiterClientDevice() const {
    // The two emptiness checks come first because the name is dereferenced below; a manager that
    // has never registered, or was reset, leaves here with true.
    if (isNilOrEmpty(lastRegisteredClientDeviceName_)) return true;
    if (isNilOrEmpty(lastRegisteredHalvornDeviceSerialNumber_)) return true;
    if (*lastRegisteredClientDeviceName_ != deviceName()) return true;
    // Compares two optionals, so a current serial number that is unset also differs from a
    // remembered one and asks for registration. With the name unchanged, remembered "A1" against
    // current "A1" gives false, against "B2" or nothing gives true.
    return currentHalvornDeviceSerialNumber_ != lastRegisteredHalvornDeviceSerialNumber_;
}

// The remembered pair is not touched here. Until updateLastestClientDeviceRegistrationInfo()
// records it, another call with the same phone and device asks for registration again.
void VLPelloranConnectionManager::handleClientDeviceRegistration() {
    if (VLAPIVersionsManager::sharedInstance()->isRegisterClientNameSupported() && shouldRegsiterClientDevice())
        VLNetManager::sharedInstance()->registerClientNameForAdvancedStatus();
}

// Makes the live pair the remembered one, which turns shouldRegsiterClientDevice() to false until
// the name or the device changes. If the current serial number is unset, the remembered one
// becomes unset too and the answer stays true.
void VLPelloranConnectionManager::updateLastestClientDeviceRegistrationInfo() {
    lastRegisteredClientDeviceName_ = deviceName();
    lastRegisteredHalvornDeviceSerialNumber_ = currentHalvornDeviceSerialNumber_;
}

// Clears the current serial number along with the remembered pair, so the current one has to be
// filled in again before a registration can be recorded as complete.
void VLPelloranConnectionManager::resetClientDeviceRegistrationInfo() {
    currentHalvornDeviceSerialNumber_.reset();
    lastRegisteredClientDeviceName_.reset();
    lastRegisteredHalvornDeviceSerialNumber_.reset();
}

// MARK: - Rules

bool VLPelloranConnectionManager::deviceSelectionMode() const {
    const std::shared_ptr<VLConnectionRemoteAccess> r = remote();
    // A remote list is offered even without a router connection, but not in AP mode, where the
    // decision falls through to the local rules below.
    if ((r->hasAgents() || r->numberOfWANDevices() > 0) && !isAPMode_) return true;
    if (!isConnectedToRouter()) return false;
    // currentDeviceItem() is not const, hence the cast in this const query. With neither a current
    // device nor a known SSID there is nothing to count from, so Wi-Fi being up is enough to offer
    // the list.
    if (!const_cast<VLPelloranConnectionManager*>(this)->currentDeviceItem() && isNilOrEmpty(pelloranSSID_))
        return wifiUP_;
    // A single available device leaves nothing to choose: a count of 1 gives false, 2 gives true.
    return r->numberOfAvailableDevices() > 1;
}

bool VLPelloranConnectionManager::wifiMode() const {
    if (!wifiUP_) return false;
    // Reachable remote devices rule out this mode unless the connection type is 3, so the type is
    // consulted only when a remote list exists.
    if (hasRemoteDeviceList(remote()) && connectionType() != 3) return false;
    if (isConnectedToRouter()) return false;
    // The same test as in deviceSelectionMode(), but here an unknown device means false whatever
    // the state of the Wi-Fi.
    if (!const_cast<VLPelloranConnectionManager*>(this)->currentDeviceItem() && isNilOrEmpty(pelloranSSID_))
        return false;
    // Any non-zero status passes, whereas the scanner and battery calls insist on exactly 1.
    return serviceOK_ != 0;
}

bool VLPelloranConnectionManager::shouldPostponeDeviceCalls() const {
    return app()->isVideoMediaAssetPlaying();
}

// Without a reachability object the result is 0, so a caller cannot tell that case from a real
// status of 0.
long VLPelloranConnectionManager::getNetworkStatus() const {
    return hostReachable_ ? hostReachable_->currentReachabilityStatus() : 0;
}

// A NAS connection counts as secured whatever the stored Wi-Fi status says.
bool VLPelloranConnectionManager::isWirelessDeviceNetworkSecured() const {
    return pelloranWifiStatus_ == 2 || isConnectedToNASDevice();
}

std::optional<std::string> VLPelloranConnectionManager::currentWifiSSID() {
    // One rule for the whole app: the stored device slots are keyed by it.
    return VLPelloranNetworkItem::currentWifiSSID();
}

void VLPelloranConnectionManager::detectCurrentSSIDChangesAndDisconnectIfNeeded() {
    auto defaults = pf::UserDefaults::standardUserDefaults();
    const std::optional<std::string> stored = defaults->stringForKey(kVLLastStoredSSIDKey);
    const std::optional<std::string> current = currentWifiSSID();
    // With no earlier network to compare against, the current one is only recorded as the baseline
    // and the connection is left alone. The key is removed when there is no current SSID, which
    // also clears a stored empty string.
    if (isNilOrEmpty(stored)) {
        if (current) {
            defaults->setObject(*current, kVLLastStoredSSIDKey);
        } else {
            defaults->removeObjectForKey(kVLLastStoredSSIDKey);
        }
        defaults->synchronize();
        return;
    }
    // Losing Wi-Fi counts as a change, since an unset SSID differs from a stored one. Going from
    // "Home" to none to "Cafe", with a check at each step, disconnects once, at the loss; the key
    // is then gone, so joining "Cafe" only records a baseline.
    if (current == stored) return;
    if (current) {
        defaults->setObject(*current, kVLLastStoredSSIDKey);
    } else {
        defaults->removeObjectForKey(kVLLastStoredSSIDKey);
    }
    // The new name is saved before the connection is dropped, so a repeated check on the same
    // network returns at the comparison above instead of logging out again.
    defaults->synchronize();
    setServiceOK(0);
    remote()->logout();
    // Stored device slots are keyed by SSID, so the list is refreshed last, once the new name is
    // saved and the old session has been logged out.
    VLNeighbour<VLDeviceDiscovery>()->updateTheArrayOfStoredNetworkItems();
}

// MARK: - Analytics

bool VLPelloranConnectionManager::shouldSendDailyGoogleAnalytics() const {
    const pf::Value stored = pf::UserDefaults::standardUserDefaults()->objectForKey(kVLSendGAIItemsCountKey);
    const pf::Date* last = stored.date();
    // A missing entry, or one that is not a date, counts as never sent.
    if (!last) return true;
    const pf::DateComponents passed =
        pf::Calendar::currentCalendar().components(pf::CalendarUnitDay, *last, pf::Date::now());
    // Counts full days elapsed, not changes of date: after a send on Monday at 23:00, Tuesday
    // 08:00 gives 0 and false, Tuesday 23:00 gives 1 and true. A stored date in the future gives
    // false.
    return passed.day.value_or(0) > 0;
}

void VLPelloranConnectionManager::sendDeviceInfoAnalytics() {
    const std::shared_ptr<pf::AnalyticsTracker> tracker =
        VLDeviceStatusApplicationRequired()->googleDataFormatTracker();
    if (!tracker) return;
    // Takes the label first and the action second, the reverse of sendEvent(), so that the calls
    // below start with the name of the reported item.
    auto event = [&](const std::string& label, const std::string& action) {
        tracker->sendEvent("DailyGeneralInfo", action, label, std::nullopt);
    };
    const std::shared_ptr<pf::Device> phone = pf::Device::currentDevice();
    const std::string machine = pf::HardwareModel::machine();
    event("AppleDeviceType",
          pf::format("Device Model: %@, Device Type: %@, Device Description %@", phone->model(), machine,
                     machine.empty() ? std::string() : deviceFriendlyNameForPlatform(machine)));
    event("AppleDeviceOSVersion", pf::format("OS Version: %@", phone->systemVersion()));
    const auto files = pf::FileManager::defaultManager();
    const auto folders = files->URLsForDirectory(pf::SearchPathDirectory::Document, pf::SearchPathDomainMask::User);
    // Free space is read for the volume holding the user's Documents folder. The empty check
    // guards back(), and a missing result still sends an event, with "No info" in place of the
    // sizes.
    const std::optional<pf::Dictionary> fs =
        folders.empty() ? std::nullopt : files->attributesOfFileSystemForPath(folders.back()->path());
    if (fs) {
        event("AppleDeviceAvailableSpace",
              pf::format("Usage (local) - %@ free of %@ total",
                         humanReadableStringWithBytesValue((*fs)[pf::kFileSystemFreeSize].unsignedLongLongValue()),
                         humanReadableStringWithBytesValue((*fs)[pf::kFileSystemSize].unsignedLongLongValue())));
    } else {
        event("AppleDeviceAvailableSpace", "Usage (local) - No info free of No info total");
    }
    // Without a partition item both sizes go out as "0 GB". The numbers are only rounded, not
    // converted, so the item has to supply gigabytes: 465.8 is sent as "466 GB".
    const VLFolderItemPtr partition = VLDataManager::sharedInstance()->partitionItem();
    event("ZRVDeviceAvailableSpace", pf::format("Usage (ZRV) - %@ free of %@ total",
                                                pf::format("%.0f GB", partition ? partition->freeSpace() : 0.0),
                                                pf::format("%.0f GB", partition ? partition->totalSpace() : 0.0)));
    event("ZRVDeviceFirmwareVersion", pf::format("Firmware - %@", revisionVersionWithPicVersion()));
    const pf::Value version = pf::Bundle::mainBundle()->objectForInfoDictionaryKey("CFBundleVersion");
    event("iOSAppVersion", pf::format("App Version: %@", version.isString() ? version.stringValue() : std::string()));
}

void VLPelloranConnectionManager::sendConnectedDeviceItemsCountInfo() {
    const std::shared_ptr<pf::AnalyticsTracker> tracker =
        VLDeviceStatusApplicationRequired()->googleDataFormatTracker();
    if (!tracker) return;
    const auto dm = VLDataManager::sharedInstance();
    // The totals are whatever VLDataManager holds at this moment; the casts to long match the %ld
    // placeholders.
    tracker->sendEvent(
        kGoogleAnalyticsActivityString,
        pf::format("Did receive number of media items on device: (Videos: %ld, Songs: %ld, Photos: "
                   "%ld, Documents: %ld)",
                   static_cast<long>(dm->totalNumberOfVideos()), static_cast<long>(dm->totalNumberOfMusic()),
                   static_cast<long>(dm->totalNumberOfPhotos()), static_cast<long>(dm->totalNumberOfDocuments())),
        "ItemsCategoryCount", std::nullopt);
}

std::string VLPelloranConnectionManager::description() const {
    // Adds the leading underscore and the line break, so line("revision", "1.2") yields "_revision
    // 1.2" and a new line; names are passed without the underscore.
    auto line = [](const std::string& name, const std::string& value) { return "_" + name + " " + value + "\n"; };
    auto flag = [](bool b) { return std::string(b ? "YES" : "NO"); };
    // The wake-up flag is not a field of this class: it is YES while the net manager holds a
    // wake-up ping object.
    std::string text = "_wifiUP " + flag(wifiUP_) + " _dataPlanUP " + flag(dataPlanUP_) + " _wakeUpInProgress " +
                       flag(VLNetManager::sharedInstance()->wakeUpPingUtility() != nullptr) +
                       " _isMonitoringJoinNetwork " + flag(isMonitoringJoinNetwork_) + " _isAPMode " + flag(isAPMode_) +
                       "\n";
    text += line("serviceOK", pf::format("%ld %@", serviceOK_, stringFromServiceStatus(serviceOK_)));
    text += line("pelloranWifiStatus", pf::format("%lu %@", pelloranWifiStatus_,
                                                  stringFromWiFiStatus(static_cast<long>(pelloranWifiStatus_))));
    text += line("apiVersion", textOrNull(hardwareVersion_));
    text += line("revision", revisionVersionWithPicVersion());
    text += line("pelloranClients", textOrNull(pelloranClients_));
    text += line("pelloranClientIPs", pelloranClientIPs_.description());
    text += line("pelloranSSID", textOrNull(pelloranSSID_));
    text += line("pelloranIPAddress", textOrNull(pelloranIPAddress()));
    text += line("connectedNetwork", textOrNull(connectedNetwork_));
    text += line("UID", textOrNull(UID()));
    text += line("configuredIP", textOrNull(configuredIP_));
    text += line("joinNetworkName", textOrNull(joinNetworkName_));
    text += line("failedToConnectNetwork", textOrNull(failedToConnectNetwork_));
    text += line("hostname", textOrNull(hostname()));
    text += line("scanningStageDescription", textOrNull(scanningStageDescription_));
    text += line("currentDevice", currentDevice_ ? currentDevice_->description() : std::string("(null)"));
    return text;
}

bool VLPelloranConnectionManager::isGetCloudRootFoldersSupported() const {
    return VLAPIVersionsManager::sharedInstance()->isGetCloudRootFoldersSupported();
}
