// Device facts: the client identifier in the keychain, version comparisons
// and the device types (an extension process's view: tests/extensions/shared).
#include <gtest/gtest.h>

#include <string>

#include "app/foundation/KeychainItemWrapper.h"
#include "app/toolkit/UIDevice_Additions.h"
#include "platform/system/HardwareModel.h"
#include "platform/system/Keychain.h"
#include "platform/ui/Device.h"
#include "support/TestSupport.h"

namespace {

constexpr const char* kOwnGroup = "QH7RT2M4PL.com.halvorn.pelloran";
constexpr const char* kSharedGroup = "QH7RT2M4PL.com.quellmarch.sharedKeychain";

class DeviceFactsTest : public pftest::HomeTest {
protected:
    void SetUp() override {
        pf::Keychain::useInMemoryStorage();
        pf::Keychain::setAccessGroups({kOwnGroup, kSharedGroup});
        pf::Device::resetCurrentDevice();
    }
    void TearDown() override {
        pf::Keychain::setFailureStatusForTesting(std::nullopt);
        pf::Keychain::useInMemoryStorage();
        pf::Device::resetCurrentDevice();
        pf::HardwareModel::setMachine(std::nullopt);
    }

    static std::optional<std::string> stored() {
        return KeychainItemWrapper::passwordForService(kVLApplicationIdentifierService,
                                                       kVLApplicationIdentifierAccount);
    }
    static void store(const std::string& value) {
        KeychainItemWrapper::setUsernameAndPasswordForService(kVLApplicationIdentifierAccount, value,
                                                              kVLApplicationIdentifierService);
    }
};

TEST_F(DeviceFactsTest, DigitsAreCutOrPaddedToTwelve) {
    struct Case {
        const char* digits;
        const char* identifier;
    };
    for (const Case& c : {Case{"18446744073709551615", "184467440737"}, Case{"123456789", "000123456789"},
                          Case{"123456789012", "123456789012"}, Case{"", "000000000000"}}) {
        EXPECT_EQ(clientIdentifierFromDigits(c.digits), c.identifier) << c.digits;
    }
    std::string id = clientIdentifierFromVendorIdentifier("00000000-0000-4000-8000-000000000001");
    EXPECT_EQ(id.size(), kVLClientIdentifierLength);
    EXPECT_EQ(id.find_first_not_of("0123456789"), std::string::npos);
    EXPECT_NE(id, clientIdentifierFromVendorIdentifier("00000000-0000-4000-8000-000000000002"));
}

TEST_F(DeviceFactsTest, DerivedOnceThenAnsweredFromTheKeychain) {
    std::string vendor = *pf::Device::currentDevice()->identifierForVendor();
    auto id = getMacAddress();
    ASSERT_TRUE(id);
    EXPECT_EQ(*id, clientIdentifierFromVendorIdentifier(vendor));
    EXPECT_EQ(stored(), id);
    EXPECT_EQ(ownerID(), "Test Phone (" + *id + ")");

    // A stored value is answered unchanged, whatever it looks like.
    store("not-digits");
    EXPECT_EQ(getMacAddress(), "not-digits");
    // An empty one counts as missing.
    store("");
    EXPECT_EQ(getMacAddress(), id);
    EXPECT_EQ(stored(), id);
}

TEST_F(DeviceFactsTest, WithoutVendorIdentifierNothingIsAnsweredOrStored) {
    pf::Device::currentDevice()->setIdentifierForVendor(std::nullopt);
    EXPECT_EQ(getMacAddress(), std::nullopt);
    EXPECT_EQ(stored(), std::nullopt);
}

TEST_F(DeviceFactsTest, AFailingKeychainStillAnswersAndLeavesNoItem) {
    std::string expected = clientIdentifierFromVendorIdentifier(*pf::Device::currentDevice()->identifierForVendor());
    pf::Keychain::setFailureStatusForTesting(pf::kKeychainIO);
    EXPECT_EQ(getMacAddress(), expected);
    pf::Keychain::setFailureStatusForTesting(std::nullopt);
    pf::Value found;
    pf::Dictionary query{{pf::kKeychainClass, pf::kKeychainClassGenericPassword},
                         {pf::kKeychainAttrService, kVLApplicationIdentifierService},
                         {pf::kKeychainMatchLimit, pf::kKeychainMatchLimitAll},
                         {pf::kKeychainReturnAttributes, true}};
    EXPECT_EQ(pf::Keychain::copyMatching(query, &found), pf::kKeychainItemNotFound);
    // The next call derives the same digits and stores them.
    EXPECT_EQ(getMacAddress(), expected);
    EXPECT_EQ(stored(), expected);
}

TEST(VersionTest, SystemVersionComparisons) {
    std::string system = vlSysVersion();
    EXPECT_TRUE(systemVersionEqualTo(system));
    EXPECT_TRUE(systemVersionGreaterOrEqualTo(system));
    EXPECT_TRUE(systemVersionLowerOrEqualTo(system));
    EXPECT_FALSE(systemVersionGreaterThan(system));
    EXPECT_FALSE(systemVersionLowerThan(system));
    // Numbers, not text: the system's major version against one below and above.
    long major = std::stol(system);
    EXPECT_TRUE(systemVersionGreaterThan(std::to_string(major - 1) + ".9"));
    EXPECT_TRUE(systemVersionLowerThan(std::to_string(major + 1) + ".0"));
    EXPECT_TRUE(systemVersionGreaterOrEqualTo("8.0"));
    EXPECT_TRUE(versionGreaterOrEqualToSystemVersion(major, 0, 0));
    EXPECT_FALSE(versionGreaterOrEqualToSystemVersion(major + 1, 0, 0));
    EXPECT_EQ(getIPAddress(), "localhost");
}

TEST_F(DeviceFactsTest, DeviceTypeByHardwareModel) {
    struct Case {
        const char* model;
        pf::UserInterfaceIdiom idiom;
        long type;
    };
    using I = pf::UserInterfaceIdiom;
    for (const Case& c :
         {Case{"iPhone1,1", I::Phone, 1}, Case{"iPhone6,2", I::Phone, 12}, Case{"iPod5,1", I::Phone, 17},
          Case{"iPad1,1", I::Pad, 18}, Case{"iPad2,1", I::Pad, 19}, Case{"iPad2,4", I::Pad, 19},
          Case{"iPad2,5", I::Pad, 30}, Case{"iPad4,4", I::Pad, 30}, Case{"iPad3,5", I::Pad, 27},
          Case{"iPad3,6", I::Pad, 26}, Case{"x86_64", I::Pad, 34}, Case{"i386", I::Phone, 34},
          Case{"iPad9,9", I::Pad, 35}, Case{"iPad9,9", I::Phone, 36}, Case{"", I::Unspecified, 36}}) {
        SCOPED_TRACE(c.model);
        pf::HardwareModel::setMachine(c.model);
        pf::Device::currentDevice()->setUserInterfaceIdiom(c.idiom);
        EXPECT_EQ(deviceType(*pf::Device::currentDevice()), c.type);
    }
}

TEST_F(DeviceFactsTest, PlatformStringNamesTheModelOrGivesItsIdentifier) {
    struct Case {
        const char* model;
        const char* name;
    };
    for (const Case& c : {Case{"iPhone6,1", "iPhone 5s (GSM)"}, Case{"iPhone6,2", "iPhone 5s (GSM+CDMA)"},
                          Case{"iPad2,4", "iPad 2 (WiFi)"}, Case{"iPad2,5", "iPad Mini (WiFi)"},
                          Case{"iPad4,4", "iPad Mini 2G (WiFi)"}, Case{"iPod5,1", "iPod Touch 5G"},
                          Case{"x86_64", "Simulator"}, Case{"iPhone7,2", "iPhone7,2"}, Case{"", ""}}) {
        SCOPED_TRACE(c.model);
        pf::HardwareModel::setMachine(c.model);
        EXPECT_EQ(platformString(), c.name);
    }
}

}  // namespace
