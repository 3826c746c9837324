// libFuzzer target for the layout the object store keeps in its own file
// ("pf_metadata", key "schema"): the text is read as a layout and written
// back, then put into a store file with rows, which is opened with a newer
// model and automatic migration, as after an update of the application.
#include <sqlite3.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "platform/store/ManagedObjectContext.h"
#include "platform/store/ManagedObjectModel.h"
#include "platform/store/PersistentStoreCoordinator.h"
#include "platform/store/StoreErrors.h"
#include "platform/store/internal/Schema.h"

using namespace pf;

namespace {

// The older model, which the template store is created with. Each relationship names its inverse
// on the other entity, so a change to one side needs the same change on the other. Items and tags
// are to-many on both sides.
std::shared_ptr<ManagedObjectModel> version1() {
    auto model = ManagedObjectModel::create("1");
    auto& folder = model->addEntity("Folder");
    folder.addAttribute("name", AttributeType::String);
    folder.addToManyRelationship("items", "Item").setInverse("folder");
    auto& item = model->addEntity("Item");
    item.addAttribute("title", AttributeType::String);
    item.addAttribute("size", AttributeType::Integer16);
    item.addAttribute("added", AttributeType::Date);
    item.addToOneRelationship("folder", "Folder").setInverse("items");
    item.addToManyRelationship("tags", "Tag").setInverse("items");
    model->addEntity("Video").setParentEntity("Item").addAttribute("duration", AttributeType::Double);
    auto& tag = model->addEntity("Tag");
    tag.addAttribute("name", AttributeType::String);
    tag.addToManyRelationship("items", "Item").setInverse("tags");
    model->addEntity("Clip").addAttribute("length", AttributeType::Float);
    return model;
}

// The newer model, which every fuzzed store is opened with. Against version 1 it renames Item's
// title to name and Clip to Movie, widens size from Integer16 to Integer64 and length from Float
// to Double, and adds seen. Folder, Video and Tag stay as they were, so one migration meets both
// changed and unchanged entities.
std::shared_ptr<ManagedObjectModel> version2() {
    auto model = ManagedObjectModel::create("2");
    auto& folder = model->addEntity("Folder");
    folder.addAttribute("name", AttributeType::String);
    folder.addToManyRelationship("items", "Item").setInverse("folder");
    auto& item = model->addEntity("Item");
    // The identifier is the version-1 name; it ties this attribute to the old column's values.
    item.addAttribute("name", AttributeType::String).setRenamingIdentifier("title");
    item.addAttribute("size", AttributeType::Integer64);
    item.addAttribute("added", AttributeType::Date);
    // Rows from version 1 have no value for this attribute, so the default has to supply one.
    item.addAttribute("seen", AttributeType::Boolean).setDefaultValue(false);
    item.addToOneRelationship("folder", "Folder").setInverse("items");
    item.addToManyRelationship("tags", "Tag").setInverse("items");
    model->addEntity("Video").setParentEntity("Item").addAttribute("duration", AttributeType::Double);
    auto& tag = model->addEntity("Tag");
    tag.addAttribute("name", AttributeType::String);
    tag.addToManyRelationship("items", "Item").setInverse("tags");
    model->addEntity("Movie").setRenamingIdentifier("Clip").addAttribute("length", AttributeType::Double);
    return model;
}

// These three are set once by LLVMFuzzerInitialize and only read by the runs after it.
std::string gFolder;
std::string gTemplate;  // a version-1 store with rows, as bytes
std::shared_ptr<ManagedObjectModel> gNewModel;

std::string storePath() {
    return gFolder + "/Model.sqlite";
}

// Removes the database and the files SQLite may keep beside it. A leftover journal or write-ahead
// log could otherwise be applied to the next database of the same name. Files that don't exist are
// no error here.
void removeStore() {
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::remove((storePath() + suffix).c_str());
}

// A file that can't be opened gives an empty string, which makeTemplate takes as a failure.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

Dictionary migrationOptions() {
    return Dictionary{{kMigratePersistentStoresAutomaticallyOption, true},
                      {kInferMappingModelAutomaticallyOption, true}};
}

// Builds a version-1 store through the store's own classes, folds it into a single file and keeps
// the bytes, so that a run only has to write them out instead of saving objects again.
void makeTemplate() {
    removeStore();
    {
        // Coordinator and context are held only inside this block, so these references are gone
        // before SQLite opens the file directly.
        auto coordinator = PersistentStoreCoordinator::create(version1());
        ErrorPtr error;
        coordinator->addPersistentStoreWithType(kSQLiteStoreType, "", storePath(), migrationOptions(), &error);
        if (error) std::abort();
        auto context = ManagedObjectContext::create(ConcurrencyType::PrivateQueue);
        context->setPersistentStoreCoordinator(coordinator);
        // The objects belong to a private-queue context, so they are made and saved inside its
        // block; waiting makes sure the rows are saved before the file is read.
        context->performBlockAndWait([&] {
            auto folder = context->insertNewObjectForEntityForName("Folder");
            folder->setValueForKey("f", "name");
            auto tag = context->insertNewObjectForEntityForName("Tag");
            tag->setValueForKey("t", "name");
            for (int i = 0; i < 6; ++i) {
                // Items 0, 2 and 4 become Video and 1, 3 and 5 plain Item, so the parent entity
                // and its child both have rows.
                auto item = context->insertNewObjectForEntityForName(i % 2 ? "Item" : "Video");
                item->setValueForKey("item " + std::to_string(i), "title");
                item->setValueForKey(i * 100, "size");
                // Only Video has a duration, so this test must match the choice of entity above;
                // the values are 0, 3 and 6.
                if (i % 2 == 0) item->setValueForKey(i * 1.5, "duration");
                item->setRelatedObject(folder, "folder");
            }
            context->insertNewObjectForEntityForName("Clip")->setValueForKey(9.5, "length");
            if (!context->save()) std::abort();
        });
    }
    // One file, no journal beside it.
    sqlite3* db = nullptr;
    if (sqlite3_open(storePath().c_str(), &db) != SQLITE_OK) std::abort();
    // Leaving write-ahead logging moves the logged pages into the main file. Without it the
    // template, read from that file alone, could lack rows.
    sqlite3_exec(db, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    if (const char* out = std::getenv("PELLORAN_FUZZ_SEED_OUT")) {
        // How the committed seed was made: the layout as the store wrote it.
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT value FROM pf_metadata WHERE key = 'schema'", -1, &st, nullptr);
        // The text belongs to the statement, so it is written out before the statement is
        // finalized.
        if (st && sqlite3_step(st) == SQLITE_ROW) {
            std::ofstream(out, std::ios::binary) << reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    gTemplate = readFile(storePath());
    if (gTemplate.empty()) std::abort();
}

}  // namespace

// Runs once before the first input. gFolder must be set before makeTemplate, because storePath
// builds on it.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A writable array, as mkdtemp replaces the X characters in place.
    char folder[] = "/tmp/pelloran-store-fuzz-XXXXXX";
    if (!mkdtemp(folder)) std::abort();
    // Static, because the exit handler captures nothing and runs when the local array is long
    // gone. Being constructed before the handler is registered, it is also destroyed only after
    // the handler has run.
    static const std::string made = folder;
    std::atexit([] {
        // Taking an error code keeps remove_all from reporting a failure by an exception during
        // exit.
        std::error_code ignored;
        std::filesystem::remove_all(made, ignored);
    });
    gFolder = folder;
    makeTemplate();
    gNewModel = version2();
    return 0;
}

// The same text is used twice: first by the layout reader alone, then inside a real store. The
// second part runs even if the first could not read the text, so opening also meets broken
// layouts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    // A layout that reads writes out as one that reads the same.
    if (std::optional<store_internal::Schema> schema = store_internal::Schema::fromJSON(text)) {
        // The two written forms are compared, not the input, whose spacing or order may differ
        // from what toJSON writes.
        const std::string written = schema->toJSON();
        std::optional<store_internal::Schema> again = store_internal::Schema::fromJSON(written);
        if (!again || again->toJSON() != written) std::abort();
        for (const auto& e : schema->entities) {
            // Both lookups must find something for every entity listed.
            if (schema->entityNamed(e.name) == nullptr || schema->entityNumbered(e.number) == nullptr) std::abort();
        }
    }

    // The run before may have migrated the file, so each run starts again from the template.
    removeStore();
    {
        // The unnamed stream closes at the end of this statement, so all bytes are in the file
        // before SQLite opens it.
        std::ofstream(storePath(), std::ios::binary)
            .write(gTemplate.data(), static_cast<std::streamsize>(gTemplate.size()));
    }
    sqlite3* db = nullptr;
    if (sqlite3_open(storePath().c_str(), &db) != SQLITE_OK) std::abort();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "UPDATE pf_metadata SET value = ? WHERE key = 'schema'", -1, &st, nullptr);
    // Bound as a parameter with its length, so quotes and zero bytes in the input don't end the
    // value early.
    sqlite3_bind_text(st, 1, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    sqlite3_step(st);
    sqlite3_finalize(st);
    sqlite3_close(db);

    auto coordinator = PersistentStoreCoordinator::create(gNewModel);
    ErrorPtr error;
    // The error is not looked at: a store may be refused, it just must not crash.
    coordinator->addPersistentStoreWithType(kSQLiteStoreType, "", storePath(), migrationOptions(), &error);
    return 0;
}
