// What the device manager does around the device: the top-level listing of
// a new device (against the simulated device), the hook Pelloran replaces it
// with, the internet status, the Wi-Fi information and the remembered devices.
#include <gtest/gtest.h>

#include "app/foundation/Reachability.h"
#include "app/foundation/VLConstants.h"
#include "extensions/shared/VLEAPIVersionsManager.h"
#include "extensions/shared/VLEConstants.h"
#include "extensions/shared/VLEDeviceManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/system/CaptiveNetwork.h"
#include "platform/system/NetworkReachability.h"
#include "support/SimDevice.h"
#include "support/TestSupport.h"

namespace {

// The name given here is what the root partition later shows as its title, and the url is built
// from it: "Volume1" gives "/static/Data/Volume1".
pf::Dictionary managerFolder(const std::string& name) {
    return {{"name", name}, {"url", "/static/Data/" + name}};
}

// Takes its address from the simulated device, so the manager's requests reach that one. Each call
// makes a new item, and a test that means the same device again passes the pointer it kept.
std::shared_ptr<VLPelloranNetworkItem> managerDrive(const pftest::SimDevice& device, const std::string& serial) {
    auto drive = VLPelloranNetworkItem::create();
    drive->ipAddress = device.address();
    drive->serial = serial;
    drive->name = "Drive " + serial;
    return drive;
}

// Works on the process's shared manager, whose state outlives a test, so both SetUp and TearDown
// bring it back to having no device.
class ManagerRootPartitionTest : public pftest::HomeTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(device_.running());
        // Done before the observer is added, so that clearing a device left from earlier cannot
        // count as a notice of this test.
        manager_->setCurrentDevice(nullptr);
        token_ = pf::NotificationCenter::defaultCenter()->addObserverForName(
            kVLShareExtensionDeviceManagerRootPartitionChangeNotification, nullptr,
            [this](const pf::Notification&) { ++notices_; });
    }
    void TearDown() override {
        token_.reset();
        // Removed before the device is cleared, because the clearing would call it. A test's
        // reaction may hold a reference to a local variable that is gone by now.
        manager_->setCurrentDeviceReaction(nullptr);
        manager_->setCurrentDevice(nullptr);
        pf::test::runUntilIdle();
        VLEAPIVersionsManager::resetSharedInstance();
    }
    /// Sets the device and waits for its listing's notice.
    void useAndWait(const VLEZRVDevicePtr& drive) {
        // Waits for a notice beyond those already counted, so it can be used repeatedly. The
        // device must not be the current one, which posts no notice and would let the wait run to
        // its 30 s limit.
        const int before = notices_;
        manager_->setCurrentDevice(drive);
        ASSERT_TRUE(pf::test::runUntil([&] { return notices_ > before; }, 30));
        // Gives a surplus notice the chance to arrive before a test compares the count with one
        // more than before.
        pf::test::runUntilIdle();
    }
    std::string rootTitle() const { return manager_->rootPartition() ? manager_->rootPartition()->title : "<none>"; }

    pftest::SimDevice device_;
    std::shared_ptr<VLEDeviceManager> manager_ = VLEDeviceManager::sharedManager();
    std::shared_ptr<pf::NotificationToken> token_;
    int notices_ = 0;
};

// Exactly one top-level folder becomes the root partition and the upload destination; two folders
// or none leave both empty. The third case sets a partition again, so that the fourth has
// something to clear.
TEST_F(ManagerRootPartitionTest, TheTopLevelOfANewDeviceDecidesTheRootPartition) {
    struct ListingCase {
        const char* name;
        pf::Value data;
        std::string root;
    } cases[] = {
        {"one folder", pf::Dictionary{{"folders", pf::Array{managerFolder("Volume1")}}}, "Volume1"},
        {"two folders", pf::Dictionary{{"folders", pf::Array{managerFolder("A"), managerFolder("B")}}}, "<none>"},
        {"one folder again", pf::Dictionary{{"folders", pf::Array{managerFolder("Volume2")}}}, "Volume2"},
        {"nothing", pf::Dictionary{}, "<none>"},
    };
    int serial = 0;
    for (const ListingCase& c : cases) {
        SCOPED_TRACE(c.name);
        device_.replaceData(kVLEFolderViewAllFilesAPI, c.data);
        const int before = notices_;
        // The growing serial makes each case a new device, S1 to S4, and only a new device is
        // listed.
        useAndWait(managerDrive(device_, "S" + std::to_string(++serial)));
        EXPECT_EQ(notices_, before + 1);
        EXPECT_EQ(rootTitle(), c.root);
        EXPECT_EQ(manager_->uploadDestination(), manager_->rootPartition());
    }
    // A failed listing clears them too, with the notice.
    device_.replaceData(kVLEFolderViewAllFilesAPI, pf::Dictionary{{"folders", pf::Array{managerFolder("V")}}});
    useAndWait(managerDrive(device_, "S-ok"));
    // A partition has to be there first, otherwise the null checks after the failed listing would
    // prove nothing.
    ASSERT_EQ(rootTitle(), "V");
    device_.answerNonJSON(kVLEFolderViewAllFilesAPI);
    useAndWait(managerDrive(device_, "S-bad"));
    EXPECT_EQ(manager_->rootPartition(), nullptr);
    EXPECT_EQ(manager_->uploadDestination(), nullptr);
}

TEST_F(ManagerRootPartitionTest, TheSameDeviceAgainListsNothingAndNoneClearsAtOnce) {
    device_.replaceData(kVLEFolderViewAllFilesAPI, pf::Dictionary{{"folders", pf::Array{managerFolder("Volume1")}}}, 5);
    const auto drive = managerDrive(device_, "S1");
    useAndWait(drive);
    ASSERT_EQ(rootTitle(), "Volume1");
    device_.clearRequests();
    const int before = notices_;
    manager_->setCurrentDevice(drive);
    pf::test::runUntilIdle();
    // Only the listing counts: the first use's other calls may still reach the device after the clearing.
    long listings = 0;
    const std::string listing = kVLEFolderViewAllFilesAPI;
    // Compares the end of each path, since the listing's name comes behind a prefix. The length
    // test goes first: for a shorter path the unsigned subtraction would wrap around.
    for (const auto& r : device_.requests())
        listings += r.path.size() >= listing.size() &&
                    r.path.compare(r.path.size() - listing.size(), listing.size(), listing) == 0;
    EXPECT_EQ(listings, 0) << "the same device is not listed again";
    EXPECT_EQ(notices_, before);

    manager_->setCurrentDevice(nullptr);
    // Checked before the loop runs, because clearing the device takes effect within the call and
    // needs no listing.
    EXPECT_EQ(manager_->rootPartition(), nullptr);
    EXPECT_EQ(manager_->uploadDestination(), nullptr);
    pf::test::runUntilIdle();
    EXPECT_EQ(notices_, before);
}

// The old device answers after 0.3 s and the new one after 1.5 s, so the old reply arrives while
// the new device is already current. Accepting it would end the wait early with the title "Old".
TEST_F(ManagerRootPartitionTest, AListingOfTheDevicePickedBeforeIsIgnored) {
    pftest::SimDevice other;
    ASSERT_TRUE(other.running());
    device_.replaceData(kVLEFolderViewAllFilesAPI, pf::Dictionary{{"folders", pf::Array{managerFolder("Old")}}});
    device_.delay(kVLEFolderViewAllFilesAPI, 0.3);
    other.replaceData(kVLEFolderViewAllFilesAPI, pf::Dictionary{{"folders", pf::Array{managerFolder("New")}}});
    other.delay(kVLEFolderViewAllFilesAPI, 1.5);
    manager_->setCurrentDevice(managerDrive(device_, "OLD"));
    manager_->setCurrentDevice(managerDrive(other, "NEW"));
    ASSERT_TRUE(pf::test::runUntil([&] { return notices_ > 0; }, 30));
    pf::test::runUntilIdle();
    EXPECT_EQ(notices_, 1);
    EXPECT_EQ(rootTitle(), "New");
    EXPECT_FALSE(device_.requests().empty());  // the old device was asked all the same
}

// The reaction hears every call with the old and the new device, also when both are the same or
// the new one is null. Deciding whether anything changed is therefore up to the reaction.
TEST_F(ManagerRootPartitionTest, AnInstalledReactionReplacesTheListing) {
    std::vector<std::pair<VLEZRVDevicePtr, VLEZRVDevicePtr>> heard;
    manager_->setCurrentDeviceReaction([&heard](VLEDeviceManager&, const VLEZRVDevicePtr& old,
                                                const VLEZRVDevicePtr& device) { heard.emplace_back(old, device); });
    const auto drive = managerDrive(device_, "S1");
    device_.clearRequests();
    manager_->setCurrentDevice(drive);
    manager_->setCurrentDevice(drive);
    manager_->setCurrentDevice(nullptr);
    pf::test::runUntilIdle();
    EXPECT_EQ(heard, (std::vector<std::pair<VLEZRVDevicePtr, VLEZRVDevicePtr>>{
                         {nullptr, drive}, {drive, drive}, {drive, nullptr}}));
    EXPECT_TRUE(device_.requests().empty());
    EXPECT_EQ(notices_, 0);
}

/// Reachable or not, as the test says.
class ManagerSwitchModel final : public pf::NetworkReachabilityModel {
public:
    // Gives every target the same answer. Unreachable is reported as flags of zero, not as an
    // empty optional.
    std::optional<std::uint32_t> flagsForTarget(const pf::NetworkReachabilityTarget&) override {
        return reachable ? std::uint32_t{pf::kNetworkReachabilityFlagsReachable} : 0u;
    }
    bool reachable = true;
};

class ManagerNetworkTest : public pftest::HomeTest {
protected:
    // The model and the network name are set before the manager is created, because its first
    // status and Wi-Fi information come from them.
    void SetUp() override {
        pf::NetworkReachability::setModel(model_);
        pf::CaptiveNetwork::setCurrentSSID("HomeNet");
        manager_ = VLEDeviceManager::create();
        // An empty reaction takes the place of the listing, as this fixture has no simulated
        // device to answer one.
        manager_->setCurrentDeviceReaction([](VLEDeviceManager&, const VLEZRVDevicePtr&, const VLEZRVDevicePtr&) {});
        token_ = pf::NotificationCenter::defaultCenter()->addObserverForName(
            kVLExtensionNetworkReachabilityChangedNotification, nullptr,
            [this](const pf::Notification& n) { statuses_.push_back(n.userInfo()[kVLExtensionInternetStatusKey]); });
        pf::test::runUntilIdle();
    }
    void TearDown() override {
        token_.reset();
        // The manager goes and the loop drains while the test's model and interfaces are still
        // installed, so leftover work does not run against their replacements.
        manager_.reset();
        pf::test::runUntilIdle();
        VLPelloranNetworkItem::setReachabilityProbe(nullptr);
        pf::CaptiveNetwork::setInterfaces({});
        pf::NetworkReachability::setModel(nullptr);
    }
    /// The statuses this manager announced (the process's shared one announces too).
    std::vector<pf::Value> statuses_;
    std::shared_ptr<ManagerSwitchModel> model_ = std::make_shared<ManagerSwitchModel>();
    std::shared_ptr<VLEDeviceManager> manager_;
    std::shared_ptr<pf::NotificationToken> token_;
};

// The cases build on each other. Losing the connection keeps "HomeNet" although "Cafe" is joined
// by then, a foreign notifier changes neither value, and only the manager's own notifier brings
// back the status and reads "Cafe".
TEST_F(ManagerNetworkTest, TheInternetNotifierDrivesTheStatusAndEveryNotificationIsAnnounced) {
    EXPECT_TRUE(manager_->hasInternetConnection());
    EXPECT_EQ(manager_->ssidInformation(), (pf::Dictionary{{pf::kCNNetworkInfoKeySSID, "HomeNet"}}));

    struct ReachabilityCase {
        const char* name;
        bool reachable;
        std::optional<std::string> ssid;
        bool fromOtherSender;
        bool status;
        const char* ssidAfter;
    } cases[] = {
        {"lost: the Wi-Fi information stays", false, "Cafe", false, false, "HomeNet"},
        {"another notifier: unchanged, still announced", true, "Cafe", true, false, "HomeNet"},
        {"back: the Wi-Fi information is read again", true, "Cafe", false, true, "Cafe"},
    };
    for (const ReachabilityCase& c : cases) {
        SCOPED_TRACE(c.name);
        statuses_.clear();
        model_->reachable = c.reachable;
        pf::CaptiveNetwork::setCurrentSSID(c.ssid);
        if (c.fromOtherSender) {
            // The model is already reachable again here, so a status that stays false shows that
            // the sender decides and not the flags.
            const auto other = Reachability::reachabilityWithHostName("elsewhere.example");
            pf::NotificationCenter::defaultCenter()->postNotificationName(kVLReachabilityChangedNotification, other);
        } else {
            pf::NetworkReachability::flagsMayHaveChanged();
        }
        pf::test::runUntilIdle();
        EXPECT_EQ(manager_->hasInternetConnection(), c.status);
        EXPECT_EQ(manager_->ssidInformation(), (pf::Dictionary{{pf::kCNNetworkInfoKeySSID, c.ssidAfter}}));
        // This manager's notice is among them, with its status.
        ASSERT_FALSE(statuses_.empty());
        EXPECT_NE(std::find(statuses_.begin(), statuses_.end(), pf::Value(c.status)), statuses_.end());
    }
}

// An interface that has joined no network is skipped, so en1 wins over en2 by its place in the
// list. With no joined interface, or no interface at all, the result is an empty optional and not
// an empty dictionary.
TEST_F(ManagerNetworkTest, TheFirstJoinedInterfaceGivesTheWiFiInformation) {
    pf::CaptiveNetwork::setInterfaces({{"en0", std::nullopt}, {"en1", "Upstairs"}, {"en2", "Other"}});
    EXPECT_EQ(VLEDeviceManager::fetchSSIDInfo(), (pf::Dictionary{{pf::kCNNetworkInfoKeySSID, "Upstairs"}}));
    pf::CaptiveNetwork::setInterfaces({{"en0", std::nullopt}});
    EXPECT_EQ(VLEDeviceManager::fetchSSIDInfo(), std::nullopt);
    pf::CaptiveNetwork::setInterfaces({});
    EXPECT_EQ(VLEDeviceManager::fetchSSIDInfo(), std::nullopt);
}

TEST_F(ManagerNetworkTest, TheLatestRememberedDeviceBlockRunsOncePerDevice) {
    for (const char* serial : {"A", "B"}) {
        auto item = VLPelloranNetworkItem::create();
        item->serial = serial;
        item->ipAddress = "10.0.0.2";
        item->name = std::string("Drive ") + serial;
        // Puts the item into the remembered devices, which the fetch below reads back as a list of
        // two.
        item->storeNetworkItemToPersistentStack();
    }
    // Answers each check at once in place of a network request, so the blocks are called without a
    // device to reach.
    VLPelloranNetworkItem::setReachabilityProbe(
        [](const std::shared_ptr<VLPelloranNetworkItem>&, std::function<void(long)> done) { done(1); });
    std::vector<std::string> first, second;
    const auto listed = manager_->fetchSharedDeviceListWithReachabilityCompletionBlock(
        [&first](const std::shared_ptr<VLPelloranNetworkItem>& d) {
            // A null device would show up as "-" and fail the comparison instead of crashing the
            // test.
            first.push_back(d ? d->serial.value_or("") : "-");
        });
    ASSERT_TRUE(listed.has_value());
    EXPECT_EQ(listed->size(), 2u);
    pf::test::runUntilIdle();
    // The order in which the checks end is not fixed by this test, so the serials are sorted
    // before they are compared.
    std::sort(first.begin(), first.end());
    EXPECT_EQ(first, (std::vector<std::string>{"A", "B"}));

    // This second fetch replaces the block of the first. Were the earlier one still registered, it
    // would hear this round too and hold four entries instead of two.
    manager_->fetchSharedDeviceListWithReachabilityCompletionBlock(
        [&second](const std::shared_ptr<VLPelloranNetworkItem>& d) {
            second.push_back(d ? d->serial.value_or("") : "-");
        });
    pf::test::runUntilIdle();
    std::sort(second.begin(), second.end());
    EXPECT_EQ(second, (std::vector<std::string>{"A", "B"}));  // one observer: once each
    EXPECT_EQ(first.size(), 2u);                              // the earlier block is not called again
}

}  // namespace
