// Sign-in plus connection to a usable port through the remote-access bridge,
// against the test kit's deployment on loopback in a private network
// (credentials server, device server, relay, multiplexing device in front of
// a python3 http.server). Each round: password sign-in, connect (capability
// query, relay, tunnel, multiplexer), then the first byte of a GET through
// the mapped port; then logout. Prints the median of the rounds per phase and
// the share of each round that is neither crypto nor a network wait (target
// <= 0.25); afterwards the idle CPU of each thread of the signed-in process
// holding one tunnel.
//
// Crypto is timed inside the round itself: this program alone is linked with
// --wrap of the libcrypto entry points that compute (key generation,
// public-key operations, key derivation, ciphers, digests, random bytes, key
// and certificate encoding), and each call is a span of wall time on the
// thread that made it. The library's crypto is the union of the spans of its
// threads; the network waits counted are the fake servers' own crypto while
// they answer (the union of their threads' spans outside the library's).
// Loopback transit and the servers' other work stay in the remainder, so the
// remainder bounds the library's other waits from above.
//   bench_relay_connect_bench [rounds=10] [idle-seconds=3]
#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <openssl/decoder.h>
#include <openssl/encoder.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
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

#include "Pairs.h"
#include "app/remoteaccess/VLRADevice.h"
#include "app/remoteaccess/VLRADeviceConnection.h"
#include "app/remoteaccess/VLRAIntegration.h"
#include "platform/foundation/Home.h"
#include "relay/core/buffer/tqDynaByteBuffer.h"
#include "relay/core/config/OEMConfiguration.h"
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

// Exits the process from whichever thread calls it, without unwinding, so the locals of main, fake
// servers included, are not destroyed. Being [[noreturn]], it can stand where a value would
// otherwise be needed, as in Waiter::wait.
[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

double ms(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

/// Wall-time spans spent inside libcrypto, by kind and by side.
namespace crypto {

// The values index kKindNames and byKind in main, so a new kind goes before KindCount and gets its
// name at the same position in the table.
enum Kind { KeyGeneration, PublicKey, KeyDerivation, CipherDigest, Random, Encoding, KindCount };
const char* const kKindNames[KindCount] = {"key generation", "public-key operations",
                                           "key derivation", "ciphers and digests",
                                           "random bytes",   "key and certificate encoding"};

// One finished outermost call, with its ends on the steady clock. Spans of different threads may
// overlap, which is why they are merged by covered() and not summed.
struct Span {
    Clock::time_point from, to;
    Kind kind;
    bool kit;  // on one of the fake servers' threads
};

// Read once, when an outermost call begins: a call begun while this is true is stored even if
// recording has been switched off before it returns.
std::atomic<bool> recording{false};
std::mutex mutex;
std::vector<Span> spans;
// Nesting level of wrapped calls on this thread. A wrapped call made inside another one adds no
// span of its own, so its time stays under the kind of the outer call.
thread_local int depth = 0;

/// Times the outermost libcrypto call of this thread.
class Timed {
public:
    // The increment stands left of the && so that it happens even when nothing is recorded; the
    // destructor decrements unconditionally and the two must balance. An inner call never reads
    // the recording flag, and stays untimed even if recording starts while its outer call is
    // running.
    explicit Timed(Kind kind) : kind_(kind), outer_(depth++ == 0 && recording.load()) {
        if (outer_) from_ = Clock::now();
    }
    ~Timed() {
        --depth;
        if (!outer_) return;
        // The end time is taken before the lock, so waiting for another thread's push_back is not
        // counted as crypto time.
        const Span span{from_, Clock::now(), kind_, kesptest::onKitThread()};
        std::lock_guard<std::mutex> l(mutex);
        spans.push_back(span);
    }
    Timed(const Timed&) = delete;
    Timed& operator=(const Timed&) = delete;

private:
    Kind kind_;
    bool outer_;
    Clock::time_point from_;
};

/// The spans started so far, leaving none behind.
std::vector<Span> take() {
    // A span enters the list when its call returns, so a call still running now is missing here
    // and turns up in a later take(). The swap keeps the lock short and leaves the shared list
    // empty.
    std::lock_guard<std::mutex> l(mutex);
    std::vector<Span> out;
    out.swap(spans);
    return out;
}

/// Milliseconds of [from, to] covered by at least one of the spans that `keep` accepts.
template <class Keep>
double covered(const std::vector<Span>& all, Clock::time_point from, Clock::time_point to, Keep keep) {
    std::vector<std::pair<Clock::time_point, Clock::time_point>> in;
    for (const Span& s : all) {
        if (!keep(s)) continue;
        // Clips the span to the window: for a window of 10 to 20 ms, a span from 5 to 12 counts as
        // 10 to 12. One that lies wholly outside ends up with a >= b and is dropped.
        const auto a = std::max(s.from, from), b = std::min(s.to, to);
        if (a < b) in.emplace_back(a, b);
    }
    // The spans were stored in the order their calls ended, across all threads; the merge below
    // needs them by start time.
    std::sort(in.begin(), in.end());
    double total = 0;
    for (size_t i = 0; i < in.size();) {
        auto end = in[i].second;
        const auto start = in[i].first;
        // Grows the group while the next span starts inside it. Spans 0-10, 5-12 and 20-25 make
        // the groups 0-12 and 20-25, so the total is 17 ms where a plain sum would give 22. The
        // max keeps a short span nested in a longer one from pulling the end back.
        for (++i; i < in.size() && in[i].first <= end; ++i) end = std::max(end, in[i].second);
        total += ms(start, end);
    }
    return total;
}

}  // namespace crypto

/// When the automatic connection reached each of its steps.
struct Steps : Kesp::LogHandler {
    Steps() : LogHandler("AutoConnect", 63) {}
    void logMessage(const char*, uint32_t, const char* text) override {
        // Log lines can come from the library's threads while main clears or copies the map, so
        // both sides take this mutex.
        std::lock_guard<std::mutex> l(mutex);
        const std::string t(text);
        // Matches the start of the line, leading space included. The same strings are the keys
        // main looks up through step(), so the two lists must agree to the letter. A step logged
        // twice in a round keeps its later time.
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
    // From here on each step runs if the one before it succeeded, and the close is reached either
    // way. A failed socket() gives -1, which makes connect fail and the result false.
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    const std::string request = "GET /index.txt HTTP/1.0\r\n\r\n";
    ok = ok && ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size());
    char c;
    // One byte is enough to stop the clock. An orderly close by the peer gives 0 and an error
    // gives -1, and both count as no answer.
    ok = ok && ::recv(fd, &c, 1, 0) == 1;
    ::close(fd);
    return ok;
}

/// Waits for one completion handed over from the bridge's queue.
template <class T>
struct Waiter {
    // Lives on the caller's stack while the completion holds a reference to it, so the caller must
    // not leave the scope before wait() returns.
    std::mutex mutex;
    std::condition_variable cv;
    // Remembers a completion that arrives before wait() is entered; the notification alone would
    // be lost in that case. It also filters spurious wakeups.
    bool done = false;
    T value{};
    void put(T v) {
        std::lock_guard<std::mutex> l(mutex);
        value = v;
        done = true;
        // Notifies with the mutex still held: the waiter cannot return from wait() and destroy the
        // condition variable while notify_all is using it.
        cv.notify_all();
    }
    T wait() {
        std::unique_lock<std::mutex> l(mutex);
        // After two minutes without a completion the whole process ends, so a late completion
        // never finds a Waiter that has gone out of scope.
        if (!cv.wait_for(l, std::chrono::seconds(120), [&] { return done; })) fail("no completion");
        return value;
    }
};

// Sorts its own copy, so the caller's values keep their round order. For an even count it takes
// the upper of the two middle values: with 10 rounds, index 5, the sixth smallest. The vector must
// not be empty.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

/// CPU seconds of every thread of this process, by thread id.
std::map<std::string, std::pair<std::string, double>> threadTimes() {
    std::map<std::string, std::pair<std::string, double>> out;
    // The kernel counts CPU time in these ticks. At 100 per second one tick is 10 ms, so over 3
    // idle seconds the smallest share that can show is about 0.003 of a core.
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    DIR* dir = ::opendir("/proc/self/task");
    if (dir == nullptr) return out;
    while (dirent* e = ::readdir(dir)) {
        const std::string tid = e->d_name;
        if (tid == "." || tid == "..") continue;
        std::ifstream statFile("/proc/self/task/" + tid + "/stat");
        std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
        // The thread name stands in parentheses and may itself hold spaces or a closing
        // parenthesis, so the numeric fields are found from the last one.
        const size_t close = stat.rfind(')');
        const size_t open = stat.find('(');
        // A thread that ended between the directory read and the open leaves an empty text; it is
        // skipped rather than reported with zero time.
        if (close == std::string::npos || open == std::string::npos) continue;
        std::vector<std::string> fields;
        // Steps over the parenthesis and the space after it, so fields[0] is the third field of
        // the stat line, the state. That puts user time, field 14, at fields[11] and system time,
        // field 15, at fields[12].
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

// The wrapped libcrypto entry points (the link maps NAME to __wrap_NAME, and
// __real_NAME to OpenSSL's own).
#define PELLORAN_TIMED(kind, ret, name, params, args) \
    extern "C" ret __real_##name params;              \
    extern "C" ret __wrap_##name params {             \
        crypto::Timed timed(crypto::kind);            \
        return __real_##name args;                    \
    }

// Each entry must repeat the OpenSSL signature exactly, because the linker matches names and not
// types. An entry takes effect when the link also has --wrap for that name, and --wrap redirects
// references from the objects being linked, not calls a shared libcrypto makes within itself. The
// timer is destroyed after the real call has returned, so its span covers the whole call.
PELLORAN_TIMED(KeyGeneration, int, EVP_PKEY_generate, (EVP_PKEY_CTX * c, EVP_PKEY** k), (c, k))
PELLORAN_TIMED(PublicKey, int, EVP_PKEY_encrypt,
               (EVP_PKEY_CTX * c, unsigned char* o, size_t* ol, const unsigned char* i, size_t il), (c, o, ol, i, il))
PELLORAN_TIMED(PublicKey, int, EVP_PKEY_decrypt,
               (EVP_PKEY_CTX * c, unsigned char* o, size_t* ol, const unsigned char* i, size_t il), (c, o, ol, i, il))
PELLORAN_TIMED(PublicKey, int, EVP_PKEY_sign,
               (EVP_PKEY_CTX * c, unsigned char* s, size_t* sl, const unsigned char* t, size_t tl), (c, s, sl, t, tl))
PELLORAN_TIMED(PublicKey, int, EVP_DigestSignInit,
               (EVP_MD_CTX * c, EVP_PKEY_CTX** p, const EVP_MD* m, ENGINE* e, EVP_PKEY* k), (c, p, m, e, k))
PELLORAN_TIMED(PublicKey, int, EVP_DigestSignUpdate, (EVP_MD_CTX * c, const void* d, size_t n), (c, d, n))
PELLORAN_TIMED(PublicKey, int, EVP_DigestSignFinal, (EVP_MD_CTX * c, unsigned char* s, size_t* sl), (c, s, sl))
PELLORAN_TIMED(PublicKey, int, EVP_DigestSign,
               (EVP_MD_CTX * c, unsigned char* s, size_t* sl, const unsigned char* t, size_t tl), (c, s, sl, t, tl))
PELLORAN_TIMED(PublicKey, int, EVP_DigestVerifyInit,
               (EVP_MD_CTX * c, EVP_PKEY_CTX** p, const EVP_MD* m, ENGINE* e, EVP_PKEY* k), (c, p, m, e, k))
PELLORAN_TIMED(PublicKey, int, EVP_DigestVerifyUpdate, (EVP_MD_CTX * c, const void* d, size_t n), (c, d, n))
PELLORAN_TIMED(PublicKey, int, EVP_DigestVerifyFinal, (EVP_MD_CTX * c, const unsigned char* s, size_t sl), (c, s, sl))
PELLORAN_TIMED(PublicKey, int, X509_sign, (X509 * x, EVP_PKEY* k, const EVP_MD* m), (x, k, m))
PELLORAN_TIMED(PublicKey, int, X509_verify, (X509 * x, EVP_PKEY* k), (x, k))
PELLORAN_TIMED(KeyDerivation, int, PKCS5_PBKDF2_HMAC_SHA1,
               (const char* p, int pl, const unsigned char* s, int sl, int n, int kl, unsigned char* o),
               (p, pl, s, sl, n, kl, o))
PELLORAN_TIMED(KeyDerivation, int, PKCS5_PBKDF2_HMAC,
               (const char* p, int pl, const unsigned char* s, int sl, int n, const EVP_MD* m, int kl,
                unsigned char* o),
               (p, pl, s, sl, n, m, kl, o))
PELLORAN_TIMED(KeyDerivation, int, EVP_BytesToKey,
               (const EVP_CIPHER* t, const EVP_MD* m, const unsigned char* s, const unsigned char* d, int dl, int n,
                unsigned char* k, unsigned char* iv),
               (t, m, s, d, dl, n, k, iv))
PELLORAN_TIMED(CipherDigest, int, EVP_EncryptInit_ex,
               (EVP_CIPHER_CTX * c, const EVP_CIPHER* t, ENGINE* e, const unsigned char* k, const unsigned char* iv),
               (c, t, e, k, iv))
PELLORAN_TIMED(CipherDigest, int, EVP_EncryptUpdate,
               (EVP_CIPHER_CTX * c, unsigned char* o, int* ol, const unsigned char* i, int il), (c, o, ol, i, il))
PELLORAN_TIMED(CipherDigest, int, EVP_EncryptFinal_ex, (EVP_CIPHER_CTX * c, unsigned char* o, int* ol), (c, o, ol))
PELLORAN_TIMED(CipherDigest, int, EVP_DecryptInit_ex,
               (EVP_CIPHER_CTX * c, const EVP_CIPHER* t, ENGINE* e, const unsigned char* k, const unsigned char* iv),
               (c, t, e, k, iv))
PELLORAN_TIMED(CipherDigest, int, EVP_DecryptUpdate,
               (EVP_CIPHER_CTX * c, unsigned char* o, int* ol, const unsigned char* i, int il), (c, o, ol, i, il))
PELLORAN_TIMED(CipherDigest, int, EVP_DecryptFinal_ex, (EVP_CIPHER_CTX * c, unsigned char* o, int* ol), (c, o, ol))
PELLORAN_TIMED(CipherDigest, int, EVP_CipherInit_ex,
               (EVP_CIPHER_CTX * c, const EVP_CIPHER* t, ENGINE* e, const unsigned char* k, const unsigned char* iv,
                int enc),
               (c, t, e, k, iv, enc))
PELLORAN_TIMED(CipherDigest, int, EVP_CipherUpdate,
               (EVP_CIPHER_CTX * c, unsigned char* o, int* ol, const unsigned char* i, int il), (c, o, ol, i, il))
PELLORAN_TIMED(CipherDigest, int, EVP_CipherFinal_ex, (EVP_CIPHER_CTX * c, unsigned char* o, int* ol), (c, o, ol))
PELLORAN_TIMED(CipherDigest, int, EVP_DigestInit_ex, (EVP_MD_CTX * c, const EVP_MD* t, ENGINE* e), (c, t, e))
PELLORAN_TIMED(CipherDigest, int, EVP_DigestUpdate, (EVP_MD_CTX * c, const void* d, size_t n), (c, d, n))
PELLORAN_TIMED(CipherDigest, int, EVP_DigestFinal_ex, (EVP_MD_CTX * c, unsigned char* md, unsigned int* s), (c, md, s))
PELLORAN_TIMED(CipherDigest, int, EVP_Digest,
               (const void* d, size_t n, unsigned char* md, unsigned int* s, const EVP_MD* t, ENGINE* e),
               (d, n, md, s, t, e))
PELLORAN_TIMED(CipherDigest, unsigned char*, HMAC,
               (const EVP_MD* m, const void* k, int kl, const unsigned char* d, size_t dl, unsigned char* md,
                unsigned int* ml),
               (m, k, kl, d, dl, md, ml))
PELLORAN_TIMED(Random, int, RAND_bytes, (unsigned char* b, int n), (b, n))
PELLORAN_TIMED(Encoding, int, OSSL_DECODER_from_data, (OSSL_DECODER_CTX * c, const unsigned char** d, size_t* n),
               (c, d, n))
PELLORAN_TIMED(Encoding, int, OSSL_ENCODER_to_data, (OSSL_ENCODER_CTX * c, unsigned char** d, size_t* n), (c, d, n))
PELLORAN_TIMED(Encoding, EVP_PKEY*, d2i_PUBKEY, (EVP_PKEY * *k, const unsigned char** d, long n), (k, d, n))
PELLORAN_TIMED(Encoding, X509*, d2i_X509, (X509 * *x, const unsigned char** d, long n), (x, d, n))
PELLORAN_TIMED(Encoding, EVP_PKEY*, PEM_read_PrivateKey, (FILE * f, EVP_PKEY** k, pem_password_cb* cb, void* u),
               (f, k, cb, u))
#undef PELLORAN_TIMED

int main(int argc, char** argv) {
    // Ten rounds is the floor: a smaller argument, or one that is not a number and reads as 0, is
    // raised to it.
    const int rounds = std::max(10, argc > 1 ? std::atoi(argv[1]) : 10);
    const int idleSeconds = std::max(1, argc > 2 ? std::atoi(argv[2]) : 3);
    ::signal(SIGPIPE, SIG_IGN);
    kesptest::KitNetwork net;  // a private network: nothing leaves loopback
    if (!net.ok()) fail(net.reason().c_str());
    kesptest::TempDir home;
    // Set before the bridge is created further down, so that it starts with the temporary
    // directory as its home.
    pf::Home::setRoot(home.path());

    // The deployment.
    kesptest::TempDir root;
    // The very path that firstByte() requests.
    root.put("index.txt", kesptest::bytesOf("the device's web server\n"));
    HttpServer http(root.path());
    if (http.port() == 0) fail("the HTTP server did not start");
    kesptest::TunnelScript tunnel;
    tunnel.keyPem = kesptest::keyFixture("other.pem");
    tunnel.certificate = kesptest::makeCertificate(tunnel.keyPem, "TST-000001", kesptest::keyFixture("issuer.pem"));
    kesptest::FakeCredentialsServer credentials(tunnel);
    kesptest::FakeMuxDevice muxDevice(http.port());
    // A copy, so that the step into the multiplexer is added for the device's tunnel alone; the
    // credentials server above was given the plain script.
    kesptest::TunnelScript deviceTunnel = tunnel;
    // Holds muxDevice by reference. That is sound because muxDevice is declared before the relay
    // whose sessions use it, and so is destroyed after it.
    deviceTunnel.afterHandshake = [&muxDevice](kesptest::TunnelChannel& c) { muxDevice.serve(c); };
    kesptest::FakeRelay::Script relayScript;
    relayScript.answer = kesptest::FakeRelay::answerFor(0);
    // Data path of a connected round: the relay hands its connection to the tunnel server, which
    // after the handshake passes the channel to muxDevice, which was built on the HTTP server's
    // port.
    relayScript.session = [deviceTunnel](kesptest::Conn& c) { kesptest::FakeTunnelServer::serve(c, deviceTunnel); };
    kesptest::FakeRelay relay(relayScript);
    const uint16_t relayPort = relay.port();
    // Comes after the relay because its answers carry the relay's port. Each reply echoes the
    // sequence of the request it answers.
    kesptest::FakeDeviceServer devices([relayPort](const kesptest::FakeDeviceServer::Request& r) {
        using namespace kesptest;
        FakeDeviceServer::Reply reply;
        switch (r.type) {
            case 68:
                reply.bytes = FakeDeviceServer::reply(69, r.sequence, cat({tlvU8("STAT", 0), tlvU32("CAPA", 0)}));
                break;
            case 12:
                // Names loopback and the fake relay's port as the relay address, which is what
                // sends the library to the relay above.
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
    // The servers have to be running by now, since their ports go into the settings; load() then
    // has to follow the installation of the file.
    auto settings = kesptest::testOemSettings();
    settings["#credentialsPort"] = std::to_string(credentials.port());
    settings["#devicePort"] = std::to_string(devices.port());
    kesptest::installOemConfiguration(dir, settings);
    if (!Kesp::OEMConfiguration::load()) fail("no configuration");

    // An account under the password's key (both derivations run at sign-in).
    Kesp::tqDynaByteBuffer akey, ckey, blob;
    // Both keys come from the same password that the rounds sign in with. The first is stored in
    // the account as its access key; the second enciphers the user's private key into the blob.
    // With a different password here, the account would not fit the sign-in.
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
    // The logger is given a plain pointer to a local of main, so the handler has to be uninstalled
    // before main returns.
    Kesp::Logger::InstallHandler(&steps);
    Kesp::Logger::SetMinimumLogLevel(63);  // the steps are Message lines
    Kesp::tqDeviceItem item;
    Kesp::DeviceID(0x11, 0x22, 0x33).toString(item.deviceIdAsString);

    std::map<std::string, std::vector<double>> phases;
    std::vector<double> totals, ownCrypto, serverCrypto, remainders, remainderShare, nonCryptoShare;
    std::vector<std::vector<double>> byKind(crypto::KindCount);
    // Declared outside the loop so that the last round's device is still held during the idle
    // measurement.
    std::shared_ptr<VLRADevice> device;
    for (int round = 0; round < rounds; ++round) {
        {
            // Without this, a step that is not logged in this round would be given its time from
            // the round before.
            std::lock_guard<std::mutex> l(steps.mutex);
            steps.at.clear();
        }
        (void)crypto::take();
        // Switched on after the old spans are thrown away and just before t0, so that spans left
        // from the previous logout do not pile up in this round's list.
        crypto::recording = true;
        const auto t0 = Clock::now();
        Waiter<bool> signedIn;
        bridge->loginWithUserName(kLogin, kPassword, [&](bool ok, std::shared_ptr<pf::Error>) { signedIn.put(ok); });
        if (!signedIn.wait()) fail("sign-in failed");
        const auto t1 = Clock::now();
        // A fresh device object for every round, made after t1, so its creation counts towards the
        // connection.
        device = VLRADevice::createWithRemoteDevice(item);
        Waiter<bool> connected;
        bridge->connectToDevice(device, [&](bool ok) { connected.put(ok); });
        if (!connected.wait()) fail("connect failed");
        const auto t2 = Clock::now();
        if (!firstByte(bridge->remoteDeviceConnection()->mappedPort())) fail("no first byte");
        const auto t3 = Clock::now();
        // Stops new spans before the list is taken. A call begun earlier may still add its span
        // afterwards; the take at the start of the next round discards it if it has ended by then.
        crypto::recording = false;
        const std::vector<crypto::Span> spans = crypto::take();

        std::map<std::string, Clock::time_point> at;
        {
            // Works on a copy, as the handler stays installed and may still be writing times.
            std::lock_guard<std::mutex> l(steps.mutex);
            at = steps.at;
        }
        // A step that was not logged takes the time of the step before it, so its phase shrinks to
        // zero and the time falls to a later one. If none was logged, all four equal t1 and the
        // whole connection shows up as phase 5.
        auto step = [&](const char* name, Clock::time_point fallback) {
            auto it = at.find(name);
            return it != at.end() ? it->second : fallback;
        };
        const auto caps = step(" first capabilities", t1), relayAsk = step(" trying relay", caps),
                   session = step(" Relay :got session", relayAsk), relayOk = step(" Relay ok", session);
        // The leading digits make the map, which sorts by key, print the phases in the order they
        // happen.
        phases["1 sign-in"].push_back(ms(t0, t1));
        phases["2 capability query"].push_back(ms(t1, caps));
        // Starts at the relay request and not at the end of phase 2; the time between the two
        // belongs to no phase, so the phases can add up to less than the total.
        phases["3 relay address"].push_back(ms(relayAsk, session));
        phases["4 relay, tunnel and multiplexer"].push_back(ms(session, relayOk));
        phases["5 port mapping and completion"].push_back(ms(relayOk, t2));
        phases["6 first byte through the port"].push_back(ms(t2, t3));

        auto library = [](const crypto::Span& s) { return !s.kit; };
        const double total = ms(t0, t3);
        const double own = crypto::covered(spans, t0, t3, library);
        // The union over both sides counts moments when library and servers compute together once,
        // and the subtraction below credits them to the library. With a total of 100 ms, 30
        // covered by the library and 45 by either, the servers get 15, the remainder is 55 and its
        // share 0.55.
        const double either = crypto::covered(spans, t0, t3, [](const crypto::Span&) { return true; });
        const double servers = either - own;
        // The union is clipped to the same window and cannot exceed the total by more than
        // rounding, which the max absorbs.
        const double remainder = std::max(0.0, total - either);
        totals.push_back(total);
        ownCrypto.push_back(own);
        serverCrypto.push_back(servers);
        remainders.push_back(remainder);
        remainderShare.push_back(remainder / total);
        nonCryptoShare.push_back(std::max(0.0, total - own) / total);
        // Each kind is a union of its own. Two library threads busy with different kinds at the
        // same moment count in both, so the kinds can add up to more than the library's crypto.
        for (int k = 0; k < crypto::KindCount; ++k)
            byKind[k].push_back(crypto::covered(spans, t0, t3, [k](const crypto::Span& s) {
                return !s.kit && s.kind == static_cast<crypto::Kind>(k);
            }));
        std::printf(
            "round %d: total %.1f ms (sign-in %.1f with crypto %.1f, connect %.1f with crypto %.1f, first byte %.1f); "
            "library crypto %.1f ms, servers' crypto %.1f ms, remainder %.1f ms\n",
            round + 1, total, ms(t0, t1), crypto::covered(spans, t0, t1, library), ms(t1, t2),
            crypto::covered(spans, t1, t2, library), ms(t2, t3), own, servers, remainder);
        // The last round is left signed in and connected, because the idle measurement below needs
        // its tunnel.
        if (round + 1 < rounds) bridge->logout();
    }
    auto range = [](const std::vector<double>& v) {
        char text[96];
        std::snprintf(text, sizeof text, "median %.3f (min %.3f, max %.3f)", median(v),
                      *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()));
        return std::string(text);
    };
    std::printf("median of %d rounds:\n", rounds);
    // Each line is a median taken by itself, possibly from a different round, so the lines need
    // not add up to the median total.
    for (const auto& [name, values] : phases) std::printf("  %-36s %8.1f ms\n", name.c_str(), median(values));
    std::printf("  %-36s %8.1f ms\n", "total", median(totals));
    std::printf("  %-36s %8.1f ms\n", "library crypto, in the round", median(ownCrypto));
    for (int k = 0; k < crypto::KindCount; ++k)
        std::printf("    %-34s %8.1f ms\n", crypto::kKindNames[k], median(byKind[k]));
    std::printf("  %-36s %8.1f ms\n", "servers' crypto outside the library's", median(serverCrypto));
    std::printf("  %-36s %8.1f ms\n", "remainder", median(remainders));
    std::printf(
        "crypto: wall time inside the wrapped libcrypto calls, the union over the library's threads; network waits "
        "counted: the fake servers' crypto outside it; loopback transit and the servers' other work stay in the "
        "remainder\n");
    std::printf("(total - library crypto) / total: %s\n", range(nonCryptoShare).c_str());
    std::printf("(total - library crypto - servers' crypto) / total: %s, target <= 0.25: %s\n",
                range(remainderShare).c_str(), bench::verdict(median(remainderShare) <= 0.25));

    // Idle: signed in, one tunnel open, nothing asked.
    Kesp::Logger::SetMinimumLogLevel(4);
    // The CPU times are running totals since each thread began, so the idle use is the difference
    // between two snapshots.
    const auto before = threadTimes();
    std::this_thread::sleep_for(std::chrono::seconds(idleSeconds));
    const auto after = threadTimes();
    double total = 0, worst = 0;
    int threads = 0;
    for (const auto& [tid, nameAndTime] : after) {
        const auto b = before.find(tid);
        // A thread born during the sleep has no starting value and is left out; one that ended
        // meanwhile is not in the second snapshot at all. The fake servers' threads belong to this
        // process too and count in the sums.
        if (b == before.end()) continue;
        // CPU seconds per wall second: 0.03 s used over 3 s gives 0.01 of a core.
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
    // Taken out while steps still exists and before the logout, whose log lines are of no interest
    // here.
    Kesp::Logger::UninstallHandler(&steps);
    bridge->logout();
    // Releases main's hold on the bridge while the fake servers it talks to are still up; they are
    // destroyed when main returns.
    bridge.reset();
    return bench::anyMissed() ? 1 : 0;
}
