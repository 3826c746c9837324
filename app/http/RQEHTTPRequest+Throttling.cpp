// Process-wide bandwidth throttling: bytes counted per second, reads made
// smaller while the second's allowance runs short, and read streams put to
// sleep until a wake-up time once it was overspent; always, or only while
// the internet is reached over the cellular network.

#include <algorithm>
#include <deque>
#include <mutex>
#include <numeric>

#include "app/foundation/Reachability.h"
#include "app/http/RQEHTTPRequest.h"
#include "app/http/RQEInputStream.h"
#include "app/http/detail/RQEThreads.h"
#include "platform/foundation/NotificationCenter.h"

namespace {

// Totals of recent seconds kept for the average.
constexpr std::size_t kTrackedSeconds = 5;

// The one shared state of all requests. Methods ending in Locked expect `lock` to be held by the
// caller and don't take it, so they can call each other; the static functions of RQEHTTPRequest
// take it themselves.
struct Throttle {
    std::mutex lock;  // bandwidthThrottlingLock: never taken twice by one thread
    unsigned long long maxBandwidthPerSecond = 0;
    // Bytes of the second still running, which recordLocked moves into the tracker and sets back
    // to zero.
    unsigned long long bandwidthUsedInLastSecond = 0;
    // The end of the running second, not its start; empty until the first measurement.
    std::optional<pf::Date> bandwidthMeasurementDate;
    std::deque<unsigned long long> bandwidthUsageTracker;
    unsigned long long averageBandwidthUsedPerSecond = 0;
    std::optional<pf::Date> throttleWakeUpTime;
    // True while the last reachability check found the cellular network; a plain limit doesn't set
    // it.
    bool isBandwidthThrottled = false;
    bool shouldThrottleBandwidthForWWANOnly = false;

    std::mutex reachabilityLock;  // the kept reachability and its observation
    std::shared_ptr<Reachability> reachability;
    std::shared_ptr<pf::NotificationToken> observation;

    bool throttledLocked() const {
        // With the cellular-only flag set, a limit alone doesn't throttle and isBandwidthThrottled
        // decides. Without it, any limit above zero is enough.
        return isBandwidthThrottled || (maxBandwidthPerSecond > 0 && !shouldThrottleBandwidthForWWANOnly);
    }

    // With the lock held.
    void recordLocked(pf::Date now) {
        // Old end and total are saved first, because the next two lines open the new second and
        // overwrite both.
        const std::optional<pf::Date> measured = bandwidthMeasurementDate;
        const unsigned long long used = bandwidthUsedInLastSecond;
        bandwidthMeasurementDate = now.dateByAddingTimeInterval(1);
        bandwidthUsedInLastSecond = 0;
        if (used == 0) {
            // A quiet second starts the history again.
            bandwidthUsageTracker.clear();
            averageBandwidthUsedPerSecond = 0;
            return;
        }
        // Each whole second that went by without a recording drops one old
        // total (a recording always comes a little after its second ended),
        // and at most six seconds are kept.
        double t = measured ? measured->timeIntervalSinceDate(now) : 0;
        // If the old second ended at 10.0 and now is 12.5, t starts at -2.5, so two totals go (at
        // -2.5 and -1.5) and the loop stops at -0.5.
        while ((t <= -1 || bandwidthUsageTracker.size() > kTrackedSeconds) && !bandwidthUsageTracker.empty()) {
            bandwidthUsageTracker.pop_front();
            t += 1;
        }
        bandwidthUsageTracker.push_back(used);
        unsigned long long sum = std::accumulate(bandwidthUsageTracker.begin(), bandwidthUsageTracker.end(), 0ULL);
        // The total was pushed just above, so the size is at least one and the division is
        // defined.
        averageBandwidthUsedPerSecond = sum / bandwidthUsageTracker.size();
    }

    void measureLocked(pf::Date now) {
        // The first call finds no date and opens a second, so the date is set whenever the code
        // below reads it.
        if (!bandwidthMeasurementDate || *bandwidthMeasurementDate < now) recordLocked(now);
        if (throttledLocked() && maxBandwidthPerSecond > 0) {
            // Signed on both sides, so that overspending shows as a negative number instead of
            // wrapping round to a huge one.
            long long remaining =
                static_cast<long long>(maxBandwidthPerSecond) - static_cast<long long>(bandwidthUsedInLastSecond);
            if (remaining < 0) {
                // The overspent part is paid off in time: with a limit of 1000 and 1500 bytes
                // used, remaining is -500 and the wake-up comes 0.5 seconds after the running
                // second ends.
                throttleWakeUpTime = bandwidthMeasurementDate->dateByAddingTimeInterval(
                    static_cast<double>(-remaining) / static_cast<double>(maxBandwidthPerSecond));
            }
        }
    }
};

// Kept for the life of the process: the network thread still measures
// reads while static objects are destroyed at exit.
Throttle& throttle() {
    // A local static is initialised once, even when several threads make the first call together.
    static auto* t = new Throttle;
    return *t;
}

}  // namespace

bool RQEHTTPRequest::isBandwidthThrottled() {
    auto& t = throttle();
    std::lock_guard lock(t.lock);
    return t.throttledLocked();
}

unsigned long long RQEHTTPRequest::maxBandwidthPerSecond() {
    auto& t = throttle();
    std::lock_guard lock(t.lock);
    return t.maxBandwidthPerSecond;
}

void RQEHTTPRequest::setMaxBandwidthPerSecond(unsigned long long bytes) {
    auto& t = throttle();
    std::lock_guard lock(t.lock);
    // The bytes counted so far and a wake-up time already set stay as they are; the next read or
    // measurement applies the new limit to them.
    t.maxBandwidthPerSecond = bytes;
}

unsigned long long RQEHTTPRequest::averageBandwidthUsedPerSecond() {
    auto& t = throttle();
    std::lock_guard lock(t.lock);
    return t.averageBandwidthUsedPerSecond;
}

unsigned long long RQEHTTPRequest::bandwidthUsedInLastSecond() {
    auto& t = throttle();
    std::lock_guard lock(t.lock);
    return t.bandwidthUsedInLastSecond;
}

std::optional<pf::Date> RQEHTTPRequest::throttleWakeUpTime() {
    auto& t = throttle();
    std::lock_guard lock(t.lock);
    return t.throttleWakeUpTime;
}

void RQEHTTPRequest::incrementBandwidthUsedInLastSecond(unsigned long long bytes) {
    auto& t = throttle();
    std::lock_guard lock(t.lock);
    // Only adds. Closing the second and setting a wake-up time for overspending are left to
    // measureLocked.
    t.bandwidthUsedInLastSecond += bytes;
}

void RQEHTTPRequest::measureBandwidthUsage() {
    auto& t = throttle();
    std::lock_guard lock(t.lock);
    t.measureLocked(pf::Date::now());
}

unsigned long long RQEHTTPRequest::maxUploadReadLength() {
    auto& t = throttle();
    std::lock_guard lock(t.lock);
    // One read gets at most a quarter of the limit. With a limit of 1000 that is 250; after 900
    // bytes used only 100 are left, and after 1200 the result is 0.
    unsigned long long allowed = t.maxBandwidthPerSecond / 4;
    if (t.maxBandwidthPerSecond > 0 && t.bandwidthUsedInLastSecond + allowed > t.maxBandwidthPerSecond) {
        allowed = t.bandwidthUsedInLastSecond > t.maxBandwidthPerSecond
                      ? 0
                      : t.maxBandwidthPerSecond - t.bandwidthUsedInLastSecond;
    }
    if (allowed == 0 || !t.bandwidthMeasurementDate || *t.bandwidthMeasurementDate < pf::Date::now()) {
        // With the allowance gone, the wait lasts until the running second ends. If that second is
        // already over, the stored time lies in the past, so performThrottling wakes a sleeping
        // request instead of putting it to sleep.
        t.throttleWakeUpTime = t.bandwidthMeasurementDate;
    }
    return allowed;
}

std::size_t RQEHTTPRequest::throttledReadSize(std::size_t normal) {
    auto& t = throttle();
    std::lock_guard lock(t.lock);
    // On the cellular network the throttled state can be true with a limit of zero, which means no
    // limit here.
    if (!t.throttledLocked() || t.maxBandwidthPerSecond == 0) return normal;
    long long remaining =
        static_cast<long long>(t.maxBandwidthPerSecond) - static_cast<long long>(t.bandwidthUsedInLastSecond);
    if (remaining < 0) return 1;
    // A quarter of what is left, capped at the normal size: limit 1000 with 600 used gives 100.
    // The floor of 1 covers a remainder below 4, where the division yields 0.
    return std::max<std::size_t>(1, std::min<std::size_t>(static_cast<std::size_t>(remaining / 4), normal));
}

// ---- The cellular network ----

void RQEHTTPRequest::setShouldThrottleBandwidthForWWAN(bool shouldThrottle) {
    if (shouldThrottle) {
        throttleBandwidthForWWANUsingLimit(kWWANBandwidthLimit);
        return;
    }
    auto& t = throttle();
    {
        // This lock is released before the throttle's lock is taken; the two are never nested
        // here, so their order can't cause a deadlock.
        std::lock_guard lock(t.reachabilityLock);
        t.observation.reset();
        if (t.reachability) t.reachability->stopNotifier();
        t.reachability.reset();
    }
    std::lock_guard lock(t.lock);
    // Also drops a limit set through setMaxBandwidthPerSecond. A request that is asleep wakes at
    // its next performThrottling.
    t.maxBandwidthPerSecond = 0;
    t.isBandwidthThrottled = false;
    t.shouldThrottleBandwidthForWWANOnly = false;
}

void RQEHTTPRequest::throttleBandwidthForWWANUsingLimit(unsigned long long limit) {
    auto& t = throttle();
    {
        std::lock_guard lock(t.lock);
        t.shouldThrottleBandwidthForWWANOnly = true;
        t.maxBandwidthPerSecond = limit;
    }
    {
        std::lock_guard lock(t.reachabilityLock);
        // A repeated call only changes the limit; the notifier and the observer are set up once,
        // until throttling is switched off.
        if (!t.reachability) {
            t.reachability = Reachability::reachabilityForInternetConnection();
            if (t.reachability) t.reachability->startNotifier();
            t.observation = pf::NotificationCenter::defaultCenter()->addObserverForName(
                kVLReachabilityChangedNotification, nullptr, [](const pf::Notification&) { reachabilityChanged(); });
        }
    }
    // Sets the state for the present connection, since the observer runs only on later
    // notifications. It takes the throttle's lock, so it must come after the block above that
    // holds it.
    reachabilityChanged();
}

bool RQEHTTPRequest::isNetworkReachableViaWWAN() {
    auto reachability = Reachability::reachabilityForInternetConnection();
    // No reachability object counts as not cellular.
    return reachability && reachability->currentReachabilityStatus() == ReachableViaWWAN;
}

void RQEHTTPRequest::reachabilityChanged() {
    // Asked before the lock is taken, so reads on other threads don't wait for the network query.
    bool wwan = isNetworkReachableViaWWAN();
    auto& t = throttle();
    std::lock_guard lock(t.lock);
    t.isBandwidthThrottled = wwan;
}

// ---- Sleeping and waking a request ----

void RQEHTTPRequest::performThrottling() {
    // The request's lock comes before the throttle's; code that needs both must keep this order.
    std::lock_guard requestLock(cancelledLock_);
    if (!readStream_) return;
    auto& t = throttle();
    std::unique_lock lock(t.lock);
    const auto now = pf::Date::now();
    // The Locked variant is needed here, as measureBandwidthUsage would take the held lock a
    // second time.
    t.measureLocked(now);
    if (t.throttledLocked()) {
        if (t.throttleWakeUpTime) {
            // No timer is started: a sleeping request wakes only when this method runs again after
            // the wake-up time.
            if (*t.throttleWakeUpTime > now) {
                if (readStreamIsScheduled_) sleepForThrottle();
            } else if (sleepingForThrottle_) {
                wakeFromThrottle();
            }
        }
    } else if (sleepingForThrottle_) {
        // Throttling was switched off while the request slept.
        wakeFromThrottle();
    }
}

bool RQEHTTPRequest::isSleepingForThrottle() const {
    std::lock_guard lock(cancelledLock_);
    return sleepingForThrottle_;
}

// Runs with both the request's and the throttle's lock held, as does wakeFromThrottle, so neither
// may call the static functions that take the throttle's lock.
void RQEHTTPRequest::sleepForThrottle() {
    unscheduleReadStream();
    sleepingForThrottle_ = true;
}

void RQEHTTPRequest::wakeFromThrottle() {
    sleepingForThrottle_ = false;
    if (!readStream_ || readStreamIsScheduled_) return;
    // The stream's callback holds the request weakly, so the stream the request owns doesn't keep
    // it alive.
    std::weak_ptr<RQEHTTPRequest> weak = self();
    readStream_->setClient(static_cast<int>(pf::StreamEvent::HasBytesAvailable) |
                               static_cast<int>(pf::StreamEvent::ErrorOccurred) |
                               static_cast<int>(pf::StreamEvent::EndEncountered),
                           [weak](pf::HTTPReadStream&, pf::StreamEvent event) {
                               if (auto me = weak.lock()) me->handleNetworkEvent(event);
                           });
    scheduleReadStream();
}

pf::InputStreamPtr RQEHTTPRequest::throttledBodyStream(pf::InputStreamPtr body) {
    return std::make_shared<RQEInputStream>(std::move(body), self());
}

// ---- The body stream ----

namespace {
// One mutex for all body streams. It covers working out the allowance, not the reading itself.
std::mutex& readLock() {
    static std::mutex m;
    return m;
}
}  // namespace

RQEInputStream::RQEInputStream(pf::InputStreamPtr stream, std::weak_ptr<RQEHTTPRequest> request)
    : stream_(std::move(stream)), request_(std::move(request)) {}

std::shared_ptr<RQEInputStream> RQEInputStream::inputStreamWithFileAtPath(
    const std::string& path, const std::shared_ptr<RQEHTTPRequest>& request) {
    return std::make_shared<RQEInputStream>(pf::InputStream::inputStreamWithFileAtPath(path), request);
}

std::shared_ptr<RQEInputStream> RQEInputStream::inputStreamWithData(std::shared_ptr<const pf::Data> data,
                                                                    const std::shared_ptr<RQEHTTPRequest>& request) {
    return std::make_shared<RQEInputStream>(pf::InputStream::inputStreamWithData(std::move(data)), request);
}

long RQEInputStream::read(std::uint8_t* buffer, std::size_t maxLength) {
    std::size_t length = maxLength;
    bool throttled = false;
    {
        std::lock_guard lock(readLock());
        throttled = RQEHTTPRequest::isBandwidthThrottled();
        if (throttled) {
            unsigned long long allowance = RQEHTTPRequest::maxUploadReadLength();
            // An allowance of 250 cuts a 4096-byte read to 250. An allowance of 0 still reads one
            // byte, because a result of 0 would look like the end of the body.
            length = allowance == 0 ? 1 : std::min<std::size_t>(maxLength, static_cast<std::size_t>(allowance));
        }
    }
    // The transport reads bodies on its own thread; the request's bookkeeping
    // runs on the request's thread.
    if (auto request = throttled ? request_.lock() : nullptr) {
        std::weak_ptr<RQEHTTPRequest> weak = request;
        request->performOnRequestLoop([weak] {
            if (auto r = weak.lock()) r->performThrottling();
        });
    }
    // Read outside the lock, so that a slow body doesn't hold up the others.
    long n = stream_->read(buffer, length);
    // Counts what was really read, also while unthrottled, which keeps the average going. An end
    // or error result is passed on uncounted.
    if (n > 0) RQEHTTPRequest::incrementBandwidthUsedInLastSecond(static_cast<unsigned long long>(n));
    return n;
}

// False tells the caller to read at once; true means `ready` will be called later on the request's
// loop.
bool RQEInputStream::notifyWhenReadable(std::function<void()> ready) {
    std::optional<pf::Date> wake;
    {
        std::lock_guard lock(readLock());
        if (!RQEHTTPRequest::isBandwidthThrottled()) return false;
        // A second that went by gives its allowance back.
        RQEHTTPRequest::measureBandwidthUsage();
        // This call also sets the wake-up time when it returns 0, so it must come before the time
        // is read below.
        if (RQEHTTPRequest::maxUploadReadLength() > 0) return false;
        wake = RQEHTTPRequest::throttleWakeUpTime();
    }
    auto request = request_.lock();
    // If the second ends at 10.0 and it is now 9.7, the delay is about 0.3 seconds.
    const double delay = wake ? wake->timeIntervalSinceNow() : 0;
    // A limit too small for any allowance goes a byte a read, as before.
    if (!request || delay <= 0) return false;
    request->performOnRequestLoopAfter(delay, std::move(ready));
    return true;
}
