/*
 * Declares a table screen that is also its own data source, table delegate, key-value observer and
 * listener for both the switch and the network details screen. The retrieve methods return
 * nothing; answers come in later through the handlers that take a Notification. One vector holds
 * the listed networks, with flags beside it for visibility, a running update and a refresh from
 * scratch. Views are referred to weakly, apart from one strong member for the overlay, so a view
 * getter can return null and its caller has to test the result.
 */
#pragma once

// "Wi-Fi Networks": the wireless drive's client mode. Under the
// connectivity diagram a switch turns the drive's network list retrieval on
// and off (a persistent setting); while it is on, the networks the drive
// scanned are listed, each opening its details, and the last row joins a
// network by name. Turning the switch off sends the drive back to its own
// access point. Loaded from the layout resource "VLConnectToViewController".
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "app/connection/VLNetworkItem.h"
#include "app/settings/VLConnectivityView.h"
#include "app/settings/VLNetworkTableViewCelliPhone.h"
#include "app/toolkit/VLBackgroundPlaybackViewController.h"
#include "app/toolkit/VLMessageSwitchView.h"
#include "platform/foundation/KeyValueObserver.h"
#include "platform/foundation/Notification.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

// The forward declaration is enough because the type is named here only inside shared_ptr and
// weak_ptr. Code that calls something on the overlay needs its full definition.
class VLActivityIOverlayView;
namespace pf {
class Observable;
}

/// Told by the network details screen before it changes anything on the drive.
class VLConnnectionsDelegate {
public:
    virtual ~VLConnnectionsDelegate() = default;
    // Carries no argument, so the receiver learns that something is about to change but not which
    // network it concerns.
    virtual void connectionsRequireRefresh() = 0;
};

class VLConnectToViewControlleriPhone : public VLBackgroundPlaybackViewController,
                                        public VLConnnectionsDelegate,
                                        public VLMessageSwitchViewDelegate,
                                        public pf::TableViewDataSource,
                                        public pf::TableViewDelegate,
                                        public pf::KeyValueObserver {
public:
    static constexpr char kNibName[] = "VLConnectToViewController";
    static constexpr char kTitle[] = "Wi-Fi Networks";
    static constexpr char kCellIdentifier[] = "MaxLimitClientCell";
    static constexpr char kOtherRowText[] = "Other...";
    static constexpr char kRetryRowText[] = "No public networks found. Tap to retry.";
    static constexpr char kSectionHeader[] = "CHOOSE A NETWORK";
    // VLConnectivityView lays itself out 90 points high, so the tablet value matches it exactly,
    // while 112 gives it 22 points more, which its flexible content view takes up.
    static constexpr double kPhoneDiagramHeight = 112;
    static constexpr double kTabletDiagramHeight = 90;
    /// No reply to a scan or network query within this hides the overlay (the scan's own limit is 30 s).
    static constexpr double kOverlayTimeOut = 35;
    static constexpr long kOverlayStyle = 4;

    VLConnectToViewControlleriPhone();
    explicit VLConnectToViewControlleriPhone(std::string nibName);
    ~VLConnectToViewControlleriPhone() override;
    /// Made as the router makes it.
    static std::shared_ptr<VLConnectToViewControlleriPhone> initWithNibName(const std::string& nibName);
    /// The layout resource, registered once.
    static void registerNib();

    // Refers to the member itself, not to a copy, so iterators and element references taken from
    // it may not survive a change of the list.
    const std::vector<std::shared_ptr<VLNetworkItem>>& networks() const { return networks_; }
    bool shouldRefreshFromScratch() const { return shouldRefreshFromScratch_; }
    // Only stores the flag; setting it starts no request by itself.
    void setShouldRefreshFromScratch(bool on) { shouldRefreshFromScratch_ = on; }
    bool isUpdatingAvailableNetworks() const { return isUpdatingAvailableNetworks_; }
    bool isVisible() const { return isVisible_; }

    // Locks a weak reference: the result is null while no view is set or once the view is gone,
    // and otherwise keeps the view alive for as long as the caller holds it. The other view
    // getters work the same way.
    std::shared_ptr<pf::TableView> tableView() const { return tableView_.lock(); }
    std::shared_ptr<pf::Label> noDeviceConnectionLabel() const { return noDeviceConnectionLabel_.lock(); }
    std::shared_ptr<pf::Label> noNetworkConnectionEnabledLabel() const {
        return noNetworkConnectionEnabledLabel_.lock();
    }
    std::shared_ptr<VLActivityIOverlayView> activityOverlay() const { return activityOverlay_.lock(); }
    std::shared_ptr<VLConnectivityView> connectivityView() const { return connectivityView_.lock(); }
    std::shared_ptr<VLMessageSwitchView> enableNetworkConnectionView() const {
        return enableNetworkConnectionView_.lock();
    }
    /// The layout resource's views.
    struct Outlets {
        // Strong pointers, unlike the weak members they fill, so the views stay alive between
        // being built and being placed in a view tree.
        std::shared_ptr<pf::TableView> tableView;
        std::shared_ptr<pf::Label> noDeviceConnectionLabel, noNetworkConnectionEnabledLabel;
        std::shared_ptr<VLActivityIOverlayView> activityOverlay;
        std::shared_ptr<VLConnectivityView> connectivityView;
        std::shared_ptr<VLMessageSwitchView> enableNetworkConnectionView;
    };
    void setOutlets(const Outlets& outlets);

    void retrieveData();
    void retrieveNetworkList();
    void retrieveConnectedNetwork();
    void handleDataDisplay();
    void enableNetworkListDetection(bool on);
    void switchToAccessPointMode();
    void displayHiddenNetworkConnectionScreen();
    void showNetworkDetailsForNetwork(const std::shared_ptr<VLNetworkItem>& network);
    void connectionsRequireRefresh() override;
    // The optional lets the handler give no answer, which is different from answering false.
    std::optional<bool> didChangeValue(bool on, VLMessageSwitchView& sender) override;
    void dismissModals();
    void onDismiss(const pf::Notification& notification);

    // The handlers share this one signature because the notification center is given a member
    // function pointer and passes it the notification.
    void pingFinishedNotification(const pf::Notification& notification);
    void getConnectedNetworkFinishedNotification(const pf::Notification& notification);
    void joinWIFINetworkFinishedNotification(const pf::Notification& notification);
    void languageChanged(const pf::Notification& notification);
    void switchToAccessPointFinishedNotification(const pf::Notification& notification);
    void getWIFINetworksFinishedNotification(const pf::Notification& notification);
    void observeValueForKeyPath(const std::string& keyPath, pf::Observable* object, const pf::Dictionary& change,
                                void* context) override;

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotate() const override { return false; }
    unsigned long supportedInterfaceOrientations() const override;

    long numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>& tableView) override;
    // The row count, the cells and the selection have to agree on the same state. The join and
    // retry rows have no entry in networks_, so a row index must be checked against its size
    // before it is used there.
    long numberOfRowsInSection(const std::shared_ptr<pf::TableView>& tableView, long section) override;
    std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                             const pf::IndexPath& indexPath) override;
    std::shared_ptr<pf::View> viewForHeaderInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                     long section) override;
    void didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                 const pf::IndexPath& indexPath) override;

private:
    void addInitialObservers();
    void removeObservers();
    void layoutForAppearance();
    // The limit of 35 s leaves 35 - 30 = 5 s after the scan's own limit, so a scan that uses all
    // its time can still report before the overlay is given up.
    void startOverlayTimeOut();
    void cancelOverlayTimeOut();
    void overlayTimedOut();
    bool isPresentedModally() const;
    // Static, so it has no access to the state of a particular screen.
    static void presentGSLesson();

    // Items are shared, so one handed to showNetworkDetailsForNetwork() can outlive its place in
    // this list if somebody still holds it.
    std::vector<std::shared_ptr<VLNetworkItem>> networks_;
    bool shouldRefreshFromScratch_ = false;
    bool isUpdatingAvailableNetworks_ = false;
    bool isVisible_ = false;
    bool observing_ = false;
    std::weak_ptr<pf::TableView> tableView_;
    std::weak_ptr<pf::Label> noDeviceConnectionLabel_, noNetworkConnectionEnabledLabel_;
    // The one view with a strong partner, ownedOverlay_, which keeps what it holds alive even
    // outside the view tree.
    std::weak_ptr<VLActivityIOverlayView> activityOverlay_;
    std::weak_ptr<VLConnectivityView> connectivityView_;
    std::weak_ptr<VLMessageSwitchView> enableNetworkConnectionView_;
    // The layout resource's views, which the screen's view holds too.
    std::shared_ptr<VLActivityIOverlayView> ownedOverlay_;
    // Weak, so the screen does not prolong the life of what it observes. It has to be locked and
    // found non-null before an observer is taken off it.
    std::weak_ptr<pf::Observable> observed_;
};
