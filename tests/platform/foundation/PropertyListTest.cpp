/*
 * Exercises writing and reading of property lists: round trips in XML and binary, older text
 * forms, files on disk, and input or values that must be refused. Helpers build a sample tree,
 * assemble binary lists byte by byte and capture the output of a Python script. The tests hand
 * such data to PropertyList and then look at the returned Value, the ErrorPtr and, where one is
 * passed, the detected Format. The round-trip test runs once per format through a parameterised
 * fixture, and no test depends on the result of another.
 */
#include "platform/foundation/PropertyList.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <vector>

#include "support/TestSupport.h"

using pf::Array;
using pf::Data;
using pf::Date;
using pf::Dictionary;
using pf::PropertyList;
using pf::Value;
using Format = pf::PropertyList::Format;

namespace {

// Every kind of value a property list holds, with the edges that matter.
Dictionary sampleTree(bool fractionalDates) {
    // The top-level keys are out of alphabetical order, so sorting them anywhere on the way would
    // fail the key-order check. The integers sit on both sides of the signed limit: LLONG_MAX fits
    // a signed 64-bit number, LLONG_MAX + 1 = 9223372036854775808 does not. The cast comes before
    // the addition because the signed sum would overflow. "unicode" holds markup characters and
    // "]]>", which XML text has to escape.
    return Dictionary{
        {"zeta", "first key stays first"},
        {"yes", true},
        {"no", false},
        {"zero", 0},
        {"minusOne", -1},
        {"int64Min", LLONG_MIN},
        {"int64Max", LLONG_MAX},
        {"uint64Max", ULLONG_MAX},
        {"aboveInt64", static_cast<unsigned long long>(LLONG_MAX) + 1},
        {"real", 0.1},
        {"huge", -2.5e300},
        {"unicode", "h\u00e9llo \U0001F600 \u65e5\u672c <&> ]]> \"q\""},
        {"empty", ""},
        {"bytes", Data{0, 1, 2, 0xff, 0}},
        {"noBytes", Data{}},
        {"date", Date(fractionalDates ? 123456789.25 : 123456789.0)},
        {"beforeReference", Date(-978307200.0)},
        {"farFuture", Date::distantFuture()},
        {"list", Array{1, "two", Array{}, Dictionary{{"k", Array{Dictionary{}}}}}},
        {"nested", Dictionary{{"b", 2}, {"a", Dictionary{{"deeper", Array{true, 3.5}}}}}},
    };
}

// Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
// string, so the caller sees a failed check and no exception.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Returns what the command wrote to standard output. The exit status is dropped, so a failing
// command shows only through its text; if the pipe cannot be opened the result is empty.
std::string runPlistTool(const std::string& command) {
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return out;
    // The buffer limits only one read, not the output: blocks are appended with their exact length
    // until fread returns 0, so NUL bytes are kept too.
    char buffer[4096];
    while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    pclose(pipe);
    return out;
}

}  // namespace

// Carries the format as its parameter; GetParam() in the test body yields XML in one run and
// Binary in the other.
class PropertyListFormats : public ::testing::TestWithParam<Format> {};

// The tree passes through bytes and back, and is then compared as a whole, by key order and by the
// kind of single values. The sample date's fraction, .25, is exact in a double, so plain equality
// works for it.
TEST_P(PropertyListFormats, RoundTripKeepsEveryTypeAndTheKeyOrder) {
    // XML dates carry whole seconds only; binary ones keep the fraction.
    Dictionary tree = sampleTree(GetParam() == Format::Binary);
    pf::ErrorPtr error;
    auto data = PropertyList::dataWithPropertyList(Value(tree), GetParam(), &error);
    ASSERT_TRUE(data) << (error ? error->description() : "");

    // The reader is not told the format; it works it out from the bytes and reports it through the
    // last argument.
    Format format{};
    Value back = PropertyList::propertyListWithData(*data, &error, &format);
    ASSERT_TRUE(back.isDictionary()) << (error ? error->description() : "");
    EXPECT_EQ(format, GetParam());
    EXPECT_EQ(back, Value(tree));
    // Compares the keys as ordered lists, which shows a reordering whether or not equality of two
    // dictionaries takes order into account.
    EXPECT_EQ(back.dictionary()->keys(), tree.keys());

    // Equality of numbers crosses kinds, so check the kinds themselves.
    EXPECT_EQ(back["yes"].type(), Value::Type::Bool);
    EXPECT_EQ(back["zero"].type(), Value::Type::Integer);
    EXPECT_EQ(back["minusOne"].type(), Value::Type::Integer);
    EXPECT_EQ(back["int64Min"].integerValue(), LLONG_MIN);
    // Held in a signed 64-bit integer, ULLONG_MAX would turn into -1 and LLONG_MAX + 1 into
    // LLONG_MIN, so both must come back as Unsigned.
    EXPECT_EQ(back["uint64Max"].type(), Value::Type::Unsigned);
    EXPECT_EQ(back["uint64Max"].unsignedLongLongValue(), ULLONG_MAX);
    EXPECT_EQ(back["aboveInt64"].type(), Value::Type::Unsigned);
    EXPECT_EQ(back["real"].type(), Value::Type::Real);
    EXPECT_EQ(back["real"].doubleValue(), 0.1);
    EXPECT_EQ(back["farFuture"].date()->timeIntervalSinceReferenceDate(),
              Date::distantFuture().timeIntervalSinceReferenceDate());
    // The five bytes begin and end with a zero, so a reader that treated them as a C string would
    // report a shorter length.
    EXPECT_EQ(back["bytes"].data()->size(), 5u);
}

// The lambda names the two runs, so a failure is listed under "XML" or "Binary" and not under an
// index.
INSTANTIATE_TEST_SUITE_P(XMLAndBinary, PropertyListFormats, ::testing::Values(Format::XML, Format::Binary),
                         [](const auto& info) { return info.param == Format::XML ? "XML" : "Binary"; });

// An independent reader and writer: Python's plistlib.
TEST(PropertyList, InteroperatesWithAnIndependentImplementation) {
    pftest::TempHome home;
    std::string ours = home.path() + "/ours.plist";
    // Date(1.5) is one and a half seconds after the reference date, which the expected text below
    // shows as 2001-01-01T00:00:01.500000. The fraction survives because this file is binary.
    Dictionary tree{{"big", ULLONG_MAX}, {"negative", -5}, {"text", "caf\u00e9 \U0001F600"},
                    {"when", Date(1.5)}, {"flag", true},   {"blob", Data{1, 2, 3}}};
    ASSERT_TRUE(PropertyList::writePropertyList(Value(tree), ours, Format::Binary, true));
    // The script first loads our file (argv[1]) and prints its values in forms that reveal their
    // type, such as "is True", hex and the key list in order. It then writes one value of its own
    // twice: as binary to argv[2] and in plistlib's default XML form to argv[3]. Text is printed
    // through unicode_escape, so the output stays ASCII under whatever locale the test runs.
    std::string script =
        "import plistlib,sys\n"
        "d=plistlib.load(open(sys.argv[1],'rb'))\n"
        "print(d['big'], d['negative'], d['text'].encode('unicode_escape').decode(), d['when'].isoformat(),"
        " d['flag'] is True, d['blob'].hex(), list(d.keys()))\n"
        "w={'n':-1,'u':2**64-1,'s':'\\u00fc','d':[1.25,{'x':b'\\x00'}]}\n"
        "open(sys.argv[2],'wb').write(plistlib.dumps(w,fmt=plistlib.FMT_BINARY))\n"
        "open(sys.argv[3],'wb').write(plistlib.dumps(w))\n";
    // The unnamed stream closes at the end of this statement, so the script is complete on disk
    // before Python starts.
    std::ofstream(home.path() + "/check.py") << script;
    std::string theirsBinary = home.path() + "/theirs.bplist", theirsXML = home.path() + "/theirs.xml";
    // 2>&1 merges Python's error text into the output, so a traceback becomes visible in the
    // failed comparison.
    std::string printed = runPlistTool("/usr/bin/python3 " + home.path() + "/check.py " + ours + " " + theirsBinary +
                                       " " + theirsXML + " 2>&1");
    EXPECT_EQ(printed,
              "18446744073709551615 -5 caf\\xe9 \\U0001f600 2001-01-01T00:00:01.500000 True 010203 "
              "['big', 'negative', 'text', 'when', 'flag', 'blob']\n");

    // Both of Python's files hold the same value and are read without naming a format. -1 and
    // 2^64-1 are one type in Python, yet here they must arrive as Integer and Unsigned.
    for (const std::string& path : {theirsBinary, theirsXML}) {
        pf::ErrorPtr error;
        Value back = PropertyList::propertyListWithContentsOfFile(path, &error);
        ASSERT_TRUE(back.isDictionary()) << path << (error ? error->description() : "");
        EXPECT_EQ(back["n"].type(), Value::Type::Integer) << path;
        EXPECT_EQ(back["n"].integerValue(), -1);
        EXPECT_EQ(back["u"].type(), Value::Type::Unsigned) << path;
        EXPECT_EQ(back["u"].unsignedLongLongValue(), ULLONG_MAX);
        EXPECT_EQ(back["s"], Value("\u00fc"));
        EXPECT_EQ(back["d"], Value(Array{1.25, Dictionary{{"x", Data{0}}}}));
    }
}

// One text covers bare words, quoted strings, hex data, nested containers and both comment styles.
// It also holds looser spellings that must be accepted: a comma before the closing parenthesis, a
// space inside the hex data and a last entry without a semicolon.
TEST(PropertyList, ReadsTheOldStyleTextFormat) {
    Format format{};
    pf::ErrorPtr error;
    Value v = PropertyList::propertyListWithData(
        std::string_view("// comment\n"
                         "{ name = Pelloran; list = (a, \"b c\", ( ), ); /* inline */\n"
                         "  bytes = <0102 ff>; \"esc\\n\" = \"tab\\t\\\"q\\\" \\U00e9 \\101\";\n"
                         "  empty = {}; last = x }"),
        &error, &format);
    ASSERT_TRUE(v.isDictionary()) << (error ? error->description() : "");
    EXPECT_EQ(format, Format::OpenStep);
    EXPECT_EQ(v["name"], Value("Pelloran"));
    // The comma after the inner ( ) adds no fourth element.
    EXPECT_EQ(v["list"], Value(Array{"a", "b c", Array{}}));
    EXPECT_EQ(v["bytes"], Value(Data{1, 2, 0xff}));
    // Escapes are resolved in keys as well as in values. \U00e9 gives é, and \101 is octal: 1*64 +
    // 0*8 + 1 = 65, the letter A.
    EXPECT_EQ(v["esc\n"], Value("tab\t\"q\" \u00e9 A"));
    EXPECT_EQ(v["empty"], Value(Dictionary{}));
    EXPECT_EQ(v["last"], Value("x"));
}

// A strings file is a dictionary without the outer braces. A key that stands alone is its own
// value, so "Same"; reads as Same = Same.
TEST(PropertyList, ReadsStringsFilesInUTF8AndUTF16) {
    std::string text = "/* greeting */\n\"Hello\" = \"Hallo\";\n\"Bye\" = \"Tsch\u00fcss \U0001F44B\";\n\"Same\";\n";
    Dictionary expected{{"Hello", "Hallo"}, {"Bye", "Tsch\u00fcss \U0001F44B"}, {"Same", "Same"}};

    EXPECT_EQ(PropertyList::propertyListWithData(std::string_view(text)), Value(expected));

    // The same text as UTF-16 little endian with its byte-order mark.
    std::string utf16 = "\xFF\xFE";
    // Each pass decodes one code point and moves i on by its byte length n, so i always rests on a
    // lead byte; the text is valid UTF-8.
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        std::uint32_t cp;
        int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        // The mask keeps the payload bits of the lead byte. For ü, bytes C3 BC, n is 2 and the
        // mask 0x1F: 0xC3 & 0x1F = 3, and the loop below makes 3 << 6 | 0x3C = 0xFC.
        cp = n == 1 ? c : c & (0x3F >> (n - 1));
        for (int k = 1; k < n; ++k) cp = cp << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        i += n;
        // Low byte first, to agree with the FF FE mark at the start.
        auto unit = [&](std::uint32_t u) {
            utf16 += static_cast<char>(u & 0xFF);
            utf16 += static_cast<char>(u >> 8);
        };
        // Code points above U+FFFF need a surrogate pair. U+1F44B less 0x10000 is 0xF44B; its
        // upper bits, 0x3D, give 0xD83D and its lower ten, 0x4B, give 0xDC4B.
        if (cp >= 0x10000) {
            unit(0xD800 + ((cp - 0x10000) >> 10));
            unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            unit(cp);
        }
    }
    EXPECT_EQ(PropertyList::propertyListWithData(std::string_view(utf16)), Value(expected));
}

// Whichever parser takes the input, the outcome must be the same: no value, and an error with one
// domain and one code.
TEST(PropertyList, CorruptInputIsAnErrorNotAValue) {
    auto binary = PropertyList::dataWithPropertyList(Value(Dictionary{{"a", Array{1, 2, 3}}}), Format::Binary);
    ASSERT_TRUE(binary);
    // The trailer fills the last 32 bytes of a binary list. Without 12 of them it is incomplete,
    // although the header still says bplist00.
    std::string truncated(binary->begin(), binary->end() - 12);
    // 600 nested arrays are well-formed XML, so only a depth limit can refuse them. Another test
    // here reads 501 levels, which places the limit between the two.
    std::string deepXML = "<plist>";
    for (int i = 0; i < 600; ++i) deepXML += "<array>";
    for (int i = 0; i < 600; ++i) deepXML += "</array>";
    deepXML += "</plist>";
    // A reader that recursed without a limit would go 100000 calls deep before it met the end of
    // this text.
    std::string deepText(100000, '(');

    const std::string cases[] = {
        "",
        "<plist><dict><key>a</key></plist>",
        "<?xml version=\"1.0\"?><plist><dict><key>a</key><integer>1</integer>",
        "bplist00 garbage that is no binary plist",
        truncated,
        "{ a = ; }",
        "{ a = b }}",
        "\"unterminated",
        "(1, 2",
        "<01 2>",
        "{ a = b; } trailing",
        deepXML,
        deepText,
    };
    for (const std::string& input : cases) {
        pf::ErrorPtr error;
        Value v = PropertyList::propertyListWithData(std::string_view(input), &error);
        EXPECT_TRUE(v.isNone()) << input.substr(0, 60);
        // ASSERT stops the test here, because the next checks dereference error.
        ASSERT_TRUE(error) << input.substr(0, 60);
        EXPECT_EQ(error->domain(), pf::kCocoaErrorDomain);
        EXPECT_EQ(error->code(), pf::kPropertyListReadCorruptError) << input.substr(0, 60);
    }
}

// A binary property list of the given objects (4-byte offsets and references), the first one on top.
std::string binaryPlist(const std::vector<std::string>& objects) {
    // The header takes 8 bytes, so the first object starts at offset 8. Each offset is noted
    // before its object is appended. The objects must come already encoded and are not checked,
    // which lets callers build broken lists on purpose.
    std::string out = "bplist00";
    std::vector<std::uint32_t> offsets;
    for (const auto& o : objects) {
        offsets.push_back(static_cast<std::uint32_t>(out.size()));
        out += o;
    }
    // Writes v in the given number of bytes, the most significant first: be(8, 4) gives 00 00 00
    // 08.
    auto be = [](std::uint64_t v, int bytes) {
        std::string b;
        for (int i = bytes - 1; i >= 0; --i) b += static_cast<char>((v >> (8 * i)) & 0xff);
        return b;
    };
    const std::size_t table = out.size();
    for (auto o : offsets) out += be(o, 4);
    // The trailer is 6 + 1 + 1 + 3 * 8 = 32 bytes: padding, the offset size, the reference size,
    // the object count, the index of the top object (0) and the position of the offset table.
    out += std::string(6, '\0') + '\x04' + '\x04' + be(objects.size(), 8) + be(0, 8) + be(table, 8);
    return out;
}

// The marker byte carries the count in its low four bits, followed by the references, high byte
// first: {1} gives A1 00 00 00 01. Callers must pass fewer than 15 references, because 15 in those
// bits announces a separate length.
std::string arrayOf(const std::vector<std::uint32_t>& refs) {
    std::string a(1, static_cast<char>(0xA0 | refs.size()));
    for (auto r : refs)
        for (int i = 3; i >= 0; --i) a += static_cast<char>((r >> (8 * i)) & 0xff);
    return a;
}

TEST(PropertyList, HostileInputIsRefusedBeforeItExhaustsStackOrMemory) {
    // Reads a stored file whole. A file that cannot be opened gives an empty string, which the
    // size checks below catch; without them a wrong file could be refused for another reason and
    // still pass.
    auto fixture = [](const char* name) {
        std::ifstream in(pftest::fixturePath(std::string("crashes/") + name), std::ios::binary);
        return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    };
    const std::string sharedArrays = fixture("bplist-shared-arrays-expand.bplist");
    ASSERT_EQ(sharedArrays.size(), 162u);
    // A dictionary whose one key is "a", NUL, "b" in UTF-16.
    const std::string keyWithNul = fixture("bplist-dictionary-key-nul.bplist");
    ASSERT_EQ(keyWithNul.size(), 54u);

    const int depth = 200000;
    std::vector<std::string> chain;
    // Object i refers to object i + 1, and the empty array added last ends the chain. No object is
    // used twice and there is no cycle, so depth is the only thing wrong with this list.
    for (int i = 0; i < depth; ++i) chain.push_back(arrayOf({static_cast<std::uint32_t>(i + 1)}));
    chain.push_back(arrayOf({}));
    std::string deepXML = "<plist>";
    for (int i = 0; i < depth; ++i) deepXML += "<array>";
    for (int i = 0; i < depth; ++i) deepXML += "</array>";
    deepXML += "</plist>";

    // Each input comes with the text printed if its check fails. The explicit lengths 9 and 4 keep
    // the NUL bytes, at which a string built from the bare literal would end. In the last case key
    // and value both refer to object 1.
    const std::pair<std::string, const char*> cases[] = {
        {sharedArrays, "arrays that hold the next one twice expand to 2^31 values"},
        {binaryPlist(chain), "binary arrays nested 200000 deep"},
        {deepXML, "XML arrays nested 200000 deep"},
        {binaryPlist({arrayOf({1}), arrayOf({0})}), "two arrays that hold each other"},
        {binaryPlist({arrayOf({7})}), "a reference to no object"},
        {sharedArrays.substr(0, sharedArrays.size() - 1), "a cut trailer"},
        {keyWithNul, "a UTF-16 key with a NUL character"},
        {binaryPlist({std::string("\xD1\0\0\0\x01\0\0\0\x02", 9),
                      std::string("\x53"
                                  "a\0b",
                                  4),
                      "\x09"}),
         "an ASCII key with a NUL character"},
        {binaryPlist({std::string("\xD1\0\0\0\x01\0\0\0\x01", 9), "\x10\x05"}), "a key that is a number"},
    };
    for (const auto& [input, why] : cases) {
        pf::ErrorPtr error;
        EXPECT_TRUE(PropertyList::propertyListWithData(std::string_view(input), &error).isNone()) << why;
        ASSERT_TRUE(error) << why;
        EXPECT_EQ(error->code(), pf::kPropertyListReadCorruptError) << why;
    }
}

TEST(PropertyList, SharedValuesAndTheDeepestAllowedNestingStillRead) {
    // One string referenced by every item of an array, as writers store repeated strings.
    std::vector<std::uint32_t> refs(14, 1);
    // 14 is the largest count arrayOf can encode. Sharing as such must stay legal: the 14
    // references to one string give 14 items, unlike the doubling arrays refused above.
    Value shared = PropertyList::propertyListWithData(std::string_view(binaryPlist({arrayOf(refs), "\x51x"})));
    ASSERT_TRUE(shared.array());
    EXPECT_EQ(shared.array()->size(), 14u);
    EXPECT_EQ((*shared.array())[13], Value("x"));

    Value nested = Array{};
    // Wrapping the empty array 500 times makes 501 levels, which both formats must write as well
    // as read.
    for (int i = 0; i < 500; ++i) nested = Value(Array{nested});
    for (Format format : {Format::XML, Format::Binary}) {
        auto data = PropertyList::dataWithPropertyList(nested, format);
        ASSERT_TRUE(data);
        EXPECT_EQ(PropertyList::propertyListWithData(*data), nested);
    }
}

TEST(PropertyList, WritingSomethingAPropertyListCannotHoldFails) {
    // An object type that has no counterpart in a property list.
    struct Opaque : pf::Object {};
    // The two cases with nested values show that the check descends into containers. The length 10
    // keeps the NUL inside the string. C3 announces a continuation byte, which 28 is not, so that
    // text is invalid UTF-8.
    const Value cases[] = {
        Value::null(),
        Value(),
        Value(std::make_shared<Opaque>()),
        Value(Array{1, Value::null()}),
        Value(Dictionary{{"ok", 1}, {"bad", Array{Value()}}}),
        Value(std::string("nul\0inside", 10)),
        Value("\xC3\x28 not UTF-8"),
        Value(Dictionary{{"\xFF", 1}}),
    };
    for (const Value& v : cases) {
        for (Format format : {Format::XML, Format::Binary}) {
            pf::ErrorPtr error;
            EXPECT_FALSE(PropertyList::dataWithPropertyList(v, format, &error)) << v.description();
            ASSERT_TRUE(error);
            EXPECT_EQ(error->code(), pf::kPropertyListWriteInvalidError);
        }
        // The validity query has to agree with the writer on each of these values.
        EXPECT_FALSE(PropertyList::propertyListIsValid(v));
    }
    pf::ErrorPtr error;
    // The old text format can be read but not written. An empty dictionary is a legal value, so
    // the refusal comes from the format alone.
    EXPECT_FALSE(PropertyList::dataWithPropertyList(Value(Dictionary{}), Format::OpenStep, &error));
    EXPECT_TRUE(error);
}

TEST(PropertyList, WritesFilesAtomicallyOrInPlace) {
    pftest::TempHome home;
    const std::string folder = home.path() + "/out";
    // The folder must exist before the first write, since the writer creates no parent folders, as
    // the end of this test shows.
    std::filesystem::create_directories(folder);
    for (bool atomically : {true, false}) {
        std::string path = folder + (atomically ? "/atomic.plist" : "/plain.plist");
        Value v(Dictionary{{"atomically", atomically}, {"n", 1}});
        ASSERT_TRUE(PropertyList::writePropertyList(v, path, Format::XML, atomically));
        // Narrows the permissions between the two writes. An atomic write that swapped in a fresh
        // file with default permissions would lose them.
        std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        // Overwrite with new content: the file holds exactly the last write,
        // and a private file stays private.
        Value second(Dictionary{{"second", true}});
        ASSERT_TRUE(PropertyList::writePropertyList(second, path, Format::XML, atomically));
        EXPECT_EQ(PropertyList::propertyListWithContentsOfFile(path), second);
        EXPECT_NE(readFile(path).find("<key>second</key>"), std::string::npos);
        EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    }
    // No temporary file is left behind.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    // Directory entries come in no fixed order, so they are sorted before the comparison.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"atomic.plist", "plain.plist"}));

    pf::ErrorPtr error;
    EXPECT_FALSE(PropertyList::writePropertyList(Value(Dictionary{}), home.path() + "/missing/x.plist", Format::XML,
                                                 true, &error));
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), pf::kFileNoSuchFileError);
    EXPECT_FALSE(std::filesystem::exists(home.path() + "/missing"));

    // Without this, the assertion below could pass on the error left by the failed write.
    error.reset();
    EXPECT_TRUE(PropertyList::propertyListWithContentsOfFile(home.path() + "/absent.plist", &error).isNone());
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), pf::kFileReadNoSuchFileError);
    EXPECT_EQ(error->userInfo()[pf::kFilePathErrorKey], Value(home.path() + "/absent.plist"));
}
