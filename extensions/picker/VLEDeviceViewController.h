#pragma once

// The document picker's device choice: the devices reachable now (local
// network first, then relay and pass-through devices without a local twin),
// a rescan row, the remembered devices not on this network, and the way to
// the remote-access sign-in. Choosing a device makes it the manager's
// current device and goes back; the screen keeps no choice of its own.

#include <memory>

#include "extensions/picker/VLECustomLayoutViewController.h"
#include "extensions/picker/VLENoWirelessViewController.h"
#include "extensions/shared/VLEDeviceChoiceTable.h"

namespace pf {
class LayoutConstraint;
}  // namespace pf

class VLEDeviceViewController : public VLECustomLayoutViewController,
                                public VLEDeviceChoiceTable,
                                public VLENoZRVViewControllerDelegate {
public:
    VLEDeviceViewController();
    ~VLEDeviceViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void prepareForSegue(const std::shared_ptr<pf::StoryboardSegue>& segue, const pf::ObjectPtr& sender) override;
    bool canPerformUnwindSegueAction(const std::string& action, const std::shared_ptr<pf::ViewController>& from,
                                     const pf::ObjectPtr& sender) override;
    void performUnwindSegueAction(const std::string& action,
                                  const std::shared_ptr<pf::StoryboardSegue>& segue) override;
    void adjustLayoutWithTopLayoutGuideOffset(double offset) override;

    void noZRVViewControllerDidAskForRescanOption() override;

    std::shared_ptr<pf::LayoutConstraint> topTableConstraint;

    pf::Value valueForKey(const std::string& key) const override;
    std::string className() const override { return "VLEDeviceViewController"; }

protected:
    /// The end of discovery with no device found shows the no-device screen over this one.
    void discoveryUpdated() override;
    /// The entry whose address holds the checked one's.
    bool isCheckedRememberedDevice(const VLEZRVDevicePtr& entry, const VLEZRVDevicePtr& checked) const override;
    void rememberedDeviceChecked() override;
    /// Leaves out the remembered devices at the address of a device on the local network.
    void refreshRememberedDevices() override;
};
