// The flow screen: pages from their layouts in template order, left swipes
// through to completion, what does nothing (right swipes, the indicator's
// current page), the page buttons, the fade that blocks input, and the
// tablet sheet's size.

#include "NotificationTestSupport.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/notifications/VLFlowDetailViewController.h"
#include "platform/ui/Device.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Screen.h"
#include "platform/ui/UITestDriver.h"
#include "platform/ui/Window.h"

using pf::UITestDriver;

namespace {

constexpr long kFlowTestIdentifierType = 40;

/// A page layout with one label (its text is the layout's name unless given) and the two buttons.
void registerFlowPage(const std::string& name, const std::string& labelText = {}) {
    pf::Nib::registerNib(name, pf::Size{320, 480}, [name, labelText](const pf::ObjectPtr&) {
        auto page = std::make_shared<VLFlowDetailView>(pf::Rect(0, 0, 320, 480));
        VLFlowDetailView::Outlets outlets;
        auto label = pf::Label::create(pf::Rect(20, 40, 280, 30));
        label->setText(labelText.empty() ? name : labelText);
        auto later = pf::Button::buttonWithType(pf::ButtonType::System);
        later->setTitle("Later");
        later->setTag(0);
        later->setFrame(pf::Rect(20, 380, 130, 44));
        auto done = pf::Button::buttonWithType(pf::ButtonType::System);
        done->setTitle("Done");
        done->setTag(1);
        done->setFrame(pf::Rect(170, 380, 130, 44));
        auto other = pf::Button::buttonWithType(pf::ButtonType::System);
        other->setTitle("More");
        other->setTag(5);
        other->setFrame(pf::Rect(20, 320, 130, 44));
        for (const auto& v : std::vector<std::shared_ptr<pf::View>>{label, later, done, other}) page->addSubview(v);
        outlets.labelCollection = {label};
        outlets.buttonCollection = {later, done, other};
        page->connectOutlets(std::move(outlets));
        return std::vector<pf::ObjectPtr>{page};
    });
}

class FlowDetailTest : public notiftest::NotificationStoreFixture {
protected:
    void SetUp() override {
        notiftest::NotificationStoreFixture::SetUp();
        UITestDriver::reset();
        for (const char* name : {"FlowPageOne", "FlowPageTwo", "FlowPageThree"}) registerFlowPage(name);
        root = pf::ViewController::create();
        UITestDriver::showRoot(root);
    }
    void TearDown() override {
        if (root->presentedViewController()) root->dismissViewControllerAnimated(false);
        UITestDriver::advance(1);
        screen.reset();
        flow.reset();
        UITestDriver::reset();
        notiftest::NotificationStoreFixture::TearDown();
    }

    /// A stored, compulsory flow whose details name these layouts, with these orders.
    void makeFlow(const std::vector<std::pair<std::optional<std::string>, long>>& pages) {
        flow = VLFlowNotification::notification(context());
        flow->setNotificationIdentifierType(kFlowTestIdentifierType);
        flow->setCompulsory(true);
        for (const auto& [xib, order] : pages) {
            auto detail = VLNotificationDetail::notificationDetail(context());
            detail->setDetailXib(xib);
            detail->setOrder(order);
            flow->addDetail(detail);
        }
        ASSERT_TRUE(context()->save());
    }
    void present() {
        screen = VLFlowDetailViewController::create();
        screen->setFlowNotification(flow);
        root->presentViewController(screen, false, {});
        UITestDriver::runUntilIdle();
        UITestDriver::advance(VLFlowDetailViewController::kPageFadeDuration);
    }
    std::string pageText(const std::shared_ptr<VLFlowDetailView>& page) const {
        return page->labelCollection().front()->text();
    }
    /// The label of the one page on screen.
    std::string shownPage() const {
        std::string shown;
        for (const auto& sub : screen->view()->subviews())
            if (auto page = std::dynamic_pointer_cast<VLFlowDetailView>(sub)) shown += pageText(page);
        return shown;
    }
    bool swipe(bool left) {
        auto page = screen->flowDetalViews().at(static_cast<std::size_t>(screen->position()));
        const bool swiped =
            left ? UITestDriver::swipe(page, {260, 200}, {40, 200}) : UITestDriver::swipe(page, {40, 200}, {260, 200});
        UITestDriver::advance(VLFlowDetailViewController::kPageFadeDuration);
        return swiped;
    }
    /// The flow as stored, read back through a new store stack.
    std::shared_ptr<VLGenericNotification> storedFlow() {
        pf::test::runUntilIdle();
        EXPECT_FALSE(context()->hasChanges()) << "saved";
        flow.reset();
        if (screen) screen->setFlowNotification(nullptr);
        VLNotificationsManager::resetSharedInstance();
        openStore();
        return storedOne(kFlowTestIdentifierType);
    }

    std::shared_ptr<pf::ViewController> root;
    std::shared_ptr<VLFlowDetailViewController> screen;
    std::shared_ptr<VLFlowNotification> flow;
};

TEST_F(FlowDetailTest, ThreeLeftSwipesWalkThePagesThenCompleteAndClose) {
    makeFlow({{"FlowPageOne", 0}, {"FlowPageTwo", 1}, {"FlowPageThree", 2}});
    screen = VLFlowDetailViewController::create();
    EXPECT_EQ(screen->modalPresentationStyle(), pf::ModalPresentationStyle::PageSheet);
    EXPECT_EQ(screen->modalTransitionStyle(), pf::ModalTransitionStyle::CrossDissolve);
    screen->setFlowNotification(flow);
    screen->loadViewIfNeeded();
    EXPECT_EQ(screen->position(), -1) << "nothing shown before it appears";
    root->presentViewController(screen, false, {});
    UITestDriver::runUntilIdle();
    UITestDriver::advance(VLFlowDetailViewController::kPageFadeDuration);

    ASSERT_EQ(screen->pageController()->numberOfPages(), 3);
    EXPECT_EQ(screen->position(), 0);
    EXPECT_EQ(shownPage(), "FlowPageOne");
    ASSERT_TRUE(swipe(true));
    EXPECT_EQ(shownPage(), "FlowPageTwo") << "the old page is taken away";
    EXPECT_EQ(screen->pageController()->currentPage(), 1);
    EXPECT_EQ(screen->view()->subviews().back(), screen->pageController()) << "the indicator stays in front";
    ASSERT_TRUE(swipe(true));
    EXPECT_EQ(shownPage(), "FlowPageThree");
    EXPECT_FALSE(flow->complete());
    EXPECT_EQ(root->presentedViewController(), screen);

    ASSERT_TRUE(swipe(true));
    EXPECT_TRUE(flow->complete());
    UITestDriver::advance(1);
    EXPECT_EQ(root->presentedViewController(), nullptr);
    auto stored = storedFlow();
    ASSERT_TRUE(stored);
    EXPECT_TRUE(stored->complete());
}

TEST_F(FlowDetailTest, RightSwipesAndTheIndicatorsCurrentPageDoNothing) {
    makeFlow({{"FlowPageOne", 0}, {"FlowPageTwo", 1}, {"FlowPageThree", 2}});
    present();
    ASSERT_TRUE(swipe(false));
    EXPECT_EQ(screen->position(), 0);
    EXPECT_EQ(shownPage(), "FlowPageOne");

    screen->didPerformPageControlAction(screen->pageController());
    EXPECT_TRUE(screen->view()->isUserInteractionEnabled()) << "no fade started";
    EXPECT_EQ(shownPage(), "FlowPageOne");

    // A tap right of the current dot moves to the next page.
    auto control = screen->pageController();
    ASSERT_TRUE(UITestDriver::tapAt(control->convertPointToView({control->bounds().size.width - 4, 18}, nullptr)));
    UITestDriver::advance(VLFlowDetailViewController::kPageFadeDuration);
    EXPECT_EQ(screen->position(), 1);
    EXPECT_EQ(shownPage(), "FlowPageTwo");
    EXPECT_FALSE(flow->complete());
}

TEST_F(FlowDetailTest, PostponeDropsCompulsoryAndDismissCompletes) {
    struct Case {
        const char* button;
        bool complete;
        bool compulsory;
        bool closes;
    };
    for (const Case& c :
         {Case{"Later", false, false, true}, Case{"Done", true, true, true}, Case{"More", false, true, false}}) {
        makeFlow({{"FlowPageOne", 0}, {"FlowPageTwo", 1}});
        present();
        ASSERT_TRUE(UITestDriver::tapButton(c.button)) << c.button;
        UITestDriver::advance(1);
        EXPECT_EQ(root->presentedViewController() == nullptr, c.closes) << c.button;
        if (!c.closes) {
            EXPECT_FALSE(context()->hasChanges()) << c.button;
            root->dismissViewControllerAnimated(false);
            UITestDriver::advance(1);
        }
        auto stored = storedFlow();
        ASSERT_TRUE(stored) << c.button << ": the flow stays stored";
        EXPECT_EQ(stored->complete(), c.complete) << c.button;
        EXPECT_EQ(stored->compulsory(), c.compulsory) << c.button;
        stored->managedObjectContext()->deleteObject(stored);
        ASSERT_TRUE(context()->save());
    }
}

TEST_F(FlowDetailTest, PagesFollowTheTemplateOrderAndUnloadableDetailsGetNone) {
    pf::Nib::registerNib("FlowNotAPage", pf::Size{320, 480},
                         [](const pf::ObjectPtr&) { return std::vector<pf::ObjectPtr>{pf::View::create()}; });
    registerFlowPage("FlowPageTranslated", "TelemetryAlertTitle");
    setVLLanguage(0);
    makeFlow({{"FlowPageThree", 2},
              {"FlowPageOne", 0},
              {std::string("   "), 1},
              {std::nullopt, 1},
              {"FlowNotAPage", 3},
              {"FlowNoSuchLayout", 4},
              {"FlowPageTranslated", 5},
              {"FlowPageTwo", 1}});
    present();
    std::vector<std::string> order;
    for (const auto& page : screen->flowDetalViews()) order.push_back(pageText(page));
    EXPECT_EQ(order, (std::vector<std::string>{"FlowPageOne", "FlowPageTwo", "FlowPageThree",
                                               "Help improve your storage device"}));
    EXPECT_EQ(screen->pageController()->numberOfPages(), 4);
    EXPECT_EQ(screen->flowDetalViews().front()->flowDetailDelegate(), screen);
}

TEST_F(FlowDetailTest, AFlowWithoutPagesShowsAnEmptySheet) {
    makeFlow({{std::nullopt, 0}, {"FlowNoSuchLayout", 1}});
    present();
    EXPECT_EQ(screen->pageController()->numberOfPages(), 0);
    EXPECT_EQ(screen->position(), -1);
    EXPECT_EQ(shownPage(), "");
}

TEST_F(FlowDetailTest, InputIsBlockedDuringTheFade) {
    makeFlow({{"FlowPageOne", 0}, {"FlowPageTwo", 1}});
    present();
    auto first = screen->flowDetalViews().at(0);
    ASSERT_TRUE(UITestDriver::swipe(first, {260, 200}, {40, 200}));
    UITestDriver::advance(0.1);
    EXPECT_FALSE(screen->view()->isUserInteractionEnabled());
    UITestDriver::tapButton("Done");
    UITestDriver::advance(0.05);
    EXPECT_FALSE(flow->complete()) << "a tap during the fade is ignored";
    UITestDriver::advance(0.2);
    EXPECT_TRUE(screen->view()->isUserInteractionEnabled());
    EXPECT_EQ(shownPage(), "FlowPageTwo");
    ASSERT_TRUE(UITestDriver::tapButton("Done"));
    EXPECT_TRUE(flow->complete());
}

TEST_F(FlowDetailTest, TheTabletSheetLeavesAMarginAndOldSystemsSwapTheFrame) {
    makeFlow({{"FlowPageOne", 0}});
    screen = VLFlowDetailViewController::create();
    screen->setFlowNotification(flow);
    auto sheet = pf::View::create(pf::Rect(0, 0, 10, 10));
    sheet->addSubview(screen->view());
    using O = pf::InterfaceOrientation;
    // The expected size from the application frame (W, H): margins on the
    // long and short sides, W and H exchanged first when `swapped`.
    struct Case {
        bool pad;
        O orientation;
        const char* version;
        bool landscape;
        bool swapped;
    };
    const Case cases[] = {
        {false, O::Portrait, "9.0", false, false},          {true, O::Portrait, "9.0", false, false},
        {true, O::PortraitUpsideDown, "7.1", false, false}, {true, O::LandscapeLeft, "9.0", true, false},
        {true, O::LandscapeRight, "7.1", true, true},
    };
    for (const Case& c : cases) {
        sheet->setBounds(pf::Rect(0, 0, 10, 10));
        pf::Device::currentDevice()->setUserInterfaceIdiom(c.pad ? pf::UserInterfaceIdiom::Pad
                                                                 : pf::UserInterfaceIdiom::Phone);
        pf::Device::currentDevice()->setSystemVersion(c.version);
        const pf::Size app = pf::Screen::mainScreen()->applicationFrame().size;
        const double W = c.swapped ? app.height : app.width;
        const double H = c.swapped ? app.width : app.height;
        const pf::Size expected = !c.pad        ? pf::Size{10, 10}
                                  : c.landscape ? pf::Size{W - 350, H - 250}
                                                : pf::Size{W - 250, H - 350};
        screen->adjustDisplaySizeForOrientation(c.orientation);
        EXPECT_EQ(sheet->bounds().size, expected) << static_cast<long>(c.orientation) << " " << c.version;
    }
    EXPECT_NE(pf::Screen::mainScreen()->applicationFrame().size.width,
              pf::Screen::mainScreen()->applicationFrame().size.height)
        << "the exchange must show";
}

}  // namespace
