#pragma once

// The device choice both extensions show: the devices reachable now (the one
// merged online list), a rescan row, the remembered devices not online, and
// the way to the remote-access sign-in. A device screen is a view controller
// and this table at once: it lays out the views made here and keeps what is
// its own (how a remembered device is known, what discovery's news does,
// where the sign-in row leads). Choosing an online device makes it the
// manager's current device and goes back.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "extensions/shared/VLEZRVAccessProtocol.h"
#include "platform/foundation/Value.h"
#include "platform/ui/TableView.h"

class VLEBonjourDiscoveryManager;
class VLEDeviceManager;
namespace pf {
class ActivityIndicatorView;
class KeyValueObservation;
class Label;
class NotificationToken;
class Observable;
class View;
class ViewController;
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

class VLEDeviceChoiceTable : public pf::TableViewDataSource, public pf::TableViewDelegate {
public:
    /// What makes an online row the current device, for its check mark.
    enum class Match { Address, Serial };

    explicit VLEDeviceChoiceTable(Match match) : match_(match) {}
    ~VLEDeviceChoiceTable() override;

    long numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>& tableView) override;
    long numberOfRowsInSection(const std::shared_ptr<pf::TableView>& tableView, long section) override;
    std::optional<std::string> titleForHeaderInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                       long section) override;
    std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                             const pf::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                 const pf::IndexPath& indexPath) override;

    /// The merged online list.
    std::vector<VLEZRVDevicePtr> getFilteredDevices() const;
    /// The remembered section asks the manager again; any other reloads the table.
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

protected:
    /// From the screen's `loadView`: the table (its cells registered, this
    /// its data source and delegate), the caption and its spinner, added to `root`.
    void loadDeviceChoiceViews(const std::shared_ptr<pf::ViewController>& screen, pf::View& root);
    /// From `viewDidLoad`: the shared managers where none was set, the
    /// caption, and the end of a pass-through fetch recomputing the list (the
    /// manager answers no "vorrelConnection" key, so the observed path never
    /// reaches the lister).
    void setUpDeviceChoice();
    void setUpDeviceChoiceCaption();
    /// The end of discovery, and with `eachResolved` each device it resolves, call `discoveryUpdated`.
    void observeDiscovery(bool eachResolved);
    /// From `viewWillAppear`: the lists' key paths on the screen, each change recomputing the list.
    void observeDeviceLists(pf::Observable& screen);
    /// From `viewWillDisappear`.
    void stopObservingDeviceChoice();
    /// "deviceManager" and "discoveryManager", for the screen's `valueForKey`.
    std::optional<pf::Value> deviceChoiceValueForKey(const std::string& key) const;

    /// After discovery's news has stopped the spinner and reloaded the remembered devices.
    virtual void discoveryUpdated() = 0;
    /// Whether a remembered entry is the device a reachability check answered for.
    virtual bool isCheckedRememberedDevice(const VLEZRVDevicePtr& entry, const VLEZRVDevicePtr& checked) const = 0;
    /// After a check's answer took its entry's place.
    virtual void rememberedDeviceChecked() = 0;
    /// Leaves out the remembered devices that are online.
    virtual void refreshRememberedDevices() = 0;
    /// The sign-in row was tapped.
    virtual void didSelectSignInRow(const std::shared_ptr<pf::TableView>& tableView, const pf::IndexPath& indexPath);

    std::shared_ptr<pf::ViewController> choiceScreen() const { return screen_.lock(); }
    std::weak_ptr<VLEDeviceChoiceTable> weakChoice() const { return self_; }

    std::vector<VLEZRVDevicePtr> rememberedDevicesArray_;

private:
    bool isCurrentDevice(const VLEZRVDevicePtr& device) const;
    void discoveryChanged();
    void chooseDevice(const VLEZRVDevicePtr& device);
    void finishOnlineTap();

    Match match_;
    std::weak_ptr<pf::ViewController> screen_;
    std::weak_ptr<VLEDeviceChoiceTable> self_;
    std::vector<VLEZRVDevicePtr> deviceList_;
    std::shared_ptr<pf::NotificationToken> discoveryFinishedObserver_;
    std::shared_ptr<pf::NotificationToken> deviceResolvedObserver_;
    std::shared_ptr<pf::NotificationToken> vorrelFetchObserver_;
    std::vector<std::shared_ptr<pf::KeyValueObservation>> observations_;
};
