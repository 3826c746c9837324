#pragma once

// The controller queries the lesson presentation reads: the root screen,
// the two lesson overlays and their keeping in the getting-started page
// screen. The rest answers as the base does.

#include "app/toolkit/VLControllerQueryServices.h"

class VLGettingStartedLessonQueries : public VLControllerQueryServices {
public:
    Controller currentViewController() const override;
    Controller makePlayAVideoLessonViewController(const pf::Rect& cutOut) override;
    Controller makeOpenNotificationsLessonViewController(const pf::Rect& cutOut) override;
    void setPlayAVideoLessonViewController(const Controller& lesson) override;
    void setNotificationsLessonViewController(const Controller& lesson) override;
};

/// Installs them, leaving an implementation already installed alone.
void VLInstallGettingStartedLessons();
