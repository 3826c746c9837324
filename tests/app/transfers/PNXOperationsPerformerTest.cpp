// The application's reaction to a new current device of the extensions'
// device manager, against the simulated device: the top folder's single
// partition becomes the upload destination; anything else leaves none.

#include "app/transfers/PNXOperationsPerformer.h"
#include "app/transfers/UploadTestSupport.h"
#include "app/webservice/support/WebServiceTestSupport.h"
#include "extensions/shared/VLEConstants.h"
#include "extensions/shared/VLEDeviceManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

namespace {

using uploadtest::UploadTest;

/// A device as the import screen picks it: its address and how it is reached.
class PNXTestDevice final : public pf::Observable, public VLEZRVAccessProtocol {
public:
    // The network type is what the tests vary: wireless devices get listed, the relay one is
    // dropped.
    PNXTestDevice(std::string address, unsigned long type) : address_(std::move(address)), type_(type) {}
    std::optional<std::string> zrvDeviceName() const override { return std::string("Drive"); }
    std::optional<std::string> zrvDeviceAddress() const override { return address_; }
    std::optional<std::string> zrvDeviceSerial() const override { return std::string("SERIAL-73"); }
    std::optional<std::string> zrvDeviceSSID() const override { return std::string("Drive"); }
    unsigned long zrvDeviceNetworkType() const override { return type_; }
    std::shared_ptr<VLEZRVAuthenticationInfo> zrvAuthenticationInfo() const override { return nullptr; }
    void saveItemToUserDefaults() override {}
    // Reachability is fixed and the setter below ignores what it is given, so nothing the manager
    // writes changes the device during a test.
    unsigned long zrvDeviceReachability() const override { return 1; }
    void setZrvDeviceReachability(unsigned long) override {}
    pf::Observable& zrvObservable() override { return *this; }

private:
    std::string address_;
    unsigned long type_;
};

class PNXOperationsPerformerTest : public UploadTest {
protected:
    void SetUp() override {
        UploadTest::SetUp();
        // A manager made for the test and handed to the install call, so the current device and
        // root partition start afresh.
        manager = VLEDeviceManager::create();
        VLInstallPNXOperationsPerformer(*manager);
        // Counts the root partition notifications; the tests wait on this count to know that a
        // listing has been dealt with.
        token = pf::NotificationCenter::defaultCenter()->addObserverForName(
            kVLShareExtensionDeviceManagerRootPartitionChangeNotification, nullptr,
            [this](const pf::Notification&) { ++rootChanges; });
    }
    void TearDown() override {
        // The observer's closure holds this fixture, so it is dropped before the manager and the
        // rest of the fixture go.
        token.reset();
        manager.reset();
        UploadTest::TearDown();
    }
    long listings() {
        long n = 0;
        // The comparison adds 1 for a top folder listing and 0 for any other request.
        for (const auto& r : device->requests()) n += r.endpoint == "folderViewAllFiles.psp";
        return n;
    }
    // Builds the flat shape of a listing, with no files and one folder per name: "Partition1" gets
    // the url "/static/Data/Partition1".
    static pf::Value folders(std::initializer_list<const char*> names) {
        pf::Array out;
        for (const char* name : names)
            out.emplace_back(pf::Dictionary{{"name", name}, {"url", std::string("/static/Data/") + name}});
        return pf::Dictionary{{"items", pf::Array{}}, {"folders", pf::Value(out)}};
    }

    std::shared_ptr<VLEDeviceManager> manager;
    std::shared_ptr<pf::NotificationToken> token;
    long rootChanges = 0;
};

TEST_F(PNXOperationsPerformerTest, TheSinglePartitionOfTheTopFolderBecomesTheUploadDestination) {
    struct Case {
        const char* label;
        pf::Value listing;
        std::optional<std::string> root;
    };
    // The single partition comes first, so the two later cases must also clear the root it left
    // behind.
    const std::vector<Case> cases{
        {"one partition", folders({"Partition1"}), std::string("Partition1")},
        {"two partitions", folders({"Partition1", "Partition2"}), std::nullopt},
        {"nothing", folders({}), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        device->clearRequests();
        device->replaceData("folderViewAllFiles.psp", c.listing);
        // The count runs on through the loop, so each round waits for one more than it started
        // with. The notification is due even when no root results.
        const long before = rootChanges;
        // A new device object each round, though the address stays the same; it is enough to cause
        // another listing.
        manager->setCurrentDevice(std::make_shared<PNXTestDevice>(device->baseURL(), kVLEZRVDeviceNetworkTypeWireless));
        ASSERT_TRUE(wstest::runMainUntil([&] { return rootChanges == before + 1; }));
        EXPECT_EQ(manager->rootPartition() ? std::optional<std::string>(manager->rootPartition()->title) : std::nullopt,
                  c.root);
        // Also compared when there is no root: both must then be null.
        EXPECT_EQ(manager->uploadDestination(), manager->rootPartition());
        EXPECT_EQ(listings(), 1);
    }
}

TEST_F(PNXOperationsPerformerTest, TheSameDeviceAgainListsNothing) {
    device->replaceData("folderViewAllFiles.psp", folders({"Partition1"}), -1);
    auto drive = std::make_shared<PNXTestDevice>(device->baseURL(), kVLEZRVDeviceNetworkTypeWireless);
    manager->setCurrentDevice(drive);
    ASSERT_TRUE(wstest::runMainUntil([&] { return rootChanges == 1; }));
    device->clearRequests();
    // The very same object this time, so no change of device takes place. The ready work is run
    // before the checks, so that a listing or notification already posted would be counted.
    manager->setCurrentDevice(drive);
    pf::RunLoop::main().runReadyWork();
    EXPECT_EQ(listings(), 0);
    EXPECT_EQ(rootChanges, 1);
}

TEST_F(PNXOperationsPerformerTest, ARelayDeviceThatCannotBeConnectedIsLetGo) {
    manager->setCurrentDevice(std::make_shared<PNXTestDevice>(device->baseURL(), kVLEZRVDeviceNetworkTypeRelay));
    // Checked before the main loop runs, so the relay device must be dropped within
    // setCurrentDevice itself. With no relay connection there is no listing and no root partition
    // notification either.
    EXPECT_FALSE(manager->currentDevice());
    pf::RunLoop::main().runReadyWork();
    EXPECT_EQ(listings(), 0);
    EXPECT_EQ(rootChanges, 0);
}

}  // namespace
