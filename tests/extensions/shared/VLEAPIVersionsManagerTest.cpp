// The extensions' list of the device's calls, against the simulated device.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/connection/VLPelloranNetworkItem.h"
#include "extensions/shared/VLEAPIVersionsManager.h"
#include "extensions/shared/VLEDeviceManager.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/testing/MainLoop.h"
#include "support/Peers.h"
#include "support/SimDevice.h"

namespace {

// Checks which list of calls the shared manager holds after a good, a bad or a missing reply from
// a simulated device. Setup silences the device manager's reaction, so that changing the current
// device sends no requests of its own, and starts from a fresh manager instance. The helpers
// script the device's reply, turn the callback-style fetch into a step that returns once its
// handler has run, and read back the names that were kept. The tests can therefore assert right
// after each fetch and count requests exactly.
class ExtensionAPIVersionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // These cases use the device alone, not the manager's reaction to it (its listing and API read).
        VLEDeviceManager::sharedManager()->setCurrentDeviceReaction(
            [](VLEDeviceManager&, const VLEZRVDevicePtr&, const VLEZRVDevicePtr&) {});
        // The old instance is dropped before a new one is fetched, so no list from an earlier test
        // is left in it.
        VLEAPIVersionsManager::resetSharedInstance();
        manager_ = VLEAPIVersionsManager::sharedInstance();
    }
    void TearDown() override {
        // The device is cleared while the empty reaction is still in place, so that this change
        // sets off nothing either.
        VLEDeviceManager::sharedManager()->setCurrentDevice(nullptr);
        VLEDeviceManager::sharedManager()->setCurrentDeviceReaction(nullptr);
        VLEAPIVersionsManager::resetSharedInstance();
    }

    // Runs the main loop until the handler has set the flag or the limit of 30 passes. A failed
    // assertion leaves only this helper, not the test that called it.
    static void waitHandled(const std::function<void(VLEAPIVersionsManager::Handled)>& start) {
        bool handled = false;
        start([&handled] { handled = true; });
        ASSERT_TRUE(pf::test::runUntil([&handled] { return handled; }, 30));
    }
    // The address is passed directly, so this fetch needs no current device and sets none.
    void ask(const pftest::SimDevice& device) {
        waitHandled([&](VLEAPIVersionsManager::Handled done) {
            manager_->getAPIVersionsForZRVWithAddress(device.baseURL(), std::move(done));
        });
    }
    // Keeps three states apart in a failure message: no list at all, an empty list, and an item
    // without a name.
    std::vector<std::string> names() const {
        const auto list = manager_->availableAPIs();
        if (!list) return {"(no list)"};
        std::vector<std::string> out;
        for (const auto& item : *list) out.push_back(item->name.value_or("(none)"));
        return out;
    }
    // Replaces the whole list the device reports. Both revisions are the same for every entry,
    // because these tests look at names only.
    void serve(pftest::SimDevice& device, const std::vector<std::string>& calls) {
        pf::Array items;
        for (const std::string& call : calls)
            items.push_back(pf::Dictionary{{"name", call}, {"compatibleRevision", "1"}, {"revisionAPI", "1"}});
        device.replaceData(VLEAPIVersionsManager::kEndpoint, pf::Dictionary{{"items", items}});
    }

    std::shared_ptr<VLEAPIVersionsManager> manager_;
    pftest::SimDevice device_;
};

TEST_F(ExtensionAPIVersionsTest, TheCurrentDeviceIsAskedAndTheListIsAnnouncedOnTheMainThread) {
    ASSERT_TRUE(device_.running());
    // Before the first fetch there is no list, and questions about support answer false instead of
    // failing.
    EXPECT_EQ(manager_->availableAPIs(), nullptr);
    EXPECT_FALSE(manager_->isCreateFolderSupported());

    auto drive = VLPelloranNetworkItem::create();
    drive->ipAddress = device_.address();
    VLEDeviceManager::sharedManager()->setCurrentDevice(drive);
    int announced = 0;
    // Combined with && on every notification, so one that arrives off the main thread leaves it
    // false for good.
    bool onMain = true;
    auto observation = manager_->observe(kVLEAPIVersionsManagerAvailableAPIsKey, pf::KeyValueObservingOptionNew,
                                         [&](pf::Observable*, const pf::Dictionary&) {
                                             ++announced;
                                             onMain = onMain && pf::RunLoop::isMainThread();
                                         });
    waitHandled([&](VLEAPIVersionsManager::Handled done) { manager_->getAPIVersions(std::move(done)); });

    const auto requests = device_.requests();
    // Exactly one request also proves that setting the current device above sent none.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/getAPIVersions.psp");
    EXPECT_FALSE(requests[0].header("Authorization"));
    EXPECT_EQ(announced, 1);
    EXPECT_TRUE(onMain);
    ASSERT_NE(manager_->availableAPIs(), nullptr);
    EXPECT_TRUE(manager_->isCreateFolderSupported());
    EXPECT_TRUE(manager_->isSupportedAPI("createFolder.psp"));
    // The device's own list contains this call, so only the capital letter makes the lookup fail.
    EXPECT_FALSE(manager_->isSupportedAPI("CreateFolder.psp"));
    EXPECT_FALSE(manager_->isSupportedAPI("noSuchCall.psp"));
}

TEST_F(ExtensionAPIVersionsTest, NamesCompareExactlyUpToTheirEnding) {
    serve(device_, {"createFolder.psp", "getFolder", "upload"});
    ask(device_);
    EXPECT_EQ(names(), (std::vector<std::string>{"createFolder.psp", "getFolder", "upload"}));
    // The list's name carries no ending: one that does never matches.
    EXPECT_FALSE(manager_->isCreateFolderSupported());
    // The name asked for is cut at its ending before the comparison: "upload.psp?x=1" is looked up
    // as "upload" and found. Case still counts, so "getfolder" does not match "getFolder".
    EXPECT_TRUE(manager_->isSupportedAPI("getFolder.psp"));
    EXPECT_TRUE(manager_->isSupportedAPI("getFolder"));
    EXPECT_TRUE(manager_->isSupportedAPI("upload.psp?x=1"));
    EXPECT_FALSE(manager_->isSupportedAPI("getfolder.psp"));
}

TEST_F(ExtensionAPIVersionsTest, OkInAnyCaseIsAcceptedAndAnEmptyListIsAList) {
    device_.replyWithStat(VLEAPIVersionsManager::kEndpoint, "ok");
    ask(device_);
    ASSERT_NE(manager_->availableAPIs(), nullptr);
    EXPECT_TRUE(manager_->isCreateFolderSupported());

    // The list from the step above is still held at this point, so an empty result shows that a
    // valid empty reply replaces it rather than being taken for a failure.
    serve(device_, {});
    ask(device_);
    ASSERT_NE(manager_->availableAPIs(), nullptr);
    EXPECT_TRUE(manager_->availableAPIs()->empty());
    EXPECT_FALSE(manager_->isCreateFolderSupported());
    // Reading by key must also give an array, even an empty one, so that observers can tell it
    // from no list.
    EXPECT_TRUE(manager_->valueForKey(kVLEAPIVersionsManagerAvailableAPIsKey).array());
}

// Another device that answers badly leaves the first one's list; no reply at all forgets it.
TEST_F(ExtensionAPIVersionsTest, AFailedAnswerKeepsTheListAndNoAnswerClearsIt) {
    serve(device_, {"createFolder"});
    ask(device_);
    ASSERT_TRUE(manager_->isCreateFolderSupported());

    pftest::SimDevice other;
    ASSERT_TRUE(other.running());
    // Four replies that arrive but are no use: a failing stat, no stat, a body that is not JSON,
    // and JSON whose top level is an array instead of an object. Each replaces the previous reply
    // on the same endpoint.
    const std::function<void()> failures[] = {
        [&] { other.replyWithStat(VLEAPIVersionsManager::kEndpoint, "FAIL"); },
        [&] { other.replyWithStat(VLEAPIVersionsManager::kEndpoint, std::nullopt); },
        [&] { other.answerNonJSON(VLEAPIVersionsManager::kEndpoint); },
        [&] { other.answerRaw(VLEAPIVersionsManager::kEndpoint, "[\"OK\"]"); },
    };
    for (std::size_t i = 0; i < std::size(failures); ++i) {
        SCOPED_TRACE(i);
        failures[i]();
        ask(other);
        EXPECT_EQ(names(), std::vector<std::string>{"createFolder"});
    }
    // One request for each failure proves that the list survived real replies, not fetches that
    // were never sent.
    EXPECT_EQ(other.requests().size(), std::size(failures));

    other.setRefusing(true);
    ask(other);
    EXPECT_EQ(manager_->availableAPIs(), nullptr);
    EXPECT_FALSE(manager_->isCreateFolderSupported());
}

TEST_F(ExtensionAPIVersionsTest, WithoutACurrentDeviceTheListIsForgotten) {
    // Asking by address fills the list but leaves the manager without a current device, which is
    // the state the next fetch needs.
    ask(device_);
    ASSERT_NE(manager_->availableAPIs(), nullptr);
    waitHandled([&](VLEAPIVersionsManager::Handled done) { manager_->getAPIVersions(std::move(done)); });
    EXPECT_EQ(manager_->availableAPIs(), nullptr);
    // Still the one request from the first step: without a current device the handler runs and the
    // list is dropped, but nothing is sent.
    EXPECT_EQ(device_.requests().size(), 1u);
}

}  // namespace
