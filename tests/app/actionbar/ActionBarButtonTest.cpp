// The action bar's button: which types square themselves at odd frame sizes,
// the title and image insets of the title-like types (with the wider
// Japanese gap before the drop-down arrow), title colours, and which types
// keep the images they were made with.

#include "app/actionbar/VLActionBarButton.h"

#include <gtest/gtest.h>

#include "app/actionbar/VLActionBarButtonCatalogue.h"
#include "app/foundation/VLLanguageSettings.h"
#include "platform/ui/Device.h"
#include "platform/ui/Image.h"
#include "tests/app/actionbar/ActionBarTestSupport.h"

namespace {

using actionbartest::ActionBarTest;

constexpr double kArrowWidth = 20;

void expectFrame(const pf::Rect& r, double x, double y, double w, double h, long type) {
    EXPECT_NEAR(r.origin.x, x, 1e-9) << "type " << type;
    EXPECT_NEAR(r.origin.y, y, 1e-9) << "type " << type;
    EXPECT_NEAR(r.width(), w, 1e-9) << "type " << type;
    EXPECT_NEAR(r.height(), h, 1e-9) << "type " << type;
}

class ActionBarButtonTest : public ActionBarTest {
protected:
    void SetUp() override {
        ActionBarTest::SetUp();
        // Every catalogue image of the types used here, 20 points wide.
        for (long type : {8, 9, 10, 11, 12, 13, 28, 29, 30, 49, 50, 51, 52, 53})
            for (unsigned long state :
                 {pf::kControlStateNormal, pf::kControlStateDisabled, pf::kControlStateSelected}) {
                const std::string name = imageNameForActionBarButtonType(type, state);
                if (!name.empty() && !pf::Image::imageNamed(name))
                    pf::Image::registerNamed(name, pf::Size{kArrowWidth, kArrowWidth});
            }
    }
    static bool sameColour(const pf::ColorPtr& a, const pf::ColorPtr& b) { return a && b && a->isEqual(*b); }
    static std::string normalImageName(const VLActionBarButton& button) {
        auto image = button.imageForState(pf::kControlStateNormal);
        return image ? image->name() : std::string();
    }
};

TEST_F(ActionBarButtonTest, TitleLikeTypesKeepTheirFrameAndIconsSquareThemselves) {
    const pf::Rect wide(3.5, 2.2, 60.7, 46.3);
    for (long type : {8, 10, 11, 12, 49, 50, 51, 52, 53}) {
        auto button = VLActionBarButton::actionBarButtonWithType(type);
        button->setFrame(wide);
        expectFrame(button->frame(), 3.5, 2.2, 60.7, 46.3, type);
    }
    for (long type : {0, 9, 13, 30}) {
        auto button = VLActionBarButton::actionBarButtonWithType(type);
        button->setFrame(wide);
        expectFrame(button->frame(), 3.5 + 7, 2.2, 46, 46, type);
        button->setFrame(pf::Rect(0, 0, 41.9, 90.4));
        expectFrame(button->frame(), 0, 24, 41, 41, type);
    }
}

TEST_F(ActionBarButtonTest, InsetsPutTheTextAtTheLeftAndTheArrowAtTheRightEnd) {
    ASSERT_FALSE(imageNameForActionBarButtonType(10, 0).empty());
    ASSERT_FALSE(imageNameForActionBarButtonType(12, 0).empty());
    const struct {
        long type;
        double imageLeft;  // 0 when the insets stay as they were
        double titleRight;
    } cases[] = {
        {12, 80 + kArrowWidth * 0.5, 80},  // "Actions": half an arrow of gap
        {10, 80 + kArrowWidth / 0.8, 80},  // "Select Items"
        {11, 80, 80},                      // aligned left, no gap
        {52, 80, 80},
        {53, 80, 80},
        {51, 100, 100},  // no image: the whole width
        {30, 0, 0},      // centred icons keep no insets
        {50, 0, 0},
        {49, 0, 0},
    };
    for (const auto& c : cases) {
        auto button = VLActionBarButton::actionBarButtonWithType(c.type);
        button->setFrame(pf::Rect(0, 0, 100, 30));
        if (c.type == 30) button->setFrame(pf::Rect(0, 0, 30, 30));
        EXPECT_EQ(button->imageEdgeInsets(), (pf::EdgeInsets{0, c.imageLeft, 0, 0})) << "type " << c.type;
        EXPECT_EQ(button->titleEdgeInsets(), (pf::EdgeInsets{0, 0, 0, c.titleRight})) << "type " << c.type;
    }
    auto actions = VLActionBarButton::actionBarButtonWithType(12);
    actions->setFrame(pf::Rect(0, 0, 100, 30));
    EXPECT_EQ(actions->imageView()->contentMode(), pf::ContentMode::ScaleAspectFill);
}

TEST_F(ActionBarButtonTest, JapaneseWidensTheActionsArrowGap) {
    setVLLanguage(languageForCode("ja"));
    auto actions = VLActionBarButton::actionBarButtonWithType(12);
    actions->setFrame(pf::Rect(0, 0, 100, 30));
    EXPECT_NEAR(actions->imageEdgeInsets().left, 80 + kArrowWidth / 1.3, 1e-9);
    // The selection title's gap does not depend on the language.
    auto selection = VLActionBarButton::actionBarButtonWithType(10);
    selection->setFrame(pf::Rect(0, 0, 100, 30));
    EXPECT_NEAR(selection->imageEdgeInsets().left, 80 + kArrowWidth / 0.8, 1e-9);
}

TEST_F(ActionBarButtonTest, OnATabletTheArrowsSitAtTheRightEndWithoutAGap) {
    pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Pad);
    for (long type : {10, 12}) {
        auto button = VLActionBarButton::actionBarButtonWithType(type);
        button->setFrame(pf::Rect(0, 0, 100, 30));
        EXPECT_EQ(button->imageEdgeInsets(), (pf::EdgeInsets{0, 80, 0, 0})) << "type " << type;
        EXPECT_NE(button->imageView()->contentMode(), pf::ContentMode::ScaleAspectFill);
    }
    auto count = VLActionBarButton::actionBarButtonWithType(49);
    EXPECT_EQ(count->titleLabel()->numberOfLines(), 1);
    EXPECT_EQ(count->titleLabel()->textAlignment(), pf::TextAlignment::Left);
}

TEST_F(ActionBarButtonTest, DefaultsTitlesAndColours) {
    auto icon = VLActionBarButton::actionBarButtonWithType(30);
    EXPECT_EQ(icon->tag(), 30);
    EXPECT_TRUE(icon->isExclusiveTouch());
    EXPECT_EQ(icon->titleLabel()->numberOfLines(), 0);
    EXPECT_EQ(icon->titleLabel()->minimumScaleFactor(), 0.5);
    EXPECT_TRUE(icon->titleLabel()->adjustsFontSizeToFitWidth());
    EXPECT_EQ(icon->titleLabel()->lineBreakMode(), pf::LineBreakMode::TruncatingMiddle);
    EXPECT_TRUE(sameColour(icon->titleColorForState(pf::kControlStateNormal), pf::Color::darkGrayColor()));
    EXPECT_EQ(icon->titleForState(pf::kControlStateNormal), "");
    EXPECT_EQ(normalImageName(*icon), imageNameForActionBarButtonType(30, 0));

    for (long type : {11, 52, 49, 51}) {
        auto button = VLActionBarButton::actionBarButtonWithType(type);
        EXPECT_EQ(button->titleForState(pf::kControlStateNormal), titleForActionBarButtonType(type)) << type;
        // The item count (49) is titled later by its screen.
        if (type != 49) {
            EXPECT_FALSE(button->titleForState(pf::kControlStateNormal).empty()) << type;
        }
    }
    for (long type : {49, 51}) {
        auto button = VLActionBarButton::actionBarButtonWithType(type);
        EXPECT_EQ(button->imageForState(pf::kControlStateNormal), nullptr) << type;
        EXPECT_EQ(button->imageForState(pf::kControlStateDisabled), nullptr) << type;
    }
    for (long type : {10, 11, 12, 50, 51, 52, 53})
        EXPECT_TRUE(
            sameColour(VLActionBarButton::actionBarButtonWithType(type)->titleColorForState(pf::kControlStateNormal),
                       pf::Color::whiteColor()))
            << type;
    auto bar = VLActionBarButton::actionBarButtonWithType(8);
    EXPECT_TRUE(sameColour(bar->titleColorForState(pf::kControlStateNormal), pf::Color::darkGrayColor()));
    EXPECT_EQ(bar->contentHorizontalAlignment(), pf::ControlContentHorizontalAlignment::Left);
    auto count = VLActionBarButton::actionBarButtonWithType(49);
    EXPECT_EQ(count->titleLabel()->numberOfLines(), 0) << "several lines on a phone";
}

TEST_F(ActionBarButtonTest, SelectedImageServesTheHighlightedStateToo) {
    auto button = VLActionBarButton::actionBarButtonWithType(30);
    const std::string selected = imageNameForActionBarButtonType(30, pf::kControlStateSelected);
    ASSERT_FALSE(selected.empty());
    EXPECT_EQ(button->imageForState(pf::kControlStateSelected)->name(), selected);
    EXPECT_EQ(button->imageForState(pf::kControlStateHighlighted)->name(), selected);
}

TEST_F(ActionBarButtonTest, SomeTypesKeepTheImagesTheyWereMadeWith) {
    auto filter = VLActionBarButton::actionBarButtonWithType(28);
    filter->updateButtonImagesForType(30);
    EXPECT_EQ(normalImageName(*filter), imageNameForActionBarButtonType(30, 0));
    for (long type : {9, 10, 12, 13, 49, 50, 51}) {
        auto button = VLActionBarButton::actionBarButtonWithType(type);
        const std::string before = normalImageName(*button);
        button->updateButtonImagesForType(30);
        EXPECT_EQ(normalImageName(*button), before) << type;
        button->setupImage(pf::Image::imageNamed(imageNameForActionBarButtonType(30, 0)), pf::kControlStateNormal);
        EXPECT_EQ(normalImageName(*button), before) << type;
    }
    // setImage itself is not guarded.
    auto arrow = VLActionBarButton::actionBarButtonWithType(10);
    arrow->setImage(pf::Image::imageNamed(imageNameForActionBarButtonType(30, 0)), pf::kControlStateNormal);
    EXPECT_EQ(normalImageName(*arrow), imageNameForActionBarButtonType(30, 0));
}

TEST_F(ActionBarButtonTest, TheTitleLabelTakesTheWholeBounds) {
    auto button = VLActionBarButton::actionBarButtonWithType(11);
    button->setFrame(pf::Rect(5, 5, 90, 30));
    button->layoutSubviews();
    EXPECT_EQ(button->titleLabel()->frame(), button->bounds());
}

}  // namespace
