#pragma once

// A DNS-SD service instance (a name, a type and a domain), as a browser
// reports it or as named by the caller, and its resolution to a host name,
// a port, socket addresses and the TXT record.
//
// The answers come from the process's service-discovery back-end
// (ServiceDiscovery.h): multicast DNS on the real network, or an in-memory
// registry in tests. Delegate callbacks arrive on the main thread. Commands
// run on the main thread; called on another thread, they are queued to it in
// order. The accessors may be read on any thread.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Date.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"

namespace pf {

class NetService;
class Timer;
struct ResolvedService;

/// Keys of the error dictionaries that browsers and services report.
inline constexpr const char* kNetServicesErrorCode = "NSNetServicesErrorCode";
inline constexpr const char* kNetServicesErrorDomain = "NSNetServicesErrorDomain";
/// The value under kNetServicesErrorDomain: the net-services stream error domain.
inline constexpr long kNetServicesStreamErrorDomain = 10;

/// Error codes (the platform's numbers).
inline constexpr long kNetServicesUnknownError = -72000;
inline constexpr long kNetServicesCollisionError = -72001;
inline constexpr long kNetServicesNotFoundError = -72002;
inline constexpr long kNetServicesActivityInProgress = -72003;
inline constexpr long kNetServicesBadArgumentError = -72004;
inline constexpr long kNetServicesCancelledError = -72005;
inline constexpr long kNetServicesInvalidError = -72006;
inline constexpr long kNetServicesTimeoutError = -72007;

/// The largest TXT record read or made: what a DNS record's data can hold.
inline constexpr std::size_t kMaxTXTRecordLength = 65535;

/// An error dictionary with `code` and the net-services domain.
Dictionary netServicesErrorDictionary(long code);

class NetServiceDelegate {
public:
    virtual ~NetServiceDelegate() = default;
    virtual void willResolve(NetService& /*sender*/) {}
    /// The service has its host name, port, addresses and TXT record; the resolution is over.
    virtual void didResolveAddress(NetService& /*sender*/) {}
    /// The resolution failed or timed out (kNetServicesTimeoutError); it is over.
    virtual void didNotResolve(NetService& /*sender*/, const Dictionary& /*errorDict*/) {}
    /// stop() ended a resolution under way.
    virtual void didStop(NetService& /*sender*/) {}
};

class NetService : public Object, public std::enable_shared_from_this<NetService> {
public:
    /// A service to resolve by name. A domain of "" stands for the default ("local.").
    static std::shared_ptr<NetService> create(std::string domain, std::string type, std::string name);
    ~NetService() override;
    NetService(const NetService&) = delete;
    NetService& operator=(const NetService&) = delete;

    const std::string& name() const { return name_; }
    const std::string& type() const { return type_; }
    const std::string& domain() const { return domain_; }

    /// The target host ("device.local."), none until resolved.
    std::optional<std::string> hostName() const;
    /// The port, -1 until resolved.
    long port() const;
    /// Socket addresses (the bytes of a sockaddr_in or sockaddr_in6), empty until resolved.
    std::vector<Data> addresses() const;
    /// The TXT record as it came (length-prefixed strings), none until resolved.
    std::optional<Data> TXTRecordData() const;

    std::shared_ptr<NetServiceDelegate> delegate() const;
    /// Held weakly.
    void setDelegate(const std::shared_ptr<NetServiceDelegate>& delegate);

    /// Looks the service up. The delegate hears willResolve, then either
    /// didResolveAddress or didNotResolve (not found, or nothing within
    /// `timeout` seconds on the current Clock: kNetServicesTimeoutError). A
    /// timeout that is not positive and finite means none. A resolution that
    /// cannot start gets didNotResolve alone: no name or a bad type or domain
    /// (kNetServicesBadArgumentError), one already under way
    /// (kNetServicesActivityInProgress; that one goes on).
    void resolveWithTimeout(TimeInterval timeout);
    /// Ends a resolution under way (the delegate hears didStop); nothing otherwise.
    void stop();
    /// This stand-in does not watch TXT records for changes: nothing to stop.
    void stopMonitoring() {}
    /// Whether a resolution is under way.
    bool isResolving() const;

    /// The keys and values of a TXT record (values are data; a key given
    /// without "=" has an empty value). Strings with an empty key, a key
    /// outside printable ASCII, or a key seen before (compared without case)
    /// are skipped, and so is a last string that runs past the end. A record
    /// longer than kMaxTXTRecordLength gives an empty dictionary.
    static Dictionary dictionaryFromTXTRecordData(const Data& txtData);
    /// A TXT record from keys and data (or string) values; none when a key is
    /// empty, holds "=" or a byte outside printable ASCII, a value is of
    /// another type, an entry is over 255 bytes or the record over
    /// kMaxTXTRecordLength. An empty dictionary gives the one-empty-string record.
    static std::optional<Data> dataFromTXTRecordDictionary(const Dictionary& txtDictionary);

    std::string description() const override;
    std::string className() const override { return "NSNetService"; }

    struct Private;
    NetService(const Private&, std::string domain, std::string type, std::string name);

private:
    struct Resolution;
    void startResolve(TimeInterval timeout);
    void stopOnMain();
    void finishResolution(std::uint64_t generation, int outcome, long code, const ResolvedService* result);

    const std::string domain_;
    const std::string type_;
    const std::string name_;

    mutable std::mutex mutex_;
    std::weak_ptr<NetServiceDelegate> delegate_;
    std::optional<std::string> hostName_;
    long port_ = -1;
    std::vector<Data> addresses_;
    std::optional<Data> txtRecord_;
    bool resolving_ = false;
    // The resolution under way (main thread only).
    std::shared_ptr<Resolution> resolution_;
    std::uint64_t generation_ = 0;
};

}  // namespace pf
