// The document picker's entry screen in process: what it reports, how it
// configures the folder screen, which transfer ends it, and which resolved
// devices it records for the file provider.
#include <gtest/gtest.h>

#include <filesystem>

#include "PickerLoopbackWiFi.h"
#include "app/foundation/VLConstants.h"
#include "extensions/picker/VLEDocumentPickerViewController.h"
#include "extensions/picker/VLEFolderContentViewController.h"
#include "extensions/shared/NSUserDefaults+ZRVDevicePersistence.h"
#include "extensions/shared/VLEBonjourDiscoveryManager.h"
#include "extensions/shared/VLEConstants.h"
#include "extensions/shared/VLEFileOperationUtils.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/testing/MainLoop.h"
#include "platform/net/InMemoryServiceRegistry.h"
#include "platform/net/ServiceDiscovery.h"
#include "platform/system/Analytics.h"
#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/UITestDriver.h"
#include "support/TestSupport.h"

namespace {

// Runs the real picker controller through its system entry points and reads the results from the
// outside: the analytics hits it sent, the fields it sets on a folder screen, the URLs it granted
// and the device records it stored. Tests that need a full setup get their picker from prepared(),
// which sets mode, types and URLs before preparing it, because preparation works from them. Grants
// from such pickers land in one list on the fixture, so a test using several pickers clears it
// between them. The last test shows the picker in the UI driver, which is reset around each test.
class PickerEntryTest : public pftest::HomeTest {
protected:
    void SetUp() override { pf::UITestDriver::reset(); }
    void TearDown() override { pf::UITestDriver::reset(); }
    /// A picker prepared as the system prepares one; the URL it granted, if any, lands in `granted`.
    std::shared_ptr<VLEDocumentPickerViewController> prepared(unsigned long mode) {
        auto picker = std::make_shared<VLEDocumentPickerViewController>();
        picker->setDocumentPickerMode(mode);
        picker->setValidTypes({"public.image"});
        picker->setOriginalURL(pf::URL::fileURLWithPath(pf::Home::root() + "/host/a.txt"));
        picker->setDocumentStorageURL(pf::URL::fileURLWithPath(pf::Home::root() + "/picker-storage", true));
        picker->setProviderIdentifier("com.halvorn.pelloran.picker");
        // The handler holds a plain pointer to the fixture, so a prepared picker must not grant
        // anything after the test object is gone.
        picker->setGrantHandler([this](const pf::URLPtr& url) { granted.push_back(url); });
        picker->prepareForPresentationInMode(mode);
        return picker;
    }
    // Grows across all pickers of a test; its size counts grants, and zero means the picker did
    // not end.
    std::vector<pf::URLPtr> granted;
};

TEST_F(PickerEntryTest, EachModeIsReportedAndConfiguresTheFolderScreen) {
    // Mode 7 lies outside 0 to 3 and shows that the two mappings fall back differently: the
    // reported label becomes "Move mode", as for 3, while the folder screen gets mode 0 and no
    // export URL.
    struct Case {
        unsigned long mode;
        const char* label;
        unsigned long folderMode;
        bool exportURL;
    } cases[] = {
        {0, "Import mode", 0, false}, {1, "Open mode", 1, false}, {2, "Export mode", 2, true},
        {3, "Move mode", 3, true},    {7, "Move mode", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        auto picker = prepared(c.mode);
        ASSERT_TRUE(picker->tracker);
        const auto hits = picker->tracker->sentHits();
        // Must stop here on an empty list, since back() below needs an element.
        ASSERT_FALSE(hits.empty());
        EXPECT_EQ(hits.back().category, "Activity");
        EXPECT_EQ(hits.back().action, "Document Provider Started");
        EXPECT_EQ(hits.back().label, c.label);
        EXPECT_EQ(hits.back().field(pf::kAnalyticsAnonymizeIp), "1");
        picker->tracker->clearSentHits();

        // This folder screen is never loaded; only the fields that configureFolderContent fills
        // are looked at, so no discovery or layout is involved.
        auto folder = std::make_shared<VLEFolderContentViewController>();
        picker->configureFolderContent(*folder);
        EXPECT_EQ(folder->controllerMode, c.folderMode);
        EXPECT_EQ(folder->exportSourceURL != nullptr, c.exportURL);
        EXPECT_EQ(folder->acceptanceUTIList, std::vector<std::string>{"public.image"});
        EXPECT_EQ(folder->operationPerformer, picker->operationPerformer);
        EXPECT_EQ(folder->fileOperationUtils, picker->fileOperationUtils);
        // The delegate is a weak reference, so the folder screen does not keep its picker alive.
        EXPECT_EQ(folder->delegate.lock(), picker);
        // The performer made at creation is replaced by one with the utilities and a type utility.
        EXPECT_EQ(picker->operationPerformer->fileOperationUtility, picker->fileOperationUtils);
        EXPECT_TRUE(picker->operationPerformer->utiUtility);
    }
}

TEST_F(PickerEntryTest, TheCreationPerformerIsReplacedInPrepare) {
    auto picker = std::make_shared<VLEDocumentPickerViewController>();
    // Holding the first performer keeps its address in use, so the later inequality cannot fail by
    // a new object landing at the same place.
    const auto first = picker->operationPerformer;
    ASSERT_TRUE(first);
    picker->setDocumentStorageURL(pf::URL::fileURLWithPath(pf::Home::root() + "/picker-storage", true));
    picker->prepareForPresentationInMode(0);
    EXPECT_NE(picker->operationPerformer, first);
    // The test itself never makes the directory, so its presence shows that the picker created it
    // from the storage URL.
    EXPECT_TRUE(std::filesystem::is_directory(pf::Home::root() + "/picker-storage"));
}

// Import and open (0, 1) end on a download, export and move (2, 3) on an upload. The other kind of
// transfer must leave the picker open with nothing granted.
TEST_F(PickerEntryTest, OnlyATransferOfTheModeEndsThePicker) {
    const auto file = pf::URL::fileURLWithPath("/s/DEVICES/X/a.jpg");
    struct Case {
        unsigned long mode;
        bool downloadEnds, uploadEnds;
    } cases[] = {{0, true, false}, {1, true, false}, {2, false, true}, {3, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        granted.clear();
        auto picker = prepared(c.mode);
        picker->downloadFinishedAtPath("/a.jpg", file);
        EXPECT_EQ(granted.size(), c.downloadEnds ? 1u : 0u);
        granted.clear();
        // A fresh picker for the upload, so that its result cannot depend on the download having
        // already ended the first one.
        auto again = prepared(c.mode);
        again->uploadFinishedAtPath("/f", file);
        EXPECT_EQ(granted.size(), c.uploadEnds ? 1u : 0u);
        // Modes 0 and 1 grant nothing on upload, so there is an element to compare only for 2 and
        // 3, where it must be the URL the finish call carried.
        if (!granted.empty()) {
            EXPECT_EQ(granted[0], file);
        }
    }
}

TEST_F(PickerEntryTest, OnlyCompleteResolvedEntriesAreRecorded) {
    auto picker = prepared(0);
    // A notification without a payload, and next one whose list is a string, must both pass
    // without effect; the test has nothing to assert but that they return.
    picker->didResolveNetworkService(pf::Notification(VLResolvedABonjourServicesNotification));
    picker->didResolveNetworkService(
        pf::Notification(VLResolvedABonjourServicesNotification, nullptr, {{"pellorans", "not a list"}}));
    // The complete entry comes last on purpose: handling that stopped at an incomplete entry or at
    // the number 7 would never reach it, and the lookup of "FULL" would fail.
    picker->didResolveNetworkService(pf::Notification(
        VLResolvedABonjourServicesNotification, nullptr,
        {{"pellorans", pf::Array{pf::Dictionary{{"pelloranSerial", "ONLY-SERIAL"}},
                                 pf::Dictionary{{"pelloranIPAddress", "10.0.0.1"}}, pf::Value(7),
                                 pf::Dictionary{{"pelloranSerial", "FULL"}, {"pelloranIPAddress", "nas.local"}}}}}));
    EXPECT_FALSE(deviceInfoForDeviceId("ONLY-SERIAL"));
    const auto record = deviceInfoForDeviceId("FULL");
    ASSERT_TRUE(record);
    // The stored address is a URL: the bare host "nas.local" gains the http scheme on the way in.
    EXPECT_EQ((*record)[kVLEDeviceInfoDictionaryAddressKey].stringValue(), "http://nas.local");
    EXPECT_FALSE((*record)[kVLEDeviceInfoDictionaryRemote].boolValue());
}

TEST_F(PickerEntryTest, TheShownPickerConfiguresItsFolderScreenBeforeThatScreenLoads) {
    // The folder screen's load reads its mode (the export toolbar) and the performer (the discovery's delegate).
    auto registry = pf::InMemoryServiceRegistry::install();
    pickertest::useLoopbackWiFi();
    for (unsigned long mode : {0ul, 1ul, 2ul, 3ul}) {
        SCOPED_TRACE(mode);
        auto picker = prepared(mode);
        pf::UITestDriver::showRoot(picker);
        pf::UITestDriver::advance(1);
        // The navigation controller is read only after the picker has been shown and the clock
        // advanced, since the folder screen is its top controller by then.
        ASSERT_TRUE(picker->navigation);
        auto folder =
            std::dynamic_pointer_cast<VLEFolderContentViewController>(picker->navigation->topViewController());
        ASSERT_TRUE(folder);
        ASSERT_TRUE(folder->isViewLoaded());
        // Modes 0 to 3 pass through unchanged here; the fallback to 0 concerns values outside that
        // range.
        EXPECT_EQ(folder->controllerMode, mode);
        EXPECT_EQ(folder->toolbarBottomConstraint->constant() == 0, mode >= 2) << "the toolbar is up only to export";
        EXPECT_EQ(VLEBonjourDiscoveryManager::sharedInstance()->serviceStatusDelegate(),
                  std::static_pointer_cast<VLEServiceStatusDelegate>(picker->operationPerformer));
        // The refused question to the gateway is answered before the screens go: a request
        // still failing on another thread when the program ends leaves its session behind.
        ASSERT_TRUE(pf::test::runUntilWoken(
            [] { return VLEBonjourDiscoveryManager::sharedInstance()->serviceBrowser() != nullptr; }, 60));
        // The screens go first and their queued work is drained, and only then is the shared
        // discovery manager dropped, because they use it.
        pf::UITestDriver::reset();
        pf::test::runUntilIdle();
        // Gives the next mode a manager without a browser. With the old one kept, the wait for a
        // service browser would be satisfied at once by the previous round.
        VLEBonjourDiscoveryManager::resetSharedInstance();
    }
    pf::setServiceDiscoveryBackend(nullptr);
    pickertest::restoreWiFi();
}

}  // namespace
