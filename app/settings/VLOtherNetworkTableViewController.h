#pragma once

// "Other Network" and its "Security" picker: the drive joins a network its
// scan does not list (a hidden one). The user names it, picks its security
// and types its password; an alert asks whether the drive stays reachable
// by the router's other users; the drive's security is set accordingly, it
// scans for the name, and the network found is joined as hidden. The
// chosen security row is kept in the defaults only while the screen is in
// use. Main thread only.

#include <memory>
#include <string>

#include "app/connection/VLNetworkItem.h"
#include "app/phone/VLTableViewControlleriPhone.h"
#include "app/settings/VLLabelAndTextFieldCell.h"
#include "platform/foundation/Notification.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/TextField.h"

class VLBarButtonItemiPhone;

class VLOtherNetworkTableViewController : public VLTableViewControlleriPhone,
                                          public pf::TextFieldDelegate,
                                          public pf::AlertViewDelegate {
public:
    static constexpr char kTitle[] = "Other Network";
    static constexpr long kRouterAlertTag = 1008;
    enum RowTag : long { kPasswordTag = 0, kNameTag = 1, kSecurityTag = 2 };

    using VLTableViewControlleriPhone::VLTableViewControlleriPhone;
    ~VLOtherNetworkTableViewController() override;

    /// Row + 1 for rows 0 to 3 ("None" to "WPA2"), else 1 ("None").
    static long encryptionTypeForSelectedRow(long row);
    /// The stored picker row (0 when none is stored).
    static long storedSecurityRow();
    static void resetStoredSecurityRow();

    const std::shared_ptr<VLLabelAndTextFieldCell>& networkNameCell() const { return networkNameCell_; }
    const std::shared_ptr<VLLabelAndTextFieldCell>& passwordCell() const { return passwordCell_; }
    const std::shared_ptr<pf::TableViewCell>& securityCell() const { return securityCell_; }
    const std::shared_ptr<VLNetworkItem>& currentNetwork() const { return currentNetwork_; }
    std::shared_ptr<pf::BarButtonItem> joinButton() const;

    void onJoin();
    void onDismiss();

    bool shouldChangeCharactersInRange(const std::shared_ptr<pf::TextField>& textField, pf::Range range,
                                       const std::string& replacementString) override;
    bool textFieldShouldReturn(const std::shared_ptr<pf::TextField>& textField) override;
    void clickedButtonAtIndex(const std::shared_ptr<pf::AlertView>& alertView, long buttonIndex) override;

    std::string title() const override;
    std::string trackedScreenName() const override { return kTitle; }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotate() const override { return false; }
    unsigned long supportedInterfaceOrientations() const override;

    long numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>& tableView) override;
    long numberOfRowsInSection(const std::shared_ptr<pf::TableView>& tableView, long section) override;
    std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                             const pf::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                 const pf::IndexPath& indexPath) override;

private:
    void changeNetworkSecurityFinished(const pf::Notification& n);
    void scanFinished(const pf::Notification& n);
    void joinFinished(const pf::Notification& n);
    void closeScreen();
    void updateJoinButton(const std::string& name, const std::string& password);

    std::shared_ptr<VLLabelAndTextFieldCell> networkNameCell_, passwordCell_;
    std::shared_ptr<pf::TableViewCell> securityCell_;
    std::shared_ptr<VLNetworkItem> currentNetwork_;
    std::shared_ptr<pf::BarButtonItem> joinButton_;
    std::string titleText_;
    /// Alive while this screen hears its own join result.
    std::shared_ptr<int> joinToken_;
};

class VLNetworkSecurityTableViewController : public VLTableViewControlleriPhone {
public:
    static constexpr char kTitle[] = "Security";
    static constexpr char kCellIdentifier[] = "NetworkSecurityTypeCell";
    static constexpr char kCheckMarkImage[] = "_checkbox_checkOnly";

    using VLTableViewControlleriPhone::VLTableViewControlleriPhone;

    long selectedRow() const { return selectedRow_; }
    void setSelectedRow(long row) { selectedRow_ = row; }

    std::string title() const override;
    std::string trackedScreenName() const override { return kTitle; }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    bool shouldAutorotate() const override { return false; }
    unsigned long supportedInterfaceOrientations() const override;

    long numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>& tableView) override;
    long numberOfRowsInSection(const std::shared_ptr<pf::TableView>& tableView, long section) override;
    std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                             const pf::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                 const pf::IndexPath& indexPath) override;

private:
    long selectedRow_ = 0;
};
