#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "app/toolkit/VLCheckBox.h"
#include "app/toolkit/VLCloseButton.h"
#include "app/toolkit/VLIndeterminateProgressView.h"
#include "app/toolkit/VLProgressBar.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageSource.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"

namespace {

using pf::Rect;
using pf::UITestDriver;

/// Where PNG snapshots are kept for people to look at.
std::filesystem::path artefactDir() {
    const char* dir = std::getenv("PELLORAN_ARTEFACT_DIR");
    std::filesystem::path path = dir && *dir ? dir : "artefacts";
    std::filesystem::create_directories(path);
    return path;
}

void keepSnapshot(const pf::Image& image, const std::string& name) {
    auto png = pf::ImagePNGRepresentation(image);
    ASSERT_TRUE(png);
    std::ofstream(artefactDir() / (name + ".png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
}

class SmallWidgetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        UITestDriver::reset();
        window = pf::Window::create(Rect(0, 0, 320, 568));
        window->makeKeyAndVisible();
    }
    void TearDown() override { UITestDriver::reset(); }
    std::shared_ptr<pf::Window> window;
};

class CancelCounter : public VLProgressBarDelegate {
public:
    void didPerformProgressCancel() override { ++cancels; }
    int cancels = 0;
};

TEST_F(SmallWidgetsTest, ProgressBarGeometryAndCancel) {
    auto bar = VLProgressBar::create(Rect(0, 100, 300, 40));
    window->addSubview(bar);
    bar->layoutIfNeeded();
    EXPECT_EQ(bar->progressView()->frame(), Rect(10, 16, 255, 8));
    EXPECT_EQ(bar->progressCancelButton()->frame(), Rect(270, 10, 20, 20));

    UITestDriver::tap(bar->progressCancelButton());  // no delegate: nothing
    auto delegate = std::make_shared<CancelCounter>();
    bar->setProgressBarDelegate(delegate);
    EXPECT_TRUE(UITestDriver::tapAt({50, 120}, window));
    EXPECT_EQ(delegate->cancels, 0) << "a tap beside the button does nothing";
    EXPECT_TRUE(UITestDriver::tap(bar->progressCancelButton()));
    EXPECT_EQ(delegate->cancels, 1);

    bar->setFrame(Rect(0, 100, 200, 20));
    bar->layoutIfNeeded();
    EXPECT_EQ(bar->progressCancelButton()->frame(), Rect(180, 5, 10, 10));
}

TEST_F(SmallWidgetsTest, ProgressIsClamped) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double in;
        double shown;
    };
    const Case cases[] = {{nan, 0}, {-0.5, 0}, {-inf, 0}, {inf, 1}, {1.5, 1}, {0.25, 0.25}};
    auto bar = VLProgressBar::create(Rect(0, 0, 300, 40));
    for (const Case& c : cases) {
        bar->setProgress(c.in);
        EXPECT_DOUBLE_EQ(bar->progressView()->progress(), c.shown) << c.in;
        bar->setProgress(c.in, true);
        EXPECT_DOUBLE_EQ(bar->progressView()->progress(), c.shown) << c.in;
    }
}

TEST_F(SmallWidgetsTest, CheckBoxTogglesOnTouchUpInside) {
    auto empty = pf::Image::registerNamed("_checkbox_empty", {20, 20});
    auto filled = pf::Image::registerNamed("_checkbox_filled", {20, 20});
    auto box = VLCheckBox::create();
    box->setFrame(Rect(10, 10, 40, 40));
    window->addSubview(box);
    std::vector<bool> seen;
    box->addTarget([&](pf::Control&) { seen.push_back(box->checked()); }, pf::kControlEventTouchUpInside);

    EXPECT_TRUE(UITestDriver::tap(box));
    EXPECT_TRUE(box->checked());
    EXPECT_EQ(seen, std::vector<bool>{true}) << "the owner's action reads the new value";
    EXPECT_EQ(box->imageForState(pf::kControlStateNormal), filled);

    // Down inside, lifted far outside: no change, no action.
    UITestDriver::swipe(box, {20, 20}, {300, 400});
    EXPECT_TRUE(box->checked());
    EXPECT_EQ(seen.size(), 1u);

    box->markAsChecked(true);
    box->markAsChecked(true);
    EXPECT_TRUE(box->checked());
    EXPECT_EQ(box->imageForState(pf::kControlStateNormal), filled);
    box->markAsChecked(false);
    EXPECT_FALSE(box->checked());
    EXPECT_EQ(box->imageForState(pf::kControlStateNormal), empty);
    pf::Image::removeAllNamed();
}

TEST_F(SmallWidgetsTest, IndeterminateBarStartsAndStops) {
    for (int ms = 0; ms < 1000; ms += 100)
        pf::Image::registerNamed("img_progressBar_small_blue_indeterminate_" + std::to_string(ms) + "ms", {20, 10});
    auto bar = VLIndeterminateProgressView::create(Rect(0, 0, 200, 5));
    window->addSubview(bar);
    EXPECT_EQ(bar->backgroundImageView()->animationImages().size(), 10u);
    EXPECT_EQ(bar->backgroundImageView()->animationImages()[0]->capInsets().left, 5);
    bar->layoutIfNeeded();
    EXPECT_EQ(bar->backgroundImageView()->frame(), Rect(0, 0, 200, 10));
    bar->stopAnimation();
    EXPECT_TRUE(bar->isHidden());
    EXPECT_FALSE(bar->backgroundImageView()->isAnimating());
    bar->startAnimation();
    EXPECT_FALSE(bar->isHidden());
    EXPECT_TRUE(bar->backgroundImageView()->isAnimating());
    pf::Image::removeAllNamed();
}

TEST_F(SmallWidgetsTest, CloseButtonStyles) {
    struct Case {
        int style;
        bool ring;
        std::uint32_t centreFill;  // the disc's colour between the cross's arms
    };
    const Case cases[] = {
        {0, true, 0xff27408bu},  {1, true, 0xff666666u},  {2, true, 0xcc000000u},
        {3, false, 0x7f333340u}, {4, false, 0xffffffffu}, {9, true, 0xff27408bu},
    };
    for (const Case& c : cases) {
        auto button = VLCloseButton::create(Rect(0, 0, 40, 40));
        button->setStyle(c.style);
        auto context = pf::GraphicsContext::createImageContext({40, 40}, false, 1);
        pf::renderView(*button, *context);
        int rings = 0, lines = 0;
        for (const auto& op : context->operations()) {
            if (op.rfind("stroke ellipse", 0) == 0) ++rings;
            if (op.rfind("stroke line", 0) == 0) ++lines;
        }
        EXPECT_EQ(rings, c.ring ? 1 : 0) << c.style;
        EXPECT_EQ(lines, 2) << c.style;
        // Ringed styles are inset one more point: the disc starts at 2, else at 1.
        EXPECT_NE(std::find(context->operations().begin(), context->operations().end(),
                            std::string("fill ellipse ") + (c.ring ? "2 2 36 36" : "1 1 38 38") + " color " +
                                (c.style == 0 || c.style == 9 ? "0.152941 0.25098 0.545098 1"
                                 : c.style == 1               ? "0.4 0.4 0.4 1"
                                 : c.style == 2               ? "0 0 0 0.8"
                                 : c.style == 3               ? "0.4 0.4 0.5 0.5"
                                                              : "1 1 1 1")),
                  context->operations().end())
            << c.style;
        const std::uint32_t centre = context->bitmap()->pixel(20, 8);
        EXPECT_NEAR(pf::alphaOf(centre), pf::alphaOf(c.centreFill), 1) << c.style;
        EXPECT_NEAR(pf::blueOf(centre), pf::blueOf(c.centreFill), 1) << c.style;
        keepSnapshot(*context->makeImage(), "close-button-style-" + std::to_string(c.style));
    }
}

}  // namespace
