/*
 * Answers the controller queries by forwarding them to the current application delegate, the
 * connection manager and the notification centre. The delegate is fetched anew on each call and
 * may be null, so the queries that need it fall back to null, 0, the given name or the default
 * tracker, and the setters do nothing. Making a lesson overlay and storing it in the page screen
 * are separate calls. VLInstallGettingStartedLessons() puts the object behind the provider and has
 * to run before callers can get these answers.
 */
#include "app/notifications/VLGettingStartedLessonsInstall.h"

#include "app/connection/VLPelloranConnectionManager.h"
#include "app/core/VLAppDelegateNeighbours.h"
#include "app/core/VLAppDelegateProvider.h"
#include "app/core/VLPelloranAppDelegate.h"
#include "app/foundation/VLNotificationCentreServices.h"
#include "app/core/VLMomentsNavigationController.h"
#include "app/moments/VLMomentDetailsController.h"
#include "app/moments/VLMomentSlideshowController.h"
#include "app/moments/VLMomentsPlayerController.h"
#include "app/notifications/VLOpenNotificationsLessonViewController.h"
#include "app/notifications/VLPlayAVideoLessonViewController.h"
#include "app/search/VLNotRotatingNavigationController.h"
#include "app/tablet/VLGettingStartedViewController.h"

namespace {

// Null both without a delegate and when its getting-started screen is of another class; the two
// lesson setters then drop the lesson they were given.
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

long VLGettingStartedLessonQueries::activeControllerType() const {
    auto app = VLAppDelegateProvider::current();
    if (!app) return 0;
    // The tablet and phone roots are different screens, and the cast to VLRootScreen lets one
    // question serve both. A missing root gives 0, just as a missing delegate does.
    const auto root = app->isTablet() ? app->mainViewControllerScreen() : app->browseScreen();
    const auto screen = std::dynamic_pointer_cast<VLRootScreen>(root);
    return screen ? screen->activeControllerType() : 0;
}

void VLGettingStartedLessonQueries::setFirstRunDoneForGettingStartedView(bool done) {
    if (auto app = VLAppDelegateProvider::current()) app->setFirstRunDoneForGettingStartedView(done);
}

std::string VLGettingStartedLessonQueries::googleAnalyticsDescriptionForScreen(const std::string& screenName) const {
    auto app = VLAppDelegateProvider::current();
    return app ? app->googleAnalyticsDescriptionForScreen(screenName) : screenName;
}

std::shared_ptr<pf::AnalyticsTracker> VLGettingStartedLessonQueries::googleDataFormatTracker() const {
    auto app = VLAppDelegateProvider::current();
    // The && binds tighter than the ?:, so the default tracker serves both when there is no
    // delegate and when the delegate has no tracker.
    return app && app->googleDataFormatTracker() ? app->googleDataFormatTracker() : pf::Analytics::defaultTracker();
}

std::string VLGettingStartedLessonQueries::connectedZRVModelName() const {
    return VLPelloranConnectionManager::sharedInstance()->connectedZRVModelName();
}

std::string VLGettingStartedLessonQueries::revisionVersionWithPicVersion() const {
    return VLPelloranConnectionManager::sharedInstance()->revisionVersionWithPicVersion();
}

void VLGettingStartedLessonQueries::markNotificationAsCompleted(long identifierType, bool completed) {
    VLNotificationCentre()->markNotificationAsCompleted(identifierType, completed);
}

// Gives the same result as markNotificationAsCompleted() with completed set to true; this form
// cannot reopen a notification.
void VLGettingStartedLessonQueries::markNotificationAsCompleteForIdentifier(long identifierType) {
    VLNotificationCentre()->markNotificationAsCompleted(identifierType, true);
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

// The pointer form of dynamic_cast gives null for another class, where the reference form would
// throw std::bad_cast. Subclasses match too. The other class tests below work the same way.
bool VLGettingStartedLessonQueries::isMomentsNavigationController(const pf::ViewController& vc) const {
    return dynamic_cast<const VLMomentsNavigationController*>(&vc) != nullptr;
}

bool VLGettingStartedLessonQueries::isNotRotatingNavigationController(const pf::ViewController& vc) const {
    return dynamic_cast<const VLNotRotatingNavigationController*>(&vc) != nullptr;
}

bool VLGettingStartedLessonQueries::isMomentSlideshowController(const pf::ViewController& vc) const {
    return dynamic_cast<const VLMomentSlideshowController*>(&vc) != nullptr;
}

// Tests for the one class VLMomentsPlayerController, so a screen that does not derive from it gets
// false.
bool VLGettingStartedLessonQueries::isMomentsViewController(const pf::ViewController& vc) const {
    return dynamic_cast<const VLMomentsPlayerController*>(&vc) != nullptr;
}

bool VLGettingStartedLessonQueries::isMomentDetailsController(const pf::ViewController& vc) const {
    return dynamic_cast<const VLMomentDetailsController*>(&vc) != nullptr;
}

// The query class adds no fields of its own, so a repeated call only swaps in an equivalent
// object.
void VLInstallGettingStartedLessons() {
    VLControllerQueryServicesProvider::setCurrent(std::make_shared<VLGettingStartedLessonQueries>());
}
