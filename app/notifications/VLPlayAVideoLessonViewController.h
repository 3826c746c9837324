#pragma once

// The play-a-video lesson: the root screen dimmed but for a rectangle over
// the first video of its list. A tap there plays that video (when the list
// has one) and closes the lesson; the close button goes on to the
// open-notifications lesson. Main thread only.

#include "app/notifications/VLGettingStartedLessonsViewController.h"

class VLPlayAVideoLessonViewController : public VLGettingStartedLessonsViewController {
public:
    static constexpr long kRepresentedType = 9;
    explicit VLPlayAVideoLessonViewController(const pf::Rect& cutOut = {})
        : VLGettingStartedLessonsViewController(cutOut, kRepresentedType) {}
    static std::shared_ptr<VLPlayAVideoLessonViewController> initWithFrameOfCutOut(const pf::Rect& cutOut) {
        return std::make_shared<VLPlayAVideoLessonViewController>(cutOut);
    }

    void dismissLesson(const pf::ObjectPtr& sender) override;
    void itemTapped(pf::GestureRecognizer& recognizer) override;
    std::string className() const override { return "VLPlayAVideoLessonViewController"; }

protected:
    void layoutBanner(double width) override;
    void prepareOverlay() override;
};
