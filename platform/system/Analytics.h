#pragma once

// The analytics service client: one shared instance with the user's opt-out
// switch and a default tracker. A tracker keeps fields (the screen name,
// custom dimensions) that go with every hit it sends, and sends screen views
// and events. Headless there is no service: the tracker records each hit it
// would send, so tests can read them. While the client is opted out nothing
// is sent; hits handed over then are only counted. Callable from any thread.

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/foundation/Object.h"

namespace pf {

/// Fields of the session control ("start" opens a session), the sender's
/// IP anonymisation ("1") and the application version.
inline constexpr const char* kAnalyticsSessionControl = "&sc";
inline constexpr const char* kAnalyticsAnonymizeIp = "&aip";
inline constexpr const char* kAnalyticsAppVersion = "&av";
/// Field of the screen name.
inline constexpr const char* kAnalyticsScreenName = "&cd";
/// Field of custom dimension `index` (1 and up): "&cd1", "&cd2", ...
std::string analyticsCustomDimensionField(int index);

/// One hit as sent, with the tracker's fields at that moment.
struct AnalyticsHit {
    enum class Type { ScreenView, Event };
    Type type = Type::ScreenView;
    std::map<std::string, std::string> fields;
    // Events only.
    std::string category;
    std::string action;
    std::string label;
    std::optional<long> value;

    /// The field's value, or none.
    std::optional<std::string> field(const std::string& name) const;
};

class AnalyticsTracker : public Object {
public:
    explicit AnalyticsTracker(std::string trackingID) : trackingID_(std::move(trackingID)) {}

    const std::string& trackingID() const { return trackingID_; }
    /// Sets a field for the hits that follow; none removes it.
    void set(const std::string& field, std::optional<std::string> value);
    std::optional<std::string> get(const std::string& field) const;

    void sendScreenView();
    void sendEvent(std::string category, std::string action, std::string label, std::optional<long> value);

    /// What was sent, oldest first.
    std::vector<AnalyticsHit> sentHits() const;
    /// Hits handed over while the client was opted out (not sent).
    std::size_t hitsRefusedByOptOut() const;
    void clearSentHits();

private:
    void send(AnalyticsHit hit);

    std::string trackingID_;
    mutable std::mutex mutex_;
    std::map<std::string, std::string> fields_;
    std::vector<AnalyticsHit> sent_;
    std::size_t refused_ = 0;
};

class Analytics {
public:
    /// The user's choice not to take part; nothing is sent while it is set.
    static bool optOut();
    static void setOptOut(bool optOut);
    /// The tracker made first (by `trackerWithTrackingID`, or one with an
    /// empty identifier made on first use).
    static std::shared_ptr<AnalyticsTracker> defaultTracker();
    /// The tracker of the identifier, made on first use.
    static std::shared_ptr<AnalyticsTracker> trackerWithTrackingID(const std::string& trackingID);
    /// The client's own settings: uncaught exceptions reported, seconds
    /// between dispatches of queued hits, its own log level (0: silent).
    static bool trackUncaughtExceptions();
    static void setTrackUncaughtExceptions(bool track);
    static double dispatchInterval();
    static void setDispatchInterval(double seconds);
    static long logLevel();
    static void setLogLevel(long level);
    /// Forgets the trackers, the settings and the opt-out choice (tests).
    static void reset();
};

}  // namespace pf
