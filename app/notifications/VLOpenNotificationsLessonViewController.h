#pragma once

// The open-notifications lesson: the root screen dimmed but for a circle
// over the action bar's bell, with the banner at the bottom. A tap there
// opens the notifications panel and ends the getting-started flow, as does
// the close button. Main thread only.

#include "app/notifications/VLGettingStartedLessonsViewController.h"

class VLOpenNotificationsLessonViewController : public VLGettingStartedLessonsViewController {
public:
    static constexpr long kRepresentedType = 10;
    explicit VLOpenNotificationsLessonViewController(const pf::Rect& cutOut = {})
        : VLGettingStartedLessonsViewController(cutOut, kRepresentedType) {}
    static std::shared_ptr<VLOpenNotificationsLessonViewController> initWithFrameOfCutOut(const pf::Rect& cutOut) {
        return std::make_shared<VLOpenNotificationsLessonViewController>(cutOut);
    }

    void dismissLesson(const pf::ObjectPtr& sender) override;
    void itemTapped(pf::GestureRecognizer& recognizer) override;
    std::string className() const override { return "VLOpenNotificationsLessonViewController"; }

protected:
    void layoutBanner(double width) override;
    void prepareOverlay() override;

private:
    void endFlow();
};
