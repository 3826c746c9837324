// The settings menu: its sections for device states made on the simulated
// device, its rows, and where its taps lead (the settings screen, the
// accounts list, the cloud screen or the firmware-required screen, help).

#include <gtest/gtest.h>

#include "app/connection/support/DeviceStatusTestSupport.h"
#include "app/settings/VLSettingsMenuTableViewControllerViewController.h"
#include "app/settings/VLSettingsTableViewControlleriPhone.h"
#include "app/settings/VLSettingsTypes.h"
#include "app/settings/support/SettingsTestSupport.h"
#include "app/settings/VLLocalHelpTableViewControlleriPhone.h"
#include "app/toolkit/VLRoutedScreens.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableViewCell.h"

namespace {

using settingstest::call;
using settingstest::Kind;
using Types = std::vector<std::vector<long>>;

class SettingsMenuTest : public settingstest::SettingsTest {
protected:
    void SetUp() override {
        settingstest::SettingsTest::SetUp();
        VLDeviceStatusApplicationProvider::setCurrent(statusApp);
    }
    void TearDown() override {
        VLDeviceStatusApplicationProvider::setCurrent(nullptr);
        settingstest::SettingsTest::TearDown();
    }
    std::shared_ptr<VLSettingsMenuTableViewControllerViewController> menu() {
        auto screen = VLSettingsTableBase::initWithStyle<VLSettingsMenuTableViewControllerViewController>(
            pf::TableViewStyle::Plain);
        navigation = show(screen);
        screen->navigationItem()->setRightBarButtonItem(done);
        return screen;
    }
    /// The row of the type in the menu's table.
    static pf::IndexPath rowOf(const VLSettingsMenuTableViewControllerViewController& menu, long type) {
        const auto& tags = menu.datasourceTags();
        for (std::size_t s = 0; s < tags.size(); ++s)
            for (std::size_t r = 0; r < tags[s].size(); ++r)
                if (tags[s][r] == type) return pf::IndexPath::indexPathForRow(static_cast<long>(r), static_cast<long>(s));
        ADD_FAILURE() << "no row of type " << type;
        return {};
    }
    std::shared_ptr<pf::ViewController> tap(const std::shared_ptr<VLSettingsMenuTableViewControllerViewController>& m,
                                            long type) {
        EXPECT_TRUE(pf::UITestDriver::selectRow(m->tableView(), rowOf(*m, type)));
        pf::UITestDriver::runUntilIdle();
        return navigation->topViewController();
    }

    std::shared_ptr<dstest::FakeStatusApplication> statusApp = std::make_shared<dstest::FakeStatusApplication>();
    std::shared_ptr<pf::NavigationController> navigation;
    std::shared_ptr<pf::BarButtonItem> done =
        std::make_shared<pf::BarButtonItem>("Done", pf::BarButtonItemStyle::Plain, nullptr);
};

const std::vector<long> kOther = {kVLSettingsTypeAbout, kVLSettingsTypeReportProblem, kVLSettingsTypeHelp};

TEST_F(SettingsMenuTest, TheSectionsFollowTheDeviceState) {
    const std::vector<pf::Array> dropbox = {call("getDropboxStatus")};
    const std::vector<pf::Array> clouds = {call("getDropboxStatus"), call("getCloudsStatus"), call("getCloudAuthUrl")};
    const struct {
        const char* name;
        Kind kind;
        std::vector<pf::Array> calls;
        bool serviceUp, accessPoint, router, internet;
        std::vector<long> general;
        bool base = true;
    } cases[] = {
        {"service down, on a router", Kind::drive, {}, false, false, true, true, {0, 5}},
        {"service down, on the drive's access point", Kind::drive, {}, false, true, false, true, {0}},
        {"drive on a router", Kind::drive, {}, true, false, true, false, {0, 1, 13, 5}},
        {"drive on its access point", Kind::drive, {}, true, true, false, false, {0, 1, 13}},
        {"drive on its access point but joined to a router", Kind::drive, {}, true, true, true, false, {0, 1, 13, 5}},
        {"drive without upload", Kind::drive, {call("getVideo")}, true, false, true, false, {0, 1, 5}, false},
        {"DLNA drive", Kind::marrowind, {}, true, true, false, false, {0, 1, 13, 8}},
        {"DLNA drive, cloud authorisation", Kind::marrowind, clouds, true, false, true, true, {0, 1, 13, 5, 8, 11}},
        {"DLNA drive, cloud without internet", Kind::marrowind, clouds, true, false, true, false, {0, 1, 13, 5, 8}},
        {"DLNA drive, Dropbox only", Kind::marrowind, dropbox, true, false, true, true, {0, 1, 13, 5, 8, 7}},
        {"DLNA drive, cloud status only", Kind::marrowind, {call("getCloudsStatus")}, true, false, true, true,
         {0, 1, 13, 5, 8}},
        {"personal-cloud NAS", Kind::brisola, {call("upload"), call("setMiniDlnaStatus"), call("getDropboxStatus")},
         true, true, false, true, {0, 2, 13, 5}},
        {"other NAS", Kind::nas, {call("getVideo")}, true, false, true, true, {0, 3, 5}},
        {"NAS, service down", Kind::nas, {call("upload")}, false, true, false, true, {0, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        use(c.kind, c.calls, "MyNAS", c.base);
        gateway = c.router ? "192.168.7.1" : "172.25.0.1";
        manager->setIsAPMode(c.accessPoint);
        manager->setInternetReachable(c.internet);
        if (!c.serviceUp) manager->setServiceOK(0);
        EXPECT_EQ(VLSettingsMenuTableViewControllerViewController::settingsTypesForCurrentDevice(),
                  (Types{c.general, kOther}));
    }
}

TEST_F(SettingsMenuTest, RowsShowTheTypesTextsAndOnlyScreensHaveADisclosure) {
    use(Kind::brisola, {call("upload")}, "Attic");
    manager->setInternetReachable(false);
    auto screen = menu();
    ASSERT_EQ(screen->datasourceTags(), (Types{{0, 2, 13, 5}, kOther}));
    auto table = screen->tableView();
    EXPECT_EQ(table->numberOfSections(), 2);
    const std::vector<std::pair<long, const char*>> rows = {
        {0, "Application Settings"}, {2, "Fenwold Files"}, {13, "Auto Upload"}, {5, "Remote Access"},
        {4, "About"},                {9, "Report a Problem"}, {10, "Help"}};
    for (const auto& [type, title] : rows) {
        SCOPED_TRACE(title);
        auto cell = screen->cellForRowAtIndexPath(table, rowOf(*screen, type));
        EXPECT_EQ(cell->textLabel()->text(), title);
        EXPECT_EQ(cell->detailTextLabel()->text(), descriptionForSettingsType(type));
        const bool screenRow = type != kVLSettingsTypeReportProblem && type != kVLSettingsTypeHelp;
        EXPECT_EQ(cell->accessoryType(), screenRow ? pf::TableViewCellAccessoryType::DisclosureIndicator
                                                   : pf::TableViewCellAccessoryType::None);
        EXPECT_EQ(*screen->heightForRowAtIndexPath(table, rowOf(*screen, type)), 60);
    }
    EXPECT_EQ(*screen->heightForHeaderInSection(table, 1), 40);
    auto header = std::dynamic_pointer_cast<pf::TableViewCell>(screen->viewForHeaderInSection(table, 0));
    ASSERT_TRUE(header);
    EXPECT_EQ(header->textLabel()->text(), "General");
    EXPECT_FALSE(header->isUserInteractionEnabled());
    header = std::dynamic_pointer_cast<pf::TableViewCell>(screen->viewForHeaderInSection(table, 1));
    EXPECT_EQ(header->textLabel()->text(), "Other");
    EXPECT_EQ(screen->navigationItem()->backBarButtonItem()->title(), "Settings");

    // Another NAS is named after the device; types 1 and 3 read its name.
    use(Kind::nas, {}, "Cellar");
    EXPECT_EQ(titleForSettingsType(kVLSettingsTypeNAS, true), "Cellar Settings");
    EXPECT_EQ(titleForSettingsType(kVLSettingsTypeDevice, false), "Cellar Settings");
    EXPECT_EQ(titleForSettingsType(99, true), "");
    EXPECT_EQ(imageNameForSettingsType(kVLSettingsTypeHelp), "_icon_settings_help");
    // The list follows the device only when the menu comes on screen.
    EXPECT_EQ(screen->datasourceTags(), (Types{{0, 2, 13, 5}, kOther}));
    screen->viewWillAppear(false);
    EXPECT_EQ(screen->datasourceTags(), (Types{{0, 3, 5}, kOther}));
}

TEST_F(SettingsMenuTest, TapsOpenTheSettingsScreenOfTheTypeTheAccountsListAndTheCloudScreens) {
    use(Kind::marrowind, {call("getDropboxStatus"), call("getCloudsStatus"), call("getCloudAuthUrl"),
                          call("authorizeCloudService", "1")});
    manager->setInternetReachable(true);
    auto screen = menu();
    for (long type : {0L, 1L, 13L, 8L, 4L}) {
        SCOPED_TRACE(type);
        auto opened = std::dynamic_pointer_cast<VLSettingsTableViewControlleriPhone>(tap(screen, type));
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened->type(), type);
        EXPECT_EQ(opened->tableStyle(), type == 13 ? pf::TableViewStyle::Grouped : pf::TableViewStyle::Plain);
        EXPECT_TRUE(opened->hidesBottomBarWhenPushed());
        EXPECT_EQ(opened->navigationItem()->rightBarButtonItem(), done);
        navigation->popToRootViewControllerAnimated(false);
        pf::UITestDriver::runUntilIdle();
    }
    auto accounts = std::dynamic_pointer_cast<VLRemoteAccessTableViewController>(tap(screen, 5));
    ASSERT_TRUE(accounts);
    EXPECT_EQ(accounts->resourceName, "VLRemoteAccessTableViewController");
    EXPECT_EQ(accounts->navigationItem()->rightBarButtonItem(), done);
    navigation->popToRootViewControllerAnimated(false);

    // Cloud authorisation older than its second revision needs new firmware.
    EXPECT_TRUE(VLSettingsMenuTableViewControllerViewController::shouldDisplayUpdateFWScreenForCloud());
    auto firmware = std::dynamic_pointer_cast<VLSettingsUpdateFWForCloudServicesViewController>(tap(screen, 11));
    ASSERT_TRUE(firmware);
    EXPECT_EQ(firmware->resourceName, "VLSettingsUpdateFWForCloudServicesViewController");
    navigation->popToRootViewControllerAnimated(false);

    // Revision "10.0" is later than "2": the cloud screen.
    use(Kind::marrowind, {call("getDropboxStatus"), call("getCloudsStatus"), call("getCloudAuthUrl"),
                          call("authorizeCloudService", "10.0")});
    EXPECT_FALSE(VLSettingsMenuTableViewControllerViewController::shouldDisplayUpdateFWScreenForCloud());
    screen->viewWillAppear(false);
    auto cloud = std::dynamic_pointer_cast<VLCloudStorageViewController>(tap(screen, 11));
    ASSERT_TRUE(cloud);
    EXPECT_EQ(cloud->style, 0);
    EXPECT_TRUE(cloud->hidesBottomBarWhenPushed());
    navigation->popToRootViewControllerAnimated(false);

    // The older device API: Dropbox only.
    use(Kind::marrowind, {call("getDropboxStatus")});
    screen->viewWillAppear(false);
    EXPECT_TRUE(std::dynamic_pointer_cast<VLCloudStorageViewController>(tap(screen, 7)));
}

TEST_F(SettingsMenuTest, HelpOpensAtOnceOfflineElseAfterTheInternetCheck) {
    use(Kind::drive);
    manager->setInternetReachable(false);
    auto presenter = pf::ViewController::create();
    pf::UITestDriver::showRoot(presenter);
    auto screen = VLSettingsTableBase::initWithStyle<VLSettingsMenuTableViewControllerViewController>(
        pf::TableViewStyle::Plain);
    navigation = pf::NavigationController::create(screen);
    presenter->presentViewController(navigation, false);
    pf::UITestDriver::runUntilIdle();
    device.clearRequests();
    tap(screen, kVLSettingsTypeHelp);
    EXPECT_TRUE(settingstest::presentedOfClass<VLLocalHelpTableViewControlleriPhone>(presenter));
    EXPECT_TRUE(statusApp->calls.empty());

    // With the internet the check runs first (one HEAD to the support site) and then help opens.
    pf::UserDefaults::standardUserDefaults()->setObject(pf::Value(device.address()),
                                                        VLPelloranConnectionManager::kSupportSiteHostKey);
    manager->setInternetReachable(true);
    screen->handleRowSelectionAtIndexPath(rowOf(*screen, kVLSettingsTypeHelp));
    ASSERT_TRUE(until([&] { return !statusApp->calls.empty(); }));
    EXPECT_EQ(statusApp->calls, std::vector<std::string>{"help"});
    bool checked = false;
    for (const auto& r : device.requests()) checked |= r.path == VLPelloranConnectionManager::kInternetCheckPath;
    EXPECT_TRUE(checked);
}

TEST_F(SettingsMenuTest, TheLanguageChangeRetitlesAndRebuilds) {
    use(Kind::drive);
    auto screen = menu();
    EXPECT_EQ(screen->title(), "Settings");
    EXPECT_EQ(screen->trackedScreenName(), "Settings");
    screen->languageChanged(pf::Notification("x"));
    EXPECT_EQ(screen->navigationItem()->title(), "Settings");
    EXPECT_EQ(screen->datasourceTags().size(), 2u);
    EXPECT_EQ(screen->preferredContentSize().width, 550);
}

}  // namespace
