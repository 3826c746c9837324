#include "app/notifications/VLGettingStartedLessonsInstall.h"

#include "app/core/VLAppDelegateProvider.h"
#include "app/notifications/VLOpenNotificationsLessonViewController.h"
#include "app/notifications/VLPlayAVideoLessonViewController.h"
#include "app/tablet/VLGettingStartedViewController.h"
#include "app/toolkit/VLControllerQueryServices.h"

namespace {

std::shared_ptr<VLGettingStartedViewController> lessonPageScreen() {
    auto app = VLAppDelegateProvider::current();
    return app ? std::dynamic_pointer_cast<VLGettingStartedViewController>(app->gettingStartedViewController())
               : nullptr;
}

class VLGettingStartedLessonQueries : public VLControllerQueryServices {
public:
    Controller currentViewController() const override {
        auto app = VLAppDelegateProvider::current();
        return app ? app->currentViewController() : nullptr;
    }
    Controller makePlayAVideoLessonViewController(const pf::Rect& cutOut) override {
        return VLPlayAVideoLessonViewController::initWithFrameOfCutOut(cutOut);
    }
    Controller makeOpenNotificationsLessonViewController(const pf::Rect& cutOut) override {
        return VLOpenNotificationsLessonViewController::initWithFrameOfCutOut(cutOut);
    }
    void setPlayAVideoLessonViewController(const Controller& lesson) override {
        if (auto pages = lessonPageScreen()) pages->setPlayAVideoLessonViewController(lesson);
    }
    void setNotificationsLessonViewController(const Controller& lesson) override {
        if (auto pages = lessonPageScreen()) pages->setNotificationsLessonViewController(lesson);
    }
};

}  // namespace

void VLInstallGettingStartedLessons() {
    if (VLControllerQueryServicesProvider::current()) return;
    VLControllerQueryServicesProvider::setCurrent(std::make_shared<VLGettingStartedLessonQueries>());
}
