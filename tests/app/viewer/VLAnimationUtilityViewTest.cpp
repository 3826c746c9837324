// The Cube and Origami transitions: their layer trees and end values, their
// callbacks on the manual clock, and the frames they show, drawn through the
// layer renderer (written to PNG files under the temporary folder for a look).

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "app/viewer/VLAnimationUtilityView.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/Color.h"
#include "platform/ui/GraphicsContext.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageSource.h"
#include "platform/ui/LayerRendering.h"
#include "platform/ui/TransformLayer.h"
#include "platform/ui/UITestDriver.h"

namespace {

// Keeps the callbacks in the order they arrive, as plain words, so a test can compare the whole
// sequence at once and a missing, doubled or misplaced callback shows up in the comparison.
class RecordingUtilityDelegate : public VLAnimationUtilityViewDelegate {
public:
    void animationDidStart(VLAnimationUtilityView& view) override {
        events.push_back("start");
        // Sampled inside the callback: by the time a test regains control it could only see the
        // state after the clock step, not the one a delegate meets at the start.
        transitioningAtStart = view.isTransitioning();
    }
    void animationDidFinish(VLAnimationUtilityView&) override { events.push_back("finish"); }
    void animationDidCancel(VLAnimationUtilityView&) override { events.push_back("cancel"); }
    std::vector<std::string> events;
    bool transitioningAtStart = false;
};

/// A page of one colour, with a 1-pt band of another at `bandRow` when asked.
std::shared_ptr<pf::View> utilityPage(pf::Size size, pf::ColorPtr colour, double bandRow = -1,
                                      pf::ColorPtr band = nullptr) {
    // A negative row means no band, and then the band colour is not used. With `bandRow` 512 the
    // band covers y from 512 to 513, which is exactly pixel row 512 when drawn at scale 1.
    auto page = pf::View::create({0, 0, size.width, size.height});
    page->setBackgroundColor(std::move(colour));
    if (bandRow >= 0) {
        auto line = pf::View::create({0, bandRow, size.width, 1});
        line->setBackgroundColor(std::move(band));
        page->addSubview(line);
    }
    return page;
}

// Searches the group's direct members and gives the first basic animation on that key path.
// Members of other types are passed over by the cast, and null comes back when none matches.
std::shared_ptr<pf::BasicAnimation> memberFor(const pf::AnimationGroup& group, const std::string& keyPath) {
    for (const auto& a : group.animations())
        if (auto basic = std::dynamic_pointer_cast<pf::BasicAnimation>(a); basic && basic->keyPath() == keyPath)
            return basic;
    return nullptr;
}

// A value of another type becomes NaN, which fails both EXPECT_NEAR and EXPECT_DOUBLE_EQ against
// any number. A wrongly typed end value therefore cannot pass as 0, which is itself one of the
// expected end values.
double numberOf(const pf::AnimatedValue& v) {
    const double* d = std::get_if<double>(&v);
    return d ? *d : std::nan("");
}

// Depth-first search below the root. The root's own name is not looked at, and with equal names
// the first one in sublayer order wins.
std::shared_ptr<pf::Layer> named(const pf::Layer& root, const std::string& name) {
    for (const auto& child : root.sublayers()) {
        if (child->name() == name) return child;
        if (auto found = named(*child, name)) return found;
    }
    return nullptr;
}

/// Counts the pixels of the frame whose colour is nearest to each of red, green and blue.
struct ColourCount {
    long red = 0, green = 0, blue = 0, other = 0;
};
// Covers all rows and the columns from `x0` up to but not including `x1`. The bounds are fixed
// ones: (128, 0, 0), a red at half brightness, lands in `other`, while (0, 128, 0) still counts as
// green because green needs only more than 100.
ColourCount countColours(const pf::Bitmap& bitmap, long x0, long x1) {
    ColourCount c;
    for (long y = 0; y < bitmap.height(); ++y)
        for (long x = x0; x < x1; ++x) {
            const auto p = bitmap.pixel(x, y);
            const int r = pf::redOf(p), g = pf::greenOf(p), b = pf::blueOf(p);
            if (r > 200 && g < 60 && b < 60)
                ++c.red;
            else if (g > 100 && r < 60 && b < 60)
                ++c.green;
            else if (b > 200 && r < 60 && g < 60)
                ++c.blue;
            else
                ++c.other;
        }
    return c;
}

class VLAnimationUtilityViewTest : public ::testing::Test {
protected:
    void SetUp() override { pf::UITestDriver::reset(); }

    /// The utility view's layer tree as it shows now, drawn and kept as a PNG file.
    std::shared_ptr<const pf::Bitmap> frame(const VLAnimationUtilityView& view, const std::string& name) {
        // Scale 1 makes one pixel per point, so the tests can use view coordinates as pixel
        // indexes and compare counts with width times height.
        auto context = pf::GraphicsContext::createImageContext(view.bounds().size, true, 1);
        pf::renderLayerInContext(*view.layer(), *context);
        const auto dir = std::filesystem::temp_directory_path() / "pelloran-transitions";
        std::filesystem::create_directories(dir);
        // The PNG is a by-product: an image that cannot be encoded is simply not written, and the
        // tests judge the bitmap returned below.
        if (auto png = pf::ImagePNGRepresentation(*context->makeImage())) {
            std::ofstream out(dir / (name + ".png"), std::ios::binary);
            out.write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
        }
        return context->bitmap();
    }

    /// A utility view holding a red outgoing page.
    std::shared_ptr<VLAnimationUtilityView> prepared(pf::Size size) {
        // The outgoing page goes in with addSubview, so the next animateToView finds a page to
        // leave and starts a transition. The black background gives the area around the moving
        // layers a colour that countColours puts under `other`.
        auto view = VLAnimationUtilityView::create({0, 0, size.width, size.height});
        view->setBackgroundColor(pf::Color::blackColor());
        delegate = std::make_shared<RecordingUtilityDelegate>();
        view->setDelegate(delegate);
        outgoing = utilityPage(size, pf::Color::redColor());
        view->addSubview(outgoing);
        return view;
    }

    std::shared_ptr<RecordingUtilityDelegate> delegate;
    std::shared_ptr<pf::View> outgoing;
};

TEST_F(VLAnimationUtilityViewTest, WhatStartsNothing) {
    auto view = VLAnimationUtilityView::create({0, 0, 320, 480});
    delegate = std::make_shared<RecordingUtilityDelegate>();
    view->setDelegate(delegate);
    // A null incoming view is passed while there is no page yet; afterwards there must still be no
    // previous subview.
    view->animateToView(nullptr, VLAnimationUtilityView::kCubeRight, 2.0);
    EXPECT_EQ(view->prevSubview(), nullptr);
    // The first view handed over is only added.
    auto first = utilityPage({320, 480}, pf::Color::redColor());
    view->animateToView(first, VLAnimationUtilityView::kCubeRight, 2.0);
    EXPECT_EQ(view->prevSubview(), first);
    EXPECT_EQ(first->superview().get(), view.get());
    EXPECT_EQ(view->transformedLayer(), nullptr);
    // Kinds 0 and 4 take the incoming view off its superview and do nothing more.
    for (long kind : {0L, 4L}) {
        // The incoming page first gets a superview of its own, otherwise the check that it has
        // been taken off would hold without the call doing anything.
        auto holder = pf::View::create({0, 0, 320, 480});
        auto incoming = utilityPage({320, 480}, pf::Color::blueColor());
        holder->addSubview(incoming);
        view->animateToView(incoming, kind, 2.0);
        EXPECT_EQ(incoming->superview(), nullptr) << kind;
        EXPECT_EQ(view->nextSubview(), incoming) << kind;
        EXPECT_EQ(view->transformedLayer(), nullptr) << kind;
    }
    // Three seconds is longer than the two asked for, so a transition started by any of the calls
    // above would have reported both its start and its finish by now.
    pf::UITestDriver::advance(3);
    EXPECT_TRUE(delegate->events.empty());
}

TEST_F(VLAnimationUtilityViewTest, CubeEndValuesForBothDirections) {
    // The translations are half the 1024-point width. Turning right goes a quarter turn negative
    // with x at -512, turning left a quarter turn positive with x at +512, and both move 512 back
    // in z.
    struct Case {
        long kind;
        double rotation, translationX, translationZ;
    } cases[] = {{VLAnimationUtilityView::kCubeRight, -std::numbers::pi / 2, -512, -512},
                 {VLAnimationUtilityView::kCubeLeft, std::numbers::pi / 2, 512, -512}};
    for (const auto& c : cases) {
        auto view = prepared({1024, 768});
        view->animateToView(utilityPage({1024, 768}, pf::Color::blueColor()), c.kind, 2.0);
        ASSERT_NE(view->transformedLayer(), nullptr);
        const auto& root = *view->transformedLayer();
        // In a layer transform m34 is minus one over the viewing distance, so -0.001 puts the eye
        // 1000 points away.
        EXPECT_DOUBLE_EQ(root.sublayerTransform().m34, -0.001);
        ASSERT_EQ(root.sublayers().size(), 2u);
        // The page is hidden as soon as animateToView returns, before the clock has moved, since
        // its face in the layer tree now stands for it.
        EXPECT_TRUE(outgoing->isHidden());
        auto group = std::dynamic_pointer_cast<pf::AnimationGroup>(
            root.animationForKey(VLAnimationUtilityView::kTransitionAnimationKey));
        ASSERT_NE(group, nullptr);
        EXPECT_DOUBLE_EQ(group->duration(), 2.0);
        // Filling forwards and staying attached belong together: if the group were removed on
        // completion, the layer would drop back to its starting transform before the tree is taken
        // down.
        EXPECT_EQ(group->fillMode(), pf::kFillModeForwards);
        EXPECT_FALSE(group->isRemovedOnCompletion());
        EXPECT_NEAR(numberOf(memberFor(*group, "sublayerTransform.rotation.y")->toValue()), c.rotation, 1e-12);
        EXPECT_DOUBLE_EQ(numberOf(memberFor(*group, "sublayerTransform.translation.x")->toValue()), c.translationX);
        EXPECT_DOUBLE_EQ(numberOf(memberFor(*group, "sublayerTransform.translation.z")->toValue()), c.translationZ);
        EXPECT_EQ(view->transitionAnimation(), c.kind);
        // The incoming face stands on the right edge (one turn) or the left one (three turns).
        const auto& face = root.sublayers()[1]->transform();
        // One step is a quarter turn about y followed by a move of one width along x. The left
        // case repeats it three times, 270 degrees in all. The sines of 90 and 270 degrees have
        // opposite signs, so m13 tells the two faces apart, while m41 and m43 fix where each one
        // stands.
        const pf::Transform3D once =
            pf::Transform3D::identity().rotate(std::numbers::pi / 2, 0, 1, 0).translate(1024, 0, 0);
        const pf::Transform3D expected = c.kind == VLAnimationUtilityView::kCubeRight
                                             ? once
                                             : once.rotate(std::numbers::pi / 2, 0, 1, 0)
                                                   .translate(1024, 0, 0)
                                                   .rotate(std::numbers::pi / 2, 0, 1, 0)
                                                   .translate(1024, 0, 0);
        EXPECT_NEAR(face.m13, expected.m13, 1e-9);
        EXPECT_NEAR(face.m41, expected.m41, 1e-9);
        EXPECT_NEAR(face.m43, expected.m43, 1e-9);
        // Runs past the two seconds, so this case's transition is over before the next case builds
        // its own view.
        pf::UITestDriver::advance(2.5);
    }
}

TEST_F(VLAnimationUtilityViewTest, CubeRunsItsCallbacksAndGivesTheOutgoingViewBack) {
    auto view = prepared({1024, 768});
    view->setUserInteractionEnabled(true);
    auto holder = pf::View::create({0, 0, 1024, 768});
    auto incoming = utilityPage({1024, 768}, pf::Color::blueColor());
    holder->addSubview(incoming);
    view->animateToView(incoming, VLAnimationUtilityView::kCubeRight, 2.0);
    // The call only sets the transition up; the view counts as transitioning from the start
    // callback, which comes with the first step of the clock.
    EXPECT_FALSE(view->isTransitioning());
    pf::UITestDriver::advance(0.01);
    EXPECT_EQ(delegate->events, std::vector<std::string>{"start"});
    EXPECT_TRUE(delegate->transitioningAtStart);
    // At the start the outgoing page is taken off the view and shown again. It is therefore no
    // longer hidden, but it has no superview while the cube turns.
    EXPECT_EQ(outgoing->superview(), nullptr);
    EXPECT_FALSE(outgoing->isHidden());
    EXPECT_FALSE(view->isUserInteractionEnabled());
    // A second hand-over while it runs is refused.
    view->animateToView(utilityPage({1024, 768}, pf::Color::greenColor()), VLAnimationUtilityView::kCubeLeft, 2.0);
    // Had the second call been accepted, the green page would now be the next subview in place of
    // the blue one.
    EXPECT_EQ(view->nextSubview(), incoming);
    // The clock stands at 1.99 s after this step, just short of the end, and at 2.01 s after the
    // next. The finish must fall between the two.
    pf::UITestDriver::advance(1.98);
    EXPECT_EQ(delegate->events.size(), 1u);
    pf::UITestDriver::advance(0.02);
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"start", "finish"}));
    EXPECT_FALSE(view->isTransitioning());
    EXPECT_EQ(view->transformedLayer(), nullptr);
    // After the finish the utility view holds the outgoing page again and the incoming one has no
    // superview. Placing the incoming page is left to whoever started the transition.
    EXPECT_EQ(outgoing->superview().get(), view.get());
    EXPECT_EQ(view->prevSubview(), outgoing);
    EXPECT_EQ(incoming->superview(), nullptr);
    EXPECT_TRUE(view->isUserInteractionEnabled());
}

TEST_F(VLAnimationUtilityViewTest, CubeFramesAsDrawn) {
    auto view = prepared({1024, 768});
    view->animateToView(utilityPage({1024, 768}, pf::Color::blueColor()), VLAnimationUtilityView::kCubeRight, 2.0);
    // A tiny step starts the animation while leaving the cube practically at its first position,
    // so nearly the whole frame must still be the outgoing red.
    pf::UITestDriver::advance(0.0001);
    const long area = 1024L * 768;
    auto start = countColours(*frame(*view, "cube-0.0s"), 0, 1024);
    EXPECT_GT(start.red, area * 99 / 100);
    pf::UITestDriver::advance(1.0);
    // Half-way in time (past half-way on the default curve) the outgoing face turns away to
    // the left and the incoming one comes in from the right, the two meeting at one edge.
    auto middle = frame(*view, "cube-1.0s");
    // The starting values make a missing colour fail: without red `lastRed` stays -1, and without
    // blue `firstBlue` stays 1024, which is not below 512. Row 384 is the middle of the 768 rows.
    long lastRed = -1, firstBlue = 1024;
    for (long x = 0; x < 1024; ++x) {
        const auto p = middle->pixel(x, 384);
        if (pf::redOf(p) > 200 && pf::blueOf(p) < 60) lastRed = x;
        if (pf::blueOf(p) > 200 && pf::redOf(p) < 60) firstBlue = std::min(firstBlue, x);
    }
    EXPECT_GE(lastRed, 0);
    EXPECT_LE(lastRed, firstBlue);
    EXPECT_LT(firstBlue, 512);
    const auto both = countColours(*middle, 0, 1024);
    EXPECT_GT(both.blue, both.red);
    EXPECT_GT(both.other, 0);  // the black behind the turning cube
    // Brings the clock to 1.9901 s, still before the finish. A moment later the layer tree would
    // be gone and the frame would no longer show the cube.
    pf::UITestDriver::advance(0.99);
    auto end = countColours(*frame(*view, "cube-1.99s"), 0, 1024);
    EXPECT_GT(end.blue, area * 95 / 100);
}

TEST_F(VLAnimationUtilityViewTest, OrigamiTreeOnAPortraitTablet) {
    auto view = VLAnimationUtilityView::create({0, 0, 768, 1024});
    delegate = std::make_shared<RecordingUtilityDelegate>();
    view->setDelegate(delegate);
    // Red above the middle line, a blue band on row 512, green below it.
    outgoing = utilityPage({768, 1024}, pf::Color::redColor(), 512, pf::Color::blueColor());
    // Starts one row below the band and is 511 high, so 513 + 511 reaches the page's bottom edge
    // at 1024 and leaves the band on row 512 uncovered.
    auto lowerPart = pf::View::create({0, 513, 768, 511});
    lowerPart->setBackgroundColor(pf::Color::greenColor());
    outgoing->addSubview(lowerPart);
    view->addSubview(outgoing);
    view->animateToView(utilityPage({768, 1024}, pf::Color::blueColor()), VLAnimationUtilityView::kOrigami, 2.0);
    EXPECT_EQ(view->transitionAnimation(), VLAnimationUtilityView::kOrigami);
    ASSERT_NE(view->transformedLayer(), nullptr);
    const auto& root = *view->transformedLayer();
    EXPECT_EQ(root.frame(), pf::Rect(0, 0, 768, 2048));
    auto base = named(root, "fold base");
    ASSERT_NE(base, nullptr);
    EXPECT_DOUBLE_EQ(base->sublayerTransform().m34, -1.0 / 700);
    EXPECT_NE(std::dynamic_pointer_cast<pf::TransformLayer>(named(root, "upper hinge")), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<pf::TransformLayer>(named(root, "lower hinge")), nullptr);
    auto upper = named(root, "upper half"), lower = named(root, "lower half");
    ASSERT_TRUE(upper && lower && upper->contents() && lower->contents());
    // The halves are 513 and 512 rows high, one more in total than the page's 1024, because row
    // 512 belongs to both. No gap can then open along the fold line.
    EXPECT_EQ(upper->contents()->size(), (pf::Size{768, 513}));
    EXPECT_EQ(lower->contents()->size(), (pf::Size{768, 512}));
    EXPECT_TRUE(upper->masksToBounds());
    auto upperPixels = upper->contents()->bitmap();
    auto lowerPixels = lower->contents()->bitmap();
    // Rows 0-512 above, 512-1023 below: the band is the last row of one and the first of the other.
    EXPECT_GT(pf::blueOf(upperPixels->pixel(10, 512)), 200);
    EXPECT_GT(pf::redOf(upperPixels->pixel(10, 511)), 200);
    EXPECT_GT(pf::blueOf(lowerPixels->pixel(10, 0)), 200);
    EXPECT_GT(pf::greenOf(lowerPixels->pixel(10, 511)), 100);
    // With the layer's usual middle anchor this is the centre of a 768 x 1024 page.
    EXPECT_EQ(named(root, "incoming page")->position(), (pf::Point{384, 512}));
    // The fold's animations, each held at its end.
    struct Expect {
        const char* layer;
        const char* key;
        const char* keyPath;
        double to;
    } expects[] = {{"upper hinge", "origami.fold", "transform.rotation.x", -std::numbers::pi / 2},
                   {"lower hinge", "origami.fold", "transform.rotation.x", std::numbers::pi},
                   {"incoming page", "origami.fold", "transform.rotation.x", -std::numbers::pi / 2},
                   {"fold base", "origami.height", "bounds.size.height", 0},
                   {"fold base", "origami.position", "position.y", 0},
                   {"upper shade", "origami.shade", "opacity", 0.5},
                   {"lower shade", "origami.shade", "opacity", 0.5}};
    // The end values are read from the attached animations, so they can be checked before the
    // clock moves. All seven share the duration and the forward fill, which keeps the parts of the
    // fold together up to the last frame.
    for (const auto& e : expects) {
        auto a = std::dynamic_pointer_cast<pf::BasicAnimation>(named(root, e.layer)->animationForKey(e.key));
        ASSERT_NE(a, nullptr) << e.layer;
        EXPECT_EQ(a->keyPath(), e.keyPath);
        EXPECT_NEAR(numberOf(a->toValue()), e.to, 1e-12) << e.layer;
        EXPECT_DOUBLE_EQ(a->duration(), 2.0);
        EXPECT_EQ(a->fillMode(), pf::kFillModeForwards);
    }
    pf::UITestDriver::advance(0.0001);
    auto start = frame(*view, "origami-0.0s");
    // The red part has 512 rows, 393216 pixels. Asking for more than 500 rows' worth, 384000,
    // leaves a little room for the first moment of the fold.
    EXPECT_GT(countColours(*start, 0, 768).red, 768L * 500);
    EXPECT_GT(pf::blueOf(start->pixel(100, 512)), 200);
    pf::UITestDriver::advance(1.0);
    // The returned bitmap is not checked; the call is made for its PNG file of the half-way frame.
    frame(*view, "origami-1.0s");
    pf::UITestDriver::advance(0.99);
    auto end = countColours(*frame(*view, "origami-1.99s"), 0, 768);
    EXPECT_GT(end.blue, 768L * 1024 * 9 / 10);
    // Takes the clock to 2.0901 s, past the end. Seven animations have run, yet the delegate must
    // have heard one start and one finish.
    pf::UITestDriver::advance(0.1);
    // Only the upper hinge reports.
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"start", "finish"}));
    EXPECT_EQ(view->transformedLayer(), nullptr);
}

}  // namespace
