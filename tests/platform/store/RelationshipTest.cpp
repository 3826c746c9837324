/*
 * Checks that both sides of a relationship stay in step, in memory and after a save. Tests link
 * objects from one side and read the link from the other, then often open a second stack on the
 * same file, whose new context has to load everything from the store. Row counts taken through a
 * separate connection show what the file itself holds. Delete rules, links that must be refused
 * and key paths over several to-one relationships are covered the same way.
 */
#include <gtest/gtest.h>

#include <set>

#include "tests/platform/store/StoreTestSupport.h"

using namespace pf;
using namespace storetest;

namespace {

class RelationshipTest : public StoreTest {};

// Equal titles collapse into one entry, so objects compared through this set need distinct titles.
std::set<std::string> titles(const std::vector<ManagedObjectPtr>& objects) {
    std::set<std::string> out;
    for (auto& o : objects) out.insert(o->valueForKey("title").stringValue());
    return out;
}

// Video and Photo inherit title from Item; the other entities of the shared model are labelled by
// name. A new entity that uses title has to be added to this condition.
ManagedObjectPtr insert(ManagedObjectContext& c, const std::string& entity, const std::string& title) {
    auto o = c.insertNewObjectForEntityForName(entity);
    o->setValueForKey(title, entity == "Item" || entity == "Video" || entity == "Photo" ? "title" : "name");
    return o;
}

TEST_F(RelationshipTest, InversesFollowAndSurviveTheStore) {
    Stack s;
    s.run([&] {
        auto f = insert(*s.context, "Folder", "f");
        auto g = insert(*s.context, "Folder", "g");
        auto a = insert(*s.context, "Item", "a");
        auto b = insert(*s.context, "Video", "b");
        // The two links are made from opposite ends, a from the to-one side and b from the to-many
        // side, and the folder must list both.
        a->setRelatedObject(f, "folder");
        f->addRelatedObject(b, "items");
        EXPECT_EQ(b->relatedObject("folder"), f) << "adding to the to-many sets the inverse to-one";
        EXPECT_EQ(titles(f->relatedObjects("items")), (std::set<std::string>{"a", "b"}));
        // Moving an item to another folder takes it out of the first.
        b->setRelatedObject(g, "folder");
        EXPECT_EQ(titles(f->relatedObjects("items")), (std::set<std::string>{"a"}));
        EXPECT_EQ(titles(g->relatedObjects("items")), (std::set<std::string>{"b"}));

        auto t = insert(*s.context, "Tag", "t");
        // Both ends are to-many here, so the tag can hold a and b at once, whereas an item's
        // folder is replaced when a new one is set.
        a->addRelatedObject(t, "tags");
        b->addRelatedObject(t, "tags");
        EXPECT_EQ(titles(t->relatedObjects("items")), (std::set<std::string>{"a", "b"}));
        ASSERT_TRUE(s.context->save());
    });
    // The default path leads to the file just saved, but the context is new and shares no objects
    // with the first stack.
    Stack again;
    again.run([&] {
        auto r = request("Folder");
        r->setPredicate(key("name") == "f");
        auto f = again.context->executeFetchRequest(*r).value().at(0);
        EXPECT_EQ(titles(f->relatedObjects("items")), (std::set<std::string>{"a"}));
        auto tags = again.context->executeFetchRequest(*request("Tag")).value();
        ASSERT_EQ(tags.size(), 1u);
        EXPECT_EQ(titles(tags[0]->relatedObjects("items")), (std::set<std::string>{"a", "b"}));
        auto items = again.context->executeFetchRequest(*request("Item")).value();
        for (auto& i : items) EXPECT_EQ(i->relatedObjects("tags").size(), 1u);

        // Dropping a tag from one side drops it on the other, in the file too.
        items[0]->removeRelatedObject(tags[0], "tags");
        ASSERT_TRUE(again.context->save());
    });
    // The file held two rows, one for each item with the tag, and one was dropped. countRows gives
    // -1 when it cannot read, so a failed query does not pass for a count.
    EXPECT_EQ(countRows("SELECT COUNT(*) FROM pf_join_Item_tags"), 1);
}

// The rule that applies is the one on the deleted object's own relationship: an item nullifies its
// folder, a library denies while it has items, and a folder cascades to its items.
TEST_F(RelationshipTest, DeleteRulesCascadeNullifyAndDeny) {
    Stack s;
    s.run([&] {
        auto f = insert(*s.context, "Folder", "f");
        auto lib = insert(*s.context, "Library", "lib");
        auto a = insert(*s.context, "Item", "a");
        auto b = insert(*s.context, "Item", "b");
        auto c = insert(*s.context, "Item", "c");
        a->setRelatedObject(f, "folder");
        b->setRelatedObject(f, "folder");
        c->setRelatedObject(lib, "library");
        ASSERT_TRUE(s.context->save());

        // Nullify: the folder forgets a deleted item.
        s.context->deleteObject(a);
        // Read before the save: the folder's set must be right as soon as the item is deleted.
        EXPECT_EQ(titles(f->relatedObjects("items")), (std::set<std::string>{"b"}));
        ASSERT_TRUE(s.context->save());

        // Deny: a library still holding items cannot go.
        s.context->deleteObject(lib);
        ErrorPtr error;
        // A denied delete shows up only here. deleteObject just marks the library, and the rule is
        // checked when the context saves.
        EXPECT_FALSE(s.context->save(&error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), kValidationRelationshipDeniedDeleteError);
        // Refreshing without merging drops the refused deletion. Otherwise it would stay pending
        // and the context would still report changes.
        s.context->refreshObject(lib, false);
        EXPECT_FALSE(s.context->hasChanges());
        // With its only item deleted in the same save, the library has nothing left to deny for.
        s.context->deleteObject(c);
        s.context->deleteObject(lib);
        EXPECT_TRUE(s.context->save(&error)) << error->description();

        // Cascade: deleting the folder deletes its items.
        s.context->deleteObject(f);
        ASSERT_TRUE(s.context->save());
    });
    // All three items are gone by different routes: a was deleted alone, c just before its
    // library, and b by the cascade from the folder.
    EXPECT_EQ(countRows("SELECT COUNT(*) FROM Item"), 0);
    EXPECT_EQ(countRows("SELECT COUNT(*) FROM Folder"), 0);
    EXPECT_EQ(countRows("SELECT COUNT(*) FROM Library"), 0);
}

// A child context is closely related to its parent, yet its objects are refused too. Each refused
// call returns false, and the last check shows that none of them left a folder behind.
TEST_F(RelationshipTest, ObjectsOfAnotherContextAreRefused) {
    Stack s;
    auto other = s.child();
    ManagedObjectPtr foreign;
    other->performBlockAndWait([&] { foreign = insert(*other, "Folder", "x"); });
    s.run([&] {
        auto a = insert(*s.context, "Item", "a");
        EXPECT_FALSE(a->setRelatedObject(foreign, "folder"));
        EXPECT_FALSE(a->setValueForKey(Value(ObjectPtr(a)), "folder")) << "wrong entity";
        EXPECT_FALSE(a->setValueForKey(1, "nosuchkey"));
        EXPECT_FALSE(a->relatedObject("folder"));
    });
}

// The path day.root.device crosses two to-one relationships, which the shared model cannot offer,
// so the test builds a model of its own and hands it to both stacks.
TEST_F(RelationshipTest, KeyPathsAcrossToOnesInSavedAndUnsavedObjects) {
    auto model = ManagedObjectModel::create();
    auto& root = model->addEntity("Root");
    root.addAttribute("device", AttributeType::String);
    root.addToManyRelationship("days", "Day").setInverse("root");
    auto& day = model->addEntity("Day");
    day.addAttribute("date", AttributeType::String);
    day.addToOneRelationship("root", "Root").setInverse("days");
    day.addToManyRelationship("items", "Entry").setInverse("day");
    auto& entry = model->addEntity("Entry");
    entry.addAttribute("title", AttributeType::String);
    entry.addAttribute("favorite", AttributeType::Boolean).setDefaultValue(false);
    entry.addToOneRelationship("day", "Day").setInverse("items");

    Stack s(model);
    // Every call makes its own root and day, so two separate roots carry the device "dev-1". It
    // uses the context directly and must be called inside s.run.
    auto build = [&](const std::string& device, const std::string& title, bool favorite) {
        auto r = s.context->insertNewObjectForEntityForName("Root");
        r->setValueForKey(device, "device");
        auto d = s.context->insertNewObjectForEntityForName("Day");
        d->setRelatedObject(r, "root");
        auto e = s.context->insertNewObjectForEntityForName("Entry");
        e->setValueForKey(title, "title");
        e->setValueForKey(favorite, "favorite");
        e->setRelatedObject(d, "day");
    };
    auto r = request("Entry");
    // Each unwanted entry fails just one half of the condition: one has the right device but is no
    // favourite, the other is a favourite on another device. Ignoring either half would let one
    // through.
    r->setPredicate(key("day.root.device") == "dev-1" && key("favorite") == true);
    s.run([&] {
        build("dev-1", "kept", true);
        build("dev-1", "not a favourite", false);
        build("dev-2", "other device", true);
        EXPECT_EQ(titles(*s.context->executeFetchRequest(*r)), (std::set<std::string>{"kept"}));
        ASSERT_TRUE(s.context->save());
    });
    // The same request now runs against saved rows in a new context; the fetch before the save had
    // only unsaved objects to look at.
    Stack again(model);
    again.run([&] { EXPECT_EQ(titles(*again.context->executeFetchRequest(*r)), (std::set<std::string>{"kept"})); });
}

}  // namespace
