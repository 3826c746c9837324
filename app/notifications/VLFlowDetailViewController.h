#pragma once

// The sheet that shows a flow notification's pages one at a time under a
// page indicator. Passing the last page or a page's dismiss button completes
// the flow; its postpone button only drops the flow's compulsory flag.

#include <memory>
#include <vector>

#include "app/notifications/VLFlowDetailView.h"
#include "app/toolkit/VLBackgroundPlaybackViewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/PageControl.h"

class VLFlowNotification;

/// The layout resource the panel opens the flow screen with.
inline constexpr char kVLFlowDetailsVCXib[] = "VLFlowDetailViewController";

class VLFlowDetailViewController : public VLBackgroundPlaybackViewController, public VLFlowDetailDelegate {
public:
    static constexpr double kPageFadeDuration = 0.3;

    /// A page sheet that comes in with a cross-dissolve.
    explicit VLFlowDetailViewController(std::string nibName);
    static std::shared_ptr<VLFlowDetailViewController> create(const std::string& nibName = kVLFlowDetailsVCXib);
    ~VLFlowDetailViewController() override;

    const std::shared_ptr<VLFlowNotification>& flowNotification() const { return flowNotification_; }
    void setFlowNotification(std::shared_ptr<VLFlowNotification> flow) { flowNotification_ = std::move(flow); }
    const std::vector<std::shared_ptr<VLFlowDetailView>>& flowDetalViews() const { return flowDetalViews_; }
    std::shared_ptr<pf::PageControl> pageController() const { return pageController_.lock(); }
    void setPageController(const std::shared_ptr<pf::PageControl>& control) { pageController_ = control; }
    /// The page on screen; -1 before the first.
    int position() const { return position_; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;

    void handleFlowDetailViewsSetup();
    void loadFlowPosition(int position);
    void didPerformPageControlAction(const pf::ObjectPtr& sender);
    void jumpToNextDetailIfPossible();
    /// The sheet's size on a tablet.
    void adjustDisplaySizeForOrientation(pf::InterfaceOrientation orientation);

    void didPerformDismissAction(const pf::ObjectPtr& sender) override;
    void didPerformPostponeAction(const pf::ObjectPtr& sender) override;
    void handleSwipe(unsigned long direction) override;

private:
    /// Saves through the notifications manager and has the presenter close the sheet.
    void saveAndClose();

    std::shared_ptr<VLFlowNotification> flowNotification_;
    std::vector<std::shared_ptr<VLFlowDetailView>> flowDetalViews_;
    std::weak_ptr<pf::PageControl> pageController_;
    int position_ = -1;
};
