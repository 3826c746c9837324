// The tablet's folder screen, A B A B (bench/Pairs.h), the median of the
// pair ratios printed with min and max:
// 1. A local folder of 5,000 real files opened in the folder screen until
//    its first rows are on screen (A), against the local content manager's
//    listing call alone on the same folder, in the screen's order (B).
//    Target: at most 1.5x. The same against `ls -l` on the folder: at most 2x.
// 2. A device folder of 5,000 files on the simulated device paged by the
//    folder screen from its first page to its end (A), against curl fetching
//    the same page URLs one after another with the app's request headers (B),
//    as page rates. Target: at least 0.8x curl's rate. The app's time runs
//    from its first request to its last page; curl's is its whole run.
//
//   scripts/build plain --target bench_tablet_folders_bench
//   bash bench/tablet_folders.sh          (PELLORAN_BENCH_PAIRS=5 by default;
//                                          PELLORAN_BENCH_PART=1 or 2 runs one part)

#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Pairs.h"
#include "app/composition/VLComposeApplication.h"
#include "app/connection/VLAPIVersionsManager.h"
#include "app/connection/VLPelloranConnectionManager.h"
#include "app/connection/VLPelloranNetworkItem.h"
#include "app/content/VLContentHandler.h"
#include "app/content/VLDisplayProxy.h"
#include "app/content/VLFetchKeys.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLFolderItem.h"
#include "app/core/VLLocalContentManager.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/VLConstants.h"
#include "app/netmanager/VLNetManager.h"
#include "app/tablet/VLFolderCategoryViewController.h"
#include "app/webservice/VLPingAPI.h"
#include "app/webservice/VLWebServiceEngineLink.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/RunLoop.h"
#include "platform/store/ManagedObjectContext.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"
#include "support/SimDevice.h"

namespace {

namespace fs = std::filesystem;
constexpr int kFolderFiles = 5000;

/// A request for a page of a folder's files.
bool foldersIsPage(const pftest::SimDeviceRequest& r) {
    return r.endpoint == "folderViewAllFiles.psp" || r.endpoint == "folderViewSpecific.psp";
}

[[noreturn]] void foldersFail(const std::string& why) {
    std::fprintf(stderr, "tablet_folders: %s\n", why.c_str());
    std::exit(1);
}

void foldersFill(const fs::path& folder) {
    fs::create_directories(folder);
    for (int i = 0; i < kFolderFiles; ++i) std::ofstream(folder / ("file" + std::to_string(i) + ".txt")) << i;
}

/// The main loop and the store's queue have nothing left to do.
void foldersSettle() {
    VLContentHandler::contentHandlerManagedObjectContext()->performBlockAndWait([] {});
    if (auto app = VLAppDelegateProvider::current()) app->managedObjectContext()->performBlockAndWait([] {});
    while (pf::RunLoop::main().runReadyWork()) {
    }
    pf::UITestDriver::runUntilIdle();  // the table's reload and display pass
}

/// The screen's rows are on screen: its listing is in and the table drew cells.
bool foldersRowsShown(VLCategoryViewController& screen, long expected) {
    return screen.dataHelper().allCount() == expected && !screen.fetchContentHandler()->fetchingContent() &&
           screen.tableView() && !screen.tableView()->visibleCells().empty();
}

/// A folder screen on the window, of the device or local tree, at the folder.
std::shared_ptr<VLFolderCategoryViewController> foldersShow(bool local, const std::shared_ptr<VLFolderItem>& folder,
                                                            std::shared_ptr<pf::Window>& window) {
    auto screen = VLFolderCategoryViewController::create();
    screen->setIsLocalContent(local);
    if (folder) screen->fileOperationProxy()->setCurrentFolder(folder);
    window = pf::UITestDriver::showRoot(pf::NavigationController::create(screen));
    return screen;
}

void foldersClose(std::shared_ptr<pf::Window>& window) {
    if (!window) return;
    window->setRootViewController(nullptr);
    window->setHidden(true);
    window.reset();
    pf::UITestDriver::advance(1);  // animations end
    foldersSettle();
}

/// Opened to its visible rows, in seconds of the wall clock.
double foldersOpenLocal(const std::shared_ptr<VLFolderItem>& folder) {
    std::shared_ptr<pf::Window> window;
    std::shared_ptr<VLFolderCategoryViewController> screen;
    const double seconds = bench::wallOf([&] {
        screen = foldersShow(true, folder, window);
        for (int round = 0; !foldersRowsShown(*screen, kFolderFiles); ++round) {
            if (round > 100000) foldersFail("the local folder never showed its rows");
            foldersSettle();
        }
    });
    foldersClose(window);
    return seconds;
}

/// The plain library call the screen's listing makes, in the screen's order.
double foldersListLocal(const std::string& path, long mode, long criteria) {
    std::size_t count = 0;
    const double seconds = bench::wallOf([&] {
        count = VLLocalContentManager::sharedInstance()->fetchLocalContentInFolder(path, mode, criteria).size();
    });
    if (count != static_cast<std::size_t>(kFolderFiles)) foldersFail("the listing call missed files");
    return seconds;
}

/// `ls -l` over the same folder, its listing thrown away: what a person's own
/// look at the folder costs.
double foldersLs(const std::string& path) {
    return bench::wallOf([&] {
        pid_t child = 0;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        std::string program = "ls", option = "-l", folder = path;
        char* argv[] = {program.data(), option.data(), folder.data(), nullptr};
        const int spawned = ::posix_spawnp(&child, "ls", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        if (spawned != 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            foldersFail("ls -l failed");
    });
}

struct FoldersPaged {
    double seconds = 0;
    long pages = 0;
};

/// The device's one partition, a folder of files, paged by the root folder
/// screen (one partition shows its contents) from its first page to its end.
FoldersPaged foldersPageDevice(pftest::SimDevice& device) {
    // The screen's first page then drops the pages stored by the round before.
    storeOverallPersistentFetchCount(21);
    device.clearRequests();
    std::shared_ptr<pf::Window> window;
    std::shared_ptr<VLFolderCategoryViewController> screen;
    // Until the listing has its count (the partitions may come first) and no page is on its way.
    auto settled = [&] {
        foldersSettle();
        for (int waits = 0; screen->fetchContentHandler()->fetchingContent() || screen->dataHelper().allCount() == 0;
             ++waits) {
            if (waits > 2400) foldersFail("a page did not come");
            pf::RunLoop::main().runMode(pf::RunLoop::kDefaultMode, pf::Date::now().dateByAddingTimeInterval(0.05));
            foldersSettle();
        }
    };
    FoldersPaged out;
    out.seconds = bench::wallOf([&] {
        screen = foldersShow(false, nullptr, window);
        settled();
        while (screen->nextPageAvailable()) {
            if (!screen->getNextPage()) foldersFail("the next page was not asked");
            settled();
        }
    });
    if (screen->dataHelper().allCount() != kFolderFiles) foldersFail("the device's count is not the folder's");
    for (const auto& r : device.requests()) out.pages += foldersIsPage(r) ? 1 : 0;
    const long expected = (kFolderFiles + screen->pageSize() - 1) / screen->pageSize();
    if (out.pages < expected) foldersFail("fewer pages asked than the folder holds");
    foldersClose(window);
    return out;
}

/// A curl configuration asking what the app asked in a round, with its headers.
std::string foldersCurlConfig(pftest::SimDevice& device, const fs::path& path) {
    const std::vector<pftest::SimDeviceRequest> pages = device.requests();
    if (pages.empty()) foldersFail("nothing was asked");
    for (const auto& r : pages) {
        if (r.method != "GET") foldersFail("the app sent a " + r.method);
    }
    std::ofstream config(path);
    for (const auto& [name, value] : pages.front().headers) {
        if (name == "Host" || name == "host") continue;
        config << "header = \"" << name << ": " << value << "\"\n";
    }
    for (const auto& r : pages) config << "url = \"" << device.baseURL() << r.target << "\"\noutput = \"/dev/null\"\n";
    return path.string();
}

double foldersCurl(const std::string& config) {
    const std::string command = "curl -sS --fail -K '" + config + "'";
    return bench::wallOf([&] {
        if (std::system(command.c_str()) != 0) foldersFail("curl failed");
    });
}

/// The application's road to the device: the service up, as after a good keep-alive.
bool foldersConnect(const std::string& address) {
    VLWebServiceLinkFactoryProvider::setCurrent(std::make_shared<VLWebServiceEngineLinkFactory>());
    VLAPIVersionsManager::sharedInstance()->installServices();
    auto connection = VLPelloranConnectionManager::sharedInstance();
    connection->installServices();
    VLNetManager::sharedInstance()->installServices();
    connection->updateIP(address);
    connection->startPingRequestFinishedWithResult(pf::Dictionary{
        {kVLPingAPIResultKey, kAPI_PING_OK}, {kVLPingAPIUIDKey, "BENCH-UID"}, {kVLPingAPIRevisionKey, "2.1.7"}});
    VLNetManager::sharedInstance()->cancelPing();
    VLNetManager::sharedInstance()->cancelWakeUpPing();
    connection->setCurrentDevice(std::make_shared<VLPelloranNetworkItem>());
    return connection->serviceOK() == 1;
}

}  // namespace

int main() {
    char pattern[] = "/tmp/pelloran-bench-XXXXXX";
    const std::string root = ::mkdtemp(pattern);
    pf::Home::setRoot(root + "/home");
    const fs::path library = fs::path(root) / "library";
    foldersFill(library / "Data" / "Big");
    std::ofstream(library / "library.json") << "{}";
    const fs::path local = fs::path(pf::Home::documents()) / "Big";
    foldersFill(local);
    bool met = true;
    {
        pftest::SimDevice device(pftest::SimDevice::Options{library.string()});
        if (!device.running()) foldersFail("the simulated device did not start");
        pf::UITestDriver::reset();
        // The screens measured are the application's as main composes it.
        auto delegate = VLComposeApplication(VLApplicationIdiom::tablet);
        (void)delegate->persistentStoreCoordinator();
        VLAppDelegateProvider::setCurrent(delegate);
        VLContentHandler::resetContentHandlerManagedObjectContext();
        if (!foldersConnect(device.address())) foldersFail("the service is not up");

        // PELLORAN_BENCH_PART=1 or 2 runs only that part.
        const char* only = std::getenv("PELLORAN_BENCH_PART");
        const std::string part = only ? only : "";

        // 1. The local folder.
        if (part != "2") {
            auto localFolder = VLFolderItem::folderWithName(std::string("Big"), local.string());
            long mode = 0, criteria = 0;
            {
                std::shared_ptr<pf::Window> window;
                auto screen = foldersShow(true, localFolder, window);
                mode = screen->displayProxy()->contentOrderMode();
                criteria = screen->displayProxy()->contentOrderCriteria();
                foldersClose(window);
            }
            auto opened = bench::alternate(
                bench::pairs(), [&] { return foldersOpenLocal(localFolder); },
                [&] { return foldersListLocal(local.string(), mode, criteria); });
            met &= bench::report("5,000-file local folder: screen to rows / listing call", opened, 1.5, true);
            const double n = static_cast<double>(opened.ratios.size());
            std::printf("  screen %.1f ms, listing call %.1f ms (means)\n", 1e3 * opened.a / n, 1e3 * opened.b / n);
            auto listed = bench::alternate(
                bench::pairs(), [&] { return foldersOpenLocal(localFolder); },
                [&] { return foldersLs(local.string()); });
            met &= bench::report("5,000-file local folder: screen to rows / ls -l", listed, 2.0, true);
            const double m = static_cast<double>(listed.ratios.size());
            std::printf("  screen %.1f ms, ls -l %.1f ms (means)\n", 1e3 * listed.a / m, 1e3 * listed.b / m);
        }

        // 2. The device folder.
        if (part != "1") {
            (void)foldersPageDevice(device);  // the partitions are read once
            const FoldersPaged first = foldersPageDevice(device);
            const std::string config = foldersCurlConfig(device, fs::path(root) / "pages.txt");
            const long pages = first.pages;
            std::printf("  a round asks %zu requests, %ld of them pages of files\n", device.requests().size(), pages);
            double appSeconds = 0, curlSeconds = 0;
            auto paged = bench::alternate(
                bench::pairs(),
                [&] {
                    const FoldersPaged run = foldersPageDevice(device);
                    if (run.pages != pages) foldersFail("a round asked another number of pages");
                    appSeconds += run.seconds;
                    return static_cast<double>(run.pages) / run.seconds;
                },
                [&] {
                    const double s = foldersCurl(config);
                    curlSeconds += s;
                    return static_cast<double>(pages) / s;
                });
            met &= bench::report("5,000-file device folder paged to its end / curl, page rate", paged, 0.8, false);
            const double rounds = static_cast<double>(paged.ratios.size() + 1);
            std::printf("  %ld pages; per page: screen %.1f ms, curl %.1f ms (means)\n", pages,
                        1e3 * appSeconds / rounds / static_cast<double>(pages),
                        1e3 * curlSeconds / rounds / static_cast<double>(pages));
        }

        VLNetManager::sharedInstance()->cancelAllButPing();
        VLNetManager::sharedInstance()->cancelWakeUpPing();
        VLWebServiceLinkFactoryProvider::setCurrent(nullptr);
        pf::UITestDriver::reset();
        VLContentHandler::resetContentHandlerManagedObjectContext();
        VLAppDelegateProvider::setCurrent(nullptr);
    }
    std::error_code ec;
    fs::remove_all(root, ec);
    std::printf("%s\n", met ? "PASS" : "FAIL");
    return met ? 0 : 1;
}
