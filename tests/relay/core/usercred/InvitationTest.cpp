/*
 * Decodes INVS items into Invitation objects and deciphers the invite blob they carry. The items
 * come from a small Python encoder and the blob from the openssl command line, so the C++ code is
 * compared with other implementations and not with itself. One test follows a single item through
 * decoding, deciphering and copying. The next feeds items that differ from the good one in shape,
 * and the last mixes good and refused items in a list.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "relay/core/buffer/tqDynaByteBuffer.h"
#include "relay/core/crypto/RSAKey.h"
#include "relay/core/usercred/Invitation.h"
#include "relay/testkit/RelayTestSupport.h"

using namespace Kesp;
using kesptest::Bytes;
using kesptest::bytesOf;
using kesptest::fromHex;
using kesptest::keyFixture;

namespace {

// Uses EXPECT because ASSERT can't be used in a function that returns a value. A fixture that
// fails to load marks the test as failed, but the key is still returned.
RSAKey loadKey(const std::string& fixture, bool isPrivate) {
    const Bytes der = kesptest::readFile(keyFixture(fixture));
    RSAKey key;
    EXPECT_EQ(key.readFromBuffer(der.data(), static_cast<int>(der.size()), isPrivate), 0);
    return key;
}

// List items written in Python from the byte tables, one hex line per named case.
std::map<std::string, Bytes> pythonItems(const Bytes& blob) {
    // Each case bends the good item in one way. For instance "twice" repeats EMAL, so it has six
    // fields, while "shortId" keeps five fields but gives IVID two bytes instead of four.
    const std::string script =
        std::string(kesptest::kPythonTlv) +
        "import sys\n"
        "blob = bytes.fromhex(sys.argv[1])\n"
        "f = {'IVID': (7).to_bytes(4, 'big'), 'BLOB': blob, 'EMAL': b'inviter@example.com',\n"
        "     'FRDN': b'Living room drive', 'BLLB': bytes([1, 2, 3])}\n"
        "def invs(fields): return tlv('INVS', b''.join(tlv(t, v) for t, v in fields))\n"
        "order = ['BLLB', 'FRDN', 'IVID', 'EMAL', 'BLOB']\n"
        "good = invs([(t, f[t]) for t in order])\n"
        "cases = {\n"
        "  'good': good,\n"
        "  'sixth': invs([(t, f[t]) for t in order] + [('EXTR', b'x')]),\n"
        "  'twoInvs': good + good,\n"
        "  'shortId': invs([('IVID', b'\\x00\\x07')] + [(t, f[t]) for t in order if t != 'IVID']),\n"
        "  'missing': invs([(t, f[t]) for t in order if t != 'FRDN']),\n"
        "  'twice': invs([(t, f[t]) for t in order] + [('EMAL', b'other')]),\n"
        "  'padded': good + tlv('PADD', b''),\n"
        "}\n"
        "for name, item in cases.items(): print(name, item.hex())\n";
    const auto r = kesptest::python(script, {kesptest::hexOf(blob)});
    EXPECT_EQ(r.status, 0) << r.err;
    std::map<std::string, Bytes> items;
    std::istringstream lines(r.out);
    // Splitting on whitespace works because the case names hold no spaces and each line is a name
    // followed by its hex.
    std::string name, hex;
    while (lines >> name >> hex) items[name] = fromHex(hex);
    return items;
}

tqDynaByteBuffer invitationBufferOf(const Bytes& b) {
    return tqDynaByteBuffer(b.data(), static_cast<int>(b.size()));
}

Bytes invitationBytesOf(const tqByteBuffer& b) {
    // A buffer without memory becomes an empty vector.
    return b.getPointer() ? Bytes(b.getPointer(), b.getPointer() + b.size()) : Bytes{};
}

}  // namespace

TEST(Invitation, DecodesItemsAndDeciphersTheInvite) {
    kesptest::TempDir dir;
    const Bytes blob = kesptest::checkedOutput(
        {"openssl", "pkeyutl", "-encrypt", "-pubin", "-inkey", keyFixture("user-public.pem"), "-in",
         dir.put("invite", bytesOf("device=KRP-1-2;code=1234")), "-pkeyopt", "rsa_padding_mode:oaep"});
    auto items = pythonItems(blob);
    // Stops here if a case is missing, because items["good"] would otherwise insert an empty entry
    // and hide the cause.
    ASSERT_EQ(items.size(), 7u);

    Invitation invitation;
    ASSERT_TRUE(loadInvitationFromBuffer(invitationBufferOf(items["good"]), invitation));
    EXPECT_EQ(invitation.getInviteID(), 7u);
    EXPECT_EQ(invitation.getInviterName(), "inviter@example.com");
    EXPECT_EQ(invitation.getDeviceFriendlyName(), "Living room drive");
    EXPECT_EQ(invitationBytesOf(invitation.getInviterBlob()), Bytes({1, 2, 3}));
    EXPECT_EQ(invitationBytesOf(invitation.getInvite()), blob);

    std::string text = "unchanged";
    ASSERT_TRUE(tqUcDecryptInvite(invitation.getInvite(), text, loadKey("user.der", true)));
    EXPECT_EQ(text, "device=KRP-1-2;code=1234");

    // Three ways to fail share this text: a private key of another pair, an empty buffer, and the
    // public half of the right pair. None of them may touch the output.
    std::string other = "unchanged";
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(tqUcDecryptInvite(invitation.getInvite(), other, loadKey("other.der", true)));
    EXPECT_FALSE(tqUcDecryptInvite(tqDynaByteBuffer(), other, loadKey("user.der", true)));
    EXPECT_FALSE(tqUcDecryptInvite(invitation.getInvite(), other, loadKey("user-public.der", false)));
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("Cannot decipher invite"), std::string::npos);
    EXPECT_EQ(other, "unchanged");

    const Invitation copy = invitation;
    EXPECT_EQ(copy.getInviteID(), 7u);
    EXPECT_EQ(invitationBytesOf(copy.getInvite()), blob);
}

TEST(Invitation, RefusesItemsOfAnyOtherShape) {
    auto items = pythonItems(Bytes(256, 0xAB));
    for (const char* name : {"sixth", "twoInvs", "shortId", "missing", "twice", "padded"}) {
        Invitation invitation;
        // 99 differs from the 7 in the items, so a loader that wrote the identifier before
        // refusing the item would be noticed.
        invitation.setInviteID(99);
        EXPECT_FALSE(loadInvitationFromBuffer(invitationBufferOf(items[name]), invitation)) << name;
        EXPECT_EQ(invitation.getInviteID(), 99u) << name;
    }
    Invitation invitation;
    EXPECT_FALSE(loadInvitationFromBuffer(tqDynaByteBuffer(), invitation));
}

TEST(Invitation, ListKeepsTheGoodItemsInOrder) {
    // 256 equal bytes are enough as a blob: loading checks the shape of the item and does not
    // decipher it.
    auto items = pythonItems(Bytes(256, 0xCD));
    std::vector<tqDynaByteBuffer> list = {invitationBufferOf(items["good"]), invitationBufferOf(items["sixth"]),
                                          invitationBufferOf(items["good"])};
    std::vector<Invitation> invitations;
    // The result is false as soon as one item is refused, yet the good ones are still delivered:
    // three items in, two invitations out.
    EXPECT_FALSE(loadInvitationListFromByfferList(list, invitations));
    ASSERT_EQ(invitations.size(), 2u);
    EXPECT_EQ(invitations[0].getInviteID(), 7u);
    EXPECT_EQ(invitations[1].getDeviceFriendlyName(), "Living room drive");

    std::vector<tqDynaByteBuffer> good = {invitationBufferOf(items["good"])};
    std::vector<Invitation> one;
    EXPECT_TRUE(loadInvitationListFromByfferList(good, one));
    EXPECT_EQ(one.size(), 1u);
}
