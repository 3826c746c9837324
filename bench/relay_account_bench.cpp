// Sign-in with a password through the account facade against the test kit's
// credentials server on loopback, against its anchor measured alone in the
// same run: two PBKDF2-HMAC-SHA1 derivations of 4096 rounds (OpenSSL called
// directly) plus one link round trip (open an anonymous link, read the
// credentials with a ready access key, close). Runs the two alternately
// (A B A B ...) and prints the median of the pair ratios; target <= 1.3.
//   bench_relay_account_bench [pairs=7] [rounds=10]
#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Pairs.h"
#include "relay/core/buffer/tqDynaByteBuffer.h"
#include "relay/core/config/OEMConfiguration.h"
#include "relay/core/tqPlatformAbstractionLayer/Application.h"
#include "relay/core/tqPlatformAbstractionLayer/Logger.h"
#include "relay/core/usercred/DeviceList.h"
#include "relay/core/usercred/UserCipher.h"
#include "relay/core/usercred/UserCredentialsDataImpl.h"
#include "relay/core/usercred/tqUCLink.h"
#include "relay/core/usercred/tqUserCredentialsAnonymous.h"
#include "relay/testkit/FakeCredentialsServer.h"
#include "relay/testkit/FakePeer.h"
#include "relay/testkit/RelayTestSupport.h"

namespace {

using Clock = std::chrono::steady_clock;
const std::string kLogin = "bench@example.test";
const std::string kPassword = "a bench password";

double seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

kesptest::Bytes bytesOf(const Kesp::tqByteBuffer& b) {
    return kesptest::Bytes(b.getPointer(), b.getPointer() + b.size());
}

// The project: the whole sign-in, a fresh facade each time.
double signIn(int rounds) {
    const auto start = Clock::now();
    for (int i = 0; i < rounds; ++i) {
        PemrixSimpleApi::UserCredentialsDataImpl facade;
        if (facade.readCredentials(kLogin, kPassword) != 0) {
            std::fprintf(stderr, "sign-in failed\n");
            std::exit(1);
        }
    }
    return seconds(start);
}

// The anchor: the derivations and the round trip, each timed on its own.
double anchor(int rounds, const Kesp::tqByteBuffer& accessKey) {
    const Kesp::tqByteBuffer& saltA = Kesp::OEMConfiguration::getSaltA();
    const Kesp::tqByteBuffer& saltC = Kesp::OEMConfiguration::getSaltC();
    uint8_t out[16];
    auto start = Clock::now();
    for (int i = 0; i < rounds; ++i) {
        for (const Kesp::tqByteBuffer* salt : {&saltA, &saltC}) {
            PKCS5_PBKDF2_HMAC_SHA1(kPassword.data(), static_cast<int>(kPassword.size()), salt->getPointer(),
                                   salt->size(), 4096, sizeof out, out);
        }
    }
    const double derivations = seconds(start);
    start = Clock::now();
    for (int i = 0; i < rounds; ++i) {
        std::unique_ptr<Kesp::tqUserCredentialsAnonymous> link(
            Kesp::createTqUCAnonymous(3000, nullptr, 0, nullptr, nullptr));
        uint32_t version = 0;
        Kesp::tqDynaByteBuffer cert, blob;
        if (!link || link->readCredentials(kLogin, accessKey, version, cert, blob) != 0) {
            std::fprintf(stderr, "round trip failed\n");
            std::exit(1);
        }
    }
    return derivations + seconds(start);
}

}  // namespace

int main(int argc, char** argv) {
    const int pairs = std::max(5, argc > 1 ? std::atoi(argv[1]) : 7);
    const int rounds = std::max(1, argc > 2 ? std::atoi(argv[2]) : 10);
    Kesp::Logger::SetMinimumLogLevel(0);

    kesptest::KitNetwork net;  // a private network: nothing leaves loopback
    if (!net.ok()) {
        std::fprintf(stderr, "%s\n", net.reason().c_str());
        return 1;
    }
    kesptest::TempDir dir;
    Kesp::Application app(0, nullptr);
    kesptest::TunnelScript script;
    script.keyPem = kesptest::keyFixture("other.pem");
    script.certificate = kesptest::makeCertificate(script.keyPem, "TST-000001", kesptest::keyFixture("issuer.pem"));
    kesptest::FakeCredentialsServer server(std::move(script));
    auto settings = kesptest::testOemSettings();
    settings["#credentialsPort"] = std::to_string(server.port());
    kesptest::installOemConfiguration(dir, settings);
    if (!Kesp::OEMConfiguration::load()) {
        std::fprintf(stderr, "configuration: %s\n", Kesp::OEMConfiguration::lastError().c_str());
        return 1;
    }

    // An account whose private key is under the password's key.
    Kesp::tqDynaByteBuffer akey, ckey, blob, list;
    Kesp::tqUCGenerateAKey(kPassword.c_str(), akey);
    Kesp::tqUCGenerateCKey(kPassword.c_str(), ckey);
    const kesptest::Bytes der = kesptest::readFile(kesptest::keyFixture("user.der"));
    const Kesp::tqDynaByteBuffer clear(der.data(), static_cast<int>(der.size()));
    Kesp::tqUcBlockCipher(clear, blob, &ckey);
    kesptest::FakeCredentialsServer::Account account;
    account.accessKey = bytesOf(akey);
    account.certificate =
        kesptest::makeCertificate(kesptest::keyFixture("user.pem"), "KTM-0000002a-0001-0002-0003-00000000abcd",
                                  kesptest::keyFixture("issuer.pem"));
    account.privateKeyBlob = bytesOf(blob);
    account.confirmed = true;
    server.addAccount(kLogin, account);

    signIn(1);  // warm up both paths
    anchor(1, akey);
    std::vector<double> ratios;
    for (int p = 0; p < pairs; ++p) {
        const double a = signIn(rounds);
        const double b = anchor(rounds, akey);
        ratios.push_back(a / b);
        std::printf("pair %d: sign-in %.2f ms, anchor %.2f ms, ratio %.3f\n", p + 1, 1000 * a / rounds,
                    1000 * b / rounds, a / b);
    }
    std::sort(ratios.begin(), ratios.end());
    const double median = ratios[ratios.size() / 2];
    std::printf("sign-in / (2 x PBKDF2-4096 + link round trip): median %.3f (min %.3f, max %.3f), target <= 1.3: %s\n",
                median, ratios.front(), ratios.back(), bench::verdict(median <= 1.3));
    return bench::anyMissed() ? 1 : 0;
}
