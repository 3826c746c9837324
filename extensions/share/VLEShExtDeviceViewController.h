#pragma once

// The share extension's device choice: the devices reachable now (the one
// merged online list both extensions show), a rescan row, the remembered
// devices not online by serial, and the way to the remote-access sign-in.
// Choosing a device makes it the manager's current device and goes back to
// the share screen; the check mark and the remembered list go by serial.

#include <memory>

#include "extensions/picker/VLEBaseViewController.h"
#include "extensions/share/VLENoDevicesViewController.h"
#include "extensions/shared/VLEDeviceChoiceTable.h"

/// The table's distance from the top of the screen.
inline constexpr double kVLEShExtDeviceTableTopInset = 64;

class VLEShExtDeviceViewController : public VLEBaseViewController,
                                     public VLEDeviceChoiceTable,
                                     public VLENoDevicesViewControllerDelegate {
public:
    VLEShExtDeviceViewController();
    ~VLEShExtDeviceViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void prepareForSegue(const std::shared_ptr<pf::StoryboardSegue>& segue, const pf::ObjectPtr& sender) override;
    bool canPerformUnwindSegueAction(const std::string& action, const std::shared_ptr<pf::ViewController>& from,
                                     const pf::ObjectPtr& sender) override;
    void performUnwindSegueAction(const std::string& action,
                                  const std::shared_ptr<pf::StoryboardSegue>& segue) override;

    /// Only reachable online rows highlight.
    bool shouldHighlightRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                       const pf::IndexPath& indexPath) override;

    void noDevicesViewControllerDidAskedForRescanOption() override;
    void noDevicesViewControllerDidAskedForCancelOption() override;

    void setupLocalization();
    /// Leaves out the remembered devices whose serial an online device has.
    void refreshRememberedDevices() override;

    pf::Value valueForKey(const std::string& key) const override;
    std::string className() const override { return "VLEShExtDeviceViewController"; }

protected:
    /// Discovery's news with no local device: a local choice goes, and the
    /// no-devices screen shows only when nothing at all can be reached.
    void discoveryUpdated() override;
    /// The entry of the checked one's serial.
    bool isCheckedRememberedDevice(const VLEZRVDevicePtr& entry, const VLEZRVDevicePtr& checked) const override;
    void rememberedDeviceChecked() override;
    /// The sign-in row leads to the remote-access sign-in.
    void didSelectSignInRow(const std::shared_ptr<pf::TableView>& tableView, const pf::IndexPath& indexPath) override;

private:
    std::shared_ptr<VLEShExtDeviceViewController> self();
};
