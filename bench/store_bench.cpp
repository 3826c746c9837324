// A device page of 210 items through the object store, beside the same rows
// written and read with hand-written prepared statements in one transaction
// (the SQLite C API doing the same work): A B pairs of the process CPU time
// of 20 page inserts and of 200 page fetches. Targets: insert at most 2x,
// fetch at most 1.3x.
//
//   build/plain/bench/bench_store_bench   (build it first; PELLORAN_BENCH_PAIRS=5)
#include <sqlite3.h>

#include <time.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Pairs.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/RunLoop.h"
#include "platform/store/ManagedObjectContext.h"
#include "platform/store/PersistentStoreCoordinator.h"
#include "platform/store/StoreErrors.h"

namespace {

// Both sides write pages of this size, and every timed fetch aborts at any other row count. The
// divisor in the progress values and the printed labels spell 210 out themselves, so they must be
// changed along with it.
constexpr int kPageSize = 210;
// Each side of the fetch comparison holds 20 * 210 = 4,200 rows, and page 20 / 2 = 10 is the one
// fetched, so the identifier has to pick 210 rows out of many.
constexpr int kStoredPages = 20;

// The name serves both as the attribute name in the model and, unquoted, as the column name in the
// SQL text, so it must be a plain SQL identifier.
struct Field {
    const char* name;
    pf::AttributeType type;
};

// Much like the application's base item.
const std::vector<Field>& fields() {
    using T = pf::AttributeType;
    // The order is relied on elsewhere: main takes fields()[2] as the fetch identifier, and
    // HandWritten::fetchPage reads by position, where field k sits in result column k + 1 because
    // pk comes first. A field moved or inserted here means changing both.
    static const std::vector<Field> f = {
        {"entityID", T::String},
        {"idx", T::Integer32},
        {"fetchIdentifier", T::String},
        {"title", T::String},
        {"url", T::String},
        {"thumbUrl", T::String},
        {"extensionName", T::String},
        {"itemContentType", T::Integer32},
        {"itemViewCount", T::Integer32},
        {"size", T::Integer64},
        {"progress", T::Double},
        {"selected", T::Boolean},
        {"downloading", T::Boolean},
        {"fileCreationDate", T::Date},
        {"lastModifiedDate", T::Date},
        {"containingFolderName", T::String},
    };
    return f;
}

// The benchmark's own folder (and the home inside it), removed when the
// program ends.
struct TemporaryFolder {
    std::string path;
    TemporaryFolder() {
        // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable
        // string that already holds the whole path.
        std::string pattern = (std::filesystem::temp_directory_path() / "pelloran-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        pf::Home::setRoot(pattern + "/home");
        path = pattern;
    }
    ~TemporaryFolder() {
        // With an error code, a failed removal is reported there and not thrown, which in a
        // destructor would end the program.
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// The folder is made on the first call and removed after main returns. By then the stores and
// connections, which live in main's inner blocks, have been destroyed.
const std::string& folder() {
    static const TemporaryFolder dir;
    return dir.path;
}

// The values of one item, as both sides write them.
pf::Value fieldValue(const Field& f, int page, int i) {
    using T = pf::AttributeType;
    std::string n = std::to_string(i);
    switch (f.type) {
        case T::String:
            // All items of a page share this value and it alone depends on the page: page 10 gives
            // "CT1-FT0-OM1-OC11-FL-page10". The other values depend only on the item's position,
            // so they repeat from page to page.
            if (std::string(f.name) == "fetchIdentifier")
                return pf::Value("CT1-FT0-OM1-OC11-FL-page" + std::to_string(page));
            return pf::Value(std::string(f.name) + " of item " + n + " on /media/some/folder/name");
        case T::Integer32:
            // idx keeps the position, so sorting by it gives back the order of insertion; the
            // other 32-bit fields cycle from 0 to 6. For item 209, idx is 209 and the others are
            // 209 % 7 = 6.
            return pf::Value(std::string(f.name) == "idx" ? i : i % 7);
        case T::Integer64:
            return pf::Value(1000000LL + i);
        case T::Double:
            return pf::Value(i / 210.0);
        case T::Boolean:
            return pf::Value(i % 2 == 0);
        case T::Date:
            return pf::Value(pf::Date(700000000.0 + i));
        default:
            return pf::Value();
    }
}

// --- the object store ---------------------------------------------------

struct StoreStack {
    std::shared_ptr<pf::PersistentStoreCoordinator> coordinator;
    // The threaded context is a child of main, so its save hands the objects to main, and only
    // main's save goes on to the coordinator.
    std::shared_ptr<pf::ManagedObjectContext> main, threaded;
    // Number of the next page; it starts at 0, so twenty inserts store pages 0 to 19.
    int pages = 0;

    explicit StoreStack(const std::string& path) {
        std::filesystem::remove(path);
        auto model = pf::ManagedObjectModel::create("bench");
        auto& item = model->addEntity("Item");
        for (auto& f : fields()) {
            auto& a = item.addAttribute(f.name, f.type);
            // The counterpart of the index HandWritten creates, so that both sides look the page
            // up by an indexed attribute.
            if (std::string(f.name) == "fetchIdentifier") a.setIndexed(true);
        }
        coordinator = pf::PersistentStoreCoordinator::create(model);
        pf::ErrorPtr error;
        if (!coordinator->addPersistentStoreWithType(pf::kSQLiteStoreType, "", path, {}, &error)) std::abort();
        main = pf::ManagedObjectContext::create(pf::ConcurrencyType::MainQueue);
        main->setPersistentStoreCoordinator(coordinator);
        threaded = pf::ManagedObjectContext::create(pf::ConcurrencyType::PrivateQueue);
        threaded->setParentContext(main);
    }

    // The page goes in on the private queue, up to the main context, to disk.
    void insertPage() {
        int page = pages++;
        threaded->performBlockAndWait([&] {
            for (int i = 0; i < kPageSize; ++i) {
                auto item = threaded->insertNewObjectForEntityForName("Item");
                for (auto& f : fields()) item->setValueForKey(fieldValue(f, page, i), f.name);
            }
            // This save must come before the one on main, which would otherwise have nothing of
            // this page to write.
            if (!threaded->save()) std::abort();
        });
        if (!main->save()) std::abort();
        // Work left ready on the main run loop is run to its end here, so its cost counts for this
        // page and does not pile up for later ones.
        while (pf::RunLoop::main().runReadyWork()) {
        }
    }
};

// --- hand-written SQL ---------------------------------------------------

struct Row {
    std::string entityID, fetchIdentifier, title, url, thumbUrl, extensionName, containingFolderName;
    int idx = 0, itemContentType = 0, itemViewCount = 0;
    long long size = 0;
    double progress = 0, fileCreationDate = 0, lastModifiedDate = 0;
    bool selected = false, downloading = false;
};

struct HandWritten {
    sqlite3* db = nullptr;
    // Both statements are prepared once in the constructor and reused through sqlite3_reset, so
    // the timed runs contain no SQL parsing.
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* select = nullptr;
    int pages = 0;

    explicit HandWritten(const std::string& path) {
        std::filesystem::remove(path);
        // Opened as the store opens its connection: one thread at a time, no connection mutex.
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        // The change to WAL has to happen outside a transaction. With synchronous at NORMAL in
        // this mode, SQLite syncs at checkpoints and not at each commit.
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
        // pk is an alias of SQLite's rowid: the insert leaves it out and SQLite assigns it. ent
        // and opt get the constant 1 in each row.
        std::string create = "CREATE TABLE Item (pk INTEGER PRIMARY KEY, ent INTEGER, opt INTEGER";
        std::string cols, params;
        for (auto& f : fields()) {
            const char* type = f.type == pf::AttributeType::String                                          ? "TEXT"
                               : (f.type == pf::AttributeType::Double || f.type == pf::AttributeType::Date) ? "REAL"
                                                                                                            : "INTEGER";
            create += std::string(", ") + f.name + " " + type;
            // The leading comma lets the list follow "opt" in the INSERT and "pk" in the SELECT
            // without a special case for the first field.
            cols += std::string(", ") + f.name;
            params += ", ?";
        }
        sqlite3_exec(db, (create + ")").c_str(), nullptr, nullptr, nullptr);
        // Table and index come before the statements below, since preparing a statement resolves
        // its table and column names.
        sqlite3_exec(db, "CREATE INDEX item_fetch ON Item (fetchIdentifier)", nullptr, nullptr, nullptr);
        std::string sql = "INSERT INTO Item (ent, opt" + cols + ") VALUES (1, 1" + params + ")";
        sqlite3_prepare_v2(db, sql.c_str(), -1, &insert, nullptr);
        sqlite3_prepare_v2(db, ("SELECT pk" + cols + " FROM Item WHERE fetchIdentifier = ? ORDER BY idx").c_str(), -1,
                           &select, nullptr);
    }
    ~HandWritten() {
        // The statements go first: sqlite3_close refuses to close a connection that still has
        // unfinalized ones.
        sqlite3_finalize(insert);
        sqlite3_finalize(select);
        sqlite3_close(db);
    }

    void insertPage() {
        int page = pages++;
        // One transaction holds the whole page, so 210 rows cost one commit; IMMEDIATE takes the
        // write lock at the start and not at the first insert.
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (int i = 0; i < kPageSize; ++i) {
            // SQLite counts parameters from 1, while result columns in fetchPage count from 0.
            int column = 1;
            for (auto& f : fields()) {
                pf::Value v = fieldValue(f, page, i);
                switch (f.type) {
                    case pf::AttributeType::String: {
                        const std::string& s = *v.string();
                        // SQLITE_TRANSIENT makes SQLite copy the text at once. That is needed
                        // because v is gone at the end of this iteration, before the statement is
                        // stepped.
                        sqlite3_bind_text(insert, column, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
                        break;
                    }
                    case pf::AttributeType::Double:
                        sqlite3_bind_double(insert, column, v.doubleValue());
                        break;
                    case pf::AttributeType::Date:
                        sqlite3_bind_double(insert, column, v.date()->timeIntervalSinceReferenceDate());
                        break;
                    default:
                        sqlite3_bind_int64(insert, column, v.integerValue());
                        break;
                }
                ++column;
            }
            if (sqlite3_step(insert) != SQLITE_DONE) std::abort();
            // Without the reset, the binds for the next item would be refused. Old bindings
            // survive it, but each one is overwritten for the next row.
            sqlite3_reset(insert);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }

    std::vector<Row> fetchPage(const std::string& fetchIdentifier) {
        std::vector<Row> rows;
        // SQLITE_STATIC makes no copy, so the caller's string must stay unchanged while the rows
        // are read; each call binds anew before it steps.
        sqlite3_bind_text(select, 1, fetchIdentifier.data(), static_cast<int>(fetchIdentifier.size()), SQLITE_STATIC);
        auto text = [&](int c) {
            // The text is asked for before its byte count, so the count belongs to the UTF-8 form;
            // a NULL column gives an empty string.
            auto p = reinterpret_cast<const char*>(sqlite3_column_text(select, c));
            return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(select, c))) : std::string();
        };
        // Any result other than a row ends the loop, so a failure shows only as a short page,
        // which main's count check catches.
        while (sqlite3_step(select) == SQLITE_ROW) {
            Row r;
            r.entityID = text(1);
            r.idx = sqlite3_column_int(select, 2);
            r.fetchIdentifier = text(3);
            r.title = text(4);
            r.url = text(5);
            r.thumbUrl = text(6);
            r.extensionName = text(7);
            r.itemContentType = sqlite3_column_int(select, 8);
            r.itemViewCount = sqlite3_column_int(select, 9);
            r.size = sqlite3_column_int64(select, 10);
            r.progress = sqlite3_column_double(select, 11);
            r.selected = sqlite3_column_int(select, 12) != 0;
            r.downloading = sqlite3_column_int(select, 13) != 0;
            r.fileCreationDate = sqlite3_column_double(select, 14);
            r.lastModifiedDate = sqlite3_column_double(select, 15);
            r.containingFolderName = text(16);
            rows.push_back(std::move(r));
        }
        // Ends the read and makes the statement ready for the next bind.
        sqlite3_reset(select);
        return rows;
    }
};

// Each run adds 20 * 210 = 4,200 rows to its side's database, which is not emptied between runs.
constexpr int kInsertsPerRun = 20;
constexpr int kFetchesPerRun = 200;

template <typename T>
void keep(const T& value) {
    // The empty assembly takes the value's address and claims to touch memory, so the compiler
    // must treat the value as used and cannot drop the work that made it.
    asm volatile("" : : "r"(&value) : "memory");
}

}  // namespace

int main() {
    const int pairs = bench::pairs();
    bool met = true;
    {
        StoreStack s(folder() + "/store-insert.sqlite");
        HandWritten h(folder() + "/hand-insert.sqlite");
        auto r = bench::alternate(
            pairs,
            [&] {
                return bench::cpuOf([&] {
                    for (int i = 0; i < kInsertsPerRun; ++i) s.insertPage();
                });
            },
            [&] {
                return bench::cpuOf([&] {
                    for (int i = 0; i < kInsertsPerRun; ++i) h.insertPage();
                });
            });
        met &= bench::report("210-item page insert vs SQLite C API", r, 2.0, true);
        // The total seconds are spread over all pages timed: with 5 pairs that is 5 * 20 = 100
        // pages, so a total of 0.5 s prints as 5000 us.
        std::printf("  us per page: store %.0f, SQLite %.0f\n", 1e6 * r.a / (pairs * kInsertsPerRun),
                    1e6 * r.b / (pairs * kInsertsPerRun));
    }
    {
        StoreStack s(folder() + "/store-fetch.sqlite");
        for (int p = 0; p < kStoredPages; ++p) s.insertPage();
        auto request = pf::FetchRequest::fetchRequestWithEntityName("Item");
        // The item number 0 has no effect here, as the identifier depends only on the page.
        request->setPredicate(pf::key("fetchIdentifier") == fieldValue(fields()[2], kStoredPages / 2, 0));
        request->setSortDescriptors({pf::SortDescriptor("idx", true)});
        HandWritten h(folder() + "/hand-fetch.sqlite");
        for (int p = 0; p < kStoredPages; ++p) h.insertPage();
        // The string is copied out because the Value holding it is a temporary that ends with this
        // statement.
        const std::string id = *fieldValue(fields()[2], kStoredPages / 2, 0).string();
        auto r = bench::alternate(
            pairs,
            [&] {
                return bench::cpuOf([&] {
                    for (int i = 0; i < kFetchesPerRun; ++i) {
                        auto items = s.main->executeFetchRequest(*request);
                        if (!items || items->size() != static_cast<std::size_t>(kPageSize)) std::abort();
                        // Here one attribute of the last item is read, while fetchPage copies all
                        // 16 fields of every row.
                        keep(items->back()->valueForKey("title"));
                    }
                });
            },
            [&] {
                return bench::cpuOf([&] {
                    for (int i = 0; i < kFetchesPerRun; ++i) {
                        auto rows = h.fetchPage(id);
                        if (rows.size() != static_cast<std::size_t>(kPageSize)) std::abort();
                        keep(rows.back().title);
                    }
                });
            });
        met &= bench::report("210-item page fetch vs SQLite C API", r, 1.3, true);
        std::printf("  us per page: store %.0f, SQLite %.0f\n", 1e6 * r.a / (pairs * kFetchesPerRun),
                    1e6 * r.b / (pairs * kFetchesPerRun));
    }
    // A missed target does not cut the run short: both comparisons are measured and printed, and
    // the exit status is 1 if either missed.
    return met ? 0 : 1;
}
