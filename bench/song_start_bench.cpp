// The application's side of bench/song_start.sh: one song of the device at
// ADDRESS (its device path PATH) handed to the music engine as a tapped song,
// timed from the hand-over until its first audio samples are decoded and
// rendered; printed as one line of JSON. The set-up before (the connection
// and network managers with the service up, the delegate and its player) is
// not counted.
//
//   bench_song_start_bench ADDRESS PATH

#include <cstdio>
#include <memory>
#include <string>

#include "Pairs.h"
#include "app/composition/VLComposeApplication.h"
#include "app/connection/VLAPIVersionsManager.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/VLConstants.h"
#include "app/netmanager/VLNetManager.h"
#include "app/playback/VLMediaPlayerInstall.h"
#include "app/webservice/VLPingAPI.h"
#include "app/webservice/VLWebServiceEngineLink.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/media/Player.h"
#include "platform/media/PlayerItem.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s ADDRESS PATH\n", argv[0]);
        return 2;
    }
    const std::string address = argv[1];
    const std::string path = argv[2];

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

    auto app = pf::Application::sharedApplication();
    auto delegate = VLComposeApplication(VLApplicationIdiom::phone);
    delegate->setWindow(pf::Window::create());
    app->setDelegate(delegate);
    delegate->initMediaPlayer();

    bool prepared = false;
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForName(
        kVLAppDelegateMoviePreparedToPlayNotification, nullptr,
        [&prepared](const pf::Notification&) { prepared = true; });
    const std::string name = path.substr(path.rfind('/') + 1);
    const pf::Dictionary song{{"url", path},
                              {"title", name},
                              {"fileName", name},
                              {"contentType", 2},
                              {"duration", 0.0},
                              {"isLocalContentItem", false},
                              {"isLibraryAsset", false},
                              {"thumbUrl", std::string()}};

    const double wall0 = bench::wallSeconds(), cpu0 = bench::processCpuSeconds();
    delegate->shouldResumeMusic = true;
    delegate->playMusicItem(pf::Value(song));
    while (!prepared) pf::RunLoop::main().runMode(pf::RunLoop::kDefaultMode, pf::Date::distantFuture());
    auto item = delegate->playerItem;
    if (!item || item->status() != pf::PlayerItemStatus::ReadyToPlay || !delegate->isPlaying()) {
        std::fprintf(stderr, "the song did not start\n");
        return 1;
    }
    // The engine's player is playing: what is due at its start is the first frame.
    while (item->samplesRendered() == 0)
        if (!item->waitUntilRendered(10)) {
            std::fprintf(stderr, "no sample rendered\n");
            return 1;
        }
    const double wall = bench::wallSeconds() - wall0, cpu = bench::processCpuSeconds() - cpu0;
    std::printf("{\"wall\": %.6f, \"cpu\": %.6f, \"samples\": %llu, \"read\": %llu}\n", wall, cpu,
                static_cast<unsigned long long>(item->samplesRendered()),
                static_cast<unsigned long long>(item->bytesRead()));
    token.reset();
    delegate->stop();
    uninstallMediaPlayer();
    bench::endLikeTheApplication(0);
}
