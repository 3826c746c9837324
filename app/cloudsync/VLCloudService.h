#pragma once

// The app's record of one cloud account linked to the device. A record
// forwards every operation to the network manager under its own cloud type
// and folds the results, which arrive as the network manager's
// notifications, into its state; a result of another type, or without a
// type, is not its own. The connection manager owns the records. Its
// properties are observable (by these names). Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Observable.h"
#include "platform/foundation/Value.h"

namespace pf {
class Notification;
class NotificationToken;
}  // namespace pf

class VLCloudServiceFolderItem;

class VLCloudService : public pf::Observable, public std::enable_shared_from_this<VLCloudService> {
public:
    ~VLCloudService() override;

    /// The cloud type of the record's operations and results (-1 for the base record).
    virtual long cloudStorageContentType() const { return -1; }

    const std::optional<std::string>& email() const { return email_; }
    void setEmail(std::optional<std::string> email) { setValue("email", email_, std::move(email)); }
    const std::optional<std::string>& cloudRootFolder() const { return cloudRootFolder_; }
    void setCloudRootFolder(std::optional<std::string> name) {
        setValue("cloudRootFolder", cloudRootFolder_, std::move(name));
    }
    const std::optional<std::string>& cloudRootFolderUrl() const { return cloudRootFolderUrl_; }
    void setCloudRootFolderUrl(std::optional<std::string> url) {
        setValue("cloudRootFolderUrl", cloudRootFolderUrl_, std::move(url));
    }
    bool isLoggedIn() const { return isLoggedIn_; }
    void setIsLoggedIn(bool on) { setValue("isLoggedIn", isLoggedIn_, on); }
    bool syncInProgress() const { return syncInProgress_; }
    void setSyncInProgress(bool on) { setValue("syncInProgress", syncInProgress_, on); }
    bool newSyncActivity() const { return newSyncActivity_; }
    void setNewSyncActivity(bool on) { setValue("newSyncActivity", newSyncActivity_, on); }

    /// The account's folders as last listed (folder records); none before a listing or after a failed one.
    const std::optional<pf::Array>& cloudFolders() const { return cloudFolders_; }
    void setCloudFolders(std::optional<pf::Array> folders) {
        setValue("cloudFolders", cloudFolders_, std::move(folders));
    }
    /// The folders chosen for sync: records of `cloudFolders` after a listing,
    /// the paths (strings) handed to `setCloudSyncFolders` until the next one.
    const std::optional<pf::Array>& cloudSyncFoldersArray() const { return cloudSyncFoldersArray_; }
    void setCloudSyncFoldersArray(std::optional<pf::Array> folders) {
        setValue("cloudSyncFoldersArray", cloudSyncFoldersArray_, std::move(folders));
    }

    // Operations, each sent under the record's current type.
    void getCloudAuthUrl();
    void getCloudAuthorizedWithURL(const std::string& url);
    /// Empties `cloudFolders` at once, whatever the device answers.
    void disableCloudWithDeleteFiles(bool deleteFiles);
    void getCloudFolders();
    void getCloudFoldersForParentFolder(const std::string& parentFolder);
    /// Keeps the paths as the sync list, then sends it.
    void setCloudSyncFolders(const std::vector<std::string>& folders);
    void beginCloudSync();
    void getCloudSyncFolders();
    /// Drops the network manager's running folder request, whichever record started it.
    void cancelGetCloudFoldersRequest();
    void startCloudSync();
    void stopCloudSync();
    /// Back to a new record's state.
    void clearData();

    /// Rebuilds the sync list from a list of folder records (`setCloudSyncFoldersURLsFromArray:checkSyncFlag:`):
    /// records of another listing are first mapped onto this record's own.
    void setCloudSyncFoldersURLsFromArray(const pf::Array& source, bool sourceIsOwnFolders, bool checkSyncFlag);
    /// This record's folders that the list names; a "/" anywhere names them all.
    pf::Array getCurrentCloudFoldersWhichMatchClousSyncFolders(const pf::Array& list) const;

    pf::Value valueForKey(const std::string& key) const override;

protected:
    VLCloudService() = default;
    /// Starts observing the network manager's results; called once the record is owned.
    void addInitialObservers();
    void removeInitialObservers();

    template <class T>
    static std::shared_ptr<T> make() {
        std::shared_ptr<T> record(new T());
        record->addInitialObservers();
        return record;
    }

private:
    /// The result's "cloudType" is this record's current type.
    bool isOwnResult(const pf::Dictionary& info) const;
    void disableCloudRequestFinished(const pf::Dictionary& info);
    void getCloudFoldersRequestFinished(const pf::Dictionary& info);
    void getCloudSyncFoldersRequestFinished(const pf::Dictionary& info);
    void stopCloudSyncFoldersRequestFinished(const pf::Dictionary& info);

    std::optional<std::string> email_;
    std::optional<std::string> cloudRootFolder_;
    std::optional<std::string> cloudRootFolderUrl_;
    bool isLoggedIn_ = false;
    bool syncInProgress_ = false;
    bool newSyncActivity_ = false;
    std::optional<pf::Array> cloudFolders_;
    std::optional<pf::Array> cloudSyncFoldersArray_;
    std::vector<std::shared_ptr<pf::NotificationToken>> observers_;
};

using VLCloudServicePtr = std::shared_ptr<VLCloudService>;

class VLDropboxService : public VLCloudService {
public:
    static std::shared_ptr<VLDropboxService> create() { return make<VLDropboxService>(); }
    /// 0 while the device lists the generic cloud API, else 2; asked anew on every call.
    long cloudStorageContentType() const override;

private:
    friend class VLCloudService;
    VLDropboxService() = default;
};

class VLGoogleDriveService : public VLCloudService {
public:
    static std::shared_ptr<VLGoogleDriveService> create() { return make<VLGoogleDriveService>(); }
    long cloudStorageContentType() const override { return 1; }

private:
    friend class VLCloudService;
    VLGoogleDriveService() = default;
};
