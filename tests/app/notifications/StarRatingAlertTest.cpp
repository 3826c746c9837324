// The star-rating alert: stars per touch point, the live highlight, what a
// lifted finger reports, the sheet of buttons (index 0 at the bottom), the
// panel's size and look after the pop-in, and re-centring on rotation.

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/GeometryValue.h"
#include "platform/ui/GradientLayer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/UIConstants.h"
#include "RatingTestSupport.h"

using ratingtest::RatingFixture;

namespace {

// Checks a rating alert through a recording delegate and the test driver's simulated time. SetUp
// builds an alert with two titles but does not show it, so a test that needs a window, touches or
// buttons calls show() first. Touch tests take star centres and gaps from the view's frames,
// convert them to window coordinates where they press the window themselves, and then compare the
// recorder's two lists with the highlighted stars. Layout tests read the dialog's frames and
// layers after show() or after a posted rotation.
class StarAlertRecorder : public VLRatingAlertViewDelegate {
public:
    void buttonTouchUpInside(VLContentAlertView&, long index) override { buttons.push_back(index); }
    void ratedWithNumberOfStars(long stars) override { ratings.push_back(stars); }
    std::vector<long> buttons;
    std::vector<long> ratings;
};

class StarRatingAlertTest : public RatingFixture {
protected:
    void SetUp() override {
        RatingFixture::SetUp();
        recorder = std::make_shared<StarAlertRecorder>();
        alert = VLRatingAlertView::create("Rate Pelloran", "How would you rate your Pelloran experience?", recorder,
                                          "No, thanks", {"Remind me later"});
    }
    void TearDown() override {
        // Some tests close the alert themselves, so it is closed here only while visible. The
        // second advanced afterwards lets the closing animation run out before the base fixture
        // takes its parts down.
        if (alert->isVisible()) alert->close();
        pf::UITestDriver::advance(1);
        RatingFixture::TearDown();
    }
    std::shared_ptr<StarAlertRecorder> recorder;
    std::shared_ptr<VLRatingAlertView> alert;
};

// Gives the x halfway between the right edge of star number left and the left edge of the next
// one. Counting starts at 1, so five stars allow 1 to 4; with 5 the second at() throws. Frames at
// x 10 and 40, each 20 wide, give (10 + 20 + 40) / 2 = 35.
double gapBetweenStars(const std::shared_ptr<VLRatingView>& view, int left) {
    const pf::Rect a = view->stars().at(static_cast<std::size_t>(left - 1))->frame();
    const pf::Rect b = view->stars().at(static_cast<std::size_t>(left))->frame();
    return (a.origin.x + a.size.width + b.origin.x) / 2;
}

// One flag per star in the order of stars(), so a rating of 3 reads true, true, true, false,
// false.
std::vector<bool> highlights(const std::shared_ptr<VLRatingView>& view) {
    std::vector<bool> lit;
    for (const auto& star : view->stars()) lit.push_back(star->isHighlighted());
    return lit;
}

}  // namespace

TEST_F(StarRatingAlertTest, AStarPointGivesItsPositionAndAPointBetweenOrOutsideGivesNone) {
    auto view = alert->ratingView();
    ASSERT_EQ(view->stars().size(), 5u);
    for (int star = 1; star <= 5; ++star) EXPECT_EQ(view->starsForPoint(centreOfStar(view, star)), star) << star;
    const double y = centreOfStar(view, 1).y;
    EXPECT_EQ(view->starsForPoint({gapBetweenStars(view, 2), y}), 0);
    // The x is the middle of the third star but the y is 30 points higher, so a match on x alone
    // would fail here.
    EXPECT_EQ(view->starsForPoint({centreOfStar(view, 3).x, y - 30}), 0);
    EXPECT_EQ(view->starsForPoint({1, 1}), 0);
}

TEST_F(StarRatingAlertTest, DraggingLightsTheStarsLiveAndLiftingOnTheFourthReportsFour) {
    alert->show();
    auto view = alert->ratingView();
    std::vector<int> returned;
    // The block holds a reference to a local vector, so no touch may end on this view after the
    // test body returns.
    view->setReturnBlock([&](int rating) { returned.push_back(rating); });

    // The window takes touches in its own coordinates, hence the conversion. The returned handle
    // is passed to each later move and to the end, which makes this one finger's path.
    auto touches = window->beginTouches({view->convertPointToView(centreOfStar(view, 1), window.get())});
    EXPECT_EQ(view->rating(), 1);
    EXPECT_EQ(highlights(view), (std::vector<bool>{true, false, false, false, false}));
    window->moveTouches(touches, {view->convertPointToView(centreOfStar(view, 3), window.get())});
    EXPECT_EQ(highlights(view), (std::vector<bool>{true, true, true, false, false}));
    window->moveTouches(touches, {view->convertPointToView(centreOfStar(view, 4), window.get())});
    EXPECT_TRUE(recorder->ratings.empty()) << "nothing is reported before the finger lifts";
    window->endTouches(touches);

    // Comparing whole lists also catches a second report, or one for star 1 or 3 on the way to 4.
    EXPECT_EQ(recorder->ratings, (std::vector<long>{4}));
    EXPECT_EQ(returned, (std::vector<int>{4}));
    EXPECT_EQ(highlights(view), (std::vector<bool>{true, true, true, true, false}));
}

TEST_F(StarRatingAlertTest, ATouchEndingBetweenStarsOrNeverOnOneReportsNothing) {
    alert->show();
    auto view = alert->ratingView();
    const double y = centreOfStar(view, 1).y;

    // The finger lights stars 2 and 3 before it lifts in the gap after 3, so the rating has to
    // fall back to 0 and not stay at 3.
    drag(view, {centreOfStar(view, 2), centreOfStar(view, 3), {gapBetweenStars(view, 3), y}});
    EXPECT_EQ(view->rating(), 0);
    EXPECT_EQ(highlights(view), std::vector<bool>(5, false));
    drag(view, {{10, 10}, {20, 12}});
    EXPECT_TRUE(recorder->ratings.empty());

    // A press and lift on one point. The list holds just this 5, so the two drags before it left
    // nothing behind.
    drag(view, {centreOfStar(view, 5)});
    EXPECT_EQ(recorder->ratings, (std::vector<long>{5}));
}

TEST_F(StarRatingAlertTest, TheFirstTitleIsTheBottomRowWithIndexZero) {
    alert->show();
    auto component = alert->alertView();
    auto dialog = component->dialogView();
    const auto& buttons = component->buttons();
    ASSERT_EQ(buttons.size(), 2u);
    const double height = dialog->bounds().size.height;
    // Each of the two rows adds 50 points of button and 1 of separator. Content 200 high gives a
    // dialog of 302, with the buttons at y 252 and 202 and the separators at 251 and 201.
    EXPECT_EQ(height, alert->ratingView()->frame().size.height + 2 * 51);
    EXPECT_EQ(buttons[0]->titleForState(pf::kControlStateNormal), "No, thanks");
    EXPECT_EQ(buttons[0]->tag(), 0);
    EXPECT_EQ(buttons[0]->frame(), pf::Rect(0, height - 50, dialog->bounds().size.width, 50));
    EXPECT_EQ(buttons[1]->titleForState(pf::kControlStateNormal), "Remind me later");
    EXPECT_EQ(buttons[1]->frame(), pf::Rect(0, height - 100, dialog->bounds().size.width, 50));

    // The separators sit one point above each row.
    std::vector<double> lines;
    // Separators are recognised by their height of 1 alone. The expected order is that of the
    // subviews, with the bottom row's line first.
    for (const auto& sub : dialog->subviews())
        if (sub->frame().size.height == 1) lines.push_back(sub->frame().origin.y);
    EXPECT_EQ(lines, (std::vector<double>{height - 51, height - 101}));

    // The upper row is tapped first and the lower one still answers, so the first tap leaves the
    // buttons in place. The recorded indexes 1 and 0 follow the tapping order.
    ASSERT_TRUE(pf::UITestDriver::tapButton("Remind me later"));
    ASSERT_TRUE(pf::UITestDriver::tapButton("No, thanks"));
    EXPECT_EQ(recorder->buttons, (std::vector<long>{1, 0}));
}

TEST_F(StarRatingAlertTest, WithoutTitlesTheDialogIsTheContentAlone) {
    auto bare = VLRatingAlertView::create();
    bare->show();
    // The height belongs to the class, not to one alert. It must read 0 here although the
    // fixture's alert was built with two titles.
    EXPECT_EQ(VLContentAlertView::sheetButtonHeight(), 0);
    EXPECT_EQ(bare->alertView()->dialogView()->bounds().size, bare->ratingView()->frame().size);
    EXPECT_TRUE(bare->alertView()->buttons().empty());
    // TearDown knows only the fixture's alert, so this one has to be closed here.
    bare->close();
}

TEST_F(StarRatingAlertTest, ThePopInEndsOpaqueAtFullSizeOverADimmedScreen) {
    // Set before show(), because both rasterization scales checked below must come out as 3.
    pf::Screen::mainScreen()->setScale(3);
    alert->show();
    auto component = alert->alertView();
    auto dialog = component->dialogView();
    EXPECT_TRUE(alert->isVisible());
    EXPECT_EQ(component->superview(), window);
    EXPECT_EQ(component->frame(), pf::Screen::mainScreen()->bounds());
    // No time is advanced after show(), so these are the values the pop-in ends on, readable at
    // once.
    EXPECT_EQ(dialog->alpha(), 1);
    EXPECT_EQ(dialog->transform(), pf::AffineTransform::makeScale(1, 1));
    ASSERT_TRUE(component->backgroundColor());
    EXPECT_DOUBLE_EQ(component->backgroundColor()->alpha(), 0.4);
    EXPECT_DOUBLE_EQ(component->backgroundColor()->red(), 0);
    const pf::Size screen = pf::Screen::mainScreen()->bounds().size;
    EXPECT_EQ(dialog->center(), (pf::Point{screen.width / 2, screen.height / 2}));

    auto layer = dialog->layer();
    EXPECT_TRUE(layer->shouldRasterize());
    EXPECT_EQ(layer->rasterizationScale(), 3);
    EXPECT_EQ(component->layer()->rasterizationScale(), 3);
    EXPECT_EQ(layer->cornerRadius(), 7);
    EXPECT_EQ(layer->borderWidth(), 1);
    EXPECT_DOUBLE_EQ(layer->borderColor()->red(), 198.0 / 255);
    EXPECT_EQ(layer->shadowRadius(), 12);
    EXPECT_DOUBLE_EQ(layer->shadowOpacity(), 0.1);
    EXPECT_EQ(layer->shadowOffset(), (pf::Size{-6, -6}));
    ASSERT_TRUE(layer->shadowPath());
    EXPECT_EQ(layer->shadowPath()->rect, dialog->bounds());
    EXPECT_EQ(layer->shadowPath()->cornerRadius, 7);
    ASSERT_FALSE(layer->sublayers().empty());
    // The first sublayer is drawn first and so lies at the back. Inserting a layer before it would
    // make this cast fail.
    auto gradient = std::dynamic_pointer_cast<pf::GradientLayer>(layer->sublayers().front());
    ASSERT_TRUE(gradient) << "the gradient lies behind the content";
    ASSERT_EQ(gradient->colors().size(), 3u);
    EXPECT_DOUBLE_EQ(gradient->colors()[0]->red(), 218.0 / 255);
    EXPECT_DOUBLE_EQ(gradient->colors()[1]->red(), 233.0 / 255);
    EXPECT_DOUBLE_EQ(gradient->colors()[2]->red(), 218.0 / 255);

    alert->close();
    // The alert counts as hidden at once, while its view may stay in the window until the closing
    // animation is over.
    EXPECT_FALSE(alert->isVisible());
    pf::UITestDriver::advance(0.3);
    EXPECT_EQ(component->superview(), nullptr);
}

TEST_F(StarRatingAlertTest, RotationReCentresTheDialogAboveTheKeyboard) {
    alert->show();
    auto component = alert->alertView();
    auto dialog = component->dialogView();
    // Taken before the rotation, because the dialog may move but must keep this size.
    const pf::Size size = dialog->bounds().size;
    pf::Screen::mainScreen()->setPortraitSize(pf::Size{480, 320});

    struct Case {
        const char* name;
        std::optional<double> keyboard;
    };
    // The case without a keyboard comes second, so it also shows that the dialog moves back down
    // from its raised place.
    for (const Case& c : {Case{"with a keyboard", 162.0}, Case{"without", std::nullopt}}) {
        pf::Dictionary info;
        // Without a keyboard the key is left out of the dictionary altogether, so the handler must
        // cope with its absence.
        if (c.keyboard)
            info.set(pf::kKeyboardFrameBeginUserInfoKey,
                     pf::Value(pf::GeometryValue::withRect(pf::Rect(0, 320 - *c.keyboard, 480, *c.keyboard))));
        pf::NotificationCenter::defaultCenter()->postNotificationName(pf::kDeviceOrientationDidChangeNotification,
                                                                      nullptr, info);
        pf::UITestDriver::advance(0.2);
        const double keyboard = c.keyboard.value_or(0);
        EXPECT_EQ(component->frame(), pf::Rect(0, 0, 480, 320)) << c.name;
        // The dialog is centred in the height left above the keyboard. For a dialog 100 high, a
        // keyboard of 162 gives y = (320 - 162 - 100) / 2 = 29, and none gives 110. Nothing clamps
        // the result: a height of 200 over the keyboard gives -21.
        EXPECT_EQ(dialog->frame(),
                  pf::Rect((480 - size.width) / 2, (320 - keyboard - size.height) / 2, size.width, size.height))
            << c.name;
    }
}
