// Remote access without the user interface: starts the library through the
// bridge, signs in, lists the account's devices, asks the chosen device's
// status, connects to it and prints the device's base address. The tunnel
// stays up until standard input ends or SIGINT/SIGTERM comes (`--once`: exit
// right after printing).
//
//   pelloran_ra_cli [--settings FILE] [--device ID] [--once] USER
//
// The password is the first line of standard input (not echoed on a
// terminal), never an argument. Results go to standard output, one
// "key: value" line each; the library's and the bridge's own output goes to
// standard error.

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "app/remoteaccess/KespApplication.h"
#include "app/remoteaccess/VLRADevice.h"
#include "app/remoteaccess/VLRADeviceConnection.h"
#include "app/remoteaccess/VLRAIntegration.h"
#include "platform/foundation/Date.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Timer.h"
#include "relay/core/config/OEMConfiguration.h"
#include "relay/core/tqPlatformAbstractionLayer/Application.h"
#include "platform/system/ProgramOptions.h"

namespace {

// Every step ends within the library's own time-outs; this only keeps a
// broken peer from holding the tool for good.
constexpr double kStepBoundSeconds = 300.0;

int signalPipe[2] = {-1, -1};

void onSignal(int) {
    const char c = 1;
    (void)!::write(signalPipe[1], &c, 1);
}

const pf::ProgramHelp& help() {
    static const pf::ProgramHelp text{
        "pelloran_ra_cli",
        "remote access to a storage device from the command line",
        "[OPTION]... [--settings FILE] [--device ID] [--once] USER",
        "Signs USER in, lists the account's devices, asks the chosen device's status,\n"
        "connects to it and prints the device's base address; the tunnel stays up until\n"
        "standard input ends or SIGINT/SIGTERM comes. The password is the first line of\n"
        "standard input (not echoed on a terminal), never an argument. Results go to\n"
        "standard output, one \"key: value\" line each; all else to standard error.",
        {{"--settings FILE", "the remote-access settings (JSON) to use"},
         {"--device ID", "the device to connect to (else the first listed)"},
         {"--once", "exit right after printing the base address"}},
        {{"KESP_OEM_CONFIGURATION", "the remote-access settings file when --settings names none"},
         {"XDG_CONFIG_HOME", "else the settings are kesp/oem-configuration.json under it (or ~/.config)"},
         {"PELLORAN_HOME", "the folder holding the application's home"},
         {"PELLORAN_KEYCHAIN_KEY", "the key that encrypts the keychain file"},
         {"PELLORAN_KEYCHAIN_FILE", "a file holding that key"}},
        "0 on success, 1 when a step failed (its \"error:\" line says which), 2 for a\n"
        "usage error."};
    return text;
}

int usage() {
    return pf::usageError(help());
}

/// The first line of standard input, without echo on a terminal.
std::optional<std::string> readPassword() {
    termios saved{};
    const bool terminal = ::isatty(STDIN_FILENO) && ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        std::fprintf(stderr, "Password: ");
        termios quiet = saved;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    // Byte by byte: what follows the line stays unread for the hold below.
    std::string line;
    bool gotLine = false;
    char c;
    while (::read(STDIN_FILENO, &c, 1) == 1) {
        if (c == '\n') {
            gotLine = true;
            break;
        }
        line.push_back(c);
    }
    if (terminal) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::fprintf(stderr, "\n");
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!gotLine && line.empty()) return std::nullopt;
    return line;
}

/// Runs the main loop (the bridge opens the user's link there) until the
/// flag is set by work posted to it, or the bound passes.
bool serveMainUntil(const std::atomic<bool>& done) {
    const pf::Date bound = pf::Date::now().dateByAddingTimeInterval(kStepBoundSeconds);
    while (!done.load()) {
        if (pf::Date::now().timeIntervalSinceDate(bound) >= 0) return false;
        pf::RunLoop::main().runMode(pf::RunLoop::kDefaultMode, bound);
    }
    return true;
}

/// Hands a completion's value to the main thread and wakes its loop.
template <class T>
struct Result {
    std::atomic<bool> done{false};
    T value{};
    void put(T v) {
        pf::DispatchQueue::main().async([this, v] {
            value = v;
            done = true;
        });
    }
    bool wait() { return serveMainUntil(done); }
};

/// Until standard input ends or a signal comes.
void holdUntilEndOfInputOrSignal() {
    pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {signalPipe[0], POLLIN, 0}};
    for (;;) {
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents != 0) return;
        if (fds[0].revents != 0) {
            char buffer[256];
            const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
            if (n <= 0) return;
        }
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    std::optional<std::string> settings, deviceId, user;
    bool once = false;
    if (auto answered = pf::takeCommonOptions(argc, argv, help())) return *answered;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--settings" && i + 1 < argc) {
            settings = argv[++i];
        } else if (arg == "--device" && i + 1 < argc) {
            deviceId = argv[++i];
        } else if (arg == "--once") {
            once = true;
        } else if (!arg.empty() && arg[0] != '-' && !user) {
            user = arg;
        } else {
            return usage();
        }
    }
    if (!user) return usage();

    // Results on the original standard output; everything else printed to stderr.
    const int resultsFd = ::dup(STDOUT_FILENO);
    FILE* results = resultsFd >= 0 ? ::fdopen(resultsFd, "w") : nullptr;
    if (results == nullptr || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        std::fprintf(stderr, "cannot set up the output\n");
        return 1;
    }
    auto say = [results](const std::string& key, const std::string& value) {
        std::fprintf(results, "%s: %s\n", key.c_str(), value.c_str());
        std::fflush(results);
    };
    auto fail = [&](const std::string& why) {
        say("error", why);
        return 1;
    };

    if (::pipe2(signalPipe, O_CLOEXEC) != 0) return fail("cannot set up signal handling");
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);

    const std::optional<std::string> password = readPassword();
    if (!password) return fail("no password on standard input");

    pf::RunLoop::designateMainThread();
    // Keeps the main loop's mode from being empty while it waits for the queue.
    auto keepAlive = pf::Timer::scheduledTimer(3600.0, true, [](pf::Timer&) {});

    // The option wins over the variable, which the library would read first.
    if (settings) ::setenv(Kesp::OEMConfiguration::kSettingsPathVariable, settings->c_str(), 1);
    if (!Kesp::OEMConfiguration::load())
        return fail("remote access unavailable: " + Kesp::OEMConfiguration::lastError());

    auto bridge = VLRAIntegration::create();
    bridge->startRemoteAccessService();
    if (!bridge->remoteApp()) return fail("the library did not start");
    auto finish = [&](int code) {
        bridge->logout();
        bridge->operationQueueRa()->waitUntilAllOperationsAreFinished();
        keepAlive->invalidate();
        // The library ends before the process does: no library thread runs into the exit.
        if (Kesp::Application::isExternalThreadAlreadyRegistered()) Kesp::Application::UnregisterExternalThread();
        bridge->remoteApp()->stop();
        return code;
    };

    Result<std::pair<bool, std::string>> signIn;
    bridge->loginWithUserName(*user, *password, [&](bool ok, std::shared_ptr<pf::Error> error) {
        std::string why;
        if (error) why = error->domain() + " (" + std::to_string(error->code()) + ")";
        signIn.put({ok, why});
    });
    if (!signIn.wait()) return finish(fail("sign-in did not complete"));
    if (!signIn.value.first) return finish(fail("sign-in failed: " + signIn.value.second));
    say("signed in", *user);

    Result<std::optional<VLRAIntegration::Devices>> list;
    bridge->getDeviceListWithCompletion([&](std::optional<VLRAIntegration::Devices> devices) { list.put(devices); });
    if (!list.wait()) return finish(fail("the device list did not come"));
    // The bridge gives none both for a list that could not be read and for an empty one.
    if (!list.value) return finish(fail("no device listed for the account"));
    std::shared_ptr<VLRADevice> chosen;
    for (const auto& d : *list.value) {
        say("device", d->ID() + " " + d->deviceName() + " (" + d->name() + ")");
        if (!chosen && (!deviceId || d->ID() == *deviceId)) chosen = d;
    }
    if (!chosen)
        return finish(
            fail(deviceId ? "no device " + *deviceId + " in the account" : "no device listed for the account"));

    Result<long> status;
    bridge->solveDeviceStatus(chosen, [&](long s) { status.put(s); });
    if (!status.wait()) return finish(fail("the status did not come"));
    say("status", std::to_string(status.value));

    Result<bool> connected;
    bridge->connectToDevice(chosen, [&](bool ok) { connected.put(ok); });
    if (!connected.wait()) return finish(fail("the connection did not complete"));
    if (!connected.value) return finish(fail("cannot connect to " + chosen->ID()));
    {
        // Not held past the logout: letting go of the connection closes its tunnel.
        const auto connection = bridge->remoteDeviceConnection();
        say("connection", connection && connection->connectionType() == 8 ? "local network" : "tunnel");
    }
    say("base address", "http://" + chosen->getIpAddressAndPort());

    if (!once) holdUntilEndOfInputOrSignal();
    return finish(0);
}
