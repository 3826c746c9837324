/*
 * Finds UPnP media renderers on one network interface and drives them as ConnectableDevice
 * objects. DLNADevice and DLNAMediaControl work on the main thread, while DLNAWorker runs GUPnP,
 * libsoup and a GLib loop on a thread of its own. A request goes from the device through invoke to
 * callAction, and its SoapCall answers in a block on the main run loop; the renderers' events come
 * back the same way from lastChange. Blocks that devices and the discovery source hand to the
 * worker hold it weakly, so its thread lives for as long as the source or a device holds the
 * worker.
 */
#include "platform/media/casting/DLNARendererService.h"

#include <ifaddrs.h>
#include <libgupnp-av/gupnp-av.h>
#include <libgupnp/gupnp.h>
#include <libsoup/soup.h>
#include <netinet/in.h>

#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "platform/foundation/RunLoop.h"
#include "platform/system/SystemLog.h"
#include "platform/foundation/Timer.h"
#include "platform/foundation/URL.h"
#include "platform/foundation/XMLParser.h"

namespace pf {

namespace {

constexpr char kRendererType[] = "urn:schemas-upnp-org:device:MediaRenderer:1";
constexpr char kAVTransportType[] = "urn:schemas-upnp-org:service:AVTransport:1";
constexpr char kRenderingControlType[] = "urn:schemas-upnp-org:service:RenderingControl:1";
// Codes this file puts in the domain: -2 the renderer went away, which also ends the device's
// connection; -3 a control no renderer has; -4 nothing to play; -5 no answer in time; -6 an answer
// too large; -7 an answer that is senseless or lacks what was needed; -8 no medium, or no time
// told. Other codes come from the renderer's fault, the HTTP status or GLib.
constexpr char kDLNAErrorDomain[] = "pf.casting.dlna";
/// How often the transport state is asked for while a medium plays, in case its events are lost.
constexpr double kTransportCheckInterval = 2;
/// A renderer that sends nothing for this long has stopped answering (seconds).
constexpr double kDLNAIdleTimeout = 10;
/// An action's answer, however it trickles, comes within this (seconds).
constexpr double kDLNAActionTimeLimit = 15;
/// The most an action's answer or an event's body may take: far above any renderer's.
constexpr unsigned long long kDLNAReplyLimit = 1ull << 20;
/// An event that is not all in by then is dropped (seconds).
constexpr unsigned kDLNAEventTimeLimit = 15;
/// The longest medium a renderer may report (seconds): beyond it, an answer is garbage.
constexpr double kDLNALongestMedium = 1000.0 * 3600;

// Chooses the proxy an action goes to in callAction, and the property that lastChange reads from
// an event.
enum class DLNAService { Transport, Rendering };

using ActionArguments = std::vector<std::pair<std::string, std::string>>;
using ActionResult = std::map<std::string, std::string>;
using ActionDone = std::function<void(const ErrorPtr&, const ActionResult&)>;

std::string hmsOf(double seconds) {
    const long total = seconds > 0 ? std::lround(seconds) : 0;
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", total / 3600, (total / 60) % 60, total % 60);
    return text;
}

/// "H+:MM:SS[.F+]" (a "+" or "-" sign allowed, as the renderers' relative
/// times have it) in seconds; none for "NOT_IMPLEMENTED" and any other text,
/// minutes or seconds of 60 or more included.
std::optional<double> secondsOf(const std::string& text) {
    // One index walks the text, and each part must start where the last one ended. "0:03:25.5"
    // gives 0 * 3600 + 3 * 60 + 25 + 0.5 = 205.5, and "-0:00:05" gives -5, which positionInfo
    // refuses later.
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Reads up to `most` digits from i and moves i past them; fewer than `least` is a failure.
    // With two for minutes and seconds, "0:5:00" is refused; with nine for the hours, a double
    // holds the number exactly.
    auto digits = [&](std::size_t least, std::size_t most, double& into) {
        const std::size_t from = i;
        into = 0;
        while (i < text.size() && i - from < most && text[i] >= '0' && text[i] <= '9')
            into = into * 10 + (text[i++] - '0');
        return i - from >= least;
    };
    double h = 0, m = 0, sec = 0;
    if (!digits(1, 9, h) || i >= text.size() || text[i++] != ':') return std::nullopt;
    if (!digits(2, 2, m) || i >= text.size() || text[i++] != ':') return std::nullopt;
    if (!digits(2, 2, sec) || m >= 60 || sec >= 60) return std::nullopt;
    double fraction = 0, scale = 1;
    // A point needs something after it, so "0:00:01." gives none. About nine decimals are added
    // up, each at a tenth of the last one's weight; further digits are skipped, as they would
    // change nothing that matters.
    if (i < text.size() && text[i] == '.') {
        ++i;
        if (i >= text.size()) return std::nullopt;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9' && scale > 1e-9)
            fraction += (text[i++] - '0') * (scale /= 10);
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
    }
    // Text left over makes the whole time invalid, so a fraction written as "0:00:01.1/2" gives
    // none rather than 1.1.
    if (i != text.size()) return std::nullopt;
    const double value = h * 3600 + m * 60 + sec + fraction;
    return negative ? -value : value;
}

/// The transport states a renderer has (UPnP AVTransport); anything else is garbage.
bool isTransportState(const std::string& state) {
    // Built once, even when the main thread and the worker ask for the first time together, and
    // just read afterwards.
    static const std::set<std::string> states{"STOPPED",          "PLAYING",   "TRANSITIONING",   "PAUSED_PLAYBACK",
                                              "PAUSED_RECORDING", "RECORDING", "NO_MEDIA_PRESENT"};
    return states.count(state) > 0;
}

/// A volume the renderer tells: a whole number from 0 to 100, else none.
std::optional<long> volumeOf(const std::string& text) {
    // Three characters at most keep the sum from overflowing, whatever the renderer sends. "45"
    // gives 45 and "007" gives 7, while "101", "-1" and an empty text give none.
    if (text.empty() || text.size() > 3) return std::nullopt;
    long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value > 100) return std::nullopt;
    return value;
}

ErrorPtr rendererError(long code, const std::string& description) {
    return Error::withDescription(kDLNAErrorDomain, code, description);
}

// Gives the plain state, without history: whether an Idle means that the medium came to its end is
// decided in transportStateChanged, which knows what was played and asked for.
MediaControlPlayState playStateOf(const std::string& transportState) {
    if (transportState == "PLAYING") return MediaControlPlayState::Playing;
    if (transportState == "PAUSED_PLAYBACK" || transportState == "PAUSED_RECORDING")
        return MediaControlPlayState::Paused;
    if (transportState == "TRANSITIONING") return MediaControlPlayState::Buffering;
    if (transportState == "STOPPED" || transportState == "NO_MEDIA_PRESENT") return MediaControlPlayState::Idle;
    // "RECORDING" is a transport state that isTransportState accepts, and it ends here with any
    // text not named above.
    return MediaControlPlayState::Unknown;
}

/// The DIDL-Lite description of a medium: its title, class and one resource.
std::string didlOf(const MediaInfo& media) {
    // The writer, item, resource and protocol info are references this function owns and drops
    // below, and the finished text is a copy to be freed with g_free. An early return added
    // between here and the end would have to release them too.
    GUPnPDIDLLiteWriter* writer = gupnp_didl_lite_writer_new(nullptr);
    GUPnPDIDLLiteItem* item = gupnp_didl_lite_writer_add_item(writer);
    auto* object = GUPNP_DIDL_LITE_OBJECT(item);
    // The item belongs to no media server's directory, so it takes the id 0 and the parent id -1
    // that UPnP gives to a root object.
    gupnp_didl_lite_object_set_id(object, "0");
    gupnp_didl_lite_object_set_parent_id(object, "-1");
    gupnp_didl_lite_object_set_restricted(object, TRUE);
    gupnp_didl_lite_object_set_title(object, media.title().value_or("").c_str());
    const std::string& mime = media.mimeType();
    // The class follows the start of the MIME type: "image/png" is a photo and "audio/mpeg" a
    // music track. All else, an empty type included, is sent as video; the protocol info then says
    // "*" for the type.
    const char* upnpClass = mime.starts_with("image")   ? "object.item.imageItem.photo"
                            : mime.starts_with("audio") ? "object.item.audioItem.musicTrack"
                                                        : "object.item.videoItem";
    gupnp_didl_lite_object_set_upnp_class(object, upnpClass);
    if (media.mediaDescription()) gupnp_didl_lite_object_set_description(object, media.mediaDescription()->c_str());
    GUPnPDIDLLiteResource* resource = gupnp_didl_lite_object_add_resource(object);
    gupnp_didl_lite_resource_set_uri(resource, media.url() ? media.url()->absoluteString().c_str() : "");
    GUPnPProtocolInfo* info = gupnp_protocol_info_new();
    gupnp_protocol_info_set_protocol(info, "http-get");
    gupnp_protocol_info_set_network(info, "*");
    gupnp_protocol_info_set_mime_type(info, mime.empty() ? "*" : mime.c_str());
    gupnp_didl_lite_resource_set_protocol_info(resource, info);
    g_object_unref(info);
    g_object_unref(resource);
    char* text = gupnp_didl_lite_writer_get_string(writer);
    std::string out = text ? text : "";
    g_free(text);
    g_object_unref(item);
    g_object_unref(writer);
    return out;
}

class DLNAWorker;
class DLNADevice;

/// What the worker holds of one renderer (worker thread only).
struct RendererProxies {
    // The three proxies are references owned by this entry and dropped by DLNAWorker::release.
    // Copying the struct copies the pointers without taking new references, so just one copy may
    // be released.
    GUPnPDeviceProxy* device = nullptr;
    GUPnPServiceProxy* transport = nullptr;
    GUPnPServiceProxy* rendering = nullptr;
    // Empty until introspected has made the device, and expired once nobody holds that device;
    // lastChange and proxyUnavailable must cope with both.
    std::weak_ptr<DLNADevice> owner;
    // `subscribed` says whether events are passed on to the device and follows connect and
    // disconnect. `notifying` is set at the first connect and stays set, so that the handlers are
    // added once per proxy.
    bool subscribed = false;
    bool notifying = false;
};

/// What the worker's thread needs to the end, even when the worker itself
/// went first: its main context and loop, the calls still out, and the work
/// handed over from other threads (under a mutex, which the sanitizers see).
struct DLNAWorkerCore {
    // The order matters: the loop is created on the context. The thread holds this core through a
    // shared pointer of its own, so the context outlives a worker destroyed on that very thread.
    GMainContext* context = g_main_context_new();
    GMainLoop* loop = g_main_loop_new(context, FALSE);
    GCancellable* cancellable = g_cancellable_new();
    /// Asynchronous calls not yet answered (worker thread).
    long outstanding = 0;
    // Guards the queue and nothing else; `outstanding` needs no lock because it is touched on the
    // worker thread alone.
    std::mutex mutex;
    std::deque<std::function<void()>> queue;

    ~DLNAWorkerCore() {
        g_object_unref(cancellable);
        g_main_loop_unref(loop);
        g_main_context_unref(context);
    }
    void drain() {
        // The queue is emptied into a local one so that the lock is not held while the work runs:
        // a function that calls invoke would otherwise lock the same mutex twice. Order is kept,
        // and a drain that finds nothing does nothing.
        std::deque<std::function<void()>> work;
        {
            std::lock_guard lock(mutex);
            work.swap(queue);
        }
        for (auto& f : work) f();
    }
    static void run(const std::shared_ptr<DLNAWorkerCore>& core) {
        // GIO answers an asynchronous call on the context that was the thread's default when the
        // call began. Without this push, answers to GUPnP and libsoup would go to the global
        // default context instead of this loop.
        g_main_context_push_thread_default(core->context);
        g_main_loop_run(core->loop);
        // Cancelled calls still answer: wait for them, and for work handed over meanwhile.
        while (core->outstanding > 0) g_main_context_iteration(core->context, TRUE);
        // Work queued after the last drain still runs here, so its captured objects are let go;
        // blocks that hold the worker weakly find it gone and return.
        core->drain();
        g_main_context_pop_thread_default(core->context);
    }
};

/// A GLib main context on a thread of its own, with the renderers it found.
class DLNAWorker : public std::enable_shared_from_this<DLNAWorker> {
    // The lambda copies the shared core, not `this`: the thread then depends on nothing of the
    // worker's own. Private because make() supplies the deleter that the last release needs.
    DLNAWorker() : core_(std::make_shared<DLNAWorkerCore>()) {
        thread_ = std::thread([core = core_] { DLNAWorkerCore::run(core); });
    }

public:
    ~DLNAWorker() {
        // Has to run on the worker thread, which owns the proxies. The search stops first, so no
        // signal reaches a half-emptied worker; then the renderers go, the calls are cancelled and
        // the loop is told to quit. DLNAWorkerCore::run goes on iterating until the cancelled
        // calls have answered.
        auto teardown = [this] {
            stopSearching();
            for (auto& [udn, r] : renderers_) release(r);
            renderers_.clear();
            // Calls still out answer as cancelled, and the thread waits for them.
            g_cancellable_cancel(core_->cancellable);
            g_main_loop_quit(core_->loop);
        };
        if (std::this_thread::get_id() == thread_.get_id()) {
            // The last holder let go on the worker's own thread: it winds down by itself.
            teardown();
            // A thread cannot join itself. Detached, it finishes run() with its own reference to
            // the core.
            thread_.detach();
        } else {
            std::mutex doneMutex;
            std::condition_variable doneCondition;
            bool done = false;
            // The block refers to this function's locals, so the wait and the join below must come
            // before they leave scope. Anyone dropping the last holder on another thread, such as
            // the main one, therefore waits for the cancelled calls to answer.
            invoke([&] {
                teardown();
                std::lock_guard lock(doneMutex);
                done = true;
                doneCondition.notify_all();
            });
            {
                std::unique_lock lock(doneMutex);
                doneCondition.wait(lock, [&] { return done; });
            }
            thread_.join();
        }
    }

    /// A worker of its own thread. The last holder may let go on that thread
    /// inside a GUPnP callback (a NOTIFY's emission, an answer's) of an object
    /// the teardown frees, which GUPnP goes on using once the callback returns:
    /// the worker then goes from an idle of its loop.
    static std::shared_ptr<DLNAWorker> make() {
        // The deleter sees which thread dropped the last reference. Other threads delete at once
        // and wait in the destructor; the worker's own thread puts the deletion off to its loop.
        return std::shared_ptr<DLNAWorker>(new DLNAWorker(), [](DLNAWorker* worker) {
            if (std::this_thread::get_id() != worker->thread_.get_id()) {
                delete worker;
                return;
            }
            // The source does nothing when it fires: the worker is deleted by the destroy
            // notification, which GLib calls as the source goes. By then the GUPnP callback on the
            // stack has returned.
            GSource* idle = g_idle_source_new();
            g_source_set_callback(
                idle, [](gpointer) -> gboolean { return G_SOURCE_REMOVE; }, worker,
                [](gpointer w) { delete static_cast<DLNAWorker*>(w); });
            g_source_attach(idle, worker->core_->context);
            g_source_unref(idle);
        });
    }

    /// Runs `f` on the worker thread.
    void invoke(std::function<void()> f) {
        {
            std::lock_guard lock(core_->mutex);
            core_->queue.push_back(std::move(f));
        }
        // GLib calls the function at once when this thread already owns the context, and otherwise
        // from an idle source on it. Called on the worker thread, `f` thus runs before invoke
        // returns; from the main thread it runs later. One drain may take the work of several
        // invokes, whose own drains then find the queue empty.
        g_main_context_invoke_full(
            core_->context, G_PRIORITY_DEFAULT,
            [](gpointer data) -> gboolean {
                static_cast<DLNAWorkerCore*>(data)->drain();
                return G_SOURCE_REMOVE;
            },
            core_.get(), nullptr);
    }
    // The reference is good for as long as the worker is held.
    DLNAWorkerCore& core() { return *core_; }

    // ---- Worker thread
    void startSearching(std::weak_ptr<DiscoveryManager> manager);
    void stopSearching();
    void callAction(const std::string& udn, DLNAService service, const std::string& name,
                    const ActionArguments& arguments, std::vector<std::string> outputs, ActionDone done);
    void subscribe(const std::string& udn);
    void unsubscribe(const std::string& udn);

private:
    // Clearing the entry after the unrefs makes a second release do nothing.
    static void release(RendererProxies& r) {
        if (r.transport) g_object_unref(r.transport);
        if (r.rendering) g_object_unref(r.rendering);
        if (r.device) g_object_unref(r.device);
        r = {};
    }
    void contextAvailable(GUPnPContext* context);
    void proxyAvailable(GUPnPDeviceProxy* proxy);
    void proxyUnavailable(GUPnPDeviceProxy* proxy);
    void introspected(const std::string& udn);
    void lastChange(const std::string& udn, DLNAService service, const char* xml);

    std::shared_ptr<DLNAWorkerCore> core_;
    std::thread thread_;
    GUPnPContext* context_ = nullptr;
    std::vector<GUPnPControlPoint*> controlPoints_;
    std::weak_ptr<DiscoveryManager> manager_;
    // Keyed by UDN, the renderer's unique device name, which is also the deviceID of its
    // DLNADevice. An entry appears before introspection is over, so being in this map does not
    // mean that a device was announced.
    std::map<std::string, RendererProxies> renderers_;
    /// Capabilities found so far of renderers being introspected.
    std::map<std::string, std::pair<int, std::set<std::string>>> introspecting_;
    GUPnPLastChangeParser* parser_ = nullptr;
};

// ---- A renderer as a casting-library device (main thread)

class DLNAMediaControl;

// One object plays three parts: the device, its media player and its volume control. It holds the
// worker strongly, so a device still in use after discovery has stopped keeps the thread running.
// Its state belongs to the main thread, and the worker reaches it through blocks on the main run
// loop.
class DLNADevice final : public ConnectableDevice, public MediaPlayer, public VolumeControl {
public:
    DLNADevice(std::shared_ptr<DLNAWorker> worker, std::string udn, std::string friendlyName, std::string model,
               std::set<std::string> capabilities)
        : worker_(std::move(worker)),
          udn_(std::move(udn)),
          friendlyName_(std::move(friendlyName)),
          model_(std::move(model)),
          capabilities_(std::move(capabilities)) {}

    std::string deviceID() const override { return udn_; }
    std::string friendlyName() const override { return friendlyName_; }
    std::string modelName() const override { return model_; }
    std::string connectedServiceNames() const override { return kDLNAService; }
    std::set<std::string> capabilities() const override { return capabilities_; }

    // A renderer needs no connection of its own: it is ready once its events are subscribed to.
    void connect() override {
        // Connected from this moment: ready is reported without waiting for the subscription,
        // whose outcome is not looked at. If the events fail to come, checkTransportState supplies
        // the state.
        connected_ = true;
        worker_->invoke([w = std::weak_ptr<DLNAWorker>(worker_), udn = udn_] {
            if (auto worker = w.lock()) worker->subscribe(udn);
        });
        notifyReady();
    }
    void disconnect() override {
        // The delegate hears of a disconnection just when there was a connection, so a second call
        // stays silent. The null error marks it as asked for.
        const bool was = std::exchange(connected_, false);
        lastState_.reset();
        stopTransportChecks();
        worker_->invoke([w = std::weak_ptr<DLNAWorker>(worker_), udn = udn_] {
            if (auto worker = w.lock()) worker->unsubscribe(udn);
        });
        if (was) notifyDisconnected(nullptr);
    }
    bool isConnected() const override { return connected_; }
    // shared_from_this gives a ConnectableDevice pointer. The cast shares its ownership, so a
    // caller holding just the media player keeps the whole device alive.
    MediaPlayerPtr mediaPlayer() override { return std::static_pointer_cast<DLNADevice>(shared_from_this()); }
    VolumeControlPtr volumeControl() override {
        // The Get capability comes with the GetVolume action alone, so a renderer that can set its
        // volume but not tell it has no volume control here.
        if (!hasCapability(kVolumeControlGet)) return nullptr;
        return std::static_pointer_cast<DLNADevice>(shared_from_this());
    }

    void displayImage(const MediaInfoPtr& media, LaunchBlock ok, FailureBlock fail) override {
        start(media, LaunchSession::Type::Image, std::move(ok), std::move(fail));
    }
    void playMedia(const MediaInfoPtr& media, bool, LaunchBlock ok, FailureBlock fail) override {
        start(media, LaunchSession::Type::Media, std::move(ok), std::move(fail));
    }
    void closeMedia(const LaunchSessionPtr&, SuccessBlock ok, FailureBlock fail) override {
        // Set before the action goes out: the renderer's STOPPED event may arrive before the
        // answer, and must then count as Idle rather than as the medium's end. The session is not
        // looked at, since the renderer's instance 0 plays one medium at a time.
        stopAsked_ = true;
        transportAction("Stop", {{"InstanceID", "0"}}, std::move(ok), std::move(fail));
    }

    void setVolume(double volume, SuccessBlock ok, FailureBlock fail) override {
        // UPnP volumes are whole numbers here from 0 to 100: 0.256 becomes 26, and 1.4 is clamped
        // to 1.0 and becomes 100.
        const long level = std::lround(std::clamp(volume, 0.0, 1.0) * 100);
        std::weak_ptr<ConnectableDevice> weak = shared_from_this();
        action(DLNAService::Rendering, "SetVolume",
               {{"InstanceID", "0"}, {"Channel", "Master"}, {"DesiredVolume", std::to_string(level)}}, {},
               [weak, ok = std::move(ok), fail = std::move(fail)](const ErrorPtr& e, const ActionResult&) {
                   if (e) {
                       if (fail) fail(e);
                       return;
                   }
                   // The new volume as the renderer tells it, should its event be lost.
                   if (auto self = std::static_pointer_cast<DLNADevice>(weak.lock()))
                       self->getVolume(
                           [weak](double v) {
                               if (auto d = std::static_pointer_cast<DLNADevice>(weak.lock())) d->volumeChanged(v);
                           },
                           nullptr);
                   // Success is told once the renderer accepted the new level; the question above
                   // is still out then, and its answer reaches the subscribers through
                   // volumeChanged.
                   if (ok) ok();
               });
    }
    void getVolume(std::function<void(double)> ok, FailureBlock fail) override {
        action(DLNAService::Rendering, "GetVolume", {{"InstanceID", "0"}, {"Channel", "Master"}}, {"CurrentVolume"},
               [ok = std::move(ok), fail = std::move(fail)](const ErrorPtr& e, const ActionResult& r) {
                   // A missing argument and a text that volumeOf refuses are treated alike. "45"
                   // is told as 0.45; with no error from the call itself, a useless answer becomes
                   // -7.
                   const auto found = r.find("CurrentVolume");
                   const std::optional<long> volume = found == r.end() ? std::nullopt : volumeOf(found->second);
                   if (!e && volume) {
                       if (ok) ok(static_cast<double>(*volume) / 100.0);
                   } else if (fail) {
                       fail(e ? e : rendererError(-7, "The renderer told no volume."));
                   }
               });
    }
    ServiceSubscriptionPtr subscribeVolume(std::function<void(double)> ok, FailureBlock) override {
        // The id finds the entry again when the subscription ends, as functions cannot be
        // compared. The returned subscription holds the device weakly, so it may outlive it, and
        // dropping it removes the entry.
        const long id = ++nextSubscriber_;
        volumeSubscribers_.emplace_back(id, std::move(ok));
        std::weak_ptr<ConnectableDevice> weak = shared_from_this();
        return std::make_shared<ServiceSubscription>([weak, id] {
            if (auto d = std::static_pointer_cast<DLNADevice>(weak.lock()))
                std::erase_if(d->volumeSubscribers_, [id](const auto& s) { return s.first == id; });
        });
    }

    /// An action on the renderer; the answer runs on the main thread. A lost
    /// connection also ends the device's.
    void action(DLNAService service, const std::string& name, ActionArguments arguments,
                std::vector<std::string> outputs, ActionDone done) {
        // The round trip of every action: arguments move to the worker thread, callAction runs
        // there, and its outcome is posted back to the main run loop. `done` runs even if the
        // device went meanwhile, so a callback that needs the device must lock its own weak
        // reference or hold it strongly.
        std::weak_ptr<ConnectableDevice> weak = shared_from_this();
        auto onMain = [weak, done = std::move(done)](const ErrorPtr& error, const ActionResult& result, bool lost) {
            RunLoop::main().perform([weak, done, error, result, lost] {
                auto self = std::static_pointer_cast<DLNADevice>(weak.lock());
                // The caller's answer comes before the disconnection, so a failed action is
                // reported before the delegate hears that the connection is lost.
                if (done) done(error, result);
                if (self && lost) self->connectionLost(error);
            });
        };
        worker_->invoke([w = std::weak_ptr<DLNAWorker>(worker_), udn = udn_, service, name,
                         arguments = std::move(arguments), outputs = std::move(outputs), onMain]() mutable {
            // The device holds the worker, so the worker can be gone here just when the device is
            // gone as well; `done` is then dropped without an answer.
            auto worker = w.lock();
            if (!worker) return;
            worker->callAction(udn, service, name, arguments, std::move(outputs),
                               [onMain](const ErrorPtr& e, const ActionResult& r) {
                                   bool lost = false;
                                   // Just -2 counts as a lost connection. A timeout (-5) or a
                                   // fault told by the renderer leaves the device connected.
                                   if (e) lost = e->code() == -2;
                                   onMain(e, r, lost);
                               });
        });
    }

    // ---- From the worker, on the main thread
    /// A transport state the renderer told, by an event or an answer. A repeated
    /// one changes nothing: some renderers tell the state in every event.
    void transportStateChanged(MediaControlPlayState state) {
        // Counted before the check for repeats: even a repeated state is news, and makes an answer
        // to an earlier question stale in checkTransportState.
        ++transportNews_;
        if (std::exchange(lastTransportState_, state) == state) return;
        // A medium that played and stopped without being asked to has come to its end.
        if (state == MediaControlPlayState::Playing && !showsImage_) playedMedium_ = true;
        // PLAYING and then STOPPED is told as Playing, Finished. With a Stop asked for in between
        // it is Playing, Idle, and a STOPPED before the medium ever played is Idle too.
        // lastTransportState_ keeps the plain Idle, so a second STOPPED event is taken as a repeat
        // and does not follow Finished with Idle.
        if (state == MediaControlPlayState::Idle && std::exchange(playedMedium_, false) && !stopAsked_)
            state = MediaControlPlayState::Finished;
        // An Idle that nobody asked for, as between setting the address and playing, leaves the
        // timer running: the medium may still begin.
        if (state == MediaControlPlayState::Finished || (state == MediaControlPlayState::Idle && stopAsked_))
            stopTransportChecks();
        lastState_ = state;
        // A subscriber may subscribe or unsubscribe from within its callback, which changes the
        // list. The loop goes over a copy, so a subscription ended during the round may still hear
        // this report.
        auto subscribers = playStateSubscribers_;
        for (const auto& [id, f] : subscribers)
            if (f) f(state);
    }
    void volumeChanged(double volume) {
        // Copied for the same reason as in transportStateChanged. Repeated volumes are passed on
        // as they come.
        auto subscribers = volumeSubscribers_;
        for (const auto& [id, f] : subscribers)
            if (f) f(volume);
    }
    /// Asks the renderer for its transport state, taken as an event would be.
    /// GUPnP drops a NOTIFY that comes before its SUBSCRIBE's answer, which
    /// libupnp renderers send at once; it then takes the next event for a lost
    /// one and subscribes again, dropping that event too. So on a busy phone a
    /// renderer's events may never come: the state is asked for after each
    /// action and, while a medium plays, every few seconds.
    void checkTransportState() {
        // The count at the time of asking dates the answer. If it is 4 now and an event makes it 5
        // before the answer arrives, the answer is older than the event and is dropped.
        const long asked = transportNews_;
        std::weak_ptr<ConnectableDevice> weak = shared_from_this();
        action(DLNAService::Transport, "GetTransportInfo", {{"InstanceID", "0"}}, {"CurrentTransportState"},
               [weak, asked](const ErrorPtr& e, const ActionResult& r) {
                   auto self = std::static_pointer_cast<DLNADevice>(weak.lock());
                   // An event that came meanwhile is newer than the answer; a state
                   // that is none of a renderer's tells nothing.
                   if (!self || e || !r.count("CurrentTransportState") || self->transportNews_ != asked) return;
                   // Without this check a garbage text would become Unknown in playStateOf and be
                   // told to the subscribers as a state.
                   if (!isTransportState(r.at("CurrentTransportState"))) return;
                   self->transportStateChanged(playStateOf(r.at("CurrentTransportState")));
               });
    }
    void startTransportChecks() {
        // Ends a timer of the medium before, so that one timer at most is running.
        stopTransportChecks();
        std::weak_ptr<ConnectableDevice> weak = shared_from_this();
        transportChecks_ = Timer::scheduledTimer(kTransportCheckInterval, true, [weak](Timer& timer) {
            if (auto self = std::static_pointer_cast<DLNADevice>(weak.lock()))
                self->checkTransportState();
            else
                timer.invalidate();
        });
    }
    void stopTransportChecks() {
        // The member is emptied before the timer is invalidated, and calling this with no timer
        // running does nothing.
        if (auto timer = std::exchange(transportChecks_, nullptr)) timer->invalidate();
    }
    /// An action that changes the transport, whose outcome is then asked for.
    void transportAction(const char* name, ActionArguments arguments, SuccessBlock ok, FailureBlock fail) {
        // Used for Play, Pause, Stop and Seek from the controls. The state is asked for before
        // `ok` runs, but its answer comes later: success means that the renderer took the action,
        // not that its state has changed.
        std::weak_ptr<ConnectableDevice> weak = shared_from_this();
        action(DLNAService::Transport, name, std::move(arguments), {},
               [weak, ok = std::move(ok), fail = std::move(fail)](const ErrorPtr& e, const ActionResult&) {
                   if (e) {
                       if (fail) fail(e);
                       return;
                   }
                   if (auto self = std::static_pointer_cast<DLNADevice>(weak.lock())) self->checkTransportState();
                   if (ok) ok();
               });
    }

    void connectionLost(const ErrorPtr& error) {
        // The timer stops even when the device was not connected, as media can be started without
        // connect. The delegate hears of the loss once, however many calls fail, because the flag
        // is cleared on the way.
        stopTransportChecks();
        if (!std::exchange(connected_, false)) return;
        notifyDisconnected(error ? error : Error::withDescription(kDLNAErrorDomain, -2, "The renderer went away."));
    }

    std::vector<std::pair<long, std::function<void(MediaControlPlayState)>>> playStateSubscribers_;
    // Shared by the play state and volume subscriptions, so an id is unique across both lists.
    long nextSubscriber_ = 0;
    /// The last state the renderer's events told, which a new subscriber hears first (as GENA's initial event).
    std::optional<MediaControlPlayState> lastState_;
    /// A Stop went out since the medium was started.
    bool stopAsked_ = false;
    /// The started medium has been reported playing; an image never ends.
    bool playedMedium_ = false;
    // Keeps playedMedium_ false for images, so the STOPPED of a shown picture is Idle and not
    // Finished.
    bool showsImage_ = false;
    /// The last transport state told, and how many were told so far.
    std::optional<MediaControlPlayState> lastTransportState_;
    // Also raised by start, to make answers about the medium before stale.
    long transportNews_ = 0;
    // Null when no check is running; otherwise the repeating timer whose block holds the device
    // weakly.
    std::shared_ptr<Timer> transportChecks_;

private:
    void start(const MediaInfoPtr& media, LaunchSession::Type type, LaunchBlock ok, FailureBlock fail);

    std::shared_ptr<DLNAWorker> worker_;
    std::string udn_, friendlyName_, model_;
    std::set<std::string> capabilities_;
    bool connected_ = false;
    long nextSession_ = 0;
    std::vector<std::pair<long, std::function<void(double)>>> volumeSubscribers_;
};

// Handed out by start along with the session. It holds the device strongly, so a caller that keeps
// the control keeps the device and, through it, the worker thread. Its subscribers live in the
// device, and thus every control of one device shares them.
class DLNAMediaControl final : public MediaControl {
public:
    explicit DLNAMediaControl(std::shared_ptr<DLNADevice> device) : device_(std::move(device)) {}

    void play(SuccessBlock ok, FailureBlock fail) override {
        simple("Play", {{"InstanceID", "0"}, {"Speed", "1"}}, std::move(ok), std::move(fail));
    }
    void pause(SuccessBlock ok, FailureBlock fail) override {
        simple("Pause", {{"InstanceID", "0"}}, std::move(ok), std::move(fail));
    }
    void stop(SuccessBlock ok, FailureBlock fail) override {
        // Marks the coming STOPPED as asked for, before the action goes out, as closeMedia does.
        device_->stopAsked_ = true;
        simple("Stop", {{"InstanceID", "0"}}, std::move(ok), std::move(fail));
    }
    void seek(double seconds, SuccessBlock ok, FailureBlock fail) override {
        // REL_TIME counts from the start of the track. The target has whole seconds, so 95.4 is
        // sent as "0:01:35".
        simple("Seek", {{"InstanceID", "0"}, {"Unit", "REL_TIME"}, {"Target", hmsOf(seconds)}}, std::move(ok),
               std::move(fail));
    }
    void fastForward(SuccessBlock, FailureBlock fail) override { unsupported(std::move(fail)); }
    void rewind(SuccessBlock, FailureBlock fail) override { unsupported(std::move(fail)); }
    void getPosition(std::function<void(double)> ok, FailureBlock fail) override {
        positionInfo("RelTime", std::move(ok), std::move(fail));
    }
    void getDuration(std::function<void(double)> ok, FailureBlock fail) override {
        positionInfo("TrackDuration", std::move(ok), std::move(fail));
    }
    bool offersPlayStateSubscription() const override { return true; }
    ServiceSubscriptionPtr subscribePlayState(std::function<void(MediaControlPlayState)> ok, FailureBlock) override {
        // The subscriber is stored before the replay is posted, so a change that comes between the
        // two reaches it as any event would.
        auto& d = *device_;
        const long id = ++d.nextSubscriber_;
        d.playStateSubscribers_.emplace_back(id, ok);
        std::weak_ptr<DLNADevice> weak = device_;
        // The state as it is when the replay runs: an event that overtook it
        // must not be followed by an older state.
        if (d.lastState_)
            RunLoop::main().perform([weak, id] {
                // Looked up again when the block runs: the device may be gone, start or disconnect
                // may have cleared the state, and the id is no longer listed if the subscription
                // has ended. In each case nothing is replayed.
                auto device = weak.lock();
                if (!device || !device->lastState_) return;
                const auto state = *device->lastState_;
                for (const auto& [sid, f] : device->playStateSubscribers_)
                    if (sid == id && f) f(state);
            });
        return std::make_shared<ServiceSubscription>([weak, id] {
            if (auto d = weak.lock())
                std::erase_if(d->playStateSubscribers_, [id](const auto& s) { return s.first == id; });
        });
    }

private:
    void simple(const char* name, ActionArguments arguments, SuccessBlock ok, FailureBlock fail) {
        device_->transportAction(name, std::move(arguments), std::move(ok), std::move(fail));
    }
    /// The position or the duration, as the renderer tells them: both must be
    /// times, the duration within reason and the position within the duration;
    /// an answer that is not, or a renderer with no medium, is a failure.
    void positionInfo(const std::string& field, std::function<void(double)> ok, FailureBlock fail) {
        // One action tells both times, and both are checked whichever was asked for: a usable
        // duration is refused if the position beside it is garbage.
        device_->action(DLNAService::Transport, "GetPositionInfo", {{"InstanceID", "0"}}, {"RelTime", "TrackDuration"},
                        [field, ok = std::move(ok), fail = std::move(fail)](const ErrorPtr& e, const ActionResult& r) {
                            if (e) {
                                if (fail) fail(e);
                                return;
                            }
                            // A missing argument reads as an empty text, from which secondsOf
                            // gives none, so it ends as -8 like "NOT_IMPLEMENTED".
                            const auto text = [&](const char* name) {
                                const auto found = r.find(name);
                                return found == r.end() ? std::string() : found->second;
                            };
                            const std::optional<double> duration = secondsOf(text("TrackDuration"));
                            const std::optional<double> position = secondsOf(text("RelTime"));
                            ErrorPtr wrong;
                            // The position may pass the duration by one second, which allows for
                            // rounding: with "0:03:20" (200), a position of 201 passes and 202 is
                            // refused. A duration of 0 sets no bound on the position. Longer than
                            // 1000 hours, or below zero, is refused.
                            if (!duration || !position)
                                wrong = rendererError(-8, "The renderer has no medium, or told no time of it.");
                            else if (*duration < 0 || *duration > kDLNALongestMedium || *position < 0 ||
                                     (*duration > 0 && *position > *duration + 1))
                                wrong = rendererError(-7, "The renderer told a time that cannot be.");
                            if (wrong) {
                                if (fail) fail(wrong);
                            } else if (ok) {
                                ok(field == "TrackDuration" ? *duration : *position);
                            }
                        });
    }
    static void unsupported(FailureBlock fail) {
        if (fail) fail(Error::withDescription(kDLNAErrorDomain, -3, "A renderer does not fast-forward or rewind."));
    }

    std::shared_ptr<DLNADevice> device_;
};

// Launching takes two actions in strict order: SetAVTransportURI names the medium, and Play goes
// out after that has succeeded. A failure of either ends the launch with its error; the session
// and control are made when both have succeeded.
void DLNADevice::start(const MediaInfoPtr& media, LaunchSession::Type type, LaunchBlock ok, FailureBlock fail) {
    if (!media || !media->url()) {
        if (fail) fail(Error::withDescription(kDLNAErrorDomain, -4, "Nothing to play."));
        return;
    }
    // The two answers below hold the device strongly, so it stays alive until the launch has
    // succeeded or failed, even if its other holders let go.
    auto self = std::static_pointer_cast<DLNADevice>(shared_from_this());
    // What the renderer said of the medium before says nothing of this one.
    lastState_.reset();
    // Forgotten so that the new medium's first state is told even when it equals the last one: a
    // PLAYING after a PLAYING would otherwise be taken for a repeat.
    lastTransportState_.reset();
    ++transportNews_;  // an answer still out tells of the medium before
    stopTransportChecks();
    stopAsked_ = false;
    playedMedium_ = false;
    showsImage_ = type == LaunchSession::Type::Image;
    // Numbered per device: "dlna-1", "dlna-2" and so on. The number is used up even if the launch
    // fails.
    const std::string session = "dlna-" + std::to_string(++nextSession_);
    // Copies `fail` so that either of the two answers can use it.
    auto failed = [fail](const ErrorPtr& e) {
        if (fail) fail(e);
    };
    action(
        DLNAService::Transport, "SetAVTransportURI",
        {{"InstanceID", "0"}, {"CurrentURI", media->url()->absoluteString()}, {"CurrentURIMetaData", didlOf(*media)}},
        {}, [self, session, type, ok = std::move(ok), failed](const ErrorPtr& e, const ActionResult&) {
            if (e) {
                failed(e);
                return;
            }
            self->action(DLNAService::Transport, "Play", {{"InstanceID", "0"}, {"Speed", "1"}}, {},
                         [self, session, type, ok, failed](const ErrorPtr& e2, const ActionResult&) {
                             if (e2) {
                                 failed(e2);
                                 return;
                             }
                             // Asked at once because the PLAYING event may have been lost; without
                             // that state, transportStateChanged could not tell the medium's end
                             // from a plain stop.
                             self->checkTransportState();
                             // An image never ends.
                             if (type == LaunchSession::Type::Media) self->startTransportChecks();
                             if (ok)
                                 ok(std::make_shared<LaunchSession>(session, type),
                                    std::make_shared<DLNAMediaControl>(self));
                         });
        });
}

// ---- The worker's side

/// Ends the connection of an event whose body goes past the limit: the
/// server reads no more of it, and GUPnP never sees it.
void cutEvent(SoupServerMessage* message) {
    // A finished request may have left its connection open for the next one. Shutting the socket
    // down then, from the late timer, would cut a request that did nothing wrong.
    if (g_object_get_data(G_OBJECT(message), "pf-dlna-done")) return;
    if (GSocket* socket = soup_server_message_get_socket(message)) g_socket_shutdown(socket, TRUE, TRUE, nullptr);
}

/// Every request to the context's own server (the renderers' events) is read
/// only so far, and only for so long.
void limitEventBodies(GUPnPContext* context) {
    // The server hands its signals to the worker thread's context, so the handlers below need no
    // lock.
    SoupServer* server = gupnp_context_get_server(context);
    if (!server) return;
    g_signal_connect(server, "request-started", G_CALLBACK(+[](SoupServer*, SoupServerMessage* message, gpointer) {
                         // The count of bytes read travels with the message and is deleted with
                         // it, which leaves nothing to clean up when a connection breaks.
                         g_object_set_data_full(G_OBJECT(message), "pf-dlna-read", new gsize(0),
                                                [](gpointer p) { delete static_cast<gsize*>(p); });
                         g_signal_connect(message, "got-headers", G_CALLBACK(+[](SoupServerMessage* m, gpointer) {
                                              // A length announced as too large ends the request
                                              // before its body is read. The limit is 1048576
                                              // bytes; a body of just that size passes.
                                              const goffset told = soup_message_headers_get_content_length(
                                                  soup_server_message_get_request_headers(m));
                                              if (told > static_cast<goffset>(kDLNAReplyLimit)) cutEvent(m);
                                          }),
                                          nullptr);
                         g_signal_connect(
                             message, "got-chunk", G_CALLBACK(+[](SoupServerMessage* m, GBytes* chunk, gpointer) {
                                 // The announced length may be absent or untrue, so the bytes that
                                 // really arrive are counted as well.
                                 auto* read = static_cast<gsize*>(g_object_get_data(G_OBJECT(m), "pf-dlna-read"));
                                 if (!read) return;
                                 *read += g_bytes_get_size(chunk);
                                 if (*read > kDLNAReplyLimit) cutEvent(m);
                             }),
                             nullptr);
                         g_signal_connect(message, "finished", G_CALLBACK(+[](SoupServerMessage* m, gpointer) {
                                              // Tells cutEvent to leave the socket alone from here
                                              // on.
                                              g_object_set_data(G_OBJECT(m), "pf-dlna-done", GINT_TO_POINTER(1));
                                          }),
                                          nullptr);
                         // One that trickles is ended at its limit; the source holds the message until then.
                         GSource* limit = g_timeout_source_new_seconds(kDLNAEventTimeLimit);
                         // The timer is not cancelled when the request ends early; the
                         // "pf-dlna-done" mark makes it harmless. It owns one reference to the
                         // message, dropped as the source is destroyed, so even a finished message
                         // stays in memory for the 15 seconds.
                         g_source_set_callback(
                             limit,
                             [](gpointer m) -> gboolean {
                                 cutEvent(static_cast<SoupServerMessage*>(m));
                                 return G_SOURCE_REMOVE;
                             },
                             g_object_ref(message), g_object_unref);
                         // The request starts on the worker thread, whose default context is the
                         // worker's. The context then holds the source, so the local reference can
                         // go.
                         g_source_attach(limit, g_main_context_get_thread_default());
                         g_source_unref(limit);
                     }),
                     nullptr);
}

/// The interface's first IPv4 address (the caller's to unref), or none.
GInetAddress* ipv4AddressOf(const std::string& interface) {
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return nullptr;
    GInetAddress* found = nullptr;
    for (ifaddrs* a = list; a && !found; a = a->ifa_next) {
        // An interface may be listed without an address and once for each address family, so
        // entries are skipped until an IPv4 one carries the name.
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || !a->ifa_name || interface != a->ifa_name) continue;
        const auto* in = reinterpret_cast<const sockaddr_in*>(a->ifa_addr);
        // The four bytes are in network order, as GInetAddress wants them, and are copied, so the
        // list can be freed below.
        found = g_inet_address_new_from_bytes(reinterpret_cast<const guint8*>(&in->sin_addr), G_SOCKET_FAMILY_IPV4);
    }
    freeifaddrs(list);
    return found;
}

void DLNAWorker::startSearching(std::weak_ptr<DiscoveryManager> manager) {
    // Renewed even when a search is running; devices found from now on are announced to this
    // manager. Held weakly, the manager is not kept alive by the search.
    manager_ = std::move(manager);
    if (!parser_) parser_ = gupnp_last_change_parser_new();
    // A second call on a running search stops here, which keeps a single context and control
    // point. If setting up failed earlier, context_ is still null and a new call tries again.
    if (context_) return;
    const std::optional<std::string> interface = DLNARendererService::networkInterface();
    if (!interface) {
        SystemLog::log(LogLevel::info,
                       "Casting: no Wi-Fi interface was told (PELLORAN_CAST_INTERFACE); no renderer is searched for");
        return;
    }
    GInetAddress* address = ipv4AddressOf(*interface);
    if (!address) {
        SystemLog::log("Casting: the interface " + *interface + " has no IPv4 address; no renderer is searched for");
        return;
    }
    GError* error = nullptr;
    // Port 0 lets the system choose one for the server that receives the events. The context is
    // bound to this interface and address, so the search stays on that network.
    context_ = gupnp_context_new_full(interface->c_str(), address, 0, GSSDP_UDA_VERSION_1_0, &error);
    g_object_unref(address);
    if (!context_) {
        SystemLog::log("Casting: no renderer search on " + *interface + ": " +
                       (error && error->message ? error->message : "the interface cannot be used"));
        if (error) g_error_free(error);
        return;
    }
    // GUPnP's own requests (descriptions, subscriptions) give up on a renderer that stops answering.
    soup_session_set_timeout(gupnp_context_get_session(context_), static_cast<guint>(kDLNAIdleTimeout));
    // Must come before the search starts, so that the limits are in place for the first event.
    limitEventBodies(context_);
    contextAvailable(context_);
}

void DLNAWorker::stopSearching() {
    for (auto* cp : controlPoints_) {
        // The handlers carry a bare `this`, so they go before the control point is stopped: a
        // signal sent while it winds down would otherwise reach proxyUnavailable.
        g_signal_handlers_disconnect_by_data(cp, this);
        gssdp_resource_browser_set_active(GSSDP_RESOURCE_BROWSER(cp), FALSE);
        g_object_unref(cp);
    }
    controlPoints_.clear();
    // With context_ null, callAction answers -2 without sending anything, and startSearching may
    // set up a new search. The renderers already found stay in renderers_ until the worker goes.
    if (context_) {
        g_object_unref(context_);
        context_ = nullptr;
    }
    // lastChange checks for the null parser, so an event that arrives after this is ignored.
    if (parser_) {
        g_object_unref(parser_);
        parser_ = nullptr;
    }
}

void DLNAWorker::contextAvailable(GUPnPContext* context) {
    // Handlers are connected before the browser is made active, or the first renderers to answer
    // could be missed. controlPoints_ takes over the reference, which stopSearching drops.
    GUPnPControlPoint* cp = gupnp_control_point_new(context, kRendererType);
    g_signal_connect(cp, "device-proxy-available",
                     G_CALLBACK(+[](GUPnPControlPoint*, GUPnPDeviceProxy* p, gpointer self) {
                         static_cast<DLNAWorker*>(self)->proxyAvailable(p);
                     }),
                     this);
    g_signal_connect(cp, "device-proxy-unavailable",
                     G_CALLBACK(+[](GUPnPControlPoint*, GUPnPDeviceProxy* p, gpointer self) {
                         static_cast<DLNAWorker*>(self)->proxyUnavailable(p);
                     }),
                     this);
    gssdp_resource_browser_set_active(GSSDP_RESOURCE_BROWSER(cp), TRUE);
    controlPoints_.push_back(cp);
}

/// The service names a control URL (the text GUPnP returns is the caller's to free).
bool hasControlURL(GUPnPServiceProxy* service) {
    // Both null and an empty text count as no address: such a service cannot be sent an action.
    char* url = gupnp_service_info_get_control_url(GUPNP_SERVICE_INFO(service));
    const bool has = url && *url;
    g_free(url);
    return has;
}

std::string udnOf(GUPnPDeviceProxy* proxy) {
    const char* udn = gupnp_device_info_get_udn(GUPNP_DEVICE_INFO(proxy));
    // An empty name stands for a missing one; proxyAvailable turns such a device away, as it would
    // have no key.
    return udn ? udn : "";
}

void DLNAWorker::proxyAvailable(GUPnPDeviceProxy* proxy) {
    const std::string udn = udnOf(proxy);
    // A renderer may be announced more than once while it is known. Taking it again would
    // overwrite its entry, lose the proxies' references and announce a second device with the same
    // id.
    if (udn.empty() || renderers_.count(udn) || introspecting_.count(udn)) return;
    auto* info = GUPNP_DEVICE_INFO(proxy);
    // Each service got from the device info is a reference of ours: it goes into renderers_ or is
    // dropped on the way out.
    auto* transport = GUPNP_SERVICE_PROXY(gupnp_device_info_get_service(info, kAVTransportType));
    // A renderer without a transport it can be driven through is no renderer.
    if (!transport || !hasControlURL(transport)) {
        if (transport) g_object_unref(transport);
        return;
    }
    // The volume service is optional: without it, or without its control address, the renderer
    // still plays media but offers no volume.
    auto* rendering = GUPNP_SERVICE_PROXY(gupnp_device_info_get_service(info, kRenderingControlType));
    if (rendering && !hasControlURL(rendering)) {
        g_object_unref(rendering);
        rendering = nullptr;
    }
    RendererProxies r;
    r.device = GUPNP_DEVICE_PROXY(g_object_ref(proxy));
    r.transport = transport;
    r.rendering = rendering;
    renderers_[udn] = r;
    // The number counts the introspections still to answer, two with a volume service and one
    // without. The device is made when it reaches zero. It must be stored before the calls go out,
    // because their answers look it up.
    introspecting_[udn] = {rendering ? 2 : 1, {}};

    struct Introspection {
        std::weak_ptr<DLNAWorker> worker;
        std::string udn;
        DLNAService service;
        // A bare pointer is enough: the thread holds the core and does not leave run() while
        // `outstanding`, raised for this call, is above zero.
        DLNAWorkerCore* core;
    };
    auto introspect = [&](GUPnPServiceProxy* service, DLNAService which) {
        auto* data = new Introspection{weak_from_this(), udn, which, core_.get()};
        ++core_->outstanding;
        gupnp_service_info_introspect_async(
            GUPNP_SERVICE_INFO(service), core_->cancellable,
            +[](GObject* source, GAsyncResult* result, gpointer user) {
                std::unique_ptr<Introspection> data(static_cast<Introspection*>(user));
                // Counted down before anything else, since each later return must leave the count
                // right: with a worker already gone, the thread would wait for this call forever.
                --data->core->outstanding;
                GError* error = nullptr;
                GUPnPServiceIntrospection* intro =
                    gupnp_service_info_introspect_finish(GUPNP_SERVICE_INFO(source), result, &error);
                if (error) g_error_free(error);
                auto worker = data->worker.lock();
                if (!worker) {
                    if (intro) g_object_unref(intro);
                    return;
                }
                // The entry is gone if the renderer went away while its description was being
                // fetched.
                auto it = worker->introspecting_.find(data->udn);
                if (it == worker->introspecting_.end()) {
                    if (intro) g_object_unref(intro);
                    return;
                }
                auto has = [intro](const char* action) {
                    // A failed introspection leaves `intro` null, so none of its actions are
                    // found. It still counts as answered, and the renderer is announced with
                    // whatever the other service offers.
                    return intro && gupnp_service_introspection_get_action(intro, action) != nullptr;
                };
                auto& caps = it->second.second;
                if (data->service == DLNAService::Transport) {
                    // Capabilities follow the actions the renderer really describes. Both actions
                    // are needed, as start uses one after the other. Nothing in them tells image,
                    // audio and video apart, so all three are offered together.
                    if (has("SetAVTransportURI") && has("Play"))
                        caps.insert({kMediaPlayerPlayVideo, kMediaPlayerPlayAudio, kMediaPlayerDisplayImage,
                                     kMediaControlPlay, kMediaControlPlayState, kMediaControlPlayStateSubscribe});
                    if (has("Stop")) caps.insert({kMediaPlayerClose, kMediaControlStop});
                    if (has("Pause")) caps.insert(kMediaControlPause);
                    if (has("Seek")) caps.insert(kMediaControlSeek);
                    if (has("GetPositionInfo")) caps.insert({kMediaControlPosition, kMediaControlDuration});
                } else {
                    // Reading the volume is needed to know it; setting alone is no volume control.
                    if (has("GetVolume")) caps.insert({kVolumeControlGet, kVolumeControlSubscribe});
                    if (has("GetVolume") && has("SetVolume")) caps.insert(kVolumeControlSet);
                }
                if (intro) g_object_unref(intro);
                // introspected erases the entry, so nothing after this line may use `it` or
                // `caps`.
                if (--it->second.first == 0) worker->introspected(data->udn);
            },
            data);
    };
    introspect(transport, DLNAService::Transport);
    if (rendering) introspect(rendering, DLNAService::Rendering);
}

void DLNAWorker::introspected(const std::string& udn) {
    // Taken out before the erase, which destroys the stored set.
    auto caps = std::move(introspecting_[udn].second);
    introspecting_.erase(udn);
    auto it = renderers_.find(udn);
    if (it == renderers_.end()) return;
    auto* info = GUPNP_DEVICE_INFO(it->second.device);
    char* friendly = gupnp_device_info_get_friendly_name(info);
    char* model = gupnp_device_info_get_model_name(info);
    // The worker is given to the device as a strong reference. A renderer without a friendly name
    // is shown by its UDN.
    auto device = std::make_shared<DLNADevice>(shared_from_this(), udn, friendly ? friendly : udn, model ? model : "",
                                               std::move(caps));
    g_free(friendly);
    g_free(model);
    // Stored weakly, as the device already holds the worker; a strong reference would tie the two
    // in a cycle and neither would go.
    it->second.owner = device;
    // The block holds the device strongly until the manager has it. If discovery has stopped by
    // then, nobody takes the device and it goes with the block.
    RunLoop::main().perform([manager = manager_, device] {
        if (auto m = manager.lock(); m && m->isDiscovering()) m->deviceFound(device);
    });
}

void DLNAWorker::proxyUnavailable(GUPnPDeviceProxy* proxy) {
    const std::string udn = udnOf(proxy);
    auto it = renderers_.find(udn);
    if (it == renderers_.end()) return;
    // Locked before the entry is erased, since the weak reference goes with it. It is empty when
    // introspection had not finished or nobody holds the device; there is then nobody to tell.
    auto owner = it->second.owner.lock();
    release(it->second);
    renderers_.erase(it);
    introspecting_.erase(udn);
    if (!owner) return;
    RunLoop::main().perform([manager = manager_, owner] {
        // The manager drops the device first, then its delegate hears of the lost connection.
        // connectionLost turns the null into a -2 error, because a null would tell the delegate
        // that the disconnection was asked for.
        if (auto m = manager.lock()) m->deviceLost(owner);
        std::static_pointer_cast<DLNADevice>(owner)->connectionLost(nullptr);
    });
}

namespace {

// Works character by character, so an ampersand it writes is not escaped again. The DIDL-Lite
// description needs this: it is XML itself and must travel as plain text inside one argument.
std::string xmlEscaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

std::string soapEnvelope(const std::string& action, const std::string& serviceType, const ActionArguments& arguments) {
    std::string body =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
        "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><s:Body><u:" +
        action + " xmlns:u=\"" + xmlEscaped(serviceType) + "\">";
    // Arguments go out in the order the caller listed them, which UPnP requires; that is why
    // ActionArguments is a list of pairs and not a map. Names are written as they are, values
    // escaped.
    for (const auto& [name, value] : arguments) body += "<" + name + ">" + xmlEscaped(value) + "</" + name + ">";
    return body + "</u:" + action + "></s:Body></s:Envelope>";
}

/// What a SOAP answer holds: the action's out arguments, or its fault.
class SoapAnswerReader final : public XMLParserDelegate {
public:
    // UPnP names the answer after the action, so for "GetVolume" the reader waits for
    // "GetVolumeResponse".
    explicit SoapAnswerReader(std::string action) : response_(std::move(action) + "Response") {}
    void didStartElement(XMLParser&, const std::string& name, const std::map<std::string, std::string>&) override {
        const std::string local = localName(name);
        ++depth_;
        // Depths count from 1: with Envelope at 1 and Body at 2, the response is at 3. A
        // responseDepth_ of 0 means that the reader is outside it.
        if (local == response_ && responseDepth_ == 0) {
            responseDepth_ = depth_;
            answered = true;
        } else if (local == "Fault") {
            fault = true;
        }
        // Text is collected per element; clearing it at each start and end keeps the white space
        // between elements out of the values.
        text_.clear();
    }
    void foundCharacters(XMLParser&, std::string_view characters) override {
        if (text_.size() < kDLNAReplyLimit) text_.append(characters);
    }
    void didEndElement(XMLParser&, const std::string& name) override {
        const std::string local = localName(name);
        // Direct children of the response are its out arguments: with the response at 3,
        // CurrentVolume ends at 4 and is stored. Elements nested deeper are passed over.
        if (responseDepth_ && depth_ == responseDepth_ + 1) values[local] = text_;
        // Text that is no number gives 0, for which finishAction puts the HTTP status.
        if (fault && local == "errorCode") faultCode = std::atol(text_.c_str());
        if (fault && local == "errorDescription") faultText = text_;
        if (depth_ == responseDepth_) responseDepth_ = 0;
        --depth_;
        text_.clear();
    }
    ActionResult values;
    bool answered = false;
    bool fault = false;
    long faultCode = 0;
    std::string faultText;

private:
    static std::string localName(const std::string& name) {
        // Renderers choose their own namespace prefixes, so names are compared without them:
        // "u:PlayResponse" and "PlayResponse" are the same.
        const auto colon = name.rfind(':');
        return colon == std::string::npos ? name : name.substr(colon + 1);
    }
    std::string response_;
    int depth_ = 0;
    int responseDepth_ = 0;
    std::string text_;
};

/// A SOAP answer as the action's outcome: its out arguments or its fault.
void finishAction(const std::string& action, const std::string& body, long status, const ActionDone& done) {
    SoapAnswerReader reader(action);
    XMLParser parser{std::string_view(body)};
    parser.setDelegate(&reader);
    const bool parsed = parser.parse();
    // The fault comes before the status, because UPnP sends faults with HTTP status 500: a 500
    // holding error 701 is reported as 701 with the renderer's text, which says more than the
    // status.
    if (parsed && reader.fault)
        return done(rendererError(reader.faultCode ? reader.faultCode : status,
                                  reader.faultText.empty() ? "UPnPError" : reader.faultText),
                    {});
    if (status < 200 || status >= 300)
        return done(rendererError(status, "The renderer refused the action (HTTP " + std::to_string(status) + ")."),
                    {});
    // Text that is no XML, and XML that answers something else, both fail even with status 200. An
    // action without out arguments, such as Play, still needs its response element.
    if (!parsed || !reader.answered)
        return done(rendererError(-7, "The renderer's answer is not one to " + action + "."), {});
    done(nullptr, reader.values);
}

/// One action out on the context's own session (its interface, its network
/// namespace), read by this code rather than GUPnP's, which keeps an answer
/// whole and waits as long as it trickles: past the reply limit or the time
/// limit the call ends. Worker thread only.
struct SoapCall {
    // The object owns itself: callAction allocates it, one asynchronous step at a time carries it
    // along (sent, then read again and again), and end deletes it. Every path must reach end just
    // once, and nothing may touch the call afterwards.
    DLNAWorkerCore* core = nullptr;
    std::string action;
    ActionDone done;
    SoupMessage* message = nullptr;
    GInputStream* stream = nullptr;
    GCancellable* cancellable = g_cancellable_new();
    gulong teardownHandler = 0;
    GSource* limit = nullptr;
    // Set by the time limit before it cancels, so that errorOf can tell a timeout from the
    // worker's teardown, both of which arrive as a cancelled call.
    bool timedOut = false;
    std::string body;
    // Belongs to the call because an asynchronous read writes into it after readMore has returned.
    char buffer[64 * 1024];

    /// Ends the call with an error, or (none) with the answer read.
    static void end(SoapCall* call, ErrorPtr error) {
        std::unique_ptr<SoapCall> owned(call);
        // The timer's callback holds a bare pointer to the call, so it must be destroyed before
        // the call is. This also works after the timer has fired, as the call has a reference of
        // its own to the source.
        if (call->limit) {
            g_source_destroy(call->limit);
            g_source_unref(call->limit);
        }
        // Cuts the tie to the shared cancellable before the call's own one is dropped; a later
        // teardown would otherwise cancel an object already freed.
        g_cancellable_disconnect(call->core->cancellable, call->teardownHandler);
        // Read before the message is released below.
        const long status = call->message ? static_cast<long>(soup_message_get_status(call->message)) : 0;
        if (call->stream) {
            g_input_stream_close(call->stream, nullptr, nullptr);
            g_object_unref(call->stream);
        }
        if (call->message) g_object_unref(call->message);
        g_object_unref(call->cancellable);
        // The answer is counted in even for a cancelled call; run() waits for this. The thread
        // itself holds the core, so the pointer is still good here.
        --call->core->outstanding;
        if (error)
            call->done(error, {});
        else
            finishAction(call->action, call->body, status, call->done);
    }
    /// A GLib error as the action's: a renderer gone is -2, which also ends its connection.
    static ErrorPtr errorOf(const SoapCall& call, const GError* error) {
        // The order decides the code. Our own limit and GLib's idle timeout give -5 and leave the
        // connection up; the worker's teardown keeps GLib's cancelled code; other I/O errors, such
        // as a refused connection, mean a renderer gone (-2). Errors of other domains keep their
        // code.
        if (call.timedOut || g_error_matches(error, G_IO_ERROR, G_IO_ERROR_TIMED_OUT))
            return rendererError(-5, "The renderer did not answer in time.");
        const std::string text = error && error->message ? error->message : "The renderer did not answer.";
        if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return rendererError(G_IO_ERROR_CANCELLED, text);
        if (error && error->domain == G_IO_ERROR) return rendererError(-2, text);
        return rendererError(error ? error->code : -1, text);
    }
    static void readMore(SoapCall* call) {
        g_input_stream_read_async(call->stream, call->buffer, sizeof call->buffer, G_PRIORITY_DEFAULT,
                                  call->cancellable, &SoapCall::read, call);
    }
    static void sent(GObject* source, GAsyncResult* result, gpointer data) {
        auto* call = static_cast<SoapCall*>(data);
        GError* error = nullptr;
        // Success here means that the headers have arrived, whatever the HTTP status; the body is
        // still to be read.
        call->stream = soup_session_send_finish(SOUP_SESSION(source), result, &error);
        if (!call->stream) {
            ErrorPtr e = errorOf(*call, error);
            g_clear_error(&error);
            return end(call, e);
        }
        // An answer announced as too large is refused without reading it. One that announces no
        // length is measured in read as it arrives.
        const goffset told = soup_message_headers_get_content_length(soup_message_get_response_headers(call->message));
        if (told > static_cast<goffset>(kDLNAReplyLimit))
            return end(call, rendererError(-6, "The renderer's answer was far too large."));
        readMore(call);
    }
    static void read(GObject* source, GAsyncResult* result, gpointer data) {
        auto* call = static_cast<SoapCall*>(data);
        GError* error = nullptr;
        const gssize n = g_input_stream_read_finish(G_INPUT_STREAM(source), result, &error);
        if (n < 0) {
            ErrorPtr e = errorOf(*call, error);
            g_clear_error(&error);
            return end(call, e);
        }
        // Zero bytes mean the end of the stream: the body is whole and finishAction judges it.
        if (n == 0) return end(call, nullptr);
        // Checked before appending, so the body never grows past the limit, however the answer is
        // cut into pieces.
        if (call->body.size() + static_cast<std::size_t>(n) > kDLNAReplyLimit)
            return end(call, rendererError(-6, "The renderer's answer was far too large."));
        call->body.append(call->buffer, static_cast<std::size_t>(n));
        readMore(call);
    }
};

}  // namespace

void DLNAWorker::callAction(const std::string& udn, DLNAService service, const std::string& name,
                            const ActionArguments& arguments, std::vector<std::string>, ActionDone done) {
    // Looked up by UDN at the time of the call, since the renderer may have gone while the request
    // was on its way from the main thread. The names of the wanted outputs are not used: `done`
    // gets all out arguments the answer holds.
    auto it = renderers_.find(udn);
    GUPnPServiceProxy* proxy = it == renderers_.end()              ? nullptr
                               : service == DLNAService::Transport ? it->second.transport
                                                                   : it->second.rendering;
    // A null proxy is a renderer that is gone or one without a volume service; a null context is a
    // search that has stopped. `done` then runs at once, on this thread.
    if (!proxy || !context_) {
        done(Error::withDescription(kDLNAErrorDomain, -2, "The renderer went away."), {});
        return;
    }
    char* control = gupnp_service_info_get_control_url(GUPNP_SERVICE_INFO(proxy));
    const char* type = gupnp_service_info_get_service_type(GUPNP_SERVICE_INFO(proxy));
    const std::string serviceType = type ? type : "";
    // Null for an address that libsoup cannot parse, too, which the check below catches.
    SoupMessage* message = control ? soup_message_new("POST", control) : nullptr;
    g_free(control);
    if (!message) {
        done(rendererError(-7, "The renderer names no control address."), {});
        return;
    }
    const std::string envelope = soapEnvelope(name, serviceType, arguments);
    SoupMessageHeaders* headers = soup_message_get_request_headers(message);
    // UPnP wants the service type and the action in quotes, joined by "#", as in
    // "urn:schemas-upnp-org:service:AVTransport:1#Play".
    soup_message_headers_append(headers, "SOAPAction", ("\"" + serviceType + "#" + name + "\"").c_str());
    // Copies the envelope, which is a local, as the request is sent after this function has
    // returned.
    GBytes* bytes = g_bytes_new(envelope.data(), envelope.size());
    soup_message_set_request_body_from_bytes(message, "text/xml; charset=\"utf-8\"", bytes);
    g_bytes_unref(bytes);

    auto* call = new SoapCall;
    call->core = core_.get();
    call->action = name;
    call->done = std::move(done);
    call->message = message;
    // The worker's end cancels it, as it does GUPnP's own calls.
    call->teardownHandler = g_cancellable_connect(
        core_->cancellable, G_CALLBACK(+[](GCancellable*, gpointer c) { g_cancellable_cancel(G_CANCELLABLE(c)); }),
        call->cancellable, nullptr);
    // Started once and not renewed by arriving data, so it bounds the whole call, while the
    // session's idle timeout starts anew with each piece.
    call->limit = g_timeout_source_new(static_cast<guint>(kDLNAActionTimeLimit * 1000));
    g_source_set_callback(
        call->limit,
        [](gpointer c) -> gboolean {
            auto* running = static_cast<SoapCall*>(c);
            running->timedOut = true;
            // Does not end the call itself: the pending send or read answers as cancelled and then
            // goes to end, which keeps a single way out.
            g_cancellable_cancel(running->cancellable);
            return G_SOURCE_REMOVE;
        },
        call, nullptr);
    g_source_attach(call->limit, core_->context);
    // Raised before the send, matching the decrease in SoapCall::end.
    ++core_->outstanding;
    soup_session_send_async(gupnp_context_get_session(context_), message, G_PRIORITY_DEFAULT, call->cancellable,
                            &SoapCall::sent, call);
}

void DLNAWorker::subscribe(const std::string& udn) {
    auto it = renderers_.find(udn);
    if (it == renderers_.end() || it->second.subscribed) return;
    it->second.subscribed = true;
    // Read before `notifying` is set on the next line. Handlers are added at the first connect
    // alone: as unsubscribe leaves them in place, adding them again would deliver each event
    // twice.
    const bool firstTime = !it->second.notifying;
    it->second.notifying = true;
    struct Notify {
        std::weak_ptr<DLNAWorker> worker;
        std::string udn;
        DLNAService service;
    };
    auto add = [&](GUPnPServiceProxy* proxy, DLNAService service) {
        if (!proxy) return;
        if (!firstTime) return;
        // Belongs to the notify handler and is deleted by its destroy function when the handler
        // goes, at the latest with the proxy.
        auto* data = new Notify{weak_from_this(), udn, service};
        gupnp_service_proxy_add_notify_full(
            proxy, "LastChange", G_TYPE_STRING,
            +[](GUPnPServiceProxy*, const char*, GValue* value, gpointer user) {
                auto* n = static_cast<Notify*>(user);
                if (auto worker = n->worker.lock()) worker->lastChange(n->udn, n->service, g_value_get_string(value));
            },
            data, [](gpointer user) { delete static_cast<Notify*>(user); });
        // Comes after the handler is added, because a renderer sends its first event as soon as it
        // accepts the subscription.
        gupnp_service_proxy_set_subscribed(proxy, TRUE);
    };
    add(it->second.transport, DLNAService::Transport);
    // May be null for a renderer without a volume service, which `add` skips.
    add(it->second.rendering, DLNAService::Rendering);
}

void DLNAWorker::unsubscribe(const std::string& udn) {
    auto it = renderers_.find(udn);
    if (it == renderers_.end() || !it->second.subscribed) return;
    // The events stay subscribed to for the renderer's life: a quick unsubscribe
    // and subscribe again loses events with some renderers. Unheard until connected again.
    it->second.subscribed = false;
}

void DLNAWorker::lastChange(const std::string& udn, DLNAService service, const char* xml) {
    // No parser means that the search has stopped; its events are then left unread.
    if (!xml || !parser_) return;
    auto it = renderers_.find(udn);
    // The subscription at the renderer outlives a disconnect, so events of an unconnected device
    // do arrive here and are dropped.
    if (it == renderers_.end() || !it->second.subscribed) return;
    std::weak_ptr<DLNADevice> owner = it->second.owner;
    GError* error = nullptr;
    if (service == DLNAService::Transport) {
        // The parser hands back an allocated copy, freed below on every path; freeing a null that
        // was left when nothing was found does nothing.
        char* state = nullptr;
        if (gupnp_last_change_parser_parse_last_change(parser_, 0, xml, &error, "TransportState", G_TYPE_STRING, &state,
                                                       nullptr) &&
            state && isTransportState(state)) {
            // Turned into a play state on this thread, so the block for the main thread carries a
            // plain value and not the text freed below.
            const auto playState = playStateOf(state);
            RunLoop::main().perform([owner, playState] {
                if (auto d = owner.lock()) d->transportStateChanged(playState);
            });
        }
        g_free(state);
    } else {
        char* text = nullptr;
        if (gupnp_last_change_parser_parse_last_change(parser_, 0, xml, &error, "Volume", G_TYPE_STRING, &text,
                                                       nullptr) &&
            text) {
            // A volume outside 0 to 100 is dropped without a report, and subscribers keep the last
            // one they heard.
            if (const std::optional<long> volume = volumeOf(text))
                RunLoop::main().perform([owner, level = *volume] {
                    if (auto d = owner.lock()) d->volumeChanged(static_cast<double>(level) / 100.0);
                });
        }
        g_free(text);
    }
    if (error) g_error_free(error);
}

// ---- The discovery source

class DLNASource final : public DeviceDiscoverySource {
public:
    void startDiscovery(const std::set<std::string>&, const std::shared_ptr<DiscoveryManager>& manager) override {
        // Each discovery gets a new worker and thread. The set of services is not looked at.
        worker_ = DLNAWorker::make();
        worker_->invoke([w = std::weak_ptr<DLNAWorker>(worker_), m = std::weak_ptr<DiscoveryManager>(manager)] {
            if (auto worker = w.lock()) worker->startSearching(m);
        });
    }
    void stopDiscovery() override {
        if (!worker_) return;
        // If the reset below drops the last holder before this block runs, the block finds no
        // worker and returns; the worker's teardown then stops the search. If a device still holds
        // the worker, this block does it.
        worker_->invoke([w = std::weak_ptr<DLNAWorker>(worker_)] {
            if (auto worker = w.lock()) worker->stopSearching();
        });
        // Devices found keep the worker for as long as they are held.
        worker_.reset();
    }

private:
    std::shared_ptr<DLNAWorker> worker_;
};

}  // namespace

std::shared_ptr<DeviceDiscoverySource> DLNARendererService::create() {
    return std::make_shared<DLNASource>();
}

namespace {
// Needed because the name is set by one thread and read by the worker in startSearching.
std::mutex castInterfaceMutex;
// Two layers tell three cases apart: the outer one empty means that nothing was told and the
// environment decides; an inner one empty means it was told that there is no interface; otherwise
// the name is in it.
std::optional<std::optional<std::string>> castInterfaceTold;
}  // namespace

void DLNARendererService::setNetworkInterface(std::optional<std::string> name) {
    // A new name does not move a running search, which read its interface when it began; the next
    // one uses it.
    std::lock_guard lock(castInterfaceMutex);
    castInterfaceTold = std::move(name);
}

std::optional<std::string> DLNARendererService::networkInterface() {
    std::lock_guard lock(castInterfaceMutex);
    // What was told wins over the environment, even when it was "none": no renderer is then
    // searched for, whatever the variable says. An empty variable counts as unset.
    if (castInterfaceTold) return *castInterfaceTold;
    const char* told = std::getenv("PELLORAN_CAST_INTERFACE");
    if (told && *told) return std::string(told);
    return std::nullopt;
}

}  // namespace pf
