#pragma once

// "Connect to a device": the modal screen from which the user picks the
// device the app talks to. It lists the devices found on the local network,
// then the relay devices and hosted agents, under the connectivity diagram;
// offers the remote accounts and the phone's Wi-Fi settings; rescans on a
// pull; and sends the wireless drive back to its own access point
// ("Disconnect"). It keeps no device state: it reads and changes the
// connection managers. Main thread only (key-value notices that come from
// elsewhere are moved to the main queue).

#include <memory>
#include <string>
#include <vector>

#include "app/connection/VLPelloranNetworkItem.h"
#include "app/connection/VLRemoteAccessDevice.h"
#include "app/phone/VLTableViewControlleriPhone.h"
#include "app/settings/VLConnectivityView.h"
#include "app/settings/VLZRVDeviceTableViewCell.h"
#include "platform/foundation/KeyValueObserver.h"
#include "platform/foundation/Notification.h"

namespace pf {
class Observable;
class RefreshControl;
}  // namespace pf
class VLActivityIOverlayView;

class VLZRVConnectionsTableViewController : public VLTableViewControlleriPhone, public pf::KeyValueObserver {
public:
    static constexpr char kTitle[] = "Connect to a device";
    static constexpr char kTrackedAppFlowStep[] = "Connectivity Screen";
    static constexpr char kDeviceCellIdentifier[] = "ZRVDeviceCell";
    static constexpr char kActionCellIdentifier[] = "ZRVActionCell";
    static constexpr double kPhoneDiagramHeight = 90;
    static constexpr double kTabletDiagramHeight = 112;
    static constexpr double kSectionHeaderHeight = 44;
    static constexpr double kHintRowHeight = 54;
    static constexpr double kRowHeight = 44;
    static constexpr double kRescanDelay = 5;
    /// The phone's network status on Wi-Fi.
    static constexpr long kWifiNetworkStatus = 1;
    /// The connection type of a phone joined directly to a wireless drive.
    static constexpr long kDirectConnectionType = 3;
    static constexpr long kOverlayStyle = 4;
    static constexpr long kRelayRemoteAccessType = 1;

    /// A device of the list: on the local network, or remote (relay or hosted).
    struct Entry {
        std::shared_ptr<VLPelloranNetworkItem> lan;
        VLRemoteAccessDevicePtr remote;
    };

    explicit VLZRVConnectionsTableViewController(pf::TableViewStyle style = pf::TableViewStyle::Plain);
    /// The plain initialiser the router uses.
    static std::shared_ptr<VLZRVConnectionsTableViewController> create();
    ~VLZRVConnectionsTableViewController() override;

    const std::vector<Entry>& dataSource() const { return dataSource_; }
    const std::shared_ptr<VLActivityIOverlayView>& activityOverlay() const { return activityOverlay_; }
    const std::shared_ptr<VLConnectivityView>& headerConnectivityView() const { return headerConnectivityView_; }
    const std::shared_ptr<pf::RefreshControl>& refreshControl() const { return refreshControl_; }

    void refreshDataSource();
    void rescanNetworkFromPullToRefresh();
    void disconnectDeviceFromRouter();
    void dismissModals();
    void onDismiss();
    void languageChanged(const pf::Notification& notification);
    void agentsReceivedNotification(const pf::Notification& notification);
    void bonjourDiscoveryFinishedNotification(const pf::Notification& notification);
    void remoteAccessDiscoveryFinishedNotification(const pf::Notification& notification);
    void switchToAccessPointFinishedNotification(const pf::Notification& notification);
    void reachabilityStatusChanged(const pf::Notification& notification);
    void getVorrelAgents();

    std::string title() const override;
    std::string trackedScreenName() const override { return kTitle; }
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    long numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>& tableView) override;
    long numberOfRowsInSection(const std::shared_ptr<pf::TableView>& tableView, long section) override;
    std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                             const pf::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                  const pf::IndexPath& indexPath) override;
    std::optional<double> heightForHeaderInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                   long section) override;
    std::shared_ptr<pf::View> viewForHeaderInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                     long section) override;
    void didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                 const pf::IndexPath& indexPath) override;
    void observeValueForKeyPath(const std::string& keyPath, pf::Observable* object, const pf::Dictionary& change,
                                void* context) override;

    /// The "Disconnect" row is offered: a current wireless device reached directly.
    static bool showsDisconnectRow();
    /// "Connect to a Wi-Fi network" is offered: the phone is not on Wi-Fi.
    static bool showsWifiAction();

private:
    std::shared_ptr<VLConnectivityView> diagram();
    void fillDeviceCell(VLZRVDeviceTableViewCell& cell, const Entry& entry);
    void selectLANDevice(const std::shared_ptr<VLPelloranNetworkItem>& device);
    bool selectRelayDevice(const VLRemoteAccessDevicePtr& device);
    void selectHostedAgent(const VLRemoteAccessDevicePtr& agent);
    void closingStep();
    void restartDiscovery();
    void openWifiSettings();
    void pushRemoteAccounts();
    void addInitialObservers();
    void removeInitialObservers();
    void addAppearanceObservers();
    void removeAppearanceObservers();
    void presentGSLessonIfRunning() const;

    std::vector<Entry> dataSource_;
    std::shared_ptr<VLActivityIOverlayView> activityOverlay_;
    std::shared_ptr<VLConnectivityView> headerConnectivityView_;
    std::shared_ptr<pf::RefreshControl> refreshControl_;
    std::weak_ptr<pf::Observable> connection_, hosted_;
    bool observingInitial_ = false;
};
