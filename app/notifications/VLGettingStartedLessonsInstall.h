#pragma once

// The controller queries the lesson presentation reads: the root screen,
// the two lesson overlays and their keeping in the getting-started page
// screen; and the classes of the moments and search screens, which the
// action bar and the moments module's dismissal test; the rest from the
// application delegate, the root screens and the connection manager.

#include "app/toolkit/VLControllerQueryServices.h"

class VLGettingStartedLessonQueries : public VLControllerQueryServices {
public:
    Controller currentViewController() const override;
    long activeControllerType() const override;
    void setFirstRunDoneForGettingStartedView(bool done) override;
    std::string googleAnalyticsDescriptionForScreen(const std::string& screenName) const override;
    std::shared_ptr<pf::AnalyticsTracker> googleDataFormatTracker() const override;
    std::string connectedZRVModelName() const override;
    std::string revisionVersionWithPicVersion() const override;
    Controller makePlayAVideoLessonViewController(const pf::Rect& cutOut) override;
    Controller makeOpenNotificationsLessonViewController(const pf::Rect& cutOut) override;
    void setPlayAVideoLessonViewController(const Controller& lesson) override;
    void setNotificationsLessonViewController(const Controller& lesson) override;
    void markNotificationAsCompleted(long identifierType, bool completed) override;
    void markNotificationAsCompleteForIdentifier(long identifierType) override;

    bool isMomentsNavigationController(const pf::ViewController& vc) const override;
    bool isNotRotatingNavigationController(const pf::ViewController& vc) const override;
    bool isMomentSlideshowController(const pf::ViewController& vc) const override;
    /// Either moments screen (the timeline or a day's grid).
    bool isMomentsViewController(const pf::ViewController& vc) const override;
    bool isMomentDetailsController(const pf::ViewController& vc) const override;
};

/// Installs them (the composition calls it).
void VLInstallGettingStartedLessons();
