#pragma once

// The slideshow options the viewer shows before a show: transition, slide
// timing, music, loop and shuffle, and the start button. In a pop-over on the
// tablet (display environment 2), modally on the phone (environment 0, with
// "Cancel"). Every choice is stored at once through the slideshow settings;
// only the start button goes back to the viewer, through its delegate. The
// two pickers pushed from it store their choice the same way. UI thread.

#include <memory>
#include <string>
#include <vector>

#include "app/phone/VLViewControlleriPhone.h"
#include "platform/ui/Application.h"
#include "platform/ui/TableView.h"

namespace pf {
class Button;
class NotificationToken;
class Switch;
}  // namespace pf

class VLSlideshowOptionViewController;

class VLSlideshowOptionViewControllerDelegate {
public:
    virtual ~VLSlideshowOptionViewControllerDelegate() = default;
    virtual void startSlideshow(VLSlideshowOptionViewController& options) = 0;
};

/// The base screen of the three: a grouped, unscrolled list and the status-bar style kept on a phone.
class VLSlideshowListScreen : public VLViewControlleriPhone,
                              public pf::TableViewDataSource,
                              public pf::TableViewDelegate {
public:
    ~VLSlideshowListScreen() override;
    const std::shared_ptr<pf::TableView>& tableView() const { return tableView_; }
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(pf::InterfaceOrientation orientation) const override;

protected:
    void buildTable();
    std::shared_ptr<pf::TableView> tableView_;
    pf::StatusBarStyle styleToRestore_ = pf::StatusBarStyle::Default;
};

class VLSlideshowOptionViewController : public VLSlideshowListScreen {
public:
    static constexpr double kWidth = 320;
    static constexpr double kHeight = 410;
    static constexpr double kRowHeight = 60;
    static constexpr long kRowCount = 5;
    static constexpr char kTypeOneCell[] = "com.halvorn.typeOneCell";
    static constexpr char kDefaultCell[] = "com.halvorn.defaultCell";

    ~VLSlideshowOptionViewController() override;

    std::shared_ptr<VLSlideshowOptionViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<VLSlideshowOptionViewControllerDelegate>& d) { delegate_ = d; }
    bool isStreamingOnChromecast() const { return isStreamingOnChromecast_; }
    void setIsStreamingOnChromecast(bool streaming) { isStreamingOnChromecast_ = streaming; }

    std::string title() const override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillLayoutSubviews() override;
    void willAnimateRotationToInterfaceOrientation(pf::InterfaceOrientation orientation, double duration) override;
    bool shouldAutorotate() const override { return false; }
    unsigned long supportedInterfaceOrientations() const override { return pf::kInterfaceOrientationMaskPortrait; }

    /// The start button's action.
    void startSlideshow();
    void photoLoopStateChanged();
    void photoShuffleStateChanged();
    void layoutTableView();
    void observeValueForKeyPath(const std::string& keyPath, pf::Observable* object, const pf::Dictionary& change,
                                void* context) override;

    long numberOfRowsInSection(const std::shared_ptr<pf::TableView>& tableView, long section) override;
    std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                             const pf::IndexPath& indexPath) override;
    std::optional<double> heightForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                  const pf::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                 const pf::IndexPath& indexPath) override;

    const std::shared_ptr<pf::Button>& startSlideshowButton() const { return startSlideshowButton_; }
    const std::shared_ptr<pf::Switch>& loopSwitch() const { return loopSwitch_; }
    const std::shared_ptr<pf::Switch>& shuffleSwitch() const { return shuffleSwitch_; }

    std::string className() const override { return "VLSlideshowOptionViewController"; }

private:
    void reloadRows(const std::vector<long>& rows);
    std::weak_ptr<VLSlideshowOptionViewControllerDelegate> delegate_;
    bool isStreamingOnChromecast_ = false;
    std::shared_ptr<pf::Button> startSlideshowButton_;
    std::shared_ptr<pf::Switch> loopSwitch_, shuffleSwitch_;
    std::shared_ptr<pf::NotificationToken> musicToken_;
};

/// The timing picker: one row a slide time, the chosen one checked.
class VLSlideshowTimerSelectorViewController : public VLSlideshowListScreen {
public:
    std::string title() const override;
    void viewDidLoad() override;
    long numberOfRowsInSection(const std::shared_ptr<pf::TableView>& tableView, long section) override;
    std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                             const pf::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                 const pf::IndexPath& indexPath) override;
    std::string className() const override { return "VLSlideshowTimerSelectorViewController"; }
};

/// The transition picker: the five kinds, the chosen one checked.
class VLTransitionSelectorViewController : public VLSlideshowListScreen {
public:
    std::string title() const override;
    void viewDidLoad() override;
    long numberOfRowsInSection(const std::shared_ptr<pf::TableView>& tableView, long section) override;
    std::shared_ptr<pf::TableViewCell> cellForRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                                             const pf::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(const std::shared_ptr<pf::TableView>& tableView,
                                 const pf::IndexPath& indexPath) override;
    std::string className() const override { return "VLTransitionSelectorViewController"; }
};

/// The slide text of a timing row: "%.0f seconds" of the table that applies.
std::string slideshowTimingText(long index, bool streaming);
