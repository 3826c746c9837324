// The connectivity diagram: the type each combination of connection facts
// gives, its text, pictures, dimming and dots, the 5-s re-check on the
// manual clock, the theme tint, the placeholder swap and the notices from
// other threads.

#include <gtest/gtest.h>

#include <thread>

#include "app/connection/VLPelloranConnectionManager.h"
#include "app/foundation/VLConstants.h"
#include "app/settings/VLConnectivityView.h"
#include "app/settings/support/DeviceChoiceTestSupport.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UIImage_Halvorn.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/Nib.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace {

using Inputs = VLConnectivityInputs;

// One row of the rule table: a name for the failure trace, the facts handed in and the type number
// that must come back. It stays an aggregate so that the rows can be written as brace lists.
struct TypeCase {
    const char* name;
    Inputs in;
    long type;
};

// Starts from default facts and lets the lambda change just the fields a row is about, so each row
// reads as its difference from the defaults. The "nothing" row passes an empty lambda and so pins
// what the defaults alone give, which is 1.
Inputs with(std::function<void(Inputs&)> f) {
    Inputs in;
    f(in);
    return in;
}

// Many rows differ from a neighbour in one fact, which pins both the rule and its rank. Service
// with Wi-Fi gives 2, hasConnectedNetwork on top gives 3, and accessPoint on top of that brings it
// back to 2. When rules change places in connectivityTypeForInputs, the rows with several facts
// set are the ones that notice.
TEST(ConnectivityViewTypeTest, EachRuleInItsOrder) {
    const TypeCase cases[] = {
        {"nothing", with([](Inputs&) {}), 1},
        {"Wi-Fi only", with([](Inputs& i) { i.wifiUP = true; }), 1},
        {"talking, nothing more", with([](Inputs& i) { i.serviceOK = 1, i.wifiUP = true; }), 2},
        {"service without Wi-Fi is not talking", with([](Inputs& i) { i.serviceOK = 1; }), 1},
        {"drive's access point", with([](Inputs& i) { i.serviceOK = 1, i.wifiUP = true, i.accessPoint = true; }), 2},
        {"access point while joining",
         with([](Inputs& i) { i.serviceOK = 1, i.wifiUP = true, i.accessPoint = true, i.joining = true; }), 4},
        {"joining without the access point",
         with([](Inputs& i) { i.serviceOK = 1, i.wifiUP = true, i.joining = true; }), 2},
        {"drive with a network of its own",
         with([](Inputs& i) { i.serviceOK = 1, i.wifiUP = true, i.hasConnectedNetwork = true; }), 3},
        {"own network counts not on the access point",
         with([](Inputs& i) { i.serviceOK = 1, i.wifiUP = true, i.hasConnectedNetwork = true, i.accessPoint = true; }),
         2},
        {"drive through a router", with([](Inputs& i) { i.serviceOK = 1, i.wifiUP = true, i.throughRouter = true; }),
         7},
        {"through a router wins over the network", with([](Inputs& i) {
             // Without throughRouter these facts would give 2, and without accessPoint as well
             // they would give 3. The expected 7 shows that throughRouter is decided before either
             // of them is looked at.
             i.serviceOK = 1, i.wifiUP = true, i.throughRouter = true, i.hasConnectedNetwork = true,
             i.accessPoint = true;
         }),
         7},
        {"NAS", with([](Inputs& i) { i.serviceOK = 1, i.wifiUP = true, i.connectedToNAS = true; }), 8},
        {"NAS over cellular",
         with([](Inputs& i) { i.serviceOK = 1, i.wifiUP = true, i.connectedToNAS = true, i.cellular = true; }), 10},
        {"NAS fact without talking",
         with([](Inputs& i) { i.wifiUP = true, i.connectedToNAS = true, i.connectedToRouter = true; }), 9},
        {"router Wi-Fi, nothing found", with([](Inputs& i) { i.wifiUP = true, i.connectedToRouter = true; }), 9},
        {"router Wi-Fi, one found", with([](Inputs& i) { i.wifiUP = true, i.connectedToRouter = true, i.found = 1; }),
         5},
        {"router Wi-Fi beats the drive's network", with([](Inputs& i) {
             // Without connectedToRouter the same facts give 3. The result is 9 and not 5 because
             // found keeps its default; the row above with found = 1 gives 5.
             i.serviceOK = 1, i.wifiUP = true, i.connectedToRouter = true, i.hasConnectedNetwork = true;
         }),
         9},
        {"router without Wi-Fi", with([](Inputs& i) { i.connectedToRouter = true, i.found = 2; }), 1},
        {"router on cellular", with([](Inputs& i) { i.wifiUP = true, i.connectedToRouter = true, i.cellular = true; }),
         11},
        {"cellular only", with([](Inputs& i) { i.cellular = true; }), 11},
        {"cellular while talking", with([](Inputs& i) { i.serviceOK = 1, i.wifiUP = true, i.cellular = true; }), 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(connectivityTypeForInputs(c.in), c.type);
    }
}

// The columns are the party numbers, not the order on screen: 0 to 2 are the pictures of the three
// parties and 3 and 4 the two links between them. imageViewsArray is ordered differently, with the
// first link at index 1 and the second party at index 2, so an index must not be carried from one
// to the other.
TEST(ConnectivityViewTypeTest, PicturesOfEachType) {
    using Row = std::array<const char*, 5>;
    // An empty name means that the type has no picture for that party. Types 0 and 6 are such
    // types, and 12 and -1 lie on either side of the range with pictures, so they check that a
    // number outside it yields nothing.
    const std::map<long, Row> table = {
        {0, {"", "", "", "", ""}},
        {1, {"icon-phone", "icon-wifi-device", "icon-internet", "dots-not-connected", "dots-not-connected"}},
        {2, {"icon-phone", "icon-wifi-device", "icon-internet", "dots-connected", "dots-not-connected"}},
        {3, {"icon-phone", "icon-wifi-device", "icon-internet", "dots-connected", "dots-connected"}},
        {4, {"icon-phone", "icon-wifi-device", "icon-internet", "dots-connected", "dots-not-connected"}},
        {5, {"icon-phone", "icon-router", "icon-wifi-device", "dots-connected", "dots-not-connected"}},
        {6, {"", "", "", "", ""}},
        {7, {"icon-phone", "icon-router", "icon-wifi-device", "dots-connected", "dots-connected"}},
        {8, {"icon-phone", "icon-router", "icon-nas", "dots-connected", "dots-connected"}},
        {9, {"icon-phone", "icon-router", "icon-wifi-device", "dots-connected", "dots-not-connected"}},
        {10, {"icon-phone", "icon-internet", "icon-nas", "dots-connected", "dots-connected"}},
        {11, {"icon-phone", "icon-internet", "icon-nas", "dots-connected", "dots-connected"}},
        {12, {"", "", "", "", ""}},
        {-1, {"", "", "", "", ""}},
    };
    for (const auto& [type, row] : table) {
        SCOPED_TRACE(type);
        for (long party = 0; party < 5; ++party) {
            EXPECT_EQ(imageNameForConnectivityTypeAndParty(type, party), row[party]) << party;
            // The image must be null exactly where the name is empty. This also catches a name
            // that is spelled as expected but has no picture behind it.
            EXPECT_EQ(imageForConnectivityTypeAndParty(type, party, 0) != nullptr, row[party][0] != '\0') << party;
        }
        // Party 5 is one past the last column. It has to give an empty name and no image even for
        // types whose five other parties have pictures.
        EXPECT_EQ(imageNameForConnectivityTypeAndParty(type, 5), "");
        EXPECT_FALSE(imageForConnectivityTypeAndParty(type, 5, 1));
    }
}

/// The most covered pixel of the image (the pictures are one colour where they are drawn).
std::uint32_t inkOf(const pf::Image& image) {
    const auto bitmap = image.bitmap();
    EXPECT_TRUE(bitmap);
    // Zero is a fully transparent pixel, so a picture with nothing drawn on it returns 0. The
    // return below is needed because EXPECT_TRUE records a failure and goes on, and ASSERT_TRUE
    // cannot be used in a function with a result.
    std::uint32_t best = 0;
    if (!bitmap) return best;
    for (long y = 0; y < bitmap->height(); ++y)
        for (long x = 0; x < bitmap->width(); ++x) {
            const std::uint32_t p = bitmap->pixel(x, y);
            // Only the top byte, the alpha, is compared. A solid pixel such as 0xFF3366CC
            // therefore beats an edge pixel with alpha 0x80 whatever their colours are, and the
            // first of several equally covered pixels is kept.
            if ((p >> 24) > (best >> 24)) best = p;
        }
    return best;
}
// Sends the expected colour through the same fill and the same pixel scan as the picture under
// test. Any rounding in fillWithColor then affects both sides alike; the icon serves only as a
// shape to fill.
std::uint32_t inkOf(const pf::Color& color) {
    auto square = pf::Image::imageNamed("icon-nas");
    return inkOf(*fillWithColor(*square, color));
}

TEST(ConnectivityViewTypeTest, PicturesAreTintedByStyleAndTheConnectedLinkTakesTheBrandBlueOnLight) {
    struct Case {
        long type, party, style;
        std::shared_ptr<pf::Color> colour;
    };
    // On style 0 the grey or blue depends on the link: party 3 of type 7 is a connected link and
    // turns blue, while party 4 of type 2 is not connected and stays grey like the phone. Style 5
    // in the last row shows that white is not tied to the number 1.
    const Case cases[] = {
        {7, 0, 0, grayColorText()},         {7, 3, 0, halvornBlueColor()},      {2, 4, 0, grayColorText()},
        {7, 0, 1, pf::Color::whiteColor()}, {7, 3, 1, pf::Color::whiteColor()}, {2, 4, 5, pf::Color::whiteColor()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << "/" << c.party << "/" << c.style);
        auto image = imageForConnectivityTypeAndParty(c.type, c.party, c.style);
        ASSERT_TRUE(image);
        EXPECT_EQ(inkOf(*image), inkOf(*c.colour));
        // Tinting must keep the size, or the picture would sit differently in its image view. The
        // untinted picture of the same name is the measure.
        EXPECT_EQ(image->size(), pf::Image::imageNamed(imageNameForConnectivityTypeAndParty(c.type, c.party))->size());
    }
    for (long style : {0L, 1L}) {
        // The frames are compared with fillingColor, and the two checks after the loop tie that
        // function to actual colours. Together they keep the moving dots in step with the tint of
        // a connected link.
        const auto frames = linkTransitionImages(style);
        ASSERT_EQ(frames.size(), 4u);
        for (const auto& frame : frames) EXPECT_EQ(inkOf(*frame), inkOf(*fillingColor(style)));
    }
    EXPECT_TRUE(fillingColor(0)->isEqual(*halvornBlueColor()));
    EXPECT_TRUE(fillingColor(3)->isEqual(*pf::Color::whiteColor()));
}

class ConnectivityViewTest : public choicetest::DeviceChoiceTest {
protected:
    // The view goes first, while the managers it listens to are still set up by the base class.
    // The setting is removed because the standard defaults outlive a single test, and a value left
    // there would change what the next one reads.
    void TearDown() override {
        view.reset();
        pf::UserDefaults::standardUserDefaults()->removeObjectForKey(kVLNetworkListRetrievalEnabledKey);
        choicetest::DeviceChoiceTest::TearDown();
    }
    std::shared_ptr<VLConnectivityView> load() {
        view = VLConnectivityView::loadFromNib();
        EXPECT_TRUE(view);
        return view;
    }
    // Reads the dimming in the order of imageViewsArray, where links and parties alternate. {1, 1,
    // 1, 0.5, 0.5} thus means lit up to and including the second party, with the second link and
    // the third party dimmed.
    std::vector<double> alphas() const {
        std::vector<double> out;
        for (const auto& v : view->imageViewsArray()) out.push_back(v->alpha());
        return out;
    }
    std::shared_ptr<VLConnectivityView> view;
};

TEST_F(ConnectivityViewTest, AFreshViewSaysItIsConfiguringAndShowsNoPictures) {
    load();
    EXPECT_EQ(view->connectivityType(), 0);
    EXPECT_EQ(view->themeStyle(), 0);
    EXPECT_EQ(view->connectivityViewLabel()->text(), "Configuring your application");
    for (const auto& v : view->imageViewsArray()) EXPECT_FALSE(v->image());
    EXPECT_EQ(alphas(), (std::vector<double>{1, 0.5, 0.5, 0.5, 0.5}));
    ASSERT_EQ(view->imageViewsArray().size(), 5u);
    EXPECT_EQ(view->imageViewsArray()[1], view->firstLinkImageView());
    EXPECT_EQ(view->imageViewsArray()[2], view->secondPartyImageView());
    EXPECT_TRUE(view->backgroundColor()->isEqual(*pf::Color::whiteColor()));
    EXPECT_TRUE(view->connectivityViewLabel()->textColor()->isEqual(*grayColorText()));
    // A view made by create has no label, because the label comes with the layout that loadFromNib
    // reads. The placeholder test relies on the same difference to tell the two kinds apart.
    EXPECT_FALSE(VLConnectivityView::create()->connectivityViewLabel());
}

TEST_F(ConnectivityViewTest, ARouterWithoutDevicesTurnsToFoundWhenOneIsDiscovered) {
    load();
    view->updateConnectivityState();
    EXPECT_EQ(view->connectivityType(), 9);
    // No network of the drive: the gateway guess names the network.
    EXPECT_EQ(view->connectivityViewLabel()->text(), "No compatible devices on 192.168.7.1 network");
    EXPECT_EQ(alphas(), (std::vector<double>{1, 1, 1, 0.5, 0.5}));

    // From here on the test never calls updateConnectivityState again. The move from 9 to 5 has to
    // come from the view hearing of the discovery, once the queued main-thread work has run.
    announce("Other drive", 8123, "SER-OTHER", "OtherNet");
    ASSERT_TRUE(discover(1));
    pf::test::runUntilIdle();
    EXPECT_EQ(view->connectivityType(), 5);
    EXPECT_EQ(view->connectivityViewLabel()->text(), "Connected to 192.168.7.1 network.");
    // Sizes are compared because the view shows a tinted copy, which is not the same object as the
    // picture loaded by name.
    EXPECT_EQ(view->secondPartyImageView()->image()->size(), pf::Image::imageNamed("icon-router")->size());
}

TEST_F(ConnectivityViewTest, TalkingThroughARouterNamesTheDeviceAndTheNetworkAndKeepsTheTextCurrent) {
    load();
    // Raised beforehand so that the check below can see it lowered: arriving at type 7 ends the
    // connection attempt.
    view->setRouterToDeviceConnectionInProgress(true);
    use(settingstest::Kind::drive);
    EXPECT_EQ(view->connectivityType(), 7);
    EXPECT_FALSE(view->routerToDeviceConnectionInProgress());
    EXPECT_EQ(view->connectivityViewLabel()->text(), "Connected to MyNAS via 192.168.7.1.");
    EXPECT_EQ(alphas(), (std::vector<double>(5, 1.0)));
    manager->setConnectedNetwork(std::string("Attic"));
    EXPECT_EQ(view->connectivityViewLabel()->text(), "Connected to MyNAS via Attic.");
    // A device without an SSID is named by its address.
    manager->storedCurrentDevice()->ssid.reset();
    // The name can come from the device's own ssid or from the manager, so both are cleared before
    // the text falls back to the address.
    manager->setPelloranSSID(std::nullopt);
    EXPECT_EQ(view->connectivityViewLabel()->text(), "Connected to " + device.address() + " via Attic.");
}

TEST_F(ConnectivityViewTest, ANASIsShownWithTheNASPicture) {
    load();
    use(settingstest::Kind::nas);
    EXPECT_EQ(view->connectivityType(), 8);
    EXPECT_EQ(view->thirdPartyImageView()->image()->size(), pf::Image::imageNamed("icon-nas")->size());
    EXPECT_EQ(view->connectivityViewLabel()->text(), "Connected to MyNAS via 192.168.7.1.");
}

TEST_F(ConnectivityViewTest, TheWANTextNamesTheSelectedAgentElseTheDevicesSSID) {
    load();
    use(settingstest::Kind::nas);
    // The type is set by hand because the simulated NAS on Wi-Fi computes 8. No agent is selected
    // yet, so the text uses the device's SSID.
    view->setConnectivityViewType(10);
    EXPECT_EQ(view->connectivityViewLabel()->text(), "Connected to MyNAS on the WAN.");
    auto agent = ratest::agent("agent-7", "SER-7");
    agent->deviceName = "Cellar NAS";
    VLVorrelConnectionManager::sharedInstance()->setSelectedAgent(agent);
    pf::test::runUntilIdle();
    // The text function is asked directly instead of the label. The answer then does not depend on
    // which type the view took up while the queued notices ran.
    EXPECT_EQ(messageForConnectivityType(10), "Connected to Cellar NAS on the WAN.");
    net->cancelWakeUpPing();
}

TEST_F(ConnectivityViewTest, TypeElevenLeavesTheDimmingAsItWas) {
    load();
    // Type 2 is shown first because its dimming differs from that of a fresh view, {1, 0.5, 0.5,
    // 0.5, 0.5}. If type 11 set the dimming back to the start instead of leaving it alone, the
    // next check would fail.
    view->setConnectivityViewType(2);
    EXPECT_EQ(alphas(), (std::vector<double>{1, 1, 1, 0.5, 0.5}));
    view->setConnectivityViewType(11);
    EXPECT_EQ(alphas(), (std::vector<double>{1, 1, 1, 0.5, 0.5}));
    EXPECT_EQ(view->connectivityViewLabel()->text(), "Unable to find compatible devices");
    EXPECT_TRUE(view->thirdPartyImageView()->image());
    EXPECT_EQ(messageForConnectivityType(4), "");
    EXPECT_EQ(messageForConnectivityType(6), "");
    EXPECT_EQ(messageForConnectivityType(42), "");
}

TEST_F(ConnectivityViewTest, EnteringASearchingTypeStartsItsDotsAndSchedulesOneRecheck) {
    load();
    // With Wi-Fi down and no service the facts compute type 1, so the re-check has a known result
    // that differs from the type 2 stored while waiting.
    manager->setWifiUP(false);
    struct Case {
        long type;
        bool left, right;
    };
    for (const Case& c : {Case{1, true, false}, Case{4, false, true}, Case{6, false, true}}) {
        SCOPED_TRACE(c.type);
        // Each round starts from type 3, which stops both sets of dots. It also guarantees a
        // change of type, since setting the type already shown does nothing.
        view->setConnectivityViewType(3);
        ASSERT_FALSE(view->connectionAnimationDotsLeft()->isAnimating());
        ASSERT_FALSE(view->connectionAnimationDotsRight()->isAnimating());
        EXPECT_TRUE(view->connectionAnimationDotsRight()->isHidden());

        view->setConnectivityViewType(c.type);
        EXPECT_EQ(view->connectionAnimationDotsLeft()->isAnimating(), c.left);
        EXPECT_EQ(view->connectionAnimationDotsRight()->isAnimating(), c.right);
        const auto dots = c.left ? view->connectionAnimationDotsLeft() : view->connectionAnimationDotsRight();
        EXPECT_FALSE(dots->isHidden());
        EXPECT_EQ(dots->animationImages().size(), 4u);
        EXPECT_EQ(dots->animationDuration(), 2);
        EXPECT_EQ(dots->animationRepeatCount(), 0);
        // A second start while the dots run changes nothing.
        const auto frames = dots->animationImages();
        view->startAnimatingConnectivityDots(dots);
        EXPECT_EQ(dots->animationImages(), frames);

        // The same type again draws nothing and schedules nothing more.
        pf::UITestDriver::advance(1);
        view->setConnectivityViewType(c.type);
        // The re-check runs after 5 s even though the type changed meanwhile: no
        // Wi-Fi and no service computes type 1.
        view->setConnectivityType(2);
        // The first call is at 0 s and the repeated one at 1 s. This step ends at 4.9 s, just
        // before the re-check is due, and the next at 5.1 s, just after it.
        pf::UITestDriver::advance(3.9);
        EXPECT_EQ(view->connectivityType(), 2);
        pf::UITestDriver::advance(0.2);
        EXPECT_EQ(view->connectivityType(), 1);
        // Only one was scheduled: nothing comes 5 s after the second call.
        view->setConnectivityType(2);
        // The clock now stands at 6.6 s. Had the repeated call at 1 s scheduled a re-check of its
        // own, it would have run at 6 s and turned the type back to 1.
        pf::UITestDriver::advance(1.5);
        EXPECT_EQ(view->connectivityType(), 2);
        // The re-check itself moved the view to type 1, a searching type, which can leave another
        // re-check waiting. It is cancelled so that it does not fire in the middle of the next
        // round.
        pf::RunLoop::main().cancelPreviousPerformRequests(view.get());
    }
}

TEST_F(ConnectivityViewTest, TheRightDotsKeepRunningWhileARouterConnectionIsInProgress) {
    load();
    view->startAnimatingConnectivityDots(view->connectionAnimationDotsRight());
    view->setRouterToDeviceConnectionInProgress(true);
    view->setConnectivityViewType(9);
    EXPECT_TRUE(view->connectionAnimationDotsRight()->isAnimating());
    view->setRouterToDeviceConnectionInProgress(false);
    // Type 5 is used because setting 9 again would be the same type and change nothing. With the
    // flag lowered, a type that does not search on the right stops those dots and hides them.
    view->setConnectivityViewType(5);
    EXPECT_FALSE(view->connectionAnimationDotsRight()->isAnimating());
    EXPECT_TRUE(view->connectionAnimationDotsRight()->isHidden());
}

TEST_F(ConnectivityViewTest, MarkingTypeSixKeepsThePicturesUntilTheNextComputation) {
    load();
    view->setConnectivityViewType(7);
    const auto picture = view->secondPartyImageView()->image();
    // setConnectivityType stores the number without drawing, unlike setConnectivityViewType. That
    // is why the image view still holds the very same image object afterwards.
    view->setConnectivityType(6);
    view->startAnimatingConnectivityDots(view->connectionAnimationDotsRight());
    EXPECT_EQ(view->secondPartyImageView()->image(), picture);
    EXPECT_TRUE(view->connectionAnimationDotsRight()->isAnimating());
    view->updateConnectivityState();
    EXPECT_EQ(view->connectivityType(), 9);
    // Types 7 and 9 both show the router here, so the picture looks the same. The pointer differs
    // because drawing makes a new tinted image, and that is what proves the redraw.
    EXPECT_NE(view->secondPartyImageView()->image(), picture);
}

TEST_F(ConnectivityViewTest, TheDarkThemeTintsWhiteOnTheBrandBlue) {
    load();
    view->setThemeStyle(1);
    // The style alone changes nothing on screen.
    EXPECT_TRUE(view->backgroundColor()->isEqual(*pf::Color::whiteColor()));
    // The theme is applied before type 7 draws the pictures, so they are tinted in the new style
    // from the start. On style 0 the first link would be blue and the phone grey, so finding white
    // in both shows that the style reached them.
    view->applyCurrentThemeStyle();
    view->setConnectivityViewType(7);
    EXPECT_TRUE(view->backgroundColor()->isEqual(*halvornBlueColor()));
    EXPECT_TRUE(view->connectivityViewLabel()->textColor()->isEqual(*pf::Color::whiteColor()));
    EXPECT_EQ(inkOf(*view->firstLinkImageView()->image()), inkOf(*pf::Color::whiteColor()));
    EXPECT_EQ(inkOf(*view->firstPartyImageView()->image()), inkOf(*pf::Color::whiteColor()));
}

TEST_F(ConnectivityViewTest, APlaceholderIsReplacedByTheLayoutsViewKeepingItsLooks) {
    // A view built from a bare frame has no subviews, which marks it as a placeholder. The
    // properties below are set to recognisable values so that one forgotten during the swap shows
    // up.
    auto placeholder = std::make_shared<VLConnectivityView>(pf::Rect{5, 6, 300, 80});
    placeholder->setAutoresizingMask(pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleTopMargin);
    placeholder->setAlpha(0.75);
    placeholder->setHidden(true);
    placeholder->setTag(41);
    placeholder->setExclusiveTouch(true);
    placeholder->setUserInteractionEnabled(false);
    placeholder->setClipsToBounds(true);
    placeholder->setClearsContextBeforeDrawing(false);
    auto swapped = std::dynamic_pointer_cast<VLConnectivityView>(pf::Nib::decoded<pf::View>(placeholder));
    ASSERT_TRUE(swapped);
    ASSERT_NE(swapped, placeholder);
    EXPECT_TRUE(swapped->connectivityViewLabel());
    EXPECT_EQ(swapped->frame(), (pf::Rect{5, 6, 300, 80}));
    EXPECT_EQ(swapped->autoresizingMask(), pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleTopMargin);
    EXPECT_EQ(swapped->alpha(), 0.75);
    EXPECT_TRUE(swapped->isHidden());
    EXPECT_EQ(swapped->tag(), 41);
    EXPECT_TRUE(swapped->isExclusiveTouch());
    EXPECT_FALSE(swapped->isUserInteractionEnabled());
    EXPECT_TRUE(swapped->clipsToBounds());
    EXPECT_FALSE(swapped->clearsContextBeforeDrawing());
    // A view with its subviews stays itself.
    EXPECT_EQ(pf::Nib::decoded<pf::View>(std::static_pointer_cast<pf::View>(swapped)), swapped);
}

struct TapRecorder : VLConnectivityViewDelegate {
    int taps = 0;
    void didPerformConnectivityViewGesture(pf::GestureRecognizer&) override { ++taps; }
};

TEST_F(ConnectivityViewTest, ATapReachesTheDelegate) {
    load();
    auto recorder = std::make_shared<TapRecorder>();
    view->setConnectivityViewDelegate(recorder);
    EXPECT_FALSE(view->tapRecognizer()->cancelsTouchesInView());
    auto screen = pf::ViewController::create();
    show(screen);
    // The tap is delivered through the screen, so the view needs a frame and a place in a shown
    // hierarchy before the driver can hit it.
    view->setFrame(pf::Rect{0, 100, 320, 90});
    screen->view()->addSubview(view);
    ASSERT_TRUE(pf::UITestDriver::tap(view));
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(recorder->taps, 1);
    // The test gives up its own reference to the delegate. A tap after that must still be taken by
    // the view, whether or not anyone is left to tell.
    recorder.reset();
    EXPECT_TRUE(pf::UITestDriver::tap(view));
}

TEST_F(ConnectivityViewTest, NoticesFromAnotherThreadAreHandledOnTheMainThread) {
    load();
    view->updateConnectivityState();
    ASSERT_EQ(view->connectivityType(), 9);
    // No Wi-Fi (not observed): the next computation gives type 1.
    manager->setWifiUP(false);
    EXPECT_EQ(view->connectivityType(), 9);
    // join makes sure that the change has fully happened on the other thread. The type is still 9
    // afterwards because the view only queues its work, and the facts are not computed until the
    // main loop runs.
    std::thread([&] { manager->setConnectedNetwork(std::string("Attic")); }).join();
    EXPECT_EQ(view->connectivityType(), 9);
    pf::test::runUntilIdle();
    EXPECT_EQ(view->connectivityType(), 1);
    // Puts the stored number back to 9 without drawing, so that the effect of the second notice
    // can be told from that of the first.
    view->setConnectivityType(9);
    std::thread([&] {
        pf::NotificationCenter::defaultCenter()->postNotificationName(kConnectedToADifferentPelloranNotification,
                                                                      nullptr);
    }).join();
    EXPECT_EQ(view->connectivityType(), 9);
    pf::test::runUntilIdle();
    EXPECT_EQ(view->connectivityType(), 1);
    // Type 1 schedules a re-check for the view. It is cancelled so that none is left waiting on
    // the run loop when the view is released.
    pf::RunLoop::main().cancelPreviousPerformRequests(view.get());
}

TEST_F(ConnectivityViewTest, TheNetworkListRetrievalSettingReadsNoUntilSet) {
    auto defaults = pf::UserDefaults::standardUserDefaults();
    defaults->removeObjectForKey(kVLNetworkListRetrievalEnabledKey);
    EXPECT_FALSE(isNetworkListRetrievalEnabled());
    setNetworkListRetrievalEnabled(true);
    EXPECT_TRUE(isNetworkListRetrievalEnabled());
    // Reads the key itself as well, so the setting is known to be stored under it and not merely
    // remembered by the two functions.
    EXPECT_TRUE(defaults->boolForKey(kVLNetworkListRetrievalEnabledKey));
    setNetworkListRetrievalEnabled(false);
    EXPECT_FALSE(isNetworkListRetrievalEnabled());
}

}  // namespace
