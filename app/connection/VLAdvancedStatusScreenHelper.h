#pragma once

// Gathers the advanced status screen's facts: asks the network manager for
// each one the device offers and is still missing, hears the answers, fills
// the status record, keeps one flag per row (its answer arrived, good or
// not), says which rows to show and makes the screen reload. One helper per
// screen; main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/connection/VLAdvancedScreenStatusItem.h"
#include "app/foundation/VLInterfaceTexts.h"  // the security texts
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

namespace pf {
class NotificationToken;
}

/// The advanced status settings screen, the one delegate the helper reloads.
class VLAdvancedStatusScreen {
public:
    virtual ~VLAdvancedStatusScreen() = default;
    virtual void reloadTableView() = 0;
};

/// Which rows have had their answer.
struct VLAdvancedScreenFetchStatus {
    bool currentlyConnectedServerName = false;
    bool currentlyConnectedServerMAC = false;
    bool currentlyConnectedServerIP = false;
    bool connectedClients = false;
    bool currentlyConnectedServerSSID = false;
    bool currentlyConnectedServerSecurity = false;
    bool currentlyConnectedServerChannel = false;
    bool currentlyConnectedServerFirewallStatus = false;
    bool clientMAC = false;
    bool dataRates = false;
};

class VLAdvancedStatusScreenHelper : public pf::Object,
                                     public std::enable_shared_from_this<VLAdvancedStatusScreenHelper> {
public:
    /// A data-rate answer without entries is asked again this much later.
    static constexpr double kDataRatesRetryDelay = 3;

    static std::shared_ptr<VLAdvancedStatusScreenHelper> create();
    ~VLAdvancedStatusScreenHelper() override;

    void populateAdvancedStatusItem();
    void flushAdvancedStatusItem();

    bool shouldPresentCurrentlyConnectedServerName() const;
    bool shouldPresentCurrentlyConnectedServerMAC() const;
    bool shouldPresentCurrentlyConnectedServerIP() const;
    bool shouldPresentConnectedClients() const;
    bool shouldPresentDataRates() const;
    bool shouldPresentCurrentlyConnectedServerSSID() const;
    bool shouldPresentCurrentlyConnectedServerSecurity() const;
    bool shouldPresentCurrentlyConnectedServerChannel() const;
    bool shouldPresentCurrentlyConnectedServerFirewallStatus() const;
    bool shouldPresentClientMAC() const;

    /// The phone's own IPv4 address, or "error" when it has none.
    std::string iOSDeviceIpAddress() const;
    /// Tests: where the phone's address comes from.
    static void setPhoneAddressProvider(std::function<std::optional<std::string>()> provider);

    static std::optional<std::string> transformWifiStatusIntoString(long status);
    static std::optional<std::string> transformNSNUMberWifiStatusIntoString(const pf::Value& status);

    const std::shared_ptr<VLAdvancedScreenStatusItem>& advancedScreenStatusItem() const { return item_; }
    void setAdvancedScreenStatusItem(std::shared_ptr<VLAdvancedScreenStatusItem> item) { item_ = std::move(item); }
    const VLAdvancedScreenFetchStatus& screenFetchStatus() const { return fetched_; }
    void setScreenFetchStatus(const VLAdvancedScreenFetchStatus& status) { fetched_ = status; }
    std::shared_ptr<VLAdvancedStatusScreen> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<VLAdvancedStatusScreen> delegate) { delegate_ = std::move(delegate); }

    // Answers (observers of the request objects' notifications; none: no user info).
    void getNetworkInfoFinishedNotification(const pf::Dictionary* userInfo);
    void getConnectedClientsFinishedNotification(const pf::Dictionary* userInfo);
    void getGetDataRatesFinishedNotification(const pf::Dictionary* userInfo);
    void getChannelFinishedNotification(const pf::Dictionary* userInfo);
    void getRegisterClientFinishedNotification(const pf::Dictionary* userInfo);
    void getNetworkSecurityFinishedNotification(const pf::Dictionary* userInfo);
    void wakeUpFinishedWithResult();

    VLAdvancedStatusScreenHelper() = default;

private:
    void addNotificationObservers();
    void updateSettingsTableViewWithNewData();
    void takeDeviceNameAndSecurity();

    std::shared_ptr<VLAdvancedScreenStatusItem> item_ = VLAdvancedScreenStatusItem::create();
    VLAdvancedScreenFetchStatus fetched_;
    std::weak_ptr<VLAdvancedStatusScreen> delegate_;
    std::vector<std::shared_ptr<pf::NotificationToken>> tokens_;
};
