// Casting a song to a DLNA renderer: connect, SetAVTransportURI and Play until
// the renderer reports PLAYING, through VLStreamingManager (A) against the
// same actions sent by plain GUPnP calls (B). The renderer (gmediarender with
// GStreamer's fake sinks) and a plain HTTP server with the song run in a
// "device" network namespace; this process moves into a "phone" namespace
// joined to it by a veth pair. Needs root (namespaces); says so and ends otherwise.

#include <fcntl.h>
#include <libgupnp-av/gupnp-av.h>
#include <libgupnp/gupnp.h>
#include <sched.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Pairs.h"
#include "app/casting/VLStreamingManager.h"
#include "app/foundation/VLConnectionServices.h"
#include "app/core/VLBaseItemConstants.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/media/casting/DiscoveryManager.h"

namespace {

// The process id goes into the names of namespaces and interfaces, so two runs at once do not
// collide. It must stay above the names built from it, since globals in one file are initialised
// in order.
const std::string kPid = std::to_string(::getpid());
const std::string kPhone = "pcastb-p" + kPid, kDevice = "pcastb-d" + kPid;
// Linux limits an interface name to 15 characters. Four letters and a process id of seven digits
// make 11, so the prefix has little room to grow.
const std::string kPhoneIf = "pcbp" + kPid, kDeviceIf = "pcbd" + kPid;
constexpr char kRendererName[] = "Bench Renderer";
constexpr int kHTTPPort = 8765;
// Seconds allowed for each single wait, not for a whole run.
constexpr double kWait = 30;

// Returns the raw status of std::system, where 0 means success. The command goes through a shell,
// so paths put into it need quoting, and its output is thrown away.
int sh(const std::string& command) {
    return std::system((command + " >/dev/null 2>&1").c_str());
}

// Deleting the namespaces also removes the veth ends inside them. The statuses are ignored, since
// the second namespace may not exist when the setup stopped early.
void removeNamespaces() {
    sh("ip netns del " + kPhone);
    sh("ip netns del " + kDevice);
}

// Processes started by spawn that stopChildren still has to end and reap.
std::vector<pid_t> gChildren;

// Starts a program without waiting for it. The child asks to be killed when its parent dies, which
// covers an end of the bench that skips the exit handler. If the program can't be started the
// child exits with 127; the parent does not look at that, and it shows up later as a renderer that
// is not found.
pid_t spawn(const std::vector<std::string>& argv) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Silences the child, so its output does not mix with the bench's results.
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 1);
        ::dup2(null, 2);
        // execvp wants an array of char pointers closed by a null, hence the cast and the extra
        // entry. The strings belong to argv, which lives until the exec replaces the process.
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    gChildren.push_back(pid);
    return pid;
}

// Asks each child to end and waits for it, so none is left as a zombie. The list is cleared, which
// makes a second call do nothing.
void stopChildren() {
    for (pid_t pid : gChildren) {
        ::kill(pid, SIGTERM);
        ::waitpid(pid, nullptr, 0);
    }
    gChildren.clear();
}

// Builds the two namespaces and the link between them, giving up at the first command that fails.
// What was made by then is left to the exit handler.
bool makeNamespaces() {
    if (sh("ip netns add " + kPhone) != 0) return false;
    // Registered only once the first namespace exists, so a run that can't create one has nothing
    // to undo. It runs on a return from main and on std::exit alike, and before the global strings
    // and gChildren are destroyed, because those were constructed earlier. The children go first,
    // as a process still running in a namespace keeps it alive.
    std::atexit([] {
        stopChildren();
        removeNamespaces();
    });
    // The order matters: a namespace must exist before an interface can move into it, an interface
    // is given its address after the move, and it must be up before a route can use it. Loopback
    // is brought up because the HTTP server binds to it. The multicast routes are there for
    // discovery, which works by multicast, as these namespaces have no default route.
    const std::vector<std::string> steps = {
        "ip netns add " + kDevice,
        "ip link add " + kPhoneIf + " type veth peer name " + kDeviceIf,
        "ip link set " + kPhoneIf + " netns " + kPhone,
        "ip link set " + kDeviceIf + " netns " + kDevice,
        "ip -n " + kPhone + " addr add 10.79.0.1/24 dev " + kPhoneIf,
        "ip -n " + kDevice + " addr add 10.79.0.2/24 dev " + kDeviceIf,
        "ip -n " + kPhone + " link set lo up",
        "ip -n " + kDevice + " link set lo up",
        "ip -n " + kPhone + " link set " + kPhoneIf + " up multicast on",
        "ip -n " + kDevice + " link set " + kDeviceIf + " up multicast on",
        "ip -n " + kPhone + " route add 224.0.0.0/4 dev " + kPhoneIf,
        "ip -n " + kDevice + " route add 224.0.0.0/4 dev " + kDeviceIf,
    };
    for (const auto& s : steps)
        if (sh(s) != 0) return false;
    return true;
}

// Writes a mono WAV of unsigned 8-bit samples. One frame is one byte, so frames serves as the byte
// count too: 60 seconds give 480,000 bytes of sound after a 44-byte header. The numbers are
// written in the machine's own byte order, which fits the format on a little-endian processor.
void writeToneWAV(const std::string& path, int seconds) {
    const std::uint32_t rate = 8000, frames = rate * static_cast<std::uint32_t>(seconds);
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36, plus the samples.
    u32(36 + frames);
    out.write("WAVEfmt ", 8);
    // The format chunk is 16 bytes: PCM, one channel, the sample rate, the byte rate (the same
    // number at one byte per frame), a block of 1 byte and 8 bits per sample.
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate);
    u16(1);
    u16(8);
    out.write("data", 4);
    u32(frames);
    // A square wave that flips every 10 samples, so a period is 20 samples and the pitch 8,000 /
    // 20 = 400 Hz. The levels 56 and 200 lie 72 on either side of 128, the silent middle of
    // unsigned samples.
    for (std::uint32_t i = 0; i < frames; ++i) out.put(static_cast<char>((i / 10) % 2 ? 200 : 56));
}

/// The storage device as the manager sees it: the HTTP server beside the renderer.
class BenchConnection final : public VLConnectionServices {
public:
    // Loopback is meant from the renderer's point of view: it runs in the same namespace as the
    // HTTP server, while the phone namespace has a loopback of its own.
    std::optional<std::string> pelloranIPAddress() const override { return "127.0.0.1:" + std::to_string(kHTTPPort); }
    std::optional<VLCurrentDevice> currentDevice() const override { return std::nullopt; }
    std::optional<std::string> UID() const override { return std::nullopt; }
    long connectedZRVType() const override { return 0; }
    std::optional<std::string> pelloranRevision() const override { return std::nullopt; }
    std::optional<std::string> hostname() const override { return std::nullopt; }
    std::optional<VLHostedAgent> selectedAgent() const override { return std::nullopt; }
    bool isGetCloudRootFoldersSupported() const override { return false; }
};

/// Only what a cast touches, answered locally.
class BenchNeighbours final : public VLStreamingManagerAppNeighbours {
public:
    long connectionType() const override { return 0; }
    bool isGetNetworkInformationSupported() const override { return true; }
    void incViewCountOfItem(const pf::Value&) override {}
    void disableSystemIdleTimer() override {}
    void enableSystemIdleTimer() override {}
    std::shared_ptr<pf::AnalyticsTracker> googleDataFormatTracker() const override { return nullptr; }
    std::string googleAnalyticsDescriptionForScreen(const std::string& s) const override { return s; }
};

// Used three ways that must agree: the item's URL for the manager, the end of the full URL for
// GUPnP, and the place of the file under the served folder.
const std::string kSongPath = "/static/Data/Music/Tone.wav";

// Ends the run, since a cast that timed out would otherwise enter the ratios as a very slow one.
// std::exit still runs the exit handler, which removes the namespaces.
[[noreturn]] void failed(const char* what) {
    std::printf("dlna_cast_bench: %s never reached PLAYING\n", what);
    std::fflush(stdout);
    std::exit(1);
}

// ---- A: through the streaming manager

struct ManagerSide {
    std::shared_ptr<VLStreamingManager> manager = VLStreamingManager::create(std::make_shared<BenchNeighbours>());
    pf::ConnectableDevicePtr renderer;

    // Discovery is done once, outside the timing, and the device found is kept in renderer for
    // every later run. The false of a timeout makes main give up.
    bool find() {
        manager->startDiscovery();
        return pf::test::runUntil(
            [&] {
                for (const auto& d : manager->availableDevices())
                    if (d->friendlyName() == kRendererName) renderer = d;
                return renderer != nullptr;
            },
            kWait);
    }
    // Times one cast from connecting to the first report of Playing, then disconnects untimed so
    // that the next run starts unconnected. The waits inside do not check for a timeout
    // themselves; a step that fails leaves playing false, and that is caught at the end.
    double run() {
        bool playing = false;
        pf::ServiceSubscriptionPtr subscription;
        const double seconds = bench::wallOf([&] {
            manager->connectToDevice(renderer);
            pf::test::runUntil([&] { return manager->isConnected(); }, kWait);
            manager->streamSong(pf::Dictionary{{kVLBaseItemUrl, kSongPath}, {kVLBaseItemTitle, "Tone"}}, 0);
            pf::test::runUntil([&] { return manager->mediaControl() != nullptr; }, kWait);
            // Without a media control there is nothing to subscribe to, so the timed block ends
            // early with playing still false.
            if (!manager->mediaControl()) return;
            // The |= makes playing stick: a different state reported later does not clear it.
            subscription = manager->mediaControl()->subscribePlayState(
                [&](pf::MediaControlPlayState s) { playing |= s == pf::MediaControlPlayState::Playing; }, {});
            pf::test::runUntil([&] { return playing; }, kWait);
        });
        // The callback refers to the local variable playing, so the subscription is dropped before
        // this function returns.
        subscription.reset();
        manager->disconnectFromDevice();
        pf::test::runUntil([&] { return !manager->isConnected(); }, kWait);
        if (!playing) failed("the manager's cast");
        if (std::getenv("PELLORAN_BENCH_VERBOSE")) std::fprintf(stderr, "A %.3f s\n", seconds);
        return seconds;
    }
};

// ---- B: the same actions by plain GUPnP calls

struct GUPnPSide {
    // A main context of its own, turned only by iterateUntil, which is where this side's callbacks
    // run.
    GMainContext* context = g_main_context_new();
    GUPnPContextManager* contextManager = nullptr;
    std::vector<GUPnPControlPoint*> controlPoints;
    GUPnPServiceProxy* transport = nullptr;
    bool playing = false;

    // Releases in the reverse order of creation, the main context last because the objects before
    // it were set up on it.
    ~GUPnPSide() {
        if (transport) g_object_unref(transport);
        for (auto* cp : controlPoints) g_object_unref(cp);
        if (contextManager) g_object_unref(contextManager);
        g_main_context_unref(context);
    }

    // Checks the condition first, so one that already holds returns at once. TRUE makes each
    // iteration sleep until there is an event, instead of spinning.
    void iterateUntil(const std::function<bool()>& done) {
        const double end = bench::wallSeconds() + kWait;
        while (!done() && bench::wallSeconds() < end) g_main_context_iteration(context, TRUE);
    }

    // Finds the renderer's AVTransport service and subscribes to its events once, before any
    // timing. The context is made the thread's default first, so that the GUPnP objects created
    // next attach to it.
    bool find() {
        g_main_context_push_thread_default(context);
        contextManager = gupnp_context_manager_create_full(GSSDP_UDA_VERSION_1_0, G_SOCKET_FAMILY_IPV4, 0);
        // The signal comes for each network interface, and each gets its own control point.
        // Lambdas without captures are used because GLib takes plain function pointers; the object
        // travels as the user data.
        g_signal_connect(
            contextManager, "context-available", G_CALLBACK(+[](GUPnPContextManager*, GUPnPContext* c, gpointer self) {
                auto* side = static_cast<GUPnPSide*>(self);
                auto* cp = gupnp_control_point_new(c, "urn:schemas-upnp-org:device:MediaRenderer:1");
                // Connected before the browser is activated below, so that an early answer is not
                // missed.
                g_signal_connect(cp, "device-proxy-available",
                                 G_CALLBACK(+[](GUPnPControlPoint*, GUPnPDeviceProxy* p, gpointer s) {
                                     auto* side = static_cast<GUPnPSide*>(s);
                                     char* name = gupnp_device_info_get_friendly_name(GUPNP_DEVICE_INFO(p));
                                     // The renderer may be seen by more than one control point.
                                     // Only the first match is taken, as a second would overwrite
                                     // a reference that the destructor has to release.
                                     if (name && std::string(name) == kRendererName && !side->transport)
                                         side->transport = GUPNP_SERVICE_PROXY(gupnp_device_info_get_service(
                                             GUPNP_DEVICE_INFO(p), "urn:schemas-upnp-org:service:AVTransport:1"));
                                     g_free(name);
                                 }),
                                 side);
                gssdp_resource_browser_set_active(GSSDP_RESOURCE_BROWSER(cp), TRUE);
                side->controlPoints.push_back(cp);
            }),
            this);
        iterateUntil([&] { return transport != nullptr; });
        if (!transport) return false;
        gupnp_service_proxy_add_notify(
            transport, "LastChange", G_TYPE_STRING,
            +[](GUPnPServiceProxy*, const char*, GValue* value, gpointer self) {
                const char* xml = g_value_get_string(value);
                // LastChange carries its states as attributes in an XML text, so the search
                // includes the quotes to match a whole value. The flag is only set here; run
                // clears it before each cast.
                if (xml && std::string(xml).find("\"PLAYING\"") != std::string::npos)
                    static_cast<GUPnPSide*>(self)->playing = true;
            },
            this);
        // Subscribed once, as the renderer service does.
        gupnp_service_proxy_set_subscribed(transport, TRUE);
        return true;
    }

    // Sends one action and turns the context until the answer arrives; true means it came back
    // without an error. Names and values are parallel lists, matched by position.
    bool call(const char* name, const std::vector<std::pair<std::string, std::string>>& args) {
        GList* names = nullptr;
        GList* values = nullptr;
        for (const auto& [k, v] : args) {
            names = g_list_append(names, g_strdup(k.c_str()));
            auto* gv = g_new0(GValue, 1);
            g_value_init(gv, G_TYPE_STRING);
            g_value_set_string(gv, v.c_str());
            values = g_list_append(values, gv);
        }
        auto* action = gupnp_service_proxy_action_new_from_list(name, names, values);
        // The action has been built from them, so both lists can go. A GValue must be unset before
        // its memory is freed, or its copy of the string would leak.
        g_list_free_full(names, g_free);
        g_list_free_full(values, [](gpointer v) {
            g_value_unset(static_cast<GValue*>(v));
            g_free(v);
        });
        struct Done {
            bool finished = false, ok = false;
        } done;
        gupnp_service_proxy_call_action_async(
            transport, action, nullptr,
            +[](GObject* source, GAsyncResult* result, gpointer user) {
                auto* d = static_cast<Done*>(user);
                GError* error = nullptr;
                // Only success or failure is taken from the reply; any values it returns are not
                // read.
                gupnp_service_proxy_call_action_finish(GUPNP_SERVICE_PROXY(source), result, &error);
                d->ok = !error;
                if (error) g_error_free(error);
                d->finished = true;
            },
            &done);
        gupnp_service_proxy_action_unref(action);
        iterateUntil([&] { return done.finished; });
        return done.ok;
    }

    // Times the two actions and the wait for PLAYING. There is no connecting step here, unlike on
    // the manager's side, because find has already subscribed.
    double run() {
        playing = false;
        const std::string uri = "http://127.0.0.1:" + std::to_string(kHTTPPort) + kSongPath;
        const std::string didl =
            "<DIDL-Lite xmlns=\"urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/\" "
            "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" xmlns:upnp=\"urn:schemas-upnp-org:metadata-1-0/upnp/\">"
            "<item id=\"0\" parentID=\"-1\" restricted=\"1\"><dc:title>Tone</dc:title>"
            "<upnp:class>object.item.audioItem.musicTrack</upnp:class><res protocolInfo=\"http-get:*:audio/wav:*\">" +
            uri + "</res></item></DIDL-Lite>";
        const double seconds = bench::wallOf([&] {
            // A refused action leaves the timed block with playing false, which ends the run
            // below.
            if (!call("SetAVTransportURI", {{"InstanceID", "0"}, {"CurrentURI", uri}, {"CurrentURIMetaData", didl}}))
                return;
            if (!call("Play", {{"InstanceID", "0"}, {"Speed", "1"}})) return;
            iterateUntil([&] { return playing; });
        });
        // Untimed, and sent before the check so that it goes out after a failed cast as well. It
        // puts the renderer back to stopped for the next run.
        call("Stop", {{"InstanceID", "0"}});
        if (!playing) failed("the plain GUPnP cast");
        if (std::getenv("PELLORAN_BENCH_VERBOSE")) std::fprintf(stderr, "B %.3f s\n", seconds);
        return seconds;
    }
};

}  // namespace

// Exits with 0 when the target is met or the bench could not run, 1 when the setup or a cast
// failed, and 2 when the target was missed.
int main() {
    if (::geteuid() != 0 || !makeNamespaces()) {
        std::printf("dlna_cast_bench: needs root to make network namespaces; not run\n");
        return 0;
    }
    char folder[] = "/tmp/pcastb-XXXXXX";
    if (!::mkdtemp(folder)) return 1;
    const std::string root = folder;
    // The folders have to exist first, since opening the output file does not create them.
    sh("mkdir -p '" + root + "/static/Data/Music'");
    writeToneWAV(root + kSongPath, 60);
    spawn({"ip", "netns", "exec", kDevice, "python3", "-m", "http.server", "--bind", "127.0.0.1", "--directory", root,
           std::to_string(kHTTPPort)});
    spawn({"ip", "netns", "exec", kDevice, "gmediarender", "-f", kRendererName, "-I", kDeviceIf, "--gstout-audiopipe",
           "fakesink sync=true", "--gstout-videosink", "fakesink", "--gstout-buffer-duration", "0"});
    // Every thread made from here on lives in the phone namespace.
    const int ns = ::open(("/run/netns/" + kPhone).c_str(), O_RDONLY);
    // setns moves only the calling thread, and a new thread inherits the namespace of the one that
    // made it. So this must come before discovery is started.
    if (ns < 0 || ::setns(ns, CLONE_NEWNET) != 0) return 1;
    ::close(ns);

    // In place before the manager is created, so that it can't meet an empty provider.
    VLConnectionServicesProvider::setCurrent(std::make_shared<BenchConnection>());
    pf::DiscoveryManager::setNetworkDiscoveryEnabled(true);
    ManagerSide a;
    GUPnPSide b;
    if (!a.find() || !b.find()) {
        std::printf("dlna_cast_bench: the renderer was not found\n");
        return 1;
    }
    // Each ratio is the manager's time over the plain calls' time; the target passed to the report
    // is 1.1.
    auto ratios = bench::alternate(
        bench::pairs(), [&] { return a.run(); }, [&] { return b.run(); });
    const bool met = bench::report("cast a song until PLAYING (manager / plain GUPnP)", ratios, 1.1, true);
    a.manager->stopDiscovery();
    sh("rm -rf '" + root + "'");
    return met ? 0 : 2;
}
