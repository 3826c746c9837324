// What the base screens and the screen router read, installed at launch:
// the music position and resume wish held by the delegate, the music player
// and casting through its neighbours, the connection manager's and API
// list's facts, and the delegate's own presentation state.
#include "app/connection/VLAPIVersionsManager.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/toolkit/VLBackgroundPlaybackServices.h"
#include "app/toolkit/VLScreenRouterServices.h"

namespace {

// Passes the screens' playback calls on to the application delegate or its neighbours. Each call
// locks the delegate anew; once it has gone, questions answer false, times are 0 and commands do
// nothing.
class DelegateBackgroundPlayback final : public VLBackgroundPlaybackServices {
public:
    explicit DelegateBackgroundPlayback(std::weak_ptr<VLPelloranAppDelegate> delegate)
        : delegate_(std::move(delegate)) {}

    bool isPlaying() const override {
        return ask([](VLAppDelegateNeighbours& n) { return n.isPlaying(); });
    }
    bool isPaused() const override {
        return ask([](VLAppDelegateNeighbours& n) { return n.isPaused(); });
    }
    void play() override {
        tell([](VLAppDelegateNeighbours& n) { n.play(); });
    }
    void pause() override {
        tell([](VLAppDelegateNeighbours& n) { n.pause(); });
    }
    void playNext() override {
        tell([](VLAppDelegateNeighbours& n) { n.playNext(); });
    }
    void playPrev() override {
        tell([](VLAppDelegateNeighbours& n) { n.playPrev(); });
    }
    void seekToTime(double seconds) override {
        tell([seconds](VLAppDelegateNeighbours& n) { n.seekToTime(seconds); });
    }
    // The position and the duration come from the delegate itself, not from the neighbours. 0 can
    // therefore also mean that the delegate no longer exists.
    double mediaPlaytime() const override {
        auto d = delegate_.lock();
        return d ? d->mediaPlaytime() : 0;
    }
    double mediaDuration() const override {
        auto d = delegate_.lock();
        return d ? d->mediaDuration() : 0;
    }
    // Reads the delegate's public field directly, so a change there shows at the next call.
    bool shouldResumeMusic() const override {
        auto d = delegate_.lock();
        return d && d->shouldResumeMusic;
    }
    bool isStreamingContent() const override {
        return ask([](VLAppDelegateNeighbours& n) { return n.isStreamingContent(); });
    }
    void pauseCastMedia(bool pause) override {
        tell([pause](VLAppDelegateNeighbours& n) { n.pauseCastMedia(pause); });
    }

private:
    // For questions: the locked pointer keeps the delegate alive while f runs, and false is
    // returned if the delegate or its neighbours are missing. A caller cannot tell that apart from
    // a real false.
    template <class F>
    bool ask(F f) const {
        auto d = delegate_.lock();
        return d && d->neighbours() && f(*d->neighbours());
    }
    // The counterpart for commands: without a delegate or neighbours the command is dropped
    // silently.
    template <class F>
    void tell(F f) const {
        auto d = delegate_.lock();
        if (d && d->neighbours()) f(*d->neighbours());
    }
    // Weak, because the installed service may outlive the delegate and must not keep it alive.
    std::weak_ptr<VLPelloranAppDelegate> delegate_;
};

// Answers the router from separate sources: connection facts from the connection manager, API
// facts from the versions manager, and presentation state from the delegate. Only the last group
// depends on the delegate still existing.
class DelegateScreenRouter final : public VLScreenRouterServices {
public:
    explicit DelegateScreenRouter(std::weak_ptr<VLPelloranAppDelegate> delegate) : delegate_(std::move(delegate)) {}

    // The connection answers use the shared manager without a null check, so sharedInstance() has
    // to supply one whenever a screen asks.
    long serviceOK() const override { return connection()->serviceOK(); }
    bool isAPMode() const override { return connection()->isAPMode(); }
    bool wifiMode() const override { return connection()->wifiMode(); }
    bool internetReachable() const override { return connection()->internetReachable(); }
    bool isConnectedThroughRouter() const override { return connection()->isConnectedThroughRouter(); }
    bool isBrisolaDevice() const override { return connection()->isBrisolaDevice(); }

    bool isEconoModeStatusSupported() const override { return versions()->isEconoModeStatusSupported(); }
    bool isScannerStatusSupported() const override { return versions()->isScannerStatusSupported(); }
    bool isRevisionOfAPI(const std::string& api, const std::string& minimum) const override {
        return versions()->isRevisionOfAPI(api, minimum);
    }

    // Without a delegate the answer is false, so modals are not held back.
    bool shouldPostponeDisplayingModals() const override {
        auto d = delegate_.lock();
        return d && d->shouldPostponeDisplayingModals();
    }
    // This is more than a query: the delegate creates the screens if it has none. To learn only
    // whether the flow is running, isDuringGettingStartedFlow() is the call without that effect.
    std::shared_ptr<pf::ViewController> gettingStartedViewController() const override {
        auto d = delegate_.lock();
        return d ? d->gettingStartedViewController() : nullptr;
    }
    bool isDuringGettingStartedFlow() const override {
        auto d = delegate_.lock();
        return d && d->isDuringGettingStartedFlow();
    }
    // The filters screen comes from its module's factory and not from the delegate; without a
    // factory the result is null.
    std::shared_ptr<pf::ViewController> filtersModuleRootViewController() const override {
        auto factory = VLFiltersModuleFactoryProvider::required();
        return factory ? factory->filtersModuleRootViewController() : nullptr;
    }
    std::string cloudNameFromType(long cloudType) const override { return VLCloudNameFromType(cloudType); }

private:
    // Looked up at every call, so the router keeps no reference to the manager.
    static std::shared_ptr<VLPelloranConnectionManager> connection() {
        return VLPelloranConnectionManager::sharedInstance();
    }
    static std::shared_ptr<VLAPIVersionsManager> versions() { return VLAPIVersionsManager::sharedInstance(); }
    std::weak_ptr<VLPelloranAppDelegate> delegate_;
};

}  // namespace

// Both services share one weak reference to the delegate. It must already be owned by a shared_ptr
// here: called from a constructor, weak_from_this() would be empty, and everything that goes
// through the delegate would give its fallback answer from then on.
void VLPelloranAppDelegate::installScreenServices() {
    std::weak_ptr<VLPelloranAppDelegate> weak = weak_from_this();
    VLBackgroundPlaybackServicesProvider::setCurrent(std::make_shared<DelegateBackgroundPlayback>(weak));
    VLScreenRouterServicesProvider::setCurrent(std::make_shared<DelegateScreenRouter>(weak));
}
