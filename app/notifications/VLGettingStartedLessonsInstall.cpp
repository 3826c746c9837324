#include "app/notifications/VLGettingStartedLessonsInstall.h"

#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLMomentsNavigationController.h"
#include "app/moments/VLMomentDetailsController.h"
#include "app/moments/VLMomentSlideshowController.h"
#include "app/moments/VLMomentsPlayerController.h"
#include "app/notifications/VLOpenNotificationsLessonViewController.h"
#include "app/notifications/VLPlayAVideoLessonViewController.h"
#include "app/search/VLNotRotatingNavigationController.h"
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

bool VLGettingStartedLessonQueries::isMomentsNavigationController(const pf::ViewController& vc) const {
    return dynamic_cast<const VLMomentsNavigationController*>(&vc) != nullptr;
}

bool VLGettingStartedLessonQueries::isNotRotatingNavigationController(const pf::ViewController& vc) const {
    return dynamic_cast<const VLNotRotatingNavigationController*>(&vc) != nullptr;
}

bool VLGettingStartedLessonQueries::isMomentSlideshowController(const pf::ViewController& vc) const {
    return dynamic_cast<const VLMomentSlideshowController*>(&vc) != nullptr;
}

bool VLGettingStartedLessonQueries::isMomentsViewController(const pf::ViewController& vc) const {
    return dynamic_cast<const VLMomentsPlayerController*>(&vc) != nullptr;
}

bool VLGettingStartedLessonQueries::isMomentDetailsController(const pf::ViewController& vc) const {
    return dynamic_cast<const VLMomentDetailsController*>(&vc) != nullptr;
}

void VLInstallGettingStartedLessons() {
    if (VLControllerQueryServicesProvider::current()) return;
    VLControllerQueryServicesProvider::setCurrent(std::make_shared<VLGettingStartedLessonQueries>());
}
