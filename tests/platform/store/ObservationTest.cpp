/*
 * Checks when and how often key-value observers on managed objects are called. A key set directly
 * is announced at once, while the other side of a relationship waits for processPendingChanges.
 * The tests set values on an object, through its inverse or through a child context, and compare
 * the recorded calls before and after that flush. Observers and objects are used inside blocks of
 * the context, and the tokens from observe are held while changes are expected.
 */
#include <gtest/gtest.h>

#include "platform/foundation/KeyValueObservation.h"
#include "tests/platform/store/StoreTestSupport.h"

using namespace pf;
using namespace storetest;

namespace {

class ObservationTest : public StoreTest {};

TEST_F(ObservationTest, AttributesAndRelationshipsAreObservable) {
    Stack s;
    s.run([&] {
        auto item = s.context->insertNewObjectForEntityForName("Item");
        auto folder = s.context->insertNewObjectForEntityForName("Folder");
        std::vector<Dictionary> titleChanges;
        int itemsChanges = 0, folderChanges = 0;
        auto t = item->observe("title", KeyValueObservingOptionNew | KeyValueObservingOptionOld,
                               [&](Observable*, const Dictionary& change) { titleChanges.push_back(change); });
        // The options are 0 because only the number of calls matters for the two relationship
        // observers.
        auto f = item->observe("folder", 0, [&](Observable*, const Dictionary&) { ++folderChanges; });
        auto i = folder->observe("items", 0, [&](Observable*, const Dictionary&) { ++itemsChanges; });
        ASSERT_TRUE(t && f && i);

        item->setValueForKey("first", "title");
        item->setValueForKey("second", "title");
        ASSERT_EQ(titleChanges.size(), 2u);
        // Index 1 is the change from "first" to "second"; the first change had no earlier title to
        // compare.
        EXPECT_EQ(titleChanges[1][kKeyValueChangeOldKey], Value("first"));
        EXPECT_EQ(titleChanges[1][kKeyValueChangeNewKey], Value("second"));

        item->setRelatedObject(folder, "folder");
        EXPECT_EQ(folderChanges, 1) << "the key set is announced at once";
        EXPECT_EQ(itemsChanges, 0) << "the other side with the next change notice";
        s.context->processPendingChanges();
        EXPECT_EQ(itemsChanges, 1);
        // The flush must not announce the folder key a second time, and the title has not changed
        // since.
        EXPECT_EQ(folderChanges, 1);
        EXPECT_EQ(titleChanges.size(), 2u);
    });
}

// Gives the same values to an observed and an unobserved item, so that both must end in the same
// state whether or not anyone listens.
TEST_F(ObservationTest, SeveralKeysSetAtOnceAreSetAndAnnouncedAsOneByOne) {
    Stack s;
    s.run([&] {
        auto folder = s.context->insertNewObjectForEntityForName("Folder");
        auto seen = s.context->insertNewObjectForEntityForName("Item");
        auto unseen = s.context->insertNewObjectForEntityForName("Item");
        // Saving first empties the record of changes, so changedValues below lists only what
        // setValuesForKeys did.
        ASSERT_TRUE(s.context->save());
        std::vector<std::pair<std::string, Value>> heard;
        auto t = seen->observe("title", KeyValueObservingOptionNew, [&](Observable*, const Dictionary& change) {
            heard.emplace_back("title", change[kKeyValueChangeNewKey]);
        });
        auto r = seen->observe("rating", KeyValueObservingOptionNew, [&](Observable*, const Dictionary& change) {
            heard.emplace_back("rating", change[kKeyValueChangeNewKey]);
        });
        int itemsChanges = 0;
        auto i = folder->observe("items", 0, [&](Observable*, const Dictionary&) { ++itemsChanges; });
        for (const auto& item : {seen, unseen}) {
            ManagedObject::KeyedValue values[] = {
                {"title", "first"}, {"rating", 0.5}, {"idx", 0}, {"noSuchKey", 1}, {"folder", ObjectPtr(folder)}};
            // The unknown key makes the result false but does not stop the others: "folder" comes
            // after it in the array and is still set.
            EXPECT_FALSE(item->setValuesForKeys(values)) << "an unknown key is told";
            EXPECT_EQ(item->valueForKey("title"), Value("first"));
            EXPECT_EQ(item->valueForKey("rating"), Value(0.5));
            EXPECT_EQ(item->relatedObject("folder"), folder);
            // A relationship is listed by the object ID of its target, not by the object itself.
            // "idx" is absent because it already was 0.
            EXPECT_EQ(
                item->changedValues(),
                (Dictionary{{"title", "first"}, {"rating", 0.5}, {"folder", Value(ObjectPtr(folder->objectID()))}}))
                << "the value it already had is no change";
        }
        EXPECT_EQ(heard,
                  (std::vector<std::pair<std::string, Value>>{{"title", Value("first")}, {"rating", Value(0.5)}}));
        EXPECT_EQ(itemsChanges, 0) << "the other side with the next change notice";
        s.context->processPendingChanges();
        // Two items joined the folder, yet its observer is called once for both.
        EXPECT_EQ(itemsChanges, 1);
        EXPECT_EQ(folder->relatedObjects("items").size(), 2u);
        EXPECT_TRUE(s.context->save());
    });
}

TEST_F(ObservationTest, AChildSaveIsAnnouncedOnTheParentsObjects) {
    Stack s;
    // These live outside the blocks because the observer is set up in one block and checked in a
    // later one.
    ManagedObjectPtr item;
    int heard = 0;
    Value heardValue;
    std::shared_ptr<KeyValueObservation> token;
    s.run([&] {
        item = s.context->insertNewObjectForEntityForName("Item");
        ASSERT_TRUE(s.context->save());
        token = item->observe("rating", KeyValueObservingOptionNew, [&](Observable*, const Dictionary& change) {
            ++heard;
            heardValue = change[kKeyValueChangeNewKey];
        });
    });
    auto child = s.child();
    child->performBlockAndWait([&] {
        // The child changes its own object for this ID; the parent's object, which carries the
        // observer, gets the value through the child's save.
        child->objectWithID(item->objectID())->setValueForKey(0.5, "rating");
        ASSERT_TRUE(child->save());
    });
    s.run([&] {
        // Flushes whatever notice is still pending, so the count is final when it is checked.
        s.context->processPendingChanges();
        EXPECT_EQ(heard, 1);
        EXPECT_EQ(heardValue, Value(0.5));
    });
}

}  // namespace
