// The moments cache's writes at scale. A 1,000-day list of days from the
// simulated device's generated library (180 photos a day) is stored first;
// then 50 day pages of 180 items, taken from the device beforehand, go
// through the threaded context into the SQLite store one after the other,
// each waited for (its main-context save included). Against: the same rows
// written with hand-written prepared statements, one transaction per page
// (the anchor), into the store's own tables and indexes with its journal and
// sync settings; before the pairs both sides' files are compared row by row.
// The store copies its write-ahead log back on a thread of its own; the
// anchor, as plain SQLite does, inside the commit that fills it.
// Wall-clock time of the 50 pages, A B A B; target at most 2x.
// Printed beside it: the longest the main thread was kept from answering
// during the pages (a probe posts to it every millisecond), the time the
// timeline's fetch takes to read the last day back, and the cost of
// the specified save after each item against one save per page (when above
// 1.5x, the cache saves once per page).
//
//   build/plain/bench/bench_moments_cache_bench   (build it first; PELLORAN_BENCH_PAIRS=5;
//   PELLORAN_BENCH_STORE_ONLY=N or PELLORAN_BENCH_ANCHOR_ONLY=N runs one side N times, for a profiler)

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
#include "app/composition/VLComposeApplication.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLItemServices.h"
#include "app/core/VLMomentsDateItem.h"
#include "app/core/VLMomentsDateSummary.h"
#include "app/core/VLMomentsModel.h"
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
    /// The last page's day read back by the timeline's fetch (not part of the measure).
    double dayReadSeconds = 0;
};

/// A run's database file, kept in its folder.
struct Kept {
    std::string folder, file;
};

/// The pages through the persistencer into a new store; `keep` keeps its
/// file (its path) for a comparison with the anchor's.
Run throughTheStore(const DevicePages& device, bool savesPerItem, Kept* keep = nullptr) {
    const std::string folder = freshFolder();
    pf::Home::setRoot(folder);
    auto delegate = VLComposeApplication(VLApplicationIdiom::phone);
    VLAppDelegateProvider::setCurrent(delegate);
    if (!delegate->persistentStoreCoordinator()) fail("no store");
    VLMomentsSetSavesPerItem(savesPerItem);
    bool done = false;
    Run run;
    run.summarySeconds = bench::wallOf([&] {
        VLMomentsPersistencer::updateCoreDataWithRootDictionary(
            device.summary, kKey, [&](const std::optional<std::vector<std::string>>&) { done = true; });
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
    std::optional<std::vector<VLMomentsDateItemPtr>> held;
    run.dayReadSeconds =
        bench::wallOf([&] { held = VLMomentsPersistencer::sortedDateItemsForDate(device.pages.back().first, kKey); });
    if (!held || held->size() != static_cast<std::size_t>(kPageItems)) fail("the store did not hold the last page");
    VLMomentsSetSavesPerItem(true);
    const std::string path =
        delegate->applicationDocumentsDirectory()->URLByAppendingPathComponent("Model.sqlite")->path();
    VLAppDelegateProvider::setCurrent(nullptr);
    delegate.reset();
    if (keep)
        *keep = Kept{folder, path};
    else
        (void)pf::FileManager::defaultManager()->removeItemAtPath(folder);
    return run;
}

void exec(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) fail(message ? message : sql);
}

sqlite3_stmt* prepare(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) != SQLITE_OK) fail(sqlite3_errmsg(db));
    return st;
}

/// What the anchor writes into: the store's own tables and indexes (read
/// from a fresh store of the application's model) and its entity numbers.
struct StoreLayout {
    std::vector<std::string> statements;
    int rootEntity = 0, dayEntity = 0, itemEntity = 0;
};

StoreLayout readStoreLayout() {
    const std::string folder = freshFolder();
    pf::Home::setRoot(folder);
    StoreLayout out;
    {
        auto delegate = VLComposeApplication(VLApplicationIdiom::phone);
        if (!delegate->persistentStoreCoordinator()) fail("no store");
        auto model = delegate->managedObjectModel();
        auto number = [&](const char* entity) {
            const pf::EntityDescription* e = model->entityNamed(entity);
            if (!e) fail(std::string("no entity ") + entity);
            return e->entityNumber();
        };
        out.rootEntity = number(kVLMomentsRootEntity);
        out.dayEntity = number(kVLMomentsDateSummaryEntity);
        out.itemEntity = number(kVLMomentsDateItemEntity);
        const std::string path =
            delegate->applicationDocumentsDirectory()->URLByAppendingPathComponent("Model.sqlite")->path();
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) fail("no store file");
        // Tables before their indexes; the store's own bookkeeping table left out.
        sqlite3_stmt* st = prepare(db,
                                   "SELECT sql FROM sqlite_master WHERE sql IS NOT NULL AND "
                                   "tbl_name <> 'pf_metadata' ORDER BY type = 'index', rowid");
        while (sqlite3_step(st) == SQLITE_ROW)
            out.statements.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    (void)pf::FileManager::defaultManager()->removeItemAtPath(folder);
    if (out.statements.empty()) fail("the store made no tables");
    return out;
}

/// What a page's item row holds beside the device's fields: the shared item
/// reader's values for an entry that names none of them.
constexpr const char* kItemInsert =
    "INSERT INTO VLBaseItem (ent, opt, idx, partitionType, itemContentType, extensionName, title, updatedTitle, "
    "titleOriginal, url, thumbUrl, itemViewCount, progress, size, dropboxSyncStat, googleDriveSyncStat, "
    "isLibraryAsset, isLocalContentItem, selected, uploading, downloading, downloadStartedOnAnotherDevice, "
    "downloadStartedOnWAN, fileCreationDate, uidString, dateString, duration_VLMomentsDateItem, "
    "name_VLMomentsDateItem, orientation_VLMomentsDateItem, type_VLMomentsDateItem, typeId, deleting, dateParent, "
    "dateParent_ent) VALUES (?1, 1, 0, 0, ?2, ?3, ?4, ?4, ?4, ?5, ?6, 0, 0.0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, ?7, ?8, "
    "?9, ?10, ?11, ?12, ?13, ?14, 0, ?15, ?16)";

/// The same rows with prepared statements, a transaction per page: the
/// store's tables and indexes, its journal and sync settings, the page's ids
/// looked up within the key's days as the cache does, the items inserted and
/// the day's row version moved on. `keep` keeps the file (its path) for a
/// comparison with the store's.
Run throughSQLite(const DevicePages& device, const StoreLayout& layout, Kept* keep = nullptr) {
    const std::string folder = freshFolder();
    sqlite3* db = nullptr;
    const std::string path = folder + "/anchor.sqlite";
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) fail("no database");
    exec(db, "PRAGMA journal_mode=WAL");
    exec(db, "PRAGMA synchronous=NORMAL");
    exec(db, "BEGIN IMMEDIATE");
    for (const std::string& sql : layout.statements) exec(db, sql.c_str());
    exec(db, "COMMIT");
    exec(db, "BEGIN IMMEDIATE");
    {
        sqlite3_stmt* root = prepare(db,
                                     "INSERT INTO VLMomentsRoot (pk, ent, opt, uniqueZRVDeviceIdentifier, "
                                     "datesCount, datesCheckValue, datesChanged) VALUES (1, ?, 1, ?, ?, ?, 0)");
        sqlite3_bind_int(root, 1, layout.rootEntity);
        sqlite3_bind_text(root, 2, kKey.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(root, 3, device.summary["dateCount"].integerValue());
        sqlite3_bind_int64(root, 4, device.summary["momentsDatesCheckValue"].integerValue());
        if (sqlite3_step(root) != SQLITE_DONE) fail(sqlite3_errmsg(db));
        sqlite3_finalize(root);
    }
    sqlite3_stmt* dayInsert = prepare(db,
                                      "INSERT INTO VLMomentsDateSummary (ent, opt, dateString, itemsCount, "
                                      "dateCheckValue, topItemsHashvalue, momentsRoot, momentsRoot_ent) "
                                      "VALUES (?, 1, ?, ?, ?, ?, 1, ?)");
    for (const pf::Value& entry : *device.summary["dateSummary"].array()) {
        sqlite3_bind_int(dayInsert, 1, layout.dayEntity);
        sqlite3_bind_text(dayInsert, 2, entry["date"].stringValue().c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int64(dayInsert, 3, entry["itemsCount"].integerValue());
        sqlite3_bind_int64(dayInsert, 4, entry["momentDetailsCheckValue"].integerValue());
        sqlite3_bind_text(dayInsert, 5, entry["momentsTopItemsCheckValue"].stringValue().c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(dayInsert, 6, layout.rootEntity);
        if (sqlite3_step(dayInsert) != SQLITE_DONE) fail(sqlite3_errmsg(db));
        sqlite3_reset(dayInsert);
    }
    sqlite3_finalize(dayInsert);
    exec(db, "COMMIT");

    sqlite3_stmt* dayOf = prepare(db,
                                  "SELECT d.pk FROM VLMomentsDateSummary d CROSS JOIN VLMomentsRoot r ON r.pk = "
                                  "d.momentsRoot WHERE r.uniqueZRVDeviceIdentifier = ? AND d.dateString = ?");
    // In this order, so the ids' index is read rather than every item of the key's days.
    std::string held =
        "SELECT i.pk, i.uidString FROM VLBaseItem i CROSS JOIN VLMomentsDateSummary d ON d.pk = "
        "i.dateParent CROSS JOIN VLMomentsRoot r ON r.pk = d.momentsRoot WHERE "
        "r.uniqueZRVDeviceIdentifier = ?1 AND i.uidString IN (?2";
    for (int n = 1; n < kPageItems; ++n) held += ", ?" + std::to_string(n + 2);
    sqlite3_stmt* heldItems = prepare(db, held + ")");
    sqlite3_stmt* insert = prepare(db, kItemInsert);
    sqlite3_stmt* dayVersion = prepare(db, "UPDATE VLMomentsDateSummary SET opt = opt + 1 WHERE pk = ?");
    auto text = [&](int column, const pf::Value& v) {
        if (v.hasValue())
            sqlite3_bind_text(insert, column, v.stringValue().c_str(), -1, SQLITE_TRANSIENT);
        else
            sqlite3_bind_null(insert, column);
    };
    auto storedURL = [&](int column, const pf::Value& v) {
        const std::string url = VLMomentsStoredURL(v.stringValue());
        sqlite3_bind_text(insert, column, url.c_str(), -1, SQLITE_TRANSIENT);
    };
    Run run;
    run.seconds = bench::wallOf([&] {
        for (const auto& [day, items] : device.pages) {
            const auto start = std::chrono::steady_clock::now();
            exec(db, "BEGIN IMMEDIATE");
            sqlite3_bind_text(dayOf, 1, kKey.c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_bind_text(dayOf, 2, day.c_str(), -1, SQLITE_TRANSIENT);
            const sqlite3_int64 dayKey = sqlite3_step(dayOf) == SQLITE_ROW ? sqlite3_column_int64(dayOf, 0) : 0;
            sqlite3_reset(dayOf);
            sqlite3_bind_text(heldItems, 1, kKey.c_str(), -1, SQLITE_TRANSIENT);
            for (int n = 0; n < kPageItems; ++n)
                sqlite3_bind_text(heldItems, n + 2, items[static_cast<std::size_t>(n)]["UID"].stringValue().c_str(), -1,
                                  SQLITE_TRANSIENT);
            int found = 0;
            while (sqlite3_step(heldItems) == SQLITE_ROW) ++found;
            sqlite3_reset(heldItems);
            if (found) fail("the anchor's page was held already");
            for (const pf::Value& item : items) {
                const std::string type = item["type"].stringValue();
                const std::string url = item["url"].stringValue();
                const std::size_t dot = url.rfind('.');
                sqlite3_bind_int(insert, 1, layout.itemEntity);
                sqlite3_bind_int(insert, 2, type == "VIDEO" ? 1 : 3);
                if (dot == std::string::npos)
                    sqlite3_bind_null(insert, 3);
                else
                    sqlite3_bind_text(insert, 3, url.c_str() + dot, -1, SQLITE_TRANSIENT);
                text(4, item["title"]);
                storedURL(5, item["url"]);
                storedURL(6, item["thumbUrl"]);
                // 1970 in seconds from 2001: the reader's creation date for an entry without one.
                sqlite3_bind_double(insert, 7,
                                    pf::Date::dateWithTimeIntervalSince1970(0).timeIntervalSinceReferenceDate());
                text(8, item["UID"]);
                text(9, item["date"]);
                if (item["duration"].hasValue())
                    sqlite3_bind_double(insert, 10, item["duration"].doubleValue());
                else
                    sqlite3_bind_null(insert, 10);
                text(11, item["name"]);
                text(12, item["orientation"]);
                text(13, item["type"]);
                sqlite3_bind_int64(insert, 14, item["typeId"].integerValue());
                sqlite3_bind_int64(insert, 15, dayKey);
                sqlite3_bind_int(insert, 16, layout.dayEntity);
                if (sqlite3_step(insert) != SQLITE_DONE) fail(sqlite3_errmsg(db));
                sqlite3_reset(insert);
            }
            sqlite3_bind_int64(dayVersion, 1, dayKey);
            if (sqlite3_step(dayVersion) != SQLITE_DONE) fail(sqlite3_errmsg(db));
            sqlite3_reset(dayVersion);
            exec(db, "COMMIT");
            // All of it on the calling (main) thread.
            run.longestMainBlock = std::max(
                run.longestMainBlock, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
    });
    for (sqlite3_stmt* st : {insert, dayOf, heldItems, dayVersion}) sqlite3_finalize(st);
    sqlite3_close(db);
    if (keep)
        *keep = Kept{folder, path};
    else
        (void)pf::FileManager::defaultManager()->removeItemAtPath(folder);
    return run;
}

/// Every stored row of the moments tables as text, without the primary keys
/// (a relationship by what it leads to), in a fixed order.
std::vector<std::string> momentsRows(const std::string& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) fail("no file to compare");
    std::vector<std::string> out;
    const char* queries[] = {
        "SELECT r.*, NULL FROM VLMomentsRoot r ORDER BY r.uniqueZRVDeviceIdentifier",
        "SELECT d.*, r.uniqueZRVDeviceIdentifier FROM VLMomentsDateSummary d LEFT JOIN VLMomentsRoot r ON r.pk = "
        "d.momentsRoot ORDER BY d.dateString",
        "SELECT i.*, d.dateString FROM VLBaseItem i LEFT JOIN VLMomentsDateSummary d ON d.pk = i.dateParent ORDER BY "
        "i.uidString",
    };
    for (const char* sql : queries) {
        sqlite3_stmt* st = prepare(db, sql);
        while (sqlite3_step(st) == SQLITE_ROW) {
            std::string row;
            const int columns = sqlite3_column_count(st);
            for (int c = 0; c < columns; ++c) {
                const std::string name = sqlite3_column_name(st, c);
                if (name == "pk" || name == "momentsRoot" || name == "dateParent") continue;
                const int type = sqlite3_column_type(st, c);
                row += name + "=" + std::to_string(type) + ":";
                if (type != SQLITE_NULL) row += reinterpret_cast<const char*>(sqlite3_column_text(st, c));
                row += "|";
            }
            out.push_back(std::move(row));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return out;
}

}  // namespace

int main() {
    const std::string home = freshFolder();
    pf::Home::setRoot(home);
    // What the item model asks of the application, answered with nothing.
    VLItemServicesProvider::setCurrent(std::make_shared<VLItemServices>());
    DevicePages device;
    {
        pftest::SimDevice simulated(pftest::SimDevice::Options{}, {"photos=" + std::to_string(kDays * kPageItems) +
                                                                   ",days=" + std::to_string(kDays)});
        if (!simulated.running()) fail("the simulated device did not start");
        device = readFromDevice(VLMomentsProxy::initWithZrvDeviceBaseURL(simulated.baseURL(), kKey));
    }
    const bool perItem = VLMomentsSavesPerItem();
    const StoreLayout layout = readStoreLayout();
    {
        // The anchor writes what the store writes, row for row.
        Kept stored, written;
        throughTheStore(device, perItem, &stored);
        throughSQLite(device, layout, &written);
        const std::vector<std::string> a = momentsRows(stored.file), b = momentsRows(written.file);
        if (a != b) {
            for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
                if (a[i] != b[i]) {
                    std::fprintf(stderr, "store:  %s\nanchor: %s\n", a[i].c_str(), b[i].c_str());
                    break;
                }
            fail("the anchor's rows (" + std::to_string(b.size()) + ") are not the store's (" +
                 std::to_string(a.size()) + ")");
        }
        for (const Kept* kept : {&stored, &written})
            (void)pf::FileManager::defaultManager()->removeItemAtPath(kept->folder);
    }
    // For a profiler: the store's side alone.
    if (const char* only = std::getenv("PELLORAN_BENCH_STORE_ONLY"); only && std::atoi(only) > 0) {
        for (int n = std::atoi(only); n > 0; --n) {
            Run run;
            const double cpu = bench::cpuOf([&] { run = throughTheStore(device, perItem); });
            std::printf(
                "store only: %.1f ms per page; the list of days %.0f ms; a day read back %.1f ms; CPU of the "
                "whole run %.0f ms\n",
                1000 * run.seconds / kPages, 1000 * run.summarySeconds, 1000 * run.dayReadSeconds, 1000 * cpu);
        }
        VLItemServicesProvider::setCurrent(nullptr);
        (void)pf::FileManager::defaultManager()->removeItemAtPath(home);
        return 0;
    }
    if (const char* only = std::getenv("PELLORAN_BENCH_ANCHOR_ONLY"); only && std::atoi(only) > 0) {
        for (int n = std::atoi(only); n > 0; --n)
            std::printf("anchor only: %.1f ms per page\n", 1000 * throughSQLite(device, layout).seconds / kPages);
        VLItemServicesProvider::setCurrent(nullptr);
        (void)pf::FileManager::defaultManager()->removeItemAtPath(home);
        return 0;
    }
    double storeBlock = 0, anchorBlock = 0, summary = 0, dayRead = 0;
    auto r = bench::alternate(
        bench::pairs(),
        [&] {
            Run run = throughTheStore(device, perItem);
            storeBlock = std::max(storeBlock, run.longestMainBlock);
            summary = std::max(summary, run.summarySeconds);
            dayRead = std::max(dayRead, run.dayReadSeconds);
            return run.seconds;
        },
        [&] {
            Run run = throughSQLite(device, layout);
            anchorBlock = std::max(anchorBlock, run.longestMainBlock);
            return run.seconds;
        });
    bool met = bench::report("50 day pages of 180 items, store vs prepared statements", r, 2.0, true);
    std::printf(
        "per page: store %.1f ms, statements %.1f ms; longest main-thread block: store %.1f ms, "
        "statements %.1f ms\n",
        1000 * r.a / (r.ratios.size() * kPages), 1000 * r.b / (r.ratios.size() * kPages), 1000 * storeBlock,
        1000 * anchorBlock);
    std::printf(
        "the 1,000-day list stored first: at most %.0f ms; a day's items read back from %d held: at most "
        "%.1f ms\n",
        1000 * summary, kPages * kPageItems, 1000 * dayRead);
    auto saves = bench::alternate(
        bench::pairs(), [&] { return throughTheStore(device, true).seconds; },
        [&] { return throughTheStore(device, false).seconds; });
    bench::report("a save per item vs one per page (informative)", saves, 1.5, true);
    VLItemServicesProvider::setCurrent(nullptr);
    (void)pf::FileManager::defaultManager()->removeItemAtPath(home);
    return met ? 0 : 1;
}
