// The settings screen: its sections per settings type for device states
// made on the simulated device, the capacity row, the automatic-upload
// footers, rebuilds on the observed device state, the tap gate while the
// service is down, and the power screen's busy overlay.

#include <gtest/gtest.h>

#include "app/foundation/NSString_Additions+SettingsKeys.h"
#include "app/settings/VLSelectorTableViewControlleriPhone.h"
#include "app/settings/VLSettingsAcknowledgementsViewController.h"
#include "app/settings/VLSettingsTableViewCell.h"
#include "app/settings/VLSettingsTableViewControlleriPhone.h"
#include "app/settings/VLSettingsTypes.h"
#include "app/settings/support/SettingsTestSupport.h"
#include "platform/media/PhotoLibrary.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/TextMetrics.h"

namespace {

using settingstest::call;
using settingstest::Kind;
using Sections = std::vector<std::vector<long>>;

/// Records the row types whose taps got through the service gate.
class GateRecordingScreen : public VLSettingsTableViewControlleriPhone {
public:
    using VLSettingsTableViewControlleriPhone::VLSettingsTableViewControlleriPhone;
    // The row type is noted before the base class acts on it. The real action still runs, so a tap
    // that gets through may open a sheet or a screen over the list.
    void handleTapOnRowType(long rowType) override {
        passed.push_back(rowType);
        VLSettingsTableViewControlleriPhone::handleTapOnRowType(rowType);
    }
    // In the order of the taps and not cleared between them, so each round of taps needs a new
    // screen.
    std::vector<long> passed;
};

class SettingsScreenTest : public settingstest::SettingsTest {
protected:
    // The style goes in at creation and the type right after it, before the screen is shown. The
    // screen has no navigation around it until a test calls show().
    template <class T = VLSettingsTableViewControlleriPhone>
    std::shared_ptr<T> screen(long type, pf::TableViewStyle style = pf::TableViewStyle::Plain) {
        auto made = VLTableViewControlleriPhone::initWithStyle<T>(style);
        made->setType(type);
        return made;
    }
    // The keys are section numbers written as text, so they become indexes here and the rows can
    // be compared in order. A gap in the numbering fails the test: with two sections keyed "0" and
    // "2", at(2) throws on a vector of size 2.
    static Sections sectionsOf(const VLSettingsTableViewControlleriPhone::DataSource& dataSource) {
        Sections out(dataSource.size());
        for (const auto& [key, rows] : dataSource) out.at(static_cast<std::size_t>(std::stol(key))) = rows;
        return out;
    }
    // Makes a new screen on each call and asks it for its sections without showing it, so the
    // result follows the device state at that moment.
    Sections sectionsFor(long type) { return sectionsOf(screen(type)->getDataSourceDictionary()); }
    /// The disks the device reports, one per partition: free, total, used bytes and percent used.
    void disks(const std::vector<std::array<double, 4>>& figures) {
        // The partitions are named from 1 ("Disk1", "Disk2"). This changes only what the simulated
        // device will report; the app's own figures stay as they are until it asks for the
        // statistics again.
        pf::Array list;
        for (std::size_t i = 0; i < figures.size(); ++i)
            list.push_back(pf::Value(pf::Dictionary{{"partition", "Disk" + std::to_string(i + 1)},
                                                    {"free", figures[i][0]},
                                                    {"total", figures[i][1]},
                                                    {"used", figures[i][2]},
                                                    {"percent_used", figures[i][3]}}));
        device.familyControl("settings", pf::Dictionary{{"disks", pf::Value(list)}});
    }
    // Hands the manager a good ping result directly, with the encryption value on or off. Being a
    // good ping, it also brings the service back up after setServiceOK(0). The pings are cancelled
    // afterwards, as an answer from the device would put its own encryption value in place of this
    // one.
    void secured(bool on) {
        pf::Dictionary ping = nettest::goodPing(revisionOf(kind_));
        ping.set(kVLPingAPIEncryptionKey, on ? 2 : 0);
        manager->startPingRequestFinishedWithResult(ping);
        net->cancelPing();
        net->cancelWakeUpPing();
    }
    // Notes the kind before passing everything on, because secured() builds its ping with the
    // revision of that kind. Going past this method to the base class would leave secured() with
    // the previous kind.
    void use(Kind kind, const std::vector<pf::Array>& calls = {}, const std::string& ssid = "MyNAS") {
        kind_ = kind;
        settingstest::SettingsTest::use(kind, calls, ssid);
    }
    Kind kind_ = Kind::drive;
    // 1073741824 bytes, held as a double so that fractions such as 12.5 * kGiB can be written for
    // the disk figures.
    static constexpr double kGiB = 1 << 30;
};

// In the expected values the outer position is the section and the inner numbers are its row
// types. The device screen's texts, tested below, give the key to type 1: 5 is the name, 2 shut
// down, 1 restart, 3 factory reset, 6 the Wi-Fi password switch, 8 the password change and 32
// Advanced.
TEST_F(SettingsScreenTest, TheSectionsOfEachType) {
    const std::vector<pf::Array> rebuild = {call("upload"), call("rebuildDatabase"), call("restoreFactory")};
    // The rebuildDatabase call goes with row 30 in type 1: the same drive given no calls has the
    // other seven rows without it.
    use(Kind::drive, {call("rebuildDatabase"), call("getHDDStat")});
    secured(true);
    EXPECT_EQ(sectionsFor(0), (Sections{{15}, {9}, {22}}));
    EXPECT_EQ(sectionsFor(1), (Sections{{5}, {2}, {1}, {3}, {30}, {6}, {8}, {32}}));
    EXPECT_EQ(sectionsFor(4), (Sections{{15}, {4}, {14}, {13}, {11}, {37}}));
    secured(false);
    // Without encryption there is no password to change, so row 8 goes and Advanced (32) moves up
    // from section 7 to section 6.
    EXPECT_EQ(sectionsFor(1), (Sections{{5}, {2}, {1}, {3}, {30}, {6}, {32}}));
    manager->setServiceOK(0);
    // With the service down Advanced goes as well. Type 4 keeps only its first and last rows,
    // while type 0 stays whole.
    EXPECT_EQ(sectionsFor(1), (Sections{{5}, {2}, {1}, {3}, {30}, {6}}));
    EXPECT_EQ(sectionsFor(4), (Sections{{15}, {37}}));
    EXPECT_EQ(sectionsFor(0), (Sections{{15}, {9}, {22}}));
    // A type the screen does not know gives no sections at all and is not an error.
    EXPECT_TRUE(sectionsFor(99).empty());

    // The personal-cloud NAS without the offer starts with Rebuild Database; no firmware row on it.
    use(Kind::brisola, rebuild);
    EXPECT_EQ(sectionsFor(2), (Sections{{30}, {3}, {32}}));
    EXPECT_EQ(sectionsFor(3), (Sections{{30}, {3}, {32}}));
    EXPECT_EQ(sectionsFor(4), (Sections{{15}, {4}, {37}}));
    // Another NAS, without the gates.
    use(Kind::nas, {call("upload")});
    EXPECT_EQ(sectionsFor(3), (Sections{{32}}));
    EXPECT_EQ(sectionsFor(1), (Sections{{2}, {1}, {3}, {32}}));
    // Advanced was the only row of type 3 here, and it depends on the service, so nothing is left.
    manager->setServiceOK(0);
    EXPECT_TRUE(sectionsFor(3).empty());

    // Power: the DLNA and SAMBA rows only while eco mode is on.
    use(Kind::marrowind);
    // This type puts all its rows in one section. Rows 25 and 26 come in the middle, so row 27 is
    // at index 2 without them and at index 4 with them.
    EXPECT_EQ(sectionsFor(8), (Sections{{23, 24, 27, 28}}));
    VLDataManager::sharedInstance()->setEconoModeOperationStatusItem(
        VLAllEcoModeOperationStatusItem::initWithEcoModeStatus(true, false, true));
    EXPECT_EQ(sectionsFor(8), (Sections{{23, 24, 25, 26, 27, 28}}));

    // Automatic upload: one section until it is on and the photo library may be read.
    auto defaults = pf::UserDefaults::standardUserDefaults();
    // The switch and the photo permission are both set explicitly, since either one alone leaves a
    // single section: off and authorized gives one, on and authorized three, on and denied one
    // again.
    defaults->setBool(false, userDefaultsAutoUploadEnabledKey());
    pf::PhotoLibrary::setAuthorizationStatus(pf::PhotoAuthorizationStatus::Authorized);
    EXPECT_EQ(sectionsFor(13), (Sections{{34}}));
    defaults->setBool(true, userDefaultsAutoUploadEnabledKey());
    EXPECT_EQ(sectionsFor(13), (Sections{{34}, {35}, {36}}));
    pf::PhotoLibrary::setAuthorizationStatus(pf::PhotoAuthorizationStatus::Denied);
    EXPECT_EQ(sectionsFor(13), (Sections{{34}}));
}

TEST_F(SettingsScreenTest, RowTextsOfTheDeviceScreen) {
    use(Kind::drive, {}, "Skiff");
    secured(true);
    auto s = screen(1);
    show(s);
    auto table = s->tableView();
    // Asks the screen itself for the cell, so each call reads the device state of that moment. A
    // row without a detail label and a row with an empty one both end in a bare "|".
    const auto text = [&](long section) {
        auto cell = s->cellForRowAtIndexPath(table, pf::IndexPath::indexPathForRow(0, section));
        return cell->textLabel()->text() + "|" + (cell->detailTextLabel() ? cell->detailTextLabel()->text() : "");
    };
    EXPECT_EQ(text(0), "Change Name|Skiff");
    EXPECT_EQ(text(1), "Shut Down|");
    EXPECT_EQ(text(2), "Restart|");
    EXPECT_EQ(text(3), "Reset to Factory Defaults|");
    // The detail names what a tap would do, not the present state: OFF while there is a password,
    // and ON after secured(false) below.
    EXPECT_EQ(text(4), "Turn Wi-Fi password|OFF");
    EXPECT_EQ(text(5), "Change Wi-Fi password|");
    EXPECT_EQ(text(6), "Advanced|");
    EXPECT_EQ(s->cellForRowAtIndexPath(table, pf::IndexPath::indexPathForRow(0, 2))->tag(), kVLSettingsRowRestart);
    EXPECT_EQ(s->title(), "Skiff Settings");
    EXPECT_EQ(s->trackedScreenName(), "Skiff Settings");
    EXPECT_EQ(*s->heightForHeaderInSection(table, 0), 40);
    EXPECT_EQ(*s->heightForHeaderInSection(table, 1), 0);
    EXPECT_EQ(*s->heightForFooterInSection(table, 0), 0);
    EXPECT_EQ(*s->heightForRowAtIndexPath(table, pf::IndexPath::indexPathForRow(0, 0)), 60);
    // Only the row after the switch disappears, so the switch is still at section 4 when it is
    // read again.
    secured(false);
    EXPECT_EQ(text(4), "Turn Wi-Fi password|ON");
    EXPECT_EQ(screen(99)->title(), "General");
}

TEST_F(SettingsScreenTest, TheCapacityRowWaitsForTheDiskStatisticsAndSizesToItsText) {
    use(Kind::drive);
    // The disk is reported as 25 percent used, and the text turns that round into the share that
    // is free, 75.
    partitions(1);
    disks({{12.5 * kGiB, 16.67 * kGiB, 4.17 * kGiB, 25}});
    auto about = screen(4);
    show(about);  // comes on screen: the disk statistics are asked for
    const auto capacityRow = pf::IndexPath::indexPathForRow(0, 4);
    // Stops the test here if the sections have shifted, since every later check uses this fixed
    // position.
    ASSERT_EQ(about->rowTypeAtIndexPath(capacityRow), kVLSettingsRowCapacity);
    // The free space turns positive when the statistics have arrived, so the figures given to
    // disks() must not have 0 free. The idle run after it lets the screen take them in.
    ASSERT_TRUE(until([&] { return VLDataManager::sharedInstance()->partitionItem()->freeSpace() > 0; }));
    pf::test::runUntilIdle();
    EXPECT_EQ(VLSettingsTableViewControlleriPhone::capacityText(), "Storage 12.50 GB available (75%) \n4.17 GB used");
    auto cell = std::dynamic_pointer_cast<VLSettingsTableViewCell>(
        about->cellForRowAtIndexPath(about->tableView(), capacityRow));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->settingsTextLabel()->text(), "Capacity");
    const auto& detail = cell->settingsDetailTextLabel();
    // Measures the text as wide as the screen's view, with a height of 9999 that stands for no
    // limit. The label must have just this height, or its second line would be cut or leave a gap.
    const pf::Rect needed = pf::boundingRectWithSize(
        detail->text(), {about->view()->bounds().size.width, 9999},
        pf::kStringDrawingUsesLineFragmentOrigin | pf::kStringDrawingUsesFontLeading, *detail->font());
    EXPECT_EQ(detail->frame().size.height, needed.size.height);
    // Keeps the comparison above from passing on two heights of 0.
    EXPECT_GT(needed.size.height, 0);
    EXPECT_FALSE(cell->activityIndicator()->isAnimating());
    EXPECT_EQ(*about->heightForRowAtIndexPath(about->tableView(), capacityRow), 90);

    // Three partitions: one paragraph each; 3 x 60 + 25 on a phone, 3 x 50 + 25 on a tablet.
    partitions(3);
    // Only the device has the new figures so far. The cell asked for next therefore shows its
    // waiting state: a single space as text and a running indicator.
    disks({{1 * kGiB, 4 * kGiB, 3 * kGiB, 75}, {2 * kGiB, 4 * kGiB, 2 * kGiB, 50}, {3 * kGiB, 4 * kGiB, 1 * kGiB, 25}});
    auto cellWaiting = std::dynamic_pointer_cast<VLSettingsTableViewCell>(
        about->cellForRowAtIndexPath(about->tableView(), capacityRow));
    EXPECT_EQ(cellWaiting->settingsDetailTextLabel()->text(), " ");
    EXPECT_TRUE(cellWaiting->activityIndicator()->isAnimating());
    // Coming on screen again is what asks for the statistics a second time.
    about->viewWillAppear(false);
    ASSERT_TRUE(until([&] { return VLDataManager::sharedInstance()->partitions()[2]->freeSpace() > 0; }));
    pf::test::runUntilIdle();
    EXPECT_EQ(VLSettingsTableViewControlleriPhone::capacityText(),
              "Partition 1 :\nStorage 1.00 GB available (25%) \n3.00 GB used \n\n"
              "Partition 2 :\nStorage 2.00 GB available (50%) \n2.00 GB used \n\n"
              "Partition 3 :\nStorage 3.00 GB available (75%) \n1.00 GB used \n\n");
    EXPECT_EQ(*about->heightForRowAtIndexPath(about->tableView(), capacityRow), 205);
    // The height is worked out at each call, so the same screen answers for a tablet as soon as
    // the device's idiom changes.
    pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Pad);
    EXPECT_EQ(*about->heightForRowAtIndexPath(about->tableView(), capacityRow), 175);
    // One partition or none does not follow the sum above. On the phone 1 x 60 + 25 would give 85,
    // but the row is 90 high, and 0 partitions also give 90, not 25.
    EXPECT_EQ(VLSettingsTableViewControlleriPhone::heightForHDDStatisticsCell(1, true), 80);
    EXPECT_EQ(VLSettingsTableViewControlleriPhone::heightForHDDStatisticsCell(0, false), 90);
}

TEST_F(SettingsScreenTest, TheAutomaticUploadFooters) {
    use(Kind::drive);
    // The footers name this album, so the texts of sections 0 and 2 below both depend on it.
    net->currentAssetCollectionName = "Camera Roll";
    // The switch and the permission are both needed for the three sections; with one missing there
    // would be a single section and a single footer.
    pf::UserDefaults::standardUserDefaults()->setBool(true, userDefaultsAutoUploadEnabledKey());
    pf::PhotoLibrary::setAuthorizationStatus(pf::PhotoAuthorizationStatus::Authorized);
    auto upload = screen(13, pf::TableViewStyle::Grouped);
    show(upload);
    auto table = upload->tableView();
    ASSERT_EQ(table->numberOfSections(), 3);
    // One height per section, in order; the loop indexes it by the section number, so it needs as
    // many entries as the table has sections.
    const double heights[] = {95, 55, 75};
    for (long section = 0; section < 3; ++section)
        EXPECT_EQ(*upload->heightForFooterInSection(table, section), heights[section]) << section;
    auto footer = upload->viewForFooterInSection(table, 0);
    // Here the footer is a container with the label inside it, which lets the label be inset by 10
    // while the footer keeps the table's full width. For other types the label itself is the
    // footer view.
    ASSERT_EQ(footer->subviews().size(), 1u);
    auto label = std::dynamic_pointer_cast<pf::Label>(footer->subviews()[0]);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(),
              "Your Photos and Videos from your Camera Roll will be automatically uploaded to your storage device. "
              "Requires more than 1 GB of free space on your iOS device");
    EXPECT_EQ(label->frame().origin.x, 10);
    EXPECT_EQ(footer->frame().size.width, table->bounds().size.width);
    EXPECT_EQ(label->font()->pointSize(), pf::Font::systemFontSize());
    EXPECT_NE(std::dynamic_pointer_cast<pf::Label>(upload->viewForFooterInSection(table, 2)->subviews()[0])
                  ->text()
                  .find("Camera Roll will be deleted"),
              std::string::npos);
    // Other types: an empty label, 0 high.
    auto other = screen(0);
    show(other);
    EXPECT_EQ(*other->heightForFooterInSection(other->tableView(), 0), 0);
    EXPECT_TRUE(std::dynamic_pointer_cast<pf::Label>(other->viewForFooterInSection(other->tableView(), 0)));
}

TEST_F(SettingsScreenTest, ObservedDeviceStateRebuildsAtOnceKeepingTheVerticalOffset) {
    use(Kind::drive);
    // Sets the start state before the screen is made: six sections, with Advanced (32) as the last
    // one.
    secured(false);
    auto device1 = screen(1);
    show(device1);
    auto table = device1->tableView();
    ASSERT_EQ(sectionsOf(device1->dataSourceDictionary()).back(), std::vector<long>{32});
    table->setContentOffset({0, 37});
    manager->setServiceOK(0);
    // There is no idle run between the change and this check, so the rebuild has to happen inside
    // the setter call. The last section is now the password switch (6).
    EXPECT_EQ(sectionsOf(device1->dataSourceDictionary()).back(), std::vector<long>{6});
    // Checked after the list has shrunk and again after it has grown, since a reload in either
    // direction could move the table.
    EXPECT_EQ(table->contentOffset().y, 37);
    // A good ping brings the service up again, and the Advanced row with it.
    manager->startPingRequestFinishedWithResult(nettest::goodPing("2.1.7"));
    net->cancelPing();
    net->cancelWakeUpPing();
    EXPECT_EQ(sectionsOf(device1->dataSourceDictionary()).back(), std::vector<long>{32});
    secured(true);
    EXPECT_EQ(sectionsOf(device1->dataSourceDictionary()).size(), 7u);  // the Change Wi-Fi password row came
    EXPECT_EQ(table->contentOffset().y, 37);
    // internetReachable rebuilds too (the offer row of a personal-cloud NAS follows it, see the offer's tests).
    device1->setDataSourceDictionary({});
    // Set to the opposite of its present value, so the property changes whatever the fixture left
    // in it.
    manager->setInternetReachable(!manager->internetReachable());
    EXPECT_EQ(sectionsOf(device1->dataSourceDictionary()).size(), 7u);
}

TEST_F(SettingsScreenTest, WhileTheServiceIsDownOnlyLanguageClearCacheAndAttributionsAnswer) {
    use(Kind::drive);
    secured(true);
    // Must follow secured(true), which brings the service up.
    manager->setServiceOK(0);
    // The rows expected to get through, per type. With the service down type 0 lists 15, 9 and 22,
    // and 15 is held back; type 1 lists only rows that are held back; type 4 lists 15 and 37, and
    // only 37 passes.
    const struct {
        long type;
        std::vector<long> passed;
    } cases[] = {{0, {9, 22}}, {1, {}}, {4, {37}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        auto s = screen<GateRecordingScreen>(c.type);
        auto navigation = show(s);
        auto table = s->tableView();
        for (long section = 0; section < table->numberOfSections(); ++section) {
            // The tap must reach the table, or an empty list of passed rows would prove nothing
            // about the gate.
            ASSERT_TRUE(pf::UITestDriver::selectRow(table, pf::IndexPath::indexPathForRow(0, section)));
            pf::UITestDriver::runUntilIdle();
            // A tap that passes may push a screen, so the list is brought back before the next
            // section is tapped.
            navigation->popToRootViewControllerAnimated(false);
            pf::UITestDriver::runUntilIdle();
        }
        EXPECT_EQ(s->passed, c.passed);
    }
    // With the service up every tap goes on.
    secured(true);
    auto s = screen<GateRecordingScreen>(1);
    auto navigation = show(s);
    for (long section = 0; section < s->tableView()->numberOfSections(); ++section) {
        pf::UITestDriver::selectRow(s->tableView(), pf::IndexPath::indexPathForRow(0, section));
        pf::UITestDriver::runUntilIdle();
        // Each row opens a sheet or a screen: back to the list for the next.
        s->hideActionSheets();
        navigation->popToRootViewControllerAnimated(false);
        pf::UITestDriver::runUntilIdle();
    }
    // Seven taps for seven sections, in section order; a row that was missed or held back would
    // show up here.
    EXPECT_EQ(s->passed, (std::vector<long>{5, 2, 1, 3, 6, 8, 32}));
}

TEST_F(SettingsScreenTest, LanguageAndAttributionsRowsOpenTheirScreens) {
    use(Kind::drive);
    auto app = screen(0);
    auto navigation = show(app);
    // Set to a value other than the phone's 0, so that the check on the selector below shows it
    // was handed on from this screen.
    app->setDisplayEnvironment(1);
    // Section 1 of type 0 is row type 9, the language row.
    ASSERT_TRUE(pf::UITestDriver::selectRow(app->tableView(), pf::IndexPath::indexPathForRow(0, 1)));
    pf::UITestDriver::runUntilIdle();
    auto selector = std::dynamic_pointer_cast<VLSelectorTableViewControlleriPhone>(navigation->topViewController());
    ASSERT_TRUE(selector);
    EXPECT_EQ(selector->selectorType(), VLSelectorTableViewControlleriPhone::kSelectorTypeLanguage);
    EXPECT_EQ(selector->displayEnvironment(), 1);
    // The back button seen on a pushed screen belongs to the navigation item of the screen below
    // it, so the selector's button has to be set on this one.
    EXPECT_EQ(app->navigationItem()->backBarButtonItem(), selector->backButtonItem());
    navigation->popToRootViewControllerAnimated(false);
    auto about = screen(4);
    navigation = show(about);
    // The attributions row is the last section however many rows the device's state puts before
    // it, so its position is worked out from the count.
    const long last = about->tableView()->numberOfSections() - 1;
    ASSERT_TRUE(pf::UITestDriver::selectRow(about->tableView(), pf::IndexPath::indexPathForRow(0, last)));
    pf::UITestDriver::runUntilIdle();
    EXPECT_TRUE(std::dynamic_pointer_cast<VLSettingsAcknowledgementsViewController>(navigation->topViewController()));
}

TEST_F(SettingsScreenTest, ThePowerOverlayWaitsOnlyForARequestThatIsSentAndAtMost35Seconds) {
    // A drive that reports its eco status: the overlay until the answer.
    use(Kind::marrowind);
    auto power = screen(8);
    show(power);
    // Made when it is first shown; the answer may already have hidden it again.
    ASSERT_TRUE(power->activityIndicator());
    ASSERT_TRUE(until([&] { return !power->activityIndicator()->isAnimating(); }));
    // Hidden means taken out of the view tree, not just stopped; a background left in place would
    // go on covering the rows.
    EXPECT_FALSE(power->activityBackgroundView()->superview());
    EXPECT_TRUE(VLDataManager::sharedInstance()->econoModeOperationStatusItem().has_value());

    // An answer that does not come, to the request or its retries: the
    // time-out hides the overlay and reloads.
    device.holdUnanswered("econoModeStatus.psp", 1 + 3);
    power->viewWillAppear(false);
    // The overlay must be up as soon as the call returns, before any answer could have come.
    EXPECT_TRUE(power->activityIndicator()->isAnimating());
    // Makes sure that a request really went out before the time is measured.
    ASSERT_EQ(device.waitForRequests(1).size() >= 1, true);
    const auto hidden = [&] { return !power->activityIndicator()->isAnimating(); };
    // The two waits enclose the limit of 35 seconds: the overlay is still up after 34.5 and has to
    // be gone by 35.5.
    EXPECT_FALSE(pf::test::runUntil(hidden, 34.5));
    // Emptied in the last moment before the time-out, so that a filled list afterwards comes from
    // the time-out's own reload.
    power->setDataSourceDictionary({});
    EXPECT_TRUE(pf::test::runUntil(hidden, 1));
    EXPECT_FALSE(power->dataSourceDictionary().empty());
    // Drops the held answers, so they do not reach the cases that follow.
    device.reset();

    // No request goes out: no overlay (the service down, or a device that cannot say).
    manager->setServiceOK(0);
    // A new screen is needed here: the first one already has its indicator, which is made on first
    // showing, and the check is that none is made.
    auto down = screen(8);
    show(down);
    EXPECT_FALSE(down->activityIndicator());
    use(Kind::drive);
    auto unsupported = screen(8);
    show(unsupported);
    EXPECT_FALSE(unsupported->activityIndicator());
}

}  // namespace
