#pragma once

// The base the settings' table screens stand on: a table as the screen's
// view with the screen as its data source and delegate, the table screens'
// look, a custom back button titled after the screen below, the default
// section header, and the display environment (0 phone, 1 inside the
// tablet's presentation). It offers only what these screens use of the
// phone's base table screen, under the same names. Made with
// `initWithStyle`. Main thread only.

#include <memory>
#include <string>

#include "app/toolkit/VLGenericHeader.h"
#include "platform/ui/BarButtonItem.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

class VLSettingsTableBase : public pf::ViewController, public pf::TableViewDataSource, public pf::TableViewDelegate {
public:
    explicit VLSettingsTableBase(pf::TableViewStyle style = pf::TableViewStyle::Plain) : style_(style) {}
    ~VLSettingsTableBase() override;
    template <class T>
    static std::shared_ptr<T> initWithStyle(pf::TableViewStyle style) {
        return std::make_shared<T>(style);
    }

    pf::TableViewStyle tableStyle() const { return style_; }
    /// The screen's view.
    std::shared_ptr<pf::TableView> tableView();
    void loadView() override;
    /// Navigation bar tint, backgrounds and single-line separators.
    void viewDidLoad() override;

    long numberOfSectionsInTableView(const std::shared_ptr<pf::TableView>& tableView) override;
    long numberOfRowsInSection(const std::shared_ptr<pf::TableView>& tableView, long section) override;
    std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                             const pf::IndexPath& indexPath) override;
    std::shared_ptr<pf::View> viewForHeaderInSection(const std::shared_ptr<pf::TableView>& tableView,
                                                     long section) override;

    virtual std::string title() const { return {}; }
    virtual std::string trackedScreenName() const { return {}; }
    /// The title of the screen below in the navigation stack, else "Back".
    virtual std::string backButtonTitle() const;
    virtual void backButtonClicked(const pf::ObjectPtr& sender);
    /// Made on first use, titled `backButtonTitle` then.
    std::shared_ptr<pf::Button> backButton();
    std::shared_ptr<pf::BarButtonItem> backButtonItem();

    /// A header with its style applied and empty texts.
    std::shared_ptr<VLGenericHeader> dequeueOrCreateSectionView();

    long displayEnvironment() const { return displayEnvironment_; }
    void setDisplayEnvironment(long environment) { displayEnvironment_ = environment; }

private:
    pf::TableViewStyle style_;
    std::shared_ptr<pf::TableView> tableView_;
    std::shared_ptr<pf::Button> backButton_;
    std::shared_ptr<pf::BarButtonItem> backButtonItem_;
    long displayEnvironment_ = 0;
};
