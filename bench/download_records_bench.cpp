// The stored download records over Model.sqlite, 10,000 of them spread over
// 5 devices. Two comparisons, each in A B pairs (bench/Pairs.h), the median
// of the pair ratios printed:
//
// 1. `isItemInDownloadQueue:` (a count with a fetch limit of 1 on the main
//    context) for URLs of the current device and of none, against the same
//    existence test as one SQLite statement, prepared and stepped per call,
//    over the same file. Target: at most 2x its time per call.
// 2. The restore's fetch (the current device's records, oldest first, as
//    objects), against the same query stepped through every row. Target: at
//    most 2x.
//
//   build/plain/bench/bench_download_records_bench    (PELLORAN_BENCH_PAIRS=5, PELLORAN_BENCH_CALLS=2000)
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Pairs.h"
#include "app/composition/VLComposeApplication.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLObjectModel.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/netmanager/VLNetManager.h"
#include "app/transfers/VLDownloadItem.h"
#include "app/transfers/VLNetManager+DownloadPrivate.h"
#include "platform/foundation/Home.h"
#include "platform/store/ManagedObjectContext.h"

namespace {

// Spread evenly over the devices, so each one owns 10,000 / 5 = 2,000 records.
constexpr long kRecords = 10000;
constexpr int kDevices = 5;

// The result is at least 1 whatever the variable holds, since both the loops and the averages need
// a count above zero. Text that is not a number counts as 0 and so becomes 1; only an unset
// variable gives the fallback.
long benchSetting(const char* name, long fallback) {
    const char* v = std::getenv(name);
    return v ? std::max(1L, std::atol(v)) : fallback;
}

// Fixes the current device as UID-1. The SQL statements below bind the same text, so the two must
// change together.
class BenchEnvironment final : public VLTransferAppEnvironment {
public:
    std::optional<std::string> selectedAgentID() const override { return std::nullopt; }
    bool isCommunicatingWithRemoteNAS() const override { return false; }
    bool isConnectedToNASDevice() const override { return false; }
    bool serviceOK() const override { return true; }
    std::optional<std::string> currentDeviceUID() const override { return std::string("UID-1"); }
};

// The one source of item URLs: the records are stored under it and the lookups ask for it, so hits
// and misses depend only on the index.
std::string clipURL(long i) {
    return "/static/Data/Videos/clip" + std::to_string(i) + ".mp4";
}

}  // namespace

// Fills the store through the application's own context, then times each query against plain
// SQLite on the same file. The exit status is 0 only if both targets are met; a failed setup or a
// difference between the two sides gives 1.
int main() {
    const long calls = benchSetting("PELLORAN_BENCH_CALLS", 2000);
    const int pairs = bench::pairs();
    char pattern[] = "/tmp/pelloran-records-XXXXXX";
    const std::string home = ::mkdtemp(pattern);
    // Must come before the application is composed, so that its store is created under the
    // temporary home.
    pf::Home::setRoot(home);
    // The application as main composes it (its transfer entities in the model), then the bench's environment.
    auto delegate = VLComposeApplication(VLApplicationIdiom::phone);
    VLTransferEnvironmentProvider::setCurrent(std::make_shared<BenchEnvironment>());
    VLAppDelegateProvider::setCurrent(delegate);
    auto context = delegate->managedObjectContext();
    for (long i = 0; i < kRecords; ++i) {
        auto record = context->insertNewObject<VLDownloadItem>(kVLDownloadItemEntity);
        // Record i belongs to device 1 + i % 5, so UID-1 owns the indices 0, 5, 10 and so on.
        // urlOfCall relies on this.
        record->setDeviceUID("UID-" + std::to_string(1 + i % kDevices));
        record->setItemURL(clipURL(i));
        record->setTempItemURL("/tmp/VideoTemp/clip" + std::to_string(i) + ".mp4");
        record->setDownloadStatus(3);
        (void)record->setDownloadingItemDictionary(
            pf::Dictionary{{"url", clipURL(i)}, {"contentType", 1}, {"size", 1000}});
        // One second apart, so no two records tie and sorting by creation date gives one definite
        // order.
        record->setCreationDate(pf::Date::dateWithTimeIntervalSince1970(1.7e9 + static_cast<double>(i)));
    }
    // The records must be in the file before the second connection can see them. The reset then
    // drops the objects, so the timed queries do not start with them loaded.
    if (!context->save()) return 1;
    context->reset();
    auto net = VLNetManager::sharedInstance();

    sqlite3* db = nullptr;
    // Opened once and read-only, outside the timing, so the plain side pays for preparing its
    // statements but not for opening the file.
    if (sqlite3_open_v2((home + "/Documents/Model.sqlite").c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return 1;
    bool met = true;
    // Both sides add up their hits here. Using the totals keeps the lookups from being optimised
    // away and allows the comparison further down.
    long found = 0, foundSQL = 0;

    // Half the URLs are the current device's, half are nobody's.
    const auto urlOfCall = [](long c) { return c % 2 ? clipURL((c * 5) % kRecords) : clipURL(kRecords + c); };
    const bench::Ratios exists = bench::alternate(
        pairs,
        [&] {
            return bench::wallOf([&] {
                for (long c = 0; c < calls; ++c) found += net->isItemInDownloadQueue(urlOfCall(c));
            });
        },
        [&] {
            return bench::wallOf([&] {
                for (long c = 0; c < calls; ++c) {
                    sqlite3_stmt* st = nullptr;
                    // The inner LIMIT 1 stops at the first match, so the outer count is 0 or 1,
                    // the same answer as the method's. Preparing and finalising on each call is
                    // part of the measured cost.
                    sqlite3_prepare_v2(db,
                                       "SELECT COUNT(*) FROM (SELECT 1 FROM VLDownloadItem WHERE itemURL = ? AND "
                                       "deviceUID = ? LIMIT 1)",
                                       -1, &st, nullptr);
                    const std::string url = urlOfCall(c);
                    // SQLITE_TRANSIENT has SQLite take its own copy of the local string. The
                    // device id is a literal that outlives the statement, so SQLITE_STATIC is
                    // enough for it.
                    sqlite3_bind_text(st, 1, url.c_str(), -1, SQLITE_TRANSIENT);
                    sqlite3_bind_text(st, 2, "UID-1", -1, SQLITE_STATIC);
                    if (sqlite3_step(st) == SQLITE_ROW) foundSQL += sqlite3_column_int64(st, 0);
                    sqlite3_finalize(st);
                }
            });
        });
    std::printf("  existence test: %.1f us per call, one statement %.1f us\n",
                1e6 * exists.a / static_cast<double>((pairs)*calls),
                1e6 * exists.b / static_cast<double>(pairs * calls));
    // If the sides counted different hits they did not do the same work, and the ratio would mean
    // nothing.
    if (found != foundSQL) {
        std::printf("the two sides disagree: %ld against %ld\n", found, foundSQL);
        return 1;
    }
    met &= bench::report("isItemInDownloadQueue vs one statement, 10000 records", exists, 2.0, true);

    long rows = 0, rowsSQL = 0;
    // One fetch reads 2,000 records, so far fewer are made than lookups: 2,000 calls give 20
    // fetches. Below 100 calls the division gives 0, which the max lifts to 1.
    const long fetches = std::max(1L, calls / 100);
    const bench::Ratios restore = bench::alternate(
        pairs,
        [&] {
            return bench::wallOf([&] {
                for (long c = 0; c < fetches; ++c) {
                    // A fetch that returns no value counts as zero rows, so it shows up in the
                    // comparison of the row counts and not as a very fast result.
                    rows += static_cast<long>(
                        net->fetchAllLANAndNonVideoDownloads().value_or(std::vector<VLNetManager::RecordPtr>{}).size());
                    // Without this the next fetch could reuse the objects already in the context.
                    // It is timed along with the fetch.
                    context->reset();
                }
            });
        },
        [&] {
            return bench::wallOf([&] {
                for (long c = 0; c < fetches; ++c) {
                    sqlite3_stmt* st = nullptr;
                    // Asks for the same device's records in the same order as the restore. The
                    // loop steps through every row and reads the dictionary and the URL, so their
                    // contents are really fetched.
                    sqlite3_prepare_v2(db,
                                       "SELECT pk, deviceUID, downloadStatus, downloadingItem, itemURL, tempItemURL, "
                                       "creationDate FROM VLDownloadItem WHERE deviceUID = ? ORDER BY creationDate",
                                       -1, &st, nullptr);
                    sqlite3_bind_text(st, 1, "UID-1", -1, SQLITE_STATIC);
                    while (sqlite3_step(st) == SQLITE_ROW) {
                        ++rowsSQL;
                        (void)sqlite3_column_blob(st, 3);
                        (void)sqlite3_column_text(st, 4);
                    }
                    sqlite3_finalize(st);
                }
            });
        });
    std::printf("  restore fetch: %.2f ms per fetch of %ld records, one statement %.2f ms\n",
                1e3 * restore.a / static_cast<double>(pairs * fetches), kRecords / kDevices,
                1e3 * restore.b / static_cast<double>(pairs * fetches));
    if (rows != rowsSQL) {
        std::printf("the two sides disagree: %ld rows against %ld\n", rows, rowsSQL);
        return 1;
    }
    // &= keeps an earlier miss, so the second comparison is still run and reported but can't turn
    // the result back into a pass.
    met &= bench::report("restore fetch vs one statement, 10000 records", restore, 2.0, true);
    // The connection is closed and the delegate taken out of the provider before the folder with
    // the store file is deleted.
    sqlite3_close(db);
    VLAppDelegateProvider::setCurrent(nullptr);
    std::filesystem::remove_all(home);
    std::printf("%s\n", met ? "PASS" : "FAIL");
    return met ? 0 : 1;
}
