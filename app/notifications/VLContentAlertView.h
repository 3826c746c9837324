#pragma once

// An alert whose dialog shows any content view above its buttons and reports
// the tapped button's index to its delegate. It covers the screen with a
// dimmed background. It is laid out and shown in sheet style (the members in
// VLContentAlertView+VLSheetStyleButtonAllignment.cpp): full-width buttons
// stacked one above the other, the first at the bottom.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Button.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

namespace pf {
class Notification;
}
class VLContentAlertView;

class VLContentAlertViewDelegate {
public:
    virtual ~VLContentAlertViewDelegate() = default;
    virtual void dialogButtonTouchUpInside(VLContentAlertView& alert, long buttonIndex) = 0;
};

class VLContentAlertView : public pf::View {
public:
    static constexpr double kDefaultButtonHeight = 50;
    static constexpr double kDefaultSeparatorHeight = 1;
    static constexpr double kCornerRadius = 7;
    static constexpr double kAnimationDuration = 0.2;

    static std::shared_ptr<VLContentAlertView> create();
    ~VLContentAlertView() override;

    /// The content above the buttons.
    const std::shared_ptr<pf::View>& containerView() const { return containerView_; }
    void setContainerView(std::shared_ptr<pf::View> view) { containerView_ = std::move(view); }
    const std::vector<std::string>& buttonTitles() const { return buttonTitles_; }
    void setButtonTitles(std::vector<std::string> titles) { buttonTitles_ = std::move(titles); }
    /// The panel on screen: the content and the buttons.
    const std::shared_ptr<pf::View>& dialogView() const { return dialogView_; }
    /// Where the alert goes instead of the first window.
    std::shared_ptr<pf::View> parentView() const { return parentView_.lock(); }
    void setParentView(const std::shared_ptr<pf::View>& view) { parentView_ = view; }
    std::shared_ptr<VLContentAlertViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const std::shared_ptr<VLContentAlertViewDelegate>& d) { delegate_ = d; }
    /// The dialog's buttons, by index.
    const std::vector<std::shared_ptr<pf::Button>>& buttons() const { return buttons_; }

    /// Fades it out and takes it off screen.
    void close();
    /// Reports the button's tag as the index to the delegate.
    void dialogButtonTouchUpInside(const std::shared_ptr<pf::Button>& button);

    // The sheet style.
    /// The height of a sheet row (50 with button titles, else 0) and of a separator (1, else 0).
    static double sheetButtonHeight();
    static double sheetSeparatorHeight();
    void showAlert();
    void handleOrientationChange(const pf::Notification& notification);
    void setUpDialogViewAndAnimate();
    std::shared_ptr<pf::View> createContainerViewForSheetStyleButtons();
    std::shared_ptr<pf::View> setUpDialogContainerForDialogSize(pf::Size dialogSize, pf::Size screenSize);
    void addSeparatingLinesBetweenButtonsInView(const std::shared_ptr<pf::View>& view);
    void addButtonsToViewSheetStyle(const std::shared_ptr<pf::View>& view);
    pf::Size countScreenSizeSheetStyle();
    pf::Size countDialogSizeSheetStyle();

protected:
    VLContentAlertView();

private:
    std::shared_ptr<pf::Button> makeDialogButton(const std::string& title, long tag);
    void observeOrientation();

    std::shared_ptr<pf::View> containerView_;
    std::vector<std::string> buttonTitles_;
    std::shared_ptr<pf::View> dialogView_;
    std::weak_ptr<pf::View> parentView_;
    std::weak_ptr<VLContentAlertViewDelegate> delegate_;
    std::vector<std::shared_ptr<pf::Button>> buttons_;
};
