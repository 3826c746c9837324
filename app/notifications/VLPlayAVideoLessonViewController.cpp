/*
 * Shows the overlay for the first video and handles its two exits. A tap inside the rectangle
 * plays the first video item and closes the lesson; the close button closes it and passes on the
 * action that leads to the next lesson. The root screen is the delegate when there is one, else
 * the current view controller, looked up anew by each method that needs it.
 */
#include "app/notifications/VLPlayAVideoLessonViewController.h"

#include "app/connection/VLPelloranConnectionManager.h"
#include "app/core/VLVideoItem.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/notifications/VLGettingStartedNeighbours.h"
#include "app/toolkit/VLGrayOverlayWithCutOutZone.h"
#include "platform/ui/Label.h"

namespace {

constexpr long kOpenNotificationsAction = 23;
constexpr unsigned long kPlayAVideoLessonCode = 66;
constexpr char kVLGettingStartedLessonPlayAVideoText[] = "Tap the video to play it.";
constexpr char kVLGettingStartedLessonPlayAVideoTalmetText[] = "Tap the video to download and play it.";
// The text leaves room for the close button.
constexpr double kTextRightInset = 80;

}  // namespace

void VLPlayAVideoLessonViewController::layoutBanner(double width) {
    VLGettingStartedLessonsViewController::layoutBanner(width);
    pf::Rect text = textLabel()->frame();
    text.size.width = width - kTextRightInset;
    textLabel()->setFrame(text);
}

void VLPlayAVideoLessonViewController::prepareOverlay() {
    auto neighbours = gettingStartedNeighbours();
    auto root = delegate() ? delegate() : neighbours->currentViewController();
    // Modals and menus are dismissed before the overlay goes up, since they could cover the video
    // it points at.
    if (root) neighbours->hideModalsAndMenues(root, false);
    // A selected agent switches the text to the one that mentions downloading.
    const bool hosted = VLPelloranConnectionManager::sharedInstance()->selectedAgent().has_value();
    showOverlay(
        VLGrayOverlayWithCutOutZone::kVLCutOutStyleRectangle,
        VLLocalizedString(hosted ? kVLGettingStartedLessonPlayAVideoTalmetText : kVLGettingStartedLessonPlayAVideoText),
        kPlayAVideoLessonCode);
}

void VLPlayAVideoLessonViewController::itemTapped(pf::GestureRecognizer& recognizer) {
    if (!tapIsInsideCutOut(recognizer)) return;
    auto neighbours = gettingStartedNeighbours();
    auto root = delegate() ? delegate() : neighbours->currentViewController();
    for (const pf::ObjectPtr& item : neighbours->topScreenItems(root)) {
        // Items of other kinds are skipped: in a list of folder, video, video the second item
        // plays and the loop stops.
        if (std::dynamic_pointer_cast<VLVideoItem>(item)) {
            neighbours->playThroughVorrelVideo(root, item);
            break;
        }
    }
    closeLesson();
}

void VLPlayAVideoLessonViewController::dismissLesson(const pf::ObjectPtr&) {
    closeLesson();
    gettingStartedNeighbours()->redirectForNotificationAction(kOpenNotificationsAction, self<pf::ViewController>());
}
