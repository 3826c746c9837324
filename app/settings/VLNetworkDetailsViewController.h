/*
 * Declares a table screen that shows and changes the settings of one Wi-Fi network. The presenting
 * code hands in the network item, the connected flag and a delegate; cells and alerts then report
 * back through the delegate overrides. Requests return nothing, so their results come back through
 * the private handlers that take a notification, and the fields carry the state from one step to
 * the next. The vector of row types links this state to the table, so the table callbacks and that
 * vector have to agree whenever the rows change.
 */
#pragma once

// One Wi-Fi network of the drive's scan list: join it with a password, save
// its settings while the drive is on it, or have the drive forget it. Every
// action is a chain of client-mode requests, one at a time, each started
// from the previous one's result; which rows and steps exist follows the
// drive's API list. When an action ends the screen closes and the list
// refreshes. Passwords stay in the network item and the secure field: they
// go to the drive as its parameters and nowhere else. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "app/connection/VLNetworkItem.h"
#include "app/phone/VLTableViewControlleriPhone.h"
#include "app/settings/VLConnectToViewControlleriPhone.h"
#include "app/settings/VLNetworkDetailsCell.h"
#include "platform/foundation/Notification.h"
#include "platform/ui/AlertView.h"

// A forward declaration is enough because the class is used here just through shared_ptr, which
// can hold an incomplete type. Code that creates an overlay or calls into it needs the full
// definition.
class VLActivityIOverlayView;

class VLNetworkDetailsViewController : public VLTableViewControlleriPhone,
                                       public VLNetworkDetailsCellButtonDelegate,
                                       public VLNetworkDetailsCellChangeDelegate,
                                       public pf::AlertViewDelegate {
public:
    // The underlying type is long and the enum is unscoped, so values convert implicitly to the
    // long used by the row vector and by the methods that take a type. Numbering starts at 1, so a
    // zero-initialised long matches no row.
    enum CellType : long {
        kCellName = 1,
        kCellPassword = 2,
        kCellAutoJoin = 3,
        kCellSecure = 4,
        kCellSave = 5,
        kCellForget = 6,
        kCellJoin = 7,
    };
    static constexpr double kLargeHeaderHeight = 15;
    static constexpr double kDefaultHeaderHeight = 10;
    /// No reply within this hides the overlay (the network manager may refuse without posting).
    static constexpr double kOverlayTimeOut = 35;
    // Gives clickedButtonAtIndex a value to recognise the forget alert by, since that callback
    // receives the alert and a button index but no action.
    static constexpr long kForgetAlertTag = 1002;

    using VLTableViewControlleriPhone::VLTableViewControlleriPhone;
    ~VLNetworkDetailsViewController() override;

    static std::string identifierForCellType(long type);

    // Null until a network is set. The result is a reference to the field, so a later
    // setSelectedNetwork changes what it refers to; copy the pointer to hold on to the old item.
    const std::shared_ptr<VLNetworkItem>& selectedNetwork() const { return selectedNetwork_; }
    // Stores the pointer and nothing more: rows are not rebuilt and no request starts. The item is
    // shared with the caller, so edits made through either pointer are seen by both.
    void setSelectedNetwork(const std::shared_ptr<VLNetworkItem>& network) { selectedNetwork_ = network; }
    bool networkConnected() const { return networkConnected_; }
    void setNetworkConnected(bool on) { networkConnected_ = on; }
    // Returns null once the delegate has been destroyed or if none was set. Keep the result in a
    // local while using it, so that the delegate can't go away between the test and the call.
    std::shared_ptr<VLConnnectionsDelegate> connectionsDelegate() const { return connectionsDelegate_.lock(); }
    void setConnectionsDelegate(const std::shared_ptr<VLConnnectionsDelegate>& d) { connectionsDelegate_ = d; }
    /// The row types, one section each.
    const std::vector<long>& dataSourceArray() const { return dataSource_; }
    const std::shared_ptr<VLNetworkInfoChanges>& networkInfoChanges() const { return changes_; }
    bool saveOrJoinPermitted() const { return saveOrJoinPermitted_; }
    bool onWaitingForNotifications() const { return onWaitingForNotifications_; }
    long waitingCount() const { return waitingCount_; }
    const std::shared_ptr<VLActivityIOverlayView>& activityOverlay() const { return activityOverlay_; }
    const std::shared_ptr<pf::Button>& joinNetworkCellButton() const { return joinNetworkCellButton_; }

    void consolidateDataSource();
    void retrieveInitialData();
    void updateNetworkInfoWithTemporaryChanges();
    void joinNetwork();
    void saveChanges();
    void confirmForgetNetwork();
    void forgetNetwork();
    void handleNetworkSecurityChangeCompletion();
    void dismiss();

    void didPressCellButton(const std::shared_ptr<pf::Button>& button) override;
    void didOccurChangesInCell(VLNetworkDetailsCell& cell) override;
    void textFieldChangedTextTo(const std::string& text, VLNetworkDetailsCell& cell) override;
    void clickedButtonAtIndex(const std::shared_ptr<pf::AlertView>& alertView, long buttonIndex) override;

    std::string title() const override;
    std::string trackedScreenName() const override { return "Network Details"; }
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    long numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>& tableView) override;
    // The section number is a position in the row vector, not a row type. With rows {1, 2, 7},
    // section 2 is the join row (7), not the password row (2).
    long numberOfRowsInSection(const std::shared_ptr<pf::TableView>& tableView, long section) override;
    std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                             const pf::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                  const pf::IndexPath& indexPath) override;
    std::optional<double> heightForHeaderInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                   long section) override;
    std::shared_ptr<pf::View> viewForHeaderInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                     long section) override;

private:
    // Forgetting has no value here, so action_ alone can't tell a running forget from an idle
    // screen.
    enum class Action { none, join, save };
    void retrievePassword();
    void retrieveNetworkSecurityStatus();
    void retrieveAutoconnectionState();
    void changeNetworkSecurity();
    void completeNetworkJoin();
    void setNetworkDetails();
    void changeNetworkAutoconnectState();

    void passwordFinished(const pf::Notification& n);
    void securityStatusFinished(const pf::Notification& n);
    void preferredFinished(const pf::Notification& n);
    void detailsFinished(const pf::Notification& n);
    void changeSecurityFinished(const pf::Notification& n);
    void joinFinished(const pf::Notification& n);
    void setDetailsFinished(const pf::Notification& n);
    void setPreferredFinished(const pf::Notification& n);
    void forgetFinished(const pf::Notification& n);
    void languageChanged(const pf::Notification& n);

    // Takes a pointer to a member of this class with the exact signature of the handlers above;
    // overlayTimedOut and queryFailed have no notification parameter and so can't be passed.
    void observe(const char* name, void (VLNetworkDetailsViewController::*handler)(const pf::Notification&));
    void showOverlay(const std::string& message);
    void hideOverlay();
    void overlayTimedOut();
    void queryFailed();
    void handleDisappearBehavior();
    void refreshList();
    pf::Value valueForNetworkDetailCellType(long type) const;
    void setJoinButtonEnabled(bool on);
    void applyDetails(const pf::Dictionary& data);

    std::shared_ptr<VLNetworkItem> selectedNetwork_;
    bool networkConnected_ = false;
    // Weak, so this screen doesn't keep its delegate alive and no ownership cycle forms if the
    // delegate holds the screen.
    std::weak_ptr<VLConnnectionsDelegate> connectionsDelegate_;
    std::vector<long> dataSource_;
    // Created with the screen, so networkInfoChanges() is already non-null before any cell reports
    // an edit.
    std::shared_ptr<VLNetworkInfoChanges> changes_ = std::make_shared<VLNetworkInfoChanges>();
    bool saveOrJoinPermitted_ = false;
    bool onWaitingForNotifications_ = false;
    long waitingCount_ = 0;
    std::shared_ptr<VLActivityIOverlayView> activityOverlay_;
    std::shared_ptr<pf::Button> joinNetworkCellButton_;
    Action action_ = Action::none;
    /// Alive while this screen hears its own join result.
    std::shared_ptr<int> joinToken_;
};
