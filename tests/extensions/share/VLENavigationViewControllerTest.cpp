// The destination folder browser against the simulated device: levels,
// Choose, inert files, the empty folder, and new folders.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/connection/VLPelloranNetworkItem.h"
#include "extensions/share/VLENavigationViewController.h"
#include "extensions/shared/VLEDeviceManager.h"
#include "extensions/shared/VLEFolderItem.h"
#include "extensions/shared/VLENewFolderAlertController.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/foundation/testing/ManualClockScope.h"
#include "platform/system/NetworkReachability.h"
#include "extensions/share/VLENoWifiViewController.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/UITestDriver.h"
#include "support/Peers.h"
#include "support/SimDevice.h"
#include "support/TestSupport.h"

namespace {

class BrowserReachableModel final : public pf::NetworkReachabilityModel {
public:
    std::optional<std::uint32_t> flagsForTarget(const pf::NetworkReachabilityTarget&) override {
        return reachable ? std::uint32_t{pf::kNetworkReachabilityFlagsReachable} : 0u;
    }
    bool reachable = true;
};

class PickedFolders final : public VLENavigationDelegate {
public:
    void userDidPickUploadDestination(const std::shared_ptr<VLEFolderItem>& folder) override {
        picked.push_back(folder);
    }
    std::vector<std::shared_ptr<VLEFolderItem>> picked;
};

class FolderBrowserTest : public pftest::HomeTest {
protected:
    void SetUp() override {
        pf::UITestDriver::reset();
        pf::NetworkReachability::setModel(model_);
        setReachable(true);
        const auto manager = VLEDeviceManager::sharedManager();
        manager->setCurrentDeviceReaction([](VLEDeviceManager&, const VLEZRVDevicePtr&, const VLEZRVDevicePtr&) {});
        ASSERT_TRUE(device_.running());
        auto drive = VLPelloranNetworkItem::create();
        drive->ipAddress = device_.address();
        drive->serial = "SER-5";
        manager->setCurrentDevice(drive);
        manager->setRootPartition(folder("/static/Data", "Data"));
        data_ = device_.library()["folder"].stringValue() + "/Data";
        std::filesystem::create_directories(data_ + "/Photos/My Trip");
        std::filesystem::create_directories(data_ + "/Empty");
        pftest::writeFile(data_ + "/Photos/a.jpg", "photo");
        pftest::writeFile(data_ + "/Photos/My Trip/b.jpg", "trip");
    }
    void TearDown() override {
        // The case's screens are gone: the connection comes back for the next one.
        if (!model_->reachable) setReachable(true);
        const auto manager = VLEDeviceManager::sharedManager();
        manager->setRootPartition(nullptr);
        manager->setCurrentDevice(nullptr);
        manager->setCurrentDeviceReaction(nullptr);
        pf::UITestDriver::reset();
        pf::test::runUntilIdle();
        pf::NetworkReachability::setModel(nullptr);
    }
    static std::shared_ptr<VLEFolderItem> folder(const std::string& url, const std::string& name) {
        return VLEFolderItem::create({{"url", url}, {"name", name}});
    }
    /// The first level, as the share screen presents it.
    /// Without `settle` the main loop has not run yet, so no answer can have been taken in.
    std::shared_ptr<VLENavigationViewController> show(const std::shared_ptr<VLEFolderItem>& at, bool settle = true) {
        auto level = VLENavigationViewController::create();
        level->currentFolder = at;
        level->delegate = picked_;
        navigation_ = std::make_shared<pf::NavigationController>(level);
        pf::UITestDriver::showRoot(navigation_);
        if (settle) pf::UITestDriver::runUntilIdle();
        return level;
    }
    static void waitListed(const std::shared_ptr<VLENavigationViewController>& level) {
        ASSERT_TRUE(pf::test::runUntilWoken([&] { return level->isContentLoaded(); }, 30));
        pf::UITestDriver::runUntilIdle();
    }
    static long rows(const std::shared_ptr<VLENavigationViewController>& level) {
        return level->numberOfRowsInSection(level->contentTableView, 0);
    }
    static long rowTitled(const std::shared_ptr<VLENavigationViewController>& level, const std::string& title) {
        for (std::size_t i = 0; i < level->navigationItems.size(); ++i)
            if (level->navigationItems[i]->title == title) return static_cast<long>(i);
        return -1;
    }
    std::shared_ptr<VLENavigationViewController> top() const {
        return std::dynamic_pointer_cast<VLENavigationViewController>(navigation_->topViewController());
    }
    void select(const std::shared_ptr<VLENavigationViewController>& level, long row) {
        level->didSelectRowAtIndexPath(level->contentTableView, pf::IndexPath::indexPathForRow(row, 0));
        pf::UITestDriver::advance(1);
    }

    void setReachable(bool reachable) {
        model_->reachable = reachable;
        pf::NetworkReachability::flagsMayHaveChanged();
        // The notifier tells the manager from a thread of its own.
        ASSERT_TRUE(pf::test::runUntilWoken(
            [&] { return VLEDeviceManager::sharedManager()->hasInternetConnection() == reachable; }, 30));
        pf::test::runUntilIdle();
    }

    std::shared_ptr<BrowserReachableModel> model_ = std::make_shared<BrowserReachableModel>();
    pftest::SimDevice device_;
    std::string data_;
    std::shared_ptr<PickedFolders> picked_ = std::make_shared<PickedFolders>();
    std::shared_ptr<pf::NavigationController> navigation_;
};

TEST_F(FolderBrowserTest, LevelsOpenFoldersOnlyAndChooseReachesTheFirstLevelsDelegate) {
    const auto root = show(VLEDeviceManager::sharedManager()->rootPartition(), false);
    EXPECT_EQ(rows(root), 0) << "nothing before the listing";
    pf::UITestDriver::runUntilIdle();
    waitListed(root);
    EXPECT_FALSE(root->chooseButton->isEnabled()) << "the root partition itself";
    ASSERT_GE(rowTitled(root, "Photos"), 0);
    select(root, rowTitled(root, "Photos"));

    auto photos = top();
    ASSERT_NE(photos, root);
    EXPECT_EQ(photos->title(), "Photos");
    waitListed(photos);
    EXPECT_TRUE(photos->chooseButton->isEnabled());
    // A file row is there to see, not to open.
    const long file = rowTitled(photos, "a.jpg");
    ASSERT_GE(file, 0);
    const auto fileCell =
        photos->cellForRowAtIndexPath(photos->contentTableView, pf::IndexPath::indexPathForRow(file, 0));
    EXPECT_EQ(fileCell->selectionStyle(), pf::TableViewCellSelectionStyle::None);
    select(photos, file);
    EXPECT_EQ(top(), photos);

    select(photos, rowTitled(photos, "My Trip"));
    const auto trip = top();
    ASSERT_NE(trip, photos);
    EXPECT_EQ(trip->title(), "My Trip");
    waitListed(trip);
    trip->onChoose();
    pf::UITestDriver::advance(1);
    ASSERT_EQ(picked_->picked.size(), 1u);
    ASSERT_TRUE(picked_->picked[0]->url);
    EXPECT_EQ(*picked_->picked[0]->url, "/static/Data/Photos/My%20Trip");

    // The browser does not keep the share screen alive.
    std::weak_ptr<PickedFolders> gone = picked_;
    picked_.reset();
    EXPECT_TRUE(gone.expired());
    trip->onChoose();
}

TEST_F(FolderBrowserTest, AnEmptyFolderShowsOneNoContentsRow) {
    const auto empty = show(folder("/static/Data/Empty", "Empty"));
    waitListed(empty);
    ASSERT_EQ(rows(empty), 1);
    const auto cell = empty->cellForRowAtIndexPath(empty->contentTableView, pf::IndexPath::indexPathForRow(0, 0));
    EXPECT_EQ(cell->textLabel()->text(), "No contents available");
    EXPECT_EQ(cell->selectionStyle(), pf::TableViewCellSelectionStyle::None);
}

TEST_F(FolderBrowserTest, ANewFolderIsSentEncodedAndListedFiveSecondsLater) {
    pf::test::ManualClockScope clock;
    const auto photos = show(folder("/static/Data/Photos", "Photos"));
    waitListed(photos);
    photos->onNewFolder();
    pf::UITestDriver::runUntilIdle();
    ASSERT_NE(std::dynamic_pointer_cast<VLENewFolderAlertController>(photos->presentedViewController()), nullptr);
    device_.clearRequests();
    photos->controllerDidSaveWithFolderName("New Stuff");
    EXPECT_EQ(rows(photos), 0);
    EXPECT_FALSE(photos->chooseButton->isEnabled());
    EXPECT_FALSE(photos->createFolderButton->isEnabled());
    ASSERT_TRUE(pf::test::runUntilWoken([&] { return photos->isRelistScheduled(); }, 30));
    auto sent = device_.requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].endpoint, "createFolder.psp");
    ASSERT_NE(sent[0].param("folders"), nullptr);
    // Encoded on the wire, the device reads the name back as typed.
    EXPECT_EQ(sent[0].param("folders")->raw.find(' '), std::string::npos) << sent[0].param("folders")->raw;
    EXPECT_EQ(sent[0].param("folders")->value, "[\"/static/Data/Photos/New Stuff\"]");
    clock.advance(4.9);
    EXPECT_EQ(device_.requests().size(), 1u) << "no listing before the five seconds";
    clock.advance(0.1);
    ASSERT_TRUE(pf::test::runUntilWoken([&] { return photos->isContentLoaded(); }, 30));
    sent = device_.requests();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1].endpoint, "directoryList.psp");
    EXPECT_TRUE(photos->chooseButton->isEnabled());
    EXPECT_TRUE(photos->createFolderButton->isEnabled());
}

TEST_F(FolderBrowserTest, AnExistingNameAsksAgainAndAnotherRefusalIsNoEndlessSpinner) {
    const auto root = show(folder("/static/Data/Photos", "Photos"));
    waitListed(root);
    root->onNewFolder();
    pf::UITestDriver::runUntilIdle();
    root->controllerDidSaveWithFolderName("My Trip");
    ASSERT_TRUE(pf::test::runUntilWoken(
        [&] {
            const auto alert = std::dynamic_pointer_cast<VLENewFolderAlertController>(root->presentedViewController());
            return alert && alert->duplicateFolderName();
        },
        30));
    const auto again = std::dynamic_pointer_cast<VLENewFolderAlertController>(root->presentedViewController());
    EXPECT_EQ(again->duplicateFolderName(), "My Trip");

    device_.answerNonJSON("createFolder.psp");
    root->controllerDidSaveWithFolderName("Broken");
    ASSERT_TRUE(pf::test::runUntilWoken(
        [&] { return std::dynamic_pointer_cast<pf::AlertController>(root->presentedViewController()) != nullptr; },
        30));
    const auto alert = std::dynamic_pointer_cast<pf::AlertController>(root->presentedViewController());
    EXPECT_EQ(alert->message(), "An unexpected error has occurred. Please try again.");
    ASSERT_TRUE(pf::UITestDriver::answerAlert("Dismiss"));
    pf::UITestDriver::advance(1);
    ASSERT_TRUE(pf::test::runUntilWoken([&] { return root->isContentLoaded(); }, 30));
    EXPECT_TRUE(root->createFolderButton->isEnabled());
    EXPECT_GE(rowTitled(root, "My Trip"), 0);
}

TEST_F(FolderBrowserTest, WithoutInternetTheNoWifiScreenShowsAndItsEndDecidesTheLevel) {
    const auto root = show(folder("/static/Data", "Data"));
    waitListed(root);
    select(root, rowTitled(root, "Photos"));
    const auto photos = top();
    waitListed(photos);

    // Lost, then back: the screen closes and the folder is listed again.
    setReachable(false);
    device_.clearRequests();
    photos->fetchFolderHierarchyForCurentFolderPath();
    pf::UITestDriver::advance(1);
    ASSERT_NE(std::dynamic_pointer_cast<VLENoWifiViewController>(photos->presentedViewController()), nullptr);
    EXPECT_TRUE(device_.requests().empty());
    setReachable(true);
    pf::UITestDriver::advance(1);
    EXPECT_EQ(photos->presentedViewController(), nullptr);
    ASSERT_EQ(device_.waitForRequests(1).size(), 1u);
    EXPECT_EQ(device_.requests()[0].endpoint, "directoryList.psp");

    // Lost, and "Ok": the level goes.
    setReachable(false);
    photos->fetchFolderHierarchyForCurentFolderPath();
    pf::UITestDriver::advance(1);
    const auto noWifi = std::dynamic_pointer_cast<VLENoWifiViewController>(photos->presentedViewController());
    ASSERT_NE(noWifi, nullptr);
    noWifi->onCancel();
    pf::UITestDriver::advance(1);
    EXPECT_EQ(top(), root);
}

}  // namespace
