// The notifications panel over Model.sqlite, in A B pairs (bench/Pairs.h),
// the median of the pair ratios printed: the main thread's CPU time of one
// observed progress event on the main panel (the refetch of its 500 stored
// notifications and of the 200 running downloads behind its group row, and
// the table told of what changed), against a plain SQLite fetch of the same
// 500 rows in the same order, every column read, from the same file.
// Target: at most 2x. Then a finished operation's three notices in
// one turn (progress, finished, count), which the panel refetches once,
// against three plain fetches.
//
//   build/plain/bench/bench_notifications_panel_bench    (PELLORAN_BENCH_PAIRS=5, PELLORAN_BENCH_EVENTS=20)
#include <sqlite3.h>

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Pairs.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLObjectModel.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/notifications/VLDummyActivityItem.h"
#include "app/notifications/VLNotificationConstants.h"
#include "app/notifications/VLNotificationModel.h"
#include "app/notifications/VLNotificationUtils.h"
#include "app/notifications/VLNotificationsManager.h"
#include "app/notifications/VLNotificationsManagerNeighbours.h"
#include "app/notifications/VLNotificationsViewController.h"
#include "app/toolkit/VLNotificationsButton.h"
#include "app/foundation/VLConstants.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/store/ManagedObjectContext.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/UITestDriver.h"
#include "support/app/ScreenSeamDoubles.h"

namespace {

constexpr char kPanelDevice[] = "UID-3";
constexpr long kStoredRows = 500;
constexpr long kRunningRows = 200;

long panelSetting(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v ? std::max(1L, std::atol(v)) : fallback;
}

double panelThreadCpu() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

/// The connected device with its service up; no file operations, no offer.
class PanelNeighbours : public VLNotificationsManagerAppNeighbours {
public:
    std::shared_ptr<pf::Observable> connectionManager() const override { return nullptr; }
    std::optional<std::string> UID() const override { return std::string(kPanelDevice); }
    long serviceOK() const override { return 1; }
    bool wifiUP() const override { return true; }
    bool isConnectedToNASDevice() const override { return false; }
    bool isQuillonDevice() const override { return false; }
    std::string currentDeviceName() const override { return "Bench drive"; }
    std::string connectedZRVModelName() const override { return "Bench"; }
    bool isUploadSupported() const override { return true; }
    bool isGetCloudAuthUrlSupported() const override { return false; }
    bool isGetCloudStatusSupported() const override { return false; }
    bool isGetDropboxStatusSupported() const override { return false; }
    bool isLoggedIn(long) const override { return false; }
    bool isDuringGettingStartedFlow() const override { return false; }
    bool ratingConditionsHaveBeenMet() const override { return false; }
    long retrieveNumberOfFileOperationRequests() const override { return 0; }
    pf::Array retrieveFileOperationRequestsConvertInDummyItems(bool) const override { return {}; }
    bool shouldDisplayFerrowynOption() const override { return false; }
};

/// 200 downloads running.
class PanelTransfers : public NullNotificationTransfers {
public:
    PanelTransfers() {
        for (long i = 0; i < kRunningRows; ++i)
            rows.push_back(pf::Value(VLDummyActivityItem::dummyActivityItemWithType(
                kVLActivityTypeDownload, kVLActivityStatusTypeInProgress, 0.5,
                pf::Dictionary{{"title", "clip" + std::to_string(i) + ".mp4"}})));
    }
    long retrieveNumberOfDownloadRequests() const override { return kRunningRows; }
    pf::Array retrieveDownloadRequestsConvertInDummyItems(bool, bool) override { return rows; }
    pf::Array rows;
};

struct PanelStore {
    std::string home;
    std::shared_ptr<VLPelloranAppDelegate> delegate;
    std::shared_ptr<VLNotificationsViewController> panel;
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;

    explicit PanelStore(const std::string& root) : home(root) {
        std::filesystem::create_directories(home);
        pf::Home::setRoot(home);
        delegate = std::make_shared<VLPelloranAppDelegate>();
        VLAppDelegateProvider::setCurrent(delegate);
        auto context = delegate->managedObjectContext();
        VLNotificationsPersistenceHandler handler;
        for (long i = 0; i < kStoredRows; ++i) {
            // Alerts, warnings, tasks and lessons of the device or of none, all open.
            const long type = 1 + i % 4;
            handler.insertMessageNotification(
                pf::Dictionary{{"notificationType", stringFromNotificationType(type)},
                               {"notificationIdentifierType", stringFromNotificationIdentifierType(32)},
                               {"deviceID", i % 7 == 0 ? std::string() : std::string(kPanelDevice)},
                               {"complete", false},
                               {"title", "Notice " + std::to_string(i)},
                               {"message", "A notice of the bench, long enough to take two lines in its row."}},
                context, false);
        }
        if (!context->save()) std::abort();
        // The manager seeds rows of its own: the panel lists what is stored then.
        VLNotificationsManager::sharedInstance();
        pf::UITestDriver::runUntilIdle();
        panel = VLNotificationsViewController::create();
        panel->setContentType(kVLNotificationsContentTypeMain);
        pf::UITestDriver::showRoot(std::make_shared<pf::NavigationController>(panel));
        pf::UITestDriver::runUntilIdle();
        if (panel->dataSourceArray().size() < static_cast<std::size_t>(kStoredRows)) std::abort();
        if (sqlite3_open_v2((home + "/Documents/Model.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) !=
            SQLITE_OK)
            std::abort();
    }
    ~PanelStore() {
        sqlite3_finalize(statement);
        sqlite3_close(db);
    }

    /// Main-thread CPU seconds of `events` observed progress events, each in a turn of its own,
    /// refetched and laid out; with `burst` each comes with the two a finished operation brings.
    double timeEvents(long events, bool burst = false) {
        const double start = panelThreadCpu();
        auto center = pf::NotificationCenter::defaultCenter();
        for (long e = 0; e < events; ++e) {
            center->postNotificationName(kVLFileOperationGetProgressNotification);
            if (burst) {
                center->postNotificationName(kVLFileOperationsFinishedNotification);
                center->postNotificationName(kVLNotificationsUpdateCountNotification);
            }
            pf::UITestDriver::runUntilIdle();
        }
        return panelThreadCpu() - start;
    }

    /// Main-thread CPU seconds of `events` fetches of the same rows through the manager alone.
    double timeManagerFetches(long events) {
        const double start = panelThreadCpu();
        for (long e = 0; e < events; ++e)
            if (VLNotificationsManager::sharedInstance()->fetchNonActivityNotifications(true).size() < kStoredRows)
                std::abort();
        return panelThreadCpu() - start;
    }

    /// CPU seconds of `events` fetches of the panel's stored rows in its order, every column read.
    double timeFetches(long events) {
        if (!statement &&
            sqlite3_prepare_v2(db,
                               "SELECT * FROM VLGenericNotification WHERE notificationType != 5 "
                               "AND (deviceID = ?1 OR deviceID = '' OR deviceID IS NULL) AND complete = 0 "
                               "ORDER BY notificationType, notificationIdentifierType, creationTime DESC",
                               -1, &statement, nullptr) != SQLITE_OK)
            std::abort();
        const double start = panelThreadCpu();
        long long bytes = 0;
        for (long e = 0; e < events; ++e) {
            sqlite3_bind_text(statement, 1, kPanelDevice, -1, SQLITE_STATIC);
            long rows = 0;
            while (sqlite3_step(statement) == SQLITE_ROW) {
                ++rows;
                for (int c = 0, n = sqlite3_column_count(statement); c < n; ++c) {
                    if (sqlite3_column_type(statement, c) == SQLITE_TEXT) {
                        bytes += sqlite3_column_bytes(statement, c);
                    } else {
                        bytes += sqlite3_column_int64(statement, c) & 1;
                    }
                }
            }
            sqlite3_reset(statement);
            if (rows < kStoredRows) std::abort();
        }
        if (bytes < 0) std::abort();
        return panelThreadCpu() - start;
    }
};

}  // namespace

int main() {
    pf::RunLoop::designateMainThread();
    char pattern[] = "/tmp/pelloran-bench-XXXXXX";
    const std::string root = ::mkdtemp(pattern);
    const int pairs = bench::pairs();
    const long events = panelSetting("PELLORAN_BENCH_EVENTS", 20);
    VLAddObjectModelEntityAdder(VLAddNotificationModelEntities);
    VLNotificationsManagerNeighboursProvider::setCurrent(std::make_shared<PanelNeighbours>());
    auto transfers = std::make_shared<PanelTransfers>();
    VLNotificationTransfersProvider::setCurrent(transfers);
    pf::UITestDriver::reset();
    bool met = true;
    {
        PanelStore store(root + "/panel");
        const bench::Ratios r = bench::alternate(
            pairs, [&] { return store.timeEvents(events); }, [&] { return store.timeFetches(events); });
        const double perEvent = 1e3 * r.a / static_cast<double>(pairs * events);
        const double perFetch = 1e3 * r.b / static_cast<double>(pairs * events);
        std::printf("  %zu rows listed: %.3f ms main-thread CPU per event, %.3f ms per plain fetch\n",
                    store.panel->dataSourceArray().size(), perEvent, perFetch);
        std::printf("  of which the manager's fetch: %.3f ms\n",
                    1e3 * store.timeManagerFetches(events) / static_cast<double>(events));
        met &= bench::report("panel refetch per progress event vs plain SQLite fetch", r, 2.0, true);
        // A finished operation's three notices in one turn: one refetch for all of them.
        const bench::Ratios burst = bench::alternate(
            pairs, [&] { return store.timeEvents(events, true); }, [&] { return store.timeFetches(3 * events); });
        std::printf("  three notices in one turn: %.3f ms main-thread CPU\n",
                    1e3 * burst.a / static_cast<double>(pairs * events));
        met &= bench::report("three notices in one turn vs three plain SQLite fetches", burst, 3.0, true);
    }
    pf::UITestDriver::reset();
    // The rows go before their provider: a row leaving asks the provider for the transfers.
    transfers->rows.clear();
    VLNotificationsManager::resetSharedInstance();
    VLAppDelegateProvider::setCurrent(nullptr);
    VLNotificationTransfersProvider::setCurrent(nullptr);
    VLNotificationsManagerNeighboursProvider::setCurrent(nullptr);
    std::filesystem::remove_all(root);
    return met ? 0 : 1;
}
