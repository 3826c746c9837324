#pragma once

// Questions any controller can ask about its place in the navigation stack
// and about what is on screen, the dismissal of the moments screens, the two
// getting-started lessons laid over the root screen, and the screen-view
// analytics event of content screens. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Geometry.h"
#include "platform/ui/ViewController.h"

using VLControllerPtr = std::shared_ptr<pf::ViewController>;
/// A class test for a controller (`isKindOfClass:`).
using VLControllerClass = std::function<bool(const pf::ViewController&)>;

/// The class test of a stand-in type.
template <class T>
VLControllerClass controllerClass() {
    return [](const pf::ViewController& vc) { return dynamic_cast<const T*>(&vc) != nullptr; };
}

// ---- Navigation stack
/// The navigation title of the controller just below the receiver; none
/// outside a stack, for the first controller, or outside the stack.
std::optional<std::string> previousScreenTitle(const VLControllerPtr& vc);
/// NO only for a controller above the bottom of a stack of at least two.
bool firstInNavigation(const VLControllerPtr& vc);
/// YES without a navigation controller; else only for the single controller of its stack.
bool isFirstAndOnlyItemInNavigation(const VLControllerPtr& vc);
/// Logs and pops the receiver's navigation controller, animated.
void returnToPreviousScreen(const VLControllerPtr& vc);

// ---- What is on screen
/// The receiver, its navigation top, or (recursively) what it presents, of the class.
VLControllerPtr selfDisplayedVCOfClass(const VLControllerPtr& vc, const VLControllerClass& cls);
/// As `selfDisplayedVCOfClass`, else the same asked of the root screen.
VLControllerPtr appCurrentlyDisplayedViewControllerOfClass(const VLControllerPtr& vc, const VLControllerClass& cls);
bool isPresentedByMomentsNavigationController(const VLControllerPtr& vc);
/// Closes what stands over the moments screens; whether something stood there.
bool dismissMomentsModals(const VLControllerPtr& vc);

// ---- Getting-started lessons
/// NO while the device service is down.
bool presentPlayAVideoControllerWithFrameOfCutOut(const VLControllerPtr& vc, const pf::Rect& cutOut);
bool presentOpenNotificationsControllerWithFrameOfCutOut(const VLControllerPtr& vc, const pf::Rect& cutOut);
/// The lessons' delegate callback; a controller that is no lesson is ignored.
void dismissGettingStartedLessonsController(const VLControllerPtr& vc, const VLControllerPtr& lesson);

// ---- Analytics
/// Sends one screen view for the content and controller type, unless the
/// screen has no name or the user opted out.
void sendGoogleAnalitycsInfoForContentTypeAndActiveControllerType(const VLControllerPtr& vc, unsigned long contentType,
                                                                  long activeControllerType);

/// Screens that report their own analytics name implement this.
class VLAnalyticsScreenNaming {
public:
    virtual ~VLAnalyticsScreenNaming() = default;
    virtual std::string googleAnalyticsScreenName() const = 0;
};
/// The screen's own name, else "".
std::string googleAnalyticsScreenName(const VLControllerPtr& vc);
