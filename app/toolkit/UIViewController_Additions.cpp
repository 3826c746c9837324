/*
 * Answers where a controller sits in its navigation stack and what it has on screen, and runs the
 * flows built on that: going back, closing the moments screens, showing and ending a
 * getting-started lesson, and reporting a screen view. App-wide state is reached through the
 * controller query services, fetched anew in the functions that need it and checked for null. A
 * lesson is added as a subview of the current screen, not presented, so it has to be ended through
 * dismissGettingStartedLessonsController, which takes the view out and clears the delegate.
 */
#include "app/toolkit/UIViewController_Additions.h"

#include <algorithm>

#include "app/content/VLContentTypeTables.h"
#include "app/foundation/VLConnectionServices.h"
#include "app/foundation/VLFileLog.h"
#include "app/foundation/VLLanguageSettings.h"
#include "app/toolkit/VLControllerQueryServices.h"
#include "app/webservice/VLWebServiceServices.h"
#include "platform/foundation/Format.h"
#include "platform/system/Analytics.h"
#include "platform/ui/Device.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/NavigationItem.h"
#include "platform/ui/View.h"

namespace {

// Lesson type that splits the bookkeeping: this one is marked completed as soon as it is shown,
// the other types when they are dismissed.
constexpr long kPlayAVideoLessonType = 9;

std::shared_ptr<VLControllerQueryServices> controllerServices() {
    return VLControllerQueryServicesProvider::required();
}

// The receiver's place in its navigation stack: its index, or none when it
// has no stack or is not in it.
std::optional<std::size_t> indexInStack(const VLControllerPtr& vc,
                                        const std::vector<std::shared_ptr<pf::ViewController>>& stack) {
    auto it = std::find(stack.begin(), stack.end(), vc);
    if (it == stack.end()) return std::nullopt;
    return static_cast<std::size_t>(it - stack.begin());
}

// The controller just below the receiver in its stack, or none.
VLControllerPtr controllerBelow(const VLControllerPtr& vc) {
    // For a stack of A, B, C, the answer for C is B and for A is null. Null also stands for no
    // receiver, no navigation controller, or a receiver that is not itself in the stack.
    if (!vc) return nullptr;
    auto navigation = vc->navigationController();
    if (!navigation) return nullptr;
    const auto& stack = navigation->viewControllers();
    if (stack.size() < 2) return nullptr;
    std::optional<std::size_t> index = indexInStack(vc, stack);
    // The index is unsigned, so 0 must be refused here: subtracting 1 from it would wrap to a huge
    // position.
    if (!index || *index == 0) return nullptr;
    return stack[*index - 1];
}

// Null for a controller that is not a navigation container, so callers must test the answer before
// using it.
VLControllerPtr topOf(const VLControllerPtr& vc) {
    auto navigation = std::dynamic_pointer_cast<pf::NavigationController>(vc);
    return navigation ? navigation->topViewController() : nullptr;
}

bool controllerServiceUp() {
    // A missing connection counts as down, and so does any status other than 1.
    auto connection = VLWebServiceConnectionProvider::current();
    return connection && connection->serviceOK() == 1;
}

// Steps 1 to 5 of both lessons; the lesson made, or none when refused.
VLControllerPtr presentLesson(const VLControllerPtr& vc, const pf::Rect& cutOut, bool playAVideo) {
    auto s = controllerServices();
    if (!s || !controllerServiceUp()) return nullptr;
    // Whatever the receiver presents is dismissed before the lesson is made, so it goes away even
    // when no lesson results.
    if (vc && vc->presentedViewController()) vc->dismissViewControllerAnimated(true);
    VLControllerPtr lesson = playAVideo ? s->makePlayAVideoLessonViewController(cutOut)
                                        : s->makeOpenNotificationsLessonViewController(cutOut);
    if (!lesson) return nullptr;
    if (playAVideo) {
        s->setPlayAVideoLessonViewController(lesson);
    } else {
        s->setNotificationsLessonViewController(lesson);
    }
    // With no current controller the lesson is still recorded and returned, but its view is not
    // added and no delegate is set.
    VLControllerPtr current = s->currentViewController();
    if (current) {
        lesson->view()->setFrame(current->view()->frame());
        current->view()->addSubview(lesson->view());
        if (auto protocol = std::dynamic_pointer_cast<VLGettingStartedLessonsViewControllerProtocol>(lesson))
            protocol->setLessonDelegate(current);
    }
    return lesson;
}

}  // namespace

std::optional<std::string> previousScreenTitle(const VLControllerPtr& vc) {
    VLControllerPtr below = controllerBelow(vc);
    if (!below) return std::nullopt;
    return below->navigationItem()->title();
}

bool firstInNavigation(const VLControllerPtr& vc) {
    // Also true for a null receiver, one without a navigation controller, and one that is not
    // directly in the stack.
    return controllerBelow(vc) == nullptr;
}

bool isFirstAndOnlyItemInNavigation(const VLControllerPtr& vc) {
    auto navigation = vc ? vc->navigationController() : nullptr;
    // No navigation controller counts as being alone. This is stricter than firstInNavigation: in
    // a stack of A, B, the answer for A is true there and false here.
    if (!navigation) return true;
    const auto& stack = navigation->viewControllers();
    return stack.size() == 1 && navigation->topViewController() == vc;
}

void returnToPreviousScreen(const VLControllerPtr& vc) {
    if (!vc) return;
    VLFileLog(VLLogLevelDebug, VLLogContextShowC, "%@ returnToPreviousScreen", vc->description());
    if (auto navigation = vc->navigationController()) navigation->popViewControllerAnimated(true);
}

VLControllerPtr selfDisplayedVCOfClass(const VLControllerPtr& vc, const VLControllerClass& cls) {
    if (!vc || !cls) return nullptr;
    // Nearest match wins: the receiver, then the top of its own stack, then the chain of presented
    // controllers.
    if (cls(*vc)) return vc;
    if (VLControllerPtr top = topOf(vc); top && cls(*top)) return top;
    VLControllerPtr answer;
    VLControllerPtr presented = vc->presentedViewController();
    // A controller reported as presenting itself would make the recursion endless.
    if (presented && presented != vc) {
        answer = selfDisplayedVCOfClass(presented, cls);
        // Matters when a presented container and its top controller both match: the recursion
        // answers the container, and this replaces it with the top.
        if (VLControllerPtr top = topOf(presented); top && cls(*top)) answer = top;
    }
    return answer;
}

VLControllerPtr appCurrentlyDisplayedViewControllerOfClass(const VLControllerPtr& vc, const VLControllerClass& cls) {
    // The receiver's own surroundings come first; the app's current controller is searched only
    // when they hold no match.
    if (VLControllerPtr found = selfDisplayedVCOfClass(vc, cls)) return found;
    auto s = controllerServices();
    VLControllerPtr root = s ? s->currentViewController() : nullptr;
    return root ? selfDisplayedVCOfClass(root, cls) : nullptr;
}

bool isPresentedByMomentsNavigationController(const VLControllerPtr& vc) {
    auto s = controllerServices();
    VLControllerPtr presented = vc ? vc->presentedViewController() : nullptr;
    return s && presented && s->isMomentsNavigationController(*presented);
}

bool dismissMomentsModals(const VLControllerPtr& vc) {
    if (!isPresentedByMomentsNavigationController(vc)) return false;
    auto s = controllerServices();
    auto navigation = vc->navigationController();
    // The check above looked at the receiver, but with a navigation controller the children
    // searched are those of what that controller presents.
    VLControllerPtr container = navigation ? navigation->presentedViewController() : vc->presentedViewController();
    if (!container) return false;
    auto idiom = pf::Device::currentDevice()->userInterfaceIdiom();
    for (const VLControllerPtr& child : container->childViewControllers()) {
        VLControllerPtr presented = child->presentedViewController();
        if (idiom == pf::UserInterfaceIdiom::Pad) {
            // On a pad these two kinds of screen are left up and the answer is still true. The
            // test comes before the moments one, so a slideshow over a moments child is not
            // dismissed.
            if (presented &&
                (s->isNotRotatingNavigationController(*presented) || s->isMomentSlideshowController(*presented)))
                return true;
            if (s->isMomentsViewController(*child) && presented) {
                child->dismissViewControllerAnimated(false, [] {});
                return true;
            }
        } else if (idiom == pf::UserInterfaceIdiom::Phone || idiom == pf::UserInterfaceIdiom::Unspecified) {
            if (!s->isMomentsViewController(*child) || !presented) continue;
            // On a phone a slideshow gets the dismissal itself; for other screens the moments
            // child that presents them does. The search ends at the first such child.
            if (s->isMomentSlideshowController(*presented)) {
                presented->dismissViewControllerAnimated(false);
            } else {
                child->dismissViewControllerAnimated(false);
            }
            return true;
        }
    }
    return false;
}

bool presentPlayAVideoControllerWithFrameOfCutOut(const VLControllerPtr& vc, const pf::Rect& cutOut) {
    if (!presentLesson(vc, cutOut, true)) return false;
    // The services need no check here, since presentLesson returns a lesson only when it had them.
    controllerServices()->markNotificationAsCompleted(kPlayAVideoLessonType, true);
    return true;
}

bool presentOpenNotificationsControllerWithFrameOfCutOut(const VLControllerPtr& vc, const pf::Rect& cutOut) {
    return presentLesson(vc, cutOut, false) != nullptr;
}

void dismissGettingStartedLessonsController(const VLControllerPtr&, const VLControllerPtr& lesson) {
    // A null lesson, or a controller that is not a lesson, gives a null cast and is ignored.
    auto protocol = std::dynamic_pointer_cast<VLGettingStartedLessonsViewControllerProtocol>(lesson);
    if (!protocol) return;
    long type = protocol->representedNotificationType();
    auto s = controllerServices();
    if (s && type != kPlayAVideoLessonType) s->markNotificationAsCompleteForIdentifier(type);
    auto connection = VLConnectionServicesProvider::current();
    // The first run counts as done only when the video lesson ends while an agent is selected.
    if (s && connection && connection->selectedAgent() && type == kPlayAVideoLessonType)
        s->setFirstRunDoneForGettingStartedView(true);
    // Asking for the view only if loaded avoids building one just to remove it.
    if (auto view = lesson->viewIfLoaded()) view->removeFromSuperview();
    protocol->setLessonDelegate(nullptr);
}

void sendGoogleAnalitycsInfoForContentTypeAndActiveControllerType(const VLControllerPtr&, unsigned long contentType,
                                                                  long activeControllerType) {
    std::optional<std::string> name =
        screenNameForContentTypeandActiveControllerType(contentType, activeControllerType);
    if (!name || name->empty()) return;
    // Opting out stops everything here, before the log line and before a tracker is fetched.
    if (pf::Analytics::optOut()) return;
    auto s = controllerServices();
    // The description goes only to the log; the tracker is given the plain screen name.
    std::string description = s ? s->googleAnalyticsDescriptionForScreen(*name) : *name;
    VLFileLog(VLLogLevelDebug, VLLogContextSys, "Google Analytics Event:\n%@", description);
    // Without the services the default tracker is used, and the device and firmware fields carry
    // their label with an empty value.
    auto tracker = s ? s->googleDataFormatTracker() : pf::Analytics::defaultTracker();
    if (!tracker) return;
    tracker->set(pf::analyticsCustomDimensionField(1),
                 pf::format("Device Name: %@", s ? s->connectedZRVModelName() : std::string()));
    tracker->set(pf::analyticsCustomDimensionField(2),
                 pf::format("FW Version: %@", s ? s->revisionVersionWithPicVersion() : std::string()));
    tracker->set(pf::analyticsCustomDimensionField(3),
                 pf::format("Application Selected Language %@", nameOfVLLanguage(currentVLLanguage())));
    tracker->set(pf::kAnalyticsScreenName, *name);
    // Sent last, because the hit carries the fields set on the tracker before it.
    tracker->sendScreenView();
}

std::string googleAnalyticsScreenName(const VLControllerPtr& vc) {
    // A controller that does not supply a screen name, or a null one, yields an empty string.
    if (auto naming = std::dynamic_pointer_cast<VLAnalyticsScreenNaming>(vc))
        return naming->googleAnalyticsScreenName();
    return "";
}
