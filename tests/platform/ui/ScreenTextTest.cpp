/*
 * Builds small controller stacks, acts on them through UITestDriver as a user would, and compares
 * the text the driver gives for the screen. DeviceList pushes a DeviceScreen when its button is
 * touched, and both fill their views in viewDidLoad. Animated changes finish only as the test
 * clock moves, so the tests advance it before they look at the result. Further tests cover the
 * back button's title and how appearance defaults yield to values set on an instance.
 */
#include <gtest/gtest.h>

#include "UITestFixture.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/ViewController.h"

using namespace pf;

namespace {

class ScreenTextTest : public pftest::UITest {};

// A small sample: a device list that opens a device screen.
class DeviceScreen : public ViewController {
public:
    // Both controls are kept as members so that a test can tap and type into them. They are null
    // until viewDidLoad has run.
    std::shared_ptr<Switch> autoUpload;
    std::shared_ptr<TextField> name;
    void viewDidLoad() override {
        setTitle("Drive 1");
        auto status = Label::create(Rect(10, 80, 300, 20));
        status->setText("Connected, 80% battery");
        view()->addSubview(status);
        name = TextField::create(Rect(10, 110, 300, 30));
        name->setPlaceholder("Name");
        view()->addSubview(name);
        autoUpload = Switch::create();
        autoUpload->setFrame(Rect(10, 150, 51, 31));
        view()->addSubview(autoUpload);
        // Kept out of the expected screen text further down, which shows that hidden views are
        // left out.
        auto hidden = Label::create(Rect(10, 200, 100, 20));
        hidden->setText("never shown");
        hidden->setHidden(true);
        view()->addSubview(hidden);
    }
};

class DeviceList : public ViewController {
public:
    std::vector<std::string> events;
    void viewDidLoad() override {
        setTitle("Devices");
        // The action captures this, so the controller has to outlive any tap on the item; the test
        // holds it in a shared pointer.
        navigationItem()->setRightBarButtonItem(
            BarButtonItem::withSystemItem(BarButtonSystemItem::Refresh, [this] { events.push_back("refresh"); }));
        auto open = Button::buttonWithType(ButtonType::System);
        open->setTitle("Drive 1");
        open->setFrame(Rect(10, 80, 300, 44));
        // Each touch makes a new DeviceScreen and pushes it animated, so the caller has to advance
        // the clock before using the new screen.
        open->addTarget([this] { navigationController()->pushViewController(std::make_shared<DeviceScreen>(), true); },
                        kControlEventTouchUpInside);
        view()->addSubview(open);
        auto add = Button::buttonWithType(ButtonType::System);
        add->setTitle("Add");
        // Disabled so that the test can see both effects: the text marks it "(disabled)", and
        // tapButton returns false for it.
        add->setEnabled(false);
        add->setFrame(Rect(10, 130, 300, 44));
        view()->addSubview(add);
    }
};

}  // namespace

TEST_F(ScreenTextTest, TheScreenOfASmallControllerStack) {
    auto list = std::make_shared<DeviceList>();
    auto nav = NavigationController::create(list);
    UITestDriver::showRoot(nav);
    // Two spaces of indent mark each level. The controller's line comes before its views in the
    // order they were added, and the navigation bar follows at the controller's own level.
    EXPECT_EQ(UITestDriver::screenText(),
              "window (key)\n"
              "  NavigationController\n"
              "    DeviceList \"Devices\"\n"
              "      button \"Drive 1\"\n"
              "      button \"Add\" (disabled)\n"
              "    navigation bar: \"Devices\" [Refresh]\n");
    EXPECT_TRUE(UITestDriver::tapBarItem("Refresh"));
    EXPECT_EQ(list->events, (std::vector<std::string>{"refresh"}));
    EXPECT_FALSE(UITestDriver::tapButton("Add"));
    EXPECT_TRUE(UITestDriver::tapButton("Drive 1"));
    // Gives the animated push time to finish, so that the taps and the text below meet the new
    // screen at rest.
    UITestDriver::advance(0.35);
    // The button's action made this controller, so the test has no pointer to it and must take it
    // from the stack. Holding it here also keeps it alive after the pop, when its name field is
    // checked once more.
    auto device = std::dynamic_pointer_cast<DeviceScreen>(nav->topViewController());
    ASSERT_TRUE(device);
    UITestDriver::tap(device->autoUpload);
    UITestDriver::typeText(device->name, "Office");
    // Only the top controller is listed now, and DeviceList remains just as the back title after
    // "<". The typed text stands where the placeholder was, and the field is still marked as
    // editing.
    EXPECT_EQ(UITestDriver::screenText(),
              "window (key)\n"
              "  NavigationController\n"
              "    DeviceScreen \"Drive 1\"\n"
              "      label \"Connected, 80% battery\"\n"
              "      field \"Office\" (editing)\n"
              "      switch on\n"
              "    navigation bar: <\"Devices\" \"Drive 1\"\n");
    // An alert over it all, then the way back.
    auto alert = AlertController::alertControllerWithTitle("Disconnect?", "", AlertControllerStyle::Alert);
    alert->addAction(AlertAction::actionWithTitle("Cancel", AlertActionStyle::Cancel));
    // The action captures nav by reference, so it must run before this test returns. It pops
    // without animation.
    alert->addAction(AlertAction::actionWithTitle("Disconnect", AlertActionStyle::Destructive,
                                                  [&](auto&) { nav->popViewControllerAnimated(false); }));
    device->presentViewController(alert, false);
    auto text = UITestDriver::screenText();
    // Searches for the alert's line alone, since the screens beneath it are in the text as well
    // and were compared above.
    EXPECT_NE(text.find("  alert \"Disconnect?\" [Cancel] [Disconnect]\n"), std::string::npos) << text;
    EXPECT_TRUE(UITestDriver::answerAlert("Disconnect"));
    UITestDriver::advance(0.35);
    EXPECT_EQ(nav->topViewController(), list);
    EXPECT_FALSE(device->name->isFirstResponder());  // its view left the window
    auto old = AlertView::create("No Internet Access", "Check the connection", nullptr, "OK");
    old->show();
    text = UITestDriver::screenText();
    // Cuts the text from the last "alert" to its end, so the comparison also requires the alert to
    // be the last thing listed.
    EXPECT_EQ(text.substr(text.rfind("alert")), "alert \"No Internet Access\" \"Check the connection\" [OK]\n");
}

TEST_F(ScreenTextTest, TheBackButtonAndItsTitle) {
    auto list = std::make_shared<DeviceList>();
    auto nav = NavigationController::create(list);
    UITestDriver::showRoot(nav);
    auto detail = ViewController::create();
    detail->setTitle("Details");
    // Set on the list, not on the pushed controller: the back button takes its title from the item
    // of the screen it leads back to. Without this it would read "Devices".
    list->navigationItem()->setBackBarButtonItem(BarButtonItem::withTitle("List", BarButtonItemStyle::Plain, nullptr));
    nav->pushViewController(detail, false);
    EXPECT_EQ(nav->navigationBar()->screenText(), "navigation bar: <\"List\" \"Details\"");
    EXPECT_TRUE(UITestDriver::tapBackButton());
    UITestDriver::advance(0.35);
    EXPECT_EQ(nav->topViewController(), list);
    EXPECT_FALSE(UITestDriver::tapBackButton());  // the root has none
}

// The proxies are filled in before any view is made, and what is created afterwards picks the
// values up. The bar tint and the title attributes are then set on an instance to show that its
// own value wins.
TEST_F(ScreenTextTest, AppearanceProxiesGiveWayToValuesSetOnTheInstance) {
    Font::registerFontName("FontAwesome");
    // Applies only to labels inside an AlertController. The plain label created further down keeps
    // the system font, which proves the limit.
    Label::appearance().whenContainedIn<AlertController>().font = Font::fontWithName("FontAwesome", 17);
    NavigationBar::appearance().global().barTintColor = Color::blackColor();
    TextAttributes white;
    white.foregroundColor = Color::whiteColor();
    BarButtonItem::appearance().global().titleTextAttributes[0] = white;

    auto host = ViewController::create();
    auto nav = NavigationController::create(host);
    UITestDriver::showRoot(nav);
    EXPECT_EQ(nav->navigationBar()->barTintColor()->description(), Color::blackColor()->description());
    nav->navigationBar()->setBarTintColor(Color::redColor());
    EXPECT_EQ(nav->navigationBar()->barTintColor()->description(), Color::redColor()->description());

    auto alert = AlertController::alertControllerWithTitle("T", "M", AlertControllerStyle::Alert);
    host->presentViewController(alert, false);
    std::shared_ptr<Label> inAlert;
    // Looks at direct subviews only and keeps the last label found. The assertion after the loop
    // guards the dereference.
    for (auto& v : alert->view()->subviews())
        if (auto l = std::dynamic_pointer_cast<Label>(v)) inAlert = l;
    ASSERT_TRUE(inAlert);
    EXPECT_EQ(inAlert->font()->fontName(), "FontAwesome");
    EXPECT_EQ(Label::create()->font()->fontName(), Font::kSystemFontName);  // not in an alert

    auto item = BarButtonItem::withTitle("Done", BarButtonItemStyle::Done, nullptr);
    EXPECT_EQ(item->effectiveTitleTextAttributes(0).foregroundColor, white.foregroundColor);
    TextAttributes own;
    own.font = Font::boldSystemFontOfSize(12);
    // Sets a font and no colour for state 0, and the check below covers the font alone. It says
    // nothing of whether the proxy's white still applies.
    item->setTitleTextAttributes(own, 0);
    EXPECT_EQ(item->effectiveTitleTextAttributes(0).font, own.font);
}
