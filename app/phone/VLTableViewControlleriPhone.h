#pragma once

// The base of the app's table screens pushed or presented in navigation
// containers (settings, dialogs, device lists, network screens and the
// rest): one look, a custom back button, the analytics screen view on every
// appearance, the phone and tablet orientation rules, a full-screen
// activity window that blocks the user while a request runs, and the
// clean-up on release. Made with `initWithStyle`. Main thread only.

#include <memory>
#include <string>

#include "app/toolkit/UIViewController_Additions.h"
#include "app/toolkit/VLActivityWindow.h"
#include "app/toolkit/VLGenericHeader.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

class VLTableViewControlleriPhone : public pf::ViewController,
                                    public pf::TableViewDataSource,
                                    public pf::TableViewDelegate,
                                    public VLAnalyticsScreenNaming {
public:
    explicit VLTableViewControlleriPhone(pf::TableViewStyle style = pf::TableViewStyle::Plain) : style_(style) {}
    ~VLTableViewControlleriPhone() override;
    template <class T = VLTableViewControlleriPhone>
    static std::shared_ptr<T> initWithStyle(pf::TableViewStyle style) {
        auto screen = std::make_shared<T>(style);
        screen->identity_ = dynamic_cast<const void*>(screen.get());
        return screen;
    }

    /// The screen's view.
    std::shared_ptr<pf::TableView> tableView();
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;

    // What subclasses override.
    long numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>& tableView) override;
    long numberOfRowsInSection(const std::shared_ptr<pf::TableView>& tableView, long section) override;
    std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                             const pf::IndexPath& indexPath) override;
    std::shared_ptr<pf::View> viewForHeaderInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                     long section) override;
    void didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                 const pf::IndexPath& indexPath) override;
    virtual std::string title() const { return {}; }
    virtual std::string trackedScreenName() const { return {}; }
    /// "Popover %@" with the tracked name.
    std::string googleAnalyticsScreenName() const override;
    virtual std::string backButtonTitle() const;
    virtual void backButtonClicked(const pf::ObjectPtr& sender);

    unsigned long supportedInterfaceOrientations() const override;
    bool shouldAutorotate() const override;
    bool shouldAutorotateToInterfaceOrientation(pf::InterfaceOrientation orientation) const override;

    // Services for subclasses.
    std::shared_ptr<VLGenericHeader> dequeueOrCreateSectionView();
    void blockUserInteractionByShowingActivity();
    void enableUserInteractionByShowingActivity();
    std::shared_ptr<pf::Button> backButton();
    std::shared_ptr<pf::BarButtonItem> backButtonItem();
    const std::shared_ptr<VLActivityWindow>& activityWindow() const { return activityWindow_; }

    long displayEnvironment() const { return displayEnvironment_; }
    void setDisplayEnvironment(long environment) { displayEnvironment_ = environment; }

private:
    pf::TableViewStyle style_;
    std::shared_ptr<pf::TableView> tableView_;
    std::shared_ptr<pf::Button> backButton_;
    std::shared_ptr<pf::BarButtonItem> backButtonItem_;
    std::shared_ptr<VLActivityWindow> activityWindow_;
    long displayEnvironment_ = 0;
    // The whole screen's address, taken while it is whole, for the clean-up on release.
    const void* identity_ = nullptr;
};
