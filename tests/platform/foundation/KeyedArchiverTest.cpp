/*
 * Checks that value trees and custom objects survive a trip through a keyed archive, and that bad
 * input ends in an error instead of a value. Most tests build a Value, turn it into bytes with the
 * local archive helper and hand those bytes to KeyedUnarchiver; others forge the bytes through
 * PropertyList to reach states the archiver would not write. Decoding an object needs both its
 * class name in the caller's allow list and a decoder in the unarchiver's registry. That registry
 * outlives a single test, so the fixture fills it before each test and clears it afterwards.
 */
#include "platform/foundation/KeyedArchiver.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <iterator>

#include "platform/foundation/KeyedUnarchiver.h"
#include "platform/foundation/PropertyList.h"
#include "support/TestSupport.h"

using pf::Array;
using pf::Data;
using pf::Date;
using pf::Dictionary;
using pf::KeyedArchiver;
using pf::KeyedUnarchiver;
using pf::Value;

namespace {

// An archivable record with a nested child, as stored items are.
class Record : public pf::Object, public pf::Coding {
public:
    // A null child marks the end of the chain; it is also the default.
    Record(std::string title, long size, std::shared_ptr<Record> child = nullptr)
        : title(std::move(title)), size(size), child(std::move(child)) {}

    // This name links encoding to decoding: it must match the one the fixture registers and the
    // ones the tests put in their allow lists.
    std::string classNameForArchiver() const override { return "TestRecord"; }
    // The child key is left out for a leaf, so decode can tell a record without a child from one
    // whose child is of the wrong kind.
    void encodeWithCoder(Dictionary& coder) const override {
        coder.set("title", title);
        coder.set("size", size);
        if (child) coder.set("child", Value(child));
    }
    // Negating both pointers compares only whether a child is present. After that check either
    // both sides have a child or neither has, so the recursive call never dereferences null.
    bool isEqual(const pf::Object& other) const override {
        auto o = dynamic_cast<const Record*>(&other);
        if (!o || o->title != title || o->size != size || !o->child != !child) return false;
        return !child || child->isEqual(*o->child);
    }

    // Expects nested objects to be decoded already: the child entry must hold a Record, not its
    // dictionary form. The error pointer may be null, so it is tested before it is written.
    static pf::ObjectPtr decode(const Dictionary& coder, pf::ErrorPtr* error) {
        auto title = coder["title"].string();
        if (!title || !coder["size"].isNumber()) {
            if (error) *error = pf::Error::withDescription("Test", 1, "bad record");
            return nullptr;
        }
        const Value& child = coder["child"];
        auto childRecord = child.objectAs<Record>();
        // A null childRecord alone is ambiguous, since an absent child gives it too. Only a value
        // that is present but is not a Record refuses the whole parent.
        if (child.hasValue() && !childRecord) return nullptr;
        return std::make_shared<Record>(*title, static_cast<long>(coder["size"].integerValue()), childRecord);
    }

    std::string title;
    long size;
    std::shared_ptr<Record> child;
};

class KeyedArchive : public ::testing::Test {
protected:
    void SetUp() override { KeyedUnarchiver::registerClass("TestRecord", &Record::decode); }
    // Registering a null decoder removes the entry, which keeps the class from leaking into later
    // tests.
    void TearDown() override { KeyedUnarchiver::registerClass("TestRecord", nullptr); }
};

// Uses EXPECT because the ASSERT macros only work in functions returning void. On failure the
// caller gets empty data, so its own checks still run and fail there.
Data archive(const Value& v) {
    pf::ErrorPtr error;
    auto data = KeyedArchiver::archivedDataWithRootObject(v, &error);
    EXPECT_TRUE(data) << (error ? error->description() : "");
    return data.value_or(Data{});
}

}  // namespace

TEST_F(KeyedArchive, ValueTreesRoundTrip) {
    // Several keys look like the archive's own markers, such as $class and $null, and must come
    // back as ordinary keys. The list also mixes null, a date and data holding a zero byte.
    Value tree(Dictionary{{"size", 42},
                          {"big", ULLONG_MAX},
                          {"name", "caf\u00e9"},
                          {"nothing", Value::null()},
                          {"$class", "a plain key, not an object"},
                          {"$$money", Array{Value::null(), Date(12.5), Data{0, 9}}},
                          {"nested", Dictionary{{"$null", true}, {"flag", false}}}});
    Value back = KeyedUnarchiver::unarchivedValue(archive(tree));
    EXPECT_EQ(back, tree);
    // Compares the key lists as well as the values, so the order of the keys has to survive too.
    EXPECT_EQ(back.dictionary()->keys(), tree.dictionary()->keys());
    EXPECT_TRUE(back["nothing"].isNull());
    // ULLONG_MAX does not fit a signed 64-bit integer, so the value must keep its unsigned type.
    EXPECT_EQ(back["big"].type(), Value::Type::Unsigned);

    EXPECT_EQ(KeyedUnarchiver::unarchivedValue(archive(Value("just text"))), Value("just text"));
}

TEST_F(KeyedArchive, IsABinaryPropertyListOfTheDictionaryForm) {
    pf::PropertyList::Format format{};
    Value plist = pf::PropertyList::propertyListWithData(archive(Value(Dictionary{{"k", 1}})), nullptr, &format);
    EXPECT_EQ(format, pf::PropertyList::Format::Binary);
    ASSERT_TRUE(plist.isDictionary());
    EXPECT_TRUE(plist["$archiver"].isString());
    EXPECT_EQ(plist["$root"], Value(Dictionary{{"k", 1}}));
}

TEST_F(KeyedArchive, AllowedObjectsDecode) {
    auto record = std::make_shared<Record>("folder", 3, std::make_shared<Record>("inner", 1));
    // The same record is stored twice, once directly and once inside a list, so objects have to
    // decode at both depths.
    Data data = archive(Value(Dictionary{{"item", Value(record)}, {"list", Array{Value(record)}}}));

    pf::ErrorPtr error;
    Value back = KeyedUnarchiver::unarchivedObjectOfClasses({"TestRecord"}, data, &error);
    ASSERT_TRUE(back.isDictionary()) << (error ? error->description() : "");
    auto decoded = back["item"].objectAs<Record>();
    ASSERT_TRUE(decoded);
    EXPECT_TRUE(decoded->isEqual(*record));
    EXPECT_EQ(decoded->child->title, "inner");
    EXPECT_TRUE(back["list"][0].objectAs<Record>());
}

TEST_F(KeyedArchive, ClassesOutsideTheAllowListAreRefused) {
    // The record sits inside a dictionary inside an array, so the allow list has to be applied to
    // nested objects and not just to the root.
    Data data = archive(Value(Array{1, Dictionary{{"deep", Value(std::make_shared<Record>("x", 1))}}}));
    struct Case {
        std::vector<std::string> allowed;
        const char* why;
    };
    const Case cases[] = {{{}, "nothing allowed"}, {{"OtherClass"}, "another class allowed"}};
    for (const Case& c : cases) {
        pf::ErrorPtr error;
        EXPECT_TRUE(KeyedUnarchiver::unarchivedObjectOfClasses(c.allowed, data, &error).isNone()) << c.why;
        // Stops here on a null error, because the next lines dereference it.
        ASSERT_TRUE(error) << c.why;
        EXPECT_EQ(error->domain(), pf::kCocoaErrorDomain);
        EXPECT_EQ(error->code(), pf::kCoderReadCorruptError);
    }

    // Allowed but with no decoder registered: refused as well.
    KeyedUnarchiver::registerClass("TestRecord", nullptr);
    pf::ErrorPtr error;
    EXPECT_TRUE(KeyedUnarchiver::unarchivedObjectOfClasses({"TestRecord"}, data, &error).isNone());
    EXPECT_TRUE(error);
}

TEST_F(KeyedArchive, MalformedArchivesAreErrors) {
    // Builds an archive envelope by hand. The defaults are a valid archiver name and version, so a
    // case that changes one argument fails for that reason alone. A root of none leaves out the
    // $root key altogether.
    auto forged = [](Value root, Value archiver = Value("PFKeyedArchive"), Value version = Value(1)) {
        Dictionary d{{"$archiver", archiver}, {"$version", version}};
        if (!root.isNone()) d.set("$root", root);
        return pf::PropertyList::dataWithPropertyList(Value(d), pf::PropertyList::Format::Binary).value();
    };
    // Ordered from bytes that are no property list, through a wrong envelope, to a sound envelope
    // with a bad root. In the case with only a size, Record::decode finds no title and returns
    // null.
    const std::pair<Data, const char*> cases[] = {
        {Data{}, "empty"},
        {Data{'g', 'a', 'r', 'b', 'a', 'g', 'e'}, "not a property list"},
        {pf::PropertyList::dataWithPropertyList(Value(Dictionary{{"a", 1}}), pf::PropertyList::Format::Binary).value(),
         "a property list, not an archive"},
        {forged(Value()), "no root"},
        {forged(Value(1), Value("OtherArchiver")), "another archiver"},
        {forged(Value(1), Value("PFKeyedArchive"), Value(99)), "another version"},
        {forged(Value(Dictionary{{"$class", 5}})), "class name not a string"},
        {forged(Value(Dictionary{{"$class", "TestRecord"}, {"size", 1}})), "decoder rejects the fields"},
        {forged(Value(Dictionary{{"$unknown", 1}})), "reserved key"},
        {forged(Value(Dictionary{{"$null", true}, {"x", 1}})), "null marker with more keys"},
    };
    for (const auto& [data, why] : cases) {
        pf::ErrorPtr error;
        EXPECT_TRUE(KeyedUnarchiver::unarchivedObjectOfClasses({"TestRecord"}, data, &error).isNone()) << why;
        ASSERT_TRUE(error) << why;
        EXPECT_EQ(error->code(), pf::kCoderReadCorruptError) << why;
    }
}

TEST_F(KeyedArchive, AnArchiveThatExpandsWithoutBoundIsAnError) {
    // 162 bytes of arrays, each holding the next one twice.
    std::ifstream in(pftest::fixturePath("crashes/bplist-shared-arrays-expand.bplist"), std::ios::binary);
    // A file that cannot be opened reads as empty data, and the size check below then fails
    // instead of letting the test pass on the wrong input.
    Data data{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_EQ(data.size(), 162u);
    pf::ErrorPtr error;
    // Sharing makes the input small but its expansion huge: each level doubles the count, so 30
    // levels would already give 2^30, over a billion, leaves. The unarchiver has to stop with an
    // error rather than build the tree.
    EXPECT_TRUE(KeyedUnarchiver::unarchivedValue(data, &error).isNone());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), pf::kCoderReadCorruptError);
    // Cleared so that the check after the second call cannot pass on the error left by the first.
    error.reset();
    EXPECT_TRUE(KeyedUnarchiver::unarchivedObjectOfClasses({"TestRecord"}, data, &error).isNone());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), pf::kCoderReadCorruptError);
}

TEST_F(KeyedArchive, ObjectsThatCannotBeArchivedAreErrors) {
    // Derives from Object but not from Coding, so it has no way to encode itself.
    struct Plain : pf::Object {};
    // Covers no value at all, a bare object, and an object buried beside valid data; one bad leaf
    // fails the whole archive.
    const Value cases[] = {Value(), Value(std::make_shared<Plain>()),
                           Value(Dictionary{{"ok", 1}, {"bad", Array{Value(std::make_shared<Plain>())}}})};
    for (const Value& v : cases) {
        pf::ErrorPtr error;
        EXPECT_FALSE(KeyedArchiver::archivedDataWithRootObject(v, &error));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->code(), pf::kCoderInvalidValueError);
    }
}
