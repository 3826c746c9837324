// The settings menu: its sections for device states made on the simulated
// device, its rows, and where its taps lead (the settings screen, the
// accounts list, the cloud screen or the firmware-required screen, help).

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/cloudsync/VLCloudStorageViewController.h"
#include "app/connection/support/DeviceStatusTestSupport.h"
#include "app/foundation/VLAlertManager.h"
#include "app/foundation/VLFileLog.h"
#include "app/http/InFlightTestSupport.h"
#include "app/settings/VLLocalHelpTableViewControlleriPhone.h"
#include "app/settings/VLSettingsMenuTableViewControllerViewController.h"
#include "app/settings/VLSettingsTableViewControlleriPhone.h"
#include "app/settings/VLSettingsTypes.h"
#include "app/settings/support/SettingsTestSupport.h"
#include "app/toolkit/VLAlertConstants.h"
#include "app/toolkit/VLRoutedScreens.h"
#include "app/webservice/VLAdministrationServices.h"
#include "app/webservice/VLFirmwareLoggingAPI.h"
#include "platform/foundation/Home.h"
#include "platform/foundation/PathUtilities.h"
#include "platform/system/Analytics.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Label.h"
#include "platform/ui/MailComposeViewController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TableViewCell.h"

namespace {

using settingstest::call;
using settingstest::Kind;
using Types = std::vector<std::vector<long>>;

// Fixture for the menu tests. A fake status application stands in for the application-wide one
// while a test runs, and navigation holds the stack the menu sits in. menu() fills navigation, or
// a test assigns it itself, and tap() reads it, so one of the two has to happen before the first
// tap.
class SettingsMenuTest : public settingstest::SettingsTest {
protected:
    // The fake goes in after the base fixture is set up and comes out before the base is torn
    // down, so the two steps nest.
    void SetUp() override {
        settingstest::SettingsTest::SetUp();
        VLDeviceStatusApplicationProvider::setCurrent(statusApp);
    }
    void TearDown() override {
        // The provider is static and outlasts the fixture, so the entry is cleared here; otherwise
        // the next test would start with this test's fake.
        VLDeviceStatusApplicationProvider::setCurrent(nullptr);
        settingstest::SettingsTest::TearDown();
    }
    // Shows a new menu and points navigation at its stack; a second call replaces the stack that
    // tap() looks at.
    std::shared_ptr<VLSettingsMenuTableViewControllerViewController> menu() {
        auto screen = VLTableViewControlleriPhone::initWithStyle<VLSettingsMenuTableViewControllerViewController>(
            pf::TableViewStyle::Plain);
        navigation = show(screen);
        // Screens opened from the menu are later compared with this very object, so the check is
        // that the button is handed on, not that an equal one is built.
        screen->navigationItem()->setRightBarButtonItem(done);
        return screen;
    }
    /// The row of the type in the menu's table.
    static pf::IndexPath rowOf(const VLSettingsMenuTableViewControllerViewController& menu, long type) {
        // The position in the tags is the index path: with {{0, 2, 13, 5}, {4, 9, 10}}, type 13
        // gives section 0, row 2 and type 9 gives section 1, row 1. The search returns the first
        // match.
        const auto& tags = menu.datasourceTags();
        for (std::size_t s = 0; s < tags.size(); ++s)
            for (std::size_t r = 0; r < tags[s].size(); ++r)
                if (tags[s][r] == type)
                    return pf::IndexPath::indexPathForRow(static_cast<long>(r), static_cast<long>(s));
        // ADD_FAILURE marks the test as failed but does not stop it, so the caller goes on with a
        // default index path.
        ADD_FAILURE() << "no row of type " << type;
        return {};
    }
    // Selects the row through the table, lets pending work finish and returns the top of the
    // stack. If the tap pushed nothing, that is the screen that was on top before, so callers cast
    // the result to the class they expect and treat null as the wrong screen.
    std::shared_ptr<pf::ViewController> tap(const std::shared_ptr<VLSettingsMenuTableViewControllerViewController>& m,
                                            long type) {
        EXPECT_TRUE(pf::UITestDriver::selectRow(m->tableView(), rowOf(*m, type)));
        pf::UITestDriver::runUntilIdle();
        return navigation->topViewController();
    }

    // GoogleTest builds a new fixture object for each test, so the recorded calls start empty
    // every time.
    std::shared_ptr<dstest::FakeStatusApplication> statusApp = std::make_shared<dstest::FakeStatusApplication>();
    std::shared_ptr<pf::NavigationController> navigation;
    std::shared_ptr<pf::BarButtonItem> done =
        std::make_shared<pf::BarButtonItem>("Done", pf::BarButtonItemStyle::Plain, nullptr);
};

// The second section, which is expected to be the same for every device state; the tests spell out
// just the first one.
const std::vector<long> kOther = {kVLSettingsTypeAbout, kVLSettingsTypeReportProblem, kVLSettingsTypeHelp};

// Runs one table of device states through the static section builder, with no screen on display.
// The numbers in general are setting types in row order, so a changed order fails as well as a
// changed set.
TEST_F(SettingsMenuTest, TheSectionsFollowTheDeviceState) {
    const std::vector<pf::Array> dropbox = {call("getDropboxStatus")};
    // All three calls together give row 11. With the first alone the expected row is 7, and with
    // getCloudsStatus alone there is neither.
    const std::vector<pf::Array> clouds = {call("getDropboxStatus"), call("getCloudsStatus"), call("getCloudAuthUrl")};
    const struct {
        const char* name;
        Kind kind;
        std::vector<pf::Array> calls;
        // accessPoint and router are separate inputs, as a drive can run its own access point and
        // be joined to a router at once; that case expects row 5, while the access point alone
        // does not.
        bool serviceUp, accessPoint, router, internet;
        std::vector<long> general;
        // Passed to use() as its last argument. One case turns it off, and there row 13 drops out:
        // {0, 1, 5} instead of {0, 1, 13, 5}.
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
        {"DLNA drive, cloud status only",
         Kind::marrowind,
         {call("getCloudsStatus")},
         true,
         false,
         true,
         true,
         {0, 1, 13, 5, 8}},
        {"personal-cloud NAS",
         Kind::brisola,
         {call("upload"), call("setMiniDlnaStatus"), call("getDropboxStatus")},
         true,
         true,
         false,
         true,
         {0, 2, 13, 5}},
        {"other NAS", Kind::nas, {call("getVideo")}, true, false, true, true, {0, 3, 5}},
        {"NAS, service down", Kind::nas, {call("upload")}, false, true, false, true, {0, 5}},
    };
    for (const auto& c : cases) {
        // Adds the case name to a failure message, since all cases fail on the same source line.
        SCOPED_TRACE(c.name);
        use(c.kind, c.calls, "MyNAS", c.base);
        // The router flag reaches the code under test as a gateway address. For the drives the
        // first address brings row 5; the NAS cases expect row 5 with either.
        gateway = c.router ? "192.168.7.1" : "172.25.0.1";
        manager->setIsAPMode(c.accessPoint);
        manager->setInternetReachable(c.internet);
        // Called just for the down cases; the others run with the state that use() leaves. With
        // the service down, rows 1, 2, 3 and 13 are gone even for the NAS that has upload.
        if (!c.serviceUp) manager->setServiceOK(0);
        // Tracing the cloud cases: a DLNA drive on a router with all three cloud calls and
        // internet gives {0, 1, 13, 5, 8, 11}; take the internet away and just 11 disappears.
        EXPECT_EQ(VLSettingsMenuTableViewControllerViewController::settingsTypesForCurrentDevice(),
                  (Types{c.general, kOther}));
    }
}

TEST_F(SettingsMenuTest, RowsShowTheTypesTextsAndOnlyScreensHaveADisclosure) {
    use(Kind::brisola, {call("upload")}, "Attic");
    manager->setInternetReachable(false);
    auto screen = menu();
    // Fatal on mismatch, because the rows looked up below have to exist in these tags.
    ASSERT_EQ(screen->datasourceTags(), (Types{{0, 2, 13, 5}, kOther}));
    auto table = screen->tableView();
    EXPECT_EQ(table->numberOfSections(), 2);
    const std::vector<std::pair<long, const char*>> rows = {
        {0, "Application Settings"}, {2, "Fenwold Files"}, {13, "Auto Upload"}, {5, "Remote Access"}, {4, "About"},
        {9, "Report a Problem"},     {10, "Help"}};
    for (const auto& [type, title] : rows) {
        SCOPED_TRACE(title);
        // The cell is asked from the screen itself, so the check does not depend on which rows the
        // table has on display.
        auto cell = screen->cellForRowAtIndexPath(table, rowOf(*screen, type));
        EXPECT_EQ(cell->textLabel()->text(), title);
        EXPECT_EQ(cell->detailTextLabel()->text(), descriptionForSettingsType(type));
        // These two rows start an action, a mail or the help, instead of pushing a settings
        // screen, so they carry no arrow.
        const bool screenRow = type != kVLSettingsTypeReportProblem && type != kVLSettingsTypeHelp;
        EXPECT_EQ(cell->accessoryType(), screenRow ? pf::TableViewCellAccessoryType::DisclosureIndicator
                                                   : pf::TableViewCellAccessoryType::None);
        EXPECT_EQ(*screen->heightForRowAtIndexPath(table, rowOf(*screen, type)), 60);
    }
    EXPECT_EQ(*screen->heightForHeaderInSection(table, 1), 40);
    auto header = std::dynamic_pointer_cast<pf::TableViewCell>(screen->viewForHeaderInSection(table, 0));
    // The header is built from a table cell; the cast result is used right away, so a null has to
    // end the test here.
    ASSERT_TRUE(header);
    EXPECT_EQ(header->textLabel()->text(), "General");
    // As the header is a cell, it must refuse touches or it could react like a row.
    EXPECT_FALSE(header->isUserInteractionEnabled());
    header = std::dynamic_pointer_cast<pf::TableViewCell>(screen->viewForHeaderInSection(table, 1));
    EXPECT_EQ(header->textLabel()->text(), "Other");
    EXPECT_EQ(screen->navigationItem()->backBarButtonItem()->title(), "Settings");

    // Another NAS is named after the device; types 1 and 3 read its name.
    use(Kind::nas, {}, "Cellar");
    EXPECT_EQ(titleForSettingsType(kVLSettingsTypeNAS, true), "Cellar Settings");
    EXPECT_EQ(titleForSettingsType(kVLSettingsTypeDevice, false), "Cellar Settings");
    // A number that is no known type yields an empty title, not a failure.
    EXPECT_EQ(titleForSettingsType(99, true), "");
    EXPECT_EQ(imageNameForSettingsType(kVLSettingsTypeHelp), "_icon_settings_help");
    // The list follows the device only when the menu comes on screen.
    EXPECT_EQ(screen->datasourceTags(), (Types{{0, 2, 13, 5}, kOther}));
    // The device was switched above, yet the tags still describe the old one until this call
    // rebuilds them. Type 2 then gives way to 3, and 13 is gone for this NAS, which is set up with
    // no calls.
    screen->viewWillAppear(false);
    EXPECT_EQ(screen->datasourceTags(), (Types{{0, 3, 5}, kOther}));
}

// One menu is kept through three device set-ups. After each tap the stack is popped back to the
// menu, since the next tap judges its result by the top of the stack.
TEST_F(SettingsMenuTest, TapsOpenTheSettingsScreenOfTheTypeTheAccountsListAndTheCloudScreens) {
    use(Kind::marrowind, {call("getDropboxStatus"), call("getCloudsStatus"), call("getCloudAuthUrl"),
                          call("authorizeCloudService", "1")});
    manager->setInternetReachable(true);
    auto screen = menu();
    // The L suffix makes the list hold long, the type that tap() and type() work with. These five
    // types share one screen class and differ in the type it is given.
    for (long type : {0L, 1L, 13L, 8L, 4L}) {
        SCOPED_TRACE(type);
        auto opened = std::dynamic_pointer_cast<VLSettingsTableViewControlleriPhone>(tap(screen, type));
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened->type(), type);
        // Of the types tapped here, 13 alone expects the grouped style.
        EXPECT_EQ(opened->tableView()->style(), type == 13 ? pf::TableViewStyle::Grouped : pf::TableViewStyle::Plain);
        EXPECT_TRUE(opened->hidesBottomBarWhenPushed());
        EXPECT_EQ(opened->navigationItem()->rightBarButtonItem(), done);
        // Without the pop the next screen would be opened from a menu that is still covered by
        // this one.
        navigation->popToRootViewControllerAnimated(false);
        pf::UITestDriver::runUntilIdle();
    }
    auto accounts = std::dynamic_pointer_cast<VLRemoteAccessTableViewController>(tap(screen, 5));
    ASSERT_TRUE(accounts);
    EXPECT_EQ(accounts->title(), "Remote Access");
    EXPECT_EQ(accounts->navigationItem()->rightBarButtonItem(), done);
    navigation->popToRootViewControllerAnimated(false);

    // Cloud authorisation older than its second revision needs new firmware.
    EXPECT_TRUE(VLSettingsMenuTableViewControllerViewController::shouldDisplayUpdateFWScreenForCloud());
    // The row itself is present at revision "1"; what changes with the revision is where its tap
    // leads.
    auto firmware = std::dynamic_pointer_cast<VLSettingsUpdateFWForCloudServicesViewController>(tap(screen, 11));
    ASSERT_TRUE(firmware);
    EXPECT_EQ(firmware->nibName(), "VLSettingsUpdateFWForCloudServicesViewController");
    navigation->popToRootViewControllerAnimated(false);

    // Revision "10.0" is later than "2": the cloud screen.
    use(Kind::marrowind, {call("getDropboxStatus"), call("getCloudsStatus"), call("getCloudAuthUrl"),
                          call("authorizeCloudService", "10.0")});
    // The revisions have to be compared as numbers: as text "10.0" sorts before "2", because '1'
    // is less than '2', and the firmware screen would be shown by mistake.
    EXPECT_FALSE(VLSettingsMenuTableViewControllerViewController::shouldDisplayUpdateFWScreenForCloud());
    screen->viewWillAppear(false);
    auto cloud = std::dynamic_pointer_cast<VLCloudStorageViewController>(tap(screen, 11));
    ASSERT_TRUE(cloud);
    EXPECT_EQ(cloud->tableView()->style(), pf::TableViewStyle::Plain);
    EXPECT_TRUE(cloud->hidesBottomBarWhenPushed());
    navigation->popToRootViewControllerAnimated(false);

    // The older device API: Dropbox only.
    use(Kind::marrowind, {call("getDropboxStatus")});
    // Rebuilds the rows for the new set-up. The old tags hold 11 and not 7, so without this call
    // the lookup of type 7 would fail.
    screen->viewWillAppear(false);
    EXPECT_TRUE(std::dynamic_pointer_cast<VLCloudStorageViewController>(tap(screen, 7)));
}

TEST_F(SettingsMenuTest, HelpOpensAtOnceOfflineElseAfterTheInternetCheck) {
    use(Kind::drive);
    manager->setInternetReachable(false);
    // The menu is presented over this controller, not made the root, so that the test can look for
    // the help on the presenter.
    auto presenter = pf::ViewController::create();
    pf::UITestDriver::showRoot(presenter);
    auto screen = VLTableViewControlleriPhone::initWithStyle<VLSettingsMenuTableViewControllerViewController>(
        pf::TableViewStyle::Plain);
    navigation = pf::NavigationController::create(screen);
    presenter->presentViewController(navigation, false);
    pf::UITestDriver::runUntilIdle();
    // Drops the requests made while the menu came up, so the search for the check at the end sees
    // just later ones.
    device.clearRequests();
    tap(screen, kVLSettingsTypeHelp);
    EXPECT_TRUE(settingstest::presentedOfClass<VLLocalHelpTableViewControlleriPhone>(presenter));
    // Offline, the local help is shown and the status application is not asked to do anything.
    EXPECT_TRUE(statusApp->calls.empty());

    // With the internet the check runs first (one HEAD to the support site) and then help opens.
    pf::UserDefaults::standardUserDefaults()->setObject(pf::Value(device.address()),
                                                        VLPelloranConnectionManager::kSupportSiteHostKey);
    manager->setInternetReachable(true);
    screen->handleRowSelectionAtIndexPath(rowOf(*screen, kVLSettingsTypeHelp));
    // The check is answered asynchronously, so the test waits for the first recorded call; the
    // comparison after it then shows there was exactly one.
    ASSERT_TRUE(until([&] { return !statusApp->calls.empty(); }));
    EXPECT_EQ(statusApp->calls, std::vector<std::string>{"help"});
    bool checked = false;
    // Collects over all requests, as others may have reached the device before or after the check.
    for (const auto& r : device.requests()) checked |= r.path == VLPelloranConnectionManager::kInternetCheckPath;
    EXPECT_TRUE(checked);
}

TEST_F(SettingsMenuTest, TheLanguageChangeRetitlesAndRebuilds) {
    use(Kind::drive);
    auto screen = menu();
    EXPECT_EQ(screen->title(), "Settings");
    EXPECT_EQ(screen->trackedScreenName(), "Settings");
    // The notification's name is arbitrary, as the handler is called directly and not through a
    // notification centre.
    screen->languageChanged(pf::Notification("x"));
    EXPECT_EQ(screen->navigationItem()->title(), "Settings");
    EXPECT_EQ(screen->datasourceTags().size(), 2u);
    EXPECT_EQ(screen->preferredContentSize().width, 550);
}

/// The device-file download the firmware-log reply asks for: fetched from
/// the device itself, then handed to the application delegate's mail.
struct ArchiveDownloader : VLNetworkManagerState {
    // Not owned. It points at the fixture's device, so it must be set before a download starts,
    // and the downloader must not be used after the fixture is gone.
    pftest::SimDevice* device = nullptr;
    std::shared_ptr<VLPelloranAppDelegate> delegate;
    // Has to exist already, as opening an output stream does not create directories.
    std::string folder;
    std::vector<std::string> urls;
    void downloadFileFromURL(const std::string& url) override {
        // Recorded before the fetch, so a test can check both the address and the number of
        // downloads.
        urls.push_back(url);
        const auto reply = device->get(url);
        // The file keeps the name it has on the device: "/static/Data/Logs/A1.tar.gz" becomes
        // A1.tar.gz in the folder, which is also the attachment name expected later.
        const std::string path = folder + "/" + pf::lastPathComponent(url);
        // The stream is a temporary that is closed at the end of this statement, so the whole file
        // is on disk before the delegate gets its path.
        std::ofstream(path, std::ios::binary) << reply.body;
        delegate->presentMailViewControllerWithAttachmentPath(path);
    }
};

// Follows a report from the tap to the composed mail: the menu closes, the overlay appears, the
// device is polled, the archive is downloaded and attached. Then it searches the log attachment
// and the analytics for the planted values.
TEST_F(SettingsMenuTest, AProblemReportMailCarriesTheDevicesLogArchive) {
    use(Kind::drive, {call("getLogs")});
    settingstest::LaunchedDelegate app;
    app.launch();
    // Secrets the report must not carry: the relay password and a web-access token.
    VLRemoteAccessConnectionManager::sharedInstance()->setUsername(std::string("anna@example.test"));
    VLRemoteAccessConnectionManager::sharedInstance()->setPassword(std::string("s3cr3t-Pa55"));
    // The space after \x8b matters: a hex escape takes in every hex digit that follows, so an f
    // directly behind it would become part of the number.
    const std::string archive = "\x1f\x8b firmware log archive of the drive";
    const std::string data = device.library()["folder"].stringValue() + "/Data/Logs";
    std::filesystem::create_directories(data);
    // Three archives with the same content; the report is expected to fetch A1 and leave the other
    // two.
    for (int i = 1; i <= 3; ++i)
        std::ofstream(data + "/A" + std::to_string(i) + ".tar.gz", std::ios::binary) << archive;
    device.familyControl(
        "maintenance",
        pf::Dictionary{{"reset", true}, {"archivePolls", 0}, {"fileSize", std::to_string(archive.size())}});
    auto downloader = std::make_shared<ArchiveDownloader>();
    downloader->device = &device;
    downloader->delegate = app.delegate;
    downloader->folder = pf::Home::temporaryDirectory();
    // Kept so that the provider can be put back at the end; it is static and would otherwise go on
    // holding a downloader that points at this test's device.
    const auto stateBefore = VLNetworkManagerStateProvider::current();
    VLNetworkManagerStateProvider::setCurrent(downloader);
    pf::MailComposeViewController::setCanSendMail(true);
    // The file log holds what slipped into it.
    std::filesystem::create_directories(pf::stringByDeletingLastPathComponent(LogFileName()));
    std::ofstream(LogFileName(), std::ios::app) << "relay sign-in password=hunter2 token=t/k+n=1\n";

    // The menu presented over the root screen; the report dismisses it first.
    const auto root = app.delegate->currentViewController();
    auto screen = VLTableViewControlleriPhone::initWithStyle<VLSettingsMenuTableViewControllerViewController>(
        pf::TableViewStyle::Plain);
    navigation = pf::NavigationController::create(screen);
    root->presentViewController(navigation, false);
    pf::UITestDriver::runUntilIdle();
    ASSERT_TRUE(pf::UITestDriver::selectRow(screen->tableView(), rowOf(*screen, kVLSettingsTypeReportProblem)));
    pf::UITestDriver::advance(1);
    pf::UITestDriver::runUntilIdle();
    EXPECT_NE(root->presentedViewController(), navigation);
    const auto overlay = app.delegate->activityIndicatorView();
    ASSERT_TRUE(overlay);
    // The overlay belongs to the root's view, since the menu it was started from has been
    // dismissed.
    EXPECT_EQ(overlay->superview(), root->view());
    EXPECT_FALSE(overlay->closeButton()->isHidden());

    // The archive is asked for, polled every 3 s until it is built, fetched and attached.
    const auto logRequests = [&] {
        // The running count serves twice: to see the first request, and in the loop to tell a new
        // poll from the earlier ones.
        std::size_t n = 0;
        for (const auto& r : device.requests()) n += r.endpoint == "getLogs.psp" ? 1 : 0;
        return n;
    };
    ASSERT_TRUE(until([&] { return logRequests() == 1; }));
    // At most three rounds, so a mail that does not come ends in a failed assertion below and not
    // in an endless loop.
    for (int poll = 0; poll < 3 && !app.delegate->isDuringMailPresentation(); ++poll) {
        // Read before the clock moves; the wait at the end of the round needs a strictly larger
        // count, which an old request cannot satisfy.
        const std::size_t before = logRequests();
        // The answer handled before the clock moves: moved first, it could time the poll out.
        ASSERT_TRUE(rqetest::untilAnswered());
        pf::test::runUntilIdle();
        // The last answer may have brought up the mail, and then no further poll is due to wait
        // for.
        if (app.delegate->isDuringMailPresentation()) break;
        pf::test::advance(VLFirmwareLoggingAPI::kArchivePollInterval);
        // Either outcome ends the wait: one more poll, or a mail that came up without needing it.
        ASSERT_TRUE(until([&] { return logRequests() > before || app.delegate->isDuringMailPresentation(); }));
    }
    ASSERT_TRUE(rqetest::untilAnswered());
    pf::test::runUntilIdle();
    ASSERT_TRUE(app.delegate->isDuringMailPresentation());
    ASSERT_EQ(downloader->urls, std::vector<std::string>{"/static/Data/Logs/A1.tar.gz"});
    auto composer = settingstest::presentedOfClass<pf::MailComposeViewController>(root);
    ASSERT_TRUE(composer);
    const auto& attachments = composer->message().attachments;
    // Fatal, because both entries are indexed below.
    ASSERT_EQ(attachments.size(), 2u);
    EXPECT_EQ(attachments[0].fileName, "Media_App.txt");
    EXPECT_EQ(attachments[1].fileName, "A1.tar.gz");
    // Compares the bytes, so the archive must come through the download, the temporary file and
    // the attachment unchanged.
    EXPECT_EQ(std::string(attachments[1].data.begin(), attachments[1].data.end()), archive);
    EXPECT_FALSE(app.delegate->activityIndicatorView());

    // U8: no password or token in the attachment, the log or the analytics.
    const std::string log(attachments[0].data.begin(), attachments[0].data.end());
    std::vector<std::string> analytics;
    // The delegate's second tracker is searched too; one that is null is skipped.
    for (const auto& tracker : {pf::Analytics::defaultTracker(), app.delegate->googleDataFormatTracker()})
        if (tracker)
            for (const auto& hit : tracker->sentHits()) {
                analytics.push_back(hit.category + hit.action + hit.label);
                for (const auto& [k, v] : hit.fields) analytics.push_back(k + v);
            }
    // Shows that the planted line did reach the attachment. Without this, an empty log would pass
    // the searches that follow.
    EXPECT_NE(log.find("relay sign-in"), std::string::npos);
    for (const std::string& secret : {std::string("s3cr3t-Pa55"), std::string("hunter2"), std::string("t/k+n=1")}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
        for (const auto& line : analytics) EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
    // Closes the mail, and the clock is moved on for the dismissal before the provider and the
    // delegate are taken down.
    EXPECT_TRUE(composer->userCancel());
    pf::UITestDriver::advance(1);
    VLNetworkManagerStateProvider::setCurrent(stateBefore);
    app.shutdown();
}

// The drive is set up without getLogs, so the two early ends of a report can be checked in turn:
// no mail account, then no archive to wait for.
TEST_F(SettingsMenuTest, AProblemReportWithoutMailOrWithoutDeviceLogs) {
    use(Kind::drive);
    settingstest::LaunchedDelegate app;
    app.launch();
    const auto root = app.delegate->currentViewController();
    auto screen = menu();
    // No mail account: the alert, nothing else.
    pf::MailComposeViewController::setCanSendMail(false);
    // Empties the shared queue first, so the comparison below shows that the tap raised exactly
    // this one alert.
    VLAlertManager::sharedManager()->discardAllAlerts();
    screen->handleRowSelectionAtIndexPath(rowOf(*screen, kVLSettingsTypeReportProblem));
    pf::UITestDriver::runUntilIdle();
    std::vector<long> tags;
    for (const auto& alert : VLAlertManager::sharedManager()->alertQueue()) tags.push_back(alert->alertTag());
    EXPECT_EQ(tags, std::vector<long>{kVLAlertTagCantSendEmail});
    VLAlertManager::sharedManager()->discardAllAlerts();
    EXPECT_FALSE(app.delegate->isDuringMailPresentation());
    // No overlay means that no log request was left running behind the alert.
    EXPECT_FALSE(app.delegate->activityIndicatorView());
    // The device keeps no logs: the mail at once, without an archive.
    pf::MailComposeViewController::setCanSendMail(true);
    screen->handleRowSelectionAtIndexPath(rowOf(*screen, kVLSettingsTypeReportProblem));
    // Letting pending work finish is enough here; the clock is not moved, as there is no poll to
    // wait for.
    pf::UITestDriver::runUntilIdle();
    EXPECT_TRUE(app.delegate->isDuringMailPresentation());
    EXPECT_FALSE(app.delegate->activityIndicatorView());
    auto composer = settingstest::presentedOfClass<pf::MailComposeViewController>(root);
    ASSERT_TRUE(composer);
    // Accepts a mail with no attachment at all; what it rules out is any file other than the
    // application's log.
    for (const auto& attachment : composer->message().attachments) EXPECT_EQ(attachment.fileName, "Media_App.txt");
    EXPECT_TRUE(composer->userCancel());
    pf::UITestDriver::advance(1);
    // The flag has to be cleared after a cancel as well, once the dismissal has had time to run.
    EXPECT_FALSE(app.delegate->isDuringMailPresentation());
    app.shutdown();
}

}  // namespace
