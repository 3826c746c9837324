// A device page of 210 items through the object store, beside the same rows
// written and read with hand-written prepared statements in one transaction.
//
//   bench_store_bench --benchmark_filter=Insert   (store within 3x)
//   bench_store_bench --benchmark_filter=Fetch    (store within 2x)
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <time.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/foundation/Home.h"
#include "platform/foundation/RunLoop.h"
#include "platform/store/ManagedObjectContext.h"
#include "platform/store/PersistentStoreCoordinator.h"
#include "platform/store/StoreErrors.h"

namespace {

constexpr int kPageSize = 210;
constexpr int kStoredPages = 20;

struct Field {
    const char* name;
    pf::AttributeType type;
};

// Much like the application's base item.
const std::vector<Field>& fields() {
    using T = pf::AttributeType;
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
        std::string pattern = (std::filesystem::temp_directory_path() / "pelloran-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        pf::Home::setRoot(pattern + "/home");
        path = pattern;
    }
    ~TemporaryFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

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
            if (std::string(f.name) == "fetchIdentifier")
                return pf::Value("CT1-FT0-OM1-OC11-FL-page" + std::to_string(page));
            return pf::Value(std::string(f.name) + " of item " + n + " on /media/some/folder/name");
        case T::Integer32:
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

// CPU time of the whole process (every thread), in microseconds: steadier
// than wall time on a busy machine, and it counts the store's private queue.
double processMicroseconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
}

// Runs the benchmark loop, reporting items per second and process CPU per page.
template <class F>
void measure(benchmark::State& state, F page) {
    double start = processMicroseconds();
    for (auto _ : state) page();
    state.counters["process_us_per_page"] = (processMicroseconds() - start) / static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * kPageSize);
}

// --- the object store ---------------------------------------------------

struct StoreStack {
    std::shared_ptr<pf::PersistentStoreCoordinator> coordinator;
    std::shared_ptr<pf::ManagedObjectContext> main, threaded;
    int pages = 0;

    explicit StoreStack(const std::string& path) {
        std::filesystem::remove(path);
        auto model = pf::ManagedObjectModel::create("bench");
        auto& item = model->addEntity("Item");
        for (auto& f : fields()) {
            auto& a = item.addAttribute(f.name, f.type);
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
            if (!threaded->save()) std::abort();
        });
        if (!main->save()) std::abort();
        while (pf::RunLoop::main().runReadyWork()) {
        }
    }
};

void BM_StoreInsertPage(benchmark::State& state) {
    StoreStack s(folder() + "/store-insert.sqlite");
    measure(state, [&] { s.insertPage(); });
}
BENCHMARK(BM_StoreInsertPage)->Unit(benchmark::kMicrosecond);

void BM_StoreFetchPage(benchmark::State& state) {
    StoreStack s(folder() + "/store-fetch.sqlite");
    for (int p = 0; p < kStoredPages; ++p) s.insertPage();
    auto request = pf::FetchRequest::fetchRequestWithEntityName("Item");
    request->setPredicate(pf::key("fetchIdentifier") == fieldValue(fields()[2], kStoredPages / 2, 0));
    request->setSortDescriptors({pf::SortDescriptor("idx", true)});
    measure(state, [&] {
        auto items = s.main->executeFetchRequest(*request);
        if (!items || items->size() != static_cast<std::size_t>(kPageSize)) std::abort();
        benchmark::DoNotOptimize(items->back()->valueForKey("title"));
    });
}
BENCHMARK(BM_StoreFetchPage)->Unit(benchmark::kMicrosecond);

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
    sqlite3_stmt* insert = nullptr;
    sqlite3_stmt* select = nullptr;
    int pages = 0;

    explicit HandWritten(const std::string& path) {
        std::filesystem::remove(path);
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
        std::string create = "CREATE TABLE Item (pk INTEGER PRIMARY KEY, ent INTEGER, opt INTEGER";
        std::string cols, params;
        for (auto& f : fields()) {
            const char* type = f.type == pf::AttributeType::String                                          ? "TEXT"
                               : (f.type == pf::AttributeType::Double || f.type == pf::AttributeType::Date) ? "REAL"
                                                                                                            : "INTEGER";
            create += std::string(", ") + f.name + " " + type;
            cols += std::string(", ") + f.name;
            params += ", ?";
        }
        sqlite3_exec(db, (create + ")").c_str(), nullptr, nullptr, nullptr);
        sqlite3_exec(db, "CREATE INDEX item_fetch ON Item (fetchIdentifier)", nullptr, nullptr, nullptr);
        std::string sql = "INSERT INTO Item (ent, opt" + cols + ") VALUES (1, 1" + params + ")";
        sqlite3_prepare_v2(db, sql.c_str(), -1, &insert, nullptr);
        sqlite3_prepare_v2(db, ("SELECT pk" + cols + " FROM Item WHERE fetchIdentifier = ? ORDER BY idx").c_str(), -1,
                           &select, nullptr);
    }
    ~HandWritten() {
        sqlite3_finalize(insert);
        sqlite3_finalize(select);
        sqlite3_close(db);
    }

    void insertPage() {
        int page = pages++;
        sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (int i = 0; i < kPageSize; ++i) {
            int column = 1;
            for (auto& f : fields()) {
                pf::Value v = fieldValue(f, page, i);
                switch (f.type) {
                    case pf::AttributeType::String: {
                        const std::string& s = *v.string();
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
            sqlite3_reset(insert);
        }
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }

    std::vector<Row> fetchPage(const std::string& fetchIdentifier) {
        std::vector<Row> rows;
        sqlite3_bind_text(select, 1, fetchIdentifier.data(), static_cast<int>(fetchIdentifier.size()), SQLITE_STATIC);
        auto text = [&](int c) {
            auto p = reinterpret_cast<const char*>(sqlite3_column_text(select, c));
            return p ? std::string(p, static_cast<std::size_t>(sqlite3_column_bytes(select, c))) : std::string();
        };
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
        sqlite3_reset(select);
        return rows;
    }
};

void BM_HandWrittenInsertPage(benchmark::State& state) {
    HandWritten h(folder() + "/hand-insert.sqlite");
    measure(state, [&] { h.insertPage(); });
}
BENCHMARK(BM_HandWrittenInsertPage)->Unit(benchmark::kMicrosecond);

void BM_HandWrittenFetchPage(benchmark::State& state) {
    HandWritten h(folder() + "/hand-fetch.sqlite");
    for (int p = 0; p < kStoredPages; ++p) h.insertPage();
    std::string id = *fieldValue(fields()[2], kStoredPages / 2, 0).string();
    measure(state, [&] {
        auto rows = h.fetchPage(id);
        if (rows.size() != static_cast<std::size_t>(kPageSize)) std::abort();
        benchmark::DoNotOptimize(rows.back().title);
    });
}
BENCHMARK(BM_HandWrittenFetchPage)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
