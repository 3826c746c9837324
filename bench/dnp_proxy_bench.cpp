// The download-and-play proxy as a process of its own, for
// bench/proxy_throughput.sh: it adds the origin URL given to be played now,
// prints the local URL the player is given, then "complete" once the whole
// file is on disk, and serves on its worker thread until standard input
// closes.

#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <thread>

#include "Pairs.h"  // a benchmark that logs an error fails
#include "app/transfers/downloadandplay/PlayerManager.h"
#include "app/transfers/downloadandplay/ProxyManagerImpl.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

namespace {

// The player: prints the URL it is told to play.
class BenchDnpPlayer : public PlayerManager {
public:
    static std::shared_ptr<BenchDnpPlayer> make(const std::shared_ptr<ProxyManagerImpl>& m,
                                                const std::shared_ptr<pf::Thread>& t) {
        std::shared_ptr<BenchDnpPlayer> p(new BenchDnpPlayer);
        p->setManagerAndThread(m, t);
        return p;
    }
    void startPlayURL(const pf::URLPtr& url, bool, long long, const std::shared_ptr<DownloadAndPlayFile>&,
                      bool) override {
        std::printf("%s\n", url->absoluteString().c_str());
        std::fflush(stdout);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s ORIGIN-URL TEMP-FOLDER\n", argv[0]);
        return 2;
    }
    pf::RunLoop::designateMainThread();
    ProxyManagerImpl::Options options{nullptr, argv[2], {}, {}};
    options.makePlayerManager = [](const std::shared_ptr<ProxyManagerImpl>& m, const std::shared_ptr<pf::Thread>& t) {
        return BenchDnpPlayer::make(m, t);
    };
    auto manager = ProxyManagerImpl::create(options);
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForName(
        "VLDownloadAndPlayMovieDownloadFinishNotification", nullptr, [](const pf::Notification&) {
            std::printf("complete\n");
            std::fflush(stdout);
        });
    manager->addDownloadAndPlayURL(pf::URL::URLWithString(argv[1]), false, false, true, false);
    std::thread([] {
        char c;
        while (::read(0, &c, 1) > 0) {
        }
        pf::RunLoop::main().perform([] { std::_Exit(0); });
    }).detach();
    pf::RunLoop::main().run();
    return 0;
}
