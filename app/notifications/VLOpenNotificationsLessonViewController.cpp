/*
 * Lays the banner out along the bottom edge of the view, asks the base class for the dimmed
 * overlay, and leads both ways out, a tap inside the circle and the close button, into endFlow().
 * A tap outside the circle is ignored. Nothing is stored here: the views, the delegate and the
 * cut-out come from the base class.
 */
#include "app/notifications/VLOpenNotificationsLessonViewController.h"

#include "app/foundation/VLLanguageSettings.h"
#include "app/notifications/VLGettingStartedNeighbours.h"
#include "app/toolkit/VLGrayOverlayWithCutOutZone.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

namespace {

constexpr unsigned long kOpenNotificationsLessonCode = 67;
constexpr double kNotificationsTextRightInset = 80;
// The close button sits centred in the banner's height.
constexpr double kNotificationsCloseButtonTop = 19;

}  // namespace

void VLOpenNotificationsLessonViewController::layoutBanner(double width) {
    VLGettingStartedLessonsViewController::layoutBanner(width);
    const double height = view()->frame().size.height;
    blueTextBackgroundView()->setFrame(pf::Rect{0, height - kBannerHeight, width, kBannerHeight});
    // Only the vertical origin changes; x and size stay as the base layout left them, so the base
    // call has to come first.
    pf::Rect close = dismissLessonButton()->frame();
    close.origin.y = kNotificationsCloseButtonTop;
    dismissLessonButton()->setFrame(close);
    pf::Rect text = textLabel()->frame();
    // A banner 320 wide leaves the text 240.
    text.size.width = width - kNotificationsTextRightInset;
    textLabel()->setFrame(text);
}

void VLOpenNotificationsLessonViewController::prepareOverlay() {
    showOverlay(VLGrayOverlayWithCutOutZone::kVLCutOutStyleCircle,
                VLLocalizedString("Tap the bell to see app notifications, active file operations and downloads, new "
                                  "features and more."),
                kOpenNotificationsLessonCode);
}

void VLOpenNotificationsLessonViewController::itemTapped(pf::GestureRecognizer& recognizer) {
    if (!tapIsInsideCutOut(recognizer)) return;
    auto neighbours = gettingStartedNeighbours();
    auto root = delegate() ? delegate() : neighbours->currentViewController();
    // Without a root screen no panel opens, but the flow still ends below.
    if (root) neighbours->openNotificationsPanel(root);
    endFlow();
}

void VLOpenNotificationsLessonViewController::dismissLesson(const pf::ObjectPtr&) {
    endFlow();
}

void VLOpenNotificationsLessonViewController::endFlow() {
    // The lesson may be the last owner of itself while it closes.
    auto keep = self<pf::ViewController>();
    closeLesson();
    gettingStartedNeighbours()->endGettingStartedFlow();
}
