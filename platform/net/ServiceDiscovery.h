#pragma once

// Where service browsers and services get their answers. The process has one
// back-end: by default multicast DNS on the machine's interfaces (Avahi's
// embeddable core, no daemon), created on first use; tests install an
// in-memory registry (InMemoryServiceRegistry.h) or a multicast back-end
// bound to the interfaces of their own network namespaces.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/foundation/Value.h"

namespace pf {

/// What a resolution found.
struct ResolvedService {
    std::string hostName;
    long port = -1;
    /// sockaddr_in / sockaddr_in6 bytes.
    std::vector<Data> addresses;
    Data txtRecord;
};

/// A source of browse and resolve answers. Every method is called on the main
/// thread, and every event is delivered there, from the main run loop: never
/// from inside one of these calls, and never for a handle once stopped.
class ServiceDiscoveryBackend {
public:
    using Handle = std::uint64_t;

    class BrowseListener {
    public:
        virtual ~BrowseListener() = default;
        /// `type` and `domain` as canonicalServiceType / canonicalServiceDomain give them.
        virtual void serviceFound(const std::string& name, const std::string& type, const std::string& domain,
                                  bool moreComing) = 0;
        virtual void serviceRemoved(const std::string& name, const std::string& type, const std::string& domain,
                                    bool moreComing) = 0;
        /// The browse cannot go on (a kNetServices… code); the handle is dead.
        virtual void browseFailed(long code) = 0;
    };

    class ResolveListener {
    public:
        virtual ~ResolveListener() = default;
        /// The handle is dead after either call.
        virtual void resolved(const ResolvedService& service) = 0;
        virtual void resolveFailed(long code) = 0;
    };

    virtual ~ServiceDiscoveryBackend() = default;
    /// Starts browsing for `type` (canonical) in `domain` (canonical).
    virtual Handle browse(const std::string& type, const std::string& domain,
                          std::shared_ptr<BrowseListener> listener) = 0;
    virtual void stopBrowse(Handle handle) = 0;
    virtual Handle resolve(const std::string& name, const std::string& type, const std::string& domain,
                           std::shared_ptr<ResolveListener> listener) = 0;
    virtual void stopResolve(Handle handle) = 0;

    class HostNameListener {
    public:
        virtual ~HostNameListener() = default;
        /// IPv4 addresses (text) found for the name, each with the seconds
        /// its answer holds; the lookup goes on until stopped.
        virtual void hostNameFound(const std::vector<std::pair<std::string, std::uint32_t>>& addresses) = 0;
        /// The lookup cannot go on; the handle is dead.
        virtual void hostNameLookupFailed() = 0;
    };

    /// Asks for the IPv4 addresses of a host name ("NAME.local." form).
    /// 0: this back-end knows no host names (the caller fails the lookup).
    virtual Handle lookUpHostName(const std::string& name, std::shared_ptr<HostNameListener> listener);
    virtual void stopHostNameLookup(Handle handle);
};

/// Installs the process's back-end (null: the default multicast one, made on next use).
void setServiceDiscoveryBackend(std::shared_ptr<ServiceDiscoveryBackend> backend);
/// The back-end in use, made on first use. When the multicast one cannot
/// start, or the connection guard (ConnectionGuard.h) refuses the multicast
/// DNS group 224.0.0.251 port 5353, one whose every browse and resolve fails
/// (kNetServicesUnknownError).
std::shared_ptr<ServiceDiscoveryBackend> serviceDiscoveryBackend();
/// The back-end installed or made so far; none before, and none is made.
std::shared_ptr<ServiceDiscoveryBackend> installedServiceDiscoveryBackend();

struct MulticastDiscoveryOptions {
    /// The interfaces to use by name; empty: every interface that can multicast.
    std::vector<std::string> interfaces;
};

/// A multicast DNS back-end on the main run loop, or none (with `error` set)
/// when it cannot start. Main thread only; its sockets belong to the calling
/// thread's network namespace. It browses, resolves and looks host names
/// up (MulticastHostNames.h), publishing nothing;
/// a resolution gives the service's IPv4 address (a service with none is
/// never resolved: the caller's time-out ends the wait).
std::shared_ptr<ServiceDiscoveryBackend> makeMulticastServiceDiscovery(const MulticastDiscoveryOptions& options = {},
                                                                       ErrorPtr* error = nullptr);

/// "_http._tcp" and "_HTTP._tcp." as "_http._tcp." (lower case, one final
/// dot); empty when it is not a "_service._tcp" or "_service._udp" type.
std::string canonicalServiceType(const std::string& type);
/// "" and "local" as "local." (lower case, one final dot); empty when not a
/// domain name.
std::string canonicalServiceDomain(const std::string& domain);

/// The bytes of a sockaddr_in or sockaddr_in6 for an address text and a
/// port; none when the text is not an IPv4 or IPv6 address.
std::optional<Data> socketAddressData(const std::string& address, std::uint16_t port);
/// The address text and the port in sockaddr bytes; none when they are not
/// a whole IPv4 or IPv6 socket address.
std::optional<std::pair<std::string, std::uint16_t>> socketAddressTextAndPort(const Data& bytes);

}  // namespace pf
