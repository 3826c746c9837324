/*
 * Moves the application through its active, inactive and background states, telling the delegate
 * and posting a notification at each step, and keeps the windows, orientation and keyboard in line
 * with it. Changes to the screen funnel into a display pass that lays out and draws the visible
 * windows, then runs the registered observers. Device turns pass through an orientation mask
 * agreed between the topmost controller and the application, and a refused turn is remembered for
 * a later attempt. File-level statics hold the shared instance and the pass bookkeeping; the
 * background task table alone is guarded by a mutex.
 */
#include "platform/ui/Application.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "platform/foundation/Bundle.h"
#include "platform/foundation/RunLoop.h"
#include "platform/ui/Device.h"
#include "platform/ui/Font.h"
#include "platform/ui/GeometryValue.h"
#include "platform/ui/Screen.h"
#include "platform/ui/UIConstants.h"
#include "platform/ui/UIRuntime.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "platform/ui/internal/DisplayPass.h"
#include "platform/ui/internal/Orientation.h"

namespace pf {

namespace {

// Built on first use, so it is ready whatever the order of static initialisation. Returned by
// reference so that resetSharedApplication can swap the instance in place.
std::shared_ptr<Application>& shared() {
    static std::shared_ptr<Application> app = std::make_shared<Application>();
    return app;
}

// True from the request of a pass until it runs. The address of this static also serves as the key
// under which the pass is scheduled and cancelled, so it must stay the same for the whole run.
bool& passRequested() {
    static bool requested = false;
    return requested;
}

std::uint64_t& changeCount() {
    static std::uint64_t count = 0;
    return count;
}

// The handle is what identifies an observer, since two std::function objects cannot be compared
// with each other.
struct PassObserver {
    std::uint64_t handle;
    std::function<void()> run;
};

std::vector<PassObserver>& passObservers() {
    static std::vector<PassObserver> observers;
    return observers;
}

constexpr double kStatusBarHeight = 20;
constexpr double kKeyboardAnimationDuration = 0.25;
constexpr long kKeyboardAnimationCurve = 7;

bool isLandscape(InterfaceOrientation o) {
    return o == InterfaceOrientation::LandscapeLeft || o == InterfaceOrientation::LandscapeRight;
}

}  // namespace

namespace internal {

// Requests collapse into one pass: three counted calls in a row raise the count by 3 but schedule
// a single run. The count goes up before the early return, otherwise changes made while a pass is
// pending would go unnoticed by readers of screenChangeCount.
void requestDisplayPass(bool counted) {
    if (counted) ++changeCount();
    if (passRequested()) return;
    passRequested() = true;
    UIRuntime::after(0, &passRequested(), [] { runDisplayPass(); });
}

// May run from the schedule or be called directly, in which case the cancel drops the scheduled
// run it replaces. Flag and schedule are both cleared before any window is touched, so a request
// made during layout, drawing or an observer schedules a new pass instead of being swallowed or
// cancelled.
void runDisplayPass() {
    passRequested() = false;
    UIRuntime::cancel(&passRequested());
    for (auto& w : Application::sharedApplication()->windows()) {
        w->layoutIfNeeded();
        w->displayIfNeeded();
    }
    // A copy: an observer may remove itself or another.
    const std::vector<PassObserver> observers = passObservers();
    // The copy fixes who may run, the live list who still does. With observers 1, 2 and 3, if 1
    // removes 3, only 1 and 2 run; one added during the loop waits for the next pass.
    for (const PassObserver& o : observers) {
        const auto& now = passObservers();
        if (std::any_of(now.begin(), now.end(), [&](const PassObserver& n) { return n.handle == o.handle; })) o.run();
    }
}

// Without observers nobody waits for a pass, so the change is only counted.
void noteScreenChange() {
    if (!passObservers().empty()) {
        requestDisplayPass();
    } else {
        ++changeCount();
    }
}

std::uint64_t screenChangeCount() {
    return changeCount();
}

// Handles start at 1 and are not reused after removal, so 0 can stand for "no observer" and an old
// handle does not hit a newer observer.
std::uint64_t addDisplayPassObserver(std::function<void()> observer) {
    static std::uint64_t last = 0;
    passObservers().push_back({++last, std::move(observer)});
    return last;
}

void removeDisplayPassObserver(std::uint64_t handle) {
    auto& observers = passObservers();
    observers.erase(std::remove_if(observers.begin(), observers.end(),
                                   [handle](const PassObserver& o) { return o.handle == handle; }),
                    observers.end());
}

}  // namespace internal

std::shared_ptr<Application> Application::sharedApplication() {
    return shared();
}

// The scheduled pass and its flag must go together: with the flag left true and nothing scheduled,
// requestDisplayPass would return early each time. Observers and the change count outlive the
// reset.
void Application::resetSharedApplication() {
    shared() = std::make_shared<Application>();
    UIRuntime::cancel(&passRequested());
    passRequested() = false;
}

// The notification's object is the shared instance rather than `this`, because a shared pointer is
// needed.
void Application::post(const char* name, Dictionary userInfo) {
    UIRuntime::post(name, shared(), std::move(userInfo));
}

// A second call does nothing and returns true; the flag is set first, so that also holds for a
// call made from inside a delegate callback. The delegate's answer is only reported: even after a
// false one the notification is posted and the application becomes active.
bool Application::launch(const Dictionary& options) {
    if (launched_) return true;
    launched_ = true;
    // Fonts come before the delegate so that its launch callbacks can already use their names.
    // Entries that are not strings, or are empty, are skipped.
    if (const Array* fonts = Bundle::mainBundle()->objectForInfoDictionaryKey("PFApplicationFonts").array())
        for (const Value& name : *fonts)
            if (name.isString() && !name.stringValue().empty()) Font::registerFontName(name.stringValue());
    state_ = ApplicationState::Inactive;
    bool ok = true;
    if (delegate_) {
        ok = delegate_->willFinishLaunchingWithOptions(*this, options);
        // The call stands left of `&&` so that it is made even when the first answer was false.
        // False then true gives false.
        ok = delegate_->didFinishLaunchingWithOptions(*this, options) && ok;
    }
    post(kApplicationDidFinishLaunchingNotification, options);
    becomeActive();
    return ok;
}

// The delegate and the observers still see the Active state here, as the change comes last. The
// other transitions set the state before telling anyone.
void Application::resignActive() {
    if (state_ != ApplicationState::Active) return;
    if (delegate_) delegate_->applicationWillResignActive(*this);
    post(kApplicationWillResignActiveNotification);
    state_ = ApplicationState::Inactive;
}

void Application::enterBackground() {
    if (state_ == ApplicationState::Background) return;
    resignActive();
    state_ = ApplicationState::Background;
    // Stamped before the delegate is told, so backgroundTimeRemaining is already right inside its
    // callback.
    backgroundSince_ = UIRuntime::now();
    if (delegate_) delegate_->applicationDidEnterBackground(*this);
    post(kApplicationDidEnterBackgroundNotification);
}

// Ends in Inactive, not Active; becomeActive does the rest.
void Application::enterForeground() {
    if (state_ != ApplicationState::Background) return;
    state_ = ApplicationState::Inactive;
    if (delegate_) delegate_->applicationWillEnterForeground(*this);
    post(kApplicationWillEnterForegroundNotification);
}

// From the background the order is will enter foreground, then did become active. From Inactive,
// enterForeground returns at once and only the second is sent.
void Application::becomeActive() {
    if (state_ == ApplicationState::Active) return;
    enterForeground();
    state_ = ApplicationState::Active;
    if (delegate_) delegate_->applicationDidBecomeActive(*this);
    post(kApplicationDidBecomeActiveNotification);
}

// The flag goes up first, so a background task begun from the callbacks is refused with
// kBackgroundTaskInvalid. The mutex is taken only after them, because they may end tasks and it
// cannot be locked twice by one thread. Open tasks are dropped without running their expiration
// handlers.
void Application::terminate() {
    if (terminated_) return;
    terminated_ = true;
    if (delegate_) delegate_->applicationWillTerminate(*this);
    post(kApplicationWillTerminateNotification);
    std::lock_guard lock(tasksMutex_);
    tasks_.clear();
    state_ = ApplicationState::Background;
}

void Application::receiveMemoryWarning() {
    if (delegate_) delegate_->applicationDidReceiveMemoryWarning(*this);
    post(kApplicationDidReceiveMemoryWarningNotification);
    for (auto& c : ViewController::liveControllers()) c->didReceiveMemoryWarning();
}

// The options hold only what was given: an empty source or annotation leaves its key out. An
// answer of false from the newer form is final; the older form is asked only when the newer one
// returns an empty optional.
bool Application::openURLFromApplication(const URLPtr& url, const std::string& sourceApplication,
                                         const Value& annotation) {
    if (!delegate_ || !url) return false;
    Dictionary options;
    if (!sourceApplication.empty()) options.set(kApplicationOpenURLOptionsSourceApplicationKey, sourceApplication);
    if (annotation.hasValue()) options.set(kApplicationOpenURLOptionsAnnotationKey, annotation);
    if (auto answer = delegate_->openURL(*this, url, options)) return *answer;
    if (auto answer = delegate_->openURL(*this, url, sourceApplication, annotation)) return *answer;
    return false;
}

// An empty handler is replaced by one that does nothing, so the delegate can call it without a
// check. Returning true makes the delegate responsible for calling it; after false it is called
// here, so a delegate that returns false must not have called it too.
void Application::performBackgroundFetch(std::function<void(BackgroundFetchResult)> completion) {
    if (!completion) completion = [](BackgroundFetchResult) {};
    if (!delegate_ || !delegate_->performFetchWithCompletionHandler(*this, completion))
        completion(BackgroundFetchResult::NoData);
}

void Application::handleEventsForBackgroundURLSession(const std::string& identifier, std::function<void()> completion) {
    if (!completion) completion = [] {};
    if (!delegate_ || !delegate_->handleEventsForBackgroundURLSession(*this, identifier, completion)) completion();
}

BackgroundTaskIdentifier Application::beginBackgroundTaskWithExpirationHandler(std::function<void()> handler) {
    return beginBackgroundTaskWithName("", std::move(handler));
}

BackgroundTaskIdentifier Application::beginBackgroundTaskWithName(const std::string& name,
                                                                  std::function<void()> handler) {
    if (terminated_) return kBackgroundTaskInvalid;
    std::lock_guard lock(tasksMutex_);
    // Numbering starts at 1, which keeps real tasks apart from kBackgroundTaskInvalid, 0.
    auto id = nextTask_++;
    tasks_[id] = {name, std::move(handler)};
    return id;
}

// The invalid identifier is ignored silently, so callers may pass on a refused begin. Ending a
// task twice, or after it has expired, gives a warning, issued once the lock is released.
void Application::endBackgroundTask(BackgroundTaskIdentifier identifier) {
    if (identifier == kBackgroundTaskInvalid) return;
    std::size_t erased;
    {
        std::lock_guard lock(tasksMutex_);
        erased = tasks_.erase(identifier);
    }
    if (erased == 0) UIRuntime::warn("endBackgroundTask: no background task " + std::to_string(identifier));
}

// Inactive counts as foreground here. In the background, 50 seconds in leaves 180 - 50 = 130;
// after 200 seconds the result is held at 0 rather than -20.
double Application::backgroundTimeRemaining() const {
    if (state_ != ApplicationState::Background) return std::numeric_limits<double>::max();
    return std::max(0.0, kBackgroundTimeAllowed - (UIRuntime::now() - backgroundSince_));
}

std::vector<std::string> Application::backgroundTaskNames() const {
    std::vector<std::string> names;
    std::lock_guard lock(tasksMutex_);
    for (auto& [id, task] : tasks_) names.push_back(task.name);
    return names;
}

// Works in three steps: list the identifiers, run each handler, then sweep what is left. A task
// begun by one of the handlers is not in the list, so its own handler does not run, yet the sweep
// ends it with the rest.
void Application::expireBackgroundTasks() {
    std::vector<BackgroundTaskIdentifier> ids;
    {
        std::lock_guard lock(tasksMutex_);
        for (auto& [id, task] : tasks_) ids.push_back(id);
    }
    // Each handler runs unlocked: it ends its task, perhaps on another thread.
    for (auto id : ids) {
        std::function<void()> handler;
        {
            std::lock_guard lock(tasksMutex_);
            auto it = tasks_.find(id);
            // An earlier handler, or another thread, may have ended this task since the list was
            // made.
            if (it == tasks_.end()) continue;
            // A copy, since the handler normally erases its own map entry while it is running.
            handler = it->second.expiration;
        }
        if (handler) handler();
    }
    std::map<BackgroundTaskIdentifier, Task> left;
    {
        std::lock_guard lock(tasksMutex_);
        left.swap(tasks_);
    }
    for (auto& [id, task] : left)
        UIRuntime::warn("background task " + std::to_string(id) + " \"" + task.name +
                        "\" was not ended by its expiration handler");
}

// The sort is stable, so windows of equal level keep the order in which they became visible and
// the last one is the topmost. It works on a copy, leaving `visible_` in order of appearance.
std::vector<std::shared_ptr<Window>> Application::windows() const {
    auto out = visible_;
    std::stable_sort(out.begin(), out.end(), [](auto& a, auto& b) { return a->windowLevel() < b->windowLevel(); });
    return out;
}

// The old window resigns while keyWindow() still returns it, and the new one is told once
// keyWindow() returns the new. Only a weak reference is kept, so a destroyed key window counts as
// none.
void Application::setKeyWindow(const std::shared_ptr<Window>& window) {
    auto old = keyWindow_.lock();
    if (old == window) return;
    if (old) {
        old->resignKeyWindow();
        UIRuntime::post(kWindowDidResignKeyNotification, old);
    }
    keyWindow_ = window;
    internal::noteScreenChange();
    if (window) {
        window->becomeKeyWindow();
        UIRuntime::post(kWindowDidBecomeKeyNotification, window);
    }
}

void Application::windowVisibilityChanged(const std::shared_ptr<Window>& window, bool visible) {
    auto it = std::find(visible_.begin(), visible_.end(), window);
    if (visible) {
        if (it == visible_.end()) visible_.push_back(window);
        internal::requestDisplayPass();
        return;
    }
    // Removed before the search for a new key window below, which would otherwise find the hidden
    // one again.
    if (it != visible_.end()) visible_.erase(it);
    internal::noteScreenChange();
    // The topmost window left takes the keyboard focus from a hidden key window.
    if (keyWindow_.lock() == window) {
        auto rest = windows();
        setKeyWindow(rest.empty() ? nullptr : rest.back());
    }
}

void Application::scheduleLocalNotification(const LocalNotification& notification) {
    scheduled_.push_back(std::make_shared<LocalNotification>(notification));
}

void Application::setStatusBarStyle(StatusBarStyle style, bool) {
    statusBarStyle_ = style;
}

void Application::setStatusBarHidden(bool hidden, StatusBarAnimation) {
    if (hidden == statusBarHidden_) return;
    statusBarHidden_ = hidden;
    for (auto& w : visible_) w->setNeedsLayout();
}

Rect Application::statusBarFrame() const {
    if (statusBarHidden_) return {};
    return Rect(0, 0, Screen::mainScreen()->bounds().width(), kStatusBarHeight);
}

// The two notifications carry different values under the same key: the first the coming
// orientation, the second the previous one. From portrait to landscape right that is 3, then 1.
// The new value is stored before the windows are resized, so code run by the resize reads the new
// orientation.
void Application::setStatusBarOrientation(InterfaceOrientation orientation, bool) {
    if (orientation == orientation_ || orientation == InterfaceOrientation::Unknown) return;
    Dictionary before;
    before.set(kApplicationStatusBarOrientationUserInfoKey, static_cast<long>(orientation));
    post(kApplicationWillChangeStatusBarOrientationNotification, before);
    auto old = orientation_;
    orientation_ = orientation;
    for (auto& w : visible_) w->setFrame(Screen::mainScreen()->bounds());
    Dictionary after;
    after.set(kApplicationStatusBarOrientationUserInfoKey, static_cast<long>(old));
    post(kApplicationDidChangeStatusBarOrientationNotification, after);
}

const std::string& Application::preferredContentSizeCategory() const {
    return Font::contentSizeCategory();
}

void Application::setPreferredContentSizeCategory(const std::string& category) {
    if (category == Font::contentSizeCategory()) return;
    // The font setting changes before the post, so observers that read the category back get the
    // new one.
    Font::setContentSizeCategory(category);
    Dictionary info;
    info.set(kContentSizeCategoryNewValueKey, category);
    post(kContentSizeCategoryDidChangeNotification, info);
}

// Any answer from the delegate wins, even an empty mask. The defaults are 2 + 4 + 8 + 16 = 30 on a
// pad and 2 + 8 + 16 = 26 elsewhere.
unsigned long Application::supportedInterfaceOrientationsForWindow(const std::shared_ptr<Window>& window) {
    if (delegate_)
        if (auto answer = delegate_->supportedInterfaceOrientationsForWindow(*this, window)) return *answer;
    return Device::currentDevice()->isPad() ? kInterfaceOrientationMaskAll : kInterfaceOrientationMaskAllButUpsideDown;
}

void Application::deviceOrientationDidChange(DeviceOrientation orientation) {
    // Face up, face down and unknown leave the interface as it is; the device's
    // landscape-left is the interface's landscape-right, and the numbers match.
    auto o = static_cast<long>(orientation);
    if (o < 1 || o > 4) return;
    rotateTo(static_cast<InterfaceOrientation>(o));
    // rotateTo returns nothing, so a refusal shows as an orientation that still differs from the
    // one asked for. A turn that succeeds clears an earlier refusal.
    internal::noteDeviceTurn(orientation_ != static_cast<InterfaceOrientation>(o));
}

namespace {

/// A turn of the device that the screen then on top refused, still to be taken (main thread only).
bool deviceTurnRefused = false;

/// The interface turned, its screens told before and after.
void turnInterface(Application& app, InterfaceOrientation orientation) {
    const auto old = app.statusBarOrientation();
    if (orientation == old) return;
    auto window = app.keyWindow();
    if (!window || !window->rootViewController()) return app.setStatusBarOrientation(orientation);
    auto root = window->rootViewController();
    double duration = UIRuntime::animationTime(Application::kRotationDuration);
    // Steps 0 and 1 pass the new orientation and step 2 the old one, which is why `old` is read
    // before the change. Step 0 must come before the windows are resized, the other two after.
    root->notifyRotation(0, orientation, duration);
    app.setStatusBarOrientation(orientation);
    root->notifyRotation(1, orientation, duration);
    root->notifyRotation(2, old, duration);
}

}  // namespace

void Application::rotateTo(InterfaceOrientation orientation) {
    if (orientation == orientation_) return;
    auto window = keyWindow();
    if (!window || !window->rootViewController()) return setStatusBarOrientation(orientation);
    auto root = window->rootViewController();
    auto top = root->topmostPresented();
    // Each orientation's number is its bit in the mask. If the topmost controller allows portrait
    // and landscape right (2 + 8 = 10) and the application 26, the common mask is 10; landscape
    // left is 1 << 4 = 16, so that turn is refused. The topmost controller decides, but the root
    // is the one notified.
    unsigned long mask = top->supportedInterfaceOrientations() & supportedInterfaceOrientationsForWindow(window);
    if (!top->shouldAutorotate() || !(mask & (1ul << static_cast<long>(orientation)))) return;
    turnInterface(*this, orientation);
}

namespace internal {

void noteDeviceTurn(bool refused) {
    deviceTurnRefused = refused;
}

void attemptRotationToDeviceOrientation(bool afterDismissal) {
    auto app = Application::sharedApplication();
    // Goes through the normal path, which asks the controllers again and records the new outcome.
    // If the device now lies flat, that path returns early and the refusal stays pending.
    if (deviceTurnRefused) app->deviceOrientationDidChange(Device::currentDevice()->orientation());
    // Back on a screen that does not take the orientation the one it presented turned to: it turns to one it takes.
    if (!afterDismissal) return;
    auto window = app->keyWindow();
    if (!window || !window->rootViewController()) return;
    auto top = window->rootViewController()->topmostPresented();
    const unsigned long mask =
        top->supportedInterfaceOrientations() & app->supportedInterfaceOrientationsForWindow(window);
    // With no orientation in common there is nothing to turn to, and with the present one allowed
    // there is no need.
    if (mask == 0 || (mask & (1ul << static_cast<long>(app->statusBarOrientation())))) return;
    // The first allowed entry wins: a screen taking both landscapes (8 + 16 = 24), found in
    // portrait, turns to landscape right. turnInterface is called directly, so shouldAutorotate is
    // not asked here.
    for (auto o : {InterfaceOrientation::Portrait, InterfaceOrientation::LandscapeRight,
                   InterfaceOrientation::LandscapeLeft, InterfaceOrientation::PortraitUpsideDown}) {
        if (mask & (1ul << static_cast<long>(o))) return turnInterface(*app, o);
    }
}

}  // namespace internal

bool Application::sendAction(const std::function<bool(Responder&)>& action) {
    if (!action) return false;
    for (auto r = Responder::firstResponder(); r; r = r->nextResponder())
        if (action(*r)) return true;
    return false;
}

void Application::sendRemoteControlEvent(Event::Subtype subtype) {
    if (!remoteControl_) return;
    Event event(Event::Type::RemoteControl, subtype, UIRuntime::now());
    std::shared_ptr<Responder> target = Responder::firstResponder();
    // With no first responder the event goes to the controller presented topmost over the root.
    // Without a key window or root controller it is dropped.
    if (!target)
        if (auto w = keyWindow(); w && w->rootViewController()) target = w->rootViewController()->topmostPresented();
    if (target) target->remoteControlReceivedWithEvent(event);
}

// A null URL, or one without a scheme, cannot be opened. The scheme must match a registered one
// exactly.
bool Application::canOpenURL(const URLPtr& url) const {
    auto scheme = url ? url->scheme() : std::nullopt;
    return scheme && schemes_.count(*scheme) != 0;
}

bool Application::openURL(const URLPtr& url) {
    if (!canOpenURL(url)) return false;
    opened_.push_back(url->absoluteString());
    return true;
}

void Application::openURL(const URLPtr& url, const Dictionary&, std::function<void(bool)> completion) {
    bool ok = openURL(url);
    // The result is captured by value and the handler scheduled with no delay instead of being
    // called directly.
    if (completion) UIRuntime::after(0, nullptr, [completion, ok] { completion(ok); });
}

// Sits at the bottom of the screen at full width. On phone bounds of 320 by 568 in portrait, the
// height is 216 and the top edge at 568 - 216 = 352.
Rect Application::keyboardFrame() const {
    if (!keyboardVisible_) return {};
    Rect b = Screen::mainScreen()->bounds();
    bool pad = Device::currentDevice()->isPad();
    double h = isLandscape(orientation_) ? (pad ? 352 : 162) : (pad ? 264 : 216);
    return Rect(0, b.height() - h, b.width(), h);
}

// Moving from one text input to another while the keyboard is up posts nothing. The "did show"
// notification follows at once, without waiting for the animation duration it reports.
void Application::textInputDidBeginEditing() {
    if (keyboardVisible_) return;
    Rect b = Screen::mainScreen()->bounds();
    // Must come before keyboardFrame(), which returns an empty rectangle while the keyboard is
    // hidden. The begin frame has the same size but starts at the bottom edge of the screen, just
    // out of sight.
    keyboardVisible_ = true;
    Rect end = keyboardFrame();
    Rect begin(0, b.height(), end.width(), end.height());
    Dictionary info;
    info.set(kKeyboardFrameBeginUserInfoKey, GeometryValue::withRect(begin));
    info.set(kKeyboardFrameEndUserInfoKey, GeometryValue::withRect(end));
    info.set(kKeyboardAnimationDurationUserInfoKey, kKeyboardAnimationDuration);
    info.set(kKeyboardAnimationCurveUserInfoKey, kKeyboardAnimationCurve);
    post(kKeyboardWillChangeFrameNotification, info);
    post(kKeyboardWillShowNotification, info);
    post(kKeyboardDidShowNotification, info);
}

void Application::textInputDidEndEditing() {
    if (!keyboardVisible_) return;
    Rect b = Screen::mainScreen()->bounds();
    // Read while the keyboard still counts as visible; after the flag is cleared the frame would
    // be empty and both rectangles in the notifications would have no size.
    Rect begin = keyboardFrame();
    keyboardVisible_ = false;
    Rect end(0, b.height(), begin.width(), begin.height());
    Dictionary info;
    info.set(kKeyboardFrameBeginUserInfoKey, GeometryValue::withRect(begin));
    info.set(kKeyboardFrameEndUserInfoKey, GeometryValue::withRect(end));
    info.set(kKeyboardAnimationDurationUserInfoKey, kKeyboardAnimationDuration);
    info.set(kKeyboardAnimationCurveUserInfoKey, kKeyboardAnimationCurve);
    post(kKeyboardWillChangeFrameNotification, info);
    post(kKeyboardWillHideNotification, info);
    post(kKeyboardDidHideNotification, info);
}

// The delegate is set before the launch that consults it, and the launch is queued before run(),
// which does not return until the loop stops. The launch thus happens inside the running loop.
int applicationMain(int, char*[], std::shared_ptr<ApplicationDelegate> delegate) {
    auto app = Application::sharedApplication();
    app->setDelegate(std::move(delegate));
    // Its answer only matters for the URL it was launched with, which the delegate handles itself.
    RunLoop::main().perform([app] { (void)app->launch(); });
    RunLoop::main().run();
    return 0;
}

}  // namespace pf
