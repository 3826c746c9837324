#include <gtest/gtest.h>

#include "relay/core/ids/DeviceID.h"
#include "relay/core/ids/GenericID.h"
#include "relay/core/ids/NeltoID.h"
#include "relay/core/ids/tqWhitelist.h"

using namespace Kesp;

TEST(NeltoID, ParsingAndPrintingTable) {
    struct Case {
        const char* text;
        bool ok;
        const char* printed;
        const char* type;
        bool invitee;
    } cases[] = {
        {"KTM-0000002a-0001-0002-0003-00000000abcd", true, "KTM-0000002a-0001-0002-0003-00000000abcd", "KTM", false},
        {"KWN--2a-1-2-3-abcd", true, "KWN-0000002a-0001-0002-0003-00000000abcd", "KWN", false},
        {"KTM-0x2a-1-2-3-1234567890abcd", true, "KTM-0000002a-0001-0002-0003-1234567890abcd", "KTM", false},
        {"KTM-12345-1-2-3-4", true, "KTM-00012345-0001-0002-0003-000000000004", "KTM", false},
        {"KTM-fffffffff-10001-2-3-4", true, "KTM-ffffffff-0001-0002-0003-000000000004", "KTM", false},  // cut
        {"12345", true, "12345", "KTM", true},
        {"  42abc", true, "42", "KTM", true},
        {"4294967295", true, "4294967295", "KTM", true},
        {"4294967296", false, "", "", false},  // does not fit the 32-bit group
        {"99999999999999999999999", false, "", "", false},
        {"KTM-1-2-3-4", false, "", "", false},
        {"KRP-1-2-3-4-5", false, "", "", false},
        {"KTM-zz-1-2-3-4", false, "", "", false},
        {"xyz", false, "", "", false},
        {"", false, "", "", false},
    };
    for (const Case& c : cases) {
        NeltoID id;
        ASSERT_EQ(id.fromString(c.text), c.ok) << c.text;
        if (!c.ok) continue;
        std::string out;
        ASSERT_TRUE(id.toString(out));
        EXPECT_EQ(out, c.printed) << c.text;
        EXPECT_EQ(id.getType(), c.type);
        EXPECT_EQ(id.isInvitee(), c.invitee);
        NeltoID again;
        ASSERT_TRUE(again.fromString(out));
        std::string twice;
        again.toString(twice);
        EXPECT_EQ(twice, out);
    }
}

TEST(GenericID, BuildFromStringPicksTheForm) {
    auto device = GenericID_buildFromString("KRP-1f-2");
    ASSERT_TRUE(device);
    EXPECT_EQ(device->getType(), "KRP");
    EXPECT_NE(dynamic_cast<DeviceID*>(device.get()), nullptr);

    auto user = GenericID_buildFromString("KTM-0000002a-0001-0002-0003-00000000abcd");
    ASSERT_TRUE(user);
    EXPECT_EQ(user->getType(), "KTM");
    EXPECT_NE(dynamic_cast<NeltoID*>(user.get()), nullptr);

    auto invitee = GenericID_buildFromString("4711");
    ASSERT_TRUE(invitee);
    EXPECT_TRUE(dynamic_cast<NeltoID&>(*invitee).isInvitee());

    EXPECT_FALSE(GenericID_buildFromString("unknown text"));
    EXPECT_FALSE(GenericID_buildFromString("KRP-x-y"));
}

// The shipped whitelist holds nobody: no peer gets a local port mapped.
TEST(tqWhitelist, DeniesByDefault) {
    tqWhitelist* whitelist = tqWhitelist::GetInstance();
    ASSERT_NE(whitelist, nullptr);
    DeviceID peer(0, 1, 2);
    bool inList = true;
    EXPECT_EQ(whitelist->isInList(peer, inList), tqWhitelist::kOk);
    EXPECT_FALSE(inList);
    int localPort = -1;
    EXPECT_NE(whitelist->getMappingPort(peer, 80, localPort), tqWhitelist::kOk);
    EXPECT_EQ(localPort, -1);
    tqWhitelist::FreeInstance(whitelist);
    tqWhitelist::FreeInstance(nullptr);
}
