#pragma once

// The vocabulary of the device's cloud sync: the cloud type codes with their
// names, and the names of the device's cloud endpoints, which depend on the
// calls the connected device lists (the generic cloud API or the older
// Dropbox-only one).

#include <string>

/// One code names the cloud service in every request, result and screen; the
/// device's "serviceID" uses the same numbers.
enum VLCloudType : long {
    kVLCloudTypeNone = -1,
    /// Dropbox on a device that lists "getCloudAuthUrl.psp" (the generic cloud API).
    kVLCloudTypeDropbox = 0,
    kVLCloudTypeGoogleDrive = 1,
    /// Dropbox on a device of the older, Dropbox-only API.
    kVLCloudTypeMarrowindDropbox = 2,
    /// All cloud storage together (titles, the combined sync question).
    kVLCloudTypeAll = 3,
};

/// "Dropbox" for 0 and 2, "Google Drive" for 1, "Cloud Storage" for 3, "" for
/// any other code; with `localise`, looked up in the in-app language's table.
std::string cloudNameFromType(long cloudType, bool localise);

// The endpoint the connected device accepts for each cloud call, its first
// choice before its second; "" when it lists neither.
std::string cloudStatusURLString();
std::string cloudAuthURLString();
std::string authorizeCloudString();
std::string cloudDisableURLString();
std::string cloudGetFoldersURLString();
std::string cloudSetSyncFoldersURLString();
std::string cloudStopSyncURLString();
std::string getCloudSyncStatusAPI();

// The endpoints of one fixed name, used for every cloud type.
inline constexpr char kVLCloudRootFoldersEndpoint[] = "getCloudServicesRootFolder.psp";
inline constexpr char kVLCloudSyncFoldersEndpoint[] = "getDropboxSyncFolders.psp";
inline constexpr char kVLCloudStartSyncEndpoint[] = "dropboxStartSync.psp";

// Task identifiers of the in-app notifications the set-ups complete.
inline constexpr long kVLDropboxSetUpTaskIdentifier = 12;
inline constexpr long kVLGoogleDriveSetUpTaskIdentifier = 13;

/// The standard default that says the device holds a Google token already.
inline constexpr char kVLSetGoogleTokenKey[] = "setGoogleToken";
