// The settings row cells, the language selector, the help topics and the
// attributions.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "app/content/VLContentTypeTables.h"
#include "app/foundation/VLConstants.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/settings/VLLabelAndSwitchTableViewCell.h"
#include "app/settings/VLLabelImageViewAndSwitchTableView.h"
#include "app/settings/VLLabelWithDetailSwitchTableViewCell.h"
#include "app/settings/VLLocalHelpTableViewControlleriPhone.h"
#include "app/settings/VLSelectorTableViewControlleriPhone.h"
#include "app/settings/VLSettingsAcknowledgementsViewController.h"
#include "app/settings/VLSettingsMenuTableViewControllerViewController.h"
#include "app/settings/VLSettingsTableViewCell.h"
#include "app/settings/support/SettingsTestSupport.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/VLRoutedScreens.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/TextView.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using settingstest::Kind;

// Compares by value through isEqual, not by pointer. A null on either side gives false, even when
// both are null, so a label that never received a colour fails the check instead of matching
// another missing one.
bool sameColour(const pf::ColorPtr& a, const pf::ColorPtr& b) {
    return a && b && a->isEqual(*b);
}

/// A main bundle of the project's resources, with a French table of the
/// settings texts and, when asked, without the help topics.
class SettingsBundle {
public:
    // Works on copies in a temporary directory, so that withoutHelp can delete a file without
    // touching the project's resources. The variable is set last, once the copies and the French
    // table are complete.
    SettingsBundle() {
        const std::string resources = pftest::sourceDir() + "/resources";
        fs::copy_file(resources + "/Info.plist", home_.path() + "/Info.plist");
        fs::copy_file(resources + "/Help.plist", home_.path() + "/Help.plist");
        // The stream is a temporary, destroyed at the end of this statement, so the table is
        // flushed and closed before the variable names its directory. It holds two keys, the ones
        // whose French texts the language tests look for.
        std::ofstream(home_.path() + "/fr.strings") << "\"Language\" = \"Langue\";\n"
                                                       "\"Settings\" = \"R\u00e9glages\";\n";
        setenv("PELLORAN_BUNDLE", home_.path().c_str(), 1);
    }
    // The body runs before home_ is destroyed, so the variable stops naming the directory while
    // the directory still exists.
    ~SettingsBundle() { unsetenv("PELLORAN_BUNDLE"); }
    void withoutHelp() { fs::remove(home_.path() + "/Help.plist"); }

private:
    pftest::TempHome home_;
};

class SettingsCellsTest : public settingstest::SettingsTest {};

TEST_F(SettingsCellsTest, TheValueCellLaysOutByIdiomAndTakesItsColoursFromTheServiceAtCreation) {
    use(Kind::drive);
    // The idiom is set before the cell is created, and each pass builds a new cell. The loop ends
    // on the tablet idiom, so the cell made after it is a tablet one; only its colours are
    // checked.
    for (bool tablet : {false, true}) {
        SCOPED_TRACE(tablet);
        pf::Device::currentDevice()->setUserInterfaceIdiom(tablet ? pf::UserInterfaceIdiom::Pad
                                                                  : pf::UserInterfaceIdiom::Phone);
        auto cell = VLSettingsTableViewCell::initWithStyle(pf::TableViewCellStyle::Subtitle, "id");
        cell->setFrame({0, 0, 320, 90});
        cell->layoutSubviews();
        // The side margin is the only measure that depends on the idiom. At a width of 320 the
        // labels are 320 - 30 = 290 wide on the phone and 320 - 40 = 280 on the tablet. Vertically
        // the title covers 5 to 30 and the detail 30 to 85, which leaves 5 of the 90.
        const double m = tablet ? 20 : 15;
        EXPECT_EQ(cell->settingsTextLabel()->frame(), pf::Rect(m, 5, 320 - 2 * m, 25));
        EXPECT_EQ(cell->settingsDetailTextLabel()->frame(), pf::Rect(m, 30, 320 - 2 * m, 55));
        EXPECT_EQ(cell->settingsDetailTextLabel()->numberOfLines(), 0);
        EXPECT_TRUE(sameColour(cell->settingsTextLabel()->textColor(), defaultCellTextColor()));
        EXPECT_TRUE(sameColour(cell->settingsDetailTextLabel()->textColor(), defaultCellDetailTextColor()));
        EXPECT_FALSE(cell->activityIndicator()->isAnimating());
    }
    // The service is lost before the next cell is made, as the state is read at creation. The cell
    // from the loop is not expected to change.
    manager->setServiceOK(0);
    auto down = VLSettingsTableViewCell::initWithStyle(pf::TableViewCellStyle::Subtitle, "id");
    EXPECT_TRUE(sameColour(down->settingsTextLabel()->textColor(), disabledTextColor()));
    EXPECT_TRUE(sameColour(down->settingsDetailTextLabel()->textColor(), disabledTextColor()));
}

TEST_F(SettingsCellsTest, TheSwitchCellsGeometryAndTheirSwitchByTheService) {
    use(Kind::drive);
    auto row = VLLabelAndSwitchTableViewCell::initWithStyle(pf::TableViewCellStyle::Subtitle, "s");
    EXPECT_TRUE(row->mySwitch()->isEnabled());
    EXPECT_FALSE(row->mySwitch()->isOn());
    EXPECT_TRUE(sameColour(row->mySwitch()->onTintColor(), highlightColor()));
    EXPECT_TRUE(sameColour(row->myLabel()->textColor(), defaultCellTextColor()));
    EXPECT_EQ(row->selectionStyle(), pf::TableViewCellSelectionStyle::None);
    EXPECT_EQ(VLLabelAndSwitchTableViewCell::rowHeight(), 60);
    row->setText("Enable Auto Upload");
    EXPECT_EQ(row->getText(), "Enable Auto Upload");
    // No frame was set on this row, so the expected values come from its own bounds and its
    // switch's size. For a row 320 wide and a switch 51 wide the label would be 320 - 15 - 76 =
    // 229 wide and the switch would start at 254, ending 15 short of the edge.
    const pf::Rect bounds = row->bounds();
    const pf::Size switchSize = row->mySwitch()->frame().size;
    EXPECT_EQ(row->myLabel()->frame().size.width, bounds.size.width - 15 - (switchSize.width + 25));
    EXPECT_EQ(row->mySwitch()->frame().origin.x, row->myLabel()->frame().size.width + 25);

    auto folder = VLLabelImageViewAndSwitchTableView::initWithStyle(pf::TableViewCellStyle::Subtitle, "f");
    folder->setFrame({0, 0, 320, 60});
    folder->layoutSubviews();
    EXPECT_EQ(folder->folderImageView()->frame(), kFolderImageViewFrame);
    // The label width of 209 below holds only for a switch 51 wide, hence the assertion first: 45
    // + 209 = 254, which leaves 66 of the 320, the switch and 15 more.
    ASSERT_EQ(folder->mySwitch()->frame().size.width, 51);
    EXPECT_EQ(folder->myLabel()->frame().origin.x, 45);
    EXPECT_EQ(folder->myLabel()->frame().origin.y, 0);
    EXPECT_EQ(folder->myLabel()->frame().size.width, 209);

    // As with the value cell, a new row is needed to see the lost service. Here it turns off the
    // switch as well as greying the label.
    manager->setServiceOK(0);
    auto down = VLLabelAndSwitchTableViewCell::initWithStyle(pf::TableViewCellStyle::Subtitle, "s");
    EXPECT_FALSE(down->mySwitch()->isEnabled());
    EXPECT_TRUE(sameColour(down->myLabel()->textColor(), disabledTextColor()));
}

// Records the switch's state at each call, so one comparison of the vector checks both how often
// the delegate was called and with what value.
struct RecordingSwitchDelegate : VLLabelWithDetailSwitchTableViewCellProtocol {
    std::vector<bool> moves;
    void switchMoved(const std::shared_ptr<pf::Switch>& sender, VLLabelWithDetailSwitchTableViewCell&) override {
        moves.push_back(sender->isOn());
    }
};

TEST_F(SettingsCellsTest, TheDetailSwitchCellFromItsLayoutResource) {
    const auto objects = VLLabelWithDetailSwitchTableViewCell::loadNib(nullptr);
    ASSERT_FALSE(objects.empty());
    auto cell = std::dynamic_pointer_cast<VLLabelWithDetailSwitchTableViewCell>(objects[0]);
    // The cast gives null when the first object of the layout is of another type, and the lines
    // below dereference the cell and its three views, so both checks must stop the test.
    ASSERT_TRUE(cell);
    ASSERT_TRUE(cell->serviceTextLabel() && cell->serviceDetailTextLabel() && cell->onOffSwitch());
    EXPECT_TRUE(sameColour(cell->onOffSwitch()->onTintColor(), highlightColor()));
    cell->setFrame({0, 0, 320, 60});
    cell->layoutSubviews();
    const pf::Rect content = cell->contentView()->bounds();
    const pf::Size sw = cell->onOffSwitch()->frame().size;
    // Half the height left after 10 points, rounded down. For a content height of 60 it is 25: the
    // title covers 5 to 30, and the detail starts at 30 and takes the remaining 30 down to the
    // bottom edge.
    const double e = std::floor((content.size.height - 10) / 2);
    EXPECT_EQ(cell->serviceTextLabel()->frame(), pf::Rect(15, 5, content.size.width - 40 - sw.width, e));
    EXPECT_EQ(cell->serviceDetailTextLabel()->frame(),
              pf::Rect(15, e + 5, content.size.width - 40 - sw.width, content.size.height - (e + 5)));
    EXPECT_EQ(cell->onOffSwitch()->frame().origin,
              (pf::Point{content.size.width - sw.width - 15, std::floor((content.size.height - sw.height) / 2)}));
    auto delegate = std::make_shared<RecordingSwitchDelegate>();
    cell->setDelegate(delegate);
    // Setting the switch from code and sending its action are separate steps. The single entry
    // expected below shows that the two together reach the delegate once.
    cell->onOffSwitch()->setOn(true, false);
    cell->onOffSwitch()->sendActionsForControlEvents(pf::kControlEventValueChanged);
    EXPECT_EQ(delegate->moves, std::vector<bool>{true});
}

// The bundle is named before the fixture starts any request and dropped after
// the last one, as request threads read the environment.
class LanguageSelectorTest : public settingstest::SettingsTest {
protected:
    // GoogleTest calls SetUp after the fixture is constructed and TearDown before it is destroyed,
    // so a member is enough to give the bundle that longer life.
    SettingsBundle bundle;
    void TearDown() override {
        // The language outlives the fixture object, so it is put back to the first one here, also
        // when a test has left an unknown code selected or stopped at an assertion.
        setVLLanguage(0);
        settingstest::SettingsTest::TearDown();
    }
    // Gives the row with the mark, -1 for none and -2 for more than one: marks on rows 2 and 5
    // give 2, then -2, and a third leaves -2. The cells come from the controller for each row, so
    // rows outside the visible part count too.
    static long checkedRow(const std::shared_ptr<VLSelectorTableViewControlleriPhone>& selector) {
        long checked = -1;
        auto table = selector->tableView();
        for (long row = 0; row < table->numberOfRowsInSection(0); ++row)
            if (selector->cellForRowAtIndexPath(table, pf::IndexPath::indexPathForRow(row, 0))->accessoryView())
                checked = checked == -1 ? row : -2;
        return checked;
    }
};

TEST_F(LanguageSelectorTest, ThirteenLanguagesEachInItsOwnNameAndTheCurrentOneMarked) {
    use(Kind::drive);
    // The language is chosen before the selector is built. Its index is also its row number, which
    // is why languageForCode and nameOfVLLanguage can be compared with rows directly.
    setVLLanguage(languageForCode("de"));
    auto selector = VLSelectorTableViewControlleriPhone::initWithStyle(
        pf::TableViewStyle::Plain, VLSelectorTableViewControlleriPhone::kSelectorTypeLanguage);
    show(selector);
    auto table = selector->tableView();
    ASSERT_EQ(table->numberOfRowsInSection(0), 13);
    for (long row = 0; row < 13; ++row)
        EXPECT_EQ(selector->cellForRowAtIndexPath(table, pf::IndexPath::indexPathForRow(row, 0))->textLabel()->text(),
                  nameOfVLLanguage(row));
    EXPECT_EQ(checkedRow(selector), languageForCode("de"));
    EXPECT_EQ(*selector->heightForRowAtIndexPath(table, pf::IndexPath::indexPathForRow(0, 0)), 42);

    // A current language the app does not know: no row is marked.
    setSelectedLanguageTable(std::string("xx"));
    auto unknown = VLSelectorTableViewControlleriPhone::initWithStyle(
        pf::TableViewStyle::Plain, VLSelectorTableViewControlleriPhone::kSelectorTypeLanguage);
    show(unknown);
    // Two separate facts that share a number: -1 is the index of an unknown language, and it is
    // also checkedRow's answer when no row is marked.
    EXPECT_EQ(currentVLLanguage(), -1);
    EXPECT_EQ(checkedRow(unknown), -1);
}

TEST_F(LanguageSelectorTest, APickTakesEffectAtOnceAndRePickingAnnouncesAgain) {
    use(Kind::drive);
    setVLLanguage(0);
    auto menu = VLTableViewControlleriPhone::initWithStyle<VLSettingsMenuTableViewControllerViewController>(
        pf::TableViewStyle::Plain);
    // The menu goes in first so that the selector has a screen beneath it; the back button's text
    // is expected to be that screen's title.
    auto navigation = show(menu);
    menu->setTitle(menu->title());
    auto selector = VLSelectorTableViewControlleriPhone::initWithStyle(
        pf::TableViewStyle::Plain, VLSelectorTableViewControlleriPhone::kSelectorTypeLanguage);
    navigation->pushViewController(selector, false);
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(selector->navigationItem()->title(), "Language");
    EXPECT_EQ(selector->backButton()->titleForState(pf::kControlStateNormal), "Settings");

    // The observer counts through a reference to this local variable, so it is removed before the
    // test ends.
    int announced = 0;
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForName(
        kVLLanguageChangedNotification, nullptr, [&](const pf::Notification&) { ++announced; });
    // French is picked because the bundle has a table for it, which makes the change of texts
    // visible.
    const long french = languageForCode("fr");
    ASSERT_TRUE(pf::UITestDriver::selectRow(selector->tableView(), pf::IndexPath::indexPathForRow(french, 0)));
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(currentVLLanguage(), french);
    EXPECT_EQ(announced, 1);
    EXPECT_EQ(checkedRow(selector), french);
    // Re-localised at once: the title, the back button after the menu's own new title.
    EXPECT_EQ(selector->navigationItem()->title(), "Langue");
    // The menu is covered by the selector at this point, yet it must have its new title already,
    // as the back button repeats it.
    EXPECT_EQ(menu->navigationItem()->title(), "R\u00e9glages");
    EXPECT_EQ(selector->backButton()->titleForState(pf::kControlStateNormal), "R\u00e9glages");
    EXPECT_EQ(selector->backButton()->titleForState(pf::kControlStateHighlighted), "R\u00e9glages");
    // The same language again is announced again.
    ASSERT_TRUE(pf::UITestDriver::selectRow(selector->tableView(), pf::IndexPath::indexPathForRow(french, 0)));
    pf::UITestDriver::runUntilIdle();
    // The count must rise from 1 to 2 although the language stays the same. A shortcut that skips
    // an unchanged value would leave it at 1.
    EXPECT_EQ(announced, 2);
    pf::NotificationCenter::defaultCenter()->removeObserver(token);
    setVLLanguage(0);
}

class HelpListTest : public settingstest::SettingsTest {
protected:
    SettingsBundle bundle;
};

TEST_F(HelpListTest, TheHelpTopicsWithTheirTitlesAndTheLocalPageOnTheAccessPoint) {
    use(Kind::drive);
    // The titles and the page path below are compared with English literals, so the language is
    // fixed first.
    setVLLanguage(0);
    manager->setIsAPMode(true);
    auto help =
        VLTableViewControlleriPhone::initWithStyle<VLLocalHelpTableViewControlleriPhone>(pf::TableViewStyle::Grouped);
    auto navigation = show(help);
    auto table = help->tableView();
    const auto topics = helpArrayFromPlist();
    // The list is an optional, so it is checked before its size is read. The row count is compared
    // with the resource rather than with a fixed number, so topics can be added without a change
    // here.
    ASSERT_TRUE(topics);
    ASSERT_EQ(table->numberOfRowsInSection(0), static_cast<long>(topics->size()));
    for (long row = 0; row < table->numberOfRowsInSection(0); ++row)
        EXPECT_EQ(help->cellForRowAtIndexPath(table, pf::IndexPath::indexPathForRow(row, 0))->textLabel()->text(),
                  titleForHelpIndex(row).value_or("?"));
    // The loop compares two results of the app's own code. This literal ties the first of them to
    // a known text.
    EXPECT_EQ(help->cellForRowAtIndexPath(table, pf::IndexPath::indexPathForRow(0, 0))->textLabel()->text(),
              "Getting Started");
    EXPECT_EQ(help->title(), "Help");
    // Row 2 is the third topic, so the path and title expected below depend on the order of the
    // topics in Help.plist.
    ASSERT_TRUE(pf::UITestDriver::selectRow(table, pf::IndexPath::indexPathForRow(2, 0)));
    pf::UITestDriver::runUntilIdle();
    auto page = std::dynamic_pointer_cast<VLWebStaticContentViewControlleriPhone>(navigation->topViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->urlString, "en/Browsing_Your_Media.html");
    EXPECT_EQ(page->titleString, titleForHelpIndex(2));
    EXPECT_TRUE(page->hidesBottomBarWhenPushed());
}

TEST_F(HelpListTest, WithoutTheHelpResourceTheListIsEmpty) {
    // The copy is deleted before the list is built and shown, so the list never sees the resource.
    bundle.withoutHelp();
    use(Kind::drive);
    auto help =
        VLTableViewControlleriPhone::initWithStyle<VLLocalHelpTableViewControlleriPhone>(pf::TableViewStyle::Grouped);
    show(help);
    // A missing resource gives no array at all, not an empty one, and the table has to turn that
    // into zero rows.
    EXPECT_FALSE(helpArrayFromPlist());
    EXPECT_EQ(help->tableView()->numberOfRowsInSection(0), 0);
}

TEST_F(HelpListTest, TheAttributionsShowTheirText) {
    auto attributions = VLSettingsAcknowledgementsViewController::initWithNibName();
    show(attributions);
    ASSERT_TRUE(attributions->textView());
    // Checked first because two empty texts would also compare equal in the next line.
    EXPECT_FALSE(VLSettingsAcknowledgementsViewController::attributionText().empty());
    EXPECT_EQ(attributions->textView()->text(), VLSettingsAcknowledgementsViewController::attributionText());
}

}  // namespace
