#pragma once

// The settings screen of the device's cloud sync: the information cell and
// a row per cloud service the connected device offers, with the linked
// account's e-mail, leading into the service screen. A Google Drive account
// is linked here: the sign-in library's flow, then the manager's token
// hand-over under a set-up overlay over the window, whose close button
// appears after the set-up time-out. It is the base of the service screen
// and its delegate: a refresh waits for the service screen's folder commit
// to be answered. Opened by the settings menu (pushed) or by the router
// (presented, with a service screen to open once the status shows the
// account linked). Main thread only.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "app/phone/VLTableViewControlleriPhone.h"
#include "app/toolkit/VLCountdownActivityOverlayView.h"
#include "platform/foundation/Value.h"
#include "platform/system/GoogleSignIn.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace pf {
class Notification;
}  // namespace pf

class VLActivityIOverlayView;

/// What the service screen asks of the screen that opened it.
class VLCloudServiceDelegate {
public:
    virtual ~VLCloudServiceDelegate() = default;
    /// A folder commit went out: hold the next refresh until its answer.
    virtual void waitForCloudSetSync() = 0;
};

// The row codes of both cloud screens.
enum VLCloudRowCode : long {
    kVLCloudRowMarrowindDropboxSignIn = 1,
    kVLCloudRowDropboxSignIn = 2,
    kVLCloudRowGoogleDriveSignIn = 3,
    kVLCloudRowInformation = 4,
    kVLCloudRowSyncAll = 5,
    kVLCloudRowDropboxSignOut = 6,
    kVLCloudRowGoogleDriveSignOut = 7,
};

class VLCloudStorageViewController : public VLTableViewControlleriPhone,
                                     public VLCloudServiceDelegate,
                                     public pf::GoogleSignInDelegate,
                                     public pf::GoogleSignInUIDelegate,
                                     public VLCountdownActivityOverlayViewDelegate {
public:
    explicit VLCloudStorageViewController(pf::TableViewStyle style = pf::TableViewStyle::Plain);
    ~VLCloudStorageViewController() override;
    template <class T = VLCloudStorageViewController>
    static std::shared_ptr<T> initWithStyle(pf::TableViewStyle style) {
        return VLTableViewControlleriPhone::initWithStyle<T>(style);
    }

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    /// "Cloud Storage", localised.
    std::string title() const override;
    /// "Cloud Storage".
    std::string trackedScreenName() const override;

    /// Opens the service screen of the type once the next status shows its account linked.
    void showCloudScreenForCloudType(long cloudType);
    /// Pushes the service screen of the type.
    void showCloudScreenForCloudType(long cloudType, bool afterLogin);
    void waitForCloudSetSync() override;
    /// Asks the device for its cloud status; the answer rebuilds the rows, or alerts and closes.
    void getCloudStatus();

    // What the screen holds.
    const std::shared_ptr<VLActivityIOverlayView>& activityOverlayView() const { return activityOverlayView_; }
    const std::shared_ptr<VLCountdownActivityOverlayView>& gDriveActivityOverlay() const {
        return gDriveActivityOverlay_;
    }
    /// Section number ("0", "1", …) to its rows: row codes, or folder records on the service screen.
    const std::map<std::string, pf::Array>& dataSourceDictionary() const { return dataSourceDictionary_; }
    bool showCloudService() const { return showCloudService_; }
    long cloudContentType() const { return cloudContentType_; }
    bool waitForCloudSetSyncToComplete() const { return waitForCloudSetSyncToComplete_; }

    // The table.
    long numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>& tableView) override;
    long numberOfRowsInSection(const std::shared_ptr<pf::TableView>& tableView, long section) override;
    std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                             const pf::IndexPath& indexPath) override;
    std::shared_ptr<pf::View> viewForHeaderInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                     long section) override;
    std::optional<double> heightForHeaderInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                   long section) override;
    std::optional<double> heightForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                  const pf::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                 const pf::IndexPath& indexPath) override;

    // The sign-in library.
    void signInWillDispatch(pf::GoogleSignIn& signIn, const pf::ErrorPtr& error) override;
    void presentSignInViewController(pf::GoogleSignIn& signIn,
                                     const std::shared_ptr<pf::ViewController>& screen) override;
    void dismissSignInViewController(pf::GoogleSignIn& signIn,
                                     const std::shared_ptr<pf::ViewController>& screen) override;
    void didSignInForUser(pf::GoogleSignIn& signIn, const pf::GoogleSignInUserPtr& user,
                          const pf::ErrorPtr& error) override;
    void didDisconnectWithUser(pf::GoogleSignIn& signIn, const pf::GoogleSignInUserPtr& user,
                               const pf::ErrorPtr& error) override;

    // The set-up overlay.
    void showGDriveActivityIndicator();
    void hideGDriveActivityIndicator();
    /// The user closed the set-up overlay after its time-out.
    void countdownActivityOverlayWillClose(VLCountdownActivityOverlayView& overlay) override;

protected:
    /// The work of each appearance; the service screen has its own.
    virtual void handleCloudStateAtViewAppear();
    /// Rebuilds the rows from what the device and the manager tell.
    virtual void getDataSourceDictionary();
    void setDataSourceDictionary(std::map<std::string, pf::Array> rows) { dataSourceDictionary_ = std::move(rows); }
    /// The rows of a section ("" for none).
    const pf::Array* rowsOfSection(long section) const;
    bool overlayIsShown() const;
    /// Makes this screen the sign-in library's delegate and UI delegate.
    void takeSignInRoles();
    /// Observes a notification with a handler, once per name and handler key, however often asked.
    void observe(const std::string& name, const std::string& handlerKey,
                 std::function<void(const pf::Notification&)> handler);
    /// Ends every observation of the name by this screen.
    void stopObserving(const std::string& name);

    template <class T>
    std::shared_ptr<T> self() {
        return std::dynamic_pointer_cast<T>(shared_from_this());
    }

private:
    void getCloudStatusRequestFinished(const pf::Notification& notification);
    void setDropboxSyncFolderRequestFinished(const pf::Notification& notification);
    void setGoogleTokenRequestFinished(const pf::Notification& notification);
    /// The label-and-image row of a service, filled in.
    std::shared_ptr<pf::TableViewCell> serviceRowCell(const std::shared_ptr<pf::TableView>& tableView, long rowCode);

    std::shared_ptr<VLActivityIOverlayView> activityOverlayView_;
    std::shared_ptr<VLCountdownActivityOverlayView> gDriveActivityOverlay_;
    std::map<std::string, pf::Array> dataSourceDictionary_;
    bool showCloudService_ = false;
    long cloudContentType_ = -1;
    bool waitForCloudSetSyncToComplete_ = false;
    bool viewAppearHandleComplete_ = false;
    std::set<std::string> observed_;
};
