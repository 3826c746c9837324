#pragma once

// The controller queries the lesson presentation reads: the root screen,
// the two lesson overlays and their keeping in the getting-started page
// screen; and the classes of the moments and search screens, which the
// action bar and the moments module's dismissal test. The rest answers as
// the base does.

#include "app/toolkit/VLControllerQueryServices.h"

class VLGettingStartedLessonQueries : public VLControllerQueryServices {
public:
    Controller currentViewController() const override;
    Controller makePlayAVideoLessonViewController(const pf::Rect& cutOut) override;
    Controller makeOpenNotificationsLessonViewController(const pf::Rect& cutOut) override;
    void setPlayAVideoLessonViewController(const Controller& lesson) override;
    void setNotificationsLessonViewController(const Controller& lesson) override;

    bool isMomentsNavigationController(const pf::ViewController& vc) const override;
    bool isNotRotatingNavigationController(const pf::ViewController& vc) const override;
    bool isMomentSlideshowController(const pf::ViewController& vc) const override;
    /// Either moments screen (the timeline or a day's grid).
    bool isMomentsViewController(const pf::ViewController& vc) const override;
    bool isMomentDetailsController(const pf::ViewController& vc) const override;
};

/// Installs them, leaving an implementation already installed alone.
void VLInstallGettingStartedLessons();
