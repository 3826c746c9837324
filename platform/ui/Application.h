#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/foundation/Value.h"
#include "platform/ui/ApplicationDelegate.h"
#include "platform/ui/Device.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/LocalNotification.h"
#include "platform/ui/Responder.h"
#include "platform/ui/Touch.h"

namespace pf {

class ViewController;
class Window;

enum class ApplicationState : long { Active = 0, Inactive = 1, Background = 2 };
enum class StatusBarStyle : long { Default = 0, LightContent = 1 };
enum class StatusBarAnimation : long { None = 0, Fade = 1, Slide = 2 };

enum class InterfaceOrientation : long {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 4,
    LandscapeRight = 3,
};

enum InterfaceOrientationMask : unsigned long {
    kInterfaceOrientationMaskPortrait = 1 << 1,
    kInterfaceOrientationMaskLandscapeLeft = 1 << 4,
    kInterfaceOrientationMaskLandscapeRight = 1 << 3,
    kInterfaceOrientationMaskPortraitUpsideDown = 1 << 2,
    kInterfaceOrientationMaskLandscape = (1 << 4) | (1 << 3),
    kInterfaceOrientationMaskAll = (1 << 1) | (1 << 2) | (1 << 3) | (1 << 4),
    kInterfaceOrientationMaskAllButUpsideDown = (1 << 1) | (1 << 3) | (1 << 4),
};

using BackgroundTaskIdentifier = unsigned long;
inline constexpr BackgroundTaskIdentifier kBackgroundTaskInvalid = 0;
inline constexpr double kApplicationBackgroundFetchIntervalMinimum = 0;
inline constexpr double kApplicationBackgroundFetchIntervalNever = 1e300;

/// The application object: state, windows, status bar and the life-cycle
/// driver that tests (and the entry point) use to launch it and move it
/// between foreground and background, each step telling the delegate and
/// posting the platform's notification.
class Application : public Responder {
public:
    /// Seconds a background task may run after the application leaves the foreground.
    static constexpr double kBackgroundTimeAllowed = 180;
    /// How long an interface rotation takes.
    static constexpr double kRotationDuration = 0.4;

    static std::shared_ptr<Application> sharedApplication();
    /// A fresh application (tests).
    static void resetSharedApplication();

    const std::shared_ptr<ApplicationDelegate>& delegate() const { return delegate_; }
    /// The application keeps its delegate.
    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }
    ApplicationState applicationState() const { return state_; }

    // Life cycle (the driver).
    /// Registers the fonts the main bundle ships (Info "PFApplicationFonts",
    /// font names), will/did finish launching (inactive), then becomes active.
    /// Returns the delegate's answer.
    bool launch(const Dictionary& options = {});
    void resignActive();
    /// Resigns active first when active.
    void enterBackground();
    void enterForeground();
    /// Enters the foreground first when in the background.
    void becomeActive();
    void terminate();
    /// Tells the delegate, posts, then tells every live view controller.
    void receiveMemoryWarning();
    /// Another application asks this one to open a URL: the newer delegate
    /// form first, then the older one. False when neither answers yes.
    bool openURLFromApplication(const URLPtr& url, const std::string& sourceApplication, const Value& annotation = {});
    /// Asks the delegate to fetch; the handler gets the result (no data when it does not answer).
    void performBackgroundFetch(std::function<void(BackgroundFetchResult)> completion);
    void handleEventsForBackgroundURLSession(const std::string& identifier, std::function<void()> completion);

    // Background tasks.
    BackgroundTaskIdentifier beginBackgroundTaskWithExpirationHandler(std::function<void()> handler);
    BackgroundTaskIdentifier beginBackgroundTaskWithName(const std::string& name, std::function<void()> handler);
    void endBackgroundTask(BackgroundTaskIdentifier identifier);
    /// Unlimited in the foreground, else what is left of kBackgroundTimeAllowed.
    double backgroundTimeRemaining() const;
    /// The names of the tasks not ended (unnamed ones as "").
    std::vector<std::string> backgroundTaskNames() const;
    /// The system's time is up: every expiration handler runs; tasks still
    /// open afterwards are ended (with a warning).
    void expireBackgroundTasks();
    void setMinimumBackgroundFetchInterval(double interval) { fetchInterval_ = interval; }
    double minimumBackgroundFetchInterval() const { return fetchInterval_; }

    // Windows.
    std::shared_ptr<Window> keyWindow() const { return keyWindow_.lock(); }
    /// The visible windows, lowest level first.
    std::vector<std::shared_ptr<Window>> windows() const;

    // Status bar, orientation and the rest of the application's settings.
    StatusBarStyle statusBarStyle() const { return statusBarStyle_; }
    void setStatusBarStyle(StatusBarStyle style, bool animated = false);
    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool hidden, StatusBarAnimation animation = StatusBarAnimation::None);
    Rect statusBarFrame() const;
    InterfaceOrientation statusBarOrientation() const { return orientation_; }
    /// Sets the interface orientation directly (without asking the controllers).
    void setStatusBarOrientation(InterfaceOrientation orientation, bool animated = false);
    double statusBarOrientationAnimationDuration() const { return kRotationDuration; }
    bool isNetworkActivityIndicatorVisible() const { return networkActivity_; }
    void setNetworkActivityIndicatorVisible(bool v) { networkActivity_ = v; }
    bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
    void setIdleTimerDisabled(bool d) { idleTimerDisabled_ = d; }
    long applicationIconBadgeNumber() const { return badge_; }
    void setApplicationIconBadgeNumber(long n) { badge_ = n; }
    const std::string& preferredContentSizeCategory() const;
    void setPreferredContentSizeCategory(const std::string& category);
    /// The delegate's answer, else what the application's settings allow
    /// (everything on a pad, all but upside down on a phone).
    unsigned long supportedInterfaceOrientationsForWindow(const std::shared_ptr<Window>& window);

    // Local notifications, kept as scheduled (a copy of each).
    void scheduleLocalNotification(const LocalNotification& notification);
    const std::vector<std::shared_ptr<LocalNotification>>& scheduledLocalNotifications() const { return scheduled_; }
    void cancelAllLocalNotifications() { scheduled_.clear(); }

    // Events.
    void beginIgnoringInteractionEvents() { ++ignoring_; }
    void endIgnoringInteractionEvents() {
        if (ignoring_ > 0) --ignoring_;
    }
    bool isIgnoringInteractionEvents() const { return ignoring_ > 0; }
    void beginReceivingRemoteControlEvents() { remoteControl_ = true; }
    void endReceivingRemoteControlEvents() { remoteControl_ = false; }
    bool isReceivingRemoteControlEvents() const { return remoteControl_; }
    /// An action sent to no one in particular: offered to the first responder,
    /// then along its chain of next responders, until one takes it (the action
    /// returns true). False when none does or there is no first responder.
    bool sendAction(const std::function<bool(Responder&)>& action);
    /// A remote-control event (play, pause, next...) for the first responder
    /// (or the key window's root controller); dropped unless receiving.
    void sendRemoteControlEvent(Event::Subtype subtype);

    // URLs of other applications.
    bool canOpenURL(const URLPtr& url) const;
    /// Records the URL as opened when an installed application takes its scheme.
    bool openURL(const URLPtr& url);
    void openURL(const URLPtr& url, const Dictionary& options, std::function<void(bool)> completion);
    /// Declares an installed application's scheme ("vlc", "infuse").
    void registerURLScheme(const std::string& scheme) { schemes_.insert(scheme); }
    /// The texts of the URLs opened, in order.
    const std::vector<std::string>& openedURLs() const { return opened_; }

    // The on-screen keyboard, up while a text input is the first responder.
    bool isKeyboardVisible() const { return keyboardVisible_; }
    Rect keyboardFrame() const;

    // For windows and the device (not part of the platform's interface).
    void setKeyWindow(const std::shared_ptr<Window>& window);
    void windowVisibilityChanged(const std::shared_ptr<Window>& window, bool visible);
    void deviceOrientationDidChange(DeviceOrientation orientation);
    void textInputDidBeginEditing();
    void textInputDidEndEditing();

private:
    void rotateTo(InterfaceOrientation orientation);
    void post(const char* name, Dictionary userInfo = {});

    std::shared_ptr<ApplicationDelegate> delegate_;
    ApplicationState state_ = ApplicationState::Inactive;
    bool launched_ = false;
    std::atomic<bool> terminated_ = false;
    double backgroundSince_ = 0;
    struct Task {
        std::string name;
        std::function<void()> expiration;
    };
    // Background tasks are begun and ended from any thread.
    mutable std::mutex tasksMutex_;
    std::map<BackgroundTaskIdentifier, Task> tasks_;
    BackgroundTaskIdentifier nextTask_ = 1;
    double fetchInterval_ = kApplicationBackgroundFetchIntervalNever;

    std::weak_ptr<Window> keyWindow_;
    std::vector<std::shared_ptr<Window>> visible_;

    StatusBarStyle statusBarStyle_ = StatusBarStyle::Default;
    bool statusBarHidden_ = false;
    InterfaceOrientation orientation_ = InterfaceOrientation::Portrait;
    bool networkActivity_ = false;
    bool idleTimerDisabled_ = false;
    long badge_ = 0;
    int ignoring_ = 0;
    bool remoteControl_ = false;
    std::set<std::string> schemes_;
    std::vector<std::string> opened_;
    bool keyboardVisible_ = false;
    std::vector<std::shared_ptr<LocalNotification>> scheduled_;
};

/// The entry point: makes the delegate the application's, launches it and
/// runs the main loop until it stops; returns the process's exit status.
int applicationMain(int argc, char* argv[], std::shared_ptr<ApplicationDelegate> delegate);

}  // namespace pf
