/*
 * Checks that properties are found by their exact names, first on the entity descriptions and then
 * through objects and the stored columns. The names are chosen to be easily confused, and the same
 * model serves both of these tests. A last test uses a model of its own to check which type and
 * value a new object holds when a default was given in another form.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/platform/store/StoreTestSupport.h"

using namespace pf;

namespace {

class EntityLookupTest : public storetest::StoreTest {};

// Names alike in length, first and last eight bytes, or all of these.
const std::vector<std::string>& alikeNames() {
    // The order matters: alikeModel adds the attributes in this order, and the tests expect each
    // one's position here as its index. The X and Y names are both 17 bytes long and differ only
    // in the middle byte.
    static const std::vector<std::string> names = {
        "a",
        "ab",
        "ba",
        "abcdefgh",
        "abcdefghabcdefgh",
        "abcdefghXabcdefgh",
        "abcdefghYabcdefgh",
        "fileCreationDate",
        "lastModifiedDate",
        "selected",
    };
    return names;
}

// Adds two relationships and one attribute of Derived whose names collide in the same ways, so a
// lookup must also keep apart the two kinds of property and the two entities.
std::shared_ptr<ManagedObjectModel> alikeModel() {
    auto model = ManagedObjectModel::create("lookup");
    auto& base = model->addEntity("Base");
    for (auto& n : alikeNames()) base.addAttribute(n, AttributeType::String);
    base.addToOneRelationship("abcdefghZabcdefgh", "Base");
    base.addToOneRelationship("abcdefgi", "Base");
    model->addEntity("Derived").setParentEntity("Base").addAttribute("abcdefghWabcdefgh", AttributeType::String);
    return model;
}

TEST_F(EntityLookupTest, EveryPropertyIsFoundByItsOwnNameAndNoOther) {
    auto model = alikeModel();
    ASSERT_TRUE(model->finish());
    const EntityDescription* base = model->entityNamed("Base");
    const EntityDescription* derived = model->entityNamed("Derived");
    ASSERT_TRUE(base && derived);
    // Derived must give the same indexes as Base for everything it inherits.
    for (const EntityDescription* e : {base, derived}) {
        for (std::size_t i = 0; i < alikeNames().size(); ++i) {
            EXPECT_EQ(e->attributeIndex(alikeNames()[i]), static_cast<int>(i)) << e->name() << " " << alikeNames()[i];
            EXPECT_EQ(e->relationshipIndex(alikeNames()[i]), -1) << alikeNames()[i];
        }
        // Relationships are numbered from 0 by themselves, not after the attributes.
        EXPECT_EQ(e->relationshipIndex("abcdefghZabcdefgh"), 0);
        EXPECT_EQ(e->relationshipIndex("abcdefgi"), 1);
        EXPECT_EQ(e->attributeIndex("abcdefghZabcdefgh"), -1);
    }
    // An entity's own attributes follow the inherited ones: with ten names in the list, this one
    // has index 10. The parent must not know it.
    EXPECT_EQ(derived->attributeIndex("abcdefghWabcdefgh"), static_cast<int>(alikeNames().size()));
    EXPECT_EQ(base->attributeIndex("abcdefghWabcdefgh"), -1);
    // Near misses: the empty name, a name cut short or one byte too long, a changed middle or last
    // byte, and a changed case. "abcdefghVabcdefgh" shares its length and both eight-byte ends
    // with the declared X and Y names.
    for (const char* unknown :
         {"", "b", "abcdefg", "abcdefghi", "abcdefghVabcdefgh", "abcdefghabcdefgi", "fileCreationDatf", "Selected"}) {
        EXPECT_EQ(derived->attributeIndex(unknown), -1) << unknown;
        EXPECT_EQ(derived->relationshipIndex(unknown), -1) << unknown;
    }
}

TEST_F(EntityLookupTest, ValuesSetByAlikeNamesKeepToTheirOwnAttributes) {
    storetest::Stack s(alikeModel());
    ASSERT_FALSE(s.error) << s.error->localizedDescription();
    s.run([&] {
        auto o = s.context->insertNewObjectForEntityForName("Derived");
        ASSERT_TRUE(o);
        // All values are set before any is read back, so a name that wrote into another's slot
        // would show up in the second loop.
        for (auto& n : alikeNames()) EXPECT_TRUE(o->setValueForKey(Value("value of " + n), n));
        // An undeclared name is refused even when it differs from a declared one in a single byte.
        EXPECT_FALSE(o->setValueForKey(Value("x"), "abcdefghVabcdefgh"));
        for (auto& n : alikeNames()) EXPECT_EQ(o->valueForKey(n), Value("value of " + n)) << n;
        EXPECT_TRUE(s.context->save());
    });
    // And as stored: each column holds its own attribute's value.
    EXPECT_EQ(storetest::countRows("SELECT COUNT(*) FROM \"Base\" WHERE \"abcdefghYabcdefgh\" = "
                                   "'value of abcdefghYabcdefgh' AND \"a\" = 'value of a' AND \"ba\" = 'value of ba'"),
              1);
}

// What a new object holds, for defaults given in another form than the type's own.
TEST_F(EntityLookupTest, NewObjectsHoldTheirDefaultsInTheTypesForm) {
    // The type is the attribute's, given is the default passed to the model, and held is what a
    // new object must return.
    struct Case {
        AttributeType type;
        Value given;
        Value held;
    };
    // The position in this list is part of the attribute's name, a0 to a8. The Float case expects
    // 0.1 rounded to float and widened again, which is not the double 0.1. The last case has an
    // empty default and must stay empty.
    const std::vector<Case> cases = {
        {AttributeType::Integer32, Value(true), Value(1LL)},
        {AttributeType::Integer64, Value(7.0), Value(7LL)},
        {AttributeType::Integer16, Value(12ull), Value(12LL)},
        {AttributeType::Boolean, Value(1LL), Value(true)},
        {AttributeType::Double, Value(3LL), Value(3.0)},
        {AttributeType::Float, Value(0.1), Value(static_cast<double>(0.1f))},
        {AttributeType::String, Value("text"), Value("text")},
        {AttributeType::Date, Value(Date(5.0)), Value(Date(5.0))},
        {AttributeType::String, Value(), Value()},
    };
    auto model = ManagedObjectModel::create("defaults");
    auto& e = model->addEntity("Thing");
    for (std::size_t i = 0; i < cases.size(); ++i)
        e.addAttribute("a" + std::to_string(i), cases[i].type).setDefaultValue(cases[i].given);
    storetest::Stack s(model);
    ASSERT_FALSE(s.error) << s.error->localizedDescription();
    s.run([&] {
        // The second round makes another object after the first one was changed, so a default
        // shared between objects would show as "changed" in a6.
        for (int round = 0; round < 2; ++round) {
            auto o = s.context->insertNewObjectForEntityForName("Thing");
            ASSERT_TRUE(o);
            for (std::size_t i = 0; i < cases.size(); ++i) {
                Value v = o->valueForKey("a" + std::to_string(i));
                // The type is compared by itself, so the check does not rest on how Value compares
                // numbers of different kinds.
                EXPECT_EQ(v.type(), cases[i].held.type()) << i;
                EXPECT_EQ(v, cases[i].held) << i;
            }
            // A change to one object's value is no change to the defaults.
            o->setValueForKey(Value("changed"), "a6");
        }
    });
}

}  // namespace
