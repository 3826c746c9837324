#pragma once

// The action bar of one content screen: a 50-point strip of buttons with the
// hint bar under it. For each of its three states (0 default, 1 selection, 2
// confirmation) it asks its delegate (the action bar proxy) which button
// types to show, makes, lays out, enables and titles the buttons, animates
// from one state's buttons to the next, and routes each tap either to its
// delegate or to a menu it opens and keeps. Main thread only.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/actionbar/VLHintBarView.h"
#include "app/actionbar/VLOverlayHandler.h"
#include "app/foundation/VLServiceProvider.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Object.h"
#include "platform/foundation/Value.h"
#include "platform/ui/View.h"

class VLActionBarButton;

/// What the bar asks of its owner (the proxy); the menu questions pass on from the open menu.
class VLActionBarViewDelegate : public VLOverlayHandlerDelegate {
public:
    /// The button types (numbers) a state shows.
    virtual pf::Array retrieveActionButtonsForState(long state) = 0;
    virtual bool enabledButtonType(unsigned long type, long state) = 0;
    /// None: not answered.
    virtual std::optional<std::string> titleForButtonType(unsigned long type, long state) {
        (void)type, (void)state;
        return std::nullopt;
    }
    /// Yes: the tap or menu choice leads the bar into state 2.
    virtual bool showDisplayPerformActionScreenForType(unsigned long type) = 0;
    virtual void willChangeState(long state) = 0;
    virtual void didPerformActionType(unsigned long type, long state, const pf::ObjectPtr& sender) = 0;
    virtual long currentListStyle() = 0;
    virtual unsigned long currentContentType() = 0;
    /// Around the enabling of a state's buttons (one `enabledButtonType` per button in between).
    virtual void willEnableButtonsForState(long state) { (void)state; }
    virtual void didEnableButtonsForState(long state) { (void)state; }
};

/// What the bar and the proxy need of the tablet's main screen, when there is one.
class VLTabletMainScreenServices {
public:
    virtual ~VLTabletMainScreenServices() = default;
    virtual void enableInteractivePopGesture(bool enabled) = 0;
};
/// The main screen's while there is one; a phone has none.
using VLTabletMainScreenProvider = VLServiceProvider<VLTabletMainScreenServices>;

/// The row and cluster positions of a state's buttons.
class VLActionBarLayoutHandler {
public:
    void layoutActionBarItems(const std::vector<std::shared_ptr<pf::View>>& items, long state,
                              const pf::Rect& frame) const;
    void layoutClusterForActionBarItems(const std::vector<std::shared_ptr<pf::View>>& items, long state,
                                        const pf::Rect& frame) const;
};

class VLActionBarController : public pf::Object,
                              public VLChromecastStreamingOverlayHandlerDelegate,
                              public std::enable_shared_from_this<VLActionBarController> {
public:
    static constexpr double kActionBarHeight = 50;
    static constexpr double kStateChangeDuration = 0.2;

    VLActionBarController() = default;
    ~VLActionBarController() override;
    /// Set up and laid out for state 0.
    static std::shared_ptr<VLActionBarController> create();

    /// Gives the bar the frame, lays the current state out again and returns the bar.
    std::shared_ptr<pf::View> actionBarWithFrame(const pf::Rect& frame);
    void layoutSubviewsForState(long state);
    void setActionBarViewState(long state) { layoutSubviewsForState(state); }
    void updateActionBarState();
    void returnToDefault();
    void refreshActionBarItems();
    void returnMenuItemsToDefault();
    void prepareForDismissing();
    void hideDisplayedMenu(bool animated);
    pf::Rect frameForActionBarButtonType(long type) const;
    std::shared_ptr<VLActionBarButton> actionBarButtonForType(long type) const;
    void updateActionBarButtonForType(long type);
    /// The settings menu (8) from any view.
    void displayMoreMenu(const std::shared_ptr<pf::View>& view);
    bool editButtonIsDisplayedInActionBar();
    /// Every bar button's touch-up-inside.
    void didPerformAction(const pf::ObjectPtr& sender);
    pf::Rect hintBarFrame() const;
    void languageChanged();

    long actionBarViewState() const { return actionBarViewState_; }
    const std::shared_ptr<pf::View>& actionBar() const { return actionBar_; }
    const std::shared_ptr<pf::View>& buttonBar() const { return buttonBar_; }
    const std::shared_ptr<VLHintBarView>& hintBarView() const { return hintBarView_; }
    long layoutType() const { return layoutType_; }
    void setLayoutType(long type) { layoutType_ = type; }
    std::shared_ptr<VLActionBarViewDelegate> delegate() const { return delegate_.lock(); }
    /// Also the hint bar's delegate, when it answers that.
    void setDelegate(const std::shared_ptr<VLActionBarViewDelegate>& delegate);
    /// The buttons made for a state (empty when none).
    std::vector<std::shared_ptr<pf::View>> buttonsForState(long state) const;
    const std::map<long, VLOverlayHandlerPtr>& menuOverlayHandlers() const { return menuOverlayHandlers_; }
    const VLOverlayHandlerPtr& menuOverlay() const { return menuOverlay_; }

    // Towards the open menu.
    std::optional<pf::Array> retrieveMenuItemsForMenuType(long menuType) override;
    bool enableMenuItemForType(unsigned long itemType, long menuType) override;
    bool selectMenuItemForType(unsigned long itemType, long menuType) override;
    void didPerformActionForMenuType(unsigned long itemType, long menuType) override;
    std::shared_ptr<pf::View> displayWindow() override;
    std::optional<unsigned long> updateTypeForActionBarButtonType(unsigned long type) override;
    std::optional<std::string> menuHeadingForType(long menuType) override;
    std::optional<bool> shouldShowMenuHeadingForType(long menuType) override;
    long numberOfSectionsInOverlayHandler(VLOverlayHandler& handler) override;
    long numberOfItemsInSection(long section, VLOverlayHandler& handler) override;
    void updateActionBarForMenuType(unsigned long itemType, long menuType);

private:
    void setUp();
    void prepareButtonsForState(long state);
    void handleItemEnabling();
    void performActionBarButtonUpdates(const std::shared_ptr<VLActionBarButton>& button);
    void handleLayoutItemsAnimated(bool animated);
    void showMenuOverlay(const std::shared_ptr<VLActionBarButton>& button);
    void presentMenu(const VLOverlayHandlerPtr& handler, long menuType, const std::shared_ptr<pf::View>& anchor);
    void removeAllAnimations();
    pf::ColorPtr stateColor(long state) const;

    long actionBarViewState_ = 0;
    std::shared_ptr<pf::View> actionBar_;
    std::shared_ptr<pf::View> buttonBar_;
    std::shared_ptr<VLHintBarView> hintBarView_;
    std::map<long, std::vector<std::shared_ptr<pf::View>>> stateButtons_;
    std::map<long, VLOverlayHandlerPtr> menuOverlayHandlers_;
    VLOverlayHandlerPtr menuOverlay_;
    VLActionBarLayoutHandler layoutHandler_;
    long layoutType_ = 2;
    std::weak_ptr<VLActionBarViewDelegate> delegate_;
    std::shared_ptr<pf::NotificationToken> languageObservation_;
};
