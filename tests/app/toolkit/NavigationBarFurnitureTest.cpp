/*
 * Checks the pieces that make up a navigation bar: the flat theme, the drawing of the bars, the
 * title that centres itself on the bar, and the bar button items. The fixture registers the named
 * images the theme and the buttons look up, and clears the theme provider after each test. Theme
 * switching is tried first on a bar passed in directly, then on the bar reached through the
 * provider's delegate. Drawing is read back from recorded context operations or snapshot pixels,
 * and button actions are counted by sending control events.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UIFont_Additions.h"
#include "app/toolkit/UIImage_Halvorn.h"
#include "app/toolkit/UINavigationBar_Additions.h"
#include "app/toolkit/VLBarButtonItemiPhone.h"
#include "app/toolkit/VLNavigationTitleView.h"
#include "app/toolkit/VLNoGradientNavigationBar.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/ViewController.h"
#include "support/TestSupport.h"
#include "support/app/ScreenSeamDoubles.h"

namespace {

using pf::Rect;

class NavigationBarFurnitureTest : public pftest::HomeTest {
protected:
    void SetUp() override {
        pf::Image::registerNamed("iOS7StyleSmallNavigation", {20, 44});
        pf::Image::registerNamed("bar_button_item_normal_bkgr", {20, 20});
        pf::Image::registerNamed("bar_button_item_done_bkgr", {20, 20});
    }
    void TearDown() override { VLNavigationBarThemeServicesProvider::setCurrent(nullptr); }
};

// Stands in for the app's theme delegate and names one navigation controller, which may be null
// until the test sets it.
class Delegate : public NullNavigationBarThemeServices {
public:
    std::shared_ptr<pf::NavigationController> navigation;
    std::shared_ptr<pf::NavigationController> getCurrentNavigationController() const override { return navigation; }
};

TEST_F(NavigationBarFurnitureTest, EveryThemeGivesTheSameFlatBar) {
    const auto flat = navigationBarBackgroundImageFlatStyleTheme();
    ASSERT_TRUE(flat);
    // The theme number must make no difference: each of these has to end with the same image
    // object and an equal colour.
    for (long theme : {0L, 10L, 11L, 100L}) {
        auto bar = pf::NavigationBar::create();
        switchToNavigationBarThemeForBar(theme, *bar);
        EXPECT_EQ(bar->backgroundImageForBarMetrics(pf::BarMetrics::Default), flat) << theme;
        EXPECT_TRUE(bar->backgroundColor()->isEqual(*navigationTintColor())) << theme;
        // Declared inside the loop so that both start null for each theme and can only pass if the
        // helper writes them.
        std::shared_ptr<pf::Image> image;
        std::shared_ptr<pf::Color> color;
        navigationBarBackgroundHelperImage(&image, &color, theme);
        EXPECT_EQ(image, flat);
        EXPECT_TRUE(color->isEqual(*navigationTintColor()));
    }

    // The stored theme, and the bar of the navigation controller the delegate names.
    EXPECT_EQ(navigationBarTheme(), 0);
    // With nothing stored the theme reads as 0; a stored 11 must come back unchanged.
    pf::UserDefaults::standardUserDefaults()->setInteger(11, kUserDefaultsNavigationBarKey);
    EXPECT_EQ(navigationBarTheme(), 11);
    switchToNavigationBarTheme(10);  // no delegate yet: nothing to do
    auto delegate = std::make_shared<Delegate>();
    // The controller is put on the delegate before the switch, because this form of the call takes
    // no bar and has to find it through the provider.
    delegate->navigation = pf::NavigationController::create(pf::ViewController::create());
    VLNavigationBarThemeServicesProvider::setCurrent(delegate);
    switchToNavigationBarTheme(10);
    EXPECT_EQ(delegate->navigation->navigationBar()->backgroundImageForBarMetrics(pf::BarMetrics::Default), flat);
}

TEST_F(NavigationBarFurnitureTest, BarsDrawFlat) {
    // The category's drawing: the image over the whole bar, the tint set.
    auto bar = pf::NavigationBar::create();
    bar->setFrame({{0, 0}, {320, 44}});
    auto context = pf::GraphicsContext::createImageContext({320, 44}, false, 1);
    pf::GraphicsPushContext(context);
    // The rectangle passed covers only a small part of the bar. Exactly one operation may be
    // recorded, and it must be the bar image.
    SUPER_drawRect(*bar, {{10, 10}, {5, 5}});
    pf::GraphicsPopContext();
    EXPECT_EQ(context->operations().size(), 1u);
    EXPECT_NE(context->operations().front().find("image iOS7StyleSmallNavigation"), std::string::npos);
    EXPECT_TRUE(bar->tintColor()->isEqual(*navigationTintColor()));

    auto flatBar = VLNoGradientNavigationBar::create();
    flatBar->setFrame({{0, 0}, {40, 44}});
    // A scale of 1 makes pixels and points coincide, so pixel (20, 20) lies inside the 40 x 44
    // bar.
    auto drawn = pf::snapshotView(*flatBar, 1);
    ASSERT_TRUE(drawn);
    // The bar's colour (a pattern of the bundle's bar image, when it has one) as a plain view draws it.
    auto plain = pf::View::create({{0, 0}, {40, 44}});
    plain->setBackgroundColor(navigationBarColor());
    auto expected = pf::snapshotView(*plain, 1);
    ASSERT_TRUE(expected);
    const std::uint32_t pixel = drawn->bitmap()->pixel(20, 20), want = expected->bitmap()->pixel(20, 20);
    // The colours are compared channel by channel with a little slack, so a difference of one
    // level from rounding still passes.
    EXPECT_NEAR(pf::redOf(pixel), pf::redOf(want), 1.5);
    EXPECT_NEAR(pf::greenOf(pixel), pf::greenOf(want), 1.5);
    EXPECT_NEAR(pf::blueOf(pixel), pf::blueOf(want), 1.5);
    EXPECT_TRUE(flatBar->tintColor()->isEqual(*navigationBarColor()));
}

TEST_F(NavigationBarFurnitureTest, TheTitleIsCentredOnTheBarWhenItFits) {
    auto bar = pf::View::create({{0, 0}, {320, 44}});
    // Off-centre: a wide button on the left.
    auto title = VLNavigationTitleView::create({{100, 2}, {180, 40}});
    title->setText("Photos");
    bar->addSubview(title);
    const double tw = pf::textWidth("Photos", *title->font());
    const Rect place = title->textRectForBounds(title->bounds(), 1);
    // The rectangle is in the label's own coordinates, so the label's x of 100 is taken off the
    // position on the bar. A text 50 wide would start at (320 - 50) / 2 = 135 on the bar, which is
    // 35 in the label, and its middle would be 100 + 35 + 25 = 160.
    EXPECT_NEAR(place.origin.x, std::ceil((320 - tw) / 2) - 100, 1);
    EXPECT_NEAR(100 + place.origin.x + tw / 2, 160, 1);
    EXPECT_EQ(place.origin.y, std::ceil((40 - title->font()->lineHeight()) / 2));

    // Near the right end: pulled left so as not to end past the label.
    auto right = VLNavigationTitleView::create({{0, 0}, {170, 44}});
    right->setText("Photos and more");
    bar->addSubview(right);
    const double rw = pf::textWidth("Photos and more", *right->font());
    const Rect pulled = right->textRectForBounds(right->bounds(), 1);
    // The label ends at x 170, only just past the middle of the bar. A text 120 wide, centred,
    // would run from 100 to 220, so it has to start at 50 instead to end at 170.
    EXPECT_NEAR(pulled.origin.x + pulled.size.width, 170, 1e-9);
    EXPECT_LT(pulled.origin.x, std::ceil((320 - rw) / 2));

    // Wider than the label: the label's own placement, centred vertically only.
    auto wide = VLNavigationTitleView::create({{100, 0}, {60, 44}});
    wide->setText("A very long title for a narrow label");
    bar->addSubview(wide);
    const Rect kept = wide->textRectForBounds(wide->bounds(), 1);
    // The qualified call skips the override and gives the platform's placement to compare with: x
    // must match it, while y is still worked out from the line height.
    const Rect platform = wide->pf::Label::textRectForBounds(wide->bounds(), 1);
    EXPECT_EQ(kept.origin.x, platform.origin.x);
    EXPECT_EQ(kept.origin.y, std::ceil((44 - wide->font()->lineHeight()) / 2));

    // Without a bar, the label's own.
    auto alone = VLNavigationTitleView::create({{0, 0}, {200, 44}});
    alone->setText("Photos");
    EXPECT_EQ(alone->textRectForBounds(alone->bounds(), 1), alone->pf::Label::textRectForBounds(alone->bounds(), 1));

    // Drawn where the rectangle says.
    auto context = pf::GraphicsContext::createImageContext({180, 40}, false, 1);
    pf::GraphicsPushContext(context);
    // The rectangle handed in is far too small for the text, yet the text must still be drawn, and
    // in a single operation.
    title->drawTextInRect({{0, 0}, {1, 1}});
    pf::GraphicsPopContext();
    ASSERT_EQ(context->operations().size(), 1u);
    // Searching backwards from position 0 can only match at the very start, so this is a test for
    // the prefix.
    EXPECT_EQ(context->operations().front().rfind("text \"Photos\" ", 0), 0u);
}

TEST_F(NavigationBarFurnitureTest, BarButtonItems) {
    // One counter serves two buttons: the titled one adds 1 and the framed one adds 10, so the
    // total tells which actions ran.
    int taps = 0;
    auto titled = VLBarButtonItemiPhone::createWithTitle(
        "A rather long title", [&] { ++taps; }, 7);
    const auto& button = titled->customButton();
    ASSERT_TRUE(button);
    EXPECT_EQ(titled->customView(), button);
    EXPECT_EQ(button->frame(), (Rect{{0, 0}, {59, 30}}));
    EXPECT_EQ(button->tag(), 7);
    EXPECT_EQ(button->titleLabel()->lineBreakMode(), pf::LineBreakMode::TruncatingTail);
    EXPECT_EQ(button->titleForState(pf::kControlStateHighlighted), "A rather long title");
    EXPECT_TRUE(button->titleColorForState(pf::kControlStateSelected)->isEqual(*UIControlsHighlightTextColor()));
    EXPECT_EQ(button->backgroundImageForState(pf::kControlStateSelected)->name(), "bar_button_item_done_bkgr");
    EXPECT_TRUE(button->titleLabel()->font()->isEqual(*defaultButtonTextFont()));
    // The font and the displayed lines are read after layout, because the title has to be fitted
    // into the 59-wide button before it can be cut with an ellipsis.
    button->layoutIfNeeded();
    const auto lines = button->titleLabel()->displayedLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines.front().ends_with(pf::kEllipsis)) << lines.front();
    button->sendActionsForControlEvents(pf::kControlEventTouchUpInside);
    // Touch down must not count as a tap, so the counter stays at 1 after both events.
    button->sendActionsForControlEvents(pf::kControlEventTouchDown);
    EXPECT_EQ(taps, 1);
    EXPECT_EQ(titled->systemButtonType(), 0);

    auto system = VLBarButtonItemiPhone::createWithBarButtonSystemItem(pf::BarButtonSystemItem::Add, [] {});
    // An item made from a system item remembers its number and has no custom button; a titled item
    // is the reverse and reports 0.
    EXPECT_EQ(system->systemButtonType(), static_cast<long>(pf::BarButtonSystemItem::Add));
    EXPECT_FALSE(system->customButton());
    EXPECT_EQ(system->systemItem(), pf::BarButtonSystemItem::Add);

    auto styled = VLBarButtonItemiPhone::barButtonItemWithNavigationTheme(0, "Done", 1, {{0, 0}, {60, 30}}, [] {});
    EXPECT_EQ(styled->customButton()->frame(), (Rect{{0, 0}, {60, 30}}));
    EXPECT_EQ(styled->customButton()->backgroundImageForState(pf::kControlStateNormal)->name(),
              "bar_button_item_done_bkgr");

    auto icon = pf::Image::create({20, 20});
    auto framed = VLBarButtonItemiPhone::createWithNavigationTheme(0, icon, {{0, 0}, {40, 30}}, [&] { taps += 10; });
    EXPECT_EQ(framed->customButton()->imageForState(pf::kControlStateNormal), icon);
    EXPECT_EQ(framed->customButton()->backgroundImageForState(pf::kControlStateNormal)->leftCapWidth(), 3);
    framed->customButton()->sendActionsForControlEvents(pf::kControlEventTouchUpInside);
    // 1 from the titled button plus 10 from this one; any action that ran twice would give another
    // sum.
    EXPECT_EQ(taps, 11);
    // Without a background there is nothing to swap on touch, so the icon itself has to change
    // when highlighted.
    auto bare = VLBarButtonItemiPhone::createWithNoBackgroundWithNavigationTheme(0, icon, {{0, 0}, {40, 30}}, [] {});
    EXPECT_FALSE(bare->customButton()->backgroundImageForState(pf::kControlStateNormal));
    EXPECT_TRUE(bare->customButton()->adjustsImageWhenHighlighted());
}

}  // namespace
