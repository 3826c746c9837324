// The overlay that cancels a queued file operation: its two buttons and
// captions where they belong, and closing through the category screen that
// shows it (a tablet never closes it itself).

#include <gtest/gtest.h>

#include "app/core/VLBatchOperation.h"
#include "app/foundation/VLConstants.h"
#include "app/tablet/VLFileOperationOverlayViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Device.h"
#include "platform/ui/Label.h"
#include "tests/app/tablet/TabletTestSupport.h"

namespace {

using tablettest::TabletTest;

// Adds nothing of its own: showCategory, deliver and the windows list used below come from
// TabletTest.
class VLFileOperationOverlayViewControllerTest : public TabletTest {};

TEST_F(VLFileOperationOverlayViewControllerTest, TheButtonsAndCaptionsSitWhereTheyBelong) {
    auto overlay = VLFileOperationOverlayViewController::create();
    // Called for its side effect: the view is loaded before its buttons and captions are read.
    overlay->view();
    EXPECT_EQ(overlay->cancelCurrentOperationButton()->frame(), (pf::Rect{150, 135, 60, 60}));
    EXPECT_EQ(overlay->cancelAllOperationButton()->frame(), (pf::Rect{300, 135, 60, 60}));
    // Each caption is centred under its button: 150 + 60/2 = 180 = 105 + 150/2, and 300 + 60/2 =
    // 330 = 255 + 150/2. The two captions meet at x = 255 without overlapping.
    EXPECT_EQ(overlay->cancelCurrentOperationLabel()->frame(), (pf::Rect{105, 185, 150, 40}));
    EXPECT_EQ(overlay->cancelAllOperationLabel()->frame(), (pf::Rect{255, 185, 150, 40}));
    EXPECT_EQ(overlay->cancelCurrentOperationLabel()->text(), "Cancel");
    EXPECT_EQ(overlay->cancelAllOperationLabel()->text(), "Cancel all activity");
    EXPECT_TRUE(overlay->cancelCurrentOperationButton()->backgroundImageForState(pf::kControlStateNormal));
}

TEST_F(VLFileOperationOverlayViewControllerTest, EitherButtonClosesTheOverlayThroughTheScreenShowingIt) {
    auto screen = showCategory(7);
    auto items = tablettest::tabletNumberedItems(2, "Queued");
    deliver(*screen, items, 2);
    auto queued = items[0].objectAs<VLBaseItem>();
    // The waiting state is set on the item alone and no batch is made for it, which is why the
    // overlay opened below has no current batch operation.
    queued->setCurrentExecutingFileOperation(VLCategoryViewController::kWaitingFileOperation);
    // Both rounds use the same screen and item, so the second also shows that closing the first
    // overlay left the screen able to open another.
    for (int button = 0; button < 2; ++button) {
        SCOPED_TRACE(button);
        ASSERT_TRUE(screen->handleItemSelection(queued, std::nullopt, nullptr));
        auto overlay =
            std::dynamic_pointer_cast<VLFileOperationOverlayViewController>(screen->fileOperationOverlayController());
        ASSERT_TRUE(overlay);
        EXPECT_FALSE(overlay->currentBatchOperation()) << "the item is no longer queued anywhere";
        // Holding the view here keeps it alive after the screen lets its overlay go, so its
        // superview can still be read at the end of the round.
        auto shown = overlay->view();
        EXPECT_EQ(shown->superview(), screen->view());
        EXPECT_EQ(shown->frame().size, (pf::Size{500, 355}));
        (button == 0 ? overlay->cancelCurrentOperationButton() : overlay->cancelAllOperationButton())
            ->sendActionsForControlEvents(pf::kControlEventTouchUpInside);
        // The clock moves on before the checks, so that a close that takes time has ended.
        pf::UITestDriver::advance(1);
        EXPECT_FALSE(screen->fileOperationOverlayController());
        EXPECT_FALSE(shown->superview());
    }
}

TEST_F(VLFileOperationOverlayViewControllerTest, OnATabletWithNoScreenObservingTheOverlayStays) {
    auto host = pf::ViewController::create();
    windows.push_back(pf::UITestDriver::showRoot(host));
    auto overlay = VLFileOperationOverlayViewController::create();
    host->view()->addSubview(overlay->view());
    // Declared before the token, so it outlives it: the block writes to this local by reference.
    int heard = 0;
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForName(
        kDismissTalmetVideoDownloadControllerNotification, nullptr, [&](const pf::Notification&) { ++heard; });
    overlay->cancelAllOperationButton()->sendActionsForControlEvents(pf::kControlEventTouchUpInside);
    EXPECT_EQ(heard, 1);
    // The notification went out once, but nothing here acts on it, so the view stays where the
    // test put it.
    EXPECT_EQ(overlay->view()->superview(), host->view());
    token.reset();
}

}  // namespace

namespace {

TEST_F(VLFileOperationOverlayViewControllerTest, OnAPhoneThePresenterDismissesIt) {
    // Set before the overlay is made, so that it sees a phone from its creation on.
    pf::Device::currentDevice()->setUserInterfaceIdiom(pf::UserInterfaceIdiom::Phone);
    auto host = pf::ViewController::create();
    windows.push_back(pf::UITestDriver::showRoot(host));
    auto overlay = VLFileOperationOverlayViewController::create();
    host->presentViewController(overlay, false, nullptr);
    pf::UITestDriver::runUntilIdle();
    // Without this check an overlay that was never presented would pass the dismissal check below.
    ASSERT_EQ(host->presentedViewController(), overlay);
    int heard = 0;
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForName(
        kDismissTalmetVideoDownloadControllerNotification, nullptr, [&](const pf::Notification&) { ++heard; });
    overlay->cancelCurrentOperationButton()->sendActionsForControlEvents(pf::kControlEventTouchUpInside);
    pf::UITestDriver::advance(1);
    EXPECT_FALSE(host->presentedViewController());
    // On a phone the overlay leaves by dismissal alone; the notification heard once in the tablet
    // test is not posted.
    EXPECT_EQ(heard, 0);
}

}  // namespace
