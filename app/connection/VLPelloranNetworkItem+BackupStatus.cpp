// A NAS that serves the external API 8.0 with the backup-status capability is
// told, in a request signed with the app's key, each time the phone's
// automatic upload has finished. These requests use the descriptor's own URL
// session rather than the request engine.

#include <string_view>

#include "app/connection/VLPelloranNetworkItem.h"
#include "app/foundation/NSDate_PNXExtension.h"
#include "app/foundation/VLFileLog.h"
#include "app/foundation/VLRedaction.h"
#include "app/webservice/VLBrisolaIFTTBackupStatus.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Digest.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Format.h"
#include "platform/foundation/Hex.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RSAPrivateKey.h"
#include "platform/foundation/Strings.h"
#include "platform/foundation/URLRequest.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/URLSession.h"
#include "platform/ui/Device.h"

namespace {

constexpr double kSessionTimeOutSeconds = 60;
constexpr char kSupportedVersion[] = "v8.0";
constexpr char kBackupStatusCapability[] = "pnx.Pnx";
constexpr char kVersionsPath[] = "/api/external/supported_versions";
constexpr char kCapabilitiesPath[] = "/api/external/capabilities/8.0";
constexpr char kBackupStatusPath[] = "/api/external/8.0/pnx.Pnx.set_backup_status";

void log(const char* method, const std::string& message) {
    VLFileLogFrom("VLPelloranNetworkItem", method, VLLogLevelDebug, VLLogContextWebS, "%@", message);
}

std::string backupTextOf(const pf::Data& data) {
    return std::string(data.begin(), data.end());
}

std::vector<std::string_view> split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos) return parts;
        start = end + 1;
    }
}

std::string_view trimmedText(std::string_view s) {
    while (!s.empty() && std::string_view(" \t\r\n").find(s.front()) != std::string_view::npos) s.remove_prefix(1);
    while (!s.empty() && std::string_view(" \t\r\n").find(s.back()) != std::string_view::npos) s.remove_suffix(1);
    return s;
}

/// An entry of the capability list names the backup status whatever its place:
/// the device writes later entries as space + quoted name, the first without the space.
bool namesBackupStatus(std::string_view entry) {
    entry = trimmedText(entry);
    if (entry.size() >= 2 && entry.front() == '"' && entry.back() == '"') entry = entry.substr(1, entry.size() - 2);
    return entry == kBackupStatusCapability;
}

pf::URLPtr apiURL(const std::string& address, const char* path) {
    return pf::URL::URLWithString(pf::format("http://%@%@", address, std::string(path)));
}

}  // namespace

std::optional<std::string> VLPelloranNetworkItem::requestAddress() const {
    if (ipAddress && !ipAddress->empty()) return ipAddress;
    if (deviceAddress && !deviceAddress->empty()) return deviceAddress;
    return std::nullopt;
}

void VLPelloranNetworkItem::setDeviceAddress(const std::optional<std::string>& address) {
    deviceAddress = address;
    configureIFTTSupport();
}

void VLPelloranNetworkItem::startURLSession() {
    if (urlSession) return;
    pf::URLSessionConfiguration configuration = pf::URLSessionConfiguration::defaultSessionConfiguration();
    configuration.timeoutIntervalForRequest = kSessionTimeOutSeconds;
    urlSession = pf::URLSession::sessionWithConfiguration(configuration);
}

void VLPelloranNetworkItem::configureIFTTSupport() {
    if (isPingAutoUploadFinishedSupported) return;
    // One registration per descriptor, however often the support is checked:
    // each registration would send its own report per finished upload.
    if (!observingUploads_->exchange(true)) {
        pf::NotificationCenter::defaultCenter()->addObserver(
            shared_from_this(), &VLPelloranNetworkItem::sendIFTTPingStatus, kVLFinishedUploadingNotification);
    }
    std::weak_ptr<VLPelloranNetworkItem> weak = weak_from_this();
    fetchRemoteDeviceForAPIVersionWithCompletion([weak] {
        const std::shared_ptr<VLPelloranNetworkItem> self = weak.lock();
        if (self && self->isSupportedAPIVersion) self->fetchRemoteDeviceForCapabilitiesWithCompletion([] {});
    });
}

void VLPelloranNetworkItem::stopIFTTSupport() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    observingUploads_->store(false);
}

namespace {

/// GETs an external API page as text on the descriptor's session; none after
/// a transport error or without a body. The completion runs on the session's queue.
void getText(const std::shared_ptr<pf::URLSession>& session, const pf::URLPtr& url,
             std::function<void(const std::optional<std::string>& text, const pf::ErrorPtr& error)> done) {
    auto task = session->dataTaskWithRequest(
        pf::URLRequest::requestWithURL(url),
        [done](const pf::Data& data, const pf::HTTPURLResponsePtr&, const pf::ErrorPtr& error) {
            done(error || data.empty() ? std::nullopt : std::optional<std::string>(backupTextOf(data)), error);
        });
    task->resume();
}

}  // namespace

void VLPelloranNetworkItem::fetchRemoteDeviceForAPIVersionWithCompletion(std::function<void()> completion) {
    startURLSession();
    const std::optional<std::string> address = requestAddress();
    const pf::URLPtr url = address ? apiURL(*address, kVersionsPath) : nullptr;
    if (!url) return;
    std::weak_ptr<VLPelloranNetworkItem> weak = weak_from_this();
    getText(urlSession, url, [weak, completion](const std::optional<std::string>& text, const pf::ErrorPtr& error) {
        const std::shared_ptr<VLPelloranNetworkItem> self = weak.lock();
        if (!text) {
            log("fetchRemoteDeviceForAPIVersionWithCompletion",
                pf::format("API versions not read: %@", error ? error->localizedDescription() : "no body"));
        } else if (self) {
            for (std::string_view part : split(*text, ';')) {
                if (part == kSupportedVersion) self->isSupportedAPIVersion = true;
            }
        }
        if (completion) completion();
    });
}

void VLPelloranNetworkItem::fetchRemoteDeviceForCapabilitiesWithCompletion(std::function<void()> completion) {
    startURLSession();
    const std::optional<std::string> address = requestAddress();
    const pf::URLPtr url = address ? apiURL(*address, kCapabilitiesPath) : nullptr;
    if (!url) {
        if (completion) completion();
        return;
    }
    std::weak_ptr<VLPelloranNetworkItem> weak = weak_from_this();
    getText(urlSession, url, [weak, completion](const std::optional<std::string>& text, const pf::ErrorPtr&) {
        const std::shared_ptr<VLPelloranNetworkItem> self = weak.lock();
        if (!text) {
            log("fetchRemoteDeviceForCapabilitiesWithCompletion", "Backup status capability not supported");
        } else if (self) {
            for (std::string_view part : split(*text, ',')) {
                if (namesBackupStatus(part)) self->isPingAutoUploadFinishedSupported = true;
            }
        }
        if (completion) completion();
    });
}

void VLPelloranNetworkItem::sendIFTTPingStatus(const pf::Notification& notification) {
    if (!isPingAutoUploadFinishedSupported) return;
    const std::shared_ptr<VLBrisolaIFTTBackupStatus> status =
        std::dynamic_pointer_cast<VLBrisolaIFTTBackupStatus>(notification.object());
    if (!status) return;
    const std::shared_ptr<pf::Device> phone = pf::Device::currentDevice();
    status->setDeviceName(phone->name());
    status->setDeviceModel(phone->model());
    reportFinishedUploadForIFTTWithStatus(status);
}

bool VLPelloranNetworkItem::reportFinishedUploadForIFTTWithStatus(
    const std::shared_ptr<VLBrisolaIFTTBackupStatus>& status) {
    if (!status) return false;
    const std::optional<std::string> address = requestAddress();
    const pf::URLPtr url = address ? apiURL(*address, kBackupStatusPath) : nullptr;
    if (!url) return false;
    startURLSession();
    const std::string body = status->flatRepresentation();
    const std::string date = rfc1123String(pf::Date::now());
    const std::optional<std::string> keyPath = signingKeyPath();
    const std::optional<std::string> signature =
        keyPath ? MD5StringAndSign(pf::format("%@ %@", body, date), *keyPath) : std::nullopt;
    if (!signature) {
        // The NAS refuses an unsigned report: sending one would only look like success.
        log("reportFinishedUploadForIFTTWithStatus", "Backup status not sent: no signature could be made");
        return false;
    }
    auto request = pf::URLRequest::requestWithURL(url);
    request->setHTTPMethod("POST");
    request->setHTTPBody(pf::Data(body.begin(), body.end()));
    request->setValueForHTTPHeaderField(date, "Date-Auth");
    request->setValueForHTTPHeaderField(pf::format("TRUSTED_AUTH pnx:%@", *signature), "Authentication");
    auto task = urlSession->dataTaskWithRequest(
        request, [](const pf::Data& data, const pf::HTTPURLResponsePtr&, const pf::ErrorPtr& error) {
            if (error) {
                log("reportFinishedUploadForIFTTWithStatus",
                    pf::format("Backup status failed: %@", error->localizedDescription()));
            } else {
                log("reportFinishedUploadForIFTTWithStatus", pf::format("Backup status reply: %@", backupTextOf(data)));
            }
        });
    task->resume();
    return true;
}

std::optional<std::string> VLPelloranNetworkItem::signingKeyPath() {
    if (std::optional<std::string> path =
            pf::UserDefaults::standardUserDefaults()->stringForKey(kVLBackupStatusSigningKeyPathKey);
        path && !path->empty())
        return path;
    return pf::Bundle::mainBundle()->pathForResource("private", "key");
}

std::optional<std::string> VLPelloranNetworkItem::MD5StringAndSign(const std::string& text,
                                                                   const std::string& keyPath) {
    if (!pf::FileManager::defaultManager()->fileExistsAtPath(keyPath)) return std::nullopt;
    const std::unique_ptr<pf::RSAPrivateKey> key = pf::RSAPrivateKey::fromPEMFile(keyPath);
    if (!key) {
        log("MD5StringAndSign", "No readable RSA private key");
        return std::nullopt;
    }
    log("MD5StringAndSign", key->isValid() ? "RSA key is valid." : "Error validating RSA key.");
    const std::optional<pf::Data> signature = key->signDigest(pf::DigestAlgorithm::MD5, pf::Digest::md5(text));
    if (!signature) return std::nullopt;
    return pf::Hex::encode(*signature, true);
}
