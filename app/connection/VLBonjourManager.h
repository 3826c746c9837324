#pragma once

// Finds the storage devices on the local network: browses for the device
// service in 10 s windows (5 s apart while on Wi-Fi), resolves each service
// found, reads its TXT record into a descriptor on the serial "Service
// discovery queue", and makes a device announcing the phone's Wi-Fi network
// the current one. Also builds the list the device screens offer.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "app/connection/VLConnectionNeighbours.h"
#include "app/connection/VLPelloranNetworkItem.h"
#include "app/webservice/VLDeviceStatusServices.h"
#include "platform/foundation/Observable.h"
#include "platform/net/NetService.h"
#include "platform/net/NetServiceBrowser.h"

namespace pf {
class DispatchQueue;
}

inline constexpr char kVLBonjourServiceType[] = "_pelloran_info._tcp.";

class VLBonjourManager : public pf::Observable,
                         public std::enable_shared_from_this<VLBonjourManager>,
                         public pf::NetServiceBrowserDelegate,
                         public pf::NetServiceDelegate,
                         public VLDeviceDiscovery,
                         public VLWebServiceDiscovery {
public:
    static constexpr double kBrowseWindow = 10;
    static constexpr double kBrowsePause = 5;
    static constexpr double kResolveTimeOut = 10;

    static std::shared_ptr<VLBonjourManager> sharedInstance();
    /// Tests: forget the instance so the next call makes a new one.
    static void resetSharedInstance();
    ~VLBonjourManager() override;

    void startListening() override;
    void startListeningAfterDelay(double seconds);
    void stopListening() override;
    void listeningTimedOut();
    /// A snapshot of the discovered devices by service name.
    std::map<std::string, std::shared_ptr<VLPelloranNetworkItem>> pellorans() const;
    std::vector<std::shared_ptr<VLPelloranNetworkItem>> filteredZRVDevices() override;
    std::vector<std::optional<std::string>> filteredZRVDeviceAddresses() const override;
    void updateTheArrayOfStoredNetworkItems() override;
    std::vector<std::shared_ptr<VLPelloranNetworkItem>> arrayOfStoredNetworkItems() const;
    bool shouldAutoselectPreferedCommunication() const { return shouldAutoselectPreferedCommunication_; }
    bool isListeningForServices() const { return isListeningForServices_; }
    const std::shared_ptr<pf::NetServiceBrowser>& serviceBrowser() const { return serviceBrowser_; }

    /// The host-name lookup (Reachability's by default); tests give their own.
    using Resolver = std::function<std::optional<std::vector<std::string>>(const std::string& hostName)>;
    void setHostResolver(Resolver resolver);

    /// Makes the discovery seams answer from this instance.
    void installServices();

    // Browser and service callbacks (main thread).
    void didFindService(pf::NetServiceBrowser& browser, const std::shared_ptr<pf::NetService>& service,
                        bool moreComing) override;
    void didRemoveService(pf::NetServiceBrowser& browser, const std::shared_ptr<pf::NetService>& service,
                          bool moreComing) override;
    void didResolveAddress(pf::NetService& sender) override;
    void didNotResolve(pf::NetService& sender, const pf::Dictionary& errorDict) override;

    pf::Value valueForKey(const std::string& key) const override;

    /// Whether an announced host can stand in a URL as the device's address:
    /// a dotted IPv4 address or a host name of letters, digits and hyphens.
    static bool isAcceptableHostName(const std::string& host);

    explicit VLBonjourManager(int);

private:
    struct Resolved {
        std::string name;
        std::optional<std::string> hostName;
        long port = -1;
        bool hasAddress = false;
        pf::Dictionary txt;
    };
    void processResolved(const Resolved& resolved);
    void finishedResolving(const std::string& serviceName);
    void putDevice(const std::string& name, const std::shared_ptr<VLPelloranNetworkItem>& device);
    void emptyTable();

    std::shared_ptr<pf::NetServiceBrowser> serviceBrowser_;
    std::vector<std::shared_ptr<pf::NetService>> netServices_;
    std::vector<std::shared_ptr<pf::NetService>> netServicesBeingResolved_;
    std::shared_ptr<pf::DispatchQueue> serviceDiscoveryQueue_;
    bool isListeningForServices_ = false;
    bool shouldAutoselectPreferedCommunication_ = false;

    // The table and the stored list change from the main thread and the discovery queue.
    mutable std::recursive_mutex tableMutex_;
    std::map<std::string, std::shared_ptr<VLPelloranNetworkItem>> pellorans_;
    std::vector<std::shared_ptr<VLPelloranNetworkItem>> arrayOfStoredNetworkItems_;
    Resolver resolver_;
};
