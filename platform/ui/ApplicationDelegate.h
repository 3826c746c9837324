#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/foundation/URL.h"
#include "platform/foundation/Value.h"

namespace pf {

class Application;
class Window;

enum class BackgroundFetchResult : long { NewData = 0, NoData = 1, Failed = 2 };

/// What the application tells its delegate. Optional callbacks whose absence
/// changes the outcome return an empty optional (or false) by default.
class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;

    virtual bool willFinishLaunchingWithOptions(Application& application, const Dictionary& options) {
        (void)application;
        (void)options;
        return true;
    }
    virtual bool didFinishLaunchingWithOptions(Application& application, const Dictionary& options) {
        (void)application;
        (void)options;
        return true;
    }
    virtual void applicationWillResignActive(Application& application) { (void)application; }
    virtual void applicationDidBecomeActive(Application& application) { (void)application; }
    virtual void applicationDidEnterBackground(Application& application) { (void)application; }
    virtual void applicationWillEnterForeground(Application& application) { (void)application; }
    virtual void applicationWillTerminate(Application& application) { (void)application; }
    virtual void applicationDidReceiveMemoryWarning(Application& application) { (void)application; }

    /// The newer form, with the options dictionary.
    virtual std::optional<bool> openURL(Application& application, const URLPtr& url, const Dictionary& options) {
        (void)application;
        (void)url;
        (void)options;
        return std::nullopt;
    }
    /// The older form, asked when the newer one is not answered.
    virtual std::optional<bool> openURL(Application& application, const URLPtr& url,
                                        const std::string& sourceApplication, const Value& annotation) {
        (void)application;
        (void)url;
        (void)sourceApplication;
        (void)annotation;
        return std::nullopt;
    }
    virtual std::optional<unsigned long> supportedInterfaceOrientationsForWindow(
        Application& application, const std::shared_ptr<Window>& window) {
        (void)application;
        (void)window;
        return std::nullopt;
    }
    /// False: does not answer (the handler is then called with no data).
    virtual bool performFetchWithCompletionHandler(Application& application,
                                                   std::function<void(BackgroundFetchResult)> completionHandler) {
        (void)application;
        (void)completionHandler;
        return false;
    }
    /// False: does not answer (the handler is then called at once).
    virtual bool handleEventsForBackgroundURLSession(Application& application, const std::string& identifier,
                                                     std::function<void()> completionHandler) {
        (void)application;
        (void)identifier;
        (void)completionHandler;
        return false;
    }

    /// The delegate's main window, if it keeps one.
    virtual std::shared_ptr<Window> window() const { return nullptr; }
};

}  // namespace pf
