// The relay streaming proxy as a process of its own, for bench/proxy_throughput.sh:
// it forwards to the origin given as "127.0.0.1:PORT", prints the player URL
// base (".../<token>") and serves on the main run loop until its standard
// input closes.

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "Pairs.h"  // a benchmark that logs an error fails
#include "app/foundation/VLConnectionServices.h"
#include "app/transfers/streamingproxy/VLTCPServer.h"
#include "platform/foundation/RunLoop.h"

namespace {

class BenchOrigin : public VLConnectionServices {
public:
    explicit BenchOrigin(std::string address) : address_(std::move(address)) {}
    std::optional<std::string> pelloranIPAddress() const override { return address_; }
    std::optional<VLCurrentDevice> currentDevice() const override { return std::nullopt; }
    std::optional<std::string> UID() const override { return std::nullopt; }
    long connectedZRVType() const override { return 0; }
    std::optional<std::string> pelloranRevision() const override { return std::nullopt; }
    std::optional<std::string> hostname() const override { return std::nullopt; }
    std::optional<VLHostedAgent> selectedAgent() const override { return std::nullopt; }
    bool isGetCloudRootFoldersSupported() const override { return false; }

private:
    std::string address_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s 127.0.0.1:PORT\n", argv[0]);
        return 2;
    }
    pf::RunLoop::designateMainThread();
    VLConnectionServicesProvider::setCurrent(std::make_shared<BenchOrigin>(argv[1]));
    auto server = VLTCPServer::create("Proxy HTTP Server", 0);
    if (!server->start()) return 1;
    std::printf("%s\n", server->localURLForPath("").c_str());
    std::fflush(stdout);
    std::thread([] {
        char c;
        while (::read(0, &c, 1) > 0) {
        }
        pf::RunLoop::main().perform([] { std::exit(0); });
    }).detach();
    pf::RunLoop::main().run();
    return 0;
}
