#include "app/cloudsync/VLCloudTypes.h"

#include <memory>

#include "app/connection/VLAPIVersionsManager.h"
#include "app/foundation/VLLanguageSettings.h"

namespace {

std::shared_ptr<VLAPIVersionsManager> cloudGates() {
    return VLAPIVersionsManager::sharedInstance();
}

}  // namespace

std::string cloudNameFromType(long cloudType, bool localise) {
    std::string name;
    switch (cloudType) {
        case kVLCloudTypeDropbox:
        case kVLCloudTypeMarrowindDropbox:
            name = "Dropbox";
            break;
        case kVLCloudTypeGoogleDrive:
            name = "Google Drive";
            break;
        case kVLCloudTypeAll:
            name = "Cloud Storage";
            break;
        default:
            return {};
    }
    return localise ? VLLocalizedString(name) : name;
}

std::string cloudStatusURLString() {
    const auto g = cloudGates();
    if (g->isGetCloudStatusSupported()) return "getCloudsStatus.psp";
    if (g->isGetDropboxStatusSupported()) return "getDropboxStatus.psp";
    return {};
}

std::string cloudAuthURLString() {
    const auto g = cloudGates();
    if (g->isGetCloudAuthUrlSupported()) return "getCloudAuthUrl.psp";
    if (g->isGetDropboxAuthUrlSupported()) return "getDropboxAuthUrl.psp";
    return {};
}

std::string authorizeCloudString() {
    return cloudGates()->isAuthorizeCloudServiceSupported() ? "authorizeCloudService.psp" : "";
}

std::string cloudDisableURLString() {
    const auto g = cloudGates();
    if (g->isDisableCloudSupported()) return "disableCloud.psp";
    if (g->isDisableDropboxSupported()) return "disableDropbox.psp";
    return {};
}

std::string cloudGetFoldersURLString() {
    const auto g = cloudGates();
    if (g->isGetCloudFoldersSupported()) return "getCloudFolders.psp";
    if (g->isGetDropboxFoldersSupported()) return "getDropboxFolders.psp";
    return {};
}

std::string cloudSetSyncFoldersURLString() {
    const auto g = cloudGates();
    if (g->isSetCloudSyncFolderSupported()) return "setCloudSyncFolder.psp";
    if (g->isSetDropboxSyncFolderSupported()) return "setDropboxSyncFolder.psp";
    return {};
}

std::string cloudStopSyncURLString() {
    const auto g = cloudGates();
    if (g->isCancelCloudSyncSupported()) return "cloudStopSync.psp";
    if (g->isCancelDropboxSyncSupported()) return "dropboxStopSync.psp";
    return {};
}

std::string getCloudSyncStatusAPI() {
    const auto g = cloudGates();
    if (g->isGetCloudsSyncStatusSupported()) return "getCloudsSyncStatus.psp";
    // Both later gates name the same endpoint.
    if (g->isGetCloudSyncStatusSupported() || g->isGetDropboxSyncStatusSupported()) return "getCloudSyncStatus.psp";
    return {};
}
