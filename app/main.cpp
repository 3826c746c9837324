// The application's entry point: the application delegate runs the
// application loop. Headless, the network stand-ins show the phone's Wi-Fi up
// with the device at the gateway guess (`--device HOST:PORT`, else the
// machine's own guess); a device given by address is also announced on that
// Wi-Fi network, so discovery makes it the current device as it would a
// device on the phone's network. With `--screen-text` the screen text is
// printed after launch, once the device answers and whenever it changes, with
// the run's events (the transcript a driving program reads); commands on the standard input
// (`tap TEXT`, `row N`, `back`, `screen`... see pf::ScreenConsole) drive the
// screen as touches would. SIGINT and SIGTERM take the application
// through resign-active, background and termination, and it exits with 0.
// With `--screen PORT` the screen is also drawn and served on 127.0.0.1:PORT
// (0: a free port) to a browser, which shows it and drives it with touches;
// `--screen-from PORT` serves it on the first of the hundred ports from PORT up
// that it can listen on (the line "pelloran: screen at URL" tells which).
// With `--tablet` the device is a tablet held in landscape, and the launch
// makes the tablet's root screen. With `--audio-out FILE` what the players
// play is also written to FILE as WAV (16-bit stereo, 44.1 kHz). With
// `--camera-roll FOLDER` the phone's saved photos are that folder's files.
// With `--away` the phone is on its data plan with no Wi-Fi: no device is
// announced or guessed, and one is reached only through remote access (its
// servers as KESP_OEM_CONFIGURATION names them); `--support-site HOST:PORT`
// names the maker's support site (the internet check, the firmware feeds).

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <unistd.h>

#include "app/composition/VLComposeApplication.h"
#include "app/connection/VLFirmwareUpgradeManager.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/foundation/VLConstants.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "platform/foundation/DataFile.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/KeyValueObservation.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/media/AssetsLibrary.h"
#include "platform/media/AudioOutput.h"
#include "platform/net/InMemoryServiceRegistry.h"
#include "platform/system/CaptiveNetwork.h"
#include "platform/system/NetworkReachability.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScreenConsole.h"
#include "platform/ui/ScreenInput.h"
#include "platform/ui/ScreenRenderer.h"
#include "platform/ui/ScreenServer.h"
#include "platform/ui/UITestDriver.h"
#include "platform/system/ProgramOptions.h"
#include "platform/system/SystemLog.h"

namespace {

/// The phone on a Wi-Fi network: every target reachable and direct.
class WifiUpModel final : public pf::NetworkReachabilityModel {
public:
    std::optional<std::uint32_t> flagsForTarget(const pf::NetworkReachabilityTarget&) override {
        return pf::kNetworkReachabilityFlagsReachable | pf::kNetworkReachabilityFlagsIsDirect;
    }
};

/// The phone away from home: on its data plan, no Wi-Fi network at all.
class DataPlanModel final : public pf::NetworkReachabilityModel {
public:
    std::optional<std::uint32_t> flagsForTarget(const pf::NetworkReachabilityTarget&) override {
        return pf::kNetworkReachabilityFlagsReachable | pf::kNetworkReachabilityFlagsIsWWAN;
    }
};

/// The screen text and the run's events go to standard output only with
/// --screen-text; the events also at the info level.
bool screenText = false;
bool tellsEvents() {
    return screenText || pf::SystemLog::logs(pf::LogLevel::info);
}

void printScreen(const char* when) {
    if (!screenText) return;
    std::printf("pelloran: screen %s\n%s", when, pf::UITestDriver::screenText().c_str());
    std::printf("pelloran: end of screen\n");
    std::fflush(stdout);
}

void printLine(std::FILE* to, const std::string& line) {
    std::fprintf(to, "%s\n", line.c_str());
    std::fflush(to);
}

/// The Wi-Fi network the stand-ins put the phone and the given device on.
constexpr char kWifiNetworkName[] = "Pelloran Wi-Fi";

/// Announces the device at `address` (HOST:PORT) as found on the phone's
/// network. Its serial is not known before it is asked, so the address
/// stands for it: the same device gives the same serial on every run.
void announceDevice(const std::string& address) {
    const std::size_t colon = address.rfind(':');
    const std::string host = colon == std::string::npos ? address : address.substr(0, colon);
    const long port = colon == std::string::npos ? 80 : std::strtol(address.c_str() + colon + 1, nullptr, 10);
    pf::CaptiveNetwork::setCurrentSSID(std::string(kWifiNetworkName));
    pf::InMemoryServiceRegistry::Announcement device;
    device.name = "Pelloran device";
    device.hostName = host;
    device.port = port > 0 ? port : 80;
    device.addresses = {host};
    device.withTXT({{"pelloranSSID", std::string(kWifiNetworkName)}, {"pelloranSerial", address}});
    pf::InMemoryServiceRegistry::install()->announce(device);
}

const pf::ProgramHelp& help() {
    static const pf::ProgramHelp text{
        "pelloran",
        "the media application, run against a storage device, drawn to a browser",
        "[OPTION]... [--device HOST:PORT | --away] [--screen PORT | --screen-from PORT] [--tablet]",
        "The application runs as on a phone whose Wi-Fi network holds the device: it finds\n"
        "the device, browses and plays its library and transfers files. The page served\n"
        "with --screen shows the screen and takes the mouse as a finger, the wheel and\n"
        "typed keys. Commands on the standard input, one a line, drive the screen as\n"
        "touches would: tap TEXT, row N, row TEXT, long TEXT, back, scroll\n"
        "down|up|top|bottom, type TEXT, alert TITLE and screen (which prints its text).\n"
        "SIGINT and SIGTERM end it through background and termination, with exit\n"
        "status 0.",
        {{"--device HOST:PORT", "the device's address (else the machine's gateway guess)"},
         {"--away", "the phone is away from home, on its data plan: the device is reached by remote access only"},
         {"--support-site HOST:PORT", "the maker's support site (the internet check, firmware feeds) at this address"},
         {"--screen PORT", "draw the screen and serve it on 127.0.0.1:PORT (0: a free port)"},
         {"--tablet", "run as a tablet held in landscape"},
         {"--audio-out FILE", "also write what the players play to FILE (WAV, 16-bit stereo, 44.1 kHz)"},
         {"--screen-text", "print the screen's text on every change, and the run's events"}},
        {{"PELLORAN_HOME", "the folder holding the application's home (documents, caches, settings)"},
         {"PELLORAN_BUNDLE", "the resources folder (else share/pelloran/resources beside the program)"},
         {"PELLORAN_DRAWN_IMAGES", "the folder of drawn images (else share/pelloran/images)"},
         {"PELLORAN_KEYCHAIN_KEY", "the key that encrypts the keychain file"},
         {"PELLORAN_KEYCHAIN_FILE", "a file holding that key"},
         {"PELLORAN_ANALYTICS_FILE", "the file the analytics events are written to"},
         {"PELLORAN_CAST_INTERFACE", "the network interface casting searches renderers on"},
         {"KESP_OEM_CONFIGURATION", "the remote-access settings file (its servers and keys)"}},
        "0 when ended by a signal or the application, 1 when the screen or the audio file\n"
        "cannot be opened, 2 for a usage error."};
    return text;
}

int usage() {
    return pf::usageError(help());
}

/// Tells, for `--audio-out`, each time a stream of sound ended and how much the file holds.
class AudioOutTeller final : public pf::AudioListener {
public:
    explicit AudioOutTeller(std::shared_ptr<pf::WAVFileListener> file) : file_(std::move(file)) {}
    void audioPlayed(long, const std::int16_t*, std::size_t, double) override {}
    void audioFlushed(long) override {}
    void audioEnded(long) override {
        if (!tellsEvents()) return;
        std::printf("pelloran: audio out ended a stream, %llu frames in the file\n",
                    static_cast<unsigned long long>(file_->frames()));
        std::fflush(stdout);
    }

private:
    std::shared_ptr<pf::WAVFileListener> file_;
};

/// The screen drawn and served to a browser, while the program runs.
struct ServedScreen {
    pf::ScreenRenderer renderer;
    pf::ScreenInput input;
    std::unique_ptr<pf::ScreenServer> server;
};
std::unique_ptr<ServedScreen> servedScreen;

}  // namespace

int main(int argc, char* argv[]) {
    std::optional<std::string> device;
    std::optional<int> screenPort;
    // Ports tried from screenPort up: 1 for --screen, a hundred for --screen-from.
    int screenPorts = 1;
    std::optional<std::string> audioOut;
    std::optional<std::string> urlFile;
    std::optional<std::string> cameraRoll;
    bool tablet = false;
    bool away = false;
    std::optional<std::string> supportSite;
    if (auto answered = pf::takeCommonOptions(argc, argv, help())) return *answered;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--tablet") == 0) {
            tablet = true;
        } else if (std::strcmp(argv[i], "--away") == 0) {
            away = true;
        } else if (std::strcmp(argv[i], "--support-site") == 0 && i + 1 < argc) {
            supportSite = argv[++i];
        } else if (std::strcmp(argv[i], "--screen-text") == 0) {
            screenText = true;
        } else if (std::strcmp(argv[i], "--device") == 0 && i + 1 < argc) {
            device = argv[++i];
        } else if (std::strcmp(argv[i], "--camera-roll") == 0 && i + 1 < argc) {
            cameraRoll = argv[++i];
        } else if (std::strcmp(argv[i], "--audio-out") == 0 && i + 1 < argc) {
            audioOut = argv[++i];
        } else if (std::strcmp(argv[i], "--screen-url-file") == 0 && i + 1 < argc) {
            urlFile = argv[++i];
        } else if ((std::strcmp(argv[i], "--screen") == 0 || std::strcmp(argv[i], "--screen-from") == 0) &&
                   i + 1 < argc) {
            const bool from = std::strcmp(argv[i], "--screen-from") == 0;
            char* end = nullptr;
            const long port = std::strtol(argv[++i], &end, 10);
            if (!end || *end || port < (from ? 1 : 0) || port > 65535) return usage();
            screenPort = static_cast<int>(port);
            screenPorts = from ? static_cast<int>(std::min<long>(100, 65536 - port)) : 1;
        } else {
            return usage();
        }
    }

    // Block the stop signals before any thread starts; one thread waits for them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    pf::RunLoop::designateMainThread();

    if (tellsEvents()) {
        std::printf("pelloran: home is %s\n", pf::Home::root().c_str());
        std::fflush(stdout);
    }
    if (audioOut) {
        std::string error;
        auto wav = pf::WAVFileListener::create(*audioOut, &error);
        if (!wav) {
            std::fprintf(stderr, "pelloran: %s\n", error.c_str());
            return 1;
        }
        // Kept by the output for the whole run; the teller after the file, so it counts what the file got.
        pf::AudioOutput::shared().addListener(wav);
        pf::AudioOutput::shared().addListener(std::make_shared<AudioOutTeller>(wav));
        if (tellsEvents()) {
            std::printf("pelloran: audio out %s\n", audioOut->c_str());
            std::fflush(stdout);
        }
    }
    // The phone's saved photos, before anything reads the library.
    if (cameraRoll) {
        const std::size_t seeded = pf::AssetsLibrary::seedFromFolder(*cameraRoll).size();
        std::printf("pelloran: camera roll %s, %zu items\n", cameraRoll->c_str(), seeded);
        std::fflush(stdout);
    }
    // Registered, not stored: the user's own setting wins, and nothing stays after the run.
    if (supportSite) {
        pf::Dictionary site;
        site.set(VLPelloranConnectionManager::kSupportSiteHostKey, *supportSite);
        site.set(kVLFirmwareSupportSiteURLKey, "http://" + *supportSite);
        pf::UserDefaults::standardUserDefaults()->registerDefaults(site);
    }
    // The world the phone is in: its Wi-Fi up, or away on its data plan.
    if (away && device) {
        std::fprintf(stderr, "pelloran: --away reaches the device by remote access, not by --device\n");
        return usage();
    }
    if (away) {
        pf::NetworkReachability::setModel(std::make_shared<DataPlanModel>());
    } else {
        pf::NetworkReachability::setModel(std::make_shared<WifiUpModel>());
    }
    auto delegate = VLComposeApplication(tablet ? VLApplicationIdiom::tablet : VLApplicationIdiom::phone);
    // Every required service is installed, or each one missing is reported by name.
    (void)VLCheckComposition();
    auto connection = VLPelloranConnectionManager::sharedInstance();
    if (away) {
        // No network with a gateway: nothing local is asked for the device.
        connection->setGatewayAddressProvider([] { return std::string(); });
        connection->updateIP("");
    } else if (device) {
        connection->setGatewayAddressProvider([address = *device] { return address; });
        // The manager took the machine's guess when it was made.
        connection->updateIP(*device);
        announceDevice(*device);
    }

    // Once the device answers, the screen again.
    std::shared_ptr<pf::KeyValueObservation> serviceWatch =
        connection->observe(kVLServiceOK, 0, [](pf::Observable*, const pf::Dictionary&) {
            if (VLPelloranConnectionManager::sharedInstance()->serviceOK() != 1) return;
            if (tellsEvents()) {
                std::printf("pelloran: serviceOK 1\n");
                std::fflush(stdout);
            }
            printScreen("with the device");
        });
    // The device discovery made current.
    std::shared_ptr<pf::KeyValueObservation> deviceWatch =
        connection->observe("currentDevice", 0, [](pf::Observable*, const pf::Dictionary&) {
            const auto current = VLPelloranConnectionManager::sharedInstance()->storedCurrentDevice();
            if (!current || !current->serial || !tellsEvents()) return;
            std::printf("pelloran: current device %s\n", current->serial->c_str());
            std::fflush(stdout);
        });
    if (screenPort) {
        servedScreen = std::make_unique<ServedScreen>();
        std::string error;
        // Listening is the test of a free port: another program cannot take it between a look and the use.
        for (int port = *screenPort; !servedScreen->server && port < *screenPort + screenPorts; ++port)
            servedScreen->server = pf::ScreenServer::start(pf::ScreenServer::kAddress, port, servedScreen->renderer,
                                                           servedScreen->input, &error);
        if (!servedScreen->server) {
            std::fprintf(stderr, "pelloran: %s\n", error.c_str());
            return 1;
        }
        // Written whole under its name at once: a reader never sees half an address.
        const std::string url = servedScreen->server->url() + "\n";
        if (urlFile && !pf::writeToFile(pf::Data(url.begin(), url.end()), *urlFile, true)) {
            std::fprintf(stderr, "pelloran: cannot write %s\n", urlFile->c_str());
            return 1;
        }
        if (tellsEvents()) {
            std::printf("pelloran: screen at %s\n", servedScreen->server->url().c_str());
            std::fflush(stdout);
        }
    }
    // Queued behind the launch, which the application loop queues first; from
    // then on the screen whenever it changes.
    std::unique_ptr<pf::ScreenTextWatch> screenWatch;
    pf::RunLoop::main().perform([&screenWatch] {
        pf::RunLoop::main().perform([&screenWatch] {
            printScreen("after launch");
            if (!screenText) return;
            screenWatch = std::make_unique<pf::ScreenTextWatch>(
                [](const std::string& text) {
                    std::printf("pelloran: screen changed\n%s", text.c_str());
                    std::printf("pelloran: end of screen\n");
                    std::fflush(stdout);
                },
                true);
        });
    });
    auto console = pf::ScreenConsole::create(
        "pelloran", [](const std::string& line) { printLine(stdout, line); },
        [](const std::string& line) { printLine(stderr, line); });
    console->readFrom(STDIN_FILENO);

    std::thread([stopSignals] {
        int received = 0;
        sigwait(&stopSignals, &received);
        pf::RunLoop::main().perform([received] {
            if (tellsEvents()) std::printf("pelloran: stopped by signal %d\n", received);
            // The page's connections close first: nothing drives the application while it leaves.
            if (servedScreen) servedScreen->server->stop();
            auto app = pf::Application::sharedApplication();
            app->resignActive();
            app->enterBackground();
            app->terminate();
            std::fflush(stdout);
            pf::RunLoop::main().stop();
        });
    }).detach();

    const int status = pf::applicationMain(argc, argv, delegate);
    if (servedScreen) servedScreen->server->stop();
    serviceWatch.reset();
    deviceWatch.reset();
    screenWatch.reset();
    std::fflush(stdout);
    // Background threads of the services are not joined: the process ends here.
    std::_Exit(status);
}
