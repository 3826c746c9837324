#pragma once

// The base of the phone's content screens (and of a few screens of other
// parts): a back button whose title names the screen below, a title hook,
// the navigation-bar theme, hooks for going to the background, becoming
// active and changes of the playing item, the display environment, and a
// full-screen spinner that blocks the user while a long operation runs. The
// help page is a plain instance. Made with `create`, which registers the
// playing-item observation once the screen is whole. Main thread only.

#include <memory>
#include <string>

#include "app/toolkit/VLActivityView.h"
#include "app/toolkit/VLBackgroundPlaybackViewController.h"
#include "platform/foundation/KeyValueObserver.h"
#include "platform/foundation/Observable.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"

class VLViewControlleriPhone : public VLBackgroundPlaybackViewController,
                               public pf::KeyValueObserver,
                               public VLActivityViewDelegate {
public:
    VLViewControlleriPhone() = default;
    ~VLViewControlleriPhone() override;
    template <class T = VLViewControlleriPhone>
    static std::shared_ptr<T> create() {
        auto screen = std::make_shared<T>();
        screen->initWithNibName();
        return screen;
    }
    /// Observes the application delegate's playing item (new and old values); display environment 0.
    virtual void initWithNibName();

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    /// The screen's title; empty in the base.
    virtual std::string title() const { return {}; }
    /// The navigation item takes `title`.
    virtual void updateTitle();
    virtual std::string backButtonTitle() const;
    /// Built on first use; its title is fixed then.
    virtual std::shared_ptr<pf::Button> backButton();
    std::shared_ptr<pf::BarButtonItem> backButtonItem();
    virtual void backButtonClicked(const pf::ObjectPtr& sender);

    /// Shows the blocking spinner once; a second call while it is held does nothing.
    virtual void blockUserInteractionByShowingActivity();
    /// Drops the spinner, if held.
    void enableUserInteractionByShowingActivity();
    const std::shared_ptr<VLActivityView>& spinnerActivityView() const { return spinnerActivityView_; }

    void observeValueForKeyPath(const std::string& keyPath, pf::Observable* object, const pf::Dictionary& change,
                                void* context) override;
    virtual void prepareForBackground() {}
    virtual void applicationBecameActiveNotif(const pf::Notification& notification) { (void)notification; }

    long long displayEnvironment() const { return displayEnvironment_; }
    void setDisplayEnvironment(long long environment) { displayEnvironment_ = environment; }

    /// Which host the spinner takes (some list screens and the static web page answer otherwise).
    enum class SpinnerHost { ownNavigation, rootNavigation, tabletMainScreen };
    virtual SpinnerHost spinnerHost() const { return SpinnerHost::ownNavigation; }

private:
    std::shared_ptr<pf::Button> backButton_;
    std::shared_ptr<pf::BarButtonItem> backButtonItem_;
    std::shared_ptr<VLActivityView> spinnerActivityView_;
    std::shared_ptr<pf::Observable> observedDelegate_;
    long long displayEnvironment_ = 0;
};
