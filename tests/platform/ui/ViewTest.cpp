#include <gtest/gtest.h>

#include <cmath>

#include "UITestFixture.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

using namespace pf;

namespace {

class ViewTest : public pftest::UITest {};

void expectPointNear(Point a, Point b) {
    EXPECT_NEAR(a.x, b.x, 1e-9) << toString(a) << " vs " << toString(b);
    EXPECT_NEAR(a.y, b.y, 1e-9) << toString(a) << " vs " << toString(b);
}

class Recording : public View {
public:
    Recording(std::string name, pftest::Log& log) : View(Rect(0, 0, 10, 10)), name_(std::move(name)), log_(log) {}
    void willMoveToSuperview(const std::shared_ptr<View>& s) override {
        log_(name_ + (s ? " willMoveToSuperview" : " willMoveToSuperview(nil)"));
    }
    void didMoveToSuperview() override { log_(name_ + " didMoveToSuperview"); }
    void willMoveToWindow(const std::shared_ptr<Window>& w) override {
        log_(name_ + (w ? " willMoveToWindow" : " willMoveToWindow(nil)"));
    }
    void didMoveToWindow() override { log_(name_ + " didMoveToWindow"); }
    void layoutSubviews() override { log_(name_ + " layoutSubviews"); }
    void drawRect(const Rect&) override { log_(name_ + " drawRect"); }

private:
    std::string name_;
    pftest::Log& log_;
};

}  // namespace

TEST_F(ViewTest, MovingIntoAWindowTellsTheWholeSubtree) {
    pftest::Log log;
    auto window = Window::create(Rect(0, 0, 320, 480));
    window->makeKeyAndVisible();
    auto parent = std::make_shared<Recording>("parent", log);
    auto child = std::make_shared<Recording>("child", log);
    parent->addSubview(child);
    log.clear();
    window->addSubview(parent);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"parent willMoveToSuperview", "parent willMoveToWindow",
                                                   "child willMoveToWindow", "parent didMoveToWindow",
                                                   "child didMoveToWindow", "parent didMoveToSuperview"}));
    EXPECT_EQ(child->window(), window);
    log.clear();
    UITestDriver::runUntilIdle();  // the pass lays out and draws what is marked
    EXPECT_EQ(log.lines, (std::vector<std::string>{"parent layoutSubviews", "child layoutSubviews", "parent drawRect",
                                                   "child drawRect"}));
    log.clear();
    parent->removeFromSuperview();
    EXPECT_EQ(log.lines.front(), "parent willMoveToSuperview(nil)");
    EXPECT_EQ(child->window(), nullptr);
}

TEST_F(ViewTest, SubviewOrderKeepsTheLayersInStep) {
    auto root = View::create(Rect(0, 0, 100, 100));
    auto a = View::create(), b = View::create(), c = View::create();
    root->addSubview(a);
    root->addSubview(b);
    root->insertSubviewBelowSubview(c, a);
    auto layers = [&] {
        std::vector<Layer*> out;
        for (auto& l : root->layer()->sublayers()) out.push_back(l.get());
        return out;
    };
    EXPECT_EQ(root->subviews(), (std::vector<ViewPtr>{c, a, b}));
    EXPECT_EQ(layers(), (std::vector<Layer*>{c->layer().get(), a->layer().get(), b->layer().get()}));
    root->bringSubviewToFront(c);
    root->sendSubviewToBack(b);
    EXPECT_EQ(root->subviews(), (std::vector<ViewPtr>{b, a, c}));
    EXPECT_EQ(layers(), (std::vector<Layer*>{b->layer().get(), a->layer().get(), c->layer().get()}));
    // A view cannot take an ancestor of its own.
    a->addSubview(root);
    EXPECT_EQ(a->subviews().size(), 0u);
    c->setTag(7);
    EXPECT_EQ(root->viewWithTag(7), c);
}

TEST_F(ViewTest, AutoresizingSharesTheChangeAmongFlexibleParts) {
    struct Case {
        unsigned long mask;
        Rect expected;
    } cases[] = {
        {kAutoresizingNone, Rect(10, 20, 80, 60)},
        {kAutoresizingFlexibleWidth | kAutoresizingFlexibleHeight, Rect(10, 20, 180, 160)},
        {kAutoresizingFlexibleLeftMargin, Rect(110, 20, 80, 60)},
        {kAutoresizingFlexibleLeftMargin | kAutoresizingFlexibleRightMargin | kAutoresizingFlexibleTopMargin |
             kAutoresizingFlexibleBottomMargin,
         Rect(60, 70, 80, 60)},
        // Width 80 and right margin 10 share 100 points in proportion: 88.9 and 11.1.
        {kAutoresizingFlexibleWidth | kAutoresizingFlexibleRightMargin, Rect(10, 20, 80 + 800.0 / 9, 60)},
    };
    for (auto& c : cases) {
        auto parent = View::create(Rect(0, 0, 100, 100));
        auto child = View::create(Rect(10, 20, 80, 60));
        child->setAutoresizingMask(c.mask);
        parent->addSubview(child);
        parent->setFrame(Rect(0, 0, 200, 200));
        EXPECT_NEAR(child->frame().minX(), c.expected.minX(), 1e-9) << c.mask;
        EXPECT_NEAR(child->frame().minY(), c.expected.minY(), 1e-9) << c.mask;
        EXPECT_NEAR(child->frame().width(), c.expected.width(), 1e-9) << c.mask;
        EXPECT_NEAR(child->frame().height(), c.expected.height(), 1e-9) << c.mask;
    }
    auto parent = View::create(Rect(0, 0, 100, 100));
    parent->setAutoresizesSubviews(false);
    auto child = View::create(Rect(0, 0, 100, 100));
    child->setAutoresizingMask(kAutoresizingFlexibleWidth);
    parent->addSubview(child);
    parent->setBounds(Rect(0, 0, 300, 100));
    EXPECT_EQ(child->frame().width(), 100);
}

TEST_F(ViewTest, ConversionAcrossNestedTransforms) {
    auto window = Window::create(Rect(0, 0, 320, 480));
    window->makeKeyAndVisible();
    // outer: 200 × 200 at (50, 50), turned a quarter clockwise about its centre.
    auto outer = View::create(Rect(50, 50, 200, 200));
    outer->setTransform(AffineTransform::makeRotation(M_PI / 2));
    // inner: 100 × 50 at (20, 30) inside it, scaled twice about its own centre (70, 55).
    auto inner = View::create(Rect(20, 30, 100, 50));
    inner->setTransform(AffineTransform::makeScale(2, 2));
    // Bounds origin scrolls the content of the outer view.
    outer->setBounds(Rect(0, 10, 200, 200));
    window->addSubview(outer);
    outer->addSubview(inner);

    // inner (0, 0) -> outer: centre (70, 55) + 2 × (-50, -25) = (-30, 5);
    // outer local -> about its centre (100, 110): (-130, -105), turned: (105, -130); + centre (150, 150).
    expectPointNear(inner->convertPointToView({0, 0}, nullptr), {255, 20});
    expectPointNear(inner->convertPointFromView({255, 20}, nullptr), {0, 0});
    expectPointNear(window->convertPointToView({255, 20}, inner.get()), {0, 0});
    // Between siblings of different subtrees.
    auto other = View::create(Rect(0, 300, 100, 100));
    window->addSubview(other);
    expectPointNear(inner->convertPointToView({0, 0}, other.get()), {255, -280});
    // A rectangle becomes the box around its turned corners.
    Rect r = inner->convertRectToView(inner->bounds(), nullptr);
    EXPECT_NEAR(r.width(), 100, 1e-9);
    EXPECT_NEAR(r.height(), 200, 1e-9);
    // The frame of a transformed view is the bounding box in its superview.
    EXPECT_NEAR(inner->frame().width(), 200, 1e-9);
    EXPECT_NEAR(inner->frame().minX(), -30, 1e-9);
}

TEST_F(ViewTest, ConversionThroughASublayerPerspective) {
    auto window = Window::create(Rect(0, 0, 320, 480));
    window->makeKeyAndVisible();
    auto stage = View::create(Rect(0, 0, 320, 480));
    Transform3D perspective = Transform3D::makeRotation(0.6, 0, 1, 0);
    perspective.m34 = -1.0 / 800;
    stage->layer()->setSublayerTransform(perspective);
    auto card = View::create(Rect(110, 190, 100, 100));
    window->addSubview(stage);
    stage->addSubview(card);
    Point p = card->convertPointToView({10, 10}, nullptr);
    EXPECT_GT(std::fabs(p.x - 120), 1);  // the perspective moves it
    expectPointNear(card->convertPointFromView(p, nullptr), {10, 10});
    // Hit testing follows the same mapping.
    EXPECT_EQ(window->hitTest(p, nullptr), card);
}

TEST_F(ViewTest, HitTestingFindsTheFrontmostInteractiveView) {
    auto window = Window::create(Rect(0, 0, 320, 480));
    window->makeKeyAndVisible();
    auto container = View::create(Rect(0, 0, 200, 200));
    auto back = View::create(Rect(0, 0, 100, 100));
    auto front = View::create(Rect(50, 50, 100, 100));
    auto outside = View::create(Rect(180, 180, 100, 100));  // sticks out of its superview
    window->addSubview(container);
    container->addSubview(back);
    container->addSubview(front);
    container->addSubview(outside);
    EXPECT_EQ(window->hitTest({60, 60}, nullptr), front);
    EXPECT_EQ(window->hitTest({20, 20}, nullptr), back);
    EXPECT_EQ(window->hitTest({190, 190}, nullptr), outside);
    // Outside the superview's bounds nothing inside it is hit.
    EXPECT_EQ(window->hitTest({250, 250}, nullptr), window);
    struct Case {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"hidden", [&] { front->setHidden(true); }},
        {"no interaction", [&] { front->setUserInteractionEnabled(false); }},
        {"faded out", [&] { front->setAlpha(0.005); }},
    };
    for (auto& c : cases) {
        c.change();
        EXPECT_EQ(window->hitTest({60, 60}, nullptr), back) << c.what;
        front->setHidden(false);
        front->setUserInteractionEnabled(true);
        front->setAlpha(1);
    }
    // A superview without interaction hides its subviews from touches.
    container->setUserInteractionEnabled(false);
    EXPECT_EQ(window->hitTest({60, 60}, nullptr), window);
}

TEST_F(ViewTest, LayoutTellsTheOwningControllerAroundTheView) {
    pftest::Log log;
    struct Controller : ViewController {
        pftest::Log* log = nullptr;
        void loadView() override {
            struct Root : View {
                pftest::Log* log;
                explicit Root(pftest::Log* l) : View(Rect(0, 0, 100, 100)), log(l) {}
                void layoutSubviews() override { (*log)("view layoutSubviews"); }
            };
            setView(std::make_shared<Root>(log));
        }
        void viewWillLayoutSubviews() override { (*log)("viewWillLayoutSubviews"); }
        void viewDidLayoutSubviews() override { (*log)("viewDidLayoutSubviews"); }
    };
    auto c = std::make_shared<Controller>();
    c->log = &log;
    c->view()->layoutIfNeeded();
    EXPECT_EQ(log.lines,
              (std::vector<std::string>{"viewWillLayoutSubviews", "view layoutSubviews", "viewDidLayoutSubviews"}));
    log.clear();
    c->view()->layoutIfNeeded();  // nothing marked
    EXPECT_TRUE(log.lines.empty());
    c->view()->setFrame(Rect(0, 0, 50, 50));  // a new size marks it
    c->view()->layoutIfNeeded();
    EXPECT_EQ(log.lines.size(), 3u);
}
