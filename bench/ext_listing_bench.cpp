// The client side of bench/ext_listing.sh.
//
//   bench_ext_listing_bench HOST:PORT DEVICE_PATH COUNT
//       lists the device folder through the extensions' performer (items
//       built, typed and sorted) and prints {"items": N, "seconds": S}; exits
//       1 unless N is COUNT.
//   bench_ext_listing_bench --client REPLY_FILE COUNT
//       the client's own share of a listing: the reply (as the device sent
//       it) parsed, its items built, typed and sorted, ROUNDS times; prints
//       {"items": N, "seconds": S} with S the median round.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Pairs.h"  // a benchmark that logs an error fails
#include "app/connection/VLPelloranNetworkItem.h"
#include "app/foundation/NSJSONSerialization+Additions.h"
#include "extensions/shared/VLEConstants.h"
#include "extensions/shared/VLEDeviceManager.h"
#include "extensions/shared/VLEFolderItem.h"
#include "extensions/shared/VLEZRVOperationPerformer.h"
#include "platform/foundation/RunLoop.h"

namespace {

double benchListingNow() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

int benchListingClient(const char* file, std::size_t count) {
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const pf::Data body(text.begin(), text.end());
    std::vector<double> rounds;
    std::size_t items = 0;
    for (int i = 0; i < 15; ++i) {
        VLEUTIUtilities utilities;  // a fresh type cache each round, as a new listing's performer has
        const double start = benchListingNow();
        const pf::Value reply = JSONObjectWithDataProtected(&body, pf::kJSONReadingMutableContainers);
        items = VLEZRVOperationPerformer::itemsFromListingData(reply["data"], utilities).size();
        rounds.push_back(benchListingNow() - start);
    }
    std::sort(rounds.begin(), rounds.end());
    std::printf("{\"items\": %zu, \"seconds\": %.6f}\n", items, rounds[rounds.size() / 2]);
    return items == count ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s HOST:PORT DEVICE_PATH COUNT | --client REPLY_FILE COUNT\n", argv[0]);
        return 2;
    }
    const std::size_t count = std::strtoull(argv[3], nullptr, 10);
    if (std::string(argv[1]) == "--client") return benchListingClient(argv[2], count);

    auto device = VLPelloranNetworkItem::create();
    device->ipAddress = std::string(argv[1]);
    VLEDeviceManager::sharedManager()->setCurrentDevice(device);
    auto folder = std::make_shared<VLEFolderItem>();
    folder->type = kVLEItemTypeFolder;
    folder->url = std::string(argv[2]);
    auto performer = VLEZRVOperationPerformer::create();
    performer->utiUtility = std::make_shared<VLEUTIUtilities>();

    std::size_t items = 0;
    bool failed = false;
    double seconds = 0;
    pf::RunLoop::main().perform([&] {
        const double start = benchListingNow();
        performer->fetchFolderHierarchyForItem(
            folder, nullptr,
            [&, start](const std::string&, const std::optional<VLEZRVOperationPerformer::Items>& listed,
                       const pf::ErrorPtr& error) {
                seconds = benchListingNow() - start;
                failed = error || !listed;
                items = listed ? listed->size() : 0;
                pf::RunLoop::main().stop();
            });
    });
    pf::RunLoop::main().run();
    std::printf("{\"items\": %zu, \"seconds\": %.6f}\n", items, seconds);
    return !failed && items == count ? 0 : 1;
}
