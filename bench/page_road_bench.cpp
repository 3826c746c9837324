// The application's side of bench/page_road.sh: PAGES video pages of SIZE
// items from the device at ADDRESS, each asked with fetchVideosInRange and
// taken from kVLFetchPagesCompleteNotification, WIDTH of them at a time. The
// facade keeps one live request per family, so each of the WIDTH lanes is a
// network manager of its own; all share the request engine's queue, which is
// as wide as the app makes it (4, or 2 towards a remote device: WIDTH 2 runs
// as that case). Timed from inside and printed as one line of JSON; every
// page must come back whole, in order of its lane.
//
//   bench_page_road_bench ADDRESS WIDTH PAGES SIZE

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Pairs.h"
#include "app/connection/VLAPIVersionsManager.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/foundation/VLConstants.h"
#include "app/http/RQEHTTPRequest.h"
#include "app/netmanager/VLNetManager.h"
#include "app/webservice/VLPingAPI.h"
#include "app/webservice/VLWebServiceEngineLink.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

namespace {

struct Road {
    long width = 0, pages = 0, size = 0;
    long asked = 0, received = 0;
    long long items = 0;
    bool failed = false;
    std::vector<std::shared_ptr<VLNetManager>> lanes;

    void ask(long lane) {
        if (asked >= pages) return;
        const long page = asked++;
        lanes[static_cast<std::size_t>(lane)]->fetchVideosInRange(
            {static_cast<std::size_t>(page * size), static_cast<std::size_t>(size)}, "", 1, 1,
            pf::Dictionary{{"lane", lane}, {"page", page}});
    }
    void received_(const pf::Dictionary& info) {
        ++received;
        const pf::Value& mine = info[kVLFetchContentUserInfoKey];
        const long count = static_cast<long>(info[kVLFetchItems].count());
        if (!info[kVLFetchContentSuccessKey].boolValue() || count != size) {
            std::fprintf(stderr, "page %lld: success %d, %ld items\n", mine["page"].integerValue(),
                         info[kVLFetchContentSuccessKey].boolValue() ? 1 : 0, count);
            failed = true;
        }
        items += count;
        ask(static_cast<long>(mine["lane"].integerValue()));
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: %s ADDRESS WIDTH PAGES SIZE\n", argv[0]);
        return 2;
    }
    Road road;
    const std::string address = argv[1];
    road.width = std::atol(argv[2]);
    road.pages = std::atol(argv[3]);
    road.size = std::atol(argv[4]);
    if (road.width < 1 || road.width > 4 || road.pages < 1 || road.size < 1) return 2;

    // The engine's queue: 4 wide, or 2 as towards a remote device.
    const bool narrow = road.width <= 2;
    RQEHTTPRequest::setRemoteNASQuery([narrow] { return narrow; });
    VLWebServiceLinkFactoryProvider::setCurrent(std::make_shared<VLWebServiceEngineLinkFactory>());
    VLAPIVersionsManager::sharedInstance()->installServices();
    auto connection = VLPelloranConnectionManager::sharedInstance();
    connection->installServices();
    VLNetManager::sharedInstance()->installServices();
    connection->updateIP(address);
    // A good keep-alive reply: the service is up.
    connection->startPingRequestFinishedWithResult(pf::Dictionary{
        {kVLPingAPIResultKey, kAPI_PING_OK}, {kVLPingAPIUIDKey, "BENCH-UID"}, {kVLPingAPIRevisionKey, "2.1.7"}});
    VLNetManager::sharedInstance()->cancelPing();
    VLNetManager::sharedInstance()->cancelWakeUpPing();
    if (connection->serviceOK() != 1) {
        std::fprintf(stderr, "service not up\n");
        return 1;
    }
    for (long i = 0; i < road.width; ++i) road.lanes.push_back(std::make_shared<VLNetManager>(0));
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForName(
        kVLFetchPagesCompleteNotification, nullptr,
        [&road](const pf::Notification& n) { road.received_(n.userInfo()); });

    const double wall0 = bench::wallSeconds(), cpu0 = bench::processCpuSeconds();
    for (long lane = 0; lane < road.width; ++lane) road.ask(lane);
    while (road.received < road.pages && !road.failed) {
        pf::RunLoop::main().runMode(pf::RunLoop::kDefaultMode, pf::Date::distantFuture());
    }
    const double wall = bench::wallSeconds() - wall0, cpu = bench::processCpuSeconds() - cpu0;
    token.reset();
    if (road.failed) return 1;
    std::printf("{\"wall\": %.6f, \"cpu\": %.6f, \"pages\": %ld, \"items\": %lld}\n", wall, cpu, road.received,
                road.items);
    return 0;
}
