// Brand flavour from the bundle identifier, the palette and the fonts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/toolkit/UIApplication_Additions.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UIFont_Additions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Color.h"
#include "platform/ui/Font.h"
#include "platform/ui/Screen.h"
#include "support/TestSupport.h"

namespace {

/// A main bundle whose Info names the identifier, for the test's lifetime.
class BundleWithIdentifier {
public:
    // The stream is a temporary, destroyed at the end of its statement, so the file is flushed and
    // closed before the variable points the app at it.
    explicit BundleWithIdentifier(const std::string& identifier) {
        std::ofstream(home_.path() + "/Info.plist")
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
            << "<key>CFBundleIdentifier</key><string>" << identifier << "</string>"
            << "<key>ApplicationIdentifierPrefix</key><string>QH7RT2M4PL.</string></dict></plist>\n";
        setenv("PELLORAN_BUNDLE", home_.path().c_str(), 1);
    }
    // The destructor body runs before the members are destroyed, so the variable is gone before
    // the home directory object it refers to.
    ~BundleWithIdentifier() { unsetenv("PELLORAN_BUNDLE"); }

private:
    pftest::TempHome home_;
};

// Red, green and blue are given on the 0 to 255 scale and divided here, while alpha is already 0
// to 1. The small tolerance absorbs the rounding of the division, and a null colour answers false
// instead of being dereferenced.
bool hasComponents(const VLColorPtr& c, double r, double g, double b, double a) {
    auto near = [](double x, double y) { return std::fabs(x - y) < 1e-9; };
    return c && near(c->red(), r / 255.0) && near(c->green(), g / 255.0) && near(c->blue(), b / 255.0) &&
           near(c->alpha(), a);
}

// An identifier that belongs to neither brand falls back to flavour 0, the same as the first
// brand. A flavour number outside the two has no product name at all.
TEST(ApplicationFlavourTest, BundleIdentifierChoosesFlavourAndBrandWord) {
    struct Case {
        std::string identifier;
        long flavour;
        const char* word;
    };
    for (const Case& c :
         {Case{"org.example.other", 0, "Halvorn"}, Case{VLFirstBrandApplicationIdentifier(), 0, "Halvorn"},
          Case{VLSecondBrandApplicationIdentifier(), 1, "Bremt"}}) {
        SCOPED_TRACE(c.identifier);
        // Lives for one pass of the loop, so each identifier is withdrawn before the next is set.
        BundleWithIdentifier bundle(c.identifier);
        EXPECT_EQ(applicationFlavour(), c.flavour);
        EXPECT_EQ(productName(), c.word);
    }
    EXPECT_EQ(productNameForFlavour(2), std::nullopt);
}

// The brand blue is settled once per process, so each flavour gets a fresh one.
TEST(PaletteTest, BrandBlueFollowsTheFlavourOfTheFirstUse) {
    // The threadsafe style starts the test program afresh for each child. A plain fork would
    // inherit a blue that an earlier test had already settled.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            BundleWithIdentifier bundle("org.example.other");
            std::exit(hasComponents(halvornBlueColor(), 0, 161, 221, 1.0) ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // The child can report only through its exit status, so the three results are folded into one.
    // The faint colour is asked for between two opaque ones to show that the transparent variant
    // does not alter the kept colour.
    EXPECT_EXIT(
        {
            BundleWithIdentifier bundle(VLSecondBrandApplicationIdentifier());
            bool opaque = hasComponents(halvornBlueColor(), 108, 173, 223, 1.0);
            bool faint = hasComponents(halvornBlueColorWithTransparancy(0.9), 108, 173, 223, 0.9);
            bool opaqueAgain = hasComponents(halvornBlueColor(), 108, 173, 223, 1.0);
            std::exit(opaque && faint && opaqueAgain ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(PaletteTest, OnceColoursAreKeptAndPerCallColoursAreNew) {
    // Comparing the pointers checks identity: a kept colour must be the same object on both calls.
    EXPECT_EQ(halvornGrayColor(), halvornGrayColor());
    EXPECT_TRUE(hasComponents(halvornGrayColor(), 176, 176, 176, 1));
    EXPECT_TRUE(hasComponents(halvornRedColor(), 220, 31, 46, 1));
    EXPECT_TRUE(hasComponents(halvornMagentaColor(), 171, 71, 188, 1));
    EXPECT_EQ(activityBackgroundViewColor()->red(), 0.3);
    EXPECT_EQ(activityBackgroundViewColor()->alpha(), 0.5);
    EXPECT_EQ(indexViewColor()->alpha(), 0.5);

    // Equal values in two different objects. Both temporaries live until the end of the statement,
    // so the second cannot reuse the address of the first.
    EXPECT_NE(shareExtensionBlueColor(), shareExtensionBlueColor());
    EXPECT_TRUE(hasComponents(shareExtensionBlueColor(), 0, 132, 209, 1));
    EXPECT_TRUE(hasComponents(statusBarLightColor(), 242, 242, 242, 1));

    // Role colours name their base colour.
    EXPECT_EQ(hintBarColor(), halvornLightGrayColor());
    EXPECT_EQ(disabledTextColor(), halvornGrayColor());
    EXPECT_EQ(statusBarDarkColor(), darkGrayBackgroundColor());
    // Compared by value, unlike its neighbours, so this does not demand that the link colour be
    // the very same object.
    EXPECT_TRUE(linkColor()->isEqual(*halvornBlueColor()));
    EXPECT_TRUE(navigationTintColor()->isEqual(*pf::Color::whiteColor()));
    EXPECT_EQ(navigationBarColor(), flatStyleNavigationColor());
}

TEST(PaletteTest, EcoModeLightsOnlyTheSegmentOfTheState) {
    auto clear = pf::Color::clearColor();
    // States 1 to 3 each light one segment, the one numbered state - 1. The range goes one further
    // at both ends, past 0, to show that -1, 0 and 4 leave every segment clear.
    for (long state = -1; state <= 4; ++state) {
        for (long view = 0; view <= 2; ++view) {
            SCOPED_TRACE(std::to_string(state) + "/" + std::to_string(view));
            auto c = energyConservationColorForState(state, view);
            if (state == 1 && view == 0) {
                EXPECT_TRUE(hasComponents(c, 153, 153, 153, 1));
            } else if (state == 2 && view == 1) {
                EXPECT_TRUE(hasComponents(c, 0, 153, 0, 1));
            } else if (state == 3 && view == 2) {
                EXPECT_TRUE(hasComponents(c, 0, 204, 0, 1));
            } else {
                EXPECT_TRUE(c->isEqual(*clear));
            }
        }
    }
}

TEST(ScreenHelpersTest, RetinaMeansScaleTwoAndRetina4AlsoTheTallPhone) {
    auto screen = pf::Screen::mainScreen();
    // The main screen is shared by the whole process, so its scale is kept here and put back after
    // the checks.
    double scale = screen->scale();
    screen->setScale(3.0);
    EXPECT_FALSE(isRetina());
    EXPECT_FALSE(isRetina4());
    screen->setScale(2.0);
    EXPECT_TRUE(isRetina());
    // The expected answer is worked out from the bounds, so the check holds whatever height the
    // test screen has; 568 is the tall phone.
    EXPECT_EQ(isRetina4(), screen->bounds().size.height == 568);
    screen->setScale(scale);

    switchToLightStatusBar();
    EXPECT_EQ(pf::Application::sharedApplication()->statusBarStyle(), pf::StatusBarStyle::LightContent);
    switchToDarkStatusBar();
    EXPECT_EQ(pf::Application::sharedApplication()->statusBarStyle(), pf::StatusBarStyle::Default);
}

// Fonts are compared with isEqual because two lookups of one text style need not return the same
// object.
TEST(FontsTest, NamedFontsFollowTheirTextStyles) {
    EXPECT_TRUE(defaultCellTextFont()->isEqual(*pf::Font::preferredFontForTextStyle(pf::kFontTextStyleBody)));
    EXPECT_TRUE(defaultCellDetailFont()->isEqual(*pf::Font::preferredFontForTextStyle(pf::kFontTextStyleCaption1)));
    EXPECT_TRUE(defaultButtonTextFont()->isEqual(*defaultFootnoteTextFont()));
    auto lesson = fontForGettingStartedLessons();
    EXPECT_EQ(lesson->fontName(), "HelveticaNeue");
    EXPECT_EQ(lesson->pointSize(), 20);
}

}  // namespace
