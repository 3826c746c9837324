#pragma once

// Whether a host name, an address or the internet can be reached, and how
// (Wi-Fi or the cellular network); the phone's own interface addresses, the
// guess of the Wi-Fi gateway (a device's address when the phone is on the
// device's own network), host-name resolution and address kinds.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "platform/system/NetworkInterfaces.h"

namespace pf {
class NetworkReachability;
}

/// Posted on the notifier's run loop with the `Reachability` whose target changed; no user info.
inline constexpr char kVLReachabilityChangedNotification[] = "kNetworkReachabilityChangedNotification";

/// `currentReachabilityStatus` and `networkStatusForFlags`.
enum NetworkStatus : long {
    NotReachable = 0,
    ReachableViaWiFi = 1,  // or any route that needs no cellular link
    ReachableViaWWAN = 2,
};

/// `addressTypeForAdress`.
enum VLAddressType : long {
    VLAddressTypeUnknown = 1,
    VLAddressTypeIPv4 = 2,
    VLAddressTypeIPv6 = 3,
};

/// What the gateway guess falls back to without an IPv4 address of the phone.
inline constexpr char kVLDefaultGatewayAddress[] = "192.168.0.1";

class Reachability : public pf::Object, public std::enable_shared_from_this<Reachability> {
public:
    ~Reachability() override;

    /// None when the name is refused.
    static std::shared_ptr<Reachability> reachabilityWithHostName(const std::string& hostName);
    static std::shared_ptr<Reachability> reachabilityWithAddress(const pf::SocketAddress& address);
    /// The all-zero IPv6 address: the default route.
    static std::shared_ptr<Reachability> reachabilityForInternetConnection();

    /// Posts `kVLReachabilityChangedNotification` on the calling thread's run
    /// loop (default mode) at every change, until `stopNotifier`. False when
    /// the callback or the scheduling fails.
    bool startNotifier();
    void stopNotifier();

    /// NotReachable when the flags cannot be read.
    long currentReachabilityStatus() const;
    /// The connection-required flag; false when the flags cannot be read.
    bool connectionRequired() const;
    /// The status the flags mean; logs them first.
    static long networkStatusForFlags(std::uint32_t flags);

    /// Interface addresses by "<interface>/ipv4" and "<interface>/ipv6"
    /// ("en0/ipv4"); none when there is none.
    static std::optional<pf::Dictionary> getIPAddresses();
    /// The phone's address: en0 (Wi-Fi) first, then pdp_ip0 (cellular), the
    /// preferred family first within each; "0.0.0.0" when there is none.
    static std::string getIPAddress(bool preferIPv4);
    /// The gateway guess: the phone's IPv4 address with its last part "1"
    /// (172.25.0.16 gives 172.25.0.1), else kVLDefaultGatewayAddress.
    static std::string getIPAddress();
    /// The gateway guess before its last period ("192.168.0").
    static std::string getIPAddresPrefix();
    /// Whether an address lies in the gateway guess's network: it begins with
    /// the prefix and a period (so 10.0.1 admits 10.0.1.5, not 10.0.12.5).
    static bool ipAddressIsValidForConnectivity(const std::string& address);

    /// The canonical name, then the IPv6 addresses, then the IPv4 addresses,
    /// in resolver order without repeats; none when resolving fails or
    /// gives no canonical name.
    static std::optional<std::vector<std::string>> addressesForHostname(const std::string& hostName);
    /// The kind of a literal address text (compressed IPv6 forms included).
    static long addressTypeForAdress(const std::string& address);

    explicit Reachability(std::shared_ptr<pf::NetworkReachability> reachability);

private:
    std::shared_ptr<pf::NetworkReachability> reachability_;
    bool notifying_ = false;
};
