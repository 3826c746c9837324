// The firmware update overlay on its own (no screen shows it): the rows in
// list order 30 points apart below the spinner, made once however often it
// is laid out, link rows that reach the delegate once, and the close button.

#include <gtest/gtest.h>

#include <cmath>

#include "app/core/VLActivityOverlayTextItem.h"
#include "app/settings/VLUpdateFirmwareOverlayView.h"
#include "app/settings/support/SettingsTestSupport.h"
#include "app/toolkit/UIColor_Additions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Color.h"
#include "platform/ui/Device.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace {

using Overlay = VLUpdateFirmwareOverlayView;
using Item = VLActivityOverlayTextItem;

// Counts close requests and keeps the text of each tapped label in arrival order, so a test can
// tell one delivery from two and can see which row it came from.
struct OverlayRecorder : VLUpdateFirmwareOverlayViewDelegate {
    int hides = 0;
    std::vector<std::string> links;
    bool hideActivityOverlay() override {
        ++hides;
        return true;
    }
    bool handleLinkTap(const std::shared_ptr<pf::GestureRecognizer>& recognizer) override {
        auto label = std::dynamic_pointer_cast<pf::Label>(recognizer->view());
        // A recognizer whose view is not a label is recorded as "(none)" instead of being dropped,
        // so a stray call still upsets an exact comparison of the list.
        links.push_back(label ? label->text() : "(none)");
        return true;
    }
};

/// Hands link taps to the application delegate, which opens them.
struct DelegateLinks : VLUpdateFirmwareOverlayViewDelegate {
    // Must be set before the first tap, because handleLinkTap calls straight through it. The
    // shared pointer also keeps the application delegate alive for as long as this object.
    std::shared_ptr<VLPelloranAppDelegate> app;
    bool handleLinkTap(const std::shared_ptr<pf::GestureRecognizer>& recognizer) override {
        app->handleLinkTap(recognizer);
        return true;
    }
};

class FirmwareOverlayTest : public pftest::HomeTest {
protected:
    // The current device is reset before and after each test because it is shared state: the
    // tablet test changes its idiom, and a leftover Pad would give the next test tablet margins
    // and the close hint.
    void SetUp() override {
        pf::UITestDriver::reset();
        pf::Device::resetCurrentDevice();
    }
    void TearDown() override {
        overlay.reset();
        pf::UITestDriver::reset();
        pf::Device::resetCurrentDevice();
    }
    /// The overlay over a screen of the key window.
    void showOverlay(Overlay::TextItems items) {
        screen = pf::ViewController::create();
        pf::UITestDriver::showRoot(screen);
        // The root screen is shown first, so the bounds passed here are those of a view already in
        // the window. The row tests measure everything against the frame that results.
        overlay = Overlay::create(screen->view()->bounds(), std::move(items));
        overlay->showActivityOverlayInView(screen->view(), "");
        // Lets the pending layout finish. The tests read frames right after this helper returns.
        pf::UITestDriver::runUntilIdle();
    }
    // Turns text and type pairs into items, keeping the order of the braces. In these tests only
    // type 2 gives a row that takes touches.
    static Overlay::TextItems items(std::initializer_list<std::pair<const char*, long>> list) {
        Overlay::TextItems out;
        for (const auto& [text, type] : list) out.push_back(Item::textItemWithText(text, type));
        return out;
    }

    std::shared_ptr<pf::ViewController> screen;
    std::shared_ptr<Overlay> overlay;
};

TEST_F(FirmwareOverlayTest, RowsFollowTheSpinnerInListOrder30PointsApartAndAreMadeOnce) {
    showOverlay(items({{"Restart your drive", 0}, {"Then look again", 1}, {"https://help.example.test/fw", 2}}));
    ASSERT_EQ(overlay->textRows().size(), 3u);
    const auto& spinner = overlay->activityIndicatorView();
    const double height = overlay->frame().size.height;
    // With rows present the spinner's centre sits at 35% of the height. Without items the tablet
    // test below finds it at 50%.
    EXPECT_DOUBLE_EQ(spinner->center().y, 0.35 * height);
    // The first row starts at the spinner's lower edge, cut down to a whole point. In a view 480
    // points high with a spinner of 37, 168 + 18.5 = 186.5 becomes 186, and the rows start at 186,
    // 216 and 246.
    const double first = std::trunc(spinner->center().y + spinner->frame().size.height / 2);
    const std::vector<std::string> texts = {"Restart your drive", "Then look again", "https://help.example.test/fw"};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto& row = overlay->textRows()[i];
        EXPECT_EQ(row->text(), texts[i]);
        EXPECT_EQ(row->frame(), (pf::Rect{0, first + 30.0 * static_cast<double>(i), overlay->frame().size.width, 30}));
        EXPECT_EQ(row->isUserInteractionEnabled(), i == 2);
    }
    EXPECT_TRUE(overlay->textRows()[0]->textColor()->isEqual(*pf::Color::whiteColor()));
    EXPECT_TRUE(overlay->textRows()[2]->textColor()->isEqual(*linkColor()));
    // The title ends 20 points above the spinner's centre; no activity caption.
    EXPECT_EQ(overlay->overlayTitleLabel()->frame(),
              (pf::Rect{20, spinner->center().y - 80, overlay->frame().size.width - 40, 60}));
    EXPECT_EQ(overlay->overlayTitleLabel()->text(), "No storage devices found on this network.");
    EXPECT_TRUE(overlay->activityLabel()->isHidden());
    EXPECT_EQ(overlay->closeOverlayButton()->frame(), (pf::Rect{15, 30, 30, 30}));
    EXPECT_FALSE(overlay->closeOverlayLabel()->superview()) << "the hint is for tablets";

    // However often it is laid out, the same three rows stay.
    std::size_t labels = 0;
    for (int pass = 0; pass < 5; ++pass) {
        // The layout is marked as needed on every pass; without the mark layoutIfNeeded would have
        // nothing to redo and the loop would prove nothing.
        overlay->setNeedsLayout();
        overlay->layoutIfNeeded();
    }
    // Counts direct subviews that are labels, so a duplicate row is caught even if textRows() does
    // not list it. The close hint is not counted on a phone, as it has no superview there.
    for (const auto& sub : overlay->subviews()) labels += std::dynamic_pointer_cast<pf::Label>(sub) ? 1 : 0;
    EXPECT_EQ(overlay->textRows().size(), 3u);
    EXPECT_EQ(labels, 3u + 2u) << "three rows, the title and the base's hidden caption";
    // The position is checked as well as the number, so rows that slid further down with each pass
    // would fail here.
    EXPECT_EQ(overlay->textRows()[1]->frame().origin.y, first + 30);
}

TEST_F(FirmwareOverlayTest, WithoutItemsOnlyTheCloseButtonAndTheTitleShowAndOnATabletTheHint) {
    // Set before the overlay is made, so that both its construction and its first layout see a
    // tablet.
    pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Pad);
    showOverlay({});
    EXPECT_TRUE(overlay->textRows().empty());
    EXPECT_TRUE(overlay->closeOverlayLabel()->superview());
    EXPECT_EQ(overlay->closeOverlayLabel()->text(), "Tap to browse local content only.");
    EXPECT_EQ(overlay->closeOverlayLabel()->frame(), (pf::Rect{70, 30, overlay->frame().size.width - 30, 30}));
    // Only the left margin differs from the phone's button: 30 points in place of 15.
    EXPECT_EQ(overlay->closeOverlayButton()->frame(), (pf::Rect{30, 30, 30, 30}));
    EXPECT_DOUBLE_EQ(overlay->activityIndicatorView()->center().y, 0.5 * overlay->frame().size.height);
    EXPECT_EQ(overlay->overlayTitleLabel()->frame().origin.x, 0);
}

TEST_F(FirmwareOverlayTest, ALinkRowReachesTheDelegateOnceAndAPlainRowNever) {
    showOverlay(items({{"Plain words", 0}, {"https://help.example.test/fw", 2}}));
    auto recorder = std::make_shared<OverlayRecorder>();
    overlay->setDelegate(recorder);
    // The plain row is tapped too. If it reported, "Plain words" would stand ahead of the address
    // and the comparison of the whole list would fail, as it would if the link row reported twice.
    ASSERT_TRUE(pf::UITestDriver::tap(overlay->textRows()[0]));
    ASSERT_TRUE(pf::UITestDriver::tap(overlay->textRows()[1]));
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(recorder->links, std::vector<std::string>{"https://help.example.test/fw"});

    ASSERT_TRUE(pf::UITestDriver::tap(overlay->closeOverlayButton()));
    EXPECT_EQ(recorder->hides, 1);
    // A delegate that does not hide overlays leaves it on screen.
    overlay->setDelegate(std::make_shared<VLUpdateFirmwareOverlayViewDelegate>());
    ASSERT_TRUE(pf::UITestDriver::tap(overlay->closeOverlayButton()));
    EXPECT_FALSE(overlay->isHidden());
}

TEST_F(FirmwareOverlayTest, TheApplicationOpensOnlyWebAddressesFromLinkRows) {
    settingstest::LaunchedDelegate launched;
    launched.launch();
    auto links = std::make_shared<DelegateLinks>();
    // Read after launch(), so the application delegate that the link taps end up in is the
    // launched one.
    links->app = launched.delegate;
    showOverlay(items({{"https://help.example.test/fw", 2},
                       {"javascript:alert(1)", 2},
                       {"file:///etc/passwd", 2},
                       {"http://updates.example.test/", 2}}));
    overlay->setDelegate(links);
    // Every scheme has a taker: only the application's own rule keeps some shut.
    for (const char* scheme : {"http", "https", "javascript", "file"})
        pf::Application::sharedApplication()->registerURLScheme(scheme);
    // Taps the rows from top to bottom. The expected list keeps that order, so the two addresses
    // in the middle must drop out without stopping the fourth from being opened.
    for (const auto& row : overlay->textRows()) ASSERT_TRUE(pf::UITestDriver::tap(row));
    pf::UITestDriver::runUntilIdle();
    EXPECT_EQ(pf::Application::sharedApplication()->openedURLs(),
              (std::vector<std::string>{"https://help.example.test/fw", "http://updates.example.test/"}));
    // The overlay is let go while the application its taps lead to is still running. TearDown then
    // resets an empty pointer, which does nothing.
    overlay.reset();
    launched.shutdown();
}

}  // namespace
