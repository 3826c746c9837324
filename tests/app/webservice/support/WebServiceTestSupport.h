#pragma once

// Fakes for the request classes' neighbours: a link that records the calls a
// request object starts and lets the test deliver replies and failures,
// recording connection, gate, filter, analytics and log services, a recorder
// of posted notifications, and the fixture every family's fixture builds on.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "app/foundation/FoundationTestSupport.h"
#include "app/webservice/VLBaseWebServiceAPI.h"
#include "app/webservice/VLWebServiceCall.h"
#include "app/webservice/VLWebServiceItems.h"
#include "app/webservice/VLWebServiceLink.h"
#include "app/webservice/VLWebServiceServices.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/system/SystemLog.h"

namespace wstest {

/// What one request object's link saw, and the way to answer it.
struct FakeLinkState {
    std::weak_ptr<VLBaseWebServiceAPI> owner;
    std::vector<VLWebServiceCall> starts;
    int retries = 0;
    bool cancelled = false;
    /// Plain cancels, after which the owner still hears the failure.
    int cancelsKeepingDelegate = 0;

    /// Every attempt so far (the first and the retries).
    int attempts() const { return static_cast<int>(starts.size()) + retries; }
    const VLWebServiceCall& call() const { return starts.back(); }

    /// Delivers a completed exchange with this body, unless the link was cancelled.
    void finish(const std::string& body) const {
        if (auto o = owner.lock(); o && !cancelled)
            o->requestFinished({call().tag, pf::Data(body.begin(), body.end()), nullptr});
    }
    /// Tells the owner the engine began running the attempt.
    void started() const {
        if (auto o = owner.lock(); o && !cancelled) o->requestStarted();
    }
    /// Delivers a failed exchange, unless the link was cancelled.
    void fail(pf::ErrorPtr error, const std::string& body = {}) const {
        if (auto o = owner.lock(); o && !cancelled) {
            o->requestFailed({call().tag, pf::Data(body.begin(), body.end()), std::move(error)});
        }
    }
};

class FakeLink : public VLWebServiceLink {
public:
    explicit FakeLink(std::shared_ptr<FakeLinkState> state) : state_(std::move(state)) {}
    void start(const VLWebServiceCall& call) override {
        state_->starts.push_back(call);
        state_->cancelled = false;
    }
    void retry() override { ++state_->retries; }
    void cancel() override { state_->cancelled = true; }
    void cancelKeepingDelegate() override { ++state_->cancelsKeepingDelegate; }
    std::string urlDescription() const override {
        std::string url = "http://device/" + state_->call().endpoint;
        if (!state_->call().postForm) url += "?" + joined();
        return url;
    }
    std::string bodyDescription() const override { return state_->call().postForm ? joined() : std::string(); }

private:
    std::string joined() const {
        std::string out;
        for (const VLWebServiceParameter& p : state_->call().parameters) {
            if (!out.empty()) out += "&";
            out += p.name + "=" + p.value;
        }
        return out;
    }
    std::shared_ptr<FakeLinkState> state_;
};

/// The connection state both as the foundation helpers and as the request classes read it.
struct FakeConnection : apptest::FakeConnection, VLWebServiceConnection {
    std::string reachability = "192.168.7.1";
    bool nas = false;
    bool brisola = false, quillon = false, marrowind = false, tessaly = false, marrowind2 = false;
    bool firmware2 = true;
    long service = 1;

    std::string reachabilityIPAddress() const override { return reachability; }
    bool isConnectedToNASDevice() const override { return nas; }
    bool isBrisolaDevice() const override { return brisola; }
    bool isQuillonDevice() const override { return quillon; }
    bool isMarrowindDevice() const override { return marrowind; }
    bool isTessalyDevice() const override { return tessaly; }
    bool isMarrowind2Device() const override { return marrowind2; }
    bool firmwareIsEqualOrGreaterThanQiullon() const override { return firmware2; }
    long serviceOK() const override { return service; }
};

struct FakeGates : VLWebServiceFeatureGates {
    bool filtering = false, videos = true, photos = true, documents = true;
    bool isMetadataFilteringSupported() const override { return filtering; }
    bool isGetQuillonVideosSupported() const override { return videos; }
    bool isGetQuillonPhotosSupported() const override { return photos; }
    bool isGetDocumentsSupported() const override { return documents; }
};

struct FakeFilters : VLWebServiceFilters {
    std::map<long, std::string> selected;
    std::vector<long> cleared;
    std::string language = "de-DE";

    std::optional<std::string> formatedArgumentForSelectedFilters(long filterType) override {
        auto it = selected.find(filterType);
        return it == selected.end() ? std::nullopt : std::optional<std::string>(it->second);
    }
    std::string currentLanguageID() const override { return language; }
    void clearAllFiltersForType(long filterType) override { cleared.push_back(filterType); }
};

struct AnalyticsEvent {
    std::string category, action, label;
    std::optional<long> value;
};

struct FakeAnalytics : VLWebServiceAnalytics {
    std::vector<AnalyticsEvent> events;
    /// The failed-request reports, in order.
    std::vector<std::string> failures;
    void sendEvent(const std::string& category, const std::string& action, const std::string& label,
                   std::optional<long> value) override {
        events.push_back({category, action, label, value});
    }
    void sendGoogleAnalyticsEventForAPIFailure(const std::string& f) override { failures.push_back(f); }
};

/// A grouping item that records what is written into it.
struct FakeItem : VLWebServiceAlbumCountItem, VLWebServiceLocatedItem {
    explicit FakeItem(std::string t, std::string u = {}) : titleText(std::move(t)), urlText(std::move(u)) {}
    std::string title() const override { return titleText; }
    std::string url() const override { return urlText; }
    void setSongsCount(long long c) override { songs = c; }
    void setAlbumCount(long long c) override { albums = c; }

    std::string titleText, urlText;
    std::optional<long long> songs, albums;
};

/// The system log's lines while it lives (every log line goes there).
class LogCapture {
public:
    LogCapture() {
        pf::SystemLog::setSink([this](std::string_view line) {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(line);
        });
    }
    ~LogCapture() { pf::SystemLog::setSink(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<std::string> lines() const {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

/// Every call as "name" or "name(argument)".
struct CallLog {
    std::vector<std::string> calls;
    int count(const std::string& call) const {
        int n = 0;
        for (const std::string& c : calls) n += c == call ? 1 : 0;
        return n;
    }
};

/// A delegate that answers every callback but those whose selectors are declined.
class DecliningDelegate : public virtual VLWebServiceDelegate {
public:
    std::set<std::string> declined;
    bool respondsToSelector(std::string_view selector) const override {
        return declined.count(std::string(selector)) == 0;
    }
};

/// A declining delegate that records each callback it hears as an `Entry`.
template <class Entry>
class CallbackRecorder : public DecliningDelegate {
public:
    std::vector<Entry> calls;
    /// The one callback heard (a test failure when there were others or none).
    const Entry& only() const {
        EXPECT_EQ(calls.size(), 1u);
        static const Entry none;
        return calls.empty() ? none : calls.front();
    }
};

struct Posted {
    std::string name;
    pf::Dictionary userInfo;
    pf::ObjectPtr object;
};

/// The notifications posted on the default centre while it lives, in order:
/// all of them, or those under the given names.
class NotificationRecorder {
public:
    NotificationRecorder() : NotificationRecorder(std::vector<std::string>{""}) {}
    explicit NotificationRecorder(const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            tokens_.push_back(pf::NotificationCenter::defaultCenter()->addObserverForName(
                name, nullptr, [this](const pf::Notification& n) {
                    posted.push_back({n.name(), n.userInfo(), n.object()});
                    onMainThread.push_back(pf::RunLoop::isMainThread());
                }));
        }
    }
    std::vector<Posted> named(const std::string& name) const {
        std::vector<Posted> out;
        for (const Posted& p : posted) {
            if (p.name == name) out.push_back(p);
        }
        return out;
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const Posted& p : posted) out.push_back(p.name);
        return out;
    }
    std::vector<Posted> posted;
    /// Whether each was posted on the main thread.
    std::vector<bool> onMainThread;

private:
    std::vector<std::shared_ptr<pf::NotificationToken>> tokens_;
};

/// Makes fake links and keeps their states for the test.
struct FakeLinkFactory : VLWebServiceLinkFactory {
    std::vector<std::shared_ptr<FakeLinkState>> links;
    std::unique_ptr<VLWebServiceLink> makeLink(std::weak_ptr<VLBaseWebServiceAPI> owner) override {
        auto state = std::make_shared<FakeLinkState>();
        state->owner = std::move(owner);
        links.push_back(state);
        return std::unique_ptr<VLWebServiceLink>(new FakeLink(state));
    }
};

/// Installs the fakes for one test and removes them afterwards.
class WebServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        VLConnectionServicesProvider::setCurrent(connection);
        VLWebServiceConnectionProvider::setCurrent(connection);
        VLWebServiceFeatureGatesProvider::setCurrent(gates);
        VLWebServiceFiltersProvider::setCurrent(filters);
        VLWebServiceAnalyticsProvider::setCurrent(analytics);
        VLWebServiceLinkFactoryProvider::setCurrent(factory);
    }
    void TearDown() override {
        for (auto it = removals_.rbegin(); it != removals_.rend(); ++it) (*it)();
        removals_.clear();
        uninstall();
    }

    /// Installs a service for the test; TearDown removes it.
    template <class Interface>
    void install(std::type_identity_t<std::shared_ptr<Interface>> service) {
        VLServiceProvider<Interface>::setCurrent(std::move(service));
        removals_.push_back([] { VLServiceProvider<Interface>::setCurrent(nullptr); });
    }

    static void uninstall() {
        VLConnectionServicesProvider::setCurrent(nullptr);
        VLWebServiceConnectionProvider::setCurrent(nullptr);
        VLWebServiceFeatureGatesProvider::setCurrent(nullptr);
        VLWebServiceFiltersProvider::setCurrent(nullptr);
        VLWebServiceAnalyticsProvider::setCurrent(nullptr);
        VLWebServiceLinkFactoryProvider::setCurrent(nullptr);
    }

    /// The link of the n-th request object that started a call.
    FakeLinkState& link(std::size_t n = 0) { return *factory->links.at(n); }
    /// Log lines that end with the text.
    int logsEndingWith(const std::string& text) const {
        int n = 0;
        for (const std::string& l : log.lines()) {
            if (l.size() >= text.size() && l.compare(l.size() - text.size(), text.size(), text) == 0) ++n;
        }
        return n;
    }
    std::vector<std::string> logs() const { return log.lines(); }
    std::vector<std::shared_ptr<FakeLinkState>>& links() { return factory->links; }

    std::shared_ptr<FakeConnection> connection = std::make_shared<FakeConnection>();
    std::shared_ptr<FakeGates> gates = std::make_shared<FakeGates>();
    std::shared_ptr<FakeFilters> filters = std::make_shared<FakeFilters>();
    std::shared_ptr<FakeAnalytics> analytics = std::make_shared<FakeAnalytics>();
    LogCapture log;
    std::shared_ptr<FakeLinkFactory> factory = std::make_shared<FakeLinkFactory>();

private:
    std::vector<std::function<void()>> removals_;
};

/// A family's fixture whose request objects all answer one delegate.
template <class Fixture, class Delegate>
class WithDelegate : public Fixture {
protected:
    /// A new request object, kept alive for the test as its owner would keep it.
    template <class T>
    std::shared_ptr<T> made() {
        auto api = T::create();
        api->setDelegate(delegate);
        alive.push_back(api);
        return api;
    }

    std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();
    std::vector<std::shared_ptr<VLBaseWebServiceAPI>> alive;
};

/// Runs the main thread's work until `done` holds; false when it did not
/// within a bound of real time (a guard against hangs, not a timing). Unlike
/// pf::test::runUntil it leaves a manual clock alone: it waits for a real peer.
inline bool runMainUntil(const std::function<bool()>& done, double boundSeconds = 20) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(boundSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        if (!pf::RunLoop::main().runReadyWork()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

inline std::string okReply(const std::string& data) {
    return R"({"stat": "OK", "data": )" + data + "}";
}

inline pf::ErrorPtr transportError(long code = 2) {
    return pf::Error::withDescription("RQEHTTPRequestErrorDomain", code, "The request timed out");
}

}  // namespace wstest
