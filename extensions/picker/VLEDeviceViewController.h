#pragma once

// The document picker's device choice: the devices reachable now (local
// network first, then relay and pass-through devices without a local twin),
// a rescan row, the remembered devices not on this network, and the way to
// the remote-access sign-in. Choosing a device makes it the manager's
// current device and goes back; the screen keeps no choice of its own.

#include <memory>
#include <vector>

#include "extensions/picker/VLECustomLayoutViewController.h"
#include "extensions/picker/VLENoWirelessViewController.h"
#include "extensions/shared/VLEZRVAccessProtocol.h"
#include "platform/ui/TableView.h"

class VLEBonjourDiscoveryManager;
class VLEDeviceManager;
namespace pf {
class ActivityIndicatorView;
class KeyValueObservation;
class Label;
class LayoutConstraint;
class NotificationToken;
}  // namespace pf

inline constexpr char kVLEOnlineDeviceCellIdentifier[] = "OnlineDeviceCellIdentifier";
inline constexpr char kVLERescanCellIdentifier[] = "RescanCellIdentifier";
inline constexpr char kVLERememberedDeviceCellIdentifier[] = "RememberedDeviceCellIdentifier";
inline constexpr char kVLESignInCellIdentifier[] = "SignInCellIdentifier";
inline constexpr char kVLEDeviceChoiceActionsTitle[] = "ACTIONS";
inline constexpr char kVLEDeviceChoiceSignInTitle[] = "Login using your Remote Access account";
inline constexpr char kVLEDeviceChoiceSignInImage[] = "icon-remote-access-gray";
inline constexpr char kVLEDeviceChoiceCheckImage[] = "_checkbox_checkOnly";
/// The rescan's pause between stopping and starting the discovery.
inline constexpr double kVLEDeviceChoiceRescanDelay = 1.0;

enum VLEDeviceChoiceSection : long {
    kVLEDeviceChoiceOnlineSection = 0,
    kVLEDeviceChoiceRescanSection = 1,
    kVLEDeviceChoiceRememberedSection = 2,
    kVLEDeviceChoiceActionsSection = 3,
};

class VLEDeviceViewController : public VLECustomLayoutViewController,
                                public pf::TableViewDataSource,
                                public pf::TableViewDelegate,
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
    void performUnwindSegueAction(const std::string& action, const std::shared_ptr<pf::StoryboardSegue>& segue) override;
    void adjustLayoutWithTopLayoutGuideOffset(double offset) override;

    long numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>& tableView) override;
    long numberOfRowsInSection(const std::shared_ptr<pf::TableView>& tableView, long section) override;
    std::optional<std::string> titleForHeaderInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                       long section) override;
    std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                             const pf::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                 const pf::IndexPath& indexPath) override;

    void noZRVViewControllerDidAskForRescanOption() override;

    /// The merged online list.
    std::vector<VLEZRVDevicePtr> getFilteredDevices() const;
    void reloadSection(long section);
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
    std::shared_ptr<pf::LayoutConstraint> topTableConstraint;

    pf::Value valueForKey(const std::string& key) const override;
    std::string className() const override { return "VLEDeviceViewController"; }

private:
    void observeResolvingFinished();
    void bonjourResolvingFinished();
    void chooseDevice(const VLEZRVDevicePtr& device);
    void finishOnlineTap();

    std::vector<VLEZRVDevicePtr> deviceList_;
    std::vector<VLEZRVDevicePtr> rememberedDevicesArray_;
    std::shared_ptr<pf::NotificationToken> bonjourServiceObserver_;
    std::shared_ptr<pf::NotificationToken> vorrelFetchObserver_;
    std::vector<std::shared_ptr<pf::KeyValueObservation>> observations_;
};
