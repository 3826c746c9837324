#pragma once

// The screen of one cloud service linked to the connected device. It runs
// the device's Dropbox authorisation when the account is not linked yet
// (the device's page embedded as a child screen), lists the account's
// top-level folders with a switch each under a sync-all switch, sends the
// chosen folders to the device 5 seconds after each folder switch change
// and when the screen goes away, and unlinks the account after a
// confirmation. Made and pushed by the cloud storage screen, its delegate.
// Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/cloudsync/VLCloudStorageViewController.h"
#include "app/cloudsync/VLCloudSyncNeighbours.h"
#include "platform/ui/AlertView.h"

class VLAlertView;
class VLCloudServiceFolderItem;

namespace pf {
class Switch;
}

class VLCloudServiceViewController : public VLCloudStorageViewController, public pf::AlertViewDelegate {
public:
    /// The tag of the sign-out confirmation.
    static constexpr long kSignOutConfirmationTag = 1059;
    /// The delay of a folder switch's commit, and of showing the listed folders.
    static constexpr double kCommitDelay = 5;
    static constexpr double kDisplayFoldersDelay = 1.5;

    explicit VLCloudServiceViewController(pf::TableViewStyle style = pf::TableViewStyle::Plain);
    ~VLCloudServiceViewController() override;
    /// A new screen without a resource, observing the device's status and authorisation results.
    static std::shared_ptr<VLCloudServiceViewController> initWithNibName();

    long cloudStorageContentType() const { return cloudStorageContentType_; }
    void setCloudStorageContentType(long cloudType) { cloudStorageContentType_ = cloudType; }
    std::shared_ptr<VLCloudServiceDelegate> cloudServiceDelegate() const { return cloudServiceDelegate_.lock(); }
    void setCloudServiceDelegate(const std::shared_ptr<VLCloudServiceDelegate>& d) { cloudServiceDelegate_ = d; }
    bool isPresentedAfterLogin() const { return isPresentedAfterLogin_; }
    void setIsPresentedAfterLogin(bool after) { isPresentedAfterLogin_ = after; }
    const std::optional<std::string>& fileAndFolderSyncBase() const { return fileAndFolderSyncBase_; }
    bool allFoldersWereDeselectedByUser() const { return allFoldersWereDeselectedByUser_; }
    /// The URLs of the folders switched on, in the order they were.
    const std::vector<std::string>& localPlaylists() const { return chosenFolderURLs_; }
    std::shared_ptr<VLAlertView> confirmatoinAlertView() const { return confirmationAlertView_; }
    void setConfirmatoinAlertView(std::shared_ptr<VLAlertView> alert) { confirmationAlertView_ = std::move(alert); }

    /// The cloud name of the type, localised.
    std::string title() const override;
    std::string trackedScreenName() const override;

    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // The table.
    std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                             const pf::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                 const pf::IndexPath& indexPath) override;

    // The switches and the commit.
    void allFilesAndFolderSwitchMoved(const pf::Switch& toggle);
    void switchMoved(const pf::Switch& toggle);
    /// Sends the chosen folders when they differ from what the device syncs.
    void setCloudSyncFolders();

    // Device calls.
    void startAuthentication();
    void getCloudFolders();
    void getCloudSyncFolders();
    void disableCloudByDeletingFiles(bool deleteFiles);

    // The sign-out confirmation.
    void showConfirmationForDisableCloudStorageAccount();
    void closeActionConfirmation();
    void clickedButtonAtIndex(const std::shared_ptr<pf::AlertView>& alertView, long buttonIndex) override;

    // The sync-all setting of the type.
    bool userDefaultsCloudSyncAllFilesAndFolders() const;
    void userDefaultsCloudSetSyncAllFilesAndFolders(bool on) const;

protected:
    void handleCloudStateAtViewAppear() override;
    void getDataSourceDictionary() override;

private:
    std::string userDefaultsSyncKey() const;
    void handleCloudStateAtViewDisappear();
    void displayCloudFolders();
    void handleUnderSyncFolderSelection();
    void markAllItemsAsSelected(bool selected);
    /// The account's folders as last listed (folder records).
    std::vector<std::shared_ptr<VLCloudServiceFolderItem>> currentFolders() const;
    bool needToSyncAllFilesAndFolders() const;
    bool needToSyncOnlyRootFiles() const;
    bool needToMakeSelectiveSync() const;
    void addChosenFolder(const std::string& url);
    void removeChosenFolder(const std::string& url);

    void getDropboxAuthUrlRequestFinished(const pf::Notification& notification);
    void dropboxAuthorizationFinished(const pf::Notification& notification);
    void getCloudFoldersRequestFinished(const pf::Notification& notification);
    void getCloudSyncFoldersRequestFinished(const pf::Notification& notification);
    void disableCloudRequestFinished(const pf::Notification& notification);
    /// The error alert of a failed result, then back.
    void alertAndClose(const pf::Dictionary& info);

    long cloudStorageContentType_ = -1;
    std::optional<std::string> fileAndFolderSyncBase_;
    bool allFoldersWereDeselectedByUser_ = false;
    bool viewApperHandled_ = false;
    bool isPresentedAfterLogin_ = false;
    std::shared_ptr<VLAlertView> confirmationAlertView_;
    std::weak_ptr<VLCloudServiceDelegate> cloudServiceDelegate_;
    // The chosen folders' URLs. Kept here rather than in the data manager's
    // selection list, which holds items only and which browsing shares.
    std::vector<std::string> chosenFolderURLs_;
    VLCloudSwitchCell syncAllCell_;
};
