// A remote device as the extensions' device-access protocol sees it: its
// address under the hosted pass-through, how it is reached, its reachability
// from the relay's status (observable), and the hosted service's credentials,
// which only an https address of the service gets.

#include <gtest/gtest.h>

#include "app/connection/support/RemoteAccessTestSupport.h"
#include "app/foundation/KeychainItemWrapper.h"
#include "app/foundation/NSUserDefaults+AppGroup.h"
#include "platform/foundation/KeyValueObservation.h"

namespace {

using ratest::RemoteAccessTest;

// Devices are built from a fixed agent dictionary and read back through the zrv accessors. A test
// varies the base URL, the agent ID, remoteAccessType or the status, and checks what the accessors
// derive from it.
class RemoteAccessDeviceZRVAccessTest : public RemoteAccessTest {
protected:
    // The base URL is set after creation, as it is not part of the dictionary. Name and DeviceName
    // differ on purpose, so a test can tell which of the two an accessor reads.
    static VLRemoteAccessDevicePtr agent(const std::string& baseURL, const std::string& ID = "A1") {
        auto device = VLRemoteAccessDevice::createWithDictionary(
            pf::Dictionary{{"AgentId", ID}, {"Name", "Listed"}, {"DeviceName", "Own"}, {"DeviceSerialNumber", "SN-1"}});
        device->setCloudServerBaseUrl(baseURL);
        return device;
    }
};

TEST_F(RemoteAccessDeviceZRVAccessTest, TheAddressIsThePassThroughOfTheEncodedID) {
    struct Case {
        const char* base;
        const char* ID;
        const char* address;
    };
    // The second base already ends in the pass-through path, which must not be added twice. In the
    // third row the ID holds URL delimiters: "/" becomes %2F, "&" %26 and "=" %3D. Unencoded, the
    // slash would split the ID into two path segments.
    for (const Case& c : std::vector<Case>{
             {"https://service.vorrel.test/", "A1", "https://service.vorrel.test/vorrel/passthrough/A1"},
             {"https://service.vorrel.test/vorrel/passthrough/", "A1",
              "https://service.vorrel.test/vorrel/passthrough/A1"},
             {"https://service.vorrel.test/", "a/b&c=d",
              "https://service.vorrel.test/vorrel/passthrough/a%2Fb%26c%3Dd"},
         }) {
        SCOPED_TRACE(c.ID);
        EXPECT_EQ(agent(c.base, c.ID)->zrvDeviceAddress(), std::optional<std::string>(c.address));
    }
    const auto device = agent("https://service.vorrel.test/");
    EXPECT_EQ(device->zrvDeviceName(), std::optional<std::string>("Own"));
    // The SSID slot carries the name from the agent list, while the device name is the device's
    // own.
    EXPECT_EQ(device->zrvDeviceSSID(), std::optional<std::string>("Listed"));
    EXPECT_EQ(device->zrvDeviceSerial(), std::optional<std::string>("SN-1"));
    EXPECT_EQ(device->zrvDeviceNetworkType(), 1u);
    // The same device is read again after the change: the network type goes from 1 to 2 with the
    // access type.
    device->remoteAccessType = 1;
    EXPECT_EQ(device->zrvDeviceNetworkType(), 2u);
}

TEST_F(RemoteAccessDeviceZRVAccessTest, TheReachabilityFollowsTheStatusAndItsObserversHearEachChange) {
    const auto device = agent("https://service.vorrel.test/");
    // Before a status is set the answer is 2, the same as status -1 gives below.
    EXPECT_EQ(device->zrvDeviceReachability(), 2u);
    // Declared before the observation, so it is destroyed after it: the block writes to it by
    // reference.
    std::vector<long long> heard;
    auto observation =
        device->zrvObservable().observe(kVLEZRVDeviceReachabilityKey, pf::KeyValueObservingOptionNew,
                                        [&](pf::Observable*, const pf::Dictionary& change) {
                                            heard.push_back(change[pf::kKeyValueChangeNewKey].integerValue());
                                        });
    struct Case {
        long long status;
        unsigned long reachability;
    };
    // Status 1 maps to 0 and -1 to 2; the other values tried, 0, 2 and 7, all map to 1.
    for (const Case& c : std::vector<Case>{{1, 0}, {-1, 2}, {0, 1}, {2, 1}, {7, 1}}) {
        device->setStatus(c.status, 0);
        EXPECT_EQ(device->zrvDeviceReachability(), c.reachability) << c.status;
    }
    // Five entries for five calls: observers are told even when the value stays 1. The starting 2
    // is missing, as the observation asks for new values and not for the initial one.
    EXPECT_EQ(heard, (std::vector<long long>{0, 2, 1, 1, 1}));
    // Remembering it or marking it reachable changes nothing of a remote device.
    device->setZrvDeviceReachability(1);
    device->saveItemToUserDefaults();
    EXPECT_EQ(device->zrvDeviceReachability(), 1u);
    // The key of the preferred drive stays absent, so saving a remote device leaves no trace
    // there.
    EXPECT_FALSE(pf::UserDefaults::standardUserDefaults()->stringForKey(kUserDefaultsPrefferedZRVDevice));
}

TEST_F(RemoteAccessDeviceZRVAccessTest, TheServicesCredentialsGoOnlyToItsHttpsAddresses) {
    // The user name lives in the shared defaults and the password in the keychain under that name;
    // both are needed below.
    setVorrelUsername(*sharedUserDefaults(), std::string("anna@example.test"));
    KeychainItemWrapper::setUsernameAndPasswordForService("anna@example.test", "s3cret", kVLKeychainServiceName);
    struct Case {
        const char* label;
        const char* base;
        long long type;
        bool credentials;
    };
    // Each refused row differs from the first in one respect. The fourth host ends in the
    // service's full host name, so a comparison of endings would accept it; the hosts must be
    // equal. The last row has the first row's address and is refused by its access type alone.
    for (const Case& c : std::vector<Case>{
             {"the service over https", "https://service.vorrel.test/", 0, true},
             {"the service over plain http", "http://service.vorrel.test/", 0, false},
             {"another host", "https://elsewhere.test/", 0, false},
             {"a host ending like the service's", "https://evilservice.vorrel.test/", 0, false},
             {"a relay device", "https://service.vorrel.test/", 1, false},
         }) {
        SCOPED_TRACE(c.label);
        auto device = agent(c.base);
        device->remoteAccessType = c.type;
        const auto info = device->zrvAuthenticationInfo();
        EXPECT_EQ(info != nullptr, c.credentials);
        if (info) {
            EXPECT_EQ(info->user(), std::optional<std::string>("anna@example.test"));
            EXPECT_EQ(info->password(), std::optional<std::string>("s3cret"));
        }
    }
    // Without a stored password, or without a user, none.
    KeychainItemWrapper::setUsernameAndPasswordForService("anna@example.test", "", kVLKeychainServiceName);
    // The user is still set here, so the empty password alone withholds the credentials.
    EXPECT_FALSE(agent("https://service.vorrel.test/")->zrvAuthenticationInfo());
    setVorrelUsername(*sharedUserDefaults(), std::nullopt);
    EXPECT_FALSE(agent("https://service.vorrel.test/")->zrvAuthenticationInfo());
}

}  // namespace
