// Calls per second of the storage-device RPC client against the test kit's
// fake device (Python, Debian's msgpack) on loopback, the device taking a
// service time per call as a real one does (calls overlap on it): one call in
// flight (the anchor) against eight in flight from eight threads over the same
// session. Eight can only be faster when the client neither serialises calls
// nor holds a lock across a wait. Runs the two alternately (A B A B ...) and
// prints the median of the pair ratios with their min and max.
//   bench_relay_rpc_bench [pairs=5] [calls=1000] [serviceMs=2]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "Pairs.h"
#include "relay/core/rpc/MsgPackRpcTcpClient.h"
#include "relay/core/rpc/RpcCall.h"
#include "relay/core/rpc/session.h"
#include "relay/testkit/FakeNas.h"

namespace {

// Calls per second with `inFlight` callers sharing `total` calls.
double run(msgpack::myrpc::session& session, int inFlight, int total) {
    std::atomic<int> left{total};
    std::atomic<int> failed{0};
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> callers;
    for (int i = 0; i < inFlight; ++i) {
        callers.emplace_back([&] {
            while (left.fetch_sub(1) > 0) {
                const Kesp::RpcReply r = Kesp::callAndWait(session, Kesp::kDefaultDeviceCallTimeoutMs, "9:echo", 1);
                if (r.kind == Kesp::RpcReply::TimedOut) failed.fetch_add(1);
            }
        });
    }
    for (auto& t : callers) t.join();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (failed.load() != 0) {
        std::fprintf(stderr, "%d calls were not answered\n", failed.load());
        std::exit(1);
    }
    return total / seconds;
}

}  // namespace

int main(int argc, char** argv) {
    const int pairs = argc > 1 ? std::max(5, std::atoi(argv[1])) : 5;
    const int calls = argc > 2 ? std::max(100, std::atoi(argv[2])) : 1000;
    const int serviceMs = argc > 3 ? std::max(0, std::atoi(argv[3])) : 2;
    kesptest::FakeNas nas(R"({"methods": {"9:echo": {"result": true, "delayMs": )" + std::to_string(serviceMs) + "}}}");
    if (!nas.ok()) {
        std::fprintf(stderr, "the fake device did not start\n");
        return 1;
    }
    Kesp::MsgPackRpcTcpClient client("127.0.0.1", nas.service());
    if (!client.open()) {
        std::fprintf(stderr, "cannot open the RPC client\n");
        return 1;
    }
    auto session = client.msgpackClient()->get_session();
    run(*session, 8, calls / 10);  // warm-up
    std::vector<double> ratios;
    for (int i = 0; i < pairs; ++i) {
        const double one = run(*session, 1, calls);
        const double eight = run(*session, 8, calls);
        ratios.push_back(eight / one);
        std::printf("pair %d: 1 in flight %.0f calls/s, 8 in flight %.0f calls/s, ratio %.2f\n", i + 1, one, eight,
                    eight / one);
    }
    std::sort(ratios.begin(), ratios.end());
    const double median = ratios[ratios.size() / 2];
    std::printf("8 in flight / 1 in flight: median %.2f (min %.2f, max %.2f) over %d pairs, target >= 2: %s\n", median,
                ratios.front(), ratios.back(), pairs, bench::verdict(median >= 2));
    return bench::anyMissed() ? 1 : 0;
}
