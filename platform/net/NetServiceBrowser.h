#pragma once

// Browses a domain for the services of one type and reports each service
// found and removed, as NetService objects to resolve.
//
// Delegate callbacks arrive on the main thread. Commands run on the main
// thread; called on another thread, they are queued to it in order.

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>

#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

namespace pf {

class NetService;
class NetServiceBrowser;
class ServiceDiscoveryBackend;

class NetServiceBrowserDelegate {
public:
    virtual ~NetServiceBrowserDelegate() = default;
    virtual void willSearch(NetServiceBrowser& /*browser*/) {}
    /// The search did not start or cannot go on; it is over (no didStopSearch follows).
    virtual void didNotSearch(NetServiceBrowser& /*browser*/, const Dictionary& /*errorDict*/) {}
    virtual void didFindDomain(NetServiceBrowser& /*browser*/, const std::string& /*domain*/, bool /*moreComing*/) {}
    virtual void didRemoveDomain(NetServiceBrowser& /*browser*/, const std::string& /*domain*/, bool /*moreComing*/) {}
    /// `moreComing`: more finds or removals are already known and follow at once.
    virtual void didFindService(NetServiceBrowser& /*browser*/, const std::shared_ptr<NetService>& /*service*/,
                                bool /*moreComing*/) {}
    /// `service` is the object that was found.
    virtual void didRemoveService(NetServiceBrowser& /*browser*/, const std::shared_ptr<NetService>& /*service*/,
                                  bool /*moreComing*/) {}
    /// stop() ended the search.
    virtual void didStopSearch(NetServiceBrowser& /*browser*/) {}
};

class NetServiceBrowser : public Object, public std::enable_shared_from_this<NetServiceBrowser> {
public:
    static std::shared_ptr<NetServiceBrowser> create();
    ~NetServiceBrowser() override;
    NetServiceBrowser(const NetServiceBrowser&) = delete;
    NetServiceBrowser& operator=(const NetServiceBrowser&) = delete;

    std::shared_ptr<NetServiceBrowserDelegate> delegate() const;
    /// Held weakly.
    void setDelegate(const std::shared_ptr<NetServiceBrowserDelegate>& delegate);

    /// Searches `domain` ("" is the default, "local.") for services of `type`
    /// ("_name._tcp." or "._udp."). The delegate hears willSearch, then the
    /// services as they come and go, until stop(). A search already under way,
    /// or a type or domain that cannot be one, gets didNotSearch.
    void searchForServicesOfType(const std::string& type, const std::string& domain);
    /// Ends the search (the delegate hears didStopSearch); nothing when none runs.
    void stop();
    bool isSearching() const;

    std::string className() const override { return "NSNetServiceBrowser"; }

    struct Private;
    explicit NetServiceBrowser(const Private&);

private:
    class Listener;
    friend class Listener;
    using Key = std::tuple<std::string, std::string, std::string>;

    void startOnMain(const std::string& type, const std::string& domain);
    void stopOnMain();
    void found(std::uint64_t generation, const std::string& name, const std::string& type, const std::string& domain,
               bool moreComing);
    void removed(std::uint64_t generation, const std::string& name, const std::string& type, const std::string& domain,
                 bool moreComing);
    void failed(std::uint64_t generation, long code);
    void endSearch();

    mutable std::mutex mutex_;
    std::weak_ptr<NetServiceBrowserDelegate> delegate_;
    bool searching_ = false;
    // Main thread only.
    std::uint64_t generation_ = 0;
    std::uint64_t handle_ = 0;
    std::shared_ptr<ServiceDiscoveryBackend> backend_;
    std::map<Key, std::shared_ptr<NetService>> services_;
};

}  // namespace pf
