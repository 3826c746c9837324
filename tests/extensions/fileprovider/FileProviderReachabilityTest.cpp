// The provider in this process, its network model the test's: a change left
// pending by an earlier process is sent by the start's pass or, when that
// pass fails, by the network's coming back, also when it comes back while
// the pass still runs.
#include "FileProviderProcessSupport.h"

#include "platform/foundation/testing/MainLoop.h"
#include "platform/system/NetworkReachability.h"
#include "support/SimDevice.h"

using fptest::FileProviderProcess;

namespace {

/// The network as the test says.
class FpReachModel final : public pf::NetworkReachabilityModel {
public:
    std::optional<std::uint32_t> flagsForTarget(const pf::NetworkReachabilityTarget&) override {
        return reachable ? std::uint32_t{pf::kNetworkReachabilityFlagsReachable} : 0u;
    }
    std::atomic<bool> reachable{false};
};

class FileProviderReachabilityTest : public pftest::HomeTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(device_.running());
        ASSERT_TRUE(pf::Keychain::useEncryptedFile(pf::Home::root() + "-Keychain/keychain", fptest::kKeychainKey));
        pf::NetworkReachability::setModel(model_);
        FileProviderProcess::recordDevice("S-REACH", device_.baseURL());
        item_ = FileProviderProcess::item("S-REACH", "static/Data/Documents/reach.txt");
        std::filesystem::create_directories(std::filesystem::path(item_).parent_path());
        std::filesystem::create_directories(device_.library()["folder"].stringValue() + "/Data/Documents");
        pftest::writeFile(item_, "the edit an earlier process could not send");
        addPendingUploadPath(item_);
    }
    void TearDown() override {
        provider_.reset();
        pf::test::runUntilIdle();
        pf::NetworkReachability::setModel(nullptr);
        pf::Keychain::useInMemoryStorage();
    }
    std::size_t uploads() {
        std::size_t n = 0;
        for (const auto& r : device_.requests())
            if (r.endpoint == "upload.psp") ++n;
        return n;
    }
    std::string onDevice() {
        return pftest::readFile(device_.library()["folder"].stringValue() + "/Data/Documents/reach.txt");
    }

    pftest::SimDevice device_;
    std::shared_ptr<FpReachModel> model_ = std::make_shared<FpReachModel>();
    std::shared_ptr<VLEFileProvider> provider_;
    std::string item_;
};

TEST_F(FileProviderReachabilityTest, TheNetworkComingBackWhileTheStartsPassFailsSendsTheChangeAgain) {
    // The start's pass reaches the device, whose answer to the upload is held.
    device_.holdUnanswered("upload.psp", 1);
    provider_ = VLEFileProvider::create();
    ASSERT_EQ(device_.waitForRequests(2).size(), 2u);  // the status, then the upload
    ASSERT_EQ(uploads(), 1u);
    // The network comes back meanwhile; then the held upload fails.
    model_->reachable = true;
    pf::NetworkReachability::flagsMayHaveChanged();
    pf::test::runUntilIdle();
    device_.reset();
    // Its end waits for the work of the provider.
    provider_->extensionWillEnd();
    EXPECT_EQ(uploads(), 1u) << "the held one was cut, the next one sent";
    EXPECT_FALSE(isPendingUploadPath(item_));
    EXPECT_EQ(onDevice(), "the edit an earlier process could not send");
}

TEST_F(FileProviderReachabilityTest, AStartsPassThatFailsIsFollowedByTheNetworksComingBack) {
    device_.setRefusing(true);
    provider_ = VLEFileProvider::create();
    provider_->extensionWillEnd();
    EXPECT_TRUE(isPendingUploadPath(item_));
    device_.setRefusing(false);
    device_.clearRequests();
    model_->reachable = true;
    pf::NetworkReachability::flagsMayHaveChanged();
    pf::test::runUntilIdle();
    provider_->extensionWillEnd();
    EXPECT_EQ(uploads(), 1u);
    EXPECT_FALSE(isPendingUploadPath(item_));
    EXPECT_EQ(onDevice(), "the edit an earlier process could not send");
}

}  // namespace
