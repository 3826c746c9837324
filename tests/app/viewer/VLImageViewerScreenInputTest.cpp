// The viewer under the screen's input, as a person drives it from the page:
// a sideways mouse drag pages, a Ctrl+wheel pinch closes the photo into its
// tile, on the manual clock with the kit's own recognizers.

#include "app/viewer/ViewerTestSupport.h"

#include "platform/ui/Application.h"
#include "platform/ui/ScreenInput.h"
#include "platform/ui/ScrollView.h"

namespace {

using viewertest::ViewerTest;

class VLImageViewerScreenInputTest : public ViewerTest {
protected:
    /// The pointer pressed, moved a frame apart in `steps`, held still a moment or not, and released where it stopped.
    void drag(pf::ScreenInput& input, pf::Point from, pf::Point to, int steps, bool held) {
        input.pointerDown(from);
        for (int i = 1; i <= steps; ++i) {
            pf::UITestDriver::advance(1.0 / 60);
            input.pointerMove({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
        }
        if (held) {
            pf::UITestDriver::advance(0.1);
            input.pointerMove(to);
        }
        input.pointerUp(to);
        pf::UITestDriver::advance(1);
        settle();
    }
};

TEST_F(VLImageViewerScreenInputTest, ASidewaysDragPagesThePhotos) {
    struct Case {
        const char* name;
        double dx, dy;
        int steps;
        bool held;
        std::string title;
    };
    // A drag slightly off level, as a hand makes it; a slow one past half the page; a vertical one does not page.
    const std::vector<Case> cases = {
        {"a quick drag to the left: the next photo", -200, 12, 6, false, "3-3"},
        {"a quick drag to the right: the previous photo", 200, -12, 6, false, "1-3"},
        {"a drag past half the page, held before the release: the next photo", -500, 0, 30, true, "3-3"},
        {"a short drag held before the release: the same photo", -80, 0, 30, true, "2-3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto list = photos(3);
        present(list, list[1]);
        ASSERT_EQ(title(), "2-3");
        pf::ScreenInput input;
        const pf::Rect screen = viewer->view()->bounds();
        const pf::Point from{screen.width() / 2 + (c.dx < 0 ? 150 : -150), screen.height() / 2};
        drag(input, from, {from.x + c.dx, from.y + c.dy}, c.steps, c.held);
        EXPECT_EQ(title(), c.title);
        const pf::Point offset = viewer->containerView()->contentOffset();
        EXPECT_DOUBLE_EQ(offset.y, 0) << "the pages move only sideways";
        root->dismissViewControllerAnimated(false);
        settle();
        viewer.reset();
    }
}

TEST_F(VLImageViewerScreenInputTest, ACtrlWheelPinchClosesThePhotoIntoItsTile) {
    delegate->cellFrame = pf::Rect(40, 60, 140, 200);
    auto list = photos(2);
    present(list, list[0]);
    announceReady(list[0], fixture("w.jpg", "400x300"));
    viewer->enablePinchGestures();
    pf::ScreenInput input;
    const pf::Point centre = viewer->view()->bounds().center();
    // Four notches of the wheel towards the person: the fingers at e^-1 of their distance.
    for (int i = 0; i < 4; ++i) {
        input.zoomWheel(centre, 50);
        pf::UITestDriver::advance(0.05);
    }
    EXPECT_TRUE(viewer->isTransforming());
    pf::UITestDriver::advance(pf::ScreenInput::kWheelPinchRest + 0.5);
    settle();
    EXPECT_EQ(delegate->done, std::vector<bool>{false});
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(VLImageViewerScreenInputTest, TurningTheDeviceRunsTheViewersRotationRules) {
    auto list = photos(4);
    viewer = VLImageViewerViewController::create(VLImageViewerViewController::kStyleSlideshow, list[0], list);
    viewer->setImageViewerDelegate(delegate);
    viewer->setStartSlideshowForPlayButton(true);
    root->presentViewController(viewer, false);
    settle();
    announceReady(list[0], fixture("r.jpg", "400x300"));
    ASSERT_EQ(viewer->slideShowState(), VLImageViewerViewController::kSlideshowRunning);
    const pf::Size portrait = viewer->view()->bounds().size;
    pf::ScreenInput input;
    // Each turn: the slideshow paused while the screen turns and running again after it,
    // the container on the turned screen with the current page in view.
    for (auto turn : {pf::DeviceOrientation::LandscapeLeft, pf::DeviceOrientation::PortraitUpsideDown,
                      pf::DeviceOrientation::Portrait}) {
        SCOPED_TRACE(static_cast<long>(turn));
        input.turnDevice(turn);
        settle();
        EXPECT_EQ(static_cast<long>(pf::Application::sharedApplication()->statusBarOrientation()),
                  static_cast<long>(turn));
        const bool landscape = turn == pf::DeviceOrientation::LandscapeLeft;
        const pf::Size size = viewer->view()->bounds().size;
        const pf::Size turned{portrait.height, portrait.width};
        EXPECT_EQ(size, landscape ? turned : portrait);
        EXPECT_EQ(viewer->containerView()->frame(), viewer->frameForComponent(0));
        EXPECT_EQ(viewer->containerView()->contentOffset().x,
                  viewer->containerView()->frame().width() * static_cast<double>(viewer->currentPage()));
        EXPECT_EQ(viewer->slideShowState(), VLImageViewerViewController::kSlideshowRunning);
        EXPECT_FALSE(viewer->nextPageView()->isHidden());
    }
}

}  // namespace
