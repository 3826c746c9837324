/*
 * Answers with flags how a target can be reached, and reports changes to scheduled objects. The
 * flags come from a shared, replaceable model; the default one judges by the interface list,
 * without contacting the target. Scheduling stores a run loop and mode and lists the object weakly
 * for the whole process. `flagsMayHaveChanged` rechecks the listed objects, and those whose flags
 * differ from the last seen post their callback to their loops. Nothing here polls, so a change
 * goes unnoticed until that call. No two of the mutexes here are held together.
 */
#include "platform/system/NetworkReachability.h"

#include <net/if.h>

#include <algorithm>
#include <cctype>
#include <mutex>

#include "platform/foundation/Format.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Strings.h"

namespace pf {

namespace {

constexpr std::size_t kMaximumHostNameLength = 253;
constexpr std::size_t kMaximumLabelLength = 63;
constexpr char kCellularInterfacePrefix[] = "pdp_ip";
constexpr std::uint32_t kLocalFlags =
    kNetworkReachabilityFlagsReachable | kNetworkReachabilityFlagsIsLocalAddress | kNetworkReachabilityFlagsIsDirect;

// Checks form only. A dot restarts the label count, so a label of 63 characters passes and one of
// 64 fails, while empty labels, as in "example.com.", are accepted. Colons are allowed, which lets
// IPv6 literals such as "::1" through.
bool isHostName(const std::string& name) {
    if (name.empty() || name.size() > kMaximumHostNameLength) return false;
    std::size_t label = 0;
    for (char c : name) {
        if (c == '.') {
            label = 0;
            continue;
        }
        // The cast matters: `isalnum` is undefined for the negative values a plain char can hold.
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_' && c != ':') return false;
        if (++label > kMaximumLabelLength) return false;
    }
    return true;
}

/// fe80::/10 and 169.254.0.0/16: addresses every link has, no route anywhere.
bool isLinkLocal(const std::string& text) {
    auto address = SocketAddress::fromText(text);
    if (!address) return false;
    const auto& b = address->bytes;
    // The mask keeps the top two bits of the second byte, so fe80 to febf match and fec0 does not.
    // Indexing is in range because `fromText` yields 4 or 16 bytes.
    if (address->family == AddressFamily::IPv6) return b[0] == 0xfe && (b[1] & 0xc0) == 0x80;
    return b[0] == 169 && b[1] == 254;
}

std::mutex gModelMutex;
std::shared_ptr<NetworkReachabilityModel> gModel;

std::mutex gScheduledMutex;
// Callers hold `gScheduledMutex`. The references are weak, so being scheduled does not keep an
// object alive.
std::vector<std::weak_ptr<NetworkReachability>>& scheduled() {
    static std::vector<std::weak_ptr<NetworkReachability>> all;
    return all;
}

}  // namespace

// ---- The system model

std::optional<std::uint32_t> SystemNetworkReachabilityModel::flagsForTarget(const NetworkReachabilityTarget& target) {
    // Read before the target is looked at, so even "localhost" gets no answer when the list cannot
    // be read.
    auto interfaces = interfaceAddresses();
    if (!interfaces) return std::nullopt;

    std::optional<SocketAddress> address = target.address;
    if (!address && target.hostName) {
        if (lowercaseString(*target.hostName) == "localhost") return kLocalFlags;
        // Names are not resolved. One that is not a literal address leaves `address` empty and is
        // judged, like the any address, by the interfaces alone.
        address = SocketAddress::fromText(*target.hostName);
    }
    if (address && address->isLoopback()) return kLocalFlags;
    const std::optional<std::string> text = address && !address->isAny() ? address->text() : std::nullopt;

    bool other = false;
    bool cellular = false;
    for (const InterfaceAddress& entry : *interfaces) {
        if (!entry.hasAddress || !entry.address || entry.family == AddressFamily::Other) continue;
        // Compared before the usability test, so an address on an interface that is down still
        // counts as this machine's own.
        if (text && entry.address == text) return kLocalFlags;
        bool usable = (entry.flags & IFF_UP) && (entry.flags & IFF_RUNNING) && !(entry.flags & IFF_LOOPBACK) &&
                      !isLinkLocal(*entry.address);
        if (!usable) continue;
        (hasPrefix(entry.name, kCellularInterfacePrefix) ? cellular : other) = true;
    }
    // Another usable interface outranks cellular: with en0 and pdp_ip0 both up, the WWAN flag is
    // absent.
    if (other) return kNetworkReachabilityFlagsReachable;
    if (cellular) return kNetworkReachabilityFlagsReachable | kNetworkReachabilityFlagsIsWWAN;
    // Zero means known to be unreachable, unlike the empty result above, which means unknown.
    return 0u;
}

// ---- Reachability objects

struct NetworkReachability::Schedule {
    std::weak_ptr<RunLoop> loop;
    // Used only to compare loops, never dereferenced; posting goes through the weak reference.
    const RunLoop* identity = nullptr;
    std::string mode;
};

NetworkReachability::NetworkReachability(NetworkReachabilityTarget target) : target_(std::move(target)) {}

NetworkReachability::~NetworkReachability() = default;

std::shared_ptr<NetworkReachability> NetworkReachability::createWithName(const std::string& name) {
    if (!isHostName(name)) return nullptr;
    return std::make_shared<NetworkReachability>(NetworkReachabilityTarget{name, std::nullopt});
}

std::shared_ptr<NetworkReachability> NetworkReachability::createWithAddress(const SocketAddress& address) {
    bool v4 = address.family == AddressFamily::IPv4 && address.bytes.size() == 4;
    bool v6 = address.family == AddressFamily::IPv6 && address.bytes.size() == 16;
    if (!v4 && !v6) return nullptr;
    return std::make_shared<NetworkReachability>(NetworkReachabilityTarget{std::nullopt, address});
}

std::optional<std::uint32_t> NetworkReachability::flags() const {
    auto current = model();
    return current->flagsForTarget(target_);
}

bool NetworkReachability::setCallback(Callback callback) {
    std::lock_guard lock(mutex_);
    // Held by shared pointer so that a delivery in progress keeps its callback alive if it is
    // replaced meanwhile.
    callback_ = callback ? std::make_shared<Callback>(std::move(callback)) : nullptr;
    return true;
}

bool NetworkReachability::scheduleWithRunLoop(RunLoop& loop, const std::string& mode) {
    // Asked before locking, so the model never runs under `mutex_`.
    auto initial = flags();
    {
        std::lock_guard lock(mutex_);
        for (const Schedule& s : schedules_) {
            if (s.identity == &loop && s.mode == mode) return false;
        }
        schedules_.push_back(Schedule{loop.shared_from_this(), &loop, mode});
        // Only the first schedule sets the baseline. Later ones leave it, so a change not yet
        // reported is not swallowed.
        if (schedules_.size() == 1) lastFlags_ = initial;
    }
    std::lock_guard lock(gScheduledMutex);
    auto& all = scheduled();
    std::erase_if(all, [](const std::weak_ptr<NetworkReachability>& w) { return w.expired(); });
    bool listed = std::any_of(all.begin(), all.end(),
                              [this](const std::weak_ptr<NetworkReachability>& w) { return w.lock().get() == this; });
    if (!listed) all.push_back(weak_from_this());
    return true;
}

bool NetworkReachability::unscheduleFromRunLoop(RunLoop& loop, const std::string& mode) {
    std::lock_guard lock(mutex_);
    auto found = std::find_if(schedules_.begin(), schedules_.end(),
                              [&](const Schedule& s) { return s.identity == &loop && s.mode == mode; });
    if (found == schedules_.end()) return false;
    // The object may stay in the process-wide list; `recheck` returns early once it has no
    // schedules.
    schedules_.erase(found);
    return true;
}

void NetworkReachability::setModel(std::shared_ptr<NetworkReachabilityModel> model) {
    std::lock_guard lock(gModelMutex);
    gModel = std::move(model);
}

std::shared_ptr<NetworkReachabilityModel> NetworkReachability::model() {
    std::lock_guard lock(gModelMutex);
    // Covers both first use and a model reset to null.
    if (!gModel) gModel = std::make_shared<SystemNetworkReachabilityModel>();
    return gModel;
}

void NetworkReachability::flagsMayHaveChanged() {
    std::vector<std::shared_ptr<NetworkReachability>> live;
    {
        std::lock_guard lock(gScheduledMutex);
        auto& all = scheduled();
        std::erase_if(all, [](const std::weak_ptr<NetworkReachability>& w) { return w.expired(); });
        for (const auto& w : all) {
            // Strong references let the rechecks run after the lock is released.
            if (auto r = w.lock()) live.push_back(std::move(r));
        }
    }
    for (const auto& r : live) r->recheck();
}

void NetworkReachability::recheck() {
    auto now = flags();
    std::vector<Schedule> schedules;
    {
        std::lock_guard lock(mutex_);
        // An unknown result leaves the baseline alone: reachable, unknown, reachable reports
        // nothing. If the baseline itself was unknown, the first known flags are reported.
        if (schedules_.empty() || !now || now == lastFlags_) return;
        lastFlags_ = now;
        schedules = schedules_;
    }
    std::weak_ptr<NetworkReachability> weak = weak_from_this();
    for (const Schedule& s : schedules) {
        auto loop = s.loop.lock();
        if (!loop) continue;
        const RunLoop* identity = s.identity;
        std::string mode = s.mode;
        loop->perform(
            [weak, identity, mode, flags = *now] {
                auto self = weak.lock();
                if (!self) return;
                std::shared_ptr<Callback> callback;
                {
                    std::lock_guard lock(self->mutex_);
                    // The schedule may have been removed between posting and running, so it is
                    // looked up again.
                    bool still = std::any_of(self->schedules_.begin(), self->schedules_.end(), [&](const Schedule& x) {
                        return x.identity == identity && x.mode == mode;
                    });
                    if (still) callback = self->callback_;
                }
                // Called without the lock, so the callback may unschedule the object or replace
                // itself.
                if (callback) (*callback)(flags);
            },
            {mode});
    }
}

std::string NetworkReachability::description() const {
    std::string what = target_.hostName ? *target_.hostName
                                        : (target_.address ? target_.address->text().value_or("?") : std::string("?"));
    return format("<NetworkReachability %@>", what);
}

}  // namespace pf
