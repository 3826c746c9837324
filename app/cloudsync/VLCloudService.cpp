#include "app/cloudsync/VLCloudService.h"

#include "app/cloudsync/VLCloudTypes.h"
#include "app/connection/VLAPIVersionsManager.h"
#include "app/connection/VLCloudServiceFolderItem.h"
#include "app/foundation/VLConstants.h"
#include "app/netmanager/VLNetManager.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/system/GoogleSignIn.h"

namespace {

constexpr char kCloudTypeKey[] = "cloudType";
constexpr char kCloudFoldersKey[] = "cloudFolders";
constexpr char kAllFoldersUnderSyncKey[] = "allFoldersUnderSync";
/// The folder path that stands for every folder of the account.
constexpr char kAllFoldersPath[] = "/";

std::shared_ptr<VLCloudServiceFolderItem> folderRecord(const pf::Value& value) {
    return value.objectAs<VLCloudServiceFolderItem>();
}

std::optional<std::string> folderURLOf(const pf::Value& value) {
    auto record = folderRecord(value);
    return record ? record->cloudFolderURL() : std::nullopt;
}

}  // namespace

VLCloudService::~VLCloudService() {
    removeInitialObservers();
}

long VLDropboxService::cloudStorageContentType() const {
    return VLAPIVersionsManager::sharedInstance()->isGetCloudAuthUrlSupported() ? kVLCloudTypeDropbox
                                                                                : kVLCloudTypeMarrowindDropbox;
}

// MARK: - Operations

void VLCloudService::getCloudAuthUrl() {
    VLNetManager::sharedInstance()->getCloudAuthUrlForCloudType(cloudStorageContentType());
}

void VLCloudService::getCloudAuthorizedWithURL(const std::string& url) {
    VLNetManager::sharedInstance()->getCloudAuthorizedWithURL(url, cloudStorageContentType());
}

void VLCloudService::disableCloudWithDeleteFiles(bool deleteFiles) {
    if (cloudFolders_) setCloudFolders(pf::Array());
    VLNetManager::sharedInstance()->disableCloudType(cloudStorageContentType(), deleteFiles);
}

void VLCloudService::getCloudFolders() {
    VLNetManager::sharedInstance()->getCloudFoldersForCloudType(cloudStorageContentType());
}

void VLCloudService::getCloudFoldersForParentFolder(const std::string& parentFolder) {
    VLNetManager::sharedInstance()->getCloudFoldersForParentFolder(pf::Value(parentFolder), cloudStorageContentType());
}

void VLCloudService::setCloudSyncFolders(const std::vector<std::string>& folders) {
    pf::Array paths;
    for (const std::string& folder : folders) paths.emplace_back(folder);
    setCloudSyncFoldersArray(std::move(paths));
    beginCloudSync();
}

void VLCloudService::beginCloudSync() {
    // Records (after a listing) go as their URLs, paths as they stand.
    pf::Array paths;
    if (cloudSyncFoldersArray_) {
        for (const pf::Value& entry : *cloudSyncFoldersArray_) {
            if (entry.isString()) {
                paths.push_back(entry);
            } else if (std::optional<std::string> url = folderURLOf(entry)) {
                paths.emplace_back(*url);
            }
        }
    }
    VLNetManager::sharedInstance()->setCloudSyncFolders(paths, cloudStorageContentType());
}

void VLCloudService::getCloudSyncFolders() {
    VLNetManager::sharedInstance()->getCloudSyncFoldersForCloudType(cloudStorageContentType());
}

void VLCloudService::cancelGetCloudFoldersRequest() {
    VLNetManager::sharedInstance()->cancelCloudGetSyncFoldersAPIRequest();
}

void VLCloudService::startCloudSync() {
    VLNetManager::sharedInstance()->startSyncForCloudType(cloudStorageContentType());
}

void VLCloudService::stopCloudSync() {
    VLNetManager::sharedInstance()->stopSyncForCloudType(cloudStorageContentType());
}

void VLCloudService::clearData() {
    setEmail(std::nullopt);
    setCloudRootFolder(std::nullopt);
    setCloudRootFolderUrl(std::nullopt);
    setIsLoggedIn(false);
    setSyncInProgress(false);
    setNewSyncActivity(false);
    setCloudFolders(std::nullopt);
    setCloudSyncFoldersArray(std::nullopt);
}

// MARK: - The sync list

void VLCloudService::setCloudSyncFoldersURLsFromArray(const pf::Array& source, bool sourceIsOwnFolders,
                                                      bool checkSyncFlag) {
    const pf::Array records = sourceIsOwnFolders ? source : getCurrentCloudFoldersWhichMatchClousSyncFolders(source);
    pf::Array chosen;
    for (const pf::Value& entry : records) {
        auto record = folderRecord(entry);
        if (!record) continue;
        if (checkSyncFlag && !record->sync) continue;
        if (!record->cloudFolderURL()) continue;
        chosen.push_back(entry);
        record->sync = true;
    }
    setCloudSyncFoldersArray(std::move(chosen));
}

pf::Array VLCloudService::getCurrentCloudFoldersWhichMatchClousSyncFolders(const pf::Array& list) const {
    pf::Array result;
    const pf::Array own = cloudFolders_.value_or(pf::Array());
    for (const pf::Value& entry : list) {
        const std::optional<std::string> url = folderURLOf(entry);
        if (!url) continue;
        if (*url == kAllFoldersPath) return own;
        for (const pf::Value& mine : own) {
            if (folderURLOf(mine) == url) {
                result.push_back(mine);
                break;
            }
        }
    }
    return result;
}

// MARK: - Results

void VLCloudService::addInitialObservers() {
    removeInitialObservers();
    const auto center = pf::NotificationCenter::defaultCenter();
    std::weak_ptr<VLCloudService> weak = weak_from_this();
    auto observe = [&](const char* name, void (VLCloudService::*handler)(const pf::Dictionary&)) {
        observers_.push_back(center->addObserverForName(name, nullptr, [weak, handler](const pf::Notification& n) {
            if (auto self = weak.lock()) ((*self).*handler)(n.userInfo());
        }));
    };
    observe(kVLDisableDropboxFinishedNotification, &VLCloudService::disableCloudRequestFinished);
    observe(kVLGetDropboxFoldersFinishedNotification, &VLCloudService::getCloudFoldersRequestFinished);
    observe(kVLGetDropboxSyncFoldersFinishedNotification, &VLCloudService::getCloudSyncFoldersRequestFinished);
    observe(kVLCancelDropboxSyncFinishedNotification, &VLCloudService::stopCloudSyncFoldersRequestFinished);
    // The set-folders, authorisation and start results change nothing here: the screens act on them.
}

void VLCloudService::removeInitialObservers() {
    // A token removes its registration when it goes.
    observers_.clear();
}

bool VLCloudService::isOwnResult(const pf::Dictionary& info) const {
    const pf::Value& type = info[kCloudTypeKey];
    return type.isNumber() && type.integerValue() == cloudStorageContentType();
}

void VLCloudService::disableCloudRequestFinished(const pf::Dictionary& info) {
    if (!isOwnResult(info) || !info[kVLSuccessKey].boolValue()) return;
    setIsLoggedIn(false);
    setEmail(std::string());
    setSyncInProgress(false);
    setNewSyncActivity(false);
    if (cloudStorageContentType() == kVLCloudTypeGoogleDrive) {
        pf::GoogleSignIn& library = pf::GoogleSignIn::sharedInstance();
        library.signOut();
        library.disconnect();
        // The next sign-in exchanges a token again.
        const auto defaults = pf::UserDefaults::standardUserDefaults();
        defaults->setBool(false, kVLSetGoogleTokenKey);
        defaults->synchronize();
    }
}

void VLCloudService::getCloudFoldersRequestFinished(const pf::Dictionary& info) {
    if (!isOwnResult(info)) return;
    if (!info[kVLSuccessKey].boolValue()) {
        setCloudFolders(std::nullopt);
        setCloudSyncFoldersArray(std::nullopt);
        return;
    }
    const pf::Array* listed = info[kCloudFoldersKey].array();
    setCloudFolders(listed ? std::optional<pf::Array>(*listed) : std::nullopt);
    setCloudSyncFoldersURLsFromArray(cloudFolders_.value_or(pf::Array()), true, true);
}

void VLCloudService::getCloudSyncFoldersRequestFinished(const pf::Dictionary& info) {
    if (!isOwnResult(info)) return;
    if (!info[kVLSuccessKey].boolValue()) {
        setCloudSyncFoldersArray(std::nullopt);
        return;
    }
    if (info[kAllFoldersUnderSyncKey].boolValue()) {
        setCloudSyncFoldersURLsFromArray(cloudFolders_.value_or(pf::Array()), true, false);
        return;
    }
    const pf::Array* named = info[kCloudFoldersKey].array();
    setCloudSyncFoldersURLsFromArray(named ? *named : pf::Array(), false, false);
}

void VLCloudService::stopCloudSyncFoldersRequestFinished(const pf::Dictionary& info) {
    if (!isOwnResult(info) || !info[kVLSuccessKey].boolValue()) return;
    // The chosen folders are sent again.
    if (cloudSyncFoldersArray_ && !cloudSyncFoldersArray_->empty()) beginCloudSync();
}

pf::Value VLCloudService::valueForKey(const std::string& key) const {
    auto optionalText = [](const std::optional<std::string>& t) { return t ? pf::Value(*t) : pf::Value(); };
    auto optionalList = [](const std::optional<pf::Array>& l) { return l ? pf::Value(*l) : pf::Value(); };
    if (key == "email") return optionalText(email_);
    if (key == "cloudRootFolder") return optionalText(cloudRootFolder_);
    if (key == "cloudRootFolderUrl") return optionalText(cloudRootFolderUrl_);
    if (key == "isLoggedIn") return isLoggedIn_;
    if (key == "syncInProgress") return syncInProgress_;
    if (key == "newSyncActivity") return newSyncActivity_;
    if (key == "cloudFolders") return optionalList(cloudFolders_);
    if (key == "cloudSyncFoldersArray") return optionalList(cloudSyncFoldersArray_);
    return pf::Observable::valueForKey(key);
}
