// The zooming photo page: the fit ratio and zoom limits, centring, and one
// zoom report per user pinch.

#include "app/viewer/VLPhotoSlideView.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

namespace {

// Checks the scale arithmetic of a zooming photo page and counts the zoom reports it sends. Each
// test gets a new page whose viewer delegate is a recorder that appends the page to a list on
// every report. The geometry tests need no window: they set a frame, display an image and, where
// positions matter, force a layout. The pinch test first puts the page in a window, because
// simulated fingers have to land on it.
class ZoomRecorder : public VLPhotoSlideViewDelegate {
public:
    void viewerDidZoom(const std::shared_ptr<VLPhotoSlideView>& page) override { pages.push_back(page.get()); }
    std::vector<VLPhotoSlideView*> pages;
};

class VLPhotoSlideViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        pf::UITestDriver::reset();
        page = VLPhotoSlideView::create();
        recorder = std::make_shared<ZoomRecorder>();
        page->setViewerDelegate(recorder);
    }
    /// The page on screen, as large as it is.
    void showPage(pf::Rect frame) {
        auto controller = std::make_shared<pf::ViewController>();
        // The window is held by the fixture so that it outlives this helper and is still there
        // when the pinches arrive.
        window = pf::UITestDriver::showRoot(controller);
        page->setFrame(frame);
        controller->view()->addSubview(page);
        pf::UITestDriver::runUntilIdle();
    }
    static pf::ImagePtr photo(double w, double h) { return pf::Image::create({w, h}); }

    VLPhotoSlideViewPtr page;
    std::shared_ptr<ZoomRecorder> recorder;
    std::shared_ptr<pf::Window> window;
};

TEST_F(VLPhotoSlideViewTest, FitRatioAndLimitsFollowThePhotoAndThePage) {
    // Without a photo: 1, limits 1 and 4, the empty view in the middle.
    page->setFrame({0, 0, 1000, 800});
    page->layoutIfNeeded();
    EXPECT_EQ(page->fitRatio(), 1);
    EXPECT_EQ(page->minimumZoomScale(), 1);
    EXPECT_EQ(page->maximumZoomScale(), 4);
    EXPECT_EQ(page->bigImageView()->center(), (pf::Point{500, 400}));

    struct Case {
        double iw, ih, pw, ph, fit;
    };
    // The fit is the smaller of page width over photo width and page height over photo height. For
    // 500 x 500 in 1000 x 400 that is min(2, 0.8) = 0.8, shown as 400 x 400. Small photos are
    // enlarged: 250 x 100 gives min(4, 10) = 4.
    for (const Case& c : {Case{2000, 1000, 1000, 1000, 0.5}, Case{1000, 3000, 1000, 1000, 1.0 / 3},
                          Case{250, 100, 1000, 1000, 4}, Case{500, 500, 1000, 400, 0.8}}) {
        page->setFrame({0, 0, c.pw, c.ph});
        page->displayImage(photo(c.iw, c.ih));
        page->layoutIfNeeded();
        EXPECT_DOUBLE_EQ(page->fitRatio(), c.fit) << c.iw << "x" << c.ih;
        EXPECT_DOUBLE_EQ(page->minimumZoomScale(), c.fit);
        EXPECT_DOUBLE_EQ(page->maximumZoomScale(), 4 * c.fit);
        // The page is reused from case to case, so each new photo has to replace the zoom left by
        // the one before.
        EXPECT_DOUBLE_EQ(page->zoomScale(), c.fit);
        // Fitted, the photo touches the page on one axis and is centred on both.
        const pf::Rect shown = page->bigImageView()->frame();
        EXPECT_NEAR(shown.midX(), c.pw / 2, 1e-9);
        EXPECT_NEAR(shown.midY(), c.ph / 2, 1e-9);
        EXPECT_TRUE(std::abs(shown.width() - c.pw) < 1e-9 || std::abs(shown.height() - c.ph) < 1e-9);
    }
}

TEST_F(VLPhotoSlideViewTest, AWidePhotoShowsAtHalfSizeCentredVertically) {
    page->setFrame({0, 0, 1000, 1000});
    page->displayImage(photo(2000, 1000));
    page->layoutIfNeeded();
    EXPECT_EQ(page->fitRatio(), 0.5);
    EXPECT_EQ(page->maximumZoomScale(), 2.0);
    // At 0.5 the photo measures 1000 x 500, and the 500 of height left over is split into 250
    // above and below.
    EXPECT_EQ(page->bigImageView()->frame(), pf::Rect(0, 250, 1000, 500));
    EXPECT_EQ(page->bigImageView()->center().y, 500);
    EXPECT_EQ(page->thumbnailImageView()->frame(), pf::Rect(0, 0, 1000, 1000));
    EXPECT_EQ(page->progressView()->frame(), pf::Rect(0, 0, 1000, 15));

    // A new frame (a rotation) gives new limits before any layout.
    page->setFrame({0, 0, 500, 1000});
    // The ratios are now 500 / 2000 = 0.25 and 1000 / 1000 = 1. The smaller one wins and the upper
    // limit becomes 4 x 0.25 = 1. No layout is forced here, so the frame setter alone must bring
    // this about.
    EXPECT_EQ(page->fitRatio(), 0.25);
    EXPECT_EQ(page->maximumZoomScale(), 1.0);
}

TEST_F(VLPhotoSlideViewTest, ZoomedInThePhotoLeavesNoGapAtItsEdges) {
    page->setFrame({0, 0, 1000, 1000});
    page->displayImage(photo(2000, 1000));
    // This is the upper limit for a fit of 0.5, and it makes the photo larger than the page on
    // both axes, where centring it would give a negative origin.
    page->setZoomScale(2.0);
    page->setContentOffset({0, 0});
    page->layoutIfNeeded();
    // 4000 x 2000 at the page's top-left: its leading edges stay at 0.
    const pf::Rect shown = page->bigImageView()->frame();
    EXPECT_EQ(shown.origin, (pf::Point{0, 0}));
    EXPECT_EQ(shown.size, (pf::Size{4000, 2000}));
}

TEST_F(VLPhotoSlideViewTest, OneReportPerUserPinchAndNoneForCode) {
    // Inside the test screen, so the fingers land on it.
    showPage({0, 0, 300, 300});
    page->displayImage(photo(600, 300));
    page->zoomToFitInAnimated(true);
    page->setZoomScale(0.8, true);
    // Lets the animated zooms run to their end, so that a report sent on completion would be
    // caught too.
    pf::UITestDriver::advance(1);
    EXPECT_TRUE(recorder->pages.empty()) << "zooms by code are not reported";

    // Goes back to the fit of 0.5, without animation, so the pinch starts from a known scale with
    // room to grow.
    page->zoomToFitInAnimated(false);
    ASSERT_TRUE(pf::UITestDriver::pinch(page, 1.8, 6));
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(recorder->pages, std::vector<VLPhotoSlideView*>{page.get()});
    // Confirms that the pinch changed the scale and was not merely reported.
    EXPECT_GT(page->zoomScale(), page->fitRatio());

    page->setIgnoreZoomCallbacks(true);
    ASSERT_TRUE(pf::UITestDriver::pinch(page, 0.7, 6));
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(recorder->pages.size(), 1u) << "ignored while the page ignores zoom callbacks";

    page->setIgnoreZoomCallbacks(false);
    ASSERT_TRUE(pf::UITestDriver::pinch(page, 1.5, 6));
    pf::UITestDriver::runUntilIdle();
    // Two, not three: the pinch made while callbacks were ignored is not delivered afterwards.
    EXPECT_EQ(recorder->pages.size(), 2u) << "the next pinch is reported again";
}

TEST_F(VLPhotoSlideViewTest, ANewImageReplacesTheOldViewAndStopsTheSpinner) {
    page->setFrame({0, 0, 1000, 1000});
    page->spinner()->startAnimating();
    page->displayImage(photo(100, 100));
    auto first = page->bigImageView();
    // A 100 x 100 photo fits at 10 and may go up to 40, so 20 is accepted. The next photo fits at
    // min(2.5, 5) = 2.5 with a limit of 10, so the old scale cannot be carried over.
    page->setZoomScale(20);
    page->displayImage(photo(400, 200));
    EXPECT_NE(page->bigImageView(), first);
    // The reference taken earlier keeps the old view alive, so it can be shown to have left the
    // page.
    EXPECT_EQ(first->superview(), nullptr);
    EXPECT_FALSE(page->spinner()->isAnimating());
    EXPECT_EQ(page->zoomScale(), 2.5);
    // Behind the thumbnail, the bar and the spinner.
    EXPECT_EQ(page->subviews().front(), page->bigImageView());
}

}  // namespace
