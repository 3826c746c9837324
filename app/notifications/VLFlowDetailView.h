#pragma once

// One page of a flow notification, loaded from the layout resource its
// detail names: labels, images, and the buttons with tag 0 (postpone) and
// tag 1 (dismiss). Swipes on it go to the flow screen.

#include <memory>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/SwipeGestureRecognizer.h"
#include "platform/ui/View.h"

class VLNotificationDetail;

class VLFlowDetailDelegate {
public:
    virtual ~VLFlowDetailDelegate() = default;
    virtual void didPerformDismissAction(const pf::ObjectPtr& sender) = 0;
    virtual void didPerformPostponeAction(const pf::ObjectPtr& sender) = 0;
    /// The platform's swipe direction bits.
    virtual void handleSwipe(unsigned long direction) = 0;
};

class VLFlowDetailView : public pf::View {
public:
    using pf::View::View;
    ~VLFlowDetailView() override;

    struct Outlets {
        std::vector<std::shared_ptr<pf::Button>> buttonCollection;
        std::vector<std::shared_ptr<pf::Label>> labelCollection;
        std::vector<std::shared_ptr<pf::ImageView>> imageCollection;
    };
    /// The layout's collections; the buttons' taps and the page's left and
    /// right swipes are wired to this page.
    void connectOutlets(Outlets outlets);

    const std::vector<std::shared_ptr<pf::Button>>& buttonCollection() const { return outlets_.buttonCollection; }
    const std::vector<std::shared_ptr<pf::Label>>& labelCollection() const { return outlets_.labelCollection; }
    const std::vector<std::shared_ptr<pf::ImageView>>& imageCollection() const { return outlets_.imageCollection; }
    const std::shared_ptr<VLNotificationDetail>& notificationDetail() const { return notificationDetail_; }
    void setNotificationDetail(std::shared_ptr<VLNotificationDetail> d) { notificationDetail_ = std::move(d); }
    std::shared_ptr<VLFlowDetailDelegate> flowDetailDelegate() const { return delegate_.lock(); }
    void setFlowDetailDelegate(const std::shared_ptr<VLFlowDetailDelegate>& d) { delegate_ = d; }

    /// Tag 1 dismisses, tag 0 postpones; other tags do nothing.
    void didPerformAction(const std::shared_ptr<pf::Button>& sender);
    void handleSwipe(pf::SwipeGestureRecognizer& recognizer);
    /// Every label's text and button's normal title through the string table.
    void localizeStrings();

private:
    Outlets outlets_;
    std::shared_ptr<VLNotificationDetail> notificationDetail_;
    std::weak_ptr<VLFlowDetailDelegate> delegate_;
};
