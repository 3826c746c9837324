/*
 * Checks STUN binding messages byte by byte, from the writers to the readers and back. Requests
 * come either from the real writer through build or from handMade, which lays out the bytes
 * itself, so that the readers also meet input the writer would refuse to produce. Both share one
 * transaction ID and one password, which the readers need again to verify the integrity hash.
 * Where several checks could refuse a message, captured log text shows which one did.
 */
#include "relay/connect/p2p/tqStunnedClientBindingRead.h"
#include "relay/connect/p2p/tqStunnedClientBindingReplyRead.h"
#include "relay/connect/p2p/tqStunnedClientBindingReplyWrite.h"
#include "relay/connect/p2p/tqStunnedClientBindingWrite.h"
#include "relay/connect/p2p/tqStunnedUtils.h"
#include "relay/core/buffer/tqDynaByteBuffer.h"
#include "relay/core/crypto/HashFunctions.h"
#include "relay/support/KespTestSupport.h"
#include "relay/testkit/RelayTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Kesp;
using kesptest::Bytes;

namespace {

const uint8_t kMessageTxid[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
const std::string kPassword = "peer-password-0123";

// Starts from a request the writer accepts, so that a test can change one field and know the cause
// of a refusal. A controlled request must also pass useCandidate as false, since the writer
// refuses that pair.
tqStunnedBindingRequest request(bool controlling = true, bool useCandidate = true) {
    tqStunnedBindingRequest r;
    r.controlling = controlling;
    r.leftUser = "abcd";
    r.rightUser = "xyz";
    r.priority = 838861311;
    r.tiebreaker = 0x0102030405060708ULL;
    r.useCandidate = useCandidate;
    return r;
}

Bytes build(const tqStunnedBindingRequest& r, const std::string& password = kPassword) {
    tqStunnedClientBindingWrite w(kMessageTxid);
    // EXPECT rather than ASSERT, because a fatal assertion can only be used in a function that
    // returns void.
    EXPECT_TRUE(w.setBindingRequest(r, password));
    tqDynaByteBuffer out;
    EXPECT_TRUE(w.getStunMessage(out));
    return Bytes(out.getPointer(), out.getPointer() + out.size());
}

// Reads big-endian without a bounds check: the caller must make sure that at + 1 lies inside the
// message.
uint16_t messageBe16(const Bytes& b, size_t at) {
    return static_cast<uint16_t>((b[at] << 8) | b[at + 1]);
}

struct Attr {
    uint16_t type;
    // Counts the value alone, without header or padding: 6 for "abc:de", although 8 bytes follow
    // the header.
    uint16_t length;
    size_t offset;  // of the attribute header
};

// An independent walk of the attribute table.
std::vector<Attr> walk(const Bytes& m) {
    std::vector<Attr> out;
    size_t at = 20;
    // Only the four header bytes are known to be present; a value that runs past the end is still
    // listed, and then the loop stops.
    while (at + 4 <= m.size()) {
        const uint16_t len = messageBe16(m, at + 2);
        out.push_back({messageBe16(m, at), len, at});
        // Rounds the value up to a multiple of four: length 6 moves on by 4 + 8 = 12 bytes, length
        // 8 also by 12, length 0 by 4.
        at += 4 + ((len + 3u) & ~3u);
    }
    return out;
}

tqDynaByteBuffer buffer(const Bytes& b) {
    return tqDynaByteBuffer(b.data(), static_cast<int>(b.size()));
}

// A message assembled by hand from (type, value) pairs, with zero padding,
// an optional MESSAGE-INTEGRITY and FINGERPRINT computed the RFC 5389 way.
Bytes handMade(uint16_t type, const std::vector<std::pair<uint16_t, Bytes>>& attrs, bool integrity, bool fingerprint) {
    // Type, a length of zero to be filled in later, and the magic cookie; with the 12-byte
    // transaction ID this makes the 20-byte header.
    Bytes m{static_cast<uint8_t>(type >> 8), static_cast<uint8_t>(type), 0, 0, 0x21, 0x12, 0xA4, 0x42};
    m.insert(m.end(), kMessageTxid, kMessageTxid + 12);
    // The length field leaves out the 20-byte header. It lies inside the bytes that both checksums
    // cover, so it has to be set before each of them is computed.
    auto setLength = [&](size_t total) {
        m[2] = static_cast<uint8_t>((total - 20) >> 8);
        m[3] = static_cast<uint8_t>(total - 20);
    };
    for (const auto& [t, v] : attrs) {
        m.push_back(static_cast<uint8_t>(t >> 8));
        m.push_back(static_cast<uint8_t>(t));
        m.push_back(static_cast<uint8_t>(v.size() >> 8));
        m.push_back(static_cast<uint8_t>(v.size()));
        m.insert(m.end(), v.begin(), v.end());
        while (m.size() % 4) m.push_back(0);
    }
    if (integrity) {
        // Counts the integrity attribute before it exists, 4 header bytes plus 20 of hash, but not
        // a fingerprint that may follow. A hash over any other length would not verify.
        setLength(m.size() + 24);
        uint8_t mac[20];
        HmacSha1(m.data(), m.size(), reinterpret_cast<const uint8_t*>(kPassword.data()), kPassword.size(), mac);
        m.insert(m.end(), {0x00, 0x08, 0x00, 0x14});
        m.insert(m.end(), mac, mac + 20);
    }
    if (fingerprint) {
        // The fingerprint adds 4 + 4 bytes. It comes after the integrity block because its CRC
        // covers that block too.
        setLength(m.size() + 8);
        const uint32_t crc = freebsd_crc32(m.data(), m.size()) ^ 0x5354554e;
        m.insert(m.end(), {0x80, 0x28, 0x00, 0x04});
        for (int i = 0; i < 4; ++i) m.push_back(static_cast<uint8_t>(crc >> (24 - 8 * i)));
    }
    // Needed when neither checksum was asked for; otherwise it writes the same value again.
    setLength(m.size());
    return m;
}

Bytes u32(uint32_t v) {
    return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
            static_cast<uint8_t>(v)};
}
Bytes text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// Uses a new reader for each message, so nothing carries over between calls. On a refusal out
// keeps what the caller had in it.
bool readRequest(const Bytes& m, tqStunnedBindingRequest* out = nullptr) {
    tqStunnedClientBindingRead reader;
    uint8_t txid[12];
    const bool ok = reader.analyzeMessage(buffer(m), txid, kPassword);
    if (ok && out != nullptr) reader.getBindingRequest(*out);
    return ok;
}

// The smallest set the table tests start from: a controlling tiebreaker of 9, a user name and
// priority 77, without USE-CANDIDATE.
const std::vector<std::pair<uint16_t, Bytes>> kValidRequestAttrs = {
    {0x802A, {0, 0, 0, 0, 0, 0, 0, 9}}, {0x0006, text("left:right")}, {0x0024, u32(77)}};

}  // namespace

TEST(StunMessageTest, Crc32OfTheCheckString) {
    EXPECT_EQ(0xCBF43926u, freebsd_crc32("123456789", 9));
    EXPECT_EQ(0u, freebsd_crc32("", 0));
}

TEST(StunMessageTest, RequestAttributesComeInOrderWithCountPaddingAndTheHeaderLength) {
    tqStunnedBindingRequest r = request();
    r.leftUser = "abc";
    r.rightUser = "de";  // "abc:de": 6 bytes, two padding bytes
    const Bytes m = build(r);
    EXPECT_EQ(0x0001, messageBe16(m, 0));
    // Holds only if the length was brought up to date after the last attribute went in.
    EXPECT_EQ(m.size() - 20, messageBe16(m, 2));
    EXPECT_EQ(Bytes(kMessageTxid, kMessageTxid + 12), Bytes(m.begin() + 8, m.begin() + 20));
    const std::vector<Attr> attrs = walk(m);
    std::vector<uint16_t> types;
    for (const Attr& a : attrs) types.push_back(a.type);
    // The two checksums must come last, in this order, since each covers what precedes it. The
    // indexes 2 and 4 used below depend on this list.
    EXPECT_EQ((std::vector<uint16_t>{0x0025, 0x802A, 0x0006, 0x0024, 0x8022, 0x0008, 0x8028}), types);
    const Attr& user = attrs[2];
    EXPECT_EQ(6, user.length);
    EXPECT_EQ("abc:de", std::string(m.begin() + user.offset + 4, m.begin() + user.offset + 10));
    // The writer fills padding with the number of padding bytes, not with zeros as handMade does,
    // so two bytes of padding are both 2.
    EXPECT_EQ((Bytes{2, 2}), Bytes(m.begin() + user.offset + 10, m.begin() + user.offset + 12));
    // SOFTWARE: 12 bytes on the wire, two padding bytes of value 2.
    const Attr& sw = attrs[4];
    EXPECT_EQ(6, sw.length);
    EXPECT_EQ(Bytes({0x80, 0x22, 0, 6, 'f', 'x', 'f', 'x', 'f', 'x', 2, 2}),
              Bytes(m.begin() + sw.offset, m.begin() + sw.offset + 12));
    // The fingerprint takes 8 bytes, so nothing may follow it.
    EXPECT_EQ(m.size(), attrs.back().offset + 8);

    // The controlled side, not nominating.
    const Bytes controlled = build(request(false, false));
    // Without USE-CANDIDATE the role attribute moves to the front, and its type changes from
    // 0x802A to 0x8029.
    EXPECT_EQ(0x8029, walk(controlled).front().type);
}

TEST(StunMessageTest, PaddingOfOneAndThreeBytesCarriesTheCount) {
    // With ":x" appended the names are 9 and 7 bytes long, which leaves 3 and 1 bytes up to the
    // next multiple of four.
    for (const auto& [left, pad] : std::vector<std::pair<std::string, Bytes>>{{"abcdefg", {3, 3, 3}}, {"abcde", {1}}}) {
        tqStunnedBindingRequest r = request();
        r.leftUser = left;
        r.rightUser = "x";
        const Bytes m = build(r);
        const Attr user = walk(m)[2];
        const size_t end = user.offset + 4 + user.length;
        EXPECT_EQ(pad, Bytes(m.begin() + end, m.begin() + end + pad.size())) << left;
    }
}

// Recomputes both checksums with Python's own libraries, so an error shared by the project's
// writer and reader cannot hide itself.
TEST(StunMessageTest, BuiltMessagesVerifyWithPythonZlibAndHmac) {
    tqStunnedBindingReply reply;
    reply.leftUser = "r1";
    reply.rightUser = "r2x";
    reply.mappedAddress = HostAddress("192.0.2.7");
    reply.mappedPort = 40001;
    tqStunnedClientBindingReplyWrite w(kMessageTxid);
    ASSERT_TRUE(w.setBindingReply(reply, kPassword));
    tqDynaByteBuffer out;
    ASSERT_TRUE(w.getStunMessage(out));
    const Bytes replyBytes(out.getPointer(), out.getPointer() + out.size());

    // The script cuts the message at each checksum attribute. For the hash it first sets the
    // header length back to the end of the integrity attribute, because the finished header also
    // counts the 8 bytes of the fingerprint. A failed assert gives a nonzero exit status and names
    // the checksum in the error output.
    const char* script =
        "import sys, zlib, hmac, hashlib, struct\n"
        "m = bytes.fromhex(sys.argv[1]); key = sys.argv[2].encode()\n"
        "at, mi, fp = 20, None, None\n"
        "while at < len(m):\n"
        "    t, l = struct.unpack('!HH', m[at:at+4])\n"
        "    if t == 0x0008: mi = at\n"
        "    if t == 0x8028: fp = at\n"
        "    at += 4 + ((l + 3) & ~3)\n"
        "crc = (zlib.crc32(m[:fp]) ^ 0x5354554e) & 0xffffffff\n"
        "assert struct.unpack('!I', m[fp+4:fp+8])[0] == crc, 'fingerprint'\n"
        "h = bytearray(m[:mi]); struct.pack_into('!H', h, 2, mi + 24 - 20)\n"
        "assert hmac.new(key, bytes(h), hashlib.sha1).digest() == m[mi+4:mi+24], 'integrity'\n"
        "print('ok')\n";
    for (const Bytes& m : {build(request()), replyBytes}) {
        const kesptest::CommandResult r = kesptest::python(script, {kesptest::hexOf(m), kPassword});
        EXPECT_EQ(0, r.status) << r.err;
        EXPECT_EQ("ok\n", r.out);
    }
}

TEST(StunMessageTest, RequestRoundTripsThroughTheReader) {
    tqStunnedBindingRequest in = request();
    tqStunnedBindingRequest out;
    ASSERT_TRUE(readRequest(build(in), &out));
    EXPECT_EQ(0, out.status);
    EXPECT_TRUE(out.controlling);
    EXPECT_TRUE(out.useCandidate);
    EXPECT_EQ(in.leftUser, out.leftUser);
    EXPECT_EQ(in.rightUser, out.rightUser);
    EXPECT_EQ(in.priority, out.priority);
    EXPECT_EQ(in.tiebreaker, out.tiebreaker);
    // Another password does not verify.
    tqStunnedClientBindingRead reader;
    uint8_t txid[12];
    kesptest::LogCapture log;
    EXPECT_FALSE(reader.analyzeMessage(buffer(build(in)), txid, "other"));
    // The message shows that the hash check refused the request, and not some earlier parsing
    // step.
    EXPECT_TRUE(log.containsTagged("processAttribute", "integrity Hash mistmatch"));
}

TEST(StunMessageTest, ReplyRoundTripsAndOnlyTheOwnTypeIsAccepted) {
    tqStunnedBindingReply reply;
    reply.leftUser = "a";
    reply.rightUser = "b";
    reply.mappedAddress = HostAddress("10.1.2.3");
    reply.mappedPort = 65535;
    tqStunnedClientBindingReplyWrite w(kMessageTxid);
    ASSERT_TRUE(w.setBindingReply(reply, kPassword));
    tqDynaByteBuffer out;
    ASSERT_TRUE(w.getStunMessage(out));
    // The peek gives 2 for a response and 1 for a request, without a password; 0 stands for
    // anything it does not recognise.
    EXPECT_EQ(2, tqStunnedMessageRead::peekMessageType(out));

    tqStunnedClientBindingReplyRead reader;
    uint8_t txid[12];
    ASSERT_TRUE(reader.analyzeMessage(out, txid, kPassword));
    EXPECT_EQ(Bytes(kMessageTxid, kMessageTxid + 12), Bytes(txid, txid + 12));
    tqStunnedBindingReply got;
    reader.getBindingReply(got);
    EXPECT_EQ("10.1.2.3", got.mappedAddress.toString());
    EXPECT_EQ(65535, got.mappedPort);
    EXPECT_EQ("a", got.leftUser);

    kesptest::LogCapture log;
    tqStunnedClientBindingRead requestReader;
    EXPECT_FALSE(requestReader.analyzeMessage(out, txid, kPassword));
    // 257 is 0x0101, the binding response type. The request reader turns it away even though the
    // password is right, and the reply reader does the same with a request below.
    EXPECT_TRUE(log.containsTagged("analyzeMessage", "Unexpected message type (257)"));
    EXPECT_FALSE(reader.analyzeMessage(buffer(build(request())), txid, kPassword));

    // Without MESSAGE-INTEGRITY a response is refused, with the pre-standard
    // mapped address too; with it, 0x8020 fills the record as 0x0020 does.
    const Bytes block{0, 1, 0x9c ^ 0x21, 0x41 ^ 0x12, 10 ^ 0x21, 0 ^ 0x12, 0 ^ 0xA4, 9 ^ 0x42};
    EXPECT_FALSE(reader.analyzeMessage(buffer(handMade(0x0101, {{0x0020, block}}, false, true)), txid, kPassword));
    EXPECT_TRUE(log.containsTagged("analyzeMessage", "No message integrity"));
    ASSERT_TRUE(reader.analyzeMessage(buffer(handMade(0x0101, {{0x8020, block}}, true, true)), txid, kPassword));
    reader.getBindingReply(got);
    EXPECT_EQ("10.0.0.9", got.mappedAddress.toString());
    EXPECT_EQ(0x9c41, got.mappedPort);
    // A mapped address of the wrong size is refused.
    EXPECT_FALSE(
        reader.analyzeMessage(buffer(handMade(0x0101, {{0x0020, {0, 1, 2, 3}}}, true, true)), txid, kPassword));
}

TEST(StunMessageTest, PeekNeedsTwentyFourBytesTheCookieAndAMatchingLength) {
    const Bytes m = build(request());
    EXPECT_EQ(1, tqStunnedMessageRead::peekMessageType(buffer(m)));
    // A header alone, even with a correct length of 0, or 3 bytes more.
    Bytes header(m.begin(), m.begin() + 20);
    // Length 0 agrees with a 20-byte buffer, so only the minimum size can be the reason for the 0.
    // The 23-byte case does the same with length 3.
    header[2] = header[3] = 0;
    EXPECT_EQ(0, tqStunnedMessageRead::peekMessageType(buffer(header)));
    Bytes b23(m.begin(), m.begin() + 23);
    b23[2] = 0;
    b23[3] = 3;
    EXPECT_EQ(0, tqStunnedMessageRead::peekMessageType(buffer(b23)));
    Bytes noCookie = m;
    noCookie[4] ^= 1;
    EXPECT_EQ(0, tqStunnedMessageRead::peekMessageType(buffer(noCookie)));
    Bytes otherType = m;
    // Turns the type into 0x0011 and leaves cookie and length correct, so the type alone decides.
    otherType[1] = 0x11;
    EXPECT_EQ(0, tqStunnedMessageRead::peekMessageType(buffer(otherType)));
}

TEST(StunMessageTest, LengthOffByFourOrALastAttributeRunningPastTheEndIsRejected) {
    const Bytes m = build(request());
    // Shows that the unchanged bytes are accepted; without this the refusals below would prove
    // nothing.
    ASSERT_TRUE(readRequest(m));
    struct Case {
        const char* name;
        Bytes bytes;
    };
    Bytes shorter = m;
    // Changing the low byte is enough: the attributes take 80 bytes, so 76, 84 and 83 need no
    // carry into the high byte.
    shorter[3] = static_cast<uint8_t>(shorter[3] - 4);
    Bytes longer = m;
    longer[3] = static_cast<uint8_t>(longer[3] + 4);
    Bytes cut = m;  // a consistent header over a truncated last attribute
    // Drops the four CRC bytes but keeps the fingerprint's header, which now announces a value
    // that is not there.
    cut.resize(m.size() - 4);
    cut[3] = static_cast<uint8_t>(cut[3] - 4);
    Bytes longerWithBytes = m;  // length and size agree, but the walk overruns
    // Three bytes are left after the fingerprint, too few for another attribute header.
    longerWithBytes.insert(longerWithBytes.end(), {0, 0, 0});
    longerWithBytes[3] = static_cast<uint8_t>(longerWithBytes[3] + 3);
    for (const Case& c :
         {Case{"short", shorter}, Case{"long", longer}, Case{"cut", cut}, Case{"ragged", longerWithBytes}}) {
        EXPECT_FALSE(readRequest(c.bytes)) << c.name;
    }
}

TEST(StunMessageTest, FingerprintThatIsNotLastEndsCollectionButNotTheWalk) {
    // FINGERPRINT after USERNAME, then an unknown attribute and the rest.
    Bytes m = handMade(0x0001, {{0x0006, text("a:b")}}, false, true);
    const std::vector<std::pair<uint16_t, Bytes>> more{{0x7777, {1, 2, 3, 4}}};
    // Append by hand, keeping the fingerprint's own bytes as they are.
    for (const auto& [t, v] : more) {
        // The length is written as a fixed 4 and no padding is added, so an entry in more must
        // have a value of exactly four bytes.
        m.insert(m.end(), {static_cast<uint8_t>(t >> 8), static_cast<uint8_t>(t), 0, 4});
        m.insert(m.end(), v.begin(), v.end());
    }
    // The fingerprint was computed with the shorter length; recompute it over
    // the final header so that it verifies where it stands.
    const size_t fp = 20 + 8;
    // USERNAME takes 4 + 3 + 1 bytes, so the fingerprint starts at 28. With it and the extra
    // attribute the message has 44 bytes and the length becomes 24. This must be set before the
    // CRC, which covers it.
    m[2] = static_cast<uint8_t>((m.size() - 20) >> 8);
    m[3] = static_cast<uint8_t>(m.size() - 20);
    const uint32_t crc = freebsd_crc32(m.data(), fp) ^ 0x5354554e;
    for (int i = 0; i < 4; ++i) m[fp + 4 + i] = static_cast<uint8_t>(crc >> (24 - 8 * i));

    tqStunnedMessageRead reader;
    uint8_t txid[12];
    uint16_t type;
    listOfStunAttributes attrs;
    // The base reader takes no password and accepts a message without an integrity attribute;
    // requiring one is left to the binding readers.
    ASSERT_TRUE(reader.analyzeMessage(buffer(m), txid, &type, attrs));
    ASSERT_EQ(1u, attrs.size());  // USERNAME only; 0x7777 came after FINGERPRINT
    EXPECT_EQ(0x0006, attrs[0].type);

    // A wrong CRC or size is refused.
    Bytes bad = m;
    // The CRC sits at offsets 4 to 7 of the attribute, so this flips one bit in its last byte.
    bad[fp + 7] ^= 1;
    kesptest::LogCapture log;
    EXPECT_FALSE(reader.analyzeMessage(buffer(bad), txid, &type, attrs));
    EXPECT_TRUE(log.containsTagged("processAttribute", "Incorrect fingerprint CRC"));
    // The fingerprint flag is off, so the two-byte attribute is the only 0x8028 and its size is
    // what gets refused.
    const Bytes wrongSize = handMade(0x0001, {{0x8028, {1, 2}}}, false, false);
    EXPECT_FALSE(reader.analyzeMessage(buffer(wrongSize), txid, &type, attrs));
    EXPECT_TRUE(log.contains("Wrong fingerprint size"));
}

TEST(StunMessageTest, RequestReaderRulesPerAttribute) {
    struct Case {
        const char* name;
        std::vector<std::pair<uint16_t, Bytes>> attrs;
        bool integrity;
        bool accepted;
    };
    // Appends to the valid list instead of replacing an entry, so a type already in it occurs
    // twice and the malformed copy comes after a good one.
    auto with = [](uint16_t type, const Bytes& value) {
        auto attrs = kValidRequestAttrs;
        attrs.push_back({type, value});
        return attrs;
    };
    // Changes only the user name. The expected results fit a split that drops empty pieces: "a::b"
    // gives two parts and passes, ":a" gives one and fails.
    auto userName = [](const std::string& u) {
        return std::vector<std::pair<uint16_t, Bytes>>{
            {0x802A, {0, 0, 0, 0, 0, 0, 0, 9}}, {0x0006, text(u)}, {0x0024, u32(77)}};
    };
    // The rows show that a wrong value size refuses the whole request, while an unknown type does
    // not. A second role attribute of the right size is accepted too.
    const Case cases[] = {
        {"valid", kValidRequestAttrs, true, true},
        {"noIntegrity", kValidRequestAttrs, false, false},
        {"userThreeParts", userName("a:b:c"), true, false},
        {"userEmptyMiddle", userName("a::b"), true, true},
        {"userOnePart", userName(":a"), true, false},
        {"controllingLength4", with(0x802A, {0, 0, 0, 1}), true, false},
        {"controlledLength8", with(0x8029, {0, 0, 0, 0, 0, 0, 0, 2}), true, true},
        {"priorityLength2", with(0x0024, {0, 1}), true, false},
        {"useCandidateWithValue", with(0x0025, {1}), true, false},
        {"unknownKept", with(0x1234, {9}), true, true},
    };
    for (const Case& c : cases) {
        tqStunnedBindingRequest got;
        // The fingerprint is added in each row, so a missing integrity attribute is the only thing
        // wrong in "noIntegrity".
        EXPECT_EQ(c.accepted, readRequest(handMade(0x0001, c.attrs, c.integrity, true), &got)) << c.name;
        if (std::string(c.name) == "userEmptyMiddle") {
            EXPECT_EQ("a", got.leftUser);
            EXPECT_EQ("b", got.rightUser);
        }
    }
}

TEST(StunMessageTest, AttributesAfterTheIntegrityAreStillRead) {
    Bytes m = handMade(0x0001, {{0x0006, text("l:r")}}, true, false);
    // PRIORITY after MESSAGE-INTEGRITY: the integrity covers the bytes before it.
    m.insert(m.end(), {0x00, 0x24, 0x00, 0x04, 0, 0, 1, 0});
    // The header now says 40 bytes, but the hash was made with 32. The reader can only accept this
    // by hashing with a length that ends at the integrity attribute.
    m[2] = static_cast<uint8_t>((m.size() - 20) >> 8);
    m[3] = static_cast<uint8_t>(m.size() - 20);
    tqStunnedBindingRequest got;
    ASSERT_TRUE(readRequest(m, &got));
    // The value bytes 0, 0, 1, 0 are 256 in big-endian order. No other PRIORITY is present, so it
    // was read from behind the integrity attribute.
    EXPECT_EQ(256u, got.priority);
}

TEST(StunMessageTest, BuildRefusals) {
    struct Case {
        const char* name;
        // A plain function pointer is enough, because the lambdas in the table capture nothing.
        void (*change)(tqStunnedBindingRequest&);
        const char* warning;
    };
    const Case cases[] = {
        {"tiebreaker", [](tqStunnedBindingRequest& r) { r.tiebreaker = 0; }, "No tiebreaker"},
        {"priority", [](tqStunnedBindingRequest& r) { r.priority = 0; }, "No priority"},
        {"left", [](tqStunnedBindingRequest& r) { r.leftUser.clear(); }, "No left user size"},
        {"right", [](tqStunnedBindingRequest& r) { r.rightUser.clear(); }, "No Right user size"},
        {"nominateControlled", [](tqStunnedBindingRequest& r) { r.controlling = false; },
         "Inconsistency betwwen useCandidate and controlling"},
    };
    for (const Case& c : cases) {
        // Capture and request are created anew for each case, so neither a message nor a change
        // from an earlier case can satisfy this one.
        kesptest::LogCapture log;
        tqStunnedBindingRequest r = request();
        c.change(r);
        tqStunnedClientBindingWrite w(kMessageTxid);
        EXPECT_FALSE(w.setBindingRequest(r, kPassword)) << c.name;
        EXPECT_TRUE(log.containsTagged("setBindingRequest", c.warning)) << c.name;
    }

    tqStunnedBindingReply reply;
    reply.leftUser = "a";
    reply.rightUser = "b";
    reply.mappedAddress = HostAddress("10.0.0.1");
    reply.mappedPort = 0;
    tqStunnedClientBindingReplyWrite w(kMessageTxid);
    EXPECT_FALSE(w.setBindingReply(reply, kPassword));
    // Repairs the port before clearing the address, so that the second refusal can only come from
    // the address.
    reply.mappedPort = 1;
    reply.mappedAddress = HostAddress();
    EXPECT_FALSE(w.setBindingReply(reply, kPassword));
    // An IPv6 mapped address cannot be encoded: the build fails.
    reply.mappedAddress = HostAddress("2001:db8::1");
    // Setting the reply succeeds, as the address family is not refused at this step. The failure
    // appears only in getStunMessage, so a caller has to check both results.
    ASSERT_TRUE(w.setBindingReply(reply, kPassword));
    tqDynaByteBuffer out;
    EXPECT_FALSE(w.getStunMessage(out));
}

TEST(StunMessageTest, MessagesAreCappedAt1500Bytes) {
    kesptest::LogCapture log;
    tqStunnedMessageWrite w(0x0001, kMessageTxid);
    // With its header this attribute takes 1404 bytes, which brings the message to 1424.
    const Bytes big(1400, 'x');
    ASSERT_TRUE(w.addAttribute(0x1234, big.data(), static_cast<int>(big.size())));
    // The value is 72 bytes long, and 1424 + 4 + 72 = 1500 is already too much.
    const Bytes rest(1500 - 20 - 1404 - 4, 'y');  // would end exactly at 1500: refused
    EXPECT_FALSE(w.addAttribute(0x1235, rest.data(), static_cast<int>(rest.size())));
    EXPECT_TRUE(log.containsTagged("addAttribute", "StunProtocol : Too large message to create"));
    tqDynaByteBuffer out;
    // A refused attribute spoils the whole message: even the part that did fit is not handed out,
    // and the buffer stays empty.
    EXPECT_FALSE(w.getStunMessage(out));
    EXPECT_TRUE(log.containsTagged("getStunMessage", "tqStunned: Invalid message created!"));
    EXPECT_EQ(0, out.size());

    // One byte less fits; with its three padding bytes the message ends at exactly 1500.
    tqStunnedMessageWrite fits(0x0001, kMessageTxid);
    ASSERT_TRUE(fits.addAttribute(0x1234, big.data(), static_cast<int>(big.size())));
    // The limit is tested before padding: 1424 + 4 + 71 = 1499 passes, and one padding byte then
    // brings the size to 1500.
    ASSERT_TRUE(fits.addAttribute(0x1235, rest.data(), static_cast<int>(rest.size()) - 1));
    ASSERT_TRUE(fits.getStunMessage(out));
    EXPECT_EQ(1500, out.size());
}

TEST(StunMessageTest, AddressBlocks) {
    uint8_t block[8];
    ASSERT_TRUE(tqHostPort_to_Block(HostAddress("192.168.1.2"), 0x1234, false, block));
    EXPECT_EQ((Bytes{0, 1, 0x12, 0x34, 192, 168, 1, 2}), Bytes(block, block + 8));
    // The flag XORs only port and address; the leading 0 and the family byte stay plain. Port
    // 0x1234 becomes 0x3326 on the wire.
    ASSERT_TRUE(tqHostPort_to_Block(HostAddress("192.168.1.2"), 0x1234, true, block));
    EXPECT_EQ((Bytes{0, 1, 0x12 ^ 0x21, 0x34 ^ 0x12, 192 ^ 0x21, 168 ^ 0x12, 1 ^ 0xA4, 2 ^ 0x42}),
              Bytes(block, block + 8));
    HostAddress a;
    uint16_t port = 0;
    ASSERT_TRUE(tqBlock_to_HostPort(block, true, &a, &port));
    EXPECT_EQ("192.168.1.2", a.toString());
    EXPECT_EQ(0x1234, port);

    // Port 0, an IPv6 address and an empty address are each refused, so a block is written only
    // for a usable IPv4 endpoint.
    EXPECT_FALSE(tqHostPort_to_Block(HostAddress("1.2.3.4"), 0, false, block));
    EXPECT_FALSE(tqHostPort_to_Block(HostAddress("::1"), 80, false, block));
    EXPECT_FALSE(tqHostPort_to_Block(HostAddress(), 80, false, block));
    // The second byte is the family. With 2 the block is refused, although its eight bytes could
    // be read as an IPv4 address.
    const uint8_t v6[8] = {0, 2, 0, 80, 1, 2, 3, 4};
    EXPECT_FALSE(tqBlock_to_HostPort(v6, false, &a, &port));
    // Here the family is right, but the first byte has to be zero.
    const uint8_t reserved[8] = {1, 1, 0, 80, 1, 2, 3, 4};
    EXPECT_FALSE(tqBlock_to_HostPort(reserved, false, &a, &port));
}

TEST(StunMessageTest, StringSplitDropsEmptyPieces) {
    struct Case {
        std::string text, sep;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {{":a::b:", ":", {"a", "b"}},
                          {"a,b,c", ",", {"a", "b", "c"}},
                          {"", ":", {}},
                          {"line1\nline2\n\n", "\n", {"line1", "line2"}},
                          {"whole", ":", {"whole"}}};
    for (const Case& c : cases) {
        // The old entry must be gone afterwards, which shows that the split replaces the list
        // instead of adding to it.
        std::vector<std::string> out{"stale"};
        // The result is true even for empty text, so a caller has to look at the number of pieces,
        // not at the return value.
        EXPECT_TRUE(tqStunned_stringSplit(out, c.text, c.sep));
        EXPECT_EQ(c.pieces, out) << c.text;
    }
}
