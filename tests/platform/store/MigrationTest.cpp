/*
 * Checks what becomes of an existing store file when it is opened with another model. fillVersion1
 * writes a file with the first model, and a test then builds a new Stack on the same path, where
 * the open either migrates the rows or leaves a reason in the error member. After a refusal the
 * tests look at the file again, through a Stack with the old model or through plain SQL, to see
 * that its content survived. The last two tests prepare the file by hand, so that the open meets
 * content the store cannot use.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/platform/store/StoreTestSupport.h"

using namespace pf;
using namespace storetest;

namespace {

class MigrationTest : public StoreTest {};

// Video inherits from Item, and its rows are kept in the Item table, so SQL counts on Item include
// videos. Clip stands apart and has a table row of its own kind. Changing an attribute here
// changes what version2 has to map.
std::shared_ptr<ManagedObjectModel> version1() {
    auto model = ManagedObjectModel::create("1");
    auto& folder = model->addEntity("Folder");
    folder.addAttribute("name", AttributeType::String);
    folder.addToManyRelationship("items", "Item").setInverse("folder");
    auto& item = model->addEntity("Item");
    item.addAttribute("title", AttributeType::String);
    item.addAttribute("progressID", AttributeType::String);
    item.addAttribute("obsolete", AttributeType::Integer32);
    item.addAttribute("size", AttributeType::Integer16);
    item.addToOneRelationship("folder", "Folder").setInverse("items");
    model->addEntity("Video").setParentEntity("Item").addAttribute("duration", AttributeType::Double);
    model->addEntity("Clip").addAttribute("length", AttributeType::Double);
    return model;
}

// Each difference from version1 exercises one mapping rule: "title" is found again through the
// renaming identifier of "name", "added" is new and takes its default, "obsolete" is dropped,
// "size" is widened, "progressID" goes through a hook, and Clip becomes Movie. Folder and Video
// stay as they were, to show that unchanged parts come across too.
std::shared_ptr<ManagedObjectModel> version2() {
    auto model = ManagedObjectModel::create("2");
    auto& folder = model->addEntity("Folder");
    folder.addAttribute("name", AttributeType::String);
    folder.addToManyRelationship("items", "Item").setInverse("folder");
    auto& item = model->addEntity("Item");
    item.addAttribute("added", AttributeType::Boolean).setDefaultValue(true);
    item.addAttribute("name", AttributeType::String).setRenamingIdentifier("title");
    // The digit check comes before std::stoll because stoll throws on text without a number and
    // would accept a numeric prefix such as "12ab". "1001" becomes 1001, while "not a number", an
    // empty string or a missing value becomes an empty Value.
    item.addAttribute("progressID", AttributeType::Integer64).setMigrationTransform([](const Value& old) -> Value {
        const std::string* text = old.string();
        if (!text || text->empty() || text->find_first_not_of("0123456789") != std::string::npos) return {};
        return Value(std::stoll(*text));
    });
    item.addAttribute("size", AttributeType::Integer64);
    item.addToOneRelationship("folder", "Folder").setInverse("items");
    model->addEntity("Video").setParentEntity("Item").addAttribute("duration", AttributeType::Double);
    model->addEntity("Movie").setRenamingIdentifier("Clip").addAttribute("length", AttributeType::Double);
    return model;
}

constexpr int kItems = 60;

// The return type must stay void because the ASSERT macros return from the function they stand in.
// The Stack is local, so it is destroyed before the calling test opens the file with another one.
void fillVersion1() {
    Stack s(version1());
    ASSERT_FALSE(s.error);
    s.run([&] {
        auto folder = s.context->insertNewObjectForEntityForName("Folder");
        folder->setValueForKey("f", "name");
        for (int i = 0; i < kItems; ++i) {
            // Every third item, starting with 0, is a Video: 20 of the 60.
            auto item = s.context->insertNewObjectForEntityForName(i % 3 ? "Item" : "Video");
            item->setValueForKey("item " + std::to_string(i), "title");
            // Items 0, 5, 10 and so on get text the hook turns down, the others a number that
            // tells them apart: item 7 gets "1007".
            item->setValueForKey(i % 5 ? std::to_string(1000 + i) : "not a number", "progressID");
            item->setValueForKey(i, "obsolete");
            // The largest value is 59 * 100 = 5900, which fits the 16 bits of version1. The values
            // rise with i, so sorting by size later restores the order of insertion.
            item->setValueForKey(i * 100, "size");
            if (i % 3 == 0) item->setValueForKey(i * 1.5, "duration");
            if (i % 2) item->setRelatedObject(folder, "folder");
        }
        s.context->insertNewObjectForEntityForName("Clip")->setValueForKey(9.5, "length");
        ASSERT_TRUE(s.context->save());
    });
}

TEST_F(MigrationTest, OlderStoreKeepsEveryRowAndField) {
    fillVersion1();
    // Read before the migration, so that it is the highest key the old store gave out.
    long long maxKey = countRows("SELECT MAX(pk) FROM Item");
    Stack s(version2());
    // The streamed description is evaluated only when the assertion fails, so a null error is not
    // dereferenced on success.
    ASSERT_FALSE(s.error) << s.error->description();
    s.run([&] {
        auto r = request("Item");
        r->setSortDescriptors({SortDescriptor("size", true)});
        auto items = s.context->executeFetchRequest(*r).value();
        ASSERT_EQ(items.size(), static_cast<std::size_t>(kItems));
        // The sort by size makes the index equal the i used in fillVersion1, so each expectation
        // is computed from i again.
        for (int i = 0; i < kItems; ++i) {
            auto& item = items[static_cast<std::size_t>(i)];
            SCOPED_TRACE(i);
            EXPECT_EQ(item->entity().name(), i % 3 ? "Item" : "Video");
            EXPECT_EQ(item->valueForKey("name"), Value("item " + std::to_string(i))) << "renamed";
            EXPECT_EQ(item->valueForKey("size").integerValue(), i * 100) << "widened";
            EXPECT_EQ(item->valueForKey("added"), Value(true)) << "added with its default";
            if (i % 5) {
                EXPECT_EQ(item->valueForKey("progressID"), Value(1000LL + i)) << "converted by the hook";
            } else {
                EXPECT_TRUE(item->valueForKey("progressID").isNone());
            }
            if (i % 3 == 0) {
                EXPECT_DOUBLE_EQ(item->valueForKey("duration").doubleValue(), i * 1.5);
            }
            auto folder = item->relatedObject("folder");
            EXPECT_EQ(folder != nullptr, i % 2 == 1);
            // The new model has no such attribute, and asking for it gives an empty value.
            EXPECT_TRUE(item->valueForKey("obsolete").isNone());
        }
        auto movies = s.context->executeFetchRequest(*request("Movie")).value();
        ASSERT_EQ(movies.size(), 1u);
        EXPECT_DOUBLE_EQ(movies[0]->valueForKey("length").doubleValue(), 9.5);
        auto folders = s.context->executeFetchRequest(*request("Folder")).value();
        ASSERT_EQ(folders.size(), 1u);
        // Only odd i were put in the folder, which makes 30 of 60.
        EXPECT_EQ(folders[0]->relatedObjects("items").size(), static_cast<std::size_t>(kItems / 2));

        // Keys go on from where the old store left them.
        auto fresh = s.context->insertNewObjectForEntityForName("Item");
        ASSERT_TRUE(s.context->save());
        EXPECT_GT(fresh->objectID()->primaryKey(), maxKey);
    });
    EXPECT_EQ(countRows("SELECT COUNT(*) FROM Item"), kItems + 1);
}

TEST_F(MigrationTest, WithoutTheOptionsTheStoreIsRefusedAndLeftAlone) {
    fillVersion1();
    // The explicit empty Dictionary replaces the default options, under which the same model
    // change migrates in the test above.
    Stack refused(version2(), storePath(), Dictionary{});
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->code(), kPersistentStoreIncompatibleVersionHashError);
    EXPECT_EQ(refused.error->userInfo()[kStoreFilePathErrorKey], Value(storePath()));
    EXPECT_TRUE(refused.coordinator->persistentStores().empty());
    // Opening with the first model again shows that the refused attempt did not alter the version
    // recorded in the file.
    Stack old(version1());
    EXPECT_FALSE(old.error);
    EXPECT_EQ(countRows("SELECT COUNT(*) FROM Item"), kItems);
}

TEST_F(MigrationTest, ATypeChangeWithoutAHookFailsAndRollsBack) {
    fillVersion1();
    auto model = version1();
    auto bad = ManagedObjectModel::create("bad");
    auto& item = bad->addEntity("Item");
    item.addAttribute("title", AttributeType::Integer32);  // text cannot become a number unaided
    Stack refused(bad);
    ASSERT_TRUE(refused.error);
    EXPECT_EQ(refused.error->code(), kMigrationMissingMappingModelError);
    Stack old(model);
    EXPECT_FALSE(old.error);
    // A conversion that had been partly kept would show up here as missing titles.
    EXPECT_EQ(countRows("SELECT COUNT(*) FROM Item WHERE title IS NOT NULL"), kItems);
}

TEST_F(MigrationTest, UnusableFilesGiveErrorsWithTheirPath) {
    {
        std::ofstream garbage(storePath(), std::ios::binary);
        // A SQLite file starts with a fixed header, so a run of one letter is rejected as not
        // being a database.
        garbage << std::string(4096, 'x');
    }
    Stack notADatabase;
    ASSERT_TRUE(notADatabase.error);
    EXPECT_EQ(notADatabase.error->domain(), kCocoaErrorDomain);
    EXPECT_EQ(notADatabase.error->userInfo()[kStoreFilePathErrorKey], Value(storePath()));
    EXPECT_TRUE(notADatabase.error->underlyingError());
    EXPECT_EQ(notADatabase.error->underlyingError()->domain(), kSQLiteErrorDomain);

    // The garbage has to go first, since sqlite3_open creates an empty database only where no file
    // exists.
    std::filesystem::remove(storePath());
    sqlite3* db = nullptr;
    sqlite3_open(storePath().c_str(), &db);
    // This is a valid database, but without the tables of a store, so the error differs from the
    // garbage case.
    sqlite3_exec(db, "CREATE TABLE other (x)", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    Stack otherKind;
    ASSERT_TRUE(otherKind.error);
    EXPECT_EQ(otherKind.error->code(), kPersistentStoreIncompatibleSchemaError);

    // SQLite creates a missing file but no missing folders, so the open itself fails.
    Stack missingFolder(makeModel(), pf::Home::documents() + "/no/such/folder/Model.sqlite");
    ASSERT_TRUE(missingFolder.error);
    EXPECT_EQ(missingFolder.error->code(), kPersistentStoreOpenError);
}

TEST_F(MigrationTest, ALayoutWithForeignNamesIsRefused) {
    fillVersion1();
    // Someone edits the stored layout to smuggle SQL into a column name.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(storePath().c_str(), &db), SQLITE_OK);
    // The store's own connection may still be letting go of the file.
    sqlite3_busy_timeout(db, 30000);
    // After C++ and JSON unescaping the stored name reads x" FROM Item; DROP TABLE Folder; --,
    // whose quote would end a quoted column name and start new statements.
    ASSERT_EQ(sqlite3_exec(db,
                           "UPDATE pf_metadata SET value = replace(value, '\"name\":\"title\"', "
                           "'\"name\":\"x\\\" FROM Item; DROP TABLE Folder; --\"') WHERE key = 'schema'",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    EXPECT_EQ(sqlite3_changes(db), 1);
    sqlite3_close(db);
    Stack s(version2());
    ASSERT_TRUE(s.error);
    EXPECT_EQ(s.error->code(), kPersistentStoreIncompatibleSchemaError);
    // The folder row is still there, so the text in the name was not run as SQL.
    EXPECT_EQ(countRows("SELECT COUNT(*) FROM Folder"), 1);
}

}  // namespace
