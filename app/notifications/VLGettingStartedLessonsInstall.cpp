#include "app/notifications/VLGettingStartedLessonsInstall.h"

#include "app/core/VLAppDelegateProvider.h"
#include "app/notifications/VLOpenNotificationsLessonViewController.h"
#include "app/notifications/VLPlayAVideoLessonViewController.h"
#include "app/tablet/VLGettingStartedViewController.h"

namespace {

std::shared_ptr<VLGettingStartedViewController> lessonPageScreen() {
    auto app = VLAppDelegateProvider::current();
    return app ? std::dynamic_pointer_cast<VLGettingStartedViewController>(app->gettingStartedViewController())
               : nullptr;
}

}  // namespace

VLGettingStartedLessonQueries::Controller VLGettingStartedLessonQueries::currentViewController() const {
    auto app = VLAppDelegateProvider::current();
    return app ? app->currentViewController() : nullptr;
}

VLGettingStartedLessonQueries::Controller VLGettingStartedLessonQueries::makePlayAVideoLessonViewController(
    const pf::Rect& cutOut) {
    return VLPlayAVideoLessonViewController::initWithFrameOfCutOut(cutOut);
}

VLGettingStartedLessonQueries::Controller VLGettingStartedLessonQueries::makeOpenNotificationsLessonViewController(
    const pf::Rect& cutOut) {
    return VLOpenNotificationsLessonViewController::initWithFrameOfCutOut(cutOut);
}

void VLGettingStartedLessonQueries::setPlayAVideoLessonViewController(const Controller& lesson) {
    if (auto pages = lessonPageScreen()) pages->setPlayAVideoLessonViewController(lesson);
}

void VLGettingStartedLessonQueries::setNotificationsLessonViewController(const Controller& lesson) {
    if (auto pages = lessonPageScreen()) pages->setNotificationsLessonViewController(lesson);
}

void VLInstallGettingStartedLessons() {
    if (VLControllerQueryServicesProvider::current()) return;
    VLControllerQueryServicesProvider::setCurrent(std::make_shared<VLGettingStartedLessonQueries>());
}
