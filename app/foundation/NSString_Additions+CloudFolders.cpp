#include "app/foundation/NSString_Additions+CloudFolders.h"

#include "app/foundation/NSString_Additions+URLEncoding.h"
#include "app/foundation/NSString_Additions.h"
#include "app/foundation/VLCloudFolderServices.h"
#include "app/foundation/VLConnectionServices.h"
#include "platform/foundation/Strings.h"

namespace {

// Cloud types of the cloud-service manager.
constexpr long kCloudTypeDropbox = 0;
constexpr long kCloudTypeGoogleDrive = 1;

std::optional<std::string> cloudFolderUrl(long cloudType, const std::string& fallbackFolder) {
    auto connection = VLConnectionServicesProvider::current();
    if (!connection || !connection->isGetCloudRootFoldersSupported()) return std::nullopt;
    auto folders = VLCloudFolderServicesProvider::current();
    if (!folders) return std::nullopt;
    std::optional<std::string> root = folders->cloudRootFolderUrlForType(cloudType);
    if (root && !isNilOrEmpty(*root)) return root;
    return decodedURLString(folders->selectedPartition()) + fallbackFolder;
}

bool isFolderURL(std::string_view text, const std::optional<std::string>& folder) {
    return folder && (text == *folder || text == encodedURLString(*folder));
}

bool isFileOrFolderURL(std::string_view text, const std::optional<std::string>& folder) {
    if (isFolderURL(text, folder)) return true;
    if (!folder || folder->empty()) return false;
    return pf::hasPrefix(text, *folder + "/") || pf::hasPrefix(text, encodedURLString(*folder) + "/");
}

}  // namespace

std::optional<std::string> dropboxUrl() {
    return cloudFolderUrl(kCloudTypeDropbox, "/Dropbox");
}

std::optional<std::string> googleDriveUrl() {
    return cloudFolderUrl(kCloudTypeGoogleDrive, encodedURLString("/Google Drive"));
}

bool isDropboxFolderURL(std::string_view text) {
    return isFolderURL(text, dropboxUrl());
}

bool isGoogleDriveFolderURL(std::string_view text) {
    return isFolderURL(text, googleDriveUrl());
}

bool isDropboxFileOrFolderURL(std::string_view text) {
    return isFileOrFolderURL(text, dropboxUrl());
}

bool isGoogleDriveFileOrFolderURL(std::string_view text) {
    return isFileOrFolderURL(text, googleDriveUrl());
}

bool isCloudFileOrFolderURL(std::string_view text) {
    return isDropboxFileOrFolderURL(text) || isGoogleDriveFileOrFolderURL(text);
}
