#pragma once

// Network reachability of a target (a host name or an address): flags that
// say whether a route exists and what it needs, and a callback on a run loop
// when they change.
//
// The flags come from a model. The default model reads the machine's own
// interfaces and never sends a packet or looks a name up; tests install a
// model of their own. After the model's answers change (or the machine's
// interfaces do), `flagsMayHaveChanged` tells every scheduled reachability
// to look again.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Object.h"
#include "platform/system/NetworkInterfaces.h"

namespace pf {

class RunLoop;

/// Reachability flags (the platform's bits).
enum NetworkReachabilityFlags : std::uint32_t {
    kNetworkReachabilityFlagsTransientConnection = 1u << 0,
    kNetworkReachabilityFlagsReachable = 1u << 1,
    kNetworkReachabilityFlagsConnectionRequired = 1u << 2,
    kNetworkReachabilityFlagsConnectionOnTraffic = 1u << 3,
    kNetworkReachabilityFlagsInterventionRequired = 1u << 4,
    kNetworkReachabilityFlagsConnectionOnDemand = 1u << 5,
    kNetworkReachabilityFlagsIsLocalAddress = 1u << 16,
    kNetworkReachabilityFlagsIsDirect = 1u << 17,
    /// The route goes through the cellular network.
    kNetworkReachabilityFlagsIsWWAN = 1u << 18,
};

/// What a reachability object is about: a host name or an address.
struct NetworkReachabilityTarget {
    std::optional<std::string> hostName;
    std::optional<SocketAddress> address;
};

/// Answers the flags of a target.
class NetworkReachabilityModel {
public:
    virtual ~NetworkReachabilityModel() = default;
    /// None when the flags cannot be read.
    virtual std::optional<std::uint32_t> flagsForTarget(const NetworkReachabilityTarget& target) = 0;
};

/// The machine's interfaces: a loopback target (or "localhost", or one of the
/// machine's own addresses) is reachable, local and direct; any other target
/// is reachable when an interface that is up and running, other than
/// loopback, holds an IPv4 or IPv6 address that is not link-local, through
/// the cellular network when only cellular interfaces ("pdp_ip…") do.
class SystemNetworkReachabilityModel final : public NetworkReachabilityModel {
public:
    std::optional<std::uint32_t> flagsForTarget(const NetworkReachabilityTarget& target) override;
};

class NetworkReachability : public Object, public std::enable_shared_from_this<NetworkReachability> {
public:
    using Callback = std::function<void(std::uint32_t flags)>;

    /// None for a name that cannot be a host name (empty, too long, a label
    /// over 63 characters, characters outside letters, digits, "-", "_", "."
    /// and ":").
    static std::shared_ptr<NetworkReachability> createWithName(const std::string& name);
    static std::shared_ptr<NetworkReachability> createWithAddress(const SocketAddress& address);
    ~NetworkReachability() override;

    const NetworkReachabilityTarget& target() const { return target_; }
    /// The flags now; none when they cannot be read.
    std::optional<std::uint32_t> flags() const;

    /// The callback for changes (empty removes it).
    bool setCallback(Callback callback);
    /// Delivers changes on `loop` while it runs in `mode`. False when already scheduled there.
    bool scheduleWithRunLoop(RunLoop& loop, const std::string& mode);
    /// False when not scheduled there.
    bool unscheduleFromRunLoop(RunLoop& loop, const std::string& mode);

    /// Installs the model every reachability reads (null: the system model).
    static void setModel(std::shared_ptr<NetworkReachabilityModel> model);
    static std::shared_ptr<NetworkReachabilityModel> model();
    /// Every scheduled reachability reads its flags again; those whose flags
    /// differ from the last they reported (or read when scheduled) call their
    /// callback with the new flags on each run loop they are scheduled on.
    static void flagsMayHaveChanged();

    std::string description() const override;

    explicit NetworkReachability(NetworkReachabilityTarget target);

private:
    struct Schedule;
    void recheck();

    const NetworkReachabilityTarget target_;
    mutable std::mutex mutex_;
    std::shared_ptr<Callback> callback_;
    std::vector<Schedule> schedules_;
    std::optional<std::uint32_t> lastFlags_;
};

}  // namespace pf
