/*
 * Wraps a platform reachability target, turning its raw flags into a status and its change
 * callback into a notification. The factories create the platform target first and return null
 * when that fails, so an instance they return holds a target. A status query reads the flags
 * afresh and maps them through networkStatusForFlags, so it works without the notifier. Starting
 * and stopping share notifying_, which turns true only once both the callback and the scheduling
 * have succeeded.
 */
#include "app/foundation/Reachability.h"

#include "platform/foundation/Format.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/system/NetworkReachability.h"
#include "platform/system/SystemLog.h"

namespace {

char flagLetter(std::uint32_t flags, std::uint32_t flag, char letter) {
    return (flags & flag) ? letter : '-';
}

}  // namespace

Reachability::Reachability(std::shared_ptr<pf::NetworkReachability> reachability)
    : reachability_(std::move(reachability)) {}

Reachability::~Reachability() {
    stopNotifier();
}

std::shared_ptr<Reachability> Reachability::reachabilityWithHostName(const std::string& hostName) {
    auto reachability = pf::NetworkReachability::createWithName(hostName);
    if (!reachability) return nullptr;
    return std::make_shared<Reachability>(std::move(reachability));
}

std::shared_ptr<Reachability> Reachability::reachabilityWithAddress(const pf::SocketAddress& address) {
    auto reachability = pf::NetworkReachability::createWithAddress(address);
    if (!reachability) return nullptr;
    return std::make_shared<Reachability>(std::move(reachability));
}

std::shared_ptr<Reachability> Reachability::reachabilityForInternetConnection() {
    return reachabilityWithAddress(pf::SocketAddress::ipv6Any());
}

bool Reachability::startNotifier() {
    // Weak because this object owns the target that the callback is set on: a strong reference
    // there could form a cycle and keep the destructor from running. The instance must be owned by
    // a shared_ptr, or the weak pointer is empty and changes post nothing.
    std::weak_ptr<Reachability> weak = weak_from_this();
    bool ok = reachability_->setCallback([weak](std::uint32_t) {
        if (auto self = weak.lock()) {
            pf::NotificationCenter::defaultCenter()->postNotificationName(kVLReachabilityChangedNotification, self);
        }
    });
    if (!ok) return false;
    if (!reachability_->scheduleWithRunLoop(pf::RunLoop::current(), pf::RunLoop::kDefaultMode)) return false;
    notifying_ = true;
    return true;
}

void Reachability::stopNotifier() {
    if (!reachability_ || !notifying_) return;
    // Takes the calling thread's run loop, so call this on the thread that called startNotifier.
    reachability_->unscheduleFromRunLoop(pf::RunLoop::current(), pf::RunLoop::kDefaultMode);
    notifying_ = false;
}

long Reachability::currentReachabilityStatus() const {
    auto flags = reachability_->flags();
    if (!flags) return NotReachable;
    return networkStatusForFlags(*flags);
}

bool Reachability::connectionRequired() const {
    auto flags = reachability_->flags();
    return flags && (*flags & pf::kNetworkReachabilityFlagsConnectionRequired);
}

long Reachability::networkStatusForFlags(std::uint32_t flags) {
    // With only the reachable and cellular flags set, the letters read "WR -------".
    pf::SystemLog::log(
        pf::LogLevel::debug,
        pf::format("Reachability Flag Status: %c%c %c%c%c%c%c%c%c %s\n",
                   flagLetter(flags, pf::kNetworkReachabilityFlagsIsWWAN, 'W'),
                   flagLetter(flags, pf::kNetworkReachabilityFlagsReachable, 'R'),
                   flagLetter(flags, pf::kNetworkReachabilityFlagsTransientConnection, 't'),
                   flagLetter(flags, pf::kNetworkReachabilityFlagsConnectionRequired, 'c'),
                   flagLetter(flags, pf::kNetworkReachabilityFlagsConnectionOnTraffic, 'C'),
                   flagLetter(flags, pf::kNetworkReachabilityFlagsInterventionRequired, 'i'),
                   flagLetter(flags, pf::kNetworkReachabilityFlagsConnectionOnDemand, 'D'),
                   flagLetter(flags, pf::kNetworkReachabilityFlagsIsLocalAddress, 'l'),
                   flagLetter(flags, pf::kNetworkReachabilityFlagsIsDirect, 'd'), "networkStatusForFlags"));

    if (!(flags & pf::kNetworkReachabilityFlagsReachable)) return NotReachable;
    // Tested before the connection-required flag, so a reachable cellular route counts as WWAN
    // even when its connection must still be made.
    if (flags & pf::kNetworkReachabilityFlagsIsWWAN) return ReachableViaWWAN;
    if (!(flags & pf::kNetworkReachabilityFlagsConnectionRequired)) return ReachableViaWiFi;
    bool automatic =
        flags & (pf::kNetworkReachabilityFlagsConnectionOnDemand | pf::kNetworkReachabilityFlagsConnectionOnTraffic);
    // A connection that comes up on demand or on traffic counts as reachable unless intervention
    // is needed. Reachable, connection required and on demand give ReachableViaWiFi; with
    // intervention required added they give NotReachable.
    if (automatic && !(flags & pf::kNetworkReachabilityFlagsInterventionRequired)) return ReachableViaWiFi;
    return NotReachable;
}
