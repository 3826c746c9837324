#pragma once

// A small model and stack shared by the store tests.

#include <sqlite3.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/foundation/Home.h"
#include "platform/store/ManagedObjectContext.h"
#include "platform/store/ManagedObjectModel.h"
#include "platform/store/PersistentStoreCoordinator.h"
#include "platform/store/StoreErrors.h"
#include "support/TestSupport.h"

namespace storetest {

/// Item with a hook counter, to see faulting happen.
class TestItem : public pf::ManagedObject {
public:
    int turnedIntoFault = 0;
    std::string cachedThing;  // what an entity class keeps beside its attributes
    void didTurnIntoFault() override {
        ++turnedIntoFault;
        cachedThing.clear();
    }
};

class TestVideo : public TestItem {};

/// Folder (items cascade) 1-n Item (folder nullify); Item n-m Tag;
/// Library (items deny) 1-n Item; Video and Photo inherit Item.
inline std::shared_ptr<pf::ManagedObjectModel> makeModel() {
    using pf::AttributeType;
    auto model = pf::ManagedObjectModel::create("test 1");
    auto& folder = model->addEntity("Folder");
    folder.addAttribute("name", AttributeType::String);
    folder.addToManyRelationship("items", "Item").setInverse("folder").setDeleteRule(pf::DeleteRule::Cascade);

    auto& item = model->addEntity("Item").setManagedObjectClass<TestItem>("TestItem");
    item.addAttribute("title", AttributeType::String);
    item.addAttribute("idx", AttributeType::Integer32).setDefaultValue(0).setOptional(false);
    item.addAttribute("size", AttributeType::Integer64);
    item.addAttribute("rating", AttributeType::Double);
    item.addAttribute("selected", AttributeType::Boolean).setDefaultValue(false);
    item.addAttribute("created", AttributeType::Date);
    item.addAttribute("payload", AttributeType::Binary);
    item.addAttribute("info", AttributeType::Transformable);
    item.addAttribute("note", AttributeType::String).setTransient(true);
    item.addToOneRelationship("folder", "Folder").setInverse("items").setDeleteRule(pf::DeleteRule::Nullify);
    item.addToManyRelationship("tags", "Tag").setInverse("items");
    item.addToOneRelationship("library", "Library").setInverse("items");

    model->addEntity("Video")
        .setParentEntity("Item")
        .setManagedObjectClass<TestVideo>("TestVideo")
        .addAttribute("duration", AttributeType::Double);
    model->addEntity("Photo").setParentEntity("Item").addAttribute("width", AttributeType::Integer32);

    auto& tag = model->addEntity("Tag");
    tag.addAttribute("name", AttributeType::String);
    tag.addToManyRelationship("items", "Item").setInverse("tags");

    auto& library = model->addEntity("Library");
    library.addAttribute("name", AttributeType::String);
    library.addToManyRelationship("items", "Item").setInverse("library").setDeleteRule(pf::DeleteRule::Deny);
    return model;
}

inline pf::Dictionary migrationOptions() {
    return pf::Dictionary{{pf::kMigratePersistentStoresAutomaticallyOption, true},
                          {pf::kInferMappingModelAutomaticallyOption, true}};
}

inline std::string storePath() {
    return pf::Home::documents() + "/Model.sqlite";
}

/// The query plan of `sql` (parameters left unbound), a line a step, asked
/// through a connection of the test's own (without the store's functions).
inline std::string queryPlan(const std::string& sql) {
    sqlite3* db = nullptr;
    std::string plan;
    if (sqlite3_open_v2(storePath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &st, nullptr) == SQLITE_OK) {
            while (sqlite3_step(st) == SQLITE_ROW)
                plan += reinterpret_cast<const char*>(sqlite3_column_text(st, 3)) + std::string("\n");
        } else {
            plan = std::string("prepare failed: ") + sqlite3_errmsg(db);
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return plan;
}

/// A coordinator with the store and a private-queue root context.
struct Stack {
    std::shared_ptr<pf::ManagedObjectModel> model;
    std::shared_ptr<pf::PersistentStoreCoordinator> coordinator;
    std::shared_ptr<pf::ManagedObjectContext> context;
    pf::ErrorPtr error;

    explicit Stack(std::shared_ptr<pf::ManagedObjectModel> m = makeModel(), const std::string& path = storePath(),
                   const pf::Dictionary& options = migrationOptions())
        : model(std::move(m)) {
        coordinator = pf::PersistentStoreCoordinator::create(model);
        coordinator->addPersistentStoreWithType(pf::kSQLiteStoreType, "", path, options, &error);
        context = pf::ManagedObjectContext::create(pf::ConcurrencyType::PrivateQueue);
        context->setPersistentStoreCoordinator(coordinator);
    }

    /// Runs on the root context's queue.
    void run(const std::function<void()>& f) const { context->performBlockAndWait(f); }

    /// A private child of the root context.
    std::shared_ptr<pf::ManagedObjectContext> child() const {
        auto c = pf::ManagedObjectContext::create(pf::ConcurrencyType::PrivateQueue);
        c->setParentContext(context);
        return c;
    }
};

/// Reads the file through a connection of its own.
inline long long countRows(const std::string& sql, const std::string& path = storePath()) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return -1;
    }
    // A stack just let go may still be closing its connection on its context's
    // thread, holding the file's lock while it checkpoints: wait that out.
    sqlite3_busy_timeout(db, 10000);
    sqlite3_stmt* st = nullptr;
    long long n = -1;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        n = sqlite3_column_int64(st, 0);
    sqlite3_finalize(st);
    sqlite3_close(db);
    return n;
}

inline std::shared_ptr<pf::FetchRequest> request(const std::string& entity) {
    return pf::FetchRequest::fetchRequestWithEntityName(entity);
}

/// Fixture: own home, misuse of a context's queue aborts.
class StoreTest : public pftest::HomeTest {
protected:
    void SetUp() override { pf::ManagedObjectContext::setConcurrencyDebugEnabled(true); }
};

}  // namespace storetest
