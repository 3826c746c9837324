#pragma once

// The one entry to the device's cloud sync for the rest of the app. It owns
// the Dropbox and Google Drive records, routes each operation to the record
// of the type once the connected device offers it, keeps the records up to
// date from the device's cloud status, sync status and root folders, polls
// the sync status every 90 seconds while an account is linked, links Google
// Drive by exchanging the sign-in's server code for tokens at the token
// endpoint and handing them to the device, and forgets everything for a new
// device. It is the connection manager's cloud-sync seam. Its aggregates
// "newSyncActivity" and "syncInProgress" are observable, announced when a
// record's flag changes. Main thread only, but for the token endpoint's
// reply, which is read on the session's queue and handed on on main.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/cloudsync/VLCloudService.h"
#include "app/connection/VLDeviceStatusNeighbours.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/Observable.h"
#include "platform/system/GoogleSignIn.h"

namespace pf {
class NotificationToken;
class Timer;
class URLSession;
}  // namespace pf

class VLCloudServiceConnectionManager : public pf::Observable,
                                        public VLCloudServiceConnection,
                                        public std::enable_shared_from_this<VLCloudServiceConnectionManager> {
public:
    /// Every tick of the poll asks for the sync status.
    static constexpr double kSyncStatusPollInterval = 90;

    /// The one manager, made on first use.
    static std::shared_ptr<VLCloudServiceConnectionManager> sharedInstance();
    /// Drops the one manager with its records and poll (tests).
    static void resetSharedInstance();
    ~VLCloudServiceConnectionManager() override;

    const std::shared_ptr<pf::Timer>& getCloudSyncStatusTimer() const { return getCloudSyncStatusTimer_; }
    const std::shared_ptr<VLDropboxService>& dropboxService() const { return dropboxService_; }
    const std::shared_ptr<VLGoogleDriveService>& googleDriveService() const { return googleDriveService_; }

    /// Either record reports new sync activity (observable).
    bool newSyncActivity() const;
    /// Either record reports a sync running (observable).
    bool syncInProgress() const;

    // The OAuth clients.
    static std::string getTessalyClientID();
    static std::string getObrantClientID();
    /// The client identifier of the connected device kind, the sign-in's server client.
    static std::string serverClientIDForConnectedDevice();

    // Availability on the connected device.
    bool isDropboxAvailable() const;
    bool isGoogleDriveAvailable() const;
    bool isMarrowindDropboxAvailable() const;
    /// The type's availability; when available, its record is made if it does not exist yet.
    bool isCloudServiceSupported(long cloudType);

    // Questions.
    bool isLoggedIn(long cloudType) const;
    bool duringSync() const;
    bool duringSyncForCloudType(long cloudType) const override;
    std::string emailForCloudType(long cloudType) const;
    std::optional<std::string> cloudRootFolderUrlForType(long cloudType) const override;
    std::string cloudRootFolderNameForType(long cloudType) const;
    std::optional<pf::Array> currentCloudFoldersForCloudType(long cloudType) const;
    std::optional<pf::Array> currentCloudSyncFoldersForCloudType(long cloudType) const;

    // The connection manager's seam.
    bool isDropboxLoggedIn() const override;
    bool isGoogleDriveLoggedIn() const override;

    // Device calls; those marked are dropped while a video plays.
    void getCloudStatus() override;       // dropped while a video plays
    void getCloudRootFolders() override;  // dropped while a video plays
    void getCloudSyncStatus();            // dropped while a video plays
    void getCloudAuthUrlForCloudType(long cloudType);
    void getCloudAuthorizedWithURL(const std::string& url, long cloudType);
    void disableCloudWithDeleteFiles(bool deleteFiles, long cloudType);
    void getCloudFoldersForCloudType(long cloudType);  // dropped while a video plays
    void getCloudFoldersForParentFolder(const std::string& parentFolder,
                                        long cloudType);  // dropped while a video plays
    void setCloudSyncFolders(const std::vector<std::string>& folders, long cloudType);
    void getCloudSyncFoldersForCloudType(long cloudType);
    void cancelGetCloudFoldersRequestForCloudType(long cloudType);
    void startSyncForCloudType(long cloudType);
    void cancelSyncForCloudType(long cloudType);
    void setGoogleAccessTokenOnDevice(const std::string& accessToken, const std::string& refreshToken,
                                      const std::string& expiryDate);
    /// Exchanges the user's server code for tokens and hands them to the device; the answer is
    /// always the network manager's token notification.
    void requestGoogleAccessTokenForZRVForUser(const pf::GoogleSignInUserPtr& user);

    // The poll.
    void startGetCloudSyncStatusTimer() override;
    void stopGetCloudSyncStatusTimer() override;
    /// Stops the poll and empties both records (they stay).
    void clearForNewPelloranCommunication() override;

    /// The token's expiry as the device reads it: UTC, Gregorian, "2024-12-31T23:59:59Z",
    /// whatever the phone's region, calendar and clock.
    static std::string expiryTextForDate(pf::Date date);

    pf::Value valueForKey(const std::string& key) const override;
    std::vector<std::string> keyPathsForValuesAffectingValueForKey(const std::string& key) const override;

    VLCloudServiceConnectionManager();

private:
    void addObservers();
    bool postponed() const;
    /// The record of a type: Dropbox for 0 and 2, Google Drive for 1.
    VLCloudServicePtr recordForType(long cloudType) const;
    void getCloudStatusRequestFinished(const pf::Dictionary& info);
    void getCloudSyncStatusRequestFinished(const pf::Dictionary& info);
    void getCloudRootFoldersRequestFinished(const pf::Dictionary& info);
    /// The token exchange's answer, on main: the tokens, or none for a failure.
    void tokensReceived(const std::optional<std::vector<std::string>>& tokens, long generation);
    static void postGoogleTokenResult(bool success);

    std::shared_ptr<pf::Timer> getCloudSyncStatusTimer_;
    std::shared_ptr<VLDropboxService> dropboxService_;
    std::shared_ptr<VLGoogleDriveService> googleDriveService_;
    std::vector<std::shared_ptr<pf::NotificationToken>> observers_;
    std::shared_ptr<pf::URLSession> tokenSession_;
    /// Bumped by a new device, so a token answer for the one before is dropped.
    long exchangeGeneration_ = 0;
};
