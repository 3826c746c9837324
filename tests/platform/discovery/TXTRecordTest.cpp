/*
 * Checks how TXT records, which are runs of strings each led by a length byte, are read into
 * dictionaries and written from them, and how service types, domains and socket addresses are
 * converted. The reader is lenient: it skips bad strings and keeps the rest, though an oversized
 * record gives an empty dictionary. The writer is strict and returns no record for an entry it
 * cannot represent. The helpers build the bytes by hand, so reader and writer are each checked
 * against data that neither produced.
 */
#include <gtest/gtest.h>

#include <random>

#include "platform/net/NetService.h"
#include "platform/net/ServiceDiscovery.h"

namespace {

using pf::Data;
using pf::Dictionary;
using pf::NetService;

Data txtBytes(const std::string& s) {
    return Data(s.begin(), s.end());
}

// A record from its strings, each given its length byte.
Data record(const std::vector<std::string>& strings) {
    Data out;
    for (const auto& s : strings) {
        // The length has one byte, so a string may have at most 255 bytes. "a=1" becomes the four
        // bytes 3, 'a', '=', '1'.
        out.push_back(static_cast<std::uint8_t>(s.size()));
        out.insert(out.end(), s.begin(), s.end());
    }
    return out;
}

TEST(TXTRecordTest, RecordsReadAsTheirKeysAndValues) {
    struct Case {
        const char* what;
        Data data;
        Dictionary expected;
    };
    // A key without "=" reads the same as one with an empty value. Only the first "=" splits a
    // string, so "a=b=c" gives a and "b=c". The binary case passes its length, 5, because the
    // literal holds zero bytes that would otherwise end it.
    const std::vector<Case> cases = {
        {"plain",
         record({"pelloranSSID=Home", "hardwired=1"}),
         {{"pelloranSSID", txtBytes("Home")}, {"hardwired", txtBytes("1")}}},
        {"empty value", record({"pelloranSerial="}), {{"pelloranSerial", Data{}}}},
        {"key without =", record({"flag"}), {{"flag", Data{}}}},
        {"= inside the value", record({"a=b=c"}), {{"a", txtBytes("b=c")}}},
        {"empty strings skipped", record({"", "a=1", ""}), {{"a", txtBytes("1")}}},
        {"empty key skipped", record({"=orphan", "a=1"}), {{"a", txtBytes("1")}}},
        {"first of a key wins, without case", record({"Key=1", "key=2", "KEY=3"}), {{"Key", txtBytes("1")}}},
        {"key outside printable ASCII skipped", record({"k\x01y=1", "k\xc3\xa9=2", "b=3"}), {{"b", txtBytes("3")}}},
        {"binary value kept exactly", record({std::string("v=\0\xff\0", 5)}), {{"v", Data{0, 0xff, 0}}}},
        {"UTF-8 value", record({"pelloranModel=Dr\xc3\xa9"}), {{"pelloranModel", txtBytes("Dr\xc3\xa9")}}},
        {"the one empty string", Data{0}, {}},
        {"nothing", Data{}, {}},
        {"last string cut short: the rest is kept",
         [] {
             Data d = record({"a=1", "b=2"});
             // This length byte promises ten bytes but only one follows, so the reader has to stop
             // here without losing the two entries before it.
             d.push_back(10);
             d.push_back('c');
             return d;
         }(),
         {{"a", txtBytes("1")}, {"b", txtBytes("2")}}},
        {"a length byte alone", Data{5}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(NetService::dictionaryFromTXTRecordData(c.data), c.expected) << c.what;
}

TEST(TXTRecordTest, OversizedRecordsGiveNothingAndTheLargestReadsWhole) {
    // 257 strings of 255 bytes: 65792 bytes, over the limit.
    std::vector<std::string> strings;
    for (int i = 0; i < 257; ++i) {
        // The number keeps the keys distinct; repeated keys would be dropped and spoil the count
        // below.
        std::string s = "k" + std::to_string(i) + "=";
        s.resize(255, 'v');
        strings.push_back(s);
    }
    EXPECT_TRUE(NetService::dictionaryFromTXTRecordData(record(strings)).empty());

    // These take 255 * 256 = 65280 bytes, and the zeros added next are skipped by the reader, so
    // exactly 255 entries remain.
    Data largest = record(std::vector<std::string>(strings.begin(), strings.begin() + 255));
    largest.resize(pf::kMaxTXTRecordLength, 0);  // empty strings up to exactly the limit
    const auto d = NetService::dictionaryFromTXTRecordData(largest);
    EXPECT_EQ(d.size(), 255u);
    // "k254=" takes 5 of the string's 255 bytes, leaving 250 for the value.
    EXPECT_EQ(d["k254"].data()->size(), 255u - 5);
}

TEST(TXTRecordTest, RandomBytesNeverBreakTheReader) {
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(20261216);
    for (int round = 0; round < 2000; ++round) {
        Data d(random() % 600);
        for (auto& b : d) b = static_cast<std::uint8_t>(random());
        for (const auto& [key, value] : NetService::dictionaryFromTXTRecordData(d)) {
            // Key and value share one string of at most 255 bytes, so a larger sum would mean the
            // reader went past the end that the length byte sets.
            EXPECT_FALSE(key.empty());
            EXPECT_LE(key.size() + value.data()->size(), 255u);
        }
    }
}

TEST(TXTRecordTest, DictionariesBecomeRecordsThatReadBackTheSame) {
    const Dictionary txt = {
        {"pelloranSSID", "Home"}, {"pelloranSerial", txtBytes("NA7X")}, {"hardwired", ""}, {"netInterfaces", "2"}};
    auto data = NetService::dataFromTXTRecordDictionary(txt);
    ASSERT_TRUE(data);
    // Comparing bytes also fixes the order of the entries, which is that of the initializer and
    // not sorted. Text and byte values can both be written, but both read back as bytes.
    EXPECT_EQ(*data, record({"pelloranSSID=Home", "pelloranSerial=NA7X", "hardwired=", "netInterfaces=2"}));
    EXPECT_EQ(NetService::dictionaryFromTXTRecordData(*data), (Dictionary{{"pelloranSSID", txtBytes("Home")},
                                                                          {"pelloranSerial", txtBytes("NA7X")},
                                                                          {"hardwired", Data{}},
                                                                          {"netInterfaces", txtBytes("2")}}));
    // An empty dictionary becomes one empty string, a single zero byte, and not a record of no
    // bytes.
    EXPECT_EQ(NetService::dataFromTXTRecordDictionary({}), Data{0});
}

TEST(TXTRecordTest, DictionariesThatCannotBeRecordsGiveNone) {
    const std::vector<std::pair<const char*, Dictionary>> cases = {
        {"empty key", {{"", "x"}}},
        {"= in the key", {{"a=b", "x"}}},
        {"control byte in the key", {{"a\nb", "x"}}},
        {"non-ASCII key", {{"cl\xc3\xa9", "x"}}},
        {"number value", {{"n", 2}}},
        {"entry over 255 bytes", {{"k", std::string(254, 'v')}}},
    };
    for (const auto& [what, dictionary] : cases)
        EXPECT_EQ(NetService::dataFromTXTRecordDictionary(dictionary), std::nullopt) << what;
    // 253 bytes of value and "k=": exactly 255.
    EXPECT_TRUE(NetService::dataFromTXTRecordDictionary({{"k", std::string(253, 'v')}}));
}

TEST(ServiceNamesTest, TypesAndDomainsTakeOneCanonicalForm) {
    // An empty result means the type was refused. Accepted types are lowercased and end in one
    // dot, which is added if missing, while a double dot is refused. The label of 64 letters
    // exceeds the 63 bytes that DNS allows.
    const std::vector<std::pair<std::string, std::string>> types = {
        {"_pelloran_info._tcp.", "_pelloran_info._tcp."},
        {"_Pelloran_Info._TCP", "_pelloran_info._tcp."},
        {"_http._udp", "_http._udp."},
        {"_http._tcp..", ""},
        {"_http", ""},
        {"http._tcp", ""},
        {"_._tcp", ""},
        {"_x._tcp.local.", ""},
        {"_x y._tcp", ""},
        {"_" + std::string(64, 'a') + "._tcp", ""},
    };
    for (const auto& [in, out] : types) EXPECT_EQ(pf::canonicalServiceType(in), out) << in;
    // Here an empty name is no error but stands for "local."; a lone dot is refused.
    const std::vector<std::pair<std::string, std::string>> domains = {
        {"", "local."}, {"local", "local."}, {"LOCAL.", "local."}, {"example.org", "example.org."},
        {".", ""},      {"a..b", ""},        {"a b", ""},          {std::string(64, 'a'), ""},
    };
    for (const auto& [in, out] : domains) EXPECT_EQ(pf::canonicalServiceDomain(in), out) << in;
}

TEST(ServiceNamesTest, SocketAddressesGoBothWays) {
    auto v4 = pf::socketAddressData("192.168.1.20", 80);
    ASSERT_TRUE(v4);
    EXPECT_EQ(pf::socketAddressTextAndPort(*v4), std::make_pair(std::string("192.168.1.20"), std::uint16_t{80}));
    auto v6 = pf::socketAddressData("fe80::2", 8080);
    ASSERT_TRUE(v6);
    EXPECT_EQ(pf::socketAddressTextAndPort(*v6), std::make_pair(std::string("fe80::2"), std::uint16_t{8080}));
    EXPECT_EQ(pf::socketAddressData("device.local", 80), std::nullopt);
    EXPECT_EQ(pf::socketAddressTextAndPort(Data{1, 2, 3}), std::nullopt);
    Data wrongFamily = *v4;
    // Both bytes of the family get the same value, so it is wrong in either byte order.
    wrongFamily[0] = wrongFamily[1] = 0xee;
    EXPECT_EQ(pf::socketAddressTextAndPort(wrongFamily), std::nullopt);
}

}  // namespace
