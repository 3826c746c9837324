/*
 * Runs the action bar: it keeps a list of buttons for each bar state, shows one list at a time,
 * and passes taps and menu choices to a delegate. `layoutSubviewsForState` is the centre: it makes
 * missing buttons from the delegate's types, refreshes and enables them, and swaps the lists with
 * an animation when the state changes. `didPerformAction` receives the taps and reports them,
 * changes state or opens a menu. Menu handlers are kept by button type, and at most one of them is
 * current in `menuOverlay_`. `setUp` must run before the other methods, as they use the views it
 * makes.
 */
#include "app/actionbar/VLActionBarController.h"

#include <algorithm>
#include <cmath>

#include "app/actionbar/VLActionBarButton.h"
#include "app/actionbar/VLActionBarEnvironment.h"
#include "app/actionbar/VLActionBarUtilities.h"
#include "app/actionbar/VLMenuCatalogue.h"
#include "app/actionbar/VLTableMenuOverlayHandler.h"
#include "app/actionbar/VLThumbnailMenuOverlayHandler.h"
#include "app/content/VLContentTypeTables.h"
#include "app/foundation/VLCastingServices.h"
#include "app/foundation/VLConstants.h"
#include "app/toolkit/UIColor_Additions.h"
#include "platform/ui/Application.h"
#include "platform/ui/Device.h"
#include "platform/ui/Layer.h"
#include "platform/ui/TextMetrics.h"
#include "platform/ui/Window.h"

namespace {

// Controls with a higher tag are left alone by `handleItemEnabling`.
constexpr long kLastBarType = 80;
constexpr double kHintBarHeight = 30;
constexpr double kHintBarHiddenY = 20;
constexpr double kTitleLengthLimit = 30;
constexpr double kButtonGap = 5;
// Added to the measured text of the widened types, leaving room beside the title.
constexpr double kWidenedTextExtra = 35;
constexpr double kConfirmTitleSlack = 20;
constexpr double kMenuAnchorHeightShare = 0.74;

bool onTablet() {
    return pf::Device::currentDevice()->userInterfaceIdiom() == pf::UserInterfaceIdiom::Pad;
}

// Gives an empty rectangle while the application has no key window.
pf::Rect keyWindowBounds() {
    auto window = pf::Application::sharedApplication()->keyWindow();
    return window ? window->bounds() : pf::Rect();
}

std::vector<std::shared_ptr<pf::View>> viewsOf(const std::optional<std::vector<VLActionBarButtonPtr>>& buttons) {
    std::vector<std::shared_ptr<pf::View>> views;
    if (buttons) views.assign(buttons->begin(), buttons->end());
    return views;
}

/// What a bar button's title reads, and the font it is set in.
std::string labelTextOf(const pf::View& view) {
    if (auto button = dynamic_cast<const pf::Button*>(&view)) return button->currentTitle();
    return {};
}

pf::FontPtr labelFontOf(const pf::View& view) {
    if (auto button = dynamic_cast<const pf::Button*>(&view)) return button->titleLabel()->font();
    return nullptr;
}

// Which end of the bar an item is placed from; `layoutActionBarItems` keeps one running position
// for each.
enum class Side { Left, Right };

}  // namespace

// ---- Layout

void VLActionBarLayoutHandler::layoutActionBarItems(const std::vector<std::shared_ptr<pf::View>>& items, long state,
                                                    const pf::Rect& frame) const {
    if (items.empty()) return;
    const double W = frame.width(), H = frame.height();
    const auto n = static_cast<double>(items.size());
    // The side of an icon is limited by the bar's height and by an equal share of its width. For a
    // bar 320 by 44 with five items it is min(40, floor(290 / 5)) = 40. With eight it is min(40,
    // floor(275 / 8)) = 34, and y becomes (40 - 34) * 0.5 + 2 = 5.
    const double side = std::min(std::floor(H - 4), std::floor((W - 10 - kButtonGap * (n - 1)) / n));
    const double y = (std::floor(H - 4) - side) * 0.5 + 2;
    double left = state == 0 ? 0 : 5;
    double right = W - 5;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const auto& view = items[i];
        // A null item gets no frame but still counts in `n`, so the sizes of the others do not
        // change when one is gone.
        if (!view) continue;
        const double remaining = n - static_cast<double>(i);
        // The widest a text item may become, counted in sides: the free width shared among the
        // items still to place. With side 40, five items left and free space from 5 to 315, that
        // is 310 / 200 = 1.55, or 62 points.
        double ratio = (right - left) / (side * remaining);
        const long tag = view->tag();
        bool text = false, widened = false;
        Side place = Side::Left;
        if (tag == 8) {
            ratio = (right + left) / (side * remaining);
            text = true;
        } else if (tag == 10) {
            if (onTablet()) ratio *= 1.5;
            text = widened = true;
        } else if (tag == 11 || tag == 12 || tag == 52 || tag == 53) {
            text = widened = true;
            place = Side::Right;
        } else if (tag == 49 || tag == 50 || tag == 51) {
            text = true;
        } else if ((tag >= 13 && tag <= 18) || (tag >= 20 && tag <= 29)) {
            place = Side::Right;
        }
        double width = side;
        const std::string label = labelTextOf(*view);
        if (text && !label.empty()) {
            pf::FontPtr font = labelFontOf(*view);
            // Stays 0 without a font, so the limits below still give a usable width.
            double measured = 0;
            if (font)
                measured = pf::boundingRectWithSize(
                               label, pf::Size{side * ratio, side},
                               pf::kStringDrawingUsesLineFragmentOrigin | pf::kStringDrawingUsesFontLeading, *font)
                               .width();
            if (widened) measured += kWidenedTextExtra;
            // Keeps the width between one side and `ratio` sides. With side 40 and ratio 1.55, a
            // text of 50 plus the extra 35 would need 85 and is cut to 62; a text of 20 without
            // the extra gets the full 40.
            width = side * std::max(std::min(measured / side, ratio), 1.0);
        }
        if (place == Side::Left) {
            view->setFrame(pf::Rect(left, y, width, side));
            left += width + kButtonGap;
        } else {
            // Items at the right are placed from the outer edge inwards, so the first one in the
            // list ends up outermost. In a bar 320 wide with side 40, the first lies at 275 and
            // the next at 230.
            right -= width;
            view->setFrame(pf::Rect(right, y, width, side));
            right -= kButtonGap;
        }
    }
}

// Parks the items just outside the bar, where new ones wait to slide in and leaving ones go before
// they are removed. In a bar 320 wide, a 40 wide button of state 0 goes to x 360 and one of
// another state to x -40, so state 0 enters from the right and the others from the left.
void VLActionBarLayoutHandler::layoutClusterForActionBarItems(const std::vector<std::shared_ptr<pf::View>>& items,
                                                              long state, const pf::Rect& frame) const {
    if (items.empty()) return;
    const double W = frame.width(), H = frame.height();
    const double e = onTablet() ? 5 : 0;
    const double side = std::min(H - 4, (W - 10) / static_cast<double>(items.size()) - e);
    const double y = (H - 4 - side) * 0.5 + 2;
    for (const auto& view : items) {
        if (!view) continue;
        pf::Rect f = view->frame();
        // Items without a size yet get a square. Those laid out before keep their size and y, and
        // just their x changes.
        if (f.width() == 0 && f.height() == 0) f = pf::Rect(f.origin.x, y, side, side);
        f.origin.x = state == 0 ? W + f.width() : -f.width();
        view->setFrame(f);
    }
}

// ---- Controller

std::shared_ptr<VLActionBarController> VLActionBarController::create() {
    // `setUp` calls `shared_from_this`, which needs an owning shared pointer, so it cannot be part
    // of the constructor.
    auto controller = std::make_shared<VLActionBarController>();
    controller->setUp();
    return controller;
}

// The observation ends first so that no language change arrives during teardown. A menu still on
// screen is taken down at once, without its closing animation.
VLActionBarController::~VLActionBarController() {
    languageObservation_.reset();
    if (menuOverlay_) menuOverlay_->removeFromScreen();
    removeAllAnimations();
}

void VLActionBarController::setUp() {
    // The notification centre holds the closure; a strong pointer in it would keep the controller
    // alive and its destructor would not run.
    std::weak_ptr<VLActionBarController> weakSelf = shared_from_this();
    languageObservation_ = pf::NotificationCenter::defaultCenter()->addObserverForName(
        kVLLanguageChangedNotification, nullptr, [weakSelf](const pf::Notification&) {
            if (auto self = weakSelf.lock()) self->languageChanged();
        });
    stateButtons_.clear();
    menuOverlayHandlers_.clear();
    layoutType_ = 2;
    const pf::Rect window = keyWindowBounds();
    actionBar_ = pf::View::create(pf::Rect(window.origin.x, window.origin.y, window.width(), kActionBarHeight));
    actionBar_->setAutoresizingMask(pf::kAutoresizingFlexibleWidth);
    actionBar_->setAutoresizesSubviews(false);
    actionBar_->setBackgroundColor(pf::Color::clearColor());
    hintBarView_ =
        VLHintBarView::initWithFrame(pf::Rect(window.origin.x, kHintBarHiddenY, window.width(), kHintBarHeight));
    hintBarView_->setAutoresizingMask(pf::kAutoresizingFlexibleWidth | pf::kAutoresizingFlexibleTopMargin);
    actionBar_->addSubview(hintBarView_);
    actionBar_->bringSubviewToFront(hintBarView_);
    buttonBar_ = pf::View::create(actionBar_->bounds());
    buttonBar_->setBackgroundColor(stateColor(actionBarViewState_));
    buttonBar_->setAutoresizingMask(pf::kAutoresizingFlexibleWidth);
    // Added after the hint bar and brought to the front, so the buttons cover the hint bar while
    // it is tucked in behind them.
    actionBar_->addSubview(buttonBar_);
    actionBar_->bringSubviewToFront(buttonBar_);
    // With no delegate set yet this makes no buttons and stores no empty list, so a later layout
    // still asks for them.
    layoutSubviewsForState(0);
}

pf::ColorPtr VLActionBarController::stateColor(long state) const {
    return state == 0 ? flatStyleNavigationColor() : darkGrayBackgroundColor();
}

// A delegate that does not also implement the hint bar's protocol makes the cast null, and the
// hint bar is then given no delegate.
void VLActionBarController::setDelegate(const std::shared_ptr<VLActionBarViewDelegate>& delegate) {
    delegate_ = delegate;
    hintBarView_->setDelegate(std::dynamic_pointer_cast<VLVLHintBarViewDelegateProtocol>(delegate));
}

// Returns a copy, so callers can go on looping over it even if a delegate call leads to
// `stateButtons_` being cleared.
std::vector<std::shared_ptr<pf::View>> VLActionBarController::buttonsForState(long state) const {
    auto found = stateButtons_.find(state);
    return found == stateButtons_.end() ? std::vector<std::shared_ptr<pf::View>>() : found->second;
}

// Setting the frame does not place the buttons by itself, hence the layout of the current state,
// which runs without animation.
std::shared_ptr<pf::View> VLActionBarController::actionBarWithFrame(const pf::Rect& frame) {
    actionBar_->setFrame(frame);
    layoutSubviewsForState(actionBarViewState_);
    return actionBar_;
}

// Hidden, the hint bar lies at y 20 behind the button bar; shown, it starts right at the bar's
// lower edge.
pf::Rect VLActionBarController::hintBarFrame() const {
    const pf::Rect bar = actionBar_->frame();
    const bool hidden = !hintBarView_ || hintBarView_->hintBarHidden();
    return pf::Rect(bar.origin.x, hidden ? kHintBarHiddenY : kActionBarHeight, bar.width(), kHintBarHeight);
}

void VLActionBarController::layoutSubviewsForState(long state) {
    buttonBar_->setFrame(actionBar_->bounds());
    hintBarView_->setFrame(hintBarFrame());
    const long old = actionBarViewState_;
    // Set before the buttons are prepared, because the title updates and the enabling below read
    // the current state from this member.
    actionBarViewState_ = state;
    prepareButtonsForState(state);
    handleItemEnabling();
    // The same state again means a plain refresh: nothing slides, and the delegate hears of no
    // change.
    if (state == old) {
        handleLayoutItemsAnimated(false);
        return;
    }
    // The delegate hears of the change when the new buttons are ready and enabled but the old ones
    // still stand in the bar.
    if (auto d = delegate()) d->willChangeState(state);
    // Going from 0 to 1, these are the buttons of state 0. They are parked beyond the right edge
    // and removed, but stay in `stateButtons_`, so a return to state 0 slides the same buttons in
    // again from there.
    const auto leaving = buttonsForState(old);
    layoutHandler_.layoutClusterForActionBarItems(leaving, old, buttonBar_->bounds());
    for (const auto& view : leaving)
        if (view) view->removeFromSuperview();
    handleLayoutItemsAnimated(true);
}

void VLActionBarController::prepareButtonsForState(long state) {
    // The delegate is asked once for a state; the stored list, even an empty one, is used until
    // `refreshActionBarItems` clears it. States outside 0 to 2 get no buttons.
    if (state >= 0 && state <= 2 && stateButtons_.find(state) == stateButtons_.end()) {
        auto d = delegate();
        if (!d) return;
        const pf::Array types = d->retrieveActionButtonsForState(state);
        auto views = viewsOf(actionBarButtonsForTypes(types));
        stateButtons_[state] = views;
        layoutHandler_.layoutClusterForActionBarItems(views, state, buttonBar_->bounds());
    }
    std::weak_ptr<VLActionBarController> weakSelf = shared_from_this();
    for (const auto& view : buttonsForState(state)) {
        auto button = std::dynamic_pointer_cast<VLActionBarButton>(view);
        if (!button) continue;
        // This method runs at every layout. Without the removal each pass would add another
        // action, and one tap would fire several times.
        button->removeAllTargets(pf::kControlEventTouchUpInside);
        // The button owns this closure, so a strong pointer to the button inside it would be a
        // cycle that keeps both alive.
        std::weak_ptr<VLActionBarButton> weakButton = button;
        button->addTarget(
            [weakSelf, weakButton] {
                auto self = weakSelf.lock();
                auto sender = weakButton.lock();
                if (self && sender) self->didPerformAction(sender);
            },
            pf::kControlEventTouchUpInside);
        if (!button->superview()) buttonBar_->addSubview(button);
        performActionBarButtonUpdates(button);
    }
}

// Asks the delegate about each control of the current state, between a will and a did call that
// let it prepare and finish. Without a delegate, controls with tags up to 80 are disabled.
void VLActionBarController::handleItemEnabling() {
    auto d = delegate();
    if (d) d->willEnableButtonsForState(actionBarViewState_);
    for (const auto& view : buttonsForState(actionBarViewState_)) {
        auto control = std::dynamic_pointer_cast<pf::Control>(view);
        if (!control || control->tag() > kLastBarType) continue;
        control->setEnabled(d && d->enabledButtonType(static_cast<unsigned long>(control->tag()), actionBarViewState_));
    }
    if (d) d->didEnableButtonsForState(actionBarViewState_);
}

void VLActionBarController::performActionBarButtonUpdates(const std::shared_ptr<VLActionBarButton>& button) {
    const long type = button->actionBarButtonType();
    const unsigned long shown = updateTypeForActionBarButtonType(static_cast<unsigned long>(type)).value_or(0);
    // Type 0 stands for no other type, and the button keeps its own images.
    if (shown != 0) button->updateButtonImagesForType(static_cast<long>(shown));
    auto d = delegate();
    if (!d) return;
    std::optional<std::string> title = d->titleForButtonType(static_cast<unsigned long>(type), actionBarViewState_);
    // No title from the delegate means no change: the one set at creation stays.
    if (!title) return;
    // Only the first line is passed through the length adjustment, with a limit of 30. For
    // "Name\n12 items" that is "Name", while "\n12 items", line break included, is put back
    // unchanged.
    if (type == 8) {
        const std::size_t lineEnd = title->find('\n');
        const std::string first = title->substr(0, lineEnd);
        const std::string rest = lineEnd == std::string::npos ? std::string() : title->substr(lineEnd);
        *title = adjustLengthForString(first, static_cast<long>(kTitleLengthLimit)) + rest;
    }
    // On a phone in state 2, a label text wider than the frame less 20, so over 80 in a frame of
    // 100, turns every space of the new title into a line break.
    if (actionBarViewState_ == 2 && type == 53 && !onTablet()) {
        const auto font = button->titleLabel()->font();
        const double needed = font ? pf::textWidth(button->titleLabel()->text(), *font) : 0;
        if (needed > button->frame().width() - kConfirmTitleSlack)
            std::replace(title->begin(), title->end(), ' ', '\n');
    }
    button->setTitle(*title, pf::kControlStateNormal);
    button->setNeedsLayout();
    button->layoutIfNeeded();
    // On a tablet the count's width follows its text; the screen's title is measured when it changes too,
    // which it does after the bar was laid out (a button laid out titleless stays one side wide and cuts it).
    if ((type == 49 && onTablet()) || type == 8) handleLayoutItemsAnimated(false);
}

// Places the current state's buttons at once or in an animation. It does not update titles or
// images, which is why `performActionBarButtonUpdates` can call it without starting a loop.
void VLActionBarController::handleLayoutItemsAnimated(bool animated) {
    const auto buttons = buttonsForState(actionBarViewState_);
    const pf::ColorPtr color = stateColor(actionBarViewState_);
    if (!animated) {
        actionBar_->setBackgroundColor(color);
        layoutHandler_.layoutActionBarItems(buttons, actionBarViewState_, buttonBar_->bounds());
        return;
    }
    std::weak_ptr<VLActionBarController> weakSelf = shared_from_this();
    // State, colour and buttons are fixed here, so both closures work with the values of this call
    // even if the bar has moved on by then.
    const long state = actionBarViewState_;
    // The buttons' layers hold the animation and its completion: weak, or they would keep each other.
    std::vector<std::weak_ptr<pf::View>> weakButtons(buttons.begin(), buttons.end());
    pf::View::animateWithDuration(
        kStateChangeDuration, 0,
        pf::kViewAnimationOptionBeginFromCurrentState | pf::kViewAnimationOptionAllowAnimatedContent,
        [weakSelf, buttons, color, state] {
            if (auto self = weakSelf.lock()) {
                self->buttonBar_->setBackgroundColor(color);
                self->layoutHandler_.layoutActionBarItems(buttons, state, self->buttonBar_->bounds());
            }
        },
        [weakSelf, weakButtons, color, state](bool) {
            auto self = weakSelf.lock();
            if (!self) return;
            std::vector<std::shared_ptr<pf::View>> again;
            // A button that is gone becomes a null entry and not a shorter list; the layout skips
            // it but still counts its place.
            for (const auto& weak : weakButtons) again.push_back(weak.lock());
            self->layoutHandler_.layoutActionBarItems(again, state, self->buttonBar_->bounds());
            self->buttonBar_->setBackgroundColor(color);
            self->removeAllAnimations();
        });
}

void VLActionBarController::removeAllAnimations() {
    // The hint bar is cast to a plain view so that the three pointers have one type for the list.
    // The null tests matter because the destructor calls this too, whether or not `setUp` has run.
    for (const auto& view : {actionBar_, buttonBar_, std::static_pointer_cast<pf::View>(hintBarView_)})
        if (view) view->layer()->removeAllAnimations();
    for (const auto& [state, views] : stateButtons_)
        for (const auto& view : views)
            if (view) view->layer()->removeAllAnimations();
}

// Asks for the state already shown, which refreshes titles, images, enabling and frames without
// animation.
void VLActionBarController::updateActionBarState() {
    layoutSubviewsForState(actionBarViewState_);
}

// The refresh comes first and throws away the lists of all states, so the buttons of state 0 are
// made anew from the delegate's present answer.
void VLActionBarController::returnToDefault() {
    refreshActionBarItems();
    layoutSubviewsForState(0);
}

void VLActionBarController::refreshActionBarItems() {
    returnMenuItemsToDefault();
    // The views must leave the bar before the map is cleared, since the map is how they are found.
    // Other states' buttons were taken out when their state ended.
    for (const auto& view : buttonsForState(actionBarViewState_))
        if (view) view->removeFromSuperview();
    stateButtons_.clear();
    updateActionBarState();
}

void VLActionBarController::returnMenuItemsToDefault() {
    if (menuOverlay_) menuOverlay_->hide();
    menuOverlay_.reset();
    for (const auto& [type, handler] : menuOverlayHandlers_) {
        // The delegate is cleared before hiding so that the closing menu does not call back. The
        // handlers remain in the map, and `presentMenu` sets the delegate again when one is
        // reused.
        handler->setOverlayDelegate(nullptr);
        handler->hide();
        handler->returnToDefault();
    }
}

// Takes the menu's view and its transparent backing out of the view tree directly instead of going
// through `hide`, so no closing animation is started.
void VLActionBarController::prepareForDismissing() {
    if (!menuOverlay_) return;
    menuOverlay_->overlay()->removeFromSuperview();
    menuOverlay_->overlay()->transparentView()->removeFromSuperview();
    removeAllAnimations();
    menuOverlay_.reset();
}

// The menu loses its delegate before it closes. Its handler stays in `menuOverlayHandlers_`, so
// the next tap can open it again.
void VLActionBarController::hideDisplayedMenu(bool animated) {
    if (!menuOverlay_) return;
    menuOverlay_->setOverlayDelegate(nullptr);
    if (animated)
        menuOverlay_->hide();
    else
        menuOverlay_->removeFromScreen();
    menuOverlay_.reset();
}

// The frame is in the coordinates of the button bar, and empty when the current state has no
// button of that type.
pf::Rect VLActionBarController::frameForActionBarButtonType(long type) const {
    auto button = actionBarButtonForType(type);
    return button ? button->frame() : pf::Rect();
}

// Searches the current state alone; a button prepared for another state is not found.
std::shared_ptr<VLActionBarButton> VLActionBarController::actionBarButtonForType(long type) const {
    for (const auto& view : buttonsForState(actionBarViewState_)) {
        auto button = std::dynamic_pointer_cast<VLActionBarButton>(view);
        if (button && button->tag() == type) return button;
    }
    return nullptr;
}

void VLActionBarController::updateActionBarButtonForType(long type) {
    if (auto button = actionBarButtonForType(type)) performActionBarButtonUpdates(button);
}

// On a tablet type 15 is looked for among the buttons of all states prepared so far. Elsewhere it
// is looked for as an entry of menu 8, so the delegate's menu list decides. Entries without a
// numeric type are passed over.
bool VLActionBarController::editButtonIsDisplayedInActionBar() {
    if (onTablet()) {
        for (const auto& [state, views] : stateButtons_)
            for (const auto& view : views)
                if (std::dynamic_pointer_cast<VLActionBarButton>(view) && view->tag() == 15) return true;
        return false;
    }
    auto d = delegate();
    if (!d) return false;
    const std::optional<pf::Array> entries = d->retrieveMenuItemsForMenuType(8);
    if (!entries) return false;
    for (const pf::Value& entry : *entries) {
        const pf::Dictionary* dictionary = entry.dictionary();
        const pf::Value* type = dictionary ? dictionary->find(kVLActionBarMenuItemTypeKey) : nullptr;
        if (type && type->isNumber() && type->integerValue() == 15) return true;
    }
    return false;
}

// ---- Taps

void VLActionBarController::didPerformAction(const pf::ObjectPtr& sender) {
    auto button = std::dynamic_pointer_cast<VLActionBarButton>(sender);
    if (!button) return;
    const long type = button->actionBarButtonType();
    const auto utype = static_cast<unsigned long>(type);
    auto d = delegate();
    // Does nothing when the provider has no tablet screen to give.
    auto enablePopGestureOnTablet = [] {
        if (auto tablet = VLTabletMainScreenProvider::required()) tablet->enableInteractivePopGesture(true);
    };
    switch (type) {
        case 6:
        case 19:
        case 20:
        case 30:
        // These types are reported to the delegate and change neither state nor menu.
        case 31:
            if (d) d->didPerformActionType(utype, actionBarViewState_, button);
            return;
        case 9:
        case 10:
        case 12:
        case 13:
        case 22:
        case 28:
        case 29:
        case 32:
            VLActionBarEnvironment::current()->getInternetAvailabilityForFunctionality(0);
            showMenuOverlay(button);
            return;
        case 11:
        case 52:
            // Works as a switch: state 1 goes back to 0, closing an open menu on the way, and
            // another state goes to 1.
            if (actionBarViewState_ == 1) {
                if (menuOverlay_) hideDisplayedMenu(true);
                layoutSubviewsForState(0);
            } else {
                layoutSubviewsForState(1);
            }
            // The delegate is fetched anew because the layout above has called out to it. It is
            // told the state after the change, so a tap in state 1 is reported with 0.
            if (auto again = delegate()) again->didPerformActionType(utype, actionBarViewState_, button);
            enablePopGestureOnTablet();
            return;
        case 15:
        case 27:
            layoutSubviewsForState(1);
            if (auto again = delegate()) again->didPerformActionType(utype, 1, button);
            enablePopGestureOnTablet();
            return;
        case 53:
            // The reverse order of the cases above: the delegate hears of the tap with the state
            // it was made in, and the bar returns to 0 afterwards.
            if (d) d->didPerformActionType(utype, actionBarViewState_, button);
            layoutSubviewsForState(0);
            return;
        default:
            if (!d) return;
            d->didPerformActionType(utype, actionBarViewState_, button);
            // Asked after the action was reported, so the answer can take the action's outcome
            // into account. Yes moves the bar to state 2.
            if (auto again = delegate(); again && again->showDisplayPerformActionScreenForType(utype))
                layoutSubviewsForState(2);
            return;
    }
}

// ---- Menus

void VLActionBarController::showMenuOverlay(const std::shared_ptr<VLActionBarButton>& button) {
    const long t = button->actionBarButtonType();
    const long m = menuTypeLinkedToActionBarButtonType(t);
    VLOverlayHandlerPtr handler;
    auto kept = menuOverlayHandlers_.find(t);
    const bool wasKept = kept != menuOverlayHandlers_.end();
    if (wasKept) handler = kept->second;
    if (!handler) {
        if (t == 20 || t == 21 || t == 22 || t == 28 || t == 29) {
            handler = VLThumbnailMenuOverlayHandler::gridMenu();
            handler->setItemsPerRow(kDefaultOverlayItemsPerRow);
        } else if (t == 9 || t == 10 || t == 12 || t == 13) {
            handler = VLTableMenuOverlayHandler::tableMenu();
        } else if (t == 32) {
            handler = VLThumbnailMenuOverlayHandler::gridMenu();
            handler->setTitle(kVLActionBarDefaultTitle);
            handler->setOverlayType(1);
            handler->setItemsPerRow(kDefaultOverlayItemsPerRow);
        }
    }
    // The actions menu is made again at every opening.
    if (t == 12) handler = VLChromecastStreamingMenuOverlayHandler::castMenu();
    if (!handler) return;
    if (wasKept && t != 12) handler->setItemsPerRow(kDefaultOverlayItemsPerRow);
    handler->setOverlayType(m);
    handler->setLayoutType(layoutType_);
    // Stored under the button type, not the menu type, because the lookup above uses the button
    // type.
    menuOverlayHandlers_[t] = handler;
    presentMenu(handler, m, button);
}

// Opens menu 8 from a view that need not be a bar button. The new handler is stored under type 13,
// so a later tap on that button finds this one.
void VLActionBarController::displayMoreMenu(const std::shared_ptr<pf::View>& view) {
    auto handler = VLTableMenuOverlayHandler::tableMenu();
    handler->setOverlayType(8);
    handler->setLayoutType(layoutType_);
    menuOverlayHandlers_[13] = handler;
    presentMenu(handler, 8, view);
}

void VLActionBarController::presentMenu(const VLOverlayHandlerPtr& handler, long menuType,
                                        const std::shared_ptr<pf::View>& anchor) {
    // One menu at a time: another one still up leaves at once.
    if (menuOverlay_ && menuOverlay_ != handler) {
        menuOverlay_->setOverlayDelegate(nullptr);
        menuOverlay_->removeFromScreen();
    }
    // Set before the menu is shown, as the handler gets its entries, sections and headings from
    // this controller through the delegate set next.
    menuOverlay_ = handler;
    handler->setOverlayDelegate(
        std::static_pointer_cast<VLChromecastStreamingOverlayHandlerDelegate>(shared_from_this()));
    auto d = delegate();
    const std::string title = titleForMenuTypeAndContent(menuType, d ? d->currentContentType() : 0);
    // With no title for this menu the handler keeps the one it has.
    if (title.empty())
        handler->overlay()->layoutIfNeeded();
    else
        handler->setTitle(title);
    pf::Point anchorPoint;
    if (anchor) {
        // The menu points at the middle of the anchor, 74 percent of the way down. A button at
        // (270, 2) sized 40 by 40 gives x 290 and y 2 + 29.6 = 31.6.
        const pf::Rect f = anchor->frame();
        anchorPoint = pf::Point{f.origin.x + f.width() * 0.5, f.origin.y + f.height() * kMenuAnchorHeightShare};
        auto window = displayWindow();
        // The anchor's frame is in its parent's coordinates, so the point is converted for the
        // window in which the menu appears.
        if (auto parent = anchor->superview(); parent && window)
            anchorPoint = parent->convertPointToView(anchorPoint, window.get());
    }
    handler->showFromPoint(anchorPoint);
}

std::optional<pf::Array> VLActionBarController::retrieveMenuItemsForMenuType(long menuType) {
    auto d = delegate();
    return d ? d->retrieveMenuItemsForMenuType(menuType) : std::nullopt;
}

bool VLActionBarController::enableMenuItemForType(unsigned long itemType, long menuType) {
    auto d = delegate();
    return d && d->enableMenuItemForType(itemType, menuType);
}

// More than a question: for a selected item the linked bar button also takes over that item's
// images.
bool VLActionBarController::selectMenuItemForType(unsigned long itemType, long menuType) {
    auto d = delegate();
    const bool selected = d && d->selectMenuItemForType(itemType, menuType);
    if (selected) updateActionBarForMenuType(itemType, menuType);
    return selected;
}

// An item that leads to state 2 leaves the bar button's images alone; other items hand theirs
// over. The menu is hidden before the delegate acts, and the move to state 2 comes last, after the
// delegate has been told.
void VLActionBarController::didPerformActionForMenuType(unsigned long itemType, long menuType) {
    auto d = delegate();
    const bool perform = d && d->showDisplayPerformActionScreenForType(itemType);
    if (!perform) updateActionBarForMenuType(itemType, menuType);
    if (menuOverlay_) menuOverlay_->hide();
    if (d) d->didPerformActionForMenuType(itemType, menuType);
    if (perform) layoutSubviewsForState(2);
}

// The delegate's window has priority; the key window serves when there is no delegate or it names
// none.
std::shared_ptr<pf::View> VLActionBarController::displayWindow() {
    auto d = delegate();
    if (auto view = d ? d->displayWindow() : nullptr) return view;
    return pf::Application::sharedApplication()->keyWindow();
}

// Does nothing when the current state lacks the linked button. The request passes through
// `setupImage`, so button types that keep their images, such as 9 or 13, do not change.
void VLActionBarController::updateActionBarForMenuType(unsigned long itemType, long menuType) {
    if (auto button = actionBarButtonForType(actionBarButtonTypeLinkedToMenuType(menuType)))
        button->updateButtonImagesForType(static_cast<long>(itemType));
}

// Types 28 and 22 show the images of the current content type and list style. The 0 for other
// types, or without a delegate, tells the caller to leave the images alone.
std::optional<unsigned long> VLActionBarController::updateTypeForActionBarButtonType(unsigned long type) {
    auto d = delegate();
    if (type == 28) return d ? actionBarButtonTypeLinkedToContentType(d->currentContentType()) : 0;
    if (type == 22) return d ? actionBarButtonTypeLinkedToListStyle(d->currentListStyle()) : 0;
    return 0;
}

std::optional<std::string> VLActionBarController::menuHeadingForType(long menuType) {
    auto d = delegate();
    return d ? d->menuHeadingForType(menuType) : std::nullopt;
}

// A missing answer becomes false, so the result always holds a value.
std::optional<bool> VLActionBarController::shouldShowMenuHeadingForType(long menuType) {
    auto d = delegate();
    return d ? d->shouldShowMenuHeadingForType(menuType).value_or(false) : false;
}

// Uses the same connection test as `numberOfItemsInSection`; the two have to agree or entries
// would be lost or counted in a section that does not exist.
long VLActionBarController::numberOfSectionsInOverlayHandler(VLOverlayHandler&) {
    auto cast = VLActionBarEnvironment::current()->casting();
    return cast && cast->isConnected() ? 2 : 1;
}

long VLActionBarController::numberOfItemsInSection(long section, VLOverlayHandler& handler) {
    const auto& shown = handler.currentlyDisplayedItems();
    const long n = shown ? static_cast<long>(shown->size()) : 0;
    auto cast = VLActionBarEnvironment::current()->casting();
    // Without a connection there is one section, and it holds everything.
    if (!cast || !cast->isConnected()) return n;
    // The cast entries (play, add to queue) come first, as the menu ascends.
    long c = 0;
    if (shown)
        for (const pf::Value& entry : *shown) {
            const unsigned long type = VLOverlayHandler::entryType(entry);
            if (type == 1 || type == 2) ++c;
        }
    // With six entries, two of them of type 1 or 2, section 0 has 2 and section 1 has the other 4,
    // so the two sections always add up to the full list.
    return section == 0 ? c : n - c;
}

// Titles are translated when a button gets them, so the buttons must be made anew for the new
// language to show. The bar also returns to state 0.
void VLActionBarController::languageChanged() {
    returnToDefault();
    updateActionBarState();
}
