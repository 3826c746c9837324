// The document picker's folder screen: its partition and toolbar rules and
// the cells' selectability in process; browsing, transfers and new folders
// against the simulated device, the screen shown in the kit and time on its
// manual clock.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/connection/VLPelloranNetworkItem.h"
#include "app/foundation/VLConstants.h"
#include "extensions/picker/VLEDocumentPickerViewController.h"
#include "extensions/picker/VLEFolderContentViewController.h"
#include "extensions/picker/VLEItemTableViewCell.h"
#include "extensions/picker/VLEPickerStoryboard.h"
#include "extensions/shared/VLEAPIVersionsManager.h"
#include "extensions/shared/VLEBonjourDiscoveryManager.h"
#include "extensions/shared/VLEConstants.h"
#include "extensions/shared/VLEDeviceManager.h"
#include "extensions/shared/VLEFileItem.h"
#include "extensions/shared/VLEFileOperationUtils.h"
#include "extensions/shared/VLEUTIUtilities.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/PathUtilities.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/net/InMemoryServiceRegistry.h"
#include "platform/net/ServiceDiscovery.h"
#include "platform/system/Analytics.h"
#include "platform/system/NetworkReachability.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Toolbar.h"
#include "platform/ui/UITestDriver.h"
#include "support/SimDevice.h"
#include "support/TestSupport.h"

namespace {

std::shared_ptr<VLEFolderItem> folderAt(const std::string& url) {
    return VLEFolderItem::create({{"url", url}, {"name", pf::lastPathComponent(url)}, {"parentdirId", "1"}});
}

std::vector<std::string> folderRowTitles(const VLEZRVOperationPerformer::Items& rows) {
    std::vector<std::string> titles;
    for (const auto& row : rows) titles.push_back(row->title);
    return titles;
}

TEST(FolderContentRulesTest, ThePartitionsDecideTheUpRowAndTheToolbar) {
    struct Case {
        const char* name;
        std::vector<std::string> partitions;
        std::optional<std::string> folder;  // none: the device root
        bool up, choose, create;
    } cases[] = {
        {"the root", {}, std::nullopt, false, false, false},
        {"one partition, at its top", {"/x/USB1"}, "/x/USB1", false, false, true},
        {"one partition, a level deeper", {"/x/USB1"}, "/x/USB1/a", true, true, true},
        {"one partition, a name it only starts", {"/x/USB1"}, "/x/USB10", false, false, false},
        {"one partition, deeper in the longer name", {"/x/USB1"}, "/x/USB10/a", false, false, false},
        {"several, at a partition's top", {"/x/USB1", "/x/SD"}, "/x/SD", true, true, true},
        {"several, inside one", {"/x/USB1", "/x/SD"}, "/x/USB1/a/b", true, true, true},
        {"several, inside none", {"/x/USB1", "/x/SD"}, "/x/USB10/b", false, false, false},
        {"none known", {}, "/x/USB1", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto screen = std::make_shared<VLEFolderContentViewController>();
        std::vector<std::shared_ptr<VLEFolderItem>> partitions;
        for (const auto& url : c.partitions) partitions.push_back(folderAt(url));
        screen->partitionsList = partitions;
        const VLEZRVOperationPerformer::Items items{folderAt("/x/child"),
                                                    VLEFileItem::create({{"url", "/x/f.txt"}, {"name", "f.txt"}})};
        auto folder = c.folder ? folderAt(*c.folder) : nullptr;
        std::optional<std::pair<bool, bool>> toolbar;
        screen->updateHierarchyForFolder(folder, nullptr, c.folder.value_or("/x"), items,
                                         [&](bool choose, bool create) { toolbar = {choose, create}; });
        ASSERT_TRUE(toolbar);
        EXPECT_EQ(toolbar->first, c.choose);
        EXPECT_EQ(toolbar->second, c.create);
        const auto titles = folderRowTitles(screen->currentFolderContent);
        EXPECT_EQ(titles.size(), c.up ? 3u : 2u);
        EXPECT_EQ(!titles.empty() && titles.front() == "Up", c.up);
        EXPECT_EQ(screen->currentFolderURL, c.folder.value_or("/x"));
        if (!folder) {
            ASSERT_TRUE(screen->partitionsList);
            EXPECT_EQ(screen->partitionsList->size(), 1u) << "the root's folders become the partitions";
        }
    }
}

TEST(FolderContentRulesTest, WalkingBackCutsTheFolderStackAndUpLeadsToTheWalkedParent) {
    auto screen = std::make_shared<VLEFolderContentViewController>();
    auto a = folderAt("/p/a"), b = folderAt("/p/a/b"), c = folderAt("/p/a/b/c");
    EXPECT_EQ(screen->parentItemForUpdatedHierarchyForFolder(a), nullptr);
    EXPECT_EQ(screen->parentItemForUpdatedHierarchyForFolder(b), a);
    EXPECT_EQ(screen->parentItemForUpdatedHierarchyForFolder(c), b);
    EXPECT_EQ(screen->folderParentHierarchy.size(), 3u);
    // Back to b (an "Up" row carries b's url): c goes, b's parent is a.
    EXPECT_EQ(screen->parentItemForUpdatedHierarchyForFolder(folderAt("/p/a/b")), a);
    EXPECT_EQ(screen->folderParentHierarchy, (std::vector<std::shared_ptr<VLEFolderItem>>{a, b}));
    EXPECT_EQ(screen->parentItemForUpdatedHierarchyForFolder(folderAt("/p/a")), nullptr);
    EXPECT_EQ(screen->folderParentHierarchy.size(), 1u);
    EXPECT_EQ(screen->parentItemForUpdatedHierarchyForFolder(nullptr), nullptr);
    EXPECT_TRUE(screen->folderParentHierarchy.empty());

    // The "Up" row of a listed folder takes the walked parent's id and url.
    auto parent = VLEFolderItem::create({{"url", "/p/a"}, {"id", "77"}, {"name", "a"}});
    screen->partitionsList = std::vector<std::shared_ptr<VLEFolderItem>>{folderAt("/p")};
    screen->updateHierarchyForFolder(b, parent, "/p/a/b", {}, [](bool, bool) {});
    ASSERT_EQ(screen->currentFolderContent.size(), 1u);
    EXPECT_EQ(screen->currentFolderContent[0]->type, kVLEItemTypeParent);
    EXPECT_EQ(screen->currentFolderContent[0]->url, "/p/a");
    EXPECT_EQ(screen->currentFolderContent[0]->itemID, "77");
}

TEST(FolderContentRulesTest, OnlyFilesOfTheAskedTypesArePickableAndOnlyInImportAndOpen) {
    auto photo = VLEFileItem::create({{"url", "/p/a.jpg"}, {"name", "a.jpg"}, {"approxFileSize", "2 MB"}});
    photo->UTIType = "public.jpeg";
    auto text = VLEFileItem::create({{"url", "/p/a.txt"}, {"name", "a.txt"}});
    text->UTIType = "public.plain-text";
    auto folder = folderAt("/p/f");
    for (unsigned long mode : {0ul, 1ul, 2ul, 3ul}) {
        SCOPED_TRACE(mode);
        auto screen = std::make_shared<VLEFolderContentViewController>();
        screen->controllerMode = mode;
        screen->acceptanceUTIList = {"public.image"};
        const bool picking = mode < 2;
        EXPECT_EQ(screen->customizationDictionaryForItem(*photo)[kVLEItemCellSelectKey].boolValue(), picking);
        EXPECT_FALSE(screen->customizationDictionaryForItem(*text)[kVLEItemCellSelectKey].boolValue());
        EXPECT_EQ(screen->customizationDictionaryForItem(*photo)[kVLEItemCellSizeKey].stringValue(), "2 MB");
        const pf::Dictionary folderCell = screen->customizationDictionaryForItem(*folder);
        EXPECT_TRUE(folderCell[kVLEItemCellSelectKey].boolValue());
        EXPECT_TRUE(folderCell[kVLEItemCellAccessoryKey].boolValue());
        EXPECT_EQ(folderCell[kVLEItemCellSizeKey].stringValue(), "");
    }
}

TEST(FolderContentRulesTest, TheOverlayFollowsTheTransfersPhases) {
    pf::UITestDriver::reset();
    auto screen = std::make_shared<VLEFolderContentViewController>();
    screen->deviceManager = VLEDeviceManager::create();
    screen->operationPerformer = VLEZRVOperationPerformer::create();
    screen->loadViewIfNeeded();
    auto& overlay = *screen->transferProgressOverlay;
    struct Step {
        std::function<void()> report;
        double shown;
    } steps[] = {
        {[&] { screen->downloadFromPathDidDownloadData("/p", 0, 0, 1000); }, 0},
        {[&] { screen->downloadFromPathDidDownloadData("/p", 250, 250, 1000); }, 25},
        {[&] { screen->downloadFromPathDidDownloadData("/p", 750, 1000, 1000); }, 100},
        {[&] { screen->multipartUploadToPathDidUploadData("/p", 10, 0, 200, true); }, 0},
        {[&] { screen->multipartUploadToPathDidUploadData("/p", 10, 100, 200, true); }, 12.5},
        {[&] { screen->multipartUploadToPathDidUploadData("/p", 10, 200, 200, true); }, 25},
        {[&] { screen->multipartUploadToPathDidUploadData("/p", 10, 100, 200, false); }, 62.5},
        {[&] { screen->multipartUploadToPathDidUploadData("/p", 10, 200, 200, false); }, 100},
    };
    for (const Step& step : steps) {
        step.report();
        EXPECT_DOUBLE_EQ(overlay.progressValue(), step.shown);
    }
    screen.reset();
    pf::UITestDriver::reset();
}

}  // namespace
