// The viewer's interaction: the toolbar's fades, taps and double-tap zoom,
// what stops a slideshow, pinch-to-close into the grid cell, and the
// orientation helpers.

#include <numbers>

#include "app/viewer/ViewerTestSupport.h"

#include "app/viewer/VLPhotoSlideshowUtilities.h"
#include "platform/ui/Application.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Toolbar.h"

namespace {

using viewertest::ItemPtr;
using viewertest::ViewerTest;

class VLImageViewerGesturesTest : public ViewerTest {
protected:
    // The orientation is set on the shared application object, so it is put back before the base
    // class takes the viewer down; a test that turned the device would otherwise hand its
    // orientation to the next one.
    void TearDown() override {
        pf::Application::sharedApplication()->setStatusBarOrientation(pf::InterfaceOrientation::Portrait);
        ViewerTest::TearDown();
    }
    /// A slideshow with its current photo shown.
    void presentRunningSlideshow(const std::vector<ItemPtr>& list) {
        // The play-button flag has to be set before presenting, since the slideshow is expected to
        // run as soon as the first photo has been announced. A failing ASSERT here leaves only
        // this helper, and the calling test goes on.
        viewer = VLImageViewerViewController::create(VLImageViewerViewController::kStyleSlideshow, list[0], list);
        viewer->setImageViewerDelegate(delegate);
        viewer->setStartSlideshowForPlayButton(true);
        root->presentViewController(viewer, false);
        settle();
        announceReady(list[0], fixture("s.jpg", "400x300"));
        ASSERT_EQ(viewer->slideShowState(), VLImageViewerViewController::kSlideshowRunning);
    }
    double toolbarAlpha() const { return viewer->toolbar()->alpha(); }
};

TEST_F(VLImageViewerGesturesTest, TheBarsHideAfterThreePointOneSecondsAndStayHidden) {
    auto list = photos(3);
    present(list, list[0]);
    // Compared as floats, so an alpha stored in single precision equals 0.8 even though the helper
    // returns a double.
    EXPECT_FLOAT_EQ(toolbarAlpha(), 0.8f);
    // The bar is 44 points high and begins at y 20, directly under the status bar.
    EXPECT_EQ(viewer->toolbar()->frame(), pf::Rect(0, 20, viewer->view()->bounds().width(), 44));
    // At 3.05 s the bars must still show. The next step adds 0.1 s to pass 3.1 s and another 0.5 s
    // for the fade, so the alpha is read at 3.65 s, when it has reached 0.
    pf::UITestDriver::advance(3.05);
    EXPECT_FLOAT_EQ(toolbarAlpha(), 0.8f);
    pf::UITestDriver::advance(0.1 + 0.5);
    EXPECT_EQ(toolbarAlpha(), 0);
    EXPECT_EQ(viewer->fakeStatusBar()->alpha(), 0);
    EXPECT_TRUE(pf::Application::sharedApplication()->isStatusBarHidden());
    pf::UITestDriver::advance(10);
    EXPECT_EQ(toolbarAlpha(), 0) << "re-hidden every 3 s, never shown by itself";

    // A tap shows them again for as long.
    ASSERT_TRUE(pf::UITestDriver::tap(viewer->currentPageView()));
    // The clock is stepped through the fade-in before the alpha is read. The 3.2 s that follow
    // bring it to 3.8 s after the tap, enough for the wait and the fade-out.
    pf::UITestDriver::advance(0.6);
    EXPECT_FLOAT_EQ(toolbarAlpha(), 0.8f);
    EXPECT_FALSE(pf::Application::sharedApplication()->isStatusBarHidden());
    pf::UITestDriver::advance(3.2);
    EXPECT_EQ(toolbarAlpha(), 0);
}

TEST_F(VLImageViewerGesturesTest, TouchesOnTheVisibleToolbarReachNoRecognizer) {
    auto list = photos(4);
    presentRunningSlideshow(list);
    // Shown without animation, so the bar is fully visible when the tap lands and the result does
    // not depend on a fade.
    viewer->showToolbarsAnimated(false);
    const pf::Rect bar = viewer->toolbar()->frame();
    // The empty middle of the bar, between the Done item and the title.
    const pf::Point onBar{bar.origin.x + bar.width() * 0.3, bar.midY()};
    ASSERT_TRUE(pf::UITestDriver::tapAt(onBar));
    settle();
    // A running slideshow is the probe: a tap that reached the photo would have stopped it, as the
    // second half of the test shows at the same point.
    EXPECT_EQ(viewer->slideShowState(), VLImageViewerViewController::kSlideshowRunning);

    // Faded out, the same place is the photo's: the tap stops the slideshow.
    viewer->hideToolbars();
    pf::UITestDriver::advance(0.6);
    // Checked first, because the tap only says something about a faded bar if the fade is
    // complete.
    ASSERT_EQ(toolbarAlpha(), 0);
    ASSERT_TRUE(pf::UITestDriver::tapAt(onBar));
    settle();
    EXPECT_EQ(viewer->slideShowState(), VLImageViewerViewController::kSlideshowStopped);
}

TEST_F(VLImageViewerGesturesTest, EveryUserGestureStopsTheSlideshow) {
    auto list = photos(4);
    using Gesture = std::function<void(VLImageViewerViewController&)>;
    // The tap goes through the test driver and so through the recognizers; the other three call
    // the viewer's handlers directly. Each one has to stop the slideshow by itself.
    const std::vector<std::pair<std::string, Gesture>> gestures{
        {"tap", [](VLImageViewerViewController& v) { pf::UITestDriver::tap(v.currentPageView()); }},
        {"swipe", [](VLImageViewerViewController& v) { v.userSwipe(); }},
        {"zoom", [](VLImageViewerViewController& v) { v.viewerDidZoom(v.currentPageView()); }},
        {"drag", [](VLImageViewerViewController& v) { v.scrollViewWillBeginDragging(v.containerView()); }},
    };
    for (const auto& [name, gesture] : gestures) {
        presentRunningSlideshow(list);
        gesture(*viewer);
        settle();
        EXPECT_EQ(viewer->slideShowState(), VLImageViewerViewController::kSlideshowStopped) << name;
        // Nothing moves the photo on afterwards.
        pf::UITestDriver::advance(30);
        // The state alone would not reveal a slide timer left running; it would show here as a
        // changed photo.
        EXPECT_EQ(viewer->currentItem(), list[0]) << name;
        // The viewer is dismissed so that the next gesture starts with a newly created one on the
        // same root controller.
        root->dismissViewControllerAnimated(false);
        settle();
    }
}

TEST_F(VLImageViewerGesturesTest, DoubleTapZoomsToFourTimesTheFitAroundThePointAndBack) {
    auto list = photos(2);
    present(list, list[0]);
    announceReady(list[0], fixture("z.jpg", "400x300"));
    auto page = viewer->currentPageView();
    // Zoom scales here are ratios to the photo's own size, so the fitted photo has the scale `fit`
    // and not 1. The check that it is above 0 matters: with a ratio of 0, four times the fit and
    // the fit would be the same.
    const double fit = page->fitRatio();
    ASSERT_GT(fit, 0);
    // A point of the photo left of and above its middle, in the photo's own coordinates.
    const pf::Point target{100, 90};
    viewer->userDoubleTap(target);
    pf::UITestDriver::advance(0.5);
    EXPECT_DOUBLE_EQ(page->zoomScale(), 4 * fit);
    // The tapped point is in the middle of the page (as far as the photo's edges allow).
    const pf::Rect visible = page->bounds();
    // The page scrolls, so the middle of its bounds is a point of the zoomed photo, and dividing
    // by the scale gives the photo's own coordinates. At a scale of 8, for example, a middle of
    // (800, 720) is the photo's point (100, 90).
    const pf::Point shown{(visible.midX()) / page->zoomScale(), (visible.midY()) / page->zoomScale()};
    EXPECT_NEAR(shown.x, target.x, 1.0);
    EXPECT_NEAR(shown.y, target.y, 1.0);

    // The same double tap on a zoomed page goes back to the fit instead of zooming further.
    viewer->userDoubleTap(target);
    pf::UITestDriver::advance(0.5);
    EXPECT_DOUBLE_EQ(page->zoomScale(), fit);

    // Through the recognizers: the single tap comes first (the bars show), then the zoom.
    ASSERT_TRUE(pf::UITestDriver::doubleTap(page));
    pf::UITestDriver::advance(0.5);
    EXPECT_DOUBLE_EQ(page->zoomScale(), 4 * fit);
    // The visible bar proves that the first of the two taps was also handled as a single tap.
    EXPECT_FLOAT_EQ(toolbarAlpha(), 0.8f);
}

TEST_F(VLImageViewerGesturesTest, AShrinkReleasedBelowTheThresholdClosesIntoTheTile) {
    pf::Application::sharedApplication()->setStatusBarOrientation(pf::InterfaceOrientation::LandscapeRight);
    delegate->cellFrame = pf::Rect(40, 60, 140, 200);
    // The two releases lie on either side of the limit: 0.64 closes the viewer, while exactly 0.65
    // does not.
    struct Case {
        double release;
        bool closes;
    };
    for (const Case& c : {Case{0.64, true}, Case{0.65, false}}) {
        auto list = photos(2);
        present(list, list[0]);
        announceReady(list[0], fixture("t.jpg", "400x300"));
        viewer->enablePinchGestures();
        // The delegate is shared by both cases, so the first one's report must be cleared before
        // the second looks for an empty list.
        delegate->done.clear();
        // The status bar is in view: the tile's frame moves below it.
        pf::Application::sharedApplication()->setStatusBarHidden(false);
        ASSERT_TRUE(pf::UITestDriver::pinch(viewer->currentPageView(), c.release, 8)) << c.release;
        // The viewer keeps the scale of the finished pinch, and the tolerance allows for the
        // rounding that builds up over the steps of the gesture.
        EXPECT_NEAR(viewer->shrinkScale(), c.release, 1e-6);
        pf::UITestDriver::advance(0.5);
        settle();
        if (c.closes) {
            // The delegate gets a single report, and its value false means that the dismissal
            // itself is not to be animated: the shrink into the tile has already been the
            // animation.
            EXPECT_EQ(delegate->done, std::vector<bool>{false}) << "closed without animating the dismissal";
            // The tile's frame, moved below the status bar for the landscape tablet.
            EXPECT_EQ(viewer->targetFrame(), pf::Rect(40, 80, 140, 200));
            EXPECT_EQ(root->presentedViewController(), nullptr);
            // Closing also clears the shared cache manager's current item, which outlives the
            // viewer.
            EXPECT_EQ(VLCacheManager::sharedInstance()->currentItem(), nullptr);
        } else {
            EXPECT_TRUE(delegate->done.empty()) << c.release;
            EXPECT_FALSE(viewer->isTransforming());
            // A pinch released too early must leave nothing behind: the photo's transform returns
            // to identity and the viewer is no longer transforming, so paging and zooming start
            // from a normal state.
            EXPECT_TRUE(viewer->shrinkImageView()->transform().isIdentity());
            EXPECT_EQ(root->presentedViewController(), viewer);
            root->dismissViewControllerAnimated(false);
            settle();
        }
    }
}

TEST_F(VLImageViewerGesturesTest, TheScreenBelowShowsBehindAClosingPhoto) {
    // Red gives the screen below a colour that can be told from a black viewer background in a
    // single pixel.
    root->view()->setBackgroundColor(pf::Color::redColor());
    delegate->cellFrame = pf::Rect(40, 60, 140, 200);
    auto list = photos(2);
    present(list, list[0]);
    announceReady(list[0], fixture("b.jpg", "400x300"));
    viewer->enablePinchGestures();
    ASSERT_TRUE(pf::UITestDriver::pinch(viewer->currentPageView(), 0.5, 8));
    // Mid-way through the closing animation the viewer is still on screen;
    // away from the photo and its tile, what shows is the screen below.
    ASSERT_EQ(root->presentedViewController(), viewer);
    // The clock has not been advanced since the pinch ended, so the snapshot is taken before the
    // closing animation can finish and remove the viewer.
    auto frame = pf::snapshotView(*window, 1);
    ASSERT_NE(frame, nullptr);
    auto pixels = frame->bitmap();
    ASSERT_NE(pixels, nullptr);
    // Ten pixels in from the bottom right corner, far from the tile, which spans x 40 to 180 and y
    // 60 to 260.
    const std::uint32_t p = pixels->pixel(pixels->width() - 10, pixels->height() - 10);
    // The bounds leave room for a backdrop that has only partly faded: red under half-transparent
    // black is still about 128, above the 96 asked for, and the blue stays near 0.
    EXPECT_GT((p >> 16) & 0xFF, 0x60u) << std::hex << p;
    EXPECT_LT(p & 0xFF, 0x20u) << std::hex << p;
    pf::UITestDriver::advance(0.5);
    settle();
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(VLImageViewerGesturesTest, WithoutPinchToCloseAPinchOnlyZoomsThePage) {
    auto list = photos(2);
    present(list, list[0]);
    announceReady(list[0], fixture("u.jpg", "400x300"));
    // The same release at 0.5 closes the viewer in the tests that call enablePinchGestures; here
    // that call is left out, so it must close nothing.
    ASSERT_TRUE(pf::UITestDriver::pinch(viewer->currentPageView(), 0.5, 8));
    pf::UITestDriver::advance(0.5);
    EXPECT_FALSE(viewer->isTransforming());
    EXPECT_TRUE(delegate->done.empty());
    EXPECT_EQ(root->presentedViewController(), viewer);
}

TEST_F(VLImageViewerGesturesTest, OrientationTables) {
    auto list = photos(1);
    present(list, list[0]);
    constexpr double half = std::numbers::pi / 2;
    using IO = pf::InterfaceOrientation;
    using Origin = std::function<pf::Point(pf::Size)>;
    // A row gives the expected angle and origin for one status bar orientation on both idioms. The
    // origins are functions because they depend on the view's size, which differs between tablet
    // and phone.
    struct Row {
        IO bar;
        double padAngle, phoneAngle;
        Origin padOrigin, phoneOrigin;
    };
    // (10, 20, 30, 40) under a 20-point status bar, in a helper view of size v.
    const pf::Rect r{10, 20, 30, 40};
    // Only the tablet's origins include this offset. The rectangle's right edge is at 40 and its
    // bottom at 60, so in a view 768 wide the tablet's portrait origin is x = 768 - 60 - 20 = 688
    // and y = 10.
    const double s = 20;
    const std::vector<Row> rows{
        {IO::Portrait, half, 0,
         [&](pf::Size v) {
             return pf::Point{v.width - 60 - s, 10};
         },
         [](pf::Size) {
             return pf::Point{10, 20};
         }},
        {IO::PortraitUpsideDown, -half, std::numbers::pi,
         [&](pf::Size v) {
             return pf::Point{20 + s, v.height - 40};
         },
         [](pf::Size v) {
             return pf::Point{v.width - 40, v.height - 60};
         }},
        {IO::LandscapeRight, 0, -half,
         [&](pf::Size) {
             return pf::Point{10, 20 + s};
         },
         [](pf::Size v) {
             return pf::Point{v.width - 60, 10};
         }},
        {IO::LandscapeLeft, 0, half,
         [&](pf::Size) {
             return pf::Point{10, 20 + s};
         },
         [](pf::Size v) {
             return pf::Point{20, v.height - 40};
         }},
    };
    pf::Application::sharedApplication()->setStatusBarHidden(false);
    int checked = 0;
    for (const Row& row : rows) {
        pf::Application::sharedApplication()->setStatusBarOrientation(row.bar);
        for (bool pad : {true, false}) {
            pf::Device::currentDevice()->setUserInterfaceIdiom(pad ? pf::UserInterfaceIdiom::Pad
                                                                   : pf::UserInterfaceIdiom::Phone);
            // The screen, and the viewer's views with it, take the idiom's size.
            const pf::Size v = viewer->view()->bounds().size;
            EXPECT_DOUBLE_EQ(viewer->angleForDeviceOrientation(), pad ? row.padAngle : row.phoneAngle)
                << static_cast<long>(row.bar) << pad;
            const pf::Rect out = viewer->adjustRectAccordingToDeviceOrientation(r);
            EXPECT_EQ(out.origin, pad ? row.padOrigin(v) : row.phoneOrigin(v)) << static_cast<long>(row.bar) << pad;
            // Only the origin is converted. The size stays 30 x 40 even where the angle is a
            // quarter turn.
            EXPECT_EQ(out.size, r.size);
            ++checked;
        }
    }
    // Four orientations on two idioms make eight checks; the count guards against a loop that ran
    // short and passed without testing.
    EXPECT_EQ(checked, 8);
    // The idiom belongs to the shared device, and this class's TearDown restores only the
    // orientation, so the tablet is set again here.
    pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Pad);
}

TEST_F(VLImageViewerGesturesTest, RotateImageTurnsThePixelsOntoTheirCanvas) {
    auto list = photos(1);
    present(list, list[0]);
    // 4 x 2, its left half red and its right half blue.
    auto bitmap = pf::Bitmap::create(4, 2);
    // Pixels are written as 0xAARRGGBB, both colours fully opaque.
    for (long y = 0; y < 2; ++y)
        for (long x = 0; x < 4; ++x) bitmap->row(y)[x] = x < 2 ? 0xFFFF0000u : 0xFF0000FFu;
    auto image = pf::Image::imageWithBitmap(bitmap);
    // The sizes follow the angles of the orientation table: a quarter turn swaps 4 x 2 into 2 x 4,
    // as for the tablet in portrait and the phone in landscape left. No turn or a half turn keeps
    // 4 x 2.
    const std::vector<std::tuple<pf::InterfaceOrientation, bool, pf::Size>> cases{
        {pf::InterfaceOrientation::Portrait, true, {2, 4}},
        {pf::InterfaceOrientation::LandscapeRight, true, {4, 2}},
        {pf::InterfaceOrientation::Portrait, false, {4, 2}},
        {pf::InterfaceOrientation::LandscapeLeft, false, {2, 4}},
        {pf::InterfaceOrientation::PortraitUpsideDown, false, {4, 2}},
    };
    for (const auto& [bar, pad, size] : cases) {
        pf::Application::sharedApplication()->setStatusBarOrientation(bar);
        pf::Device::currentDevice()->setUserInterfaceIdiom(pad ? pf::UserInterfaceIdiom::Pad
                                                               : pf::UserInterfaceIdiom::Phone);
        auto turned = viewer->rotateImage(image);
        ASSERT_NE(turned, nullptr);
        EXPECT_EQ(turned->size(), size) << static_cast<long>(bar) << pad;
        auto pixels = turned->bitmap();
        ASSERT_NE(pixels, nullptr);
        // Every pixel is red or blue, half of each: the drawing covers the whole canvas.
        long red = 0, blue = 0;
        for (long y = 0; y < pixels->height(); ++y)
            for (long x = 0; x < pixels->width(); ++x) {
                const std::uint32_t p = pixels->pixel(x, y) & 0x00FFFFFFu;
                // The match is exact, so a pixel blended at an edge or left empty counts for
                // neither colour. The canvas has eight pixels, and four of each colour therefore
                // account for the whole of it.
                red += p == 0xFF0000u;
                blue += p == 0x0000FFu;
            }
        EXPECT_EQ(red, 4) << static_cast<long>(bar) << pad;
        EXPECT_EQ(blue, 4) << static_cast<long>(bar) << pad;
    }
    pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Pad);
}

}  // namespace

TEST_F(VLImageViewerGesturesTest, ARotationStopsARunningSlideshowAndStartsItAgainAfterwards) {
    auto list = photos(4);
    presentRunningSlideshow(list);
    // The test makes the rotation calls itself, in the order of a real rotation: will rotate, the
    // status bar's new orientation, will animate, did rotate. The slideshow must stop in the first
    // and resume in the last.
    viewer->willRotateToInterfaceOrientation(pf::InterfaceOrientation::LandscapeRight, 0.3);
    EXPECT_EQ(viewer->slideShowState(), VLImageViewerViewController::kSlideshowStopped);
    // The neighbouring pages are hidden while the screen turns, so they cannot come into view
    // beside the current one before they have been laid out again.
    EXPECT_TRUE(viewer->prevPageView()->isHidden());
    EXPECT_TRUE(viewer->nextPageView()->isHidden());
    pf::Application::sharedApplication()->setStatusBarOrientation(pf::InterfaceOrientation::LandscapeRight);
    viewer->willAnimateRotationToInterfaceOrientation(pf::InterfaceOrientation::LandscapeRight, 0.3);
    viewer->didRotateFromInterfaceOrientation(pf::InterfaceOrientation::Portrait);
    EXPECT_EQ(viewer->slideShowState(), VLImageViewerViewController::kSlideshowRunning);
    EXPECT_FALSE(viewer->nextPageView()->isHidden());
    // The pages take the container's new frame, the current one centred.
    EXPECT_EQ(viewer->containerView()->frame(), viewer->frameForComponent(0));
    // The page number the viewer remembers and the one computed from the scroll position must
    // agree after the container has changed its width.
    EXPECT_EQ(viewer->currentPage(), static_cast<long>(viewer->indexOfCurrentPage()));

    // Without a running slideshow a rotation starts none.
    viewer->userTap();
    viewer->willRotateToInterfaceOrientation(pf::InterfaceOrientation::Portrait, 0.3);
    // The tap stopped the slideshow before the rotation began, so there is nothing to resume.
    viewer->didRotateFromInterfaceOrientation(pf::InterfaceOrientation::LandscapeRight);
    EXPECT_EQ(viewer->slideShowState(), VLImageViewerViewController::kSlideshowStopped);
}
