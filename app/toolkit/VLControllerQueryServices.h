#pragma once

// What the controller queries, lessons and screen analytics need of the
// application delegate, the getting-started screens, the moments and search
// screens and the notifications manager. Installed through
// VLServiceProvider<VLControllerQueryServices> by the composition.

#include <memory>
#include <optional>
#include <string>

#include "app/foundation/VLServiceProvider.h"
#include "platform/system/Analytics.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/ViewController.h"

/// What a getting-started lesson controller answers (the lessons are view
/// controllers that also implement this).
class VLGettingStartedLessonsViewControllerProtocol {
public:
    virtual ~VLGettingStartedLessonsViewControllerProtocol() = default;
    /// The notification identifier type the lesson stands for (9: play a video).
    virtual long representedNotificationType() const = 0;
    /// The controller told when the lesson closes (cleared with null).
    virtual void setLessonDelegate(const std::shared_ptr<pf::ViewController>& delegate) = 0;
};

class VLControllerQueryServices {
public:
    using Controller = std::shared_ptr<pf::ViewController>;
    virtual ~VLControllerQueryServices() = default;

    // ---- Application delegate
    /// The root screen (`currentViewController`).
    virtual Controller currentViewController() const = 0;
    /// The active controller type of the tablet's main screen or the phone's
    /// browse list; 0 when none.
    virtual long activeControllerType() const = 0;
    virtual void setFirstRunDoneForGettingStartedView(bool done) = 0;
    /// The description of a screen-view event for the log.
    virtual std::string googleAnalyticsDescriptionForScreen(const std::string& screenName) const = 0;
    /// The tracker the screen events go to.
    virtual std::shared_ptr<pf::AnalyticsTracker> googleDataFormatTracker() const = 0;

    // ---- Connection manager
    virtual std::string connectedZRVModelName() const = 0;
    virtual std::string revisionVersionWithPicVersion() const = 0;

    // ---- Getting-started screens and notifications
    /// New lesson controllers (they implement the lesson protocol).
    virtual Controller makePlayAVideoLessonViewController(const pf::Rect& cutOut) = 0;
    virtual Controller makeOpenNotificationsLessonViewController(const pf::Rect& cutOut) = 0;
    /// Kept by the getting-started controller while the lesson is up.
    virtual void setPlayAVideoLessonViewController(const Controller& lesson) = 0;
    virtual void setNotificationsLessonViewController(const Controller& lesson) = 0;
    virtual void markNotificationAsCompleted(long identifierType, bool completed) = 0;
    virtual void markNotificationAsCompleteForIdentifier(long identifierType) = 0;

    // ---- Screen classes of the moments and search screens
    virtual bool isMomentsNavigationController(const pf::ViewController& vc) const = 0;
    virtual bool isNotRotatingNavigationController(const pf::ViewController& vc) const = 0;
    virtual bool isMomentSlideshowController(const pf::ViewController& vc) const = 0;
    virtual bool isMomentsViewController(const pf::ViewController& vc) const = 0;
    /// The day-detail screen of the moments.
    virtual bool isMomentDetailsController(const pf::ViewController& vc) const = 0;
};

using VLControllerQueryServicesProvider = VLServiceProvider<VLControllerQueryServices>;
