#include "app/toolkit/VLActivityIOverlayView.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/toolkit/VLProgressBar.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Color.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/ImageSource.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"

namespace {

using pf::Rect;
using pf::UITestDriver;

void keepSnapshot(pf::View& view, const std::string& name) {
    const char* dir = std::getenv("PELLORAN_ARTEFACT_DIR");
    std::filesystem::path path = dir && *dir ? dir : "artefacts";
    std::filesystem::create_directories(path);
    auto image = pf::snapshotView(view, 1);
    ASSERT_TRUE(image);
    auto png = pf::ImagePNGRepresentation(*image);
    ASSERT_TRUE(png);
    std::ofstream(path / (name + ".png"), std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
}

class VLActivityIOverlayViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        UITestDriver::reset();
        window = pf::Window::create(Rect(0, 0, 320, 568));
        window->makeKeyAndVisible();
    }
    void TearDown() override { UITestDriver::reset(); }
    std::shared_ptr<pf::Window> window;
};

TEST_F(VLActivityIOverlayViewTest, ShowsInAViewAndHides) {
    auto overlay = VLActivityIOverlayView::create();
    EXPECT_TRUE(overlay->isHidden());
    overlay->showActivityOverlayInView(nullptr, "Loading");
    EXPECT_EQ(overlay->superview(), nullptr) << "no view: nothing";
    overlay->showActivityOverlayWithTitle("Loading");
    EXPECT_TRUE(overlay->isHidden()) << "no superview: nothing";

    auto screen = pf::View::create(Rect(0, 0, 320, 400));
    window->addSubview(screen);
    screen->addSubview(pf::View::create(Rect(0, 0, 10, 10)));
    overlay->showActivityOverlayInView(screen, "Loading");
    EXPECT_FALSE(overlay->isHidden());
    EXPECT_EQ(screen->subviews().back(), overlay) << "in front";
    EXPECT_EQ(overlay->frame(), Rect(0, 0, 320, 400));
    EXPECT_TRUE(overlay->activityIndicatorView()->isAnimating());
    EXPECT_EQ(overlay->activityLabel()->text(), "Loading");
    overlay->layoutIfNeeded();
    keepSnapshot(*overlay, "overlay-style-1");

    overlay->hideActivityOverlay();
    EXPECT_TRUE(overlay->isHidden());
    EXPECT_FALSE(overlay->activityIndicatorView()->isAnimating());
    EXPECT_EQ(overlay->activityLabel()->text(), "");
}

TEST_F(VLActivityIOverlayViewTest, StylesAndTheSmallCaption) {
    struct Case {
        long style;
        double white;
        double alpha;
    };
    const Case cases[] = {{0, 0, 0}, {1, 1, 0.8}, {2, 0, 0.8}, {3, 0, 1}, {4, 1, 1}};
    for (const Case& c : cases) {
        auto overlay = VLActivityIOverlayView::create(Rect(0, 0, 200, 100));
        overlay->setStyle(c.style);
        double r, g, b, a;
        ASSERT_TRUE(overlay->backgroundColor()->getRed(&r, &g, &b, &a));
        EXPECT_DOUBLE_EQ(r, c.white) << c.style;
        EXPECT_DOUBLE_EQ(a, c.alpha) << c.style;
    }
    auto small = VLActivityIOverlayView::create(Rect(0, 0, 200, 40));
    small->layoutIfNeeded();
    EXPECT_EQ(small->activityLabel()->font()->pointSize(), 13);
    auto tall = VLActivityIOverlayView::create(Rect(0, 0, 200, 100));
    tall->layoutIfNeeded();
    EXPECT_NE(tall->activityLabel()->font()->pointSize(), 13);
    EXPECT_EQ(tall->activityLabel()->frame().minX(), 20);
}

TEST_F(VLActivityIOverlayViewTest, ProgressBarSnapshot) {
    auto bar = VLProgressBar::create(Rect(0, 0, 300, 40));
    bar->setBackgroundColor(pf::Color::whiteColor());
    bar->setProgress(0.4);
    bar->layoutIfNeeded();
    keepSnapshot(*bar, "progress-bar");
    auto image = pf::snapshotView(*bar, 1);
    // The cancel button's disc sits at the right end.
    EXPECT_EQ(image->bitmap()->pixel(280, 13) >> 24, 0xffu);
}

}  // namespace
