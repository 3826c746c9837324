// The moments cache's writes at scale. A 1,000-day list of days from the
// simulated device's generated library (180 photos a day) is stored first;
// then 50 day pages of 180 items, taken from the device beforehand, go
// through the threaded context into the SQLite store one after the other,
// each waited for (its main-context save included). Against: the same rows
// written with hand-written prepared statements, one transaction per page
// (the anchor). Wall-clock time of the 50 pages, A B A B; target at most 2x.
// Printed beside it: the longest the main thread was kept from answering
// during the pages (a probe posts to it every millisecond), and the cost of
// the specified save after each item against one save per page (when above
// 1.5x, the cache saves once per page).
//
//   build/plain/bench/bench_moments_cache_bench   (build it first; PELLORAN_BENCH_PAIRS=5;
//   PELLORAN_BENCH_STORE_ONLY=1 runs the store's side once, for a profiler)

#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Pairs.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLItemServices.h"
#include "app/core/VLMomentsDateSummary.h"
#include "app/core/VLObjectModel.h"
#include "app/moments/VLMomentsPersistencer.h"
#include "app/moments/VLMomentsProxy.h"
#include "platform/foundation/FileManager.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/RunLoop.h"
#include "support/SimDevice.h"

namespace {

constexpr int kDays = 1000;
constexpr int kPages = 50;
constexpr int kPageItems = 180;
const std::string kKey = "BENCH-SERIAL";

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::exit(1);
}

void waitFor(const bool& done) {
    while (!done) pf::RunLoop::main().runMode(pf::RunLoop::kDefaultMode, pf::Date::distantFuture());
}

std::string freshFolder() {
    char pattern[] = "/tmp/pelloran-moments-bench-XXXXXX";
    const char* made = ::mkdtemp(pattern);
    if (!made) fail("no temporary folder");
    return made;
}

/// How long the main thread keeps a posted block waiting, at most, while it runs.
class MainStallProbe {
public:
    MainStallProbe() : state_(std::make_shared<State>()) {
        thread_ = std::thread([state = state_] {
            std::unique_lock lock(state->mutex);
            while (state->running) {
                const auto posted = std::chrono::steady_clock::now();
                auto answered = std::make_shared<bool>(false);
                lock.unlock();
                pf::RunLoop::main().perform([state, posted, answered] {
                    const double waited =
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - posted).count();
                    std::lock_guard l(state->mutex);
                    state->longest = std::max(state->longest, waited);
                    *answered = true;
                    state->changed.notify_all();
                });
                lock.lock();
                state->changed.wait(lock, [&] { return *answered || !state->running; });
                state->changed.wait_for(lock, std::chrono::milliseconds(1), [&] { return !state->running; });
            }
        });
    }
    ~MainStallProbe() { stop(); }
    double stop() {
        {
            std::lock_guard lock(state_->mutex);
            state_->running = false;
        }
        state_->changed.notify_all();
        if (thread_.joinable()) thread_.join();
        std::lock_guard lock(state_->mutex);
        return state_->longest;
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable changed;
        bool running = true;
        double longest = 0;
    };
    std::shared_ptr<State> state_;
    std::thread thread_;
};

struct DevicePages {
    pf::Dictionary summary;
    std::vector<std::pair<std::string, pf::Array>> pages;
};

DevicePages readFromDevice(const VLMomentsProxyPtr& proxy) {
    DevicePages out;
    bool done = false;
    std::optional<VLMomentsSummaryAnswer> answer;
    proxy->getMomentsSummaryWithcompletion([&](const std::optional<VLMomentsSummaryAnswer>& a) {
        answer = a;
        done = true;
    });
    waitFor(done);
    if (!answer || answer->dateSummary.size() != static_cast<std::size_t>(kDays)) fail("no 1,000-day list of days");
    out.summary = answer->data;
    for (int i = 0; i < kPages; ++i) {
        const std::string day = answer->dateSummary[static_cast<std::size_t>(i)]["date"].stringValue();
        pf::Dictionary page{{"date", day}, {"datesCheckValue", 1}, {"offset", 0}, {"count", kPageItems}};
        done = false;
        std::optional<pf::Array> items;
        proxy->getMomentDetailsWithArgumentsDictionary(
            page, [&](const std::optional<pf::Dictionary>&, const pf::Value&, const std::optional<pf::Array>& got) {
                items = got;
                done = true;
            });
        waitFor(done);
        if (!items || items->size() != static_cast<std::size_t>(kPageItems)) fail("a day page did not come whole");
        out.pages.emplace_back(day, std::move(*items));
    }
    return out;
}

struct Run {
    double seconds = 0;
    double longestMainBlock = 0;
    /// The 1,000-day list stored first (not part of the measure).
    double summarySeconds = 0;
};

/// The pages through the persistencer into a new store.
Run throughTheStore(const DevicePages& device, bool savesPerItem) {
    const std::string folder = freshFolder();
    pf::Home::setRoot(folder);
    auto delegate = std::make_shared<VLPelloranAppDelegate>(VLCreateObjectModel);
    VLAppDelegateProvider::setCurrent(delegate);
    if (!delegate->persistentStoreCoordinator()) fail("no store");
    VLMomentsSetSavesPerItem(savesPerItem);
    bool done = false;
    Run run;
    run.summarySeconds = bench::wallOf([&] {
        VLMomentsPersistencer::updateCoreDataWithRootDictionary(device.summary, kKey,
                                                                [&](const std::optional<std::vector<std::string>>&) {
                                                                    done = true;
                                                                });
        waitFor(done);
    });
    MainStallProbe probe;
    run.seconds = bench::wallOf([&] {
        for (const auto& [day, items] : device.pages) {
            done = false;
            VLMomentsPersistencer::updateMomentsDateString(day, items, kKey, [&] { done = true; });
            waitFor(done);
        }
    });
    run.longestMainBlock = probe.stop();
    auto held = VLMomentsPersistencer::sortedDateItemsForDate(device.pages.back().first, kKey);
    if (!held || held->size() != static_cast<std::size_t>(kPageItems)) fail("the store did not hold the last page");
    VLMomentsSetSavesPerItem(true);
    VLAppDelegateProvider::setCurrent(nullptr);
    delegate.reset();
    (void)pf::FileManager::defaultManager()->removeItemAtPath(folder);
    return run;
}

void exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) fail(message ? message : sql);
}

/// The same rows with prepared statements, a transaction per page.
Run throughSQLite(const DevicePages& device) {
    const std::string folder = freshFolder();
    sqlite3* db = nullptr;
    if (sqlite3_open((folder + "/anchor.sqlite").c_str(), &db) != SQLITE_OK) fail("no database");
    exec(db, "PRAGMA journal_mode=WAL");
    exec(db, "CREATE TABLE root (pk INTEGER PRIMARY KEY, key TEXT, count INTEGER, checkValue INTEGER)");
    exec(db, "CREATE TABLE day (pk INTEGER PRIMARY KEY, root INTEGER, date TEXT, itemsCount INTEGER, "
             "checkValue INTEGER, topItems TEXT)");
    exec(db, "CREATE INDEX dayDate ON day(date)");
    exec(db, "CREATE TABLE item (pk INTEGER PRIMARY KEY, day INTEGER, uid TEXT, url TEXT, thumbUrl TEXT, "
             "title TEXT, name TEXT, date TEXT, duration REAL, orientation TEXT, type TEXT, typeId INTEGER, "
             "contentType INTEGER, selected INTEGER, downloading INTEGER)");
    exec(db, "CREATE INDEX itemUid ON item(uid)");
    exec(db, "BEGIN");
    exec(db, "INSERT INTO root (key, count, checkValue) VALUES ('BENCH-SERIAL', 1000, 1)");
    sqlite3_stmt* dayInsert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO day (root, date, itemsCount, checkValue, topItems) VALUES (1, ?, ?, ?, ?)", -1,
                       &dayInsert, nullptr);
    for (const pf::Value& entry : *device.summary["dateSummary"].array()) {
        sqlite3_bind_text(dayInsert, 1, entry["date"].stringValue().c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(dayInsert, 2, entry["itemsCount"].integerValue());
        sqlite3_bind_int64(dayInsert, 3, entry["momentDetailsCheckValue"].integerValue());
        sqlite3_bind_text(dayInsert, 4, entry["momentsTopItemsCheckValue"].stringValue().c_str(), -1,
                          SQLITE_TRANSIENT);
        sqlite3_step(dayInsert);
        sqlite3_reset(dayInsert);
    }
    sqlite3_finalize(dayInsert);
    exec(db, "COMMIT");

    sqlite3_stmt* dayOf = nullptr;
    sqlite3_prepare_v2(db, "SELECT pk FROM day WHERE root = 1 AND date = ?", -1, &dayOf, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO item (day, uid, url, thumbUrl, title, name, date, duration, orientation, type, "
                       "typeId, contentType, selected, downloading) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0)",
                       -1, &insert, nullptr);
    auto text = [&](int column, const pf::Value& v) {
        sqlite3_bind_text(insert, column, v.stringValue().c_str(), -1, SQLITE_TRANSIENT);
    };
    Run run;
    run.seconds = bench::wallOf([&] {
        for (const auto& [day, items] : device.pages) {
            const auto start = std::chrono::steady_clock::now();
            exec(db, "BEGIN");
            sqlite3_bind_text(dayOf, 1, day.c_str(), -1, SQLITE_TRANSIENT);
            const sqlite3_int64 dayKey = sqlite3_step(dayOf) == SQLITE_ROW ? sqlite3_column_int64(dayOf, 0) : 0;
            sqlite3_reset(dayOf);
            for (const pf::Value& item : items) {
                sqlite3_bind_int64(insert, 1, dayKey);
                text(2, item["UID"]);
                text(3, item["url"]);
                text(4, item["thumbUrl"]);
                text(5, item["title"]);
                text(6, item["name"]);
                text(7, item["date"]);
                sqlite3_bind_double(insert, 8, item["duration"].doubleValue());
                text(9, item["orientation"]);
                text(10, item["type"]);
                sqlite3_bind_int64(insert, 11, item["typeId"].integerValue());
                sqlite3_bind_int64(insert, 12, item["type"].stringValue() == "VIDEO" ? 1 : 3);
                if (sqlite3_step(insert) != SQLITE_DONE) fail(sqlite3_errmsg(db));
                sqlite3_reset(insert);
            }
            exec(db, "COMMIT");
            // All of it on the calling (main) thread.
            run.longestMainBlock = std::max(
                run.longestMainBlock,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
    });
    sqlite3_finalize(insert);
    sqlite3_finalize(dayOf);
    sqlite3_close(db);
    (void)pf::FileManager::defaultManager()->removeItemAtPath(folder);
    return run;
}

}  // namespace

int main() {
    const std::string home = freshFolder();
    pf::Home::setRoot(home);
    // What the item model asks of the application, answered with nothing.
    VLItemServicesProvider::setCurrent(std::make_shared<VLItemServices>());
    DevicePages device;
    {
        pftest::SimDevice simulated(pftest::SimDevice::Options{},
                                    {"photos=" + std::to_string(kDays * kPageItems) + ",days=" + std::to_string(kDays)});
        if (!simulated.running()) fail("the simulated device did not start");
        device = readFromDevice(VLMomentsProxy::initWithZrvDeviceBaseURL(simulated.baseURL(), kKey));
    }
    const bool perItem = VLMomentsSavesPerItem();
    // For a profiler: the store's side once, nothing else.
    if (const char* only = std::getenv("PELLORAN_BENCH_STORE_ONLY"); only && *only == '1') {
        const Run run = throughTheStore(device, perItem);
        std::printf("store only: %.1f ms per page; the list of days %.0f ms\n", 1000 * run.seconds / kPages,
                    1000 * run.summarySeconds);
        VLItemServicesProvider::setCurrent(nullptr);
        (void)pf::FileManager::defaultManager()->removeItemAtPath(home);
        return 0;
    }
    double storeBlock = 0, anchorBlock = 0, summary = 0;
    auto r = bench::alternate(
        bench::pairs(),
        [&] {
            Run run = throughTheStore(device, perItem);
            storeBlock = std::max(storeBlock, run.longestMainBlock);
            summary = std::max(summary, run.summarySeconds);
            return run.seconds;
        },
        [&] {
            Run run = throughSQLite(device);
            anchorBlock = std::max(anchorBlock, run.longestMainBlock);
            return run.seconds;
        });
    bool met = bench::report("50 day pages of 180 items, store vs prepared statements", r, 2.0, true);
    std::printf("per page: store %.1f ms, statements %.1f ms; longest main-thread block: store %.1f ms, "
                "statements %.1f ms\n",
                1000 * r.a / (r.ratios.size() * kPages), 1000 * r.b / (r.ratios.size() * kPages), 1000 * storeBlock,
                1000 * anchorBlock);
    std::printf("the 1,000-day list stored first: at most %.0f ms\n", 1000 * summary);
    auto saves = bench::alternate(
        bench::pairs(), [&] { return throughTheStore(device, true).seconds; },
        [&] { return throughTheStore(device, false).seconds; });
    bench::report("a save per item vs one per page (informative)", saves, 1.5, true);
    VLItemServicesProvider::setCurrent(nullptr);
    (void)pf::FileManager::defaultManager()->removeItemAtPath(home);
    return met ? 0 : 1;
}
