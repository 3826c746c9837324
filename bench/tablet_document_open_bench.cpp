// Tap to document menu on the tablet: a 25 MiB document of the simulated
// device tapped on the documents screen, fetched by the data manager through
// the network manager into a fresh document cache, until the document menu
// is up (A); against `curl -o` of the same file from the same device (B).
// A and B run alternately, A B A B, for PELLORAN_BENCH_PAIRS pairs (at least
// 5); the figure is the median of the pair ratios of A's rate to curl's.
// Target: at least 0.8x curl's rate. The screen's fixed 0.2-s wait before
// its fetch is moved past on its clock and reported apart.
//
//   bash scripts/build plain --target bench_tablet_document_open_bench
//   bash bench/tablet_document_open.sh

#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "Pairs.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/content/VLDataManagerServices.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLCacheManager.h"
#include "app/core/VLDocumentItem.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/netmanager/VLNetManager.h"
#include "app/transfers/VLTransfersInstall.h"
#include "app/tablet/VLDocumentsCategoryViewController.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Device.h"
#include "platform/ui/DocumentInteractionController.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/UITestDriver.h"
#include "support/SimDevice.h"

namespace {

namespace fs = std::filesystem;
constexpr unsigned long long kDocOpenSize = 25ull * 1024 * 1024;
constexpr char kDocOpenURL[] = "/static/Data/Docs/large.pdf";

[[noreturn]] void docOpenFail(const std::string& why) {
    std::fprintf(stderr, "tablet_document_open: %s\n", why.c_str());
    std::exit(1);
}

/// Tap to menu, in seconds of the wall clock.
double docOpenThroughTheScreen(VLCategoryViewController& screen) {
    // A fresh cache each round: the document comes from the device again.
    VLCacheManager::sharedInstance()->clearAllCaches();
    const std::string cached = VLCacheManager::sharedInstance()->downloadPathForDocumentAtUrl(kDocOpenURL);
    std::error_code ec;
    fs::remove(cached, ec);
    auto item = VLDocumentItem::itemWithDictionary(
        pf::Dictionary{{"title", "large.pdf"}, {"url", kDocOpenURL}, {"id", "large.pdf"}});
    item->setSize(kDocOpenSize);
    const double seconds = bench::wallOf([&] {
        screen.showDocumentItem(item, nullptr);
        pf::UITestDriver::advance(VLCategoryViewController::kDocumentFetchDelaySeconds);
        while (!pf::DocumentInteractionController::controllerShowingMenu()) {
            if (!screen.multipleDocumentTapLock()) docOpenFail("the document did not arrive");
            pf::RunLoop::main().runMode(pf::RunLoop::kDefaultMode, pf::Date::now().dateByAddingTimeInterval(0.05));
        }
    });
    auto shown = pf::DocumentInteractionController::controllerShowingMenu();
    if (!shown->URL() || fs::file_size(shown->URL()->path(), ec) != kDocOpenSize) docOpenFail("a short document");
    shown->userDismissMenu();
    return seconds;
}

double docOpenThroughCurl(const std::string& base, const std::string& out) {
    const std::string command = "curl -sS -o '" + out + "' '" + base + kDocOpenURL + "'";
    const double seconds = bench::wallOf([&] {
        if (std::system(command.c_str()) != 0) docOpenFail("curl failed");
    });
    std::error_code ec;
    if (fs::file_size(out, ec) != kDocOpenSize) docOpenFail("curl's copy is short");
    fs::remove(out, ec);
    return seconds;
}

}  // namespace

int main() {
    char pattern[] = "/tmp/pelloran-bench-XXXXXX";
    const std::string home = ::mkdtemp(pattern);
    pf::Home::setRoot(home + "/home");
    const std::string library = home + "/library";
    fs::create_directories(library + "/Data/Docs");
    std::ofstream(library + "/library.json") << "{}";
    std::ofstream(library + "/Data/Docs/large.pdf").close();
    fs::resize_file(library + "/Data/Docs/large.pdf", kDocOpenSize);
    bool met = false;
    {
        pftest::SimDevice device(pftest::SimDevice::Options{library});
        if (!device.running()) docOpenFail("the simulated device did not start");
        pf::UITestDriver::reset();
        pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Pad);
        auto delegate = std::make_shared<VLPelloranAppDelegate>();
        VLAppDelegateProvider::setCurrent(delegate);
        auto connection = VLPelloranConnectionManager::sharedInstance();
        connection->installServices();
        connection->updateIP(device.address());
        connection->setServiceOK(1);
        (void)VLNetManager::sharedInstance();
        VLInstallTransfersDataManagerServices();
        pf::DocumentInteractionController::registerApplication("com.example.reader", {"public.data"});

        auto screen = VLCategoryViewController::create<VLDocumentsCategoryViewController>();
        pf::UITestDriver::showRoot(pf::NavigationController::create(screen));
        pf::UITestDriver::runUntilIdle();

        const std::string out = home + "/curl.out";
        const std::string base = device.baseURL();
        double screenSeconds = 0;
        int rounds = 0;
        auto r = bench::alternate(
            bench::pairs(),
            [&] {
                const double s = docOpenThroughTheScreen(*screen);
                screenSeconds += s;
                ++rounds;
                return static_cast<double>(kDocOpenSize) / s;
            },
            [&] { return static_cast<double>(kDocOpenSize) / docOpenThroughCurl(base, out); });
        met = bench::report("25 MiB document: tap to menu / curl -o, rate", r, 0.8, false);
        const double mean = screenSeconds / rounds;
        const double withWait = mean + VLCategoryViewController::kDocumentFetchDelaySeconds;
        const double curlRate = r.b / static_cast<double>(r.ratios.size());
        std::printf(
            "  tap to menu: mean %.3f s without the screen's 0.2-s wait, %.3f s with it (%.2fx curl's mean rate)\n",
            mean, withWait, static_cast<double>(kDocOpenSize) / withWait / curlRate);
        screen.reset();
        pf::UITestDriver::reset();
        VLDataManagerServicesProvider::setCurrent(nullptr);
    }
    std::error_code ec;
    fs::remove_all(home, ec);
    return met ? 0 : 1;
}
