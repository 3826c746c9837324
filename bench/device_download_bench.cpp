// The engine side of bench/device_download.sh: one item's download from the
// device at HOST:PORT through VLNetManager::downloadItem on the item queue,
// into local content under PELLORAN_HOME (a fresh one per run). Prints
// {"bytes": N, "path": "..."} (the size of the file in local content) once
// the download's activity says it finished; exits 1 if it failed.
//
//   bench_device_download_bench HOST:PORT URL SIZE

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "Pairs.h"  // a benchmark that logs an error fails
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/core/VLVideoItem.h"
#include "app/http/RQEHTTPRequest.h"
#include "app/netmanager/VLNetManager.h"
#include "app/transfers/VLNetManager+DownloadPrivate.h"
#include "app/transfers/VLTransfersInstall.h"
#include "platform/foundation/RunLoop.h"

namespace {

int benchExit = 1;

/// The device's service answers and its UID is known: the program does not ping.
class BenchEnvironment final : public VLTransferAppEnvironment {
public:
    bool serviceOK() const override { return true; }
    std::optional<std::string> currentDeviceUID() const override { return std::string("UID-1"); }
    bool isCommunicatingWithRemoteNAS() const override { return false; }
    bool isConnectedToNASDevice() const override { return false; }
    std::optional<std::string> selectedAgentID() const override { return std::nullopt; }
};

/// The end of the download, as its activity tells it.
class BenchActivities final : public VLActivityNotifications {
public:
    void addActivityNotification(long, long status, const pf::Dictionary&) override {
        benchExit = status == 6 ? 0 : 1;
        pf::RunLoop::main().stop();
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s HOST:PORT URL SIZE\n", argv[0]);
        return 2;
    }
    // The application's own transfer services; the whole composition would weigh on the
    // process's size, which is measured.
    VLInstallTransfers();
    VLInstallTransfersDataManagerServices();
    VLTransferEnvironmentProvider::setCurrent(std::make_shared<BenchEnvironment>());
    VLActivityNotificationsProvider::setCurrent(std::make_shared<BenchActivities>());
    auto connection = VLPelloranConnectionManager::sharedInstance();
    connection->installServices();
    connection->updateIP(argv[1]);
    auto delegate = std::make_shared<VLPelloranAppDelegate>();
    VLAppDelegateProvider::setCurrent(delegate);
    auto net = VLNetManager::sharedInstance();

    std::string destination;
    pf::RunLoop::main().perform([&] {
        auto item = VLVideoItem::itemWithDictionary(pf::Dictionary{{"url", std::string(argv[2])},
                                                                   {"title", std::string(argv[2])},
                                                                   {"size", std::strtoull(argv[3], nullptr, 10)}},
                                                    delegate->managedObjectContext());
        (void)delegate->managedObjectContext()->save();
        net->downloadItem(item);
        const auto requests = vltransfer::itemRequests(*net);
        if (requests.empty()) {
            std::fprintf(stderr, "nothing to download\n");
            pf::RunLoop::main().stop();
            return;
        }
        destination = requests.front()->downloadDestinationPath().value_or("");
    });
    pf::RunLoop::main().run();
    std::error_code ec;
    const auto bytes = destination.empty() ? 0 : std::filesystem::file_size(destination, ec);
    std::printf("{\"bytes\": %llu, \"path\": \"%s\"}\n", static_cast<unsigned long long>(ec ? 0 : bytes),
                destination.c_str());
    return benchExit;
}
