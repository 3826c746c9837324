// The application's side of bench/first_frame.sh: one movie of the device at
// ADDRESS (its device path PATH) handed to the video play handler as a tapped
// video on a device screen, timed from the hand-over until the movie player
// has rendered its first video frame; printed as one line of JSON. Route
// "direct": the player reads the device's URL itself. The set-up before (the
// connection and network managers with the service up, the delegate, the
// dispatcher and the screen it presents on) is not counted. Also printed:
// when the player was asked to prepare (the handler puts that off by 1 s).
// Route "download-and-play": the battery setting on and a large video, so
// that the player reads the movie through the download-and-play proxy.
// Route "relay": the battery setting on and a relay device selected (its
// tunnel stood in for by the device's own address), so that the player reads
// the movie through the relay streaming proxy.
//
//   bench_first_frame_bench ADDRESS PATH [ROUTE]

#include <cstdio>
#include <memory>
#include <string>

#include "Pairs.h"
#include "app/composition/VLComposeApplication.h"
#include "app/connection/VLAPIVersionsManager.h"
#include "app/connection/VLConnectionNeighbours.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/VLConstants.h"
#include "app/netmanager/VLNetManager.h"
#include "app/playback/VLMediaPlayerInstall.h"
#include "app/playback/VLPlayDispatcher.h"
#include "app/playback/VLPlayPatterns.h"
#include "app/playback/VLRelayStreamingProxyInstall.h"
#include "app/playback/VLVideoPlayHandler.h"
#include "app/transfers/downloadandplay/DownloadAndPlayServices.h"
#include "app/transfers/streamingproxy/VLStreamingProxyServices.h"
#include "platform/foundation/UserDefaults.h"
#include "app/webservice/VLPingAPI.h"
#include "app/webservice/VLWebServiceEngineLink.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/MoviePlayerController.h"
#include "platform/media/MoviePlayerViewController.h"
#include "platform/media/PlayerItem.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace {

/// A device screen that presents the player and answers nothing else.
class BenchScreen : public VLPlayDisplatcherDelegate {
public:
    std::shared_ptr<pf::ViewController> presenter = std::make_shared<pf::ViewController>();
    bool isLocalContent() override { return false; }
    bool searchContent() override { return false; }
    unsigned long contentType() override { return 1; }
    unsigned long filteringContentType() override { return 1; }
    std::shared_ptr<pf::ViewController> defaultPresentationController() override { return presenter; }
    std::optional<pf::Dictionary> infoForPhotoItem(const std::shared_ptr<VLBaseItem>&, unsigned long) override {
        return std::nullopt;
    }
    std::vector<std::shared_ptr<VLBaseItem>> retrieveDisplayedPictureItems() override { return {}; }
    void showDocumentViewerWithURL(const std::shared_ptr<pf::URL>&) override {}
    void refreshDataSourceWithNextPage(bool, std::function<void()>) override {}
    std::vector<std::shared_ptr<VLBaseItem>> data() override { return {}; }
    bool shouldShowNowPlaying() override { return false; }
    void presentTalmetVideoDownloadController(const std::shared_ptr<VLVideoItem>&) override {}
    void downloadVideoItem(const std::shared_ptr<VLVideoItem>&) override {}
    void returnToDefaultDisplay() override {}
};

/// A relay device selected: the video handler's relay route.
class BenchRelay : public VLConnectionRemoteAccess {
public:
    std::optional<VLRemoteDevice> selectedDevice() const override {
        VLRemoteDevice device;
        device.summary.ID = "BENCH-RELAY";
        return device;
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s ADDRESS PATH\n", argv[0]);
        return 2;
    }
    const std::string address = argv[1];
    const std::string path = argv[2];
    const std::string route = argc > 3 ? argv[3] : "direct";
    const bool proxied = route == "download-and-play";
    const bool relayed = route == "relay";
    pf::UserDefaults::standardUserDefaults()->setBool(proxied || relayed, kVLExtendPelloranBatteryLifeKey);
    if (proxied) installDownloadAndPlayServices();
    if (relayed) {
        installStreamingProxyServices();
        VLInstallRelayStreamingProxy();
        VLConnectionRemoteAccessProvider::setCurrent(std::make_shared<BenchRelay>());
    }

    VLWebServiceLinkFactoryProvider::setCurrent(std::make_shared<VLWebServiceEngineLinkFactory>());
    VLAPIVersionsManager::sharedInstance()->installServices();
    auto connection = VLPelloranConnectionManager::sharedInstance();
    connection->installServices();
    VLNetManager::sharedInstance()->installServices();
    connection->updateIP(address);
    connection->startPingRequestFinishedWithResult(pf::Dictionary{
        {kVLPingAPIResultKey, kAPI_PING_OK}, {kVLPingAPIUIDKey, "BENCH-UID"}, {kVLPingAPIRevisionKey, "2.1.7"}});
    VLNetManager::sharedInstance()->cancelPing();
    VLNetManager::sharedInstance()->cancelWakeUpPing();
    if (connection->serviceOK() != 1) {
        std::fprintf(stderr, "service not up\n");
        return 1;
    }
    // The device's own address: the player reads it directly.
    connection->setIsAPMode(true);

    auto app = pf::Application::sharedApplication();
    auto delegate = VLComposeApplication(VLApplicationIdiom::phone);
    auto window = pf::Window::create();
    delegate->setWindow(window);
    app->setDelegate(delegate);
    VLAppDelegateProvider::setCurrent(delegate);
    delegate->initMediaPlayer();
    auto screen = std::make_shared<BenchScreen>();
    window->setRootViewController(screen->presenter);
    window->makeKeyAndVisible();
    auto dispatcher = VLPlayDispatcher::create();
    dispatcher->setPlayDispatcherDelegate(screen);
    const auto& handler = dispatcher->videoPlayHandler();

    bool prepared = false;
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForName(
        pf::MPMediaPlaybackIsPreparedToPlayDidChangeNotification, nullptr,
        [&prepared](const pf::Notification&) { prepared = true; });
    const std::string name = path.substr(path.rfind('/') + 1);
    // Small: the direct route, whatever the device's battery setting; above the threshold, the proxy's.
    const unsigned long long size = proxied ? kVLDownloadAndPlayThreshold + 1 : 1000ULL;
    auto video = VLVideoItem::itemWithDictionary(pf::Dictionary{{"url", path}, {"title", name}, {"size", size}});

    const double wall0 = bench::wallSeconds(), cpu0 = bench::processCpuSeconds();
    double asked = -1;
    if (!handler->presentVideoItem(video)) {
        std::fprintf(stderr, "the handler refused the video\n");
        return 1;
    }
    // Each turn of the loop handles one source: the put-off prepare is seen as it runs.
    while (!prepared) {
        pf::RunLoop::main().runMode(pf::RunLoop::kDefaultMode, pf::Date::distantFuture());
        auto vc = handler->movieplayerVC;
        if (asked < 0 && vc && vc->moviePlayer()->prepareRequests() > 0) asked = bench::wallSeconds() - wall0;
        if (!vc && !handler->topSpinnerView) {
            std::fprintf(stderr, "no player was made\n");
            return 1;
        }
    }
    auto player = handler->movieplayerVC ? handler->movieplayerVC->moviePlayer() : nullptr;
    auto item = player ? player->currentItem() : nullptr;
    if (!item || player->playbackState() != pf::MoviePlaybackState::Playing) {
        std::fprintf(stderr, "the movie did not start\n");
        return 1;
    }
    while (item->framesRendered() == 0)
        if (!item->waitUntilRendered(10)) {
            std::fprintf(stderr, "no frame rendered\n");
            return 1;
        }
    const double wall = bench::wallSeconds() - wall0, cpu = bench::processCpuSeconds() - cpu0;
    std::printf("{\"wall\": %.6f, \"cpu\": %.6f, \"asked\": %.6f, \"frames\": %llu, \"read\": %llu}\n", wall, cpu,
                asked, static_cast<unsigned long long>(item->framesRendered()),
                static_cast<unsigned long long>(item->bytesRead()));
    token.reset();
    handler->dismissMoviePlayer();
    dispatcher.reset();
    delegate->stop();
    uninstallMediaPlayer();
    VLAppDelegateProvider::setCurrent(nullptr);
    bench::endLikeTheApplication(0);
}
