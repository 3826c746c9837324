#pragma once

// "Remote Access": the two remote-access accounts (the hosted service and
// the relay account), each row showing the signed-in user or "Sign in". A
// tap on a signed-in account asks to sign out; otherwise, with the internet
// reachable and the phone not joined to a drive directly, it opens the
// sign-in screen of the account. Main thread only.

#include <memory>
#include <string>

#include "app/phone/VLTableViewControlleriPhone.h"
#include "platform/foundation/Notification.h"
#include "platform/ui/AlertView.h"

class VLRemoteAccessTableViewController : public VLTableViewControlleriPhone, public pf::AlertViewDelegate {
public:
    static constexpr char kTitle[] = "Remote Access";
    static constexpr char kCellIdentifier[] = "remoteAccessCell";
    static constexpr double kRowHeight = 80;
    /// The type whose sign-out confirmation shows none.
    static constexpr long kNoServiceType = 2;
    /// The internet check's functionality for this screen.
    static constexpr long kInternetCheckFunctionality = 2;
    static constexpr long kSignOutAlertTag = 1064;

    using VLTableViewControlleriPhone::VLTableViewControlleriPhone;
    /// Made from the layout resource of that name (a plain table).
    static std::shared_ptr<VLRemoteAccessTableViewController> initWithNibName(const std::string& name);
    ~VLRemoteAccessTableViewController() override;

    long signOutAlertViewServiceType() const { return signOutAlertViewServiceType_; }
    /// The product name of a remote-access type ("Halvorn Ostrel" for 0, "Halvorn Fenwold" otherwise).
    static std::string productNameForType(long type);

    void presentRemoteAccessViewControllerForType(long type);
    /// The relay account's password emptied in the keychain, secure mode off, state 0, the NAS link forgotten.
    static void deleteCredentials();
    /// Carries out the confirmed sign-out of the type (also the sign-in screen's).
    void signOutOfType(long type);
    void internetStatusNotificationReceived(const pf::Notification& notification);

    std::string title() const override;
    std::string trackedScreenName() const override { return kTitle; }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    long numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>& tableView) override;
    long numberOfRowsInSection(const std::shared_ptr<pf::TableView>& tableView, long section) override;
    std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                             const pf::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                  const pf::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                 const pf::IndexPath& indexPath) override;
    void clickedButtonAtIndex(const std::shared_ptr<pf::AlertView>& alertView, long buttonIndex) override;

private:
    long signOutAlertViewServiceType_ = kNoServiceType;
};

/// Signs out of the account of the type and, when the app was talking to a
/// NAS through it, sends the app back to its start. Shared by the accounts
/// list and the sign-in screen.
void VLRemoteAccessSignOut(long type);
/// Whether the account of the type is signed in (state 2).
bool VLRemoteAccessIsSignedIn(long type);
