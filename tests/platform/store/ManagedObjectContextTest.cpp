/*
 * Drives a managed object context from insert to save, fetch, refresh and validation, and checks
 * the outcome against the SQLite file or a second stack. Most tests write through one stack and
 * read through another, so that values come from the file and not from objects still in memory.
 * Work on a context runs inside run or performBlockAndWait, which put it on that context's queue.
 * A child context saves into its parent, and the rows reach the file when the parent saves.
 * Failures are reported through an ErrorPtr argument, and a refused save keeps its changes
 * pending.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/foundation/Error.h"
#include "platform/store/ManagedObjectContext.h"
#include "tests/platform/store/StoreTestSupport.h"

using namespace pf;
using namespace storetest;

namespace {

// Adds nothing to the base; it gives these tests a suite name of their own. Each test builds the
// stacks it needs.
class ContextTest : public StoreTest {};

/// What the store holds, in "idx" order; nothing when the fetch fails.
std::vector<ManagedObjectPtr> itemsInIdxOrder(Stack& s) {
    // The sort makes positions predictable, so callers can address a row as items[n] by the idx it
    // was given.
    auto r = request("Item");
    r->setSortDescriptors({SortDescriptor("idx", true)});
    auto items = s.context->executeFetchRequest(*r);
    EXPECT_TRUE(items);
    // An empty list makes the size assertion in the caller fail, where reading an absent optional
    // would be undefined.
    return items.value_or(std::vector<ManagedObjectPtr>{});
}

TEST_F(ContextTest, EveryAttributeTypeSurvivesTheFileAndAnotherCoordinator) {
    Data payload{0, 1, 2, 255};
    Data empty;
    {
        Stack s;
        ASSERT_FALSE(s.error) << s.error->description();
        s.run([&] {
            auto item = s.context->insertNewObjectForEntityForName("Item");
            ASSERT_TRUE(item);
            item->setValueForKey("title", "title");
            item->setValueForKey(7, "idx");
            // Needs more than 32 bits, so a column or conversion of that width would show.
            item->setValueForKey(Value(1LL << 40), "size");
            item->setValueForKey(2.5, "rating");
            item->setValueForKey(true, "selected");
            item->setValueForKey(Date(1234.5), "created");
            item->setValueForKey(payload, "payload");
            item->setValueForKey(Value(Dictionary{{"a", Array{1, "two"}}}), "info");
            item->setValueForKey("kept in memory only", "note");
            // Its idx of 1 sorts before the 7 of the full item, which is why it is items[0] below.
            // Apart from idx it sets one value, an empty payload, and leaves the rest nil or at
            // their defaults.
            auto blank = s.context->insertNewObjectForEntityForName("Item");
            blank->setValueForKey(empty, "payload");
            blank->setValueForKey(1, "idx");
            ErrorPtr error;
            ASSERT_TRUE(s.context->save(&error)) << error->description();
        });
    }
    Stack s;
    s.run([&] {
        const auto items = itemsInIdxOrder(s);
        ASSERT_EQ(items.size(), 2u);
        auto& item = items[1];
        EXPECT_EQ(item->valueForKey("title"), Value("title"));
        EXPECT_EQ(item->valueForKey("idx").integerValue(), 7);
        EXPECT_EQ(item->valueForKey("size").integerValue(), 1LL << 40);
        EXPECT_DOUBLE_EQ(item->valueForKey("rating").doubleValue(), 2.5);
        // SQLite has no boolean storage class, so a stored true comes back as an integer unless
        // the attribute's type is applied on reading.
        EXPECT_TRUE(item->valueForKey("selected").isBool());
        EXPECT_TRUE(item->valueForKey("selected").boolValue());
        EXPECT_EQ(item->valueForKey("created"), Value(Date(1234.5)));
        EXPECT_EQ(item->valueForKey("payload"), Value(payload));
        EXPECT_EQ(item->valueForKey("info"), Value(Dictionary{{"a", Array{1, "two"}}}));
        EXPECT_TRUE(item->valueForKey("note").isNone()) << "transient values are not stored";
        auto& blank = items[0];
        EXPECT_TRUE(blank->valueForKey("payload").isData()) << "empty data stays data, not nil";
        EXPECT_TRUE(blank->valueForKey("title").isNone());
        EXPECT_EQ(blank->valueForKey("selected"), Value(false)) << "default value";
        // The object is made from the class registered for the entity, also when it comes from a
        // fetch and not from an insert.
        EXPECT_TRUE(std::dynamic_pointer_cast<TestItem>(item));
    });
}

TEST_F(ContextTest, NilZeroAndEmptyStayApartForEveryAttributeType) {
    struct Case {
        const char* key;
        Value zero;
    };
    // For each attribute type, the value most easily mistaken for nil. The info attribute appears
    // twice, once with a scalar and once with an empty array.
    const std::vector<Case> cases = {
        {"title", Value(std::string())}, {"size", Value(0LL)},       {"rating", Value(0.0)}, {"selected", Value(false)},
        {"created", Value(Date(0))},     {"payload", Value(Data())}, {"info", Value(0)},     {"info", Value(Array{})},
    };
    {
        Stack s;
        ASSERT_FALSE(s.error) << s.error->description();
        s.run([&] {
            for (std::size_t i = 0; i < cases.size(); ++i) {
                auto nil = s.context->insertNewObjectForEntityForName("Item");
                // Even idx values hold the nil and odd ones the zero of the same case: case 3,
                // selected, becomes rows 6 and 7.
                nil->setValueForKey(Value(static_cast<long long>(2 * i)), "idx");
                // Set explicitly, because an attribute with a default, such as selected, would
                // otherwise hold that default and not nil.
                nil->setValueForKey(Value(), cases[i].key);
                auto zero = s.context->insertNewObjectForEntityForName("Item");
                zero->setValueForKey(Value(static_cast<long long>(2 * i + 1)), "idx");
                zero->setValueForKey(cases[i].zero, cases[i].key);
            }
            ErrorPtr error;
            ASSERT_TRUE(s.context->save(&error)) << error->description();
        });
    }
    Stack s;
    s.run([&] {
        const auto items = itemsInIdxOrder(s);
        // Two rows for each case; the positions used below rely on none being missing.
        ASSERT_EQ(items.size(), 2 * cases.size());
        for (std::size_t i = 0; i < cases.size(); ++i) {
            SCOPED_TRACE(cases[i].key);
            EXPECT_TRUE(items[2 * i]->valueForKey(cases[i].key).isNone());
            EXPECT_EQ(items[2 * i]->valueForKey("idx").integerValue(), static_cast<long long>(2 * i))
                << "a non-zero integer beside a nil reads as itself";
            Value zero = items[2 * i + 1]->valueForKey(cases[i].key);
            // Checked apart from equality, so that a failure tells a value lost to nil from one
            // that merely changed.
            EXPECT_FALSE(zero.isNone());
            EXPECT_EQ(zero, cases[i].zero);
        }
        // Row 0 was given idx 0, so the integer read path meets a real zero in a column of its
        // own.
        EXPECT_EQ(items[0]->valueForKey("idx"), Value(0LL)) << "a non-optional zero is no nil";
    });
}

TEST_F(ContextTest, AValueOfOneNewRowNeverReachesTheNextRowOfTheSameSave) {
    // Rows with every value set and rows with none, taking turns in one save
    // (the insert statement is bound anew for each row), then each kind alone.
    const std::vector<std::pair<const char*, Value>> values = {
        {"title", Value("full")},      {"size", Value(7LL)},           {"rating", Value(2.5)},
        {"created", Value(Date(100))}, {"payload", Value(Data{1, 2})}, {"info", Value(Array{Value(1)})},
    };
    // The order holds all four kinds of neighbours: full then empty, empty then full, empty then
    // empty, full then full. A value left bound from the row before would show in an empty row
    // that follows a full one.
    const std::vector<bool> fullRows = {true, false, true, false, false, true, true};
    {
        Stack s;
        ASSERT_FALSE(s.error) << s.error->description();
        s.run([&] {
            auto folder = s.context->insertNewObjectForEntityForName("Folder");
            folder->setValueForKey("F", "name");
            for (std::size_t i = 0; i < fullRows.size(); ++i) {
                auto item = s.context->insertNewObjectForEntityForName("Item");
                item->setValueForKey(Value(static_cast<long long>(i)), "idx");
                // Such a row gets its idx and nothing else, so each listed value must read back as
                // nil.
                if (!fullRows[i]) continue;
                for (const auto& [key, value] : values) item->setValueForKey(value, key);
                item->setRelatedObject(folder, "folder");
            }
            ErrorPtr error;
            ASSERT_TRUE(s.context->save(&error)) << error->description();
        });
    }
    Stack s;
    s.run([&] {
        const auto items = itemsInIdxOrder(s);
        ASSERT_EQ(items.size(), fullRows.size());
        for (std::size_t i = 0; i < fullRows.size(); ++i) {
            SCOPED_TRACE("row " + std::to_string(i));
            for (const auto& [key, value] : values) {
                if (fullRows[i])
                    EXPECT_EQ(items[i]->valueForKey(key), value) << key;
                else
                    EXPECT_TRUE(items[i]->valueForKey(key).isNone()) << key;
            }
            // The relationship is bound like a value, so a folder must not carry over to the next
            // row either.
            EXPECT_EQ(items[i]->relatedObject("folder") != nullptr, fullRows[i]);
        }
    });
}

TEST_F(ContextTest, SaveWritesWalFilesAndTheRowsInOneGo) {
    Stack s;
    s.run([&] {
        for (int i = 0; i < 3; ++i) s.context->insertNewObjectForEntityForName("Item")->setValueForKey(i, "idx");
        EXPECT_TRUE(s.context->hasChanges());
        // The table is already there, since counting it gives 0 and not an error, but inserts stay
        // in memory until the save.
        EXPECT_EQ(countRows("SELECT COUNT(*) FROM Item"), 0);
        ASSERT_TRUE(s.context->save());
        EXPECT_FALSE(s.context->hasChanges());
    });
    EXPECT_EQ(countRows("SELECT COUNT(*) FROM Item"), 3);
    // Looked for while the stack is still open: SQLite removes both files when the last connection
    // to a database closes normally.
    EXPECT_TRUE(std::filesystem::exists(storePath() + "-wal"));
    EXPECT_TRUE(std::filesystem::exists(storePath() + "-shm"));
}

TEST_F(ContextTest, ParentFetchFindsEverySubEntityUnlessToldNot) {
    Stack s;
    s.run([&] {
        s.context->insertNewObjectForEntityForName("Item")->setValueForKey("plain", "title");
        s.context->insertNewObjectForEntityForName("Video")->setValueForKey("video", "title");
        s.context->insertNewObjectForEntityForName("Photo")->setValueForKey("photo", "title");
    });
    // The first pass matches objects that exist in memory only, the second the same objects after
    // they are saved. Both must give the same answers.
    for (bool saved : {false, true}) {
        s.run([&] {
            if (saved) {
                ASSERT_TRUE(s.context->save());
            }
            auto r = request("Item");
            // Sorted by title the order is photo, plain, video, so positions 0 and 2 are the two
            // sub-entities and 1 is the plain item.
            r->setSortDescriptors({SortDescriptor("title", true)});
            auto all = s.context->executeFetchRequest(*r);
            ASSERT_EQ(all->size(), 3u) << "saved " << saved;
            EXPECT_EQ((*all)[2]->entity().name(), "Video");
            EXPECT_TRUE(std::dynamic_pointer_cast<TestVideo>((*all)[2])) << "the entity's class";
            EXPECT_EQ((*all)[0]->entity().name(), "Photo");
            EXPECT_TRUE(std::dynamic_pointer_cast<TestItem>((*all)[0])) << "a sub-entity takes its parent's class";

            // The same request is asked again with this one setting changed, so the narrower
            // result comes from it alone.
            r->setIncludesSubentities(false);
            auto own = s.context->executeFetchRequest(*r);
            ASSERT_EQ(own->size(), 1u);
            EXPECT_EQ((*own)[0]->valueForKey("title"), Value("plain"));

            auto videos = s.context->executeFetchRequest(*request("Video"));
            ASSERT_EQ(videos->size(), 1u);

            auto kind = request("Item");
            // The predicate picks sub-entities within a fetch of the parent; the plain item
            // matches neither side, which leaves 2.
            kind->setPredicate(Predicate::isKindOfEntity("Video") || Predicate::isKindOfEntity("Photo"));
            EXPECT_EQ(s.context->countForFetchRequest(*kind), 2u);
        });
    }
}

TEST_F(ContextTest, TemporaryIdentifierTurnsPermanentInPlaceAndPrintsAFormTheCoordinatorReads) {
    Stack s;
    s.run([&] {
        auto item = s.context->insertNewObjectForEntityForName("Video");
        auto id = item->objectID();
        EXPECT_TRUE(id->isTemporaryID());
        // The temporary form works as well, as long as the coordinator that issued it is asked.
        EXPECT_EQ(s.coordinator->managedObjectIDForURIRepresentation(id->URIRepresentation()), id);
        ASSERT_TRUE(s.context->save());
        // The identifier taken before the save is still the object's own afterwards. Code that
        // keeps it, in a map for example, need not fetch it again, but the text it prints does
        // change.
        EXPECT_EQ(item->objectID(), id);
        EXPECT_FALSE(id->isTemporaryID());
        std::string uri = id->URIRepresentation();
        EXPECT_NE(uri.find("/Video/p"), std::string::npos) << uri;
        EXPECT_EQ(s.coordinator->managedObjectIDForURIRepresentation(uri), id);
        // Each of these must give null: an empty string, missing parts, a store that is not this
        // one, an unknown entity, another scheme, a permanent form without a store, and text after
        // the row number.
        for (const char* bad : {"", "pfstore://", "pfstore://x/Video/p1", "pfstore:///Nope/t1", "http://a/b/c",
                                "pfstore:///Video/p1", "pfstore://u/Video/p1'--"})
            EXPECT_FALSE(s.coordinator->managedObjectIDForURIRepresentation(bad)) << bad;
    });
}

TEST_F(ContextTest, ExistingObjectWithIDFindsStoredAndParentObjectsAndReportsMissingOnes) {
    Stack s;
    ManagedObjectIDPtr stored, gone;
    s.run([&] {
        stored = s.context->insertNewObjectForEntityForName("Item")->objectID();
        // Saved first and then deleted in a second save, so its identifier is a well-formed
        // permanent one whose row no longer exists.
        auto doomed = s.context->insertNewObjectForEntityForName("Item");
        gone = doomed->objectID();
        ASSERT_TRUE(s.context->save());
        s.context->deleteObject(doomed);
        ASSERT_TRUE(s.context->save());
    });
    auto child = s.child();
    ManagedObjectIDPtr fresh;
    child->performBlockAndWait([&] {
        // The child has not met this object before and finds it through its parent.
        EXPECT_TRUE(child->existingObjectWithID(stored));
        ErrorPtr error;
        EXPECT_FALSE(child->existingObjectWithID(gone, &error));
        ASSERT_TRUE(error);
        // A missing row gives null and an error with this code, not a fault that fails later on
        // first use.
        EXPECT_EQ(error->code(), kManagedObjectReferentialIntegrityError);
        fresh = child->insertNewObjectForEntityForName("Item")->objectID();
    });
    // Inserted in the child, the object is unknown to the parent until the child saves, although
    // both can name its identifier.
    s.run([&] { EXPECT_FALSE(s.context->existingObjectWithID(fresh)) << "not saved into the parent yet"; });
    child->performBlockAndWait([&] { ASSERT_TRUE(child->save()); });
    s.run([&] {
        // The child's save went to the parent and not to the file, so the identifier is still
        // temporary and the object counts as inserted there.
        EXPECT_TRUE(fresh->isTemporaryID());
        auto found = s.context->existingObjectWithID(fresh);
        ASSERT_TRUE(found);
        EXPECT_TRUE(found->isInserted());
    });
}

TEST_F(ContextTest, FaultsReadTheirValuesOnFirstUseAndRefreshDropsTransientState) {
    Stack s;
    s.run([&] {
        auto item = s.context->insertNewObjectForEntityForName("Item");
        item->setValueForKey("a", "title");
        ASSERT_TRUE(s.context->save());
    });
    // The context is kept while the temporary stack around it goes, so what follows depends on
    // what the context itself keeps alive.
    auto other = Stack().context;  // another coordinator on the file
    other->performBlockAndWait([&] {
        auto r = request("Item");
        // Asks for objects without their values, so they arrive as faults. The first valueForKey
        // then reads the row and the object stops being one.
        r->setIncludesPropertyValues(false);
        auto items = other->executeFetchRequest(*r);
        ASSERT_EQ(items->size(), 1u);
        auto item = std::dynamic_pointer_cast<TestItem>((*items)[0]);
        EXPECT_TRUE(item->isFault());
        EXPECT_EQ(item->valueForKey("title"), Value("a"));
        EXPECT_FALSE(item->isFault());

        // Two kinds of state that are not in the file: a transient attribute, and a plain member
        // of the subclass.
        item->setValueForKey("in memory", "note");
        item->cachedThing = "image";
        // With false the object gives up its values and becomes a fault again. The subclass's
        // count of 1 and its emptied member show that it was told about this once.
        other->refreshObject(item, false);
        EXPECT_TRUE(item->isFault());
        EXPECT_EQ(item->turnedIntoFault, 1);
        EXPECT_TRUE(item->cachedThing.empty());
        EXPECT_TRUE(item->valueForKey("note").isNone());
        // The stored title returns through a new read, while the transient note stays nil because
        // there is nowhere to read it from.
        EXPECT_EQ(item->valueForKey("title"), Value("a"));
    });
}

TEST_F(ContextTest, MergingRefreshReadsNewValuesAndKeepsLocalOnes) {
    Stack s;
    ManagedObjectPtr item;
    s.run([&] {
        item = s.context->insertNewObjectForEntityForName("Item");
        item->setValueForKey("a", "title");
        ASSERT_TRUE(s.context->save());
        // Set after the save and transient, so it is held by this object alone. The refresh has to
        // carry it over.
        item->setValueForKey("transient", "note");
    });
    Stack other;
    other.run([&] {
        auto theirs = other.context->executeFetchRequest(*request("Item")).value().at(0);
        theirs->setValueForKey("b", "title");
        // The other stack changes title and idx; this one will change idx only. That gives one
        // attribute to take from the file and one where the two disagree.
        theirs->setValueForKey(5, "idx");
        ASSERT_TRUE(other.context->save());
    });
    s.run([&] {
        EXPECT_EQ(item->valueForKey("title"), Value("a")) << "fetched objects are not refreshed by themselves";
        // A pending change made before the refresh: the file has 5, this context wants 9.
        item->setValueForKey(9, "idx");
        // With true the stored values are read and unsaved ones laid over them, so title becomes b
        // while idx stays 9. The object remains filled and does not turn into a fault.
        s.context->refreshObject(item, true);
        EXPECT_FALSE(item->isFault());
        EXPECT_EQ(item->valueForKey("title"), Value("b"));
        EXPECT_EQ(item->valueForKey("idx"), Value(9)) << "the unsaved change stays";
        EXPECT_EQ(item->valueForKey("note"), Value("transient"));
        ErrorPtr error;
        EXPECT_TRUE(s.context->save(&error)) << "merged onto the stored state, it no longer conflicts";
    });
    // The local 9 replaced the 5 that the other stack had stored, as the refresh made that row the
    // base of this change.
    EXPECT_EQ(countRows("SELECT idx FROM Item"), 9);
}

TEST_F(ContextTest, TheValueChangeCountMovesWithEveryWayAReadValueChanges) {
    Stack s;
    ManagedObjectPtr item;
    s.run([&] {
        item = s.context->insertNewObjectForEntityForName("Item");
        item->setValueForKey("a", "title");
        ASSERT_TRUE(s.context->save());
    });
    // Stores `selected` through another coordinator, as another process's save does.
    auto storeElsewhere = [](bool selected) {
        // Each call opens a stack of its own and fetches anew, so it starts from what the file
        // holds at that moment and causes no conflict there.
        Stack other;
        other.run([&] {
            auto theirs = other.context->executeFetchRequest(*request("Item")).value().at(0);
            theirs->setValueForKey(selected, "selected");
            ASSERT_TRUE(other.context->save());
        });
    };
    auto child = s.child();
    // One step with two expectations: whether the count moves, and what selected reads as
    // afterwards.
    struct Case {
        const char* what;
        std::function<void()> step;    // on the root context's queue
        std::function<void()> before;  // off it, first
        bool moves;
        bool selectedAfter;
    };
    // The cases run in order on one item and each starts where the last one ended: selected goes
    // false, false, true, true, true, false, false, true, false. Moving or removing one changes
    // what the later ones expect.
    const std::vector<Case> cases = {
        {"a value read", [&] { (void)item->valueForKey("selected"); }, nullptr, false, false},
        {"the value it has", [&] { item->setValueForKey(false, "selected"); }, nullptr, false, false},
        {"a new value", [&] { item->setValueForKey(true, "selected"); }, nullptr, true, true},
        {"a transient value", [&] { item->setValueForKey("x", "note"); }, nullptr, true, true},
        {"a save", [&] { ASSERT_TRUE(s.context->save()); }, nullptr, false, true},
        {"a child's save", [] {},
         [&] {
             // The child's save writes into the root context, so the root's value changes without
             // a call on the root. That is why the step of this case is empty.
             child->performBlockAndWait([&] {
                 auto mine = child->existingObjectWithID(item->objectID());
                 ASSERT_TRUE(mine);
                 mine->setValueForKey(false, "selected");
                 ASSERT_TRUE(child->save());
             });
         },
         true, false},
        {"the child's change saved", [&] { ASSERT_TRUE(s.context->save()); }, nullptr, false, false},
        {"a merging refresh", [&] { s.context->refreshObject(item, true); }, [&] { storeElsewhere(true); }, true, true},
        {"a refresh into a fault", [&] { s.context->refreshObject(item, false); }, [&] { storeElsewhere(false); }, true,
         false},
    };
    for (const auto& c : cases) {
        std::uint64_t before = 0, after = 0;
        bool selected = false;
        // Taken ahead of the before step, so a change made by a child's save falls between the two
        // readings.
        s.run([&] { before = s.context->valueChangeCount(); });
        // Cases without a first step pass nullptr, which makes an empty std::function; calling
        // that would throw, hence the test.
        if (c.before) c.before();
        s.run(c.step);
        s.run([&] {
            after = s.context->valueChangeCount();
            // Read before the count is taken again: a fault filled on first use changes nothing seen.
            selected = item->valueForKey("selected").boolValue();
            EXPECT_EQ(s.context->valueChangeCount(), after) << c.what;
        });
        // Asks only whether the count differs, not by how much, so one step may raise it more than
        // once.
        EXPECT_EQ(after != before, c.moves) << c.what;
        EXPECT_EQ(selected, c.selectedAfter) << c.what;
    }
}

TEST_F(ContextTest, TransientChangesAreNoChangesToSave) {
    Stack s;
    s.run([&] {
        auto item = s.context->insertNewObjectForEntityForName("Item");
        // Saved with nothing set, so idx holds its default of 0 and any change counted later comes
        // from the lines below.
        ASSERT_TRUE(s.context->save());
        item->setValueForKey("x", "note");
        EXPECT_FALSE(s.context->hasChanges());
        EXPECT_EQ(item->valueForKey("note"), Value("x"));
        // Setting an equal value leaves the object clean. Otherwise code that writes values back
        // unchanged would cause saves and conflicts.
        item->setValueForKey(0, "idx");  // the value it already has
        EXPECT_FALSE(s.context->hasChanges());
        item->setValueForKey(1, "idx");
        EXPECT_TRUE(s.context->hasChanges());
        // The transient note was changed too but is not listed, since the dictionary covers what a
        // save would write.
        EXPECT_EQ(item->changedValues(), (Dictionary{{"idx", 1}}));
    });
}

TEST_F(ContextTest, FetchedObjectsHoldStoredValuesAndTransientDefaultsInTheirPlaces) {
    // Transient attributes between stored ones, some inherited.
    auto makeClips = [] {
        auto model = makeModel();
        auto& clip = model->addEntity("Clip");
        // Declared in the order first, mark, count, level, with last added by the sub-entity. The
        // stored ones are therefore positions 0, 2 and 4, and a reader that matched columns to
        // attributes by position alone would put count in mark's place.
        clip.addAttribute("first", AttributeType::String);
        clip.addAttribute("mark", AttributeType::String).setTransient(true).setDefaultValue("tick");
        clip.addAttribute("count", AttributeType::Integer32);
        clip.addAttribute("level", AttributeType::Integer32).setTransient(true).setDefaultValue(7);
        model->addEntity("LongClip").setParentEntity("Clip").addAttribute("last", AttributeType::String);
        return model;
    };
    Stack s(makeClips());
    s.run([&] {
        // A LongClip, so one row covers inherited and own attributes.
        auto clip = s.context->insertNewObjectForEntityForName("LongClip");
        clip->setValueForKey("a", "first");
        clip->setValueForKey(3, "count");
        clip->setValueForKey("z", "last");
        // Differs from the default on purpose: the other stack must see tick, which shows that
        // this value never reached the file.
        clip->setValueForKey("changed", "mark");
        ASSERT_TRUE(s.context->save());
    });
    // A second model built the same way, as the file must be opened with matching entities.
    Stack other(makeClips());
    other.run([&] {
        auto clip = other.context->executeFetchRequest(*request("Clip")).value().at(0);
        // Run twice, once on the fetched object and once after the refresh, because filling a row
        // from a fetch and filling a fault are separate occasions to misplace a value.
        auto expectValues = [&] {
            EXPECT_EQ(clip->valueForKey("first"), Value("a"));
            EXPECT_EQ(clip->valueForKey("mark"), Value("tick"));
            EXPECT_EQ(clip->valueForKey("count"), Value(3));
            EXPECT_EQ(clip->valueForKey("level"), Value(7));
            EXPECT_EQ(clip->valueForKey("last"), Value("z"));
        };
        expectValues();
        // A local change to a transient value, which the refresh must replace with the default and
        // not with nil.
        clip->setValueForKey("other", "mark");
        other.context->refreshObject(clip, false);
        expectValues();
    });
}

TEST_F(ContextTest, ValidationFailuresKeepTheChangesAndListEveryFault) {
    auto model = makeModel();
    auto& strict = model->addEntity("Strict");
    // Neither attribute has a default, so a new object lacks both mandatory values and the first
    // save has two faults to report.
    strict.addAttribute("a", AttributeType::String).setOptional(false);
    strict.addAttribute("b", AttributeType::Integer16).setOptional(false);
    Stack s(model);
    s.run([&] {
        auto o = s.context->insertNewObjectForEntityForName("Strict");
        ErrorPtr error;
        EXPECT_FALSE(s.context->save(&error));
        ASSERT_TRUE(error);
        // Two or more faults come wrapped in one error of this code, with the single ones under
        // the detailed errors key. The first one listed is for a, which was declared first.
        EXPECT_EQ(error->code(), kValidationMultipleErrorsError);
        auto detailed = error->userInfo()[kDetailedErrorsKey].array();
        ASSERT_TRUE(detailed);
        ASSERT_EQ(detailed->size(), 2u);
        auto first = (*detailed)[0].objectAs<Error>();
        EXPECT_EQ(first->code(), kValidationMissingMandatoryPropertyError);
        EXPECT_EQ(first->userInfo()[kValidationKeyErrorKey], Value("a"));
        EXPECT_TRUE(s.context->hasChanges());

        o->setValueForKey("x", "a");
        // With a filled in, one fault is left: 70000 is above 32767, the largest signed 16-bit
        // value. A single fault is returned as the error itself, without the wrapper.
        o->setValueForKey(70000, "b");  // beyond 16 bits
        // Cleared so that the assertion below sees the error of this save and not the one before.
        error = nullptr;
        EXPECT_FALSE(s.context->save(&error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), kManagedObjectValidationError);
        EXPECT_EQ(error->userInfo()[kValidationKeyErrorKey], Value("b"));

        // The same object is corrected and saved again, which works because the refused saves left
        // it pending.
        o->setValueForKey(-7, "b");
        EXPECT_TRUE(s.context->save(&error));
    });
    EXPECT_EQ(countRows("SELECT b FROM Strict"), -7);
}

TEST_F(ContextTest, ValuesSetTakeTheirTypesFormAndTheSaveRefusesWhatDoesNotFit) {
    // A value that fits is held in the attribute's own form; one that does not is expected back
    // exactly as given, so its held field stays empty.
    struct Case {
        AttributeType type;
        Value given;
        bool fits;
        Value held;  // when it fits
    };
    // Numbers and booleans convert to one another: 2.9 becomes 2 by dropping the fraction, true
    // becomes 1, and 2 becomes true. Range is checked, so 3000000000 is refused for 32 bits and
    // -32769 for 16. Text is not parsed, so "12" is no integer, and a plain number is no date. The
    // float case expects 0.1 after rounding to single precision, which is not the double 0.1.
    const std::vector<Case> cases = {
        {AttributeType::Integer32, Value(5LL), true, Value(5LL)},
        {AttributeType::Integer32, Value(3000000000LL), false, {}},
        {AttributeType::Integer32, Value(true), true, Value(1LL)},
        {AttributeType::Integer16, Value(2.9), true, Value(2LL)},
        {AttributeType::Integer16, Value(-32769LL), false, {}},
        {AttributeType::Integer64, Value(12ull), true, Value(12LL)},
        {AttributeType::Integer64, Value("12"), false, {}},
        {AttributeType::Double, Value(true), true, Value(1.0)},
        {AttributeType::Double, Value(2LL), true, Value(2.0)},
        {AttributeType::Double, Value("x"), false, {}},
        {AttributeType::Float, Value(0.1), true, Value(static_cast<double>(0.1f))},
        {AttributeType::Boolean, Value(2LL), true, Value(true)},
        {AttributeType::Boolean, Value(0.0), true, Value(false)},
        {AttributeType::Boolean, Value(Date(1.0)), false, {}},
        {AttributeType::String, Value(5LL), false, {}},
        {AttributeType::String, Value(""), true, Value("")},
        {AttributeType::Date, Value(1.0), false, {}},
        {AttributeType::Date, Value(Date(2.0)), true, Value(Date(2.0))},
    };
    auto model = makeModel();
    auto& typed = model->addEntity("Typed");
    // Each attribute is named after its place in the table, so a4 is the case with -32769 and a
    // failure leads back to its row.
    for (std::size_t i = 0; i < cases.size(); ++i) typed.addAttribute("a" + std::to_string(i), cases[i].type);
    Stack s(model);
    s.run([&] {
        auto o = s.context->insertNewObjectForEntityForName("Typed");
        std::vector<Value> refused;
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const std::string key = "a" + std::to_string(i);
            o->setValueForKey(cases[i].given, key);
            Value held = o->valueForKey(key);
            // What does not fit is kept as given, for the save to refuse.
            const Value& expected = cases[i].fits ? cases[i].held : cases[i].given;
            // The type is compared besides the value, so that a number held in another numeric
            // form than the attribute's would show.
            EXPECT_EQ(held.type(), expected.type()) << i;
            EXPECT_EQ(held, expected) << i;
            if (!cases[i].fits) refused.push_back(Value(key));
        }
        ErrorPtr error;
        EXPECT_FALSE(s.context->save(&error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), kValidationMultipleErrorsError);
        std::vector<Value> keys;
        if (auto detailed = error->userInfo()[kDetailedErrorsKey].array()) {
            for (auto& e : *detailed) keys.push_back(e.objectAs<Error>()->userInfo()[kValidationKeyErrorKey]);
        }
        // Compared as lists: the save must report each refused key once, in the order the
        // attributes were declared, here a1, a4, a6, a9, a13, a14 and a16.
        EXPECT_EQ(keys, refused);
        // The attributes are optional, so nil is a valid value for each. Once they are cleared,
        // the converted values that remain must pass.
        for (auto& key : refused) o->setValueForKey(Value(), *key.string());
        EXPECT_TRUE(s.context->save(&error));
    });
}

TEST_F(ContextTest, ContextWithoutStoreFailsCleanly) {
    // The coordinator has a model but no store is added to it, so entities are known while there
    // is nowhere to read from or write to.
    auto coordinator = PersistentStoreCoordinator::create(makeModel());
    auto context = ManagedObjectContext::create(ConcurrencyType::PrivateQueue);
    context->setPersistentStoreCoordinator(coordinator);
    context->performBlockAndWait([&] {
        ErrorPtr error;
        // The fetch yields no list at all together with an error; an empty list would look like a
        // store without items.
        EXPECT_FALSE(context->executeFetchRequest(*request("Item"), &error));
        EXPECT_TRUE(error);
        // Inserting needs only the model, so it succeeds here and the lack of a store shows at the
        // save.
        auto item = context->insertNewObjectForEntityForName("Item");
        ASSERT_TRUE(item);
        error = nullptr;
        EXPECT_FALSE(context->save(&error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), kPersistentStoreSaveError);
        // The insert is still pending after the failed save and is not lost.
        EXPECT_TRUE(context->hasChanges());
        // An entity name the model does not know gives null, so a caller with a name it is unsure
        // of has to test the result.
        EXPECT_FALSE(context->insertNewObjectForEntityForName("NoSuchEntity"));
    });
}

}  // namespace
