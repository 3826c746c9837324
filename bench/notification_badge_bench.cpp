// The notification badge over Model.sqlite. Two comparisons, each in A B
// pairs (bench/Pairs.h), the median of the pair ratios printed:
//
// 1. One badge update end to end (updateNotificationsUI: the grouped count
//    of the connected device's open notifications, the look-ups for the
//    hidden rows and the stored activities, the snapshot of the running
//    work and the post, from the main queue), against the same grouped
//    count done as one prepared SQLite statement with the device ID bound,
//    over the same file. Stores of 10,000 and 50,000 notifications, mostly
//    activities over 5 devices. Target: at most 1.5x; the main thread's CPU
//    time per update under 16 ms at 10,000.
// 2. 1,000 finished transfers recorded as the file operations record them
//    (the activity adder, which saves after every add, and a badge update
//    each, coalesced), against 1,000 plain SQLite inserts of the same rows,
//    one transaction each. Target: at most 2x.
//
//   build/plain/bench/bench_notification_badge_bench    (PELLORAN_BENCH_PAIRS=5, PELLORAN_BENCH_UPDATES=200)
#include <sqlite3.h>

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Pairs.h"
#include "app/composition/VLComposeApplication.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLObjectModel.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/notifications/VLNotificationModel.h"
#include "app/notifications/VLNotificationUtils.h"
#include "app/notifications/VLNotificationsManager.h"
#include "app/notifications/VLNotificationsManagerNeighbours.h"
#include "app/toolkit/VLNotificationsButton.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/store/ManagedObjectContext.h"

namespace {

constexpr char kConnected[] = "UID-3";
constexpr int kDevices = 5;

long setting(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v ? std::max(1L, std::atol(v)) : fallback;
}

double threadCpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

/// The connected device, with its service up; nothing else known.
class BenchNeighbours : public VLNotificationsManagerAppNeighbours {
public:
    std::shared_ptr<pf::Observable> connectionManager() const override { return nullptr; }
    std::optional<std::string> UID() const override { return std::string(kConnected); }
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
    long retrieveNumberOfFileOperationRequests() const override { return 0; }
    pf::Array retrieveFileOperationRequestsConvertInDummyItems(bool) const override { return {}; }
};

/// A store of its own home, and a manager counting over it.
struct BadgeStore {
    std::string home;
    std::shared_ptr<VLPelloranAppDelegate> delegate;
    std::shared_ptr<VLNotificationsManager> manager;
    std::shared_ptr<pf::NotificationToken> token;
    long posts = 0;
    sqlite3* db = nullptr;

    explicit BadgeStore(const std::string& root, long notifications) : home(root) {
        std::filesystem::create_directories(home);
        pf::Home::setRoot(home);
        // The application as main composes it; the manager's neighbours are the bench's.
        delegate = VLComposeApplication(VLApplicationIdiom::phone);
        VLAppDelegateProvider::setCurrent(delegate);
        VLNotificationsManagerNeighboursProvider::setCurrent(std::make_shared<BenchNeighbours>());
        auto context = delegate->managedObjectContext();
        VLNotificationsPersistenceHandler handler;
        // One in ten is a message of some kind, open or complete; the rest are finished transfers.
        for (long i = 0; i < notifications; ++i) {
            const std::string device = i % 11 == 0 ? std::string() : "UID-" + std::to_string(1 + i % kDevices);
            if (i % 10 == 0) {
                const long type = 1 + (i / 10) % 4;
                handler.insertMessageNotification(
                    pf::Dictionary{{"notificationType", stringFromNotificationType(type)},
                                   {"notificationIdentifierType", stringFromNotificationIdentifierType(32)},
                                   {"deviceID", device},
                                   {"complete", (i / 10) % 3 == 0},
                                   {"title", "Notice " + std::to_string(i)},
                                   {"message", "Body"}},
                    context, false);
            } else {
                handler.insertActivityNotification(activity(i, device), context, false);
            }
            if (i % 5000 == 4999 && !context->save()) std::abort();
        }
        if (!context->save()) std::abort();
        context->reset();
        manager = std::make_shared<VLNotificationsManager>();
        token = pf::NotificationCenter::defaultCenter()->addObserverForName(
            kVLNotificationsUpdateCountNotification, nullptr, [this](const pf::Notification&) { ++posts; });
        if (sqlite3_open_v2((home + "/Documents/Model.sqlite").c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
            SQLITE_OK)
            std::abort();
        // The store's own durability (it writes ahead with normal syncs), so that
        // the inserts compared with it are not slowed by a stricter one.
        sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
        VLAppDelegateProvider::setCurrent(nullptr);
    }
    ~BadgeStore() {
        sqlite3_close(db);
        token.reset();
    }

    static pf::Dictionary activity(long i, const std::string& device) {
        return pf::Dictionary{{"notificationType", "kVLNotificationTypeActivity"},
                              {"notificationIdentifierType", "kVLNotificationIdentifierTypeCompleteActivity"},
                              {"activityType", stringFromActivityType(1 + i % 6)},
                              {"activityStatus", "kVLActivityStatusTypeComplete"},
                              {"complete", true},
                              {"deviceID", device},
                              {"nrOfSourceItems", 3},
                              {"nrOfCompleteItems", 3},
                              {"sourceFiles", "/static/Data/Videos/clip" + std::to_string(i) + ".mp4"},
                              {"completionTime", pf::Date::now()}};
    }

    void use() {
        pf::Home::setRoot(home);
        VLAppDelegateProvider::setCurrent(delegate);
    }

    /// Runs the main loop until `done` holds.
    template <typename Done>
    void runUntil(Done&& done) {
        while (!done())
            pf::RunLoop::main().runMode(pf::RunLoop::kDefaultMode, pf::Date::now().dateByAddingTimeInterval(1));
    }

    /// Wall seconds of `updates` badge updates, one after the other; the
    /// main thread's CPU seconds are added to `mainCpu`.
    double timeUpdates(long updates, double& mainCpu) {
        use();
        const double cpu0 = threadCpuSeconds();
        const double start = bench::wallSeconds();
        for (long u = 0; u < updates; ++u) {
            const long before = posts;
            manager->updateNotificationsUI();
            runUntil([&] { return posts > before; });
        }
        const double wall = bench::wallSeconds() - start;
        mainCpu += threadCpuSeconds() - cpu0;
        return wall;
    }

    /// Wall seconds of `updates` grouped counts as one prepared statement each.
    double timeStatements(long updates) {
        const double start = bench::wallSeconds();
        for (long u = 0; u < updates; ++u) {
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v2(db,
                                   "SELECT notificationType, COUNT(*) FROM VLGenericNotification "
                                   "WHERE (deviceID = ?1 OR deviceID = '') AND complete = 0 "
                                   "GROUP BY notificationType ORDER BY notificationType",
                                   -1, &st, nullptr) != SQLITE_OK)
                std::abort();
            sqlite3_bind_text(st, 1, kConnected, -1, SQLITE_STATIC);
            long long total = 0;
            while (sqlite3_step(st) == SQLITE_ROW) total += sqlite3_column_int64(st, 1);
            sqlite3_finalize(st);
            if (total < 0) std::abort();
        }
        return bench::wallSeconds() - start;
    }

    /// Wall seconds of recording `count` finished transfers as the file operations do.
    double timeRecords(long count, long from) {
        use();
        const double start = bench::wallSeconds();
        for (long i = 0; i < count; ++i) {
            if (!manager->addActivityNotification(1 + i % 6, 6, activity(from + i, kConnected))) std::abort();
            manager->updateNotificationsUI();
            if (i % 16 == 15) pf::RunLoop::main().runReadyWork();
        }
        const long before = posts;
        manager->updateNotificationsUI();
        runUntil([&] { return posts > before; });
        return bench::wallSeconds() - start;
    }

    /// Wall seconds of `count` inserts of the same rows, one transaction each.
    double timeInserts(long count, long from) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(
                db,
                "INSERT INTO VLGenericNotification (ent, opt, notificationType, notificationIdentifierType, "
                "detailDisplayType, actionType, deviceID, creationTime, completionTime, seen, complete, "
                "compulsory, activityType, activityStatus, activityProgress, nrOfSourceItems, "
                "nrOfCompleteItems, sourceFiles) VALUES (?1, 1, 5, 38, 0, 0, ?2, ?3, ?3, 0, 1, 0, ?4, 6, "
                "0, 3, 3, ?5)",
                -1, &st, nullptr) != SQLITE_OK)
            std::abort();
        const long long entity = entityNumber();
        const double start = bench::wallSeconds();
        for (long i = 0; i < count; ++i) {
            sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
            const std::string file = "/static/Data/Videos/clip" + std::to_string(from + i) + ".mp4";
            sqlite3_bind_int64(st, 1, entity);
            sqlite3_bind_text(st, 2, kConnected, -1, SQLITE_STATIC);
            sqlite3_bind_double(st, 3, pf::Date::now().timeIntervalSinceReferenceDate());
            sqlite3_bind_int64(st, 4, 1 + i % 6);
            sqlite3_bind_text(st, 5, file.c_str(), -1, SQLITE_TRANSIENT);
            if (sqlite3_step(st) != SQLITE_DONE) std::abort();
            sqlite3_reset(st);
            sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        }
        sqlite3_finalize(st);
        return bench::wallSeconds() - start;
    }

    long long entityNumber() {
        sqlite3_stmt* st = nullptr;
        long long ent = 0;
        if (sqlite3_prepare_v2(db, "SELECT ent FROM VLGenericNotification WHERE activityType > 0 LIMIT 1", -1, &st,
                               nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            ent = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return ent;
    }
};

}  // namespace

int main() {
    pf::RunLoop::designateMainThread();
    char pattern[] = "/tmp/pelloran-bench-XXXXXX";
    const std::string root = ::mkdtemp(pattern);
    const int pairs = bench::pairs();
    const long updates = setting("PELLORAN_BENCH_UPDATES", 200);
    bool met = true;
    for (long size : {10000L, 50000L}) {
        BadgeStore store(root + "/badge-" + std::to_string(size), size);
        double mainCpu = 0;
        long measured = 0;
        const bench::Ratios r = bench::alternate(
            pairs,
            [&] {
                ++measured;
                return store.timeUpdates(updates, mainCpu);
            },
            [&] { return store.timeStatements(updates); });
        const double msPerUpdate = 1e3 * r.a / static_cast<double>(pairs * updates);
        const double mainMs = 1e3 * mainCpu / static_cast<double>(measured * updates);
        std::printf(
            "  %ld notifications: %.3f ms per update end to end, %.3f ms main-thread CPU, %.3f ms per statement\n",
            size, msPerUpdate, mainMs, 1e3 * r.b / static_cast<double>(pairs * updates));
        met &= bench::report("badge update vs one grouped statement, " + std::to_string(size), r, 1.5, true);
        if (size == 10000) {
            const bool mainMet = mainMs < 16;
            std::printf("%-56s %.3f ms; target < 16 ms: %s\n", "main-thread time per update, 10000", mainMs,
                        mainMet ? "met" : "NOT MET");
            met &= mainMet;
        }
    }
    {
        BadgeStore store(root + "/records", 1000);
        long from = 100000;
        const long records = 1000;
        const bench::Ratios r = bench::alternate(
            pairs,
            [&] {
                from += records;
                return store.timeRecords(records, from);
            },
            [&] {
                from += records;
                return store.timeInserts(records, from);
            });
        std::printf("  1000 records: %.2f ms recorded, %.2f ms inserted\n", 1e3 * r.a / pairs, 1e3 * r.b / pairs);
        met &= bench::report("1000 finished transfers vs 1000 single inserts", r, 2.0, true);
    }
    VLAppDelegateProvider::setCurrent(nullptr);
    VLNotificationsManagerNeighboursProvider::setCurrent(nullptr);
    std::filesystem::remove_all(root);
    return met ? 0 : 1;
}
