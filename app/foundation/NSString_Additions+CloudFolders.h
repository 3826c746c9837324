#pragma once

// The device keeps its Dropbox and Google Drive mirrors in folders of a
// partition; these tell their URLs and whether an item URL lies in them.
// They read the API table (VLConnectionServices) and the data and cloud
// managers (VLCloudFolderServices).

#include <optional>
#include <string>
#include <string_view>

/// The device URL of the Dropbox folder: the cloud manager's root folder,
/// else the selected partition (decoded) + "/Dropbox"; none when the device
/// does not offer the cloud root-folder query.
std::optional<std::string> dropboxUrl();
/// The same for Google Drive, whose fall-back is the partition + "/Google%20Drive".
std::optional<std::string> googleDriveUrl();

/// The text is the folder URL, as it is or encoded with encodedURLString.
bool isDropboxFolderURL(std::string_view text);
bool isGoogleDriveFolderURL(std::string_view text);
/// The folder itself, or a URL under it (as it is or encoded) + "/".
bool isDropboxFileOrFolderURL(std::string_view text);
bool isGoogleDriveFileOrFolderURL(std::string_view text);
bool isCloudFileOrFolderURL(std::string_view text);
