#pragma once

// The share extension's device choice: the devices reachable now (the one
// merged online list both extensions show), a rescan row, the remembered
// devices not online by serial, and the way to the remote-access sign-in.
// Choosing a device makes it the manager's current device and goes back to
// the share screen; the check mark and the remembered list go by serial.

#include <functional>
#include <memory>
#include <vector>

#include "extensions/picker/VLEBaseViewController.h"
#include "extensions/share/VLENoDevicesViewController.h"
#include "extensions/shared/VLEZRVAccessProtocol.h"
#include "platform/ui/TableView.h"

class VLEBonjourDiscoveryManager;
class VLEDeviceManager;
namespace pf {
class ActivityIndicatorView;
class KeyValueObservation;
class Label;
class NotificationToken;
}  // namespace pf

/// The table's distance from the top of the screen.
inline constexpr double kVLEShExtDeviceTableTopInset = 64;

class VLEShExtDeviceViewController : public VLEBaseViewController,
                                     public pf::TableViewDataSource,
                                     public pf::TableViewDelegate,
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
    void performUnwindSegueAction(const std::string& action, const std::shared_ptr<pf::StoryboardSegue>& segue) override;

    long numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>& tableView) override;
    long numberOfRowsInSection(const std::shared_ptr<pf::TableView>& tableView, long section) override;
    std::optional<std::string> titleForHeaderInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                       long section) override;
    std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                             const pf::IndexPath& indexPath) override;
    bool shouldHighlightRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                       const pf::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                 const pf::IndexPath& indexPath) override;

    void noDevicesViewControllerDidAskedForRescanOption() override;
    void noDevicesViewControllerDidAskedForCancelOption() override;

    void setupLocalization();
    /// The merged online list.
    std::vector<VLEZRVDevicePtr> getFilteredDevices() const;
    void reloadSection(long section);
    /// Leaves out the remembered devices whose serial an online device has.
    void refreshRememberedDevices();
    void rescanFromRefreshController();
    /// Ends the last relay tunnel, then connects to the device; the answer on the main thread.
    void connectToRemoteDevice(const VLEZRVDevicePtr& device, std::function<void(bool connected)> completion);

    const std::vector<VLEZRVDevicePtr>& deviceList() const { return deviceList_; }
    /// Reloads the table.
    void setDeviceList(std::vector<VLEZRVDevicePtr> list);
    const std::vector<VLEZRVDevicePtr>& rememberedDevicesArray() const { return rememberedDevicesArray_; }

    /// Set before the view loads; the shared ones when none is set.
    std::shared_ptr<VLEDeviceManager> deviceManager;
    std::shared_ptr<VLEBonjourDiscoveryManager> discoveryManager;

    std::shared_ptr<pf::TableView> deviceListTableView;
    std::shared_ptr<pf::Label> onlineSectionLabel;
    std::shared_ptr<pf::ActivityIndicatorView> onlineSectionActivityIndicator;

    pf::Value valueForKey(const std::string& key) const override;
    std::string className() const override { return "VLEShExtDeviceViewController"; }

private:
    std::shared_ptr<VLEShExtDeviceViewController> self();
    void observeDiscovery();
    void discoveryChanged();
    void chooseDevice(const VLEZRVDevicePtr& device);
    void finishOnlineTap();

    std::vector<VLEZRVDevicePtr> deviceList_;
    std::vector<VLEZRVDevicePtr> rememberedDevicesArray_;
    std::shared_ptr<pf::NotificationToken> bonjourServiceObserverResolvingFinished_;
    std::shared_ptr<pf::NotificationToken> bonjourServiceObserverResolved_;
    std::shared_ptr<pf::NotificationToken> vorrelFetchObserver_;
    std::vector<std::shared_ptr<pf::KeyValueObservation>> observations_;
};
