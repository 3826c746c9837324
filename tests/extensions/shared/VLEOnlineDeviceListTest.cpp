// The merged list of devices reachable now, which both device choice screens show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "extensions/shared/VLEOnlineDeviceList.h"

namespace {

// Checks how the LAN, relay and pass-through device lists are merged into one. A stub device
// answers name, serial and network name with one string and reports a chosen network type, so a
// test can tell which list an entry came from. The helpers build such lists from serials and turn
// the merged result back into "serial/type" text for comparison.
class OnlineListDevice : public VLEZRVAccessProtocol {
public:
    OnlineListDevice(std::string serial, unsigned long type) : serial_(std::move(serial)), type_(type) {}
    std::optional<std::string> zrvDeviceName() const override { return serial_; }
    std::optional<std::string> zrvDeviceAddress() const override { return "http://" + serial_; }
    std::optional<std::string> zrvDeviceSerial() const override { return serial_; }
    std::optional<std::string> zrvDeviceSSID() const override { return serial_; }
    unsigned long zrvDeviceNetworkType() const override { return type_; }
    std::shared_ptr<VLEZRVAuthenticationInfo> zrvAuthenticationInfo() const override { return nullptr; }
    void saveItemToUserDefaults() override {}
    unsigned long zrvDeviceReachability() const override { return 1; }
    void setZrvDeviceReachability(unsigned long) override {}
    pf::Observable& zrvObservable() override { return observable_; }

private:
    std::string serial_;
    unsigned long type_;
    pf::Observable observable_;
};

// Each call creates new objects, so equal serials in two lists are still distinct devices and can
// be matched only by serial.
std::vector<VLEZRVDevicePtr> onlineListDevices(const std::vector<std::string>& serials, unsigned long type) {
    std::vector<VLEZRVDevicePtr> devices;
    for (const auto& serial : serials) devices.push_back(std::make_shared<OnlineListDevice>(serial, type));
    return devices;
}

// "serial/type" of each entry, in order.
std::vector<std::string> onlineListShown(const std::vector<VLEZRVDevicePtr>& devices) {
    std::vector<std::string> shown;
    for (const auto& device : devices)
        shown.push_back(device->zrvDeviceSerial().value_or("?") + "/" + std::to_string(device->zrvDeviceNetworkType()));
    return shown;
}

TEST(OnlineDeviceListTest, LocalDevicesComeFirstAndHideTheirRemoteTwinsOnly) {
    // Types print as 3 for wireless, 2 for relay and 1 for pass-through. A LAN serial hides the
    // same serial in the other two lists, but relay and pass-through are not checked against each
    // other. In the ordering case L1 drops out of the relay list and L2 out of the pass-through
    // list, while R2 is shown from both.
    struct Case {
        const char* name;
        std::vector<std::string> lan, relay, passThrough;
        std::vector<std::string> shown;
    } cases[] = {
        {"empty", {}, {}, {}, {}},
        {"a LAN and relay twin once, as the LAN device", {"A"}, {"A"}, {}, {"A/3"}},
        {"a relay and pass-through twin twice", {}, {"B"}, {"B"}, {"B/2", "B/1"}},
        {"all three once", {"C"}, {"C"}, {"C"}, {"C/3"}},
        {"order kept within each list",
         {"L2", "L1"},
         {"R2", "L1", "R1"},
         {"P1", "L2", "R2"},
         {"L2/3", "L1/3", "R2/2", "R1/2", "P1/1", "R2/1"}},
        {"serials compared exactly", {"abc"}, {"ABC", "abc "}, {}, {"abc/3", "ABC/2", "abc /2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto merged =
            VLEMergeOnlineDevices(onlineListDevices(c.lan, kVLEZRVDeviceNetworkTypeWireless),
                                  onlineListDevices(c.relay, kVLEZRVDeviceNetworkTypeRelay),
                                  onlineListDevices(c.passThrough, kVLEZRVDeviceNetworkTypePassThrough));
        EXPECT_EQ(onlineListShown(merged), c.shown);
    }
}

TEST(OnlineDeviceListTest, EmptyEntriesAreSkippedAndTheSameObjectsAreListed) {
    auto lan = onlineListDevices({"A"}, kVLEZRVDeviceNetworkTypeWired);
    auto relay = onlineListDevices({"B"}, kVLEZRVDeviceNetworkTypeRelay);
    // The null goes in front, which moves the real device to index 1; that is why lan[1] is
    // expected below.
    lan.insert(lan.begin(), nullptr);
    relay.push_back(nullptr);
    const auto merged = VLEMergeOnlineDevices(lan, relay, {nullptr});
    ASSERT_EQ(merged.size(), 2u);
    // This compares pointers: the merge hands on the caller's own objects and does not copy them,
    // so a change to a listed device is seen by its other holders.
    EXPECT_EQ(merged[0], lan[1]);
    EXPECT_EQ(merged[1], relay[0]);
}

TEST(OnlineDeviceListTest, NoManagersGiveAnEmptyList) {
    // Both managers may be null, and the result is then an empty list rather than a failure.
    EXPECT_TRUE(VLEOnlineDevices(nullptr, nullptr).empty());
}

}  // namespace
