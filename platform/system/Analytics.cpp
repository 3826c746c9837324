/*
 * Keeps analytics trackers by ID and records in memory the hits sent through them. The two
 * convenience senders build a hit and pass it to send, which either counts it as refused under the
 * opt-out or stamps it with the tracker's current fields and stores it. Each tracker guards its
 * fields and hits with its own mutex, the registry of trackers has another, and the process-wide
 * settings are atomics. Fields must be set before a send to appear in that hit.
 */
#include "platform/system/Analytics.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>

#include <atomic>

namespace pf {

std::string analyticsCustomDimensionField(int index) {
    // The index is appended in decimal to the screen name constant and is not range-checked.
    // Changing that constant renames these fields too.
    return std::string(kAnalyticsScreenName) + std::to_string(index);
}

std::optional<std::string> AnalyticsHit::field(const std::string& name) const {
    auto it = fields.find(name);
    if (it == fields.end()) return std::nullopt;
    return it->second;
}

// No value removes the field, whereas an empty string is stored as a value; get then reports
// nullopt for the first and "" for the second.
void AnalyticsTracker::set(const std::string& field, std::optional<std::string> value) {
    std::lock_guard lock(mutex_);
    if (value) {
        fields_[field] = std::move(*value);
    } else {
        fields_.erase(field);
    }
}

std::optional<std::string> AnalyticsTracker::get(const std::string& field) const {
    std::lock_guard lock(mutex_);
    auto it = fields_.find(field);
    if (it == fields_.end()) return std::nullopt;
    return it->second;
}

// The hit carries only its type; everything else about the screen comes from the fields that send
// copies in.
void AnalyticsTracker::sendScreenView() {
    AnalyticsHit hit;
    hit.type = AnalyticsHit::Type::ScreenView;
    send(std::move(hit));
}

void AnalyticsTracker::sendEvent(std::string category, std::string action, std::string label,
                                 std::optional<long> value) {
    AnalyticsHit hit;
    hit.type = AnalyticsHit::Type::Event;
    hit.category = std::move(category);
    hit.action = std::move(action);
    hit.label = std::move(label);
    hit.value = value;
    send(std::move(hit));
}

namespace {

/// Another process's tests read what an extension sent: with
/// PELLORAN_ANALYTICS_FILE set, each hit sent is appended there as a line
/// "event|screen<TAB>category<TAB>action<TAB>label", under an exclusive lock.
void appendHitToRecordFile(const AnalyticsHit& hit) {
    // Looked up for each hit. Unset or empty turns recording off, and a file that cannot be opened
    // is passed over silently, so sending goes on either way.
    const char* path = std::getenv("PELLORAN_ANALYTICS_FILE");
    if (!path || !*path) return;
    // The file is opened afresh for each hit. A flock belongs to the open file, so the lock also
    // keeps apart two trackers of one process, whose mutexes differ.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    const std::string line = std::string(hit.type == AnalyticsHit::Type::Event ? "event" : "screen") + "\t" +
                             hit.category + "\t" + hit.action + "\t" + hit.label + "\n";
    ::flock(fd, LOCK_EX);
    const ssize_t written = ::write(fd, line.data(), line.size());
    (void)written;  // a record the tests miss is theirs to see
    ::flock(fd, LOCK_UN);
    ::close(fd);
}

}  // namespace

void AnalyticsTracker::send(AnalyticsHit hit) {
    // The opt-out is read once, before the lock, so a change made while this call waits for the
    // mutex applies from the next hit.
    bool refused = Analytics::optOut();
    std::lock_guard lock(mutex_);
    if (refused) {
        ++refused_;
        return;
    }
    // A copy of the fields as they are now; later calls to set do not alter hits already sent.
    // Fields the caller put in the hit are replaced.
    hit.fields = fields_;
    // Must come before the push below, which moves the strings out of the hit.
    appendHitToRecordFile(hit);
    sent_.push_back(std::move(hit));
}

std::vector<AnalyticsHit> AnalyticsTracker::sentHits() const {
    std::lock_guard lock(mutex_);
    return sent_;
}

std::size_t AnalyticsTracker::hitsRefusedByOptOut() const {
    std::lock_guard lock(mutex_);
    return refused_;
}

// Clears the hits and the refusal count together but keeps the fields, which go on applying to
// later hits.
void AnalyticsTracker::clearSentHits() {
    std::lock_guard lock(mutex_);
    sent_.clear();
    refused_ = 0;
}

namespace {

std::atomic<bool> optedOut{false};

// The mutex guards both the map and first. Trackers are shared, so one handed out stays valid
// after the registry lets go of it.
struct Trackers {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<AnalyticsTracker>> byID;
    std::shared_ptr<AnalyticsTracker> first;
};

Trackers& trackers() {
    static Trackers t;
    return t;
}

}  // namespace

namespace {
// These starting values are repeated by hand in reset(), so change both together.
std::atomic<bool> trackUncaught{false};
std::atomic<double> dispatchSeconds{120};
std::atomic<long> clientLogLevel{1};
}  // namespace

bool Analytics::trackUncaughtExceptions() {
    return trackUncaught.load();
}
void Analytics::setTrackUncaughtExceptions(bool track) {
    trackUncaught.store(track);
}
double Analytics::dispatchInterval() {
    return dispatchSeconds.load();
}
void Analytics::setDispatchInterval(double seconds) {
    dispatchSeconds.store(seconds);
}
long Analytics::logLevel() {
    return clientLogLevel.load();
}
void Analytics::setLogLevel(long level) {
    clientLogLevel.store(level);
}

bool Analytics::optOut() {
    return optedOut.load();
}

void Analytics::setOptOut(bool optOut) {
    optedOut.store(optOut);
}

std::shared_ptr<AnalyticsTracker> Analytics::defaultTracker() {
    Trackers& t = trackers();
    {
        // The inner scope releases the mutex before trackerWithTrackingID takes it again; holding
        // it across that call would deadlock.
        std::lock_guard lock(t.mutex);
        if (t.first) return t.first;
    }
    return trackerWithTrackingID("");
}

std::shared_ptr<AnalyticsTracker> Analytics::trackerWithTrackingID(const std::string& trackingID) {
    Trackers& t = trackers();
    std::lock_guard lock(t.mutex);
    // Indexing adds an empty entry for a new ID, which the next line fills while the lock is still
    // held. Repeated calls with one ID return the same tracker, and the first one created becomes
    // the default.
    auto& tracker = t.byID[trackingID];
    if (!tracker) tracker = std::make_shared<AnalyticsTracker>(trackingID);
    if (!t.first) t.first = tracker;
    return tracker;
}

// Trackers that callers still hold keep working with their fields and hits, but asking for the
// same ID afterwards creates a new one.
void Analytics::reset() {
    Trackers& t = trackers();
    std::lock_guard lock(t.mutex);
    t.byID.clear();
    t.first.reset();
    optedOut.store(false);
    trackUncaught.store(false);
    dispatchSeconds.store(120);
    clientLogLevel.store(1);
}

}  // namespace pf
