/*
 * Compares Adler-32, MD5, SHA-1, PBKDF2 and HMAC-SHA1 with Python's own results. The digest test
 * sends all its inputs to one Python run and matches the answers by position, while the key
 * derivation and HMAC tests start one run per case. A separate test covers output buffers that are
 * too small.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "relay/core/crypto/HashFunctions.h"
#include "relay/testkit/RelayTestSupport.h"

using namespace Kesp;
using kesptest::Bytes;
using kesptest::bytesOf;
using kesptest::hexOf;

namespace {

std::vector<Bytes> sampleInputs() {
    Bytes large(100000);
    // Adding i >> 8 shifts the pattern by one every 256 bytes, so neighbouring stretches of the
    // large input differ.
    for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<uint8_t>(i * 7 + (i >> 8));
    return {Bytes{}, bytesOf("a"), bytesOf("Wikipedia"), Bytes(1, 0), Bytes(5552, 0xFF), large};
}

// One line per input from Python's own implementations: "adler32 md5 sha1".
std::vector<std::string> pythonDigests(const std::vector<Bytes>& inputs) {
    std::string lines;
    // The dot keeps the empty input visible: it becomes the line ".", which split() still returns,
    // and Python cuts the dot off again. A blank line would vanish and shift every later answer by
    // one.
    for (const Bytes& b : inputs) lines += hexOf(b) + ".\n";
    const auto r = kesptest::python(
        "import sys, zlib, hashlib\n"
        "for a in sys.stdin.read().split():\n"
        "    d = bytes.fromhex(a[:-1])\n"
        "    print('%08x %s %s' % (zlib.adler32(d), hashlib.md5(d).hexdigest(), hashlib.sha1(d).hexdigest()))\n",
        {}, kesptest::bytesOf(lines));
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> out;
    size_t start = 0;
    // print() ends each line with a newline, so the last digest is picked up as well.
    for (size_t nl; (nl = r.out.find('\n', start)) != std::string::npos; start = nl + 1) {
        out.push_back(r.out.substr(start, nl - start));
    }
    return out;
}

}  // namespace

TEST(HashFunctions, DigestsMatchPython) {
    const auto inputs = sampleInputs();
    const auto expected = pythonDigests(inputs);
    // Has to stop the test on a mismatch, since expected[i] is read for each input below.
    ASSERT_EQ(expected.size(), inputs.size());
    for (size_t i = 0; i < inputs.size(); ++i) {
        const Bytes& in = inputs[i];
        // Eight hex digits and the terminating zero.
        char adler[9];
        snprintf(adler, sizeof adler, "%08x", adler32(in.data(), in.size()));
        uint8_t md5[16], sha1[20];
        // The lengths go in as the room available and come back as the digest sizes.
        uint32_t md5Length = sizeof md5, sha1Length = sizeof sha1;
        MD5(in.data(), in.size(), md5, &md5Length);
        SHA1(in.data(), in.size(), sha1, &sha1Length);
        EXPECT_EQ(md5Length, 16u);
        EXPECT_EQ(sha1Length, 20u);
        char hex[41];
        sha1ToHex(sha1, hex);
        EXPECT_EQ(std::string(adler) + " " + hexOf(Bytes(md5, md5 + 16)) + " " + hex, expected[i]) << i;
    }
    // The Adler-32 sum starts at 1, which is what no data gives. The null pointer is accepted with
    // length 0.
    EXPECT_EQ(adler32(nullptr, 0), 1u);
}

TEST(HashFunctions, ShortOutputGetsZerosAndLengthZero) {
    const Bytes in = bytesOf("abc");
    uint8_t out[21];
    // The filler shows which bytes the call touched.
    memset(out, 0xEE, sizeof out);
    // One byte less than SHA-1 needs. The 19 bytes offered are cleared, and the byte after them
    // must keep its filler.
    uint32_t length = 19;
    SHA1(in.data(), in.size(), out, &length);
    EXPECT_EQ(length, 0u);
    for (int i = 0; i < 19; ++i) EXPECT_EQ(out[i], 0);
    EXPECT_EQ(out[19], 0xEE);

    memset(out, 0xEE, sizeof out);
    // The same for MD5, one short of its 16 bytes.
    length = 15;
    MD5(in.data(), in.size(), out, &length);
    EXPECT_EQ(length, 0u);
    EXPECT_EQ(out[14], 0);
    EXPECT_EQ(out[15], 0xEE);
}

TEST(HashFunctions, Pbkdf2AndHmacMatchPython) {
    struct Case {
        std::string pass, salt;
        // A SHA-1 round of PBKDF2 gives 20 bytes. The key lengths cover exactly one round (20),
        // part of one (16) and two joined together (40).
        int iterations, keyLength;
    } cases[] = {
        {"password", "salt", 1, 20}, {"pw", "NaCl and more salt", 4096, 16}, {std::string(64, 'p'), "s", 2, 40}};
    for (const Case& c : cases) {
        const auto r = kesptest::python(
            "import sys, hashlib\n"
            "print(hashlib.pbkdf2_hmac('sha1', sys.argv[1].encode(), sys.argv[2].encode(), int(sys.argv[3]),"
            " int(sys.argv[4])).hex())\n",
            {c.pass, c.salt, std::to_string(c.iterations), std::to_string(c.keyLength)});
        ASSERT_EQ(r.status, 0) << r.err;
        Bytes key(c.keyLength);
        ASSERT_TRUE(pkcs5(c.pass.data(), static_cast<int>(c.pass.size()),
                          reinterpret_cast<const uint8_t*>(c.salt.data()), static_cast<int>(c.salt.size()),
                          c.iterations, c.keyLength, key.data()));
        EXPECT_EQ(hexOf(key) + "\n", r.out) << c.pass;
    }

    const Bytes data = bytesOf("what do ya want for nothing?");
    // HMAC-SHA1 works on 64-byte blocks. The 4-byte key is filled up with zeros, while the
    // 100-byte key is hashed down first, so both paths are covered.
    for (const Bytes& key : {bytesOf("Jefe"), Bytes(100, 0xAA)}) {
        const auto r = kesptest::python(
            "import sys, hmac\n"
            "print(hmac.new(bytes.fromhex(sys.argv[1]), bytes.fromhex(sys.argv[2]), 'sha1').hexdigest())\n",
            {hexOf(key), hexOf(data)});
        ASSERT_EQ(r.status, 0) << r.err;
        uint8_t mac[20];
        // The data comes before the key in the arguments, unlike in Python's hmac.new().
        ASSERT_TRUE(HmacSha1(data.data(), data.size(), key.data(), key.size(), mac));
        EXPECT_EQ(hexOf(Bytes(mac, mac + 20)) + "\n", r.out);
    }
}
