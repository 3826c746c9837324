#include <gtest/gtest.h>

#include <algorithm>

#include "UITestFixture.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/InternalInconsistencyException.h"
#include "platform/ui/PageViewController.h"
#include "platform/ui/TapGestureRecognizer.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

using namespace pf;
using Lines = std::vector<std::string>;

namespace {

class Page : public ViewController {
public:
    Page(std::string name, pftest::Log& log) : log_(log) { setTitle(std::move(name)); }
    void viewDidAppear(bool) override { log_(title() + " appeared"); }
    void viewDidDisappear(bool) override { log_(title() + " disappeared"); }

private:
    pftest::Log& log_;
};

class Pages : public PageViewControllerDataSource, public PageViewControllerDelegate {
public:
    explicit Pages(pftest::Log& log) : log_(log) {
        for (auto name : {"P0", "P1", "P2"}) pages.push_back(std::make_shared<Page>(name, log));
    }
    std::vector<std::shared_ptr<ViewController>> pages;
    long lastReachable = 2;  // pages after this one are not handed out

    long indexOf(const std::shared_ptr<ViewController>& vc) const {
        return std::find(pages.begin(), pages.end(), vc) - pages.begin();
    }
    std::shared_ptr<ViewController> viewControllerBeforeViewController(
        const std::shared_ptr<PageViewController>&, const std::shared_ptr<ViewController>& vc) override {
        long i = indexOf(vc);
        return i > 0 ? pages[static_cast<std::size_t>(i - 1)] : nullptr;
    }
    std::shared_ptr<ViewController> viewControllerAfterViewController(
        const std::shared_ptr<PageViewController>&, const std::shared_ptr<ViewController>& vc) override {
        long i = indexOf(vc);
        return i < lastReachable ? pages[static_cast<std::size_t>(i + 1)] : nullptr;
    }
    void willTransitionToViewControllers(const std::shared_ptr<PageViewController>&,
                                         const std::vector<std::shared_ptr<ViewController>>& pending) override {
        log_("will turn to " + pending.front()->title());
    }
    void didFinishAnimating(const std::shared_ptr<PageViewController>&, bool finished,
                            const std::vector<std::shared_ptr<ViewController>>& previous, bool completed) override {
        log_("turned from " + previous.front()->title() + (finished ? " finished" : "") +
             (completed ? " completed" : ""));
    }

private:
    pftest::Log& log_;
};

class PageViewControllerTest : public pftest::UITest {
protected:
    std::shared_ptr<PageViewController> showPages() {
        pages = std::make_shared<Pages>(log);
        pvc = PageViewController::create();
        pvc->setDataSource(pages);
        pvc->setDelegate(pages);
        pvc->setViewControllers({pages->pages[0]}, PageViewControllerNavigationDirection::Forward, false);
        UITestDriver::showRoot(pvc);
        log.clear();
        return pvc;
    }
    void drag(const std::shared_ptr<View>& view, double fromX, double toX) {
        UITestDriver::pan(view, {fromX, 300}, {toX, 300});
        UITestDriver::advance(1);
    }
    pftest::Log log;
    std::shared_ptr<Pages> pages;
    std::shared_ptr<PageViewController> pvc;
};

}  // namespace

TEST_F(PageViewControllerTest, ADragTurnsToTheDataSourcesPage) {
    showPages();
    EXPECT_EQ(UITestDriver::screenText(), "window (key)\n  PageViewController\n    Page \"P0\"\n");
    drag(pvc->view(), 250, 100);
    EXPECT_EQ(log.lines,
              (Lines{"will turn to P1", "P0 disappeared", "P1 appeared", "turned from P0 finished completed"}));
    EXPECT_EQ(pvc->viewControllers(), (std::vector<std::shared_ptr<ViewController>>{pages->pages[1]}));
    EXPECT_EQ(pvc->childViewControllers(), pvc->viewControllers());
    EXPECT_EQ(pages->pages[0]->parentViewController(), nullptr);
    log.clear();
    drag(pvc->view(), 100, 250);
    EXPECT_EQ(pvc->viewControllers().front(), pages->pages[0]);
    // No page before the first: nothing happens, and the delegate hears nothing.
    log.clear();
    drag(pvc->view(), 100, 250);
    EXPECT_TRUE(log.lines.empty());
    // A short drag turns nothing either.
    drag(pvc->view(), 200, 180);
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(PageViewControllerTest, TapsTurnPagesUntilTheRecognizersAreTakenOverAndTheTapDisabled) {
    showPages();
    ASSERT_TRUE(UITestDriver::tapAt({300, 300}));
    UITestDriver::advance(1);
    EXPECT_EQ(pvc->viewControllers().front(), pages->pages[1]);
    ASSERT_TRUE(UITestDriver::tapAt({20, 300}));
    UITestDriver::advance(1);
    EXPECT_EQ(pvc->viewControllers().front(), pages->pages[0]);
    // Another view takes the recognizers over; with the tap off only a drag turns a page.
    auto host = View::create(pvc->view()->bounds());
    pvc->view()->superview()->addSubview(host);
    for (auto& gr : pvc->gestureRecognizers()) {
        host->addGestureRecognizer(gr);
        if (std::dynamic_pointer_cast<TapGestureRecognizer>(gr)) gr->setEnabled(false);
    }
    EXPECT_TRUE(pvc->view()->gestureRecognizers().empty());
    UITestDriver::tapAt({300, 300});
    UITestDriver::advance(1);
    EXPECT_EQ(pvc->viewControllers().front(), pages->pages[0]);
    pages->lastReachable = 1;
    drag(host, 250, 100);
    EXPECT_EQ(pvc->viewControllers().front(), pages->pages[1]);
    drag(host, 250, 100);  // the data source hands out nothing after P1
    EXPECT_EQ(pvc->viewControllers().front(), pages->pages[1]);
}

TEST_F(PageViewControllerTest, SettingPagesFromCodeRunsTheCompletionAfterTheTurn) {
    showPages();
    std::vector<bool> done;
    pvc->setViewControllers({pages->pages[2]}, PageViewControllerNavigationDirection::Forward, true,
                            [&](bool finished) { done.push_back(finished); });
    EXPECT_TRUE(done.empty());
    UITestDriver::advance(1);
    EXPECT_EQ(done, (std::vector<bool>{true}));
    EXPECT_EQ(log.lines, (Lines{"P0 disappeared", "P2 appeared"}));
    EXPECT_THROW(
        pvc->setViewControllers({pages->pages[0], pages->pages[1]}, PageViewControllerNavigationDirection::Forward,
                                false, [&](bool finished) { done.push_back(finished); }),
        InternalInconsistencyException);
    EXPECT_EQ(pvc->viewControllers().front(), pages->pages[2]);
    UITestDriver::runUntilIdle();
    EXPECT_EQ(done, (std::vector<bool>{true, false}));  // refused, but never left hanging
    // The scroll style keeps its drag to itself.
    EXPECT_TRUE(PageViewController::create(PageViewControllerTransitionStyle::Scroll)->gestureRecognizers().empty());
    EXPECT_EQ(pvc->gestureRecognizers().size(), 2u);
}
