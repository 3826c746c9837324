/*
 * Compares the digest, HMAC, Base64, hex, AES, random and UUID code with independent
 * implementations. Most expected values come from running Python or the openssl command over a
 * shared list of messages, so both must be installed; the rest are short fixed strings. Helpers
 * move bytes between strings and Data, run commands and write temporary input files. Random output
 * can't be compared with a reference, so its size, range and format are checked instead.
 */
#include "platform/foundation/Digest.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "PythonOracle.h"
#include "platform/foundation/AES256CBC.h"
#include "platform/foundation/Base64.h"
#include "platform/foundation/HMAC.h"
#include "platform/foundation/Hex.h"
#include "platform/foundation/SecureRandom.h"
#include "platform/foundation/UUID.h"

using pf::Base64;
using pf::Data;
using pf::Digest;
using pf::DigestAlgorithm;
using pf::Hex;

namespace {

std::string str(const Data& d) {
    return std::string(d.begin(), d.end());
}
Data digestBytes(const std::string& s) {
    return Data(s.begin(), s.end());
}

// Tests pick entries by index, so the order matters: 0 is empty, 2 is split into pieces, 3 is
// binary and 4 is large. The explicit length in the binary entry keeps its leading zero byte,
// which would end a plain C string at once.
const std::vector<std::string> kMessages = {
    "",
    "abc",
    "The quick brown fox jumps over the lazy dog",
    std::string("\0\x01\xFF binary\0", 10),
    std::string(1000003, 'z'),
    "\xC3\xA9t\xC3\xA9",
};

struct Algorithm {
    DigestAlgorithm algorithm;
    // The function's name in Python's hashlib, pasted into the expressions that are run.
    const char* python;
};

const Algorithm kAlgorithms[] = {
    {DigestAlgorithm::MD5, "md5"},
    {DigestAlgorithm::SHA1, "sha1"},
    {DigestAlgorithm::SHA256, "sha256"},
    {DigestAlgorithm::SHA512, "sha512"},
};

// Runs a command and returns its standard output.
std::string run(const std::string& command) {
    // Stays empty if the command can't start, so the caller's comparison fails.
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return out;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    // A non-zero exit is recorded as a test failure, but the output read so far is still returned.
    EXPECT_EQ(::pclose(pipe), 0) << command;
    return out;
}

std::string tempFile(const std::string& name, const Data& contents) {
    // The process id keeps test processes running side by side off each other's files. Callers
    // remove the file themselves.
    std::string path = ::testing::TempDir() + "/" + name + "-" + std::to_string(::getpid());
    // The stream is a temporary, closed at the end of this statement, so another program can read
    // the full contents once the path is returned.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(contents.data()), static_cast<std::streamsize>(contents.size()));
    return path;
}

}  // namespace

TEST(Digest, MatchesHashlib) {
    for (const auto& a : kAlgorithms) {
        SCOPED_TRACE(a.python);
        auto expected =
            pftest::pythonMap("import hashlib", std::string("hashlib.") + a.python + "(s).hexdigest()", kMessages);
        for (std::size_t i = 0; i < kMessages.size(); ++i) {
            EXPECT_EQ(Digest::hex(a.algorithm, kMessages[i]), expected[i]);
            EXPECT_EQ(Digest::compute(a.algorithm, kMessages[i]).size(), Digest::length(a.algorithm));
        }
        // Fed in pieces: the same digest, and the object starts over.
        Digest d(a.algorithm);
        // Splits the message after 7 bytes and feeds one part as text and the other as Data,
        // covering both overloads.
        d.update(std::string_view(kMessages[2]).substr(0, 7));
        d.update(digestBytes(kMessages[2].substr(7)));
        EXPECT_EQ(Hex::encode(d.finish()), expected[2]);
        // Finishing again with no new input gives the digest of the empty message, which proves
        // the first finish reset the state.
        EXPECT_EQ(Hex::encode(d.finish()), expected[0]);
    }
    // The published vectors of RFC 1321 and FIPS 180-4.
    EXPECT_EQ(Digest::hex(DigestAlgorithm::MD5, "abc", true), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(Digest::hex(DigestAlgorithm::SHA256, "abc"),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

TEST(Digest, OfAFile) {
    std::string path = tempFile("digest", digestBytes(kMessages[4]));
    auto output = run("openssl dgst -md5 -r " + path);
    auto digest = Digest::ofFile(DigestAlgorithm::MD5, path);
    ASSERT_TRUE(digest);
    // With -r, openssl prints the digest before the file name, and an MD5 digest is 32 hex digits.
    EXPECT_EQ(Hex::encode(*digest), output.substr(0, 32));
    pf::ErrorPtr error;
    EXPECT_FALSE(Digest::ofFile(DigestAlgorithm::MD5, path + ".missing", &error));
    EXPECT_EQ(error->code(), pf::kFileReadNoSuchFileError);
    std::remove(path.c_str());
}

TEST(HMAC, MatchesPythonHmac) {
    // Must match KEYS in the Python code in value and order. The 200-byte key exceeds the 64- and
    // 128-byte blocks of these algorithms, in which case HMAC hashes the key first.
    const std::vector<std::string> keys = {"", "key", std::string(200, 'k')};  // longer than a block, too
    for (const auto& a : kAlgorithms) {
        SCOPED_TRACE(a.python);
        auto expected = pftest::pythonMap(
            "import hmac, hashlib\nKEYS = [b'', b'key', b'k' * 200]",
            std::string("','.join(hmac.new(k, s, hashlib.") + a.python + ").hexdigest() for k in KEYS)", kMessages);
        for (std::size_t i = 0; i < kMessages.size(); ++i) {
            // Joins the results for all keys with commas, as the Python expression does, for a
            // single comparison per message.
            std::string ours;
            for (const auto& key : keys)
                ours += (ours.empty() ? "" : ",") + Hex::encode(pf::HMAC::compute(a.algorithm, key, kMessages[i]));
            EXPECT_EQ(ours, expected[i]);
        }
    }
}

TEST(Base64, EncodesAsPythonDoes) {
    auto expected = pftest::pythonMap("import base64", "base64.b64encode(s)", kMessages);
    // Line endings go between the pieces and not after the last one, and the encoder must do the
    // same.
    const char* wrap = "import base64\ndef wrap(b, n, end): return end.join(b[i:i + n] for i in range(0, len(b), n))";
    auto wrapped = pftest::pythonMap(wrap, "wrap(base64.b64encode(s), 64, b'\\r\\n')", kMessages);
    auto wrapped76 = pftest::pythonMap(wrap, "wrap(base64.b64encode(s), 76, b'\\n')", kMessages);
    for (std::size_t i = 0; i < kMessages.size(); ++i) {
        EXPECT_EQ(Base64::encode(kMessages[i]), expected[i]);
        // With a line length but no choice of ending, lines are split with CR LF.
        EXPECT_EQ(Base64::encode(kMessages[i], pf::kBase64Encoding64CharacterLineLength), wrapped[i]);
        EXPECT_EQ(Base64::encode(kMessages[i],
                                 pf::kBase64Encoding76CharacterLineLength | pf::kBase64EncodingEndLineWithLineFeed),
                  wrapped76[i]);
        EXPECT_EQ(Base64::decode(expected[i]), digestBytes(kMessages[i]));
        EXPECT_EQ(Base64::decode(wrapped[i], pf::kBase64DecodingIgnoreUnknownCharacters), digestBytes(kMessages[i]));
    }
    EXPECT_EQ(Base64::encode("abc"), "YWJj");
    EXPECT_EQ(Base64::encode("ab"), "YWI=");
    EXPECT_EQ(Base64::encode("a"), "YQ==");
}

TEST(Base64, RefusesInvalidInput) {
    // Covers missing or excess padding, data after padding, line breaks, spaces and characters
    // outside the alphabet. Strict decoding refuses the whole input and returns no partial result.
    for (const char* bad :
         {"YQ", "YQ=", "Y===", "====", "YQ==YQ==", "YW=j", "YWJj\r\nYWJj", "YW Jj", "YWJ!", "\xC3\xA9\xC3\xA9"})
        EXPECT_EQ(Base64::decode(bad), std::nullopt) << bad;
    EXPECT_EQ(Base64::decode(""), Data{});
    // Dropping the space and newline leaves "YWJj", which is "abc".
    EXPECT_EQ(Base64::decode("YW Jj\n", pf::kBase64DecodingIgnoreUnknownCharacters), digestBytes("abc"));
    // Python agrees on what is invalid.
    auto python = pftest::pythonMap("import base64", "base64.b64decode(s, validate=True)", {"YQ", "Y===", "YW Jj"});
    for (const auto& r : python) EXPECT_EQ(r, "<error>");
}

TEST(Hex, RoundTripsAndRefusesBadDigits) {
    EXPECT_EQ(Hex::encode(digestBytes("\x01\xAB"), true), "01AB");
    // Mixed case is accepted.
    EXPECT_EQ(Hex::decode("01aB"), digestBytes("\x01\xAB"));
    // An odd number of digits can't form whole bytes.
    EXPECT_EQ(Hex::decode("0"), std::nullopt);
    EXPECT_EQ(Hex::decode("zz"), std::nullopt);
}

TEST(AES256CBC, MatchesTheOpensslCommand) {
    const Data key = *Hex::decode("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    const Data iv = *Hex::decode("000102030405060708090a0b0c0d0e0f");
    // The lengths 0, 16, 43 and 10 cover empty, exactly one block, several blocks and less than
    // one.
    for (const std::string& message : {std::string(), std::string(16, 'p'), kMessages[2], kMessages[3]}) {
        SCOPED_TRACE(message.size());
        std::string in = tempFile("aes-in", digestBytes(message));
        std::string expected =
            run("openssl enc -aes-256-cbc -K " + Hex::encode(key) + " -iv " + Hex::encode(iv) + " -in " + in);
        auto encrypted = pf::AES256CBC::encrypt(key, iv, digestBytes(message));
        ASSERT_TRUE(encrypted);
        EXPECT_EQ(str(*encrypted), expected);
        // Padding adds 1 to 16 bytes, so a full block still grows: 0 gives 16, 16 gives 32 and 43
        // gives 48.
        EXPECT_EQ(encrypted->size(), (message.size() / 16 + 1) * 16);
        EXPECT_EQ(pf::AES256CBC::decrypt(key, iv, *encrypted), digestBytes(message));
        std::remove(in.c_str());
    }
}

TEST(AES256CBC, WrongKeyOrDamagedInputIsAnError) {
    const Data key(32, 7), iv(16, 1);
    // The 16-byte text encrypts to 32 bytes, the last block being pure padding.
    auto encrypted = *pf::AES256CBC::encrypt(key, iv, digestBytes("sixteen bytes!!!"));
    Data otherKey(32, 8);
    // The format carries no checksum, so a wrong key shows up as invalid padding after decryption.
    // Fixed key, IV and text make the outcome the same on each run.
    EXPECT_EQ(pf::AES256CBC::decrypt(otherKey, iv, encrypted), std::nullopt);
    // 31 bytes are not a whole number of blocks.
    Data truncated(encrypted.begin(), encrypted.end() - 1);
    EXPECT_EQ(pf::AES256CBC::decrypt(key, iv, truncated), std::nullopt);
    Data damaged = encrypted;
    // Changing a byte of the last block garbles its decrypted form, which holds the padding.
    damaged.back() ^= 0x5A;
    EXPECT_EQ(pf::AES256CBC::decrypt(key, iv, damaged), std::nullopt);
    // Even an empty message encrypts to one block, so empty input is not valid ciphertext.
    EXPECT_EQ(pf::AES256CBC::decrypt(key, iv, Data{}), std::nullopt);
    // Keys must be 32 bytes and, as the next check shows, IVs 16.
    EXPECT_EQ(pf::AES256CBC::encrypt(Data(16, 0), iv, digestBytes("x")), std::nullopt);
    EXPECT_EQ(pf::AES256CBC::encrypt(key, Data(8, 0), digestBytes("x")), std::nullopt);
}

TEST(SecureRandom, BytesAndUniformValues) {
    auto a = pf::SecureRandom::bytes(32), b = pf::SecureRandom::bytes(32);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->size(), 32u);
    EXPECT_NE(*a, *b);
    std::set<std::uint32_t> seen;
    for (int i = 0; i < 200; ++i) {
        auto v = pf::SecureRandom::uniform(5);
        ASSERT_TRUE(v);
        EXPECT_LT(*v, 5u);
        seen.insert(*v);
    }
    // The chance that 200 uniform draws miss one of five values is about 2 in 10^19, so a failure
    // points to the generator.
    EXPECT_EQ(seen.size(), 5u);
    // A bound of 0 has no value below it; the result is defined as 0.
    EXPECT_EQ(pf::SecureRandom::uniform(0), 0u);
}

TEST(UUID, RandomVersionFourStrings) {
    pf::UUID a, b;
    EXPECT_NE(a, b);
    std::string text = a.UUIDString();
    ASSERT_EQ(text.size(), 36u);
    // Position 14 opens the third group and holds the version.
    EXPECT_EQ(text[14], '4');
    // Position 19 opens the fourth group; its top two bits are the fixed variant 10, which leaves
    // 8, 9, A or B.
    EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos);
    EXPECT_EQ(text, pf::UUID::fromString(text)->UUIDString());
    auto python = pftest::pythonMap("import uuid", "str(uuid.UUID(s.decode())).upper()", {text});
    EXPECT_EQ(python[0], text);
    // Lower case is read but upper case is printed.
    EXPECT_EQ(pf::UUID::fromString("e621e1f8-c36c-495a-93fc-0c247a3e6e5f")->UUIDString(),
              "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    // The hyphens are required.
    EXPECT_EQ(pf::UUID::fromString("e621e1f8c36c495a93fc0c247a3e6e5f"), std::nullopt);
    EXPECT_EQ(pf::UUID::fromString("g621e1f8-c36c-495a-93fc-0c247a3e6e5f"), std::nullopt);
}
