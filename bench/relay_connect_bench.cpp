// Sign-in plus connection to a usable port through the remote-access bridge,
// against the test kit's deployment on loopback in a private network
// (credentials server, device server, relay, multiplexing device in front of
// a python3 http.server). Each round: password sign-in, connect (capability
// query, relay, tunnel, multiplexer), then the first byte of a GET through
// the mapped port; then logout. Prints the median of the rounds per phase,
// and, against the sign-in's crypto timed alone right after each round (the
// A/B anchor: the anonymous link's RSA-2048 key generation and the two
// password derivations), the share of the round that is neither that crypto
// nor anything else measured (target <= 0.25); afterwards the idle CPU of
// each thread of the signed-in process holding one tunnel.
//   bench_relay_connect_bench [rounds=10] [idle-seconds=3]
#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/foundation/Home.h"
#include "relay/connect/bridge/VLRADevice.h"
#include "relay/connect/bridge/VLRADeviceConnection.h"
#include "relay/connect/bridge/VLRAIntegration.h"
#include "relay/core/buffer/tqDynaByteBuffer.h"
#include "relay/core/config/OEMConfiguration.h"
#include "relay/core/config/iOSkeygen.h"
#include "relay/core/ids/DeviceID.h"
#include "relay/core/tqPlatformAbstractionLayer/LogHandler.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"
#include "relay/core/usercred/UserCipher.h"
#include "relay/core/usercred/tqDeviceItem.h"
#include "relay/testkit/FakeCredentialsServer.h"
#include "relay/testkit/FakeDeviceServer.h"
#include "relay/testkit/FakeMuxDevice.h"
#include "relay/testkit/FakeRelay.h"
#include "relay/testkit/RelayTestSupport.h"
#include "relay/testkit/StaticHttpServer.h"

namespace {

using Clock = std::chrono::steady_clock;
using kesptest::Bytes;
const std::string kLogin = "bench@example.test";
const std::string kPassword = "a bench password";

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

double ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

/// When the automatic connection reached each of its steps.
struct Steps : Kesp::LogHandler {
    Steps() : LogHandler("AutoConnect", 63) {}
    void logMessage(const char*, uint32_t, const char* text) override {
        std::lock_guard<std::mutex> l(mutex);
        const std::string t(text);
        for (const char* step : {" first capabilities", " trying relay", " Relay :got session", " Relay ok"})
            if (t.rfind(step, 0) == 0) at[step] = Clock::now();
    }
    std::mutex mutex;
    std::map<std::string, Clock::time_point> at;
};

using HttpServer = kesptest::StaticHttpServer;

/// Connect and read the first byte of a small GET; false when none comes.
bool firstByte(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    const std::string request = "GET /index.txt HTTP/1.0\r\n\r\n";
    ok = ok && ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size());
    char c;
    ok = ok && ::recv(fd, &c, 1, 0) == 1;
    ::close(fd);
    return ok;
}

/// Waits for one completion handed over from the bridge's queue.
template <class T>
struct Waiter {
    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    T value{};
    void put(T v) {
        std::lock_guard<std::mutex> l(mutex);
        value = v;
        done = true;
        cv.notify_all();
    }
    T wait() {
        std::unique_lock<std::mutex> l(mutex);
        if (!cv.wait_for(l, std::chrono::seconds(120), [&] { return done; })) fail("no completion");
        return value;
    }
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

/// CPU seconds of every thread of this process, by thread id.
std::map<std::string, std::pair<std::string, double>> threadTimes() {
    std::map<std::string, std::pair<std::string, double>> out;
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    DIR* dir = ::opendir("/proc/self/task");
    if (dir == nullptr) return out;
    while (dirent* e = ::readdir(dir)) {
        const std::string tid = e->d_name;
        if (tid == "." || tid == "..") continue;
        std::ifstream statFile("/proc/self/task/" + tid + "/stat");
        std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
        const size_t close = stat.rfind(')');
        const size_t open = stat.find('(');
        if (close == std::string::npos || open == std::string::npos) continue;
        std::vector<std::string> fields;
        size_t at = close + 2;
        while (at < stat.size()) {
            const size_t space = stat.find(' ', at);
            fields.push_back(stat.substr(at, space - at));
            if (space == std::string::npos) break;
            at = space + 1;
        }
        if (fields.size() < 13) continue;
        out[tid] = {stat.substr(open + 1, close - open - 1),
                    (std::atof(fields[11].c_str()) + std::atof(fields[12].c_str())) / tick};
    }
    ::closedir(dir);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = std::max(10, argc > 1 ? std::atoi(argv[1]) : 10);
    const int idleSeconds = std::max(1, argc > 2 ? std::atoi(argv[2]) : 3);
    ::signal(SIGPIPE, SIG_IGN);
    kesptest::KitNetwork net;  // a private network: nothing leaves loopback
    if (!net.ok()) fail(net.reason().c_str());
    kesptest::TempDir home;
    pf::Home::setRoot(home.path());

    // The deployment.
    kesptest::TempDir root;
    root.put("index.txt", kesptest::bytesOf("the device's web server\n"));
    HttpServer http(root.path());
    if (http.port() == 0) fail("the HTTP server did not start");
    kesptest::TunnelScript tunnel;
    tunnel.keyPem = kesptest::keyFixture("other.pem");
    tunnel.certificate = kesptest::makeCertificate(tunnel.keyPem, "TST-000001", kesptest::keyFixture("issuer.pem"));
    kesptest::FakeCredentialsServer credentials(tunnel);
    kesptest::FakeMuxDevice muxDevice(http.port());
    kesptest::TunnelScript deviceTunnel = tunnel;
    deviceTunnel.afterHandshake = [&muxDevice](kesptest::TunnelChannel& c) { muxDevice.serve(c); };
    kesptest::FakeRelay::Script relayScript;
    relayScript.answer = kesptest::FakeRelay::answerFor(0);
    relayScript.session = [deviceTunnel](kesptest::Conn& c) { kesptest::FakeTunnelServer::serve(c, deviceTunnel); };
    kesptest::FakeRelay relay(relayScript);
    const uint16_t relayPort = relay.port();
    kesptest::FakeDeviceServer devices([relayPort](const kesptest::FakeDeviceServer::Request& r) {
        using namespace kesptest;
        FakeDeviceServer::Reply reply;
        switch (r.type) {
            case 68:
                reply.bytes = FakeDeviceServer::reply(69, r.sequence, cat({tlvU8("STAT", 0), tlvU32("CAPA", 0)}));
                break;
            case 12:
                reply.bytes = FakeDeviceServer::reply(
                    13, r.sequence,
                    cat({tlvU64("SESS", 77),
                         tlv("ADDR", FakeDeviceServer::addressBlock(1, {127, 0, 0, 1}, relayPort))}));
                break;
            default:
                reply.bytes = FakeDeviceServer::reply(247, r.sequence, {});
        }
        return reply;
    });
    kesptest::TempDir dir;
    auto settings = kesptest::testOemSettings();
    settings["#credentialsPort"] = std::to_string(credentials.port());
    settings["#devicePort"] = std::to_string(devices.port());
    kesptest::installOemConfiguration(dir, settings);
    if (!Kesp::OEMConfiguration::load()) fail("no configuration");

    // An account under the password's key (both derivations run at sign-in).
    Kesp::tqDynaByteBuffer akey, ckey, blob;
    Kesp::tqUCGenerateAKey(kPassword.c_str(), akey);
    Kesp::tqUCGenerateCKey(kPassword.c_str(), ckey);
    const Bytes der = kesptest::readFile(kesptest::keyFixture("user.der"));
    const Kesp::tqDynaByteBuffer clear(der.data(), static_cast<int>(der.size()));
    Kesp::tqUcBlockCipher(clear, blob, &ckey);
    kesptest::FakeCredentialsServer::Account account;
    account.accessKey = Bytes(akey.getPointer(), akey.getPointer() + akey.size());
    account.certificate =
        kesptest::makeCertificate(kesptest::keyFixture("user.pem"), "KTM-0000002a-0001-0002-0003-00000000abcd",
                                  kesptest::keyFixture("issuer.pem"));
    account.privateKeyBlob = Bytes(blob.getPointer(), blob.getPointer() + blob.size());
    account.confirmed = true;
    credentials.addAccount(kLogin, account);

    auto bridge = VLRAIntegration::create();
    bridge->startRemoteAccessService();
    Steps steps;
    Kesp::Logger::InstallHandler(&steps);
    Kesp::Logger::SetMinimumLogLevel(63);  // the steps are Message lines
    Kesp::tqDeviceItem item;
    Kesp::DeviceID(0x11, 0x22, 0x33).toString(item.deviceIdAsString);

    std::map<std::string, std::vector<double>> phases;
    std::vector<double> totals, cryptoShare, cryptoAlone;
    std::shared_ptr<VLRADevice> device;
    for (int round = 0; round < rounds; ++round) {
        {
            std::lock_guard<std::mutex> l(steps.mutex);
            steps.at.clear();
        }
        // B: the project's whole sequence.
        const auto t0 = Clock::now();
        Waiter<bool> signedIn;
        bridge->loginWithUserName(kLogin, kPassword, [&](bool ok, std::shared_ptr<pf::Error>) { signedIn.put(ok); });
        if (!signedIn.wait()) fail("sign-in failed");
        const auto t1 = Clock::now();
        device = VLRADevice::createWithRemoteDevice(item);
        Waiter<bool> connected;
        bridge->connectToDevice(device, [&](bool ok) { connected.put(ok); });
        if (!connected.wait()) fail("connect failed");
        const auto t2 = Clock::now();
        if (!firstByte(bridge->remoteDeviceConnection()->mappedPort())) fail("no first byte");
        const auto t3 = Clock::now();
        // A: the crypto of the sign-in alone: the key pair of the link's own
        // certificate and two PBKDF2-HMAC-SHA1 of 4096 rounds.
        const auto c0 = Clock::now();
        { Kesp::iOSkeygen keys; }
        uint8_t out[16];
        for (const Kesp::tqByteBuffer* salt :
             {&Kesp::OEMConfiguration::getSaltA(), &Kesp::OEMConfiguration::getSaltC()})
            PKCS5_PBKDF2_HMAC_SHA1(kPassword.data(), static_cast<int>(kPassword.size()), salt->getPointer(),
                                   salt->size(), 4096, sizeof out, out);
        const double crypto = ms(c0, Clock::now());

        std::map<std::string, Clock::time_point> at;
        {
            std::lock_guard<std::mutex> l(steps.mutex);
            at = steps.at;
        }
        auto step = [&](const char* name, Clock::time_point fallback) {
            auto it = at.find(name);
            return it != at.end() ? it->second : fallback;
        };
        const auto caps = step(" first capabilities", t1), relayAsk = step(" trying relay", caps),
                   session = step(" Relay :got session", relayAsk), relayOk = step(" Relay ok", session);
        phases["1 sign-in"].push_back(ms(t0, t1));
        phases["2 capability query"].push_back(ms(t1, caps));
        phases["3 relay address"].push_back(ms(relayAsk, session));
        phases["4 relay, tunnel and multiplexer"].push_back(ms(session, relayOk));
        phases["5 port mapping and completion"].push_back(ms(relayOk, t2));
        phases["6 first byte through the port"].push_back(ms(t2, t3));
        totals.push_back(ms(t0, t3));
        cryptoAlone.push_back(crypto);
        cryptoShare.push_back(std::max(0.0, ms(t0, t3) - crypto) / ms(t0, t3));
        std::printf("round %d: total %.1f ms (sign-in %.1f, connect %.1f, first byte %.1f), its crypto alone %.1f ms\n",
                    round + 1, ms(t0, t3), ms(t0, t1), ms(t1, t2), ms(t2, t3), crypto);
        if (round + 1 < rounds) bridge->logout();
    }
    std::printf("median of %d rounds:\n", rounds);
    for (const auto& [name, values] : phases) std::printf("  %-36s %8.1f ms\n", name.c_str(), median(values));
    std::printf("  %-36s %8.1f ms\n", "total", median(totals));
    std::printf("(total - crypto alone) / total: median %.3f (min %.3f, max %.3f), target <= 0.25\n",
                median(cryptoShare), *std::min_element(cryptoShare.begin(), cryptoShare.end()),
                *std::max_element(cryptoShare.begin(), cryptoShare.end()));
    // A key pair's generation time varies a lot from one pair to the next, so
    // each round's anchor is a different draw: the medians compare steadier.
    std::printf("crypto alone: median %.1f ms; (median total - median crypto) / median total: %.3f\n",
                median(cryptoAlone), std::max(0.0, median(totals) - median(cryptoAlone)) / median(totals));

    // Idle: signed in, one tunnel open, nothing asked.
    Kesp::Logger::SetMinimumLogLevel(4);
    const auto before = threadTimes();
    std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
    const auto after = threadTimes();
    double total = 0, worst = 0;
    int threads = 0;
    for (const auto& [tid, nameAndTime] : after) {
        const auto b = before.find(tid);
        if (b == before.end()) continue;
        const double share = (nameAndTime.second - b->second.second) / idleSeconds;
        total += share;
        worst = std::max(worst, share);
        ++threads;
        if (share > 0.001)
            std::printf("  idle thread %s (%s): %.3f of a core\n", tid.c_str(), nameAndTime.first.c_str(), share);
    }
    std::printf(
        "idle over %d s with one tunnel: %d threads, busiest %.3f of a core, all %.3f (was about 0.07 per "
        "idle library thread)\n",
        idleSeconds, threads, worst, total);
    Kesp::Logger::UninstallHandler(&steps);
    bridge->logout();
    bridge.reset();
    return 0;
}
