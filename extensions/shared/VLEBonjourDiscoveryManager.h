#pragma once

// Finds the storage devices on the local network for the extensions: first
// asks the presumed gateway for its service status (is the phone on a
// drive's own access point?), then browses for the devices' service,
// resolves each one, reads its TXT record into a network item and announces
// each resolution and the end of resolving. Everything runs on the main
// thread and the main run loop.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/connection/VLPelloranNetworkItem.h"
#include "extensions/shared/VLEServiceStatusDelegate.h"
#include "platform/foundation/Observable.h"
#include "platform/net/NetService.h"
#include "platform/net/NetServiceBrowser.h"

class VLEBonjourDiscoveryManager : public pf::Observable,
                                   public std::enable_shared_from_this<VLEBonjourDiscoveryManager>,
                                   public pf::NetServiceBrowserDelegate,
                                   public pf::NetServiceDelegate {
public:
    static constexpr double kListeningTimeOut = 10;
    static constexpr double kRestartDelay = 5;
    static constexpr double kSearchFailureRestartDelay = 2;
    static constexpr double kResolveTimeOut = 10;

    static std::shared_ptr<VLEBonjourDiscoveryManager> sharedInstance();
    /// Tests: forget the instance (stopped first) so the next call makes a new one.
    static void resetSharedInstance();
    ~VLEBonjourDiscoveryManager() override;

    void startListening();
    void stopListening();
    /// `startListening` after the delay, on the calling thread's run loop.
    void startListeningAfterDelay(double seconds);

    /// A copy of the devices by service name; observable under "pellorans".
    std::map<std::string, std::shared_ptr<VLPelloranNetworkItem>> pellorans() const { return pellorans_; }
    /// The device of the access point the phone is on when exactly one matches, else all.
    std::vector<std::shared_ptr<VLPelloranNetworkItem>> filteredZRVDevices() const;

    std::shared_ptr<VLEServiceStatusDelegate> serviceStatusDelegate() const { return serviceStatusDelegate_.lock(); }
    /// Held weakly.
    void setServiceStatusDelegate(const std::shared_ptr<VLEServiceStatusDelegate>& delegate) {
        serviceStatusDelegate_ = delegate;
    }
    const std::optional<std::string>& apSerial() const { return apSerial_; }
    bool isListeningForServices() const { return isListeningForServices_; }
    const std::shared_ptr<pf::NetServiceBrowser>& serviceBrowser() const { return serviceBrowser_; }
    /// Services whose resolution is under way.
    std::size_t servicesBeingResolvedCount() const { return servicesBeingResolved_.size(); }

    // Browser and service callbacks (main thread).
    void didFindService(pf::NetServiceBrowser& browser, const std::shared_ptr<pf::NetService>& service,
                        bool moreComing) override;
    void didNotSearch(pf::NetServiceBrowser& browser, const pf::Dictionary& errorDict) override;
    void didResolveAddress(pf::NetService& sender) override;
    void didNotResolve(pf::NetService& sender, const pf::Dictionary& errorDict) override;
    void didStop(pf::NetService& sender) override;

    pf::Value valueForKey(const std::string& key) const override;
    std::string className() const override { return "VLEBonjourDiscoveryManager"; }

    explicit VLEBonjourDiscoveryManager(int);

private:
    void startBrowser();
    void listeningTimedOut();
    void probeAnswered(unsigned long run, const std::string& gateway, const pf::Value& reply);
    /// Drops the service from those being resolved; the last one out posts the finished notice.
    void resolutionEnded(const pf::NetService& service);

    std::shared_ptr<pf::NetServiceBrowser> serviceBrowser_;
    std::map<std::string, std::shared_ptr<VLPelloranNetworkItem>> pellorans_;
    std::vector<std::shared_ptr<pf::NetService>> foundServices_;
    std::vector<std::shared_ptr<pf::NetService>> servicesBeingResolved_;
    bool isListeningForServices_ = false;
    std::weak_ptr<VLEServiceStatusDelegate> serviceStatusDelegate_;
    std::optional<std::string> apSerial_;
    /// Counts runs, so that a probe's late answer knows whether its run is still the current one.
    unsigned long run_ = 0;
};
