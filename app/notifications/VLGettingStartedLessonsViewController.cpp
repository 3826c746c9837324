/*
 * Builds and runs what the lesson overlays share: a banner with text and a close button, a grey
 * layer with a cut-out, and a tap recogniser. loadView() creates the views without their final
 * frames. When the root view joins a superview, its willShow hook calls prepareForShowing(), which
 * lays out the banner and then lets the subclass set up its overlay, with showOverlay() at hand
 * for that. Taps go to itemTapped(), and the close button reaches the weakly held host through
 * closeLesson().
 */
#include "app/notifications/VLGettingStartedLessonsViewController.h"

#include "app/notifications/VLGettingStartedLessonsViewControllerDelegateProtocol.h"
#include "app/notifications/VLGettingStartedNeighbours.h"
#include "app/toolkit/UIColor_Additions.h"
#include "app/toolkit/UIFont_Additions.h"
#include "app/toolkit/UIViewController_Additions.h"
#include "app/toolkit/VLGrayOverlayWithCutOutZone.h"
#include "platform/ui/Button.h"
#include "platform/ui/Color.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/TapGestureRecognizer.h"

namespace {

constexpr double kBannerOpacity = 0.9;
constexpr double kCloseButtonSide = 50;
constexpr double kLessonMargin = 15;
constexpr double kLessonTextHeight = 58;
constexpr double kLessonMinimumTextScale = 0.5;
// Sent with the screen view as the active controller type, in place of the type of the screen
// below the overlay.
constexpr long kLessonsControllerType = 11;

// The lesson's view is laid over the root screen as a plain subview, so the
// moment it joins a superview is the moment it is about to be shown.
class VLLessonOverlayRootView : public pf::View {
public:
    using pf::View::View;
    std::function<void()> willShow;
    // Also runs on removal, when superview() is null; the test keeps a departing lesson from being
    // laid out and reported once more.
    void didMoveToSuperview() override {
        pf::View::didMoveToSuperview();
        if (superview() && willShow) willShow();
    }
};

}  // namespace

VLGettingStartedLessonsViewController::VLGettingStartedLessonsViewController(const pf::Rect& cutOut,
                                                                             long representedType)
    : cutOutFrame_(cutOut), representedType_(representedType) {}

double VLGettingStartedLessonsViewController::lessonWidth() const {
    return gettingStartedNeighbours()->isTablet() ? kTabletWidth : kPhoneWidth;
}

void VLGettingStartedLessonsViewController::loadView() {
    auto root = std::make_shared<VLLessonOverlayRootView>(pf::Rect{0, 0, lessonWidth(), 480});
    root->setBackgroundColor(pf::Color::clearColor());
    banner_ = std::make_shared<pf::View>(pf::Rect{});
    banner_->setBackgroundColor(halvornBlueColorWithTransparancy(kBannerOpacity));
    closeButton_ = pf::Button::buttonWithType(pf::ButtonType::Custom);
    closeButton_->setImage(pf::Image::imageNamed("button-close-ol"), pf::kControlStateNormal);
    closeButton_->setImage(pf::Image::imageNamed("button-close-ol"), pf::kControlStateHighlighted);
    // The button, the recogniser and the root view keep these closures and themselves belong to
    // the controller, so a strong capture would form a cycle and the lesson would never be freed.
    std::weak_ptr<VLGettingStartedLessonsViewController> weak = self<VLGettingStartedLessonsViewController>();
    closeButton_->addTarget(
        [weak] {
            if (auto me = weak.lock()) me->dismissLesson(pf::ObjectPtr());
        },
        pf::kControlEventTouchUpInside);
    textLabel_ = pf::Label::create();
    textLabel_->setBackgroundColor(pf::Color::clearColor());
    textLabel_->setTextColor(pf::Color::whiteColor());
    textLabel_->setFont(fontForGettingStartedLessons());
    textLabel_->setNumberOfLines(0);
    textLabel_->setAdjustsFontSizeToFitWidth(true);
    textLabel_->setMinimumScaleFactor(kLessonMinimumTextScale);
    textLabel_->setLineBreakMode(pf::LineBreakMode::TruncatingMiddle);
    textLabel_->setTextAlignment(pf::TextAlignment::Left);
    banner_->addSubview(textLabel_);
    banner_->addSubview(closeButton_);
    root->addSubview(banner_);
    // Touches still reach the views below the overlay.
    tap_ = pf::TapGestureRecognizer::create([weak](pf::GestureRecognizer& recognizer) {
        if (auto me = weak.lock()) me->itemTapped(recognizer);
    });
    tap_->setNumberOfTapsRequired(1);
    tap_->setCancelsTouchesInView(false);
    root->addGestureRecognizer(tap_);
    root->willShow = [weak] {
        if (auto me = weak.lock()) me->prepareForShowing();
    };
    setView(root);
}

// Can run more than once for the same lesson, so an override of either step has to bear being
// repeated.
void VLGettingStartedLessonsViewController::prepareForShowing() {
    layoutBanner(lessonWidth());
    prepareOverlay();
}

// At the phone width of 320 the close button starts at x = 320 - 50 - 15 = 255, at the tablet
// width of 1024 at 959. The text ends at y = 15 + 58 = 73 and the button at 65, both within the
// banner's 88 points.
void VLGettingStartedLessonsViewController::layoutBanner(double width) {
    banner_->setFrame(pf::Rect{0, 0, width, kBannerHeight});
    closeButton_->setFrame(
        pf::Rect{width - kCloseButtonSide - kLessonMargin, kLessonMargin, kCloseButtonSide, kCloseButtonSide});
    textLabel_->setFrame(pf::Rect{kLessonMargin, kLessonMargin, width - 2 * kLessonMargin, kLessonTextHeight});
}

void VLGettingStartedLessonsViewController::showOverlay(long cutOutStyle, const std::string& text,
                                                        unsigned long analyticsCode) {
    // A lesson shown again would otherwise stack a second grey layer on the first and look darker.
    if (greyBackground_) greyBackground_->removeFromSuperview();
    greyBackground_ = VLGrayOverlayWithCutOutZone::initWithFrame(view()->frame(), cutOutFrame_, cutOutStyle);
    view()->addSubview(greyBackground_);
    textLabel_->setText(text);
    // The grey layer was just added above the banner and would cover it.
    view()->bringSubviewToFront(banner_);
    sendGoogleAnalitycsInfoForContentTypeAndActiveControllerType(self<pf::ViewController>(), analyticsCode,
                                                                 kLessonsControllerType);
}

// The tap is read in the coordinates of the overlay's own view, so the cut-out has to be given in
// the same coordinates. viewIfLoaded() avoids loading the view just to answer.
bool VLGettingStartedLessonsViewController::tapIsInsideCutOut(pf::GestureRecognizer& recognizer) const {
    return cutOutFrame_.containsPoint(recognizer.locationInView(viewIfLoaded().get()));
}

// Does nothing once the host is gone, as the delegate is a weak pointer. The local strong pointers
// keep both host and lesson alive through the call, even if the host lets go of the lesson in it.
void VLGettingStartedLessonsViewController::closeLesson() {
    auto host = delegate();
    if (!host) return;
    auto me = self<pf::ViewController>();
    if (auto answering = std::dynamic_pointer_cast<VLGettingStartedLessonsViewControllerDelegateProtocol>(host)) {
        answering->dismissGettingStartedLessonsController(me);
    } else {
        ::dismissGettingStartedLessonsController(host, me);
    }
}

void VLGettingStartedLessonsViewController::dismissLesson(const pf::ObjectPtr&) {
    closeLesson();
}
